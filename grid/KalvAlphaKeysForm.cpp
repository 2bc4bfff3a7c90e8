// The pad form.

#include "grid/KalvAlphaKeysForm.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "grid/KalvAlphaKeys.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "services/KalvMultiLangDlg.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/dbctrls.h"
#include "forms/KalvTitle.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/OptiuniVizualizare.h"
#include "theme/KalvImageSource.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Component;
using pf::rtl::Rect;

namespace {

// The keyboard's rows as the layout step places them (names of the description).
const std::vector<std::string> kRow1{"KDel", "K1", "K2", "K3", "K4", "K5", "K6", "K7",
                                     "K8", "K9", "K0", "KMinus", "KEqual", "KBack", "KEsc"};
// The order within a row is the column order: the layout step hands out columns from left to
// right, so moving a name here moves the key on screen. Enter, Shift, Caps and the bottom row are
// absent because they are sized from neighbouring keys instead.
const std::vector<std::string> kRow2{"Kq", "Kw", "Ke", "Kr", "Kt", "Ky", "Ku", "Ki", "Ko", "Kp", "KLBr", "KRBr"};
const std::vector<std::string> kRow3{"Ka", "Ks", "Kd", "Kf", "Kg", "Kh", "Kj", "Kk", "Kl", "KSemi", "KQuote", "KBSlash"};
// The slash key stands in front of Kz, so this row has to start about one key further left than
// its letters do; LayOutKeyboard subtracts that key and its gap from the row's margin.
const std::vector<std::string> kRow4{"KSlash", "Kz", "Kx", "Kc", "Kv", "Kb", "Kn", "Km",
                                     "KComma", "KDot", "KUp", "KIns", "KPgUp", "KHome"};
// Rows from top to bottom, as the numeric pad shows them. The last row has three names because
// NEnter, the fourth key of the row above, is stretched down over the free place.
const std::vector<std::vector<std::string>> kNumRows{
    {"N7", "N8", "N9", "NDel"}, {"N4", "N5", "N6", "NEsc"}, {"N1", "N2", "N3", "NEnter"}, {"N0", "NDot", "NMinus"}};
// Navigation keys and the virtual key each sends to the output.
const std::map<std::string, int> kNavKeys{{"KUp", ui::VK_UP},       {"bupx", ui::VK_UP},       {"KDown", ui::VK_DOWN},
                                          {"bdownx", ui::VK_DOWN},   {"KLeft", ui::VK_LEFT},    {"bleftX", ui::VK_LEFT},
                                          {"KRight", ui::VK_RIGHT},  {"BRightX", ui::VK_RIGHT}, {"KIns", ui::VK_INSERT},
                                          {"KHome", ui::VK_HOME},    {"KEnd", ui::VK_END},      {"KPgUp", ui::VK_PRIOR},
                                          {"KPgDn", ui::VK_NEXT}};

// The key kind a description name stands for (the click handler reads it from the Tag).
int KeyTag(const std::string& n) {
  // Names with their own kind come first; the patterns below sort the rest. For example "K7" gives
  // 2 because it has a second face under Shift, "Kq" gives 1, and "N7" gives 0 because the numeric
  // pad's digits do not change. "KUp" fits nothing and gives 99, which KeyClick ignores.
  static const std::map<std::string, int> fixed{
      {"KEnter", 3}, {"NEnter", 3}, {"benterx", 3}, {"KSpace", 4}, {"KEsc", 5}, {"NEsc", 5}, {"bCancel", 5},
      {"KBack", 9},  {"NDot", 0},   {"NMinus", 0},  {"KMinus", 2}, {"KEqual", 2}, {"KLBr", 2}, {"KRBr", 2},
      {"KSemi", 2},  {"KQuote", 2}, {"KBSlash", 2}, {"KComma", 2}, {"KDot", 2},  {"KSlash", 2}};
  if (auto i = fixed.find(n); i != fixed.end()) return i->second;
  if (n.size() == 2 && n[0] == 'N' && n[1] >= '0' && n[1] <= '9') return 0;
  if (n.size() == 2 && n[0] == 'K' && n[1] >= 'a' && n[1] <= 'z') return 1;
  if (n.size() == 2 && n[0] == 'K' && n[1] >= '0' && n[1] <= '9') return 2;
  return 99;
}

// One form per face, kept for reuse between showings. The pads are built without an owner, and a
// null entry means that the face has to be built again.
std::map<int, TFrmAlphaKeys*>& PadCache() {
  static std::map<int, TFrmAlphaKeys*> cache;
  return cache;
}

// TargetIn and TargetBack both ask this, so a font size is put back for the same controls whose
// size was saved. A type added here is covered in both places.
bool IsBigFontTarget(ui::Control* c) {
  return dynamic_cast<ui::ComboBox*>(c) || dynamic_cast<TKalvActiveEdit*>(c) || dynamic_cast<TKalvDBActiveEdit*>(c);
}

}  // namespace

// The setting found here is kept in KOptiuniShadows, and the destructor writes it back. Both
// places skip the step when g_Options is null.
TFrmAlphaKeys::TFrmAlphaKeys(Component* AOwner) : TKalvDBEditForm(AOwner) {
  if (g_Options) {
    KOptiuniShadows = g_Options->Shadows;
    g_Options->Shadows = false;
  }
}

TFrmAlphaKeys::~TFrmAlphaKeys() {
  if (g_Options) g_Options->Shadows = KOptiuniShadows;
  // Without this a destroyed pad would stay in the cache and Pad would hand out a dangling
  // pointer. With the entry cleared, the next request builds a new form.
  for (auto& [face, pad] : PadCache())
    if (pad == this) pad = nullptr;
}

