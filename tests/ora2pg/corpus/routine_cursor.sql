CREATE OR REPLACE FUNCTION f_sum RETURN NUMBER IS
  CURSOR c IS SELECT id FROM t_doc ORDER BY id;
  v_id NUMBER;
  v_sum NUMBER := 0;
BEGIN
  OPEN c;
  LOOP
    FETCH c INTO v_id;
    EXIT WHEN v_id IS NULL OR v_sum > 100;
    v_sum := v_sum + v_id;
    v_id := NULL;
  END LOOP;
  CLOSE c;
  RETURN v_sum;
END;
