#include "mainwindow/KalvTreeHolder.h"

#include <algorithm>

#include "forms/KalvButtons.h"
#include "pf/rtl/inifile.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

std::string TreeStateName(int ModuleID, bool Liste) {
  return std::string("KVZMenu") + (Liste ? "Liste" : "Date") + "_" + std::to_string(ModuleID);
}

namespace {

ui::Panel* NewPanel(TTreeHolder* f, ui::WinControl* parent, const char* name, ui::Align a, int size) {
  auto* p = new ui::Panel(f);
  p->setName(name);
  p->setParent(parent);
  p->setAlign(a);
  p->setBevelOuter(ui::bvNone);
  if (a == ui::alLeft) p->setWidth(size);
  else if (size > 0) p->setHeight(size);
  return p;
}

// Every node in index order (display order, collapsed ones included).
std::vector<ui::TreeNode*> AllNodes(ui::TreeView& t) {
  std::vector<ui::TreeNode*> out;
  for (ui::TreeNode* n = t.items().getFirstNode(); n; n = n->getNext()) out.push_back(n);
  return out;
}

}  // namespace

TTreeHolder::TTreeHolder(pf::rtl::Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("TreeHolder");
  setClientSize(366, 385);
  setColor(TextToColor("clOther"));
  constraints().maxWidth = 832;
  constraints().maxHeight = 832;
  font().setName("Segoe UI");
  font().setHeight(-11);
  font().setStyle(ui::fsBold);
  setKeyPreview(true);
  setAlphaBlend(true);
  setAlphaBlendValue(150);
  setTag(990);
  PMenuTree = NewPanel(this, this, "PMenuTree", ui::alLeft, 257);
  PTitlu = NewPanel(this, PMenuTree, "PTitlu", ui::alTop, 16);
  PTitlu->setVisible(false);
  BCollapse = new TKalvGlassButton(this);
  BCollapse->SetKind(mkBluePlay1);
  BCollapse->setParent(PTitlu);
  BCollapse->setHint("Collapse");
  BCollapse->setAlign(ui::alLeft);
  BCollapse->setWidth(16);
  BExpand = new TKalvGlassButton(this);
  BExpand->SetKind(mkBlueRec1);
  BExpand->setParent(PTitlu);
  BExpand->setHint("Expand");
  BExpand->setAlign(ui::alRight);
  BExpand->setWidth(16);
  BCollapse->onClick = [this](pf::rtl::Component*) { ExpandClick(true); };
  BExpand->onClick = [this](pf::rtl::Component*) { ExpandClick(false); };
  PTitlu->onDblClick = [this](pf::rtl::Component*) { PTitluDblClick(); };
  PDist = NewPanel(this, PMenuTree, "PDist", ui::alTop, 4);
  PTrad = NewPanel(this, PMenuTree, "PTrad", ui::alTop, 52);
  PTrad->setVisible(false);
  MenuTree = new ui::TreeView(this);
  MenuTree->setName("MenuTree");
  MenuTree->setParent(PMenuTree);
  MenuTree->setAlign(ui::alLeft);
  MenuTree->setReadOnly(true);
  MenuTree->setRowSelect(true);
  MenuTree->setShowButtons(false);
  MenuTree->setHideSelection(false);
  MenuTree->setIndent(5);
  MenuTree->setParentColor(true);
  Split = new ui::Splitter(this);
  Split->setName("Split");
  Split->setParent(this);
  Split->setColor(pf::rtl::clGray);
  PTopX = NewPanel(this, this, "PTopX", ui::alTop, 2);
  PTop = NewPanel(this, this, "PTop", ui::alTop, 2);
  for (ui::Panel* p : {PTopX, PTop}) {
    p->setColor(0xF8CB6D);
    p->setVisible(false);
  }
  WScroll = MenuTree->systemMetric(ui::SM_CXVSCROLL);
  if (ImageSource) MenuTree->setImages(&ImageSource->BulineImgList());
  MenuTree->onDblClick = [this](pf::rtl::Component*) { MenuTreeDblClick(); };
  MenuTree->onKeyDown = [this](pf::rtl::Component*, int& key, ui::ShiftState) { MenuTreeKeyDown(key); };
  MenuTree->onContextPopup = [this](pf::rtl::Component*, Point p, bool& handled) {
    MenuTreeContextPopup(p);
    handled = true;  // no popup menu
  };
  MenuTree->onMouseDown = [this](pf::rtl::Component*, ui::MouseButton b, ui::ShiftState, int x, int y) {
    if (b != ui::mbLeft) return;
    if (!(MenuTree->getHitTestInfoAt(x, y) & ui::htOnIcon)) return;
    ui::TreeNode* n = MenuTree->getNodeAt(x, y);
    if (n && n->hasChildren()) {
      MenuTree->setSelected(n);
      ToggleNode(n);
    }
  };
  MenuTree->onAdvancedCustomDrawItem = [this](pf::rtl::Component*, ui::TreeNode* n, ui::CustomDrawState,
                                              ui::CustomDrawStage stage, bool& paintImages, bool& defaultDraw) {
    if (stage == ui::cdPrePaint) DrawSelectedNode(n, defaultDraw, paintImages);
  };
  MenuTree->onChange = [this](pf::rtl::Component*, ui::TreeNode*) { MenuTree->invalidate(); };
  PMenuTree->onResize = [this](pf::rtl::Component*) {
    // The vertical scroll bar lies beyond the panel's right edge.
    MenuTree->setWidth(PMenuTree->width() + WScroll + 1);
  };
  loaded();
  SetVisibleTitleBar(true);
  SetVisibleLabelInfo(true);
}