TFrmAlphaKeys* TFrmAlphaKeys::Build() {
  // The component classes have to be registered before the form is created, since its description
  // names them. The getClass test below keeps the pad's own class from being registered a second
  // time when another face is built.
  RegisterKalvDBEditForm();
  RegisterActivesUnit();
  RegisterKalvPanels();
  RegisterKalvTitle();
  RegisterButtonUnit();
  if (!pf::rtl::getClass("TFrmAlphaKeys")) PF_CLASS(TFrmAlphaKeys, TKalvDBEditForm);
  auto* f = ui::Form::create<TFrmAlphaKeys>(nullptr);
  // The guard frees the half-built form when a lookup below throws; release() at the end hands the
  // finished form to the caller.
  std::unique_ptr<TFrmAlphaKeys> guard(f);
  // Looks a part up by name and checks its type in one go. A missing or differently typed part
  // stops the build with its name in the message, rather than leaving a null pointer for a later
  // showing to run into.
  auto find = [f]<class T>(T*& to, const char* n) {
    to = dynamic_cast<T*>(f->findComponent(n));
    if (!to) throw pf::rtl::EResNotFound(std::string("Resource TFrmAlphaKeys lacks ") + n);
  };
  find(f->PTop, "PTop");
  find(f->PBuffer, "PBuffer");
  find(f->PButt, "PButt");
  find(f->PDatePick, "PDatePick");
  find(f->PTime, "PTime");
  find(f->POrax, "POrax");
  find(f->PMinx, "PMinx");
  find(f->pFenta, "pFenta");
  find(f->PAlphaPad, "PAlphaPad");
  find(f->PNumPad, "PNumPad");
  find(f->JALON, "JALON");
  find(f->DatePad, "DatePad");
  find(f->XD, "XD");
  find(f->XT, "XT");
  // The numeric pad's "." shows the number format's decimal separator.
  if (TKalvGlassButton* dot = f->Key("NDot")) dot->SetCaption(std::string(1, pf::rtl::formatSettings().decimalSeparator));
  // Goes through the buttons once and derives the behaviour from the name: KeyTag gives the kind,
  // kinds 0 to 9 go to KeyClick, and the names in kNavKeys send a virtual key. Keys left with 99
  // do nothing until they get a handler of their own further down.
  for (int i = 0; i < f->componentCount(); ++i) {
    auto* b = dynamic_cast<TKalvGlassButton*>(f->components(i));
    if (!b) continue;
    b->SkipAutoDisableParent();
    b->setTabStop(false);
    // Light key caps on the pad's grey.
    b->ForcedColor = 0xF4F1EE;
    const std::string n = b->name();
    b->setTag(KeyTag(n));
    if (b->tag() >= 0 && b->tag() <= 9 && n != "KCaps" && n != "KShift" && n != "KDel")
      b->onClick = [f](Component* s) { f->KeyClick(s); };
    if (auto nav = kNavKeys.find(n); nav != kNavKeys.end()) {
      // The key code is copied into the handler, so the click needs neither the name nor the tag.
      // SendKey passes it on as a key press, because arrows and the like have no character to
      // send.
      const int vk = nav->second;
      b->onClick = [f, vk](Component*) { f->SendKey(vk); };
    }
  }
  // From here on the result of Key is used without a test, so each of these names must exist in
  // the form description as a glass button.
  f->Key("KCaps")->onClick = [f](Component* s) { f->CapsClick(s); };
  f->Key("KShift")->onClick = [f](Component* s) { f->ShiftClick(s); };
  f->Key("KDel")->onClick = [f](Component* s) { f->DelClick(s); };
  f->Key("NDel")->onClick = [f](Component* s) { f->DelClick(s); };
  f->Key("BFiltru")->onClick = [f](Component*) { f->DoFilterKey(); };
  f->Key("BGrila")->onClick = [f](Component*) { f->DoGridKey(); };
  f->Key("BSort")->onClick = [f](Component*) { f->DoSortKey(); };
  // These two keys close the pad without touching any data. The caller tells them apart by the
  // modal result: mrYes for BAdaug and mrYesToAll for BEdit. ExecuteDB decides whether they are
  // enabled.
  f->Key("BAdaug")->SetModalResult(ui::mrYes);
  f->Key("BEdit")->SetModalResult(ui::mrYesToAll);
  f->Key("bCancel")->SetModalResult(ui::mrCancel);
  f->Key("BDateEsc")->SetModalResult(ui::mrCancel);
  // The chosen day leaves by one of two ways: Execute reads dataString after the pad has closed,
  // while a data pad writes the field at once through StoreDate. The write happens here because
  // TargetBack clears DataSource when the pad hides.
  f->Key("BOk")->onClick = [f](Component*) {
    f->dataString = pf::rtl::formatDateTime(pf::rtl::formatSettings().shortDateFormat, f->DatePad->date());
    f->setModalResult(ui::mrOk);
    if (f->DBStyle) f->StoreDate();
  };
  for (const char* n : {"BSO", "BCO"}) f->Key(n)->onClick = [f](Component* s) { f->HourClick(s); };
  for (const char* n : {"BSM", "BCM"}) f->Key(n)->onClick = [f](Component* s) { f->MinuteClick(s); };
  f->POrax->onClick = [f](Component* s) { f->HourClick(s); };
  f->PMinx->onClick = [f](Component* s) { f->MinuteClick(s); };
  f->XD->setFormat("dd.MM.yyyy");
  f->XT->setKind(ui::dtkTime);
  f->XT->setFormat("HH:mm");
  // The date edit and the calendar mirror each other: a change in one is copied to the other. OK
  // formats the calendar's date, and StoreDate may take the day from either, so they have to
  // agree.
  f->XD->onChange = [f](Component*) { f->DatePad->setDate(f->XD->date()); };
  f->DatePad->onChange = [f](Component*) { f->XD->setDate(f->DatePad->date()); };
  f->DatePad->onDblClick = [f](Component*) { f->Key("BOk")->click(); };
  f->onShow = [f](Component*) { f->ShowStep(); };
  f->onResize = [f](Component*) { f->LayOut(); };
  // Taken from the description before any showing has resized the form. ShowStep computes the
  // search strip's height from this value, not from the current height of PTop, which follows the
  // form once it is aligned to fill it.
  f->FStripHeight = f->PTop->height();
  f->SkipDesign = true;
  f->setTag(990);
  return guard.release();
}

// Gives null both when no component has this name and when the component is not a glass button.
// The layout loops rely on that to skip a key.
TKalvGlassButton* TFrmAlphaKeys::Key(const std::string& Name) const {
  return dynamic_cast<TKalvGlassButton*>(findComponent(Name));
}

TFrmAlphaKeys* TFrmAlphaKeys::Pad(int Face) {
  // The reference points into the cache, so assigning to it stores the new pad. If Build throws,
  // the entry stays null and the next call tries again.
  TFrmAlphaKeys*& pad = PadCache()[Face];
  if (pad) return pad;
  pad = Build();
  pad->setDoubleBuffered(true);
  static const std::map<int, std::string> names{{990, "FrmAlphaKeys"}, {1, "FrmNumPad"}, {2, "FrmDateKeys"},
                                                {3, "FrmSearchPad"},  {100, "FrmAlphaKeys"}, {101, "FrmNumPad"},
                                                {102, "FrmDateKeys"}};
  // names.at throws for a face that is not listed, so a new face needs an entry in the table above
  // as well. Execute and ExecuteDB share save names (1 and 101 are both "FrmNumPad") although they
  // use separate forms.
  pad->SaveName = names.at(Face);
  // The data pads are cached under 100 + their Tag; the keyboard of Execute keeps 990, which lets it be dragged by
  // its title strip in touch mode.
  pad->setTag(Face == 3 ? 1 : Face >= 100 && Face < 200 ? Face - 100 : Face);
  return pad;
}

// ---- keys -----------------------------------------------------------------------------------------------------------

void TFrmAlphaKeys::SendChar(char32_t ch) {
  // Characters go to the control chosen by ShowStep or by the grid and filter keys, and to
  // AlignControl while none is chosen. A control that is not a window control receives nothing.
  if (auto* out = dynamic_cast<ui::WinControl*>(OutPutControl ? OutPutControl : AlignControl))
    ui::sendKeyMessage(*out, ui::WM_CHAR, static_cast<std::intptr_t>(ch));
}

void TFrmAlphaKeys::SendKey(int vk) {
  if (auto* out = dynamic_cast<ui::WinControl*>(OutPutControl ? OutPutControl : AlignControl))
    ui::sendKeyMessage(*out, ui::WM_KEYDOWN, vk);
}

