CREATE OR REPLACE VIEW v_emp_list AS SELECT empno, ename FROM emp
/
CREATE OR REPLACE VIEW v_orders_list AS SELECT id, status FROM orders
/
CREATE OR REPLACE VIEW v_customers_list AS SELECT id, name FROM customers
/
CREATE OR REPLACE VIEW v_emp_sum (deptno, total) AS SELECT deptno, SUM(sal) FROM emp GROUP BY deptno
/
CREATE OR REPLACE VIEW v_orders_sum (customer_id, total) AS SELECT customer_id, SUM(amount) FROM orders GROUP BY customer_id
/
CREATE OR REPLACE VIEW v_customers_sum (region_id, total) AS SELECT region_id, SUM(credit) FROM customers GROUP BY region_id
/
CREATE OR REPLACE FORCE VIEW v_emp_join AS SELECT a.empno, b.dname FROM emp a, dept b WHERE a.deptno = b.deptno
/
CREATE OR REPLACE FORCE VIEW v_orders_join AS SELECT a.id, b.name FROM orders a, customers b WHERE a.customer_id = b.id
/
CREATE OR REPLACE FORCE VIEW v_customers_join AS SELECT a.id, b.name FROM customers a, regions b WHERE a.region_id = b.id
/
CREATE OR REPLACE VIEW v_emp_ro AS SELECT empno, sal FROM emp WHERE sal > 0 WITH READ ONLY
/
CREATE OR REPLACE VIEW v_orders_ro AS SELECT id, amount FROM orders WHERE amount > 0 WITH READ ONLY
/
CREATE OR REPLACE VIEW v_customers_ro AS SELECT id, credit FROM customers WHERE credit > 0 WITH READ ONLY
/
CREATE OR REPLACE VIEW v_emp_chk AS SELECT empno, sal FROM emp WHERE sal > 0 WITH CHECK OPTION
/
CREATE OR REPLACE VIEW v_orders_chk AS SELECT id, amount FROM orders WHERE amount > 0 WITH CHECK OPTION
/
CREATE OR REPLACE VIEW v_customers_chk AS SELECT id, credit FROM customers WHERE credit > 0 WITH CHECK OPTION
/
CREATE OR REPLACE VIEW v_emp_outer AS SELECT a.empno, b.dname FROM emp a, dept b WHERE a.deptno = b.deptno(+)
/
CREATE OR REPLACE VIEW v_orders_outer AS SELECT a.id, b.name FROM orders a, customers b WHERE a.customer_id = b.id(+)
/
CREATE OR REPLACE VIEW v_customers_outer AS SELECT a.id, b.name FROM customers a, regions b WHERE a.region_id = b.id(+)
/
CREATE OR REPLACE VIEW v_emp_case AS SELECT empno, CASE WHEN sal IS NULL THEN 'none' ELSE 'some' END state FROM emp
/
CREATE OR REPLACE VIEW v_orders_case AS SELECT id, CASE WHEN amount IS NULL THEN 'none' ELSE 'some' END state FROM orders
/
CREATE OR REPLACE VIEW v_customers_case AS SELECT id, CASE WHEN credit IS NULL THEN 'none' ELSE 'some' END state FROM customers
/
CREATE OR REPLACE VIEW v_emp_top AS SELECT empno, sal FROM emp WHERE ROWNUM <= 5
/
CREATE OR REPLACE VIEW v_orders_top AS SELECT id, amount FROM orders WHERE ROWNUM <= 5
/
CREATE OR REPLACE VIEW v_customers_top AS SELECT id, credit FROM customers WHERE ROWNUM <= 5
/
CREATE OR REPLACE VIEW v_emp_union AS SELECT empno id FROM emp UNION SELECT deptno FROM dept
/
CREATE OR REPLACE VIEW v_orders_union AS SELECT id id FROM orders UNION SELECT id FROM customers
/
CREATE OR REPLACE VIEW v_customers_union AS SELECT id id FROM customers UNION SELECT id FROM regions
/
CREATE OR REPLACE VIEW v_emp_decode AS SELECT empno, DECODE(deptno, NULL, 'none', 'set') has_group FROM emp
/
CREATE OR REPLACE VIEW v_orders_decode AS SELECT id, DECODE(customer_id, NULL, 'none', 'set') has_group FROM orders
/
CREATE OR REPLACE VIEW v_customers_decode AS SELECT id, DECODE(region_id, NULL, 'none', 'set') has_group FROM customers
/
CREATE OR REPLACE NOFORCE VIEW v_emp_cte AS WITH x AS (SELECT empno FROM emp) SELECT * FROM x
/
CREATE OR REPLACE NOFORCE VIEW v_orders_cte AS WITH x AS (SELECT id FROM orders) SELECT * FROM x
/
CREATE OR REPLACE NOFORCE VIEW v_customers_cte AS WITH x AS (SELECT id FROM customers) SELECT * FROM x
/
CREATE OR REPLACE EDITIONABLE VIEW v_emp_agg AS SELECT deptno, MAX(hiredate) last_day FROM emp GROUP BY deptno
/
CREATE OR REPLACE EDITIONABLE VIEW v_orders_agg AS SELECT customer_id, MAX(created) last_day FROM orders GROUP BY customer_id
/
CREATE OR REPLACE EDITIONABLE VIEW v_customers_agg AS SELECT region_id, MAX(since) last_day FROM customers GROUP BY region_id
/
CREATE OR REPLACE VIEW v_emp_levels AS SELECT empno, ename, LEVEL lvl FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr
/
CREATE OR REPLACE VIEW v_months AS SELECT ADD_MONTHS(TRUNC(SYSDATE, 'YYYY'), LEVEL - 1) month_start FROM dual CONNECT BY LEVEL <= 12
/
CREATE OR REPLACE VIEW v_recent_orders AS SELECT id, amount, TRUNC(created, 'MM') month FROM orders WHERE created > SYSDATE - 90
/
