// Generated code: operator chains of thousands of operands, translated through the start-up's hook over a real
// parser agent. The program survives each, the text runs on the test server, and the request after it gets its own
// answer; connections that stay silent delay no translation.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/rtl/value.h"
#include "pg_env.h"
#include "wait_until.h"

namespace {

// Term(0) ... Term(Terms - 1), each after the one before it and Op(I).
std::string Series(int Terms, const std::function<std::string(int)>& Op, const std::function<std::string(int)>& Term) {
  std::string S;
  for (int I = 0; I < Terms; ++I) S += (I ? Op(I) : "") + Term(I);
  return S;
}

// Terms operands joined by Op.
std::string Chain(int Terms, const std::string& Operand, const std::string& Op) {
  return Series(Terms, [&](int) { return Op; }, [&](int) { return Operand; });
}

std::string Numbered(int Terms, const std::string& Before, const std::string& Op, const std::string& After = "") {
  return Series(Terms, [&](int) { return Op; }, [&](int I) { return Before + std::to_string(I) + After; });
}

// SELECT ... FROM t0 JOIN t1 ON ... of Tables copies of long_t, inner and left joins taking turns.
std::string Joins(const std::string& Select, int Tables) {
  return Select + " FROM " +
         Series(Tables, [](int I) { return I % 2 ? " JOIN " : " LEFT JOIN "; },
                [](int I) {
                  const std::string T = "t" + std::to_string(I);
                  return "long_t " + T + (I ? " ON " + T + ".x = t" + std::to_string(I - 1) + ".x" : "");
                });
}

// The rows of long_h below id 3 (ids 3 to 10) whose select list or WHERE condition is given.
std::string Hierarchy(const std::string& Select, const std::string& Where) {
  return "SELECT " + Select + " FROM long_h" + (Where.empty() ? "" : " WHERE " + Where) +
         " START WITH id = 3 CONNECT BY PRIOR id = parent";
}

class LongInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartTranslatingOnTheServer(agent_, c_);
    if (HasFatalFailure()) return;
    // The server's own walk of an expression nests as deep as its operators; a chain of ten thousand needs more
    // than its default stack.
    c_.executeDirect("SET LOCAL max_stack_depth = '7MB'");
    c_.executeDirect("CREATE TEMP TABLE long_t (x numeric, a varchar(10)) ON COMMIT DROP");
    c_.executeDirect("INSERT INTO long_t SELECT g, 'b' FROM generate_series(0, 9) g");
    c_.executeDirect("CREATE TEMP TABLE long_r (n numeric) ON COMMIT DROP");
    // A tree that is one path: 1 the root, each id the child of the one before.
    c_.executeDirect("CREATE TEMP TABLE long_h (id numeric, parent numeric, a varchar(10)) ON COMMIT DROP");
    c_.executeDirect("INSERT INTO long_h SELECT g, NULLIF(g - 1, 0), 'b' FROM generate_series(1, 10) g");
    // The session's connection, as a logged-in program's: the translator reads the columns' kinds from its server.
    g_CurrentConnection = &c_;
  }
  void TearDown() override {
    if (g_CurrentConnection == &c_) g_CurrentConnection = nullptr;
    if (c_.connected()) c_.executeDirect("ROLLBACK");
  }

  // A short request right after a long one gets its own answer from the same agent, not the long one's nor its own
  // text back.
  void ExpectShortRequestAnswered() {
    EXPECT_TRUE(agent_.alive()) << "the agent ended";
    const std::string Short = "SELECT NVL(a, 'z') FROM long_t WHERE x = 1";
    const std::string PG = g_TranslateOraSqlToPG(Short);
    EXPECT_NE(PG.find("COALESCE"), std::string::npos) << PG;
    EXPECT_EQ(c_.execScalar(PG).asString(), "b");
  }

  ExchangeFolder exchange_{"ora2pg-long"};
  AgentProcess agent_{exchange_.folder()};
  TKalvSQLConnection c_;  // the framework's own connection, as a session's is
};

struct LongCase {
  const char* Name;
  std::string Oracle;
  // The query whose first column is checked: the text itself when empty, this query with the text in place of {},
  // else this query after the text ran. Then the value.
  std::string Check;
  std::string Expected;
};

