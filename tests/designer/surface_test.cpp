// The design surface on a sample edit form: cloning, saving and reopening, selection, moving by handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "answering_message_host.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBTables.h"
#include "designer/DesignCnst.h"
#include "designer/DesignSurface.h"
#include "designer/InputAlign.h"
#include "designer/KalvDesign.h"
#include "designer/KalvEditMemo.h"
#include "designer/ObjInspector.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "pf/db/field.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_edit_form.h"
#include "test_output.h"
#include "program_message_host.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using namespace kvz;

namespace {

// A data-editing form with a control of every designable kind, a hidden standard panel, a grid's layout button and
// a tab control whose second page is hidden.
class Sample : public TestEditForm {
public:
  // Names, positions and texts here are the data the tests check against: the band, drag and drop
  // tests count on these exact coordinates, so moving a control or adding one nearby can change
  // which controls a band catches.
  explicit Sample(pf::rtl::Component* o) : TestEditForm(o, "Sample", pf::rtl::Rect(0, 0, 700, 520)) {
    loaded();
    SetCaption("Document");
    Main = Add<TKalvPaintedPanel>("PMain", this, 8, 40, 680, 300);
    Main->setCaption("");
    Label = Add<TKalvActiveLabel>("LNume", Main, 10, 10, 80, 17);
    Label->setCaption("Nume");
    Edit = Add<TKalvActiveEdit>("ENume", Main, 100, 8, 120, 21);
    Add<TKalvDBActiveEdit>("EDBCod", Main, 240, 8, 120, 21);
    Add<TKalvActiveMemo>("MObs", Main, 380, 8, 120, 50);
    Add<TKalvDBActiveMemo>("MDBNote", Main, 520, 8, 140, 50);
    Add<TKalvActiveCombo>("CBTip", Main, 10, 70, 120, 21);
    Add<TKalvDBActiveCombo>("CBDBTip", Main, 140, 70, 120, 21);
    Check = Add<TKalvActiveCheckBox>("CKActiv", Main, 280, 70, 100, 18);
    Check->setCaption("Activ");
    Add<TKalvDBActiveCheckBox>("CKDBActiv", Main, 390, 70, 100, 18)->setCaption("DB activ");
    auto* r = Add<TKalvRadioGroup>("RGTip", Main, 10, 100, 120, 60);
    pf::rtl::StringList items;
    items.add("Unu");
    items.add("Doi");
    r->SetItems(items);
    Add<TKalvDBActiveRadioGroup>("RGDBTip", Main, 140, 100, 120, 60);
    Add<TKalvGlassButton>("BGlass", Main, 280, 100, 90, 30)->SetCaption("Glass");
    auto* touch = Add<TKalvTouchButton>("BTouch", Main, 380, 100, 90, 30);
    touch->SetCaption("Touch");
    auto glyph = std::make_unique<ui::Bitmap>();
    glyph->setSize(16, 16);
    // The picture takes over the bitmap through the move. The cloning test later looks for a
    // non-empty glyph on the surface's copy of this button, so some graphic has to be set here.
    touch->Glyph_Pict().setGraphic(std::move(glyph));
    Add<TKalvNiceButton>("BNice", Main, 480, 100, 90, 30)->SetCaption("Nice");
    Add<TKalvButton>("BPlain", Main, 580, 100, 90, 30)->setCaption("Plain");
    Add<TKalvDBGlassButton>("BDBGlass", Main, 280, 140, 90, 30)->SetCaption("DB glass");
    Add<TKalvDBTouchButton>("BDBTouch", Main, 380, 140, 90, 30)->SetCaption("DB touch");
    auto* layout = Add<TKalvTouchButton>("BGridLayout", Main, 480, 140, 90, 30);
    layout->SetCaption("Configurare grila");
    // The kind marks this one as the grid's layout button. It is otherwise built like BTouch,
    // which is cloned, while this one is expected to be left off the surface.
    layout->SetKind(static_cast<TKalvButtonKind>(63));
    layout->setTabStop(false);
    Lookup = Add<TKalvDBLookup>("LkPart", Main, 580, 140, 90, 30);
    Lookup->SetCaption("Partener");
    Lookup->SetDataField("CODPART");
    Lookup->SetLookupField("CodPart");
    Lookup->SetLookupDisplay("Denumire;CodFiscal");
    Lookup->SetSeparator(" - ");
    Lookup->SetTextToRightWidth(70);
    Lookup->ImageIndex = 12;
    auto* grid = Add<TKalvDBGrid>("GLinii", Main, 10, 180, 450, 110);
    // Size 13 and bold are the values the cloning test looks for on the surface's grid, so they
    // have to stay in step with that test.
    grid->titleFont().setSize(13);
    grid->titleFont().setStyle(ui::fsBold);
    Hidden = Add<TKalvPaintedPanel>("PHidden", Main, 470, 180, 200, 100);
    Add<TKalvActiveEdit>("EInHidden", Hidden, 5, 5, 100, 21);
    // The panel is hidden after it got its edit, so the tests can see that a hidden standard panel
    // takes its content with it: neither PHidden nor EInHidden appears on the surface.
    Hidden->setVisible(false);
    Tabs = Add<TKalvTabCtrl32>("TCPagini", this, 8, 350, 680, 150);
    // The sheets join the tab control in this order, which fixes their indexes: TSUnu is page 0,
    // TSDoi page 1 and TSTrei page 2.
    for (const char* n : {"TSUnu", "TSDoi", "TSTrei"}) {
      auto* s = new TKalvTabSheet(this);
      s->setName(n);
      s->setPageControl(Tabs);
      s->setCaption(n);
    }
    // Page 1 is TSDoi. With it hidden, the surface's tab control has two pages out of three, and a
    // page dropped later makes three again.
    Tabs->pages(1)->setTabVisible(false);
    Add<TKalvActiveEdit>("EPeTab", Tabs->pages(0), 10, 10, 100, 21);
  }
  std::string className() const override { return "Sample"; }
  // Shortcuts to controls the form owns. They point at the originals, not at the surface's copies,
  // and they are dead once the form is reset, so each reopened form is read through its own.
  TKalvPaintedPanel *Main = nullptr, *Hidden = nullptr;
  TKalvActiveLabel* Label = nullptr;
  TKalvActiveEdit* Edit = nullptr;
  TKalvActiveCheckBox* Check = nullptr;
  TKalvDBLookup* Lookup = nullptr;
  TKalvTabCtrl32* Tabs = nullptr;
};

// The inspector's side, kept to what the surface asks.
class FakeInspector : public IObjInspector {
public:
  // There is no inspector window here; the tests that use this class look at the recorded state
  // instead of at a form.
  ui::Form* InspectorForm() override { return nullptr; }
  void SetDesignFrm(IDesignSurface* S) override { Surface = S; }
  ui::Control* CurrentControl() const override { return Current; }
  void SetCurrentControl(ui::Control* C) override { Current = C; }
  // The surface gets the vector itself, not a copy, so what it selects or removes shows up
  // directly in Selected, where the tests read it.
  std::vector<ui::Control*>& SelectedList() override { return Selected; }
  void InspectObj(ui::Control* C) override { Current = C; }
  void DoInspect() override {}
  // The rectangle is stored as it was at the moment of the call. A stored pointer would show the
  // control's later bounds and hide a missed or early notification.
  void SincronInspect(ui::Control* C) override { Synced.push_back(C->boundsRect()); }
  void SincronSize(int, int) override {}
  void ClearObj() override {}
  void SelectParent() override {}
  // The selection mode lives in the global g_SingleSelect, shared by the inspector, the surface
  // and the tests, and not in a field of this class.
  void SetSelectMode(bool Single) override { g_SingleSelect = Single; }
  // The assignment is also the returned value: the mode is switched to single and the caller gets
  // true.
  bool SwitchToSingleSelect() override { return g_SingleSelect = true; }
  bool SwitchToMultiSelect() override {
    g_SingleSelect = false;
    return true;
  }
  bool ShowInvisible() const override { return false; }
  void ResolveInvisible(ui::Control*, bool) override {}
  // Goes straight to the surface, so Surface must be set before this is called; a null pointer
  // here would crash.
  void Save() override { Surface->SaveDesign(); }
  void KeyDown(int&, ui::ShiftState) override {}
  void EscapePressed() override { ++Escapes; }
  void AddNewControl(ui::Control* C) override { Current = C; }

