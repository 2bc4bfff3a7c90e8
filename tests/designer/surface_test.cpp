// The design surface on a sample edit form: cloning, saving and reopening, selection, moving by handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "designer/DesignCnst.h"
#include "designer/KalvDesign.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "pf/db/field.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using namespace kvz;

namespace {

// A data-editing form with a control of every designable kind, a hidden standard panel, a grid's layout button and
// a tab control whose second page is hidden.
class Sample : public TKalvDBEditForm {
public:
  explicit Sample(pf::rtl::Component* o) : TKalvDBEditForm(o) {
    setName("Sample");
    setBounds(0, 0, 700, 520);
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
    Add<TKalvTouchButton>("BTouch", Main, 380, 100, 90, 30)->SetCaption("Touch");
    Add<TKalvNiceButton>("BNice", Main, 480, 100, 90, 30)->SetCaption("Nice");
    Add<TKalvButton>("BPlain", Main, 580, 100, 90, 30)->setCaption("Plain");
    Add<TKalvDBGlassButton>("BDBGlass", Main, 280, 140, 90, 30)->SetCaption("DB glass");
    Add<TKalvDBTouchButton>("BDBTouch", Main, 380, 140, 90, 30)->SetCaption("DB touch");
    auto* layout = Add<TKalvTouchButton>("BGridLayout", Main, 480, 140, 90, 30);
    layout->SetCaption("Configurare grila");
    layout->SetKind(static_cast<TKalvButtonKind>(63));
    layout->setTabStop(false);
    Add<TKalvDBGrid>("GLinii", Main, 10, 180, 450, 110);
    Hidden = Add<TKalvPaintedPanel>("PHidden", Main, 470, 180, 200, 100);
    Add<TKalvActiveEdit>("EInHidden", Hidden, 5, 5, 100, 21);
    Hidden->setVisible(false);
    Tabs = Add<TKalvTabCtrl32>("TCPagini", this, 8, 350, 680, 150);
    for (const char* n : {"TSUnu", "TSDoi", "TSTrei"}) {
      auto* s = new TKalvTabSheet(this);
      s->setName(n);
      s->setPageControl(Tabs);
      s->setCaption(n);
    }
    Tabs->pages(1)->setTabVisible(false);
    Add<TKalvActiveEdit>("EPeTab", Tabs->pages(0), 10, 10, 100, 21);
  }
  std::string className() const override { return "Sample"; }
  template <class T>
  T* Add(const std::string& Name, ui::WinControl* Parent, int L, int T_, int W, int H) {
    T* c = new T(this);
    c->setName(Name);
    c->setParent(Parent);
    c->setBounds(L, T_, W, H);
    return c;
  }
  TKalvPaintedPanel *Main = nullptr, *Hidden = nullptr;
  TKalvActiveLabel* Label = nullptr;
  TKalvActiveEdit* Edit = nullptr;
  TKalvActiveCheckBox* Check = nullptr;
  TKalvTabCtrl32* Tabs = nullptr;
};

// The inspector's side, kept to what the surface asks.
class FakeInspector : public IObjInspector {
public:
  ui::Form* InspectorForm() override { return nullptr; }
  void SetDesignFrm(IDesignSurface* S) override { Surface = S; }
  ui::Control* CurrentControl() const override { return Current; }
  void SetCurrentControl(ui::Control* C) override { Current = C; }
  std::vector<ui::Control*>& SelectedList() override { return Selected; }
  void InspectObj(ui::Control* C) override { Current = C; }
  void DoInspect() override {}
  void SincronInspect(ui::Control* C) override { Synced.push_back(C->boundsRect()); }
  void SincronSize(int, int) override {}
  void ClearObj() override {}
  void SelectParent() override {}
  void SetSelectMode(bool Single) override { g_SingleSelect = Single; }
  bool SwitchToSingleSelect() override { return g_SingleSelect = true; }
  bool SwitchToMultiSelect() override {
    g_SingleSelect = false;
    return true;
  }
  bool ShowInvisible() const override { return false; }
  void ResolveInvisible(ui::Control*, bool) override {}
  void Save() override { Surface->SaveDesign(); }
  void KeyDown(int&, ui::ShiftState) override {}
  void EscapePressed() override {}
  void AddNewControl(ui::Control* C) override { Current = C; }

