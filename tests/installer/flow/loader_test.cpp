// The structure loader beyond the install: loads booked in STRUCT, the light verification and its support
// routines, proven by the exact statements the recording driver receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kvz_build_paths.h"
#include "answering_message_host.h"
#include "data/KalvSQLConnection.h"
#include "installer/FileUtils.h"
#include "installer/ZederiLoad.h"
#include "pf/db/drivers/fake.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/dialogs.h"
#include "pf/zip/zip.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "program_message_host.h"

namespace fs = std::filesystem;

namespace {

// Runs the structure loader against a fake driver that records the SQL it receives, so most tests
// compare whole statement lists, in order. The Loader fixture opens a connection on that driver,
// publishes it through g_InstallConnection and points the program folders at a temporary
// directory. A test queues result rows by SQL pattern, scripts the answer of the file dialog, then
// builds a TZederiLoad; its constructor already sends statements, and IncarcaZederi does the rest.
// LightArchive adds a hand-written archive for the light verification. The last tests cover the
// file helpers and the arithmetic that picks the number of load sessions.
pf::db::ResultSet Rows(std::vector<std::string> Columns, std::vector<std::vector<std::string>> Values) {
  pf::db::ResultSet r;
  // numbers come as the server sends them: a column of numbers, printed with a decimal point
  for (auto& c : Columns)
    r.columns.push_back({c, c == "SKEMA" || c == "OBS" || c == "NAME" ? pf::db::SqlType::String : pf::db::SqlType::Numeric});
  for (auto& v : Values) {
    std::vector<pf::db::Cell> row;
    for (auto& x : v) row.push_back(x);
    r.rows.push_back(row);
  }
  return r;
}

using YesHost = kvz::testing::AnsweringMessageHost;

struct Loader : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    // The process id keeps test processes running side by side out of each other's folder.
    Dir = fs::temp_directory_path() / ("kvz-loader-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = false;
    SetKalvMessageHost(&Host);
    Conn = std::make_unique<TKalvSQLConnection>(nullptr);
    auto D = std::make_unique<pf::db::FakeDriver>("Ora");
    // The raw pointer must be taken before the move: afterwards the connection owns the driver,
    // and Fake stays usable only while Conn lives.
    Fake = D.get();
    Conn->setDriver(std::move(D));
    Conn->open();
    g_InstallConnection = Conn.get();
  }
  // The global pointer is cleared before the connection it names is destroyed, and the message
  // host is put back while Host, a member of the fixture, still exists. The folder goes last,
  // after the program folders no longer point into it.
  void TearDown() override {
    g_InstallConnection = nullptr;
    Conn.reset();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // Builds the archive with an external Python script run through the shell. Extra is pasted into
  // the command as it is, so a caller must bring its own shell quoting. The date given here comes
  // back as EXP_TIME in the final booking of a successful load. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void OracleArchive(const std::string& Zip, const std::string& Extra = "") {
    const std::string cmd = std::string(KVZ_PYTHON3) + " " + KVZ_MKARCHIVE + " --db ora --out " + Zip +
                            " --date '01.02.2026 03:04:05' " + Extra + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Prepares the answers for the INCARCARE_STRUCT package. DateOk is what DATE_INCARCATE_OK will
  // return: "1" lets the load finish as good, "0" makes it end as failed. The DATE_HASH comparison
  // returns no rows.
  void ScriptPackage(const std::string& DateOk) {
    pf::db::ProcInfo incarca{"S", "INCARCA_XML", false, false, false,
                             {{"P_NUME", pf::db::ArgMode::In, pf::db::SqlType::String, "VARCHAR2"},
                              {"P_XML", pf::db::ArgMode::In, pf::db::SqlType::Memo, "CLOB"}}};
    pf::db::ProcInfo ok{"S", "DATE_INCARCATE_OK", true, false, true,
                        {{"RESULT", pf::db::ArgMode::Result, pf::db::SqlType::Integer, "NUMBER"}}};
    // Both schemas are described because one test has the loader pick SRC$KVADM$1 and another
    // reuses REF_A from the STRUCT row.
    for (std::string s : {"SRC$KVADM$1", "REF_A"}) {
      Fake->setProcMetadata(s + ".INCARCARE_STRUCT.INCARCA_XML", {incarca});
      Fake->setProcMetadata(s + ".INCARCARE_STRUCT.DATE_INCARCATE_OK", {ok});
    }
    Fake->answer("DATE_INCARCATE_OK", Rows({"RESULT"}, {{DateOk}}));
    Fake->answer("DATE_HASH DN", Rows({"NAME"}, {}));
  }
  // The statements of the log, package texts and calls of stored procedures shortened to their names.
  std::vector<std::string> Summary() const {
    std::vector<std::string> out;
    for (const auto& st : Fake->log()) {
      std::string s = st.sql;
      // rfind with position 0 is a prefix test. In the CREATE USER case the password differs from
      // run to run, so the text between the opening quote after IDENTIFIED BY and the closing
      // quote before DEFAULT is replaced. The closing quote itself is kept, which is why the
      // expected text reads <generated>" DEFAULT.
      if (s.rfind("CREATE OR REPLACE PACKAGE", 0) == 0) s = "package";
      else if (s.find("INCARCA_XML") != std::string::npos) s = "INCARCA_XML";
      else if (s.find("DATE_INCARCATE_OK") != std::string::npos) s = "DATE_INCARCATE_OK";
      else if (s.rfind("CREATE USER ", 0) == 0 && s.find("IDENTIFIED BY \"") != std::string::npos)
        s = s.substr(0, s.find("IDENTIFIED BY \"")) + "IDENTIFIED BY <generated>" + s.substr(s.find("\" DEFAULT"));
      out.push_back(s);
    }
    return out;
  }
  YesHost Host;
  std::unique_ptr<TKalvSQLConnection> Conn;
  // Not owned: points into the driver held by Conn.
  pf::db::FakeDriver* Fake = nullptr;
  fs::path Dir;
};

// First statement of a loader built for structure 7; the tests expect it word for word.
const std::string kStructQuery =
    "SELECT CODSTRUCT, TIP, VERSIUNE, SKEMA, OBS, IMPLICIT, STARE FROM ZADAZIVUZ.STRUCT WHERE CODSTRUCT = '7' ORDER BY "
    "CODSTRUCT DESC";

TEST_F(Loader, OracleLoadBooksTheStructureChoosesAFreeSchemaAndRecordsTheNewVersion) {
  Fake->answer("FROM ZADAZIVUZ.STRUCT", Rows({"CODSTRUCT", "TIP", "VERSIUNE", "SKEMA", "OBS", "IMPLICIT", "STARE"},
                                             {{"7", "0", "0", "", "obs", "0", "0"}}));
  // SRC$KVADM is counted once, so it is taken, and the loader goes on to SRC$KVADM$1, which is
  // counted zero times and chosen. The dollar signs are escaped to match literally, and the
  // closing quote in the pattern keeps the first answer from serving the second query.
  Fake->answer("all_users WHERE USERNAME = 'SRC\\$KVADM'", Rows({"C"}, {{"1"}}));
  Fake->answer("all_users WHERE USERNAME = 'SRC\\$KVADM\\$1'", Rows({"C"}, {{"0"}}));
  ScriptPackage("1");
  const std::string zip = (Dir / "Service.zip").string();
  OracleArchive(zip);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    TZederiLoad L(7, ltLoad);
    L.IncarcaZederi();
    EXPECT_TRUE(L.m_OK);
    EXPECT_EQ(L.m_SkemaZederi, "SRC$KVADM$1");
    EXPECT_TRUE(L.m_NewZederi);
  }
  // STARE and VERSIUNE show the progress of the load in the STRUCT row. The constructor sets STARE
  // to 1; once the user exists, VERSIUNE becomes -1 and the schema name is booked, before any data
  // is sent. The last block writes the real version and the times and returns STARE to 0. A load
  // that stops midway therefore leaves a row that can be told from a finished one.
  const std::vector<std::string> expected = {
      kStructQuery,
      "BEGIN \n  UPDATE ZADAZIVUZ.STRUCT SET STARE = 1 WHERE CODSTRUCT = 7;  COMMIT; \nEND;",
      "SET ROLE DBA",
      "SELECT Count(1) FROM all_users WHERE USERNAME = 'SRC$KVADM'",
      "SELECT Count(1) FROM all_users WHERE USERNAME = 'SRC$KVADM$1'",
      "CREATE USER SRC$KVADM$1 PROFILE \"DEFAULT\" IDENTIFIED BY <generated>\" DEFAULT TABLESPACE KVDATA TEMPORARY "
      "TABLESPACE KALVDB_TEMP ACCOUNT UNLOCK",
      "GRANT KALVROLE_SYS TO SRC$KVADM$1",
      "GRANT UNLIMITED TABLESPACE TO SRC$KVADM$1",
      "GRANT CREATE ANY TABLE, DROP ANY TABLE, ALTER ANY TABLE TO SRC$KVADM$1",
      "BEGIN UPDATE STRUCT SET VERSIUNE = -1, SKEMA = 'SRC$KVADM$1' WHERE CODSTRUCT = 7; END;",
      "package",
      "package",
      "BEGIN SRC$KVADM$1.INCARCARE_STRUCT.INCEPE_INCARCARE; END;",
      "INCARCA_XML",
      "INCARCA_XML",
      "BEGIN SRC$KVADM$1.INCARCARE_STRUCT.STERGE_TABELE; END;",
      "BEGIN SRC$KVADM$1.INCARCARE_STRUCT.CREARE_TABELE; END;",
      "BEGIN SRC$KVADM$1.INCARCARE_STRUCT.GOLESTE_TABELE; END;",
      "SELECT DN.NAME FROM SRC$KVADM$1.DATE_HASH DN LEFT JOIN SRC$KVADM$1.DATE_OLDH D ON DN.NAME = D.NAME AND "
      "DN.HASHVAL <> D.HASHVAL WHERE D.NAME IS NULL",
      "BEGIN SRC$KVADM$1.INCARCARE_STRUCT.TERMINA_INCARCARE; END;",
      "DATE_INCARCATE_OK",
      "BEGIN \n UPDATE ZADAZIVUZ.STRUCT \n SET \n  VERSIUNE = (SELECT version FROM SRC$KVADM$1.version), \n  EXP_TIME = "
      "TO_TIMESTAMP('01.02.2026 03:04:05', 'DD.MM.YYYY HH24:MI:SS'), \n  IMP_TIME = SYSTIMESTAMP, \n  STARE = 0 \n "
      "WHERE CODSTRUCT = 7; \n COMMIT; \nEND;",
  };
  EXPECT_EQ(Summary(), expected);
}