  IDesignSurface* Surface = nullptr;
  ui::Control* Current = nullptr;
  std::vector<ui::Control*> Selected;
  std::vector<pf::rtl::Rect> Synced;
  int Escapes = 0;
};

struct Surface : ::testing::Test {
  void SetUp() override {
    // The globals are initialised first, and the host, folder, company and selection mode set
    // below then stand for the whole test.
    InitGlobals();
    SetKalvMessageHost(&host);
    g_SettingsFolder = folder.path();
    // The company name becomes part of the company design file's name: with ABC the form Sample
    // saves to Sample_0_ABC.fds, next to the general Sample_0_All.fds.
    EditFormHooks().CurrentCompany = [](std::string& S) {
      S = "ABC";
      return true;
    };
    // The surface receives a pointer to a member of the fixture. It must not delete it, and the
    // factory must be emptied before the fixture goes, which TearDown does.
    ObjInspectorFactory() = [this](IDesignSurface&) -> IObjInspector* { return &inspector; };
    g_SingleSelect = true;
  }
  // Undoes the process-wide state. The hooks capture this fixture and the message host is one of
  // its members, so leaving them installed would give the next test dangling pointers. A kind left
  // pending by a test that stopped early is cleared as well.
  void TearDown() override {
    ObjInspectorFactory() = {};
    EditFormHooks() = {};
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_SettingsFolder.clear();
    g_SingleSelect = false;
    g_NextObjectKind = 0;
  }
  // Builds a new form, shows it and lets the pending messages run, so a test starts from a settled
  // form. A form opened after a save picks up the design files from the settings folder.
  std::unique_ptr<Sample> Open() {
    auto f = std::make_unique<Sample>(nullptr);
    f->show();
    t::pump();
    return f;
  }
  // Runs the designer over F with Script inside its modal loop; the surface closes afterwards.
  void Design(Sample& F, const std::function<void(TDesignForm&)>& Script) {
    // The script has to be registered before the designer starts, because RunFormDesigner does not
    // return until the surface's modal loop ends.
    t::onNextModal([&](ui::Form& shown) {
      auto* d = dynamic_cast<TDesignForm*>(&shown);
      ASSERT_NE(d, nullptr);
      t::pump();
      Script(*d);
      // Reached even when an ASSERT inside Script fails, since that returns from the script's own
      // function only. Without this close the modal loop would wait for a user.
      d->close();
    });
    RunFormDesigner(&F);
  }
  std::string Bytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  kvz::testing::AnsweringMessageHost host;
  TempProgramFolder folder;
  FakeInspector inspector;
};

// Looks a control up by name on the surface. Copies keep the names of their originals, so this
// gives the copy, while the form's fields give the original. The result is null for an unknown
// name and for a component that is not a control.
ui::Control* On(TDesignForm& D, const char* Name) { return dynamic_cast<ui::Control*>(D.findComponent(Name)); }

}  // namespace

TEST_F(Surface, ClonesEveryDesignableKindAndSkipsWhatIsNotDesigned) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    // Each control of the form with the kind its copy must carry in its tag. BDBTouch is listed
    // with the plain touch button's kind, as its copy has no data binding.
    const std::pair<const char*, int> kinds[] = {
        {"PMain", dkPaintedPanel}, {"LNume", dkActiveLabel},      {"ENume", dkActiveEdit},
        {"EDBCod", dkDBActiveEdit}, {"MObs", dkActiveMemo},        {"MDBNote", dkDBActiveMemo},
        {"CBTip", dkActiveCombo},   {"CBDBTip", dkDBActiveCombo},  {"CKActiv", dkActiveCheckBox},
        {"CKDBActiv", dkDBActiveCheckBox}, {"RGTip", dkRadioGroup}, {"RGDBTip", dkDBActiveRadioGroup},
        {"BGlass", dkGlassButton},  {"BTouch", dkTouchButton},     {"BNice", dkNiceButton},
        {"BPlain", dkButton},       {"BDBGlass", dkDBGlassButton}, {"BDBTouch", dkTouchButton},
        {"GLinii", dkDBGrid},       {"TCPagini", dkTabCtrl32},     {"TSUnu", dkTabSheet},
        {"LkPart", dkDBLookup},
        {"EPeTab", dkActiveEdit},
    };
    for (const auto& [name, kind] : kinds) {
      ui::Control* c = On(d, name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->tag(), kind) << name;
      // The copies belong to the surface and go with it, while the form keeps its own controls.
      EXPECT_EQ(c->owner(), &d) << name;
    }
    // A label stands as a memo; the data-aware touch button loses its binding.
    EXPECT_NE(dynamic_cast<TKalvActiveMemo*>(On(d, "LNume")), nullptr);
    EXPECT_EQ(dynamic_cast<TKalvDBTouchButton*>(On(d, "BDBTouch")), nullptr);
    EXPECT_EQ(On(d, "ENume")->parent(), On(d, "PMain"));
    // Bounds are relative to the parent, so equal rectangles together with the matching parent
    // above mean the copy stands in the same place.
    EXPECT_EQ(On(d, "ENume")->boundsRect(), f->Edit->boundsRect());
    // A lookup button stays one, with its lookup properties.
    auto* lk = dynamic_cast<TKalvDBLookup*>(On(d, "LkPart"));
    ASSERT_NE(lk, nullptr);
    EXPECT_EQ(lk->Caption(), "Partener");
    EXPECT_EQ(lk->DataField(), "CODPART");
    // Compared with what the original's getter returns and not with the text set in the sample, so
    // the check holds however the setter stores the names.
    EXPECT_EQ(lk->LookupField(), f->Lookup->LookupField());
    EXPECT_EQ(lk->LookupDisplay(), f->Lookup->LookupDisplay());
    EXPECT_EQ(lk->Separator(), " - ");
    EXPECT_EQ(lk->TextToRightWidth(), 70);
    EXPECT_EQ(lk->LookupShowOptions(), f->Lookup->LookupShowOptions());
    EXPECT_EQ(lk->ImageIndex, 12);
    EXPECT_FALSE(lk->CustomAdded);
    // The grid keeps its title font; a touch button its picture.
    auto* g = static_cast<TKalvDBGrid*>(On(d, "GLinii"));
    EXPECT_EQ(g->titleFont().size(), 13);
    EXPECT_TRUE(g->titleFont().style() & ui::fsBold);
    EXPECT_FALSE(static_cast<TKalvTouchButton*>(On(d, "BTouch"))->Glyph_Pict().empty());
    // Skipped: the hidden standard panel with its content, the grid's layout button, the hidden page.
    for (const char* name : {"PHidden", "EInHidden", "BGridLayout", "TSDoi"}) EXPECT_EQ(On(d, name), nullptr) << name;
    // The sample has three pages; TSDoi is hidden and skipped, which leaves TSUnu and TSTrei.
    EXPECT_EQ(static_cast<ui::PageControl*>(On(d, "TCPagini"))->pageCount(), 2);
    // The originals are untouched.
    EXPECT_EQ(f->Edit->owner(), f.get());
    EXPECT_TRUE(g_DesignMode);
    d.bringToFront();
    t::pump();
    auto bmp = t::renderToBitmap(d);
    // The picture is for looking at: the test checks that it could be written, not what it shows.
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/design_surface.png"));
  });
  // Design mode lasts as long as the surface is open. Once RunFormDesigner has returned, both
  // globals must be back to their idle state.
  EXPECT_FALSE(g_DesignMode);
  EXPECT_EQ(g_CurrentDesigner, nullptr);
}

