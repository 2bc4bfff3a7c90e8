#pragma once
// A list box whose items carry a check box: a click on the box (or Space) ticks or unticks the item. The ticks
// move with their items when items are inserted or removed; each item may also hold an object.

#include <pf/ui/stdctrls.h>

#include <vector>

namespace pf::ui {

class CheckListBox : public ListBox {
public:
  explicit CheckListBox(rtl::Component* owner);
  ~CheckListBox() override;
  std::string className() const override { return "TCheckListBox"; }

  bool checked(int i) const { return state(i) == cbChecked; }
  void setChecked(int i, bool v) { setState(i, v ? cbChecked : cbUnchecked); }
  CheckBoxState state(int i) const;
  void setState(int i, CheckBoxState s);
  bool allowGrayed() const { return allowGrayed_; }
  void setAllowGrayed(bool v) { allowGrayed_ = v; }
  // A user's tick changed (the item is itemIndex()).
  NotifyEvent onClickCheck;

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void keyPress(char32_t& ch) override;

protected:
  void drawItem(int index, const Rect& r, OwnerDrawState state) override;
  void toggle(int i);
  static constexpr int kBoxWidth = 18;

private:
  std::vector<CheckBoxState> states_;
  bool allowGrayed_ = false;
};

}  // namespace pf::ui
