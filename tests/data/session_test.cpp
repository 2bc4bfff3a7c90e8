#include "data_support.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "data/KalvDBTables.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/startup.h"
#include "services/KalvCtrl32Global.h"

namespace {

// The server's collations, which the client's text order follows: what the database says of them, then, asked as a
// server that cannot read that is asked (this fake answers neither), its C library collation alone.
const char* const kCollationQuery =
    "SELECT d.datcollate, j->>'datlocprovider', coalesce(j->>'datlocale', j->>'daticulocale'), j->>'daticurules', "
    "CASE WHEN j->>'datlocprovider' = 'i' THEN pg_database_collation_actual_version(d.oid) END "
    "FROM pg_database d CROSS JOIN LATERAL to_jsonb(d) j WHERE d.datname = current_database()";
const char* const kOldCollationQuery = "SELECT datcollate FROM pg_database WHERE datname = current_database()";
const char* const kLocaleBlock =
    "DO $$ \nBEGIN \n  SET LC_MESSAGES=\"Romanian_Romania.1250\"; \n  SET LC_NUMERIC =\"Romanian_Romania.1250\"; \n"
    "  SET LC_TIME    =\"Romanian_Romania.1250\"; \n  SET LC_MONETARY=\"Romanian_Romania.1250\"; \n"
    "EXCEPTION WHEN OTHERS THEN \n  SET LC_MESSAGES=\"ro_RO.UTF-8\"; \n  SET LC_NUMERIC =\"ro_RO.UTF-8\"; \n"
    "  SET LC_TIME    =\"ro_RO.UTF-8\"; \n  SET LC_MONETARY=\"ro_RO.UTF-8\"; \nEND$$;";

const Strings kOracleNls = {"ALTER SESSION SET NLS_TERRITORY          = \"ROMANIA\"",
                            "ALTER SESSION SET NLS_LANGUAGE           = \"ROMANIAN\"",
                            "ALTER SESSION SET NLS_DATE_LANGUAGE      = \"ROMANIAN\"",
                            "ALTER SESSION SET NLS_NUMERIC_CHARACTERS = \".,\"",
                            "ALTER SESSION SET NLS_DATE_FORMAT        = \"DD.MM.YYYY\"",
                            "ALTER SESSION SET NLS_SORT               = \"BINARY\""};

struct Session : DataTest {
  std::string IniPath;
  std::string SavedIni;
  void SetUp() override {
    DataTest::SetUp();
    SavedIni = g_ConnIniName;
    IniPath = ::testing::TempDir() + "kvz_data_DBParams.ini";
    std::remove(IniPath.c_str());
    g_ConnIniName = IniPath;
  }
  void TearDown() override {
    std::remove(IniPath.c_str());
    g_ConnIniName = SavedIni;
    DataTest::TearDown();
  }
  void WriteIni(const std::string& Text) { std::ofstream(IniPath) << Text; }
};

TEST_F(Session, PostgreSqlSetupDuringInstallationIsTheLocaleBlockAndTheDateStyle) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake);
  EXPECT_TRUE(Fake->statements().empty());  // connected with an empty Admin: nothing ran
  Conn->SetSessionSetings();
  EXPECT_EQ(Fake->statements(),
            (Strings{kLocaleBlock, "SET datestyle TO GERMAN", "SET standard_conforming_strings TO on", kCollationQuery,
                     kOldCollationQuery}));
  Fake->clearLog();
  Conn->VS.g_sUser = "ANA";
  Conn->SetSessionSetings();
  EXPECT_EQ(Fake->statements(), (Strings{kLocaleBlock, "SET datestyle TO GERMAN", "SET standard_conforming_strings TO on",
                                         kCollationQuery, kOldCollationQuery, "SET plan_cache_mode TO auto",
                                         "SET cursor_tuple_fraction =  1.0"}));
}

