// The seams of the form family filled with the framework's own buttons and labels.
#include "forms/KalvButtonsLink.h"

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "pf/ui/menus.h"
#include "services/KalvMultiLangDlgForms.h"

namespace kvz {

void LinkButtonsIntoForms() {
  RegisterButtonUnit();
  RegisterActivesUnit();
  g_TranslateControl = [](pf::rtl::Component* c) {
    if (TranslateControlHook()) TranslateControlHook()(c);
  };
  // In translation mode an item of a popup menu chosen with the right button has its caption translated instead of
  // running.
  pf::ui::PopupMenu::setItemRightPress([](pf::ui::MenuItem& item) {
    if (!TranslationMode() || !TranslateControlHook()) return false;
    TranslateControlHook()(&item);
    return true;
  });
  // Buttons made by code take the kind through its setter, so kinds without a table row are accepted too.
  SetKalvButtonFactory([](pf::rtl::Component* owner, TKalvButtonKind kind) -> pf::ui::Button* {
    auto* b = new TKalvTouchButton(owner);
    b->SetKind(kind);
    return b;
  });
  // The input dialogs' OK and Cancel: the framework's buttons with their kinds' pictures.
  MsgDialogButtonMaker() = [](pf::ui::Form* owner, TKalvButtonKind kind) -> pf::ui::Button* {
    auto* b = new TKalvNiceButton(owner);
    b->SetKind(kind);
    return b;
  };
  SetInfoLabelFactory([](pf::ui::Form* owner) -> pf::ui::Control* { return new TKalvFmtLabel(owner); });
  TKalvFormControlHooks& hooks = KalvFormControlHooks();
  hooks.ExportToolbarButtons = [](pf::rtl::Component* c, TKalvButtonList& list) {
    auto* bar = dynamic_cast<TKalvBtnToolbar*>(c);
    if (!bar) return false;
    bar->ExportButtons(list);
    return true;
  };
  hooks.ClearColorButton = [](pf::ui::Control* b) {
    if (auto* k = dynamic_cast<TKalvButton*>(b)) k->IsColorButton = false;
    else if (auto* n = dynamic_cast<TKalvNiceButton*>(b)) n->IsColorButton = false;
  };
  hooks.SkipAutoDisableParent = [](pf::ui::Control* b) {
    if (auto* n = dynamic_cast<TKalvNiceButton*>(b)) n->SkipAutoDisableParent();
  };
  hooks.IsTreeView = [](pf::rtl::Component* c) { return dynamic_cast<TKalvTreeView*>(c) != nullptr; };
}

}  // namespace kvz
