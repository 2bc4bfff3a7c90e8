/*
 * Shows one small progress window for a long operation and lets the user ask for it to stop.
 * StartProgres or InitProgres creates the window, InitProgres gives the gauge its range,
 * StepProgres counts and runs pending messages, and StopProgres destroys it. They share
 * g_ProgresForm, which is null while no window exists. Cancel only raises CancelPressed on that
 * window; the working loop learns of it from StepProgres or ProgresCancelled and has to end by
 * itself.
 */
#include "dialogs/KalvProgres.h"

#include "data/KalvSQLConnection.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"

using pf::rtl::Component;
using pf::ui::Control;

TKalvProgres* g_ProgresForm = nullptr;

namespace {

bool ProgressShown() { return g_InteractiveUI && !g_TestMode; }

void ProcessMessages() {
  if (pf::ui::Application::exists()) pf::ui::Application::instance().processMessages();
}

// Strips spaces only, so tabs and line breaks stay; a text of nothing but spaces comes back empty.
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

TKalvProgres* NewWindow(Component* Owner) {
  auto* f = new TKalvProgres(TKalvTitleForm::ChooseOwner(Owner));
  f->loaded();
  return f;
}

void ShowAndFocus(TKalvProgres* f) {
  if (!f->visible()) f->show();
  if (f->canFocus()) f->setFocus();
}

}  // namespace

TKalvProgres::TKalvProgres(Component* AOwner) : TKalvTitleForm(AOwner) {
  setName("KalvProgres");
  setBorderStyle(pf::ui::bsSingle);
  setPosition(pf::ui::poMainFormCenter);
  // Above the message stack, itself a stay-on-top window, so Cancel stays within reach while a load runs.
  setFormStyle(pf::ui::fsStayOnTop);
  setColor(pf::rtl::clGray);
  setAlphaBlend(true);
  setAlphaBlendValue(200);
  setKeyPreview(true);
  setClientSize(432, 69);

  TitleBar1 = new TKalvTitleBar(this);
  TitleBar1->setName("TitleBar1");
  TitleBar1->setParent(this);
  TitleBar1->setAlign(pf::ui::alTop);
  TitleBar1->setHeight(26);
  TitleBar1->SetCaption("Actiune ...");
  TitleBar1->SetStartColor(pf::rtl::clGray);
  TitleBar1->SetEndColor(pf::rtl::clGray);

  PBack = new pf::ui::Panel(this);
  PBack->setName("PBack");
  PBack->setParent(this);
  PBack->setAlign(pf::ui::alClient);
  PBack->setBevelOuter(pf::ui::bvNone);
  PBack->setCaption("");
  PBack->setParentColor(true);

  gauge = new pf::ui::Gauge(this);
  gauge->setName("gauge");
  gauge->setParent(PBack);
  gauge->setBounds(20, 9, 333, 5);
  gauge->setBorderStyle(pf::ui::bsNone);
  gauge->setShowText(false);
  gauge->setBackColor(pf::rtl::clBlack);
  gauge->setForeColor(0x0071C10F);
  gauge->setMinValue(0);
  // Until InitProgres sets a range, StepProgres counts against this maximum.
  gauge->setMaxValue(100);
  gauge->setProgress(10);

  Mesaj = new pf::ui::Label(this);
  Mesaj->setName("Mesaj");
  Mesaj->setParent(PBack);
  Mesaj->setAutoSize(false);
  Mesaj->setBounds(20, 18, 337, 13);
  Mesaj->setTransparent(true);
  Mesaj->setAnchors(pf::ui::akLeft | pf::ui::akTop | pf::ui::akRight);
  Mesaj->setCaption("Engage...");

  KalvNiceButton1 = new kvz::TKalvGlassButton(this);
  KalvNiceButton1->setName("KalvNiceButton1");
  KalvNiceButton1->setParent(PBack);
  KalvNiceButton1->setBounds(371, -2, 26, 26);
  KalvNiceButton1->SetKind(mkBlueDetalii);
  KalvNiceButton1->setCaption("Stiva");
  KalvNiceButton1->SetCaptionVisible(false);
  KalvNiceButton1->setHint("Stiva");
  KalvNiceButton1->setShowHint(true);
  KalvNiceButton1->onClick = pf::rtl::NotifyEvent::bind(this, &TKalvProgres::KalvNiceButton1Click);

  oBtCancel = new kvz::TKalvGlassButton(this);
  oBtCancel->setName("oBtCancel");
  oBtCancel->setParent(PBack);
  oBtCancel->setBounds(395, 0, 22, 23);
  oBtCancel->SetKind(mkXRosu);
  oBtCancel->setCaption("&Renunt");
  oBtCancel->SetCaptionVisible(false);
  // Esc presses this button too.
  oBtCancel->setCancel(true);
  oBtCancel->setModalResult(pf::ui::mrCancel);
  oBtCancel->onClick = pf::rtl::NotifyEvent::bind(this, &TKalvProgres::oBtCancelClick);

  onShow = pf::rtl::NotifyEvent::bind(this, &TKalvProgres::KalvTitleFormShow);
}

// Ctrl and OldEnabled are kept afterwards, so StopProgres applies the same states once more when
// it closes the window.
void TKalvProgres::RestoreControls() {
  for (int k = 0; k < 3; ++k)
    if (Ctrl[k] && Ctrl[k]->enabled() != OldEnabled[k]) Ctrl[k]->setEnabled(OldEnabled[k]);
}

// The window stays open after the click, but the controls are usable again at once.
void TKalvProgres::oBtCancelClick(Component*) {
  CancelPressed = true;
  // A statement the caller waits for is cancelled on the server; it ends with the server's own message.
  CancelRunningCalls();
  RestoreControls();
}

