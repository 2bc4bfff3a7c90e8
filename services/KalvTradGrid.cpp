/*
 * Shows a grid's column titles and pick lists beside their translations and, when closed with OK,
 * writes the changed texts to the translation store and the local lexicon. Build creates the
 * controls and calls Fill, which reads the texts into two memory tables: CD feeds the visible
 * grid, while CDP holds the pick lists and the translations as first read. Selecting a cell loads
 * that column's pick lists into the memos, and MemoTExit puts them back. doClose calls Save, which
 * compares the tables and also updates the edited grid itself.
 */
#include "services/KalvTradGrid.h"

#include "data/KalvDBDataView.h"
#include "services/KalvTradText.h"

#include <algorithm>

#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBGrids.h"
// The basic controls and the grid each name their own modification event TModifyEvent; the editor uses neither.
#define TModifyEvent TKalvActivesModifyEvent
#include "forms/KalvActives.h"
#undef TModifyEvent
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "services/KalvTradText.h"
#include "services/KalvTranslate.h"

using pf::rtl::Component;
using namespace kvz;

TFrmTradGrid::TFrmTradGrid(Component* AOwner) : TKalvDBEditForm(AOwner) { setTag(KalvNoRecorderTag); }

TFrmTradGrid::~TFrmTradGrid() {
  // Detached here, while the tables and the data source are still whole, before the base class
  // destructor runs.
  if (Grid) Grid->setDataSource(nullptr);
}

int TFrmTradGrid::Execute(bool, std::string&, std::string&) { return 0; }

void TFrmTradGrid::BuildControls() {
  setCaption("Grid translate");
  setClientSize(640, 300);
  setPosition(pf::ui::poMainFormCenter);
  font().setName("Segoe UI");
  font().setHeight(-11);
  PlaceTitleStrip(*this, 640);

  auto* buttons = EditorPanel(*this, "", this, pf::ui::alBottom, 0, 256, 640, 44);
  BCancel = EditorButton(*this, "BCancel", buttons, mkCancel, "Renunt", pf::ui::alLeft, 0);
  BCancel->setCancel(true);
  BCancel->SetModalResult(pf::ui::mrCancel);
  BTrad = EditorButton(*this, "BTrad", buttons, mkLimba, "Din lexicon", pf::ui::alLeft, 115);
  BTrad->onClick = [this](Component*) { BTradClick(); };
  BOk = EditorButton(*this, "BOk", buttons, mkOK, "OK", pf::ui::alRight, 530);
  // The buttons only set the modal result; nothing is stored until doClose finds mrOk.
  BOk->SetModalResult(pf::ui::mrOk);
  BGenLex = EditorButton(*this, "BGenLex", buttons, mkLimba1, "Generare lexicon", pf::ui::alRight, 415);
  BGenLex->onClick = [](Component*) { GenerateLexicon(); };

  auto* memos = EditorPanel(*this, "", this, pf::ui::alBottom, 0, 140, 640, 116);
  auto* caption = new pf::ui::Label(this);
  caption->setParent(memos);
  caption->setBounds(4, 0, 400, 16);
  caption->setCaption("Lista de alegere valori din coloana curenta");
  auto memo = [this, memos](const char* name, int left) {
    auto* m = new TKalvActiveMemo(this);
    m->setName(name);
    m->setParent(memos);
    m->setBounds(left, 18, 312, 96);
    m->FaraAddWiz = true;
    return m;
  };
  Memo = memo("Memo", 4);
  Memo->setReadOnly(true);
  MemoT = memo("MemoT", 324);
  caption->setAlign(pf::ui::alTop);
  Memo->setAlign(pf::ui::alLeft);
  MemoT->setAlign(pf::ui::alClient);
  MemoT->onExit = [this](Component*) { MemoTExit(); };

  CD = new pf::db::MemTable(this);
  CDP = new pf::db::MemTable(this);
  DSTrad = new pf::db::DataSource(this);
  Grid = new TKalvDBGrid(this);
  Grid->setName("Grid");
  Grid->setParent(this);
  Grid->setBounds(0, 25, 640, 115);
  Grid->setAlign(pf::ui::alClient);
  Grid->OnSelectCell = [this](Component*, int col, int row, bool&) { GridSelectCell(col, row); };
}

// The same name serves as field name in both tables and as the tail of the store keys, so Fill and
// Save must both take it from here.
std::string TFrmTradGrid::FieldOf(int Index) const {
  TKalvDBColumn* c = GridOrig->Column(Index);
  return c->IsSelector ? std::string("Selector") : c->fieldName();
}

// Columns refused here still get a field in both tables, which keeps column numbers equal in the
// two grids; they are only left out of reading, lookup and saving.
bool TFrmTradGrid::Translated(int Index) const {
  TKalvDBColumn* c = GridOrig->Column(Index);
  return !c->IsSelector && pf::rtl::upperCase(c->fieldName()) != "AUTONUMBERING";
}

