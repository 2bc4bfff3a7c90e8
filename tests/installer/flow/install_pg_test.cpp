// The install flow end to end on the test server: the real forms offscreen, the file dialog scripted, the
// password typed into the real dialog, messages answered by a recording message host.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kvz_build_paths.h"
#include "answering_message_host.h"
#include "forged_zip.h"
#include "pf/db/servererrors.h"
#include "pf/zip/zip.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/KalvProgres.h"
#include "installer/FileUtils.h"
#include "installer/InitInstall.h"
#include "installer/LoginInstallFrm.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "installer/ZederiLoad.h"
#include "forms/KalvMessage.h"
#include "pf/os/folders.h"
#include "pf/rtl/format.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvHolderForm.h"
#include "services/OptiuniVizualizare.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "program_message_host.h"
#include "message_boxes.h"
#include "real_input.h"
#include "wait_until.h"

namespace fs = std::filesystem;

namespace {


// The folder an installer started as a process of its own runs from: the starting test's.
constexpr const char* kInstallFolder = "KVZ_INSTALL_FOLDER";

kvz::testing::AnsweringMessageHost g_Answers;
std::vector<std::string>& g_Shown = g_Answers.shown;

struct InstallPg : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    // An installer started by a test as a process of its own runs from the test's folder, as a second installer
    // started from the same folder does.
    if (const char* shared = std::getenv(kInstallFolder)) {
      Dir = shared;
      SharedDir = true;
    } else {
      Dir = fs::temp_directory_path() / ("kvz-install-" + std::to_string(::getpid()));
      fs::remove_all(Dir);
      fs::create_directories(Dir);
    }
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = true;
    SetKalvMessageHost(&Host);
    g_Shown.clear();
  }
  void TearDown() override {
    Host.onShow = nullptr;
    Host.answerYes = true;
    g_AppUserPassword = "KVZAPPUSER";
    g_LockTimeout = 60;
    delete FrmMainInstall;
    FrmMainInstall = nullptr;
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    if (!SharedDir) fs::remove_all(Dir);
  }

  std::string Archive(const std::string& Name, const std::string& Extra) {
    const std::string out = (Dir / Name).string();
    const std::string cmd = std::string(KVZ_PYTHON3) + " " + KVZ_MKARCHIVE + " --out " + out + " " + Extra + " >/dev/null";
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
                          kvz::testing::kEnsureAdminRoleSql})
      C.ExecuteDirect(s, true);
  }

  std::string Scalar(const std::string& Sql) { return g_InstallConnection->execScalar(Sql).asString(); }

  void Login(const kvz::testing::PgServer& Srv, const std::string& Database = "") {
    g_DBName = Database.empty() ? Srv.database : Database;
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
      pf::ui::test::click(*L.oPassw, pf::ui::test::centre(*L.oPassw));
      pf::ui::test::typeText(*L.oPassw, Srv.password);
      pf::ui::test::click(*L.oOk, pf::ui::test::centre(*L.oOk));
    });
    ASSERT_EQ(login->showModal(), pf::ui::mrOk);
    EXPECT_EQ(g_InstallConnection->Admin(), Srv.user);
  }

  // Start with the password typed into the real dialog (or the dialog cancelled).
  // Start clicked, the password typed twice into the real dialog and OK clicked (or the dialog's Cancel clicked).
  void Start(bool CancelPassword = false, const std::string& Password = "Adm1n#Pa55$x") {
    pf::ui::test::onNextModal([CancelPassword, Password](pf::ui::Form& F) {
      auto& D = static_cast<TFrmPasswConfirm&>(F);
      if (CancelPassword) {
        pf::ui::test::click(*D.oBtCancel, pf::ui::test::centre(*D.oBtCancel));
        return;
      }
      for (kvz::TKalvActiveEdit* field : {D.oEdPass1, D.oEdPass2}) {
        pf::ui::test::click(*field, pf::ui::test::centre(*field));
        pf::ui::test::typeText(*field, Password);
      }
      pf::ui::test::click(*D.oBtOk, pf::ui::test::centre(*D.oBtOk));
    });
    if (!FrmMainInstall->visible()) {
      FrmMainInstall->show();
      pf::ui::test::pump();
    }
    pf::ui::test::click(*FrmMainInstall->oBtnInstall, pf::ui::test::centre(*FrmMainInstall->oBtnInstall));
    EXPECT_TRUE(FrmMainInstall->enabled());
  }

  fs::path Dir;
  bool SharedDir = false;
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
  // the extracted members are gone after the load
  EXPECT_FALSE(fs::exists(Dir / "KV_VERSTRUCT"));
  // the administration password never reaches the message stack
  if (g_MsgHolder) {
    for (int i = 0; i < g_MsgHolder->MsgMemo.count(); ++i) {
      EXPECT_EQ(g_MsgHolder->MsgMemo[i].find("Adm1n#Pa55$x"), std::string::npos) << g_MsgHolder->MsgMemo[i];
    }
  }

  // the server knows the session by the program's file name (KVInstaller for the installer itself)
  EXPECT_EQ(Scalar("SELECT current_setting('application_name')"), "installer_flow_pg");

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
  const std::string badTypes = "Arhiva nu este valida !!! Tipuri acceptate : TEXT, XML, SPLITXML";
  const std::string bad = Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text();
  struct Case {
    std::string name, extra;
    std::vector<std::string> messages;
  };
  const std::string nl = "\n";
  const std::vector<Case> cases = {
      {"PGServiceNotZip.zip", "", {}},  // message checked by its start below
      {"PGServiceNoHeader.zip", "--omit ___Info___.dat", {invalidVersion + nl + "Lipseste membrul ___Info___.dat."}},
      {"PGServiceVersion0.zip", "--set VERSIUNE=0", {invalidVersion + nl + "VERSIUNE lipseste sau nu este pozitiva."}},
      {"PGServiceDot.zip", "--set VERSIUNE=12.5",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: VERSIUNE '12.5'"}},
      {"PGServiceTail.zip", "--set VERSIUNE=12,5abc",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: VERSIUNE '12,5abc'"}},
      {"PGServiceHuge.zip", "--set VERSIUNE=1e308",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: VERSIUNE '1e308'"}},
      {"PGServiceSplit.zip", "--set OBJSPLIT=abc",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: OBJSPLIT 'abc'"}},
      {"PGServiceSplit3.zip", "--set OBJSPLIT=3abc",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: OBJSPLIT '3abc'"}},
      {"PGServiceLight.zip", "--set MOD=LIGHT", {badTypes + nl + "Modul citit din arhiva (MOD): \"LIGHT\"."}},
      {"PGServiceText.zip", "--set MOD=TEXT", {bad + nl + "O arhiva TEXT nu poate fi folosita la instalare."}},
      {"PGServiceMissing.zip", "--omit objects.xml", {bad + nl + "Lipseste membrul objects.xml."}},
      {"PGServiceSplitMissing.zip", "--set MOD=SPLITXML --set OBJSPLIT=2",
       {bad + nl + "Lipseste membrul objects_1.xml."}},
      {"PGServiceEscape.zip", "--add ../escaped.txt=x",
       {bad + nl + "Arhiva contine membri cu cale nesigura (in afara folderului de extragere): Membru cu nume "
                   "nesigur: ../escaped.txt"}},
      {"PGServiceMode.zip", "--set 'MOD=XML '", {badTypes + nl + "Modul citit din arhiva (MOD): \"XML \"."}},
      {"PGServiceData.zip", "--set 'DATA=99.99.9999 xx ; DROP TABLE x; --'",
       {invalidVersion + nl + "Valoare necitibila in ___Info___.dat: DATA '99.99.9999 xx ; DROP TABLE x; --'"}},
      // one member named twice (a second objects.xml): the member is named, not a file on disk
      {"PGServiceTwice.zip", "--add objects.xmy=x",
       {invalidVersion + nl +
        pf::rtl::format(Ml6->mlFisierulNuEsteOArhivaZipCitibilaS.Text(),
                        "Cannot open the zip archive \"" + (Dir / "PGServiceTwice.zip").string() +
                            "\": it names the member \"objects.xml\" twice")}},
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
      if (c.name == "PGServiceTwice.zip") kvz::testing::ForgeMemberName(zip, "objects.xmy", "objects.xml");
    }
    g_Shown.clear();
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
    if (c.name == "PGServiceNotZip.zip") {
      ASSERT_EQ(g_Shown.size(), 1u);
      EXPECT_EQ(g_Shown[0].rfind(invalidVersion + "\nFisierul nu este o arhiva zip citibila: ", 0), 0u) << g_Shown[0];
    } else {
      EXPECT_EQ(g_Shown, c.messages) << c.name;
    }
    // Refused before the version question and before the first change on the server: no schema, user, role or
    // grant, and nothing left in the extraction folder.
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0") << c.name;
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz', 'KVZAPPUSER', 'kalvrole_sys')"),
              "0")
        << c.name;
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
                     "WHERE r.rolname IN ('kalvadmin', 'KVZAPPUSER', 'kalvrole_sys')"),
              "0")
        << c.name;
    EXPECT_FALSE(fs::exists(Dir / "escaped.txt")) << c.name;
    EXPECT_TRUE(!fs::exists(Dir / "KV_VERSTRUCT") || fs::is_empty(Dir / "KV_VERSTRUCT")) << c.name;
  }
}

// A second session on the test server, for what "someone else" does meanwhile.
std::unique_ptr<TKalvSQLConnection> Other(const kvz::testing::PgServer& Srv) {
  auto C = std::make_unique<TKalvSQLConnection>();
  C->setParams({{"DriverID", "PG"}, {"Database", Srv.database}, {"Server", Srv.host}, {"Port", Srv.port},
                {"User_Name", Srv.user}, {"Password", Srv.password}});
  C->setConnected(true);
  return C;
}

// A second database on the test server, made anew for an installer to install into beside the first one's.
std::string FreshOtherDatabase(TKalvSQLConnection& O, const kvz::testing::PgServer& Srv) {
  const std::string db = Srv.database + "_b";
  O.ExecuteDirect("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)", true);
  O.ExecuteDirect("CREATE DATABASE " + db, true);
  return db;
}

// Another session holds what the load of one table needs from before the load starts: the table is made with a
// statement trigger (one that fires even while the loader switches triggers off) that waits for the holder's advisory
// lock Key. An install that reaches the table waits there until Release, however busy the machine is.
class TableLoadHold {
public:
  TableLoadHold(const kvz::testing::PgServer& Srv, const std::string& Table, int Key)
      : Holder(Other(Srv)), key_(std::to_string(Key)) {
    for (const std::string& sql :
         {"CREATE OR REPLACE FUNCTION public.kvz_test_wait_for_holder() RETURNS trigger LANGUAGE plpgsql AS "
          "$$ BEGIN PERFORM pg_advisory_xact_lock_shared(" + key_ + "); RETURN NULL; END $$",
          "CREATE OR REPLACE FUNCTION public.kvz_test_hold_table() RETURNS event_trigger LANGUAGE plpgsql AS $$ "
          "BEGIN IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE command_tag = 'CREATE TABLE' "
          "AND object_identity = 'zadazivuz." + Table + "') THEN "
          "CREATE TRIGGER kvz_test_wait BEFORE INSERT OR DELETE ON zadazivuz." + Table + " "
          "FOR EACH STATEMENT EXECUTE FUNCTION public.kvz_test_wait_for_holder(); "
          "ALTER TABLE zadazivuz." + Table + " ENABLE ALWAYS TRIGGER kvz_test_wait; END IF; END $$",
          std::string("DROP EVENT TRIGGER IF EXISTS kvz_test_hold_table"),
          std::string("CREATE EVENT TRIGGER kvz_test_hold_table ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
                      "EXECUTE FUNCTION public.kvz_test_hold_table()")})
      Holder->ExecuteDirect(sql, true);
    Holder->execScalar("SELECT pg_advisory_lock(" + key_ + ")::text");
  }
  ~TableLoadHold() {
    try {
      Release();
      for (const char* sql : {"DROP EVENT TRIGGER IF EXISTS kvz_test_hold_table",
                              "DROP FUNCTION IF EXISTS public.kvz_test_hold_table()",
                              "DROP FUNCTION IF EXISTS public.kvz_test_wait_for_holder() CASCADE"})
        Holder->ExecuteDirect(sql, true);
    } catch (const std::exception& E) {
      ADD_FAILURE() << E.what();
    }
  }
  void Release() {
    if (held_) Holder->execScalar("SELECT pg_advisory_unlock(" + key_ + ")::text");
    held_ = false;
  }
  // A session waits for the held table.
  bool Waiting() {
    return Holder->execScalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 0 AND objid = " +
                              key_ + " AND NOT granted")
               .asString() != "0";
  }
  std::unique_ptr<TKalvSQLConnection> Holder;

