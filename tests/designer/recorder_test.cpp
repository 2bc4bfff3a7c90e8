// The macro recorder: steps files, recording with F7/F8 and the right press, replay to the same end state, the
// steps editor and the wizard rendered, and the test-script export.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "designer/KalvAccelPanel.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "grid/KalvDBGrids.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "pf/db/field.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/messages.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "program_message_host.h"
#include "message_boxes.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using namespace kvz;

namespace {

std::string outDir() { return kvz::testing::testOutputDir("designer"); }

void savePng(ui::Control& c, const std::string& name) {
  auto bmp = t::renderToBitmap(c);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(t::savePng(*bmp, outDir() + "/" + name + ".png"));
}

// ---------------------------------------------------------------------------------------------------------------
// Steps files

// ---------------------------------------------------------------------------------------------------------------
// A test form with a real control of each recordable kind that exists, BaseDS over a memory table.

class RecForm : public TKalvDBEditForm {
public:
  explicit RecForm(pf::rtl::Component* owner) : TKalvDBEditForm(owner) {
    setName("FrmRec");
    setBorderStyle(ui::bsSizeable);
    setBounds(100, 100, 620, 420);
  }
  std::string className() const override { return "RecForm"; }
  void Build() {
    loaded();
    SetCaption("Inregistrare test");
    Table = new pf::db::MemTable(this);
    Table->fieldDefs().add("Nume", pf::db::ftString, 40);
    Table->fieldDefs().add("Bifa", pf::db::ftInteger);
    Table->fieldDefs().add("Optiune", pf::db::ftInteger);
    Table->fieldDefs().add("Alegere", pf::db::ftInteger);
    Table->createDataSet();
    MainSource()->setDataSet(Table);
    Edit = new TKalvActiveEdit(this);
    Edit->setName("ENume");
    Edit->setParent(this);
    Edit->setBounds(20, 60, 300, 21);
    Check = new TKalvActiveCheckBox(this);
    Check->setName("CBifa");
    Check->setParent(this);
    Check->setBounds(20, 95, 200, 21);
    Check->setCaption("&Bifa");
    Radio = new TKalvRadioGroup(this);
    Radio->setName("ROptiune");
    Radio->setParent(this);
    Radio->setBounds(20, 125, 200, 80);
    Radio->setCaption("Optiune");
    pf::rtl::StringList items;
    items.add("Unu");
    items.add("Doi");
    Radio->SetItems(items);
    Combo = new TKalvActiveCombo(this);
    Combo->setName("CAlegere");
    Combo->setParent(this);
    Combo->setBounds(20, 215, 200, 21);
    for (const char* s : {"A", "B", "C"}) Combo->items().add(s);
    Pages = new ui::PageControl(this);
    Pages->setName("Pagini");
    Pages->setParent(this);
    Pages->setBounds(340, 60, 250, 150);
    for (const char* n : {"TabUnu", "TabDoi"}) {
      auto* s = new ui::TabSheet(this);
      s->setName(n);
      s->setCaption(n);
      s->setPageControl(Pages);
    }
    Pages->setActivePageIndex(0);
    Post = new TKalvButton(this);
    Post->setName("BPost");
    Post->setParent(this);
    Post->setBounds(20, 260, 120, 30);
    Post->setCaption("&Posteaza");
    Post->onClick = [this](pf::rtl::Component*) {
      ++Clicks;
      if (Raise) throw std::runtime_error("click failed");
      Table->appendRecord({pf::rtl::Value(Edit->text()), pf::rtl::Value(Check->Checked() ? 1 : 0),
                           pf::rtl::Value(Radio->ItemIndex()), pf::rtl::Value(Combo->itemIndex())});
    };
  }
  pf::db::MemTable* Table = nullptr;
  TKalvActiveEdit* Edit = nullptr;
  TKalvActiveCheckBox* Check = nullptr;
  TKalvRadioGroup* Radio = nullptr;
  TKalvActiveCombo* Combo = nullptr;
  ui::PageControl* Pages = nullptr;
  TKalvButton* Post = nullptr;
  int Clicks = 0;
  bool Raise = false;
};

struct Snapshot {
  std::vector<std::string> rows;
  std::string edit;
  bool check;
  int radio, combo;
  std::string page;
  int clicks;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(RecForm& f) {
  Snapshot s;
  for (f.Table->first(); !f.Table->eof(); f.Table->next()) {
    std::string r;
    for (int i = 0; i < f.Table->fieldCount(); ++i) r += f.Table->fields(i)->asString() + "|";
    s.rows.push_back(r);
  }
  s.edit = f.Edit->text();
  s.check = f.Check->Checked();
  s.radio = f.Radio->ItemIndex();
  s.combo = f.Combo->itemIndex();
  s.page = f.Pages->activePage() ? f.Pages->activePage()->name() : "";
  s.clicks = f.Clicks;
  return s;
}

// A key goes where the user's key goes: to the control of the form that has the focus.
void PressKey(ui::Form& f, int vk) {
  ui::WinControl* focus = f.activeControl();
  t::key(focus ? *focus : f, vk);
}

struct Recorder : ::testing::Test {
  void SetUp() override {
    InitGlobals();
    g_SettingsFolder = folder.path();
    SetKalvMessageHost(&host);
    RecorderHooks().StepsEditor = [this](bool Before, std::string&, std::string&) {
      editorCalls.push_back(Before);
      return Before ? ui::mrOk : ui::mrCancel;
    };
    RecorderHooks().ChooseAction = [this](const std::vector<std::string>& Lines, ui::Control* At) {
      offered.push_back(Lines);
      offeredAt.push_back(At ? At->name() : "?");
      if (answers.empty()) return -1;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
  }
  void TearDown() override {
    RecorderHooks() = {};
    g_SettingsFolder.clear();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
  RecForm* NewForm() {
    auto* f = new RecForm(nullptr);
    f->Build();
    f->show();
    return f;
  }
  void Rec(RecForm& f, ui::WinControl* c, int answer) {
    answers.push_back(answer);
    f.setActiveControl(c);
    EXPECT_EQ(f.activeControl(), c) << c->name();
    const std::size_t before = offered.size();
    PressKey(f, ui::VK_F8);
    EXPECT_EQ(offered.size(), before + 1) << c->name();
  }
  // Records the whole form: values set, then one step per control.
  void RecordAll(RecForm& f) {
    f.Edit->setText("ABC");
    f.Check->SetChecked(true);
    f.Radio->SetItemIndex(1);
    f.Combo->setItemIndex(2);
    f.Pages->setActivePageIndex(1);
    PressKey(f, ui::VK_F7);
    ASSERT_TRUE(f.KV_RecordMODE);
    savePng(f, "record_mode");
    Rec(f, f.Edit, 2);   // "Valoare implicita"
    Rec(f, f.Check, 2);  // "Valoare implicita"
    // The radio group through the right press at its centre.
    answers.push_back(2);
    const pf::rtl::Point p = f.Radio->clientToScreen(pf::rtl::Point(f.Radio->width() / 2, f.Radio->height() / 2));
    f.perform(WM_KALV_RIGHTCLICK, p.x, p.y);
    Rec(f, f.Combo, 2);
    Rec(f, f.Pages, 1);  // "Pagina curenta"
    Rec(f, f.Post, 1);   // "Click"
    PressKey(f, ui::VK_F7);
    EXPECT_FALSE(f.KV_RecordMODE);
  }
  // Answers the next n wizards with "Continua" (or the given button).
  void AnswerWizards(int n, std::vector<std::string> buttons = {}) {
    for (int i = 0; i < n; ++i) {
      const std::string b = i < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(i)] : "BNext";
      t::onNextModal([this, b](ui::Form& m) {
        ++wizards;
        if (wizards == 1)
          if (auto* owner = dynamic_cast<ui::Control*>(m.owner())) savePng(*owner, "play_mode");
        if (b == "Esc") {
          PressKey(m, ui::VK_ESCAPE);
          return;
        }
        if (auto* btn = dynamic_cast<ui::Button*>(m.findComponent(b))) btn->click();
      });
    }
  }
  kvz::testing::AnsweringMessageHost host;
  TempProgramFolder folder;
  std::deque<int> answers;
  std::vector<std::vector<std::string>> offered;
  std::vector<std::string> offeredAt;
  std::vector<bool> editorCalls;
  int wizards = 0;
};

TEST_F(Recorder, RecordingWritesOrderedStepsBesideTheProgram) {
  std::unique_ptr<RecForm> f(NewForm());
  RecordAll(*f);
  const std::string file = folder.path() + "Accel/FrmRec_Inregistraretest/Default.FDS";
  ASSERT_TRUE(std::filesystem::exists(file)) << file << " offered " << offered.size() << " " << (offeredAt.size() > 2 ? offeredAt[2] : "");
  const auto rows = ReadStepsFile(file);
  std::string at;
  for (auto& a : offeredAt) at += a + ",";
  ASSERT_EQ(rows.size(), 6u) << at;
  const std::vector<TStepRow> want = {
      {10, "ENume", recEdit, "", "ABC", 1, 0},         {20, "CBifa", recCheckbox, "Bifa", "1", 1, 0},
      {30, "ROptiune", recRadio, "Optiune", "1", 1, 0}, {40, "CAlegere", recCombobox, "", "2", 1, 0},
      {50, "Pagini", recTab, "Pagini", "TabDoi", 0, 0}, {60, "BPost", recButton, "Posteaza", "", 0, 0},
  };
  EXPECT_EQ(rows, want);
  EXPECT_EQ(offered[0], (std::vector<std::string>{"...cancel...", "Editare", "Valoare implicita",
                                                  "Valoare implicita; Urmeaza editare"}));
  EXPECT_EQ(offered[5], (std::vector<std::string>{"...cancel...", "Click", "Click; Urmeaza alegere"}));
  EXPECT_EQ(editorCalls, (std::vector<bool>{true, false}));
}

TEST_F(Recorder, ReplayInAFreshFormReachesTheRecordedEndState) {
  Snapshot recorded;
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
    f->Post->click();
    recorded = Take(*f);
  }
  std::unique_ptr<RecForm> g(NewForm());
  ui::WinControl* parentBefore = g->Edit->parent();
  const pf::rtl::Rect editBounds = g->Edit->boundsRect();
  AnswerWizards(4);
  PressKey(*g, ui::VK_F8);
  t::pump();
  EXPECT_EQ(wizards, 4);
  Snapshot replayed = Take(*g);
  recorded.clicks = 1;
  EXPECT_EQ(replayed, recorded);
  EXPECT_EQ(g->Edit->parent(), parentBefore);
  EXPECT_EQ(g->Edit->boundsRect(), editBounds);
  EXPECT_FALSE(g->KV_PlayMODE);
  EXPECT_FALSE(g->KV_RecordMODE);
}

TEST_F(Recorder, ReplayVariants) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
  }
  struct Case {
    const char* what;
    std::vector<std::string> buttons;
    int wizards;
    int clicks;
  } cases[] = {
      // "Inapoi" on the third step shows the second again: five wizards in all.
      {"back on step 3", {"BNext", "BNext", "BBack", "BNext", "BNext", "BNext"}, 6, 1},
      {"stop on step 2", {"BNext", "BStop"}, 2, 0},
      {"esc goes on", {"Esc", "Esc", "Esc", "Esc"}, 4, 1},
  };
  for (const auto& c : cases) {
    wizards = 0;
    std::unique_ptr<RecForm> g(NewForm());
    ui::WinControl* parentBefore = g->Check->parent();
    AnswerWizards(c.wizards, c.buttons);
    PressKey(*g, ui::VK_F8);
    t::pump();
    EXPECT_EQ(wizards, c.wizards) << c.what;
    EXPECT_EQ(g->Clicks, c.clicks) << c.what;
    EXPECT_EQ(g->Check->parent(), parentBefore) << c.what;
    EXPECT_FALSE(g->KV_PlayMODE) << c.what;
  }
}

