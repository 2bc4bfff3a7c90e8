CREATE OR REPLACE TRIGGER trg_emp_bi BEFORE INSERT ON emp FOR EACH ROW
BEGIN
  IF :NEW.empno IS NULL THEN
    SELECT seq_emp.NEXTVAL INTO :NEW.empno FROM dual;
  END IF;
END;
/
CREATE OR REPLACE TRIGGER trg_orders_bi BEFORE INSERT ON orders FOR EACH ROW
BEGIN
  IF :NEW.id IS NULL THEN
    SELECT seq_orders.NEXTVAL INTO :NEW.id FROM dual;
  END IF;
END;
/
CREATE OR REPLACE TRIGGER trg_customers_bi BEFORE INSERT ON customers FOR EACH ROW
BEGIN
  IF :NEW.id IS NULL THEN
    SELECT seq_customers.NEXTVAL INTO :NEW.id FROM dual;
  END IF;
END;
/
CREATE OR REPLACE TRIGGER trg_emp_au AFTER UPDATE OF sal ON emp FOR EACH ROW
DECLARE
  v_txt VARCHAR2(100);
BEGIN
  v_txt := 'changed ' || :OLD.empno;
  INSERT INTO audit_log (id, txt) VALUES (1, v_txt);
END;
/
CREATE OR REPLACE TRIGGER trg_orders_au AFTER UPDATE OF amount ON orders FOR EACH ROW
DECLARE
  v_txt VARCHAR2(100);
BEGIN
  v_txt := 'changed ' || :OLD.id;
  INSERT INTO audit_log (id, txt) VALUES (1, v_txt);
END;
/
CREATE OR REPLACE TRIGGER trg_customers_au AFTER UPDATE OF credit ON customers FOR EACH ROW
DECLARE
  v_txt VARCHAR2(100);
BEGIN
  v_txt := 'changed ' || :OLD.id;
  INSERT INTO audit_log (id, txt) VALUES (1, v_txt);
END;
/
CREATE OR REPLACE TRIGGER trg_emp_bd BEFORE DELETE ON emp
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'delete');
END;
/
CREATE OR REPLACE TRIGGER trg_orders_bd BEFORE DELETE ON orders
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'delete');
END;
/
CREATE OR REPLACE TRIGGER trg_customers_bd BEFORE DELETE ON customers
BEGIN
  INSERT INTO audit_log (id, txt) VALUES (2, 'delete');
END;
/
