// Spellings of ordinary code met in real PL/SQL that the translator reads as the constructs it already proves:
// each run on the test server gives Oracle's documented value.

#include <cctype>
#include <map>

#include "server_translation.h"

namespace {

class BodyConstructsTest : public ServerTranslationTest {
protected:
  BodyConstructsTest() : ServerTranslationTest("ora2pg-body") {}
  void SetUp() override {
    StartOnSchema("kvz_body_constructs");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE emp (empno numeric PRIMARY KEY, ename varchar(20), sal numeric(10,2))");
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith', 800), (2, 'Jones', 1250.50)");
    c_.executeDirect("CREATE TABLE res (s varchar(60), n numeric)");
  }
  // A PL/SQL block computing n, which it stores.
  static std::string Stored(const std::string& Declarations, const std::string& Expression) {
    return "DECLARE\n  n NUMBER;\n" + Declarations + "BEGIN\n  n := " + Expression +
           ";\n  INSERT INTO res (n) VALUES (n);\nEND;";
  }
};

}  // namespace

// PL/SQL's infix MOD is Oracle's MOD: the remainder takes the dividend's sign, a zero divisor gives the dividend.
TEST_F(BodyConstructsTest, InfixModIsOraclesMod) {
  const std::string Check = "SELECT coalesce(trim_scale(n)::text, 'NULL') FROM res";
  ExpectOraclesResults({
      {"17 MOD 5", Stored("", "17 MOD 5"), Check, "2"},
      {"a negative dividend", Stored("", "-17 MOD 5"), Check, "-2"},
      {"a negative divisor", Stored("", "17 mod -5"), Check, "2"},
      {"decimals", Stored("", "5.5 MOD 2"), Check, "1.5"},
      {"a zero divisor", Stored("", "7 MOD 0"), Check, "7"},
      {"a NULL operand", Stored("  m NUMBER;\n", "m MOD 2"), Check, "NULL"},
      {"binding like * and /", Stored("", "2 * 7 MOD 4 + 1"), Check, "3"},
      {"of a text", Stored("  d VARCHAR2(10) := '12345678';\n", "d MOD 23"), Check, "14"},
      {"of a text, called", Stored("  d VARCHAR2(10) := '-17';\n", "MOD(d, 5)"), Check, "-2"},
      {"of a text that is no number",
       "DECLARE\n  d VARCHAR2(10) := '12a';\n  n NUMBER;\nBEGIN\n  n := d MOD 23;\nEXCEPTION\n  WHEN VALUE_ERROR THEN\n"
       "    INSERT INTO res (n) VALUES (-1);\nEND;",
       Check, "-1"},
      {"in a condition",
       "DECLARE\n  i PLS_INTEGER := 10;\nBEGIN\n  IF i MOD 4 = 2 THEN\n    INSERT INTO res (n) VALUES (1);\n"
       "  END IF;\nEND;",
       Check, "1"},
      {"of a %TYPE variable, declared with a blank before %TYPE",
       "DECLARE\n  v emp.sal   %TYPE;\nBEGIN\n  SELECT sal INTO v FROM emp WHERE empno = 2;\n"
       "  INSERT INTO res (n) VALUES (v MOD 100);\nEND;",
       Check, "50.5"},
  });
}

