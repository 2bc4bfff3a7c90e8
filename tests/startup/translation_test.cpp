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

// Every hook the start-up sets, for a program that names every part.
TEST(StartUp, EveryHookOfTheStartUpIsSet) {
  const std::vector<std::pair<const char*, bool>> hooks = {
      {"KalvProgressHooks.Start", bool(KalvProgressHooks().Start)},
      {"KalvProgressHooks.Step", bool(KalvProgressHooks().Step)},
      {"KalvProgressHooks.Stop", bool(KalvProgressHooks().Stop)},
      {"DocumentOpenerHooks.ShowError", bool(DocumentOpenerHooks().ShowError)},
      {"DocumentOpenerHooks.ShowPicture", bool(DocumentOpenerHooks().ShowPicture)},
      {"g_PrimaryScreenSizeHook", bool(g_PrimaryScreenSizeHook)},
      {"g_ObjectTranslationDialog", bool(g_ObjectTranslationDialog)},
      {"g_TranslateFrameworkControlHook", bool(g_TranslateFrameworkControlHook)},
      {"TranslateControlHook", bool(TranslateControlHook())},
      {"g_ScreenHeightHook", bool(g_ScreenHeightHook)},
      {"g_DesktopWidthHook", bool(g_DesktopWidthHook)},
      {"g_StackBeepHook", bool(g_StackBeepHook)},
      {"ComponentListHooks.Describe", bool(ComponentListHooks().Describe)},
      {"ComponentListHooks.Unowned", bool(ComponentListHooks().Unowned)},
      {"TimeMessageLook.ThemeColor", bool(TimeMessageLook().ThemeColor)},
      {"TimeMessageLook.EnsureContrast", bool(TimeMessageLook().EnsureContrast)},
      {"TimeMessageLook.MixColor", bool(TimeMessageLook().MixColor)},
      {"TimeMessageLook.Picture", bool(TimeMessageLook().Picture)},
      {"TimeMessageLook.FacePicture", bool(TimeMessageLook().FacePicture)},
      {"TimeMessageLook.RoundedCard", bool(TimeMessageLook().RoundedCard)},
      {"TouchMenuHook", bool(TouchMenuHook())},
      {"g_DataServices.ProcessMessages", bool(g_DataServices.ProcessMessages)},
      {"g_DataServices.SetBusyCursor", bool(g_DataServices.SetBusyCursor)},
      {"g_DataServices.ShowInfoVer", bool(g_DataServices.ShowInfoVer)},
      {"g_TranslateOraSqlToPG", bool(g_TranslateOraSqlToPG)},
      {"g_SelColorDialog is the framework picker", g_SelColorDialog == &SelColorDialog},
      {"g_PickScreenColor", g_PickScreenColor != nullptr},
      {"KalvFormControlHooks.ExportToolbarButtons", bool(KalvFormControlHooks().ExportToolbarButtons)},
      {"KalvFormControlHooks.ClearColorButton", bool(KalvFormControlHooks().ClearColorButton)},
      {"KalvFormControlHooks.SkipAutoDisableParent", bool(KalvFormControlHooks().SkipAutoDisableParent)},
      {"KalvFormControlHooks.IsNavigatorButton", bool(KalvFormControlHooks().IsNavigatorButton)},
      {"KalvFormControlHooks.IsTabCtrl", bool(KalvFormControlHooks().IsTabCtrl)},
      {"g_MakeViewColumns", bool(g_MakeViewColumns)},
      {"ListDialogClickHook", bool(ListDialogClickHook())},
      {"TreeFindHook", bool(TreeFindHook())},
      {"g_TranslateControl", bool(g_TranslateControl)},
      {"ABOHooks.EditCollection", bool(ABOHooks().EditCollection)},
      {"ABOHooks.AskOpenFile", bool(ABOHooks().AskOpenFile)},
      {"ABOHooks.AskSaveFile", bool(ABOHooks().AskSaveFile)},
      {"MainWndEnvironment.MakeMenuTreeHolder", bool(MainWndEnvironment().MakeMenuTreeHolder)},
      {"MainWndEnvironment.MakeChartPrintPreview", bool(MainWndEnvironment().MakeChartPrintPreview)},
      {"MainWndEnvironment.MakeChartExport", bool(MainWndEnvironment().MakeChartExport)},
      {"MainWndEnvironment.ApplySearchFormDesign", bool(MainWndEnvironment().ApplySearchFormDesign)},
      {"MainWndEnvironment.MarkSearchFormMaximized", bool(MainWndEnvironment().MarkSearchFormMaximized)},
      {"ListFormHooks.ChooseFromList", bool(ListFormHooks().ChooseFromList)},
      {"ListFormHooks.DesignExtraColumns", bool(ListFormHooks().DesignExtraColumns)},
      {"ListFormHooks.OpenBrowser", bool(ListFormHooks().OpenBrowser)},
      {"ListFormHooks.SetCodCustom", bool(ListFormHooks().SetCodCustom)},
      {"ListFormHooks.TouchPad", bool(ListFormHooks().TouchPad)},
      {"g_ShowColumnChooser", bool(g_ShowColumnChooser)},
      {"g_ResetGridColors", bool(g_ResetGridColors)},
      {"g_ColumnListDialog", bool(g_ColumnListDialog)},
      {"g_AlphaKeysExecute", bool(g_AlphaKeysExecute)},
      {"g_AlphaKeysExecuteDB", bool(g_AlphaKeysExecuteDB)},
      {"EditFormHooks.DefNavigatorToolbar", bool(EditFormHooks().DefNavigatorToolbar)},
      {"EditFormHooks.NavigatorAddEnabled", bool(EditFormHooks().NavigatorAddEnabled)},
      {"EditFormHooks.EnableNavigatorExit", bool(EditFormHooks().EnableNavigatorExit)},
      {"EditFormHooks.ChooseFiles", bool(EditFormHooks().ChooseFiles)},
      {"g_ViewFormServices.CreateForm", bool(g_ViewFormServices.CreateForm)},
      {"EditFormHooks.RunFormDesigner", bool(EditFormHooks().RunFormDesigner)},
      {"EditFormHooks.ReloadModule", bool(EditFormHooks().ReloadModule)},
      {"EditFormHooks.NetState", bool(EditFormHooks().NetState)},
      {"EditFormHooks.AutoDisconnected", bool(EditFormHooks().AutoDisconnected)},
      {"EditFormHooks.ForgetEditForm", bool(EditFormHooks().ForgetEditForm)},
      {"EditFormHooks.ReloadHostStructure", bool(EditFormHooks().ReloadHostStructure)},
      {"EditFormHooks.SlotListForm", bool(EditFormHooks().SlotListForm)},
      {"EditFormHooks.SelectSlot", bool(EditFormHooks().SelectSlot)},
      {"g_GridTouchKeys", bool(g_GridTouchKeys)},
      {"g_SaveOwnerConfig", bool(g_SaveOwnerConfig)},
      {"DocumentHooks.ShowSQLOnGrid", bool(DocumentHooks().ShowSQLOnGrid)},
      {"RecorderHooks.Classify", bool(RecorderHooks().Classify)},
      {"RecorderHooks.CurrentValue", bool(RecorderHooks().CurrentValue)},
      {"RecorderHooks.Label", bool(RecorderHooks().Label)},
      {"RecorderHooks.ChooseAction", bool(RecorderHooks().ChooseAction)},
      {"RecorderHooks.OnNavigatorToolbar", bool(RecorderHooks().OnNavigatorToolbar)},
      {"RecorderHooks.NavigatorToolbar", bool(RecorderHooks().NavigatorToolbar)},
      {"AccelPanelHooks.PresetValue", bool(AccelPanelHooks().PresetValue)},
      {"AccelPanelHooks.SwapComeback", bool(AccelPanelHooks().SwapComeback)},
      {"AccelPanelHooks.ClickLookup", bool(AccelPanelHooks().ClickLookup)},
      {"AccelPanelHooks.ExpandGrid", bool(AccelPanelHooks().ExpandGrid)},
      {"AccelPanelHooks.OnNavigatorToolbar", bool(AccelPanelHooks().OnNavigatorToolbar)},
      {"MemoEditHooks.ChooseTemplate", bool(MemoEditHooks().ChooseTemplate)},
      {"ObjInspectorFactory", bool(ObjInspectorFactory())},
      {"DesignListDialog", bool(DesignListDialog())},
      {"DocumentOpenerHooks.BringToFront", bool(DocumentOpenerHooks().BringToFront)},
      {"KalvFormControlHooks.SetGridEditForm", bool(KalvFormControlHooks().SetGridEditForm)},
      {"MsgDialogMaker.Frame", bool(MsgDialogMaker().Frame)},
      {"MsgDialogMaker.Prompt", bool(MsgDialogMaker().Prompt)},
      {"MsgDialogMaker.Edit", bool(MsgDialogMaker().Edit)},
  };
  for (const auto& [name, set] : hooks) EXPECT_TRUE(set) << name;
  // A form's tab controls are told from its other controls.
  if (KalvFormControlHooks().IsTabCtrl) {
    TKalvTabCtrl32 Tabs(nullptr);
    pf::ui::Panel Other(nullptr);
    EXPECT_TRUE(KalvFormControlHooks().IsTabCtrl(&Tabs));
    EXPECT_FALSE(KalvFormControlHooks().IsTabCtrl(&Other));
  }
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
