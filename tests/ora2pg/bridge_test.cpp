// The exchange with the parser agent: a fake agent on its own thread answers as told, an injected clock makes the
// 11-second waits run out at once.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "agent.h"
#include "oraparser.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBSQLTable.h"
#include "services/KalvCtrl32Global.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/db/driver.h"
#include "pf/db/drivers/fake.h"
#include "pf/db/memtable.h"
#include "pf/os/ipc.h"
#include "pf/rtl/value.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/extctrls.h"

namespace fs = std::filesystem;

namespace {

// What the fake agent writes for a request: the answer text, or nothing at all when it returns no value.
using AnswerFn = std::function<std::optional<std::string>(const std::string& request)>;

class BridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ora2pg-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    folder_ = root_ + "/exchange";
    ::mkdir(folder_.c_str(), 0700);
    savedFolder_ = g_ParserExchangeFolder;
    g_ParserExchangeFolder = folder_;
    savedServices_ = g_DataServices;
    g_DataServices.ShowMessage = [this](const std::string& text, const std::string&, TMsgDlgType, TMsgDlgButtons,
                                        TMsgDlgBtn, int) {
      messages_.push_back(text);
      return std::uint16_t{1};
    };
    savedClock_ = g_ParserAgentClock;
    base_ = folder_ + "/" + std::to_string(::getpid());
  }
  void TearDown() override {
    stopAgent();
    g_ParserExchangeFolder = savedFolder_;
    g_DataServices = savedServices_;
    g_ParserAgentClock = savedClock_;
    fs::remove_all(root_);
  }

  void startAgent(AnswerFn answer) {
    server_ = std::make_unique<pf::os::LocalLinkServer>(pf::os::LocalLink::pathIn(folder_, "ParserAgent"));
    thread_ = std::thread([this, answer] {
      server_->run([this, answer](const std::string& line) {
        const std::string id = line.substr(line.find(' ') + 1);
        std::string request;
        for (const char* ext : {".SQL", ".SQLPG"})
          if (fs::exists(folder_ + "/" + id + ext)) request = read(folder_ + "/" + id + ext);
        requests_.push_back(request);
        ids_.push_back(id);
        if (auto text = answer(request)) std::ofstream(folder_ + "/" + id + ".XML", std::ios::binary) << *text;
        return std::string("OK");
      });
    });
  }
  void stopAgent() {
    if (!server_) return;
    server_->stop();
    thread_.join();
    server_.reset();
  }
  // A clock that jumps one second at every pause.
  void fastClock() {
    auto now = std::make_shared<std::int64_t>(0);
    g_ParserAgentClock.NowMs = [now] { return *now; };
    g_ParserAgentClock.SleepMs = [now](std::int64_t) { *now += 1000; };
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static pf::rtl::StringList lines(const std::string& text) { return pf::rtl::StringList(text); }
  // The names of the files in the exchange folder with the given extension.
  std::vector<std::string> filesWith(const std::string& ext) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().extension() == ext) names.push_back(e.path().filename().string());
    return names;
  }

  std::string root_, folder_, base_, savedFolder_;
  TKalvDataServices savedServices_;
  TParserAgentClock savedClock_;
  std::vector<std::string> messages_;
  std::vector<std::string> requests_;
  std::vector<std::string> ids_;  // request numbers, in the order the requests came
  std::unique_ptr<pf::os::LocalLinkServer> server_;
  std::thread thread_;
};

// The agent's tree of "DELETE FROM t_log".
const char* kStatementTree =
    "<?xml version=\"1.0\"?>\r\n<sqlscript><statement type=\"sstdelete\"><delete_statement><target_table>"
    "<named_table_reference><table_name><full_name>t_log</full_name></table_name></named_table_reference>"
    "</target_table></delete_statement></statement></sqlscript>\r\n";

}  // namespace

TEST_F(BridgeTest, WithoutAnAgentOneMessageAndTheInputComesBack) {
  EXPECT_EQ(TranslateOraSqlToPG("DELETE FROM t_log"), "DELETE FROM t_log");
  EXPECT_EQ(messages_, std::vector<std::string>{"Server TO_XML inactiv"});
  EXPECT_FALSE(fs::exists(base_ + ".SQL"));
}