TEST_F(Session, OracleSetupAndTheTraceSettingsFromTheIniFile) {
  struct IniCase {
    const char* Ini;
    Strings Extra;
  };
  const IniCase Cases[] = {
      {nullptr, {}},
      {"[OTHER]\nTRACE_SQL=12\n", {}},
      {"[ORACLE]\nTRACE_SQL=12\n",
       {"ALTER SESSION SET TRACEFILE_IDENTIFIER = 'kvz'", "ALTER SESSION SET TIMED_STATISTICS = TRUE ",
        "ALTER SESSION SET EVENTS ' 10046 trace name context forever, level 12'"}},
      {"[ORACLE]\nTRACE_SQL=4\nTRACEFILE_EXT=inst_1\n",
       {"ALTER SESSION SET TRACEFILE_IDENTIFIER = 'inst_1'", "ALTER SESSION SET TIMED_STATISTICS = TRUE ",
        "ALTER SESSION SET EVENTS ' 10046 trace name context forever, level 4'"}},
      // values that would change the statements are refused
      {"[ORACLE]\nTRACE_SQL=12'; DROP USER x; --\n", {}},
      {"[ORACLE]\nTRACE_SQL=8\nTRACEFILE_EXT=a' b\n",
       {"ALTER SESSION SET TRACEFILE_IDENTIFIER = 'kvz'", "ALTER SESSION SET TIMED_STATISTICS = TRUE ",
        "ALTER SESSION SET EVENTS ' 10046 trace name context forever, level 8'"}},
  };
  for (const auto& C : Cases) {
    std::remove(IniPath.c_str());
    if (C.Ini) WriteIni(C.Ini);
    pf::db::FakeDriver* Fake = nullptr;
    auto Conn = MakeConnection(Fake);
    Conn->SetSessionSetings();
    Strings Expected = kOracleNls;
    Expected.insert(Expected.end(), C.Extra.begin(), C.Extra.end());
    EXPECT_EQ(Fake->statements(), Expected) << (C.Ini ? C.Ini : "(no file)");
  }
}

TEST(SchemaName, OnlyPlainIdentifiersGoIntoSessionStatements) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case Cases[] = {{"ZADAZIVUZ", true},      {"kalv_admin2", true},       {"_x", true},
                        {"A$B#C", true},           {"", false},                 {"2ABC", false},
                        {"a b", false},            {"x,public", false},         {"x; DROP TABLE t", false},
                        {"\"Quoted\"", false},     {"x--", false},              {"ăbc", false}};
  for (const Case& C : Cases) EXPECT_EQ(IsPlainSchemaName(C.name), C.plain) << C.name;
  EXPECT_TRUE(IsPlainSchemaName(std::string(128, 'a')));
  EXPECT_FALSE(IsPlainSchemaName(std::string(129, 'a')));
}

TEST_F(Session, AnAdminNameThatIsNoIdentifierSendsNothing) {
  for (bool Pg : {true, false}) {
    g_PostgreSQL = Pg;
    auto Conn = std::make_unique<TKalvSQLConnection>();
    auto D = std::make_unique<pf::db::FakeDriver>(Pg ? "PG" : "Ora");
    pf::db::FakeDriver* Fake = D.get();
    Conn->setDriver(std::move(D));
    Conn->SetAdmin("x; DROP TABLE t");
    EXPECT_THROW(Conn->setConnected(true), pf::db::EDatabaseError);
    EXPECT_TRUE(Fake->statements().empty());
  }
}

TEST_F(Session, ConnectingWithAnAdminRunsTheSessionSetupOnPostgreSql) {
  g_PostgreSQL = true;
  auto Conn = std::make_unique<TKalvSQLConnection>();
  auto D = std::make_unique<pf::db::FakeDriver>("PG");
  pf::db::FakeDriver* Fake = D.get();
  Conn->setDriver(std::move(D));
  Conn->SetAdmin("ZADAZIVUZ");
  Conn->SkipCreateTemps = false;
  Conn->setConnected(true);
  const Strings S = Fake->statements();
  ASSERT_GE(S.size(), 4u);
  EXPECT_EQ(S[0], "SET SEARCH_PATH TO PUBLIC, ZADAZIVUZ,ZadaZivuz");
  EXPECT_EQ(S[1], "CALL ZADAZIVUZ.CREATE_KV_TEMPS()");
  EXPECT_EQ(S[2], kLocaleBlock);
  EXPECT_EQ(S[3], "SET datestyle TO GERMAN");
  // the program's file name replaces the application name
  EXPECT_EQ(Fake->lastConnectParams().value("ApplicationName"), "data_unit");
  EXPECT_EQ(Fake->lastConnectParams().value("CharacterSet"), "utf8");
}

