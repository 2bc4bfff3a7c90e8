// The walk and the expression rules: Oracle text parsed in process, then both texts compared; XML fixtures for
// the walk's tolerance of unknown and missing elements.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "ora2pg/OraToPGShared.h"
#include "ora2pg/OraToPGTools.h"
#include "oraparser.h"
#include "pf/db/memtable.h"
#include "pf/os/folders.h"
#include "pf/rtl/value.h"

namespace {

struct Texts {
  std::string ora;
  std::string pg;
};

// The procedures the cases call (p, proc, go), listed in the known-functions table as a harvest lists the routines
// of other texts: without a session nothing else tells how a routine no text declares is called.
void ListCalledProcedures(TOracleToPostGre& t) {
  for (const char* name : {"p", "proc", "go"}) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t.FFunctii->appendRecord({t.SkemaOraZederi, "", upper, name, 0, 0, "PROCEDURE", 1, pf::rtl::Value::null(),
                              pf::rtl::Value::null()});
  }
}

Texts translate(const std::string& oracle, bool complete = true) {
  TOracleToPostGre t;
  ListCalledProcedures(t);
  t.SetXmlText(kvz::oraparser::toXml(oracle));
  EXPECT_EQ(t.XmlToPostgres(), complete) << oracle;
  return {t.FOraOutput.text(), t.FPGOutput.text()};
}

// A case of a table: reported complete unless the text expected of it holds a marker.
Texts translateCase(const std::string& oracle, const std::string& pg) {
  return translate(oracle, pg.find("--<") == std::string::npos);
}

// complete: what XmlToPostgres should answer (False when the walk wrote a marker).
Texts walk(const std::string& xml, bool complete = true) {
  TOracleToPostGre t;
  ListCalledProcedures(t);
  t.SetXmlText(xml);
  EXPECT_EQ(t.XmlToPostgres(), complete) << xml;
  return {t.FOraOutput.text(), t.FPGOutput.text()};
}

// A value whose type only the server knows, as Oracle's text of it (an operand of || or LENGTH).
std::string AsOracleText(const std::string& v) {
  const std::string number = "pg_typeof(" + v + ") = 'numeric'::regtype";
  const std::string date = "pg_typeof(" + v + ") IN ('date'::regtype, 'timestamp'::regtype)";
  return "CASE WHEN " + number + " THEN regexp_replace(trim_scale((CASE WHEN " + number + " THEN (" + v +
         ")::text END)::numeric)::text, '^(-?)0\\.', '\\1.') WHEN " + date + " THEN To_Char((CASE WHEN " + date +
         " THEN (" + v + ")::text END)::timestamp,'dd.mm.yyyy') ELSE (" + v + ")::text END";
}

}  // namespace

TEST(OraToPGRulesTest, CallsAndExpressions) {
  struct Case {
    std::string oracle;
    std::string ora;
    std::string pg;
  };
  const Case cases[] = {
      {"p(NVL(a, b));", "p(NVL(a, b));", "PERFORM p(COALESCE(a, b));"},
      {"p(TO_CHAR(d));", "p(TO_CHAR(d));",
       "PERFORM p(CASE WHEN pg_typeof(d) = 'numeric'::regtype THEN regexp_replace(trim_scale((CASE WHEN pg_typeof(d) = "
       "'numeric'::regtype THEN (d)::text END)::numeric)::text, '^(-?)0\\.', '\\1.') WHEN pg_typeof(d) IN "
       "('date'::regtype, 'timestamp'::regtype) THEN To_Char((CASE WHEN pg_typeof(d) IN ('date'::regtype, "
       "'timestamp'::regtype) THEN (d)::text END)::timestamp,'dd.mm.yyyy') ELSE (d)::text END);"},
      {"p(TO_CHAR(d, 'dd.mm.yyyy'));", "p(TO_CHAR(d, 'dd.mm.yyyy'));", "PERFORM p(TO_CHAR(d, 'dd.mm.yyyy'));"},
      {"p(TO_NUMBER(x));", "p(TO_NUMBER(x));", "PERFORM p(x::numeric);"},
      {"p(DECODE(k, 1, 'A', 2, 'B', 'C'));", "p(DECODE(k, 1, 'A', 2, 'B', 'C'));",
       "PERFORM p(CASE \r WHEN  k IS NOT DISTINCT FROM 1 THEN 'A' WHEN  k IS NOT DISTINCT FROM 2 THEN 'B' ELSE  'C' "
       "END );"},
      {"p(DECODE(k, 1));", "p(DECODE(k, 1));", "PERFORM p(DECODE(k, 1));"},
      {"p(BITAND(a, 4));", "p(BITAND(a, 4));", "PERFORM p((CAST(a AS INTEGER) & 4));"},
      {"p(TRUNC(DATA_DOC, 'MM'));", "p(TRUNC(DATA_DOC, 'MM'));", "PERFORM p(DATE_TRUNC('month',DATA_DOC));"},
      {"p(TRUNC(x, 1));", "p(TRUNC(x, 1));", "PERFORM p(TRUNC(x, 1));"},
      {"p(ROUND(x, 2));", "p(ROUND(x, 2));", "PERFORM p(ROUND((x)::numeric, 2));"},
      {"p(ROUND(x, n));", "p(ROUND(x, n));", "PERFORM p(ROUND((x)::numeric, trunc((n)::numeric)::int));"},
      {"p(STRAGG3200(col));", "p(STRAGG3200(col));", "PERFORM p(STRING_AGG(col,','));"},
      {"proc;", "proc;", "PERFORM proc();"},
      {"p(MAX(x) KEEP (DENSE_RANK LAST ORDER BY d));", "p(MAX(x)KEEP (Dense_Rank  LAST  ORDER BY d ) );",
       "PERFORM p((array_agg(x ORDER BY d DESC NULLS FIRST, x DESC NULLS LAST))[1]);"},
      // A column's type only the server knows: it is written as Oracle writes a value of that type as text; a
      // routine's own date variable keeps the date format (see WrongSqlIsNoLongerReportedAsSuccess).
      {"p(a || 'x');", "p(a || 'x');", "PERFORM p(coalesce(" + AsOracleText("a") + ",'') || 'x');"},
      {"p(a || nr_doc);", "p(a || nr_doc);",
       "PERFORM p(NULLIF(coalesce(" + AsOracleText("a") + ",'') || coalesce(" + AsOracleText("nr_doc") + ",''), ''));"},
      {"p(seq_doc.NEXTVAL, SYSDATE);", "p(seq_doc.NEXTVAL, SYSDATE);",
       "PERFORM p(NEXTVAL('SEQ_DOC'), date_trunc('second', statement_timestamp()::timestamp));"},
      {"p(-x + (y * 2), TRIM(s), EXTRACT(YEAR FROM d), CAST(v AS VARCHAR2(10)));",
       "p(-x + (  y * 2) , TRIM( s), EXTRACT( YEAR FROM d), CAST( v AS VARCHAR2(10)));",
       "PERFORM p(-x + (  y * 2) , NULLIF(TRIM( s), ''), EXTRACT( YEAR FROM d), "
       "pg_catalog.varchar((v)::varchar, 14, false));"},
      {"p(CASE WHEN a = 1 THEN 'x' ELSE 'y' END, p_x => 1);",
       "p(CASE \r\n WHEN  a = 1 THEN 'x'\r\n ELSE 'y'\r\n END , p_x => 1);",
       "PERFORM p(CASE \r\n WHEN  a = 1 THEN 'x'\r\n ELSE 'y'\r\n END , p_x => 1);"},
      {"p(CASE k WHEN 1 THEN 'x' END);", "p(CASE k\r\n WHEN 1 THEN 'x'\r\n\r\n END );",
       "PERFORM p(CASE k\r\n WHEN 1 THEN 'x'\r\n\r\n END );"},
      {"p(a IN (1, 2) AND b IS NOT NULL OR c NOT LIKE 'x%' AND d BETWEEN 1 AND 2);",
       "p(a IN (1, 2) AND b IS NOT NULL  OR  NOT c LIKE 'x%' AND d BETWEEN 1 AND 2);",
       "PERFORM p(a IN (1, 2) AND b IS NOT NULL  OR  NOT c LIKE 'x%' AND d BETWEEN 1 AND 2);"},
      // The type of a CAST is PostgreSQL's; a literal keeps the text written in it.
      {"p(CAST('1' AS NUMBER(5)), 'NUMBER(5)');", "p(CAST( '1' AS NUMBER(5)), 'NUMBER(5)');",
       "PERFORM p(CAST( '1' AS NUMERIC(5)), 'NUMBER(5)');"},
      {"p('Missing invoice number(s): ', 'Column type varchar2 expected');",
       "p('Missing invoice number(s): ', 'Column type varchar2 expected');",
       "PERFORM p('Missing invoice number(s): ', 'Column type varchar2 expected');"},
      {"p(q'[it's]', INSTR(s, 'a'));", "p(q'[it's]', INSTR(s, 'a'));", "PERFORM p('it''s', strpos(s, 'a'));"},
  };
  for (const auto& c : cases) {
    const Texts t = translateCase(c.oracle, c.pg);
    EXPECT_EQ(t.ora, std::string(c.ora) + "\r\n") << c.oracle;
    EXPECT_EQ(t.pg, std::string(c.pg) + "\r\n") << c.oracle;
  }
}

