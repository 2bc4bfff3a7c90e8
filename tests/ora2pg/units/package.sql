CREATE OR REPLACE PACKAGE pkg_emp_1 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
END pkg_emp_1;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_1 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
END pkg_emp_1;
/
CREATE OR REPLACE PACKAGE pkg_emp_2 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_emp_2;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_2 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(sal) INTO v FROM emp WHERE deptno = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM emp WHERE empno = p_id;
  END;
END pkg_emp_2;
/
CREATE OR REPLACE PACKAGE pkg_emp_3 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
END pkg_emp_3;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_3 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(ename) INTO v FROM emp WHERE empno = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT empno FROM emp) LOOP
      UPDATE emp SET sal = NVL(sal, 0) WHERE empno = r.empno;
    END LOOP;
  END;
END pkg_emp_3;
/
CREATE OR REPLACE PACKAGE pkg_emp_4 IS
  g_count NUMBER := 0;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_emp_4;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_4 IS
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_emp_4;
/
CREATE OR REPLACE PACKAGE pkg_emp_5 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
END pkg_emp_5;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_5 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(sal) INTO v FROM emp WHERE deptno = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(ename) INTO v FROM emp WHERE empno = p_id;
    RETURN v;
  END;
END pkg_emp_5;
/
CREATE OR REPLACE PACKAGE pkg_emp_6 IS
  g_count NUMBER := 0;
  PROCEDURE add_one;
  PROCEDURE purge(p_id IN NUMBER);
  PROCEDURE refresh;
END pkg_emp_6;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_6 IS
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM emp WHERE empno = p_id;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT empno FROM emp) LOOP
      UPDATE emp SET sal = NVL(sal, 0) WHERE empno = r.empno;
    END LOOP;
  END;
END pkg_emp_6;
/
CREATE OR REPLACE PACKAGE pkg_emp_7 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_emp_7;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_7 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(sal) INTO v FROM emp WHERE deptno = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_emp_7;
/
CREATE OR REPLACE PACKAGE pkg_emp_8 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_emp_8;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_8 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(sal) INTO v FROM emp WHERE deptno = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM emp WHERE empno = p_id;
  END;
END pkg_emp_8;
/
CREATE OR REPLACE PACKAGE pkg_emp_9 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_emp_9;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_9 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(ename) INTO v FROM emp WHERE empno = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT empno FROM emp) LOOP
      UPDATE emp SET sal = NVL(sal, 0) WHERE empno = r.empno;
    END LOOP;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_emp_9;
/
CREATE OR REPLACE PACKAGE pkg_emp_10 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
END pkg_emp_10;
/
CREATE OR REPLACE PACKAGE BODY pkg_emp_10 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM emp WHERE empno = p_id;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
END pkg_emp_10;
/
CREATE OR REPLACE PACKAGE pkg_orders_11 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
END pkg_orders_11;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_11 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
END pkg_orders_11;
/
CREATE OR REPLACE PACKAGE pkg_orders_12 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_orders_12;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_12 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(amount) INTO v FROM orders WHERE customer_id = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM orders WHERE id = p_id;
  END;
END pkg_orders_12;
/
CREATE OR REPLACE PACKAGE pkg_orders_13 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
END pkg_orders_13;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_13 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(status) INTO v FROM orders WHERE id = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM orders) LOOP
      UPDATE orders SET amount = NVL(amount, 0) WHERE id = r.id;
    END LOOP;
  END;
END pkg_orders_13;
/
CREATE OR REPLACE PACKAGE pkg_orders_14 IS
  g_count NUMBER := 0;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_orders_14;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_14 IS
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_orders_14;
/
CREATE OR REPLACE PACKAGE pkg_orders_15 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
END pkg_orders_15;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_15 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(amount) INTO v FROM orders WHERE customer_id = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(status) INTO v FROM orders WHERE id = p_id;
    RETURN v;
  END;
