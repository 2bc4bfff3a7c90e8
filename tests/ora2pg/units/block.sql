DECLARE
  v_count NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_count FROM emp;
  IF v_count > 0 THEN
    UPDATE emp SET sal = 0 WHERE sal IS NULL;
  END IF;
END;
/
DECLARE
  v_count NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_count FROM orders;
  IF v_count > 0 THEN
    UPDATE orders SET amount = 0 WHERE amount IS NULL;
  END IF;
END;
/
DECLARE
  v_count NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_count FROM customers;
  IF v_count > 0 THEN
    UPDATE customers SET credit = 0 WHERE credit IS NULL;
  END IF;
END;
/
BEGIN
  FOR r IN (SELECT empno, sal FROM emp) LOOP
    UPDATE emp SET sal = r.sal + 1 WHERE empno = r.empno;
  END LOOP;
END;
/
BEGIN
  FOR r IN (SELECT id, amount FROM orders) LOOP
    UPDATE orders SET amount = r.amount + 1 WHERE id = r.id;
  END LOOP;
END;
/
BEGIN
  FOR r IN (SELECT id, credit FROM customers) LOOP
    UPDATE customers SET credit = r.credit + 1 WHERE id = r.id;
  END LOOP;
END;
/
DECLARE
  CURSOR c IS SELECT empno FROM emp;
  v_id NUMBER;
BEGIN
  OPEN c;
  LOOP
    FETCH c INTO v_id;
    EXIT WHEN c%NOTFOUND;
    DELETE FROM dept WHERE deptno = v_id;
  END LOOP;
  CLOSE c;
END;
/
DECLARE
  CURSOR c IS SELECT id FROM orders;
  v_id NUMBER;
BEGIN
  OPEN c;
  LOOP
    FETCH c INTO v_id;
    EXIT WHEN c%NOTFOUND;
    DELETE FROM customers WHERE id = v_id;
  END LOOP;
  CLOSE c;
END;
/
DECLARE
  CURSOR c IS SELECT id FROM customers;
  v_id NUMBER;
BEGIN
  OPEN c;
  LOOP
    FETCH c INTO v_id;
    EXIT WHEN c%NOTFOUND;
    DELETE FROM regions WHERE id = v_id;
  END LOOP;
  CLOSE c;
END;
/
BEGIN
  FOR i IN 1..10 LOOP
    INSERT INTO emp (empno) VALUES (i);
  END LOOP;
END;
/
BEGIN
  FOR i IN 1..10 LOOP
    INSERT INTO orders (id) VALUES (i);
  END LOOP;
END;
/
BEGIN
  FOR i IN 1..10 LOOP
    INSERT INTO customers (id) VALUES (i);
  END LOOP;
END;
/
DECLARE
  v_n NUMBER := 0;
BEGIN
  WHILE v_n < 5 LOOP
    v_n := v_n + 1;
  END LOOP;
END;
/
BEGIN
  UPDATE emp SET sal = 1 WHERE empno = 1;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;
  WHEN OTHERS THEN
    RAISE;
END;
/
BEGIN
  UPDATE orders SET amount = 1 WHERE id = 1;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;
  WHEN OTHERS THEN
    RAISE;
END;
/
BEGIN
  UPDATE customers SET credit = 1 WHERE id = 1;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;
  WHEN OTHERS THEN
    RAISE;
END;
/
BEGIN
  EXECUTE IMMEDIATE 'DELETE FROM emp WHERE empno = :1' USING 5;
END;
/
BEGIN
  EXECUTE IMMEDIATE 'DELETE FROM orders WHERE id = :1' USING 5;
END;
/
BEGIN
  EXECUTE IMMEDIATE 'DELETE FROM customers WHERE id = :1' USING 5;
END;
/
DECLARE
  v_total NUMBER;
BEGIN
  BEGIN
    SELECT SUM(sal) INTO v_total FROM emp;
  EXCEPTION WHEN NO_DATA_FOUND THEN
    v_total := 0;
  END;
END;
/
DECLARE
  v_total NUMBER;
BEGIN
  BEGIN
    SELECT SUM(amount) INTO v_total FROM orders;
  EXCEPTION WHEN NO_DATA_FOUND THEN
    v_total := 0;
  END;
END;
/
DECLARE
  v_total NUMBER;
BEGIN
  BEGIN
    SELECT SUM(credit) INTO v_total FROM customers;
  EXCEPTION WHEN NO_DATA_FOUND THEN
    v_total := 0;
  END;
END;
/
DECLARE
  v_kind VARCHAR2(10);
BEGIN
  v_kind := 'A';
  CASE v_kind
    WHEN 'A' THEN UPDATE emp SET sal = 1 WHERE empno = 1;
    ELSE NULL;
  END CASE;
END;
/
DECLARE
  v_kind VARCHAR2(10);
BEGIN
  v_kind := 'A';
  CASE v_kind
    WHEN 'A' THEN UPDATE orders SET amount = 1 WHERE id = 1;
    ELSE NULL;
  END CASE;
END;
/
DECLARE
  v_kind VARCHAR2(10);
