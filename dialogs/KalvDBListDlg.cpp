// The lookup list dialog.

#include "dialogs/KalvDBListDlg.h"

#include <vector>

#include "grid/KalvDBGrids.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"

namespace kvz {

namespace db = pf::db;
using pf::rtl::Component;

void TKalvDBLookupDataLink::activeChanged() {
  if (FOnActiveChanged) FOnActiveChanged(dataSet());
}

TKalvDBListDlg::TKalvDBListDlg(Component* AOwner)
    : TKalvListDlg(AOwner), FDataSetState(std::make_unique<TKalvDBLookupDataLink>()) {
  FDataSetState->FOnActiveChanged = [this](Component* s) { DataSetActiveChanged(s); };
}

TKalvDBListDlg::~TKalvDBListDlg() { FDataSetState.reset(); }

void TKalvDBListDlg::SetLookupSource(db::DataSource* v) {
  if (v == FLookupSource) return;
  FDataSetState->setDataSource(nullptr);
  FLookupSource = v;
  FDataSetState->setDataSource(v);
}

void TKalvDBListDlg::DataSetActiveChanged(Component*) {
  // The first item is preselected at the next execution after the lookup data set opened or closed.
  if (FDataSetState->dataSet()) SetSelectedIndex(0);
}

void TKalvDBListDlg::FillFromLookup() {
  if (!FLookupSource || !FLookupSource->dataSet() || FLookupField.empty()) return;
  db::DataSet* ds = FLookupSource->dataSet();
  ClearItems();
  std::vector<TKalvListDlgItem*> batch;
  struct Keep {
    std::vector<TKalvListDlgItem*>& b;
    TKalvDBListDlg* d;
    // Items made before an error stay in the list.
    ~Keep() {
      if (!b.empty()) d->AddMany(b);
    }
  } keep{batch, this};
  db::Field& key = ds->fieldByName(FLookupField);
  db::Field& display = ds->fieldByName(FLookupDisplay);
  for (ds->first(); !ds->eof(); ds->next()) {
    auto item = std::make_unique<TKalvDBListDlgItem>();
    item->Cod = key.asLargeInt();
    item->Display = display.asString();
    batch.push_back(item.release());
  }
}

int TKalvDBListDlg::Execute(pf::ui::WinControl* AControl, int aWidth, int aDefaultRowHeight) {
  FillFromLookup();
  return TKalvListDlg::Execute(AControl, aWidth, aDefaultRowHeight);
}

int TKalvDBListDlg::ExecutePoint(pf::rtl::Point APoint) {
  FillFromLookup();
  return TKalvListDlg::ExecutePoint(APoint);
}

std::int64_t TKalvDBListDlg::CodOf(int Index) const {
  auto* item = dynamic_cast<TKalvDBListDlgItem*>(Items(Index));
  return item ? item->Cod : 0;
}

// ---------------------------------------------------------------------------------------------------------------------
// The grid's dialog-style lookups: one dialog per column, made on first use with the grid as owner.

namespace {

// The dialog of one column, owned by the column's grid; it remembers the column it was made for.
class TColumnListDlg : public TKalvDBListDlg {
public:
  using TKalvDBListDlg::TKalvDBListDlg;
  const TKalvDBColumn* Column = nullptr;
};

TKalvDBListDlg* DialogOfColumn(TKalvDBColumn* column) {
  TKalvDBCustomGrid* grid = column->Grid();
  if (grid)
    for (Component* c : grid->componentList())
      if (auto* d = dynamic_cast<TColumnListDlg*>(c); d && d->Column == column) return d;
  auto* d = new TColumnListDlg(grid);
  d->Column = column;
  return d;
}

bool ColumnListDialog(TKalvDBColumn* column, pf::ui::WinControl* control, std::int64_t& key) {
  TKalvDBListDlg* d = DialogOfColumn(column);
  // Settings follow the column, which may have changed since the dialog was made.
  d->SetLookupSource(column->LookupSource);
  d->SetLookupField(column->LookupField);
  d->SetLookupDisplay(column->LookupDisplay);
  d->SetSorted(true);
  if (db::DataSet* ds = column->LookupSource ? column->LookupSource->dataSet() : nullptr)
    if (ds->active()) ds->locate(column->LookupField, pf::rtl::Value(key));
  const int r = d->Execute(control, 0, 0);
  const bool ownedByGrid = d->owner() != nullptr;
  if (r < 0) {
    if (!ownedByGrid) delete d;
    return false;
  }
  key = d->CodOf(r);
  if (!ownedByGrid) delete d;
  return true;
}

}  // namespace

void InstallLookupListDialog() { g_ColumnListDialog = ColumnListDialog; }

}  // namespace kvz