END pkg_orders_15;
/
CREATE OR REPLACE PACKAGE pkg_orders_16 IS
  g_count NUMBER := 0;
  PROCEDURE add_one;
  PROCEDURE purge(p_id IN NUMBER);
  PROCEDURE refresh;
END pkg_orders_16;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_16 IS
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM orders WHERE id = p_id;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM orders) LOOP
      UPDATE orders SET amount = NVL(amount, 0) WHERE id = r.id;
    END LOOP;
  END;
END pkg_orders_16;
/
CREATE OR REPLACE PACKAGE pkg_orders_17 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_orders_17;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_17 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(amount) INTO v FROM orders WHERE customer_id = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_orders_17;
/
CREATE OR REPLACE PACKAGE pkg_orders_18 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_orders_18;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_18 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(amount) INTO v FROM orders WHERE customer_id = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM orders WHERE id = p_id;
  END;
END pkg_orders_18;
/
CREATE OR REPLACE PACKAGE pkg_orders_19 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_orders_19;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_19 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(status) INTO v FROM orders WHERE id = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM orders) LOOP
      UPDATE orders SET amount = NVL(amount, 0) WHERE id = r.id;
    END LOOP;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_orders_19;
/
CREATE OR REPLACE PACKAGE pkg_orders_20 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
END pkg_orders_20;
/
CREATE OR REPLACE PACKAGE BODY pkg_orders_20 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM orders WHERE id = p_id;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
END pkg_orders_20;
/
CREATE OR REPLACE PACKAGE pkg_customers_21 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
END pkg_customers_21;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_21 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
END pkg_customers_21;
/
CREATE OR REPLACE PACKAGE pkg_customers_22 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_customers_22;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_22 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(credit) INTO v FROM customers WHERE region_id = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM customers WHERE id = p_id;
  END;
END pkg_customers_22;
/
CREATE OR REPLACE PACKAGE pkg_customers_23 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
END pkg_customers_23;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_23 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(name) INTO v FROM customers WHERE id = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM customers) LOOP
      UPDATE customers SET credit = NVL(credit, 0) WHERE id = r.id;
    END LOOP;
  END;
END pkg_customers_23;
/
CREATE OR REPLACE PACKAGE pkg_customers_24 IS
  g_count NUMBER := 0;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_customers_24;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_24 IS
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_customers_24;
/
CREATE OR REPLACE PACKAGE pkg_customers_25 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
END pkg_customers_25;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_25 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(credit) INTO v FROM customers WHERE region_id = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(name) INTO v FROM customers WHERE id = p_id;
    RETURN v;
  END;
END pkg_customers_25;
/
CREATE OR REPLACE PACKAGE pkg_customers_26 IS
  g_count NUMBER := 0;
  PROCEDURE add_one;
  PROCEDURE purge(p_id IN NUMBER);
  PROCEDURE refresh;
END pkg_customers_26;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_26 IS
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM customers WHERE id = p_id;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM customers) LOOP
      UPDATE customers SET credit = NVL(credit, 0) WHERE id = r.id;
    END LOOP;
  END;
