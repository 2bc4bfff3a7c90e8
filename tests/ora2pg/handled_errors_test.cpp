// What a handler reads of the error it took, and routines nested in a block, run on the test server through the
// start-up's hook over a real parser agent: each case gives Oracle's documented value.

#include "server_translation.h"

namespace {

// The tests share one small schema and one way of looking into a handler: the block under test
// writes what its handler read into res, and a query on res is compared with the value expected of
// Oracle. A handler that is never entered therefore shows up as a missing row, and one that is
// wrongly entered as a different text. The expected values are worked out from the rows inserted
// in SetUp, so a change to those rows changes results in several tests at once.
class HandledErrorsTest : public ServerTranslationTest {
protected:
  HandledErrorsTest() : ServerTranslationTest("ora2pg-handled") {}
  void SetUp() override {
    // The schema's name is part of the expected results: Oracle's texts spell it in upper case
    // before a constraint or table, as in KVZ_HANDLED_ERRORS.FK_BONUS_EMP. Renaming it here means
    // changing those texts too.
    StartOnSchema("kvz_handled_errors");
    // A fatal assertion inside StartOnSchema returns from that function alone, so without this
    // check SetUp would go on to create tables on a server that did not start.
    if (HasFatalFailure()) return;
    // The limits of this table are what the cases run into. ename holds 20 characters, and
    // 'Featherstonehaugh-Smyth' has 23. sal keeps two of its ten digits after the point, which
    // leaves eight before it, so the nine digits of 123456789 do not fit. An INSERT without ename
    // or an UPDATE setting it to NULL breaks NOT NULL, and a sal of -1 breaks the check, whose
    // name has to be given here because the expected text quotes it.
    c_.executeDirect("CREATE TABLE emp (empno numeric PRIMARY KEY, ename varchar(20) NOT NULL, sal numeric(10,2) "
                     "CONSTRAINT sal_positive CHECK (sal > 0))");
    // Two rows are enough for SELECT INTO to find none, one or too many: a sal above 5000 matches
    // nobody, above 1000 Jones alone, above 100 both. The half in 1250.50 also shows whether
    // fractions survive the sums made further down.
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith', 800), (2, 'Jones', 1250.50)");
    // The key names no action for a delete or update, so PostgreSQL refuses to remove or renumber
    // an employee who still has a bonus. One constraint thus gives both errors the tests tell
    // apart: -2291 when the bonus row is at fault, -2292 when the emp row is. Adding a CASCADE
    // would make the second kind disappear.
    c_.executeDirect("CREATE TABLE bonus (empno numeric CONSTRAINT fk_bonus_emp REFERENCES emp, amount numeric)");
    // Employee 1 has a bonus and employee 2 has none, so the cases that need a parent with
    // children delete or renumber employee 1. Numbers 7 and 9 belong to no employee and serve as
    // the missing parent.
    c_.executeDirect("INSERT INTO bonus VALUES (1, 100)");
    // A case stores texts in s and numbers in n, and either may stay NULL. A SQLCODE put into s is
    // turned into text on the way, which is why the expected values are compared as strings such
    // as "-1422".
    c_.executeDirect("CREATE TABLE res (s varchar(200), n numeric)");
  }
  // A block whose Failing statement raises an error the handler of Names takes, storing what Reads gives.
  static std::string Handled(const std::string& Failing, const std::string& Names = "OTHERS",
                             const std::string& Reads = "SQLCODE", const std::string& Declarations = "") {
    // The caller gives Failing without its last semicolon, since one is added here; several
    // statements are passed with semicolons between them. Names goes after WHEN as it stands, so
    // it may be a list joined by OR, and Reads must be an expression that fits in VALUES.
    // Declarations come after the five lines common to all blocks and need their own semicolons
    // and line ends. The common variables are small on purpose: v cannot take the seven letters of
    // 'Popescu', and b holds three bytes while 'ăîș' is three characters but six bytes in UTF-8.
    return "DECLARE\n  n NUMBER;\n  v VARCHAR2(3);\n  b VARCHAR2(3 BYTE);\n  e_mine EXCEPTION;\n" + Declarations +
           "BEGIN\n  " + Failing + ";\nEXCEPTION\n  WHEN " + Names + " THEN\n    INSERT INTO res (s) VALUES (" +
           Reads + ");\nEND;";
  }
};

// Rows whose s is NULL are skipped, and a table without rows gives NULL, not an empty string.
// There is no ORDER BY, so a list such as "100,-1476" relies on the scan returning the rows in the
// order they were inserted. A value stored in n does not appear here.
const char* const kS = "SELECT string_agg(s, ',') FROM res";

// SQLCODE under a handler of errors of several numbers is Oracle's number of the error that came, the number of the
// text SQLERRM gives beside it.
TEST_F(HandledErrorsTest, SqlcodeIsTheNumberOfTheErrorTaken) {
  const std::string Child = "PRAGMA EXCEPTION_INIT(e_child, -2292);\n";
  // A case is a name, the Oracle text, the query on res and the value wanted. Each result lists
  // one case's rows alone, so the cases rely on finding res empty and emp and bonus as SetUp left
  // them. Some numbers are not plain: no data found reads 100 although its text says ORA-01403, an
  // exception the block declares itself reads 1, and SQLCODE outside a handler reads 0. In the
  // loop, i = 0 matches both employees (-1422), i = 1 matches employee 2 alone ("row 2") and i = 2
  // matches nobody (100).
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
      // A value too long or too large: VALUE_ERROR where PL/SQL stored it, the column's own error where a SQL
      // statement wrote a column.
      {"a text too long for the variable assigned", Handled("v := 'Popescu'"), kS, "-6502"},
      {"a text too long for the variable selected into", Handled("SELECT ename INTO v FROM emp WHERE empno = 2"), kS,
       "-6502"},
      {"a number too large for NUMBER(3)", Handled("p := 1234", "OTHERS", "SQLCODE", "  p NUMBER(3);\n"), kS,
       "-6502"},
      {"a text too long for an inner block's declaration",
       Handled("DECLARE\n    w VARCHAR2(2) := 'abc';\n  BEGIN\n    NULL;\n  END"), kS, "-6502"},
      {"a text too long for a called function's variable",
       Handled("INSERT INTO res (s) VALUES (short_of('Popescu'))", "OTHERS", "SQLCODE",
               "  FUNCTION short_of(p VARCHAR2) RETURN VARCHAR2 IS\n    r VARCHAR2(3);\n  BEGIN\n    r := p;\n"
               "    RETURN r;\n  END;\n"),
       kS, "-6502"},
      {"a text too long for the column", Handled("INSERT INTO emp (empno, ename) VALUES (5, 'Featherstonehaugh-Smyth')"),
       kS, "-12899"},
      {"a number too large for the column", Handled("UPDATE emp SET sal = 123456789 WHERE empno = 1"), kS, "-1438"},
      {"the number and text of a text too long, assigned", Handled("v := 'Popescu'", "OTHERS", "SQLCODE || ' ' || SQLERRM"),
       kS, "-6502 ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
      {"the number and text of a number too large, assigned",
       Handled("p := 1234", "OTHERS", "SQLCODE || ' ' || SQLERRM", "  p NUMBER(3);\n"), kS,
       "-6502 ORA-06502: PL/SQL: numeric or value error: number precision too large"},
      {"the number and text of a number too large for the column",
       Handled("UPDATE emp SET sal = 123456789 WHERE empno = 1", "OTHERS", "SQLCODE || ' ' || SQLERRM"), kS,
       "-1438 ORA-01438: value larger than specified precision allowed for this column"},
      {"a routine logging what its handler took",
       "DECLARE\n  PROCEDURE log_error(p_code NUMBER, p_text VARCHAR2) IS\n  BEGIN\n"
       "    INSERT INTO res (s) VALUES (p_code || ' ' || p_text);\n  END;\n"
       "  PROCEDURE save_code(p_name VARCHAR2) IS\n    v_code VARCHAR2(4);\n  BEGIN\n    v_code := p_name;\n"
       "    INSERT INTO res (s) VALUES (v_code);\n  EXCEPTION\n    WHEN OTHERS THEN\n"
       "      log_error(SQLCODE, SQLERRM);\n  END;\nBEGIN\n  save_code('Popescu');\n  save_code('Pop');\nEND;",
       kS, "-6502 ORA-06502: PL/SQL: numeric or value error: character string buffer too small,Pop"},
      {"kept through a block around that does not take it",
       "BEGIN\n  BEGIN\n    UPDATE emp SET ename = 'Featherstonehaugh-Smyth' WHERE empno = 1;\n  EXCEPTION\n"
       "    WHEN NO_DATA_FOUND THEN\n      NULL;\n  END;\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    INSERT INTO res (s) VALUES (SQLCODE);\nEND;",
       kS, "-12899"},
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
      {"a function returning it",
       "DECLARE\n  FUNCTION code_of(p NUMBER) RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n    n := 1 / p;\n"
       "    RETURN 0;\n  EXCEPTION\n    WHEN OTHERS THEN\n      RETURN SQLCODE;\n  END;\nBEGIN\n"
       "  INSERT INTO res (s) VALUES (code_of(0) || ' ' || code_of(1));\nEND;",
       kS, "-1476 0"},
      {"each turn of a loop",
       "DECLARE\n  n NUMBER;\nBEGIN\n  FOR i IN 0 .. 2 LOOP\n    BEGIN\n"
       "      SELECT empno INTO n FROM emp WHERE empno > i;\n      INSERT INTO res (s) VALUES ('row ' || n);\n"
       "    EXCEPTION\n      WHEN OTHERS THEN\n        INSERT INTO res (s) VALUES (i || ':' || SQLCODE);\n    END;\n"
       "  END LOOP;\nEND;",
       kS, "0:-1422,row 2,2:100"},
      {"in the message of an application error, handled outside",
       "BEGIN\n  BEGIN\n    DELETE FROM emp WHERE empno = 1;\n  EXCEPTION\n    WHEN OTHERS THEN\n"
       "      RAISE_APPLICATION_ERROR(-20100, 'code ' || SQLCODE);\n  END;\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    INSERT INTO res (s) VALUES (SQLCODE || ' ' || SQLERRM);\nEND;",
       kS, "-20100 ORA-20100: code -2292"},
  });
  // A package's routine.
  CreatePackage("PKG_E", "PACKAGE pkg_e AS\n  PROCEDURE drop_emp(p NUMBER);\nEND pkg_e;",
                "PACKAGE BODY pkg_e AS\n  PROCEDURE drop_emp(p NUMBER) IS\n  BEGIN\n"
                "    DELETE FROM emp WHERE empno = p;\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      INSERT INTO res (s) VALUES (p || ': ' || SQLCODE);\n  END;\nEND pkg_e;");
  // The package's procedure is reached as a function named by the package and the routine, called
  // with its one argument. Deleting employee 1 fails on the bonus row, but the procedure's own
  // handler takes the error, so the call itself succeeds.
  Execute("SELECT PKG_E_drop_emp(1)");
  // The text before the colon is the argument, read in the handler after the failure; the number
  // after it is the parent's side of the foreign key. A single entry is expected, so nothing from
  // the cases above may remain in res.
  EXPECT_EQ(Scalar(kS), "1: -2292");
}

