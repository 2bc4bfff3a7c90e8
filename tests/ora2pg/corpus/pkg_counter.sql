CREATE OR REPLACE PACKAGE BODY pkg_cnt IS
  FUNCTION f_next(p_step IN NUMBER) RETURN NUMBER IS
  BEGIN
    glb_total := glb_total + NVL(p_step, 1);
    glb_label := 'step' || TO_CHAR(glb_total);
    RETURN glb_total;
  END;
  PROCEDURE p_reset IS
  BEGIN
    glb_total := 0;
  END;
END pkg_cnt;
