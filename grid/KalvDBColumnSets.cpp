// Column sets of the grid: base columns, the separator column and three sets (principal, secondary, tertiary) of
// which one is shown at a time; the free width spread over the dynamic-width columns; show, hide and reorder.

#include <cfenv>
#include <cmath>

#include "grid/KalvDBGrids.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtilsUI.h"

namespace kvz {

namespace ui = pf::ui;

namespace {
// Spreads a free width F over the counted columns: an even share (halves to the even neighbour) and the
// remainder one pixel at a time; no column is taken to M or below. What cannot be placed goes to lastColumn.
void SpreadWidth(const std::vector<TKalvDBColumn*>& counted, int F, int M, TKalvDBColumn* lastColumn) {
  const int n = int(counted.size());
  if (n == 0) return;
  const int share = int(std::nearbyint(double(F) / n));
  int rest = F - n * share;
  if (share > 0) {
    for (TKalvDBColumn* c : counted) {
      int w = c->width() + share;
      if (rest > 0) {
        ++w;
        --rest;
      } else if (rest < 0) {
        --w;
        ++rest;
      }
      c->setWidth(w);
    }
  } else {
    for (TKalvDBColumn* c : counted) {
      if (c->width() + share > M) c->setWidth(c->width() + share);
      else rest += share;
    }
    for (TKalvDBColumn* c : counted) {
      if (rest == 0) break;
      if (c->width() <= M) continue;
      if (rest > 0) {
        c->setWidth(c->width() + 1);
        --rest;
      } else {
        c->setWidth(c->width() - 1);
        ++rest;
      }
    }
  }
  if (rest != 0 && lastColumn) lastColumn->setWidth(lastColumn->width() + rest);
}
}  // namespace

bool TKalvDBCustomGrid::InShownSet(const TKalvDBColumn* c) const {
  switch (SeparatorMode) {
    case smsNone: return true;
    case smsSecundare: return c->IsSecondary;
    case smsTertiare: return c->IsTertiary;
    case smsPrincipale: return !c->IsSecondary && !c->IsTertiary;
  }
  return true;
}

void TKalvDBCustomGrid::loaded() {
  ui::CustomDBGrid::loaded();
  InitForLoaded();
}

void TKalvDBCustomGrid::SetSeparatorColumn(int v) {
  if (v == FSeparatorColumn) return;
  FSeparatorColumn = v;
  if (v >= 0 && v < Columns().count()) {
    Column(v)->DynamicWidth = false;
    InitSelector();
  }
}

void TKalvDBCustomGrid::CountInColumnSet(TKalvDBColumn* c) {
  if (c->width() > 0) c->InvisibleWidth = c->width();
  if (c->IsSecondary) {
    ++SecondaryCount;
    c->setVisible(false);
  } else if (c->IsTertiary) {
    ++TertiaryCount;
    c->setVisible(false);
  } else {
    ++PrincipalCount;
  }
}

void TKalvDBCustomGrid::InitForLoaded() {
  FSeparatorColumn = -1;
  PrincipalCount = SecondaryCount = TertiaryCount = 0;
  SeparatorMode = smsNone;
  ForceSameColor = font().color() == color();
  if (!ForceSameColor) {
    SetGridFontSize(nullptr, font());
    SetGridFontSize(nullptr, titleFont());
  }
  setDBOptions(dbOptions() & ~ui::dgCancelOnExit);
  RecalcFixDim();
  FOldGridColor = color();
  FOldFixedColor = fixedColor();
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    try {
      c->OldColColor = c->color() == 0 ? FOldGridColor : c->color();
      c->OldTitleColor = c->title().color();
      SetGridFontSize(nullptr, c->font());
      SetGridFontSize(nullptr, c->title().font());
    } catch (...) {
      // A column whose colours cannot be read keeps its defaults.
    }
    c->FOriginalFieldName = c->fieldName();
    CountInColumnSet(c);
    if (c->IsAutoComplete) c->InitAutoComplete();
    if (c->IsSelector) {
      SeparatorMode = smsPrincipale;
      FSeparatorColumn = i;
      InitSelector();
    }
  }
}

void TKalvDBCustomGrid::InitSelector() {
  if (SeparatorMode == smsNone || FSeparatorColumn < 0 || FSeparatorColumn >= Columns().count()) return;
  TKalvDBColumn* c = Column(FSeparatorColumn);
  c->CanSelect = true;
  c->setVisible(true);
  c->OldVisible = true;
  c->setAlignment(ui::taCenter);
  c->SetButtonStyle(cbsNone);
  c->DynamicWidth = false;
  c->setExpanded(false);
  c->setReadOnly(true);
  c->title().setAlignment(ui::taCenter);
  auto& b = c->ButtonProps();
  b.SetActive(true);
  b.Align = ui::alRight;
  b.FontStyle = ui::fsBold;
  b.Alignment = ui::taRightJustify;
  b.CtrlType = ctctButton;
  b.Caption.clear();
  b.Left = b.Top = 0;
  b.Width = 14;
  b.Height = 10;
  b.ShowHint = true;
  c->title().setCaption("");
  c->InvisibleWidth = 14;
  c->setWidth(14);
  c->OnTitleButtonClick = [this](pf::rtl::Component* s) { ShowHideSecundaryColls(s); };
  InitSeparatorHint();
}

