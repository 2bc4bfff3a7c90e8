INSERT ALL
  INTO sal_history (empno, sal) VALUES (empno, sal)
  INTO mgr_history VALUES (empno, mgr)
SELECT empno, sal, mgr FROM emp WHERE sal > 0;
INSERT FIRST
  WHEN sal >= 100 THEN INTO big_pay (id) VALUES (empno)
  WHEN sal >= 10 THEN INTO mid_pay (id) VALUES (empno)
  ELSE INTO low_pay
SELECT empno, sal FROM emp;
CREATE OR REPLACE PROCEDURE p_split(p_min IN NUMBER) IS
BEGIN
  INSERT ALL
    WHEN sal >= p_min THEN INTO over_min (id) VALUES (empno)
    WHEN sal >= 10 THEN INTO over_ten (id) VALUES (empno)
  SELECT empno, sal FROM emp;
END;
/
