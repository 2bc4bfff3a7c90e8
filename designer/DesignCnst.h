#pragma once
// Design tables and the design tool. A design table holds one row per designed control (30 columns, a bitmask of
// the columns that carry a value, a tree path that sorts containers before their contents); the design tool moves
// the values of those rows onto live controls (loading) or reads them off the controls into rows (recording), and
// creates the controls that users added in the designer.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "pf/db/memtable.h"
#include "pf/db/types.h"
#include "pf/rtl/events.h"
#include "pf/ui/control.h"
#include "services/KalvCtrl32Global.h"

namespace pf::db {
class DataSource;
class Field;
}  // namespace pf::db
namespace pf::ui {
class Control;
class WinControl;
class Column;
class PageControl;
}  // namespace pf::ui
class TKalvForm;
class TKalvDBEditForm;
namespace kvz {
class TKalvDBGrid;
}

// ---------------------------------------------------------------------------------------------------------------
// The format

struct TDesignFields {
  const char* Name;
  pf::db::FieldType Type;
  int Size;
};
inline constexpr int DesignFieldCount = 30;
extern const TDesignFields DesignFields[DesignFieldCount];

// Column numbers of a design table.
enum TDesignColumn : int {
  dcCustom, dcTip, dcTree, dcName, dcNULL, dcParentName, dcParentOrig, dcCaption, dcCaptionVisible, dcCentered,
  dcKind, dcTipBulina, dcColor, dcColorSec, dcParentColor, dcVisible, dcAlign, dcLeft, dcTop, dcWidth, dcHeight,
  dcDataSource, dcDataField, dcLookupSource, dcLookupField, dcLookupDisplay, dcTranslateValue, dcItems, dcValues,
  dcInvertDSState
};
inline constexpr int FirstDesignValue = dcCaption, LastDesignValue = dcInvertDSState;

// Control kinds; the number is also the Tag of every control the designer creates.
enum TDesignKind : int {
  dkForm, dkPaintedPanel, dkActiveLabel, dkDBLookup, dkActiveEdit, dkDBActiveEdit, dkGlassButton, dkTouchButton,
  dkNiceButton, dkButton, dkDBGlassButton, dkDBTouchButton, dkDBNiceButton, dkDBButton, dkRadioGroup,
  dkDBActiveRadioGroup, dkActiveCheckBox, dkDBActiveCheckBox, dkActiveCombo, dkDBActiveCombo, dkActiveMemo,
  dkDBActiveMemo, dkTabCtrl32, dkDBDefNavigatorToolbar, dkDBGrid, dkTabSheet, dkCollapsibleBar
};
inline constexpr int DesignKindCount = 27;
// The container kinds: painted panel, tab control, tab sheet.
inline constexpr int KindPanel = dkPaintedPanel, KindTabCtrl = dkTabCtrl32, KindTabSheet = dkTabSheet,
                     KindGrid = dkDBGrid;
// Class names of the kinds, as the class registry knows them.
extern const char* const DesignKindClassNames[DesignKindCount];
// Which design columns 7 to 29 a kind can carry, addressed [kind][column - 7].
extern const std::uint8_t DesignMatrix[DesignKindCount][23];
bool DesignApplies(int Kind, int Column);
// The object inspector's names of the designable properties; entry i stands for column i + 3 (entries 4 to 26).
extern const char* const InspectorNames[28];
// The column an inspector entry stands for; -1 for the entries without one.
int InspectorColumn(int Entry);

// The NULL bitmask: bit (column - 5) says that a column carries a value.
inline constexpr std::int32_t CustomNullMask = 536870911;  // $1FFFFFFF: every column of a custom row
constexpr std::int32_t NullBit(int Column) { return std::int32_t(1) << (Column - 5); }
constexpr bool HasNullBit(std::int32_t Mask, int Column) { return (Mask & NullBit(Column)) != 0; }

// Item and value lines in one column: every line break becomes "@" (the break after the last line is dropped),
// and every "@" reads back as a line break.
std::string LinesToDesignText(const std::string& Lines);
std::string DesignTextToLines(const std::string& Stored);
// The tree path of a control: the parent's path, "." and its index among the parent's controls in two digits.
inline const std::string FormTreePath = "0";
std::string TreeChildPath(const std::string& ParentPath, int Index);

