#pragma once
// The base of every list and search form over one data view: binds the view, its editable table and the base grid
// (the grid with Tag 101 of the descendant's description), formats the grid's columns from the view's fields,
// opens the view's data-editing form for the current record or a new one, keeps the multi-document bookkeeping when
// a document's edit form closes (message 5125), saves and restores its settings in the key/property/value store,
// translates its captions and offers the self-test of a module's views. The standard list form (TKalvSForm) and the
// detailed list form (TKalvSFormExt) derive from it.
//
// The arithmetic of the list forms (placement under a control, the edit form's place, fitting into a host, the
// delete rule, the extra columns of a view, the code filter) is kept as pure routines below, so that it is tested
// without windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "data/KalvDBDataSource.h"
#include "data/KalvDBDataView.h"
#include "forms/KalvForms.h"
#include "pf/db/datasource.h"
#include "pf/rtl/types.h"
#include "services/KalvPersistent.h"
#include "services/Texte.h"

class TKalvDBEditForm;
class TMultiFormsObj;
class TKalvTitleBar;
namespace kvz {
class TKalvDBColumn;
class TKalvDBCustomGrid;
class TKalvMainWnd;
class TDesignObj;
class TKalvDBSearchGrid;
class TKalvStringGrid;
class TKalvTouchButton;
}  // namespace kvz
namespace pf::ui {
class Button;
}

// ---------------------------------------------------------------------------------------------------------------
// Pure routines of the list forms.
namespace kvz::listform {

// Where a form of Form's size goes under the align control Ctrl (screen rectangles): below it, else above it,
// else shrunk into the larger space; the same to the right. The usable screen leaves PPI x 28 / 96 at the bottom
// and PPI x 5 / 96 at the right.
pf::rtl::Rect PlaceUnderControl(const pf::rtl::Rect& Form, const pf::rtl::Rect& Ctrl, int ScreenWidth,
                                int ScreenHeight, int PPI);
// The standard form's edit form, centred on the screen.
pf::rtl::Point CentredEditPos(int ScreenWidth, int ScreenHeight, int Width, int Height);
// The detailed form's edit form: (0, 0) below 1000 pixels of screen width, centred up to 1024, else at ClientPoint
// (the list form's client point right of its left strip, on the screen) kept on the screen.
pf::rtl::Point DetailedEditPos(int ScreenWidth, int ScreenHeight, int Width, int Height, pf::rtl::Point ClientPoint);
// Fits a form into its host's area: nothing when the area is narrower than 200 pixels; else narrowed to the area
// and moved inside it horizontally. Whether it changed.
bool FitIntoHost(pf::rtl::Rect& Form, const pf::rtl::Rect& Area);
// The delete rule of the detailed form.
bool DetailedDeleteAllowed(bool EditModeDelete, int RecordCount, std::int64_t FirstFieldValue,
                           const std::string& Package, bool CannotBeDeleted);
// Whether a first field's name shows the navigator button.
bool IsNavigatorField(const std::string& UpperFieldName);

struct ExtraColumn {
  std::string Alias;
  std::string Caption;  // the title: lower case with the first letter upper case
};
// The extra columns of a view from its select list ("/*lc*/," between items, each "expression as ALIAS") and the
// caption text ("<ALIAS caption ALIAS>"). An item's alias follows its last " as "; an item without one ends the list.
std::vector<ExtraColumn> ParseExtraColumns(const std::string& SuplimCols, const std::string& SuplimColsDisplay);
// Shows the extra columns in the grid: read only, captioned, centred titles, at least 50 wide and as wide as
// their titles, sortable; Finish, when
// given, completes each. A column goes into a new grid column, or into the one the grid made on its own from the
// view's field (the view was already open with the design's columns when the form was built); a column the list
// defines itself is left alone. The grid then keeps its columns when the view is opened again.
void AddExtraColumns(kvz::TKalvDBCustomGrid& Grid, const std::vector<ExtraColumn>& Columns,
                     const std::function<void(kvz::TKalvDBColumn&)>& Finish = {});
// Widens every column narrower than its title (bold, with its sort mark) with width taken from the column that has
// the most room beyond its own title; the grid's total width stays.
void FitColumnsToTitles(kvz::TKalvDBCustomGrid& Grid);
// Formats a column by its field's type as the lists show them: integers of every size "###0" and numbers
// "#,##0.###" right-aligned with the number mark, dates with their edit mask, the rest left.
void FormatColumnByType(kvz::TKalvDBColumn& C, pf::db::Field& F);
// The caption the views self-test gives a view: Name + " = " + the view's design caption.
std::string TestViewCaption(const std::string& Name, const std::string& Caption);
// "TOTAL VANZARI" -> "Total vanzari".
std::string TitleCase(const std::string& Caption);
// The filter "FIELD=code" a start code adds; empty when the field name is not a plain identifier.
std::string CodeFilter(const std::string& FieldName, std::int64_t Code);
// "o linie" for 1, else "%s linii" with the count, inside "Filtru : %s".
std::string FilterCountCaption(int RecordCount);
// The identification text of a row: caption + "/" + field texts each followed by ", ", cut at 70 characters.
std::string RowIdentification(const std::string& Caption, const std::vector<std::string>& FieldTexts);

}  // namespace kvz::listform