TEST(OraToPGRulesTest, QueriesAndDml) {
  struct Case {
    const char* oracle;
    const char* ora;
    const char* pg;
  };
  const Case cases[] = {
      {"SELECT 1 INTO x FROM DUAL", "SELECT 1\r\nINTO x\r\nFROM DUAL;", "SELECT 1\r\nINTO STRICT x;"},
      {"SELECT a FROM t MINUS SELECT a FROM u", "SELECT a\r\nFROM t\r\nMINUS\r\nSELECT a\r\nFROM u;",
       "SELECT a\r\nFROM t\r\nEXCEPT\r\nSELECT a\r\nFROM u;"},
      {"SELECT a FROM t UNION ALL SELECT b FROM u", "SELECT a\r\nFROM t\r\nUNION ALL \r\nSELECT b\r\nFROM u;",
       "SELECT a\r\nFROM t\r\nUNION ALL \r\nSELECT b\r\nFROM u;"},
      {"SELECT x FROM (SELECT 1 x FROM dual), (SELECT 2 y FROM dual) q",
       "SELECT x\r\nFROM (\r\nSELECT 1 x\r\nFROM dual\r\n), (\r\nSELECT 2 y\r\nFROM dual\r\n) q;",
       "SELECT x\r\nFROM (\r\nSELECT 1 X\r\n) A_PG, (\r\nSELECT 2 Y\r\n) q;"},
      {"SELECT d Data, n \"nr doc\", m AS mm FROM t", "SELECT d Data, n \"nr doc\", m AS mm\r\nFROM t;",
       "SELECT d AS DATA, n \"nr doc\", m AS MM\r\nFROM t;"},
      {"SELECT a FROM t WHERE ROWNUM = 1", "SELECT a\r\nFROM t\r\nWHERE \r\n   ROWNUM = 1;",
       "SELECT a\r\nFROM t\r\n  limit 1;"},
      // A ROWNUM bound anywhere among the top-level ANDs becomes the row limit; the rest stays the condition. With no
      // server, a column compared with a number is of a kind nothing tells: marked where it stands.
      {"SELECT a FROM t WHERE x = 1 AND ROWNUM <= 5",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   x = 1 AND  ROWNUM <= 5;",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   x = 1\r\n  limit 5;"},
      {"SELECT a FROM t WHERE x = 1 AND ROWNUM = 1",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   x = 1 AND  ROWNUM = 1;",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   x = 1\r\n  limit 1;"},
      {"SELECT a FROM t WHERE ROWNUM <= 5 AND x = 1",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   ROWNUM <= 5 AND  x = 1;",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   x = 1\r\n  limit 5;"},
      {"SELECT a FROM t WHERE ROWNUM < n AND x = 1 ORDER BY a",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   ROWNUM < n AND  x = 1\r\nORDER BY \r\n  a ;",
       "--<comparison with a number of a value of unknown type: x> line 1\r\n"
       "SELECT a\r\nFROM (SELECT * FROM t WHERE  x = 1 limit greatest(coalesce(ceil((n)) - 1, 0), 0)::bigint) t\r\n"
       "ORDER BY \r\n  a ;"},
      // NULLS FIRST and NULLS LAST are written as given; both dialects order NULL alike without them.
      {"SELECT a FROM t ORDER BY a DESC NULLS LAST, b NULLS FIRST",
       "SELECT a\r\nFROM t\r\nORDER BY \r\n  a DESC NULLS LAST, b NULLS FIRST;",
       "SELECT a\r\nFROM t\r\nORDER BY \r\n  a DESC NULLS LAST, b NULLS FIRST;"},
      {"SELECT a.x FROM a LEFT JOIN b ON a.id = b.id",
       "SELECT a.x\r\nFROM a\r\nLEFT JOIN b ON  a.id = b.id;", "SELECT a.x\r\nFROM a\r\nLEFT JOIN b ON  a.id = b.id;"},
      {"SELECT a FROM t WHERE EXISTS (SELECT 1 FROM u WHERE u.k = t.k) FOR UPDATE",
       "SELECT a\r\nFROM t\r\nWHERE \r\n   EXISTS (\r\nSELECT 1\r\nFROM u\r\nWHERE \r\n   u.k = t.k\r\n)\r\n FOR UPDATE NOWAIT;",
       "SELECT a\r\nFROM t\r\nWHERE \r\n   EXISTS (\r\nSELECT 1\r\nFROM u\r\nWHERE \r\n   u.k = t.k\r\n)\r\n FOR UPDATE NOWAIT;"},
      {"SELECT d, SUM(x) FROM t GROUP BY d HAVING SUM(x) > 0 ORDER BY d DESC",
       "--<arithmetic with a value of unknown type: SUM(x)> line 1\r\n"
       "--<arithmetic with a value of unknown type: SUM(x)> line 1\r\n"
       "SELECT d, SUM(x)\r\nFROM t\r\nGROUP BY \r\n  d\r\nHAVING \r\n   SUM(x) > 0\r\nORDER BY \r\n  d DESC;",
       "--<arithmetic with a value of unknown type: SUM(x)> line 1\r\n"
       "--<arithmetic with a value of unknown type: SUM(x)> line 1\r\n"
       "SELECT d, SUM(x)\r\nFROM t\r\nGROUP BY \r\n  d\r\nHAVING \r\n   SUM(x) > 0\r\nORDER BY \r\n  d DESC;"},
      {"INSERT INTO t (a, b) VALUES (1, NVL(c, 0))", "INSERT INTO t\r\n(\r\na, b\r\n)\r\nVALUES\r\n(\r\n1, NVL(c, 0)\r\n);",
       "INSERT INTO t\r\n(\r\na, b\r\n)\r\nVALUES\r\n(\r\n1, COALESCE(c, '0')\r\n);"},
      {"UPDATE t x SET x.a = 1, b = SYSDATE WHERE id = 2",
       "--<comparison with a number of a value of unknown type: id> line 1\r\n"
       "UPDATE t x\r\nSET\r\nx.a = 1,\r\nb = SYSDATE\r\nWHERE\r\n id = 2\r\n;",
       "--<comparison with a number of a value of unknown type: id> line 1\r\n"
       "UPDATE t x\r\nSET\r\na = 1,\r\nb = date_trunc('second', statement_timestamp()::timestamp)\r\nWHERE\r\n id = 2\r\n;"},
      // A list of columns set from a row of a sub-query: the columns written as a single column is.
      {"UPDATE t x SET (x.a, b) = (SELECT u.a, u.b FROM u WHERE u.k = x.k), c = 3 WHERE id = 2",
       "--<comparison with a number of a value of unknown type: id> line 1\r\n"
       "UPDATE t x\r\nSET\r\n(x.a, b) = (\r\nSELECT u.a, u.b\r\nFROM u\r\nWHERE \r\n   u.k = x.k\r\n),\r\nc = 3\r\n"
       "WHERE\r\n id = 2\r\n;",
       "--<comparison with a number of a value of unknown type: id> line 1\r\n"
       "UPDATE t x\r\nSET\r\n(a, b) = (\r\nSELECT u.a, u.b\r\nFROM u\r\nWHERE \r\n   u.k = x.k\r\n),\r\nc = 3\r\n"
       "WHERE\r\n id = 2\r\n;"},
      {"UPDATE t SET (a) = (SELECT a FROM u UNION SELECT b FROM v)",
       "UPDATE t\r\nSET\r\n(a) = (\r\nSELECT a\r\nFROM u\r\nUNION\r\nSELECT b\r\nFROM v\r\n)\r\n;",
       "UPDATE t\r\nSET\r\n(a) = (\r\nSELECT a\r\nFROM u\r\nUNION\r\nSELECT b\r\nFROM v\r\n)\r\n;"},
      {"UPDATE t SET (a, b) = (SELECT 1, NVL(c, 0) FROM dual WHERE ROWNUM = 1)",
       "UPDATE t\r\nSET\r\n(a, b) = (\r\nSELECT 1, NVL(c, 0)\r\nFROM dual\r\nWHERE \r\n   ROWNUM = 1\r\n)\r\n;",
       "UPDATE t\r\nSET\r\n(a, b) = (\r\nSELECT 1, COALESCE(c, '0')\r\n  limit 1\r\n)\r\n;"},
      {"DELETE FROM t WHERE a IN (SELECT a FROM u)", "DELETE FROM t\r\nWHERE\r\na IN (\r\nSELECT a\r\nFROM u\r\n);",
       "DELETE FROM t\r\nWHERE\r\na IN (\r\nSELECT a\r\nFROM u\r\n);"},
  };
  for (const auto& c : cases) {
    const Texts t = translateCase(c.oracle, c.pg);
    EXPECT_EQ(t.ora, std::string(c.ora) + "\r\n") << c.oracle;
    EXPECT_EQ(t.pg, std::string(c.pg) + "\r\n") << c.oracle;
  }
}

namespace {

// A statement of the body of a block with handlers: an error undoes it alone, is kept, and leaves the body for the
// handlers to be chosen (the block's variables and label numbered N).
std::string Protected(const std::string& Lines, int N = 1) {
  const std::string n = std::to_string(N);
  return "BEGIN\r\n" + Lines + "EXCEPTION WHEN OTHERS THEN GET STACKED DIAGNOSTICS kvz_err" + n +
         " = RETURNED_SQLSTATE, kvz_msg" + n + " = MESSAGE_TEXT, kvz_det" + n + " = PG_EXCEPTION_DETAIL, kvz_sch" + n +
         " = SCHEMA_NAME, kvz_con" + n + " = CONSTRAINT_NAME, kvz_ctx" + n + " = PG_EXCEPTION_CONTEXT; EXIT kvz_try" + n +
         ";\r\nEND;\r\n";
}

// The same for a statement whose own expressions are PL/SQL's: a text that is no number fails there with
// VALUE_ERROR, kept under its own SQLSTATE.
std::string ProtectedPlsql(const std::string& Lines, int N = 1) {
  const std::string n = std::to_string(N);
  std::string P = Protected(Lines, N);
  P.insert(P.rfind(" EXIT kvz_try"), " IF kvz_err" + n + " = '22P02' THEN kvz_err" + n + " := '22018'; END IF;");
  return P;
}

// A region holding statements of both kinds: each sets the block's flag first, which tells the handler whether
// a PL/SQL expression failed.
std::string ProtectedMixed(const std::string& Lines, int N = 1) {
  const std::string n = std::to_string(N);
  std::string P = Protected(Lines, N);
  P.insert(P.rfind(" EXIT kvz_try"),
           " IF kvz_err" + n + " = '22P02' AND kvz_pl" + n + " THEN kvz_err" + n + " := '22018'; END IF;");
  return P;
}
std::string Plsql(bool Is, int N = 1) {
  return "kvz_pl" + std::to_string(N) + " := " + (Is ? "true" : "false") + ";\r\n";
}

// The variables of a block with handlers (and those its regions came to need), its protected body, and the
// handlers chosen by raising the kept error.
std::string KeptErrors(int N = 1, const std::string& More = "") {
  const std::string n = std::to_string(N);
  return "kvz_err" + n + " text; kvz_msg" + n + " text; kvz_det" + n + " text; kvz_sch" + n + " text; kvz_con" + n +
         " text; kvz_ctx" + n + " text;" + More + "\r\n";
}
std::string HandlersChosen(int N = 1) {
  const std::string n = std::to_string(N), Err = "kvz_err" + n, Msg = "kvz_msg" + n;
  const std::string Place = "split_part(kvz_ctx" + n + ", E'\\n', 1)", Of = "upper(substring(" + Msg + " from ";
  return "END;\r\nIF " + Err + " IS NOT NULL THEN\r\n" + Msg + " := CASE WHEN " + Place + " LIKE '% at RAISE' THEN " +
         Msg + " WHEN " + Err + " = '23502' AND " + Place + " ~ '^SQL statement \"\\s*UPDATE\\M' AND " + Msg +
         " LIKE 'null value in column \"%\" of relation \"%\" violates not-null constraint' THEN 'ORA-01407: cannot "
         "update (\"' || upper(kvz_sch" + n + ") || '\".\"' || " + Of +
         "'of relation \"(.*)\" violates')) || '\".\"' || " + Of +
         "'^null value in column \"(.*)\" of relation')) || '\") to NULL' WHEN NOT (" + Err + " = '22001' AND " + Msg +
         " LIKE 'value too long for type %' OR " + Err + " = '22003' AND " + Msg +
         " = 'numeric field overflow') THEN " + Msg + " WHEN " + Place +
         " LIKE 'SQL statement %' AND split_part(kvz_ctx" + n + ", E'\\n', 2) NOT LIKE '% at PERFORM' THEN CASE WHEN " +
         Err + " = '22003' THEN 'ORA-01438: value larger than specified precision allowed for this column' ELSE " +
         Msg + " END WHEN " + Err + " = '22001' THEN 'ORA-06502: PL/SQL: numeric or value error: character string "
         "buffer too small' ELSE 'ORA-06502: PL/SQL: numeric or value error: number precision too large' END; " +
         ora2pg::OracleErrorKept(Err, Msg) + "\r\nBEGIN\r\nRAISE EXCEPTION USING ERRCODE = " + Err +
         ", MESSAGE = " + Msg + ", DETAIL = COALESCE(kvz_det" + n + ", ''), SCHEMA = COALESCE(kvz_sch" + n +
         ", ''), CONSTRAINT = COALESCE(kvz_con" + n + ", '');\r\n";
}

}  // namespace

TEST(OraToPGRulesTest, PlsqlStatements) {
  // An exception the block declares (one nothing declares is no condition PostgreSQL knows: marked).
  const Texts t = translate(
      "DECLARE\n  e_fail EXCEPTION;\nBEGIN\n"
      "  IF a = 1 THEN x := 1; ELSIF a = 2 THEN DELETE FROM t WHERE id = '2'; ELSE RETURN 3; END IF;\n"
      "  FOR r IN (SELECT id FROM t) LOOP EXIT WHEN r.id > 3; END LOOP;\n"
      "  LOOP FETCH c INTO a, b; EXIT; END LOOP;\n"
      "  OPEN c; CLOSE c; OPEN rc FOR SELECT id FROM t;\n"
      "  CASE k WHEN 1 THEN DELETE FROM t WHERE id = '1'; ELSE DELETE FROM t WHERE id = '0'; END CASE;\n"
      "  RAISE e_fail;\n"
      "EXCEPTION WHEN no_data_found OR too_many_rows THEN p(9); WHEN OTHERS THEN RAISE;\n"
      "END;\n");
  // The block declares the record of its query loop. Its rows are chosen by texts, which take the column's type
  // whatever it is: the server's, as Oracle converts them.
  const auto Deleted = [](const std::string& Id) { return "DELETE FROM t\r\nWHERE\r\n id = '" + Id + "';\r\n"; };
  // A statement that changes no data rides in the region of the next one that may (or of the run it ends): the
  // query loop, the loop of FETCHes and the OPEN share one. Conditions of branches whose statements have regions
  // of their own are read in a region before the IF or CASE.
  EXPECT_EQ(t.pg,
            "DO $$\r\nDECLARE\r\nR RECORD;\r\n" + KeptErrors(1, " kvz_if1 boolean; kvz_case1 integer; kvz_pl1 boolean;") +
                "BEGIN \r\n<<kvz_try1>>\r\nBEGIN\r\n" + ProtectedPlsql("kvz_if1 := ( a = 1) IS TRUE;\r\n") +
                "IF kvz_if1\r\nTHEN  \r\n" + ProtectedPlsql("x := 1;\r\n") + "ELSE\r\n" +
                ProtectedPlsql("kvz_if1 := ( a = 2) IS TRUE;\r\n") + "IF kvz_if1\r\nTHEN \r\n" +
                Protected(Deleted("2")) + "ELSE  \r\n" +
                ProtectedPlsql("KVZ_Result :=  3;\r\nRETURN;\r\n") + "END IF;\r\nEND IF;\r\n" +
                // The rows of the query loop are computed a hundred at a time.
                ProtectedMixed(Plsql(false) + "DECLARE kvz_rows1 refcursor; kvz_left1 integer := 0; kvz_at1 integer := 0;"
                               "\r\nBEGIN\r\n" + Plsql(false) +
                               "OPEN kvz_rows1 SCROLL FOR WITH kvz_rows AS MATERIALIZED (\r\nSELECT id\r\n"
                               "FROM t\r\n) SELECT * FROM kvz_rows;\r\nLOOP\r\nIF kvz_left1 = 0 THEN\r\n" +
                               Plsql(false) +
                               "MOVE FORWARD 100 FROM kvz_rows1;\r\nGET DIAGNOSTICS kvz_left1 = ROW_COUNT;\r\n"
                               "MOVE ABSOLUTE kvz_at1 FROM kvz_rows1;\r\nkvz_at1 := kvz_at1 + kvz_left1;\r\nEND IF;\r\n"
                               "FETCH kvz_rows1 INTO r;\r\nEXIT WHEN NOT FOUND;\r\nkvz_left1 := kvz_left1 - 1;\r\n" +
                               Plsql(true) + "EXIT  WHEN  r.id > 3;\r\nEND LOOP;\r\nCLOSE kvz_rows1;\r\nEND;\r\n" +
                               Plsql(false) + "LOOP\r\n" + Plsql(false) + "FETCH c INTO a, b;\r\nEXIT ;\r\nEND LOOP;\r\n" +
                               Plsql(false) + "OPEN c;\r\n") +
                // A cursor opened in a region that is undone is closed with it: OPEN ends its region.
                Protected("CLOSE c;\r\nOPEN rc FOR \r\nSELECT id\r\nFROM t;\r\n") +
                // The branch a CASE takes is found first, by the number of its WHEN.
                ProtectedPlsql("kvz_case1 := CASE k WHEN 1 THEN 1 END;\r\n") + "CASE kvz_case1\r\nWHEN 1\r\nTHEN \r\n" +
                Protected(Deleted("1")) + "ELSE \r\n" +
                Protected(Deleted("0")) + "END CASE;\r\n" +
                Protected("RAISE EXCEPTION USING ERRCODE = 'UE001', MESSAGE = 'e_fail';\r\n") + HandlersChosen() +
                "EXCEPTION WHEN no_data_found OR too_many_rows THEN\r\nPERFORM p(9);\r\nWHEN OTHERS THEN\r\nraise;\r\n"
                "END;\r\nEND IF;\r\nEND $$;\r\n");
  EXPECT_NE(t.ora.find("RETURN 3;\r\n"), std::string::npos);
  // The dynamic texts are translated by the agent, which the parse in process has not, or built at run time: marked
  // here. A call under the handler is marked: its work before an error would be undone with it. A block with a
  // marker would run in part: it raises its first marker instead, its markers listed.
  const Texts marked = translate(
      "BEGIN\n"
      "  IF a = 1 THEN x := 1; ELSIF a = 2 THEN p(2); ELSE RETURN 3; END IF;\n"
      "  OPEN c; CLOSE c; OPEN rc FOR v_sql;\n"
      "  EXECUTE IMMEDIATE 'select 1 from dual' INTO n;\n"
      "  CASE k WHEN 1 THEN p(1); ELSE p(0); END CASE;\n"
      "EXCEPTION WHEN no_data_found OR too_many_rows THEN p(9); WHEN OTHERS THEN RAISE;\n"
      "END;\n",
      false);
  const std::string Call = "call of p under an exception handler (an error it raises would undo its work)";
  EXPECT_EQ(marked.pg, "DO $$\r\nBEGIN\r\n--<" + Call + "> line 2\r\n"
                       "--<OPEN FOR of a text built at run time or with bind values> line 3\r\n"
                       "--<EXECUTE IMMEDIATE of a text without a translation> line 4\r\n--<" + Call +
                       "> line 5\r\n--<" + Call + "> line 5\r\nRAISE EXCEPTION '%', 'not translated: " + Call +
                       " at line 2';\r\n"
                       "END $$;\r\n");
  EXPECT_NE(marked.ora.find("EXECUTE IMMEDIATE 'select 1 from dual' INTO n;"), std::string::npos);
}

