CREATE TABLE t_new (id NUMBER(10) PRIMARY KEY, txt VARCHAR2(100) DEFAULT 'x;y', created DATE)
/
CREATE GLOBAL TEMPORARY TABLE t_tmp (id NUMBER) ON COMMIT DELETE ROWS
/
CREATE INDEX ix_emp_ename ON emp (ename)
/
CREATE INDEX ix_orders_status ON orders (status)
/
CREATE INDEX ix_customers_name ON customers (name)
/
CREATE UNIQUE INDEX ux_emp_empno ON emp (empno)
/
CREATE UNIQUE INDEX ux_orders_id ON orders (id)
/
CREATE UNIQUE INDEX ux_customers_id ON customers (id)
/
CREATE SEQUENCE seq_emp START WITH 1 INCREMENT BY 1 NOCACHE
/
CREATE SEQUENCE seq_orders START WITH 1 INCREMENT BY 1 NOCACHE
/
CREATE SEQUENCE seq_customers START WITH 1 INCREMENT BY 1 NOCACHE
/
ALTER TABLE emp ADD (note2 VARCHAR2(50))
/
ALTER TABLE orders ADD (note2 VARCHAR2(50))
/
ALTER TABLE customers ADD (note2 VARCHAR2(50))
/
ALTER TABLE emp ADD CONSTRAINT fk_emp_dept FOREIGN KEY (deptno) REFERENCES dept (deptno)
/
ALTER TABLE orders ADD CONSTRAINT fk_orders_customers FOREIGN KEY (customer_id) REFERENCES customers (id)
/
ALTER TABLE customers ADD CONSTRAINT fk_customers_regions FOREIGN KEY (region_id) REFERENCES regions (id)
/
GRANT SELECT, INSERT ON emp TO app_role
/
GRANT SELECT, INSERT ON orders TO app_role
/
GRANT SELECT, INSERT ON customers TO app_role
/
REVOKE DELETE ON emp FROM app_role
/
REVOKE DELETE ON orders FROM app_role
/
REVOKE DELETE ON customers FROM app_role
/
COMMENT ON TABLE emp IS 'rows of emp'
/
COMMENT ON TABLE orders IS 'rows of orders'
/
COMMENT ON TABLE customers IS 'rows of customers'
/
COMMENT ON COLUMN emp.ename IS 'the name'
/
COMMENT ON COLUMN orders.status IS 'the name'
/
COMMENT ON COLUMN customers.name IS 'the name'
/
DROP TABLE t_old PURGE
/
DROP SEQUENCE seq_emp
/
DROP SEQUENCE seq_orders
/
DROP SEQUENCE seq_customers
/
TRUNCATE TABLE audit_log
/
CREATE OR REPLACE PUBLIC SYNONYM emp_syn FOR emp
/
CREATE OR REPLACE PUBLIC SYNONYM orders_syn FOR orders
/
CREATE OR REPLACE PUBLIC SYNONYM customers_syn FOR customers
/
CREATE MATERIALIZED VIEW mv_emp AS SELECT deptno, COUNT(*) n FROM emp GROUP BY deptno
/
CREATE MATERIALIZED VIEW mv_orders AS SELECT customer_id, COUNT(*) n FROM orders GROUP BY customer_id
/
CREATE MATERIALIZED VIEW mv_customers AS SELECT region_id, COUNT(*) n FROM customers GROUP BY region_id
/
ALTER INDEX ix_emp_ename REBUILD
/
ALTER INDEX ix_orders_status REBUILD
/
ALTER INDEX ix_customers_name REBUILD
/
DROP INDEX ix_emp_ename
/
DROP INDEX ix_orders_status
/
DROP INDEX ix_customers_name
/
