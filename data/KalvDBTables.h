#pragma once
// Document tables. A document (a header with its lines) is edited through work tables of the owner schema
// ("TMP_..."): a server procedure of the document's package fills them, the table reads them with "SELECT * FROM",
// the user changes rows in the client's change log, the changes are written back and another procedure posts the
// work tables into the real ones. Around that the table keeps a network state and a server lock on the document.
//
// On PostgreSQL a master's post is one server transaction: the write-back of every table, the post procedure, the
// audit rows and the unlock either all happen or none does; the change logs are forgotten only after the commit.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBSQLTable.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "pf/db/fielddefs.h"
#include "pf/db/memtable.h"
#include "pf/db/query.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/events.h"

class TKalvDBTable;
class TKalvDBMasterTable;
class TKalvDBDetailTable;
class TLocalSQLMod;

enum TKalvDBNetState : std::uint8_t { dsNetInsert, dsNetEdit, dsNetBrowse, dsNetInactive };
enum TKalvDBTableSPTypes : std::uint8_t { tspGOTO, tspCLEAR, tspLOCK, tspDELETE, tspINSERT, tspPOST };
inline constexpr int KalvDBTableSPCount = 6;

struct TKalvDBTableSPStruc {
  const char* SPName;
  int SPParamCount;
};
// Base names and parameter counts of the six procedures of a document package, in TKalvDBTableSPTypes order.
extern const std::array<TKalvDBTableSPStruc, KalvDBTableSPCount> KalvDBTableSPs;

enum TKalvDBEditOperations : std::uint8_t { eoAdd, eoAddChild, eoView, eoEdit, eoDelete };
using TKalvDBEditMode = std::uint8_t;  // bit set of 1 << TKalvDBEditOperations

// The fields a host adds at open (kept in the client's cache only).
class TFieldDefList : public pf::db::FieldDefs {
public:
  void AddField(const std::string& FieldName, pf::db::FieldType FieldType, int Size, int Precision);
};

// What a table needs of the data view it follows (the view properties implement it).
class IKalvDBTableView {
public:
  virtual ~IKalvDBTableView() = default;
  // The record code of the view's current row.
  virtual std::int64_t CrtRecCod() = 0;
  virtual pf::db::DataSet* ViewDataset() = 0;
  // The document's server package (from the view definition).
  virtual std::string PackageName() = 0;
  virtual void RefreshCrtRecord(std::int64_t RecId, int Mode) = 0;
  virtual bool IsEof() = 0;
  virtual bool IsBof() = 0;
  virtual pf::rtl::Component* EditForm() = 0;
  virtual std::uint32_t FormIdent() = 0;
  virtual void SetMustResetCache(bool Value) = 0;
  // The class name of the edit form of the view's definition; empty without one.
  virtual std::string EditClassName() { return {}; }
};

// The date-time field of every date-time column: a zero date is stored as NULL.
class TKVDateTimeField : public pf::db::DateTimeField {
public:
  explicit TKVDateTimeField(pf::db::FieldType Type = pf::db::ftDateTime) : pf::db::DateTimeField(Type) {}
  // A zero date clears the field; a browsing dataset is put into edit first.
  void SetAsDateTime(pf::rtl::DateTime Value);

protected:
  pf::rtl::Value coerce(const pf::rtl::Value& v) const override;
};

// Process-wide switches of the document tables, set once at start from marker files beside the program.
extern bool g_OldCommitUpdate;   // "OldCommitUpdate.dat" exists
extern bool g_FastApplyUpdates;  // "SkipFastApplyUpdates.dat" does not exist
extern bool g_TestNetPost;       // "TestNetPost.dat" exists
// Set by a host program only.
extern bool g_SkipNetEvents;
extern std::function<std::string()> g_GetWorkMonthText;
extern pf::rtl::StringList* g_EditedTables;
// Rows per array statement of the fast write-back.
int FastApplyBatchSize();

using TNetStateChangeEvent = pf::rtl::Event<TKalvDBTable* /*Sender*/, TKalvDBNetState /*Old*/, TKalvDBNetState /*New*/>;
using TRemotePostRecord = std::function<void(TKalvDBTable* Sender, TKalvDBStoredProc* Proc, std::int32_t& LastID)>;
using TRemoteRefreshRecord = std::function<void(TKalvDBTable* Sender, std::int32_t LastID)>;
using TKalvDBAddFieldsEvent = std::function<void(TFieldDefList& FieldList)>;
using TKalvDBTableNotify = pf::rtl::Event<TKalvDBTable* /*Sender*/>;

