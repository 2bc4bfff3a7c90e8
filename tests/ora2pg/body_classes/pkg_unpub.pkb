CREATE OR REPLACE PACKAGE BODY pkg_unpub
IS
   g_plain   programs_t;
   g_other   other_pkg.names_rt;
   TYPE one_rt IS RECORD (a other_pkg.one_rt);
   TYPE ones_t IS TABLE OF one_rt INDEX BY PLS_INTEGER;
   g_built   ones_t;
   TYPE row_rt IS RECORD (r no_such_table%ROWTYPE);
   g_row     row_rt;
   CURSOR c_unpub IS SELECT a.x, b.y FROM no_such_view a, no_such_costs b WHERE a.x = b.x;

   FUNCTION count_plain RETURN NUMBER
   IS
   BEGIN
      RETURN g_plain.COUNT;
   END;

   FUNCTION other_set RETURN NUMBER
   IS
   BEGIN
      IF g_other.object_name IS NULL THEN
         RETURN 1;
      END IF;
      RETURN 0;
   END;

   FUNCTION count_built RETURN NUMBER
   IS
   BEGIN
      RETURN g_built.COUNT;
   END;

   FUNCTION row_set RETURN NUMBER
   IS
   BEGIN
      IF g_row.r.id IS NULL THEN
         RETURN 1;
      END IF;
      RETURN 0;
   END;

   FUNCTION cursor_row(p_row c_unpub%ROWTYPE) RETURN NUMBER
   IS
   BEGIN
      RETURN 1;
   END;

   FUNCTION schema_constant RETURN NUMBER
   IS
   BEGIN
      RETURN lib.no_such_pkg.c_one;
   END;

   PROCEDURE load_file(p_file VARCHAR2)
   IS
   BEGIN
      EXECUTE IMMEDIATE 'ALTER TABLE lines_et LOCATION (''' || p_file || ''')';
   END;

   FUNCTION json_source(p_json JSON) RETURN VARCHAR2
   IS
   BEGIN
      RETURN p_json.get('source').get_string;
   END;

   PROCEDURE purge_guarded
   IS
   BEGIN
      $IF no_such_control.is_installed $THEN
      DELETE FROM no_such_table;
      $ELSE
      NULL;
      $END
   END;

   FUNCTION three RETURN NUMBER
   IS
   BEGIN
      RETURN 3;
   END;
END pkg_unpub;
/