// Each class of construct the grammar reads is read whole: the clauses of a routine's head (conditional
// compilation among them, whatever branch it chooses), a word that ends clauses naming a function (SET), a recursive
// WITH's SEARCH and CYCLE, an aggregate's own order and TREAT. What has a PostgreSQL form gives Oracle's result; what
// has none marks its routine only, the package's other routines created.
TEST_F(BodyConstructsTest, TheGrammarReadsEachConstructOfItsClass) {
  c_.executeDirect("CREATE TABLE staff (id numeric, boss numeric, name varchar(20))");
  c_.executeDirect("INSERT INTO staff VALUES (1, 3, 'King'), (2, 1, 'Jones'), (3, 2, 'Scott'), (4, 1, 'Blake'), "
                   "(5, 4, 'Adams')");
  c_.executeDirect("CREATE TABLE kvz_defaults (n numeric, s varchar(10) DEFAULT 'dflt')");
  const std::string Check = "SELECT string_agg(coalesce(s, trim_scale(n)::text), ',') FROM res";
  const auto Hierarchy = [](const std::string& Search) {
    return "WITH t (id, name) AS (\n  SELECT id, name FROM staff WHERE id = 1\n  UNION ALL\n"
           "  SELECT s.id, s.name FROM staff s JOIN t ON s.boss = t.id\n) " +
           Search + "\nSELECT LISTAGG(name || ':' || ord || looped, ',') WITHIN GROUP (ORDER BY ord) FROM t";
  };
  ExpectOraclesResults({
      {"conditional compilation in a function's head, beside its other clauses",
       "CREATE OR REPLACE FUNCTION kvz_twice(p NUMBER) RETURN NUMBER\n"
       "  $IF DBMS_DB_VERSION.VER_LE_10 $THEN $ELSE RESULT_CACHE $END\n"
       "  DETERMINISTIC PARALLEL_ENABLE ACCESSIBLE BY (FUNCTION kvz_caller)\nIS\nBEGIN\n  RETURN p * 2;\nEND;",
       "SELECT trim_scale(kvz_result)::text FROM kvz_twice(NULL, 21)", "42"},
      {"a flag nothing sets (NULL), in a procedure's head",
       "CREATE OR REPLACE PROCEDURE kvz_put(p NUMBER)\n  $IF $$trace_on $THEN AUTHID DEFINER $ELSE AUTHID CURRENT_USER "
       "$END\nIS\nBEGIN\n  INSERT INTO res (n) VALUES (p);\nEND;",
       "SELECT count(*)::text FROM pg_proc WHERE proname = 'kvz_put'", "1"},
      {"SET of a nested table",
       "DECLARE\n  TYPE t_nums IS TABLE OF NUMBER;\n  a t_nums := t_nums(3, 1, 3, 2, 1);\n  b t_nums;\nBEGIN\n"
       "  b := SET(a);\n  FOR i IN 1 .. b.COUNT LOOP\n    INSERT INTO res (n) VALUES (b(i));\n  END LOOP;\nEND;",
       Check, "3,1,2"},
      {"DEFAULT among the values inserted",
       "BEGIN\n  INSERT INTO kvz_defaults (n, s) VALUES (1, DEFAULT);\nEND;", "SELECT n || s FROM kvz_defaults",
       "1dflt"},
      {"OPEN FOR of a text with values bound IN",
       "DECLARE\n  c SYS_REFCURSOR;\n  v NUMBER;\nBEGIN\n  OPEN c FOR 'SELECT :1 + :2 FROM dual' USING IN 5, 2;\n"
       "  FETCH c INTO v;\n  CLOSE c;\n  INSERT INTO res (n) VALUES (v);\nEND;",
       Check, "7"},
      {"HAVING before GROUP BY",
       "SELECT COUNT(*) || ':' || MAX(boss) FROM (SELECT boss FROM staff HAVING COUNT(*) = 2 GROUP BY boss)", "",
       "1:1"},
      {"a recursive WITH searched depth first, a cycle marked",
       Hierarchy("SEARCH DEPTH FIRST BY name SET ord CYCLE id SET looped TO 'Y' DEFAULT 'N'"), "",
       "King:1N,Blake:2N,Adams:3N,Jones:4N,Scott:5N,King:6Y"},
      {"a recursive WITH searched breadth first, a cycle marked",
       Hierarchy("SEARCH BREADTH FIRST BY name SET ord CYCLE id SET looped TO 'Y' DEFAULT 'N'"), "",
       "King:1N,Blake:2N,Jones:3N,Adams:4N,Scott:5N,King:6Y"},
  });
  // The head's clauses in a package's specification and body.
  CreatePackage("PKG_HEADS",
                "PACKAGE pkg_heads AUTHID DEFINER ACCESSIBLE BY (PACKAGE pkg_heads) IS\n"
                "  FUNCTION twice(p NUMBER) RETURN NUMBER $IF DBMS_DB_VERSION.VER_LE_10 $THEN $ELSE RESULT_CACHE $END;\n"
                "  PROCEDURE put(p NUMBER) $IF $$debug $THEN ACCESSIBLE BY (PACKAGE pkg_heads) $END;\nEND pkg_heads;",
                "PACKAGE BODY pkg_heads IS\n  FUNCTION twice(p NUMBER) RETURN NUMBER\n"
                "    $IF DBMS_DB_VERSION.VER_LE_10 $THEN $ELSE RESULT_CACHE $END\n  IS\n  BEGIN\n    RETURN p * 2;\n"
                "  END;\n  PROCEDURE put(p NUMBER) IS\n  BEGIN\n    INSERT INTO res (n) VALUES (twice(p));\n  END;\n"
                "END pkg_heads;");
  Execute("SELECT PKG_HEADS_put(21)");
  EXPECT_EQ(Scalar(Check), "42");
  // An aggregate's own order and TREAT are read; the routines holding them are marked.
  CreatePartlyTranslatedPackage(
      "PKG_OBJ", "PACKAGE pkg_obj IS\n  FUNCTION names RETURN NUMBER;\n  FUNCTION kind_of RETURN NUMBER;\n"
      "  FUNCTION plain RETURN NUMBER;\nEND pkg_obj;",
      "PACKAGE BODY pkg_obj IS\n  FUNCTION names RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT CARDINALITY(CAST(COLLECT(name ORDER BY id) AS t_names)) INTO n FROM staff;\n    RETURN n;\n  END;\n"
      "  FUNCTION kind_of RETURN NUMBER IS\n  BEGIN\n    RETURN TREAT(shape_of(1) AS t_circle).radius;\n  END;\n"
      "  FUNCTION plain RETURN NUMBER IS\n  BEGIN\n    RETURN 7;\n  END;\nEND pkg_obj;",
      {{"PKG_OBJ_names",
        {"ORDER BY in the arguments of COLLECT at line 5", "built-in COLLECT without a proven rule at line 5",
         "built-in CARDINALITY without a proven rule at line 5"}},
       {"PKG_OBJ_kind_of", {"TREAT(shape_of(1) AS t_circle).radius, a value of an object type at line 10"}}});
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_OBJ_plain(NULL, NULL)"), "7");
  // Rows turned by PIVOT and UNPIVOT, a constructor called without arguments after NEW, and the XML names of
  // XMLATTRIBUTES' arguments are read; the routines holding them are marked, the others written.
  CreatePartlyTranslatedPackage(
      "PKG_READ", "PACKAGE pkg_read IS\n  FUNCTION turned RETURN NUMBER;\n  FUNCTION back RETURN NUMBER;\n"
      "  PROCEDURE made;\n  FUNCTION xml_of RETURN CLOB;\n  FUNCTION plain RETURN NUMBER;\nEND pkg_read;",
      "PACKAGE BODY pkg_read IS\n  FUNCTION turned RETURN NUMBER IS\n    a NUMBER;\n    b NUMBER;\n  BEGIN\n"
      "    SELECT *\n    INTO a, b\n    FROM (SELECT id, boss FROM staff)\n"
      "    pivot(MAX(boss) FOR id IN (1, 2));\n    RETURN a + b;\n  END;\n"
      "  FUNCTION back RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT COUNT(*) INTO n FROM staff s UNPIVOT INCLUDE NULLS (v FOR k IN (id, boss)) u;\n    RETURN n;\n"
      "  END;\n  PROCEDURE made IS\n    o json_object_t;\n  BEGIN\n    o := NEW json_object_t;\n  END;\n"
      "  FUNCTION xml_of RETURN CLOB IS\n    c CLOB;\n  BEGIN\n"
      "    SELECT xmlelement(\"list\", xmlattributes(count(distinct s.id) AS \"ids\",\n"
      "           CASE WHEN 1 = 1 THEN 1 END AS \"one\")).GetClobVal() INTO c FROM staff s;\n    RETURN c;\n  END;\n"
      "  FUNCTION plain RETURN NUMBER IS\n  BEGIN\n    RETURN 7;\n  END;\nEND pkg_read;",
      {{"PKG_READ_turned", {"FROM ... PIVOT without a proven rule at line 6"}},
       {"PKG_READ_back", {"FROM ... UNPIVOT without a proven rule at line 15"}},
       {"PKG_READ_made",
        {"type json_object_t that neither the text nor the server declares at line 19",
         "NEW json_object_t, a value of an object type without a proven rule at line 21"}},
       {"PKG_READ_xml_of",
        {"built-in XMLATTRIBUTES without a PostgreSQL form (it belongs to Oracle's XML database (XMLType and its "
         "XPath operations)) at line 26",
         "member of a call result .GetClobVal() at line 26",
         "built-in XMLELEMENT without a PostgreSQL form (it belongs to Oracle's XML database (XMLType and its XPath "
         "operations)) at line 26"}}});
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_READ_plain(NULL, NULL)"), "7");
  // A function an object type implements (PIPELINED USING, AGGREGATE USING) has no body: its declaration is read
  // and marked, and so are its calls.
  CreatePartlyTranslatedPackage(
      "PKG_IMPL", "PACKAGE pkg_impl IS\n  FUNCTION rows_of(p VARCHAR2) RETURN ANYDATASET PIPELINED USING t_rows;\n"
      "  FUNCTION total(x NUMBER) RETURN NUMBER AGGREGATE USING t_total;\n  FUNCTION counted RETURN NUMBER;\n"
      "  FUNCTION plain RETURN NUMBER;\nEND pkg_impl;",
      "PACKAGE BODY pkg_impl IS\n  FUNCTION counted RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
      "    SELECT total(id) INTO n FROM staff;\n    RETURN n;\n  END;\n"
      "  FUNCTION plain RETURN NUMBER IS\n  BEGIN\n    RETURN 7;\n  END;\nEND pkg_impl;",
      {{"PKG_IMPL_counted", {"call of total, a routine that is not created at line 5"}}});
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_IMPL_plain(NULL, NULL)"), "7");
  ExpectMarked("CREATE OR REPLACE PACKAGE kvz_impl IS\n  FUNCTION rows_of RETURN ANYDATASET PIPELINED USING t_rows;\n"
               "END kvz_impl;\n/\n",
               {"function rows_of implemented by the object type t_rows, without a proven rule at line 2"});
}

