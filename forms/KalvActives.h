#pragma once
// The framework's non-data controls: the active label with its formatted text, the marked-up info label, edit,
// memo and combo with an associated label, the owner-drawn check box, radio buttons and radio group, the tree
// view and the list box whose items the user can move. Each writes its script line for the test recorder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvButtons.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/stdctrls.h"

namespace kvz {

// ---------------------------------------------------------------------------------------------------------------------
// Formatted text of the active label

class TKalv_Word {
public:
  TKalv_Word();
  ~TKalv_Word();
  TKalv_Word(const TKalv_Word&) = delete;
  TKalv_Word& operator=(const TKalv_Word&) = delete;
  // Copies the font and measures the word with it.
  void SetFont(const pf::ui::Font& f);
  const pf::ui::Font& Font() const { return FFont; }
  int Height() const { return FTextMetrics.height; }
  int Ascent() const { return FTextMetrics.ascent; }
  int Descent() const { return FTextMetrics.descent; }
  int Overhang() const { return FTextMetrics.overhang; }

  std::string Word;
  int Width = 0, PozX = 0, PozY = 0, XBase = 0;
  bool IsShadow = false, IsBlinking = false;
  pf::ui::TextMetrics FTextMetrics;

private:
  pf::ui::Font FFont;
};

class TKalv_Row {
public:
  void AddWord(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking);
  TKalv_Word* GetWord(int i) const;
  int Count() const { return int(FWords.size()); }
  int MaxAscent = 0, Height = 0, Width = 0;

private:
  std::vector<std::unique_ptr<TKalv_Word>> FWords;
};

class TKalv_MultiLine {
public:
  void AddWord(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking);
  void NewLine(const std::string& word, const pf::ui::Font& font, bool isShadow, bool isBlinking);
  void AddRow(std::unique_ptr<TKalv_Row> row);
  TKalv_Row* GetRow(int i) const;
  int Count() const { return int(FRows.size()); }
  int Height = 0, Width = 0;

private:
  void Widen(const TKalv_Row& row);
  std::vector<std::unique_ptr<TKalv_Row>> FRows;
};

// The framework's label; with IsFormated its caption is a mark-up text ($n style, @n colour, ^n size, % shadow,
// ~ blink, & accelerator, carriage return new row, backslash escape).
class TKalvActiveLabel : public pf::ui::Label {
public:
  explicit TKalvActiveLabel(pf::rtl::Component* owner);
  ~TKalvActiveLabel() override;
  std::string className() const override { return "TKalvActiveLabel"; }

  bool IsFormated() const { return FIsFormated; }
  void SetIsFormated(bool v);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor c);
  int ShadowSize() const { return FShadowSize; }
  void SetShadowSize(int v);
  TColor AccelColor() const { return FAccelColor; }
  void SetAccelColor(TColor c);
  TColor BlinkingColor() const { return FBlinkingColor; }
  int BlinkingInterval() const;
  void SetBlinkingInterval(int ms);
  bool BlinkingEnabled() const;
  void SetBlinkingEnabled(bool v);
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  int calculatedHeight() const { return FCalculatedHeight; }
  // The formatted text of the last build (null before the first).
  const TKalv_MultiLine* FormattedText() const { return FText.get(); }
  int ShortcutLine() const { return FShortcutLine; }
  int ShortcutColumn() const { return FShortcutColumn; }
  // Parses the caption into the formatted text now.
  void BuildText();
  // One blink tick (what the timer does).
  void BlinkTick();
  const std::vector<TKalv_Word*>& BlinkingWords() const { return FBlinkingList; }
  // Whether the blinking words are in their hidden phase (drawn in BlinkingColor).
  bool BlinkHidden() const { return FBlinkHidden; }
  void click() override;

  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_Label";

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState, int, int) override {}
  void mouseUp(pf::ui::MouseButton, pf::ui::ShiftState, int, int) override {}