TEST_F(BridgeTest, RequestAndAnswerRoundTrip) {
  startAgent([](const std::string&) { return std::string(kStatementTree); });
  EXPECT_EQ(TranslateOraSqlToPG("DELETE FROM t_log\nsecond line"), "DELETE FROM t_log;\r\n");
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0], "DELETE FROM t_log\r\nsecond line\r\n");
  EXPECT_TRUE(messages_.empty());
  // The answer stays until the next exchange; the request number starts with the process id.
  ASSERT_EQ(ids_.size(), 1u);
  EXPECT_EQ(ids_[0].rfind(std::to_string(::getpid()), 0), 0u);
  EXPECT_EQ(filesWith(".XML"), std::vector<std::string>{ids_[0] + ".XML"});
}

TEST_F(BridgeTest, FilesOfEarlierExchangesAreDeletedBeforeTheRequest) {
  const std::string old = base_ + "00000000";
  std::ofstream(old + ".SQL") << "old";
  std::ofstream(old + ".SQLPG") << "old";
  std::ofstream(old + ".XML") << "<stale/>";
  // Another process's files are not this exchange's to delete.
  std::ofstream(folder_ + "/1" + std::string(std::to_string(::getpid()).size() + 7, '0') + ".XML") << "<other/>";
  std::vector<bool> sawStale;
  startAgent([&](const std::string&) {
    sawStale.push_back(fs::exists(old + ".XML") || fs::exists(old + ".SQL") || fs::exists(old + ".SQLPG"));
    return std::string(kStatementTree);
  });
  TOracleToPostGre t;
  ASSERT_TRUE(t.OracleToXmlByClipBoard(lines("select 1 from dual"), true));
  EXPECT_EQ(sawStale, std::vector<bool>{false});
  ASSERT_EQ(ids_.size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ + "/" + ids_[0] + ".SQLPG"));
  EXPECT_EQ(t.AnswerFile(), folder_ + "/" + ids_[0] + ".XML");
  EXPECT_EQ(filesWith(".XML").size(), 2u);
  EXPECT_NE(t.XmlText().find("t_log"), std::string::npos);
}

// Request A gives up before its answer comes; the answer that then comes late is never taken for request B.
TEST_F(BridgeTest, ALateAnswerIsNeverTakenForTheNextRequest) {
  fastClock();
  const std::string late =
      "<?xml version=\"1.0\"?>\r\n<sqlscript><statement type=\"sst_nullstmt\"/></sqlscript>\r\n";
  startAgent([&](const std::string& request) -> std::optional<std::string> {
    if (request.rfind("second", 0) == 0) {
      // A's answer arrives while B waits; B's own answer is slow.
      std::ofstream(folder_ + "/" + ids_[0] + ".XML", std::ios::binary) << late;
      return std::nullopt;
    }
    if (request.rfind("third", 0) == 0) return std::string(kStatementTree);
    return std::nullopt;
  });
  TOracleToPostGre t;
  EXPECT_FALSE(t.OracleToXmlByClipBoard(lines("first;"), false));
  EXPECT_EQ(t.LastAgentError(), kAgentAnswerLate);
  // A request given up is withdrawn.
  EXPECT_FALSE(fs::exists(folder_ + "/" + ids_[0] + ".SQL"));
  EXPECT_FALSE(t.OracleToXmlByClipBoard(lines("second;"), false));
  EXPECT_EQ(t.XmlText(), "");
  ASSERT_TRUE(t.OracleToXmlByClipBoard(lines("third;"), false));
  EXPECT_NE(t.XmlText().find("t_log"), std::string::npos);
  ASSERT_EQ(ids_.size(), 3u);
  EXPECT_NE(ids_[0], ids_[1]);
  EXPECT_NE(ids_[1], ids_[2]);
  // The late answer and the given-up requests went with the later exchange.
  EXPECT_EQ(filesWith(".XML"), std::vector<std::string>{ids_[2] + ".XML"});
}

// The real agent: a timed-out request (a large text the fast clock gives up on) and then the next request, which
// gets its own answer although the agent answers the first one afterwards.
TEST_F(BridgeTest, TheRealAgentsLateAnswerIsNotTakenForTheNextRequest) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  std::string big = "BEGIN\n";
  for (int i = 0; i < 20000; ++i) big += "  v := NVL(v, 0) + f(" + std::to_string(i) + ");\n";
  big += "END;\n";
  {
    fastClock();
    TOracleToPostGre t;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(lines(big), false));
    EXPECT_EQ(t.LastAgentError(), kAgentAnswerLate);
    g_ParserAgentClock = savedClock_;
  }
  EXPECT_EQ(TranslateOraSqlToPG("DELETE FROM t_log"), "DELETE FROM t_log;\r\n");
  agent.stop();
  serving.join();
}