// A foreign key's two errors share PostgreSQL's SQLSTATE: an exception named for one of them takes that one only,
// the other going to the next handler that takes it, or on to the block around.
TEST_F(HandledErrorsTest, AnExceptionNamedForOneSideOfAForeignKeyTakesThatSideOnly) {
  // Both exceptions are bound to their numbers in every block built from this text, even where the
  // block has a handler for just one of them: the name that is not handled must not change which
  // error the other one takes. n is there for the case that divides by zero.
  const std::string Named = "  e_has_children EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_has_children, -2292);\n"
                            "  e_no_parent EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_no_parent, -2291);\n  n NUMBER;\n";
  // Handlers is the whole text from the first WHEN on and has to end with a line break, because
  // END follows it directly. Cases with a block inside a block do not fit this shape and write
  // their text out, starting from Named themselves.
  const auto Block = [&](const std::string& Failing, const std::string& Handlers) {
    return "DECLARE\n" + Named + "BEGIN\n  " + Failing + ";\nEXCEPTION\n" + Handlers + "END;";
  };
  // What is a PL/SQL expression and not a plain text, so a literal brings its own quotes:
  // "'children'" stores the word, "'other ' || SQLCODE" the word and the number. The line break at
  // the end lets the next WHEN or END follow at once.
  const auto Put = [](const std::string& What) {
    return "    INSERT INTO res (s) VALUES (" + What + ");\n";
  };
  // The handler for children stands first to tempt the wrong error. An insert for employee 7
  // raises -2291, which has the same SQLSTATE as -2292; a choice made by the state alone would
  // store "children -2291" in place of "other -2291". The number stored beside the word shows that
  // SQLCODE agrees with the handler chosen.
  const std::string ChildrenThenOthers =
      "  WHEN e_has_children THEN\n" + Put("'children ' || SQLCODE") + "  WHEN OTHERS THEN\n" + Put("'other ' || SQLCODE");
  // There is no OTHERS here, so an error that fits neither name leaves the block. With the missing
  // parent's handler first, an error from a parent that has children must pass it before reaching
  // its own, which is the opposite test to the one ChildrenThenOthers makes.
  const std::string BothSides =
      "  WHEN e_no_parent THEN\n" + Put("'no parent'") + "  WHEN e_has_children THEN\n" + Put("'children'");
  // An UPDATE can break the key from either side, so the kind of statement does not decide the
  // number: setting bonus.empno to 9 lacks a parent, while setting emp.empno from 1 to 5 leaves a
  // child behind. In the case raised again, the inner handler stores "children" before its RAISE,
  // and that row must still be there beside "outer -2292". Oracle undoes just the statement that
  // failed, whereas a PL/pgSQL block with handlers undoes all it did before the error, so the
  // translation has to bridge that difference.
  ExpectOraclesResults({
      {"an insert's missing parent passes the children's handler", Block("INSERT INTO bonus VALUES (7, 1)",
                                                                          ChildrenThenOthers),
       kS, "other -2291"},
      {"a parent deleted under its children", Block("DELETE FROM emp WHERE empno = 1", ChildrenThenOthers), kS,
       "children -2292"},
      {"each side to its own handler, an insert", Block("INSERT INTO bonus VALUES (7, 1)", BothSides), kS,
       "no parent"},
      {"each side to its own handler, a child's key changed", Block("UPDATE bonus SET empno = 9", BothSides), kS,
       "no parent"},
      {"each side to its own handler, a parent's key changed", Block("UPDATE emp SET empno = 5 WHERE empno = 1",
                                                                      BothSides),
       kS, "children"},
      {"the other side on to the block around",
       "DECLARE\n" + Named + "BEGIN\n  BEGIN\n    INSERT INTO bonus VALUES (7, 1);\n  EXCEPTION\n"
       "    WHEN e_has_children THEN\n  " + Put("'children'") + "  END;\nEXCEPTION\n  WHEN OTHERS THEN\n" +
           Put("'outer ' || SQLCODE") + "END;",
       kS, "outer -2291"},
      {"raised again from its handler",
       "DECLARE\n" + Named + "BEGIN\n  BEGIN\n    DELETE FROM emp WHERE empno = 1;\n  EXCEPTION\n"
       "    WHEN e_has_children THEN\n  " + Put("'children'") + "      RAISE;\n  END;\nEXCEPTION\n"
       "  WHEN OTHERS THEN\n" + Put("'outer ' || SQLCODE") + "END;",
       kS, "children,outer -2292"},
      {"another error beside them", Block("n := 1 / 0", BothSides + "  WHEN ZERO_DIVIDE THEN\n" + Put("'zero'")), kS,
       "zero"},
  });
  // Taken by no handler of the text: the server's error.
  const std::string PG = g_TranslateOraSqlToPG(Block("INSERT INTO bonus VALUES (7, 1)", "  WHEN e_has_children THEN\n" +
                                                                                        Put("'children'")));
  // The block has a handler for -2292 alone and its insert raises -2291, so the error has to leave
  // the block. Running it is expected to fail, which is why this goes through ServersError and not
  // through the list of results above.
  const std::string Error = ServersError(PG);
  // The constraint is looked for in lower case, as PostgreSQL writes it. Oracle's form of the text
  // has the name in upper case and would not match, so this also shows that the error came out as
  // the server raised it.
  EXPECT_NE(Error.find("fk_bonus_emp"), std::string::npos) << Error << "\n" << PG;
}

