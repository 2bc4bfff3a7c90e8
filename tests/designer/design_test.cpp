// Design files taking effect at first show, through a recording design tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "designer/DesignCnst.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "forms/KalvActives.h"
#include "pf/db/field.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "program_message_host.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

// Creates a plain panel for the containers and an edit for the rest; kinds 0, 12, 23 and 26 have no creator.
class RecordingTool : public IKalvDesignTool {
public:
  // The log belongs to the fixture and the source table to the form. The tool owns neither, so
  // both must outlive it.
  explicit RecordingTool(std::vector<std::string>& Log, pf::db::MemTable* Source) : Log_(Log), Source_(Source) {}
  ui::Control* Create(int Kind, ui::WinControl* Parent) override {
    // A null result is how the tool says it can't build a kind; the form then reports the control
    // as not found.
    if (Kind == 0 || Kind == 12 || Kind == 23 || Kind == 26) return nullptr;
    // The new control is owned by its parent's owner, or by the parent itself if that has none.
    // Both ways lead to the form here, since DocForm is created without an owner, and so
    // findComponent on the form also finds controls nested in designed panels.
    ui::Control* c = Kind == KindPanel ? static_cast<ui::Control*>(new ui::Panel(Parent->owner() ? Parent->owner() : Parent))
                                       : new TKalvActiveEdit(Parent->owner() ? Parent->owner() : Parent);
    c->setParent(Parent);
    c->setHelpKeyword("New");
    return c;
  }
  void Apply(int Kind, ui::Control* C) override {
    // The entry is logged before anything can fail, so a row that raises still shows up in the
    // log. The row's values come from the source table's current record, which the caller must
    // have positioned.
    Log_.push_back(std::to_string(Kind) + ":" + C->name());
    if (Source_->fieldByName("Caption").asString() == "raise") throw std::runtime_error("bad row");
    if (!Source_->fieldByName("Caption").isNull()) C->setCaption(Source_->fieldByName("Caption").asString());
  }
  void CreateGridColumns(ui::Control*) override {}

private:
  std::vector<std::string>& Log_;
  pf::db::MemTable* Source_;
};

// A small form with one panel, PMain, holding one edit, ENume, which general rows can address by
// name. The constructor adds no controls, so Build must run before show. Its name "Doc" is the
// start of the design file names.
class DocForm : public TKalvDBEditForm {
public:
  explicit DocForm(pf::rtl::Component* o) : TKalvDBEditForm(o) {
    setName("Doc");
    setBounds(0, 0, 500, 300);
  }
  std::string className() const override { return "DocForm"; }
  void Build() {
    loaded();
    Panel = new ui::Panel(this);
    Panel->setName("PMain");
    Panel->setParent(this);
    Edit = new TKalvActiveEdit(this);
    Edit->setName("ENume");
    Edit->setParent(Panel);
  }
  // Both controls are owned by the form, which frees them; these pointers are only for access.
  ui::Panel* Panel = nullptr;
  TKalvActiveEdit* Edit = nullptr;
};

// One line of a design file. In these tests custom 0 marks a row for a control the form already
// has, and custom 1 a row that adds a new control under parent.
struct Row {
  int custom, kind;
  std::string tree, name, parent, caption;
};

void WriteDesign(const std::string& Path, const std::vector<Row>& Rows) {
  pf::db::MemTable t;
  MakeDesignTable(t);
  for (const auto& r : Rows) {
    t.append();
    t.fieldByName("Custom").setAsInteger(r.custom);
    t.fieldByName("Tip").setAsInteger(r.kind);
    t.fieldByName("Tree").setAsString(r.tree);
    t.fieldByName("Name").setAsString(r.name);
    // 536870911 is 2^29 - 1, all of the low 29 bits, so a custom row marks every value column. A
    // general row marks only Caption, whose bit is 4.
    t.fieldByName("NULL").setAsInteger(r.custom ? 536870911 : 4);
    t.fieldByName("ParentName").setAsString(r.parent);
    t.fieldByName("Caption").setAsString(r.caption);
    t.post();
  }
  t.saveToFile(Path);
}

struct Design : ::testing::Test {
  void SetUp() override {
    InitGlobals();
    SetKalvMessageHost(&host);
    g_SettingsFolder = folder.path();
    // The hook reads the fixture's fields at the time of the call, so a test can change company or
    // connected before each show.
    EditFormHooks().CurrentCompany = [this](std::string& S) {
      S = company;
      return connected;
    };
    savedFactory = DesignToolFactory();
    DesignToolFactory() = [this](TKalvForm*, pf::db::MemTable*, pf::db::MemTable* Source, pf::db::MemTable*) {
      return std::make_unique<RecordingTool>(applied, Source);
    };
  }
  // The factory and the hooks are global and hold lambdas that capture this fixture. Left in
  // place, they would point to a destroyed object when the next test shows a form.
  void TearDown() override {
    DesignToolFactory() = savedFactory;
    EditFormHooks() = {};
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_SettingsFolder.clear();
    g_TestMode = false;
  }
  std::unique_ptr<DocForm> Show() {
    auto f = std::make_unique<DocForm>(nullptr);
    f->Build();
    f->show();
    return f;
  }
  kvz::testing::AnsweringMessageHost host;
  TempProgramFolder folder;
  TDesignToolFactory savedFactory;
  std::vector<std::string> applied;
  std::string company = "ABC";
  bool connected = true;
};

