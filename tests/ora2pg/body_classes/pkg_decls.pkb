CREATE OR REPLACE PACKAGE pkg_decls
IS
   CURSOR c_items (p_min NUMBER)
   IS
      SELECT object_name, object_id FROM pkg_decls_items WHERE object_id > p_min;

   g_item      c_items%ROWTYPE;
   g_label     VARCHAR2 (30) := 'x';
   g_copy      g_label%TYPE;
   e_refused   EXCEPTION;
   PRAGMA EXCEPTION_INIT (e_refused, -20100);

   PROCEDURE first_item;
   FUNCTION item_name RETURN VARCHAR2;
END pkg_decls;
/

CREATE OR REPLACE PACKAGE BODY pkg_decls
IS
   PROCEDURE first_item
   IS
   BEGIN
      OPEN c_items (0);
      FETCH c_items INTO g_item;
      CLOSE c_items;
   END;

   FUNCTION item_name RETURN VARCHAR2
   IS
   BEGIN
      RETURN g_item.object_name;
   END;
END pkg_decls;
/

CREATE OR REPLACE PACKAGE pkg_leans
IS
   PROCEDURE refuse;
   FUNCTION counted RETURN NUMBER;
END pkg_leans;
/

CREATE OR REPLACE PACKAGE BODY pkg_leans
IS
   PROCEDURE refuse
   IS
   BEGIN
      RAISE pkg_decls.e_refused;
   END;

   FUNCTION counted RETURN NUMBER
   IS
      n   NUMBER := 0;
   BEGIN
      FOR r IN pkg_decls.c_items (1)
      LOOP
         n := n + 1;
      END LOOP;
      RETURN n;
   END;
END pkg_leans;
/