TEST_F(Loader, IncompleteDataBooksTheStructureAsFailedAndAHeaderDateWithAQuoteIsRefused) {
  // The row already names REF_A, so neither the search for a free name nor the creation of a user
  // takes place.
  Fake->answer("FROM ZADAZIVUZ.STRUCT", Rows({"CODSTRUCT", "TIP", "VERSIUNE", "SKEMA", "OBS", "IMPLICIT", "STARE"},
                                             {{"7", "0", "0", "REF_A", "", "0", "0"}}));
  ScriptPackage("0");
  const std::string zip = (Dir / "Service.zip").string();
  OracleArchive(zip);
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    TZederiLoad L(7, ltLoad);
    L.IncarcaZederi();
    EXPECT_FALSE(L.m_OK);
    EXPECT_FALSE(L.m_NewZederi);  // the schema of the STRUCT row is reused, no user is made
  }
  const auto log = Fake->statements();
  // Guards the index below. Entries 0 to 2 are the STRUCT query, the marking with STARE = 1 and
  // SET ROLE DBA, so the schema booking follows directly as entry 3.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[3], "BEGIN UPDATE STRUCT SET VERSIUNE = -1, SKEMA = 'REF_A' WHERE CODSTRUCT = 7; END;");
  // A failed load is booked with STARE 3, version 0 and both times NULL, in contrast to STARE 0
  // after a good one.
  EXPECT_EQ(log.back(),
            "BEGIN \n UPDATE ZADAZIVUZ.STRUCT \n SET \n  VERSIUNE = 0, \n  EXP_TIME = NULL, \n  IMP_TIME = NULL, \n  STARE = "
            "3 \n WHERE CODSTRUCT = 7; \n COMMIT; \nEND;");

  // A header date carrying a quote is no date: refused before anything of the archive reaches the server.
  ScriptPackage("1");
  // The double quotes carry the whole DATA value through the shell as one argument. Inside it, the
  // single quote would close the TO_TIMESTAMP literal if the date were put into the statement
  // unchecked.
  OracleArchive(zip, "--set \"DATA=01.02.2026 03:04:05') --\"");
  Fake->clearLog();
  S.chooseFile(zip);
  {
    TZederiLoad L(7, ltLoad);
    L.IncarcaZederi();
    EXPECT_FALSE(L.m_OK);
  }
  for (const std::string& statement : Fake->statements())
    EXPECT_EQ(statement.find("03:04:05'"), std::string::npos) << statement;
  // Nothing after the construction's marking and role: the row stays marked as loading, as for any load stopped
  // before its members were checked.
  EXPECT_EQ(Fake->statements().back(), "SET ROLE DBA");
}

