// Oracle's implicit conversions between texts and numbers, run on the test server: a text compared with a number is
// read as a number, and a number or a date given to a text is Oracle's text of it.

#include "server_translation.h"

namespace {

class ImplicitConversionsTest : public ServerTranslationTest {
protected:
  ImplicitConversionsTest() : ServerTranslationTest("ora2pg-conversions") {}
  // The session's connection, as the login makes it: the translator reads the kinds of its columns there.
  void SetUp() override {
    StartOnSchema("kvz_implicit_conversions");
    if (HasFatalFailure()) return;
    g_CurrentConnection = &c_;
    c_.executeDirect("CREATE TABLE emp (empno numeric PRIMARY KEY, ename varchar(20), code varchar(10), "
                     "sal numeric(10,2), hired timestamp(0))");
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith', '007', 2.50, '2024-03-05'), "
                     "(2, 'Jones', '12', 1250.50, '2023-11-20')");
    c_.executeDirect("CREATE TABLE res (s varchar(200), n numeric)");
  }
  void TearDown() override {
    g_CurrentConnection = nullptr;
    ServerTranslationTest::TearDown();
  }
  // A PL/SQL block that stores in res.s the text its condition chooses.
  static std::string Chosen(const std::string& Declarations, const std::string& Condition) {
    return "DECLARE\n" + Declarations + "BEGIN\n  IF " + Condition +
           " THEN\n    INSERT INTO res (s) VALUES ('yes');\n  ELSE\n    INSERT INTO res (s) VALUES ('no');\n"
           "  END IF;\nEND;";
  }
  // A PL/SQL block that gives s a value, which it stores.
  static std::string Given(const std::string& Declarations, const std::string& Statements) {
    return "DECLARE\n  s VARCHAR2(60);\n" + Declarations + "BEGIN\n" + Statements +
           "\n  INSERT INTO res (s) VALUES (s);\nEND;";
  }
  static constexpr const char* kText = "SELECT coalesce(s, 'NULL') FROM res";
};

}  // namespace

// Oracle compares a text with a number as numbers: '00' equals 0 and '10' is greater than 9, in PL/SQL conditions
// and in SQL, whatever the comparison, BETWEEN, IN, PL/SQL's CASE or DECODE compares.
TEST_F(ImplicitConversionsTest, ATextComparedWithANumberIsReadAsANumber) {
  const std::string V = "  v VARCHAR2(10) := '00';\n", Ten = "  v VARCHAR2(10) := '10';\n";
  ExpectOraclesResults({
      {"= 0", Chosen(V, "v = 0"), kText, "yes"},
      {"0 = on the right", Chosen(V, "0 = v"), kText, "yes"},
      {"> 9", Chosen(Ten, "v > 9"), kText, "yes"},
      {"< 9", Chosen(Ten, "v < 9"), kText, "no"},
      {">= and <=", Chosen(Ten, "v >= 10 AND v <= 10.0"), kText, "yes"},
      {"<> and !=", Chosen("  v VARCHAR2(10) := '2.50';\n", "v <> 2.5 OR v != 2.5"), kText, "no"},
      {"with a number variable", Chosen(Ten + "  n NUMBER := 9;\n", "v > n"), kText, "yes"},
      {"a CHAR variable", Chosen("  v CHAR(4) := '7';\n", "v = 7"), kText, "yes"},
      {"BETWEEN", Chosen(Ten, "v BETWEEN 9 AND 11"), kText, "yes"},
      {"NOT BETWEEN", Chosen(Ten, "v NOT BETWEEN 9 AND 11"), kText, "no"},
      {"IN", Chosen("  v VARCHAR2(10) := '01';\n", "v IN (1, 2)"), kText, "yes"},
      {"NOT IN", Chosen("  v VARCHAR2(10) := '01';\n", "v NOT IN (1, 2)"), kText, "no"},
      {"NVL of a text", Chosen("  v VARCHAR2(10);\n", "NVL(v, 0) = 0"), kText, "yes"},
      {"TRIM of a text", Chosen("  v VARCHAR2(10) := ' 010 ';\n", "TRIM(v) = 10"), kText, "yes"},
      {"SUBSTR of a text", Chosen("  v VARCHAR2(10) := 'A9';\n", "SUBSTR(v, 2) < 10"), kText, "yes"},
      {"NULL is no number", Chosen("  v VARCHAR2(10);\n", "v = 0 OR v <> 0"), kText, "no"},
      {"a text column in SQL", "SELECT ename FROM emp WHERE code = 7", "", "Smith"},
      {"a text column, > in SQL", "SELECT count(*) FROM emp WHERE code > 9", "", "1"},
      {"a text column in a block",
       "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT empno INTO n FROM emp WHERE code = 12;\n"
       "  INSERT INTO res (n) VALUES (n);\nEND;",
       "SELECT n::text FROM res", "2"},
      {"a text variable against a number column",
       "DECLARE\n  v VARCHAR2(10) := '02';\n  n NUMBER;\nBEGIN\n  SELECT count(*) INTO n FROM emp WHERE empno = v;\n"
       "  INSERT INTO res (n) VALUES (n);\nEND;",
       "SELECT n::text FROM res", "1"},
      {"a CASE expression's selector", Given(Ten, "  s := CASE v WHEN 10 THEN 'ten' ELSE 'other' END;"), kText, "ten"},
      {"a CASE statement's selector",
       Given(Ten, "  CASE v\n    WHEN 10 THEN s := 'ten';\n    ELSE s := 'other';\n  END CASE;"), kText, "ten"},
      {"DECODE of a text by numbers", "SELECT DECODE(code, 7, 'seven', 12, 'twelve', 'other') FROM emp WHERE empno = 1",
       "", "seven"},
      {"DECODE of a number by texts: Oracle's text of it",
       "SELECT DECODE(sal * 2, '5', 'five', 'other') FROM emp WHERE empno = 1", "", "five"},
      {"DECODE of a number by a text of other digits",
       "SELECT DECODE(sal * 2, '5.00', 'five', 'other') FROM emp WHERE empno = 1", "", "other"},
  });
}