// Captions and positions go to different files: a changed caption is stored in the general file
// shared by all companies, and the company's own table gets no row for it.
TEST_F(Surface, CaptionOnlyChangeWritesOneGeneralRowAndAnEmptyCompanyFile) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    On(d, "CKActiv")->setCaption("Activ acum");
    EXPECT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError;
  });
  pf::db::MemTable all, company;
  LoadDesignTableFile(all, f->DesignTblNameAll);
  LoadDesignTableFile(company, f->DesignTblName);
  ASSERT_EQ(all.recordCount(), 1);
  all.first();
  EXPECT_EQ(all.fields(dcName)->asString(), "CKActiv");
  // The mask tells which columns of the row are designed. Just one column was changed, the
  // caption, so a single bit is set and the value is 4.
  EXPECT_EQ(all.fields(dcNULL)->asInteger(), 4);
  EXPECT_EQ(all.fields(dcCaption)->asString(), "Activ acum");
  EXPECT_EQ(company.recordCount(), 0);
  // Opened again, the form shows the new caption.
  f.reset();
  // A second form instance reads the files the first one saved. The first is destroyed before
  // that, so nothing can come from its memory.
  auto g = Open();
  EXPECT_EQ(g->Check->caption(), "Activ acum");
  // Designed again, with the originals carried over: set back to the form's own text, the caption stays designed.
  Design(*g, [&](TDesignForm& d) {
    // This is the text the form has without any design, so a plain comparison would find no
    // difference. The row must still stay, because the caption was designed earlier and its bit is
    // carried over.
    On(d, "CKActiv")->setCaption("Activ");
    EXPECT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError;
  });
  pf::db::MemTable again;
  LoadDesignTableFile(again, g->DesignTblNameAll);
  ASSERT_EQ(again.recordCount(), 1);
  again.first();
  EXPECT_EQ(again.fields(dcNULL)->asInteger(), 4);
  EXPECT_EQ(again.fields(dcCaption)->asString(), "Activ");
}

TEST_F(Surface, SaveWithoutChangesRemovesTheCompanyFile) {
  auto f = Open();
  // Written after the form is open, so the form itself starts undesigned and the old file matters
  // just for the save, which has to remove it.
  folder.write("Sample_0_ABC.fds", "old");
  Design(*f, [&](TDesignForm& d) { EXPECT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError; });
  EXPECT_FALSE(std::filesystem::exists(f->DesignTblName));
  pf::db::MemTable all;
  LoadDesignTableFile(all, f->DesignTblNameAll);
  EXPECT_EQ(all.recordCount(), 0);
}

TEST_F(Surface, CustomPanelWithTwoEditsShowsOnTheReopenedForm) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    // The kind to create is passed through this global and a drop sets it back to 0, so it has to
    // be set again before every drop, as the loop below does.
    g_NextObjectKind = dkPaintedPanel;
    // The last two arguments are the position inside the parent given before them, here the
    // surface's copy of PMain.
    ui::Control* p = d.DropNewObject(&d, On(d, "PMain"), 470, 180);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_NextObjectKind, 0);
    for (int y : {5, 30}) {
      g_NextObjectKind = dkActiveEdit;
      ASSERT_NE(d.DropNewObject(&d, p, 5, y), nullptr);
    }
    EXPECT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError;
  });
  pf::db::MemTable company;
  LoadDesignTableFile(company, f->DesignTblName);
  // One row for the panel and one for each of the two edits. Added controls are stored in the
  // company's table.
  EXPECT_EQ(company.recordCount(), 3);
  f.reset();
  auto g = Open();
  int edits = 0;
  ui::WinControl* panel = nullptr;
  // Added controls carry the help keyword New. Looking at the edit's parent leaves out the form's
  // own edits, whose containers were not added by a design.
  for (pf::rtl::Component* c : g->componentList())
    if (auto* e = dynamic_cast<TKalvActiveEdit*>(c); e && e->parent() && e->parent()->helpKeyword() == "New") {
      ++edits;
      panel = e->parent();
    }
  EXPECT_EQ(edits, 2);
  ASSERT_NE(panel, nullptr);
  // On the reopened form the added panel must hang on the form's real panel; the surface that it
  // was dropped on no longer exists.
  EXPECT_EQ(panel->parent(), g->Main);
  EXPECT_TRUE(panel->visible());
}

TEST_F(Surface, LookupButtonIsDroppedSavedAndReopened) {
  auto f = Open();
  std::string dropped;
  Design(*f, [&](TDesignForm& d) {
    g_NextObjectKind = dkDBLookup;
    auto* l = dynamic_cast<TKalvDBLookup*>(d.DropNewObject(&d, On(d, "PMain"), 470, 250));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(g_NextObjectKind, 0);
    EXPECT_EQ(l->tag(), dkDBLookup);
    EXPECT_EQ(l->helpKeyword(), "New");
    EXPECT_EQ(l->boundsRect().topLeft(), (pf::rtl::Point{470, 250}));
    // The surface chooses the name, and its controls are gone when Design returns, so the name is
    // copied out to find the button on the reopened form.
    dropped = l->name();
    // A change to the form's own button is saved together with the new one, so one save covers
    // both a changed row and an added row.
    static_cast<TKalvDBLookup*>(On(d, "LkPart"))->SetCaption("Client");
    EXPECT_TRUE(d.BSaveClick(nullptr)) << d.LastSaveError;
  });
  f.reset();
  auto g = Open();
  EXPECT_EQ(g->Lookup->Caption(), "Client");
  auto* added = dynamic_cast<TKalvDBLookup*>(g->findComponent(dropped));
  ASSERT_NE(added, nullptr) << dropped;
  EXPECT_EQ(added->parent(), g->Main);
  EXPECT_EQ(added->boundsRect().topLeft(), (pf::rtl::Point{470, 250}));
  // Designed again, both stand on the surface as lookup buttons.
  Design(*g, [&](TDesignForm& d) {
    for (const std::string& name : {std::string("LkPart"), dropped}) {
      auto* l = dynamic_cast<TKalvDBLookup*>(On(d, name.c_str()));
      ASSERT_NE(l, nullptr) << name;
      EXPECT_EQ(l->tag(), dkDBLookup) << name;
    }
    EXPECT_EQ(static_cast<TKalvDBLookup*>(On(d, "LkPart"))->Caption(), "Client");
  });
}

