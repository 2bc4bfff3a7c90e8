// Generated code: operator chains of thousands of operands, translated through the start-up's hook over a real
// parser agent. The program survives each, the text runs on the test server, and the request after it gets its own
// answer; connections that stay silent delay no translation.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "data/KalvDBCtrl32Global.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/rtl/value.h"
#include "pg_env.h"

namespace {

// Terms operands joined by Op.
std::string Chain(int Terms, const std::string& Operand, const std::string& Op) {
  std::string S;
  S.reserve(static_cast<std::size_t>(Terms) * (Operand.size() + Op.size()));
  for (int I = 0; I < Terms; ++I) S += (I ? Op : "") + Operand;
  return S;
}

std::string Numbered(int Terms, const std::string& Before, const std::string& Op) {
  std::string S;
  for (int I = 0; I < Terms; ++I) S += (I ? Op : "") + Before + std::to_string(I);
  return S;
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
  }
  void TearDown() override {
    if (c_.connected()) c_.executeDirect("ROLLBACK");
  }

  // A short request right after a long one gets its own answer, not the long one's nor its own text back.
  void ExpectShortRequestAnswered() {
    const std::string Short = "SELECT NVL(a, 'z') FROM long_t WHERE x = 1";
    const std::string PG = g_TranslateOraSqlToPG(Short);
    EXPECT_NE(PG.find("COALESCE"), std::string::npos) << PG;
    EXPECT_EQ(c_.execScalar(PG).asString(), "b");
  }

  ExchangeFolder exchange_{"ora2pg-long"};
  AgentProcess agent_{exchange_.folder()};
  pf::db::Connection c_;
};

struct LongCase {
  const char* Name;
  std::string Oracle;
  // The query whose first column is checked after the text ran (the text itself when empty), and the value.
  std::string Check;
  std::string Expected;
};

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
  for (const LongCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string PG = g_TranslateOraSqlToPG(C.Oracle);
    ASSERT_NE(PG, C.Oracle + "\r\n") << "the translator gave the text back: the agent or the walk failed";
    ASSERT_NE(PG, C.Oracle);
    if (C.Check.empty()) {
      EXPECT_EQ(c_.execScalar(PG).asString(), C.Expected);
    } else {
      c_.executeDirect(PG);
      EXPECT_EQ(c_.execScalar(C.Check).asString(), C.Expected);
    }
    ExpectShortRequestAnswered();
  }
}

// A hundred thousand operands: more than the server's own walk of an expression can nest at any stack it allows
// (and its planner takes minutes over as many ANDs), so only the translation is checked: whole (every operand
// written, nothing given back), then the next request.
TEST_F(LongInputTest, ChainsOfAHundredThousandOperandsAreTranslatedWhole) {
  struct Case {
    const char* Name;
    std::string Oracle;
    std::string Operand;  // what each operand becomes
  };
  const std::vector<Case> Cases = {
      {"||", "SELECT " + Chain(100'000, "a", "||") + " FROM long_t", "coalesce(a,'')"},
      {"+", "SELECT " + Chain(100'000, "x", "+") + " FROM long_t", "x"},
      {"AND", "SELECT COUNT(*) FROM long_t WHERE " + Chain(100'000, "x >= 0", " AND "), "x >= 0"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string PG = g_TranslateOraSqlToPG(C.Oracle);
    ASSERT_NE(PG.rfind("SELECT", 0), std::string::npos) << PG.substr(0, 200);
    ASSERT_NE(PG, C.Oracle);
    std::size_t Count = 0;
    for (auto At = PG.find(C.Operand); At != std::string::npos; At = PG.find(C.Operand, At + C.Operand.size()))
      ++Count;
    EXPECT_GE(Count, 100'000u);
    ExpectShortRequestAnswered();
  }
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
