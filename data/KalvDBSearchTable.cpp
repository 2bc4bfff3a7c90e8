/*
 * Feeds the data views: a definition's SQL text is customised, given its filter, expanded and sent
 * on each open, and one record can be patched in place after a save. Control runs from
 * doBeforeOpen, which builds the statement, through the base class to doAfterOpen, with
 * g_DirectSearch raised in between. A new filter passes CheckSqlFragment, is stored in FSQLProps
 * and comes back through FilterText when the table reopens. Records are found by the code in the
 * column at g_ViewCodeFieldIndex. FPKDataset is a second query that holds text and rows just for
 * the length of RefreshAtPK.
 */
#include "data/KalvDBSearchTable.h"

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/field.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvSqlText.h"
#include "services/Texte.h"
#include "services/ProcTimeContor.h"

using namespace pf::rtl;

// Zero-based, so a view's query has to select the record code as its first column.
int g_ViewCodeFieldIndex = 0;

// Callers run this before they store the fragment, so a refusal leaves their state untouched. The
// full fragment goes to the trace, while the exception carries just the reason.
void CheckSqlFragment(const std::string& Fragment, const std::string& What) {
  const TSqlFragmentFault Fault = SqlFragmentFault(Fragment);
  if (Fault == TSqlFragmentFault::None) return;
  const std::string Reason = SqlFragmentFaultText(Fault);
  DataTraceLine("Refused " + What + " (" + Reason + "): ", Fragment);
  throw EKalvUnsafeSqlFragment("The " + What + " was refused: it holds " + Reason + ".");
}

namespace {

// The owner prefix is copied too; a caller that needs the prefix of its own connection has to set
// it after this call.
void CopySqlProperty(TKalvDBSQLProperty& Dest, const TKalvDBSQLProperty& Source) {
  Dest.setText(Source.text());
  Dest.DBOwnerPrefix = Source.DBOwnerPrefix;
  Dest.SetSimpleFilter(Source.SimpleFilter());
  Dest.SetFilteringEnabled(Source.FilteringEnabled());
}

bool LocateCode(pf::db::DataSet& D, std::int64_t Code) {
  // The index is checked against the field definitions because indexing them with it directly
  // would be out of range on a dataset that has no definitions yet.
  if (g_ViewCodeFieldIndex < 0 || g_ViewCodeFieldIndex >= D.fieldDefs().count())
    return D.locate(std::string(), Value(Code));  // the dataset's own field-not-found error
  return D.locate(D.fieldDefs()[g_ViewCodeFieldIndex].name, Value(Code));
}

// What the pattern expansion reads of a definition that may serve its view from a temporary table.
class TTempViewOf final : public IKalvTempViewSource {
public:
  explicit TTempViewOf(TKalvDBDataViewInfo& Info) : FInfo(Info) {}
  // A designed view never goes through its temporary table: making it would run the design's text in a CREATE.
  bool ViewFromTemp() const override { return FInfo.ViewFromTemp && !FInfo.HasDesign(); }
  // Both accessors go through to the definition, so a temporary table created during one open is
  // still known at the next, although this adapter lives for a single doBeforeOpen.
  bool TempCreated() const override { return FInfo.TempCreated; }
  void SetTempCreated(bool Value) override { FInfo.TempCreated = Value; }
  int Index() const override { return FInfo.Index; }

private:
  TKalvDBDataViewInfo& FInfo;
};

}  // namespace

// --- search configuration ---------------------------------------------------------------------------------------

TKalvDBDataViewCfg::TKalvDBDataViewCfg(Component* AOwner) : Component(AOwner) {}

