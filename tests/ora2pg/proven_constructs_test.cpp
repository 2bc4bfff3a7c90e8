// The tables of proven statements and clauses, walked: each row's case runs on the test server through the
// start-up's hook over a real parser agent and gives Oracle's documented value; a row without a case fails, and a
// construct outside the tables is reported with its marker and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server_translation.h"

namespace {

// Runs Oracle statements, clauses and package routines through the translator on a PostgreSQL
// session and compares the results with the values Oracle gives. SetUp fills small tables over the
// fixture's connection c_. The tests map the name of a construct to a closure, and Walk pairs that
// map with the table of proven rows, running each closure between a savepoint and its rollback so
// the next starts from the same data. Package routines are compared by the notices they send, in a
// loop of their own. Further tests give texts outside the tables and expect a marker with its
// line.
class ProvenConstructsTest : public ServerTranslationTest {
protected:
  ProvenConstructsTest() : ServerTranslationTest("ora2pg-proven") {}
  void SetUp() override {
    StartOnSchema("kvz_proven_constructs");
    // A fatal gtest failure inside StartOnSchema returns from that function alone and does not
    // stop its caller. Without this check the CREATE and INSERT statements below would still be
    // sent after a failed start, and their errors would bury the first one.
    if (HasFatalFailure()) return;
    // sal keeps two decimals, so PostgreSQL prints 1250.5 as 1250.50; the reading queries
    // therefore use trim_scale or compare inside Oracle's own expression. The primary key on id is
    // what the duplicate-key cases run into when they insert id 1 again.
    c_.executeDirect("CREATE TABLE emp (id numeric PRIMARY KEY, ename varchar(20), hiredate timestamp(0), "
                     "code varchar(10), comm numeric, sal numeric(10,2))");
    // The expected values of both walks are worked out from these three rows, so a changed value
    // or a fourth row changes many of them. sal adds up to 5050.5, the ROLLUP total. comm holds a
    // NULL, a 300 and a 0, so sorting ascending puts Scott first and Smith last. code is NULL for
    // Scott, so COUNT(DISTINCT code) is 2. The latest hiredate is that of Jones, not of the
    // highest id, which is what the KEEP (DENSE_RANK LAST) case relies on.
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith', '2024-01-31 13:45:30', 'A1', NULL, 800), "
                     "(2, 'Jones', '2024-02-29 08:00:00', 'B2', 300, 1250.50), "
                     "(3, 'Scott', '2023-12-31 23:59:59', NULL, 0, 3000)");
    // A place for blocks to leave what they computed, since an anonymous block returns no value:
    // text goes to s, numbers to n. The columns take NULL, so a case fills just the one it needs.
    // The table starts empty, and the expected texts count on that.
    c_.executeDirect("CREATE TABLE res (s varchar(60), n numeric, d timestamp(0))");
    // PostgreSQL does not give sequence values back on a rollback, not even to a savepoint, so the
    // value a case draws depends on the cases run before it. The NEXTVAL and CURRVAL cases
    // therefore compare differences and never the number itself: three rows give max minus min 2
    // and 3 distinct values, whatever the first one was.
    c_.executeDirect("CREATE SEQUENCE seq_emp START WITH 100");
    // A tree whose depth-first order is not the order of its ids: 1 over 3 and 4, 3 over 2.
    c_.executeDirect("CREATE TABLE tree (id numeric, parent numeric)");
    // Three levels deep, 1 then 3 then 2, so MAX(LEVEL) is 3 over 4 rows. Siblings in order give
    // 1, 3, 2, 4, which differs from the order of ids (1234) and from a walk level by level
    // (1342), so a wrong order cannot pass unseen. The parents 1, 1, 3 and NULL also feed the
    // ranking cases: RANK gives 1, 1, 3, 4, together 9, and DENSE_RANK gives 1, 1, 2, 3, together
    // 7.
    c_.executeDirect("INSERT INTO tree VALUES (1, NULL), (2, 3), (3, 1), (4, 1)");
  }

  using Proofs = std::map<std::string, std::function<void()>>;
  // Turns a list of cases into something to run later. Building the map in a test sends nothing to
  // the server; the cases run when Walk calls the closure, after it has set the savepoint for that
  // row. Calling ExpectOraclesResults directly while the map is being built would run it outside
  // that savepoint.
  std::function<void()> Proof(std::vector<Case> Cases) {
    // The closure owns its cases, because the parameter is gone once Proof returns. It keeps a
    // plain pointer to the fixture, so it must be called while the test object lives, as Walk
    // does.
    return [this, Cases = std::move(Cases)] { ExpectOraclesResults(Cases); };
  }

  // Each row's case run, the case named as the row says; a row without one, or one proving no row, fails.
  // Rows naming a case of another suite (one that needs a session of its own) are walked by that suite.
  void Walk(const std::vector<TProvenConstruct>& Rows, const std::string& Prefix, const Proofs& Cases) {
    // The walk is led by the rows, not by the cases, so a row added to the table of proven
    // constructs is noticed here even when nobody touched this test. The checks inside do not end
    // the loop: one run reports every row that has a problem.
    for (const TProvenConstruct& Row : Rows) {
      // rfind with position 0 can match at the start alone, so this asks whether the name begins
      // with the suite's name. It has to come before the checks below, which would otherwise treat
      // such a row as one to be looked up among this program's tests.
      if (Row.Case.rfind("TransactionControlTest.", 0) == 0 || Row.Case.rfind("CallsOnServerTest.", 0) == 0) continue;
      // Lasts to the end of this turn of the loop and adds the row's form to failures raised deep
      // inside the shared helpers, whose own line numbers would not tell which row was running.
      SCOPED_TRACE(Row.Form);
      // A row proven by a test of its own, which this program runs beside this one.
      if (Row.Case.rfind("ProvenConstructsTest.", 0) != 0) {
        // Nothing is run for such a row; what is checked is that the test it names exists, so that
        // renaming or removing that test makes the row fail here instead of leaving it without a
        // proof.
        EXPECT_TRUE(IsTestOfThisProgram(Row.Case)) << "the row names no test: " << Row.Case;
        // Leaves before the lookup, since a row proven elsewhere has no entry in Cases and would
        // be reported below as unproven.
        continue;
      }
      // The full name is the test's own name, a slash and the form, for example
      // ProvenConstructsTest.EveryProvenStatementComputesOraclesValue/IF. Renaming the test or a
      // form means changing the table of rows, the prefix and the map's key together. A mismatch
      // is reported but the case still runs.
      EXPECT_EQ(Row.Case, Prefix + Row.Form) << "the row names a case of another test";
      // The match is exact, letter case and spaces included: the key "FOR loop over a range" finds
      // its row only when the row's form is spelled the same way.
      const auto It = Cases.find(Row.Form);
      if (It == Cases.end()) {
        ADD_FAILURE() << "no case proves " << Row.Form;
        continue;
      }
      // Needs the transaction the fixture's statements opened, as PostgreSQL refuses a savepoint
      // outside one. It comes after the setup, so the rollback below keeps the tables and their
      // rows. PostgreSQL's DDL is transactional, so functions, views, packages and tables a case
      // creates go away with it as well as its rows.
      c_.executeDirect("SAVEPOINT one_row");
      It->second();
      // Besides undoing the case's work, this brings a transaction back that a failed statement
      // has put in the aborted state; without it each later row would fail with the same follow-up
      // error. The savepoint itself stays after the rollback; setting the same name again for the
      // next row hides the older one, and ROLLBACK TO takes the newest.
      c_.executeDirect("ROLLBACK TO SAVEPOINT one_row");
    }
    // The opposite direction of the loop above: a key with a typing error, or one whose row was
    // renamed or removed, would otherwise sit in the map without ever being called. The search
    // goes through the rows for each key, which is cheap at this size.
    for (const auto& [Form, Run] : Cases)
      EXPECT_TRUE(std::any_of(Rows.begin(), Rows.end(), [&](const TProvenConstruct& R) { return R.Form == Form; }))
          << "the case " << Form << " proves no row";
  }

  // Puts an anonymous block together from its two parts. Each non-empty part must end in a line
  // break, as the next keyword is added straight after it. An EXCEPTION section is written as the
  // tail of Body, and local routines as the tail of Declarations. Blocks that begin with a label
  // are written out in full in their cases, since nothing can be put before DECLARE here.
  static std::string Block(const std::string& Declarations, const std::string& Body) {
    return (Declarations.empty() ? "" : "DECLARE\n" + Declarations) + "BEGIN\n" + Body + "END;";
  }
};

// Sorted by the text, so the result does not depend on the order in which rows were inserted: the
// case that inserts '5' and then '.5' expects ".5,5". string_agg skips NULL, so rows that filled n
// alone do not appear, and it gives NULL when no text was stored.
const char* const kS = "SELECT string_agg(s, ',' ORDER BY s) FROM res";
// Sorts by the number before it becomes text, so 9 would come before 10. trim_scale takes away the
// zeros a scale leaves behind: sal + 1 for the first employee comes from a numeric(10,2) column as
// 801.00 and is compared as "801".
const char* const kN = "SELECT string_agg(trim_scale(n)::text, ',' ORDER BY n) FROM res";