private:
  std::string key_;
  bool held_ = true;
};

// This program started again, running the one test Test (disabled ones too), its output and errors into Log; 0 when it
// cannot be started.
pid_t StartThisTest(const std::string& Test, const std::string& Log) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + Test;
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                             const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
  posix_spawn_file_actions_t out;
  posix_spawn_file_actions_init(&out);
  posix_spawn_file_actions_addopen(&out, 1, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&out, 1, 2);
  pid_t child = 0;
  if (::posix_spawn(&child, self.c_str(), &out, nullptr, argv.data(), environ) != 0) child = 0;
  posix_spawn_file_actions_destroy(&out);
  return child;
}

// Where the installer run as a process of its own finds its archive.
constexpr const char* kOtherInstallArchive = "KVZ_OTHER_INSTALL_ARCHIVE";

// The installer as a process of its own (this program running InstallPg.DISABLED_InstallAsAnotherProcess) installing
// Zip, as another administrator's installer does beside the test's own. Killed when it is still running at the end.
class OtherInstaller {
public:
  OtherInstaller(const fs::path& Log, const std::string& Zip) : log_(Log.string()) {
    ::setenv(kOtherInstallArchive, Zip.c_str(), 1);
    ::setenv(kInstallFolder, Log.parent_path().c_str(), 1);
    pid_ = StartThisTest("InstallPg.DISABLED_InstallAsAnotherProcess", log_);
    started_ = pid_ > 0;
    ::unsetenv(kOtherInstallArchive);
    ::unsetenv(kInstallFolder);
    ended_ = !started_;
  }
  ~OtherInstaller() { Kill(); }
  bool Started() const { return started_; }
  pid_t Pid() const { return pid_; }
  bool Ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  // Its whole run passed: it ended by itself with every check of its own met.
  bool Passed() { return Ended() && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
  void Kill() {
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    ended_ = true;
  }
  std::string Output() const {
    std::ifstream in(log_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

private:
  std::string log_;
  pid_t pid_ = 0;
  int status_ = 0;
  bool started_ = false, ended_ = false;
};

// The install another session runs, as the server tells it: its process, user, client, program and start.
struct RunningElsewhere {
  std::string pid, user, from, program, since;
};
bool InstallRunsElsewhere(TKalvSQLConnection& C, RunningElsewhere& R) {
  pf::db::ResultSet Q = C.ExecuteSingle(
      "SELECT a.pid::text, a.usename::text, coalesce(host(a.client_addr), ''), a.application_name, "
      "s.objid::bigint::text FROM pg_locks g JOIN pg_stat_activity a ON a.pid = g.pid "
      "JOIN pg_locks s ON s.pid = g.pid AND s.locktype = 'advisory' AND s.classid = " +
      std::to_string(kInstallSinceKey) + " WHERE g.locktype = 'advisory' AND g.granted AND g.classid = " +
      std::to_string(kInstallGuardKey));
  if (Q.rows.size() != 1) return false;
  const auto& row = Q.rows[0];
  const std::time_t since = static_cast<std::time_t>(std::stoll(*row[4]));
  std::tm tm{};
  ::localtime_r(&since, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  R = {*row[0], *row[1], *row[2], *row[3], text};
  return true;
}

// What an installer started meanwhile tells: the install running there, by its session and start.
std::string RefusalNaming(const RunningElsewhere& R) {
  const std::string who = pf::rtl::format(Ml6->mlSesiuneaSAUtilizatoruluiSDePeSProgramulS.Text(), R.pid, R.user,
                                          R.from.empty() ? Ml6->mlOConexiuneLocala.Text() : R.from, R.program);
  return pf::rtl::format(Ml6->mlPeServerRuleazaAltaInstalarePornitaLaSDeS.Text(), R.since, who);
}

TEST_F(InstallPg, AQuoteInTheAppUserPasswordIsHarmlessAndNeverSentInClear) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  auto O = Other(srv);
  O->ExecuteDirect("DROP ROLE IF EXISTS injected", true);
  // Statements of new sessions of this user reach the server log from here on.
  O->ExecuteDirect("ALTER ROLE " + srv.user + " SET log_statement = 'all'", true);
  const std::string secret = "Begin12x'; CREATE ROLE injected; --";
  g_AppUserPassword = secret;
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  O->ExecuteDirect("ALTER ROLE " + srv.user + " RESET log_statement", true);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !");
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname = 'injected'"), "0");
  EXPECT_EQ(Scalar("SELECT (rolpassword LIKE 'SCRAM-SHA-256$%')::text FROM pg_authid WHERE rolname = 'KVZAPPUSER'"),
            "true");
  // The application user logs in with exactly that password.
  TKalvSQLConnection App;
  App.setParams({{"DriverID", "PG"}, {"Database", srv.database}, {"Server", srv.host}, {"Port", srv.port},
                 {"User_Name", "KVZAPPUSER"}, {"Password", secret}});
  EXPECT_NO_THROW(App.setConnected(true));
  // Neither the message stack nor the server's log holds it.
  if (g_MsgHolder) {
    for (int i = 0; i < g_MsgHolder->MsgMemo.count(); ++i)
      EXPECT_EQ(g_MsgHolder->MsgMemo[i].find("Begin12x"), std::string::npos) << g_MsgHolder->MsgMemo[i];
  }
  std::string log;
  try {
    log = O->execScalar("SELECT pg_read_file(coalesce(pg_current_logfile(), "
                        "current_setting('data_directory') || '/../server.log'))").asString();
  } catch (const std::exception&) {
  }
  if (log.empty()) GTEST_SKIP() << "the server log cannot be read here";
  EXPECT_NE(log.find("SCRAM-SHA-256$"), std::string::npos);
  EXPECT_EQ(log.find("Begin12x"), std::string::npos);
}

TEST_F(InstallPg, ASplitArchiveMissingADataMemberIsNoSuccess) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--split 2 --omit Date/passcfg.xml");
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  // The cause, then what became of the schema.
  ASSERT_EQ(g_Shown.size(), 3u);
  EXPECT_EQ(g_Shown[1], "Incarcarea structurii zadazivuz nu este completa:\n - datele tabelei passcfg lipsesc sau sunt "
                        "incomplete");
  EXPECT_EQ(g_Shown[2],
            pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(), std::string("zadazivuz")));
}

TEST_F(InstallPg, RowsBreakingAForeignKeyAreReported) {
  KVZ_REQUIRE_PG(srv);
  auto O = Other(srv);
  O->ExecuteDirect("DROP SCHEMA IF EXISTS fkcheck CASCADE", true);
  O->ExecuteDirect("CREATE SCHEMA fkcheck", true);
  O->ExecuteDirect("CREATE TABLE fkcheck.date_hash (obj_name text, obj_linecount bigint, obj_loaded bigint)", true);
  O->ExecuteDirect("INSERT INTO fkcheck.date_hash VALUES ('parent', 1, 1), ('child', 2, 2)", true);
  O->ExecuteDirect("CREATE TABLE fkcheck.parent (id int PRIMARY KEY)", true);
  O->ExecuteDirect("CREATE TABLE fkcheck.child (pid int CONSTRAINT child_parent_fk REFERENCES fkcheck.parent)", true);
  O->ExecuteDirect("INSERT INTO fkcheck.parent VALUES (1)", true);
  O->ExecuteDirect("INSERT INTO fkcheck.child VALUES (1), (NULL)", true);
  g_InstallConnection = O.get();
  TZederiLoad L(0, ltInstall);
  L.m_SkemaZederi = "fkcheck";
  EXPECT_TRUE(L.LoadedSchemaSound());
  EXPECT_TRUE(g_Shown.empty());
  // rows as the loader puts them in: without the key's check
  O->ExecuteDirect("SET session_replication_role = replica", true);
  O->ExecuteDirect("INSERT INTO fkcheck.child VALUES (7)", true);
  O->ExecuteDirect("SET session_replication_role = origin", true);
  EXPECT_FALSE(L.LoadedSchemaSound());
  ASSERT_EQ(g_Shown.size(), 1u);
  EXPECT_EQ(g_Shown[0], "Incarcarea structurii fkcheck nu este completa:\n - cheia externa child_parent_fk nu este "
                        "respectata de datele incarcate");
  g_InstallConnection = nullptr;
  O->ExecuteDirect("DROP SCHEMA fkcheck CASCADE", true);
}

TEST_F(InstallPg, ALostServerIsReportedAndTheNextStartReconnects) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  auto O = Other(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  // The server goes away while the administrator reads the archive's version.
  Host.onShow = [&](const std::string& Text) {
    if (Text.rfind("Versiune arhiva", 0) == 0) O->execScalar("SELECT pg_terminate_backend(" + pid + ")");
  };
  {
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
  }
  Host.onShow = nullptr;
  ASSERT_EQ(g_Shown.size(), 2u);
  EXPECT_EQ(g_Shown[1].rfind("Conexiunea cu serverul s-a pierdut", 0), 0u) << g_Shown[1];
  EXPECT_FALSE(g_InstallConnection->connected());
  g_Shown.clear();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  EXPECT_EQ(g_Shown, (std::vector<std::string>{"Versiune arhiva service : 1 !. Continuati incarcarea?",
                                               "ZADAZIVUZ a fost creat!", "Instalare terminata cu succes !"}));
}

// The server went away and came back between two runs, unnoticed by the idle connection: the first Start
// reconnects and installs, it does not merely report the loss.
TEST_F(InstallPg, AServerBackSinceTheLastRunIsReconnectedOnTheFirstStart) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  Other(srv)->execScalar("SELECT pg_terminate_backend(" + pid + ")");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  EXPECT_EQ(g_Shown, (std::vector<std::string>{"Versiune arhiva service : 1 !. Continuati incarcarea?",
                                               "ZADAZIVUZ a fost creat!", "Instalare terminata cu succes !"}));
  EXPECT_NE(Scalar("SELECT pg_backend_pid()::text"), pid);
}

