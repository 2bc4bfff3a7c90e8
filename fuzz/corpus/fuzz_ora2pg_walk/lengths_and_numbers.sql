DECLARE
  v VARCHAR2(3 CHAR);
  w v%TYPE;
  TYPE t_r IS RECORD (c VARCHAR2(2), n NUMBER(5,2));
  r t_r;
BEGIN
  v := 'abcd';
  r.c := SUBSTR(v, -2);
  w := POWER(10, 20) + 1 - POWER(10, 20) || ROUND(800 / 3, 25) || MOD(7, 0) || MOD(x, 2);
EXCEPTION
  WHEN VALUE_ERROR THEN
    NULL;
END;