// A server error raised by a document's post procedure, marked so that the exception handler words a lock
// conflict as a failed post (the mark travels with the exception, not in a process-wide flag).
class EKalvPostError : public pf::db::EServerError {
public:
  explicit EKalvPostError(const pf::db::EServerError& E) : pf::db::EServerError(E) {}
};

class TKalvDBTable : public pf::db::Query {
  friend class TKalvDBMasterTable;

public:
  explicit TKalvDBTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBTable() override;
  std::string className() const override { return "TKalvDBTable"; }

  // --- properties
  const std::string& TableName() const { return FTableName; }
  void SetTableName(const std::string& Value) { FTableName = Value; FNumeTablaCached = false; }
  // The table name without its qualifier and "TMP_" prefix; empty for a table that is not a work table.
  const std::string& NumeTabla();
  TKalvDBNetState NetState() const { return FNetState; }
  virtual void SetNetState(TKalvDBNetState Value);
  int Level() const;
  void SetLevel(int Value) { FLevel = Value; }
  const std::string& PackageName() const { return FPackageName; }
  void SetPackageName(const std::string& Value) { FPackageName = Value; }
  bool IsLocked() const { return FIsLocked; }
  std::int32_t LastRecId() const { return FLastRecId; }
  int MaxCachedChanges = 0;
  TKalvDBEditMode EditMode = 0;
  bool ModuleOpen = false;
  int TableID = 0;
  bool AutoNumbering() const { return FAutoNumbering; }
  void SetAutoNumbering(bool Value);
  const std::string& AutoNumberingFieldName() const { return FAutoNumberingFieldName; }
  void SetAutoNumberingFieldName(const std::string& Value);

  // The view the table follows: a component implementing IKalvDBTableView, else "Dataset is not a
  // TKalvDBDataViewProps!". Null keeps the old view.
  void SetCurrentView(pf::rtl::Component* Value);
  pf::rtl::Component* CurrentView() const { return FCurrentView; }
  IKalvDBTableView* View() const { return FView; }
  pf::db::DataSet* CurrentViewDataset() const { return FCurrentViewDataset; }
  void ClearCurrentView();
  std::uint32_t ParentFormIdent() const { return FView ? FView->FormIdent() : 1; }
  pf::rtl::Component* CurrentEditForm() const { return FView ? FView->EditForm() : nullptr; }

  TKalvDBTable* TblExtensie() const { return FTblExtensie; }
  void SetTblExtensie(TKalvDBTable* Value);
  TKalvDBTable* TblExtensieSec() const { return FTblExtensieSec; }
  void SetTblExtensieSec(TKalvDBTable* Value);

  std::string GetStoredProcName(TKalvDBTableSPTypes Index) const;
  void SetStoredProcName(TKalvDBTableSPTypes Index, const std::string& Value);
  TKalvDBStoredProc& StoredProc(TKalvDBTableSPTypes Index) { return *FSQLProcs[Index]; }

  bool Changed() { return GetChanged(); }
  bool ObjectChanged() { return GetObjectChanged(); }
  std::int64_t MasterRecord() { return GetMasterRecord(); }

  // --- events
  TKalvDBAddFieldsEvent OnAddFields;
  TKalvDBTableNotify OnCreateIndex;
  TNetStateChangeEvent OnNetStateChange;
  TKalvDBTableNotify BeforeNetRefresh, AfterNetRefresh, BeforeNetEdit, AfterNetEdit, BeforeNetPost, AfterNetPost,
      BeforeNetDelete, AfterNetDelete, BeforeNetCancel, AfterNetCancel, BeforeNetAppend, AfterNetAppend;
  TRemotePostRecord OnRemotePostRecord;
  TRemoteRefreshRecord OnRemoteRefreshRecord;

  bool isCustomTable = false;
  bool inNetRefresh = false;
  bool SkipLockRecord = false;
  bool RemotePostRecord = false;
  std::int32_t TipDocTbl = 0;