void TFrmAlphaKeys::KeyClick(Component* Sender) {
  // Turns the kind in the Tag into a character: kinds 0 to 2 read it from the caption, so a key
  // sends what it currently shows, and the others have a fixed code such as 13 for Enter, 27 for
  // Esc or 8 for Back. What happens with that character depends on whether the pad serves a search
  // or an entry.
  auto* b = dynamic_cast<TKalvGlassButton*>(Sender);
  if (!b) return;
  char32_t ch = 0;
  switch (b->tag()) {
    case 0:
    case 1:
    case 2: ch = KeyCaptionChar(b->caption()); break;
    case 3: ch = 13; break;
    case 4: ch = 32; break;
    case 5: ch = 27; break;
    case 9: ch = 8; break;
    default: return;
  }
  if (SearchStyle) {
    if (ch == 13) {
      // Enter means two things in a search. On the list it picks the row, through OnSelectItem if
      // there is one, which leaves the pad open, or else by closing with mrOk. In the filter it is
      // sent on as a key, and the output then returns to the list.
      if (OutPutControl == OutPutControlPrim) {
        if (OnSelectItem) OnSelectItem(OutPutControlPrim);
        else setModalResult(ui::mrOk);
      } else {
        SendChar(13);
        DoReturnToGrid();
      }
    } else if (ch == 27) {
      setModalResult(ui::mrCancel);
    } else {
      SendChar(ch);
    }
  } else if (ch == 13) {
    // Enter is not sent to the target; it only ends the pad. The same click also serves a real
    // Enter key, because the pad's own edit turns character 13 into a click on this button.
    setModalResult(ui::mrOk);
    if (FIsDate) dataString = pf::rtl::formatDateTime(pf::rtl::formatSettings().shortDateFormat, DatePad->date());
    if (DBStyle && tag() == 2) StoreDate();
  } else {
    // A dataset that is only being browsed is switched to editing before the character arrives, so
    // that the first key already counts as a change to the record.
    if (DBStyle && DataSource && DataSource->dataSet() && DataSource->dataSet()->state() == pf::db::dsBrowse)
      DataSource->dataSet()->edit();
    SendChar(ch);
    if (ch == 27) setModalResult(ui::mrCancel);
  }
  AfterKey();
}

void TFrmAlphaKeys::AfterKey() {
  // Shift lasts for one key. Shift turns "q" into "Q", the click sends "Q", and this step then
  // toggles the captions back and drops the Shift state. It has to run after the character was
  // read from the caption.
  if (!FShiftOn) return;
  if (FCapsOn) ToggleCaps();
  FShiftOn = false;
}

void TFrmAlphaKeys::ToggleCaps() {
  // The captions are themselves the keyboard's state, since KeyClick sends what they show. Only
  // letters and symbols lying on PAlphaPad change; the numeric pad's keys have tag 0 and keep
  // their captions.
  FCapsOn = !FCapsOn;
  for (int i = 0; i < componentCount(); ++i)
    if (auto* b = dynamic_cast<TKalvGlassButton*>(components(i)); b && (b->tag() == 1 || b->tag() == 2) &&
                                                                      b->parent() == PAlphaPad)
      b->SetCaption(ToggledKeyCaption(b->caption() == "&&" ? "&" : b->caption(), b->tag()));
  if (TKalvGlassButton* caps = Key("KCaps"))
    caps->font().setColor(FShiftOn ? pf::rtl::clBlack : FCapsOn ? pf::rtl::clRed : pf::rtl::clBlack);
}

void TFrmAlphaKeys::CapsClick(Component*) { ToggleCaps(); }

void TFrmAlphaKeys::ShiftClick(Component*) {
  // The flag is set before ToggleCaps because that method reads it for the colour of the Caps key:
  // under Shift the key stays black, under Caps alone it turns red. A second press of Shift
  // toggles the captions back.
  FShiftOn = !FShiftOn;
  ToggleCaps();
}

void TFrmAlphaKeys::DelClick(Component* Sender) {
  // For a data edit the field itself is cleared, not the text, so it becomes null instead of an
  // empty string or zero. The dataset must be in an editing state first. An edit without a field
  // is left alone.
  if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(AlignControl)) {
    if (pf::db::Field* f = e->field()) {
      if (e->dataSource() && e->dataSource()->dataSet() && e->dataSource()->dataSet()->state() == pf::db::dsBrowse)
        e->dataSource()->dataSet()->edit();
      f->clear();
    }
    return;
  }
  if (auto* e = dynamic_cast<TKalvActiveEdit*>(AlignControl)) {
    // The numeric pad of Execute restarts from "0", so that its text remains a number; the
    // keyboard's delete key and the data pads leave an empty text. Targets of other types are not
    // changed.
    const bool numericExecute = Sender == Key("NDel") && !DBStyle;
    e->setText(numericExecute ? "0" : "");
  }
}

// ---- date pad -------------------------------------------------------------------------------------------------------

void TFrmAlphaKeys::ShowTime() {
  // Both parts are padded to two digits: 7 hours and 5 minutes show as "07" and "05".
  POrax->setCaption((Ora < 10 ? "0" : "") + std::to_string(Ora));
  PMinx->setCaption((Minut < 10 ? "0" : "") + std::to_string(Minut));
}

namespace {
// An hour or minute typed on the numeric pad, opened in touch mode for the time of it.
int PadNumber(const std::string& title, int limit) {
  // Execute is called from inside an open date pad. That works because the numeric pad is cached
  // under face 1 and the date pad under 2 or 102, so the inner showing does not overwrite the
  // outer form's fields. The guard puts the touch mode back even when Execute throws.
  const bool keep = g_TouchMode;
  g_TouchMode = true;
  struct Back {
    bool v;
    ~Back() { g_TouchMode = v; }
  } back{keep};
  std::string text;
  const int r = TFrmAlphaKeys::Execute(title, false, true, nullptr, nullptr, text, nullptr, "", false);
  return PadTimeEntry(r, text, limit);
}
}  // namespace

void TFrmAlphaKeys::HourClick(Component* Sender) {
  // The arrows step the hour; a click on the hour panel itself falls through to the last branch
  // and asks for a typed number. The captions are refreshed afterwards in each case.
  if (Sender == Key("BSO")) Ora = StepHour(Ora, -1);
  else if (Sender == Key("BCO")) Ora = StepHour(Ora, 1);
  else Ora = PadNumber("Ora", 24);
  ShowTime();
}

void TFrmAlphaKeys::MinuteClick(Component* Sender) {
  if (Sender == Key("BSM")) Minut = PreviousQuarter(Minut);
  else if (Sender == Key("BCM")) Minut = NextQuarter(Minut);
  else Minut = PadNumber("Minut", 60);
  ShowTime();
}

// ---- layout ---------------------------------------------------------------------------------------------------------

void TFrmAlphaKeys::LayOut() {
  if (!PAlphaPad) return;
  // The Tag decides which keys are placed: 1 is the numeric pad, 3 the search strip, and 2 the
  // date pad, which has no key grid. Anything else, such as 990 from Execute or 0 from ExecuteDB,
  // is the keyboard.
  const int face = tag();
  if (face == 1) LayOutNumPad();
  else if (face == 3) LayOutSearch();
  else if (face != 2) LayOutKeyboard();
  LastW = PAlphaPad->width();
  LastH = PAlphaPad->height();
}