// Two installers on one server. B, started while A loads, refuses naming A's session and start and leaves A's schema
// alone. A is killed while it loads: once its session is gone, B offers the schema A left for dropping, naming A's
// start; No keeps it, Yes drops it and installs again.
TEST_F(InstallPg, AHalfMadeSchemaIsDroppedOnlyWhenTheAdministratorSaysSo) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 4 --rows 50");
  auto O = Other(srv);
  RunningElsewhere A;
  {
    TableLoadHold Hold(srv, "tb_0004", 4092);
    OtherInstaller Installer(Dir / "a.log", zip);
    ASSERT_TRUE(Installer.Started());
    ASSERT_TRUE(kvz::testing::WaitUntil("A waiting in its load", [&] { return Installer.Ended() || Hold.Waiting(); },
                                        std::chrono::seconds(120)))
        << Installer.Output();
    ASSERT_FALSE(Installer.Ended()) << Installer.Output();
    ASSERT_TRUE(InstallRunsElsewhere(*O, A));

    Login(srv);
    Start();
    EXPECT_EQ(A.program, "installer_flow_pg");
    EXPECT_EQ(g_Shown, (std::vector<std::string>{RefusalNaming(A)}));
    EXPECT_EQ(Scalar("SELECT left(obj_description(oid, 'pg_namespace'), 26) FROM pg_namespace "
                     "WHERE nspname = 'zadazivuz'"),
              "kvz-install running since ");
    EXPECT_NE(Scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'zadazivuz'"), "0");

    // A is killed while it waits; its session goes once the server sees it (the wait ends first).
    Installer.Kill();
    Hold.Release();
    ASSERT_TRUE(kvz::testing::WaitUntil("A's session gone", [&] {
      return O->execScalar("SELECT count(*) FROM pg_stat_activity WHERE pid = " + A.pid).asString() == "0";
    }, std::chrono::seconds(120)));
  }
  EXPECT_NE(Scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'zadazivuz'"), "0");
  const std::string since = Scalar("SELECT substr(obj_description(oid, 'pg_namespace'), 27) FROM pg_namespace "
                                   "WHERE nspname = 'zadazivuz'");
  EXPECT_EQ(since.size(), 19u) << since;
  const std::string question = "Schema zadazivuz a ramas incompleta: instalarea pornita la " + since +
                               " nu s-a terminat.\n"
                               "Stergeti schema zadazivuz cu tot continutul ei si reluati instalarea de la capat?";
  // No: nothing is dropped, and the message says the schema stays incomplete
  Host.answerYes = false;
  g_Shown.clear();
  Start();
  EXPECT_EQ(g_Shown, (std::vector<std::string>{question, pf::rtl::format(Ml6->mlSchemaSRamaneIncompleta.Text(),
                                                                         std::string("zadazivuz"))}));
  EXPECT_NE(Scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'zadazivuz'"), "0");
  // Yes: dropped and installed again
  Host.answerYes = true;
  g_Shown.clear();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  // the users the first install made stay, and are named with their passwords kept
  EXPECT_EQ(g_Shown, (std::vector<std::string>{
                         question, "Versiune arhiva service : 1 !. Continuati incarcarea?",
                         "Utilizatorul zadazivuz exista deja pe server: parola lui ramane cea de pana acum, parola "
                         "introdusa nu i se aplica.",
                         "Utilizatorul KVZAPPUSER exista deja pe server: parola lui ramane cea de pana acum, parola "
                         "introdusa nu i se aplica.",
                         "ZADAZIVUZ a fost creat!", "Instalare terminata cu succes !"}));
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = " +
                   std::to_string(kInstallGuardKey)),
            "0")
      << "the guard is freed at the end of the flow";
}

// Two installers from one folder: B, started while A loads, refuses on A's database naming A; set to another database
// it installs there, extracting apart from A's extraction folder, which stays whole. A finishes its install whole.
// Once A ended, B's next Start on A's database finds a finished install and offers nothing for dropping.
TEST_F(InstallPg, ASecondInstallerRefusesWhileOneRunsAndTheRunningOneFinishes) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 4 --rows 50");
  auto O = Other(srv);
  const std::string otherDb = FreshOtherDatabase(*O, srv);
  TableLoadHold Hold(srv, "tb_0004", 4093);
  OtherInstaller Installer(Dir / "a.log", zip);
  ASSERT_TRUE(Installer.Started());
  ASSERT_TRUE(kvz::testing::WaitUntil("A waiting in its load", [&] { return Installer.Ended() || Hold.Waiting(); },
                                      std::chrono::seconds(120)))
      << Installer.Output();
  RunningElsewhere A;
  ASSERT_TRUE(InstallRunsElsewhere(*O, A));
  const fs::path extraction = Dir / "KV_VERSTRUCT";
  ASSERT_TRUE(fs::is_directory(extraction));
  auto members = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(extraction)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = members();
  ASSERT_FALSE(before.empty());
  Login(srv);
  // B is asked nothing more than its password, and touches nothing of A's.
  for (int round = 0; round < 2; ++round) {
    g_Shown.clear();
    Start();
    EXPECT_EQ(g_Shown, (std::vector<std::string>{RefusalNaming(A)}));
  }
  // B set to another database: not refused, it installs there, and A's extraction stays as it was.
  delete FrmMainInstall;
  FrmMainInstall = nullptr;
  Login(srv, otherDb);
  {
    g_Shown.clear();
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
    ASSERT_FALSE(g_Shown.empty());
    EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !") << ::testing::PrintToString(g_Shown);
  }
  EXPECT_EQ(members(), before);
  EXPECT_FALSE(Installer.Ended()) << Installer.Output();
  for (const auto& e : fs::directory_iterator(Dir))
    EXPECT_NE(e.path().filename().string().rfind("KV_VERSTRUCT.", 0), 0u) << "B's own extraction left behind";
  delete FrmMainInstall;
  FrmMainInstall = nullptr;
  Login(srv);
  Hold.Release();
  ASSERT_TRUE(kvz::testing::WaitUntil("A's end", [&] { return Installer.Ended(); }, std::chrono::seconds(300)));
  EXPECT_TRUE(Installer.Passed()) << Installer.Output();
  EXPECT_EQ(Scalar("SELECT left(obj_description(oid, 'pg_namespace'), 21) FROM pg_namespace "
                   "WHERE nspname = 'zadazivuz'"),
            "kvz-install finished ");
  EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.date_hash WHERE obj_loaded IS DISTINCT FROM obj_linecount "
                   "AND obj_linecount > 0"),
            "0");
  g_Shown.clear();
  Start();
  EXPECT_EQ(g_Shown, (std::vector<std::string>{Ml6->mlAceastaBdAFostConfigurataFolosesteKalvservicePentruAlteOptiuni.Text()}));
  O->ExecuteDirect("DROP DATABASE IF EXISTS " + otherDb + " WITH (FORCE)", true);
}

// A second installer, extracting apart because A holds the extraction folder, is killed as its extraction began: its
// folder stays behind it. The next start removes it before it asks for the archive and installs whole; A's folder,
// held while A runs, stays whole.
TEST_F(InstallPg, AKilledInstallersExtractionIsRemovedAtTheNextStart) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 20 --rows 2000");
  auto O = Other(srv);
  const std::string otherDb = FreshOtherDatabase(*O, srv);
  TableLoadHold Hold(srv, "tb_0004", 4095);
  OtherInstaller A(Dir / "a.log", zip);
  ASSERT_TRUE(A.Started());
  ASSERT_TRUE(kvz::testing::WaitUntil("A waiting in its load", [&] { return A.Ended() || Hold.Waiting(); },
                                      std::chrono::seconds(120)))
      << A.Output();
  const fs::path extraction = Dir / "KV_VERSTRUCT";
  auto members = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(extraction)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = members();
  ASSERT_FALSE(before.empty());
  fs::path left;
  {
    // B logs in to the database the test server's settings name: the other one
    const std::string ownDb = srv.database;
    ::setenv("PF_TEST_PG_DATABASE", otherDb.c_str(), 1);
    OtherInstaller B(Dir / "b.log", zip);
    ::setenv("PF_TEST_PG_DATABASE", ownDb.c_str(), 1);
    ASSERT_TRUE(B.Started());
    left = Dir / ("KV_VERSTRUCT." + std::to_string(B.Pid()));
    ASSERT_TRUE(kvz::testing::WaitUntil("B's extraction begun", [&] {
      std::error_code ec;
      return B.Ended() || (fs::is_directory(left, ec) && !fs::is_empty(left, ec));
    }, std::chrono::seconds(120))) << B.Output();
    ASSERT_FALSE(B.Ended()) << B.Output();
    B.Kill();
  }
  ASSERT_TRUE(fs::is_directory(left));
  ASSERT_TRUE(kvz::testing::WaitUntil("B's session gone", [&] {
    return O->execScalar("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + otherDb + "'").asString() == "0";
  }, std::chrono::seconds(120)));
  // the next start, on B's database: the question of a half-made schema (when B got that far) answered Yes
  Login(srv, otherDb);
  Host.answerYes = true;
  g_Shown.clear();
  {
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
  }
  ASSERT_FALSE(g_Shown.empty());
  EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !") << ::testing::PrintToString(g_Shown);
  EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
  for (const auto& e : fs::directory_iterator(Dir))
    EXPECT_NE(e.path().filename().string().rfind("KV_VERSTRUCT.", 0), 0u) << e.path() << " left behind";
  EXPECT_EQ(members(), before);
  delete FrmMainInstall;
  FrmMainInstall = nullptr;
  Hold.Release();
  ASSERT_TRUE(kvz::testing::WaitUntil("A's end", [&] { return A.Ended(); }, std::chrono::seconds(300)));
  EXPECT_TRUE(A.Passed()) << A.Output();
  O->ExecuteDirect("DROP DATABASE IF EXISTS " + otherDb + " WITH (FORCE)", true);
}

TEST_F(InstallPg, AStatementWaitingForALockEndsAtTheTimeout) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  g_LockTimeout = 1;
  Login(srv);
  // Another session is making the same schema and does not finish.
  auto O = Other(srv);
  O->startTransaction();
  O->ExecuteDirect("CREATE SCHEMA zadazivuz", true);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    pf::ui::test::ExceptionLog failures;
    Start();
    ASSERT_EQ(failures.messages().size(), 1u) << "the load waited without end";
    EXPECT_NE(failures.messages()[0].find("lock timeout"), std::string::npos) << failures.messages()[0];
  }
  EXPECT_TRUE(FrmMainInstall->enabled());
  O->rollback();
}

TEST_F(InstallPg, AStatementWaitingForALockKeepsTheWindowServedAndTheProgressCancelEndsIt) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  // Another session is making the same schema and does not finish.
  auto O = Other(srv);
  O->startTransaction();
  O->ExecuteDirect("CREATE SCHEMA zadazivuz", true);
  // The window's clock keeps ticking while the install waits; once the install's session is seen waiting for the
  // lock, the administrator presses the progress window's cancel.
  int Ticks = 0;
  bool Cancelled = false;
  auto Watch = Other(srv);
  pf::ui::Timer Clock(nullptr);
  Clock.setInterval(20);
  Clock.onTimer = [&](pf::rtl::Component*) {
    ++Ticks;
    if (Cancelled || !g_ProgresForm) return;
    if (Watch->execScalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid = " + pid)
            .asString() == "1") {
      Cancelled = true;
      pf::ui::test::click(*g_ProgresForm->oBtCancel, pf::ui::test::centre(*g_ProgresForm->oBtCancel));
    }
  };
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    pf::ui::test::ExceptionLog failures;
    Start();
    ASSERT_EQ(failures.messages().size(), 1u) << "a cancelled install went on";
    EXPECT_NE(failures.messages()[0].find("canceling statement due to user request"), std::string::npos)
        << failures.messages()[0];
  }
  Clock.setEnabled(false);
  EXPECT_TRUE(Cancelled);
  EXPECT_GT(Ticks, 0);
  EXPECT_EQ(std::count(g_Shown.begin(), g_Shown.end(), "Instalare terminata cu succes !"), 0);
  EXPECT_EQ(std::count(g_Shown.begin(), g_Shown.end(), "ZADAZIVUZ a fost creat!"), 0);
  EXPECT_TRUE(FrmMainInstall->enabled());
  O->rollback();
}

