/*
 * Stands behind IDesignSurface so that an inspector can run against a plain form and in-memory
 * tables. Requests from the inspector arrive through the overrides, which answer from public
 * members or leave a trace in them, such as a line in calls; a test sets those members before a
 * step and reads them after it. Selection runs in a circle: SetObjSelected works out the new
 * selection, tells the inspector through InspectObj, and shows or hides handles through
 * SwitchSelected. The inspector pointer must therefore be set before the first selection. Add puts
 * a control on the form and, except for tab sheets, a row for it in the controls table.
 */
#pragma once
// A small design surface for driving the object inspector alone: a plain form holding substitutes, its controls
// table, the selection rules of the real surface, and a record of what the inspector asked for.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/DesignCnst.h"
#include "designer/DesignHost.h"
#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/form.h"

namespace kvz::testing {

class FakeSurface : public IDesignSurface {
public:
  // Passed as owner to each control that Add makes; nothing in this class deletes a control
  // itself.
  std::unique_ptr<pf::ui::Form> form{pf::ui::Form::createNew(nullptr)};
  pf::db::MemTable controls, actions;
  // Not owned. SetObjSelected uses it without a null check, so a test sets it before it selects
  // anything.
  IObjInspector* inspector = nullptr;
  // The controls whose selection handles are shown. IsSelected reads only this set, so it can
  // differ from the inspector's SelectedList, and a test may fill it directly.
  std::set<pf::ui::Control*> handles;
  std::map<pf::ui::Control*, bool> marks;
  std::vector<std::string> calls;
  int tipDoc = 0;
  bool failSave = false, closed = false, modificat = false;
  std::int32_t indexAction = 0;
  pf::db::DataSet* navigatorData = nullptr;
  // While a picker is empty, the matching Set method returns the current source, as if the user
  // had changed nothing.
  std::function<pf::db::DataSource*(pf::db::DataSource*, pf::ui::Control*)> lookupPicker;
  std::function<pf::db::DataSource*(pf::db::DataSource*, pf::ui::Control*)> sourcePicker;
  // Empty means no choice was made, and SetField then returns the current name.
  std::string fieldPicked;

  FakeSurface() {
    form->setName("DesignForm");
    form->setBounds(0, 0, 600, 400);
    auto& fd = controls.fieldDefs();
    fd.add("Control", pf::db::ftLargeint);
    fd.add("ControlName", pf::db::ftString, 100);
    fd.add("Custom", pf::db::ftByte);
    fd.add("Visible", pf::db::ftByte);
    fd.add("Parent", pf::db::ftLargeint);
    fd.add("ParentName", pf::db::ftString, 100);
    // Defined before the data set is created and selected after it. Rows then come in name order,
    // not in the order they were added.
    controls.indexDefs().add("ControlName", "ControlName");
    controls.createDataSet();
    controls.setIndexName("ControlName");
    // The form has a row of its own, not custom. Without a parent, its Parent is 0 and its
    // ParentName is empty.
    Row(form.get(), false, true);
    auto& ad = actions.fieldDefs();
    ad.add("CODCFGACTIONS", pf::db::ftInteger);
    ad.add("TIPDOC", pf::db::ftInteger);
    ad.add("TipSQL", pf::db::ftInteger);
    ad.add("Tip", pf::db::ftInteger);
    ad.add("ID", pf::db::ftInteger);
    ad.add("SQLite", pf::db::ftMemo);
    ad.add("MESAJ", pf::db::ftString, 500);
    actions.createDataSet();
    // New actions carry temporary keys -1, -2, ... until the server gives them theirs.
    actions.afterInsert = [this](pf::db::DataSet* t) {
      // The fields are reached by position, so this relies on the order of the definitions above:
      // 0 is CODCFGACTIONS, 1 TIPDOC, 2 TipSQL and 3 Tip. A new action starts with TipSQL 0 and
      // Tip 1.
      --indexAction;
      t->fields(0)->setValue(indexAction);
      t->fields(1)->setValue(tipDoc);
      t->fields(2)->setValue(0);
      t->fields(3)->setValue(1);
    };
  }

