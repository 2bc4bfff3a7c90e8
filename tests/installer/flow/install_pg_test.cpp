// The install flow end to end on the test server: the real forms offscreen, the file dialog scripted, the
// password typed into the real dialog, messages answered by a recording message host.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "data/KalvSQLConnection.h"
#include "installer/FileUtils.h"
#include "installer/LoginInstallFrm.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "pf/os/folders.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace fs = std::filesystem;

namespace {


kvz::testing::AnsweringMessageHost g_Answers;
std::vector<std::string>& g_Shown = g_Answers.shown;

struct InstallPg : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-install-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_InteractiveUI = true;
    g_PostgreSQL = true;
    SetKalvMessageHost(&Host);
    g_Shown.clear();
  }
  void TearDown() override {
    delete FrmMainInstall;
    FrmMainInstall = nullptr;
    SetKalvMessageHost(nullptr);
    g_InteractiveUI = false;
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }

  std::string Archive(const std::string& Name, const std::string& Extra) {
    const std::string out = (Dir / Name).string();
    const std::string cmd = std::string("python3 ") + KVZ_MKARCHIVE + " --out " + out + " " + Extra + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }

  // A clean server apart from the role the schema belongs to.
  void ResetServer(const kvz::testing::PgServer& Srv) {
    TKalvSQLConnection C;
    C.setParams({{"DriverID", "PG"}, {"Database", Srv.database}, {"Server", Srv.host}, {"Port", Srv.port},
                 {"User_Name", Srv.user}, {"Password", Srv.password}});
    C.setConnected(true);
    for (const char* s : {"DROP SCHEMA IF EXISTS zadazivuz CASCADE", "DROP ROLE IF EXISTS zadazivuz",
                          "DROP ROLE IF EXISTS \"KVZAPPUSER\"", "DROP ROLE IF EXISTS kalvrole_sys",
                          "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kalvadmin') THEN "
                          "CREATE ROLE kalvadmin; END IF; END $$;"})
      C.ExecuteDirect(s, true);
  }

  std::string Scalar(const std::string& Sql) { return g_InstallConnection->execScalar(Sql).asString(); }

  void Login(const kvz::testing::PgServer& Srv) {
    g_DBName = Srv.database;
    g_ServerAlias = "TEST";
    g_ServerHost = Srv.host;
    g_ServerPort = Srv.port;
    FrmMainInstall = new TFrmMainInstall(nullptr);
    std::unique_ptr<TFrmLoginInstall> login(new TFrmLoginInstall(nullptr));
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto& L = static_cast<TFrmLoginInstall&>(F);
      EXPECT_EQ(L.oUsers->text(), "postgres");
      EXPECT_EQ(L.Server->caption(), "TEST");
      L.oUsers->setText(Srv.user);
      L.oPassw->setText(Srv.password);
      L.oOkClick(&L);
    });
    ASSERT_EQ(login->showModal(), pf::ui::mrOk);
    EXPECT_EQ(g_InstallConnection->Admin(), Srv.user);
  }

  // Start with the password typed into the real dialog (or the dialog cancelled).
  void Start(bool CancelPassword = false) {
    pf::ui::test::onNextModal([CancelPassword](pf::ui::Form& F) {
      auto& D = static_cast<TFrmPasswConfirm&>(F);
      if (CancelPassword) {
        D.setModalResult(pf::ui::mrCancel);
        return;
      }
      D.oEdPass1->setText("Adm1n#Pa55$x");
      D.oEdPass2->setText("Adm1n#Pa55$x");
      D.oBtOkClick(&D);
    });
    FrmMainInstall->oBtnInstallClick(FrmMainInstall);
    EXPECT_TRUE(FrmMainInstall->enabled());
  }

  fs::path Dir;
  kvz::testing::AnsweringMessageHost& Host = g_Answers;
};

