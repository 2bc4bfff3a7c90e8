#include "data_support.h"

#include "pf/db/driver.h"
#include "pf/db/memtable.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct Pool : DataTest {
  std::vector<pf::db::FakeDriver*> Drivers;
  void SetUp() override {
    DataTest::SetUp();
    pf::db::registerDriver("Ora", [this] {
      auto D = std::make_unique<pf::db::FakeDriver>("Ora");
      Drivers.push_back(D.get());
      return D;
    });
  }
  void TearDown() override {
    g_ConnectionPool->Emptylist();
    pf::db::unregisterDriver("Ora");
    DataTest::TearDown();
  }
};

TEST_F(Pool, MultiDocumentConnectionsAreNumberedAndBecomeCurrent) {
  TKalvSQLConnection Main;
  Main.params().set("DriverID", "Ora");
  Main.params().set("User_Name", "SYSTEM");
  Main.params().set("Password", "pw");
  Main.SetAdmin("SRC");
  Main.VS.g_sUser = "ANA";
  g_RoleSecuring = 0;
  g_InteractiveUI = true;  // the session record comes from the current connection
  g_CurrentConnection = &Main;
  TConnectionInstance* A = g_ConnectionPool->GetaFreeConnection(true);
  EXPECT_EQ(A->name(), "KalvConn_1");
  EXPECT_EQ(g_CurrentConnection, A);
  EXPECT_FALSE(A->txOptions().autoCommit);
  EXPECT_EQ(A->params().value("Password"), "pw");
  ASSERT_EQ(Drivers.size(), 1u);
  const Strings S = Drivers[0]->statements();
  ASSERT_GE(S.size(), 8u);
  EXPECT_EQ(S.front(), "ALTER SESSION SET CURRENT_SCHEMA = SRC");  // the session set-up of the connect
  EXPECT_EQ(S[S.size() - 7], "ALTER SESSION SET NLS_TERRITORY          = \"ROMANIA\"");
  EXPECT_EQ(S.back(), "ALTER SESSION SET CURRENT_SCHEMA = SRC");
  EXPECT_EQ(A->VS.g_sUser, "ANA");
  TConnectionInstance* B = g_ConnectionPool->GetaFreeConnection(true);
  EXPECT_EQ(B->name(), "KalvConn_2");
  EXPECT_EQ(B->KV_ConnectionIndex, 1);
  g_CurrentConnection = &Main;
  TConnectionInstance* C = g_ConnectionPool->GetaFreeConnection(false);
  EXPECT_EQ(g_CurrentConnection, &Main);
  EXPECT_EQ(C->name(), "");
  EXPECT_TRUE(C->txOptions().autoCommit);
  C->UserChanged = false;
  g_ConnectionPool->ResetAllChanged();
  EXPECT_TRUE(C->UserChanged && C->FirmaChanged && C->LunaChanged && C->SubunitChanged);
  C->Busy = false;
  EXPECT_EQ(g_ConnectionPool->GetaFreeConnection(false), C);
  g_ConnectionPool->ReleaseConection(B);
  EXPECT_EQ(g_ConnectionPool->Count(), 2);
  EXPECT_ANY_THROW(g_ConnectionPool->ReleaseConection(B));
  g_ConnectionPool->Emptylist();
  EXPECT_TRUE(g_ConnectionPool->IsEmpty());
  g_CurrentConnection = nullptr;
}

struct Rights : DataTest {};

TEST_F(Rights, WithoutAUserEveryCheckPasses) {
  g_UserCode = 0;
  EXPECT_EQ(RightLevel("CONFIGVIEW", false, "@"), 2147483647);
  EXPECT_TRUE(CheckRightBits("CONFIGGRILE", "@", 0x3F));
  EXPECT_EQ(RightsTable(), nullptr);
  g_UserCode = 12;
  EXPECT_TRUE(CheckRightBits("", "@", 1));
  EXPECT_FALSE(CheckRightDenied("", "@"));
}

TEST_F(Rights, LevelsComeFromTheServerOnce) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  g_CurrentConnection = Conn.get();
  using pf::db::SqlType;
  Fake->answer("grupfunctie", Rows({{"codexternfunctie", SqlType::String}, {"acces", SqlType::Integer},
                                    {"prot", SqlType::Integer}, {"denfunctie", SqlType::String}},
                                   {{"CONFIGVIEW", "5", "0", "Configurare view"}, {"EXPORTCFGMACH", "1", "0", "Export"}}));
  g_UserCode = 12;
  EXPECT_TRUE(CheckRightBits("CONFIGVIEW", "@", 1));
  EXPECT_TRUE(CheckRightBits("CONFIGVIEW", "@", 4));
  EXPECT_TRUE(CheckRightBits("CONFIGVIEW", "@", 5));
  EXPECT_FALSE(CheckRightBits("CONFIGVIEW", "DWH", 2));
  EXPECT_EQ(Denied, Strings{"Denied:Configurare view (DWH)"});
  ASSERT_EQ(Fake->statements().size(), 1u);  // loaded once
  EXPECT_NE(Fake->statements()[0].find("WHERE\r\n    u.codutilizator = 12"), std::string::npos);
  EXPECT_EQ(RightName("NOPE"), "NOPE");
  EXPECT_EQ(RightLevel("NOPE", false, "@"), 0);
  Messages.clear();
  EXPECT_TRUE(CheckRightDenied("NOPE", "DWH"));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Sistem de securitate|ACCES INTERZIS !#________________________##Nu ai dreptul la aceasta optiune.");
  EXPECT_EQ(Denied.back(), "Denied:NOPE (KVZBuilder(BLD))");
  EXPECT_FALSE(CheckRightDenied("EXPORTCFGMACH", "@"));
  EXPECT_TRUE(Traces.back().rfind("crono=", 0) == 0);
  g_UserCode = 0;
}

}  // namespace