TEST_F(Recorder, RemovedControlIsPassedOverAndAClickThatRaisesEndsPlay) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
  }
  {
    std::unique_ptr<RecForm> g(NewForm());
    delete g->Check;
    g->Check = new TKalvActiveCheckBox(g.get());  // nameless: the step's control is gone
    AnswerWizards(3);
    PressKey(*g, ui::VK_F8);
    t::pump();
    EXPECT_EQ(wizards, 3);
    EXPECT_EQ(g->Clicks, 1);
  }
  {
    wizards = 0;
    std::unique_ptr<RecForm> g(NewForm());
    g->Raise = true;
    AnswerWizards(4);
    EXPECT_ANY_THROW(g->HandleRecorderKey(ui::VK_F8, 0));
    EXPECT_FALSE(g->KV_PlayMODE);
    EXPECT_FALSE(g->RecPanel->visible());
  }
}

TEST_F(Recorder, DamagedStepsFileIsReportedAndLeftAlone) {
  const std::string dir = folder.path() + "Accel/FrmRec_Inregistraretest/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "Default.FDS") << "garbage";
  std::unique_ptr<RecForm> g(NewForm());
  PressKey(*g, ui::VK_F8);
  EXPECT_FALSE(g->KV_PlayMODE);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Default.FDS"), std::string::npos);
  std::ifstream in(dir + "Default.FDS");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage");
}

