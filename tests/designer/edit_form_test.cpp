// The data-editing form base: names, placement, window state, first show, close notice, current form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/KalvDBMultiForms.h"
#include "designer/KalvDBEditForm.h"
#include "edit_form_settings.h"
#include "forms/KalvButtons.h"
#include "grid/KalvDBGrids.h"
#include "pf/os/env.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvPersistent.h"
#include "forms/KalvActives.h"
#include "grid/KalvDBActives.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

// ---------------------------------------------------------------------------------------------------------------

class SizeableForm : public TKalvDBEditForm {
public:
  using TKalvDBEditForm::TKalvDBEditForm;
  std::string className() const override { return "SizeableForm"; }
};

struct EditFormFixture : EditFormSettingsTest {
  void TearDown() override {
    EditFormSettingsTest::TearDown();
    EditFormHooks() = {};
    g_TestMode = false;
  }
  SizeableForm* Make(const std::string& Name, std::intptr_t Tag = 0, bool Dynamic = true) {
    auto* f = new SizeableForm(nullptr);
    f->setName(Name);
    f->setTag(Tag);
    f->setBorderStyle(ui::bsSizeable);
    f->SetDynamicWidth(Dynamic);
    f->setBounds(100, 100, 640, 420);
    f->loaded();
    return f;
  }
};

TEST_F(EditFormFixture, NonModalSizeableFormKeepsItsSizeOnly) {
  {
    std::unique_ptr<SizeableForm> f(Make("Doc_Invoice", 7));
    f->show();
    EXPECT_EQ(f->SaveName, "Doc_7");
    EXPECT_EQ(f->KeySaveName, "Form@Doc_7");
    f->setBounds(30, 40, 700, 450);
    f->close();
  }
  ASSERT_TRUE(std::filesystem::exists(folder.path() + "Doc_7"));
  std::unique_ptr<SizeableForm> g(Make("Doc_Invoice", 7));
  g->show();
  EXPECT_EQ(g->width(), 700);
  EXPECT_EQ(g->height(), 450);
  EXPECT_EQ(g->SavedWidth, 700);
  // No place was written: the first-show rule places the form.
  EXPECT_FALSE(g->FixedPosition);
  EXPECT_EQ(g->top(), EditFormDefaultTop(96));
}

TEST_F(EditFormFixture, ModalFormKeepsItsPlace) {
  {
    std::unique_ptr<SizeableForm> f(Make("Place"));
    t::onNextModal([](ui::Form& m) {
      m.setBounds(50, 60, 650, 430);
      m.close();
    });
    f->showModal();
  }
  std::unique_ptr<SizeableForm> g(Make("Place"));
  g->show();
  EXPECT_TRUE(g->FixedPosition);
  EXPECT_EQ(g->top(), 60);
  EXPECT_EQ(g->width(), 650);
}

TEST_F(EditFormFixture, TestModeReadsAndWritesNothingButSetsMinimumSize) {
  g_TestMode = true;
  std::unique_ptr<SizeableForm> f(Make("Tst"));
  f->show();
  EXPECT_EQ(f->constraints().minWidth, 400);
  EXPECT_EQ(f->constraints().minHeight, 200);
  EXPECT_NE(f->caption().find("**ZuzazOdUr"), std::string::npos);
  f->close();
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "Tst_0"));
}

TEST_F(EditFormFixture, Tag991ReadsNothingButWrites) {
  {
    std::unique_ptr<SizeableForm> f(Make("Skip", 0));
    f->show();
    f->setBounds(0, 0, 710, 460);
    f->close();
  }
  std::unique_ptr<SizeableForm> g(Make("Skip_X", 991));
  g->SaveName = "Skip_0";  // the same file and key
  g->show();
  EXPECT_EQ(g->width(), 640);
  g->setBounds(0, 0, 720, 470);
  g->close();
  std::unique_ptr<SizeableForm> h(Make("Skip", 0));
  h->show();
  EXPECT_EQ(h->width(), 720);
}

TEST_F(EditFormFixture, ValueThatDoesNotConvertStopsTheReading) {
  {
    TKalvPersistenceConfig::SetPersistencePath(folder.path() + "Bad_0");
    IKalvWriter* w = TKalvPersistenceConfig::GetWriter();
    w->WriteProperty("Form@Bad_0", "Width", "abc");
    w->WriteProperty("Form@Bad_0", "Height", "333");
    w->Flush();
    TKalvPersistenceConfig::ReleaseWriter();
  }
  std::unique_ptr<SizeableForm> f(Make("Bad"));
  f->show();
  EXPECT_EQ(f->width(), 640);
  EXPECT_EQ(f->height(), 420);
  EXPECT_TRUE(f->visible());
}

TEST_F(EditFormFixture, SecondShowRunsNothingAgain) {
  std::unique_ptr<SizeableForm> f(Make("Twice"));
  int shows = 0;
  f->onShow = [&](pf::rtl::Component*) { ++shows; };
  f->show();
  f->hide();
  f->show();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(f->HasBeenShown);
}

