/*
 * Edits the records of an icon board as rows of a grid in a modal form. Execute builds the form,
 * gives it the file name and the board, and runs it; showing the form loads the file into the
 * in-memory table CD, which feeds the grid through DataSource1. Moving between rows of CD selects
 * the matching icon on the live board. Apply writes the file and has the board load again, whereas
 * OK just sets the modal result and leaves the write to Execute.
 */
#include "mainwindow/KalvABOEdit.h"

#include <filesystem>

#include "forms/KalvButtons.h"
#include "forms/KalvDescribed.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/rtl/color.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/extctrls.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;

TKalvABOEditFrm* KalvABOEditFrm = nullptr;

TKalvABOEditFrm::TKalvABOEditFrm(pf::rtl::Component* AOwner) : TKalvDBEditForm(AOwner) {
  // Before the description is read: no steps are recorded or played on this form.
  setTag(KalvNoRecorderTag);
}

TKalvABOEditFrm* TKalvABOEditFrm::Build() {
  RegisterKalvDBEditForm();
  RegisterGridUnit();
  // The classes are registered before the form is created from its description, which refers to
  // them by name; the getClass test keeps a second Build from registering them again.
  if (!pf::rtl::getClass("TKalvABOEditFrm")) PF_CLASS(TKalvABOEditFrm, TKalvDBEditForm);
  if (!pf::rtl::getClass("TKalvStringGrid")) PF_CLASS(TKalvStringGrid, ui::StringGrid);
  auto* f = ui::Form::create<TKalvABOEditFrm>(nullptr);
  // Owns the half-built form: if a control is not found or the wiring throws, the form is deleted.
  // release() at the end hands it to the caller.
  std::unique_ptr<TKalvABOEditFrm> guard(f);
  auto find = [f]<class T>(T*& to, const char* n) { FindDescribed(*f, to, n); };
  find(f->Panel4, "Panel4");
  find(f->Panel7, "Panel7");
  find(f->Panel2, "Panel2");
  find(f->BClose, "BClose");
  find(f->BOk, "BOk");
  find(f->BApply, "BApply");
  find(f->BDel, "BDel");
  find(f->GFilter, "GFilter");
  find(f->Grid, "Grid");
  // A face brings its own caption and result, so the described ones are put back after it.
  auto face = [](TKalvTouchButton* b, TKalvButtonKind kind) {
    const std::string caption = b->caption();
    const int result = b->modalResult();
    b->SetKind(kind);
    b->SetCaption(caption);
    b->SetModalResult(result);
  };
  face(f->BClose, mkExit);
  face(f->BOk, mkOK);
  face(f->BApply, mkClasif);
  f->BOk->onClick = [f](pf::rtl::Component*) { f->BOkClick(); };
  f->BApply->onClick = [f](pf::rtl::Component*) { f->BApplyClick(); };
  f->BDel->onClick = [f](pf::rtl::Component*) { f->BDelClick(); };

  f->CD = std::make_unique<pf::db::MemTable>();
  f->DataSource1 = new pf::db::DataSource(f);
  f->DataSource1->setName("DataSource1");
  f->DataSource1->setDataSet(f->CD.get());
  TKalvDBGrid* g = f->Grid;
  g->setColor(TextToColor("clPaper"));
  g->titleFont().setColor(pf::rtl::clSilver);
  g->setOptions(ui::dgEditing | ui::dgAlwaysShowEditor | ui::dgTitles | ui::dgIndicator | ui::dgColLines |
                ui::dgRowLines | ui::dgTabs | ui::dgAlwaysShowSelection | ui::dgConfirmDelete);
  g->SetAllowedOps(aoInsert | aoDelete);
  g->SetAutoAppendOnMove(true);
  g->SetZebraColor(0);
  g->SetUseFilter(false);
  g->SetFilterGrid(f->GFilter);
  g->OnDrawACell = [](pf::rtl::Component*, ui::Canvas& c, const pf::rtl::Rect& r, int, ui::Column* col,
                      ui::GridDrawState, bool& Painted) {
    // A colour column shows the colour alone, also in the selected row.
    if (!col || pf::rtl::ansiUpperCase(col->fieldName()).find("COLOR") == std::string::npos || !col->field()) return;
    // A null colour is painted as 0. Brush and font get the same colour, so a number drawn in the
    // cell would not show against it.
    const TColor v = pf::rtl::colorToRGB(col->field()->isNull() ? 0 : static_cast<TColor>(col->field()->asInteger()));
    c.brush().setStyle(ui::bsSolid);
    c.brush().setColor(v);
    c.font().setColor(v);
    c.fillRect(r);
    Painted = true;
  };
  g->onEditButtonClick = [f](pf::rtl::Component*) { f->GridEditButtonClick(); };
  f->onResize = [f](pf::rtl::Component*) {
    // The columns are made when the form is shown, so a resize before that finds none and has
    // nothing to spread.
    if (!f->Grid || f->Grid->columns().count() == 0) return;
    f->Grid->ExpandToGridWidth();
    f->Grid->ResizeFilterColumns();
  };
  return guard.release();
}