private:
  void DrawFormatted(pf::ui::Canvas& c, unsigned flags);
  void UpdateBlinkingColor();
  void Rebuild();
  bool FIsFormated = false;
  std::unique_ptr<TKalv_MultiLine> FText;
  bool TextIsDraw = false;
  TColor FShadowColor = pf::rtl::clBtnShadow;
  TColor FBlinkingColor = 0;
  int FShadowSize = 1;
  int FShortcutLine = -1, FShortcutColumn = -1;
  std::unique_ptr<pf::ui::Timer> FBlinkingTimer;
  std::vector<TKalv_Word*> FBlinkingList;
  TColor FAccelColor = pf::rtl::clRed;
  bool FBlinkingState = true;
  bool FBlinkHidden = false;
  bool FBlockTimer = false;
  bool FIsBold = false;
  int FCalculatedHeight = 0;
};

enum TKalvAlign { alMNone, alMTop, alMBottom, alMLeft, alMRight, alMCenter };

// The info label of title forms: a caption in a small mark-up language, re-parsed at every paint; the label grows
// to fit what it draws and can place itself in its parent.
class TKalvFmtLabel : public pf::ui::Label {
public:
  explicit TKalvFmtLabel(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvFmtLabel"; }
  TKalvAlign KAlign() const { return FAlign; }
  void SetKAlign(TKalvAlign a);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor c);
  // The label keeps its width and ends a line that does not fit with "..." instead of growing.
  bool Elide() const { return FElide; }
  void SetElide(bool v);

  // One run of the parse: text, font and shadow flag; rows of runs.
  struct Run {
    std::string Text;
    pf::ui::Font Font;
    bool Shadow = false;
  };
  using Rows = std::vector<std::vector<Run>>;
  // The parse of a caption over a base font (the mark-up language, exposed for checks).
  static Rows Parse(const std::string& caption, const pf::ui::Font& base);

protected:
  void paint() override;

private:
  bool FAcces = true, FElide = false;
  TKalvAlign FAlign = alMNone;
  TColor FShadowColor = pf::rtl::clBtnShadow;
};

// ---------------------------------------------------------------------------------------------------------------------
// Edit, memo and combo

// What the recorder writes in place of a password edit's text.
extern const char* const RecorderPasswordMask;

// The on-screen keyboard a touched edit, memo or combo opens (set by the grid's forms library, which owns the
// keyboard); unset, a touch opens nothing and answers 0. The keyboard edits the target in place and answers its
// modal result (1: confirmed); Text is the target's text on the way in and the typed one on the way out.
using TFieldTouchKeys = std::function<int(pf::ui::Control* Target, bool Password, bool Numeric, std::string& Text)>;
TFieldTouchKeys& FieldTouchKeysHook();

// The associated-label behaviour shared by the text controls.
class TKalvLabelLink {
public:
  TKalvActiveLabel* AssocLabel() const { return FLabel; }
  TColor LabelColor = clWhite;

protected:
  void LinkLabel(pf::ui::WinControl* self, TKalvActiveLabel* l);
  void LabelFocusIn(bool addBold);
  void LabelFocusOut();
  void LabelFreed(pf::rtl::Component* c);
  TKalvActiveLabel* FLabel = nullptr;
  TColor FOldColor = 0;
  pf::ui::FontStyles FOldStyle = 0;
  bool FSaved = false;
};

class TKalvActiveEdit : public pf::ui::MaskEdit, public TKalvLabelLink, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvActiveEdit(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvActiveEdit"; }
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  // The value the recorder writes: the text (digits only for a date mask), a fixed mask for a password edit.
  std::string RecorderValue() const;
  virtual void AddWiz();
  void loaded() override;
  void setEnabled(bool v) override;
  // A touch in touch mode types on the on-screen keyboard; a confirmed keyboard acts on the form as Enter.
  void click() override;
  // Puts the edit and its children into the designing state.
  void InitDesigning();

  bool Numeric = false;
  bool isAlphaKeyEditor = false;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_Edit";

protected:
  void wndProc(pf::ui::Message& m) override;
  void doEnter() override;
  void doExit() override;
  void createWnd() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  bool FIsBold = false;
};

