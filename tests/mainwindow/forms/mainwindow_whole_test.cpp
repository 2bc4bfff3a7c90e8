// A main window as a new user meets it: menu strip with a menu bar on each page, the menu tree beside the work area,
// and an action board that is edited, saved, opened again and run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "forms/KalvButtons.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"
#include "theme/KalvThemeApply.h"
#include "theme/KalvImageSource.h"

using namespace kvz;
using pf::rtl::Rect;
namespace ui = pf::ui;

namespace {

class ShopWindow : public TKalvMainWnd {
public:
  explicit ShopWindow(int& runs) : TKalvMainWnd(nullptr, mDate) {
    setBounds(0, 0, 900, 560);
    MainActionManager = new ui::ActionManager(this);
    Strip = new TKalvMenuTabCtrl32(this);
    Strip->setParent(this);
    Strip->setName("KalvMenuTabCtrl321");
    FMenuTabCtrl = Strip;
    const char* pages[] = {"&Fisiere", "&Documente"};
    const char* items[][2] = {{"Parteneri", "Articole"}, {"Facturi", "Avize"}};
    for (int p = 0; p < 2; ++p) {
      auto& bar = MainActionManager->addActionBar();
      auto* top = bar.add(pages[p]);
      for (const char* it : items[p]) {
        auto* a = new ui::Action(this);
        a->setName(std::string("Act") + it);
        a->setCaption(it);
        a->onExecute = [&runs](pf::rtl::Component*) { ++runs; };
        top->add(it, a);
      }
      auto* sheet = new TKalvTabSheet(this);
      sheet->setCaption(pages[p]);
      sheet->setPageControl(Strip);
      auto* menu = new TKalvActionMainMenuBar(this);
      menu->setParent(sheet);
      menu->setActionManager(MainActionManager, p);
    }
    Strip->SetCustomTabWidth(150);
    auto* btn = new TKalvNiceSpeedButton(this);
    btn->setParent(this);
    btn->setBounds(4, 120, 30, 30);
    FBMenu = btn;
    Design = new ui::PopupMenu(this);
  }
  ui::Action* GetActionByName(const std::string& n) override {
    return dynamic_cast<ui::Action*>(findComponent(n));
  }
  TKalvMenuTabCtrl32* Strip;
  ui::PopupMenu* Design;
};

using kvz::testing::BodyContrast;
using kvz::testing::Reddish;
bool AnyColour(pf::rtl::Color) { return true; }
bool NotReddish(pf::rtl::Color c) { return !Reddish(c); }

// The window shown with its design, then the menu tree docked beside the work area by its button.
void ShowWithMenuTree(ShopWindow& w) {
  w.show();
  w.ApplyDesign(true);
  w.setBounds(0, 0, 900, 560);
  static_cast<TKalvNiceSpeedButton*>(w.FBMenu)->SetDown(true);
  w.BMenuClick(w.FBMenu);
}

ui::MenuItem* ItemCaptioned(ui::PopupMenu& m, const std::string& cap) {
  for (int i = 0; i < m.items().count(); ++i)
    if (m.items().items(i)->caption() == cap) return m.items().items(i);
  return nullptr;
}

}  // namespace

TEST(MainWindowWhole, MenusTreeAndABoardEditedSavedOpenedAndRun) {
  TempProgramFolder dir;
  int runs = 0;
  // The start-up's board hooks come back afterwards, for the tests after this one.
  struct KeepHooks {
    TABOHooks saved = ABOHooks();
    ~KeepHooks() { ABOHooks() = saved; }
  } keep;
  ABOHooks().ConfirmSave = [](const std::string&) { return true; };
  {
    ShopWindow w(runs);
    ShowWithMenuTree(w);
    ASSERT_NE(w.MenuTreeHolder, nullptr);
    // The tree's page nodes show the page captions upper-cased, without the accelerator mark.
    auto* link = dynamic_cast<TTreeHolderLink*>(w.MenuTreeHolder);
    ASSERT_NE(link, nullptr);
    ui::TreeView* tree = link->Holder()->MenuTree;
    EXPECT_EQ(tree->items().getFirstNode()->text(), "FISIERE");
    w.ABO_Obj = new TABO_Obj(&w, w.Design, true, true);
    ItemCaptioned(*w.Design, "Editare DivuviRavev")->click();
    ui::inputState().cursorPos = w.clientToScreen({420, 200});
    ItemCaptioned(*w.Design, "Obiect nou")->click();
    TKalvGraph* g = w.ABO_Obj->LastIcon();
    ASSERT_NE(g, nullptr);
    int tag = 0;
    g->SetAction(w.ABO_Obj->GetActionByText(tag, "ActFacturi"));
    EXPECT_EQ(g->Text(), "Facturi");
    ItemCaptioned(*w.Design, "Salveaza DivuviRavev")->click();
    ItemCaptioned(*w.Design, "Blocare DivuviRavev")->click();
    w.Strip->setActivePageIndex(1);
    auto bmp = ui::test::renderToBitmap(w);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/mainwindow_whole.png");
    static_cast<TKalvNiceSpeedButton*>(w.FBMenu)->SetDown(false);
    w.BMenuClick(w.FBMenu);
  }
  // Opened again: the board comes back from its file and its icon runs the action.
  ShopWindow again(runs);
  again.show();
  again.ABO_Obj = new TABO_Obj(&again, again.Design, true, true);
  ASSERT_EQ(again.ABO_Obj->Icons().size(), 1u);
  TKalvGraph* g = again.ABO_Obj->Icons()[0];
  EXPECT_EQ(g->Action(), again.GetActionByName("ActFacturi"));
  EXPECT_EQ(g->boundsRect(), pf::rtl::Rect::fromBounds(420, 200, 250, 60));
  ui::test::click(again, {g->left() + 20, g->top() + 20});
  EXPECT_EQ(runs, 1);
}