  IDesignSurface* Surface = nullptr;
  ui::Control* Current = nullptr;
  std::vector<ui::Control*> Selected;
  std::vector<pf::rtl::Rect> Synced;
};

struct Surface : ::testing::Test {
  void SetUp() override {
    InitGlobals();
    LinkButtonsIntoForms();
    g_InteractiveUI = true;
    SetKalvMessageHost(&host);
    g_SettingsFolder = folder.path();
    EditFormHooks().CurrentCompany = [](std::string& S) {
      S = "ABC";
      return true;
    };
    ObjInspectorFactory() = [this](IDesignSurface&) -> IObjInspector* { return &inspector; };
    g_SingleSelect = true;
  }
  void TearDown() override {
    ObjInspectorFactory() = {};
    EditFormHooks() = {};
    SetKalvMessageHost(nullptr);
    g_InteractiveUI = false;
    g_SettingsFolder.clear();
    g_SingleSelect = false;
    g_NextObjectKind = 0;
  }
  std::unique_ptr<Sample> Open() {
    auto f = std::make_unique<Sample>(nullptr);
    f->show();
    t::pump();
    return f;
  }
  // Runs the designer over F with Script inside its modal loop; the surface closes afterwards.
  void Design(Sample& F, const std::function<void(TDesignForm&)>& Script) {
    t::onNextModal([&](ui::Form& shown) {
      auto* d = dynamic_cast<TDesignForm*>(&shown);
      ASSERT_NE(d, nullptr);
      t::pump();
      Script(*d);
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

ui::Control* On(TDesignForm& D, const char* Name) { return dynamic_cast<ui::Control*>(D.findComponent(Name)); }

}  // namespace

TEST_F(Surface, ClonesEveryDesignableKindAndSkipsWhatIsNotDesigned) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    const std::pair<const char*, int> kinds[] = {
        {"PMain", dkPaintedPanel}, {"LNume", dkActiveLabel},      {"ENume", dkActiveEdit},
        {"EDBCod", dkDBActiveEdit}, {"MObs", dkActiveMemo},        {"MDBNote", dkDBActiveMemo},
        {"CBTip", dkActiveCombo},   {"CBDBTip", dkDBActiveCombo},  {"CKActiv", dkActiveCheckBox},
        {"CKDBActiv", dkDBActiveCheckBox}, {"RGTip", dkRadioGroup}, {"RGDBTip", dkDBActiveRadioGroup},
        {"BGlass", dkGlassButton},  {"BTouch", dkTouchButton},     {"BNice", dkNiceButton},
        {"BPlain", dkButton},       {"BDBGlass", dkDBGlassButton}, {"BDBTouch", dkTouchButton},
        {"GLinii", dkDBGrid},       {"TCPagini", dkTabCtrl32},     {"TSUnu", dkTabSheet},
        {"EPeTab", dkActiveEdit},
    };
    for (const auto& [name, kind] : kinds) {
      ui::Control* c = On(d, name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->tag(), kind) << name;
      EXPECT_EQ(c->owner(), &d) << name;
    }
    // A label stands as a memo; the data-aware touch button loses its binding.
    EXPECT_NE(dynamic_cast<TKalvActiveMemo*>(On(d, "LNume")), nullptr);
    EXPECT_EQ(dynamic_cast<TKalvDBTouchButton*>(On(d, "BDBTouch")), nullptr);
    EXPECT_EQ(On(d, "ENume")->parent(), On(d, "PMain"));
    EXPECT_EQ(On(d, "ENume")->boundsRect(), f->Edit->boundsRect());
    // Skipped: the hidden standard panel with its content, the grid's layout button, the hidden page.
    for (const char* name : {"PHidden", "EInHidden", "BGridLayout", "TSDoi"}) EXPECT_EQ(On(d, name), nullptr) << name;
    EXPECT_EQ(static_cast<ui::PageControl*>(On(d, "TCPagini"))->pageCount(), 2);
    // The originals are untouched.
    EXPECT_EQ(f->Edit->owner(), f.get());
    EXPECT_TRUE(g_DesignMode);
    d.bringToFront();
    t::pump();
    auto bmp = t::renderToBitmap(d);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/design_surface.png"));
  });
  EXPECT_FALSE(g_DesignMode);
  EXPECT_EQ(g_CurrentDesigner, nullptr);
}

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
  EXPECT_EQ(all.fields(dcNULL)->asInteger(), 4);
  EXPECT_EQ(all.fields(dcCaption)->asString(), "Activ acum");
  EXPECT_EQ(company.recordCount(), 0);
  // Opened again, the form shows the new caption.
  f.reset();
  auto g = Open();
  EXPECT_EQ(g->Check->caption(), "Activ acum");
}

TEST_F(Surface, SaveWithoutChangesRemovesTheCompanyFile) {
  auto f = Open();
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
    g_NextObjectKind = dkPaintedPanel;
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
  EXPECT_EQ(company.recordCount(), 3);
  f.reset();
  auto g = Open();
  int edits = 0;
  ui::WinControl* panel = nullptr;
  for (pf::rtl::Component* c : g->componentList())
    if (auto* e = dynamic_cast<TKalvActiveEdit*>(c); e && e->parent() && e->parent()->helpKeyword() == "New") {
      ++edits;
      panel = e->parent();
    }
  EXPECT_EQ(edits, 2);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parent(), g->Main);
  EXPECT_TRUE(panel->visible());
}

