/*
 * Carries a data-editing window from construction to close: it restores and saves size, place and
 * colour, applies a stored design of controls, records and replays steps, and imports lines into
 * the edited document. The constructor makes the data source, loaded() adds the recorder panel and
 * calculator, and the first doShow() computes the save name, reads the state, places the window
 * and then applies the design; doClose() writes the state back. SaveName keys the window state and
 * the design files, so it must be set before either is touched. Work belonging to other units goes
 * through the hook tables, whose entries may be empty.
 */
#include "designer/KalvDBEditForm.h"

#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"

#include <cmath>
#include <limits>
#include <set>

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "designer/DesignCnst.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvMemoEdit.h"
#include "mainwindow/KalvWindows.h"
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
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPersistent.h"
#include "services/KalvStrUtils.h"
#include "services/Texte.h"
#include "pf/db/field.h"
#include "pf/rtl/files.h"
#include "theme/KalvThemeApply.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtilsUI.h"

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::Component;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------
// Names and placement

std::string EditFormSelfName(const std::string& Name) {
  // The part before the first underscore: "Orders_1_2" gives "Orders". A name with no underscore,
  // or starting with one, comes back whole, so the result is not cut down to nothing.
  const std::size_t p = Name.find('_');
  if (p == std::string::npos || p == 0) return Name;
  return Name.substr(0, p);
}

// The save name is the self name plus the tag, so "Orders_1" with tag 7 gives "Orders_7". Tags 500
// to 506 all count as 0 and share the settings of tag 0: tag 503 gives "Orders_0". A tag that does
// not fit 32 bits throws.
std::string EditFormSaveName(const std::string& Name, std::intptr_t Tag) {
  if (Tag < std::numeric_limits<std::int32_t>::min() || Tag > std::numeric_limits<std::int32_t>::max())
    throw pf::rtl::ERangeError();
  const std::int64_t number = (Tag >= 500 && Tag <= 506) ? 0 : static_cast<std::int64_t>(Tag);
  return EditFormSelfName(Name) + "_" + pf::rtl::intToStr(number);
}

int EditFormDefaultLeft(int MainLeft, int MainWidth, int Width) { return (MainLeft + MainWidth - Width) / 2; }

int EditFormDefaultTop(int PixelsPerInch) {
  // 120 pixels at 96 dots per inch, scaled: 144 dots per inch gives 180.
  return static_cast<int>(std::lround(PixelsPerInch * 120.0 / 96.0));
}

void KeepEditFormOnScreen(int& Left, int& Top, int Width, int Height, int ScreenHeight, bool HasMainForm,
                          int MainRight) {
  // Moves the form up or left, and not past 0. Top 700 with height 500 on a screen 1080 high
  // becomes 580; a form taller than the screen starts at 0. The right limit is the main form's
  // edge, not the screen's, and is left out when there is no main form.
  if (Top + Height > ScreenHeight) Top = std::max(0, ScreenHeight - Height);
  if (HasMainForm && Left + Width > MainRight) Left = std::max(0, MainRight - Width);
}

int EditFormLeftOnMainMonitor(int Left, int MainLeft, int MainWidth, int ScreenWidth) {
  // Shifts a left edge by one screen width, taking neighbouring monitors to be equally wide. With
  // a width of 1920 and the main form at 0, a left of 2020 becomes 100; with the main form at
  // 1920, a left of 100 becomes 2020; with it at -1920, 100 becomes -1820. An edge already within
  // the main form's span stays.
  if (MainLeft <= Left && Left < MainLeft + MainWidth) return Left;
  if (MainLeft < 0) return Left + MainLeft;
  if (Left < 0) return Left + ScreenWidth;
  if (MainLeft < ScreenWidth) return Left - ScreenWidth;
  return Left + ScreenWidth;
}

Rect EditFormEnlargedBounds(bool OwnedByMainWindow, int OwnerTop, int OwnerHeight, int ScreenWidth,
                            int ScreenHeight) {
  int T = 0, B = ScreenHeight;
  // An owner at top 0 with height 1040 leaves the strip from 45 to 1018; the width is the full
  // screen in both cases.
  if (OwnedByMainWindow) {
    T = OwnerTop + 45;
    B = OwnerTop + OwnerHeight - 22;
  }
  return Rect(0, T, ScreenWidth, B);
}

std::string RecorderFolderName(const std::string& FormName, const std::string& Caption) {
  // Keeps ASCII letters and drops digits, blanks, punctuation and accented characters: form
  // "Orders" with caption "Lista 12-a" gives "Orders_Listaa". Captions that differ only in dropped
  // characters therefore share one name.
  std::string letters;
  for (char c : Caption)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
  return FormName + "_" + letters;
}

// The data grid and the data layer lie below this unit: a grid's layout, configuration mode and selection, and the
// upload of settings files, are reached directly.
TKalvDBEditFormHooks DefaultEditFormHooks() {
  // The defaults test the class with a cast, so a component that is not a grid, or a null one, is
  // passed over. Entries not filled here stay empty and must be tested before a call.
  TKalvDBEditFormHooks h;
  h.StopGridConfig = [](Component* c) {
    if (auto* g = dynamic_cast<kvz::TKalvDBCustomGrid*>(c)) g->StopConfig();
  };
  h.ClearGridSelection = [](Component* c) {
    if (auto* g = dynamic_cast<kvz::TKalvDBCustomGrid*>(c)) g->ClearSelection();
  };
  h.IsScriptGrid = [](Component* c) { return dynamic_cast<kvz::TKalvDBGrid*>(c) != nullptr; };
  h.GridLayoutName = [](Component* c) {
    auto* g = dynamic_cast<kvz::TKalvDBCustomGrid*>(c);
    return g ? g->SaveName : std::string();
  };
  // A settings file relative to the user's settings folder, stored for the user on the current connection.
  h.UploadConfigFile = [](const std::string& File) { UploadConfigFile(File, 0, -1); };
  return h;
}

TKalvDBEditFormHooks& EditFormHooks() {
  // One table for the whole program, built at the first call and returned by reference, so an
  // entry replaced at start-up takes effect for forms already open as well.
  static TKalvDBEditFormHooks hooks = DefaultEditFormHooks();
  return hooks;
}

// Null when there is no current form or when it is of another class.
TKalvDBEditForm* CurrentEditForm() { return dynamic_cast<TKalvDBEditForm*>(g_CurrentEditForm); }

// ---------------------------------------------------------------------------------------------------------------
// TKalvDBLocalNotPersistentDataSource

TKalvDBLocalNotPersistentDataSource::TKalvDBLocalNotPersistentDataSource(Component* AOwner)
    : TKalvDBNotPersistentDataSource(AOwner) {}

TKalvDBEditForm* TKalvDBLocalNotPersistentDataSource::EditOwner() const {
  // Null when the source sits on something other than an edit form; the accessors below then fall
  // back to the plain source.
  return dynamic_cast<TKalvDBEditForm*>(owner());
}

