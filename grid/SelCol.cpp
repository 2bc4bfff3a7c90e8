// The column chooser.

#include "grid/SelCol.h"
#include "grid/KalvAlphaKeysForm.h"

#include <algorithm>

#include "data/KalvDBDataView.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/dbctrls.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;

std::function<void(TKalvDBCustomGrid* Grid)> g_ResetGridColors;

namespace {
TFrmSelCol* g_SelColForm = nullptr;

std::string Capitalised(const std::string& s) {
  std::string r = pf::rtl::lowerCase(s);
  if (!r.empty() && r[0] >= 'a' && r[0] <= 'z') r[0] = char(r[0] - 32);
  return r;
}

ui::CheckBoxState BoxOf(int v) { return v < 0 ? ui::cbGrayed : v == 1 ? ui::cbChecked : ui::cbUnchecked; }

TKalvDBColumn* ColumnOf(ui::CheckListBox* l, int i) {
  return i >= 0 && i < l->items().count() ? static_cast<TKalvDBColumn*>(l->items().objects(i)) : nullptr;
}
}  // namespace

TFrmSelCol::TFrmSelCol(Component* AOwner) : TKalvDBEditForm(AOwner) {}

TFrmSelCol* TFrmSelCol::Build() {
  RegisterKalvDBEditForm();
  if (!pf::rtl::getClass("TFrmSelCol")) PF_CLASS(TFrmSelCol, TKalvDBEditForm);
  if (!pf::rtl::getClass("TKalvActiveCheckBox")) {
    if (!pf::rtl::getClass("TKalvCustomCheckBox")) PF_CLASS(TKalvCustomCheckBox, ui::ButtonControl);
    PF_CLASS(TKalvActiveCheckBox, TKalvCustomCheckBox);
  }
  auto* f = ui::Form::create<TFrmSelCol>(nullptr);
  std::unique_ptr<TFrmSelCol> guard(f);
  auto find = [f]<class T>(T*& to, const char* n) {
    to = dynamic_cast<T*>(f->findComponent(n));
    if (!to) throw pf::rtl::EResNotFound(std::string("Resource TFrmSelCol lacks ") + n);
  };
  find(f->PTop, "PTop");
  find(f->PData, "PData");
  find(f->PBaza, "PBaza");
  find(f->PPrincipale, "PPrincipale");
  find(f->PSecundare, "PSecundare");
  find(f->PTertiare, "PTertiare");
  find(f->Panel1, "Panel1");
  find(f->PCBold, "PCBold");
  find(f->PColors, "PColors");
  find(f->CTitleColor, "CTitleColor");
  find(f->CColor, "CColor");
  find(f->LName, "LName");
  find(f->LColoana, "LColoana");
  find(f->Cale, "Cale");
  find(f->eTit, "eTit");
  find(f->eFormat, "eFormat");
  find(f->MObs, "MObs");
  find(f->Baza, "Baza");
  find(f->Principale, "Principale");
  find(f->Secundare, "Secundare");
  find(f->Tertiare, "Tertiare");
  find(f->KalvActiveCheckBox1, "KalvActiveCheckBox1");
  find(f->KalvActiveCheckBox2, "KalvActiveCheckBox2");
  find(f->KalvActiveCheckBox3, "KalvActiveCheckBox3");
  find(f->KalvActiveCheckBox4, "KalvActiveCheckBox4");
  find(f->TBold, "TBold");
  find(f->TLeft, "TLeft");
  find(f->CBold, "CBold");
  find(f->btOK, "btOK");
  find(f->CTitleColorOld, "CTitleColorOld");
  find(f->CColorOld, "CColorOld");
  find(f->BReset, "BReset");

  f->btOK->SetKind(mkOK);
  f->btOK->SetCaption("O&K");
  f->btOK->SetModalResult(ui::mrOk);
  for (TKalvGlassButton* b : {f->CTitleColorOld, f->CColorOld}) {
    b->SetKind(mkSagLeft);
    b->SetCaption("");
  }
  f->BReset->SetKind(mkColor1);
  f->BReset->SetCaption("Reset#culori");
  for (TKalvActiveCheckBox* b : {f->TBold, f->TLeft, f->CBold}) b->SetAllowGrayed(true);
  // The header boxes' tags name their lists.
  int tag = 0;
  for (TKalvActiveCheckBox* b : {f->KalvActiveCheckBox1, f->KalvActiveCheckBox2, f->KalvActiveCheckBox3,
                                 f->KalvActiveCheckBox4})
    b->setTag(tag++);
  const TColor c3 = TextToColor("cl3");
  for (ui::Control* c : std::initializer_list<ui::Control*>{f->eTit, f->eFormat, f->MObs}) c->setColor(c3);
  f->Cale->setColor(TextToColor("cl2"));

  f->onShow = [f](Component* s) { f->KalvDBEditFormShow(s); };
  f->onResize = [f](Component* s) { f->KalvTitleFormResize(s); };
  for (ui::CheckListBox* l : {f->Baza, f->Principale, f->Secundare, f->Tertiare}) {
    l->onClick = [f](Component* s) { f->BazaClick(s); };
    l->onStartDrag = [f](Component* s) { f->BazaStartDrag(s); };
    l->onDragOver = [f](Component* s, Component* src, int x, int y, ui::DragState st, bool& a) {
      f->BazaDragOver(s, src, x, y, st, a);
    };
    l->onDragDrop = [f](Component* s, Component* src, int x, int y) { f->BazaDragDrop(s, src, x, y); };
    l->onEndDrag = [f](Component* s, Component* t, int x, int y) { f->BazaEndDrag(s, t, x, y); };
  }
  for (TKalvActiveCheckBox* b : {f->KalvActiveCheckBox1, f->KalvActiveCheckBox2, f->KalvActiveCheckBox3,
                                 f->KalvActiveCheckBox4})
    b->onClick = [f](Component* s) { f->KalvActiveCheckBox1Click(s); };
  f->eTit->onExit = [f](Component* s) { f->eTitExit(s); };
  f->eFormat->onExit = [f](Component* s) { f->eFormatExit(s); };
  f->MObs->onExit = [f](Component* s) { f->MObsExit(s); };
  f->CBold->onClick = [f](Component* s) { f->CBoldExit(s); };
  f->TBold->onClick = [f](Component* s) { f->TBoldExit(s); };
  f->TLeft->onClick = [f](Component* s) { f->TLeftExit(s); };
  f->CColor->onClick = [f](Component* s) { f->CColorClick(s); };
  f->CTitleColor->onClick = [f](Component* s) { f->CTitleColorClick(s); };
  f->CColorOld->onClick = [f](Component* s) { f->CColorOldClick(s); };
  f->CTitleColorOld->onClick = [f](Component* s) { f->CTitleColorOldClick(s); };
  f->BReset->onClick = [f](Component* s) { f->BResetClick(s); };
  f->btOK->onClick = [f](Component* s) { f->btOKClick(s); };
  return guard.release();
}

