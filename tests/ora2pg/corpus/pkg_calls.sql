CREATE OR REPLACE PACKAGE BODY pkg_doc IS
  FUNCTION f_name(p_id IN NUMBER) RETURN VARCHAR2 IS
  BEGIN
    RETURN glb_prefix || pkg_util.f_pad(p_id);
  END;
  PROCEDURE p_fill(p_max IN NUMBER) IS
  BEGIN
    FOR r IN (SELECT id FROM t_doc WHERE id <= p_max) LOOP
      UPDATE t_doc SET nume = f_name(r.id) WHERE id = r.id;
    END LOOP;
    glb_prefix := 'X-';
    pkg_util.p_log('filled');
  END;
END pkg_doc;