  // A substitute of kind Kind in Parent; custom ones carry "New".
  template <class T>
  T* Add(const std::string& Name, int Kind, pf::ui::WinControl* Parent, bool Custom, pf::rtl::Rect Bounds) {
    auto* c = new T(form.get());
    c->setName(Name);
    // The tag carries the kind. SetObjSelected ignores a control with tag 0, so a control that a
    // test wants to select needs a kind other than 0.
    c->setTag(Kind);
    if (Custom) c->setHelpKeyword("New");
    c->setParent(Parent ? Parent : form.get());
    // Bounds holds right and bottom edges while setBounds wants a size: Rect(10, 10, 110, 31)
    // gives a control 100 wide and 21 high.
    c->setBounds(Bounds.left, Bounds.top, Bounds.width(), Bounds.height());
    // Tab sheets get no row, so HasRow answers false for them.
    if (Kind != dkTabSheet) Row(c, Custom, true);
    return c;
  }
  // Records the parent and name the control has at this moment, so it must come after setName and
  // setParent.
  void Row(pf::ui::Control* c, bool Custom, bool Visible) {
    pf::ui::Control* p = c->parent();
    using pf::rtl::Value;
    controls.appendRecord({Value(static_cast<std::int64_t>(pf::rtl::objectId(c))), Value(c->name()),
                           Value(std::int64_t(Custom ? 1 : 0)), Value(std::int64_t(Visible ? 1 : 0)),
                           Value(static_cast<std::int64_t>(p ? pf::rtl::objectId(p) : 0)),
                           Value(p ? p->name() : std::string())});
  }
  // A hit also makes that row the current one. Tests use this to choose the row that
  // SwitchRowVisible and ChooseNewParent then work on.
  bool HasRow(const std::string& Name) {
    return controls.locate("ControlName", pf::rtl::Value(Name), pf::db::loCaseInsensitive);
  }

  // --- IDesignSurface
  pf::ui::Form* SurfaceForm() override { return form.get(); }
  TKalvDBEditForm* EditedForm() override { return nullptr; }
  pf::db::MemTable* ControlsTable() override { return &controls; }
  pf::db::MemTable* DesignTable() override { return nullptr; }
  pf::db::DataSet* ActionsTable() override { return &actions; }
  int TipDoc() const override { return tipDoc; }
  bool IsEditorExtensii() const override { return false; }
  void SetModificat(bool v) override { modificat = v; }