void TKalvDBDataViewCfg::assignTo(Persistent* Dest) const {
  // A destination of another class is left to the base class, which decides whether that
  // assignment is possible.
  auto* D = dynamic_cast<TKalvDBDataViewCfg*>(Dest);
  if (!D) {
    Component::assignTo(Dest);
    return;
  }
  D->SearchFields.assign(&SearchFields);
  D->SearchBookmarks.assign(&SearchBookmarks);
  D->SearchIndexes.assign(&SearchIndexes);
  D->Fields.assign(&Fields);
  D->SearchTableName = SearchTableName;
  D->DefaultBookmarkIdx = DefaultBookmarkIdx;
  D->PrimaryKeyField = PrimaryKeyField;
  D->PrimaryKeyName = PrimaryKeyName;
}

// --- plain search table -----------------------------------------------------------------------------------------

TKalvDBSearchTable::TKalvDBSearchTable(Component* AOwner)
    : TKalvDBSQLTable(AOwner), FSQLProps(std::make_unique<TKalvDBSQLProperty>()) {
  setCachedUpdates(true);
  setSingleStatement(true);
}

TKalvDBSearchTable::~TKalvDBSearchTable() = default;

void TKalvDBSearchTable::SetSQLProps(const TKalvDBSQLProperty* Value) {
  if (!Value) return;
  CopySqlProperty(*FSQLProps, *Value);
  // Takes the text as written, without GetSQLWithOwner, unlike the direct table below.
  setSql(FSQLProps->text());
}

bool TKalvDBSearchTable::LocateByPK(std::int64_t Code) { return LocateCode(*this, Code); }

// --- direct search table ----------------------------------------------------------------------------------------

TKalvDBDirectSearchTable::TKalvDBDirectSearchTable(Component* AOwner) : TKalvDBSQLTable(AOwner) {
  // A virtual call made in a constructor reaches this class's own version, so a derived
  // CreateSQLProps has no effect here; it counts only where FSQLProps is found null later.
  FSQLProps.reset(CreateSQLProps());
  setSingleStatement(true);
}

TKalvDBDirectSearchTable::~TKalvDBDirectSearchTable() = default;

TKalvDBSQLProperty* TKalvDBDirectSearchTable::CreateSQLProps() { return new TKalvDBSQLProperty(); }

void TKalvDBDirectSearchTable::SetSQLProps(const TKalvDBSQLProperty* Value) {
  if (!Value) return;
  if (!FSQLProps) FSQLProps.reset(CreateSQLProps());
  // Read before setSql, because the new text may close the table. With a property that has no
  // lines the table is not activated again, as there would be nothing to execute.
  const bool WasActive = active();
  CopySqlProperty(*FSQLProps, *Value);
  // Replaces the prefix just copied from the source: the text must be qualified for the connection
  // this table uses, not for the one the source was made for.
  FSQLProps->DBOwnerPrefix = AdminOf(connection());
  setSql(FSQLProps->GetSQLWithOwner());
  if (FSQLProps->count() > 0) setActive(WasActive);
}

bool TKalvDBDirectSearchTable::LocateByPK(std::int64_t Code) { return LocateCode(*this, Code); }

void TKalvDBDirectSearchTable::setFilter(std::string Text) {
  // A closed table has no record to keep, and an unchanged text cannot move the cursor, so both
  // cases go straight to the base.
  if (!active() || Text == filter()) {
    pf::db::Query::setFilter(std::move(Text));
    return;
  }
  const pf::db::Bookmark B = getBookmark();
  pf::db::Query::setFilter(std::move(Text));
  // The bookmark is no longer valid when the new filter hides its record; the cursor then stays
  // where the base class left it.
  if (!B.empty() && bookmarkValid(B)) gotoBookmark(B);
}

void TKalvDBDirectSearchTable::setFiltered(bool Value) {
  if (!active() || Value == filtered()) {
    pf::db::Query::setFiltered(Value);
    return;
  }
  // Same steps as in setFilter: switching the filter on can hide the current record, so the
  // bookmark is tested before it is used.
  const pf::db::Bookmark B = getBookmark();
  pf::db::Query::setFiltered(Value);
  if (!B.empty() && bookmarkValid(B)) gotoBookmark(B);
}

