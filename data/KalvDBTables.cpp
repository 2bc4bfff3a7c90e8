#include "data/KalvDBTables.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvErrors.h"
#include "data/KalvSQLConnection.h"
#include "data/SqLiteDB.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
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

const std::array<TKalvDBTableSPStruc, KalvDBTableSPCount> KalvDBTableSPs = {{{"SP_GOTORECORD", 1},
                                                                             {"SP_CLEARTABLE", 1},
                                                                             {"SP_LOCKRECORD", 1},
                                                                             {"SP_DELETERECORD", 1},
                                                                             {"SP_INSERTRECORD", 0},
                                                                             {"SP_POSTRECORDS", 2}}};

bool g_OldCommitUpdate = false;
bool g_FastApplyUpdates = true;
bool g_TestNetPost = false;
bool g_SkipNetEvents = false;
std::function<std::string()> g_GetWorkMonthText;
pf::rtl::StringList* g_EditedTables = nullptr;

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

namespace {

// A confirmation through the data layer's message route (the message routine when none is set).
std::uint16_t AskUser(const std::string& Text, TMsgDlgButtons Buttons) {
  if (g_DataServices.ShowMessage) return g_DataServices.ShowMessage(Text, "", mtConfirmation, Buttons, mbYes, -1);
  return static_cast<std::uint16_t>(ShowKalvMessage(Text, "", mtConfirmation, Buttons, mbYes, -1));
}

// Modal results of the message routine.
constexpr std::uint16_t kMrYes = 6;
constexpr std::uint16_t kMrNo = 7;

const char* const kLockRefused = "Inregistrarea este editata de un alt utilizator";

bool Editing(TKalvDBNetState S) { return S == dsNetInsert || S == dsNetEdit; }

// "Name: text" as the platform words a dataset's own errors.
[[noreturn]] void DataSetError(const DataSet& D, const std::string& Text) {
  throw EDatabaseError(D.name().empty() ? Text : D.name() + ": " + Text);
}

// A transaction on one connection that is rolled back unless committed. Inside an open transaction it is a
// savepoint, so a document post carries every inner step.
class TTx {
public:
  TTx(pf::db::Connection* C, bool On) : FC(On ? C : nullptr) {
    if (FC) FC->startTransaction();
  }
  ~TTx() { Rollback(); }
  TTx(const TTx&) = delete;
  TTx& operator=(const TTx&) = delete;
  void Commit() {
    if (!FC) return;
    pf::db::Connection* C = FC;
    FC = nullptr;
    C->commit();
  }
  void Rollback() noexcept {
    if (!FC) return;
    pf::db::Connection* C = FC;
    FC = nullptr;
    try {
      C->rollback();
    } catch (...) {
    }
  }

private:
  pf::db::Connection* FC;
};

template <class F>
struct TFinally {
  F f;
  ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

std::string TimeStamp() {
  using namespace std::chrono;
  const auto Now = system_clock::now();
  const std::time_t T = system_clock::to_time_t(Now);
  std::tm Tm{};
  localtime_r(&T, &Tm);
  const int Ms = static_cast<int>(duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d:%03d", Tm.tm_hour, Tm.tm_min, Tm.tm_sec, Ms);
  return Buf;
}

// The work-table part of a name: what follows its first "TMP_" (upper case); empty without one.
std::string AfterTmp(const std::string& Name) {
  const std::string U = upperCase(Name);
  const std::size_t P = pos("TMP_", U);
  return P > 0 ? U.substr(P + 3) : std::string();
}

// Removes the first occurrence of What from S (exact case, or ignoring case).
void RemoveFirst(std::string& S, const std::string& What, bool IgnoreCase) {
  if (What.empty()) return;
  const std::size_t P = IgnoreCase ? posText(What, S) : pos(What, S);
  if (P > 0) S.erase(P - 1, What.size());
}

// The pending audit rows (g_ChangeJournal) of one table: user, table, field, old value, new value, explanation.
std::string JournalTable(const std::string& TableName) {
  std::string T = upperCase(TableName);
  if (const std::size_t P = pos("TMP_", T); P > 0) T.erase(0, P + 3);
  return T;
}

using TJournalRows = std::vector<std::vector<pf::rtl::Value>>;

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
    if (Remove) J->remove();
    else J->next();
  }
  return Rows;
}

// Puts the audit rows of a table back as they were before a post that was rolled back.
void RestoreJournalRows(const std::string& TableName, const TJournalRows& Rows) {
  DataSet* J = g_ChangeJournal;
  if (!J || !J->active()) return;
  TakeJournalRows(TableName, true);
  for (const auto& R : Rows) J->appendRecord(R);
}

}  // namespace

// --- TFieldDefList, TKVDateTimeField ----------------------------------------------------------------------------

void TFieldDefList::AddField(const std::string& FieldName, pf::db::FieldType FieldType, int Size, int Precision) {
  pf::db::FieldDef& D = add(FieldName, FieldType, Size);
  D.precision = Precision;
}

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

pf::rtl::Value TKVDateTimeField::coerce(const pf::rtl::Value& v) const {
  if (v.kind() == pf::rtl::Value::Kind::DateTime && v.asDateTime().value == 0.0) return pf::rtl::Value::null();
  return pf::db::DateTimeField::coerce(v);
}

// --- TKalvDBTable -----------------------------------------------------------------------------------------------

TKalvDBTable::TKalvDBTable(pf::rtl::Component* AOwner) : pf::db::Query(AOwner) {
  for (int i = 0; i < KalvDBTableSPCount; ++i) {
    FSQLProcs[i] = std::make_unique<TKalvDBStoredProc>();
    FProcNames[i] = KalvDBTableSPs[i].SPName;
  }
  setCachedUpdates(true);
  onApplyError = [this](DataSet* D, EDatabaseError& E, pf::db::UpdateKind K, pf::db::ReconcileAction& A) {
    ApplyUpdatesError(D, E, K, A);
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

void TKalvDBTable::FireEvent(const TKalvDBTableNotify& E, bool Always) {
  if (E && (Always || !g_SkipNetEvents)) E(this);
}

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
  if (FLevel != -1) return FLevel;
  if (const auto* D = dynamic_cast<const TKalvDBDetailTable*>(this))
    if (auto* M = dynamic_cast<TKalvDBTable*>(D->MasterSource)) return M->Level() + 1;
  return -1;
}

void TKalvDBTable::SetNetState(TKalvDBNetState Value) {
  if (Value == FNetState) return;
  const TKalvDBNetState Old = FNetState;
  FNetState = Value;
  if (OnNetStateChange) OnNetStateChange(this, Old, Value);
}

void TKalvDBTable::SetAutoNumbering(bool Value) {
  if (!active()) FAutoNumbering = Value;
}

void TKalvDBTable::SetAutoNumberingFieldName(const std::string& Value) {
  if (!active() && !Value.empty()) FAutoNumberingFieldName = Value;
}

void TKalvDBTable::SetCurrentView(pf::rtl::Component* Value) {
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
  if (FSQLProcs[Index]->active()) return;
  FProcNames[Index] = Value;
  FSQLProcs[Index]->setStoredProcName(Value);
}

bool TKalvDBTable::GetChanged() {
  const auto S = state();
  if (S == pf::db::dsEdit || S == pf::db::dsInsert || S == pf::db::dsSetKey) updateRecord();
  return (active() && changeCount() > 0) || modified();
}

bool TKalvDBTable::GetObjectChanged() { return modified(); }

// --- procedures

void TKalvDBTable::LoadProcParams() {
  const std::string Prefix = AdminName() + ".";
  for (int i = 0; i < KalvDBTableSPCount; ++i) {
    std::string N;
    if (i == tspCLEAR) N = QualifyWithOwner(Prefix, "SP_CLEARTABLE");
    else N = QualifyWithOwner(Prefix, FPackageName) + (Pg() ? "_" : ".") + KalvDBTableSPs[i].SPName;
    FProcNames[i] = N;
    FSQLProcs[i]->setStoredProcName(N);
  }
  if (FAlreadyLoaded && !g_ReloadDocProcs) return;
  FAlreadyLoaded = true;
  for (auto& P : FSQLProcs) {
    P->close();
    P->setConnection(connection());
    P->unprepare();
  }
  LoadClearParams();
}

void TKalvDBTable::PrepareProc(TKalvDBTableSPTypes Index) {
  TKalvDBStoredProc& P = *FSQLProcs[Index];
  if (P.connection() != connection()) P.setConnection(connection());
  P.SetProcName(FProcNames[Index]);
  if (!P.prepared()) P.prepare();
}

namespace {
void SetCode(TKalvDBStoredProc& P, std::size_t I, std::int64_t V) {
  if (P.params().count() > I) P.params()[I].setAsLargeInt(V);
}
}  // namespace

void TKalvDBTable::LoadGotoParams() {
  PrepareProc(tspGOTO);
  SetCode(*FSQLProcs[tspGOTO], 0, MasterRecord());
}
void TKalvDBTable::LoadClearParams() {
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
    if (FNetState == dsNetInsert) P.params()[0].setAsLargeInt(1);
    else if (FNetState == dsNetEdit) P.params()[0].setAsLargeInt(0);
  }
  SetCode(P, 1, 0);
}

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
  ClearTable();
  TTx Tx(connection(), Pg());
  LoadInsertParams();
  FSQLProcs[tspINSERT]->ExecProc();
  Tx.Commit();
  inNetRefresh = true;
  ReloadRows();
}