  // --- network operations
  virtual void NetEdit();
  virtual void NetPost();
  virtual void NetDelete();
  virtual void NetCancel();
  virtual void NetAppend();
  virtual void NetNext();
  virtual void NetPrev();
  virtual void NetFirst();
  virtual void NetLast();
  virtual void NetRefresh();
  virtual void LockRecord(bool FakeLock);
  virtual void UnlockRecord();
  virtual void DeleteRecord();
  virtual void PostRecord();
  virtual void NewRecord();
  virtual void ClearTable();
  virtual void NetUpdateRecord();
  virtual void FinishPendingEdit();
  virtual bool IsEOF();
  virtual bool IsBOF();
  virtual void LoadProcParams();
  virtual void AfterOpenDocument() {}
  void OpenForAppend();

  // --- clones of the cursor that survive a refresh (detail tables)
  pf::db::MemTable* Clone();
  pf::db::MemTable* Clone1();
  bool HasClone() const { return FClone != nullptr; }
  bool HasClone1() const { return FClone1 != nullptr; }
  void SaveStateClone();
  void ReleaseClone();
  void RealocaClone();
  void RestoreStateClone();
  std::string FCloneIndexname, FCloneFilter, FClone1Indexname, FClone1Filter;
  bool FCloneFiltered = false, FClone1Filtered = false, FCloneAlocat = false, FClone1Alocat = false;

  // The reconcile handler of the platform's apply.
  // The reconcile handler of the platform's apply: the refused row stays in the change log with the user's values
  // and the box names the row by its first field.
  void ApplyUpdatesError(pf::db::DataSet* DataSet, pf::db::EDatabaseError& E, pf::db::UpdateKind Kind,
                         pf::db::ReconcileAction& Action, const pf::db::CustomMemData::Change& Row);

  // --- support of the whole-document post (PostgreSQL): while set, NetUpdateRecord leaves the change log for
  // the caller to forget after its commit, and the caller's transaction carries every statement.
  bool DeferCommitUpdates = false;

protected:
  void doBeforeOpen() override;
  void doAfterOpen() override;
  void doAfterClose() override;
  void doAfterPost() override;
  void checkActive() const override;
  void preprocessSql(std::string& Text) override;

  virtual void BeforeOpenTable() {}
  virtual void AfterOpenTable() {}
  virtual void CloneAfterInsert(pf::db::DataSet*) {}
  virtual void LoadGotoParams();
  virtual void LoadClearParams();
  virtual void LoadLockParams();
  virtual void LoadInsertParams();
  virtual void LoadDeleteParams();
  virtual void LoadPostParams();
  virtual bool GetChanged();
  virtual bool GetObjectChanged();
  virtual std::int64_t GetMasterRecord() { return -1; }
  virtual void DoPostDetails() {}
  virtual void DoDeleteDetails() {}
  virtual void DoCancelDetails() {}
  virtual void DoLockDetails() {}
  virtual void DoUnlockDetails() {}

  void FireEvent(const TKalvDBTableNotify& E, bool Always = false);
  // The platform's refresh; the work table holds another document now, so a current row that is gone is no error.
  void ReloadRows();
  bool Pg() const;
  TKalvSQLConnection* KalvConnection() const;
  std::string AdminName() const;
  // The name under which the lock functions know this table.
  std::string LockName();
  void PrepareProc(TKalvDBTableSPTypes Index);
  bool FastApplyPath();

  bool inAppend = false;
  bool FIsLocked = false;
  bool FInsidePost = false;
  bool FOpenForAppend = false;
  bool FAlreadyLoaded = false;
  std::int32_t FLastRecId = 0;
  std::array<std::unique_ptr<TKalvDBStoredProc>, KalvDBTableSPCount> FSQLProcs;
  std::array<std::string, KalvDBTableSPCount> FProcNames;

private:
  pf::db::MemTable* MakeClone(bool WithInsertHook);

  TKalvDBNetState FNetState = dsNetInactive;
  int FLevel = -1;
  std::string FPackageName;
  bool FAutoNumbering = false;
  std::string FAutoNumberingFieldName = "AutoNumbering";
  pf::rtl::Component* FCurrentView = nullptr;
  IKalvDBTableView* FView = nullptr;
  pf::db::DataSet* FCurrentViewDataset = nullptr;
  TKalvDBTable* FTblExtensie = nullptr;
  TKalvDBTable* FTblExtensieSec = nullptr;
  std::string FTableName;
  std::string FNumeTabla;
  bool FNumeTablaCached = false;
  std::unique_ptr<pf::db::MemTable> FClone, FClone1;
  std::unique_ptr<TFieldDefList> FExtraFields;
};

