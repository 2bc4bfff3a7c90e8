#pragma once
// The framework's data grid: TKalvDBCustomGrid over the platform's data grid, with its columns, cell
// painting (zebra rows, the current-row bar, marked rows, sort arrows, remark marks, a logo below the rows),
// mouse handling (message panel, record pick list, multi-select gestures, auto-scroll, deletion, find, recorder
// line), the state data links with the data-aware buttons, and its geometry and editor hooks.
// The filter row, saved layouts, column sets, title controls and lookups come with later units; their entry
// points here keep the platform's behaviour.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/db/datasource.h"
#include "pf/ui/dbgrids.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/menus.h"
#include "services/KalvPersistent.h"
#include "theme/KalvColor.h"

class TKalvDBModule;

class IKalvReader;

namespace kvz {

class TKalvDBCustomGrid;
class TKalvDBGridStateDataLink;

enum TSeparatorModeStyle { smsNone, smsPrincipale, smsSecundare, smsTertiare };
enum TRefreshButtonState { rbsUp, rbsDown };
enum TColumnEditorMsg { cemHide, cemFree };

using TKalvDBAllowedOps = unsigned;
enum TKalvDBAllowedOp : unsigned { aoInsert = 1, aoDelete = 2, aoSearch = 4 };
using TKalvDBGridWorkingModifiers = unsigned;
enum TKalvDBGridWorkingModifier : unsigned { gwmROOnEmptyDS = 1, gwmAutoResizeOnColChange = 2, gwmFocusOnTitleClick = 4 };

enum TKalvDBColumnButtonStyle { cbsNone, cbsComboOnly, cbsComboEdit, cbsLookupOnly, cbsLookupEdit };
enum TKalvDBLookupColumnStyle { lcsView, lcsDialog };

using TOnDeleteSelected = std::function<void()>;
using TDataDblClickEvent = std::function<void(pf::rtl::Component*, int, int)>;
using TOnDoConfigEvent = std::function<void(pf::rtl::Component*)>;
using TDblClickInPoint = std::function<void(pf::rtl::Component*, pf::rtl::Point)>;
using TColumnEditorCallback = std::function<void(pf::rtl::Component*, TColumnEditorMsg)>;
using TModifyEvent = pf::rtl::Event<pf::rtl::Component*, bool&>;  // the same type as the basic controls' event
using TKalvDBUpdateDataEvent = std::function<void(pf::rtl::Component*, std::string&)>;
using TKalvDBDrawACellEvent = std::function<void(pf::rtl::Component*, pf::ui::Canvas&, const pf::rtl::Rect&, int,
                                                 pf::ui::Column*, pf::ui::GridDrawState, bool&)>;
using TKalvDBDrawTreeIconEvent = std::function<void(pf::rtl::Component*, pf::ui::Canvas&, pf::ui::Bitmap&, pf::ui::Column*,
                                                    int, int, bool, int, bool&)>;
using TKalvDBCheckNodeTypeEvent = std::function<void(pf::rtl::Component*, pf::ui::Column*, int, int, bool&, int&)>;
using TKalvDBOnSelectCellEvent = std::function<void(pf::rtl::Component*, int, int, bool&)>;
using TKalvDBPaintInplaceEvent = std::function<void(pf::rtl::Component*, pf::ui::Canvas&, const pf::rtl::Rect&)>;
using TKalvDBColumnLockCheck = std::function<void(pf::rtl::Component*, int, int, bool&)>;
using TCheckColumnIsHidden = std::function<void(class TKalvDBColumn*, bool&)>;

// ---------------------------------------------------------------------------------------------------------------------
// Seams to units that come later: the find dialog, the record window of a lookup, the replay panel of a
// data-editing form. Each is a small interface that a host installs; without it the grid does nothing there.

// The shared find-text dialog over a grid.
struct IKalvFindText {
  virtual ~IKalvFindText() = default;
  virtual void Execute(pf::ui::Control* parentForm, TKalvDBCustomGrid* grid, const std::string& text) = 0;
  virtual void FindNext(pf::ui::Control* parentForm, TKalvDBCustomGrid* grid) = 0;
};
extern IKalvFindText* g_FindTextDialog;

// The replay panel of the data-editing form that owns a control, while it replays recorded steps.
struct IKalvReplayPanel {
  virtual ~IKalvReplayPanel() = default;
  // The owner is a data-editing form replaying with its panel visible.
  virtual bool Replaying(pf::rtl::Component* owner) = 0;
  virtual void SetDataColor(pf::rtl::Component* owner, TColor c) = 0;
  // The panel's "next" button becomes its active control.
  virtual void FocusNext(pf::rtl::Component* owner) = 0;
};
extern IKalvReplayPanel* g_ReplayPanel;

// Opens a catalogue object from a right press on its name column: the object module (set by a host program), the
// object's code, the column's field name and the grid's dataset. The host shows the record (ShowRecord) unless the
// module owns that dataset and its master table is not browsing. Unset, or without an object module: nothing opens.
extern std::function<void(::TKalvDBModule* objectModule, std::int64_t code, const std::string& field,
                          pf::db::DataSet* gridDataSet)>
    g_ShowObjectRecord;

// Opens the record of a key in the data module behind a lookup source (ShowRecord); unset: nothing opens.
extern std::function<void(pf::db::DataSource* lookupSource, std::int64_t key, const std::string& field)>
    g_ShowLookupRecord;

// The column chooser (full: the detailed one of the list forms); unset: nothing opens.
extern std::function<void(TKalvDBCustomGrid* grid, bool full)> g_ShowColumnChooser;
// Saves the layout of the list form that owns a grid, after its full column chooser closed; unset: nothing.
extern std::function<void(TKalvDBCustomGrid* grid)> g_SaveOwnerConfig;

// Steps of a type-ahead search text shared by the grids: a typed key (Backspace removes the last character; a
// character the field accepts is appended, the first letter upper-cased when ChangeCase), the text less its last
// word (a trailing blank and everything back to the previous blank), and the text with the next word of Value.
void SearchTextKey(std::string& Text, char32_t Key, const pf::db::Field& Field, bool ChangeCase);
std::string SearchTextLessLastWord(const std::string& Text);
std::string SearchTextWithNextWord(const std::string& Text, const std::string& Value);

// ---------------------------------------------------------------------------------------------------------------------
// The marked rows of a grid: their keys in the order they were marked, without duplicates. Looking a key up,
// marking and unmarking it take constant time, so marking a list of a million rows and painting it stay fast.

class TKalvMarkedKeys {
public:
  bool Contains(std::int64_t Key) const { return FSlot.count(Key) != 0; }
  // False when the key was marked already.
  bool Add(std::int64_t Key);
  // False when the key was not marked.
  bool Remove(std::int64_t Key);
  void Toggle(std::int64_t Key) {
    if (!Remove(Key)) Add(Key);
  }
  void Clear();
  int Count() const { return static_cast<int>(FSlot.size()); }
  bool Empty() const { return FSlot.empty(); }
  // The keys in marking order.
  std::vector<std::int64_t> Keys() const;

private:
  // Unmarking leaves a hole in the order; the holes are squeezed out once they outnumber the keys.
  void Squeeze();
  std::vector<std::int64_t> FOrder;
  std::vector<bool> FHole;
  std::unordered_map<std::int64_t, std::size_t> FSlot;
};

// ---------------------------------------------------------------------------------------------------------------------
// Shared drawing helpers of the grid

// Users of the shared text drawing (every grid counts itself in and out).
void AcquireSharedBitmap();
void ReleaseSharedBitmap();
int SharedBitmapUsers();
// One cell text: the rectangle filled with the canvas' brush, the text at the offsets, aligned; masked texts
// show one "*" per character.
void DrawTextViaBitmap(pf::ui::Canvas& canvas, const Rect& r, int dx, int dy, const std::string& text,
                       pf::ui::Alignment alignment, bool masked);

// ---------------------------------------------------------------------------------------------------------------------
// Column

enum TKalvDBColumnTitleCtrlType { ctctButton, ctctCheckbox };

// The description of a button or check box in a column's title cell (its place, size, texts and state).
class TKalvDBColumnTitleCtrlProps {
public:
  bool Active() const { return FActive; }
  void SetActive(bool v);
  pf::ui::Align Align = pf::ui::alRight;
  int Left = 0, Top = 0, Width = 10, Height = 10;
  std::string Caption;
  TKalvButtonKind Kind = mkCustom;
  pf::ui::Alignment Alignment = pf::ui::taLeftJustify;
  TKalvDBColumnTitleCtrlType CtrlType = ctctButton;
  bool Checked = false;
  bool ShowHint = false;
  std::string Hint;
  bool Enabled = true;
  pf::ui::FontStyles FontStyle = 0;
  // The button's picture and glyph layout; the control's font (unset: the button's own, with FontStyle).
  std::shared_ptr<const pf::ui::Bitmap> Glyph;
  TButtonLayout ButtonLayout = blGlyphLeft;
  std::optional<pf::ui::Font> Font;
  // The button defaults: inactive, 10 x 10 at the right of the cell, enabled.
  void ButtonDefaults();
  // Where the control sits in the title cell P; Observatii and the column width and title height matter for alClient.
  Rect AlignRect(const Rect& P, bool hasRemark, int columnWidth, int titleHeight) const;

private:
  bool FActive = false;
};

struct TKalvDBCachedKey {
  std::int64_t KeyValue = 0;
  std::string Value;
  TColor OldColor = 0;
};

class TKalvDBColumn : public pf::ui::Column {
public:
  explicit TKalvDBColumn(pf::ui::DBGridColumns& owner);
  ~TKalvDBColumn() override;
  std::string className() const override { return "TKalvDBColumn"; }

