/*
 * Runs one recorded step in a small modal window by borrowing the step's control from its form.
 * Execute and ExecuteSingle move the control into PData, size the window with LayOut, fill it with
 * Prepare and show it; Activated then performs what the step can do by itself. RecObj is the step
 * in progress and must be set before Prepare. BorrowedControl puts the control back when the step
 * ends, which has to happen while the window still exists.
 */
#include "designer/KalvAccelPanel.h"

#include <algorithm>
#include <memory>

#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "forms/KalvActives.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::Component;

// The static is built on first use, so hooks can be filled in at any point of start-up. Code here
// tests each hook before calling it and carries on when it is empty.
TKalvAccelPanelHooks& AccelPanelHooks() {
  static TKalvAccelPanelHooks hooks;
  return hooks;
}

TKalvAccelPanelFrm::TKalvAccelPanelFrm(Component* AOwner) : TKalvTitleForm(AOwner) {}

TKalvAccelPanelFrm* TKalvAccelPanelFrm::CreateFor(Component* Owner) {
  RegisterKalvDBEditForm();
  auto* f = ui::Form::create<TKalvAccelPanelFrm>(Owner);
  f->setTag(KalvNoRecorderTag);
  auto find = [f](const char* n) { return f->findComponent(n); };
  f->PData = dynamic_cast<ui::Panel*>(find("PData"));
  f->Pbuttons = dynamic_cast<ui::Panel*>(find("Pbuttons"));
  f->BLabel = dynamic_cast<ui::Panel*>(find("BLabel"));
  f->Fenta = dynamic_cast<ui::Edit*>(find("Fenta"));
  f->BNext = dynamic_cast<TKalvGlassButton*>(find("BNext"));
  f->BStop = dynamic_cast<TKalvGlassButton*>(find("BStop"));
  f->BBack = dynamic_cast<TKalvGlassButton*>(find("BBack"));
  f->BClose = dynamic_cast<TKalvGlassButton*>(find("BClose"));
  f->MsgTimer = dynamic_cast<ui::Timer*>(find("MsgTimer"));
  // A part of the wrong type comes out of the cast as null, just like a missing one. Checking them
  // together here lets most of the code below use the parts without tests.
  if (!f->PData || !f->Pbuttons || !f->BLabel || !f->Fenta || !f->BNext || !f->BStop || !f->BBack || !f->BClose ||
      !f->MsgTimer) {
    delete f;
    throw pf::rtl::EResNotFound("Resource TKalvAccelPanelFrm incomplete");
  }
  // Faces are set here; a face brings its own caption and result, so the description's are put back after it.
  auto face = [](TKalvGlassButton* b, TKalvButtonKind kind, int result) {
    const std::string caption = b->caption();
    b->SetKind(kind);
    b->SetCaption(caption);
    b->SetModalResult(result);
  };
  face(f->BNext, mkSagRight, ui::mrOk);
  face(f->BBack, mkSagLeft, ui::mrRetry);
  face(f->BStop, mkSagDown, ui::mrNone);
  // The red-cross face has no row in the button table yet: the close face stands in.
  face(f->BClose, mkClose, ui::mrCancel);
  f->BClose->SetCaptionVisible(false);
  f->BStop->onClick = pf::rtl::NotifyEvent::bind(f, &TKalvAccelPanelFrm::BStopClick);
  f->PData->onDblClick = pf::rtl::NotifyEvent::bind(f, &TKalvAccelPanelFrm::PDataDblClick);
  f->MsgTimer->onTimer = pf::rtl::NotifyEvent::bind(f, &TKalvAccelPanelFrm::FadeStep);
  f->onActivate = [f](Component*) { f->Activated(); };
  if (f->TitleBar()) {
    f->TitleBar()->SetStartColor(0xC89237);
    f->TitleBar()->SetEndColor(0xC89237);
  }
  // Earlier resize calls returned early because the parts were not yet found, so the buttons get
  // their first layout here.
  f->resize();
  return f;
}