TEST_F(Recorder, HidingWhileRecordingKeepsTheSteps) {
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  Rec(*f, f->Edit, 1);
  f->hide();
  EXPECT_FALSE(f->KV_RecordMODE);
  const auto rows = ReadStepsFile(folder.path() + "Accel/FrmRec_Inregistraretest/Default.FDS");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "ENume");
  // Only the editor before the recording was shown.
  EXPECT_EQ(editorCalls, (std::vector<bool>{true}));
}

TEST_F(Recorder, NoRecorderTagIgnoresTheKeys) {
  std::unique_ptr<RecForm> f(NewForm());
  f->setTag(KalvNoRecorderTag);
  EXPECT_FALSE(f->HandleRecorderKey(ui::VK_F7, 0));
  EXPECT_FALSE(f->HandleRecorderKey(ui::VK_F8, 0));
  EXPECT_TRUE(editorCalls.empty());
}

TEST_F(Recorder, EditorAndWizardRender) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
  }
  const std::string path = folder.path() + "Accel/FrmRec_Inregistraretest/";
  std::unique_ptr<TKalvMemoEditFrm> ed(TKalvMemoEditFrm::Build(false, path, "Default"));
  ed->show();
  EXPECT_EQ(ed->CD->recordCount(), 6);
  EXPECT_EQ(ed->BOpen->caption(), "Wizzard=Default");
  savePng(*ed, "steps_editor");
  ed->ToggleFlag("IsModify");
  EXPECT_EQ(ed->CD->fieldByName("IsModify").asInteger(), 1);
  // The steps are rows of the grid; the edit button of an IsModify cell toggles it back.
  ASSERT_NE(ed->Grid, nullptr);
  EXPECT_EQ(ed->Grid->DataSet(), ed->CD);
  int modify = -1;
  for (int i = 0; i < ed->Grid->columns().count(); ++i)
    if (ed->Grid->columns()[i]->fieldName() == "IsModify") modify = i;
  ASSERT_GE(modify, 0);
  ed->Grid->setSelectedIndex(modify);
  ed->GridEditButtonClick(nullptr);
  EXPECT_EQ(ed->CD->fieldByName("IsModify").asInteger(), 0);
  ed->hide();

  std::unique_ptr<RecForm> g(NewForm());
  TRecordObj step;
  step.InitForPlay(g.get(), "CBifa", "Bifa de test", "1", recCheckbox, true, true);
  t::onNextModal([](ui::Form& m) {
    savePng(m, "replay_wizard");
    if (auto* b = dynamic_cast<ui::Button*>(m.findComponent("BNext"))) b->click();
  });
  EXPECT_EQ(TKalvAccelPanelFrm::Execute(&step), 1);
  EXPECT_TRUE(g->Check->Checked());
  EXPECT_EQ(g->Check->parent(), g.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Test-script export

TEST(ScriptExport, ProcedureOnceThenRepeatCounter) {
  InitGlobals();
  pf::rtl::StringList memo;
  // Test mode and script generation from the marker files beside the program: the main window makes the lists.
  TempProgramFolder dir;
  dir.write("Testare.dat", "");
  dir.write("Generare.dat", "");
  std::unique_ptr<TKalvMainWnd> main(new TKalvMainWnd(nullptr, mDate));
  ASSERT_TRUE(g_TestMode);
  ASSERT_TRUE(g_TestScriptMode);
  ASSERT_NE(g_TestLists[0], nullptr);
  ASSERT_NE(g_TestLists[1], nullptr);
  pf::rtl::StringList& aliases = *g_TestLists[1];
  g_RecorderLines = &memo;
  g_ScriptAliasPrefix = "X";
  {
    auto* f = new RecForm(nullptr);
    std::unique_ptr<RecForm> owner(f);
    f->setName("Doc");
    f->Build();
    auto* top = new ui::Panel(f);
    top->setName("PTop");
    top->setParent(f);
    auto* nav = new ui::Panel(f);
    nav->setName("Nav");
    nav->setParent(top);
    EditFormHooks().DefNavigatorToolbar = [nav](TKalvDBEditForm*) -> pf::rtl::Component* { return nav; };
    f->VomitaControale();
    f->VomitaControale();
    EditFormHooks() = {};
  }
  const std::vector<std::string> want = {
      " ",
      "Procedure Doc(ObjName, Valoare, Obs : String);",
      "Var Obj: OBjects;",
      "begin ",
      "  Case ObjName of ",
      "      'BPOST' :\t Obj := Aliases.KVZ.Doc.BPost;   // TKalvButton",
      "      'CALEGERE' :\t Obj := Aliases.KVZ.Doc.CAlegere;   // TKalvActiveCombo",
      "      'CBIFA' :\t Obj := Aliases.KVZ.Doc.CBifa;   // TKalvActiveCheckBox",
      "      'ENUME' :\t Obj := Aliases.KVZ.Doc.ENume;   // TKalvActiveEdit",
      "      'NAV' :\t Obj := Aliases.KVZ.Doc.PTop.Nav;   // TPanel",
      "      'ROPTIUNE' :\t Obj := Aliases.KVZ.Doc.ROptiune;   // TKalvRadioGroup",
      "  end;",
      "  SolveObj(Obj, Obj.ClassName, Valoare, Obs);",
      "end; ",
  };
  std::vector<std::string> got;
  for (int i = 0; i < memo.count(); ++i) got.push_back(memo[i]);
  EXPECT_EQ(got, want);
  EXPECT_EQ(g_RepeatCounter, 1);
  ASSERT_EQ(aliases.count(), 1);
  EXPECT_EQ(aliases[0], "    'X': MyBtn := Aliases.KVZ.Doc.PTop.Nav;");
  g_RecorderLines = nullptr;
  main.reset();
  g_TestMode = g_TestScriptMode = false;
}

TEST(ScriptExport, NothingWithoutGeneration) {
  InitGlobals();
  pf::rtl::StringList memo;
  g_TestMode = true;
  g_RecorderLines = &memo;
  std::unique_ptr<RecForm> f(new RecForm(nullptr));
  f->Build();
  f->VomitaControale();
  EXPECT_EQ(memo.count(), 0);
  g_ScriptNamesOnly = true;
  g_TestScriptMode = true;
  f->VomitaControale();
  ASSERT_EQ(memo.count(), 1);
  EXPECT_EQ(memo[0], "= FrmRec");
  g_RecorderLines = nullptr;
  g_TestMode = g_TestScriptMode = g_ScriptNamesOnly = false;
}

}  // namespace

