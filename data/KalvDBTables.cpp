// The document table: its procedures, its lock and network state, opening and closing, the network operations,
// the unit's switches and host hooks. The write-back, the master and detail tables and the designed SQL live in
// KalvDBTablesWriteBack.cpp, KalvDBTablesMasterDetail.cpp and KalvDBTablesDesignedSql.cpp (one header).

#include "data/KalvDBTables.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvErrors.h"
#include "data/KalvSQLConnection.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvStrUtils.h"

using namespace pf::rtl;
using pf::db::DataSet;
using pf::db::EDatabaseError;

using namespace DocTables;

// The order must follow the tsp constants: the same index picks the entry here, the procedure in
// FSQLProcs and the name in FProcNames. The number matches the count of parameters the
// Load...Params methods fill, for example 2 for the post (insert flag and record id) and 0 for the
// insert.
const std::array<TKalvDBTableSPStruc, KalvDBTableSPCount> KalvDBTableSPs = {{{"SP_GOTORECORD", 1},
                                                                             {"SP_CLEARTABLE", 1},
                                                                             {"SP_LOCKRECORD", 1},
                                                                             {"SP_DELETERECORD", 1},
                                                                             {"SP_INSERTRECORD", 0},
                                                                             {"SP_POSTRECORDS", 2}}};

// ReadDocumentTableMarkers overwrites the first three switches at unit start, so a value set
// before that is lost.
bool g_OldCommitUpdate = false;
bool g_FastApplyUpdates = true;
bool g_TestNetPost = false;
// Holds back the events that FireEvent is given without Always; the refresh, delete, cancel and
// append events still fire.
bool g_SkipNetEvents = false;
std::function<std::string()> g_GetWorkMonthText;
pf::rtl::StringList* g_EditedTables = nullptr;

// The hooks are optional: while one is unset, its getter below answers 0 or null, so callers must
// be ready for a null dataset.
std::function<int()> g_HostReadOnlyModeHook;
THostDataSetHook g_HostStructureTableHook;
THostDataSetHook g_HostPredefinedValuesHook;
THostDataSetHook g_HostOwnLayoutsHook;
std::function<TKalvDBSQLTable*(int)> g_HostActionsTableHook;
THostDataSetHook g_HostDocTypesTableHook;

int FastApplyBatchSize() { return g_PostgreSQL ? 1000 : 10000; }

int GetHostReadOnlyMode() { return g_HostReadOnlyModeHook ? g_HostReadOnlyModeHook() : 0; }
DataSet* GetHostStructureTable(int Arg) { return g_HostStructureTableHook ? g_HostStructureTableHook(Arg) : nullptr; }
DataSet* GetHostPredefinedValues(int Arg) {
  return g_HostPredefinedValuesHook ? g_HostPredefinedValuesHook(Arg) : nullptr;
}
DataSet* GetHostOwnLayouts(int Arg) { return g_HostOwnLayoutsHook ? g_HostOwnLayoutsHook(Arg) : nullptr; }
TKalvDBSQLTable* GetHostActionsTable(int Arg) { return g_HostActionsTableHook ? g_HostActionsTableHook(Arg) : nullptr; }
DataSet* GetHostDocTypesTable(int Arg) { return g_HostDocTypesTableHook ? g_HostDocTypesTableHook(Arg) : nullptr; }