// Nesting beyond the parser's limit is answered with an error line, fast, and the agent serves the next request.
TEST_F(BridgeTest, TheRealAgentAnswersDeepNestingWithItsError) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  for (const int depth : {9000, 100000}) {
    const std::string text = "SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')') + " FROM dual";
    TOracleToPostGre t;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(lines(text), false)) << depth;
    EXPECT_EQ(t.LastAgentError().rfind("ERROR at line 1, column 2", 0), 0u) << t.LastAgentError();
    EXPECT_NE(t.LastAgentError().find(": nesting deeper than " + std::to_string(kvz::oraparser::kMaxNesting) +
                                      " levels"),
              std::string::npos)
        << t.LastAgentError();
    EXPECT_EQ(TranslateOraSqlToPG(text), text) << depth;
  }
  // Nesting within the limit is read.
  const int depth = kvz::oraparser::kMaxNesting - 5;
  EXPECT_EQ(TranslateOraSqlToPG("SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')') + " FROM dual")
                .substr(0, 8),
            "SELECT (");
  EXPECT_EQ(TranslateOraSqlToPG("DELETE FROM t_log"), "DELETE FROM t_log;\r\n");
  agent.stop();
  serving.join();
}

// Every way a translation fails gives the text back as it was; the caller reads which way it was, and SQL tracing
// shows it: a late answer is told from a refusal, from a text with constructs marked and from a missing agent.
TEST_F(BridgeTest, AnAnswerThatNeverComesEndsTheWait) {
  std::vector<std::string> traced;
  g_DataServices.SqlTracingOn = [] { return true; };
  g_DataServices.TraceSql = [&](const std::string& text) { traced.push_back(text); };
  fastClock();
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"late", std::nullopt, kAgentAnswerLate},
      {"refused", std::string("ERROR at line 1, column 1: syntax error\r\n"), "ERROR at line 1, column 1: syntax error"},
      {"marked",
       std::string("<?xml version=\"1.0\"?>\r\n<sqlscript><statement type=\"sst_made_up\" line=\"1\"/></sqlscript>"),
       "not translated: statement sst_made_up without a proven rule at line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    traced.clear();
    startAgent([&](const std::string&) { return c.answer; });
    TOracleToPostGre t;
    EXPECT_FALSE(t.OracleToXmlByClipBoard(lines("x;"), false) && t.XmlToPostgres());
    EXPECT_EQ(TranslateOraSqlToPG("x;"), "x;");
    EXPECT_EQ(LastTranslationFailure(), c.why);
    EXPECT_EQ(traced, std::vector<std::string>{"Oracle text left untranslated: " + c.why});
    stopAgent();
  }
  EXPECT_TRUE(messages_.empty());
  // Without the agent the message says it, and so does the reason.
  EXPECT_EQ(TranslateOraSqlToPG("x;"), "x;");
  EXPECT_EQ(LastTranslationFailure(), "Server TO_XML inactiv");
  EXPECT_EQ(messages_, std::vector<std::string>{"Server TO_XML inactiv"});
  // Tracing off: the reason is kept, nothing is traced; a translation that succeeds clears it.
  g_DataServices.SqlTracingOn = [] { return false; };
  traced.clear();
  startAgent([](const std::string&) { return std::nullopt; });
  EXPECT_EQ(TranslateOraSqlToPG("x;"), "x;");
  EXPECT_EQ(LastTranslationFailure(), kAgentAnswerLate);
  EXPECT_TRUE(traced.empty());
  stopAgent();
  startAgent([](const std::string&) { return std::string(kStatementTree); });
  EXPECT_EQ(TranslateOraSqlToPG("DELETE FROM t_log"), "DELETE FROM t_log;\r\n");
  EXPECT_EQ(LastTranslationFailure(), "");
}

