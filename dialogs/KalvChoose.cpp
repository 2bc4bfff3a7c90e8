/*
 * Shows a modal check list and hands the ticks back, with a separate routine that computes where
 * the dialog sits. The free functions work on one form held in g_ChooseFrm: it is created, filled
 * through NewLine, run, read and then freed, in that order. The list items carry raw pointers to
 * code records that the form owns in FRecs, so both have to be emptied together. ChooseLines goes
 * through the whole cycle in a single call.
 */
#include "dialogs/KalvChoose.h"

#include <algorithm>

#include "pf/rtl/format.h"
#include "pf/ui/application.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

TChooseFrm* g_ChooseFrm = nullptr;

namespace {
constexpr pf::rtl::Color kCl2 = 0xA9A9A9, kCl3 = 0xCFCFCF;

// Converts a length given at 96 pixels per inch to the screen's density: 28 at 120 gives 35, and 5
// at 144 gives 7.5, which becomes 8.
int Scaled(int Pixels, int PPI) { return static_cast<int>(pf::rtl::round(Pixels * PPI / 96.0)); }
}  // namespace

TChooseFrm::TChooseFrm(Component* AOwner) : TKalvTitleForm(AOwner) {
  setName("ChooseFrm");
  setBorderStyle(ui::bsNone);
  setBorderWidth(5);
  setClientSize(357, 354);
  setConstraints(ui::SizeConstraints(350, 350, 0, 0));
  setColor(kCl2);
  setKeyPreview(true);

  KalvTitleBar1 = new TKalvTitleBar(this);
  KalvTitleBar1->setName("KalvTitleBar1");
  KalvTitleBar1->setParent(this);
  KalvTitleBar1->setAlign(ui::alTop);
  KalvTitleBar1->setHeight(24);
  KalvTitleBar1->SetStartColor(kCl2);
  KalvTitleBar1->SetEndColor(kCl2);
  KalvTitleBar1->SetCaption("Selecteaza inregistrarile dorite");

  Panel1 = new ui::Panel(this);
  Panel1->setName("Panel1");
  Panel1->setParent(this);
  Panel1->setBounds(0, 30, 357, 43);
  Panel1->setAlign(ui::alTop);
  Panel1->setBevelOuter(ui::bvNone);
  Panel1->setParentColor(true);
  Panel1->setShowCaption(false);

  Panel2 = new ui::Panel(this);
  Panel2->setName("Panel2");
  Panel2->setParent(Panel1);
  Panel2->setWidth(120);
  Panel2->setAlign(ui::alLeft);
  Panel2->setBevelOuter(ui::bvNone);
  Panel2->setParentColor(true);
  Panel2->setShowCaption(false);

  xToate = new TKalvActiveCheckBox(this);
  xToate->setName("xToate");
  xToate->setParent(Panel2);
  xToate->setBounds(12, 12, 100, 19);
  xToate->setCaption(" Toate");
  xToate->SetAlignment(ui::taRightJustify);
  xToate->SetTransparent(true);
  xToate->SetIsBold(true);
  xToate->font().setColor(pf::rtl::clWhite);
  // The tick is set before the handler is bound, because xToateAfterChange walks Optiuni, which is
  // created further down.
  xToate->SetChecked(true);
  xToate->AfterChange = pf::rtl::NotifyEvent::bind(this, &TChooseFrm::xToateAfterChange);

  KalvTouchButton2 = new TKalvGlassButton(this);
  KalvTouchButton2->SetKind(mkXRosu);
  KalvTouchButton2->setName("KalvTouchButton2");
  KalvTouchButton2->setParent(Panel1);
  KalvTouchButton2->setWidth(50);
  KalvTouchButton2->setAlign(ui::alRight);
  KalvTouchButton2->setCaption("");
  KalvTouchButton2->setCancel(true);
  KalvTouchButton2->SetModalResult(ui::mrCancel);

  KalvTouchButton3 = new TKalvGlassButton(this);
  KalvTouchButton3->SetKind(mkOK);
  KalvTouchButton3->setName("KalvTouchButton3");
  KalvTouchButton3->setParent(Panel1);
  KalvTouchButton3->setWidth(60);
  KalvTouchButton3->setLeft(200);
  KalvTouchButton3->setAlign(ui::alRight);
  KalvTouchButton3->setCaption("");
  KalvTouchButton3->SetModalResult(ui::mrOk);

  PClona = new ui::Panel(this);
  PClona->setName("PClona");
  PClona->setParent(this);
  PClona->setAlign(ui::alClient);
  PClona->setBevelOuter(ui::bvNone);
  PClona->setBorderWidth(10);
  PClona->setColor(kCl3);
  PClona->setShowCaption(false);

  Optiuni = new ui::CheckListBox(this);
  Optiuni->setName("Optiuni");
  Optiuni->setParent(PClona);
  Optiuni->setAlign(ui::alClient);
  Optiuni->setBorderStyle(ui::bsNone);
  Optiuni->setColor(kCl3);
  Optiuni->setSorted(true);
  Optiuni->setStyle(ui::lbOwnerDrawFixed);
  Optiuni->setItemHeight(21);

  KalvTitleFormCreate();
}