ui::CheckListBox* TFrmSelCol::ListOf(Component* c) const { return dynamic_cast<ui::CheckListBox*>(c); }

void TFrmSelCol::KalvDBEditFormShow(Component*) {
  CurList = nullptr;
  ObsCol = nullptr;
  for (ui::CheckListBox* l : {Baza, Principale, Secundare, Tertiare}) l->setMultiSelect(true);
  if (!Grid) return;
  LName->setCaption(Grid->SaveName);
  Cale->setText(g_SettingsFolder + Grid->SaveName);
  const int n = Grid->Columns().count();
  const int sep = Grid->SeparatorColumn() == -1 ? n : Grid->SeparatorColumn();
  int next = 0;
  auto number = [&](auto&& pick) {
    for (int i = 0; i < n; ++i) {
      TKalvDBColumn* c = Grid->Column(i);
      if (c->CanSelect && pick(i, c)) c->InternalIndex = next++;
    }
  };
  if (Grid->SeparatorMode != smsNone) {
    number([&](int i, TKalvDBColumn* c) { return i < sep && c->OldVisible; });
    number([&](int i, TKalvDBColumn* c) { return i < sep && !c->OldVisible; });
    if (sep < n) Grid->Column(sep)->InternalIndex = sep;
    next = sep + 1;
    for (int group = 0; group < 3; ++group)
      for (bool chosen : {true, false})
        number([&](int i, TKalvDBColumn* c) {
          const bool inGroup = group == 0 ? !c->IsSecondary && !c->IsTertiary : group == 1 ? c->IsSecondary
                                                                                            : c->IsTertiary;
          return i > sep && inGroup && c->OldVisible == chosen;
        });
  } else {
    number([&](int, TKalvDBColumn* c) { return c->OldVisible; });
    number([&](int, TKalvDBColumn* c) { return !c->OldVisible; });
  }
  Grid->ReorderColumns();
  const int sepNow = Grid->SeparatorColumn() == -1 ? n : Grid->SeparatorColumn();
  for (ui::CheckListBox* l : {Baza, Principale, Secundare, Tertiare}) l->items().clear();
  for (int i = 0; i < n; ++i) {
    TKalvDBColumn* c = Grid->Column(i);
    if (c->IsSelector || !c->CanSelect) continue;
    ui::CheckListBox* l = c->IsSecondary ? Secundare : c->IsTertiary ? Tertiare : i > sepNow ? Principale : Baza;
    const int k = l->items().addObject(Capitalised(c->title().caption()), c);
    l->setChecked(k, c->OldVisible);
  }
}