// A comment standing after or between the words of a clause the translator reads by its words (set operators,
// ORDER BY's direction and NULLS, a join's kind, IS NOT NULL) is no part of the clause.
TEST_F(BodyConstructsTest, CommentsBesideAClausesWordsAreNoPartOfIt) {
  const char* const Names = "SELECT string_agg(s, ',' ORDER BY s) FROM res";
  ExpectOraclesResults({
      {"a line comment after UNION, MINUS and UNION ALL",
       "INSERT INTO res (s) SELECT ename FROM emp UNION --NEGATIVE COLLECTION\nSELECT 'Brown' FROM dual MINUS -- gone\n"
       "SELECT 'Jones' FROM dual UNION ALL -- twice\nSELECT 'Smith' FROM dual",
       Names, "Brown,Smith,Smith"},
      {"comments between UNION and ALL",
       "INSERT INTO res (s) SELECT ename FROM emp UNION -- kept\n ALL SELECT ename FROM emp UNION /* kept */ ALL "
       "SELECT 'Lee' FROM dual",
       Names, "Jones,Jones,Lee,Smith,Smith"},
      {"comments after ORDER BY's direction and NULLS, in a join and in IS NOT NULL",
       "SELECT LISTAGG(e.ename, ',') WITHIN GROUP (ORDER BY e.sal DESC -- largest first\n NULLS LAST /* then */) "
       "FROM emp e LEFT /* all */ OUTER JOIN emp m ON m.empno = e.empno + 1 WHERE e.ename IS /* set */ NOT NULL",
       "", "Jones,Smith"},
  });
}

// A RESULT_CACHE function gives what its body computes now: Oracle does not answer from its cache once the tables
// the function read have changed (in the changing session, before any commit, too).
TEST_F(BodyConstructsTest, AResultCacheFunctionReadsTheTablesAsTheyAre) {
  Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_salary(p_empno NUMBER) RETURN NUMBER RESULT_CACHE "
                                "RELIES_ON (emp) IS\n  v emp.sal%TYPE;\nBEGIN\n  SELECT sal INTO v FROM emp WHERE "
                                "empno = p_empno;\n  RETURN v;\nEND;"));
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_salary(NULL, 1)"), "800");
  c_.executeDirect("UPDATE emp SET sal = 900 WHERE empno = 1");
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_salary(NULL, 1)"), "900");
}

// A stored routine's AUTHID (whose rights it runs with) changes nothing it computes: the routine is translated and
// runs, a function's clause among its other properties.
TEST_F(BodyConstructsTest, ARoutinesAuthidIsRead) {
  Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE PROCEDURE kvz_raise_sal(p_empno IN NUMBER)\n  AUTHID CURRENT_USER\n"
                                "IS\nBEGIN\n  UPDATE emp SET sal = sal + 1 WHERE empno = p_empno;\nEND;"));
  Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_sal_of(p_empno NUMBER) RETURN NUMBER DETERMINISTIC "
                                "AUTHID DEFINER IS\n  v NUMBER;\nBEGIN\n  SELECT sal INTO v FROM emp WHERE empno = "
                                "p_empno;\n  RETURN v;\nEND;"));
  Execute("SELECT kvz_raise_sal(1)");
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_sal_of(NULL, 1)"), "801");
}