// The translation of each case, run on the test server; then the next request.
void ExpectRunsWithValue(pf::db::Connection& C, const LongCase& Case, const std::function<void()>& Next) {
  SCOPED_TRACE(Case.Name);
  const std::string PG = g_TranslateOraSqlToPG(Case.Oracle);
  ASSERT_NE(PG, Case.Oracle + "\r\n") << "the translator gave the text back: the agent or the walk failed";
  ASSERT_NE(PG, Case.Oracle) << "the translator gave the text back: " << LastTranslationFailure();
  if (const auto At = Case.Check.find("{}"); At != std::string::npos) {
    // The statement's text without its end, as a sub-query.
    std::string Query = PG;
    while (!Query.empty() && (std::isspace(static_cast<unsigned char>(Query.back())) || Query.back() == ';'))
      Query.pop_back();
    EXPECT_EQ(C.execScalar(std::string(Case.Check).replace(At, 2, Query)).asString(), Case.Expected);
  } else if (Case.Check.empty()) {
    EXPECT_EQ(C.execScalar(PG).asString(), Case.Expected);
  } else {
    C.executeDirect(PG);
    EXPECT_EQ(C.execScalar(Case.Check).asString(), Case.Expected);
  }
  Next();
}

TEST_F(LongInputTest, OperatorChainsAreTranslatedWholeAndRun) {
  const std::vector<LongCase> Cases = {
      {"|| of 10,000", "SELECT LENGTH(" + Chain(10'000, "a", "||") + ") FROM long_t WHERE x = 0", "", "10000"},
      {"OR of 8,000", "SELECT COUNT(*) FROM long_t WHERE " + Numbered(8'000, "x = ", " OR "), "", "10"},
      {"AND of 10,000", "SELECT COUNT(*) FROM long_t WHERE " + Chain(10'000, "x >= 0", " AND "), "", "10"},
      {"+ of 10,000", "SELECT " + Chain(10'000, "1", "+") + " FROM long_t WHERE x = 0", "", "10000"},
      {"block concatenation of 8,000",
       "DECLARE\n  v VARCHAR2(32000);\nBEGIN\n  v := " + Chain(8'000, "'a'", " || ") +
           ";\n  INSERT INTO long_r (n) VALUES (LENGTH(v));\nEND;",
       "SELECT n FROM long_r", "8000"},
  };
  for (const LongCase& C : Cases) ExpectRunsWithValue(c_, C, [&] { ExpectShortRequestAnswered(); });
}

// Generated queries chain set operations, joins and the conditions of hierarchical queries by the thousand: each
// gives the rows Oracle gives. UNION and MINUS taking turns over 0 to 9 leave the odd numbers; the even ids of the
// tree below 3 are 4, 6, 8 and 10.
TEST_F(LongInputTest, SetOperationJoinAndHierarchyChainsRunWithOraclesValues) {
  const std::vector<LongCase> Cases = {
      // The server's planner takes a minute over a UNION ALL of 5,000: longer ones are translated in the next test.
      {"UNION ALL of 500", Numbered(500, "SELECT ", " UNION ALL ", " AS c FROM dual"),
       "SELECT COUNT(*) || ':' || SUM(c) FROM ({}) u", "500:124750"},
      {"UNION and MINUS of 3,000",
       Series(3'000, [](int I) { return I % 2 ? " UNION " : " MINUS "; },
              [](int I) { return "SELECT " + std::to_string(I % 10) + " AS c FROM dual"; }),
       "SELECT COUNT(*) || ':' || SUM(c) FROM ({}) u", "5:25"},
      // The server's planner takes minutes over a hundred joins: thousands are translated in the next test.
      {"joins of 20", Joins("SELECT COUNT(*) * 1000 + SUM(t19.x)", 20), "", "10045"},
      {"CONNECT BY with an OR of 5,000", Hierarchy("id", Numbered(5'000, "id = 2 * ", " OR ")),
       "SELECT COUNT(*) || ':' || SUM(id) FROM ({}) q", "4:28"},
      {"CONNECT BY with || of 10,000", Hierarchy(Chain(10'000, "a", "||") + " AS s", ""),
       "SELECT COUNT(*) || ':' || MIN(LENGTH(s)) FROM ({}) q", "8:10000"},
  };
  for (const LongCase& C : Cases) ExpectRunsWithValue(c_, C, [&] { ExpectShortRequestAnswered(); });
}

// The agent takes seconds over a hundred thousand operands, and with every core busy its answer may come after the
// translator's wait. The exchange then says which way it failed: a late answer is awaited and walked, a refusal fails.
std::string TranslatedInTheEnd(const std::string& Oracle) {
  TOracleToPostGre T;
  T.SkemaOraZederi = "ZEDERI";
  if (!T.OracleToXmlByClipBoard(pf::rtl::StringList(Oracle), false)) {
    if (T.LastAgentError() != kAgentAnswerLate) {
      ADD_FAILURE() << "the agent refused the text: " << T.LastAgentError();
      return Oracle;
    }
    // The agent writes its answer aside and renames it into place: once there, it is whole.
    if (!kvz::testing::WaitUntil(
            "the agent's late answer", [&] { return std::filesystem::exists(T.AnswerFile()); },
            std::chrono::minutes(10))) {
      ADD_FAILURE() << "the late answer never came";
      return Oracle;
    }
    std::ifstream In(T.AnswerFile(), std::ios::binary);
    T.SetXmlText(std::string(std::istreambuf_iterator<char>(In), {}));
  }
  if (!T.XmlToPostgres()) ADD_FAILURE() << "marked: " << T.Markers().commaText();
  return T.FPGOutput.text();
}

// A hundred thousand operands (set operations too, and the 5,000 that once ended the program; joins a fifth of
// that): more than the server's own walk of an expression can nest at any stack it allows (and its planner takes
// minutes over as many ANDs, joins or branches), so only the translation is checked: whole (every operand written,
// nothing given back), then the next request.
TEST_F(LongInputTest, ChainsOfAHundredThousandOperandsAreTranslatedWhole) {
  struct Case {
    const char* Name;
    std::string Oracle;
    std::string Operand;  // what each operand becomes (a column of a concatenation: Oracle's text of its value)
    std::size_t Count = 100'000;
  };
  const std::vector<Case> Cases = {
      {"||", "SELECT " + Chain(100'000, "a", "||") + " FROM long_t", "coalesce(CASE WHEN pg_typeof(a) "},
      {"+", "SELECT " + Chain(100'000, "x", "+") + " FROM long_t", "x"},
      {"AND", "SELECT COUNT(*) FROM long_t WHERE " + Chain(100'000, "x >= 0", " AND "), "x >= 0"},
      {"UNION ALL of 5,000", Chain(5'000, "SELECT 1 AS c FROM dual", " UNION ALL "), "SELECT 1 AS C", 5'000},
      {"UNION ALL", Chain(100'000, "SELECT 1 AS c FROM dual", " UNION ALL "), "SELECT 1 AS C"},
      {"joins", Joins("SELECT COUNT(*)", 20'000), "JOIN long_t", 19'999},
      {"CONNECT BY with an OR", Hierarchy("id", Numbered(100'000, "id = ", " OR ")), "id = "},
      {"CONNECT BY with ||", Hierarchy(Chain(100'000, "a", "||"), ""), "coalesce(CASE WHEN pg_typeof(a) "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string PG = TranslatedInTheEnd(C.Oracle);
    ASSERT_NE(PG.rfind("SELECT", 0), std::string::npos) << PG.substr(0, 200);
    ASSERT_NE(PG, C.Oracle);
    std::size_t Count = 0;
    for (auto At = PG.find(C.Operand); At != std::string::npos; At = PG.find(C.Operand, At + C.Operand.size()))
      ++Count;
    EXPECT_GE(Count, C.Count);
    ExpectShortRequestAnswered();
  }
}

// An agent that may take little memory: a text whose tree outgrows it is refused with the agent's message, and the
// same agent answers the next request.
class SmallAgentTest : public ::testing::Test {
protected:
  ExchangeFolder exchange_{"ora2pg-small"};
  AgentProcess agent_{exchange_.folder(), 200'000};
};

TEST_F(SmallAgentTest, ATextOutgrowingTheAgentsMemoryIsRefusedWithItsMessage) {
  ASSERT_TRUE(g_TranslateOraSqlToPG) << "the start-up sets the translator's hook";
  ASSERT_TRUE(agent_.running());
  const std::string Long = Chain(100'000, "SELECT 1 AS c FROM dual", " UNION ALL ");
  TOracleToPostGre T;
  EXPECT_FALSE(T.OracleToXmlByClipBoard(pf::rtl::StringList(Long), false));
  EXPECT_EQ(T.LastAgentError(), "ERROR at line 1, column 1: the text is too large for the parser agent");
  EXPECT_TRUE(g_TranslateOraSqlToPG(Long) == Long) << "refused, the text stays as it was";
  EXPECT_TRUE(agent_.alive()) << "the agent ended";
  EXPECT_NE(g_TranslateOraSqlToPG("SELECT NVL(a, 'z') FROM long_t").find("COALESCE"), std::string::npos);
}

// Three programs that connected to the agent and said nothing: the next translation is answered all the same.
TEST_F(LongInputTest, SilentConnectionsDelayNoTranslation) {
  const std::string Path = pf::os::LocalLink::pathIn(exchange_.folder(), "ParserAgent");
  std::vector<int> Silent;
  for (int I = 0; I < 3; ++I) {
    sockaddr_un Addr{};
    Addr.sun_family = AF_UNIX;
    std::memcpy(Addr.sun_path, Path.c_str(), Path.size());
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr), 0);
    Silent.push_back(Fd);
  }
  ExpectShortRequestAnswered();
  for (const int Fd : Silent) ::close(Fd);
}

}  // namespace