void TKalvDBCustomGrid::InitSeparatorHint() {
  if (SeparatorMode == smsNone || FSeparatorColumn < 0 || FSeparatorColumn >= Columns().count()) return;
  std::string& hint = Column(FSeparatorColumn)->ButtonProps().Hint;
  if (FShowSecundary && SeparatorMode != smsSecundare) hint = "Coloane#SECUNDARE#<F3>";
  else if (FShowTertiary && SeparatorMode != smsTertiare) hint = "Coloane#TERTIARE#<F3>";
  else if (SeparatorMode == smsPrincipale) hint.clear();
  else hint = "Coloane#PRINCIPALE#<F3>";
}

void TKalvDBCustomGrid::ResetVisibleColls() {
  PrincipalCount = SecondaryCount = TertiaryCount = 0;
  SetSeparatorColumn(-1);
  if (SeparatorMode != smsNone) {
    for (int i = 0; i < Columns().count(); ++i) {
      TKalvDBColumn* c = Column(i);
      if (!c->OldVisible) continue;
      if (c->IsSecondary) ++SecondaryCount;
      else if (c->IsTertiary) ++TertiaryCount;
      else ++PrincipalCount;
    }
    int sep = -1;
    for (int i = 0; i < Columns().count(); ++i) {
      TKalvDBColumn* c = Column(i);
      c->DynamicWidth = false;
      c->setVisible(c->OldVisible);
      if (c->visible()) {
        c->setWidth(c->InvisibleWidth);
        if (!c->IsSecondary && !c->IsTertiary) --PrincipalCount;
      }
      if (c->IsSelector) {
        sep = i;
        break;
      }
    }
    if (sep >= 0) {
      SetSeparatorColumn(sep);
      InitSelector();
    }
    FShowSecundary = FShowTertiary = false;
    if (PrincipalCount > 0) {
      SeparatorMode = smsPrincipale;
      if (SecondaryCount > 0) FShowSecundary = true;
      else if (TertiaryCount > 0) FShowTertiary = true;
    } else if (SecondaryCount > 0) {
      SeparatorMode = smsSecundare;
      if (TertiaryCount > 0) FShowTertiary = true;
      else FShowSecundary = true;
    } else if (TertiaryCount > 0) {
      SeparatorMode = smsTertiare;
      FShowTertiary = true;
    } else {
      SeparatorMode = smsPrincipale;
    }
    for (int i = FSeparatorColumn + 1; i < Columns().count() && FSeparatorColumn >= 0; ++i) {
      TKalvDBColumn* c = Column(i);
      if (InShownSet(c)) {
        c->setVisible(c->OldVisible);
        c->setWidth(c->InvisibleWidth);
      } else {
        c->setVisible(false);
      }
    }
    InitSeparatorHint();
  }
  SetRowHeights();
  ResizeFilterColumns();
  ClearFilterCells(FSeparatorColumn + 1);
  FitEditorToColumns();
}

void TKalvDBCustomGrid::ShowHideSecundaryColls(pf::rtl::Component*) {
  if (SeparatorMode == smsNone || FSeparatorColumn < 0 || FSeparatorColumn >= Columns().count()) return;
  int free = width() - FFixDim;
  for (int i = 0; i <= FSeparatorColumn; ++i)
    if (Column(i)->visible()) free -= Column(i)->width() + ColLineWidth;
  SeparatorMode = FShowSecundary ? smsSecundare : FShowTertiary ? smsTertiare : smsPrincipale;
  std::vector<TKalvDBColumn*> counted;
  for (int i = FSeparatorColumn + 1; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    if (InShownSet(c)) {
      c->setVisible(c->OldVisible);
      if (c->visible()) {
        c->setWidth(c->InvisibleWidth);
        free -= c->width() + ColLineWidth;
        if (c->DynamicWidth) counted.push_back(c);
      }
    } else if (c->visible()) {
      c->InvisibleWidth = c->width();
      c->setVisible(false);
    }
  }
  const bool separatorLast = FSeparatorColumn == Columns().count() - 1;
  SpreadWidth(counted, free, 4, separatorLast ? nullptr : Column(Columns().count() - 1));
  const TSeparatorModeStyle shown = SeparatorMode;
  FShowSecundary = FShowTertiary = false;
  if (shown == smsSecundare) {
    if (TertiaryCount > 0) FShowTertiary = true;
    else if (PrincipalCount == 0) FShowSecundary = true;
  } else if (shown == smsTertiare) {
    if (PrincipalCount == 0) {
      if (SecondaryCount > 0) FShowSecundary = true;
      else FShowTertiary = true;
    }
  } else {
    if (SecondaryCount > 0) FShowSecundary = true;
    else if (TertiaryCount > 0) FShowTertiary = true;
  }
  InitSeparatorHint();
  SetRowHeights();
  ResizeFilterColumns();
  ClearFilterCells(FSeparatorColumn + 1);
  if (canFocus()) setFocus();
  FitEditorToColumns();
}

