CREATE OR REPLACE PACKAGE BODY pkg_base
IS
   FUNCTION note RETURN no_such_table.col%TYPE
   IS
   BEGIN
      RETURN 'n';
   END;

   PROCEDURE fill (p no_such_table.col%TYPE)
   IS
   BEGIN
      INSERT INTO no_such_table (col) VALUES (p);
   END;
END pkg_base;
/