END pkg_customers_26;
/
CREATE OR REPLACE PACKAGE pkg_customers_27 IS
  g_count NUMBER := 0;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_customers_27;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_27 IS
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(credit) INTO v FROM customers WHERE region_id = p_g;
    RETURN NVL(v, 0);
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_customers_27;
/
CREATE OR REPLACE PACKAGE pkg_customers_28 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE add_one;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
END pkg_customers_28;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_28 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE add_one IS
  BEGIN
    g_count := g_count + 1;
  END;
  FUNCTION total(p_g IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT SUM(credit) INTO v FROM customers WHERE region_id = p_g;
    RETURN NVL(v, 0);
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM customers WHERE id = p_id;
  END;
END pkg_customers_28;
/
CREATE OR REPLACE PACKAGE pkg_customers_29 IS
  g_count NUMBER := 0;
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE refresh;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
  PROCEDURE log_text(p_txt IN VARCHAR2);
END pkg_customers_29;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_29 IS
  FUNCTION name_of(p_id IN NUMBER) RETURN VARCHAR2 IS
    v VARCHAR2(100);
  BEGIN
    SELECT MAX(name) INTO v FROM customers WHERE id = p_id;
    RETURN v;
  END;
  PROCEDURE refresh IS
  BEGIN
    FOR r IN (SELECT id FROM customers) LOOP
      UPDATE customers SET credit = NVL(credit, 0) WHERE id = r.id;
    END LOOP;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
  PROCEDURE log_text(p_txt IN VARCHAR2) IS
  BEGIN
    INSERT INTO audit_log (id, txt, created) VALUES (1, p_txt, SYSDATE);
  END;
END pkg_customers_29;
/
CREATE OR REPLACE PACKAGE pkg_customers_30 IS
  g_count NUMBER := 0;
  FUNCTION get_count RETURN NUMBER;
  PROCEDURE purge(p_id IN NUMBER);
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER;
END pkg_customers_30;
/
CREATE OR REPLACE PACKAGE BODY pkg_customers_30 IS
  FUNCTION get_count RETURN NUMBER IS
  BEGIN
    RETURN g_count;
  END;
  PROCEDURE purge(p_id IN NUMBER) IS
  BEGIN
    IF p_id IS NULL THEN
      RETURN;
    END IF;
    DELETE FROM customers WHERE id = p_id;
  END;
  FUNCTION squares(p_n IN NUMBER) RETURN NUMBER IS
    v NUMBER := 0;
  BEGIN
    FOR i IN 1..p_n LOOP
      v := v + i * i;
    END LOOP;
    RETURN v;
  END;
END pkg_customers_30;
/
CREATE OR REPLACE PACKAGE pkg_org IS
  FUNCTION team_size(p_boss IN NUMBER) RETURN NUMBER;
  FUNCTION month_end(p_d IN DATE) RETURN DATE;
  PROCEDURE archive_orders(p_days IN NUMBER);
END pkg_org;
/
CREATE OR REPLACE PACKAGE BODY pkg_org IS
  FUNCTION team_size(p_boss IN NUMBER) RETURN NUMBER IS
    v NUMBER;
  BEGIN
    SELECT COUNT(*) INTO v FROM emp START WITH empno = p_boss CONNECT BY NOCYCLE PRIOR empno = mgr;
    RETURN v - 1;
  END;
  FUNCTION month_end(p_d IN DATE) RETURN DATE IS
  BEGIN
    RETURN LAST_DAY(TRUNC(p_d));
  END;
  PROCEDURE archive_orders(p_days IN NUMBER) IS
    e_dup EXCEPTION;
    PRAGMA EXCEPTION_INIT(e_dup, -1);
  BEGIN
    INSERT ALL
      WHEN created < SYSDATE - p_days THEN INTO audit_log (id, txt, created) VALUES (id, status, created)
    SELECT id, status, created FROM orders;
  EXCEPTION
    WHEN e_dup THEN
      NULL;
  END;
END pkg_org;
/
CREATE OR REPLACE PACKAGE pkg_calendar IS
  FUNCTION days_between(p_from IN DATE, p_to IN DATE) RETURN NUMBER;
  FUNCTION quarter_start(p_d IN DATE) RETURN DATE;
END pkg_calendar;
/
CREATE OR REPLACE PACKAGE BODY pkg_calendar IS
  FUNCTION days_between(p_from IN DATE, p_to IN DATE) RETURN NUMBER IS
  BEGIN
    RETURN p_to - p_from;
  END;
  FUNCTION quarter_start(p_d IN DATE) RETURN DATE IS
  BEGIN
    RETURN TRUNC(p_d, 'Q');
  END;
END pkg_calendar;
/
