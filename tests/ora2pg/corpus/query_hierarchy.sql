CREATE OR REPLACE VIEW v_emp_tree AS
SELECT e.empno, e.ename, LEVEL lvl
FROM emp e
WHERE e.ename <> 'skip'
START WITH e.mgr IS NULL
CONNECT BY PRIOR e.empno = e.mgr;
/
CREATE OR REPLACE FUNCTION f_team_size(p_boss IN NUMBER, p_depth IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n
  FROM emp
  START WITH empno = p_boss
  CONNECT BY NOCYCLE mgr = PRIOR empno AND LEVEL <= p_depth;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_sum_to(p_n IN NUMBER) RETURN NUMBER IS
  v_total NUMBER;
BEGIN
  SELECT SUM(LEVEL) INTO v_total FROM dual CONNECT BY LEVEL <= p_n;
  RETURN v_total;
END;
/
CREATE OR REPLACE FUNCTION f_path(p_empno IN NUMBER) RETURN VARCHAR2 IS
  v_path VARCHAR2(200);
BEGIN
  SELECT SYS_CONNECT_BY_PATH(ename, '/') INTO v_path
  FROM emp
  WHERE empno = p_empno
  START WITH mgr IS NULL
  CONNECT BY PRIOR empno = mgr;
  RETURN v_path;
END;
/
CREATE OR REPLACE FUNCTION f_top_boss(p_empno IN NUMBER) RETURN VARCHAR2 IS
  v_boss VARCHAR2(20);
BEGIN
  SELECT CONNECT_BY_ROOT e.ename INTO v_boss
  FROM emp e
  WHERE e.empno = p_empno
  START WITH e.mgr IS NULL
  CONNECT BY PRIOR e.empno = e.mgr;
  RETURN v_boss;
END;
/
CREATE OR REPLACE FUNCTION f_org_chart RETURN VARCHAR2 IS
  v_chart VARCHAR2(400);
BEGIN
  FOR r IN (SELECT ename, LEVEL lvl FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename) LOOP
    v_chart := v_chart || TO_CHAR(r.lvl) || r.ename || ' ';
  END LOOP;
  RETURN v_chart;
END;
/
CREATE OR REPLACE FUNCTION f_leaves(p_depth IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp
  WHERE CONNECT_BY_ISLEAF = 1
  START WITH mgr IS NULL
  CONNECT BY PRIOR empno = mgr AND LEVEL <= p_depth;
  RETURN v_n;
END;
/
