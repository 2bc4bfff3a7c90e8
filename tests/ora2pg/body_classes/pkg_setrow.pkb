CREATE OR REPLACE PACKAGE BODY pkg_setrow
IS
   TYPE region_rt IS RECORD (id NUMBER, name VARCHAR2(30));

   PROCEDURE put (p_id NUMBER, p_name VARCHAR2)
   IS
      r region_rt;
   BEGIN
      r.id := p_id;
      r.name := p_name;
      UPDATE no_such_regions SET ROW = r WHERE id = p_id;
   END;
END;
/
