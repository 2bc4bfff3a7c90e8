// The main window's bars and menu tree from its design preset, the translation of its own components and the
// PostgreSQL test captions of its actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "forms/KalvButtons.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/folders.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslate.h"
#include "services/OptiuniVizualizare.h"
#include "tests/support/test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace fs = std::filesystem;

using namespace kvz;
namespace ui = pf::ui;

namespace {

// ---- translation ----------------------------------------------------------------------------------------------

// Answers "<key>#<prop>" for every read, so a test sees which key and property each text was read with.
class KeyReader : public TKalvFileReader {
public:
  // The default text is ignored, so a text that was looked up can always be told from one left
  // alone by its "#".
  std::string ReadValue(const std::string& Key, int Prop, const std::string&) override {
    return Key + "#" + std::to_string(Prop);
  }
};
// A plain function, because the reader is registered as a function pointer and made on demand.
IKalvReader* MakeKeyReader() { return new KeyReader; }

// Sets the language and the reader for one test. Declare it before the window, so that the window
// is destroyed while both are still in force.
struct Lang {
  std::string saved = g_Language;
  explicit Lang(const std::string& l) {
    g_Language = l;
    TKalvPersistenceTrad::SetReaderClass(&MakeKeyReader);
  }
  // Both are global, so a test that left them changed would translate the windows of the tests
  // after it.
  ~Lang() {
    g_Language = saved;
    TKalvPersistenceTrad::Reset();
  }
};

struct MenuWnd {
  // The window is the owner of the components below, so they are held as plain pointers and must
  // not be deleted here.
  std::unique_ptr<TKalvMainWnd> w = std::make_unique<TKalvMainWnd>(nullptr, mDate);
  ui::Label* label;
  ui::Button* ok;
  ui::Action* save;
  ui::ActionManager* am;
  ui::ActionClientItem *file, *saveItem, *plain, *sep;
  MenuWnd() {
    w->setName("FrmMain");
    label = new ui::Label(w.get());
    label->setName("LTitle");
    label->setParent(w.get());
    label->setCaption("Titlu");
    ok = new ui::Button(w.get());
    ok->setName("BOk");
    ok->setParent(w.get());
    ok->setCaption("&Ok");
    // Disabled, so that the collected button list can be seen to record the real state and not a
    // default of enabled.
    ok->setEnabled(false);
    save = new ui::Action(w.get());
    save->setName("ASave");
    save->setCaption("&Salvare");
    am = new ui::ActionManager(w.get());
    // Two ampersands, to tell apart the code that strips all of them (the translation key) from
    // the code that strips only the first (the menu tree).
    file = am->addActionBar().add("&Fi&sier");
    saveItem = file->add("Sal&vare", save);
    plain = file->add("&Export");
    sep = file->add("-");
    // A sub-item below a separator has no place in the tree; it is here to check that it
    // disappears together with its parent.
    sep->add("Ascuns");
  }
};

TEST(MainWndTranslation, RomanianCollectsOriginalsAndButtonsButChangesNoText) {
  Lang ro("RO");
  MenuWnd m;
  m.w->SolveComponents(true, nullptr);
  EXPECT_EQ(m.w->MainActionManager, m.am);
  // The originals are kept under the item's address written as a decimal number. The text is
  // stored without any ampersand, since it later serves as the translation key.
  EXPECT_EQ(m.w->MenuOrigItems.values(std::to_string(reinterpret_cast<std::uintptr_t>(m.file))), "Fisier");
  EXPECT_EQ(m.w->MenuOrigItems.values(std::to_string(reinterpret_cast<std::uintptr_t>(m.plain))), "Export");
  // A sub-item with an action is translated through its action: no original of its own.
  EXPECT_EQ(m.w->MenuOrigItems.indexOfName(std::to_string(reinterpret_cast<std::uintptr_t>(m.saveItem))), -1);
  ASSERT_NE(m.w->Botoane(), nullptr);
  EXPECT_EQ(m.w->Botoane()->Count(), 1);
  EXPECT_EQ(m.w->Botoane()->GetButton(0), m.ok);
  // The list remembers each button's enabled state as it was when collected.
  EXPECT_FALSE(m.w->Botoane()->GetEnabled(0));
  // The key reader is installed here too, so a text looked up by mistake would show a "#" instead
  // of its original.
  EXPECT_EQ(m.label->caption(), "Titlu");
  EXPECT_EQ(m.ok->caption(), "&Ok");
  EXPECT_EQ(m.file->caption, "&Fi&sier");
}

TEST(MainWndTranslation, ForeignLanguageReadsEachTextByItsKeyAndProperty) {
  Lang en("EN");
  MenuWnd m;
  m.w->SolveComponents(true, nullptr);
  // Property 1 is the caption and 2 the hint; a component is looked up by its name.
  EXPECT_EQ(m.label->caption(), "LTitle#1");
  EXPECT_EQ(m.ok->caption(), "BOk#1");
  EXPECT_EQ(m.ok->hint(), "BOk#2");
  EXPECT_EQ(m.save->caption(), "ASave#1");
  // A menu item has no component name, so its key is "Item." followed by its original caption
  // without ampersands.
  EXPECT_EQ(m.file->caption, "Item.Fisier#1");
  EXPECT_EQ(m.plain->caption, "Item.Export#1");
  // An item with an action is left to its action, whatever the order the two are translated in.
  EXPECT_EQ(m.saveItem->caption, "Sal&vare");
  EXPECT_EQ(m.w->GetCaptionFromAction(m.save, "implicit"), "ASave#1");
  // The button is no action, so the default comes back even though the button has a translated
  // caption of its own.
  EXPECT_EQ(m.w->GetCaptionFromAction(m.ok, "implicit"), "implicit");
}

TEST(MainWndTranslation, OneComponentAloneAndButtonsCollectedOnce) {
  Lang en("EN");
  MenuWnd m;
  // With false and a component, only that component is translated; the button keeps its text.
  m.w->SolveComponents(false, m.label);
  EXPECT_EQ(m.label->caption(), "LTitle#1");
  EXPECT_EQ(m.ok->caption(), "&Ok");
  m.w->GetButtons();
  // The second call must not list the same button again.
  m.w->GetButtons();
  EXPECT_EQ(m.w->Botoane()->Count(), 1);
  EXPECT_FALSE(m.w->PrimaData);
}

// ---- PostgreSQL test captions -----------------------------------------------------------------------------------

class NamedActionsWnd : public TKalvMainWnd {
public:
  using TKalvMainWnd::TKalvMainWnd;
  // Actions are owned by the window and found by component name; a component that is no action
  // gives null, as does an unknown name.
  ui::Action* GetActionByName(const std::string& n) override {
    return dynamic_cast<ui::Action*>(findComponent(n));
  }
  // Takes the first action with the tag, in the order in which the components were created.
  ui::Action* GetActionByTag(int t) override {
    for (auto* c : componentList())
      if (auto* a = dynamic_cast<ui::Action*>(c); a && a->tag() == t) return a;
    return nullptr;
  }
};

struct PGWnd {
  bool savedMode = g_PGTestMode;
  std::string savedFolder = g_PGActionsFolder;
  std::string folder;
  std::unique_ptr<NamedActionsWnd> w;
  ui::Action *a1, *a2, *a3;
  explicit PGWnd(TKalvModuleKind k) {
    folder = kvz::testing::scratchDir("mainwindow_pg");
    // Tests of this group share one scratch folder, so lists left by an earlier test are removed;
    // otherwise they would rename captions in a test that expects none.
    std::filesystem::remove(folder + "PGActions.txt");
    std::filesystem::remove(folder + "PGActionsLST.txt");
    g_PGTestMode = true;
    g_PGActionsFolder = folder;
    w = std::make_unique<NamedActionsWnd>(nullptr, k);
    w->MainActionManager = new ui::ActionManager(w.get());
    a1 = NewAction("AOpen", "Deschide...", 7);
    a2 = NewAction("AList", "Lista", 8);
    a3 = NewAction("AGo", "Start", 9);
  }
  ui::Action* NewAction(const std::string& n, const std::string& c, int tag) {
    auto* a = new ui::Action(w.get());
    a->setName(n);
    a->setCaption(c);
    a->setTag(tag);
    // Starts disabled, so a later enabled state can only come from the code under test.
    a->setEnabled(false);
    return a;
  }
  // The stream is a temporary that closes at the end of the statement, so the list is complete on
  // disk before it is read.
  void List(const std::string& file, const std::string& text) { std::ofstream(folder + file) << text; }
  ~PGWnd() {
    g_PGTestMode = savedMode;
    g_PGActionsFolder = savedFolder;
  }
};

TEST(MainWndPGCaptions, EveryActionMarkedEnabledAndDotsCut) {
  PGWnd p(mDate);
  p.w->RezolvaActiuniPG();
  EXPECT_EQ(p.a1->caption(), "???.Deschide");
  EXPECT_EQ(p.a2->caption(), "???.Lista");
  EXPECT_TRUE(p.a1->enabled());
  p.w->RezolvaActiuniPG();  // the old mark goes before the new one is put
  EXPECT_EQ(p.a1->caption(), "???.Deschide");
  EXPECT_EQ(p.a2->caption(), "???.Lista");
}

TEST(MainWndPGCaptions, ListFileRenamesByNameAroundTheUnmarkedCaption) {
  PGWnd p(mDate);
  // The lines cover a full entry with a Windows line end, one without an opening bracket, and one
  // naming an action that does not exist, which is passed over.
  p.List("PGActions.txt", "OK: [AOpen] (tested)\r\nAList]*\n[Nobody]x\n");
  p.w->RezolvaActiuniPG();
  // The prefix and suffix from the line are put around the caption without its mark and dots: "OK:
  // " + "Deschide" + " (tested)".
  EXPECT_EQ(p.a1->caption(), "OK: Deschide (tested)");
  EXPECT_EQ(p.a2->caption(), "Lista*");  // no "[": the key runs from the line's start
  EXPECT_EQ(p.a3->caption(), "???.Start");
}

TEST(MainWndPGCaptions, ListKindFindsByTagAndIgnoresKeysThatAreNoNumbers) {
  PGWnd p(mListe);
  // A list window has its own file and its keys are tags. "9x" must not be read as 9, so the
  // action with tag 9 keeps its mark.
  p.List("PGActionsLST.txt", "<[8]>\n[9x]!\n");
  p.w->RezolvaActiuniPG();
  EXPECT_EQ(p.a2->caption(), "<Lista>");
  EXPECT_EQ(p.a3->caption(), "???.Start");
}

TEST(MainWndPGCaptions, NothingOutsideTestMode) {
  PGWnd p(mDate);
  // The mode is read when the captions are resolved, so switching it off after the window was
  // built is enough.
  g_PGTestMode = false;
  p.w->RezolvaActiuniPG();
  EXPECT_EQ(p.a1->caption(), "Deschide...");
  EXPECT_FALSE(p.a1->enabled());
}

TEST(MainWndPGCaptions, ListLineParts) {
  // The prefix ends at the opening bracket and the key at the first closing one after it. What
  // follows is suffix, even with another bracket in it: "x[K]y]z" gives x, K and "y]z". A missing
  // bracket leaves its side empty.
  struct Case {
    const char* line;
    const char* prefix;
    const char* key;
    const char* suffix;
  } cases[] = {
      {"a[K]b", "a", "K", "b"}, {"K]b", "", "K", "b"}, {"[K", "", "K", ""}, {"x[K]y]z", "x", "K", "y]z"},
  };
  for (const auto& c : cases) {
    const TPGActionLine l = ParsePGActionLine(c.line);
    EXPECT_EQ(l.Prefix, c.prefix) << c.line;
    EXPECT_EQ(l.Key, c.key) << c.line;
    EXPECT_EQ(l.Suffix, c.suffix) << c.line;
  }
}

// ---- menu tree --------------------------------------------------------------------------------------------------

TEST(MainWndMenuTree, PagesItemsAndActionsWithoutFirstAmpersand) {
  Lang ro("RO");
  MenuWnd m;
  // Set by hand, because SolveComponents, which would find the manager, is not run here.
  m.w->MainActionManager = m.am;
  auto* pc = new ui::PageControl(m.w.get());
  pc->setParent(m.w.get());
  auto* page = new ui::TabSheet(m.w.get());
  page->setPageControl(pc);
  // The caption holds a letter outside ASCII, which has to be turned to upper case as well for the
  // node's text.
  page->setCaption("Operații");
  m.w->FMenuTabCtrl = pc;
  auto* hidden = m.file->add("Invizibil");
  hidden->visible = false;
  hidden->add("SubInvizibil");

  // Declared after the window and so destroyed before it, which lets it leave its owner in time.
  ui::TreeView tree(m.w.get());
  m.w->MakeMenuTree(&tree);
  ASSERT_EQ(tree.items().rootCount(), 1);
  ui::TreeNode* top = tree.items().root(0);
  EXPECT_EQ(top->text(), "OPERAȚII");
  EXPECT_EQ(tree.selected(), top);
  ASSERT_EQ(top->count(), 1);
  ui::TreeNode* file = top->item(0);
  EXPECT_EQ(file->text(), "Fi&sier");  // the second "&" stays
  ASSERT_EQ(file->count(), 2);        // separator and invisible item go with their sub-items
  EXPECT_EQ(file->item(0)->text(), "Salvare");
  // A node points to the action where the item has one, otherwise to the item itself.
  EXPECT_EQ(file->item(0)->data(), m.save);
  EXPECT_EQ(file->item(1)->text(), "Export");
}

TEST(MainWndMenuTree, LexiconNamesPagesByNumberWithoutTabControl) {
  MenuWnd m;
  m.w->MainActionManager = m.am;
  ui::TreeView tree(m.w.get());
  {
    // Confined to the building of the tree, so the checks below and the teardown run in the normal
    // language again.
    ScopedProgramLanguage english("EN", true);  // translation mode
    m.w->MakeMenuTreeLexicon(&tree);
  }
  ASSERT_GE(tree.items().rootCount(), 1);
  ui::TreeNode* top = tree.items().root(0);
  EXPECT_EQ(top->text(), "Page 0");
  ASSERT_EQ(top->count(), 1);
  EXPECT_EQ(top->item(0)->data(), m.file);
  // In translation mode an item named like its action gets no node of its own.
  ASSERT_EQ(top->item(0)->count(), 1);
  // The item "Sal&vare" and its action "&Salvare" read the same without ampersands, so no node is
  // made for it and Export comes first.
  EXPECT_EQ(top->item(0)->item(0)->text(), "Export");
  EXPECT_EQ(top->item(0)->item(0)->data(), m.plain);
}

// ---- design and menu button -------------------------------------------------------------------------------------

class FakeTree : public TMainWndMenuTree {
public:
  // Static, because the window makes the holder through the factory and also destroys it; the
  // counts must still be readable afterwards.
  static inline int saves = 0, loads = 0, hooks = 0, unhooks = 0;
  static inline TColor color = 0;
  // The fake has no control to show; the window has to cope with null here.
  ui::Control* PMenuTree() override { return nullptr; }
  void SaveTree(int, bool) override { ++saves; }
  void LoadTree(int, bool) override { ++loads; }
  void HookTreeHolder(TKalvMainWnd&) override { ++hooks; }
  void Unhook() override { ++unhooks; }
  void ApplyColors(TColor c) override { color = c; }
};

struct DesignWnd {
  std::unique_ptr<TKalvMainWnd> w = std::make_unique<TKalvMainWnd>(nullptr, mDate);
  TKalvNiceSpeedButton* menu = new TKalvNiceSpeedButton(w.get());
  ui::Panel* status = new ui::Panel(w.get());
  TOptObj* savedOptions = g_Options;
  TOptObj options;
  DesignWnd() {
    g_Options = &options;
    // Every holder the window asks for is a fake one, so no real tree is read or stored. It must
    // be set before ApplyDesign, which may open the tree at once.
    MainWndEnvironment().MakeMenuTreeHolder = [](TKalvMainWnd&) { return std::make_unique<FakeTree>(); };
    FakeTree::saves = FakeTree::loads = FakeTree::hooks = FakeTree::unhooks = 0;
    menu->setParent(w.get());
    status->setParent(w.get());
    status->setHeight(27);
    w->FBMenu = menu;
    w->PStatusBar = status;
  }
  ~DesignWnd() {
    MainWndEnvironment().MakeMenuTreeHolder = nullptr;
    // Put back in the destructor's body, before the options member is destroyed, so the global
    // never points to a dead object.
    g_Options = savedOptions;
  }
};

bool ScreenIsWide() {
  const auto& sc = ui::screen();
  // Height over width up to 0.7 counts as wide: 1920 x 1080 gives 0.56 and is wide, 1280 x 1024
  // gives 0.8 and is not. The width is checked first, which avoids a division by zero.
  return sc.width() > 0 && static_cast<double>(sc.height()) / sc.width() <= 0.7;
}

TEST(MainWndDesign, MenuButtonClicksShowAndHideTheTreeAndStoreTheChoice) {
  DesignWnd d;
  // In the stored choice 1 means hidden and 2 means shown.
  g_Options->TipMenuD = 1;
  d.menu->SetDown(false);
  d.w->ApplyDesign(false);  // wires the button (on a tall screen the tree stays closed)
  d.w->BMenuClick(d.menu);  // what the stored "hidden" means: no tree
  EXPECT_EQ(d.w->MenuTreeHolder, nullptr);
  // Zeroed after the setup, so that the counts below come from the two clicks alone, whatever
  // ApplyDesign did on this screen.
  FakeTree::saves = FakeTree::loads = FakeTree::hooks = FakeTree::unhooks = 0;
  d.menu->click();  // down: the tree is shown
  EXPECT_TRUE(d.menu->Down());
  EXPECT_NE(d.w->MenuTreeHolder, nullptr);
  EXPECT_EQ(FakeTree::hooks, 1);
  EXPECT_EQ(FakeTree::loads, 1);
  // The tree takes the window's own start colour, darkened by 10.
  EXPECT_EQ(FakeTree::color, DarkenColor(DesignObjs[mDate]->StartBkColor, 10));
  EXPECT_EQ(g_Options->TipMenuD, 2);
  d.menu->click();  // up: the tree is saved and hidden
  EXPECT_FALSE(d.menu->Down());
  EXPECT_EQ(d.w->MenuTreeHolder, nullptr);
  EXPECT_EQ(FakeTree::saves, 1);
  EXPECT_EQ(FakeTree::unhooks, 1);
  EXPECT_EQ(g_Options->TipMenuD, 1);
}

TEST(MainWndDesign, ApplyDesignOpensTheStoredTreeOnlyOnAWideScreen) {
  DesignWnd d;
  g_Options->TipMenuD = 2;
  d.w->ApplyDesign(false);
  const auto& sc = ui::screen();
  // On a tall screen the stored choice to show the tree is not followed, so the expected result
  // depends on the screen the test runs on.
  EXPECT_EQ(d.w->MenuTreeHolder != nullptr, ScreenIsWide());
  EXPECT_EQ(d.w->StatusPanelHeight, 27);
  // The status bar stands at the lower end of the background, so its colour is derived from the
  // end colour, not the start one.
  const TColor c = DarkenColor(DesignObjs[mDate]->EndBkColor, 10);
  EXPECT_EQ(static_cast<TColor>(d.status->color()), c);
  EXPECT_EQ(d.w->width(), sc.workAreaRect().right - sc.workAreaRect().left);
}

TEST(MainWndDesign, ClosingWindowSavesAndGivesBackTheTreeAndWritesPendingNotices) {
  const fs::path dir = fs::path(kvz::testing::scratchDir("mainwindow")) / "notices";
  fs::remove_all(dir);
  // The data folder is global; it is reset below, before the checks, so that a failed one cannot
  // leave it changed.
  pf::os::setDataDir(dir.string() + "/");
  std::vector<std::vector<std::string>> pending = {{"ADMIN", "CLIENTI", "NUME", "A", "B", "corectie"}};
  // The window gets a pointer to the test's own list, so it can empty the list after writing it.
  MainWndEnvironment().PendingChangeNotices = [&pending] { return &pending; };
  {
    DesignWnd d;
    d.w->ApplyDesign(false);
    // The button is pressed by hand to open the tree even on a screen where ApplyDesign leaves it
    // closed.
    d.menu->SetDown(true);
    d.w->BMenuClick(d.menu);
    ASSERT_NE(d.w->MenuTreeHolder, nullptr);
    FakeTree::saves = FakeTree::unhooks = 0;
    // Destroyed while the rest of the fixture is alive, so the options and the factory are still
    // in place during the window's closing.
    d.w.reset();
    EXPECT_EQ(FakeTree::saves, 1);
    EXPECT_EQ(FakeTree::unhooks, 1);
  }
  MainWndEnvironment().PendingChangeNotices = nullptr;
  pf::os::setDataDir("");
  // Written notices are taken off the list, which keeps them from being written again by the next
  // window.
  EXPECT_TRUE(pending.empty());
  std::ifstream in(dir / "Mesaje" / "NotifyModifTable.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("'CLIENTI','NUME','A','B','corectie'"), std::string::npos);
}

// Run on a wide screen by the test mainwindow_wide_screen: the tree the user left open stays open and its
// choice stays stored; the one left closed stays closed.
TEST(MainWndDesignWide, ApplyDesignKeepsTheUsersChoice) {
  if (!ScreenIsWide()) GTEST_SKIP() << "needs a wide screen (mainwindow_wide_screen runs it on one)";
  for (const int tip : {2, 1}) {
    DesignWnd d;
    g_Options->TipMenuD = tip;
    d.w->ApplyDesign(false);
    EXPECT_EQ(d.w->MenuTreeHolder != nullptr, tip == 2) << tip;
    EXPECT_EQ(d.menu->Down(), tip == 2) << tip;
    // Applying the design only reads the choice. Opening the tree from code must not be stored as
    // if the user had clicked.
    EXPECT_EQ(g_Options->TipMenuD, tip) << tip;
    EXPECT_EQ(FakeTree::loads, tip == 2 ? 1 : 0) << tip;
  }
}

}  // namespace

namespace {

TEST(MainWndPaint, MinimizedWindowPaintsNoBackground) {
  TDesignObj* p = DesignObjs[mService];
  ASSERT_NE(p, nullptr);
  // The design object is shared by all windows of this kind, so its colours are saved before they
  // are changed.
  const TColor savedStart = p->StartBkColor, savedEnd = p->EndBkColor;
  // Equal start and end colours make the background flat, so a single pixel is enough to recognise
  // it.
  p->StartBkColor = p->EndBkColor = 0x123456;
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(0, 0, 400, 300);
  w->show();
  ui::test::pump();
  auto normal = ui::test::renderToBitmap(*w);
  w->setWindowState(ui::wsMinimized);
  ui::test::pump();
  auto minimized = ui::test::renderToBitmap(*w);
  w->hide();
  ui::test::pump();
  // Restored before the first ASSERT after the change, because a failing ASSERT leaves the
  // function at once.
  p->StartBkColor = savedStart;
  p->EndBkColor = savedEnd;
  ASSERT_TRUE(normal && minimized);
  EXPECT_EQ(ui::test::pixel(*normal, 200, 150), 0x123456);
  // The picture must be large enough to hold the point (200, 150) before its pixel is read.
  ASSERT_GT(minimized->width(), 200);
  ASSERT_GT(minimized->height(), 150);
  EXPECT_NE(ui::test::pixel(*minimized, 200, 150), 0x123456);
}

}  // namespace

namespace {

struct BandWnd {
  std::unique_ptr<TKalvMainWnd> w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  bool selectable = true;
  std::vector<pf::rtl::Rect> selections;
  BandWnd() {
    // The board is replaced by two hooks: one says whether a band may start, the other records
    // each rectangle it is given. Both capture this fixture, so the destructor has to clear them.
    MainWndEnvironment().BoardSelectable = [this](TKalvMainWnd&) { return selectable; };
    MainWndEnvironment().SelectBoardItems = [this](TKalvMainWnd&, const pf::rtl::Rect& r) { selections.push_back(r); };
    w->setBounds(0, 0, 600, 400);
    w->show();
    ui::test::pump();
  }
  ~BandWnd() {
    MainWndEnvironment().BoardSelectable = nullptr;
    MainWndEnvironment().SelectBoardItems = nullptr;
    w->hide();
    ui::test::pump();
  }
  int shapes() const {
    int n = 0;
    // The band on screen is a TKalvResizeCursor owned by the window, so counting those components
    // tells whether one is alive.
    for (auto* c : w->componentList()) n += dynamic_cast<TKalvResizeCursor*>(c) != nullptr;
    return n;
  }
};

TEST(MainWndBand, DragSelectsTheBoardItemsInsideTheBandWhicheverWayItGoes) {
  struct Case {
    pf::rtl::Point from, to;
    pf::rtl::Rect band;
  } cases[] = {
      {{50, 60}, {150, 100}, {50, 60, 150, 100}},
      {{150, 100}, {50, 60}, {50, 60, 150, 100}},  // dragged up and left
  };
  for (const auto& c : cases) {
    BandWnd b;
    ui::test::press(*b.w, c.from);
    // The shape exists from the press to the release, even before the mouse has moved.
    EXPECT_EQ(b.shapes(), 1);
    ui::test::moveMouse(*b.w, c.to, ui::ssLeft);
    ui::test::release(*b.w, c.to);
    EXPECT_EQ(b.shapes(), 0);
    ASSERT_EQ(b.selections.size(), 1u);
    // The rectangle arrives with left below right and top below bottom whichever way the mouse
    // went, so the receiver need not sort the corners.
    EXPECT_EQ(b.selections[0], c.band);
  }
}

TEST(MainWndBand, NoBandWithoutASelectableBoardOrWithTheRightButton) {
  BandWnd b;
  b.selectable = false;
  ui::test::click(*b.w, {50, 50});
  // Selectable again, so the second click can fail only because of the button.
  b.selectable = true;
  ui::test::click(*b.w, {50, 50}, ui::mbRight);
  EXPECT_TRUE(b.selections.empty());
  EXPECT_EQ(b.shapes(), 0);
}

}  // namespace

namespace {

TEST(MainWndBand, TheSecondPressOfADoubleClickStartsNoBand) {
  BandWnd b;
  // Even a click without movement hands over one rectangle, so the number of selections tells how
  // many bands were started.
  ui::test::dblClick(*b.w, {80, 80});
  EXPECT_EQ(b.selections.size(), 1u);  // the first click of the pair selects; the second press does not
  EXPECT_EQ(b.shapes(), 0);
  ui::test::click(*b.w, {80, 80});  // the next plain click starts a band again
  EXPECT_EQ(b.selections.size(), 2u);
}

}  // namespace