// Every error the server raises in translated code has Oracle's number and text in a handler, by one table: a
// handler logging SQLCODE and SQLERRM never fails for lack of a number. An error Oracle has no number for reads
// -28500 (an error another database system returned) and PostgreSQL's text.
TEST_F(HandledErrorsTest, EveryErrorTakenHasOraclesNumberAndText) {
  // Starting at its own maximum, the sequence gives 2 once and fails on the next call, so the case
  // asks for NEXTVAL twice in one block. PostgreSQL does not take back a NEXTVAL when a
  // transaction is undone: after that case the sequence stays used up, and another case needing a
  // value would need a sequence of its own.
  c_.executeDirect("CREATE SEQUENCE seq_one START WITH 2 MAXVALUE 2");
  // The table has no constraint of its own, so an insert into it can fail through the trigger
  // below and not through a rule that already has a number in Oracle.
  c_.executeDirect("CREATE TABLE closed_rows (id numeric)");
  // The function has no RETURN because its RAISE leaves it on every call. Its message is a text
  // found nowhere else, so the expected "-28500 closed_rows takes no rows" proves that
  // PostgreSQL's own words reach SQLERRM, without an ORA- prefix in front.
  c_.executeDirect("CREATE FUNCTION kvz_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION USING "
                   "ERRCODE = '0A000', MESSAGE = 'closed_rows takes no rows'; END $$");
  // The function must exist before the trigger that names it. Being a row trigger, it fires for an
  // inserted row and would stay silent for an INSERT that selects none.
  c_.executeDirect("CREATE TRIGGER closed_rows_refuse BEFORE INSERT ON closed_rows FOR EACH ROW EXECUTE FUNCTION "
                   "kvz_refuse()");
  // The handler is always OTHERS here, and number and text are stored as one string, so a case
  // fails if either is wrong or if the two do not belong together. The case that takes its error
  // by a declared name calls Handled directly. Variables declared for a case must not repeat the
  // names Handled already declares, which is why dates use d and texts use t.
  const auto Logged = [](const std::string& Failing, const std::string& Declarations = "") {
    return Handled(Failing, "OTHERS", "SQLCODE || ' ' || SQLERRM", Declarations);
  };
  // The order of the checks on a date decides the number: day 33 is past any month (-1847), while
  // 31 April passes that test and fails on the length of the month (-1839). Day 366 fails in 2025
  // but would be right in 2024, so the leap year's case has to use 367; empno + 2024 gives 2025
  // for employee 1. Dates appear as a literal, in a variable and in a SQL statement, because a
  // check made on the literal alone would miss the others. An exception raised by name has no
  // constraint behind it, hence the "(.)" in its text.
  ExpectOraclesResults({
      {"a check constraint", Logged("UPDATE emp SET sal = -1 WHERE empno = 1"), kS,
       "-2290 ORA-02290: check constraint (KVZ_HANDLED_ERRORS.SAL_POSITIVE) violated"},
      {"an INSERT's NULL a column refuses", Logged("INSERT INTO emp (empno) VALUES (9)"), kS,
       "-1400 ORA-01400: cannot insert NULL into (\"KVZ_HANDLED_ERRORS\".\"EMP\".\"ENAME\")"},
      {"an UPDATE's NULL a column refuses", Logged("UPDATE emp SET ename = NULL WHERE empno = 1"), kS,
       "-1407 ORA-01407: cannot update (\"KVZ_HANDLED_ERRORS\".\"EMP\".\"ENAME\") to NULL"},
      {"a day the month lacks", Logged("d := TO_DATE('31.04.2025', 'DD.MM.YYYY')", "  d DATE;\n"), kS,
       "-1839 ORA-01839: date not valid for month specified"},
      {"30 February", Logged("d := TO_DATE('30.02.2024 10:00', 'DD.MM.YYYY HH24:MI')", "  d DATE;\n"), kS,
       "-1839 ORA-01839: date not valid for month specified"},
      {"a month past 12", Logged("d := TO_DATE('2025-14-02', 'YYYY-MM-DD')", "  d DATE;\n"), kS,
       "-1843 ORA-01843: not a valid month"},
      {"a day past 31", Logged("d := TO_DATE('33.03.2025', 'DD.MM.YYYY')", "  d DATE;\n"), kS,
       "-1847 ORA-01847: day of month must be between 1 and last day of month"},
      {"an hour past 23", Logged("d := TO_DATE('02.03.2025 25:10', 'DD.MM.YYYY HH24:MI')", "  d DATE;\n"), kS,
       "-1850 ORA-01850: hour must be between 0 and 23"},
      {"minutes past 59, of a text in a variable",
       Logged("d := TO_DATE(t, 'DD.MM.YYYY HH24:MI')", "  d DATE;\n  t VARCHAR2(20) := '02.03.2025 10:60';\n"), kS,
       "-1851 ORA-01851: minutes must be between 0 and 59"},
      {"a month past 12, of a timestamp read in SQL",
       Logged("INSERT INTO res (s) SELECT TO_CHAR(TO_TIMESTAMP(empno || '-13-01', 'YYYY-MM-DD'), 'DD') FROM emp "
              "WHERE empno = 1"),
       kS, "-1843 ORA-01843: not a valid month"},
      {"INSTR's occurrence 0", Logged("n := INSTR('a-b-c', '-', 1, 0)"), kS,
       "-1428 ORA-01428: argument '0' is out of range"},
      {"a negative number to a fraction", Logged("n := POWER(n0, 0.5)", "  n0 NUMBER := -2.5;\n"), kS,
       "-1428 ORA-01428: argument '-2.5' is out of range"},
      {"INSTR's occurrence 0, in SQL", Logged("SELECT INSTR(ename, 'm', 1, 0) INTO n FROM emp WHERE empno = 1"), kS,
       "-1428 ORA-01428: argument '0' is out of range"},
      {"a day that is no number", Logged("d := TO_DATE('ab.04.2025', 'DD.MM.YYYY')", "  d DATE;\n"), kS,
       "-1858 ORA-01858: a non-numeric character was found where a numeric was expected"},
      {"a day the month lacks, in SQL",
       Logged("INSERT INTO res (s) SELECT TO_CHAR(TO_DATE('29.02.2023', 'DD.MM.YYYY'), 'DD') FROM dual"), kS,
       "-1839 ORA-01839: date not valid for month specified"},
      {"NATURALN given NULL", Logged("k := NULL", "  k NATURALN := 1;\n"), kS,
       "-6502 ORA-06502: PL/SQL: numeric or value error"},
      {"a NOT NULL variable given NULL", Logged("k := NULL", "  k NUMBER NOT NULL := 1;\n"), kS,
       "-6502 ORA-06502: PL/SQL: numeric or value error"},
      {"a PLS_INTEGER past 32 bits", Logged("i := i * 2", "  i PLS_INTEGER := 2147483600;\n"), kS,
       "-1426 ORA-01426: numeric overflow"},
      {"a sequence past its maximum",
       Logged("SELECT seq_one.NEXTVAL INTO n FROM dual;\n  SELECT seq_one.NEXTVAL INTO n FROM dual"), kS,
       "-8004 ORA-08004: sequence SEQ_ONE.NEXTVAL exceeds MAXVALUE and cannot be instantiated"},
      {"a cursor not open", Logged("FETCH c INTO n", "  CURSOR c IS SELECT empno FROM emp;\n"), kS,
       "-1001 ORA-01001: invalid cursor"},
      {"an element a nested table deleted", Logged("t.DELETE(1);\n  n := t(1)",
                                                   "  TYPE t_nums IS TABLE OF NUMBER;\n  t t_nums := t_nums(1, 2);\n"),
       kS, "100 ORA-01403: no data found"},
      {"a CASE without the case", Logged("CASE n WHEN 1 THEN NULL; END CASE"), kS,
       "-6592 ORA-06592: CASE not found while executing CASE statement"},
      {"day 366 of a year not a leap year", Logged("d := TO_DATE('2025-366', 'YYYY-DDD')", "  d DATE;\n"), kS,
       "-1848 ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
      {"day 366 of a year not a leap year, of a text in a variable",
       Logged("d := TO_DATE(t, 'YYYY-DDD')", "  d DATE;\n  t VARCHAR2(20) := '2023-366';\n"), kS,
       "-1848 ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
      {"day 366 of a year not a leap year, in SQL",
       Logged("INSERT INTO res (s) SELECT TO_CHAR(TO_DATE(empno + 2024 || '.366', 'YYYY.DDD'), 'DD') FROM emp "
              "WHERE empno = 1"),
       kS, "-1848 ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
      {"day 367", Logged("d := TO_DATE('2024-367', 'YYYY-DDD')", "  d DATE;\n"), kS,
       "-1848 ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
      {"a pattern of a bracket not closed", Logged("n := REGEXP_INSTR('ab', 'a[')"), kS,
       "-12726 ORA-12726: unmatched bracket in regular expression"},
      {"a pattern of a parenthesis not closed, in SQL",
       Logged("SELECT REGEXP_INSTR(ename, '(a') INTO n FROM emp WHERE empno = 1"), kS,
       "-12725 ORA-12725: unmatched parentheses in regular expression"},
      {"a pattern of a range backwards", Logged("v := REGEXP_SUBSTR('ab', '[z-a]')"), kS,
       "-12728 ORA-12728: invalid range in regular expression"},
      {"a pattern of an interval backwards", Logged("n := REGEXP_COUNT('aaa', 'a{3,1}')"), kS,
       "-12732 ORA-12732: invalid interval value in regular expression"},
      {"a pattern of a back reference to no group", Logged("v := REGEXP_REPLACE('ab', '(a)\\2', 'x')"), kS,
       "-12727 ORA-12727: invalid back reference in regular expression"},
      {"a pattern of a class Oracle does not name", Logged("n := REGEXP_INSTR('ab', '[[:letters:]]')"), kS,
       "-12729 ORA-12729: invalid character class in regular expression"},
      {"an error Oracle has no number for", Logged("INSERT INTO closed_rows VALUES (1)"), kS,
       "-28500 closed_rows takes no rows"},
      {"an exception named for an Oracle error, raised",
       Logged("RAISE e_child", "  e_child EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_child, -2292);\n"), kS,
       "-2292 ORA-02292: integrity constraint (.) violated - child record found"},
      {"VALUE_ERROR raised", Logged("RAISE VALUE_ERROR"), kS, "-6502 ORA-06502: PL/SQL: numeric or value error"},
      {"an exception named for VALUE_ERROR's number",
       Handled("v := 'Popescu'", "e_value", "SQLCODE || ' ' || SQLERRM",
               "  e_value EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_value, -6502);\n"),
       kS, "-6502 ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
  });
}

// Each predefined exception's handler takes what Oracle gives that exception, whatever the order of the handlers:
// VALUE_ERROR only what Oracle numbers -6502.
TEST_F(HandledErrorsTest, APredefinedExceptionTakesItsOwnErrorsOnly) {
  // The block names the handler that took the error instead of reading SQLCODE, since two errors
  // may be told apart by number and still end in the wrong handler. OTHERS adds the number, so an
  // error that belongs to none of the names is still identified.
  const auto Chosen = [](const std::string& Failing, const std::string& Declarations = "") {
    // VALUE_ERROR comes first in the list, so if it were to match more than its own errors it
    // would take them before the right handler was tried. Moving it to the end would let such a
    // mistake go unseen in most of the cases.
    std::string Handlers;
    for (const char* Name : {"VALUE_ERROR", "ZERO_DIVIDE", "INVALID_NUMBER", "INVALID_CURSOR", "DUP_VAL_ON_INDEX",
                             "NO_DATA_FOUND"})
      Handlers += "  WHEN " + std::string(Name) + " THEN\n    INSERT INTO res (s) VALUES ('" + Name + "');\n";
    // OTHERS is joined on after the loop because Oracle allows it only as the last handler. A case
    // that needs more than n and v passes declarations, each ending in a semicolon and a line
    // break.
    return "DECLARE\n  n NUMBER;\n  v VARCHAR2(3);\n" + Declarations + "BEGIN\n  " + Failing + ";\nEXCEPTION\n" +
           Handlers + "  WHEN OTHERS THEN\n    INSERT INTO res (s) VALUES ('OTHERS ' || SQLCODE);\nEND;";
  };
  // The same TO_NUMBER('abc') belongs to two exceptions: VALUE_ERROR when PL/SQL evaluates it,
  // INVALID_NUMBER inside a SELECT. An overflow is not a VALUE_ERROR either: 2147483600 + 100 is
  // 2147483700, past the largest 32-bit integer 2147483647, and Oracle numbers that -1426, for
  // which no handler is named here. In the date's case the inner TO_DATE fails first, so the
  // TO_NUMBER around it has no part in the result.
  ExpectOraclesResults({
      {"a text too long for a variable", Chosen("v := 'Popescu'"), kS, "VALUE_ERROR"},
      {"a text that is no number, in PL/SQL", Chosen("n := TO_NUMBER('abc')"), kS, "VALUE_ERROR"},
      {"a text that is no number, in SQL", Chosen("SELECT TO_NUMBER('abc') INTO n FROM dual"), kS, "INVALID_NUMBER"},
      {"NATURALN given NULL", Chosen("k := NULL", "  k NATURALN := 1;\n"), kS, "VALUE_ERROR"},
      {"a PLS_INTEGER past 32 bits", Chosen("i := i + 100", "  i PLS_INTEGER := 2147483600;\n"), kS,
       "OTHERS -1426"},
      {"a day the month lacks", Chosen("n := TO_NUMBER(TO_CHAR(TO_DATE('31.04.2025', 'DD.MM.YYYY'), 'DD'))"), kS,
       "OTHERS -1839"},
      {"a cursor not open", Chosen("FETCH c INTO n", "  CURSOR c IS SELECT empno FROM emp;\n"), kS,
       "INVALID_CURSOR"},
      {"a cursor variable not open", Chosen("FETCH rc INTO n", "  rc SYS_REFCURSOR;\n"), kS, "INVALID_CURSOR"},
      {"a unique key", Chosen("INSERT INTO emp (empno, ename) VALUES (1, 'Adams')"), kS, "DUP_VAL_ON_INDEX"},
      {"a check constraint", Chosen("UPDATE emp SET sal = -1 WHERE empno = 1"), kS, "OTHERS -2290"},
      {"no data", Chosen("SELECT empno INTO n FROM emp WHERE empno = 9"), kS, "NO_DATA_FOUND"},
  });
}

}  // namespace
namespace {

// A routine nested in a block reads and assigns the block's variables as Oracle's does: they are its parameters,
// and what it assigns comes back to the block after each call.
TEST_F(HandledErrorsTest, ANestedRoutineSharesTheVariablesOfTheBlockAroundIt) {
  // A row shows its text if it has one and otherwise its number without trailing zeros, so that 4
  // / 2 reads "2" however many decimals PostgreSQL keeps. A row with both would lose its number
  // here, so the cases that store a name and a salary together bring their own query; that one
  // keeps the scale, giving "1251.50".
  const char* const Check = "SELECT string_agg(coalesce(s, trim_scale(n)::text), ',') FROM res";
  // The results show whether a value came back after a call. Two calls of bump take n from 1 to
  // 21, and twice then reads 21 and gives 42. set_v stores 5 for its sibling doubled, which makes
  // it 10 for the block, so the value has to travel through two routines. put(2) sets one element
  // to 20 and raises another from 2 to 4, together 24. Where the routine declares a v of its own,
  // the block's must stay 1 while the routine reaches 8. The row fetched from the cursor has 800 *
  // 2, plus 1: 1601.
  ExpectOraclesResults({
      {"assigned by a procedure called three times, its handlers reading SQLCODE",
       "DECLARE\n  v_nome emp.ename%TYPE;\n  PROCEDURE buscar(p_sal NUMBER) IS\n  BEGIN\n"
       "    SELECT ename INTO v_nome FROM emp WHERE sal > p_sal;\n"
       "    INSERT INTO res (s) VALUES (p_sal || ': ' || v_nome);\n  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n"
       "      INSERT INTO res (s) VALUES (p_sal || ' none ' || SQLCODE);\n    WHEN TOO_MANY_ROWS THEN\n"
       "      INSERT INTO res (s) VALUES (p_sal || ' many ' || SQLCODE);\n  END;\nBEGIN\n  buscar(100);\n"
       "  buscar(5000);\n  buscar(1000);\n  INSERT INTO res (s) VALUES ('block: ' || v_nome);\nEND;",
       Check, "100 many -1422,5000 none 100,1000: Jones,block: Jones"},
      {"a procedure without arguments adding a constant, a function reading the sum",
       "DECLARE\n  n NUMBER := 1;\n  k CONSTANT NUMBER := 10;\n  PROCEDURE bump IS\n  BEGIN\n    n := n + k;\n"
       "  END;\n  FUNCTION twice RETURN NUMBER IS\n  BEGIN\n    RETURN n * 2;\n  END;\nBEGIN\n  bump;\n  bump();\n"
       "  INSERT INTO res (n) VALUES (twice);\n  INSERT INTO res (n) VALUES (n);\nEND;",
       Check, "42,21"},
      {"a procedure calling a sibling that assigns",
       "DECLARE\n  v NUMBER;\n  PROCEDURE set_v(p NUMBER) IS\n  BEGIN\n    v := p;\n  END;\n"
       "  PROCEDURE doubled IS\n  BEGIN\n    set_v(5);\n    v := v * 2;\n  END;\nBEGIN\n  doubled;\n"
       "  INSERT INTO res (n) VALUES (v);\nEND;",
       Check, "10"},
      {"a variable of the routine's own by the same name",
       "DECLARE\n  v NUMBER := 1;\n  PROCEDURE own IS\n    v NUMBER := 7;\n  BEGIN\n    v := v + 1;\n"
       "    INSERT INTO res (n) VALUES (v);\n  END;\nBEGIN\n  own;\n  INSERT INTO res (n) VALUES (v);\nEND;",
       Check, "8,1"},
      {"a row of a table's type, filled by a procedure and changed by a field",
       "DECLARE\n  r emp%ROWTYPE;\n  PROCEDURE load(p NUMBER) IS\n  BEGIN\n"
       "    SELECT * INTO r FROM emp WHERE empno = p;\n  END;\n  PROCEDURE raise_sal IS\n  BEGIN\n"
       "    r.sal := r.sal + 1;\n  END;\nBEGIN\n  load(2);\n  raise_sal;\n"
       "  INSERT INTO res (s, n) VALUES (r.ename, r.sal);\nEND;",
       "SELECT s || ' ' || n FROM res", "Jones 1251.50"},
      {"a row of a cursor's type, fetched, changed by a field, read by a function",
       "DECLARE\n  CURSOR c IS SELECT empno, ename, sal * 2 AS doubled FROM emp ORDER BY empno;\n  r c%ROWTYPE;\n"
       "  FUNCTION described RETURN VARCHAR2 IS\n  BEGIN\n    RETURN r.ename || ' ' || r.doubled;\n  END;\n"
       "BEGIN\n  OPEN c;\n  FETCH c INTO r;\n  r.doubled := r.doubled + 1;\n  CLOSE c;\n"
       "  INSERT INTO res (s) VALUES (described);\nEND;",
       Check, "Smith 1601"},
      {"a row of a table's type given back by a function and changed by a field",
       "DECLARE\n  x emp%ROWTYPE;\n  FUNCTION get_emp(p NUMBER) RETURN emp%ROWTYPE IS\n    r emp%ROWTYPE;\n"
       "  BEGIN\n    SELECT * INTO r FROM emp WHERE empno = p;\n    RETURN r;\n  END;\nBEGIN\n  x := get_emp(2);\n"
       "  x.sal := x.sal * 2;\n  INSERT INTO res (s, n) VALUES (x.ename, x.sal);\nEND;",
       "SELECT s || ' ' || n FROM res", "Jones 2501.00"},
      {"elements of the block's collections assigned by a procedure",
       "DECLARE\n  TYPE t_tab IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n  TYPE t_nt IS TABLE OF NUMBER;\n  v t_tab;\n"
       "  w t_nt := t_nt(1, 2);\n  PROCEDURE put(i NUMBER) IS\n  BEGIN\n    v(i) := i * 10;\n    w(i) := w(i) + i;\n"
       "  END;\nBEGIN\n  put(2);\n  INSERT INTO res (n) VALUES (v(2) + w(2));\nEND;",
       Check, "24"},
      {"a function declared ahead, called by a procedure written before its body",
       "DECLARE\n  FUNCTION twice(p NUMBER) RETURN NUMBER;\n  PROCEDURE put(p NUMBER) IS\n  BEGIN\n"
       "    INSERT INTO res (n) VALUES (twice(p));\n  END;\n  FUNCTION twice(p NUMBER) RETURN NUMBER IS\n  BEGIN\n"
       "    RETURN p * 2;\n  END;\nBEGIN\n  put(21);\n  INSERT INTO res (n) VALUES (twice(5));\nEND;",
       Check, "42,10"},
      {"two functions calling each other, one declared ahead",
       "DECLARE\n  FUNCTION is_even(k NUMBER) RETURN BOOLEAN;\n  FUNCTION is_odd(k NUMBER) RETURN BOOLEAN IS\n"
       "  BEGIN\n    IF k = 0 THEN\n      RETURN FALSE;\n    END IF;\n    RETURN is_even(k - 1);\n  END;\n"
       "  FUNCTION is_even(k NUMBER) RETURN BOOLEAN IS\n  BEGIN\n    IF k = 0 THEN\n      RETURN TRUE;\n    END IF;\n"
       "    RETURN is_odd(k - 1);\n  END;\nBEGIN\n  IF is_odd(7) THEN\n    INSERT INTO res (s) VALUES ('7 odd');\n"
       "  END IF;\n  IF NOT is_even(3) THEN\n    INSERT INTO res (s) VALUES ('3 not even');\n  END IF;\nEND;",
       Check, "7 odd,3 not even"},
      {"a procedure declared ahead, called by a function's caller before its body",
       "DECLARE\n  PROCEDURE log_it(p VARCHAR2);\n  PROCEDURE work IS\n  BEGIN\n    log_it('worked');\n  END;\n"
       "  PROCEDURE log_it(p VARCHAR2) IS\n  BEGIN\n    INSERT INTO res (s) VALUES (p);\n  END;\nBEGIN\n  work;\n"
       "END;",
       Check, "worked"},
      {"a function reading the block's variable, under a handler",
       "DECLARE\n  n NUMBER := 4;\n  m NUMBER;\n  FUNCTION half RETURN NUMBER IS\n  BEGIN\n    RETURN n / 2;\n"
       "  END;\nBEGIN\n  m := half;\n  INSERT INTO res (n) VALUES (m);\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    INSERT INTO res (s) VALUES ('failed');\nEND;",
       Check, "2"},
  });
}

// A routine nested in a procedure, or in a package's procedure, shares the procedure's variables at every call of
// the procedure.
TEST_F(HandledErrorsTest, ARoutineNestedInAProcedureSharesItsVariables) {
  // The nested routine uses two kinds of outer name: it reads the parameter p_rate and both reads
  // and assigns the variable v_total. The second call of pay adds to what the first left, so a
  // total of the last employee alone would mean the value did not come back in between.
  const std::string PG = g_TranslateOraSqlToPG(
      "CREATE OR REPLACE PROCEDURE pay_all(p_rate NUMBER) IS\n  v_total NUMBER := 0;\n"
      "  PROCEDURE pay(p_empno NUMBER) IS\n    v_sal NUMBER;\n  BEGIN\n"
      "    SELECT sal INTO v_sal FROM emp WHERE empno = p_empno;\n    v_total := v_total + v_sal * p_rate;\n"
      "  END;\nBEGIN\n  pay(1);\n  pay(2);\n  INSERT INTO res (n) VALUES (v_total);\nEND;");
  // This defines the procedure and runs nothing of its body; res is still empty until the calls
  // that follow.
  Execute(PG);
  // The procedure is called from a SELECT, so its translation has to be a function. At a rate of 2
  // the total goes from 0 to 1600 and then to 4101.
  Scalar("SELECT pay_all(2)::text");
  // A second call in the same session shows that v_total belongs to the call: had it been kept
  // from the first, this one would store 6151.5 and not 2050.5.
  Scalar("SELECT pay_all(1)::text");
  // 2 * (800 + 1250.50), then the same at a rate of 1, each call starting from 0.
  EXPECT_EQ(Scalar("SELECT string_agg(trim_scale(n)::text, ',' ORDER BY n DESC) FROM res"), "4101,2050.5") << PG;
  // The two calls above kept their rows, so the table is emptied before the package's routine
  // writes to it.
  c_.executeDirect("DELETE FROM res");
  // A package's routine, its nested function reading what its nested procedure assigned.
  CreatePackage("PKG_N", "PACKAGE pkg_n AS\n  PROCEDURE run(p_times NUMBER);\nEND pkg_n;",
                "PACKAGE BODY pkg_n AS\n  PROCEDURE run(p_times NUMBER) IS\n    v_count NUMBER := 0;\n"
                "    PROCEDURE count_one IS\n    BEGIN\n      v_count := v_count + 1;\n    END;\n"
                "    FUNCTION counted RETURN VARCHAR2 IS\n    BEGIN\n      RETURN 'counted ' || v_count;\n    END;\n"
                "  BEGIN\n    FOR i IN 1 .. p_times LOOP\n      count_one;\n    END LOOP;\n"
                "    INSERT INTO res (s) VALUES (counted);\n  END;\nEND pkg_n;");
  // The loop calls count_one three times, and each call must hand v_count back before the next one
  // reads it: 0, 1, 2, 3. Were the assignments lost, counted would see the starting value and the
  // text would be "counted 0".
  Execute("SELECT PKG_N_run(3)");
  EXPECT_EQ(Scalar("SELECT string_agg(s, ',') FROM res"), "counted 3");
}

// What a nested routine assigns comes back only when it returns: Oracle's routine assigns the block's variable
// itself, which keeps the value assigned before an error. Where a handler could see the difference, and where a
// function assigns (its call stands in an expression), the routine is marked.
TEST_F(HandledErrorsTest, ANestedRoutineWhoseAssignmentCouldBeLostIsMarked) {
  ExpectMarked({
      {"a procedure assigning, called under a handler",
       "DECLARE\n  v NUMBER := 0;\n  PROCEDURE set_then_fail IS\n  BEGIN\n    v := 1;\n    RAISE NO_DATA_FOUND;\n"
       "  END;\nBEGIN\n  set_then_fail;\nEXCEPTION\n  WHEN NO_DATA_FOUND THEN\n"
       "    INSERT INTO res (n) VALUES (v);\nEND;",
       {"call of set_then_fail under an exception handler (an error it raises would lose what it assigned to v) at "
        "line 9"}},
      {"a function assigning",
       "DECLARE\n  v NUMBER := 0;\n  FUNCTION next_v RETURN NUMBER IS\n  BEGIN\n    v := v + 1;\n    RETURN v;\n"
       "  END;\nBEGIN\n  INSERT INTO res (n) VALUES (next_v);\nEND;",
       {"nested routine reading v of the routine around it at line 5"}},
      {"a row of a table's type the server does not hold",
       "DECLARE\n  r emp_gone%ROWTYPE;\n  PROCEDURE load(p NUMBER) IS\n  BEGIN\n"
       "    SELECT * INTO r FROM emp WHERE empno = p;\n  END;\nBEGIN\n  load(2);\n"
       "  INSERT INTO res (s) VALUES (r.ename);\nEND;",
       {"record of emp_gone%ROWTYPE, a row type the server does not hold at line 2",
        "nested routine reading r of the routine around it at line 5"}},
      {"a procedure assigning a variable that refuses NULL",
       "DECLARE\n  v NUMBER NOT NULL := 0;\n  PROCEDURE clear_v IS\n  BEGIN\n    v := NULL;\n  EXCEPTION\n"
       "    WHEN VALUE_ERROR THEN\n      INSERT INTO res (s) VALUES ('refused');\n  END;\nBEGIN\n  clear_v;\nEND;",
       {"nested routine reading v of the routine around it at line 5"}},
      {"a procedure declared ahead of its definition",
       "DECLARE\n  v NUMBER := 0;\n  PROCEDURE bump;\n  PROCEDURE bump IS\n  BEGIN\n    v := v + 1;\n  END;\n"
       "BEGIN\n  bump;\n  INSERT INTO res (n) VALUES (v);\nEND;",
       {"nested routine bump declared ahead, sharing v of the block around it at line 4"}},
  });
}

}  // namespace

namespace {

// An exception name in RAISE and in a handler: one of the package's own, plain or qualified by the package, is
// raised and taken as Oracle takes it; another package's, or one nothing declares, is no condition PostgreSQL knows
// and marks its routine alone.
TEST_F(HandledErrorsTest, AnExceptionNameIsTheOneItsPackageDeclares) {
  CreatePartlyTranslatedPackage(
      "PKG_EXC",
      "PACKAGE pkg_exc IS\n  e_spec EXCEPTION;\n  FUNCTION own_qualified RETURN NUMBER;\n"
      "  FUNCTION own_plain RETURN NUMBER;\n  PROCEDURE other_raised;\n  PROCEDURE undeclared_raised;\n"
      "  FUNCTION other_taken RETURN NUMBER;\n  PROCEDURE own_missing;\n  FUNCTION std_taken RETURN NUMBER;\n"
      "END pkg_exc;",
      "PACKAGE BODY pkg_exc IS\n  e_body EXCEPTION;\n"
      "  FUNCTION own_qualified RETURN NUMBER IS\n  BEGIN\n    RAISE pkg_exc.e_spec;\n  EXCEPTION\n"
      "    WHEN pkg_exc.e_body THEN\n      RETURN 1;\n    WHEN pkg_exc.e_spec THEN\n      RETURN 2;\n  END;\n"
      "  FUNCTION own_plain RETURN NUMBER IS\n  BEGIN\n    RAISE PKG_EXC.E_BODY;\n  EXCEPTION\n"
      "    WHEN e_spec THEN\n      RETURN 1;\n    WHEN e_body THEN\n      RETURN 3;\n  END;\n"
      "  PROCEDURE other_raised IS\n  BEGIN\n    RAISE kvz_other_pkg.e_custom;\n  END;\n"
      "  PROCEDURE undeclared_raised IS\n  BEGIN\n    RAISE e_nowhere;\n  END;\n"
      "  FUNCTION other_taken RETURN NUMBER IS\n  BEGIN\n    RETURN 1;\n  EXCEPTION\n"
      "    WHEN kvz_other_pkg.e_custom THEN\n      RETURN 2;\n  END;\n"
      "  PROCEDURE own_missing IS\n  BEGIN\n    RAISE pkg_exc.e_missing;\n  END;\n"
      // Oracle's predefined exceptions, qualified by their package STANDARD.
      "  FUNCTION std_taken RETURN NUMBER IS\n    n NUMBER := 0;\n  BEGIN\n    BEGIN\n      n := 1 / n;\n"
      "    EXCEPTION\n      WHEN STANDARD.ZERO_DIVIDE THEN\n        n := 4;\n    END;\n    BEGIN\n"
      "      RAISE sys.standard.no_data_found;\n    EXCEPTION\n      WHEN no_data_found THEN\n        n := n * 10;\n"
      "    END;\n    RETURN n;\n  END;\nEND pkg_exc;",
      {{"PKG_EXC_other_raised", {"exception kvz_other_pkg.e_custom of another package at line 23"}},
       {"PKG_EXC_undeclared_raised", {"exception e_nowhere that neither the text nor the server declares at line 27"}},
       {"PKG_EXC_other_taken", {"exception kvz_other_pkg.e_custom of another package at line 31"}},
       {"PKG_EXC_own_missing",
        {"exception pkg_exc.e_missing that neither the text nor the server declares at line 38"}}});
  // The handler for e_body comes first and returns 1, so a 2 shows that the two exceptions of the
  // package are kept apart. The function has no parameters in Oracle; the two NULLs and the column
  // kvz_result belong to the form its translation takes.
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_EXC_own_qualified(NULL, NULL)"), "2");
  // The RAISE writes the name in upper case with the package in front, the handlers in lower case
  // without it, and both must mean one exception. Taking it for e_spec would give 1.
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_EXC_own_plain(NULL, NULL)"), "3");
  // Dividing by the starting 0 raises the first error, whose handler sets n to 4; the second block
  // raises its exception by the longer name and takes it by the short one, making 40. A result of
  // 4 would mean that the second handler was passed over without an error.
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM PKG_EXC_std_taken(NULL, NULL)"), "40");
}

}  // namespace