TEST_F(Loader, ABusyOrFailedStructureIsNeitherMarkedNorLoaded) {
  // STARE 1 is a load in progress, 3 a failed one. In both cases the constructor reads the row and
  // sets the role but sends no UPDATE, and m_OK stays false.
  for (const std::string stare : {"1", "3"}) {
    Fake->answer("FROM ZADAZIVUZ.STRUCT", Rows({"CODSTRUCT", "TIP", "VERSIUNE", "SKEMA", "OBS", "IMPLICIT", "STARE"},
                                               {{"7", "1", "2", "REF_A", "", "0", stare}}));
    // The log runs on across the rounds of the loop, so it must be emptied for the exact
    // comparison below.
    Fake->clearLog();
    pf::ui::ScriptedDialogs S;
    S.cancelFile();
    TZederiLoad L(7, ltLoad);
    EXPECT_FALSE(L.m_OK);
    L.IncarcaZederi();  // the caller going on regardless changes nothing
    EXPECT_FALSE(L.m_OK);
    EXPECT_EQ(Fake->statements(), (std::vector<std::string>{kStructQuery, "SET ROLE DBA"})) << stare;
  }
}

TEST_F(Loader, PostgresBookkeepingSendsItsValuesAsBinds) {
  // Switches the dialect after SetUp has opened the connection. The marking then becomes a do
  // block, no SET ROLE is sent, and the schema is looked up in information_schema.
  g_PostgreSQL = true;
  Fake->answer("FROM ZADAZIVUZ.STRUCT", Rows({"CODSTRUCT", "TIP", "VERSIUNE", "SKEMA", "OBS", "IMPLICIT", "STARE"},
                                             {{"7", "1", "0", "", "", "0", "0"}}));
  Fake->answer("information_schema.schemata", Rows({"C"}, {{"0"}}));
  pf::ui::ScriptedDialogs S;
  S.cancelFile();
  TZederiLoad L(7, ltLoad);
  // The two steps are called directly, without an archive. The choice has to come first, since the
  // creation uses the name it found: src$firme is counted zero times, so no suffix is added.
  L.ChooseTargetSchema();
  L.CreateTargetSchema();
  const std::vector<std::string> expected = {
      kStructQuery,
      "do $$ \nBEGIN \n  UPDATE ZADAZIVUZ.STRUCT SET STARE = 1 WHERE CODSTRUCT = 7;  COMMIT; \nEND $$;",
      "SELECT Count(1) FROM information_schema.schemata WHERE schema_name = 'src$firme'",
      "CREATE SCHEMA src$firme AUTHORIZATION kalvadmin",
      "UPDATE ZADAZIVUZ.STRUCT SET VERSIUNE = -1, SKEMA = :s WHERE CODSTRUCT = :c",
  };
  EXPECT_EQ(Fake->statements(), expected);
  const pf::db::FakeStatement& last = Fake->log().back();
  EXPECT_TRUE(last.single);
  // The statement text holds just :s and :c, so the values have to be checked in the binds, in the
  // order schema, then structure code.
  ASSERT_EQ(last.binds.size(), 2u);
  EXPECT_EQ(last.binds[0].value.value_or(""), "src$firme");
  EXPECT_EQ(last.binds[1].value.value_or(""), "7");
  // SetUp also resets this flag, so a failed ASSERT above does not carry the PostgreSQL mode into
  // the next Loader test.
  g_PostgreSQL = false;
}

