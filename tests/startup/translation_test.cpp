// A framework program started in English with the marker file beside it: every hook of the start-up is set,
// translation mode is on, forms read their texts from the stored translation, and a right press on the menu bar
// shows the menu tree for translation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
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
#include "services/KalvTradText.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataView.h"
#include "answering_message_host.h"
#include "child_program.h"
#include "message_boxes.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "program_message_host.h"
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

// --- the translation store from one run of the program to the next ------------------------------------------------

constexpr const char* kRunAgainIn = "KVZ_RUN_AGAIN_IN";

// A title form with a label that the translator translates by a right press, its text in Romanian as designed.
class NoteForm : public TKalvTitleForm {
public:
  NoteForm() : TKalvTitleForm(nullptr) {
    setName("FrmNota");
    setBorderStyle(ui::bsNone);
    setBounds(100, 100, 420, 200);
    EnsureStripAndLabel();
    setCaption("Nota");
    note = new TKalvActiveLabel(this);
    note->setName("LNota");
    note->setParent(this);
    note->setBounds(20, 60, 300, 20);
    note->setCaption("Nota de livrare");
  }
  TKalvActiveLabel* note;
};

// 5,000 letters in numbered parts: a text cut anywhere ends in a part of another number or length.
std::string LongTranslation() {
  std::string text;
  for (int i = 1; pf::rtl::utf8::length(text) < 5000; ++i) text += "Partea " + std::to_string(i) + " a notei, înșirată; ";
  return pf::rtl::utf8::truncate(text, 5000);
}

// The translator presses the right button on Label, pastes Translation over the proposed text and presses OK; a
// message the save shows then is read into Told and answered.
void TranslateByRightPress(ui::Form& F, ui::Control& Label, const std::string& Translation,
                           std::vector<std::string>* Told = nullptr) {
  ui::test::onNextModal([Translation](ui::Form& Shown) {
    auto* d = dynamic_cast<TFrmKalvTrad*>(&Shown);
    ASSERT_NE(d, nullptr) << Shown.className();
    ui::test::pump();
    ui::clipboard().setAsText(Translation);
    ui::test::click(*d->MemoT, ui::test::centre(*d->MemoT));
    ui::test::key(*d->MemoT, 'A', ui::ssCtrl);
    ui::test::key(*d->MemoT, 'V', ui::ssCtrl);
    ui::test::click(*d->BOk, ui::test::centre(*d->BOk));
  });
  if (Told) kvz::testing::AnswerNextBox(Told);
  const pf::rtl::Point at = {Label.left() + 10, Label.top() + 8};
  ui::test::press(F, at, ui::mbRight);
  ui::test::release(F, at, ui::mbRight);
  ui::test::pump();
}

// This program started again in Folder with the one test Test, as a user starts it again (with the environment
// Settings before it): its run passes.
::testing::AssertionResult RunAgain(const std::string& Folder, const std::string& Test,
                                    const std::string& Settings = "") {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const TChildRun run = RunChildProgram(Settings + " " + kRunAgainIn + "='" + Folder + "' QT_QPA_PLATFORM=offscreen '" +
                                        self + "' --gtest_also_run_disabled_tests --gtest_filter=" + Test);
  if (run.Started && WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0 &&
      run.Output.find("[  PASSED  ] 1 test") != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Test << " (status " << run.Status << ")\n" << run.Output;
}

// A fresh folder for the runs of one test, with its trailing "/".
std::string NewRunFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kvz-runs-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern + "/";
}

std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kKeptAs = "KVZ_KEPT_AS";
constexpr const char* kProgram = "KVZ_PROGRAM";
constexpr std::size_t kCommonLabels = 24;

std::string CommonLabelName(const std::string& Program, std::size_t I) {
  return "L" + Program + std::to_string(I + 1);
}
std::string CommonText(const std::string& Program, std::size_t I) {
  return "Eticheta " + Program + " numarul " + std::to_string(I + 1);
}
std::string CommonTranslation(const std::string& Program, std::size_t I) {
  return "Label " + Program + " number " + std::to_string(I + 1);
}

// The form both programs show under one name, with labels of the program's own, in two columns.
class CommonForm : public TKalvTitleForm {
public:
  explicit CommonForm(const std::string& Program) : TKalvTitleForm(nullptr) {
    setName("FrmComun");
    setBorderStyle(ui::bsNone);
    setBounds(60, 60, 640, 440);
    EnsureStripAndLabel();
    setCaption("Comun");
    for (std::size_t i = 0; i < kCommonLabels; ++i) {
      auto* l = new TKalvActiveLabel(this);
      l->setName(CommonLabelName(Program, i));
      l->setParent(this);
      l->setBounds(20 + static_cast<int>(i % 2) * 300, 60 + static_cast<int>(i / 2) * 28, 260, 20);
      l->setCaption(CommonText(Program, i));
      labels.push_back(l);
    }
  }
  std::vector<TKalvActiveLabel*> labels;
};