void TKalvDBTable::DeleteRecord() {
  TTx Tx(connection(), Pg());
  DoDeleteDetails();
  LoadDeleteParams();
  FSQLProcs[tspDELETE]->ExecProc();
  Tx.Commit();
}

void TKalvDBTable::PostRecord() {
  FLastRecId = 0;
  TTx Tx(connection(), Pg());
  TPostInProgressGuard Guard;
  try {
    FSQLProcs[tspPOST]->unprepare();
    LoadPostParams();
    auto& P = *FSQLProcs[tspPOST];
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
    Tx.Rollback();
    throw EKalvPostError(E);  // marked: the handler words a lock conflict as one of a post
  }
}

// --- lock

std::string TKalvDBTable::LockName() {
  std::string N = upperCase(FTableName);
  RemoveFirst(N, "TMP_", false);
  if (N == "NPARTTR_2") N = "NPARTTR";
  return N;
}

void TKalvDBTable::LockRecord(bool FakeLock) {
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
      Tx.Rollback();
      std::string M = E.message();
      if (const std::size_t P = pos(kLockRefused, M); P > 0) {
        M.erase(0, P - 1);
        if (const std::size_t L = M.find('\n'); L != std::string::npos) M.resize(L);
        if (const std::size_t R = M.find('\r'); R != std::string::npos) M.resize(R);
      } else {
        DataTraceLine("LockRecord", E.message());
        M = kLockRefused;
      }
      E.setMessage(M);
      throw;
    }
  } else {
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

void TKalvDBTable::doBeforeOpen() {
  DataTraceSql("****PackageName: " + FPackageName);
  GlobalProcTimeStart("TKalvDBTable.Open");
  if (!connection()) throw pf::rtl::Exception("DBConnection not initialized!");
  BeforeOpenTable();
  disableControls();
  try {
    if (Pg()) {
      updateOptions().updateTableName = FTableName;
    } else {
      if (pos(".", FTableName) == 0) {
        FTableName = AdminName() + "." + FTableName;
        FNumeTablaCached = false;
      }
      updateOptions().updateTableName = FTableName;
    }
    setSql("SELECT * FROM " + FTableName);
    if (!connection()->connected()) connection()->open();
    LoadProcParams();
    pf::db::Query::doBeforeOpen();
    if (OnAddFields) {
      clearFieldObjects();
      fieldDefs().clear();
      describeFieldDefs();
      TFieldDefList L;
      OnAddFields(L);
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
    SetNetState(dsNetBrowse);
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
  if (FNetState == dsNetInactive) throw pf::rtl::Exception("NetDatasetClosed");
}

void TKalvDBTable::doAfterPost() {
  pf::db::Query::doAfterPost();
  if (MaxCachedChanges > 0 && changeCount() >= MaxCachedChanges) NetUpdateRecord();
}

void TKalvDBTable::OpenForAppend() {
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
    if (pos("Bookmark is not found for dataset", E.message()) == 0) throw;
    first();
  }
}

void TKalvDBTable::FinishPendingEdit() {
  if (!Editing(FNetState)) return;
  NetUpdateRecord();
  NetPost();
}

void TKalvDBTable::NetEdit() {
  FireEvent(BeforeNetEdit);
  if (Editing(FNetState)) return;
  FinishPendingEdit();
  LockRecord(false);
  try {
    // The document is read again under the lock: an edit never starts from a copy another session has posted over.
    NetRefresh();
    edit();
  } catch (...) {
    try {
      UnlockRecord();
    } catch (...) {
    }
    throw;
  }
  SetNetState(dsNetEdit);
  FireEvent(AfterNetEdit);
}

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
    edit();
    throw;
  }
  if (FView) FView->RefreshCrtRecord(FLastRecId, 0);
  SetNetState(dsNetBrowse);
  NetRefresh();
  if (!g_SkipNetEvents && MasterRecord() != 0) FireEvent(AfterNetPost);
}

void TKalvDBTable::NetDelete() {
  FireEvent(BeforeNetDelete, true);
  if (FIsLocked) DataSetError(*this, "Record Locked");
  LoadProcParams();
  DeleteRecord();
  if (FNetState != dsNetInactive) ClearTable();
  if (active()) ReloadRows();
  if (FView) {
    if (FCurrentViewDataset && FCurrentViewDataset->active() && !FCurrentViewDataset->isEmpty())
      FCurrentViewDataset->remove();
    else
      FView->RefreshCrtRecord(FLastRecId, 0);
  }
  FireEvent(AfterNetDelete, true);
}

void TKalvDBTable::NetCancel() {
  FireEvent(BeforeNetCancel, true);
  if (!Editing(FNetState)) return;
  DoCancelDetails();
  cancel();
  // The audit rows of abandoned changes are dropped, not written as if the changes had been made.
  TakeJournalRows(FTableName, true);
  cancelUpdates();
  if (FIsLocked) UnlockRecord();
  const TKalvDBNetState Old = FNetState;
  SetNetState(dsNetBrowse);
  if (Old == dsNetEdit) NetRefresh();
  FireEvent(AfterNetCancel, true);
}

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
  LockRecord(true);
  edit();
  SetNetState(dsNetInsert);
  if (onNewRecord) onNewRecord(this);
  FireEvent(AfterNetAppend, true);
}

