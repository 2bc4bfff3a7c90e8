#include "designer/KalvDBEditForm.h"

#include <cmath>
#include <limits>

#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBRecorder.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/messages.h"
#include "forms/KalvActives.h"
#include "services/KalvCalcForm.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvPerf.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslateControl.h"

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::Component;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------
// Names and placement

std::string EditFormSelfName(const std::string& Name) {
  const std::size_t p = Name.find('_');
  if (p == std::string::npos || p == 0) return Name;
  return Name.substr(0, p);
}

std::string EditFormSaveName(const std::string& Name, std::intptr_t Tag) {
  if (Tag < std::numeric_limits<std::int32_t>::min() || Tag > std::numeric_limits<std::int32_t>::max())
    throw pf::rtl::ERangeError();
  const std::int64_t number = (Tag >= 500 && Tag <= 506) ? 0 : static_cast<std::int64_t>(Tag);
  return EditFormSelfName(Name) + "_" + pf::rtl::intToStr(number);
}

int EditFormDefaultLeft(int MainLeft, int MainWidth, int Width) { return (MainLeft + MainWidth - Width) / 2; }

int EditFormDefaultTop(int PixelsPerInch) {
  return static_cast<int>(std::lround(PixelsPerInch * 120.0 / 96.0));
}

void KeepEditFormOnScreen(int& Left, int& Top, int Width, int Height, int ScreenHeight, bool HasMainForm,
                          int MainRight) {
  if (Top + Height > ScreenHeight) Top = std::max(0, ScreenHeight - Height);
  if (HasMainForm && Left + Width > MainRight) Left = std::max(0, MainRight - Width);
}

int EditFormLeftOnMainMonitor(int Left, int MainLeft, int MainWidth, int ScreenWidth) {
  if (MainLeft <= Left && Left < MainLeft + MainWidth) return Left;
  if (MainLeft < 0) return Left + MainLeft;
  if (Left < 0) return Left + ScreenWidth;
  if (MainLeft < ScreenWidth) return Left - ScreenWidth;
  return Left + ScreenWidth;
}

Rect EditFormEnlargedBounds(bool OwnedByMainWindow, int OwnerTop, int OwnerHeight, int ScreenWidth,
                            int ScreenHeight) {
  int T = 0, B = ScreenHeight;
  if (OwnedByMainWindow) {
    T = OwnerTop + 45;
    B = OwnerTop + OwnerHeight - 22;
  }
  return Rect(0, T, ScreenWidth, B);
}

std::string RecorderFolderName(const std::string& FormName, const std::string& Caption) {
  std::string letters;
  for (char c : Caption)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
  return FormName + "_" + letters;
}

TKalvDBEditFormHooks& EditFormHooks() {
  static TKalvDBEditFormHooks hooks;
  return hooks;
}

TKalvDBEditForm* CurrentEditForm() { return dynamic_cast<TKalvDBEditForm*>(g_CurrentEditForm); }

// ---------------------------------------------------------------------------------------------------------------
// TKalvDBLocalNotPersistentDataSource

TKalvDBLocalNotPersistentDataSource::TKalvDBLocalNotPersistentDataSource(Component* AOwner)
    : pf::db::DataSource(AOwner) {}

TKalvDBEditForm* TKalvDBLocalNotPersistentDataSource::EditOwner() const {
  return dynamic_cast<TKalvDBEditForm*>(owner());
}

