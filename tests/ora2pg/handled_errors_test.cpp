// What a handler reads of the error it took, and routines nested in a block, run on the test server through the
// start-up's hook over a real parser agent: each case gives Oracle's documented value.

#include "server_translation.h"

namespace {

class HandledErrorsTest : public ServerTranslationTest {
protected:
  HandledErrorsTest() : ServerTranslationTest("ora2pg-handled") {}
  void SetUp() override {
    StartOnSchema("kvz_handled_errors");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE emp (empno numeric PRIMARY KEY, ename varchar(20) NOT NULL, sal numeric(10,2) "
                     "CONSTRAINT sal_positive CHECK (sal > 0))");
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith', 800), (2, 'Jones', 1250.50)");
    c_.executeDirect("CREATE TABLE bonus (empno numeric CONSTRAINT fk_bonus_emp REFERENCES emp, amount numeric)");
    c_.executeDirect("INSERT INTO bonus VALUES (1, 100)");
    c_.executeDirect("CREATE TABLE res (s varchar(200), n numeric)");
  }
  // A block whose Failing statement raises an error the handler of Names takes, storing what Reads gives.
  static std::string Handled(const std::string& Failing, const std::string& Names = "OTHERS",
                             const std::string& Reads = "SQLCODE", const std::string& Declarations = "") {
    return "DECLARE\n  n NUMBER;\n  v VARCHAR2(3);\n  b VARCHAR2(3 BYTE);\n  e_mine EXCEPTION;\n" + Declarations +
           "BEGIN\n  " + Failing + ";\nEXCEPTION\n  WHEN " + Names + " THEN\n    INSERT INTO res (s) VALUES (" +
           Reads + ");\nEND;";
  }
};

const char* const kS = "SELECT string_agg(s, ',') FROM res";

// SQLCODE under a handler of errors of several numbers is Oracle's number of the error that came, the number of the
// text SQLERRM gives beside it.
TEST_F(HandledErrorsTest, SqlcodeIsTheNumberOfTheErrorTaken) {
  const std::string Child = "PRAGMA EXCEPTION_INIT(e_child, -2292);\n";
  ExpectOraclesResults({
      {"no data found", Handled("SELECT empno INTO n FROM emp WHERE empno = 9"), kS, "100"},
      {"too many rows", Handled("SELECT empno INTO n FROM emp"), kS, "-1422"},
      {"one of two named", Handled("SELECT empno INTO n FROM emp", "NO_DATA_FOUND OR TOO_MANY_ROWS"), kS, "-1422"},
      {"the other of two named", Handled("SELECT empno INTO n FROM emp WHERE empno = 9", "TOO_MANY_ROWS OR NO_DATA_FOUND"),
       kS, "100"},
      {"a zero divisor", Handled("n := 1 / 0"), kS, "-1476"},
      {"a text that is no number, in PL/SQL", Handled("n := TO_NUMBER('abc')"), kS, "-6502"},
      {"a text that is no number, in SQL", Handled("SELECT TO_NUMBER('abc') INTO n FROM dual"), kS, "-1722"},
      {"more bytes than the variable holds", Handled("b := 'ăîș'"), kS, "-6502"},
      {"a unique key", Handled("INSERT INTO emp (empno, ename) VALUES (1, 'Adams')"), kS, "-1"},
      {"a child without its parent", Handled("INSERT INTO bonus VALUES (7, 1)"), kS, "-2291"},
      {"a parent with children", Handled("DELETE FROM emp WHERE empno = 1"), kS, "-2292"},
      {"a parent's key changed under its children", Handled("UPDATE emp SET empno = 5 WHERE empno = 1"), kS, "-2292"},
      {"an exception of the text's own", Handled("RAISE e_mine"), kS, "1"},
      {"an application error", Handled("RAISE_APPLICATION_ERROR(-20042, 'too late')"), kS, "-20042"},
      {"an exception named for an Oracle error",
       Handled("DELETE FROM emp WHERE empno = 1", "e_child OR NO_DATA_FOUND", "SQLCODE",
               "  e_child EXCEPTION;\n  " + Child),
       kS, "-2292"},
      {"number and text together", Handled("DELETE FROM emp WHERE empno = 1", "OTHERS", "SQLCODE || ' ' || SQLERRM"),
       kS, "-2292 ORA-02292: integrity constraint (KVZ_HANDLED_ERRORS.FK_BONUS_EMP) violated - child record found"},
      {"a child's text", Handled("INSERT INTO bonus VALUES (7, 1)", "OTHERS", "SQLERRM"), kS,
       "ORA-02291: integrity constraint (KVZ_HANDLED_ERRORS.FK_BONUS_EMP) violated - parent key not found"},
      {"tested by its number",
       "BEGIN\n  DELETE FROM emp WHERE empno = 1;\nEXCEPTION\n  WHEN OTHERS THEN\n    IF SQLCODE = -2292 THEN\n"
       "      INSERT INTO res (s) VALUES ('has bonus');\n    ELSE\n      RAISE;\n    END IF;\nEND;",
       kS, "has bonus"},
      {"the handler's own error, after an inner one handled",
       "DECLARE\n  n NUMBER;\nBEGIN\n  n := 1 / 0;\nEXCEPTION\n  WHEN OTHERS THEN\n    BEGIN\n"
       "      RAISE NO_DATA_FOUND;\n    EXCEPTION\n      WHEN OTHERS THEN\n        INSERT INTO res (s) VALUES (SQLCODE);\n"
       "    END;\n    INSERT INTO res (s) VALUES (SQLCODE);\nEND;",
       kS, "100,-1476"},
      {"in a routine's handler, kept in a variable",
       "DECLARE\n  PROCEDURE run IS\n    c NUMBER;\n  BEGIN\n    DELETE FROM emp WHERE empno = 1;\n  EXCEPTION\n"
       "    WHEN OTHERS THEN\n      c := SQLCODE;\n      INSERT INTO res (s) VALUES (c);\n  END;\nBEGIN\n  run;\nEND;",
       kS, "-2292"},
      {"outside a handler", "BEGIN\n  INSERT INTO res (s) VALUES (SQLCODE);\nEND;", kS, "0"},
  });
}

// An error whose Oracle number is not known here is not given a number: reading its SQLCODE raises it again, so the
// block fails with PostgreSQL's error instead of going on with a number Oracle would not give. SQLERRM alone still
// reads PostgreSQL's text of it.
TEST_F(HandledErrorsTest, AnErrorWithoutAnOracleNumberIsRaisedAgainWhereSqlcodeReadsIt) {
  const std::string PG = g_TranslateOraSqlToPG(Handled("UPDATE emp SET sal = -1 WHERE empno = 1"));
  c_.executeDirect("SAVEPOINT unknown");
  std::string Error;
  try {
    c_.executeDirect(PG);
  } catch (const std::exception& E) {
    Error = E.what();
  }
  c_.executeDirect("ROLLBACK TO SAVEPOINT unknown");
  ASSERT_FALSE(Error.empty()) << PG;
  EXPECT_NE(Error.find("sal_positive"), std::string::npos) << Error << "\n" << PG;
  ExpectOraclesResults({
      {"SQLERRM of it", Handled("UPDATE emp SET sal = -1 WHERE empno = 1", "OTHERS", "SQLERRM"), kS,
       "new row for relation \"emp\" violates check constraint \"sal_positive\""},
  });
}

}  // namespace