TEST_F(Session, SkipCreateTempsRecordsTheSchemaOnly) {
  g_PostgreSQL = true;
  auto Conn = std::make_unique<TKalvSQLConnection>();
  auto D = std::make_unique<pf::db::FakeDriver>("PG");
  pf::db::FakeDriver* Fake = D.get();
  Conn->setDriver(std::move(D));
  Conn->SetAdmin("SRC");
  Conn->SkipCreateTemps = true;
  Conn->SkipGetDateSkema = true;
  Conn->open();
  ASSERT_GE(Fake->statements().size(), 2u);
  EXPECT_EQ(Fake->statements()[1],
            "do language plpgsql $$ BEGIN  PERFORM set_config('kv_pgtt.schema','src',false); END;$$;");
}

TEST_F(Session, CompanyRoleFollowsTheSecuringSetting) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  // first call: the setting is 0, so nothing is set even when forced
  Fake->answer("SECURIZARE_ROLURI", Rows({{"V", pf::db::SqlType::Numeric}}, {{"0"}}));
  Conn->SetRolFirma("src", true);
  EXPECT_EQ(g_RoleSecuring, 0);
  ASSERT_EQ(Fake->statements().size(), 1u);
  Fake->clearLog();
  Conn->SetRolFirma("src", false);
  EXPECT_TRUE(Fake->statements().empty());
  Conn->SetRolFirma("src", true);
  EXPECT_EQ(Fake->statements(), Strings{"BEGIN DBMS_SESSION.SET_ROLE('ALL'); EXCEPTION WHEN OTHERS THEN NULL; END;"});
}

TEST_F(Session, AFailedSettingReadIsRetriedInsteadOfSwitchingRolesOff) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->fail("SECURIZARE_ROLURI", 942, "table or view does not exist", 1);
  Conn->SetRolFirma("SRC", false);
  EXPECT_EQ(g_RoleSecuring, -1);
  EXPECT_EQ(Conn->RolFirma(), "");
  Fake->answer("SECURIZARE_ROLURI", Rows({{"V", pf::db::SqlType::Numeric}}, {{"1"}}));
  Fake->clearLog();
  Conn->SetRolFirma(" src ", false);
  EXPECT_EQ(g_RoleSecuring, 1);
  ASSERT_EQ(Fake->statements().size(), 2u);
  EXPECT_EQ(Fake->statements()[1],
            "BEGIN   IF SYS_CONTEXT('USERENV', 'SESSION_USER') NOT IN ('SYS', 'SYSTEM') THEN     EXECUTE IMMEDIATE "
            "q'[BEGIN ZADAZIVUZ.PKG_KV_ROLES.SET_FIRMA_ROLE('SRC'); END;]';   END IF; EXCEPTION WHEN OTHERS THEN   IF "
            "SQLCODE IN (-6550, -201, -4068, -942, -6598) THEN RAISE_APPLICATION_ERROR(-20998, 'KVZ_ROLE_SKIPPED'); "
            "ELSE RAISE; END IF; END;");
  EXPECT_EQ(Conn->RolFirma(), "SRC");
  // unchanged schema: nothing runs
  Fake->clearLog();
  Conn->SetRolFirma("SRC", false);
  EXPECT_TRUE(Fake->statements().empty());
}

TEST_F(Session, ARoleThatTheServerSkippedIsNotRecordedAsSet) {
  g_RoleSecuring = 1;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->fail("SET_FIRMA_ROLE", 20998, "KVZ_ROLE_SKIPPED", 1);
  EXPECT_NO_THROW(Conn->SetRolFirma("B", false));
  EXPECT_EQ(Conn->RolFirma(), "");
  Fake->fail("SET_FIRMA_ROLE", 1031, "insufficient privileges", 1);
  EXPECT_THROW(Conn->SetRolFirma("B", false), pf::db::EServerError);
  EXPECT_EQ(Conn->RolFirma(), "");
}