TEST_F(Design, GeneralRowsThenCompanyRowsTakeEffect) {
  WriteDesign(folder.file("Doc_0_All.fds"), {{0, 4, "0.00.00", "ENume", "PMain", "Nou"}});
  WriteDesign(folder.file("Doc_0_ABC.fds"), {{1, 1, "0.01", "PNou", "Doc", "Panou"},
                                              {1, 4, "0.01.00", "ENou", "PNou", "x"}});
  auto f = Show();
  // The streamed text is evaluated only when the check fails, so shown[0] isn't read while the
  // list is empty.
  EXPECT_TRUE(host.shown.empty()) << host.shown[0];
  EXPECT_EQ(f->DesignTblNameAll, folder.file("Doc_0_All.fds"));
  EXPECT_EQ(f->DesignTblName, folder.file("Doc_0_ABC.fds"));
  // Storage order: the general file's rows first.
  f->DesignTbl->setIndexName("");
  std::vector<std::string> names;
  for (f->DesignTbl->first(); !f->DesignTbl->eof(); f->DesignTbl->next())
    names.push_back(f->DesignTbl->fieldByName("Name").asString());
  EXPECT_EQ(names, (std::vector<std::string>{"ENume", "PNou", "ENou"}));
  // The new panel is applied first although its row is second in storage. ENou comes after it
  // because PNou must exist to be its parent.
  EXPECT_EQ(applied, (std::vector<std::string>{"1:PNou", "4:ENume", "4:ENou"}));
  EXPECT_TRUE(f->Customizable);
  EXPECT_TRUE(f->SkipDesign);
  auto* created = dynamic_cast<ui::Control*>(f->findComponent("ENou"));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->parent()->name(), "PNou");
}

TEST_F(Design, KindsWithoutCreatorAndMissingParentsAreNamed) {
  // PInner's tree path sorts before that of POuter, so its parent doesn't exist yet when its turn
  // comes, and the message names the parent, not the control. POuter itself is then created
  // without complaint.
  WriteDesign(folder.file("Doc_0_ABC.fds"), {{1, 1, "0.01", "PInner", "POuter", "a"},
                                              {1, 1, "0.02", "POuter", "Doc", "b"},
                                              {1, 12, "0.03", "BNice", "Doc", ""},
                                              {1, 23, "0.04", "Nav", "Doc", ""}});
  host.withCaptions = true;
  auto f = Show();
  // The message routine turns "#" into a line break.
  EXPECT_EQ(host.shown, (std::vector<std::string>{"Interface design Parent not found!\r[POuter]",
                                                  "Interface design Control not found!\r[BNice]",
                                                  "Interface design Control not found!\r[Nav]"}));
  EXPECT_TRUE(f->visible());
}