namespace DocTables {

// The installed message service comes first, with the local dialog as the fallback. Both get mbYes
// as the default button.
std::uint16_t AskUser(const std::string& Text, TMsgDlgButtons Buttons) {
  if (g_DataServices.ShowMessage) return g_DataServices.ShowMessage(Text, "", mtConfirmation, Buttons, mbYes, -1);
  return static_cast<std::uint16_t>(ShowKalvMessage(Text, "", mtConfirmation, Buttons, mbYes, -1));
}

// Puts the dataset's name before the text when it has one, as in "Orders: Record Locked".
void DataSetError(const DataSet& D, const std::string& Text) {
  throw EDatabaseError(D.name().empty() ? Text : D.name() + ": " + Text);
}

// With On false or a null connection FC stays null and every later call does nothing, so callers
// can write one code path for PostgreSQL and Oracle.
TTx::TTx(pf::db::Connection* C, bool On) : FC(On ? C : nullptr) {
  if (FC) FC->startTransaction();
}

// Leaving the scope without Commit rolls back, which covers exceptions and early returns.
TTx::~TTx() { Rollback(); }

void TTx::Commit() {
  if (!FC) return;
  pf::db::Connection* C = FC;
  // Cleared before the commit, so the destructor does not attempt a rollback afterwards, even when
  // the commit itself raises.
  FC = nullptr;
  C->commit();
}

void TTx::Rollback() noexcept {
  if (!FC) return;
  pf::db::Connection* C = FC;
  FC = nullptr;
  // Rollback also runs from the destructor, possibly while another exception is on its way, so
  // nothing may escape from here.
  try {
    C->rollback();
  } catch (...) {
  }
}

std::string AfterTmp(const std::string& Name) {
  const std::string U = upperCase(Name);
  const std::size_t P = pos("TMP_", U);
  // pos counts from 1 and gives 0 for no match. In "ADM.TMP_DOCS" P is 5, and substr(8) leaves
  // "DOCS"; a name without the marker gives an empty string.
  return P > 0 ? U.substr(P + 3) : std::string();
}

namespace {
// Grows with each refused row and is not set back in this unit, so a caller has to compare the
// values before and after an operation.
unsigned g_RefusedRowsShown = 0;
}  // namespace

unsigned RefusedRowsShown() { return g_RefusedRowsShown; }

void ShowRefusedRow(const std::string& Field, const std::string& Value, const std::string& Message) {
  ++g_RefusedRowsShown;
  DataShowMessage("Eroare ApplyUpdates ## " + Field + " : " + Value + " ... " + Message, "", mtError);
}

// Removes the first occurrence alone. P counts from 1 while erase counts from 0, hence P - 1.
void RemoveFirst(std::string& S, const std::string& What, bool IgnoreCase) {
  if (What.empty()) return;
  const std::size_t P = IgnoreCase ? posText(What, S) : pos(What, S);
  if (P > 0) S.erase(P - 1, What.size());
}

namespace {

// The pending audit rows (g_ChangeJournal) of one table: user, table, field, old value, new value, explanation.
std::string JournalTable(const std::string& TableName) {
  std::string T = upperCase(TableName);
  // The journal holds plain upper-case names: "adm.tmp_docs" becomes "DOCS", while a name without
  // the marker is just put in upper case.
  if (const std::size_t P = pos("TMP_", T); P > 0) T.erase(0, P + 3);
  return T;
}

}  // namespace

// Collects the rows whose second column is the table's plain name and, with Remove, deletes them
// from the journal. The scan leaves the journal at its end, so a caller cannot count on its former
// position.
TJournalRows TakeJournalRows(const std::string& TableName, bool Remove) {
  TJournalRows Rows;
  DataSet* J = g_ChangeJournal;
  if (!J || !J->active() || J->fieldCount() < 2) return Rows;
  const std::string T = JournalTable(TableName);
  J->first();
  while (!J->eof()) {
    if (J->fields(1)->asString() != T) {
      J->next();
      continue;
    }
    std::vector<pf::rtl::Value> Row;
    for (int i = 0; i < J->fieldCount(); ++i) Row.push_back(J->fields(i)->value());
    Rows.push_back(std::move(Row));
    // Removal brings the following row under the cursor, so calling next as well would skip a row.
    if (Remove) J->remove();
    else J->next();
  }
  return Rows;
}

// Puts the audit rows of a table back as they were before a post that was rolled back.
void RestoreJournalRows(const std::string& TableName, const TJournalRows& Rows) {
  DataSet* J = g_ChangeJournal;
  if (!J || !J->active()) return;
  // Whatever the failed post left for this table goes first; otherwise the rows put back would
  // appear twice.
  TakeJournalRows(TableName, true);
  for (const auto& R : Rows) J->appendRecord(R);
}

}  // namespace DocTables

