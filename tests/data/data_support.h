#pragma once
// Shared fixture of the data-layer tests: clean process-wide state, captured trace and message lines, and a
// connection that talks to a recording driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/drivers/fake.h"

using Strings = std::vector<std::string>;

pf::db::ResultSet Rows(std::vector<pf::db::ColumnInfo> Cols, std::vector<std::vector<pf::db::Cell>> Data);

struct DataTest : ::testing::Test {
  Strings Traces;       // "prefix|text"
  Strings SqlTraces;
  Strings Denied;
  Strings Messages;     // "caption|text"
  int Pumps = 0;
  bool SqlTracing = true;

  void SetUp() override;
  void TearDown() override;

  // A connected connection on a recording driver; PostgreSQL mode follows g_PostgreSQL.
  std::unique_ptr<TKalvSQLConnection> MakeConnection(pf::db::FakeDriver*& Fake, const std::string& Admin = "");
};