// The multi-document close notice: posted once on a real close, never after a refused one.
TEST_F(EditFormFixture, CloseNoticeOnlyOnARealClose) {
  ui::Form list(nullptr);
  list.setBounds(0, 0, 300, 200);
  TMultiFormsItem slot(nullptr);
  EditFormHooks().SlotListForm = [&](TMultiFormsItem* s) -> ui::WinControl* { return s == &slot ? &list : nullptr; };
  t::MessageLog log(list);
  struct Case {
    bool refuse;
    int notices;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    log.clear();
    std::unique_ptr<SizeableForm> f(Make("Multi"));
    f->MultiFormItem = &slot;
    f->onClose = [&](pf::rtl::Component*, ui::CloseAction& a) { a = c.refuse ? ui::caNone : ui::caHide; };
    f->show();
    f->close();
    t::pump();
    EXPECT_EQ(f->ClosedNoticesPosted, c.notices) << c.refuse;
    EXPECT_EQ(log.ids({WM_KALV_EDITFORMCLOSED}).size(), static_cast<std::size_t>(c.notices)) << c.refuse;
    EXPECT_EQ(f->visible(), c.refuse);
    f->onClose = nullptr;
  }
}

TEST_F(EditFormFixture, CurrentEditFormIsTypeHonestAndClearedOnlyByItsForm) {
  std::unique_ptr<SizeableForm> a(Make("A1"));
  std::unique_ptr<SizeableForm> b(Make("B1"));
  a->show();
  EXPECT_EQ(CurrentEditForm(), a.get());
  b->show();
  EXPECT_EQ(CurrentEditForm(), b.get());
  a.reset();
  EXPECT_EQ(CurrentEditForm(), b.get());  // another form's destruction leaves the mark alone
  b.reset();
  EXPECT_EQ(CurrentEditForm(), nullptr);

  TKalvTitleForm plain(nullptr);
  plain.SetCommonInfo();
  EXPECT_EQ(g_CurrentEditForm, &plain);
  EXPECT_EQ(CurrentEditForm(), nullptr);  // not a data-editing form
  ForgetCurrentEditForm(&plain);
}

TEST_F(EditFormFixture, MainSourceEventsAreTheForms) {
  std::unique_ptr<SizeableForm> f(Make("Ev"));
  EXPECT_EQ(f->MainSource()->name(), "BaseDS");
  EXPECT_FALSE(f->MainSource()->autoEdit());
  EXPECT_EQ(f->EventProxy()->name(), "TMP_EventProxy");
  int formSide = 0, sourceSide = 0;
  f->SetOnStateChange([&](pf::rtl::Component*) { ++formSide; });
  f->MainSource()->GetOnStateChange()(nullptr);
  EXPECT_EQ(formSide, 1);
  f->MainSource()->SetOnStateChange([&](pf::rtl::Component*) { ++sourceSide; });
  f->OnStateChange()(nullptr);
  EXPECT_EQ(sourceSide, 1);
}

TEST_F(EditFormFixture, CaptionDoubleClickEnlargesAndRestores) {
  std::unique_ptr<SizeableForm> f(Make("Big"));
  f->show();
  const pf::rtl::Rect before = f->boundsRect();
  f->perform(ui::WM_NCLBUTTONDBLCLK);
  EXPECT_EQ(f->left(), 0);
  EXPECT_EQ(f->width(), ui::screen().width());
  f->perform(ui::WM_NCLBUTTONDBLCLK);
  EXPECT_EQ(f->boundsRect(), before);
}

TEST_F(EditFormFixture, NegativeTagGetsNoCalculator) {
  std::unique_ptr<SizeableForm> f(Make("Calc", -3));
  EXPECT_EQ(f->CalculatorPanel(), nullptr);
  std::unique_ptr<SizeableForm> g(Make("Calc2", 0));
  EXPECT_NE(g->CalculatorPanel(), nullptr);
}

}  // namespace

namespace {

TEST_F(EditFormFixture, ApplicationActivationBringsTheOpenStackOnce) {
  int brought = 0;
  EditFormHooks().BringMsgHolderToFront = [&] { ++brought; };
  g_MsgStackOpen = true;
  std::unique_ptr<SizeableForm> f(Make("Act"));
  f->perform(ui::CM_ACTIVATE);
  f->perform(ui::CM_ACTIVATE);
  EXPECT_EQ(brought, 1);
  std::unique_ptr<SizeableForm> g(Make("Act2", -555));
  g->perform(ui::CM_ACTIVATE);
  EXPECT_EQ(brought, 1);
  g_MsgStackOpen = false;
}

}  // namespace

