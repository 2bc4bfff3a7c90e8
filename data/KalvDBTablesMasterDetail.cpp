// The master and detail tables of a document: the details' order and state, the document post as one transaction,
// the detail's new rows and its master link, the navigator's questions and the master's debug dump. It belongs to
// the document-table unit (data/KalvDBTables.h).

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
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/encoding.h"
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

using namespace DocTables;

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
  for (pf::db::MemTable* C : {HasClone() ? Clone() : nullptr, HasClone1() ? Clone1() : nullptr}) {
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
    // Through the folder as opened, never through a link, and only into this user's own folder.
    const pf::os::FolderHandle dir = pf::os::FolderHandle::openOwn(pf::os::dataDir() + "Mesaje", true);
    // The dump holds the document's values: for this user alone, as the other files kept there.
    dir.writeFile(FileName, pf::rtl::encodeText(L.text(), pf::rtl::Encoding::Utf8), 0600);
  } catch (const std::exception& E) {
    DataTraceLine(std::string("Export de depanare in fisier esuat: ") + E.what(), "");
  }
}
