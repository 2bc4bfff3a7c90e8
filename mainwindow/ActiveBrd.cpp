/*
 * Fills a form with the properties of one icon and writes edits back into the icons they concern.
 * Build creates the form and Wire binds its controls; Init then names the icon and its collection
 * and copies the icon's values into the controls. From there a control's handler calls
 * ValueChanged, which runs ApplyToIcon through ForTargets on the current icon or on the selected
 * ones. DoUpdate gates that path: it starts false, is off while Init fills the controls and is on
 * once Init ends. AlignGroup and SpaceEqually skip the controls and set icon positions directly.
 */
#include "mainwindow/ActiveBrd.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvDescribed.h"
#include "forms/KalvTitle.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;

// Wire gives these to BPalette1 to BPalette9 in this order; the sixth is looked up by name through
// TextToColor on each call.
std::array<TColor, 9> ActiveBrdPalette() {
  return {0x465AEA, 0x8C99F2, 0x5FB6EF, 0x36D6AE, 0x91BD55, TextToColor("clOther"), 0xC79C4E, 0xB8898A, 0x995B5C};
}

// Integer division drops the last digit: 47 gives 40 and -47 gives -40.
int ActiveBrdShownValue(int v) { return v / 10 * 10; }

// Stepping down stops at zero: 25 gives 15, while 7 and 10 both give 0.
int ActiveBrdStep(int v, bool Up) { return Up ? v + 10 : (v < 10 ? 0 : v - 10); }

// "C:\tools\run.exe" gives "run". A name without a dot, or whose last dot is its first character,
// comes back whole.
std::string CommandCaption(const std::string& Command) {
  std::string name = Command;
  if (const auto p = name.find_last_of("/\\"); p != std::string::npos) name.erase(0, p + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return name;
  // The cut starts at the first occurrence of the extension in the name.
  const std::string ext = name.substr(dot);
  // For "my.exec.exe" the extension is ".exe", which first occurs inside ".exec", so the result is
  // "my".
  return name.substr(0, name.find(ext));
}

namespace {

// The icon's text marks a line break with '#': "A#B" is shown as two lines.
std::string HashToLines(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '#') out += "\r\n";
    else out += c;
  }
  return out;
}

// An empty text fails, and so does a sign, so "-5" is refused.
bool DigitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TFrmActiveBrd::TFrmActiveBrd(pf::rtl::Component* AOwner) : TKalvTitleForm(AOwner) {}

// Classes are registered before create so that they are known when the form is built. The getClass
// tests keep the title form and this form from being registered twice.
TFrmActiveBrd* TFrmActiveBrd::Build(ui::Form* AOwner, TABO_Obj* Board) {
  if (!pf::rtl::getClass("TKalvTitleForm")) RegisterKalvForms();
  RegisterButtonUnit();
  RegisterActivesUnit();
  if (!pf::rtl::getClass("TFrmActiveBrd")) PF_CLASS(TFrmActiveBrd, TKalvTitleForm);
  auto* f = ui::Form::create<TFrmActiveBrd>(AOwner);
  // If Wire throws, the guard deletes the half-wired form; it lets go only once wiring has
  // succeeded.
  std::unique_ptr<TFrmActiveBrd> guard(f);
  f->FBoard = Board;
  f->Wire();
  return guard.release();
}