// The first run: the label translated with a long text by a right press; the program ends as its start-up block ends
// it, the options object freed (which saves the local lexicon).
TEST(Translation, DISABLED_TranslatesALongTextByARightPress) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  TOptObj options;
  NoteForm f;
  f.show();
  ui::test::pump(10);
  TranslateByRightPress(f, *f.note, LongTranslation());
  EXPECT_EQ(f.note->caption(), LongTranslation());
  ASSERT_NE(g_LocalLexicon, nullptr);
  EXPECT_EQ(g_LocalLexicon->Find("Nota de livrare", "?"), LongTranslation());
  f.hide();
}

// The next run: the form shows the long text whole, and the local lexicon holds it whole.
TEST(Translation, DISABLED_ReadsTheLongTextAgain) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  TOptObj options;
  NoteForm f;
  f.show();
  ui::test::pump(10);
  EXPECT_EQ(f.note->caption(), LongTranslation());
  ASSERT_NE(g_LocalLexicon, nullptr);
  EXPECT_EQ(g_LocalLexicon->Find("Nota de livrare", "?"), LongTranslation());
  f.hide();
}

// A translation of 5,000 letters entered by a right press in translation mode is whole after the program is started
// again: in the form, in its translation file and in the local lexicon.
TEST(TranslationStore, ALongTranslationIsWholeAfterARestart) {
  const std::string folder = NewRunFolder();
  ASSERT_TRUE(RunAgain(folder, "Translation.DISABLED_TranslatesALongTextByARightPress"));
  ASSERT_TRUE(RunAgain(folder, "Translation.DISABLED_ReadsTheLongTextAgain"));
  pf::db::MemTable store, lexicon;
  store.loadFromFile(folder + "Multilang/EN/FrmNota.FDS");
  ASSERT_TRUE(store.locate("Obj", {pf::rtl::Value(std::string("LNota"))}));
  EXPECT_EQ(store.fieldByName("Trad").asString(), LongTranslation());
  lexicon.loadFromFile(folder + "Multilang/LexiconLocal_EN.FDS");
  ASSERT_EQ(lexicon.recordCount(), 1);
  EXPECT_EQ(lexicon.fieldByName("Text").asString(), LongTranslation());
  std::filesystem::remove_all(folder);
}

// The run over a damaged local lexicon and a damaged translation file of the form: the program starts and says once,
// at its first turn, where the lexicon went; the form shows its Romanian text; the first translation saved into the
// form's file tells where the damaged file went before the new one is written.
TEST(Translation, DISABLED_StartsOverDamagedStores) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  // Where the damaged files go: beside the copies of earlier runs, which stay.
  const std::string keptAs = std::getenv(kKeptAs) ? std::getenv(kKeptAs) : ".damaged";
  std::vector<std::string> told;
  kvz::testing::AnswerNextBox(&told);
  ui::test::pump(10);
  ASSERT_EQ(told.size(), 1u);
  const std::string lexicon = MultilangFolder() + "LexiconLocal_EN.FDS";
  EXPECT_EQ(told[0].rfind("Lexiconul local " + lexicon + " nu se poate citi: ", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("L-am pastrat ca " + lexicon + keptAs + ";"), std::string::npos) << told[0];
  ASSERT_NE(g_LocalLexicon, nullptr);
  EXPECT_EQ(g_LocalLexicon->Count(), 0);
  // The options object the start-up block makes fixes the language again, and says nothing more.
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  TOptObj options;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  EXPECT_TRUE(host.shown.empty()) << host.shown[0];
  NoteForm f;
  f.show();
  ui::test::pump(10);
  EXPECT_EQ(f.note->caption(), "Nota de livrare");
  const std::string store = MultilangFolder() + "EN/FrmNota.FDS";
  TranslateByRightPress(f, *f.note, "Delivery note", &told);
  ui::test::clearModalScripts();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].rfind("Fisierul de traduceri " + store + " nu se poate citi: ", 0), 0u) << told[1];
  EXPECT_NE(told[1].find("L-am pastrat ca " + store + keptAs + ";"), std::string::npos) << told[1];
  EXPECT_EQ(f.note->caption(), "Delivery note");
  f.hide();
}

