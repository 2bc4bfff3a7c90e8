INSERT INTO t_doc (id, nume, data_doc) VALUES (1, NVL(NULL, 'x'), TRUNC(SYSDATE))