TEST(OraToPGRulesTest, MergeBecomesOneStatementOverTheSource) {
  const Texts both = translate(
      "MERGE INTO t a USING s b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.x = b.x "
      "WHEN NOT MATCHED THEN INSERT (id, x) VALUES (b.id, b.x)");
  EXPECT_EQ(both.ora,
            "MERGE INTO t a\r\nUSING s b\r\nON (  a.id = b.id )\r\n"
            "WHEN NOT MATCHED THEN INSERT (id, x) VALUES (b.id, b.x) \r\nWHEN MATCHED THEN UPDATE SET a.x = b.x\r\n;\r\n");
  // PostgreSQL's MERGE: both actions see the target as the statement found it, and count together.
  EXPECT_EQ(both.pg,
            "MERGE INTO t a\r\nUSING ( SELECT * FROM s b) b\r\nON ( a.id = b.id)\r\n"
            "WHEN MATCHED THEN UPDATE SET x = b.x\r\nWHEN NOT MATCHED THEN INSERT (id, x) VALUES (b.id, b.x);\r\n");
  // Only new rows: the target's qualifier leaves the column list.
  // With no server, the target's column compared with the source's number is of a kind nothing tells: marked.
  const Texts insertOnly =
      translate("MERGE INTO t a USING (SELECT 1 id FROM dual) b ON (a.id = b.id) WHEN NOT MATCHED THEN INSERT (a.id) "
                "VALUES (b.id)",
                false);
  EXPECT_EQ(insertOnly.pg,
            "--<comparison with a number of a value of unknown type: a.id> line 1\r\n"
            "MERGE INTO t a\r\nUSING (\r\nSELECT 1 ID\r\n) b\r\nON ( a.id = b.id)\r\n"
            "WHEN NOT MATCHED THEN INSERT (id) VALUES (b.id);\r\n");
  // A source without an alias is named by its table; DUAL's one row is written out.
  const Texts dual = translate(
      "MERGE INTO t USING dual ON (t.id = 7) WHEN MATCHED THEN UPDATE SET t.x = 1 WHEN NOT MATCHED THEN INSERT (id) "
      "VALUES (7)",
      false);
  EXPECT_EQ(dual.pg,
            "--<comparison with a number of a value of unknown type: t.id> line 1\r\n"
            "MERGE INTO t\r\nUSING (SELECT 'X' AS dummy) dual\r\nON ( t.id = 7)\r\n"
            "WHEN MATCHED THEN UPDATE SET x = 1\r\nWHEN NOT MATCHED THEN INSERT (id) VALUES (7);\r\n");
}

TEST(OraToPGRulesTest, TheWalkToleratesWhatItDoesNotKnow) {
  // No statement at all.
  EXPECT_EQ(walk("<root><other/></root>").pg, "");
  EXPECT_EQ(walk("").pg, "");
  // An unknown type, then a sibling of another name without a type: both leave their marker.
  const Texts t = walk(
      "<root><skipped type=\"sstselect\"/><statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement>"
      "<expression expr_type=\"simple_object_name_t\"><column_referenced_expr><objectName object_type=\"unknown\">"
      "<full_name>go</full_name></objectName></column_referenced_expr></expression></plsql_basic_statement>"
      "</statement><statement type=\"sst_strange\"/><stray/></root>",
      false);
  EXPECT_EQ(t.ora, "go;\r\n--<statement sst_strange without a proven rule>\r\n"
            "--<statement of no kind without a proven rule>\r\n");
  EXPECT_EQ(t.pg, "PERFORM go();\r\n--<statement sst_strange without a proven rule>\r\n"
            "--<statement of no kind without a proven rule>\r\n");
  // A call statement without its expression, and an expression kind without a rule: its marker, and the walk
  // reports the text as not translated.
  EXPECT_EQ(walk("<r><statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement/></statement></r>").pg,
            ";\r\n");
  EXPECT_EQ(walk("<r><statement type=\"sstplsql_procbasicstmt\" line=\"4\"><plsql_basic_statement><expression "
                 "expr_type=\"odd_t\"/></plsql_basic_statement></statement></r>",
                 false)
                .pg,
            "/*<expression odd_t>*/;\r\n");
  EXPECT_THROW(walk("<r><statement"), pf::xml::EXmlParseError);
}