  TKalvDBCustomGrid* Grid() const;
  // The platform copy, then the framework's flags, lookup settings and cache (not the layout values).
  void Assign(const TKalvDBColumn& Source);

  // Layout values and flags (published).
  const std::string& Observatii() const { return FObservatii; }
  void SetObservatii(const std::string& v);
  // The user's title (empty: the designed one); SetTitlu also shows it in the title.
  const std::string& Titlu() const { return FTitlu; }
  void SetTitlu(const std::string& v);
  // -100 not yet initialised (setters refuse), -1 as designed, 0 off, 1 on.
  int ColBold() const { return FColBold; }
  int TitluBold() const { return FTitluBold; }
  int TitluLeft() const { return FTitluLeft; }
  void SetColBold(int v);
  void SetTitluBold(int v);
  void SetTitluLeft(int v);
  // What the layout reader does before it applies a saved layout: the first time, the designed style, title and
  // remark are remembered (what the setters give back for -1 and an empty title); the style values leave -100.
  void RecordDesignedLayout();
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const std::string& v);
  TKalvDBColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TKalvDBColumnButtonStyle v);
  bool TranslateValue() const { return FTranslateValue; }
  void SetTranslateValue(bool v);
  // The column hides its values; the grid's OnCheckColumnIsHidden decides when assigned.
  bool Hidden();
  void SetHidden(bool v);
  bool StoredHidden() const { return FHidden; }
  bool UseZebraColor() const { return FUseZebraColor; }
  void SetUseZebraColor(bool v);
  bool IsSelector = false;
  bool IsAutonumbering = false;
  bool IsFiltered = true;
  bool IsAutoComplete = false;
  void SetIsAutoComplete(bool v);
  bool IsSecondary = false;
  bool IsTertiary = false;
  bool DynamicWidth = false;
  int InvisibleWidth = 0;
  std::string LookupField;
  void SetLookupField(const std::string& v);
  std::string LookupDisplay;
  void SetLookupDisplay(const std::string& v);
  pf::db::DataSource* LookupSource = nullptr;
  void SetLookupSource(pf::db::DataSource* v);
  TKalvDBLookupColumnStyle LookupStyle = lcsView;
  bool DefaultMonthYear = false;
  bool MonthYearReadOnly = false;
  std::string Separator = ";";
  int DataType = 0;
  bool Lockable = false;
  bool LockableCheck = false;
  TKalvDBColumnLockCheck LockCheck;
  bool TreeColumn = false;
  pf::ui::Bitmap TreeIconNode, TreeIconLeaf;
  Point TreeIconNodeTransp{}, TreeIconLeafTransp{};
  bool OldVisible = false;
  bool CanSelect = true;
  // false is refused for the grid's selected column.
  void SetCanSelect(bool v);
  bool Sortable = false;
  pf::rtl::NotifyEvent OnTitleButtonClick;
  // The title's button or check box.
  TKalvDBColumnTitleCtrlProps& ButtonProps() { return FButtonProps; }
  // The title text: the caption set explicitly, else the field's display name (spelled as the loaded field name
  // when the two differ only in case), else the field name.
  std::string PatchCaption() const;

  // Public.
  TColor OldColColor = pf::rtl::clNone;
  TColor OldTitleColor = pf::rtl::clNone;
  std::uint8_t SortedWay() const { return FSortedWay; }
  void SetSortedWay(std::uint8_t v);
  std::int64_t KeyValue = 0;
  void SetKeyValue(std::int64_t v);
  std::string LookupText;
  int InternalIndex = 0;
  pf::ui::WinControl* LookupControl = nullptr;
  // A lookup column: a lookup-only button over a lookup source with a key field, or over an outside table.
  bool IsLookupBtn() const;
  // The cell at (ACol, ARow) may not be edited: Lockable, asked through LockCheck when LockableCheck.
  bool IsCellLocked(int ACol, int ARow);
  // The display text of a key ("?" unresolved, "Cod inexistent: <key>" not found, "???" when it fails).
  std::string GetLookupText(std::int64_t aKeyValue);
  // The cached text of a lookup cell for the painter and the editor.
  std::string GetCellLookupText(pf::db::Field* Field);
  std::string GetCellLookupText() { return GetCellLookupText(field()); }
  // Caption shown in the title: the user's title, else the designed one.
  std::string GetPatchCaption() const;
  const std::vector<TKalvDBCachedKey>& LookupCache() const { return FLookupCache; }
  void ClearLookupCache() { FLookupCache.clear(); }
  void RefreshLookupText();
  void SetKeyFromField(pf::db::Field* Field);
  void UpdateFieldLink();
  // The lookup button's action.
  void Edit();
  // The autocomplete title button: centred title, a 20 x 10 button at the right, AutoCompleteColls on its click.
  void InitAutoComplete();
  void AutoCompleteColls(pf::rtl::Component* Sender);
  // A record chosen in the lookup view's search: its key becomes the column field's value; the view's own
  // after-choose handler (saved while the search runs) follows, also when the write failed.
  void ApplyChosenKey(pf::rtl::Component* Sender, pf::db::DataSet* View);

  bool WithDrawFocusRect = true;
  bool ButtonNotReadOnly = false;
  pf::rtl::WatchedRef<pf::db::Field> FieldForColor;  // fields go as their dataset closes
  TColor FZebraColor = 0;
  TColor FOddColor = -1;
  bool NotTouchMode = false;
  pf::db::DataSet* ExternalMemTable = nullptr;
  pf::db::DataSet* ExternalMemDetail = nullptr;
  std::string LookupFieldDetail, LookupDisplayDetail;
  // The field name as loaded.
  std::string FOriginalFieldName;
  // The title control's manager (KalvDBColumnTitle.h), made on first use and owned by the grid.
  class TKalvDBColumnTitleCtrl* FTitleCtrl = nullptr;