// ---------------------------------------------------------------------------------------------------------------
// Process-wide state of the list forms. The idle auto-close of the main window sets the first two.
extern bool& g_AutoDisconnected;
extern bool& g_ClosingAll;
extern bool g_ExtraColumnsChanged;
extern std::function<void()> g_AfterDetailedEdit;
extern bool g_SwitchToCurrentConnection;
extern bool g_ViewsTestOn;
extern std::string g_PortingUser;
// The clock of the information area's settle (tests replace it).
extern std::function<pf::rtl::DateTime()> g_ListFormClock;
extern kvz::TKalvDBSearchGrid* g_LastSearchGrid;
extern kvz::TKalvDBSearchGrid* g_PrevSearchGrid;
extern bool g_ChooseWithInfo;
extern bool g_SelectAllRunning;
extern bool g_StopSelectAll;
// The design values of a module kind (null before the theme has loaded them) and the kind the options name.
const kvz::TDesignObj* ListFormDesign(int Kind);
int ListFormDesignKind();
// Why a cell of the filter row holds a raw condition ("@...") that may not enter the statement ("" when none
// does): the filter is then refused and the view stays as it is.
std::string FilterRowFault(kvz::TKalvDBCustomGrid* Grid);
// Puts the filter row of Grid into View as its SQL filter. A condition refused by the check, by the server, by
// the user's cancel or by the time limit shows "Eroare in conditie!" with the cause on a line of its own and
// changes nothing the user sees: the view keeps its filter text, rows and record, the grid its columns and the
// filter caption that describes those rows. True when the filter was taken.
bool ApplyFilterRowToView(kvz::TKalvDBCustomGrid& Grid, TKalvDBDataViewProps& View);
// The filter row of a list form: one editable row of cells over the grid's columns, a narrow fixed first cell.
void PrepareFilterRow(kvz::TKalvStringGrid* Row, int Height);
// Attaches one customizer of every class registered for the form's class.
void AttachCustomizers(TKalvTitleForm* Form, std::type_index Class);

// Seams to units built beside these forms; unset ones do nothing (or answer "cancelled").
struct TListFormHooks {
  // The list dialog of the self-test: items, caption, the control under which it opens; the chosen index or -1.
  std::function<int(const std::vector<std::string>& Items, const std::string& Caption, pf::rtl::Component* At)>
      ChooseFromList;
  // The extra-columns designer of a view: true when it saved a new design.
  std::function<bool(pf::rtl::Component* Owner, const std::string& ViewName, bool IsCustomForm,
                     pf::db::Connection* Connection)>
      DesignExtraColumns;
  // The modal browser on an address.
  std::function<void(const std::string& Caption, const std::string& Url)> OpenBrowser;
  // The stored procedure PKG_CUSTOMFORM.SetCodCustom(code) on a connection.
  std::function<void(pf::db::Connection* Connection, std::int64_t Code)> SetCodCustom;
  // The on-screen pad of a list form (0 grid, 1 filter row): its modal result.
  std::function<int(pf::ui::Form* ListForm, int Where, const std::string& Actions)> TouchPad;
};
TListFormHooks& ListFormHooks();

