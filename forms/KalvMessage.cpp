#include "forms/KalvMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/extctrls.h"
#include "forms/KalvForms.h"
#include "forms/KalvTitle.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
using pf::rtl::Color;
using pf::rtl::Component;
using pf::rtl::Rect;

namespace {

Color kindColour(int kind) {
  switch (kind) {
    case ::mtWarning: return 0x41C7F6;
    case ::mtError: return 0x2020FF;
    case ::mtInformation: return 0x2AC62A;
    case ::mtConfirmation: return 0xFFB119;
    default: return 0x8686FF;
  }
}

template <class T>
T* find(Component* owner, const char* name) {
  return dynamic_cast<T*>(owner->findComponent(name));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Placement and arrow geometry

bool PlaceBesideTarget(int W, int H, const Rect& A, const Rect& T, TMsgPlacement& Out) {
  if (A.height() < H || A.width() < W) return false;
  int top = T.bottom + 8;
  bool up = true;
  if (top + H > A.bottom) {
    top = T.top - H - 8;
    up = false;
    if (top < A.top) return false;
  }
  const int c = (T.left + T.right) / 2;
  int left = c - W / 2;
  if (left + W + 8 > A.right) left = A.right - W - 8;
  if (left - 8 < A.left) left = A.left + 8;
  Out.Left = left;
  Out.Top = top;
  Out.ArrowUp = up;
  Out.BaseX = std::min(std::max(c, left + 27), left + W - 27);
  Out.TipX = std::min(std::max(c, left + 12), left + W - 12);
  return true;
}

int TMsgArrow::Coverage(bool Up, double t, double b, int x, int y) {
  const double h = 13;
  std::vector<std::pair<double, double>> poly;
  if (Up) poly = {{t, 0}, {b + h, 14}, {b + h, 16}, {b - h, 16}, {b - h, 14}};
  else poly = {{b - h, 0}, {b + h, 0}, {b + h, 2}, {t, 16}, {b - h, 2}};
  int k = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
      bool inside = false;
      for (size_t a = 0, z = poly.size() - 1; a < poly.size(); z = a++) {
        const auto [xa, ya] = poly[a];
        const auto [xz, yz] = poly[z];
        if ((ya > py) != (yz > py) && px < (xz - xa) * (py - ya) / (yz - ya) + xa) inside = !inside;
      }
      if (inside) ++k;
    }
  return k;
}

TMsgArrow* TMsgArrow::CreateNew(Component* AOwner) { return new TMsgArrow(AOwner); }

TMsgArrow::TMsgArrow(Component* AOwner) : ui::Form(AOwner) {
  setBorderStyle(ui::bsNone);
  setPopupMode(ui::pmExplicit);
  setPosition(ui::poDesigned);
  setStyleElements(0);
}

void TMsgArrow::createParams(ui::CreateParams& params) {
  ui::Form::createParams(params);
  params.style = ui::WS_POPUP;
  params.exStyle |= ui::WS_EX_NOACTIVATE | ui::WS_EX_TOOLWINDOW | ui::WS_EX_TRANSPARENT;
}

void TMsgArrow::Present(ui::Form* Dlg, bool Up, int TipX, int BaseX, Color Clr) {
  setPopupParent(Dlg);
  const int h = 13;
  const int L = std::min(BaseX - h, TipX) - 2, R = std::max(BaseX + h, TipX);
  const int w = R - L + 3, H = 16;
  const int top = Up ? Dlg->top() - 14 : Dlg->top() + Dlg->height() - 2;
  const double t = TipX - L + 0.5, b = BaseX - L + 0.5;
  FPicture = std::make_unique<ui::Bitmap>(w, H, ui::pf32bit);
  const Color c = ui::toRGB(Clr);
  const int cr = c & 0xFF, cg = (c >> 8) & 0xFF, cb = (c >> 16) & 0xFF;
  for (int y = 0; y < H; ++y) {
    std::uint8_t* row = FPicture->scanLine(y);
    for (int x = 0; x < w; ++x) {
      const int alpha = Coverage(Up, t, b, x, y) * 255 / 16;
      row[x * 4 + 0] = static_cast<std::uint8_t>(cb * alpha / 255);
      row[x * 4 + 1] = static_cast<std::uint8_t>(cg * alpha / 255);
      row[x * 4 + 2] = static_cast<std::uint8_t>(cr * alpha / 255);
      row[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  FPlace = Rect::fromBounds(L, top, w, H);
  setBounds(L, top, w, H);
  setLayeredImage(*FPicture);
  showNoActivate();
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

TKalvDlgIcon::TKalvDlgIcon(Component* AOwner) : ui::GraphicControl(AOwner) { setBounds(0, 0, 96, 96); }

void TKalvDlgIcon::paint() {
  ui::Canvas& c = canvas();
  const int w = width(), h = height();
  const int d = std::min(w, h) - 8;
  if (d <= 8) return;
  const Color back = parent() ? ui::toRGB(parent()->color()) : 0x2B2B2B;
  // The kind's colour is a glyph on the panel, and the mark inside it a glyph on that colour: both read at 3:1.
  const Color accent = kvz::ReadableOn(kindColour(Kind == ::mtCustom ? ::mtError : Kind), back, 3.0);
  const Color darkInk = kvz::ReadableOn(0x2B2B2B, accent, 3.0);
  kvz::TMdSurface s(w, h, back);
  kvz::GrabSurface(s, c, 0, 0);
  const double cx = w / 2.0, cy = h / 2.0, r = d / 2.0;
  if (Kind == ::mtWarning) {
    // A rounded triangle with an exclamation mark.
    const double top = cy - r * 0.92, bottom = cy + r * 0.78, half = r * 0.98;
    s.Line({cx, cx + half, cx - half, cx}, {top, bottom, bottom, top}, accent, std::max(3.0, d / 14.0));
    for (double y = top + 4; y < bottom; y += 1.0) {
      const double span = (y - top) / (bottom - top) * half;
      s.Line({cx - span, cx + span}, {y, y}, accent, 1.2);
    }
    s.Line({cx, cx}, {cy - r * 0.35, cy + r * 0.22}, darkInk, std::max(3.0, d / 11.0));
    s.Dot(cx, cy + r * 0.48, std::max(2.0, d / 20.0), darkInk);
  } else {
    s.Dot(cx, cy, r, accent);
    const Color ink = kvz::ReadableOn(0xFFFFFF, accent, 3.0);
    const double pen = std::max(3.0, d / 10.0);
    if (Kind == ::mtInformation) {
      s.Dot(cx, cy - r * 0.45, pen * 0.75, ink);
      s.Line({cx, cx}, {cy - r * 0.15, cy + r * 0.5}, ink, pen);
    } else if (Kind == ::mtConfirmation) {
      s.Line({cx - r * 0.28, cx - r * 0.22, cx, cx + r * 0.24, cx + r * 0.26, cx, cx},
             {cy - r * 0.22, cy - r * 0.45, cy - r * 0.52, cy - r * 0.42, cy - r * 0.16, cy + r * 0.02, cy + r * 0.22},
             ink, pen);
      s.Dot(cx, cy + r * 0.5, pen * 0.7, ink);
    } else {
      const double k = r * 0.38;
      s.Line({cx - k, cx + k}, {cy - k, cy + k}, ink, pen);
      s.Line({cx + k, cx - k}, {cy - k, cy + k}, ink, pen);
    }
  }
  kvz::CommitSurface(s, c, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// TMessageForm

void RegisterKalvMessage() {
  RegisterKalvForms();
  PF_CLASS(TMessageForm, TKalvTitleForm).description();
  PF_CLASS(TKalvDlgIcon, pf::ui::GraphicControl);
}

TMessageForm::TMessageForm(Component* AOwner) : TKalvTitleForm(AOwner) {
  static const bool registered = (RegisterKalvMessage(), true);
  (void)registered;
}

TMessageForm::~TMessageForm() {
  FreeArrow();
  destroyComponents();
}

void TMessageForm::FreeArrow() {
  delete FArrow;
  FArrow = nullptr;
}

void TMessageForm::loaded() {
  TKalvTitleForm::loaded();
  Ptitlu = find<TKalvMovePanel>(this, "Ptitlu");
  Panel3 = find<TKalvPanel>(this, "Panel3");
  PBaza = find<TKalvPanel>(this, "PBaza");
  pIcon = find<TKalvPanel>(this, "pIcon");
  PMess = find<TKalvPanel>(this, "PMess");
  pHairline = find<TKalvPanel>(this, "pHairline");
  pBottomBorder = find<TKalvPanel>(this, "pBottomBorder");
  PButt = find<TKalvPanel>(this, "PButt");
  Margine = find<TKalvPanel>(this, "Margine");
  auto label = [this](const char* name, ui::WinControl* parent, ui::Align al, int height, ui::FontStyles style,
                      Color colour) {
    auto* l = new ui::Label(this);
    l->setName(name);
    // Placed after the controls already aligned on that side (the spacer, then the user, then the title).
    l->setBounds(al == ui::alLeft ? 1000 + parent->controlCount() : 0, 0, 10, 28);
    l->setAlign(al);
    l->setParent(parent);
    l->font().setName("Segoe UI");
    l->font().setHeight(height);
    l->font().setStyle(style);
    l->font().setColor(colour);
    l->setParentFont(false);
    l->setTransparent(true);
    l->setLayout(ui::tlCenter);
    l->onDblClick = [this](Component* s) { MsgLAbelDblClick(s); };
    l->onMouseDown = [this](Component* s, ui::MouseButton b, ui::ShiftState sh, int, int) { DoMouse(s, b, sh); };
    return l;
  };
  User = label("User", Ptitlu, ui::alLeft, -17, ui::fsBold, 0xFFFFFF);
  Titlu = label("Titlu", Ptitlu, ui::alLeft, -17, ui::fsBold, 0x8686FF);
  Titlu->setCaption("ATENTIE !");
  MsgLAbel = label("MsgLAbel", PMess, ui::alNone, -13, ui::fsBold, 0xBDBDBD);
  MsgLAbel->setAlignment(ui::taRightJustify);
  MsgLAbel->setLayout(ui::tlTop);
  MsgLAbel->setAutoSize(true);
  MsgLAbel->setWordWrap(true);
  MsgLAbel->setShowAccelChar(false);  // measured without accelerators: an "&" in a text is shown as it is
  // The formatted text: mark-up ($n style, @n colour, ~ blink) drawn, blinking every 400 ms, accelerators red.
  ActiveMsgLabel = new kvz::TKalvActiveLabel(this);
  ActiveMsgLabel->setName("ActiveMsgLabel");
  ActiveMsgLabel->setParent(PMess);
  ActiveMsgLabel->font().setName("Segoe UI");
  ActiveMsgLabel->font().setHeight(-11);
  ActiveMsgLabel->font().setStyle(ui::fsBold);
  ActiveMsgLabel->font().setColor(0xBDBDBD);
  ActiveMsgLabel->setParentFont(false);
  ActiveMsgLabel->setTransparent(true);
  ActiveMsgLabel->setAlignment(ui::taRightJustify);
  ActiveMsgLabel->setLayout(ui::tlTop);
  ActiveMsgLabel->setAutoSize(true);
  ActiveMsgLabel->SetIsFormated(true);
  ActiveMsgLabel->SetBlinkingInterval(400);
  ActiveMsgLabel->SetAccelColor(pf::rtl::clRed);
  ActiveMsgLabel->setVisible(false);
  ActiveMsgLabel->onDblClick = [this](Component* s) { MsgLAbelDblClick(s); };
  ActiveMsgLabel->onMouseDown = [this](Component* s, ui::MouseButton b, ui::ShiftState sh, int, int) {
    DoMouse(s, b, sh);
  };
  TKalvDlgIcon** icons[4] = {&iAtentie, &iErr, &iInfo, &iConf};
  const char* iconNames[4] = {"iAtentie", "iErr", "iInfo", "iConf"};
  const int kinds[4] = {::mtWarning, ::mtError, ::mtInformation, ::mtConfirmation};
  TKalvPanel** lines[4] = {&hAtentie, &hErr, &hInfo, &hConf};
  const char* lineNames[4] = {"hAtentie", "hErr", "hInfo", "hConf"};
  for (int i = 0; i < 4; ++i) {
    auto* ic = new TKalvDlgIcon(this);
    ic->setName(iconNames[i]);
    ic->setParent(pIcon);
    ic->Kind = kinds[i];
    ic->setVisible(false);
    *icons[i] = ic;
    auto* hl = new TKalvPanel(this);
    hl->setName(lineNames[i]);
    hl->setParent(pHairline);
    hl->setColor(kindColour(kinds[i]));
    hl->setBounds(0, 0, 100, 2);
    hl->setVisible(false);
    *lines[i] = hl;
  }
  // Buttons from the right: Renunt, OK, Da, Nu (right-aligned with margins); hidden until the routine shows them.
  struct B {
    ui::Button** field;
    const char* name;
    TKalvButtonKind kind;
    int result;
  };
  const B buttons[4] = {{&BtnRenunt, "BtnRenunt", static_cast<TKalvButtonKind>(10), ui::mrCancel},
                        {&BtnOk, "BtnOk", static_cast<TKalvButtonKind>(9), ui::mrOk},
                        {&BtnDa, "BtnDa", static_cast<TKalvButtonKind>(13), ui::mrYes},
                        {&BtnNu, "BtnNu", static_cast<TKalvButtonKind>(14), ui::mrNo}};
  for (const B& d : buttons) {
    ui::Button* b = CreateKalvButton(this, d.kind);
    b->setName(d.name);
    b->setParent(PButt);
    b->setBounds(0, 3, 95, 44);
    b->setAlign(ui::alRight);
    b->setAlignWithMargins(true);
    b->margins() = ui::Margins(4, 3, 4, 3);
    b->setModalResult(d.result);
    b->setVisible(false);
    *d.field = b;
  }
  CheckNuMaiAfisa = new kvz::TKalvActiveCheckBox(this);
  CheckNuMaiAfisa->setName("CheckNuMaiAfisa");
  CheckNuMaiAfisa->setParent(PButt);
  CheckNuMaiAfisa->setBounds(15, 16, 200, 18);
  CheckNuMaiAfisa->font().setName("Segoe UI");
  CheckNuMaiAfisa->font().setHeight(-11);
  CheckNuMaiAfisa->font().setColor(0xF6F6F6);
  CheckNuMaiAfisa->setParentFont(false);
  CheckNuMaiAfisa->setColor(0x202020);
  KalvTitleFormCreate(this);
}

void TMessageForm::KalvTitleFormCreate(Component*) {
  MinBaza = 225;
  useActiveLabel = false;
}

void TMessageForm::SetTarget(const Rect& R) {
  FTarget = R;
  FHasTarget = R.width() > 0 && R.height() > 0;
  if (FHasTarget) setPosition(ui::poDesigned);
}

void TMessageForm::SetTitlu(const std::string& Caption) {
  if (Titlu) Titlu->setCaption(Caption);
}

void TMessageForm::SetCheckNuMaiAfisa(bool Visible, bool Enabled) {
  if (!CheckNuMaiAfisa) return;
  CheckNuMaiAfisa->setVisible(Visible);
  CheckNuMaiAfisa->setEnabled(Enabled);
}

bool TMessageForm::CheckNuMaiAfisaChecked() const { return CheckNuMaiAfisa && CheckNuMaiAfisa->Checked(); }

pf::rtl::Size TMessageForm::MeasureText(const std::string& Text, int MaxWidth) {
  if (useActiveLabel && ActiveMsgLabel) {
    // What the formatted label draws, not the mark-up characters.
    ActiveMsgLabel->setCaption(Text);
    ActiveMsgLabel->BuildText();
    if (const kvz::TKalv_MultiLine* t = ActiveMsgLabel->FormattedText()) return {t->Width, t->Height};
  }
  ui::Bitmap b(1, 1);
  b.canvas().font().assign(MsgLAbel ? MsgLAbel->font() : font());
  Rect r(0, 0, std::max(1, MaxWidth), 0);
  b.canvas().drawText(Text, r, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
  return {r.width(), r.height()};
}

ui::Button* TMessageForm::ButtonOf(TMsgDlgBtn Btn) const {
  switch (Btn) {
    case ::mbOK: return BtnOk;
    case ::mbCancel: return BtnRenunt;
    case ::mbYes: return BtnDa;
    case ::mbNo: return BtnNu;
    default: return nullptr;
  }
}

bool TMessageForm::HasButton(TMsgDlgBtn Btn) const { return ButtonOf(Btn) != nullptr; }

void TMessageForm::ShowButton(TMsgDlgBtn Btn, int Width, bool IsDefault) {
  ui::Button* b = ButtonOf(Btn);
  if (!b) return;
  b->setWidth(Width);
  b->setVisible(true);
  if (IsDefault) {
    for (ui::Button* o : {BtnRenunt, BtnOk, BtnDa, BtnNu})
      if (o && o != b) o->setDefault(false);
    b->setDefault(true);
    setActiveControl(b);
  }
}

void TMessageForm::SetButtonCancel(TMsgDlgBtn Btn, bool Cancel) {
  if (ui::Button* b = ButtonOf(Btn)) b->setCancel(Cancel);
}

void TMessageForm::MsgLAbelDblClick(Component*) { ui::clipboard().setAsText(CurrentMess); }

void TMessageForm::DoMouse(Component* Sender, ui::MouseButton Button, ui::ShiftState) {
  if (Button == ui::mbRight) {
    ui::clipboard().setAsText(CurrentMess);
    ClickDefaultButtons(this);
    return;
  }
  if (!dynamic_cast<ui::Label*>(Sender)) return;
  ui::clipboard().setAsText(CurrentMess);
  ++Clickuri;
  if (Clickuri >= 3) {
    int shown = 0;
    for (ui::Button* b : {BtnRenunt, BtnOk, BtnDa, BtnNu})
      if (b && b->visible()) ++shown;
    if (shown < 2) setModalResult(ui::mrIgnore);
    else if (ui::Button* b = LastDefaultButton(this)) b->click();
  }
}

void TMessageForm::FitIntoWorkArea(ui::Label* M) {
  const pf::rtl::Rect area = ui::screen().workAreaRect();
  if (height() <= area.height() && width() <= area.width()) return;
  const int textHeight = M->height();
  setBounds(left(), top(), std::min(width(), area.width()), std::min(height(), area.height()));
  if (!FTextScroll) {
    FTextScroll = new ui::ScrollBox(this);
    FTextScroll->setName("SBMess");
    FTextScroll->setParent(PMess);
    FTextScroll->setBorderStyle(ui::bsNone);
    FTextScroll->setParentColor(true);
  }
  const int bar = FTextScroll->scrollBarSize();
  const int left = std::max(0, PMess->width() - M->width() - 25 - bar);
  FTextScroll->setBounds(left, 0, std::min(PMess->clientWidth() - left, M->width() + 2 * bar), PMess->clientHeight());
  FTextScroll->setAnchors(ui::akLeft | ui::akTop | ui::akRight | ui::akBottom);
  M->setParent(FTextScroll);
  M->setBounds(bar, 0, M->width(), textHeight);
  FTextScroll->vertScrollBar().setPosition(0);
  // Centred in the work area, wholly inside it.
  setLeft(std::max(area.left, area.left + (area.width() - width()) / 2));
  setTop(std::max(area.top, area.top + (area.height() - height()) / 2));
}

void TMessageForm::KalvTitleFormShow(Component*) {
  ui::Label* M = useActiveLabel ? ActiveMsgLabel : MsgLAbel;
  MsgLAbel->setVisible(!useActiveLabel);
  ActiveMsgLabel->setVisible(useActiveLabel);
  // 2. Title colour, icon and hairline of the kind.
  Color title = 0x8686FF;
  TKalvDlgIcon* icon = iErr;
  TKalvPanel* line = hErr;
  switch (Tip) {
    case ::mtWarning: title = 0x41C7F6, icon = iAtentie, line = hAtentie; break;
    case ::mtError: title = 0x2020FF, icon = iErr, line = hErr; break;
    case ::mtInformation: title = 0x2AC62A, icon = iInfo, line = hInfo; break;
    case ::mtConfirmation: title = 0xFFB119, icon = iConf, line = hConf; break;
    default: break;
  }
  // 3. Light theme.
  if (kvz::ThemeMode == kvz::tmLight) {
    setColor(0xC8C8C8);
    PBaza->setColor(0xF3F3F3);
    Ptitlu->setColor(0xF3F3F3);
    for (TKalvPanel* p : {pBottomBorder, PButt, Margine, pHairline}) p->setColor(0xE5E5E5);
    CheckNuMaiAfisa->setColor(0xE5E5E5);
    for (ui::Label* l : {User, MsgLAbel, static_cast<ui::Label*>(ActiveMsgLabel)}) l->font().setColor(0x282828);
    CheckNuMaiAfisa->font().setColor(0x282828);
  }
  // The kind's colour is the title's text: it reads at 4.5:1 on the title bar in every mode.
  title = kvz::ReadableOn(title, Ptitlu->color(), 4.5);
  Titlu->font().setColor(title);
  // 4. Title bar and border; with a target a 2-pixel frame in the arrow's colour.
  Ptitlu->setHeight(30);
  setBorderWidth(1);
  if (FHasTarget) {
    FSavedColor = color();
    FArrowColor = title;
    setColor(title);
    setBorderWidth(2);
  }
  // 5. Size limits.
  constraints().setMaxWidth(1000);
  constraints().setMinHeight(300);
  constraints().setMinWidth(500);
  // 6. Icon column and message panel.
  pIcon->setWidth(180);
  PMess->setAlign(ui::alNone);
  PMess->setBounds(pIcon->width(), 0, PBaza->clientWidth() - pIcon->width(), PBaza->clientHeight());
  PMess->setAnchors(ui::akLeft | ui::akTop | ui::akRight | ui::akBottom);
  // 7. Size from the measured text.
  const int B = borderWidth();
  setHeight(M->top() + InfoSize.y + 2 * pBottomBorder->height() + 8 + 2 * (B - 1) + Ptitlu->height());
  setWidth(pIcon->width() + InfoSize.x + 25 + 2 * B);
  // A long text wraps at the measured width instead of running out of the box on the left.
  if (M == MsgLAbel) M->setWidth(std::max(10, InfoSize.x - 2 * g_MsgMargin));
  M->setCaption(CurrentMess);
  if (M == ActiveMsgLabel) {
    ActiveMsgLabel->BuildText();
    if (ActiveMsgLabel->calculatedHeight() > 0) M->setHeight(ActiveMsgLabel->calculatedHeight());
  }
  setWidth(pIcon->width() + M->width() + 25 + 2 * B);
  PMess->setBounds(pIcon->width(), 0, PBaza->clientWidth() - pIcon->width(), PBaza->clientHeight());
  M->setTop((PBaza->clientHeight() - M->height()) / 2);
  // 8. Texts of the check box and the buttons.
  if (MLCtrl32) {
    CheckNuMaiAfisa->setCaption(" " + MLCtrl32->mlNuMaiAfisaAcestMesaj.Text());
    BtnDa->setCaption(MLCtrl32->mlDa.Text());
    BtnNu->setCaption(MLCtrl32->mlNu.Text());
    BtnOk->setCaption(MLCtrl32->mlOk.Text());
    BtnRenunt->setCaption(MLCtrl32->mlRenunt.Text());
  } else {
    CheckNuMaiAfisa->setCaption(" nu mai afisa acest mesaj");
    BtnDa->setCaption("&Da");
    BtnNu->setCaption("&Nu");
    BtnOk->setCaption("O&K");
    BtnRenunt->setCaption("&Renunt");
  }
  {
    ui::Bitmap m(1, 1);
    m.canvas().font().assign(CheckNuMaiAfisa->font());
    int glyph = 54;
    if (kvz::ImageSource && kvz::ImageSource->GlifeImg())
      if (ui::Bitmap* g = kvz::ImageSource->GlifeImg()->GlifeGetImage(glCheck)) glyph = g->width();
    CheckNuMaiAfisa->setWidth(m.canvas().textWidth(CheckNuMaiAfisa->caption()) + glyph / 3 + 4 + 16);
    CheckNuMaiAfisa->setTop((pBottomBorder->height() - CheckNuMaiAfisa->height()) / 2);
    CheckNuMaiAfisa->setLeft(15);
  }
  // 9. Centred on the screen.
  setLeft(ui::screen().width() / 2 - width() / 2);
  setTop(ui::screen().height() / 2 - height() / 2);
  // 10. Minimum width of the message panel.
  if (PMess->width() < MinBaza) {
    const int d = MinBaza - PMess->width();
    setWidth(width() + d);
    PMess->setLeft(PMess->left() - d);
  }
  PMess->setBounds(PBaza->clientWidth() - PMess->width(), 0, PMess->width(), PBaza->clientHeight());
  Margine->setLeft(PButt->width());
  // A message longer than the screen is high scrolls inside a form that fits it.
  FitIntoWorkArea(M);
  // 11. The icon and the text.
  {
    const int side = std::min({96, pIcon->clientWidth() - 16, pIcon->clientHeight() - 16});
    icon->setBounds((pIcon->clientWidth() - side) / 2, (pIcon->clientHeight() - side) / 2, side, side);
  }
  icon->setVisible(true);
  if (M->parent() == PMess) {
    M->setLeft(PMess->width() - M->width() - 25);
    M->setTop((PBaza->clientHeight() - M->height()) / 2);
  }
  // 12. The hairline from the icon column's edge.
  line->setLeft(180 - pHairline->left());
  line->setWidth(pHairline->width() - line->left());
  line->setHeight(pHairline->height());
  line->setVisible(true);
  // 13. Beside the target.
  if (FHasTarget) {
    TMsgPlacement pl;
    if (PlaceBesideTarget(width(), height(), ui::screen().monitorWorkArea(FTarget), FTarget, pl)) {
      FArrowUp = pl.ArrowUp;
      FTipX = pl.TipX;
      FBaseX = pl.BaseX;
      setBounds(pl.Left, pl.Top, width(), height());
      FPlaceL = left();
      FPlaceT = top();
      RoundPanels();
    } else {
      FHasTarget = false;
      setBorderWidth(1);
      setColor(FSavedColor);
    }
  }
  // 14. The addressed user.
  User->setCaption("");
  if (!UserName.empty())
    User->setCaption(pf::rtl::upperCase(UserName.substr(0, 1)) + pf::rtl::utf8::left(UserName.substr(1), 255) + "!");
}

void TMessageForm::RoundPanels() {
  if (!kvz::IsWindows11Look() || !kvz::IsModernLook()) return;
  const int r = 8 * pixelsPerInch() / 96 - borderWidth();
  if (r <= 1) return;
  ui::Region top = ui::Region::roundRect(Rect(0, 0, Ptitlu->width() + 1, Ptitlu->height() + 2 * r + 1), 2 * r, 2 * r);
  Ptitlu->setWindowRgn(&top);
  ui::Region bottom =
      ui::Region::roundRect(Rect(0, -2 * r, pBottomBorder->width() + 1, pBottomBorder->height() + 1), 2 * r, 2 * r);
  pBottomBorder->setWindowRgn(&bottom);
}

void TMessageForm::doShow() {
  KalvTitleFormShow(this);
  TKalvTitleForm::doShow();
  if (FHasTarget) ui::postMessage(this, WM_KALV_SHOWARROW);
}

void TMessageForm::doHide() {
  FreeArrow();
  TKalvTitleForm::doHide();
}

void TMessageForm::wndProc(ui::Message& m) {
  switch (m.msg) {
    case WM_KALV_RIGHTCLICK:
      ui::postMessage(this, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
      return;
    case ui::WM_KEYDOWN:
      if (m.wParam == ui::VK_RETURN && PressDialogEnter(this)) return;
      break;
    case WM_KALV_SHOWARROW:
      if (!FArrow && FHasTarget && visible() && left() == FPlaceL && top() == FPlaceT) {
        FArrow = TMsgArrow::CreateNew(nullptr);
        try {
          FArrow->Present(this, FArrowUp, FTipX, FBaseX, FArrowColor);
        } catch (...) {
          FreeArrow();
        }
      }
      return;
    case ui::WM_MOVE:
      TKalvTitleForm::wndProc(m);
      if (FArrow && (left() != FPlaceL || top() != FPlaceT)) FreeArrow();
      return;
    case ui::WM_TIMER:
      if (m.wParam == 4) {
        AutoCloseTick();
        return;
      }
      break;
    default:
      break;
  }
  TKalvTitleForm::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------
// The routine's window layer

namespace {

class MessageFormHandle : public IKalvMessageForm {
public:
  explicit MessageFormHandle(TMessageForm* f) : f_(f) {}
  ~MessageFormHandle() override { delete f_; }
  void SetUserName(const std::string& v) override { f_->SetUserName(v); }
  void SetCurrentMess(const std::string& v) override { f_->SetCurrentMess(v); }
  void SetTip(TMsgDlgType k) override { f_->SetTip(k); }
  void SetUseActiveLabel(bool on) override { f_->SetUseActiveLabel(on); }
  void SetTarget(const Rect& r) override { f_->SetTarget(r); }
  void SetCheckNuMaiAfisa(bool v, bool e) override { f_->SetCheckNuMaiAfisa(v, e); }
  bool CheckNuMaiAfisaChecked() const override { return f_->CheckNuMaiAfisaChecked(); }
  pf::rtl::Size MeasureText(const std::string& t, int w) override { return f_->MeasureText(t, w); }
  void SetInfoSize(int w, int h) override { f_->SetInfoSize(w, h); }
  void SetMinBaza(int w) override { f_->SetMinBaza(w); }
  void SetTitlu(const std::string& c) override { f_->SetTitlu(c); }
  void SetHelpContext(int c) override { f_->SetHelpContext(c); }
  bool HasButton(TMsgDlgBtn b) const override { return f_->HasButton(b); }
  void ShowButton(TMsgDlgBtn b, int w, bool d) override { f_->ShowButton(b, w, d); }
  void SetButtonCancel(TMsgDlgBtn b, bool c) override { f_->SetButtonCancel(b, c); }
  TMsgResult ShowModal() override { return f_->ShowModal(); }
  int Tag() const override { return f_->Tag(); }
  void SetTag(int v) override { f_->SetTag(v); }
  void SetTimer(int id, int ms) override { f_->SetTimer(id, ms); }
  void KillTimer(int id) override { f_->KillTimer(id); }
  void Close() override { f_->Close(); }

private:
  TMessageForm* f_;
};

class MessageHost : public IKalvMessageHost {
public:
  std::unique_ptr<IKalvMessageForm> CreateMessageForm() override {
    return std::make_unique<MessageFormHandle>(TMessageForm::Create(nullptr));
  }
  int ScreenWidth() override { return ui::screen().width(); }
  void* ActiveForm() override { return ui::screen().activeForm(); }
  void KillWizard(void* Form) override {
    for (ui::Form* f : ui::screen().forms())
      if (f == Form)
        if (auto* tf = dynamic_cast<TKalvTitleForm*>(f)) tf->KillWizard();
  }
  int BeginArrowCursor() override {
    const int saved = ui::screen().cursor();
    ui::screen().setCursor(ui::crDefault);
    return saved;
  }
  void RestoreCursor(int Saved) override { ui::screen().setCursor(Saved); }
  bool UserCanSee() override { return ui::Application::exists() && !ui::application().terminated(); }
};

}  // namespace

namespace {

// The framework colours of the dialogs (red in the low byte).
constexpr Color dlgPaper = 0xB6B6B6, dlgMessage = 0xCFCFCF;
constexpr int dlgStripHeight = 40;

// The input dialogs' frame: a message form of the confirmation kind, its parts in the kind's fonts, whose double
// click restyles them.
TKalvMsgDialogFrame MessageFormDialogFrame(const std::string& Caption) {
  TKalvMessageForm* dlg = TKalvMessageForm::CreateNew(ui::Application::exists() ? &ui::application() : nullptr);
  dlg->setName("MsgDialog");
  dlg->font().setName("Segoe UI");
  dlg->font().setStyle(ui::fsBold);
  dlg->font().setHeight(ui::screen().pixelsPerInch() == 120 ? -15 : -11);
  dlg->setConstraints({600, 0, 0, 0});
  dlg->setColor(0x000000);
  dlg->setBorderStyle(ui::bsSingle);
  dlg->setBorderIcons(ui::biSystemMenu);
  dlg->setCaption(Caption);
  TKalvTitleBar* title = dlg->TitleBar();
  title->SetIconStyle(isVert);
  title->SetCaption(Caption);
  // Over a form of Tag 1234 the title is white with black text.
  if (const ui::Form* active = ui::screen().activeForm(); active && active->tag() == 1234) {
    title->SetStartColor(0xFFFFFF);
    title->SetEndColor(0xFFFFFF);
    title->SetTitleColor(0x000000);
  }
  dlg->InitMsgColors(mtConfirmation);
  auto press = [dlg](pf::rtl::Component* S, ui::MouseButton B, ui::ShiftState Sh, int, int) { dlg->DoMouse(S, B, Sh); };
  auto panel = [dlg](ui::WinControl* Parent, const std::string& Name, Color Colour) {
    auto* p = new TKalvPanel(dlg);
    p->setName(Name);
    p->setParent(Parent);
    p->setColor(Colour);
    p->setBevelOuter(ui::bvNone);
    p->setBevelInner(ui::bvNone);
    p->setShowCaption(false);
    return p;
  };
  dlg->BottPanel = panel(dlg, "BottPanel", dlgPaper);
  dlg->BottPanel->setAlign(ui::alClient);
  dlg->MsgPanel = panel(dlg->BottPanel, "Panel", dlgMessage);
  dlg->MsgPanel->setBevelWidth(1);
  dlg->MsgPanel->onMouseDown = press;
  auto* strip = new TKalvTitleBar(dlg);
  strip->setParent(dlg->MsgPanel);
  strip->setAlign(ui::alBottom);
  strip->setHeight(dlgStripHeight);
  strip->SetCaption("");
  strip->SetIconStyle(isVert);
  strip->SetStartColor(dlgMessage);
  strip->SetEndColor(dlgPaper);
  dlg->BtnPanel = panel(dlg->BottPanel, "BtnPanel", dlgPaper);
  dlg->BtnPanel->onMouseDown = press;
  // The message and the bottom show the kind's fonts and a double click on either picks another.
  const std::pair<TKalvPanel*, int> parts[] = {{dlg->MsgPanel, 2}, {dlg->BottPanel, 3}};
  for (auto [p, part] : parts) {
    p->setParentFont(false);
    dlg->GetPartFont(part, p->font());
    p->onDblClick = [dlg](pf::rtl::Component* S) { dlg->DblClick(S); };
  }
  TKalvMsgDialogFrame frame;
  frame.Form = dlg;
  frame.MsgPanel = dlg->MsgPanel;
  frame.BtnPanel = dlg->BtnPanel;
  frame.TitleHeight = title->height();
  frame.StripHeight = dlgStripHeight;
  return frame;
}

}  // namespace

void InstallKalvMessageHost() {
  static MessageHost host;
  SetKalvMessageHost(&host);
  InstallTimeMessageLook();
  // An error message ends the replay of recorded steps on the form that was active when it began.
  g_KillWizardHook = [](ui::Form* form) {
    if (auto* title = dynamic_cast<TKalvTitleForm*>(form)) title->KillWizard();
  };
  TKalvMsgDialogMaker& dialogs = MsgDialogMaker();
  dialogs.Frame = &MessageFormDialogFrame;
  dialogs.Prompt = [](pf::rtl::Component* Owner) -> ui::Label* { return new kvz::TKalvActiveLabel(Owner); };
  dialogs.Edit = [](pf::rtl::Component* Owner) -> ui::Edit* { return new kvz::TKalvActiveEdit(Owner); };
}

void InstallTimeMessageLook() {
  TTimeMessageLook& look = TimeMessageLook();
  look.ThemeColor = [](Color c) { return kvz::TransformThemeColor(c); };
  look.EnsureContrast = &kvz::EnsureContrast;
  look.MixColor = &kvz::MixColor;
  look.Picture = [](const std::string& name) -> ui::Graphic* {
    if (!kvz::ImageSource) return nullptr;
    kvz::TKalvImageSource1* library = kvz::ImageSource->GetGrafSource();
    kvz::TKalvImage* image = library ? library->FindImage(name) : nullptr;
    return image ? image->Picture.graphic() : nullptr;
  };
  look.FacePicture = [](TKalvFacesKindType face) -> ui::Bitmap* {
    return kvz::ImageSource && kvz::ImageSource->FacesImg() ? kvz::ImageSource->FacesImg()->FacesGetImage(face)
                                                            : nullptr;
  };
  look.RoundedCard = [](ui::Canvas& c, const Rect& card, int radius, Color fill, Color border) {
    kvz::TMdSurface s(card.width(), card.height(), fill);
    kvz::GrabSurface(s, c, card.left, card.top);
    const Rect whole(0, 0, card.width(), card.height());
    s.Fill(whole, radius, kvz::mdAllCorners, fill);
    s.Stroke(whole, radius, kvz::mdAllCorners, border, 1);
    kvz::CommitSurface(s, c, card.left, card.top);
  };
}

