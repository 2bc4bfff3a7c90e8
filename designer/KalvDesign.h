#pragma once
// The design surface: a data-editing form redesigned at run time. The surface shows a substitute of every designable
// control of the edited form, lets the user select, move, size, hide and add controls (the object inspector beside it
// edits their properties), and saves what differs from the form as built into the form's two design files, together
// with the document type's associated actions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/DesignHost.h"
#include "designer/KalvDBEditForm.h"
#include "pf/ui/menus.h"

class TKalvResizePanels;
class TKalvDBSQLTable;
class TDesignForm;

// The list dialog the pickers and the drop of fields open below an anchor (200 pixels wide): the index of the chosen
// item, -1 when cancelled. Filled by the dialogs layer; empty means every such choice is cancelled.
struct TDesignListRequest {
  std::string Caption;
  std::vector<std::string> Items;
  int VisibleRows = 5;
  bool Sorted = false;
  int Selected = 0;
  pf::ui::Control* Anchor = nullptr;
};
std::function<int(const TDesignListRequest&)>& DesignListDialog();

// The open surface (nil when the designer is closed).
TDesignForm* CurrentDesignForm();

// Enters design mode for F and returns when the surface has closed.
void RunFormDesigner(TKalvDBEditForm* F);

// The SELECT over a company layout's table, "SELECT * FROM <table> WHERE 1=0" with every part of the name quoted;
// false (no statement) unless the name is an identifier or schema.identifier.
bool LayoutTableProbeSql(const std::string& TableName, std::string& Sql);
// The name of a control dropped for a field: the prefix and the caption's letters, digits and "_", made unique
// among Owner's components by a number.
std::string DroppedFieldControlName(pf::rtl::Component* Owner, const std::string& Prefix, const std::string& Caption);
// The rows of a design table that differ from the originals: Custom rows stay; a standard row gets its changed
// columns' bits added to the original row's mask, and goes when none is set. Rows without an original are kept
// and named in Missing.
void KeepChangedDesignRows(pf::db::MemTable& Design, pf::db::MemTable& Orig, std::vector<std::string>& Missing);

class TDesignForm : public TKalvDBEditForm, public IDesignSurface {
public:
  explicit TDesignForm(pf::rtl::Component* AOwner);
  ~TDesignForm() override;
  std::string className() const override { return "TDesignForm"; }

  void InitDesign(TKalvDBEditForm* F);
  // Clones every designable child of Source into Target (recursing into panels and tab pages).
  void DoPanels(pf::ui::WinControl* Source, pf::ui::WinControl* Target);
  void BuildDesignTable(bool WithOriginal);
  // Saves the design and the associated actions; false when the save failed (the user was told, the old files
  // stay as they were).
  bool BSaveClick(pf::rtl::Component* Sender);

  // --- mouse, selection and new objects
  void MouseDown(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift, int X, int Y);
  void SelectItems(pf::ui::WinControl* Container, int X, int Y, int W, int H, bool ShowCount);
  pf::ui::Control* DropNewObject(pf::ui::Form* OwnerForm, pf::ui::Control* Target, int X, int Y);
  void SelectObject(pf::rtl::Component* Sender);

  // --- menu commands
  void Sigleselect1Click(pf::rtl::Component* Sender);
  void Multiselect1Click(pf::rtl::Component* Sender);
  void SelectAll1Click(pf::rtl::Component* Sender);
  void Selectoverboard1Click(pf::rtl::Component* Sender);
  void Save1Click(pf::rtl::Component* Sender);
  void Close1Click(pf::rtl::Component* Sender);

