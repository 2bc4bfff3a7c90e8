CREATE OR REPLACE FUNCTION f_plus(a IN NUMBER, b IN NUMBER DEFAULT 1) RETURN NUMBER IS
  v NUMBER := 0;
  c_max CONSTANT NUMBER := 10;
BEGIN
  v := a + b;
  IF v > c_max THEN
    v := c_max;
  END IF;
  RETURN v;
END;
/