void TKalvDBLocalNotPersistentDataSource::SetOnRecordChanged(pf::rtl::NotifyEvent E) {
  onRecordChanged = E;
  if (auto* f = EditOwner()) f->SetOnRecordChanged(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnStateChange(pf::rtl::NotifyEvent E) {
  onStateChange = E;
  if (auto* f = EditOwner()) f->SetOnStateChange(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnDataChange(pf::db::DataChangeEvent E) {
  onDataChange = E;
  if (auto* f = EditOwner()) f->SetOnDataChange(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnUpdateData(pf::rtl::NotifyEvent E) {
  onUpdateData = E;
  if (auto* f = EditOwner()) f->SetOnUpdateData(E);
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnRecordChanged() const {
  auto* f = EditOwner();
  return f ? f->OnRecordChanged() : onRecordChanged;
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnStateChange() const {
  auto* f = EditOwner();
  return f ? f->OnStateChange() : onStateChange;
}
const pf::db::DataChangeEvent& TKalvDBLocalNotPersistentDataSource::GetOnDataChange() const {
  auto* f = EditOwner();
  return f ? f->OnDataChange() : onDataChange;
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnUpdateData() const {
  auto* f = EditOwner();
  return f ? f->OnUpdateData() : onUpdateData;
}

void TKalvDBLocalNotPersistentDataSource::doStateChange() { GetOnStateChange()(this); }
void TKalvDBLocalNotPersistentDataSource::doDataChange(pf::db::Field* field) {
  GetOnDataChange()(this, field);
  if (!field) GetOnRecordChanged()(this);
}
void TKalvDBLocalNotPersistentDataSource::doUpdateData() { GetOnUpdateData()(this); }

// ---------------------------------------------------------------------------------------------------------------
// Construction and life

TKalvDBEditForm::TKalvDBEditForm(Component* AOwner) : TKalvTitleForm(AOwner) {
  FEventProxy = new TNotPersistentEventProxy(this);
  FEventProxy->setName("TMP_EventProxy");
  FEventProxy->freeNotification(this);
  FMainSource = new TKalvDBLocalNotPersistentDataSource(this);
  FMainSource->setName("BaseDS");
  FMainSource->freeNotification(this);
  FMainSource->setAutoEdit(false);
  FEventProxy->DataSource = FMainSource;
  IsColorForm = true;
  font().setHeight(-11);
}

void TKalvDBEditForm::loaded() {
  TKalvTitleForm::loaded();
  if (FSetUp) return;
  FSetUp = true;
  // The events a form description gave the data source become the form's.
  if (FMainSource->onStateChange && !FOnStateChange) FOnStateChange = FMainSource->onStateChange;
  if (FMainSource->onDataChange && !FOnDataChange) FOnDataChange = FMainSource->onDataChange;
  if (FMainSource->onUpdateData && !FOnUpdateData) FOnUpdateData = FMainSource->onUpdateData;
  if (FMainSource->onRecordChanged && !FOnRecordChanged) FOnRecordChanged = FMainSource->onRecordChanged;
  if (BeingDesigned()) return;
  if (TitleBar()) {
    if (TitleBar()->IconStyle() == isMain) TitleBar()->setHeight(46);
    TitleBar()->EditForm = this;
  }
  SetUpRecorderPanel();
  CreateCalculator();
  SkipChangeColors = false;
}

void TKalvDBEditForm::SetUpRecorderPanel() {
  HideWiz = true;
  RecPanel = new ui::Panel(this);
  RecPanel->setParent(this);
  RecPanel->setVisible(false);
  RecPanel->setBevelOuter(ui::bvNone);
  RecPanel->setBevelInner(ui::bvNone);
  RecPanel->setBorderWidth(3);
  if (TitleBar()) RecPanel->setBounds(TitleBar()->left(), TitleBar()->top(), TitleBar()->width(), TitleBar()->height());
  auto makeButton = [this](const std::string& Hint, const std::string& Caption, void (TKalvDBEditForm::*Click)(Component*)) {
    auto* b = new TKalvTouchButton(this, mkCustom);
    b->FaraAddWiz = true;
    b->setParent(RecPanel);
    b->setWidth(200);
    b->setAlign(ui::alRight);
    b->setShowHint(true);
    b->setTabOrder(3);
    b->setTabStop(false);
    b->setModalResult(0);
    b->setColor(pf::rtl::clWhite);
    b->setHint(Hint);
    b->SetCaption(Caption);
    b->onClick = pf::rtl::NotifyEvent::bind(this, Click);
    b->setVisible(false);
    return b;
  };
  BRecord = makeButton("STOP WIZZARD RECORD#< F7 >", "STOP RecordMode", &TKalvDBEditForm::BRecordClick);
  BWizzard = makeButton("STOP WIZZARD PLAY#< F8 >", "STOP PlayMode", &TKalvDBEditForm::BWizzardClick);
}

void TKalvDBEditForm::CreateCalculator() {
  const std::intptr_t t = tag();
  if (!DynamicWidth() || borderStyle() != ui::bsSizeable || formStyle() == ui::fsStayOnTop || t == 990 || t == 991 ||
      t < 0)
    return;
  auto* calc = new TFrmSmartComp(this);
  FCalcForm = calc;
  SComp = calc;
  if (calc->CompPanel) {
    FCalcPanel = calc->CompPanel;
    FCalcPanel->setParent(this);
    FCalcPanel->setTop(5);
    FCalcPanel->setVisible(false);
  }
}

TKalvDBEditForm::~TKalvDBEditForm() {
  DSDesignList.clear();
  if (FSearchForm && EditFormHooks().ForgetEditForm) {
    try {
      EditFormHooks().ForgetEditForm(FSearchForm, this);
    } catch (...) {
    }
  }
  if (FAccelObj) {
    // A recording still running when the form goes is kept, without showing a window.
    if (KV_RecordMODE) SaveRecordingSilently();
    FAccelObj.reset();
  }
  ForgetCurrentEditForm(this);
}

void TKalvDBEditForm::notification(Component* c, pf::rtl::Operation op) {
  TKalvTitleForm::notification(c, op);
  if (op != pf::rtl::opRemove) return;
  if (c == FMainSource) FMainSource = nullptr;
  if (c == FEventProxy) FEventProxy = nullptr;
  if (c == RecPanel) RecPanel = nullptr;
  if (c == BRecord) BRecord = nullptr;
  if (c == BWizzard) BWizzard = nullptr;
  if (c == FAccelPanel) FAccelPanel = nullptr;
  if (c == FSearchForm) FSearchForm = nullptr;
  if (c == FCalcForm) FCalcForm = nullptr, FCalcPanel = nullptr, SComp = nullptr;
}

void TKalvDBEditForm::SetOnRecordChanged(pf::rtl::NotifyEvent E) { FOnRecordChanged = std::move(E); }
void TKalvDBEditForm::SetOnStateChange(pf::rtl::NotifyEvent E) { FOnStateChange = std::move(E); }
void TKalvDBEditForm::SetOnDataChange(pf::db::DataChangeEvent E) { FOnDataChange = std::move(E); }
void TKalvDBEditForm::SetOnUpdateData(pf::rtl::NotifyEvent E) { FOnUpdateData = std::move(E); }

TKalvDBNetState TKalvDBEditForm::GetNetState() const {
  if (!FSearchForm || !EditFormHooks().NetState) return dsNetInactive;
  return EditFormHooks().NetState(FSearchForm);
}

// ---------------------------------------------------------------------------------------------------------------
// Window-state helpers

void TKalvDBEditForm::SaveString(const std::string& Name, const std::string& Value) {
  if (CurrentWriter) CurrentWriter->WriteProperty(KeySaveName, Name, Value);
}

void TKalvDBEditForm::SaveInteger(const std::string& Name, std::int32_t Value, std::int32_t DefValue) {
  if (Value == DefValue && DefValue != -1) return;
  SaveString(Name, pf::rtl::intToStr(Value));
}

void TKalvDBEditForm::SaveBoolean(const std::string& Name, bool Value) { SaveString(Name, Value ? "-1" : "0"); }

void TKalvDBEditForm::SaveDate(const std::string& Name, pf::rtl::DateTime Value) {
  SaveString(Name, pf::rtl::dateToStr(Value));
}

std::string TKalvDBEditForm::LoadString(const std::string& Name, const std::string& DefVal) {
  std::string v;
  if (CurrentReader) CurrentReader->ReadProperty(KeySaveName, Name, v);
  return v.empty() ? DefVal : v;
}

std::int32_t TKalvDBEditForm::LoadInteger(const std::string& Name, std::int32_t DefVal) {
  const std::string v = LoadString(Name, "");
  if (v.empty()) return DefVal;
  const std::int32_t n = pf::rtl::strToInt(v);
  ++LoadedCount;
  return n;
}

bool TKalvDBEditForm::LoadBoolean(const std::string& Name, bool DefVal) {
  return pf::rtl::strToBool(LoadString(Name, DefVal ? "-1" : "0"));
}

pf::rtl::DateTime TKalvDBEditForm::LoadDate(const std::string& Name, pf::rtl::DateTime DefVal) {
  return pf::rtl::strToDate(LoadString(Name, pf::rtl::dateToStr(DefVal)));
}

void TKalvDBEditForm::ReadObj(IKalvReader* Reader) {
  if (g_TestMode || g_DesignMode || SaveName.empty()) return;
  CurrentReader = Reader;
  try {
    ReadMasterObj();
    ReadChild();
  } catch (...) {
    // A value that does not convert stops the reading there; the form keeps the rest as it was.
  }
  CurrentReader = nullptr;
}

void TKalvDBEditForm::WriteObj(IKalvWriter* Writer) {
  if (g_TestMode || g_DesignMode || SaveName.empty()) return;
  CurrentWriter = Writer;
  try {
    WriteMasterObj();
    WriteChild();
    if (Writer) Writer->Flush();
  } catch (...) {
  }
  CurrentWriter = nullptr;
}

void TKalvDBEditForm::ApplyMinimumSize() {
  if (constraints().minWidth == 0) constraints().setMinWidth(400);
  if (constraints().minHeight == 0) constraints().setMinHeight(200);
}

void TKalvDBEditForm::ReadMasterObj() {
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top();
  BufLeft = left();
  ApplyMinimumSize();
  if (g_TestMode || g_DesignMode || tag() == 991) return;
  SetOldFrmColor(color());
  SavedWidth = LoadInteger("Width", width());
  SavedHeight = LoadInteger("Height", height());
  ui::Form* main = ui::Application::exists() ? ui::application().mainForm() : nullptr;
  if (DynamicWidth()) {
    setWidth(SavedWidth);
    setHeight(SavedHeight);
    if (g_Recording) {
      setTop(200);
      setLeft(0);
    } else {
      setTop(LoadInteger("Top", -1000));
      setLeft(LoadInteger("Left", -1000));
    }
    if (main && main != this)
      setLeft(EditFormLeftOnMainMonitor(left(), main->left(), main->width(), ui::screen().width()));
  }
  if (FCalcPanel) FCalcPanel->setVisible(!LoadBoolean("SComp_Hidden", !FCalcPanel->visible()));
  FixedPosition = top() != -1000 && left() != -1000;
  setColor(static_cast<pf::rtl::Color>(LoadInteger("Color", static_cast<std::int32_t>(color()))));
  const pf::rtl::Color classColour = ReadFormClassColor(className());
  if (classColour != 0x1FFFFFFF)
    setColor(classColour);
  else if (color() != OldFrmColor())
    SaveFormClassColor(className(), color());
  if (left() < 0 && main && main != this) setLeft(main->left());
}

void TKalvDBEditForm::WriteMasterObj() {
  if (g_TestMode || g_DesignMode) return;
  if (borderStyle() == ui::bsSizeable) {
    SaveInteger("Width", width(), -1);
    SaveInteger("Height", height(), -1);
    if (!ShownModally()) return;
    if (!g_Recording) {
      SaveInteger("Top", top(), -1);
      SaveInteger("Left", left(), -1);
    }
  }
  if (color() != OldFrmColor()) SaveInteger("Color", static_cast<std::int32_t>(color()), -1);
  if (FCalcPanel) SaveBoolean("SComp_Hidden", !FCalcPanel->visible());
}

void TKalvDBEditForm::WriteWindowState() {
  try {
    TKalvPersistenceConfig::SetPersistencePath(g_SettingsFolder + SaveName);
    IKalvWriter* w = TKalvPersistenceConfig::GetWriter();
    WriteObj(w);
    TKalvPersistenceConfig::ReleaseWriter();
  } catch (...) {
    TKalvPersistenceConfig::ReleaseWriter();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// First show, close, hide

void TKalvDBEditForm::ComputeSaveName() {
  SelfName = EditFormSelfName(name());
  if (SaveName.empty()) SaveName = EditFormSaveName(name(), tag());
  KeySaveName = "Form@" + SaveName;
}

void TKalvDBEditForm::doShow() {
  if (HasBeenShown) return;
  const std::int64_t stamp = PerfStamp();
  struct StopPoint {
    std::int64_t s;
    ~StopPoint() { PerfStop("edit.DoShow (prima afisare)", s); }
  } stop{stamp};
  ui::Form* main = ui::Application::exists() ? ui::application().mainForm() : nullptr;
  if (main == this) main = nullptr;
  if (!BeingDesigned()) {
    ComputeSaveName();
    // The minimum size holds also when nothing is read (test mode, design mode, no save name).
    ApplyMinimumSize();
    try {
      TKalvPersistenceConfig::SetPersistencePath(g_SettingsFolder + SaveName);
      IKalvReader* r = TKalvPersistenceConfig::GetReader();
      ReadObj(r);
      TKalvPersistenceConfig::ReleaseReader();
    } catch (...) {
      TKalvPersistenceConfig::ReleaseReader();
    }
    if (!FixedPosition) {
      if (main) setLeft(EditFormDefaultLeft(main->left(), main->width(), width()));
      setTop(EditFormDefaultTop(ui::screen().pixelsPerInch()));
    }
  }
  int l = left(), t = top();
  KeepEditFormOnScreen(l, t, width(), height(), ui::screen().height(), main != nullptr,
                       main ? main->left() + main->width() : 0);
  setBounds(l, t, width(), height());
  SetCurrentEditForm(this);
  // The base show leaves out the test-mode caption mark; it is added once the design is applied.
  if (g_TestMode) setTransparentColorValue(999);
  TKalvTitleForm::doShow();
  if (g_TestMode) {
    std::string cap = caption();
    const std::size_t p = cap.find("**ZuzazOdUr");
    if (p != std::string::npos) setCaption(cap.erase(p, 11));
  }
  if (Control* li = LabelInfo()) {
    if (auto* lab = dynamic_cast<ui::Label*>(li)) lab->setAutoSize(true);
    li->font().setStyle(0);
    li->setTop(1);
    li->setLeft(width() - li->width() - static_cast<int>(std::lround(ui::screen().pixelsPerInch() * 30.0 / 96.0)));
  }
  if (RecPanel) {
    RecPanel->setVisible(false);
    RecPanel->sendToBack();
  }
  ui::screen().setCursor(ui::crDefault);
  if (!BeingDesigned() && SaveName.empty()) ComputeSaveName();
  ApplyDesignAtFirstShow();
  if (!BeingDesigned() && !g_DesignMode) {
    if (EditFormHooks().ApplyTheme) EditFormHooks().ApplyTheme(this);
    ApplyDwmFrame();
  }
  // A form with a navigator toolbar completes its first show and is exported like any other.
  if (g_TestMode && g_TestScriptMode && g_RecorderLines) VomitaControale();
  if (g_TestMode && caption().find("**ZuzazOdUr") == std::string::npos) setCaption(caption() + "**ZuzazOdUr");
  HasBeenShown = true;
}

void TKalvDBEditForm::doClose(ui::CloseAction& action) {
  if (!BeingDesigned() && !SkipDesignSaveOnClose) {
    if (Griduri && EditFormHooks().StopGridConfig)
      for (int i = 0; i < Griduri->count(); ++i) {
        try {
          EditFormHooks().StopGridConfig(static_cast<Component*>(Griduri->objects(i)));
        } catch (...) {
        }
      }
    WriteWindowState();
  }
  SkipDesignSaveOnClose = false;
  TKalvTitleForm::doClose(action);
  // The list form frees the form and its slot on this notice: only a close that really happens sends it, so a
  // refused close never loses the form's pending edits.
  if (!ShownModally() && MultiFormItem && action != ui::caNone && EditFormHooks().SlotListForm) {
    if (ui::WinControl* list = EditFormHooks().SlotListForm(MultiFormItem)) {
      ui::postMessage(list, WM_KALV_EDITFORMCLOSED, reinterpret_cast<std::intptr_t>(this), 0);
      ++ClosedNoticesPosted;
    }
  }
  if (EditFormHooks().RightClickAnswersOn) EditFormHooks().RightClickAnswersOn();
}

void TKalvDBEditForm::doHide() {
  // Hiding never drops a recording: the steps are kept as F7 would keep them, without the editor.
  if (KV_RecordMODE && FAccelObj) {
    SaveRecordingSilently();
    RestoreCaption();
  }
  TKalvTitleForm::doHide();
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

void TKalvDBEditForm::wndProc(ui::Message& m) {
  if (m.msg == ui::WM_ACTIVATE && ui::loWord(m.wParam) != ui::WA_INACTIVE && visible() && !Activated) {
    Activated = true;
    if (KV_PlayMODE) {
      KV_PlayMODE = false;
      if (GetAccelObj()->Load()) {
        ShowPlayMode();
        ui::application().queue([this, guard = std::weak_ptr<bool>(FAlive)] {
          if (guard.expired()) return;
          try {
            GetAccelObj()->Execute(KV_PlayMODE);
          } catch (...) {
            RestoreCaption();
            throw;
          }
          RestoreCaption();
        });
      }
    }
  }
  switch (m.msg) {
    case ui::WM_ACTIVATE: {
      TKalvTitleForm::wndProc(m);
      SetCurrentEditForm(this);
      if (BeingDesigned()) return;
      auto& h = EditFormHooks();
      if (ShownModally() && FOriginalCurrentView && FSearchForm) {
        if (h.ReloadModule) h.ReloadModule(FSearchForm);
      } else if (!SkipActivate && !ShownModally() && ui::loWord(m.wParam) == ui::WA_ACTIVE && MultiFormItem) {
        if (h.SelectSlot) h.SelectSlot(MultiFormItem);
      }
      return;
    }
    case ui::CM_ACTIVATE:
      TKalvTitleForm::wndProc(m);
      if (!MsgHolderActivated && g_InteractiveUI && tag() != -555 && tag() != -556 && g_MsgStackOpen) {
        MsgHolderActivated = true;
        if (EditFormHooks().BringMsgHolderToFront) EditFormHooks().BringMsgHolderToFront();
      }
      return;
    case ui::WM_NCLBUTTONDBLCLK:
      if (DynamicWidth()) {
        HandleCaptionDblClick();
        return;
      }
      break;
    case ui::CM_COLORCHANGED:
      TKalvTitleForm::wndProc(m);
      if (!hasState(pf::rtl::csDestroying)) OnColorChanged(this);
      return;
    case WM_KALV_RIGHTCLICK:
      if (KV_RecordMODE) {
        RecordControlAt(pf::rtl::Point(static_cast<int>(m.wParam), static_cast<int>(m.lParam)));
        return;
      }
      break;
    default:
      break;
  }
  TKalvTitleForm::wndProc(m);
}

void TKalvDBEditForm::HandleCaptionDblClick() {
  if (FMaximized) {
    setBounds(BufLeft, BufTop, BufMaxWidth, BufMaxHeight);
    FMaximized = false;
    return;
  }
  setAlign(ui::alNone);
  Component* own = owner();
  auto* ownerControl = dynamic_cast<ui::Control*>(own);
  const bool byMain = ownerControl && EditFormHooks().IsMainWindow && EditFormHooks().IsMainWindow(own);
  const Rect r = EditFormEnlargedBounds(byMain, byMain ? ownerControl->top() : 0, byMain ? ownerControl->height() : 0,
                                        ui::screen().width(), ui::screen().height());
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top();
  BufLeft = left();
  setBounds(r.left, r.top, r.width(), r.height());
  FMaximized = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Other operations

bool TKalvDBEditForm::HasBtnAdd() const {
  auto& h = EditFormHooks();
  try {
    Component* nav = h.DefNavigatorToolbar ? h.DefNavigatorToolbar(const_cast<TKalvDBEditForm*>(this)) : nullptr;
    if (!nav || !h.NavigatorAddEnabled) return true;
    return h.NavigatorAddEnabled(nav);
  } catch (...) {
    return true;
  }
}

void TKalvDBEditForm::EnableBtnIesire() {
  auto& h = EditFormHooks();
  if (!h.AutoDisconnected || !h.AutoDisconnected()) return;
  try {
    if (Component* nav = h.DefNavigatorToolbar ? h.DefNavigatorToolbar(this) : nullptr)
      if (h.EnableNavigatorExit) h.EnableNavigatorExit(nav);
  } catch (...) {
  }
}

void TKalvDBEditForm::ClearGridsSelections() {
  if (!Griduri || !EditFormHooks().ClearGridSelection) return;
  for (int i = 0; i < Griduri->count(); ++i)
    if (auto* g = static_cast<Component*>(Griduri->objects(i))) EditFormHooks().ClearGridSelection(g);
}

void TKalvDBEditForm::KillWizard() {
  if (KV_PlayMODE) RestoreCaption();
}

void TKalvDBEditForm::SwitchHideMode() {
  if (EditFormHooks().RunFormDesigner) EditFormHooks().RunFormDesigner(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Record and play panel, keys

TAccellObj* TKalvDBEditForm::GetAccelObj() {
  if (!FAccelObj) FAccelObj = std::make_unique<TAccellObj>(this);
  return FAccelObj.get();
}

TKalvAccelPanelFrm* TKalvDBEditForm::GetAccelPanel() {
  if (!FAccelPanel) {
    FAccelPanel = TKalvAccelPanelFrm::CreateFor(this);
    FAccelPanel->freeNotification(this);
  }
  return FAccelPanel;
}

bool TKalvDBEditForm::IsAccelPanel() const { return FAccelPanel && FAccelPanel->visible(); }

void TKalvDBEditForm::ShowRecMode() {
  if (!RecPanel) return;
  RecPanel->setCaption("RecordMode: WIZZARD = " + GetAccelObj()->TableName + ";   Inregistreaza controlul cu < F8 >");
  RecPanel->setColor(0x7C7CFC);
  RecPanel->setWidth((TitleBar() ? TitleBar()->width() : width()) - 5);
  if (BRecord) {
    BRecord->setHint("STOP WIZZARD RECORD#< F7 >");
    BRecord->SetCaption("STOP RecordMode");
    BRecord->setVisible(!HideWiz || true);
  }
  RecPanel->bringToFront();
  RecPanel->setVisible(true);
}

void TKalvDBEditForm::ShowPlayMode() {
  g_LocalLexiconOn = false;
  KV_PlayMODE = true;
  if (!RecPanel) return;
  RecPanel->setCaption("PlayMode: WIZZARD = " + GetAccelObj()->TableName);
  RecPanel->setColor(0x80C27C);
  RecPanel->setWidth((TitleBar() ? TitleBar()->width() : width()) - 5);
  if (BRecord) BRecord->setVisible(false);
  RecPanel->bringToFront();
  RecPanel->setVisible(true);
}

void TKalvDBEditForm::RestoreCaption() {
  KV_RecordMODE = false;
  KV_PlayMODE = false;
  if (RecPanel) RecPanel->setVisible(false);
}

void TKalvDBEditForm::HideWizButtons() {
  HideWiz = true;
  if (BRecord) BRecord->setVisible(false);
  if (BWizzard) BWizzard->setVisible(false);
}

void TKalvDBEditForm::BRecordClick(Component*) { HandleRecorderKey(ui::VK_F7, 0); }
void TKalvDBEditForm::BWizzardClick(Component*) { HandleRecorderKey(ui::VK_F8, 0); }

void TKalvDBEditForm::PanelMouseDown(Component* Sender, ui::MouseButton Button, ui::ShiftState) {
  if (g_LocalLexiconOn && Button == ui::mbRight)
    if (auto* c = dynamic_cast<ui::Control*>(Sender)) TranslateControl(c);
}

bool TKalvDBEditForm::HandleRecorderKey(int Key, ui::ShiftState Shift) {
  if (Shift != 0 || tag() == KalvNoRecorderTag) return false;
  if (Key == ui::VK_F7) {
    if (KV_PlayMODE) return false;
    if (!KV_RecordMODE) {
      KV_RecordMODE = GetAccelObj()->MakeStruct();
    } else {
      KV_RecordMODE = false;
      if (FAccelObj) KV_RecordMODE = FAccelObj->Save() == ui::mrOk;
    }
    if (KV_RecordMODE)
      ShowRecMode();
    else
      RestoreCaption();
    return true;
  }
  if (Key == ui::VK_F8) {
    if (KV_RecordMODE) {
      GetAccelObj()->DoRec(activeControl());
      return true;
    }
    if (!KV_PlayMODE) {
      if (GetAccelObj()->Load()) {
        ShowPlayMode();
        try {
          GetAccelObj()->Execute(KV_PlayMODE);
        } catch (...) {
          RestoreCaption();
          throw;
        }
        RestoreCaption();
      }
    }
    return true;
  }
  return false;
}

void TKalvDBEditForm::keyDown(int& key, ui::ShiftState shift) {
  if ((key == ui::VK_F7 || key == ui::VK_F8) && HandleRecorderKey(key, shift)) {
    key = 0;
    return;
  }
  TKalvTitleForm::keyDown(key, shift);
}

void TKalvDBEditForm::RecordControlAt(pf::rtl::Point P) {
  auto contains = [&](ui::WinControl* w) {
    if (!w->canFocus()) return false;
    pf::rtl::Point origin = w->parent() ? w->parent()->clientToScreen(pf::rtl::Point(w->left(), w->top()))
                                        : pf::rtl::Point(w->left(), w->top());
    return Rect(origin.x, origin.y, origin.x + w->width(), origin.y + w->height()).contains(P);
  };
  ui::WinControl* found = nullptr;
  const auto& list = componentList();
  for (auto it = list.rbegin(); it != list.rend() && !found; ++it) {
    auto* w = dynamic_cast<ui::WinControl*>(*it);
    if (!w || dynamic_cast<ui::Form*>(w) || !contains(w)) continue;
    found = w;
  }
  if (!found) return;
  if (auto* rb = dynamic_cast<TKalvRadioButton*>(found))
    if (auto* group = dynamic_cast<ui::WinControl*>(rb->parent())) found = group;
  if (EditFormHooks().DefNavigatorToolbar && EditFormHooks().DefNavigatorToolbar(this) == found) {
    const auto& owned = found->componentList();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
      auto* w = dynamic_cast<ui::WinControl*>(*it);
      if (w && contains(w)) {
        found = w;
        break;
      }
    }
  }
  try {
    setActiveControl(found);
  } catch (...) {
  }
  GetAccelObj()->DoRec(found);
}

bool TKalvDBEditForm::SaveRecordingSilently() {
  if (!FAccelObj) return true;
  return FAccelObj->SaveSteps();
}

// ---------------------------------------------------------------------------------------------------------------

void RegisterKalvDBEditForm() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterKalvForms();
  try {
    PF_CLASS(TKalvDBEditForm, TKalvTitleForm);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Test-script export

void TKalvDBEditForm::VomitaControale() {
  if (!g_TestMode || !g_TestScriptMode || !g_RecorderLines) return;
  pf::rtl::StringList& memo = *g_RecorderLines;
  if (g_ScriptNamesOnly) {
    memo.add("= " + name());
    return;
  }
  pf::rtl::StringList* forms = g_TestLists[0];
  if (forms && forms->indexOf(name()) >= 0) {
    ++g_RepeatCounter;
    return;
  }
  if (forms) forms->add(name());
  memo.add(" ");
  memo.add("Procedure " + name() + "(ObjName, Valoare, Obs : String);");
  memo.add("Var Obj: OBjects;");
  memo.add("begin ");
  memo.add("  Case ObjName of ");
  auto& h = EditFormHooks();
  Component* nav = h.DefNavigatorToolbar ? h.DefNavigatorToolbar(this) : nullptr;
  pf::rtl::StringList lines;
  lines.setSorted(true);
  for (Component* c : componentList()) {
    const bool listed = dynamic_cast<ui::ListBox*>(c) || dynamic_cast<ui::TreeView*>(c) ||
                        dynamic_cast<ui::Edit*>(c) || dynamic_cast<ui::Memo*>(c) || dynamic_cast<TKalvRadioGroup*>(c) ||
                        dynamic_cast<ui::ComboBox*>(c) || dynamic_cast<TKalvActiveCheckBox*>(c) ||
                        dynamic_cast<ui::Button*>(c) || (c == nav && nav) ||
                        (h.IsScriptGrid && h.IsScriptGrid(c));
    if (listed) RecorderObjectLine(c, &lines, false);
  }
  for (int i = 0; i < lines.count(); ++i) memo.add(lines[i]);
  memo.add("  end;");
  memo.add("  SolveObj(Obj, Obj.ClassName, Valoare, Obs);");
  memo.add("end; ");
  if (auto* navc = dynamic_cast<ui::Control*>(nav)) {
    std::string path;
    for (const ui::Control* p = navc; p; p = p->parent()) path = "." + p->name() + path;
    if (g_TestLists[1])
      g_TestLists[1]->add("    '" + g_ScriptAliasPrefix + "': MyBtn := Aliases.KVZ" + path + ";");
  }
}
