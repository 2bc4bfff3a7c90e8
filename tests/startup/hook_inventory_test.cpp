// A program naming every part has every hook that docs/ARCHITECTURE.md says the start-up sets. The test reads the
// inventory's "start-up" rows itself, so a row added there without a check here fails, and a check here for a hook
// the inventory no longer names fails too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvz_build_paths.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataView.h"
#include "designer/DesignHost.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvDesign.h"
#include "designer/KalvMemoEdit.h"
#include "designer/ObjInspector.h"
#include "dialogs/KalvDBSearchBaseForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "grid/KalvAlphaKeys.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "grid/SelCol.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/startup.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/KalvTranslate.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "services/OptiuniVizualizare.h"
#include "theme/KalvThemeApply.h"
#include "theme/SelColor.h"

using namespace kvz;

namespace {

// A file that cannot be opened gives an empty string and no error. StartUpRows then finds no
// heading and returns no rows, which the first test asserts against; TestInTheTree just finds no
// match in it.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits one line of a Markdown table at its pipes. Only text closed by a further pipe becomes a
// cell, so "| a | b |" gives " a " and " b " with their spaces kept, and whatever follows the last
// pipe is dropped.
std::vector<std::string> Cells(const std::string& Line) {
  std::vector<std::string> out;
  std::string cell;
  // For a line without a pipe, find returns npos and adding 1 wraps to 0: the whole line is
  // scanned, no pipe closes a cell, and the result is empty.
  for (std::size_t i = Line.find('|') + 1; i < Line.size(); ++i) {
    if (Line[i] == '|') {
      out.push_back(cell);
      cell.clear();
    } else {
      cell += Line[i];
    }
  }
  return out;
}

// The hooks one row names, as "Name" or "Table.Member" ("Table.*" for all its members), read the way
// scripts/check-hooks reads them.
std::vector<std::string> RowNames(const std::string& Cell) {
  // The names depend on their order in the cell. "base" is the table that later plain names belong
  // to; "pending" is the last bare call, already listed as a hook but withdrawn once a member of
  // it follows. So `ListFormHooks()` followed by `OpenBrowser` and `TouchPad` gives
  // ListFormHooks.OpenBrowser and ListFormHooks.TouchPad, without ListFormHooks itself.
  std::vector<std::string> names;
  std::string base, pending;
  // Captures the text between two backticks; words outside backticks are ignored here.
  static const std::regex tick("`([^`]+)`");
  for (auto it = std::sregex_iterator(Cell.begin(), Cell.end(), tick); it != std::sregex_iterator(); ++it) {
    const std::string raw = (*it)[1];
    // Dropping the parentheses lets `KalvProgressHooks().Start` come out as
    // KalvProgressHooks.Start, the spelling of the keys in Checks(). The raw text is kept because
    // the bare-call branch below still needs to see them.
    std::string plain = std::regex_replace(raw, std::regex("\\(\\)"), "");
    if (plain.find("::") != std::string::npos) {
      // Only the part after the last "::" is kept. Clearing the base ends the current table, so
      // plain names after a qualified one stand by themselves.
      names.push_back(plain.substr(plain.rfind("::") + 2));
      base.clear();
    } else if (plain.find('.') != std::string::npos) {
      // A dotted name also opens its table for what follows: after
      // `g_DataServices.ProcessMessages`, a plain `SetBusyCursor` becomes
      // g_DataServices.SetBusyCursor.
      base = plain.substr(0, plain.find('.'));
      names.push_back(plain);
    } else if (raw.size() > 2 && raw.substr(raw.size() - 2) == "()") {
      // A call with no member may be a hook itself, as `TouchMenuHook()` is, or a table whose
      // members come next. It is listed as a hook for now and remembered in both variables until
      // the next name decides.
      base = pending = plain;
      names.push_back(plain);
    } else if (!base.empty() && plain.rfind("g_", 0) != 0) {
      // The bare call turned out to be a table, so its own entry goes. For the second and later
      // members there is nothing left to erase and the call does nothing. Names starting with "g_"
      // are globals and do not get here.
      std::erase(names, pending);
      names.push_back(base + "." + plain);
    } else {
      // A plain name with no table open, or a "g_" name. The base is left as it is, so a plain
      // name after a "g_" name still joins the table opened before it.
      names.push_back(plain);
    }
  }
  // A row saying "all members" stands for the whole table: a name without a dot gets ".*", so
  // g_ViewFormServices becomes g_ViewFormServices.*, the key in Checks(). Names that already have
  // a member are left alone.
  if (Cell.find("all members") != std::string::npos)
    for (auto& n : names)
      if (n.find('.') == std::string::npos) n += ".*";
  return names;
}

// Collects the hook names from the heading to the end of the document, so a later table counts too
// if its third cell starts with "start-up". The set merges a hook named in several rows. Without
// the heading the stream is empty and so is the result.
std::set<std::string> StartUpRows() {
  const std::string doc = ReadFile(KVZ_ARCHITECTURE_DOC);
  const std::size_t hooks = doc.find("## Hooks and seams");
  std::set<std::string> out;
  std::istringstream lines(hooks == std::string::npos ? std::string() : doc.substr(hooks));
  for (std::string line; std::getline(lines, line);) {
    const auto cells = Cells(line);
    // Skips prose and narrower tables, and makes the reads of cells 0 and 2 below valid. A
    // separator row of dashes can pass here but fails the "start-up" test.
    if (cells.size() < 4) continue;
    std::string setBy = cells[2];
    // Cells() keeps the padding, so it has to go before the prefix is compared. For a blank cell
    // find_first_not_of returns npos and erase empties the string.
    setBy.erase(0, setBy.find_first_not_of(' '));
    // Searching backwards from position 0 makes this a prefix test: "start-up" may be followed by
    // more text, but not preceded by any.
    if (setBy.rfind("start-up", 0) != 0) continue;
    for (const auto& n : RowNames(cells[0])) out.insert(n);
  }
  return out;
}

// A test of this program that drives the hook through real input.
bool TestOfThisProgram(const std::string& Name) {
  // Walks GoogleTest's registry, whose total counts include tests that a filter leaves out of the
  // run. It tells that the test exists in this program, not that it passed.
  const auto* unit = ::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit->total_test_suite_count(); ++s) {
    const auto* suite = unit->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); ++t)
      if (std::string(suite->name()) + "." + suite->GetTestInfo(t)->name() == Name) return true;
  }
  return false;
}