TEST_F(Loader, AStructureRowWhoseSchemaIsNoPlainNameIsRefused) {
  // Schema names are joined into statements as plain text, as in BEGIN
  // SRC$KVADM$1.INCARCARE_STRUCT..., so a name with a semicolon or spaces must stop the loader
  // before it marks the row.
  Fake->answer("FROM ZADAZIVUZ.STRUCT", Rows({"CODSTRUCT", "TIP", "VERSIUNE", "SKEMA", "OBS", "IMPLICIT", "STARE"},
                                             {{"7", "1", "0", "X; DROP USER Y", "", "0", "0"}}));
  Fake->clearLog();
  pf::ui::ScriptedDialogs S;
  S.cancelFile();
  TZederiLoad L(7, ltLoad);
  EXPECT_FALSE(L.m_OK);
  L.IncarcaZederi();
  EXPECT_EQ(Fake->statements(), (std::vector<std::string>{kStructQuery, "SET ROLE DBA"}));
}

TEST_F(Loader, SlashScriptRunsOnlyStatementsFollowedByASeparator) {
  // The separator is a slash alone between CR LF line ends. In the second case A1 has one after it
  // and runs, while B2 has none and stays in the text. With bare LF line ends nothing is
  // recognised, so nothing runs and the text is left whole.
  struct Case {
    std::string text;
    std::vector<std::string> run;
    std::string left;
  } cases[] = {
      {"A1\r\n/\r\nB2\r\n/\r\n", {"A1", "B2"}, ""},
      {"A1\r\n/\r\nB2", {"A1"}, "B2"},
      {"A1\n/\nB2", {}, "A1\n/\nB2"},
      {"", {}, ""},
  };
  for (auto& c : cases) {
    Fake->clearLog();
    // RunSlashScript removes what it ran from its argument, so it works on a copy and c.text stays
    // whole for the failure messages.
    std::string t = c.text;
    RunSlashScript(t);
    EXPECT_EQ(Fake->statements(), c.run) << c.text;
    EXPECT_EQ(t, c.left) << c.text;
  }
}

