CREATE OR REPLACE PROCEDURE p_merge IS
BEGIN
  MERGE INTO t_dest d USING t_src s ON (d.id = s.id)
  WHEN MATCHED THEN UPDATE SET d.val = s.val
  WHEN NOT MATCHED THEN INSERT (id, val) VALUES (s.id, s.val);
END;