TEST_F(Session, SessionValueFailureBecomesATraceLine) {
  g_SessionKey = "K1";
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->fail("SetSesiune", 6550, "PKG_KV_VAL is invalid");
  EXPECT_NO_THROW(Conn->SetSesiuneVal());
  ASSERT_FALSE(Traces.empty());
  EXPECT_EQ(Traces.back(), "SetSesiuneVal: |[FireDAC][Phys][Ora] ORA-06550: PKG_KV_VAL is invalid");
  EXPECT_EQ(Fake->log().back().sql.substr(0, 34), "BEGIN ZADAZIVUZ.PKG_KV_VAL.SetSesi");
}

TEST_F(Session, CompanyDataFillTheSessionRecord) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "src");
  using pf::db::SqlType;
  Fake->answer("FROM ZADAZIVUZ.FIRMA",
               Rows({{"CODFIRMA", SqlType::LargeInt}, {"DENFIRMA", SqlType::String}, {"SKEMAFIRMA", SqlType::String},
                     {"ORAS", SqlType::String}, {"SECTOR", SqlType::String}, {"CODPOSTAL", SqlType::String},
                     {"ADRESA", SqlType::String}, {"SIMBAUTO", SqlType::String}, {"CAPITALS", SqlType::Float}},
                    {{"7", "Firma SRL", "SRC", " bucuresti ", "3", "123", "Str. A 1", std::nullopt, "1234.5"}}));
  Conn->VS.g_sUser = "ANA";
  Conn->GetDateSkema();
  EXPECT_NE(Fake->statements().back().find("WHERE UPPER(F.SKEMAFIRMA) = 'SRC'"), std::string::npos);
  EXPECT_EQ(Conn->VS.g_FirmaCurenta, 7);
  EXPECT_EQ(Conn->VS.SysCodPostal, "000123");
  EXPECT_EQ(Conn->VS.SysAdresa, "Str. A 1 CP.000123");
  EXPECT_EQ(Conn->VS.SysOras, "BUCURESTI SECTOR 3");
  EXPECT_EQ(Conn->VS.SysTara, "RO");
  EXPECT_EQ(Conn->VS.g_sUser, "?");  // not the current connection: user part reset
  EXPECT_EQ(Conn->VS.SysContBanca, "?");
  // sub-unit 1 and a repeated sub-unit do nothing
  Fake->clearLog();
  Conn->GetDateSubunitH(1, true, true);
  EXPECT_TRUE(Fake->statements().empty());
}

TEST_F(Session, CloneCountingOnTheMainAndOnWorkerThreads) {
  TKalvSQLConnection Source;
  Source.SetAdmin("SRC");
  Source.VS.g_sUser = "ANA";
  const std::int32_t Before = g_CloneCount.load();
  {
    g_CloneHold = true;  // the main thread never waits
    TKalvSQLConnection Clone;
    Clone.CloneProperties(Source);
    g_CloneHold = false;
    EXPECT_EQ(Clone.Admin(), "SRC");
    EXPECT_EQ(Clone.VS.g_sUser, "ANA");
    EXPECT_EQ(g_CloneCount.load(), Before + 1);
    EXPECT_EQ(ThreadCloneCount(), 1);
    Clone.CloneProperties(Source);  // counted once only
    EXPECT_EQ(g_CloneCount.load(), Before + 1);
  }
  EXPECT_EQ(g_CloneCount.load(), Before);
  EXPECT_EQ(ThreadCloneCount(), 0);

  // a worker's first clone waits while the hold is set; its second does not
  g_CloneHold = true;
  std::promise<void> FirstDone, SecondDone, Released;
  std::unique_ptr<TKalvSQLConnection> FirstClone;
  std::int32_t WorkerCountAfterRelease = -1;
  std::thread Worker([&] {
    FirstClone = std::make_unique<TKalvSQLConnection>();
    FirstClone->CloneProperties(Source);
    FirstDone.set_value();
    TKalvSQLConnection Second;
    g_CloneHold = true;
    Second.CloneProperties(Source);
    SecondDone.set_value();
    Released.get_future().wait();
    WorkerCountAfterRelease = ThreadCloneCount();
  });
  auto First = FirstDone.get_future();
  EXPECT_EQ(First.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  g_CloneHold = false;
  First.wait();
  EXPECT_EQ(SecondDone.get_future().wait_for(std::chrono::seconds(3)), std::future_status::ready);
  g_CloneHold = false;
  // freed here, on another thread: only the shared counter goes down
  FirstClone.reset();
  EXPECT_EQ(ThreadCloneCount(), 0);
  Released.set_value();
  Worker.join();
  EXPECT_EQ(WorkerCountAfterRelease, 2);  // the first clone, freed here, stays counted on its thread
  EXPECT_EQ(g_CloneCount.load(), Before);
}

}  // namespace