void TFrmAlphaKeys::LayOutKeyboard() {
  // Resizing and showing both ask for a layout, so an unchanged size is skipped here. LayOut
  // stores the size after each pass, and FLayoutRuns counts the passes that really placed keys.
  if (PAlphaPad->width() == LastW && PAlphaPad->height() == LastH) return;
  ++FLayoutRuns;
  // Fifteen columns and five rows share what is left after margins and gaps. A client area of 965
  // x 275 gives keys of 60 x 50. The lower bound of 1 keeps sizes positive on a tiny form.
  const int W = std::max(1, (PAlphaPad->clientWidth() - 65) / 15), H = std::max(1, (PAlphaPad->clientHeight() - 25) / 5);
  // The column advances only for keys that exist, so a missing key lets the following ones close
  // up instead of leaving a hole.
  auto place = [&](const std::vector<std::string>& row, int r, int margin) {
    int c = 1;
    for (const std::string& n : row)
      if (TKalvGlassButton* b = Key(n)) b->setBoundsRect(PadKeyRect(c++, r, 1, W, H, margin));
  };
  auto k = [this](const char* n) { return Key(n); };
  place(kRow1, 1, 10);
  // Each row takes its margin from a key of the row above, which gives the staggered look of a
  // keyboard. The rows must therefore be placed from top to bottom. With W = 60 the step is 15
  // pixels.
  place(kRow2, 2, k("K1")->left() + W / 4 + 3 - 3 - 0);
  place(kRow3, 3, k("Kq")->left() + W / 4 + 3 - 3);
  // The margin is moved left by one key and one gap because KSlash comes first; Kz, the second
  // key, then gets the quarter-key step from Ka. With W = 60 the row starts from Ka's left plus 15
  // minus 63.
  place(kRow4, 4, k("Ka")->left() + W / 4 - W - 3);
  const int right = [&] { return k("KEsc")->left() + k("KEsc")->width(); }();
  // Enter: two rows high from after "]" to the right edge of "Esc".
  const int enterLeft = k("KRBr")->left() + W + 3;
  // The height is two rows plus the gap between them, 103 pixels for H = 50. The width ends flush
  // with Esc, whatever the division by 15 left over.
  k("KEnter")->setBounds(enterLeft, k("Kq")->top(), std::max(1, right - enterLeft), 2 * H + 3);
  // Shift and Caps fill the space that the stagger leaves between the left edge of KDel and the
  // first letter of their row, less a gap of 3.
  k("KShift")->setBounds(k("KDel")->left(), k("Kq")->top(), std::max(1, k("Kq")->left() - 3 - k("KDel")->left()), H);
  k("KCaps")->setBounds(k("KDel")->left(), k("Ka")->top(), std::max(1, k("Ka")->left() - 3 - k("KDel")->left()), H);
  const int enterRight = k("KEnter")->left() + k("KEnter")->width();
  k("KHome")->setWidth(std::max(1, enterRight - k("KHome")->left()));
  // Enter is two rows high and the third row reaches under it: the filler covers Enter's lower left corner up to 3
  // pixels right of "\", which stays in front, so Enter reads as one L-shaped key and no key overlaps another.
  const Rect bs = k("KBSlash")->boundsRect();
  pFenta->setBounds(enterLeft, bs.top - 3, std::max(0, bs.right + 3 - enterLeft), H + 3);
  pFenta->bringToFront();
  k("KBSlash")->bringToFront();
  // The fifth row lies below four rows of keys with a gap of 3 above each row: for H = 50 that is
  // 15 + 200 = 215, which leaves 10 pixels under the row in an area 275 high.
  const int top5 = 5 * 3 + 4 * H;
  k("KSpace")->setBounds(k("Kz")->left(), top5, k("KComma")->left() + k("KComma")->width() - k("Kz")->left(), H);
  // Each of these keys copies the left edge and width of the key above it. KEnd therefore gets the
  // widened KHome's width, which is why KHome is stretched first.
  const std::pair<const char*, const char*> under[] = {
      {"KLeft", "KDot"}, {"KDown", "KUp"}, {"KRight", "KIns"}, {"KPgDn", "KPgUp"}, {"KEnd", "KHome"}};
  for (const auto& [key, above] : under) k(key)->setBounds(k(above)->left(), top5, k(above)->width(), H);
  if (TKalvGlassButton* esc = Key("bCancel")) esc->setBounds(k("KEsc")->left(), esc->top(), W, esc->height());
}

void TFrmAlphaKeys::LayOutNumPad() {
  // Four columns and four rows with their margins: an area of 352 x 342 gives square keys of 80.
  // NEnter then grows to 2 * 80 + 3 = 163, covering the third row, the gap and the free place in
  // the fourth.
  const int W = std::max(1, (PNumPad->clientWidth() - 32) / 4), H = std::max(1, (PNumPad->clientHeight() - 22) / 4);
  for (int r = 0; r < static_cast<int>(kNumRows.size()); ++r)
    for (int c = 0; c < static_cast<int>(kNumRows[r].size()); ++c)
      if (TKalvGlassButton* b = Key(kNumRows[r][c])) b->setBoundsRect(PadKeyRect(c + 1, r + 1, 1, W, H, 10));
  if (TKalvGlassButton* enter = Key("NEnter")) enter->setHeight(2 * H + 3);
}

void TFrmAlphaKeys::LayOutSearch() {
  // The 20 subtracted here matches the 20 that ShowStep adds when it makes the strip six keys
  // wide, so the keys come out roughly square. A width of 320 gives keys of 50.
  const int W = std::max(1, (PButt->clientWidth() - 20) / 6), H = std::max(1, PButt->clientHeight() - 6);
  int c = 1;
  for (const char* n : {"bleftX", "bdownx", "bupx", "BRightX", "benterx", "bCancel"})
    if (TKalvGlassButton* b = Key(n)) b->setBoundsRect(PadKeyRect(c++, 1, 1, W, H, 0));
}

// ---- showing --------------------------------------------------------------------------------------------------------

void TFrmAlphaKeys::ShowKindPictures() {
  // A key given a kind shows the kind's picture instead of its caption (the caption still names the key); without
  // the picture library the caption stays.
  for (int i = 0; i < componentCount(); ++i) {
    auto* b = dynamic_cast<TKalvGlassButton*>(components(i));
    if (!b || b->Kind() == mkCustom) continue;
    const pf::ui::Graphic* g = ImageSource && ImageSource->BtnGraf() ? ImageSource->BtnGraf()->BtnGetGraphic(b->Kind())
                                                                    : nullptr;
    b->SetCaptionVisible(!g || g->empty());
    // The face kept from an earlier showing may predate the picture library.
    b->ForceRedraw = true;
  }
}

