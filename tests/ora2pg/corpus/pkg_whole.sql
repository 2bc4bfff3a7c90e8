CREATE OR REPLACE PACKAGE BODY pkg_whole IS
  TYPE r_pair IS RECORD (k NUMBER, v VARCHAR2(20));
  PROCEDURE p_log(p_text IN VARCHAR2);
  FUNCTION f_total(p_key IN RAW, p_doc IN BLOB) RETURN NUMBER IS
    v_amounts t_amounts;
    v_pair r_pair;
    FUNCTION f_len(p_bytes IN BLOB) RETURN NUMBER IS
    BEGIN
      RETURN NVL(LENGTH(p_bytes), 0);
    END;
  BEGIN
    v_pair.k := f_len(p_doc) + f_len(p_key);
    p_log('total');
    RETURN v_pair.k;
  END;
  PROCEDURE p_note(p_text IN VARCHAR2) IS
  BEGIN
    p_log(p_text);
  END;
  PROCEDURE p_log(p_text IN VARCHAR2) IS
  BEGIN
    INSERT INTO t_notes (txt) VALUES (p_text);
  END;
BEGIN
  p_log('loaded');
END pkg_whole;