class TKalvDBMasterTable : public TKalvDBTable {
public:
  explicit TKalvDBMasterTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBMasterTable() override;
  std::string className() const override { return "TKalvDBMasterTable"; }

  pf::rtl::Event<TKalvDBMasterTable* /*Sender*/, bool& /*CanPost*/> OnValidatePost;
  std::string ClearTempsName;
  TKalvDBDetailTable* MainDetail = nullptr;
  bool CurrCodeIsLost = false;
  bool SkipCancelMess = false;

  void AddDetail(TKalvDBDetailTable* Value);
  void RemoveDetail(std::size_t Index);
  void RemoveDetail(TKalvDBDetailTable* Value);
  void ReleaseDetail(std::size_t Index);
  void ReleaseDetail(TKalvDBDetailTable* Value);
  TKalvDBDetailTable* GetDetail(std::size_t Index) const;
  int DetailCount() const { return static_cast<int>(FDetails.size()); }
  bool GlobalChanged();
  bool IsEmpty();

  void OpenDetails();
  void CloseDetails();
  void RefreshDetailsClone();
  void PostDetails();
  void CancelDetails();
  void DeleteDetails();
  void LockDetails();
  void UnlockDetails();
  void ClearDetails();
  void RefreshDetails();
  void EditDetails();

  // The platform's post: the whole network post unless it runs inside NetPost.
  void Post();

  // Designed SQL actions: the local SQL module over the document's rows.
  TLocalSQLMod* LocalSQLMod();
  void ResetLocalSQLMod();
  // "<USER_ID>" and "<USER_GROUP>" filled, the text trimmed.
  std::string ExpandUserPlaceholders(const std::string& Text);
  // The fields that the server checks of the document type mark, per table of the document.
  struct TReplaceEntry {
    TKalvDBTable* Table = nullptr;
    std::vector<std::string> Fields;  // sorted, ignoring case, no duplicates
  };
  const std::map<std::string, TReplaceEntry>& ReplaceFldList();
  void ResetReplaceFldList();
  void FilterFieldsToReplaceFldList(const std::string& SQL);
  // Markers <TABLE.FIELD> filled with the current values (texts quoted with their apostrophes doubled, numbers and
  // dates written by the program), then bracket sub-queries answered by the local SQL module.
  std::string ExpandFieldMarkers(const std::string& Text);
  // The checks before a post: mandatory fields of the host's structure table, then the designed SQL checks.
  void ValidateExtensii();
  // The designer's check of one configured action (the actions table positioned on its row); true when it passed.
  bool TestSQLValidare(TKalvDBSQLTable* CFGActions);
  // The rows of every action of the document type with that identifier; the caller owns the result.
  pf::db::MemTable* CursorFromDesignSQL(int aActionID, std::string& Mesaj);
  std::string markStart, markStop;

  void NetEdit() override;
  void NetPost() override;
  void NetNext() override;
  void NetPrev() override;
  void NetFirst() override;
  void NetLast() override;
  void NetRefresh() override;
  void ClearTable() override;
  bool IsEOF() override;
  bool IsBOF() override;
  void SetNetState(TKalvDBNetState Value) override;
  void AfterOpenDocument() override;

  // The debug dump of the document's tables: into Target, or as forced trace lines into the message stack.
  void BuildDebugDump(bool CanPost, const std::string& Moment, pf::rtl::StringList* Target);
  // The dump into "Mesaje\" + FileName beside the program (active tables only; failures only traced).
  void SaveDebugDump(const std::string& Moment, const std::string& FileName);

  // Snapshot test mode ("TestNetPost.dat").
  void SaveNetPostSnapshot();
  void CompareNetPostSnapshot();

protected:
  void doAfterOpen() override;
  void doBeforeClose() override;
  void internalRefresh() override;
  bool GetChanged() override;
  bool GetObjectChanged() override;
  std::int64_t GetMasterRecord() override;
  void DoPostDetails() override { PostDetails(); }
  void DoDeleteDetails() override { DeleteDetails(); }
  void DoCancelDetails() override { CancelDetails(); }
  void DoLockDetails() override { LockDetails(); }
  void DoUnlockDetails() override { UnlockDetails(); }

private:
  void OrderDetails();
  void Navigate(void (TKalvDBTable::*Step)());
  void CompareTable(TKalvDBTable& T, int Kind, pf::db::MemTable& Snap, pf::rtl::StringList& Ignore);