// REGEXP_LIKE and REGEXP_REPLACE with a literal pattern: Oracle's dot stops at a new line and its ^ and $ match the
// text's ends unless the flags n and m say otherwise; every match is replaced, no replacement removes them, and an
// empty result is NULL; a backslash in a bracket expression is itself. Other forms are marked.
TEST_F(BodyConstructsTest, RegularExpressionsMatchAsOraclesDo) {
  const std::string Text = "'ab' || CHR(10) || 'cd'";
  const auto Like = [&](const std::string& Condition) {
    return "SELECT CASE WHEN " + Condition + " THEN 'yes' ELSE 'no' END FROM dual";
  };
  ExpectOraclesResults({
      {"a dot stops at a new line", Like("REGEXP_LIKE(" + Text + ", 'b.c')"), "", "no"},
      {"n: a dot matches a new line", Like("REGEXP_LIKE(" + Text + ", 'b.c', 'n')"), "", "yes"},
      {"$ matches only at the end", Like("REGEXP_LIKE(" + Text + ", 'b$')"), "", "no"},
      {"m: $ matches before a new line", Like("REGEXP_LIKE(" + Text + ", 'b$', 'm')"), "", "yes"},
      {"nm: both", Like("REGEXP_LIKE(" + Text + ", '^cd$', 'nm') AND REGEXP_LIKE(" + Text + ", 'b.c', 'mn')"), "",
       "yes"},
      {"case counts", Like("REGEXP_LIKE('Smith', '^s')"), "", "no"},
      {"i: case ignored", Like("REGEXP_LIKE('Smith', '^s', 'i')"), "", "yes"},
      {"the last of i and c wins", Like("REGEXP_LIKE('Smith', '^s', 'ic')"), "", "no"},
      {"Perl classes", Like("REGEXP_LIKE('EMP-004217', '^EMP-\\d{6}$')"), "", "yes"},
      {"a NULL text matches nothing", Like("REGEXP_LIKE(NULL, 'a') OR NOT REGEXP_LIKE(NULL, 'a')"), "", "no"},
      {"in PL/SQL, as a BOOLEAN",
       "DECLARE\n  ok BOOLEAN;\nBEGIN\n  ok := REGEXP_LIKE('a.b@example.org', "
       "'^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$');\n  IF ok THEN\n    INSERT INTO res (s) VALUES ('valid');\n"
       "  END IF;\nEND;",
       "SELECT s FROM res", "valid"},
      {"every match replaced", "SELECT REGEXP_REPLACE('(555) 123-4567', '[^0-9]', '') FROM dual", "", "5551234567"},
      {"no replacement removes", "SELECT REGEXP_REPLACE('a1b2', '[0-9]') FROM dual", "", "ab"},
      {"an empty result is NULL", "SELECT NVL(REGEXP_REPLACE('123', '[0-9]'), 'null') FROM dual", "", "null"},
      {"back references", "SELECT REGEXP_REPLACE('John Smith', '(\\w+) (\\w+)', '\\2, \\1') FROM dual", "",
       "Smith, John"},
      {"a dot stops at a new line in a replacement too",
       "SELECT REPLACE(REGEXP_REPLACE(" + Text + ", 'b.c', '-'), CHR(10), '/') FROM dual", "", "ab/cd"},
      {"the second occurrence only", "SELECT REGEXP_REPLACE('a1b2c3d4', '[0-9]', '#', 1, 2) FROM dual", "",
       "a1b#c3d4"},
      {"every occurrence from a position on", "SELECT REGEXP_REPLACE('a1b2c3d4', '[0-9]', '#', 4) FROM dual", "",
       "a1b#c#d#"},
      {"the occurrence counted from the position",
       "SELECT REGEXP_REPLACE('a1b2c3d4', '[0-9]', '#', 4, 2) FROM dual", "", "a1b2c#d4"},
      {"occurrence 0 is every one", "SELECT REGEXP_REPLACE('a1b2', '[0-9]', '#', 1, 0) FROM dual", "", "a#b#"},
      {"no such occurrence leaves the text", "SELECT REGEXP_REPLACE('ab', 'b', 'x', 1, 5) FROM dual", "", "ab"},
      {"with match flags after them", "SELECT REGEXP_REPLACE('Abc abc', 'a', 'x', 1, 2, 'i') FROM dual", "",
       "Abc xbc"},
      {"a backslash in brackets is itself",
       "BEGIN\n  INSERT INTO res (s) VALUES (REGEXP_REPLACE('a\\bd1', '[\\d]', 'x'));\nEND;", "SELECT s FROM res",
       "axbx1"},
      {"an identifier's characters, a backslash among them",
       "BEGIN\n  IF REGEXP_LIKE('AB$#\\', '^[A-Z][A-Z0-9_\\$\\#]*$')\n"
       "     AND NOT REGEXP_LIKE('AB-', '^[A-Z][A-Z0-9_\\$\\#]*$') THEN\n"
       "    INSERT INTO res (s) VALUES ('yes');\n  END IF;\nEND;",
       "SELECT s FROM res", "yes"},
      {"letters after a backslash in brackets are themselves, no blanks",
       "BEGIN\n  IF REGEXP_LIKE('t\\n', '^[ \\t\\r\\n\\f]+$') AND NOT REGEXP_LIKE(CHR(9), '^[ \\t\\r\\n\\f]+$') THEN\n"
       "    INSERT INTO res (s) VALUES ('yes');\n  END IF;\nEND;",
       "SELECT s FROM res", "yes"},
      {"a pattern in a variable, from a position",
       "DECLARE\n  p VARCHAR2(10) := '[0-9]';\nBEGIN\n  INSERT INTO res (s) VALUES (REGEXP_REPLACE('a1b2c3', p, '-', 3, 1));"
       "\nEND;",
       "SELECT s FROM res", "a1b-c3"},
  });
  for (const auto& [Oracle, Marker] : std::vector<std::pair<std::string, std::string>>{
           {"SELECT 1 FROM emp WHERE REGEXP_LIKE(ename, 'a', ename)", "REGEXP_LIKE of match flags that are no literal"},
           {"SELECT REGEXP_REPLACE(ename, 'a', 'b', 1, 2, 'i', 0) FROM emp", "REGEXP_REPLACE of 7 arguments"},
           {"SELECT 1 FROM emp WHERE REGEXP_LIKE(ename, 'a b', 'x')", "REGEXP_LIKE with the match flag x"}})
    ExpectMarked(Oracle, {Marker + " at line 1"});
}

// An inquiry directive neither predefined nor set (the code is compiled with PLSQL_CCFLAGS empty) is NULL, as
// Oracle reads it: each operator a condition may use, in three-valued logic, chooses Oracle's branch -- in whole
// statements, within a statement and in a value.
TEST_F(BodyConstructsTest, AFlagNothingSetsIsNull) {
  const auto Chosen = [](const std::string& Condition) {
    return "BEGIN\n  $IF " + Condition + " $THEN\n    INSERT INTO res (s) VALUES ('then');\n  $ELSE\n"
           "    INSERT INTO res (s) VALUES ('else');\n  $END\nEND;";
  };
  const std::string Check = "SELECT string_agg(s, ',') FROM res";
  ExpectOraclesResults({
      {"the flag alone", Chosen("$$NO_OP"), Check, "else"},
      {"IS NULL", Chosen("$$no_op IS NULL"), Check, "then"},
      {"IS NOT NULL", Chosen("$$NO_OP IS NOT NULL"), Check, "else"},
      {"NOT of NULL is NULL", Chosen("NOT $$NO_OP"), Check, "else"},
      {"TRUE OR NULL", Chosen("$$NO_OP IS NULL OR NOT $$NO_OP"), Check, "then"},
      {"NULL OR FALSE", Chosen("$$NO_OP OR FALSE"), Check, "else"},
      {"NOT (NULL AND FALSE)", Chosen("NOT ($$NO_OP AND FALSE)"), Check, "then"},
      {"NULL AND TRUE", Chosen("$$NO_OP AND TRUE"), Check, "else"},
      {"NOT (NULL AND TRUE)", Chosen("NOT ($$NO_OP AND TRUE)"), Check, "else"},
      {"a comparison with NULL", Chosen("$$LEVEL = 1 OR $$LEVEL <> 1 OR $$LEVEL < 2 OR $$LEVEL >= 0"), Check,
       "else"},
      {"NOT of a comparison with NULL", Chosen("NOT ($$LEVEL = 1)"), Check, "else"},
      {"against the release", Chosen("$$LEVEL < DBMS_DB_VERSION.VERSION"), Check, "else"},
      {"two flags", Chosen("$$A = $$B"), Check, "else"},
      {"$ELSIF after a NULL condition",
       "BEGIN\n  $IF $$RAC_LT_11_2 $THEN\n    INSERT INTO res (s) VALUES ('rac');\n  $ELSIF $$RAC_LT_11_2 IS NULL "
       "$THEN\n    INSERT INTO res (s) VALUES ('elsif');\n  $END\nEND;",
       Check, "elsif"},
      {"within a statement",
       "BEGIN\n  INSERT INTO res (s) VALUES ($IF $$APEX $THEN 'apex' $ELSE 'plain' $END);\nEND;", Check, "plain"},
      {"read as a value", "BEGIN\n  INSERT INTO res (s) VALUES (NVL($$app_flag, 'null'));\nEND;", Check, "null"},
      {"the owner of an anonymous block",
       "BEGIN\n  INSERT INTO res (s) VALUES (NVL($$PLSQL_UNIT_OWNER, 'none'));\nEND;", Check, "none"},
  });
}