// Rows count from 1. The walk moves the table's cursor and leaves it on the row read, which for CD
// is also the current row of the visible grid.
std::string TFrmTradGrid::Cell(pf::db::MemTable* T, int Row, const std::string& Field) const {
  T->first();
  for (int r = 1; r < Row; ++r) T->next();
  return T->fieldByName(Field).asString();
}

void TFrmTradGrid::SetCell(pf::db::MemTable* T, int Row, const std::string& Field, const std::string& Value) {
  T->first();
  for (int r = 1; r < Row; ++r) T->next();
  // Edits a row that already exists, so Fill has to append the empty rows before the first call.
  T->edit();
  T->fieldByName(Field).setAsString(Value);
  T->post();
}

std::unique_ptr<TFrmTradGrid> TFrmTradGrid::Build(TKalvDBCustomGrid* GridOrig) {
  RegisterKalvDBEditForm();
  std::unique_ptr<TFrmTradGrid> f(new TFrmTradGrid(pf::ui::Application::exists() ? &pf::ui::application() : nullptr));
  f->loadDescription(false);
  f->BuildControls();
  // Fill needs both the controls from BuildControls and this pointer, so it comes last. The edited
  // grid must outlive the dialog's use, since lookup, cell selection and Save all go back to it.
  f->GridOrig = GridOrig;
  f->Fill();
  return f;
}

void TFrmTradGrid::Fill() {
  if (!GridOrig) return;
  Component* owner = GridOrig->owner();
  // The cast also fails for a null owner, which leaves both names empty. The names chosen here
  // form the store path and key prefix for reading and, later, for Save.
  if (!dynamic_cast<pf::ui::Form*>(owner)) {
    FormaName = owner ? owner->name() : std::string();
    GridOrigName.clear();
  } else if (auto* search = dynamic_cast<IKalvDBSearchForm*>(owner); search && search->_Info()) {
    // A search form keeps its grid's texts under its view's module and the view's name.
    FormaName = TradStoreName(owner);
    GridOrigName = search->_Info()->name();
  } else {
    FormaName = owner->name();
    GridOrigName = GridOrig->name();
  }
  auto& cols = GridOrig->Columns();
  for (pf::db::MemTable* t : {CD, CDP}) {
    t->close();
    t->fieldDefs().clear();
    // No width limit (size 0): a title or pick list of any length goes to the store whole.
    for (int i = 0; i < cols.count(); ++i) t->fieldDefs().add(FieldOf(i), pf::db::ftWideString, 0);
    t->createDataSet();
  }
  DSTrad->setDataSet(CD);
  Grid->setDataSource(DSTrad);
  Grid->columns().clear();
  // Columns are added in the original order because GridSelectCell uses the column number it
  // receives as an index into GridOrig.
  for (int i = 0; i < cols.count(); ++i) {
    TKalvDBColumn* o = GridOrig->Column(i);
    pf::ui::Column* c = Grid->columns().add();
    c->setFieldName(FieldOf(i));
    c->setWidth(o->width());
    c->setColor(o->color());
    c->setVisible(o->visible());
    c->title().setCaption(o->title().caption());
    c->title().setColor(o->title().color());
    if (auto* kc = dynamic_cast<TKalvDBColumn*>(c)) kc->ButtonProps() = o->ButtonProps();
    if (pf::rtl::upperCase(o->fieldName()) == "AUTONUMBERING") c->setReadOnly(true);
  }
  Grid->InitForLoaded();
  Grid->ResetVisibleColls();
  // As wide as the edited grid, yet never so narrow that the buttons overlap.
  setWidth(std::max(GridOrig->width() + 2 * borderWidth(), 560));
  Memo->setWidth(clientWidth() / 2);
  // CD holds titles: row 1 the "RO" text, row 2 the translation being edited. CDP holds pick lists
  // in the same two rows, then the translation as first read: row 3 the title, row 4 the pick
  // list. Save finds changes by comparing CD row 2 with CDP row 3, and CDP row 2 with CDP row 4.
  for (int r = 0; r < 2; ++r) CD->appendRecord({});
  for (int r = 0; r < 4; ++r) CDP->appendRecord({});
  for (const std::string& lang : {std::string("RO"), g_Language}) {
    const bool ro = lang == "RO";
    TTradStoreReader store(lang, FormaName);
    for (int i = 0; i < cols.count(); ++i) {
      if (!Translated(i)) continue;
      TKalvDBColumn* o = GridOrig->Column(i);
      const std::string field = FieldOf(i);
      // A column with an active header button has its text under ".Button.", the others under
      // ".Title."; for grid "G" and field "NAME" the key is "G.Title.NAME".
      const std::string title =
          o->ButtonProps().Active()
              ? store.r->ReadValue(GridOrigName + ".Button." + field, 1, o->ButtonProps().Caption)
              : store.r->ReadValue(GridOrigName + ".Title." + field, 1, o->title().caption());
      SetCell(CD, ro ? 1 : 2, field, title);
      if (!ro) SetCell(CDP, 3, field, title);
      if (o->pickList().count() > 0) {
        const std::string list = store.r->ReadValue(GridOrigName + ".PickList." + field, 3, o->pickList().text());
        SetCell(CDP, ro ? 1 : 2, field, list);
        if (!ro) SetCell(CDP, 4, field, list);
      }
    }
  }
  // SetCell left the cursor on the last row written, so the visible grid is put back on its first
  // row.
  CD->first();
  Initializat = true;
}