// A test of another framework program (its suite and name written in its source under tests/).
bool TestInTheTree(const std::string& Name) {
  // Splits "Suite.Test" at its first dot.
  const std::string suite = Name.substr(0, Name.find('.')), test = Name.substr(Name.find('.') + 1);
  // Accepts TEST and TEST_F but not TEST_P. The white space allowed around the names includes line
  // breaks, so a declaration wrapped after its comma still matches. The names go into the pattern
  // unescaped, which suits plain identifiers.
  const std::regex decl("TEST(_F)?\\(\\s*" + suite + "\\s*,\\s*" + test + "\\s*\\)");
  // Reads the .cpp files one by one and stops at the first match; a name that is gone costs a pass
  // over the whole tree. A missing directory throws.
  for (const auto& e : std::filesystem::recursive_directory_iterator(KVZ_TESTS_DIR))
    if (e.path().extension() == ".cpp" && std::regex_search(ReadFile(e.path()), decl)) return true;
  return false;
}

// A title form with its strip and info label, as a framework form makes them.
class ProbeForm : public TKalvTitleForm {
public:
  ProbeForm() : TKalvTitleForm(nullptr) { EnsureStripAndLabel(); }
};

// What each start-up row's hook is checked by: its state where the hook can be read, else the test that uses it.
struct TCheck {
  // Empty when the hook cannot be read; the test then turns to CoveredBy.
  std::function<bool()> Set;
  std::string CoveredBy;  // "Suite.Test"
};