void TKalvDBCustomGrid::FitEditorToColumns() {
  ui::InplaceEdit* e = inplaceEditor();
  if (!e || !e->visible()) return;
  // What was typed in the cell is kept before the editor moves.
  updateText();
  hideEditor();
  const int sel = selectedIndex();
  if (sel >= 0 && sel < Columns().count() && !Column(sel)->visible()) {
    // The column under the editor went with its set: the nearest shown column takes the cursor.
    int to = -1;
    for (int i = sel + 1; i < Columns().count() && to < 0; ++i)
      if (Column(i)->visible() && Column(i)->CanSelect) to = i;
    for (int i = sel - 1; i >= 0 && to < 0; --i)
      if (Column(i)->visible() && Column(i)->CanSelect) to = i;
    if (to >= 0) setSelectedIndex(to);
  }
  showEditor();
}

void TKalvDBCustomGrid::HideSecondaryColls() {
  if (SeparatorMode != smsSecundare && SeparatorMode != smsTertiare) return;
  SeparatorMode = smsPrincipale;
  FShowSecundary = FShowTertiary = false;
  ShowHideSecundaryColls(this);
}

void TKalvDBCustomGrid::ExpandToGridWidth() {
  if (CutExpand || (FGridWorkingMods & gwmAutoResizeOnColChange)) return;
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    if (!c->visible()) continue;
    if (i == FSeparatorColumn && c->IsSelector) c->setWidth(14);
    else if (c->width() < 20) c->setWidth(20);
  }
  int free = width() - FFixDim;
  std::vector<TKalvDBColumn*> counted;
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    if (!c->visible()) continue;
    free -= c->width() + ColLineWidth;
    if (c->DynamicWidth && InShownSet(c)) counted.push_back(c);
  }
  SpreadWidth(counted, free, 20, Columns().count() ? Column(Columns().count() - 1) : nullptr);
  ShowHideSeparatorCol();
}

void TKalvDBCustomGrid::ShowHideSeparatorCol() {
  if (FSeparatorColumn <= 0 || FSeparatorColumn >= Columns().count()) return;
  int free = width() - FFixDim;
  for (int i = 0; i <= FSeparatorColumn; ++i)
    if (Column(i)->visible()) free -= Column(i)->width() + ColLineWidth;
  Column(FSeparatorColumn)->setVisible(free > 0);
}

void TKalvDBCustomGrid::AscundeColoana(const std::string& Nume) {
  if (TKalvDBColumn* c = GetColumnByFieldName(Nume)) AscundeColoanaIdx(c->index());
}

void TKalvDBCustomGrid::AscundeColoanaIdx(int index) {
  if (index < 0 || index >= Columns().count()) return;
  TKalvDBColumn* c = Column(index);
  c->setVisible(false);
  c->OldVisible = false;
  c->SetCanSelect(false);
}

void TKalvDBCustomGrid::ArataColoana(const std::string& Nume) {
  if (TKalvDBColumn* c = GetColumnByFieldName(Nume)) ArataColoanaIdx(c->index());
}

void TKalvDBCustomGrid::ArataColoanaIdx(int index) {
  TKalvDBColumn* c = Column(index);
  c->setVisible(true);
  c->OldVisible = true;
  c->SetCanSelect(true);
}

void TKalvDBCustomGrid::ShowHideColoana(const std::string& Nume, bool Vizibila) {
  if (Vizibila) ArataColoana(Nume);
  else AscundeColoana(Nume);
}

void TKalvDBCustomGrid::ReorderColumns() {
  const int n = Columns().count();
  for (int p = 0; p < n; ++p)
    for (int i = 0; i < n; ++i)
      if (Column(i)->InternalIndex == p) {
        if (i != p) Columns().move(i, p);
        break;
      }
  if (ConfigState) ShowHideSeparatorCol();
}

void TKalvDBCustomGrid::ZebraForAll(bool How) {
  for (int i = 0; i < Columns().count(); ++i) Column(i)->SetUseZebraColor(How);
}

}  // namespace kvz