namespace {

// LockRecord searches for this text in the server's error, so it must stay equal to the server's
// wording.
const char* const kLockRefused = "Inregistrarea este editata de un alt utilizator";

std::string TimeStamp() {
  using namespace std::chrono;
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  // The remainder of the milliseconds since the epoch, as tm has no field below a second. A result
  // looks like "09:05:07:042".
  const int Ms = static_cast<int>(duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d:%03d", Tm.tm_hour, Tm.tm_min, Tm.tm_sec, Ms);
  return Buf;
}

}  // namespace

// --- TFieldDefList, TKVDateTimeField ----------------------------------------------------------------------------

void TFieldDefList::AddField(const std::string& FieldName, pf::db::FieldType FieldType, int Size, int Precision) {
  pf::db::FieldDef& D = add(FieldName, FieldType, Size);
  D.precision = Precision;
}

// A zero date means "no date" and is stored as null. The dataset is put into edit mode first when
// it is not already in a state that accepts changes; a field without a dataset ignores the call.
void TKVDateTimeField::SetAsDateTime(pf::rtl::DateTime Value) {
  if (Value.value != 0.0) {
    setAsDateTime(Value);
    return;
  }
  DataSet* D = dataSet();
  if (!D) return;
  const auto S = D->state();
  if (S != pf::db::dsEdit && S != pf::db::dsInsert && S != pf::db::dsSetKey) D->edit();
  setValue(pf::rtl::Value::null());
}

// Applies the same zero-to-null rule to values that do not come through SetAsDateTime.
pf::rtl::Value TKVDateTimeField::coerce(const pf::rtl::Value& v) const {
  if (v.kind() == pf::rtl::Value::Kind::DateTime && v.asDateTime().value == 0.0) return pf::rtl::Value::null();
  return pf::db::DateTimeField::coerce(v);
}

// --- TKalvDBTable -----------------------------------------------------------------------------------------------

TKalvDBTable::TKalvDBTable(pf::rtl::Component* AOwner) : pf::db::Query(AOwner) {
  for (int i = 0; i < KalvDBTableSPCount; ++i) {
    // The procedures have no component owner: the unique pointers alone own them, and the
    // destructor frees them before the base class goes.
    FSQLProcs[i] = std::make_unique<TKalvDBStoredProc>();
    FProcNames[i] = KalvDBTableSPs[i].SPName;
  }
  setCachedUpdates(true);
  // The handler captures this, so it is valid just as long as the table itself.
  onApplyError = [this](DataSet* D, EDatabaseError& E, pf::db::UpdateKind K, pf::db::ReconcileAction& A,
                        const pf::db::CustomMemData::Change& Row) {
    ApplyUpdatesError(D, E, K, A, Row);
  };
}

TKalvDBTable::~TKalvDBTable() {
  for (auto& P : FSQLProcs) P.reset();
  FClone.reset();
  FClone1.reset();
}

bool TKalvDBTable::Pg() const { return g_PostgreSQL; }

TKalvSQLConnection* TKalvDBTable::KalvConnection() const { return dynamic_cast<TKalvSQLConnection*>(connection()); }

std::string TKalvDBTable::AdminName() const {
  const TKalvSQLConnection* C = KalvConnection();
  return C ? C->Admin() : std::string();
}

// An event without a handler is skipped. Always makes the event fire even while g_SkipNetEvents is
// set.
void TKalvDBTable::FireEvent(const TKalvDBTableNotify& E, bool Always) {
  if (E && (Always || !g_SkipNetEvents)) E(this);
}

// Cached, because it is asked for often while the name seldom changes; code that changes
// FTableName must clear FNumeTablaCached. "ADM.TMP_DOCS" gives "DOCS", and a name that does not
// start with TMP_ after the owner gives an empty string.
const std::string& TKalvDBTable::NumeTabla() {
  if (!FNumeTablaCached) {
    std::string U = upperCase(FTableName);
    if (const std::size_t P = pos(".", U); P > 0) U.erase(0, P);
    FNumeTabla = startsStr("TMP_", U) ? U.substr(4) : std::string();
    FNumeTablaCached = true;
  }
  return FNumeTabla;
}

int TKalvDBTable::Level() const {
  // -1 stands for "not set". A detail table then counts from its master: a master at level 0 gives
  // 1, and a detail of that detail gives 2.
  if (FLevel != -1) return FLevel;
  if (const auto* D = dynamic_cast<const TKalvDBDetailTable*>(this))
    if (auto* M = dynamic_cast<TKalvDBTable*>(D->MasterSource)) return M->Level() + 1;
  return -1;
}

void TKalvDBTable::SetNetState(TKalvDBNetState Value) {
  if (Value == FNetState) return;
  const TKalvDBNetState Old = FNetState;
  // The new state is stored before the event, so a handler that reads NetState sees the new value
  // and gets the old one as an argument.
  FNetState = Value;
  if (OnNetStateChange) OnNetStateChange(this, Old, Value);
}

void TKalvDBTable::SetAutoNumbering(bool Value) {
  // Ignored on an open table, so the numbering cannot change under rows already loaded.
  if (!active()) FAutoNumbering = Value;
}

void TKalvDBTable::SetAutoNumberingFieldName(const std::string& Value) {
  if (!active() && !Value.empty()) FAutoNumberingFieldName = Value;
}

void TKalvDBTable::SetCurrentView(pf::rtl::Component* Value) {
  // Null drops just the dataset and keeps the view and its package name; ClearCurrentView drops
  // the view as well. An object that is not a view raises after the dataset has been dropped.
  FCurrentViewDataset = nullptr;
  if (!Value) return;
  auto* V = dynamic_cast<IKalvDBTableView*>(Value);
  if (!V) throw pf::rtl::Exception("Dataset is not a TKalvDBDataViewProps!");
  FCurrentView = Value;
  FView = V;
  FCurrentViewDataset = V->ViewDataset();
  FPackageName = V->PackageName();
}

void TKalvDBTable::ClearCurrentView() {
  FCurrentView = nullptr;
  FView = nullptr;
  FCurrentViewDataset = nullptr;
}

void TKalvDBTable::SetTblExtensie(TKalvDBTable* Value) {
  // The old table loses its mark before the new one gets it, so assigning the same table again
  // still ends with the mark set.
  if (FTblExtensie) FTblExtensie->isCustomTable = false;
  FTblExtensie = Value;
  if (Value) Value->isCustomTable = true;
}

void TKalvDBTable::SetTblExtensieSec(TKalvDBTable* Value) {
  if (FTblExtensieSec) FTblExtensieSec->isCustomTable = false;
  FTblExtensieSec = Value;
  if (Value) Value->isCustomTable = true;
}

std::string TKalvDBTable::GetStoredProcName(TKalvDBTableSPTypes Index) const { return FProcNames[Index]; }

void TKalvDBTable::SetStoredProcName(TKalvDBTableSPTypes Index, const std::string& Value) {
  // Ignored while the procedure is active. LoadProcParams builds all the names again at each open,
  // so a name set here does not outlive that.
  if (FSQLProcs[Index]->active()) return;
  FProcNames[Index] = Value;
  FSQLProcs[Index]->setStoredProcName(Value);
}

bool TKalvDBTable::GetChanged() {
  const auto S = state();
  // In an editing state updateRecord runs first, so that whatever it brings into the record counts
  // in the answer.
  if (S == pf::db::dsEdit || S == pf::db::dsInsert || S == pf::db::dsSetKey) updateRecord();
  return (active() && changeCount() > 0) || modified();
}

bool TKalvDBTable::GetObjectChanged() { return modified(); }

// --- procedures

void TKalvDBTable::LoadProcParams() {
  const std::string Prefix = AdminName() + ".";
  for (int i = 0; i < KalvDBTableSPCount; ++i) {
    std::string N;
    // The clear procedure belongs to the schema and not to a package. The others follow the
    // package name, joined with "_" on PostgreSQL and "." on Oracle: "PKG_SP_GOTORECORD" against
    // "PKG.SP_GOTORECORD".
    if (i == tspCLEAR) N = QualifyWithOwner(Prefix, "SP_CLEARTABLE");
    else N = QualifyWithOwner(Prefix, FPackageName) + (Pg() ? "_" : ".") + KalvDBTableSPs[i].SPName;
    FProcNames[i] = N;
    FSQLProcs[i]->setStoredProcName(N);
  }
  // The names above are refreshed even on this early way out, because the package can change with
  // the view.
  if (FAlreadyLoaded && !g_ReloadDocProcs) return;
  FAlreadyLoaded = true;
  for (auto& P : FSQLProcs) {
    P->close();
    P->setConnection(connection());
    P->unprepare();
  }
  LoadClearParams();
}

// Makes a procedure ready for its parameters. It follows a changed connection first, since
// preparing needs the right server.
void TKalvDBTable::PrepareProc(TKalvDBTableSPTypes Index) {
  TKalvDBStoredProc& P = *FSQLProcs[Index];
  if (P.connection() != connection()) P.setConnection(connection());
  P.SetProcName(FProcNames[Index]);
  if (!P.prepared()) P.prepare();
}

namespace {
void SetCode(TKalvDBStoredProc& P, std::size_t I, std::int64_t V) {
  // A procedure that declares fewer parameters than expected is left alone instead of being
  // indexed past its end.
  if (P.params().count() > I) P.params()[I].setAsLargeInt(V);
}
}  // namespace

void TKalvDBTable::LoadGotoParams() {
  PrepareProc(tspGOTO);
  SetCode(*FSQLProcs[tspGOTO], 0, MasterRecord());
}
void TKalvDBTable::LoadClearParams() {
  // Called while the table is still opening or being set up, so a missing or closed connection is
  // accepted here and the parameters wait for the next call.
  if (!connection() || !connection()->connected()) return;
  PrepareProc(tspCLEAR);
  auto& P = *FSQLProcs[tspCLEAR];
  if (P.params().count() > 0) P.params()[0].setAsString(FTableName);
}
void TKalvDBTable::LoadLockParams() {
  PrepareProc(tspLOCK);
  SetCode(*FSQLProcs[tspLOCK], 0, MasterRecord());
}
void TKalvDBTable::LoadInsertParams() { PrepareProc(tspINSERT); }
void TKalvDBTable::LoadDeleteParams() {
  PrepareProc(tspDELETE);
  SetCode(*FSQLProcs[tspDELETE], 0, MasterRecord());
}
void TKalvDBTable::LoadPostParams() {
  PrepareProc(tspPOST);
  auto& P = *FSQLProcs[tspPOST];
  if (P.params().count() > 0) {
    // The first parameter tells the server whether the document is new (1) or changed (0); in
    // other states it keeps its value.
    if (FNetState == dsNetInsert) P.params()[0].setAsLargeInt(1);
    else if (FNetState == dsNetEdit) P.params()[0].setAsLargeInt(0);
  }
  // Starts the second parameter at 0; PostRecord reads the saved record's id from it after the
  // call.
  SetCode(P, 1, 0);
}

// Empties the work table on the server. The transaction is started on PostgreSQL alone, and an
// error ends here, so callers go on as if the clear had worked.
void TKalvDBTable::ClearTable() {
  try {
    LoadClearParams();
    TTx Tx(connection(), Pg());
    auto& P = *FSQLProcs[tspCLEAR];
    if (!P.prepared()) P.prepare();
    P.ExecProc();
    P.unprepare();
    Tx.Commit();
  } catch (const std::exception&) {
    // a failing clear leaves the work table as it was
  }
}

void TKalvDBTable::NewRecord() {
  // The clear has its own transaction and ends before the insert's begins.
  ClearTable();
  TTx Tx(connection(), Pg());
  LoadInsertParams();
  FSQLProcs[tspINSERT]->ExecProc();
  Tx.Commit();
  // Not reset here: NetAppend, the caller, puts it back to false when it ends.
  inNetRefresh = true;
  ReloadRows();
}

void TKalvDBTable::DeleteRecord() {
  TTx Tx(connection(), Pg());
  // Details go before their document and inside the same transaction, so on PostgreSQL a failure
  // of the document's own delete undoes theirs too.
  DoDeleteDetails();
  LoadDeleteParams();
  FSQLProcs[tspDELETE]->ExecProc();
  Tx.Commit();
}

void TKalvDBTable::PostRecord() {
  // Cleared first, so a failed post cannot leave the id of an earlier one for the view refresh.
  FLastRecId = 0;
  TTx Tx(connection(), Pg());
  TPostInProgressGuard Guard;
  try {
    // Unprepared so that LoadPostParams prepares it again and sets the parameters from the present
    // network state.
    FSQLProcs[tspPOST]->unprepare();
    LoadPostParams();
    auto& P = *FSQLProcs[tspPOST];
    // With a remote post the handler runs the procedure and has to fill FLastRecId itself; the
    // local branch reads it from the second parameter and writes the audit with it.
    if (RemotePostRecord && OnRemotePostRecord) {
      OnRemotePostRecord(this, &P, FLastRecId);
    } else {
      DataTraceLine(TimeStamp() + " Start SP_Post", "");
      const std::string Counter = "SP_PostRec " + P.ProcName();
      GlobalProcTimeStart(Counter);
      P.ExecProc();
      GlobalProcTimeStop(Counter);
      if (P.params().count() > 1) FLastRecId = P.params()[1].asInteger();
      WriteChangeAudit(FTableName, FLastRecId);
      DataTraceLine(TimeStamp() + " end SP_Post", "");
    }
    TraceCronoStep(" SP_POST", name());
    Tx.Commit();
  } catch (const pf::db::EServerError& E) {
    // Rolled back by hand, so that the connection is out of the transaction before the new
    // exception is raised. Other exception types leave the rollback to Tx.
    Tx.Rollback();
    throw EKalvPostError(E);  // marked: the handler words a lock conflict as one of a post
  }
}

// --- lock

std::string TKalvDBTable::LockName() {
  // Every session must arrive at the same name for the same document, so case and the TMP_ marker
  // are taken out. TMP_NPARTTR_2 and TMP_NPARTTR share one lock name.
  std::string N = upperCase(FTableName);
  RemoveFirst(N, "TMP_", false);
  if (N == "NPARTTR_2") N = "NPARTTR";
  return N;
}

void TKalvDBTable::LockRecord(bool FakeLock) {
  // Just the flag is set and nothing is sent. NetAppend uses this, as its new record is not yet
  // known to other users.
  if (FakeLock || SkipLockRecord) {
    FIsLocked = true;
    return;
  }
  if (Pg()) {
    // Sent as one statement with bound values (PostgreSQL's extended protocol): the names never become SQL text.
    pf::db::Params Ps;
    Ps.add("N", pf::db::ftString).setValue(LockName());
    Ps.add("F", pf::db::ftString).setValue(fieldCount() > 0 ? fields(0)->fieldName() : std::string());
    Ps.add("R", pf::db::ftLargeint).setValue(MasterRecord());
    Ps.add("U", pf::db::ftLargeint).setValue(static_cast<std::int64_t>(g_UserCode));
    const std::string Sql = "SELECT LOCKDOCEDITAT(:N, :F, :R, :U)";
    DataTraceSql(Sql + " -- " + LockName() + ", " + std::to_string(MasterRecord()));
    TTx Tx(connection(), true);
    try {
      connection()->execSQL(Sql, Ps);
      Tx.Commit();
    } catch (pf::db::EServerError& E) {
      // After an error PostgreSQL refuses further statements in the transaction, so it is ended
      // before the message is worked on.
      Tx.Rollback();
      std::string M = E.message();
      // Keeps the refusal from its known start to the end of its line, which drops the server's
      // prefix and context lines. An unknown failure is traced in full and shown with the same
      // refusal text.
      if (const std::size_t P = pos(kLockRefused, M); P > 0) {
        M.erase(0, P - 1);
        if (const std::size_t L = M.find('\n'); L != std::string::npos) M.resize(L);
        if (const std::size_t R = M.find('\r'); R != std::string::npos) M.resize(R);
      } else {
        DataTraceLine("LockRecord", E.message());
        M = kLockRefused;
      }
      E.setMessage(M);
      // The exception was caught by reference, so this raises the same object with the message
      // just set.
      throw;
    }
  } else {
    // Outside PostgreSQL the details are locked first, then the document. FIsLocked is set after
    // both, so a refusal leaves it false.
    DoLockDetails();
    LoadLockParams();
    FSQLProcs[tspLOCK]->ExecProc();
  }
  FIsLocked = true;
}

void TKalvDBTable::UnlockRecord() {
  if (!FIsLocked) return;
  if (Pg()) {
    pf::db::Params Ps;
    Ps.add("N", pf::db::ftString).setValue(LockName());
    Ps.add("R", pf::db::ftLargeint).setValue(MasterRecord());
    Ps.add("U", pf::db::ftLargeint).setValue(static_cast<std::int64_t>(g_UserCode));
    const std::string Sql = "SELECT UNLOCKDOCEDITAT(:N, :R, :U)";
    DataTraceSql(Sql + " -- " + LockName() + ", " + std::to_string(MasterRecord()));
    TTx Tx(connection(), true);
    connection()->execSQL(Sql, Ps);
    Tx.Commit();
    // Cleared after the commit: when the server call raises, the table still counts as locked and
    // the unlock can be tried again.
    FIsLocked = false;
  } else {
    DoUnlockDetails();
    FIsLocked = false;
  }
}

// --- open and close

void TKalvDBTable::preprocessSql(std::string& Text) {
  Text = stringReplace(Text, "<owner>", AdminName(), rfReplaceAll | rfIgnoreCase);
}

// Prepares everything an open needs: connection, qualified table name, statement, procedures and
// extra fields. The controls disabled here are enabled again in doAfterOpen, or in the catch block
// when a step fails.
void TKalvDBTable::doBeforeOpen() {
  DataTraceSql("****PackageName: " + FPackageName);
  GlobalProcTimeStart("TKalvDBTable.Open");
  // A table without a connection takes the one of the module that owns it, if there is one.
  if (!connection())
    if (pf::db::Connection* C = OwnerModuleConnection(this)) setConnection(C);
  if (!connection()) throw pf::rtl::Exception("DBConnection not initialized!");
  BeforeOpenTable();
  disableControls();
  try {
    if (Pg()) {
      updateOptions().updateTableName = FTableName;
    } else {
      // On Oracle the name gets the owner once: "TMP_DOCS" becomes "ADM.TMP_DOCS", and a name that
      // already has a dot stays. The cached plain name is dropped with each change.
      if (pos(".", FTableName) == 0) {
        FTableName = AdminName() + "." + FTableName;
        FNumeTablaCached = false;
      }
      updateOptions().updateTableName = FTableName;
    }
    setSql("SELECT * FROM " + FTableName);
    // Must come before LoadProcParams, which skips the clear procedure's parameters on a closed
    // connection.
    if (!connection()->connected()) connection()->open();
    LoadProcParams();
    pf::db::Query::doBeforeOpen();
    if (OnAddFields) {
      // The definitions are read from the server first, so that the fields a handler adds can
      // stand beside the query's own columns.
      clearFieldObjects();
      fieldDefs().clear();
      describeFieldDefs();
      TFieldDefList L;
      OnAddFields(L);
      // Nothing to add: fields and definitions are emptied again, so the open builds them in its
      // usual way.
      if (L.empty()) {
        clearFieldObjects();
        fieldDefs().clear();
      } else {
        for (const auto& D : fieldDefs()) {
          auto F = pf::db::createDefaultField(D.dataType, D.size, D.precision);
          F->setFieldName(D.name);
          addField(std::move(F));
        }
        for (const auto& D : L) {
          std::unique_ptr<pf::db::Field> F;
          // Reduces the requested type to the few supported kinds, such as small integers to
          // integers and wide strings to strings. Other types give no field and are skipped.
          switch (D.dataType) {
            case pf::db::ftString:
            case pf::db::ftWideString: F = pf::db::createDefaultField(pf::db::ftString, D.size); break;
            case pf::db::ftSmallint:
            case pf::db::ftInteger: F = pf::db::createDefaultField(pf::db::ftInteger); break;
            case pf::db::ftFloat: F = pf::db::createDefaultField(pf::db::ftFloat); break;
            case pf::db::ftDate:
            case pf::db::ftDateTime:
            case pf::db::ftTimeStamp: F = std::make_unique<pf::db::DateTimeField>(); break;
            case pf::db::ftFMTBcd: F = pf::db::createDefaultField(pf::db::ftFMTBcd, D.size, D.precision); break;
            default: break;
          }
          if (!F) continue;
          F->setFieldName(D.name);
          // Internally calculated fields keep their values in the local rows and are not columns
          // of the server table.
          F->setFieldKind(pf::db::fkInternalCalc);
          F->setReadOnly(false);
          addField(std::move(F));
        }
      }
    }
    if (OnCreateIndex) OnCreateIndex(this);
  } catch (...) {
    enableControls();
    throw;
  }
}

void TKalvDBTable::doAfterOpen() {
  try {
    // Must come before NetRefresh, whose checkActive raises "NetDatasetClosed" while the network
    // state is inactive.
    SetNetState(dsNetBrowse);
    // An append fills the work table with a new record itself, so there is no document to load
    // here.
    if (!FOpenForAppend) NetRefresh();
    AfterOpenTable();
  } catch (...) {
    enableControls();
    throw;
  }
  pf::db::Query::doAfterOpen();
  enableControls();
  AfterOpenTable();
  GlobalProcTimeStop("TKalvDBTable.Open");
}

void TKalvDBTable::doAfterClose() {
  SetTblExtensie(nullptr);
  SetTblExtensieSec(nullptr);
  // Takes the owner off again, so that the next open can qualify the name with the connection in
  // use by then.
  RemoveFirst(FTableName, AdminName() + ".", false);
  FNumeTablaCached = false;
  FClone.reset();
  FClone1.reset();
  for (auto& P : FSQLProcs) P->unprepare();
  SetNetState(dsNetInactive);
  pf::db::Query::doAfterClose();
}

void TKalvDBTable::checkActive() const {
  pf::db::Query::checkActive();
  // An open query is not enough: the network state must also be past inactive before rows may be
  // used.
  if (FNetState == dsNetInactive) throw pf::rtl::Exception("NetDatasetClosed");
}

void TKalvDBTable::doAfterPost() {
  pf::db::Query::doAfterPost();
  // Sends the cached changes early once they reach the limit, so a long edit does not pile them
  // up. A limit of 0 turns this off.
  if (MaxCachedChanges > 0 && changeCount() >= MaxCachedChanges) NetUpdateRecord();
}

void TKalvDBTable::OpenForAppend() {
  // A table that is already open keeps its rows; NewRecord replaces them afterwards.
  if (FNetState != dsNetInactive || active()) return;
  FOpenForAppend = true;
  TFinally Reset{[this] { FOpenForAppend = false; }};
  open();
}

// --- network operations

void TKalvDBTable::NetRefresh() {
  FireEvent(BeforeNetRefresh, true);
  inNetRefresh = true;
  TFinally Reset{[this] { inNetRefresh = false; }};
  {
    // The inner block ends the transaction before the rows are read, so the procedure's result is
    // committed by then.
    TTx Tx(connection(), Pg());
    if (RemotePostRecord && OnRemoteRefreshRecord)
      OnRemoteRefreshRecord(this, static_cast<std::int32_t>(MasterRecord()));
    ClearTable();
    LoadGotoParams();
    auto& P = *FSQLProcs[tspGOTO];
    const std::string Counter = "SP_GOTORec " + P.ProcName();
    GlobalProcTimeStart(Counter);
    P.ExecProc();
    GlobalProcTimeStop(Counter);
    Tx.Commit();
    P.unprepare();
  }
  checkActive();
  ReloadRows();
  FireEvent(AfterNetRefresh, true);
}

void TKalvDBTable::ReloadRows() {
  try {
    refresh();
  } catch (const EDatabaseError& E) {
    // The refresh tries to return to its old row, which is gone when another document was loaded.
    // That one error leads to the first row; any other is raised.
    if (pos("Bookmark is not found for dataset", E.message()) == 0) throw;
    first();
  }
}

// Sends and posts an edit still under way before the table moves to another record. Does nothing
// in browse state.
void TKalvDBTable::FinishPendingEdit() {
  if (!Editing(FNetState)) return;
  NetUpdateRecord();
  NetPost();
}

void TKalvDBTable::NetEdit() {
  // Fires before the state check, so handlers also see a request made while an edit is already
  // under way.
  FireEvent(BeforeNetEdit);
  if (Editing(FNetState)) return;
  FinishPendingEdit();
  LockRecord(false);
  try {
    // The document is read again under the lock: an edit never starts from a copy another session has posted over.
    NetRefresh();
    edit();
  } catch (...) {
    // The lock was taken above, so it is given back when the reload or the edit fails. An error in
    // the unlock is dropped to keep the first one.
    try {
      UnlockRecord();
    } catch (...) {
    }
    throw;
  }
  SetNetState(dsNetEdit);
  FireEvent(AfterNetEdit);
}

// Posts in a fixed order: details, the current row, the cached changes to the work table, the
// unlock, then the server procedure that reads the work table. Skipping NetUpdateRecord would make
// the server save the old values.
void TKalvDBTable::NetPost() {
  FireEvent(BeforeNetPost);
  if (!Editing(FNetState)) DataSetError(*this, "Database not in edit/insert mode");
  DoPostDetails();
  {
    FInsidePost = true;
    TFinally Reset{[this] { FInsidePost = false; }};
    post();
  }
  NetUpdateRecord();
  if (FIsLocked) UnlockRecord();
  try {
    PostRecord();
  } catch (...) {
    // The network state has not changed yet, so the dataset goes back into edit mode to match it
    // and the user can correct and post again.
    edit();
    throw;
  }
  if (FView) FView->RefreshCrtRecord(FLastRecId, 0);
  SetNetState(dsNetBrowse);
  NetRefresh();
  // Without a master record there is no saved document to report, so the event is left out.
  if (!g_SkipNetEvents && MasterRecord() != 0) FireEvent(AfterNetPost);
}

void TKalvDBTable::NetDelete() {
  FireEvent(BeforeNetDelete, true);
  // A document held for editing by this table cannot be deleted; the edit has to be posted or
  // cancelled first.
  if (FIsLocked) DataSetError(*this, "Record Locked");
  // A delete is allowed on a table that was never opened, and the procedure names are otherwise
  // built in the open.
  LoadProcParams();
  DeleteRecord();
  if (FNetState != dsNetInactive) ClearTable();
  if (active()) ReloadRows();
  if (FView) {
    // Taking the row out of the open view saves a query; a closed or empty view is told through
    // its own refresh.
    if (FCurrentViewDataset && FCurrentViewDataset->active() && !FCurrentViewDataset->isEmpty())
      FCurrentViewDataset->remove();
    else
      FView->RefreshCrtRecord(FLastRecId, 0);
  }
  FireEvent(AfterNetDelete, true);
}

// Drops the details' changes, then the current row's, then the cached ones, and gives back the
// lock.
void TKalvDBTable::NetCancel() {
  FireEvent(BeforeNetCancel, true);
  if (!Editing(FNetState)) return;
  DoCancelDetails();
  cancel();
  // The audit rows of abandoned changes are dropped, not written as if the changes had been made.
  TakeJournalRows(FTableName, true);
  cancelUpdates();
  if (FIsLocked) UnlockRecord();
  // Remembered because just a cancelled edit has a stored document to load again; after a
  // cancelled insert no reload follows.
  const TKalvDBNetState Old = FNetState;
  SetNetState(dsNetBrowse);
  if (Old == dsNetEdit) NetRefresh();
  FireEvent(AfterNetCancel, true);
}

// Starts a new document: the insert procedure creates its rows in the work table, which are then
// read and edited here instead of being added by the dataset.
void TKalvDBTable::NetAppend() {
  inAppend = true;
  TFinally Reset{[this] {
    inAppend = false;
    inNetRefresh = false;
  }};
  FireEvent(BeforeNetAppend, true);
  FinishPendingEdit();
  OpenForAppend();
  NewRecord();
  // Sets the flag without a server call; a later post or cancel goes through UnlockRecord all the
  // same.
  LockRecord(true);
  edit();
  SetNetState(dsNetInsert);
  if (onNewRecord) onNewRecord(this);
  FireEvent(AfterNetAppend, true);
}

void TKalvDBTable::NetNext() {
  // The pending edit is posted while its own record is still the current one. The view then moves
  // and NetRefresh loads the document; the other three moves work alike.
  FinishPendingEdit();
  if (FCurrentViewDataset) FCurrentViewDataset->next();
  NetRefresh();
}
void TKalvDBTable::NetPrev() {
  FinishPendingEdit();
  if (FCurrentViewDataset) FCurrentViewDataset->prior();
  NetRefresh();
}
void TKalvDBTable::NetFirst() {
  FinishPendingEdit();
  if (FCurrentViewDataset) FCurrentViewDataset->first();
  NetRefresh();
}
void TKalvDBTable::NetLast() {
  FinishPendingEdit();
  if (FCurrentViewDataset) FCurrentViewDataset->last();
  NetRefresh();
}

bool TKalvDBTable::IsEOF() { return eof(); }
bool TKalvDBTable::IsBOF() { return bof(); }

// --- unit start

void ReadDocumentTableMarkers() {
  g_OldCommitUpdate = ExeDirFileExists("OldCommitUpdate.dat", false);
  // The marker works the other way round: the fast path is on unless its file is present.
  g_FastApplyUpdates = !ExeDirFileExists("SkipFastApplyUpdates.dat", false);
  g_TestNetPost = ExeDirFileExists("TestNetPost.dat", false);
}

void InitDocumentTables() {
  // Fields created by default for date-time columns after this call store a zero date as null, so
  // it has to run before the first table opens.
  pf::db::setDefaultFieldClass(pf::db::ftDateTime, [](pf::db::FieldType T, int, int) {
    return std::unique_ptr<pf::db::Field>(std::make_unique<TKVDateTimeField>(T));
  });
  ReadDocumentTableMarkers();
}

// --- registration ------------------------------------------------------------------------------------------------

void RegisterDocumentTableClasses() {
  // The base class must be known before its descendants are registered, and may already have been
  // registered elsewhere.
  if (!classInfoOf(typeid(pf::db::DataSet))) registerClass<pf::db::DataSet, Component>("TDataSet");
  // The names stand for values by position, so both lists must keep the order of their
  // enumerations, or stored descriptions would be read wrongly.
  const std::vector<std::string> Ops = {"eoAdd", "eoAddChild", "eoView", "eoEdit", "eoDelete"};
  const std::vector<std::string> States = {"dsNetInsert", "dsNetEdit", "dsNetBrowse", "dsNetInactive"};
  using T = TKalvDBTable;
  registerClass<T, pf::db::DataSet>("TKalvDBTable")
      .prop("TableName", PropKind::String, &T::TableName, &T::SetTableName)
      .field("EditMode", PropKind::Set, &T::EditMode, Ops)
      .field("ModuleOpen", PropKind::Bool, &T::ModuleOpen)
      .field("TableID", PropKind::Integer, &T::TableID)
      .enumProp("NetState", States, &T::NetState)
      .prop("Level", PropKind::Integer, &T::Level, &T::SetLevel)
      .prop("AutoNumbering", PropKind::Bool, &T::AutoNumbering, &T::SetAutoNumbering)
      .prop("AutoNumberingFieldName", PropKind::String, &T::AutoNumberingFieldName, &T::SetAutoNumberingFieldName)
      .field("MaxCachedChanges", PropKind::Integer, &T::MaxCachedChanges)
      .prop("IndexFieldNames", PropKind::String, &T::indexFieldNames, &T::setIndexFieldNames)
      .event("OnCreateIndex", &T::OnCreateIndex)
      .event("OnNetStateChange", &T::OnNetStateChange)
      .event("BeforeNetRefresh", &T::BeforeNetRefresh)
      .event("AfterNetRefresh", &T::AfterNetRefresh)
      .event("BeforeNetEdit", &T::BeforeNetEdit)
      .event("AfterNetEdit", &T::AfterNetEdit)
      .event("BeforeNetPost", &T::BeforeNetPost)
      .event("AfterNetPost", &T::AfterNetPost)
      .event("BeforeNetDelete", &T::BeforeNetDelete)
      .event("AfterNetDelete", &T::AfterNetDelete)
      .event("BeforeNetCancel", &T::BeforeNetCancel)
      .event("AfterNetCancel", &T::AfterNetCancel)
      .event("BeforeNetAppend", &T::BeforeNetAppend)
      .event("AfterNetAppend", &T::AfterNetAppend);
  using M = TKalvDBMasterTable;
  // Master and detail name the document table as their parent, so it is registered first and they
  // add just their own members.
  registerClass<M, T>("TKalvDBMasterTable")
      .event("OnValidatePost", &M::OnValidatePost)
      .field("ClearTempsName", PropKind::String, &M::ClearTempsName);
  using D = TKalvDBDetailTable;
  registerClass<D, T>("TKalvDBDetailTable")
      .prop("MasterTable", PropKind::Object, &D::MasterTable, &D::SetMasterTable)
      .field("MasterSource", PropKind::Object, &D::MasterSource)
      .field("MasterFields", PropKind::String, &D::MasterFields)
      .event("OnMasterChange", &D::OnMasterChange);
}