// A text that holds no number fails the comparison: in a PL/SQL condition with VALUE_ERROR (ORA-06502), in SQL with
// INVALID_NUMBER (ORA-01722). A date compared with a text variable is read in the session's date format, and a
// TIMESTAMP given to a text written in the session's timestamp format: both marked.
TEST_F(ImplicitConversionsTest, ATextThatIsNoNumberFailsAsOraclesConversionFails) {
  c_.executeDirect("INSERT INTO emp VALUES (3, 'Brown', 'A1', 10, NULL)");
  ExpectOraclesResults({
      {"in a PL/SQL condition",
       "DECLARE\n  v VARCHAR2(10) := 'x1';\nBEGIN\n  IF v = 0 THEN\n    NULL;\n  END IF;\nEXCEPTION\n"
       "  WHEN VALUE_ERROR THEN\n    INSERT INTO res (s) VALUES (SQLERRM);\nEND;",
       kText, "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
      {"in SQL",
       "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT count(*) INTO n FROM emp WHERE code = 7;\nEXCEPTION\n"
       "  WHEN INVALID_NUMBER THEN\n    INSERT INTO res (s) VALUES ('invalid number');\nEND;",
       kText, "invalid number"},
  });
  ExpectMarked("DECLARE\n  s VARCHAR2(40);\n  t TIMESTAMP := SYSTIMESTAMP;\nBEGIN\n  s := t;\nEND;",
               {"TIMESTAMP given to a text at line 5"});
  ExpectMarked("DECLARE\n  v VARCHAR2(10) := '05.03.2024';\n  d DATE := SYSDATE;\nBEGIN\n  IF d > v THEN\n"
               "    NULL;\n  END IF;\nEND;",
               {"comparison of a date with the text v at line 5"});
}

// Oracle writes a number given to a text without the zeros of its scale and without a zero before the point, and a
// date in the session's format: to a variable, a record's field, a package variable, an OUT parameter, a column
// inserted or updated. A text given to a number is read as one.
TEST_F(ImplicitConversionsTest, ANumberGivenToATextIsOraclesTextOfIt) {
  const std::string N = "  amt NUMBER(10,2) := 5;\n";
  ExpectOraclesResults({
      {"a NUMBER(10,2) variable", Given(N, "  s := amt;"), kText, "5"},
      {"a product of a scaled column",
       Given("", "  SELECT sal INTO s FROM emp WHERE empno = 2;\n  s := NULL;\n"
                 "  FOR r IN (SELECT sal FROM emp WHERE empno = 1) LOOP\n    s := r.sal * 2;\n  END LOOP;"),
       kText, "5"},
      {"a fraction", Given("", "  s := 0.5;"), kText, ".5"},
      {"a negative fraction", Given(N, "  s := -amt / 20;"), kText, "-.25"},
      {"a literal with zeros", Given("", "  s := 12.50;"), kText, "12.5"},
      {"a text's initial value", "DECLARE\n  s VARCHAR2(60) := 12.50;\nBEGIN\n  INSERT INTO res (s) VALUES (s);\nEND;",
       kText, "12.5"},
      {"selected into a text", Given("  k NUMBER;\n", "  SELECT sal * 2, empno INTO s, k FROM emp WHERE empno = 1;"),
       kText, "5"},
      {"fetched into a text",
       Given("  CURSOR c IS SELECT ename, sal * 2 FROM emp WHERE empno = 1;\n  e VARCHAR2(20);\n",
             "  OPEN c;\n  FETCH c INTO e, s;\n  FETCH c INTO e, s;\n  CLOSE c;"),
       kText, "5"},
      {"a date", Given("  d DATE := DATE '2024-03-05';\n", "  s := d;"), kText, "05.03.2024"},
      {"a %ROWTYPE record's text field",
       "DECLARE\n  r emp%ROWTYPE;\nBEGIN\n  SELECT * INTO r FROM emp WHERE empno = 1;\n  r.code := 1.50;\n"
       "  INSERT INTO res (s) VALUES (r.code);\nEND;",
       kText, "1.5"},
      {"a text column inserted", "DECLARE\n" + N + "BEGIN\n  INSERT INTO res (s, n) VALUES (amt * 1.00, 1);\nEND;",
       kText, "5"},
      {"a text column inserted from a query",
       "INSERT INTO res (s) SELECT sal * 2 FROM emp WHERE empno = 1 UNION ALL SELECT sal FROM emp WHERE empno = 2",
       "SELECT string_agg(s, ',' ORDER BY s) FROM res", "1250.5,5"},
      {"a text column updated",
       "DECLARE\n" + N + "BEGIN\n  INSERT INTO res (n) VALUES (1);\n  UPDATE res SET s = amt / 10 WHERE n = 1;\nEND;",
       kText, ".5"},
      {"MERGE inserting into a text column",
       "MERGE INTO res r USING (SELECT 1 id FROM dual) x ON (r.n = x.id)\n"
       "WHEN NOT MATCHED THEN INSERT (s, n) VALUES (2.50 * 2, x.id)",
       kText, "5"},
      {"MERGE updating a text column",
       "BEGIN\n  INSERT INTO res (n) VALUES (1);\n  MERGE INTO res r USING (SELECT 1 id FROM dual) x ON (r.n = x.id)\n"
       "  WHEN MATCHED THEN UPDATE SET r.s = 0.50;\nEND;",
       kText, ".5"},
      {"a text given to a number", "DECLARE\n  v VARCHAR2(10) := ' 12.50';\n  n NUMBER;\nBEGIN\n  n := v;\n"
                                   "  INSERT INTO res (n) VALUES (n);\nEND;",
       "SELECT trim_scale(n)::text FROM res", "12.5"},
      {"a text that is no number given to a number",
       "DECLARE\n  v VARCHAR2(10) := '1,5';\n  n NUMBER;\nBEGIN\n  n := v;\nEXCEPTION\n  WHEN VALUE_ERROR THEN\n"
       "    INSERT INTO res (s) VALUES ('value error');\nEND;",
       kText, "value error"},
  });
}

// A package's text variable, a routine's OUT text parameter, a function's text result and a text parameter (its
// argument or its default) given numbers hold Oracle's text of them; a number parameter given a text reads it as a
// number.
TEST_F(ImplicitConversionsTest, PackageTextsGivenNumbersHoldOraclesText) {
  CreatePackage("PKG_T", "PACKAGE pkg_t AS\n  g_s VARCHAR2(20);\n  g_i VARCHAR2(20) := 7.50;\n  PROCEDURE run;\n"
                "END pkg_t;",
                "PACKAGE BODY pkg_t AS\n  PROCEDURE half(p NUMBER, o OUT VARCHAR2) IS\n  BEGIN\n    o := p / 2;\n"
                "  END;\n  FUNCTION text_of(p NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN p * 1.00;\n  END;\n"
                "  PROCEDURE note(p VARCHAR2, q VARCHAR2 DEFAULT 1.50) IS\n  BEGIN\n"
                "    INSERT INTO res (s) VALUES ('note ' || p || ' ' || q);\n  END;\n"
                "  PROCEDURE twice(p NUMBER) IS\n  BEGIN\n    INSERT INTO res (s) VALUES ('twice ' || p * 2);\n  END;\n"
                "  PROCEDURE run IS\n    v VARCHAR2(20);\n    n NUMBER(10,2) := 4;\n    t VARCHAR2(10) := ' 2.5';\n"
                "  BEGIN\n    g_s := 3 * 1.00;\n    half(1, v);\n"
                "    INSERT INTO res (s) VALUES (g_s || '|' || v || '|' || text_of(2.50) || '|' || g_i);\n"
                "    note(2.50 * 2);\n    note(n, n / 8);\n    twice(t);\n  END;\nEND pkg_t;");
  Execute("SELECT PKG_T_run()");
  EXPECT_EQ(Scalar("SELECT string_agg(s, ',' ORDER BY s) FROM res"),
            "3|.5|2.5|7.5,note 4 .5,note 5 1.5,twice 5");
  // A standalone function.
  Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_tenth(p NUMBER) RETURN VARCHAR2 IS\nBEGIN\n"
                                "  RETURN p / 10;\nEND;"));
  EXPECT_EQ(Scalar("SELECT kvz_result FROM kvz_tenth(NULL, 5)"), ".5");
}