TEST_F(InstallPg, AnArchiveBeyondTheExtractionLimitIsRefusedBeforeWriting) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = (Dir / "PGServiceBomb.zip").string();
  {
    pf::zip::ZipWriter w(zip);
    w.add("___Info___.dat", "VERSIUNE: 1,0\r\nMOD: XML\r\nOBJSPLIT: 0\r\n");
    w.add("Date/bomb.xml", std::string(3u << 20, ' '));
    w.close();
  }
  g_MaxExtractMB = 2;
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  g_MaxExtractMB = 4096;
  ASSERT_EQ(g_Shown.size(), 1u);
  EXPECT_NE(g_Shown[0].find("Arhiva depaseste limita de extragere (DBParams.ini [DB] MaxExtractMB): membrii arhivei "
                            "depasesc 2 MB"),
            std::string::npos)
      << g_Shown[0];
  EXPECT_FALSE(fs::exists(Dir / "KV_VERSTRUCT" / "Date" / "bomb.xml"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0");
}

// The extraction folder is made afresh for the run, for the installer's user alone: a KV_VERSTRUCT that is a link,
// or a folder of another user, or one that others may write, is refused naming it and left as it is.
TEST_F(InstallPg, AKvVerstructLinkOrAFolderOthersControlIsRefusedAndLeftIntact) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  const fs::path KV = Dir / "KV_VERSTRUCT";
  struct Case {
    std::string name;
    std::function<fs::path()> make;  // returns the folder whose content must stay
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a link",
       [&] {
         fs::create_directories(Dir / "precious");
         fs::create_directory_symlink(Dir / "precious", KV);
         return Dir / "precious";
       },
       "este o legatura simbolica"},
      {"another user's folder",
       [&] {
         fs::create_directories(KV);
         EXPECT_EQ(::chown(KV.c_str(), 65534, 65534), 0) << ::strerror(errno);
         return KV;
       },
       "belongs to another user"},
      {"a folder others may write",
       [&] {
         fs::create_directories(KV);
         fs::permissions(KV, fs::perms::all);
         return KV;
       },
       "Others may write"},
  };
  Login(srv);
  for (const Case& c : cases) {
    fs::remove_all(KV);
    fs::remove_all(Dir / "precious");
    const fs::path kept = c.make();
    std::ofstream((kept / "keep.txt").string()) << "keep";
    g_Shown.clear();
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
    ASSERT_EQ(g_Shown.size(), 1u) << c.name;
    EXPECT_NE(g_Shown[0].find(c.why), std::string::npos) << c.name << ": " << g_Shown[0];
    EXPECT_NE(g_Shown[0].find(KV.string()), std::string::npos) << c.name << ": " << g_Shown[0];
    EXPECT_TRUE(fs::exists(kept / "keep.txt")) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 1) << c.name;
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0") << c.name;
  }
  fs::remove_all(KV);
}

TEST_F(InstallPg, NoCompleteInstallOfAnyKindIsOfferedForDropping) {
  KVZ_REQUIRE_PG(srv);
  const std::string configured = Ml6->mlAceastaBdAFostConfigurataFolosesteKalvservicePentruAlteOptiuni.Text();
  const std::vector<std::string> installed = {"Versiune arhiva service : 1 !. Continuati incarcarea?",
                                              "ZADAZIVUZ a fost creat!", "Instalare terminata cu succes !"};
  for (const std::string kind : {"", "--split 1", "--split 2"}) {
    ResetServer(srv);
    const std::string zip = Archive("PGService.zip", kind);
    if (!FrmMainInstall) Login(srv);
    {
      pf::ui::ScriptedDialogs S;
      S.chooseFile(zip);
      g_Shown.clear();
      Start();
      EXPECT_EQ(g_Shown, installed) << kind;
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.passcfg"), "7") << kind;
    EXPECT_EQ(Scalar("SELECT left(obj_description(oid, 'pg_namespace'), 21) FROM pg_namespace "
                     "WHERE nspname = 'zadazivuz'"),
              "kvz-install finished ")
        << kind;
    // Finished, with its registration row busy, or with tables but without the installer's mark: never offered.
    std::vector<std::string> changes = {"SELECT 1"};
    if (kind.empty()) changes.push_back("UPDATE zadazivuz.struct SET stare = 1 WHERE codstruct = 0");
    changes.push_back("COMMENT ON SCHEMA zadazivuz IS NULL");
    for (const std::string& change : changes) {
      g_InstallConnection->ExecuteDirect(change, true);
      g_Shown.clear();
      Start();
      EXPECT_EQ(g_Shown, std::vector<std::string>{configured}) << kind << " / " << change;
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.passcfg"), "7") << kind;
  }
}

TEST_F(InstallPg, AnEmptySchemaIsOfferedNamingItsCause) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");
  Login(srv);
  g_InstallConnection->ExecuteDirect("CREATE SCHEMA zadazivuz", true);
  Host.answerYes = false;
  g_Shown.clear();
  Start();
  ASSERT_EQ(g_Shown.size(), 2u);
  EXPECT_EQ(g_Shown[0], "Schema zadazivuz a ramas incompleta: schema exista, dar nu contine niciun obiect.\n"
                        "Stergeti schema zadazivuz cu tot continutul ei si reluati instalarea de la capat?");
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "1");
}

TEST_F(InstallPg, AFolderSwappedForALinkAtTheVersionQuestionIsNeverFollowed) {
  KVZ_REQUIRE_PG(srv);
  const std::string zip = Archive("PGService.zip", "");
  fs::create_directories(Dir / "precious");
  for (const std::string name : {"objects.xml", "hash_date.xml", "___Info___.dat", "keep.txt"})
    std::ofstream((Dir / "precious" / name).string()) << "precious " << name;
  auto Listing = [&] {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Dir / "precious"))
      files.push_back(e.path().filename().string() + "=" + std::to_string(fs::file_size(e.path())));
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = Listing();
  for (const bool yes : {false, true}) {
    ResetServer(srv);
    fs::remove_all(Dir / "KV_VERSTRUCT");
    fs::remove_all(Dir / "KV_VERSTRUCT.moved");
    if (!FrmMainInstall) Login(srv);
    Host.answerYes = yes;
    Host.onShow = [&](const std::string& Text) {
      if (Text.rfind("Versiune arhiva", 0) != 0) return;
      fs::rename(Dir / "KV_VERSTRUCT", Dir / "KV_VERSTRUCT.moved");
      fs::create_directory_symlink(Dir / "precious", Dir / "KV_VERSTRUCT");
    };
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    g_Shown.clear();
    Start();
    Host.onShow = nullptr;
    Host.answerYes = true;
    EXPECT_EQ(Listing(), before) << yes;
    EXPECT_TRUE(fs::is_symlink(Dir / "KV_VERSTRUCT")) << yes;
    // The install went on with the members it had extracted and checked, and cleaned up only its own folder.
    EXPECT_TRUE(fs::is_empty(Dir / "KV_VERSTRUCT.moved")) << yes;
    if (yes) {
      EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !");
      EXPECT_EQ(Scalar("SELECT count(*) FROM zadazivuz.passcfg"), "7");
    } else {
      EXPECT_EQ(g_Shown.size(), 1u);
      EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys')"),
                "0");
    }
    fs::remove(Dir / "KV_VERSTRUCT");
  }
  for (const std::string name : {"objects.xml", "hash_date.xml", "___Info___.dat", "keep.txt"}) {
    std::ifstream in((Dir / "precious" / name).string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "precious " + name);
  }
}

// Bytes this process has read through system calls so far (files and sockets alike).
std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// The server's log as the test server writes it; empty when it cannot be read here.
std::string ServerLog(TKalvSQLConnection& C) {
  try {
    return C.execScalar("SELECT pg_read_file(coalesce(pg_current_logfile(), "
                        "current_setting('data_directory') || '/../server.log'))")
        .asString();
  } catch (const std::exception&) {
    return "";
  }
}

// A local writer over the extraction folder, as a process of another program would run it: it watches the data folder
// for the extraction folder to be made, that one for its members and its "Date" folder, and hands every event (the
// folder, the name, the inotify mask) to Act until Act says it did its part.
class FolderWatcher {
public:
  using Action = std::function<bool(const fs::path& Folder, const std::string& Name, std::uint32_t Mask)>;
  FolderWatcher(const fs::path& Top, Action Act) : act_(std::move(Act)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Watch(Top);
    thread_ = std::thread([this] { Run(); });
    // The writer plays someone racing the extraction and the loader as they work: a real-time thread is woken as
    // soon as its event comes, however busy the other cores are (the tests run as root; without the right it is
    // only as quick as the machine lets it be).
    sched_param p{};
    p.sched_priority = 1;
    ::pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &p);
  }
  ~FolderWatcher() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  // A file to watch as well (its opens, for one).
  void Watch(const fs::path& Path, std::uint32_t Mask = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_OPEN) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const int wd = ::inotify_add_watch(fd_, Path.c_str(), Mask);
    if (wd >= 0) paths_[wd] = Path;
  }
  bool Acted() const { return acted_; }
  // Waits until this thread has taken every event made before the call: once it has, the watcher has done what
  // it would do with what the extraction did so far, however far a busy machine left this thread behind.
  void Drain() {
    const unsigned seen = emptied_;
    for (int i = 0; i < 60000 && !acted_ && !ended_ && emptied_ < seen + 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

private:
  void Run() {
    alignas(inotify_event) char buffer[16384];
    // bounded: a watcher never outlives its test by more than a minute
    for (int rounds = 0; !stop_ && !acted_ && rounds < 6000; ++rounds) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) {
        ++emptied_;
        continue;
      }
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; n > 0 && at < n && !acted_;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        fs::path folder;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          folder = paths_[e->wd];
        }
        const std::string name = e->len ? e->name : "";
        if ((e->mask & IN_ISDIR) && (e->mask & IN_CREATE)) {
          WatchNewFolder(folder / name);
          continue;
        }
        if (act_(folder, name, e->mask)) acted_ = true;
      }
    }
    ended_ = true;
  }

  // A busy machine may run the extraction well ahead of this thread: what a new folder already holds when its watch
  // is in place was made unseen, so its folders are watched in turn and its files taken as just moved into place.
  void WatchNewFolder(const fs::path& Folder) {
    Watch(Folder);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Folder, ec)) {
      if (acted_) return;
      if (e.is_directory(ec))
        WatchNewFolder(e.path());
      else if (act_(Folder, e.path().filename().string(), IN_MOVED_TO))
        acted_ = true;
    }
  }

  Action act_;
  int fd_ = -1;
  std::mutex mutex_;
  std::map<int, fs::path> paths_;
  std::atomic<bool> stop_{false}, acted_{false}, ended_{false};
  std::atomic<unsigned> emptied_{0};
  std::thread thread_;
};

// The routine files, objects.xml and public.xml have no hash on the server: only the extraction's own pin keeps a file
// renamed over a member as it appears, or a temporary rewritten between its close and its rename, from being taken for
// the member. A data member's tail rewritten, at its size, as the loader opens it is refused after the read.
// The archive lays the watched members between many others, so that the watcher is in place before they are written
// and many renames follow theirs.
std::string ArchiveWithMembersAmidOthers(const fs::path& Dir, const std::vector<std::string>& Watched) {
  const fs::path tree = Dir / "tree";
  const std::string cmd = std::string(KVZ_PYTHON3) + " " + KVZ_MKARCHIVE + " --tree " + tree.string() +
                          " --tables 300 --rows 1 >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(tree))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), tree).generic_string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> order = {"___Info___.dat"};
  std::vector<std::string> rest;
  for (const std::string& n : names)
    if (n != "___Info___.dat" && std::find(Watched.begin(), Watched.end(), n) == Watched.end()) rest.push_back(n);
  order.insert(order.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2));
  order.insert(order.end(), Watched.begin(), Watched.end());
  order.insert(order.end(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2), rest.end());
  const std::string zip = (Dir / "PGServiceOrdered.zip").string();
  pf::zip::ZipWriter w(zip);
  for (const std::string& n : order) {
    std::ifstream in((tree / n).string(), std::ios::binary);
    w.add(n, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  w.close();
  fs::remove_all(tree);
  return zip;
}

TEST_F(InstallPg, ADataMemberRewrittenWhileTheLoaderReadsItIsRefused) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 1 --rows 100000");
  const std::string marker = "KVZ-TAIL-" + std::to_string(::getpid());
  const fs::path member = Dir / "KV_VERSTRUCT" / "Date" / "tb_0001.xml";
  auto O = Other(srv);
  O->ExecuteDirect("ALTER ROLE " + srv.user + " SET log_statement = 'all'", true);
  Login(srv);
  // Counted from the version question on: the first open is the check that follows the question, the second the
  // loader's.
  std::atomic<bool> asked{false};
  std::atomic<int> opens{0};
  FolderWatcher writer(Dir, [&](const fs::path& Folder, const std::string& Name, std::uint32_t Mask) {
    if (!asked || !(Mask & IN_OPEN) || Folder / Name != member || ++opens < 2) return false;
    const int fd = ::open(member.c_str(), O_WRONLY | O_CLOEXEC);
    const off_t size = static_cast<off_t>(fs::file_size(member));
    const bool wrote = ::pwrite(fd, marker.data(), marker.size(), size - static_cast<off_t>(marker.size())) ==
                       static_cast<ssize_t>(marker.size());
    ::close(fd);
    return wrote;
  });
  Host.onShow = [&](const std::string& Text) {
    if (Text.rfind("Versiune arhiva", 0) != 0) return;
    // The extraction is done by the question: its data folder is watched from here on even when the watcher saw
    // the folder made only after the folder inside it.
    writer.Watch(member.parent_path());
    asked = true;
  };
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  Host.onShow = nullptr;
  EXPECT_TRUE(writer.Acted());
  const auto refused = std::find_if(g_Shown.begin(), g_Shown.end(), [](const std::string& m) {
    return m.rfind("Membrul Date/tb_0001.xml din folderul de extragere nu se citeste: ", 0) == 0;
  });
  EXPECT_NE(refused, g_Shown.end()) << ::testing::PrintToString(g_Shown);
  EXPECT_EQ(std::count(g_Shown.begin(), g_Shown.end(), "Instalare terminata cu succes !"), 0);
  O->ExecuteDirect("ALTER ROLE " + srv.user + " RESET log_statement", true);
  const std::string log = ServerLog(*O);
  ASSERT_NE(log.find("zadazivuz"), std::string::npos) << "statements are logged";
  EXPECT_EQ(log.find(marker), std::string::npos) << "the rewritten tail reached the server";
}