void TFrmAlphaKeys::ShowStep() {
  // Runs at each showing of a cached form, so it first hides what an earlier showing may have left
  // visible. It then picks the controls that receive the keys, sizes the form for its face, and
  // finally places it and takes the target in.
  ShowKindPictures();
  PDatePick->setVisible(false);
  PBuffer->setVisible(false);
  PButt->setVisible(false);
  // Typing starts in the filter only when one was given and CazCuloare is not 0; otherwise it
  // starts in the list or edit. OutPutControlPrim and OutPutControlSec remember both sides, so
  // that the grid and filter keys can switch between them.
  OutPutControl = CazCuloare != 0 && FilterControl ? FilterControl : AlignControl;
  OutPutControlPrim = AlignControl;
  if (DBStyle && SearchStyle) {
    OutPutControlSec = FilterControl;
    PButt->setVisible(true);
    PBuffer->setVisible(false);
  } else if (DBStyle) {
    OutPutControl = AlignControl;
    // LoadDate depends on DataSource, DataField and TimeVisible, which ExecuteDB has to set before
    // it shows the form. Other faces show the typing area instead.
    if (tag() == 2) LoadDate();
    else PBuffer->setVisible(true);
  } else if (SearchStyle) {
    setTag(3);
    OutPutControlSec = nullptr;
    PButt->setVisible(true);
  } else {
    OutPutControlSec = FilterControl;
    PBuffer->setVisible(true);
  }
  Key("KEsc")->setVisible(!PBuffer->visible());
  switch (tag()) {
    case 1:
      // A wide form is narrowed around its centre before the final width is taken from the height:
      // a pad 500 high becomes 350 wide. Comparing with the present width avoids a needless
      // resize.
      if (width() > 500) {
        setLeft(left() + (width() - 350) / 2);
        setWidth(350);
      }
      PNumPad->setVisible(true);
      PAlphaPad->setVisible(false);
      if (const int w = static_cast<int>(std::lround(height() * 0.7)); w != width()) setWidth(w);
      break;
    case 2:
      PAlphaPad->setVisible(false);
      PNumPad->setVisible(false);
      PTop->setVisible(false);
      PDatePick->setVisible(true);
      // The time is entered in one of two ways: in touch mode through the panel with the arrows,
      // otherwise in the time edit. StoreDate looks at the panel's visibility to know which of
      // them holds the value.
      PTime->setVisible(g_TouchMode && TimeVisible);
      XT->setEnabled(!g_TouchMode && TimeVisible);
      if (g_TestMode) setBounds(left(), top(), 400, 350);
      break;
    case 3: {
      // The strip is one row of square keys: the form is as high as the title strip and that row, so that the keys
      // keep their height (and the width below its measure) from one showing to the next.
      setHeight(height() - clientHeight() + PTop->top() + FStripHeight);
      const int escH = Key("bCancel")->height();
      setWidth(6 * escH + 20);
      for (const char* n : {"BFiltru", "BGrila", "BSort", "BAdaug", "BEdit"}) Key(n)->setVisible(false);
      PDatePick->setVisible(false);
      PAlphaPad->setVisible(false);
      PNumPad->setVisible(false);
      PTop->setAlign(ui::alClient);
      break;
    }
    default:
      // The keyboard keeps a fixed proportion, with the width leading: 920 wide gives 400 high.
      if (const int h = static_cast<int>(std::lround(width() / 2.3)); h != height()) setHeight(h);
      PAlphaPad->setVisible(true);
      PNumPad->setVisible(false);
      // Replaces the choice made before the switch. Over a list the strip PButt is visible and has
      // its own cancel key, so the keyboard's Esc is hidden.
      Key("KEsc")->setVisible(!PButt->visible());
      break;
  }
  // The order matters. Place reads the target's position on the screen, so it must run while the
  // target still sits on its own form. TargetIn comes last because it moves the target and takes
  // its size from the typing area.
  Place();
  LayOut();
  TargetIn();
  if (PBuffer->visible())
    if (auto* e = dynamic_cast<ui::MaskEdit*>(AlignControl)) {
      // A failure to take the focus is swallowed, and the edit is then made the active control
      // directly, so the showing goes on.
      try {
        e->setFocus();
      } catch (const std::exception&) {
      }
      // A pad shown before remembers the key touched last; shown again, the focus goes to the typing area.
      if (activeControl() != e) setActiveControl(e);
      // On the numeric pad the whole text is selected, so the first digit replaces the old value.
      // On the keyboard the caret goes to the end and typing continues the text.
      if (tag() == 1) e->selectAll();
      else e->setSelStart(static_cast<int>(e->text().size()));
    }
}

void TFrmAlphaKeys::Place() {
  const int SW = ui::screen().width(), SH = ui::screen().height();
  bool ruled = false;
  // With a client form the pad hangs 5 pixels below it, centred on it. Otherwise it is placed at
  // the target, unless the target is the pad's own temporary edit, whose position means nothing to
  // the user; then the pad goes to the middle of the screen.
  if (ClientForm) {
    setTop(ClientForm->top() + ClientForm->height() + 5);
    ruled = true;
    setLeft(ClientForm->left() + (ClientForm->width() - width()) / 2);
  } else if (AlignControl && AlignControl->top() + AlignControl->left() != 0 && !Clona) {
    // The pad opens at the target's top edge. If it would leave the screen at the bottom, it moves
    // above the filter or target: at y = 700 with a height of 400 on a screen of 1080, the top
    // becomes 300. If there is no room above either, it returns to y, and the last step of this
    // method centres it vertically.
    const pf::rtl::Point p = AlignControl->clientToScreen({0, 0});
    setTop(p.y);
    if (top() + height() > SH) {
      ui::Control* above = FilterControl ? FilterControl : AlignControl;
      setTop(above->clientToScreen({0, 0}).y - height());
      if (top() < 0) setTop(p.y);
    }
    setLeft(p.x + (AlignControl->width() - width()) / 2);
    ruled = true;
  } else {
    setBounds((SW - width()) / 2, (SH - height()) / 2, width(), height());
  }
  if (ruled) {
    // The right edge is checked after the left one. On a screen 1024 wide, a pad of 350 at 800
    // moves back to 674.
    if (left() < 0) setLeft(0);
    if (left() + width() > SW) setLeft(SW - width());
  }
  if (Centrat) setLeft((SW - width()) / 2);
  if (top() + height() > SH) setTop((SH - height()) / 2);
}

void TFrmAlphaKeys::TargetIn() {
  // A null OldParent means that nothing was moved. It is reset first because the date, strip and
  // search showings leave their target where it is, and TargetBack must then not restore values
  // from an earlier showing.
  OldParent = nullptr;
  if (!AlignControl || tag() == 3 || tag() == 2 || SearchStyle) return;
  OldParent = AlignControl->parent();
  OldSize = AlignControl->boundsRect();
  OldAnchors = AlignControl->anchors();
  if (IsBigFontTarget(AlignControl)) {
    OldFontSize = AlignControl->font().size();
    AlignControl->font().setSize(19);
  }
  // The anchors are switched off during the move, so that the new parent's size does not stretch
  // or shift the control. Once the bounds are set, all four are turned on and the control follows
  // the typing area when the pad is resized.
  AlignControl->setAnchors(0);
  AlignControl->setParent(PBuffer);
  AlignControl->setBounds(JALON->left(), JALON->top(), PBuffer->width() - 40, JALON->height());
  AddTraceLine("PBuffer.Height ", std::to_string(PBuffer->height()));
  AddTraceLine("AlignControl.Height ", std::to_string(AlignControl->height()));
  AlignControl->setAnchors(ui::akLeft | ui::akTop | ui::akRight | ui::akBottom);
  if (Clona) AlignControl->setVisible(true);
}

