// A load booked in the administration schema's STRUCT table, on the test server: a new reference schema is
// chosen and created, the archive lands in it, and the row records the outcome.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "kvz_build_paths.h"
#include "answering_message_host.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/KalvProgres.h"
#include "installer/FileUtils.h"
#include "installer/ZederiLoad.h"
#include "pf/os/folders.h"
#include "pf/rtl/value.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "program_message_host.h"

namespace fs = std::filesystem;

namespace {

using YesHost = kvz::testing::AnsweringMessageHost;

struct LoadPg : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-loadpg-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = true;
    SetKalvMessageHost(&Host);
  }
  void TearDown() override {
    if (Conn) {
      Conn->ExecuteDirect("DROP SCHEMA IF EXISTS src$firme CASCADE", true);
      Conn->ExecuteDirect("DROP SCHEMA IF EXISTS zadazivuz CASCADE", true);
    }
    g_InstallConnection = nullptr;
    Conn.reset();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // An administration schema holding only the STRUCT table, with one free row of the reference family.
  void Prepare(const kvz::testing::PgServer& Srv) {
    Conn = std::make_unique<TKalvSQLConnection>();
    Conn->setParams({{"DriverID", "PG"}, {"Database", Srv.database}, {"Server", Srv.host}, {"Port", Srv.port},
                     {"User_Name", Srv.user}, {"Password", Srv.password}});
    Conn->setConnected(true);
    g_InstallConnection = Conn.get();
    for (const char* s :
         {"DROP SCHEMA IF EXISTS src$firme CASCADE", "DROP SCHEMA IF EXISTS zadazivuz CASCADE",
          kvz::testing::kEnsureAdminRoleSql,
          "CREATE SCHEMA zadazivuz",
          "CREATE TABLE zadazivuz.struct (codstruct numeric(10) primary key, tip numeric(2), versiune numeric(10,2), "
          "skema varchar(30), obs varchar(200), implicit numeric(1), stare numeric(1), exp_time timestamp, "
          "imp_time timestamp)",
          "INSERT INTO zadazivuz.struct (codstruct, tip, versiune, skema, obs, implicit, stare) "
          "VALUES (5, 1, 0, NULL, 'ref', 0, 0)"})
      Conn->ExecuteDirect(s, true);
  }
  std::string Archive(const std::string& Extra) {
    const std::string out = (Dir / "PGZederi.zip").string();
    const std::string cmd = std::string(KVZ_PYTHON3) + " " + KVZ_MKARCHIVE + " --out " + out +
                            " --version 2,5 --date '01.02.2026 03:04:05' " + Extra + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }
  std::string Scalar(const std::string& Sql) { return Conn->execScalar(Sql).asString(); }

  void SetLoadSessions(int N) { std::ofstream(Dir / "DBParams.ini") << "[DB]\nPOSTGRES=1\nLoadSessions=" << N << "\n"; }
  // Books the STRUCT row for a new load into a schema that does not exist yet.
  void ResetReference() {
    Conn->ExecuteDirect("DROP SCHEMA IF EXISTS src$firme CASCADE", true);
    Conn->ExecuteDirect("UPDATE zadazivuz.struct SET stare = 0, versiune = 0, skema = NULL, exp_time = NULL, "
                        "imp_time = NULL WHERE codstruct = 5", true);
  }
  // Loads the archive as booked in STRUCT with that many load sessions; the failure's text, empty on success.
  std::string LoadWith(int Sessions, const std::string& Zip, TLoadTimings* Timings = nullptr) {
    ResetReference();
    SetLoadSessions(Sessions);
    pf::ui::ScriptedDialogs S;
    S.chooseFile(Zip);
    TZederiLoad L(5, ltLoad);
    try {
      L.IncarcaZederi();
    } catch (const std::exception& E) {
      return E.what();
    }
    EXPECT_TRUE(L.m_OK);
    if (Timings) *Timings = L.m_Timings;
    return {};
  }
  // Every loaded row of the schema and its bookkeeping, as one text.
  std::string Contents() {
    return Scalar("SELECT string_agg(format('%s:%s', table_name, (xpath('/row/m/text()', query_to_xml(format("
                  "'SELECT count(*) || ''/'' || md5(coalesce(string_agg(t::text, ''|'' ORDER BY t::text), '''')) "
                  "AS m FROM src$firme.%I t', table_name), false, true, '')))[1]::text), ', ' ORDER BY table_name) "
                  "FROM information_schema.tables WHERE table_schema = 'src$firme' AND table_type = 'BASE TABLE'") +
           " | " +
           Scalar("SELECT string_agg(concat_ws('/', obj_name, obj_linecount, hashval, obj_loaded), ', ' "
                  "ORDER BY obj_name) FROM src$firme.date_hash") +
           " | " + Scalar("SELECT concat_ws('/', versiune, skema, stare, exp_time) FROM zadazivuz.struct "
                          "WHERE codstruct = 5");
  }
  // Sessions of this program on the server apart from the test's own, and those of them running a statement.
  std::string OtherSessions(const char* Extra) {
    return Scalar(std::string("SELECT count(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() AND "
                              "backend_type = 'client backend' AND application_name = (SELECT application_name "
                              "FROM pg_stat_activity WHERE pid = pg_backend_pid())") + Extra);
  }

  fs::path Dir;
  YesHost Host;
  std::unique_ptr<TKalvSQLConnection> Conn;
};

