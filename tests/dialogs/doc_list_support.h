#pragma once
// What the server tests of the list forms and the navigator share: the sample document package in a schema of
// their own with two documents (1 'Client', 2 'Furnizor'), and a session with its work tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "data/KalvSQLConnection.h"
#include "doc_support.h"
#include "pf/ui/testing.h"
#include "pg_env.h"

namespace doclist_test {

// The administration session on the schema, made anew.
inline std::unique_ptr<TKalvSQLConnection> PrepareDocuments(const kvz::testing::PgServer& Srv, const std::string& Schema) {
  auto Admin = ConnectPgSession(Srv.host, Srv.port, Srv.user, Srv.password, Srv.database, Schema, Schema + ", public");
  Admin->executeDirect("DROP SCHEMA IF EXISTS " + Schema + " CASCADE");
  Admin->executeDirect("CREATE SCHEMA " + Schema);
  for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat"}) Admin->executeDirect(AdminObjectDdl(Name));
  Admin->executeDirect(DocPackageScript(Schema));
  Admin->executeDirect(
      "INSERT INTO doc VALUES (1, 'D1', '2026-01-05', 'Client', 10), (2, 'D2', '2026-01-06', 'Furnizor', 20);"
      "SELECT setval('seq_doc', 100); SELECT setval('seq_docl', 1000);");
  return Admin;
}

// A user's session on the schema, with the package's work tables.
inline std::unique_ptr<TKalvSQLConnection> DocumentSession(const kvz::testing::PgServer& Srv, const std::string& Schema) {
  auto C = ConnectPgSession(Srv.host, Srv.port, Srv.user, Srv.password, Srv.database, Schema, Schema + ", public");
  C->executeDirect("CALL " + Schema + ".create_kv_temps()");
  return C;
}

// A number the server answers.
inline std::int64_t Num(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asInt64(); }

// A click in the middle of a control the user sees.
inline void ClickOn(pf::ui::Control* C) {
  ASSERT_NE(C, nullptr);
  ASSERT_TRUE(C->visible()) << C->name();
  pf::ui::test::click(*C, pf::ui::test::centre(*C));
}

}  // namespace doclist_test
