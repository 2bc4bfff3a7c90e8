// What the grid and the lookup button ask of the data-editing form that owns them: whether it replays recorded
// steps with its wizard panel up (and the panel's colour and focus meanwhile), and whether it is an item of a
// multi-document form whose views follow the current connection. And what the macro recorder and its wizard need
// of the lookups, grids and data-aware controls: their step kind, recorded value and label, how a recorded
// default goes back into them, and the lookup's choice and comeback while a step is replayed.

#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "grid/SelCol.h"
#include "pf/db/field.h"
#include "pf/rtl/strings.h"

namespace kvz {

namespace {

class TEditFormSeams : public IKalvReplayPanel, public IKalvLookupOwnerForm {
public:
  bool Replaying(pf::rtl::Component* owner) override {
    auto* f = dynamic_cast<TKalvDBEditForm*>(owner);
    return f && f->KV_PlayMODE && f->IsAccelPanel();
  }
  void SetDataColor(pf::rtl::Component* owner, TColor c) override {
    if (TKalvAccelPanelFrm* p = Panel(owner); p && p->PData) p->PData->setColor(c);
  }
  void FocusNext(pf::rtl::Component* owner) override {
    if (TKalvAccelPanelFrm* p = Panel(owner); p && p->BNext) p->setActiveControl(p->BNext);
  }
  bool FollowsCurrentConnection(pf::rtl::Component* owner) override {
    auto* f = dynamic_cast<TKalvDBEditForm*>(owner);
    return f && f->MultiFormItem && (f->formState() & pf::ui::fsModal) == 0;
  }

private:
  static TKalvAccelPanelFrm* Panel(pf::rtl::Component* owner) {
    auto* f = dynamic_cast<TKalvDBEditForm*>(owner);
    return f && f->IsAccelPanel() ? f->GetAccelPanel() : nullptr;
  }
};

// The field a data-aware control or lookup is bound to, or null.
pf::db::Field* BoundField(pf::rtl::Component* C) {
  auto fieldOf = [](pf::db::DataSource* ds, const std::string& name) -> pf::db::Field* {
    return ds && ds->dataSet() && !name.empty() ? ds->dataSet()->findField(name) : nullptr;
  };
  if (auto* l = dynamic_cast<TKalvDBLookup*>(C)) return fieldOf(l->DataSource(), l->DataField());
  if (auto* e = dynamic_cast<pf::ui::DBEdit*>(C)) return fieldOf(e->dataSource(), e->dataField());
  if (auto* m = dynamic_cast<pf::ui::DBMemo*>(C)) return fieldOf(m->dataSource(), m->dataField());
  if (auto* c = dynamic_cast<pf::ui::DBComboBox*>(C)) return fieldOf(c->dataSource(), c->dataField());
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(C)) return r->Field();
  if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(C)) return fieldOf(k->DataSource(), k->DataField());
  return nullptr;
}

void InstallRecorderSeams() {
  auto& r = RecorderHooks();
  r.Classify = [](pf::rtl::Component* C) {
    if (dynamic_cast<TKalvDBLookup*>(C)) return recLookup;
    if (dynamic_cast<TKalvDBCustomGrid*>(C)) return recGrid;
    if (dynamic_cast<TKalvDBActiveMemo*>(C)) return recEdit;
    return recNone;
  };
  r.CurrentValue = [](pf::rtl::Component* C, std::string& Value) {
    if (auto* l = dynamic_cast<TKalvDBLookup*>(C)) {
      Value = std::to_string(l->KeyValue());
      return true;
    }
    if (auto* g = dynamic_cast<TKalvDBActiveRadioGroup*>(C)) {
      Value = g->Field() ? g->Field()->asString() : std::string();
      return true;
    }
    if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) {
      Value = m->text();
      return true;
    }
    return false;
  };
  r.Label = [](pf::rtl::Component* C, std::string& Label) {
    if (auto* l = dynamic_cast<TKalvDBLookup*>(C)) {
      Label = l->caption();
      return true;
    }
    TKalvActiveLabel* assoc = nullptr;
    if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(C)) assoc = e->AssocLabel();
    else if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) assoc = m->AssocLabel();
    if (!assoc) return false;
    Label = assoc->caption();
    return true;
  };
  auto& a = AccelPanelHooks();
  a.PresetValue = [](pf::rtl::Component* C, int, const std::string& Value) {
    pf::db::Field* f = BoundField(C);
    if (!f) return false;
    pf::db::DataSet* ds = f->dataSet();
    if (ds->state() != pf::db::dsEdit && ds->state() != pf::db::dsInsert) ds->edit();
    if (dynamic_cast<TKalvDBLookup*>(C)) f->setAsLargeInt(pf::rtl::strToInt64Def(Value, 0));
    else f->setAsString(Value);
    return true;
  };
  a.SwapComeback = [](pf::rtl::Component* C, std::function<void()> Replacement) -> std::function<void()> {
    auto* l = dynamic_cast<TKalvDBLookup*>(C);
    if (!l) return {};
    pf::rtl::NotifyEvent own = l->OnComeback;
    l->OnComeback = [own, Replacement](pf::rtl::Component* Sender) {
      if (own) own(Sender);
      if (Replacement) Replacement();
    };
    return [l, own] { l->OnComeback = own; };
  };
  a.ClickLookup = [](pf::rtl::Component* C) {
    if (auto* l = dynamic_cast<TKalvDBLookup*>(C)) l->click();
  };
  a.ExpandGrid = [](pf::rtl::Component* C) {
    if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(C)) g->ExpandToGridWidth();
  };
}

}  // namespace

void InstallEditFormSeams() {
  static TEditFormSeams seams;
  g_ReplayPanel = &seams;
  g_LookupOwnerForm = &seams;
  InstallRecorderSeams();
}

}  // namespace kvz