TTreeHolder::~TTreeHolder() { UnhookTreeHolder(); }

void TTreeHolder::ReadChild() {
  setAlphaBlendValue(LoadInteger("AlphaBlendValue", alphaBlendValue()));
  setWidth(LoadInteger("Width", 100));
}

void TTreeHolder::WriteChild() {
  SaveInteger("Width", width(), -1);
  SaveInteger("AlphaBlendValue", alphaBlendValue(), -1);
}

void TTreeHolder::doShow() {
  if (width() < 100) setWidth(100);
  if (g_TranslationOn) {
    setAlphaBlend(false);
    PTrad->setVisible(true);
    MenuTree->setShowButtons(true);
    MenuTree->setReadOnly(false);
    if (ui::Form* main = ui::application().mainForm()) setWidth(main->width() - 100);
    setLeft(100);
    MenuTree->fullExpand();
  }
  TKalvDBEditForm::doShow();
}

void TTreeHolder::MakeTree() {
  if (OnMakeTree) {
    auto e = OnMakeTree;
    e(MenuTree);
  }
}

void TTreeHolder::ShowTreeHolder(const pf::rtl::NotifyEvent& MakeLexTree) {
  if (MakeLexTree) {
    auto e = MakeLexTree;
    e(MenuTree);
  } else {
    MakeTree();
  }
  setFormStyle(ui::fsStayOnTop);
  if (g_TranslationOn) showModal();
  else show();
}

void TTreeHolder::HookTreeHolder(ui::WinControl* aParent, bool) {
  MakeTree();
  FHookParent = aParent;
  for (ui::Control* c : {static_cast<ui::Control*>(PMenuTree), static_cast<ui::Control*>(Split),
                         static_cast<ui::Control*>(PTop), static_cast<ui::Control*>(PTopX)})
    c->setParent(aParent);
  PTopX->setTop(PMenuTree->top());
  PTop->setTop(PMenuTree->top());
  Split->setLeft(PMenuTree->left() + PMenuTree->width());
  MenuTree->setColor(aParent->color());
  ApplyModernLook();
  PMenuTree->sendToBack();
  Split->sendToBack();
  ui::postMessage(MenuTree, ui::WM_HSCROLL, ui::SB_PAGELEFT, 1);
}

void TTreeHolder::UnhookTreeHolder() {
  if (!FHookParent) return;
  FHookParent = nullptr;
  for (ui::Control* c : {static_cast<ui::Control*>(PMenuTree), static_cast<ui::Control*>(Split),
                         static_cast<ui::Control*>(PTop), static_cast<ui::Control*>(PTopX)})
    c->setParent(this);
}

void TTreeHolder::ApplyModernLook() {
  if (!MenuTree) return;
  MenuTree->setShowLines(false);
  // The platform has no window themes: in the Dark mode the tree takes dark colours of its own.
  if (ThemeMode == tmDark) {
    MenuTree->setColor(0x2B2B2B);
    MenuTree->font().setColor(0xE6E6E6);
  }
  MenuTree->invalidate();
}

void TTreeHolder::LoadTree(int ModuleID, bool Liste) {
  auto ini = OpenIniBesideExe(TreeStateName(ModuleID, Liste));
  if (!ini) return;
  const std::string selected = ini->readString("MenuTree", "Selected", "");
  PMenuTree->setWidth(ini->readInteger("MenuTree", "Width", 300));
  for (ui::TreeNode* n : AllNodes(*MenuTree)) {
    if (!n->data() && (!n->isVisible() || !n->expanded())) {
      if (ini->readString("VisibleNodes", n->text(), "0") == "1") {
        n->makeVisible();
        n->expand(false);
      }
    }
    if (!selected.empty() && n->text() == selected) {
      n->makeVisible();
      MenuTree->setSelected(n);
    }
  }
}

void TTreeHolder::SaveTree(int ModuleID, bool Liste) {
  if (MenuTree->items().count() == 0) return;
  auto ini = OpenIniBesideExe(TreeStateName(ModuleID, Liste));
  if (!ini) return;
  ini->clear();
  if (ui::TreeNode* s = MenuTree->selected()) ini->writeString("MenuTree", "Selected", s->text());
  ini->writeInteger("MenuTree", "Width", PMenuTree->width());
  for (ui::TreeNode* n : AllNodes(*MenuTree))
    if (!n->data() && n->isVisible() && n->expanded()) ini->writeString("VisibleNodes", n->text(), "1");
  try {
    ini->updateFile();
  } catch (...) {
    // The state of a tree is a convenience: a failed write leaves the previous file.
  }
}