TEST_F(Surface, FailedSaveLeavesBothFilesByteForByte) {
  auto f = Open();
  // Neither text is a valid design table. They are written after the form is open and serve as
  // plain bytes to compare with after the two failed saves.
  folder.write("Sample_0_ABC.fds", "company before");
  folder.write("Sample_0_All.fds", "general before");
  Design(*f, [&](TDesignForm& d) {
    // A value the design column cannot hold.
    On(d, "CKActiv")->setCaption(std::string(5000, 'x'));
    EXPECT_FALSE(d.BSaveClick(nullptr));
    // The caption goes back to the form's own text, so the next failure can come from the file
    // path alone and not from the oversized value.
    On(d, "CKActiv")->setCaption("Activ");
    // A company file that cannot be written.
    On(d, "ENume")->setLeft(120);
    // The path is read from the form when the save runs, so changing it while the surface is open
    // redirects the company file into a folder that is not there.
    f->DesignTblName = folder.file("missing/Sample_0_ABC.fds");
    EXPECT_FALSE(d.BSaveClick(nullptr));
    f->DesignTblName = folder.file("Sample_0_ABC.fds");
  });
  EXPECT_EQ(folder.read("Sample_0_ABC.fds"), "company before");
  EXPECT_EQ(folder.read("Sample_0_All.fds"), "general before");
  // One message for each of the two refused saves: the user is told both times, and BSaveClick
  // returns false as well.
  EXPECT_EQ(host.shown.size(), 2u);
  // No temporary is left behind.
  for (const auto& p : std::filesystem::directory_iterator(folder.path()))
    EXPECT_NE(p.path().extension(), ".new") << p.path();
}

TEST_F(Surface, BandSelectsTheSameEitherWayAndTouchingEdgesDoNot) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto* main = static_cast<ui::WinControl*>(On(d, "PMain"));
    // The names are sorted, because the order in which a band picks up controls is not part of
    // what is compared.
    auto names = [&] {
      std::vector<std::string> n;
      for (ui::Control* c : inspector.Selected) n.push_back(c->name());
      std::sort(n.begin(), n.end());
      return n;
    };
    g_SingleSelect = false;
    // The band covers x 5 to 235 and y 5 to 75. A partial overlap is enough: CBTip and CBDBTip
    // start at y 70 and are taken, while EDBCod starts at x 240 and is not.
    d.SelectItems(main, 5, 5, 230, 70, false);
    const auto forward = names();
    // The same rectangle drawn from its bottom-right corner: 235 - 230 = 5 and 75 - 70 = 5.
    // Negative sizes have to be normalised before the overlap is tested.
    d.SelectItems(main, 235, 75, -230, -70, false);
    EXPECT_EQ(names(), forward);
    EXPECT_EQ(forward, (std::vector<std::string>{"CBDBTip", "CBTip", "ENume", "LNume"}));
    // ENume stands at (100, 8, 220, 29): a band ending on its left edge misses it, one pixel more takes it.
    d.SelectItems(main, 95, 30, 5, 10, false);
    EXPECT_TRUE(names().empty());
    // 95 + 6 = 101 goes one pixel past ENume's left edge at 100, and y 20 to 30 meets its rows 8
    // to 29. LNume ends at x 90, so it stays out.
    d.SelectItems(main, 95, 20, 6, 10, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"ENume"}));
    EXPECT_TRUE(static_cast<TKalvActiveEdit*>(On(d, "ENume"))->Selectat());
  });
}

TEST_F(Surface, MultipleSelectionRules) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    // These rules belong to multiple-select mode, and SetUp leaves the fixture in single-select
    // mode, so it is switched here.
    g_SingleSelect = false;
    ui::Control *e = On(d, "ENume"), *k = On(d, "CKActiv"), *tab = On(d, "EPeTab");
    d.SelectObject(e);
    d.SelectObject(k);
    // The list keeps the order of selection, and the comparison depends on it.
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{e, k}));
    // Pressing a selected control removes it.
    d.SelectObject(e);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{k}));
    EXPECT_FALSE(static_cast<TKalvActiveEdit*>(e)->Selectat());
    // Removing the last one selects the container.
    d.SelectObject(k);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{On(d, "PMain")}));
    // The inspector's current control follows the selection, so the container is also the one
    // whose properties would be shown.
    EXPECT_EQ(inspector.Current, On(d, "PMain"));
    // A control of another container starts afresh.
    d.SelectObject(e);
    // EPeTab stands on a tab page and ENume on PMain. A selection holds controls of one container,
    // so ENume is dropped from it and also loses its selected mark.
    d.SelectObject(tab);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{tab}));
    EXPECT_FALSE(static_cast<TKalvActiveEdit*>(e)->Selectat());
  });
}

TEST_F(Surface, SelectedEditIsDraggedAndSizedByItsHandlesThroughTheKernel) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto* e = static_cast<TKalvActiveEdit*>(On(d, "ENume"));
    g_SingleSelect = true;
    d.SelectObject(e);
    ASSERT_TRUE(e->Selectat());
    // Selecting may already have reported bounds, so the list is emptied to leave just what the
    // drag reports.
    inspector.Synced.clear();
    // The bottom-right resize zone, clear of the corner handle.
    const ui::Point at{e->width() - 8, e->height() - 5};
    // Converted to the surface's coordinates before the drag begins. The control changes size
    // under the pointer, so later points cannot be worked out from its edges.
    const ui::Point start = d.screenToClient(e->clientToScreen(at));
    t::press(*e, at);
    // The drag in steps, the points named in the surface's coordinates: the pointer goes where the window system
    // sends it, whatever the sizing rebuilt under it.
    for (int step = 1; step <= 3; ++step) t::moveMouse(d, {start.x + 10 * step, start.y + 10 * step / 3});
    t::release(d, {start.x + 30, start.y + 10});
    t::pump();
    // Moves without a button after the release size nothing.
    t::moveMouse(d, {start.x + 50, start.y + 30});
    t::moveMouse(d, {start.x - 40, start.y - 20});
    t::pump();
    // 120 + 30 = 150 wide and 21 + 10 = 31 high: the size follows the drag up to the release, and
    // the two moves after it change nothing.
    EXPECT_EQ(e->width(), 150);
    EXPECT_EQ(e->height(), 31);
    ASSERT_FALSE(inspector.Synced.empty());
    // The last report must match the final bounds, otherwise the inspector would show a size the
    // control no longer has.
    EXPECT_EQ(inspector.Synced.back(), e->boundsRect());
    // In multiple-select mode nothing follows.
    g_SingleSelect = false;
    inspector.Synced.clear();
    e->setLeft(130);
    t::pump();
    EXPECT_TRUE(inspector.Synced.empty());
  });
}

TEST(DesignNames, LayoutTableNamesAreUsedOnlyWhenPlain) {
  // A null statement means the name must be refused. Accepted names have one or two plain parts,
  // each quoted by itself; a third part, a quote, a space, a semicolon or an empty name is
  // refused.
  const std::pair<const char*, const char*> cases[] = {
      {"LAYOUT1", " SELECT * FROM \"LAYOUT1\" WHERE 1=0"},
      {"fix.layout_2", " SELECT * FROM \"fix\".\"layout_2\" WHERE 1=0"},
      {"x; DROP TABLE y", nullptr},
      {"a.b.c", nullptr},
      {"\"q\"", nullptr},
      {"", nullptr},
      {"t WHERE 1=1 --", nullptr},
  };
  for (const auto& [name, sql] : cases) {
    std::string out;
    // The function answers with its result and writes the statement to out. For refused names out
    // is not checked, so callers should rely on the result first. WHERE 1=0 makes the statement
    // return the columns without any rows.
    EXPECT_EQ(LayoutTableProbeSql(name, out), sql != nullptr) << name;
    if (sql) {
      EXPECT_EQ(out, sql) << name;
    }
  }
}