namespace {

TEST_F(Recorder, DestroyingWhileRecordingKeepsTheStepsWithoutAWindow) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    PressKey(*f, ui::VK_F7);
    Rec(*f, f->Check, 1);
  }
  const auto rows = ReadStepsFile(folder.path() + "Accel/FrmRec_Inregistraretest/Default.FDS");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "CBifa");
  EXPECT_EQ(editorCalls, (std::vector<bool>{true}));
}

TEST_F(Recorder, EditorCancelledBeforeRecordingLeavesTheFormIdle) {
  RecorderHooks().StepsEditor = [](bool, std::string&, std::string&) { return int(ui::mrCancel); };
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  EXPECT_FALSE(f->KV_RecordMODE);
  EXPECT_FALSE(f->RecPanel->visible());
}

TEST_F(Recorder, CancelledActionListRecordsNothing) {
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  Rec(*f, f->Edit, 0);   // "...cancel..."
  Rec(*f, f->Edit, -1);  // the dialog closed
  EXPECT_TRUE(f->GetAccelObj()->AccelColl.empty());
}

TEST_F(Recorder, FailedSaveIsReported) {
  folder.write("Accel", "a file where the folder should be");
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  Rec(*f, f->Edit, 1);
  host.shown.clear();
  PressKey(*f, ui::VK_F7);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Accel"), std::string::npos);
}

