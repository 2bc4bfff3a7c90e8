// COMMIT and ROLLBACK in procedures and blocks, run on the test server through the start-up's hook over a real
// parser agent. Ending a transaction is what these cases check, so they run in sessions of their own that commit
// each statement (as a client calling a procedure does), on a schema they drop when done.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server_translation.h"

namespace {

class TransactionControlTest : public ServerTranslationTest {
protected:
  TransactionControlTest() : ServerTranslationTest("ora2pg-txn") {}
  void SetUp() override {
    ASSERT_TRUE(g_TranslateOraSqlToPG) << "the start-up sets the translator's hook";
    ASSERT_TRUE(agent_.running());
    const auto Srv = kvz::testing::pgServerFromEnv();
    ASSERT_TRUE(Srv) << "PostgreSQL test server not set up (scripts/pg-cluster)";
    Connect(c_, *Srv);
    c_.executeDirect("DROP SCHEMA IF EXISTS kvz_txn CASCADE");
    c_.executeDirect("CREATE SCHEMA kvz_txn");
    c_.executeDirect("SET search_path TO kvz_txn");
    c_.executeDirect("CREATE TABLE res (n numeric PRIMARY KEY)");
    c_.executeDirect("CREATE TABLE outs (n numeric)");
    c_.executeDirect("CREATE TABLE msgs (s varchar(200))");
    // The translator asks the session's server which routines are procedures.
    g_CurrentConnection = &c_;
  }
  void TearDown() override {
    g_CurrentConnection = nullptr;
    if (c_.connected()) c_.executeDirect("DROP SCHEMA IF EXISTS kvz_txn CASCADE");
  }

  // The text the hook gives for an Oracle text it reports complete.
  std::string Translated(const std::string& Oracle) {
    const std::string PG = g_TranslateOraSqlToPG(Oracle);
    EXPECT_NE(PG, Oracle) << "the translator gave the text back";
    return PG;
  }
  // What a statement raised, empty when it ran.
  std::string Raised(const std::string& Sql) {
    try {
      c_.executeDirect(Sql);
    } catch (const std::exception& E) {
      return E.what();
    }
    return {};
  }
  std::string Rows(const char* Table) {
    return Scalar(std::string("SELECT coalesce(string_agg(trim_scale(n)::text, ',' ORDER BY n), '') FROM ") + Table);
  }
  void EmptyTables() {
    c_.executeDirect("DELETE FROM res");
    c_.executeDirect("DELETE FROM outs");
    c_.executeDirect("DELETE FROM msgs");
  }
  // The rows each table holds, as Oracle leaves them.
  void ExpectRows(const char* Res, const char* Outs, const char* Msgs) {
    EXPECT_EQ(Rows("res"), Res);
    EXPECT_EQ(Rows("outs"), Outs);
    EXPECT_EQ(Scalar("SELECT coalesce(string_agg(s, ',' ORDER BY s), '') FROM msgs"), Msgs);
  }
  // The kinds (f, p) of the routines of the names given (a quoted list), by name.
  std::string KindsOf(const std::string& Names) {
    return Scalar("SELECT string_agg(prokind::text, ',' ORDER BY proname, prokind) FROM pg_proc WHERE pronamespace = "
                  "'kvz_txn'::regnamespace AND proname IN (" + Names + ")");
  }
  struct RunCase {
    const char* Name;
    std::string Client;  // a CALL as a client writes it, or a block to translate
    const char* Error;   // what the client is told, empty when the call ends well
    const char* Res;     // the rows each table holds after, as Oracle leaves them
    const char* Outs;
    const char* Msgs;
  };
  // Each case run on emptied tables (and Preset run).
  void ExpectRuns(const std::vector<RunCase>& Cases, const std::string& Preset = "") {
    for (const RunCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      EmptyTables();
      if (!Preset.empty()) c_.executeDirect(Preset);
      ExpectError(C.Client.rfind("CALL ", 0) == 0 ? C.Client : Translated(C.Client), C.Error);
      ExpectRows(C.Res, C.Outs, C.Msgs);
    }
  }
  // What the client is told by a statement: Error within it, nothing where Error is empty.
  void ExpectError(const std::string& Sql, const char* Error) {
    const std::string Told = Raised(Sql);
    if (*Error) EXPECT_NE(Told.find(Error), std::string::npos) << Told;
    else EXPECT_EQ(Told, "");
  }
};

const char* const kPrefix = "TransactionControlTest.EveryProvenTransactionStatementComputesOraclesValue/";

}  // namespace