TEST(DesignNames, DroppedFieldNamesKeepThePrefixAndStayUnique) {
  pf::rtl::Component owner(nullptr);
  auto* a = new pf::rtl::Component(&owner);
  // Takes the name that the first case below would otherwise get. The search for a free name runs
  // over the components of this owner.
  a->setName("xENumeclient");
  // The space is dropped from the caption, giving xENumeclient. That name is in use, so the number
  // 1 is added to it.
  EXPECT_EQ(DroppedFieldControlName(&owner, "xE", "Nume client"), "xENumeclient1");
  EXPECT_EQ(DroppedFieldControlName(&owner, "xCk", "Activ?"), "xCkActiv");
  // Letters, digits and the underscore stay while the space goes, so the result can serve as a
  // component name.
  EXPECT_EQ(DroppedFieldControlName(&owner, "xL", "Cod_fiscal 2"), "xLCod_fiscal2");
}

// ---------------------------------------------------------------------------------------------------------------
// The launcher around a pending insert

namespace {
// Stands for the navigator toolbar: the surface knows it by class name and looks for its cancel button.
class FakeNavigator : public ui::Panel {
public:
  explicit FakeNavigator(pf::rtl::Component* o) : ui::Panel(o) {
    Cancel = new ui::Button(this);
    // The surface finds the cancel button by this name, so it must match the name the surface
    // looks for.
    Cancel->setName("FBtnRenunt");
    Cancel->setParent(this);
    Cancel->setBounds(2, 2, 60, 24);
    Cancel->onClick = [this](pf::rtl::Component*) { ++Clicks; };
  }
  std::string className() const override { return "TKalvDBDefNavigatorToolbar"; }
  ui::Button* Cancel = nullptr;
  int Clicks = 0;
};
}  // namespace

