#include "forms/KalvForms.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/streaming.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/actions.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/menus.h"
#include "pf/ui/input_delivery.h"
#include "forms/KalvActives.h"
#include "services/KalvCalcForm.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvPerf.h"
#include "services/KalvStrUtils.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

using pf::rtl::Color;
using pf::rtl::Component;
using pf::rtl::Rect;
using pf::ui::Control;
using pf::ui::Form;
using pf::ui::Message;
using pf::ui::WinControl;
namespace ui = pf::ui;

namespace {

TKalvTranslationOpen& translationOpen() {
  static TKalvTranslationOpen fn;
  return fn;
}
TKalvTranslationRelease& translationRelease() {
  static TKalvTranslationRelease fn;
  return fn;
}
std::vector<TKalvTranslateHook>& translateHooks() {
  static std::vector<TKalvTranslateHook> v;
  return v;
}
TKalvInfoLabelFactory& infoLabelFactory() {
  static TKalvInfoLabelFactory fn;
  return fn;
}
TKalvCaptionsReset& captionsReset() {
  static TKalvCaptionsReset fn;
  return fn;
}
TKalvCalcAdd& calcAdd() {
  static TKalvCalcAdd fn;
  return fn;
}
std::function<void(const std::string&, Color)>& recolorSearch() {
  static std::function<void(const std::string&, Color)> fn;
  return fn;
}
TKalvMessageForm::TFontDialogFn& fontDialog() {
  // The platform's font dialog unless another is set.
  static TKalvMessageForm::TFontDialogFn fn = [](ui::Font& font) {
    ui::FontDialog dialog(nullptr);
    dialog.font().assign(font);
    if (!dialog.execute()) return false;
    font.assign(dialog.font());
    return true;
  };
  return fn;
}
TKalvMessageForm::TColorDialogFn& msgColorDialog() {
  static TKalvMessageForm::TColorDialogFn fn = [](Color c) { return kvz::ShowColorPicker(c, ""); };
  return fn;
}

IKalvReader* openReader(const std::string& formName) {
  return translationOpen() ? translationOpen()(formName) : nullptr;
}
void releaseReader() {
  if (translationRelease()) translationRelease()();
}

bool foreignLanguage() { return g_TranslationOn; }

std::unique_ptr<pf::db::MemTable> newControlsTable(bool withControlIndex) {
  auto t = std::make_unique<pf::db::MemTable>();
  auto& fd = t->fieldDefs();
  fd.add("Control", pf::db::ftLargeint);
  fd.add("ControlName", pf::db::ftString, 100);
  fd.add("Custom", pf::db::ftByte);
  fd.add("Visible", pf::db::ftByte);
  fd.add("Parent", pf::db::ftLargeint);
  fd.add("ParentName", pf::db::ftString, 100);
  t->indexDefs().add("ControlName", "ControlName");
  if (withControlIndex) t->indexDefs().add("Control", "Control");
  t->createDataSet();
  t->setIndexName("ControlName");
  return t;
}

void appendRow(pf::db::MemTable& t, Component* c, const std::string& name, int custom, int visible,
               Component* parent, const std::string& parentName) {
  using pf::rtl::Value;
  t.appendRecord({Value(static_cast<std::int64_t>(pf::rtl::objectId(c))), Value(name), Value(std::int64_t(custom)),
                  Value(std::int64_t(visible)),
                  Value(static_cast<std::int64_t>(parent ? pf::rtl::objectId(parent) : 0)), Value(parentName)});
}

}  // namespace

IKalvReader* OpenTranslationReader(const std::string& Name) { return openReader(Name); }
void ReleaseTranslationReader() { releaseReader(); }

void SetTranslationStore(TKalvTranslationOpen Open, TKalvTranslationRelease Release) {
  translationOpen() = std::move(Open);
  translationRelease() = std::move(Release);
}
std::function<void(Component*)>& TranslateControlHook() {
  static std::function<void(Component*)> fn;
  return fn;
}
void AddTranslateHook(TKalvTranslateHook Hook) { translateHooks().push_back(std::move(Hook)); }
TKalvFormControlHooks& KalvFormControlHooks() {
  static TKalvFormControlHooks hooks;
  return hooks;
}
void SetInfoLabelFactory(TKalvInfoLabelFactory fn) { infoLabelFactory() = std::move(fn); }
void SetRightsCaptionsReset(TKalvCaptionsReset fn) { captionsReset() = std::move(fn); }
void SetCalculatorAdd(TKalvCalcAdd fn) { calcAdd() = std::move(fn); }

