#pragma once
// The object inspector: the designer's tool window beside the design surface. It shows the selected controls'
// design properties in a property grid and changes them on the live substitutes, moves, sizes, aligns and spaces
// the selection, switches single and multiple selection, arms the next new object, shows the controls hidden at
// run time, lists every control of the surface (select, hide, re-parent, delete) and edits the form's associated
// actions. It talks to the surface only through IDesignSurface (designer/DesignHost.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/DesignHost.h"
#include "designer/KalvDBEditForm.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"

namespace pf::db {
class DataSource;
class DataSet;
class MemTable;
}  // namespace pf::db
namespace pf::ui {
class Control;
class Edit;
class Label;
class Memo;
class PageControl;
class Panel;
class PropertyGrid;
class InspectorItem;
class RadioGroup;
class SpeedButton;
class Splitter;
class TabSheet;
}  // namespace pf::ui
namespace kvz {
class TKalvDBGrid;
class TKalvGlassButton;
class TKalvNiceButton;
}  // namespace kvz

// ---------------------------------------------------------------------------------------------------------------
// Pure rules of the inspector (no window needed)

// The inspector's 49 colours (blue-green-red); new-object buttons and associated actions take theirs from it.
extern const std::array<kvz::TColor, 49> InspectorPalette;
// The step of the move and size commands for the increment list's item index (1, 2, 5, 10, 20, 50, 100).
int InspectorIncrement(int ItemIndex);
// A 32-bit sum or difference; EIntOverflow when the result does not fit.
std::int32_t CheckedAdd(std::int32_t A, std::int32_t B);
std::int32_t CheckedSub(std::int32_t A, std::int32_t B);

// One control's place on one axis (Left/Width or Top/Height).
struct TAxisBox {
  std::int32_t Pos = 0, Size = 0;
};
// Aligning on one axis: Mode 1 left sides/tops, 2 right sides/bottoms, 3 centres; R is the reference control.
// Returns each box's new position, in list order.
std::vector<std::int32_t> AlignPositions(const std::vector<TAxisBox>& Boxes, const TAxisBox& R, int Mode);
// Spacing equally on one axis: the new position of each box in list order (the leftmost keeps its own);
// First receives the index of the box that stays (it is brought to the front). Fewer than three boxes: empty.
std::vector<std::int32_t> SpacePositions(const std::vector<TAxisBox>& Boxes, int& First);

// The display name of a button kind's identifier ("mkSagDown" -> "Sag Down").
std::string KindDisplayName(const std::string& S);
// The lookup-source number a LookupSource text names ("DCCUST_12" -> 12, "DCDOC_105" -> 105); 0 otherwise.
int LookupSourceTag(const std::string& Text);
// The key and display fields proposed for a built-in lookup source 1..21 (range error for 22..99).
void BuiltInLookupProposal(int Number, std::string& KeyField, std::string& DisplayField);
// Splits predefined "value==text" lines: items receive the texts (at most 255 characters), values the values;
// a line without "==" gives its own text and its index as value. Existing values beyond the lines stay.
void SplitPredefinedValues(const std::vector<std::string>& Lines, std::vector<std::string>& Items,
                           std::vector<std::string>& Values);
// The new place of a control moved into a panel of the given size: Left at most W - 5, Top at most H - 5.
void ClampIntoParent(std::int32_t& Left, std::int32_t& Top, std::int32_t ParentWidth, std::int32_t ParentHeight);
// Whether design column Column applies to every kind (a single kind in single-select mode); range error for a
// kind outside 0..26 or a column outside 7..29. An empty list gives true.
bool PropertyAppliesToKinds(const std::vector<int>& Kinds, int Column);

// ---------------------------------------------------------------------------------------------------------------
// Dialogs the inspector opens. Each defaults to the framework's own dialog; tests and hosts may replace them.

// A list to pick one entry from.
struct TListChoice {
  std::string Caption;
  std::vector<std::string> Items;
  int Selected = 0;      // pre-selected entry
  int VisibleRows = 5;
  bool Colored = false;  // bold black entries on silver
  int Width = 0;         // 0: the list's own
  pf::ui::Control* Anchor = nullptr;
};

struct TObjInspectorDialogs {
  // The list dialog shown at the choice's anchor: the chosen index, -1 when cancelled.
  std::function<int(const TListChoice& Choice)> ChooseFromList;
  std::function<bool(const std::string& Prompt, std::string& Value)> InputText;
  std::function<bool(const std::string& Prompt, std::int32_t& Value, std::int32_t Min, std::int32_t Max)>
      InputInteger;
  // The colour picker: the chosen colour, or Start when cancelled.
  std::function<kvz::TColor(kvz::TColor Start)> SelectColor;
  // The align picker at Anchor: Align 0 None, 1 Top, 2 Bottom, 3 Left, 4 Right, 5 Client; false when cancelled.
  std::function<bool(int& Align, pf::ui::Control* Anchor)> InputAlign;
  // The multi-line editor at Anchor (lines separated by CR LF); false when cancelled.
  std::function<bool(std::string& Text, const std::string& Caption, pf::ui::Control* Anchor, bool FocusBack)>
      EditMemo;
  std::function<TMsgResult(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind,
                           TMsgDlgButtons Buttons, TMsgDlgBtn Default)>
      Message;
};
TObjInspectorDialogs& ObjInspectorDialogs();

