/*
 * Keeps the slots of a multi-document search form and moves the current document between them. An
 * item first gets a slot from NewItem, then EngageCurrent hides the former document, ties the item
 * to its coloured panel and button and passes it to SelectItem. SelectItem switches the state
 * shared with the rest of the program: the current connection, the module variable and the
 * document id. Destroying an item empties its slot and clears CurrentItem, after which SetNextForm
 * can bring up a remaining document.
 */
#include "data/KalvDBMultiForms.h"

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/dataset.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/control.h"
#include "pf/ui/extctrls.h"
#include "services/Texte.h"

using namespace pf::rtl;

namespace {

// The slot buttons and title strips belong to the forms library: their state is set by property name.
void SetProp(Component* C, const char* Name, const Value& V) {
  // A null component, an unknown property or a failing setter is passed over, because this state
  // is only display and must not break the switching of documents.
  if (!C) return;
  try {
    if (findProp(*C, Name)) setPropValue(*C, Name, V);
  } catch (...) {
  }
}

void SetButtonDown(pf::ui::Control* Button, bool Down) { SetProp(Button, "Down", Value(Down)); }

pf::ui::Control* AsControl(Component* C) { return dynamic_cast<pf::ui::Control*>(C); }

// The title strip of a form: its first component of the title-bar class.
Component* TitleStripOf(Component* Form) {
  if (!Form) return nullptr;
  for (Component* C : Form->componentList())
    if (C->inheritsFrom("TKalvTitleBar") || C->className() == "TKalvTitleBar") return C;
  return nullptr;
}

}  // namespace

// --- item --------------------------------------------------------------------------------------------------------

TMultiFormsItem::TMultiFormsItem(TMultiFormsObj* aOwner) : Owner(aOwner) {}

// The slot is emptied only if it still holds this item, so an item that never got one (Index -1)
// disturbs no other. Panel and button belong to the form and are only reset here, not freed.
TMultiFormsItem::~TMultiFormsItem() {
  if (Owner && Index >= 0 && Index < static_cast<int>(Owner->Items.size()) && Owner->Items[Index] == this)
    Owner->Items[Index] = nullptr;
  if (Panel) {
    Panel->setEnabled(false);
    if (Panel->parent()) Panel->setColor(Panel->parent()->color());
  }
  if (Button) {
    Button->setCaption("...");
    SetButtonDown(Button, false);
  }
  if (Owner) Owner->CurrentItem = nullptr;
}

// The text is kept even without a button; EngageCurrent writes it to the button once it has found
// one.
void TMultiFormsItem::SetCaption(const std::string& S) {
  Caption = S;
  if (Button) Button->setCaption(S);
}

// --- slots -------------------------------------------------------------------------------------------------------

TMultiFormsObj::TMultiFormsObj(TKalvDBModule* aOrigModul, Component* aSearchForm)
    : MainConnection(g_CurrentConnection), OrigModul(aOrigModul), SearchForm(aSearchForm) {}

int TMultiFormsObj::ItemsCount() const {
  int N = 0;
  // Both bounds are needed: Cate can be changed from outside, while the array stays at eight
  // entries.
  for (int i = 0; i < Cate && i < static_cast<int>(Items.size()); ++i)
    if (Items[i]) ++N;
  return N;
}

bool TMultiFormsObj::TooManyForms() const {
  if (ItemsCount() < Cate) return false;
  DataShowMessage("Maxim " + std::to_string(Cate) + " documente!",
                  MLCtrl32 ? MLCtrl32->mlAtentie.Text() : std::string("ATENTIE !"), mtWarning);
  return true;
}

// With slots 0 and 2 taken the item gets slot 1, and ItemIndex becomes 1 for EngageCurrent to find
// the panel by. The item is not owned: the array holds a plain pointer that its destructor clears.
void TMultiFormsObj::NewItem(TMultiFormsItem* aItem) {
  for (int i = 0; i < Cate && i < static_cast<int>(Items.size()); ++i) {
    if (Items[i]) continue;
    ItemIndex = i;
    Items[i] = aItem;
    aItem->Index = i;
    aItem->Owner = this;
    return;
  }
  throw Exception("Maxim " + std::to_string(Cate) + " documente!");
}

