CREATE OR REPLACE PACKAGE pkg_doc IS
  glb_prefix VARCHAR2(10) := 'D-';
  FUNCTION f_name(p_id IN NUMBER) RETURN VARCHAR2;
  PROCEDURE p_fill(p_max IN NUMBER);
END pkg_doc;
