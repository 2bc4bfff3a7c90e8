#pragma once
// The base of every data-editing form and of most tool windows: one main data source (BaseDS) whose four events
// live on the form, the window state per user in the key/property/value store, the first-show sequence (save
// name, placement, design, theme, test-script export), closing with the multi-document notice 5125, activation,
// the caption double click, and the macro recorder's record/play panel with F7, F8 and the right-press message.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBDataSource.h"
#include "data/KalvDBEditFormLink.h"
#include "data/KalvDBTables.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/db/datasource.h"
#include "pf/db/memtable.h"
#include "pf/rtl/value.h"
#include "pf/ui/menus.h"
#include "pf/ui/extctrls.h"

class TKalvDBEditForm;
class TAccellObj;
class TKalvAccelPanelFrm;

// Posted to the list form that owns a multi-document slot when its edit form really closes: wParam = the form.
constexpr std::uint32_t WM_KALV_EDITFORMCLOSED = 5125;

// The tag that switches F7 and F8 off (the steps editor and the replay wizard carry it).
constexpr std::intptr_t KalvNoRecorderTag = -999999;


// ---------------------------------------------------------------------------------------------------------------
// Names and placement, as pure functions.

// The part of a form name before its first "_"; the whole name when it has none or starts with it.
std::string EditFormSelfName(const std::string& Name);
// SelfName + "_" + the tag number; the tags 500 to 506 count as 0. A tag outside 32 bits is a range error.
std::string EditFormSaveName(const std::string& Name, std::intptr_t Tag);
// The first-show place of a form without a saved place.
int EditFormDefaultLeft(int MainLeft, int MainWidth, int Width);
int EditFormDefaultTop(int PixelsPerInch);
// Keeps a form of Width x Height on a screen ScreenHeight high and, when there is a main form, left of its right
// edge.
void KeepEditFormOnScreen(int& Left, int& Top, int Width, int Height, int ScreenHeight, bool HasMainForm,
                          int MainRight);
// Brings a saved left edge back to the main form's monitor.
int EditFormLeftOnMainMonitor(int Left, int MainLeft, int MainWidth, int ScreenWidth);
// The bounds a caption double click gives: within the main window's client band when it owns the form, else the
// whole screen.
pf::rtl::Rect EditFormEnlargedBounds(bool OwnedByMainWindow, int OwnerTop, int OwnerHeight, int ScreenWidth,
                                     int ScreenHeight);
// A name part that may enter a file name of a settings folder (company short names, template names): no path
// separator, no "..".
bool IsSafeNamePart(const std::string& S);
// The folder name of a form's recorded steps: name + "_" + the caption's ASCII letters.
std::string RecorderFolderName(const std::string& FormName, const std::string& Caption);

// ---------------------------------------------------------------------------------------------------------------
// Seams: what the edit form reaches of units built above it. Empty hooks do nothing.

struct TKalvDBEditFormHooks {
  // Theme application at first show (data-editing form flag on).
  std::function<void(TKalvDBEditForm* Form)> ApplyTheme;
  // The navigator toolbar (the "Def" kind) among the form's components, or null.
  std::function<pf::rtl::Component*(TKalvDBEditForm* Form)> DefNavigatorToolbar;
  std::function<bool(pf::rtl::Component* Toolbar)> NavigatorAddEnabled;
  std::function<void(pf::rtl::Component* Toolbar)> EnableNavigatorExit;
  // The list form that opened the form: forget it when the form goes; re-bind its table; its network state.
  std::function<void(pf::rtl::Component* SearchForm, TKalvDBEditForm* Form)> ForgetEditForm;
  std::function<bool(pf::rtl::Component* SearchForm)> ReloadModule;  // false: not a search base form
  std::function<TKalvDBNetState(pf::rtl::Component* SearchForm)> NetState;
  // The multi-document slot: the window of the list form that owns it; making it the current document.
  std::function<pf::ui::WinControl*(TMultiFormsItem* Slot)> SlotListForm;
  std::function<void(TMultiFormsItem* Slot)> SelectSlot;
  // Grids of the form: end their configuration mode; clear their multi-row selection.
  std::function<void(pf::rtl::Component* Grid)> StopGridConfig;
  std::function<void(pf::rtl::Component* Grid)> ClearGridSelection;
  // The runtime designer.
  std::function<void(TKalvDBEditForm* Form)> RunFormDesigner;
  // Whether the idle auto-close of the main window disconnected the session.
  std::function<bool()> AutoDisconnected;
  // The open message stack comes to the front (it is not reloaded: that would lose unsaved lines).
  std::function<void()> BringMsgHolderToFront;
  // Turns the process-wide right-click answers back on after a close.
  std::function<void()> RightClickAnswersOn;
  // Whether a form is the main application window (its caption double click keeps to its client band).
  std::function<bool(pf::rtl::Component* Owner)> IsMainWindow;
  // Whether a component is a data grid the test-script export lists.
  std::function<bool(pf::rtl::Component* C)> IsScriptGrid;
  // The current company's short name; false without a current connection. Empty: the data layer answers.
  std::function<bool(std::string& ShortName)> CurrentCompany;
  // The layout file name of a data grid; empty for any other component.
  std::function<std::string(pf::rtl::Component* C)> GridLayoutName;
  // The chooser: lines shown ticked; false when cancelled, else Ticked says which stay ticked.
  std::function<bool(const std::string& Caption, const std::vector<std::string>& Lines, std::vector<bool>& Ticked)>
      ChooseFiles;
  // Upload of a settings file (relative to the user settings folder) to the server.
  std::function<void(const std::string& File)> UploadConfigFile;
  // The host's structure table reloads.
  std::function<void()> ReloadHostStructure;
};
TKalvDBEditFormHooks& EditFormHooks();
// The hooks the form starts with: the data grid's layout name, configuration mode, selection and script listing, and
// the upload of settings files to the server.
TKalvDBEditFormHooks DefaultEditFormHooks();

