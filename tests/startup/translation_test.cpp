// A framework program started in English with the marker file beside it: every hook of the start-up is set,
// translation mode is on, forms read their texts from the stored translation, and a right press on the menu bar
// shows the menu tree for translation.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "designer/DesignHost.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvDesign.h"
#include "designer/KalvMemoEdit.h"
#include "designer/ObjInspector.h"
#include "dialogs/KalvDBSearchBaseForm.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "forms/KalvTitle.h"
#include "grid/KalvAlphaKeys.h"
#include "grid/KalvDBGrids.h"
#include "grid/SelCol.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/KalvTranslate.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataView.h"
#include "test_output.h"
#include "theme/KalvThemeApply.h"
#include "theme/SelColor.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

TEST(StartUp, LanguageAndTranslationModeComeFromTheProgramFolder) {
  EXPECT_EQ(g_Language, "EN");
  EXPECT_TRUE(g_TranslationOn);
  EXPECT_TRUE(TranslationMode());
}

// The language is fixed before the main text module is translated: its texts are the stored English ones.
TEST(StartUp, TheMainTextModuleSpeaksTheLanguageOfTheRun) {
  ASSERT_NE(Ml, nullptr);
  EXPECT_EQ(Ml->mlEroare.Text(), "Error");
}

// A title form with a button, its texts in Romanian as designed.
class ProbaForm : public TKalvTitleForm {
public:
  explicit ProbaForm(pf::rtl::Component* owner) : TKalvTitleForm(owner) {
    setName("FrmProba");
    setBorderStyle(ui::bsNone);
    setBounds(100, 100, 420, 200);
    EnsureStripAndLabel();
    setCaption("Schimbare parola");
    ok = CreateKalvButton(this, static_cast<TKalvButtonKind>(9));
    ok->setName("oOk");
    ok->setParent(this);
    ok->setCaption("&Salveaza");
    ok->setBounds(280, 140, 120, 36);
  }
  using TKalvTitleForm::EnsureStripAndLabel;
  ui::Button* ok;
};

TEST(Translation, AFormTakesItsTextsFromTheStoredTranslation) {
  TKalvPersistenceTrad::SetPersistencePath("FrmProba");
  IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
  ASSERT_NE(w, nullptr);
  w->WriteProperty("FrmProba", 1, "Change password");
  w->WriteProperty("oOk", 1, "&Save");
  w->Flush();
  TKalvPersistenceTrad::ReleaseWriter();
  ProbaForm f(nullptr);
  f.show();
  ui::test::pump(10);
  EXPECT_EQ(f.ok->caption(), "&Save");
  EXPECT_EQ(f.TitleBar()->Caption(), "Change password");
  auto bmp = ui::test::renderToBitmap(f);
  EXPECT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("startup") + "/form_in_english.png"));
  f.hide();
}

// A window of one menu page with the menu button that opens the menu tree.
class MenuWindow : public TKalvMainWnd {
public:
  MenuWindow() : TKalvMainWnd(nullptr, mDate) {
    setName("FrmMeniu");
    setBounds(0, 0, 700, 420);
    MainActionManager = new ui::ActionManager(this);
    Strip = new TKalvMenuTabCtrl32(this);
    Strip->setParent(this);
    Strip->setName("KalvMenuTabCtrl321");
    FMenuTabCtrl = Strip;
    auto& bar = MainActionManager->addActionBar();
    auto* top = bar.add("&Fisiere");
    auto* act = new ui::Action(this);
    act->setCaption("Parteneri");
    top->add("Parteneri", act);
    auto* sheet = new TKalvTabSheet(this);
    sheet->setCaption("&Fisiere");
    sheet->setPageControl(Strip);
    Menu = new TKalvActionMainMenuBar(this);
    Menu->setParent(sheet);
    Menu->setActionManager(MainActionManager, 0);
    MenuButton = new TKalvNiceSpeedButton(this);
    MenuButton->setParent(this);
    MenuButton->setBounds(4, 380, 30, 30);
    FBMenu = MenuButton;
    SolveComponents(true, nullptr);
  }
  TKalvMenuTabCtrl32* Strip;
  TKalvActionMainMenuBar* Menu;
  TKalvNiceSpeedButton* MenuButton;
};

TEST(Translation, ARightPressOnTheMenuBarShowsTheMenuTreeForTranslation) {
  MenuWindow w;
  ui::application().setMainForm(&w);
  w.show();
  ui::test::pump(10);
  bool shown = false;
  std::vector<std::string> nodes;
  ui::test::onNextModal([&](ui::Form& f) {
    auto* holder = dynamic_cast<TTreeHolder*>(&f);
    shown = holder && holder->PTrad->visible();
    if (holder)
      for (int i = 0; i < holder->MenuTree->items().count(); ++i)
        nodes.push_back(holder->MenuTree->items().item(i)->text());
    f.setModalResult(ui::mrCancel);
  });
  const pf::rtl::Point p{5, 5};
  ui::test::press(*w.Menu, p, ui::mbRight);
  ui::test::release(*w.Menu, p, ui::mbRight);
  ui::test::clearModalScripts();
  EXPECT_TRUE(shown);
  // The lexicon's tree: the page and its menu; an item captioned as its action is translated with the action.
  EXPECT_EQ(nodes, (std::vector<std::string>{"Fisiere", "Fisiere"}));
  EXPECT_FALSE(w.Menu->inMenuLoop());
  w.hide();
}

}  // namespace