// The fields are bound before anything uses them, because the calls and handlers below go straight
// through these pointers. DoUpdate is still false here, so a change event raised during the setup
// writes to no icon.
void TFrmActiveBrd::Wire() {
  auto find = [this]<class T>(T*& to, const std::string& n) { FindDescribed(*this, to, n); };
  auto button = [&](const std::string& n) {
    TKalvTouchButton* b = nullptr;
    find(b, n);
    return b;
  };
  for (auto [to, n] : {std::pair{&PTop, "PTop"}, {&PMidle, "PMidle"}, {&PBott, "PBott"}, {&PCount, "PCount"},
                       {&Ptext, "Ptext"}, {&PPos, "PPos"}, {&Panel13, "Panel13"}, {&Panel1, "Panel1"},
                       {&PAll, "PAll"}, {&Panel2, "Panel2"}})
    find(*to, n);
  for (auto [to, n] : {std::pair{&eActiune, "eActiune"}, {&eComanda, "eComanda"}, {&eLeft, "eLeft"},
                       {&eTop, "eTop"}, {&eWidth, "eWidth"}, {&eHeight, "eHeight"}})
    find(*to, n);
  for (auto [to, n] : {std::pair{&BAct, "BAct"}, {&KalvButton13, "KalvButton13"}, {&BDel, "BDel"},
                       {&BFont, "BFont"}, {&eColor, "eColor"}})
    find(*to, n);
  find(eText, "eText");
  find(eShape, "eShape");
  find(eIs3D, "eIs3D");
  find(eUmbra, "eUmbra");
  find(eAlign, "eAlign");
  find(BUnic, "BUnic");
  find(BMulti, "BMulti");

  // Passes on the control that changed; ApplyToIcon picks the property by comparing that pointer
  // with the fields.
  auto changed = [this](pf::rtl::Component* s) { ValueChanged(s); };
  // Top: action and command.
  eActiune->setColor(TextToColor("clPaper"));
  BAct->onClick = [this](pf::rtl::Component*) { BActClick(); };
  eComanda->onChange = changed;
  // The two choosers open a list or a file dialog: an arrow picture, no text.
  for (TKalvTouchButton* b : {BAct, KalvButton13}) {
    b->SetKind(mkSagDown);
    b->SetCaption("");
    b->SetModalResult(ui::mrNone);
  }
  KalvButton13->onClick = [this](pf::rtl::Component*) { BrowseCommand(); };
  // The form stays on top of the board: its close picture on the title strip, and Esc.
  find(PSystem, "PSystem");
  find(BClose, "BClose");
  BClose->SetKind(mkXRosu);
  BClose->SetCaption("");
  BClose->SetModalResult(ui::mrNone);
  BClose->onClick = [this](pf::rtl::Component*) { BCloseClick(); };
  PSystem->bringToFront();
  onKeyDown = [this](pf::rtl::Component*, int& Key, ui::ShiftState Shift) {
    // Esc together with a shift key is left alone. Key is cleared before the form closes, marking
    // the press as handled.
    if (Key != ui::VK_ESCAPE || Shift != 0) return;
    Key = 0;
    BCloseClick();
  };
  // Edits and memo: at most what the board's record keeps.
  for (TKalvActiveEdit* e : {eActiune, eComanda}) e->setMaxLength(kBoardTextLength);
  eText->setMaxLength(kBoardTextLength);
  {
    // The caption is read before SetKind and put back after it, so the word survives whatever the
    // new kind does to it.
    const std::string caption = BDel->caption();
    BDel->SetKind(mkDeleteMic);
    BDel->SetCaption(caption);
    BDel->SetModalResult(ui::mrNone);
    // Picture above the word: side by side they do not fit the button.
    BDel->SetButtonLayout(blGlyphTop);
  }
  BDel->onClick = [this](pf::rtl::Component*) { BDelClick(); };

  // Middle: caption, font, alignment, shadow.
  eText->setAlignment(ui::taCenter);
  eText->onChange = changed;
  // The button's own font is the store between icon and dialog: ShowIcon copies the icon's font
  // into it, the dialog starts from it, and ApplyToIcon reads it. Cancelling leaves it untouched.
  BFont->onClick = [this](pf::rtl::Component*) {
    ui::FontDialog dlg(nullptr);
    dlg.font().assign(BFont->font());
    dlg.setOptions(ui::fdScalableOnly | ui::fdEffects);
    if (!dlg.execute()) return;
    BFont->font().assign(dlg.font());
    BFont->invalidate();
    ValueChanged(BFont);
  };
  // The order matters: ShowIcon and ApplyToIcon take index 0 as top, 1 as centre and 2 as bottom.
  for (const char* s : {"Text Sus", "Text Centru", "Text Jos"}) eAlign->Items().add(s);
  eAlign->onClick = changed;
  eUmbra->onClick = changed;

  // The count of selected icons and the two modes.
  BUnic->GroupIndex = 1;
  // Single-object mode is the starting state.
  BUnic->SetDown(true);
  BUnic->onClick = [this](pf::rtl::Component*) { SetMultiMode(false); };
  BMulti->GroupIndex = 1;
  BMulti->onClick = [this](pf::rtl::Component*) { SetMultiMode(true); };

  // Bottom: shape, colour, position and size, group rules, palette.
  for (const std::string& s : ShapeListItems()) eShape->items().add(s);
  eShape->onChange = changed;
  eIs3D->onClick = changed;
  eColor->onClick = [this](pf::rtl::Component*) { ChooseColor(ShowColorPicker(eColor->color(), "")); };

  // Wires the four buttons named prefix plus suffix, such as BPosLeft. With move set, the offsets
  // go to MoveBy and the edits may be null; otherwise only the sign of the offset counts and
  // ActiveBrdStep supplies the amount.
  auto arrows = [&](const std::string& prefix, TKalvActiveEdit* horizontal, TKalvActiveEdit* vertical, bool move) {
    const struct {
      const char* suffix;
      int dx, dy;
    } list[] = {{"Left", -10, 0}, {"Right", 10, 0}, {"Up", 0, -10}, {"Down", 0, 10}};
    for (const auto& a : list) {
      const int dx = a.dx, dy = a.dy;
      TKalvTouchButton* b = button(prefix + a.suffix);
      b->SetKind(dx < 0 ? mkSagLeft : dx > 0 ? mkSagRight : dy < 0 ? mkSagUp : mkSagDown);
      b->SetCaption("");
      b->SetModalResult(ui::mrNone);
      // BSizeDown, for example, has dy 10 and so raises eHeight by one step.
      b->onClick = [this, horizontal, vertical, move, dx, dy](pf::rtl::Component*) {
        if (move) return MoveBy(dx, dy);
        if (dx) StepEdit(horizontal, dx > 0);
        // The down arrow steps the value up (the icon goes down or grows), the up arrow down.
        else StepEdit(vertical, dy > 0);
      };
    }
  };
  for (TKalvActiveEdit* e : {eLeft, eTop, eWidth, eHeight}) {
    e->onChange = changed;
    // Enter writes the shown value even if it was not edited: an icon at 47 shows 40, and Enter
    // moves it to 40. Characters other than digits and backspace are dropped, so a minus sign
    // cannot be typed.
    e->onKeyPress = [this, e](pf::rtl::Component*, char32_t& ch) {
      if (ch == '\r') {
        ValueChanged(e);
        ch = 0;
      } else if (!(ch >= '0' && ch <= '9') && ch != '\b') {
        ch = 0;
      }
    };
  }
  arrows("BPos", eLeft, eTop, false);
  arrows("BSize", eWidth, eHeight, false);
  arrows("BMove", nullptr, nullptr, true);
  // The tag is both the end of the button's name and the rule it runs; 4 spaces horizontally and
  // 14 vertically.
  for (int tag : {1, 2, 3, 4, 11, 12, 13, 14}) {
    TKalvTouchButton* b = button("BGroup" + std::to_string(tag));
    b->setTag(tag);
    b->onClick = [this, tag](pf::rtl::Component*) {
      if (tag == 4 || tag == 14) SpaceEqually(tag == 4);
      else AlignGroup(tag);
    };
  }
  int i = 0;
  for (TColor c : ActiveBrdPalette()) {
    // The counter is raised before use, so the first colour goes to BPalette1. The handler holds
    // its own copy of the colour.
    TKalvTouchButton* b = button("BPalette" + std::to_string(++i));
    b->setColor(c);
    b->onClick = [this, c](pf::rtl::Component*) { ChooseColor(c); };
  }
}