void TFrmAlphaKeys::TargetBack() {
  // The target belongs to its own form again (or is freed with Execute): the pad must not keep it as its focus.
  if (AlignControl && activeControl() == AlignControl)
    setActiveControl(nullptr);
  // Restores what TargetIn saved, anchors before bounds, and only if the control was really moved.
  // The pad's own edit is hidden first, so it does not appear on the main form it returns to.
  if (AlignControl && OldParent && AlignControl->parent() != OldParent) {
    if (Clona) AlignControl->setVisible(false);
    AlignControl->setParent(OldParent);
    AlignControl->setAnchors(OldAnchors);
    AlignControl->setBounds(OldSize.left, OldSize.top, OldSize.width(), OldSize.height());
    if (IsBigFontTarget(AlignControl)) AlignControl->font().setSize(OldFontSize);
  }
  // Clearing this makes a second call harmless. That is needed because doHide calls the method and
  // Execute or ExecuteDB calls it again after the modal loop.
  OldParent = nullptr;
  DataSource = nullptr;
  OutPutControl = OutPutControlPrim = OutPutControlSec = nullptr;
}

void TFrmAlphaKeys::doHide() {
  // The target goes back before the base form does its own hiding work, so that step no longer
  // finds a foreign control on the pad.
  TargetBack();
  TKalvDBEditForm::doHide();
}

// ---- Execute --------------------------------------------------------------------------------------------------------

int TFrmAlphaKeys::Execute(const std::string& Titlu, bool Parola, bool Numeric, ui::Control* aAlignControl,
                           ui::Control* aFilterControl, std::string& aDataText, ui::Form* aForm,
                           const std::string& aMask, bool isDate) {
  // 1: without a target the pad types into an edit of its own.
  std::unique_ptr<TKalvActiveEdit> own;
  // The edit lives only for this call, while the pad stays in the cache. It starts hidden;
  // TargetIn shows it once it lies in the typing area.
  if (!aAlignControl) {
    own = std::make_unique<TKalvActiveEdit>(nullptr);
    own->isAlphaKeyEditor = true;
    own->setVisible(false);
    if (ui::Form* main = ui::application().mainForm()) own->setParent(main);
    if (aFilterControl) {
      const pf::rtl::Point p = aFilterControl->clientToScreen({0, 0});
      own->setBounds(p.x, p.y, own->width(), own->height());
    } else {
      own->setBounds(0, 0, own->width(), own->height());
    }
    own->setColor(0x80C27C);
    own->font().setColor(pf::rtl::clBlack);
    own->setText(aDataText);
    if (!aMask.empty()) {
      own->setEditMask(aMask);
      own->setTag(1);
    }
    if (Parola) own->setPasswordChar('*');
    aAlignControl = own.get();
  }
  // 2
  const bool keepTouch = g_TouchMode;
  struct TouchBack {
    bool v;
    ~TouchBack() { g_TouchMode = v; }
  } touchBack{keepTouch};
  // 3
  const bool search = aDataText == "%SEARCH%";
  // The first match wins: the search marker in the text beats Numeric, and Numeric beats isDate. A
  // call with both flags set therefore opens the numeric pad.
  const int face = search ? 3 : Numeric ? 1 : isDate ? 2 : 990;
  TFrmAlphaKeys* f = Pad(face);
  f->FIsDate = false;
  if (face == 3) f->setTag(3);
  if (face == 2) {
    f->FIsDate = true;
    // A text that cannot be read as a date opens the pad on the current day. Both date controls
    // accept dates up to 1000 days from now.
    pf::rtl::DateTime d{};
    if (!pf::rtl::tryStrToDateTime(aDataText, d)) d = pf::rtl::now();
    f->XD->setDate(d);
    f->setTag(2);
    const pf::rtl::DateTime limit = pf::rtl::DateTime(pf::rtl::now().value + 1000);
    f->DatePad->setMaxDate(limit);
    f->XD->setMaxDate(limit);
    f->DatePad->setDate(f->XD->date());
  }
  // 4
  if (own)
    own->onKeyPress = [f](Component*, char32_t& ch) {
      if (ch != 13) return;
      if (TKalvGlassButton* enter = f->Key(f->tag() == 1 ? "NEnter" : "KEnter")) enter->click();
      ch = 0;
    };
  // 5
  f->Centrat = own && own->left() == -own->top();
  // Marks the target as the pad's own edit. Place then does not align to it, and TargetIn and
  // TargetBack show and hide it.
  f->Clona = own != nullptr;
  f->SearchStyle = search;
  f->setCaption(Titlu);
  f->PasswordStyle = Parola;
  f->DBStyle = false;
  f->AlignControl = aAlignControl;
  f->FilterControl = aFilterControl;
  f->DataSource = nullptr;
  f->dataString = face == 2 ? aDataText : std::string();
  f->DataField.clear();
  f->CazCuloare = 0;
  f->ClientForm = aForm;
  // 6 and 7
  f->setPosition(own || f->top() + f->height() > ui::screen().height() ? ui::poScreenCenter : ui::poDesigned);
  f->SkipDesign = true;
  f->HasBeenShown = false;
  int result = 0;
  // If the modal loop throws, the pad may not have been hidden properly, so the target is handed
  // back here before the exception goes on. Otherwise a caller's control would stay on the cached
  // pad.
  try {
    result = f->showModal();
  } catch (...) {
    f->TargetBack();
    throw;
  }
  // After this only the pad's own edit, or the chosen date, is copied to aDataText, and only for
  // mrOk. A control passed in by the caller has already received each key itself, so the text
  // argument is left as it was.
  f->TargetBack();
  // 8
  if (own && result == ui::mrOk) aDataText = face == 2 ? f->dataString : own->text();
  // 9
  if (auto* owner = dynamic_cast<TKalvForm*>(aAlignControl->owner())) owner->SetBackgroundMoveEnabled(false);
  return result;
}

// ---- data mode ------------------------------------------------------------------------------------------------------

namespace {

bool IsNumPadField(const pf::db::Field* f) {
  const auto t = f->dataType();
  return t == pf::db::ftInteger || t == pf::db::ftFloat || t == pf::db::ftBCD || t == pf::db::ftFMTBcd;
}
bool IsDateTimeField(const pf::db::Field* f) {
  const auto t = f->dataType();
  return t == pf::db::ftDate || t == pf::db::ftDateTime || t == pf::db::ftTimeStamp;
}
// Looking for a key counts as editing too, since the fields accept values in that state. ExecuteDB
// shows nothing for a data source in any other state.
bool EditingState(pf::db::DataSet* ds) {
  const auto s = ds->state();
  return s == pf::db::dsEdit || s == pf::db::dsInsert || s == pf::db::dsSetKey;
}
constexpr TColor kSearchColour = 0x80C27C;

// Gives null for a missing data source or dataset, so callers need to test only the returned
// field.
pf::db::Field* BoundFieldOf(pf::db::DataSource* ds, const std::string& name) {
  return ds && ds->dataSet() ? ds->dataSet()->findField(name) : nullptr;
}

}  // namespace

