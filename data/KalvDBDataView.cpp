/*
 * Builds, caches and drives the data views behind search forms. A TKalvDBDataViewInfo holds the
 * definition and makes views through GetView; every view it makes carries a TKalvDBDataViewProps,
 * which SetInfo ties to the definition, its connection and its master table. GetView also makes
 * the view the table's current one, and EditOneRecord and DeleteOneRecord look up their record
 * there. InitDrepturi narrows EditMode by the user's rights and has to run before EditMode is
 * tested. LoadSQLConfig adds extra columns, joins and a filter from a design file. Forms are
 * reached through the hooks in g_ViewFormServices.
 */
#include "data/KalvDBDataView.h"

#include <algorithm>
#include <cctype>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBMultiForms.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvSqlText.h"
#include "services/KalvStrUtils.h"
#include "services/ProcTimeContor.h"
#include "services/Texte.h"

using namespace pf::rtl;

// Hooks filled from outside this code. Each one is tested before it is called, so an unset hook
// skips its step or falls back, as CreateFormOfClass does with the class registry.
TKalvViewFormServices g_ViewFormServices;
// While this is false InitDrepturi refuses whatever the right level says; the RightsBypass hook is
// asked earlier and still wins.
bool g_AccessAllowed = true;
// Works for one load: LoadSQLConfig clears it after skipping one existing design file, so the next
// definition reads its file normally.
bool g_ViewSafeMode = false;
// When unset, definitions have no column set; code that uses FColumns must therefore allow for
// null.
std::function<std::unique_ptr<Persistent>()> g_MakeViewColumns;