private:
  std::string FTitlu;
  int FColBold = -100, FTitluBold = -100, FTitluLeft = -100;
  bool FDesignRecorded = false;
  std::string FOldObservatii, FOldTitlu;
  int FOldColBold = -1, FOldTitluBold = -1, FOldTitluLeft = -1;
  std::string DisplayText(pf::db::DataSet* D, const std::string& L, pf::db::DataSet* T);
  std::string FObservatii, FDisplayFormat;
  TKalvDBColumnButtonStyle FButtonStyle = cbsNone;
  bool FTranslateValue = false;
  bool FHidden = false;
  bool FUseZebraColor = true;
  bool FKeyNotFound = false;
  std::uint8_t FSortedWay = 0;
  std::vector<TKalvDBCachedKey> FLookupCache;
  TKalvDBColumnTitleCtrlProps FButtonProps;
  std::unique_ptr<pf::db::FieldDataLink> FFieldLink;
  pf::rtl::Event<pf::rtl::Component*, pf::db::DataSet*> FOldAfterChoose;
};

// The list dialog of a dialog-style lookup column (built on the grid by the list dialogs): positions on the key and
// answers the chosen key, or false when nothing was chosen.
extern std::function<bool(TKalvDBColumn* column, pf::ui::WinControl* control, std::int64_t& key)> g_ColumnListDialog;

class TMyDBGridColumns : public pf::ui::DBGridColumns {
public:
  explicit TMyDBGridColumns(pf::ui::CustomDBGrid& grid);
  TKalvDBColumn* Item(int i) const { return static_cast<TKalvDBColumn*>(items(i)); }
  // Nothing while the grid loads; otherwise the platform's layout, then the grid fits its width to the columns.
  void changed() override;
};

namespace detail {
struct TViewColumnsGrid {
  std::unique_ptr<pf::ui::DBGrid> Grid = std::make_unique<pf::ui::DBGrid>(nullptr);
};
}  // namespace detail

// The designed columns of a view definition: the grid's own kind of column list, kept on a plain grid that is never
// shown, so a definition holds its columns before any list form exists; a list form copies them into its grid.
class TKalvDBViewColumns : private detail::TViewColumnsGrid, public pf::rtl::Persistent, public TMyDBGridColumns {
public:
  TKalvDBViewColumns() : TMyDBGridColumns(*Grid) {}
  // Another definition's columns, column by column; anything else as a plain persistent would.
  void assign(const pf::rtl::Persistent* Src) override;
};

// ---------------------------------------------------------------------------------------------------------------------
// Data links