// An explicit cursor's %ISOPEN and %ROWCOUNT: open or not, before and after its OPEN and CLOSE, in a handler after an
// error; the count of the rows its FETCHes found, again from 0 when it is opened again. A count of a cursor the text
// has not surely opened before is marked (Oracle refuses it when the cursor is not open).
TEST_F(BodyConstructsTest, AnExplicitCursorsStateAndCount) {
  const std::string Cursor = "DECLARE\n  CURSOR c IS SELECT empno FROM emp ORDER BY empno;\n  v NUMBER;\n";
  const std::string Rows = "SELECT string_agg(s, ',' ORDER BY n) FROM res";
  ExpectOraclesResults({
      {"open, then closed",
       Cursor + "BEGIN\n  INSERT INTO res VALUES (CASE WHEN c%ISOPEN THEN 'T' ELSE 'F' END, 1);\n  OPEN c;\n"
                "  INSERT INTO res VALUES (CASE WHEN c%ISOPEN THEN 'T' ELSE 'F' END, 2);\n  CLOSE c;\n"
                "  IF NOT c%ISOPEN THEN\n    INSERT INTO res VALUES ('F', 3);\n  END IF;\nEND;",
       Rows, "F,T,F"},
      {"the rows fetched, before, during and after the loop",
       Cursor + "BEGIN\n  OPEN c;\n  INSERT INTO res VALUES ('before ' || c%ROWCOUNT, 0);\n  LOOP\n    FETCH c INTO v;\n"
                "    EXIT WHEN c%NOTFOUND;\n    INSERT INTO res VALUES (v || ':' || c%ROWCOUNT, c%ROWCOUNT);\n"
                "  END LOOP;\n  INSERT INTO res VALUES ('after ' || c%ROWCOUNT, 9);\n  CLOSE c;\nEND;",
       Rows, "before 0,1:1,2:2,after 2"},
      {"counted again when opened again",
       Cursor + "BEGIN\n  OPEN c;\n  FETCH c INTO v;\n  CLOSE c;\n  OPEN c;\n  INSERT INTO res VALUES ('again', c%ROWCOUNT);\n"
                "  CLOSE c;\nEND;",
       "SELECT s || n FROM res", "again0"},
      {"open in the handler of an error after its OPEN",
       Cursor + "  z PLS_INTEGER := 0;\nBEGIN\n  OPEN c;\n  FETCH c INTO v;\n  v := v / z;\n  CLOSE c;\nEXCEPTION\n"
                "  WHEN ZERO_DIVIDE THEN\n    IF c%ISOPEN THEN\n      CLOSE c;\n      INSERT INTO res VALUES ('closed', 1);\n"
                "    END IF;\nEND;",
       Rows, "closed"},
      {"the count before OPEN raises INVALID_CURSOR",
       Cursor + "BEGIN\n  v := c%ROWCOUNT;\nEXCEPTION\n  WHEN INVALID_CURSOR THEN\n"
                "    INSERT INTO res VALUES (SQLERRM, 1);\nEND;",
       Rows, "ORA-01001: invalid cursor"},
      {"and where the branch that opens it was not taken",
       Cursor + "BEGIN\n  IF v > 0 THEN\n    OPEN c;\n  END IF;\n  v := c%ROWCOUNT;\n  INSERT INTO res VALUES ('read', 1);\n"
                "EXCEPTION\n  WHEN INVALID_CURSOR THEN\n    INSERT INTO res VALUES ('invalid', 2);\nEND;",
       Rows, "invalid"},
  });
}

// A cursor variable's %ISOPEN, whatever declares it (SYS_REFCURSOR, a REF CURSOR type, a parameter) and wherever it
// was opened (here, in a function returning it): false before its OPEN ... FOR and after its CLOSE, true between, and
// in a handler after an error. Its %ROWCOUNT counts the FETCHes of whichever routine read it: marked.
TEST_F(BodyConstructsTest, ACursorVariablesState) {
  const std::string Rows = "SELECT string_agg(s, ',' ORDER BY n) FROM res";
  const auto States = [](const std::string& Declare, const std::string& Open) {
    return "DECLARE\n" + Declare + "BEGIN\n  INSERT INTO res VALUES (CASE WHEN c%ISOPEN THEN 'T' ELSE 'F' END, 1);\n" +
           Open + "  INSERT INTO res VALUES (CASE WHEN c%ISOPEN THEN 'T' ELSE 'F' END, 2);\n  CLOSE c;\n" +
           "  IF NOT c%ISOPEN THEN\n    INSERT INTO res VALUES ('F', 3);\n  END IF;\nEND;";
  };
  const std::string OpenHere = "  OPEN c FOR SELECT empno FROM emp;\n";
  ExpectOraclesResults({
      {"a SYS_REFCURSOR", States("  c SYS_REFCURSOR;\n", OpenHere), Rows, "F,T,F"},
      {"a variable of a REF CURSOR type",
       States("  TYPE t_cur IS REF CURSOR;\n  c t_cur;\n", OpenHere), Rows, "F,T,F"},
      {"one a function opened and returned",
       "CREATE OR REPLACE FUNCTION kvz_open_emp RETURN SYS_REFCURSOR IS\n  r SYS_REFCURSOR;\nBEGIN\n"
       "  OPEN r FOR SELECT empno FROM emp;\n  RETURN r;\nEND;\n" +
           States("  c SYS_REFCURSOR;\n", "  c := kvz_open_emp();\n"),
       Rows, "F,T,F"},
      {"a parameter",
       "CREATE OR REPLACE PROCEDURE kvz_put_state(p SYS_REFCURSOR, n NUMBER) IS\nBEGIN\n"
       "  INSERT INTO res VALUES (CASE WHEN p%ISOPEN THEN 'T' ELSE 'F' END, n);\nEND;\n"
       "DECLARE\n  c SYS_REFCURSOR;\nBEGIN\n  kvz_put_state(c, 1);\n  OPEN c FOR SELECT empno FROM emp;\n"
       "  kvz_put_state(c, 2);\n  CLOSE c;\n  kvz_put_state(c, 3);\nEND;",
       Rows, "F,T,F"},
      {"open in the handler of an error after its OPEN",
       "DECLARE\n  c SYS_REFCURSOR;\n  v NUMBER;\n  z PLS_INTEGER := 0;\nBEGIN\n  OPEN c FOR SELECT empno FROM emp;\n"
       "  FETCH c INTO v;\n  v := v / z;\n  CLOSE c;\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n    IF c%ISOPEN THEN\n"
       "      CLOSE c;\n      INSERT INTO res VALUES ('closed', 1);\n    END IF;\nEND;",
       Rows, "closed"},
  });
  ExpectMarked({
      {"the count of a cursor variable",
       "DECLARE\n  c SYS_REFCURSOR;\n  v NUMBER;\nBEGIN\n  OPEN c FOR SELECT empno FROM emp;\n  FETCH c INTO v;\n"
       "  INSERT INTO res VALUES ('n', c%ROWCOUNT);\n  CLOSE c;\nEND;",
       {"c%ROWCOUNT of a cursor at line 7"}},
  });
}

