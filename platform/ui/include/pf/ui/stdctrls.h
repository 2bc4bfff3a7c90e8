#pragma once
// Standard controls: labels, push buttons, check boxes, radio buttons, single- and multi-line editors,
// combo boxes, list boxes and group boxes. Editors, combos and lists host native widgets; labels and
// buttons paint themselves and may be drawn by a descendant instead.

#include <pf/rtl/stringlist.h>
#include <pf/ui/control.h>
#include <pf/ui/form.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class MaskEngine;

enum Alignment { taLeftJustify, taRightJustify, taCenter };
enum VerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TextLayout { tlTop, tlCenter, tlBottom };
enum CheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum EditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum ScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Registers the published properties of the standard controls, menus, actions and dialogs for form
// descriptions (once; the kernel's classes first). Every program that includes this header does it
// before main() runs.
void registerStandardClasses();
namespace detail {
inline const bool standardClassesRegistered = (registerStandardClasses(), true);
}

// True when caption marks ch as its accelerator ("&x", compared ignoring case; "&&" is a plain "&").
bool isAccel(char32_t ch, const std::string& caption);
// The caption without its accelerator marks ("&&" becomes "&").
std::string stripAccel(const std::string& caption);

// ---- Label ---------------------------------------------------------------------------------------

class Label : public GraphicControl {
public:
  explicit Label(rtl::Component* owner);
  std::string className() const override { return "TLabel"; }

  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  TextLayout layout() const { return layout_; }
  void setLayout(TextLayout l);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  bool transparent() const { return transparent_; }
  void setTransparent(bool v);
  bool showAccelChar() const { return showAccelChar_; }
  void setShowAccelChar(bool v);
  WinControl* focusControl() const { return focusControl_; }
  void setFocusControl(WinControl* c) { focusControl_ = c; }
  void setAutoSize(bool v) override;
  void setText(const std::string& s) override;
  // Sizes the label to its text now (what autoSize does after every change).
  void adjustBounds();

protected:
  void paint() override;
  void wndProc(Message& m) override;
  unsigned drawTextFlags() const;

private:
  Alignment alignment_ = taLeftJustify;
  TextLayout layout_ = tlTop;
  bool wordWrap_ = false, transparent_ = false, showAccelChar_ = true;
  ControlRef<WinControl> focusControl_;
};

// ---- Buttons -------------------------------------------------------------------------------------

// Base of push buttons, check boxes and radio buttons: focusable, clicked by the mouse and by Space.
class ButtonControl : public CustomControl {
public:
  explicit ButtonControl(rtl::Component* owner);
  std::string className() const override { return "TButtonControl"; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v) { wordWrap_ = v; invalidate(); }
  // True between press and release (mouse or Space) while the pointer is over the control.
  bool pressed() const { return pressed_; }

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;
  void keyDown(int& key, ShiftState shift) override;
  void keyUp(int& key, ShiftState shift) override;

protected:
  void wndProc(Message& m) override;
  bool clicksDisabled_ = false;
  bool wordWrap_ = false;
  bool pressed_ = false;
  bool spaceDown_ = false;
};

// What an owner-drawn button is asked to show.
struct ButtonDrawState {
  bool selected = false;  // pressed
  bool focus = false;
  bool isDefault = false;  // the button Enter would click now
  bool disabled = false;
};

class Button : public ButtonControl {
public:
  explicit Button(rtl::Component* owner);
  std::string className() const override { return "TButton"; }

  bool isDefault() const { return default_; }
  void setDefault(bool v);
  bool cancel() const { return cancel_; }
  void setCancel(bool v) { cancel_ = v; }
  ModalResult modalResult() const { return modalResult_; }
  void setModalResult(ModalResult r) { modalResult_ = r; }
  bool ownerDraw() const { return ownerDraw_; }
  void setOwnerDraw(bool v) { ownerDraw_ = v; invalidate(); }
  // The button Enter clicks: the focused button, or the default one while no other button has the focus.
  bool active() const;

  // Sets the parent form's modal result to the button's before the click event runs.
  void click() override;

protected:
  void wndProc(Message& m) override;
  void paint() override;
  // Called to paint when ownerDraw is on; the default is the system look.
  virtual void drawItem(Canvas& canvas, const Rect& r, const ButtonDrawState& state);
  // Told whenever the button becomes or stops being the one Enter would click (focus moving between
  // buttons, a default button losing that role to a focused one); the default repaints.
  virtual void setButtonStyle(bool isDefault);
  // Re-evaluates active() for every button of the form and tells those whose role changed.
  static void updateButtonStyles(Form* form);
  void drawDefault(Canvas& canvas, const Rect& r, const ButtonDrawState& state);
  ButtonDrawState drawState() const;

private:
  bool default_ = false, cancel_ = false, ownerDraw_ = false;
  bool styleActive_ = false;
  ModalResult modalResult_ = mrNone;
};

