CREATE OR REPLACE FUNCTION f_add_once(p_id IN NUMBER) RETURN VARCHAR2 IS
  e_dup EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_dup, -1);
  e_no_parent EXCEPTION;
  PRAGMA EXCEPTION_INIT(e_no_parent, -2291);
BEGIN
  INSERT INTO items (id, parent_id) VALUES (p_id, p_id - 1);
  RETURN 'added';
EXCEPTION
  WHEN e_dup THEN
    RETURN 'duplicate';
  WHEN e_no_parent THEN
    RETURN 'no parent';
END;
/