// Tracks whether the current cell was modified and stores an edited cell through the grid's three update hooks.
class TKalvDBGridDataLink : public pf::ui::GridDataLink {
public:
  explicit TKalvDBGridDataLink(TKalvDBCustomGrid& grid);
  bool Modified() const { return FModified_; }
  // The grid allowed an edit of the current cell.
  void Modify();

protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void editingChanged() override;
  void recordChanged(pf::db::Field* field) override;
  void updateData() override;

private:
  TKalvDBCustomGrid& Grid() const;
  bool FModified_ = false;
  bool FInUpdateData_ = false;
};

// Switches a grid between row selection (the state dataset browses) and editing (it edits or inserts).
class TKalvDBGridStateDataLink : public pf::db::DataLink {
public:
  explicit TKalvDBGridStateDataLink(pf::ui::Control* AControl) : FControl(AControl) {}

protected:
  void activeChanged() override;
  void editingChanged() override;

private:
  pf::ui::Control* FControl;
};

// Enables a button while a dataset edits or inserts (inverted: while it does not).
class TKalvDBButtonStateDataLink : public pf::db::DataLink {
public:
  explicit TKalvDBButtonStateDataLink(pf::ui::Control* AControl) : FControl(AControl) {}
  bool Inverted() const { return FInverted; }
  void SetInverted(bool v) { FInverted = v; }

protected:
  void activeChanged() override;
  void editingChanged() override;

private:
  bool EditingNow() const;
  pf::ui::Control* FControl;
  bool FInverted = false;
};

// ---------------------------------------------------------------------------------------------------------------------
// In-place editor

// The cell editor: pick lists of code==text lines, expressions in numeric cells, the month/year fill of date
// cells, recorder key names.
class TKalvDBGridInplaceEdit : public pf::ui::InplaceEditList {
public:
  explicit TKalvDBGridInplaceEdit(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvDBGridInplaceEdit"; }
  TKalvDBPaintInplaceEvent OnPaintInplaceEdit;
  std::string EKeysBuffer;
  void AddWiz();
  void updateContents() override;
  void boundsChanged() override;
  void dropDown() override;
  void closeUp(bool accept) override;
  void doEditButtonClick() override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void click() override;
  void dblClick() override;
  // The text the cell shows while the editor does not draw its own (lookup and read-only cells).
  std::string ShownText();
  // The formatting rectangle the last placement asked for (empty until one was made).
  pf::rtl::Rect FormatRect() const { return FFormatRect; }

protected:
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void wndProc(pf::ui::Message& m) override;

private:
  TKalvDBCustomGrid* Grid() const;
  TKalvDBColumn* CurrentColumn() const;
  bool DataSetBlocked() const;
  // A right press on the button of a lookup cell opens the referenced record.
  void OpenLookupRecord(pf::ui::MouseButton b);
  void PaintFace(pf::ui::Canvas& canvas);
  void PaintButton(pf::ui::Canvas& canvas, const pf::rtl::Rect& r, bool onButton);
  void HookButton();
  bool FInUpdateContents = false;
  pf::ui::Control* FHookedButton = nullptr;
  pf::rtl::Rect FFormatRect;
};

// Working month and year of the framework (0 unless a host program sets them) and the decimals of an expression
// result that used "*" or "/".
extern int g_DefaultMonth;
extern int g_DefaultYear;
extern int g_ExprDecimals;
// The data-bound on-screen pads for a grid cell (the pads' ExecuteDB): the modal result, 1 (OK) with the typed text
// in aDataText. Set with the grid's forms; unset, nothing opens.
extern std::function<int(bool Parola, int aCazCuloare, pf::ui::Control* aAlignControl, pf::ui::Control* aFilterControl,
                         pf::db::DataSource* aDataSource, const std::string& aDataField, std::string& aDataText,
                         pf::ui::Form* aForm, bool CereOra, const std::string& Capt, pf::rtl::NotifyEvent* OnSelectProc)>
    g_GridTouchKeys;

// ---------------------------------------------------------------------------------------------------------------------
// Filter row: a one-row string grid placed above a data grid, one cell per visible grid column.

class TKalvSGridInplaceEdit : public pf::ui::InplaceEdit {
public:
  explicit TKalvSGridInplaceEdit(pf::rtl::Component* owner) : pf::ui::InplaceEdit(owner) {}
  std::string className() const override { return "TKalvSGridInplaceEdit"; }
};

class TKalvStringGrid : public pf::ui::StringGrid {
public:
  explicit TKalvStringGrid(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvStringGrid"; }
  // Raised with the filter row as Sender when Enter is pressed in it, before the filter is applied.
  pf::rtl::NotifyEvent OnProcessCodBare;

protected:
  void createWnd() override;
  // The filter row scrolls with its data grid: it shows no scroll bars of its own.
  void updateScrollBars() override;
};

using TDoFiltrareEvent = std::function<void(pf::rtl::Component*, bool&)>;
using TCreateFilteredEvent = std::function<void(pf::rtl::Component*, const std::string&)>;
// (grid, column, its field): what the field's type means for the column, given by the grid's host.
using TKalvDBColumnFieldEvent = std::function<void(TKalvDBCustomGrid*, TKalvDBColumn&, pf::db::Field&)>;

// ---------------------------------------------------------------------------------------------------------------------
// The grid

class TKalvDBCustomGrid : public pf::ui::CustomDBGrid {
public:
  explicit TKalvDBCustomGrid(pf::rtl::Component* AOwner);
  ~TKalvDBCustomGrid() override;
  std::string className() const override { return "TKalvDBCustomGrid"; }

  TMyDBGridColumns& Columns() { return static_cast<TMyDBGridColumns&>(columns()); }
  TKalvDBColumn* Column(int i) { return Columns().Item(i); }
  TKalvDBColumn* GetColumnByFieldName(const std::string& FieldName);
  pf::db::DataSet* DataSet() { return dataLink().dataSet(); }