TKalvDBDataViewInfo* TKalvDBDirectSearchTable::OwnDefinition() const {
  TKalvDBDataViewProps* P = GetDataViewProps(const_cast<TKalvDBDirectSearchTable*>(this));
  return P ? P->Info() : nullptr;
}

// Builds the statement in a fixed order: definition text, customisation, placeholder expansion,
// parameters, then the base class. Each step works on the result of the one before, so parameters
// bound before the expansion would belong to a different text.
void TKalvDBDirectSearchTable::doBeforeOpen() {
  TKalvDBDataViewInfo* Info = OwnDefinition();
  if (Info) {
    // For an owner "DM" and a view "Sales" the name is "DM_Sales"; a custom form of company "ABC"
    // gets "DM_Sales_ABC", which keeps the names of different companies apart.
    Info->SaveName = (Info->owner() ? Info->owner()->name() : std::string()) + "_" + Info->name();
    if (Info->IsCustomForm()) Info->SaveName += "_" + CurrentCompanyShortName();
    if (Info->OnCustomizeSqlText) {
      Info->LoadSQLConfig();
      Info->OnCustomizeSqlText(Info);
    }
    // Starts again from the definition on each open; otherwise the expansion below would work on
    // the already expanded text of the previous open, where a changed filter finds no placeholder.
    setSql(Info->SQL().text());
  }
  const bool Filtered = IsFilteredTable();
  // A filter comes from the list's filter row or a caller; a design from a file: both are read-only.
  SetReadsUserText((Info && Info->HasDesign()) || (Filtered && !trim(FilterText()).empty()));
  // A bare table has no definition and passes null, so the expansion gets no temporary-table
  // source.
  std::unique_ptr<TTempViewOf> Temp = Info ? std::make_unique<TTempViewOf>(*Info) : nullptr;
  setSql(ExpandSqlPattern(trim(sqlText()), Filtered, Filtered ? FilterText() : std::string(), Temp.get()));
  // The text's ":name" parameters are known only now: the module binds them here, on every open.
  if (OnBindParams && params().count() > 0) OnBindParams(this, params());
  // Set before the base class runs its own preparation and cleared first thing in doAfterOpen.
  g_DirectSearch = true;
  TKalvDBSQLTable::doBeforeOpen();
}

void TKalvDBDirectSearchTable::doAfterOpen() {
  g_DirectSearch = false;
  TKalvDBSQLTable::doAfterOpen();
}

void TKalvDBDirectSearchTable::doBeforeRefresh() {
  // The customised text is kept for the next open: a refresh re-reads the statement that is open now.
  TKalvDBDataViewInfo* Info = OwnDefinition();
  if (Info && Info->OnCustomizeSqlText) {
    Info->OnCustomizeSqlText(Info);
    if (FSQLProps) CopySqlProperty(*FSQLProps, Info->SQL());
  }
  TKalvDBSQLTable::doBeforeRefresh();
}

// --- filtered direct search table -------------------------------------------------------------------------------

TKalvDBFilteredDirectSearchTable::TKalvDBFilteredDirectSearchTable(Component* AOwner)
    : TKalvDBDirectSearchTable(AOwner), FPKDataset(std::make_unique<TKalvDBSQLTable>()) {
  // Filtering is still off at this point, so the call just checks and stores the text. "1=0" is
  // false for every row, which makes an open without a real filter return nothing.
  SetSimpleSQLFilter("1=0");
  SetSQLFilteringEnabled(true);
  FPKDataset->setSingleStatement(true);
}

TKalvDBFilteredDirectSearchTable::~TKalvDBFilteredDirectSearchTable() {
  // A destructor must not let an exception out, so a failing close is swallowed.
  try {
    FPKDataset->close();
  } catch (...) {
  }
}

std::string TKalvDBFilteredDirectSearchTable::SimpleSQLFilter() const {
  return FSQLProps ? FSQLProps->SimpleFilter() : std::string();
}