TEST(OraToPGRulesTest, TextHelpers) {
  pf::rtl::StringList l;
  TOracleToPostGre::SplitByChar("a,,b,", ',', l);
  EXPECT_EQ(l.toVector(), (std::vector<std::string>{"a", "", "b"}));
  l.clear();
  TOracleToPostGre::SplitByChar(",a", ',', l);
  EXPECT_EQ(l.toVector(), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(TOracleToPostGre::TrimTrailingChar(TOracleToPostGre::TrimTrailingChar("x\r\n", '\n'), '\r'), "x");
  EXPECT_EQ(TOracleToPostGre::TrimTrailingChar("x\n\n", '\n'), "x\n");
  EXPECT_EQ(TOracleToPostGre::PadCallArguments("P_F(a)", 3, "FUNCTION"), "P_F(NULL,a,NULL)");
  EXPECT_EQ(TOracleToPostGre::PadCallArguments("P_F(f(a, b), 'x,y')", 3, "PROCEDURE"), "P_F(f(a, b), 'x,y',NULL)");
  EXPECT_EQ(TOracleToPostGre::PadCallArguments("P_G()", 2, "FUNCTION"), "P_G(NULL,NULL)");

  // A word found in any case around each occurrence of its one character that is no letter, wherever it stands.
  const std::string_view Word = "DBMS_OUTPUT.PUT</FULL_NAME>";
  const std::string Long(5000, 'x');
  for (const auto& [Text, Holds] : std::vector<std::pair<std::string, bool>>{
           {"DBMS_OUTPUT.PUT</FULL_NAME>", true},
           {"<full_name>dbms_Output.put</full_name>", true},
           {Long + "a.b <full_name>DBMS_OUTPUT.PUT</full_name>" + Long, true},
           {Long + "DBMS_OUTPUT.PUT_LINE</full_name>" + Long, false},
           {"BMS_OUTPUT.PUT</FULL_NAME>", false},
           {"DBMS_OUTPUT.PUT</FULL_NAME", false},
           {"DBMS_OUTPUT:PUT</FULL_NAME>", false},
           {"", false}})
    EXPECT_EQ(ora2pg::ContainsNoCaseAround(Text, Word, '.'), Holds) << Text.substr(0, 60);
  for (const auto& [Text, Plain] : std::vector<std::pair<std::string, bool>>{
           {"LINE_NO", true}, {"_X", true}, {"A$1#", true}, {"Qty 1", false}, {"line_no", false}, {"", false}, {"1A", false}})
    EXPECT_EQ(ora2pg::IsPlainWord(Text), Plain) << Text;
  EXPECT_FALSE(ora2pg::IsPlainWord("_X", false));
}

TEST(OraToPGRulesTest, TypesAndNames) {
  // Numbers keep their precision and scale, the integer types round to whole numbers, a DATE keeps its time.
  const std::pair<const char*, const char*> types[] = {
      {"varchar2 (30)", "varchar(30)"},    {"Number ( 5 )", "numeric(5)"},    {"NUMBER(*)", "numeric"},
      {"NUMBER(*, 2)", "numeric(38,2)"},   {"NUMBER(10,2)", "numeric(10,2)"}, {"NUMBER", "numeric"},
      {"DATE", "timestamp(0)"},            {"PLS_INTEGER", "numeric(38)"},    {"emp%ROWTYPE", "emp%ROWTYPE"},
      {"TIMESTAMP", "TIMESTAMP"},          {"SYS_REFCURSOR", "REFCURSOR"},    {"INTEGER", "numeric(38)"},
      {"DATETIME", "timestamp(0)"},        {"CLOB", "text"},                  {"t.c%TYPE", "t.c%TYPE"},
      {"VARCHAR2(10 CHAR)", "varchar(10)"}, {"VARCHAR2(4000 BYTE)", "varchar(4000)"}, {"VARCHAR2", "varchar"}};
  for (const auto& [in, out] : types) EXPECT_EQ(OraTypeToPG(in), out) << in;
  // A type whose name only begins with a predefined type's is another type: no rule of the predefined one reads it.
  bool scale = false;
  for (const char* Other : {"number_nt", "DATE_TAB", "varchar2_list", "CLOB_ARRAY", "raw_t", "LONG_LIST",
                            "INTEGER_ARRAY", "TIMESTAMP_NT", "NATURAL_NUMBERS", "BLOB_T", "NUMBER_VAR%TYPE",
                            "DATE_TABLE%ROWTYPE", "xmltype_list", "my_cursor_t", "rowid_list"}) {
    EXPECT_EQ(OraTypeToPG(Other), Other);
    EXPECT_FALSE(IsNumericType(Other, scale)) << Other;
    EXPECT_FALSE(ora2pg::TextType(Other)) << Other;
    EXPECT_FALSE(NamesPredefinedType(Other)) << Other;
  }
  EXPECT_TRUE(IsNumericType("NUMBER(10, 2)", scale));
  EXPECT_TRUE(scale);
  EXPECT_TRUE(IsNumericType("NUMBER(10)", scale));
  EXPECT_FALSE(scale);
  EXPECT_TRUE(IsNumericType("INTEGER", scale));
  EXPECT_FALSE(IsNumericType("VARCHAR2(10)", scale));
  EXPECT_EQ(MapOraName("nvl"), "COALESCE");
  EXPECT_EQ(MapOraName("col_data_scale"), "col_data_scale");
  EXPECT_EQ(MapOraName("C.DATA_LENGTH"), "C.CHARACTER_MAXIMUM_LENGTH");
  EXPECT_EQ(MapOraName("listagg"), "STRING_AGG");
}

// A package variable read in a routine body stands for its initial value until it is set, as the getter does.
TEST(OraToPGRulesTest, PackageVariableReads) {
  // A package variable read in a routine body: its setting as the variable's type; one with an initial value that
  // was never set gets it from its initialiser (which evaluates it once per connection and stores it), one set to
  // NULL stays NULL.
  struct Case {
    const char* type;
    const char* initial;
    const char* pg;
  };
  const char* initialised = "CASE WHEN current_setting('pkg.v__kvznull', true) = '1' THEN NULL ELSE pkg_KVZINIT_v() END";
  const Case cases[] = {
      {"NUMBER", "5", "COALESCE(NULLIF(current_setting('pkg.v', true), '')::numeric, %)"},
      {"VARCHAR2(10)", "'a'", "COALESCE(NULLIF(current_setting('pkg.v', true), ''), %)"},
      {"NUMBER(10, 2)", "", "NULLIF(current_setting('pkg.v', true), '')::numeric(10,2)"},
      {"NUMBER(10,2)", "10 / 3", "COALESCE(NULLIF(current_setting('pkg.v', true), '')::numeric(10,2), %)"},
      {"PLS_INTEGER", "1", "COALESCE(NULLIF(current_setting('pkg.v', true), '')::numeric(38), %)"},
      {"DATE", "CURRENT_TIMESTAMP", "COALESCE(NULLIF(current_setting('pkg.v', true), '')::timestamp(0), %)"},
      {"BOOLEAN", "FALSE", "COALESCE(NULLIF(current_setting('pkg.v', true), '')::BOOLEAN, %)"},
      {"RAW(16)", "", "NULLIF(current_setting('pkg.v', true), '')::bytea"},
  };
  for (const Case& c : cases) {
    std::string pg = c.pg;
    if (const auto at = pg.find('%'); at != std::string::npos) pg.replace(at, 1, initialised);
    EXPECT_EQ(PackageVariableRead("pkg.v", c.type, c.initial), pg) << c.type;
  }
  EXPECT_EQ(PackageVariableStored("pkg.v"), "perform set_config('pkg.v__kvznull', CASE WHEN "
                                            "NULLIF(current_setting('pkg.v', true), '') IS NULL THEN '1' ELSE '' END, false);");
}

// A number variable given a category constant (text) becomes text, whatever precision it was declared with.
TEST(OraToPGRulesTest, ANumberTakingACategoryConstantBecomesText) {
  TOracleToPostGre t;
  t.SkemaOraZederi = "ZEDERI";
  t.FFunctii->appendRecord({"ZEDERI", "PKG_CATEGCONST", "GETVALCONSTANTA", "GetValConstanta", 1, 2, "FUNCTION", 1,
                            pf::rtl::Value::null(), pf::rtl::Value::null()});
  t.SetXmlText(kvz::oraparser::toXml(
      "FUNCTION f RETURN NUMBER IS\n  a INTEGER;\n  b NUMBER(10,2);\n  c NUMBER := 1;\nBEGIN\n"
      "  a := PKG_CATEGCONST.GETVALCONSTANTA('X');\n  b := PKG_CATEGCONST.GETVALCONSTANTA('Y');\n"
      "  c := PKG_CATEGCONST.GETVALCONSTANTA('Z');\n  RETURN 1;\nEND;"));
  ASSERT_TRUE(t.XmlToPostgres());
  const std::vector<std::string> pg = t.FPGOutput.toVector();
  for (const char* line : {"a character varying;", "b character varying;", "c numeric := 1;"})
    EXPECT_NE(std::find(pg.begin(), pg.end(), line), pg.end()) << line << "\n" << t.FPGOutput.text();
}

TEST(OraToPGRulesTest, KnownRoutinesBecomeResultReadsAndPaddedCalls) {
  TOracleToPostGre t;
  t.SkemaOraZederi = "ZEDERI";
  // A function of one parameter (its result a leading INOUT parameter) and a procedure whose one OUT parameter
  // comes with a stand-in, both known only by the table: their counts, not their defaults.
  t.FFunctii->appendRecord({"ZEDERI", "", "F_KNOWN", "f_known", 1, 2, "FUNCTION", 1, pf::rtl::Value::null(),
                            pf::rtl::Value::null()});
  t.FFunctii->appendRecord({"ZEDERI", "PKG_X", "DO_IT", "do_it", 1, 2, "PROCEDURE", 1, pf::rtl::Value::null(),
                            pf::rtl::Value::null()});
  ListCalledProcedures(t);
  // A routine neither the table nor the text lists, nor a session's server: nothing tells how it is called.
  t.SetXmlText(kvz::oraparser::toXml(
      "p(f_known(a));\npkg_x.do_it(1);\nv := f_known('x,y');\nf_known;\nv := f_other(1);\npkg_x.other;"));
  EXPECT_FALSE(t.XmlToPostgres());
  EXPECT_EQ(t.FPGOutput.text(),
            "PERFORM p((SELECT f_known.KVZ_RESULT FROM f_known(NULL,a)));\r\n"
            "PERFORM pkg_x_do_it(1,NULL);\r\n"
            "v := (SELECT f_known.KVZ_RESULT FROM f_known(NULL,'x,y'));\r\n"
            "--<call of f_known with 0 of its 1 arguments, the defaults of which are unknown> line 4\r\n"
            "PERFORM f_known(NULL,NULL);\r\n"
            "--<routine f_other that neither the text nor the server declares> line 5\r\n"
            "v := f_other(1);\r\n"
            "--<routine pkg_x.other that neither the text nor the server declares> line 6\r\n"
            "PERFORM pkg_x.other();\r\n");
  EXPECT_EQ(t.Markers().toVector(),
            (std::vector<std::string>{"call of f_known with 0 of its 1 arguments, the defaults of which are unknown at line 4",
                                      "routine f_other that neither the text nor the server declares at line 5",
                                      "routine pkg_x.other that neither the text nor the server declares at line 6"}));
}

TEST(OraToPGRulesTest, TheFunctionsFileBesideTheProgramFillsTheTables) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "ora2pg-fds-XXXXXX").string();
  const std::string dir = ::mkdtemp(pattern.data());
  const std::string savedDataDir = pf::os::dataDir();
  pf::os::setDataDir(dir);
  {
    TOracleToPostGre seed;
    seed.FFunctii->appendRecord({"ZEDERI", "", "F_KNOWN", "f_known", 0, 2, "FUNCTION", 1, pf::rtl::Value::null(),
                                 pf::rtl::Value::null()});
    seed.FFunctii->saveToFile(dir + "/KVZ_Functions.fds");
  }
  {
    TOracleToPostGre t;
    t.SkemaOraZederi = "zederi";
    t.SetXmlText(kvz::oraparser::toXml("f_known;"));
    t.XmlToPostgres();
    EXPECT_EQ(t.FPGOutput.text(), "PERFORM f_known(NULL,NULL);\r\n");
  }
  pf::os::setDataDir(savedDataDir);
  fs::remove_all(dir);
}

// Texts the rules used to turn into something else, or into less, while reporting success.
TEST(OraToPGRulesTest, WrongSqlIsNoLongerReportedAsSuccess) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const Case cases[] = {
      // Old-style outer joins become LEFT JOINs; the other tables are cross-joined in their order.
      {"SELECT a.x, b.y INTO v1, v2 FROM a, b WHERE a.id = b.id(+) AND a.k = 1",
       "--<comparison with a number of a value of unknown type: a.k> line 1\r\n"
       "SELECT a.x, b.y\r\nINTO STRICT v1, v2\r\nFROM a\r\nLEFT JOIN b ON a.id = b.id\r\nWHERE \r\n   a.k = 1;"},
      {"SELECT 1 FROM a, b, c x WHERE a.id = b.id(+) AND b.z(+) = 5 AND a.c = x.id",
       "--<comparison with a number of a value of unknown type: b.z> line 1\r\n"
       "SELECT 1\r\nFROM a CROSS JOIN c x\r\nLEFT JOIN b ON a.id = b.id AND b.z = 5\r\nWHERE \r\n   a.c = x.id;"},
      // Both FOR loops, REVERSE with its bounds in PL/pgSQL's order, cursors with arguments.
      {"BEGIN FOR i IN 1..n LOOP p(i); END LOOP; FOR j IN REVERSE 1..n - 1 LOOP NULL; END LOOP; "
       "FOR r IN cur LOOP p(r.a); END LOOP; FOR r IN cur2(1, 'x') LOOP NULL; END LOOP; END;",
       "DO $$\r\nBEGIN \r\nFOR i IN 1..n LOOP\r\nPERFORM p(i);\r\nEND LOOP;\r\nFOR j IN REVERSE n - 1..1 LOOP\r\nNULL;\r\n"
       "END LOOP;\r\nFOR r IN cur LOOP\r\nPERFORM p(r.a);\r\nEND LOOP;\r\nFOR r IN cur2(1, 'x') LOOP\r\nNULL;\r\n"
       "END LOOP;\r\nEND $$;"},
      // A bare RETURN ends the routine.
      {"BEGIN IF x IS NULL THEN RETURN; END IF; p(x); END;",
       "DO $$\r\nBEGIN \r\nIF x IS NULL \r\nTHEN  \r\nRETURN;\r\nEND IF;\r\nPERFORM p(x);\r\nEND $$;"},
      // LIKE keeps its ESCAPE.
      {"p(CASE WHEN a LIKE 'x!%' ESCAPE '!' THEN 1 END);",
       "PERFORM p(CASE \r\n WHEN a LIKE 'x!%' ESCAPE '!' THEN 1\r\n\r\n END );"},
      // ORDER BY and FOR UPDATE after a parenthesised query.
      {"(SELECT a FROM t) ORDER BY 1", "SELECT a\r\nFROM t\r\nORDER BY \r\n  1 ;"},
      {"SELECT a FROM t UNION (SELECT b FROM u) ORDER BY 1",
       "SELECT a\r\nFROM t\r\nUNION\r\n(\r\nSELECT b\r\nFROM u\r\n)\r\nORDER BY \r\n  1 ;"},
      {"(SELECT a FROM t WHERE id = 1) FOR UPDATE",
       "--<comparison with a number of a value of unknown type: id> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   id = 1\r\n FOR UPDATE NOWAIT;"},
      // OPEN with arguments, and the cursor's parameters; t may hold columns of their names, which come first.
      {"DECLARE CURSOR c(p_id NUMBER, p_k VARCHAR2) IS SELECT a, p_k FROM t WHERE p_id IS NOT NULL; BEGIN OPEN c(1, v); "
       "END;",
       "DO $$\r\n#variable_conflict use_column\r\nDECLARE\r\nc CURSOR (p_id numeric, p_k varchar) FOR \r\n"
       "SELECT a, p_k\r\nFROM t\r\nWHERE \r\n  p_id IS NOT NULL ;\r\nBEGIN \r\nOPEN c(1, v);\r\nEND $$;"},
      // A nested block keeps its declarations.
      {"BEGIN DECLARE v NUMBER := 1; BEGIN p(v + 1); END; END;",
       "DO $$\r\nBEGIN \r\nDECLARE\r\nv numeric := 1;\r\nBEGIN \r\nPERFORM p(v + 1);\r\nEND; \r\nEND $$;"},
      // Only a routine's own date keeps the date format; other values are cast to text.
      {"FUNCTION f(d DATE) RETURN VARCHAR2 IS v_userdata VARCHAR2(10); BEGIN RETURN 'a' || v_userdata || d; END;",
       "\r\n\r\nCREATE OR REPLACE FUNCTION f\r(KVZ_Result INOUT varchar,d INOUT timestamp(0)) AS\r\n$BODY$\r\nDECLARE\r\n"
       "v_userdata varchar(10);\r\nbegin\r\nKVZ_Result :=  'a' || coalesce(v_userdata::text,'') || "
       "coalesce(To_Char(d,'dd.mm.yyyy'),'');\r\nRETURN;\r\nend;\r\n$BODY$\r\nLANGUAGE plpgsql VOLATILE\r\nCOST 100;"
       "\r\n\r\n"},
      // A quoted alias that is no plain name stays quoted.
      {"SELECT SUM(n) \"Net %\", m \"Total\" FROM t",
       "--<arithmetic with a value of unknown type: SUM(n)> line 1\r\nSELECT SUM(n) \"Net %\", m TOTAL\r\nFROM t;"},
      // NULL; has its rule.
      {"BEGIN NULL; END;", "DO $$\r\nBEGIN \r\nNULL;\r\nEND $$;"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateCase(c.oracle, c.pg).pg, std::string(c.pg) + "\r\n") << c.oracle;

  // The Oracle text keeps the outer-join mark.
  EXPECT_NE(translate("SELECT 1 FROM a, b WHERE a.id = b.id(+)").ora.find("b.id(+)"), std::string::npos);
}