class TKalvActiveMemo : public pf::ui::Memo, public TKalvLabelLink, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvActiveMemo(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvActiveMemo"; }
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& s);
  // The designer's stand-in for a label: read only, left aligned, without frame, bevels, border or scroll bars.
  void SetLabelLook();
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  virtual void AddWiz();
  void loaded() override;
  // A touch in touch mode edits the memo on the on-screen keyboard.
  void click() override;

  bool FaraAddWiz = false;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_Memo";

protected:
  void wndProc(pf::ui::Message& m) override;
  void doEnter() override;
  void doExit() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  std::string FCaption;
  bool FIsBold = false;
};

class TKalvActiveCombo : public pf::ui::ComboBox, public TKalvLabelLink, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvActiveCombo(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvActiveCombo"; }
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  bool WasDroppedDown() const { return FWasDroppedDown; }
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  virtual void AddWiz();
  void keyPress(char32_t& ch) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void click() override;
  void loaded() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  // In touch mode the on-screen keyboard edits the combo's text.
  void DoTouchScreen();

  bool SkipDrop = false;
  TColor FDisableColor = -1;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_Combo";

protected:
  void wndProc(pf::ui::Message& m) override;
  void doEnter() override;
  void doExit() override;
  void dropDown() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  bool FWasDroppedDown = false;
  bool FIsBold = false;
};

// ---------------------------------------------------------------------------------------------------------------------
// Check box

using TKalvCheckStateChangeEvent =
    pf::rtl::Event<pf::rtl::Component*, pf::ui::CheckBoxState, pf::ui::CheckBoxState, bool&>;

// The caption colour of a disabled check or radio box.
TColor DisabledCaptionColor(TColor back, TColor font, TColor disableColor);

class TKalvCustomCheckBox : public pf::ui::ButtonControl, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvCustomCheckBox(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvCustomCheckBox"; }

  pf::ui::CheckBoxState State() const { return FState; }
  void SetState(pf::ui::CheckBoxState s);
  bool Checked() const { return FState == pf::ui::cbChecked; }
  void SetChecked(bool v) { SetState(v ? pf::ui::cbChecked : pf::ui::cbUnchecked); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; }
  pf::ui::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(pf::ui::Alignment a);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  virtual void Toggle();
  virtual void AddWiz();
  // A user's click (mouse, Space): toggle with OnChanging, then AfterChange, then OnClick.
  void click() override;
  void loaded() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

  TKalvCheckStateChangeEvent OnChanging;
  pf::rtl::NotifyEvent AfterChange;
  TColor FDisableColor = -1;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_CheckBox";

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  // Sets the state without repainting or raising the click (painting a copy in another state).
  void SetStateQuiet(pf::ui::CheckBoxState s) { FState = s; }

public:
  // Shows a state set from outside (a description): repaints, raises no click.
  void SetStateQuietly(pf::ui::CheckBoxState s) {
    if (s == FState) return;
    FState = s;
    invalidate();
  }

protected:

private:
  pf::ui::Alignment FAlignment = pf::ui::taRightJustify;
  bool FAllowGrayed = false;
  pf::ui::CheckBoxState FState = pf::ui::cbUnchecked;
  bool FDoNotGenerateOnClick = false;
  bool FTransparent = false;
  bool FIsBold = false;
};

class TKalvActiveCheckBox : public TKalvCustomCheckBox {
public:
  using TKalvCustomCheckBox::TKalvCustomCheckBox;
  std::string className() const override { return "TKalvActiveCheckBox"; }
};

// ---------------------------------------------------------------------------------------------------------------------
// Radio buttons and radio group