TEST_F(Loader, SchemaVersionNeedsExactlyOneRow) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    // The result is -1 for no row as well as for two rows; a single row gives its number, here
    // 12.5.
    double version;
  } cases[] = {{{{"12.5"}}, 12.5}, {{}, -1}, {{{"1"}, {"2"}}, -1}};
  for (auto& c : cases) {
    Fake->answer("FROM REF_A.VERSION", Rows({"VERSION"}, c.rows));
    Fake->clearLog();
    // The name is passed in lower case, and the statement expected next carries it in upper case.
    EXPECT_EQ(GetSchemaVersion("ref_a"), c.version);
    EXPECT_EQ(Fake->statements(), std::vector<std::string>{"SELECT VERSION FROM REF_A.VERSION"});
  }
  // A missing table also ends in -1 instead of an exception, so a caller cannot tell it from an
  // empty one.
  Fake->fail("FROM REF_A.VERSION", 942, "ORA-00942: table or view does not exist");
  EXPECT_EQ(GetSchemaVersion("REF_A"), -1);
}

// Writes a small archive by hand, so that the lists can hold entries a proper one would not:
// p_missing has no script, and ../../escape points out of the folder. Neither may stop p2, which
// comes after them, and the DROP USER text of escape.sql must not appear among the statements.
struct LightArchive : Loader {
  void Write(const std::string& Zip, const std::string& Mode) {
    pf::zip::ZipWriter W(Zip);
    // The schema's version is compared with COMPATIBIL, not with VERSIUNE: 2,5 here, with a
    // decimal comma, matches the 2.5 that the server returns.
    W.add("___Info___.dat", "VERSIUNE: 3,0\r\nCOMPATIBIL: 2,5\r\nTIP: ZEDERI\r\nMOD: " + Mode + "\r\n");
    W.add("Procedures.txt", "p1\r\n../../escape\r\np_missing\r\np2\r\n");
    W.add("Procedures/p1.sql", "CREATE OR REPLACE PROCEDURE p1 IS BEGIN NULL; END;");
    W.add("Procedures/p2.sql", "CREATE OR REPLACE PROCEDURE p2 IS BEGIN x; END;");
    W.add("Views.txt", "v1\r\n");
    W.add("Views/v1.sql", "CREATE OR REPLACE VIEW v1 AS SELECT 1 x FROM dual");
    W.add("Tables.txt", "t1\r\n");
    W.add("Tables/t1.sql", "CREATE TABLE t1 (x number)");
    W.add("escape.sql", "DROP USER SYSTEM");
    W.close();
  }
};

