// What the translator reports complete runs on the test server as the Oracle code did: packages with their
// accessors and sibling calls, and the rules whose PostgreSQL forms compute something else unless written with
// care (division, SUBSTR, the empty literal, collection methods). What has no faithful form is reported with its
// marker. Translated through the start-up's hook and the package conversion, over a real parser agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "data/KalvDBCtrl32Global.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/rtl/value.h"
#include "pg_env.h"

namespace {

class RunOnServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartTranslatingOnTheServer(agent_, c_);
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE SCHEMA kvz_rules_run");
    c_.executeDirect("SET LOCAL search_path TO kvz_rules_run, public");
    c_.executeDirect("CREATE TABLE emp (id numeric, ename varchar(20))");
    c_.executeDirect("INSERT INTO emp VALUES (1, 'Smith'), (2, 'Jones'), (3, 'Scott')");
    c_.executeDirect("CREATE TABLE res (s varchar(40), n numeric)");
  }
  void TearDown() override {
    if (c_.connected()) c_.executeDirect("ROLLBACK");
  }

  // The package converted, its markers, and its text created on the server; its lines.
  std::vector<std::string> CreatePackage(const std::string& Name, const std::string& Spec, const std::string& Body) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    const bool Ok = T.OraPackageToPGFunctions(Name, "ZEDERI", pf::rtl::StringList(Spec), pf::rtl::StringList(Body));
    EXPECT_TRUE(Ok) << T.Markers().text();
    const std::string PG = T.FPGOutput.text();
    try {
      c_.executeDirect(PG);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "the server refused the package: " << E.what() << "\n" << PG;
    }
    ListaFunctii_ = T.ListaFunctii.toVector();
    return T.FPGOutput.toVector();
  }

  std::string Scalar(const std::string& Query) {
    try {
      return c_.execScalar(Query).asString();
    } catch (const std::exception& E) {
      ADD_FAILURE() << Query << ": " << E.what();
      return "<refused>";
    }
  }

  // A text the translator reports complete, run: a query's first column (numbers without the trailing zeros of
  // their scale, as Oracle shows them), or a block and then Check, compared with what Oracle gives.
  struct Case {
    const char* Name;
    std::string Oracle;
    std::string Check;  // the query checked after the text ran (the text itself when empty, its first column as text)
    std::string Expected;
  };
  void ExpectOraclesResults(const std::vector<Case>& Cases) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Name);
      const std::string PG = g_TranslateOraSqlToPG(C.Oracle);
      ASSERT_NE(PG, C.Oracle + "\r\n") << "the translator gave the text back";
      ASSERT_NE(PG, C.Oracle);
      c_.executeDirect("SAVEPOINT one_case");
      if (C.Check.empty()) {
        std::string Query = PG.substr(0, PG.find_last_not_of(" ;\r\n") + 1);
        Query = "SELECT CASE WHEN pg_typeof(x) = 'numeric'::regtype THEN trim_scale(x::text::numeric)::text ELSE "
                "x::text END FROM (" + Query + ") q(x)";
        EXPECT_EQ(Scalar(Query), C.Expected) << PG;
      } else {
        try {
          c_.executeDirect(PG);
        } catch (const std::exception& E) {
          ADD_FAILURE() << E.what() << "\n" << PG;
        }
        EXPECT_EQ(Scalar(C.Check), C.Expected) << PG;
      }
      c_.executeDirect("ROLLBACK TO SAVEPOINT one_case");
    }
  }

  // A text the translator reports incomplete, with the marker and line of each construct it could not write.
  void ExpectMarked(const std::string& Oracle, const std::vector<std::string>& Markers) {
    TOracleToPostGre T;
    ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList(Oracle), false));
    EXPECT_FALSE(T.XmlToPostgres());
    EXPECT_EQ(T.Markers().toVector(), Markers);
  }

  ExchangeFolder exchange_{"ora2pg-run"};
  AgentProcess agent_{exchange_.folder()};
  pf::db::Connection c_;
  std::vector<std::string> ListaFunctii_;  // the functions the last package conversion wrote
};

