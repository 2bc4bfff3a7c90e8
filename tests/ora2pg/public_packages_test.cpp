// Constructs of ordinary public PL/SQL packages that have a faithful PostgreSQL form, each run on the test server
// and compared with Oracle's documented result.

#include "server_translation.h"

namespace {

class PublicPackagesTest : public ServerTranslationTest {
protected:
  PublicPackagesTest() : ServerTranslationTest("ora2pg-public") {}
  void SetUp() override {
    StartOnSchema("kvz_public_packages");
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE TABLE res (s varchar(60), n numeric)");
  }
};

}  // namespace

// An exception named for an application error's number by PRAGMA EXCEPTION_INIT catches what
// RAISE_APPLICATION_ERROR raises with that number, wherever it was raised; another number goes to the handlers
// after it. Raised by name, it has the number and Oracle's text of it.
TEST_F(PublicPackagesTest, AnExceptionNamedForAnApplicationErrorCatchesIt) {
  const std::string Named = "DECLARE\n  e_busy EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_busy, -20050);\nBEGIN\n";
  const std::string Kept = "    INSERT INTO res (s, n) VALUES (SQLERRM, SQLCODE);\n";
  const std::string Check = "SELECT s || '|' || trim_scale(n) FROM res";
  ExpectOraclesResults({
      {"raised in the block", Named + "  RAISE_APPLICATION_ERROR(-20050, 'busy');\nEXCEPTION\n  WHEN e_busy THEN\n" +
                                  Kept + "END;",
       Check, "ORA-20050: busy|-20050"},
      {"another number, to the next handler",
       Named + "  RAISE_APPLICATION_ERROR(-20051, 'other');\nEXCEPTION\n  WHEN e_busy THEN\n"
               "    INSERT INTO res (s) VALUES ('busy');\n  WHEN OTHERS THEN\n" +
           Kept + "END;",
       Check, "ORA-20051: other|-20051"},
      {"through an inner block that handles other errors",
       Named + "  BEGIN\n    RAISE_APPLICATION_ERROR(-20050, 'busy ' || 7);\n  EXCEPTION\n    WHEN NO_DATA_FOUND "
               "THEN\n      NULL;\n  END;\nEXCEPTION\n  WHEN e_busy THEN\n" +
           Kept + "END;",
       Check, "ORA-20050: busy 7|-20050"},
      {"raised by name, taken by OTHERS",
       Named + "  RAISE e_busy;\nEXCEPTION\n  WHEN OTHERS THEN\n" + Kept + "END;", Check, "ORA-20050: |-20050"},
      {"raised by name in an inner block, taken by name",
       Named + "  BEGIN\n    RAISE e_busy;\n  END;\nEXCEPTION\n  WHEN e_busy THEN\n" + Kept + "END;", Check,
       "ORA-20050: |-20050"},
      {"the number as a positive literal of another spelling",
       "DECLARE\n  e_busy EXCEPTION;\n  PRAGMA EXCEPTION_INIT ( e_busy , -20999 );\nBEGIN\n"
       "  RAISE_APPLICATION_ERROR(-20999, 'last');\nEXCEPTION\n  WHEN e_busy THEN\n" +
           Kept + "END;",
       Check, "ORA-20999: last|-20999"},
  });
}

// The same with the exception declared in a package body and the error raised by another routine of the package:
// the function catching it by name returns the number. A caller outside the package sees the error's number.
TEST_F(PublicPackagesTest, APackagesExceptionForAnApplicationError) {
  CreatePackage("shop",
                "PACKAGE shop AS\n  PROCEDURE book(n NUMBER);\n  FUNCTION busy_code RETURN NUMBER;\nEND shop;",
                "PACKAGE BODY shop AS\n  e_busy EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_busy, -20050);\n"
                "  PROCEDURE book(n NUMBER) IS\n  BEGIN\n    IF n > 1 THEN\n"
                "      RAISE_APPLICATION_ERROR(-20050, 'busy');\n    END IF;\n  END book;\n"
                "  FUNCTION busy_code RETURN NUMBER IS\n  BEGIN\n    book(2);\n    RETURN 0;\n  EXCEPTION\n"
                "    WHEN e_busy THEN\n      RETURN SQLCODE;\n  END busy_code;\nEND shop;");
  EXPECT_EQ(Scalar("SELECT trim_scale(kvz_result)::text FROM shop_busy_code(NULL, NULL)"), "-20050");
  ExpectOraclesResults({
      {"a caller outside the package",
       "BEGIN\n  shop.book(5);\nEXCEPTION\n  WHEN OTHERS THEN\n    INSERT INTO res (s, n) VALUES (SQLERRM, SQLCODE);\n"
       "END;",
       "SELECT s || '|' || trim_scale(n) FROM res", "ORA-20050: busy|-20050"},
  });
}

