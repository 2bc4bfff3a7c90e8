SELECT empno, ename FROM emp WHERE sal > 100 ORDER BY ename
/
SELECT id, status FROM orders WHERE amount > 100 ORDER BY status
/
SELECT id, name FROM customers WHERE credit > 100 ORDER BY name
/
SELECT deptno, COUNT(*), SUM(sal) FROM emp GROUP BY deptno HAVING COUNT(*) > 1
/
SELECT customer_id, COUNT(*), SUM(amount) FROM orders GROUP BY customer_id HAVING COUNT(*) > 1
/
SELECT region_id, COUNT(*), SUM(credit) FROM customers GROUP BY region_id HAVING COUNT(*) > 1
/
SELECT a.empno, b.dname FROM emp a JOIN dept b ON a.deptno = b.deptno WHERE b.dname LIKE 'A%'
/
SELECT a.id, b.name FROM orders a JOIN customers b ON a.customer_id = b.id WHERE b.name LIKE 'A%'
/
SELECT a.id, b.name FROM customers a JOIN regions b ON a.region_id = b.id WHERE b.name LIKE 'A%'
/
SELECT a.empno, b.dname FROM emp a LEFT OUTER JOIN dept b ON b.deptno = a.deptno
/
SELECT a.id, b.name FROM orders a LEFT OUTER JOIN customers b ON b.id = a.customer_id
/
SELECT a.id, b.name FROM customers a LEFT OUTER JOIN regions b ON b.id = a.region_id
/
SELECT a.empno, b.dname FROM emp a, dept b WHERE a.deptno = b.deptno(+)
/
SELECT a.id, b.name FROM orders a, customers b WHERE a.customer_id = b.id(+)
/
SELECT a.id, b.name FROM customers a, regions b WHERE a.region_id = b.id(+)
/
SELECT a.empno FROM emp a, dept b WHERE a.deptno = b.deptno(+) AND b.dname(+) = 'X' AND b.deptno IS NULL
/
SELECT a.id FROM orders a, customers b WHERE a.customer_id = b.id(+) AND b.name(+) = 'X' AND b.id IS NULL
/
SELECT a.id FROM customers a, regions b WHERE a.region_id = b.id(+) AND b.name(+) = 'X' AND b.id IS NULL
/
SELECT empno FROM emp WHERE deptno IN (SELECT deptno FROM dept WHERE dname IS NOT NULL)
/
SELECT id FROM orders WHERE customer_id IN (SELECT id FROM customers WHERE name IS NOT NULL)
/
SELECT id FROM customers WHERE region_id IN (SELECT id FROM regions WHERE name IS NOT NULL)
/
SELECT empno FROM emp x WHERE EXISTS (SELECT 1 FROM dept y WHERE y.deptno = x.deptno)
/
SELECT id FROM orders x WHERE EXISTS (SELECT 1 FROM customers y WHERE y.id = x.customer_id)
/
SELECT id FROM customers x WHERE EXISTS (SELECT 1 FROM regions y WHERE y.id = x.region_id)
/
SELECT empno FROM emp x WHERE NOT EXISTS (SELECT 1 FROM dept y WHERE y.deptno = x.deptno)
/
SELECT id FROM orders x WHERE NOT EXISTS (SELECT 1 FROM customers y WHERE y.id = x.customer_id)
/
SELECT id FROM customers x WHERE NOT EXISTS (SELECT 1 FROM regions y WHERE y.id = x.region_id)
/
SELECT empno FROM emp WHERE sal BETWEEN 10 AND 2000 AND ename NOT LIKE '%x%'
/
SELECT id FROM orders WHERE amount BETWEEN 10 AND 2000 AND status NOT LIKE '%x%'
/
SELECT id FROM customers WHERE credit BETWEEN 10 AND 2000 AND name NOT LIKE '%x%'
/
SELECT empno FROM emp WHERE ename LIKE 'A\_%' ESCAPE '\'
/
SELECT id FROM orders WHERE status LIKE 'A\_%' ESCAPE '\'
/
SELECT id FROM customers WHERE name LIKE 'A\_%' ESCAPE '\'
/
SELECT empno, CASE WHEN sal > 1000 THEN 'high' WHEN sal > 100 THEN 'mid' ELSE 'low' END band FROM emp
/
SELECT id, CASE WHEN amount > 1000 THEN 'high' WHEN amount > 100 THEN 'mid' ELSE 'low' END band FROM orders
/
SELECT id, CASE WHEN credit > 1000 THEN 'high' WHEN credit > 100 THEN 'mid' ELSE 'low' END band FROM customers
/
SELECT empno, DECODE(deptno, 10, 'ten', 20, 'twenty', 'other') grp FROM emp
/
SELECT id, DECODE(customer_id, 10, 'ten', 20, 'twenty', 'other') grp FROM orders
/
SELECT id, DECODE(region_id, 10, 'ten', 20, 'twenty', 'other') grp FROM customers
/
SELECT empno, NVL(sal, 0) + 1 total FROM emp
/
SELECT id, NVL(amount, 0) + 1 total FROM orders
/
SELECT id, NVL(credit, 0) + 1 total FROM customers
/
SELECT empno, TO_CHAR(hiredate, 'yyyy-mm-dd') day_text FROM emp
/
SELECT id, TO_CHAR(created, 'yyyy-mm-dd') day_text FROM orders
/
SELECT id, TO_CHAR(since, 'yyyy-mm-dd') day_text FROM customers
/
SELECT empno FROM emp WHERE TRUNC(hiredate) < TRUNC(SYSDATE)
/
SELECT id FROM orders WHERE TRUNC(created) < TRUNC(SYSDATE)
/
SELECT id FROM customers WHERE TRUNC(since) < TRUNC(SYSDATE)
/
SELECT empno FROM emp WHERE ROWNUM <= 10
/
SELECT id FROM orders WHERE ROWNUM <= 10
/
SELECT id FROM customers WHERE ROWNUM <= 10
/
SELECT empno FROM emp WHERE sal > 0 AND ROWNUM <= 3
/
SELECT id FROM orders WHERE amount > 0 AND ROWNUM <= 3
/
SELECT id FROM customers WHERE credit > 0 AND ROWNUM <= 3
/
SELECT empno FROM emp WHERE deptno = 10 UNION SELECT deptno FROM dept
/
SELECT id FROM orders WHERE customer_id = 10 UNION SELECT id FROM customers
/
SELECT id FROM customers WHERE region_id = 10 UNION SELECT id FROM regions
/
SELECT empno FROM emp MINUS SELECT deptno FROM dept
/
SELECT id FROM orders MINUS SELECT id FROM customers
/
SELECT id FROM customers MINUS SELECT id FROM regions
/
SELECT empno FROM emp UNION ALL SELECT deptno FROM dept ORDER BY 1
/
SELECT id FROM orders UNION ALL SELECT id FROM customers ORDER BY 1
/
SELECT id FROM customers UNION ALL SELECT id FROM regions ORDER BY 1
/
WITH big AS (SELECT empno, sal FROM emp WHERE sal > 500) SELECT COUNT(*) FROM big
/
WITH big AS (SELECT id, amount FROM orders WHERE amount > 500) SELECT COUNT(*) FROM big
/
WITH big AS (SELECT id, credit FROM customers WHERE credit > 500) SELECT COUNT(*) FROM big
/
SELECT empno, ROW_NUMBER() OVER (PARTITION BY deptno ORDER BY sal DESC) rn FROM emp
/
SELECT id, ROW_NUMBER() OVER (PARTITION BY customer_id ORDER BY amount DESC) rn FROM orders
/
SELECT id, ROW_NUMBER() OVER (PARTITION BY region_id ORDER BY credit DESC) rn FROM customers
/
SELECT deptno, LISTAGG(ename, ',') WITHIN GROUP (ORDER BY ename) names FROM emp GROUP BY deptno
/
SELECT customer_id, LISTAGG(status, ',') WITHIN GROUP (ORDER BY status) names FROM orders GROUP BY customer_id
/
SELECT region_id, LISTAGG(name, ',') WITHIN GROUP (ORDER BY name) names FROM customers GROUP BY region_id
/
SELECT deptno, LISTAGG(ename, ';' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY empno) names FROM emp GROUP BY deptno
/
SELECT customer_id, LISTAGG(status, ';' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY id) names FROM orders GROUP BY customer_id
/
SELECT region_id, LISTAGG(name, ';' ON OVERFLOW TRUNCATE) WITHIN GROUP (ORDER BY id) names FROM customers GROUP BY region_id
/
SELECT deptno, ename, SUM(sal) FROM emp GROUP BY GROUPING SETS ((deptno), (ename))
/
SELECT customer_id, status, SUM(amount) FROM orders GROUP BY GROUPING SETS ((customer_id), (status))
/
SELECT region_id, name, SUM(credit) FROM customers GROUP BY GROUPING SETS ((region_id), (name))
/
SELECT deptno, ename, SUM(sal) FROM emp GROUP BY CUBE (deptno, ename)
/
SELECT customer_id, status, SUM(amount) FROM orders GROUP BY CUBE (customer_id, status)
/
SELECT region_id, name, SUM(credit) FROM customers GROUP BY CUBE (region_id, name)
/
SELECT deptno, SUM(sal) FROM emp GROUP BY ROLLUP (deptno)
/
SELECT customer_id, SUM(amount) FROM orders GROUP BY ROLLUP (customer_id)
/
SELECT region_id, SUM(credit) FROM customers GROUP BY ROLLUP (region_id)
/
SELECT COUNT(DISTINCT deptno) FROM emp
/
SELECT COUNT(DISTINCT customer_id) FROM orders
/
SELECT COUNT(DISTINCT region_id) FROM customers
/
SELECT s.empno FROM (SELECT empno, sal FROM emp WHERE sal > 10) s WHERE s.sal < 5000
/
SELECT s.id FROM (SELECT id, amount FROM orders WHERE amount > 10) s WHERE s.amount < 5000
/
SELECT s.id FROM (SELECT id, credit FROM customers WHERE credit > 10) s WHERE s.credit < 5000
/
SELECT empno, (SELECT MAX(dname) FROM dept WHERE deptno = deptno) parent_name FROM emp
/
SELECT id, (SELECT MAX(name) FROM customers WHERE id = customer_id) parent_name FROM orders
/
SELECT id, (SELECT MAX(name) FROM regions WHERE id = region_id) parent_name FROM customers
/
SELECT empno FROM emp WHERE hiredate > SYSDATE - 30
/
SELECT id FROM orders WHERE created > SYSDATE - 30
/
SELECT id FROM customers WHERE since > SYSDATE - 30
/
SELECT empno, sal FROM emp WHERE empno = 1 FOR UPDATE
/
SELECT id, amount FROM orders WHERE id = 1 FOR UPDATE
/
SELECT id, credit FROM customers WHERE id = 1 FOR UPDATE
/
SELECT empno FROM emp ORDER BY sal DESC FETCH FIRST 5 ROWS ONLY
/
SELECT id FROM orders ORDER BY amount DESC FETCH FIRST 5 ROWS ONLY
/
SELECT id FROM customers ORDER BY credit DESC FETCH FIRST 5 ROWS ONLY
/
INSERT ALL INTO emp (empno) VALUES (1) INTO emp (empno) VALUES (2) SELECT * FROM dual
/
INSERT ALL INTO orders (id) VALUES (1) INTO orders (id) VALUES (2) SELECT * FROM dual
/
INSERT ALL INTO customers (id) VALUES (1) INTO customers (id) VALUES (2) SELECT * FROM dual
/
SELECT NVL2(sal, 'set', 'unset'), GREATEST(sal, 0), LEAST(sal, 100), COALESCE(sal, 0) FROM emp
/
SELECT NVL2(amount, 'set', 'unset'), GREATEST(amount, 0), LEAST(amount, 100), COALESCE(amount, 0) FROM orders
/
SELECT NVL2(credit, 'set', 'unset'), GREATEST(credit, 0), LEAST(credit, 100), COALESCE(credit, 0) FROM customers
/
SELECT empno FROM emp WHERE REGEXP_LIKE(ename, '^[A-Z]')
/
SELECT id FROM orders WHERE REGEXP_LIKE(status, '^[A-Z]')
/
SELECT id FROM customers WHERE REGEXP_LIKE(name, '^[A-Z]')
/
SELECT ADD_MONTHS(hiredate, 1), LAST_DAY(hiredate) FROM emp
/
SELECT ADD_MONTHS(created, 1), LAST_DAY(created) FROM orders
/
SELECT ADD_MONTHS(since, 1), LAST_DAY(since) FROM customers
/
SELECT a.empno, b.dname FROM emp a JOIN dept b ON (a.deptno = b.deptno) WHERE a.sal IS NOT NULL ORDER BY a.empno DESC NULLS LAST
/
SELECT a.id, b.name FROM orders a JOIN customers b ON (a.customer_id = b.id) WHERE a.amount IS NOT NULL ORDER BY a.id DESC NULLS LAST
/
SELECT a.id, b.name FROM customers a JOIN regions b ON (a.region_id = b.id) WHERE a.credit IS NOT NULL ORDER BY a.id DESC NULLS LAST
/
SELECT MAX(sal) KEEP (DENSE_RANK LAST ORDER BY hiredate) FROM emp
/
SELECT MAX(amount) KEEP (DENSE_RANK LAST ORDER BY created) FROM orders
/
SELECT MAX(credit) KEEP (DENSE_RANK LAST ORDER BY since) FROM customers
/
SELECT empno, LEAD(sal) OVER (ORDER BY empno) next_value FROM emp
/
SELECT id, LEAD(amount) OVER (ORDER BY id) next_value FROM orders
/
SELECT id, LEAD(credit) OVER (ORDER BY id) next_value FROM customers
/
SELECT empno FROM emp WHERE (deptno, empno) IN (SELECT deptno, deptno FROM dept)
/
SELECT id FROM orders WHERE (customer_id, id) IN (SELECT id, id FROM customers)
/
SELECT id FROM customers WHERE (region_id, id) IN (SELECT id, id FROM regions)
/
SELECT empno FROM emp START WITH empno = 1 CONNECT BY PRIOR empno = deptno
/
SELECT id FROM orders START WITH id = 1 CONNECT BY PRIOR id = customer_id
/
SELECT id FROM customers START WITH id = 1 CONNECT BY PRIOR id = region_id
/
SELECT UPPER(ename) || ' - ' || LOWER(ename) FROM emp
/
SELECT UPPER(status) || ' - ' || LOWER(status) FROM orders
/
SELECT UPPER(name) || ' - ' || LOWER(name) FROM customers
/
SELECT SUBSTR(ename, 1, 3), INSTR(ename, 'a'), LENGTH(ename) FROM emp
/
SELECT SUBSTR(status, 1, 3), INSTR(status, 'a'), LENGTH(status) FROM orders
/
SELECT SUBSTR(name, 1, 3), INSTR(name, 'a'), LENGTH(name) FROM customers
/
SELECT ROUND(sal, 2), TRUNC(sal), MOD(empno, 2), ABS(sal) FROM emp
/
SELECT ROUND(amount, 2), TRUNC(amount), MOD(id, 2), ABS(amount) FROM orders
/
SELECT ROUND(credit, 2), TRUNC(credit), MOD(id, 2), ABS(credit) FROM customers
/
SELECT CAST(sal AS NUMBER(10, 2)) FROM emp
/
SELECT CAST(amount AS NUMBER(10, 2)) FROM orders
/
SELECT CAST(credit AS NUMBER(10, 2)) FROM customers
/
SELECT EXTRACT(YEAR FROM hiredate) yr, COUNT(*) FROM emp GROUP BY EXTRACT(YEAR FROM hiredate)
/
SELECT EXTRACT(YEAR FROM created) yr, COUNT(*) FROM orders GROUP BY EXTRACT(YEAR FROM created)
/
SELECT EXTRACT(YEAR FROM since) yr, COUNT(*) FROM customers GROUP BY EXTRACT(YEAR FROM since)
/
SELECT TRIM(BOTH ' ' FROM ename) FROM emp
/
SELECT TRIM(BOTH ' ' FROM status) FROM orders
/
SELECT TRIM(BOTH ' ' FROM name) FROM customers
/
SELECT q'[it's]' txt FROM dual
/
SELECT empno "Key", ename "Name %" FROM emp
/
SELECT id "Key", status "Name %" FROM orders
/
SELECT id "Key", name "Name %" FROM customers
/
INSERT INTO emp (empno, ename, sal) VALUES (1, 'first', 10)
/
INSERT INTO orders (id, status, amount) VALUES (1, 'first', 10)
/
INSERT INTO customers (id, name, credit) VALUES (1, 'first', 10)
/
INSERT INTO emp (empno, ename) SELECT deptno + 1000, dname FROM dept WHERE deptno < 50
/
INSERT INTO orders (id, status) SELECT id + 1000, name FROM customers WHERE id < 50
/
INSERT INTO customers (id, name) SELECT id + 1000, name FROM regions WHERE id < 50
/
INSERT INTO emp (empno, hiredate) VALUES (2, SYSDATE)
/
INSERT INTO orders (id, created) VALUES (2, SYSDATE)
/
INSERT INTO customers (id, since) VALUES (2, SYSDATE)
/
UPDATE emp SET sal = sal * 1.1 WHERE deptno = 10
/
UPDATE orders SET amount = amount * 1.1 WHERE customer_id = 10
/
UPDATE customers SET credit = credit * 1.1 WHERE region_id = 10
/
UPDATE emp x SET x.ename = UPPER(x.ename), x.sal = NVL(x.sal, 0) WHERE x.empno > 5
/
UPDATE orders x SET x.status = UPPER(x.status), x.amount = NVL(x.amount, 0) WHERE x.id > 5
/
UPDATE customers x SET x.name = UPPER(x.name), x.credit = NVL(x.credit, 0) WHERE x.id > 5
/
UPDATE emp SET sal = (SELECT MAX(deptno) FROM dept) WHERE empno = 3
/
UPDATE orders SET amount = (SELECT MAX(id) FROM customers) WHERE id = 3
/
UPDATE customers SET credit = (SELECT MAX(id) FROM regions) WHERE id = 3
/
DELETE FROM emp WHERE sal IS NULL
/
DELETE FROM orders WHERE amount IS NULL
/
DELETE FROM customers WHERE credit IS NULL
/
DELETE FROM emp x WHERE NOT EXISTS (SELECT 1 FROM dept y WHERE y.deptno = x.deptno)
/
DELETE FROM orders x WHERE NOT EXISTS (SELECT 1 FROM customers y WHERE y.id = x.customer_id)
/
DELETE FROM customers x WHERE NOT EXISTS (SELECT 1 FROM regions y WHERE y.id = x.region_id)
/
DELETE emp WHERE empno = 99
/
DELETE orders WHERE id = 99
/
DELETE customers WHERE id = 99
/
MERGE INTO emp a USING dept b ON (a.empno = b.deptno) WHEN MATCHED THEN UPDATE SET a.ename = b.dname WHEN NOT MATCHED THEN INSERT (empno, ename) VALUES (b.deptno, b.dname)
/
MERGE INTO orders a USING customers b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.status = b.name WHEN NOT MATCHED THEN INSERT (id, status) VALUES (b.id, b.name)
/
MERGE INTO customers a USING regions b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.name = b.name WHEN NOT MATCHED THEN INSERT (id, name) VALUES (b.id, b.name)
/
MERGE INTO emp a USING (SELECT deptno, dname FROM dept) b ON (a.empno = b.deptno) WHEN MATCHED THEN UPDATE SET a.ename = 'Merged' WHERE a.sal > 0
/
MERGE INTO orders a USING (SELECT id, name FROM customers) b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.status = 'Merged' WHERE a.amount > 0
/
MERGE INTO customers a USING (SELECT id, name FROM regions) b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.name = 'Merged' WHERE a.credit > 0
/
SELECT a.empno FROM emp a JOIN emp b USING (empno)
/
SELECT a.id FROM orders a JOIN orders b USING (id)
/
SELECT a.id FROM customers a JOIN customers b USING (id)
/
SELECT column_value FROM TABLE(sys.odcinumberlist(1, 2, 3))
/
SELECT x.* FROM XMLTABLE('/r/i' PASSING XMLTYPE('<r><i>1</i></r>') COLUMNS v NUMBER PATH '.') x
/
SELECT j.* FROM JSON_TABLE('[1,2]', '$[*]' COLUMNS (v NUMBER PATH '$')) j
/
SELECT id FROM orders WHERE created > SYSDATE - 30
/
SELECT ename, hiredate FROM emp WHERE hiredate < SYSDATE - 365
/
UPDATE orders SET created = SYSDATE + 1 WHERE id = 1
/
SELECT TRUNC(created, 'MM'), COUNT(*) FROM orders GROUP BY TRUNC(created, 'MM')
/
SELECT LAST_DAY(since) FROM customers
/
SELECT MONTHS_BETWEEN(SYSDATE, hiredate) FROM emp
/
SELECT ename FROM emp WHERE SYSDATE - hiredate > 365
/
SELECT id FROM orders WHERE created BETWEEN TRUNC(SYSDATE, 'YYYY') AND LAST_DAY(SYSDATE)
/
SELECT empno, ename, LEVEL FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr
/
SELECT LEVEL AS n FROM dual CONNECT BY LEVEL <= 12
/
SELECT e.ename FROM emp e START WITH e.empno = 7839 CONNECT BY NOCYCLE PRIOR e.empno = e.mgr
/
SELECT ename, LEVEL FROM emp WHERE deptno = 10 START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr AND LEVEL <= 2 ORDER BY LEVEL
/
SELECT ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename
/
SELECT ADD_MONTHS(TRUNC(SYSDATE, 'MM'), LEVEL - 1) FROM dual CONNECT BY LEVEL <= 12
/
SELECT id, name, LEVEL FROM regions CONNECT BY PRIOR id = id - 1 START WITH id = 1
/
INSERT ALL INTO audit_log (id, txt) VALUES (empno, ename) INTO audit_log (id, txt) VALUES (empno, job) SELECT empno, ename, job FROM emp
/
INSERT FIRST WHEN amount > 100 THEN INTO audit_log (id, txt) VALUES (id, 'big') ELSE INTO audit_log (id, txt) VALUES (id, 'small') SELECT id, amount FROM orders
/
INSERT ALL WHEN credit > 0 THEN INTO audit_log (id, txt, created) VALUES (id, name, SYSDATE) SELECT id, name, credit FROM customers
/
INSERT ALL INTO regions (id, name) VALUES (seq_customers.NEXTVAL, name) INTO audit_log (id, txt) VALUES (seq_customers.NEXTVAL, name) SELECT name FROM customers
/
SELECT ename, SYS_CONNECT_BY_PATH(ename, ' > ') FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr
/
SELECT CONNECT_BY_ROOT ename root_name, ename, LEVEL FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr
/
SELECT ename, LEVEL FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename
/
SELECT ename, CONNECT_BY_ISLEAF leaf FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr
/
