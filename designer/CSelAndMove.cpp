#include "designer/CSelAndMove.h"

#include <algorithm>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/ui/application.h"

namespace ui = pf::ui;
using pf::rtl::Component;
using namespace kvz;

TESelAndMove* g_ESelAndMove = nullptr;

TESelAndMove::TESelAndMove(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("ESelAndMove");
  loaded();
  SetCaption("Valori predefinite pentru campul");
  setBorderWidth(5);
  constraints().minWidth = 284;
  constraints().minHeight = 284;
  setBounds(0, 0, 320, 360);
  auto* body = new TKalvPaintedPanel(this);
  body->setName("PBody");
  body->setParent(this);
  body->setAlign(ui::alClient);
  body->setCaption("");
  auto* bar = new TKalvPanel(this);
  bar->setName("PTop");
  bar->setParent(body);
  bar->setAlign(ui::alTop);
  bar->setHeight(40);
  bar->setCaption("");
  btOK = new TKalvNiceButton(this, mkOK);
  btOK->setName("btOK");
  btOK->setParent(bar);
  btOK->setBounds(4, 4, 90, 32);
  btOK->SetCaption("O&K");
  btOK->SetModalResult(ui::mrOk);
  BRefacere = new TKalvNiceButton(this, mkExit);
  BRefacere->setName("BRefacere");
  BRefacere->setParent(bar);
  BRefacere->setBounds(98, 4, 90, 32);
  BRefacere->SetCaption("Renunt");
  BRefacere->setCancel(true);
  BRefacere->SetModalResult(ui::mrCancel);
  CToate = new TKalvActiveCheckBox(this);
  CToate->setName("CToate");
  CToate->setParent(bar);
  CToate->setBounds(200, 10, 80, 20);
  CToate->setCaption("Toate");
  CToate->onClick = [this](Component* S) { CToateClick(S); };
  ListaOptiuni = new ui::CheckListBox(this);
  ListaOptiuni->setName("ListaOptiuni");
  ListaOptiuni->setParent(body);
  ListaOptiuni->setAlign(ui::alClient);
  ListaOptiuni->setDragMode(ui::dmAutomatic);
  ListaOptiuni->onStartDrag = [this](Component* S) { ListaOptiuniStartDrag(S); };
  ListaOptiuni->onDragOver = [this](Component*, Component*, int, int Y, ui::DragState, bool& Accept) {
    ListaOptiuniDragOver(Y);
    Accept = true;
  };
  ListaOptiuni->onDragDrop = [this](Component*, Component*, int, int Y) { ListaOptiuniDragDrop(Y); };
  ListaOptiuni->onEndDrag = [this](Component*, Component*, int, int) { ListaOptiuniEndDrag(); };
}

std::vector<std::pair<std::string, bool>> TESelAndMove::ItemsShown() const {
  std::vector<std::pair<std::string, bool>> v;
  for (int i = 0; i < ListaOptiuni->items().count(); ++i)
    v.push_back({ListaOptiuni->items().strings(i), ListaOptiuni->checked(i)});
  return v;
}

void TESelAndMove::SetItems(const std::vector<std::pair<std::string, bool>>& Items) {
  ListaOptiuni->items().clear();
  for (const auto& [text, tick] : Items) ListaOptiuni->items().add(text);
  for (int i = 0; i < static_cast<int>(Items.size()); ++i) ListaOptiuni->setChecked(i, Items[size_t(i)].second);
}

std::string TESelAndMove::TickedText() const {
  std::string r;
  for (const auto& [text, tick] : ItemsShown())
    if (tick) r += (r.empty() ? "" : ";") + text;
  return r;
}

void TESelAndMove::CToateClick(Component*) {
  for (int i = 0; i < ListaOptiuni->items().count(); ++i) ListaOptiuni->setChecked(i, CToate->Checked());
  ListaOptiuni->invalidate();
}

int TESelAndMove::TargetIndex(int Y, int Max) const {
  const int h = std::max(1, ListaOptiuni->itemHeight());
  return std::clamp(ListaOptiuni->topIndex() + Y / h, 0, std::max(0, Max));
}

void TESelAndMove::ListaOptiuniStartDrag(Component*) {
  DropIndex = -1;
  const int i = ListaOptiuni->itemIndex();
  if (ListaOptiuni->items().count() == 0 || i < 0) return;
  DragIndex = i;
  DragItem = ListaOptiuni->items().strings(i);
  DragChecked = ListaOptiuni->checked(i);
}

void TESelAndMove::ListaOptiuniDragOver(int Y) {
  const int n = ListaOptiuni->items().count();
  if (n == 0) return;
  ListaOptiuni->setItemIndex(TargetIndex(Y, n - 1));
}

void TESelAndMove::ListaOptiuniDragDrop(int Y) {
  if (DragItem.empty() || DragIndex < 0) return;
  auto items = ItemsShown();
  if (DragIndex >= static_cast<int>(items.size())) return;
  items.erase(items.begin() + DragIndex);
  DropIndex = TargetIndex(Y, static_cast<int>(items.size()));
  items.insert(items.begin() + DropIndex, {DragItem, DragChecked});
  SetItems(items);
  ListaOptiuni->setItemIndex(DropIndex);
}

void TESelAndMove::ListaOptiuniEndDrag() {
  DragItem.clear();
  if (DropIndex != -1 && DropIndex < ListaOptiuni->items().count()) ListaOptiuni->setChecked(DropIndex, DragChecked);
}

bool ExecuteSelAndMove(const std::vector<std::pair<std::string, bool>>& Items, const std::string& Caption,
                       std::string& Result) {
  auto* f = new TESelAndMove(ui::Application::exists() ? &ui::Application::instance() : nullptr);
  g_ESelAndMove = f;
  Result.clear();
  bool ok = false;
  try {
    f->SetCaption(Caption);
    f->SetItems(Items);
    ok = f->showModal() == ui::mrOk;
    if (ok) Result = f->TickedText();
  } catch (...) {
    g_ESelAndMove = nullptr;
    delete f;
    throw;
  }
  g_ESelAndMove = nullptr;
  delete f;
  return ok;
}
