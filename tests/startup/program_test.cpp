// A framework program started in English without the translation-mode marker, driven by real keys and clicks:
// the recorder's keys reach the data-editing form from a focused edit, one Enter in a filter cell filters the
// rows, a right press on the menu bar is the bar's own, a double click on a menu tree leaf runs its action, the
// board's colour button opens the framework's picker and its "Save as" and "Open" ask through the file dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answering_message_host.h"
#include "board_window.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "dialogs/KalvListDlg.h"
#include "forms/KalvActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvEditMiniFilter.h"
#include "mainwindow/ActiveBrd.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTreeHolder.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/memtable.h"
#include "pf/os/folders.h"
#include "pf/ui/actions.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslateControl.h"
#include "test_output.h"
#include "theme/SelColor.h"
#include "program_message_host.h"

using namespace kvz;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

std::string OutDir() { return kvz::testing::testOutputDir("startup"); }

TEST(StartUp, EnglishWithoutTheMarkerIsNoTranslationMode) {
  EXPECT_EQ(g_Language, "EN");
  EXPECT_TRUE(g_TranslationOn);
  EXPECT_FALSE(TranslationMode());
}

// ---------------------------------------------------------------------------------------------------------------
// The recorder's keys from a focused edit

class ProgForm : public TKalvDBEditForm {
public:
  explicit ProgForm(pf::rtl::Component* owner) : TKalvDBEditForm(owner) {
    setName("FrmProg");
    setBorderStyle(ui::bsSizeable);
    setBounds(100, 100, 520, 300);
  }
  std::string className() const override { return "ProgForm"; }
  void Build() {
    loaded();
    SetCaption("Program test");
    Table = new pf::db::MemTable(this);
    Table->fieldDefs().add("Nume", pf::db::ftString, 40);
    Table->createDataSet();
    MainSource()->setDataSet(Table);
    Edit = new TKalvActiveEdit(this);
    Edit->setName("ENume");
    Edit->setParent(this);
    Edit->setBounds(20, 60, 300, 21);
  }
  pf::db::MemTable* Table = nullptr;
  TKalvActiveEdit* Edit = nullptr;
};

TEST(Keys, F7InAFocusedEditStartsRecordingAndF8RecordsThatEdit) {
  auto* f = new ProgForm(nullptr);
  std::unique_ptr<ProgForm> keep(f);
  f->Build();
  f->show();
  f->Edit->setFocus();
  ui::test::pump(5);
  ASSERT_TRUE(f->Edit->focused());
  // F7: the steps editor opens before a new recording; OK starts it.
  ui::test::onNextModal([](ui::Form& m) { m.setModalResult(ui::mrOk); });
  ui::test::key(*f->Edit, ui::VK_F7);
  ui::test::clearModalScripts();
  ASSERT_TRUE(f->KV_RecordMODE);
  // F8: the action list for the focused edit; its third line records the edit with its value.
  f->Edit->setText("Ionescu");
  std::vector<std::string> offered;
  ui::test::onNextModal([&](ui::Form& m) {
    auto* lf = dynamic_cast<TKalvListDialogFrm*>(&m);
    if (!lf) {
      m.setModalResult(ui::mrCancel);
      return;
    }
    for (int r = 0; r < lf->Grid->rowCount(); ++r) offered.push_back(lf->Grid->cells(1, r));
    lf->Grid->setRow(2);
    ui::test::key(*lf->Grid, ui::VK_RETURN);
  });
  ui::test::key(*f->Edit, ui::VK_F8);
  ui::test::clearModalScripts();
  ASSERT_GE(offered.size(), 3u);
  EXPECT_EQ(offered[1], "Editare");
  // F7 again ends the recording and saves the steps; the user leaves the editor shown afterwards and, asked
  // about the changes in it, says Yes.
  ui::test::onNextModal([](ui::Form& m) { m.setModalResult(ui::mrCancel); });
  ui::test::onNextModal([](ui::Form& m) { m.setModalResult(ui::mrYes); });
  ui::test::key(*f->Edit, ui::VK_F7);
  ui::test::clearModalScripts();
  EXPECT_FALSE(f->KV_RecordMODE);
  std::vector<TStepRow> rows;
  for (const auto& e : fs::recursive_directory_iterator(pf::os::dataDir()))
    if (e.path().filename() == "Default.FDS" && e.path().string().find("FrmProg") != std::string::npos)
      rows = ReadStepsFile(e.path().string());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "ENume");
  EXPECT_EQ(rows[0].Value, "Ionescu");
  f->hide();
}

