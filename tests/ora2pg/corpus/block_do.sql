DECLARE
  v_total NUMBER := 0;
  v_label VARCHAR2(20) := 'sum $$';
BEGIN
  FOR r IN (SELECT id, amount FROM orders WHERE amount > 0) LOOP
    v_total := v_total + r.amount;
  END LOOP;
  INSERT INTO totals (label, total) VALUES (v_label, v_total);
END;