TEST_F(Recorder, PlaysAtFirstActivationWhenOpenedInPlayMode) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
  }
  auto* g = new RecForm(nullptr);
  std::unique_ptr<RecForm> owner(g);
  g->Build();
  g->KV_PlayMODE = true;
  AnswerWizards(4);
  g->show();
  g->perform(ui::WM_ACTIVATE, ui::WA_ACTIVE);
  t::pump();
  EXPECT_EQ(wizards, 4);
  EXPECT_EQ(g->Clicks, 1);
  EXPECT_FALSE(g->KV_PlayMODE);
}

TEST_F(Recorder, WizardSizesFollowTheControl) {
  std::unique_ptr<RecForm> g(NewForm());
  g->Edit->setBounds(20, 60, 300, 21);
  TRecordObj step;
  step.InitForPlay(g.get(), "ENume", "", "", recEdit, false, true);
  pf::rtl::Rect wizard, edit, panel;
  t::onNextModal([&](ui::Form& m) {
    wizard = m.boundsRect();
    edit = g->Edit->boundsRect();
    panel = static_cast<TKalvAccelPanelFrm&>(m).PData->clientRect();
    m.setModalResult(ui::mrOk);
  });
  TKalvAccelPanelFrm::Execute(&step);
  EXPECT_EQ(wizard.width(), 500);
  EXPECT_EQ(wizard.height(), 200);
  EXPECT_EQ(edit.left, (panel.width() - 300) / 2);
  EXPECT_EQ(edit.top, (panel.height() - 21) / 2);
  EXPECT_EQ(g->Edit->boundsRect(), pf::rtl::Rect(20, 60, 320, 81));
}

