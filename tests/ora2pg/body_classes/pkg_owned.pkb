CREATE OR REPLACE PACKAGE BODY "DOM\USER".pkg_owned
IS
   FUNCTION plain RETURN NUMBER
   IS
      v no_such_owned_t;
   BEGIN
      RETURN 1;
   END;
END pkg_owned;
/