// Every statement kind the translator writes without a marker computes what Oracle computes.
TEST_F(ProvenConstructsTest, EveryProvenStatementComputesOraclesValue) {
  // Shared by the cases that open a cursor with an argument. It declares both the cursor c and the
  // variable e to fetch into, so a body using it must not declare either again. The FETCH case has
  // a cursor of its own, because it needs all rows in order and no parameter.
  const std::string EmpCursor = "  CURSOR c(p NUMBER) IS SELECT ename FROM emp WHERE id = p;\n  e VARCHAR2(20);\n";
  // Where a value is not plain, it was chosen to show one rule. The index-by table gives "1229":
  // elements 1 and 2, COUNT still 2 after reading the absent key 'z', and 9 from the NO_DATA_FOUND
  // handler. INSERT FIRST gives "3:Smith:5": ids 2 and 3 stop at the first branch and add up to 5,
  // id 1 falls to the second. Entries that create a routine, or check something besides a result,
  // use a lambda instead of Proof.
  Walk(ProvenStatements(), "ProvenConstructsTest.EveryProvenStatementComputesOraclesValue/",
       {
           {"assignment", Proof({{"assignment", Block("  n NUMBER;\n  s VARCHAR2(10);\n",
                                                      "  n := 2 + 3 * 4;\n  s := 'a' || n;\n"
                                                      "  INSERT INTO res (s) VALUES (s);\n"),
                                  kS, "a14"}})},
           {"variable declaration",
            Proof({{"declarations with values, a constant and %TYPE",
                    Block("  v VARCHAR2(10) := 'a';\n  c CONSTANT NUMBER := 3;\n  w v%TYPE DEFAULT 'b';\n"
                          "  x NUMBER;\n",
                          "  INSERT INTO res (s) VALUES (v || c || w || NVL(x, -1));\n"),
                    kS, "a3b-1"},
                   {"a NOT NULL variable refuses NULL",
                    Block("  x NUMBER NOT NULL := 1;\n", "  x := NULL;\n  INSERT INTO res (s) VALUES ('kept');\n"
                                                         "EXCEPTION\n  WHEN VALUE_ERROR THEN\n"
                                                         "    INSERT INTO res (s) VALUES ('value error ' || x);\n"),
                    kS, "value error 1"}})},
           {"record type",
            Proof({{"a record with a default field",
                    Block("  TYPE t_r IS RECORD (a NUMBER, b VARCHAR2(5) := 'x');\n  r t_r;\n",
                          "  r.a := 4;\n  INSERT INTO res (s) VALUES (r.a || r.b);\n"),
                    kS, "4x"}})},
           {"collection type",
            Proof({{"an index-by table of text keys",
                    Block("  TYPE t_m IS TABLE OF NUMBER INDEX BY VARCHAR2(10);\n  m t_m;\n  v NUMBER;\n",
                          "  m('b') := 2;\n  m('a') := 1;\n  BEGIN\n    v := m('z');\n  EXCEPTION\n"
                          "    WHEN NO_DATA_FOUND THEN\n      v := 9;\n  END;\n"
                          "  INSERT INTO res (s) VALUES (m('a') || m('b') || m.COUNT || v);\n"),
                    kS, "1229"},
                   {"a nested table",
                    Block("  TYPE t_n IS TABLE OF NUMBER;\n  t t_n := t_n(5, 6, 7);\n",
                          "  INSERT INTO res (s) VALUES (t(2) || t.COUNT);\n"),
                    kS, "63"}})},
           {"exception declaration",
            Proof({{"a user exception raised and caught",
                    Block("  e_bad EXCEPTION;\n",
                          "  RAISE e_bad;\nEXCEPTION\n  WHEN e_bad THEN\n    INSERT INTO res (s) VALUES ('caught');\n"),
                    kS, "caught"}})},
           {"PRAGMA EXCEPTION_INIT",
            Proof({{"an Oracle error by a name of its own",
                    Block("  e_dup EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_dup, -1);\n",
                          "  INSERT INTO emp (id) VALUES (1);\nEXCEPTION\n  WHEN e_dup THEN\n"
                          "    INSERT INTO res (s) VALUES ('dup');\n"),
                    kS, "dup"}})},
           {"cursor declaration",
            Proof({{"a cursor with a parameter", Block(EmpCursor, "  OPEN c(2);\n  FETCH c INTO e;\n  CLOSE c;\n"
                                                                  "  INSERT INTO res (s) VALUES (e);\n"),
                    kS, "Jones"}})},
           {"OPEN", Proof({{"OPEN then FETCH", Block(EmpCursor, "  OPEN c(3);\n  FETCH c INTO e;\n  CLOSE c;\n"
                                                                "  INSERT INTO res (s) VALUES (e);\n"),
                            kS, "Scott"}})},
           {"FETCH",
            Proof({{"FETCH until %NOTFOUND",
                    Block("  CURSOR c IS SELECT ename FROM emp ORDER BY id;\n  e VARCHAR2(20);\n  s VARCHAR2(60);\n",
                          "  OPEN c;\n  LOOP\n    FETCH c INTO e;\n    EXIT WHEN c%NOTFOUND;\n    s := s || e;\n"
                          "  END LOOP;\n  CLOSE c;\n  INSERT INTO res (s) VALUES (s);\n"),
                    kS, "SmithJonesScott"}})},
           {"CLOSE", Proof({{"a cursor opened again after CLOSE",
                             Block(EmpCursor, "  OPEN c(1);\n  CLOSE c;\n  OPEN c(2);\n  FETCH c INTO e;\n  CLOSE c;\n"
                                              "  INSERT INTO res (s) VALUES (e);\n"),
                             kS, "Jones"}})},
           {"OPEN FOR",
            Proof({{"a cursor variable", Block("  c SYS_REFCURSOR;\n  e VARCHAR2(20);\n",
                                               "  OPEN c FOR SELECT ename FROM emp WHERE id = 3;\n  FETCH c INTO e;\n"
                                               "  CLOSE c;\n  INSERT INTO res (s) VALUES (e);\n"),
                    kS, "Scott"},
                   {"a literal text", Block("  c SYS_REFCURSOR;\n  e VARCHAR2(20);\n",
                                            "  OPEN c FOR 'SELECT ename FROM emp WHERE NVL(comm, 0) = 0 ORDER BY id';\n"
                                            "  FETCH c INTO e;\n  CLOSE c;\n  INSERT INTO res (s) VALUES (e);\n"),
                    kS, "Smith"},
                   {"a literal text with a value bound (USING)",
                    Block("  c SYS_REFCURSOR;\n  e VARCHAR2(20);\n",
                          "  OPEN c FOR 'SELECT ename FROM emp WHERE id = :x' USING 3;\n"
                          "  FETCH c INTO e;\n  CLOSE c;\n  INSERT INTO res (s) VALUES (e);\n"),
                    kS, "Scott"}})},
           {"IF", Proof({{"IF, ELSIF, ELSE",
                          Block("  n NUMBER := 2;\n",
                                "  IF n = 1 THEN\n    INSERT INTO res (s) VALUES ('one');\n  ELSIF n = 2 THEN\n"
                                "    INSERT INTO res (s) VALUES ('two');\n  ELSE\n"
                                "    INSERT INTO res (s) VALUES ('other');\n  END IF;\n"),
                          kS, "two"},
                         {"a NULL condition takes ELSE",
                          Block("  n NUMBER;\n", "  IF n > 1 THEN\n    INSERT INTO res (s) VALUES ('more');\n"
                                                 "  ELSE\n    INSERT INTO res (s) VALUES ('else');\n  END IF;\n"),
                          kS, "else"}})},
           {"CASE", Proof({{"a simple CASE statement",
                            Block("  n NUMBER := 2;\n",
                                  "  CASE n\n    WHEN 1 THEN INSERT INTO res (s) VALUES ('one');\n"
                                  "    WHEN 2 THEN INSERT INTO res (s) VALUES ('two');\n"
                                  "    ELSE INSERT INTO res (s) VALUES ('other');\n  END CASE;\n"),
                            kS, "two"},
                           {"a searched CASE statement",
                            Block("  n NUMBER := 5;\n",
                                  "  CASE\n    WHEN n < 3 THEN INSERT INTO res (s) VALUES ('small');\n"
                                  "    WHEN n < 9 THEN INSERT INTO res (s) VALUES ('middle');\n  END CASE;\n"),
                            kS, "middle"}})},
           {"LOOP", Proof({{"LOOP until EXIT WHEN", Block("  i NUMBER := 0;\n",
                                                          "  LOOP\n    i := i + 1;\n    EXIT WHEN i >= 3;\n"
                                                          "  END LOOP;\n  INSERT INTO res (n) VALUES (i);\n"),
                            kN, "3"},
                           {"WHILE", Block("  i NUMBER := 0;\n", "  WHILE i < 4 LOOP\n    i := i + 1;\n  END LOOP;\n"
                                                                 "  INSERT INTO res (n) VALUES (i);\n"),
                            kN, "4"}})},
           {"FOR loop over a range",
            Proof({{"REVERSE", Block("  s VARCHAR2(10);\n", "  FOR i IN REVERSE 1 .. 3 LOOP\n    s := s || i;\n"
                                                           "  END LOOP;\n  INSERT INTO res (s) VALUES (s);\n"),
                    kS, "321"},
                   {"an empty range", Block("  s VARCHAR2(10) := 'none';\n",
                                            "  FOR i IN 3 .. 1 LOOP\n    s := s || i;\n  END LOOP;\n"
                                            "  INSERT INTO res (s) VALUES (s);\n"),
                    kS, "none"}})},
           {"cursor FOR loop",
            Proof({{"over a declared cursor",
                    Block("  CURSOR c IS SELECT ename FROM emp ORDER BY id;\n  s VARCHAR2(60);\n",
                          "  FOR r IN c LOOP\n    s := s || r.ename;\n  END LOOP;\n"
                          "  INSERT INTO res (s) VALUES (s);\n"),
                    kS, "SmithJonesScott"},
                   {"over a query", Block("  t NUMBER := 0;\n", "  FOR r IN (SELECT id, sal FROM emp) LOOP\n"
                                                                "    t := t + r.id * 10;\n  END LOOP;\n"
                                                                "  INSERT INTO res (n) VALUES (t);\n"),
                    kN, "60"}})},
           {"EXIT", Proof({{"EXIT of a labelled outer loop",
                            "BEGIN\n  <<outer>>\n  FOR i IN 1 .. 3 LOOP\n    FOR j IN 1 .. 3 LOOP\n"
                            "      EXIT outer WHEN i = 2 AND j = 2;\n      INSERT INTO res (n) VALUES (i * 10 + j);\n"
                            "    END LOOP;\n  END LOOP outer;\nEND;",
                            kN, "11,12,13,21"},
                           {"EXIT without a condition",
                            Block("  i NUMBER := 0;\n", "  LOOP\n    i := i + 1;\n    IF i = 2 THEN\n      EXIT;\n"
                                                        "    END IF;\n  END LOOP;\n  INSERT INTO res (n) VALUES (i);\n"),
                            kN, "2"}})},
           {"CONTINUE", Proof({{"CONTINUE WHEN", Block("  s VARCHAR2(10);\n",
                                                       "  FOR i IN 1 .. 4 LOOP\n    CONTINUE WHEN MOD(i, 2) = 0;\n"
                                                       "    s := s || i;\n  END LOOP;\n"
                                                       "  INSERT INTO res (s) VALUES (s);\n"),
                                kS, "13"}})},
           {"LOCK TABLE",
            [this] {
              // The lock is the mode Oracle names, held to the transaction's end; the locks the fixture's own
              // statements took in this transaction are left out.
              const char* const Locks =
                  "SELECT string_agg(c.relname || ' ' || l.mode, ',' ORDER BY c.relname, l.mode) "
                  "FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE l.pid = pg_backend_pid() "
                  "AND c.relname IN ('emp', 'res') AND (c.relname, l.mode) NOT IN (('emp', 'AccessExclusiveLock'), "
                  "('emp', 'RowExclusiveLock'), ('emp', 'ShareLock'), ('res', 'AccessExclusiveLock'))";
              // Each expected text lists just the modes of its own case, so locks of the case
              // before must be gone; PostgreSQL releases those taken after a savepoint when it is
              // rolled back to. The query filters out the modes the CREATE TABLE, the primary
              // key's index and the INSERT took on emp, so a new case on emp has to use a mode
              // outside that filter or it will see nothing. SHARE UPDATE must come out as
              // RowShareLock, not as PostgreSQL's similarly named SHARE UPDATE EXCLUSIVE.
              ExpectOraclesResults({{"SHARE UPDATE, Oracle's other name of ROW SHARE",
                                     Block("", "  LOCK TABLE emp IN SHARE UPDATE MODE;\n"), Locks, "emp RowShareLock"},
                                    {"two tables, NOWAIT", Block("", "  LOCK TABLE emp, res IN exclusive MODE NOWAIT;\n"),
                                     Locks, "emp ExclusiveLock,res ExclusiveLock"},
                                    {"SHARE ROW EXCLUSIVE", Block("", "  LOCK TABLE emp IN SHARE ROW EXCLUSIVE MODE;\n"),
                                     Locks, "emp ShareRowExclusiveLock"}});
              ExpectMarked("BEGIN\n  LOCK TABLE emp IN EXCLUSIVE MODE WAIT 5;\nEND;",
                           {"LOCK TABLE ... WAIT 5 at line 2"});
            }},
           {"NULL", Proof({{"NULL does nothing", Block("", "  NULL;\n  INSERT INTO res (s) VALUES ('after');\n"), kS,
                            "after"}})},
           {"RETURN",
            [this] {
              // The function has to be created before it can be called, so this case cannot be a
              // plain Proof. Its text has one RETURN inside a condition and one at the end, so
              // both ways out of the routine are taken by the two calls below.
              Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_twice(p NUMBER) RETURN NUMBER IS\n"
                                            "BEGIN\n  IF p IS NULL THEN\n    RETURN 0;\n  END IF;\n"
                                            "  RETURN p * 2;\nEND;"));
              // The translated function takes a leading argument before Oracle's own parameters
              // and gives its value in the column kvz_result. p is therefore the second argument,
              // and 4 * 2 gives 8.
              EXPECT_EQ(Scalar("SELECT kvz_result::text FROM kvz_twice(NULL, 4)"), "8");
              // With p NULL the inner RETURN must end the function at once with 0. Had execution
              // gone on to the last line, NULL * 2 would be NULL and not "0".
              EXPECT_EQ(Scalar("SELECT kvz_result::text FROM kvz_twice(NULL, NULL)"), "0");
            }},
           {"CREATE FUNCTION",
            [this] {
              // Covers a parameter with a default, a local variable and a SELECT INTO in one
              // function. The value read has the scale of sal, which is why the two checks trim
              // it.
              Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE FUNCTION kvz_pay(p_id NUMBER, p_add NUMBER DEFAULT 1) "
                                            "RETURN NUMBER IS\n  v NUMBER;\nBEGIN\n"
                                            "  SELECT sal INTO v FROM emp WHERE id = p_id;\n  RETURN v + p_add;\nEND;"));
              // Leaves p_add out, so its default of 1 must survive the translation: 800.00 + 1 is
              // 801.00, trimmed to 801.
              EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_pay(NULL, 1)"), "801");
              // The same function with the default overridden: 1250.50 + 10 is 1260.50, compared
              // without its last zero.
              EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM kvz_pay(NULL, 2, 10)"), "1260.5");
            }},
           {"CREATE PROCEDURE",
            [this] {
              // A procedure gives no value to compare, so its proof is the row it inserts into
              // res.
              Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE PROCEDURE kvz_put(p VARCHAR2) IS\nBEGIN\n"
                                            "  INSERT INTO res (s) VALUES (p);\nEND;"));
              // A translated procedure is called as a function in a SELECT, here without the
              // leading argument the functions above take. The returned text is ignored; the call
              // is made for its effect.
              Scalar("SELECT kvz_put('put')::text");
              EXPECT_EQ(Scalar(kS), "put");
            }},
           {"call",
            [this] {
              // Created ahead of the cases because the first block calls it by name. It lies after
              // the savepoint Walk has set for this row, so it does not outlast the row.
              Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE PROCEDURE kvz_call_me(p NUMBER) IS\nBEGIN\n"
                                            "  INSERT INTO res (n) VALUES (p);\nEND;"));
              // The second case checks that a user error raised with a number reaches SQLERRM with
              // Oracle's prefix: -20001 and 'bad' read as "ORA-20001: bad", not as PostgreSQL's
              // bare message.
              ExpectOraclesResults(
                  {{"a procedure called", "BEGIN\n  kvz_call_me(7);\nEND;", kN, "7"},
                   {"RAISE_APPLICATION_ERROR read by SQLERRM",
                    Block("", "  RAISE_APPLICATION_ERROR(-20001, 'bad');\nEXCEPTION\n  WHEN OTHERS THEN\n"
                              "    INSERT INTO res (s) VALUES (SQLERRM);\n"),
                    kS, "ORA-20001: bad"}});
            }},
           {"SELECT", Proof({{"SELECT INTO", Block("  e VARCHAR2(20);\n",
                                                   "  SELECT ename INTO e FROM emp WHERE id = 2;\n"
                                                   "  INSERT INTO res (s) VALUES (e);\n"),
                              kS, "Jones"},
                             {"SELECT INTO finding no row",
                              Block("  e VARCHAR2(20);\n", "  SELECT ename INTO e FROM emp WHERE id = 9;\nEXCEPTION\n"
                                                           "  WHEN NO_DATA_FOUND THEN\n"
                                                           "    INSERT INTO res (s) VALUES ('none');\n"),
                              kS, "none"},
                             {"SELECT INTO finding two rows",
                              Block("  e VARCHAR2(20);\n", "  SELECT ename INTO e FROM emp WHERE id > 1;\nEXCEPTION\n"
                                                           "  WHEN TOO_MANY_ROWS THEN\n"
                                                           "    INSERT INTO res (s) VALUES ('many');\n"),
                              kS, "many"},
                             {"a query", "SELECT ename FROM emp WHERE id = 2", "", "Jones"}})},
           {"INSERT", Proof({{"INSERT VALUES", "INSERT INTO res (s, n) VALUES ('a', 1)", "SELECT s || n FROM res",
                              "a1"},
                             {"INSERT SELECT", "INSERT INTO res (s) SELECT ename FROM emp WHERE comm IS NOT NULL", kS,
                              "Jones,Scott"}})},
           {"UPDATE", Proof({{"UPDATE", "UPDATE emp SET sal = sal * 2, code = 'U' WHERE id = 1",
                              "SELECT trim_scale(sal) || code FROM emp WHERE id = 1", "1600U"}})},
           {"DELETE", Proof({{"DELETE", "DELETE FROM emp WHERE comm IS NULL", "SELECT count(*)::text FROM emp", "2"}})},
           {"INSERT ALL",
            Proof({{"INSERT ALL into two targets",
                    "INSERT ALL\n  INTO res (s) VALUES (ename)\n  INTO res (n) VALUES (id)\n"
                    "SELECT ename, id FROM emp WHERE id = 1",
                    "SELECT count(*) || ':' || max(s) || ':' || max(n) FROM res", "2:Smith:1"},
                   {"INSERT FIRST, the first branch whose condition holds",
                    "INSERT FIRST\n  WHEN id > 1 THEN INTO res (n) VALUES (id)\n  WHEN id > 0 THEN INTO res (s) VALUES (ename)\n"
                    "  ELSE INTO res (s) VALUES ('else')\nSELECT id, ename FROM emp",
                    "SELECT count(*) || ':' || string_agg(s, ',') || ':' || sum(n) FROM res", "3:Smith:5"}})},
           {"MERGE", Proof({{"MERGE updating and inserting",
                             "MERGE INTO emp e\nUSING (SELECT 1 id, 'X' nm FROM dual UNION ALL SELECT 9, 'Y' FROM dual) s\n"
                             "ON (e.id = s.id)\nWHEN MATCHED THEN UPDATE SET e.ename = s.nm\n"
                             "WHEN NOT MATCHED THEN INSERT (id, ename) VALUES (s.id, s.nm)",
                             "SELECT string_agg(ename, ',' ORDER BY id) FROM emp", "X,Jones,Scott,Y"}})},
           {"EXECUTE IMMEDIATE",
            Proof({{"a literal text", Block("", "  EXECUTE IMMEDIATE 'INSERT INTO res (s) VALUES (''dyn'')';\n"), kS,
                    "dyn"}})},
           {"RAISE", Proof({{"a predefined exception raised again to the outer block",
                             Block("", "  BEGIN\n    RAISE NO_DATA_FOUND;\n  EXCEPTION\n    WHEN NO_DATA_FOUND THEN\n"
                                       "      INSERT INTO res (s) VALUES ('inner');\n      RAISE;\n  END;\n"
                                       "EXCEPTION\n  WHEN NO_DATA_FOUND THEN\n"
                                       "    INSERT INTO res (s) VALUES ('outer');\n"),
                             kS, "inner,outer"}})},
           {"FORALL", Proof({{"FORALL over a collection",
                              Block("  TYPE t_ids IS TABLE OF NUMBER;\n  ids t_ids := t_ids(1, 3);\n",
                                    "  FORALL i IN 1 .. 2\n    DELETE FROM emp WHERE id = ids(i);\n"),
                              "SELECT string_agg(ename, ',') FROM emp", "Jones"}})},
           {"block with handlers",
            Proof({{"a handled error keeps the work before it",
                    Block("", "  BEGIN\n    INSERT INTO res (s) VALUES ('work');\n"
                              "    INSERT INTO emp (id) VALUES (1);\n  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN\n"
                              "      INSERT INTO res (s) VALUES ('handled');\n  END;\n"),
                    kS, "handled,work"},
                   {"a labelled block", "<<outer>>\nDECLARE\n  n NUMBER := 1;\nBEGIN\n"
                                        "  INSERT INTO res (n) VALUES (n + 1);\nEND;",
                    kN, "2"}})},
           {"CREATE PACKAGE",
            [this] {
              // Combines a variable in the specification, a record type with a default private to
              // the body, two routines and an initialisation block. g_rate starts at 2 and the
              // block at the end of the body multiplies it by 5, so routines must see 10.
              CreatePackage("PKG_W",
                            "PACKAGE pkg_w AS\n  g_rate NUMBER := 2;\n  FUNCTION scaled(a NUMBER) RETURN NUMBER;\n"
                            "  PROCEDURE note(p VARCHAR2);\nEND pkg_w;",
                            "PACKAGE BODY pkg_w AS\n  TYPE t_r IS RECORD (a NUMBER := 1);\n"
                            "  FUNCTION scaled(a NUMBER) RETURN NUMBER IS\n    r t_r;\n  BEGIN\n"
                            "    RETURN a * g_rate + r.a;\n  END;\n"
                            "  PROCEDURE note(p VARCHAR2) IS\n  BEGIN\n    INSERT INTO res (s) VALUES (p || g_rate);\n"
                            "  END;\nBEGIN\n  g_rate := g_rate * 5;\nEND pkg_w;");
              // 4 * 10 + 1 is 41, the 1 being the default of the record's field a. Without the
              // package's initialisation the result would be 4 * 2 + 1, that is 9, so this one
              // number shows both the variable's start value and the block that changes it.
              EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_W_scaled(NULL, 4)"), "41");
              // A second call in the same session. The initialisation must not run again: g_rate
              // would then be 50 and the row inserted 'r50' instead of 'r10'.
              Scalar("SELECT PKG_W_note('r')::text");
              EXPECT_EQ(Scalar(kS), "r10");
            }},
           {"CREATE VIEW",
            [this] {
              // The view's second column is an expression with an alias written without AS, and
              // the query below reads it by that alias. Creating it is undone with the row's
              // savepoint, since views are transactional in PostgreSQL too.
              Execute(g_TranslateOraSqlToPG("CREATE OR REPLACE VIEW kvz_v AS SELECT id, NVL(comm, 0) c FROM emp"));
              // Three rows, and 0 + 300 + 0 for the commissions once NVL has turned the NULL of
              // the first employee into 0.
              EXPECT_EQ(Scalar("SELECT count(*) || ':' || sum(c) FROM kvz_v"), "3:300");
            }},
       });
}