void TKalvDBFilteredDirectSearchTable::SetSQLFilteringEnabled(bool Value) {
  if (Value == FSQLFilteringEnabled) return;
  FSQLFilteringEnabled = Value;
  if (Value) {
    if (!FSQLProps) FSQLProps.reset(CreateSQLProps());
    FSQLProps->SetFilteringEnabled(true);
  } else if (FSQLProps) {
    FSQLProps->SetFilteringEnabled(false);
  }
  // The filter is part of the statement's text, so an open table has to run its query again.
  // TFinally turns the controls back on even when the open raises.
  if (active()) {
    disableControls();
    TFinally Enable{[this] { enableControls(); }};
    close();
    open();
  }
}

void TKalvDBFilteredDirectSearchTable::SetSimpleSQLFilter(const std::string& Value) {
  CheckSqlFragment(Value, "filter");
  if (!FSQLProps) FSQLProps.reset(CreateSQLProps());
  // Kept so that Reopen can put the previous filter back when the server refuses the new one.
  const std::string Old = FSQLProps->SimpleFilter();
  FSQLProps->SetSimpleFilter(Value);
  if (!FSQLFilteringEnabled || !active()) return;
  Reopen(&Old);
}

// Closes and opens the table with the filter now in FSQLProps. With OldFilter given, a failed open
// restores that filter, opens again and returns to the former record; the failure is raised to the
// caller in either case.
void TKalvDBFilteredDirectSearchTable::Reopen(const std::string* OldFilter) {
  TKalvDBDataViewProps* Props = GetDataViewProps(this);
  TKalvDBDataViewInfo* Info = Props ? Props->Info() : nullptr;
  // The controls see one change only: a refused filter is undone before they look again, so the grid keeps its
  // columns and the view its rows and record.
  disableControls();
  TFinally Enable{[this] { enableControls(); }};
  // Decided before the close, while the current row can still be read.
  const bool HadCode = OldFilter && active() && !isEmpty() && g_ViewCodeFieldIndex >= 0 &&
                       g_ViewCodeFieldIndex < fieldCount() && !fields(g_ViewCodeFieldIndex)->isNull();
  const std::int64_t OldCode = HadCode ? fields(g_ViewCodeFieldIndex)->asLargeInt() : 0;
  close();
  formatOptions().inlineDataSize = 200;
  const std::string Counter =
      Info ? "Open View " + (Info->owner() ? Info->owner()->name() : std::string()) + "." + Info->name() : "";
  const bool Counting = g_ProcCounters && Info;
  if (Counting) ProcTimeStart(*g_ProcCounters, Counter);
  auto* K = dynamic_cast<TKalvSQLConnection*>(connection());
  // Nested loops are turned off for this one open, and just when the definition asks for it and
  // the connection is of the class that offers the switch.
  const bool NestedOff = Info && Info->ModifyNestedLoop && K;
  if (NestedOff) K->SetNestedLoop(false);
  try {
    // Declared inside the try block, so it runs before the catch below: the fallback open already
    // has nested loops on again and its time is not counted.
    TFinally Restore{[&] {
      if (NestedOff) {
        try {
          K->SetNestedLoop(true);
        } catch (...) {
        }
      }
      if (Counting) ProcTimeStop(*g_ProcCounters, Counter);
    }};
    open();
  } catch (...) {
    if (!OldFilter) throw;
    FSQLProps->SetSimpleFilter(*OldFilter);
    // A failure of the fallback is dropped, so that the bare throw after it raises the first
    // error, the one that explains why the new filter was refused.
    try {
      open();
      if (HadCode) LocateByPK(OldCode);
    } catch (...) {
    }
    throw;
  }
  if (Info) Info->AfterFilterApplied(this);
  if (Props) {
    // A negative FSearchInitCode means no start position is pending in the search form.
    if (IKalvDBSearchForm* F = Props->SearchFormIntf(); F && F->FSearchInitCode >= 0)
      Props->SetToPos(F->FSearchStart, F->FSearchInitCode);
  }
}