// PRAGMA UDF only tells Oracle's compiler that SQL will call the function: it computes the same.
TEST_F(BodyConstructsTest, ThePragmaUdfLeavesTheValue) {
  Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_net(p_qty NUMBER, p_price NUMBER, p_disc NUMBER) "
                                "RETURN NUMBER IS\n  PRAGMA UDF;\nBEGIN\n  RETURN ROUND(p_qty * p_price * (1 - p_disc / "
                                "100), 2);\nEND;"));
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_net(NULL, 3, 19.99, 12.5)"), "52.47");
}

// A variable of an interval type holds Oracle's interval: a date moved by it, and the interval between two dates.
TEST_F(BodyConstructsTest, IntervalVariablesMoveDates) {
  const std::string Check = "SELECT s FROM res";
  ExpectOraclesResults({
      {"a date moved by a DAY TO SECOND interval",
       "DECLARE\n  i INTERVAL DAY TO SECOND := INTERVAL '10' SECOND;\n"
       "  d DATE := TO_DATE('2024-02-28 23:59:55', 'YYYY-MM-DD HH24:MI:SS');\nBEGIN\n"
       "  INSERT INTO res (s) VALUES (TO_CHAR(d + i, 'YYYY-MM-DD HH24:MI:SS'));\nEND;",
       Check, "2024-02-29 00:00:05"},
      {"moved back, with precisions",
       "DECLARE\n  i INTERVAL DAY(3) TO SECOND(0) := INTERVAL '2' DAY;\n"
       "  d DATE := TO_DATE('2024-03-01', 'YYYY-MM-DD');\nBEGIN\n"
       "  INSERT INTO res (s) VALUES (TO_CHAR(d - i, 'YYYY-MM-DD'));\nEND;",
       Check, "2024-02-28"},
  });
}

// SQLCODE is 0 outside a handler and, in a handler of named errors of one number, that number (1 for an exception
// the text declares).
TEST_F(BodyConstructsTest, SqlcodeInAHandlerOfNamedErrors) {
  const auto Handled = [](const std::string& Declarations, const std::string& Failing, const std::string& Names) {
    return "DECLARE\n  n NUMBER;\n" + Declarations + "BEGIN\n  " + Failing + ";\nEXCEPTION\n  WHEN " + Names +
           " THEN\n    INSERT INTO res (n) VALUES (SQLCODE);\nEND;";
  };
  const std::string Check = "SELECT trim_scale(n)::text FROM res";
  ExpectOraclesResults({
      {"no data found", Handled("", "SELECT empno INTO n FROM emp WHERE empno = 9", "NO_DATA_FOUND"), Check, "100"},
      {"too many rows", Handled("", "SELECT empno INTO n FROM emp", "too_many_rows"), Check, "-1422"},
      {"a zero divisor", Handled("", "n := 1 / 0", "ZERO_DIVIDE"), Check, "-1476"},
      {"a text that is no number, in PL/SQL", Handled("", "n := TO_NUMBER('abc')", "VALUE_ERROR"), Check, "-6502"},
      {"a unique key", Handled("", "INSERT INTO emp (empno) VALUES (1)", "DUP_VAL_ON_INDEX"), Check, "-1"},
      {"an exception of the text's own",
       Handled("  e_limit EXCEPTION;\n", "RAISE e_limit", "e_limit"), Check, "1"},
      {"outside a handler", "BEGIN\n  INSERT INTO res (n) VALUES (SQLCODE);\nEND;", Check, "0"},
  });
}