std::string DecodePickList(const std::string& Text) {
  std::string s = pf::rtl::stringReplace(pf::rtl::stringReplace(Text, "\r\n", "|"), "\n", "|");
  for (;;) {
    const std::size_t p = s.find('#');
    if (p == std::string::npos) break;
    std::string digits;
    for (std::size_t i = p + 1; i < s.size() && i <= p + 3 && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
      digits += s[i];
    if (digits.empty()) {
      s.erase(p, 1);
      continue;
    }
    const int code = std::stoi(digits);
    std::string ch;
    if (code < 0x80) ch = std::string(1, static_cast<char>(code));
    else ch = pf::rtl::utf8::fromCodePoint(static_cast<char32_t>(code));
    s = pf::rtl::stringReplace(s, "#" + digits, ch);
  }
  return pf::rtl::stringReplace(s, "|", "\r\n");
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvForm

TKalvForm::TKalvForm(Component* AOwner) : Form(AOwner) {
  static const bool registered = (RegisterKalvForms(), true);
  (void)registered;
  InitDesignTables();
  Botoane = std::make_unique<TKalvButtonList>();
  Griduri = std::make_unique<pf::rtl::StringList>();
  Taburi = std::make_unique<pf::rtl::StringList>();
  Treeuri = std::make_unique<pf::rtl::StringList>();
  Ascunse = std::make_unique<pf::rtl::StringList>();
  PrimaData = true;
  setAutoSize(false);
  setScaled(false);
}

TKalvForm::~TKalvForm() {
  // Owned controls go first: the lists below are still needed while they notify.
  destroyComponents();
  ParentsTbl.reset();
  ControlsTbl.reset();
  DesignTbl.reset();
  DesignTblACT.reset();
  DesignTblAll.reset();
  OrigDesignTbl.reset();
  try {
    if (captionsReset()) captionsReset()();
  } catch (...) {
  }
}

void TKalvForm::InitDesignTables() {
  ParentsTbl = newControlsTable(false);
  ControlsTbl = newControlsTable(true);
  DesignTbl = std::make_unique<pf::db::MemTable>();
  DesignTblACT = std::make_unique<pf::db::MemTable>();
  DesignTblAll = std::make_unique<pf::db::MemTable>();
  OrigDesignTbl = std::make_unique<pf::db::MemTable>();
}

void TKalvForm::loaded() {
  Form::loaded();
  if (color() == 0x909090) setColor(pf::rtl::clGray);
  FOldColor = color();
  FDesignColor = color();
  FDesignColorSet = true;
  for (Component* c : componentList()) {
    auto* tb = dynamic_cast<TKalvTitleBar*>(c);
    if (!tb) continue;
    tb->SetGrayed(false);
    tb->SetTitleColor(0xFFFFFF);
    if (tb->IconStyle() == isNone) {
      tb->SetStartColor(color());
      tb->SetEndColor(color());
    }
    if (tb->EndColor() == pf::rtl::clScrollBar) tb->SetEndColor(0x909090);
  }
}

bool TKalvForm::DesignCustom(Control* C) { return C && C->helpKeyword() == "New"; }

void TKalvForm::ControlToTables(Control* C) {
  if (!C) return;
  Component* par = nullptr;
  std::string parName;
  if (C->isWindowed() && C->parent()) {
    par = C->parent();
    parName = C->parent()->name();
  }
  const std::string cls = C->className();
  if (cls != "TKalvTabSheet" && cls != "TDBText")
    appendRow(*ControlsTbl, C, C->name(), DesignCustom(C) ? 1 : 0, C->visible() ? 1 : 0, par, parName);
  if (C == this || dynamic_cast<TKalvPaintedPanel*>(C) || cls == "TKalvTabCtrl32" || cls == "TKalvTabSheet")
    appendRow(*ParentsTbl, C, C->name(), DesignCustom(C) ? 1 : 0, C->visible() ? 1 : 0, C->parent(),
              C->parent() ? C->parent()->name() : std::string());
}

void TKalvForm::AddButtonOnce(Control* B) {
  for (int i = 0; i < Botoane->Count(); ++i)
    if (Botoane->GetButton(i) == B) return;
  Botoane->Add(B, B->enabled());
}

void TKalvForm::GetButtons() {
  if (!Botoane || !PrimaData) return;
  auto& hooks = KalvFormControlHooks();
  CurrentReaderT = nullptr;
  if (!hasState(pf::rtl::csDesigning) && foreignLanguage()) CurrentReaderT = openReader(name());
  setStyleElements(0);
  setParentBackground(false);
  if (foreignLanguage()) SolveTraducere(this);
  std::string n = name();
  SelfName = CutBetween(n, "", "_");
  if (SelfName.empty()) SelfName = name();
  appendRow(*ControlsTbl, this, SelfName, 0, 1, nullptr, "");
  appendRow(*ParentsTbl, this, SelfName, 0, 1, nullptr, "");
  for (Component* comp : std::vector<Component*>(componentList())) {
    if (foreignLanguage()) SolveTraducere(comp);
    auto* c = dynamic_cast<Control*>(comp);
    if (!c) continue;
    if (!c->name().empty() && c->name() != "FmtLabelInfo1" && c->name() != "KalvTitleBar1") ControlToTables(c);
    c->setStyleElements(0);
    // A panel's own step comes on top of the rest: a toolbar is a panel and still exports its buttons below.
    if (auto* p = ui::asPanel(c)) {
      p->setParentBackground(false);
      p->onMouseUp = [this](Component* s, ui::MouseButton b, ui::ShiftState sh, int x, int y) {
        PanelMouseUp(s, b, sh, x, y);
      };
    }
    if (hooks.IsTabCtrl && hooks.IsTabCtrl(c)) {
      Taburi->addObject(c->name(), c);
    } else if (hooks.IsTreeView && hooks.IsTreeView(c)) {
      Treeuri->addObject(c->name(), c);
    } else if (hooks.IsGrid && hooks.IsGrid(c)) {
      Griduri->addObject(c->name(), c);
      if (borderStyle() == ui::bsSizeable && hooks.SetGridEditForm) hooks.SetGridEditForm(c, this);
    } else if (dynamic_cast<ui::Button*>(c)) {
      if (!(hooks.IsNavigatorButton && hooks.IsNavigatorButton(c))) AddButtonOnce(c);
      if (!IsColorForm && hooks.ClearColorButton) hooks.ClearColorButton(c);
    } else if (hooks.ExportToolbarButtons) {
      // Buttons a toolbar exports that are already listed are not listed twice.
      TKalvButtonList exported;
      if (hooks.ExportToolbarButtons(c, exported))
        for (int i = 0; i < exported.Count(); ++i)
          if (Control* b = exported.GetButton(i)) AddButtonOnce(b);
    }
  }
  releaseReader();
  CurrentReaderT = nullptr;
  PrimaData = false;
}

void TKalvForm::RefreshBotoane() {
  Taburi->clear();
  Treeuri->clear();
  Griduri->clear();
  Botoane = std::make_unique<TKalvButtonList>();
  GetButtons();
}

void TKalvForm::SolveTraducere(Component* Compon) {
  IKalvReader* r = CurrentReaderT;
  if (!r || !Compon) return;
  const std::string& n = Compon->name();
  if (Compon == this || (!n.empty() && pf::rtl::sameText(n, name()))) {
    setCaption(r->ReadValue(name(), 1, caption()));
    return;
  }
  for (auto& hook : translateHooks())
    if (hook(Compon, *r, name())) return;
  if (auto* combo = dynamic_cast<ui::ComboBox*>(Compon)) {
    // A list filled from records ("[SHOWRECORD]") is not a text to translate; the typed text always is.
    if (combo->items().text().find("[SHOWRECORD]") == std::string::npos)
      combo->items().setText(r->ReadValue(n + ".PickList", 3, combo->items().text()));
    combo->setText(r->ReadValue(n, 3, combo->text()));
  } else if (auto* kc = dynamic_cast<kvz::TKalvCustomCheckBox*>(Compon)) {
    kc->setCaption(r->ReadValue(n, 1, kc->caption()));
  } else if (auto* cb = dynamic_cast<ui::CheckBox*>(Compon)) {
    cb->setCaption(r->ReadValue(n, 1, cb->caption()));
  } else if (auto* rg = dynamic_cast<kvz::TKalvCustomRadioGroup*>(Compon)) {
    rg->Items().setText(r->ReadValue(n, 3, rg->Items().text()));
  } else if (auto* mi = dynamic_cast<ui::MenuItem*>(Compon)) {
    mi->setCaption(r->ReadValue(n, 1, mi->caption()));
  } else if (auto* tb = dynamic_cast<TKalvTitleBar*>(Compon)) {
    const std::string t = r->ReadValue(name(), 1, caption());
    auto* tf = dynamic_cast<TKalvTitleForm*>(tb->parent());
    if (tf && tf->TitleBar() == tb) tf->setCaption(t);
    else tb->SetCaption(t);
  } else if (auto* l = dynamic_cast<ui::Label*>(Compon)) {
    l->setCaption(r->ReadValue(n, 1, l->caption()));
  } else if (auto* b = dynamic_cast<ui::Button*>(Compon)) {
    b->setCaption(r->ReadValue(n, 1, b->caption()));
    b->setHint(r->ReadValue(n, 2, b->hint()));
  } else if (auto* p = ui::asPanel(dynamic_cast<ui::Control*>(Compon))) {
    p->setCaption(r->ReadValue(n, 1, p->caption()));
  } else if (auto* sheet = dynamic_cast<ui::TabSheet*>(Compon)) {
    sheet->setCaption(r->ReadValue(n, 1, sheet->caption()));
  } else if (auto* a = dynamic_cast<ui::Action*>(Compon)) {
    a->setCaption(r->ReadValue(n, 1, a->caption()));
  }
}

void TKalvForm::Retranslate() {
  CurrentReaderT = nullptr;
  if (foreignLanguage()) CurrentReaderT = openReader(name());
  SolveTraducere(this);
  for (Component* c : std::vector<Component*>(componentList())) SolveTraducere(c);
  releaseReader();
  CurrentReaderT = nullptr;
}

void TKalvForm::PanelMouseUp(Component* Sender, ui::MouseButton B, ui::ShiftState, int, int) {
  if (TranslationMode() && B == ui::mbRight && TranslateControlHook()) TranslateControlHook()(Sender);
}

void TKalvForm::PreparaTrad() {
  for (Component* c : componentList())
    if (auto* p = ui::asPanel(dynamic_cast<ui::Control*>(c))) {
      if (TranslationMode())
        p->onMouseUp = [this](Component* s, ui::MouseButton b, ui::ShiftState sh, int x, int y) {
          PanelMouseUp(s, b, sh, x, y);
        };
      else
        p->onMouseUp = nullptr;
    }
}

void TKalvForm::BlocDisabledFromButtons() {
  if (!KalvFormControlHooks().SkipAutoDisableParent) return;
  for (Component* c : componentList())
    if (auto* b = dynamic_cast<ui::Button*>(c)) KalvFormControlHooks().SkipAutoDisableParent(b);
}

void TKalvForm::EnableBotoane(bool Enabled) {
  if (SkipBotoane || !Botoane) return;
  for (int i = 0; i < Botoane->Count(); ++i)
    if (Control* b = Botoane->GetButton(i)) {
      b->setEnabled(Enabled);
      b->repaint();
    }
}

void TKalvForm::AddOperand(double X) {
  if (SComp && calcAdd()) calcAdd()(SComp, X);
}

bool TKalvForm::CalculatorShown() const {
  // A collapsed bar hides the calculator's buttons with the rest of its controls.
  auto* calc = dynamic_cast<TFrmSmartComp*>(SComp);
  return calc && calc->CompPanel && calc->CompPanel->visible();
}

WinControl* TKalvForm::FirstControl(bool) { return activeControl(); }

void TKalvForm::HandleEnable(bool Enabled) {
  if (!Enabled) FocusButton = nullptr;
  if (!Botoane || Botoane->Count() == 0 || SkipBotoane) return;
  for (int i = 0; i < Botoane->Count(); ++i) {
    Control* b = Botoane->GetButton(i);
    if (!b || !pf::rtl::Component::fromId(pf::rtl::objectId(b))) continue;
    try {
      if (!Enabled) {
        Botoane->SetEnabled(i, b->enabled());
        if (auto* w = dynamic_cast<WinControl*>(b); w && w->focused()) FocusButton = b;
        b->setEnabled(false);
      } else {
        b->setEnabled(Botoane->GetEnabled(i));
      }
      b->repaint();
    } catch (...) {
    }
  }
  if (Enabled && FocusButton)
    if (auto* w = dynamic_cast<WinControl*>(FocusButton); w && w->canFocus()) w->setFocus();
}

void TKalvForm::HandleSetCursor(Message& m) {
  const auto mouseMsg = static_cast<std::uint32_t>(ui::hiWord(m.lParam));
  if (mouseMsg == ui::WM_RBUTTONDOWN) {
    try {
      // The press's own point: the control under the mouse answers the hit test, so the form's last hit test
      // may be an older point. It is posted as it is; moved by a screen width it would lie off the screen.
      const pf::rtl::Point p = ui::cursorPos();
      if (Form* af = ui::screen().activeForm()) ui::postMessage(af, WM_KALV_RIGHTCLICK, p.x, p.y);
    } catch (...) {
    }
  } else if (mouseMsg == ui::WM_LBUTTONDOWN && FBackgroundMoveEnabled) {
    const pf::rtl::Point p = LastMousePoint();
    const std::intptr_t packed = ui::makeLParam(p.x, p.y);
    Form* af = ui::screen().activeForm();
    if (perform(ui::WM_NCHITTEST, 0, packed) == ui::HTCAPTION && af) ui::postMessage(af, WM_KALV_RIGHTCLICK, 0, packed);
    Control* previous = Control::mouseCapture();
    FForegroundHandle = previous && previous->isWindowed() ? static_cast<WinControl*>(previous)->handle() : 0;
    if (af) af->setCapture();
  }
  Form::wndProc(m);
}

namespace {
pf::rtl::Point lastMouse{};
}

std::function<bool(pf::ui::Form* Active, bool Right)>& ListDialogClickHook() {
  static std::function<bool(pf::ui::Form*, bool)> hook;
  return hook;
}

bool ListDialogClosesOnOutsideClick(pf::ui::Form* Active, bool Right) {
  const auto& hook = ListDialogClickHook();
  return Active && hook && hook(Active, Right);
}

// The platform reports the mouse's screen point with each hit test; the last one is where a click happened.
pf::rtl::Point LastMousePoint() { return lastMouse; }

void TKalvForm::wndProc(Message& m) {
  switch (m.msg) {
    case ui::WM_NCHITTEST:
      lastMouse = {ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)};
      break;
    case ui::WM_SETCURSOR:
      if (static_cast<std::uint32_t>(ui::hiWord(m.lParam)) == ui::WM_RBUTTONDOWN) {
        Form* af = ui::screen().activeForm();
        if (auto* mf = dynamic_cast<TKalvMessageForm*>(af)) {
          ui::postMessage(mf, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
          m.result = -1;
          return;
        }
        if (ListDialogClosesOnOutsideClick(af, true)) {
          ui::postMessage(af, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
          m.result = -1;
          return;
        }
      }
      HandleSetCursor(m);
      return;
    case ui::WM_ACTIVATE:
      if (visible() && ui::loWord(m.wParam) != ui::WA_INACTIVE) Activated = true;
      break;
    case ui::WM_ENABLE:
      Form::wndProc(m);
      HandleEnable(m.wParam != 0);
      return;
    case ui::WM_PAINT: {
      const std::int64_t stamp = PerfStamp();
      if (m.wParam != 0) {
        Form::wndProc(m);
        PerfStop("form.WM_PAINT.cu DC", stamp);
      } else {
        FInSysPaint = true;
        FPrintDone = false;
        Form::wndProc(m);
        FInSysPaint = false;
        PerfStop("form.WM_PAINT", stamp);
      }
      return;
    }
    case ui::CM_ENTER:
      bringToFront();
      break;
    default:
      break;
  }
  Form::wndProc(m);
}

void TKalvForm::doShow() {
  GetButtons();
  Form::doShow();
  kvz::MatchNativeFieldsToForm(this);
  if (!dynamic_cast<TKalvTitleForm*>(this)) ApplyDwmFrame();
  if (g_TestMode && tag() != 999 && caption().find("**ZuzazOdUr") == std::string::npos)
    setCaption(caption() + "**ZuzazOdUr");
  ShowStart = pf::rtl::now();
  IsTransparent = false;
  if (FTransparentMode) DoTransparent();
  bringToFront();
  if (g_TestMode && g_RecorderLines && !KV_SkipWiz) {
    std::string cap = caption();
    const std::size_t p = cap.find("**ZuzazOdUr");
    if (p != std::string::npos) cap.erase(p, 11 + 255);
    // Quotes are doubled so that the replay reads the caption back as it was.
    if (g_Recording)
      g_RecorderLines->add("  WaitFor(" + RecorderFormPath(this) + ",'" + name() + "', '" +
                           pf::rtl::stringReplace(cap, "'", "''") + "');");
    else
      g_RecorderLines->add(cap);
  }
}

void TKalvForm::doClose(ui::CloseAction& action) { Form::doClose(action); }

void TKalvForm::DoTransparent() {
  IsTransparent = true;
  const int l = (width() - clientWidth()) / 2;
  const int t = (height() - clientHeight()) - l;
  ui::Region rgn = ui::Region::combine(ui::Region::rect(Rect(0, 0, width(), height())),
                                       ui::Region::rect(Rect(l, t, l + clientWidth(), t + clientHeight())),
                                       ui::rcDiff);
  for (Control* c : controls_)
    if (c->visible()) rgn = ui::Region::combine(rgn, ui::Region::rect(c->boundsRect()).offset(l, t), ui::rcOr);
  setWindowRgn(&rgn);
  invalidate();
}

void TKalvForm::DoOpac() {
  if (!IsTransparent) return;
  setWindowRgn(nullptr);
  IsTransparent = false;
  invalidate();
}

void TKalvForm::CreateTransparentPanel(bool withShow) {
  if (!BackGroundPanel) BackGroundPanel = new TKalvTransparentPanel(this);
  BackGroundPanel->setVisible(false);
  BackGroundPanel->setParent(this);
  BackGroundPanel->setBounds(0, 0, width(), height());
  BackGroundPanel->SetBlendColor(pf::rtl::clBlack);
  BackGroundPanel->SetBlendAlpha(150);
  if (Control::mouseCapture()) Control::mouseCapture()->releaseCapture();
  BackGroundPanel->ClearBackground();
  BackGroundPanel->CaptureBackground();
  if (withShow) {
    BackGroundPanel->setVisible(true);
    BackGroundPanel->bringToFront();
  }
}

void TKalvForm::ShowTransparentPanel() {
  if (BackGroundPanel) {
    BackGroundPanel->setVisible(true);
    BackGroundPanel->bringToFront();
  }
}

void TKalvForm::HideTransparentPanel() {
  if (BackGroundPanel) BackGroundPanel->setVisible(false);
}

void TKalvForm::ApplyDwmFrame() {
  if (hasState(pf::rtl::csDestroying) || hasState(pf::rtl::csDesigning) || !handleAllocated() || parent()) return;
  const Color back = ui::toRGB(color());
  kvz::SetDwmRoundCorners(handle(), kvz::MixColor(back, 0, 38), kvz::IsModernLook() && windowState() != ui::wsMaximized);
  kvz::SetDwmCaptionColor(handle(), back, kvz::IsModernLook());
}

void TKalvForm::PaintSizeGrip(ui::Canvas& c) {
  if (hasState(pf::rtl::csDesigning) || borderStyle() != ui::bsSizeable || windowState() != ui::wsNormal || parent() ||
      !kvz::IsModernLook())
    return;
  const Rect nc = ncMargins();
  const int W = width(), H = height();
  const int rw = nc.right - 1, bw = nc.bottom - 1;
  if (rw < 3 || bw < 3) return;
  const double s = pixelsPerInch() / 96.0;
  const double d = std::max(2.0, 0.6 * rw);
  const int N = static_cast<int>(8 * s + 2 * 5 * s + d) + 3;
  if (W < 2 * N || H < 2 * N) return;
  const Color back = ui::toRGB(color());
  const Color dot = kvz::MixColor(back, kvz::GetTextColorFor(back), 42);
  kvz::TMdSurface surf(N, N, back);
  const double bottomMid = H - nc.bottom / 2.0, rightMid = W - nc.right / 2.0;
  for (int i = 0; i < 3; ++i) {
    surf.Dot(W - 8 * s - 5 * s * i - (W - N), bottomMid - (H - N), d / 2, dot);
    surf.Dot(rightMid - (W - N), H - 8 * s - 5 * s * i - (H - N), d / 2, dot);
  }
  kvz::CommitSurface(surf, c, W - N, H - N);
}

// ---------------------------------------------------------------------------------------------------------------

void TKalvPaintedForm::paint() {
  if (MustPaint) {
    // Every second pixel white over the form colour.
    ui::Bitmap pattern(8, 8);
    const Color back = ui::toRGB(color());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.canvas().setPixel(x, y, (x + y) % 2 == 0 ? back : 0xFFFFFF);
    canvas().brush().setBitmap(&pattern);
    canvas().fillRect(Rect(0, 0, clientWidth(), clientHeight()));
    canvas().brush().setBitmap(nullptr);
    canvas().brush().setStyle(ui::bsSolid);
  }
  TKalvForm::paint();
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvTitleForm

Component* TKalvTitleForm::ChooseOwner(Component* AOwner) {
  if (!ui::Application::exists()) return AOwner;
  ui::Application& app = ui::application();
  if (AOwner && AOwner != &app) return AOwner;
  if (Form* mf = app.mainForm(); mf && mf->visible()) return mf;
  return &app;
}

TKalvTitleForm::TKalvTitleForm(Component* AOwner) : TKalvPaintedForm(AOwner) {
  addPaintHook([this](ui::Canvas& c, ui::PaintStage stage, const Rect&) {
    if (stage == ui::PaintStage::Client) DrawFrame(c);
  });
  setKeyPreview(true);
  setDoubleBuffered(true);
  setPopupMode(ui::pmAuto);
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top();
  BufLeft = left();
}

void TKalvTitleForm::loaded() {
  TKalvForm::loaded();
  if (color() == pf::rtl::clDefault) setColor(0x909090);
  EnsureStripAndLabel();
  kvz::AttachModernHooks(this);
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top();
  BufLeft = left();
}

void TKalvTitleForm::EnsureStripAndLabel() {
  for (Component* c : componentList()) {
    if (FTitleBar && FLabelInfo) break;
    if (auto* tb = dynamic_cast<TKalvTitleBar*>(c); tb && !FTitleBar) FTitleBar = tb;
    else if (c->name() == "FmtLabelInfo1" && !FLabelInfo) FLabelInfo = dynamic_cast<Control*>(c);
  }
  if (!FTitleBar) CreateTitleBar();
  if (!FLabelInfo) CreateLabelInfo();
}

void TKalvTitleForm::CreateTitleBar() {
  FTitleBar = new TKalvTitleBar(this);
  FTitleBar->setParent(this);
  FTitleBar->setName("KalvTitleBar1");
  FTitleBar->SetGrayed(false);
  FTitleBar->SetTitleColor(0xFFFFFF);
  FTitleBar->SetCaption(caption());
}

void TKalvTitleForm::CreateLabelInfo() {
  FLabelInfo = infoLabelFactory() ? infoLabelFactory()(this) : new ui::Label(this);
  // Right-aligned over the title strip, and transparent: an empty label leaves no patch on the form.
  if (auto* l = dynamic_cast<ui::Label*>(FLabelInfo)) {
    l->setAlignment(ui::taRightJustify);
    l->setTransparent(true);
  }
  FLabelInfo->setName("FmtLabelInfo1");
  FLabelInfo->setAutoSize(true);
  FLabelInfo->setLeft(60);
  FLabelInfo->setParent(this);
  FLabelInfo->setHeight(18);
  FLabelInfo->setAnchors(ui::akLeft | ui::akTop | ui::akRight);
  FLabelInfo->setTop(static_cast<int>(std::lround(pixelsPerInch() * 5 / 96.0)));
  FLabelInfo->setCaption("");
  FLabelInfo->font().setCharset(ui::DEFAULT_CHARSET);
  FLabelInfo->font().setColor(0xFFFFFF);
  FLabelInfo->font().setHeight(-11);
  FLabelInfo->font().setName("Segoe UI");
  FLabelInfo->font().setStyle(0);
  FLabelInfo->setParentFont(false);
}

void TKalvTitleForm::SetCaption(const std::string& Value) {
  if (FTitleBar) FTitleBar->SetCaption(Value);
}
std::string TKalvTitleForm::GetCaption() const { return FTitleBar ? FTitleBar->Caption() : std::string(); }

void TKalvTitleForm::SetVisibleTitleBar(bool v) {
  if (v == FVisibleTitleBar) return;
  FVisibleTitleBar = v;
  if (FTitleBar) FTitleBar->setVisible(v);
}

void TKalvTitleForm::SetVisibleLabelInfo(bool v) {
  if (v == FVisibleLabelInfo) return;
  FVisibleLabelInfo = v;
  if (FLabelInfo) FLabelInfo->setVisible(v);
}

TKalvCustomizer* TKalvTitleForm::GetCustomizer(int Index) const { return CustomizerAt(FCustomizers, Index); }
void TKalvTitleForm::AddCustomizer(TKalvCustomizer* C) { AddCustomizerTo(FCustomizers, C); }
void TKalvTitleForm::RemoveCustomizer(TKalvCustomizer* C) { RemoveCustomizerFrom(FCustomizers, C); }
void TKalvTitleForm::RemoveAll(bool FreeOnRemove) { RemoveAllCustomizers(FCustomizers, FreeOnRemove); }

void TKalvTitleForm::RunCustomizers() {
  for (TKalvCustomizer* c : std::vector<TKalvCustomizer*>(FCustomizers)) c->Customize(this);
}

void TKalvTitleForm::SetCommonInfo() {
  if (g_ClearDocumentContext) g_ClearDocumentContext();
  SetCurrentEditForm(this);
}

void TKalvTitleForm::DoMouse(Component*, ui::MouseButton, ui::ShiftState) {}

void TKalvTitleForm::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  TKalvPaintedForm::mouseDown(b, s, x, y);
  if (ui::inputGoesOn()) DoMouse(this, b, s);
}

bool TKalvTitleForm::FrameSuppressed() const {
  return tag() == 1234 || dynamic_cast<const TKalvMessageForm*>(this) || className() == "TMessageForm";
}

void TKalvTitleForm::createParams(ui::CreateParams& params) {
  TKalvPaintedForm::createParams(params);
  if (hasState(pf::rtl::csDesigning)) return;
  params.style &= ~(ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX | ui::WS_SYSMENU | ui::WS_CAPTION | ui::WS_VSCROLL |
                    ui::WS_HSCROLL | ui::WS_DLGFRAME);
  params.style |= ui::WS_MINIMIZEBOX;
  if (FTitleBar) FTitleBar->setVisible(FVisibleTitleBar);
  if (FLabelInfo) FLabelInfo->setVisible(FVisibleLabelInfo);
}

void TKalvTitleForm::createWnd() {
  TKalvPaintedForm::createWnd();
  FRoundRgnOn = false;
  FRoundRgnR = 0;
  FClassicFrame = false;
  UpdateFrame();
}

void TKalvTitleForm::UpdateFrame() {
  if (hasState(pf::rtl::csDesigning) || !handleAllocated()) return;
  if (parent()) UpdateRoundCorners();
  else {
    CheckClassicFrame();
    ApplyDwmFrame();
  }
}

void TKalvTitleForm::CheckClassicFrame() {
  FClassicFrame = false;
  if (!kvz::IsWindows11Look() && !hasState(pf::rtl::csDesigning) && handleAllocated() &&
      borderStyle() == ui::bsSizeable && !parent() && !FrameSuppressed())
    FClassicFrame = kvz::DisableDwmNcRendering(handle());
}

void TKalvTitleForm::UpdateRoundCorners() {
  if (tag() == 1234 || hasState(pf::rtl::csDesigning) || !handleAllocated()) return;
  bool on = parent() && kvz::IsModernLook();
  if (on) {
    const Rect pr = parent()->clientRect();
    const bool fills = windowState() == ui::wsMaximized || align() == ui::alClient ||
                       (width() >= pr.width() && height() >= pr.height());
    on = !fills;
  }
  int r = 0;
  if (on) {
    r = kvz::ResolveRadiusToken(-6) * pixelsPerInch() / 96;
    // A window with a system frame keeps the corner inside it; our forms draw their own frame in the client area.
    if (const int frame = width() - clientWidth(); frame > 0) r = std::min(r, frame / 2);
    on = r > 1;
    if (!on) r = 0;
  }
  if (on == FRoundRgnOn && r == FRoundRgnR) return;
  FRoundRgnOn = on;
  FRoundRgnR = r;
  invalidate();
}

void TKalvTitleForm::DrawFrame(ui::Canvas& c) {
  if (FrameSuppressed()) return;
  const Rect nc = ncMargins();
  const int a = FClassicFrame ? std::min({nc.left, nc.top, nc.right, nc.bottom}) : 0;
  // Without a system frame (no desktop window manager draws one here) the form draws its own border:
  // the outermost ring darker, the inner rings (inside the frame band) in the form colour.
  const int W = width(), H = height();
  const Color back = ui::toRGB(color());
  const int rings = std::max(a - 1, 0);
  for (int i = 0; i <= rings; ++i) {
    c.brush().setColor(i == 0 ? (kvz::IsModernLook() ? kvz::MixColor(back, 0, 38) : 0x404040) : back);
    c.frameRect(Rect(i, i, W - i, H - i));
  }
  if (FRoundRgnOn) DrawRoundCorners(c);
}

kvz::PixelImage TKalvTitleForm::FillParentBackground(int X0, int Y0, int R) const {
  kvz::PixelImage back(R, R);
  for (int j = 0; j < R; ++j) back.fillRect(Rect(0, j, R, j + 1), kvz::ParentBackgroundAt(parent(), top() + Y0 + j));
  (void)X0;
  return back;
}

void TKalvTitleForm::DrawRoundCorners(ui::Canvas& c) {
  const int R = FRoundRgnR;
  if (R < 2 || !parent() || !parent()->handleAllocated()) return;
  const int W = width(), H = height();
  const Color edge = kvz::MixColor(ui::toRGB(color()), 0, 38);
  struct Corner {
    int x0, y0;
    kvz::TMdCorner corner;
    Rect square;  // the rounded square 4R wide whose corner coincides with the tile's
  };
  const Corner corners[4] = {{0, 0, kvz::mdTL, Rect(0, 0, 4 * R, 4 * R)},
                             {W - R, 0, kvz::mdTR, Rect(R - 4 * R, 0, R, 4 * R)},
                             {0, H - R, kvz::mdBL, Rect(0, R - 4 * R, 4 * R, R)},
                             {W - R, H - R, kvz::mdBR, Rect(R - 4 * R, R - 4 * R, R, R)}};
  for (const Corner& k : corners) {
    kvz::PixelImage own(R, R);
    c.readPixels(Rect(k.x0, k.y0, k.x0 + R, k.y0 + R), &own.at(0, 0));
    kvz::TMdSurface s(R, R, 0xFFFFFF);
    s.Grab(FillParentBackground(k.x0, k.y0, R), 0, 0);
    kvz::MdClip clip = s.Clip(k.square, R, kvz::mdCorner(k.corner));
    kvz::PixelImage& big = s.Canvas();
    for (int by = 0; by < big.height(); ++by)
      for (int bx = 0; bx < big.width(); ++bx)
        if (big.isVisible(bx, by)) big.at(bx, by) = own.at(bx / kvz::TMdSurface::Factor, by / kvz::TMdSurface::Factor);
    s.Unclip(clip);
    s.Stroke(k.square, R, kvz::mdCorner(k.corner), edge, 1);
    kvz::CommitSurface(s, c, k.x0, k.y0);
  }
}

void TKalvTitleForm::paint() { TKalvPaintedForm::paint(); }

void TKalvTitleForm::PlaceLabelInfo() {
  if (!FLabelInfo) return;
  FLabelInfo->setTop(1);
  FLabelInfo->setAutoSize(true);
  FLabelInfo->setLeft(width() - FLabelInfo->width() - static_cast<int>(std::lround(pixelsPerInch() * 30 / 96.0)));
}

void TKalvTitleForm::wndProc(Message& m) {
  switch (m.msg) {
    case ui::WM_NCHITTEST: {
      TKalvPaintedForm::wndProc(m);
      if ((!g_TouchMode || tag() == 990) && FTitleBar && FTitleBar->visible()) {
        const pf::rtl::Point o = FTitleBar->clientToScreen({0, 0});
        const Rect strip = Rect::fromBounds(o.x + 32, o.y, FTitleBar->width(), FTitleBar->height());
        const pf::rtl::Point p{ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)};
        if (p.x >= strip.left && p.x < strip.right && p.y >= strip.top && p.y < strip.bottom &&
            m.result == ui::HTCLIENT)
          m.result = ui::HTCAPTION;
      }
      return;
    }
    case ui::WM_NCLBUTTONDBLCLK:
      if (m.wParam == ui::HTCAPTION) {
        ui::postMessage(this, ui::WM_SYSCOMMAND, windowState() == ui::wsNormal ? ui::SC_MAXIMIZE : ui::SC_RESTORE, 0);
        m.result = 0;
        return;
      }
      break;
    case ui::WM_GETMINMAXINFO: {
      TKalvPaintedForm::wndProc(m);
      if (auto* mmi = reinterpret_cast<ui::MinMaxInfo*>(m.lParam)) {
        mmi->minTrackSize = {30, 10};
        mmi->maxPosition = {0, 0};
        if (ui::Application::exists())
          if (Form* mf = ui::application().mainForm(); mf && mf != this)
            mmi->maxSize = {mf->width(), mf->height()};
      }
      return;
    }
    case ui::WM_ENABLE:
      TKalvPaintedForm::wndProc(m);
      if (FTitleBar) FTitleBar->SetGrayed(m.wParam == 0);
      if (FLabelInfo) FLabelInfo->repaint();
      RunCustomizers();
      return;
    case ui::WM_SHOWWINDOW:
      TKalvPaintedForm::wndProc(m);
      if (m.wParam) UpdateFrame();
      return;
    case ui::CM_TEXTCHANGED:
      TKalvPaintedForm::wndProc(m);
      SetCaption(caption());
      return;
    case WM_KALV_REFRESHLOOK:
      if (handleAllocated()) UpdateFrame();
      if (tag() != 1234) {
        kvz::AttachModernHooks(this);
        if (ButtonFaceResetHook) ButtonFaceResetHook(this);
        invalidate();
      }
      return;
    case ui::WM_WINDOWPOSCHANGED:
      TKalvPaintedForm::wndProc(m);
      if (parent()) {
        const bool was = FRoundRgnOn;
        UpdateRoundCorners();
        // Moved over another part of the parent: the corners show what now lies behind them.
        if (was && FRoundRgnOn) invalidate();
      } else {
        ApplyDwmFrame();
      }
      return;
    default:
      break;
  }
  TKalvPaintedForm::wndProc(m);
}

void TKalvTitleForm::doShow() {
  TKalvForm::doShow();
  PlaceLabelInfo();
  UpdateFrame();
  kvz::AttachModernHooks(this);
  TraceCronoStep("title", caption());
}

void TKalvTitleForm::doHide() {
  TKalvPaintedForm::doHide();
  if (ParavanFrm) {
    ParavanFrm->setAlphaBlendValue(0);
    ParavanFrm->hide();
    Form* p = ParavanFrm;
    ParavanFrm = nullptr;
    p->release();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvMessageForm

void TKalvMessageForm::SetFontDialog(TFontDialogFn fn) { fontDialog() = std::move(fn); }
void TKalvMessageForm::SetColorDialog(TColorDialogFn fn) { msgColorDialog() = std::move(fn); }

TKalvMessageForm* TKalvMessageForm::CreateNew(Component* AOwner) { return new TKalvMessageForm(AOwner); }

TKalvMessageForm::TKalvMessageForm(Component* AOwner) : TKalvTitleForm(AOwner) {
  CreateTitleBar();
  CreateLabelInfo();
  FTitleBar->setVisible(true);
  FLabelInfo->setVisible(true);
  const Color colours[5] = {0x83CEE7, 0x829CEC, 0x8CD187, 0xD7CA99, 0x000000};
  for (int k = 0; k < 5; ++k) {
    DlgColor[k] = colours[k];
    const int sizes[4] = {0, 11, 8, 7};
    const Color fcol[4] = {0, 0xFFFFFF, 0x000000, 0x000000};
    const int styles[4] = {0, 0, 1, 0};
    for (int i = 1; i <= 3; ++i) {
      DlgFName[k][i] = "Segoe UI";
      DlgFColor[k][i] = fcol[i];
      DlgFSize[k][i] = sizes[i];
      DlgFStyle[k][i] = styles[i];
    }
  }
  FDesignColor = color();
  FDesignColorSet = true;
}

void TKalvMessageForm::InitMsgColors(TMsgDlgType aTip) {
  Tip = aTip;
  const int k = std::clamp(static_cast<int>(aTip), 0, 4);
  std::unique_ptr<pf::rtl::MemIniFile> ini = OpenIniBesideExe("Design");
  if (!ini) return;
  const std::string sec = "KVZ_DESIGN";
  DlgColor[k] = static_cast<Color>(ini->readInteger(sec, "MSG_COLOR_" + std::to_string(k), static_cast<int>(DlgColor[k])));
  for (int i = 1; i <= 3; ++i) {
    const std::string suf = std::to_string(k) + "_" + std::to_string(i);
    DlgFName[k][i] = kvz::ApplyFontPolicy(ini->readString(sec, "MSG_FNAME_" + suf, DlgFName[k][i]));
    DlgFColor[k][i] = static_cast<Color>(ini->readInteger(sec, "MSG_FCOLOR_" + suf, static_cast<int>(DlgFColor[k][i])));
    DlgFSize[k][i] = ini->readInteger(sec, "MSG_FSIZE_" + suf, DlgFSize[k][i]);
    DlgFStyle[k][i] = ini->readInteger(sec, "MSG_FSTYLE_" + suf, DlgFStyle[k][i]);
  }
}

void TKalvMessageForm::GetPartFont(int Part, ui::Font& F) const {
  const int k = std::clamp(static_cast<int>(Tip), 0, 4), i = std::clamp(Part, 1, 3);
  F.setName(DlgFName[k][i]);
  F.setColor(DlgFColor[k][i]);
  F.setSize(DlgFSize[k][i]);
  F.setStyle(DlgFStyle[k][i] == 1 ? ui::FontStyles(ui::fsBold) : ui::FontStyles(0));
}

void TKalvMessageForm::SaveKindSettings() {
  const int k = std::clamp(static_cast<int>(Tip), 0, 4);
  // Design.ini holds what other programs of the folder keep there too: read again and written under the folder's lock.
  try {
    UpdateSharedFile(IniPathBesideExe("Design.ini", true), [&] {
      std::unique_ptr<pf::rtl::MemIniFile> ini = OpenIniBesideExe("Design");
      if (!ini) return;
      const std::string sec = "KVZ_DESIGN";
      ini->writeInteger(sec, "MSG_COLOR_" + std::to_string(k), static_cast<int>(DlgColor[k]));
      for (int i = 1; i <= 3; ++i) {
        const std::string suf = std::to_string(k) + "_" + std::to_string(i);
        ini->writeString(sec, "MSG_FNAME_" + suf, DlgFName[k][i]);
        ini->writeInteger(sec, "MSG_FCOLOR_" + suf, static_cast<int>(DlgFColor[k][i]));
        ini->writeInteger(sec, "MSG_FSIZE_" + suf, DlgFSize[k][i]);
        ini->writeInteger(sec, "MSG_FSTYLE_" + suf, DlgFStyle[k][i]);
      }
      SaveIniFile(*ini);
    });
  } catch (...) {
  }
}

void TKalvMessageForm::DblClick(Component* Sender) {
  const int k = std::clamp(static_cast<int>(Tip), 0, 4);
  if (Sender && Sender == TopPanel) {
    DlgColor[k] = msgColorDialog()(DlgColor[k]);
    for (TKalvPanel* p : {MsgPanel, TopPanel, CaptPanel, BtnPanel})
      if (p) p->setColor(DlgColor[k]);
    if (BottPanel) BottPanel->setColor(kvz::DarkenColor(DlgColor[k], 15));
    SaveKindSettings();
    return;
  }
  int part = 0;
  if (Sender && Sender == CaptPanel) part = 1;
  else if (Sender && Sender == MsgPanel) part = 2;
  else if (Sender && Sender == BottPanel) part = 3;
  if (part == 0 || !fontDialog()) return;
  ui::Font f;
  GetPartFont(part, f);
  if (!fontDialog()(f)) return;
  static_cast<TKalvPanel*>(Sender)->font().assign(f);
  DlgFName[k][part] = f.name();
  DlgFColor[k][part] = f.color();
  DlgFSize[k][part] = f.size();
  DlgFStyle[k][part] = (f.style() & ui::fsBold) ? 1 : 0;
  SaveKindSettings();
  invalidate();
}

int ButtonCount(Form* F) {
  int n = 0;
  for (Component* c : F->componentList())
    if (dynamic_cast<ui::Button*>(c)) ++n;
  return n;
}

ui::Button* LastDefaultButton(Form* F) {
  ui::Button* last = nullptr;
  for (Component* c : F->componentList())
    if (auto* b = dynamic_cast<ui::Button*>(c); b && b->isDefault()) last = b;
  return last;
}

int ClickDefaultButtons(Form* F) {
  int n = 0;
  for (Component* c : std::vector<Component*>(F->componentList()))
    if (auto* b = dynamic_cast<ui::Button*>(c); b && b->isDefault()) {
      b->click();
      ++n;
    }
  return n;
}

void TKalvMessageForm::DoMouse(Component* Sender, ui::MouseButton Button, ui::ShiftState) {
  if (Button == ui::mbRight) {
    ui::clipboard().setAsText(CurrentMess);
    if (kvz::g_SuppressColorPick) ClickDefaultButtons(this);
    return;
  }
  if (!dynamic_cast<ui::Label*>(Sender)) return;
  ui::clipboard().setAsText(CurrentMess);
  ++Clickuri;
  if (Clickuri >= 3) {
    if (ButtonCount(this) < 2) setModalResult(ui::mrIgnore);
    else if (ui::Button* b = LastDefaultButton(this)) b->click();
  }
}

bool PressDialogEnter(Form* F) {
  // The button Enter clicks: the focused button, else the default one.
  if (auto* b = dynamic_cast<ui::Button*>(F->activeControl()); b && b->visible() && b->enabled()) {
    b->click();
    return true;
  }
  if (ui::Button* b = LastDefaultButton(F); b && b->visible() && b->enabled()) {
    b->click();
    return true;
  }
  return false;
}

void TKalvMessageForm::wndProc(Message& m) {
  if (m.msg == WM_KALV_RIGHTCLICK) {
    ui::postMessage(this, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    return;
  }
  if (m.msg == ui::WM_KEYDOWN && m.wParam == ui::VK_RETURN && PressDialogEnter(this)) return;
  TKalvTitleForm::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------
// Form class colours

namespace {

struct ColourCache {
  std::map<std::string, Color> byClass;  // upper-case class names
};
ColourCache& colourCache() {
  static ColourCache c;
  return c;
}

bool standardColorIdent(const std::string& ident, Color& out) {
  static const std::map<std::string, Color> names = {
      {"CLBLACK", 0x000000},  {"CLMAROON", 0x000080}, {"CLGREEN", 0x008000},  {"CLOLIVE", 0x008080},
      {"CLNAVY", 0x800000},   {"CLPURPLE", 0x800080}, {"CLTEAL", 0x808000},   {"CLGRAY", 0x808080},
      {"CLSILVER", 0xC0C0C0}, {"CLRED", 0x0000FF},    {"CLLIME", 0x00FF00},   {"CLYELLOW", 0x00FFFF},
      {"CLBLUE", 0xFF0000},   {"CLFUCHSIA", 0xFF00FF}, {"CLAQUA", 0xFFFF00},  {"CLWHITE", 0xFFFFFF},
      {"CLBTNFACE", pf::rtl::clBtnFace}, {"CLWINDOW", pf::rtl::clWindow}, {"CLNONE", pf::rtl::clNone},
      {"CLDEFAULT", pf::rtl::clDefault}, {"CLSKYBLUE", 0xF0CAA6}, {"CLCREAM", 0xF0FBFF},
      {"CLMONEYGREEN", 0xC0DCC0}, {"CLMEDGRAY", 0xA4A0A0}};
  auto it = names.find(pf::rtl::upperCase(ident));
  if (it == names.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

Color DesignColorOfClass(const std::string& FormClass) {
  if (FormClass.empty()) return pf::rtl::clNone;
  // A form class known to the registry, or one whose form description exists before its unit registered it.
  const pf::rtl::ClassInfo* ci = pf::rtl::getClass(FormClass);
  if (ci ? !ci->inheritsFrom("TForm") : !pf::rtl::findDescription(FormClass)) return pf::rtl::clNone;
  const std::string key = pf::rtl::upperCase(FormClass);
  auto& cache = colourCache().byClass;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  Color colour = pf::rtl::clBtnFace;
  bool cacheable = true;
  try {
    if (auto v = pf::rtl::designPropOfClass(FormClass, "Color")) {
      std::string t = pf::rtl::trim(*v);
      if (!t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '$')) {
        colour = static_cast<Color>(t[0] == '$' ? std::stoll(t.substr(1), nullptr, 16) : std::stoll(t));
      } else if (!standardColorIdent(t, colour)) {
        Color fc = 0;
        if (kvz::IdentToFrameworkColor(t, fc)) {
          colour = fc;
          cacheable = false;
        } else {
          colour = pf::rtl::clNone;
        }
      }
    }
  } catch (...) {
  }
  if (colour == pf::rtl::clBtnFace || colour == 0x909090) colour = pf::rtl::clGray;
  if (cacheable) cache[key] = colour;
  return colour;
}

void ClearDesignColorCache() { colourCache().byClass.clear(); }

Color ReadFormClassColor(const std::string& FormClass) {
  if (FormClass.empty()) return pf::rtl::clNone;
  const std::string v = pf::rtl::trim(ReadPlainIniBesideExe("KVZ_FORMS_COLOR", FormClass, "DESIGN.INI"));
  if (v.empty()) return pf::rtl::clNone;
  if (pf::rtl::sameText(v, "D")) return DesignColorOfClass(FormClass);
  try {
    std::size_t used = 0;
    const long long n = std::stoll(v, &used);
    if (used != v.size()) return pf::rtl::clNone;
    return static_cast<Color>(n);
  } catch (...) {
    return pf::rtl::clNone;
  }
}

Color FormClassColor(const std::string& FormClass) {
  const Color c = ReadFormClassColor(FormClass);
  return c == pf::rtl::clNone ? DesignColorOfClass(FormClass) : c;
}

void SaveFormClassColor(const std::string& FormClass, Color Colour) {
  if (FormClass.empty() || Colour == pf::rtl::clNone) return;
  const Color design = DesignColorOfClass(FormClass);
  const std::string text = design != pf::rtl::clNone && ui::toRGB(design) == ui::toRGB(Colour)
                               ? std::string("D")
                               : std::to_string(static_cast<long long>(Colour));
  if (ReadPlainIniBesideExe("KVZ_FORMS_COLOR", FormClass, "DESIGN.INI") != text)
    WriteIniBesideExe("KVZ_FORMS_COLOR", FormClass, text, "DESIGN.INI");
  kvz::AddProtectedColor(Colour);
}

void SetRecolorSearchForms(std::function<void(const std::string&, Color)> fn) { recolorSearch() = std::move(fn); }

void RecolorSearchForms(const std::string& EditClass, Color Colour) {
  if (recolorSearch()) recolorSearch()(EditClass, Colour);
}

// ---------------------------------------------------------------------------------------------------------------

void RegisterKalvForms() {
  using pf::rtl::PropKind;
  RegisterKalvPanels();
  RegisterKalvTitle();
  PF_CLASS(TKalvForm, Form)
      .prop("DynamicWidth", PropKind::Bool, &TKalvForm::DynamicWidth, &TKalvForm::SetDynamicWidth)
      .prop("TransparentMode", PropKind::Bool, &TKalvForm::TransparentMode, &TKalvForm::SetTransparentMode);
  PF_CLASS(TKalvPaintedForm, TKalvForm);
  PF_CLASS(TKalvTitleForm, TKalvPaintedForm)
      .prop("VisibleTitleBar", PropKind::Bool, &TKalvTitleForm::VisibleTitleBar, &TKalvTitleForm::SetVisibleTitleBar)
      .prop("VisibleLabelInfo", PropKind::Bool, &TKalvTitleForm::VisibleLabelInfo,
            &TKalvTitleForm::SetVisibleLabelInfo);
  PF_CLASS(TKalvMessageForm, TKalvTitleForm);
}