TEST_F(LightArchive, VerifiesOnlySchemasOfTheCompatibleVersionWithTheirCodeTypes) {
  const std::string zip = (Dir / "ZederiLight.zip").string();
  Write(zip, "LIGHT");
  Fake->answer("FROM REF_A.VERSION", Rows({"VERSION"}, {{"2.5"}}));
  Fake->answer("FROM REF_B.VERSION", Rows({"VERSION"}, {{"2"}}));
  // Error 6575, an object in an invalid state, does not end the verification: the view after p2 is
  // still created and m_OK is true.
  Fake->fail("PROCEDURE REF_A.p2", 6575, "ORA-06575: Package or function P2 is in an invalid state");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  // With structure code 0 the STRUCT table is neither read nor marked, so the log starts with SET
  // ROLE DBA.
  TZederiLoad L(0, ltVerLight);
  L.m_ListSkemas->add("REF_B");
  L.m_ListSkemas->add("REF_A");
  L.IncarcaZederi();
  EXPECT_TRUE(L.m_OK);
  // REF_B has version 2 and gets no more than the version query. For REF_A, at 2.5, the schema is
  // put before the object name, so p1 becomes REF_A.p1. The table script in the archive is not
  // run, as the verification covers code objects.
  const std::vector<std::string> expected = {
      "SET ROLE DBA",
      "SELECT VERSION FROM REF_B.VERSION",
      "SELECT VERSION FROM REF_A.VERSION",
      "CREATE OR REPLACE PROCEDURE REF_A.p1 IS BEGIN NULL; END;",
      "CREATE OR REPLACE PROCEDURE REF_A.p2 IS BEGIN x; END;",
      "CREATE OR REPLACE VIEW REF_A.v1 AS SELECT 1 x FROM dual",
  };
  EXPECT_EQ(Fake->statements(), expected);
}

