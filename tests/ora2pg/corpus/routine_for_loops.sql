CREATE OR REPLACE PROCEDURE p_fill_squares(p_n IN NUMBER) IS
  CURSOR c_odd(p_min NUMBER) IS SELECT id, sq FROM t_sq WHERE MOD(id, 2) = 1 AND id >= p_min;
BEGIN
  FOR i IN 1..p_n LOOP
    INSERT INTO t_sq (id, sq) VALUES (i, i * i);
  END LOOP;
  FOR i IN REVERSE 1..2 LOOP
    INSERT INTO t_log (txt) VALUES ('down ' || i);
  END LOOP;
  FOR r IN c_odd(2) LOOP
    UPDATE t_sq SET sq = -r.sq WHERE id = r.id;
  END LOOP;
END;