// A member, or the folder of the data members, put in place as a link, or another file put under a member's name
// or a member rewritten, even at its size, while the version question is open or while the load runs: refused with
// a message naming it, never read, never sent to the server.
TEST_F(InstallPg, AMemberOrTheDataFolderSwappedForALinkIsRefusedAndNeverRead) {
  KVZ_REQUIRE_PG(srv);
  const std::string zip = Archive("PGService.zip", "");
  const std::string marker = "KVZ-LINK-TARGET-" + std::to_string(::getpid());
  const fs::path elsewhere = Dir / "elsewhere";
  fs::create_directories(elsewhere / "Date");
  std::ofstream((elsewhere / "marker.txt").string()) << "<marker>" << marker << "</marker>";
  for (const std::string name : {"passcfg.xml", "version.xml"})
    std::ofstream((elsewhere / "Date" / name).string()) << "<data>" << marker << "</data>";
  {
    // 200 MB that are never to be read (sparse: nothing is written)
    std::ofstream big((elsewhere / "big.xml").string());
    big.seekp((200ll << 20) - 1);
    big.put('x');
  }
  const fs::path KV = Dir / "KV_VERSTRUCT";
  auto Link = [&](const std::string& Member, const fs::path& Target) {
    fs::remove(KV / Member);
    fs::create_symlink(Target, KV / Member);
  };
  // The marker's text padded to the member's size: only the file itself tells the two apart.
  auto SameSizeMarker = [&](const std::string& Member) {
    std::string text = "<data>" + marker + "</data>";
    text.resize(std::max<std::size_t>(fs::file_size(KV / Member), text.size()), ' ');
    return text;
  };
  auto HardLink = [&](const std::string& Member) {
    const fs::path outside = elsewhere / "same-size.xml";
    fs::remove(outside);
    std::ofstream(outside.string()) << SameSizeMarker(Member);
    fs::remove(KV / Member);
    fs::create_hard_link(outside, KV / Member);
  };
  auto RewriteInPlace = [&](const std::string& Member) {
    const std::string text = SameSizeMarker(Member);
    ASSERT_EQ(text.size(), fs::file_size(KV / Member));
    std::fstream((KV / Member).string(), std::ios::in | std::ios::out | std::ios::binary) << text;
    ASSERT_EQ(text.size(), fs::file_size(KV / Member));
  };
  struct Case {
    std::string name;
    bool atQuestion;  // else while the load runs
    std::function<void()> swap;
    std::string member, why;
    // set: the swap is this local writer's, while the extraction writes the members; swap is not used
    FolderWatcher::Action duringExtraction = nullptr;
  };
  // What a local writer renames over a member as soon as the extraction puts it in place.
  const fs::path ownRoutine = elsewhere / "own.prc", ownData = elsewhere / "own.xml";
  auto RenameOver = [&](const std::string& Member, const fs::path& Own) {
    return [&, Member, Own](const fs::path& Folder, const std::string& Name, std::uint32_t Mask) {
      if (!(Mask & IN_MOVED_TO) || Folder / Name != KV / Member) return false;
      return ::rename(Own.c_str(), (KV / Member).c_str()) == 0;
    };
  };
  // ...or rewrites the temporary the extraction wrote a member into, once closed and before its rename.
  auto RewriteTemporary = [&](const std::string& Member) {
    return [&, Member](const fs::path& Folder, const std::string& Name, std::uint32_t Mask) {
      if (!(Mask & IN_CLOSE_WRITE) || Folder != KV || Name.rfind("." + Member + ".", 0) != 0) return false;
      const int fd = ::open((Folder / Name).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return false;
      const std::string text = "-- " + marker + "\nCREATE TABLE swapped_by_a_local_writer (x int);\n";
      const bool wrote = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      return wrote;
    };
  };
  const std::string ordered = ArchiveWithMembersAmidOthers(Dir, {"Date/passcfg.xml", "prc_load_struct_pas1.prc"});
  const std::vector<Case> cases = {
      {"objects.xml to a marker", true, [&] { Link("objects.xml", elsewhere / "marker.txt"); }, "objects.xml",
       "is a symbolic link"},
      {"a data member to 200 MB", true, [&] { Link("Date/passcfg.xml", elsewhere / "big.xml"); }, "Date/passcfg.xml",
       "is a symbolic link"},
      {"the data folder", true,
       [&] {
         fs::rename(KV / "Date", Dir / "Date.moved");
         fs::create_directory_symlink(elsewhere / "Date", KV / "Date");
       },
       "Date", "symbolic link"},
      {"a member rewritten", true, [&] { std::ofstream((KV / "hash_date.xml").string(), std::ios::app) << marker; },
       "hash_date.xml", "extragerea"},
      {"a data member while loading", false, [&] { Link("Date/passcfg.xml", elsewhere / "marker.txt"); },
       "Date/passcfg.xml", "is a symbolic link"},
      {"a data member hard-linked at its size", true, [&] { HardLink("Date/passcfg.xml"); }, "Date/passcfg.xml",
       "nu mai este fisierul scris de extragere"},
      {"objects.xml rewritten at its size", true, [&] { RewriteInPlace("objects.xml"); }, "objects.xml",
       "nu mai este fisierul scris de extragere"},
      {"a data member hard-linked at its size while loading", false, [&] { HardLink("Date/passcfg.xml"); },
       "Date/passcfg.xml", "nu mai este fisierul scris de extragere"},
      {"a data member rewritten at its size while loading", false, [&] { RewriteInPlace("Date/passcfg.xml"); },
       "Date/passcfg.xml", "nu mai este fisierul scris de extragere"},
      {"a routine renamed over as it appears", true, nullptr, "prc_load_struct_pas1.prc", "",
       RenameOver("prc_load_struct_pas1.prc", ownRoutine)},
      {"a data member renamed over as it appears", true, nullptr, "Date/passcfg.xml", "",
       RenameOver("Date/passcfg.xml", ownData)},
      {"a routine's temporary rewritten after its close", true, nullptr, "prc_load_struct_pas1.prc", "",
       RewriteTemporary("prc_load_struct_pas1.prc")},
  };
  auto O = Other(srv);
  // Statements of new sessions of this user reach the server log from here on.
  O->ExecuteDirect("ALTER ROLE " + srv.user + " SET log_statement = 'all'", true);
  for (const Case& c : cases) {
    ResetServer(srv);
    fs::remove_all(Dir / "Date.moved");
    if (FrmMainInstall) {
      delete FrmMainInstall;
      FrmMainInstall = nullptr;
    }
    Login(srv);
    bool swapped = false;
    std::unique_ptr<FolderWatcher> writer;
    if (c.duringExtraction) {
      std::ofstream(ownRoutine.string()) << "-- " << marker << "\nCREATE TABLE swapped_by_a_local_writer (x int);\n";
      std::ofstream(ownData.string()) << "<data>" << marker << "</data>";
      writer = std::make_unique<FolderWatcher>(Dir, c.duringExtraction);
    }
    Host.onShow = [&](const std::string& Text) {
      // The extraction is done by the question: the writer has swapped what it saw appear before it is answered.
      if (writer && Text.rfind("Versiune arhiva", 0) == 0) writer->Drain();
      if (c.atQuestion && !c.duringExtraction && Text.rfind("Versiune arhiva", 0) == 0) {
        c.swap();
        swapped = true;
      }
    };
    // While the load runs (the start-up's pump serves this timer): once the schema is there, well before the data
    // members are read.
    auto Watch = Other(srv);
    pf::ui::Timer Clock(nullptr);
    Clock.setInterval(5);
    Clock.onTimer = [&](pf::rtl::Component*) {
      if (c.atQuestion || swapped || !fs::exists(KV / "Date")) return;
      if (Watch->execScalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'").asString() != "1") return;
      c.swap();
      swapped = true;
    };
    const std::uint64_t readBefore = BytesRead();
    pf::ui::ScriptedDialogs S;
    S.chooseFile(c.duringExtraction ? ordered : zip);
    g_Shown.clear();
    Start();
    Clock.setEnabled(false);
    Host.onShow = nullptr;
    if (writer) {
      swapped = writer->Acted();
      writer.reset();
    }
    EXPECT_TRUE(swapped) << c.name;
    EXPECT_LT(BytesRead() - readBefore, 100u << 20) << c.name << ": read past the link";
    if (c.duringExtraction) {
      // Refused as the extraction puts it in place, or at the latest when it is checked after the question.
      ASSERT_FALSE(g_Shown.empty()) << c.name;
      EXPECT_NE(g_Shown.back().find(c.member), std::string::npos) << c.name << ": " << g_Shown.back();
      EXPECT_EQ(std::count(g_Shown.begin(), g_Shown.end(), "Instalare terminata cu succes !"), 0) << c.name;
      EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys')"),
                "0")
          << c.name;
      continue;
    }
    // Refused during the load: the refusal, then the schema left incomplete.
    ASSERT_EQ(g_Shown.size(), c.atQuestion ? 2u : 3u) << c.name;
    if (!c.atQuestion) {
      EXPECT_EQ(g_Shown[2], pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(),
                                            std::string("zadazivuz")))
          << c.name;
    }
    EXPECT_EQ(g_Shown[1].rfind("Membrul " + c.member + " din folderul de extragere nu se citeste: ", 0), 0u)
        << c.name << ": " << g_Shown[1];
    EXPECT_NE(g_Shown[1].find(c.why), std::string::npos) << c.name << ": " << g_Shown[1];
    EXPECT_EQ(std::count(g_Shown.begin(), g_Shown.end(), "Instalare terminata cu succes !"), 0) << c.name;
    if (c.atQuestion) {
      // Checked right after the question: nothing on the server changed.
      EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys')"),
                "0")
          << c.name;
      EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0") << c.name;
    } else {
      EXPECT_EQ(Scalar("SELECT left(obj_description(oid, 'pg_namespace'), 26) FROM pg_namespace "
                       "WHERE nspname = 'zadazivuz'"),
                "kvz-install running since ")
          << c.name;
    }
    // What the links point to is left as it was.
    EXPECT_EQ(fs::file_size(elsewhere / "big.xml"), 200u << 20) << c.name;
    EXPECT_TRUE(fs::exists(elsewhere / "Date" / "passcfg.xml")) << c.name;
  }
  O->ExecuteDirect("ALTER ROLE " + srv.user + " RESET log_statement", true);
  const std::string log = ServerLog(*O);
  if (log.empty()) GTEST_SKIP() << "the server log cannot be read here";
  EXPECT_NE(log.find("zadazivuz"), std::string::npos) << "statements are logged";
  EXPECT_EQ(log.find(marker), std::string::npos) << "a link's target reached the server";
}