// ---------------------------------------------------------------------------------------------------------------
// One Enter in a filter cell

struct FilteredList {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource source;
  TKalvDBGrid* grid = nullptr;
  TKalvStringGrid* row = nullptr;
  FilteredList() {
    form->setName("FrmLista");
    form->setBorderStyle(ui::bsNone);
    form->setBounds(0, 0, 560, 360);
    table.fieldDefs().add("COD", pf::db::ftInteger);
    table.fieldDefs().add("ZONA", pf::db::ftString, 20);
    table.createDataSet();
    static const char* zones[] = {"Nord", "Sud", "Est", "Vest", "Nord-Vest"};
    for (int i = 1; i <= 40; ++i) table.appendRecord({i, std::string(zones[i % 5])});
    table.first();
    source.setDataSet(&table);
    grid = new TKalvDBGrid(form.get());
    grid->setName("Grid1");
    grid->setParent(form.get());
    grid->setBounds(0, 30, 540, 320);
    grid->setDataSource(&source);
    row = new TKalvStringGrid(form.get());
    row->setName("SGFilter");
    row->setParent(form.get());
    row->setBounds(0, 0, 540, 26);
    row->setRowCount(1);
    row->setFixedRows(0);
    // As the list forms make it: the cells always edited in place.
    row->setOptions(ui::goFixedVertLine | ui::goVertLine | ui::goEditing | ui::goAlwaysShowEditor | ui::goTabs);
    grid->SetUseFilter(true);
    grid->SetFilterGrid(row);
    grid->InitFilter();
    grid->Column(0)->DataType = fkNumber;
    grid->Column(1)->DataType = fkText;
    form->show();
    ui::test::pump(10);
  }
  int Count() {
    int n = 0;
    for (table.first(); !table.eof(); table.next()) ++n;
    table.first();
    return n;
  }
};

TEST(Keys, NordAndOneEnterInAFilterCellFilterTheRows) {
  FilteredList l;
  ASSERT_EQ(l.Count(), 40);
  // A click into the ZONA cell, then the keys where the focus is: the cell's editor.
  ui::test::click(*l.row, l.row->cellRect(2, 0).center());
  ASSERT_EQ(l.row->col(), 2);
  for (char ch : std::string("nord")) ui::test::typeText(*l.form->activeControl(), std::string(1, ch));
  ui::test::key(*l.form->activeControl(), ui::VK_RETURN);
  EXPECT_EQ(l.row->cells(2, 0), "nord");
  EXPECT_EQ(l.Count(), 16);  // "Nord" and "Nord-Vest"
  ui::test::pump(10);
  auto bmp = ui::test::renderToBitmap(*l.form);
  EXPECT_TRUE(ui::test::savePng(*bmp, OutDir() + "/filtered_list.png"));
}

// ---------------------------------------------------------------------------------------------------------------
// The menu bar without translation mode

TEST(Mouse, ARightPressOnTheMenuBarIsTheBarsOwnWithoutTheMarker) {
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 700, 420);
  auto* am = new ui::ActionManager(&w);
  auto& bar = am->addActionBar();
  auto* a = new ui::Action(&w);
  a->setCaption("Parteneri");
  bar.add("&Fisiere")->add("Parteneri", a);
  auto* menu = new TKalvActionMainMenuBar(&w);
  menu->setParent(&w);
  menu->setBounds(0, 40, 400, 24);
  menu->setActionManager(am, 0);
  // The translator's menu tree would open as a modal form.
  int translated = 0;
  ui::test::onNextModal([&](ui::Form& f) {
    ++translated;
    f.setModalResult(ui::mrCancel);
  });
  w.show();
  ui::test::pump(5);
  const auto c = menu->buttons(0)->boundsRect().center();
  ui::test::press(*menu, c, ui::mbRight);
  ui::test::release(*menu, c, ui::mbRight);
  ui::test::pump(5);
  ui::test::clearModalScripts();
  EXPECT_EQ(translated, 0);
  menu->closeMenus();
  w.hide();
}