void TKalvAccelPanelFrm::resize() {
  TKalvTitleForm::resize();
  if (!Pbuttons || !BNext || !BBack) return;
  // A bar 500 wide gives side buttons of 207. That leaves a gap of 86 between them, where Stop, 80
  // wide, starts at 210.
  const int w = std::max(40, (Pbuttons->width() - 86) / 2);
  // The buttons keep to the upper band; the bar's hint runs below them over the whole width.
  const int h = std::max(20, Pbuttons->height() - 14);
  // Only unaligned buttons are placed by hand; ExecuteSingle docks Next over the whole bar and
  // must not have that undone.
  if (BBack->align() == ui::alNone) BBack->setBounds(0, 0, w, h);
  if (BNext->align() == ui::alNone) BNext->setBounds(Pbuttons->width() - w, 0, w, h);
  // Stop keeps the lower band free for the bar's own hint text.
  if (BStop) BStop->setBounds((Pbuttons->width() - 80) / 2, 0, 80, Pbuttons->height() - 14);
  if (RecObj && RecObj->CtrlType == recGrid && AccelPanelHooks().ExpandGrid) AccelPanelHooks().ExpandGrid(RecObj->Ctrl);
}

void TKalvAccelPanelFrm::doShow() {
  TKalvTitleForm::doShow();
  // An edit form's panel may be shown again for a later step, so each showing gets its own single
  // action.
  FActedOnce = false;
  // Fades in over a few ticks.
  setAlphaBlend(true);
  setAlphaBlendValue(0);
  Arata = true;
  if (MsgTimer) MsgTimer->setEnabled(true);
  // The step acts once the window is up, whether or not the platform reports the activation.
  ui::application().queue([this, guard = std::weak_ptr<bool>(Alive())] {
    if (!guard.expired()) Activated();
  });
}

// Opacity climbs through 50, 100, 150 and 200; the fifth tick would give 250, which passes the
// limit, so it jumps to 255 and stops the timer.
void TKalvAccelPanelFrm::FadeStep(Component*) {
  if (!Arata) return;
  const int v = alphaBlendValue() + 50;
  if (v >= 206) {
    setAlphaBlendValue(255);
    Arata = false;
    MsgTimer->setEnabled(false);
  } else {
    setAlphaBlendValue(v);
  }
}

// A window created without an owner has no caption to restore, and this does nothing.
void TKalvAccelPanelFrm::KillWizard() {
  if (auto* f = dynamic_cast<TKalvDBEditForm*>(owner())) f->RestoreCaption();
}

void TKalvAccelPanelFrm::LocalComeback() {
  // The lookup's own event has run (the swap hook calls it first); the choice is back, so the step ends.
  ui::postMessage(this, ui::WM_CLOSE);
}

// Execute tells only mrRetry apart from other results, so the KillWizard call is what
// distinguishes Stop from going on.
void TKalvAccelPanelFrm::BStopClick(Component*) {
  KillWizard();
  setModalResult(ui::mrCancel);
}

void TKalvAccelPanelFrm::PDataDblClick(Component*) {
  int k = ui::VK_RETURN;
  keyDown(k, 0);
}

// The click waits in the queue until the current key event is over. By then the window may be
// destroyed or closed, or the button hidden, so all of that is checked again before clicking.
void TKalvAccelPanelFrm::PostClick(ui::Button* B) {
  ui::application().queue([this, B, guard = std::weak_ptr<bool>(Alive())] {
    if (!guard.expired() && visible() && (formState() & ui::fsModal) && B->visible()) B->click();
  });
}

void TKalvAccelPanelFrm::keyDown(int& key, ui::ShiftState shift) {
  if (key == ui::VK_ESCAPE) {
    if (Fenta) Fenta->setFocus();
    PostClick(BClose);
    key = 0;
    return;
  }
  if (key == ui::VK_RETURN) {
    // Focus leaves the borrowed control before the click is queued, so the control can finish its
    // edit first.
    if (Fenta) Fenta->setFocus();
    PostClick(BNext);
    key = 0;
    return;
  }
  if (key == ui::VK_F8 && shift == 0) {
    KillWizard();
    setModalResult(ui::mrCancel);
    key = 0;
    return;
  }
  TKalvTitleForm::keyDown(key, shift);
}