// The form may also be destroyed by its owner. Clearing the global only when it points here leaves
// a newer dialog's pointer alone.
TChooseFrm::~TChooseFrm() {
  if (g_ChooseFrm == this) g_ChooseFrm = nullptr;
}

// SetCustomCheckbox runs while the flag is still false, so it does not write the still empty
// XToateCaption into the box; only then is the caption stored.
void TChooseFrm::KalvTitleFormCreate() {
  SetCustomCheckbox(false);
  XToateCaption = xToate->caption();
}

// Whenever the flag was on before the call, the stored caption comes back, even if the new value
// is true again. A caller's own caption therefore has to be set after this call.
void TChooseFrm::SetCustomCheckbox(bool Value) {
  if (FCustomCheckbox) xToate->setCaption(XToateCaption);
  FCustomCheckbox = Value;
}

// Copies the box's state to every line, unless the caller has taken the box over for a purpose of
// its own.
void TChooseFrm::xToateAfterChange(Component*) {
  if (FCustomCheckbox) return;
  const bool v = xToate->Checked();
  for (int i = 0; i < Optiuni->count(); ++i) Optiuni->setChecked(i, v);
}

void TChooseFrm::NewLine(const std::string& Den, bool Chk, std::int64_t Cod1, std::int64_t Cod2, std::int64_t Cod3,
                         std::int64_t Cod4) {
  auto rec = std::make_unique<TChooseRec>();
  rec->Cod1 = Cod1;
  rec->Cod2 = Cod2;
  rec->Cod3 = Cod3;
  rec->Cod4 = Cod4;
  // The index is the line's place in the sorted list, not its order of arrival. The record lives
  // on the heap, so the pointer stays valid when FRecs grows.
  const int i = Optiuni->items().addObject(Den, rec.get());
  FRecs.push_back(std::move(rec));
  Optiuni->setChecked(i, Chk);
  if (Chk) {
    // Scrolls just far enough: with 10 visible rows, the top at 0 and the new line at 12, the top
    // becomes 3 and rows 3 to 12 show. At least one row is assumed.
    const int rows = std::max(1, Optiuni->visibleCount());
    if (i < Optiuni->topIndex()) Optiuni->setTopIndex(i);
    else if (i >= Optiuni->topIndex() + rows) Optiuni->setTopIndex(i - rows + 1);
  }
}

int TChooseFrm::Count() const { return Optiuni->count(); }

PChooseRec TChooseFrm::Optiunea(int i) const { return static_cast<PChooseRec>(Optiuni->items().objects(i)); }

std::string TChooseFrm::Denumirea(int i) const { return Optiuni->items()[i]; }

bool TChooseFrm::Selectat(int i) const { return Optiuni->checked(i); }

// The item pointers are cleared and the list emptied before the records are freed, so no item is
// left pointing at a freed record.
void TChooseFrm::ClearLines() {
  for (int i = 0; i < Optiuni->count(); ++i) Optiuni->items().setObjects(i, nullptr);
  Optiuni->clear();
  FRecs.clear();
}