// COMMIT keeps the work before it, ROLLBACK undoes only the work after the last commit, in a procedure (which
// becomes a PostgreSQL procedure, called with CALL) and in a block (DO), a handler's ROLLBACK too; a procedure
// calling one that commits is a procedure itself, of this package or one an earlier translation created, and gives
// its OUT values back.
TEST_F(TransactionControlTest, EveryProvenTransactionStatementComputesOraclesValue) {
  const std::map<std::string, std::function<void()>> Cases{
      {"COMMIT",
       [&] {
         SCOPED_TRACE("insert, commit, insert, roll back");
         Execute(Translated("CREATE OR REPLACE PROCEDURE keep_first IS\nBEGIN\n  INSERT INTO res VALUES (1);\n"
                            "  COMMIT;\n  INSERT INTO res VALUES (2);\n  ROLLBACK;\nEND;"));
         EXPECT_EQ(Raised("CALL keep_first()"), "");
         EXPECT_EQ(Rows("res"), "1");
         SCOPED_TRACE("a block committing in its body and rolling back in its handler");
         c_.executeDirect("DELETE FROM res");
         EXPECT_EQ(Raised(Translated("BEGIN\n  INSERT INTO res VALUES (1);\n  COMMIT;\n  INSERT INTO res VALUES (2);\n"
                                     "  INSERT INTO res VALUES (1);\nEXCEPTION\n  WHEN DUP_VAL_ON_INDEX THEN\n"
                                     "    ROLLBACK;\n    INSERT INTO res VALUES (3);\n    COMMIT;\nEND;")),
                   "");
         EXPECT_EQ(Rows("res"), "1,3");
         SCOPED_TRACE("COMMIT closing a handled body");
         c_.executeDirect("DELETE FROM res");
         EXPECT_EQ(Raised(Translated("DECLARE\n  n NUMBER;\nBEGIN\n  INSERT INTO res VALUES (4);\n"
                                     "  INSERT INTO res VALUES (5);\n  SELECT count(*) INTO n FROM res;\n  COMMIT;\n"
                                     "  INSERT INTO outs VALUES (n);\n  n := 1 / 0;\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n"
                                     "    ROLLBACK;\nEND;")),
                   "");
         EXPECT_EQ(Rows("res"), "4,5");
         EXPECT_EQ(Rows("outs"), "");
         SCOPED_TRACE("COMMIT in a loop over a query");
         c_.executeDirect("DELETE FROM res");
         c_.executeDirect("INSERT INTO outs VALUES (1), (2), (3)");
         Execute(Translated("CREATE OR REPLACE PROCEDURE copy_rows IS\nBEGIN\n"
                            "  FOR r IN (SELECT n FROM outs) LOOP\n"
                            "    INSERT INTO res VALUES (r.n);\n    COMMIT;\n  END LOOP;\n"
                            "  INSERT INTO res VALUES (9);\n  ROLLBACK;\nEND;"));
         EXPECT_EQ(Raised("CALL copy_rows()"), "");
         EXPECT_EQ(Rows("res"), "1,2,3");
         c_.executeDirect("DELETE FROM outs");
         SCOPED_TRACE("a procedure declared inside the one calling it");
         c_.executeDirect("DELETE FROM res");
         Execute(Translated("CREATE OR REPLACE PROCEDURE outer_p IS\n  FUNCTION twice(p NUMBER) RETURN NUMBER IS\n"
                            "  BEGIN\n    RETURN p * 2;\n  END;\n  PROCEDURE add_row(p NUMBER) IS\n  BEGIN\n"
                            "    INSERT INTO res VALUES (p);\n    COMMIT;\n  END;\nBEGIN\n  add_row(twice(15));\n"
                            "  add_row(TO_NUMBER(TO_CHAR(SYSDATE, 'YYYY')) * 0 + 40);\n"
                            "  INSERT INTO res VALUES (31);\n  ROLLBACK;\nEND;"));
         EXPECT_EQ(Raised("CALL outer_p()"), "");
         EXPECT_EQ(Rows("res"), "30,40");
         SCOPED_TRACE("COMMIT standing alone in a script");
         c_.executeDirect("BEGIN");
         Execute(Translated("INSERT INTO res VALUES (41);\nCOMMIT;"));
         EXPECT_EQ(Raised("ROLLBACK"), "");
         EXPECT_EQ(Rows("res"), "30,40,41");
       }},
      {"ROLLBACK",
       [&] {
         SCOPED_TRACE("a handler rolling back and raising again after a commit");
         Execute(Translated("CREATE OR REPLACE PROCEDURE fail_after_commit IS\nBEGIN\n  INSERT INTO res VALUES (1);\n"
                            "  COMMIT;\n  INSERT INTO res VALUES (2);\n  RAISE_APPLICATION_ERROR(-20001, 'bad');\n"
                            "EXCEPTION\n  WHEN OTHERS THEN\n    ROLLBACK;\n    RAISE;\nEND;"));
         const std::string Error = Raised("CALL fail_after_commit()");
         EXPECT_NE(Error.find("bad"), std::string::npos) << Error;
         EXPECT_EQ(Rows("res"), "1");
         SCOPED_TRACE("a handler rolling back a failed statement's work before it, the committed work kept");
         c_.executeDirect("DELETE FROM res");
         Execute(Translated("CREATE OR REPLACE PROCEDURE undo_on_error(p NUMBER) IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (p);\n  COMMIT;\n  INSERT INTO res VALUES (p + 1);\n"
                            "  INSERT INTO res VALUES (p);\nEXCEPTION\n  WHEN DUP_VAL_ON_INDEX THEN\n    ROLLBACK;\n"
                            "    INSERT INTO outs VALUES (p);\n    COMMIT;\nEND;"));
         EXPECT_EQ(Raised("CALL undo_on_error(10)"), "");
         EXPECT_EQ(Rows("res"), "10");
         EXPECT_EQ(Rows("outs"), "10");
         SCOPED_TRACE("ROLLBACK standing alone in a script");
         c_.executeDirect("BEGIN");
         Execute(Translated("INSERT INTO res VALUES (11);\nROLLBACK;"));
         EXPECT_EQ(Rows("res"), "10");
         SCOPED_TRACE("a handler rolling back, then logging the error's text and committing the log");
         c_.executeDirect("DELETE FROM res");
         Execute(Translated("CREATE OR REPLACE PROCEDURE log_failure(p NUMBER) IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (p);\n  IF p > 5 THEN\n"
                            "    RAISE_APPLICATION_ERROR(-20002, 'over limit');\n  END IF;\n  COMMIT;\nEXCEPTION\n"
                            "  WHEN OTHERS THEN\n    ROLLBACK;\n    INSERT INTO msgs VALUES (SQLERRM);\n    COMMIT;\n"
                            "END;"));
         EXPECT_EQ(Raised("CALL log_failure(3)"), "");
         EXPECT_EQ(Raised("CALL log_failure(8)"), "");
         EXPECT_EQ(Rows("res"), "3");
         EXPECT_EQ(Scalar("SELECT string_agg(s, ',') FROM msgs"), "ORA-20002: over limit");
       }},
      {"CALL of a procedure",
       [&] {
         SCOPED_TRACE("a package's procedure calling its committing sibling");
         CreatePackage("pk_txn",
                       "PACKAGE pk_txn IS\n  PROCEDURE add_row(p NUMBER);\n"
                       "  PROCEDURE add_and_count(p NUMBER, total OUT NUMBER);\n"
                       "  PROCEDURE add_ten(total OUT NUMBER);\n  PROCEDURE report;\nEND;",
                       "PACKAGE BODY pk_txn IS\n  PROCEDURE add_and_count(p NUMBER, total OUT NUMBER) IS\n  BEGIN\n"
                       "    add_row(p);\n    SELECT count(*) INTO total FROM res;\n  END;\n"
                       "  PROCEDURE add_row(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    COMMIT;\n"
                       "  END;\n  PROCEDURE add_ten(total OUT NUMBER) IS\n  BEGIN\n    add_and_count(total => total, p => 10);\n"
                       "  END;\n  PROCEDURE report IS\n    t NUMBER;\n  BEGIN\n    add_ten(t);\n"
                       "    INSERT INTO outs VALUES (t);\n    COMMIT;\n  END;\nEND;");
         EXPECT_EQ(Scalar("SELECT string_agg(proname || ':' || prokind::text, ',' ORDER BY proname) FROM pg_proc WHERE "
                          "pronamespace = 'kvz_txn'::regnamespace AND proname LIKE 'pk_txn%'"),
                   "pk_txn_add_and_count:p,pk_txn_add_row:p,pk_txn_add_ten:p,pk_txn_report:p");
         EXPECT_EQ(Scalar("CALL pk_txn_add_and_count(7, NULL)"), "1");
         EXPECT_EQ(Raised("CALL pk_txn_report()"), "");
         EXPECT_EQ(Rows("res"), "7,10");
         EXPECT_EQ(Rows("outs"), "2");
         c_.executeDirect("DELETE FROM outs");
         SCOPED_TRACE("a procedure an earlier translation created, called from a new one and from a block");
         Execute(Translated("CREATE OR REPLACE PROCEDURE add_one(p NUMBER) IS\nBEGIN\n  INSERT INTO res VALUES (p);\n"
                            "  COMMIT;\nEND;"));
         Execute(Translated("CREATE OR REPLACE PROCEDURE add_two(p NUMBER, total OUT NUMBER) IS\nBEGIN\n"
                            "  add_one(p);\n  add_one(p + 1);\n  SELECT count(*) INTO total FROM res;\nEND;"));
         EXPECT_EQ(Raised(Translated("DECLARE\n  t NUMBER;\nBEGIN\n  add_two(20, t);\n  INSERT INTO outs VALUES (t);\n"
                                     "  ROLLBACK;\nEND;")),
                   "");
         // The inserts of the called procedures were committed; the block's own insert was rolled back.
         EXPECT_EQ(Rows("res"), "7,10,20,21");
         EXPECT_EQ(Rows("outs"), "");
         SCOPED_TRACE("its arguments named");
         EXPECT_EQ(Raised(Translated("DECLARE\n  t NUMBER;\nBEGIN\n  add_two(total => t, p => 30);\n"
                                     "  INSERT INTO outs VALUES (t);\n  COMMIT;\nEND;")),
                   "");
         EXPECT_EQ(Rows("outs"), "6");
       }},
      {"CREATE FUNCTION ending its transaction",
       [&] {
         SCOPED_TRACE("a function that commits, its result assigned");
         Execute(Translated("CREATE OR REPLACE FUNCTION keep_from(p NUMBER) RETURN VARCHAR2 IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (p);\n  COMMIT;\n  INSERT INTO res VALUES (p + 1);\n  ROLLBACK;\n"
                            "  RETURN 'kept ' || p;\nEND;"));
         EXPECT_EQ(Raised(Translated("DECLARE\n  s VARCHAR2(20) := 'none';\nBEGIN\n  s := keep_from(5);\n"
                                     "  INSERT INTO msgs VALUES (s);\n  COMMIT;\nEND;")),
                   "");
         EXPECT_EQ(Rows("res"), "5");
         EXPECT_EQ(Scalar("SELECT string_agg(s, ',') FROM msgs WHERE s LIKE 'kept%'"), "kept 5");
         // Where Oracle evaluates the call once, as its statement starts, it runs as a statement of its own right
         // before; a routine calling such a function ends its transaction too, and is written the same way.
         Execute(Translated("CREATE OR REPLACE FUNCTION kept(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (p);\n  COMMIT;\n  RETURN p * 10;\nEND;"));
         Execute(Translated("CREATE OR REPLACE FUNCTION kept_once RETURN NUMBER IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (8);\n  COMMIT;\n  RETURN 1;\nEND;"));
         Execute(Translated("CREATE OR REPLACE PROCEDURE note(p NUMBER) IS\nBEGIN\n  INSERT INTO outs VALUES (p);\n"
                            "END;"));
         Execute(Translated("CREATE OR REPLACE FUNCTION plus_one(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN p + 1;\n"
                            "END;"));
         Execute(Translated("CREATE OR REPLACE FUNCTION twice_kept(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
                            "  RETURN kept(p) * 2;\nEND;"));
         Execute(Translated("CREATE OR REPLACE PROCEDURE keep_and_note(p NUMBER) IS\n  n NUMBER;\nBEGIN\n"
                            "  n := kept(p);\n  INSERT INTO outs VALUES (n);\n  ROLLBACK;\nEND;"));
         CreatePackage("pk_fwd", "PACKAGE pk_fwd IS\n  FUNCTION first_one(p NUMBER) RETURN NUMBER;\nEND;",
                       "PACKAGE BODY pk_fwd IS\n  FUNCTION later_one(p NUMBER) RETURN NUMBER;\n"
                       "  FUNCTION first_one(p NUMBER) RETURN NUMBER IS\n  BEGIN\n    RETURN later_one(p) + 1;\n"
                       "  END;\n  FUNCTION later_one(p NUMBER) RETURN NUMBER IS\n  BEGIN\n"
                       "    INSERT INTO res VALUES (p);\n    COMMIT;\n    RETURN p;\n  END;\nEND;");
         CreatePackage("pk_flag", "PACKAGE pk_flag IS\n  FUNCTION kept_flag RETURN BOOLEAN;\nEND;",
                       "PACKAGE BODY pk_flag IS\n  FUNCTION kept_flag RETURN BOOLEAN IS\n  BEGIN\n"
                       "    INSERT INTO res VALUES (11);\n    COMMIT;\n    RETURN FALSE;\n  END;\nEND;");
         EXPECT_EQ(Scalar("SELECT string_agg(proname || ':' || prokind::text, ',' ORDER BY proname) FROM pg_proc WHERE "
                          "pronamespace = 'kvz_txn'::regnamespace AND proname IN ('twice_kept', 'keep_and_note', "
                          "'pk_fwd_first_one', 'note')"),
                   "keep_and_note:p,note:f,pk_fwd_first_one:p,twice_kept:p");
         struct Place {
           const char* Name;
           std::string Oracle;  // a block, or a CALL as a client writes it
           const char* Kept;  // the rows of res, each kept by the function's commit
           const char* Noted;  // the rows of outs
         };
         const std::vector<Place> Places{
             {"a part of the value assigned", "DECLARE\n  n NUMBER;\nBEGIN\n  n := kept(1) + 1;\n  note(n);\n  COMMIT;\nEND;",
              "1", "11"},
             {"the first condition of an IF",
              "BEGIN\n  IF kept(2) > 15 THEN\n    note(1);\n  ELSE\n    note(0);\n  END IF;\n  COMMIT;\nEND;", "2", "1"},
             {"the first operand of AND", "DECLARE\n  z NUMBER := 0;\nBEGIN\n  IF kept(3) < 0 AND 1 / z = 1 THEN\n"
              "    note(1);\n  END IF;\n  note(2);\n  COMMIT;\nEND;", "3", "2"},
             {"an argument of a call", "BEGIN\n  note(kept(4) - 1);\n  COMMIT;\nEND;", "4", "39"},
             {"another package's function without arguments, under NOT",
              "BEGIN\n  IF NOT pk_flag.kept_flag THEN\n    note(11);\n  END IF;\n  COMMIT;\nEND;", "11", "11"},
             {"an argument of a function's call", "BEGIN\n  note(plus_one(kept(10)));\n  COMMIT;\nEND;", "10", "101"},
             {"RETURN of a function", "DECLARE\n  n NUMBER;\nBEGIN\n  n := twice_kept(5);\n  note(n);\n  COMMIT;\nEND;",
              "5", "100"},
             {"the value a procedure assigns", "CALL keep_and_note(6)", "6", ""},
             {"a package function's call of one defined after it",
              "DECLARE\n  n NUMBER;\nBEGIN\n  n := pk_fwd.first_one(7);\n  note(n);\n  COMMIT;\nEND;", "7", "8"},
             {"a call without arguments", "BEGIN\n  IF kept_once = 1 THEN\n    note(8);\n  END IF;\n  COMMIT;\nEND;",
              "8", "8"},
             {"a field of a record", "DECLARE\n  r res%ROWTYPE;\nBEGIN\n  r.n := kept(9);\n  note(r.n);\n  COMMIT;\nEND;",
              "9", "90"},
         };
         for (const Place& P : Places) {
           SCOPED_TRACE(P.Name);
           c_.executeDirect("DELETE FROM res");
           c_.executeDirect("DELETE FROM outs");
           EXPECT_EQ(Raised(P.Oracle.rfind("CALL ", 0) == 0 ? P.Oracle : Translated(P.Oracle)), "");
           EXPECT_EQ(Rows("res"), P.Kept);
           EXPECT_EQ(Rows("outs"), P.Noted);
         }
       }},
  };
  for (const TProvenConstruct& Row : ProvenStatements()) {
    if (Row.Case.rfind(kPrefix, 0) != 0) continue;
    SCOPED_TRACE(Row.Form);
    const auto It = Cases.find(Row.Form);
    if (It == Cases.end()) {
      ADD_FAILURE() << "no case proves " << Row.Form;
      continue;
    }
    c_.executeDirect("DELETE FROM res");
    c_.executeDirect("DELETE FROM outs");
    It->second();
  }
  for (const auto& [Form, Run] : Cases)
    EXPECT_TRUE(std::any_of(ProvenStatements().begin(), ProvenStatements().end(),
                            [&](const TProvenConstruct& R) { return R.Case == kPrefix + Form; }))
        << "the case " << Form << " proves no row";
}