void TFrmSelCol::KalvTitleFormResize(Component*) {
  if (Slim) return;
  const int w = (width() - WSuplim) / 4;
  for (ui::Panel* p : {PPrincipale, PSecundare, PTertiare}) p->setWidth(w);
}

void TFrmSelCol::KalvActiveCheckBox1Click(Component* Sender) {
  auto* box = dynamic_cast<TKalvActiveCheckBox*>(Sender);
  if (!box) return;
  ui::CheckListBox* lists[] = {Baza, Principale, Secundare, Tertiare};
  const int tag = int(box->tag());
  if (tag < 0 || tag > 3) return;
  CurList = lists[tag];
  ObsCol = ColumnOf(CurList, 0);
  for (int i = 0; i < CurList->items().count(); ++i) CurList->setSelected(i, box->Checked());
}

void TFrmSelCol::BazaClick(Component* Sender) {
  ui::CheckListBox* l = ListOf(Sender);
  LColoana->setCaption("?");
  MObs->setText("");
  if (!l || l->itemIndex() < 0) return;
  TKalvDBColumn* c = ColumnOf(l, l->itemIndex());
  if (!c) return;
  ObsCol = c;
  CurList = l;
  LColoana->setCaption(c->title().caption());
  MObs->setText(c->Observatii());
  eTit->setText(c->Titlu());
  CColor->setColor(c->color());
  CTitleColor->setColor(c->title().color());
  CColorOld->setColor(c->OldColColor);
  CTitleColorOld->setColor(c->OldTitleColor);
  // Showing the column's values goes through the boxes' handlers, as a user's change would.
  CBold->SetState(BoxOf(c->ColBold()));
  CBoldExit(CBold);
  TBold->SetState(BoxOf(c->TitluBold()));
  TBoldExit(TBold);
  TLeft->SetState(BoxOf(c->TitluLeft()));
  TLeftExit(TLeft);
  std::string fmt = c->DisplayFormat();
  if (fmt.empty())
    if (db::Field* f = c->field();
        f && (f->dataType() == db::ftFloat || f->dataType() == db::ftBCD || f->dataType() == db::ftFMTBcd))
      fmt = f->displayFormat();
  eFormat->setText(fmt);
}