  // Published.
  TColor ZebraColor() const { return FZebraColor; }
  void SetZebraColor(TColor v);
  bool UseFilter() const { return FUseFilter; }
  void SetUseFilter(bool v) { FUseFilter = v; }
  int HeightFactor() const { return FHeightFactor; }
  virtual void SetHeightFactor(int v);
  virtual int NewFixedCols() const { return FFixedCols; }
  virtual void SetNewFixedCols(int v);
  bool HasRefreshButton() const { return FHasRefreshButton; }
  void SetHasRefreshButton(bool v);
  pf::db::DataSource* StateDataSource() const;
  void SetStateDataSource(pf::db::DataSource* v);
  bool AutoAppendOnMove() const { return FAutoAppendOnMove; }
  void SetAutoAppendOnMove(bool v) { FAutoAppendOnMove = v; }
  TKalvDBAllowedOps AllowedOps() const { return FAllowedOps; }
  void SetAllowedOps(TKalvDBAllowedOps v) { if (v != FAllowedOps) FAllowedOps = v; }
  TKalvDBGridWorkingModifiers GridWorkingMods() const { return FGridWorkingMods; }
  void SetGridWorkingMods(TKalvDBGridWorkingModifiers v) { FGridWorkingMods = v; }
  bool Selectat() const { return fSelectat; }
  void SetSelectat(bool v);
  bool Invisible() const { return FInvisible; }
  void SetInvisible(bool v);

  // Public.
  int FixedColsCount() const { return FFixedCols; }
  void SetFixedColsCount(int v) { FFixedCols = std::max(0, v); }
  int MultiSelectField();
  void SetMultiSelectField(int v);
  const TKalvMarkedKeys* MultiSelectColl() const { return FMultiSelectColl.get(); }
  TKalvDBColumn* SortedColumn() const { return FSortedColumn; }
  // A column being destroyed (the columns are rebuilt with the dataset's fields) is no longer the sorted one.
  void ColumnGone(const TKalvDBColumn* C) {
    if (FSortedColumn == C) FSortedColumn = nullptr;
  }
  void SetSortedColumn(TKalvDBColumn* c);
  int FindedColumn() const { return FFindedColumn; }
  void SetFindedColumn(int v) { FFindedColumn = v; }
  int SeparatorColumn() const { return FSeparatorColumn; }
  // Nothing when unchanged; a column index makes that column the separator (InitSelector).
  void SetSeparatorColumn(int v);
  const std::string& SearchText() const { return FSearchText; }
  void SetSearchText(const std::string& v) { FSearchText = v; }
  int SearchColumn() const { return FSearchColumn; }
  void SetSearchColumn(int v) { FSearchColumn = v; }
  bool SearchMode() const { return FSearchMode; }
  void SetSearchMode(bool v);
  void ResetSearch();
  // Position (from 1) of the upper-cased search text in the upper-cased value; 0 when absent.
  virtual int SearchMatchPos(const std::string& Value);
  void TypeAheadStep(char32_t Key);
  const std::string& SiglaName() const { return FSiglaName; }
  void SetSiglaName(const std::string& v);
  bool IsColMoving() const { return FIsColMoving; }
  bool StartScrolling() const { return FStartScrolling; }
  TRefreshButtonState RefreshButtonState() const { return FRefreshButtonState; }
  pf::ui::Panel* MessagePanel() const { return WTXT; }
  pf::ui::Label* MessageLabel() const { return MsgLabel; }
  pf::ui::ImageList* Indicators() const { return FIndicators.get(); }
  int FixDim() const { return FFixDim; }
  // The room the frame, the vertical scroll bar and the indicator take, computed again (creation does it once).
  void RecalcFixDim();

  // Operations.
  void AddWiz();
  int MouseToCellCol(int X, int Y) const { return mouseCoord(X, Y).x; }
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  void MoveColumnTo(int FromIndex, int ToIndex) { moveColumn(FromIndex, ToIndex); }
  Rect GetCellRect(int ACol, int ARow) const { return cellRect(ACol, ARow); }
  void UpdateGridWidth();
  void SetRowHeights();
  virtual void AddSuplimentare(pf::rtl::StringList& Suplim);
  void FindText();
  void FindNext();
  void TryDeleteSelected(pf::db::DataSource* aDatasource);
  void DeleteSelectedRecords();
  void ClearSelection();
  void ShowGridMessage(int ACol, int ARow, const std::string& Text, Point Pos);
  void HideGridMessage(int ACol, int ARow);
  virtual void ShowColumnRemark(bool InTitle, int X, int ACol, int ARow);
  void MoveToColumn(int ACol, int Direction);
  // Multi-select keys (64-bit).
  bool SelectieValida();
  int MultiSelectCount() const { return FMultiSelectColl ? FMultiSelectColl->Count() : 0; }
  bool FindRowSelected();
  void AddRowSelected(pf::db::DataSource* aDatasource);
  void DelRowSelected(pf::db::DataSource* aDatasource);
  void InvertRowSelected(pf::db::DataSource* aDatasource);
  // Host code's cell: the caption at its bottom left and the face picture in its bottom right corner.
  void PaintBottomCell(pf::ui::Canvas& aCanvas, const Rect& aRect, TKalvFacesKindType aFace, const std::string& aText);
  virtual void InvalidateIndicator();