// Document-type groups (types between commas) and the lookup-source code base of document types.
extern const char* const DocTypeGroupsAll;
extern const char* const DocTypesIntrari;
extern const char* const DocTypesTransf;
extern const char* const DocTypesIesiri;
extern const char* const DocTypesComanda;
extern const char* const DocTypesContract;
extern const char* const DocTypesFAZ;
inline constexpr int DocTypeLookupBase = 100;

// ---------------------------------------------------------------------------------------------------------------
// Tables and files

// Gives Table the 30 design columns and the indexes NameTip and TreeTip (TreeTip active); open and empty.
void MakeDesignTable(pf::db::MemTable& Table);
// Replaces a loaded table's index definitions by NameTip and TreeTip (TreeTip active).
void SetDesignIndexes(pf::db::MemTable& Table);
// Whether a table has the 30 design columns by position, name, type and size.
bool HasDesignLayout(const pf::db::DataSet& Table);

// A design file that cannot be read as a design table, or a value that does not fit its column.
class EDesignFile : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EDesignValue : public std::runtime_error {
public:
  EDesignValue(const std::string& Control, const std::string& Column);
  std::string Control, Column;
};
// Loads a design file: refuses (EDesignFile, Table left empty) a damaged file or one with other columns.
void LoadDesignTableFile(pf::db::MemTable& Table, const std::string& Path);
// The first value of Table that does not fit its column (false when all fit).
bool FindDesignValueTooLong(pf::db::MemTable& Table, std::string& Control, std::string& Column);
// Saves a design file: every value must fit its column (EDesignValue otherwise, nothing written); the file is
// written beside and renamed over the old one.
void SaveDesignTableFile(pf::db::MemTable& Table, const std::string& Path);
// Whether Value fits column Column of a design table.
bool DesignValueFits(int Column, const pf::rtl::Value& Value);

// ---------------------------------------------------------------------------------------------------------------
// Support routines

// The document group of a lookup-source code (100 + document type); empty for other codes.
std::string DocTypeSourceName(int Code);
// "Cod" + the master table of the host's own layout with that number; empty when the host has none.
std::string OwnLayoutKeyField(int Number);
// Prefix when no component of Owner has that name, else Prefix followed by one more than the largest number that
// follows Prefix in a component name.
std::string UniqueComponentName(pf::rtl::Component* Owner, const std::string& Prefix);
// The renamed display columns of an agenda lookup.
std::string AgendaLookupDisplay(const std::string& LookupField, const std::string& LookupDisplay);
// The allowed values the host keeps for a field of the data source's master table, one a line.
std::string GetPredefinedValues(pf::db::DataSource* DataSource, const std::string& FieldName, bool& Translate,
                                int& ReadOnlyMode);
// The lookup buttons' shared handlers; a host program that has its own lookup forms fills them.
extern pf::rtl::NotifyEvent g_LookupClickHandler;
extern pf::rtl::NotifyEvent g_PartnerComebackHandler;
// Gives a lookup button the shared handlers by its source and key field.
void RegisterPartnerLookup(pf::ui::Control* Lookup);


// Before a new page joins a page control: moves every page whose tab is hidden to the end and returns how many
// tabs are visible (the index the new page takes, after the visible tabs and before the hidden ones).
int MoveHiddenTabsLast(pf::ui::PageControl* Pages);

// ---------------------------------------------------------------------------------------------------------------
// The design tool seam of the form base

class IKalvDesignTool {
public:
  virtual ~IKalvDesignTool() = default;
  // A new control of the kind in Parent; null when the kind has no creator (0, 12, 23, 26).
  virtual pf::ui::Control* Create(int Kind, pf::ui::WinControl* Parent) = 0;
  // Applies the current row of the source table to the control.
  virtual void Apply(int Kind, pf::ui::Control* Control) = 0;
  // The columns of a designed grid.
  virtual void CreateGridColumns(pf::ui::Control* Grid) = 0;
};
using TDesignToolFactory = std::function<std::unique_ptr<IKalvDesignTool>(
    TKalvForm* Form, pf::db::MemTable* Controls, pf::db::MemTable* Source, pf::db::MemTable* Orig)>;
// The factory of the design tool the form base applies designs with (TDesignTool unless a test replaces it).
TDesignToolFactory& DesignToolFactory();