TEST(DocumentContext, FormsClearTheCurrentConnectionsDocumentFields) {
  InitDataLayer();
  TKalvSQLConnection c;
  c.VS.KV_Proiect = "P1";
  c.VS.KV_Problema = "X";
  c.VS.KV_Termen = 3.5;
  c.VS.KV_CodDoc = 12;
  c.VS.KV_Pers = 7;
  c.VS.KV_Gest = 2;
  c.VS.g_sUser = "ADMIN";
  TKalvSQLConnection* saved = g_CurrentConnection;
  g_CurrentConnection = &c;
  ASSERT_NE(g_ClearDocumentContext, nullptr);
  g_ClearDocumentContext();
  g_CurrentConnection = saved;
  EXPECT_EQ(c.VS.KV_Proiect, "");
  EXPECT_EQ(c.VS.KV_Problema, "");
  EXPECT_EQ(c.VS.KV_Termen, 0.0);
  EXPECT_EQ(c.VS.KV_CodDoc, 0);
  EXPECT_EQ(c.VS.KV_Pers, 0);
  EXPECT_EQ(c.VS.KV_Gest, 0);
  EXPECT_EQ(c.VS.g_sUser, "ADMIN");  // the session itself stays
}

// A program that names none of these classes in its code still knows them once it has started: the layer's start
// registers them (a registration of a unit's own would be dropped with the unit).
TEST(DataLayerStart, TheStartRegistersEveryClassADescriptionMayName) {
  pf::rtl::Startup::runInit();
  for (const char* Name : {"TKalvDBSQLTable", "TKalvDBStoredProc", "TKalvDBTable", "TKalvDBMasterTable",
                           "TKalvDBDetailTable", "TKalvDBDataSource", "TKalvDBNotPersistentDataSource",
                           "TKalvDBDataConnection", "TKalvDBModule", "TKalvDBDataView", "TKalvDBDataViewInfo"})
    EXPECT_NE(pf::rtl::getClass(Name), nullptr) << Name;
  // a detail read from a description finds its master by name
  std::unique_ptr<pf::rtl::Component> Owner(new pf::rtl::Component(nullptr));
  pf::rtl::Component* Master = pf::rtl::createByName("TKalvDBMasterTable", Owner.get());
  pf::rtl::Component* Detail = pf::rtl::createByName("TKalvDBDetailTable", Owner.get());
  ASSERT_TRUE(Master && Detail);
  pf::rtl::setPropValue(*Detail, "MasterTable", pf::rtl::Value(pf::rtl::objectId(Master)));
  EXPECT_EQ(static_cast<TKalvDBDetailTable*>(Detail)->MasterTable(), Master);
  EXPECT_EQ(static_cast<TKalvDBMasterTable*>(Master)->DetailCount(), 1);
  for (const char* Event : {"OnStateChange", "OnDataChange", "OnUpdateData", "OnRecordChanged"})
    EXPECT_NE(pf::rtl::findClass("TKalvDBNotPersistentDataSource").findProp(Event), nullptr) << Event;
}
