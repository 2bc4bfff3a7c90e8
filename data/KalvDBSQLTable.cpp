/*
 * Runs the program's queries and stored procedures on PostgreSQL or Oracle, adding schema names,
 * tracing and timing to the library's datasets. A query's open passes through doBeforeOpen, which
 * settles connection, text and transaction, then openData, which rolls back on failure, then
 * doAfterOpen, which commits; FTxStartedByOpen carries the state between them. Stored procedures
 * get their name qualified when it is set and can run on a worker thread while the interface is
 * served. Global switches such as g_PostgreSQL choose the behaviour, so they must be set before
 * these objects are created.
 */
#include "data/KalvDBSQLTable.h"

#include <chrono>
#include <thread>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/errors.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/ProcTimeContor.h"

using namespace pf::rtl;

namespace {

const char* const kRestWarning = "Atentie, apel din RestServer pe conexiunea principala";

}  // namespace

// --- query -----------------------------------------------------------------------------------------------------

TKalvDBSQLTable::TKalvDBSQLTable(Component* AOwner) : pf::db::Query(AOwner) {
  // Edits stay in the client until they are applied, which is why doAfterOpen can open up the
  // fields for writing.
  setCachedUpdates(true);
  if (g_PostgreSQL) KeepOracleSyntax = true;
}

TKalvDBSQLTable::~TKalvDBSQLTable() {
  // The clone is a cursor on this query's rows, so it goes before they do. Errors from closing are
  // swallowed, since an exception leaving a destructor ends the program.
  delete FClone;
  FClone = nullptr;
  try {
    unprepare();
    close();
  } catch (...) {
  }
}

// Made on first use and then returned again until the query closes. The query owns it: callers
// must not delete it or keep the pointer past a close.
pf::db::MemTable* TKalvDBSQLTable::Clone() {
  if (!FClone) {
    // Held by the unique pointer until cloning has worked; if it throws, FClone stays null and the
    // next call tries afresh.
    auto C = std::make_unique<pf::db::MemTable>();
    C->setLogChanges(true);
    C->cloneCursor(*this, false, true);
    FClone = C.release();
  }
  return FClone;
}

std::string TKalvDBSQLTable::AdminOfConnection() const { return AdminOf(connection()); }

// With admin KALV, "select * from <owner>.T" becomes "select * from KALV.T". On PostgreSQL without
// ConectatLaOracle the mark is dropped together with its dot, giving "select * from T".
std::string TKalvDBSQLTable::OwnerRewrite(const std::string& Text) {
  if (!g_PostgreSQL) return stringReplace(Text, "<owner>", AdminOfConnection(), rfReplaceAll | rfIgnoreCase);
  KeepOracleSyntax = true;
  if (connection()) connection()->resourceOptions().cmdExecMode = pf::db::amBlocking;
  if (ConectatLaOracle) return stringReplace(Text, "<owner>", AdminOfConnection(), rfReplaceAll | rfIgnoreCase);
  // The session's search path holds the schema.
  std::string T = stringReplace(Text, "<owner>.", "", rfReplaceAll | rfIgnoreCase);
  if (!KeepOracleSyntax && g_TranslateOraSqlToPG) T = g_TranslateOraSqlToPG(T);
  return T;
}

void TKalvDBSQLTable::preprocessSql(std::string& Text) { Text = OwnerRewrite(Text); }

void TKalvDBSQLTable::doBeforeOpen() {
  // The connection comes first, because the owner name, the trace and the transaction below all
  // depend on it.
  if (!connection())
    if (pf::db::Connection* C = OwnerModuleConnection(this)) setConnection(C);
  if (g_RestServerMode && !g_RestQueryWarningOff && connection() && connection() == g_CurrentConnection)
    DataTraceLine(kRestWarning, "");
  // Runs ahead of the trace so that the traced text is the customized one, with the owner filled
  // in.
  if (OnCustomizeSqlText) OnCustomizeSqlText(this);
  if (DataSqlTracingOn()) DataTraceSql(OwnerRewrite(sqlText()));
  FTxStartedByOpen = false;
  if (g_PostgreSQL) {
    pf::db::Connection* C = connection();
    // Noted before any transaction is begun here, so doAfterOpen can tell a caller's transaction
    // from one that the open brought about.
    FTxInainteDeOpen = C && C->connected() && C->inTransaction();
    if (Tranzactional && C) {
      C->startTransaction();
      FTxStartedByOpen = true;
    }
  }
  pf::db::Query::doBeforeOpen();
}

