CREATE OR REPLACE PACKAGE BODY pkg_ovtype
IS
   FUNCTION pick (p no_such_list_t) RETURN VARCHAR2
   IS
   BEGIN
      RETURN 'l';
   END;

   FUNCTION pick (p VARCHAR2) RETURN VARCHAR2
   IS
   BEGIN
      RETURN 'v';
   END;

   FUNCTION caller RETURN VARCHAR2
   IS
   BEGIN
      RETURN pick ('x');
   END;
END pkg_ovtype;
/