// A template name typed with "ș" (s with comma below) into the steps editor while its Wizzard.ini is a
// Windows-1250 file, which has no such letter: the template is saved, the name is not written into the ini, and the
// program's own message says so naming the file and the key; the ini stays byte for byte.
TEST_F(Recorder, ATemplateNameTheIniCannotHoldIsToldWithItsFileAndKey) {
  {
    std::unique_ptr<RecForm> f(NewForm());
    RecordAll(*f);
  }
  const std::string path = folder.path() + "Accel/FrmRec_Inregistraretest/";
  const std::string ini = path + "Wizzard.ini";
  const std::string before = "[TEMPLATE]\r\nNAME=Default\r\n; scris de m\xE2na\r\n";  // "â" in Windows-1250
  { std::ofstream(ini, std::ios::binary) << before; }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  std::unique_ptr<TKalvMemoEditFrm> ed(TKalvMemoEditFrm::Build(false, path, "Default"));
  ed->show();
  t::pump();
  t::onNextModal([](ui::Form& Asked) {
    t::pump();
    ui::WinControl* edit = ui::screen().activeControl();
    ASSERT_NE(edit, nullptr) << Asked.className();
    t::key(*edit, 'A', ui::ssCtrl);
    t::typeText(*edit, "Bra\xC8\x99ov");
    t::key(*edit, ui::VK_RETURN);
  });
  std::vector<std::string> read;
  kvz::testing::AnswerNextBox(&read);
  t::click(*ed->BSaveAs, t::centre(*ed->BSaveAs));
  t::clearModalScripts();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].rfind("Nu pot salva:\r " + ini + " [TEMPLATE] NAME: ", 0), 0u) << read[0];
  EXPECT_NE(read[0].find("Windows-1250"), std::string::npos) << read[0];
  EXPECT_TRUE(std::filesystem::exists(path + "Bra\xC8\x99ov.FDS"));
  std::ifstream in(ini, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  ed->hide();
}