TEST_F(Surface, PendingInsertIsCancelledWithoutQuestionOnlyAfterASavedDesign) {
  TKalvDBMasterTable master(nullptr);
  // Open is not used here, because the navigator and the master table must be in place before the
  // form is shown.
  auto f = std::make_unique<Sample>(nullptr);
  auto* nav = f->Add<FakeNavigator>("Navigator1", f.get(), 8, 500, 300, 28);
  f->MainSource()->setDataSet(&master);
  f->show();
  t::pump();
  // Not inserting: the designer does not open (an opened surface would wait here for the user).
  master.SetNetState(dsNetBrowse);
  // Called directly and not through Design. A script registered for a modal form that does not
  // open would stay waiting and be run by the next one.
  RunFormDesigner(f.get());
  EXPECT_EQ(g_CurrentDesigner, nullptr);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Forma trebuie sa fie in stare de INSERT!"), std::string::npos);
  // Inserting, closed without a save: nothing is clicked and the cancel question stays.
  master.SetNetState(dsNetInsert);
  Design(*f, [&](TDesignForm& d) {
    EXPECT_EQ(d.Navigator, nav);
    EXPECT_EQ(On(d, "Navigator1")->tag(), dkDBDefNavigatorToolbar);
  });
  // The click on the cancel button comes through the message loop, so the messages are run before
  // checking that none was made.
  t::pump();
  EXPECT_EQ(nav->Clicks, 0);
  EXPECT_FALSE(master.SkipCancelMess);
  // Saved: the pending insert is abandoned through the cancel button, without the question.
  Design(*f, [&](TDesignForm& d) {
    // The fake inspector's Save calls the surface through this pointer, so it is set explicitly
    // before the save.
    inspector.Surface = &d;
    inspector.Save();
    d.SetModificat(true);
  });
  // The flag is already set when the designer returns, before the click is delivered by the pump
  // below. The cancel question must be off by the time the button acts.
  EXPECT_TRUE(master.SkipCancelMess);
  t::pump();
  EXPECT_EQ(nav->Clicks, 1);
  f->MainSource()->setDataSet(nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls for the fields of the data structure

namespace {
// Adds the host's tables to the surface fixture. A test sets withValues or withLookups, calls
// BuildStructure, then opens the form and adds the data source; the flags are read while the
// tables are being filled, so setting them later has no effect.
struct FieldDrop : Surface {
  // The hooks hand out pointers to these tables, so they have to live until the hooks are cleared
  // in TearDown.
  pf::db::MemTable st, values, own;
  bool withValues = false, withLookups = false;
  TKalvDBDataConnection partners{nullptr}, layouts{nullptr};
  void BuildStructure();
  // The chooser ticks the lines with these captions; Offered gets the lines it was shown.
  void Tick(std::vector<std::string> Captions, std::vector<std::string>* Offered = nullptr) {
    // The captions are captured by value because the chooser runs long after Tick has returned.
    // Offered is kept as a pointer, so the caller's vector must outlive the drop.
    EditFormHooks().ChooseFiles = [Captions, Offered](const std::string&, const std::vector<std::string>& Lines,
                                                      std::vector<bool>& Ticked) {
      if (Offered) *Offered = Lines;
      Ticked.assign(Lines.size(), false);
      for (std::size_t i = 0; i < Lines.size(); ++i)
        Ticked[i] = std::find(Captions.begin(), Captions.end(), Lines[i]) != Captions.end();
      // The chooser is confirmed even when no line is ticked; that is how a test reads the offered
      // lines without creating anything.
      return true;
    };
  }
  // The form's one designable data source, over the master table DOCS.
  static TKalvDBDataSource* AddSource(Sample& F) {
    auto* ds = new TKalvDBDataSource(&F);
    ds->setName("DSDoc");
    ds->SetNumeTablaMaster("DOCS");
    // The source has to be in this list before the designer starts. The dropped controls are bound
    // to it and take their fields from the structure rows of its master table.
    F.DSDesignList.push_back(ds);
    return ds;
  }
  void TearDown() override {
    // The hooks point at this fixture's tables, so they are emptied before the base class undoes
    // the rest.
    g_HostStructureTableHook = {};
    g_HostPredefinedValuesHook = {};
    g_HostOwnLayoutsHook = {};
    g_HostLookupSourceHook = {};
    Surface::TearDown();
  }
};
}  // namespace

TEST_F(FieldDrop, FieldsDroppedOneUnderTheOtherWithLabelsAndUniqueNames) {
  BuildStructure();
  std::vector<std::string> offered;
  EditFormHooks().ChooseFiles = [&](const std::string& Caption, const std::vector<std::string>& Lines,
                                    std::vector<bool>& Ticked) {
    EXPECT_EQ(Caption, "Add objects:");
    offered = Lines;
    // Every line is ticked, so a single drop creates controls for all the fields offered.
    Ticked.assign(Lines.size(), true);
    return true;
  };
  auto f = Open();
  TKalvDBDataSource* ds = AddSource(*f);
  Design(*f, [&](TDesignForm& d) {
    // Kind 255 stands for no single control: the drop opens the field chooser and creates controls
    // for each ticked line, starting at the given position.
    g_NextObjectKind = 255;
    d.DropNewObject(&d, On(d, "PMain"), 10, 10);
    EXPECT_EQ(g_NextObjectKind, 0);
    // In the order of the structure table's index.
    EXPECT_EQ(offered, (std::vector<std::string>{"Nume client", "Nume client", "Observatii"}));
    auto* l = On(d, "xLNumeclient");
    auto* e = dynamic_cast<TKalvDBActiveEdit*>(On(d, "xENumeclient"));
    auto* m = dynamic_cast<TKalvDBActiveMemo*>(On(d, "xMObservatii"));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(On(d, "xENumeclient1"), nullptr);
    // The second field stands one row lower: the first top, 10, plus the edit's height and a gap
    // of 10. It shares the first one's caption, so its name got the suffix 1.
    EXPECT_EQ(On(d, "xENumeclient1")->top(), 10 + e->height() + 10);
    EXPECT_EQ(e->dataField(), "NUMECLIENT");
    EXPECT_EQ(e->dataSource(), ds);
    EXPECT_EQ(e->left(), l->left() + l->width() + 20);
    EXPECT_EQ(e->top(), 10);
    // The memo is the third field, so two rows of edit height plus gap stand above it.
    EXPECT_EQ(m->top(), 10 + 2 * (e->height() + 10));
    EXPECT_EQ(e->tag(), dkDBActiveEdit);
    // Fields already bound are not offered again.
    g_NextObjectKind = 255;
    d.DropNewObject(&d, On(d, "PMain"), 10, 200);
    // All three fields of DOCS got controls in the first drop, so the chooser has no line left to
    // show.
    EXPECT_TRUE(offered.empty());
  });
  g_HostStructureTableHook = {};
}

TEST_F(FieldDrop, PredefinedValuesGiveACheckBoxForZeroAndOneElseALabelledCombo) {
  // Set before BuildStructure, which adds the rows for ACTIV and TIPDOC when this is true.
  withValues = true;
  BuildStructure();
  Tick({"Activ", "Tip doc"});
  auto f = Open();
  TKalvDBDataSource* ds = AddSource(*f);
  Design(*f, [&](TDesignForm& d) {
    g_NextObjectKind = 255;
    d.DropNewObject(&d, On(d, "PMain"), 10, 10);
    auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(On(d, "xCkActiv"));
    ASSERT_NE(k, nullptr);
    // The predefined values of ACTIV are exactly 0 and 1, and that pair is what turns the field
    // into a check box; 1 becomes the checked value.
    EXPECT_EQ(k->ValueChecked(), "1");
    EXPECT_EQ(k->ValueUnchecked(), "0");
    // The check box comes without a separate label, unlike the combo below.
    EXPECT_EQ(On(d, "xLActiv"), nullptr);
    auto* c = dynamic_cast<TKalvDBActiveCombo*>(On(d, "xCmbTipdoc"));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(On(d, "xLTipdoc"), nullptr);
    // TIPDOC has the values A, B and C, which do not form the 0 and 1 pair, so they become the
    // items of a combo.
    EXPECT_EQ(c->items().count(), 3);
    EXPECT_EQ(c->dataField(), "TIPDOC");
    EXPECT_EQ(c->dataSource(), ds);
  });
  g_HostStructureTableHook = {};
  g_HostPredefinedValuesHook = {};
}

TEST_F(FieldDrop, FieldsWithALookupNumberBecomeLookupButtonsWithoutLabels) {
  withLookups = true;
  BuildStructure();
  std::vector<std::string> offered;
  Tick({"Client", "Macheta"}, &offered);
  auto f = Open();
  TKalvDBDataSource* ds = AddSource(*f);
  Design(*f, [&](TDesignForm& d) {
    g_NextObjectKind = 255;
    d.DropNewObject(&d, On(d, "PMain"), 10, 10);
    // The form's own lookup button binds CODPART already.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Partener"), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Client"), 1);
    struct Expected {
      const char* Name;
      const char* Field;
      const char* Caption;
      const char* Key;
      const char* Display;
      TKalvDBDataConnection* Source;
    };
    // The name is built from the prefix and the field name, not from the caption as for edits. The
    // lookup number picks the source: 2 gives partners with the key CODPART, 1005 gives layouts
    // with the key CODMACH.
    const Expected cases[] = {
        {"xLkCODCLIENT", "CODCLIENT", "Client", "CODPART", "DENUMIRE", &partners},
        {"xLkCODMACH", "CODMACH", "Macheta", "CODMACH", "NUME", &layouts},
    };
    int top = 10;
    for (const auto& e : cases) {
      auto* l = dynamic_cast<TKalvDBLookup*>(On(d, e.Name));
      ASSERT_NE(l, nullptr) << e.Name;
      EXPECT_EQ(l->tag(), dkDBLookup) << e.Name;
      EXPECT_EQ(l->DataField(), e.Field) << e.Name;
      EXPECT_EQ(l->DataSource(), ds) << e.Name;
      EXPECT_EQ(l->Caption(), e.Caption) << e.Name;
      EXPECT_EQ(l->LookupField(), e.Key) << e.Name;
      // The structure holds Denumire and Nume, while the button is expected to carry the names in
      // upper case.
      EXPECT_EQ(l->LookupDisplay(), e.Display) << e.Name;
      EXPECT_EQ(l->LookupSource(), e.Source) << e.Name;
      EXPECT_EQ(l->boundsRect().topLeft(), (pf::rtl::Point{10, top})) << e.Name;
      // Each button stands below the one before with a gap of 10, and its left edge stays at the
      // drop position, as there is no label to leave room for.
      top += l->height() + 10;
    }
    EXPECT_EQ(On(d, "xLClient"), nullptr);
    // A dropped lookup button binds its field too.
    Tick({}, &offered);
    g_NextObjectKind = 255;
    d.DropNewObject(&d, On(d, "PMain"), 10, 200);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Client"), 0);
  });
}

void FieldDrop::BuildStructure() {
  // The filler names carry their own index, which makes the layout easy to check: c5 comes before
  // FieldName at 6, Lookup stands at 14 and Predef at 22. Keep the positions when adding a column.
  const char* names[] = {"CodCfgTable1", "TableName", "c2", "c3", "c4", "c5", "FieldName", "Caption", "Tip",
                         "c9", "c10", "c11", "c12", "c13", "Lookup", "Display", "c16", "c17", "c18", "c19",
                         "c20", "c21", "Predef"};
  // Names starting with a small c are integers, as are CodCfgTable1, Lookup and Predef; integers
  // get size 0 and the rest are strings of 60. The prefix test respects case, so Caption stays a
  // string.
  for (const char* n : names)
    st.fieldDefs().add(n, std::string(n).rfind("c", 0) == 0 || std::string(n) == "CodCfgTable1" ||
                                  std::string(n) == "Lookup" || std::string(n) == "Predef"
                              ? pf::db::ftInteger
                              : pf::db::ftString,
                       std::string(n).rfind("c", 0) == 0 || std::string(n) == "CodCfgTable1" ||
                               std::string(n) == "Lookup" || std::string(n) == "Predef"
                           ? 0
                           : 60);
  st.indexDefs().add("TBL_FLD", "TableName;FieldName");
  st.createDataSet();
  // The active index decides two things: the order in which the fields are offered, and the two
  // key columns that findKey uses below.
  st.setIndexName("TBL_FLD");
  auto row = [&](int code, const char* table, const char* field, const char* caption, const char* tip) {
    st.append();
    st.fieldByName("CodCfgTable1").setAsInteger(code);
    st.fieldByName("TableName").setAsString(table);
    st.fieldByName("FieldName").setAsString(field);
    st.fieldByName("Caption").setAsString(caption);
    st.fieldByName("Tip").setAsString(tip);
    // Rows start without a lookup and without predefined values. The sections below change this
    // for the fields that need it, so plain fields become edits or memos.
    st.fieldByName("Lookup").setAsInteger(0);
    st.fieldByName("Predef").setAsInteger(0);
    st.post();
  };
  row(1, "DOCS", "NUMECLIENT", "Nume client", "C");
  row(2, "DOCS", "OBS", "Observatii", "M");
  // A row of another table, present to show that the fields are filtered by the source's master
  // table.
  row(3, "ALTA", "X", "Alt camp", "C");
  // Repeats the caption of the first row under another field name, which forces the second control
  // to get a name of its own.
  row(4, "DOCS", "NUMECLIENT2", "Nume client", "C");
  if (withValues) {
    row(5, "DOCS", "ACTIV", "Activ", "C");
    row(6, "DOCS", "TIPDOC", "Tip doc", "C");
    for (const char* n : {"ACTIV", "TIPDOC"}) {
      // The key is given in the index's order, table and then field. It finds the row just added,
      // and the edit below changes that one.
      st.findKey({pf::rtl::Value(std::string("DOCS")), pf::rtl::Value(std::string(n))});
      st.edit();
      st.fieldByName("Predef").setAsInteger(2);
      st.post();
    }
  }
  if (withLookups) {
    row(7, "DOCS", "CODCLIENT", "Client", "N");
    row(8, "DOCS", "CODMACH", "Macheta", "N");
    row(9, "DOCS", "CODPART", "Partener", "N");
    for (const auto& [field, number, display] : std::vector<std::tuple<const char*, int, const char*>>{
             {"CODCLIENT", 2, "Denumire"}, {"CODMACH", 1005, "Nume"}, {"CODPART", 2, "Denumire"}}) {
      st.findKey({pf::rtl::Value(std::string("DOCS")), pf::rtl::Value(std::string(field))});
      st.edit();
      st.fieldByName("Lookup").setAsInteger(number);
      st.fieldByName("Display").setAsString(display);
      st.post();
    }
    own.fieldDefs().add("IDDocument", pf::db::ftInteger, 0);
    own.fieldDefs().add("TBLMASTER", pf::db::ftString, 60);
    own.createDataSet();
    // Document 1005 with the master table MACH. This matches the lookup number of CODMACH, whose
    // source is a layout and not one of the fixed lookups.
    own.appendRecord({pf::rtl::Value(1005), pf::rtl::Value(std::string("MACH"))});
    g_HostOwnLayoutsHook = [this](int) -> pf::db::DataSet* { return &own; };
    g_HostLookupSourceHook = [this](std::uint32_t n) -> TKalvDBDataConnection* {
      // The two known numbers give their connection and anything else gives null, meaning there is
      // no source for that number.
      return n == 2 ? &partners : n == 1005 ? &layouts : nullptr;
    };
  }
  g_HostStructureTableHook = [this](int) -> pf::db::DataSet* { return &st; };
  values.fieldDefs().add("TableName", pf::db::ftString, 60);
  values.fieldDefs().add("FieldName", pf::db::ftString, 60);
  values.fieldDefs().add("Valoare", pf::db::ftString, 60);
  values.indexDefs().add("TBL_FLD", "TableName;FieldName");
  values.createDataSet();
  // The same key as in the structure table, so the values of one field can be found together by
  // table and field name.
  values.setIndexName("TBL_FLD");
  for (const auto& [field, v] : std::vector<std::pair<const char*, const char*>>{
           {"ACTIV", "0"}, {"ACTIV", "1"}, {"TIPDOC", "A"}, {"TIPDOC", "B"}, {"TIPDOC", "C"}})
    values.appendRecord({pf::rtl::Value(std::string("DOCS")), pf::rtl::Value(std::string(field)),
                         pf::rtl::Value(std::string(v))});
  // Installed whatever the flags say. The values belong to ACTIV and TIPDOC, which have structure
  // rows just when withValues is set.
  g_HostPredefinedValuesHook = [this](int) -> pf::db::DataSet* { return &values; };
}

TEST(DesignDiff, OnlyChangedColumnsStayAndEarlierDesignBitsAreKept) {
  pf::db::MemTable design, orig;
  MakeDesignTable(design);
  MakeDesignTable(orig);
  // Adds one row with the columns the comparison needs. The mask is a parameter because it means
  // different things: in an original row it holds the bits of an earlier design, in a custom row
  // the full custom mask.
  auto add = [](pf::db::MemTable& t, int custom, const char* name, std::int32_t mask, const char* caption, int left) {
    t.append();
    t.fields(dcCustom)->setAsInteger(custom);
    t.fields(dcTip)->setAsInteger(dkActiveEdit);
    t.fields(dcName)->setAsString(name);
    t.fields(dcNULL)->setAsInteger(mask);
    t.fields(dcCaption)->setAsString(caption);
    t.fields(dcLeft)->setAsInteger(left);
    t.post();
  };
  // Original rows: B was designed before (its caption bit is set), C unchanged, D custom.
  add(orig, 0, "A", 0, "a", 10);
  add(orig, 0, "B", NullBit(dcCaption), "b", 10);
  add(orig, 0, "C", 0, "c", 10);
  add(design, 0, "A", 0, "a", 20);   // moved
  add(design, 0, "B", 0, "b", 10);   // back to its original value: the earlier bit stays
  add(design, 0, "C", 0, "c", 10);   // unchanged: goes
  // A custom control has no original by nature, so its row is kept with its mask and is not
  // reported as missing.
  add(design, 1, "D", CustomNullMask, "d", 10);
  add(design, 0, "E", 0, "e", 10);   // no original row
  std::vector<std::string> missing;
  // Works on the design table in place: unchanged rows are removed and the masks are set to the
  // changed columns. Names that should have an original row but have none are returned in missing.
  KeepChangedDesignRows(design, orig, missing);
  std::vector<std::pair<std::string, std::int64_t>> rows;
  // Without an index the rows come in the order they were added, which is the order the expected
  // list uses.
  design.setIndexName("");
  for (design.first(); !design.eof(); design.next())
    rows.push_back({design.fields(dcName)->asString(), design.fields(dcNULL)->asInteger()});
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::int64_t>>{
                      {"A", NullBit(dcLeft)}, {"B", NullBit(dcCaption)}, {"D", CustomNullMask}, {"E", 0}}));
  // E is not custom and has no original to compare with. Its row stays with an empty mask and its
  // name is reported.
  EXPECT_EQ(missing, (std::vector<std::string>{"E"}));
}

