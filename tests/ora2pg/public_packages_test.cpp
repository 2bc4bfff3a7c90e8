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
           {"SELECT REGEXP_SUBSTR(s, 'a', 1, 1, 'x') FROM res", "REGEXP_SUBSTR with the match flag x"},
           {"SELECT REGEXP_COUNT(s, 'a', 1, s) FROM res", "REGEXP_COUNT of match flags that are no literal"},
           {"SELECT REGEXP_INSTR(s, 'a', 1, 1, 0, 'x') FROM res", "REGEXP_INSTR with the match flag x"}})
    ExpectMarked(Oracle, {Marker + " at line 1"});
}

// A pattern known only at run time (a variable, a column, an expression) is read as Oracle reads it: a backslash in
// brackets is itself, a class in brackets stays one, the flags and Oracle's dot and anchors apply, NULL matches none.
TEST_F(PublicPackagesTest, APatternKnownOnlyAtRunTimeIsReadAsOraclesIs) {
  const auto Row = [](const std::string& Pattern, const std::string& Value) {
    return "DECLARE\n  p VARCHAR2(40) := " + Pattern + ";\nBEGIN\n  INSERT INTO res (s) VALUES (" + Value +
           ");\nEND;";
  };
  const std::string S = "SELECT s FROM res";
  ExpectOraclesResults({
      {"a backslash in brackets is itself", Row("'[\\d]'", "REGEXP_REPLACE('a\\bd1', p, 'x')"), S, "axbx1"},
      {"a class in brackets", Row("'[[:digit:]]+'", "REGEXP_SUBSTR('ab123c', p)"), S, "123"},
      {"an escape outside brackets, back references",
       Row("'(\\w+) (\\w+)'", "REGEXP_REPLACE('John Smith', p, '\\2, \\1')"), S, "Smith, John"},
      {"a dot stops at a new line", Row("'b.c'", "NVL(REGEXP_SUBSTR('ab' || CHR(10) || 'cd', p), 'null')"), S,
       "null"},
      {"flags", Row("'a'", "REGEXP_COUNT('aAaA', p, 1, 'i') || REGEXP_INSTR('xay', p)"), S, "42"},
      {"a pattern built of texts", Row("'b'", "CASE WHEN REGEXP_LIKE('abc', '^a' || p) THEN 'yes' END"), S, "yes"},
      {"NULL matches none",
       Row("NULL", "NVL(REGEXP_SUBSTR('abc', p), 'null') || NVL(REGEXP_REPLACE('abc', p, 'x'), 'null')"), S,
       "nullabc"},
      {"the empty text is NULL", Row("''", "NVL(REGEXP_SUBSTR('abc', p), 'null') || REGEXP_REPLACE('abc', '')"), S,
       "nullabc"},
  });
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
  // Into an index-by table: its elements 1 to n, in the order fetched; a LIMIT of none empties it.
  CreatePackage("shop4",
                "PACKAGE shop4 AS\n  FUNCTION fetched RETURN VARCHAR2;\nEND shop4;",
                "PACKAGE BODY shop4 AS\n  FUNCTION fetched RETURN VARCHAR2 IS\n"
                "    TYPE t_nos IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n    a t_nos;\n    b t_nos;\n"
                "    CURSOR c IS SELECT order_no FROM orders_t ORDER BY order_no DESC;\n  BEGIN\n    OPEN c;\n"
                "    FETCH c BULK COLLECT INTO a;\n    b(4) := 4;\n    FETCH c BULK COLLECT INTO b LIMIT 3;\n"
                "    CLOSE c;\n    RETURN a.COUNT || ':' || a(1) || ',' || a(a.LAST) || ':' || b.COUNT;\n"
                "  END fetched;\nEND shop4;");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM shop4_fetched(NULL, NULL)"), "5:5,1:0");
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

// DBMS_RANDOM: VALUE of [0, 1) (read with parentheses or without) and of [low, high), NORMAL of mean 0 and
// deviation 1, RANDOM a whole number of [-2^31, 2^31), STRING of its option's characters (its first letter in
// either case; another, or NULL, upper-case letters), of the length rounded, at most 4000, none NULL. A seed of a
// number or a text gives the same values again (PostgreSQL's, not Oracle's), INITIALIZE too; TERMINATE does
// nothing.
TEST_F(PublicPackagesTest, DbmsRandomGivesValuesOfOraclesRangesAndASeedRepeatsThem) {
  const auto Many = [](const std::string& Value) {
    return "BEGIN\n  DBMS_RANDOM.SEED(7);\n  FOR i IN 1 .. 2000 LOOP\n    INSERT INTO res (n) VALUES (" + Value +
           ");\n  END LOOP;\nEND;";
  };
  const std::string InRange = "SELECT count(*) FILTER (WHERE n >= %l AND n < %h) || '/' || count(*) FROM res";
  const auto Range = [&](const std::string& Low, const std::string& High) {
    std::string Q = InRange;
    Q.replace(Q.find("%l"), 2, Low);
    Q.replace(Q.find("%h"), 2, High);
    return Q;
  };
  const auto Strings = [](const std::string& Call) {
    return "BEGIN\n  FOR i IN 1 .. 50 LOOP\n    INSERT INTO res (s) VALUES (" + Call + ");\n  END LOOP;\nEND;";
  };
  const auto AllMatch = [](const std::string& Pattern, int Length) {
    return "SELECT count(*) FILTER (WHERE s ~ '^" + Pattern + "$' AND length(s) = " + std::to_string(Length) +
           ") || '/' || count(DISTINCT s) FROM res";
  };
  const std::string Repeats =
      "DECLARE\n  a NUMBER;\n  b VARCHAR2(20);\n  c NUMBER;\n  d VARCHAR2(20);\n  e NUMBER;\nBEGIN\n"
      "  DBMS_RANDOM.SEED(%s);\n  a := DBMS_RANDOM.VALUE;\n  b := DBMS_RANDOM.STRING('x', 12);\n"
      "  DBMS_RANDOM.%r(%s);\n  c := DBMS_RANDOM.VALUE;\n  d := DBMS_RANDOM.STRING('x', 12);\n"
      "  DBMS_RANDOM.SEED(%o);\n  e := DBMS_RANDOM.VALUE;\n  DBMS_RANDOM.TERMINATE;\n"
      "  INSERT INTO res (s, n) VALUES (CASE WHEN a = c AND b = d AND a <> e THEN 'same' ELSE 'other' END, c);\nEND;";
  const auto Seeded = [&](const std::string& Seed, const std::string& Again, const std::string& Other) {
    std::string T = Repeats;
    for (const auto& [Key, Value] : {std::pair<std::string, std::string>{"%s", Seed}, {"%r", Again}, {"%s", Seed},
                                     {"%o", Other}})
      T.replace(T.find(Key), Key.size(), Value);
    return T;
  };
  ExpectOraclesResults({
      {"VALUE", Many("DBMS_RANDOM.VALUE"), Range("0", "1"), "2000/2000"},
      {"VALUE()", Many("DBMS_RANDOM.VALUE()"), Range("0", "1"), "2000/2000"},
      {"VALUE(low, high)", Many("DBMS_RANDOM.VALUE(5, 7.5)"), Range("5", "7.5"), "2000/2000"},
      {"VALUE in arithmetic", Many("TRUNC(DBMS_RANDOM.VALUE * 6) + 1"),
       "SELECT string_agg(DISTINCT n::text, ',') FROM res", "1,2,3,4,5,6"},
      {"NORMAL", Many("DBMS_RANDOM.NORMAL"),
       "SELECT (abs(avg(n)) < 0.15 AND abs(stddev(n) - 1) < 0.15 AND min(n) < -1 AND max(n) > 1)::text FROM res",
       "true"},
      {"RANDOM", Many("DBMS_RANDOM.RANDOM"),
       "SELECT count(*) FILTER (WHERE n = trunc(n) AND n >= -2147483648 AND n < 2147483648 AND n <> 0) || '/' || "
       "(count(*) FILTER (WHERE n < 0) BETWEEN 800 AND 1200) FROM res",
       "2000/true"},
      {"STRING upper", Strings("DBMS_RANDOM.STRING('U', 10)"), AllMatch("[A-Z]+", 10), "50/50"},
      {"STRING upper, the letter in lower case", Strings("DBMS_RANDOM.STRING('u', 10)"), AllMatch("[A-Z]+", 10),
       "50/50"},
      {"STRING lower", Strings("DBMS_RANDOM.STRING('l', 8)"), AllMatch("[a-z]+", 8), "50/50"},
      {"STRING of both cases", Strings("DBMS_RANDOM.STRING('A', 30)"), AllMatch("[A-Za-z]+", 30), "50/50"},
      {"STRING of letters and digits", Strings("DBMS_RANDOM.STRING('x', 30)"), AllMatch("[A-Z0-9]+", 30), "50/50"},
      {"STRING printable", Strings("DBMS_RANDOM.STRING('p', 30)"), AllMatch("[ -~]+", 30), "50/50"},
      {"STRING of another option", Strings("DBMS_RANDOM.STRING('z', 12)"), AllMatch("[A-Z]+", 12), "50/50"},
      {"STRING of a NULL option", Strings("DBMS_RANDOM.STRING(NULL, 12)"), AllMatch("[A-Z]+", 12), "50/50"},
      {"STRING of a length rounded", Strings("DBMS_RANDOM.STRING('a', 2.6)"), AllMatch("[A-Za-z]+", 3), "50/50"},
      {"STRING of no length",
       "BEGIN\n  INSERT INTO res (s) VALUES (NVL(DBMS_RANDOM.STRING('a', 0), 'null') || ',' || "
       "NVL(DBMS_RANDOM.STRING('a', NULL), 'null') || ',' || NVL(DBMS_RANDOM.STRING('a', -3), 'null'));\nEND;",
       "SELECT s FROM res", "null,null,null"},
      {"STRING at most 4000 long",
       "DECLARE\n  v VARCHAR2(32767);\nBEGIN\n  v := DBMS_RANDOM.STRING('x', 5000);\n"
       "  INSERT INTO res (n) VALUES (LENGTH(v));\nEND;",
       "SELECT trim_scale(n)::text FROM res", "4000"},
      {"in a query standing alone",
       "SELECT CASE WHEN DBMS_RANDOM.VALUE < 1 AND DBMS_RANDOM.RANDOM < 2147483648 AND DBMS_RANDOM.NORMAL() < 100 "
       "THEN 'ok' END FROM dual",
       "", "ok"},
      {"SEED of a number repeats", Seeded("42", "SEED", "43"), "SELECT s || ',' || (n >= 0 AND n < 1) FROM res",
       "same,true"},
      {"SEED of a text repeats", Seeded("'abc'", "SEED", "'abd'"), "SELECT s FROM res", "same"},
      {"INITIALIZE is SEED", Seeded("42", "INITIALIZE", "-42"), "SELECT s FROM res", "same"},
  });
}

// DBMS_LOB on a CLOB (in characters) and a BLOB (in bytes): GETLENGTH, SUBSTR (the amount, then the offset, 1 the
// first; NULL for an argument out of range), INSTR (the nth occurrence from an offset, 0 for none), COMPARE (0, -1
// or 1), and the procedures changing the LOB in place: CREATETEMPORARY (empty, not NULL), APPEND, WRITEAPPEND, TRIM
// and FREETEMPORARY, with Oracle's errors for a NULL LOB or an argument out of range.
TEST_F(PublicPackagesTest, DbmsLobReadsAndChangesALobAsOracleDoes) {
  const auto Row = [](const std::string& Declare, const std::string& Value) {
    return "DECLARE\n" + Declare + "BEGIN\n  INSERT INTO res (s) VALUES (" + Value + ");\nEND;";
  };
  const std::string Doc = "  v CLOB := 'hello world';\n  e CLOB;\n  n CLOB;\n";
  const std::string S = "SELECT s FROM res";
  ExpectOraclesResults({
      {"GETLENGTH", Row(Doc, "DBMS_LOB.GETLENGTH(v) || ',' || NVL(TO_CHAR(DBMS_LOB.GETLENGTH(n)), 'null')"), S,
       "11,null"},
      {"GETLENGTH of letters of two bytes", Row("  v CLOB := 'ăș';\n", "DBMS_LOB.GETLENGTH(v)"), S, "2"},
      {"GETLENGTH of a BLOB", Row("  b BLOB := HEXTORAW('0A0BFF');\n", "DBMS_LOB.GETLENGTH(b)"), S, "3"},
      {"SUBSTR", Row(Doc, "DBMS_LOB.SUBSTR(v, 5, 7) || '|' || DBMS_LOB.SUBSTR(v, 3) || '|' || DBMS_LOB.SUBSTR(v)"),
       S, "world|hel|hello world"},
      {"SUBSTR out of range is NULL",
       Row(Doc, "NVL(DBMS_LOB.SUBSTR(v, 0, 1), 'a') || NVL(DBMS_LOB.SUBSTR(v, 2, 0), 'b') || "
                "NVL(DBMS_LOB.SUBSTR(v, 2, 20), 'c') || NVL(DBMS_LOB.SUBSTR(v, 32768, 1), 'd') || "
                "NVL(DBMS_LOB.SUBSTR(v, NULL, 1), 'e') || NVL(DBMS_LOB.SUBSTR(n, 1, 1), 'f')"),
       S, "abcdef"},
      {"SUBSTR compared with a text",
       "DECLARE\n  v CLOB := 'hello';\nBEGIN\n  IF DBMS_LOB.SUBSTR(v, 2, 1) = 'he' THEN\n"
       "    INSERT INTO res (s) VALUES ('same');\n  END IF;\nEND;",
       S, "same"},
      {"INSTR",
       Row("  v CLOB := 'abcabcaaa';\n", "DBMS_LOB.INSTR(v, 'bc') || ',' || DBMS_LOB.INSTR(v, 'bc', 1, 2) || ',' || "
                                         "DBMS_LOB.INSTR(v, 'bc', 3) || ',' || DBMS_LOB.INSTR(v, 'x') || ',' || "
                                         "DBMS_LOB.INSTR(v, 'aa', 1, 2) || ',' || "
                                         "NVL(TO_CHAR(DBMS_LOB.INSTR(v, 'a', 0)), 'null') || ',' || "
                                         "NVL(TO_CHAR(DBMS_LOB.INSTR(v, 'a', 1, 0)), 'null')"),
       S, "2,5,5,0,8,null,null"},
      {"COMPARE",
       Row("  a CLOB := 'abc';\n  b CLOB := 'abd';\n  c CLOB := 'xabc';\n",
           "DBMS_LOB.COMPARE(a, a) || ',' || DBMS_LOB.COMPARE(a, b) || ',' || DBMS_LOB.COMPARE(b, a) || ',' || "
           "DBMS_LOB.COMPARE(a, b, 2) || ',' || DBMS_LOB.COMPARE(c, a, 3, 2, 1) || ',' || "
           "DBMS_LOB.COMPARE(a, 'ab') || ',' || NVL(TO_CHAR(DBMS_LOB.COMPARE(a, b, 0)), 'null')"),
       S, "0,-1,1,0,0,1,null"},
      {"DBMS_LOB's constants, each as its package declares it",
       "DECLARE\n  l_lang INTEGER := DBMS_LOB.DEFAULT_LANG_CTX;\nBEGIN\n"
       "  INSERT INTO res (s) VALUES (DBMS_LOB.SESSION || ' ' || DBMS_LOB.CALL || ' ' || DBMS_LOB.FILE_READONLY || ' ' ||\n"
       "    DBMS_LOB.LOB_READONLY || ' ' || DBMS_LOB.LOB_READWRITE || ' ' || DBMS_LOB.LOBMAXSIZE || ' ' ||\n"
       "    DBMS_LOB.DEFAULT_CSID || ' ' || l_lang || ' ' || DBMS_LOB.NO_WARNING || ' ' ||\n"
       "    DBMS_LOB.WARN_INCONVERTIBLE_CHAR || ' ' || DBMS_LOB.OPT_COMPRESS || ' ' || DBMS_LOB.OPT_ENCRYPT || ' ' ||\n"
       "    DBMS_LOB.OPT_DEDUPLICATE || ' ' || DBMS_LOB.COMPRESS_OFF || ' ' || DBMS_LOB.COMPRESS_ON || ' ' ||\n"
       "    DBMS_LOB.ENCRYPT_OFF || ' ' || DBMS_LOB.ENCRYPT_ON || ' ' || DBMS_LOB.DEDUPLICATE_OFF || ' ' ||\n"
       "    DBMS_LOB.DEDUPLICATE_ON);\nEND;",
       "SELECT s FROM res", "10 12 0 0 1 18446744073709551615 0 0 0 1 1 2 4 0 1 0 2 0 4"},
      {"a temporary CLOB built and cut",
       "DECLARE\n  v CLOB;\nBEGIN\n  DBMS_LOB.CREATETEMPORARY(v, TRUE);\n"
       "  INSERT INTO res (s) VALUES ('[' || DBMS_LOB.GETLENGTH(v) || ']');\n  DBMS_LOB.APPEND(v, 'ab');\n"
       "  DBMS_LOB.WRITEAPPEND(v, 2, 'cdef');\n  INSERT INTO res (s) VALUES (v);\n  DBMS_LOB.TRIM(v, 3);\n"
       "  INSERT INTO res (s) VALUES (v);\n  DBMS_LOB.FREETEMPORARY(v);\n"
       "  INSERT INTO res (s) VALUES (NVL(DBMS_LOB.GETLENGTH(v), -1));\nEND;",
       "SELECT string_agg(s, ',' ORDER BY s) FROM res", "-1,[0],abc,abcd"},
      {"a CLOB of a text appended in a loop",
       "DECLARE\n  v CLOB := 'x';\n  w CLOB := 'y';\nBEGIN\n  FOR i IN 1 .. 3 LOOP\n    DBMS_LOB.APPEND(v, w);\n"
       "  END LOOP;\n  INSERT INTO res (s) VALUES (v);\nEND;",
       S, "xyyy"},
      {"a temporary BLOB",
       "DECLARE\n  b BLOB;\nBEGIN\n  DBMS_LOB.CREATETEMPORARY(b, FALSE, DBMS_LOB.SESSION);\n"
       "  DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('0102FF'));\n  DBMS_LOB.APPEND(b, HEXTORAW('FF'));\n"
       "  IF DBMS_LOB.SUBSTR(b, 2, 2) = HEXTORAW('02FF') AND DBMS_LOB.INSTR(b, HEXTORAW('FF')) = 3 AND\n"
       "     DBMS_LOB.COMPARE(b, HEXTORAW('0102FF')) = 0 THEN\n"
       "    INSERT INTO res (s, n) VALUES ('same', DBMS_LOB.GETLENGTH(b));\n  END IF;\nEND;",
       "SELECT s || ',' || trim_scale(n) FROM res", "same,3"},
      {"WRITE, COPY and ERASE, filling up to their offset",
       "DECLARE\n  v CLOB := 'abcdef';\n  w CLOB := 'xy';\n  a NUMBER := 10;\nBEGIN\n"
       "  DBMS_LOB.WRITE(v, 2, 3, 'XYZ');\n  INSERT INTO res (s) VALUES ('1[' || v || ']');\n"
       "  DBMS_LOB.WRITE(w, 1, 5, 'Q');\n  INSERT INTO res (s) VALUES ('2[' || w || ']');\n"
       "  DBMS_LOB.COPY(v, 'klmn', 100, 5, 2);\n  INSERT INTO res (s) VALUES ('3[' || v || ']');\n"
       "  DBMS_LOB.ERASE(v, a, 4);\n  INSERT INTO res (s, n) VALUES ('4[' || v || ']', a);\nEND;",
       "SELECT string_agg(s || coalesce(':' || trim_scale(n), ''), ',' ORDER BY s) FROM res",
       "1[abXYef],2[xy  Q],3[abXYlmn],4[abX    ]:4"},
      {"COPY alone, of a BLOB, filling up to its offset with zero bytes",
       "DECLARE\n  b BLOB := HEXTORAW('0102');\nBEGIN\n"
       "  DBMS_LOB.COPY(b, HEXTORAW('FF'), 1, 4);\n  IF b = HEXTORAW('010200FF') THEN\n"
       "    INSERT INTO res (s) VALUES ('copied');\n  END IF;\nEND;",
       "SELECT s FROM res", "copied"},
      {"ERASE alone, of a BLOB",
       "DECLARE\n  c BLOB := HEXTORAW('AABBCC');\n  a NUMBER := 5;\nBEGIN\n  DBMS_LOB.ERASE(c, a, 2);\n"
       "  IF c = HEXTORAW('AA0000') THEN\n    INSERT INTO res (s, n) VALUES ('erased', a);\n  END IF;\nEND;",
       "SELECT s || ':' || trim_scale(n) FROM res", "erased:2"},
      {"READ in pieces up to the end",
       "DECLARE\n  v CLOB := 'abcdefg';\n  buf VARCHAR2(10);\n  amt NUMBER;\n  pos NUMBER := 1;\nBEGIN\n  LOOP\n"
       "    amt := 3;\n    DBMS_LOB.READ(v, amt, pos, buf);\n    INSERT INTO res (s, n) VALUES (buf, amt);\n"
       "    pos := pos + amt;\n  END LOOP;\nEXCEPTION\n  WHEN NO_DATA_FOUND THEN\n"
       "    INSERT INTO res (s, n) VALUES ('end', pos);\nEND;",
       "SELECT string_agg(s || ':' || trim_scale(n), ',' ORDER BY s) FROM res", "abc:3,def:3,end:8,g:1"},
      {"errors of a NULL LOB and of arguments out of range",
       "DECLARE\n  v CLOB;\n  w CLOB := 'ab';\nBEGIN\n  BEGIN\n    DBMS_LOB.APPEND(v, 'x');\n  EXCEPTION\n"
       "    WHEN VALUE_ERROR THEN\n      INSERT INTO res (s, n) VALUES ('append', SQLCODE);\n  END;\n  BEGIN\n"
       "    DBMS_LOB.TRIM(w, 5);\n  EXCEPTION\n    WHEN OTHERS THEN\n"
       "      INSERT INTO res (s, n) VALUES ('trim', SQLCODE);\n  END;\n  BEGIN\n    DBMS_LOB.WRITEAPPEND(w, 3, 'xy');\n"
       "  EXCEPTION\n    WHEN OTHERS THEN\n      INSERT INTO res (s, n) VALUES ('writeappend', SQLCODE);\n  END;\n"
       "  INSERT INTO res (s, n) VALUES (w, 0);\nEND;",
       "SELECT string_agg(s || ':' || trim_scale(n), ',' ORDER BY s) FROM res",
       "ab:0,append:-6502,trim:-22926,writeappend:-21560"},
  });
  // In a package's function, whose result is the LOB built; in a query.
  CreatePackage("lobs", "PACKAGE lobs AS\n  FUNCTION build(n NUMBER) RETURN CLOB;\nEND lobs;",
                "PACKAGE BODY lobs AS\n  FUNCTION build(n NUMBER) RETURN CLOB IS\n    v CLOB;\n  BEGIN\n"
                "    DBMS_LOB.CREATETEMPORARY(v, TRUE);\n    FOR i IN 1 .. n LOOP\n      DBMS_LOB.WRITEAPPEND(v, 2, 'ab');\n"
                "    END LOOP;\n    RETURN v;\n  END;\nEND lobs;");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM lobs_build(NULL, 3)"), "ababab");
  ExpectOraclesResults({
      {"in a query of a block",
       "BEGIN\n  INSERT INTO res (s) VALUES ('a|bcd');\n"
       "  UPDATE res SET n = DBMS_LOB.GETLENGTH(lobs.build(2)) + DBMS_LOB.INSTR(s, '|');\nEND;",
       "SELECT trim_scale(n)::text FROM res", "6"},
  });
  // A LOB a query, the caller or a copy may have given a table's LOB, which Oracle would change in place, and the
  // routines without a form, are marked.
  ExpectMarked({
      {"a CLOB a query filled",
       "DECLARE\n  v CLOB;\nBEGIN\n  SELECT s INTO v FROM res WHERE n = 1;\n  DBMS_LOB.APPEND(v, 'x');\nEND;",
       {"DBMS_LOB.APPEND of V, filled by a query at line 5"}},
      {"an IN parameter (Oracle refuses the text)",
       "CREATE OR REPLACE PROCEDURE kvz_add(p IN CLOB) IS\nBEGIN\n  DBMS_LOB.WRITEAPPEND(p, 1, 'x');\nEND;",
       {"DBMS_LOB.WRITEAPPEND of the parameter P at line 3"}},
      {"a copy of another LOB",
       "DECLARE\n  v CLOB := 'a';\n  w CLOB;\nBEGIN\n  w := v;\n  DBMS_LOB.TRIM(w, 0);\nEND;",
       {"DBMS_LOB.TRIM of W, given another LOB at line 6"}},
      {"a LOB chosen by NVL",
       "DECLARE\n  v CLOB;\n  w CLOB := 'a';\nBEGIN\n  v := NVL(w, 'b');\n  DBMS_LOB.APPEND(v, 'c');\nEND;",
       {"DBMS_LOB.APPEND of V, given another LOB at line 6"}},
      {"a variable of the routine around",
       "CREATE OR REPLACE PROCEDURE kvz_outer IS\n  v CLOB := 'a';\n  PROCEDURE add_one IS\n  BEGIN\n"
       "    DBMS_LOB.APPEND(v, 'x');\n  END;\nBEGIN\n  add_one;\nEND;",
       {"DBMS_LOB.APPEND of V, a variable of the routine around at line 5"}},
      {"a function's result",
       "DECLARE\n  w CLOB := lobs.build(1);\nBEGIN\n  DBMS_LOB.ERASE(w, 1);\nEND;",
       {"DBMS_LOB.ERASE of W, given another LOB at line 4"}},
      {"a text", "DECLARE\n  v VARCHAR2(10) := 'a';\nBEGIN\n  DBMS_LOB.APPEND(v, 'b');\nEND;",
       {"DBMS_LOB.APPEND of V, no CLOB or BLOB variable at line 4"}},
      {"an argument named other than its parameter",
       "DECLARE\n  v CLOB := 'a';\n  s VARCHAR2(10);\nBEGIN\n  s := DBMS_LOB.SUBSTR(lob_loc => v, amt => 1);\nEND;",
       {"DBMS_LOB.SUBSTR with arguments named other than its parameters at line 5"}},
      {"a routine without a form",
       "DECLARE\n  v CLOB := 'a';\nBEGIN\n  DBMS_LOB.OPEN(v, DBMS_LOB.LOB_READWRITE);\nEND;",
       {"Oracle's package routine DBMS_LOB.OPEN without a proven rule at line 4"}},
  });
}

// Each DBMS_LOB routine changing a LOB, of a variable of the block, of an IN OUT parameter (the caller's variable
// changed after the call, as Oracle's caller sees it) and of an OUT parameter given a value first: the same value
// everywhere. An OUT parameter left NULL raises VALUE_ERROR as a NULL variable does. A package's LOB, an IN
// parameter, and a caller's LOB a query or a copy may have given a table's LOB (which Oracle would change in
// place) are marked: one passed to two routines taking it back is marked at both, the one that may set it first as
// well.
TEST_F(PublicPackagesTest, DbmsLobChangesALobParameterAsOracleDoes) {
  struct Write {
    std::string Name, Call, Expected;
  };
  // Each changes l, which holds 'abcd'.
  const std::vector<Write> Writes{
      {"APPEND", "DBMS_LOB.APPEND(l, 'x')", "abcdx"},
      {"WRITEAPPEND", "DBMS_LOB.WRITEAPPEND(l, 2, 'xyz')", "abcdxy"},
      {"WRITE", "DBMS_LOB.WRITE(l, 2, 2, 'XY')", "aXYd"},
      {"COPY", "DBMS_LOB.COPY(l, 'klm', 2, 4)", "abckl"},
      {"ERASE", "a := 2;\n    DBMS_LOB.ERASE(l, a, 2)", "a  d"},
      {"TRIM", "DBMS_LOB.TRIM(l, 1)", "a"},
  };
  std::string Spec = "PACKAGE lobw AS\n", Body = "PACKAGE BODY lobw AS\n";
  for (const Write& W : Writes) {
    Spec += "  PROCEDURE in_out_" + W.Name + "(l IN OUT NOCOPY CLOB);\n  PROCEDURE out_" + W.Name +
            "(l OUT CLOB);\n";
    Body += "  PROCEDURE in_out_" + W.Name + "(l IN OUT NOCOPY CLOB) IS\n    a NUMBER;\n  BEGIN\n    " + W.Call +
            ";\n  END;\n  PROCEDURE out_" + W.Name + "(l OUT CLOB) IS\n    a NUMBER;\n  BEGIN\n    l := 'abcd';\n    " +
            W.Call + ";\n  END;\n";
  }
  Spec += "  PROCEDURE out_null(l OUT CLOB);\n  PROCEDURE in_out_blob(l IN OUT BLOB);\nEND lobw;";
  Body += "  PROCEDURE out_null(l OUT CLOB) IS\n  BEGIN\n    DBMS_LOB.APPEND(l, 'x');\n  END;\n"
          "  PROCEDURE in_out_blob(l IN OUT BLOB) IS\n  BEGIN\n    DBMS_LOB.WRITEAPPEND(l, 1, HEXTORAW('FFEE'));\n"
          "  END;\nEND lobw;";
  CreatePackage("lobw", Spec, Body);
  std::vector<Case> Cases;
  // The cases' names, kept while they run (reserved whole: none moves).
  std::vector<std::string> Names;
  Names.reserve(3 * Writes.size());
  const auto Named = [&](const std::string& Name) { return Names.emplace_back(Name).c_str(); };
  for (const Write& W : Writes) {
    Cases.push_back({Named(W.Name + " of a variable"),
                     "DECLARE\n  l CLOB := 'abcd';\n  a NUMBER;\nBEGIN\n  " + W.Call +
                         ";\n  INSERT INTO res (s) VALUES (l);\nEND;",
                     "SELECT s FROM res", W.Expected});
    Cases.push_back({Named(W.Name + " of an IN OUT parameter"),
                     "DECLARE\n  v CLOB := 'abcd';\nBEGIN\n  lobw.in_out_" + W.Name +
                         "(v);\n  INSERT INTO res (s) VALUES (v);\nEND;",
                     "SELECT s FROM res", W.Expected});
    Cases.push_back({Named(W.Name + " of an OUT parameter"),
                     "DECLARE\n  v CLOB;\nBEGIN\n  lobw.out_" + W.Name + "(v);\n  INSERT INTO res (s) VALUES (v);\nEND;",
                     "SELECT s FROM res", W.Expected});
  }
  Cases.push_back({"an OUT parameter left NULL",
                   "DECLARE\n  v CLOB := 'kept';\nBEGIN\n  lobw.out_null(v);\nEXCEPTION\n  WHEN VALUE_ERROR THEN\n"
                   "    INSERT INTO res (s, n) VALUES (v, SQLCODE);\nEND;",
                   "SELECT s || ':' || trim_scale(n) FROM res", "kept:-6502"});
  Cases.push_back({"WRITEAPPEND of an IN OUT BLOB parameter",
                   "DECLARE\n  v BLOB := HEXTORAW('01');\nBEGIN\n  lobw.in_out_blob(v);\n"
                   "  IF v = HEXTORAW('01FF') THEN\n    INSERT INTO res (s, n) VALUES ('same', DBMS_LOB.GETLENGTH(v));\n"
                   "  END IF;\nEND;",
                   "SELECT s || ':' || trim_scale(n) FROM res", "same:2"});
  ExpectOraclesResults(Cases);
  ExpectMarked({
      {"a package's LOB",
       "CREATE OR REPLACE PACKAGE BODY lobg AS\n  g CLOB := 'abcd';\n  PROCEDURE add_one IS\n  BEGIN\n"
       "    DBMS_LOB.APPEND(g, 'x');\n  END;\nEND lobg;",
       {"DBMS_LOB.APPEND of G, no variable of the routine at line 5"}},
      {"an IN parameter",
       "CREATE OR REPLACE PROCEDURE kvz_trim(l IN CLOB) IS\nBEGIN\n  DBMS_LOB.TRIM(l, 1);\nEND;",
       {"DBMS_LOB.TRIM of the parameter L at line 3"}},
      {"a caller's LOB a query filled",
       "DECLARE\n  v CLOB;\nBEGIN\n  SELECT s INTO v FROM res WHERE n = 1;\n  lobw.in_out_APPEND(v);\nEND;",
       {"LOB V, filled by a query, given to lobw.in_out_APPEND to take back at line 5"}},
      {"a caller's copy of another LOB",
       "DECLARE\n  v CLOB := 'a';\n  w CLOB;\nBEGIN\n  w := v;\n  lobw.in_out_TRIM(w);\nEND;",
       {"LOB W, given another LOB, given to lobw.in_out_TRIM to take back at line 6"}},
      {"a caller's LOB another call may have given a table's",
       "DECLARE\n  v CLOB;\nBEGIN\n  lobw.out_APPEND(v);\n  lobw.in_out_TRIM(v);\nEND;",
       {"LOB V, passed to LOBW.IN_OUT_TRIM, given to lobw.out_APPEND to take back at line 4",
        "LOB V, passed to LOBW.OUT_APPEND, given to lobw.in_out_TRIM to take back at line 5"}},
  });
}

// Oracle's routines take their arguments by name as by place, mixed (by place first), in any order, trailing ones
// left to their defaults: every routine a rule writes, by the names its package declares. A name the routine does
// not declare, or one left out before one given, is marked.
TEST_F(PublicPackagesTest, OraclesRoutinesTakeNamedArguments) {
  CreatePackage("KVZ_CTX", "PACKAGE kvz_ctx AS\n  PROCEDURE put(p_attr VARCHAR2, p_value VARCHAR2);\n"
                "  PROCEDURE drop_one(p_attr VARCHAR2);\n  PROCEDURE drop_all;\nEND kvz_ctx;",
                "PACKAGE BODY kvz_ctx AS\n  PROCEDURE put(p_attr VARCHAR2, p_value VARCHAR2) IS\n  BEGIN\n"
                "    DBMS_SESSION.SET_CONTEXT(value => p_value, namespace => 'kvz_ctx', attribute => p_attr);\n"
                "  END;\n  PROCEDURE drop_one(p_attr VARCHAR2) IS\n  BEGIN\n"
                "    DBMS_SESSION.CLEAR_CONTEXT('kvz_ctx', client_identifier => NULL, attribute => p_attr);\n  END;\n"
                "  PROCEDURE drop_all IS\n  BEGIN\n    DBMS_SESSION.CLEAR_ALL_CONTEXT(namespace => 'kvz_ctx');\n  END;\n"
                "END kvz_ctx;");
  const auto Row = [](const std::string& Declare, const std::string& Do, const std::string& Value) {
    return "DECLARE\n  v CLOB := 'hello world';\n  b BLOB := HEXTORAW('0A0BFF');\n" + Declare + "BEGIN\n" + Do +
           "  INSERT INTO res (s) VALUES (" + Value + ");\nEND;";
  };
  const std::string S = "SELECT s FROM res";
  ExpectOraclesResults({
      {"DBMS_LOB.SUBSTR and GETLENGTH",
       Row("", "", "DBMS_LOB.SUBSTR(lob_loc => v, amount => 5, offset => 7) || '|' || "
                   "DBMS_LOB.SUBSTR(v, offset => 1, amount => 4) || '|' || DBMS_LOB.GETLENGTH(lob_loc => v)"),
       S, "world|hell|11"},
      {"DBMS_LOB.INSTR and COMPARE",
       Row("", "", "DBMS_LOB.INSTR(v, pattern => 'o', offset => 1, nth => 2) || '|' || "
                   "DBMS_LOB.COMPARE(lob_2 => v, lob_1 => v)"),
       S, "8|0"},
      {"DBMS_LOB.APPEND, WRITEAPPEND, WRITE, ERASE and TRIM",
       Row("  e INTEGER := 1;\n", "  DBMS_LOB.APPEND(src_lob => '!', dest_lob => v);\n"
               "  DBMS_LOB.WRITEAPPEND(buffer => '?', amount => 1, lob_loc => v);\n"
               "  DBMS_LOB.WRITE(v, buffer => 'J', offset => 1, amount => 1);\n"
               "  DBMS_LOB.ERASE(v, offset => 2, amount => e);\n  DBMS_LOB.TRIM(newlen => 12, lob_loc => v);\n",
           "v"),
       S, "J llo world!"},
      {"DBMS_LOB.READ and a temporary LOB",
       Row("  t CLOB;\n  buf VARCHAR2(10);\n  n INTEGER := 3;\n",
           "  DBMS_LOB.CREATETEMPORARY(lob_loc => t, cache => TRUE, dur => DBMS_LOB.SESSION);\n"
           "  DBMS_LOB.READ(lob_loc => v, amount => n, offset => 7, buffer => buf);\n"
           "  DBMS_LOB.COPY(dest_lob => t, src_lob => v, amount => 5);\n",
           "buf || n || '|' || t"),
       S, "wor3|hello"},
      {"DBMS_RANDOM.VALUE, STRING and SEED",
       Row("  x NUMBER;\n  y NUMBER;\n",
           "  DBMS_RANDOM.SEED(val => 42);\n  x := DBMS_RANDOM.VALUE(high => 6, low => 5);\n"
           "  DBMS_RANDOM.SEED(42);\n  y := DBMS_RANDOM.VALUE(5, 6);\n",
           "CASE WHEN x = y AND x >= 5 AND x < 6 THEN 'same' END || LENGTH(DBMS_RANDOM.STRING(len => 4, opt => 'U'))"),
       S, "same4"},
      {"DBMS_OUTPUT.PUT_LINE and PUT", Row("", "  DBMS_OUTPUT.PUT(a => 'x');\n  DBMS_OUTPUT.PUT_LINE(a => 'y');\n",
                                           "'shown'"),
       S, "shown"},
      {"DBMS_SESSION.SET_CONTEXT, CLEAR_CONTEXT and CLEAR_ALL_CONTEXT",
       Row("  r VARCHAR2(60);\n",
           "  kvz_ctx.put('a', '1');\n  kvz_ctx.put('b', '2');\n  kvz_ctx.drop_one('a');\n"
           "  r := NVL(SYS_CONTEXT('kvz_ctx', 'a'), 'null') || SYS_CONTEXT('kvz_ctx', 'b');\n  kvz_ctx.drop_all;\n",
           "r || NVL(SYS_CONTEXT('kvz_ctx', 'b'), 'null')"),
       S, "null2null"},
  });
  ExpectMarked({
      {"a name the routine does not declare",
       "DECLARE\n  v CLOB := 'a';\n  s VARCHAR2(10);\nBEGIN\n  s := DBMS_LOB.SUBSTR(lob_loc => v, amt => 1);\nEND;",
       {"DBMS_LOB.SUBSTR with arguments named other than its parameters at line 5"}},
      {"one left out before one given",
       "DECLARE\n  v CLOB := 'a';\nBEGIN\n  DBMS_LOB.WRITE(v, 1, buffer => 'b');\nEND;",
       {"DBMS_LOB.WRITE with arguments named other than its parameters at line 4"}},
      {"one given twice",
       "DECLARE\n  v CLOB := 'a';\nBEGIN\n  DBMS_LOB.TRIM(v, lob_loc => v);\nEND;",
       {"DBMS_LOB.TRIM with arguments named other than its parameters at line 4"}},
  });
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

// Oracle's supplied packages as their reference lists the routines and constants ordinary code calls, as one table:
// each one written computes Oracle's documented value on the server (DBMS_LOB's routines in the case of their own
// above); each other one is marked where it is used, the list saying why where PostgreSQL has no faithful form of it.
TEST_F(PublicPackagesTest, EverySuppliedRoutineListedIsWrittenOrMarked) {
  using TForm = TOracleSuppliedName::TForm;
  // A block of one value shown in a table of its own (a digest is longer than res holds).
  c_.executeDirect("CREATE TABLE shown (s varchar(400))");
  const auto Shown = [](const std::string& Declarations, const std::string& Value) {
    return "DECLARE\n" + Declarations + "BEGIN\n  INSERT INTO shown (s) VALUES (" + Value + ");\nEND;";
  };
  // The digests of 'abc' (FIPS 180's and RFC 1321's examples).
  const std::string Md5 = "900150983CD24FB0D6963F7D28E17F72";
  const std::string Sha256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  const std::string Sha384 =
      "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7";
  const std::string Sha512 =
      "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE8"
      "0E2A9AC94FA54CA49F";
  const std::map<std::string, std::pair<std::string, std::string>> Cases{
      // Hundredths of a second as a whole number of 32 bits; a later read is no earlier, modulo 2^32.
      {"DBMS_UTILITY.GET_TIME",
       {Shown("  t0 NUMBER := DBMS_UTILITY.GET_TIME;\n  t1 NUMBER;\n",
              "CASE WHEN t0 = TRUNC(t0) AND t0 BETWEEN -2147483648 AND 2147483647 AND MOD(DBMS_UTILITY.GET_TIME - t0 "
              "+ 4294967296, 4294967296) < 2147483648 THEN 'whole' ELSE 'other' END"),
        "whole"}},
      // A RAW's digest, a CLOB's of its text in UTF-8, the algorithm by its constant or its number, named or not.
      {"DBMS_CRYPTO.HASH",
       {Shown("  c CLOB := 'abc';\n  r RAW(3) := HEXTORAW('616263');\n",
              "RAWTOHEX(DBMS_CRYPTO.HASH(r, DBMS_CRYPTO.HASH_MD5)) || '/' || RAWTOHEX(DBMS_CRYPTO.HASH(c, 4)) || '/' "
              "|| RAWTOHEX(DBMS_CRYPTO.HASH(typ => DBMS_CRYPTO.HASH_SH384, src => r)) || '/' || "
              "RAWTOHEX(DBMS_CRYPTO.HASH(src => c, typ => DBMS_CRYPTO.HASH_SH512))"),
        Md5 + "/" + Sha256 + "/" + Sha384 + "/" + Sha512}},
  };
  // The constants, each of the value its package declares.
  const std::map<std::string, std::string> Constants{
      {"DBMS_CRYPTO.HASH_MD4", "1"},         {"DBMS_CRYPTO.HASH_MD5", "2"},
      {"DBMS_CRYPTO.HASH_SH1", "3"},         {"DBMS_CRYPTO.HASH_SH256", "4"},
      {"DBMS_CRYPTO.HASH_SH384", "5"},       {"DBMS_CRYPTO.HASH_SH512", "6"},
      {"DBMS_LOB.SESSION", "10"},            {"DBMS_LOB.CALL", "12"},
      {"DBMS_LOB.FILE_READONLY", "0"},       {"DBMS_LOB.LOB_READONLY", "0"},
      {"DBMS_LOB.LOB_READWRITE", "1"},       {"DBMS_LOB.LOBMAXSIZE", "18446744073709551615"},
      {"DBMS_LOB.DEFAULT_CSID", "0"},        {"DBMS_LOB.DEFAULT_LANG_CTX", "0"},
      {"DBMS_LOB.NO_WARNING", "0"},          {"DBMS_LOB.WARN_INCONVERTIBLE_CHAR", "1"},
      {"DBMS_LOB.OPT_COMPRESS", "1"},        {"DBMS_LOB.OPT_ENCRYPT", "2"},
      {"DBMS_LOB.OPT_DEDUPLICATE", "4"},     {"DBMS_LOB.COMPRESS_OFF", "0"},
      {"DBMS_LOB.COMPRESS_ON", "1"},         {"DBMS_LOB.ENCRYPT_OFF", "0"},
      {"DBMS_LOB.ENCRYPT_ON", "2"},          {"DBMS_LOB.DEDUPLICATE_OFF", "0"},
      {"DBMS_LOB.DEDUPLICATE_ON", "4"}};
  const std::string Check = "SELECT s FROM shown";
  for (const TOracleSuppliedName& N : OracleSuppliedNames()) {
    SCOPED_TRACE(N.Name);
    EXPECT_EQ(OracleSuppliedName(N.Name), &N) << "listed twice";
    if (N.Form == TForm::Written) {
      EXPECT_TRUE(N.How.empty());
      if (const auto C = Cases.find(N.Name); C != Cases.end()) {
        ExpectOraclesResults({{N.Name.c_str(), C->second.first, Check, C->second.second}});
      } else if (const auto K = Constants.find(N.Name); K != Constants.end()) {
        ExpectOraclesResults({{N.Name.c_str(), Shown("", "TO_CHAR(" + N.Name + ")"), Check, K->second}});
      } else {
        // DBMS_LOB's routines, proven by DbmsLobReadsAndChangesALobAsOracleDoes: a rule takes a call of each (one
        // of other arguments is refused as such, not as a routine without a rule).
        EXPECT_EQ(N.Name.rfind("DBMS_LOB.", 0), 0u) << "no case proves it";
        const auto Taken = [&](const std::string& Call) {
          TOracleToPostGre T;
          EXPECT_TRUE(T.OracleToXmlByClipBoard(
              pf::rtl::StringList("DECLARE\n  v CLOB;\n  n NUMBER;\nBEGIN\n  " + Call + ";\nEND;"), false));
          T.XmlToPostgres();
          return T.Markers().text().find("Oracle's package routine") == std::string::npos;
        };
        EXPECT_TRUE(Taken("n := " + N.Name + "(v)") || Taken(N.Name + "(v)")) << "as a function or a procedure";
      }
      continue;
    }
    // Marked where it is used, with the list's reason where PostgreSQL has no faithful form.
    EXPECT_FALSE(N.How.empty());
    const std::string Expected = N.Form == TForm::Without
                                     ? "Oracle's package routine " + N.Name +
                                           " without a faithful PostgreSQL form (it " + N.How + ")"
                                     : "Oracle's package routine " + N.Name + " without a proven rule";
    ExpectMarked({{N.Name.c_str(), "DECLARE\n  v VARCHAR2(4000);\nBEGIN\n  v := " + N.Name + ";\nEND;",
                   {Expected + " at line 4"}}});
  }
  // HASH by an algorithm the server does not compute, or of NULL, refuses the call when it runs.
  CreatePackage("KVZ_DIGEST", "PACKAGE kvz_digest AS\n  FUNCTION hashed(p RAW, t PLS_INTEGER) RETURN RAW;\nEND kvz_digest;",
                "PACKAGE BODY kvz_digest AS\n  FUNCTION hashed(p RAW, t PLS_INTEGER) RETURN RAW IS\n  BEGIN\n"
                "    RETURN DBMS_CRYPTO.HASH(p, t);\n  END;\nEND kvz_digest;");
  EXPECT_EQ(Scalar("SELECT encode(kvz_result, 'hex') FROM KVZ_DIGEST_hashed(NULL, '\\x616263'::bytea, 2)"),
            "900150983cd24fb0d6963f7d28e17f72");
  ExpectNotTranslated("SELECT kvz_result FROM KVZ_DIGEST_hashed(NULL, '\\x616263'::bytea, 3)",
                      "DBMS_CRYPTO.HASH of the algorithm 3");
  ExpectNotTranslated("SELECT kvz_result FROM KVZ_DIGEST_hashed(NULL, NULL::bytea, 2)", "DBMS_CRYPTO.HASH of NULL");
}
