#pragma once
// What the translator's server tests share: the start-up's translator over a real parser agent, a connection to
// the test server inside a transaction the tear-down rolls back, and the checks of a translated text against
// Oracle's result or against the markers of what it could not write.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/db/memtable.h"
#include "pf/rtl/value.h"

namespace {

class ServerTranslationTest : public ::testing::Test {
protected:
  explicit ServerTranslationTest(const std::string& Exchange) : exchange_(Exchange), agent_(exchange_.folder()) {}

  // The translator started and the connection's search path on a schema of the test's own, made for it. The
  // connection is the session's, as a logged-in program's is: the translator reads the kinds of the columns the
  // texts name from its server.
  void StartOnSchema(const std::string& Schema) {
    StartTranslatingOnTheServer(agent_, c_);
    if (HasFatalFailure()) return;
    c_.executeDirect("CREATE SCHEMA " + Schema);
    c_.executeDirect("SET LOCAL search_path TO " + Schema);
    g_CurrentConnection = &c_;
  }
  void TearDown() override {
    if (g_CurrentConnection == &c_) g_CurrentConnection = nullptr;
    if (c_.connected()) c_.executeDirect("ROLLBACK");
  }

  // The package converted, its markers, and its text created on the server; its lines.
  std::vector<std::string> CreatePackage(const std::string& Name, const std::string& Spec, const std::string& Body) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    EXPECT_TRUE(T.OraPackageToPGFunctions(Name, "ZEDERI", pf::rtl::StringList(Spec), pf::rtl::StringList(Body)))
        << T.Markers().text();
    Execute(T.FPGOutput.text());
    ListaFunctii_ = T.ListaFunctii.toVector();
    return T.FPGOutput.toVector();
  }