TEST(OraToPGRulesTest, MergeKeepsItsUpdateConditionAndItsLiterals) {
  const Texts t = translate(
      "MERGE INTO t a USING s b ON (a.id = b.id) WHEN MATCHED THEN UPDATE SET a.x = 'Mixed ' || b.x "
      "WHERE a.locked = 0 WHEN NOT MATCHED THEN INSERT (id, x) VALUES (b.id, 'New')",
      false);
  EXPECT_NE(t.ora.find("WHERE  a.locked = 0"), std::string::npos) << t.ora;
  // A matched row the update's condition leaves alone is not inserted: NOT MATCHED tests ON, not the condition.
  EXPECT_EQ(t.pg,
            "--<comparison with a number of a value of unknown type: a.locked> line 1\r\n"
            "MERGE INTO t a\r\nUSING ( SELECT * FROM s b) b\r\nON ( a.id = b.id)\r\n"
            "WHEN MATCHED AND ( a.locked = 0) THEN UPDATE SET x = 'Mixed ' || coalesce(" + AsOracleText("b.x") +
                ",'')\r\nWHEN NOT MATCHED THEN INSERT (id, x) VALUES (b.id, 'New');\r\n");
}

// Constructs without a rule leave a marker naming them and their line, and the walk answers False.
TEST(OraToPGRulesTest, ConstructsWithoutARuleAreReportedNotTranslated) {
  struct Case {
    const char* oracle;
    const char* marker;
  };
  const Case cases[] = {
      {"SELECT 1 FROM a, b WHERE a.id = b.id(+) AND b.k(+) IN (a.k, a.j)",
       "--<outer join (+) in an operand of IN, without a proven rule> line 1"},
      {"BEGIN\n  EXECUTE IMMEDIATE v_sql USING v_id;\nEND;", "--<EXECUTE IMMEDIATE of a text built at run time> line 2"},
      {"PACKAGE BODY pk AS\n  PROCEDURE a IS BEGIN NULL; END;\nBEGIN\n  a;\nEND pk;", "--<package initialisation section> line 4"},
      {"DECLARE\n  PRAGMA AUTONOMOUS_TRANSACTION;\nBEGIN\n  NULL;\nEND;",
       "--<PRAGMA AUTONOMOUS_TRANSACTION (a PostgreSQL function runs in its caller's transaction: its changes are kept "
       "or undone with the caller's)> line 2"},
      {"DECLARE\n  n NUMBER;\n  FUNCTION f RETURN NUMBER IS\n  BEGIN\n    UPDATE t SET n = 1;\n    COMMIT;\n"
       "    RETURN 1;\n  END;\nBEGIN\n  n := NVL(n, f());\nEND;",
       "--<call of f, a function that ends its transaction, where Oracle may evaluate it other than once, before the "
       "rest of its statement (PostgreSQL runs a procedure only by CALL, a statement of its own)> line 10"},
      {"BEGIN\n  IF 1 = 1 THEN\n    UPDATE t SET n = 1;\n    ROLLBACK;\n  END IF;\nEXCEPTION\n  WHEN OTHERS THEN\n"
       "    NULL;\nEND;",
       "--<ROLLBACK inside a block with handlers, under a region its handlers undo (PostgreSQL cannot end a "
       "transaction while a subtransaction is open)> line 4"},
      {"DECLARE\n  e EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e, -1033);\nBEGIN\n  NULL;\nEND;",
       "--<PRAGMA EXCEPTION_INIT of an Oracle error without a PostgreSQL SQLSTATE of the same meaning: PRAGMA "
       "EXCEPTION_INIT(e, -1033)> line 3"},
      {"DECLARE\n  PRAGMA SERIALLY_REUSABLE;\nBEGIN\n  NULL;\nEND;", "--<PRAGMA SERIALLY_REUSABLE> line 2"},
  };
  for (const auto& c : cases) {
    TOracleToPostGre t;
    t.SetXmlText(kvz::oraparser::toXml(c.oracle));
    EXPECT_FALSE(t.XmlToPostgres()) << c.oracle;
    EXPECT_NE(t.FPGOutput.text().find(c.marker), std::string::npos) << c.oracle << "\n" << t.FPGOutput.text();
    EXPECT_EQ(t.Markers().count(), 1) << c.oracle;
  }
}

// Ordinary package bodies: nested routines, forward declarations, collection and record types, and the types
// without a PostgreSQL name of the same spelling.
TEST(OraToPGRulesTest, RoutinesTypesAndDeclarationsOfAPackageBody) {
  const Texts t = translate(
      "PACKAGE BODY pk AS\n"
      "  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
      "  TYPE r_doc IS RECORD (id NUMBER(10), nume VARCHAR2(30));\n"
      "  PROCEDURE later(p IN NUMBER);\n"
      "  FUNCTION f(p_raw IN RAW, p_blob IN BLOB, p_x IN XMLTYPE) RETURN BINARY_INTEGER IS\n"
      "    v_ids t_ids;\n"
      "    v_doc r_doc;\n"
      "    FUNCTION twice(n NUMBER) RETURN NUMBER IS\n"
      "    BEGIN\n"
      "      RETURN n * 2;\n"
      "    END;\n"
      "    v_after NVARCHAR2(10);\n"
      "  BEGIN\n"
      "    RETURN twice(length(p_raw));\n"
      "  END f;\n"
      "  PROCEDURE later(p IN NUMBER) IS BEGIN NULL; END;\n"
      "END pk;\n");
  EXPECT_EQ(t.pg,
            // The record type is made as declared, replacing one an earlier translation made with other fields.
            "DO $kvz$ DECLARE kvz_old regclass := to_regclass(quote_ident(current_schema()) || '.r_doc'); kvz_f text; "
            "BEGIN CREATE TYPE kvz_new_r_doc AS (id numeric(10), nume varchar(30)); IF kvz_old IS NOT NULL THEN "
            "IF NOT EXISTS ((SELECT attnum, attname, atttypid, atttypmod FROM pg_attribute WHERE attrelid = kvz_old "
            "AND attnum > 0 AND NOT attisdropped) EXCEPT (SELECT attnum, attname, atttypid, atttypmod FROM pg_attribute "
            "WHERE attrelid = 'kvz_new_r_doc'::regclass AND attnum > 0 AND NOT attisdropped)) AND NOT EXISTS ((SELECT "
            "attnum, attname, atttypid, atttypmod FROM pg_attribute WHERE attrelid = 'kvz_new_r_doc'::regclass AND "
            "attnum > 0 AND NOT attisdropped) EXCEPT (SELECT attnum, attname, atttypid, atttypmod FROM pg_attribute "
            "WHERE attrelid = kvz_old AND attnum > 0 AND NOT attisdropped)) THEN DROP TYPE kvz_new_r_doc; RETURN; "
            "END IF; DROP TYPE r_doc; END IF; ALTER TYPE kvz_new_r_doc RENAME TO r_doc; END $kvz$;\r\n"
            // PL/SQL's 32-bit integer, which a value past its range overflows.
            "DO $kvz$ BEGIN CREATE DOMAIN kvz_pls_integer AS numeric(38) CONSTRAINT kvz_pls_integer_range CHECK "
            "(VALUE BETWEEN -2147483648 AND 2147483647); EXCEPTION WHEN duplicate_object OR unique_violation THEN "
            "NULL; END $kvz$;\r\n"
            // The nested function comes first, named after its parent.
            "\r\n\r\nCREATE OR REPLACE FUNCTION f_twice\r(KVZ_Result INOUT numeric,n INOUT numeric) AS\r\n$BODY$\r\n"
            "begin\r\nKVZ_Result :=  n * 2;\r\nRETURN;\r\nend;\r\n$BODY$\r\nLANGUAGE plpgsql VOLATILE\r\nCOST 100;\r\n"
            "\r\n\r\n"
            "\r\n\r\nCREATE OR REPLACE FUNCTION f\r(KVZ_Result INOUT kvz_pls_integer,p_raw INOUT bytea,"
            "p_blob INOUT bytea,p_x INOUT xml) AS\r\n$BODY$\r\nDECLARE\r\nv_ids jsonb := '{}';\r\nv_doc r_doc;\r\n"
            "v_after varchar(10);\r\n"
            "begin\r\nKVZ_Result :=  (SELECT f_twice.KVZ_RESULT FROM f_twice(NULL,length(p_raw)));\r\nRETURN;\r\n"
            "end;\r\n$BODY$\r\nLANGUAGE plpgsql VOLATILE\r\nCOST 100;\r\n\r\n\r\n"
            // The forward declaration wrote nothing; the definition writes the function.
            "\r\n\r\nCREATE OR REPLACE FUNCTION later\r\n(p IN numeric) RETURNS void AS\r\n$BODY$\r\nbegin\r\n"
            "NULL;\r\nend;\r\n$BODY$\r\nLANGUAGE plpgsql VOLATILE\r\nCOST 100;\r\n\r\n\r\n");
}

// A nested function's assignment could not reach its parent's variable: its call stands in an expression.
TEST(OraToPGRulesTest, ANestedFunctionAssigningItsParentsVariableIsMarked) {
  const Texts t = translate(
      "PROCEDURE outer_p IS\n  v_total NUMBER := 0;\n  FUNCTION add_one RETURN NUMBER IS\n  BEGIN\n"
      "    v_total := v_total + 1;\n    RETURN v_total;\n  END;\nBEGIN\n  v_total := add_one;\nEND;\n",
      false);
  EXPECT_NE(t.pg.find("--<nested routine reading v_total of the routine around it> line 5"), std::string::npos)
      << t.pg;
}

TEST(OraToPGRulesTest, OracleTypesAndTheirPostgreSQLNames) {
  const std::pair<const char*, const char*> types[] = {
      {"RAW(16)", "bytea"},          {"LONG RAW", "bytea"},       {"BLOB", "bytea"},
      {"BINARY_INTEGER", "numeric(38)"}, {"SIMPLE_INTEGER", "numeric(38)"}, {"NVARCHAR2(20)", "varchar(20)"},
      {"NCLOB", "text"},             {"BINARY_DOUBLE", "double precision"}, {"BINARY_FLOAT", "real"},
      {"XMLTYPE", "xml"},            {"SYS.XMLTYPE", "xml"},      {"LONG", "text"},
      {"TIMESTAMP WITH LOCAL TIME ZONE", "timestamptz"}, {"INTERVAL DAY TO SECOND", "interval"},
      {"NCHAR(2)", "CHAR(2)"},
      // PL/SQL's other names of its types, as its STANDARD package declares them.
      {"STRING(10)", "varchar(10)"}, {"STRING", "varchar"}, {"VARCHAR(5 CHAR)", "varchar(5)"},
      {"CHARACTER VARYING(7)", "varchar(7)"}, {"NATIONAL CHAR VARYING(3)", "varchar(3)"},
      {"NATIONAL CHARACTER(2)", "char(2)"}, {"DECIMAL", "numeric(38)"}, {"DEC(5,2)", "numeric(5,2)"},
      {"NUMERIC", "numeric(38)"}, {"NUMERIC(4)", "numeric(4)"}, {"INT", "numeric(38)"}, {"FLOAT", "numeric"},
      {"DOUBLE PRECISION", "numeric"}, {"SIMPLE_DOUBLE", "double precision"}, {"SIMPLE_FLOAT", "real"},
      {"NATURALN", "numeric(38)"}, {"SIGNTYPE", "numeric(38)"}, {"STRING_LIST_T", "STRING_LIST_T"},
      {"INTERVAL_T", "INTERVAL_T"}};
  for (const auto& [in, out] : types) EXPECT_EQ(OraTypeToPG(in), out) << in;
  // BFILE has no PostgreSQL counterpart: marked.
  const Texts t = translate("FUNCTION f(b BFILE) RETURN NUMBER IS BEGIN RETURN 1; END;", false);
  EXPECT_NE(t.pg.find("--<BFILE type>"), std::string::npos) << t.pg;
}

// Every way the grammar nests is bounded: deep text is refused with the nesting error, never by the stack.
TEST(OraParserTest, EveryKindOfNestingIsBounded) {
  const auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::function<std::string(int)> kinds[] = {
      [&](int n) { return "SELECT " + repeat("(", n) + "1" + repeat(")", n) + " FROM dual"; },
      [&](int n) { return repeat("BEGIN ", n) + "NULL; " + repeat("END; ", n); },
      [&](int n) { return repeat("PROCEDURE p IS ", n) + repeat("BEGIN NULL; END; ", n); },
      [&](int n) { return "x := " + repeat("- ", n) + "1;"; },
      [&](int n) { return "x := " + repeat("NOT ", n) + "1;"; },
      [&](int n) { return "x := " + repeat("CONNECT_BY_ROOT ", n) + "1;"; },
      [&](int n) { return "SELECT 1 FROM dual WHERE " + repeat("EXISTS (SELECT 1 FROM dual WHERE ", n) + "1 = 1" +
                          repeat(")", n); },
      [&](int n) { return "x := " + repeat("CASE WHEN a THEN ", n) + "1" + repeat(" END", n) + ";"; },
      [&](int n) { return repeat("IF a THEN ", n) + "NULL;" + repeat(" END IF;", n); },
      [&](int n) { return "p(" + repeat("f(", n) + "1" + repeat(")", n) + ");"; },
  };
  for (const auto& kind : kinds) {
    EXPECT_NO_THROW(kvz::oraparser::toXml(kind(60))) << kind(2);
    for (const int depth : {300, 100000}) {
      try {
        kvz::oraparser::toXml(kind(depth));
        ADD_FAILURE() << "no error for " << kind(2);
      } catch (const kvz::oraparser::ParseError& e) {
        EXPECT_EQ(e.reason(), "nesting deeper than 255 levels") << kind(2);
      }
    }
  }
}