// ---------------------------------------------------------------------------------------------------------------
// The design tool

class TDesignTool : public IKalvDesignTool {
public:
  // Loading: the current row of aSursaTbl is applied, aDestTbl receives the values the controls had.
  // Recording: aDestTbl receives one row per control; aCTbl and aSursaTbl are not used.
  TDesignTool(TKalvDBEditForm* aFrm, pf::db::MemTable* aCTbl, pf::db::MemTable* aSursaTbl,
              pf::db::MemTable* aDestTbl, bool Loading);

  pf::ui::Control* Create(int Kind, pf::ui::WinControl* Parent) override;
  void Apply(int Kind, pf::ui::Control* Control) override;
  void CreateGridColumns(pf::ui::Control* Grid) override;

  // --- exchanges of design column j with the control's current value
  std::int32_t XAsInteger(std::int32_t Value, int j);
  bool XAsBoolean(bool Value, int j);
  pf::ui::Align XAsAlign(pf::ui::Align Value, int j);
  TKalvButtonKind XAsKind(TKalvButtonKind Value, int j);
  std::string XAsString(const std::string& Value, int j);
  std::string XAsText(const std::string& Value, int j);
  bool XAsInvertDSState(pf::ui::Control* X, int Kind, int j);
  void DestMakeNull(int j);
  bool NotNullFlag(int j) const;

  bool PrepareDOrig(pf::ui::Control* X, int Kind);
  void RePositionAlignedControl(pf::ui::Control* X, int Kind, bool isCustom);
  pf::db::DataSource* ExtDatasource(int j, const std::string& DSName);
  pf::db::DataSource* LookupDatasource(int j, const std::string& DSName);
  bool SetUsedField(pf::db::DataSource* DS, const std::string& DataField);
  void SetUsedGridFields(pf::db::DataSource* DS);
  void SetDisplayFormat(pf::db::DataSource* DS, const std::string& Fld, int Decimals);
  void ClearEditMask(pf::db::DataSource* DS, const std::string& Fld);
  int GetFieldValPredef(const std::string& FieldName);
  bool IndexOfDSDesign(pf::db::DataSource* DX, int& IndexDS);

  // --- apply routines, one per kind
  void InitTKalvForm(pf::ui::Control* X);
  void InitTKalvPaintedPanel(pf::ui::Control* X);
  void InitTKalvActiveLabel(pf::ui::Control* X);
  void InitTKalvDBLookup(pf::ui::Control* X);
  void InitTKalvActiveEdit(pf::ui::Control* X);
  void InitTKalvDBActiveEdit(pf::ui::Control* X);
  void InitTKalvGlassButton(pf::ui::Control* X);
  void InitTKalvTouchButton(pf::ui::Control* X);
  void InitTKalvNiceButton(pf::ui::Control* X);
  void InitTKalvButton(pf::ui::Control* X);
  void InitTKalvDBGlassButton(pf::ui::Control* X);
  void InitTKalvDBTouchButton(pf::ui::Control* X);
  void InitTKalvDBNiceButton(pf::ui::Control* X);
  void InitTKalvDBButton(pf::ui::Control* X);
  void InitTKalvRadioGroup(pf::ui::Control* X);
  void InitTKalvDBActiveRadioGroup(pf::ui::Control* X);
  void InitTKalvActiveCheckBox(pf::ui::Control* X);
  void InitTKalvDBActiveCheckBox(pf::ui::Control* X);
  void InitTKalvActiveCombo(pf::ui::Control* X);
  void InitTKalvDBActiveCombo(pf::ui::Control* X);
  void InitTKalvActiveMemo(pf::ui::Control* X);
  void InitTKalvDBActiveMemo(pf::ui::Control* X);
  void InitTKalvTabCtrl32(pf::ui::Control* X);
  void InitTKalvDBDefNavigatorToolbar(pf::ui::Control* X);
  void InitTKalvDBGrid(pf::ui::Control* X);
  void InitTKalvTabSheet(pf::ui::Control* X);