// Variables of every kind read back as their own type, their initial values translated, and a routine calling a
// private and a public routine of its package.
TEST_F(RunOnServerTest, APackagesVariablesAndSiblingCallsRun) {
  CreatePackage(
      "PKG_R",
      "PACKAGE pkg_r AS\n"
      "  g_debug BOOLEAN := FALSE;\n"
      "  g_start DATE := SYSDATE;\n"
      "  g_key RAW(16) := hextoraw('0A0B');\n"
      "  FUNCTION g(p_n NUMBER) RETURN NUMBER;\n"
      "  FUNCTION total(p_n NUMBER) RETURN NUMBER;\n"
      "END pkg_r;",
      "PACKAGE BODY pkg_r AS\n"
      "  FUNCTION priv(p_n NUMBER) RETURN NUMBER IS\n"
      "  BEGIN\n"
      "    IF g_debug THEN\n"
      "      RETURN -1;\n"
      "    END IF;\n"
      "    RETURN p_n * 2;\n"
      "  END;\n"
      "  FUNCTION g(p_n NUMBER) RETURN NUMBER IS\n"
      "  BEGIN\n"
      "    RETURN p_n + 1;\n"
      "  END;\n"
      "  FUNCTION total(p_n NUMBER) RETURN NUMBER IS\n"
      "  BEGIN\n"
      "    RETURN priv(p_n) + g(p_n);\n"
      "  END;\n"
      "END pkg_r;");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_R_GETg_debug(NULL, NULL)"), "false");
  // SYSDATE keeps its time of day: the initial value is now, to the second, not today's midnight.
  EXPECT_EQ(Scalar("SELECT (abs(extract(epoch FROM kvz_result - LOCALTIMESTAMP)) < 60 AND "
                   "pg_typeof(kvz_result) = 'timestamp'::regtype)::text FROM PKG_R_GETg_start(NULL, NULL)"),
            "true");
  EXPECT_EQ(Scalar("SELECT encode(kvz_result, 'hex') FROM PKG_R_GETg_key(NULL, NULL)"), "0a0b");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM PKG_R_total(NULL, 5)"), "16");
  c_.executeDirect("SELECT PKG_R_SETg_debug(true)");
  c_.executeDirect("SELECT PKG_R_SETg_key(decode('ff', 'hex'))");
  c_.executeDirect("SELECT PKG_R_SETg_start(TIMESTAMP '2024-01-31 13:45:30')");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_R_GETg_start(NULL, NULL)"), "2024-01-31 13:45:30");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_R_GETg_debug(NULL, NULL)"), "true");
  EXPECT_EQ(Scalar("SELECT encode(kvz_result, 'hex') FROM PKG_R_GETg_key(NULL, NULL)"), "ff");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM PKG_R_total(NULL, 5)"), "5");
}

