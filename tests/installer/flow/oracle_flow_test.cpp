// The Oracle road of the install flow, proven by the exact statements the recording driver receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "kvz_build_paths.h"
#include "answering_message_host.h"
#include "dialogs/KalvProgres.h"
#include "installer/FileUtils.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "installer/ZederiLoad.h"
#include "services/KalvMultiLangDlg.h"
#include "pf/db/drivers/fake.h"
#include "pf/os/folders.h"
#include "pf/rtl/format.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "program_message_host.h"

namespace fs = std::filesystem;

namespace {

// Drives the installer's main window against a fake Oracle driver and compares the statements it
// logs, with their order, to fixed expectations. The fixture builds the window, hands the driver
// to its connection and registers canned answers; a test overrides some of these, queues the
// replies for the password, message and file dialogs, clicks Start and reads the log. Answers are
// found by regular expression, and a later registration wins over an earlier one that also
// matches. Dialog replies have to be queued before the click, because the whole flow runs inside
// it. Two tests skip the window's button and call the tablespace step or the loader directly.
pf::db::ResultSet OneValue(const std::string& Column, const std::string& Value) {
  pf::db::ResultSet r;
  r.columns.push_back({Column, pf::db::SqlType::String});
  r.rows.push_back({Value});
  return r;
}

// An answer with a column but no rows, which the flow reads as "does not exist": a tablespace,
// user or role answered this way is then created.
pf::db::ResultSet NoRows(const std::string& Column) {
  pf::db::ResultSet r;
  r.columns.push_back({Column, pf::db::SqlType::String});
  return r;
}

using YesHost = kvz::testing::AnsweringMessageHost;

// The install guard's statements: the session names itself and its start, looks for another session so named, and
// takes the name off at the end.
const std::string kSetModule =
    "DECLARE s VARCHAR2(20); BEGIN SELECT TO_CHAR(ROUND((CAST(SYS_EXTRACT_UTC(SYSTIMESTAMP) AS DATE) - "
    "DATE '1970-01-01') * 86400)) INTO s FROM DUAL; DBMS_APPLICATION_INFO.SET_MODULE('kvz-install', NULL); "
    "DBMS_APPLICATION_INFO.SET_CLIENT_INFO('kvz-install since ' || s); END;";
// The first column is built as the text that identifies a session: SID 37 with serial 4121 on the
// same instance gives "37,4121", while SID 12 with serial 9 on instance 2, seen from another
// instance, gives "12,9,@2". The CASE has no ELSE, so on the same instance it adds NULL, which
// Oracle concatenates as nothing. The session excludes itself by instance and SID together, since
// a SID is only unique within one instance. ROWNUM = 1 limits the result to one session.
const std::string kLookForAnother =
    "SELECT SID || ',' || SERIAL# || CASE WHEN INST_ID <> TO_NUMBER(SYS_CONTEXT('USERENV', 'INSTANCE')) THEN ',@' || "
    "INST_ID END, USERNAME, MACHINE, PROGRAM, CLIENT_INFO FROM GV$SESSION WHERE MODULE = 'kvz-install' AND STATUS NOT "
    "IN ('KILLED', 'SNIPED') AND NOT (INST_ID = TO_NUMBER(SYS_CONTEXT('USERENV', 'INSTANCE')) AND SID = "
    "TO_NUMBER(SYS_CONTEXT('USERENV', 'SID'))) AND ROWNUM = 1";
// Also the marker for a finished run: several tests expect it as the last statement, after
// success, cancel, refusal and failure alike.
const std::string kClearModule =
    "BEGIN DBMS_APPLICATION_INFO.SET_MODULE(NULL, NULL); DBMS_APPLICATION_INFO.SET_CLIENT_INFO(NULL); END;";

// Formats in the zone of the machine that runs the test, so the expected text follows that zone
// instead of being a literal. The result has 19 characters plus the terminator, well within the
// 32-byte buffer.
std::string LocalTime(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// Gives each test a fresh window, driver and folder, so no answer, log entry or file passes from
// one test to the next.
struct OracleFlow : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    // The process id keeps test processes that run at the same time out of each other's folder.
    Dir = fs::temp_directory_path() / ("kvz-oraflow-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = false;
    g_DBName = "KalvDB2";
    Main.reset(new TFrmMainInstall(nullptr));
    auto D = std::make_unique<pf::db::FakeDriver>("Ora");
    // The raw pointer has to be taken before the move, which leaves D empty; afterwards the
    // connection holds the driver and this is the only way for a test to reach it.
    Fake = D.get();
    Main->OraInstConn->setDriver(std::move(D));
    Main->OraInstConn->open();
    Main->OraInstConn->SetAdmin("SYSTEM");
    Fake->answer("dbms_utility.port_string", OneValue("X", "1"));
    Fake->answer("DBA_DATA_FILES", OneValue("DBPath", "/u01/oradata/KALV/"));
    Fake->answer("DBA_TABLESPACES", NoRows("TABLESPACE_NAME"));
    // Must come after the general DBA_TABLESPACES answer, since the later match wins. KVINDX
    // therefore exists already, and the flow is expected to check it without creating it, while
    // KALVDB_TEMP and KVDATA are missing and get created.
    Fake->answer("DBA_TABLESPACES WHERE UPPER\\(TABLESPACE_NAME\\)='KVINDX'", OneValue("TABLESPACE_NAME", "KVINDX"));
    Fake->answer("ALL_TABLES", NoRows("OWNER"));
    Fake->answer("DBA_USERS", NoRows("USERNAME"));
    Fake->answer("DBA_ROLES", NoRows("ROLE"));
    // Drops whatever opening the connection logged, so index 0 of the log is the first statement
    // the test itself causes.
    Fake->clearLog();
  }
  void TearDown() override {
    // The window goes first, while its folders still exist and the global settings are still in
    // place. Fake must not be used after this line, because the driver belongs to the window's
    // connection.
    Main.reset();
    g_InstallConnection = nullptr;
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // The Oracle sample archive beside the program.
  std::string OracleArchive() {
    const std::string zip = (Dir / "Service.zip").string();
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. Only the script's standard output is discarded, so its error messages
    // still show in the test run.
    EXPECT_EQ(std::system((std::string(KVZ_PYTHON3) + " " + KVZ_MKARCHIVE + " --db ora --out " + zip + " >/dev/null").c_str()),
              0);
    return zip;
  }
  // The loader package's routines as the server describes them; DATE_INCARCATE_OK answers DataOk.
  void LoaderPackage(const std::string& DataOk) {
    // The argument order matters to the tests: P_NUME comes first, so the first bound value of a
    // logged INCARCA_XML call is the name of the loaded entry.
    pf::db::ProcInfo incarca{"ZADAZIVUZ", "INCARCA_XML", false, false, false,
                             {{"P_NUME", pf::db::ArgMode::In, pf::db::SqlType::String, "VARCHAR2"},
                              {"P_XML", pf::db::ArgMode::In, pf::db::SqlType::Memo, "CLOB"}}};
    pf::db::ProcInfo ok{"ZADAZIVUZ", "DATE_INCARCATE_OK", true, false, true,
                        {{"RESULT", pf::db::ArgMode::Result, pf::db::SqlType::Integer, "NUMBER"}}};
    Fake->setProcMetadata("ZADAZIVUZ.INCARCARE_STRUCT.INCARCA_XML", {incarca});
    Fake->setProcMetadata("ZADAZIVUZ.INCARCARE_STRUCT.DATE_INCARCATE_OK", {ok});
    // "1" lets the loader go on to INSTAL_ZADAZIVUZ and the finished mark; with "0" the flow ends
    // without an exception, but also without that mark or the schema compile.
    Fake->answer("DATE_INCARCATE_OK", OneValue("RESULT", DataOk));
  }
  // The administration schema holds tables and the mark of an install started at 2024-05-06 10:11:12 and not ended.
  void SchemaMarkedRunning() {
  // Overrides the empty ALL_TABLES answer from SetUp, so this has to be called after it. The time
  // in the mark below is the one the abandoned-schema question later shows.
  Fake->answer("ALL_TABLES", OneValue("OWNER", "ZADAZIVUZ"));
  Fake->answer("TABLE_NAME = 'KVZ_INSTALARE'", OneValue("N", "1"));
  Fake->answer("SELECT MARCA", OneValue("MARCA", "kvz-install running since 2024-05-06 10:11:12"));
  }
  // The administration password typed twice into the password dialog, then OK.
  static void TypeAdminPassword() {
    // Only registers the handler; it runs when the dialog opens during the click. It serves one
    // dialog, so it is queued again before each Start that asks for the password. The cast below
    // is unchecked, so the next modal form has to be the password dialog.
    pf::ui::test::onNextModal([](pf::ui::Form& F) {
      auto& D = static_cast<TFrmPasswConfirm&>(F);
      for (kvz::TKalvActiveEdit* field : {D.oEdPass1, D.oEdPass2}) {
        // The click moves the focus into the field before the text is typed.
        pf::ui::test::click(*field, pf::ui::test::centre(*field));
        pf::ui::test::typeText(*field, "Adm1n#Pa55$x");
      }
      pf::ui::test::click(*D.oBtOk, pf::ui::test::centre(*D.oBtOk));
    });
  }
  // Start clicked on the shown main window; what the flow lets escape reaches the application's exception handler
  // and is returned.
  std::vector<std::string> ClickStart() {
    // Tests that press Start more than once reuse the same window, so it is shown only the first
    // time. Pending events are processed before the button's position is used for the click.
    if (!Main->visible()) {
      Main->show();
      pf::ui::test::pump();
    }
    // Has to exist before the click, since it collects what reaches the application's handler
    // while it is alive. An empty result means that the flow returned normally, which includes a
    // refusal or a cancel.
    pf::ui::test::ExceptionLog failures;
    pf::ui::test::click(*Main->oBtnInstall, pf::ui::test::centre(*Main->oBtnInstall));
    return failures.messages();
  }
  std::unique_ptr<TFrmMainInstall> Main;
  // Not owned here: it points into the connection of Main and is valid only as long as that
  // connection keeps the driver.
  pf::db::FakeDriver* Fake = nullptr;
  fs::path Dir;
};

// Cancelling the file dialog is a normal end, not an error: no exception escapes, the module name
// is taken off and the window can be used again.
TEST_F(OracleFlow, ACancelledArchiveLeavesTheServerUntouched) {
  Main->chkParoleComplexe->SetChecked(true);
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  S.cancelFile();
  EXPECT_TRUE(ClickStart().empty());
  // Only the session's check, the install guard and the schema check ran: no tablespace, user, role, grant or
  // password procedure.
  const std::vector<std::string> expected = {"SELECT 1 FROM DUAL",
                                             kSetModule,
                                             kLookForAnother,
                                             "SELECT * FROM ALL_TABLES WHERE OWNER = 'ZADAZIVUZ' AND ROWNUM = 1 ",
                                             "SET ROLE DBA",
                                             kClearModule};
  // Compares the whole log, so an extra, missing or reordered statement fails the test.
  EXPECT_EQ(Fake->statements(), expected);
  EXPECT_TRUE(Main->enabled());
}

TEST_F(OracleFlow, TablespacesUsersRoleProfileAndThePasswordProcedure) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  const std::string zip = OracleArchive();
  // Makes the load's opening call fail. By then the users, the role and the running mark are in
  // place, which limits the log to the preparation steps checked below.
  Fake->fail("INCEPE_INCARCARE", 6550, "ORA-06550: stop after the users");
  Main->chkParoleComplexe->SetChecked(true);
  Main->chkUnlimitedLogon->SetChecked(true);
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  EXPECT_EQ(ClickStart().size(), 1u);
  std::vector<std::string> log;
  for (const std::string& st : Fake->statements()) {
    // Cuts the log where the loader package begins. rfind with position 0 tests only the start of
    // the text. What is left ends with the insert of the running mark.
    if (st.rfind("CREATE OR REPLACE PACKAGE", 0) == 0 || st.find("INCEPE_INCARCARE") != std::string::npos) break;
    log.push_back(st);
  }
  // Generated during the run, so it can only be read after the click; it is then spliced into the
  // expected CREATE USER statement for KVZAPPUSER.
  const std::string app = Main->g_KV_APP_Pass;
  EXPECT_EQ(app.size(), 15u);
  // The archive is accepted (version question answered) before the first statement that changes the server; the
  // load that failed after the running mark says the schema stays incomplete.
  EXPECT_EQ(Host.shown,
            (std::vector<std::string>{
                "Versiune arhiva service : 1 !. Continuati incarcarea?",
                pf::rtl::format(Ml6->mlIncarcareaNuSATerminatSchemaSARamasIncompleta.Text(), std::string("ZADAZIVUZ"))}));
  const std::vector<std::string> expected = {
      "SELECT 1 FROM DUAL",
      kSetModule,
      kLookForAnother,
      "SELECT * FROM ALL_TABLES WHERE OWNER = 'ZADAZIVUZ' AND ROWNUM = 1 ",
      "SET ROLE DBA",
      "SELECT CASE WHEN Upper(dbms_utility.port_string) LIKE '%LINUX%' THEN 1 ELSE 0 END FROM dual",
      "SELECT REGEXP_SUBSTR(FILE_NAME,'^.*\\/') DBPath FROM DBA_DATA_FILES WHERE TABLESPACE_NAME='SYSTEM'",
      "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES WHERE UPPER(TABLESPACE_NAME)='KALVDB_TEMP'",
      "CREATE BIGFILE TEMPORARY TABLESPACE KALVDB_TEMP TEMPFILE '/u01/oradata/KALV/KALVDB_TEMP.dbf' SIZE 10M REUSE "
      "AUTOEXTEND ON NEXT 512K MAXSIZE UNLIMITED",
      "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES WHERE UPPER(TABLESPACE_NAME)='KVDATA'",
      "CREATE BIGFILE TABLESPACE KVDATA LOGGING DATAFILE '/u01/oradata/KALV/KVDATA.dbf' SIZE 10M REUSE AUTOEXTEND ON "
      "NEXT 512K MAXSIZE UNLIMITED EXTENT MANAGEMENT LOCAL SEGMENT SPACE MANAGEMENT AUTO ",
      "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES WHERE UPPER(TABLESPACE_NAME)='KVINDX'",
      "SELECT USERNAME FROM DBA_USERS WHERE USERNAME='ZADAZIVUZ'",
      "CREATE USER \"ZADAZIVUZ\" PROFILE \"DEFAULT\" IDENTIFIED BY \"Adm1n#Pa55$x\" DEFAULT TABLESPACE \"KVDATA\" "
      "TEMPORARY TABLESPACE\"KALVDB_TEMP\" ACCOUNT UNLOCK",
      "GRANT CONNECT, RESOURCE, DBA, ALL PRIVILEGES TO ZADAZIVUZ",
      "GRANT ALL PRIVILEGES TO ZADAZIVUZ",
      "SELECT USERNAME FROM DBA_USERS WHERE USERNAME='KVZAPPUSER'",
      "CREATE USER \"KVZAPPUSER\" PROFILE \"DEFAULT\" IDENTIFIED BY \"" + app +
          "\" DEFAULT TABLESPACE \"KVDATA\" TEMPORARY TABLESPACE\"KALVDB_TEMP\" ACCOUNT UNLOCK",
      "GRANT CONNECT, RESOURCE, DBA, ALL PRIVILEGES TO KVZAPPUSER",
      "GRANT ALL PRIVILEGES TO KVZAPPUSER",
      "SELECT ROLE FROM DBA_ROLES WHERE ROLE='KALVROLE_SYS'",
      "CREATE ROLE KALVROLE_SYS",
      "GRANT CREATE SESSION, CREATE CLUSTER, CREATE INDEXTYPE, CREATE OPERATOR, CREATE PROCEDURE, CREATE SEQUENCE, "
      "CREATE TABLE,CREATE TRIGGER, CREATE TYPE, CREATE VIEW, CREATE MATERIALIZED VIEW TO KALVROLE_SYS",
      "ALTER PROFILE DEFAULT LIMIT PASSWORD_LIFE_TIME UNLIMITED",
      "ALTER PROFILE DEFAULT LIMIT FAILED_LOGIN_ATTEMPTS UNLIMITED",
      "BEGIN \n  EXECUTE IMMEDIATE 'CREATE TABLE ZADAZIVUZ.KVZ_INSTALARE (MARCA VARCHAR2(80))'; \n"
      "EXCEPTION WHEN OTHERS THEN IF SQLCODE <> -955 THEN RAISE; END IF; \nEND;",
  };
  // Guards log.back() below against an empty log. The list above holds 26 statements and the log
  // should hold 27, the last being the mark's insert.
  ASSERT_GE(log.size(), expected.size());
  // The running mark's insert carries the time it was set.
  EXPECT_EQ(log.back().rfind("BEGIN \n  DELETE FROM ZADAZIVUZ.KVZ_INSTALARE; \n  INSERT INTO ZADAZIVUZ.KVZ_INSTALARE "
                             "(MARCA) VALUES ('kvz-install running since ",
                             0),
            0u)
      << log.back();
  // The insert contains the current time and cannot be compared literally, so its prefix is
  // checked above and it is removed before the exact comparison.
  log.pop_back();
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(Main->enabled());
  // The load failed on the server: the exception goes on to the application's handler; the password procedure is
  // then not called.
  for (const std::string& st : Fake->statements()) EXPECT_EQ(st.find("SET_KVZ_USERS_ADMIN_PASS"), std::string::npos);
  // The failed install no longer names the session as installing.
  EXPECT_EQ(Fake->statements().back(), kClearModule);
  // Host lives on this test's stack, so the program-wide host has to be replaced before it goes
  // out of scope.
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// The failed data check does not stop the password procedure: it still runs after the load, unlike
// when the load ends in an exception.
TEST_F(OracleFlow, TheApplicationUsersPasswordReachesTheSchemaScrambledAfterALoad) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  const std::string zip = OracleArchive();
  LoaderPackage("0");  // the data check fails: no success, no compile
  // The hash comparison returns no names, so there are no further archive entries to load.
  Fake->answer("FROM ZADAZIVUZ.DATE_HASH DN", NoRows("NAME"));
  Main->chkParoleComplexe->SetChecked(true);
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  EXPECT_TRUE(ClickStart().empty());
  // the scrambled password differs per run and travels only as a bound value of one statement, the last before the
  // session stops naming itself as installing
  ASSERT_GE(Fake->log().size(), 2u);
  EXPECT_EQ(Fake->log().back().sql, kClearModule);
  const pf::db::FakeStatement& call = Fake->log()[Fake->log().size() - 2];
  EXPECT_EQ(call.sql, "BEGIN ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS(:u, :p); END;");
  EXPECT_TRUE(call.single);
  ASSERT_EQ(call.binds.size(), 2u);
  EXPECT_EQ(call.binds[0].value.value_or(""), "KVZAPPUSER");
  const std::string scrambled = call.binds[1].value.value_or("");
  // A 15-character password gives 2 * 15 + 6 = 36 characters, and the next check allows only
  // upper-case hexadecimal digits among them.
  EXPECT_EQ(scrambled.size(), 2 * 15u + 6);
  EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos) << scrambled;
  for (const std::string& st : Fake->statements()) {
    EXPECT_EQ(st.find("COMPILE_SCHEMA"), std::string::npos);
    EXPECT_EQ(st.find("kvz-install finished"), std::string::npos);
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// Calls the tablespace step directly, so the log has no guard or schema check, and index 0 is the
// query for the server's platform.
TEST_F(OracleFlow, WindowsServerPathAndSmallFileTablespaces) {
  // Replaces the "1" from SetUp; "0" means the server is not Linux, so the path has to be cut at
  // backslashes.
  Fake->answer("dbms_utility.port_string", OneValue("X", "0"));
  Fake->answer("DBA_DATA_FILES", OneValue("DBPath", "D:\\ORADATA\\KALV\\"));
  Main->chkBigFile->SetChecked(false);
  ASSERT_TRUE(Main->CreateTablespaces(false));
  const auto log = Fake->statements();
  // The six are the platform query, the path query, and a lookup plus a CREATE for each of
  // KALVDB_TEMP and KVDATA. It protects the indexes used below.
  ASSERT_GE(log.size(), 6u);
  // Four backslashes in the source are two in the SQL, which the regular expression reads as one
  // literal backslash. The greedy match keeps everything up to the last one, so the file name is
  // cut off.
  EXPECT_EQ(log[1], "SELECT REGEXP_SUBSTR(FILE_NAME,'^.*\\\\') DBPath FROM DBA_DATA_FILES WHERE TABLESPACE_NAME='SYSTEM'");
  // With the box unchecked the word BIGFILE is missing; size and growth options stay the same as
  // for the big-file form.
  EXPECT_EQ(log[3], "CREATE TEMPORARY TABLESPACE KALVDB_TEMP TEMPFILE 'D:\\ORADATA\\KALV\\KALVDB_TEMP.dbf' SIZE 10M REUSE "
                    "AUTOEXTEND ON NEXT 512K MAXSIZE UNLIMITED");
}

TEST_F(OracleFlow, LoaderPackageCallsInOrder) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  const std::string zip = OracleArchive();
  LoaderPackage("1");
  pf::db::ResultSet names = NoRows("NAME");
  // The third name carries a path and must not lead to a load call: the expected summary has
  // passcfg once, followed by version.
  names.rows = {{std::string("passcfg")}, {std::string("version")}, {std::string("../passcfg")}};
  Fake->answer("FROM ZADAZIVUZ.DATE_HASH DN", names);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    // The loader's own scope ends before the log is read, so anything its destructor sends would
    // be in the summary too.
    TZederiLoad L(0, ltInstall);
    L.IncarcaZederi();
    EXPECT_TRUE(L.m_OK);
  }
  std::vector<std::string> summary;
  // Shortens long or time-dependent statements to labels. The package texts are recognised first,
  // by their beginning, because their source can contain the routine names searched for further
  // down. A statement that matches no branch is kept word for word, so an unexpected one still
  // breaks the comparison; only the creation of the mark table is skipped.
  for (const auto& st : Fake->log()) {
    std::string s = st.sql;
    if (s.rfind("CREATE OR REPLACE PACKAGE BODY ZADAZIVUZ.INCARCARE_STRUCT", 0) == 0)
      s = "package body";
    else if (s.rfind("CREATE OR REPLACE PACKAGE ZADAZIVUZ.INCARCARE_STRUCT", 0) == 0)
      s = "package";
    else if (s.find("INCARCA_XML") != std::string::npos && !st.binds.empty())
      s = "INCARCA_XML " + st.binds[0].value.value_or("");
    else if (s.find("DATE_INCARCATE_OK") != std::string::npos)
      s = "DATE_INCARCATE_OK";
    else if (s.find("CREATE TABLE ZADAZIVUZ.KVZ_INSTALARE") != std::string::npos)
      continue;
    else if (s.find("'kvz-install running since ") != std::string::npos)
      s = "mark running";
    else if (s.find("'kvz-install finished ") != std::string::npos)
      s = "mark finished";
    summary.push_back(s);
  }
  // The order carries the rules: the running mark precedes the package, DATE_HASH is loaded before
  // the query that reads it, the data check follows TERMINA_INCARCARE, and the finished mark comes
  // only after INSTAL_ZADAZIVUZ.
  const std::vector<std::string> expected = {
      "SET ROLE DBA",
      "mark running",
      "package",
      "package body",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.INCEPE_INCARCARE; END;",
      "INCARCA_XML OBJECTS_DDL",
      "INCARCA_XML DATE_HASH",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.STERGE_TABELE; END;",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.CREARE_TABELE; END;",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.GOLESTE_TABELE; END;",
      "SELECT DN.NAME FROM ZADAZIVUZ.DATE_HASH DN LEFT JOIN ZADAZIVUZ.DATE_OLDH D ON DN.NAME = D.NAME AND "
      "DN.HASHVAL <> D.HASHVAL WHERE D.NAME IS NULL",
      "INCARCA_XML passcfg",
      "INCARCA_XML version",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.TERMINA_INCARCARE; END;",
      "DATE_INCARCATE_OK",
      "BEGIN ZADAZIVUZ.INCARCARE_STRUCT.INSTAL_ZADAZIVUZ; END;",
      "mark finished",
  };
  EXPECT_EQ(summary, expected);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

TEST_F(OracleFlow, ServerErrorInTheLoadRunsTheClosingActionsAndReportsNoSuccess) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  const std::string zip = OracleArchive();
  Fake->fail("CREARE_TABELE", 6550, "ORA-06550: line 1, column 7: PLS-00201");
  Main->chkParoleComplexe->SetChecked(true);
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  EXPECT_EQ(ClickStart().size(), 1u);  // on to the application's exception handler
  EXPECT_TRUE(Main->enabled());
  // The progress window must be gone even though the load was left by an exception.
  EXPECT_EQ(g_ProgresForm, nullptr);
  for (const std::string& st : Fake->statements()) {
    EXPECT_EQ(st.find("SET_KVZ_USERS_ADMIN_PASS"), std::string::npos);
    EXPECT_EQ(st.find("COMPILE_SCHEMA"), std::string::npos);
    // Searches for the end of the call block, not the bare name, since the logged package source
    // can mention the routine as well.
    EXPECT_EQ(st.find("INSTAL_ZADAZIVUZ; END;"), std::string::npos);
  }
  EXPECT_EQ(Fake->statements().back(), kClearModule);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// Another live session carries the install's module: Start refuses naming that session and the start its client
// information gives, and touches nothing, not even the schema marked running.
TEST_F(OracleFlow, AnInstallRunningInAnotherSessionIsRefusedByItsSessionAndStart) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  SchemaMarkedRunning();
  // The first three fields are what the server reports about the other session; since and from are
  // the texts expected in the refusal.
  struct Case {
    std::string session, machine, info, since, from;
  };
  // Only a plain number after "since" counts as a start time. "17e8" would equal 1700000000 if
  // read as a floating-point number, yet it has to give "?", as do a missing number and empty
  // client information. An empty machine name is shown as the local connection text.
  const std::vector<Case> cases = {
      {"37,4121", "ws-adm2", "kvz-install since 1700000000", LocalTime(1700000000), "ws-adm2"},
      {"12,9,@2", "", "kvz-install since", "?", Ml6->mlOConexiuneLocala.Text()},
      {"37,4121", "ws-adm2", "kvz-install since 17e8", "?", "ws-adm2"},
      {"37,4121", "ws-adm2", "", "?", "ws-adm2"},
  };
  for (const Case& c : cases) {
    pf::db::ResultSet other;
    for (const char* column : {"SESS", "USERNAME", "MACHINE", "PROGRAM", "CLIENT_INFO"})
      other.columns.push_back({column, pf::db::SqlType::String});
    other.rows.push_back({c.session, std::string("SYSTEM"), c.machine, std::string("kvzinstall"), c.info});
    // The dollar sign is escaped because the pattern is a regular expression, where a bare one
    // would mean the end of the text.
    Fake->answer("GV\\$SESSION", other);
    Fake->clearLog();
    Host.shown.clear();
    TypeAdminPassword();
    EXPECT_TRUE(ClickStart().empty());
    const std::string who = pf::rtl::format(Ml6->mlSesiuneaSAUtilizatoruluiSDePeSProgramulS.Text(), c.session,
                                            std::string("SYSTEM"), c.from, std::string("kvzinstall"));
    EXPECT_EQ(Host.shown, (std::vector<std::string>{pf::rtl::format(
                              Ml6->mlPeServerRuleazaAltaInstalarePornitaLaSDeS.Text(), c.since, who)}))
        << c.info;
    // The schema is marked running, yet no ALL_TABLES query appears: the refusal comes before the
    // schema check. The session still takes its own name off.
    EXPECT_EQ(Fake->statements(),
              (std::vector<std::string>{"SELECT 1 FROM DUAL", kSetModule, kLookForAnother, kClearModule}));
    EXPECT_TRUE(Main->enabled());
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// No other session carries the module: a schema marked running was left by an install whose session is gone. It is
// offered for dropping; No keeps it, Yes drops it and the install goes on.
TEST_F(OracleFlow, WithNoOtherInstallingSessionTheAbandonedSchemaIsOfferedForDropping) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  SchemaMarkedRunning();
  const std::string question =
      "Schema ZADAZIVUZ a ramas incompleta: instalarea pornita la 2024-05-06 10:11:12 nu s-a terminat.\n"
      "Stergeti schema ZADAZIVUZ cu tot continutul ei si reluati instalarea de la capat?";
  const std::vector<std::string> guard = {"SELECT 1 FROM DUAL", kSetModule, kLookForAnother};

  // One scripted reply, 7, answers the drop question with No. Once the script is used up the host
  // answers Yes, which the second half of the test relies on.
  Host.script = {7};
  TypeAdminPassword();
  EXPECT_TRUE(ClickStart().empty());
  EXPECT_EQ(Host.shown, (std::vector<std::string>{question, pf::rtl::format(Ml6->mlSchemaSRamaneIncompleta.Text(),
                                                                             std::string("ZADAZIVUZ"))}));
  std::vector<std::string> log = Fake->statements();
  // Makes the three-element range below valid; the fourth statement is the one that clears the
  // module.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), guard);
  EXPECT_EQ(log.back(), kClearModule);
  for (const std::string& st : log) EXPECT_EQ(st.find("DROP USER"), std::string::npos);

  // Second Start on the same window. The schema is still marked, so the same question returns and
  // is now answered Yes.
  Fake->clearLog();
  Host.shown.clear();
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  // Ends the run at the archive choice. The drop is expected all the same, which shows that it
  // happens before the file dialog.
  S.cancelFile();
  EXPECT_TRUE(ClickStart().empty());
  EXPECT_EQ(Host.shown, (std::vector<std::string>{question}));
  log = Fake->statements();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), guard);
  EXPECT_NE(std::find(log.begin(), log.end(), "DROP USER ZADAZIVUZ CASCADE"), log.end());
  EXPECT_EQ(log.back(), kClearModule);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A whole install holds the module from before the first check to after the last statement, and then takes it off.