class CheckBox : public ButtonControl {
public:
  explicit CheckBox(rtl::Component* owner);
  std::string className() const override { return "TCheckBox"; }

  CheckBoxState state() const { return state_; }
  // Changing the state repaints and raises the click event (code changes included).
  void setState(CheckBoxState s);
  bool checked() const { return state_ == cbChecked; }
  void setChecked(bool v) { setState(v ? cbChecked : cbUnchecked); }
  bool allowGrayed() const { return allowGrayed_; }
  void setAllowGrayed(bool v) { allowGrayed_ = v; }
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a) { alignment_ = a; invalidate(); }
  // unchecked -> grayed (when allowed) or checked; checked -> unchecked; grayed -> checked.
  virtual void toggle();
  // A user's click: toggles.
  void click() override;

protected:
  void paint() override;
  void wndProc(Message& m) override;

private:
  CheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  Alignment alignment_ = taRightJustify;
};

// Whether radio is the button Tab stops at among its parent's radio buttons of one set: the checked one, or, while
// none is checked, the first in tab order that can take the focus. `member` tells of a sibling: -1 not of the set,
// 0 of it and unchecked, 1 of it and checked.
bool radioTabStop(const WinControl& radio, bool checked, const std::function<int(const Control&)>& member);

class RadioButton : public ButtonControl {
public:
  explicit RadioButton(rtl::Component* owner);
  std::string className() const override { return "TRadioButton"; }
  bool checked() const { return checked_; }
  // Checking unchecks the other radio buttons of the same parent and raises the click event.
  void setChecked(bool v);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a) { alignment_ = a; invalidate(); }
  void click() override;
  // The checked button of its parent's radio buttons, or the first one when none is checked.
  bool isTabStop() const override;

protected:
  void paint() override;
  void wndProc(Message& m) override;

private:
  bool checked_ = false;
  Alignment alignment_ = taRightJustify;
};

// ---- Edit ----------------------------------------------------------------------------------------

// Single-line editor (a native line edit). maxLength counts characters, not bytes; a password
// character hides the text on screen while text() keeps the clear text. With an edit mask the
// mask engine decides what may be typed (see masks.h).
class Edit : public WinControl {
public:
  explicit Edit(rtl::Component* owner);
  ~Edit() override;
  std::string className() const override { return "TEdit"; }

  void setText(const std::string& s) override;
  int maxLength() const { return maxLength_; }
  void setMaxLength(int chars);
  char32_t passwordChar() const { return passwordChar_; }
  void setPasswordChar(char32_t c);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  EditCharCase charCase() const { return charCase_; }
  void setCharCase(EditCharCase c);
  bool autoSelect() const { return autoSelect_; }
  void setAutoSelect(bool v) { autoSelect_ = v; }
  bool modified() const { return modified_; }
  void setModified(bool v) { modified_ = v; }

  // Selection in characters from 0.
  int selStart() const;
  void setSelStart(int v);
  int selLength() const;
  void setSelLength(int v);
  std::string selText() const;
  void setSelText(const std::string& s);
  void selectAll();
  void clear() { setText(""); }
  void copyToClipboard();
  void cutToClipboard();
  void pasteFromClipboard();

  // Edit masks ("!99/99/0000;1;_"); empty: none.
  const std::string& editMask() const { return editMask_; }
  void setEditMask(const std::string& mask);
  bool isMasked() const { return !editMask_.empty(); }
  // The text as shown (literals and blanks included); text() is what the mask says to keep.
  std::string editText() const;
  void setEditText(const std::string& s);
  // Raises when the masked text is incomplete.
  virtual void validateEdit();

  NotifyEvent onChange;

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

protected:
  void wndProc(Message& m) override;
  void createWnd() override;
  virtual void change();
  void doEnter() override;
  // Keeps the text clear of something drawn over the editor's right edge (pixels).
  void setRightTextMargin(int px);
  // Asks the window procedure for the colours (CN_CTLCOLOREDIT or CN_CTLCOLORSTATIC) and puts them on the field.
  void updateColors();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
  int maxLength_ = 0;
  char32_t passwordChar_ = 0;
  bool readOnly_ = false;
  BorderStyle borderStyle_ = bsSingle;
  EditCharCase charCase_ = ecNormal;
  bool autoSelect_ = true;
  bool modified_ = false;
  std::string editMask_;
};

using MaskEdit = Edit;

