// Title controls of grid columns.

#include "grid/KalvDBColumnTitle.h"

#include "services/KalvCtrl32Global.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Component;

namespace {
// The names are unique within a grid while no two columns with a title control share a field name.
std::string NamePart(const std::string& s) {
  // Each character other than a letter, digit or underscore becomes an underscore, so "Nr. doc"
  // gives "Nr__doc". The cast matters because isalnum is undefined for negative char values.
  std::string r;
  for (char c : s) r += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
  return r;
}
}  // namespace

// Grid may be null, but Column may not, since its field name goes into the component name.
TKalvDBColumnTitleCtrl::TKalvDBColumnTitleCtrl(TKalvDBCustomGrid* Grid, TKalvDBColumn* Column,
                                               TKalvDBColumnTitleCtrlType CtrlType)
    : Component(Grid), FParent(Grid), FParentColumn(Column) {
  if (Grid) FParentRect = Grid->clientRect();
  // The type must be stored before RecreateControl, which reads it to choose the class.
  // ButtonDefaults further down leaves CtrlType alone.
  FCtrlProps.CtrlType = CtrlType;
  // A recorded click on a title button names the grid in its line head.
  g_RecorderTitleButtonGrid = [](const pf::ui::Control* c) -> const pf::ui::Control* {
    // The path runs from button to manager to column to grid. Any other control, or a gap in that
    // chain, gives null.
    auto* b = dynamic_cast<const TKalvDBColumnTitleButton*>(c);
    TKalvDBColumn* col = b && b->Manager() ? b->Manager()->ParentColumn() : nullptr;
    return col ? col->Grid() : nullptr;
  };
  setName("Ctrl_" + NamePart(Grid ? Grid->name() : std::string()) + "_" + NamePart(Column->fieldName()));
  RecreateControl();
  FCtrlProps.ButtonDefaults();
  if (CtrlType == ctctCheckbox) FCtrlProps.Alignment = ui::taLeftJustify;
}

TKalvDBColumnTitleCtrl::~TKalvDBColumnTitleCtrl() {
  // FControl is null here if the type has no control or if notification saw it freed earlier. The
  // notification is withdrawn first so that the delete does not call back into this half-destroyed
  // object.
  if (FControl) {
    FControl->removeFreeNotification(this);
    delete FControl;
  }
}

void TKalvDBColumnTitleCtrl::notification(Component* c, pf::rtl::Operation op) {
  Component::notification(c, op);
  // The control can be destroyed from elsewhere. Clearing the pointer keeps UpdateControl and the
  // destructor away from freed memory.
  if (op == pf::rtl::opRemove && c == FControl) FControl = nullptr;
}

bool TKalvDBColumnTitleCtrl::Visible() const { return (!FParentColumn || FParentColumn->visible()) && FVisible; }

Rect TKalvDBColumnTitleCtrl::AlignRect() const {
  const int titleHeight = FParent ? FParent->rowHeights(0) : FParentRect.height();
  // A column with a remark gets a narrower rectangle, but only under alClient.
  return FCtrlProps.AlignRect(FParentRect, FParentColumn && !FParentColumn->Observatii().empty(),
                              FParentColumn ? FParentColumn->width() : FParentRect.width(), titleHeight);
}

void TKalvDBColumnTitleCtrl::SetCtrlProps(const TKalvDBColumnTitleCtrlProps& p) {
  // The types are compared before the copy overwrites the old one. RecreateControl then builds
  // from the new description, and UpdateControl fills in whatever control results.
  const bool retype = p.CtrlType != FCtrlProps.CtrlType;
  FCtrlProps = p;
  if (retype) RecreateControl();
  UpdateControl();
}

void TKalvDBColumnTitleCtrl::RecreateControl() {
  if (FControl) {
    FControl->removeFreeNotification(this);
    delete FControl;
    FControl = nullptr;
  }
  // The manager is passed twice, as owner and as the back pointer that leads to the column. A type
  // other than button or check box leaves FControl null, which the other methods accept.
  if (FCtrlProps.CtrlType == ctctButton) FControl = new TKalvDBColumnTitleButton(this, this);
  else if (FCtrlProps.CtrlType == ctctCheckbox) FControl = new TKalvDBColumnTitleCheckbox(this, this);
  if (!FControl) return;
  FControl->setName("B_" + NamePart(FParent ? FParent->name() : std::string()) + "_" +
                    NamePart(FParentColumn->fieldName()));
  FControl->freeNotification(this);
  // The new control stays hidden and without size until UpdateControl has placed it.
  FControl->setVisible(false);
  FControl->setBounds(0, 0, 0, 0);
  if (FParent) FControl->setParent(FParent);
  FControl->onClick = [this](Component* s) { ControlClick(s); };
}

void TKalvDBColumnTitleCtrl::ControlClick(Component* Sender) {
  if (FParentColumn && FParentColumn->OnTitleButtonClick) FParentColumn->OnTitleButtonClick(Sender);
}

int TKalvDBColumnTitleCtrl::ButtonTag(TKalvButtonKind kindBefore) const {
  // The separator test comes first, so a selector column gets 0 whatever its button kind is.
  if (FParentColumn && FParentColumn->IsSelector) return 0;
  if (kindBefore != mkCustom) return -9900;
  return FParentColumn && FParentColumn->IsAutoComplete ? -9990 : -9999;
}

void TKalvDBColumnTitleCtrl::Draw(const Rect& DestRect) {
  FParentRect = DestRect;
  UpdateControl();
}