// The installer's run from the modal login on, as its program block runs it, with the stack's settings and the
// Mesaje folder in the test's folder; the user logs in through the login form.
struct InstallerRun {
  explicit InstallerRun(const kvz::testing::PgServer& Srv, const fs::path& Folder) : srv(Srv) {
    settings = g_SettingsFolder;
    g_SettingsFolder = Folder.string() + "/";
    g_DBName = Srv.database;
    g_ServerAlias = "TEST";
    g_ServerHost = Srv.host;
    g_ServerPort = Srv.port;
  }
  ~InstallerRun() {
    g_StackDebug = g_StackSql = g_StackAutoSave = false;
    g_SettingsFolder = settings;
  }
  static TMsgHolderForm* StackForm() {
    for (pf::ui::Form* f : pf::ui::screen().forms())
      if (auto* h = dynamic_cast<TMsgHolderForm*>(f); h && h->visible()) return h;
    return nullptr;
  }
  // Logs in and runs the main loop; InMainLoop runs once the main window and, with it, the stack show.
  void Run(std::function<void()> InMainLoop) {
    // a fresh process remembers nothing of the last one
    g_StackDebug = g_StackSql = g_StackAutoSave = g_StackNoMsg = g_StackBeep = false;
    pf::ui::test::onNextModal([this](pf::ui::Form& F) {
      auto& L = static_cast<TFrmLoginInstall&>(F);
      L.oUsers->setText(srv.user);
      pf::ui::test::click(*L.oPassw, pf::ui::test::centre(*L.oPassw));
      pf::ui::test::typeText(*L.oPassw, srv.password);
      pf::ui::test::click(*L.oOk, pf::ui::test::centre(*L.oOk));
    });
    pf::ui::Timer Once(nullptr);
    Once.setInterval(100);
    Once.onTimer = [&](pf::rtl::Component*) {
      if (!FrmMainInstall || !FrmMainInstall->visible() || !StackForm()) return;
      Once.setEnabled(false);
      InMainLoop();
    };
    Once.setEnabled(true);
    EXPECT_EQ(RunLoginAndMainLoop(pf::ui::Application::instance()), 0);
    pf::ui::test::clearTerminated();
    pf::ui::Application::instance().setMainForm(nullptr);
    delete FrmMainInstall;
    FrmMainInstall = nullptr;
    g_OptObj = nullptr;
    pf::ui::test::pump();
  }
  // The user ticks Debug, AutoSalvare and SQL in the stack; a line comes in.
  static void TickSwitches() {
    TMsgHolderForm* stack = StackForm();
    ASSERT_NE(stack, nullptr);
    for (pf::ui::CheckBox* c : {stack->BTrace, stack->AutoSalvare, stack->SQL}) {
      EXPECT_FALSE(c->checked()) << c->name();
      pf::ui::test::click(*c, {6, 6});
    }
    AddTraceLine(" ", "linia de pastrat");
  }
  // In the next run the stack opens with the switches ticked before.
  static void ExpectSwitchesKept() {
    TMsgHolderForm* stack = StackForm();
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->BTrace->checked());
    EXPECT_TRUE(stack->AutoSalvare->checked());
    EXPECT_TRUE(stack->SQL->checked());
    EXPECT_FALSE(stack->NoMsg->checked());
  }

  const kvz::testing::PgServer& srv;
  std::string settings;
};

// The stack's lines saved in Mesaje by the one run that ended.
void ExpectStackSaved(const fs::path& Folder) {
  std::vector<std::string> saved;
  for (const auto& e : fs::directory_iterator(Folder / "Mesaje")) saved.push_back(e.path().filename().string());
  ASSERT_EQ(saved.size(), 1u);
  std::ifstream in((Folder / "Mesaje" / saved[0]).string());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("linia de pastrat"), std::string::npos);
}

// The main window's close button, in its drawn title band.
void CloseMain() {
  kvz::TKalvMainWnd& W = *FrmMainInstall;
  const pf::rtl::Rect r = W.GetItemBoundRect(kvz::ibrExit);
  const pf::ui::Point origin = W.clientToScreen({0, 0});
  const pf::ui::Point p = {(r.left + r.right) / 2 - (origin.x - W.left()), (r.top + r.bottom) / 2 - (origin.y - W.top())};
  // the window is activated first, by a click on its empty lower left corner, as the user's mouse comes back to it
  pf::ui::test::click(W, {5, W.clientHeight() - 5});
  pf::ui::test::pump();
  pf::ui::test::moveMouse(W, p);
  pf::ui::test::pump();
  pf::ui::test::click(W, p);
  pf::ui::test::pump();
  // A first click right after the activation is not always taken by the band; the user clicks again.
  if (!pf::ui::Application::instance().terminated()) {
    pf::ui::test::click(W, p);
    pf::ui::test::pump();
  }
  // the test ends its program whatever the clicks did, so that a failure is reported instead of waiting
  if (!pf::ui::Application::instance().terminated()) {
    const pf::ui::Point sp = W.clientToScreen(p);
    ADD_FAILURE() << "the close button did not end the program; active " << W.active() << " hit "
                  << W.perform(pf::ui::WM_NCHITTEST, 0, pf::ui::makeLParam(sp.x, sp.y)) << " at " << sp.x << ","
                  << sp.y << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " win "
                  << W.left() << "," << W.top() << " origin " << origin.x << "," << origin.y << " active form "
                  << (pf::ui::screen().activeForm() ? pf::ui::screen().activeForm()->name() : "-");
    pf::ui::Application::instance().terminate();
  }
}

// The stack's switches ticked by the user, the program then closed from the main window's close button and started
// again: the stack opens with the same switches, and its lines were saved in Mesaje.
TEST_F(InstallPg, StackSwitchesSurviveClosingFromTheMainWindow) {
  KVZ_REQUIRE_PG(srv);
  InstallerRun run(srv, Dir);
  run.Run([] {
    InstallerRun::TickSwitches();
    CloseMain();
  });
  EXPECT_FALSE(g_MsgStackOpen);
  ExpectStackSaved(Dir);
  run.Run([] {
    InstallerRun::ExpectSwitchesKept();
    CloseMain();
  });
}

// Where Mesaje cannot take the stack's file: on a small file system of its own, full to its last block or read-only,
// with the stack file of an earlier run in it, or a plain file where the folder should be. Root mounts a tmpfs of
// 64 KiB there; anyone else gets a folder without write permission, where the same writes fail.
enum class MesajeState { Full, ReadOnly, NotCreatable };