BEGIN
  v_kind := 'A';
  CASE v_kind
    WHEN 'A' THEN UPDATE customers SET credit = 1 WHERE id = 1;
    ELSE NULL;
  END CASE;
END;
/
DECLARE
  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  v_ids t_ids;
BEGIN
  SELECT empno BULK COLLECT INTO v_ids FROM emp;
END;
/
DECLARE
  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  v_ids t_ids;
BEGIN
  SELECT id BULK COLLECT INTO v_ids FROM orders;
END;
/
DECLARE
  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  v_ids t_ids;
BEGIN
  SELECT id BULK COLLECT INTO v_ids FROM customers;
END;
/
BEGIN
  DECLARE
    v_x NUMBER := 1;
  BEGIN
    UPDATE emp SET sal = v_x WHERE empno = v_x;
  END;
END;
/
BEGIN
  DECLARE
    v_x NUMBER := 1;
  BEGIN
    UPDATE orders SET amount = v_x WHERE id = v_x;
  END;
END;
/
BEGIN
  DECLARE
    v_x NUMBER := 1;
  BEGIN
    UPDATE customers SET credit = v_x WHERE id = v_x;
  END;
END;
/
DECLARE
  v_name emp.ename%TYPE;
BEGIN
  SELECT MAX(ename) INTO v_name FROM emp;
  INSERT INTO audit_log (id, txt) VALUES (1, 'max ' || v_name);
END;
/
DECLARE
  v_name orders.status%TYPE;
BEGIN
  SELECT MAX(status) INTO v_name FROM orders;
  INSERT INTO audit_log (id, txt) VALUES (1, 'max ' || v_name);
END;
/
DECLARE
  v_name customers.name%TYPE;
BEGIN
  SELECT MAX(name) INTO v_name FROM customers;
  INSERT INTO audit_log (id, txt) VALUES (1, 'max ' || v_name);
END;
/
BEGIN
  <<outer_loop>>
  FOR i IN 1..3 LOOP
    EXIT outer_loop WHEN i > 2;
  END LOOP;
END;
/
DECLARE
  v_rec emp%ROWTYPE;
BEGIN
  SELECT * INTO v_rec FROM emp WHERE empno = 1;
END;
/
DECLARE
  v_rec orders%ROWTYPE;
BEGIN
  SELECT * INTO v_rec FROM orders WHERE id = 1;
END;
/
DECLARE
  v_rec customers%ROWTYPE;
BEGIN
  SELECT * INTO v_rec FROM customers WHERE id = 1;
END;
/
BEGIN
  IF SQL%ROWCOUNT = 0 THEN
    NULL;
  END IF;
  COMMIT;
END;
/
DECLARE
  v_s VARCHAR2(100);
BEGIN
  v_s := 'a' || 'b';
  GOTO done;
  <<done>>
  NULL;
END;
/
BEGIN
  $IF DBMS_DB_VERSION.VER_LE_11 $THEN
    NULL;
  $ELSE
    NULL;
  $END
END;
/
DECLARE
  v_ok BOOLEAN := TRUE;
BEGIN
  IF v_ok AND NOT FALSE THEN
    DELETE FROM audit_log WHERE id < 0;
  END IF;
END;
/
BEGIN
  FOR r IN (SELECT a.empno, b.dname FROM emp a, dept b WHERE a.deptno = b.deptno(+)) LOOP
    NULL;
  END LOOP;
END;
/
BEGIN
  FOR r IN (SELECT a.id, b.name FROM orders a, customers b WHERE a.customer_id = b.id(+)) LOOP
    NULL;
  END LOOP;
END;
/
BEGIN
  FOR r IN (SELECT a.id, b.name FROM customers a, regions b WHERE a.region_id = b.id(+)) LOOP
    NULL;
  END LOOP;
END;
/
BEGIN
  INSERT INTO audit_log (id, txt, created) VALUES (1, 'start', SYSDATE);
END;
/
DECLARE
  v_from DATE := TRUNC(SYSDATE, 'MM');
  v_to DATE;
BEGIN
  v_to := LAST_DAY(v_from);
  UPDATE orders SET note = 'month' WHERE created BETWEEN v_from AND v_to;
END;
/
DECLARE
  v_d DATE := SYSDATE;
BEGIN
  v_d := v_d - 7;
  DELETE FROM audit_log WHERE created < v_d;
END;
/
DECLARE
  e_dup EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_dup, -1);
BEGIN
  INSERT INTO regions (id, name) VALUES (1, 'x');
EXCEPTION
  WHEN e_dup THEN
    NULL;
END;
/
BEGIN
  INSERT ALL INTO regions (id, name) VALUES (id, name) SELECT id, name FROM customers;
END;
/
DECLARE
  v_n NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_n FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr;
  UPDATE dept SET loc = TO_CHAR(v_n) WHERE deptno = 10;
END;
/
DECLARE
  v_months NUMBER;
BEGIN
  SELECT MONTHS_BETWEEN(SYSDATE, MIN(hiredate)) INTO v_months FROM emp;
  UPDATE dept SET loc = TO_CHAR(v_months) WHERE deptno = 20;
END;
/
DECLARE
  v_msg VARCHAR2(20) := 'cost $$ 5';
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (1, v_msg);
END;
/