// Where PostgreSQL would refuse to end the transaction, or would go on where Oracle fails, the text is marked with
// the line of each such statement.
TEST_F(TransactionControlTest, TransactionControlPostgreSQLCannotRunIsMarked) {
  ExpectMarked({
      {"a function that commits, read by a query",
       "CREATE OR REPLACE FUNCTION f RETURN NUMBER IS\nBEGIN\n  INSERT INTO res VALUES (1);\n  COMMIT;\n  RETURN 1;\n"
       "END;\n/\nSELECT f() FROM dual;",
       {"call of f, a function that ends its transaction, other than as the whole value assigned to a variable "
        "(PostgreSQL runs a procedure only by CALL) at line 8"}},
      {"a function calling a committing procedure, read by a query",
       "CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  COMMIT;\nEND;\n/\nCREATE OR REPLACE FUNCTION f RETURN NUMBER IS\n"
       "BEGIN\n  p;\n  RETURN 1;\nEND;\n/\nINSERT INTO res VALUES (f());",
       {"call of f, a function that ends its transaction, other than as the whole value assigned to a variable "
        "(PostgreSQL runs a procedure only by CALL) at line 12"}},
      {"a committing procedure called under a handler",
       "CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  COMMIT;\nEND;\n/\nBEGIN\n  p;\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    NULL;\nEND;\n/",
       {"call of p, which ends its transaction, under an exception handler (PostgreSQL cannot end a transaction "
        "while a subtransaction is open) at line 7"}},
      {"COMMIT inside a compound statement of a handled body",
       "BEGIN\n  IF 1 = 1 THEN\n    INSERT INTO res VALUES (1);\n    COMMIT;\n  END IF;\nEXCEPTION\n"
       "  WHEN OTHERS THEN\n    ROLLBACK;\nEND;",
       {"COMMIT inside a block with handlers, under a region its handlers undo (PostgreSQL cannot end a transaction "
        "while a subtransaction is open) at line 4"}},
      {"COMMIT in the handler of a nested handled block",
       "BEGIN\n  BEGIN\n    INSERT INTO res VALUES (1);\n  EXCEPTION\n    WHEN OTHERS THEN\n      COMMIT;\n  END;\n"
       "EXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;",
       {"COMMIT inside a block with handlers, under a region its handlers undo (PostgreSQL cannot end a transaction "
        "while a subtransaction is open) at line 6"}},
      {"COMMIT in a loop over rows locked FOR UPDATE",
       "BEGIN\n  FOR r IN (SELECT n FROM res FOR UPDATE) LOOP\n    UPDATE res SET n = r.n + 1 WHERE n = r.n;\n"
       "    COMMIT;\n  END LOOP;\nEND;",
       {"COMMIT inside a loop over rows locked FOR UPDATE (Oracle's next fetch fails there; PostgreSQL's goes on) "
        "at line 4"}},
      {"COMMIT while an explicit cursor is open",
       "DECLARE\n  CURSOR c IS SELECT n FROM res;\n  v NUMBER;\nBEGIN\n  OPEN c;\n  FETCH c INTO v;\n  COMMIT;\n"
       "  FETCH c INTO v;\n  CLOSE c;\nEND;",
       {"COMMIT while cursor C is open (PostgreSQL closes it) at line 7"}},
      {"a function that commits, called inside a query of a block",
       "CREATE OR REPLACE FUNCTION f(p NUMBER) RETURN NUMBER IS\nBEGIN\n  COMMIT;\n  RETURN p;\nEND;\n/\nDECLARE\n"
       "  n NUMBER;\nBEGIN\n  SELECT f(1) + 1 INTO n FROM dual;\nEND;\n/",
       {"call of f, a function that ends its transaction, other than as the whole value assigned to a variable "
        "(PostgreSQL runs a procedure only by CALL) at line 10"}},
      {"SAVEPOINT",
       "BEGIN\n  SAVEPOINT s1;\n  INSERT INTO res VALUES (1);\nEND;",
       {"SAVEPOINT inside PL/pgSQL (a BEGIN ... EXCEPTION block stands in its place) at line 2"}},
  });
}

