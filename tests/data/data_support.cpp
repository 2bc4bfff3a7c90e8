/*
 * Gives each data-layer test the same process-wide starting state and records what the layer
 * reports. SetUp resets the globals, points the service hooks at the test's own vectors and then
 * starts the layer; TearDown undoes this in reverse. MakeConnection opens a connection on a
 * recording driver, so no server is needed.
 */
#include "data_support.h"

#include "data/KalvErrors.h"
#include "services/KalvCtrl32Global.h"

pf::db::ResultSet Rows(std::vector<pf::db::ColumnInfo> Cols, std::vector<std::vector<pf::db::Cell>> Data) {
  pf::db::ResultSet Rs;
  Rs.columns = std::move(Cols);
  Rs.rows = std::move(Data);
  return Rs;
}

void DataTest::SetUp() {
  g_PostgreSQL = false;
  g_InteractiveUI = false;
  g_RoleSecuring = -1;
  g_CurrentConnection = nullptr;
  g_RestServerMode = false;
  g_SessionKey.clear();
  g_PostInProgress = false;
  g_UserCode = 0;
  g_DataServices = {};
  g_DataServices.AddTraceLine = [this](const std::string& P, const std::string& T) { Traces.push_back(P + "|" + T); };
  g_DataServices.AddDeniedTraceLine = [this](const std::string& P, const std::string& T) { Denied.push_back(P + T); };
  g_DataServices.TraceSql = [this](const std::string& T) { SqlTraces.push_back(T); };
  g_DataServices.TraceSqlTime = [](const std::string&) {};
  g_DataServices.SqlTracingOn = [this] { return SqlTracing; };
  g_DataServices.ShowMessage = [this](const std::string& Text, const std::string& Caption, TMsgDlgType,
                                      TMsgDlgButtons, TMsgDlgBtn, int) -> std::uint16_t {
    Messages.push_back(Caption + "|" + Text);
    return 1;
  };
  g_DataServices.ProcessMessages = [this] { ++Pumps; };
  // Started last, when the globals and hooks already hold their test values.
  InitDataLayer();
}

void DataTest::TearDown() {
  // The layer is stopped while its hooks still work; they capture this fixture and must not
  // outlive it.
  DoneDataLayer();
  g_DataServices = {};
  g_CurrentConnection = nullptr;
  g_PostgreSQL = false;
  g_RoleSecuring = -1;
  g_UserCode = 0;
}

std::unique_ptr<TKalvSQLConnection> DataTest::MakeConnection(pf::db::FakeDriver*& Fake, const std::string& Admin) {
  auto C = std::make_unique<TKalvSQLConnection>();
  auto D = std::make_unique<pf::db::FakeDriver>(g_PostgreSQL ? "PG" : "Ora");
  // The connection owns the driver after the move; the caller's pointer is only borrowed and ends
  // with the connection.
  Fake = D.get();
  C->setDriver(std::move(D));
  C->open();  // Admin empty: no session statements
  C->SetAdmin(Admin);
  return C;
}
