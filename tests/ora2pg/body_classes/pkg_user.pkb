CREATE OR REPLACE PACKAGE BODY pkg_user
IS
   FUNCTION noted RETURN NUMBER
   IS
      v   VARCHAR2 (10) := pkg_base.note ();
   BEGIN
      RETURN LENGTH (v);
   END;

   FUNCTION guarded RETURN NUMBER
   IS
   BEGIN
      pkg_base.fill ('x');
      RETURN 1;
   EXCEPTION
      WHEN OTHERS THEN
         RETURN 0;
   END;
END pkg_user;
/