namespace {

// Counts up and is not lowered when a definition is destroyed, so an Index is not handed out a
// second time.
int s_DefinitionCounter = 0;

// The separator of a recent-record line: the three characters U+00EF U+00BF U+00BD (in UTF-8).
const char* const kRecentSeparator = "\xC3\xAF\xC2\xBF\xC2\xBD";

template <class M>
std::string TextOf(M* Module, TmlText M::*Item, const char* Fallback) {
  // The language module may not exist yet or any more; the built-in text then stands in, so a
  // message can be shown at any time.
  return Module ? (Module->*Item).Text() : std::string(Fallback);
}

Component* CreateFormOfClass(const std::string& ClassName) {
  if (g_ViewFormServices.CreateForm) return g_ViewFormServices.CreateForm(ClassName);
  return createByName(ClassName, nullptr);
}

std::string ModuleNameOf(const TKalvDBDataViewInfo& Info) { return Info.owner() ? Info.owner()->name() : std::string(); }

void ShowViewMessage(const std::string& Text, TMsgDlgType Kind) { DataShowMessage(Text, "", Kind); }

// The destruction shared by the three data views.
void ReleaseDataView(pf::db::DataSet& View, TKalvDBDataViewProps* Props) {
  // Called from the destructors of the view classes, while the view's tag and its props can still
  // be used. SetAllocated(false) comes first because it frees the search form that works on this
  // view.
  if (!Props) return;
  Props->SetAllocated(false);
  TKalvDBDataViewInfo* Info = Props->Info();
  // A definition under destruction has already emptied its own list and is deleting the views
  // itself, so its cache and module are left alone. Views of a definition that is not Detailed
  // were never put in the cache.
  if (!Info || !Info->Detailed || Info->Destroying()) return;
  Info->RemoveView(static_cast<int>(View.tag()));
  TKalvDBModule* M = Info->Module();
  if (M) TKalvDBModule::ReleaseModule(M);
}

// A failed search leaves the view on its first row, not wherever the search stopped; the caller
// still gets false.
bool MoveViewToPK(pf::db::DataSet& View, bool Found) {
  if (!Found) View.first();
  return Found;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Definition

TKalvDBDataViewInfo::TKalvDBDataViewInfo(Component* AOwner)
    : Component(AOwner),
      FSQL(std::make_unique<TKalvDBSQLProperty>()),
      FSQLFilteredByPK(std::make_unique<TKalvDBPatternSQLProperty>()) {
  // Gives the definition its serial number; the first one created gets 1.
  Index = ++s_DefinitionCounter;
  if (g_MakeViewColumns) FColumns = g_MakeViewColumns();
  FViewConfig = new TKalvDBDataViewCfg(this);
  FViewConfig->setName("SearchTableConfiguration");
  FViewConfig->freeNotification(this);
  // The stub's class is looked up by name, so this code does not depend on it. If it is not
  // registered or cannot be created, a plain component takes its place and FEventStub still starts
  // out non-null.
  const ClassInfo* Stub = getClass("TKalvDBEventStub");
  FEventStub = Stub && Stub->canCreate() ? Stub->create(this) : new Component(this);
  FEventStub->setName("EventStub");
  FEventStub->freeNotification(this);
}

TKalvDBDataViewInfo::~TKalvDBDataViewInfo() {
  // The state is set before any view is deleted: the view destructors check it in ReleaseDataView
  // and then do not call back into RemoveView or release the module that owns this definition.
  setComponentState(csDestroying);
  FColumns.reset();
  // The loop runs over a copy with FViews already empty, so nothing reached from a view's
  // destructor can find a view that is being deleted or disturb the iteration.
  const std::vector<pf::db::DataSet*> Views = FViews;
  FViews.clear();
  for (pf::db::DataSet* V : Views) delete V;
}

void TKalvDBDataViewInfo::loaded() {
  Component::loaded();
  // With GetViewClosed set, SetAllocated does not open the view when it is tied to the definition;
  // views of a definition that is not Detailed thus start closed, whatever was stored for the
  // property.
  if (!Detailed) GetViewClosed = true;
  InfoDecodeTable = upperCase(InfoDecodeTable);
}

// Copies the settings into another definition. Texts and the configuration are copied by content,
// while the table and the connection are passed as pointers, so both definitions then work on the
// same ones. A destination of another type goes to the inherited method.
void TKalvDBDataViewInfo::assignTo(Persistent* Dest) const {
  auto* D = dynamic_cast<TKalvDBDataViewInfo*>(Dest);
  if (!D) {
    Component::assignTo(Dest);
    return;
  }
  D->SetCaption(FCaption);
  D->NoTitle = NoTitle;
  D->Width = Width;
  D->Height = Height;
  if (D->FColumns && FColumns) D->FColumns->assign(FColumns.get());
  D->IndexName = IndexName;
  D->Detailed = Detailed;
  D->FiltruVid = FiltruVid;
  D->EditMode = EditMode;
  D->SetEditClass(FEditClass);
  D->Package = Package;
  D->SetTable(FTable);
  D->PermissionName = PermissionName;
  D->ProtectName = ProtectName;
  D->ViewMode = ViewMode;
  // Passes on the connection in effect, which may be the module's and not the one stored in this
  // definition.
  D->SetSQLConnection(GetSQLConnection());
  D->FViewConfig->assign(FViewConfig);
  D->SetSQL(FSQL.get());
  D->SetSQLFilteredByPK(FSQLFilteredByPK.get());
  D->ForteazaToate = ForteazaToate;
  D->SearchFormName = SearchFormName;
  D->SuplimColsDisplay = SuplimColsDisplay;
  D->SuplimColsAlias = SuplimColsAlias;
  D->SuplimFilter = SuplimFilter;
  D->SuplimJoins = SuplimJoins;
}

void TKalvDBDataViewInfo::notification(Component* C, Operation Op) {
  Component::notification(C, Op);
  // Pointers to components that can be freed elsewhere are cleared here; this works because each
  // was registered with freeNotification when it was set.
  if (Op != opRemove) return;
  if (C == FTable) FTable = nullptr;
  if (C == FViewConfig) FViewConfig = nullptr;
  if (C == FEventStub) FEventStub = nullptr;
}

void TKalvDBDataViewInfo::SetTable(TKalvDBTable* Value) {
  if (Value == FTable) return;
  // The old table's notification is dropped before the pointer changes, otherwise it would stay
  // registered for a table this definition no longer uses.
  if (FTable) removeFreeNotification(FTable);
  FTable = Value;
  if (FTable) freeNotification(FTable);
}

TKalvDBModule* TKalvDBDataViewInfo::Module() const { return dynamic_cast<TKalvDBModule*>(owner()); }

// The owning module's connection has precedence. The stored FSQLConnection counts just for a
// definition that is not owned by a module.
pf::db::Connection* TKalvDBDataViewInfo::GetSQLConnection() const {
  if (TKalvDBModule* M = Module()) return M->SQLConnection();
  return FSQLConnection;
}

// Also hands the connection to views already cached. Views made later take theirs from
// GetSQLConnection in SetInfo.
void TKalvDBDataViewInfo::SetSQLConnection(pf::db::Connection* Value) {
  FSQLConnection = Value;
  if (Detailed)
    for (pf::db::DataSet* V : FViews)
      if (auto* Q = dynamic_cast<pf::db::SqlDataSet*>(V)) Q->setConnection(Value);
}

void TKalvDBDataViewInfo::SetSQL(const TKalvDBSQLProperty* Value) {
  // Null and the own object are ignored. Otherwise text and prefix are copied into the existing
  // object, so two definitions do not end up sharing one statement.
  if (!Value || Value == FSQL.get()) return;
  FSQL->setText(Value->text());
  FSQL->DBOwnerPrefix = Value->DBOwnerPrefix;
}

void TKalvDBDataViewInfo::SetSQLFilteredByPK(const TKalvDBPatternSQLProperty* Value) {
  if (!Value || Value == FSQLFilteredByPK.get()) return;
  FSQLFilteredByPK->setText(Value->text());
  FSQLFilteredByPK->DBOwnerPrefix = Value->DBOwnerPrefix;
}

// Returns the view for Ident. A Detailed definition keeps one view per Ident and returns it again
// on the next call; otherwise every call makes a new view that is not entered in FViews, so this
// definition's destructor does not delete it. The result is null for vmUnknown.
pf::db::DataSet* TKalvDBDataViewInfo::GetView(int Ident) {
  // A definition that allows any edit operation needs a master table to carry it out, so this
  // fails early and not in the middle of an edit.
  if (EditMode != 0 && !FTable) throw Exception("Master table not set!");
  // Remembered at the start so that the stop is made only for a timing that was started; the
  // counters are tested again at the end because they may have gone meanwhile. The guard also
  // stops the timing when CreateView throws.
  const bool Counting = g_ProcCounters != nullptr;
  if (Counting) ProcTimeStart(*g_ProcCounters, "GetView");
  TFinally Stop{[&] {
    if (Counting && g_ProcCounters) ProcTimeStop(*g_ProcCounters, "GetView");
  }};
  pf::db::DataSet* D = nullptr;
  if (Detailed) {
    D = FindView(Ident);
    if (!D) {
      D = CreateView(Ident);
      if (D) FViews.push_back(D);
    }
  } else {
    D = CreateView(Ident);
  }
  // Done on every call, also for a cached view: the view asked for last becomes the table's
  // current one, and the record methods search in that one.
  if (FTable && D) FTable->SetCurrentView(GetDataViewProps(D));
  return D;
}

// Makes the view that fits ViewMode and ties it to this definition. It stays in a unique_ptr until
// the end, so an exception from SetInfo, which may open the view, frees it.
pf::db::DataSet* TKalvDBDataViewInfo::CreateView(int Ident) {
  std::unique_ptr<pf::db::DataSet> D;
  switch (ViewMode) {
    case vmSQLTable: {
      auto V = std::make_unique<TKalvDBDataView>();
      V->SetSearchType(stTable);
      D = std::move(V);
      break;
    }
    case vmSQL: {
      auto V = std::make_unique<TKalvDBDataView>();
      V->SetSearchType(stSQL);
      // The SQL text is taken over at creation; changing the definition's SQL later does not alter
      // this view.
      V->setSql(FSQL->text());
      D = std::move(V);
      break;
    }
    case vmTable:
    case vmQuery: {
      std::unique_ptr<TKalvDBDirectSearchTable> V;
      if (FSQLFiltered) V = std::make_unique<TKalvDBFilteredDirectDataView>();
      else V = std::make_unique<TKalvDBDirectDataView>();
      // Goes through BindParamsHandler, which reads OnBindParams when parameters are bound, so a
      // handler assigned after the view was made is still called.
      V->OnBindParams = [this](TKalvDBSQLTable* Sender, pf::db::Params& Params) { BindParamsHandler(Sender, Params); };
      // In vmTable mode the SQL may be a bare table name: "DOCS" becomes "SELECT * FROM DOCS". The
      // result is written back to FSQL and then contains SELECT, so the next view does not prefix
      // it again.
      if (ViewMode == vmTable && upperCase(FSQL->text()).find("SELECT") == std::string::npos)
        FSQL->setText("SELECT * FROM " + trim(FSQL->text()));
      D = std::move(V);
      break;
    }
    case vmUnknown:
      return nullptr;
  }
  // Views are created here without an owner, so the props' constructor could not find the
  // definition by itself; this call supplies it.
  GetDataViewProps(D.get())->SetInfo(this);
  D->setTag(Ident);
  // The owner's tag follows the Ident in use, as it does in EditOneRecord and AddOneRecord.
  if (owner()) owner()->setTag(Ident);
  return D.release();
}

void TKalvDBDataViewInfo::BindParamsHandler(TKalvDBSQLTable* Sender, pf::db::Params& Params) {
  if (OnBindParams) OnBindParams(Sender, Params);
}

pf::db::DataSet* TKalvDBDataViewInfo::FindView(int Ident) const {
  // Tags are unique among cached views, since GetView creates one only after this search failed.
  for (pf::db::DataSet* V : FViews)
    if (V->tag() == Ident) return V;
  return nullptr;
}

void TKalvDBDataViewInfo::RemoveView(int Ident) {
  if (!Detailed) return;
  // Takes the view out of the list without deleting it, because this is called from the view's own
  // destructor. ReleaseView is the method that deletes.
  auto It = std::find_if(FViews.begin(), FViews.end(), [&](pf::db::DataSet* V) { return V->tag() == Ident; });
  if (It != FViews.end()) FViews.erase(It);
}

void TKalvDBDataViewInfo::ReleaseView(int Ident) {
  if (!Detailed) return;
  if (pf::db::DataSet* V = FindView(Ident)) delete V;  // its destructor takes it out of the cache
}

// Checks the user's rights and cuts EditMode down to what they allow; false means access was
// refused and the message was shown. SuplimentCaption is emptied on every path.
bool TKalvDBDataViewInfo::InitDrepturi(std::string& SuplimentCaption) {
  SuplimentCaption.clear();
  if (g_ViewFormServices.RightsBypass && g_ViewFormServices.RightsBypass()) {
    // The bypass leaves EditMode as the definition has it and switches FiltruVid on.
    FiltruVid = true;
    return true;
  }
  if (PermissionName.empty()) {
    ShowRightDenied("?", "?");
    return false;
  }
  // Bits of Level: 1 access, 2 view, 4 add and add child, 8 edit, 16 delete, 32 FiltruVid. Level
  // 11 (1+2+8) keeps view and edit, clears both add operations and delete, and sets FiltruVid to
  // false. Bits are only taken out of EditMode, so an operation the definition does not offer is
  // not granted by a right.
  const std::int32_t Level = RightLevel(PermissionName, !ProtectName.empty(), ProtectName);
  if (g_AccessAllowed && (Level & 1)) {
    if (!(Level & 2)) EditMode &= static_cast<TKalvDBEditMode>(~EditBit(eoView));
    if (!(Level & 4)) EditMode &= static_cast<TKalvDBEditMode>(~(EditBit(eoAdd) | EditBit(eoAddChild)));
    if (!(Level & 8)) EditMode &= static_cast<TKalvDBEditMode>(~EditBit(eoEdit));
    if (!(Level & 16)) EditMode &= static_cast<TKalvDBEditMode>(~EditBit(eoDelete));
    FiltruVid = (Level & 32) != 0;
    return true;
  }
  ShowRightDenied(PermissionName, "(" + ProtectName + ")");
  return false;
}

// Creates the edit form and connects it to the event stub and the master table. A form that does
// not implement IKalvDBEditFormLink gets just its tag. The multi-form element is linked for
// non-modal use alone.
Component* TKalvDBDataViewInfo::MakeEditForm(int Ident, bool NonModal, TMultiFormsItem* aMultiElement) {
  Component* Form = CreateFormOfClass(FEditClass);
  auto* Link = dynamic_cast<IKalvDBEditFormLink*>(Form);
  if (NonModal && aMultiElement) {
    aMultiElement->EditForm = Form;
    if (Link) Link->SetMultiFormItemLink(aMultiElement);
  }
  if (Link) {
    Link->SetSkipNavigate(true);
    Link->SetEventStub(FEventStub);
    Link->SetMainDataSet(FTable);
  }
  Form->setTag(Ident);
  return Form;
}

void TKalvDBDataViewInfo::FreeEditForm(Component*& Form) {
  delete Form;
  Form = nullptr;
}

// Opens the record with the given code in an edit form. The view is searched first, so a missing
// code ends with a message before any form is created. A code of 0 means there is nothing to edit;
// negative codes are searched like others.
void TKalvDBDataViewInfo::EditOneRecord(TKalvDBNavigateOptions, int Ident, Component* AllignForm, int LocateIndex,
                                        std::int64_t Code, bool AutoEdit, bool NonModal,
                                        TMultiFormsItem* aMultiElement) {
  if (Code == 0) return;
  if (!FTable) throw Exception("Master table not set!");
  if (owner()) owner()->setTag(Ident);
  pf::db::DataSet* V = FTable->CurrentViewDataset();
  if (V && !V->active()) V->open();
  // LocateIndex is the position of the code field in the view; it is checked against fieldCount
  // because the view's columns depend on its SQL.
  if (!V || LocateIndex < 0 || LocateIndex >= V->fieldCount() ||
      !V->locate(V->fields(LocateIndex)->fieldName(), Value(Code))) {
    DataShowMessage(format(TextOf(MLCtrl32, &TMLCtrl32::mlNuGasescCodulPentruEditares,
                                  "Nu gasesc codul pentru editare...##%s"),
                           intToStr(Code)),
                    "", mtError);
    return;
  }
  FTable->open();
  Component* Form = MakeEditForm(Ident, NonModal, aMultiElement);
  // Used by the refusals as well as after a modal run. Errors from closing are swallowed so that
  // the form is freed in any case.
  auto CleanUp = [&] {
    try {
      if (V) V->close();
      FTable->close();
    } catch (...) {
    }
    FreeEditForm(Form);
  };
  try {
    // Has to precede the test of eoView and eoEdit below, because it is what removes the
    // operations the user may not perform.
    if (!InitDrepturi()) {
      CleanUp();
      return;
    }
    if (!HasEditOp(EditMode, eoView)) {
      ShowRightDenied("?View? " + PermissionName, "(" + ProtectName + ")");
      CleanUp();
      return;
    }
    if (auto* Link = dynamic_cast<IKalvDBEditFormLink*>(Form)) {
      Link->SetSearchFormLink(nullptr);
      Link->SetLogTableName(FTable->TableName());
      Link->ActivateFirstControl();
    }
    if (g_ViewFormServices.PlaceForm) g_ViewFormServices.PlaceForm(Form, AllignForm);
    // Editing starts only where the rights allow it; with view rights alone the record opens read-only.
    if (AutoEdit && HasEditOp(EditMode, eoEdit)) FTable->NetEdit();
    if (g_TestMode) ShowViewMessage(TextOf(MLCtrl32, &TMLCtrl32::mlGata, "Gata!"), mtInformation);
    if (NonModal) {
      if (g_ViewFormServices.ShowModeless) g_ViewFormServices.ShowModeless(Form);
      // A modeless form is still open at this point and works on the view and the table, so
      // neither is closed and the form is not freed.
      return;
    }
    if (g_ViewFormServices.ShowModal) g_ViewFormServices.ShowModal(Form);
  } catch (...) {
    if (!NonModal) CleanUp();
    throw;
  }
  CleanUp();
}

// Opens a form on a new record. Returns -1 when rights are missing and 0 for a non-modal form,
// whose record is not finished yet. After a modal run it returns the value of the table's first
// field, or 0 if the table is closed or that field is null.
std::int64_t TKalvDBDataViewInfo::AddOneRecord(TKalvDBNavigateOptions, int Ident, Component* AllignForm,
                                               bool NonModal, TMultiFormsItem* aMultiElement) {
  if (!FTable) throw Exception("Master table not set!");
  if (owner()) owner()->setTag(Ident);
  FTable->OpenForAppend();
  Component* Form = MakeEditForm(Ident, NonModal, aMultiElement);
  // A form that was never shown is freed also in the non-modal case: nobody else would.
  auto CleanUp = [&] {
    try {
      FTable->close();
    } catch (...) {
    }
    FreeEditForm(Form);
  };
  std::int64_t Result = -1;
  try {
    if (!InitDrepturi()) {
      CleanUp();
      return -1;
    }
    if (!HasEditOp(EditMode, eoAdd)) {
      ShowRightDenied("?Add? " + PermissionName, "(" + ProtectName + ")");
      CleanUp();
      return -1;
    }
    if (auto* Link = dynamic_cast<IKalvDBEditFormLink*>(Form)) {
      Link->SetSearchFormLink(nullptr);
      Link->ActivateFirstControl();
    }
    // The append starts after the rights checks, so a refused user leaves no half-entered record
    // behind.
    FTable->NetAppend();
    if (g_TestMode) ShowViewMessage(TextOf(MLCtrl32, &TMLCtrl32::mlGata, "Gata!"), mtInformation);
    if (g_ViewFormServices.PlaceForm) g_ViewFormServices.PlaceForm(Form, AllignForm);
    if (NonModal) {
      if (g_ViewFormServices.ShowModeless) g_ViewFormServices.ShowModeless(Form);
      return 0;
    }
    if (g_ViewFormServices.ShowModal) g_ViewFormServices.ShowModal(Form);
    // Read before CleanUp, which closes the table and with it access to the new code.
    Result = FTable->active() && FTable->fieldCount() > 0 && !FTable->fields(0)->isNull()
                 ? FTable->fields(0)->asLargeInt()
                 : 0;
  } catch (...) {
    if (!NonModal) CleanUp();
    throw;
  }
  CleanUp();
  return Result;
}

// Deletes the record with the given code, without a form. Unlike EditOneRecord it ignores negative
// codes too. The view is moved to the record before the rights are checked, and NetDelete is
// reached only when the record was found and eoDelete survived InitDrepturi.
void TKalvDBDataViewInfo::DeleteOneRecord(int LocateIndex, std::int64_t Code) {
  if (Code <= 0) return;
  if (!FTable) throw Exception("Master table not set!");
  pf::db::DataSet* V = FTable->CurrentViewDataset();
  if (V && !V->active()) V->open();
  if (!V || LocateIndex < 0 || LocateIndex >= V->fieldCount() ||
      !V->locate(V->fields(LocateIndex)->fieldName(), Value(Code))) {
    DataShowMessage(format(TextOf(MLCtrl32, &TMLCtrl32::mlNuGasescCodulPentruEditares,
                                  "Nu gasesc codul pentru editare...##%s"),
                           intToStr(Code)),
                    "", mtError);
    return;
  }
  if (!InitDrepturi()) {
    FTable->close();
    return;
  }
  if (!HasEditOp(EditMode, eoDelete)) {
    ShowRightDenied("?Delete? " + PermissionName, "(" + ProtectName + ")");
    FTable->close();
    return;
  }
  FTable->NetDelete();
  if (g_TestMode) ShowViewMessage(TextOf(MLCtrl32, &TMLCtrl32::mlGata, "Gata!"), mtInformation);
  FTable->close();
}

// The folder is put in front as it is, with no separator added. For SaveName "Docs" and company
// "ABC" the name ends in "Docs_Design_ABC"; a custom form leaves out the company part, so its
// design is shared by all companies.
std::string TKalvDBDataViewInfo::SQLConfigFileName() const {
  std::string Name = g_SettingsFolder + SaveName + "_Design";
  if (!FIsCustomForm) Name += "_" + CurrentCompanyShortName();
  return Name;
}

namespace {

void DropLeadingLineBreak(std::string& S) {
  // Removes a single CR LF, the one that follows the opening tag in the file; further empty lines
  // stay.
  if (S.size() >= 2 && S[0] == '\r' && S[1] == '\n') S.erase(0, 2);
}

std::string OneLine(const std::string& S) { return TrimBoth(stringReplace(S, "\r\n", " ", rfReplaceAll)); }

// The design text's structure markers are comments its writer puts in; read as the blanks they stand for, so the
// check of the text judges everything else in it.
std::string WithoutDesignMarkers(const std::string& S) {
  std::string R = S;
  for (const char* Marker : {"/*clj*/", "/*lj*/", "/*lc*/"}) R = stringReplace(R, Marker, " ", rfReplaceAll);
  return R;
}

// The text between "<Tag" and "Tag>", taken out of Text; Closed false when the section opens and never closes.
std::string TakeSection(std::string& Text, const std::string& Tag, bool& Closed) {
  // A tag that is absent gives an empty section with Closed still true, so callers can tell a
  // missing section from a broken one. With Tag "SuplimCols", the text "<SuplimCols A.X
  // SuplimCols>rest" returns " A.X " and leaves "rest".
  Closed = true;
  const std::string Open = "<" + Tag, Close = Tag + ">";
  std::size_t From = 0, Start;
  // "<SuplimCols" also begins "<SuplimColsDisplay": the tag stands alone.
  for (;; From = Start + 1) {
    Start = Text.find(Open, From);
    if (Start == std::string::npos) return {};
    const std::size_t After = Start + Open.size();
    if (After >= Text.size() || !(std::isalnum(static_cast<unsigned char>(Text[After])) || Text[After] == '_')) break;
  }
  // The closing mark includes ">", so "SuplimColsDisplay>" is not taken for the end of
  // "SuplimCols".
  const std::size_t End = Text.find(Close, Start + Open.size());
  if (End == std::string::npos) {
    Closed = false;
    return {};
  }
  std::string Section = Text.substr(Start + Open.size(), End - Start - Open.size());
  // Cuts both tags along with the content; later searches then cannot match inside a section
  // already read.
  Text.erase(Start, End + Close.size() - Start);
  return Section;
}

}  // namespace

// Returns an empty string when the piece is acceptable as an SQL fragment, otherwise the text of
// the fault.
std::string ViewDesignPieceFault(const std::string& Piece) {
  const std::string Checked = WithoutDesignMarkers(Piece);
  if (const TSqlFragmentFault F = SqlFragmentFault(Checked); F != TSqlFragmentFault::None)
    return SqlFragmentFaultText(F);
  return {};
}

namespace {

// The order must match the array in SectionOf, since both are read with the same index; a new tag
// also needs the loops that count to 5 changed.
const char* const kDesignTags[] = {"SuplimJoins", "SuplimCols", "SuplimColsDisplay", "SuplimColsAlias", "SuplimFilter"};

std::string* SectionOf(TViewDesignSections& S, int i) {
  std::string* const All[] = {&S.Joins, &S.Cols, &S.Display, &S.Alias, &S.Filter};
  return All[i];
}

// The line of Text a section starts on, for the messages.
std::string LineOfSection(const std::string& Text, const char* Tag) {
  const std::size_t At = Text.find(std::string("<") + Tag);
  return std::to_string(1 + (At == std::string::npos ? 0 : std::count(Text.begin(), Text.begin() + At, '\n')));
}

}  // namespace

// Splits a design text into its sections without judging their SQL. Returns an empty string on
// success, otherwise the message. Absent sections stay empty, and text outside the sections is
// ignored.
std::string ReadViewDesignSections(const std::string& Text, TViewDesignSections& Out) {
  Out = TViewDesignSections{};
  std::string Rest = Text;
  for (int i = 0; i < 5; ++i) {
    bool Closed = true;
    *SectionOf(Out, i) = TakeSection(Rest, kDesignTags[i], Closed);
    // The line is looked up in Text and not in Rest, from which the earlier sections have already
    // been cut.
    if (!Closed)
      return std::string("the section ") + kDesignTags[i] + " (line " + LineOfSection(Text, kDesignTags[i]) +
             ") is never closed";
  }
  return {};
}

// Splits the text and then checks each SQL section, stopping at the first fault. Out is already
// filled when a fault is returned, so a caller must look at the result before using the sections.
std::string ReadViewDesignText(const std::string& Text, TViewDesignSections& Out) {
  if (std::string Fault = ReadViewDesignSections(Text, Out); !Fault.empty()) return Fault;
  for (int i = 0; i < 5; ++i) {
    if (SectionOf(Out, i) == &Out.Display) continue;  // captions, never part of the statement
    // Line breaks become blanks for the check only; Out keeps the text as written.
    const std::string Fault = ViewDesignPieceFault(stringReplace(*SectionOf(Out, i), "\r\n", " ", rfReplaceAll));
    if (!Fault.empty())
      return std::string("the section ") + kDesignTags[i] + " (line " + LineOfSection(Text, kDesignTags[i]) +
             ") holds " + Fault;
  }
  return {};
}

void TKalvDBDataViewInfo::ShowSafeModeWarning(const std::string& FileName, const std::string& Reason) const {
  // An empty Reason gives the general text alone; that is the case when safe mode was asked for
  // and no file was at fault.
  std::string Text = TextOf(Ml, &TMl::mlViewulVaFiDeschisInSafemodeFaraColoaneSuplimentare,
                            "View-ul va fi deschis in SafeMODE, fara coloane suplimentare.");
  // the file's name and the cause are shown as written, never read as mark-up
  if (!Reason.empty()) Text += "\n" + AsWrittenInMessage(FileName + "\n" + Reason);
  DataShowMessage(Text, TextOf(Ml, &TMl::mlAtentie, "Atentie"), mtWarning);
}

// Empties all five design pieces and returns them, so a statement can be tried without them and
// PutDesignBack can restore them afterwards. The initializer follows the order of the fields in
// TDesignPieces.
TKalvDBDataViewInfo::TDesignPieces TKalvDBDataViewInfo::SetDesignAside() {
  TDesignPieces Kept{SuplimCols, SuplimJoins, SuplimColsAlias, SuplimColsDisplay, SuplimFilter};
  SuplimCols.clear();
  SuplimJoins.clear();
  SuplimColsAlias.clear();
  SuplimColsDisplay.clear();
  SuplimFilter.clear();
  return Kept;
}

void TKalvDBDataViewInfo::PutDesignBack(const TDesignPieces& Pieces) {
  SuplimCols = Pieces.Cols;
  SuplimJoins = Pieces.Joins;
  SuplimColsAlias = Pieces.ColsAlias;
  SuplimColsDisplay = Pieces.ColsDisplay;
  SuplimFilter = Pieces.Filter;
}

void TKalvDBDataViewInfo::WarnDesignRefused(const std::string& Cause) {
  const std::string FileName = SQLConfigFileName();
  DataTraceLine("Extra columns refused by the server (" + Cause + "): ", FileName);
  // Marks the configuration as loaded, so LoadSQLConfig does not read the refused file again.
  ConfigLoaded = true;
  ShowSafeModeWarning(FileName, Cause);
}

// Fills the extra SQL pieces from the design file, once per definition. Either the whole file is
// accepted or none of it; in both cases ConfigLoaded is set.
void TKalvDBDataViewInfo::LoadSQLConfig() {
  if (ConfigLoaded) return;
  SuplimCols.clear();
  SuplimJoins.clear();
  SuplimColsAlias.clear();
  // The preset filter is set before the file is looked for, so it applies even when there is no
  // design file or the file is refused.
  SuplimFilter = SuplimFilterCFGTABLES1;
  if (!SuplimFilter.empty() && !IsSafeSqlFragment(SuplimFilter)) {
    DataTraceLine("Extra filter ignored (" + std::string(SqlFragmentFaultText(SqlFragmentFault(SuplimFilter))) +
                      "): ",
                  name());
    SuplimFilter.clear();
  }
  const std::string FileName = SQLConfigFileName();
  // ConfigLoaded stays false here, so a design file created later is picked up by the next call.
  if (!fileExists(FileName)) return;
  auto SafeModeWarning = [&](const std::string& Reason) { ShowSafeModeWarning(FileName, Reason); };
  if (g_ViewSafeMode) {
    SafeModeWarning("");
    g_ViewSafeMode = false;
    ConfigLoaded = true;
    return;
  }
  StringList L;
  L.loadFromFile(FileName);
  // The file comes from outside the program: every SQL piece of it must be sound, or none is used.
  TViewDesignSections S;
  if (const std::string Fault = ReadViewDesignText(L.text(), S); !Fault.empty()) {
    DataTraceLine("Extra columns file ignored (" + Fault + "): ", FileName);
    SafeModeWarning(Fault);
    ConfigLoaded = true;
    return;
  }
  std::string Joins = S.Joins, Cols = S.Cols, Display = S.Display, Alias = S.Alias;
  // A preset filter replaces the file's. The test is on the preset itself: if it was dropped above
  // as unsound, the file's filter is not used either and the filter stays empty.
  std::string Filter = SuplimFilterCFGTABLES1.empty() ? S.Filter : SuplimFilter;
  for (std::string* P : {&Joins, &Cols, &Display, &Alias}) DropLeadingLineBreak(*P);
  Cols = OneLine(Cols);
  Alias = OneLine(Alias);
  Filter = OneLine(Filter);
  SuplimJoins = Joins;
  SuplimColsDisplay = Display;
  // The leading comma lets the piece follow an existing column list: "A.X, A.Y" becomes ", A.X,
  // A.Y". An empty piece stays empty, so no stray comma gets into the statement.
  SuplimCols = Cols.empty() ? Cols : ", " + Cols;
  SuplimColsAlias = Alias.empty() ? Alias : ", " + Alias;
  SuplimFilter = Filter;
  ConfigLoaded = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Props

TKalvDBDataViewProps::TKalvDBDataViewProps(Component* AOwner) : Component(AOwner) {
  // Runs from the view's constructor, when its TKalvDBSQLTable part is already complete, so this
  // cast works. The view's owner, if it is a definition, is connected at once; otherwise SetInfo
  // must be called later.
  FXView = dynamic_cast<TKalvDBSQLTable*>(AOwner);
  FGrandpa = AOwner ? AOwner->owner() : nullptr;
  if (auto* I = dynamic_cast<TKalvDBDataViewInfo*>(FGrandpa)) SetInfo(I);
}

TKalvDBDataViewProps::~TKalvDBDataViewProps() {
  // The table forgets this view whole: a pointer left behind would outlive the props.
  if (FTable && FTable->CurrentView() == this) {
    // Errors are swallowed because an exception must not leave a destructor.
    try {
      FTable->ClearCurrentView();
    } catch (...) {
    }
  }
  FSearchForm = nullptr;
}

void TKalvDBDataViewProps::notification(Component* C, Operation Op) {
  Component::notification(C, Op);
  if (Op != opRemove) return;
  if (C == FInfo) FInfo = nullptr;
  if (C == FTable) FTable = nullptr;
  if (C == FSearchForm) FSearchForm = nullptr;
  if (C == FCurrentAlignControl) FCurrentAlignControl = nullptr;
}

// Moves the view to another definition, or detaches it when Value is null. Connection, master
// table and handlers are taken from the definition. Setting the same one again does nothing.
void TKalvDBDataViewProps::SetInfo(TKalvDBDataViewInfo* Value) {
  if (Value == FInfo) return;
  if (FInfo) removeFreeNotification(FInfo);
  if (FTable) removeFreeNotification(FTable);
  FInfo = Value;
  if (Value) {
    freeNotification(Value);
    pf::db::Connection* C = Value->GetSQLConnection();
    if (FXView) FXView->setConnection(C);
    FTable = Value->Table();
    if (FTable) {
      freeNotification(FTable);
      // The table gets the same connection as the view; without a connection it keeps the one it
      // has.
      if (C) FTable->setConnection(C);
    }
    OnChoose = Value->OnChoose;
    OnInfo = Value->OnInfo;
    OnEkiv = Value->OnEkiv;
    OnObj = Value->OnObj;
    OnShowArhivaDoc = Value->OnShowArhivaDoc;
    AfterChoose = Value->AfterChoose;
    BeforeShowSearch = Value->BeforeShowSearch;
    AfterShowSearch = Value->AfterShowSearch;
    OnCustomizeSearchGridProps = Value->OnCustomizeSearchGridProps;
    // Comes last, since it may open the view, and for that the connection has to be in place.
    SetAllocated(true);
  } else {
    FTable = nullptr;
    OnChoose = nullptr;
    OnInfo = nullptr;
    OnEkiv = nullptr;
    OnObj = nullptr;
    OnShowArhivaDoc = nullptr;
    AfterChoose = nullptr;
    BeforeShowSearch = nullptr;
    AfterShowSearch = nullptr;
    OnCustomizeSearchGridProps = nullptr;
  }
}

// Switching on opens the view unless the definition wants it closed. Switching off frees the
// search form but does not close the view. Repeating the current value has no effect.
void TKalvDBDataViewProps::SetAllocated(bool Value) {
  if (Value == FAllocated) return;
  FAllocated = Value;
  if (Value && FInfo && !FInfo->GetViewClosed) {
    try {
      if (FXView) {
        FXView->formatOptions().inlineDataSize = 200;
        FXView->open();
      }
    } catch (...) {
      // Taken back when the open fails; otherwise the next SetAllocated(true) would return at the
      // top and not try again.
      FAllocated = false;
      throw;
    }
    return;
  }
  if (!Value || (FInfo && FInfo->GetViewClosed)) FreeSearchForm();
}

void TKalvDBDataViewProps::FreeSearchForm() {
  Component* F = FSearchForm;
  // The member is cleared before the delete, so nothing called during it can reach the form
  // through these props. A form already being destroyed is left to whoever destroys it.
  FSearchForm = nullptr;
  if (F && !F->hasState(csDestroying)) {
    removeFreeNotification(F);
    delete F;
  }
}

Component* TKalvDBDataViewProps::EditForm() {
  IKalvDBSearchForm* F = SearchFormIntf();
  return F ? F->GetEditForm() : nullptr;
}

pf::db::DataSet* TKalvDBDataViewProps::ViewDataset() { return FXView; }

// The code of the current row. It is 0 while the table is inserting, without a view or current
// row, and after any error, so 0 must be read as "no record". A closed view is opened by this
// call.
std::int64_t TKalvDBDataViewProps::CrtRecCod() {
  try {
    if (FTable && FTable->NetState() == dsNetInsert) return 0;
    if (!FXView) return 0;
    if (!FXView->active()) FXView->open();
    if (FXView->recNo() > 0) return FXView->fields(g_ViewCodeFieldIndex)->asLargeInt();
  } catch (...) {
  }
  return 0;
}

void TKalvDBDataViewProps::SetCrtRecCod(std::int64_t Value) {
  if (!FXView || FXView->recNo() <= 0) return;
  // Moves only when the code differs, which spares a search and a possible refresh.
  if (Value != CrtRecCod()) SetToPos(kKeyEnter, Value);
}

bool TKalvDBDataViewProps::IsBof() {
  if (!FXView) return true;
  // Search tables answer this themselves; for other views the first row counts as the beginning
  // even before bof() is set. IsEof treats the last row in the same way.
  if (auto* S = dynamic_cast<TKalvDBSearchTable*>(FXView)) return S->IsBOF();
  return FXView->bof() || FXView->recNo() == 1;
}

bool TKalvDBDataViewProps::IsEof() {
  if (!FXView) return true;
  if (auto* S = dynamic_cast<TKalvDBSearchTable*>(FXView)) return S->IsEOF();
  return FXView->eof() || FXView->recNo() == FXView->recordCount();
}

bool TKalvDBDataViewProps::SetToPos(char32_t Key, std::int64_t Code) {
  // The refresh happens for any key, but positioning is done for Enter alone. The result is true
  // only when the code was found.
  if (FForceRefresh && FXView && FXView->active()) FXView->refresh();
  if (Key != kKeyEnter) return false;
  auto* G = dynamic_cast<IKalvDBGenericDataView*>(FXView);
  return G ? G->MoveToPK(Code) : false;
}

void TKalvDBDataViewProps::SetSQLFilterText(const std::string& Value) {
  // Checked before anything is stored, so an exception here leaves the old filter untouched.
  CheckSqlFragment(Value, "filter");
  const std::string Old = FSQLFilterText;
  FSQLFilterText = Value;
  try {
    if (FInfo && FInfo->SQLFiltered())
      if (auto* F = dynamic_cast<TKalvDBFilteredDirectSearchTable*>(FXView)) F->SetSimpleSQLFilter(FSQLFilterText);
  } catch (...) {
    // A refused filter is not the view's filter: the text of the one whose rows it shows stays.
    FSQLFilterText = Old;
    throw;
  }
}

void TKalvDBDataViewProps::SetSQLFilteringEnabled(bool Value) {
  if (Value == FSQLFilteringEnabled) return;
  FSQLFilteringEnabled = Value;
  if (FInfo && FInfo->SQLFiltered())
    if (auto* F = dynamic_cast<TKalvDBFilteredDirectSearchTable*>(FXView)) F->SetSQLFilteringEnabled(true);
}

void TKalvDBDataViewProps::CreateSearch() {
  MessageDenied_DONE = false;
  CreateSearchForm();
  MessageDenied_DONE = true;
}

// Creates the search form on first use and on later calls refreshes its hints and caption. The
// rights are read again on every call. FSearchForm may still be null afterwards, so callers must
// test it.
void TKalvDBDataViewProps::CreateSearchForm() {
  if (!FInfo) return;
  std::string Prefix;
  if (!FInfo->InitDrepturi(Prefix)) return;
  if (!FSearchForm) {
    Component* F = nullptr;
    if (!FInfo->SearchFormName.empty()) {
      // A name set in the definition goes before the two standard forms; "Abc" asks for class
      // "TAbc".
      F = CreateFormOfClass("T" + FInfo->SearchFormName);
    } else if (FInfo->Detailed) {
      F = CreateFormOfClass("TKalvSFormExt");
    } else {
      F = CreateFormOfClass("TKalvSForm");
      if (FInfo->NoTitle)
        if (auto* S = dynamic_cast<IKalvDBSearchForm*>(F)) S->HideTitle();
      // Module "Docs" and definition "List" give "V_Docs_List"; the hook, when set, can turn this
      // into a name that is not in use yet.
      const std::string Base = "V_" + ModuleNameOf(*FInfo) + "_" + FInfo->name();
      F->setName(g_ViewFormServices.UniqueGlobalComponentName ? g_ViewFormServices.UniqueGlobalComponentName(Base)
                                                              : Base);
    }
    FSearchForm = F;
    freeNotification(F);
    if (auto* S = dynamic_cast<IKalvDBSearchForm*>(F)) {
      S->SetViewProps(this);
      // These handlers look up FInfo and its events when they are called, so the form can outlive
      // the definition: notification() sets FInfo to null and the call then does nothing.
      S->FOnDrawTreeIcon = [this](Component* Sender, pf::ui::Canvas* C, pf::ui::Bitmap* B, pf::ui::Column* Col,
                                  int ACol, int ARow, bool IsLeaf, int Level, bool& Painted) {
        if (FInfo) FInfo->OnDrawTreeIcon(Sender, C, B, Col, ACol, ARow, IsLeaf, Level, Painted);
      };
      S->FOnCheckNodeType = [this](Component* Sender, pf::ui::Column* Col, int ACol, int ARow, bool& IsLeaf,
                                   int& Level) {
        if (FInfo) FInfo->OnCheckNodeType(Sender, Col, ACol, ARow, IsLeaf, Level);
      };
      S->FOnDrawACell = [this](Component* Sender, pf::ui::Canvas* C, Rect R, int DataCol, pf::ui::Column* Col,
                               unsigned State, bool& Painted) {
        if (FInfo) FInfo->OnDrawACell(Sender, C, R, DataCol, Col, State, Painted);
      };
    }
  }
  FInfo->OnGetHints(this);
  const bool Shown = g_ViewFormServices.Visible && g_ViewFormServices.Visible(FSearchForm);
  if (!(Shown && g_TestMode) && g_ViewFormServices.SetCaption)
    g_ViewFormServices.SetCaption(FSearchForm, Prefix + FInfo->Caption());
}

// Shows the search form for a control and returns what ShowForm gives, or 0 when there is no form
// or it does not implement the search interface. Key is both input and output: once a form was
// shown it comes back as Enter.
int TKalvDBDataViewProps::ShowSearch(char32_t& Key, Component* Control, int aHiddenColl, int InitCode,
                                     int aHelpContext) {
  int Result = 0;
  MustResetCache = false;
  FCurrentAlignControl = Control;
  CreateSearchForm();
  // Must follow CreateSearchForm, whose rights check sets FiltruVid from the user's level and
  // would overwrite the value set here.
  if (Key == kKeyOpenUnfiltered) {
    Key = kKeyEnter;
    if (FInfo) FInfo->FiltruVid = true;
  }
  if (!FSearchForm) return 0;
  const auto& S = g_ViewFormServices;
  if (aHelpContext != -1 && S.SetHelpContext) S.SetHelpContext(FSearchForm, aHelpContext);
  // A form still without a help context takes the control's, and the default when the control has
  // none.
  if (S.HelpContext && S.SetHelpContext && S.HelpContext(FSearchForm) == 0) {
    const int Own = Control ? S.HelpContext(Control) : 0;
    S.SetHelpContext(FSearchForm, Own > 0 ? Own : kDefaultSearchHelpContext);
  }
  try {
    if (IKalvDBSearchForm* F = SearchFormIntf()) {
      F->FHiddenColl = aHiddenColl;
      F->FSearchStart = Key;
      F->FSearchInitCode = InitCode;
      if (Component* Grid = F->SearchGrid(); Grid && OnCustomizeSearchGridProps) OnCustomizeSearchGridProps(Grid, FXView);
      Result = F->ShowForm(Control, FInfo ? FInfo->Width : 0, FInfo ? FInfo->Height : 0);
      AfterShowSearch(FInfo, FXView);
    } else if (S.ShowModeless) {
      S.ShowModeless(FSearchForm);
    }
  } catch (...) {
    // After an error the form is thrown away, so the next call builds a new one and does not show
    // a half-prepared form.
    FreeSearchForm();
    throw;
  }
  DataProcessMessages();
  Key = kKeyEnter;
  return Result;
}

// Deletes through the search form's own delete action and returns whether it did. It needs a
// detailed form and a master table standing on Code; it does not search for the record.
bool TKalvDBDataViewProps::DeleteCode(std::int64_t Code) {
  CreateSearchForm();
  if (!FSearchForm) return false;
  try {
    IKalvDBSearchForm* F = SearchFormIntf();
    if (!F || !F->IsDetailedForm()) return false;
    // The buttons are brought up to date first, because DeleteButtonEnabled is used below as the
    // permission to delete.
    F->AddCustomizers();
    F->EnableButtons();
    if (FTable && FTable->active() && FTable->fieldCount() > 0 && !FTable->fields(0)->isNull() &&
        Code == FTable->fields(0)->asLargeInt() && F->DeleteButtonEnabled()) {
      bool Deleted = false;
      F->GridDeleteCurrentRecord(Deleted);
      return Deleted;
    }
  } catch (...) {
    FreeSearchForm();
    throw;
  }
  return false;
}

// Brings the view up to date after a record was changed and puts it back on a sensible row; a
// negative Code means no particular record. How this is done depends on the kind of view.
void TKalvDBDataViewProps::RefreshCrtRecord(std::int64_t Code, bool ForceAppend) {
  if (FInfo) FInfo->OnCustomizeSqlText(FInfo);
  // Read before the view is reopened; it decides about the repositioning and about which recent
  // list gets the line.
  const TKalvDBNetState State = FTable ? FTable->NetState() : dsNetInactive;
  // The filtered class derives from the direct one, so it has to be tested before it; in the other
  // order its branch would not be reached.
  if (auto* P = dynamic_cast<TKalvDBSearchTable*>(FXView)) {
    if (Code >= 0) P->LocateByPK(Code);
  } else if (auto* F = dynamic_cast<TKalvDBFilteredDirectSearchTable*>(FXView)) {
    if (Code >= 0 && FInfo && FInfo->SQLFiltered()) {
      F->RefreshAtPK(FInfo->SQLFilteredByPK(), Code, State, ForceAppend);
    } else {
      // Index and key value are noted before the close, since both depend on the open view.
      // Afterwards the view goes to the row nearest to the first index field's old value, which
      // also works if the old row is gone.
      const std::string Index = F->indexName();
      std::vector<Value> Key;
      if (const pf::db::IndexDef* Def = F->indexDefs().findDef(Index)) {
        const std::vector<std::string> Names = pf::db::splitFieldNames(Def->fields);
        if (!Names.empty())
          if (pf::db::Field* K = F->findField(Names.front())) Key.push_back(K->value());
      }
      F->close();
      F->open();
      try {
        F->setIndexName(Index);
        if (!Key.empty()) F->findNearest(Key);
      } catch (...) {
      }
    }
  } else if (auto* D = dynamic_cast<TKalvDBDirectSearchTable*>(FXView)) {
    // Without a record to find, the old row number is used, limited to the new count: row 12 of a
    // view that now has 10 rows becomes row 10.
    const int RecNo = D->recNo();
    D->close();
    D->open();
    if (Code >= 0 && (State == dsNetInsert || State == dsNetEdit)) D->LocateByPK(Code);
    else if (RecNo > 0 && D->recordCount() > 0) D->setRecNo(std::min(RecNo, D->recordCount()));
  }
  // The recent list is an extra; a failure there must not make the refresh fail.
  try {
    AddRecentLine(Code, State);
  } catch (...) {
  }
}

void TKalvDBDataViewProps::AddRecentLine(std::int64_t Code, TKalvDBNetState State) {
  IKalvDBSearchForm* F = SearchFormIntf();
  if (!F || !FXView || FXView->tag() <= 0 || !FXView->active() || FXView->fieldCount() == 0) return;
  // The line's text comes from the grid's current row, so it is written only if the view really
  // stands on Code.
  if (FXView->fields(0)->isNull() || FXView->fields(0)->asLargeInt() != Code) return;
  // Inserted and edited records go to separate lists. Any other state, or a list that was not
  // created, adds nothing.
  StringList* List = State == dsNetInsert ? g_RecentAdded : State == dsNetEdit ? g_RecentEdited : nullptr;
  if (!List) return;
  // Code 15 in a view with tag 3 gives the grid text, the separator, "15/3" and the separator
  // again.
  const std::string Line = F->GetTextFromGrid() + kRecentSeparator + intToStr(Code) + "/" + intToStr(FXView->tag()) +
                           kRecentSeparator;
  // Newest first: when 11 lines are present the one at index 10 goes and the new one is put at 0,
  // so the list levels off at 11.
  if (List->count() > 10) List->remove(10);
  List->insert(0, Line);
}

// ---------------------------------------------------------------------------------------------------------------
// Data views

TKalvDBDataViewProps* GetDataViewProps(pf::db::DataSet* DataSet) {
  // Works for any dataset: null, or one that is not a data view, gives null.
  auto* G = dynamic_cast<IKalvDBGenericDataView*>(DataSet);
  return G ? G->GetProps() : nullptr;
}

// The props are made with the view as their owner, from which they find the view and its
// definition. The other two view classes follow the same pattern over their own base tables.
TKalvDBDataView::TKalvDBDataView(Component* AOwner) : TKalvDBSearchTable(AOwner) { CreateProps(); }
TKalvDBDataView::~TKalvDBDataView() { ReleaseDataView(*this, FProps); }
void TKalvDBDataView::CreateProps() { FProps = new TKalvDBDataViewProps(this); }
// Falls back to the first row when the code is not found, see MoveViewToPK.
bool TKalvDBDataView::MoveToPK(std::int64_t Code) { return MoveViewToPK(*this, LocateByPK(Code)); }

TKalvDBDirectDataView::TKalvDBDirectDataView(Component* AOwner) : TKalvDBDirectSearchTable(AOwner) { CreateProps(); }
TKalvDBDirectDataView::~TKalvDBDirectDataView() { ReleaseDataView(*this, FProps); }
void TKalvDBDirectDataView::CreateProps() { FProps = new TKalvDBDataViewProps(this); }
bool TKalvDBDirectDataView::MoveToPK(std::int64_t Code) { return MoveViewToPK(*this, LocateByPK(Code)); }

TKalvDBFilteredDirectDataView::TKalvDBFilteredDirectDataView(Component* AOwner)
    : TKalvDBFilteredDirectSearchTable(AOwner) {
  CreateProps();
}
TKalvDBFilteredDirectDataView::~TKalvDBFilteredDirectDataView() { ReleaseDataView(*this, FProps); }
void TKalvDBFilteredDirectDataView::CreateProps() { FProps = new TKalvDBDataViewProps(this); }
bool TKalvDBFilteredDirectDataView::MoveToPK(std::int64_t Code) { return MoveViewToPK(*this, LocateByPK(Code)); }

// ---------------------------------------------------------------------------------------------------------------
// Registration: host modules are loaded from descriptions, so the view classes are known by name with their
// published properties and events.

void RegisterDataViewClasses() {
  // The base dataset class may already have been registered elsewhere, so it is added only when
  // missing; the view classes below name it as their parent.
  if (!classInfoOf(typeid(pf::db::DataSet))) registerClass<pf::db::DataSet, Component>("TDataSet");
  // These names are passed without their enum values, so a name's position stands for the value.
  // Both lists must be kept in the order of the enums.
  const std::vector<std::string> Ops = {"eoAdd", "eoAddChild", "eoView", "eoEdit", "eoDelete"};
  const std::vector<std::string> Modes = {"vmTable", "vmSQLTable", "vmSQL", "vmQuery", "vmUnknown"};
  using I = TKalvDBDataViewInfo;
  registerClass<TKalvDBDataViewCfg, Component>("TKalvDBDataViewCfg")
      .strings("SearchFields", [](TKalvDBDataViewCfg& c) -> StringList& { return c.SearchFields; })
      .strings("SearchBookmarks", [](TKalvDBDataViewCfg& c) -> StringList& { return c.SearchBookmarks; })
      .strings("SearchIndexes", [](TKalvDBDataViewCfg& c) -> StringList& { return c.SearchIndexes; })
      .strings("Fields", [](TKalvDBDataViewCfg& c) -> StringList& { return c.Fields; })
      .field("SearchTableName", PropKind::String, &TKalvDBDataViewCfg::SearchTableName)
      .field("DefaultBookmarkIdx", PropKind::Integer, &TKalvDBDataViewCfg::DefaultBookmarkIdx)
      .field("PrimaryKeyField", PropKind::String, &TKalvDBDataViewCfg::PrimaryKeyField)
      .field("PrimaryKeyName", PropKind::String, &TKalvDBDataViewCfg::PrimaryKeyName);
  // The strings given here are the names used in stored descriptions; renaming one breaks
  // descriptions that contain it, even if the C++ member keeps its name.
  registerClass<I, Component>("TKalvDBDataViewInfo")
      .prop("Caption", PropKind::String, &I::Caption, &I::SetCaption)
      .field("NoTitle", PropKind::Bool, &I::NoTitle)
      .field("Width", PropKind::Integer, &I::Width)
      .field("Height", PropKind::Integer, &I::Height)
      .field("IndexName", PropKind::String, &I::IndexName)
      .field("SearchFormName", PropKind::String, &I::SearchFormName)
      .field("EditOnDblClick", PropKind::Bool, &I::EditOnDblClick)
      .field("Detailed", PropKind::Bool, &I::Detailed)
      .field("EditMode", PropKind::Set, &I::EditMode, Ops)
      .field("FiltruVid", PropKind::Bool, &I::FiltruVid)
      .prop("EditClass", PropKind::String, &I::EditClass, &I::SetEditClass)
      .field("Package", PropKind::String, &I::Package)
      .prop("Table", PropKind::Object, &I::Table, &I::SetTable)
      .field("ViewMode", PropKind::Enum, &I::ViewMode, Modes)
      .prop("SQLConnection", PropKind::Object, &I::GetSQLConnection, &I::SetSQLConnection)
      .persistent("ViewConfig", [](I& i) -> Persistent* { return i.ViewConfig(); })
      .strings("SQL", [](I& i) -> StringList& { return i.SQL(); })
      .prop("SQLFiltered", PropKind::Bool, &I::SQLFiltered, &I::SetSQLFiltered)
      .strings("SQLFilteredByPK", [](I& i) -> StringList& { return i.SQLFilteredByPK(); })
      .field("GetViewClosed", PropKind::Bool, &I::GetViewClosed)
      .field("InfoDecodeTable", PropKind::String, &I::InfoDecodeTable)
      .field("InfoDecodePackage", PropKind::String, &I::InfoDecodePackage)
      .field("PermissionName", PropKind::String, &I::PermissionName)
      .field("ProtectName", PropKind::String, &I::ProtectName)
      .event("OnGetHints", &I::OnGetHints)
      .event("OnInfo", &I::OnInfo)
      .event("OnEkiv", &I::OnEkiv)
      .event("OnObj", &I::OnObj)
      .event("OnShowArhivaDoc", &I::OnShowArhivaDoc)
      .field("UseDate", PropKind::Bool, &I::UseDate)
      .field("UseInfo", PropKind::Bool, &I::UseInfo)
      .field("UseEkiv", PropKind::Bool, &I::UseEkiv)
      .field("UseSelectAll", PropKind::Bool, &I::UseSelectAll)
      .field("UseObj", PropKind::Bool, &I::UseObj)
      .field("UseArhivaDoc", PropKind::Bool, &I::UseArhivaDoc)
      .event("OnChoose", &I::OnChoose)
      .event("AfterChoose", &I::AfterChoose)
      .event("BeforeShowSearch", &I::BeforeShowSearch)
      .event("AfterShowSearch", &I::AfterShowSearch)
      .event("OnCustomizeSearchGridProps", &I::OnCustomizeSearchGridProps)
      .event("OnCustomizeSqlText", &I::OnCustomizeSqlText)
      .event("AfterFilterApplied", &I::AfterFilterApplied)
      .event("AfterRecordAdded", &I::AfterRecordAdded)
      .event("OnBindParams", &I::OnBindParams)
      .event("OnDrawTreeIcon", &I::OnDrawTreeIcon)
      .event("OnCheckNodeType", &I::OnCheckNodeType)
      .event("OnDrawACell", &I::OnDrawACell)
      .persistent("EventStub", [](I& i) -> Persistent* { return i.EventStub(); })
      .field("PersistanceEnabled", PropKind::Bool, &I::PersistanceEnabled)
      .field("DecodeFromServerObj", PropKind::Bool, &I::DecodeFromServerObj)
      .event("OnProcessCodBare", &I::OnProcessCodBare);
  using P = TKalvDBDataViewProps;
  registerClass<P, Component>("TKalvDBDataViewProps")
      .prop("Info", PropKind::Object, &P::Info, &P::SetInfo)
      .prop("MultiSelect", PropKind::Bool, &P::MultiSelect, &P::SetMultiSelect)
      .event("OnChoose", &P::OnChoose)
      .event("OnInfo", &P::OnInfo)
      .event("OnEkiv", &P::OnEkiv)
      .event("OnObj", &P::OnObj)
      .event("OnShowArhivaDoc", &P::OnShowArhivaDoc)
      .event("AfterChoose", &P::AfterChoose)
      .event("BeforeShowSearch", &P::BeforeShowSearch)
      .event("AfterShowSearch", &P::AfterShowSearch)
      .event("OnCustomizeSearchGridProps", &P::OnCustomizeSearchGridProps);
  const std::vector<std::string> SearchTypes = {"stSQL", "stTable", "stNone"};
  // Parents are registered before the classes derived from them, down to the filtered view at the
  // end.
  registerClass<TKalvDBSearchTable, pf::db::DataSet>("TKalvDBSearchTable")
      .enumProp("SearchType", SearchTypes, &TKalvDBSearchTable::SearchType, &TKalvDBSearchTable::SetSearchType);
  registerClass<TKalvDBDataView, TKalvDBSearchTable>("TKalvDBDataView");
  registerClass<TKalvDBDirectSearchTable, pf::db::DataSet>("TKalvDBDirectSearchTable");
  registerClass<TKalvDBDirectDataView, TKalvDBDirectSearchTable>("TKalvDBDirectDataView");
  registerClass<TKalvDBFilteredDirectSearchTable, TKalvDBDirectSearchTable>("TKalvDBFilteredDirectSearchTable");
  registerClass<TKalvDBFilteredDirectDataView, TKalvDBFilteredDirectSearchTable>("TKalvDBFilteredDirectDataView");
}

