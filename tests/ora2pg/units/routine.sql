CREATE OR REPLACE FUNCTION f_emp_count RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_orders_count RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_customers_count RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM customers;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_emp_name(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_name VARCHAR2(100);
BEGIN
  SELECT ename INTO v_name FROM emp WHERE empno = p_id;
  RETURN v_name;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RETURN NULL;
END;
/
CREATE OR REPLACE FUNCTION f_orders_name(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_name VARCHAR2(100);
BEGIN
  SELECT status INTO v_name FROM orders WHERE id = p_id;
  RETURN v_name;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RETURN NULL;
END;
/
CREATE OR REPLACE FUNCTION f_customers_name(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_name VARCHAR2(100);
BEGIN
  SELECT name INTO v_name FROM customers WHERE id = p_id;
  RETURN v_name;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RETURN NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_bump(p_id IN NUMBER, p_by IN NUMBER DEFAULT 1) IS
BEGIN
  UPDATE emp SET sal = NVL(sal, 0) + p_by WHERE empno = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_bump(p_id IN NUMBER, p_by IN NUMBER DEFAULT 1) IS
BEGIN
  UPDATE orders SET amount = NVL(amount, 0) + p_by WHERE id = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_bump(p_id IN NUMBER, p_by IN NUMBER DEFAULT 1) IS
BEGIN
  UPDATE customers SET credit = NVL(credit, 0) + p_by WHERE id = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_guard(p_id IN NUMBER) IS
BEGIN
  IF p_id IS NULL THEN
    RETURN;
  END IF;
  DELETE FROM emp WHERE empno = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_guard(p_id IN NUMBER) IS
BEGIN
  IF p_id IS NULL THEN
    RETURN;
  END IF;
  DELETE FROM orders WHERE id = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_guard(p_id IN NUMBER) IS
BEGIN
  IF p_id IS NULL THEN
    RETURN;
  END IF;
  DELETE FROM customers WHERE id = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_get(p_id IN NUMBER, p_value OUT NUMBER) IS
BEGIN
  SELECT sal INTO p_value FROM emp WHERE empno = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_get(p_id IN NUMBER, p_value OUT NUMBER) IS
BEGIN
  SELECT amount INTO p_value FROM orders WHERE id = p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_get(p_id IN NUMBER, p_value OUT NUMBER) IS
BEGIN
  SELECT credit INTO p_value FROM customers WHERE id = p_id;
END;
/
CREATE OR REPLACE FUNCTION f_emp_sum(p_group IN NUMBER) RETURN NUMBER IS
  v_total NUMBER := 0;
BEGIN
  FOR r IN (SELECT sal FROM emp WHERE deptno = p_group) LOOP
    v_total := v_total + NVL(r.sal, 0);
  END LOOP;
  RETURN v_total;
END;
/
CREATE OR REPLACE FUNCTION f_orders_sum(p_group IN NUMBER) RETURN NUMBER IS
  v_total NUMBER := 0;
BEGIN
  FOR r IN (SELECT amount FROM orders WHERE customer_id = p_group) LOOP
    v_total := v_total + NVL(r.amount, 0);
  END LOOP;
  RETURN v_total;
END;
/
CREATE OR REPLACE FUNCTION f_customers_sum(p_group IN NUMBER) RETURN NUMBER IS
  v_total NUMBER := 0;
BEGIN
  FOR r IN (SELECT credit FROM customers WHERE region_id = p_group) LOOP
    v_total := v_total + NVL(r.credit, 0);
  END LOOP;
  RETURN v_total;
END;
/
CREATE OR REPLACE FUNCTION f_emp_fact(p_n IN NUMBER) RETURN NUMBER IS
  v_r NUMBER := 1;
BEGIN
  FOR i IN 1..p_n LOOP
    v_r := v_r * i;
  END LOOP;
  RETURN v_r;
END;
/
CREATE OR REPLACE FUNCTION f_orders_fact(p_n IN NUMBER) RETURN NUMBER IS
  v_r NUMBER := 1;
BEGIN
  FOR i IN 1..p_n LOOP
    v_r := v_r * i;
  END LOOP;
  RETURN v_r;
END;
/
CREATE OR REPLACE FUNCTION f_customers_fact(p_n IN NUMBER) RETURN NUMBER IS
  v_r NUMBER := 1;
BEGIN
  FOR i IN 1..p_n LOOP
    v_r := v_r * i;
  END LOOP;
  RETURN v_r;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_cursor IS
  CURSOR c(p_min NUMBER) IS SELECT empno FROM emp WHERE sal >= p_min;
BEGIN
  FOR r IN c(100) LOOP
    UPDATE emp SET sal = sal - 1 WHERE empno = r.empno;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_cursor IS
  CURSOR c(p_min NUMBER) IS SELECT id FROM orders WHERE amount >= p_min;
BEGIN
  FOR r IN c(100) LOOP
    UPDATE orders SET amount = amount - 1 WHERE id = r.id;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_cursor IS
  CURSOR c(p_min NUMBER) IS SELECT id FROM customers WHERE credit >= p_min;
BEGIN
  FOR r IN c(100) LOOP
    UPDATE customers SET credit = credit - 1 WHERE id = r.id;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_open IS
  CURSOR c(p_g NUMBER) IS SELECT empno FROM emp WHERE deptno = p_g;
  v_id NUMBER;
BEGIN
  OPEN c(10);
  FETCH c INTO v_id;
  CLOSE c;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_open IS
  CURSOR c(p_g NUMBER) IS SELECT id FROM orders WHERE customer_id = p_g;
  v_id NUMBER;
BEGIN
  OPEN c(10);
  FETCH c INTO v_id;
  CLOSE c;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_open IS
  CURSOR c(p_g NUMBER) IS SELECT id FROM customers WHERE region_id = p_g;
  v_id NUMBER;
BEGIN
  OPEN c(10);
  FETCH c INTO v_id;
  CLOSE c;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_dyn(p_id IN NUMBER) IS
BEGIN
  EXECUTE IMMEDIATE 'UPDATE emp SET sal = 0 WHERE empno = :id' USING p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_dyn(p_id IN NUMBER) IS
BEGIN
  EXECUTE IMMEDIATE 'UPDATE orders SET amount = 0 WHERE id = :id' USING p_id;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_dyn(p_id IN NUMBER) IS
BEGIN
  EXECUTE IMMEDIATE 'UPDATE customers SET credit = 0 WHERE id = :id' USING p_id;
END;
/
CREATE OR REPLACE FUNCTION f_emp_label(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_l VARCHAR2(200);
  v_d DATE := SYSDATE;
BEGIN
  v_l := 'id ' || p_id || ' on ' || v_d;
  RETURN v_l;
END;
/
CREATE OR REPLACE FUNCTION f_orders_label(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_l VARCHAR2(200);
  v_d DATE := SYSDATE;
BEGIN
  v_l := 'id ' || p_id || ' on ' || v_d;
  RETURN v_l;
END;
/
CREATE OR REPLACE FUNCTION f_customers_label(p_id IN NUMBER) RETURN VARCHAR2 IS
  v_l VARCHAR2(200);
  v_d DATE := SYSDATE;
BEGIN
  v_l := 'id ' || p_id || ' on ' || v_d;
  RETURN v_l;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_merge IS
BEGIN
  MERGE INTO emp a USING (SELECT deptno, dname FROM dept) b ON (a.empno = b.deptno)
  WHEN MATCHED THEN UPDATE SET a.ename = b.dname
  WHEN NOT MATCHED THEN INSERT (empno, ename) VALUES (b.deptno, b.dname);
END;
/
CREATE OR REPLACE PROCEDURE p_orders_merge IS
BEGIN
  MERGE INTO orders a USING (SELECT id, name FROM customers) b ON (a.id = b.id)
  WHEN MATCHED THEN UPDATE SET a.status = b.name
  WHEN NOT MATCHED THEN INSERT (id, status) VALUES (b.id, b.name);
END;
/
CREATE OR REPLACE PROCEDURE p_customers_merge IS
BEGIN
  MERGE INTO customers a USING (SELECT id, name FROM regions) b ON (a.id = b.id)
  WHEN MATCHED THEN UPDATE SET a.name = b.name
  WHEN NOT MATCHED THEN INSERT (id, name) VALUES (b.id, b.name);
END;
/
CREATE OR REPLACE FUNCTION f_emp_outer RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp a, dept b WHERE a.deptno = b.deptno(+) AND b.deptno IS NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_orders_outer RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders a, customers b WHERE a.customer_id = b.id(+) AND b.id IS NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_customers_outer RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM customers a, regions b WHERE a.region_id = b.id(+) AND b.id IS NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_nested IS
  v_calls NUMBER := 0;
  PROCEDURE log_it(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt) VALUES (1, p_txt);
  END;
BEGIN
  log_it('start');
END;
/
CREATE OR REPLACE PROCEDURE p_orders_nested IS
  v_calls NUMBER := 0;
  PROCEDURE log_it(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt) VALUES (1, p_txt);
  END;
BEGIN
  log_it('start');
END;
/
CREATE OR REPLACE PROCEDURE p_customers_nested IS
  v_calls NUMBER := 0;
  PROCEDURE log_it(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt) VALUES (1, p_txt);
  END;
BEGIN
  log_it('start');
END;
/
CREATE OR REPLACE FUNCTION f_emp_case(p_v IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN CASE WHEN p_v > 100 THEN 'big' ELSE 'small' END;
END;
/
CREATE OR REPLACE FUNCTION f_orders_case(p_v IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN CASE WHEN p_v > 100 THEN 'big' ELSE 'small' END;
END;
/
CREATE OR REPLACE FUNCTION f_customers_case(p_v IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN CASE WHEN p_v > 100 THEN 'big' ELSE 'small' END;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_loop IS
  v_i NUMBER := 0;
BEGIN
  LOOP
    v_i := v_i + 1;
    EXIT WHEN v_i >= 10;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_loop IS
  v_i NUMBER := 0;
BEGIN
  LOOP
    v_i := v_i + 1;
    EXIT WHEN v_i >= 10;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_loop IS
  v_i NUMBER := 0;
BEGIN
  LOOP
    v_i := v_i + 1;
    EXIT WHEN v_i >= 10;
  END LOOP;
END;
/
CREATE OR REPLACE FUNCTION f_emp_exists(p_id IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM dual WHERE EXISTS (SELECT 1 FROM emp WHERE empno = p_id);
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_orders_exists(p_id IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM dual WHERE EXISTS (SELECT 1 FROM orders WHERE id = p_id);
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_customers_exists(p_id IN NUMBER) RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM dual WHERE EXISTS (SELECT 1 FROM customers WHERE id = p_id);
  RETURN v_n;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_raw(p_key IN RAW, p_doc IN BLOB) IS
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'bytes ' || LENGTH(p_doc));
END;
/
CREATE OR REPLACE PROCEDURE p_orders_raw(p_key IN RAW, p_doc IN BLOB) IS
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'bytes ' || LENGTH(p_doc));
END;
/
CREATE OR REPLACE PROCEDURE p_customers_raw(p_key IN RAW, p_doc IN BLOB) IS
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'bytes ' || LENGTH(p_doc));
END;
/
CREATE OR REPLACE FUNCTION f_emp_types(p_i IN BINARY_INTEGER, p_s IN NVARCHAR2) RETURN BINARY_DOUBLE IS
BEGIN
  RETURN p_i * 2;
END;
/
CREATE OR REPLACE FUNCTION f_orders_types(p_i IN BINARY_INTEGER, p_s IN NVARCHAR2) RETURN BINARY_DOUBLE IS
BEGIN
  RETURN p_i * 2;
END;
/
CREATE OR REPLACE FUNCTION f_customers_types(p_i IN BINARY_INTEGER, p_s IN NVARCHAR2) RETURN BINARY_DOUBLE IS
BEGIN
  RETURN p_i * 2;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_autonomous IS
  PRAGMA AUTONOMOUS_TRANSACTION;
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (3, 'auto');
  COMMIT;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_autonomous IS
  PRAGMA AUTONOMOUS_TRANSACTION;
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (3, 'auto');
  COMMIT;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_autonomous IS
  PRAGMA AUTONOMOUS_TRANSACTION;
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (3, 'auto');
  COMMIT;
END;
/
CREATE OR REPLACE FUNCTION f_emp_pipe RETURN sys.odcinumberlist PIPELINED IS
BEGIN
  FOR r IN (SELECT empno FROM emp) LOOP
    PIPE ROW (r.empno);
  END LOOP;
  RETURN;
END;
/
CREATE OR REPLACE FUNCTION f_orders_pipe RETURN sys.odcinumberlist PIPELINED IS
BEGIN
  FOR r IN (SELECT id FROM orders) LOOP
    PIPE ROW (r.id);
  END LOOP;
  RETURN;
END;
/
CREATE OR REPLACE FUNCTION f_customers_pipe RETURN sys.odcinumberlist PIPELINED IS
BEGIN
  FOR r IN (SELECT id FROM customers) LOOP
    PIPE ROW (r.id);
  END LOOP;
  RETURN;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_coll IS
  TYPE t_rec IS RECORD (id NUMBER, txt VARCHAR2(30));
  TYPE t_tab IS TABLE OF t_rec INDEX BY PLS_INTEGER;
  v_tab t_tab;
BEGIN
  v_tab(1).id := 1;
  v_tab(1).txt := 'one';
END;
/
CREATE OR REPLACE PROCEDURE p_orders_coll IS
  TYPE t_rec IS RECORD (id NUMBER, txt VARCHAR2(30));
  TYPE t_tab IS TABLE OF t_rec INDEX BY PLS_INTEGER;
  v_tab t_tab;
BEGIN
  v_tab(1).id := 1;
  v_tab(1).txt := 'one';
END;
/
CREATE OR REPLACE PROCEDURE p_customers_coll IS
  TYPE t_rec IS RECORD (id NUMBER, txt VARCHAR2(30));
  TYPE t_tab IS TABLE OF t_rec INDEX BY PLS_INTEGER;
  v_tab t_tab;
BEGIN
  v_tab(1).id := 1;
  v_tab(1).txt := 'one';
END;
/
CREATE OR REPLACE FUNCTION f_emp_empty RETURN NUMBER IS
  TYPE t_list IS TABLE OF NUMBER;
  v_list t_list := t_list();
BEGIN
  IF v_list IS EMPTY THEN
    RETURN 0;
  END IF;
  RETURN 1;
END;
/
CREATE OR REPLACE FUNCTION f_orders_empty RETURN NUMBER IS
  TYPE t_list IS TABLE OF NUMBER;
  v_list t_list := t_list();
BEGIN
  IF v_list IS EMPTY THEN
    RETURN 0;
  END IF;
  RETURN 1;
END;
/
CREATE OR REPLACE FUNCTION f_customers_empty RETURN NUMBER IS
  TYPE t_list IS TABLE OF NUMBER;
  v_list t_list := t_list();
BEGIN
  IF v_list IS EMPTY THEN
    RETURN 0;
  END IF;
  RETURN 1;
END;
/
CREATE OR REPLACE FUNCTION f_emp_multiset RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp WHERE CAST(MULTISET(SELECT deptno FROM dept) AS sys.odcinumberlist) IS NOT NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_orders_multiset RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders WHERE CAST(MULTISET(SELECT id FROM customers) AS sys.odcinumberlist) IS NOT NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_customers_multiset RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM customers WHERE CAST(MULTISET(SELECT id FROM regions) AS sys.odcinumberlist) IS NOT NULL;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_emp_cc RETURN NUMBER IS
BEGIN
  $IF $$PLSQL_DEBUG $THEN
    RETURN 1;
  $END
  RETURN 0;
END;
/
CREATE OR REPLACE FUNCTION f_orders_cc RETURN NUMBER IS
BEGIN
  $IF $$PLSQL_DEBUG $THEN
    RETURN 1;
  $END
  RETURN 0;
END;
/
CREATE OR REPLACE FUNCTION f_customers_cc RETURN NUMBER IS
BEGIN
  $IF $$PLSQL_DEBUG $THEN
    RETURN 1;
  $END
  RETURN 0;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_goto IS
BEGIN
  GOTO finish;
  <<finish>>
  NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_goto IS
BEGIN
  GOTO finish;
  <<finish>>
  NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_goto IS
BEGIN
  GOTO finish;
  <<finish>>
  NULL;
END;
/
CREATE OR REPLACE FUNCTION f_emp_rownum RETURN NUMBER IS
  v_k NUMBER;
BEGIN
  SELECT empno INTO v_k FROM emp WHERE sal > 0 AND ROWNUM = 1;
  RETURN v_k;
END;
/
CREATE OR REPLACE FUNCTION f_orders_rownum RETURN NUMBER IS
  v_k NUMBER;
BEGIN
  SELECT id INTO v_k FROM orders WHERE amount > 0 AND ROWNUM = 1;
  RETURN v_k;
END;
/
CREATE OR REPLACE FUNCTION f_customers_rownum RETURN NUMBER IS
  v_k NUMBER;
BEGIN
  SELECT id INTO v_k FROM customers WHERE credit > 0 AND ROWNUM = 1;
  RETURN v_k;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_while(p_limit IN NUMBER) IS
  v_i NUMBER := 0;
BEGIN
  WHILE v_i < p_limit LOOP
    INSERT INTO audit_log (id, txt) VALUES (v_i, 'row');
    v_i := v_i + 1;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_while(p_limit IN NUMBER) IS
  v_i NUMBER := 0;
BEGIN
  WHILE v_i < p_limit LOOP
    INSERT INTO audit_log (id, txt) VALUES (v_i, 'row');
    v_i := v_i + 1;
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_while(p_limit IN NUMBER) IS
  v_i NUMBER := 0;
BEGIN
  WHILE v_i < p_limit LOOP
    INSERT INTO audit_log (id, txt) VALUES (v_i, 'row');
    v_i := v_i + 1;
  END LOOP;
END;
/
CREATE OR REPLACE FUNCTION f_emp_decode(p_g IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN DECODE(p_g, 10, 'ten', 20, 'twenty', 'other');
END;
/
CREATE OR REPLACE FUNCTION f_orders_decode(p_g IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN DECODE(p_g, 10, 'ten', 20, 'twenty', 'other');
END;
/
CREATE OR REPLACE FUNCTION f_customers_decode(p_g IN NUMBER) RETURN VARCHAR2 IS
BEGIN
  RETURN DECODE(p_g, 10, 'ten', 20, 'twenty', 'other');
END;
/
CREATE OR REPLACE PROCEDURE p_emp_check(p_id IN NUMBER) IS
  e_missing EXCEPTION;
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp WHERE empno = p_id;
  IF v_n = 0 THEN
    RAISE e_missing;
  END IF;
EXCEPTION
  WHEN e_missing THEN
    RAISE_APPLICATION_ERROR(-20001, 'missing ' || p_id);
  WHEN DUP_VAL_ON_INDEX OR ZERO_DIVIDE THEN
    NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_check(p_id IN NUMBER) IS
  e_missing EXCEPTION;
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders WHERE id = p_id;
  IF v_n = 0 THEN
    RAISE e_missing;
  END IF;
EXCEPTION
  WHEN e_missing THEN
    RAISE_APPLICATION_ERROR(-20001, 'missing ' || p_id);
  WHEN DUP_VAL_ON_INDEX OR ZERO_DIVIDE THEN
    NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_check(p_id IN NUMBER) IS
  e_missing EXCEPTION;
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM customers WHERE id = p_id;
  IF v_n = 0 THEN
    RAISE e_missing;
  END IF;
EXCEPTION
  WHEN e_missing THEN
    RAISE_APPLICATION_ERROR(-20001, 'missing ' || p_id);
  WHEN DUP_VAL_ON_INDEX OR ZERO_DIVIDE THEN
    NULL;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_show IS
BEGIN
  FOR r IN (SELECT empno, ename FROM emp) LOOP
    DBMS_OUTPUT.PUT_LINE(r.empno || ' ' || r.ename);
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_show IS
BEGIN
  FOR r IN (SELECT id, status FROM orders) LOOP
    DBMS_OUTPUT.PUT_LINE(r.id || ' ' || r.status);
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_show IS
BEGIN
  FOR r IN (SELECT id, name FROM customers) LOOP
    DBMS_OUTPUT.PUT_LINE(r.id || ' ' || r.name);
  END LOOP;
END;
/
CREATE OR REPLACE FUNCTION f_emp_touched(p_g IN NUMBER) RETURN NUMBER IS
BEGIN
  UPDATE emp SET sal = sal WHERE deptno = p_g;
  RETURN SQL%ROWCOUNT;
END;
/
CREATE OR REPLACE FUNCTION f_orders_touched(p_g IN NUMBER) RETURN NUMBER IS
BEGIN
  UPDATE orders SET amount = amount WHERE customer_id = p_g;
  RETURN SQL%ROWCOUNT;
END;
/
CREATE OR REPLACE FUNCTION f_customers_touched(p_g IN NUMBER) RETURN NUMBER IS
BEGIN
  UPDATE customers SET credit = credit WHERE region_id = p_g;
  RETURN SQL%ROWCOUNT;
END;
/
CREATE OR REPLACE FUNCTION f_emp_returning(p_id IN NUMBER) RETURN NUMBER IS
  v_new NUMBER;
BEGIN
  UPDATE emp SET sal = NVL(sal, 0) + 1 WHERE empno = p_id RETURNING sal INTO v_new;
  RETURN v_new;
END;
/
CREATE OR REPLACE FUNCTION f_orders_returning(p_id IN NUMBER) RETURN NUMBER IS
  v_new NUMBER;
BEGIN
  UPDATE orders SET amount = NVL(amount, 0) + 1 WHERE id = p_id RETURNING amount INTO v_new;
  RETURN v_new;
END;
/
CREATE OR REPLACE FUNCTION f_customers_returning(p_id IN NUMBER) RETURN NUMBER IS
  v_new NUMBER;
BEGIN
  UPDATE customers SET credit = NVL(credit, 0) + 1 WHERE id = p_id RETURNING credit INTO v_new;
  RETURN v_new;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_skip IS
BEGIN
  FOR i IN 1..10 LOOP
    CONTINUE WHEN MOD(i, 2) = 0;
    INSERT INTO audit_log (id, txt) VALUES (i, 'odd');
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_skip IS
BEGIN
  FOR i IN 1..10 LOOP
    CONTINUE WHEN MOD(i, 2) = 0;
    INSERT INTO audit_log (id, txt) VALUES (i, 'odd');
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_skip IS
BEGIN
  FOR i IN 1..10 LOOP
    CONTINUE WHEN MOD(i, 2) = 0;
    INSERT INTO audit_log (id, txt) VALUES (i, 'odd');
  END LOOP;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_savepoint IS
BEGIN
  SAVEPOINT before_change;
  DELETE FROM emp WHERE sal < 0;
  ROLLBACK TO SAVEPOINT before_change;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_savepoint IS
BEGIN
  SAVEPOINT before_change;
  DELETE FROM orders WHERE amount < 0;
  ROLLBACK TO SAVEPOINT before_change;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_savepoint IS
BEGIN
  SAVEPOINT before_change;
  DELETE FROM customers WHERE credit < 0;
  ROLLBACK TO SAVEPOINT before_change;
END;
/
CREATE OR REPLACE FUNCTION f_emp_recent RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp WHERE hiredate > SYSDATE - INTERVAL '7' DAY;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_orders_recent RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM orders WHERE created > SYSDATE - INTERVAL '7' DAY;
  RETURN v_n;
END;
/
CREATE OR REPLACE FUNCTION f_customers_recent RETURN NUMBER IS
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM customers WHERE since > SYSDATE - INTERVAL '7' DAY;
  RETURN v_n;
END;
/
CREATE OR REPLACE PROCEDURE p_emp_block IS
BEGIN
  DECLARE
    v_x NUMBER := 2;
  BEGIN
    UPDATE emp SET sal = v_x WHERE empno = v_x;
  END;
END;
/
CREATE OR REPLACE PROCEDURE p_orders_block IS
BEGIN
  DECLARE
    v_x NUMBER := 2;
  BEGIN
    UPDATE orders SET amount = v_x WHERE id = v_x;
  END;
END;
/
CREATE OR REPLACE PROCEDURE p_customers_block IS
BEGIN
  DECLARE
    v_x NUMBER := 2;
  BEGIN
    UPDATE customers SET credit = v_x WHERE id = v_x;
  END;
END;
/
CREATE OR REPLACE FUNCTION f_due_date(p_d IN DATE, p_n IN NUMBER) RETURN DATE IS
BEGIN
  RETURN p_d + p_n;
END;
/
CREATE OR REPLACE FUNCTION f_age_years(p_d IN DATE) RETURN NUMBER IS
BEGIN
  RETURN TRUNC(MONTHS_BETWEEN(SYSDATE, p_d) / 12);
END;
/
CREATE OR REPLACE FUNCTION f_days_left(p_d IN DATE) RETURN NUMBER IS
BEGIN
  RETURN LAST_DAY(p_d) - p_d;
END;
/
CREATE OR REPLACE PROCEDURE p_drop_dept(p_deptno IN NUMBER) IS
  e_has_staff EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_has_staff, -2292);
BEGIN
  DELETE FROM dept WHERE deptno = p_deptno;
EXCEPTION
  WHEN e_has_staff THEN
    UPDATE dept SET loc = 'closed' WHERE deptno = p_deptno;
END;
/
CREATE OR REPLACE FUNCTION f_tree_count(p_root IN NUMBER) RETURN NUMBER IS
  v NUMBER;
BEGIN
  SELECT COUNT(*) INTO v FROM emp START WITH empno = p_root CONNECT BY PRIOR empno = mgr;
  RETURN v;
END;
/
CREATE OR REPLACE PROCEDURE p_copy_regions IS
BEGIN
  INSERT ALL INTO audit_log (id, txt) VALUES (id, name) INTO audit_log (id, txt) VALUES (id, 'copy') SELECT id, name FROM regions;
END;
/
CREATE OR REPLACE PROCEDURE p_log_busy(p_id IN NUMBER) IS
  e_busy EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_busy, -54);
BEGIN
  UPDATE orders SET status = 'x' WHERE id = p_id;
EXCEPTION
  WHEN e_busy THEN
    INSERT INTO audit_log (id, txt) VALUES (p_id, 'busy');
END;
/
CREATE OR REPLACE PROCEDURE p_app_error IS
  e_app EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_app, -20001);
BEGIN
  NULL;
EXCEPTION
  WHEN e_app THEN
    NULL;
END;
/
