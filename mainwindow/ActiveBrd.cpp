#include "mainwindow/ActiveBrd.h"

#include <algorithm>
#include <climits>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvTitle.h"
#include "mainwindow/KalvGraphTools.h"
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

std::array<TColor, 9> ActiveBrdPalette() {
  return {0x465AEA, 0x8C99F2, 0x5FB6EF, 0x36D6AE, 0x91BD55, TextToColor("clOther"), 0xC79C4E, 0xB8898A, 0x995B5C};
}

int ActiveBrdShownValue(int v) { return v / 10 * 10; }

int ActiveBrdStep(int v, bool Up) { return Up ? v + 10 : (v < 10 ? 0 : v - 10); }

std::string CommandCaption(const std::string& Command) {
  std::string name = Command;
  if (const auto p = name.find_last_of("/\\"); p != std::string::npos) name.erase(0, p + 1);
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return name;
  // The cut starts at the first occurrence of the extension in the name.
  const std::string ext = name.substr(dot);
  return name.substr(0, name.find(ext));
}

namespace {

std::string HashToLines(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '#') out += "\r\n";
    else out += c;
  }
  return out;
}

bool DigitsOnly(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

ui::Panel* MakePanel(ui::WinControl* parent, pf::rtl::Component* owner, ui::Align a, int h, TColor color) {
  auto* p = new ui::Panel(owner);
  p->setParent(parent);
  p->setAlign(a);
  if (h > 0) p->setHeight(h);
  p->setBevelOuter(ui::bvNone);
  p->setColor(color);
  p->setParentBackground(false);
  return p;
}

ui::Label* MakeLabel(ui::WinControl* parent, pf::rtl::Component* owner, const std::string& text, int x, int y) {
  auto* l = new ui::Label(owner);
  l->setParent(parent);
  l->setCaption(text);
  l->setLeft(x);
  l->setTop(y);
  l->font().setColor(0xFFFFFF);
  return l;
}

TKalvTouchButton* MakeButton(ui::WinControl* parent, pf::rtl::Component* owner, const std::string& caption, int x,
                             int y, int w, int h, TKalvButtonKind kind = mkFirst) {
  auto* b = kind == mkFirst ? new TKalvTouchButton(owner) : new TKalvTouchButton(owner, kind);
  b->setParent(parent);
  b->setCaption(caption);
  b->setBounds(x, y, w, h);
  return b;
}

TKalvActiveEdit* MakeEdit(ui::WinControl* parent, pf::rtl::Component* owner, int x, int y, int w) {
  auto* e = new TKalvActiveEdit(owner);
  e->setParent(parent);
  e->setBounds(x, y, w, 22);
  return e;
}

}  // namespace

TFrmActiveBrd::TFrmActiveBrd(ui::Form* AOwner, TABO_Obj* Board) : TKalvTitleForm(AOwner), FBoard(Board) {
  setName("FrmActiveBrd");
  setBorderStyle(ui::bsDialog);
  setBorderIcons(0);
  setBorderWidth(5);
  setColor(pf::rtl::clGray);
  setFormStyle(ui::fsStayOnTop);
  setPosition(ui::poMainFormCenter);
  font().setName("Segoe UI");
  font().setHeight(-11);
  font().setStyle(ui::fsBold);
  setClientSize(473, 541);
  SetVisibleTitleBar(true);
  SetVisibleLabelInfo(true);
  setCaption("DivuviRavev Inspector");
  // The title strip and the info label come with the form's loading; the panels follow below them.
  loaded();
  SetCaption("DivuviRavev Inspector");
  Build();
}