class TKalvRadioButton : public pf::ui::ButtonControl {
public:
  explicit TKalvRadioButton(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvRadioButton"; }
  bool Checked() const { return FChecked; }
  virtual void SetChecked(bool v);
  pf::ui::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(pf::ui::Alignment a);
  void click() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  // Tab stops at the checked button of the parent's framework radio buttons, at the first while none is checked.
  bool isTabStop() const override;
  TColor FDisableColor = -1;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  // A user's click; the group's member buttons ask the group first.
  virtual bool UserClickAllowed() { return true; }

private:
  // An arrow key on the focused button: the neighbour (Right, Down: the next; Left, Up: the previous) takes the
  // focus and is chosen as by a click, when the click is allowed; refused, choice and focus stay.
  void MoveByArrow(int key);
  // The user's choice of this button (click, arrow): the veto asked, then checked and the click raised.
  bool ChooseByUser(bool takeFocus);

  pf::ui::Alignment FAlignment = pf::ui::taRightJustify;
  bool FChecked = false;
};

class TKalvCustomRadioGroup;

class TKalvGroupButton : public TKalvRadioButton {
public:
  explicit TKalvGroupButton(TKalvCustomRadioGroup* group);
  ~TKalvGroupButton() override;
  std::string className() const override { return "TKalvGroupButton"; }
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  bool UserClickAllowed() override;

private:
  TKalvCustomRadioGroup* FGroup;
};

using TModifyEvent = pf::rtl::Event<pf::rtl::Component*, bool&>;

class TKalvCustomRadioGroup : public pf::ui::CustomControl, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvCustomRadioGroup(pf::rtl::Component* owner);
  ~TKalvCustomRadioGroup() override;
  std::string className() const override { return "TKalvCustomRadioGroup"; }

  pf::rtl::StringList& Items() { return FItems; }
  void SetItems(const pf::rtl::StringList& s);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v);
  int Columns() const { return FColumns; }
  void SetColumns(int v);
  const std::vector<TKalvGroupButton*>& Buttons() const { return FButtons; }
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  virtual bool CanModify();
  virtual void AddWiz();
  void setEnabled(bool v) override;
  void setBounds(int l, int t, int w, int h) override;
  // Reading from a form description: layout and clamping wait until it ends.
  void BeginReading() { FReading = true; }
  void EndReading();
  void loaded() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

  TModifyEvent OnModify;
  pf::rtl::NotifyEvent AfterChange;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_RadioGroup";

protected:
  void wndProc(pf::ui::Message& m) override;
  void paint() override {}

private:
  friend class TKalvGroupButton;
  void ItemsChanged();
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(pf::rtl::Component* sender);
  pf::ui::ControlStrings FItems;
  std::vector<TKalvGroupButton*> FButtons;
  int FItemIndex = -1;
  int FColumns = 1;
  bool FReading = false, FUpdating = false, FIsBold = false;
};

class TKalvRadioGroup : public TKalvCustomRadioGroup {
public:
  using TKalvCustomRadioGroup::TKalvCustomRadioGroup;
  std::string className() const override { return "TKalvRadioGroup"; }
};

// ---------------------------------------------------------------------------------------------------------------------
// Tree view and list box

enum TExpandButtonStyle { ebsNormal, ebsBitmap, ebsBtnFace };

class TKalvTreeView;
// The find dialog over a tree (F4; Repeat: F5), set by the dialogs; unset, the keys do nothing.
std::function<void(TKalvTreeView* Tree, bool Repeat)>& TreeFindHook();