// The accessors of a package's variables and a routine changing one, run: the getter gives the initial value
// until the routine sets it.
TEST_F(RunOnServerTest, APackageGetsAccessorsForItsVariables) {
  const std::vector<std::string> pg = CreatePackage(
      "PKG_P",
      "PACKAGE pkg_p AS\n  v_n NUMBER(10,2) := 5;\n  v_s VARCHAR2(10);\n  FUNCTION get_n RETURN NUMBER;\n"
      "END pkg_p;",
      "PACKAGE BODY pkg_p AS\n  FUNCTION get_n RETURN NUMBER IS\n  BEGIN\n    v_n := v_n + 1;\n"
      "    RETURN v_n;\n  END;\nEND pkg_p;");
  const auto has = [&](const std::string& line) { return std::find(pg.begin(), pg.end(), line) != pg.end(); };
  EXPECT_TRUE(has("CREATE OR REPLACE FUNCTION PKG_P_SETv_n"));
  // A parameter's type loses its precision in PostgreSQL: the setter rounds as the variable does.
  EXPECT_TRUE(has("perform set_config('PKG_P.v_n',(av_n)::numeric(10,2)::varchar,false);"));
  EXPECT_TRUE(has("perform set_config('PKG_P.v_s',av_s,false);"));
  EXPECT_TRUE(has("CREATE OR REPLACE FUNCTION PKG_P_v_n"));
  EXPECT_TRUE(has("CREATE OR REPLACE FUNCTION PKG_P_GETv_n"));
  EXPECT_TRUE(has("  KVZ_Result := COALESCE(NULLIF(current_setting('PKG_P.v_n', true), '')::numeric(10,2), "
                  "(5)::numeric(10,2));"));
  EXPECT_TRUE(has("  KVZ_Result := COALESCE(NULLIF(current_setting('PKG_P.v_s', true), ''), NULL);"));
  EXPECT_TRUE(has("CREATE OR REPLACE FUNCTION PKG_P_get_n\r(KVZ_Result INOUT numeric, FakeParam INOUT numeric) AS"));
  // The body reads the variable as the getter does: its initial value until it is set.
  EXPECT_TRUE(has("perform set_config('PKG_P.v_n',((COALESCE(NULLIF(current_setting('PKG_P.v_n', true), "
                  "'')::numeric(10,2), (5)::numeric(10,2)) + 1)::numeric(10,2))::varchar,false);"));
  EXPECT_TRUE(has("KVZ_Result :=  COALESCE(NULLIF(current_setting('PKG_P.v_n', true), '')::numeric(10,2), "
                  "(5)::numeric(10,2));"));
  // Six accessors (one setter and two getters per variable), then the body's function.
  EXPECT_EQ(ListaFunctii_, (std::vector<std::string>{"PKG_P_SETv_n", "PKG_P_SETv_s", "PKG_P_v_n", "PKG_P_GETv_n",
                                                     "PKG_P_v_s", "PKG_P_GETv_s", "PKG_P_get_n"}));
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_P_GETv_n(NULL, NULL)"), "5.00");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_P_get_n(NULL, NULL)"), "6.00");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_P_get_n(NULL, NULL)"), "7.00");
  EXPECT_EQ(Scalar("SELECT kvz_result::text FROM PKG_P_v_n(NULL, NULL)"), "7.00");
  EXPECT_EQ(Scalar("SELECT (kvz_result IS NULL)::text FROM PKG_P_GETv_s(NULL, NULL)"), "true");
  c_.executeDirect("SELECT PKG_P_SETv_s('set')");
  EXPECT_EQ(Scalar("SELECT kvz_result FROM PKG_P_GETv_s(NULL, NULL)"), "set");
}