void TFrmActiveBrd::Build() {
  auto changed = [this](pf::rtl::Component* s) { ValueChanged(s); };
  // Top: action and command.
  PTop = MakePanel(this, this, ui::alTop, 63, pf::rtl::clGray);
  MakeLabel(PTop, this, "Actiune", 8, 6);
  MakeLabel(PTop, this, "Comanda", 8, 36);
  eActiune = MakeEdit(PTop, this, 80, 4, 300);
  eActiune->setEnabled(false);
  eActiune->setColor(TextToColor("clPaper"));
  BAct = MakeButton(PTop, this, "", 384, 4, 30, 22);
  BAct->onClick = [this](pf::rtl::Component*) { BActClick(); };
  eComanda = MakeEdit(PTop, this, 80, 34, 300);
  eComanda->onChange = changed;
  KalvButton13 = MakeButton(PTop, this, "", 384, 34, 30, 22);
  BDel = MakeButton(PTop, this, "Del", 418, 4, 46, 52, mkDeleteMic);
  BDel->font().setColor(0x0000FF);
  BDel->onClick = [this](pf::rtl::Component*) { BDelClick(); };

  // Middle: caption, font, alignment, shadow.
  PMidle = MakePanel(this, this, ui::alTop, 123, pf::rtl::clGray);
  Ptext = MakePanel(PMidle, this, ui::alNone, 0, 0);
  Ptext->setBounds(8, 6, 250, 110);
  eText = new TKalvActiveMemo(this);
  eText->setParent(Ptext);
  eText->setBounds(4, 4, 242, 74);
  eText->setAlignment(ui::taCenter);
  eText->onChange = changed;
  BFont = MakeButton(Ptext, this, "Font", 4, 82, 242, 24);
  BFont->onClick = [this](pf::rtl::Component*) {
    ui::FontDialog dlg(nullptr);
    dlg.font().assign(BFont->font());
    dlg.setOptions(ui::fdScalableOnly | ui::fdEffects);
    if (!dlg.execute()) return;
    BFont->font().assign(dlg.font());
    BFont->invalidate();
    ValueChanged(BFont);
  };
  eAlign = new TKalvRadioGroup(this);
  eAlign->setParent(PMidle);
  eAlign->setBounds(266, 6, 196, 80);
  for (const char* s : {"Text Sus", "Text Centru", "Text Jos"}) eAlign->Items().add(s);
  eAlign->onClick = changed;
  eUmbra = new TKalvActiveCheckBox(this);
  eUmbra->setParent(PMidle);
  eUmbra->setCaption("Umbra text");
  eUmbra->setBounds(266, 92, 196, 22);
  eUmbra->onClick = changed;

  // The count of selected icons and the two modes.
  PCount = MakePanel(this, this, ui::alTop, 35, 0x646464);
  // Top to bottom: the title strip, then the panels in their order.
  int y0 = 0;
  for (ui::Control* c : {static_cast<ui::Control*>(TitleBar()), static_cast<ui::Control*>(PTop),
                         static_cast<ui::Control*>(PMidle), static_cast<ui::Control*>(PCount)}) {
    if (!c) continue;
    c->setTop(y0);
    y0 = c->top() + c->height();
  }
  PCount->font().setColor(0xFFFFFF);
  PCount->font().setStyle(ui::fsBold);
  PCount->setAlignment(ui::taRightJustify);
  BUnic = new TKalvNiceSpeedButton(this);
  BUnic->setParent(PCount);
  BUnic->setCaption("Configurare obiect unic");
  BUnic->setBounds(4, 4, 150, 27);
  BUnic->GroupIndex = 1;
  BUnic->SetDown(true);
  BUnic->onClick = [this](pf::rtl::Component*) { SetMultiMode(false); };
  BMulti = new TKalvNiceSpeedButton(this);
  BMulti->setParent(PCount);
  BMulti->setCaption("Configurare MultiSelect");
  BMulti->setBounds(158, 4, 150, 27);
  BMulti->GroupIndex = 1;
  BMulti->onClick = [this](pf::rtl::Component*) { SetMultiMode(true); };

  // Bottom: shape, colour, position and size, group rules, palette.
  PBott = MakePanel(this, this, ui::alClient, 0, 0x878787);
  MakeLabel(PBott, this, "Forma", 8, 8);
  MakeLabel(PBott, this, "Culoare", 8, 38);
  eShape = new TKalvActiveCombo(this);
  eShape->setParent(PBott);
  eShape->setBounds(70, 4, 200, 22);
  for (const std::string& s : ShapeListItems()) eShape->items().add(s);
  eShape->onChange = changed;
  eIs3D = new TKalvActiveCheckBox(this);
  eIs3D->setParent(PBott);
  eIs3D->setCaption("3D");
  eIs3D->setBounds(280, 6, 60, 22);
  eIs3D->onClick = changed;
  eColor = MakeButton(PBott, this, "Culoare", 70, 34, 200, 26);
  eColor->onClick = [this](pf::rtl::Component*) { ChooseColor(SelectColorDialog(eColor->color())); };

  auto arrows = [this](ui::Panel* p, TKalvActiveEdit* horizontal, TKalvActiveEdit* vertical, bool move) {
    struct A {
      const char* cap;
      int x, y;
      int dx, dy;
    };
    const A list[] = {{"<", 130, 20, -10, 0}, {">", 186, 20, 10, 0}, {"^", 158, 2, 0, -10}, {"v", 158, 38, 0, 10}};
    for (const A& a : list) {
      auto* b = MakeButton(p, this, a.cap, a.x, a.y, 26, 18);
      b->onClick = [this, horizontal, vertical, move, a](pf::rtl::Component*) {
        if (move) return MoveBy(a.dx, a.dy);
        if (a.dx) StepEdit(horizontal, a.dx > 0);
        // The down arrow steps the value up (the icon goes down or grows), the up arrow down.
        else StepEdit(vertical, a.dy > 0);
      };
    }
  };
  auto numeric = [this, changed](TKalvActiveEdit* e) {
    e->onChange = changed;
    e->onKeyPress = [this, e](pf::rtl::Component*, char32_t& ch) {
      if (ch == '\r') {
        ValueChanged(e);
        ch = 0;
      } else if (!(ch >= '0' && ch <= '9') && ch != '\b') {
        ch = 0;
      }
    };
  };
  // A pair of numeric edits with their labels and arrows.
  auto pair = [&](int x, const char* top, const char* bottom, TKalvActiveEdit*& e1, TKalvActiveEdit*& e2) {
    ui::Panel* p = MakePanel(PBott, this, ui::alNone, 0, 0x878787);
    p->setBounds(x, 70, 226, 60);
    MakeLabel(p, this, top, 4, 6);
    MakeLabel(p, this, bottom, 4, 34);
    e1 = MakeEdit(p, this, 56, 4, 66);
    e2 = MakeEdit(p, this, 56, 32, 66);
    numeric(e1);
    numeric(e2);
    arrows(p, e1, e2, false);
    return p;
  };
  PPos = pair(4, "Stanga", "Sus", eLeft, eTop);
  Panel13 = pair(236, "Latime", "Inaltime", eWidth, eHeight);
  Panel1 = MakePanel(PBott, this, ui::alNone, 0, 0x878787);
  Panel1->setBounds(4, 134, 226, 60);
  MakeLabel(Panel1, this, "Muta", 60, 22);
  arrows(Panel1, nullptr, nullptr, true);
  PAll = MakePanel(PBott, this, ui::alNone, 0, 0x878787);
  PAll->setBounds(4, 198, 420, 84);
  MakeLabel(PAll, this, "Pozitionare grup", 4, 2);
  MakeLabel(PAll, this, "orizontala", 4, 26);
  MakeLabel(PAll, this, "verticala", 4, 56);
  const struct {
    const char* cap;
    int tag, row, col;
  } rules[] = {{"stanga", 1, 0, 0},  {"dreapta", 2, 0, 1}, {"centrate", 3, 0, 2}, {"echidistante", 4, 0, 3},
               {"sus", 11, 1, 0},    {"jos", 12, 1, 1},     {"centrate", 13, 1, 2}, {"echidistante", 14, 1, 3}};
  for (const auto& r : rules) {
    auto* b = MakeButton(PAll, this, r.cap, 76 + r.col * 84, 22 + r.row * 30, 80, 26);
    b->setTag(r.tag);
    const int tag = r.tag;
    b->onClick = [this, tag](pf::rtl::Component*) {
      if (tag == 4 || tag == 14) SpaceEqually(tag == 4);
      else AlignGroup(tag);
    };
  }
  PAll->setVisible(false);
  Panel2 = MakePanel(PBott, this, ui::alRight, 0, 0xFFFFFF);
  Panel2->setWidth(30);
  int y = 0;
  for (TColor c : ActiveBrdPalette()) {
    auto* b = MakeButton(Panel2, this, "", 0, y, 30, 24);
    b->setColor(c);
    b->onClick = [this, c](pf::rtl::Component*) { ChooseColor(c); };
    y += 28;  // a 4 px white strip between two colours
  }
}