void TKalvDBColumnTitleCtrl::UpdateControl() {
  // While the grid is loading nothing is applied; a later Draw or SetCtrlProps does it.
  if (!FControl || (FParent && FParent->hasState(pf::rtl::csLoading))) return;
  // The flag is recomputed here, so a value given through SetVisible lasts only until the next
  // update.
  FVisible = FCtrlProps.Active();
  const Rect r = AlignRect();
  FControl->setEnabled(FCtrlProps.Enabled);
  // The edges count as inclusive, hence the + 1. With alRight, Width 20 and a cell ending at 100,
  // AlignRect gives 81 to 100, which is 20 wide.
  if (FCtrlProps.Active()) FControl->setBounds(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  // A control that fills the cell and has no caption of its own stands in for the title, so it
  // borrows the column's caption and, for a button, its font.
  const bool fromTitle = FCtrlProps.Caption.empty() && FParentColumn && FCtrlProps.Align == ui::alClient;
  const std::string caption = fromTitle ? FParentColumn->title().caption() : FCtrlProps.Caption;
  if (auto* b = dynamic_cast<TKalvDBColumnTitleButton*>(FControl)) {
    if (FParentColumn) b->setColor(FParentColumn->title().color());
    b->SetCaption(caption);
    if (fromTitle) b->font().assign(FParentColumn->title().font());
    else if (FCtrlProps.Font) b->font().assign(*FCtrlProps.Font);
    else b->font().setStyle(FCtrlProps.FontStyle);
    // The tag is taken from the kind the button had before SetKind below applies the new one.
    b->setTag(ButtonTag(b->Kind()));
    if (FParentColumn && FParentColumn->IsSelector) {
      // The separator's button shows the selector picture in the look's "other" colour.
      b->SetCentered(true);
      if (ImageSource && ImageSource->GlifeImg())
        if (ui::Bitmap* g = ImageSource->GlifeImg()->GlifeGetImage(glSelector); g && b->Glyph().width() == 0) {
          b->Glyph().assign(*g);
          b->Glyph_Changed();
        }
      b->SetGlyph_UseColor(true);
      b->SetGlyph_MaskColor(TextToColor("clOther"));
    } else if (FCtrlProps.Glyph && FCtrlProps.Glyph.get() != FAppliedGlyph) {
      // The description's picture, copied once per picture (the button caches its faces).
      FAppliedGlyph = FCtrlProps.Glyph.get();
      b->Glyph().assign(*FCtrlProps.Glyph);
      b->Glyph_Changed();
    }
    b->SetKind(FCtrlProps.Kind);
    b->SetButtonLayout(FCtrlProps.ButtonLayout);
  } else if (auto* c = dynamic_cast<TKalvDBColumnTitleCheckbox*>(FControl)) {
    c->setCaption(caption);
    // Toggle reaches this line again through SetCtrlProps, with Checked already equal to the state
    // just clicked.
    c->SetStateQuietly(FCtrlProps.Checked ? ui::cbChecked : ui::cbUnchecked);
    c->SetAlignment(FCtrlProps.Alignment);
    c->setHint(FCtrlProps.Hint);
    c->setShowHint(FCtrlProps.ShowHint);
    if (FParentColumn) c->setColor(FParentColumn->title().color());
  }
  FControl->setHint(FCtrlProps.Hint);
  FControl->setShowHint(FCtrlProps.ShowHint);
  // Showing comes last, once bounds, texts and pictures are in place.
  FControl->setVisible(Visible());
}

TKalvDBColumnTitleButton::TKalvDBColumnTitleButton(Component* AOwner, TKalvDBColumnTitleCtrl* Manager)
    : TKalvGlassButton(AOwner), FManager(Manager) {
  if (!parentFont()) font().setHeight(-11);
  SetTipBulina(1);
}

void TKalvDBColumnTitleButton::click() {
  TKalvDBColumn* col = FManager ? FManager->ParentColumn() : nullptr;
  TKalvDBCustomGrid* g = col ? col->Grid() : nullptr;
  // Clicks are swallowed while the data set has its controls disabled. A button without a grid or
  // data set still clicks.
  if (g && g->DataSet() && g->DataSet()->controlsDisabled()) return;
  TKalvGlassButton::click();
}

TKalvDBColumnTitleCheckbox::TKalvDBColumnTitleCheckbox(Component* AOwner, TKalvDBColumnTitleCtrl* Manager)
    : TKalvActiveCheckBox(AOwner), FManager(Manager) {}

void TKalvDBColumnTitleCheckbox::Toggle() {
  const ui::CheckBoxState before = State();
  TKalvActiveCheckBox::Toggle();
  // Nothing is stored when the base class left the state as it was.
  if (State() == before || !FManager) return;
  // The column keeps the state the user clicked, so a later copy of its description keeps it too.
  if (TKalvDBColumn* col = FManager->ParentColumn()) col->ButtonProps().Checked = Checked();
  // Only Checked changes in this copy. The type must stay the same, because a retype would make
  // SetCtrlProps delete this check box while its own Toggle is running.
  auto p = FManager->CtrlProps();
  p.Checked = Checked();
  FManager->SetCtrlProps(p);
}

TKalvDBColumnTitleCtrl* TitleCtrl(TKalvDBColumn* Column) {
  if (!Column->FTitleCtrl)
    Column->FTitleCtrl = new TKalvDBColumnTitleCtrl(Column->Grid(), Column, Column->ButtonProps().CtrlType);
  TKalvDBColumnTitleCtrl* m = Column->FTitleCtrl;
  auto p = Column->ButtonProps();
  // A read-only column disables its control unless it is a selector or has ButtonNotReadOnly set.
  p.Enabled = Column->IsSelector || Column->ButtonNotReadOnly || !Column->readOnly();
  m->SetCtrlProps(p);
  // This must follow SetCtrlProps, whose update overwrites the flag with the description's
  // Active().
  m->SetVisible(Column->visible());
  return m;
}

}  // namespace kvz