// While the form is being streamed in, the SQL text or connection may not be read yet, so the wish
// to open is only remembered and loaded() carries it out.
void TKalvDBSQLTable::SetActiveStreamed(bool Value) {
  if (hasState(csLoading)) FStreamedActive = Value;
  else setActive(Value);
}

void TKalvDBSQLTable::loaded() {
  pf::db::Query::loaded();
  // In the designer the flag is kept but no query is run.
  if (!FStreamedActive || hasState(csDesigning)) return;
  FStreamedActive = false;
  open();
}

pf::db::ResultSet TKalvDBSQLTable::streamStatement(pf::db::Connection& Conn, const std::string& Text,
                                                   const std::vector<pf::db::BindValue>& Binds, bool Single,
                                                   pf::db::RowSink& Sink) {
  // Statements not marked as user text take the library's normal path, without the read-only
  // wrapper.
  if (!FReadsUserText) return pf::db::Query::streamStatement(Conn, Text, Binds, Single, Sink);
  // Where the server call runs on this thread, the rows reach the data set as they arrive; where it runs on a
  // worker, it only waits there and the rows reach the data set here, on the thread that owns it, straight from the
  // driver's result.
  const std::thread::id Owner = std::this_thread::get_id();
  // Filled only on the worker path; a null pointer at the end means that the rows went straight to
  // the sink and Streamed holds the result.
  std::unique_ptr<pf::db::FetchedRows> Rows;
  pf::db::ResultSet Streamed;
  // The function captures locals by reference, so it must have finished by the time this call
  // returns.
  RunUserSqlReadOnly(Conn, Text, Binds, [&] {
    if (std::this_thread::get_id() == Owner)
      Streamed = Conn.guarded([&](pf::db::Driver& D) { return D.stream(Text, Binds, Single, Sink); });
    else
      Rows = Conn.guarded([&](pf::db::Driver& D) { return D.fetch(Text, Binds, Single); });
  });
  return Rows ? Rows->feed(Sink) : Streamed;
}

void TKalvDBSQLTable::openData() {
  try {
    pf::db::Query::openData();
  } catch (...) {
    // A transaction begun for this open must not stay open behind a failed statement.
    if (FTxStartedByOpen && connection() && connection()->inTransaction()) {
      // A failing rollback is swallowed so that the caller gets the error of the statement itself.
      try {
        connection()->rollback();
      } catch (...) {
      }
    }
    FTxStartedByOpen = false;
    throw;
  }
}

// Fields are made writable, and on PostgreSQL not required, before the inherited step runs, so
// handlers it calls already see them that way.
void TKalvDBSQLTable::doAfterOpen() {
  DataTraceSqlTime("");
  for (int i = 0; i < fieldCount(); ++i) {
    fields(i)->setReadOnly(false);
    if (g_PostgreSQL) fields(i)->setRequired(false);
  }
  pf::db::Query::doAfterOpen();  // the rows are all fetched at open
  if (g_PostgreSQL && connection()) {
    pf::db::Connection* C = connection();
    // A transactional query commits what it began itself. Otherwise a commit follows only if no
    // transaction was open before and one is now: a caller's open transaction stays open for the
    // caller to end.
    const bool Commit = Tranzactional ? FTxStartedByOpen : (!FTxInainteDeOpen && C->inTransaction());
    if (Commit) {
      try {
        C->commit();
      } catch (...) {
        // The rows are already in the client, so a failed commit ends in a rollback and the open
        // still counts as done.
        try {
          C->rollback();
        } catch (...) {
        }
      }
    }
  }
  FTxStartedByOpen = false;
}

