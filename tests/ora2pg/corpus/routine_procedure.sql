CREATE OR REPLACE PROCEDURE p_fill(n IN NUMBER) IS
  v_count NUMBER;
BEGIN
  FOR r IN (SELECT id, nume FROM t_doc WHERE id <= n) LOOP
    UPDATE t_doc SET nume = 'x' || r.nume WHERE id = r.id;
  END LOOP;
  SELECT COUNT(*) INTO v_count FROM t_doc WHERE nume LIKE 'x%';
  IF v_count = 0 THEN
    DELETE FROM t_doc WHERE id = 3;
  END IF;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    DELETE FROM t_doc;
END;