void TFrmActiveBrd::doShow() {
  if (TitleBar()) TitleBar()->AllowGrayed = false;
  TKalvTitleForm::doShow();
}

void TFrmActiveBrd::activate() {
  TKalvTitleForm::activate();
  RefreshCount();
}

void TFrmActiveBrd::RefreshCount() {
  int n = 0;
  if (Coll)
    for (TKalvGraph* g : *Coll) n += g->Selectat() ? 1 : 0;
  SetPCountCaption(n);
}

void TFrmActiveBrd::SetPCountCaption(int Cate) { PCount->setCaption(std::to_string(Cate) + " (obiecte selectate)"); }

bool TFrmActiveBrd::MultiMode() const { return BMulti->Down(); }

void TFrmActiveBrd::SetMultiMode(bool Multi) {
  BUnic->SetDown(!Multi);
  BMulti->SetDown(Multi);
  if (Multi) BMultiClick();
  else BUnicClick();
}

void TFrmActiveBrd::BUnicClick() {
  PPos->setVisible(true);
  PAll->setVisible(false);
}

void TFrmActiveBrd::BMultiClick() {
  PPos->setVisible(false);
  PAll->setVisible(true);
}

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
    DoUpdate = true;
    throw;
  }
  DoUpdate = true;
}

void TFrmActiveBrd::ShowIcon() {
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
  eAlign->SetItemIndex(Nod->FIsTxtBottom ? 2 : Nod->FIsTxtTop ? 0 : 1);
  eLeft->setText(std::to_string(ActiveBrdShownValue(Nod->left())));
  eTop->setText(std::to_string(ActiveBrdShownValue(Nod->top())));
  eWidth->setText(std::to_string(ActiveBrdShownValue(Nod->width())));
  eHeight->setText(std::to_string(ActiveBrdShownValue(Nod->height())));
}