// Makes the inspector the one the design surface creates (ObjInspectorFactory of DesignHost.h).
void InstallObjInspector();

// ---------------------------------------------------------------------------------------------------------------

class TFrmObjInspector : public TKalvDBEditForm, public IObjInspector {
public:
  explicit TFrmObjInspector(pf::rtl::Component* AOwner);
  ~TFrmObjInspector() override;
  std::string className() const override { return "TFrmObjInspector"; }
  // The window with its components, not shown.
  static TFrmObjInspector* Build();

  // --- IObjInspector
  pf::ui::Form* InspectorForm() override { return this; }
  void SetDesignFrm(IDesignSurface* Surface) override;
  pf::ui::Control* CurrentControl() const override { return FCurrent; }
  void SetCurrentControl(pf::ui::Control* C) override { FCurrent = C; }
  std::vector<pf::ui::Control*>& SelectedList() override { return FSelected; }
  void InspectObj(pf::ui::Control* C) override;
  void DoInspect() override;
  void SincronInspect(pf::ui::Control* C) override;
  void SincronSize(int Width, int Height) override;
  void ClearObj() override;
  void SelectParent() override;
  void SetSelectMode(bool Single) override;
  bool SwitchToSingleSelect() override;
  bool SwitchToMultiSelect() override;
  bool ShowInvisible() const override;
  void ResolveInvisible(pf::ui::Control* C, bool IsVisible) override;
  void Save() override;
  void KeyDown(int& Key, pf::ui::ShiftState Shift) override;
  void EscapePressed() override;
  void AddNewControl(pf::ui::Control* C) override;
  bool Saved() const override { return Salvat; }