  // The real surface's rules, in short.
  void SetObjSelected(pf::ui::Control* C) override {
    calls.push_back("select " + C->name());
    auto& sel = inspector->SelectedList();
    // Read before any InspectObj call, because that makes another control current and the old one
    // is still needed to hide its handles.
    pf::ui::Control* cur = inspector->CurrentControl();
    if (C == form.get()) {
      if (g_SingleSelect) {
        if (cur) SwitchSelected(0, cur);
      } else {
        for (auto* c : sel) SwitchSelected(0, c);
        // The form takes the only place in the list but gets no handles.
        sel.assign(1, C);
      }
      inspector->InspectObj(C);
      return;
    }
    // A control without a kind or a parent can't be selected, though the request is already in
    // calls.
    if (C->tag() == 0 || !C->parent()) return;
    if (g_SingleSelect) {
      if (C == cur) return;
      if (cur) SwitchSelected(0, cur);
      inspector->InspectObj(C);
      SwitchSelected(1, C);
      return;
    }
    // Only siblings can be selected together. A control with another parent starts a new list, and
    // so does any control picked while the form is current, since the form has no parent.
    if (!cur || !cur->parent() || cur->parent() != C->parent()) {
      for (auto* c : sel) SwitchSelected(0, c);
      sel.assign(1, C);
      inspector->InspectObj(C);
      SwitchSelected(1, C);
      return;
    }
    auto it = std::find(sel.begin(), sel.end(), C);
    if (it != sel.end()) {
      SwitchSelected(0, C);
      sel.erase(it);
      // With a, b and c selected, a second click on a leaves b and c and inspects b.
      if (!sel.empty()) inspector->InspectObj(sel.front());
      else {
        // Dropping the last control would leave the list empty, so its parent goes in instead,
        // without handles.
        sel.push_back(C->parent());
        inspector->InspectObj(C->parent());
      }
    } else {
      sel.push_back(C);
      inspector->InspectObj(C);
      SwitchSelected(1, C);
    }
  }
  // How 0 hides the handles and any other value shows them. The result says whether C has a kind,
  // not whether the set changed.
  bool SwitchSelected(int How, pf::ui::Control* C) override {
    if (!C) return false;
    if (How) handles.insert(C);
    else handles.erase(C);
    return C->tag() != 0;
  }
  bool IsSelected(pf::ui::Control* C) override { return handles.count(C) > 0; }
  void SetInvisibleMark(pf::ui::Control* C, bool Mark) override { marks[C] = Mark; }
  void DiscardRubberBand(pf::ui::Control*) override { calls.push_back("band"); }
  void AlignSelected(pf::ui::Control* C) override {
    static const pf::ui::Align a[6] = {pf::ui::alNone, pf::ui::alTop, pf::ui::alBottom, pf::ui::alLeft,
                                       pf::ui::alRight, pf::ui::alClient};
    calls.push_back("align " + C->name() + " " + std::to_string(C->helpContext()));
    // The new value travels in HelpContext and is an index into the table above, so it must be 0
    // to 5; 5 gives alClient.
    C->setAlign(a[C->helpContext()]);
  }
  void ColorSelected(pf::ui::Control* C) override {
    calls.push_back("color " + C->name() + " " + std::to_string(C->helpContext()));
    C->setColor(C->helpContext());
  }
  void BooleanSelected(pf::ui::Control* C) override {
    calls.push_back("bool " + C->name() + " " + std::to_string(C->helpContext()));
    // The size of HelpContext is the column and its sign the new state: 9 turns column 9 on and -9
    // turns it off. Columns other than the three below are logged but change nothing.
    const int col = std::abs(C->helpContext());
    const bool on = C->helpContext() > 0;
    if (col == dcVisible) C->setVisible(on);
    else if (col == dcCentered) pf::rtl::setPropValue(*C, "Centered", on);
    else if (col == dcCaptionVisible) pf::rtl::setPropValue(*C, "CaptionVisible", on);
  }
  void RedrawSelected(pf::ui::Control* C) override { calls.push_back("redraw " + C->name()); }
  void SaveDesign() override {
    // Logged before the throw, so a failed save is in calls too.
    calls.push_back("save");
    if (failSave) throw std::runtime_error("disk full");
  }
  void CloseDesigner() override { closed = true; }
  void BringToFront() override { calls.push_back("front"); }
  void ForgetButton(pf::ui::Control* B) override { calls.push_back("forget " + B->name()); }
  pf::db::DataSource* SetDatasource(pf::db::DataSource* Current, const std::string&, pf::ui::Control* Anchor,
                                    int) override {
    return sourcePicker ? sourcePicker(Current, Anchor) : Current;
  }
  std::string SetField(const std::string&, const std::string& Current, pf::ui::Control*) override {
    return fieldPicked.empty() ? Current : fieldPicked;
  }
  pf::db::DataSource* SetLookupSource(pf::db::DataSource* Current, const std::string&,
                                      pf::ui::Control* Anchor) override {
    return lookupPicker ? lookupPicker(Current, Anchor) : Current;
  }
  std::string GetLookupField(pf::ui::Control*) override { return "CodDoc"; }
  std::string SetLookupField(const std::string&, const std::string& Current, pf::ui::Control*) override {
    return Current;
  }
  std::string SetLookupDisplay(const std::string&, const std::string& Current, pf::ui::Control*) override {
    return Current;
  }
  pf::db::DataSet* NavigatorDataSet() override { return navigatorData; }
};

}  // namespace kvz::testing