bool TKalvDBFilteredDirectSearchTable::FieldHolds(int Index, std::int64_t Code) const {
  if (!active() || isEmpty() || Index < 0 || Index >= fieldCount() || fields(Index)->isNull()) return false;
  // A value that cannot be read as a number counts as a different code instead of raising.
  try {
    return fields(Index)->asLargeInt() == Code;
  } catch (...) {
    return false;
  }
}

bool TKalvDBFilteredDirectSearchTable::OnCode(std::int64_t Code) const {
  if (g_ViewCodeFieldIndex < 0 || g_ViewCodeFieldIndex >= fieldDefs().count()) return false;
  // Goes from definition to field by name, because the field objects may stand in another order
  // than the definitions.
  const pf::db::Field* F = findField(fieldDefs()[g_ViewCodeFieldIndex].name);
  return F && FieldHolds(F->index(), Code);
}

// Reads the one record through SQLFilteredByPK into FPKDataset, then appends or edits the matching
// row here and copies the values across, so the whole view need not be queried again.
void TKalvDBFilteredDirectSearchTable::RefreshAtPK(TKalvDBPatternSQLProperty& SQLFilteredByPK, std::int64_t Code,
                                                   TKalvDBNetState MasterState, bool ForceAppend) {
  disableControls();
  // The key filter and the query's text are emptied on every way out, so the caller's property
  // does not keep the code of this record.
  TFinally End{[&] {
    enableControls();
    SQLFilteredByPK.SetSimpleFilter("");
    try {
      FPKDataset->close();
    } catch (...) {
    }
    FPKDataset->sql().clear();
  }};
  // The code is a number this layer formats: it goes into the key query's text as digits only.
  SQLFilteredByPK.SetSimpleFilter(intToStr(Code));
  SQLFilteredByPK.SetFilteringEnabled(true);
  if (g_PostgreSQL) {
    // The owner placeholder is removed together with its dot: "<OWNER>.DOCS" becomes "DOCS". The
    // stripped text is also stored in the caller's property.
    const std::string T = stringReplace(SQLFilteredByPK.text(), "<OWNER>.", "", rfReplaceAll | rfIgnoreCase);
    FPKDataset->setSql(T);
    SQLFilteredByPK.setText(T);
  } else {
    SQLFilteredByPK.DBOwnerPrefix = AdminOf(connection());
  }
  FPKDataset->setSql(SQLFilteredByPK.GetSQLWithOwner());
  FPKDataset->setConnection(connection());
  // A host may build the key query from the design's columns: it then carries the design's text.
  const TKalvDBDataViewInfo* Info = OwnDefinition();
  FPKDataset->SetReadsUserText(Info && Info->HasDesign());
  FPKDataset->open();
  FPKDataset->first();
  if (!active()) open();

  bool Target = false;
  if (ForceAppend || MasterState == dsNetInsert) {
    append();
    Target = true;
  } else if (!FPKDataset->isEmpty()) {
    // The cheap test of the current row comes first and the search runs just when it fails. If
    // neither finds the code, Target stays false and the view is left as it is.
    if (FieldHolds(0, Code) || LocateByPK(Code)) {
      edit();
      Target = true;
    }
  }
  if (!Target) return;
  // Columns are matched by name, so the key query may have another column order or extra columns;
  // those unknown to the view are skipped.
  for (int i = 0; i < FPKDataset->fieldCount(); ++i) {
    pf::db::Field* Source = FPKDataset->fields(i);
    pf::db::Field* F = findField(Source->fieldName());
    if (!F) continue;
    if (g_PostgreSQL) F->setReadOnly(false);
    F->setValue(Source->value());
  }
  post();
  // The posted row is normally still the current one: only when it is not (it left the view) is the view searched.
  if (!OnCode(Code) && !LocateByPK(Code))
    DataShowMessage(MLCtrl32 ? MLCtrl32->mlInregistrareaCurentaNuSeMaiAflaInView.Text()
                             : std::string("Inregistrarea curenta nu se mai afla in view"),
                    "", mtWarning);
}