// ---- Memo ----------------------------------------------------------------------------------------

class Memo;

// The memo's lines: reading sees the current text, changes reach the memo at once.
class MemoLines : public rtl::StringList {
public:
  explicit MemoLines(Memo& memo) : memo_(memo) {}
  void changed() override;

private:
  friend class Memo;
  Memo& memo_;
  bool syncing_ = false;
};

class Memo : public WinControl {
public:
  explicit Memo(rtl::Component* owner);
  ~Memo() override;
  std::string className() const override { return "TMemo"; }

  void setText(const std::string& s) override;
  // Live view of the text as lines.
  rtl::StringList& lines();
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  ScrollStyle scrollBars() const { return scrollBars_; }
  void setScrollBars(ScrollStyle s);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v);
  int maxLength() const { return maxLength_; }
  void setMaxLength(int chars) { maxLength_ = chars; }
  bool wantReturns() const { return wantReturns_; }
  void setWantReturns(bool v) { wantReturns_ = v; }
  bool wantTabs() const { return wantTabs_; }
  void setWantTabs(bool v) { wantTabs_ = v; }
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a) { alignment_ = a; }

  int selStart() const;
  void setSelStart(int v);
  int selLength() const;
  void setSelLength(int v);
  std::string selText() const;
  void setSelText(const std::string& s);
  // Caret as (column, line), both from 0.
  Point caretPos() const;
  void setCaretPos(Point p);
  void selectAll();
  void clear() { setText(""); }
  void copyToClipboard();
  void cutToClipboard();
  void pasteFromClipboard();

  NotifyEvent onChange;

protected:
  void wndProc(Message& m) override;
  virtual void change();

private:
  friend class MemoLines;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
  MemoLines lines_;
  bool wordWrap_ = true;
  ScrollStyle scrollBars_ = ssNone;
  bool readOnly_ = false;
  int maxLength_ = 0;
  bool wantReturns_ = true, wantTabs_ = false;
  BorderStyle borderStyle_ = bsSingle;
  Alignment alignment_ = taLeftJustify;
};

// ---- lists ---------------------------------------------------------------------------------------

// The items of a list control: every change reaches the control at once.
class ControlStrings : public rtl::StringList {
public:
  std::function<void()> onItemsChanged;
  // Asked with the text of every item being added or inserted; may change what the list keeps.
  std::function<void(std::string&)> onInsertingItem;
  // Told the index of an item just inserted or about to be removed (per-item state kept beside the list).
  std::function<void(int)> onItemInserted, onItemRemoving;

protected:
  void insertItem(int i, const std::string& s, void* obj) override {
    std::string text = s;
    if (onInsertingItem) onInsertingItem(text);
    if (onItemInserted) {
      // The control's per-item state grows before the change notification repaints it.
      beginUpdate();
      rtl::StringList::insertItem(i, text, obj);
      onItemInserted(i);
      endUpdate();
      return;
    }
    rtl::StringList::insertItem(i, text, obj);
  }
  void removeItem(int i) override {
    if (onItemRemoving) onItemRemoving(i);
    rtl::StringList::removeItem(i);
  }
  void changed() override {
    rtl::StringList::changed();
    if (onItemsChanged && updateCount() == 0) onItemsChanged();
  }
};

enum ComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Combo box over a native combo: csDropDownList only picks items, the other styles also take typed text.
class ComboBox : public WinControl {
public:
  explicit ComboBox(rtl::Component* owner);
  ~ComboBox() override;
  std::string className() const override { return "TComboBox"; }

  ComboBoxStyle style() const { return style_; }
  void setStyle(ComboBoxStyle s);
  rtl::StringList& items() { return items_; }
  int itemIndex() const;
  // Selects an item from code (no events); -1 clears the selection and, for a drop-down list, the text.
  void setItemIndex(int i);
  void setText(const std::string& s) override;
  bool droppedDown() const;
  void setDroppedDown(bool v);
  // The list window's border colour and corner radius (pixels) from the next time it opens; clNone keeps the
  // toolkit's own frame. Opening and closing the list reach the window procedure as CN_COMMAND with CBN_DROPDOWN
  // and CBN_CLOSEUP, which run onDropDown and onCloseUp.
  void setDropDownFrame(Color border, int radius);
  Color dropDownFrameColor() const;
  int dropDownFrameRadius() const;
  int dropDownCount() const { return dropDownCount_; }
  void setDropDownCount(int n);
  bool sorted() const { return items_.sorted(); }
  void setSorted(bool v) { items_.setSorted(v); }
  EditCharCase charCase() const { return charCase_; }
  void setCharCase(EditCharCase c) { charCase_ = c; }
  int maxLength() const { return maxLength_; }
  // The most characters the text area takes, whichever way they come (keys, pastes, a middle click, a drop);
  // 0: no limit.
  void setMaxLength(int n) { maxLength_ = n < 0 ? 0 : n; }
  // The clipboard's text in place of the text area's selection (the limit holds).
  void pasteFromClipboard();
  // The drop-down button and the text area, client coordinates.
  Rect buttonRect() const;
  Rect editRect() const;
  int selStart() const;
  int selLength() const;
  void selectAll();

