#pragma once
// The list-form tests on the test server: a logged-in session (the program's start-up made the list forms' services).
#include <memory>

#include "data/KalvDBDataViewUI.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/DialogForms.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

namespace listforms_test {

inline std::unique_ptr<TKalvSQLConnection> StartOnServer(const kvz::testing::PgServer& Srv) {
  g_PostgreSQL = true;
  auto Conn = std::make_unique<TKalvSQLConnection>();
  Conn->setParams({{"DriverID", "PG"}, {"Database", Srv.database}, {"Server", Srv.host}, {"Port", Srv.port},
                   {"User_Name", Srv.user}, {"Password", Srv.password}});
  Conn->SetAdmin("");
  Conn->setConnected(true);
  Conn->SetSessionSetings();
  return Conn;
}

}  // namespace listforms_test
