CREATE OR REPLACE PACKAGE BODY pkg_init
IS
   g_set no_such_setup.set_value%TYPE;

   FUNCTION plain RETURN NUMBER
   IS
   BEGIN
      RETURN 1;
   END;
BEGIN
   SELECT set_value INTO g_set FROM no_such_setup WHERE set_name = 'Setup Set';
EXCEPTION
   WHEN NO_DATA_FOUND THEN
      RAISE_APPLICATION_ERROR (-20001, 'Run setup first');
END pkg_init;
/