// A function that commits, called where Oracle evaluates it only as far as the statement needs it, or again each
// time round, or after another routine the statement calls, has no statement of its own to run as: marked.
TEST_F(TransactionControlTest, ACommittingFunctionOracleMayNotEvaluateOnceFirstIsMarked) {
  const std::string Function =
      "CREATE OR REPLACE FUNCTION f(p NUMBER) RETURN NUMBER IS\nBEGIN\n  COMMIT;\n  RETURN p;\nEND;\n/\n"
      "CREATE OR REPLACE FUNCTION g(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN p;\nEND;\n/\nDECLARE\n"
      "  n NUMBER := 0;\nBEGIN\n";
  const std::string Marker = "call of f, a function that ends its transaction, where Oracle may evaluate it other "
                             "than once, before the rest of its statement (PostgreSQL runs a procedure only by CALL, "
                             "a statement of its own) at line ";
  struct Place {
    const char* Name;
    const char* Statements;  // from line 15
    int Line;
  };
  const std::vector<Place> Places{
      {"the condition of an ELSIF", "  IF n = 1 THEN\n    NULL; ELSIF f(1) = 1 THEN\n    NULL;\n  END IF;\n", 16},
      {"the condition of a WHILE", "  WHILE f(n) < 1 LOOP\n    n := n + 1;\n  END LOOP;\n", 15},
      {"the condition of an EXIT", "  LOOP\n    EXIT WHEN f(n) = 0;\n  END LOOP;\n", 16},
      {"the second operand of AND", "  IF n = 1 AND f(1) = 1 THEN\n    NULL;\n  END IF;\n", 15},
      {"the second operand of OR", "  IF n = 0 OR f(1) = 1 THEN\n    NULL;\n  END IF;\n", 15},
      {"an argument of NVL", "  n := NVL(n, f(1));\n", 15},
      {"an argument of COALESCE", "  n := COALESCE(n, f(1));\n", 15},
      {"a branch of CASE", "  n := CASE WHEN n = 1 THEN f(1) ELSE 0 END;\n", 15},
      {"beside another routine's call", "  n := g(1) + f(1);\n", 15},
      {"the selector of a CASE statement", "  CASE f(1)\n    WHEN 1 THEN\n      NULL;\n    ELSE\n      NULL;\n  END CASE;\n", 15},
  };
  std::vector<Marked> Cases;
  for (const Place& P : Places)
    Cases.push_back({P.Name, Function + P.Statements + "END;\n/", {Marker + std::to_string(P.Line)}});
  ExpectMarked(Cases);
}