  // ExpandFieldMarkers; with Bound the values become parameters :KVZ_P0, :KVZ_P1 ... added to it instead.
  std::string ExpandMarkers(const std::string& Text, pf::db::Params* Bound);
  // Opens a designed server text with the document's values bound (one statement).
  std::unique_ptr<TKalvDBSQLTable> OpenDesignedSql(const std::string& Sql);
  bool CheckMandatory(TKalvDBTable* T, const std::string& Label, pf::db::DataSet& Structure,
                      pf::rtl::StringList& Messages);
  bool RunCheckRange(int Kind, int Step, pf::rtl::StringList& Messages);

  std::vector<TKalvDBDetailTable*> FDetails;
  std::unique_ptr<TLocalSQLMod> FLocalSQLMod;
  std::unique_ptr<std::map<std::string, TReplaceEntry>> FReplaceFldList;
};

class TKalvDBDetailTable : public TKalvDBTable {
public:
  explicit TKalvDBDetailTable(pf::rtl::Component* AOwner = nullptr);
  ~TKalvDBDetailTable() override;
  std::string className() const override { return "TKalvDBDetailTable"; }

  TKalvDBMasterTable* MasterTable() const { return FMasterTable; }
  virtual void SetMasterTable(TKalvDBMasterTable* Value);
  pf::rtl::Event<TKalvDBDetailTable* /*Sender*/, std::int32_t /*Cod*/> OnMasterChange;
  TKalvDBTable* RecMasterTable = nullptr;
  // The master's data source leading to the linking field: the master dataset and the two field names.
  pf::db::DataSet* MasterSource = nullptr;
  std::string MasterFields;

  void MasterChanged(std::int32_t Cod);
  // The master forgets this detail (it is being destroyed or releases it).
  void DetachMaster() { FMasterTable = nullptr; }
  std::int32_t NextPKValue();
  void RefreshClone();

  void NetEdit() override;
  void NetPost() override;
  void NetCancel() override;
  void NetRefresh() override;
  void NetDelete() override {}
  void NetAppend() override {}
  void NetNext() override {}
  void NetPrev() override {}
  void NetFirst() override {}
  void NetLast() override {}
  void LockRecord(bool) override {}
  void UnlockRecord() override {}
  void DeleteRecord() override {}
  void PostRecord() override { DoPostDetails(); }
  void NewRecord() override {}
  void LoadProcParams() override;

  // The network state before the master's post began (restored when that post fails).
  TKalvDBNetState StateBeforePost = dsNetInactive;

protected:
  void doAfterClose() override;
  void doAfterInsert() override;
  void doAfterOpen() override;
  void doAfterRefresh() override;
  void doBeforeRefresh() override;
  void internalEdit() override;
  void internalInsert(bool append) override;
  void internalRefresh() override;
  void CloneAfterInsert(pf::db::DataSet* Clone) override;
  bool GetObjectChanged() override { return modified(); }
  std::int64_t GetMasterRecord() override;

private:
  void CheckMasterEditing();
  void FillNewRow(pf::db::DataSet& Row);

  TKalvDBMasterTable* FMasterTable = nullptr;
  std::int32_t FPKValue = 0;
};

// The array write-back of one table's change log: deletions, insertions, changes, each in batches of
// FastApplyBatchSize rows. True when every batch succeeded. Statement texts are traced through the connection.
bool FastApplyUpdates(TKalvDBTable& Table, const std::string& TableName, TKalvSQLConnection& Connection,
                      bool Autonomous);

// The ordinal renumbering of a table's AutoNumberingFieldName column (1, 2, 3 in natural order).
void AutoNumber(TKalvDBTable& Table);
// Reopens the dataset on the same record number.
void ReopenKeepRecNo(pf::db::DataSet& DataSet);

// Questions of the navigator before moving or cancelling.
bool AskSaveMasterChanges(TKalvDBTable* Table);
bool AskCancelMasterChanges(TKalvDBTable* Table);