// REGEXP_SUBSTR, REGEXP_INSTR and REGEXP_COUNT read Oracle's match flags as REGEXP_LIKE does (a dot stops at a new
// line unless n, ^ and $ are the text's ends unless m, i and c), take the whole part of a number for a position and
// a number as its text; an empty substring is NULL. A pattern or flags not written as a literal are marked.
TEST_F(PublicPackagesTest, RegularExpressionFunctionsReadOraclesFlags) {
  const std::string Text = "'ab' || CHR(10) || 'cd'";
  ExpectOraclesResults({
      {"a dot stops at a new line", "SELECT NVL(REGEXP_SUBSTR(" + Text + ", 'b.c'), 'null') FROM dual", "", "null"},
      {"n: a dot matches it", "SELECT REPLACE(REGEXP_SUBSTR(" + Text + ", 'b.c', 1, 1, 'n'), CHR(10), '/') FROM dual",
       "", "b/c"},
      {"m: ^ after a new line", "SELECT REGEXP_INSTR(" + Text + ", '^c', 1, 1, 0, 'm') FROM dual", "", "4"},
      {"i then c: the last wins", "SELECT REGEXP_COUNT('aAaA', 'a', 1, 'ic') FROM dual", "", "2"},
      {"i", "SELECT REGEXP_COUNT('aAaA', 'a', 1, 'i') FROM dual", "", "4"},
      {"the end of a match", "SELECT REGEXP_INSTR('abcabc', 'bc', 1, 2, 1) FROM dual", "", "7"},
      {"positions of PL/SQL numbers (their whole parts), a number's text",
       "DECLARE\n  p NUMBER := 2.7;\n  o NUMBER := 2;\nBEGIN\n"
       "  INSERT INTO res (s) VALUES (REGEXP_SUBSTR('a1b22c333', '[0-9]+', p, o) || '/' || "
       "REGEXP_COUNT(0.5 * 2001, '0'));\nEND;",
       "SELECT s FROM res", "22/3"},
      {"no match", "SELECT REGEXP_INSTR('abc', 'x') + REGEXP_COUNT('abc', 'x') FROM dual", "", "0"},
  });
  for (const auto& [Oracle, Marker] : std::vector<std::pair<std::string, std::string>>{
           {"SELECT REGEXP_SUBSTR(s, s) FROM res", "REGEXP_SUBSTR of a pattern that is no literal"},
           {"SELECT REGEXP_COUNT(s, 'a', 1, s) FROM res", "REGEXP_COUNT of match flags that are no literal"},
           {"SELECT REGEXP_INSTR(s, 'a', 1, 1, 0, 'x') FROM res", "REGEXP_INSTR with the match flag x"}})
    ExpectMarked(Oracle, {Marker + " at line 1"});
}