// CD is a member and is destroyed before the base class frees the components the form owns,
// DataSource1 among them. Both links are therefore cut first, so that neither the grid nor the
// data source is left pointing at a dead table.
TKalvABOEditFrm::~TKalvABOEditFrm() {
  if (Grid) Grid->setDataSource(nullptr);
  DataSource1->setDataSet(nullptr);
}

void TKalvABOEditFrm::BuildColumns() {
  struct Col {
    const char* field;
    const char* title;
    int width;
    ui::Alignment align;
  };
  const Col cols[] = {{"IndexLocal", "NrCrt", 53, ui::taRightJustify}, {"Left", "X", 60, ui::taRightJustify},
                      {"Top", "Y", 60, ui::taRightJustify},            {"Width", "Latime", 60, ui::taRightJustify},
                      {"Height", "Inaltime", 67, ui::taRightJustify}, {"TEXT", "Text", 199, ui::taLeftJustify},
                      {"Command", "Comanda", 108, ui::taLeftJustify}, {"Shape", "Forma", 118, ui::taLeftJustify},
                      {"is3d", "3D", 95, ui::taCenter},               {"TxtShadow", "3Dtxt", 79, ui::taCenter},
                      {"COLOR", "Culoare", 76, ui::taLeftJustify},    {"FONTCOLOR", "Culoare txt", 94, ui::taLeftJustify}};
  Grid->columns().clear();
  for (const Col& c : cols) {
    auto* col = static_cast<TKalvDBColumn*>(Grid->columns().add());
    col->setFieldName(c.field);
    col->title().setCaption(c.title);
    col->setWidth(c.width);
    col->setAlignment(c.align);
    col->DynamicWidth = true;  // the columns share the grid's width
    const std::string f = c.field;
    if (f == "Shape") {
      const char* names[] = {"Dreptunghi",  "Dreptunghi rotunjit", "Circular",     "Linie N-S",
                             "Linie E-V",   "Linie NV-SE",         "Linie NE-SV",  "Chenar",
                             "Legatura N-S", "Legatura S-N",       "Legatura E-V", "Legatura V-E"};
      // The position in names is the stored Shape number, so the order must stay that of
      // ShapeListItems. Entry 3 becomes "3==Linie N-S": the table holds 3 while the grid shows the
      // name.
      for (int i = 0; i < 12; ++i) col->pickList().add(std::to_string(i) + "==" + names[i]);
      col->SetTranslateValue(true);
      col->SetButtonStyle(cbsComboOnly);
    } else if (f == "is3d" || f == "TxtShadow") {
      col->pickList().add("0==Nu");
      col->pickList().add("1==Da");
      col->SetTranslateValue(true);
      col->setButtonStyle(ui::cbsEllipsis);
    } else if (f == "COLOR" || f == "FONTCOLOR") {
      col->setButtonStyle(ui::cbsEllipsis);
    }
  }
}