TEST_F(BridgeTest, ErrorAnswersAndEmptyAnswers) {
  struct Case {
    std::string answer;
    bool ok;
  };
  const Case cases[] = {
      {"ERROR at line 1, column 3: syntax error\r\n", false},
      {"Parse error\r\n<x/>", false},
      {"<?xml version=\"1.0\"?>\r\n<sqlscript>\r\n<!-- ERROR -->\r\n</sqlscript>", true},
      {"", true},
  };
  for (const auto& c : cases) {
    startAgent([&](const std::string&) { return c.answer; });
    TOracleToPostGre t;
    EXPECT_EQ(t.OracleToXmlByClipBoard(lines("x;"), false), c.ok) << c.answer;
    if (c.ok) {
      EXPECT_TRUE(t.XmlToPostgres());
      EXPECT_EQ(t.FPGOutput.count(), 0);
    }
    stopAgent();
  }
}

TEST_F(BridgeTest, AFolderOpenToOthersIsRefused) {
  startAgent([](const std::string&) { return std::string(kStatementTree); });
  ::chmod(folder_.c_str(), 0777);
  TOracleToPostGre t;
  EXPECT_THROW(t.OracleToXmlByClipBoard(lines("x;"), false), pf::rtl::EFCreateError);
  EXPECT_TRUE(requests_.empty());
  ::chmod(folder_.c_str(), 0700);
}

TEST_F(BridgeTest, TheRealAgentAnswersTheTranslator) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  EXPECT_EQ(TranslateOraSqlToPG("UPDATE t SET a = NVL(a, 0), b = seq_doc.NEXTVAL"),
            "UPDATE t\r\nSET\r\na = COALESCE(a, '0'),\r\nb = NEXTVAL('SEQ_DOC')\r\n;\r\n");
  // Without a session nothing tells how a routine no text declares takes its arguments: the text comes back.
  EXPECT_EQ(TranslateOraSqlToPG("pkg_x.proc(NVL(a, 0), seq_doc.NEXTVAL);"), "pkg_x.proc(NVL(a, 0), seq_doc.NEXTVAL);");
  EXPECT_EQ(LastTranslationFailure(), "not translated: routine pkg_x.proc that neither the text nor the server declares at line 1");
  EXPECT_EQ(TranslateOraSqlToPG("this is not sql"), "this is not sql");
  agent.stop();
  serving.join();
}

// Through the running agent: a construct without a rule leaves the translation incomplete, and it says so.
TEST_F(BridgeTest, TheRealAgentsTextWithoutARuleIsReportedNotTranslated) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  const std::string block = "DECLARE\n  PRAGMA AUTONOMOUS_TRANSACTION;\nBEGIN\n  NULL;\nEND;";
  EXPECT_EQ(TranslateOraSqlToPG(block), block);
  TOracleToPostGre t;
  const bool ok = t.OraPackageToPGFunctions(
      "PKG_I", "ZEDERI", lines("PACKAGE pkg_i AS\n  g NUMBER;\n  PROCEDURE a;\nEND pkg_i;"),
      lines("PACKAGE BODY pkg_i AS\n  PROCEDURE a IS\n    PRAGMA AUTONOMOUS_TRANSACTION;\n  BEGIN\n    g := 1;\n"
            "  END;\nBEGIN\n  g := 2;\nEND pkg_i;"));
  agent.stop();
  serving.join();
  EXPECT_FALSE(ok);
  const std::string Pragma = "PRAGMA AUTONOMOUS_TRANSACTION (a PostgreSQL function runs in its caller's transaction: "
                             "its changes are kept or undone with the caller's)";
  EXPECT_EQ(t.Markers().toVector(), std::vector<std::string>{Pragma + " at line 3"});
  EXPECT_NE(t.FPGOutput.text().find("--<" + Pragma + "> line 3"), std::string::npos);
  // The routine itself is written, and the package's initialisation section.
  EXPECT_NE(t.FPGOutput.text().find("CREATE OR REPLACE FUNCTION PKG_I_a"), std::string::npos);
  EXPECT_NE(t.FPGOutput.text().find("CREATE OR REPLACE FUNCTION PKG_I_kvz_init"), std::string::npos);
}

TEST(TranslationHookTest, QueryPreparationKeepsOracleSyntaxSoNothingIsTranslated) {
  int calls = 0;
  g_TranslateOraSqlToPG = [&](const std::string&) {
    ++calls;
    return std::string("translated");
  };
  const bool saved = g_PostgreSQL;
  g_PostgreSQL = true;
  {
    TKalvDBSQLTable q;
    q.KeepOracleSyntax = false;
    EXPECT_EQ(q.OwnerRewrite("SELECT 1 FROM <owner>.t"), "SELECT 1 FROM t");
  }
  EXPECT_EQ(calls, 0);
  g_PostgreSQL = saved;
  g_TranslateOraSqlToPG = nullptr;
}