// FETCH ... BULK COLLECT INTO a collection of the routine: its elements are the rows fetched, in their order, at most
// LIMIT of them; the cursor is not found once a fetch took fewer than the limit (so a last fetch may take none), its
// %ROWCOUNT counts every row fetched, and a cursor without rows leaves an empty collection. A collection of records
// takes the rows' columns as its fields.
TEST_F(PublicPackagesTest, ABulkFetchFillsALocalCollection) {
  c_.executeDirect("CREATE TABLE orders_t (order_no numeric(10), client varchar(30))");
  CreatePackage(
      "shop3",
      "PACKAGE shop3 AS\n  FUNCTION batches(p_max NUMBER) RETURN VARCHAR2;\n  FUNCTION last_client RETURN VARCHAR2;\n"
      "END shop3;",
      "PACKAGE BODY shop3 AS\n"
      "  FUNCTION batches(p_max NUMBER) RETURN VARCHAR2 IS\n    TYPE t_nos IS TABLE OF NUMBER;\n    v t_nos;\n"
      "    s VARCHAR2(100);\n    CURSOR c IS SELECT order_no FROM orders_t WHERE order_no <= p_max ORDER BY 1;\n"
      "  BEGIN\n    OPEN c;\n    LOOP\n      FETCH c BULK COLLECT INTO v LIMIT 2;\n      s := s || v.COUNT;\n"
      "      IF v.COUNT > 0 THEN\n        s := s || ',' || v(v.COUNT);\n      END IF;\n      s := s || ';';\n"
      "      EXIT WHEN c%NOTFOUND;\n    END LOOP;\n    s := s || c%ROWCOUNT;\n    CLOSE c;\n    RETURN s;\n"
      "  END batches;\n"
      "  FUNCTION last_client RETURN VARCHAR2 IS\n    TYPE t_r IS RECORD (no NUMBER, client VARCHAR2(30));\n"
      "    TYPE t_rs IS TABLE OF t_r;\n    v t_rs;\n    c SYS_REFCURSOR;\n  BEGIN\n"
      "    OPEN c FOR SELECT order_no, client FROM orders_t ORDER BY order_no;\n    FETCH c BULK COLLECT INTO v;\n"
      "    CLOSE c;\n    RETURN v.COUNT || ':' || v(v.COUNT).client || '/' || v(1).no;\n  END last_client;\n"
      "END shop3;");
  c_.executeDirect("INSERT INTO orders_t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')");
  const auto Batches = [&](int Max) {
    return Scalar("SELECT kvz_result FROM shop3_batches(NULL, " + std::to_string(Max) + ")");
  };
  // 5 rows: 2, 2 and 1; 4 rows: 2, 2 and none; no row: an empty collection, not found at once.
  EXPECT_EQ(Batches(5), "2,2;2,4;1,5;5");
  EXPECT_EQ(Batches(4), "2,2;2,4;0;4");
  EXPECT_EQ(Batches(0), "0;0");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM shop3_last_client(NULL, NULL)"), "5:e/1");
  // Into an index-by table: marked.
  ExpectMarked("DECLARE\n  TYPE t_nos IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n  a t_nos;\n  b t_nos;\n"
               "  CURSOR c IS SELECT order_no FROM orders_t;\nBEGIN\n  OPEN c;\n"
               "  FETCH c BULK COLLECT INTO a;\n  CLOSE c;\nEND;",
               {"BULK COLLECT at line 8"});
}

// A field of a package's record variable assigned: the record keeps its other fields (NULL before any was set), and
// every routine of the package reads the record with the field set, in the session.
TEST_F(PublicPackagesTest, AFieldOfAPackagesRecordIsAssigned) {
  CreatePackage("cart",
                "PACKAGE cart AS\n  TYPE t_rec IS RECORD (no NUMBER, client VARCHAR2(30));\n  g_last t_rec;\n"
                "  PROCEDURE remember(n NUMBER, c VARCHAR2);\n  PROCEDURE renumber(n NUMBER);\n"
                "  FUNCTION last RETURN VARCHAR2;\nEND cart;",
                "PACKAGE BODY cart AS\n  PROCEDURE remember(n NUMBER, c VARCHAR2) IS\n  BEGIN\n    g_last.client := c;\n"
                "    g_last.no := n;\n  END remember;\n  PROCEDURE renumber(n NUMBER) IS\n  BEGIN\n"
                "    g_last.no := n + 1;\n  END renumber;\n  FUNCTION last RETURN VARCHAR2 IS\n  BEGIN\n"
                "    RETURN NVL(g_last.client, '-') || '#' || g_last.no;\n  END last;\nEND cart;");
  const std::string Last = "SELECT kvz_result FROM cart_last(NULL, NULL)";
  EXPECT_EQ(Scalar(Last), "-#");
  Scalar("SELECT cart_renumber(6)");
  EXPECT_EQ(Scalar(Last), "-#7");
  Scalar("SELECT cart_remember(5, 'ACME')");
  EXPECT_EQ(Scalar(Last), "ACME#5");
  Scalar("SELECT cart_renumber(8)");
  EXPECT_EQ(Scalar(Last), "ACME#9");
}