void TFrmAlphaKeys::LoadDate() {
  if (!g_TouchMode) DatePad->font().assign(font());
  pf::db::Field* f = BoundFieldOf(DataSource, DataField);
  try {
    if (!f || f->isNull()) {
      Ora = Minut = 0;
      const pf::rtl::DateTime today = pf::rtl::date();
      // A limit of 0 means no limit. Today is set only if it lies within the limits; when the pad
      // is held to a working month that excludes today, the calendar keeps the date it has.
      if ((DatePad->maxDate().value == 0 || today.value <= DatePad->maxDate().value) &&
          (DatePad->minDate().value == 0 || today.value >= DatePad->minDate().value))
        DatePad->setDate(today);
      if (TimeVisible) {
        XD->setDate(today);
        XT->setTime(pf::rtl::now());
      }
    } else {
      const double v = f->asDateTime().value;
      DatePad->setDate(pf::rtl::DateTime(std::floor(v)));
      XD->setDate(DatePad->date());
      if (TimeVisible) {
        // The part after the decimal point is the fraction of the day. For 0.614583 the product is
        // 885 minutes, which gives 14 hours and 45 minutes. Rounding is needed because the product
        // can come out as 884.9999, and cutting it off would lose a minute.
        const int minutes = static_cast<int>(std::lround((v - std::floor(v)) * 1440));
        Ora = minutes / 60;
        Minut = minutes % 60;
        ShowTime();
        XT->setTime(pf::rtl::DateTime(v - std::floor(v)));
      }
    }
  } catch (const std::exception&) {
    // A value the pad cannot show leaves the previous date.
  }
}

void TFrmAlphaKeys::StoreDate() {
  pf::db::Field* f = BoundFieldOf(DataSource, DataField);
  if (!f || !IsDateTimeField(f)) return;
  const pf::rtl::DateTime day = DatePad->date();
  // When the edit fixes month and year, a date outside the working month is refused with a message
  // and the field stays as it was. Counting in months compares both parts at once: month 5 of the
  // year 2000 is 24005, and month 12 of the year before is 24000.
  if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(AlignControl); e && e->MonthYearReadOnly) {
    int y = 0, m = 0, d = 0;
    pf::rtl::decodeDate(day, y, m, d);
    if (y * 12 + m != g_DefaultYear * 12 + g_DefaultMonth) {
      ShowKalvMessage("Nu poti seta o data ce nu apartine lunii de lucru", "", ::mtError, ::MsgBtn(::mbOK), ::mbOK);
      return;
    }
  }
  // Starts from midnight, so a field without a time gets a whole day number. With a time, 14:45
  // from the panel adds 885 / 1440 = 0.614583; without the panel, day and time come from the two
  // edits.
  double value = std::floor(day.value);
  if (TimeVisible) {
    if (PTime->visible()) value += (Ora * 60 + Minut) / 1440.0;
    else value = std::floor(XD->date().value) + (XT->time().value - std::floor(XT->time().value));
  }
  pf::db::DataSet* ds = f->dataSet();
  // Setting a field needs an editing or inserting dataset, so any other state is changed to
  // editing first.
  if (ds->state() != pf::db::dsEdit && ds->state() != pf::db::dsInsert) ds->edit();
  f->setAsDateTime(pf::rtl::DateTime(value));
}

void TFrmAlphaKeys::Recolour(ui::Control* on, TColor onColor, ui::Control* off, TColor offColor) {
  on->setColor(onColor);
  off->setColor(offColor);
  on->invalidate();
  off->invalidate();
}

void TFrmAlphaKeys::DoReturnToGrid() {
  if (!DBStyle) return;
  // Used after Enter in the filter: keys go to the list again and the highlight moves with them.
  // Unlike DoGridKey it does not move the focus.
  OutPutControl = OutPutControlPrim;
  if (OutPutControlSec && OutPutControlPrim) Recolour(OutPutControlPrim, kSearchColour, OutPutControlSec, OldFilterColor);
}

void TFrmAlphaKeys::DoGridKey() {
  if (!DBStyle) return;
  // The highlight shows which side receives the keys. The filter gets back the colour that
  // ExecuteDB saved before it painted anything.
  if (OutPutControlSec && OutPutControlPrim) Recolour(OutPutControlPrim, kSearchColour, OutPutControlSec, OldFilterColor);
  OutPutControl = OutPutControlPrim;
  if (auto* w = dynamic_cast<ui::WinControl*>(OutPutControl); w && w->canFocus()) w->setFocus();
}

void TFrmAlphaKeys::DoFilterKey() {
  if (!DBStyle || !OutPutControlSec || !OutPutControlPrim) return;
  // The reverse of DoGridKey: the filter is highlighted, the list gets its saved colour back, and
  // the keys go to the filter. Both controls must be known, otherwise nothing changes.
  Recolour(OutPutControlSec, kSearchColour, OutPutControlPrim, OldAlignColor);
  OutPutControl = OutPutControlSec;
  if (auto* w = dynamic_cast<ui::WinControl*>(OutPutControl); w && w->canFocus()) w->setFocus();
}

void TFrmAlphaKeys::DoSortKey() {
  if (!DBStyle || !OutPutControlSec) return;
  // The key goes to the side that currently receives the typing, while the sort is asked of the
  // list itself, whichever side is active. The focus then returns to the typing side.
  SendKey(ui::VK_UP);
  if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(OutPutControlPrim)) g->MakeSortColumnFromFilter();
  if (auto* w = dynamic_cast<ui::WinControl*>(OutPutControl); w && w->canFocus()) w->setFocus();
}

void TFrmAlphaKeys::DoFindKey() {
  if (!DBStyle || !OutPutControlSec) return;
  if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(OutPutControlPrim)) g->FindText();
  if (auto* w = dynamic_cast<ui::WinControl*>(OutPutControl); w && w->canFocus()) w->setFocus();
}