void TFrmActiveBrd::ShowIconTexts(const std::string& ActionName, const std::string& Text, const std::string& Command) {
  const bool saved = DoUpdate;
  DoUpdate = false;
  eActiune->setText(ActionName);
  eText->setText(HashToLines(Text));
  eComanda->setText(Command);
  DoUpdate = saved;
}

void TFrmActiveBrd::ForTargets(const std::function<void(TKalvGraph*)>& f) {
  if (!MultiMode()) {
    if (Nod) f(Nod);
    return;
  }
  if (!Coll) return;
  for (TKalvGraph* g : *Coll)
    if (g->Selectat()) f(g);
}

void TFrmActiveBrd::ValueChanged(pf::rtl::Component* Sender) {
  if (!DoUpdate) return;
  // An emptied or non-numeric position or size is not a value: nothing is written and no change is counted.
  for (TKalvActiveEdit* e : {eLeft, eTop, eWidth, eHeight})
    if (Sender == e && !DigitsOnly(e->text())) return;
  ForTargets([&](TKalvGraph* g) { ApplyToIcon(g, Sender); });
}

void TFrmActiveBrd::ApplyToIcon(TKalvGraph* g, pf::rtl::Component* Sender) {
  g->IncABOObjChanges();
  if (Sender == eComanda) {
    g->SetCommand(eComanda->text());
    const bool saved = DoUpdate;
    DoUpdate = false;
    eActiune->setText(g->Action() ? g->Action()->name() : std::string());
    DoUpdate = saved;
    if (!g->Command().empty()) {
      eText->setText(CommandCaption(g->Command()));
      g->SetText(CommandCaption(g->Command()));
    }
  } else if (Sender == eText) {
    std::string t = eText->text();
    g->SetText(t);
  } else if (Sender == eColor) {
    g->EnabledColor = eColor->color();
    g->SetColor(eColor->color());
    Ptext->setColor(eColor->color());
  } else if (Sender == BFont) {
    g->Font().assign(BFont->font());
    eText->font().assign(BFont->font());
  } else if (Sender == eShape) {
    const int i = eShape->itemIndex();
    if (i >= 0 && i < GrShapeCount) g->Shape = static_cast<TGrShape>(i);
    if (i > 2) g->is3D = false;
  } else if (Sender == eIs3D) {
    g->is3D = eIs3D->Checked();
  } else if (Sender == eUmbra) {
    g->FIsShadow = eUmbra->Checked();
  } else if (Sender == eAlign) {
    const int i = eAlign->ItemIndex();
    g->FIsTxtTop = i == 0;
    g->FIsTxtBottom = i == 2;
  } else if (Sender == eLeft) {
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

void TFrmActiveBrd::StepEdit(TKalvActiveEdit* Edit, bool Up) {
  if (!Edit) return;
  Edit->setText(std::to_string(ActiveBrdStep(pf::rtl::strToIntDef(Edit->text(), 0), Up)));
  ValueChanged(Edit);
}

void TFrmActiveBrd::MoveBy(int Dx, int Dy) {
  if (!DoUpdate) return;
  ForTargets([&](TKalvGraph* g) {
    g->setBounds(g->left() + Dx, g->top() + Dy, g->width(), g->height());
    g->invalidate();
  });
}

void TFrmActiveBrd::ChooseColor(TColor c) {
  eColor->setColor(c);
  ValueChanged(eColor);
}

void TFrmActiveBrd::BDelClick() {
  if (!Nod) return;
  Nod->SetAction(nullptr);
  eActiune->setText("");
  eComanda->setText("");
  ValueChanged(eComanda);
}

void TFrmActiveBrd::BActClick() {
  if (!Nod) return;
  if (Nod->OnSetAction) Nod->OnSetAction(BAct);
  const bool saved = DoUpdate;
  DoUpdate = false;
  eActiune->setText(Nod->Action() ? Nod->Action()->name() : std::string());
  eComanda->setText(Nod->Command());
  eText->setText(HashToLines(Nod->Text()));
  DoUpdate = saved;
  Nod->invalidate();
}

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
  auto pos = [&](TKalvGraph* g) { return Horizontal ? g->left() : g->top(); };
  auto ext = [&](TKalvGraph* g) { return Horizontal ? g->width() : g->height(); };
  TKalvGraph *lo = nullptr, *hi = nullptr;
  int sum = 0, n = 0;
  for (TKalvGraph* g : *Coll) {
    if (!g->Selectat()) continue;
    if (!lo || pos(g) < pos(lo)) lo = g;
    if (!hi || pos(g) > pos(hi)) hi = g;
    sum += ext(g);
    ++n;
  }
  if (n < 2) return;
  const int gap = (pos(hi) - pos(lo) - (sum - ext(hi))) / (n - 1);
  lo->bringToFront();
  TKalvGraph* prev = lo;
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