class MesajeOnASmallDisk {
public:
  MesajeOnASmallDisk(const fs::path& Folder, MesajeState State) : dir_(Folder / "Mesaje"), state_(State) {
    if (State == MesajeState::NotCreatable) {
      std::ofstream(dir_.string(), std::ios::binary) << kOldText;
      return;
    }
    fs::create_directories(dir_);
    mounted_ = ::geteuid() == 0 && ::mount("kvz-small", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
    std::ofstream((dir_ / kOld).string(), std::ios::binary) << kOldText;
    if (mounted_ && State == MesajeState::Full) {
      std::ofstream fill((dir_ / "fill").string(), std::ios::binary);
      const std::string block(4096, 'x');
      for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
    } else if (mounted_) {
      EXPECT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << ::strerror(errno);
    } else {
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
  }
  ~MesajeOnASmallDisk() {
    if (state_ == MesajeState::NotCreatable)
      fs::remove(dir_);
    else if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
    else
      fs::permissions(dir_, fs::perms::owner_all);
  }
  // What the folder holds: the earlier run's file whole, and nothing half-written beside it (or the plain file
  // where the folder should be, as it was).
  void ExpectOnlyTheOldFileWhole() const {
    const fs::path old = state_ == MesajeState::NotCreatable ? dir_ : dir_ / kOld;
    std::ifstream in(old.string(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kOldText);
    if (state_ == MesajeState::NotCreatable) return;
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_TRUE(e.path().filename() == kOld || e.path().filename() == "fill") << e.path();
  }

private:
  static constexpr const char* kOld = "M01122026_08_00_00.txt";
  static constexpr const char* kOldText = "linia unei rulari de ieri\r\n";
  fs::path dir_;
  MesajeState state_;
  bool mounted_ = false;
};

const char* StateName(MesajeState State) {
  return State == MesajeState::Full ? "full" : State == MesajeState::ReadOnly ? "read-only" : "not creatable";
}

// Where the program closed on a small disk runs (its program folder).
constexpr const char* kSmallDiskRunFolder = "KVZ_SMALL_DISK_RUN_FOLDER";
// What the trace says, as the program closed on a small disk writes it on its output for its parent to read.
constexpr const char* kTraced = "traced: ";

// Not a test of its own: ClosingTheMainWindowOnAFullReadOnlyOrMissingMesajeTellsEachUnsavedFileAndKeepsTheOld
// starts it as a child process. With the program's own message form, the user ticks the stack's switches and closes
// the main window; the trace's lines go to the output.
TEST_F(InstallPg, DISABLED_ProgramClosedOnASmallDisk) {
  KVZ_REQUIRE_PG(srv);
  const char* folder = std::getenv(kSmallDiskRunFolder);
  ASSERT_NE(folder, nullptr) << "started only by ClosingTheMainWindowOnAFullReadOnlyOrMissingMesajeTellsEach...";
  const fs::path Folder = folder;
  pf::os::setProgramDir(Folder.string() + "/");
  pf::os::setDataDir(Folder.string() + "/");
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [](const std::string& Line) { std::printf("%s%s\n", kTraced, Line.c_str()); };
  InstallerRun run(srv, Folder);
  run.Run([] {
    InstallerRun::TickSwitches();
    CloseMain();
  });
  std::fflush(stdout);
  g_TraceListener.reset();
  EXPECT_FALSE(g_MsgStackOpen);
}

// AutoSalvare ticked, lines in the stack, and Mesaje full, read-only or impossible to create; the installer runs as
// a program of its own and the user closes its main window: the program ends through its main loop (exit 0), no
// one can see a box any more, so the error output and the trace name the stack file that was not saved; the earlier
// file stays whole, and the switches, kept elsewhere, are written: the next run opens the stack with them.
TEST_F(InstallPg, ClosingTheMainWindowOnAFullReadOnlyOrMissingMesajeTellsEachUnsavedFileAndKeepsTheOld) {
  KVZ_REQUIRE_PG(srv);
  for (const MesajeState state : {MesajeState::Full, MesajeState::ReadOnly, MesajeState::NotCreatable}) {
    const std::string kind = StateName(state);
    const fs::path Folder = Dir / kind;
    fs::create_directories(Folder);
    {
      const MesajeOnASmallDisk disk(Folder, state);
      ::setenv(kSmallDiskRunFolder, Folder.c_str(), 1);
      const std::string self = fs::read_symlink("/proc/self/exe").string();
      const std::string filter = "--gtest_filter=InstallPg.DISABLED_ProgramClosedOnASmallDisk";
      const std::string out = (Folder / "child.out").string(), err = (Folder / "child.err").string();
      std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                                 const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
      posix_spawn_file_actions_t files;
      posix_spawn_file_actions_init(&files);
      posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      pid_t child = 0;
      ASSERT_EQ(::posix_spawn(&child, self.c_str(), &files, nullptr, argv.data(), environ), 0) << kind;
      posix_spawn_file_actions_destroy(&files);
      ::unsetenv(kSmallDiskRunFolder);
      auto Text = [](const std::string& Path) {
        std::ifstream in(Path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      };
      int status = 0;
      bool ended = false;
      for (int waited = 0; waited < 2400 && !ended; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << kind << ": the program did not end\n" << Text(out) << Text(err);
      }
      const std::string said = Text(out), errors = Text(err);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << kind << ": the program did not end through its main loop (status " << status << ")\n" << said << errors;
      // The stack file this run would have saved: "M" and the stamp of the stack's opening, beside the old one.
      const std::string unsaved = "Nesalvat " + (Folder / "Mesaje" / "M").string();
      EXPECT_NE(errors.find(unsaved), std::string::npos) << kind << "\n" << errors;
      EXPECT_NE(said.find(kTraced + unsaved), std::string::npos) << kind << "\n" << said;
      disk.ExpectOnlyTheOldFileWhole();
    }
    pf::os::setProgramDir(Folder.string() + "/");
    pf::os::setDataDir(Folder.string() + "/");
    InstallerRun run(srv, Folder);
    run.Run([] {
      InstallerRun::ExpectSwitchesKept();
      CloseMain();
    });
  }
}

// The same disks while the main loop runs, the stack closed by its own button: the program's own message form says
// which file was not saved and stays on screen until the user presses Return; the old file stays whole.
TEST_F(InstallPg, ClosingTheStackByItsButtonOnAFullOrReadOnlyDiskShowsTheMessageUntilReturn) {
  KVZ_REQUIRE_PG(srv);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  for (const MesajeState state : {MesajeState::Full, MesajeState::ReadOnly, MesajeState::NotCreatable}) {
    const std::string kind = StateName(state);
    const fs::path Folder = Dir / kind;
    fs::create_directories(Folder);
    pf::os::setProgramDir(Folder.string() + "/");
    pf::os::setDataDir(Folder.string() + "/");
    const MesajeOnASmallDisk disk(Folder, state);
    InstallerRun run(srv, Folder);
    std::vector<std::string> read;
    run.Run([&] {
      InstallerRun::TickSwitches();
      TMsgHolderForm* stack = InstallerRun::StackForm();
      ASSERT_NE(stack, nullptr);
      pf::ui::test::onNextModal([&](pf::ui::Form& Shown) {
        auto* box = dynamic_cast<TMessageForm*>(&Shown);
        ASSERT_NE(box, nullptr) << kind << ": " << Shown.className();
        ASSERT_TRUE(kvz::testing::WaitUntil("the message on screen", [&] { return Shown.visible(); })) << kind;
        read.push_back(box->CurrentMess);
        pf::ui::test::pump();
        EXPECT_TRUE(Shown.visible()) << kind << ": the message went before the user answered it";
        kvz::testing::PressOnModal(Shown, pf::ui::VK_RETURN);
      });
      pf::ui::test::click(*stack->oBtCancel, pf::ui::test::centre(*stack->oBtCancel));
      pf::ui::test::clearModalScripts();
      EXPECT_EQ(InstallerRun::StackForm(), nullptr) << kind;
      CloseMain();
    });
    ASSERT_EQ(read.size(), 1u) << kind;
    const std::string folder = (Folder / "Mesaje").string();
    if (state == MesajeState::NotCreatable)
      EXPECT_EQ(read[0], "Nu pot crea directorul \r " + folder) << kind;
    else
      EXPECT_EQ(read[0].rfind("Nu pot salva:\r " + folder + "/M", 0), 0u) << kind << ": " << read[0];
    disk.ExpectOnlyTheOldFileWhole();
  }
}

// Mesaje as someone else may have left it in a program folder others can write in: a link to a folder of this user's,
// another user's folder, or one others may write in. The start-up refuses it by name in its own message form, the
// user answers it with Return and works on, and closing the program writes no stack file there nor where the link
// points.
TEST_F(InstallPg, AMesajeFolderSomeoneElseControlsIsRefusedByNameAndGetsNoStackFile) {
  KVZ_REQUIRE_PG(srv);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  const fs::path Mesaje = Dir / "Mesaje";
  const fs::path Elsewhere = Dir / "elsewhere";
  const std::string Unusable = "Folderul " + Mesaje.string() + " nu poate fi folosit; nu se scrie nimic in el.\n";
  const struct {
    const char* Name;
    std::function<void()> Make;
    std::string Shown;
  } Cases[] = {
      {"a link, another user's when root runs",
       [&] {
         fs::create_directory_symlink(Elsewhere, Mesaje);
         if (::geteuid() == 0) { EXPECT_EQ(::lchown(Mesaje.c_str(), 65534, 65534), 0) << ::strerror(errno); }
       },
       "Folderul " + Mesaje.string() + " este o legatura simbolica; nu se foloseste. Stergeti legatura si porniti "
                                       "din nou."},
      {"a folder others may write in",
       [&] {
         fs::create_directory(Mesaje);
         fs::permissions(Mesaje, fs::perms::all);
       },
       Unusable + "Others may write in the folder \"" + Mesaje.string() + "\"; it is not used"},
      {"another user's folder",
       [&] {
         fs::create_directory(Mesaje);
         // only root can give a folder away; anyone else meets the same refusal through the group's write
         if (::geteuid() == 0) EXPECT_EQ(::chown(Mesaje.c_str(), 65534, 65534), 0) << ::strerror(errno);
         else fs::permissions(Mesaje, fs::perms::group_write, fs::perm_options::add);
       },
       Unusable + (::geteuid() == 0 ? "The folder \"" + Mesaje.string() + "\" belongs to another user; it is not used"
                                    : "Others may write in the folder \"" + Mesaje.string() + "\"; it is not used")},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(Mesaje);
    fs::remove_all(Elsewhere);
    fs::create_directories(Elsewhere);
    C.Make();
    std::string Shown;
    bool Answered = false;
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto* M = dynamic_cast<TMessageForm*>(&F);
      if (!M) {
        // no message came first: the login is cancelled, so that the run ends and the test fails below
        Shown = "no message; " + F.className() + " showed first";
        F.setModalResult(pf::ui::mrCancel);
        return;
      }
      Shown = M->CurrentMess;
      // Return where the keys go
      pf::ui::WinControl* Focused = pf::ui::Screen::instance().activeControl();
      pf::ui::test::key(Focused ? *Focused : F, pf::ui::VK_RETURN);
      Answered = kvz::testing::WaitUntil("the message answered", [&] { return F.modalResult() != pf::ui::mrNone; });
      if (!Answered) F.setModalResult(pf::ui::mrCancel);
    });
    // a user of its own each time: the stack opens with its switches off
    const fs::path Settings = Dir / ("settings" + std::to_string(&C - Cases));
    fs::create_directories(Settings);
    InstallerRun run(srv, Settings);
    run.Run([] {
      InstallerRun::TickSwitches();
      CloseMain();
    });
    pf::ui::test::clearModalScripts();
    EXPECT_EQ(Shown, C.Shown);
    EXPECT_TRUE(Answered);
    EXPECT_TRUE(fs::is_empty(Elsewhere));
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(Mesaje, ec))) {
      fs::permissions(Mesaje, fs::perms::owner_all);
      EXPECT_TRUE(fs::is_empty(Mesaje));
    }
  }
  fs::remove_all(Mesaje);
}

// Where the program a signal ends runs (its program folder) and tells it has the switches ticked and waits.
constexpr const char* kSignalledRunFolder = "KVZ_SIGNALLED_RUN_FOLDER";

// Not a test of its own: the program ASignalEndsTheProgramAsClosingItsMainWindowDoes starts as a child process and
// ends by a signal. It ticks the stack's switches, says so with the file "ready" and waits in its main loop.
TEST_F(InstallPg, DISABLED_ProgramEndedByASignal) {
  KVZ_REQUIRE_PG(srv);
  const char* folder = std::getenv(kSignalledRunFolder);
  ASSERT_NE(folder, nullptr) << "started only by ASignalEndsTheProgramAsClosingItsMainWindowDoes";
  const fs::path Folder = folder;
  pf::os::setProgramDir(Folder.string() + "/");
  pf::os::setDataDir(Folder.string() + "/");
  InstallerRun run(srv, Folder);
  run.Run([&] {
    InstallerRun::TickSwitches();
    std::ofstream((Folder / "ready").string()) << ::getpid();
  });
  EXPECT_FALSE(g_MsgStackOpen);
}

// The installer started as a process of its own, the stack's switches ticked, then SIGTERM, SIGINT or SIGHUP: the
// program ends as closing its main window does (its main loop returns, the stack keeps its switches and saves its
// lines); started again, the stack opens with the same switches.
TEST_F(InstallPg, ASignalEndsTheProgramAsClosingItsMainWindowDoes) {
  KVZ_REQUIRE_PG(srv);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = ::strsignal(sig);
    const fs::path Folder = Dir / ("signal-" + std::to_string(sig));
    fs::create_directories(Folder);
    ::setenv(kSignalledRunFolder, Folder.c_str(), 1);
    const std::string log = (Folder / "child.log").string();
    const pid_t child = StartThisTest("InstallPg.DISABLED_ProgramEndedByASignal", log);
    ASSERT_GT(child, 0) << name;
    ::unsetenv(kSignalledRunFolder);
    auto ChildLog = [&] {
      std::ifstream in(log);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 1200 && !fs::exists(Folder / "ready"); ++waited) {
      if (::waitpid(child, &status, WNOHANG) == child) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(ended) << name << ": the program ended before its switches were ticked\n" << ChildLog();
    ASSERT_TRUE(fs::exists(Folder / "ready")) << name << "\n" << ChildLog();
    ::kill(child, sig);
    for (int waited = 0; waited < 1200 && !ended; ++waited) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << name << ": the program did not end\n" << ChildLog();
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << ": the program did not end through its main loop (status " << status << ")\n" << ChildLog();
    ExpectStackSaved(Folder);
    pf::os::setProgramDir(Folder.string() + "/");
    pf::os::setDataDir(Folder.string() + "/");
    InstallerRun run(srv, Folder);
    run.Run([] {
      InstallerRun::ExpectSwitchesKept();
      CloseMain();
    });
  }
}

// Not a test of its own: the installer as another administrator runs it beside the test's own, started as a child
// process by OtherInstaller. Its install of the archive ends in success unless it is killed.
TEST_F(InstallPg, DISABLED_InstallAsAnotherProcess) {
  KVZ_REQUIRE_PG(srv);
  const char* zip = std::getenv(kOtherInstallArchive);
  ASSERT_NE(zip, nullptr) << "started only by OtherInstaller";
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start(false, "Prim#Pa55$x1");
  ASSERT_FALSE(g_Shown.empty());
  EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !") << ::testing::PrintToString(g_Shown);
}

// An install killed while it loads leaves its users behind. Started again with another password, the installer
// names the existing administration user before it loads anything and says that its password stays: the user logs
// in with the first password still, as the message says.
TEST_F(InstallPg, AnAdminUserLeftByAKilledInstallIsNamedAndKeepsItsPassword) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 20 --rows 2000");
  auto O = Other(srv);
  {
    OtherInstaller Installer(Dir / "child.log", zip);
    ASSERT_TRUE(Installer.Started());
    // Killed as soon as the load made the schema.
    ASSERT_TRUE(kvz::testing::WaitUntil("the schema made", [&] {
      return Installer.Ended() ||
             O->execScalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'").asString() == "1";
    }, std::chrono::seconds(120)));
    ASSERT_FALSE(Installer.Ended()) << "the first install ended before it was killed\n" << Installer.Output();
    Installer.Kill();
    ASSERT_EQ(O->execScalar("SELECT count(*) FROM pg_roles WHERE rolname = 'zadazivuz'").asString(), "1")
        << Installer.Output();
  }
  // The server ends the killed installer's session once it notices: until then its install still runs.
  ASSERT_TRUE(kvz::testing::WaitUntil("the killed install's session gone", [&] {
    return O->execScalar("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = " +
                         std::to_string(kInstallGuardKey))
               .asString() == "0";
  }, std::chrono::seconds(120)));

  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start(false, "Nou#Pa55$x22");
  auto Shown = [&](const std::string& Start) {
    return std::find_if(g_Shown.begin(), g_Shown.end(), [&](const std::string& m) { return m.rfind(Start, 0) == 0; });
  };
  const auto named = Shown("Utilizatorul zadazivuz exista deja");
  ASSERT_NE(named, g_Shown.end()) << ::testing::PrintToString(g_Shown);
  EXPECT_NE(named->find("parola lui ramane cea de pana acum"), std::string::npos) << *named;
  EXPECT_LT(Shown("Versiune arhiva"), named);
  EXPECT_LT(named, Shown("ZADAZIVUZ a fost creat!"));
  EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !");
  // The password the server holds is still the first one.
  TKalvSQLConnection Admin;
  Admin.setParams({{"DriverID", "PG"}, {"Database", srv.database}, {"Server", srv.host}, {"Port", srv.port},
                   {"User_Name", "zadazivuz"}, {"Password", "Prim#Pa55$x1"}});
  EXPECT_NO_THROW(Admin.setConnected(true));
}

