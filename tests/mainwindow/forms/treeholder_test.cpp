// The menu tree holder: the state file per kind and module, the selection and open folders kept by text, an empty
// tree leaving the file, the first start, and the tree on a main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "forms/KalvButtons.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/inifile.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"

using namespace kvz;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

struct Holder {
  TempProgramFolder dir;
  std::unique_ptr<ui::Form> owner = std::make_unique<ui::Form>(nullptr);
  TTreeHolder* h = TTreeHolder::Build(owner.get());
  ui::Action* act = new ui::Action(owner.get());
  ui::TreeNode *docs, *inner, *rap, *leaf, *dup;
  Holder() {
    auto& n = h->MenuTree->items();
    docs = n.add(nullptr, "DOCUMENTE");
    inner = n.addChild(docs, "Facturi");
    leaf = n.addChildObject(inner, "Emise", act);
    rap = n.add(nullptr, "RAPOARTE");
    dup = n.addChildObject(rap, "Emise", act);
  }
};

}  // namespace

TEST(TreeHolder, StateFileNames) {
  EXPECT_EQ(TreeStateName(7, true), "KVZMenuListe_7");
  EXPECT_EQ(TreeStateName(7, false), "KVZMenuDate_7");
}

TEST(TreeHolder, FirstStartAndRoundTrip) {
  Holder t;
  t.h->LoadTree(1, false);
  EXPECT_EQ(t.h->PMenuTree->width(), 300);
  EXPECT_EQ(t.h->MenuTree->selected(), nullptr);
  t.docs->expand(false);
  t.inner->expand(false);
  t.rap->expand(false);
  t.rap->collapse(false);
  t.h->MenuTree->setSelected(t.leaf);
  t.h->PMenuTree->setWidth(222);
  t.h->SaveTree(1, false);
  ASSERT_TRUE(fs::exists(t.dir.file("KVZMenuDate_1.ini")));
  pf::rtl::MemIniFile ini(t.dir.file("KVZMenuDate_1.ini"));
  EXPECT_EQ(ini.readString("MenuTree", "Selected", ""), "Emise");
  EXPECT_EQ(ini.readInteger("MenuTree", "Width", 0), 222);
  EXPECT_EQ(ini.readString("VisibleNodes", "DOCUMENTE", ""), "1");
  EXPECT_EQ(ini.readString("VisibleNodes", "Facturi", ""), "1");
  EXPECT_FALSE(ini.valueExists("VisibleNodes", "RAPOARTE"));
  // A fresh tree: the open folders come back, and of two nodes with the selected text the last one wins.
  Holder u;
  fs::copy_file(t.dir.file("KVZMenuDate_1.ini"), u.dir.file("KVZMenuDate_1.ini"));
  u.h->LoadTree(1, false);
  EXPECT_TRUE(u.docs->expanded());
  EXPECT_TRUE(u.inner->expanded());
  EXPECT_EQ(u.h->MenuTree->selected(), u.dup);
  EXPECT_EQ(u.h->PMenuTree->width(), 222);
}

TEST(TreeHolder, HiddenExpandedFolderAndEmptyTree) {
  Holder t;
  t.inner->expand(false);  // inside a collapsed parent: not shown
  t.h->SaveTree(2, true);
  pf::rtl::MemIniFile ini(t.dir.file("KVZMenuListe_2.ini"));
  EXPECT_FALSE(ini.valueExists("VisibleNodes", "Facturi"));
  t.h->MenuTree->items().clear();
  t.dir.write("KVZMenuListe_2.ini", "[MenuTree]\nWidth=123\n");
  t.h->SaveTree(2, true);
  EXPECT_EQ(t.dir.read("KVZMenuListe_2.ini"), "[MenuTree]\nWidth=123\n");
}

TEST(TreeHolder, DoubleClickRunsOnlyLeaves) {
  Holder t;
  int runs = 0;
  t.act->onExecute = [&](pf::rtl::Component*) { ++runs; };
  t.owner->setBounds(0, 0, 600, 500);
  t.owner->show();
  t.h->setBounds(0, 0, 300, 400);
  t.h->show();
  t.docs->expand(true);
  ui::test::pump(10);
  // A double click on a row, as the user makes it.
  auto dblClick = [&](ui::TreeNode* n) {
    const pf::rtl::Rect r = n->displayRect(true);
    ASSERT_FALSE(r.isEmpty()) << n->text();
    ui::test::dblClick(*t.h->MenuTree, r.center());
  };
  dblClick(t.inner);
  EXPECT_EQ(runs, 0);
  t.inner->expand(false);  // the double click on a folder may have closed it
  dblClick(t.leaf);
  EXPECT_EQ(runs, 1);
  {
    // English with the marker file beside the program: translation mode runs no action.
    ScopedProgramLanguage english("EN", true);
    dblClick(t.leaf);
    EXPECT_EQ(runs, 1);
  }
  {
    // English without the marker is no translation mode: the action runs.
    ScopedProgramLanguage english("EN", false);
    dblClick(t.leaf);
    EXPECT_EQ(runs, 2);
  }
  t.h->FindAction(t.act);
  EXPECT_EQ(t.h->MenuTree->selected(), t.leaf);
  t.h->hide();
}

TEST(TreeHolder, OnAMainWindow) {
  TempProgramFolder dir;
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 800, 500);
  auto* am = new ui::ActionManager(&w);
  w.MainActionManager = am;
  auto& bar = am->addActionBar();
  auto* file = bar.add("&Fisiere");
  for (const char* c : {"Parteneri", "Articole", "Gestiuni"}) {
    auto* a = new ui::Action(&w);
    a->setCaption(c);
    file->add(c, a);
  }
  auto* docs = bar.add("&Documente");
  auto* a = new ui::Action(&w);
  a->setCaption("Facturi");
  docs->add("Facturi", a);
  auto* btn = new TKalvNiceSpeedButton(&w);
  btn->setParent(&w);
  btn->setBounds(4, 4, 30, 30);
  w.FBMenu = btn;
  btn->SetDown(true);
  w.show();
  w.BMenuClick(btn);
  ASSERT_NE(w.MenuTreeHolder, nullptr);
  auto* link = dynamic_cast<TTreeHolderLink*>(w.MenuTreeHolder);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Holder()->PMenuTree->parent(), &w);
  auto& tree = *link->Holder()->MenuTree;
  EXPECT_GE(tree.items().count(), 6);
  tree.items().getFirstNode()->expand(true);
  tree.setSelected(tree.items().getFirstNode()->getFirstChild());
  auto bmp = ui::test::renderToBitmap(w);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/treeholder_mainwindow.png");
  btn->SetDown(false);
  w.BMenuClick(btn);
  EXPECT_EQ(w.MenuTreeHolder, nullptr);
  EXPECT_TRUE(fs::exists(dir.file("KVZMenuDate_" + std::to_string(g_ProductKind) + ".ini")));
}