// With Nod null the single-object edits find no target, and with FirstSelected null AlignGroup
// returns at once. Coll is kept.
void TFrmActiveBrd::BCloseClick() {
  FirstSelected = nullptr;
  Nod = nullptr;
  close();
}

// The current command goes in as the starting name. Without a hook, or when it reports false, the
// command stays as it was.
void TFrmActiveBrd::BrowseCommand() {
  std::string name = eComanda->text();
  auto& ask = ABOHooks().AskOpenFile;
  if (!ask || !ask(" |*.*", name)) return;
  eComanda->setText(name);
}

void TFrmActiveBrd::doShow() {
  if (TitleBar()) TitleBar()->AllowGrayed = false;
  TKalvTitleForm::doShow();
}

// The selection may have changed while another window was active, so it is counted again.
void TFrmActiveBrd::activate() {
  TKalvTitleForm::activate();
  RefreshCount();
}

// Without a collection the count shown is 0.
void TFrmActiveBrd::RefreshCount() {
  int n = 0;
  if (Coll)
    for (TKalvGraph* g : *Coll) n += g->Selectat() ? 1 : 0;
  SetPCountCaption(n);
}

void TFrmActiveBrd::SetPCountCaption(int Cate) { PCount->setCaption(std::to_string(Cate) + " (obiecte selectate)"); }

