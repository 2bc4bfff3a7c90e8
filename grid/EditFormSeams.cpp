// What the grid and the lookup button ask of the data-editing form that owns them: whether it replays recorded
// steps with its wizard panel up (and the panel's colour and focus meanwhile), and whether it is an item of a
// multi-document form whose views follow the current connection.

#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "grid/SelCol.h"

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

}  // namespace

void InstallEditFormSeams() {
  static TEditFormSeams seams;
  g_ReplayPanel = &seams;
  g_LookupOwnerForm = &seams;
}

}  // namespace kvz