// The expression analysers' own forms: PRIOR with its blank, CASE lines, and known package getters read as settings.
TEST(OraToPGRulesTest, ExpressionAnalysers) {
  EXPECT_NE(translate("SELECT t.id FROM t, u WHERE t.k = u.k START WITH t.id = 1 CONNECT BY PRIOR t.id = t.parent_id",
                      false)
                .pg.find("prior t.id ="),
            std::string::npos);
  // A CASE whose WHEN clauses are all empty writes CASE, its ELSE and END.
  EXPECT_EQ(walk("<r><statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement><expression "
                 "expr_type=\"case_t\"><case_expr><when_then_clause/><else_expression expr_type=\"simple_constant_t\">"
                 "<constant_expr><literal><value>0</value></literal></constant_expr></else_expression></case_expr>"
                 "</expression></plsql_basic_statement></statement></r>")
                .pg,
            "CASE \r\n ELSE 0\r\n END ;\r\n");
  TOracleToPostGre t;
  t.SkemaOraZederi = "ZEDERI";
  t.FFunctii->appendRecord({"ZEDERI", "PKG_GLOBALS", "GETANLUCRU", "GetAnLucru", 0, 2, "FUNCTION", 1,
                            pf::rtl::Value::null(), pf::rtl::Value::null()});
  t.FFunctii->appendRecord({"ZEDERI", "PKG_X", "GET_COD_ART", "Get_Cod_Art", 0, 2, "FUNCTION", 0,
                            pf::rtl::Value("COD_ART"), pf::rtl::Value("VARCHAR2(20)")});
  t.FFunctii->appendRecord({"ZEDERI", "PKG_X", "GETNR", "GetNr", 0, 2, "FUNCTION", 0, pf::rtl::Value("NR"),
                            pf::rtl::Value("NUMBER")});
  t.SetXmlText(kvz::oraparser::toXml("v := PKG_GLOBALS.GETANLUCRU;\nw := pkg_x.get_cod_art;\nn := pkg_x.getnr;"));
  ASSERT_TRUE(t.XmlToPostgres());
  EXPECT_EQ(t.FPGOutput.text(),
            "v := current_setting('PKG_GLOBALS.ANLUCRU', true)::numeric;\r\n"
            "w := current_setting('PKG_X.COD_ART', true);\r\nn := current_setting('PKG_X.NR', true)::numeric;\r\n");
}

// A routine declared in an anonymous block is written before the block, in the session's temporary schema, where
// only the block calls it; it is dropped after the block.
TEST(OraToPGRulesTest, ARoutineOfABlockIsWrittenBeforeIt) {
  const Texts t = translate("DECLARE\n  FUNCTION twice(n NUMBER) RETURN NUMBER IS BEGIN RETURN n * 2; END;\nBEGIN\n"
                            "  p(twice(2));\nEND;");
  EXPECT_EQ(t.pg.rfind("\r\n\r\nCREATE OR REPLACE FUNCTION pg_temp.twice\r(KVZ_Result INOUT numeric,n INOUT numeric) AS",
                       0),
            0u)
      << t.pg;
  EXPECT_NE(t.pg.find("COST 100;\r\n\r\n\r\nDO $$\r\nDECLARE\r\nBEGIN \r\n"
                      "PERFORM p((SELECT twice.KVZ_RESULT FROM pg_temp.twice(NULL,2)));"),
            std::string::npos)
      << t.pg;
  EXPECT_NE(t.pg.find("END $$;\r\nDO $kvz_drop$ DECLARE r regprocedure; BEGIN FOR r IN SELECT p.oid FROM pg_proc p "
                      "WHERE p.pronamespace = pg_my_temp_schema() AND p.proname IN ('twice') LOOP EXECUTE "
                      "'DROP ROUTINE ' || r; END LOOP; END $kvz_drop$;"),
            std::string::npos)
      << t.pg;
}

// Exceptions: a user exception has an SQLSTATE of its own for RAISE and its handler, predefined ones their
// PostgreSQL names; RAISE_APPLICATION_ERROR and DBMS_OUTPUT.PUT_LINE become RAISE statements, the line after
// any text PUT began.
// In a handled block a subtransaction is opened around each statement that may change data, together with the
// statements before it that change none; a run of those at the end has one of its own; a compound statement that
// changes no data rides whole in one. Conditions and bounds that can fail are read in one before their statement.
TEST(OraToPGRulesTest, AHandledBlockOpensARegionPerChangeOnly) {
  struct Case {
    const char* name;
    std::string body;
    int regions;
  };
  const Case cases[] = {
      {"a loop of assignments", "FOR k IN 1..n LOOP\n  v := v + k;\n  w := w * 2;\nEND LOOP;", 1},
      {"branches of assignments and reads",
       "IF v > 1 THEN\n  w := 1;\nELSIF v / w > 2 THEN\n  SELECT COUNT(*) INTO w FROM t;\nELSE\n  w := 3;\nEND IF;\n"
       "CASE v WHEN 1 THEN w := 0; ELSE NULL; END CASE;",
       1},
      {"a WHILE loop reading", "WHILE v < 10 LOOP\n  SELECT COUNT(*) INTO w FROM t;\n  v := v + w;\nEND LOOP;", 1},
      {"assignments riding with the insert after them", "v := 1;\nw := v + 1;\nINSERT INTO t VALUES (v);\nv := 2;", 2},
      {"a loop of inserts, its bounds variables", "FOR k IN 1..n LOOP\n  v := k;\n  INSERT INTO t VALUES (v);\nEND LOOP;",
       2},
      {"a loop of inserts under a condition that cannot fail",
       "FOR k IN 1..10 LOOP\n  IF k > v THEN\n    INSERT INTO t VALUES (k);\n  END IF;\n  EXIT WHEN k = w;\nEND LOOP;", 1},
      {"a loop of inserts under a condition that can",
       "FOR k IN 1..10 LOOP\n  IF MOD(k, 2) = 0 THEN\n    INSERT INTO t VALUES (k);\n  END IF;\nEND LOOP;", 2},
      {"a WHILE loop of updates",
       "WHILE v / w < 10 LOOP\n  v := v + 1;\n  UPDATE t SET a = v;\n  w := w + 1;\nEND LOOP;", 2},
  };
  for (const Case& c : cases) {
    const Texts t = translate("DECLARE\n  n NUMBER := 3;\n  v NUMBER := 0;\n  w NUMBER := 1;\nBEGIN\n" + c.body +
                              "\nEXCEPTION\n  WHEN OTHERS THEN\n    NULL;\nEND;");
    int regions = 0;
    for (auto p = t.pg.find("EXCEPTION WHEN OTHERS THEN GET STACKED"); p != std::string::npos;
         p = t.pg.find("EXCEPTION WHEN OTHERS THEN GET STACKED", p + 1))
      ++regions;
    EXPECT_EQ(regions, c.regions) << c.name << "\n" << t.pg;
  }
}

TEST(OraToPGRulesTest, ExceptionsAndOraclesOwnProcedures) {
  const Texts t = translate(
      "DECLARE\n  e_late EXCEPTION;\nBEGIN\n  IF x > 1 THEN RAISE e_late; END IF;\n  RAISE ZERO_DIVIDE;\n"
      "  DBMS_OUTPUT.PUT_LINE('n=' || x);\n  RAISE_APPLICATION_ERROR(-20001, 'too late');\n"
      "EXCEPTION\n  WHEN e_late OR DUP_VAL_ON_INDEX THEN NULL;\nEND;");
  // None of them changes data: one region, its statements of both kinds.
  EXPECT_EQ(t.pg,
            "DO $$\r\nDECLARE\r\n" + KeptErrors(1, " kvz_pl1 boolean;") + "BEGIN \r\n<<kvz_try1>>\r\nBEGIN\r\n" +
                ProtectedMixed(Plsql(true) + "IF  x > 1\r\nTHEN  \r\n" + Plsql(false) +
                               "RAISE EXCEPTION USING ERRCODE = 'UE001', MESSAGE = 'e_late';\r\nEND IF;\r\n" +
                               Plsql(false) + "RAISE division_by_zero;\r\n" + Plsql(false) +
                               "IF current_setting('kvz_dbms_output.disabled', true) IS DISTINCT FROM '1' THEN "
                               "RAISE NOTICE '%', coalesce(current_setting('kvz_dbms_output.line', true), '') || "
                               "'n=' || coalesce(" + AsOracleText("x") + ",''); IF current_setting("
                               "'kvz_dbms_output.line', true) <> '' THEN PERFORM set_config('kvz_dbms_output.line', "
                               "'', false); END IF; END IF;\r\n" + Plsql(false) +
                               "RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'too late', DETAIL = 'ORA' || "
                               "(-20001)::text;\r\n") +
                HandlersChosen() + "EXCEPTION WHEN SQLSTATE 'UE001' OR unique_violation THEN\r\nNULL;\r\n"
                "END;\r\nEND IF;\r\nEND $$;\r\n");
  EXPECT_NE(t.ora.find("e_late EXCEPTION;"), std::string::npos);
}

// Forms PostgreSQL writes the same way or with a function of its own.
TEST(OraToPGRulesTest, CommonFormsOfOrdinaryCode) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const Case cases[] = {
      {"BEGIN FOR i IN 1..3 LOOP CONTINUE WHEN i = 2; NULL; END LOOP; END;",
       "DO $$\r\nBEGIN \r\nFOR i IN 1..3 LOOP\r\nCONTINUE WHEN  i = 2;\r\nNULL;\r\nEND LOOP;\r\nEND $$;"},
      {"BEGIN UPDATE t SET n = 1 WHERE id IS NULL RETURNING n INTO v; END;",
       "DO $$\r\nBEGIN \r\nUPDATE t\r\nSET\r\nn = 1\r\nWHERE\r\nid IS NULL \r\n\r\nRETURNING n INTO v;\r\nEND $$;"},
      {"SELECT a FROM t WHERE d > SYSDATE - INTERVAL '7' DAY ORDER BY a FETCH FIRST 5 ROWS ONLY",
       "--<comparison with a date of a value of unknown type: d> line 1\r\n"
       "SELECT a\r\nFROM t\r\nWHERE \r\n   d > date_trunc('second', statement_timestamp()::timestamp) - INTERVAL '7' DAY\r\nORDER BY \r\n  a \r\n"
       "FETCH FIRST 5 ROWS ONLY;"},
      {"p(NVL2(a, 'y', 'n'), ADD_MONTHS(d, 2));",
       "PERFORM p(CASE WHEN a IS NOT NULL THEN 'y' ELSE 'n' END, (CASE WHEN EXTRACT(DAY FROM (d)::timestamp + "
       "interval '1 day') = 1 THEN date_trunc('month', ((d)::timestamp + trunc((2)::numeric) * interval '1 month')) + "
       "interval '1 month - 1 day' + ((d)::timestamp - date_trunc('day', (d)::timestamp)) ELSE ((d)::timestamp + "
       "trunc((2)::numeric) * interval '1 month') END));"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateCase(c.oracle, c.pg).pg, std::string(c.pg) + "\r\n") << c.oracle;
  // Transaction control inside a routine is recognised and marked.
  const Texts t = translate("BEGIN\n  SAVEPOINT s1;\n  ROLLBACK TO SAVEPOINT s1;\nEND;", false);
  EXPECT_NE(t.pg.find("--<SAVEPOINT inside PL/pgSQL (a BEGIN ... EXCEPTION block stands in its place)> line 2"),
            std::string::npos)
      << t.pg;
}

// A block standing alone runs in PostgreSQL only as DO; its declarations stay, and the dollar tag is one its text
// does not hold.
TEST(OraToPGRulesTest, ABlockStandingAloneBecomesADoBlock) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const Case cases[] = {
      // t may hold a column v, which Oracle reads first.
      {"DECLARE v NUMBER := 2; BEGIN UPDATE t SET n = v; END;",
       "DO $$\r\n#variable_conflict use_column\r\nDECLARE\r\nv numeric := 2;\r\nBEGIN \r\nUPDATE t\r\nSET\r\nn = v\r\n;\r\n"
       "END $$;"},
      {"BEGIN p('a$$b'); END;", "DO $kvz1$\r\nBEGIN \r\nPERFORM p('a$$b');\r\nEND $kvz1$;"},
      {"BEGIN p('$$'); p('$kvz1$'); END;",
       "DO $kvz2$\r\nBEGIN \r\nPERFORM p('$$');\r\nPERFORM p('$kvz1$');\r\nEND $kvz2$;"},
      // Two blocks of one script are two DO blocks.
      {"BEGIN NULL; END;\n/\nBEGIN p(1); END;\n/",
       "DO $$\r\nBEGIN \r\nNULL;\r\nEND $$;\r\nDO $$\r\nBEGIN \r\nPERFORM p(1);\r\nEND $$;"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateCase(c.oracle, c.pg).pg, std::string(c.pg) + "\r\n") << c.oracle;
  // A block inside a routine stays a block.
  EXPECT_EQ(translate("PROCEDURE p IS BEGIN BEGIN NULL; END; END;").pg.find("DO $"), std::string::npos);
}