// A statement kind outside the table is marked with its line, whatever the translator knows of it.
TEST_F(ProvenConstructsTest, AStatementOutsideTheTableIsMarked) {
  ExpectMarked({
      {"GOTO", "BEGIN\n  GOTO done;\n  <<done>>\n  NULL;\nEND;", {"statement GOTO without a proven rule at line 2"}},
      {"OPEN FOR of a text built at run time",
       "DECLARE\n  c SYS_REFCURSOR;\n  q VARCHAR2(100) := 'SELECT 1 FROM dual';\nBEGIN\n  q := q || ' WHERE 1 = 1';\n"
       "  OPEN c FOR q;\n  CLOSE c;\nEND;",
       {"OPEN FOR of a text built at run time or with bind values at line 6"}},
      {"conditional compilation", "BEGIN\n  $IF kvz_unseen.c_trace $THEN\n    NULL;\n  $ELSE\n    NULL;\n"
                                  "  $END\nEND;",
       {"condition of $IF reading kvz_unseen.c_trace, a constant of a package whose specification the text does not "
        "hold at line 2"}},
      {"conditional compilation choosing $ERROR",
       "BEGIN\n  $IF DBMS_DB_VERSION.VERSION < 30 $THEN\n    $ERROR 'unsupported' $END\n  $END\n  NULL;\nEND;",
       {"statement $IF without a proven rule at line 3"}},
      // Proven statements of names no rule knows.
      {"an UPDATE reading a pseudo-column no rule writes", "BEGIN\n  UPDATE emp SET comm = ORA_ROWSCN;\nEND;",
       {"pseudo-column ORA_ROWSCN without a PostgreSQL form (it reads the system change number of the row's last "
        "change, which PostgreSQL does not keep) at line 2"}},
      {"an assignment of a built-in no table lists",
       "DECLARE\n  v VARCHAR2(10);\nBEGIN\n  v := JSON_VALUE('{\"a\":1}', '$.a');\nEND;",
       {"built-in JSON_VALUE without a proven rule at line 4"}},
      {"a DELETE keeping ROWID beyond it",
       "DECLARE\n  r ROWID;\nBEGIN\n  SELECT MAX(ROWID) INTO r FROM emp;\n  DELETE FROM emp WHERE ROWID = r;\nEND;",
       {"ROWID outside a comparison of rows within one statement at line 4",
        "ROWID outside a comparison of rows within one statement at line 5"}},
  });
}

