// Spellings of ordinary code met in real PL/SQL that the translator reads as the constructs it already proves:
// each run on the test server gives Oracle's documented value.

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