class TKalvTreeView : public pf::ui::TreeView, public TKalvDesignMarks {
public:
  explicit TKalvTreeView(pf::rtl::Component* owner);
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix;
  std::string className() const override { return "TKalvTreeView"; }
  int Ox() const { return FOx; }
  void SetOx(int v) { FOx = v; }
  int LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int v) { FLeftMargin = v; invalidate(); }
  int ExpandButtonSize() const { return FExpandButtonSize; }
  void SetExpandButtonSize(int v);
  bool HasButton() const { return FHasButton; }
  void SetHasButton(bool v);
  TKalvGlassButton* ImplaceButton() const { return FImplaceButton; }
  TExpandButtonStyle ExpandButtonStyle = ebsNormal;
  const std::string& KeysBuffer() const { return FKeysBuffer; }


  using GetImplaceButtonState = pf::rtl::Event<pf::ui::TreeNode*, bool&>;
  using NodeRectEvent = pf::rtl::Event<pf::ui::TreeNode*, Rect>;
  using NodeEvent = pf::rtl::Event<pf::ui::TreeNode*>;
  using ExpandImageEvent = pf::rtl::Event<pf::ui::TreeNode*, int&>;
  using CustomDrawExpandEvent = pf::rtl::Event<Rect, pf::ui::TreeNode*>;
  GetImplaceButtonState OnGetImplaceButtonState;
  ExpandImageEvent OnGetExpandBtnImageIndex;
  pf::rtl::NotifyEvent OnImplaceBtnClick;
  CustomDrawExpandEvent OnCustomDrawExpandButton;
  NodeRectEvent AfterNodeDrawn;
  NodeEvent BeforeDrawText;
  TColor OldColor = 0;
  TColor FDisableColor = -1;

  // Where a node's text starts (client x), with the margins, indent, expand button and image.
  int NodeTextLeft(pf::ui::TreeNode* n) const;
  void WriteKeysLine();
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  bool mouseWheel(pf::ui::ShiftState s, int delta, Point mousePos) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void setEnabled(bool v) override;

protected:
  void drawNode(pf::ui::Canvas& c, pf::ui::TreeNode* n, const Rect& row, pf::ui::CustomDrawState state,
                bool paintImages) override;
  void doExit() override;
  // The rows move under the in-place button: it is hidden until its node is painted again.
  void wndProc(pf::ui::Message& m) override;
  bool canExpand(pf::ui::TreeNode* n) override;
  bool canCollapse(pf::ui::TreeNode* n) override;

private:
  void HideImplaceButton();
  Rect DrawLines(pf::ui::Canvas& c, const Rect& r, pf::ui::TreeNode* n);
  void DrawExpandButton(pf::ui::Canvas& c, const Rect& b, pf::ui::TreeNode* n);
  void DrawImage(pf::ui::Canvas& c, const Rect& r, int index);
  int FOx = 0, FLeftMargin = 0, FExpandButtonSize = 1;
  bool FHasButton = false;
  TKalvGlassButton* FImplaceButton = nullptr;
  std::string FKeysBuffer;
};

using TKalvItemMovedEvent = pf::rtl::Event<pf::rtl::Component*, int, int>;

class TKalvActiveListBox : public pf::ui::ListBox, public TKalvLabelLink, public TKalvDesignMarks {
public:
  explicit TKalvActiveListBox(pf::rtl::Component* owner);
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix;
  std::string className() const override { return "TKalvActiveListBox"; }
  bool AllowMove = false;
  void SetAssocLabel(TKalvActiveLabel* l) { LinkLabel(this, l); }
  int OldItemIndex() const { return FOldItemIndex; }
  virtual void MoveItem(int newIndex);
  virtual void AddWiz();
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void loaded() override;
  // One tick of the drag-scroll timer.
  void DragTick();

  pf::rtl::NotifyEvent OnChange;
  TKalvItemMovedEvent OnItemMove;

protected:
  void doEnter() override;
  void doExit() override;
  void wndProc(pf::ui::Message& m) override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  int FDragIndex = -1;
  int FOldItemIndex = -2;
  bool FLeftDown = false;
  int FLastMouseY = 0;
};

// Registers the control classes with the class registry (idempotent).
void RegisterActivesUnit();

}  // namespace kvz