TEST_F(LoadPg, ANewReferenceSchemaIsCreatedLoadedAndRecorded) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  const std::string zip = Archive("");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    TZederiLoad L(5, ltLoad);
    EXPECT_EQ(Scalar("SELECT stare::text FROM zadazivuz.struct WHERE codstruct = 5"), "1");
    L.IncarcaZederi();
    EXPECT_TRUE(L.m_OK);
    EXPECT_EQ(L.m_SkemaZederi, "src$firme");
  }
  ASSERT_GE(S.shown().size(), 1u);
  EXPECT_EQ(S.shown()[0].file.filter, "ZEDERI  |PGZederi*.zip");
  EXPECT_EQ(Scalar("SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'src$firme'"), "kalvadmin");
  EXPECT_EQ(Scalar("SELECT count(*) FROM src$firme.passcfg"), "7");
  EXPECT_EQ(Scalar("SELECT concat_ws('|', versiune, skema, stare, exp_time, imp_time IS NOT NULL) "
                   "FROM zadazivuz.struct WHERE codstruct = 5"),
            "2.50|src$firme|0|2026-02-01 03:04:05|t");
}

TEST_F(LoadPg, AServerErrorInTheLoadMarksTheRowFailed) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // a data member that does not match its hash is refused by the server
  const std::string zip = Archive("--omit Date/passcfg.xml --add 'Date/passcfg.xml=<data table=\"passcfg\"/>'");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    TZederiLoad L(5, ltLoad);
    EXPECT_ANY_THROW(L.IncarcaZederi());
  }
  // marked failed (3), not left busy for ever
  EXPECT_EQ(Scalar("SELECT concat_ws('|', versiune, skema, stare) FROM zadazivuz.struct WHERE codstruct = 5"),
            "0.00|src$firme|3");
}

TEST_F(LoadPg, APoolOfSessionsLoadsEveryRowWithTheBookkeepingOfOneSession) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // Tables of very different sizes, one of them empty (no data call at all).
  const std::string zip = Archive("--row-list 6000,1,0,900,25,3000,2,1500,40,7");
  TLoadTimings one, pool;
  ASSERT_EQ(LoadWith(1, zip, &one), "");
  const std::string alone = Contents();
  std::vector<std::string> stages;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&stages](const std::string& Line) {
    if (Line.rfind(" time ", 0) == 0) stages.push_back(Line.substr(6, Line.find(':') - 6));
  };
  ASSERT_EQ(LoadWith(4, zip, &pool), "");
  g_TraceListener.reset();
  // The completeness and foreign-key checks end every load, also one booked in STRUCT (no install call).
  EXPECT_EQ(stages, (std::vector<std::string>{"extraction", "header and member checks", "definitions", "data members",
                                              "final verification"}));
  EXPECT_EQ(Contents(), alone);
  EXPECT_NE(alone.find("tb_0001:6000/"), std::string::npos) << alone;
  EXPECT_EQ(one.DataTables.Sessions, 1);
  EXPECT_EQ(pool.DataTables.Sessions, 4);
  EXPECT_EQ(pool.DataTables.Tables, one.DataTables.Tables);
  EXPECT_EQ(one.DataTables.Tables, 11);  // passcfg, version and the nine generated tables with rows
}