// DBMS_APPLICATION_INFO's module, action and client information are the session's: what SET_MODULE, SET_ACTION and
// SET_CLIENT_INFO wrote is read back by READ_MODULE and READ_CLIENT_INFO in a later call, by place or by name, NULL
// while never set, cut to Oracle's lengths in bytes. A read under a handler loses nothing; a write there, which the
// handler's undoing would take back, and SET_SESSION_LONGOPS, which has no form here, are marked.
TEST_F(PublicPackagesTest, ApplicationInfoIsTheSessionsOwn) {
  c_.executeDirect("ALTER TABLE res ALTER COLUMN s TYPE varchar(100)");
  CreatePackage("KVZ_APP", "PACKAGE kvz_app AS\n  PROCEDURE start_work(p_module VARCHAR2, p_action VARCHAR2);\n"
                "  FUNCTION now_doing RETURN VARCHAR2;\nEND kvz_app;",
                "PACKAGE BODY kvz_app AS\n  PROCEDURE start_work(p_module VARCHAR2, p_action VARCHAR2) IS\n  BEGIN\n"
                "    dbms_application_info.set_module(module_name => p_module, action_name => p_action);\n  END;\n"
                "  PROCEDURE read_module(p_module OUT VARCHAR2, p_action OUT VARCHAR2) IS\n  BEGIN\n"
                "    dbms_application_info.read_module(module_name => p_module, action_name => p_action);\n"
                "  EXCEPTION\n    WHEN OTHERS THEN\n      p_module := NULL;\n      p_action := NULL;\n  END;\n"
                "  FUNCTION now_doing RETURN VARCHAR2 IS\n    m VARCHAR2(48);\n    a VARCHAR2(32);\n  BEGIN\n"
                "    read_module(m, a);\n    RETURN NVL(m, '-') || '/' || NVL(a, '-');\n  END;\nEND kvz_app;");
  const char* const Read = "  INSERT INTO res (s) VALUES (kvz_app.now_doing);\n";
  const char* const Client =
      "  DECLARE\n    c VARCHAR2(100);\n  BEGIN\n    dbms_application_info.read_client_info(c);\n"
      "    INSERT INTO res (s, n) VALUES (NVL(c, '-'), LENGTH(c));\n  END;\n";
  const char* const Rows = "SELECT string_agg(s || coalesce(' ' || n, ''), ',' ORDER BY s) FROM res";
  ExpectOraclesResults({
      {"never set", std::string("BEGIN\n") + Read + Client + "END;", Rows, "-,-/-"},
      {"a module and its action, then a new action and a module without one",
       std::string("BEGIN\n  kvz_app.start_work('orders', 'load');\n") + Read +
           "  dbms_application_info.set_action('check');\n" + Read +
           "  dbms_application_info.set_module('billing', NULL);\n" + Read + "END;",
       Rows, "billing/-,orders/check,orders/load"},
      {"client information, and a module cut to 48 bytes between characters",
       std::string("BEGIN\n  dbms_application_info.set_client_info(RPAD('c', 70, 'x'));\n") + Client +
           "  dbms_application_info.set_module(RPAD('m', 30, 'ă'), 'a');\n" + Read + "END;",
       "SELECT string_agg(length(s) || ' ' || octet_length(s), ',' ORDER BY s) FROM res", "64 64,26 49"},
  });
  ExpectMarked({
      {"a write under a handler",
       "BEGIN\n  dbms_application_info.set_module('m', 'a');\nEXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;",
       {"call of dbms_application_info.set_module under an exception handler (an error it raises would undo its "
        "work) at line 2"}},
      {"SET_SESSION_LONGOPS",
       "DECLARE\n  r BINARY_INTEGER;\n  s BINARY_INTEGER;\nBEGIN\n"
       "  dbms_application_info.set_session_longops(r, s, 'load', 0, 0, 1, 10);\nEND;",
       {"Oracle's package routine DBMS_APPLICATION_INFO.SET_SESSION_LONGOPS without a proven rule at line 5"}},
  });
}
