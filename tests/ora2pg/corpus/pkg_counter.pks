CREATE OR REPLACE PACKAGE pkg_cnt IS
  glb_total NUMBER := 5;
  glb_label VARCHAR2(20) := 'start';
  FUNCTION f_next(p_step IN NUMBER) RETURN NUMBER;
  PROCEDURE p_reset;
END pkg_cnt;