void TKalvDBSQLTable::doAfterClose() {
  // Pointers handed out by Clone() end here; the next call builds a clone on the new rows.
  delete FClone;
  FClone = nullptr;
  indexDefs().clear();
  // The client indexes go with the rows: a sort index the grid chose is made again after the next open.
  if (!indexName().empty()) setIndexName(std::string());
  pf::db::Query::doAfterClose();
  // Released after the inherited close, so the next open prepares its text anew.
  unprepare();
}

void TKalvDBSQLTable::doBeforeRefresh() {
  // The handler runs at each open and each refresh, so it must cope with text it has already
  // changed.
  if (OnCustomizeSqlText) OnCustomizeSqlText(this);
  pf::db::Query::doBeforeRefresh();
}

// --- stored procedure ------------------------------------------------------------------------------------------

TKalvDBStoredProc::TKalvDBStoredProc(Component* AOwner) : pf::db::StoredProc(AOwner) { ForceSkema = false; }

TKalvDBStoredProc::~TKalvDBStoredProc() {
  try {
    unprepare();
    close();
  } catch (...) {
  }
}

// With admin KALV, " p1 " becomes "KALV.P1", while "kalv.p1" is only put in upper case. ForceSkema
// keeps the name without the added prefix. Without a connection it is stored untrimmed and in its
// own case.
void TKalvDBStoredProc::SetProcName(const std::string& Value) {
  pf::db::Connection* C = connection();
  if (g_RestServerMode && C && C == g_CurrentConnection)
    DataTraceLine(std::string(kRestWarning) + " : SetProcName " + Value, "");
  std::string N = Value;
  if (C) {
    N = upperCase(trim(Value));
    const std::string Admin = upperCase(AdminOf(C));
    const bool Qualified = !Admin.empty() && startsStr(Admin + ".", N);
    if (pos("ZADAZIVUZ", N) == 0 && !ForceSkema && !Qualified) N = Admin + "." + N;
  }
  if (g_PostgreSQL) N = PgPackageMemberNames(N);
  FProcName = N;
  setStoredProcName(N);
  // Setting the name on a live connection prepares at once, so this setter can reach the server
  // and throw.
  if (C && C->connected() && !prepared()) prepare();
}

void TKalvDBStoredProc::SetSqlConnection(pf::db::Connection* Value) {
  FSqlConnection = Value;
  setConnection(Value);
  if (Value) {
    FProcName = upperCase(FProcName);
    const std::string Admin = upperCase(AdminOf(Value));
    if (pos("ZADAZIVUZ", FProcName) == 0 && (Admin.empty() || pos(Admin, FProcName) == 0))
      FProcName = Admin + "." + FProcName;
  }
}

// The time counter is stopped on both ways out, so each start has its stop even when the call
// fails.
void TKalvDBStoredProc::ExecProc() {
  if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, "TKalvDBStoredProc.Execproc");
  try {
    if (RunOnThread) ExecProcOnThread();
    else execProc();
  } catch (...) {
    if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, "TKalvDBStoredProc.Execproc");
    throw;
  }
  if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, "TKalvDBStoredProc.Execproc");
}

// Runs on the worker thread. No exception may leave it, so failures are stored under the lock for
// ExecProcOnThread to raise on the calling thread.
void TStoreProcThread::execute() {
  try {
    aStoredProc->execProc();
  } catch (const std::exception& E) {
    std::lock_guard<std::mutex> G(FLock);
    FFailed = true;
    FErrorMessage = E.what();
  } catch (...) {
    // Something thrown that is no std::exception has no text; the flag alone marks the failure.
    std::lock_guard<std::mutex> G(FLock);
    FFailed = true;
  }
}

bool TStoreProcThread::Failed() const {
  std::lock_guard<std::mutex> G(FLock);
  return FFailed;
}