// The document behind a form's main data source and the lookup buttons of the data layer, for the designed
// action buttons and the import of lines. Empty hooks: no detail, no extension, no lookup.
struct TKalvDocumentHooks {
  // The lines table of a document master; null when it has none.
  std::function<pf::db::DataSet*(pf::db::DataSet* Master)> MainDetail;
  // A table's extension table (extra fields kept beside it); null when it has none.
  std::function<pf::db::DataSet*(pf::db::DataSet* Table)> Extension;
  // The result of a designed action's SQL over the document, shown in a grid.
  std::function<void(int Action, pf::db::DataSet* Master)> ShowSQLOnGrid;
  // The rows of a designed action's SQL over the document and the action's message.
  std::function<std::unique_ptr<pf::db::MemTable>(pf::db::DataSet* Master, int Action, std::string& Message)>
      CursorFromDesignSQL;
  // A button's action number (its image index) and its text.
  std::function<int(pf::rtl::Component* Button)> ActionNumber;
  std::function<std::string(pf::rtl::Component* Button)> Text;
  // Lookup buttons: their binding (true for a lookup), their click handler, source, key and look-up.
  std::function<bool(pf::rtl::Component* C, pf::db::DataSource*& Source, std::string& Field)> LookupBinding;
  std::function<bool(pf::rtl::Component* Lookup)> CallLookupOnClick;  // false when it has none
  std::function<bool(pf::rtl::Component* Lookup)> HasLookupSource;
  std::function<pf::rtl::Value(pf::rtl::Component* Lookup)> GetKeyValue;
  std::function<void(pf::rtl::Component* Lookup, const pf::rtl::Value& Key)> SetKeyValue;
  // Performs the look-up click with the click handler taken away for its duration: the modal result.
  std::function<int(pf::rtl::Component* Lookup)> LookupWithoutHandler;
};
TKalvDocumentHooks& DocumentHooks();
// The hooks the form starts with: the data layer's document tables and designed SQL, the framework's action buttons
// and lookup buttons.
TKalvDocumentHooks DefaultDocumentHooks();

// ---------------------------------------------------------------------------------------------------------------
// The main data source: its four events are the form's, whichever side sets them.

class TKalvDBLocalNotPersistentDataSource : public TKalvDBNotPersistentDataSource {
public:
  explicit TKalvDBLocalNotPersistentDataSource(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvDBLocalNotPersistentDataSource"; }

  void SetOnRecordChanged(pf::rtl::NotifyEvent E) override;
  void SetOnStateChange(pf::rtl::NotifyEvent E) override;
  void SetOnDataChange(pf::db::DataChangeEvent E) override;
  void SetOnUpdateData(pf::rtl::NotifyEvent E) override;
  const pf::rtl::NotifyEvent& GetOnRecordChanged() const override;
  const pf::rtl::NotifyEvent& GetOnStateChange() const override;
  const pf::db::DataChangeEvent& GetOnDataChange() const override;
  const pf::rtl::NotifyEvent& GetOnUpdateData() const override;

private:
  TKalvDBEditForm* EditOwner() const;
};

// The event proxy of the form; never written with it.
class TNotPersistentEventProxy : public pf::rtl::Component {
public:
  using pf::rtl::Component::Component;
  std::string className() const override { return "TNotPersistentEventProxy"; }
  pf::db::DataSource* DataSource = nullptr;
  // The view definition's event stub, whose handlers the form's data events reach.
  pf::rtl::Component* Stub = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------

class TKalvDBEditForm : public TKalvTitleForm, public IKalvDBEditFormLink {
public:
  explicit TKalvDBEditForm(pf::rtl::Component* AOwner);
  ~TKalvDBEditForm() override;
  std::string className() const override { return "TKalvDBEditForm"; }