void TKalvDBTable::NetNext() {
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

// --- write-back

bool TKalvDBTable::FastApplyPath() {
  if (filtered()) setFiltered(false);
  cancelRange();
  disableControls();
  TFinally Enable{[this] { enableControls(); }};
  std::string Name = FTableName;
  RemoveFirst(Name, AdminName() + ".", true);
  return FastApplyUpdates(*this, Name, *KalvConnection(), false);
}

void TKalvDBTable::NetUpdateRecord() {
  if (changeCount() == 0) return;
  TTx Tx(connection(), Pg());
  bool Ok = false;
  if (!updateOptions().keyFields.empty() && g_FastApplyUpdates && KalvConnection()) {
    try {
      Ok = FastApplyPath();
    } catch (const std::exception& E) {
      DataTraceLine("NetUpdateRecord", E.what());
      Ok = false;
    }
  } else {
    Ok = applyUpdates(-1) == 0;
  }
  if (!Ok) {
    Tx.Rollback();
    throw EDatabaseError("NetUpdateRecord error");
  }
  if (Pg()) {
    if (!DeferCommitUpdates) commitUpdates();
    Tx.Commit();
  } else if (g_OldCommitUpdate && !DeferCommitUpdates) {
    commitUpdates();
  }
  if (FClone && active()) FClone->resync();
  if (FClone1 && active()) FClone1->resync();
}

void TKalvDBTable::ApplyUpdatesError(DataSet*, EDatabaseError& E, pf::db::UpdateKind, pf::db::ReconcileAction& Action) {
  Action = pf::db::ReconcileAction::raCancel;
  std::string Text = "Eroare ApplyUpdates ## %s : %s ... %s";
  const std::string Key = fieldCount() > 0 ? fields(0)->fieldName() : std::string();
  const std::string Val = fieldCount() > 0 ? fields(0)->asString() : std::string();
  for (const std::string* V : {&Key, &Val, static_cast<const std::string*>(nullptr)}) {
    const std::size_t P = Text.find("%s");
    if (P == std::string::npos) break;
    Text.replace(P, 2, V ? *V : E.message());
  }
  DataShowMessage(Text, "", mtError);
}

bool FastApplyUpdates(TKalvDBTable& T, const std::string& TableName, TKalvSQLConnection& Conn, bool Autonomous) {
  using namespace pf::db;
  std::vector<Field*> Fs;
  for (int i = 0; i < T.fieldCount(); ++i)
    if (T.fields(i)->fieldKind() == fkData) Fs.push_back(T.fields(i));
  if (Fs.empty()) return true;
  const int N = static_cast<int>(Fs.size());
  const std::string K = Fs[0]->fieldName();
  const bool Pg = g_PostgreSQL;
  const std::string CR = "\r";
  std::string Name = TableName;
  const std::string QName = Conn.Admin() + "." + TableName;
  std::string Cols = "  (  ", Params;
  for (int i = 0; i < N; ++i) {
    Cols += (i ? "," : "") + Fs[i]->fieldName();
    Params += std::string(i ? "," : "") + ":P" + std::to_string(i);
  }
  Cols += ")";
  const int Batch = FastApplyBatchSize();
  bool Ok = true;
  const RowTypes Stages[3] = {rtDeleted, rtInserted, rtModified};
  TFinally Restore{[&T] { T.setFilterChanges(rtModified | rtInserted | rtUnmodified); }};
  for (int s = 0; s < 3 && Ok; ++s) {
    const RowTypes Kind = Stages[s];
    std::string Sql;
    if (Kind == rtDeleted) {
      const std::string Del = "DELETE FROM " + (Pg ? Name : QName) + " WHERE " + K + " = :P0";
      Sql = (!Pg && Autonomous) ? "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  " + Del + ";" + CR +
                                      "  COMMIT;" + CR + "END; "
                                : Del;
    } else if (Kind == rtInserted) {
      const std::string Ins = "INSERT INTO " + (Pg ? Name : QName) + " VALUES (" + Params + ")";
      Sql = (!Pg && Autonomous) ? "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  " + Ins + "; " + CR +
                                      "  COMMIT;" + CR + "END; "
                                : Ins;
    } else {
      if (!Pg && pos(".", Name) == 0) Name = Conn.Admin() + "." + Name;
      const std::string Tail = Pg ? " )" : " FROM DUAL)";
      if (!Pg && Autonomous)
        Sql = "DECLARE PRAGMA AUTONOMOUS_TRANSACTION;" + CR + "BEGIN" + CR + "  UPDATE " + Name + " SET " + Cols +
              " = (SELECT " + Params + Tail + CR + "  WHERE " + CR + K + "=:P" + std::to_string(N) + "; " + CR +
              " COMMIT;" + CR + "END; ";
      else
        Sql = "UPDATE " + Name + " SET " + Cols + " = (SELECT " + Params + Tail + CR + "WHERE " + CR + K + "=:P" +
              std::to_string(N);
    }
    T.setFilterChanges(Kind);
    const int Count = T.recordCount();
    for (int First = 1; First <= Count; First += Batch) {
      const int Last = std::min(First + Batch - 1, Count);
      const int Rows = Last - First + 1;
      try {
        TKalvDBSQLTable Q(nullptr);
        Q.setConnection(&Conn);
        Q.KeepOracleSyntax = true;
        Q.setSql(Sql);
        Q.params().setArraySize(static_cast<std::size_t>(Rows));
        const int NP = Kind == rtDeleted ? 1 : (Kind == rtModified ? N + 1 : N);
        for (int i = 0; i < NP && i < static_cast<int>(Q.params().count()); ++i)
          Q.params()[i].setDataType(i < N ? Fs[i]->dataType() : Fs[0]->dataType());
        T.first();
        if (First > 1) T.moveBy(First - 1);
        int j = 0;
        while (T.recNo() <= Last && !T.eof() && j < Rows) {
          for (int i = 0; i < NP && i < static_cast<int>(Q.params().count()); ++i)
            Q.params()[i].setValue(static_cast<std::size_t>(j), (i < N ? Fs[i] : Fs[0])->value());
          ++j;
          T.next();
        }
        DataTraceSql("FastApplyUpdates " + std::to_string(j) + " rows: " + Sql);
        TTx Tx(&Conn, Pg && Kind == rtInserted);
        Q.execute(j);
        Tx.Commit();
      } catch (const std::exception& E) {
        Ok = false;
        DataTraceLine(K + " : " + Fs[0]->asString() + "..." + E.what(), "Eroare Apply updates");
      }
    }
  }
  return Ok;
}

// --- clones

pf::db::MemTable* TKalvDBTable::MakeClone(bool WithInsertHook) {
  auto C = std::make_unique<pf::db::MemTable>();
  C->cloneCursor(*this, false, true);
  C->setLogChanges(true);
  if (WithInsertHook) C->afterInsert = [this](DataSet* D) { CloneAfterInsert(D); };
  return C.release();
}

pf::db::MemTable* TKalvDBTable::Clone() {
  if (!FClone && active()) FClone.reset(MakeClone(true));
  return FClone.get();
}
pf::db::MemTable* TKalvDBTable::Clone1() {
  if (!FClone1 && active()) FClone1.reset(MakeClone(false));
  return FClone1.get();
}

void TKalvDBTable::SaveStateClone() {
  FCloneAlocat = FClone != nullptr;
  if (FClone) {
    FCloneIndexname = FClone->indexName();
    FCloneFilter = FClone->filter();
    FCloneFiltered = FClone->filtered();
  }
  FClone1Alocat = FClone1 != nullptr;
  if (FClone1) {
    FClone1Indexname = FClone1->indexName();
    FClone1Filter = FClone1->filter();
    FClone1Filtered = FClone1->filtered();
  }
}

void TKalvDBTable::ReleaseClone() {
  FClone.reset();
  FClone1.reset();
}

void TKalvDBTable::RealocaClone() {
  if (FCloneAlocat) Clone();
  if (FClone1Alocat) Clone1();
}

void TKalvDBTable::RestoreStateClone() {
  if (FClone) {
    FClone->setIndexName(FCloneIndexname);
    FClone->setFilter(FCloneFilter);
    FClone->setFiltered(FCloneFiltered);
  }
  if (FClone1) {
    FClone1->setIndexName(FClone1Indexname);
    FClone1->setFilter(FClone1Filter);
    FClone1->setFiltered(FClone1Filtered);
  }
}

// --- support routines

void AutoNumber(TKalvDBTable& T) {
  const std::string Name = T.AutoNumberingFieldName();
  if (Name.empty() || upperCase(Name) == "AUTONUMBERING") return;
  pf::db::Field* F = T.findField(Name);
  if (!F) return;
  const std::string Index = T.indexName();
  const std::string IndexFields = T.indexFieldNames();
  T.setIndexName("");
  const pf::db::Bookmark B = T.getBookmark();
  T.disableControls();
  TFinally Back{[&] {
    try {
      if (!B.empty() && T.bookmarkValid(B)) T.gotoBookmark(B);
    } catch (...) {
    }
    if (!Index.empty()) T.setIndexName(Index);
    else if (!IndexFields.empty()) T.setIndexFieldNames(IndexFields);
    T.enableControls();
  }};
  T.first();
  int Row = 1;
  while (!T.eof()) {
    if (F->isNull() || F->asInteger() != Row) {
      T.edit();
      F->setAsInteger(Row);
      T.post();
    }
    ++Row;
    T.next();
  }
}

void ReopenKeepRecNo(DataSet& D) {
  const int R = D.recNo();
  D.close();
  D.open();
  if (R > 0 && D.recordCount() >= R) D.setRecNo(R);
}

bool AskSaveMasterChanges(TKalvDBTable* Table) {
  auto* M = dynamic_cast<TKalvDBMasterTable*>(Table);
  if (!M) return false;
  if (!M->GlobalChanged()) return true;
  const auto R = AskUser("Obiectul a fost modificat !#Scriem modificarile in baza de date ?", mbYesNoCancel);
  if (R == kMrYes) {
    M->NetPost();
    return true;
  }
  if (R == kMrNo) {
    M->NetCancel();
    return true;
  }
  return false;
}

bool AskCancelMasterChanges(TKalvDBTable* Table) {
  auto* M = dynamic_cast<TKalvDBMasterTable*>(Table);
  if (!M) return false;
  if (!M->GlobalChanged()) {
    M->NetCancel();
    return true;
  }
  std::uint16_t R = kMrYes;
  if (g_AppClosing || M->SkipCancelMess) {
    M->SkipCancelMess = false;
  } else {
    const std::string Text = "Obiectul a fost modificat !#Renunti la modificarile facute ?";
    R = AskUser(Text, mbYesNo);
  }
  if (R != kMrYes) return false;
  M->NetCancel();
  return true;
}

// --- TKalvDBMasterTable -----------------------------------------------------------------------------------------

TKalvDBMasterTable::TKalvDBMasterTable(pf::rtl::Component* AOwner) : TKalvDBTable(AOwner) {}

TKalvDBMasterTable::~TKalvDBMasterTable() {
  FLocalSQLMod.reset();
  for (auto* D : FDetails)
    if (D) D->DetachMaster();
  FDetails.clear();
}

void TKalvDBMasterTable::AddDetail(TKalvDBDetailTable* Value) {
  if (!Value || std::find(FDetails.begin(), FDetails.end(), Value) != FDetails.end()) return;
  FDetails.push_back(Value);
}

void TKalvDBMasterTable::RemoveDetail(std::size_t Index) {
  if (Index >= FDetails.size() || !FDetails[Index]) return;
  FDetails.erase(FDetails.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TKalvDBMasterTable::RemoveDetail(TKalvDBDetailTable* Value) {
  auto It = std::find(FDetails.begin(), FDetails.end(), Value);
  if (Value && It != FDetails.end()) FDetails.erase(It);
}

void TKalvDBMasterTable::ReleaseDetail(std::size_t Index) {
  if (Index >= FDetails.size() || !FDetails[Index]) return;
  TKalvDBDetailTable* D = FDetails[Index];
  FDetails[Index] = nullptr;
  D->DetachMaster();
  delete D;
}

void TKalvDBMasterTable::ReleaseDetail(TKalvDBDetailTable* Value) {
  auto It = std::find(FDetails.begin(), FDetails.end(), Value);
  if (Value && It != FDetails.end()) ReleaseDetail(static_cast<std::size_t>(It - FDetails.begin()));
}

TKalvDBDetailTable* TKalvDBMasterTable::GetDetail(std::size_t Index) const {
  return Index < FDetails.size() ? FDetails[Index] : nullptr;
}

bool TKalvDBMasterTable::GlobalChanged() {
  if (Changed()) return true;
  for (auto* D : FDetails)
    if (D && D->Changed()) return true;
  return false;
}

bool TKalvDBMasterTable::IsEmpty() { return IsEOF() && IsBOF(); }

void TKalvDBMasterTable::OrderDetails() {
  for (std::size_t i = 0; i + 1 < FDetails.size(); ++i) {
    std::size_t Best = i;
    int BestLevel = 0;
    for (std::size_t j = i; j < FDetails.size(); ++j) {
      const int L = FDetails[j] ? FDetails[j]->Level() : -1;
      if (L > BestLevel) {
        Best = j;
        BestLevel = L;
      }
    }
    if (Best != i) {
      TKalvDBDetailTable* D = FDetails[Best];
      FDetails.erase(FDetails.begin() + static_cast<std::ptrdiff_t>(Best));
      FDetails.insert(FDetails.begin() + static_cast<std::ptrdiff_t>(i), D);
    }
  }
}

void TKalvDBMasterTable::OpenDetails() {
  for (auto* D : FDetails) {
    if (!D) continue;
    D->SetPackageName(PackageName());
    D->setConnection(connection());
    D->FOpenForAppend = true;
    TFinally Reset{[D] { D->FOpenForAppend = false; }};
    D->open();
  }
}

void TKalvDBMasterTable::CloseDetails() {
  for (auto* D : FDetails)
    if (D) D->close();
}

void TKalvDBMasterTable::RefreshDetailsClone() {
  for (auto* D : FDetails)
    if (D) D->RefreshClone();
}
void TKalvDBMasterTable::PostDetails() {
  for (auto* D : FDetails)
    if (D) D->NetPost();
}
void TKalvDBMasterTable::CancelDetails() {
  for (auto* D : FDetails)
    if (D) D->NetCancel();
}
void TKalvDBMasterTable::DeleteDetails() {
  for (auto* D : FDetails)
    if (D) D->NetDelete();
}
void TKalvDBMasterTable::LockDetails() {
  for (auto* D : FDetails)
    if (D) D->LockRecord(false);
}
void TKalvDBMasterTable::UnlockDetails() {
  for (auto* D : FDetails)
    if (D) D->UnlockRecord();
}
void TKalvDBMasterTable::EditDetails() {
  for (auto* D : FDetails)
    if (D) D->NetEdit();
}

void TKalvDBMasterTable::RefreshDetails() {
  for (auto* D : FDetails) {
    if (!D || !D->active()) continue;
    try {
      if (!g_OldCommitUpdate && D->changeCount() > 0) D->commitUpdates();
      D->refresh();
    } catch (const std::exception& E) {
      const std::string M = E.what();
      if (pos("Bookmark is not found for dataset", M) == 0) throw;
      DataTraceLine(D->name() + " : " + M, "Eroare RefreshDetails");
    }
  }
}

void TKalvDBMasterTable::ClearDetails() {
  if (!ClearTempsName.empty()) {
    try {
      TTx Tx(connection(), Pg());
      TKalvDBStoredProc P;
      P.setConnection(connection());
      P.SetProcName(QualifyWithOwner(AdminName() + ".", PackageName()) + "." + ClearTempsName);
      P.ExecProc();
      Tx.Commit();
    } catch (const std::exception&) {
    }
    return;
  }
  std::string Text;
  for (auto* D : FDetails)
    if (D) Text += "Delete FROM " + D->TableName() + ";\r";
  if (Text.empty()) return;
  if (auto* C = KalvConnection()) C->ExecuteDirect("Begin\r" + Text + "End;");
}

void TKalvDBMasterTable::ClearTable() {
  ClearDetails();
  TKalvDBTable::ClearTable();
}

void TKalvDBMasterTable::doAfterOpen() {
  OrderDetails();
  OpenDetails();
  TKalvDBTable::doAfterOpen();
  AfterOpenDocument();
}

void TKalvDBMasterTable::doBeforeClose() {
  TKalvDBTable::doBeforeClose();
  CloseDetails();
}

void TKalvDBMasterTable::internalRefresh() {
  if (!g_OldCommitUpdate && changeCount() > 0) commitUpdates();
  TKalvDBTable::internalRefresh();
  RefreshDetails();
}

void TKalvDBMasterTable::AfterOpenDocument() {
  for (auto* D : FDetails)
    if (D) D->AfterOpenDocument();
}

bool TKalvDBMasterTable::GetChanged() { return TKalvDBTable::GetChanged() || NetState() == dsNetInsert; }

bool TKalvDBMasterTable::GetObjectChanged() {
  if (modified()) return true;
  for (auto* D : FDetails)
    if (D && D->ObjectChanged()) return true;
  return false;
}

std::int64_t TKalvDBMasterTable::GetMasterRecord() { return View() ? View()->CrtRecCod() : 0; }

bool TKalvDBMasterTable::IsEOF() { return View() ? View()->IsEof() : eof(); }
bool TKalvDBMasterTable::IsBOF() { return View() ? View()->IsBof() : bof(); }

void TKalvDBMasterTable::SetNetState(TKalvDBNetState Value) {
  const std::string T = upperCase(TableName());
  if (g_EditedTables && Editing(NetState())) {
    const int I = g_EditedTables->indexOf(T);
    if (I >= 0) g_EditedTables->remove(I);
  }
  TKalvDBTable::SetNetState(Value);
  if (g_EditedTables && Editing(Value) && g_EditedTables->indexOf(T) < 0) g_EditedTables->add(T);
}

void TKalvDBMasterTable::Post() {
  if (FInsidePost) pf::db::Query::post();
  else NetPost();
}

void TKalvDBMasterTable::NetEdit() {
  TKalvDBTable::NetEdit();
  EditDetails();
}

void TKalvDBMasterTable::NetRefresh() {
  TKalvDBTable::NetRefresh();
  if (MasterRecord() == 0) return;
  const std::int32_t Cod = fieldCount() > 0 && !fields(0)->isNull() ? fields(0)->asInteger() : 0;
  for (auto* D : FDetails)
    if (D && D->active()) D->MasterChanged(Cod);
}

void TKalvDBMasterTable::Navigate(void (TKalvDBTable::*Step)()) {
  if (g_DataServices.SetBusyCursor) g_DataServices.SetBusyCursor(true);
  TFinally Back{[] {
    if (g_DataServices.SetBusyCursor) g_DataServices.SetBusyCursor(false);
  }};
  (this->*Step)();
}
void TKalvDBMasterTable::NetNext() { Navigate(&TKalvDBTable::NetNext); }
void TKalvDBMasterTable::NetPrev() { Navigate(&TKalvDBTable::NetPrev); }
void TKalvDBMasterTable::NetFirst() { Navigate(&TKalvDBTable::NetFirst); }
void TKalvDBMasterTable::NetLast() { Navigate(&TKalvDBTable::NetLast); }

TLocalSQLMod* TKalvDBMasterTable::LocalSQLMod() {
  if (FLocalSQLMod) return FLocalSQLMod.get();
  FLocalSQLMod = std::make_unique<TLocalSQLMod>();
  FLocalSQLMod->CloneCursor(this, NumeTabla());
  for (auto* D : FDetails) {
    if (!D) continue;
    const auto S = D->state();
    D->disableControls();
    TFinally Back{[D, S] {
      if ((S == pf::db::dsEdit || S == pf::db::dsInsert || S == pf::db::dsSetKey) && D->state() != pf::db::dsEdit &&
          D->state() != pf::db::dsInsert)
        D->edit();
      D->enableControls();
    }};
    if (S == pf::db::dsEdit || S == pf::db::dsInsert) D->post();
    FLocalSQLMod->AddCursor(D, D->NumeTabla());
  }
  return FLocalSQLMod.get();
}

void TKalvDBMasterTable::ResetLocalSQLMod() { FLocalSQLMod.reset(); }

// The document post. On PostgreSQL (and on Oracle through the connection's transaction) the details' and the
// master's write-back, the post procedure, the audit rows and the unlock are one transaction: a failure at any step
// leaves the server as it was, the change logs and the lock as they were, and the document still in insert or edit.
void TKalvDBMasterTable::NetPost() {
  CurrCodeIsLost = false;
  bool CanPost = true;
  if (!g_SkipNetEvents && OnValidatePost) {
    GlobalProcTimeStart("Validate " + name());
    OnValidatePost(this, CanPost);
    GlobalProcTimeStop("Validate " + name());
    GlobalProcTimeStart("ValidExtens " + name());
    ValidateExtensii();
    GlobalProcTimeStop("ValidExtens " + name());
  }
  if (g_PostExtraStep) BuildDebugDump(CanPost, "", nullptr);
  if (!CanPost) pf::rtl::abort();
  if (g_TestNetPost) SaveNetPostSnapshot();
  DataSet* VD = CurrentViewDataset();
  const std::int64_t OldViewCode =
      VD && VD->active() && VD->fieldCount() > 0 && !VD->fields(0)->isNull() ? VD->fields(0)->asLargeInt() : 0;
  const bool WasInsert = NetState() == dsNetInsert;

  FireEvent(BeforeNetPost);
  if (!Editing(NetState())) DataSetError(*this, "Database not in edit/insert mode");

  pf::db::Connection* C = connection();
  if (!C) throw pf::rtl::Exception("DBConnection not initialized!");
  std::vector<TKalvDBTable*> Tables{this};
  for (auto* D : FDetails)
    if (D) {
      Tables.push_back(D);
      D->StateBeforePost = D->NetState();
    }
  const bool WasLocked = FIsLocked;
  const TJournalRows Journal = TakeJournalRows(TableName(), false);
  for (auto* T : Tables) T->DeferCommitUpdates = true;
  TFinally Undefer{[&Tables] {
    for (auto* T : Tables) T->DeferCommitUpdates = false;
  }};
  C->startTransaction();
  try {
    PostDetails();
    {
      FInsidePost = true;
      TFinally Reset{[this] { FInsidePost = false; }};
      pf::db::Query::post();
    }
    NetUpdateRecord();
    PostRecord();
    if (WasLocked) UnlockRecord();
    C->commit();
  } catch (...) {
    try {
      C->rollback();
    } catch (...) {
    }
    FIsLocked = WasLocked;
    RestoreJournalRows(TableName(), Journal);
    for (auto* D : FDetails)
      if (D) D->SetNetState(D->StateBeforePost);
    if (active() && state() == pf::db::dsBrowse) {
      try {
        edit();
      } catch (...) {
      }
    }
    throw;
  }
  // The change logs are forgotten only now that the server has the document.
  for (auto* T : Tables)
    if (T->active() && (Pg() || g_OldCommitUpdate)) T->commitUpdates();

  if (View()) View()->RefreshCrtRecord(LastRecId(), 0);
  SetNetState(dsNetBrowse);
  NetRefresh();
  if (!g_SkipNetEvents && MasterRecord() != 0) FireEvent(AfterNetPost);

  if (g_TestNetPost) CompareNetPostSnapshot();
  CurrCodeIsLost = !WasInsert && VD && VD->active() && VD->fieldCount() > 0 &&
                   (VD->fields(0)->isNull() ? 0 : VD->fields(0)->asLargeInt()) != OldViewCode;
  try {
    const std::string U = upperCase(TableName());
    if (const std::size_t P = pos("TMP_", U); P > 0 && fieldCount() > 0)
      DropServerTextCacheId(U.substr(P + 3, 255), fields(0)->isNull() ? 0 : fields(0)->asLargeInt());
    if (View()) View()->SetMustResetCache(true);
  } catch (...) {
  }
}

// --- snapshot test mode

namespace {
std::string SnapshotFolder() { return ExeSubFolder("NetPOST"); }

void AppendRow(pf::db::MemTable& M, TKalvDBTable& T) {
  for (int i = 0; i < T.fieldCount(); ++i)
    M.appendRecord({T.fields(i)->fieldName(), T.fields(i)->asString().substr(0, 500)});
}

bool SameSnapshotValue(const std::string& A, const std::string& B) {
  if (A == B) return true;
  return (A.empty() && (B == "0" || B == "?")) || (B.empty() && (A == "0" || A == "?"));
}
}  // namespace

void TKalvDBMasterTable::SaveNetPostSnapshot() {
  const std::string Folder = SnapshotFolder();
  {
    auto M = std::make_unique<pf::db::MemTable>();
    M->fieldDefs().add("FN", pf::db::ftString, 50);
    M->fieldDefs().add("FV", pf::db::ftString, 500);
    M->createDataSet();
    AppendRow(*M, *this);
    M->saveToFile(Folder + AfterTmp(TableName()) + ".FDS");
  }
  for (auto* D : FDetails) {
    if (!D || !D->active()) continue;
    pf::db::MemTable M;
    M.fieldDefs().add("FN", pf::db::ftString, 50);
    M.fieldDefs().add("FV", pf::db::ftString, 500);
    M.createDataSet();
    const pf::db::Bookmark B = D->getBookmark();
    D->first();
    while (!D->eof()) {
      AppendRow(M, *D);
      D->next();
    }
    if (!B.empty() && D->bookmarkValid(B)) D->gotoBookmark(B);
    M.saveToFile(Folder + AfterTmp(D->TableName()) + ".FDS");
  }
}

void TKalvDBMasterTable::CompareTable(TKalvDBTable& T, int Kind, pf::db::MemTable& Snap, pf::rtl::StringList& Ignore) {
  const std::string Name = AfterTmp(T.TableName());
  if (T.isEmpty() || Ignore.indexOf(Name + ".IGNORE") >= 0) return;
  Snap.first();
  auto CompareRow = [&] {
    for (int i = 0; i < T.fieldCount(); ++i) {
      if (Snap.eof()) return;
      const std::string Old = Snap.fieldByName("FV").asString();
      Snap.next();
      const std::string Key = Name + "." + T.fields(i)->fieldName();
      if (i < Kind || Ignore.indexOf(Key) >= 0) continue;
      const std::string New = T.fields(i)->asString();
      if (SameSnapshotValue(Old, New)) continue;
      const std::string Text = Key + "#: [" + Old + "] <> [" + New + "]...##IGNORE field?#";
      const auto R = AskUser(Text, mbYesNoCancel);
      if (R == kMrYes) Ignore.add(Key);
      else AddTraceLineForced("ErrValue: " + Key, ": [" + Old + "] <> [" + New + "]");
    }
  };
  if (Kind == 1) {
    CompareRow();
    return;
  }
  T.first();
  while (!T.eof()) {
    CompareRow();
    T.next();
  }
}

void TKalvDBMasterTable::CompareNetPostSnapshot() {
  const std::string Folder = SnapshotFolder();
  const std::string IgnoreFile = Folder + AfterTmp(TableName()) + "_IGNORE.TXT";
  pf::rtl::StringList Ignore;
  Ignore.setSorted(true);
  Ignore.setCaseSensitive(false);
  Ignore.setDuplicates(pf::rtl::Duplicates::Ignore);
  if (std::filesystem::exists(IgnoreFile)) Ignore.loadFromFile(IgnoreFile);
  const int Before = Ignore.count();
  {
    pf::db::MemTable Snap;
    Snap.loadFromFile(Folder + AfterTmp(TableName()) + ".FDS");
    CompareTable(*this, 1, Snap, Ignore);
  }
  for (auto* D : FDetails) {
    if (!D) continue;
    const std::string N = AfterTmp(D->TableName());
    if (N.empty() || pos("INITIAL", N) > 0) continue;
    pf::db::MemTable Snap;
    Snap.loadFromFile(Folder + N + ".FDS");
    CompareTable(*D, 2, Snap, Ignore);
  }
  if (Ignore.count() > Before) Ignore.saveToFile(IgnoreFile);
}

// --- TKalvDBDetailTable -----------------------------------------------------------------------------------------

TKalvDBDetailTable::TKalvDBDetailTable(pf::rtl::Component* AOwner) : TKalvDBTable(AOwner) {}

TKalvDBDetailTable::~TKalvDBDetailTable() {
  if (FMasterTable) FMasterTable->RemoveDetail(this);
}

void TKalvDBDetailTable::SetMasterTable(TKalvDBMasterTable* Value) {
  if (Value == FMasterTable) return;
  if (FMasterTable) FMasterTable->RemoveDetail(this);
  FMasterTable = Value;
  if (Value) Value->AddDetail(this);
}

void TKalvDBDetailTable::MasterChanged(std::int32_t Cod) {
  if (OnMasterChange) OnMasterChange(this, Cod);
}

std::int64_t TKalvDBDetailTable::GetMasterRecord() {
  if (FMasterTable && FMasterTable->active() && FMasterTable->fieldCount() > 0 && !FMasterTable->fields(0)->isNull())
    return FMasterTable->fields(0)->asInteger();
  return -1;
}

std::int32_t TKalvDBDetailTable::NextPKValue() { return --FPKValue; }

void TKalvDBDetailTable::RefreshClone() {
  if (filtered()) setFiltered(false);
  for (pf::db::MemTable* C : {HasClone() ? Clone() : nullptr, Clone1()}) {
    if (!C) continue;
    if (C->filtered()) C->setFiltered(false);
    C->resync();
  }
}

void TKalvDBDetailTable::LoadProcParams() {
  if (FAlreadyLoaded && !g_ReloadDocProcs) return;
  FProcNames[tspCLEAR] = QualifyWithOwner(AdminName() + ".", "SP_CLEARTABLE");
  auto& P = *FSQLProcs[tspCLEAR];
  P.setStoredProcName(FProcNames[tspCLEAR]);
  FAlreadyLoaded = true;
  P.close();
  P.setConnection(connection());
  P.unprepare();
  LoadClearParams();
}

void TKalvDBDetailTable::CheckMasterEditing() {
  if (!Editing(FMasterTable->NetState())) throw EDatabaseError("Master table not in edit/insert mode!");
}

void TKalvDBDetailTable::internalEdit() {
  if (FMasterTable) {
    CheckMasterEditing();
    SetNetState(dsNetEdit);
  }
  TKalvDBTable::internalEdit();
}

void TKalvDBDetailTable::internalInsert(bool append) {
  if (FMasterTable) {
    CheckMasterEditing();
    SetNetState(dsNetInsert);
  }
  TKalvDBTable::internalInsert(append);
}

void TKalvDBDetailTable::FillNewRow(DataSet& Row) {
  if (Row.fieldCount() > 0) Row.fields(0)->setAsInteger(NextPKValue());
  const std::string IndexField = indexFieldNames();
  if (MasterSource && !MasterFields.empty() && !IndexField.empty()) {
    if (pf::db::Field* F = Row.findField(IndexField))
      F->setAsInteger(MasterSource->fieldByName(MasterFields).asInteger());
  }
}

void TKalvDBDetailTable::doAfterInsert() {
  try {
    FillNewRow(*this);
  } catch (...) {
    TKalvDBTable::doAfterInsert();
    throw;
  }
  TKalvDBTable::doAfterInsert();
}

void TKalvDBDetailTable::CloneAfterInsert(DataSet* C) {
  if (C) FillNewRow(*C);
}

void TKalvDBDetailTable::doAfterOpen() {
  TKalvDBTable::doAfterOpen();
  Clone();
}

void TKalvDBDetailTable::doAfterClose() {
  TKalvDBTable::doAfterClose();
  FPKValue = 0;
}

void TKalvDBDetailTable::doBeforeRefresh() {
  TKalvDBTable::doBeforeRefresh();
  SaveStateClone();
  ReleaseClone();
}

void TKalvDBDetailTable::doAfterRefresh() {
  TKalvDBTable::doAfterRefresh();
  RealocaClone();
  RestoreStateClone();
}

void TKalvDBDetailTable::internalRefresh() {
  try {
    TKalvDBTable::internalRefresh();
  } catch (const std::exception&) {
  }
}

void TKalvDBDetailTable::NetEdit() {
  FPKValue = 0;
  SetNetState(dsNetEdit);
}

void TKalvDBDetailTable::NetPost() {
  if (state() == pf::db::dsEdit || state() == pf::db::dsInsert) post();
  AutoNumber(*this);
  SetNetState(dsNetBrowse);
  NetUpdateRecord();
}

void TKalvDBDetailTable::NetCancel() {
  cancel();
  cancelUpdates();
}

void TKalvDBDetailTable::NetRefresh() { ReloadRows(); }

// --- unit start

void ReadDocumentTableMarkers() {
  g_OldCommitUpdate = ExeDirFileExists("OldCommitUpdate.dat", false);
  g_FastApplyUpdates = !ExeDirFileExists("SkipFastApplyUpdates.dat", false);
  g_TestNetPost = ExeDirFileExists("TestNetPost.dat", false);
}

void InitDocumentTables() {
  pf::db::setDefaultFieldClass(pf::db::ftDateTime, [](pf::db::FieldType T, int, int) {
    return std::unique_ptr<pf::db::Field>(std::make_unique<TKVDateTimeField>(T));
  });
  ReadDocumentTableMarkers();
}

// --- designed SQL actions and checks ------------------------------------------------------------------------------

namespace {

bool IsNumberType(pf::db::FieldType T) {
  using namespace pf::db;
  switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
  }
}

bool IsDateType(pf::db::FieldType T) {
  return T == pf::db::ftDate || T == pf::db::ftDateTime || T == pf::db::ftTimeStamp;
}

const char* const kNullDate = " to_date ('01.01.1900','dd.mm.yyyy') ";

std::string NumberText(const pf::db::Field& F) {
  std::string V = F.value().asString();
  if (const std::size_t P = V.find(','); P != std::string::npos) V[P] = '.';
  return V;
}

std::string DateText(pf::rtl::DateTime D) {
  int Y, M, Dd, H, N, S, Ms;
  pf::rtl::decodeDateTime(D, Y, M, Dd, H, N, S, Ms);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%02d.%02d.%04d %02d:%02d", Dd, M, Y, H, N);
  return Buf;
}

// Replaces every occurrence of What (any case) in S by With.
std::string ReplaceAllText(const std::string& S, const std::string& What, const std::string& With) {
  return stringReplace(S, What, With, rfReplaceAll | rfIgnoreCase);
}

bool LessText(const std::string& A, const std::string& B) { return compareText(A, B) < 0; }

}  // namespace

std::string SqlValueText(const pf::db::Field& F) {
  if (IsNumberType(F.dataType())) return F.isNull() ? std::string("0") : NumberText(F);
  if (IsDateType(F.dataType()))
    return F.isNull() ? std::string(kNullDate)
                      : " " + SqlToDateFunc() + "('" + DateText(F.asDateTime()) + "', 'DD.MM.YYYY hh24:mi') ";
  return quotedStr(F.asString());
}

std::string TKalvDBMasterTable::ExpandUserPlaceholders(const std::string& Text) {
  std::string R = TrimBoth(Text);
  R = ReplaceAllText(R, "<USER_ID>", std::to_string(g_UserCode));
  return ReplaceAllText(R, "<USER_GROUP>", std::to_string(g_UserGroup));
}

void TKalvDBMasterTable::ResetReplaceFldList() { FReplaceFldList.reset(); }

const std::map<std::string, TKalvDBMasterTable::TReplaceEntry>& TKalvDBMasterTable::ReplaceFldList() {
  if (FReplaceFldList) return *FReplaceFldList;
  FReplaceFldList = std::make_unique<std::map<std::string, TReplaceEntry>>();
  TKalvDBSQLTable* Actions = GetHostActionsTable(0);
  pf::db::MemTable* A = Actions && Actions->active() ? Actions->Clone() : nullptr;
  if (!A) return *FReplaceFldList;
  A->setRange({TipDocTbl, 2}, {TipDocTbl, 2});
  TFinally Cancel{[A] { A->cancelRange(); }};
  for (A->first(); !A->eof(); A->next()) FilterFieldsToReplaceFldList(ExpandUserPlaceholders(A->fields(5)->asString()));
  return *FReplaceFldList;
}

void TKalvDBMasterTable::FilterFieldsToReplaceFldList(const std::string& SQL) {
  if (!FReplaceFldList) FReplaceFldList = std::make_unique<std::map<std::string, TReplaceEntry>>();
  std::string S = upperCase(SQL);
  if (const std::size_t P = S.find("<>"); P != std::string::npos) S.replace(P, 2, "{!}");
  markStart = "<";
  markStop = ">";
  if (S.find("<<") != std::string::npos) {
    markStart = "<<";
    markStop = ">>";
  }
  for (;;) {
    const std::string T = CutBetween(S, markStart, markStop);
    if (T.empty()) break;
    const std::size_t Dot = T.find('.');
    if (Dot == std::string::npos) continue;
    const std::string Table = T.substr(0, Dot);
    const std::string Field = T.substr(Dot + 1, 255);
    if (Table.empty() || Field.empty()) continue;
    TKalvDBTable* Found = nullptr;
    if (Table == NumeTabla()) Found = this;
    else
      for (auto* D : FDetails)
        if (D && D->NumeTabla() == Table) {
          Found = D;
          break;
        }
    if (!Found) continue;
    TReplaceEntry& E = (*FReplaceFldList)[std::to_string(reinterpret_cast<std::uintptr_t>(Found))];
    E.Table = Found;
    auto It = std::lower_bound(E.Fields.begin(), E.Fields.end(), Field, LessText);
    if (It == E.Fields.end() || !sameText(*It, Field)) E.Fields.insert(It, Field);
  }
}

std::string TKalvDBMasterTable::ExpandMarkers(const std::string& Text, pf::db::Params* Bound) {
  std::string R = Text;
  for (const auto& [Key, E] : ReplaceFldList()) {
    try {
      const std::string Prefix = "<" + E.Table->NumeTabla() + ".";
      for (const auto& F : E.Fields) {
        const std::string M = Prefix + F + ">";
        const pf::db::Field& Fl = E.Table->fieldByName(F);
        std::string V;
        if (Bound) {
          const std::string Name = "KVZ_P" + std::to_string(Bound->count());
          pf::db::Param& P = Bound->add(Name, Fl.dataType());
          if (IsNumberType(Fl.dataType()) && Fl.isNull()) P.setValue(0);
          else if (IsDateType(Fl.dataType()) && Fl.isNull()) P.setValue(pf::rtl::encodeDate(1900, 1, 1));
          else P.setValue(Fl.value());
          V = ":" + Name;
        } else {
          V = SqlValueText(Fl);
        }
        R = ReplaceAllText(R, "<" + M + ">", V);
        R = ReplaceAllText(R, M, V);
      }
    } catch (const std::exception&) {
      // a table whose field is missing keeps its markers
    }
  }
  std::string U = upperCase(R);
  for (;;) {
    const std::size_t Open = U.find('['), Close = U.find(']');
    if (Open == std::string::npos || Close == std::string::npos) break;
    const std::string Q = Close > Open ? U.substr(Open + 1, Close - Open - 1) : std::string();
    if (Q.empty()) throw EDatabaseError("Empty local query");
    LocalSQLMod()->RunSql(Q, false);
    pf::db::Query& Res = LocalSQLMod()->Query();
    const std::int64_t V = Res.isEmpty() || Res.fields(0)->isNull() ? 0 : Res.fields(0)->asLargeInt();
    U.replace(U.find("[" + Q + "]"), Q.size() + 2, std::to_string(V));
    R = U;
  }
  return R;
}

std::string TKalvDBMasterTable::ExpandFieldMarkers(const std::string& Text) { return ExpandMarkers(Text, nullptr); }

bool TKalvDBMasterTable::CheckMandatory(TKalvDBTable* T, const std::string& Label, pf::db::DataSet& Structure,
                                        pf::rtl::StringList& Messages) {
  if (!T) return true;
  Messages.clear();
  const std::string Name = AfterTmp(T->TableName());
  auto* Index = dynamic_cast<pf::db::CustomMemData*>(&Structure);
  auto CheckRow = [&] {
    for (int i = 2; i < T->fieldCount(); ++i) {
      pf::db::Field* F = T->fields(i);
      const bool Found = Index ? Index->findKey({Name, upperCase(F->fieldName())})
                               : Structure.locate(Structure.fields(0)->fieldName() + ";" +
                                                      Structure.fields(1)->fieldName(),
                                                  {Name, upperCase(F->fieldName())});
      if (!Found || Structure.fieldByName("Obligatoriu").asInteger() != 1) continue;
      const std::string Caption = Structure.fieldByName("Caption").asString();
      if (Structure.fieldByName("Tip").asString() == "D") {
        if (F->isNull() || F->asFloat() == 0) Messages.add(Caption);
      } else if (F->asString().empty()) {
        Messages.add(Caption);
      }
    }
  };
  if (T == this) {
    CheckRow();
  } else {
    if (T->state() == pf::db::dsEdit || T->state() == pf::db::dsInsert) T->post();
    for (T->first(); !T->eof(); T->next()) CheckRow();
  }
  if (Messages.count() == 0) return true;
  std::string Text = Label + "( " + Name + " ) " + "``Nu ai completat campurile:" + "\r\n";
  for (int i = 0; i < Messages.count(); ++i) Text += Messages[i] + (i + 1 < Messages.count() ? "\r\n" : "");
  DataShowInfoVer(Text, "Error: ExtensionValidate", "", 0, 0);
  return false;
}

bool TKalvDBMasterTable::RunCheckRange(int Kind, int Step, pf::rtl::StringList& Messages) {
  Messages.clear();
  TKalvDBSQLTable* Actions = GetHostActionsTable(0);
  pf::db::MemTable* A = Actions && Actions->active() ? Actions->Clone() : nullptr;
  if (!A) return true;
  auto AddRows = [&](pf::db::DataSet& Res, const std::string& Template) {
    for (Res.first(); !Res.eof(); Res.next()) {
      std::string M = Template;
      for (int c = 0; c < Res.fieldCount(); ++c)
        M = ReplaceAllText(M, "<" + Res.fields(c)->fieldName() + ">", Res.fields(c)->asString());
      Messages.add(M);
    }
  };
  auto RunRange = [&] {
    A->setRange({TipDocTbl, Kind, Step}, {TipDocTbl, Kind, Step});
    TFinally Cancel{[A] { A->cancelRange(); }};
    for (A->first(); !A->eof(); A->next()) {
      const std::string Sql = ExpandUserPlaceholders(A->fields(5)->asString());
      if (Sql.empty()) continue;
      const std::string Template = A->fields(6)->asString();
      if (Kind == 1) {
        LocalSQLMod()->RunSql(Sql, false);
        AddRows(LocalSQLMod()->Query(), Template);
      } else {
        AddRows(*OpenDesignedSql(Sql), Template);
      }
    }
  };
  if (Kind == 1) {
    RunRange();
  } else {
    for (const auto& [Key, E] : ReplaceFldList()) {
      if (E.Table == this) {
        RunRange();
        continue;
      }
      E.Table->disableControls();
      TFinally Enable{[&E] { E.Table->enableControls(); }};
      for (E.Table->first(); !E.Table->eof(); E.Table->next()) RunRange();
    }
  }
  if (Messages.count() == 0) return true;
  std::string T = "\r\n";
  for (int i = 0; i < Messages.count(); ++i) T += Messages[i] + (i + 1 < Messages.count() ? "\r\n" : "");
  if (Step == 1) return DataShowInfoVer(T, "Warning!", "", 2, 0) == 1;
  DataShowInfoVer(T, "Error!", "", 0, 0);
  return false;
}

void TKalvDBMasterTable::ValidateExtensii() {
  ResetLocalSQLMod();
  bool Invalid = false;
  pf::rtl::StringList Messages;
  Messages.setSorted(true);
  Messages.setDuplicates(pf::rtl::Duplicates::Ignore);
  DataSet* Structure = GetHostStructureTable(0);
  if (!Structure) return;
  try {
    if (TipDocTbl < 1001) {
      Invalid |= !CheckMandatory(TblExtensie(), "EXTMaster: ", *Structure, Messages);
      Invalid |= !CheckMandatory(TblExtensieSec(), "EXTMaster: ", *Structure, Messages);
      for (auto* D : FDetails)
        if (D && D->active()) {
          Invalid |= !CheckMandatory(D->TblExtensie(), "EXTDetail: ", *Structure, Messages);
          Invalid |= !CheckMandatory(D->TblExtensieSec(), "EXTDetail: ", *Structure, Messages);
        }
    } else {
      Invalid |= !CheckMandatory(this, "Master: ", *Structure, Messages);
      for (auto* D : FDetails)
        if (D && D->active()) Invalid |= !CheckMandatory(D, "Detail: ", *Structure, Messages);
    }
  } catch (const std::exception&) {
    DataShowMessage("ExtensionValidate error...", "", mtError);
  }
  DataSet* Types = GetHostDocTypesTable(0);
  if (!Invalid && Types && Types->active() && Types->fieldCount() > 0 &&
      Types->locate(Types->fields(0)->fieldName(), pf::rtl::Value(TipDocTbl))) {
    for (const auto& [Kind, Step] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}})
      if (!RunCheckRange(Kind, Step, Messages)) {
        Invalid = true;
        break;
      }
  }
  if (Invalid) pf::rtl::abort();
}