  // Column sets behind the separator column.
  void InitForLoaded();
  // Counts the column in its set (secondary and tertiary ones start hidden) and keeps its width for when it shows.
  void CountInColumnSet(TKalvDBColumn* c);
  void ResetVisibleColls();
  void InitSelector();
  void InitSeparatorHint();
  void ShowHideSecundaryColls(pf::rtl::Component* Sender);
  void HideSecondaryColls();
  void ExpandToGridWidth();
  void ShowHideSeparatorCol();
  void AscundeColoana(const std::string& Nume);
  void AscundeColoanaIdx(int index);
  void ArataColoana(const std::string& Nume);
  void ArataColoanaIdx(int index);
  void ShowHideColoana(const std::string& Nume, bool Vizibila);
  void ReorderColumns();
  void ZebraForAll(bool How);
  // The column belongs to the set shown now.
  bool InShownSet(const TKalvDBColumn* c) const;
  bool ShowSecundary() const { return FShowSecundary; }
  bool ShowTertiary() const { return FShowTertiary; }
  void loaded() override;
  // Filter row.
  TKalvStringGrid* FilterGrid() const { return FFilterGrid; }
  void SetFilterGrid(TKalvStringGrid* Value);
  virtual int GFilterStartCol();
  virtual void InitFilter();
  // The WHERE text of all filter cells, (A)and(B) across columns ((A)or(B) for a cell led by ";"); also sets
  // FilterCaption.
  virtual std::string ComposeFilter(bool FiredacSyntax);
  void DoFiltrate();
  void CalcelAllFilters();
  void ClearFilterCells(int Index);
  void ClearFilterList();
  void ShowFilterColumns();
  void ResizeFilterColumns();
  void SyncFilterIndicator();
  void PostFilterSync();
  int FilterIndicatorWidth();
  void ResetFilterRow();
  void SetColFilterValue(const std::string& FldName, const std::string& FilterValue);
  void SetFilterByFieldName(const std::string& FieldName, const std::string& FltrValue, bool NoAction);
  bool IsFieldInFilterList(const std::string& FieldName);
  void CreateFiltered(const std::string& WhereBuf);
  void FilterPopupPopup(pf::rtl::Component* Sender);
  // The grid column of a filter-row column; -1 when it has none.
  int FilterCellColumn(int c);
  int GetColumnFromFilter();
  void MakeFirstColumnFromFilter();
  void MakeSortColumnFromFilter();
  void AddWizFilter();
  bool MatchFilterCell(int ColIndex, pf::db::Field* Field, const std::string& CellText);
  // The active local filter: one upper-cased cell text per line (its leading ";" kept), the column index in its
  // object slot.
  const pf::rtl::StringList* ActiveFilterList() const { return FilterList.get(); }
  pf::ui::PopupMenu* FilterPopupMenu() const { return FilterPopup.get(); }
  TDoFiltrareEvent OnDoFiltrare;
  TCreateFilteredEvent OnCreateFiltered;
  // Editing, keys and sorting.
  virtual void DoBeforeUpdateData();
  virtual void DoAfterUpdateData();
  virtual void DoErrorUpdateData();
  void CopyCellToClipboard(int Index);
  int CurCol() const { return col(); }
  void SetCurCol(int v);
  void EditButtonClick(int ColumnIndex, pf::ui::Control* ShowAlignControl);
  void DoLikeTouchScreen();
  // The date (and with CereOra the time) of OriginalDataField on the date pad; DataField then takes its text.
  void GetTouchScreen_DateTime(const std::string& DataField, const std::string& OriginalDataField, bool CereOra);
  void SaveSelectedToDataset();
  void LoadSelectedFromDataset();
  // The read-only state of gwmROOnEmptyDS after the dataset's activity or contents change.
  void ApplyReadOnlyOnEmpty();
  const std::string& EditText() const { return FEditText_; }
  void click() override;
  void titleClick(pf::ui::Column* column) override;
  bool canEditModify() override;
  // A cell of a coded column (TranslateValue over a pick list) stores the code of the line its text shows.
  void storeEditText(pf::db::Field& field, const std::string& text) override;
  // Such a cell takes a line's text whole, whatever the column's size: the code is checked when it is stored.
  int getEditLimit() override;
  // Whether the selected cell is such a cell.
  bool CodedCellSelected();

  // Saved layouts and configuration mode.
  static std::string LayoutName(const std::string& FrmName, const std::string& GridName, const std::string& DocName,
                                const std::string& MasterName);
  void InitConfig(const std::string& FrmName, const std::string& DocName, const std::string& MasterName);
  void InitRunTimeConfig(const std::string& FrmName, const std::string& DocName, const std::string& MasterName);
  void SaveConfig() {}
  void ReadObj(IKalvReader* Reader);
  void WriteObj(IKalvWriter* Writer);
  void ReadChildObj(const std::string& ParentKey, IKalvReader* Reader);
  void WriteChildObj(const std::string& ParentKey, IKalvWriter* Writer);
  void BConfigClick(pf::rtl::Component* Sender);
  void StopConfig();
  void DelconfigurariClick(pf::rtl::Component* Sender);
  void ImportconfigurariClick(pf::rtl::Component* Sender);
  void BoldTileClick(pf::rtl::Component* Sender);
  void UnboldTileClick(pf::rtl::Component* Sender);
  void LeftTileClick(pf::rtl::Component* Sender);
  void CenterTileClick(pf::rtl::Component* Sender);
  void AllColorsClick(pf::rtl::Component* Sender);
  // The colour picker for the fixed cells (titles that had the old fixed colour follow) and for the grid.
  void FixedColorClick(pf::rtl::Component* Sender);
  void ColorClick(pf::rtl::Component* Sender);
  void AratacoloaneClick(pf::rtl::Component* Sender);
  void CfgColumnMoved(pf::rtl::Component* Sender, int FromIndex, int ToIndex);
  TColor OldGridColor() const { return FOldGridColor; }
  void SetOldGridColor(TColor v) { if (v != FOldGridColor) FOldGridColor = v; }
  TColor OldFixedColor() const { return FOldFixedColor; }
  void SetOldFixedColor(TColor v) { if (v != FOldFixedColor) FOldFixedColor = v; }
  int PrincipalCount = 0, SecondaryCount = 0, TertiaryCount = 0;

  // Handlers of the filter row and the dataset's record filter.
  void FilterRecordHandler(pf::db::DataSet* DataSet, bool& Accept);
  void FilterKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void FilterKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);
  void FilterMouseDown(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift, int X, int Y);
  // Opens the current filter cell's editor with the cell's condition and the caret at its end.
  void OpenFilterCellEditor();
  void FilterDrawCell(pf::rtl::Component* Sender, int ACol, int ARow, const Rect& R, pf::ui::GridDrawState State);
  void FilterTopLeftChanged(pf::rtl::Component* Sender);