TEST(Mouse, ADoubleClickOnAMenuTreeLeafRunsItsActionWithoutTheMarker) {
  std::unique_ptr<ui::Form> owner = std::make_unique<ui::Form>(nullptr);
  owner->setBounds(0, 0, 600, 500);
  std::unique_ptr<TTreeHolder> h(TTreeHolder::Build(owner.get()));
  auto* act = new ui::Action(owner.get());
  int runs = 0;
  act->onExecute = [&](pf::rtl::Component*) { ++runs; };
  auto& n = h->MenuTree->items();
  ui::TreeNode* docs = n.add(nullptr, "DOCUMENTE");
  ui::TreeNode* leaf = n.addChildObject(docs, "Facturi", act);
  owner->show();
  h->setBounds(0, 0, 300, 400);
  h->show();
  docs->expand(true);
  ui::test::pump(10);
  const pf::rtl::Rect r = leaf->displayRect(true);
  ASSERT_FALSE(r.isEmpty());
  ui::test::dblClick(*h->MenuTree, r.center());
  EXPECT_EQ(runs, 1);
  h->hide();
}

// ---------------------------------------------------------------------------------------------------------------
// The board

struct BoardWindow : TBoardWindow {
  BoardWindow() : TBoardWindow(false) { b->EditLevelDEXECUTE(); }
  TKalvGraph* add(int l, int t) {
    ui::inputState().cursorPos = f->clientToScreen({l, t});
    b->ADDNODEXECUTE();
    TKalvGraph* g = b->LastIcon();
    g->setBounds(l, t, 120, 40);
    return g;
  }
};

TEST(Board, TheColourButtonOpensTheFrameworkPickerAndKeepsTheColour) {
  BoardWindow w;
  TKalvGraph* g = w.add(40, 40);
  w.b->RunInspector();
  TFrmActiveBrd* p = w.b->PropertyForm();
  ASSERT_NE(p, nullptr);
  ui::test::pump(5);
  bool picker = false;
  ui::test::onNextModal([&](ui::Form& m) {
    auto* sc = dynamic_cast<TESelColor*>(&m);
    picker = sc != nullptr;
    if (!sc) {
      m.setModalResult(ui::mrCancel);
      return;
    }
    auto bmp = ui::test::renderToBitmap(m);
    EXPECT_TRUE(ui::test::savePng(*bmp, OutDir() + "/picker_from_the_board.png"));
    sc->Culoare = 0x2060C0;
    m.setModalResult(ui::mrOk);
  });
  ui::test::click(*p->eColor, ui::test::centre(*p->eColor));
  ui::test::clearModalScripts();
  EXPECT_TRUE(picker);
  EXPECT_EQ(g->EnabledColor, 0x2060C0);
  EXPECT_EQ(p->eColor->color(), 0x2060C0);
  p->close();
}

TEST(Board, SaveAsAndOpenAskThroughTheFileDialogs) {
  BoardWindow w;
  w.add(40, 40);
  w.add(200, 40);
  const std::string file = pf::os::dataDir() + "plan_nou.ABO";
  {
    ui::ScriptedDialogs s;
    s.chooseFile(file);
    // The user reads "save the board?" and answers Yes.
    kvz::testing::AnsweringMessageHost host;
    SetKalvMessageHost(&host);
    w.b->SaveDivuviRavevExecute();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    EXPECT_EQ(host.shown.size(), 1u);
    ASSERT_GE(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].kind, ui::ScriptedDialogs::Kind::File);
    EXPECT_EQ(w.b->CfgName(), file);
  }
  EXPECT_TRUE(fs::exists(file));
  BoardWindow other;
  {
    ui::ScriptedDialogs s;
    s.chooseFile(file);
    other.b->LoadDivuviRavevExecute();
    ASSERT_EQ(s.shown().size(), 1u);
  }
  EXPECT_EQ(other.b->CfgName(), file);
}

}  // namespace
