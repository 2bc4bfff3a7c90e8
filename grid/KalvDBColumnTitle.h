#pragma once
// The button or check box inside a column's title cell: the manager builds the real control from the column's
// description, places it in the title cell each time the grid paints the title (Draw) and forwards its click to the
// column's OnTitleButtonClick. A check box keeps the ticked state in the column's own description.

#include "forms/KalvActives.h"
#include "grid/KalvDBGrids.h"

namespace kvz {

class TKalvDBColumnTitleCtrl : public pf::rtl::Component {
public:
  TKalvDBColumnTitleCtrl(TKalvDBCustomGrid* Grid, TKalvDBColumn* Column, TKalvDBColumnTitleCtrlType CtrlType);
  ~TKalvDBColumnTitleCtrl() override;

  TKalvDBColumn* ParentColumn() const { return FParentColumn; }
  const Rect& ParentRect() const { return FParentRect; }
  // The control's rectangle in the grid for the last title cell.
  Rect AlignRect() const;
  const TKalvDBColumnTitleCtrlProps& CtrlProps() const { return FCtrlProps; }
  // Copies the description and updates the control (a new type rebuilds it).
  void SetCtrlProps(const TKalvDBColumnTitleCtrlProps& p);
  // The column's visibility and the manager's own flag.
  bool Visible() const;
  void SetVisible(bool v) { FVisible = v; }
  // Places the control in the title cell rectangle and applies the description.
  void Draw(const Rect& DestRect);
  pf::ui::ButtonControl* Control() const { return FControl; }
  void RecreateControl();
  void UpdateControl();
  void ControlClick(pf::rtl::Component* Sender);
  // The tag the button painters read (separator 0; -9900 a button with a face; -9990 autocomplete; -9999 other).
  int ButtonTag(TKalvButtonKind kindBefore) const;

  std::string Hint;
  bool ShowHint = false;

protected:
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  TKalvDBCustomGrid* FParent;
  TKalvDBColumn* FParentColumn;
  Rect FParentRect{};
  TKalvDBColumnTitleCtrlProps FCtrlProps;
  pf::ui::ButtonControl* FControl = nullptr;
  bool FVisible = true;
  // The description picture the button shows now (compared by identity).
  const pf::ui::Bitmap* FAppliedGlyph = nullptr;
};

class TKalvDBColumnTitleButton : public TKalvGlassButton {
public:
  TKalvDBColumnTitleButton(pf::rtl::Component* AOwner, TKalvDBColumnTitleCtrl* Manager);
  std::string className() const override { return "TKalvDBColumnTitleButton"; }
  void click() override;
  TKalvDBColumnTitleCtrl* Manager() const { return FManager; }

private:
  TKalvDBColumnTitleCtrl* FManager;
};

class TKalvDBColumnTitleCheckbox : public TKalvActiveCheckBox {
public:
  TKalvDBColumnTitleCheckbox(pf::rtl::Component* AOwner, TKalvDBColumnTitleCtrl* Manager);
  std::string className() const override { return "TKalvDBColumnTitleCheckbox"; }
  void Toggle() override;

private:
  TKalvDBColumnTitleCtrl* FManager;
};

// The column's title control manager, made on first use; every call copies the column's description into it and
// sets its visibility and enabled state from the column.
TKalvDBColumnTitleCtrl* TitleCtrl(TKalvDBColumn* Column);

}  // namespace kvz