// Oracle's date arithmetic counts days: a date with a number of days becomes an interval sum, two dates their
// distance in days; TRUNC, LAST_DAY and MONTHS_BETWEEN of a date have PostgreSQL forms. Only what the text shows to
// be a date is treated as one; a date with an operand of unknown type is marked.
TEST(OraToPGRulesTest, DateArithmeticAndDateFunctions) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const std::string Declare = "FUNCTION f(d DATE, n NUMBER, d2 DATE) RETURN DATE IS BEGIN ";
  const Case cases[] = {
      {"RETURN SYSDATE - 1;", "((SELECT date_trunc('second', clock_timestamp()::timestamp)) - (1) * interval '1 day')"},
      {"RETURN SYSDATE + n / 2;", "((SELECT date_trunc('second', clock_timestamp()::timestamp)) + (n / 2::numeric(1000,40)) * interval '1 day')"},
      {"RETURN d + LENGTH(n) / (n - 1);",
       "(d + (LENGTH(regexp_replace(trim_scale((n)::numeric)::text, '^(-?)0\\.', '\\1.')) / (  n - 1) ::numeric(1000,40)) * "
       "interval '1 day')"},
      {"RETURN SYSDATE + 1 / 24;", "((SELECT date_trunc('second', clock_timestamp()::timestamp)) + (1::numeric(1000,40) / 24) * interval '1 day')"},
      {"RETURN d - 30/1440;", "(d - (30::numeric(1000,40) / 1440) * interval '1 day')"},
      {"RETURN d + 1;", "(d + (1) * interval '1 day')"},
      {"RETURN d - 0.5;", "(d - (0.5) * interval '1 day')"},
      {"RETURN d + n;", "(d + (n) * interval '1 day')"},
      {"RETURN 2 + d;", "((2) * interval '1 day' + d)"},
      {"RETURN d - d2;", "trim_scale(EXTRACT(EPOCH FROM (d)::timestamp - (d2)::timestamp) / 86400)"},
      {"RETURN SYSDATE - INTERVAL '7' DAY;", "(SELECT date_trunc('second', clock_timestamp()::timestamp)) - INTERVAL '7' DAY"},
      {"RETURN TRUNC(d);", "DATE_TRUNC('DAY',d)"},
      {"RETURN TRUNC(d, 'MM');", "DATE_TRUNC('month',d)"},
      {"RETURN TRUNC(SYSDATE, 'YYYY');", "DATE_TRUNC('year',(SELECT date_trunc('second', clock_timestamp()::timestamp)))"},
      {"RETURN TRUNC(SYSDATE) - 1;", "(DATE_TRUNC('DAY',(SELECT date_trunc('second', clock_timestamp()::timestamp))) - (1) * interval '1 day')"},
      {"RETURN TRUNC(n);", "TRUNC(n)"},
      {"RETURN TRUNC(n, 2);", "TRUNC(n, 2)"},
      {"RETURN ROUND(d);", "date_trunc('day', (d)::timestamp + interval '12 hours')"},
      {"RETURN ROUND(d, 'MM');", "date_trunc('month', (d)::timestamp - interval '15 days' + interval '1 month')"},
      {"RETURN ROUND(SYSDATE, 'YEAR');", "date_trunc('year', ((SELECT date_trunc('second', clock_timestamp()::timestamp)))::timestamp + interval '6 months')"},
      {"RETURN TRUNC(x.created, 'Q');", "DATE_TRUNC('quarter',x.created)"},
      // A DATE keeps its time of day: LAST_DAY keeps it as Oracle does.
      {"RETURN LAST_DAY(d);",
       "(date_trunc('month', (d)::timestamp) + interval '1 month - 1 day' + ((d)::timestamp - date_trunc('day', "
       "(d)::timestamp)))"},
      {"RETURN LAST_DAY(SYSDATE);",
       "(date_trunc('month', ((SELECT date_trunc('second', clock_timestamp()::timestamp)))::timestamp) + interval '1 month - 1 day' + "
       "(((SELECT date_trunc('second', clock_timestamp()::timestamp)))::timestamp - date_trunc('day', ((SELECT date_trunc('second', clock_timestamp()::timestamp)))::timestamp)))"},
      {"RETURN ADD_MONTHS(d, n) + 1;",
       "((CASE WHEN EXTRACT(DAY FROM (d)::timestamp + interval '1 day') = 1 THEN date_trunc('month', ((d)::timestamp "
       "+ trunc((n)::numeric) * interval '1 month')) + interval '1 month - 1 day' + ((d)::timestamp - "
       "date_trunc('day', (d)::timestamp)) ELSE ((d)::timestamp + trunc((n)::numeric) * interval '1 month') "
       "END) + (1) * interval '1 day')"},
      {"RETURN TO_DATE('31.01.2024 13:45', 'DD.MM.YYYY HH24:MI');",
       "to_timestamp('31.01.2024 13:45', 'DD.MM.YYYY HH24:MI')::timestamp(0)"},
      {"RETURN TO_TIMESTAMP('31.01.2024 01:45:09,5 PM', 'DD.MM.RRRR HH:MI:SSXFF3 AM');",
       "to_timestamp('31.01.2024 01:45:09,5 PM', 'DD.MM.YYYY HH:MI:SS.US AM')::timestamp"},
      {"RETURN TO_TIMESTAMP_TZ('31.01.2024 13:45:09.25', 'DD.MM.YYYY HH24:MI:SS.FF');",
       "to_timestamp('31.01.2024 13:45:09.25', 'DD.MM.YYYY HH24:MI:SS.US')"},
      {"RETURN LOCALTIMESTAMP;", "(SELECT clock_timestamp()::timestamp)"},
      {"RETURN LOCALTIMESTAMP + n;",
       "(date_trunc('second', ((SELECT clock_timestamp()::timestamp))::timestamp) + (n) * interval '1 day')"},
  };
  for (const auto& c : cases) {
    const std::string pg = translate(Declare + c.oracle + " END;").pg;
    EXPECT_NE(pg.find("KVZ_Result :=  " + std::string(c.pg) + ";"), std::string::npos) << c.oracle << "\n" << pg;
  }
  const std::string months = translate(Declare + "RETURN MONTHS_BETWEEN(d, d2); END;").pg;
  EXPECT_NE(months.find("KVZ_Result :=  ((EXTRACT(YEAR FROM (d)::timestamp) - EXTRACT(YEAR FROM (d2)::timestamp)) * 12"),
            std::string::npos)
      << months;
  // Compared with a number, date - x is a distance of dates; compared with a date, date - x moves by days.
  EXPECT_NE(translate("SELECT ename FROM emp WHERE SYSDATE - hiredate > 365").pg.find(
                "trim_scale(EXTRACT(EPOCH FROM (date_trunc('second', statement_timestamp()::timestamp))::timestamp - "
                "(hiredate)::timestamp) / 86400) > 365"),
            std::string::npos);
  EXPECT_NE(translate(Declare + "IF d > SYSDATE - x THEN RETURN d; END IF; RETURN d2; END;")
                .pg.find("d > ((SELECT date_trunc('second', clock_timestamp()::timestamp)) - (x) * interval '1 day')"),
            std::string::npos);
  EXPECT_NE(translate("SELECT id FROM t WHERE SYSDATE + t.days > 5", false)
                .pg.find("--<date arithmetic with a value of unknown type: SYSDATE + t.days>"),
            std::string::npos);
  // A value of unknown type with a date: a number of days or a date, the text does not tell.
  for (const char* unknown : {"RETURN SYSDATE - x;", "RETURN d + t.k;"}) {
    const Texts t = translate(Declare + unknown + " END;", false);
    EXPECT_NE(t.pg.find("--<date arithmetic with a value of unknown type: "), std::string::npos) << t.pg;
  }
  EXPECT_NE(translate(Declare + "RETURN ROUND(d, 'Q'); END;", false).pg.find("--<ROUND of a date to the format 'Q'>"),
            std::string::npos);
  // A format TRUNC has no PostgreSQL field for.
  EXPECT_NE(translate(Declare + "RETURN TRUNC(d, 'W'); END;", false).pg.find("--<TRUNC of a date to the format 'W'>"),
            std::string::npos);
  // A label PostgreSQL takes only after AS.
  EXPECT_NE(translate("SELECT TRUNC(created, 'MM') month, n year FROM t").pg.find(
                "SELECT DATE_TRUNC('month',created) AS MONTH, n AS YEAR"),
            std::string::npos);
  // TRUNC of a column compared with a date cuts a date; alone, a date or a number, it is cut as the type the server
  // holds it of when it runs.
  EXPECT_NE(translate("SELECT id FROM t WHERE TRUNC(created) < TRUNC(SYSDATE)").pg.find(
                "DATE_TRUNC('DAY',created) < DATE_TRUNC('DAY',date_trunc('second', statement_timestamp()::timestamp))"),
            std::string::npos);
  EXPECT_NE(translate("SELECT id FROM t WHERE d = TRUNC(created)").pg.find("d = kvz_trunc(created)"),
            std::string::npos);
  // Arithmetic without a date is left as it is.
  EXPECT_NE(translate(Declare + "RETURN n - x; END;").pg.find("KVZ_Result :=  n - x;"), std::string::npos);
}