// Every routine of Oracle's packages the translator writes without a marker shows what Oracle's client shows: the
// lines the block ended, each as the session's server sends it; a line begun and never ended shows nothing.
TEST_F(ProvenConstructsTest, EveryProvenPackageRoutineShowsOraclesOutput) {
  // Gathers the lines the server sends, in the order they arrive. The callback below and the
  // closures made by Shows hold it by reference, so it must stay declared ahead of them and live
  // until they are done.
  std::vector<std::string> Shown;
  c_.onNotice = [&](pf::db::Connection*, const pf::db::ServerNotice& N) {
    // Takes just messages of severity NOTICE, the level at which the translated output arrives, so
    // a warning from the server does not count as a line of the program's output.
    if (N.severity == "NOTICE") Shown.push_back(N.message);
  };
  // One case for a package routine: a label for the failure trace, the Oracle text, and the lines
  // a client would show. An empty string in Lines stands for an empty line that was really sent,
  // which differs from no line at all: PUT_LINE(NULL) expects one.
  struct Output {
    const char* Name;
    std::string Oracle;
    std::vector<std::string> Lines;
  };
  // The counterpart of Proof for output: it defers the cases in the same way, but translates and
  // runs each block itself and compares notices instead of a query's value. The closure owns its
  // cases and refers to Shown and the fixture, so it may be called within this test alone.
  const auto Shows = [&](std::vector<Output> Cases) {
    return [&, Cases = std::move(Cases)] {
      for (const Output& O : Cases) {
        SCOPED_TRACE(O.Name);
        const std::string PG = g_TranslateOraSqlToPG(O.Oracle);
        // The translator hands the text back unchanged when it gives up, and sending Oracle's text
        // to PostgreSQL would give a confusing syntax error. ASSERT leaves this closure, so the
        // remaining cases of the same routine are not run, while the loop over the rows goes on to
        // the next routine.
        ASSERT_NE(PG, O.Oracle) << "the translator gave the text back: " << LastTranslationFailure();
        // Cleared for each case right before the run, so that lines from the case before, or
        // notices sent while the package was created, are not compared.
        Shown.clear();
        // A savepoint for each case and not for each routine: several cases insert into emp on
        // purpose, and one that fails outright must not leave the transaction aborted for the
        // next.
        c_.executeDirect("SAVEPOINT one_case");
        Execute(PG);
        // Compares number, order and text of the lines, so a line too many fails as much as a
        // wrong one. The translated text is added to the failure message because the cause is
        // usually to be found there.
        EXPECT_EQ(Shown, O.Lines) << PG;
        c_.executeDirect("ROLLBACK TO SAVEPOINT one_case");
      }
    };
  };
  // An application context is set by the package it names as its own (CREATE CONTEXT app_ctx USING sec_ctx_pkg).
  CreatePackage(
      "SEC_CTX_PKG",
      "PACKAGE sec_ctx_pkg AS\n  PROCEDURE set_ctx(p_attr VARCHAR2, p_value VARCHAR2);\n"
      "  PROCEDURE set_num(p_attr VARCHAR2, p_value NUMBER);\n  PROCEDURE clear_one(p_attr VARCHAR2);\n"
      "  PROCEDURE clear_space;\n  PROCEDURE clear_all;\n  PROCEDURE set_then_fail;\nEND sec_ctx_pkg;",
      "PACKAGE BODY sec_ctx_pkg AS\n  c_ctx CONSTANT VARCHAR2(30) := 'app_ctx';\n"
      "  PROCEDURE set_ctx(p_attr VARCHAR2, p_value VARCHAR2) IS\n  BEGIN\n"
      "    DBMS_SESSION.SET_CONTEXT(c_ctx, p_attr, p_value);\n  END;\n"
      "  PROCEDURE set_num(p_attr VARCHAR2, p_value NUMBER) IS\n  BEGIN\n"
      "    DBMS_SESSION.SET_CONTEXT('APP_CTX', p_attr, p_value);\n  END;\n"
      "  PROCEDURE clear_one(p_attr VARCHAR2) IS\n  BEGIN\n    DBMS_SESSION.CLEAR_CONTEXT('App_Ctx', NULL, p_attr);\n"
      "  END;\n  PROCEDURE clear_space IS\n  BEGIN\n    DBMS_SESSION.CLEAR_CONTEXT('APP_CTX');\n  END;\n"
      "  PROCEDURE clear_all IS\n  BEGIN\n    DBMS_SESSION.CLEAR_ALL_CONTEXT('app_ctx');\n  END;\n"
      "  PROCEDURE set_then_fail IS\n  BEGIN\n    BEGIN\n      DBMS_SESSION.SET_CONTEXT('APP_CTX', 'k', 'kept');\n"
      "      INSERT INTO emp (id) VALUES (1);\n    EXCEPTION\n      WHEN DUP_VAL_ON_INDEX THEN\n"
      "        DBMS_OUTPUT.PUT_LINE('taken');\n    END;\n  END;\nEND sec_ctx_pkg;");
  // Writes one PL/SQL statement that prints an attribute of the application context. NVL turns an
  // attribute that is unset or cleared into the word null, so the expected lines show it plainly
  // instead of as an empty line. It ends in a line break and can be joined to the other statements
  // of a body.
  const auto Context = [](const std::string& Attr) {
    return "  DBMS_OUTPUT.PUT_LINE(NVL(SYS_CONTEXT('APP_CTX', '" + Attr + "'), 'null'));\n";
  };
  // Worked values: RPAD makes 300 characters, of which SYS_CONTEXT gives 256 by default, "xyy" for
  // a length of 3, and again 256 for 5000, a length outside its range. In the loop under a
  // handler, the second turn divides by 2 - 2 after its line has ended, so "1." and "2." are both
  // shown before the handler's "z". The cases with a duplicate key check that output and session
  // values are kept although PostgreSQL undoes the work of a block whose handler runs.
  const std::map<std::string, std::function<void()>> Cases{
      {"DBMS_SESSION.SET_CONTEXT",
       Shows({{"set by its package, read in any letter case; a number as Oracle's text; NULL; never set",
               Block("", "  sec_ctx_pkg.set_ctx('Role', 'admin');\n  sec_ctx_pkg.set_num('n', 0.5);\n"
                         "  DBMS_OUTPUT.PUT_LINE(SYS_CONTEXT('App_Ctx', 'ROLE') || SYS_CONTEXT('app_ctx', 'role'));\n" +
                         Context("N") + Context("never") + "  sec_ctx_pkg.set_ctx('ROLE', NULL);\n" + Context("Role")),
               {"adminadmin", ".5", "null", "null"}},
              {"read to the length asked, 256 bytes by default",
               Block("", "  sec_ctx_pkg.set_ctx('long', RPAD('x', 300, 'y'));\n"
                         "  DBMS_OUTPUT.PUT_LINE(LENGTH(SYS_CONTEXT('APP_CTX', 'long')));\n"
                         "  DBMS_OUTPUT.PUT_LINE(SYS_CONTEXT('APP_CTX', 'long', 3));\n"
                         "  DBMS_OUTPUT.PUT_LINE(LENGTH(SYS_CONTEXT('APP_CTX', 'long', 5000)));\n"),
               {"256", "xyy", "256"}},
              {"kept when a handler takes a later error", Block("", "  sec_ctx_pkg.set_then_fail;\n" + Context("k")),
               {"taken", "kept"}},
              {"refused to an anonymous block",
               Block("", "  DBMS_SESSION.SET_CONTEXT('APP_CTX', 'a', 'b');\nEXCEPTION\n  WHEN OTHERS THEN\n"
                         "    DBMS_OUTPUT.PUT_LINE(SQLCODE);\n"),
               {"-1031"}}})},
      {"DBMS_SESSION.CLEAR_CONTEXT",
       Shows({{"one attribute, then the namespace; another namespace kept",
               Block("", "  sec_ctx_pkg.set_ctx('a', '1');\n  sec_ctx_pkg.set_ctx('b', '2');\n  sec_ctx_pkg.clear_one('A');\n" +
                             Context("a") + Context("b") + "  sec_ctx_pkg.clear_space;\n" + Context("b")),
               {"null", "2", "null"}}})},
      {"DBMS_SESSION.CLEAR_ALL_CONTEXT",
       Shows({{"every attribute of the namespace",
               Block("", "  sec_ctx_pkg.set_ctx('a', '1');\n  sec_ctx_pkg.set_ctx('b', '2');\n  sec_ctx_pkg.clear_all;\n" +
                             Context("a") + Context("b")),
               {"null", "null"}}})},
      // The session's client identifier, read back by SYS_CONTEXT; the session's, so a handled error keeps it.
      {"DBMS_SESSION.SET_IDENTIFIER",
       Shows({{"never set, set, set again by its parameter's name",
               Block("", "  DBMS_OUTPUT.PUT_LINE(NVL(SYS_CONTEXT('USERENV', 'CLIENT_IDENTIFIER'), 'null'));\n"
                         "  DBMS_SESSION.SET_IDENTIFIER('app:42');\n"
                         "  DBMS_OUTPUT.PUT_LINE(SYS_CONTEXT('USERENV', 'CLIENT_IDENTIFIER'));\n"
                         "  DBMS_SESSION.SET_IDENTIFIER(client_id => 'web');\n"
                         "  DBMS_OUTPUT.PUT_LINE(SYS_CONTEXT('userenv', 'client_identifier'));\n"),
               {"null", "app:42", "web"}},
              {"kept when a handler takes a later error",
               Block("", "  BEGIN\n    DBMS_SESSION.SET_IDENTIFIER('kept');\n    INSERT INTO emp (id) VALUES (1);\n"
                         "  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN\n      DBMS_OUTPUT.PUT_LINE('taken');\n  END;\n"
                         "  DBMS_OUTPUT.PUT_LINE(SYS_CONTEXT('USERENV', 'CLIENT_IDENTIFIER'));\n"),
               {"taken", "kept"}}})},
      {"DBMS_SESSION.CLEAR_IDENTIFIER",
       Shows({{"with and without parentheses",
               Block("", "  DBMS_SESSION.SET_IDENTIFIER('a');\n  DBMS_SESSION.CLEAR_IDENTIFIER;\n"
                         "  DBMS_OUTPUT.PUT_LINE(NVL(SYS_CONTEXT('USERENV', 'CLIENT_IDENTIFIER'), 'null'));\n"
                         "  DBMS_SESSION.SET_IDENTIFIER('b');\n  DBMS_SESSION.CLEAR_IDENTIFIER();\n"
                         "  DBMS_OUTPUT.PUT_LINE(NVL(SYS_CONTEXT('USERENV', 'CLIENT_IDENTIFIER'), 'null'));\n"),
               {"null", "null"}}})},
      {"DBMS_OUTPUT.PUT_LINE",
       Shows({{"a text, NULL as an empty line, numbers as Oracle writes them",
               Block("  n NUMBER(6,2) := 12.5;\n", "  DBMS_OUTPUT.PUT_LINE('a');\n  DBMS_OUTPUT.PUT_LINE(NULL);\n"
                                                  "  DBMS_OUTPUT.PUT_LINE(0.5);\n  DBMS_OUTPUT.PUT_LINE(n);\n"
                                                  "  DBMS_OUTPUT.PUT_LINE('n=' || n);\n"),
               {"a", "", ".5", "12.5", "n=12.5"}}})},
      {"DBMS_OUTPUT.PUT",
       Shows({{"items join the line PUT_LINE ends; one left begun shows nothing",
               Block("", "  DBMS_OUTPUT.PUT('a');\n  DBMS_OUTPUT.PUT(1);\n  DBMS_OUTPUT.PUT(NULL);\n"
                         "  DBMS_OUTPUT.PUT_LINE('b');\n  DBMS_OUTPUT.PUT_LINE('c');\n  DBMS_OUTPUT.PUT('d');\n"),
               {"a1b", "c"}},
              {"a line begun is kept when a handler takes an error after it",
               Block("", "  DBMS_OUTPUT.PUT('a');\n  BEGIN\n    DBMS_OUTPUT.PUT('b');\n"
                         "    INSERT INTO emp (id) VALUES (1);\n  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN\n"
                         "      DBMS_OUTPUT.PUT_LINE('c');\n  END;\n"),
               {"abc"}},
              {"a line ended before an error a handler takes stays ended",
               Block("", "  DBMS_OUTPUT.PUT('a');\n  BEGIN\n    DBMS_OUTPUT.PUT_LINE('b');\n"
                         "    INSERT INTO emp (id) VALUES (1);\n  EXCEPTION\n    WHEN DUP_VAL_ON_INDEX THEN\n"
                         "      DBMS_OUTPUT.PUT_LINE('c');\n  END;\n"),
               {"ab", "c"}},
              {"and in a loop under a handler",
               Block("  n NUMBER := 0;\n",
                     "  FOR i IN 1 .. 2 LOOP\n    DBMS_OUTPUT.PUT(i);\n    DBMS_OUTPUT.PUT_LINE('.');\n"
                     "    n := n / (2 - i);\n  END LOOP;\nEXCEPTION\n  WHEN ZERO_DIVIDE THEN\n"
                     "    DBMS_OUTPUT.PUT_LINE('z');\n"),
               {"1.", "2.", "z"}}})},
      {"DBMS_OUTPUT.NEW_LINE",
       Shows({{"ends the line begun, or shows an empty one",
               Block("", "  DBMS_OUTPUT.PUT('x');\n  DBMS_OUTPUT.PUT('y');\n  DBMS_OUTPUT.NEW_LINE;\n"
                         "  DBMS_OUTPUT.NEW_LINE();\n  DBMS_OUTPUT.PUT_LINE('z');\n"),
               {"xy", "", "z"}}})},
      {"DBMS_OUTPUT.ENABLE",
       Shows({{"the buffer's size changes nothing shown",
               Block("", "  DBMS_OUTPUT.ENABLE(20000);\n  DBMS_OUTPUT.PUT('a');\n  DBMS_OUTPUT.ENABLE;\n"
                         "  DBMS_OUTPUT.ENABLE(NULL);\n  DBMS_OUTPUT.PUT_LINE('b');\n"),
               {"ab"}},
              {"a size computed, by name or by place",
               Block("  n NUMBER := 5000;\n  e NUMBER;\n",
                     "  DBMS_OUTPUT.DISABLE;\n  DBMS_OUTPUT.ENABLE(buffer_size => NVL(e, n) * 2);\n"
                     "  DBMS_OUTPUT.PUT_LINE('c');\n  DBMS_OUTPUT.DISABLE;\n  DBMS_OUTPUT.ENABLE(n + 1);\n"
                     "  DBMS_OUTPUT.PUT_LINE('d');\n"),
               {"c", "d"}},
              {"a size whose computing raises: the error a handler takes, output left off",
               Block("  n NUMBER := 0;\n",
                     "  DBMS_OUTPUT.DISABLE;\n  BEGIN\n    DBMS_OUTPUT.ENABLE(1 / n);\n  EXCEPTION\n"
                     "    WHEN ZERO_DIVIDE THEN\n      DBMS_OUTPUT.PUT_LINE('hidden');\n  END;\n"
                     "  DBMS_OUTPUT.ENABLE;\n  DBMS_OUTPUT.PUT_LINE('shown');\n"),
               {"shown"}}})},
      {"DBMS_OUTPUT.DISABLE",
       Shows({{"nothing shown until ENABLE, the line begun dropped",
               Block("", "  DBMS_OUTPUT.PUT('lost');\n  DBMS_OUTPUT.DISABLE;\n  DBMS_OUTPUT.PUT_LINE('hidden');\n"
                         "  DBMS_OUTPUT.PUT('h');\n  DBMS_OUTPUT.NEW_LINE;\n  DBMS_OUTPUT.ENABLE;\n"
                         "  DBMS_OUTPUT.PUT_LINE('shown');\n"),
               {"shown"}},
              {"turned off in a statement whose later error a handler takes",
               Block("", "  BEGIN\n    IF 1 = 1 THEN\n      DBMS_OUTPUT.DISABLE;\n"
                         "      INSERT INTO emp (id) VALUES (1);\n    END IF;\n  EXCEPTION\n"
                         "    WHEN DUP_VAL_ON_INDEX THEN\n      DBMS_OUTPUT.PUT_LINE('hidden');\n  END;\n"
                         "  DBMS_OUTPUT.ENABLE;\n  DBMS_OUTPUT.PUT_LINE('shown');\n"),
               {"shown"}}})},
  };
  // This loop repeats the checks of Walk for the table of supplied routines. It sets no savepoint
  // of its own, since Shows sets one around each case.
  const std::string Prefix = "ProvenConstructsTest.EveryProvenPackageRoutineShowsOraclesOutput/";
  for (const TProvenConstruct& Row : ProvenSuppliedRoutines()) {
    SCOPED_TRACE(Row.Form);
    // The same naming rule as in the other walks: the row has to name this test followed by the
    // routine, such as DBMS_OUTPUT.PUT. The check does not stop the case from running.
    EXPECT_EQ(Row.Case, Prefix + Row.Form) << "the row names a case of another test";
    const auto It = Cases.find(Row.Form);
    if (It == Cases.end()) {
      // Reports the row and goes on, so that several routines added to the table at once all show
      // up in one run.
      ADD_FAILURE() << "no case proves " << Row.Form;
      continue;
    }
    It->second();
  }
  // Asks the translator's own lookup whether the routine is proven, instead of searching the rows
  // as Walk does. A case whose routine has left the table, or whose name is misspelled, fails
  // here.
  for (const auto& [Form, Run] : Cases)
    EXPECT_TRUE(IsProvenSuppliedRoutine(Form)) << "the case " << Form << " proves no row";
  // A client identifier longer than Oracle's 64 bytes has no documented result: refused when it runs.
  ExpectNotTranslated(g_TranslateOraSqlToPG("BEGIN\n  DBMS_SESSION.SET_IDENTIFIER(RPAD('x', 65, 'y'));\nEND;"),
                      "DBMS_SESSION.SET_IDENTIFIER of more than 64 bytes");
  // A package's routines keep the line begun between calls; one that begins a line is no routine that changes
  // nothing, and a handler around its call keeps the line, as Oracle's does.
  Shown.clear();
  // Both bodies below are created with this one specification. It lists show alone, so start_line
  // is private to the body and can be reached just through show.
  const std::string Spec = "PACKAGE pkg_out AS\n  PROCEDURE show(p NUMBER);\nEND pkg_out;";
  // start_line does nothing except begin a line. If the translator took it for a routine without
  // effect and dropped the call, or if the begun line did not last from one routine to the next,
  // the output would be "2.5" without "n=" before it.
  CreatePackage("PKG_OUT", Spec,
                "PACKAGE BODY pkg_out AS\n  PROCEDURE start_line IS\n  BEGIN\n    DBMS_OUTPUT.PUT('n=');\n  END;\n"
                "  PROCEDURE show(p NUMBER) IS\n  BEGIN\n    start_line;\n    DBMS_OUTPUT.PUT_LINE(p);\n  END;\n"
                "END pkg_out;");
  // Called straight in SQL rather than from a translated block, so the begun line has to be kept
  // by the package's routines themselves.
  c_.executeDirect("SELECT PKG_OUT_show(2.50)");
  // One line, not two: PUT_LINE joins its number to the "n=" already begun. 2.50 loses its last
  // zero because Oracle writes a number as text without the zeros of its scale.
  EXPECT_EQ(Shown, std::vector<std::string>{"n=2.5"});
  // The routine beginning the line carries its error out to the handler, which ends the line Oracle kept begun.
  Shown.clear();
  // The same package with a body whose start_line fails after beginning the line. In PostgreSQL a
  // handler undoes what its block did, so the begun "n=" would be lost with it unless the
  // translation carries it past the error. The handler in show then ends that line with the
  // number.
  CreatePackage("PKG_OUT", Spec,
                "PACKAGE BODY pkg_out AS\n  PROCEDURE start_line IS\n  BEGIN\n    DBMS_OUTPUT.PUT('n=');\n"
                "    RAISE_APPLICATION_ERROR(-20001, 'bad');\n  END;\n  PROCEDURE show(p NUMBER) IS\n"
                "  BEGIN\n    start_line;\n  EXCEPTION\n    WHEN OTHERS THEN\n"
                "      DBMS_OUTPUT.PUT_LINE(p);\n  END;\nEND pkg_out;");
  c_.executeDirect("SELECT PKG_OUT_show(2.50)");
  // The text is the same as in the first version of the package, which is why Shown is emptied in
  // between: otherwise the line of the first call would still be in the list.
  EXPECT_EQ(Shown, std::vector<std::string>{"n=2.5"});
  // The callback holds a reference to the local vector Shown, while the connection belongs to the
  // fixture and outlives this function. A notice sent during tear-down would otherwise be written
  // to a vector that no longer exists.
  c_.onNotice = nullptr;
  ExpectMarked({
      {"a line read back", "DECLARE\n  l VARCHAR2(100);\n  s INTEGER;\nBEGIN\n  DBMS_OUTPUT.GET_LINE(l, s);\nEND;",
       {"Oracle's package routine DBMS_OUTPUT.GET_LINE without a proven rule at line 5"}},
      {"a buffer size of a text", "DECLARE\n  v VARCHAR2(10) := '5000';\nBEGIN\n  DBMS_OUTPUT.ENABLE(v);\nEND;",
       {"Oracle's package routine DBMS_OUTPUT.ENABLE without a proven rule at line 4"}},
  });
}

