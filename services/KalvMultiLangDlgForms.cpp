/*
 * Gives the message routine its windows and adds the small dialogs around it. A host creates the
 * message form, by a supplied factory or as the plain form, which collects text, sizes and buttons
 * and lays them out when it is shown. The input dialogs put a content panel into a frame that can
 * be replaced through maker functions, run it modally and free it again. The timed message is a
 * single floating window over a control: timers count it down and fade it, and a click on it is
 * passed to that control after the window has closed.
 */
#include "services/KalvMultiLangDlgForms.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/extctrls.h"
#include "services/Texte.h"

using namespace pf::ui;

// Gets the form that was active before an error message appeared. While it is empty, the host's
// KillWizard does nothing.
std::function<void(pf::ui::Form*)> g_KillWizardHook;

namespace {

constexpr int titleHeight = 30, buttonHeight = 28, buttonGap = 8;

// Framework colours of the dialogs (red in the low byte).
constexpr Color clPaper = 0xB6B6B6, cl3 = 0xCFCFCF, clGrid = 0xDFDFDF;

Color kindColour(TMsgDlgType k) {
  switch (k) {
    case mtWarning: return 0x0080E0;       // orange
    case mtError: return 0x2020C0;         // red
    case mtInformation: return 0xA05A28;   // blue
    case mtConfirmation: return 0x40803C;  // green
    default: return 0x606060;
  }
}

// Message texts carry a bare carriage return as line break, the form CleanMessageText leaves. The
// label and MeasureText must both use this conversion, or the measured size would not fit the text
// shown.
std::string displayText(const std::string& s) { return pf::rtl::stringReplace(s, "\r", "\n"); }

// Created hidden, since Arrange lays out visible buttons and ShowButton decides which those are.
// The caption is read now, so texts loaded later do not reach a form that already exists.
Button* makeButton(Form* form, const std::string& name, TMsgDlgBtn btn, ModalResult result) {
  auto* b = new Button(form);
  b->setName(name);
  b->setParent(form);
  b->setCaption(MsgButtonCaption(btn));
  b->setModalResult(result);
  b->setVisible(false);
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

TKalvPlainMessageForm::TKalvPlainMessageForm(pf::rtl::Component* Owner) : Form(Owner) {
  setBorderStyle(bsDialog);
  setBorderIcons(biSystemMenu);
  setPosition(poScreenCenter);
  setColor(cl3);
  font().setName("Segoe UI");
  font().setHeight(-13);
  Titlu = new Panel(this);
  Titlu->setName("Titlu");
  Titlu->setParent(this);
  Titlu->setAlign(alTop);
  Titlu->setHeight(titleHeight);
  Titlu->setBevelOuter(bvNone);
  Titlu->setAlignment(taLeftJustify);
  // Detached from the form's font, so the bold white title keeps its own settings.
  Titlu->setParentFont(false);
  Titlu->font().setName("Segoe UI");
  Titlu->font().setHeight(-14);
  Titlu->font().setStyle(fsBold);
  Titlu->font().setColor(0xFFFFFF);
  Info = new Label(this);
  Info->setName("Info");
  Info->setParent(this);
  Info->setWordWrap(true);
  // An "&" in a message is shown as a character. DT_NOPREFIX in MeasureText matches this.
  Info->setShowAccelChar(false);
  CheckNuMaiAfisa = new CheckBox(this);
  CheckNuMaiAfisa->setName("CheckNuMaiAfisa");
  CheckNuMaiAfisa->setParent(this);
  CheckNuMaiAfisa->setCaption(MLCtrl32 ? MLCtrl32->mlNuMaiAfisaAcestMesaj.Text() : " Nu mai afisa acest mesaj");
  CheckNuMaiAfisa->setAlignment(taRightJustify);
  BtnDa = makeButton(this, "BtnDa", mbYes, mrYes);
  BtnNu = makeButton(this, "BtnNu", mbNo, mrNo);
  BtnOk = makeButton(this, "BtnOk", mbOK, mrOk);
  BtnRenunt = makeButton(this, "BtnRenunt", mbCancel, mrCancel);
  // Clicking the message copies its text, as the framework's message form does.
  onMouseDown = [this](pf::rtl::Component*, MouseButton, ShiftState, int, int) {
    // Takes the stored message, whose line breaks are still bare carriage returns, and reads it at
    // the time of the click.
    clipboard().setAsText(CurrentMess);
  };
}

void TKalvPlainMessageForm::SetCurrentMess(const std::string& Text) {
  CurrentMess = Text;
  Info->setCaption(displayText(Text));
}

void TKalvPlainMessageForm::SetTip(TMsgDlgType Kind) {
  Tip = Kind;
  Titlu->setColor(kindColour(Kind));
}

// Kept for later: the window can be placed beside the target once Arrange knows its size.
void TKalvPlainMessageForm::SetTarget(const pf::rtl::Rect& ScreenRect) {
  hasTarget_ = true;
  target_ = ScreenRect;
}

void TKalvPlainMessageForm::SetCheckNuMaiAfisa(bool Visible, bool Enabled) {
  CheckNuMaiAfisa->setVisible(Visible);
  CheckNuMaiAfisa->setEnabled(Enabled);
}

// A hidden check box counts as unchecked, so a message with a negative HelpCtx is not remembered.
bool TKalvPlainMessageForm::CheckNuMaiAfisaChecked() const {
  return CheckNuMaiAfisa->visible() && CheckNuMaiAfisa->checked();
}

pf::rtl::Size TKalvPlainMessageForm::MeasureText(const std::string& Text, int MaxWidth) {
  // Measured on a canvas of its own with the form's font: the text is never cut to a buffer.
  Bitmap bmp(1, 1);
  bmp.canvas().font().assign(font());
  Rect r(0, 0, std::max(MaxWidth, 1), 0);
  // DT_CALCRECT draws nothing and fits r to the wrapped text: the height grows from 0, and the
  // width shrinks to the longest line or grows for a word that is too long.
  bmp.canvas().drawText(displayText(Text), r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return {r.width(), r.height()};
}

void TKalvPlainMessageForm::SetInfoSize(int Width, int Height) { InfoSize = {Width, Height}; }
void TKalvPlainMessageForm::SetMinBaza(int Width) { MinBaza = Width; }

void TKalvPlainMessageForm::SetTitlu(const std::string& Caption) {
  Titlu->setCaption("   " + Caption);
  setCaption(Caption);
}

// The single place that ties dialog buttons to controls. Null for the others makes HasButton false
// and turns ShowButton and SetButtonCancel into no-ops.
Button* TKalvPlainMessageForm::buttonOf(TMsgDlgBtn Btn) const {
  switch (Btn) {
    case mbOK: return BtnOk;
    case mbCancel: return BtnRenunt;
    case mbYes: return BtnDa;
    case mbNo: return BtnNu;
    default: return nullptr;
  }
}

bool TKalvPlainMessageForm::HasButton(TMsgDlgBtn Btn) const { return buttonOf(Btn) != nullptr; }

void TKalvPlainMessageForm::ShowButton(TMsgDlgBtn Btn, int Width, bool IsDefault) {
  Button* b = buttonOf(Btn);
  if (!b) return;
  b->setVisible(true);
  b->setWidth(Width);
  // Other buttons lose the default mark only when this one takes it, so the order in which the
  // routine shows the buttons does not matter.
  for (Button* other : {BtnOk, BtnRenunt, BtnDa, BtnNu})
    if (other != b && IsDefault) other->setDefault(false);
  if (IsDefault) {
    b->setDefault(true);
    setActiveControl(b);
  }
}

void TKalvPlainMessageForm::SetButtonCancel(TMsgDlgBtn Btn, bool Cancel) {
  if (Button* b = buttonOf(Btn)) b->setCancel(Cancel);
}

// Needs the text size, the minimum width and the shown buttons to be set. With a text of 300 x 40
// and a margin of 20, InfoSize is 340 x 80; with the check box the client height is 30 + 80 + 26 +
// 28 + 16 = 180.
void TKalvPlainMessageForm::Arrange() {
  std::vector<Button*> shown;
  for (Button* b : {BtnDa, BtnNu, BtnOk, BtnRenunt})
    if (b->visible()) shown.push_back(b);
  int buttonsWidth = 0;
  for (Button* b : shown) buttonsWidth += b->width() + buttonGap;
  // The widest demand wins. Two buttons of 95 need 2 * (95 + 8) + 40 = 246, so a text block of 340
  // decides the width unless MinBaza is larger.
  const int width = std::max({InfoSize.cx, MinBaza, static_cast<int>(g_MsgMinWidth), buttonsWidth + 2 * g_MsgMargin});
  const int checkRow = CheckNuMaiAfisa->visible() ? 26 : 0;
  const int height = titleHeight + InfoSize.cy + checkRow + buttonHeight + 16;
  setClientSize(width, height);
  Info->setBounds(g_MsgMargin, titleHeight + g_MsgMargin, std::max(InfoSize.cx - 2 * g_MsgMargin, 10),
                  std::max(InfoSize.cy - 2 * g_MsgMargin, 10));
  CheckNuMaiAfisa->setBounds(g_MsgMargin, titleHeight + InfoSize.cy, width - 2 * g_MsgMargin, 20);
  // buttonsWidth counts a gap after the last button as well, and adding buttonGap takes it out
  // again. At width 340 with two buttons of 95, x is (340 - 206 + 8) / 2 = 71; the second button
  // starts at 174 and ends at 269, which leaves 71 on the right too.
  int x = (width - buttonsWidth + buttonGap) / 2;
  const int y = height - buttonHeight - 10;
  for (Button* b : shown) {
    b->setBounds(x, y, b->width(), buttonHeight);
    x += b->width() + buttonGap;
  }
  // poDesigned switches off the centring, which would override these bounds. The outer size is
  // read through this->, because the local width and height are client sizes.
  if (hasTarget_) {
    setPosition(poDesigned);
    setBounds(target_.right + 8, target_.top, this->width(), this->height());
  }
}

// The layout waits until now because the routine sets text, buttons and title in separate calls.
TMsgResult TKalvPlainMessageForm::ShowModal() {
  Arrange();
  return static_cast<TMsgResult>(showModal());
}

void TKalvPlainMessageForm::wndProc(Message& m) {
  // The number must equal autoCloseTimerId in services/KalvMultiLangDlg.cpp. The tick ends here
  // and is not passed to the base class.
  if (m.msg == WM_TIMER && m.wParam == 4) {
    AutoCloseTick();
    return;
  }
  Form::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Connects the message routine to screen and application. An empty factory means the plain form.
class UiMessageHost : public IKalvMessageHost {
public:
  explicit UiMessageHost(std::function<std::unique_ptr<IKalvMessageForm>(pf::rtl::Component*)> f)
      : factory_(std::move(f)) {}
  std::unique_ptr<IKalvMessageForm> CreateMessageForm() override {
    pf::rtl::Component* owner = nullptr;
    if (Application::exists() && Application::instance().mainForm()) {
      Form* main = Application::instance().mainForm();
      // A hidden main form is not used as owner; the application takes its place. The cast gives
      // both branches of the conditional one type.
      owner = main->visible() ? static_cast<pf::rtl::Component*>(main) : &Application::instance();
    }
    if (factory_) return factory_(owner);
    return std::make_unique<TKalvPlainMessageForm>(owner);
  }
  int ScreenWidth() override { return screen().width(); }
  void* ActiveForm() override { return screen().activeForm(); }
  void KillWizard(void* form) override {
    // The pointer must be one that ActiveForm() returned, as the cast back from void* cannot check
    // it.
    if (g_KillWizardHook && form) g_KillWizardHook(static_cast<Form*>(form));
  }
  int BeginArrowCursor() override {
    const int saved = screen().cursor();
    screen().setCursor(crArrow);
    return saved;
  }
  void RestoreCursor(int saved) override { screen().setCursor(saved); }
  bool UserCanSee() override { return Application::exists() && !Application::instance().terminated(); }

private:
  std::function<std::unique_ptr<IKalvMessageForm>(pf::rtl::Component*)> factory_;
};

// Owns the host, while the message routine holds a bare pointer to it.
std::unique_ptr<UiMessageHost> installedHost;

}  // namespace

// Installing again destroys the previous host, so it must not happen while a message is open: the
// running session still uses the old host to restore the cursor.
void InstallPlainMessageHost(std::function<std::unique_ptr<IKalvMessageForm>(pf::rtl::Component*)> Factory) {
  installedHost = std::make_unique<UiMessageHost>(std::move(Factory));
  SetKalvMessageHost(installedHost.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Dialogs

std::function<Button*(Form* Owner, TKalvButtonKind Kind)>& MsgDialogButtonMaker() {
  // Built at first use, so a maker can be put in from start-up code of another unit. While it is
  // empty, addDialogButtons creates standard buttons.
  static std::function<Button*(Form*, TKalvButtonKind)> maker;
  return maker;
}

TKalvMsgDialogMaker& MsgDialogMaker() {
  // Its Frame, Prompt and Edit functions are tested one by one, so a part can be replaced while
  // the others stay standard.
  static TKalvMsgDialogMaker maker;
  return maker;
}

namespace {

// The frame on standard controls: a flat title panel above the message and button panels.
TKalvMsgDialogFrame plainDialogFrame(const std::string& Caption) {
  TKalvMsgDialogFrame fr;
  auto* dlg = Form::createNew(Application::exists() ? &Application::instance() : nullptr);
  fr.Form = dlg;
  dlg->setName("MsgDialog");
  dlg->font().setName("Segoe UI");
  dlg->font().setStyle(fsBold);
  dlg->font().setHeight(screen().pixelsPerInch() == 120 ? -15 : -11);
  dlg->setConstraints({600, 0, 0, 0});
  dlg->setColor(clPaper);
  dlg->setBorderStyle(bsSingle);
  dlg->setBorderIcons(biSystemMenu);
  dlg->setCaption(Caption);

  auto* title = new Panel(dlg);
  title->setParent(dlg);
  title->setAlign(alTop);
  title->setHeight(titleHeight);
  title->setBevelOuter(bvNone);
  // Over a form of Tag 1234 the title is white with black text.
  const Form* active = screen().activeForm();
  const bool light = active && active->tag() == 1234;
  title->setColor(light ? 0xFFFFFF : 0x505050);
  title->setParentFont(false);
  title->font().setStyle(fsBold);
  title->font().setColor(light ? 0x000000 : 0xFFFFFF);
  title->setAlignment(taLeftJustify);
  title->setCaption("   " + Caption);
  fr.TitleHeight = titleHeight;

  // Fills the area below the title. The message and button panels are its children, which is why
  // finishDialogFrame counts their positions from 0 and not from the title's height.
  auto* bott = new Panel(dlg);
  bott->setParent(dlg);
  bott->setAlign(alClient);
  bott->setColor(clPaper);
  bott->setBevelOuter(bvNone);
  bott->setShowCaption(false);
  fr.MsgPanel = new Panel(dlg);
  fr.MsgPanel->setName("Panel");
  fr.MsgPanel->setParent(bott);
  fr.MsgPanel->setColor(cl3);
  fr.MsgPanel->setBevelOuter(bvNone);
  fr.MsgPanel->setShowCaption(false);
  fr.BtnPanel = new Panel(dlg);
  fr.BtnPanel->setName("BtnPanel");
  fr.BtnPanel->setParent(bott);
  fr.BtnPanel->setColor(clPaper);
  fr.BtnPanel->setBevelOuter(bvNone);
  fr.BtnPanel->setShowCaption(false);
  return fr;
}

TKalvMsgDialogFrame dialogFrame(const std::string& Caption) {
  auto& make = MsgDialogMaker().Frame;
  return make ? make(Caption) : plainDialogFrame(Caption);
}

// Places OK at the margin and Cancel 120 further right, at 20 and 140 with the default margin. The
// panel width in finishDialogFrame reckons with this step of 120.
void addDialogButtons(Form* dlg, Panel* btnPanel) {
  const TMsgDlgBtn buttons[] = {mbOK, mbCancel};
  int x = g_MsgMargin;
  for (TMsgDlgBtn b : buttons) {
    auto& make = MsgDialogButtonMaker();
    Button* btn = make ? make(dlg, g_MsgButtonKinds[static_cast<std::size_t>(b)]) : new Button(dlg);
    // Named after the caption; without a usable caption (no texts loaded yet) after the answer.
    const std::string caption = MsgButtonCaption(b);
    // A caption "&OK" gives the name "BtnOK": the accelerator mark and blanks cannot stand in a
    // component name.
    std::string name = "Btn" + pf::rtl::stringReplace(pf::rtl::stringReplace(caption, "&", ""), " ", "");
    if (caption.empty() || !pf::rtl::isValidIdent(name)) name = b == mbOK ? "BtnOK" : "BtnCancel";
    btn->setName(name);
    btn->setParent(btnPanel);
    // A button from the maker keeps the caption it came with while no texts are loaded.
    if (!caption.empty() || !make) btn->setCaption(caption);
    btn->setBounds(x, g_MsgMargin / 2, 110, 35);
    btn->setModalResult(b == mbOK ? mrOk : mrCancel);
    // OK answers Enter and has the focus for now; the input dialogs move the focus to their edit
    // afterwards. Cancel answers Escape.
    if (b == mbOK) {
      btn->setDefault(true);
      dlg->setActiveControl(btn);
    } else {
      btn->setCancel(true);
    }
    x += 120;
  }
}

// Sizes the frame around the content and puts the content on its message panel.
Form* finishDialogFrame(const TKalvMsgDialogFrame& fr, Panel* Content, int HelpCtx) {
  const int margin = g_MsgMargin;
  Form* dlg = fr.Form;
  addDialogButtons(dlg, fr.BtnPanel);
  // Room for two button steps of 120 plus margins: 280 x 70 with a margin of 20.
  const int btnW = 120 * 2 + 2 * margin, btnH = margin + 30 + margin;
  const int msgW = std::max({static_cast<int>(g_MsgMinWidth), Content->width() + 2 * margin, btnW});
  const int msgH = std::max(2 * margin, Content->height() + 2 * margin);
  // Content of 300 x 60, margin 20, title 30 and no strip give msgW 340 and msgH 100. The client
  // area becomes 600 x (100 + 70 + 40 + 30) = 600 x 240, because 600 is the least width.
  dlg->setClientSize(std::max(msgW + 2 * margin, 600), msgH + fr.StripHeight + btnH + 2 * margin + fr.TitleHeight);
  fr.MsgPanel->setBounds(0, 0, dlg->clientWidth(), msgH + margin + fr.StripHeight);
  // In the same example the message panel is 600 x 120, so the buttons start at y 120 and x (600 -
  // 280) / 2 = 160.
  fr.BtnPanel->setBounds((dlg->clientWidth() - btnW) / 2, fr.MsgPanel->top() + fr.MsgPanel->height(), btnW, btnH);
  // Changes the parent and not the owner: InputPanel still frees its panel itself.
  Content->setParent(fr.MsgPanel);
  Content->setColor(clGrid);
  Content->setLeft((fr.MsgPanel->width() - Content->width()) / 2);
  // Centred in the height without the strip. The lower limit of 0 keeps the top of the content
  // visible.
  Content->setTop(std::max(0, (fr.MsgPanel->height() - fr.StripHeight - Content->height()) / 2));
  dlg->setPosition(poScreenCenter);
  // A light dialog: its fields keep the desktop's light colours while the dark mode gives native parts dark ones.
  useDesktopPalette(dlg, true);
  matchNativePaletteTo(Content, clGrid);
  const int help = std::abs(HelpCtx);
  dlg->setHelpContext(help == 1 ? 0 : help);
  return dlg;
}

}  // namespace

// Returns the dialog built but not shown; running it and freeing it is left to the caller.
Form* CreateKalvMsgDialog(const std::string& Caption, Panel* Content, int HelpCtx) {
  return finishDialogFrame(dialogFrame(Caption), Content, HelpCtx);
}

namespace {

// The prompt and the edit inside a content panel, in the message panel's font; the dialog takes the panel.
struct InputPanel {
  // Created without an owner, so its life belongs to this pointer and not to the dialog. Label and
  // edit are owned by the panel and go with it.
  std::unique_ptr<Panel> panel;
  Label* label;
  Edit* edit;
  InputPanel(const std::string& prompt, int editWidth, const Font& font) : panel(std::make_unique<Panel>(nullptr)) {
    const int margin = g_MsgMargin;
    const TKalvMsgDialogMaker& make = MsgDialogMaker();
    panel->setBevelOuter(bvNone);
    panel->setShowCaption(false);
    panel->setColor(clPaper);
    panel->font().assign(font);
    label = make.Prompt ? make.Prompt(panel.get()) : new Label(panel.get());
    label->setParent(panel.get());
    // Auto-size comes before the caption and the edit, whose place is taken from the label's final
    // width. A label 80 wide at x 20 puts an edit of 120 at x 105, and the panel becomes 80 + 120
    // + 40 + 5 = 245 wide.
    label->setAutoSize(true);
    label->setCaption(prompt);
    label->setLeft(margin);
    label->setTop(margin);
    edit = make.Edit ? make.Edit(panel.get()) : new Edit(panel.get());
    edit->setName("MsgEdit");
    edit->setParent(panel.get());
    edit->setBounds(label->left() + label->width() + 5, label->top() - 3, editWidth, 22);
    edit->setBorderStyle(bsNone);
    // An accelerator in the prompt leads to the edit.
    label->setFocusControl(edit);
    panel->setBounds(margin, 0, label->width() + editWidth + 2 * margin + 5, label->height() + 2 * margin);
  }
};

// Frees the dialog without its content panel, which the caller owns, and lets pending events run.
void finishDialog(Form* dlg, Panel* content) {
  // The panel has to leave the dialog before the delete, because the caller's InputPanel still
  // owns it and frees it later.
  content->setParent(nullptr);
  delete dlg;
  if (Application::exists()) Application::instance().processMessages();
}

}  // namespace

// Shows the same dialog again until OK brings a number within Min and Max, or until it is closed
// in another way, which returns false. The typed text stays in the edit between the rounds.
bool InputIntegerDlg(const std::string& Caption, const std::string& Prompt, std::int64_t& Value, std::int64_t Min,
                     std::int64_t Max) {
  const TKalvMsgDialogFrame frame = dialogFrame(Caption);
  InputPanel in(Prompt, 120, frame.MsgPanel->font());
  in.edit->setText(pf::rtl::intToStr(Value));
  // Setting ch to 0 swallows the key. Digits, Backspace (8) and the decimal separator pass, and
  // both comma and point are first turned into that separator.
  in.edit->onKeyPress = [](pf::rtl::Component*, char32_t& ch) {
    const char32_t sep = static_cast<unsigned char>(pf::rtl::formatSettings().decimalSeparator);
    if (ch == U',' || ch == U'.') ch = sep;
    if (!((ch >= U'0' && ch <= U'9') || ch == 8 || ch == sep)) ch = 0;
  };
  Form* dlg = finishDialogFrame(frame, in.panel.get(), 0);
  dlg->setActiveControl(in.edit);
  bool ok = false;
  try {
    for (;;) {
      if (dlg->showModal() != mrOk) break;
      std::int64_t v = 0;
      const bool number = pf::rtl::tryStrToInt64(in.edit->text(), v);
      // Stored before the range test. With a range of 1 to 10, typing 50 and then cancelling
      // leaves 50 in Value and returns false, so callers must go by the result.
      if (number) Value = v;
      if (number && v >= Min && v <= Max) {
        ok = true;
        break;
      }
      ShowKalvMessage(MLCtrl32 ? MLCtrl32->mlValoareEronata.Text() : "Valoare eronata  !", "", mtError, mbOKOnly,
                      mbOK, 0, false, nullptr);
    }
  } catch (...) {
    finishDialog(dlg, in.panel.get());
    throw;
  }
  finishDialog(dlg, in.panel.get());
  return ok;
}

bool InputIntegerDlg(const std::string& Caption, const std::string& Prompt, std::int32_t& Value, std::int32_t Min,
                     std::int32_t Max) {
  std::int64_t v = Value;
  const bool ok = InputIntegerDlg(Caption, Prompt, v, Min, Max);
  // After a true result the value lies between two 32-bit limits, so the cast keeps it whole.
  Value = static_cast<std::int32_t>(v);
  return ok;
}

// Value changes only when OK closes the dialog. With Mime it is base64 on both sides: "YWJj" is
// edited as "abc" and encoded again on return.
bool InputTextDlg(const std::string& Caption, const std::string& Prompt, std::string& Value, bool Password, bool Mime,
                  const std::function<std::string(const std::string& Typed)>& Refusal) {
  const TKalvMsgDialogFrame frame = dialogFrame(Caption);
  InputPanel in(Prompt, 200, frame.MsgPanel->font());
  in.edit->setTop(in.label->top() - 1);
  in.edit->setHeight(18);
  in.edit->setMaxLength(255);
  in.edit->setText(Mime ? pf::rtl::base64Decode(Value) : Value);
  if (Password) in.edit->setPasswordChar(U'*');
  Form* dlg = finishDialogFrame(frame, in.panel.get(), 0);
  dlg->setFormStyle(fsStayOnTop);
  dlg->setActiveControl(in.edit);
  if (Refusal) {
    // Told as OK is pressed (a click or Enter), over the dialog, which stays with the line; a close by OK that did
    // not pass through the button is held back the same way.
    const auto refused = [dlg, edit = in.edit, &Refusal] {
      // Cancel and the close box pass without the check.
      if (dlg->modalResult() != mrOk) return false;
      const std::string why = Refusal(edit->text());
      if (why.empty()) return false;
      // Taking the result back keeps the modal dialog open. It also makes a following call of
      // refused end at the first test, so one press brings one message.
      dlg->setModalResult(mrNone);
      ShowKalvMessage(why, "", mtError, mbOKOnly, mbOK, 0, false, nullptr);
      if (edit->canFocus()) edit->setFocus();
      return true;
    };
    // OK is found by its modal result, as its name depends on the caption or the maker. A handler
    // already on the button runs first. The captured Refusal stays valid, because the dialog is
    // freed before this function returns.
    for (Control* c : frame.BtnPanel->controlList())
      if (auto* b = dynamic_cast<Button*>(c); b && b->modalResult() == mrOk)
        b->onClick = [previous = b->onClick, refused](pf::rtl::Component* Sender) {
          if (previous) previous(Sender);
          refused();
        };
    dlg->onCloseQuery = [refused](pf::rtl::Component*, bool& CanClose) { CanClose = !refused(); };
  }
  bool ok = false;
  try {
    if (dlg->showModal() == mrOk) {
      Value = Mime ? pf::rtl::base64Encode(in.edit->text()) : in.edit->text();
      ok = true;
    }
  } catch (...) {
    finishDialog(dlg, in.panel.get());
    throw;
  }
  finishDialog(dlg, in.panel.get());
  return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// Timed message


TKalvTimeMessageForm* g_TimeMessageForm = nullptr;

// Optional pictures, colours and card drawing for the timed message. The code below tests an entry
// before calling it and has a plain substitute.
TTimeMessageLook& TimeMessageLook() {
  static TTimeMessageLook look;
  return look;
}

namespace {

// The shadow reaches 12 pixels from a shape lying 2 pixels lower than the card, so a margin of 14
// just holds it at the bottom edge.
constexpr int closeTimerId = 6, fadeTimerId = 7, cardHeight = 44, shadowMargin = 14, cornerRadius = 12;

// Mixes channel by channel: 0 percent gives a, 100 gives b. White with 16 percent black is 255 -
// 40 = 215, or 0xD7D7D7; the division drops the fraction.
Color mixColour(Color a, Color b, int percent) {
  auto ch = [&](int shift) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    return static_cast<Color>((ca + (cb - ca) * percent / 100) & 0xFF) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

// Signed distance from (x, y) to a rectangle with rounded corners (negative inside).
double roundedRectDistance(double x, double y, double l, double t, double r, double b, double radius) {
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  const double hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
  // Folds the point into one quadrant, measured from the centre of the corner arc. For a 100 x 44
  // rectangle with radius 12, its centre gives qx -38 and qy -10, so the result is -10 - 12 = -22,
  // half the height.
  const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

// Brightness factor for a pixel at distance D from the shadow's shape: 0.78 on the edge and
// inside, 0.945 at D = 6, and 1 from 12 on. The square makes the shadow run out softly.
double TimeMessageShadowFactor(double D) {
  if (D >= cornerRadius) return 1.0;
  const double g = std::min(1.0, 1.0 - D / cornerRadius);
  return 1.0 - 0.22 * g * g;
}

// Edit and Memo are asked directly, other controls through a published "ReadOnly" property. No
// control, or no such property, counts as writable.
bool IsControlReadOnly(pf::ui::Control* Control) {
  if (!Control) return false;
  if (auto* e = dynamic_cast<Edit*>(Control)) return e->readOnly();
  if (auto* m = dynamic_cast<Memo*>(Control)) return m->readOnly();
  try {
    if (pf::rtl::findProp(*Control, "ReadOnly")) return pf::rtl::getPropValue(*Control, "ReadOnly").asBool();
  } catch (...) {
    // a property that is not a Boolean does not make the control read-only
  }
  return false;
}

// faceStopMark selects the modern card, which starts fully transparent and is faded in. Other
// faces show at once with a fixed alpha of 180 and colour 0 as the transparent one.
TKalvTimeMessageForm::TKalvTimeMessageForm(pf::rtl::Component* Owner, pf::ui::Control* Btn, TKalvFacesKindType AFace)
    : Form(Owner), btn(Btn), Face(AFace), Modern(AFace == faceStopMark) {
  setBorderStyle(bsNone);
  setKeyPreview(true);
  setPosition(poDesigned);
  setStyleElements(0);
  setParentBackground(false);
  setDoubleBuffered(false);
  setCursor(Modern ? crHandPoint : crDefault);
  if (!Modern) {
    setTransparentColor(true);
    setTransparentColorValue(0);
  }
  setAlphaBlend(true);
  setAlphaBlendValue(Modern ? 0 : 180);
  // Asks to be told when the control is destroyed; notification() then clears btn, so a late click
  // does not reach a dead control.
  if (btn) btn->freeNotification(this);
  onMouseDown = [this](pf::rtl::Component*, MouseButton b, ShiftState, int, int) {
    if (b == mbLeft) UserClicked();
  };
  onKeyDown = [this](pf::rtl::Component*, int& key, ShiftState) {
    if (key == VK_RETURN) UserClicked();
  };
}

TKalvTimeMessageForm::~TKalvTimeMessageForm() {
  // The test matters for a form that failed in ComposeModern: it is deleted without having been
  // recorded.
  if (g_TimeMessageForm == this) g_TimeMessageForm = nullptr;
}

void TKalvTimeMessageForm::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  Form::notification(c, op);
  if (op == pf::rtl::opRemove && c == btn) btn = nullptr;
}

// Paints the whole card once into FBack, over a copy of the screen behind it, and paint() just
// copies the result. It must run before the window is shown, or the window could appear in its own
// background. P, Width and Height describe the area over which the card is centred.
void TKalvTimeMessageForm::ComposeModern(pf::rtl::Point P, int Width, int Height) {
  const TTimeMessageLook& look = TimeMessageLook();
  const std::string text = MLCtrl32 ? MLCtrl32->mlClickPentruEditare.Text() : "Click pentru editare";
  Bitmap measure(1, 1);
  measure.canvas().font().setName("Segoe UI");
  measure.canvas().font().setSize(9);
  measure.canvas().font().setStyle(0);
  const int textW = measure.canvas().textWidth(text);
  Graphic* icon = look.Picture ? look.Picture("StopModi") : nullptr;
  // The card is 44 high, so a picture above 40 is left out and the text stands alone.
  if (icon && (icon->empty() || icon->height() > 40)) icon = nullptr;
  const int iconW = icon ? icon->width() : 0;
  // With an icon: 8 before it, 10 between icon and text, 16 after the text, together 34. Without
  // one, 16 on both sides.
  const int cardW = icon ? iconW + textW + 18 + 16 : textW + 32;
  const int winW = cardW + 2 * shadowMargin, winH = cardHeight + 2 * shadowMargin;
  int cardLeft = P.x + (cardW < Width ? (Width - cardW) / 2 : 0);
  int cardTop = P.y + (Height - cardHeight) / 2;
  int left = cardLeft - shadowMargin, top = cardTop - shadowMargin;
  const Rect work = screen().monitorWorkArea(Rect::fromBounds(cardLeft, cardTop, cardW, cardHeight));
  // Right and bottom are corrected first and left and top last, so the upper left corner stays
  // visible if the window is larger than the work area.
  if (left + winW > work.right) left = work.right - winW;
  if (top + winH > work.bottom) top = work.bottom - winH;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  setBounds(left, top, winW, winH);

  FBack.setPixelFormat(pf24bit);
  FBack.setWidth(winW);
  FBack.setHeight(winH);
  screen().grab(Rect::fromBounds(left, top, winW, winH), FBack);
  SurfaceColor = look.ThemeColor ? look.ThemeColor(0xFFFFFF) : 0xFFFFFF;
  TextColor = look.EnsureContrast ? look.EnsureContrast(0x000000, SurfaceColor, 7.0) : 0x000000;
  BorderColor = look.MixColor ? look.MixColor(SurfaceColor, TextColor, 16) : mixColour(SurfaceColor, TextColor, 16);
  for (int y = 0; y < winH; ++y)
    for (int x = 0; x < winW; ++x) {
      // Measured at the pixel's centre, hence the 0.5, and against the card's outline moved 2
      // pixels down, so the shadow shows more below than above.
      const double d = roundedRectDistance(x + 0.5, y + 0.5, shadowMargin, shadowMargin + 2, shadowMargin + cardW,
                                           shadowMargin + cardHeight + 2, cornerRadius);
      if (d >= cornerRadius) continue;
      const double f = TimeMessageShadowFactor(d);
      const Color c = FBack.canvas().pixel(x, y);
      auto ch = [&](int shift) { return static_cast<Color>(std::lround(((c >> shift) & 0xFF) * f)) << shift; };
      FBack.canvas().setPixel(x, y, ch(0) | ch(8) | ch(16));
    }
  Canvas& cv = FBack.canvas();
  CardRect = Rect(shadowMargin, shadowMargin, shadowMargin + cardW, shadowMargin + cardHeight);
  if (look.RoundedCard) {
    look.RoundedCard(cv, CardRect, cornerRadius, SurfaceColor, BorderColor);
  } else {
    cv.brush().setColor(SurfaceColor);
    cv.pen().setColor(BorderColor);
    // The last two arguments are the full width and height of the corner ellipse, therefore twice
    // the radius.
    cv.roundRect(CardRect.left, CardRect.top, CardRect.right, CardRect.bottom, 2 * cornerRadius, 2 * cornerRadius);
  }
  int textX = shadowMargin + 16;
  IconRect = Rect();
  if (icon) {
    const int iconTop = shadowMargin + (cardHeight - icon->height()) / 2;
    IconRect = Rect::fromBounds(22, iconTop, iconW, icon->height());
    cv.draw(IconRect.left, IconRect.top, *icon);
    textX = 22 + iconW + 10;
  }
  cv.font().setName("Segoe UI");
  cv.font().setSize(9);
  cv.font().setStyle(0);
  cv.font().setColor(TextColor);
  // A clear brush lets the text stand on the card without a filled box behind it.
  cv.brush().setStyle(bsClear);
  const int textH = cv.textHeight(text);
  const int textY = shadowMargin + (cardHeight - textH) / 2;
  cv.textOut(textX, textY, text);
  TextRect = Rect::fromBounds(textX, textY, textW, textH);
}

void TKalvTimeMessageForm::paint() {
  Canvas& cv = canvas();
  if (Modern) {
    cv.draw(0, 0, FBack);
    return;
  }
  Bitmap* face = TimeMessageLook().FacePicture ? TimeMessageLook().FacePicture(Face) : nullptr;
  if (face && face->empty()) face = nullptr;
  cv.pen().setColor(0x000000);
  // The ellipse takes the colour near the picture's corner, so the picture blends into it.
  cv.brush().setColor(face ? face->canvas().pixel(1, 1) : 0x85DDFA);
  cv.ellipse(0, 0, width(), height());
  if (face) cv.draw((width() - face->width()) / 2, (height() - face->height()) / 2, *face);
}

// A second call while fading out changes nothing. During the fade-in it turns the direction round,
// and the alpha falls from the value reached.
void TKalvTimeMessageForm::BeginClose() {
  if (FadeDir < 0) return;
  killTimer(closeTimerId);
  FadeDir = -1;
  setTimer(fadeTimerId, 15);
}

// Notes the click; closeNow passes it on. Setting contor to 0 lets an old-style form close at the
// next tick of its timer, while the modern card starts fading at once.
void TKalvTimeMessageForm::UserClicked() {
  if (!btn) return;
  DoEditClick = true;
  contor = 0;
  if (Modern) BeginClose();
}

// The global pointer is cleared before the click, so the control's handler can show a new timed
// message. The control is kept in a local variable because the form's members must not be used
// after releaseComponent. A control that is disabled by then is not clicked.
void TKalvTimeMessageForm::closeNow() {
  if (closing_) return;
  closing_ = true;
  killTimer(closeTimerId);
  killTimer(fadeTimerId);
  hide();
  if (g_TimeMessageForm == this) g_TimeMessageForm = nullptr;
  pf::ui::Control* press = DoEditClick && btn && btn->enabled() ? btn : nullptr;
  releaseComponent(this);
  if (press) press->click();
}

void TKalvTimeMessageForm::wndProc(Message& m) {
  if (m.msg == WM_TIMER && m.wParam == closeTimerId) {
    // contor holds the ticks still to wait; the tick that finds it at 0 starts the closing.
    if (contor > 0) {
      --contor;
    } else if (Modern) {
      BeginClose();
    } else {
      closeNow();
    }
    return;
  }
  if (m.msg == WM_TIMER && m.wParam == fadeTimerId) {
    // Steps of 32 every 15 ms: from 0 the alpha passes 224 and is set to 255 on the eighth tick.
    // Downwards from 255 it reaches 31 and then -1, which closes the form on the eighth tick as
    // well.
    const int alpha = alphaBlendValue() + 32 * FadeDir;
    if (alpha >= 255) {
      setAlphaBlendValue(255);
      FadeDir = 0;
      killTimer(fadeTimerId);
    } else if (alpha <= 0) {
      closeNow();
    } else {
      setAlphaBlendValue(alpha);
    }
    return;
  }
  Form::wndProc(m);
}

// One timed message at a time: a call while one is up is ignored. The modern card is also left out
// over a read-only control, where an invitation to edit would be pointless.
void ShowTimeMessage(int Ticks, pf::ui::Control* Btn, pf::rtl::Point P, int Width, int Height,
                     TKalvFacesKindType Face) {
  if (g_TimeMessageForm) return;
  const bool modern = Face == faceStopMark;
  if (modern) {
    WinControl* under = screen().findControl({P.x + 1, P.y + 1});
    if (IsControlReadOnly(under)) return;
  }
  auto* form =
      new TKalvTimeMessageForm(Application::exists() ? &Application::instance() : nullptr, Btn, Face);
  if (modern) {
    try {
      form->ComposeModern(P, Width, Height);
    } catch (...) {
      // Without its picture the card is dropped quietly; the global pointer has not been set yet.
      delete form;
      return;
    }
  } else {
    form->setBounds(P.x, P.y, std::max(Width, 140), std::max(Height, 30));
  }
  g_TimeMessageForm = form;
  // Ticks sets the length of one timer tick and not their number: 5 gives 1000 ms, and contor
  // decides how many pass.
  form->setTimer(closeTimerId, Ticks * 200);
  // Shown without activation, so the keyboard focus stays where the user is working.
  form->showNoActivate();
  if (modern) {
    form->FadeDir = 1;
    form->setTimer(fadeTimerId, 15);
  }
}