  // --- IDesignSurface
  pf::ui::Form* SurfaceForm() override { return this; }
  TKalvDBEditForm* EditedForm() override { return SourceFrm; }
  pf::db::MemTable* ControlsTable() override { return ControlsTbl.get(); }
  pf::db::MemTable* DesignTable() override { return DesignTbl.get(); }
  TKalvDBSQLTable* ActionsTable() override { return TblActions.get(); }
  int TipDoc() const override { return FTipDoc; }
  bool IsEditorExtensii() const override { return FIsEditorExtensii; }
  void SetModificat(bool Value) override { Modificat = Value; }
  void SetObjSelected(pf::ui::Control* C) override { SelectObject(C); }
  bool SwitchSelected(int How, pf::ui::Control* C) override;
  bool IsSelected(pf::ui::Control* C) override;
  void SetInvisibleMark(pf::ui::Control* C, bool Mark) override;
  void DiscardRubberBand(pf::ui::Control* C) override;
  void AlignSelected(pf::ui::Control* C) override;
  void ColorSelected(pf::ui::Control* C) override;
  void BooleanSelected(pf::ui::Control* C) override;
  void RedrawSelected(pf::ui::Control* C) override;
  void SaveDesign() override;
  void CloseDesigner() override { close(); }
  void BringToFront() override { bringToFront(); }
  void ForgetButton(pf::ui::Control* B) override;
  pf::db::DataSource* SetDatasource(pf::db::DataSource* Current, const std::string& CurrentName,
                                    pf::ui::Control* Anchor, int Kind) override;
  std::string SetField(const std::string& DataSourceName, const std::string& CurrentField,
                       pf::ui::Control* Anchor) override;
  pf::db::DataSource* SetLookupSource(pf::db::DataSource* Current, const std::string& CurrentName,
                                      pf::ui::Control* Anchor) override;
  std::string GetLookupField(pf::ui::Control* Anchor) override;
  std::string SetLookupField(const std::string& SourceName, const std::string& CurrentField,
                             pf::ui::Control* Anchor) override;
  std::string SetLookupDisplay(const std::string& SourceName, const std::string& Current,
                               pf::ui::Control* Anchor) override;

  // --- fields
  IObjInspector* Inspector = nullptr;
  bool InMouseSelect = false, InResize = false, FDblClick = false;
  TKalvDBEditForm* SourceFrm = nullptr;
  pf::ui::Control* Navigator = nullptr;
  bool FIsEditorExtensii = false, IsTVPosXFrm = false;
  bool Modificat = false;
  int IndexAction = 0;
  int FTipDoc = 0;
  std::unique_ptr<TKalvDBSQLTable> TblActions;
  TKalvResizePanels* FResizeCursor = nullptr;
  pf::ui::PopupMenu* PopupMenu1 = nullptr;
  pf::ui::Panel* Clipbrd = nullptr;
  // The texts of the files the last save wrote, for the tests and the log (empty before a save).
  std::string LastSaveError;

protected:
  void doShow() override;
  void doClose(pf::ui::CloseAction& action) override;
  void activate() override;
  void wndProc(pf::ui::Message& m) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void resize() override;

private:
  pf::ui::Control* Clone(pf::ui::Control* C, pf::ui::WinControl* Target);
  // The clone groups: one routine per kind of original (class tests in Clone's order).
  pf::ui::Control* CloneToolbar(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* ClonePanel(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneGrid(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneRadioGroup(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneLookup(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneNiceButton(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneButton(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneLabel(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneEdit(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneMemo(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneCheckBox(pf::ui::Control* C, pf::ui::WinControl* Target);
  pf::ui::Control* CloneCombo(pf::ui::Control* C, pf::ui::WinControl* Target);
  void CloneTabs(pf::ui::Control* C, pf::ui::WinControl* Target);
  class TKalvPaintedPanel* NewPanelClone(pf::ui::Control* C, pf::ui::WinControl* Target, int Kind);
  void EditSteps(pf::ui::Control* C, pf::ui::Control* N, pf::ui::WinControl* Target, int Kind);
  void BindMouseDown(pf::ui::Control* X);
  void BindClick(pf::ui::Control* X);
  // A standard control that the form's loaded design hid (not one the program hid).
  bool HiddenByDesign(const pf::ui::Control* C) const;
  // A left press that a disabled part of a substitute (a radio group's buttons) refused selects the substitute.
  void SelectRefusedPress();
  // Keeps the help line between the caption and the window's right edge.
  void PlaceHelpLine();
  void WalkForTable(class TDesignTool& Tool, pf::ui::WinControl* Container, const std::string& Path);
  void CompleteOriginals();
  void LoadActions();
  void SaveActions();
  void WriteDesignFiles();
  pf::ui::Control* DropOne(class TDesignTool& Tool, int Kind, pf::ui::Control* Target, int X, int Y);
  void DropFields(class TDesignTool& Tool, pf::ui::Control* Target, int X, int Y);
  void AddFieldControl(class TDesignTool& Tool, pf::ui::Control* Target, pf::db::DataSource* DS, std::int64_t Code,
                       int X, int& Y);
  void NameDropped(pf::ui::Control* C, const std::string& Name);
  int ChooseFromList(const TDesignListRequest& R);
  pf::ui::WinControl* SelectContainer();
  void NewRecordOfActions(pf::db::DataSet* D);
  bool FHooksSet = false;
};
