#include "designer/KalvEditMemo.h"

#include <functional>

#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
using pf::rtl::Component;
using namespace kvz;

TEditMemo* g_EditMemo = nullptr;

std::string BarsToBreaks(const std::string& Text) { return pf::rtl::stringReplace(Text, "|", "\r\n"); }

std::string BreaksToBars(const std::string& Text) {
  std::string s = pf::rtl::stringReplace(Text, "\r\n", "|");
  s = pf::rtl::stringReplace(s, "\n", "|");
  return pf::rtl::stringReplace(s, "\r", "|");
}

TEditMemo::TEditMemo(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("EditMemo");
  loaded();
  setBorderWidth(5);
  constraints().minWidth = 250;
  constraints().minHeight = 300;
  setPosition(ui::poDesigned);
  setKeyPreview(true);
  setBounds(0, 0, 350, 300);
  auto* move = new TKalvPanel(this);
  move->setName("PMove");
  move->setParent(this);
  move->setAlign(ui::alClient);
  move->setCaption("");
  PInfoSuplim = new TKalvPanel(this);
  PInfoSuplim->setName("PInfoSuplim");
  PInfoSuplim->setParent(move);
  PInfoSuplim->setAlign(ui::alTop);
  PInfoSuplim->setHeight(36);
  PInfoSuplim->setCaption("");
  InfoSuplim = new ui::Label(this);
  InfoSuplim->setName("InfoSuplim");
  InfoSuplim->setParent(PInfoSuplim);
  InfoSuplim->setCaption("...");
  InfoSuplim->setBounds(6, 10, 120, 17);
  auto* ok = new TKalvNiceButton(this, mkOK);
  ok->setName("BOk");
  ok->setParent(PInfoSuplim);
  ok->SetCaption("OK");
  ok->setAlign(ui::alRight);
  ok->setWidth(80);
  ok->SetModalResult(ui::mrOk);
  BOk = ok;
  auto* cancel = new TKalvNiceButton(this, mkCancel);
  cancel->setName("BCancel");
  cancel->setParent(PInfoSuplim);
  cancel->SetCaption("");
  cancel->setAlign(ui::alRight);
  cancel->setWidth(40);
  cancel->setCancel(true);
  cancel->SetModalResult(ui::mrCancel);
  BCancel = cancel;
  Memo = new ui::Memo(this);
  Memo->setName("Memo");
  Memo->setParent(move);
  Memo->setAlign(ui::alClient);
  Memo->setParentColor(true);
}

void TEditMemo::doShow() {
  TKalvDBEditForm::doShow();
  if (Memo->canFocus()) Memo->setFocus();
}

void TEditMemo::resize() {
  TKalvDBEditForm::resize();
  if (Memo) Memo->setColor(LightenColor(color(), 20));
}

namespace {
// Shows the editor above Anchor over Text; Store runs on OK with the editor (its errors reach the caller after the
// editor is freed and the anchor has the focus back).
bool RunEditMemo(ui::Control* Anchor, const ui::Font* Font, const std::string& Shown, bool BarBreaks,
                 const std::string& Caption, bool KeepAnchor, const std::function<void(TEditMemo&)>& Store) {
  auto* f = new TEditMemo(ui::Application::exists() ? &ui::Application::instance() : nullptr);
  g_EditMemo = f;
  bool ok = false;
  auto finish = [&] {
    g_EditMemo = nullptr;
    delete f;
    if (!KeepAnchor && Anchor)
      if (auto* w = dynamic_cast<ui::WinControl*>(Anchor); w && w->canFocus()) w->setFocus();
  };
  try {
    f->SetCaption(Caption);
    if (Anchor) {
      const pf::rtl::Point p = Anchor->parent() ? Anchor->parent()->clientToScreen({Anchor->left(), Anchor->top()})
                                                : pf::rtl::Point{Anchor->left(), Anchor->top()};
      f->setLeft(p.x);
      f->setTop(p.y - f->height() - 1);
      f->setWidth(Anchor->width() + 100);
    }
    if (Font) f->Memo->setFont(*Font);
    f->Memo->setText(Shown);
    f->Memo->setWantReturns(!BarBreaks);
    ok = f->showModal() == ui::mrOk;
    if (ok) Store(*f);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return ok;
}
}  // namespace

int ExecuteEditMemo(ui::Control* Anchor, const ui::Font& Font, pf::db::Field* Field, bool BarBreaks,
                    const std::string& Caption, bool KeepAnchor) {
  int lines = 0;
  // A "|" in the field always shows as a line break.
  RunEditMemo(Anchor, &Font, BarsToBreaks(Field ? Field->asString() : std::string()), BarBreaks, Caption, KeepAnchor,
              [&](TEditMemo& f) {
                lines = f.Memo->lines().count();
                if (!Field) return;
                pf::db::DataSet* ds = Field->dataSet();
                if (ds && !(ds->state() == pf::db::dsEdit || ds->state() == pf::db::dsInsert ||
                            ds->state() == pf::db::dsSetKey))
                  ds->edit();
                const std::string text = f.Memo->text();
                Field->setAsString(BarBreaks ? BreaksToBars(text) : text);
                if (!KeepAnchor && Anchor) Anchor->setText(Field->asString());
              });
  return lines;
}

bool ExecuteEditMemoText(ui::Control* Anchor, std::string& Text, const std::string& Caption, bool KeepAnchor) {
  return RunEditMemo(Anchor, nullptr, Text, false, Caption, KeepAnchor, [&](TEditMemo& f) {
    // Lines leave the editor separated by CR LF, whatever it keeps inside.
    const std::string t = pf::rtl::stringReplace(f.Memo->text(), "\r\n", "\n");
    Text = pf::rtl::stringReplace(t, "\n", "\r\n");
  });
}