// The run over folders standing where the local lexicon and the form's translation file go: the translation entered
// shows, and each save says that it cannot write there and why, once, without stopping the program.
TEST(Translation, DISABLED_SavesWhereFoldersStandForTheStores) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  std::vector<std::string> told;
  {
    TOptObj options;
    NoteForm f;
    f.show();
    ui::test::pump(10);
    TranslateByRightPress(f, *f.note, "Delivery note", &told);
    ui::test::clearModalScripts();
    EXPECT_EQ(f.note->caption(), "Delivery note");
    f.hide();
    // The local lexicon is saved when the options object goes.
    kvz::testing::AnswerNextBox(&told);
  }
  ui::test::clearModalScripts();
  ASSERT_EQ(told.size(), 2u);
  for (const auto& [i, file] : {std::pair{0, MultilangFolder() + "EN/FrmNota.FDS"},
                                std::pair{1, MultilangFolder() + "LexiconLocal_EN.FDS"}}) {
    EXPECT_EQ(told[i].rfind("Nu pot salva:", 0), 0u) << told[i];
    EXPECT_NE(told[i].find(file + ": " + MLCtrl32->mlInLoculFisieruluiEsteUnDirector.Text()), std::string::npos)
        << told[i];
  }
}

// A damaged local lexicon and a damaged translation file stop nothing: the program starts, each is kept beside under
// ".damaged" byte for byte and told, and new ones take the translations of the run. Damaged again in a later run,
// each is kept beside the first copy, which stays. A folder in the place of either is told at its save and stops
// nothing either.
TEST(TranslationStore, DamagedStoresAreKeptToldAndNeverStopTheStart) {
  const std::string folder = NewRunFolder();
  const std::string damaged = std::string("KVZ\x01 deteriorat ") + std::string(200, '\x7f');
  const std::string lexiconFile = folder + "Multilang/LexiconLocal_EN.FDS", storeFile = folder + "Multilang/EN/FrmNota.FDS";
  std::filesystem::create_directories(folder + "Multilang/EN");
  std::ofstream(lexiconFile, std::ios::binary) << damaged;
  std::ofstream(storeFile, std::ios::binary) << damaged;
  ASSERT_TRUE(RunAgain(folder, "Translation.DISABLED_StartsOverDamagedStores"));
  EXPECT_EQ(FileBytes(lexiconFile + ".damaged"), damaged);
  EXPECT_EQ(FileBytes(storeFile + ".damaged"), damaged);
  pf::db::MemTable store, lexicon;
  store.loadFromFile(storeFile);
  ASSERT_TRUE(store.locate("Obj", {pf::rtl::Value(std::string("LNota"))}));
  EXPECT_EQ(store.fieldByName("Trad").asString(), "Delivery note");
  lexicon.loadFromFile(lexiconFile);
  ASSERT_EQ(lexicon.recordCount(), 1);
  EXPECT_EQ(lexicon.fieldByName("Text").asString(), "Delivery note");

  const std::string damagedAgain = std::string("KVZ\x01 iar deteriorat ") + std::string(100, '\x7e');
  std::ofstream(lexiconFile, std::ios::binary) << damagedAgain;
  std::ofstream(storeFile, std::ios::binary) << damagedAgain;
  ASSERT_TRUE(RunAgain(folder, "Translation.DISABLED_StartsOverDamagedStores", std::string(kKeptAs) + "=.damaged.2"));
  for (const std::string& file : {lexiconFile, storeFile}) {
    EXPECT_EQ(FileBytes(file + ".damaged"), damaged) << file;
    EXPECT_EQ(FileBytes(file + ".damaged.2"), damagedAgain) << file;
  }

  for (const std::string& file : {lexiconFile, storeFile}) {
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
  }
  ASSERT_TRUE(RunAgain(folder, "Translation.DISABLED_SavesWhereFoldersStandForTheStores"));
  for (const std::string& file : {lexiconFile, storeFile}) EXPECT_TRUE(std::filesystem::is_directory(file)) << file;
  std::filesystem::remove_all(folder);
}