  // A form of class T built in code, set up as a form read from its description would be.
  template <class T>
  static T* CreateNew(pf::rtl::Component* AOwner) {
    T* f = new T(AOwner);
    f->loaded();
    return f;
  }

  void loaded() override;

  // --- main data source
  TKalvDBLocalNotPersistentDataSource* MainSource() const { return FMainSource; }
  TNotPersistentEventProxy* EventProxy() const { return FEventProxy; }
  const pf::rtl::NotifyEvent& OnRecordChanged() const { return FOnRecordChanged; }
  const pf::rtl::NotifyEvent& OnStateChange() const { return FOnStateChange; }
  const pf::db::DataChangeEvent& OnDataChange() const { return FOnDataChange; }
  const pf::rtl::NotifyEvent& OnUpdateData() const { return FOnUpdateData; }
  void SetOnRecordChanged(pf::rtl::NotifyEvent E);
  void SetOnStateChange(pf::rtl::NotifyEvent E);
  void SetOnDataChange(pf::db::DataChangeEvent E);
  void SetOnUpdateData(pf::rtl::NotifyEvent E);
  pf::rtl::NotifyEvent OnColorChanged;

  pf::rtl::Component* SearchForm() const { return FSearchForm; }
  void SetSearchForm(pf::rtl::Component* F) { FSearchForm = F; }

  // --- what a view definition sets on the form it opens a record in
  void SetSearchFormLink(pf::rtl::Component* F) override { SetSearchForm(F); }
  void SetMainDataSet(pf::db::DataSet* DataSet) override;
  pf::db::DataSet* MainDataSet() override;
  void SetEventStub(pf::rtl::Component* Stub) override;
  void SetLogTableName(const std::string& Name) override { LogTableName = Name; }
  void SetMultiFormItemLink(TMultiFormsItem* Item) override { MultiFormItem = Item; }
  void SetSkipNavigate(bool Value) override { SkipNavigate = Value; }
  void ActivateFirstControl() override;
  TKalvDBNetState GetNetState() const;
  bool Minimized() const { return FMinimized; }

  // --- window state helpers (only while ReadMasterObj/ReadChild or WriteMasterObj/WriteChild run)
  void SaveString(const std::string& Name, const std::string& Value);
  void SaveInteger(const std::string& Name, std::int32_t Value, std::int32_t DefValue);
  void SaveBoolean(const std::string& Name, bool Value);
  void SaveDate(const std::string& Name, pf::rtl::DateTime Value);
  std::string LoadString(const std::string& Name, const std::string& DefVal);
  std::int32_t LoadInteger(const std::string& Name, std::int32_t DefVal);
  bool LoadBoolean(const std::string& Name, bool DefVal);
  pf::rtl::DateTime LoadDate(const std::string& Name, pf::rtl::DateTime DefVal);

  void ReadObj(IKalvReader* Reader);
  void WriteObj(IKalvWriter* Writer);
  virtual void ReadMasterObj();
  virtual void WriteMasterObj();
  virtual void ReadChild() {}
  virtual void WriteChild() {}

  // --- other operations
  bool HasBtnAdd() const;
  void EnableBtnIesire();
  void MultiFormCaption() override {}
  void ClearGridsSelections() override;
  void KillWizard() override;
  void SwitchHideMode();
  // Whether the calculator panel of a sizeable form exists and is hidden.
  TKalvCollapsibleBar* CalculatorPanel() const { return FCalcPanel; }

  // --- macro recorder
  TAccellObj* GetAccelObj();
  TAccellObj* AccelObjIfAny() const { return FAccelObj.get(); }
  TKalvAccelPanelFrm* GetAccelPanel();
  bool IsAccelPanel() const;
  void ShowRecMode();
  void ShowPlayMode();
  void RestoreCaption();
  void HideWizButtons();
  void BRecordClick(pf::rtl::Component* Sender);
  void BWizzardClick(pf::rtl::Component* Sender);
  void PanelMouseDown(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift);
  // The F7 and F8 handling; true when the key was taken.
  bool HandleRecorderKey(int Key, pf::ui::ShiftState Shift);
  // Records the focusable control under a screen point (the right-press message while recording).
  void RecordControlAt(pf::rtl::Point ScreenPoint);
  // Saves a recording in progress without showing the steps editor; false when the save failed.
  bool SaveRecordingSilently();

