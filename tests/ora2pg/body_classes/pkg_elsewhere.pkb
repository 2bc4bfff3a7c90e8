CREATE OR REPLACE PACKAGE BODY pkg_elsewhere
IS
   PROCEDURE load_methods
   IS
   BEGIN
      IF methods%ISOPEN THEN
         CLOSE methods;
      END IF;
      OPEN methods;
   END;

   PROCEDURE load_ids
   IS
      c SYS_REFCURSOR;
   BEGIN
      OPEN c FOR SELECT 1 FROM dual;
      FETCH c BULK COLLECT INTO id_arr, name_arr;
      CLOSE c;
   END;

   FUNCTION compounds (p_name IN VARCHAR2) RETURN SYS_REFCURSOR
   IS
      v_refcur SYS_REFCURSOR;
      v_sql VARCHAR2(2000) := 'select c.compoundid from no_such_compounds c where c.compound_label = :1';
   BEGIN
      OPEN v_refcur FOR v_sql USING p_name;
      RETURN v_refcur;
   END;
END;
/