// A CHAR compared with a VARCHAR2 is compared without its blanks filled in, as Oracle compares when either side is
// a VARCHAR2: 'ab' in a CHAR(5) is not 'ab' in a VARCHAR2(5). A CHAR compared with a CHAR or with a literal is
// compared with the blanks of the shorter one filled in. In PL/SQL and in SQL, variables and parameters alike.
TEST_F(ImplicitConversionsTest, ACharComparedWithAVarchar2IsNotFilledWithBlanks) {
  const std::string Declarations =
      "  c CHAR(5) := 'ab';\n  c3 CHAR(3) := 'ab';\n  w VARCHAR2(5) := 'ab';\n  n NUMBER;\n"
      "  FUNCTION same(pc CHAR, pw VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n"
      "    RETURN CASE WHEN pc = pw THEN 'yes' ELSE 'no' END;\n  END;\n";
  const struct {
    const char* Name;
    std::string Condition;
    const char* Oracle;
  } Cases[] = {
      {"CHAR = VARCHAR2", "c = w", "no"},
      {"VARCHAR2 = CHAR", "w = c", "no"},
      {"CHAR <> VARCHAR2", "c <> w", "yes"},
      {"CHAR = VARCHAR2 with the blanks written", "c = w || '   '", "yes"},
      {"CHAR = CHAR of another length", "c = c3", "yes"},
      {"CHAR = literal", "c = 'ab'", "yes"},
      {"literal = CHAR", "'ab ' = c", "yes"},
      {"CHAR IN a list of VARCHAR2", "c IN (w, 'x')", "no"},
      {"CHAR parameter = VARCHAR2 parameter", "same('ab', 'ab') = 'yes'", "yes"},
      {"a CHAR(5) argument = VARCHAR2 parameter", "same(c, w) = 'yes'", "no"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    ExpectOraclesResults({{C.Name, Chosen(Declarations, C.Condition), kText, C.Oracle}});
  }
  ExpectOraclesResults({{"in SQL",
                         "DECLARE\n  c CHAR(5) := 'ab';\n  w VARCHAR2(5) := 'ab';\n  n NUMBER;\nBEGIN\n"
                         "  SELECT COUNT(*) INTO n FROM dual WHERE c = w;\n  INSERT INTO res (n) VALUES (n);\n"
                         "  SELECT COUNT(*) INTO n FROM dual WHERE c = 'ab';\n  INSERT INTO res (n) VALUES (n);\nEND;",
                         "SELECT string_agg(n::text, ',' ORDER BY n) FROM res", "0,1"}});
}