TChoosePlace ChooseFrmPlace(bool HasAnchor, pf::rtl::Point P, int AnchorWidth, int AnchorHeight, int Width, int Height,
                            int ScreenWidth, int ScreenHeight, int PPI) {
  TChoosePlace r{0, 0, Width, Height};
  if (!HasAnchor) {
    r.Left = (ScreenWidth - Width) / 2;
    r.Top = (ScreenHeight - Height) / 2;
    return r;
  }
  // Example at 96 pixels per inch on a screen 1080 high: the limit is 1052. An anchor at y 900, 30
  // high, with a dialog of 354 would end at 1284, so the dialog goes above, at 546.
  const int bottomLimit = ScreenHeight - Scaled(28, PPI);
  r.Top = P.y + AnchorHeight;
  if (r.Top + r.Height > bottomLimit) {
    if (P.y - Height > 0) {
      r.Top = P.y - Height;
    } else if (bottomLimit - r.Top > P.y) {
      // On a screen 600 high the limit is 572. An anchor at y 200, 30 high, leaves 342 below and
      // 200 above, so a dialog of 354 is cut to 342 and stays below.
      r.Height = bottomLimit - r.Top;
    } else {
      r.Top = 0;
      r.Height = P.y;
    }
  }
  const int rightLimit = ScreenWidth - Scaled(5, PPI);
  r.Left = P.x;
  if (r.Left + r.Width > rightLimit) {
    // Near the right edge the dialog's right side is lined up with the anchor's: x 1800, anchor
    // width 80 and dialog width 357 give a left of 1523.
    if (P.x + AnchorWidth - Width > 0) {
      r.Left = P.x + AnchorWidth - Width;
    } else if (rightLimit - P.x > P.x + AnchorWidth) {
      r.Width = rightLimit - P.x;
    } else {
      r.Left = 0;
      r.Width = P.x + AnchorWidth;
    }
  }
  return r;
}

// A dialog left from an earlier call is deleted first, so pointers to its records die here. The
// global is set only once loaded() has returned.
void CreateChooseFrm(const std::string& Caption) {
  delete g_ChooseFrm;
  g_ChooseFrm = nullptr;
  auto* f = new TChooseFrm(ui::Application::exists() ? &ui::application() : nullptr);
  f->loaded();
  g_ChooseFrm = f;
  if (!Caption.empty()) f->KalvTitleBar1->SetCaption(Caption);
}

bool ExecuteChooseFrm(ui::Control* Anchor, bool AllFlag) {
  TChooseFrm* f = g_ChooseFrm;
  if (!f) return false;
  // Set from code: AfterChange runs only on the user's click, so the lines keep their own ticks.
  f->xToate->SetStateQuietly(AllFlag ? ui::cbUnchecked : ui::cbChecked);
  // The size handed to the placement is the form's current one, so a repeated run starts from the
  // size the previous run left.
  const pf::rtl::Point p = Anchor ? Anchor->clientToScreen(pf::rtl::Point(0, 0)) : pf::rtl::Point(0, 0);
  const TChoosePlace at =
      ChooseFrmPlace(Anchor != nullptr, p, Anchor ? Anchor->width() : 0, Anchor ? Anchor->height() : 0, f->width(),
                     f->height(), ui::screen().width(), ui::screen().height(), ui::screen().pixelsPerInch());
  f->setPosition(ui::poDesigned);
  f->setBounds(at.Left, at.Top, at.Width, at.Height);
  return f->showModal() == ui::mrOk;
}

void FreeChooseFrm() {
  TChooseFrm* f = g_ChooseFrm;
  if (!f) return;
  f->ClearLines();
  g_ChooseFrm = nullptr;
  delete f;
}

bool ChooseLines(const std::string& Caption, const std::vector<std::string>& Lines, std::vector<bool>& Ticked) {
  // Frees the dialog on every way out, including cancel and exceptions. Ticked is left untouched
  // on cancel.
  struct Guard {
    ~Guard() { FreeChooseFrm(); }
  } guard;
  CreateChooseFrm(Caption);
  for (std::size_t i = 0; i < Lines.size(); ++i) g_ChooseFrm->NewLine(Lines[i], true, 0, 0, 0, -1);
  if (!ExecuteChooseFrm(nullptr, false)) return false;
  // The lines come back in display (sorted) order: each is matched to its first unmatched twin in Lines.
  Ticked.assign(Lines.size(), false);
  for (int i = 0; i < g_ChooseFrm->Count(); ++i) {
    const std::string den = g_ChooseFrm->Denumirea(i);
    for (std::size_t k = 0; k < Lines.size(); ++k)
      if (Lines[k] == den && !Ticked[k]) {
        Ticked[k] = g_ChooseFrm->Selectat(i);
        break;
      }
  }
  return true;
}