// A variable fetched by SELECT INTO is stored right after the statement, before anything else reads it or the
// routine returns.
TEST_F(BridgeTest, APackageVariableFetchedBySelectIntoIsStoredAtOnce) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  TOracleToPostGre t;
  const bool ok = t.OraPackageToPGFunctions(
      "PKG_Q", "ZEDERI", lines("PACKAGE pkg_q AS\n  v_n NUMBER;\n  FUNCTION f RETURN NUMBER;\nEND pkg_q;"),
      lines("PACKAGE BODY pkg_q AS\n  FUNCTION f RETURN NUMBER IS\n  BEGIN\n    SELECT COUNT(*) INTO v_n FROM t;\n"
            "    RETURN v_n;\n  END;\nEND pkg_q;"));
  agent.stop();
  serving.join();
  ASSERT_TRUE(ok);
  const std::vector<std::string> pg = t.FPGOutput.toVector();
  const auto at = [&](const std::string& line) { return std::find(pg.begin(), pg.end(), line) - pg.begin(); };
  const auto fetched =
      std::find_if(pg.begin(), pg.end(), [](const std::string& l) { return l.find("INTO STRICT glb_v_n") != l.npos; }) -
      pg.begin();
  const auto stored = at("perform PKG_Q_Setv_n(glb_v_n);");
  const auto returned = at("KVZ_Result :=  NULLIF(current_setting('PKG_Q.v_n', true), '')::numeric;");
  ASSERT_LT(returned, static_cast<std::ptrdiff_t>(pg.size()));
  EXPECT_LT(fetched, stored);
  EXPECT_EQ(stored + 1, returned);
  EXPECT_EQ(std::count(pg.begin(), pg.end(), "perform PKG_Q_Setv_n(glb_v_n);"), 1);
}

namespace {

pf::db::ResultSet TextRows(const std::string& column, const std::vector<std::string>& values) {
  pf::db::ResultSet r;
  r.columns.push_back({column, pf::db::SqlType::String});
  for (const auto& v : values) r.rows.push_back({pf::db::Cell(v)});
  return r;
}

}  // namespace

