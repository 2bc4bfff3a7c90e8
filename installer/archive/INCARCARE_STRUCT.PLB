CREATE OR REPLACE PACKAGE BODY INCARCARE_STRUCT AS
  -- The work tables and the product's tables come and go while this package lives, so every statement on them
  -- is dynamic. Errors leave through RAISE_APPLICATION_ERROR with the object they concern.

  TYPE T_CURSOR IS REF CURSOR;

  C_LETTERS CONSTANT VARCHAR2(52) := 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
  C_DIGITS  CONSTANT VARCHAR2(12) := '0123456789.-';

  ---------------------------------------------------------------------------------------------------------------
  FUNCTION TABLE_EXISTS(P_NUME VARCHAR2) RETURN BOOLEAN IS
    V_N INTEGER;
  BEGIN
    SELECT COUNT(*) INTO V_N FROM USER_TABLES WHERE TABLE_NAME = P_NUME;
    RETURN V_N > 0;
  END TABLE_EXISTS;

  -- The catalogue name of a table named in the archive: the exact name when such a table exists, else the name
  -- in upper case (names written without quotes); NULL when neither exists.
  FUNCTION CATALOG_NAME(P_NUME VARCHAR2) RETURN VARCHAR2 IS
  BEGIN
    IF TABLE_EXISTS(P_NUME) THEN
      RETURN P_NUME;
    ELSIF TABLE_EXISTS(UPPER(P_NUME)) THEN
      RETURN UPPER(P_NUME);
    END IF;
    RETURN NULL;
  END CATALOG_NAME;

  FUNCTION QUOTED(P_NUME VARCHAR2) RETURN VARCHAR2 IS
  BEGIN
    RETURN '"' || REPLACE(P_NUME, '"', '""') || '"';
  END QUOTED;

  -- The element that carries a column's value in a data member: the column name (in lower case when the
  -- catalogue holds it in upper case, as for names written without quotes), with every character an XML name
  -- cannot hold, a leading digit, dot or hyphen, and an underscore that would read as an escape written _xHHHH_.
  FUNCTION ELEMENT_NAME(P_COLOANA VARCHAR2) RETURN VARCHAR2 IS
    V_NUME VARCHAR2(128 CHAR) := CASE WHEN P_COLOANA = UPPER(P_COLOANA) THEN LOWER(P_COLOANA) ELSE P_COLOANA END;
    V_OUT  VARCHAR2(1000 CHAR);
    V_CH   VARCHAR2(4 CHAR);
    V_CODE VARCHAR2(40);
  BEGIN
    FOR I IN 1 .. LENGTH(V_NUME) LOOP
      V_CH := SUBSTR(V_NUME, I, 1);
      IF INSTR(C_LETTERS, V_CH) > 0
         OR (I > 1 AND INSTR(C_DIGITS, V_CH) > 0)
         OR (V_CH = '_' AND NOT REGEXP_LIKE(SUBSTR(V_NUME, I, 7), '^_x[0-9A-Fa-f]{4}_')) THEN
        V_OUT := V_OUT || V_CH;
      ELSE
        V_CODE := ASCIISTR(V_CH);
        IF SUBSTR(V_CODE, 1, 1) = '\' THEN
          V_CODE := UPPER(SUBSTR(V_CODE, 2, 4));
        ELSE
          V_CODE := TO_CHAR(ASCII(V_CH), 'FM000X');
        END IF;
        V_OUT := V_OUT || '_x' || V_CODE || '_';
      END IF;
    END LOOP;
    RETURN V_OUT;
  END ELEMENT_NAME;

  PROCEDURE CREATE_IF_MISSING(P_TABLE VARCHAR2, P_DDL VARCHAR2) IS
  BEGIN
    IF NOT TABLE_EXISTS(P_TABLE) THEN
      EXECUTE IMMEDIATE P_DDL;
    END IF;
  END CREATE_IF_MISSING;

  PROCEDURE REQUIRE_WORK_TABLES IS
  BEGIN
    IF NOT TABLE_EXISTS('LOAD_OBJECTS') OR NOT TABLE_EXISTS('DATE_HASH') THEN
      RAISE_APPLICATION_ERROR(-20001, 'INCARCARE_STRUCT: INCEPE_INCARCARE has not run in this schema');
    END IF;
  END REQUIRE_WORK_TABLES;

  -- A definition as EXECUTE IMMEDIATE takes it: without trailing blanks or a closing slash line, and, outside
  -- PL/SQL units, without the closing semicolon.
  FUNCTION STATEMENT_TEXT(P_TYPE VARCHAR2, P_DDL CLOB) RETURN CLOB IS
    C_BLANKS CONSTANT VARCHAR2(4) := ' ' || CHR(9) || CHR(10) || CHR(13);
    V_TEXT CLOB := RTRIM(P_DDL, C_BLANKS);
  BEGIN
    IF SUBSTR(V_TEXT, -1) = '/' THEN
      V_TEXT := RTRIM(SUBSTR(V_TEXT, 1, LENGTH(V_TEXT) - 1), C_BLANKS);
    END IF;
    IF P_TYPE NOT IN ('Types', 'Type_Bodies', 'Packages', 'Package_Bodies', 'Functions', 'Procedures', 'Triggers')
       AND SUBSTR(V_TEXT, -1) = ';' THEN
      V_TEXT := RTRIM(SUBSTR(V_TEXT, 1, LENGTH(V_TEXT) - 1), C_BLANKS);
    END IF;
    RETURN V_TEXT;
  END STATEMENT_TEXT;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE INCEPE_INCARCARE IS
  BEGIN
    CREATE_IF_MISSING('LOAD_OBJECTS',
      'CREATE TABLE LOAD_OBJECTS (SEQ NUMBER(10) NOT NULL PRIMARY KEY, OBJ_TYPE VARCHAR2(30) NOT NULL, ' ||
      'OBJ_NAME VARCHAR2(128) NOT NULL, DDL CLOB NOT NULL)');
    CREATE_IF_MISSING('LOAD_DISABLED',
      'CREATE TABLE LOAD_DISABLED (KIND VARCHAR2(10) NOT NULL, TABLE_NAME VARCHAR2(128) NOT NULL, ' ||
      'NAME VARCHAR2(128) NOT NULL)');
    CREATE_IF_MISSING('DATE_HASH',
      'CREATE TABLE DATE_HASH (NAME VARCHAR2(128) NOT NULL PRIMARY KEY, HASHVAL VARCHAR2(64), ' ||
      'LINECOUNT NUMBER(19) NOT NULL, LOADED NUMBER(19))');
    CREATE_IF_MISSING('DATE_OLDH', 'CREATE TABLE DATE_OLDH (NAME VARCHAR2(128) NOT NULL, HASHVAL VARCHAR2(64))');

    EXECUTE IMMEDIATE 'DELETE FROM DATE_OLDH';
    EXECUTE IMMEDIATE 'INSERT INTO DATE_OLDH (NAME, HASHVAL) SELECT NAME, HASHVAL FROM DATE_HASH';
    EXECUTE IMMEDIATE 'DELETE FROM DATE_HASH';
    EXECUTE IMMEDIATE 'DELETE FROM LOAD_OBJECTS';
    COMMIT;
  END INCEPE_INCARCARE;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE LOAD_OBJECTS_XML(P_XML CLOB) IS
  BEGIN
    EXECUTE IMMEDIATE 'DELETE FROM LOAD_OBJECTS';
    EXECUTE IMMEDIATE
      'INSERT INTO LOAD_OBJECTS (SEQ, OBJ_TYPE, OBJ_NAME, DDL) ' ||
      'SELECT X.SEQ, X.OBJ_TYPE, X.OBJ_NAME, X.DDL ' ||
      '  FROM XMLTABLE(''/objects/object'' PASSING XMLTYPE(:1) ' ||
      '                COLUMNS SEQ FOR ORDINALITY, ' ||
      '                        OBJ_TYPE VARCHAR2(30) PATH ''@type'', ' ||
      '                        OBJ_NAME VARCHAR2(128) PATH ''@name'', ' ||
      '                        DDL CLOB PATH ''ddl'') X'
      USING P_XML;
  END LOAD_OBJECTS_XML;

  PROCEDURE LOAD_HASH_XML(P_XML CLOB) IS
  BEGIN
    EXECUTE IMMEDIATE 'DELETE FROM DATE_HASH';
    EXECUTE IMMEDIATE
      'INSERT INTO DATE_HASH (NAME, HASHVAL, LINECOUNT) ' ||
      'SELECT X.NAME, LOWER(X.HASHVAL), X.LINECOUNT ' ||
      '  FROM XMLTABLE(''/hash_date/table'' PASSING XMLTYPE(:1) ' ||
      '                COLUMNS NAME VARCHAR2(128) PATH ''@name'', ' ||
      '                        HASHVAL VARCHAR2(64) PATH ''@hash'', ' ||
      '                        LINECOUNT NUMBER(19) PATH ''@linecount'') X'
      USING P_XML;
    -- Previous hashes are kept only for data that did not change, so every listed table is loaded again (the
    -- tables were emptied) and a changed one is never left out.
    EXECUTE IMMEDIATE
      'DELETE FROM DATE_OLDH O WHERE NOT EXISTS ' ||
      '  (SELECT 1 FROM DATE_HASH N WHERE N.NAME = O.NAME AND N.HASHVAL = O.HASHVAL)';
  END LOAD_HASH_XML;

  PROCEDURE LOAD_TABLE_XML(P_NUME VARCHAR2, P_XML CLOB) IS
    V_TABLE    VARCHAR2(128);
    V_EXPECTED NUMBER;
    V_TARGETS  VARCHAR2(32767);
    V_PICKS    VARCHAR2(32767);
    V_COLUMNS  VARCHAR2(32767);
    V_KNOWN    VARCHAR2(32767);
    V_ELEM     VARCHAR2(1000);
    V_ROWS     NUMBER;
    V_FOREIGN  VARCHAR2(4000);
    V_STRAY    NUMBER;
    V_I        PLS_INTEGER := 0;
  BEGIN
    BEGIN
      EXECUTE IMMEDIATE 'SELECT LINECOUNT FROM DATE_HASH WHERE NAME = :1' INTO V_EXPECTED USING P_NUME;
    EXCEPTION WHEN NO_DATA_FOUND THEN
      RAISE_APPLICATION_ERROR(-20002, 'INCARCA_XML: table "' || P_NUME || '" is not in the data hash list');
    END;
    V_TABLE := CATALOG_NAME(P_NUME);
    IF V_TABLE IS NULL THEN
      RAISE_APPLICATION_ERROR(-20003, 'INCARCA_XML: table "' || P_NUME || '" does not exist');
    END IF;

    -- One XMLTABLE column per stored column; dates and timestamps are read as text and converted with the
    -- archive's fixed formats, numbers through the XML number form (decimal point), whatever the session's NLS.
    FOR C IN (SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLS
               WHERE TABLE_NAME = V_TABLE AND VIRTUAL_COLUMN = 'NO' AND HIDDEN_COLUMN = 'NO'
               ORDER BY COLUMN_ID) LOOP
      V_I := V_I + 1;
      V_ELEM := ELEMENT_NAME(C.COLUMN_NAME);
      IF V_I > 1 THEN
        V_TARGETS := V_TARGETS || ', ';
        V_PICKS := V_PICKS || ', ';
        V_COLUMNS := V_COLUMNS || ', ';
        V_KNOWN := V_KNOWN || ' ';
      END IF;
      V_TARGETS := V_TARGETS || QUOTED(C.COLUMN_NAME);
      V_KNOWN := V_KNOWN || V_ELEM;
      IF C.DATA_TYPE = 'DATE' THEN
        V_COLUMNS := V_COLUMNS || 'V_' || V_I || ' VARCHAR2(40) PATH ''' || V_ELEM || '''';
        V_PICKS := V_PICKS || 'TO_DATE(V_' || V_I || ', ''YYYY-MM-DD HH24:MI:SS'')';
      ELSIF C.DATA_TYPE LIKE 'TIMESTAMP%' THEN
        V_COLUMNS := V_COLUMNS || 'V_' || V_I || ' VARCHAR2(60) PATH ''' || V_ELEM || '''';
        V_PICKS := V_PICKS || 'TO_TIMESTAMP(V_' || V_I || ', ''YYYY-MM-DD HH24:MI:SS.FF'')';
      ELSIF C.DATA_TYPE IN ('NUMBER', 'FLOAT', 'BINARY_FLOAT', 'BINARY_DOUBLE') THEN
        V_COLUMNS := V_COLUMNS || 'V_' || V_I || ' NUMBER PATH ''' || V_ELEM || '''';
        V_PICKS := V_PICKS || 'V_' || V_I;
      ELSIF C.DATA_TYPE IN ('CLOB', 'NCLOB') THEN
        V_COLUMNS := V_COLUMNS || 'V_' || V_I || ' CLOB PATH ''' || V_ELEM || '''';
        V_PICKS := V_PICKS || 'V_' || V_I;
      ELSE
        V_COLUMNS := V_COLUMNS || 'V_' || V_I || ' VARCHAR2(4000) PATH ''' || V_ELEM || '''';
        V_PICKS := V_PICKS || 'V_' || V_I;
      END IF;
    END LOOP;
    IF V_I = 0 THEN
      RAISE_APPLICATION_ERROR(-20004, 'INCARCA_XML: table "' || P_NUME || '" has no columns to load');
    END IF;

    -- Only rows of this table whose elements all name columns are taken; anything else shows as a row count
    -- other than the hash list's, and is then explained. The table name and the element names reach the query
    -- as XQuery variables. Nothing of a refused member stays: the caller's statement is undone with the error.
    V_KNOWN := ' ' || V_KNOWN || ' ';
    EXECUTE IMMEDIATE 'DELETE FROM ' || QUOTED(V_TABLE);
    EXECUTE IMMEDIATE
      'INSERT INTO ' || QUOTED(V_TABLE) || ' (' || V_TARGETS || ') ' ||
      'SELECT ' || V_PICKS || ' FROM XMLTABLE(' ||
      '''/data[@table = $t]/r[every $e in * satisfies contains($c, concat(" ", local-name($e), " "))]'' ' ||
      'PASSING XMLTYPE(:1), :2 AS "t", :3 AS "c" COLUMNS ' || V_COLUMNS || ') X'
      USING P_XML, P_NUME, V_KNOWN;
    V_ROWS := SQL%ROWCOUNT;

    IF V_ROWS <> V_EXPECTED THEN
      EXECUTE IMMEDIATE
        'SELECT XMLCAST(XMLQUERY(''string(/data/@table)'' PASSING D.DOC RETURNING CONTENT) AS VARCHAR2(4000)), ' ||
        '       XMLCAST(XMLQUERY(''count(/data/r/*[not(contains($c, concat(" ", local-name(.), " ")))])'' ' ||
        '                        PASSING D.DOC, :1 AS "c" RETURNING CONTENT) AS NUMBER), ' ||
        '       XMLCAST(XMLQUERY(''count(/data/r)'' PASSING D.DOC RETURNING CONTENT) AS NUMBER) ' ||
        '  FROM (SELECT XMLTYPE(:2) AS DOC FROM DUAL) D'
        INTO V_FOREIGN, V_STRAY, V_ROWS USING V_KNOWN, P_XML;
      IF V_FOREIGN IS NULL OR V_FOREIGN <> P_NUME THEN
        RAISE_APPLICATION_ERROR(-20005, 'INCARCA_XML: the data member for table "' || P_NUME ||
                                        '" belongs to table "' || V_FOREIGN || '"');
      ELSIF V_STRAY > 0 THEN
        RAISE_APPLICATION_ERROR(-20006, 'INCARCA_XML: ' || V_STRAY || ' value(s) for table "' || P_NUME ||
                                        '" name no column of the table');
      END IF;
      RAISE_APPLICATION_ERROR(-20007, 'INCARCA_XML: the data member of table "' || P_NUME || '" holds ' ||
                                      V_ROWS || ' row(s), the data hash list says ' || V_EXPECTED);
    END IF;

    EXECUTE IMMEDIATE 'UPDATE DATE_HASH SET LOADED = :1 WHERE NAME = :2' USING V_ROWS, P_NUME;
  END LOAD_TABLE_XML;

  PROCEDURE INCARCA_XML(P_NUME IN VARCHAR2, P_XML IN CLOB) IS
  BEGIN
    REQUIRE_WORK_TABLES;
    IF P_XML IS NULL OR DBMS_LOB.GETLENGTH(P_XML) = 0 THEN
      RAISE_APPLICATION_ERROR(-20008, 'INCARCA_XML: the member for "' || P_NUME || '" is empty');
    END IF;
    IF UPPER(P_NUME) = 'OBJECTS_DDL' THEN
      LOAD_OBJECTS_XML(P_XML);
    ELSIF UPPER(P_NUME) = 'DATE_HASH' THEN
      LOAD_HASH_XML(P_XML);
    ELSE
      LOAD_TABLE_XML(P_NUME, P_XML);
    END IF;
    COMMIT;
  END INCARCA_XML;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE STERGE_TABELE IS
    V_CUR   T_CURSOR;
    V_NAME  VARCHAR2(128);
    V_TABLE VARCHAR2(128);
  BEGIN
    REQUIRE_WORK_TABLES;
    OPEN V_CUR FOR 'SELECT OBJ_NAME FROM LOAD_OBJECTS WHERE OBJ_TYPE IN (''Tables'', ''Temporary_Tables'') ORDER BY SEQ';
    LOOP
      FETCH V_CUR INTO V_NAME;
      EXIT WHEN V_CUR%NOTFOUND;
      V_TABLE := CATALOG_NAME(V_NAME);
      IF V_TABLE IS NOT NULL THEN
        EXECUTE IMMEDIATE 'DROP TABLE ' || QUOTED(V_TABLE) || ' CASCADE CONSTRAINTS PURGE';
      END IF;
    END LOOP;
    CLOSE V_CUR;
  EXCEPTION WHEN OTHERS THEN
    IF V_CUR%ISOPEN THEN
      CLOSE V_CUR;
    END IF;
    RAISE_APPLICATION_ERROR(-20009, 'STERGE_TABELE: ' || V_NAME || ': ' || SQLERRM);
  END STERGE_TABELE;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE CREARE_TABELE IS
    -- ORA-24344: a PL/SQL unit was created with compilation errors; TERMINA_INCARCARE and the final
    -- compilation of the schema build it again once everything it names exists.
    E_COMPILED_WITH_ERRORS EXCEPTION;
    PRAGMA EXCEPTION_INIT(E_COMPILED_WITH_ERRORS, -24344);
    -- ORA-00955: a sequence or type of a reloaded schema is kept as it is.
    E_NAME_IN_USE EXCEPTION;
    PRAGMA EXCEPTION_INIT(E_NAME_IN_USE, -955);
    V_CUR  T_CURSOR;
    V_TYPE VARCHAR2(30);
    V_NAME VARCHAR2(128);
    V_DDL  CLOB;
    V_STMT CLOB;
  BEGIN
    REQUIRE_WORK_TABLES;
    OPEN V_CUR FOR
      'SELECT OBJ_TYPE, OBJ_NAME, DDL FROM LOAD_OBJECTS ' ||
      ' ORDER BY CASE OBJ_TYPE WHEN ''Types'' THEN 1 WHEN ''Sequences'' THEN 2 WHEN ''Tables'' THEN 3 ' ||
      '          WHEN ''Temporary_Tables'' THEN 4 WHEN ''Constraints'' THEN 5 WHEN ''Indexes'' THEN 6 ' ||
      '          WHEN ''Packages'' THEN 7 WHEN ''Functions'' THEN 8 WHEN ''Procedures'' THEN 9 ' ||
      '          WHEN ''Type_Bodies'' THEN 10 WHEN ''Package_Bodies'' THEN 11 WHEN ''Views'' THEN 12 ' ||
      '          WHEN ''Materialized_Views'' THEN 13 WHEN ''Triggers'' THEN 14 END, SEQ';
    LOOP
      FETCH V_CUR INTO V_TYPE, V_NAME, V_DDL;
      EXIT WHEN V_CUR%NOTFOUND;
      IF V_TYPE NOT IN ('Tables', 'Temporary_Tables', 'Constraints', 'Indexes', 'Sequences', 'Types', 'Type_Bodies',
                        'Packages', 'Procedures', 'Functions', 'Package_Bodies', 'Views', 'Materialized_Views',
                        'Triggers') OR V_TYPE IS NULL THEN
        RAISE_APPLICATION_ERROR(-20010, 'unknown kind of object "' || V_TYPE || '"');
      END IF;
      BEGIN
        V_STMT := STATEMENT_TEXT(V_TYPE, V_DDL);
        EXECUTE IMMEDIATE V_STMT;
      EXCEPTION
        WHEN E_COMPILED_WITH_ERRORS THEN
          NULL;
        WHEN E_NAME_IN_USE THEN
          IF V_TYPE NOT IN ('Sequences', 'Types') THEN
            RAISE;
          END IF;
      END;
    END LOOP;
    CLOSE V_CUR;
  EXCEPTION WHEN OTHERS THEN
    IF V_CUR%ISOPEN THEN
      CLOSE V_CUR;
    END IF;
    RAISE_APPLICATION_ERROR(-20011, 'CREARE_TABELE: ' || V_TYPE || ' "' || V_NAME || '": ' || SQLERRM);
  END CREARE_TABELE;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE GOLESTE_TABELE IS
    V_CUR   T_CURSOR;
    V_NAME  VARCHAR2(128);
    V_TABLE VARCHAR2(128);
  BEGIN
    REQUIRE_WORK_TABLES;
    -- Rows arrive table by table in any order: foreign keys and triggers stay off until TERMINA_INCARCARE.
    FOR C IN (SELECT TABLE_NAME, CONSTRAINT_NAME FROM USER_CONSTRAINTS
               WHERE CONSTRAINT_TYPE = 'R' AND STATUS = 'ENABLED') LOOP
      EXECUTE IMMEDIATE 'ALTER TABLE ' || QUOTED(C.TABLE_NAME) || ' DISABLE CONSTRAINT ' || QUOTED(C.CONSTRAINT_NAME);
      EXECUTE IMMEDIATE 'INSERT INTO LOAD_DISABLED (KIND, TABLE_NAME, NAME) VALUES (''CONSTRAINT'', :1, :2)'
        USING C.TABLE_NAME, C.CONSTRAINT_NAME;
    END LOOP;
    FOR T IN (SELECT TABLE_NAME, TRIGGER_NAME FROM USER_TRIGGERS
               WHERE STATUS = 'ENABLED' AND BASE_OBJECT_TYPE = 'TABLE') LOOP
      EXECUTE IMMEDIATE 'ALTER TRIGGER ' || QUOTED(T.TRIGGER_NAME) || ' DISABLE';
      EXECUTE IMMEDIATE 'INSERT INTO LOAD_DISABLED (KIND, TABLE_NAME, NAME) VALUES (''TRIGGER'', :1, :2)'
        USING T.TABLE_NAME, T.TRIGGER_NAME;
    END LOOP;
    COMMIT;

    OPEN V_CUR FOR 'SELECT NAME FROM DATE_HASH ORDER BY NAME';
    LOOP
      FETCH V_CUR INTO V_NAME;
      EXIT WHEN V_CUR%NOTFOUND;
      V_TABLE := CATALOG_NAME(V_NAME);
      IF V_TABLE IS NOT NULL THEN
        EXECUTE IMMEDIATE 'TRUNCATE TABLE ' || QUOTED(V_TABLE);
      END IF;
    END LOOP;
    CLOSE V_CUR;
    EXECUTE IMMEDIATE 'UPDATE DATE_HASH SET LOADED = 0';
    COMMIT;
  EXCEPTION WHEN OTHERS THEN
    IF V_CUR%ISOPEN THEN
      CLOSE V_CUR;
    END IF;
    RAISE_APPLICATION_ERROR(-20012, 'GOLESTE_TABELE: ' || V_NAME || ': ' || SQLERRM);
  END GOLESTE_TABELE;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE TERMINA_INCARCARE IS
    V_CUR   T_CURSOR;
    V_KIND  VARCHAR2(10);
    V_TABLE VARCHAR2(128);
    V_NAME  VARCHAR2(128);
  BEGIN
    REQUIRE_WORK_TABLES;
    -- Foreign keys come back validated: loaded rows that break one fail the load here.
    OPEN V_CUR FOR 'SELECT KIND, TABLE_NAME, NAME FROM LOAD_DISABLED ORDER BY KIND, TABLE_NAME, NAME';
    LOOP
      FETCH V_CUR INTO V_KIND, V_TABLE, V_NAME;
      EXIT WHEN V_CUR%NOTFOUND;
      IF V_KIND = 'CONSTRAINT' THEN
        EXECUTE IMMEDIATE 'ALTER TABLE ' || QUOTED(V_TABLE) || ' ENABLE VALIDATE CONSTRAINT ' || QUOTED(V_NAME);
      ELSE
        EXECUTE IMMEDIATE 'ALTER TRIGGER ' || QUOTED(V_NAME) || ' ENABLE';
      END IF;
      EXECUTE IMMEDIATE 'DELETE FROM LOAD_DISABLED WHERE KIND = :1 AND TABLE_NAME = :2 AND NAME = :3'
        USING V_KIND, V_TABLE, V_NAME;
      COMMIT;
    END LOOP;
    CLOSE V_CUR;

    -- Units created with errors before what they name existed; a unit still invalid afterwards is left to the
    -- final compilation of the schema.
    FOR O IN (SELECT OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS
               WHERE STATUS = 'INVALID' AND OBJECT_NAME <> 'INCARCARE_STRUCT'
                 AND OBJECT_TYPE IN ('VIEW', 'FUNCTION', 'PROCEDURE', 'PACKAGE', 'PACKAGE BODY', 'TYPE',
                                     'TYPE BODY', 'TRIGGER', 'MATERIALIZED VIEW')
               ORDER BY CASE OBJECT_TYPE WHEN 'TYPE' THEN 1 WHEN 'PACKAGE' THEN 2 WHEN 'VIEW' THEN 3
                                         WHEN 'FUNCTION' THEN 4 WHEN 'PROCEDURE' THEN 5 ELSE 6 END) LOOP
      BEGIN
        IF O.OBJECT_TYPE = 'PACKAGE BODY' THEN
          EXECUTE IMMEDIATE 'ALTER PACKAGE ' || QUOTED(O.OBJECT_NAME) || ' COMPILE BODY';
        ELSIF O.OBJECT_TYPE = 'TYPE BODY' THEN
          EXECUTE IMMEDIATE 'ALTER TYPE ' || QUOTED(O.OBJECT_NAME) || ' COMPILE BODY';
        ELSE
          EXECUTE IMMEDIATE 'ALTER ' || O.OBJECT_TYPE || ' ' || QUOTED(O.OBJECT_NAME) || ' COMPILE';
        END IF;
      EXCEPTION WHEN OTHERS THEN
        NULL;
      END;
    END LOOP;
    COMMIT;
  EXCEPTION WHEN OTHERS THEN
    IF V_CUR%ISOPEN THEN
      CLOSE V_CUR;
    END IF;
    RAISE_APPLICATION_ERROR(-20013, 'TERMINA_INCARCARE: ' || V_TABLE || ' ' || V_NAME || ': ' || SQLERRM);
  END TERMINA_INCARCARE;

  ---------------------------------------------------------------------------------------------------------------
  FUNCTION DATE_INCARCATE_OK RETURN INTEGER IS
    V_MISSING INTEGER;
  BEGIN
    REQUIRE_WORK_TABLES;
    EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM DATE_HASH WHERE LINECOUNT > 0 AND NVL(LOADED, -1) <> LINECOUNT'
      INTO V_MISSING;
    IF V_MISSING = 0 THEN
      RETURN 1;
    END IF;
    RETURN 0;
  END DATE_INCARCATE_OK;

  ---------------------------------------------------------------------------------------------------------------
  PROCEDURE INSTAL_ZADAZIVUZ IS
    V_MISSING  VARCHAR2(4000);
    V_VERSIONS INTEGER;
    V_VERSION  NUMBER;
    V_EXPORTED TIMESTAMP;
  BEGIN
    IF DATE_INCARCATE_OK <> 1 THEN
      EXECUTE IMMEDIATE
        'SELECT LISTAGG(NAME || '' ('' || NVL(LOADED, 0) || '' of '' || LINECOUNT || '' rows)'', '', '') ' ||
        '       WITHIN GROUP (ORDER BY NAME) ' ||
        '  FROM (SELECT NAME, LOADED, LINECOUNT FROM DATE_HASH ' ||
        '         WHERE LINECOUNT > 0 AND NVL(LOADED, -1) <> LINECOUNT AND ROWNUM <= 20)'
        INTO V_MISSING;
      RAISE_APPLICATION_ERROR(-20014, 'INSTAL_ZADAZIVUZ: the data of these tables did not arrive: ' || V_MISSING);
    END IF;

    EXECUTE IMMEDIATE 'SELECT COUNT(*), MAX(VERSION), MAX(EXP_TIME) FROM VERSION'
      INTO V_VERSIONS, V_VERSION, V_EXPORTED;
    IF V_VERSIONS <> 1 THEN
      RAISE_APPLICATION_ERROR(-20015, 'INSTAL_ZADAZIVUZ: the version table holds ' || V_VERSIONS ||
                                      ' rows instead of one');
    END IF;

    EXECUTE IMMEDIATE
      'MERGE INTO STRUCT S USING (SELECT 0 AS CODSTRUCT FROM DUAL) N ON (S.CODSTRUCT = N.CODSTRUCT) ' ||
      'WHEN MATCHED THEN UPDATE SET S.VERSIUNE = :1, S.SKEMA = :2, S.STARE = 0, S.EXP_TIME = :3, ' ||
      '                             S.IMP_TIME = SYSTIMESTAMP ' ||
      'WHEN NOT MATCHED THEN INSERT (CODSTRUCT, TIP, VERSIUNE, SKEMA, OBS, IMPLICIT, STARE, EXP_TIME, IMP_TIME) ' ||
      '                      VALUES (0, 0, :4, :5, ''SERVICE'', 1, 0, :6, SYSTIMESTAMP)'
      USING V_VERSION, SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), V_EXPORTED,
            V_VERSION, SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), V_EXPORTED;
    COMMIT;
  END INSTAL_ZADAZIVUZ;
END INCARCARE_STRUCT;