void TFrmTradGrid::Save() {
  // Pick list texts still standing in the memos reach CDP first, since the loop below reads only
  // the tables.
  MemoTExit();
  TKalvPersistenceTrad::SetPersistencePath(FormaName);
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  // Gives the writer back on every way out, an exception included. It is declared after GetWriter,
  // so it does not run if that call throws.
  struct Release {
    ~Release() { TKalvPersistenceTrad::ReleaseWriter(); }
  } release;
  for (int i = 0; i < GridOrig->Columns().count(); ++i) {
    if (!Translated(i)) continue;
    TKalvDBColumn* o = GridOrig->Column(i);
    const std::string field = FieldOf(i);
    // A text left as it was read goes into no store: another program of the folder may have saved it since.
    const std::string R = Cell(CD, 1, field), T = Cell(CD, 2, field);
    const bool titleChanged = T != Cell(CDP, 3, field);
    if (o->ButtonProps().Active()) {
      if (titleChanged) w->WriteProperty(GridOrigName + ".Button." + field, 1, T);
      // The edited grid takes the text even when it is unchanged, because the caption it shows may
      // differ from the one read from the store. Only the writes depend on titleChanged.
      o->ButtonProps().Caption = T;
    }
    if (g_LocalLexicon && titleChanged) g_LocalLexicon->Write(R, T);
    // Runs for button columns too, so a changed button caption is stored under both keys.
    if (titleChanged) w->WriteProperty(GridOrigName + ".Title." + field, 1, T);
    o->title().setCaption(T);
    if (o->pickList().count() > 0) {
      const std::string list = Cell(CDP, 2, field);
      const bool listChanged = list != Cell(CDP, 4, field);
      if (listChanged) w->WriteProperty(GridOrigName + ".PickList." + field, 3, list);
      o->pickList().setText(list);
      // The whole list goes in as one entry, keyed by its "RO" text, just as BTradClick looks it
      // up.
      if (g_LocalLexicon && listChanged) g_LocalLexicon->Write(Cell(CDP, 1, field), list);
    }
  }
  w->Flush();
  if (g_LocalLexicon) g_LocalLexicon->Flush(false);
  GridOrig->invalidate();
}

void TFrmTradGrid::doClose(pf::ui::CloseAction& action) {
  // Saving comes before the base class handles the close, so an exception from Save keeps that
  // step from running. Any result other than mrOk drops the edits.
  if (modalResult() == pf::ui::mrOk) Save();
  TKalvDBEditForm::doClose(action);
}

void TFrmTradGrid::BTradClick() {
  OpenLexiconTable([this](pf::db::MemTable& Lex) {
    auto lookup = [&](pf::db::MemTable* T, const std::string& field) {
      // The key is built from the "RO" text in row 1. An empty key or one not found leaves the
      // present translation alone; a hit replaces row 2 only, so Save still sees the difference
      // from the text first read.
      const std::string key = LexiconKey(Cell(T, 1, field));
      if (!key.empty() && Lex.locate("Key", pf::rtl::Value(key)))
        SetCell(T, 2, field, Lex.fieldByName("Text").asString());
    };
    for (int i = 0; i < GridOrig->Columns().count(); ++i) {
      if (!Translated(i)) continue;
      lookup(CD, FieldOf(i));
      lookup(CDP, FieldOf(i));
    }
  });
  Grid->invalidate();
  CD->first();
}

void TFrmTradGrid::GridSelectCell(int DataCol, int Row) {
  if (Row < 1 || Row > 2 || DataCol < 0 || DataCol >= GridOrig->Columns().count()) return;
  // Must precede the change of LastField, or the previous column's memo texts would be written
  // into the newly selected column.
  MemoTExit();
  LastField = FieldOf(DataCol);
  Memo->setText(Cell(CDP, 1, LastField));
  MemoT->setText(Cell(CDP, 2, LastField));
}

void TFrmTradGrid::MemoTExit() {
  // An empty LastField means the memos belong to no column. This lets the exit event, a cell
  // change and Save all call here, in whatever order, without storing the same texts twice.
  if (LastField.empty()) return;
  SetCell(CDP, 1, LastField, Memo->text());
  SetCell(CDP, 2, LastField, MemoT->text());
  LastField.clear();
}