// Reached both from onActivate and from the call queued in doShow. The first one that finds a step
// and a visible window acts, and FActedOnce turns the other away.
void TKalvAccelPanelFrm::Activated() {
  if (FActedOnce || !RecObj || !visible()) return;
  FActedOnce = true;
  auto* c = dynamic_cast<ui::Control*>(RecObj->Ctrl);
  if (!c) return;
  switch (RecObj->CtrlType) {
    case recButton:
      c->setEnabled(OldEnabled);
      if (auto* b = dynamic_cast<ui::ButtonControl*>(c)) {
        b->click();
        PData->setColor(DoneColor);
        if (BNext) BNext->setFocus();
      }
      break;
    case recLookup:
      c->setEnabled(OldEnabled);
      // A lookup whose value may be changed is opened for the user; otherwise the preset value is
      // accepted by pressing Next. Edits follow the same rule but have nothing to open.
      if (RecObj->IsValueModify) {
        if (AccelPanelHooks().ClickLookup) AccelPanelHooks().ClickLookup(RecObj->Ctrl);
      } else {
        PostClick(BNext);
      }
      break;
    case recEdit:
      c->setEnabled(OldEnabled);
      if (!RecObj->IsValueModify) PostClick(BNext);
      break;
    default:
      break;
  }
}

// Leaves 30 pixels of width and 120 of height around the control, with a minimum of 500 by 200. A
// control of 600 by 100 gives a window of 630 by 220. The window is sized first because the
// centring reads PData's client size.
void TKalvAccelPanelFrm::LayOut(ui::Control* C) {
  setWidth(std::max(500, C->width() + 30));
  setHeight(std::max(200, C->height() + 120));
  resize();
  C->setTop((PData->clientHeight() - C->height()) / 2);
  C->setLeft(std::max(5, (PData->clientWidth() - C->width()) / 2));
}

// Sets the label and, when both Preset and the step's IsValueDefault hold, puts the recorded value
// in. PresetValue gets the first try; when it is empty or returns false, the known control types
// are set directly. A lookup has no such fallback.
void TKalvAccelPanelFrm::Prepare(bool Preset) {
  TRecordObj* s = RecObj;
  auto* c = dynamic_cast<ui::Control*>(s->Ctrl);
  // An empty step label leaves the text already in BLabel, either the control's own caption or the
  // general prompt set by Execute.
  auto label = [&] {
    if (!s->sLabel.empty()) BLabel->setCaption(s->sLabel);
  };
  auto captionThenLabel = [&] {
    BLabel->setCaption(c->caption());
    label();
  };
  // Kept for Activated, which puts this state back on button, lookup and edit steps before acting.
  OldEnabled = c->enabled();
  const bool preset = Preset && s->IsValueDefault;
  auto hookPreset = [&]() {
    return AccelPanelHooks().PresetValue && AccelPanelHooks().PresetValue(s->Ctrl, s->CtrlType, s->Value);
  };
  try {
    switch (s->CtrlType) {
      case recButton:
      case recGrid:
        label();
        break;
      case recLookup:
        captionThenLabel();
        if (preset) {
          hookPreset();
          // Zero and text that is not a number both count as no choice: "12" colours the panel as
          // done, "0" does not.
          if (pf::rtl::strToIntDef(s->Value, 0) != 0) PData->setColor(DoneColor);
        }
        // LocalComeback now ends the step once the lookup reports back. The function returned by
        // the hook is kept so that restore_ can call it after the step.
        if (AccelPanelHooks().SwapComeback)
          OldComeBack = AccelPanelHooks().SwapComeback(s->Ctrl, [this] { LocalComeback(); });
        break;
      case recEdit:
        label();
        c->setAlign(ui::alNone);
        if (preset) {
          if (!hookPreset()) c->setText(s->Value);
          if (!s->Value.empty()) PData->setColor(DoneColor);
        }
        break;
      case recCheckbox:
        captionThenLabel();
        if (preset) {
          if (!hookPreset()) {
            if (auto* k = dynamic_cast<TKalvCustomCheckBox*>(c)) k->SetChecked(s->Value == "1");
            else if (auto* k2 = dynamic_cast<ui::CheckBox*>(c)) k2->setChecked(s->Value == "1");
          }
          if (!s->Value.empty()) PData->setColor(DoneColor);
        }
        break;
      case recRadio:
        captionThenLabel();
        if (preset) {
          // Text that is not a number becomes index -1, meaning no item is selected; the combo box
          // below does the same.
          if (!hookPreset())
            if (auto* g = dynamic_cast<TKalvCustomRadioGroup*>(c)) g->SetItemIndex(pf::rtl::strToIntDef(s->Value, -1));
          if (!s->Value.empty()) PData->setColor(DoneColor);
        }
        break;
      case recCombobox:
        label();
        if (preset) {
          if (!hookPreset())
            if (auto* cb = dynamic_cast<ui::ComboBox*>(c)) cb->setItemIndex(pf::rtl::strToIntDef(s->Value, -1));
          if (!s->Value.empty()) PData->setColor(DoneColor);
        }
        break;
      default:
        break;
    }
  } catch (...) {
    // A default that does not go in leaves the step to the user.
  }
}