// A package body written again replaces the whole package, as Oracle's does: a routine that now ends its
// transaction, or no longer does, replaces the server's routine of the other kind that the earlier text wrote.
TEST_F(TransactionControlTest, APackageRoutineThatChangesKindReplacesTheEarlierOne) {
  struct Change {
    const char* Name;
    const char* Package;
    const char* Before;  // the routine's first body, then its second
    const char* After;
    const char* Kind;  // the kind the server holds after the second
    const char* Block;  // run after the second
    const char* Kept;  // the rows of res after the block
  };
  const std::vector<Change> Changes{
      {"a function that now commits", "pk_kind1",
       "  FUNCTION next_n(p NUMBER) RETURN NUMBER IS\n  BEGIN\n    RETURN p + 1;\n  END;\n",
       "  FUNCTION next_n(p NUMBER) RETURN NUMBER IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    COMMIT;\n"
       "    RETURN p + 1;\n  END;\n",
       "p", "DECLARE\n  n NUMBER;\nBEGIN\n  n := pk_kind1.next_n(1);\n  INSERT INTO res VALUES (n);\n  ROLLBACK;\nEND;",
       "1"},
      {"a function of no parameters that now commits", "pk_kind3",
       "  FUNCTION next_n RETURN NUMBER IS\n  BEGIN\n    RETURN 1;\n  END;\n",
       "  FUNCTION next_n RETURN NUMBER IS\n  BEGIN\n    INSERT INTO res VALUES (2);\n    COMMIT;\n    RETURN 3;\n"
       "  END;\n",
       "p", "BEGIN\n  IF pk_kind3.next_n = 3 THEN\n    INSERT INTO res VALUES (4);\n  END IF;\n  ROLLBACK;\nEND;", "2"},
      {"a procedure of no parameters that now commits", "pk_kind4",
       "  PROCEDURE next_n IS\n  BEGIN\n    INSERT INTO res VALUES (5);\n  END;\n",
       "  PROCEDURE next_n IS\n  BEGIN\n    INSERT INTO res VALUES (6);\n    COMMIT;\n  END;\n", "p",
       "BEGIN\n  pk_kind4.next_n;\n  ROLLBACK;\nEND;", "6"},
      {"a procedure that no longer commits", "pk_kind2",
       "  PROCEDURE next_n(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    COMMIT;\n  END;\n",
       "  PROCEDURE next_n(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p + 10);\n  END;\n",
       "f", "BEGIN\n  pk_kind2.next_n(3);\n  COMMIT;\nEND;", "13"},
  };
  for (const Change& C : Changes) {
    SCOPED_TRACE(C.Name);
    c_.executeDirect("DELETE FROM res");
    const std::string Head = std::string(C.Before).substr(0, std::string(C.Before).find(" IS\n"));
    const std::string Package = C.Package;
    const std::string Spec = "PACKAGE " + Package + " IS\n" + Head + ";\nEND;";
    CreatePackage(Package, Spec, "PACKAGE BODY " + Package + " IS\n" + C.Before + "END;");
    CreatePackage(Package, Spec, "PACKAGE BODY " + Package + " IS\n" + C.After + "END;");
    EXPECT_EQ(Scalar("SELECT string_agg(prokind::text, ',') FROM pg_proc WHERE pronamespace = 'kvz_txn'::regnamespace "
                     "AND proname = '" + Package + "_next_n'"),
              C.Kind);
    EXPECT_EQ(Raised(Translated(C.Block)), "");
    EXPECT_EQ(Rows("res"), C.Kept);
  }
}

// PL/pgSQL gives a procedure's OUT value back only to a variable of the routine calling it: a package's variable
// given to a committing procedure's OUT parameter is marked.
TEST_F(TransactionControlTest, APackageVariableGivenToACommittingProceduresOutParameterIsMarked) {
  TOracleToPostGre T;
  T.SkemaOraZederi = "ZEDERI";
  EXPECT_FALSE(T.OraPackageToPGFunctions(
      "pk_out", "ZEDERI",
      pf::rtl::StringList("PACKAGE pk_out IS\n  g NUMBER;\n  PROCEDURE fill(n OUT NUMBER);\n  PROCEDURE use_it;\nEND;"),
      pf::rtl::StringList("PACKAGE BODY pk_out IS\n  PROCEDURE fill(n OUT NUMBER) IS\n  BEGIN\n    n := 1;\n"
                          "    COMMIT;\n  END;\n  PROCEDURE use_it IS\n  BEGIN\n    fill(g);\n  END;\nEND;")));
  EXPECT_EQ(T.Markers().toVector(), std::vector<std::string>{"OUT argument 1 of fill at line 9"});
}