TEST_F(LightArchive, AnotherErrorOfAScriptEndsTheVerification) {
  const std::string zip = (Dir / "ZederiLight.zip").string();
  Write(zip, "LIGHT");
  Fake->answer("FROM REF_A.VERSION", Rows({"VERSION"}, {{"2.5"}}));
  // Unlike 6575, error 6550 leaves IncarcaZederi as an exception.
  Fake->fail("PROCEDURE REF_A.p2", 6550, "ORA-06550: line 1, column 7: PLS-00201");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  TZederiLoad L(0, ltVerLight);
  L.m_ListSkemas->add("REF_A");
  EXPECT_ANY_THROW(L.IncarcaZederi());
}

TEST_F(LightArchive, OnlyALightArchiveIsVerifiedAndALightArchiveIsNeverLoaded) {
  const std::string zip = (Dir / "ZederiLight.zip").string();
  // The MOD line of the archive decides. XML is refused by ltVerLight before any schema version is
  // read, and LIGHT is refused by ltVerServ below.
  Write(zip, "XML");
  pf::ui::ScriptedDialogs S;
  S.chooseFile(zip);
  {
    TZederiLoad L(0, ltVerLight);
    L.m_ListSkemas->add("REF_A");
    L.IncarcaZederi();
    EXPECT_FALSE(L.m_OK);
  }
  Write(zip, "LIGHT");
  S.chooseFile(zip);
  {
    TZederiLoad L(0, ltVerServ);
    L.IncarcaZederi();
    EXPECT_FALSE(L.m_OK);
  }
  // One SET ROLE DBA from the constructor of each loader, and nothing from either archive.
  EXPECT_EQ(Fake->statements(), (std::vector<std::string>{"SET ROLE DBA", "SET ROLE DBA"}));
}

TEST_F(LightArchive, AMissingListIsSkippedOrEndsTheWorkQuietly) {
  const std::string folder = Dir.string() + "/";
  // The last argument says whether the list is required. With false a missing Types.txt, the list
  // of type 6, is passed over; with true the user gets one message and EAbort ends the work. No
  // SQL is sent either way.
  EXPECT_NO_THROW(LoadObjectScripts(folder, "S", 6, false));
  pf::ui::ScriptedDialogs S;
  EXPECT_THROW(LoadObjectScripts(folder, "S", 6, true), pf::rtl::EAbort);
  ASSERT_EQ(S.messages().size(), 1u);
  EXPECT_EQ(S.messages()[0].text, "Nu gasesc " + folder + "Types.txt");
  EXPECT_TRUE(Fake->statements().empty());
}

TEST_F(Loader, LogFolderCleaningRemovesOnlyErrFilesAndThenTheEmptyFolder) {
  const fs::path logs = Dir / "REF_A";
  fs::create_directories(logs);
  // The extension is compared without regard to case and needs its dot, so errx, which has no
  // extension, must stay.
  for (const char* f : {"a.ERR", "b.err", "c.Err", "keep.txt", "errx"}) std::ofstream(logs / f) << "x";
  TFileUtils::CurataDirector(logs.string());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(logs)) left.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"errx", "keep.txt"}));
  TFileUtils::DelDirLog(logs.string());
  EXPECT_TRUE(fs::exists(logs));  // other files keep the folder
  fs::remove(logs / "errx");
  fs::remove(logs / "keep.txt");
  // The folder now holds just an error file, which shows that DelDirLog clears such files first
  // and then removes the folder left empty.
  std::ofstream(logs / "d.ERR") << "x";
  TFileUtils::DelDirLog(logs.string());
  EXPECT_FALSE(fs::exists(logs));
}