// Needs NewItem to have run just before: Index picks the colour and must not be negative, and
// ItemIndex must still name this item's slot.
void TMultiFormsObj::EngageCurrent(TMultiFormsItem* aItem) {
  ReleaseCurrent();
  const Color C = kMultiFormColors[static_cast<std::size_t>(aItem->Index % 8)];
  if (pf::ui::Control* F = AsControl(aItem->EditForm)) F->setColor(C);
  if (PBtn) {
    for (int i = 0; i < PBtn->controlCount(); ++i) {
      auto* P = dynamic_cast<pf::ui::Panel*>(PBtn->controls(i));
      // The panel's tag is its slot number, so the order of the panels on the strip does not
      // matter.
      if (!P || P->tag() != ItemIndex) continue;
      aItem->Panel = P;
      P->setColor(C);
      P->setEnabled(true);
      aItem->Button = P->controlCount() > 0 ? P->controls(0) : nullptr;
      SetButtonDown(aItem->Button, true);
      if (!aItem->Caption.empty() && aItem->Button) aItem->Button->setCaption(aItem->Caption);
      break;
    }
  }
  // No showing is asked for here; SelectItem only sets the current state and tries to focus the
  // form.
  SelectItem(aItem, false);
}

void TMultiFormsObj::SelectItem(TMultiFormsItem* aItem, bool WithShow) {
  // An item gets its button in EngageCurrent, so one that was never engaged cannot become current.
  if (!aItem || !aItem->Button) return;
  CurrentItem = aItem;
  SetButtonDown(aItem->Button, true);
  // Set before the title is built below, which reads the connection's name from this global.
  g_CurrentConnection = aItem->Connection;
  if (auto* S = dynamic_cast<IKalvDBSearchForm*>(SearchForm))
    if (TKalvDBDataViewInfo* Info = S->_Info())
      if (TKalvDBModule* M = Info->Module()) M->SetCurrentModuleVar(aItem->Modul);
  // The first field of the main dataset is taken as the document id. With a closed dataset, no
  // fields or a null first field, the document id stays as it was.
  auto* Link = dynamic_cast<IKalvDBEditFormLink*>(aItem->EditForm);
  if (Link) {
    pf::db::DataSet* D = Link->MainDataSet();
    if (D && D->active() && D->fieldCount() > 0 && !D->fields(0)->isNull())
      SetCurrentDocumentId(D->fields(0)->asLargeInt(), aItem->Connection);
  }
  if (pf::ui::Control* F = AsControl(aItem->EditForm)) {
    const std::string Module = aItem->Modul ? aItem->Modul->name() : std::string();
    const std::string Conn = g_CurrentConnection ? g_CurrentConnection->name() : std::string();
    // A form captioned "Orders" on connection MAIN with module DM1 gets "Orders  ***Module:
    // MAIN.DM1". Only the strip is written, so the form's own caption does not grow with each
    // selection.
    SetProp(TitleStripOf(F), "Caption", Value(F->caption() + "  ***Module: " + Conn + "." + Module));
    if (Link) Link->MultiFormCaption();
    if (WithShow) F->setVisible(true);
    if (auto* W = dynamic_cast<pf::ui::WinControl*>(F)) {
      // A window that is hidden or disabled may refuse the focus; the selection still stands.
      try {
        W->setFocus();
      } catch (...) {
      }
    }
  }
}

// Hides the form without closing it, so the document keeps its slot and can be selected again.
void TMultiFormsObj::ReleaseCurrent() {
  if (!CurrentItem) return;
  SetButtonDown(CurrentItem->Button, false);
  if (pf::ui::Control* F = AsControl(CurrentItem->EditForm)) F->setVisible(false);
  CurrentItem = nullptr;
}

// Searches from the highest slot down: with slots 0 and 3 taken, slot 3 is shown. If no item
// becomes current, the search form is told to reload.
void TMultiFormsObj::SetNextForm() {
  for (int i = Cate - 1; i >= 0; --i) {
    if (i < static_cast<int>(Items.size()) && Items[i]) {
      SelectItem(Items[i], true);
      break;
    }
  }
  if (!CurrentItem)
    if (auto* S = dynamic_cast<IKalvDBSearchForm*>(SearchForm)) S->ReloadMulti();
}