// $IF ... $END whose conditions the text decides keeps the branch Oracle compiles: Oracle's release is one of 12 to
// 23, $$PLSQL_UNIT names the unit (in a condition or a value, beside $$PLSQL_UNIT_TYPE and $$PLSQL_LINE), a
// package's static constants hold their values. $ERROR of a branch not chosen is
// dropped. A condition only the compiling server can tell (a compilation parameter, a release past 12, a package
// constant the text does not show) is marked.
TEST_F(BodyConstructsTest, ConditionalCompilationKeepsTheBranchOracleCompiles) {
  const std::string Check = "SELECT string_agg(s, ',' ORDER BY s) FROM res";
  ExpectOraclesResults({
      {"an old release's branch left out, $ERROR with it",
       "BEGIN\n  $IF DBMS_DB_VERSION.VER_LE_10_2 $THEN\n    $ERROR 'too old' $END\n"
       "  $ELSIF DBMS_DB_VERSION.VERSION >= 12 $THEN\n    INSERT INTO res (s) VALUES ('new');\n"
       "    INSERT INTO res (s) VALUES ('newer');\n  $ELSE\n    INSERT INTO res (s) VALUES ('else');\n  $END\n"
       "  INSERT INTO res (s) VALUES ('after');\nEND;",
       Check, "after,new,newer"},
      {"no branch chosen", "BEGIN\n  $IF DBMS_DB_VERSION.VERSION < 11 OR DBMS_DB_VERSION.VER_LE_11 $THEN\n"
       "    INSERT INTO res (s) VALUES ('old');\n  $END\n  INSERT INTO res (s) VALUES ('only');\nEND;",
       Check, "only"},
      {"declarations of the branch chosen, nested $IF",
       "DECLARE\n  $IF NOT DBMS_DB_VERSION.VER_LE_9 AND $$PLSQL_UNIT IS NULL $THEN\n    v VARCHAR2(10) := 'block';\n"
       "  $ELSE\n    v NUMBER := 1;\n  $END\nBEGIN\n"
       "  $IF DBMS_DB_VERSION.VERSION > 11 $THEN\n    $IF $$PLSQL_UNIT_TYPE = 'ANONYMOUS BLOCK' $THEN\n"
       "      INSERT INTO res (s) VALUES (v || NVL($$PLSQL_UNIT, ' of no unit'));\n    $END\n  $END\nEND;",
       Check, "block of no unit"},
  });
  // A standalone function reads its own name; a package constant decides within its text.
  const std::string PG = g_TranslateOraSqlToPG(
      "CREATE OR REPLACE PACKAGE cc_flags IS\n  c_trace CONSTANT BOOLEAN := FALSE;\n  c_level CONSTANT PLS_INTEGER := 2;\n"
      "END cc_flags;\n/\n"
      "CREATE OR REPLACE PROCEDURE cc_log IS\nBEGIN\n"
      "  $IF cc_flags.c_trace $THEN\n    INSERT INTO res (s) VALUES ('trace');\n"
      "  $ELSIF cc_flags.c_level >= 2 AND $$PLSQL_UNIT = 'CC_LOG' $THEN\n    INSERT INTO res (s) VALUES ('level 2');\n"
      "  $END\n  INSERT INTO res (s) VALUES ($$PLSQL_UNIT || ' ' || $$plsql_unit_type || ' ' || $$PLSQL_LINE);\n"
      "END;\n/\n");
  ASSERT_EQ(PG.find("$IF"), std::string::npos) << LastTranslationFailure();
  Execute(PG);
  Execute("SELECT cc_log()");
  EXPECT_EQ(Scalar(Check), "CC_LOG PROCEDURE 8,level 2");
  ExpectMarked({
      {"a compilation parameter read as a value",
       "BEGIN\n  INSERT INTO res (s) VALUES ($$PLSQL_OPTIMIZE_LEVEL);\nEND;",
       {"inquiry directive $$PLSQL_OPTIMIZE_LEVEL set where the code is compiled at line 2"}},
      {"a compilation parameter in a condition",
       "BEGIN\n  $IF $$PLSQL_CODE_TYPE = 'NATIVE' $THEN\n    INSERT INTO res (s) VALUES ('native');\n  $END\n"
       "  NULL;\nEND;",
       {"condition of $IF reading the compilation parameter $$plsql_code_type, which only the compiling server "
        "knows at line 2"}},
      {"a static constant of a package not read before",
       "BEGIN\n  $IF kvz_unseen_flags.c_debug $THEN\n    INSERT INTO res (s) VALUES ('debug');\n  $END\n"
       "  NULL;\nEND;",
       {"condition of $IF reading kvz_unseen_flags.c_debug, a constant of a package whose specification the text "
        "does not hold at line 2"}},
      {"a constant of a package read before, of a static expression that is no literal",
       "CREATE OR REPLACE PACKAGE kvz_cc_spec IS\n  c_on CONSTANT BOOLEAN := 1 > 0;\nEND kvz_cc_spec;\n/\n"
       "CREATE OR REPLACE PROCEDURE kvz_cc_user IS\nBEGIN\n  $IF kvz_cc_spec.c_on $THEN\n    NULL;\n  $END\n"
       "  NULL;\nEND;\n/\n",
       {"condition of $IF reading kvz_cc_spec.c_on, no static constant of a literal value its package declares at "
        "line 7"}},
      {"a release past 12 compared",
       "BEGIN\n  $IF DBMS_DB_VERSION.VERSION > 19 $THEN\n    NULL;\n  $END\n  NULL;\nEND;",
       {"condition of $IF reading Oracle's release (DBMS_DB_VERSION), which only the compiling server knows at "
        "line 2"}},
      {"a release past 12",
       "BEGIN\n  NULL;\n  $IF DBMS_DB_VERSION.VER_LE_19 $THEN\n    NULL;\n  $ELSE\n    NULL;\n  $END\nEND;",
       {"condition of $IF reading Oracle's release (DBMS_DB_VERSION), which only the compiling server knows at "
        "line 3"}},
      {"$ERROR in the branch chosen",
       "BEGIN\n  $IF DBMS_DB_VERSION.VERSION < 30 $THEN\n    $ERROR 'unsupported' $END\n  $END\n  NULL;\nEND;",
       {"statement $IF without a proven rule at line 3"}},
  });
}

// ROWNUM in the ORDER BY of a query neither grouped nor DISTINCT is the number Oracle gave the row as it was read,
// before the sort: ordered by it, the rows keep or reverse the order they were read in, under a ROWNUM bound too.
TEST_F(BodyConstructsTest, RowsOrderedByTheirRowNumber) {
  c_.executeDirect("INSERT INTO emp VALUES (3, 'Scott', 3000)");
  const std::string Check = "SELECT string_agg(s, ',') FROM res";
  ExpectOraclesResults({
      {"the latest row read under a bound of one, in a loop",
       "BEGIN\n  FOR r IN (SELECT empno, ename FROM (SELECT * FROM emp ORDER BY empno DESC)\n"
       "            WHERE ROWNUM = 1 ORDER BY ROWNUM DESC) LOOP\n"
       "    INSERT INTO res (s) VALUES (r.ename);\n  END LOOP;\nEND;",
       Check, "Scott"},
      {"reversed under a bound of two",
       "BEGIN\n  FOR r IN (SELECT ename FROM (SELECT * FROM emp ORDER BY sal DESC)\n"
       "            WHERE ROWNUM <= 2 ORDER BY ROWNUM DESC) LOOP\n"
       "    INSERT INTO res (s) VALUES (r.ename);\n  END LOOP;\nEND;",
       Check, "Jones,Scott"},
      {"in the order read, with no bound",
       "BEGIN\n  FOR r IN (SELECT ename FROM (SELECT * FROM emp ORDER BY ename) ORDER BY ROWNUM) LOOP\n"
       "    INSERT INTO res (s) VALUES (r.ename);\n  END LOOP;\nEND;",
       Check, "Jones,Scott,Smith"},
      {"after another key",
       "BEGIN\n  FOR r IN (SELECT ename FROM (SELECT * FROM emp ORDER BY empno DESC)\n"
       "            ORDER BY CASE WHEN sal > 1000 THEN 0 ELSE 1 END, ROWNUM) LOOP\n"
       "    INSERT INTO res (s) VALUES (r.ename);\n  END LOOP;\nEND;",
       Check, "Scott,Jones,Smith"},
  });
  ExpectMarked({
      {"ROWNUM in a condition that is no bound",
       "BEGIN\n  FOR r IN (SELECT ename FROM emp WHERE MOD(ROWNUM, 2) = 0) LOOP\n    NULL;\n  END LOOP;\nEND;",
       {"ROWNUM outside a row limit at line 2"}},
  });
}