TEST_F(Surface, FailedSaveLeavesBothFilesByteForByte) {
  auto f = Open();
  folder.write("Sample_0_ABC.fds", "company before");
  folder.write("Sample_0_All.fds", "general before");
  Design(*f, [&](TDesignForm& d) {
    // A value the design column cannot hold.
    On(d, "CKActiv")->setCaption(std::string(5000, 'x'));
    EXPECT_FALSE(d.BSaveClick(nullptr));
    On(d, "CKActiv")->setCaption("Activ");
    // A company file that cannot be written.
    On(d, "ENume")->setLeft(120);
    f->DesignTblName = folder.file("missing/Sample_0_ABC.fds");
    EXPECT_FALSE(d.BSaveClick(nullptr));
    f->DesignTblName = folder.file("Sample_0_ABC.fds");
  });
  EXPECT_EQ(folder.read("Sample_0_ABC.fds"), "company before");
  EXPECT_EQ(folder.read("Sample_0_All.fds"), "general before");
  EXPECT_EQ(host.shown.size(), 2u);
  // No temporary is left behind.
  for (const auto& p : std::filesystem::directory_iterator(folder.path()))
    EXPECT_NE(p.path().extension(), ".new") << p.path();
}

TEST_F(Surface, BandSelectsTheSameEitherWayAndTouchingEdgesDoNot) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    auto* main = static_cast<ui::WinControl*>(On(d, "PMain"));
    auto names = [&] {
      std::vector<std::string> n;
      for (ui::Control* c : inspector.Selected) n.push_back(c->name());
      std::sort(n.begin(), n.end());
      return n;
    };
    g_SingleSelect = false;
    d.SelectItems(main, 5, 5, 230, 70, false);
    const auto forward = names();
    d.SelectItems(main, 235, 75, -230, -70, false);
    EXPECT_EQ(names(), forward);
    EXPECT_EQ(forward, (std::vector<std::string>{"CBDBTip", "CBTip", "ENume", "LNume"}));
    // ENume stands at (100, 8, 220, 29): a band ending on its left edge misses it, one pixel more takes it.
    d.SelectItems(main, 95, 30, 5, 10, false);
    EXPECT_TRUE(names().empty());
    d.SelectItems(main, 95, 20, 6, 10, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"ENume"}));
    EXPECT_TRUE(static_cast<TKalvActiveEdit*>(On(d, "ENume"))->Selectat());
  });
}

TEST_F(Surface, MultipleSelectionRules) {
  auto f = Open();
  Design(*f, [&](TDesignForm& d) {
    g_SingleSelect = false;
    ui::Control *e = On(d, "ENume"), *k = On(d, "CKActiv"), *tab = On(d, "EPeTab");
    d.SelectObject(e);
    d.SelectObject(k);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{e, k}));
    // Pressing a selected control removes it.
    d.SelectObject(e);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{k}));
    EXPECT_FALSE(static_cast<TKalvActiveEdit*>(e)->Selectat());
    // Removing the last one selects the container.
    d.SelectObject(k);
    EXPECT_EQ(inspector.Selected, (std::vector<ui::Control*>{On(d, "PMain")}));
    EXPECT_EQ(inspector.Current, On(d, "PMain"));
    // A control of another container starts afresh.
    d.SelectObject(e);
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
    inspector.Synced.clear();
    // The bottom-right resize zone, clear of the corner handle.
    const ui::Point at{e->width() - 8, e->height() - 5};
    const ui::Point start = d.screenToClient(e->clientToScreen(at));
    t::press(*e, at);
    t::moveMouse(d, {start.x + 30, start.y + 10});
    t::release(d, {start.x + 30, start.y + 10});
    t::pump();
    EXPECT_EQ(e->width(), 150);
    EXPECT_EQ(e->height(), 31);
    ASSERT_FALSE(inspector.Synced.empty());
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
    EXPECT_EQ(LayoutTableProbeSql(name, out), sql != nullptr) << name;
    if (sql) EXPECT_EQ(out, sql) << name;
  }
}

TEST(DesignNames, DroppedFieldNamesKeepThePrefixAndStayUnique) {
  pf::rtl::Component owner(nullptr);
  auto* a = new pf::rtl::Component(&owner);
  a->setName("xENumeclient");
  EXPECT_EQ(DroppedFieldControlName(&owner, "xE", "Nume client"), "xENumeclient1");
  EXPECT_EQ(DroppedFieldControlName(&owner, "xCk", "Activ?"), "xCkActiv");
  EXPECT_EQ(DroppedFieldControlName(&owner, "xL", "Cod_fiscal 2"), "xLCod_fiscal2");
}
