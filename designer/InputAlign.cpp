/*
 * Shows a modal picker in which each choice is a panel whose Tag holds the alignment it stands
 * for. A click changes only LocalAl, OK copies LocalAl to Al, and ExecuteInputAlign hands Al to
 * the caller. Cancelling therefore drops the clicks at no further cost.
 */
#include "designer/InputAlign.h"

#include <algorithm>

#include "forms/KalvButtons.h"
#include "pf/ui/application.h"

namespace ui = pf::ui;
using pf::rtl::Component;
using namespace kvz;

// ExecuteInputAlign points this at the open picker and clears it on both ways out, before the form
// is deleted.
TEInputAlign* g_EInputAlign = nullptr;

namespace {
constexpr pf::rtl::Color kSilver = 0xC0C0C0, kWhite = 0xFFFFFF;
}

TEInputAlign::TEInputAlign(Component* AOwner) : TKalvTitleForm(AOwner) {
  setName("EInputAlign");
  loaded();
  SetCaption("Align");
  setBorderStyle(ui::bsSingle);
  setColor(0x808080);
  setKeyPreview(true);
  setBounds(0, 0, 300, 260);
  // A is where the panel docks and Tag is the value it yields. They differ only for PNone, which
  // sits at the left of the bottom bar but yields alNone.
  auto panel = [this](TKalvPanel*& P, const char* Name, const char* Caption, ui::WinControl* Parent, ui::Align A,
                      int Tag) {
    P = new TKalvPanel(this);
    P->setName(Name);
    P->setParent(Parent);
    P->setCaption(Caption);
    P->setAlign(A);
    P->setTag(Tag);
    P->setParentBackground(false);
    P->setColor(kSilver);
    P->SetBorderSingle(true);
    P->onClick = [this](Component* S) { Panel1Click(S); };
  };
  PBottomBar = new TKalvPanel(this);
  PBottomBar->setName("PBottomBar");
  PBottomBar->setParent(this);
  PBottomBar->setAlign(ui::alBottom);
  PBottomBar->setHeight(44);
  PBottomBar->setCaption("");
  PAlign = new TKalvPanel(this);
  PAlign->setName("PAlign");
  PAlign->setParent(this);
  PAlign->setAlign(ui::alClient);
  PAlign->setCaption("");
  PAlign->SetBorderWidth(4);
  panel(PNone, "PNone", "None", PBottomBar, ui::alLeft, ui::alNone);
  PNone->setWidth(90);
  panel(Panel1, "Panel1", "Top", PAlign, ui::alTop, ui::alTop);
  panel(Panel4, "Panel4", "Bottom", PAlign, ui::alBottom, ui::alBottom);
  panel(Panel7, "Panel7", "Left", PAlign, ui::alLeft, ui::alLeft);
  panel(Panel6, "Panel6", "Right", PAlign, ui::alRight, ui::alRight);
  panel(Panel5, "Panel5", "Client", PAlign, ui::alClient, ui::alClient);
  for (TKalvPanel* p : {Panel1, Panel4}) p->setHeight(40);
  for (TKalvPanel* p : {Panel7, Panel6}) p->setWidth(60);
  auto* ok = new TKalvNiceButton(this, mkOK);
  ok->setName("BOk");
  ok->setParent(PBottomBar);
  ok->SetCaption("OK");
  ok->setAlign(ui::alRight);
  ok->setWidth(80);
  ok->SetModalResult(ui::mrOk);
  ok->onClick = [this](Component* S) { BOkClick(S); };
  BOk = ok;
  auto* cancel = new TKalvNiceButton(this, mkCancel);
  cancel->setName("KalvGlassButton1");
  cancel->setParent(PBottomBar);
  cancel->SetCaption("");
  cancel->setAlign(ui::alRight);
  cancel->setWidth(44);
  cancel->SetModalResult(ui::mrCancel);
  KalvGlassButton1 = cancel;
}

void TEInputAlign::PlaceAt(ui::Control* Anchor, int ScreenWidth, int ScreenHeight) {
  if (!Anchor) {
    setLeft((ScreenWidth - width()) / 2);
    setTop((ScreenHeight - height()) / 2);
    return;
  }
  const pf::rtl::Point o = Anchor->clientToScreen({0, 0});
  // For a form 260 high on a 768 screen, an anchor at y 700 and 20 high gives 725, which
  // overflows, so the form goes above at 440. When there is no room above either, it touches the
  // anchor's lower edge.
  int t = o.y + Anchor->height() + 5;
  if (t + height() > ScreenHeight) {
    t = o.y - height();
    if (t < 0) t = o.y + Anchor->height();
  }
  int l = std::max(0, o.x + (Anchor->width() - width()) / 2);
  // An anchor at x 900, 100 wide, gives a form 300 wide a left of 800; on a 1024 screen that is
  // pulled back to 724.
  if (l + width() > ScreenWidth) l = ScreenWidth - width();
  setLeft(l);
  setTop(t);
}

// Marks the panel whose Tag equals Al and resets LocalAl, so that OK without a click returns the
// starting value. An alignment without a panel leaves them all silver.
void TEInputAlign::ShowChoice() {
  for (TKalvPanel* p : {PNone, Panel1, Panel4, Panel7, Panel6, Panel5})
    p->setColor(p->tag() == static_cast<int>(Al) ? kWhite : kSilver);
  LocalAl = Al;
}

// Shared by the six panels; the sender's Tag is the choice.
void TEInputAlign::Panel1Click(Component* Sender) {
  auto* clicked = dynamic_cast<TKalvPanel*>(Sender);
  if (!clicked) return;
  for (TKalvPanel* p : {PNone, Panel1, Panel4, Panel7, Panel6, Panel5}) p->setColor(kSilver);
  clicked->setColor(kWhite);
  LocalAl = static_cast<ui::Align>(clicked->tag());
}

void TEInputAlign::BOkClick(Component*) {
  Al = LocalAl;
  setModalResult(ui::mrOk);
}

bool ExecuteInputAlign(ui::Control* Anchor, ui::Align& Align) {
  auto* f = new TEInputAlign(ui::Application::exists() ? &ui::Application::instance() : nullptr);
  g_EInputAlign = f;
  bool ok = false;
  try {
    f->Al = f->LocalAl = Align;
    f->PlaceAt(Anchor, ui::screen().width(), ui::screen().height());
    f->ShowChoice();
    ok = f->showModal() == ui::mrOk;
    if (ok) Align = f->Al;
  } catch (...) {
    // Align is assigned only after showModal returns, so the caller's value is unchanged when an
    // exception passes through here.
    g_EInputAlign = nullptr;
    delete f;
    throw;
  }
  g_EInputAlign = nullptr;
  delete f;
  return ok;
}