// The bar under the strip, the docked menu tree and its pictures read in the mode the start-up read (the binary runs
// once per mode): captions at 4.5:1, descenders whole, a picture before every node.
TEST(MainWindowLook, MenuBarAndMenuTreeRead) {
  TempProgramFolder dir;
  int runs = 0;
  ShopWindow w(runs);
  ShowWithMenuTree(w);
  auto* link = dynamic_cast<TTreeHolderLink*>(w.MenuTreeHolder);
  ASSERT_NE(link, nullptr);
  ui::TreeView* tree = link->Holder()->MenuTree;
  auto bmp = ui::test::renderToBitmap(w);
  const std::string mode = GetThemeModeName(ThemeMode);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/mainwindow_look_" + mode + ".png");
  const int ox = (bmp->width() - w.clientWidth()) / 2, oy = bmp->height() - w.clientHeight() - ox;
  // The bar: room for a caption with a descender, and its captions read.
  auto* sheet = w.Strip->activePage();
  ui::Control* bar = nullptr;
  for (ui::Control* c : sheet->controlList())
    if (dynamic_cast<TKalvActionMainMenuBar*>(c)) bar = c;
  ASSERT_NE(bar, nullptr);
  {
    ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(bar->font());
    EXPECT_GE(sheet->clientHeight(), probe.canvas().textHeight("Ajutor") + 6) << mode;
  }
  Rect b = kvz::testing::RectIn(*bar, w);
  EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(b.left + ox, b.top + oy, b.left + ox + 120, b.bottom + oy)), 4.5)
      << mode;
  // The tree's nodes read on the tree, each with its picture.
  Rect t = kvz::testing::RectIn(*tree, w);
  EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(t.left + ox + 20, t.top + oy + 22, t.left + ox + 120,
                                                  t.top + oy + 40)),
            4.5)
      << mode;
  // The splitter beside the tree is a faint line on the tree's colour, not a light bar.
  {
    auto* split = dynamic_cast<ui::Control*>(link->Holder()->Split);
    ASSERT_NE(split, nullptr);
    Rect r = kvz::testing::RectIn(*split, w);
    const pf::rtl::Color back = ColorToRGB(tree->color());
    for (int x = r.left; x < r.right; ++x)
      EXPECT_LT(GetContrastRatio(ui::test::pixel(*bmp, x + ox, r.top + oy + r.height() / 2), back), 1.6) << mode << x;
  }
  // The pictures before the nodes are glyphs: the body of each reads at 3:1 on what lies behind it, the tree for an
  // unselected node, the selection's face for the selected one.
  {
    ui::TreeNode* first = tree->items().getFirstNode();
    ui::TreeNode* second = first->getNextSibling();
    ASSERT_NE(second, nullptr);
    for (ui::TreeNode* n : {first, second}) {
      const Rect text = n->displayRect(true), row = n->displayRect(false);
      const Rect pic(t.left + ox + text.left - 17, t.top + oy + row.top, t.left + ox + text.left - 1,
                     t.top + oy + row.bottom);
      const pf::rtl::Color behind = ui::test::pixel(*bmp, pic.left - 2, pic.top + row.height() / 2);
      EXPECT_GE(BodyContrast(*bmp, pic, behind, AnyColour), 3.0) << mode << " " << n->text();
    }
  }
  // The title band's labels and module buttons read on their faces ("Date" is white on the module's grey by design,
  // "Spre LISTE" grey on a near-grey face).
  {
    const Rect module = w.ModulCB()->WindowRect();
    const Rect own = module.offset(-module.width(), 0);
    for (const Rect& r : {w.FirmaCB()->Rect(), w.LunaCB()->Rect(), module, own})
      EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2)), 4.5)
          << mode << " title item at " << r.left;
  }
  // The tab strip's captions read on their tabs, and so does the red accelerator letter in each of them.
  for (int i = 0; i < w.Strip->pageCount(); ++i) {
    const Rect s = kvz::testing::RectIn(*w.Strip, w), tab = w.Strip->tabRect(i);
    const Rect part(s.left + ox + tab.left + 8, s.top + oy + tab.top + 4, s.left + ox + tab.right - 8,
                    s.top + oy + tab.bottom - 2);
    const pf::rtl::Color face = ui::test::pixel(*bmp, part.left + 2, part.top + part.height() / 2);
    double caption = 0;
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x)
        if (NotReddish(ui::test::pixel(*bmp, x, y)))
          caption = std::max(caption, GetContrastRatio(ui::test::pixel(*bmp, x, y), face));
    EXPECT_GE(caption, 4.5) << mode << " tab " << i;
    EXPECT_GE(BodyContrast(*bmp, part, face, Reddish), 4.5) << mode << " tab " << i;
  }
  for (ui::TreeNode* n = tree->items().getFirstNode(); n; n = n->getNext()) {
    EXPECT_EQ(n->imageIndex(), n->hasChildren() ? 0 : 1) << n->text();
    EXPECT_EQ(n->selectedIndex(), 2) << n->text();
  }
  static_cast<TKalvNiceSpeedButton*>(w.FBMenu)->SetDown(false);
  w.BMenuClick(w.FBMenu);
}