  // A package with routines the translator could not write whole: the conversion reports it incomplete and names
  // each marked routine (by its PostgreSQL name) with its markers; the text, every other routine written whole, is
  // created on the server.
  void CreatePartlyTranslatedPackage(const std::string& Name, const std::string& Spec, const std::string& Body,
                                     const std::map<std::string, std::vector<std::string>>& Marked) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    EXPECT_FALSE(T.OraPackageToPGFunctions(Name, "ZEDERI", pf::rtl::StringList(Spec), pf::rtl::StringList(Body)));
    ExpectMarkedRoutinesCreated(T, Marked);
  }
  // The same for a text of several routines.
  void CreatePartlyTranslatedText(const std::string& Oracle,
                                  const std::map<std::string, std::vector<std::string>>& Marked) {
    TOracleToPostGre T;
    T.SkemaOraZederi = "ZEDERI";
    ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList(Oracle), false)) << T.LastAgentError();
    EXPECT_FALSE(T.XmlToPostgres());
    ExpectMarkedRoutinesCreated(T, Marked);
  }
  void ExpectMarkedRoutinesCreated(const TOracleToPostGre& T,
                                   const std::map<std::string, std::vector<std::string>>& Marked) {
    std::map<std::string, std::vector<std::string>> Found;
    for (const TOracleToPostGre::TRoutineOutcome& R : T.RoutineOutcomes())
      if (!R.Marked.empty()) Found[R.Name] = R.Marked;
    EXPECT_EQ(Found, Marked);
    Execute(T.FPGOutput.text());
  }
  // A query calling a routine created to raise its marker fails with the marker's text.
  void ExpectNotTranslated(const std::string& Query, const std::string& Marker) {
    c_.executeDirect("SAVEPOINT not_translated");
    try {
      c_.execScalar(Query);
      ADD_FAILURE() << Query << " ran";
    } catch (const std::exception& E) {
      EXPECT_NE(std::string(E.what()).find("not translated: " + Marker), std::string::npos) << Query << ": " << E.what();
    }
    c_.executeDirect("ROLLBACK TO SAVEPOINT not_translated");
  }

  // The error the server gives for the translated text, empty when it runs; what it did is undone.
  std::string ServersError(const std::string& PG) {
    c_.executeDirect("SAVEPOINT failing");
    std::string Error;
    try {
      c_.executeDirect(PG);
    } catch (const std::exception& E) {
      Error = E.what();
    }
    c_.executeDirect("ROLLBACK TO SAVEPOINT failing");
    return Error;
  }

  void Execute(const std::string& PG) {
    try {
      c_.executeDirect(PG);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "the server refused: " << E.what() << "\n" << PG;
    }
  }

  std::string Scalar(const std::string& Query) {
    try {
      return c_.execScalar(Query).asString();
    } catch (const std::exception& E) {
      ADD_FAILURE() << Query << ": " << E.what();
      return "<refused>";
    }
  }

  // Calls of created routines, each with the value Oracle gives. In order, what one changed seen by the next; or
  // each on its own, what it changed undone.
  struct Call {
    const char* Name;
    std::string Query;
    std::string Expected;
  };
  enum class Calls { InOrder, EachAlone };
  void ExpectResults(const std::vector<Call>& List, Calls How = Calls::EachAlone) {
    for (const Call& C : List) {
      SCOPED_TRACE(C.Name);
      c_.executeDirect("SAVEPOINT one_call");
      EXPECT_EQ(Scalar(C.Query), C.Expected) << C.Query;
      c_.executeDirect(How == Calls::EachAlone || HasFailure() ? "ROLLBACK TO SAVEPOINT one_call"
                                                                : "RELEASE SAVEPOINT one_call");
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
      ASSERT_NE(PG, C.Oracle + "\r\n") << "the translator gave the text back: " << LastTranslationFailure();
      ASSERT_NE(PG, C.Oracle) << "the translator gave the text back: " << LastTranslationFailure();
      c_.executeDirect("SAVEPOINT one_case");
      if (C.Check.empty()) {
        const std::string Query = "(" + PG.substr(0, PG.find_last_not_of(" ;\r\n") + 1) + ") q(x)";
        const bool Numeric = Scalar("SELECT pg_typeof(x)::text FROM " + Query) == "numeric";
        EXPECT_EQ(Scalar("SELECT " + std::string(Numeric ? "trim_scale(x)" : "x") + "::text FROM " + Query), C.Expected)
            << PG;
      } else {
        Execute(PG);
        EXPECT_EQ(Scalar(C.Check), C.Expected) << PG;
      }
      c_.executeDirect("ROLLBACK TO SAVEPOINT one_case");
    }
  }

  // A text the translator reports incomplete, with the marker and line of each construct it could not write.
  void ExpectMarked(const std::string& Oracle, const std::vector<std::string>& Markers) {
    SCOPED_TRACE(Oracle);
    TOracleToPostGre T;
    ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList(Oracle), false));
    EXPECT_FALSE(T.XmlToPostgres());
    EXPECT_EQ(T.Markers().toVector(), Markers);
  }
  // The same, each marker written into the text where its construct stood.
  void ExpectMarkedInPlace(const std::string& Oracle, const std::vector<std::string>& Markers) {
    SCOPED_TRACE(Oracle);
    TOracleToPostGre T;
    ASSERT_TRUE(T.OracleToXmlByClipBoard(pf::rtl::StringList(Oracle), false));
    EXPECT_FALSE(T.XmlToPostgres());
    EXPECT_EQ(T.Markers().toVector(), Markers);
    for (const std::string& M : Markers)
      EXPECT_NE(T.FPGOutput.text().find("--<" + M.substr(0, M.rfind(" at line"))), std::string::npos)
          << T.FPGOutput.text();
  }
  // A table of texts, each reported incomplete with its markers written where their constructs stood; the hook
  // gives such a text back unchanged.
  struct Marked {
    const char* Name;
    std::string Oracle;
    std::vector<std::string> Markers;
  };
  void ExpectMarked(const std::vector<Marked>& Cases) {
    for (const Marked& M : Cases) {
      SCOPED_TRACE(M.Name);
      ExpectMarkedInPlace(M.Oracle, M.Markers);
      EXPECT_EQ(g_TranslateOraSqlToPG(M.Oracle), M.Oracle) << "the hook gave back another text";
    }
  }

  ExchangeFolder exchange_;
  AgentProcess agent_;
  TKalvSQLConnection c_;  // the framework's own connection, as a session's is
  std::vector<std::string> ListaFunctii_;  // the functions the last package conversion wrote
};

// The session whose server the translator reads (routines, column kinds) while it lives, as a logged-in program's;
// with none, the translator knows only what the text tells, as before a log-in.
class SessionConnection {
public:
  explicit SessionConnection(TKalvSQLConnection* C) : before_(g_CurrentConnection) { g_CurrentConnection = C; }
  ~SessionConnection() { g_CurrentConnection = before_; }
  SessionConnection(const SessionConnection&) = delete;
  SessionConnection& operator=(const SessionConnection&) = delete;

private:
  TKalvSQLConnection* before_;
};

// Whether this test program holds a test of the name (Suite.Test): a proven row may name one that proves it.
inline bool IsTestOfThisProgram(const std::string& Name) {
  const ::testing::UnitTest& All = *::testing::UnitTest::GetInstance();
  for (int I = 0; I < All.total_test_suite_count(); ++I) {
    const ::testing::TestSuite& Suite = *All.GetTestSuite(I);
    for (int J = 0; J < Suite.total_test_count(); ++J)
      if (Name == std::string(Suite.name()) + "." + Suite.GetTestInfo(J)->name()) return true;
  }
  return false;
}

// The routines one translator harvested, given to another that translates a package using them (as a package
// translated after those it calls finds them in the catalogue).
inline void TakeHarvest(TOracleToPostGre& From, TOracleToPostGre& To) {
  for (From.FFunctii->first(); !From.FFunctii->eof(); From.FFunctii->next()) {
    std::vector<pf::rtl::Value> Row;
    for (int I = 0; I < From.FFunctii->fieldCount(); ++I) Row.push_back(From.FFunctii->fields(I)->value());
    To.FFunctii->appendRecord(Row);
  }
}

}  // namespace
