// Pipelined functions and the collections TABLE() reads in FROM, run on the test server through the start-up's
// translator part over a real parser agent: the rows come in Oracle's order with Oracle's values, none where Oracle
// gives none; a shape without a faithful form is marked.

#include "server_translation.h"

namespace {

class SetFunctionsTest : public ServerTranslationTest {
protected:
  SetFunctionsTest() : ServerTranslationTest("ora2pg-setf") {}
  void SetUp() override {
    StartOnSchema("kvz_set_functions");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE res (s varchar(200), n numeric)");
    c_.executeDirect("CREATE TABLE emp (id numeric PRIMARY KEY, name varchar(30), sal numeric)");
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Ann', 100), (2, 'Bo', 200), (3, 'Cy', 300)");
  }
};

const char* const kPipedSpec =
    "PACKAGE pipes IS\n"
    "  TYPE t_num IS TABLE OF NUMBER;\n"
    "  TYPE t_txt IS TABLE OF VARCHAR2(20);\n"
    "  TYPE r_emp IS RECORD (id NUMBER, name VARCHAR2(30));\n"
    "  TYPE t_emp IS TABLE OF r_emp;\n"
    "  FUNCTION nums(n NUMBER) RETURN t_num PIPELINED;\n"
    "  FUNCTION quarters(n NUMBER) RETURN t_txt PIPELINED;\n"
    "  FUNCTION emps(p_min NUMBER) RETURN t_emp PIPELINED;\n"
    "  FUNCTION until_missing(p_last NUMBER) RETURN t_num PIPELINED;\n"
    "  FUNCTION read_back(n NUMBER) RETURN VARCHAR2;\n"
    "  PROCEDURE log_emps(p_min NUMBER);\n"
    "END pipes;";

const char* const kPipedBody =
    "PACKAGE BODY pipes IS\n"
    "  FUNCTION nums(n NUMBER) RETURN t_num PIPELINED IS\n"
    "  BEGIN\n"
    "    FOR i IN REVERSE 1 .. n LOOP\n"
    "      PIPE ROW(i * 10);\n"
    "    END LOOP;\n"
    "    RETURN;\n"
    "  END;\n"
    "  FUNCTION quarters(n NUMBER) RETURN t_txt PIPELINED IS\n"
    "  BEGIN\n"
    "    FOR i IN 1 .. n LOOP\n"
    "      PIPE ROW(i / 4);\n"
    "    END LOOP;\n"
    "  END;\n"
    "  FUNCTION emps(p_min NUMBER) RETURN t_emp PIPELINED IS\n"
    "    r r_emp;\n"
    "  BEGIN\n"
    "    FOR e IN (SELECT id, name FROM emp WHERE sal >= p_min ORDER BY id DESC) LOOP\n"
    "      r.id := e.id;\n"
    "      r.name := UPPER(e.name);\n"
    "      PIPE ROW(r);\n"
    "    END LOOP;\n"
    "    RETURN;\n"
    "  END;\n"
    "  FUNCTION until_missing(p_last NUMBER) RETURN t_num PIPELINED IS\n"
    "    v NUMBER;\n"
    "  BEGIN\n"
    "    FOR i IN 1 .. p_last LOOP\n"
    "      SELECT sal INTO v FROM emp WHERE id = i;\n"
    "      PIPE ROW(v);\n"
    "    END LOOP;\n"
    "  END;\n"
    "  FUNCTION read_back(n NUMBER) RETURN VARCHAR2 IS\n"
    "    s VARCHAR2(200);\n"
    "    c NUMBER;\n"
    "  BEGIN\n"
    "    FOR r IN (SELECT column_value FROM TABLE(pipes.nums(n))) LOOP\n"
    "      s := s || r.column_value || ',';\n"
    "    END LOOP;\n"
    "    SELECT COUNT(*) INTO c FROM TABLE(nums(n)) WHERE column_value > 15;\n"
    "    RETURN NVL(s, 'none') || c;\n"
    "  END;\n"
    "  PROCEDURE log_emps(p_min NUMBER) IS\n"
    "  BEGIN\n"    "    INSERT INTO res (s, n) SELECT e.name, n.column_value FROM emp e JOIN TABLE(pipes.nums(2)) n\n"
    "      ON n.column_value = e.id * 10;\n"
    "    INSERT INTO res (s, n) SELECT e.name, e.id FROM TABLE(pipes.emps(p_min)) e WHERE e.id < 3;\n"
    "    INSERT INTO res (s, n) SELECT LISTAGG(column_value, ';') WITHIN GROUP (ORDER BY column_value), COUNT(*)\n"
    "      FROM TABLE(pipes.quarters(p_min / 100));\n"
    "  END;\n"
    "END pipes;";

}  // namespace