std::string TStoreProcThread::ErrorMessage() const {
  std::lock_guard<std::mutex> G(FLock);
  return FErrorMessage;
}

// Blocks the caller but keeps the interface alive: a call of 35 ms takes about four rounds of 10
// ms.
void TKalvDBStoredProc::ExecProcOnThread() {
  auto Worker = std::make_unique<TStoreProcThread>(this);
  Worker->start();
  // At least one step, so the user interface is served even when the worker finishes before the first check.
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Handlers run from here can enter other code while the worker still uses this procedure; they
    // must not free it or run it again.
    DataProcessMessages();
  } while (!Worker->finished());
  // Joins the thread before its results are read and the worker object is destroyed.
  Worker->waitFor();
  Worker->aStoredProc = nullptr;
  const bool Failed = Worker->Failed();
  std::string Message = Worker->ErrorMessage();
  Worker.reset();
  // A failure always fails the call, also one whose exception carried no text.
  if (Failed) throw Exception(Message.empty() ? "ExecProc " + FProcName : Message);
}

void TKalvDBStoredProc::doBeforeOpen() {
  // The matching stop is in doAfterOpen, so the measured time includes the fetch.
  if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, "TKalvDBStoredProc.Open");
  if (g_RestServerMode && !g_RestQueryWarningOff && connection() && connection() == g_CurrentConnection)
    DataTraceLine(kRestWarning, "");
  pf::db::StoredProc::doBeforeOpen();
  if (DataSqlTracingOn()) {
    // Gives a line such as "KALV.P1(A = 5; B = ; )". A value that cannot be read as text is left
    // empty, so tracing does not stop the open.
    std::string T = FProcName + "(";
    for (std::size_t i = 0; i < params().count(); ++i) {
      const pf::db::Param& P = params()[i];
      std::string V;
      try {
        V = P.asString();
      } catch (...) {
      }
      T += P.name() + " = " + V + "; ";
    }
    DataTraceSql(T + ")");
  }
}

void TKalvDBStoredProc::doAfterOpen() {
  std::string T;
  // A function's return value is expected as the first parameter, named RESULT in any letter case;
  // 7 is traced as "RESULT = 7".
  if (params().count() > 0 && upperCase(params()[0].name()) == "RESULT") {
    std::string V;
    try {
      V = params()[0].asString();
    } catch (...) {
    }
    T = "RESULT = " + V;
  }
  DataTraceSqlTime(T);
  pf::db::StoredProc::doAfterOpen();
  if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, "TKalvDBStoredProc.Open");
}

void TKalvDBStoredProc::doAfterClose() {
  pf::db::StoredProc::doAfterClose();
  // As with the query, the statement is released only once the close is complete.
  unprepare();
}

// --- registration ------------------------------------------------------------------------------------------------

void RegisterSqlTableClasses() {
  // The base class must be known before the two classes derived from it, and is registered here
  // only if nothing else has done so.
  if (!classInfoOf(typeid(pf::db::DataSet))) registerClass<pf::db::DataSet, Component>("TDataSet");
  using Q = TKalvDBSQLTable;
  // Active is written through SetActiveStreamed, so a form stored with an open query opens it only
  // after loading.
  registerClass<Q, pf::db::DataSet>("TKalvDBSQLTable")
      .prop("Active", PropKind::Bool, &Q::active, &Q::SetActiveStreamed)
      .strings("SQL.Strings", [](Q& q) -> StringList& { return q.sql(); })
      .field("Tranzactional", PropKind::Bool, &Q::Tranzactional)
      .event("OnCustomizeSqlText", &Q::OnCustomizeSqlText)
      .event("OnBindParams", &Q::OnBindParams);
  registerClass<TKalvDBStoredProc, pf::db::DataSet>("TKalvDBStoredProc")
      .prop("ProcName", PropKind::String, &TKalvDBStoredProc::ProcName, &TKalvDBStoredProc::SetProcName);
}