int TFrmAlphaKeys::ExecuteDB(bool Parola, int aCazCuloare, ui::Control* aAlignControl, ui::Control* aFilterControl,
                             pf::db::DataSource* aDataSource, const std::string& aDataField, std::string& aDataText,
                             ui::Form* aForm, bool CereOra, const std::string& Capt,
                             pf::rtl::NotifyEvent* OnSelectProc) {
  // 1
  const bool keepTouch = g_TouchMode;
  struct TouchBack {
    bool v;
    ~TouchBack() { g_TouchMode = v; }
  } touchBack{keepTouch};
  // 2
  if (aDataSource && (!aDataSource->dataSet() || !EditingState(aDataSource->dataSet()))) return 0;
  // 3
  std::unique_ptr<TKalvDBActiveEdit> own;
  // A data source given here is known to be in an editing state, since the test above has already
  // returned 0 otherwise. For a data edit or a grid's in-place editor the pad uses an edit of its
  // own on the same field, so the caller's control is not moved.
  auto* dbTarget = dynamic_cast<TKalvDBActiveEdit*>(aAlignControl);
  if (aDataSource && (dbTarget || dynamic_cast<TKalvDBGridInplaceEdit*>(aAlignControl))) {
    own = std::make_unique<TKalvDBActiveEdit>(nullptr);
    own->isAlphaEditor = true;
    own->setVisible(false);
    if (ui::Form* main = ui::application().mainForm()) own->setParent(main);
    own->setDataSource(aDataSource);
    own->setDataField(aDataField);
    own->setBounds(0, 0, own->width(), own->height());
    own->setColor(kSearchColour);
    // StoreDate asks AlignControl for this flag, and from here on that is the pad's edit, not the
    // caller's. Without the copy the limit to the working month would be lost.
    if (dbTarget) own->MonthYearReadOnly = dbTarget->MonthYearReadOnly;
    if (Parola) own->setPasswordChar('*');
    aAlignControl = own.get();
  }
  // 4
  pf::db::Field* field = BoundFieldOf(aDataSource, aDataField);
  // The field's type picks the pad: numbers get the numeric pad, dates the date pad, and the rest
  // the keyboard. Without a field, as in a search over a list, it is the keyboard too. Adding 100
  // keeps these forms apart from those of Execute.
  const int face = !field ? 0 : IsNumPadField(field) ? 1 : IsDateTimeField(field) ? 2 : 0;
  TFrmAlphaKeys* f = Pad(100 + face);
  f->setTag(face);
  f->FIsDate = false;
  f->TimeVisible = false;
  if (face == 2) {
    const pf::rtl::DateTime limit = pf::rtl::DateTime(pf::rtl::now().value + 1000);
    // The pad is reused, so limits from an earlier field are cleared before new ones are set. A
    // field held to the working month then gets its first and last day, for instance 1 to 30 in a
    // month of 30 days.
    f->DatePad->setMinDate(pf::rtl::DateTime());
    f->XD->setMinDate(pf::rtl::DateTime());
    f->DatePad->setMaxDate(limit);
    f->XD->setMaxDate(limit);
    if (own && own->MonthYearReadOnly && g_DefaultMonth > 0 && g_DefaultYear > 0) {
      const pf::rtl::DateTime first = pf::rtl::encodeDate(g_DefaultYear, g_DefaultMonth, 1);
      const pf::rtl::DateTime last =
          pf::rtl::encodeDate(g_DefaultYear, g_DefaultMonth, pf::rtl::daysInMonth(g_DefaultYear, g_DefaultMonth));
      f->DatePad->setMinDate(first);
      f->DatePad->setMaxDate(last);
      f->XD->setMinDate(first);
      f->XD->setMaxDate(last);
    }
    f->TimeVisible = CereOra;
    f->DatePad->setDate(f->XD->date());
  }
  // The handler is copied for a list without a data source. In other cases an empty one is stored,
  // so a handler from an earlier showing of the same cached form cannot be called.
  f->OnSelectItem = !aDataSource && OnSelectProc ? *OnSelectProc : pf::rtl::NotifyEvent();
  if (own)
    own->onKeyPress = [f](Component*, char32_t& ch) {
      if (ch != 13) return;
      if (TKalvGlassButton* enter = f->Key(f->tag() == 1 ? "NEnter" : "KEnter")) enter->click();
      ch = 0;
    };
  // 5
  std::string caption = Capt;
  if (caption.empty() && aAlignControl) caption = aAlignControl->hint();
  if (caption.empty()) caption = aDataField;
  f->setCaption(caption);
  f->DBStyle = true;
  f->Clona = own != nullptr;
  f->Centrat = false;
  if (own) own->font().setColor(pf::rtl::clWhite);
  f->SearchStyle = aFilterControl != nullptr;
  // In a search the incoming text works as a list of permissions: an "A" enables BAdaug and a "D"
  // enables BEdit. With "AD" both are available, with an empty text neither.
  f->Key("BAdaug")->setEnabled(f->SearchStyle && aDataText.find('A') != std::string::npos);
  f->Key("BEdit")->setEnabled(f->SearchStyle && aDataText.find('D') != std::string::npos);
  f->PasswordStyle = Parola;
  f->AlignControl = aAlignControl;
  f->FilterControl = aFilterControl;
  f->DataSource = aDataSource;
  f->DataField = aDataField;
  f->CazCuloare = aCazCuloare;
  f->ClientForm = aForm;
  // 6
  if (f->SearchStyle && aAlignControl) {
    // Both colours are saved before one of the controls is painted. The painted one matches the
    // side where typing starts: 0 highlights the list, 1 the filter.
    f->OldAlignColor = aAlignControl->color();
    f->OldFilterColor = aFilterControl->color();
    if (aCazCuloare == 0) aAlignControl->setColor(kSearchColour);
    else if (aCazCuloare == 1) aFilterControl->setColor(kSearchColour);
  }
  // 7
  f->SkipDesign = true;
  f->HasBeenShown = false;
  int result = 0;
  // Runs after the normal end and after an exception. SearchStyle is set only when there is a
  // filter control, so aFilterControl is valid inside the test.
  auto restoreColours = [&] {
    if (f->SearchStyle && aAlignControl) {
      aFilterControl->setColor(f->OldFilterColor);
      aAlignControl->setColor(f->OldAlignColor);
    }
  };
  try {
    result = f->showModal();
  } catch (...) {
    f->TargetBack();
    restoreColours();
    f->DBStyle = false;
    throw;
  }
  // The pad's own edit has to leave the form before it is destroyed at the end of this call. Its
  // field may already hold the value; aDataText receives the text only after mrOk.
  f->TargetBack();
  // 8, 9
  if (own && result == ui::mrOk) aDataText = own->text();
  restoreColours();
  f->DBStyle = false;
  // 10
  if (aAlignControl)
    if (auto* owner = dynamic_cast<TKalvForm*>(aAlignControl->owner())) owner->SetBackgroundMoveEnabled(false);
  return result;
}

// Connects the entry points to the form. Until this has run, the hooks are unset and no pad
// appears.
void InstallAlphaKeys() {
  g_AlphaKeysExecute = [](const std::string& Titlu, bool Parola, bool Numeric, ui::Control* Align,
                          ui::Control* Filter, std::string& Text, ui::Form* Form, const std::string& Mask,
                          bool isDate) {
    return TFrmAlphaKeys::Execute(Titlu, Parola, Numeric, Align, Filter, Text, Form, Mask, isDate);
  };
  // This hook must be filled before the grid's touch hook is assigned from it below; in the other
  // order the grid would receive an empty function.
  g_AlphaKeysExecuteDB = [](bool Parola, int Caz, ui::Control* Align, ui::Control* Filter, pf::db::DataSource* DS,
                            const std::string& Field, std::string& Text, ui::Form* Form, bool CereOra,
                            const std::string& Capt, pf::rtl::NotifyEvent* OnSelect) {
    return TFrmAlphaKeys::ExecuteDB(Parola, Caz, Align, Filter, DS, Field, Text, Form, CereOra, Capt, OnSelect);
  };
  // A touched grid cell edits its field on the data pads.
  g_GridTouchKeys = g_AlphaKeysExecuteDB;
  // A touched edit, memo or combo of a form types on the keyboard.
  FieldTouchKeysHook() = [](ui::Control* Target, bool Password, bool Numeric, std::string& Text) {
    // No caption, filter, form, mask or date is passed, so the Numeric flag alone chooses between
    // keyboard and numeric pad, unless the text is the search marker. The keys go directly into
    // Target.
    return TFrmAlphaKeys::Execute("", Password, Numeric, Target, nullptr, Text, nullptr, "", false);
  };
}

}  // namespace kvz