TEST_F(Recorder, DefaultActionListRenders) {
  RecorderHooks().ChooseAction = nullptr;
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  t::onNextModal([](ui::Form& m) {
    m.findComponent("List");
    savePng(m, "action_list");
    auto* list = dynamic_cast<ui::ListBox*>(m.findComponent("List"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items().count(), 4);
    list->setItemIndex(2);
    m.setModalResult(ui::mrOk);
  });
  f->setActiveControl(f->Edit);
  PressKey(*f, ui::VK_F8);
  ASSERT_EQ(f->GetAccelObj()->AccelColl.size(), 1u);
  EXPECT_TRUE(f->GetAccelObj()->AccelColl[0]->IsValueDefault);
}

}  // namespace

namespace {

TEST(ScriptExport, FormWithNavigatorCompletesItsFirstShowAndIsExported) {
  InitGlobals();
  pf::rtl::StringList memo, forms, aliases;
  g_TestMode = true;
  g_TestScriptMode = true;
  g_RecorderLines = &memo;
  g_TestLists[0] = &forms;
  g_TestLists[1] = &aliases;
  {
    std::unique_ptr<RecForm> f(new RecForm(nullptr));
    f->setName("Nav");
    f->Build();
    auto* nav = new ui::Panel(f.get());
    nav->setName("Bara");
    nav->setParent(f.get());
    EditFormHooks().DefNavigatorToolbar = [nav](TKalvDBEditForm*) -> pf::rtl::Component* { return nav; };
    f->show();
    EXPECT_TRUE(f->HasBeenShown);
    EXPECT_NE(f->GetCaption().find("**ZuzazOdUr"), std::string::npos);
    EditFormHooks() = {};
  }
  EXPECT_EQ(forms.count(), 1);
  EXPECT_EQ(aliases.count(), 1);
  g_RecorderLines = nullptr;
  g_TestLists[0] = g_TestLists[1] = nullptr;
  g_TestMode = g_TestScriptMode = false;
}

TEST_F(Recorder, SingleControlWizardGivesTheControlBack) {
  std::unique_ptr<RecForm> g(NewForm());
  TRecordObj step;
  step.InitForPlay(g.get(), "CAlegere", "Alege", "", recCombobox, false, true);
  ui::Control* seen = nullptr;
  t::onNextModal([](ui::Form& m) {
    EXPECT_FALSE(static_cast<TKalvAccelPanelFrm&>(m).BStop->visible());
    m.setModalResult(ui::mrOk);
  });
  EXPECT_EQ(TKalvAccelPanelFrm::ExecuteSingle(&step, [&](pf::rtl::Component* c) { seen = dynamic_cast<ui::Control*>(c); }),
            1);
  EXPECT_EQ(seen, g->Combo);
  EXPECT_EQ(g->Combo->parent(), g.get());
  EXPECT_EQ(g->Combo->boundsRect(), pf::rtl::Rect(20, 215, 220, 236));
}

}  // namespace

