#pragma once
// Helpers of the document-table tests: a view that hands a table its record code, and the sample document
// package on the test server.
#include <cstdint>
#include <memory>
#include <string>

#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/memtable.h"
#include "pf/rtl/component.h"

// The view a table follows: a record code set by the test.
class TTestView : public pf::rtl::Component, public IKalvDBTableView {
public:
  std::int64_t Code = 0;
  std::string Package = "PKG_DOC";
  int Refreshes = 0;
  bool MustReset = false;
  std::int64_t CrtRecCod() override { return Code; }
  pf::db::DataSet* ViewDataset() override { return nullptr; }
  std::string PackageName() override { return Package; }
  void RefreshCrtRecord(std::int64_t RecId, int) override {
    ++Refreshes;
    if (RecId > 0) Code = RecId;
  }
  bool IsEof() override { return false; }
  bool IsBof() override { return false; }
  pf::rtl::Component* EditForm() override { return nullptr; }
  std::uint32_t FormIdent() override { return 7; }
  void SetMustResetCache(bool V) override { MustReset = V; }
};

// One document being edited: the header table over TMP_DOC and the lines table over TMP_DOCL. With KeyFields the
// tables name their key fields (the fast array write-back); without, they leave them to the server's primary key
// (the platform's write-back, as every document table of the system).
struct TDocTables {
  TTestView View;
  TKalvDBMasterTable Master;
  TKalvDBDetailTable Lines;
  explicit TDocTables(TKalvSQLConnection* C, bool KeyFields = true) {
    Master.setName("DocMaster");
    Lines.setName("DocLines");
    Master.setConnection(C);
    Master.SetTableName("TMP_DOC");
    if (KeyFields) Master.updateOptions().keyFields = "coddoc";
    Lines.SetTableName("TMP_DOCL");
    if (KeyFields) Lines.updateOptions().keyFields = "coddocl";
    Lines.SetMasterTable(&Master);
    Lines.MasterSource = &Master;
    Lines.MasterFields = "coddoc";
    Lines.setIndexFieldNames("coddoc");
    Master.SetCurrentView(&View);
  }
  ~TDocTables() {
    Lines.SetMasterTable(nullptr);
  }
};

// A logged-in PostgreSQL session of the framework (session set up) whose Admin is Schema; the search path is set
// to SearchPath when one is given.
std::unique_ptr<TKalvSQLConnection> ConnectPgSession(const std::string& Host, const std::string& Port,
                                                     const std::string& User, const std::string& Password,
                                                     const std::string& Database, const std::string& Schema,
                                                     const std::string& SearchPath = "");

// The libpq connection string of the test server named by PF_TEST_PG_HOST/PORT/USER/PASSWORD/DATABASE (benches).
std::string PgConnInfoFromEnv();

// The text of one object definition of the administration schema's objects.xml.
std::string AdminObjectDdl(const std::string& Name);
// The sample package's script with <owner> made Schema.
std::string DocPackageScript(const std::string& Schema);

// The sample document on the test server: a schema of its own with the lock objects and the document package, and
// document 1 with the lines A, B and C (codes 101 to 103).
struct TSampleDocument {
  std::string Host, Port, User, Password, Database, Schema;
  // A session whose Admin is the schema, with the schema first on its search path.
  std::unique_ptr<TKalvSQLConnection> Connect() const;
  // A user's session: Connect and its work tables.
  std::unique_ptr<TKalvSQLConnection> Session() const;
  // Makes the schema afresh and returns the administrator's session on it.
  std::unique_ptr<TKalvSQLConnection> Create() const;
  void Drop(TKalvSQLConnection& Admin) const;
};

// What a session meets when it asks to edit the document: empty when it may (it is then editing), else the
// refusal's text.
std::string EditRefusal(TDocTables& D);

// The host's field-structure table of the field rules (reached through g_HostStructureTableHook while it lives): by
// position the table (0), the field (1), the document kind (3), the copy mark (21) and the SQL run on a change (24).
struct TStructureTable {
  pf::db::MemTable S;
  TStructureTable();
  ~TStructureTable();
  void Rule(const std::string& Table, const std::string& Field, int Kind, int ToBeUpdated, const std::string& Sql);
};