  // --- design and configuration files
  void MakeTblDesign(pf::db::MemTable& Table);
  void ExecDesign();
  std::vector<std::string> getDesignFileList() const;
  // The settings files the user ticked, relative to the user settings folder; empty when cancelled.
  std::vector<std::string> ChooseConfig();
  void ExportConfig(const std::vector<std::string>& Files);
  void ResetColors();
  static void MesajReload();

  // --- designed action buttons and import of lines
  void Design_SetPopupDocs(pf::ui::PopupMenu* Menu);
  void Design_GlassButtonClick(pf::rtl::Component* Sender);
  void Design_LookupClick(pf::rtl::Component*) {}
  void Design_LookupComeback(pf::rtl::Component* Sender);
  virtual void ExecuteImport(pf::db::DataSet* Info);
  virtual void Design_AfterLinieImportata() {}

  // --- test-script export
  void VomitaControale();

  // --- fields
  int SavedWidth = 0, SavedHeight = 0;
  bool Customizable = false;
  std::string KeySaveName;
  std::string SaveName;
  kvz::TKalvTouchButton *BWizzard = nullptr, *BRecord = nullptr;
  pf::ui::Panel* RecPanel = nullptr;
  bool HideWiz = false;
  bool KV_RecordMODE = false, KV_PlayMODE = false;
  pf::rtl::Component* FOriginalCurrentView = nullptr;
  std::string LogTableName;
  bool SkipChangeColors = false;
  std::vector<pf::rtl::Component*> DSDesignList;
  bool SkipDesign = false;
  bool SkipDesignSaveOnClose = false;
  // The company short name the design file names were made for (at the first show).
  std::string DesignCompany;
  TMultiFormsItem* MultiFormItem = nullptr;
  bool HasBeenShown = false;
  bool SkipActivate = false;
  pf::rtl::Component* Module = nullptr;
  pf::ui::PopupMenu* PopupDocs = nullptr;
  bool DisableExtControls = false;
  // Up to three add/delete panels of a descendant: a designed grid on the designable data source n takes panel n.
  std::array<pf::ui::Panel*, 3> PanelAddDel{};
  bool IsTECfgEditor = false;
  bool IsCustomForm = false;
  // True once this form posted its close notice (tests and the list form read it).
  int ClosedNoticesPosted = 0;

protected:
  void wndProc(pf::ui::Message& m) override;
  void doShow() override;
  void doHide() override;
  void doClose(pf::ui::CloseAction& action) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

  // Steps of the first show that descendants and the design part share.
  void ComputeSaveName();
  void ApplyMinimumSize();
  virtual void ApplyDesignAtFirstShow();
  // Loads a design file into Table; false (and the user told) when it cannot be read or has other columns.
  bool LoadDesignFile(pf::db::MemTable& Table, const std::string& Path);
  // Writes the window state to the form's file (close, export of the configuration).
  void WriteWindowState();
  bool ShownModally() const { return (formState() & pf::ui::fsModal) != 0; }
  bool BeingDesigned() const { return hasState(pf::rtl::csDesigning); }

  pf::rtl::Component* FSearchForm = nullptr;
  TKalvDBLocalNotPersistentDataSource* FMainSource = nullptr;
  std::string FTest;
  pf::rtl::NotifyEvent FOnRecordChanged, FOnStateChange, FOnUpdateData;
  pf::db::DataChangeEvent FOnDataChange;
  TNotPersistentEventProxy* FEventProxy = nullptr;
  TKalvAccelPanelFrm* FAccelPanel = nullptr;
  std::unique_ptr<TAccellObj> FAccelObj;
  bool FMaximized = false, FMinimized = false;
  bool MsgHolderActivated = false;
  TKalvCollapsibleBar* FCalcPanel = nullptr;
  pf::ui::Form* FCalcForm = nullptr;
  bool FSetUp = false;
  // Expires with the form: work queued for later checks it first.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

private:
  void SetUpRecorderPanel();
  void CreateCalculator();
  void HandleCaptionDblClick();
};

// The data-editing form shown or activated last; null when it is not one (or there is none).
TKalvDBEditForm* CurrentEditForm();

// Registers the class with the class registry (form descriptions may name it).
void RegisterKalvDBEditForm();