// The button's down state is the only record of the mode; ForTargets and the group rules ask here.
bool TFrmActiveBrd::MultiMode() const { return BMulti->Down(); }

// Both buttons are set explicitly, so a call from code leaves them in the same state as a click
// does.
void TFrmActiveBrd::SetMultiMode(bool Multi) {
  BUnic->SetDown(!Multi);
  BMulti->SetDown(Multi);
  if (Multi) BMultiClick();
  else BUnicClick();
}

// Swaps the panels only; the mode itself changes in SetMultiMode.
void TFrmActiveBrd::BUnicClick() {
  PPos->setVisible(true);
  PAll->setVisible(false);
}

void TFrmActiveBrd::BMultiClick() {
  PPos->setVisible(false);
  PAll->setVisible(true);
}

// Both pointers are kept, not copied, so the icon and the collection must stay alive while the
// form works with them. A null icon blanks the form and disables its panels. The icon also becomes
// the reference that AlignGroup aligns to.
void TFrmActiveBrd::Init(TKalvGraph* aNod, std::vector<TKalvGraph*>* aColl) {
  DoUpdate = false;
  try {
    Coll = aColl;
    Nod = aNod;
    FirstSelected = aNod;
    RefreshCount();
    for (ui::Panel* p : {PTop, PMidle, PBott}) p->setEnabled(aNod != nullptr);
    ShowIcon();
  } catch (...) {
    // Editing is switched on again even when filling the controls fails; otherwise later edits
    // would be ignored.
    DoUpdate = true;
    throw;
  }
  DoUpdate = true;
}

// Must run with DoUpdate off, as Init arranges, or filling a control could write the rounded
// values back into the icon.
void TFrmActiveBrd::ShowIcon() {
  // Without an icon, texts and colours are cleared; shape, check boxes and alignment keep their
  // last state.
  if (!Nod) {
    for (TKalvActiveEdit* e : {eActiune, eComanda, eLeft, eTop, eWidth, eHeight}) e->setText("");
    eText->setText("");
    eColor->setColor(0);
    Ptext->setColor(0);
    return;
  }
  eActiune->setText(Nod->Action() ? Nod->Action()->name() : std::string());
  eComanda->setText(Nod->Command());
  eText->setText(HashToLines(Nod->Text()));
  eColor->setColor(Nod->EnabledColor);
  Ptext->setColor(Nod->EnabledColor);
  BFont->font().assign(Nod->Font());
  eText->font().assign(Nod->Font());
  eShape->setItemIndex(static_cast<int>(Nod->Shape));
  eIs3D->SetChecked(Nod->is3D);
  eUmbra->SetChecked(Nod->FIsShadow);
  // If both flags are set, bottom wins; if neither is, the choice is centre.
  eAlign->SetItemIndex(Nod->FIsTxtBottom ? 2 : Nod->FIsTxtTop ? 0 : 1);
  // Only the display is rounded; the icon keeps its exact position and size until a value is
  // written.
  eLeft->setText(std::to_string(ActiveBrdShownValue(Nod->left())));
  eTop->setText(std::to_string(ActiveBrdShownValue(Nod->top())));
  eWidth->setText(std::to_string(ActiveBrdShownValue(Nod->width())));
  eHeight->setText(std::to_string(ActiveBrdShownValue(Nod->height())));
}

void TFrmActiveBrd::ShowIconTexts(const std::string& ActionName, const std::string& Text, const std::string& Command) {
  // The old state is restored instead of forcing true, so a call made while updates are already
  // off does not switch them on early.
  const bool saved = DoUpdate;
  DoUpdate = false;
  eActiune->setText(ActionName);
  eText->setText(HashToLines(Text));
  eComanda->setText(Command);
  DoUpdate = saved;
}

// In single-object mode the target is Nod, selected or not. In multi-select mode it is whatever is
// selected in Coll, and Nod is left out unless it is selected too.
void TFrmActiveBrd::ForTargets(const std::function<void(TKalvGraph*)>& f) {
  if (!MultiMode()) {
    if (Nod) f(Nod);
    return;
  }
  if (!Coll) return;
  for (TKalvGraph* g : *Coll)
    if (g->Selectat()) f(g);
}