// --- debug dump ---------------------------------------------------------------------------------------------------

void TKalvDBMasterTable::BuildDebugDump(bool CanPost, const std::string& Moment, pf::rtl::StringList* Target) {
  if (!Target) {
    if (!g_MsgStackOpen) ShowMsgHolder();
    if (!g_MsgStackOpen) return;
  }
  auto Out = [Target](const std::string& Line) {
    if (Target) Target->add(Line);
    else AddTraceLineForced(Line, "");
  };
  Out("<BEGIN DEBUG");
  if (!Moment.empty()) Out("Moment: " + Moment);
  Out("EditClass: " + (View() ? View()->EditClassName() : std::string()));
  if (owner())
    Out("Modul: " + owner()->name() + " (" + owner()->className() + ")  Tag: " + std::to_string(owner()->tag()));
  else
    Out("Modul: -  Tag: " + std::to_string(tag()));
  Out("Master: " + name() + " (" + TableName() + ")");
  Out("AnLuna lucru: " + (g_GetWorkMonthText ? g_GetWorkMonthText() : std::string("-")));
  Out("Data: " + pf::rtl::dateTimeToStr(pf::rtl::now()) + "  CanPost: " + (CanPost ? "True" : "False"));
  Out("<BEGIN TABLES");
  std::vector<TKalvDBTable*> Tables;
  if (owner()) {
    for (pf::rtl::Component* C : owner()->componentList())
      if (auto* T = dynamic_cast<TKalvDBTable*>(C)) Tables.push_back(T);
  } else {
    Tables.push_back(this);
    for (auto* D : FDetails)
      if (D) Tables.push_back(D);
  }
  for (TKalvDBTable* T : Tables) {
    Out("<TABLE name=\"" + T->name() + "\" tablename=\"" + T->TableName() + "\" class=\"" + T->className() +
        "\" active=\"" + (T->active() ? "True" : "False") + "\"");
    const auto S = T->state();
    if (T->active() && (S == pf::db::dsEdit || S == pf::db::dsInsert || S == pf::db::dsSetKey)) {
      Out(S == pf::db::dsInsert ? "<ROW IN EDIT state=\"dsInsert\"" : "<ROW IN EDIT state=\"dsEdit\"");
      for (int i = 0; i < T->fieldCount(); ++i) {
        pf::db::Field* F = T->fields(i);
        Out("  " + F->fieldName() + "=" + (F->isNull() ? std::string("<NULL>") : F->asString()));
      }
      Out("END ROW>");
    }
    if (T->active()) {
      try {
        Out(T->Clone()->saveToXml());
      } catch (const std::exception& E) {
        Out(std::string("(XML indisponibil: ") + E.what() + ")");
      }
    }
    Out("END TABLE>");
  }
  Out("END TABLES>");
  Out("<BEGIN CONST");
  Out(g_MsgStackOpen && g_MsgHolder ? g_MsgHolder->KMemo.text()
                                    : std::string("(stiva nu e deschisa - constantele citite nu sunt disponibile)"));
  Out("END CONST>");
  Out("END DEBUG>");
}