TEST_F(Loader, LinkedFoldersAreNeverEmptiedThroughTheLink) {
  const fs::path target = Dir / "precious";
  fs::create_directories(target);
  std::ofstream(target / "a.ERR") << "x";
  fs::create_directory_symlink(target, Dir / "REF_LINK");
  TFileUtils::CurataDirector((Dir / "REF_LINK").string());
  // Tried again with a trailing slash, because the system then resolves the path to the link's
  // target, and a plain check for a link would no longer see one.
  TFileUtils::CurataDirector((Dir / "REF_LINK").string() + "/");
  EXPECT_TRUE(fs::exists(target / "a.ERR"));
  // Deleting removes the link itself and leaves the target folder with its file.
  TFileUtils::StergeDirector((Dir / "REF_LINK").string() + "/");
  EXPECT_FALSE(fs::exists(Dir / "REF_LINK"));
  EXPECT_TRUE(fs::exists(target / "a.ERR"));
}

TEST_F(Loader, ArchiveDialogRemembersTheChosenFolderAndName) {
  TFileUtils U;
  U.SetDefaultPath(Dir.string() + "/");
  pf::ui::OpenDialog D(nullptr);
  pf::ui::ScriptedDialogs S;
  // The path need not exist, as the dialog is scripted. It is split after the last slash, and the
  // folder keeps that slash.
  S.chooseFile("/srv/arhive/PGService_2.zip");
  EXPECT_EQ(U.GetDlgFilePath(D), "/srv/arhive/");
  EXPECT_EQ(U.GetFileName(), "PGService_2.zip");
  ASSERT_EQ(S.shown().size(), 1u);
  EXPECT_EQ(S.shown()[0].file.initialDir, Dir.string() + "/");
  S.cancelFile();
  EXPECT_EQ(U.GetDlgFilePath(D), "/srv/arhive/");  // a cancelled dialog changes nothing
  EXPECT_EQ(U.GetFileName(), "PGService_2.zip");
  TFileUtils::Purge_Recyclebin(*Conn);
  EXPECT_EQ(Fake->statements(), std::vector<std::string>{"PURGE RECYCLEBIN"});
}

TEST(LoadSessions, SettingDefaultAndPoolSize) {
  struct Setting {
    const char* value;
    unsigned cores;
    int sessions;
  };
  // An empty, zero, negative or non-numeric setting falls back to the number of cores, held
  // between 1 and 8: 32 cores give 8, and 0, meaning unknown, gives 1. A positive number wins over
  // the cores, so 12 on 4 cores stays 12, but it is capped at 64. Blanks around it are ignored.
  for (const Setting& c : {Setting{"", 8, 8}, Setting{"", 2, 2}, Setting{"", 32, 8}, Setting{"", 0, 1},
                           Setting{"1", 8, 1}, Setting{" 3 ", 8, 3}, Setting{"12", 4, 12}, Setting{"0", 4, 4},
                           Setting{"-2", 4, 4}, Setting{"abc", 6, 6}, Setting{"999999", 8, 64}})
    EXPECT_EQ(LoadSessionsSetting(c.value, c.cores), c.sessions) << "'" << c.value << "' on " << c.cores;
  struct Pool {
    int wanted;
    std::int64_t free;
    std::size_t tables;
    int sessions;
  };
  // The pool is the smallest of the wanted sessions, the free ones and the tables, and never below
  // 0: 8 wanted with 3 free gives 3, with 2 tables gives 2, with -4 free gives 0. SIZE_MAX tables
  // checks that the count is not narrowed to int before the comparison, where it would turn into
  // -1.
  for (const Pool& c : {Pool{8, 100, 200, 8}, Pool{8, 3, 200, 3}, Pool{8, 100, 2, 2}, Pool{8, 0, 200, 0},
                        Pool{8, -4, 200, 0}, Pool{1, 100, 200, 1}, Pool{8, 100, SIZE_MAX, 8}})
    EXPECT_EQ(LoadPoolSize(c.wanted, c.free, c.tables), c.sessions)
        << c.wanted << " wanted, " << c.free << " free, " << c.tables << " tables";
}

}  // namespace