TEST_F(InstallPg, InstallsTheArchiveAndASecondRunStopsAsAlreadyConfigured) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  ASSERT_GE(S.shown().size(), 1u);
  EXPECT_EQ(S.shown()[0].file.filter, "SERVICE  |PGService*.zip");
  EXPECT_EQ(g_Shown, (std::vector<std::string>{"Versiune arhiva service : 1 !. Continuati incarcarea?",
                                               "ZADAZIVUZ a fost creat!", "Instalare terminata cu succes !"}));
  // users, role and grants
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys') "
                   "AND rolsuper"),
            "3");
  EXPECT_EQ(Scalar("SELECT pg_has_role('kalvadmin', 'kalvrole_sys', 'MEMBER')::text"), "true");
  EXPECT_EQ(Scalar("SELECT pg_has_role('KVZAPPUSER', 'pg_monitor', 'MEMBER')::text"), "true");
  EXPECT_EQ(Scalar("SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'zadazivuz'"), "kalvadmin");
  // every table of the archive with every row
  EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.date_hash WHERE obj_loaded IS DISTINCT FROM obj_linecount "
                   "AND obj_linecount > 0"),
            "0");
  EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.passcfg"), "7");
  // the install procedure registered the schema
  EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.struct WHERE codstruct = 0 AND stare = 0"), "1");
  // the administration password never reaches the message stack
  if (g_MsgHolder) {
    for (int i = 0; i < g_MsgHolder->MsgMemo.count(); ++i) {
      EXPECT_EQ(g_MsgHolder->MsgMemo[i].find("Adm1n#Pa55$x"), std::string::npos) << g_MsgHolder->MsgMemo[i];
    }
  }

  g_Shown.clear();
  Start();
  EXPECT_EQ(g_Shown, (std::vector<std::string>{
                         Ml6->mlAceastaBdAFostConfigurataFolosesteKalvservicePentruAlteOptiuni.Text()}));
}

TEST_F(InstallPg, CancellingThePasswordLeavesTheServerUntouched) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  Login(srv);
  pf::ui::ScriptedDialogs S;
  Start(true);
  EXPECT_TRUE(S.shown().empty());
  EXPECT_TRUE(g_Shown.empty());
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys')"), "0");
}

TEST_F(InstallPg, BadArchivesAreRefusedWithTheirMessageAndNoSchema) {
  KVZ_REQUIRE_PG(srv);
  const std::string invalidVersion = Ml6->mlArhivaNuEsteValidaNuPotDetectaVersiunea.Text();
  const std::string badTypes = "Arhiva nu este valida !!! Tipuri acceptate : TEXT, XML";
  const std::string bad = Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text();
  const std::string confirm = "Versiune arhiva service : 1 !. Continuati incarcarea?";
  struct Case {
    std::string name, extra;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"PGServiceNotZip.zip", "", {}},
      {"PGServiceNoHeader.zip", "--omit ___Info___.dat", {invalidVersion}},
      {"PGServiceVersion0.zip", "--set VERSIUNE=0", {invalidVersion}},
      {"PGServiceDot.zip", "--set VERSIUNE=1.0", {}},
      {"PGServiceLight.zip", "--set MOD=LIGHT", {badTypes}},
      {"PGServiceText.zip", "--set MOD=TEXT", {confirm, bad}},
      {"PGServiceMissing.zip", "--omit objects.xml", {confirm, bad}},
      {"PGServiceEscape.zip", "--add ../escaped.txt=x", {bad}},
      {"PGServiceMode.zip", "--set 'MOD=XML '", {badTypes}},
  };
  ResetServer(srv);
  Login(srv);
  for (const Case& c : cases) {
    std::string zip;
    if (c.name == "PGServiceNotZip.zip") {
      zip = (Dir / c.name).string();
      std::ofstream(zip) << "not a zip";
    } else {
      zip = Archive(c.name, c.extra);
    }
    g_Shown.clear();
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
    EXPECT_EQ(g_Shown, c.messages) << c.name;
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0") << c.name;
    EXPECT_FALSE(fs::exists(Dir / "escaped.txt")) << c.name;
  }
}

}  // namespace
