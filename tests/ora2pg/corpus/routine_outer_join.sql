CREATE OR REPLACE FUNCTION f_orphans RETURN NUMBER IS
  v_count NUMBER;
BEGIN
  SELECT COUNT(*) INTO v_count
    FROM t_head h, t_line l
   WHERE h.id = l.head_id(+)
     AND l.kind(+) = 'A'
     AND l.id IS NULL;
  RETURN v_count;
END;
