CREATE OR REPLACE PACKAGE pkg_into IS
  glb_count NUMBER;
  glb_last VARCHAR2(20);
  PROCEDURE p_count;
  FUNCTION f_twice RETURN NUMBER;
END pkg_into;