// The key ViewTopLevel of section NewDesign in Defaults.Ini beside the program (default true), read once per run.
bool IsViewTopLevel();
// Forgets the remembered answer, or (0 / 1) sets it as if read (tests).
void ResetViewTopLevel(int Value = -1);
// The main window that hosts a form (its parent, or for a form without parent its popup parent); null otherwise.
kvz::TKalvMainWnd* OwningMainWnd(pf::ui::Form* Form);
// The screen position of the client origin of the popup parent main window of a form without parent; else (0, 0).
pf::rtl::Point PopupParentOrigin(pf::ui::Form* Form);

class TKalvDBSearchBaseForm : public TKalvTitleForm, public IKalvDBSearchForm {
public:
  // Opens document CodDoc (0: a new one, whose code comes back) of type TipDoc in the documents manager.
  using TGet_EDIT_MULTI = std::function<bool(TMultiFormsObj* aMultiForm, std::int64_t& CodDoc, std::int64_t TipDoc)>;
  using TClickProc = std::function<void(pf::rtl::Component* Sender)>;

  explicit TKalvDBSearchBaseForm(pf::rtl::Component* AOwner);
  ~TKalvDBSearchBaseForm() override;
  std::string className() const override { return "TKalvDBSearchBaseForm"; }

  void loaded() override;
  void setName(const std::string& NewName) override;

  // --- IKalvDBSearchForm
  void SetViewProps(TKalvDBDataViewProps* Props) override { SetView(Props); }
  TKalvDBDataViewInfo* _Info() override { return GetViewInfo(); }
  void EnableButtons() override = 0;
  void AddCustomizers() override {}
  std::string GetTextFromGrid() override;
  int ShowForm(pf::rtl::Component* Control, int NewWidth, int NewHeight) override = 0;
  pf::rtl::Component* GetEditForm() override;
  void ReloadMulti() override;
  pf::rtl::Component* SearchGrid() override;
  void BlockControls() override {}
  TKalvDBDataViewProps* ViewProps() override { return FViewProps; }

  // --- view
  TKalvDBDataViewProps* View() const { return FViewProps; }
  virtual void SetView(TKalvDBDataViewProps* Value);
  virtual TKalvDBDataViewInfo* GetViewInfo();
  pf::db::DataSet* _View() const;
  kvz::TKalvDBSearchGrid* BaseGrid() const { return FBaseGrid; }
  kvz::TKalvStringGrid* BaseFilter() const { return FBaseFilter; }
  TKalvDBNotPersistentDataSource* BaseDS() const { return FBaseDS; }
  TKalvDBTable* Table() const { return FTable; }
  TKalvDBNetState GetNetState();
  bool HasFocus() const { return FHasFocus; }
  void SetHasFocus(bool Value);
  TKalvDBEditForm* EditForm() const { return FEditForm; }
  void FreeEditForm();
  // The end of an edit, add or delete through the document table, whatever happened: the table closed (its own
  // failure ignored), the buttons back, the edit form freed, the busy cursor gone.
  void EndTableWork();
  // A step of the test-script recorder, while it records: the grid writes its keys (without "[Enter]" when
  // CleanEnter), then Button writes its own line once, its mark against recording lifted for that call.
  void Record(pf::ui::Control* Button, bool CleanEnter);
  // The edit form is going: it is no longer this form's.
  void ForgetEditForm(TKalvDBEditForm* Form) {
    if (FEditForm == Form) FEditForm = nullptr;
  }
  // The text of a message item, or Fallback before the text modules exist.
  static std::string MlT(const TmlText TMLCtrl32::*Item, const char* Fallback);
  // Esc while a statement of the list runs (its filter, its refresh) cancels that statement instead of closing the
  // list; true (and the key taken) then.
  static bool EscCancelsRunningCall(int& Key);
  // Deletes the current record through the document table after the question; false when refused or cancelled.
  void GridDeleteCurrentRecord(bool& Deleted) override;