// Every clause the translator writes without a marker computes what Oracle computes.
TEST_F(ProvenConstructsTest, EveryProvenClauseComputesOraclesValue) {
  // Short form for a row proven by a single query: the Oracle text is itself the query whose value
  // is compared, so no table has to be read afterwards. Rows that need a block, or more than one
  // case, call Proof directly.
  const auto Query = [this](const char* Name, const std::string& Oracle, const std::string& Expected) {
    return Proof({{Name, Oracle, "", Expected}});
  };
  // The counts can be followed by hand from emp and tree. FULL JOIN on e.id + 2 pairs 3 and 4,
  // leaves one employee and two tree rows alone, and gives 5. CUBE over two columns gives 3 pairs,
  // 3 codes, 3 commissions and one total, 10 in all, where a NULL code forms a group of its own.
  // OUTER APPLY gives "4:3": two children for employee 1, one for employee 3, and one padded row
  // for employee 2.
  Walk(ProvenClauses(), "ProvenConstructsTest.EveryProvenClauseComputesOraclesValue/",
       {
           {"outer join (+)", Query("(+)", "SELECT COUNT(*) || ':' || COUNT(m.id) FROM emp e, emp m "
                                           "WHERE e.id + 1 = m.id(+)", "3:2")},
           {"INNER JOIN", Query("JOIN ON", "SELECT COUNT(*) FROM emp e JOIN emp m ON m.id = e.id + 1", "2")},
           // A column without a default of its own takes NULL.
           {"DEFAULT in VALUES",
            Proof({{"a column's default", "BEGIN\n  INSERT INTO res (s, n) VALUES ('a', DEFAULT);\nEND;",
                    "SELECT s || coalesce(n::text, ' null') FROM res", "a null"}})},
           {"LEFT JOIN", Query("LEFT JOIN", "SELECT COUNT(*) || ':' || COUNT(m.id) FROM emp e "
                                            "LEFT OUTER JOIN emp m ON m.id = e.id + 1", "3:2")},
           {"RIGHT JOIN", Query("RIGHT JOIN", "SELECT COUNT(*) || ':' || COUNT(e.id) FROM emp e "
                                              "RIGHT JOIN tree t ON t.id = e.id", "4:3")},
           {"FULL JOIN", Query("FULL JOIN", "SELECT COUNT(*) FROM emp e FULL JOIN tree t ON t.id = e.id + 2", "5")},
           {"CROSS JOIN", Query("CROSS JOIN", "SELECT COUNT(*) FROM emp CROSS JOIN tree", "12")},
           {"JOIN USING", Query("USING", "SELECT COUNT(*) FROM emp JOIN tree USING (id)", "3")},
           // The right side read for each row of the left: emp 1 has children 3 and 4 in tree, emp 2 none, emp 3 one.
           {"CROSS APPLY",
            Proof({{"a correlated query", "SELECT COUNT(*) FROM emp e CROSS APPLY (SELECT t.id FROM tree t "
                                          "WHERE t.parent = e.id)", "", "3"},
                   {"a table", "SELECT COUNT(*) FROM emp CROSS APPLY tree", "", "12"}})},
           {"OUTER APPLY",
            Query("a correlated query keeping rows without match",
                  "SELECT COUNT(*) || ':' || COUNT(k.id) FROM emp e OUTER APPLY (SELECT t.id FROM tree t "
                  "WHERE t.parent = e.id) k", "4:3")},
           {"LATERAL", Query("an inline view naming the table before it",
                             "SELECT COUNT(*) || ':' || SUM(k.id) FROM emp e, LATERAL (SELECT t.id FROM tree t "
                             "WHERE t.parent = e.id) k", "3:9")},
           {"sub-query in FROM", Query("FROM (SELECT)", "SELECT MAX(s) FROM (SELECT sal s FROM emp)", "3000")},
           {"WITH", Query("WITH", "WITH t AS (SELECT id FROM emp WHERE id > 1) SELECT COUNT(*) FROM t", "2")},
           {"START WITH",
            Query("START WITH a branch", "SELECT COUNT(*) FROM tree START WITH id = 3 CONNECT BY PRIOR id = parent",
                  "2")},
           {"CONNECT BY", Query("LEVEL", "SELECT MAX(LEVEL) || ':' || COUNT(*) FROM tree START WITH parent IS NULL "
                                         "CONNECT BY PRIOR id = parent", "3:4")},
           {"CONNECT BY LEVEL over one row",
            Query("the levels of DUAL", "SELECT SUM(LEVEL) || ':' || COUNT(*) FROM dual CONNECT BY LEVEL <= 4", "10:4")},
           {"ORDER SIBLINGS BY",
            [this] {
              // Depth first, the siblings in order: the rows in the order the query gives them.
              const std::string PG = g_TranslateOraSqlToPG(
                  "SELECT id FROM tree START WITH parent IS NULL CONNECT BY PRIOR id = parent ORDER SIBLINGS BY id");
              // An aggregate in the Oracle text would hide the order of the rows, so it is wrapped
              // around the translated text here. Blanks, line breaks and a closing semicolon are
              // cut off first, as the text has to stand inside parentheses. row_number() OVER ()
              // numbers the rows as they arrive, string_agg joins them by that number, and q(x)
              // names the column whatever the translation called it. Siblings in order give 1,
              // then 3 with its child 2, then 4.
              EXPECT_EQ(Scalar("SELECT string_agg(x::text, '' ORDER BY o) FROM (SELECT row_number() OVER () o, x FROM (" +
                               PG.substr(0, PG.find_last_not_of(" ;\r\n") + 1) + ") q(x)) r"),
                        "1324");
            }},
           {"ROWNUM bound", Query("ROWNUM <=", "SELECT COUNT(*) FROM emp WHERE sal > 500 AND ROWNUM <= 2", "2")},
           {"ROWNUM in a select list", Query("ROWNUM numbers", "SELECT MAX(rn) FROM (SELECT ROWNUM rn FROM emp)", "3")},
           {"ROWNUM in ORDER BY",
            Query("ORDER BY ROWNUM DESC", "SELECT id FROM (SELECT id FROM (SELECT id FROM emp ORDER BY id DESC) "
                                          "WHERE ROWNUM <= 2 ORDER BY ROWNUM DESC) WHERE ROWNUM = 1", "2")},
           // UNIQUE is Oracle's other name of DISTINCT, in a query's head and in an aggregate's argument.
           {"DISTINCT", Proof({{"DISTINCT", "SELECT COUNT(*) FROM (SELECT DISTINCT MOD(id, 2) FROM emp)", "", "2"},
                               {"UNIQUE", "SELECT COUNT(*) FROM (SELECT UNIQUE MOD(id, 2) FROM emp)", "", "2"}})},
           {"DISTINCT in an aggregate",
            Proof({{"COUNT (DISTINCT)", "SELECT COUNT(DISTINCT code) || ':' || COUNT(DISTINCT e.comm) FROM emp e", "",
                    "2:2"},
                   {"COUNT (UNIQUE)", "SELECT COUNT(UNIQUE code) || ':' || count(unique e.comm) FROM emp e", "",
                    "2:2"},
                   {"SUM (UNIQUE)", "SELECT SUM(UNIQUE comm) FROM emp", "", "300"}})},
           {"GROUP BY", Query("GROUP BY", "SELECT MAX(c) FROM (SELECT MOD(id, 2) m, COUNT(*) c FROM emp "
                                          "GROUP BY MOD(id, 2))", "2")},
           {"ROLLUP", Query("ROLLUP", "SELECT COUNT(*) || ':' || MAX(t) FROM (SELECT code, SUM(sal) t FROM emp "
                                      "GROUP BY ROLLUP(code))", "4:5050.5")},
           {"CUBE",
            Query("CUBE", "SELECT COUNT(*) FROM (SELECT code, comm, COUNT(*) FROM emp GROUP BY CUBE(code, comm))", "10")},
           {"GROUPING SETS", Query("GROUPING SETS", "SELECT COUNT(*) FROM (SELECT code, comm, COUNT(*) FROM emp "
                                                    "GROUP BY GROUPING SETS ((code), (comm), ()))", "7")},
           {"HAVING", Query("HAVING", "SELECT COUNT(*) FROM (SELECT MOD(id, 2) FROM emp GROUP BY MOD(id, 2) "
                                      "HAVING COUNT(*) > 1)", "1")},
           {"ORDER BY", Proof({{"NULL last ascending", "SELECT ename FROM emp ORDER BY comm", "", "Scott"},
                               {"NULL first descending", "SELECT ename FROM emp ORDER BY comm DESC", "", "Smith"}})},
           {"NULLS FIRST", Query("NULLS FIRST", "SELECT ename FROM emp ORDER BY comm NULLS FIRST", "Smith")},
           {"NULLS LAST", Query("NULLS LAST", "SELECT ename FROM emp ORDER BY comm DESC NULLS LAST", "Jones")},
           {"ANY of a list",
            Query("= ANY, > SOME", "SELECT COUNT(*) FROM emp WHERE id = ANY (1, 3) OR sal > SOME (2000, 5000)", "2")},
           {"UNION", Query("UNION", "SELECT COUNT(*) FROM (SELECT code FROM emp UNION SELECT code FROM emp)", "3")},
           {"UNION ALL",
            Query("UNION ALL", "SELECT COUNT(*) FROM (SELECT code FROM emp UNION ALL SELECT code FROM emp)", "6")},
           {"INTERSECT", Query("INTERSECT", "SELECT COUNT(*) FROM (SELECT id FROM emp INTERSECT SELECT id FROM tree)",
                               "3")},
           {"MINUS", Query("MINUS", "SELECT MAX(id) FROM (SELECT id FROM tree MINUS SELECT id FROM emp)", "4")},
           {"FETCH FIRST", Query("FETCH FIRST", "SELECT MAX(id) FROM (SELECT id FROM emp ORDER BY id DESC "
                                                "FETCH FIRST 2 ROWS ONLY)", "3")},
           {"FOR UPDATE", Proof({{"SELECT INTO ... FOR UPDATE",
                                  Block("  e VARCHAR2(20);\n", "  SELECT ename INTO e FROM emp WHERE id = 1 FOR UPDATE;\n"
                                                               "  INSERT INTO res (s) VALUES (e);\n"),
                                  kS, "Smith"}})},
           {"RETURNING INTO", Proof({{"UPDATE ... RETURNING INTO",
                                      Block("  n NUMBER;\n", "  UPDATE emp SET sal = sal + 1 WHERE id = 1 "
                                                             "RETURNING sal INTO n;\n"
                                                             "  INSERT INTO res (n) VALUES (n);\n"),
                                      kN, "801"}})},
           {"NEXTVAL", Proof({{"a value of each row", "INSERT INTO res (n) SELECT seq_emp.NEXTVAL FROM emp",
                               "SELECT (max(n) - min(n)) || ':' || count(DISTINCT n) FROM res", "2:3"}})},
           {"CURRVAL", Proof({{"CURRVAL after NEXTVAL",
                               Block("  a NUMBER;\n", "  a := seq_emp.NEXTVAL;\n"
                                                      "  INSERT INTO res (n) VALUES (seq_emp.CURRVAL - a);\n"),
                               kN, "0"}})},
           {"KEEP (DENSE_RANK)",
            Query("MAX KEEP LAST", "SELECT MAX(ename) KEEP (DENSE_RANK LAST ORDER BY hiredate) FROM emp", "Jones")},
           {"WITHIN GROUP", Query("LISTAGG", "SELECT LISTAGG(ename, ',') WITHIN GROUP (ORDER BY sal DESC) FROM emp",
                                  "Scott,Jones,Smith")},
           {"ROW_NUMBER OVER", Query("ROW_NUMBER", "SELECT id FROM (SELECT id, ROW_NUMBER() OVER (ORDER BY sal DESC) r "
                                                   "FROM emp) WHERE r = 1", "3")},
           {"RANK OVER", Query("RANK", "SELECT SUM(r) FROM (SELECT RANK() OVER (ORDER BY parent) r FROM tree)",
                               "9")},
           {"DENSE_RANK OVER",
            Query("DENSE_RANK", "SELECT SUM(r) FROM (SELECT DENSE_RANK() OVER (ORDER BY parent) r FROM tree)", "7")},
           {"COUNT OVER", Query("COUNT", "SELECT MAX(c) FROM (SELECT COUNT(comm) OVER () c FROM emp)", "2")},
           {"SUM OVER", Query("SUM, running", "SELECT s FROM (SELECT id, SUM(sal) OVER (ORDER BY id) s FROM emp) "
                                              "WHERE id = 2", "2050.5")},
           {"AVG OVER", Query("AVG", "SELECT MAX(a) FROM (SELECT AVG(sal) OVER (PARTITION BY code) a FROM emp)",
                              "3000")},
           {"MIN OVER", Query("MIN", "SELECT MAX(m) FROM (SELECT MIN(sal) OVER (ORDER BY id DESC) m FROM emp)",
                              "3000")},
           {"MAX OVER", Query("MAX", "SELECT MIN(m) FROM (SELECT MAX(sal) OVER (ORDER BY id) m FROM emp)", "800")},
           {"LAG OVER", Query("LAG", "SELECT SUM(p) FROM (SELECT LAG(sal, 1, 0) OVER (ORDER BY id) p FROM emp)",
                              "2050.5")},
           {"LEAD OVER", Query("LEAD", "SELECT COUNT(p) FROM (SELECT LEAD(sal) OVER (ORDER BY id) p FROM emp)", "2")},
           {"FIRST_VALUE OVER", Query("FIRST_VALUE", "SELECT MAX(f) FROM (SELECT FIRST_VALUE(ename) OVER "
                                                     "(ORDER BY sal) f FROM emp)", "Smith")},
           {"LAST_VALUE OVER",
            Query("LAST_VALUE, the frame to the current row",
                  "SELECT l FROM (SELECT id, LAST_VALUE(sal) OVER (ORDER BY id) l FROM emp) WHERE id = 2", "1250.5")},
           {"NTILE OVER", Query("NTILE, the first buckets one larger",
                                "SELECT LISTAGG(b, '') WITHIN GROUP (ORDER BY id) FROM (SELECT id, NTILE(2) OVER "
                                "(ORDER BY id) b FROM tree)", "1122")},
           {"RATIO_TO_REPORT OVER", Query("RATIO_TO_REPORT", "SELECT SUM(r) FROM (SELECT RATIO_TO_REPORT(sal) OVER () r "
                                                             "FROM emp)", "1")},
           {"text compared with a number",
            Proof({{"'00' = 0 and '10' > 9, as numbers",
                    Block("  v VARCHAR2(10) := '00';\n  w VARCHAR2(10) := '10';\n",
                          "  IF v = 0 AND w > 9 THEN\n    INSERT INTO res (s) VALUES ('numbers');\n  END IF;\n"),
                    kS, "numbers"}})},
           {"number given to a text",
            Proof({{"no zeros of a scale, none before the point",
                    Block("  e VARCHAR2(20);\n", "  e := 2.50 * 2;\n  INSERT INTO res (s) VALUES (e);\n"
                                                 "  e := 0.5;\n  INSERT INTO res (s) VALUES (e);\n"),
                    kS, ".5,5"}})},
           {"text given to a number",
            Proof({{"a text argument of a number parameter",
                    Block("  v VARCHAR2(10) := '2.5';\n  PROCEDURE twice(p NUMBER) IS\n  BEGIN\n"
                          "    INSERT INTO res (n) VALUES (p * 2);\n  END;\n",
                          "  twice(v);\n"),
                    kN, "5"}})},
           {"routines of one name",
            Proof({{"told apart by the kinds of their arguments",
                    Block("  FUNCTION f(a NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'number';\n  END;\n"
                          "  FUNCTION f(a VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'text';\n  END;\n"
                          "  FUNCTION f(a BOOLEAN, b NUMBER := 0) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN 'condition';\n"
                          "  END;\n",
                          "  INSERT INTO res (s) VALUES (f(1) || ' ' || f('1') || ' ' || f(1 = 1));\n"),
                    kS, "number text condition"}})},
           {"BULK COLLECT",
            Proof({{"the rows as elements, in order",
                    Block("  TYPE t_list IS TABLE OF VARCHAR2(20);\n  v t_list;\n",
                          "  SELECT ename BULK COLLECT INTO v FROM emp ORDER BY sal DESC;\n"
                          "  INSERT INTO res (s) VALUES (v(1) || v.COUNT);\n"),
                    kS, "Scott3"}})},
           {"MEMBER OF",
            Proof({{"an element of a collection",
                    Block("  TYPE t_list IS TABLE OF VARCHAR2(20);\n  v t_list := t_list('Smith', 'Jones');\n",
                          "  IF 'Jones' MEMBER OF v AND 'Scott' NOT MEMBER OF v THEN\n"
                          "    INSERT INTO res (s) VALUES ('member');\n  END IF;\n"),
                    kS, "member"}})},
           {"date given to a text",
            Proof({{"in the session's date format",
                    Block("  e VARCHAR2(20);\n  d DATE := DATE '2024-03-05';\n",
                          "  e := d;\n  INSERT INTO res (s) VALUES (e);\n"),
                    kS, "05.03.2024"}})},
           {"SQLCODE of the error taken",
            [this] {
              // Created inside the case, after the row's savepoint, so it is gone when the row
              // ends. In SetUp its foreign key would stand in the way of other cases that delete
              // employee 1, such as the FORALL case.
              c_.executeDirect("CREATE TABLE bonus (id numeric REFERENCES emp)");
              // Gives employee 1 a child row, which is what makes the DELETE below fail.
              c_.executeDirect("INSERT INTO bonus VALUES (1)");
              // PostgreSQL reports the same SQLSTATE for a parent with children and for a child
              // without a parent, while Oracle has -2292 for the first and -2291 for the second,
              // so the number has to follow from what happened. In the second case the handler
              // names two errors, so the number cannot be read off the handler: three employees
              // make the SELECT INTO fail with too many rows, -1422.
              ExpectOraclesResults(
                  {{"a parent row with children, under OTHERS",
                    "BEGIN\n  DELETE FROM emp WHERE id = 1;\nEXCEPTION\n  WHEN OTHERS THEN\n"
                    "    INSERT INTO res (n) VALUES (SQLCODE);\nEND;",
                    kN, "-2292"},
                   {"one of two named errors",
                    Block("  n NUMBER;\n", "  SELECT id INTO n FROM emp;\nEXCEPTION\n  WHEN NO_DATA_FOUND OR "
                                        "TOO_MANY_ROWS THEN\n    INSERT INTO res (n) VALUES (SQLCODE);\n"),
                    kN, "-1422"}});
            }},
           {"nested routine sharing variables of the block around it",
            Proof({{"a procedure assigning the block's variable, a function reading it",
                    Block("  n NUMBER := 1;\n  PROCEDURE add(p NUMBER) IS\n  BEGIN\n    n := n + p;\n  END;\n"
                          "  FUNCTION twice RETURN NUMBER IS\n  BEGIN\n    RETURN n * 2;\n  END;\n",
                          "  add(4);\n  INSERT INTO res (n) VALUES (twice);\n"),
                    kN, "10"}})},
       });
}