std::vector<TKalvDBColumn*> TFrmSelCol::Selection() {
  std::vector<TKalvDBColumn*> cols;
  if (!ObsCol || !CurList) return cols;
  for (int i = 0; i < CurList->items().count(); ++i)
    if (CurList->selected(i))
      if (TKalvDBColumn* c = ColumnOf(CurList, i)) cols.push_back(c);
  if (cols.empty()) cols.push_back(ObsCol);
  return cols;
}

void TFrmSelCol::eTitExit(Component*) {
  if (ObsCol) ObsCol->SetTitlu(eTit->text());
}

void TFrmSelCol::MObsExit(Component*) {
  if (ObsCol) ObsCol->SetObservatii(pf::rtl::utf8::left(MObs->text(), 250));
}

void TFrmSelCol::eFormatExit(Component*) {
  for (TKalvDBColumn* c : Selection()) c->SetDisplayFormat(eFormat->text());
}

namespace {
int ValueOfBox(const TKalvActiveCheckBox* b) {
  return b->State() == ui::cbGrayed ? -1 : b->State() == ui::cbChecked ? 1 : 0;
}
}  // namespace

void TFrmSelCol::CBoldExit(Component*) {
  for (TKalvDBColumn* c : Selection()) c->SetColBold(ValueOfBox(CBold));
}

void TFrmSelCol::TBoldExit(Component*) {
  for (TKalvDBColumn* c : Selection()) c->SetTitluBold(ValueOfBox(TBold));
}

void TFrmSelCol::TLeftExit(Component*) {
  for (TKalvDBColumn* c : Selection()) c->SetTitluLeft(TLeft->State() == ui::cbChecked ? 1 : 0);
}

void TFrmSelCol::CColorClick(Component*) {
  if (!ObsCol || !CurList) return;
  const TColor picked = ShowColorPicker(ObsCol->color(), "");
  for (TKalvDBColumn* c : Selection()) {
    c->setColor(picked);
    c->FZebraColor = 0;
  }
  CColor->setColor(ObsCol->color());
}

void TFrmSelCol::CTitleColorClick(Component*) {
  if (!ObsCol || !CurList) return;
  const TColor picked = ShowColorPicker(ObsCol->title().color(), "");
  for (TKalvDBColumn* c : Selection()) c->title().setColor(picked);
  CTitleColor->setColor(ObsCol->title().color());
}

void TFrmSelCol::CColorOldClick(Component*) {
  for (TKalvDBColumn* c : Selection()) {
    c->setColor(c->OldColColor);
    c->FZebraColor = 0;
  }
}

void TFrmSelCol::CTitleColorOldClick(Component*) {
  for (TKalvDBColumn* c : Selection()) c->title().setColor(c->OldTitleColor);
}

void TFrmSelCol::BResetClick(Component*) {
  if (Grid && g_ResetGridColors) g_ResetGridColors(Grid);
}

void TFrmSelCol::BazaStartDrag(Component* Sender) {
  DropIndex = -1;
  ui::CheckListBox* l = ListOf(Sender);
  if (!l || l->items().count() == 0 || l->itemIndex() < 0) return;
  DragIndex = l->itemIndex();
  DragCol = ColumnOf(l, DragIndex);
  DragChecked = l->checked(DragIndex);
}

void TFrmSelCol::BazaDragOver(Component* Sender, Component*, int, int Y, ui::DragState, bool& Accept) {
  ui::CheckListBox* l = ListOf(Sender);
  Accept = true;
  if (!l || l->items().count() == 0) return;
  const int i = std::clamp(l->topIndex() + Y / l->itemHeight(), 0, l->items().count() - 1);
  l->setItemIndex(i);
}

void TFrmSelCol::BazaDragDrop(Component* Sender, Component* Source, int, int Y) {
  ui::CheckListBox* target = ListOf(Sender);
  ui::CheckListBox* source = ListOf(Source);
  if (!DragCol || !target || !source) return;
  if (DragIndex >= 0 && DragIndex < source->items().count()) source->items().remove(DragIndex);
  const int at = std::clamp(target->topIndex() + Y / target->itemHeight(), 0, target->items().count());
  target->items().insertObject(at, DragCol->title().caption(), DragCol);
  DropIndex = at;
}