TEST_F(LoadPg, ABadValueInOneTableStopsThePoolWithThatTablesMessageAndNoSessionLeft) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  const std::string zip = Archive("--row-list 3000,3000,3000,3000,3000,3000 --bad-value tb_0003:1500");
  const std::string alone = LoadWith(1, zip);
  ASSERT_NE(alone, "");
  EXPECT_NE(alone.find("not-a-number"), std::string::npos) << alone;
  const std::string pooled = LoadWith(4, zip);
  EXPECT_EQ(pooled, alone);
  // Nothing reports success: the row is marked failed and the failing table holds nothing.
  EXPECT_EQ(Scalar("SELECT concat_ws('|', versiune, skema, stare) FROM zadazivuz.struct WHERE codstruct = 5"),
            "0.00|src$firme|3");
  EXPECT_EQ(Scalar("SELECT count(*) FROM src$firme.tb_0003"), "0");
  EXPECT_EQ(OtherSessions(" AND state = 'active'"), "0");
  // The pool's sessions are closed; the server may take a moment to see them go.
  for (int i = 0; i < 100 && OtherSessions("") != "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OtherSessions(""), "0");
}

// The progress window's cancel pressed where no statement runs: before the data (between the definitions and the
// tables) and while the session pool loads. Either way the load stops at its next step, reports no success, marks its
// row failed and leaves no session of the pool behind.
TEST_F(LoadPg, TheProgressCancelBetweenStatementsStopsTheLoadAtItsNextStep) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  const std::string zip = Archive("--row-list 20000,20000,20000,20000,20000,20000,20000,20000");
  for (const bool InPool : {false, true}) {
    SCOPED_TRACE(InPool ? "in the pool" : "after the definitions");
    bool Pressed = false;
    auto Press = [&] {
      if (Pressed || !g_ProgresForm) return;
      Pressed = true;
      pf::ui::test::click(*g_ProgresForm->oBtCancel, pf::ui::test::centre(*g_ProgresForm->oBtCancel));
    };
    g_TraceListener = std::make_unique<TKalvTraceListener>();
    g_TraceListener->OnTraceMessage = [&](const std::string& Line) {
      if (!InPool && Line.rfind(" time definitions", 0) == 0) Press();
    };
    // In the pool: once the first table is in, the window's clock sees it.
    pf::ui::Timer Clock(nullptr);
    Clock.setInterval(5);
    Clock.onTimer = [&](pf::rtl::Component*) {
      if (InPool && g_ProgresForm && g_ProgresForm->OrigMess == Ml6->mlIncarcareDateTabele.Text() && g_ProgresForm->ProgressCounter >= 1) Press();
    };
    ResetReference();
    SetLoadSessions(InPool ? 3 : 1);
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    bool Aborted = false;
    {
      TZederiLoad L(5, ltLoad);
      try {
        L.IncarcaZederi();
      } catch (const pf::rtl::EAbort&) {
        Aborted = true;
      }
      EXPECT_FALSE(L.m_OK);
    }
    Clock.setEnabled(false);
    g_TraceListener.reset();
    StopProgres();
    EXPECT_TRUE(Pressed);
    EXPECT_TRUE(Aborted);
    EXPECT_EQ(Scalar("SELECT concat_ws('|', skema, stare) FROM zadazivuz.struct WHERE codstruct = 5"), "src$firme|3");
    // Not every table got its rows.
    EXPECT_NE(Scalar("SELECT count(*) FROM src$firme.date_hash WHERE obj_linecount > 0 AND obj_loaded IS DISTINCT "
                     "FROM obj_linecount"),
              "0");
    for (int i = 0; i < 100 && OtherSessions("") != "0"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(OtherSessions(""), "0");
  }
}

}  // namespace