// The gate for edits: while DoUpdate is false the controls can be filled without touching an icon.
void TFrmActiveBrd::ValueChanged(pf::rtl::Component* Sender) {
  if (!DoUpdate) return;
  // An emptied or non-numeric position or size is not a value: nothing is written and no change is counted.
  for (TKalvActiveEdit* e : {eLeft, eTop, eWidth, eHeight})
    if (Sender == e && !DigitsOnly(e->text())) return;
  ForTargets([&](TKalvGraph* g) { ApplyToIcon(g, Sender); });
}

// Runs once per target icon. The change is counted before the property is written and the icon is
// repainted at the end.
void TFrmActiveBrd::ApplyToIcon(TKalvGraph* g, pf::rtl::Component* Sender) {
  g->IncABOObjChanges();
  if (Sender == eComanda) {
    g->SetCommand(eComanda->text());
    const bool saved = DoUpdate;
    DoUpdate = false;
    // The action is read back because setting a command may change it.
    eActiune->setText(g->Action() ? g->Action()->name() : std::string());
    DoUpdate = saved;
    // A new command replaces the icon's text with the caption derived from it; an empty command
    // leaves the text alone.
    if (!g->Command().empty()) {
      eText->setText(CommandCaption(g->Command()));
      g->SetText(CommandCaption(g->Command()));
    }
  } else if (Sender == eText) {
    std::string t = eText->text();
    g->SetText(t);
  } else if (Sender == eColor) {
    // EnabledColor is the value ShowIcon reads back, so it is set together with the icon's colour;
    // Ptext previews the same colour.
    g->EnabledColor = eColor->color();
    g->SetColor(eColor->color());
    Ptext->setColor(eColor->color());
  } else if (Sender == BFont) {
    g->Font().assign(BFont->font());
    eText->font().assign(BFont->font());
  } else if (Sender == eShape) {
    const int i = eShape->itemIndex();
    // The range test keeps an index of -1, no choice, from being cast to a shape.
    if (i >= 0 && i < GrShapeCount) g->Shape = static_cast<TGrShape>(i);
    // Choosing a shape after the third turns the 3D look off.
    if (i > 2) g->is3D = false;
  } else if (Sender == eIs3D) {
    g->is3D = eIs3D->Checked();
  } else if (Sender == eUmbra) {
    g->FIsShadow = eUmbra->Checked();
  } else if (Sender == eAlign) {
    const int i = eAlign->ItemIndex();
    // Index 1 clears both flags, which ShowIcon reads as centre.
    g->FIsTxtTop = i == 0;
    g->FIsTxtBottom = i == 2;
  } else if (Sender == eLeft) {
    // A text that cannot be converted falls back to the present position; the size and top
    // branches do the same.
    g->setLeft(pf::rtl::strToIntDef(eLeft->text(), g->left()));
  } else if (Sender == eTop) {
    g->setTop(pf::rtl::strToIntDef(eTop->text(), g->top()));
  } else if (Sender == eWidth) {
    g->setWidth(pf::rtl::strToIntDef(eWidth->text(), g->width()));
  } else if (Sender == eHeight) {
    g->setHeight(pf::rtl::strToIntDef(eHeight->text(), g->height()));
  }
  g->invalidate();
}

// The step starts from the shown text, not from the icon, so it lands on a multiple of 10: an icon
// at 47 shows 40 and steps up to 50. An empty edit counts as 0.
void TFrmActiveBrd::StepEdit(TKalvActiveEdit* Edit, bool Up) {
  if (!Edit) return;
  Edit->setText(std::to_string(ActiveBrdStep(pf::rtl::strToIntDef(Edit->text(), 0), Up)));
  ValueChanged(Edit);
}

// Each target is shifted from its own position, so a group keeps its arrangement, whereas StepEdit
// gives its targets one common value.
void TFrmActiveBrd::MoveBy(int Dx, int Dy) {
  if (!DoUpdate) return;
  ForTargets([&](TKalvGraph* g) {
    g->setBounds(g->left() + Dx, g->top() + Dy, g->width(), g->height());
    g->invalidate();
  });
}

void TFrmActiveBrd::ChooseColor(TColor c) {
  // The button's colour is set first because ApplyToIcon reads the new colour from it.
  eColor->setColor(c);
  ValueChanged(eColor);
}