// The keys must be spelled exactly as RowNames() builds them, ".*" included, since the test
// compares them as strings in both directions. Building the map reads no hook: each lambda runs
// when the test calls Set, so it sees the state of that moment.
std::map<std::string, TCheck> Checks() {
  // Wraps a reader so that pointers, callables and flags all reduce to true when set.
  auto is = [](auto f) { return TCheck{[f] { return bool(f()); }, {}}; };
  // The null function leaves Set empty, which is what marks the entry as covered by a named test.
  auto by = [](const std::string& test) { return TCheck{nullptr, test}; };
  return {
      {"g_InteractiveUI", is([] { return g_InteractiveUI; })},
      {"SetTranslationStore", by("Translation.AFormTakesItsTextsFromTheStoredTranslation")},
      {"KalvProgressHooks.Start", is([] { return KalvProgressHooks().Start; })},
      {"KalvProgressHooks.Step", is([] { return KalvProgressHooks().Step; })},
      {"KalvProgressHooks.Stop", is([] { return KalvProgressHooks().Stop; })},
      {"DocumentOpenerHooks.ShowError", is([] { return DocumentOpenerHooks().ShowError; })},
      {"DocumentOpenerHooks.ShowPicture", is([] { return DocumentOpenerHooks().ShowPicture; })},
      {"DocumentOpenerHooks.BringToFront", is([] { return DocumentOpenerHooks().BringToFront; })},
      {"g_PrimaryScreenSizeHook", is([] { return g_PrimaryScreenSizeHook; })},
      {"g_ObjectTranslationDialog", is([] { return g_ObjectTranslationDialog; })},
      {"g_TranslateFrameworkControlHook", is([] { return g_TranslateFrameworkControlHook; })},
      {"TranslateControlHook", is([] { return TranslateControlHook(); })},
      {"g_ScreenHeightHook", is([] { return g_ScreenHeightHook; })},
      {"g_DesktopWidthHook", is([] { return g_DesktopWidthHook; })},
      {"g_StackBeepHook", is([] { return g_StackBeepHook; })},
      {"ComponentListHooks.Describe", is([] { return ComponentListHooks().Describe; })},
      {"ComponentListHooks.Unowned", is([] { return ComponentListHooks().Unowned; })},
      {"TimeMessageLook.*", is([] {
         // The ".*" key does not list the members, so they are checked by hand here. A member
         // added to the table goes unnoticed until it is added to this expression.
         const auto& l = TimeMessageLook();
         return l.ThemeColor && l.EnsureContrast && l.MixColor && l.Picture && l.FacePicture && l.RoundedCard;
       })},
      {"g_KillWizardHook", is([] { return g_KillWizardHook; })},
      {"MsgDialogButtonMaker", is([] { return MsgDialogButtonMaker(); })},
      {"MsgDialogMaker.Frame", is([] { return MsgDialogMaker().Frame; })},
      {"MsgDialogMaker.Prompt", is([] { return MsgDialogMaker().Prompt; })},
      {"MsgDialogMaker.Edit", is([] { return MsgDialogMaker().Edit; })},
      {"SetKalvMessageHost", is([] { return KalvMessageHost() != nullptr; })},
      {"SetMsgHolderViewFactory", by("MessageStack.ComponentsButtonListsQueriesProceduresModulesAndForms")},
      {"TouchMenuHook", is([] { return TouchMenuHook(); })},
      {"g_DataServices.ProcessMessages", is([] { return g_DataServices.ProcessMessages; })},
      {"g_DataServices.SetBusyCursor", is([] { return g_DataServices.SetBusyCursor; })},
      {"g_DataServices.ShowInfoVer", is([] { return g_DataServices.ShowInfoVer; })},
      {"g_ViewFormServices.*", is([] {
         // As with TimeMessageLook, a new member of this table has to be added to the expression
         // by hand.
         const auto& v = g_ViewFormServices;
         return v.CreateForm && v.UniqueGlobalComponentName && v.Visible && v.SetVisible && v.SetCaption &&
                v.HelpContext && v.SetHelpContext && v.ShowModeless && v.ShowModal && v.PlaceForm && v.RightsBypass;
       })},
      {"g_MakeViewColumns", is([] { return g_MakeViewColumns; })},
      {"g_TranslateOraSqlToPG", is([] { return g_TranslateOraSqlToPG; })},
      {"g_SelColorDialog", is([] { return g_SelColorDialog == &SelColorDialog; })},
      {"g_PickScreenColor", is([] { return g_PickScreenColor != nullptr; })},
      {"KalvFormControlHooks.ExportToolbarButtons", is([] { return KalvFormControlHooks().ExportToolbarButtons; })},
      {"KalvFormControlHooks.ClearColorButton", is([] { return KalvFormControlHooks().ClearColorButton; })},
      {"KalvFormControlHooks.SkipAutoDisableParent", is([] { return KalvFormControlHooks().SkipAutoDisableParent; })},
      {"KalvFormControlHooks.IsNavigatorButton", is([] { return KalvFormControlHooks().IsNavigatorButton; })},
      {"KalvFormControlHooks.IsTreeView", is([] { return KalvFormControlHooks().IsTreeView; })},
      {"KalvFormControlHooks.IsGrid", is([] { return KalvFormControlHooks().IsGrid; })},
      {"KalvFormControlHooks.IsTabCtrl", is([] { return KalvFormControlHooks().IsTabCtrl; })},
      {"KalvFormControlHooks.SetGridEditForm", is([] { return KalvFormControlHooks().SetGridEditForm; })},
      {"SetRecolorSearchForms", by("ListForms.ANewFormColourCarriesAPlainFilterRowAndKeepsAFilterStateColour")},
      {"SetKalvButtonFactory", is([] {
         // The factory is judged by what it makes: the button has to be a TKalvTouchButton. A null
         // result or another class makes the cast null, and the row counts as not set.
         std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
         return dynamic_cast<TKalvTouchButton*>(CreateKalvButton(form.get(), mkOK)) != nullptr;
       })},
      {"SetTreeMenuRectFn", by("MovePanel.ADraggedFormSnapsToTheMainWindowsMenuTreeArea")},
      {"FieldTouchKeysHook", is([] { return FieldTouchKeysHook(); })},
      {"SetInfoLabelFactory", is([] {
         // The same kind of check for the info label: the form made here must carry a
         // TKalvFmtLabel, and a missing label or another class fails.
         ProbeForm form;
         return dynamic_cast<TKalvFmtLabel*>(form.LabelInfo()) != nullptr;
       })},
      {"SetCalculatorAdd", by("GridEditor.DoubleClickHandsTheCellValueToTheOpenCalculator")},
      {"ListDialogClickHook", is([] { return ListDialogClickHook(); })},
      {"TreeFindHook", is([] { return TreeFindHook(); })},
      {"g_TranslateControl", is([] { return g_TranslateControl; })},
      {"setItemRightPress", by("MenuTranslation.ARightPressOnAPopupItemTranslatesItsCaption")},
      {"AddTranslateHook", by("FormTranslation.GridsCombosAndTheNavigatorToolbarSpeakTheLanguageOfTheRun")},
      {"ABOHooks.EditCollection", is([] { return ABOHooks().EditCollection; })},
      {"ABOHooks.AskOpenFile", is([] { return ABOHooks().AskOpenFile; })},
      {"ABOHooks.AskSaveFile", is([] { return ABOHooks().AskSaveFile; })},
      {"MainWndEnvironment.MakeMenuTreeHolder", is([] { return MainWndEnvironment().MakeMenuTreeHolder; })},
      {"MainWndEnvironment.MakeChartPrintPreview", is([] { return MainWndEnvironment().MakeChartPrintPreview; })},
      {"MainWndEnvironment.MakeChartExport", is([] { return MainWndEnvironment().MakeChartExport; })},
      {"MainWndEnvironment.ApplySearchFormDesign", is([] { return MainWndEnvironment().ApplySearchFormDesign; })},
      {"MainWndEnvironment.MarkSearchFormMaximized",
       is([] { return MainWndEnvironment().MarkSearchFormMaximized; })},
      {"ListFormHooks.ChooseFromList", is([] { return ListFormHooks().ChooseFromList; })},
      {"ListFormHooks.DesignExtraColumns", is([] { return ListFormHooks().DesignExtraColumns; })},
      {"ListFormHooks.OpenBrowser", is([] { return ListFormHooks().OpenBrowser; })},
      {"ListFormHooks.SetCodCustom", is([] { return ListFormHooks().SetCodCustom; })},
      {"ListFormHooks.TouchPad", is([] { return ListFormHooks().TouchPad; })},
      {"g_ShowColumnChooser", is([] { return g_ShowColumnChooser; })},
      {"g_ResetGridColors", is([] { return g_ResetGridColors; })},
      {"g_ColumnListDialog", is([] { return g_ColumnListDialog; })},
      {"g_AlphaKeysExecute", is([] { return g_AlphaKeysExecute; })},
      {"g_AlphaKeysExecuteDB", is([] { return g_AlphaKeysExecuteDB; })},
      {"g_GridTouchKeys", is([] { return g_GridTouchKeys; })},
      {"setEnteredTextReader", by("Controls.NumbersArriveInEveryNumberKindAsEntered")},
      {"g_FindTextDialog", is([] { return g_FindTextDialog != nullptr; })},
      {"g_ReplayPanel", is([] { return g_ReplayPanel != nullptr; })},
      {"g_LookupOwnerForm", is([] { return g_LookupOwnerForm != nullptr; })},
      {"EditFormHooks.DefNavigatorToolbar", is([] { return EditFormHooks().DefNavigatorToolbar; })},
      {"EditFormHooks.NavigatorAddEnabled", is([] { return EditFormHooks().NavigatorAddEnabled; })},
      {"EditFormHooks.EnableNavigatorExit", is([] { return EditFormHooks().EnableNavigatorExit; })},
      {"EditFormHooks.ChooseFiles", is([] { return EditFormHooks().ChooseFiles; })},
      {"EditFormHooks.ReloadModule", is([] { return EditFormHooks().ReloadModule; })},
      {"EditFormHooks.NetState", is([] { return EditFormHooks().NetState; })},
      {"EditFormHooks.AutoDisconnected", is([] { return EditFormHooks().AutoDisconnected; })},
      {"EditFormHooks.ForgetEditForm", is([] { return EditFormHooks().ForgetEditForm; })},
      {"EditFormHooks.ReloadHostStructure", is([] { return EditFormHooks().ReloadHostStructure; })},
      {"EditFormHooks.SlotListForm", is([] { return EditFormHooks().SlotListForm; })},
      {"EditFormHooks.SelectSlot", is([] { return EditFormHooks().SelectSlot; })},
      {"g_SaveOwnerConfig", is([] { return g_SaveOwnerConfig; })},
      {"EditFormHooks.RunFormDesigner", is([] { return EditFormHooks().RunFormDesigner; })},
      {"DocumentHooks.ShowSQLOnGrid", is([] { return DocumentHooks().ShowSQLOnGrid; })},
      {"RecorderHooks.Classify", is([] { return RecorderHooks().Classify; })},
      {"RecorderHooks.CurrentValue", is([] { return RecorderHooks().CurrentValue; })},
      {"RecorderHooks.Label", is([] { return RecorderHooks().Label; })},
      {"RecorderHooks.ChooseAction", is([] { return RecorderHooks().ChooseAction; })},
      {"RecorderHooks.OnNavigatorToolbar", is([] { return RecorderHooks().OnNavigatorToolbar; })},
      {"RecorderHooks.NavigatorToolbar", is([] { return RecorderHooks().NavigatorToolbar; })},
      {"AccelPanelHooks.PresetValue", is([] { return AccelPanelHooks().PresetValue; })},
      {"AccelPanelHooks.SwapComeback", is([] { return AccelPanelHooks().SwapComeback; })},
      {"AccelPanelHooks.ClickLookup", is([] { return AccelPanelHooks().ClickLookup; })},
      {"AccelPanelHooks.ExpandGrid", is([] { return AccelPanelHooks().ExpandGrid; })},
      {"AccelPanelHooks.OnNavigatorToolbar", is([] { return AccelPanelHooks().OnNavigatorToolbar; })},
      {"MemoEditHooks.ChooseTemplate", is([] { return MemoEditHooks().ChooseTemplate; })},
      {"ObjInspectorFactory", is([] { return ObjInspectorFactory(); })},
      {"DesignListDialog", is([] { return DesignListDialog(); })},
      {"ObjInspectorDialogs.InputAlign", is([] { return ObjInspectorDialogs().InputAlign; })},
      {"ObjInspectorDialogs.EditMemo", is([] { return ObjInspectorDialogs().EditMemo; })},
  };
}

