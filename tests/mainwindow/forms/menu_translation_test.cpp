// Translation mode on the main window: the menu tree shown as a form takes the lexicon's texts, OK writes the
// captions to the window's store and the menu shows them at once; a node's text through the translation dialog;
// a right press on the menu bar, the window and a title strip opens the right editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "forms/KalvActives.h"
#include "forms/KalvForms.h"
#include "forms/KalvTitle.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "services/KalvTradText.h"
#include "services/KalvTranslate.h"
#include "services/KalvTranslateControl.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

// A window of one menu page: "&Fisiere" with "&Parteneri" and "Articole" (items without actions, so each keeps its
// own untranslated caption).
class MenuWindow : public TKalvMainWnd {
public:
  MenuWindow()
      : MenuWindow("FrmMeniu", [](MenuWindow&, auto& bar) {
          auto* top = bar.add("&Fisiere");
          top->add("&Parteneri", nullptr);
          top->add("Articole", nullptr);
        }) {
    SolveComponents(true, nullptr);
  }
  ui::ActionClientItem& Top() { return *MainActionManager->actionBars(0).items[0]; }
  TKalvMenuTabCtrl32* Strip;
  TKalvActionMainMenuBar* Menu;

protected:
  // The strip with one page "&Fisiere" carrying the menu bar of the items Fill adds; nothing translated yet.
  template <class Fill>
  MenuWindow(const char* Name, Fill fill) : TKalvMainWnd(nullptr, mDate) {
    setName(Name);
    setBounds(0, 0, 700, 420);
    MainActionManager = new ui::ActionManager(this);
    Strip = new TKalvMenuTabCtrl32(this);
    Strip->setParent(this);
    Strip->setName("KalvMenuTabCtrl321");
    FMenuTabCtrl = Strip;
    fill(*this, MainActionManager->addActionBar());
    auto* sheet = new TKalvTabSheet(this);
    sheet->setCaption("&Fisiere");
    sheet->setPageControl(Strip);
    Menu = new TKalvActionMainMenuBar(this);
    Menu->setParent(sheet);
    Menu->setActionManager(MainActionManager, 0);
  }
};

class MenuTranslation : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureMultilangFolders());
    TKalvLexicon lex("RO", "Lexicon_EN", false, true);
    lex.Write("Parteneri", "Partners");
    lex.Flush(false);
  }
  void TearDown() override { TKalvPersistenceTrad::ReleaseReader(); }
  // English with the marker file beside the program: translation mode, as the start-up fixes it.
  ScopedProgramLanguage dir{"EN", true};
};

std::vector<std::string> Texts(ui::TreeView& t) {
  std::vector<std::string> out;
  for (ui::TreeNode* n = t.items().getFirstNode(); n; n = n->getNext()) out.push_back(n->text());
  return out;
}

}  // namespace

TEST_F(MenuTranslation, LexiconThenOkWritesTheStoreAndTheMenuShowsIt) {
  MenuWindow w;
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(&w));
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& holder = dynamic_cast<TTreeHolder&>(f);
    shown = true;
    EXPECT_TRUE(holder.PTrad->visible());
    EXPECT_FALSE(holder.MenuTree->readOnly());
    EXPECT_EQ(Texts(*holder.MenuTree), (std::vector<std::string>{"Fisiere", "Fisiere", "Parteneri", "Articole"}));
    holder.BTrad->click();
    EXPECT_EQ(Texts(*holder.MenuTree), (std::vector<std::string>{"Fisiere", "Fisiere", "Partners", "Articole"}));
    auto bmp = ui::test::renderToBitmap(holder);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/treeholder_translation.png");
    holder.BOk->click();
  });
  h->ShowTreeHolder([&w](pf::rtl::Component* s) { w.MakeMenuTreeLexicon(dynamic_cast<ui::TreeView*>(s)); });
  ASSERT_TRUE(shown);
  EXPECT_EQ(h->modalResult(), ui::mrOk);
  // The store holds the caption under the item's untranslated caption, and the menu shows it.
  TKalvPersistenceTrad::SetPersistencePath("FrmMeniu");
  EXPECT_EQ(TKalvPersistenceTrad::GetReader()->ReadValue("Item.Parteneri", 1, "?"), "Partners");
  TKalvPersistenceTrad::ReleaseReader();
  EXPECT_EQ(w.Top().items[0]->caption, "Partners");
  EXPECT_EQ(w.Top().items[1]->caption, "Articole");
}