void TKalvDBMasterTable::SaveDebugDump(const std::string& Moment, const std::string& FileName) {
  if (!active()) return;
  try {
    pf::rtl::StringList L;
    BuildDebugDump(true, Moment, &L);
    L.saveToFile(ExeSubFolder("Mesaje") + FileName);
  } catch (const std::exception& E) {
    DataTraceLine(std::string("Export de depanare in fisier esuat: ") + E.what(), "");
  }
}

// --- designed actions ----------------------------------------------------------------------------------------------

std::unique_ptr<TKalvDBSQLTable> TKalvDBMasterTable::OpenDesignedSql(const std::string& Sql) {
  // The document's values travel as bound parameters: the text is sent as one statement.
  pf::db::Params Bound;
  const std::string Text = ExpandMarkers(Sql, &Bound);
  auto Q = std::make_unique<TKalvDBSQLTable>(nullptr);
  Q->setConnection(g_CurrentConnection);
  Q->setSql(Text);
  for (const auto& P : Bound)
    if (pf::db::Param* Q1 = Q->params().findParam(P.name())) {
      Q1->setDataType(P.dataType());
      Q1->setValue(P.value());
    }
  Q->open();
  return Q;
}

bool TKalvDBMasterTable::TestSQLValidare(TKalvDBSQLTable* A) {
  if (!A || !A->active() || A->fieldCount() < 7) return false;
  const int Kind = A->fields(2)->asInteger();
  const int Step = A->fields(3)->asInteger();
  bool Passed = false;
  if (Kind == 1) {
    if (Step < 1 || Step > 3) return false;
    const std::string S = upperCase(ExpandUserPlaceholders(A->fields(5)->asString()));
    if (S.find("COALESCE") != std::string::npos) {
      DataShowMessage("Foloseste comparatia cu NULL in loc de COALESCE...", "", mtError);
      return false;
    }
    if (S.find("NVL") != std::string::npos) {
      DataShowMessage("Foloseste comparatia cu NULL in loc de NVL...", "", mtError);
      return false;
    }
    if (!S.empty()) {
      LocalSQLMod()->RunSql(S, false);
      Passed = true;
    }
  } else {
    if (Step < 1 || Step > 4) return false;
    const std::string T = TrimBoth(A->fields(5)->asString());
    std::string S = stringReplace(T, "\xEF\xBB\xBF", "", rfReplaceAll);
    if (S != T) {
      A->edit();
      A->fields(5)->setAsString(S);
      A->post();
    }
    S = ExpandUserPlaceholders(S);
    FilterFieldsToReplaceFldList(S);
    if (!S.empty()) {
      // each entry's values in turn (the markers of every table are filled at once)
      const std::size_t Entries = ReplaceFldList().size();
      for (std::size_t i = 0; i < std::max<std::size_t>(Entries, 1); ++i) OpenDesignedSql(S);
      Passed = true;
    } else if (Step == 4) {
      DataShowMessage("SQL fara \"Select\"...", "SQL import linii", mtError);
      return false;
    }
  }
  if (Passed) DataShowMessage(" SQL OK!", "Nu sunt erori...", mtInformation);
  return Passed;
}