// Compares the inventory and Checks() in both directions. A row needs an entry whose check holds,
// and an entry needs a row, so adding, renaming or removing a hook means changing the document and
// the map together.
TEST(StartUp, EveryHookOfTheStartUpIsSet) {
  const std::set<std::string> rows = StartUpRows();
  // With no rows the first loop would pass without checking anything, so an unreadable document or
  // a changed heading stops the test here.
  ASSERT_FALSE(rows.empty()) << "no start-up rows read from " << KVZ_ARCHITECTURE_DOC;
  const auto checks = Checks();
  for (const auto& name : rows) {
    const auto it = checks.find(name);
    // The loop goes on after a missing entry, so one run reports every gap.
    if (it == checks.end()) {
      ADD_FAILURE() << name << ": a start-up hook of the inventory that this test does not check";
      continue;
    }
    // A readable hook is checked directly. Otherwise the covering test must exist, looked up first
    // in this program's registry and only then in the sources, which spares the directory walk
    // when the registry has it.
    if (it->second.Set)
      EXPECT_TRUE(it->second.Set()) << name << " is not set by the start-up";
    else
      EXPECT_TRUE(TestOfThisProgram(it->second.CoveredBy) || TestInTheTree(it->second.CoveredBy))
          << name << ": the test that drives it, " << it->second.CoveredBy << ", is gone";
  }
  // The reverse direction: an entry whose hook has left the inventory fails, which keeps the map
  // from gathering stale names.
  for (const auto& [name, check] : checks)
    EXPECT_TRUE(rows.count(name)) << name << " is checked here but is no start-up row of the inventory";
}

// Units whose own object file nothing else may pull into a program start because the start-up registers them.
TEST(StartUp, UnitsStartWhetherOrNotTheirObjectIsLinkedForAnotherReason) {
  // A linker takes an object from a static library only when something refers to it, so a unit
  // that registers itself can drop out of a program unnoticed. The unit name is added to the
  // failure message to tell which one is absent.
  for (const char* unit : {"services.messages", "services.perfkeys", "BusyClock", "FormsPalette"})
    EXPECT_TRUE(pf::rtl::Startup::initialised(unit)) << unit;
}

// A form's tab controls are told from its other controls.
TEST(StartUp, TheTabControlTestTellsTabControlsFromOtherControls) {
  // The lines below call the hook, so an unset one has to end the test here.
  ASSERT_TRUE(KalvFormControlHooks().IsTabCtrl);
  TKalvTabCtrl32 Tabs(nullptr);
  pf::ui::Panel Other(nullptr);
  EXPECT_TRUE(KalvFormControlHooks().IsTabCtrl(&Tabs));
  // A hook answering true for any control would pass the inventory check and the expectation
  // above; the plain panel rules that out.
  EXPECT_FALSE(KalvFormControlHooks().IsTabCtrl(&Other));
}

}  // namespace
