#include "dialogs/KalvSQLOnGrid.h"

#include "dialogs/KalvDialogParts.h"
#include "pf/db/field.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvMultiLangDlg.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

TFrmSQLOnGrid* g_FrmSQLOnGrid = nullptr;

namespace {
constexpr pf::rtl::Color kClIntrariT = 0xB69C71, kCl3 = 0xCFCFCF, kColumnColor = 0xD3D3D3, kTitleColor = 0x808080;

ui::Panel* NewPanel(Component* Owner, ui::WinControl* Parent, const char* Name) {
  auto* p = new ui::Panel(Owner);
  p->setName(Name);
  p->setParent(Parent);
  p->setBevelOuter(ui::bvNone);
  p->setParentColor(true);
  return p;
}
}  // namespace

TFrmSQLOnGrid::TFrmSQLOnGrid(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("FrmSQLOnGrid");
  setCaption("Detaliere informatii");
  SetUpDialogForm(*this, 1046, 531, kClIntrariT);
  KalvTitleBar1 = DialogTitleStrip(*this, "Informatii", kClIntrariT);

  PTitlu = NewPanel(this, this, "PTitlu");
  PTitlu->setBounds(0, 100, 1046, 47);
  PTitlu->setAlign(ui::alTop);
  PTitlu->font().setStyle(ui::fsBold);
  PTitlu->font().setColor(pf::rtl::clWhite);
  PTitlu->font().setHeight(-13);
  pnl2 = NewPanel(this, PTitlu, "pnl2");
  pnl2->setWidth(10);
  pnl2->setAlign(ui::alLeft);
  pnl2->setShowCaption(false);

  BClose = new TKalvGlassButton(this);
  BClose->setName("BClose");
  BClose->setParent(PTitlu);
  BClose->SetKind(mkExit);
  BClose->setWidth(60);
  BClose->setAlign(ui::alRight);
  BClose->setCaption("");
  BClose->setCancel(true);
  BClose->SetModalResult(ui::mrCancel);
  BPrint = new TKalvDBGlassButton(this);
  BPrint->setName("BPrint");
  BPrint->setParent(PTitlu);
  BPrint->SetKind(mkPrint);
  BPrint->setWidth(60);
  BPrint->setAlign(ui::alRight);
  BPrint->setHint("Listare");
  BPrint->setCaption("");
  BPrint->setVisible(false);

  PLeft = NewPanel(this, this, "PLeft");
  PLeft->setAlign(ui::alClient);
  PLeft->setBorderWidth(10);
  PLeft->setShowCaption(false);

  DSBaza = new TKalvDBDataSource(this);
  DSBaza->setName("DSBaza");

  GFilter = new TKalvStringGrid(this);
  GFilter->setName("GFilter");
  GFilter->setParent(PLeft);
  GFilter->setHeight(18);
  GFilter->setAlign(ui::alTop);
  GFilter->setRowCount(1);
  GFilter->setFixedRows(0);

  Grid = new TKalvDBGrid(this);
  Grid->setName("Grid");
  Grid->setParent(PLeft);
  Grid->setAlign(ui::alClient);
  Grid->SetAllowedOps(0);
  Grid->setReadOnly(true);
  Grid->SetZebraColor(kCl3);
  Grid->setDataSource(DSBaza);
  Grid->SetUseFilter(true);
  Grid->SetFilterGrid(GFilter);

  onShow = pf::rtl::NotifyEvent::bind(this, &TFrmSQLOnGrid::KalvDBEditFormShow);
  onResize = pf::rtl::NotifyEvent::bind(this, &TFrmSQLOnGrid::KalvDBEditFormResize);
}

TFrmSQLOnGrid::~TFrmSQLOnGrid() {
  if (DSBaza) DSBaza->setDataSet(nullptr);
  FInfo.reset();
  if (g_FrmSQLOnGrid == this) g_FrmSQLOnGrid = nullptr;
}

