CREATE OR REPLACE PROCEDURE p_merge_locked IS
BEGIN
  MERGE INTO t_acc a USING (SELECT id, val FROM t_in) s ON (a.id = s.id)
  WHEN MATCHED THEN UPDATE SET a.val = 'Mixed ' || s.val WHERE a.locked = 0
  WHEN NOT MATCHED THEN INSERT (id, val, locked) VALUES (s.id, 'New Row', 0);
END;