TEST_F(InstallPg, AMemberWithLyingHeadersIsRefusedAtTheLimit) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = (Dir / "PGServiceForged.zip").string();
  {
    pf::zip::ZipWriter w(zip);
    w.add("___Info___.dat", "VERSIUNE: 1,0\r\nMOD: XML\r\nOBJSPLIT: 0\r\n");
    w.add("objects.xml", "<objects/>");
    w.add("hash_date.xml", "<hash/>");
    w.add("Date/bomb.xml", std::string(3u << 20, ' '));
    w.close();
  }
  kvz::testing::ForgeDeclaredSize(zip, "Date/bomb.xml", 1000);
  g_MaxExtractMB = 1;
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  g_MaxExtractMB = 4096;
  ASSERT_EQ(g_Shown.size(), 1u);
  // The lie leads, naming the member and the size its header claims; the advice to get a sound archive follows.
  EXPECT_EQ(g_Shown[0], pf::rtl::format(Ml6->mlMembrulSContineMaiMultDecatCeiSOctetiDeclarati.Text(),
                                        std::string("Date/bomb.xml"), std::string("1000")) +
                            "\n" + Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text());
  EXPECT_TRUE(!fs::exists(Dir / "KV_VERSTRUCT") || fs::is_empty(Dir / "KV_VERSTRUCT"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0");
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_roles WHERE rolname IN ('zadazivuz','KVZAPPUSER','kalvrole_sys')"), "0");
}

// The data folder lies on a small disk of its own (root mounts a tmpfs of 256 KiB there) and the sound archive's
// members do not fit: the full disk leads the message, the archive is not blamed, nothing is left half-written.
TEST_F(InstallPg, AFullDiskLeadsTheExtractionsMessageAndBlamesNoArchive) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = (Dir / "PGService.zip").string();
  {
    pf::zip::ZipWriter w(zip);
    w.add("___Info___.dat", "VERSIUNE: 1,0\r\nMOD: XML\r\nOBJSPLIT: 0\r\n");
    w.add("objects.xml", "<objects/>");
    w.add("hash_date.xml", "<hash/>");
    w.add("Date/mare.xml", std::string(600u << 10, ' '));
    w.close();
  }
  const fs::path small = Dir / "small";
  fs::create_directories(small);
  ASSERT_EQ(::mount("kvz-extract-small", small.c_str(), "tmpfs", 0, "size=256k,mode=0700"), 0)
      << "mounting a tmpfs needs root: " << ::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  pf::os::setDataDir(small.string() + "/");
  Login(srv);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  ASSERT_EQ(g_Shown.size(), 1u);
  const std::string lead =
      pf::rtl::format(Ml6->mlNuMaiEsteLocPeDiscPentruFolderulDeExtragereS.Text(), (small / "KV_VERSTRUCT").string());
  EXPECT_EQ(g_Shown[0].rfind(lead + "\n", 0), 0u) << g_Shown[0];
  EXPECT_NE(g_Shown[0].find(std::system_category().message(ENOSPC)), std::string::npos) << g_Shown[0];
  EXPECT_EQ(g_Shown[0].find(Ml6->mlAtentieZederiEronatFaRostDeUnZederiBun.Text()), std::string::npos) << g_Shown[0];
  EXPECT_TRUE(!fs::exists(small / "KV_VERSTRUCT") || fs::is_empty(small / "KV_VERSTRUCT"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'zadazivuz'"), "0");
}

// The server ends the installer's session while a table's rows go in: the loss is told as such, in the program's
// words and without the statement that was running, with the schema left incomplete; the next Start reconnects and
// offers the half-made schema.
TEST_F(InstallPg, AServerLostMidLoadIsToldAsLostWithTheSchemaIncomplete) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 4 --rows 50");
  std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nLoadSessions=1\n";
  Login(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  std::optional<TableLoadHold> Hold(std::in_place, srv, "tb_0002", 4102);
  auto Watch = Other(srv);
  bool Terminated = false;
  pf::ui::Timer Clock(nullptr);
  Clock.setInterval(5);
  Clock.onTimer = [&](pf::rtl::Component*) {
    if (Terminated || !Hold->Waiting()) return;
    Terminated = true;
    Watch->execScalar("SELECT pg_terminate_backend(" + pid + ")::text");
  };
  {
    pf::ui::test::ExceptionLog failures;
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
    EXPECT_TRUE(failures.messages().empty()) << failures.messages()[0];
  }
  Clock.setEnabled(false);
  Hold.reset();
  ASSERT_TRUE(Terminated);
  ASSERT_EQ(g_Shown.size(), 2u);
  const std::string& lost = g_Shown[1];
  const std::string tail =
      "\n" + pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(), std::string("zadazivuz")) +
      "\n" + Ml6->mlApasatiStartDinNouPentruReconectare.Text();
  EXPECT_EQ(lost.rfind(Ml6->mlConexiuneaCuServerulSAPierdut.Text(), 0), 0u) << lost;
  ASSERT_GE(lost.size(), tail.size());
  EXPECT_EQ(lost.substr(lost.size() - tail.size()), tail) << lost;
  for (const char* raw : {"CONTEXT", "INSERT", "zadazivuz.tb_", "[FireDAC]"})
    EXPECT_EQ(lost.find(raw), std::string::npos) << raw << " in " << lost;
  EXPECT_TRUE(FrmMainInstall->enabled());
  Host.answerYes = false;
  g_Shown.clear();
  Start();
  ASSERT_FALSE(g_Shown.empty());
  EXPECT_EQ(g_Shown[0].rfind("Schema zadazivuz a ramas incompleta: instalarea pornita la ", 0), 0u) << g_Shown[0];
}

// The administrator ticks Debug in the stack and chooses an archive in a folder whose name holds what display markup
// would use ("&", "%", "~", "$1", "@12"): the trace records the path as it is.
TEST_F(InstallPg, TheTraceKeepsAPathWithMarkupCharactersWhole) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const fs::path folder = Dir / "pg&ro%x~y$1z@12";
  fs::create_directories(folder);
  const std::string zip = (folder / "PGService.zip").string();
  std::ofstream(zip) << "not a zip";
  Login(srv);
  {
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
  }
  TMsgHolderForm* stack = nullptr;
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (auto* h = dynamic_cast<TMsgHolderForm*>(f); h && h->visible()) stack = h;
  ASSERT_NE(stack, nullptr) << "Start opens the message stack";
  if (!stack->BTrace->checked()) pf::ui::test::click(*stack->BTrace, {6, 6});
  ASSERT_TRUE(stack->BTrace->checked());
  {
    pf::ui::ScriptedDialogs S;
    S.chooseFile(zip);
    Start();
  }
  const std::vector<std::string> lines = g_MsgHolder->MsgMemo.toVector();
  EXPECT_NE(std::find(lines.begin(), lines.end(), " decompress err: " + zip), lines.end())
      << "no line naming " << zip;
}

TEST_F(InstallPg, ThePoolOpensNoMoreLoginsThanTheArchiveHasTables) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "");  // two data members
  std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nLoadSessions=8\n";
  Login(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  auto Watch = Other(srv);
  int Most = 0;
  pf::ui::Timer Clock(nullptr);
  Clock.setInterval(5);
  Clock.onTimer = [&](pf::rtl::Component*) {
    // The pool's logins carry the installer's application name: other test programs on the server are not counted.
    const int n = Watch->execScalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                    "usename = current_user AND pid NOT IN (pg_backend_pid(), " + pid + ") AND "
                                    "backend_type = 'client backend' AND application_name = (SELECT application_name "
                                    "FROM pg_stat_activity WHERE pid = " + pid + ")")
                      .asInteger();
    Most = std::max(Most, n);
  };
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  Clock.setEnabled(false);
  EXPECT_EQ(g_Shown.back(), "Instalare terminata cu succes !");
  EXPECT_LE(Most, 2);
  EXPECT_GE(Most, 1);
}

TEST_F(InstallPg, CancelDuringAPooledLoadShowsOneBoxAndLeavesTheSchemaToBeOffered) {
  KVZ_REQUIRE_PG(srv);
  ResetServer(srv);
  const std::string zip = Archive("PGService.zip", "--tables 4 --rows 50");
  std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nLoadSessions=2\n";
  Login(srv);
  const std::string pid = Scalar("SELECT pg_backend_pid()::text");
  auto Watch = Other(srv);
  // The load of tb_0004 waits for another session from before it starts: a busy machine then cannot finish the
  // table before the holder comes, as it could while the holder waited to see it.
  std::optional<TableLoadHold> Hold(std::in_place, srv, "tb_0004", 4004);
  const bool Locked = true;
  bool Cancelled = false;
  pf::ui::Timer Clock(nullptr);
  Clock.setInterval(5);
  Clock.onTimer = [&](pf::rtl::Component*) {
    if (Cancelled || !g_ProgresForm) return;
    // A load session other than the installer's own waits for the table: the administrator presses Cancel.
    if (Watch->execScalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid <> " + pid)
            .asString() != "0") {
      Cancelled = true;
      pf::ui::test::click(*g_ProgresForm->oBtCancel, pf::ui::test::centre(*g_ProgresForm->oBtCancel));
    }
  };
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  Start();
  Clock.setEnabled(false);
  Hold.reset();
  EXPECT_TRUE(Locked);
  EXPECT_TRUE(Cancelled);
  const std::string stopped =
      pf::rtl::format(Ml6->mlIncarcareaAFostOpritaSchemaSARamasIncompleta.Text(), std::string("zadazivuz"));
  EXPECT_EQ(g_Shown, (std::vector<std::string>{"Versiune arhiva service : 1 !. Continuati incarcarea?", stopped}));
  EXPECT_TRUE(FrmMainInstall->enabled());
  EXPECT_EQ(g_ProgresForm, nullptr);
  // The next Start offers the half-made schema.
  Host.answerYes = false;
  g_Shown.clear();
  Start();
  ASSERT_FALSE(g_Shown.empty());
  EXPECT_EQ(g_Shown[0].rfind("Schema zadazivuz a ramas incompleta: instalarea pornita la ", 0), 0u) << g_Shown[0];
}

}  // namespace

TEST_F(InstallPg, TheWindowsRepaintWhileOneLongStatementRuns) {
  KVZ_REQUIRE_PG(srv);
  Login(srv);
  FrmMainInstall->show();
  StartProgres(FrmMainInstall, nullptr, nullptr, "Instalare", false);
  ASSERT_NE(g_ProgresForm, nullptr);
  pf::ui::test::pump();
  // Both windows are asked to repaint once the statement has started; each counts the paints it gets meanwhile.
  bool running = false, asked = false;
  int mainPaints = 0, progressPaints = 0;
  const int h1 = FrmMainInstall->addPaintHook([&](pf::ui::Canvas&, pf::ui::PaintStage, const pf::rtl::Rect&) {
    if (running) ++mainPaints;
  });
  const int h2 = g_ProgresForm->addPaintHook([&](pf::ui::Canvas&, pf::ui::PaintStage, const pf::rtl::Rect&) {
    if (running) ++progressPaints;
  });
  // A timer of the program asks for the repaints: it fires only if the start-up's pump runs while the statement waits.
  pf::ui::Timer Ask(nullptr);
  Ask.setInterval(50);
  Ask.onTimer = [&](pf::rtl::Component*) {
    if (!running || asked) return;
    asked = true;
    FrmMainInstall->invalidate();
    g_ProgresForm->invalidate();
  };
  running = true;
  g_InstallConnection->ExecuteDirect("SELECT pg_sleep(0.6)");
  running = false;
  Ask.setEnabled(false);
  FrmMainInstall->removePaintHook(h1);
  if (g_ProgresForm) g_ProgresForm->removePaintHook(h2);
  StopProgres();
  EXPECT_TRUE(asked);
  EXPECT_GT(mainPaints, 0);
  EXPECT_GT(progressPaints, 0);
}