TEST_F(Surface, CtrlDragOnTheSurfaceDrawsABandThatSelectsThroughTheKernel) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    // Between the panel (ending at 340) and the tab control (starting at 350).
    t::press(d, {600, 345}, ui::mbLeft, ui::ssCtrl);
    // Pressing with Ctrl switches to multiple selection by itself; the fixture started in
    // single-select mode.
    EXPECT_FALSE(g_SingleSelect);
    ASSERT_NE(d.FResizeCursor, nullptr);
    // The band now spans x 600 to 650 and y 300 to 345. The panel covers y 40 to 340 and is hit,
    // while the tab control starts at 350 and is not.
    t::moveMouse(d, {650, 300}, ui::ssCtrl);
    t::release(d, {650, 300}, ui::mbLeft, ui::ssCtrl);
    // The object that draws the band lives from the press to the release, so it must be gone here.
    EXPECT_EQ(d.FResizeCursor, nullptr);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{On(d, "PMain")}));
    EXPECT_TRUE(static_cast<TKalvPaintedPanel*>(On(d, "PMain"))->Selectat());
  });
}

TEST_F(Surface, WithTheRealInspectorTheSurfaceAndInspectorRender) {
  // Replaces the fake factory set in SetUp. It has to come before Design, because the surface asks
  // the factory for its inspector when it starts.
  InstallObjInspector();
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    ASSERT_NE(d.Inspector, nullptr);
    ASSERT_EQ(g_ObjInspector, d.Inspector);
    ui::Form* insp = d.Inspector->InspectorForm();
    ASSERT_NE(insp, nullptr);
    auto* e = On(d, "ENume");
    d.SelectObject(e);
    EXPECT_EQ(d.Inspector->CurrentControl(), e);
    t::pump();
    auto sb = t::renderToBitmap(d);
    EXPECT_TRUE(t::savePng(*sb, kvz::testing::testOutputDir("designer") + "/design_surface_selected.png"));
    auto ib = t::renderToBitmap(*insp);
    EXPECT_TRUE(t::savePng(*ib, kvz::testing::testOutputDir("designer") + "/design_inspector.png"));
  });
  // The real inspector goes away with the surface, so the global must not keep pointing at it.
  EXPECT_EQ(g_ObjInspector, nullptr);
}