TEST_F(OracleFlow, ACompleteInstallNamesItsSessionUntilItsEnd) {
  YesHost Host;
  SetKalvMessageHost(&Host);
  const std::string zip = OracleArchive();
  LoaderPackage("1");
  Fake->answer("FROM ZADAZIVUZ.DATE_HASH DN", NoRows("NAME"));
  TypeAdminPassword();
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  EXPECT_TRUE(ClickStart().empty());
  ASSERT_FALSE(Host.shown.empty());
  EXPECT_EQ(Host.shown.back(), "Instalare terminata cu succes !");
  const std::vector<std::string> log = Fake->statements();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
            (std::vector<std::string>{"SELECT 1 FROM DUAL", kSetModule, kLookForAnother}));
  // FALSE makes Oracle compile only the invalid objects of the schema. This is the last real work
  // of an install, so the module name has to outlast it.
  EXPECT_EQ(log[log.size() - 2], "BEGIN DBMS_UTILITY.COMPILE_SCHEMA('ZADAZIVUZ', FALSE); END;");
  EXPECT_EQ(log.back(), kClearModule);
  // Exactly one clearing statement: together with the check above, it proves that the name was not
  // taken off earlier in the run.
  EXPECT_EQ(std::count(log.begin(), log.end(), kClearModule), 1);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

}  // namespace