void TFrmSelCol::BazaEndDrag(Component*, Component* Target, int, int) {
  DragCol = nullptr;
  ui::CheckListBox* target = ListOf(Target);
  if (DropIndex >= 0 && target && DropIndex < target->items().count()) target->setChecked(DropIndex, DragChecked);
}

void TFrmSelCol::ApplyList(ui::CheckListBox* List, int& Running, bool Dynamic, bool Secondary, bool Tertiary) {
  for (int i = 0; i < List->items().count(); ++i) {
    TKalvDBColumn* c = ColumnOf(List, i);
    if (!c) continue;
    if (c->visible()) c->InvisibleWidth = c->width();
    c->OldVisible = List->checked(i);
    c->setVisible(c->OldVisible);
    if (c->visible() && c->width() <= 0) c->setWidth(c->InvisibleWidth);
    c->DynamicWidth = Dynamic;
    c->IsSecondary = Secondary;
    c->IsTertiary = Tertiary;
    c->InternalIndex = ++Running;
  }
}

void TFrmSelCol::btOKClick(Component*) {
  if (!Grid) return;
  int running = -1;
  const bool sets = Grid->SeparatorColumn() != -1;
  ApplyList(Baza, running, !sets, false, false);
  if (sets) {
    Grid->Column(Grid->SeparatorColumn())->InternalIndex = Baza->items().count();
    running = Baza->items().count();
    ApplyList(Principale, running, true, false, false);
    ApplyList(Secundare, running, true, true, false);
    ApplyList(Tertiare, running, true, false, true);
  }
  Grid->ReorderColumns();
  if (sets)
    for (int i = 0; i < Grid->Columns().count(); ++i)
      if (Grid->Column(i)->IsSelector) {
        Grid->SetSeparatorColumn(i);
        break;
      }
  setModalResult(ui::mrOk);
}

void ShowColumnChooser(TKalvDBCustomGrid* Grid, bool HideColors) {
  std::unique_ptr<TFrmSelCol> f(TFrmSelCol::Build());
  g_SelColForm = f.get();
  f->Grid = Grid;
  f->Slim = Grid->SeparatorColumn() == -1;
  f->WSuplim = 2 * (f->borderWidth() + f->PData->borderWidth());
  if (f->Slim) {
    const int baseWidth = f->PBaza->width();
    for (ui::Panel* p : {f->PPrincipale, f->PSecundare, f->PTertiare}) p->setVisible(false);
    f->setWidth(baseWidth + f->WSuplim);
  }
  if (HideColors) {
    f->PColors->setVisible(false);
    f->PCBold->setWidth(f->PCBold->width() - f->PColors->width());
    f->TLeft->setVisible(false);
  }
  try {
    f->showModal();
  } catch (...) {
    g_SelColForm = nullptr;
    throw;
  }
  g_SelColForm = nullptr;
  Grid->invalidate();
}

void InstallGridForms() {
  InstallGridTranslateHooks();
  InstallEditFormSeams();
  // A view definition keeps designed columns of the grid's kind.
  g_MakeViewColumns = [] { return std::make_unique<TKalvDBViewColumns>(); };
  InstallAlphaKeys();
  // A data-aware combo reads what was typed or pasted into it as the framework's edits read it.
  pf::ui::setEnteredTextReader([](pf::db::Field& F, std::string& Text) { ReadEnteredText(F, Text); });
  g_ShowColumnChooser = [](TKalvDBCustomGrid* Grid, bool HideColors) { ShowColumnChooser(Grid, HideColors); };
  g_ResetGridColors = [](TKalvDBCustomGrid* Grid) { Grid->AllColorsClick(nullptr); };
  // A sizeable form's grids hand their double-clicked numbers to that form's calculator.
  KalvFormControlHooks().SetGridEditForm = [](pf::rtl::Component* Grid, pf::ui::Form* EditForm) {
    if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(Grid)) g->EditForm = EditForm;
  };
}

}  // namespace kvz