TEST_F(MenuTranslation, CancelWritesNothing) {
  MenuWindow w;
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(&w));
  ui::test::onNextModal([&](ui::Form& f) {
    auto& holder = dynamic_cast<TTreeHolder&>(f);
    holder.BTrad->click();
    holder.KalvGlassButton1->click();
  });
  h->ShowTreeHolder([&w](pf::rtl::Component* s) { w.MakeMenuTreeLexicon(dynamic_cast<ui::TreeView*>(s)); });
  EXPECT_EQ(h->modalResult(), ui::mrCancel);
  // The window read its (empty) store at start: the untranslated caption without its accelerator mark.
  EXPECT_EQ(w.Top().items[0]->caption, "Parteneri");
}

TEST_F(MenuTranslation, ANodesTextThroughTheDialogRenamesEveryNodeWithIt) {
  MenuWindow w;
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(&w));
  w.MakeMenuTreeLexicon(h->MenuTree);
  ui::TreeNode* first = h->MenuTree->items().getFirstNode()->getNext()->getNext();
  ASSERT_EQ(first->text(), "Parteneri");
  h->MenuTree->items().addChildObject(first->parent(), "Parteneri", nullptr);
  h->MenuTree->setReadOnly(false);
  h->MenuTree->setSelected(first);
  // The translation dialog names the node's key; the translator types the text and presses OK.
  std::string askedKey;
  ui::test::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TFrmKalvTrad&>(form);
    askedKey = f.PName->caption();
    f.MemoT->setText("&Clients");
    ui::test::click(*f.BOk, {f.BOk->width() / 2, f.BOk->height() / 2});
  });
  int key = ui::VK_F2;
  h->MenuTreeKeyDown(key);
  ui::test::clearModalScripts();
  EXPECT_EQ(key, 0);
  EXPECT_EQ(askedKey.rfind("Item.Parteneri", 0), 0u) << askedKey;
  EXPECT_EQ(Texts(*h->MenuTree),
            (std::vector<std::string>{"Fisiere", "Fisiere", "Clients", "Articole", "Clients"}));
}

TEST_F(MenuTranslation, ARightPressOnTheMenuBarShowsTheTreeAsAForm) {
  MenuWindow w;
  TTreeHolderLink link(w);
  w.MenuTreeHolder = &link;
  link.HookTreeHolder(w);
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& holder = dynamic_cast<TTreeHolder&>(f);
    shown = &holder != link.Holder() && holder.PTrad->visible() && holder.MenuTree->items().count() == 4;
    holder.BTrad->click();
    holder.BOk->click();
  });
  w.Menu->mouseDown(ui::mbRight, 0, 5, 5);
  w.MenuTreeHolder = nullptr;
  EXPECT_TRUE(shown);
  // The docked tree shows the translated caption.
  std::vector<std::string> docked = Texts(*link.Holder()->MenuTree);
  EXPECT_NE(std::find(docked.begin(), docked.end(), "Partners"), docked.end());
}

TEST_F(MenuTranslation, TheWindowAndATitleStripOpenTheTextEditor) {
  MenuWindow w;
  std::string opened;
  ui::test::onNextModal([&](ui::Form& f) {
    opened = f.className();
    if (auto* e = dynamic_cast<TKalvTradTextFrm*>(&f)) { EXPECT_EQ(e->FormOwner, &w); }
    f.setModalResult(ui::mrCancel);
  });
  TranslateControl(&w);
  EXPECT_EQ(opened, "TKalvTradTextFrm");

  TKalvTitleForm form(nullptr);
  form.setName("FrmTitlu");
  form.loaded();
  ASSERT_NE(form.TitleBar(), nullptr);
  opened.clear();
  ui::test::onNextModal([&](ui::Form& f) {
    opened = f.className();
    if (auto* e = dynamic_cast<TKalvTradTextFrm*>(&f)) { EXPECT_EQ(e->FormOwner, &form); }
    f.setModalResult(ui::mrCancel);
  });
  TranslateControlHook()(form.TitleBar());
  EXPECT_EQ(opened, "TKalvTradTextFrm");
}