  // Events.
  TOnDeleteSelected OnDeleteSelected;
  TDataDblClickEvent OnDataDblClick;
  TOnDoConfigEvent OnStartConfig, OnStopConfig;
  TCheckColumnIsHidden OnCheckColumnIsHidden;
  TModifyEvent CanStartAutocomplete, OnCheckAutoCompleteCol;
  pf::rtl::NotifyEvent AfterLineCompleted, OnRefreshButtonClick, OnSortedOrderChanged, OnApplyLocalFilter;
  TDblClickInPoint OnDblClickInPoint;
  TColumnEditorCallback ColumnEditorCallBack;
  TKalvDBUpdateDataEvent OnBeforeUpdateData, OnAfterUpdateData, OnErrorUpdateData;
  TKalvDBDrawACellEvent OnDrawACell;
  TKalvDBDrawTreeIconEvent OnDrawTreeIcon;
  TKalvDBCheckNodeTypeEvent OnCheckNodeType;
  TKalvDBOnSelectCellEvent OnSelectCell;
  TKalvDBPaintInplaceEvent OnPaintInplaceEdit;

  // Public fields.
  int CurrentDrawingRow = 0;
  int RowHeight = 0;
  int TitleHeight = 0;
  int ColLineWidth = 0;
  bool SkipCopyToClipboard = false;
  bool ConfigState = false;
  bool SkipLeftChangeG = false, SkipLeftChangeF = false;
  bool ForceEditState = false;
  TSeparatorModeStyle SeparatorMode = smsNone;
  std::string SaveName;
  std::string FilterCaption;
  pf::ui::PopupMenu* PopupConfig = nullptr;
  pf::ui::PopupMenu* PopupColoane = nullptr;
  pf::rtl::Component* OldPopup = nullptr;
  TKalvTouchButton* BConfig = nullptr;
  bool SkipHideText = false;
  bool ForceSameColor = false;
  bool CutExpand = false;
  pf::ui::Control* EditForm = nullptr;
  std::string fKeysBuffer;
  std::string KeysBuffer;
  bool BarSelect = true;
  bool SkipSortedWay = false;
  bool SkipFocus = false;
  TColor SelColor = 0x9FD258;
  TColor LinesColor = 0xAAAAAA;
  std::string Prefix;
  pf::ui::Bitmap BMPSiglaFirma;

  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  bool mouseWheel(pf::ui::ShiftState s, int delta, pf::rtl::Point mousePos) override;
  void dblClick() override;
  std::string getEditText(int c, int r) override;
  void setEditText(int c, int r, const std::string& value) override;
  void editButtonClick() override;
  void scroll(int distance) override;
  void layoutChanged() override;
  void linkActive(bool active) override;
  void dataChanged() override;
  // What a column's field means for it (the kind its filter cell is read by, its alignment, the field's format):
  // given whenever the columns meet the data set's fields, so that no opening leaves a column without it. Columns
  // that follow the fields are made anew at every opening, and a data set reopened makes new field objects that
  // carry no format; so every column with a field is passed to the handler at each opening and each change of the
  // data set. The handler sets only what differs.
  TKalvDBColumnFieldEvent OnColumnField;
  void BindColumnFields();
  // Called when the data set opened and some of the columns that follow its fields were made anew, for fields not
  // shown before (after OnColumnField): the host gives them what it gave its columns. The columns of the fields shown
  // before come back as they were: set aside while the data set is closed, with their width, kind and layout.
  pf::rtl::NotifyEvent OnColumnsFromFields;

protected:
  std::unique_ptr<pf::ui::DBGridColumns> createColumns() override;
  std::unique_ptr<pf::ui::GridDataLink> createDataLink() override;
  pf::ui::InplaceEdit* createEditor() override;
  bool canEditShow() override;
  bool selectCell(int c, int r) override;
  pf::ui::EditStyle getEditStyle(int c, int r) override;
  void paint() override;
  void drawCell(int c, int r, const Rect& rect, pf::ui::GridDrawState state) override;
  void setColumnAttributes() override;
  void colWidthsChanged() override;
  void topLeftChanged() override;
  bool beginColumnDrag(int& origin, int& destination, pf::rtl::Point mousePt) override;
  bool endColumnDrag(int& origin, int& destination, pf::rtl::Point mousePt) override;
  void resize() override;
  void wndProc(pf::ui::Message& m) override;
  void createWnd() override;
  void doExit() override;

  virtual void DoTitleDblClick(pf::ui::Column*) {}
  virtual void DoCellDblClick(pf::ui::Column*) {}
  virtual void DoRefreshButtonClick();
  virtual void DrawSearchCell(const Rect&, int, pf::ui::Column*) {}
  virtual void CellDblClick(int X, int Y);
  void DrawTitleCell(int ACol, int ARow, pf::ui::Column* Column, pf::ui::GridDrawState& AState, int FrameOffs);
  const pf::ui::Bitmap& TitleFace(int w, int h, TColor face, TColor back);
  std::map<std::uint64_t, std::unique_ptr<pf::ui::Bitmap>> FTitleFaces;

