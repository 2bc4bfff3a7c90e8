CREATE OR REPLACE PACKAGE BODY pkg_into IS
  PROCEDURE p_count IS
  BEGIN
    SELECT COUNT(*), MAX(nume) INTO glb_count, glb_last FROM t_doc;
    IF glb_count > f_rate(0) THEN
      glb_count := f_rate(glb_count);
    END IF;
  END;
  FUNCTION f_twice RETURN NUMBER IS
  BEGIN
    p_count;
    RETURN glb_count * 2;
  END;
END pkg_into;