namespace {

// Gives a borrowed control back its parent, alignment and place, whatever way the step ends.
class BorrowedControl {
public:
  // Must be built before the control is moved, since it records the parent and place found at that
  // moment.
  BorrowedControl(ui::Control* C) : C_(C), parent_(C->parent()), align_(C->align()), top_(C->top()), left_(C->left()) {}
  ~BorrowedControl() {
    try {
      // Pending messages, such as a queued click or a posted close, are handled while the control
      // is still in the window. Exceptions are swallowed because this is a destructor.
      if (ui::Application::exists()) ui::application().processMessages();
    } catch (...) {
    }
    // Handling those messages may have destroyed the watched window; then neither it nor the
    // control is touched. Without Watch there is no such check.
    if (guard_.expired() && watched_) return;
    C_->setVisible(false);
    C_->setParent(parent_);
    C_->setAlign(align_);
    C_->setTop(top_);
    C_->setLeft(left_);
    C_->setVisible(true);
    if (restore_) restore_();
  }
  void Watch(std::weak_ptr<bool> g) {
    guard_ = std::move(g);
    watched_ = true;
  }
  std::function<void()> restore_;

private:
  ui::Control* C_;
  ui::WinControl* parent_;
  ui::Align align_;
  int top_, left_;
  std::weak_ptr<bool> guard_;
  bool watched_ = false;
};

}  // namespace

