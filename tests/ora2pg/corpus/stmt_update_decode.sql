UPDATE t_doc SET nume = DECODE(id, 1, 'unu', NULL, 'nimic', 'altul')