void TTreeHolder::FindAction(pf::rtl::Component* Act) {
  if (!Act) return;
  if (ui::TreeNode* s = MenuTree->selected(); s && s->data() == Act) return;
  for (ui::TreeNode* n : AllNodes(*MenuTree)) {
    if (n->data() == Act) {
      n->makeVisible();
      MenuTree->setSelected(n);
      return;
    }
  }
}

void TTreeHolder::ToggleNode(ui::TreeNode* n) {
  if (n->expanded()) n->collapse(true);
  else n->expand(true);
}

void TTreeHolder::ScrollToTopWhenHidden(ui::TreeNode* n) {
  if (n && n->displayRect(false).isEmpty()) MenuTree->setTopItem(n);
}

void TTreeHolder::MenuTreeDblClick() {
  ui::TreeNode* n = MenuTree->selected();
  if (!n || n->hasChildren() || g_TranslationOn) return;
  if (auto* a = static_cast<ui::Action*>(n->data())) a->execute();
}

void TTreeHolder::MenuTreeKeyDown(int& Key) {
  if (Key != ui::VK_RETURN) return;
  ui::TreeNode* n = MenuTree->selected();
  if (n && n->hasChildren()) {
    ToggleNode(n);
    MenuTree->setTopItem(n);
  } else {
    MenuTreeDblClick();
  }
  Key = 0;
}

void TTreeHolder::MenuTreeContextPopup(Point p) {
  ui::TreeNode* n = MenuTree->getNodeAt(p.x, p.y);
  if (n) MenuTree->setSelected(n);
  n = MenuTree->selected();
  if (!n) return;
  if (n->hasChildren()) ToggleNode(n);
  else if (auto* a = static_cast<ui::Action*>(n->data()); a && !g_TranslationOn) a->execute();
  ScrollToTopWhenHidden(n);
}

void TTreeHolder::ExpandClick(bool Expand) {
  MenuTree->setFocus();
  ui::TreeNode* n = MenuTree->selected();
  if (!n) return;
  if (Expand) n->expand(true);
  else n->collapse(true);
  ScrollToTopWhenHidden(n);
}

void TTreeHolder::PTitluDblClick() {
  int v = (alphaBlendValue() + 50) % 255;
  setAlphaBlendValue(std::max(50, v));
}

void TTreeHolder::DrawSelectedNode(ui::TreeNode* n, bool& DefaultDraw, bool& PaintImages) {
  if (!n || n != MenuTree->selected() || MenuTree->showButtons()) return;
  DefaultDraw = false;
  PaintImages = false;
  ui::Canvas& c = MenuTree->canvas();
  Rect row = n->displayRect(false);
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(MenuTree->color());
  c.fillRect(row);
  Rect face = row;
  face.left += 2, face.right -= 2;
  const int pct = MenuTree->focused() ? 18 : 10;
  SmoothRoundRect(c, face, MixColorsPct(MenuTree->color(), MenuTree->font().color(), pct), MenuTree->color(), 5, true,
                  1);
  Rect text = n->displayRect(true);
  if (ui::ImageList* il = MenuTree->images()) {
    const int idx = n->selectedIndex() >= 0 ? n->selectedIndex() : n->imageIndex();
    if (idx >= 0) il->draw(c, text.left - il->width(), text.top + (text.height() - il->height()) / 2, idx);
  }
  c.brush().setStyle(ui::bsClear);
  c.font().assign(MenuTree->font());
  Rect tr = text;
  tr.left += 2;
  tr.right = row.right;
  c.drawText(n->text(), tr, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
}

// ---- the main window's seam ----------------------------------------------------------------------------------------

TTreeHolderLink::TTreeHolderLink(TKalvMainWnd& Wnd) : FHolder(new TTreeHolder(&Wnd)) {
  FHolder->OnMakeTree = [&Wnd](pf::rtl::Component* s) { Wnd.MakeMenuTree(s); };
}

TTreeHolderLink::~TTreeHolderLink() { delete FHolder; }

ui::Control* TTreeHolderLink::PMenuTree() { return FHolder->PMenuTree; }
void TTreeHolderLink::SaveTree(int ProductKind, bool List) { FHolder->SaveTree(ProductKind, List); }
void TTreeHolderLink::LoadTree(int ProductKind, bool List) { FHolder->LoadTree(ProductKind, List); }
void TTreeHolderLink::HookTreeHolder(TKalvMainWnd& Wnd) { FHolder->HookTreeHolder(&Wnd, true); }
void TTreeHolderLink::Unhook() { FHolder->UnhookTreeHolder(); }
void TTreeHolderLink::ApplyModernLook() { FHolder->ApplyModernLook(); }

void TTreeHolderLink::ApplyColors(TColor HolderColor) {
  FHolder->setColor(HolderColor);
  FHolder->PMenuTree->setColor(HolderColor);
  FHolder->MenuTree->setColor(HolderColor);
  FHolder->Split->setColor(HolderColor);
}

}  // namespace kvz