  NotifyEvent onChange, onSelect, onDropDown, onCloseUp;

  void keyPress(char32_t& ch) override;

protected:
  void wndProc(Message& m) override;
  // Every item added to or inserted into items() passes here first; a descendant may change the text kept.
  virtual void insertingItem(std::string& /*text*/) {}
  virtual void change();
  // A user's choice from the list: onSelect, or onChange when onSelect is unassigned.
  virtual void select();
  virtual void dropDown();
  virtual void closeUp();

private:
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  void rebuild();
  ControlStrings items_;
  ComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  EditCharCase charCase_ = ecNormal;
  int maxLength_ = 0;
};

enum ListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
using OwnerDrawState = unsigned;
enum : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16, odDefault = 32 };
// (control, index, item rectangle, state); draw on the list box's canvas().
using DrawItemEvent = rtl::Event<rtl::Component*, int, Rect, OwnerDrawState>;

// List box painted by itself; owner-draw styles hand every item to onDrawItem.
class ListBox : public CustomControl {
public:
  explicit ListBox(rtl::Component* owner);
  std::string className() const override { return "TListBox"; }

  rtl::StringList& items() { return items_; }
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int i);
  bool multiSelect() const { return multiSelect_; }
  void setMultiSelect(bool v);
  bool selected(int i) const;
  void setSelected(int i, bool v);
  int selCount() const;
  int topIndex() const { return topIndex_; }
  void setTopIndex(int i);
  int itemHeight() const;
  void setItemHeight(int h);
  ListBoxStyle style() const { return style_; }
  void setStyle(ListBoxStyle s) { style_ = s; invalidate(); }
  bool sorted() const { return items_.sorted(); }
  void setSorted(bool v) { items_.setSorted(v); }
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  int count() const { return items_.count(); }
  void clear() { items_.clear(); }
  // Index of the item at a client point; with existing, -1 below the last item, otherwise count().
  int itemAtPos(Point p, bool existing) const;
  Rect itemRect(int i) const;
  int visibleCount() const;

  DrawItemEvent onDrawItem;

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  bool mouseWheel(ShiftState s, int delta, Point mousePos) override;
  void keyDown(int& key, ShiftState shift) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;
  virtual void drawItem(int index, const Rect& r, OwnerDrawState state);
  void itemsChanged();
  void makeVisible(int i);
  Rect innerRect() const;
  // The vertical bar follows the items, the rows shown and the top item.
  void updateScrollBar();
  void createParams(CreateParams& p) override;
  void resize() override;

  ControlStrings items_;
  std::vector<bool> selected_;
  int itemIndex_ = -1, topIndex_ = 0, itemHeight_ = 0, anchor_ = -1;
  bool multiSelect_ = false;
  ListBoxStyle style_ = lbStandard;
  BorderStyle borderStyle_ = bsSingle;
};

// ---- group boxes ---------------------------------------------------------------------------------

class GroupBox : public CustomControl {
public:
  explicit GroupBox(rtl::Component* owner);
  std::string className() const override { return "TGroupBox"; }
  void adjustClientRect(Rect& r) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;
  int captionHeight() const;
};

// Radio buttons made from items, laid out in columns; itemIndex is the checked one.
class RadioGroup : public GroupBox {
public:
  explicit RadioGroup(rtl::Component* owner);
  ~RadioGroup() override;
  std::string className() const override { return "TRadioGroup"; }
  rtl::StringList& items() { return items_; }
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int i);
  int columns() const { return columns_; }
  void setColumns(int n);
  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  RadioButton* buttons(int i) const { return buttons_[static_cast<size_t>(i)]; }
  void setBounds(int l, int t, int w, int h) override;

protected:
  // Asked before a user's choice changes itemIndex; false refuses it.
  virtual bool canModify() { return true; }
  void wndProc(Message& m) override;
  void updateButtons();
  void arrangeButtons();
  void buttonClicked(int index);

private:
  ControlStrings items_;
  std::vector<RadioButton*> buttons_;
  int itemIndex_ = -1, columns_ = 1;
  bool updating_ = false;
};

}  // namespace pf::ui