// Statements and blocks translated complete compute Oracle's results.
TEST_F(RunOnServerTest, StatementsComputeOraclesResults) {
  const std::vector<Case> Cases = {
      {"COUNT(*) / 2", "SELECT COUNT(*) / 2 FROM emp", "", "1.5"},
      {"LENGTH / 2", "SELECT LENGTH(ename) / 2 FROM emp WHERE id = 1", "", "2.5"},
      {"a sum divided", "SELECT (id + 2) / (id + 1) FROM emp WHERE id = 1", "", "1.5"},
      {"SUBSTR from 0", "SELECT SUBSTR(ename, 0, 3) FROM emp WHERE id = 1", "", "Smi"},
      {"SUBSTR from -3", "SELECT SUBSTR(ename, -3) FROM emp WHERE id = 1", "", "ith"},
      {"SUBSTR from -4 for 2", "SELECT SUBSTR(ename, -4, 2) FROM emp WHERE id = 1", "", "mi"},
      {"SUBSTR from before the start", "SELECT NVL(SUBSTR(ename, -9), 'none') FROM emp WHERE id = 1", "", "none"},
      {"SUBSTR from a start computed", "SELECT SUBSTR(ename, id - 1, 3) || SUBSTR(ename, id - 4, 2) || SUBSTR(ename, 2, id + 0.5) FROM emp WHERE id = 1",
       "", "Smiitm"},
      {"SUBSTR from a computed start before the start",
       "SELECT NVL(SUBSTR(ename, id - 10), 'none') || SUBSTR(ename, id + 1) FROM emp WHERE id = 1", "", "nonemith"},
      {"'' in a concatenation", "SELECT 'a' || '' || ename FROM emp WHERE id = 1", "", "aSmith"},
      {"'' as a replacement", "SELECT REPLACE(ename, 'm', '') FROM emp WHERE id = 1", "", "Sith"},
      {"'' then IS NULL",
       "DECLARE\n  v VARCHAR2(5) := 'x';\nBEGIN\n  v := '';\n  IF v IS NULL THEN\n    INSERT INTO res (s) VALUES "
       "('null');\n  ELSE\n    INSERT INTO res (s) VALUES ('text');\n  END IF;\nEND;",
       "SELECT s FROM res", "null"},
      {"a loop over FIRST, LAST and NEXT",
       "DECLARE\n  TYPE t_l IS TABLE OF NUMBER;\n  l t_l := t_l(10, 20, 30);\n  i NUMBER;\n  s NUMBER := 0;\n"
       "BEGIN\n  i := l.FIRST;\n  WHILE i IS NOT NULL LOOP\n    s := s + l(i);\n    i := l.NEXT(i);\n  END LOOP;\n"
       "  IF l.EXISTS(3) AND NOT l.EXISTS(4) AND l.PRIOR(l.FIRST) IS NULL THEN\n"
       "    INSERT INTO res (n) VALUES (s * 100 + l.COUNT * 10 + l.LAST);\n  END IF;\nEND;",
       "SELECT n FROM res", "6033"},
  };
  ExpectOraclesResults(Cases);
}

// What has no faithful PostgreSQL form is reported incomplete, with a marker naming it and its line.
TEST_F(RunOnServerTest, WhatHasNoFaithfulFormIsMarked) {
  struct Case {
    const char* Name;
    std::string Oracle;
    std::string Marker;
  };
  const std::vector<Case> Cases = {
      {"a NUL character", std::string("SELECT 'a\0b' FROM dual", 22), "literal with a NUL character at line 1"},
      {"an index-by table",
       "DECLARE\n  TYPE t_m IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n  m t_m;\nBEGIN\n  m(5) := 1;\n"
       "  INSERT INTO res (n) VALUES (m.COUNT);\nEND;",
       "m.COUNT of an index-by table at line 6"},
      {"DELETE of a collection",
       "DECLARE\n  TYPE t_l IS TABLE OF NUMBER;\n  l t_l := t_l(1, 2);\nBEGIN\n  l.DELETE(1);\nEND;",
       "l.DELETE of a collection at line 5"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOracleToPostGre T;
    ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList(C.Oracle), false));
    EXPECT_FALSE(T.XmlToPostgres());
    EXPECT_EQ(T.Markers().toVector(), std::vector<std::string>{C.Marker});
    EXPECT_NE(T.FPGOutput.text().find("--<" + C.Marker.substr(0, C.Marker.find(" at line"))), std::string::npos)
        << T.FPGOutput.text();
  }
  // An initial value of a package variable without a translation stands in the getter: the package is incomplete.
  TOracleToPostGre P;
  P.SkemaOraZederi = "ZEDERI";
  EXPECT_FALSE(P.OraPackageToPGFunctions(
      "PKG_U", "ZEDERI", pf::rtl::StringList("PACKAGE pkg_u AS\n  g_due DATE := SYSDATE + t.days;\nEND pkg_u;"),
      pf::rtl::StringList("PACKAGE BODY pkg_u AS\n  PROCEDURE p IS\n  BEGIN\n    NULL;\n  END;\nEND pkg_u;")));
  EXPECT_EQ(P.Markers().toVector(), std::vector<std::string>{"initial value of g_due at line 2"});
  // The hook gives a text it could not translate whole back unchanged.
  const std::string Nul("SELECT 'a\0b' FROM dual", 22);
  EXPECT_EQ(g_TranslateOraSqlToPG(Nul), Nul);
}

}  // namespace