  // Fields.
  int FMultiSelectField = -1;
  bool FMultiSelectFieldTested = false;
  std::unique_ptr<TKalvMarkedKeys> FMultiSelectColl;
  std::int64_t FSelectValue = 0;
  bool fSelectat = false;
  bool FInvisible = false;
  TSelectArray FSelPanels{};
  TKalvPanel* PInvisible = nullptr;
  bool FFilterSyncPosted = false;
  pf::ui::Panel* WTXT = nullptr;
  pf::ui::Label* MsgLabel = nullptr;
  int WTXTRow = 0, WTXTCol = 0;
  bool FUseFilter = false;
  std::string FSiglaName;
  TColor FZebraColor = 0;
  std::unique_ptr<pf::ui::ImageList> FIndicators;
  bool FShowSecundary = true, FShowTertiary = false;
  bool FStartScrolling = false;
  bool FInColExit = false;
  bool FAllreadyMoveCol = false;
  bool FIsColMoving = false;
  int FHeightFactor = 0;
  int FLastRowCount = 0;
  int FFixedCols = 0;
  bool FHasRefreshButton = true;
  TRefreshButtonState FRefreshButtonState = rbsUp;
  std::unique_ptr<TKalvDBGridStateDataLink> FStateDataLink;
  std::string FEditText_;
  bool FAutoAppendOnMove = true;
  std::unique_ptr<pf::ui::Bitmap> FTmpTreeIcon;
  TKalvDBAllowedOps FAllowedOps = aoInsert | aoDelete;
  TKalvDBGridWorkingModifiers FGridWorkingMods = 0;
  bool FOriginalROSet = false, FOriginalRO = false;
  bool FAlreadyInClick = false;
  bool FBlockShowEditor = false;
  std::unique_ptr<pf::ui::Bitmap> FSortArrowDown, FSortArrowUp, FSortArrowUpDown;
  TKalvDBColumn* FSortedColumn = nullptr;
  std::string FSearchText;
  bool FSearchMode = false;
  int FSearchColumn = -1;
  int FFindedColumn = -1;
  int FSeparatorColumn = -1;
  bool FChangeCase = true;
  bool FgoEditingExcluded = false;
  pf::ui::Column* FLastMouseDownColumn = nullptr;
  TColor FOddFixedColor = -1;
  TColor FOldGridColor = 0, FOldFixedColor = 0, fOldCfgColor = 0;
  bool FLastMouseDownColumnIsObs = false;
  pf::ui::GridCoord FLastMouseDownCell{};
  int FLastMouseDownX = 0;
  int FFixDim = 0;
  int FFix0 = 0;
  std::unique_ptr<pf::ui::PopupMenu> FilterPopup;
  TKalvStringGrid* FFilterGrid = nullptr;
  std::unique_ptr<pf::rtl::StringList> FilterList;

private:
  // ComposeFilter; Kept (when given) receives each cell that added a condition and has a field, as the local
  // filter reads it: the upper-cased cell text, the column index in its object slot.
  std::string ComposeFilterKeeping(bool FiredacSyntax, pf::rtl::StringList* Kept);
  bool RowIsSelected();
  std::int64_t CurrentKey(pf::db::DataSet* ds);
  void StopAutoScroll();
  bool FBindingColumnFields = false;
  std::vector<std::unique_ptr<pf::ui::Column>> FAsideColumns;
  // The columns set aside take the places of the columns made for the same fields; true when a column was made for
  // a field not shown before.
  bool TakeBackAsideColumns();
  // A right press on a lookup-only column opens the record behind it.
  friend class TKalvDBGridInplaceEdit;
  void RecordPickList(TKalvDBColumn* col);
  void AutoScrollTick();
  void ToggleRange(int oldRow);
  // InitConfig and InitRunTimeConfig: the layout name, the configuration button, the saved layout and the widths;
  // a grid built at run time also records its colours before the reading and sets up its column sets after it.
  // After a set switch: the editor leaves a column that went with its set and follows its cell.
  void FitEditorToColumns();
  void PrepareLayout(const std::string& FrmName, const std::string& DocName, const std::string& MasterName,
                     bool RunTime);
  void RunTimeColumnSets();
};

class TKalvDBGrid : public TKalvDBCustomGrid {
public:
  explicit TKalvDBGrid(pf::rtl::Component* AOwner) : TKalvDBCustomGrid(AOwner) {}
  std::string className() const override { return "TKalvDBGrid"; }
};

// ---------------------------------------------------------------------------------------------------------------------
// Data-aware buttons and the field event relay

template <class Base>
class TKalvDBButtonT : public Base {
public:
  explicit TKalvDBButtonT(pf::rtl::Component* owner);
  ~TKalvDBButtonT() override;
  pf::db::DataSource* DataSource() const { return FDataLink ? FDataLink->dataSource() : nullptr; }
  void SetDataSource(pf::db::DataSource* v) { FDataLink->setDataSource(v); }
  bool InvertDSState() const { return FInvertDSState; }
  void SetInvertDSState(bool v) {
    FInvertDSState = v;
    FDataLink->SetInverted(v);
  }
  void click() override;

protected:
  std::unique_ptr<TKalvDBButtonStateDataLink> FDataLink;
  bool FInvertDSState = false;
};

class TKalvDBNiceButton : public TKalvDBButtonT<TKalvNiceButton> {
public:
  explicit TKalvDBNiceButton(pf::rtl::Component* owner) : TKalvDBButtonT(owner) {}
  std::string className() const override { return "TKalvDBNiceButton"; }
};
class TKalvDBTouchButton : public TKalvDBButtonT<TKalvTouchButton> {
public:
  explicit TKalvDBTouchButton(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvDBTouchButton"; }
};
class TKalvDBGlassButton : public TKalvDBButtonT<TKalvGlassButton> {
public:
  explicit TKalvDBGlassButton(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvDBGlassButton"; }
};
class TKalvDBButton : public TKalvDBButtonT<TKalvButton> {
public:
  explicit TKalvDBButton(pf::rtl::Component* owner) : TKalvDBButtonT(owner) {}
  std::string className() const override { return "TKalvDBButton"; }
};

using TKalvDBFieldChanged = std::function<void(pf::rtl::Component*, pf::db::Field*)>;

class TKalvDBEventStub : public pf::rtl::Component {
public:
  explicit TKalvDBEventStub(pf::rtl::Component* owner = nullptr) : pf::rtl::Component(owner) {}
  TKalvDBFieldChanged OnFieldChanged;
  void DoFieldChanged(pf::rtl::Component* Sender, pf::db::Field* Field) {
    if (OnFieldChanged) OnFieldChanged(Sender, Field);
  }
};

class TKalvDBEventProxy : public pf::rtl::Component {
public:
  explicit TKalvDBEventProxy(pf::rtl::Component* owner = nullptr) : pf::rtl::Component(owner) {}
  TKalvDBEventStub* Stub = nullptr;
  void FieldChanged(pf::rtl::Component* Sender, pf::db::Field* Field) {
    if (Stub) Stub->DoFieldChanged(Sender, Field);
  }
};

// Registers the grid's classes with the class registry (once).
void RegisterGridUnit();

// A pick list as the translation store keeps it, made readable: "#" and up to three decimal digits stand for the
// character of that code, a "#" without digits is dropped.
std::string DecodePickListCodes(const std::string& Text);
// The texts of a grid in the language of the run: column titles (a title button's caption and hint) and pick
// lists, read under the grid's name.
void TranslateGridTexts(TKalvDBGrid& Grid, IKalvReader& Reader);
// The forms translate the grid layer's grids and data-aware combos through it (the Grid part sets it).
void InstallGridTranslateHooks();

}  // namespace kvz