TEST_F(Surface, MenuSelectionsReportTheirCountsAndEscapeGoesToTheInspector) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto* main = static_cast<ui::WinControl*>(On(d, "PMain"));
    // A control reaching below the panel's visible height.
    On(d, "BNice")->setTop(280);
    // The menu commands work on the container of the selected control, so selecting ENume aims
    // them at PMain.
    d.SelectObject(On(d, "ENume"));
    // Earlier messages are dropped, so the count below belongs to this command alone.
    host.shown.clear();
    d.Selectoverboard1Click(nullptr);
    EXPECT_FALSE(g_SingleSelect);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{On(d, "BNice")}));
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_NE(host.shown[0].find("Selectate in PMain"), std::string::npos);
    d.SelectAll1Click(nullptr);
    // The panel also holds the marks drawn around selected controls, recognised by their tag. They
    // are not part of the design, so they are left out of the expected count.
    EXPECT_EQ(inspector.Selected.size(), static_cast<std::size_t>(std::count_if(
                                             main->controlList().begin(), main->controlList().end(),
                                             [](ui::Control* c) { return c->tag() != MarkPanelTag; })));
    // Esc where the user's key goes: the surface's focused control; the form sees it first.
    ui::WinControl* focus = d.activeControl();
    // With no focused control the key is sent to the surface itself.
    t::key(focus ? *focus : d, ui::VK_ESCAPE);
    EXPECT_EQ(inspector.Escapes, 1);
  });
}

TEST_F(Surface, DropsOnTabControlsGoToTheActivePageAndNewPagesOnlyToTabControls) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto* tabs = static_cast<ui::PageControl*>(On(d, "TCPagini"));
    g_NextObjectKind = dkTabSheet;
    // A page can stand in a tab control only. Dropped on a panel it is refused with null, and the
    // pending kind is cleared all the same, so the next click does not try again.
    EXPECT_EQ(d.DropNewObject(&d, On(d, "PMain"), 5, 5), nullptr);
    EXPECT_EQ(g_NextObjectKind, 0);
    g_NextObjectKind = dkTabSheet;
    // Dropped on a page, the new sheet goes to that page's tab control and becomes its third page,
    // beside TSUnu and TSTrei.
    ASSERT_NE(d.DropNewObject(&d, On(d, "TSUnu"), 5, 5), nullptr);
    EXPECT_EQ(tabs->pageCount(), 3);
    g_NextObjectKind = dkActiveEdit;
    ui::Control* e = d.DropNewObject(&d, tabs, 30, 40);
    ASSERT_NE(e, nullptr);
    // A tab control holds pages, not loose controls, so a control dropped on it is placed on the
    // page being shown, at the same coordinates.
    EXPECT_EQ(e->parent(), tabs->activePage());
    EXPECT_EQ(e->boundsRect().left, 30);
    EXPECT_EQ(e->tag(), dkActiveEdit);
    // Kinds without a creator make nothing.
    for (int kind : {dkDBNiceButton, dkDBButton, dkDBDefNavigatorToolbar, dkCollapsibleBar}) {
      // Set for every kind in turn, because a refused drop clears it too.
      g_NextObjectKind = kind;
      EXPECT_EQ(d.DropNewObject(&d, On(d, "PMain"), 5, 5), nullptr) << kind;
    }
  });
}

TEST_F(Surface, PropertyHandlersApplyTheValueByKind) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto apply = [](ui::Control* C, int Value, void (TDesignForm::*H)(ui::Control*), TDesignForm& D) {
      // The handlers take just the control, so the chosen value travels in its help context and
      // has to be set before the call.
      C->setHelpContext(Value);
      (D.*H)(C);
    };
    ui::Control *edit = On(d, "ENume"), *sheet = On(d, "TSUnu"), *nice = On(d, "BNice");
    apply(edit, ui::alBottom, &TDesignForm::AlignSelected, d);
    EXPECT_EQ(edit->align(), ui::alBottom);
    apply(sheet, ui::alBottom, &TDesignForm::AlignSelected, d);
    // A tab sheet's alignment belongs to its tab control, so the handler leaves it as it was.
    EXPECT_NE(sheet->align(), ui::alBottom);
    apply(edit, 0x00FF00, &TDesignForm::ColorSelected, d);
    EXPECT_EQ(edit->color(), 0x00FF00);
    // The edit must stop taking its parent's colour, otherwise the chosen one would not hold.
    EXPECT_FALSE(edit->parentColor());
    apply(On(d, "TCPagini"), 0x0000FF, &TDesignForm::ColorSelected, d);
    // For a tab control the colour goes to the middle colour and not to the general colour
    // property.
    EXPECT_EQ(static_cast<TKalvTabCtrl32*>(On(d, "TCPagini"))->MiddleColor(), 0x0000FF);
    const auto niceColor = nice->color();
    apply(nice, 0x123456, &TDesignForm::ColorSelected, d);
    EXPECT_EQ(nice->color(), niceColor);
    auto* touch = static_cast<TKalvTouchButton*>(On(d, "BTouch"));
    apply(touch, dcCentered, &TDesignForm::BooleanSelected, d);
    EXPECT_TRUE(touch->Centered());
    // The size of the number names the property and its sign gives the value: plus dcCentered
    // turns it on, minus dcCentered turns it off.
    apply(touch, -dcCentered, &TDesignForm::BooleanSelected, d);
    EXPECT_FALSE(touch->Centered());
    const bool capVisible = static_cast<TKalvNiceButton*>(nice)->CaptionVisible();
    // Asks for the opposite of the current state, so an unchanged value below shows that the
    // handler ignores this property for a nice button.
    apply(nice, capVisible ? -dcCaptionVisible : dcCaptionVisible, &TDesignForm::BooleanSelected, d);
    EXPECT_EQ(static_cast<TKalvNiceButton*>(nice)->CaptionVisible(), capVisible);
    apply(edit, -dcVisible, &TDesignForm::BooleanSelected, d);
    // Visibility is looked up in the surface's table of controls, where the row is found by name,
    // and it is stored there as 0.
    ASSERT_TRUE(d.ControlsTbl->locate("ControlName", {pf::rtl::Value(std::string("ENume"))}));
    EXPECT_EQ(d.ControlsTbl->fieldByName("Visible").asInteger(), 0);
  });
}
