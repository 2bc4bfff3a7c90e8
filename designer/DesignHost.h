#pragma once
// The seam between the design surface and the object inspector. Each side sees the other only through these two
// interfaces: the surface (TDesignForm) implements IDesignSurface, the inspector (TFrmObjInspector) implements
// IObjInspector, and either can be driven alone in tests with a small implementation of the other.
//
// Everything here runs on the user-interface thread. Controls are the substitutes on the surface; their Tag holds
// their design kind (designer/DesignCnst.h). g_DesignMode, g_SingleSelect and g_NextObjectKind live in
// services/KalvCtrl32Global.h.

#include <functional>
#include <string>
#include <vector>

#include "pf/ui/control.h"

namespace pf::db {
class DataSet;
class DataSource;
class MemTable;
}  // namespace pf::db
namespace pf::ui {
class Form;
}  // namespace pf::ui
class TKalvDBEditForm;

// ---------------------------------------------------------------------------------------------------------------
// What the inspector asks of the design surface

class IDesignSurface {
public:
  virtual ~IDesignSurface() = default;

  // --- what is designed
  // The surface as a form: the control the inspector shows when nothing else is selected.
  virtual pf::ui::Form* SurfaceForm() = 0;
  // The edited form (the one the design is saved for).
  virtual TKalvDBEditForm* EditedForm() = 0;
  // The surface's controls table: one row per substitute (Control, ControlName, Custom, Visible, Parent,
  // ParentName); the inspector's controls list shows and edits it.
  virtual pf::db::MemTable* ControlsTable() = 0;
  // The design table the surface builds when it saves (empty design layout until then).
  virtual pf::db::MemTable* DesignTable() = 0;
  // The associated actions of the document type (key, document type, TipSQL, Tip, ..., SQLite by position);
  // null when the surface edits none. The surface's TKalvDBSQLTable (an override may return that type).
  virtual pf::db::DataSet* ActionsTable() = 0;
  // The document type whose actions are edited; 0 when none.
  virtual int TipDoc() const = 0;
  // The edited form is the host's editor of extension structures (all its controls count as custom).
  virtual bool IsEditorExtensii() const = 0;
  // The surface's "saved while open" flag, which the launcher reads after the surface closes.
  virtual void SetModificat(bool Value) = 0;

  // --- selection
  // Selects C with the surface's single- and multiple-select rules (the inspector's CurrentControl and
  // SelectedList change through IObjInspector).
  virtual void SetObjSelected(pf::ui::Control* C) = 0;
  // Hides (How 0) or shows (How 1) the selection handles of C; false when C's Tag is 0.
  virtual bool SwitchSelected(int How, pf::ui::Control* C) = 0;
  // Whether C shows its selection handles now; false for kinds without handles.
  virtual bool IsSelected(pf::ui::Control* C) = 0;
  // Shows or removes the hidden-at-run-time marker of C (by its kind; other kinds have none).
  virtual void SetInvisibleMark(pf::ui::Control* C, bool Mark) = 0;
  // Discards the surface's rubber band (and the one of a painted panel C, when C is one) if there is one.
  virtual void DiscardRubberBand(pf::ui::Control* C) = 0;

  // --- property handlers: apply to C the value that the inspector stored in C's HelpContext
  virtual void AlignSelected(pf::ui::Control* C) = 0;
  virtual void ColorSelected(pf::ui::Control* C) = 0;
  virtual void BooleanSelected(pf::ui::Control* C) = 0;
  // Puts C's handles around its new bounds.
  virtual void RedrawSelected(pf::ui::Control* C) = 0;

  // --- commands
  // Saves the design and the associated actions; raises when saving failed (the old design stays).
  virtual void SaveDesign() = 0;
  // Closes the designer (the inspector closes with it).
  virtual void CloseDesigner() = 0;
  virtual void BringToFront() = 0;
  // Takes a deleted button out of the surface's button list.
  virtual void ForgetButton(pf::ui::Control* B) = 0;
  // The data set of the edited form's navigator toolbar (its document master table); null without a navigator.
  virtual pf::db::DataSet* NavigatorDataSet() { return nullptr; }