// A clause outside the table, or an analytic call of a shape without a proven rule, is marked with its line.
TEST_F(ProvenConstructsTest, AClauseOutsideTheTableIsMarked) {
  ExpectMarked({
      {"an analytic function without a row", "SELECT MEDIAN(sal) OVER (PARTITION BY code) FROM emp",
       {"analytic MEDIAN OVER without a proven rule (PostgreSQL's ordered-set aggregates take no window) at line 1"}},
      {"an analytic call of DISTINCT", "SELECT SUM(DISTINCT comm) OVER (PARTITION BY code) FROM emp",
       {"analytic SUM OVER of DISTINCT without a proven rule (PostgreSQL's window functions take no DISTINCT) at "
        "line 1"}},
      {"DISTINCT of an expression", "SELECT COUNT(DISTINCT NVL(code, 'x')) FROM emp",
       {"DISTINCT of an expression in an aggregate without a proven rule at line 1"}},
      {"CUBE of an expression", "SELECT COUNT(*) FROM emp GROUP BY CUBE(code, NVL(comm, 0))",
       {"GROUPING SETS of an expression without a proven rule at line 1"}},
      {"SKIP LOCKED", "SELECT ename FROM emp FOR UPDATE SKIP LOCKED",
       {"FOR UPDATE SKIP LOCKED without a proven rule at line 1"}},
      {"a routine of a package Oracle supplies", "BEGIN\n  DBMS_LOCK.SLEEP(1);\nEND;",
       {"Oracle's package routine DBMS_LOCK.SLEEP without a proven rule at line 2"}},
      {"one read without arguments", "DECLARE\n  v NUMBER;\nBEGIN\n  v := DBMS_UTILITY.GET_CPU_TIME;\nEND;",
       {"Oracle's package routine DBMS_UTILITY.GET_CPU_TIME without a faithful PostgreSQL form (it counts the "
        "session's processor time, which PostgreSQL's SQL does not read) at line 4"}},
      {"a function PostgreSQL computes in binary floating point", "SELECT CORR(sal, id) OVER (ORDER BY id) FROM emp",
       {"analytic CORR OVER without a proven rule (PostgreSQL computes it in binary floating point where Oracle "
        "keeps a NUMBER) at line 1"}},
      {"LISTAGG over a partition", "SELECT LISTAGG(ename, ',') WITHIN GROUP (ORDER BY id) OVER (PARTITION BY code) FROM emp",
       {"analytic LISTAGG OVER without a proven rule (PostgreSQL's string_agg orders its values only outside a "
        "window) at line 1"}},
      {"a window frame of a function that takes none", "SELECT CUME_DIST() OVER (ORDER BY id ROWS 1 PRECEDING) FROM emp",
       {"analytic CUME_DIST OVER of a window frame, which Oracle takes for no such function at line 1"}},
      {"a RANGE offset over a text", "SELECT COUNT(*) OVER (ORDER BY ename RANGE 1 PRECEDING) FROM emp",
       {"analytic COUNT OVER of RANGE 1, an offset over a key of another or unknown kind, without a proven rule at "
        "line 1"}},
      {"an analytic call over lines of a function without a rule", "SELECT\n  PERCENTILE_DISC(0.5) WITHIN GROUP (ORDER BY sal)\n  OVER ()\nFROM emp",
       {"analytic PERCENTILE_DISC OVER without a proven rule (PostgreSQL's ordered-set aggregates take no window) at "
        "line 1"}},
      // Proven clauses of names and letters no rule knows.
      {"a format letter no row proves", "SELECT TO_CHAR(id, '0XXX') FROM emp",
       {"format element XXX of TO_CHAR without a proven rule at line 1"}},
      {"a field qualified by a routine that does not declare it",
       "CREATE OR REPLACE FUNCTION kvz_f(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN kvz_f.q;\nEND;",
       {"name kvz_f.q that its routine does not declare at line 3"}},
  });
  // With no session, as before a log-in, nothing tells the column's kind.
  const SessionConnection NoServer(nullptr);
  // hiredate is a column of the fixture's emp, so with a session its type could be looked up. This
  // check comes last in the test because the object declared above it changes the session for
  // whatever follows in this scope; the expectations before it ran with the fixture's session.
  ExpectMarked({
      {"an interval of months moving a column of unknown type", "SELECT hiredate + INTERVAL '1' MONTH FROM emp",
       {"interval of months moving a value of unknown type: hiredate at line 1"}},
  });
}

