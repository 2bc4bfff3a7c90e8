// The check list box: a list box that paints a check box before each item.

#include <pf/ui/checklst.h>
#include <pf/ui/input_delivery.h>

namespace pf::ui {

// Keeps a vector of check states beside the list box's items, one per item, and paints a check box
// to the left of the item text. Two callbacks hung on the item strings insert and erase states as
// items come and go, so indices stay matched. A click in the box area or a space key goes through
// toggle(), which picks the next state, stores it with setState() and then fires onClickCheck.
// Setting a state directly repaints but fires no event.
CheckListBox::CheckListBox(rtl::Component* owner) : ListBox(owner) {
  auto& list = static_cast<ControlStrings&>(items());
  list.onItemInserted = [this](int i) { states_.insert(states_.begin() + i, cbUnchecked); };
  list.onItemRemoving = [this](int i) {
    if (i >= 0 && i < int(states_.size())) states_.erase(states_.begin() + i);
  };
}

// The callbacks capture this and touch states_, so they are unhooked before the base destructor
// runs, when states_ is already gone.
CheckListBox::~CheckListBox() {
  auto& list = static_cast<ControlStrings&>(items());
  list.onItemInserted = nullptr;
  list.onItemRemoving = nullptr;
}

CheckBoxState CheckListBox::state(int i) const {
  // Out-of-range indices read as unchecked, and so do items that have no stored state yet.
  if (i < 0 || i >= int(states_.size()) || i >= const_cast<CheckListBox*>(this)->items().count()) return cbUnchecked;
  return states_[size_t(i)];
}

void CheckListBox::setState(int i, CheckBoxState s) {
  const int n = items().count();
  if (i < 0 || i >= n) return;
  // Fills up missing states first, so the write below stays inside the vector.
  if (int(states_.size()) < n) states_.resize(size_t(n), cbUnchecked);
  states_[size_t(i)] = s;
  invalidate();
}

void CheckListBox::toggle(int i) {
  const CheckBoxState s = state(i);
  // With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked; without it a grayed item
  // still moves on to checked.
  setState(i, s == cbUnchecked ? (allowGrayed_ ? cbGrayed : cbChecked) : s == cbChecked ? cbUnchecked : cbChecked);
  auto h = onClickCheck;
  h(this);
}

void CheckListBox::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  ListBox::mouseDown(b, s, x, y);
  // Asked after the base handling, so no toggle follows once inputGoesOn() turns false.
  if (b != mbLeft || x >= kBoxWidth || !inputGoesOn()) return;
  const int i = itemAtPos({x, y}, true);
  if (i >= 0) toggle(i);
}

void CheckListBox::keyPress(char32_t& ch) {
  if (ch == ' ' && itemIndex() >= 0) {
    toggle(itemIndex());
    ch = 0;
    return;
  }
  ListBox::keyPress(ch);
}

void CheckListBox::drawItem(int index, const Rect& r, OwnerDrawState st) {
  Canvas& c = canvas();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(Rect(r.left, r.top, r.left + kBoxWidth, r.bottom));
  const int size = 13;
  // Centres the 13 pixel box: a row 17 high leaves 4 spare, so the box starts 2 below the row's
  // top.
  const int top = r.top + (r.bottom - r.top - size) / 2;
  Rect box(r.left + 2, top, r.left + 2 + size, top + size);
  c.brush().setColor(enabled() ? rtl::clWindow : rtl::clBtnFace);
  c.pen().setColor(rtl::clGrayText);
  c.pen().setWidth(1);
  c.rectangle(box);
  const CheckBoxState s = state(index);
  if (s == cbGrayed) {
    c.brush().setColor(rtl::clGrayText);
    c.fillRect(Rect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3));
  } else if (s == cbChecked) {
    c.pen().setColor(rtl::clWindowText);
    c.pen().setWidth(2);
    c.moveTo(box.left + 3, box.top + 6);
    c.lineTo(box.left + 5, box.bottom - 4);
    c.lineTo(box.right - 3, box.top + 3);
    c.pen().setWidth(1);
  }
  ListBox::drawItem(index, Rect(r.left + kBoxWidth, r.top, r.right, r.bottom), st);
}

}  // namespace pf::ui
