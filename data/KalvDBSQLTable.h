#pragma once
// The framework's query and stored-procedure call: the owner schema put into SQL texts and routine names, package
// members rewritten for PostgreSQL, texts and parameters traced, every result fetched in full with editable
// fields, PostgreSQL read transactions kept short. A stored procedure can run on a worker thread while the
// user-interface thread keeps processing messages; the worker's failure is raised again on the caller's thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/db/driver.h"
#include "pf/db/memtable.h"
#include "pf/db/query.h"
#include "pf/db/storedproc.h"
#include "pf/os/thread.h"
#include "pf/rtl/events.h"

class TKalvSQLConnection;

class TKalvDBSQLTable : public pf::db::Query {
public:
  // An owner that is the application object counts as no owner (pass nullptr).
  explicit TKalvDBSQLTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBSQLTable() override;
  std::string className() const override { return "TKalvDBSQLTable"; }

  // The memory table that shares this query's rows (made on first use, freed at close).
  pf::db::MemTable* Clone();
  bool HasClone() const { return FClone != nullptr; }

  // Called before each open and refresh with the query.
  pf::rtl::Event<TKalvDBSQLTable*> OnCustomizeSqlText;
  // Stored for owners that bind parameters; not read here.
  pf::rtl::Event<TKalvDBSQLTable*, pf::db::Params&> OnBindParams;

  bool Tranzactional = false;     // PostgreSQL: each open runs in its own transaction
  bool ConectatLaOracle = false;  // PostgreSQL mode, but the connection is an Oracle one
  bool KeepOracleSyntax = false;  // the text is sent in the dialect it is written in

  // Whether the statement carries text typed by a user or read from a design: it then goes on the read-only road
  // (RunUserSqlReadOnly): it changes nothing on the server, is bounded by UserSqlTimeout and can be cancelled, and a
  // refusal raises EKalvUserSqlRefused. The rows are filled on the calling thread, straight from the driver's result.
  bool ReadsUserText() const { return FReadsUserText; }
  void SetReadsUserText(bool Value) { FReadsUserText = Value; }

  // The text as it is sent: "<owner>" made the connection's Admin (Oracle) or removed with its dot (PostgreSQL).
  std::string OwnerRewrite(const std::string& Text);

  // Active as a description sets it: while the description is read the open waits for the loaded step, when the
  // other properties (and the owner's connection) are in place.
  void SetActiveStreamed(bool Value);
  void loaded() override;

protected:
  void preprocessSql(std::string& Text) override;
  pf::db::ResultSet streamStatement(pf::db::Connection& Conn, const std::string& Text,
                                    const std::vector<pf::db::BindValue>& Binds, bool Single,
                                    pf::db::RowSink& Sink) override;
  void openData() override;
  void doBeforeOpen() override;
  void doAfterOpen() override;
  void doAfterClose() override;
  void doBeforeRefresh() override;

private:
  std::string AdminOfConnection() const;

  pf::db::MemTable* FClone = nullptr;  // owned
  bool FStreamedActive = false;
  bool FTxInainteDeOpen = false;
  bool FTxStartedByOpen = false;
  bool FReadsUserText = false;
};

class TKalvDBStoredProc : public pf::db::StoredProc {
public:
  explicit TKalvDBStoredProc(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBStoredProc() override;
  std::string className() const override { return "TKalvDBStoredProc"; }

  const std::string& ProcName() const { return FProcName; }
  // Qualified with the connection's Admin unless it names ZADAZIVUZ or already starts with the schema; package
  // members rewritten on PostgreSQL; prepared at once when the connection is connected.
  void SetProcName(const std::string& Value);
  pf::db::Connection* SqlConnection() const { return FSqlConnection; }
  void SetSqlConnection(pf::db::Connection* Value);

  bool RunOnThread = false;
  bool ForceSkema = false;

  // Executes once, on the calling thread or (RunOnThread) on a worker.
  void ExecProc();
  // Runs the procedure on a worker while the calling thread sleeps in 10 ms steps and processes messages; the
  // worker's failure is raised again here as an exception with the worker's message.
  void ExecProcOnThread();

protected:
  void doBeforeOpen() override;
  void doAfterOpen() override;
  void doAfterClose() override;

private:
  std::string FProcName;
  pf::db::Connection* FSqlConnection = nullptr;
};

// The worker of ExecProcOnThread: runs the procedure once and keeps its failure for the waiting thread.
class TStoreProcThread : public pf::os::Thread {
public:
  explicit TStoreProcThread(TKalvDBStoredProc* StoredProc) : aStoredProc(StoredProc) {}
  ~TStoreProcThread() override { waitFor(); }

  TKalvDBStoredProc* aStoredProc = nullptr;
  bool Failed() const;
  std::string ErrorMessage() const;

protected:
  void execute() override;

private:
  mutable std::mutex FLock;
  bool FFailed = false;
  std::string FErrorMessage;
};

// Registers the query and the stored procedure with the class registry (descriptions name them).
void RegisterSqlTableClasses();