TEST_F(Design, DamagedFileIsReportedAndTheFormStillShows) {
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the form looks for the file.
  std::ofstream(folder.file("Doc_0_All.fds")) << "broken";
  WriteDesign(folder.file("Doc_0_ABC.fds"), {{1, 4, "0.01", "ENou", "Doc", "x"}});
  auto f = Show();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Doc_0_All.fds"), std::string::npos);
  EXPECT_NE(host.shown[0].find("Format necunoscut"), std::string::npos);
  EXPECT_TRUE(f->visible());
  // A general file that can't be read doesn't hold back the company's rows. The check after this
  // one makes sure that the broken file wasn't overwritten.
  EXPECT_EQ(applied, (std::vector<std::string>{"4:ENou"}));
  std::ifstream in(folder.file("Doc_0_All.fds"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "broken");
}

TEST_F(Design, NothingIsReadInTestModeOrWithoutConnectionOrForACompanyWithAPath) {
  WriteDesign(folder.file("Doc_0_All.fds"), {{0, 4, "0.00.00", "ENume", "PMain", "Nou"}});
  struct Case {
    bool test, connected;
    std::string company;
    std::size_t applied;
  } cases[] = {{true, true, "ABC", 0}, {false, false, "ABC", 0}, {false, true, "../x", 1}};
  // Test mode and a lost connection each stop both files. A company name holding a path rules out
  // only the company file, so the general row for ENume still counts as one.
  for (const auto& c : cases) {
    // The log is shared by all forms of a test and would otherwise carry over from the previous
    // case.
    applied.clear();
    g_TestMode = c.test;
    connected = c.connected;
    company = c.company;
    auto f = Show();
    EXPECT_TRUE(f->SkipDesign);
    EXPECT_EQ(applied.size(), c.applied) << c.company;
  }
}

TEST_F(Design, DisabledExtensionsAndRowsThatRaise) {
  WriteDesign(folder.file("Doc_0_All.fds"), {{0, 4, "0.00.00", "ENume", "PMain", "Nou"}});
  // ERau's caption makes the tool's Apply throw after Create has already built the control, so the
  // form has to remove it again.
  WriteDesign(folder.file("Doc_0_ABC.fds"), {{1, 4, "0.01", "EBun", "Doc", "x"}, {1, 4, "0.02", "ERau", "Doc", "raise"}});
  // Show isn't used here because the flags must be set between Build and show.
  auto f = std::make_unique<DocForm>(nullptr);
  f->Build();
  f->DisableExtControls = true;
  f->Edit->setEnabled(false);
  f->show();
  // DisableExtControls concerns the designed controls: the form's own edit ends up enabled even
  // though it was disabled beforehand, while EBun is disabled.
  EXPECT_TRUE(f->Edit->enabled());
  auto* good = dynamic_cast<ui::Control*>(f->findComponent("EBun"));
  ASSERT_NE(good, nullptr);
  EXPECT_FALSE(good->enabled());
  EXPECT_EQ(f->findComponent("ERau"), nullptr);  // a designed control whose row fails is dropped
}

TEST_F(Design, FileListAndReload) {
  auto f = Show();
  // No design file has been written in this test, so the list holds the names the form would use,
  // whether or not they exist: the common stem, then the company file, then the general one.
  EXPECT_EQ(f->getDesignFileList(),
            (std::vector<std::string>{"Doc_0", folder.file("Doc_0_ABC.fds"), folder.file("Doc_0_All.fds")}));
  host.withCaptions = true;
  TKalvDBEditForm::MesajReload();
  ASSERT_EQ(host.shown.size(), 1u);
  // The accents and "##" pairs are the message routine's markup.
  EXPECT_EQ(host.shown[0], "Interface design Reincarca macheta pentru a vedea modificarile!");
}

TEST_F(Design, ChooseConfigListsExistingFilesAndResetDeletesTicked) {
  WriteDesign(folder.file("Doc_0_All.fds"), {{0, 4, "0.00.00", "ENume", "PMain", "Nou"}});
  auto f = Show();
  std::vector<std::string> shownLines;
  // The hook stands in for the selection dialog. It receives the lines with every one ticked, and
  // returning true without changing the ticks accepts them all.
  EditFormHooks().ChooseFiles = [&](const std::string& Caption, const std::vector<std::string>& Lines,
                                    std::vector<bool>& Ticked) {
    EXPECT_EQ(Caption, "Configurari macheta");
    shownLines = Lines;
    EXPECT_EQ(Ticked, std::vector<bool>(Lines.size(), true));
    return true;
  };
  // Only the general file exists, so the company file isn't offered. The result holds bare file
  // names, without the folder.
  EXPECT_EQ(f->ChooseConfig(), (std::vector<std::string>{"Doc_0_All.fds"}));
  EXPECT_EQ(shownLines, (std::vector<std::string>{"Design general ( Doc_0_All.fds )"}));
  // This asks through the same hook again, and with the line still ticked the general file is
  // deleted.
  f->ResetColors();
  EXPECT_FALSE(std::filesystem::exists(folder.file("Doc_0_All.fds")));
  // The remembered colour is set one below the form's actual colour, so comparing the two finds a
  // difference.
  EXPECT_EQ(f->OldFrmColor(), f->color() - 1);
}

}  // namespace

namespace {

// It differs from DocForm only in its class name, yet the form then reports IsTECfgEditor. The
// design files still begin with "Doc", as they follow the form's name and not its class.
class TECfgEditor : public DocForm {
public:
  using DocForm::DocForm;
  std::string className() const override { return "TECfgEditor"; }
};

TEST_F(Design, ConfigurationEditorMovesGeneralRowsAfterTheCompanyRows) {
  WriteDesign(folder.file("Doc_0_ABC.fds"), {{1, 4, "0.05", "EFirma", "Doc", "f"}});
  WriteDesign(folder.file("Doc_0_All.fds"), {{0, 4, "0.00.00", "EGeneral", "PMaster", "g"}});
  auto f = std::make_unique<TECfgEditor>(nullptr);
  f->Build();
  // Build has just given the controls their usual names. They must be renamed before show, because
  // the general row looks for EGeneral inside PMaster.
  f->Panel->setName("PMaster");
  f->Edit->setName("EGeneral");
  f->show();
  EXPECT_TRUE(f->IsTECfgEditor);
  std::vector<std::string> company;
  // The rows are read back from disk, not from the form's table, to show that the move was saved.
  pf::db::MemTable t;
  t.loadFromFile(folder.file("Doc_0_ABC.fds"));
  t.setIndexName("");
  for (t.first(); !t.eof(); t.next()) company.push_back(t.fieldByName("Name").asString());
  // The company's own rows stay; the general rows follow them.
  EXPECT_EQ(company, (std::vector<std::string>{"EFirma", "EGeneral"}));
  pf::db::MemTable all;
  all.loadFromFile(folder.file("Doc_0_All.fds"));
  // The general file still exists and loads, but with no rows, so the moved rows can't be added a
  // second time at the next show.
  EXPECT_EQ(all.recordCount(), 0);
}

}  // namespace