  // --- virtual operations
  virtual void EmptyHook() {}
  // The form's colour: panels that had the old colour take the new one, the descendant's own panels follow through
  // SetBaseColors; a filter row in its plain colour follows too, one showing a filter state keeps its colours.
  virtual void ApplyFormColor(pf::rtl::Color C);
  // The descendant's panels in the colours derived from C; sets FilterColor.
  virtual void SetBaseColors(pf::rtl::Color) {}
  // Face and fixed cells of the filter row in one colour.
  void SetFilterRowColor(pf::rtl::Color C);
  // The list design of the current option (form, grid and title colours and the title font) on this form and Bar;
  // without one, the form's own colours.
  void ApplyListDesign(TKalvTitleBar* Bar);
  // The filter row's plain colour.
  pf::rtl::Color FilterColor = 0;
  virtual void EditCurrentRecord(int aHelpContext);
  // What the list gives the columns it shows (its look, their widths spread over the grid, the filter row's cells
  // over them): at show, and again for columns made anew when the view opened again.
  virtual void SetUpShownColumns() {}
  virtual void WriteChild();
  virtual void ReadChild();
  virtual void MultiCaption() = 0;
  virtual void DisableButtons() = 0;
  virtual void SetEditPos() = 0;
  virtual void MakeSpecialBtn(int Ind, const std::string& aHint, TClickProc aClickProcedure, bool Menu,
                              TKalvButtonKind BtnKind, int Glyphs);

  std::int64_t AddRecordInEditForm(int aHelpContext);
  void SetEditFormColor(pf::rtl::Color C);

  // --- settings
  void SaveConfig();
  void ExportConfig();
  void ReadObj(IKalvReader* Reader);
  void WriteObj(IKalvWriter* Writer);
  void SaveInt(const std::string& Name, int Value);
  void SaveBool(const std::string& Name, bool Value);
  std::string LoadString(const std::string& Name, const std::string& Default);
  // An unreadable value counts as missing: the default, with a trace line.
  int LoadInt(const std::string& Name, int Default);
  bool LoadBool(const std::string& Name, bool Default);
  std::string SettingsPath() const;

  void GetTrad();
  void ReloadModule();
  std::vector<std::string> getDesignFileList();
  void TestViews(pf::rtl::Component* Sender);

  // --- fields
  TGet_EDIT_MULTI On_EDIT_MULTI;
  pf::rtl::Component* Action = nullptr;
  bool SkipRaise = false;
  bool Checking = false;
  std::string FilterBufInf, FilterBufSup, FilterFld, FilterTxt;
  pf::rtl::Component* AlignControl = nullptr;
  std::unique_ptr<TMultiFormsObj> MultiFormsObj;
  std::string KeySaveName;
  std::string SaveName;
  IKalvReader* CurrentReader = nullptr;
  IKalvWriter* CurrentWriter = nullptr;

protected:
  void doShow() override;
  // Opens (or refreshes) the list's view; a design the server refuses is dropped for this session (SafeMODE) and the
  // view opened without it.
  void OpenViewOrWithoutDesign(TKalvDBDataViewInfo& Info, pf::db::DataSet& V, bool Refresh);
  void doClose(pf::ui::CloseAction& action) override;
  void wndProc(pf::ui::Message& m) override;
  void notification(pf::rtl::Component* C, pf::rtl::Operation Op) override;
  // The steps of activation and entry that follow the title strip.
  void Activated(bool Entering);
  void EditFormClosed(TKalvDBEditForm* Form);
  // The busy cursor while an operation runs.
  static void BusyCursor(bool On);
  bool Designing() const { return hasState(pf::rtl::csDesigning); }
  // Spreads the base grid's width over its columns once the resize has reached the grid (queued).
  void ExpandGridLater();

  TKalvDBEditForm* FEditForm = nullptr;
  kvz::TKalvDBSearchGrid* FBaseGrid = nullptr;
  kvz::TKalvStringGrid* FBaseFilter = nullptr;
  TKalvDBNotPersistentDataSource* FBaseDS = nullptr;
  TKalvDBTable* FTable = nullptr;
  TKalvDBDataViewProps* FViewProps = nullptr;
  bool FHasFocus = false;
  bool FDestroying = false;
  // Expires with the form: work queued for later checks it first.
  std::shared_ptr<bool> FAliveToken = std::make_shared<bool>(true);
};

// Registers the base and the two list forms with the class registry (the data views make them by class name).
void RegisterListForms();