TEST_F(EditFormFixture, TheFormsGridsEndTheirConfigurationAndNameTheirLayouts) {
  EditFormHooks() = DefaultEditFormHooks();
  auto* f = new SizeableForm(nullptr);
  f->setName("FrmGrila");
  auto* grid = new kvz::TKalvDBGrid(f);
  grid->setName("Grid1");
  grid->setParent(f);
  f->setBounds(100, 100, 640, 420);
  f->loaded();
  std::unique_ptr<SizeableForm> owned(f);
  grid->InitConfig(f->name(), "0", "?");
  const auto files = f->getDesignFileList();
  EXPECT_NE(std::find(files.begin(), files.end(), "FrmGrila_Grid1_0"), files.end());
  // Closing ends the grid's configuration mode.
  int stopped = 0;
  grid->OnStopConfig = [&](pf::rtl::Component*) { ++stopped; };
  grid->ConfigState = true;
  f->show();
  f->close();
  EXPECT_EQ(stopped, 1);
}

// The user's colour under the theme: a run in Dark mode shows the form darkened, but neither its window state nor
// DESIGN.INI keeps the darkened colour, so the next Normal run shows the form as designed.
TEST_F(EditFormFixture, ADarkRunLeavesTheSavedColourAndTheClassColourAlone) {
  const std::string mode = pf::os::getEnv("KVZ_THEME");
  std::vector<std::string> designIni;
  auto run = [&](const char* theme) {
    pf::os::setEnv("KVZ_THEME", theme);
    kvz::InitTheme();
    std::unique_ptr<SizeableForm> f(Make("Colour", 5, false));
    f->setBorderStyle(ui::bsSingle);
    f->setColor(0xB6B6B6);
    auto* close = new kvz::TKalvNiceButton(f.get());
    close->setParent(f.get());
    close->setName("BClose");
    close->setCaption("Inchide");
    close->setBounds(20, 300, 90, 30);
    close->setModalResult(ui::mrCancel);
    pf::rtl::Color shown = 0;
    t::onNextModal([&](ui::Form& m) {
      shown = m.color();
      t::click(*close, t::centre(*close));
    });
    EXPECT_EQ(f->showModal(), ui::mrCancel) << theme;
    designIni.push_back(folder.read("DESIGN.INI"));
    return shown;
  };
  EXPECT_EQ(run("Normal"), 0xB6B6B6);
  EXPECT_NE(run("Dark"), 0xB6B6B6);
  EXPECT_EQ(run("Normal"), 0xB6B6B6);
  for (const std::string& ini : designIni) EXPECT_EQ(ini.find("SizeableForm"), std::string::npos) << ini;
  if (mode.empty()) pf::os::unsetEnv("KVZ_THEME");
  else pf::os::setEnv("KVZ_THEME", mode);
  kvz::InitTheme();
}

// Designed white fields with black ink on a data-editing form (the framework's edit and its data-aware one): the form
// themes itself at its first show and each field shows its own colour; what the user types reads on it in every mode.
TEST_F(EditFormFixture, TypedTextReadsOnTheFieldsOwnColourInEveryMode) {
  std::unique_ptr<SizeableForm> f(Make("Doc_Culori"));
  std::vector<ui::Edit*> fields = {new kvz::TKalvActiveEdit(f.get()), new kvz::TKalvDBActiveEdit(f.get())};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ui::Edit* e = fields[i];
    e->setName("E" + std::to_string(i));
    e->setParent(f.get());
    e->setBounds(20, 60 + 40 * static_cast<int>(i), 220, 26);
    e->setColor(0xFFFFFF);
    e->font().setColor(0);
    e->font().setHeight(-15);
  }
  f->show();
  t::pump();
  // The user types into the edit; the data-aware one, bound to nothing here, shows the same text as a value.
  t::click(*fields[0], t::centre(*fields[0]));
  ASSERT_TRUE(fields[0]->focused());
  t::typeText(*fields[0], "Popescu Ion");
  t::pump();
  EXPECT_EQ(fields[0]->text(), "Popescu Ion");
  fields[1]->setText("Popescu Ion");
  t::pump();
  // As the theme left them, then marked in a light colour after the theme (as a form marks a field to fill in, or the
  // touch pad tints the field it edits): each colour change reaches the edit's colour notification, which keeps the
  // ink readable on the new face.
  for (const char* step : {"themed", "marked"}) {
    for (ui::Edit* e : fields) {
      if (std::string(step) == "marked") {
        e->setColor(0xC0FFFF);
        t::pump();
      }
      auto bmp = t::renderToBitmap(*e);
      t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/edit_colours_" + e->className() + "_" + step +
                           "_" + kvz::GetThemeModeName(kvz::ThemeMode) + ".png");
      const ui::Rect nc = e->ncMargins();
      // The face is the edit's colour, not the palette's.
      EXPECT_EQ(t::pixel(*bmp, nc.left + e->clientWidth() - 6, nc.top + e->clientHeight() / 2),
                kvz::ColorToRGB(e->color()))
          << e->className() << " " << step;
      // The first letters typed (clear of the caret after the last one) read on it.
      const ui::Rect text(nc.left + 2, nc.top + 3, nc.left + 40, nc.top + e->clientHeight() - 3);
      EXPECT_GE(kvz::testing::PartContrast(*bmp, text), 4.5) << e->className() << " " << step << " " << std::hex
                                                             << e->color();
    }
  }
  f->close();
}