pf::db::MemTable* TKalvDBMasterTable::CursorFromDesignSQL(int aActionID, std::string& Mesaj) {
  ResetLocalSQLMod();
  auto Result = std::make_unique<pf::db::MemTable>();
  Mesaj = "?";
  TKalvDBSQLTable* A = GetHostActionsTable(0);
  if (!A || !A->active()) return Result.release();
  auto Append = [&Result](pf::db::DataSet& Q) {
    for (Q.first(); !Q.eof(); Q.next()) {
      Result->append();
      for (int c = 0; c < Q.fieldCount() && c < Result->fieldCount(); ++c) Result->fields(c)->setValue(Q.fields(c)->value());
      Result->post();
    }
  };
  auto Shape = [&Result](pf::db::DataSet& Q) {
    Result->fieldDefs().clear();
    for (int c = 0; c < Q.fieldCount(); ++c) {
      pf::db::Field* F = Q.fields(c);
      Result->fieldDefs().add(F->fieldName(), F->dataType(), F->size());
    }
    Result->createDataSet();
    for (int c = 0; c < Result->fieldCount(); ++c) Result->fields(c)->setReadOnly(false);
  };
  A->setRange({TipDocTbl}, {TipDocTbl});
  TFinally Cancel{[A] { A->cancelRange(); }};
  for (A->first(); !A->eof(); A->next()) {
    if (A->fields(4)->asInteger() != aActionID) continue;
    const std::string S = ExpandUserPlaceholders(upperCase(A->fields(5)->asString()));
    Mesaj = A->fields(6)->asString();
    if (S.empty()) continue;
    if (A->fields(2)->asInteger() == 1) {
      LocalSQLMod()->RunSql(S, false);
      if (Result->active()) Result->close();
      Shape(LocalSQLMod()->Query());
      Append(LocalSQLMod()->Query());
      continue;
    }
    bool UsesMain = false;
    if (MainDetail) {
      if (TipDocTbl <= 1000)
        UsesMain = S.find("<" + upperCase(MainDetail->name()) + ".") != std::string::npos ||
                   (MainDetail->TblExtensie() &&
                    S.find("<" + upperCase(MainDetail->TblExtensie()->name()) + ".") != std::string::npos);
      else
        UsesMain = S.find("<" + MainDetail->NumeTabla() + ".") != std::string::npos;
    }
    auto RunOnServer = [&] {
      auto Q = OpenDesignedSql(S);
      if (!Result->active()) Shape(*Q);
      Append(*Q);
    };
    if (!UsesMain) {
      RunOnServer();
      continue;
    }
    MainDetail->disableControls();
    TFinally Enable{[this] { MainDetail->enableControls(); }};
    for (MainDetail->first(); !MainDetail->eof(); MainDetail->next()) {
      if (TipDocTbl < 1000 && MainDetail->TblExtensie() && MainDetail->fieldCount() > 0)
        MainDetail->TblExtensie()->locate(MainDetail->TblExtensie()->fields(0)->fieldName(),
                                          MainDetail->fields(0)->value());
      RunOnServer();
    }
  }
  return Result.release();
}