TEST_F(BridgeTest, TheHarvestRecordsRoutinesAndAccessorsOfTheSchema) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  pf::db::registerDriver("ORA", [] {
    auto d = std::make_unique<pf::db::FakeDriver>("ORA");
    d->answer("object_type\\) ='PACKAGE BODY' AND object_name not like '%xxLIST%'",
              TextRows("OBJECT_NAME", {"PKG_A", "PKG_BAD", "PKG_PART"}));
    d->answer("TYPE = 'PACKAGE' AND upper\\(name\\) = 'PKG_A'",
              TextRows("TEXT", {"PACKAGE pkg_a AS", "  g_x NUMBER := 1;", "END pkg_a;"}));
    d->answer("TYPE = 'PACKAGE BODY' AND upper\\(name\\) = 'PKG_A'",
              TextRows("TEXT", {"PACKAGE BODY pkg_a AS", "  PROCEDURE go(p IN NUMBER) IS BEGIN g_x := p; END;",
                                "END pkg_a;"}));
    d->answer("TYPE = 'PACKAGE' AND upper\\(name\\) = 'PKG_BAD'", TextRows("TEXT", {"PACKAGE pkg_bad AS END;"}));
    d->answer("TYPE = 'PACKAGE BODY' AND upper\\(name\\) = 'PKG_BAD'", TextRows("TEXT", {"this is not PL/SQL"}));
    d->answer("TYPE = 'PACKAGE' AND upper\\(name\\) = 'PKG_PART'",
              TextRows("TEXT", {"PACKAGE pkg_part AS", "  PROCEDURE a;", "  PROCEDURE b;", "END;"}));
    d->answer("TYPE = 'PACKAGE BODY' AND upper\\(name\\) = 'PKG_PART'",
              TextRows("TEXT", {"PACKAGE BODY pkg_part AS", "  PROCEDURE a IS", "    PRAGMA AUTONOMOUS_TRANSACTION;",
                                "  BEGIN", "    NULL;", "  END;", "  PROCEDURE b IS BEGIN a; END;", "END;"}));
    d->answer("object_type\\) ='FUNCTION' OR", TextRows("OBJECT_NAME", {"F_ONE", "O'HARA"}));
    d->answer("upper\\(name\\) = 'F_ONE'",
              TextRows("TEXT", {"FUNCTION f_one(a NUMBER) RETURN NUMBER IS", "BEGIN", "  RETURN a;", "END;"}));
    d->answer("upper\\(name\\) = 'O''HARA'", TextRows("TEXT", {"PROCEDURE o_hara IS BEGIN NULL; END;"}));
    return d;
  });
  TOracleToPostGre t;
  t.DataBaseOra = "ZED";
  const bool ok = t.GetInfoFunctiiKVZ("ZEDERI", "secret");
  pf::db::unregisterDriver("ORA");
  agent.stop();
  serving.join();
  EXPECT_TRUE(ok);
  const auto has = [&](const std::string& pkg, const std::string& fn) {
    return t.FFunctii->findKey({pf::rtl::Value("ZEDERI"), pf::rtl::Value(pkg), pf::rtl::Value(fn)});
  };
  EXPECT_TRUE(has("PKG_A", "GO"));
  EXPECT_TRUE(has("PKG_A", "SETG_X"));
  EXPECT_TRUE(has("PKG_A", "GETG_X"));
  EXPECT_TRUE(has("", "F_ONE"));
  EXPECT_TRUE(has("", "O_HARA"));
  EXPECT_TRUE(has("PKG_PART", "A"));
  EXPECT_TRUE(has("PKG_PART", "B"));
  // One message of the conversion and one of the harvest for the package that does not parse, each with the
  // agent's line and column on a line of its own; the harvest's message of the package converted in part names its
  // marked routine with the marker.
  const std::string where = "\rERROR at line 1, column 6: syntax error at \"is not PL/SQL\"";
  const std::string marked = "\rnot translated:\rPKG_PART_a: PRAGMA AUTONOMOUS_TRANSACTION (a PostgreSQL function runs "
                             "in its caller's transaction: its changes are kept or undone with the caller's) at line 3";
  EXPECT_EQ(messages_, (std::vector<std::string>{"Eroare Oracle_To_XML la conversie body pachet PKG_BAD" + where,
                                                 "Eroare conversie in XML la packetul\r\rPKG_BAD" + where,
                                                 "Eroare conversie in XML la packetul\r\rPKG_PART" + marked}));
}

// The harvest's gauge: one step per object of each pass; an empty schema leaves it empty and the harvest succeeds.
TEST_F(BridgeTest, TheHarvestAdvancesItsGaugeAndTakesAnEmptySchema) {
  fs::remove(folder_);
  kvz::oraparser::Agent agent(folder_);
  std::thread serving([&] { agent.run(); });
  for (const bool empty : {false, true}) {
    pf::db::registerDriver("ORA", [empty] {
      auto d = std::make_unique<pf::db::FakeDriver>("ORA");
      d->answer("object_type\\) ='PACKAGE BODY'", TextRows("OBJECT_NAME", {}));
      d->answer("object_type\\) ='FUNCTION' OR",
                TextRows("OBJECT_NAME", empty ? std::vector<std::string>{} : std::vector<std::string>{"F_A", "F_B"}));
      d->answer("upper\\(name\\) = 'F_A'", TextRows("TEXT", {"PROCEDURE f_a IS BEGIN NULL; END;"}));
      d->answer("upper\\(name\\) = 'F_B'", TextRows("TEXT", {"PROCEDURE f_b IS BEGIN NULL; END;"}));
      return d;
    });
    for (const bool withGauge : {false, true}) {
      pf::ui::Gauge gauge(nullptr);
      TOracleToPostGre t;
      t.DataBaseOra = "ZED";
      if (withGauge) t.aGauge = &gauge;
      EXPECT_TRUE(t.GetInfoFunctiiKVZ("ZEDERI", "secret")) << empty << withGauge;
      EXPECT_EQ(t.FFunctii->recordCount(), empty ? 0 : 2);
      if (withGauge) {
        EXPECT_EQ(gauge.minValue(), empty ? 0 : 1);
        EXPECT_EQ(gauge.maxValue(), empty ? 1 : 2);
        EXPECT_EQ(gauge.progress(), empty ? 0 : 2);
      }
    }
    pf::db::unregisterDriver("ORA");
  }
  agent.stop();
  serving.join();
  EXPECT_TRUE(messages_.empty());
}
