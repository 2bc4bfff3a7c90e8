/*
 * Shows the menu of a main window as a tree and runs the action behind a leaf. Build creates the
 * form, looks its controls up by name and calls Wire to connect the events; the tree must be
 * filled before LoadTree, which matches saved folders by their text. HookTreeHolder moves the
 * panels into the main window and UnhookTreeHolder brings them back, with FHookParent telling
 * which state holds. For translation a second holder is shown as a modal form whose nodes carry
 * menu items instead of actions, and BOkClick stores the edited texts. TTreeHolderLink passes the
 * window's calls on to its holder.
 */
#include "mainwindow/KalvTreeHolder.h"

#include <algorithm>
#include <memory>

#include "forms/KalvButtons.h"
#include "forms/KalvDescribed.h"
#include "pf/rtl/inifile.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/extctrls.h"
#include "pf/db/memtable.h"
#include "services/KalvHolder.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslate.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

// Module 3 gives "KVZMenuListe_3" for a list window and "KVZMenuDate_3" otherwise, so the two
// windows of one module keep separate states.
std::string TreeStateName(int ModuleID, bool Liste) {
  return std::string("KVZMenu") + (Liste ? "Liste" : "Date") + "_" + std::to_string(ModuleID);
}

namespace {

// Every node in index order (display order, collapsed ones included).
std::vector<ui::TreeNode*> AllNodes(ui::TreeView& t) {
  // The pointers are gathered before a caller touches a node, so renaming or expanding inside its
  // loop cannot disturb the walk. They hold only until a node is deleted.
  std::vector<ui::TreeNode*> out;
  for (ui::TreeNode* n = t.items().getFirstNode(); n; n = n->getNext()) out.push_back(n);
  return out;
}

// Removes every ampersand, doubled ones included: "A&&B" becomes "AB".
std::string NoAmps(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

}  // namespace

TTreeHolder::TTreeHolder(pf::rtl::Component* AOwner) : TKalvDBEditForm(AOwner) {
  // Before the description is read: the tag decides how the form base treats the holder.
  setTag(990);
}

TTreeHolder* TTreeHolder::Build(pf::rtl::Component* AOwner) {
  RegisterKalvDBEditForm();
  if (!pf::rtl::getClass("TTreeHolder")) PF_CLASS(TTreeHolder, TKalvDBEditForm);
  auto* f = ui::Form::create<TTreeHolder>(AOwner);
  // Deletes the half-built holder if a lookup or Wire throws; release() at the end hands it to the
  // caller.
  std::unique_ptr<TTreeHolder> guard(f);
  auto find = [f]<class T>(T*& to, const char* n) { FindDescribed(*f, to, n); };
  find(f->PMenuTree, "PMenuTree");
  find(f->PTitlu, "PTitlu");
  find(f->PDist, "PDist");
  find(f->PTrad, "PTrad");
  find(f->Panel10, "Panel10");
  find(f->PTopX, "PTopX");
  find(f->PTop, "PTop");
  find(f->MenuTree, "MenuTree");
  find(f->Split, "Split");
  find(f->BCollapse, "BCollapse");
  find(f->BExpand, "BExpand");
  find(f->BTrad, "BTrad");
  find(f->BGenLex, "BGenLex");
  find(f->BOk, "BOk");
  find(f->KalvGlassButton1, "KalvGlassButton1");
  f->Wire();
  return guard.release();
}

void TTreeHolder::Wire() {
  setColor(TextToColor("clOther"));
  setTransparentColorValue(TextToColor("clOther"));
  // A face brings its own caption, hint and result, so the described ones are put back after it.
  auto face = [](TKalvGlassButton* b, TKalvButtonKind kind) {
    const std::string hint = b->hint();
    const int result = b->modalResult();
    b->SetKind(kind);
    b->setHint(hint);
    b->SetModalResult(result);
  };
  face(BCollapse, mkBluePlay1);
  face(BExpand, mkBlueRec1);
  face(KalvGlassButton1, mkXRosu);
  face(BTrad, mkLupa1);
  face(BGenLex, mkFoaie1);
  face(BOk, mkOK);
  // BCollapse passes true, which expands the selected branch, and BExpand passes false, which
  // collapses it.
  BCollapse->onClick = [this](pf::rtl::Component*) { ExpandClick(true); };
  BExpand->onClick = [this](pf::rtl::Component*) { ExpandClick(false); };
  BTrad->onClick = [this](pf::rtl::Component*) { BTradClick(); };
  BGenLex->onClick = [this](pf::rtl::Component*) { BGenLexClick(); };
  BOk->onClick = [this](pf::rtl::Component*) { BOkClick(); };
  PTitlu->onDblClick = [this](pf::rtl::Component*) { PTitluDblClick(); };
  WScroll = MenuTree->systemMetric(ui::SM_CXVSCROLL);
  // The list is kept as delivered, because KeepTreeInkReadable derives the tree's pictures from it
  // for each new background. Without an image source it stays null.
  if (ImageSource) FNodePictures = &ImageSource->BulineImgList();
  MenuTree->setImages(FNodePictures);
  MenuTree->onDblClick = [this](pf::rtl::Component*) { MenuTreeDblClick(); };
  MenuTree->onKeyDown = [this](pf::rtl::Component*, int& key, ui::ShiftState) { MenuTreeKeyDown(key); };
  MenuTree->onContextPopup = [this](pf::rtl::Component*, Point p, bool& handled) {
    MenuTreeContextPopup(p);
    handled = true;  // no popup menu
  };
  MenuTree->onMouseDown = [this](pf::rtl::Component*, ui::MouseButton b, ui::ShiftState, int x, int y) {
    if (b != ui::mbLeft) return;
    // With the expand buttons hidden the folder picture takes their place: a left press on it
    // selects and toggles the folder, while a press on the text only selects.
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
  // DrawSelectedNode paints the selected row by hand, so the row that lost the selection must be
  // painted again too.
  MenuTree->onChange = [this](pf::rtl::Component*, ui::TreeNode*) { MenuTree->invalidate(); };
  PMenuTree->onResize = [this](pf::rtl::Component*) {
    // The vertical scroll bar lies beyond the panel's right edge.
    MenuTree->setWidth(PMenuTree->width() + WScroll + 1);
  };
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
  // The base show reads the saved window state (the width among it): the translation layout comes after it.
  TKalvDBEditForm::doShow();
  if (width() < 100) setWidth(100);
  if (TranslationMode()) {
    setAlphaBlend(false);
    PTrad->setVisible(true);
    MenuTree->setShowButtons(true);
    MenuTree->setReadOnly(false);
    // With a main window 1300 wide the form becomes 1200 wide and, placed at 100, ends at 1300.
    if (ui::Form* main = ui::application().mainForm()) setWidth(main->width() - 100);
    setLeft(100);
    // Shown as a form the tree fills it: the captions are wide in some languages.
    PMenuTree->setAlign(ui::alClient);
    MenuTree->setAlign(ui::alClient);
    MenuTree->fullExpand();
  }
}

void TTreeHolder::MakeTree() {
  if (OnMakeTree) {
    // A copy is called, so a handler that assigns OnMakeTree anew does not destroy the function it
    // is running in.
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
  // The modal call returns once the form is closed, which ShowForTranslation needs before it
  // deletes the holder.
  if (TranslationMode()) showModal();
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
  // The tree takes the parent's colour first, since the next call measures the ink against the
  // colour the tree has then.
  MenuTree->setColor(aParent->color());
  KeepTreeInkReadable();
  ApplyModernLook();
  PMenuTree->sendToBack();
  Split->sendToBack();
  // Posted, not sent: the scroll to the left is handled after this call has returned.
  ui::postMessage(MenuTree, ui::WM_HSCROLL, ui::SB_PAGELEFT, 1);
}

void TTreeHolder::UnhookTreeHolder() {
  // A null FHookParent means the panels are already at home, so a second call, such as the
  // destructor's after an explicit Unhook, does nothing.
  if (!FHookParent) return;
  FHookParent = nullptr;
  for (ui::Control* c : {static_cast<ui::Control*>(PMenuTree), static_cast<ui::Control*>(Split),
                         static_cast<ui::Control*>(PTop), static_cast<ui::Control*>(PTopX)})
    c->setParent(this);
}

void TTreeHolder::KeepTreeInkReadable() {
  if (!MenuTree) return;
  const TColor back = ColorToRGB(MenuTree->color());
  if (GetContrastRatio(MenuTree->font().color(), back) < 4.5) MenuTree->font().setColor(GetTextColorFor(back));
  MenuTree->setImages(PicturesReadableOn(FNodePictures, back, kMinPictureContrast));
}

void TTreeHolder::ApplyModernLook() {
  if (!MenuTree) return;
  MenuTree->setShowLines(false);
  // The platform has no window themes: in the Dark mode the tree takes dark colours of its own.
  if (ThemeMode == tmDark) {
    MenuTree->setColor(0x2B2B2B);
    MenuTree->font().setColor(0xE6E6E6);
    // The background has just changed, so the ink and the pictures are checked again.
    KeepTreeInkReadable();
  }
  MenuTree->invalidate();
}

void TTreeHolder::LoadTree(int ModuleID, bool Liste) {
  auto ini = OpenIniBesideExe(TreeStateName(ModuleID, Liste));
  if (!ini) return;
  const std::string selected = ini->readString("MenuTree", "Selected", "");
  PMenuTree->setWidth(ini->readInteger("MenuTree", "Width", 300));
  for (ui::TreeNode* n : AllNodes(*MenuTree)) {
    // Nodes with data are leaves that run an action; only folders have an entry in the file. Two
    // folders with the same text share one entry and open together.
    if (!n->data() && (!n->isVisible() || !n->expanded())) {
      if (ini->readString("VisibleNodes", n->text(), "0") == "1") {
        n->makeVisible();
        n->expand(false);
      }
    }
    // The loop goes on after a match, so of several nodes with the saved text the last one ends up
    // selected.
    if (!selected.empty() && n->text() == selected) {
      n->makeVisible();
      MenuTree->setSelected(n);
    }
  }
}

void TTreeHolder::SaveTree(int ModuleID, bool Liste) {
  // An unfilled tree writes nothing and leaves the state saved earlier in place.
  if (MenuTree->items().count() == 0) return;
  auto ini = OpenIniBesideExe(TreeStateName(ModuleID, Liste));
  if (!ini) return;
  // Only open folders are written below, so the old entries must go or a folder closed since would
  // open again.
  ini->clear();
  // A failed write, or a text the file cannot hold, leaves the previous file, and is told as every save at a close is.
  try {
    if (ui::TreeNode* s = MenuTree->selected()) ini->writeString("MenuTree", "Selected", s->text());
    ini->writeInteger("MenuTree", "Width", PMenuTree->width());
    for (ui::TreeNode* n : AllNodes(*MenuTree))
      if (!n->data() && n->isVisible() && n->expanded()) ini->writeString("VisibleNodes", n->text(), "1");
    ini->updateFile();
  } catch (const std::exception& E) {
    ReportFailedSave(ini->fileName(), E);
  }
}

void TTreeHolder::FindAction(pf::rtl::Component* Act) {
  if (!Act) return;
  // The same action may hang on several nodes: a selected node that already carries it is kept,
  // instead of jumping to the first one.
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
  // An empty rectangle means the row is out of view; it then becomes the top row.
  if (n && n->displayRect(false).isEmpty()) MenuTree->setTopItem(n);
}

void TTreeHolder::MenuTreeDblClick() {
  ui::TreeNode* n = MenuTree->selected();
  // In translation mode the nodes point at menu items, not actions, so the cast below must not be
  // reached.
  if (!n || n->hasChildren() || TranslationMode()) return;
  if (auto* a = static_cast<ui::Action*>(n->data())) a->execute();
}

void TTreeHolder::MenuTreeKeyDown(int& Key) {
  if (Key == ui::VK_F2 && TranslationMode() && !MenuTree->readOnly()) {
    // The tree has no editor of its own: F2 offers the selected node's text to the translation dialog.
    MenuTree1ImplaceBtnClick();
    Key = 0;
    return;
  }
  if (Key != ui::VK_RETURN) return;
  ui::TreeNode* n = MenuTree->selected();
  if (n && n->hasChildren()) {
    ToggleNode(n);
    MenuTree->setTopItem(n);
  } else {
    MenuTreeDblClick();
  }
  // Zero marks the key as handled, so the tree does not act on it as well.
  Key = 0;
}

void TTreeHolder::MenuTreeContextPopup(Point p) {
  ui::TreeNode* n = MenuTree->getNodeAt(p.x, p.y);
  if (n) MenuTree->setSelected(n);
  // A click beside the rows finds no node and acts on the node selected before.
  n = MenuTree->selected();
  if (!n) return;
  if (n->hasChildren()) ToggleNode(n);
  else if (auto* a = static_cast<ui::Action*>(n->data()); a && !TranslationMode()) a->execute();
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
  // Each double click adds 50 and wraps at 255, with 50 as the floor: 200 gives 250, then 250
  // gives 300 % 255 = 45, raised to 50.
  int v = (alphaBlendValue() + 50) % 255;
  setAlphaBlendValue(std::max(50, v));
}

void TTreeHolder::DrawSelectedNode(ui::TreeNode* n, bool& DefaultDraw, bool& PaintImages) {
  // Other rows, and trees that show expand buttons, as in translation mode, are left to the tree's
  // own drawing.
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
  // The face mixes in 18 per cent of the text colour with focus and 10 without, so the selection
  // stays visible when the focus is elsewhere.
  const int pct = MenuTree->focused() ? 18 : 10;
  const TColor faceColor = MixColorsPct(MenuTree->color(), MenuTree->font().color(), pct);
  SmoothRoundRect(c, face, faceColor, MenuTree->color(), 5, true, 1);
  Rect text = n->displayRect(true);
  // The selected picture lies on the selection's face, not on the tree.
  if (ui::ImageList* il = PicturesReadableOn(FNodePictures, faceColor, kMinPictureContrast)) {
    const int idx = n->selectedIndex() >= 0 ? n->selectedIndex() : n->imageIndex();
    // The picture ends where the text starts and is centred on it: for a text 20 high at 40, a
    // picture 16 high starts at 42.
    if (idx >= 0) il->draw(c, text.left - il->width(), text.top + (text.height() - il->height()) / 2, idx);
  }
  c.brush().setStyle(ui::bsClear);
  c.font().assign(MenuTree->font());
  Rect tr = text;
  tr.left += 2;
  tr.right = row.right;
  c.drawText(n->text(), tr, ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
}

// ---- translating the menu ------------------------------------------------------------------------------------------

void TTreeHolder::BTradClick() {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(owner());
  if (!wnd) return;
  OpenLexiconTable([this](pf::db::MemTable& Lex) {
    for (ui::TreeNode* n : AllNodes(*MenuTree)) {
      const std::string key = LexiconKey(NoAmps(n->text()));
      // A node whose text has no lexicon entry keeps its text. Nothing is stored here; BOkClick
      // does that.
      if (!key.empty() && Lex.locate("Key", pf::rtl::Value(key))) n->setText(Lex.fieldByName("Text").asString());
    }
  });
}

void TTreeHolder::BGenLexClick() { GenerateLexicon(); }

void TTreeHolder::BOkClick() {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(owner());
  if (!wnd) return;
  TKalvPersistenceTrad::SetPersistencePath(wnd->name());
  // Gives the writer back on every way out, an exception included.
  struct Release {
    ~Release() { TKalvPersistenceTrad::ReleaseWriter(); }
  } release;
  IKalvWriter* writer = TKalvPersistenceTrad::GetWriter();
  for (ui::TreeNode* n : AllNodes(*MenuTree)) {
    if (!n->data()) continue;
    const std::string orig = wnd->MenuOrigCaption(n->data());
    if (orig.empty()) continue;
    // SolveComponents reads the same "Item." key with property 1, so both places must change
    // together.
    writer->WriteProperty("Item." + orig, 1, NoAmps(n->text()));
  }
  // The texts must be on file before SolveComponents reads them back.
  writer->Flush();
  wnd->SolveComponents(false, nullptr);
}

void TTreeHolder::MenuTree1ImplaceBtnClick() {
  auto* wnd = dynamic_cast<TKalvMainWnd*>(owner());
  ui::TreeNode* n = MenuTree->selected();
  if (!wnd || !n) return;
  const std::string old = n->text();
  const std::string now =
      NoAmps(TranslateObjectText(wnd->name(), "", false, 1, old, true, wnd->MenuOrigCaption(n->data())));
  n->setText(now);
  if (now == old) return;
  for (ui::TreeNode* other : AllNodes(*MenuTree))
    if (other->text() == old) other->setText(now);
}

// ---- the main window's seam ----------------------------------------------------------------------------------------

TTreeHolderLink::TTreeHolderLink(TKalvMainWnd& Wnd) : FWnd(Wnd), FHolder(TTreeHolder::Build(&Wnd)) {
  // The handler refers to the window, so the holder must not outlive it.
  FHolder->OnMakeTree = [&Wnd](pf::rtl::Component* s) { Wnd.MakeMenuTree(s); };
}

TTreeHolderLink::~TTreeHolderLink() { delete FHolder; }

ui::Control* TTreeHolderLink::PMenuTree() { return FHolder->PMenuTree; }
void TTreeHolderLink::SaveTree(int ProductKind, bool List) { FHolder->SaveTree(ProductKind, List); }
void TTreeHolderLink::LoadTree(int ProductKind, bool List) { FHolder->LoadTree(ProductKind, List); }
void TTreeHolderLink::HookTreeHolder(TKalvMainWnd& Wnd) { FHolder->HookTreeHolder(&Wnd, true); }
void TTreeHolderLink::Unhook() { FHolder->UnhookTreeHolder(); }
void TTreeHolderLink::ApplyModernLook() { FHolder->ApplyModernLook(); }

void TTreeHolderLink::ShowForTranslation() {
  // The docked holder's panels live on the window: the captions are translated on a holder of their own, shown
  // as a form; the docked tree then shows the new captions.
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(&FWnd));
  TKalvMainWnd* wnd = &FWnd;
  h->ShowTreeHolder([wnd](pf::rtl::Component* s) { wnd->MakeMenuTreeLexicon(dynamic_cast<ui::TreeView*>(s)); });
  h.reset();
  // MakeTree adds nodes to what is there; without clearing, the docked menu would appear twice.
  FHolder->MenuTree->items().clear();
  FHolder->MakeTree();
}

void TTreeHolderLink::ApplyColors(TColor HolderColor) {
  FHolder->setColor(HolderColor);
  FHolder->PMenuTree->setColor(HolderColor);
  FHolder->MenuTree->setColor(HolderColor);
  FHolder->KeepTreeInkReadable();
  FHolder->Split->setColor(HolderColor);
  // The splitter's modern face is painted over the colour behind it: the tree's, not the window's own.
  SetSplitterBackColor(FHolder->Split, HolderColor);
}

}  // namespace kvz