// Toggles the message stack. Exceptions end here, so trouble with the stack does not disturb the
// running operation.
void TKalvProgres::KalvNiceButton1Click(Component*) {
  try {
    if (g_MsgStackOpen) {
      CloseMsgHolder();
      g_MsgStackOpen = false;
    } else {
      ShowMsgHolder();
    }
  } catch (...) {
  }
}

void TKalvProgres::KalvTitleFormShow(Component*) { oBtCancel->setHeight(24); }

// With a window already open nothing changes: the new controls stay enabled, and the caption and
// CancelPressed are kept. The controls are held as plain pointers and must live until StopProgres.
// They must also differ: one passed twice is recorded as true, then false, and restoring leaves it
// disabled.
void StartProgres(Control* C1, Control* C2, Control* C3, const std::string& Caption, bool ShowCancel) {
  if (!ProgressShown() || g_ProgresForm) return;
  Control* given[3] = {C1, C2, C3};
  bool old[3] = {false, false, false};
  for (int k = 0; k < 3; ++k) {
    if (!given[k]) continue;
    // A control that was already disabled is recorded as false, so restoring does not enable it.
    old[k] = given[k]->enabled();
    if (old[k]) given[k]->setEnabled(false);
  }
  g_ProgresForm = NewWindow(C1);
  for (int k = 0; k < 3; ++k) {
    g_ProgresForm->OldEnabled[k] = old[k];
    g_ProgresForm->Ctrl[k] = given[k];
  }
  g_ProgresForm->oBtCancel->setVisible(ShowCancel);
  g_ProgresForm->TitleBar1->SetCaption(Caption);
  g_ProgresForm->CancelPressed = false;
  ShowAndFocus(g_ProgresForm);
  g_ProgresForm->update();
  ProcessMessages();
}

// Reuses an open window for a new count, with its controls and CancelPressed untouched, so a
// cancel carries over into the next stage. A Caption of one space keeps the title; a negative Min
// or Max keeps the old range and step.
void InitProgres(const std::string& Msg, int Min, int Max, const std::string& Caption) {
  if (!ProgressShown()) return;
  if (!g_ProgresForm) {
    g_ProgresForm = NewWindow(pf::ui::Application::exists() ? &pf::ui::Application::instance() : nullptr);
    for (auto& c : g_ProgresForm->Ctrl) c = nullptr;
  }
  TKalvProgres* f = g_ProgresForm;
  ShowAndFocus(f);
  f->ProgressCounter = Min;
  f->OrigMess = Trimmed(Msg);
  std::string line = f->OrigMess;
  if (Max > 2) line += "(" + std::to_string(Max) + ")";
  f->Mesaj->setCaption(line);
  if (Caption != " ") f->TitleBar1->SetCaption(Caption);
  if (Min >= 0 && Max >= 0) {
    // The maximum goes first when the new range lies above the old one, so the range is never empty.
    if (Min > f->gauge->maxValue()) {
      f->gauge->setMaxValue(Max);
      f->gauge->setMinValue(Min);
    } else {
      f->gauge->setMinValue(Min);
      f->gauge->setMaxValue(Max);
    }
    f->gauge->setProgress(Min);
    const int w = f->gauge->width() > 0 ? f->gauge->width() : 1;
    // The count worth about five pixels of a gauge that starts at 0. With Max 1000 and a width of
    // 333 it is 15.02, so the bar moves once the counter is 16 ahead.
    f->ProgressStep = static_cast<double>(f->gauge->maxValue()) * 5.0 / w;
  }
  ProcessMessages();
}

// Answers false without a window as well as after a cancel; ProgresCancelled tells the two apart.
// A Msg of one space keeps the InitProgres text and rewrites the label only when the bar moves,
// while another text is written at each step.
bool StepProgres(const std::string& Msg) {
  TKalvProgres* f = g_ProgresForm;
  if (!f) return false;
  ++f->ProgressCounter;
  const int max = f->gauge->maxValue();
  auto suffix = [&] { return "(" + std::to_string(f->ProgressCounter) + "/" + std::to_string(max) + ")"; };
  const bool jump = f->ProgressCounter - f->gauge->progress() > f->ProgressStep;
  if (Msg != " ") {
    std::string line = Trimmed(Msg);
    if (max > 2) line += suffix();
    f->Mesaj->setCaption(line);
    if (jump) f->gauge->setProgress(f->ProgressCounter);
  } else if (jump) {
    f->gauge->setProgress(f->ProgressCounter);
    if (max > 2) f->Mesaj->setCaption(f->OrigMess + suffix());
  }
  f->gauge->update();
  // Read before the messages run, because a handler among them may call StopProgres and delete f.
  // A click handled in this call therefore shows in the next answer.
  const bool goOn = !f->CancelPressed;
  ProcessMessages();
  return goOn;
}

bool ProgresCancelled() { return g_ProgresForm && g_ProgresForm->CancelPressed; }

// Calls are not counted: one StopProgres closes the window however many starts came before.
void StopProgres() {
  if (g_TestMode || !g_ProgresForm) return;
  TKalvProgres* f = g_ProgresForm;
  bool old[3];
  Control* ctrl[3];
  // Copied out because the controls are restored after the form is deleted.
  for (int k = 0; k < 3; ++k) {
    old[k] = f->OldEnabled[k];
    ctrl[k] = f->Ctrl[k];
  }
  f->hide();
  // Cleared before the delete, so code reached from then on finds no window instead of a dying
  // one.
  g_ProgresForm = nullptr;
  delete f;
  for (int k = 0; k < 3; ++k)
    if (ctrl[k] && ctrl[k]->enabled() != old[k]) ctrl[k]->setEnabled(old[k]);
  ProcessMessages();
}