  // --- creators; D is the control the new one is placed on
  pf::ui::WinControl* GetParentCtrl(pf::ui::Control* X);
  std::string UniqueName(const std::string& Pref);
  pf::ui::Control* NewTKalvPaintedPanel(pf::ui::Control* D);
  pf::ui::Control* NewLabel(pf::ui::Control* D);
  pf::ui::Control* NewTKalvActiveLabel(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBLookup(pf::ui::Control* D);
  pf::ui::Control* NewTKalvActiveEdit(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBActiveEdit(pf::ui::Control* D);
  pf::ui::Control* NewTKalvGlassButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvTouchButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvNiceButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBGlassButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBTouchButton(pf::ui::Control* D);
  pf::ui::Control* NewInitDBNiceButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBButton(pf::ui::Control* D);
  pf::ui::Control* NewTKalvRadioGroup(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBActiveRadioGroup(pf::ui::Control* D);
  pf::ui::Control* NewTKalvActiveCheckBox(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBActiveCheckBox(pf::ui::Control* D);
  pf::ui::Control* NewActiveCombo(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBActiveCombo(pf::ui::Control* D);
  pf::ui::Control* NewTKalvActiveMemo(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBActiveMemo(pf::ui::Control* D);
  pf::ui::Control* NewTKalvTabCtrl32(pf::ui::Control* D);
  pf::ui::Control* NewTKalvDBGrid(pf::ui::Control* D);
  // The navigator toolbar comes from the dialogs above this unit: made through the class registry, null while that
  // class is not registered.
  pf::ui::Control* NewTKalvDBDefNavigatorToolbar(pf::ui::Control* D);
  pf::ui::Control* NewTKalvTabSheet(pf::ui::Control* D);
  void NewVButton(pf::ui::Control* B, pf::ui::Control* D);
  void NewVTouchButton(pf::ui::Control* B, pf::ui::Control* D);
  void NewMaskEdit(pf::ui::Control* E, pf::ui::Control* D);
  void NewMemo(pf::ui::Control* M, pf::ui::Control* D);
  void NewCheckbox(pf::ui::Control* C, pf::ui::Control* D);
  void NewCombo(pf::ui::Control* C, pf::ui::Control* D);
  void NewRadioGroup(pf::ui::Control* R, pf::ui::Control* D);

  // The columns of a grid that the user added.
  void CreateGridColums(kvz::TKalvDBGrid* FGrid);

  // --- state
  bool isLoadingFromDisk;
  bool IsCustom = false;
  TKalvDBEditForm* SourceFrm;
  pf::db::MemTable* CTbl;
  pf::db::MemTable* SursaTbl;
  pf::db::MemTable* DestTbl;
  bool XBold = false;
  std::string XCaption;
  std::int32_t XColor = 0;
  bool XParentColor = false, XVisible = false;
  pf::ui::Align XAlign = pf::ui::alNone;
  std::int32_t XLeft = 0, XTop = 0, XWidth = 0, XHeight = 0;
  std::string XDatafield, XLookupField, XLookupDisplay, XItemsText, XValuesText;
  bool XInvertDSState = false, XCaptionVisible = false, XCentered = false;
  TKalvButtonKind XKind = mkCustom;
  std::int32_t XTipBulina = 0, XMiddleColor = 0;
  // The tree path written for the next control in recording mode.
  std::string ParentTree;
  // The name of the control whose row is being exchanged (a refused value names it).
  std::string ControlName;
  pf::ui::MouseEvent DesignFormOnMouseDown;
  pf::rtl::NotifyEvent DesignFrmAddNewControl;
  pf::rtl::NotifyEvent DesignFormSetObjSelected;
  // Decimals of the field last marked used.
  std::int32_t ZECIMALE = 0;

private:
  // The common steps: row preparation, the columns the kind carries, re-positioning and post.
  void ExchangeCommon(pf::ui::Control* X, int Kind);
  void ExchangeDataSource(pf::ui::Control* X, int Kind);
  void FinishRow(pf::ui::Control* X, int Kind, bool Reposition = true);
  void ApplyKind(pf::ui::Control* X, int Kind, bool Reposition = true);
  void SetDest(int j, const pf::rtl::Value& V);
  bool Handles(int Kind, int j) const;
  void CommonNew(pf::ui::Control* C, pf::ui::Control* D, int Kind, int W, int H, bool Caption);
  void CommonNewSelectedOnClick(pf::ui::Control* C, pf::ui::Control* D, int Kind, int W, int H);
};
