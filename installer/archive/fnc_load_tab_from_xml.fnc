CREATE OR REPLACE FUNCTION fnc_load_tab_from_xml(p_schema text, p_content text, p_xml text, p_reserved numeric, p_part numeric)
RETURNS bigint
LANGUAGE plpgsql
AS $fnc$
-- Takes one XML member of a structure archive and stores it in the target schema, set-wise on the server:
--   'objects_ddl', 'public_ddl'  object definitions (one part of them), staged in load_objects for the second pass
--   'date_hash'                  the data hash list, into date_hash
--   any other name               the rows of that table, which must be listed in date_hash
-- p_reserved is not used by this loader (callers pass 0). Returns the number of objects, hash entries or rows taken.
DECLARE
    v_content   text := lower(p_content);
    v_part      integer := coalesce(p_part, 1)::integer;
    v_rows      bigint := 0;
    v_expected  bigint;
    v_hash      text;
    v_rel       regclass;
    v_targets   text;
    v_picks     text;
    v_columns   text;
    v_known     text;
    v_stray     bigint;
    v_foreign   text;
    v_old_role  text;
    v_seq       record;
BEGIN
    IF to_regnamespace(quote_ident(p_schema)) IS NULL THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: schema "%" does not exist', p_schema;
    END IF;
    IF p_xml IS NULL OR btrim(p_xml) = '' THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: the member for "%" is empty', p_content;
    END IF;

    IF v_content IN ('objects_ddl', 'public_ddl') THEN
        IF to_regclass(format('%I.load_objects', p_schema)) IS NULL THEN
            RAISE EXCEPTION 'fnc_load_tab_from_xml: the first pass has not run in schema "%"', p_schema;
        END IF;
        -- A part handed over again replaces its earlier copy.
        EXECUTE format('DELETE FROM %I.load_objects WHERE content = $1 AND part = $2', p_schema)
            USING v_content, v_part;
        EXECUTE format(
            $q$INSERT INTO %I.load_objects (content, part, seq, obj_type, obj_name, ddl)
               SELECT $1, $2, x.seq, x.obj_type, x.obj_name, x.ddl
               FROM XMLTABLE('/objects/object' PASSING xmlparse(DOCUMENT $3)
                             COLUMNS seq      FOR ORDINALITY,
                                     obj_type text PATH '@type',
                                     obj_name text PATH '@name',
                                     ddl      text PATH 'ddl') AS x$q$, p_schema)
            USING v_content, v_part, p_xml;
        GET DIAGNOSTICS v_rows = ROW_COUNT;
        RETURN v_rows;
    END IF;

    IF to_regclass(format('%I.date_hash', p_schema)) IS NULL THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: the first pass has not run in schema "%"', p_schema;
    END IF;

    IF v_content = 'date_hash' THEN
        IF v_part <= 1 THEN
            EXECUTE format('DELETE FROM %I.date_hash', p_schema);
        END IF;
        EXECUTE format(
            $q$INSERT INTO %I.date_hash (obj_name, obj_linecount, hashval)
               SELECT x.obj_name, x.obj_linecount, lower(x.hashval)
               FROM XMLTABLE('/hash_date/table' PASSING xmlparse(DOCUMENT $1)
                             COLUMNS obj_name      varchar(128) PATH '@name',
                                     obj_linecount bigint       PATH '@linecount',
                                     hashval       varchar(64)  PATH '@hash') AS x$q$, p_schema)
            USING p_xml;
        GET DIAGNOSTICS v_rows = ROW_COUNT;
        RETURN v_rows;
    END IF;

    -- The rows of one table. The table must be in the hash list and the member must be the one the list describes.
    EXECUTE format('SELECT obj_linecount, hashval FROM %I.date_hash WHERE obj_name = $1', p_schema)
        INTO v_expected, v_hash USING p_content;
    IF v_expected IS NULL THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: table "%" is not in the data hash list', p_content;
    END IF;
    IF v_hash IS NOT NULL AND v_hash <> md5(convert_to(p_xml, 'UTF8')) THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: the data of table "%" does not match its hash', p_content;
    END IF;
    v_rel := to_regclass(format('%I.%I', p_schema, p_content));
    IF v_rel IS NULL THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: table "%.%" does not exist', p_schema, p_content;
    END IF;

    -- A row is <r> with one element per column that has a value (no element: NULL). The element is the column's
    -- name; characters an XML name cannot hold (and a leading digit, dot or hyphen, and an underscore that would
    -- read as an escape) are written _xHHHH_ with the character's code in hex.
    SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum),
           string_agg(format('v_%s', a.attnum), ', ' ORDER BY a.attnum),
           string_agg(format('v_%s %s PATH %L', a.attnum, format_type(a.atttypid, a.atttypmod), e.elem),
                      ', ' ORDER BY a.attnum),
           string_agg('self::' || e.elem, ' or ' ORDER BY a.attnum)
      INTO v_targets, v_picks, v_columns, v_known
      FROM pg_attribute a
     CROSS JOIN LATERAL (
           SELECT string_agg(CASE WHEN strpos('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz', ch) > 0
                                    OR (strpos('0123456789.-', ch) > 0 AND i > 1)
                                    OR (ch = '_' AND substr(a.attname, i::integer, 7) !~ '^_x[0-9A-Fa-f]{4}_')
                                  THEN ch
                                  ELSE '_x' || lpad(upper(to_hex(ascii(ch))), 4, '0') || '_'
                             END, '' ORDER BY i) AS elem
             FROM unnest(string_to_array(a.attname::text, NULL)) WITH ORDINALITY AS c(ch, i)) e
     WHERE a.attrelid = v_rel AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '';
    IF v_targets IS NULL THEN
        RAISE EXCEPTION 'fnc_load_tab_from_xml: table "%" has no columns to load', p_content;
    END IF;

    -- Exported rows are taken as they are: no triggers and no foreign-key checks while they go in, so tables
    -- can arrive in any order (only a superuser may switch this off).
    v_old_role := current_setting('session_replication_role');
    IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
        PERFORM set_config('session_replication_role', 'replica', true);
    END IF;

    -- Only rows of this table whose elements all name columns are taken; anything else shows up as a row count
    -- that differs from the hash list's, and is then explained. A row's elements all name columns exactly when
    -- there are as many of them (v_0) as columns that got a value, which the server counts far faster than it
    -- tests every element against every column name.
    EXECUTE format('DELETE FROM %s', v_rel);
    EXECUTE format(
        $q$INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE
           SELECT %s FROM XMLTABLE(%L PASSING xmlparse(DOCUMENT $1) COLUMNS v_0 bigint PATH 'count(*)', %s)
            WHERE v_0 = num_nonnulls(%s)$q$,
        v_rel, v_targets, v_picks,
        format('/data[@table=%s]/r',
               CASE WHEN position('"' IN p_content) = 0 THEN '"' || p_content || '"' ELSE '''' || p_content || '''' END),
        v_columns, v_picks)
        USING p_xml;
    GET DIAGNOSTICS v_rows = ROW_COUNT;

    PERFORM set_config('session_replication_role', v_old_role, true);

    IF v_rows <> v_expected THEN
        SELECT (xpath('string(/data/@table)', doc))[1]::text,
               (xpath(format('count(/data/r/*[not(%s)])', v_known), doc))[1]::text::bigint,
               (xpath('count(/data/r)', doc))[1]::text::bigint
          INTO v_foreign, v_stray, v_rows
          FROM xmlparse(DOCUMENT p_xml) AS doc;
        IF v_foreign IS DISTINCT FROM p_content THEN
            RAISE EXCEPTION 'fnc_load_tab_from_xml: the data member for table "%" belongs to table "%"',
                p_content, v_foreign;
        END IF;
        IF v_stray > 0 THEN
            RAISE EXCEPTION 'fnc_load_tab_from_xml: % value(s) for table "%" name no column of the table',
                v_stray, p_content;
        END IF;
        RAISE EXCEPTION 'fnc_load_tab_from_xml: the data member of table "%" holds % row(s), the data hash list says %',
            p_content, v_rows, v_expected;
    END IF;

    -- Sequences behind serial and identity columns continue after the loaded keys.
    FOR v_seq IN
        SELECT a.attname, pg_get_serial_sequence(v_rel::text, a.attname) AS seq
          FROM pg_attribute a
         WHERE a.attrelid = v_rel AND a.attnum > 0 AND NOT a.attisdropped
           AND pg_get_serial_sequence(v_rel::text, a.attname) IS NOT NULL
    LOOP
        EXECUTE format('SELECT setval(%L, max(%I)) FROM %s HAVING max(%I) IS NOT NULL',
                       v_seq.seq, v_seq.attname, v_rel, v_seq.attname);
    END LOOP;

    EXECUTE format('UPDATE %I.date_hash SET obj_loaded = $1 WHERE obj_name = $2', p_schema) USING v_rows, p_content;
    RETURN v_rows;
END
$fnc$
