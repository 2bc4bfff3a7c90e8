// A load booked in the administration schema's STRUCT table, on the test server: a new reference schema is
// chosen and created, the archive lands in it, and the row records the outcome.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "answering_message_host.h"
#include "data/KalvSQLConnection.h"
#include "installer/FileUtils.h"
#include "installer/ZederiLoad.h"
#include "pf/os/folders.h"
#include "pf/rtl/value.h"
#include "pf/ui/dialogs.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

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
    g_InteractiveUI = true;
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
    SetKalvMessageHost(nullptr);
    g_InteractiveUI = false;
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
          "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kalvadmin') THEN "
          "CREATE ROLE kalvadmin; END IF; END $$;",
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
    const std::string cmd = std::string("python3 ") + KVZ_MKARCHIVE + " --out " + out +
                            " --version 2,5 --date '01.02.2026 03:04:05' " + Extra + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }
  std::string Scalar(const std::string& Sql) { return Conn->execScalar(Sql).asString(); }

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

}  // namespace