// A hierarchical query on one table whose links are PRIOR equalities becomes a recursive query standing for the
// table: LEVEL is its level, each path visits a row once; other shapes keep their marker.
TEST(OraToPGRulesTest, HierarchicalQueriesBecomeRecursiveQueries) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const Case cases[] = {
      {"SELECT LEVEL, e.ename FROM emp e WHERE e.sal > 0 START WITH mgr IS NULL "
       "CONNECT BY NOCYCLE PRIOR e.empno = mgr AND LEVEL <= 3 ORDER BY ename",
       "--<comparison with a number of a value of unknown type: e.sal> line 1\r\n"
       "SELECT kvz_level, e.ename\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT e.*, 1 AS kvz_level FROM emp e WHERE mgr "
       "IS NULL  UNION ALL SELECT kvz_c.*, kvz_p.kvz_level + 1 FROM emp kvz_c JOIN kvz_tree kvz_p ON kvz_p.empno = "
       "kvz_c.mgr AND kvz_p.kvz_level + 1 <= 3) CYCLE empno SET kvz_cycle USING kvz_path SELECT * FROM kvz_tree WHERE "
       "NOT kvz_cycle) e\r\nWHERE \r\n   e.sal > 0\r\nORDER BY \r\n  ename ;"},
      {"SELECT ename FROM emp START WITH empno = 1 CONNECT BY mgr = PRIOR empno",
       "--<comparison with a number of a value of unknown type: empno> line 1\r\n"
       "SELECT ename\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT emp.*, 1 AS kvz_level FROM emp WHERE  empno = 1 UNION "
       "ALL SELECT kvz_c.*, kvz_p.kvz_level + 1 FROM emp kvz_c JOIN kvz_tree kvz_p ON kvz_p.empno = kvz_c.mgr) CYCLE "
       "empno SET kvz_cycle USING kvz_path SELECT * FROM kvz_tree WHERE NOT kvz_cycle) emp;"},
      {"SELECT SYS_CONNECT_BY_PATH(ename, '/') p FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
       "SELECT kvz_path1 P\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT emp.*, 1 AS kvz_level, '/' || "
       "coalesce((emp.ename)::text, '') AS kvz_path1 FROM emp WHERE mgr IS NULL  UNION ALL SELECT kvz_c.*, "
       "kvz_p.kvz_level + 1, kvz_p.kvz_path1 || '/' || coalesce((kvz_c.ename)::text, '') FROM emp kvz_c JOIN "
       "kvz_tree kvz_p ON kvz_p.empno = kvz_c.mgr) CYCLE empno SET kvz_cycle USING kvz_path SELECT * FROM kvz_tree "
       "WHERE NOT kvz_cycle) emp;"},
      {"SELECT CONNECT_BY_ROOT ename boss, ename FROM emp e START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
       "SELECT kvz_root1 BOSS, ename\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT e.*, 1 AS kvz_level, e.ename AS "
       "kvz_root1 FROM emp e WHERE mgr IS NULL  UNION ALL SELECT kvz_c.*, kvz_p.kvz_level + 1, kvz_p.kvz_root1 FROM "
       "emp kvz_c JOIN kvz_tree kvz_p ON kvz_p.empno = kvz_c.mgr) CYCLE empno SET kvz_cycle USING kvz_path SELECT * "
       "FROM kvz_tree WHERE NOT kvz_cycle) e;"},
      {"SELECT ename FROM emp e START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY e.sal, ename",
       "SELECT ename\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT e.*, 1 AS kvz_level, ARRAY[ROW(e.sal, e.ename, e.ctid)] "
       "AS kvz_order FROM emp e WHERE mgr IS NULL  UNION ALL SELECT kvz_c.*, kvz_p.kvz_level + 1, kvz_p.kvz_order || "
       "ROW(kvz_c.sal, kvz_c.ename, kvz_c.ctid) FROM emp kvz_c JOIN kvz_tree kvz_p ON kvz_p.empno = kvz_c.mgr) CYCLE "
       "empno SET kvz_cycle USING kvz_path SELECT * FROM kvz_tree WHERE NOT kvz_cycle) e\r\nORDER BY \r\n  "
       "e.kvz_order;"},
      {"SELECT ename FROM emp WHERE CONNECT_BY_ISLEAF = 1 START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr AND "
       "LEVEL <= 3",
       "SELECT ename\r\nFROM (WITH RECURSIVE kvz_tree AS (SELECT emp.*, 1 AS kvz_level FROM emp WHERE mgr IS NULL  "
       "UNION ALL SELECT kvz_c.*, kvz_p.kvz_level + 1 FROM emp kvz_c JOIN kvz_tree kvz_p ON kvz_p.empno = kvz_c.mgr AND "
       "kvz_p.kvz_level + 1 <= 3) CYCLE empno SET kvz_cycle USING kvz_path SELECT *, CASE WHEN EXISTS (SELECT 1 FROM "
       "emp kvz_l WHERE kvz_tree.empno = kvz_l.mgr AND kvz_tree.kvz_level + 1 <= 3) THEN 0 ELSE 1 END AS kvz_isleaf "
       "FROM kvz_tree WHERE NOT kvz_cycle) emp\r\nWHERE \r\n   kvz_isleaf = 1;"},
      {"SELECT LEVEL n FROM dual CONNECT BY LEVEL <= 5",
       "SELECT kvz_level N\r\nFROM generate_series(1, GREATEST((5), 1)) kvz_tree(kvz_level);"},
      {"SELECT LEVEL FROM dual CONNECT BY LEVEL < n",
       "--<comparison with a number of a value of unknown type: n> line 1\r\n"
       "SELECT kvz_level\r\nFROM generate_series(1, GREATEST(CEIL((n)::numeric) - 1, 1)) kvz_tree(kvz_level);"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateCase(c.oracle, c.pg).pg, std::string(c.pg) + "\r\n") << c.oracle;
  const char* const marked[] = {
      "SELECT * FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
      "SELECT ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY ename DESC",
      "SELECT ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr ORDER SIBLINGS BY UPPER(ename)",
      "SELECT CONNECT_BY_ISCYCLE FROM emp START WITH mgr IS NULL CONNECT BY NOCYCLE PRIOR empno = mgr",
      "SELECT SYS_CONNECT_BY_PATH(d.dname, '/') FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
      "SELECT e.ename FROM emp e JOIN dept d ON d.deptno = e.deptno CONNECT BY PRIOR e.empno = e.mgr",
      "SELECT ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr OR sal > 0",
      "SELECT ename FROM emp CONNECT BY PRIOR empno > mgr",
  };
  for (const char* m : marked) {
    const Texts t = translate(m, false);
    EXPECT_NE(t.pg.find("--<CONNECT BY of a shape without a recursive query> line 1"), std::string::npos) << m;
  }
  // CONNECT_BY_ROOT outside a hierarchical query has nothing to stand for.
  EXPECT_NE(translate("SELECT CONNECT_BY_ROOT ename FROM emp", false).pg.find("/*<CONNECT_BY_ROOT>*/"),
            std::string::npos);
}

// INSERT ALL and INSERT FIRST read their query once and insert into each target the rows its branch chooses.
TEST(OraToPGRulesTest, MultiTableInsertsBecomeOneStatement) {
  struct Case {
    const char* oracle;
    const char* pg;
  };
  const Case cases[] = {
      {"INSERT ALL INTO a (id, n) VALUES (empno, sal) INTO b VALUES (empno, mgr) SELECT empno, sal, mgr FROM emp "
       "WHERE sal > 0",
       "--<comparison with a number of a value of unknown type: sal> line 1\r\n"
       "WITH kvz_source AS MATERIALIZED (\r\nSELECT empno, sal, mgr\r\nFROM emp\r\nWHERE \r\n   sal > 0\r\n),\r\n"
       "kvz_insert1 AS (INSERT INTO a (id, n) SELECT empno, sal FROM kvz_source)\r\n"
       "INSERT INTO b SELECT empno, mgr FROM kvz_source;"},
      {"INSERT ALL WHEN sal > 100 THEN INTO big (id) VALUES (empno) WHEN sal > 10 THEN INTO mid (id) VALUES (empno) "
       "ELSE INTO small SELECT empno, sal FROM emp",
       // The conditions read the query's column sal, as the query's own WHERE does: of a kind nothing tells here.
       "--<comparison with a number of a value of unknown type: sal> line 1\r\n"
       "--<comparison with a number of a value of unknown type: sal> line 1\r\n"
       "WITH kvz_source AS MATERIALIZED (\r\nSELECT empno, sal\r\nFROM emp\r\n),\r\n"
       "kvz_insert1 AS (INSERT INTO big (id) SELECT empno FROM kvz_source WHERE ( sal > 100)),\r\n"
       "kvz_insert2 AS (INSERT INTO mid (id) SELECT empno FROM kvz_source WHERE ( sal > 10))\r\n"
       "INSERT INTO small SELECT * FROM kvz_source WHERE ( sal > 100) IS NOT TRUE AND ( sal > 10) IS NOT TRUE;"},
      {"INSERT FIRST WHEN sal > 100 THEN INTO big (id) VALUES (empno) WHEN sal > 10 THEN INTO mid (id) VALUES (empno) "
       "INTO mid2 (id) VALUES (empno) ELSE INTO small SELECT empno, sal FROM emp",
       "--<comparison with a number of a value of unknown type: sal> line 1\r\n"
       "--<comparison with a number of a value of unknown type: sal> line 1\r\n"
       "WITH kvz_source AS MATERIALIZED (\r\nSELECT empno, sal\r\nFROM emp\r\n),\r\n"
       "kvz_insert1 AS (INSERT INTO big (id) SELECT empno FROM kvz_source WHERE ( sal > 100)),\r\n"
       "kvz_insert2 AS (INSERT INTO mid (id) SELECT empno FROM kvz_source WHERE ( sal > 10) AND ( sal > 100) IS NOT "
       "TRUE),\r\n"
       "kvz_insert3 AS (INSERT INTO mid2 (id) SELECT empno FROM kvz_source WHERE ( sal > 10) AND ( sal > 100) IS NOT "
       "TRUE)\r\n"
       "INSERT INTO small SELECT * FROM kvz_source WHERE ( sal > 100) IS NOT TRUE AND ( sal > 10) IS NOT TRUE;"},
  };
  for (const auto& c : cases) EXPECT_EQ(translateCase(c.oracle, c.pg).pg, std::string(c.pg) + "\r\n") << c.oracle;
  EXPECT_EQ(translate("INSERT ALL INTO a (id) VALUES (1) INTO b (id) VALUES (2) SELECT * FROM dual").pg,
            "WITH kvz_source AS MATERIALIZED (\r\nSELECT 'X' AS dummy\r\n),\r\nkvz_insert1 AS (INSERT INTO a (id) "
            "SELECT 1 FROM kvz_source)\r\nINSERT INTO b (id) SELECT 2 FROM kvz_source;\r\n");
  // Inside a routine it is an ordinary statement.
  EXPECT_NE(translate("BEGIN INSERT ALL INTO a VALUES (x) INTO b VALUES (x) SELECT 1 x FROM dual; END;")
                .pg.find("WITH kvz_source AS MATERIALIZED ("),
            std::string::npos);
  // One sequence value for all the targets of a row has no such form.
  const Texts t = translate("INSERT ALL INTO a (id) VALUES (seq_a.NEXTVAL) INTO b (id) VALUES (seq_a.NEXTVAL) "
                            "SELECT 1 FROM dual",
                            false);
  EXPECT_NE(t.pg.find("--<sequence value shared by the targets of INSERT ALL> line 1"), std::string::npos) << t.pg;
  EXPECT_NE(translate("INSERT ALL INTO (SELECT id FROM a) VALUES (1) INTO b (id) VALUES (2) SELECT 1 FROM dual", false)
                .pg.find("--<INSERT ALL into a query> line 1"),
            std::string::npos);
}

// PRAGMA EXCEPTION_INIT: the declared exception is the Oracle error, caught and raised by its PostgreSQL SQLSTATE.
TEST(OraToPGRulesTest, ExceptionInitGivesTheOracleErrorsSqlState) {
  const Texts t = translate(
      "DECLARE\n  e_dup EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_dup, -1);\n  e_busy EXCEPTION;\n"
      "  PRAGMA EXCEPTION_INIT (e_busy , -54);\n  e_child EXCEPTION;\n  PRAGMA EXCEPTION_INIT(e_child, -2292);\n"
      "BEGIN\n  INSERT INTO t (id) VALUES (1);\n  RAISE e_busy;\n"
      "EXCEPTION\n  WHEN e_dup THEN NULL;\n  WHEN e_busy OR e_child THEN NULL;\nEND;");
  // Raised by name, it has Oracle's text of the error it stands for.
  EXPECT_NE(t.pg.find("RAISE EXCEPTION USING ERRCODE = '55P03', MESSAGE = 'ORA-00054: resource busy and acquire with "
                      "NOWAIT specified or timeout expired';"),
            std::string::npos)
      << t.pg;
  EXPECT_NE(t.pg.find("EXCEPTION WHEN SQLSTATE '23505' THEN"), std::string::npos) << t.pg;
  EXPECT_NE(t.pg.find("WHEN SQLSTATE '55P03' OR SQLSTATE '23503' THEN"), std::string::npos) << t.pg;
  EXPECT_NE(t.ora.find("PRAGMA EXCEPTION_INIT(e_dup, -1)"), std::string::npos) << t.ora;
  EXPECT_EQ(t.pg.find("PRAGMA"), std::string::npos) << t.pg;
}

// A CREATE TABLE that dynamic SQL runs is written with PostgreSQL's types; what the rule does not read gives nothing
// (the statement stays marked).
TEST(OraToPGRulesTest, ADynamicCreateTableIsWrittenWithPostgresTypes) {
  const struct {
    const char* oracle;
    const char* pg;  // empty: not written
  } cases[] = {
      {"CREATE TABLE t (n NUMBER(10,2))", "CREATE TABLE t (n numeric(10,2))"},
      {"create table s.t ( id NUMBER NOT NULL PRIMARY KEY, name VARCHAR2(30 CHAR) DEFAULT 'x', d DATE, c CLOB )",
       "CREATE TABLE s.t (id numeric NOT NULL PRIMARY KEY, name varchar(30) DEFAULT 'x', d timestamp(0), c text)"},
      {"CREATE TABLE t (a INTEGER, b CHAR(2), CONSTRAINT t_pk PRIMARY KEY (a, b))",
       "CREATE TABLE t (a numeric(38), b CHAR(2), CONSTRAINT t_pk PRIMARY KEY (a, b))"},
      {"CREATE TABLE t (a NUMBER CHECK (a > 0))", ""},
      {"CREATE TABLE t (a NUMBER REFERENCES p (id))", ""},
      {"CREATE TABLE t (a NUMBER) TABLESPACE users", ""},
      {"CREATE TABLE t (a SDO_GEOMETRY)", ""},
      {"CREATE TABLE t AS SELECT * FROM u", ""},
      {"CREATE INDEX i ON t (a)", ""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> pg = ora2pg::CreateTableInPG(c.oracle);
    EXPECT_EQ(pg.value_or(""), c.pg) << c.oracle;
  }
}

// A name spelled like one of PostgreSQL's keywords is marked wherever its tag or label stands in the answer: at every
// offset from its start and its end, in the blocks tested together and in the bytes after them, and nothing else.
TEST(OraToPGRulesTest, KeywordNamesAreMarkedAtEveryOffset) {
  const std::string Mark(ora2pg::KeywordNameMark);
  for (std::size_t Pad = 0; Pad < 40; ++Pad) {
    SCOPED_TRACE(Pad);
    const std::string Blank(Pad, ' ');
    const std::string Xml = Blank + "<full_name>verbose</full_name><part_name>left</part_name><full_name>sal</full_name>"
                            "<x label=\"limit\"/><full_namex>time</full_namex><functionName><full_name>offset</full_name>" +
                            Blank;
    EXPECT_EQ(ora2pg::MarkKeywordNames(Xml),
              Blank + "<full_name>verbose" + Mark + "</full_name><part_name>left" + Mark +
                  "</part_name><full_name>sal</full_name><x label=\"limit" + Mark +
                  "\"/><full_namex>time</full_namex><functionName><full_name>offset</full_name>" + Blank);
  }
}