// Old-style outer joins (+), each member Oracle defines, give Oracle's rows as LEFT JOINs: every (+) condition of
// one inner table joins it, a constant compared with its marked column too (unmarked, it filters the joined rows);
// several inner tables; a chain, whatever the order of the FROM list; a table inner to two others (taken since
// Oracle 12c); a sub-query on either side; conditions in parentheses. Where Oracle refuses the text, or no LEFT JOIN
// gives its rows, the query is marked, saying why.
TEST_F(ProvenConstructsTest, OldStyleOuterJoinsGiveOraclesRows) {
  c_.executeDirect("CREATE TABLE dept (id numeric, name varchar(10))");
  // Department 3 has no staff, so it is the row an outer join must keep and an inner join would
  // lose.
  c_.executeDirect("INSERT INTO dept VALUES (1, 'A'), (2, 'B'), (3, 'C')");
  c_.executeDirect("CREATE TABLE staff (id numeric, dept_id numeric, kind varchar(1))");
  // Department 1 has two members of different kinds and department 2 has one. An outer join on the
  // department alone therefore gives 2 + 1 rows and one padded row for department 3, four in all.
  c_.executeDirect("INSERT INTO staff VALUES (10, 1, 'x'), (11, 1, 'y'), (12, 2, 'x')");
  c_.executeDirect("CREATE TABLE note (staff_id numeric, text varchar(10))");
  // Notes exist for staff 10 and 12 but not for 11, so in the chain of joins a row can be matched
  // at the first step and padded at the second.
  c_.executeDirect("INSERT INTO note VALUES (10, 'n10'), (12, 'n12')");
  // COUNT(*) counts the rows and COUNT(s.id) those where a staff row was found, as a padded row
  // has NULL there. "4:3" thus means four rows, one of them padded. The text ends in a blank so
  // that a case can add FROM, or a further count, straight after it.
  const std::string Counts = "SELECT COUNT(*) || ':' || COUNT(s.id) ";
  // A marked constant belongs to the join: with s.kind(+) = 'x' departments 1 and 2 find one
  // member each and department 3 is padded, "3:2". Unmarked, the same condition filters the joined
  // rows and drops the padded one, "2:2". With staff inner to both dept and note, the 3
  // departments and 2 notes first form 6 pairs, of which department 1 with note 10 and department
  // 2 with note 12 find a member, "6:2".
  ExpectOraclesResults({
      {"one condition", Counts + "FROM dept d, staff s WHERE d.id = s.dept_id(+)", "", "4:3"},
      {"a constant on the inner side, marked",
       Counts + "FROM dept d, staff s WHERE d.id = s.dept_id(+) AND s.kind(+) = 'x'", "", "3:2"},
      {"a constant on the inner side, unmarked, filtering",
       Counts + "FROM dept d, staff s WHERE d.id = s.dept_id(+) AND s.kind = 'x'", "", "2:2"},
      {"the rows without a match",
       Counts + "FROM dept d, staff s WHERE d.id = s.dept_id(+) AND s.id IS NULL", "", "1:0"},
      {"two conditions of one inner table",
       Counts + "FROM dept d, staff s WHERE d.id = s.dept_id(+) AND d.id * 10 = s.id(+)", "", "3:1"},
      {"several inner tables",
       Counts + "|| ':' || COUNT(n.staff_id) FROM dept d, staff s, note n "
                "WHERE d.id = s.dept_id(+) AND d.id * 10 = n.staff_id(+)",
       "", "4:3:2"},
      {"a chain, the FROM list in another order",
       Counts + "|| ':' || COUNT(n.text) FROM note n, staff s, dept d "
                "WHERE d.id = s.dept_id(+) AND s.id = n.staff_id(+)",
       "", "4:3:2"},
      {"a table inner to two others",
       Counts + "FROM dept d, note n, staff s WHERE d.id = s.dept_id(+) AND n.staff_id = s.id(+)", "", "6:2"},
      {"a sub-query on the outer side",
       Counts + "FROM (SELECT id FROM dept WHERE id < 3) q, staff s WHERE q.id = s.dept_id(+)", "", "3:3"},
      {"a sub-query on the inner side",
       "SELECT COUNT(*) || ':' || COUNT(s.dept_id) FROM dept d, (SELECT dept_id FROM staff WHERE kind = 'x') s "
       "WHERE d.id = s.dept_id(+)",
       "", "3:2"},
      {"a table without an alias",
       "SELECT COUNT(*) || ':' || COUNT(staff.id) FROM dept, staff WHERE dept.id = staff.dept_id (+)", "", "4:3"},
      {"conditions in parentheses",
       Counts + "FROM dept d, staff s WHERE (d.id = s.dept_id(+) AND s.kind(+) = 'y')", "", "3:1"},
      {"every column, in the FROM list's order",
       "SELECT * FROM dept d, staff s WHERE d.id = s.dept_id(+) AND d.id = 3", "", "3"},
      {"inserted, as a load reads its keys",
       "BEGIN\n  INSERT INTO res (s, n)\n    SELECT q.name, NVL(s.id, -1)\n    FROM (SELECT id, name FROM dept) q,\n"
       "         staff s\n    WHERE q.id = s.dept_id (+);\nEND;",
       "SELECT string_agg(s || n, ',' ORDER BY s, n) FROM res", "A10,A11,B12,C-1"},
  });
  // Two kinds of refusal stand side by side, and the texts keep them apart: those Oracle refuses
  // too carry its error number, the others say what is unproven or ambiguous. The last case is the
  // mirror of the SELECT * case above: with staff listed first, a LEFT JOIN starting from dept
  // would give the columns of dept first, so the order of the columns would differ from Oracle's.
  ExpectMarked({
      {"a marked column in an operand of OR",
       "SELECT 1 FROM dept d, staff s WHERE d.id = s.dept_id(+) OR s.kind(+) = 'x'",
       {"outer join (+) in an operand of OR, a text Oracle refuses (ORA-01719) at line 1"}},
      {"a marked column in an operand of IN",
       "SELECT 1 FROM dept d, staff s WHERE d.id = s.dept_id(+) AND s.kind(+) IN ('x', 'y')",
       {"outer join (+) in an operand of IN, without a proven rule at line 1"}},
      {"columns of two tables marked in one condition",
       "SELECT 1 FROM dept d, staff s WHERE d.id(+) = s.dept_id(+)",
       {"outer join (+) of a condition marking columns of two tables, a text Oracle refuses (ORA-01468) at line 1"}},
      {"two tables each outer-joined to the other",
       "SELECT 1 FROM dept d, staff s WHERE d.id = s.dept_id(+) AND s.id = d.id(+)",
       {"outer join (+) of tables each outer-joined to another in a circle, a text Oracle refuses (ORA-01416) at "
        "line 1"}},
      {"beside a JOIN clause",
       "SELECT 1 FROM dept d JOIN note n ON n.staff_id = d.id, staff s WHERE d.id = s.dept_id(+)",
       {"outer join (+) beside a JOIN clause, a text Oracle refuses (ORA-25156) at line 1"}},
      {"a column of the query around",
       "SELECT 1 FROM dept d WHERE EXISTS (SELECT 1 FROM staff s WHERE s.dept_id = d.id(+))",
       {"outer join (+) of a column of a table of the query around, a text Oracle refuses (ORA-01705) at line 1"}},
      {"a column named without its table",
       "SELECT 1 FROM dept d, staff s WHERE d.id = dept_id(+)",
       {"outer join (+) of a column named without its table at line 1"}},
      {"an inner table joined to no other",
       "SELECT 1 FROM dept d, staff s WHERE s.kind(+) = 'x'",
       {"outer join (+) of a table no condition joins to another table of its query, without a proven rule at "
        "line 1"}},
      {"every column, the inner table first",
       "SELECT * FROM staff s, dept d WHERE d.id = s.dept_id(+)",
       {"outer join (+) of a query reading *, whose columns PostgreSQL would give in another order at line 1"}},
  });
}

}  // namespace