void TFrmActiveBrd::BDelClick() {
  if (!Nod) return;
  // The action goes first; the emptied command is then written through ValueChanged, which keeps
  // the icon's text.
  Nod->SetAction(nullptr);
  eActiune->setText("");
  eComanda->setText("");
  ValueChanged(eComanda);
}

void TFrmActiveBrd::BActClick() {
  if (!Nod) return;
  // The callback may change the icon's action, command and text, so they are read again below. It
  // must leave Nod set and alive.
  if (Nod->OnSetAction) Nod->OnSetAction(BAct);
  const bool saved = DoUpdate;
  DoUpdate = false;
  eActiune->setText(Nod->Action() ? Nod->Action()->name() : std::string());
  eComanda->setText(Nod->Command());
  eText->setText(HashToLines(Nod->Text()));
  DoUpdate = saved;
  Nod->invalidate();
}

// Lines up the selected icons with FirstSelected: 1, 2 and 3 by left edge, right edge and centre,
// 11, 12 and 13 by top, bottom and middle. The value is fixed before the loop, so moving the
// reference icon itself cannot shift the goal.
void TFrmActiveBrd::AlignGroup(int Tag) {
  if (!MultiMode() || !DoUpdate || !FirstSelected || !Coll) return;
  const TKalvGraph* f = FirstSelected;
  int value = 0;
  switch (Tag) {
    case 1: value = f->left(); break;
    case 2: value = f->left() + f->width(); break;
    case 3: value = f->left() + f->width() / 2; break;
    case 11: value = f->top(); break;
    case 12: value = f->top() + f->height(); break;
    case 13: value = f->top() + f->height() / 2; break;
    default: return;
  }
  for (TKalvGraph* g : *Coll) {
    if (!g->Selectat()) continue;
    switch (Tag) {
      case 1: g->setLeft(value); break;
      // With a reference at 100 and 50 wide the value is 150, so an icon 30 wide goes to 120.
      case 2: g->setLeft(value - g->width()); break;
      case 3: g->setLeft(value - g->width() / 2); break;
      case 11: g->setTop(value); break;
      case 12: g->setTop(value - g->height()); break;
      case 13: g->setTop(value - g->height() / 2); break;
      default: break;
    }
    g->IncABOObjChanges();
    g->invalidate();
  }
}

void TFrmActiveBrd::SpaceEqually(bool Horizontal) {
  if (!MultiMode() || !DoUpdate || !Coll || Coll->size() < 3) return;
  // One calculation serves both directions: position and extent mean left and width, or top and
  // height.
  auto pos = [&](TKalvGraph* g) { return Horizontal ? g->left() : g->top(); };
  auto ext = [&](TKalvGraph* g) { return Horizontal ? g->width() : g->height(); };
  TKalvGraph *lo = nullptr, *hi = nullptr;
  int sum = 0, n = 0;
  for (TKalvGraph* g : *Coll) {
    if (!g->Selectat()) continue;
    // Finds the icons that start first and last; on a tie the earlier one in the collection is
    // kept.
    if (!lo || pos(g) < pos(lo)) lo = g;
    if (!hi || pos(g) > pos(hi)) hi = g;
    sum += ext(g);
    ++n;
  }
  // At least two icons are needed, which also keeps the divisor below from being zero.
  if (n < 2) return;
  // The space between the two outer starts, less the extents of all but the last icon, is shared
  // among the gaps. Icons 40 wide at 0, 50 and 200 give (200 - 80) / 2 = 60 and land at 0, 100 and
  // 200. Crowded icons give a negative gap and overlap evenly.
  const int gap = (pos(hi) - pos(lo) - (sum - ext(hi))) / (n - 1);
  lo->bringToFront();
  TKalvGraph* prev = lo;
  // The first icon stays where it is, so no change is counted for it. The others follow in
  // collection order, each placed after the one before and brought to the front in turn.
  for (TKalvGraph* g : *Coll) {
    if (!g->Selectat() || g == lo) continue;
    const int at = pos(prev) + ext(prev) + gap;
    if (Horizontal) g->setLeft(at);
    else g->setTop(at);
    g->IncABOObjChanges();
    g->bringToFront();
    prev = g;
  }
}

}  // namespace kvz