// A call of a procedure that commits, standing alone in the body of a block with handlers, runs between the body's
// protected statements; an error the procedure raises is carried out to the handlers, as Oracle takes it: the work
// the procedure did (and committed) before its error is kept, the block's later statements do not run, and the
// handler's own error reaches the client, which undoes only what was not committed.
TEST_F(TransactionControlTest, ACommittingCallUnderAHandlerKeepsOraclesWork) {
  CreatePackage("pk_log",
                "PACKAGE pk_log IS\n  PROCEDURE log_action(p NUMBER);\n  PROCEDURE save(p NUMBER);\n"
                "  PROCEDURE save_or_fail(p NUMBER);\n  PROCEDURE save_plain(p NUMBER);\n  PROCEDURE save_text(p NUMBER);\nEND;",
                "PACKAGE BODY pk_log IS\n"
                "  PROCEDURE log_action(p NUMBER) IS\n  BEGIN\n    INSERT INTO msgs VALUES ('log ' || p);\n"
                "    IF p < 0 THEN\n      RAISE_APPLICATION_ERROR(-20010, 'negative');\n    END IF;\n    COMMIT;\n"
                "    IF p > 100 THEN\n      RAISE_APPLICATION_ERROR(-20011, 'too big');\n    END IF;\n  END;\n"
                "  PROCEDURE save(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    log_action(p);\n"
                "    INSERT INTO outs VALUES (p);\n    COMMIT;\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      INSERT INTO msgs VALUES ('handled ' || SQLCODE);\n  END;\n"
                "  PROCEDURE save_or_fail(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    log_action(p => p);\n"
                "    INSERT INTO outs VALUES (p);\n    COMMIT;\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      RAISE_APPLICATION_ERROR(-20020, 'save failed: ' || SQLERRM);\n  END;\n"
                "  PROCEDURE save_plain(p NUMBER) IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n    log_action(p);\n"
                "    INSERT INTO outs VALUES (p);\n  END;\n"
                "  PROCEDURE log_text(s VARCHAR2) IS\n  BEGIN\n    INSERT INTO msgs VALUES (s);\n    COMMIT;\n  END;\n"
                "  PROCEDURE save_text(p NUMBER) IS\n    v res.n%TYPE := p;\n  BEGIN\n    INSERT INTO res VALUES (v);\n"
                "    log_text('saved ' || v);\n    INSERT INTO res VALUES (v);\n  EXCEPTION\n"
                "    WHEN DUP_VAL_ON_INDEX THEN\n      INSERT INTO outs VALUES (v);\n  END;\nEND;");
  const auto Block = [](int P) {
    return "BEGIN\n  pk_log.save_plain(" + std::to_string(P) + ");\n  INSERT INTO outs VALUES (1);\nEXCEPTION\n"
           "  WHEN OTHERS THEN\n    INSERT INTO msgs VALUES ('handled');\nEND;";
  };
  ExpectRuns({
      {"the call ends well", "CALL pk_log_save(1)", "", "1", "1", "log 1"},
      {"the callee fails before its commit, the handler takes it", "CALL pk_log_save(-1)", "", "-1", "",
       "handled -20010,log -1"},
      {"the callee fails after its commit, the handler takes it", "CALL pk_log_save(200)", "", "200", "",
       "handled -20011,log 200"},
      {"the handler raises an error of its own, nothing committed", "CALL pk_log_save_or_fail(-2)",
       "save failed: ORA-20010: negative", "", "", ""},
      {"the handler raises an error of its own after the callee's commit", "CALL pk_log_save_or_fail(300)",
       "save failed: ORA-20011: too big", "300", "", "log 300"},
      {"a block's handler takes the error a procedure carries from the committing one", Block(-3), "", "-3", "",
       "handled,log -3"},
      {"... raised after the commit", Block(150), "", "150", "", "handled,log 150"},
      {"a text argument joining a variable of an anchored type, a later statement failing", "CALL pk_log_save_text(5)",
       "", "5", "5", "saved 5"},
  });
}