// Returns -1 to go back one step and 1 to go on, which is also the answer for steps that cannot or
// need not be shown.
int TKalvAccelPanelFrm::Execute(TRecordObj* Step) {
  if (g_Recording || !Step) return 1;
  auto* c = dynamic_cast<ui::Control*>(Step->Ctrl);
  if (!c) return 1;
  // A button that needs no user decision, or that sits on a navigator toolbar, is clicked where it
  // stands, without a window.
  if (Step->CtrlType == recButton &&
      (!Step->IsValueModify ||
       (AccelPanelHooks().OnNavigatorToolbar && AccelPanelHooks().OnNavigatorToolbar(Step->Ctrl)))) {
    if (auto* w = dynamic_cast<ui::WinControl*>(c)) w->perform(ui::BM_CLICK);
    return 1;
  }
  if (Step->CtrlType == recTab) {
    try {
      auto* pc = dynamic_cast<ui::PageControl*>(c);
      // Step->Value is the page's component name, looked up in the parent first and in the owner
      // after that. A page that is not found leaves the tabs as they are and the step still counts
      // as done.
      Component* holder = c->parent() ? static_cast<Component*>(c->parent()) : c->owner();
      Component* page = holder ? holder->findComponent(Step->Value) : nullptr;
      if (!page && c->owner()) page = c->owner()->findComponent(Step->Value);
      if (auto* sheet = dynamic_cast<ui::TabSheet*>(page); sheet && pc) pc->setActivePage(sheet);
    } catch (...) {
    }
    return 1;
  }
  auto* form = dynamic_cast<TKalvDBEditForm*>(Step->Ctrl->owner());
  // Holds the window only when no edit form supplies one. It is declared before borrowed so that
  // it is destroyed after it, once the control has moved out.
  std::unique_ptr<TKalvAccelPanelFrm> own;
  TKalvAccelPanelFrm* w = nullptr;
  if (form) {
    w = form->GetAccelPanel();
  } else {
    own.reset(CreateFor(nullptr));
    w = own.get();
  }
  int result = 1;
  w->PData->setColor(WaitColor);
  w->RecObj = Step;
  w->BLabel->setCaption("Rezolva pasul curent:");
  BorrowedControl borrowed(c);
  borrowed.Watch(w->Alive());
  c->setVisible(false);
  c->setParent(w->PData);
  try {
    w->LayOut(c);
  } catch (...) {
  }
  c->setVisible(true);
  try {
    if (auto* wc = dynamic_cast<ui::WinControl*>(c)) w->setActiveControl(wc);
  } catch (...) {
  }
  w->Prepare(true);
  borrowed.restore_ = [w] {
    if (w->OldComeBack) {
      // The window may serve another step, so the stored function is taken out before it is called
      // and cannot run twice.
      auto r = std::move(w->OldComeBack);
      w->OldComeBack = nullptr;
      r();
    }
  };
  if (ui::Form* main = ui::application().mainForm(); main && main != w)
    w->setLeft((main->left() + main->width() - w->width()) / 2);
  w->setTop((ui::screen().height() - w->height()) / 2);
  if (w->showModal() == ui::mrRetry) result = -1;
  // Cleared before borrowed handles the remaining messages, so a late Activated or resize finds no
  // step to act on.
  w->RecObj = nullptr;
  return result;
}

// Shows one step by itself in a temporary window: no preset value, no Back or Stop, and 1 as the
// result however it is closed. Unlike Execute, it also shows buttons that need no decision.
int TKalvAccelPanelFrm::ExecuteSingle(TRecordObj* Step, const std::function<void(Component*)>& BeforeShow) {
  if (g_Recording || !Step) return 1;
  auto* c = dynamic_cast<ui::Control*>(Step->Ctrl);
  if (!c) return 1;
  std::unique_ptr<TKalvAccelPanelFrm> w(CreateFor(nullptr));
  w->RecObj = Step;
  BorrowedControl borrowed(c);
  c->setVisible(false);
  c->setParent(w->PData);
  try {
    w->LayOut(c);
  } catch (...) {
  }
  c->setVisible(true);
  w->Prepare(false);
  // A grid gets a sizeable window and fills it; this comes after LayOut, which needs the grid's
  // own size.
  if (Step->CtrlType == recGrid) {
    w->setBorderStyle(ui::bsSizeable);
    c->setAlign(ui::alClient);
  }
  TKalvAccelPanelFrm* raw = w.get();
  borrowed.restore_ = [raw] {
    if (raw->OldComeBack) raw->OldComeBack();
  };
  if (ui::Form* main = ui::application().mainForm(); main && main != raw)
    raw->setLeft((main->left() + main->width() - raw->width()) / 2);
  raw->setTop((ui::screen().height() - raw->height()) / 2);
  raw->BStop->setVisible(false);
  raw->BBack->setVisible(false);
  raw->BNext->setAlign(ui::alClient);
  // The caller's last chance to adjust the control, which is already in place and labelled but not
  // yet shown modally.
  if (BeforeShow) BeforeShow(c);
  raw->showModal();
  return 1;
}