// Every inquiry directive Oracle predefines, read as a value in a procedure and in a package body: the unit's name,
// type and line, its owner (the schema it is created in, as Oracle names it), the flags' own text (NULL, as the
// flags are taken empty), each with Oracle's value; a compilation parameter, which only the session compiling the
// code sets, marked.
TEST_F(BodyConstructsTest, EveryInquiryDirectiveWrittenOrMarked) {
  struct Row {
    std::string InProcedure, InPackage;  // the value stored, or the marker
  };
  const std::string Parameter = "marked";
  const std::map<std::string, Row> Expected{
      {"$$PLSQL_LINE", {"3", "4"}},
      {"$$PLSQL_UNIT", {"KVZ_INQUIRY", "KVZ_INQUIRY_PKG"}},
      {"$$PLSQL_UNIT_TYPE", {"PROCEDURE", "PACKAGE BODY"}},
      {"$$PLSQL_UNIT_OWNER", {"KVZ_BODY_CONSTRUCTS", "KVZ_BODY_CONSTRUCTS"}},
      {"$$PLSQL_CCFLAGS", {"NULL", "NULL"}},
      {"$$PLSQL_CODE_TYPE", {Parameter, Parameter}},
      {"$$PLSQL_OPTIMIZE_LEVEL", {Parameter, Parameter}},
      {"$$PLSCOPE_SETTINGS", {Parameter, Parameter}},
      {"$$PLSQL_WARNINGS", {Parameter, Parameter}},
      {"$$NLS_LENGTH_SEMANTICS", {Parameter, Parameter}},
      {"$$PLSQL_DEBUG", {Parameter, Parameter}},
      {"$$PERMIT_92_WRAP_FORMAT", {Parameter, Parameter}},
  };
  ASSERT_EQ(InquiryDirectives().size(), Expected.size());
  for (const TInquiryDirective& D : InquiryDirectives()) {
    SCOPED_TRACE(D.Name);
    ASSERT_TRUE(Expected.count(D.Name)) << "no row for " << D.Name;
    const Row& R = Expected.at(D.Name);
    // Read in lower case, as texts often write it.
    std::string Written = D.Name;
    for (char& C : Written) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    const std::string Store = "  INSERT INTO res (s) VALUES (NVL(TO_CHAR(" + Written + "), 'NULL'));\n";
    const std::string Procedure = "CREATE OR REPLACE PROCEDURE kvz_inquiry IS\nBEGIN\n" + Store + "END;\n/\n";
    const std::string Spec = "CREATE OR REPLACE PACKAGE kvz_inquiry_pkg IS\n  PROCEDURE p;\nEND kvz_inquiry_pkg;\n";
    const std::string Body = "CREATE OR REPLACE PACKAGE BODY kvz_inquiry_pkg IS\n  PROCEDURE p IS\n  BEGIN\n" +
                             Store + "  END p;\nEND kvz_inquiry_pkg;\n";
    c_.executeDirect("SAVEPOINT one_directive");
    if (D.Source == TInquiryDirective::CompilationParameter) {
      EXPECT_EQ(R.InProcedure, Parameter);
      ExpectMarked(Procedure, {"inquiry directive " + Written + " set where the code is compiled at line 3"});
      CreatePartlyTranslatedPackage(
          "KVZ_INQUIRY_PKG", Spec, Body,
          {{"KVZ_INQUIRY_PKG_p", {"inquiry directive " + Written + " set where the code is compiled at line 4"}}});
    } else {
      const std::string PG = g_TranslateOraSqlToPG(Procedure);
      ASSERT_NE(PG, Procedure) << LastTranslationFailure();
      Execute(PG);
      Execute("SELECT kvz_inquiry()");
      CreatePackage("KVZ_INQUIRY_PKG", Spec, Body);
      Execute("SELECT kvz_inquiry_pkg_p()");
      EXPECT_EQ(Scalar("SELECT string_agg(s, ',' ORDER BY ctid) FROM res"), R.InProcedure + "," + R.InPackage);
    }
    c_.executeDirect("ROLLBACK TO SAVEPOINT one_directive");
  }
}

// The owner is the schema the unit is created in, named as Oracle names it: a schema PostgreSQL folded to lower case
// in capitals, one created with a quoted mixed-case name as it is written; before a log-in, when no server tells
// it, marked. A condition of $IF on it is left to the translator, which cannot decide it, and marked; one on the
// flags' own text reads NULL.
TEST_F(BodyConstructsTest, TheUnitsOwnerIsItsSchema) {
  c_.executeDirect("CREATE SCHEMA \"Kvz_Mixed\"");
  c_.executeDirect("SET LOCAL search_path TO \"Kvz_Mixed\", kvz_body_constructs");
  const std::string PG = g_TranslateOraSqlToPG(
      "CREATE OR REPLACE PROCEDURE kvz_owner IS\nBEGIN\n"
      "  INSERT INTO res (s) VALUES (lower($$PLSQL_UNIT_OWNER) || '.' || lower($$plsql_unit) || '.x');\n"
      "  INSERT INTO res (s) VALUES ($$plsql_unit_owner);\nEND;\n/\n");
  ASSERT_EQ(PG.find("not translated"), std::string::npos) << PG;
  Execute(PG);
  EXPECT_EQ(Scalar("SELECT n.nspname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                   "WHERE p.proname = 'kvz_owner'"),
            "Kvz_Mixed");
  Execute("SELECT kvz_owner()");
  EXPECT_EQ(Scalar("SELECT string_agg(s, ',' ORDER BY ctid) FROM res"), "kvz_mixed.kvz_owner.x,Kvz_Mixed");
  c_.executeDirect("SET LOCAL search_path TO kvz_body_constructs");
  ExpectMarked({
      {"a condition on the owner",
       "CREATE OR REPLACE PROCEDURE kvz_owner_cc IS\nBEGIN\n  $IF $$PLSQL_UNIT_OWNER = 'APP' $THEN\n"
       "    INSERT INTO res (s) VALUES ('app');\n  $END\n  NULL;\nEND;\n/\n",
       {"condition of $IF reading $$plsql_unit_owner, the schema the unit is created in, which the parser is not "
        "told at line 3"}},
  });
  {
    // Before a log-in no server tells the schema.
    SessionConnection NoSession(nullptr);
    ExpectMarked("CREATE OR REPLACE PROCEDURE kvz_owner_out IS\nBEGIN\n"
                 "  INSERT INTO res (s) VALUES ($$plsql_unit_owner);\nEND;\n/\n",
                 {"inquiry directive $$plsql_unit_owner naming the schema the unit is created in, which only the "
                  "server it is created on tells at line 3"});
  }
  c_.executeDirect("DELETE FROM res");
  ExpectOraclesResults({
      {"a condition on the flags' own text",
       "BEGIN\n  $IF $$PLSQL_CCFLAGS IS NULL $THEN\n    INSERT INTO res (s) VALUES ('no flags');\n  $END\nEND;",
       "SELECT s FROM res", "no flags"},
  });
}