// Where the call stands inside a compound statement or a nested block with handlers, a subtransaction is open
// around it; where an argument may fail, the handlers would not take its error: marked.
TEST_F(TransactionControlTest, ACommittingCallUnderAHandlerInsideAnotherStatementIsMarked) {
  const std::string Logged = "CREATE OR REPLACE PROCEDURE lg(p NUMBER) IS\nBEGIN\n  INSERT INTO res VALUES (p);\n"
                             "  COMMIT;\nEND;\n/\n";
  const std::string Marker = "call of lg, which ends its transaction, under an exception handler (PostgreSQL cannot "
                             "end a transaction while a subtransaction is open) at line ";
  const std::string Ended = "CREATE OR REPLACE FUNCTION lf(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
                            "  INSERT INTO res VALUES (p);\n  COMMIT;\n  RETURN p;\nEND;\n/\n";
  const std::string FunctionMarker = "call of lf, which ends its transaction, under an exception handler (PostgreSQL "
                                     "cannot end a transaction while a subtransaction is open) at line ";
  ExpectMarked({
      {"inside an IF", Logged + "BEGIN\n  IF 1 = 1 THEN\n    lg(1);\n  END IF;\nEXCEPTION\n  WHEN OTHERS THEN\n"
                       "    NULL;\nEND;\n/",
       {Marker + "9"}},
      {"in a block with handlers nested in another's region",
       Logged + "BEGIN\n  BEGIN\n    lg(1);\n  EXCEPTION\n    WHEN OTHERS THEN\n      NULL;\n  END;\nEXCEPTION\n"
                "  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {Marker + "9"}},
      {"in a loop", Logged + "BEGIN\n  FOR i IN 1 .. 2 LOOP\n    lg(i);\n  END LOOP;\nEXCEPTION\n  WHEN OTHERS THEN\n"
                    "    NULL;\nEND;\n/",
       {Marker + "9"}},
      // Its arguments are read outside the handled body's regions too: one that may fail would escape the handlers.
      {"an argument that may fail", Logged + "BEGIN\n  lg(10 / 0);\nEXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {Marker + "8"}},
      {"a text given to a number parameter",
       Logged + "DECLARE\n  s VARCHAR2(10) := 'x';\nBEGIN\n  lg(s);\nEXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {Marker + "10"}},
      // A committing function's result assigned: the same places.
      {"a function's result assigned inside an IF",
       Ended + "DECLARE\n  n NUMBER;\nBEGIN\n  IF 1 = 1 THEN\n    n := lf(1);\n  END IF;\nEXCEPTION\n"
               "  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {FunctionMarker + "12"}},
      {"a function's result assigned, an argument that may fail",
       Ended + "DECLARE\n  n NUMBER;\nBEGIN\n  n := lf(10 / 0);\nEXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {FunctionMarker + "11"}},
      {"a function's result given to a package variable",
       Ended + "CREATE OR REPLACE PACKAGE pk_n IS\n  g NUMBER;\nEND;\n/\nBEGIN\n  pk_n.g := lf(1);\n"
               "EXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;\n/",
       {FunctionMarker + "13"}},
  });
}

// PostgreSQL takes no sub-query among a CALL's arguments; an argument the translation reads by one (a value of
// unknown type joined to a text, a sequence's next value, a function of the text) is read into a variable of the
// parameter's type right before the call, as Oracle reads every argument once before the routine runs. By position
// and by name, into a committing procedure and into a committing function's result, in a block and in a package.
TEST_F(TransactionControlTest, ACommittingCallsArgumentReadByAQueryIsReadBeforeTheCall) {
  c_.executeDirect("CREATE SEQUENCE order_seq");
  CreatePackage("pk_set",
                "PACKAGE pk_set IS\n  PROCEDURE put(p_name VARCHAR2, p_value VARCHAR2);\n"
                "  FUNCTION put_n(p_value VARCHAR2, p_n NUMBER DEFAULT 1) RETURN NUMBER;\n"
                "  PROCEDURE init(p_url VARCHAR2, p_n NUMBER);\nEND;",
                "PACKAGE BODY pk_set IS\n"
                "  PROCEDURE put(p_name VARCHAR2, p_value VARCHAR2) IS\n  BEGIN\n"
                "    INSERT INTO msgs VALUES (p_name || '=' || p_value);\n    COMMIT;\n  END;\n"
                "  FUNCTION put_n(p_value VARCHAR2, p_n NUMBER DEFAULT 1) RETURN NUMBER IS\n  BEGIN\n"
                "    INSERT INTO msgs VALUES (p_value);\n    COMMIT;\n    RETURN p_n * 2;\n  END;\n"
                "  PROCEDURE init(p_url VARCHAR2, p_n NUMBER) IS\n  BEGIN\n"
                "    put('url', p_url || CASE WHEN SUBSTR(p_url, -1, 1) != '/' THEN '/' END);\n"
                "    put(p_value => 'n' || CASE WHEN p_n > 0 THEN p_n END, p_name => 'named');\n"
                "    INSERT INTO msgs VALUES ('undone');\n    ROLLBACK;\n  END;\nEND;");
  ExpectRuns({
      {"a CASE joined to a text, by position and by name, in a package", "CALL pk_set_init('http://h', 0.5)", "", "",
       "", "named=n.5,url=http://h/"},
      {"a sequence's next value joined to a text",
       "BEGIN\n  pk_set.put('order', 'ORD-' || order_seq.NEXTVAL);\n  pk_set.put('order', 'ORD-' || order_seq.NEXTVAL);\n"
       "  ROLLBACK;\nEND;",
       "", "", "", "order=ORD-1,order=ORD-2"},
      {"a committing function's argument, its result assigned",
       "DECLARE\n  n NUMBER;\n  d NUMBER := 7;\nBEGIN\n  n := pk_set.put_n('v' || CASE WHEN d > 1 THEN d END, d);\n"
       "  INSERT INTO outs VALUES (n);\n  COMMIT;\nEND;",
       "", "", "14", "v7"},
      {"... given by name with the other parameter's default",
       "DECLARE\n  n NUMBER;\n  d NUMBER := -0.25;\nBEGIN\n"
       "  n := pk_set.put_n(p_value => 'w' || CASE WHEN d < 0 THEN d END);\n  INSERT INTO outs VALUES (n);\n"
       "  COMMIT;\nEND;",
       "", "", "2", "w-.25"},
  });
}

// A function that commits, its whole result given to a variable of the routine, standing alone in the body of a
// block with handlers, is its CALL, run between the body's protected statements as a committing procedure's call:
// its error is carried out to the handlers, the work it did (and committed) before its error kept, as Oracle keeps
// it, and the variable keeps the value it held. A table API's function called by a test package's procedure.
TEST_F(TransactionControlTest, ACommittingFunctionsResultAssignedUnderAHandlerKeepsOraclesWork) {
  CreatePackage("pk_api",
                "PACKAGE pk_api IS\n  FUNCTION ins_row(p_n NUMBER, p_note VARCHAR2 DEFAULT NULL) RETURN VARCHAR2;\n"
                "  FUNCTION next_id RETURN NUMBER;\n"
                "  FUNCTION ins_tagged(p_n NUMBER, p_note VARCHAR2 DEFAULT 'n', p_tag VARCHAR2 DEFAULT NULL)"
                " RETURN VARCHAR2;\nEND;",
                "PACKAGE BODY pk_api IS\n"
                "  FUNCTION ins_row(p_n NUMBER, p_note VARCHAR2 DEFAULT NULL) RETURN VARCHAR2 IS\n  BEGIN\n"
                "    INSERT INTO res VALUES (p_n);\n    IF p_n < 0 THEN\n"
                "      RAISE_APPLICATION_ERROR(-20010, 'negative');\n    END IF;\n    COMMIT;\n"
                "    IF p_n > 100 THEN\n      RAISE_APPLICATION_ERROR(-20011, 'too big');\n    END IF;\n"
                "    RETURN 'row ' || p_n;\n  END;\n"
                "  FUNCTION next_id RETURN NUMBER IS\n    n NUMBER;\n  BEGIN\n"
                "    SELECT coalesce(max(n), 0) + 1 INTO n FROM outs;\n    INSERT INTO outs VALUES (n);\n"
                "    COMMIT;\n    RETURN n;\n  END;\n"
                "  FUNCTION ins_tagged(p_n NUMBER, p_note VARCHAR2 DEFAULT 'n', p_tag VARCHAR2 DEFAULT NULL)"
                " RETURN VARCHAR2 IS\n  BEGIN\n    INSERT INTO res VALUES (p_n);\n"
                "    INSERT INTO msgs VALUES (p_note || p_tag);\n    COMMIT;\n    IF p_n < 0 THEN\n"
                "      RAISE_APPLICATION_ERROR(-20012, 'tagged');\n    END IF;\n    RETURN 'tagged ' || p_n;\n"
                "  END;\nEND;");
  CreatePackage("pk_test_api",
                "PACKAGE pk_test_api IS\n  PROCEDURE ins(p NUMBER);\n  PROCEDURE ins_named(p NUMBER);\n"
                "  PROCEDURE ins_or_fail(p NUMBER);\n  PROCEDURE take_id;\n  PROCEDURE ins_skip(p NUMBER);\nEND;",
                "PACKAGE BODY pk_test_api IS\n"
                "  PROCEDURE ins(p NUMBER) IS\n    l_result VARCHAR2(4000) := 'none';\n  BEGIN\n"
                "    l_result := pk_api.ins_row(p);\n    INSERT INTO msgs VALUES ('result ' || l_result);\n"
                "  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      INSERT INTO msgs VALUES ('handled ' || SQLCODE || ' ' || l_result);\n  END;\n"
                "  PROCEDURE ins_named(p NUMBER) IS\n    l_result VARCHAR2(4000);\n  BEGIN\n"
                "    l_result := pk_api.ins_row(p_note => 'x', p_n => p);\n"
                "    INSERT INTO msgs VALUES ('named ' || l_result);\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      INSERT INTO msgs VALUES ('named handled ' || SQLCODE);\n  END;\n"
                "  PROCEDURE ins_or_fail(p NUMBER) IS\n    l_result VARCHAR2(4000);\n  BEGIN\n"
                "    l_result := pk_api.ins_row(p);\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      RAISE_APPLICATION_ERROR(-20020, 'ins failed: ' || SQLERRM);\n  END;\n"
                "  PROCEDURE take_id IS\n    l_id NUMBER;\n  BEGIN\n    l_id := pk_api.next_id;\n"
                "    INSERT INTO msgs VALUES ('id ' || l_id);\n    l_id := l_id / 0;\n  EXCEPTION\n"
                "    WHEN ZERO_DIVIDE THEN\n      INSERT INTO msgs VALUES ('divided ' || l_id);\n  END;\n"
                "  PROCEDURE ins_skip(p NUMBER) IS\n    l_result VARCHAR2(100) := 'none';\n  BEGIN\n"
                "    l_result := pk_api.ins_tagged(p_n => p, p_tag => 't');\n"
                "    INSERT INTO msgs VALUES (l_result);\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      INSERT INTO msgs VALUES ('skip handled ' || SQLCODE || ' ' || l_result);\n  END;\nEND;");
  ExpectRuns({
      {"the function ends well", "CALL pk_test_api_ins(1)", "", "1", "", "result row 1"},
      {"it fails before its commit: its row kept, the variable as it was", "CALL pk_test_api_ins(-1)", "", "-1", "",
       "handled -20010 none"},
      {"it fails after its commit", "CALL pk_test_api_ins(200)", "", "200", "", "handled -20011 none"},
      {"arguments by name", "CALL pk_test_api_ins_named(2)", "", "2", "", "named row 2"},
      {"... failing", "CALL pk_test_api_ins_named(-2)", "", "-2", "", "named handled -20010"},
      {"the handler raises an error of its own, nothing committed", "CALL pk_test_api_ins_or_fail(-3)",
       "ins failed: ORA-20010: negative", "", "", ""},
      {"... after the function's commit", "CALL pk_test_api_ins_or_fail(300)", "ins failed: ORA-20011: too big",
       "300", "", ""},
      {"a function of no arguments, a later statement failing", "CALL pk_test_api_take_id()", "", "", "1",
       "divided 1,id 1"},
      {"a parameter left out by name, its literal default written", "CALL pk_test_api_ins_skip(4)", "", "4", "",
       "nt,tagged 4"},
      {"... the function failing after its commit", "CALL pk_test_api_ins_skip(-4)", "", "-4", "",
       "nt,skip handled -20012 none"},
  });
}

// A call in an expression finds only the functions of its name, as Oracle resolves it: a procedure of the name that
// ends its transaction (an overload by the count of parameters, of this package) is none of them, so a function
// calling the function of the name stays a function, readable by a query, with the function's result.
TEST_F(TransactionControlTest, AnExpressionCallsTheFunctionOfANameACommittingProcedureShares) {
  CreatePackage("pk_ov",
                "PACKAGE pk_ov IS\n  FUNCTION reg(p NUMBER) RETURN NUMBER;\n  PROCEDURE reg(p NUMBER, note VARCHAR2, o OUT NUMBER);\n"
                "  FUNCTION try_reg(p NUMBER) RETURN VARCHAR2;\n  PROCEDURE reg_twice(p NUMBER);\nEND;",
                "PACKAGE BODY pk_ov IS\n"
                "  FUNCTION reg(p NUMBER) RETURN NUMBER IS\n  BEGIN\n    INSERT INTO res VALUES (p);\n"
                "    RETURN p * 10;\n  END;\n"
                "  PROCEDURE reg(p NUMBER, note VARCHAR2, o OUT NUMBER) IS\n  BEGIN\n    o := reg(p);\n    COMMIT;\n  END;\n"
                "  FUNCTION try_reg(p NUMBER) RETURN VARCHAR2 IS\n    l NUMBER;\n  BEGIN\n    l := reg(p);\n"
                "    RETURN 'OK ' || l;\n  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN\n      RETURN 'ERROR';\n  END;\n"
                "  PROCEDURE reg_twice(p NUMBER) IS\n    o NUMBER;\n  BEGIN\n    reg(p, 'x', o);\n"
                "    IF reg(p + 1) > 0 THEN\n      INSERT INTO outs VALUES (o);\n    END IF;\n    ROLLBACK;\n"
                "  END;\nEND;");
  EXPECT_EQ(KindsOf("'pk_ov_try_reg', 'pk_ov_reg'"), "f,p,f");
  ExpectRuns({
      {"assigned in a function", "DECLARE\n  s VARCHAR2(20);\nBEGIN\n  s := pk_ov.try_reg(2);\n"
                                 "  INSERT INTO msgs VALUES (s);\nEND;",
       "", "2", "", "OK 20"},
      {"the function's handler taking its error", "DECLARE\n  s VARCHAR2(20);\nBEGIN\n"
                                                  "  INSERT INTO res VALUES (3);\n  s := pk_ov.try_reg(3);\n"
                                                  "  INSERT INTO msgs VALUES (s);\nEND;",
       "", "3", "", "ERROR"},
      {"read by a query", "DECLARE\n  s VARCHAR2(20);\nBEGIN\n  SELECT pk_ov.try_reg(4) INTO s FROM dual;\n"
                          "  INSERT INTO msgs VALUES (s);\nEND;",
       "", "4", "", "OK 40"},
      {"the procedure by its count of arguments, the function in a condition", "BEGIN\n  pk_ov.reg_twice(5);\nEND;",
       "", "5", "", ""},
  });
}

// A procedure giving another routine the result of a function that ends its transaction ends it too: it is a
// procedure, the function's CALL written right before the statement that reads its result, as Oracle evaluates the
// argument once before the call. By position and by name, of a supplied routine and of the package's own.
TEST_F(TransactionControlTest, AFunctionEndingItsTransactionGivenAsAnArgumentMakesItsCallerAProcedure) {
  CreatePackage("pk_arg",
                "PACKAGE pk_arg IS\n  FUNCTION del_row(p NUMBER) RETURN VARCHAR2;\n  PROCEDURE note(s VARCHAR2);\n"
                "  PROCEDURE show_del(p NUMBER);\n  PROCEDURE note_del(p NUMBER);\nEND;",
                "PACKAGE BODY pk_arg IS\n"
                "  FUNCTION del_row(p NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    DELETE FROM res WHERE n = p;\n"
                "    COMMIT;\n    RETURN 'deleted ' || p;\n  END;\n"
                "  PROCEDURE note(s VARCHAR2) IS\n  BEGIN\n    INSERT INTO msgs VALUES (s);\n  END;\n"
                "  PROCEDURE show_del(p NUMBER) IS\n  BEGIN\n"
                "    DBMS_OUTPUT.PUT_LINE('del: ' || del_row(p));\n    INSERT INTO outs VALUES (p);\n"
                "    ROLLBACK;\n  END;\n"
                "  PROCEDURE note_del(p NUMBER) IS\n  BEGIN\n    note(s => 'note ' || del_row(p));\n  END;\nEND;");
  EXPECT_EQ(KindsOf("'pk_arg_show_del', 'pk_arg_note_del'"), "p,p");
  ExpectRuns({{"an argument of a supplied procedure", "CALL pk_arg_show_del(1)", "", "2", "", ""},
              {"an argument by name of the package's procedure", "CALL pk_arg_note_del(2)", "", "1", "",
               "note deleted 2"}},
             "INSERT INTO res VALUES (1), (2)");
}