namespace {

// A window whose buttons were never collected: the translators' OK is the first thing that reads the originals.
class FreshMenuWindow : public MenuWindow {
public:
  FreshMenuWindow()
      : MenuWindow("FrmMeniuNou", [](MenuWindow& w, auto& bar) {
          auto* top = bar.add("&Fisiere");
          top->add("&Parteneri", nullptr);
          top->add("-", nullptr);
          auto* act = new ui::Action(&w);
          act->setName("ActArticole");
          act->setCaption("Articole");
          top->add("Articole", act);
          bar.add("&Ajutor")->add("Despre", nullptr);
        }) {}
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (auto& it : MainActionManager->actionBars(0).items) {
      out.push_back(it->caption);
      for (auto& sub : it->items) out.push_back(sub->caption);
    }
    return out;
  }
};

}  // namespace

TEST_F(MenuTranslation, OkOfEitherTranslatorKeepsEveryCaptionWhenTheButtonsWereNeverCollected) {
  struct Case {
    const char* name;
    bool tree;
  } cases[] = {{"menu tree", true}, {"text editor", false}};
  for (const Case& c : cases) {
    FreshMenuWindow w;
    w.show();
    TTreeHolderLink link(w);
    if (c.tree) {
      w.MenuTreeHolder = &link;
      link.HookTreeHolder(w);
    }
    int oks = 0;
    ui::test::onNextModal([&](ui::Form& f) {
      ++oks;
      if (auto* holder = dynamic_cast<TTreeHolder*>(&f)) ui::test::click(*holder->BOk, ui::test::centre(*holder->BOk));
      else if (auto* editor = dynamic_cast<TKalvTradTextFrm*>(&f))
        ui::test::click(*editor->BOk, ui::test::centre(*editor->BOk));
      else f.setModalResult(ui::mrCancel);
    });
    if (c.tree) ui::test::click(*w.Menu, {5, 5}, ui::mbRight);
    else TranslateControl(&w);
    ui::test::clearModalScripts();
    w.MenuTreeHolder = nullptr;
    EXPECT_EQ(oks, 1) << c.name;
    // The captions read back from an empty store: the untranslated ones (without their accelerator marks).
    EXPECT_EQ(w.Captions(), (std::vector<std::string>{"Fisiere", "Parteneri", "-", "Articole", "Ajutor", "Despre"}))
        << c.name;
    TKalvPersistenceTrad::SetPersistencePath("FrmMeniuNou");
    EXPECT_EQ(TKalvPersistenceTrad::GetReader()->ReadValue("Item.", 1, "none"), "none") << c.name;
    TKalvPersistenceTrad::ReleaseReader();
  }
}

// In translation mode the holder spans the main window less 100 pixels from the left at 100, whatever width its
// saved state gives it.
TEST_F(MenuTranslation, TheHolderAsAFormSpansTheMainWindow) {
  MenuWindow w;
  w.setBounds(0, 0, 800, 600);
  ui::Form* previous = ui::application().mainForm();
  ui::application().setMainForm(&w);
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(&w));
  h->setWidth(400);
  int width = 0, left = 0;
  ui::test::onNextModal([&](ui::Form& f) {
    width = f.width();
    left = f.left();
    f.setModalResult(ui::mrCancel);
  });
  h->ShowTreeHolder([&w](pf::rtl::Component* s) { w.MakeMenuTreeLexicon(dynamic_cast<ui::TreeView*>(s)); });
  ui::application().setMainForm(previous);
  EXPECT_EQ(width, 700);
  EXPECT_EQ(left, 100);
}
