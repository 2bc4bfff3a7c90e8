/*
 * Routes the component picked in translation mode to its translatable texts, passes each one
 * through TranslateObjectText and writes the answer straight back. A text is addressed by owning
 * form, component name, a combo flag and a property number. Menu items are settled first, then the
 * framework hook may claim a control, and the standard classes come last.
 */
#include "services/KalvTranslateControl.h"

#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/menus.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslate.h"

using namespace pf::ui;

// Empty until something is installed, so TranslateControl tests it before the call.
std::function<bool(pf::ui::Control*)> g_TranslateFrameworkControlHook;

namespace {

// The store of a control: the name of the form that owns it.
std::string storeOf(const pf::rtl::Component* c) {
  auto* form = dynamic_cast<const Form*>(c->owner());
  return form ? form->name() : std::string();
}

std::string edit(pf::rtl::Component* c, bool combo, int prop, const std::string& text) {
  return TranslateObjectText(storeOf(c), c->name(), combo, prop, text, true);
}

}  // namespace

void TranslateControl(pf::rtl::Component* Component) {
  if (!Component) return;
  // A form without owner is the application's (the main window, a dialog), as every form is there.
  if (!Component->owner() && !dynamic_cast<Form*>(Component)) {
    ShowKalvMessage("KV_EditForm = nil!", "", ::mtError, ::mbOKOnly, ::mbOK, 0, false, nullptr);
    return;
  }
  if (auto* item = dynamic_cast<MenuItem*>(Component)) {
    item->setCaption(edit(item, false, 1, item->caption()));
    return;
  }
  auto* C = dynamic_cast<Control*>(Component);
  if (!C) return;
  if (g_TranslateFrameworkControlHook && g_TranslateFrameworkControlHook(C)) return;
  // A control named like its owner has no text of its own here: the owner's caption is edited
  // instead, filed under the owner's name as both store and object. An ownerless form fails the
  // first test, so its null owner is not dereferenced.
  if (auto* ownerControl = dynamic_cast<Control*>(C->owner()); ownerControl && C->name() == C->owner()->name()) {
    ownerControl->setCaption(
        TranslateObjectText(ownerControl->name(), ownerControl->name(), false, 1, ownerControl->caption(), true));
    return;
  }
  if (auto* combo = dynamic_cast<ComboBox*>(C)) {
    // List and edit text share property 3; only the combo flag keeps the two entries apart.
    combo->items().setText(edit(C, true, 3, combo->items().text()));
    combo->setText(edit(C, false, 3, combo->text()));
  } else if (dynamic_cast<CheckBox*>(C)) {
    C->setCaption(edit(C, false, 1, C->caption()));
  } else if (auto* group = dynamic_cast<RadioGroup*>(C)) {
    group->items().setText(edit(C, false, 3, group->items().text()));
  } else if (dynamic_cast<Label*>(C) || isPanel(C)) {
    C->setCaption(edit(C, false, 1, C->caption()));
  } else if (dynamic_cast<Button*>(C)) {
    C->setCaption(edit(C, false, 1, C->caption()));
    C->setHint(edit(C, false, 2, C->hint()));
  }
}