// --- host hooks: empty in this system; a host program sets them.
using THostDataSetHook = std::function<pf::db::DataSet*(int)>;
extern std::function<int()> g_HostReadOnlyModeHook;
extern THostDataSetHook g_HostStructureTableHook;
extern THostDataSetHook g_HostPredefinedValuesHook;
extern THostDataSetHook g_HostOwnLayoutsHook;
extern std::function<TKalvDBSQLTable*(int)> g_HostActionsTableHook;
extern THostDataSetHook g_HostDocTypesTableHook;
int GetHostReadOnlyMode();
pf::db::DataSet* GetHostStructureTable(int Arg = 0);
pf::db::DataSet* GetHostPredefinedValues(int Arg = 0);
pf::db::DataSet* GetHostOwnLayouts(int Arg = 0);
TKalvDBSQLTable* GetHostActionsTable(int Arg = 0);
pf::db::DataSet* GetHostDocTypesTable(int Arg = 0);

// The value of a field as it goes into a designed SQL text: a number written with a decimal point ("0" when
// null), a date through the dialect's text-to-date function, any other value between apostrophes with its
// apostrophes doubled.
std::string SqlValueText(const pf::db::Field& F);
// The value of a field bound as parameter Name of Bound, where a designed text or a field rule names it: a null
// number binds 0 and a null date 01.01.1900, as SqlValueText writes them; with NullTextEmpty a null of any other
// type binds an empty text. Returns the marker that stands for it in the text (":" + Name).
std::string BindFieldValue(pf::db::Params& Bound, const std::string& Name, const pf::db::Field& F, bool NullTextEmpty);
// Gives each parameter of Into the type and value of the parameter of Bound with its name.
void CopyBoundValues(const pf::db::Params& Bound, pf::db::Params& Into);

// Registers the document, master and detail tables with the class registry (module descriptions name them).
void RegisterDocumentTableClasses();

// Unit start: the date-time field class and the three marker files (read once, beside the program).
void InitDocumentTables();
// Reads the marker files again (tests).
void ReadDocumentTableMarkers();

// ---------------------------------------------------------------------------------------------------------------
// Shared by the source files of the document tables (the table, the write-back, master and detail, designed SQL).
namespace DocTables {

// A confirmation through the data layer's message route (the message routine when none is set).
std::uint16_t AskUser(const std::string& Text, TMsgDlgButtons Buttons);
// Modal results of the message routine.
inline constexpr std::uint16_t kMrYes = 6;
inline constexpr std::uint16_t kMrNo = 7;

inline bool Editing(TKalvDBNetState S) { return S == dsNetInsert || S == dsNetEdit; }

// "Name: text" as the platform words a dataset's own errors.
[[noreturn]] void DataSetError(const pf::db::DataSet& D, const std::string& Text);

// A transaction on one connection that is rolled back unless committed. Inside an open transaction it is a
// savepoint, so a document post carries every inner step.
class TTx {
public:
  TTx(pf::db::Connection* C, bool On);
  ~TTx();
  TTx(const TTx&) = delete;
  TTx& operator=(const TTx&) = delete;
  void Commit();
  void Rollback() noexcept;

private:
  pf::db::Connection* FC;
};

// The work-table part of a name: what follows its first "TMP_" (upper case); empty without one.
std::string AfterTmp(const std::string& Name);
// The box of a row the server refused during a write-back: "Eroare ApplyUpdates ## field : value ... message".
void ShowRefusedRow(const std::string& Field, const std::string& Value, const std::string& Message);
// How many refused-row boxes were shown so far: a write-back that showed one fails without a second box.
unsigned RefusedRowsShown();
// Removes the first occurrence of What from S (exact case, or ignoring case).
void RemoveFirst(std::string& S, const std::string& What, bool IgnoreCase);

// The pending audit rows (g_ChangeJournal) of one table, taken out (Remove) or copied.
using TJournalRows = std::vector<std::vector<pf::rtl::Value>>;
TJournalRows TakeJournalRows(const std::string& TableName, bool Remove);
// Puts the audit rows of a table back as they were before a post that was rolled back.
void RestoreJournalRows(const std::string& TableName, const TJournalRows& Rows);

}  // namespace DocTables