// One of two programs in translation mode started at once in one program folder (KVZ_PROGRAM is its letter): its form
// FrmComun has labels of its own, which it translates one by one by right presses once the other program is
// running too; the local lexicon is saved as the program ends.
TEST(Translation, DISABLED_TranslatesBesideAnotherProgram) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  ASSERT_NE(std::getenv(kProgram), nullptr);
  const std::string me = std::getenv(kProgram), other = me == "A" ? "B" : "A";
  TOptObj options;
  CommonForm f(me);
  f.show();
  ui::test::pump(10);
  // Both programs and the one updating up before either saves: what they save meets in the folder.
  std::ofstream(MultilangFolder() + "up-" + me) << me;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (const std::string& waited : {other, std::string("U")}) {
    while (!std::filesystem::exists(MultilangFolder() + "up-" + waited) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(MultilangFolder() + "up-" + waited)) << waited;
  }
  for (std::size_t i = 0; i < f.labels.size(); ++i) {
    TranslateByRightPress(f, *f.labels[i], CommonTranslation(me, i));
    EXPECT_EQ(f.labels[i]->caption(), CommonTranslation(me, i));
  }
  ui::test::clearModalScripts();
  f.hide();
  std::ofstream(MultilangFolder() + "done-" + me) << me;
}

// A third program in the folder running the multilanguage update (the translations of the language rebuilt from the
// Romanian store) again and again while the two others translate, until both are done.
TEST(Translation, DISABLED_UpdatesBesideTranslatingPrograms) {
  ASSERT_NE(std::getenv(kRunAgainIn), nullptr);
  std::ofstream(MultilangFolder() + "up-U") << "U";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int updates = 0;
  auto done = [] {
    return std::filesystem::exists(MultilangFolder() + "done-A") && std::filesystem::exists(MultilangFolder() + "done-B");
  };
  while ((!done() || updates == 0) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(UpdateTranslationsFromRO());
    ++updates;
  }
  EXPECT_TRUE(done());
  EXPECT_GT(updates, 1);
}

// Two programs in translation mode in one program folder translating at once, each its own texts of one form, while
// a third runs the multilanguage update over and over: every translation of both is in the form's translation file
// and in the local lexicon afterwards.
TEST(TranslationStore, TwoProgramsTranslatingAtOnceBesideTheUpdateKeepEveryTranslationOfBoth) {
  const std::string folder = NewRunFolder();
  std::filesystem::create_directories(folder + "Multilang/RO");
  {
    // The form's Romanian store, which the update rebuilds the English one from.
    pf::db::MemTable ro;
    ro.fieldDefs().add("Obj", pf::db::ftString, 10);
    ro.fieldDefs().add("Prop", pf::db::ftInteger);
    ro.fieldDefs().add("Trad", pf::db::ftWideString, 40);
    ro.createDataSet();
    for (const std::string letter : {"A", "B"})
      for (std::size_t i = 0; i < kCommonLabels; ++i)
        ro.appendRecord({CommonLabelName(letter, i), 1, CommonText(letter, i)});
    ro.saveToFile(folder + "Multilang/RO/FrmComun.FDS");
  }
  auto run = [&](const std::string& Letter) {
    return RunAgain(folder, "Translation.DISABLED_TranslatesBesideAnotherProgram",
                    std::string(kProgram) + "=" + Letter);
  };
  auto update = std::async(std::launch::async, [&] {
    return RunAgain(folder, "Translation.DISABLED_UpdatesBesideTranslatingPrograms");
  });
  auto a = std::async(std::launch::async, run, "A");
  auto b = std::async(std::launch::async, run, "B");
  ASSERT_TRUE(a.get());
  ASSERT_TRUE(b.get());
  ASSERT_TRUE(update.get());
  pf::db::MemTable store, lexicon;
  store.loadFromFile(folder + "Multilang/EN/FrmComun.FDS");
  lexicon.loadFromFile(folder + "Multilang/LexiconLocal_EN.FDS");
  std::vector<std::string> lost;
  for (const std::string letter : {"A", "B"})
    for (std::size_t i = 0; i < kCommonLabels; ++i) {
      const std::string name = CommonLabelName(letter, i), text = CommonTranslation(letter, i);
      if (!store.locate("Obj", {pf::rtl::Value(name)}) || store.fieldByName("Trad").asString() != text)
        lost.push_back("store " + name);
      if (!lexicon.locate("Key", {pf::rtl::Value(LexiconKey(CommonText(letter, i)))}) ||
          lexicon.fieldByName("Text").asString() != text)
        lost.push_back("lexicon " + name);
    }
  EXPECT_EQ(lost, std::vector<std::string>{});
  EXPECT_EQ(store.recordCount(), static_cast<int>(2 * kCommonLabels));
  EXPECT_EQ(lexicon.recordCount(), static_cast<int>(2 * kCommonLabels));
  std::filesystem::remove_all(folder);
}

}  // namespace