void TKalvABOEditFrm::doShow() {
  CD->loadFromFile(FNAme);
  // Hooked after the load, so that filling the table on the first show does not run RowFollow for
  // rows that are merely being read.
  CD->afterScroll = [this](pf::db::DataSet*) { RowFollow(); };
  DataSource1->setDataSet(CD.get());
  Grid->setDataSource(DataSource1);
  BuildColumns();
  Grid->InitConfig(name(), "0", "?");
  // The filter row follows the columns but filters nothing: the grid's filter row is off.
  GFilter->setEnabled(false);
  Grid->SetMultiSelectField(0);
  TKalvDBEditForm::doShow();
  Grid->ExpandToGridWidth();
  Grid->ResizeFilterColumns();
}

int TKalvABOEditFrm::Execute(TABO_Obj* aABO, const std::string& aFName) {
  std::error_code ec;
  if (!std::filesystem::exists(aFName, ec)) return 0;
  auto* f = Build();
  KalvABOEditFrm = f;
  int result = 0;
  try {
    // Both must be set before showModal: doShow loads from FNAme, and RowFollow does nothing
    // without a board.
    f->FNAme = aFName;
    f->ABO = aABO;
    result = f->showModal();
    if (result == ui::mrOk) f->CD->saveToFile(f->FNAme);
  } catch (...) {
    delete f;
    KalvABOEditFrm = nullptr;
    throw;
  }
  delete f;
  KalvABOEditFrm = nullptr;
  return result;
}

// Field 0 is IndexLocal, the key shared by a row and its icon; a null one becomes INT32_MIN, which
// no ordinary icon carries. The old last icon is deselected first. The walk makes each icon the
// last one until the index fits, so without a match the list's final icon stays the last one and
// nothing is newly selected.
void TKalvABOEditFrm::RowFollow() {
  if (!ABO || !CD->active()) return;
  if (TKalvGraph* last = ABO->LastIcon()) last->SetSelectat(false);
  const pf::db::Field* f = CD->fieldCount() > 0 ? CD->fields(0) : nullptr;
  const int index = f && !f->isNull() ? f->asInteger() : INT32_MIN;
  for (TKalvGraph* g : ABO->Icons()) {
    ABO->SetLastIcon(g);
    if (g->IndexLocal == index) {
      g->SetSelectat(true);
      g->invalidate();
      return;
    }
  }
}

void TKalvABOEditFrm::GridEditButtonClick() {
  pf::db::Field* f = Grid->selectedField();
  if (!f) return;
  // The grid's columns and the records spell the names differently, "is3d" against "Is3D", so they
  // are compared in upper case.
  const std::string name = pf::rtl::ansiUpperCase(f->fieldName());
  auto editing = [&] {
    const auto st = CD->state();
    if (st != pf::db::dsEdit && st != pf::db::dsInsert && st != pf::db::dsSetKey) CD->edit();
  };
  if (name == "COLOR" || name == "FONTCOLOR") {
    const TColor c = ShowColorPicker(f->isNull() ? 0 : static_cast<TColor>(f->asInteger()), "");
    editing();
    f->setValue(static_cast<std::int64_t>(c));
    CD->post();
  } else if (name == "IS3D" || name == "TXTSHADOW") {
    editing();
    const int v = f->isNull() ? 0 : f->asInteger();
    // Toggles the flag: 0 gives 1, 1 gives (1 + 1) % 2 = 0, and a null, counted as 0, gives 1.
    f->setValue((v + 1) % 2);
    CD->post();
  }
}

void TKalvABOEditFrm::BDelClick() {
  if (CD->recordCount() > 0) CD->remove();
}

void TKalvABOEditFrm::BApplyClick() {
  // The file is written before the board loads, so a load from FNAme sees the current rows. A full
  // load replaces the icon objects, which is why RowFollow looks its icon up anew at every move.
  CD->saveToFile(FNAme);
  if (ABO) ABO->LoadIcons(aboOracle, FNAme, true);
}

void TKalvABOEditFrm::BOkClick() {
  Grid->CalcelAllFilters();
  // The rows are written by Execute.
  setModalResult(ui::mrOk);
}

}  // namespace kvz