  // --- pickers; each opens below Anchor and returns Current when the user cancels
  virtual pf::db::DataSource* SetDatasource(pf::db::DataSource* Current, const std::string& CurrentName,
                                            pf::ui::Control* Anchor, int Kind) = 0;
  virtual std::string SetField(const std::string& DataSourceName, const std::string& CurrentField,
                               pf::ui::Control* Anchor) = 0;
  // Anchor's Tag receives the number of the chosen source.
  virtual pf::db::DataSource* SetLookupSource(pf::db::DataSource* Current, const std::string& CurrentName,
                                              pf::ui::Control* Anchor) = 0;
  virtual std::string GetLookupField(pf::ui::Control* Anchor) = 0;
  virtual std::string SetLookupField(const std::string& SourceName, const std::string& CurrentField,
                                     pf::ui::Control* Anchor) = 0;
  virtual std::string SetLookupDisplay(const std::string& SourceName, const std::string& Current,
                                       pf::ui::Control* Anchor) = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// What the design surface asks of the inspector

class IObjInspector {
public:
  virtual ~IObjInspector() = default;

  // The inspector's window (a data-editing form that keeps its own window state).
  virtual pf::ui::Form* InspectorForm() = 0;
  // Binds the inspector to its surface: controls list, actions grid, the control shown when nothing is selected.
  virtual void SetDesignFrm(IDesignSurface* Surface) = 0;

  // --- selection state: the control shown in the property grid, and the multiple selection in the order added
  virtual pf::ui::Control* CurrentControl() const = 0;
  virtual void SetCurrentControl(pf::ui::Control* C) = 0;
  virtual std::vector<pf::ui::Control*>& SelectedList() = 0;

  // Makes C the current control and rebuilds the property grid.
  virtual void InspectObj(pf::ui::Control* C) = 0;
  // Rebuilds the property grid for the current selection.
  virtual void DoInspect() = 0;
  // Writes C's Left, Top, Width and Height into the rows shown (after message 5124).
  virtual void SincronInspect(pf::ui::Control* C) = 0;
  // Writes the surface's new size into the Width and Height rows while the surface is inspected.
  virtual void SincronSize(int Width, int Height) = 0;
  // Empties the class name box and the property grid.
  virtual void ClearObj() = 0;
  virtual void SelectParent() = 0;

  // --- modes
  // Presses the single (true) or multiple (false) selection button and runs the mode change.
  virtual void SetSelectMode(bool Single) = 0;
  virtual bool SwitchToSingleSelect() = 0;
  virtual bool SwitchToMultiSelect() = 0;
  // The show-invisible button is down.
  virtual bool ShowInvisible() const = 0;
  // Shows or hides C for the show-invisible mode.
  virtual void ResolveInvisible(pf::ui::Control* C, bool IsVisible) = 0;

  // --- commands the surface forwards
  // The inspector's Save (restores the show-invisible state also when saving fails).
  virtual void Save() = 0;
  // The surface's key-down events; Key becomes 0 when the inspector handled (swallowed) it.
  virtual void KeyDown(int& Key, pf::ui::ShiftState Shift) = 0;
  // Escape pressed on the surface.
  virtual void EscapePressed() = 0;
  // A control was dropped on the surface: gives it its row in the controls list and selects it.
  virtual void AddNewControl(pf::ui::Control* C) = 0;
  // A save went through while the surface was open.
  virtual bool Saved() const { return false; }
};

// The open design surface and its inspector; null when the designer is closed.
inline IDesignSurface* g_CurrentDesigner = nullptr;
inline IObjInspector* g_ObjInspector = nullptr;

// Creates the inspector of a surface (a window without owner; the surface frees it). Filled by the inspector unit
// (InstallObjInspector in designer/ObjInspector.h); empty means the surface runs without an inspector.
inline std::function<IObjInspector*(IDesignSurface& Surface)>& ObjInspectorFactory() {
  static std::function<IObjInspector*(IDesignSurface&)> factory;
  return factory;
}