// A pipelined function is a set-returning one: PIPE ROW gives its rows in the order piped, RETURN ends them, and
// TABLE(pkg.f(...)) in FROM reads them as rows of COLUMN_VALUE or of the record's fields; none for a function that
// pipes none. NO_DATA_FOUND raised in it ends its rows, as a query reading it takes it in Oracle.
TEST_F(SetFunctionsTest, APipelinedFunctionsRowsAreReadByTable) {
  CreatePackage("PIPES", kPipedSpec, kPipedBody);
  const struct {
    const char* Name;
    std::string Query, Oracle;
  } Cases[] = {
      {"rows of numbers in the order piped", "SELECT kvz_result FROM PIPES_read_back(NULL, 3)", "30,20,10,2"},
      {"no rows piped", "SELECT kvz_result FROM PIPES_read_back(NULL, 0)", "none0"},
      {"numbers piped as text are Oracle's texts of them",
       "SELECT string_agg(q, '|') FROM PIPES_quarters(NULL, 4) q", ".25|.5|.75|1"},
      {"rows of a record's fields", "SELECT string_agg(id || name, ',') FROM PIPES_emps(NULL, 150)", "3CY,2BO"},
      {"NO_DATA_FOUND ends the rows piped before it",
       "SELECT string_agg(trim_scale(v)::text, ',') FROM PIPES_until_missing(NULL, 5) v", "100,200,300"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Scalar(C.Query), C.Oracle) << C.Name;
  Execute("SELECT PIPES_log_emps(150)");
  // Another text reads the functions the server holds.
  const std::string PG = g_TranslateOraSqlToPG(
      "CREATE OR REPLACE FUNCTION kvz_piped_sum(n NUMBER) RETURN VARCHAR2 IS\n  s NUMBER;\n  t VARCHAR2(100);\n"
      "BEGIN\n  SELECT SUM(column_value) INTO s FROM TABLE(pipes.nums(n)) WHERE column_value > 10;\n"
      "  FOR r IN (SELECT e.name FROM TABLE(pipes.emps(0)) e) LOOP\n    t := t || r.name;\n  END LOOP;\n"
      "  RETURN s || ':' || t;\nEND;\n/\n");
  ASSERT_NE(PG.find("pipes_nums"), std::string::npos) << LastTranslationFailure();
  Execute(PG);
  EXPECT_EQ(Scalar("SELECT kvz_result FROM kvz_piped_sum(NULL, 3)"), "50:CYBOANN");
  EXPECT_EQ(Scalar("SELECT string_agg(s || ':' || trim_scale(n), ',' ORDER BY s COLLATE \"C\") FROM res"),
            ".25;.5:2,Ann:10,BO:2,Bo:20");
}

// A standalone pipelined function of Oracle's own list type, read by a routine of the same text.
TEST_F(SetFunctionsTest, AStandalonePipelinedFunctionIsReadByTable) {
  const std::string PG = g_TranslateOraSqlToPG(
      "CREATE OR REPLACE FUNCTION kvz_ids(p_from NUMBER) RETURN sys.odcinumberlist PIPELINED IS\nBEGIN\n"
      "  FOR r IN (SELECT id FROM emp WHERE id >= p_from ORDER BY id DESC) LOOP\n    PIPE ROW (r.id);\n"
      "  END LOOP;\n  RETURN;\nEND;\n/\n"
      "CREATE OR REPLACE PROCEDURE kvz_log_ids(p_from NUMBER) IS\nBEGIN\n"
      "  FOR r IN (SELECT t.column_value v FROM TABLE(kvz_ids(p_from)) t) LOOP\n"
      "    INSERT INTO res (s, n) VALUES ('id', r.v);\n  END LOOP;\n"
      "  INSERT INTO res (s, n) SELECT 'sum', SUM(column_value) FROM TABLE(kvz_ids(p_from));\nEND;\n/\n");
  ASSERT_NE(PG.find("RETURNS SETOF"), std::string::npos) << LastTranslationFailure();
  Execute(PG);
  Execute("SELECT kvz_log_ids(2)");
  EXPECT_EQ(Scalar("SELECT string_agg(s || trim_scale(n), ',') FROM res"), "id3,id2,sum5");
  Execute("SELECT kvz_log_ids(4)");
  EXPECT_EQ(Scalar("SELECT string_agg(s || coalesce(trim_scale(n)::text, '-'), ',') FROM res"),
            "id3,id2,sum5,sum-");
}

// Shapes Oracle takes that PostgreSQL has no faithful form for here stay marked.
TEST_F(SetFunctionsTest, APipelinedShapeWithoutAFaithfulFormIsMarked) {
  ExpectMarked({
      {"an OUT parameter of a pipelined function",
       "CREATE OR REPLACE PACKAGE BODY p_out IS\n"
       "  TYPE t_num IS TABLE OF NUMBER;\n"
       "  FUNCTION f(n OUT NUMBER) RETURN t_num PIPELINED IS\n  BEGIN\n    n := 1;\n    PIPE ROW(1);\n  END;\n"
       "END p_out;",
       {"OUT parameter n of a PIPELINED function at line 3"}},
      {"a pipelined function of a type that is no collection",
       "CREATE OR REPLACE FUNCTION f_scalar RETURN NUMBER PIPELINED IS\nBEGIN\n  PIPE ROW(1);\nEND;",
       {"PIPELINED function returning NUMBER, no collection of rows at line 1"}},
  });
}

// TABLE(v) of a collection of records reads its elements as rows of their fields, in their order; of an empty one,
// none. A field is of the kind its record type declares, whatever a table of the same names on the server holds.
TEST_F(SetFunctionsTest, ACollectionOfRecordsIsReadAsRowsOfItsFields) {
  c_.executeDirect("CREATE TABLE t (k varchar(10), d varchar(10))");
  ExpectOraclesResults({
      {"a record type's elements read in order",
       "DECLARE\n  TYPE r_pair IS RECORD (k NUMBER, v VARCHAR2(10));\n  TYPE t_pairs IS TABLE OF r_pair;\n"
       "  l t_pairs := t_pairs();\n  r r_pair;\n  n NUMBER;\nBEGIN\n"
       "  FOR i IN 1 .. 3 LOOP\n    r.k := 4 - i;\n    r.v := 'v' || i;\n    l.EXTEND;\n    l(l.LAST) := r;\n"
       "  END LOOP;\n"
       "  FOR x IN (SELECT t.k, t.v FROM TABLE(l) t) LOOP\n"
       "    INSERT INTO res (s, n) VALUES (x.v, x.k);\n  END LOOP;\n"
       "  l.DELETE;\n  SELECT COUNT(*) INTO n FROM TABLE(l);\n  INSERT INTO res (s, n) VALUES ('none', n);\nEND;",
       "SELECT string_agg(s || ':' || trim_scale(n), ',') FROM res", "v1:3,v2:2,v3:1,none:0"},
      {"a table's rows collected and read back",
       "DECLARE\n  TYPE t_emps IS TABLE OF emp%ROWTYPE;\n  l t_emps;\n  s VARCHAR2(100);\nBEGIN\n"
       "  l := t_emps();\n"
       "  FOR e IN (SELECT * FROM emp ORDER BY sal DESC) LOOP\n    l.EXTEND;\n    l(l.LAST) := e;\n  END LOOP;\n"
       "  FOR x IN (SELECT name FROM TABLE(l)) LOOP\n    s := s || x.name || ',';\n  END LOOP;\n"
       "  INSERT INTO res (s, n) VALUES (s, l.COUNT);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "Cy,Bo,Ann,:3"},
      {"fields compared and added to as their record type declares them: of the rows, qualified or not, and of a "
       "record variable",
       "DECLARE\n  TYPE r_pair IS RECORD (k NUMBER, d DATE);\n  TYPE t_pairs IS TABLE OF r_pair;\n"
       "  l t_pairs := t_pairs();\n  r r_pair;\n  n NUMBER;\n  m NUMBER;\n  s VARCHAR2(30);\nBEGIN\n"
       "  FOR i IN 1 .. 3 LOOP\n    r.k := i * 9;\n    r.d := DATE '2026-01-31' + i;\n    l.EXTEND;\n"
       "    l(l.LAST) := r;\n  END LOOP;\n"
       "  SELECT COUNT(*) INTO n FROM TABLE(l) t WHERE t.k < 10;\n"
       "  SELECT MAX(k) INTO m FROM TABLE(l) WHERE k + 1 > 10 AND d - 1 < DATE '2026-02-02';\n"
       "  SELECT TO_CHAR(r.d + 1, 'YYYY-MM-DD') INTO s FROM dual;\n"
       "  INSERT INTO res (s, n) VALUES (s, n * 100 + m);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "2026-02-04:118"},
      {"a field named as a variable of the block: the query reads the field",
       "DECLARE\n  TYPE r_pair IS RECORD (k NUMBER, v VARCHAR2(10));\n  TYPE t_pairs IS TABLE OF r_pair;\n"
       "  l t_pairs := t_pairs();\n  r r_pair;\n  k NUMBER := 100;\n  n NUMBER;\nBEGIN\n"
       "  FOR i IN 1 .. 3 LOOP\n    r.k := i;\n    l.EXTEND;\n    l(l.LAST) := r;\n  END LOOP;\n"
       "  SELECT SUM(k) INTO n FROM TABLE(l);\n  INSERT INTO res (s, n) VALUES ('sum', n + k);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "sum:106"},
  });
}

// TABLE() of a collection built in place reads its elements as rows of COLUMN_VALUE, standing alone or joined.
TEST_F(SetFunctionsTest, ACollectionBuiltInPlaceIsReadAsATable) {
  ExpectOraclesResults({
      {"Oracle's list of numbers joined, and a declared list in a sub-query",
       "DECLARE\n  TYPE t_num IS TABLE OF NUMBER;\n  s VARCHAR2(100);\n  n NUMBER;\nBEGIN\n"
       "  SELECT LISTAGG(e.name, ',') WITHIN GROUP (ORDER BY x.column_value DESC) INTO s\n"
       "    FROM emp e JOIN TABLE(sys.odcinumberlist(3, 1)) x ON x.column_value = e.id;\n"
       "  SELECT SUM(sal) INTO n FROM emp WHERE id IN (SELECT column_value FROM TABLE(t_num(1, 2)));\n"
       "  INSERT INTO res (s, n) VALUES (s, n);\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "Cy,Ann:300"},
  });
}