  // --- selection and layout commands
  void BSingleClick(pf::rtl::Component* Sender);
  pf::ui::Control* ReferenceControl() const;
  int Increment() const;
  void MoveSelection(int What, std::int32_t Step);
  void BStClick(pf::rtl::Component* Sender);
  void beoClick(pf::rtl::Component* Sender);
  void bevClick(pf::rtl::Component* Sender);
  void B1Click(pf::rtl::Component* Sender);
  void BAddObjClick(pf::rtl::Component* Sender);
  void BInvisibleClick(pf::rtl::Component* Sender);
  void BSaveClick(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);
  void KalvGlassButton1Click(pf::rtl::Component* Sender);
  void BExtClick(pf::rtl::Component* Sender);
  void KalvDBEditFormKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);
  void KalvDBEditFormKeyPress(pf::rtl::Component* Sender, char32_t& Key);

  // --- property grid
  bool PropertyApplies(int Column) const;
  void InspectorMouseUp(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift, int X,
                        int Y);
  void TextItemChange(pf::ui::InspectorItem& Item);
  void PositionItemChange(pf::ui::InspectorItem& Item);
  void BooleanItemChange(pf::ui::InspectorItem& Item);
  void ColorItemChange(pf::ui::InspectorItem& Item);
  void AlignItemChange(pf::ui::InspectorItem& Item);
  static std::string GetCaptionByKind(pf::ui::Control* C);
  static void SetCaptionByKind(pf::ui::Control* C, const std::string& Text);
  static bool GetIsBold(pf::ui::Control* C);
  static void ApplyIsBold(pf::ui::Control* C, bool Bold);
  void CollectDataValues(pf::ui::Control* C);
  void ApplyItemsText(pf::ui::Control* C, const std::string& Text);
  void ApplyValuesText(pf::ui::Control* C, const std::string& Text);
  void ApplyDataSource(pf::ui::Control* C, pf::db::DataSource* DS);
  bool CheckDataField(pf::ui::Control* C, const std::string& Field, bool Lookup);
  void ApplyDataField(pf::ui::Control* C, const std::string& Field);
  void FillPredefinedValues(pf::ui::Control* C);
  void ApplyLookupSource(pf::ui::Control* C, pf::db::DataSource* Source);
  // The targets of a change: the current control, or the selection in multiple-select mode.
  std::vector<pf::ui::Control*> Targets() const;
  // The control whose values the grid shows.
  pf::ui::Control* InspectedControl() const;

  // --- associated actions
  void TabChanging(pf::rtl::Component* Sender, bool& AllowChange);
  void btAddAClick(pf::rtl::Component* Sender);
  void BDelAClick(pf::rtl::Component* Sender);
  void GActExit(pf::rtl::Component* Sender);
  void DSActionsDataChange();
  void MemoSEnter(pf::rtl::Component* Sender);
  void BTestSQLClick(pf::rtl::Component* Sender);
  // A new Tip of the current action (4 forces TipSQL 2).
  void ActionKindChanged();
  static std::string ActionTemplate(int TipSQL, int Tip);

  // --- controls list
  void GridEditButtonClick(pf::rtl::Component* Sender);
  void SelectFromList(pf::ui::Control* C);
  void SwitchRowVisible();
  void ChooseNewParent();
  void DeleteSelected(pf::rtl::Component* KeySender);
  void DropAllChildren(pf::ui::Control* W);
  // Moves the controls list to C's row; false when C has none.
  bool FindRow(pf::ui::Control* C);
  bool IsCustom(pf::ui::Control* C) const;

  // --- state
  pf::ui::Control* FCurrent = nullptr;
  std::vector<pf::ui::Control*> FSelected;
  IDesignSurface* DesignForm = nullptr;
  bool InModify = false, SkipChanges = false, Salvat = false;
  pf::ui::InspectorItem *iLeft = nullptr, *iTop = nullptr, *iWidth = nullptr, *iHeight = nullptr,
                        *iDataSource = nullptr, *IField = nullptr, *iLookupSource = nullptr, *ILookupField = nullptr,
                        *ILookupDisplay = nullptr, *IParentColor = nullptr;
  std::string XValuesText, XItemsText, xDataField, xDatasource, xLookupDisplay, xLookupField, xLookupSource;

  // --- components
  pf::ui::Panel *PTop = nullptr, *PNewObj = nullptr, *PObiecte = nullptr, *PClasa = nullptr, *PBott = nullptr,
                *EditCtrlPanel = nullptr, *PActBar = nullptr, *PMesaj = nullptr, *LSQL = nullptr;
  kvz::TKalvNiceButton *ToLeft = nullptr, *ToRight = nullptr, *BExt = nullptr, *BAddObj = nullptr, *BSave = nullptr,
                       *KalvGlassButton1 = nullptr, *BClose = nullptr;
  pf::ui::SpeedButton *BInvisible = nullptr, *BSingle = nullptr, *BMulti = nullptr;
  std::array<kvz::TKalvNiceButton*, 12> NewObjButtons{};
  pf::ui::PageControl* Tab = nullptr;
  pf::ui::TabSheet *PObj = nullptr, *PAction = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  pf::ui::Edit* Clasa = nullptr;
  pf::ui::Splitter* Splitter1 = nullptr;
  pf::ui::PropertyGrid* ObjectInspector = nullptr;
  kvz::TKalvNiceButton* BZederi = nullptr;
  pf::ui::RadioGroup* eWidth = nullptr;
  kvz::TKalvNiceButton *MoveUp = nullptr, *MoveDown = nullptr, *MoveLeft = nullptr, *MoveRight = nullptr,
                       *Height1 = nullptr, *Height2 = nullptr, *Width1 = nullptr, *Width2 = nullptr;
  std::array<kvz::TKalvNiceButton*, 8> AlignButtons{};  // BSt, BDr, BCo, beo, bsus, bottoms, centres, bev
  kvz::TKalvNiceButton *btAddA = nullptr, *BDelA = nullptr, *BTestSQL = nullptr;
  kvz::TKalvDBGrid* GAct = nullptr;
  pf::ui::Label* LMesaj = nullptr;
  pf::ui::Memo* MMesaj = nullptr;
  pf::ui::Memo* MemoS = nullptr;
  pf::db::DataSource *DsSelect = nullptr, *DSActions = nullptr;

protected:
  void doShow() override;
  void ReadChild() override;
  void WriteChild() override;

private:
  void BuildUi();
  void BuildActionsPage();
  void BuildControlsPage();
  void AddRow(const char* Caption, int Column, int Style, const pf::rtl::Value& Value,
              void (TFrmObjInspector::*Handler)(pf::ui::InspectorItem&), pf::ui::InspectorItem** Keep = nullptr);
  void ShowInvisiblePass();
  void SetInvisibleMode(bool Down);
  void PlaceMarker(int Row);
  void ClickEditor(pf::ui::InspectorItem& Item);
  void DataSourceClick(pf::ui::InspectorItem& Item);
  void DataFieldClick(pf::ui::InspectorItem& Item);
  void LookupSourceClick(pf::ui::InspectorItem& Item);
  void LookupFieldClick(pf::ui::InspectorItem& Item, bool Display);
  void ApplyText(const std::string& Caption, const std::string& Text);
  bool EditorHasFocus() const;
  void ClearGridFilters();
  pf::db::MemTable* Controls() const;
  pf::db::DataSet* Actions() const;
  void StretchGrids();
  void NameActionKinds();
};