void TFrmSQLOnGrid::DoSQL(TKalvDBMasterTable* aMasterTbl, int aActionID) {
  DSBaza->setDataSet(nullptr);
  FInfo.reset();
  SaveName = "SQLOnGrid_" + std::to_string(aMasterTbl->TipDocTbl) + "_" + std::to_string(aActionID);
  FInfo.reset(aMasterTbl->CursorFromDesignSQL(aActionID, FTitlu));
}

void TFrmSQLOnGrid::SetInfoTbl(const std::string& aTitlu, pf::db::DataSet* aTbl, int aId, int aIndex,
                               bool NoFilterGrid) {
  DSBaza->setDataSet(nullptr);
  FInfo.reset(aTbl);
  FTitlu = aTitlu;
  SaveName = "SQLOnGrid_" + std::to_string(aId) + "_" + std::to_string(aIndex);
  GFilter->setVisible(!NoFilterGrid);
}

void TFrmSQLOnGrid::KalvDBEditFormShow(Component*) {
  PTitlu->setCaption(FTitlu);
  DSBaza->setDataSet(FInfo.get());
  for (int i = 0; i < Grid->Columns().count(); ++i) {
    TKalvDBColumn* c = Grid->Column(i);
    c->DynamicWidth = true;
    c->Sortable = true;
    c->setWidth(10);
    c->InvisibleWidth = 10;
    c->title().setCaption(pf::rtl::upperCase(c->fieldName()));
    c->setColor(pf::rtl::clSilver);
    pf::db::Field* f = FInfo ? FInfo->findField(c->fieldName()) : nullptr;
    if (!f) continue;
    switch (f->dataType()) {
      case pf::db::ftString:
      case pf::db::ftWideString:
      case pf::db::ftFixedChar:
        c->DataType = 0;
        break;
      case pf::db::ftSmallint:
      case pf::db::ftInteger:
      case pf::db::ftWord:
        c->DataType = 1;
        c->SetDisplayFormat("#,##0");
        break;
      case pf::db::ftFloat:
      case pf::db::ftBCD:
      case pf::db::ftFMTBcd:
        c->DataType = 1;
        c->SetDisplayFormat("#,##0.0##");
        break;
      case pf::db::ftDate:
      case pf::db::ftDateTime:
      case pf::db::ftTimeStamp:
        c->DataType = 2;
        c->SetDisplayFormat("dd.MM.yyyy,ora hh:mm");
        break;
      default:
        break;
    }
  }
  if (GFilter->colCount() > 0) GFilter->setColWidths(0, 12);
  for (int i = 0; i < Grid->Columns().count(); ++i) {
    Grid->Column(i)->setColor(kColumnColor);
    Grid->Column(i)->title().font().setColor(pf::rtl::clWhite);
    // White titles need a dark band to be read.
    Grid->Column(i)->title().setColor(kTitleColor);
  }
  Grid->InitConfig(SaveName, "", "?");
  // The form is sized before its columns exist: they take the width now.
  Grid->ExpandToGridWidth();
  Grid->ResizeFilterColumns();
}

void TFrmSQLOnGrid::KalvDBEditFormResize(Component*) {
  Grid->ExpandToGridWidth();
  Grid->ResizeFilterColumns();
}

void ShowSQLOnGrid(TKalvDBMasterTable* aMasterTbl, int aActionID) {
  auto* f = TKalvDBEditForm::CreateNew<TFrmSQLOnGrid>(nullptr);
  g_FrmSQLOnGrid = f;
  struct Free {
    TFrmSQLOnGrid* f;
    ~Free() { delete f; }
  } guard{f};
  f->DoSQL(aMasterTbl, aActionID);
  if (f->Info() && f->Info()->active() && f->Info()->recordCount() > 0)
    f->showModal();
  else
    ShowAutoCloseMessage("Nu sunt date de afisat..", "CustomSQL", mtInformation, mbOKOnly, mbOK, 0);
}