namespace {

TEST_F(Recorder, EditorAsksBeforeDroppingChanges) {
  host.answerYes = false;
  std::string path = folder.path(), name = "Default";
  bool stayedOpen = false;
  t::onNextModal([&](ui::Form& m) {
    auto& ed = static_cast<TKalvMemoEditFrm&>(m);
    ed.BClose->click();  // answered "No": the editor stays
    ui::application().queue([&] {
      stayedOpen = ed.visible() && ed.modalResult() == ui::mrNone;
      host.answerYes = true;
      ed.BClose->click();
    });
  });
  EXPECT_EQ(TKalvMemoEditFrm::Execute(false, path, name), ui::mrCancel);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(host.shown.size(), 2u);
}

}  // namespace

namespace {

TEST_F(Recorder, DamagedTemplateIsNeverRecordedOver) {
  const std::string dir = folder.path() + "Accel/FrmRec_Inregistraretest/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "Default.FDS") << "garbage";
  std::unique_ptr<RecForm> f(NewForm());
  PressKey(*f, ui::VK_F7);
  EXPECT_FALSE(f->KV_RecordMODE);
  std::ifstream in(dir + "Default.FDS");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage");

  // The editor names the file and refuses to save over it.
  host.shown.clear();
  std::unique_ptr<TKalvMemoEditFrm> ed(TKalvMemoEditFrm::Build(false, dir, "Default"));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Default.FDS"), std::string::npos);
  ed->BSaveClick(nullptr);
  EXPECT_EQ(host.shown.size(), 2u);
  std::ifstream again(dir + "Default.FDS");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "garbage");
}

}  // namespace

namespace {

TEST_F(Recorder, ControlsAreClassifiedByKind) {
  std::unique_ptr<RecForm> f(NewForm());
  auto* memo = new TKalvActiveMemo(f.get());
  memo->setName("MNote");
  memo->setParent(f.get());
  ui::Control* radioButton = f->Radio->Buttons().empty() ? nullptr : f->Radio->Buttons()[0];
  struct Case {
    pf::rtl::Component* c;
    recType kind;
    std::string name;
  } cases[] = {
      {nullptr, recNone, ""},         {f->Edit, recEdit, "ENume"},       {f->Check, recCheckbox, "CBifa"},
      {f->Radio, recRadio, "ROptiune"}, {f->Combo, recCombobox, "CAlegere"}, {f->Pages, recTab, "Pagini"},
      {f->Post, recButton, "BPost"},   {memo, recNone, "MNote"},          {radioButton, recRadio, "ROptiune"},
  };
  for (const auto& c : cases) {
    TRecordObj r;
    EXPECT_EQ(r.InitForRec(c.c), c.kind) << c.name;
    EXPECT_EQ(r.CtrlName, c.name);
  }
  // A check box recorded with its current value as the default.
  TRecordObj r;
  r.InitForRec(f->Check);
  f->Check->SetChecked(true);
  r.Capture(2);
  EXPECT_EQ(r.Value, "1");
  EXPECT_TRUE(r.IsValueDefault);
  EXPECT_FALSE(r.IsValueModify);
  r.Capture(3);
  EXPECT_TRUE(r.IsValueModify);
}

}  // namespace
