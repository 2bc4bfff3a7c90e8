// The walk and the expression rules: Oracle text parsed in process, then both texts compared; XML fixtures for
// the walk's tolerance of unknown and missing elements.

#include <gtest/gtest.h>

#include "ora2pg/OraToPGTools.h"
#include "oraparser.h"

namespace {

struct Texts {
  std::string ora;
  std::string pg;
};

Texts translate(const std::string& oracle) {
  TOracleToPostGre t;
  t.SetXmlText(kvz::oraparser::toXml(oracle));
  EXPECT_TRUE(t.XmlToPostgres());
  return {t.FOraOutput.text(), t.FPGOutput.text()};
}

Texts walk(const std::string& xml) {
  TOracleToPostGre t;
  t.SetXmlText(xml);
  EXPECT_TRUE(t.XmlToPostgres());
  return {t.FOraOutput.text(), t.FPGOutput.text()};
}

}  // namespace

TEST(OraToPGRulesTest, CallsAndExpressions) {
  struct Case {
    const char* oracle;
    const char* ora;
    const char* pg;
  };
  const Case cases[] = {
      {"p(NVL(a, b));", "p(NVL(a, b));", "PERFORM p(COALESCE(a, b));"},
      {"p(TO_CHAR(d));", "p(TO_CHAR(d));", "PERFORM p((d)::varchar);"},
      {"p(TO_CHAR(d, 'dd.mm.yyyy'));", "p(TO_CHAR(d, 'dd.mm.yyyy'));", "PERFORM p(TO_CHAR(d, 'dd.mm.yyyy'));"},
      {"p(TO_NUMBER(x));", "p(TO_NUMBER(x));", "PERFORM p(x::numeric);"},
      {"p(DECODE(k, 1, 'A', 2, 'B', 'C'));", "p(DECODE(k, 1, 'A', 2, 'B', 'C'));",
       "PERFORM p(CASE \r WHEN  k IS NOT DISTINCT FROM 1 THEN 'A' WHEN  k IS NOT DISTINCT FROM 2 THEN 'B' ELSE  'C' "
       "END );"},
      {"p(DECODE(k, 1));", "p(DECODE(k, 1));", "PERFORM p(DECODE(k, 1));"},
      {"p(BITAND(a, 4));", "p(BITAND(a, 4));", "PERFORM p((CAST(a AS INTEGER) & 4));"},
      {"p(TRUNC(DATA_DOC));", "p(TRUNC(DATA_DOC));", "PERFORM p(DATE_TRUNC('DAY',DATA_DOC));"},
      {"p(TRUNC(x));", "p(TRUNC(x));", "PERFORM p(TRUNC(x));"},
      {"p(ROUND(x, 2));", "p(ROUND(x, 2));", "PERFORM p(ROUND((x)::numeric, 2));"},
      {"p(ROUND(x, n));", "p(ROUND(x, n));", "PERFORM p(ROUND((x)::numeric, (n)::int));"},
      {"p(STRAGG3200(col));", "p(STRAGG3200(col));", "PERFORM p(STRING_AGG(col,','));"},
      {"proc;", "proc;", "PERFORM proc();"},
      {"p(MAX(x) KEEP (DENSE_RANK LAST ORDER BY d));", "p(MAX(x)KEEP (Dense_Rank  LAST  ORDER BY d ) );",
       "PERFORM p(LAST_VALUE(x) OVER (  ORDER BY d ) );"},
      {"p(a || 'x');", "p(a || 'x');", "PERFORM p(coalesce(a,'') || 'x');"},
      {"p(a || nr_doc);", "p(a || nr_doc);", "PERFORM p(coalesce(a,'') || coalesce(nr_doc::varchar ,''));"},
      {"p(a || data_doc);", "p(a || data_doc);",
       "PERFORM p(coalesce(a,'') || coalesce(To_Char(data_doc,'dd.mm.yyyy'),''));"},
      {"p(seq_doc.NEXTVAL, SYSDATE);", "p(seq_doc.NEXTVAL, SYSDATE);",
       "PERFORM p(NEXTVAL('SEQ_DOC'), CURRENT_TIMESTAMP);"},
      {"p(-x + (y * 2), TRIM(s), EXTRACT(YEAR FROM d), CAST(v AS VARCHAR2(10)));",
       "p(-x + (  y * 2) , TRIM( s), EXTRACT( YEAR FROM d), CAST( v AS VARCHAR2(10)));",
       "PERFORM p(-x + (  y * 2) , TRIM( s), EXTRACT( YEAR FROM d), CAST( v AS VARCHAR2(10)));"},
      {"p(CASE WHEN a = 1 THEN 'x' ELSE 'y' END, p_x => 1);",
       "p(CASE  WHEN  a = 1 THEN 'x' ELSE 'y' END, p_x => 1);",
       "PERFORM p(CASE  WHEN  a = 1 THEN 'x' ELSE 'y' END, p_x => 1);"},
      {"p(a IN (1, 2) AND b IS NOT NULL OR c NOT LIKE 'x%' AND d BETWEEN 1 AND 2);",
       "p(a IN (1, 2) AND b IS NOT NULL  OR  NOT c LIKE 'x%' AND d BETWEEN 1 AND 2);",
       "PERFORM p(a IN (1, 2) AND b IS NOT NULL  OR  NOT c LIKE 'x%' AND d BETWEEN 1 AND 2);"},
      {"p(CAST('1' AS NUMBER(5)), 'NUMBER(5)');", "p(CAST( '1' AS NUMBER(5)), 'NUMBER(5)');",
       "PERFORM p(CAST( '1' AS NUMBER(5)), 'NUMERIC(5)');"},
  };
  for (const auto& c : cases) {
    const Texts t = translate(c.oracle);
    EXPECT_EQ(t.ora, std::string(c.ora) + "\r\n") << c.oracle;
    EXPECT_EQ(t.pg, std::string(c.pg) + "\r\n") << c.oracle;
  }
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
      "</statement><statement type=\"sst_strange\"/><stray/></root>");
  EXPECT_EQ(t.ora, "go;\r\n--<sst_strange>\r\n--<>\r\n");
  EXPECT_EQ(t.pg, "PERFORM go();\r\n--<sst_strange>\r\n--<>\r\n");
  // A call statement without its expression, and an expression kind without a rule.
  EXPECT_EQ(walk("<r><statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement/></statement></r>").pg,
            ";\r\n");
  EXPECT_EQ(walk("<r><statement type=\"sstplsql_procbasicstmt\"><plsql_basic_statement><expression "
                 "expr_type=\"odd_t\"/></plsql_basic_statement></statement></r>")
                .pg,
            ";\r\n");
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
}

TEST(OraToPGRulesTest, TypesAndNames) {
  const std::pair<const char*, const char*> types[] = {
      {"varchar2 (30)", "varchar"}, {"Number ( 5 )", "numeric"}, {"emp%ROWTYPE", "RECORD"},
      {"TIMESTAMP", "TIMESTAMP"},   {"SYS_REFCURSOR", "REFCURSOR"}, {"INTEGER", "NUMERIC"},
      {"DATETIME", "date"},         {"CLOB", "varchar"},         {"t.c%TYPE", "t.c%TYPE"}};
  for (const auto& [in, out] : types) EXPECT_EQ(OraTypeToPG(in), out) << in;
  bool scale = false;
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