// The handler is stored in the source and in the owning form. The matching getter answers from the
// form when there is one, so both copies must be set together or the two would disagree.
void TKalvDBLocalNotPersistentDataSource::SetOnRecordChanged(pf::rtl::NotifyEvent E) {
  TKalvDBNotPersistentDataSource::SetOnRecordChanged(E);
  if (auto* f = EditOwner()) f->SetOnRecordChanged(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnStateChange(pf::rtl::NotifyEvent E) {
  TKalvDBNotPersistentDataSource::SetOnStateChange(E);
  if (auto* f = EditOwner()) f->SetOnStateChange(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnDataChange(pf::db::DataChangeEvent E) {
  TKalvDBNotPersistentDataSource::SetOnDataChange(E);
  if (auto* f = EditOwner()) f->SetOnDataChange(E);
}
void TKalvDBLocalNotPersistentDataSource::SetOnUpdateData(pf::rtl::NotifyEvent E) {
  TKalvDBNotPersistentDataSource::SetOnUpdateData(E);
  if (auto* f = EditOwner()) f->SetOnUpdateData(E);
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnRecordChanged() const {
  // Returns a reference into the form or the source, so it must not be kept beyond the life of
  // that object.
  auto* f = EditOwner();
  return f ? f->OnRecordChanged() : TKalvDBNotPersistentDataSource::GetOnRecordChanged();
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnStateChange() const {
  auto* f = EditOwner();
  return f ? f->OnStateChange() : TKalvDBNotPersistentDataSource::GetOnStateChange();
}
const pf::db::DataChangeEvent& TKalvDBLocalNotPersistentDataSource::GetOnDataChange() const {
  auto* f = EditOwner();
  return f ? f->OnDataChange() : TKalvDBNotPersistentDataSource::GetOnDataChange();
}
const pf::rtl::NotifyEvent& TKalvDBLocalNotPersistentDataSource::GetOnUpdateData() const {
  auto* f = EditOwner();
  return f ? f->OnUpdateData() : TKalvDBNotPersistentDataSource::GetOnUpdateData();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and life

TKalvDBEditForm::TKalvDBEditForm(Component* AOwner) : TKalvTitleForm(AOwner) {
  // The unit registers itself when its first form is made: the form lists its grids from then on.
  RegisterKalvDBEditForm();
  FEventProxy = new TNotPersistentEventProxy(this);
  FEventProxy->setName("TMP_EventProxy");
  // The form asks to be told when the proxy or the source is freed; notification() then clears the
  // pointer, which is why the accessors test it before use.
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
  // loaded() can be called more than once; the flag keeps a second call from building another
  // recorder panel and calculator.
  if (FSetUp) return;
  FSetUp = true;
  // The events a form description gave the data source become the form's.
  using Base = TKalvDBNotPersistentDataSource;
  // The qualified call reads the source's own copy. The virtual getter would answer with the
  // form's handler, which is the empty one being filled here. A handler the form already has is
  // kept.
  if (!FOnStateChange) FOnStateChange = FMainSource->Base::GetOnStateChange();
  if (!FOnDataChange) FOnDataChange = FMainSource->Base::GetOnDataChange();
  if (!FOnUpdateData) FOnUpdateData = FMainSource->Base::GetOnUpdateData();
  if (!FOnRecordChanged) FOnRecordChanged = FMainSource->Base::GetOnRecordChanged();
  // While being designed the form takes over the events but gets no recorder panel or calculator.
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
  // The caption starts at the left so the stop button on the right never covers it.
  RecPanel->setAlignment(ui::taLeftJustify);
  RecPanel->font().setStyle(ui::fsBold);
  // The panel takes the place of the title strip and covers it once ShowRecMode() or
  // ShowPlayMode() brings it to the front.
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
    // A zero modal result keeps a click on the button from closing a form shown modally.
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
  // The calculator is for resizable windows that do not stay on top; tags 990, 991 and negative
  // ones leave it out. FCalcPanel is then null, and reading and writing the state test for that.
  const std::intptr_t t = tag();
  if (!DynamicWidth() || borderStyle() != ui::bsSizeable || formStyle() == ui::fsStayOnTop || t == 990 || t == 991 ||
      t < 0)
    return;
  auto* calc = new TFrmSmartComp(this);
  FCalcForm = calc;
  SComp = calc;
  // The calculator lives on a bar of the form that starts collapsed; its toggle opens it.
  auto* bar = new TKalvCollapsibleBar(this);
  bar->setName("CalcBar");
  bar->setParent(this);
  // Below the title strip: a top-aligned bar placed above it would push the strip down.
  bar->setTop(TitleBar() ? TitleBar()->top() + TitleBar()->height() + 5 : 5);
  calc->DockInto(bar);
  // Collapsed is also what ReadMasterObj() falls back to when no state has been stored for the
  // bar.
  bar->SetHidden(true);
  FCalcPanel = bar;
}

TKalvDBEditForm::~TKalvDBEditForm() {
  DSDesignList.clear();
  // The search form may outlive this one, so it is told to drop its pointer first. Errors are
  // swallowed because an exception leaving a destructor would end the program.
  if (FSearchForm && EditFormHooks().ForgetEditForm) {
    try {
      EditFormHooks().ForgetEditForm(FSearchForm, this);
    } catch (...) {
    }
  }
  // The steps must be written before the object holding them is released.
  if (FAccelObj) {
    // A recording still running when the form goes is kept, without showing a window.
    if (KV_RecordMODE) SaveRecordingSilently();
    FAccelObj.reset();
  }
  ForgetCurrentEditForm(this);
}

void TKalvDBEditForm::notification(Component* c, pf::rtl::Operation op) {
  TKalvTitleForm::notification(c, op);
  // Clears the pointer to a component that is going away, whether it is a child of this form or a
  // form that merely knows it. The lazy getters then build a new one and the null tests elsewhere
  // hold. The calculator is held by two pointers, so both are cleared.
  if (op != pf::rtl::opRemove) return;
  if (c == FMainSource) FMainSource = nullptr;
  if (c == FEventProxy) FEventProxy = nullptr;
  if (c == RecPanel) RecPanel = nullptr;
  if (c == BRecord) BRecord = nullptr;
  if (c == BWizzard) BWizzard = nullptr;
  if (c == FAccelPanel) FAccelPanel = nullptr;
  if (c == FSearchForm) FSearchForm = nullptr;
  if (c == FCalcForm) FCalcForm = nullptr, SComp = nullptr;
  if (c == FCalcPanel) FCalcPanel = nullptr;
}

void TKalvDBEditForm::SetOnRecordChanged(pf::rtl::NotifyEvent E) { FOnRecordChanged = std::move(E); }
void TKalvDBEditForm::SetOnStateChange(pf::rtl::NotifyEvent E) { FOnStateChange = std::move(E); }
void TKalvDBEditForm::SetOnDataChange(pf::db::DataChangeEvent E) { FOnDataChange = std::move(E); }
void TKalvDBEditForm::SetOnUpdateData(pf::rtl::NotifyEvent E) { FOnUpdateData = std::move(E); }

void TKalvDBEditForm::SetMainDataSet(pf::db::DataSet* DataSet) {
  if (FMainSource) FMainSource->setDataSet(DataSet);
}

pf::db::DataSet* TKalvDBEditForm::MainDataSet() { return FMainSource ? FMainSource->dataSet() : nullptr; }

void TKalvDBEditForm::SetEventStub(pf::rtl::Component* Stub) {
  if (FEventProxy) FEventProxy->Stub = Stub;
}

void TKalvDBEditForm::ActivateFirstControl() {
  if (ui::WinControl* First = findNextControl(nullptr, true, true, false)) setActiveControl(First);
}

TKalvDBNetState TKalvDBEditForm::GetNetState() const {
  // Without a search form, or without a hook to ask it, the state is reported as inactive.
  if (!FSearchForm || !EditFormHooks().NetState) return dsNetInactive;
  return EditFormHooks().NetState(FSearchForm);
}

// ---------------------------------------------------------------------------------------------------------------
// Window-state helpers

void TKalvDBEditForm::SaveString(const std::string& Name, const std::string& Value) {
  // Does nothing without a writer. WriteObj() sets one for the length of its own call, so the Save
  // helpers are meant to be called from WriteMasterObj() or WriteChild().
  if (CurrentWriter) CurrentWriter->WriteProperty(KeySaveName, Name, Value);
}

void TKalvDBEditForm::SaveInteger(const std::string& Name, std::int32_t Value, std::int32_t DefValue) {
  // A value equal to its default is not written, except that a default of -1 means "write it
  // whatever it is": a Left of -1 with default -1 is still stored.
  if (Value == DefValue && DefValue != -1) return;
  SaveString(Name, pf::rtl::intToStr(Value));
}

// True is stored as -1, the same text LoadBoolean() uses for its default.
void TKalvDBEditForm::SaveBoolean(const std::string& Name, bool Value) { SaveString(Name, Value ? "-1" : "0"); }

void TKalvDBEditForm::SaveDate(const std::string& Name, pf::rtl::DateTime Value) {
  SaveString(Name, pf::rtl::dateToStr(Value));
}

std::string TKalvDBEditForm::LoadString(const std::string& Name, const std::string& DefVal) {
  std::string v;
  if (CurrentReader) CurrentReader->ReadProperty(KeySaveName, Name, v);
  // A value stored as empty text cannot be told from a missing one; both give the default.
  return v.empty() ? DefVal : v;
}

std::int32_t TKalvDBEditForm::LoadInteger(const std::string& Name, std::int32_t DefVal) {
  const std::string v = LoadString(Name, "");
  if (v.empty()) return DefVal;
  // Text that is not a number leaves by an exception, which ReadObj() catches. The counter
  // therefore counts stored integers that converted, not defaults.
  const std::int32_t n = pf::rtl::strToInt(v);
  ++LoadedCount;
  return n;
}

bool TKalvDBEditForm::LoadBoolean(const std::string& Name, bool DefVal) {
  return pf::rtl::strToBool(LoadString(Name, DefVal ? "-1" : "0"));
}

pf::rtl::DateTime TKalvDBEditForm::LoadDate(const std::string& Name, pf::rtl::DateTime DefVal) {
  // The default goes through text as well, so it comes back with no more detail than the date
  // format keeps.
  return pf::rtl::strToDate(LoadString(Name, pf::rtl::dateToStr(DefVal)));
}

void TKalvDBEditForm::ReadObj(IKalvReader* Reader) {
  if (g_TestMode || g_DesignMode || SaveName.empty()) return;
  // The reader is valid for this call alone. Every exception is caught below, so the reset at the
  // end is reached on each way out and no pointer to a released reader is left behind.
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
    // Flushing belongs inside the try block: a failure that shows only when the data goes out is
    // then reported like any other failed save.
    if (Writer) Writer->Flush();
  } catch (const std::exception& E) {
    // the layout saved before stays; the user hears of it, and the close goes on
    ReportFailedSave(TKalvPersistenceConfig::GetPersistencePath(), E);
  } catch (...) {
  }
  CurrentWriter = nullptr;
}

void TKalvDBEditForm::ApplyMinimumSize() {
  // Zero means the form set no limit of its own; a limit it did set is kept.
  if (constraints().minWidth == 0) constraints().setMinWidth(400);
  if (constraints().minHeight == 0) constraints().setMinHeight(200);
}

void TKalvDBEditForm::ReadMasterObj() {
  // Takes the bounds the form was built with, before the stored ones replace them.
  BufMaxWidth = width();
  BufMaxHeight = height();
  BufTop = top();
  BufLeft = left();
  ApplyMinimumSize();
  // A form with tag 991 gets the minimum size but neither reads a stored place nor a colour.
  if (g_TestMode || g_DesignMode || tag() == 991) return;
  // The colour before anything is read; WriteMasterObj() later compares with it to see whether the
  // user's colour has changed.
  SetOldFrmColor(color());
  SavedWidth = LoadInteger("Width", width());
  SavedHeight = LoadInteger("Height", height());
  ui::Form* main = ui::Application::exists() ? ui::application().mainForm() : nullptr;
  if (DynamicWidth()) {
    setWidth(SavedWidth);
    setHeight(SavedHeight);
    // While g_Recording holds, the form opens at a fixed place. WriteMasterObj() leaves Top and
    // Left out under the same flag, so this place does not overwrite the user's.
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
  if (FCalcPanel) FCalcPanel->SetHidden(LoadBoolean("SComp_Hidden", FCalcPanel->Hidden()));
  // -1000 marks a coordinate that was not stored. The left may already have been shifted to the
  // main form's monitor, for example from -1000 to 920 on a 1920 wide screen, but the top is
  // untouched, so a missing Top still makes doShow() use the default place.
  FixedPosition = top() != -1000 && left() != -1000;
  setColor(static_cast<pf::rtl::Color>(LoadInteger("Color", static_cast<std::int32_t>(color()))));
  const pf::rtl::Color classColour = ReadFormClassColor(className());
  const kvz::TKalvThemeMark* theme = kvz::FindThemeMark(this);
  // A class colour other than 0x1FFFFFFF wins over the colour stored for this form. Failing that,
  // a stored colour that differs from the built one becomes the class colour, so other forms of
  // the class take it too. With a theme applied that step is left out, since the colour seen could
  // be the theme's.
  if (classColour != 0x1FFFFFFF)
    setColor(classColour);
  else if (color() != OldFrmColor() && !(theme && theme->Applied))
    SaveFormClassColor(className(), color());
  if (left() < 0 && main && main != this) setLeft(main->left());
}

void TKalvDBEditForm::WriteMasterObj() {
  if (g_TestMode || g_DesignMode) return;
  if (borderStyle() == ui::bsSizeable) {
    // The -1 default makes SaveInteger() write every value.
    SaveInteger("Width", width(), -1);
    SaveInteger("Height", height(), -1);
    // A form that is not modal stores its size only: this return also passes over the place, the
    // colour and the calculator state below.
    if (!ShownModally()) return;
    if (!g_Recording) {
      SaveInteger("Top", top(), -1);
      SaveInteger("Left", left(), -1);
    }
  }
  // A Light or Dark run shows the form in the theme's colour: the user's colour is the one under the theme.
  const pf::rtl::Color own = kvz::GetUnthemedFormColor(this);
  if (own != OldFrmColor()) SaveInteger("Color", static_cast<std::int32_t>(own), -1);
  if (FCalcPanel) SaveBoolean("SComp_Hidden", FCalcPanel->Hidden());
}

void TKalvDBEditForm::WriteWindowState() {
  try {
    // The path must be set before the writer is fetched, and the writer is released on both ways
    // out. WriteObj() handles its own errors, so the catch here is for the path and the writer.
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
  // A save name set beforehand is kept, while the other two are worked out again. Name "Orders_1"
  // with tag 3 gives "Orders", "Orders_3" and the key "Form@Orders_3".
  SelfName = EditFormSelfName(name());
  if (SaveName.empty()) SaveName = EditFormSaveName(name(), tag());
  KeySaveName = "Form@" + SaveName;
}

void TKalvDBEditForm::doShow() {
  // Everything below, the base show included, runs for the first show. The flag is set on the last
  // line, so a first show broken off by an exception is tried again at the next one.
  if (HasBeenShown) return;
  const std::int64_t stamp = PerfStamp();
  struct StopPoint {
    std::int64_t s;
    // A destructor stops the time measurement, so it also ends when the show leaves by an
    // exception.
    ~StopPoint() { PerfStop("edit.DoShow (prima afisare)", s); }
  } stop{stamp};
  ui::Form* main = ui::Application::exists() ? ui::application().mainForm() : nullptr;
  // The main form must not be placed relative to itself.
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
    // Reached when Top or Left was missing, or when nothing was read at all; without a main form
    // only the top is set.
    if (!FixedPosition) {
      if (main) setLeft(EditFormDefaultLeft(main->left(), main->width(), width()));
      setTop(EditFormDefaultTop(ui::screen().pixelsPerInch()));
    }
  }
  // The check comes after both the stored and the default place, so a place saved on a larger
  // screen is corrected as well.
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
    // 11 is the length of the whole mark; caption text before and after it stays.
    if (p != std::string::npos) setCaption(cap.erase(p, 11));
  }
  if (Control* li = LabelInfo()) {
    if (auto* lab = dynamic_cast<ui::Label*>(li)) lab->setAutoSize(true);
    li->font().setStyle(0);
    li->setTop(1);
    // Leaves 30 pixels at 96 dots per inch on the right: a form 800 wide and a label 100 wide give
    // 670, or 655 at 144 dots per inch. Automatic sizing is switched on first because the label's
    // width enters the sum.
    li->setLeft(width() - li->width() - static_cast<int>(std::lround(ui::screen().pixelsPerInch() * 30.0 / 96.0)));
  }
  if (RecPanel) {
    RecPanel->setVisible(false);
    RecPanel->sendToBack();
  }
  ui::screen().setCursor(ui::crDefault);
  if (!BeingDesigned() && SaveName.empty()) ComputeSaveName();
  // The design must come before the theme: it can create controls, and they have to exist when the
  // theme goes over the form.
  ApplyDesignAtFirstShow();
  if (!BeingDesigned() && !g_DesignMode) {
    if (EditFormHooks().ApplyTheme)
      EditFormHooks().ApplyTheme(this);
    else
      kvz::ApplyThemeToForm(this, true);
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
        // Each grid has its own try block, so one that fails does not keep the others in
        // configuration mode or stop the window state from being written.
        try {
          EditFormHooks().StopGridConfig(static_cast<Component*>(Griduri->objects(i)));
        } catch (...) {
        }
      }
    WriteWindowState();
  }
  // The request to skip saving holds for one close and is used up here, even if the base close is
  // then refused.
  SkipDesignSaveOnClose = false;
  // The base may change the action, so the test for caNone below has to follow this call.
  TKalvTitleForm::doClose(action);
  // The list form frees the form and its slot on this notice: only a close that really happens sends it, so a
  // refused close never loses the form's pending edits.
  if (!ShownModally() && MultiFormItem && action != ui::caNone && EditFormHooks().SlotListForm) {
    if (ui::WinControl* list = EditFormHooks().SlotListForm(MultiFormItem)) {
      // Posted rather than sent: the list frees this form on the notice, and that must not happen
      // while doClose() is still running on it.
      ui::postMessage(list, WM_KALV_EDITFORMCLOSED, reinterpret_cast<std::intptr_t>(this), 0);
      ++ClosedNoticesPosted;
    }
  }
  if (EditFormHooks().RightClickAnswersOn)
    EditFormHooks().RightClickAnswersOn();
  else
    kvz::g_RightClickAnswers = true;
  // A colour picker asked for while a data-editing form closes answers with its input at once.
  kvz::g_SuppressColorPick = true;
}

void TKalvDBEditForm::doHide() {
  // Hiding never drops a recording: the steps are kept as F7 would keep them, without the editor.
  if (KV_RecordMODE && FAccelObj) {
    SaveRecordingSilently();
    // Clears the record flag, so the destructor does not save the same steps again.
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
      // Play mode found on at the first activation makes this form play its own steps. The flag is
      // dropped first, so a form whose steps do not load leaves play mode off; ShowPlayMode()
      // turns it on again.
      KV_PlayMODE = false;
      if (GetAccelObj()->Load()) {
        ShowPlayMode();
        // Playing is queued so that the activation message can finish first. The form may be freed
        // before the queue runs, hence the weak guard, tested before any member is touched.
        ui::application().queue([this, guard = std::weak_ptr<bool>(FAlive)] {
          if (guard.expired()) return;
          try {
            GetAccelObj()->Execute(KV_PlayMODE);
          } catch (...) {
            // The flags and the panel are put back before the error goes on, or the form would
            // stay in play mode.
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
      // The base handles the message first; the form then becomes the current one for
      // CurrentEditForm().
      TKalvTitleForm::wndProc(m);
      SetCurrentEditForm(this);
      if (BeingDesigned()) return;
      auto& h = EditFormHooks();
      // A modal form with a search form asks for its module to be reloaded. A form in a slot
      // selects that slot, but only for WA_ACTIVE: an activation by mouse click arrives as
      // WA_CLICKACTIVE and is left alone.
      if (ShownModally() && FOriginalCurrentView && FSearchForm) {
        if (h.ReloadModule) h.ReloadModule(FSearchForm);
      } else if (!SkipActivate && !ShownModally() && ui::loWord(m.wParam) == ui::WA_ACTIVE && MultiFormItem) {
        if (h.SelectSlot) h.SelectSlot(MultiFormItem);
      }
      return;
    }
    case ui::CM_ACTIVATE:
      TKalvTitleForm::wndProc(m);
      // Once per form, at its first activation that meets the conditions; later ones leave the
      // message window where it is.
      if (!MsgHolderActivated && g_InteractiveUI && tag() != -555 && tag() != -556 && g_MsgStackOpen) {
        MsgHolderActivated = true;
        if (EditFormHooks().BringMsgHolderToFront)
          EditFormHooks().BringMsgHolderToFront();
        else if (g_MsgHolder && g_MsgHolder->View())
          g_MsgHolder->View()->BringToFront();
      }
      return;
    case ui::WM_NCLBUTTONDBLCLK:
      // Returning without the base call keeps Windows from maximizing the window itself on the
      // double click.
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
        // The message carries a screen point in its two parameters, the form in which
        // RecordControlAt() compares it.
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
  // The second double click puts back the bounds kept by the first, including any place the user
  // had moved the form to before enlarging it.
  if (FMaximized) {
    setBounds(BufLeft, BufTop, BufMaxWidth, BufMaxHeight);
    FMaximized = false;
    return;
  }
  // An aligned form would have its bounds set again by the alignment.
  setAlign(ui::alNone);
  Component* own = owner();
  auto* ownerControl = dynamic_cast<ui::Control*>(own);
  const bool byMain = ownerControl && (EditFormHooks().IsMainWindow ? EditFormHooks().IsMainWindow(own)
                                                                    : dynamic_cast<kvz::TKalvMainWnd*>(own) != nullptr);
  const Rect r = EditFormEnlargedBounds(byMain, byMain ? ownerControl->top() : 0, byMain ? ownerControl->height() : 0,
                                        ui::screen().width(), ui::screen().height());
  // The bounds must be kept before setBounds() changes them; they are the only record of the
  // normal size.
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
  // Adding counts as allowed whenever it cannot be found out: no toolbar, no hook, or a hook that
  // fails.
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
  // Made at first use, so a form that never records or plays does not carry one.
  if (!FAccelObj) FAccelObj = std::make_unique<TAccellObj>(this);
  return FAccelObj.get();
}

TKalvAccelPanelFrm* TKalvDBEditForm::GetAccelPanel() {
  if (!FAccelPanel) {
    // Made at first use. The notification clears the pointer if the panel is freed, and the next
    // call then makes a new one.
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
    BRecord->setVisible(true);
  }
  RecPanel->bringToFront();
  RecPanel->setVisible(true);
}

void TKalvDBEditForm::ShowPlayMode() {
  g_LocalLexiconOn = false;
  // The mode is switched on before the panel is tested, so playing works on a form without a panel
  // too.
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
  // Ends recording and playing alike; callers use it for whichever mode was on.
  KV_RecordMODE = false;
  KV_PlayMODE = false;
  if (RecPanel) RecPanel->setVisible(false);
}

void TKalvDBEditForm::HideWizButtons() {
  HideWiz = true;
  if (BRecord) BRecord->setVisible(false);
  if (BWizzard) BWizzard->setVisible(false);
}

// The stop buttons go through the key handler, so button and key cannot drift apart.
void TKalvDBEditForm::BRecordClick(Component*) { HandleRecorderKey(ui::VK_F7, 0); }
void TKalvDBEditForm::BWizzardClick(Component*) { HandleRecorderKey(ui::VK_F8, 0); }

void TKalvDBEditForm::PanelMouseDown(Component* Sender, ui::MouseButton Button, ui::ShiftState) {
  if (TranslationMode() && Button == ui::mbRight)
    if (auto* c = dynamic_cast<ui::Control*>(Sender)) TranslateControl(c);
}

bool TKalvDBEditForm::HandleRecorderKey(int Key, ui::ShiftState Shift) {
  // True means the key was used. F7 or F8 with Shift, Ctrl or Alt held is not taken, nor is either
  // key on a form with the excluded tag.
  if (Shift != 0 || tag() == KalvNoRecorderTag) return false;
  if (Key == ui::VK_F7) {
    // Recording cannot start while playing; the key is then left to the base form.
    if (KV_PlayMODE) return false;
    if (!KV_RecordMODE) {
      // Recording starts only if MakeStruct() agrees.
      KV_RecordMODE = GetAccelObj()->MakeStruct();
    } else {
      KV_RecordMODE = false;
      // An mrOk result from Save() keeps recording on; any other result ends it. The flag is off
      // while Save() runs.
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
      // F8 has two meanings: while recording it adds the focused control as a step, otherwise it
      // plays the stored steps.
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
    // F8 pressed during play is used up without starting a second play.
    return true;
  }
  return false;
}

void TKalvDBEditForm::keyDown(int& key, ui::ShiftState shift) {
  if ((key == ui::VK_F7 || key == ui::VK_F8) && HandleRecorderKey(key, shift)) {
    // Zeroing the key stops it from being handled further; a key the recorder refuses goes on to
    // the base.
    key = 0;
    return;
  }
  TKalvTitleForm::keyDown(key, shift);
}

void TKalvDBEditForm::RecordControlAt(pf::rtl::Point P) {
  auto contains = [&](ui::WinControl* w) {
    // A control that cannot take the focus is not recorded. Its corner is turned into screen
    // coordinates through its parent, because P is a screen point.
    if (!w->canFocus()) return false;
    pf::rtl::Point origin = w->parent() ? w->parent()->clientToScreen(pf::rtl::Point(w->left(), w->top()))
                                        : pf::rtl::Point(w->left(), w->top());
    return Rect(origin.x, origin.y, origin.x + w->width(), origin.y + w->height()).contains(P);
  };
  ui::WinControl* found = nullptr;
  const auto& list = componentList();
  // Runs from the last component to the first, so where controls overlap the one added later is
  // found. Nested forms are passed over.
  for (auto it = list.rbegin(); it != list.rend() && !found; ++it) {
    auto* w = dynamic_cast<ui::WinControl*>(*it);
    if (!w || dynamic_cast<ui::Form*>(w) || !contains(w)) continue;
    found = w;
  }
  if (!found) return;
  // A radio button stands for one value of its group, so the group is recorded as the step.
  if (auto* rb = dynamic_cast<TKalvRadioButton*>(found))
    if (auto* group = dynamic_cast<ui::WinControl*>(rb->parent())) found = group;
  // A hit on the navigator toolbar is narrowed to the button under the point. The buttons are
  // owned by the toolbar, so the form's own component list does not hold them; if none matches,
  // the toolbar itself is recorded.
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
  // A control that refuses the focus is recorded all the same.
  try {
    setActiveControl(found);
  } catch (...) {
  }
  GetAccelObj()->DoRec(found);
}

bool TKalvDBEditForm::SaveRecordingSilently() {
  // With no recorder object there is nothing to lose, so this counts as success.
  if (!FAccelObj) return true;
  return FAccelObj->SaveSteps();
}

// ---------------------------------------------------------------------------------------------------------------

void RegisterKalvDBEditForm() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so a call made from within the registration returns at once.
  done = true;
  RegisterKalvForms();
  kvz::RegisterButtonUnit();
  // A form's grids are listed (their configuration mode ends and their selection clears with the form).
  if (!KalvFormControlHooks().IsGrid)
    KalvFormControlHooks().IsGrid = [](Component* c) { return dynamic_cast<kvz::TKalvDBCustomGrid*>(c) != nullptr; };
  RegisterDataSourceClasses();
  PF_CLASS(TKalvDBLocalNotPersistentDataSource, TKalvDBNotPersistentDataSource);
  try {
    PF_CLASS(TKalvDBEditForm, TKalvTitleForm);
    PF_CLASS(TKalvAccelPanelFrm, TKalvTitleForm);
    PF_CLASS(TKalvMemoEditFrm, TKalvDBEditForm);
  } catch (...) {
    // Registered already by another start-up path.
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Test-script export

void TKalvDBEditForm::VomitaControale() {
  // Writes a script procedure for this form with one case line per listed control. In names-only
  // mode a single line with the form's name is added instead.
  if (!g_TestMode || !g_TestScriptMode || !g_RecorderLines) return;
  pf::rtl::StringList& memo = *g_RecorderLines;
  if (g_ScriptNamesOnly) {
    memo.add("= " + name());
    return;
  }
  pf::rtl::StringList* forms = g_TestLists[0];
  // The first list remembers the forms already written; a repeated one is only counted, so the
  // script does not define the same procedure twice.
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
  // Sorting makes the output independent of the order in which the controls were created.
  lines.setSorted(true);
  for (Component* c : componentList()) {
    const bool listed = dynamic_cast<ui::ListBox*>(c) || dynamic_cast<TKalvTreeView*>(c) ||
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
    // Built from the toolbar outwards, each parent put in front: a toolbar Nav on Panel1 of Form1
    // gives ".Form1.Panel1.Nav", and the line then ends in "Aliases.KVZ.Form1.Panel1.Nav;".
    for (const ui::Control* p = navc; p; p = p->parent()) path = "." + p->name() + path;
    if (g_TestLists[1])
      g_TestLists[1]->add("    '" + g_ScriptAliasPrefix + "': MyBtn := Aliases.KVZ" + path + ";");
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Design: loading at first show, applying, configuration files

namespace {

const char* const kInterfaceDesign = "Interface design";

void designError(const std::string& Text) { ShowKalvMessage(Text, kInterfaceDesign, mtError, mbOKOnly, mbOK); }

std::string unreadableText(const std::string& Path) {
  const std::string fmt =
      Ml ? Ml->mlNuPotIncarcaSFormatNecunoscut.Text() : std::string("Nu pot incarca # %s #Format necunoscut");
  return pf::rtl::format(fmt, Path);
}

bool currentCompany(std::string& ShortName) {
  // False means that no company is known; ApplyDesignAtFirstShow() then applies no design at all.
  if (EditFormHooks().CurrentCompany) return EditFormHooks().CurrentCompany(ShortName);
  if (!g_CurrentConnection) return false;
  ShortName = CurrentCompanyShortName(g_CurrentConnection);
  return true;
}

// Appends the rows of From (in its active order) to To, copying the columns by position.
void appendByPosition(pf::db::MemTable& From, pf::db::MemTable& To) {
  // Both tables need the same columns in the same order, since names are not compared. From is
  // left at its end.
  for (From.first(); !From.eof(); From.next()) {
    std::vector<pf::rtl::Value> row;
    for (int i = 0; i < From.fieldCount(); ++i) row.push_back(From.fields(i)->value());
    To.appendRecord(row);
  }
}

}  // namespace

bool IsSafeNamePart(const std::string& S) {
  // Refuses both slashes and two dots in a row: "A.B" passes, "A..B" and "A/B" do not. Empty text
  // passes.
  return S.find('/') == std::string::npos && S.find('\\') == std::string::npos && S.find("..") == std::string::npos;
}

void TKalvDBEditForm::MakeTblDesign(pf::db::MemTable& Table) { MakeDesignTable(Table); }

bool TKalvDBEditForm::LoadDesignFile(pf::db::MemTable& Table, const std::string& Path) {
  // Only an unreadable design file becomes a message and a false result; other exceptions go on to
  // the caller.
  try {
    LoadDesignTableFile(Table, Path);
    return true;
  } catch (const EDesignFile&) {
    // The form opens without that design; the file stays as it is for the user or support to look at.
    ShowKalvMessage(unreadableText(Path), kInterfaceDesign, mtError, mbOKOnly, mbOK);
    return false;
  }
}

void TKalvDBEditForm::ApplyDesignAtFirstShow() {
  if (SaveName.empty()) ComputeSaveName();
  std::string company;
  // SkipDesign serves both as a request to leave the design out and as the mark that it has been
  // applied, so a second call returns early.
  if (!SkipDesign && !currentCompany(company)) SkipDesign = true;
  if (SkipDesign) return;
  SkipDesign = true;
  DesignCompany = company;
  const bool companyUsable = IsSafeNamePart(company);
  // With save name "Orders_3" and company "ABC" the files are "Orders_3_ABC.fds" and
  // "Orders_3_All.fds". The paths are set before the test-mode return, since the file lists below
  // use them even when no design is applied.
  DesignTblName = g_SettingsFolder + SaveName + "_" + company + ".fds";
  DesignTblNameAll = g_SettingsFolder + SaveName + "_All" + ".fds";
  if (g_TestMode || g_DesignMode || BeingDesigned()) return;
  if (!DesignTbl || !DesignTblAll || !OrigDesignTbl) return;
  // A company short name holding a path part never names a file: the company rows are then not read.
  const bool companyFile = companyUsable && pf::rtl::fileExists(DesignTblName);
  const bool allFile = pf::rtl::fileExists(DesignTblNameAll);
  if (className() != "TECfgEditor") {
    // DesignTbl receives the general rows and then the company's. DesignTblAll, despite its name,
    // is used here to load the company file.
    if (allFile)
      LoadDesignFile(*DesignTbl, DesignTblNameAll);
    else
      MakeTblDesign(*DesignTbl);
    if (!companyFile)
      MakeTblDesign(*DesignTblAll);
    else if (LoadDesignFile(*DesignTblAll, DesignTblName))
      appendByPosition(*DesignTblAll, *DesignTbl);
  } else {
    // The configuration editor keeps the two apart: company rows in DesignTbl, general rows in
    // DesignTblAll.
    if (companyFile) {
      LoadDesignFile(*DesignTbl, DesignTblName);
    } else {
      MakeTblDesign(*DesignTbl);
    }
    if (allFile && LoadDesignFile(*DesignTblAll, DesignTblNameAll)) {
      if (DesignTblAll->recordCount() > 0) {
        // The general rows move only if at least one lies directly in PMaster and every such row
        // names a control that PMaster really has. The first one missing ends the search and
        // nothing moves; names are compared without regard to case.
        auto* master = dynamic_cast<ui::WinControl*>(findComponent("PMaster"));
        int seen = 0;
        bool stopped = false;
        for (DesignTblAll->first(); !DesignTblAll->eof(); DesignTblAll->next()) {
          if (DesignTblAll->fieldByName("ParentName").asString() != "PMaster") continue;
          ++seen;
          const std::string n = DesignTblAll->fieldByName("Name").asString();
          bool found = false;
          if (master)
            for (ui::Control* c : master->controlList())
              if (pf::rtl::sameText(c->name(), n)) found = true;
          if (!found) {
            stopped = true;
            break;
          }
        }
        if (seen > 0 && !stopped && companyUsable) {
          // The general rows move into the company file once, after the company's own rows.
          appendByPosition(*DesignTblAll, *DesignTbl);
          try {
            // The company file is written before the general one is emptied. If a save fails in
            // between, the rows are in both files rather than in neither.
            SaveDesignTableFile(*DesignTbl, DesignTblName);
            DesignTblAll->emptyDataSet();
            SaveDesignTableFile(*DesignTblAll, DesignTblNameAll);
          } catch (const std::exception& e) {
            designError(e.what());
          }
        }
      }
    } else if (!allFile) {
      MakeTblDesign(*DesignTblAll);
    }
  }
  // Starts as an empty design table, which ExecDesign() hands to the design tool.
  MakeTblDesign(*OrigDesignTbl);
  ExecDesign();
}

void TKalvDBEditForm::ExecDesign() {
  // Works in two passes over the design rows, containers first and the other controls after them,
  // so that a control finds its parent already made. The controls and parents tables must have
  // been filled before; without them nothing is done.
  IsTECfgEditor = className() == "TECfgEditor";
  if (!ControlsTbl || !ParentsTbl || !DesignTbl) return;
  // The tables keep component ids: one of a control freed since gives nothing.
  auto controlOf = [](pf::db::DataSet& T, const char* Field) -> ui::Control* {
    const auto id = static_cast<pf::rtl::Tag>(T.fieldByName(Field).asLargeInt());
    return id ? dynamic_cast<ui::Control*>(Component::fromId(id)) : nullptr;
  };
  // Step 2: the controls table keeps visible, designable controls only.
  ControlsTbl->first();
  while (!ControlsTbl->eof()) {
    ui::Control* c = controlOf(*ControlsTbl, "Control");
    const bool drop = !c || c == LabelInfo() || c == TitleBar() || dynamic_cast<ui::TabSheet*>(c) ||
                      c->className() == "TKalvTabSheet" || !c->visible();
    if (drop) {
      // Removing a row leaves the cursor on the following one, so next() must not be called here
      // or a row would be missed.
      ControlsTbl->remove();
      continue;
    }
    if (ControlsTbl->fieldByName("Visible").asInteger() == 0) {
      ControlsTbl->edit();
      ControlsTbl->fieldByName("Visible").setAsInteger(1);
      ControlsTbl->post();
    }
    ControlsTbl->next();
  }
  std::unique_ptr<IKalvDesignTool> tool;
  if (DesignToolFactory()) tool = DesignToolFactory()(this, ControlsTbl.get(), DesignTbl.get(), OrigDesignTbl.get());
  // Without a design tool no row can be applied; the controls table has been trimmed all the same.
  if (!tool) return;
  auto findIn = [](pf::db::MemTable& T, const std::string& Name) {
    // locate() also moves the table to the row it finds, and controlOf() reads the current row.
    // The two calls belong together: anything that moves the table between them would give another
    // control.
    return T.locate("ControlName", pf::rtl::Value(Name), pf::db::loCaseInsensitive);
  };
  auto appendTableRow = [&](pf::db::MemTable& T, ui::Control* c, const std::string& n, int visible, ui::Control* p,
                            const std::string& pn) {
    // The values follow the column order of the table: control id, name, a constant 1, visibility,
    // parent id, parent name.
    T.appendRecord({pf::rtl::Value(static_cast<std::int64_t>(pf::rtl::objectId(c))), pf::rtl::Value(n),
                    pf::rtl::Value(std::int64_t(1)), pf::rtl::Value(std::int64_t(visible)),
                    pf::rtl::Value(static_cast<std::int64_t>(pf::rtl::objectId(p))), pf::rtl::Value(pn)});
  };
  const auto isContainer = [](int k) { return k == KindPanel || k == KindTabCtrl || k == KindTabSheet; };
  // Step 3: containers, in tree order.
  for (DesignTbl->first(); !DesignTbl->eof(); DesignTbl->next()) {
    const int kind = DesignTbl->fieldByName("Tip").asInteger();
    if (!isContainer(kind)) continue;
    const std::string N = DesignTbl->fieldByName("Name").asString();
    const std::string P = DesignTbl->fieldByName("ParentName").asString();
    // A container made earlier in this loop counts, because it was added to the table. A row
    // standing before its parent's row is reported and skipped.
    if (!findIn(*ParentsTbl, P)) {
      designError("Parent not found!#[" + P + "]");
      continue;
    }
    auto* parent = dynamic_cast<ui::WinControl*>(controlOf(*ParentsTbl, "Control"));
    if (DesignTbl->fieldByName("Custom").asInteger() == 1) {
      Customizable = true;
      ui::Control* c = parent ? tool->Create(kind, parent) : nullptr;
      if (!c) continue;
      try {
        c->setName(N);
        tool->Apply(kind, c);
      } catch (...) {
        // The new control is removed when it cannot take its name or its properties. Neither table
        // refers to it yet, so nothing is left pointing at it.
        delete c;
        continue;
      }
      // A tab sheet is listed as visible whatever visible() says, since a sheet behind the active
      // one is hidden without being switched off.
      const int visible = kind == KindTabSheet ? 1 : (c->visible() ? 1 : 0);
      appendTableRow(*ParentsTbl, c, N, visible, parent, P);
      // A panel is both a parent for others and a control in its own right, so it goes into both
      // tables.
      if (kind == KindPanel) appendTableRow(*ControlsTbl, c, N, visible, parent, P);
      if (kind == KindTabSheet)
        if (auto* pc = dynamic_cast<ui::PageControl*>(parent); pc && pc->pageCount() > 0) pc->setActivePageIndex(0);
    } else if (findIn(*ParentsTbl, N)) {
      if (ui::Control* c = controlOf(*ParentsTbl, "Control")) {
        try {
          tool->Apply(kind, c);
        } catch (...) {
          // A standard container stays as the form built it.
        }
      }
    }
  }
  // Step 4.
  if (g_BigFonts && font().size() == 8) font().setSize(g_BigFontSize);
  // Step 6: the other controls.
  for (DesignTbl->first(); !DesignTbl->eof(); DesignTbl->next()) {
    const int kind = DesignTbl->fieldByName("Tip").asInteger();
    // Containers were dealt with in the first pass.
    if (isContainer(kind)) continue;
    const std::string N = DesignTbl->fieldByName("Name").asString();
    const std::string P = DesignTbl->fieldByName("ParentName").asString();
    const bool custom = DesignTbl->fieldByName("Custom").asInteger() == 1;
    ui::Control* c = nullptr;
    bool created = false;
    if (custom) {
      if (findIn(*ParentsTbl, P)) {
        Customizable = true;
        if (auto* parent = dynamic_cast<ui::WinControl*>(controlOf(*ParentsTbl, "Control"))) {
          try {
            c = tool->Create(kind, parent);
            if (c) c->setName(N);
            created = c != nullptr;
          } catch (...) {
            // The pointer is still null if Create() itself failed, and deleting null does nothing;
            // otherwise the control that refused its name goes.
            delete c;
            c = nullptr;
          }
        }
      }
    } else if (kind != 0) {
      if (findIn(*ControlsTbl, N)) c = controlOf(*ControlsTbl, "Control");
    } else {
      // A row of kind 0 that is not custom describes the form itself.
      c = this;
    }
    if (!c) {
      // A control the form no longer has is passed over in silence; only a custom one that could
      // not be made is reported.
      if (custom) designError("Control not found!#[" + N + "]");
      continue;
    }
    try {
      if (IsTECfgEditor && findIn(*ParentsTbl, P))
        if (auto* parent = dynamic_cast<ui::WinControl*>(controlOf(*ParentsTbl, "Control"))) {
          Customizable = true;
          // The parent changes before the row is applied, because a control's position counts from
          // its parent.
          c->setParent(parent);
        }
      tool->Apply(kind, c);
      // Columns are made only for grids the design added; a grid built by the form has its own.
      if (kind == KindGrid && custom) tool->CreateGridColumns(c);
      c->invalidate();
      // With this switch on, custom controls are disabled and the form's own are enabled.
      if (DisableExtControls) c->setEnabled(!custom);
    } catch (...) {
      // A control the design made is dropped when its row does not apply; one the form built stays.
      if (created) delete c;
    }
  }
}

std::vector<std::string> TKalvDBEditForm::getDesignFileList() const {
  // The entries are of two kinds: the save name and the grid layouts are bare names, while the two
  // design files carry the settings folder. Nothing is tested for existence here, unlike in
  // ChooseConfig().
  std::vector<std::string> list{SaveName, DesignTblName, DesignTblNameAll};
  if (EditFormHooks().GridLayoutName) {
    const auto& comps = componentList();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
      const std::string n = EditFormHooks().GridLayoutName(*it);
      if (!n.empty()) list.push_back(n);
    }
  }
  return list;
}

std::vector<std::string> TKalvDBEditForm::ChooseConfig() {
  std::vector<std::string> lines;
  auto fileName = [](const std::string& p) { return pf::rtl::extractFileName(p); };
  // Takes a name relative to the settings folder, so the design paths are cut to their file name
  // first.
  auto exists = [](const std::string& rel) { return !rel.empty() && pf::rtl::fileExists(g_SettingsFolder + rel); };
  if (exists(SaveName)) lines.push_back("Info General ( " + SaveName + " )");
  if (exists(fileName(DesignTblName))) lines.push_back("Design firma ( " + fileName(DesignTblName) + " )");
  if (exists(fileName(DesignTblNameAll))) lines.push_back("Design general ( " + fileName(DesignTblNameAll) + " )");
  if (EditFormHooks().GridLayoutName) {
    const auto& comps = componentList();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
      const std::string n = EditFormHooks().GridLayoutName(*it);
      if (exists(n)) lines.push_back("Grila ( " + n + " )");
    }
  }
  std::vector<bool> ticked(lines.size(), true);
  std::vector<std::string> result;
  // A missing dialog and a cancelled one both give an empty list, which ResetColors() takes as
  // "change nothing".
  if (!EditFormHooks().ChooseFiles || !EditFormHooks().ChooseFiles("Configurari macheta", lines, ticked)) return result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The dialog may hand back fewer ticks than lines; a line without a tick of its own counts as
    // not chosen.
    if (i >= ticked.size() || !ticked[i]) continue;
    std::string line = lines[i];
    // The file name travels inside the displayed line. The marks must be the same as in the lines
    // built above: "Grila ( Orders_Grid )" stands for "Orders_Grid".
    result.push_back(CutBetween(line, "( ", " )"));
  }
  return result;
}

void TKalvDBEditForm::ExportConfig(const std::vector<std::string>& Files) {
  // The current state is written first, so what is uploaded matches the window as it stands.
  WriteWindowState();
  if (!EditFormHooks().UploadConfigFile) return;
  for (const std::string& f : Files) EditFormHooks().UploadConfigFile(f);
}

void TKalvDBEditForm::ResetColors() {
  const std::vector<std::string> files = ChooseConfig();
  if (files.empty()) return;
  static const pf::rtl::Color defaults[3][3] = {
      {0x80BEE8, 0xA8B39F, 0x686FF0}, {0x808080, 0x8A9597, 0x95A4A8}, {0xA98B58, 0xB1AC81, 0xBCC491}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // The palette takes the column first, while the file key puts the row first: row 0, column 1
      // sets FormsPalette(2, 1) to 0xA8B39F and writes 11056031 under "1.2".
      FormsPalette(col + 1, row + 1) = defaults[row][col];
      WriteIniBesideExe("KVZ_FORMS_PALETTE", pf::rtl::intToStr(row + 1) + "." + pf::rtl::intToStr(col + 1),
                        pf::rtl::intToStr(static_cast<std::int64_t>(defaults[row][col])), "DESIGN.INI");
    }
  for (const std::string& f : files)
    if (IsSafeNamePart(f)) pf::rtl::deleteFile(g_SettingsFolder + f);
  // Goes back to the colour kept when the state was read, then passes it on to the class and to
  // the search forms, so they do not stay in the old one.
  setColor(OldFrmColor());
  SaveFormClassColor(className(), color());
  RecolorSearchForms(className(), color());
  // The kept colour is made to differ by one from the present colour. WriteMasterObj() compares
  // the two and would otherwise see no change and not store the colour.
  SetOldFrmColor(color() - 1);
  setWidth(width() + 1);
  MesajReload();
  if (EditFormHooks().ReloadHostStructure) EditFormHooks().ReloadHostStructure();
}

void TKalvDBEditForm::MesajReload() {
  ShowKalvMessage("``##Reincarca macheta pentru a vedea modificarile!##", kInterfaceDesign, mtInformation, mbOKOnly,
                  mbOK);
}

// ---------------------------------------------------------------------------------------------------------------
// Designed action buttons and import of lines

namespace {

kvz::TKalvDBLookup* AsLookup(Component* c) { return dynamic_cast<kvz::TKalvDBLookup*>(c); }

}  // namespace

TKalvDocumentHooks DefaultDocumentHooks() {
  // Each entry casts the general type to the one it needs and answers null, 0 or false for any
  // other. ShowSQLOnGrid is not filled here, so its caller has to test it.
  TKalvDocumentHooks d;
  d.MainDetail = [](pf::db::DataSet* Master) -> pf::db::DataSet* {
    auto* m = dynamic_cast<TKalvDBMasterTable*>(Master);
    return m ? m->MainDetail : nullptr;
  };
  d.Extension = [](pf::db::DataSet* Table) -> pf::db::DataSet* {
    auto* t = dynamic_cast<TKalvDBTable*>(Table);
    return t ? t->TblExtensie() : nullptr;
  };
  d.CursorFromDesignSQL = [](pf::db::DataSet* Master, int Action, std::string& Message) {
    auto* m = dynamic_cast<TKalvDBMasterTable*>(Master);
    // The caller owns the cursor and frees it with the pointer; null means there was no master
    // table or no result.
    return std::unique_ptr<pf::db::MemTable>(m ? m->CursorFromDesignSQL(Action, Message) : nullptr);
  };
  d.ActionNumber = [](Component* c) {
    auto* b = dynamic_cast<kvz::TKalvNiceButton*>(c);
    return b ? b->ImageIndex : 0;
  };
  d.Text = [](Component* c) {
    if (kvz::TKalvDBLookup* l = AsLookup(c)) return l->Text();
    auto* control = dynamic_cast<ui::Control*>(c);
    return control ? control->caption() : std::string();
  };
  d.LookupBinding = [](Component* c, pf::db::DataSource*& Source, std::string& Field) {
    kvz::TKalvDBLookup* l = AsLookup(c);
    if (!l) return false;
    Source = l->DataSource();
    Field = l->DataField();
    return true;
  };
  d.CallLookupOnClick = [](Component* c) {
    kvz::TKalvDBLookup* l = AsLookup(c);
    if (!l || !l->onClick) return false;
    // The copy keeps the handler alive while it runs, even if it replaces the lookup's onClick.
    auto handler = l->onClick;
    handler(l);
    return true;
  };
  d.HasLookupSource = [](Component* c) {
    kvz::TKalvDBLookup* l = AsLookup(c);
    return l && l->LookupSource();
  };
  d.GetKeyValue = [](Component* c) {
    kvz::TKalvDBLookup* l = AsLookup(c);
    return l ? pf::rtl::Value(l->KeyValue()) : pf::rtl::Value();
  };
  d.SetKeyValue = [](Component* c, const pf::rtl::Value& Key) {
    // A null key becomes 0.
    if (kvz::TKalvDBLookup* l = AsLookup(c)) l->SetKeyValue(Key.isNull() ? 0 : Key.asInt64());
  };
  d.LookupWithoutHandler = [](Component* c) {
    kvz::TKalvDBLookup* l = AsLookup(c);
    if (!l) return static_cast<int>(ui::mrCancel);
    // The click looks the code up and fills the bound fields; the handler comes back on every way out.
    struct Restore {
      kvz::TKalvDBLookup* l;
      pf::rtl::NotifyEvent handler;
      ~Restore() { l->onClick = handler; }
    } restore{l, l->onClick};
    // ExecuteImport() has already run the handler through CallLookupOnClick, so this click must
    // not run it a second time.
    l->onClick = nullptr;
    l->click();
    return l->ViewResult == 1 ? static_cast<int>(ui::mrOk) : static_cast<int>(ui::mrCancel);
  };
  return d;
}

TKalvDocumentHooks& DocumentHooks() {
  static TKalvDocumentHooks hooks = DefaultDocumentHooks();
  return hooks;
}

void TKalvDBEditForm::Design_SetPopupDocs(ui::PopupMenu* Menu) {
  PopupDocs = Menu;
  if (Menu) PrefixMenuCaptionsWithCode(&Menu->items());
}

namespace {

ui::MenuItem* findLeafByTag(ui::MenuItem& Item, std::intptr_t Tag) {
  for (int i = 0; i < Item.count(); ++i) {
    ui::MenuItem* child = Item.items(i);
    // Depth first, and the first match wins. An item with children is searched but its own tag is
    // not compared.
    if (child->count() == 0) {
      if (child->tag() == Tag) return child;
    } else if (ui::MenuItem* found = findLeafByTag(*child, Tag)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

void TKalvDBEditForm::Design_GlassButtonClick(Component* Sender) {
  auto& d = DocumentHooks();
  const int A = d.ActionNumber ? d.ActionNumber(Sender) : 0;
  pf::db::DataSet* master = FMainSource ? FMainSource->dataSet() : nullptr;
  // Numbers up to 10000 are SQL actions shown on a grid. Above that the number names a document
  // menu entry: 10025 runs the entry with tag 25.
  if (A <= 10000) {
    if (d.ShowSQLOnGrid) d.ShowSQLOnGrid(A, master);
    return;
  }
  if (!PopupDocs) return;
  // No document is started while the record is being edited, inserted or searched for. Without a
  // main table the menu entry still runs.
  if (master && (master->state() == pf::db::dsEdit || master->state() == pf::db::dsInsert ||
                 master->state() == pf::db::dsSetKey))
    return;
  if (ui::MenuItem* item = findLeafByTag(PopupDocs->items(), A - 10000))
    if (item->onClick) item->onClick(item);
}

void TKalvDBEditForm::Design_LookupComeback(Component* Sender) {
  auto& d = DocumentHooks();
  const int A = d.ActionNumber ? d.ActionNumber(Sender) : 0;
  if (A <= 0 || !d.CursorFromDesignSQL) return;
  std::string message;
  std::unique_ptr<pf::db::MemTable> rows = d.CursorFromDesignSQL(FMainSource ? FMainSource->dataSet() : nullptr, A, message);
  // No rows means no question: the user is asked only when there is something to import.
  if (!rows || rows->isEmpty()) return;
  const std::string text = d.Text ? d.Text(Sender) : std::string();
  if (ShowKalvMessage("Import linii " + text + " pe acest document.#Continui?", message, mtWarning, mbYesNo, mbNo) ==
      ui::mrYes)
    ExecuteImport(rows.get());
}

void TKalvDBEditForm::ExecuteImport(pf::db::DataSet* Info) {
  auto& d = DocumentHooks();
  // Copies the rows of Info into the document in two steps: columns known to the detail table or
  // its extension make new lines, and the remaining ones fill the master record.
  if (!Info || !Info->active() || Info->isEmpty()) return;
  pf::db::DataSet* master = FMainSource ? FMainSource->dataSet() : nullptr;
  pf::db::DataSet* D = master && d.MainDetail ? d.MainDetail(master) : nullptr;
  // A detail table is found only through a master, so master is not null in the code below.
  if (!D) return;
  pf::db::DataSet* X = d.Extension ? d.Extension(D) : nullptr;
  const int n = Info->fieldCount();
  std::vector<bool> used(static_cast<std::size_t>(n), false);
  auto editing = [](pf::db::DataSet* T) { return T->state() == pf::db::dsEdit || T->state() == pf::db::dsInsert; };
  for (Info->first(); !Info->eof(); Info->next()) {
    bool appended = false;
    for (int i = 0; i < n; ++i) {
      pf::db::Field* src = Info->fields(i);
      pf::db::DataSet* target = nullptr;
      // The detail table comes first: a column found in both it and the extension goes to the
      // detail alone.
      pf::db::Field* dst = D->findField(src->fieldName());
      if (dst) {
        target = D;
      } else if (X && (dst = X->findField(src->fieldName()))) {
        target = X;
      }
      if (!target) {
        used[static_cast<std::size_t>(i)] = false;
        continue;
      }
      // The line is appended at the first column that has a place, so a row without any such
      // column adds no empty line.
      if (!appended) {
        D->append();
        appended = true;
      }
      // Appending puts the detail table in insert state; the extension may still be browsing and
      // must be switched before a value is set.
      if (!editing(target)) target->edit();
      dst->setValue(src->value());
      used[static_cast<std::size_t>(i)] = true;
    }
    if (appended) Design_AfterLinieImportata();
  }
  // Header values come from the first row alone. With columns Cod, Cant and Client, where the
  // detail has the first two, Client is taken once from row one and goes to the master.
  Info->first();
  for (int i = 0; i < n; ++i) {
    if (used[static_cast<std::size_t>(i)]) continue;
    pf::db::Field* src = Info->fields(i);
    const std::string upper = pf::rtl::upperCase(src->fieldName());
    if (pf::db::Field* mf = master->findField(upper)) {
      // A lookup bound to the same master field is preferred to a plain copy, because its click
      // also fills the fields that depend on the code. The first one found is used.
      Component* lookup = nullptr;
      if (d.LookupBinding)
        for (Component* c : componentList()) {
          pf::db::DataSource* ds = nullptr;
          std::string field;
          if (d.LookupBinding(c, ds, field) && ds == FMainSource && pf::rtl::upperCase(field) == upper) {
            lookup = c;
            break;
          }
        }
      if (!lookup) {
        mf->setValue(src->value());
        continue;
      }
      if (d.CallLookupOnClick) d.CallLookupOnClick(lookup);
      if (d.HasLookupSource && d.HasLookupSource(lookup)) {
        // The old key is kept so that a lookup that is cancelled or finds nothing can be set back
        // to it.
        const pf::rtl::Value old = d.GetKeyValue ? d.GetKeyValue(lookup) : pf::rtl::Value();
        if (d.SetKeyValue) d.SetKeyValue(lookup, pf::rtl::Value(src->asLargeInt()));
        const int r = d.LookupWithoutHandler ? d.LookupWithoutHandler(lookup) : ui::mrCancel;
        if (r != ui::mrOk && d.SetKeyValue) d.SetKeyValue(lookup, old);
      } else {
        // A lookup with no source has nothing to look the code up in, so the value is copied
        // straight.
        mf->setValue(src->value());
      }
    } else if (pf::db::DataSet* mx = d.Extension ? d.Extension(master) : nullptr) {
      // Last resort is the master's extension; a column with no place there either is dropped
      // without a message.
      if (pf::db::Field* xf = mx->findField(src->fieldName())) xf->setValue(src->value());
    }
  }
}
