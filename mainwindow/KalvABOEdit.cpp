#include "mainwindow/KalvABOEdit.h"

#include <filesystem>

#include "forms/KalvButtons.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/rtl/strings.h"
#include "pf/ui/extctrls.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;

TKalvABOEditFrm* KalvABOEditFrm = nullptr;

namespace {

ui::Panel* NewPanel(pf::rtl::Component* owner, ui::WinControl* parent, const char* name, ui::Align a, int h,
                    TColor c) {
  auto* p = new ui::Panel(owner);
  p->setName(name);
  p->setParent(parent);
  p->setAlign(a);
  if (h > 0) p->setHeight(h);
  p->setBevelOuter(ui::bvNone);
  p->setColor(c);
  p->setParentBackground(false);
  return p;
}

TKalvTouchButton* NewButton(pf::rtl::Component* owner, ui::WinControl* parent, const char* name,
                            const std::string& caption, TKalvButtonKind kind) {
  auto* b = new TKalvTouchButton(owner, kind);
  b->setName(name);
  b->setParent(parent);
  b->setCaption(caption);
  b->setAlign(ui::alRight);
  b->setWidth(100);
  return b;
}

}  // namespace

TKalvABOEditFrm::TKalvABOEditFrm(pf::rtl::Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("KalvABOEditFrm");
  setClientSize(1173, 531);
  setColor(0x2F2F2F);
  setBorderWidth(3);
  setBorderIcons(ui::biHelp);
  setPosition(ui::poMainFormCenter);
  setKeyPreview(true);
  setTag(KalvNoRecorderTag);
  Panel4 = NewPanel(this, this, "Panel4", ui::alClient, 0, 0x4D4D4D);
  Panel7 = NewPanel(this, Panel4, "Panel7", ui::alTop, 41, 0x2F2F2F);
  Panel2 = NewPanel(this, Panel4, "Panel2", ui::alClient, 0, 0x2F2F2F);
  // Right to left: BClose, BOk, BApply, BDel.
  BClose = NewButton(this, Panel7, "BClose", "Renunt", mkExit);
  BClose->setCancel(true);
  BClose->setModalResult(ui::mrCancel);
  BOk = NewButton(this, Panel7, "BOk", "OK", mkOK);
  BOk->onClick = [this](pf::rtl::Component*) { BOkClick(); };
  BApply = NewButton(this, Panel7, "BApply", "Salveaza", mkClasif);
  BApply->setHint("Aplica modificari");
  BApply->onClick = [this](pf::rtl::Component*) { BApplyClick(); };
  BDel = NewButton(this, Panel7, "BDel", "Del", mkFirst);
  BDel->onClick = [this](pf::rtl::Component*) { BDelClick(); };
  int x = 1173;
  for (TKalvTouchButton* b : {BClose, BOk, BApply, BDel}) {
    x -= b->width();
    b->setLeft(x);
  }
  CD = std::make_unique<pf::db::MemTable>();
  DataSource1 = new pf::db::DataSource(this);
  DataSource1->setDataSet(CD.get());
  Grid = new TKalvDBGrid(this);
  Grid->setName("Grid");
  Grid->setParent(Panel2);
  Grid->setAlign(ui::alClient);
  Grid->setColor(TextToColor("clPaper"));
  Grid->setFixedColor(0x696969);
  Grid->font().setStyle(ui::fsBold);
  Grid->titleFont().setColor(pf::rtl::clSilver);
  Grid->setOptions(ui::dgEditing | ui::dgAlwaysShowEditor | ui::dgTitles | ui::dgIndicator | ui::dgColLines |
                   ui::dgRowLines | ui::dgTabs | ui::dgAlwaysShowSelection | ui::dgConfirmDelete);
  Grid->SetZebraColor(0);
  Grid->SetUseFilter(false);
  Grid->OnDrawACell = [](pf::rtl::Component*, ui::Canvas& c, const pf::rtl::Rect&, int, ui::Column* col,
                         ui::GridDrawState, bool&) {
    // A colour column shows the colour alone.
    if (!col || pf::rtl::ansiUpperCase(col->fieldName()).find("COLOR") == std::string::npos || !col->field()) return;
    const TColor v = col->field()->isNull() ? 0 : static_cast<TColor>(col->field()->asInteger());
    c.brush().setColor(v);
    c.font().setColor(v);
  };
  Grid->onEditButtonClick = [this](pf::rtl::Component*) { GridEditButtonClick(); };
  loaded();
  SetCaption("Colectia de obiecte DivuviRavev");
  if (TitleBar()) TitleBar()->setHeight(33);
}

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
    const std::string f = c.field;
    if (f == "Shape") {
      const char* names[] = {"Dreptunghi",  "Dreptunghi rotunjit", "Circular",     "Linie N-S",
                             "Linie E-V",   "Linie NV-SE",         "Linie NE-SV",  "Chenar",
                             "Legatura N-S", "Legatura S-N",       "Legatura E-V", "Legatura V-E"};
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
  CD->afterScroll = [this](pf::db::DataSet*) { RowFollow(); };
  DataSource1->setDataSet(CD.get());
  Grid->setDataSource(DataSource1);
  BuildColumns();
  Grid->SetMultiSelectField(0);
  TKalvDBEditForm::doShow();
}

int TKalvABOEditFrm::Execute(TABO_Obj* aABO, const std::string& aFName) {
  std::error_code ec;
  if (!std::filesystem::exists(aFName, ec)) return 0;
  auto* f = new TKalvABOEditFrm(nullptr);
  KalvABOEditFrm = f;
  int result = 0;
  try {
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
  const std::string name = pf::rtl::ansiUpperCase(f->fieldName());
  auto editing = [&] {
    const auto st = CD->state();
    if (st != pf::db::dsEdit && st != pf::db::dsInsert && st != pf::db::dsSetKey) CD->edit();
  };
  if (name == "COLOR" || name == "FONTCOLOR") {
    const TColor c = SelectColorDialog(f->isNull() ? 0 : static_cast<TColor>(f->asInteger()));
    editing();
    f->setValue(static_cast<std::int64_t>(c));
    CD->post();
  } else if (name == "IS3D" || name == "TXTSHADOW") {
    editing();
    const int v = f->isNull() ? 0 : f->asInteger();
    f->setValue((v + 1) % 2);
    CD->post();
  }
}

void TKalvABOEditFrm::BDelClick() {
  if (CD->recordCount() > 0) CD->remove();
}

void TKalvABOEditFrm::BApplyClick() {
  CD->saveToFile(FNAme);
  if (ABO) ABO->LoadIcons(aboOracle, FNAme, true);
}

void TKalvABOEditFrm::BOkClick() {
  // The grid's filters are cleared by the grid itself once it has them; the rows are written by Execute.
  setModalResult(ui::mrOk);
}

}  // namespace kvz
