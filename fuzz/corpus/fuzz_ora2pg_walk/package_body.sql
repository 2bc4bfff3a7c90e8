CREATE OR REPLACE PACKAGE BODY pkg AS
  g_count NUMBER := 0;
  g_debug BOOLEAN := FALSE;
  FUNCTION priv(p_n NUMBER) RETURN NUMBER IS
  BEGIN
    RETURN p_n * 2 + g_count;
  END;
  FUNCTION g(p_n NUMBER) RETURN NUMBER IS
    v VARCHAR2(100) := 'x' || p_n || 'y';
  BEGIN
    IF g_debug AND p_n > 0 OR p_n < -1 THEN
      g_count := g_count + 1;
    END IF;
    RETURN priv(p_n) + LENGTH(v) - 1;
  END;
END pkg;
