// The designer and the recorder as a program meets them: the framework's units started as at program start-up, the
// grid, dialog and designer forms installed as the program installs them, and every step a real click or key
// through the kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "answering_message_host.h"
#include "designer/DesignCnst.h"
#include "designer/KalvAccelPanel.h"
#include "designer/DesignHost.h"
#include "designer/DesignSurface.h"
#include "designer/InputAlign.h"
#include "designer/KalvEditMemo.h"
#include "designer/KalvMemoEdit.h"
#include "designer/KalvDBRecorder.h"
#include "designer/KalvDesign.h"
#include "designer/ObjInspector.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvDBSearchBaseForm.h"
#include "dialogs/KalvListDlg.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/SelCol.h"
#include "pf/db/memtable.h"
#include "pf/rtl/format.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/propgrid.h"
#include "pf/ui/testing.h"
#include "child_program.h"
#include "real_input.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "test_edit_form.h"
#include "test_output.h"
#include "program_message_host.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
namespace fs = std::filesystem;
using namespace kvz;

namespace {

// A document form with a label, two edits, a combo, a radio group and a standard button.
class Doc : public TestEditForm {
public:
  explicit Doc(pf::rtl::Component* o) : TestEditForm(o, "Doc", pf::rtl::Rect(40, 40, 640, 440)) {
    loaded();
    SetCaption("Document");
    Main = Add<TKalvPaintedPanel>("PMain", this, 8, 40, 580, 340);
    Main->setCaption("");
    Add<TKalvActiveLabel>("LNume", Main, 10, 12, 80, 17)->setCaption("Nume");
    Edit = Add<TKalvActiveEdit>("ENume", Main, 100, 8, 120, 21);
    Combo = Add<TKalvActiveCombo>("CBTip", Main, 10, 50, 120, 21);
    Combo->items().add("Unu");
    Combo->items().add("Doi");
    Radio = Add<TKalvRadioGroup>("RGTip", Main, 150, 50, 140, 60);
    pf::rtl::StringList items;
    items.add("Unu");
    items.add("Doi");
    Radio->SetItems(items);
    Ok = Add<TKalvNiceButton>("BOk", Main, 320, 50, 90, 30);
    Ok->SetCaption("Ok");
    Other = Add<TKalvActiveEdit>("EAlt", Main, 100, 130, 120, 21);
  }
  std::string className() const override { return "Doc"; }
  TKalvPaintedPanel* Main = nullptr;
  TKalvActiveEdit *Edit = nullptr, *Other = nullptr;
  TKalvActiveCombo* Combo = nullptr;
  TKalvRadioGroup* Radio = nullptr;
  TKalvNiceButton* Ok = nullptr;
};

std::string g_Company = "ABC";

// The program started with the grid, dialog and designer parts (see program_main.cpp). The company short name is
// the host's answer (no server here).
void StartDesignerProgram(TempProgramFolder& Folder, kvz::testing::AnsweringMessageHost& Host) {
  EditFormHooks().CurrentCompany = [](std::string& S) {
    S = g_Company;
    return true;
  };
  SetKalvMessageHost(&Host);
  g_SettingsFolder = Folder.path();
  g_SingleSelect = true;
}

void StopDesignerProgram() {
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  g_SettingsFolder.clear();
  g_Company = "ABC";
  g_NextObjectKind = 0;
  t::clearModalScripts();
  t::pump();
}

TFrmObjInspector* Insp() { return dynamic_cast<TFrmObjInspector*>(g_ObjInspector); }

void Click(ui::Control& C, ui::Point P) {
  t::click(C, P);
  t::pump();
}
void Click(ui::Control& C) { Click(C, t::centre(C)); }

// A key where the user's keys go: the focused control, or the active form when no control has the focus.
void Key(int Vk, ui::ShiftState Shift = 0) {
  ui::WinControl* w = ui::screen().activeControl();
  if (!w) w = ui::screen().activeForm();
  ASSERT_NE(w, nullptr);
  t::key(*w, Vk, Shift);
  t::pump();
}

ui::Control* Sub(TDesignForm& D, const std::string& Name) {
  return dynamic_cast<ui::Control*>(D.findComponent(Name));
}

// A click in the value cell of a row of the property grid, where check boxes toggle and buttons open their editor.
void ClickRow(const std::string& Caption) {
  ui::PropertyGrid* g = Insp()->ObjectInspector;
  for (int i = 0; i < g->itemCount(); ++i)
    if (g->item(i).caption() == Caption) {
      const ui::Rect r = g->cellRect(1, g->item(i).index() + 1);
      Click(*g, {r.left + 5, r.top + r.height() / 2});
      return;
    }
  ADD_FAILURE() << "no row " << Caption;
}

bool Shown(const kvz::testing::AnsweringMessageHost& H, const std::string& Part) {
  for (const std::string& s : H.shown)
    if (s.find(Part) != std::string::npos) return true;
  return false;
}

struct Program : ::testing::Test {
  TempProgramFolder folder;
  kvz::testing::AnsweringMessageHost host;
  void SetUp() override { StartDesignerProgram(folder, host); }
  void TearDown() override { StopDesignerProgram(); }
  std::unique_ptr<Doc> Open() {
    auto f = std::make_unique<Doc>(nullptr);
    f->show();
    t::pump();
    return f;
  }
  // Runs the designer over F with Script inside its modal loop; the inspector's Close button ends it unless the
  // script closed the surface itself.
  void Design(Doc& F, const std::function<void(TDesignForm&)>& Script) {
    bool ran = false;
    t::onNextModal([&](ui::Form& shown) {
      auto* d = dynamic_cast<TDesignForm*>(&shown);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(Insp(), nullptr);
      // The inspector beside the surface, as on a screen wide enough for both: the test screen is narrower, and
      // the user moves it aside to reach the surface under it.
      Insp()->setLeft(d->left() + d->width());
      t::pump();
      ran = true;
      Script(*d);
      // A script that closed the surface itself (by its window) is not closed again.
      if (d->modalResult() == ui::mrNone && Insp()) Click(*Insp()->BClose);
      if (d->modalResult() == ui::mrNone) d->close();
    });
    RunFormDesigner(&F);
    EXPECT_TRUE(ran);
  }
  std::set<std::string> Files() {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(folder.path()).parent_path()))
      if (e.path().string().find(fs::path(folder.path()).filename().string()) != std::string::npos ||
          e.path().filename().string().find("Doc_") == 0)
        out.insert(e.path().string());
    return out;
  }
};

}  // namespace

TEST_F(Program, AStandardButtonHiddenInTheDesignerIsKeptThroughLaterDesigns) {
  {
    auto f = Open();
    Design(*f, [](TDesignForm& d) {
      Click(*Sub(d, "BOk"));
      ASSERT_EQ(Insp()->CurrentControl(), Sub(d, "BOk"));
      ClickRow("Visible");
      EXPECT_FALSE(Sub(d, "BOk")->visible());
      Click(*Insp()->BSave);
    });
  }
  {
    auto f = Open();
    EXPECT_FALSE(f->Ok->visible()) << "the design hid it";
    Design(*f, [](TDesignForm& d) {
      ui::Control* ok = Sub(d, "BOk");
      ASSERT_NE(ok, nullptr) << "the hidden button stands on the surface";
      EXPECT_FALSE(ok->visible());
      ASSERT_TRUE(d.ControlsTbl->locate("ControlName", {pf::rtl::Value(std::string("BOk"))}))
          << "and in the controls list";
      EXPECT_EQ(d.ControlsTbl->fieldByName("Visible").asInteger(), 0);
      Click(*Insp()->BInvisible);
      EXPECT_TRUE(ok->visible()) << "\"!\" shows it";
      Click(*Insp()->BInvisible);
      // Another change: the other edit moves right by the increment.
      Click(*Sub(d, "EAlt"));
      Click(*Insp()->MoveRight);
      EXPECT_EQ(Sub(d, "EAlt")->left(), 105);
      Click(*Insp()->BSave);
    });
  }
  {
    auto f = Open();
    EXPECT_FALSE(f->Ok->visible()) << "still hidden after a save of another change";
    EXPECT_EQ(f->Other->left(), 105);
    Design(*f, [](TDesignForm& d) {
      // Shown again from the controls list, on its row's Visible cell: Ctrl+Enter on the opened cell shows it, a
      // click on the cell's button hides it (the list goes to the parent's row) and, on its row again, shows it.
      TKalvDBGrid* g = Insp()->Grid;
      auto visibleCell = [g] { return g->cellRect(g->dataToRawCol(2), g->row()).center(); };
      auto openVisibleCellOfOk = [&] {
        ASSERT_TRUE(d.ControlsTbl->locate("ControlName", {pf::rtl::Value(std::string("BOk"))}));
        t::pump();
        // The first click takes the cell, the next opens it.
        for (int i = 0; i < 2 && !(g->inplaceEditor() && g->inplaceEditor()->visible() && g->selectedIndex() == 2); ++i)
          Click(*g, visibleCell());
        ASSERT_TRUE(g->inplaceEditor() && g->inplaceEditor()->visible()) << "the Visible cell opens";
      };
      openVisibleCellOfOk();
      Key(ui::VK_RETURN, ui::ssCtrl);
      EXPECT_TRUE(Sub(d, "BOk")->visible()) << "Ctrl+Enter";
      EXPECT_EQ(d.ControlsTbl->fieldByName("Visible").asInteger(), 1);
      Click(*g, visibleCell());
      EXPECT_FALSE(Sub(d, "BOk")->visible()) << "a click on the button";
      openVisibleCellOfOk();
      Click(*g, visibleCell());
      EXPECT_TRUE(Sub(d, "BOk")->visible()) << "a click on the button";
      Click(*Insp()->BSave);
    });
  }
  auto f = Open();
  EXPECT_TRUE(f->Ok->visible()) << "shown again";
  EXPECT_EQ(f->Other->left(), 105);
}

TEST_F(Program, ClosingTheSurfaceByItsWindowAfterASaveRunsTheReloadSteps) {
  auto f = Open();
  Design(*f, [](TDesignForm& d) {
    Click(*Sub(d, "EAlt"));
    Click(*Insp()->MoveRight);
    Click(*Insp()->BSave);
    d.close();
  });
  EXPECT_TRUE(Shown(host, "Reincarca macheta")) << "the reload message of the Close button";
  host.shown.clear();
  Design(*f, [](TDesignForm& d) { d.close(); });
  EXPECT_FALSE(Shown(host, "Reincarca macheta")) << "nothing saved, nothing to reload";
}

TEST_F(Program, CompanyNamesThatLeaveTheFolderRefuseTheSave) {
  for (const char* company : {"ABC", "evil/x", "..", "a\\b"}) {
    SCOPED_TRACE(company);
    g_Company = company;
    host.shown.clear();
    const std::set<std::string> before = Files();
    auto f = Open();
    Design(*f, [](TDesignForm& d) {
      // A control made here goes to the company's file.
      Click(*Insp()->NewObjButtons[2]);
      Click(d, {500, 300});
      Click(*Insp()->BSave);
    });
    const std::set<std::string> after = Files();
    if (std::string(company) == "ABC") {
      EXPECT_TRUE(fs::exists(folder.file("Doc_0_ABC.fds")));
      EXPECT_TRUE(fs::exists(folder.file("Doc_0_All.fds")));
      fs::remove(folder.file("Doc_0_ABC.fds"));
      fs::remove(folder.file("Doc_0_All.fds"));
    } else {
      EXPECT_TRUE(Shown(host, std::string("\"") + company + "\"")) << "the message names the company";
      EXPECT_EQ(before, after) << "nothing written";
    }
  }
}

TEST_F(Program, PlainCombosAndRadioGroupsAreSelectedByAClickAndTheListStaysShut) {
  auto f = Open();
  Design(*f, [](TDesignForm& d) {
    auto* combo = dynamic_cast<TKalvActiveCombo*>(Sub(d, "CBTip"));
    auto* radio = Sub(d, "RGTip");
    ASSERT_NE(combo, nullptr);
    Click(*combo);
    EXPECT_EQ(Insp()->CurrentControl(), combo);
    EXPECT_FALSE(combo->droppedDown());
    Click(d, {300, 392});  // the surface, below the panel
    Click(*radio, {radio->width() / 2, radio->height() / 4});
    EXPECT_EQ(Insp()->CurrentControl(), radio) << "a click on a button of the group";
    Click(d, {300, 392});
    Click(*radio, {radio->width() - 3, radio->height() - 3});
    EXPECT_EQ(Insp()->CurrentControl(), radio) << "a click on the group's edge";
    // New ones: the combo and radio-group buttons of the inspector, then a click on the surface.
    for (auto [button, y] : {std::pair{8, 220}, std::pair{6, 280}}) {
      Click(*Insp()->NewObjButtons[static_cast<size_t>(button)]);
      Click(d, {450, y});
      ui::Control* made = Insp()->CurrentControl();
      ASSERT_NE(made, nullptr);
      ASSERT_NE(made, &d);
      Click(d, {300, 392});
      EXPECT_EQ(Insp()->CurrentControl(), &d);
      Click(*made, {made->width() / 2, made->height() / 2});
      EXPECT_EQ(Insp()->CurrentControl(), made) << made->className();
      if (auto* c = dynamic_cast<ui::ComboBox*>(made)) { EXPECT_FALSE(c->droppedDown()); }
    }
    d.bringToFront();
    t::pump();
    auto bmp = t::renderToBitmap(d);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "program_surface.png"));
    // The help line stands right of the caption and ends inside the window.
    ui::Control* info = d.LabelInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_GT(info->left(), d.TitleBar()->left() + d.TitleBar()->CaptionLeft() + 60);
    EXPECT_LE(info->left() + info->width(), d.clientWidth());
    // The label stands as a label: no frame around it (the surface's colour just outside its text).
    ui::Control* label = Sub(d, "LNume");
    const ui::Point at = d.screenToClient(label->clientToScreen({label->width() - 1, 0}));
    EXPECT_EQ(t::pixel(*bmp, at.x, at.y), t::pixel(*bmp, at.x, at.y - 4)) << "no frame line on the label's edge";
    // The inspector's bars: pictures on the command buttons, whole captions on the new-object buttons, the row
    // number first in the actions grid.
    for (TKalvNiceButton* b : {Insp()->BSave, Insp()->BClose, Insp()->MoveUp, Insp()->MoveRight})
      EXPECT_FALSE(b->CaptionVisible()) << b->name();
    EXPECT_EQ(Insp()->BSave->Kind(), mkSave);
    EXPECT_EQ(Insp()->MoveUp->Kind(), mkSagUp);
    ui::Bitmap probe;
    probe.setSize(1, 1);
    for (TKalvNiceButton* b : Insp()->NewObjButtons) {
      probe.canvas().font().assign(b->font());
      EXPECT_LT(probe.canvas().textWidth(b->Caption()) + 8, b->width()) << b->Caption();
    }
    EXPECT_EQ(Insp()->GAct->columns()[0]->title().caption(), "#");
    auto ib = t::renderToBitmap(*Insp());
    EXPECT_TRUE(t::savePng(*ib, kvz::testing::testOutputDir("designer") + "program_inspector_controls.png"));
    Insp()->Tab->setActivePage(Insp()->PAction);
    t::pump();
    ib = t::renderToBitmap(*Insp());
    EXPECT_TRUE(t::savePng(*ib, kvz::testing::testOutputDir("designer") + "program_inspector_actions.png"));
    Insp()->Tab->setActivePage(Insp()->PObj);
  });
}

TEST_F(Program, ATooLongNameTypedInTheGridIsRefusedNamingTheControl) {
  auto f = Open();
  const std::string longName(121, 'N');
  Design(*f, [&](TDesignForm& d) {
    Click(*Insp()->NewObjButtons[2]);
    Click(d, {500, 300});
    t::onNextModal([&](ui::Form& dlg) {
      std::function<ui::Edit*(ui::WinControl&)> find = [&](ui::WinControl& w) -> ui::Edit* {
        for (ui::Control* c : w.controlList()) {
          if (auto* e = dynamic_cast<ui::Edit*>(c)) return e;
          if (auto* k = dynamic_cast<ui::WinControl*>(c))
            if (ui::Edit* e = find(*k)) return e;
        }
        return nullptr;
      };
      ui::Edit* e = find(dlg);
      ASSERT_NE(e, nullptr);
      e->setText("");
      t::typeText(*e, longName);
      dlg.setModalResult(ui::mrOk);
    });
    ClickRow("Name");
    Click(*Insp()->BSave);
  });
  EXPECT_TRUE(Shown(host, "a controlului x" + longName + " depaseste")) << (host.shown.empty() ? "" : host.shown[0]);
  EXPECT_FALSE(fs::exists(folder.file("Doc_0_ABC.fds")));
}

namespace {

// F7 in the focused edit E starts recording on its form; the steps editor is answered with OK.
void StartRecording(Doc& F, ui::WinControl& E) {
  Click(E);
  ASSERT_TRUE(E.focused());
  t::onNextModal([](ui::Form& editor) { editor.setModalResult(ui::mrOk); });
  Key(ui::VK_F7);
  ASSERT_TRUE(F.KV_RecordMODE);
}

// The recorder's question about a step: the line chosen in its list, then OK.
void AnswerStep(int Line) {
  t::onNextModal([Line](ui::Form& q) {
    auto* list = dynamic_cast<TKalvListDialogFrm*>(&q);
    ASSERT_NE(list, nullptr);
    list->Grid->setRow(Line);
    Key(ui::VK_RETURN);
  });
}

// A right press on C while recording, in a program with a main form.
void RightPressWhileRecording(ui::Control& C) {
  ui::Form mainForm(nullptr);
  mainForm.setBounds(0, 0, 300, 200);
  ui::application().setMainForm(&mainForm);
  t::press(C, {10, 10}, ui::mbRight);
  t::release(C, {10, 10}, ui::mbRight);
  t::pump(50);
  ui::application().setMainForm(nullptr);
}

}  // namespace

TEST_F(Program, ARightPressWhileRecordingRecordsTheControlUnderTheMouse) {
  auto f = Open();
  StartRecording(*f, *f->Edit);
  AnswerStep(1);
  RightPressWhileRecording(*f->Other);
  ASSERT_FALSE(f->GetAccelObj()->AccelColl.empty());
  EXPECT_EQ(f->GetAccelObj()->AccelColl.back()->CtrlName, "EAlt");
}

TEST_F(Program, ARecordedDefaultTooLongIsRefusedNamingTheControlAndTheLimit) {
  auto f = Open();
  f->Other->setText(std::string(300, 'v'));
  StartRecording(*f, *f->Edit);
  AnswerStep(2);  // "Valoare implicita"
  t::press(*f->Other, {10, 10}, ui::mbRight);
  t::release(*f->Other, {10, 10}, ui::mbRight);
  t::pump(50);
  EXPECT_TRUE(Shown(host, "controlului EAlt are 300 caractere")) << (host.shown.empty() ? "" : host.shown.back());
  EXPECT_TRUE(Shown(host, "cel mult 100"));
  EXPECT_TRUE(f->GetAccelObj()->AccelColl.empty()) << "the step is not recorded";
}

TEST_F(Program, F7AndF8InAFocusedEditRecordItAndTheWizardAnswersEnterAndF8) {
  auto f = Open();
  StartRecording(*f, *f->Edit);
  AnswerStep(1);  // "Editare"
  Key(ui::VK_F8);
  ASSERT_EQ(f->GetAccelObj()->AccelColl.size(), 1u);
  EXPECT_EQ(f->GetAccelObj()->AccelColl[0]->CtrlName, "ENume");
  Click(*f->Other);
  AnswerStep(1);
  Key(ui::VK_F8);
  ASSERT_EQ(f->GetAccelObj()->AccelColl.size(), 2u);
  // F7 again saves the steps and shows them in the editor; closed with "Renunt", recording ends.
  Click(*f->Edit);
  t::onNextModal([](ui::Form& editor) { editor.setModalResult(ui::mrCancel); });
  Key(ui::VK_F7);
  EXPECT_FALSE(f->KV_RecordMODE);
  ASSERT_TRUE(fs::exists(f->GetAccelObj()->StepsFile()));
  // F8 plays: Enter in the first step's wizard goes on, F8 in the second stops the play.
  std::vector<std::string> wizards;
  t::onNextModal([&](ui::Form& w) {
    wizards.push_back(w.className());
    Key(ui::VK_RETURN);
    t::pump(20);
  });
  t::onNextModal([&](ui::Form& w) {
    wizards.push_back(w.className());
    Key(ui::VK_F8);
  });
  Click(*f->Edit);
  Key(ui::VK_F8);
  t::clearModalScripts();
  EXPECT_EQ(wizards, (std::vector<std::string>{"TKalvAccelPanelFrm", "TKalvAccelPanelFrm"}));
  EXPECT_FALSE(f->KV_PlayMODE);
}

namespace {

// The document with two data-aware buttons beside its own: the tinted kind and the plain one.
class DataDoc : public Doc {
public:
  explicit DataDoc(pf::rtl::Component* o) : Doc(o) {
    Nice = Add<TKalvDBNiceButton>("BDbSalveaza", Main, 320, 130, 110, 30);
    Nice->SetCaption("Salveaza");
    Plain = Add<TKalvDBButton>("BDbAnuleaza", Main, 320, 180, 110, 30);
    Plain->setCaption("Anuleaza");
    Nice->onClick = [this](pf::rtl::Component*) { ++NiceClicks; };
    Plain->onClick = [this](pf::rtl::Component*) { ++PlainClicks; };
  }
  TKalvDBNiceButton* Nice = nullptr;
  TKalvDBButton* Plain = nullptr;
  int NiceClicks = 0, PlainClicks = 0;
};

// A right press on C while recording, its step answered with "Click; Urmeaza alegere": replayed in the wizard.
void RecordClick(ui::Control& C) {
  AnswerStep(2);
  t::press(C, {10, 10}, ui::mbRight);
  t::release(C, {10, 10}, ui::mbRight);
  t::pump(50);
}

}  // namespace

// Replayed steps click each data-aware button in the wizard: the tinted button turns green and hands the wizard on
// to its next step; the plain one keeps the waiting colour.
TEST_F(Program, DataButtonsClickedWhileStepsReplayShowTheirReplayColours) {
  ui::Form mainForm(nullptr);
  mainForm.setBounds(0, 0, 300, 200);
  ui::application().setMainForm(&mainForm);
  auto f = std::make_unique<DataDoc>(nullptr);
  f->show();
  t::pump();
  StartRecording(*f, *f->Edit);
  RecordClick(*f->Nice);
  RecordClick(*f->Plain);
  ASSERT_EQ(f->GetAccelObj()->AccelColl.size(), 2u);
  EXPECT_EQ(f->GetAccelObj()->AccelColl[0]->CtrlName, "BDbSalveaza");
  EXPECT_EQ(f->GetAccelObj()->AccelColl[1]->CtrlName, "BDbAnuleaza");
  Click(*f->Edit);
  t::onNextModal([](ui::Form& editor) { editor.setModalResult(ui::mrCancel); });
  Key(ui::VK_F7);
  ASSERT_FALSE(f->KV_RecordMODE);
  const int niceBefore = f->NiceClicks, plainBefore = f->PlainClicks;
  // What each wizard shows once its step ran: the button's colour, the data panel's colour, the focused control.
  struct Seen {
    TColor button = 0, data = 0;
    std::string focused;
  } seen[2];
  for (int i = 0; i < 2; ++i)
    t::onNextModal([&, i](ui::Form& w) {
      t::pump(20);
      auto* panel = dynamic_cast<TKalvAccelPanelFrm*>(&w);
      ASSERT_NE(panel, nullptr) << w.className();
      seen[i].button = static_cast<TColor>(i == 0 ? f->Nice->color() : f->Plain->color());
      seen[i].data = static_cast<TColor>(panel->PData->color());
      seen[i].focused = panel->activeControl() ? panel->activeControl()->name() : "";
      Key(ui::VK_RETURN);
      t::pump(20);
    });
  Click(*f->Edit);
  Key(ui::VK_F8);
  t::clearModalScripts();
  ui::application().setMainForm(nullptr);
  EXPECT_FALSE(f->KV_PlayMODE);
  EXPECT_EQ(f->NiceClicks, niceBefore + 1);
  EXPECT_EQ(f->PlainClicks, plainBefore + 1);
  EXPECT_EQ(seen[0].button, TColor(0x80C27C));
  EXPECT_EQ(seen[0].data, TColor(0x80C27C));
  EXPECT_EQ(seen[0].focused, "BNext");
  EXPECT_EQ(seen[1].button, TColor(0xC9DFE4));
}

TEST_F(Program, CtrlRightAfterARealClickOnASubstituteMovesIt) {
  auto f = Open();
  Design(*f, [](TDesignForm& d) {
    ui::Control* e = Sub(d, "EAlt");
    Click(*e);
    ASSERT_EQ(Insp()->CurrentControl(), e);
    const int left = e->left();
    Key(ui::VK_RIGHT, ui::ssCtrl);
    EXPECT_EQ(e->left(), left + 5);
  });
}

TEST_F(Program, ATemplateNameFromTheIniLeadingOutOfTheFolderIsNotFollowed) {
  auto f = Open();
  const std::string path = RecorderTablePath(f->name(), f->GetCaption());
  fs::create_directories(path);
  std::ofstream(path + "Wizzard.ini") << "[TEMPLATE]\nNAME=../x\n";
  EXPECT_EQ(f->GetAccelObj()->TableName, "Default");
  EXPECT_EQ(fs::path(f->GetAccelObj()->StepsFile()).parent_path(), fs::path(path).parent_path());
}

// --- templates of the steps editor ------------------------------------------------------------------------------

namespace {

// The template name dialog's next showing: what it offers replaced by Name, then Enter.
void TypeTemplateName(const std::string& Name) {
  t::onNextModal([Name](ui::Form& Dialog) {
    t::pump();
    ui::WinControl* edit = ui::screen().activeControl();
    ASSERT_NE(edit, nullptr) << Dialog.className();
    Key('A', ui::ssCtrl);
    t::typeText(*edit, Name);
    Key(ui::VK_RETURN);
  });
}

// "Salveaza ca..." clicked, Name typed into the dialog it opens.
void SaveTemplateAs(TKalvMemoEditFrm& Editor, const std::string& Name) {
  TypeTemplateName(Name);
  Click(*Editor.BSaveAs);
}

// What the template list showed when it opened.
struct TemplateList {
  std::vector<std::string> lines;
  std::string current;
};

// "Wizzard=" clicked and the line Name chosen in the list it opens: by Up and Down then Enter, or by a double click.
TemplateList OpenTemplate(TKalvMemoEditFrm& Editor, const std::string& Name, bool ByClick) {
  TemplateList seen;
  t::onNextModal([&](ui::Form& Shown) {
    t::pump();
    auto* list = dynamic_cast<TKalvListDialogFrm*>(&Shown);
    ASSERT_NE(list, nullptr) << Shown.className();
    ui::StringGrid& g = *list->Grid;
    int wanted = -1;
    for (int r = 0; r < g.rowCount(); ++r) {
      seen.lines.push_back(g.cells(1, r));
      if (g.cells(1, r) == Name) wanted = r;
    }
    seen.current = g.cells(1, g.row());
    ASSERT_GE(wanted, 0) << Name << " is not listed";
    if (ByClick) {
      const ui::Rect r = g.cellRect(1, wanted);
      t::dblClick(g, {r.left + 5, r.top + r.height() / 2});
      t::pump();
      return;
    }
    for (int i = 0; i < g.rowCount() && g.row() != wanted; ++i) Key(g.row() < wanted ? ui::VK_DOWN : ui::VK_UP);
    Key(ui::VK_RETURN);
  });
  Click(*Editor.BOpen);
  t::clearModalScripts();
  return seen;
}

// F7 in the focused edit ends the recording and shows the steps editor, in which Script runs.
void ShowStepsAfterRecording(Doc& F, const std::function<void(TKalvMemoEditFrm&)>& Script) {
  Click(*F.Edit);
  bool ran = false;
  t::onNextModal([&](ui::Form& Shown) {
    t::pump();
    auto* editor = dynamic_cast<TKalvMemoEditFrm*>(&Shown);
    ASSERT_NE(editor, nullptr) << Shown.className();
    ran = true;
    Script(*editor);
    if (editor->modalResult() == ui::mrNone) Click(*editor->BSave);
  });
  Key(ui::VK_F7);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(F.KV_RecordMODE);
}

// Steps recorded on the edits of F, one per edit clicked.
void RecordSteps(Doc& F, int Count) {
  StartRecording(F, *F.Edit);
  for (int i = 0; i < Count; ++i) {
    Click(i % 2 ? *F.Other : *F.Edit);
    AnswerStep(1);
    Key(ui::VK_F8);
  }
  ASSERT_EQ(F.GetAccelObj()->AccelColl.size(), static_cast<std::size_t>(Count));
}

constexpr const char* kRecorderFolderVar = "KVZ_RECORDER_FOLDER";

// What the user was told beyond the recorder's "Inregistrat!" after each recording.
std::vector<std::string> ToldBesidesRecorded(const kvz::testing::AnsweringMessageHost& H) {
  std::vector<std::string> told;
  for (const std::string& s : H.shown)
    if (s != MLCtrl32->mlInregistrat.Text()) told.push_back(s);
  return told;
}

}  // namespace

// A name no template can have is refused in the name dialog, which stays open with it, and the user reads why in the
// program's language: a path, "..", a name too long for a file (the dialog takes 255 letters, pasted or typed).
TEST_F(Program, EditorSaveAsAsksAgainForANameWithAPath) {
  auto f = Open();
  const std::string path = RecorderTablePath(f->name(), f->GetCaption());
  RecordSteps(*f, 1);
  const std::string inPath = MLCtrl32->mlNumeSablonCuCaleInterzisa.Text();
  const std::string tooLong = pf::rtl::format(MLCtrl32->mlNumeSablonPreaLungS.Text(), "243");
  const std::string control = MLCtrl32->mlNumeSablonCuCaracterDeControl.Text();
  std::vector<std::string> refused;
  std::vector<bool> dialogOpen;
  ui::Form* nameDialog = nullptr;
  host.onShow = [&](const std::string& Text) {
    refused.push_back(Text);
    dialogOpen.push_back(nameDialog && nameDialog->visible());
  };
  ShowStepsAfterRecording(*f, [&](TKalvMemoEditFrm& ed) {
    int shown = 0;
    t::onNextModal([&](ui::Form& Dialog) {
      ++shown;
      nameDialog = &Dialog;
      t::pump();
      ui::WinControl* edit = ui::screen().activeControl();
      ASSERT_NE(edit, nullptr);
      for (const std::string& name :
           std::vector<std::string>{"../afara", "sub/x", "a..b", "x\\y", std::string(300, 'l'), "Doi\r\nranduri",
                                    "Tab\tin nume", "Bun"}) {
        Key('A', ui::ssCtrl);
        if (name.size() > 255 || name.find_first_of("\r\n\t") != std::string::npos) {
          ui::clipboard().setAsText(name);
          Key('V', ui::ssCtrl);
        } else {
          t::typeText(*edit, name);
        }
        Key(ui::VK_RETURN);
        t::pump();
        if (name != "Bun") { EXPECT_TRUE(Dialog.visible()) << name; }
      }
    });
    Click(*ed.BSaveAs);
    t::clearModalScripts();
    nameDialog = nullptr;
    host.onShow = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(refused, (std::vector<std::string>{inPath, inPath, inPath, inPath, tooLong, control, control}));
    EXPECT_EQ(dialogOpen, std::vector<bool>(refused.size(), true));
    EXPECT_TRUE(fs::exists(path + "Bun.FDS"));
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path().parent_path() / "afara.FDS"));
    EXPECT_FALSE(fs::exists(path + "sub"));
    EXPECT_EQ(ReadTemplateName(path), "Bun");
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Bun");
    // Saving with every row deleted removes the template.
    Click(*ed.KalvNiceButton1);
    EXPECT_EQ(ed.CD->recordCount(), 0);
    Click(*ed.BSave);
  });
  EXPECT_FALSE(fs::exists(path + "Bun.FDS"));
  // With a single template left, Open takes it without a list.
  Click(*f->Edit);
  t::onNextModal([&](ui::Form& Shown) {
    auto& ed = dynamic_cast<TKalvMemoEditFrm&>(Shown);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Bun");
    Click(*ed.BOpen);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Default");
    EXPECT_EQ(ed.CD->recordCount(), 1);
    Click(*ed.BStart);
  });
  Key(ui::VK_F7);
  EXPECT_TRUE(f->KV_RecordMODE);
  EXPECT_EQ(f->GetAccelObj()->TableName, "Default");
  EXPECT_EQ(f->GetAccelObj()->AccelColl.size(), 1u);
  EXPECT_EQ(ToldBesidesRecorded(host),
            (std::vector<std::string>{inPath, inPath, inPath, inPath, tooLong, control, control}));
}

// The second run of the test below: the program started again over the same folder. F7 shows the steps editor on
// the template the last run opened; its list names every template whole, and the one chosen is recorded on.
TEST_F(Program, DISABLED_FindsTheTemplatesOfTheLastRun) {
  const char* shared = std::getenv(kRecorderFolderVar);
  ASSERT_NE(shared, nullptr) << "started only by TemplatesNamedWithDotsOrABlankAreListedAndOpenedWhole";
  pf::os::setProgramDir(shared);
  pf::os::setDataDir(shared);
  g_SettingsFolder = shared;
  auto f = Open();
  Click(*f->Edit);
  TemplateList seen;
  t::onNextModal([&](ui::Form& Shown) {
    auto& ed = dynamic_cast<TKalvMemoEditFrm&>(Shown);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=v2.1");
    EXPECT_EQ(ed.CD->recordCount(), 2);
    seen = OpenTemplate(ed, "Stoc 30.06.2027", false);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Stoc 30.06.2027");
    EXPECT_EQ(ed.CD->recordCount(), 3);
    Click(*ed.BStart);
  });
  Key(ui::VK_F7);
  EXPECT_EQ(seen.current, "v2.1");
  std::sort(seen.lines.begin(), seen.lines.end());
  EXPECT_EQ(seen.lines, (std::vector<std::string>{".privat", "Default", "Lunar", "Stoc 30.06.2027", "v2.1"}));
  ASSERT_TRUE(f->KV_RecordMODE);
  EXPECT_EQ(f->GetAccelObj()->TableName, "Stoc 30.06.2027");
  EXPECT_EQ(f->GetAccelObj()->AccelColl.size(), 3u);
  EXPECT_EQ(ReadTemplateName(RecorderTablePath(f->name(), f->GetCaption())), "Stoc 30.06.2027");
  EXPECT_EQ(ToldBesidesRecorded(host), std::vector<std::string>{});
}

// Templates saved as "Stoc 30.06.2027", "v2.1", "Lunar " (a blank at the end) and ".privat" (a leading dot): each is
// its file under its whole name, the blank dropped; "Wizzard=" lists them whole and opens the one chosen by keys or by a click, with its
// steps, and Wizzard.ini names it. A new run of the program finds them all again.
TEST_F(Program, TemplatesNamedWithDotsOrABlankAreListedAndOpenedWhole) {
  auto f = Open();
  const std::string path = RecorderTablePath(f->name(), f->GetCaption());
  RecordSteps(*f, 3);
  ShowStepsAfterRecording(*f, [&](TKalvMemoEditFrm& ed) {
    SaveTemplateAs(ed, "Stoc 30.06.2027");
    Click(*ed.BDelArt);
    SaveTemplateAs(ed, "v2.1");
    Click(*ed.BDelArt);
    SaveTemplateAs(ed, "Lunar ");
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Lunar");
    EXPECT_EQ(ReadTemplateName(path), "Lunar");
    SaveTemplateAs(ed, ".privat");
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=.privat");
    EXPECT_EQ(ReadTemplateName(path), ".privat");
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(path)) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{".privat.FDS", "Default.FDS", "Lunar.FDS", "Stoc 30.06.2027.FDS",
                                            "v2.1.FDS", "Wizzard.ini"}));
    const TemplateList byKeys = OpenTemplate(ed, "Stoc 30.06.2027", false);
    EXPECT_EQ(byKeys.current, ".privat");
    EXPECT_EQ(byKeys.lines.size(), 5u);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Stoc 30.06.2027");
    EXPECT_EQ(ed.CD->recordCount(), 3);
    EXPECT_EQ(ReadTemplateName(path), "Stoc 30.06.2027");
    OpenTemplate(ed, ".privat", true);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=.privat");
    EXPECT_EQ(ed.CD->recordCount(), 1);
    OpenTemplate(ed, "v2.1", true);
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=v2.1");
    EXPECT_EQ(ed.CD->recordCount(), 2);
    EXPECT_EQ(ReadTemplateName(path), "v2.1");
    Click(*ed.BClose);
  });
  EXPECT_EQ(ReadTemplateName(path), "v2.1");
  EXPECT_EQ(ToldBesidesRecorded(host), std::vector<std::string>{});

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const TChildRun again = RunChildProgram(std::string(kRecorderFolderVar) + "='" + folder.path() +
                                          "' QT_QPA_PLATFORM=offscreen '" + self +
                                          "' --gtest_also_run_disabled_tests "
                                          "--gtest_filter=Program.DISABLED_FindsTheTemplatesOfTheLastRun");
  ASSERT_TRUE(again.Started);
  EXPECT_TRUE(WIFEXITED(again.Status) && WEXITSTATUS(again.Status) == 0) << again.Output;
  EXPECT_NE(again.Output.find("[  PASSED  ] 1 test"), std::string::npos) << again.Output;
}

// A template whose file went between the list and the choice is told, and the steps shown stay.
TEST_F(Program, ATemplateGoneBeforeItIsChosenIsTold) {
  auto f = Open();
  const std::string path = RecorderTablePath(f->name(), f->GetCaption());
  RecordSteps(*f, 2);
  ShowStepsAfterRecording(*f, [&](TKalvMemoEditFrm& ed) {
    Click(*ed.BDelArt);
    SaveTemplateAs(ed, "Iunie 2027.v1");
    Click(*ed.KalvNiceButton1);
    t::onNextModal([&](ui::Form& Shown) {
      auto* list = dynamic_cast<TKalvListDialogFrm*>(&Shown);
      ASSERT_NE(list, nullptr);
      fs::remove(path + "Default.FDS");
      for (int r = 0; r < list->Grid->rowCount(); ++r)
        if (list->Grid->cells(1, r) == "Default") list->Grid->setRow(r);
      Key(ui::VK_RETURN);
    });
    Click(*ed.BOpen);
    t::clearModalScripts();
    EXPECT_EQ(ed.BOpen->caption(), "Wizzard=Iunie 2027.v1");
    EXPECT_EQ(ed.CD->recordCount(), 0);
    EXPECT_EQ(ToldBesidesRecorded(host), std::vector<std::string>{"Nu gasesc fisierul\r" + path + "Default.FDS"});
    Click(*ed.BClose);
  });
}

// --- two programs saving one form -------------------------------------------------------------------------------

TEST_F(Program, DISABLED_SavesOneFormRepeatedly) {
  // Run by the test below in two processes at once, over one settings folder.
  const char* shared = std::getenv("KVZ_SHARED_SETTINGS");
  ASSERT_NE(shared, nullptr);
  g_SettingsFolder = shared;
  auto f = Open();
  int refusedSilently = 0, unreadable = 0;
  Design(*f, [&](TDesignForm& d) {
    Click(*Insp()->NewObjButtons[2]);
    Click(d, {500, 300});
    for (int i = 0; i < 100; ++i) {
      const std::size_t messages = host.shown.size();
      d.LastSaveError.clear();
      Click(*Insp()->BSave);
      if (!d.LastSaveError.empty() && host.shown.size() == messages) ++refusedSilently;
      for (const char* name : {"Doc_0_All.fds", "Doc_0_ABC.fds"}) {
        pf::db::MemTable t;
        try {
          LoadDesignTableFile(t, std::string(shared) + name);
        } catch (const std::exception& e) {
          ++unreadable;
          ADD_FAILURE() << e.what();
        }
      }
      if (!d.LastSaveError.empty()) ADD_FAILURE() << "save " << i << ": " << d.LastSaveError;
    }
  });
  EXPECT_EQ(refusedSilently, 0);
  EXPECT_EQ(unreadable, 0);
}

TEST_F(Program, TwoProgramsSaveOneFormRepeatedly) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = "KVZ_SHARED_SETTINGS='" + folder.path() + "' QT_QPA_PLATFORM=offscreen '" + self +
                          "' --gtest_also_run_disabled_tests --gtest_filter=Program.DISABLED_SavesOneFormRepeatedly "
                          "2>&1";
  FILE* a = ::popen(cmd.c_str(), "r");
  FILE* b = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(a && b);
  auto drain = [](FILE* p) {
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return out;
  };
  const std::string outA = drain(a), outB = drain(b);
  const int ra = ::pclose(a), rb = ::pclose(b);
  EXPECT_EQ(ra, 0) << outA;
  EXPECT_EQ(rb, 0) << outB;
  pf::db::MemTable t;
  EXPECT_NO_THROW(LoadDesignTableFile(t, folder.file("Doc_0_All.fds")));
  EXPECT_NO_THROW(LoadDesignTableFile(t, folder.file("Doc_0_ABC.fds")));
}

// --- the list forms' side of a data-editing form ------------------------------------------------------------------

TEST_F(Program, TheListFormsAnswerTheEditFormsQuestions) {
  auto& h = EditFormHooks();
  for (bool set : {static_cast<bool>(h.ReloadModule), static_cast<bool>(h.NetState),
                   static_cast<bool>(h.ForgetEditForm), static_cast<bool>(h.AutoDisconnected),
                   static_cast<bool>(h.ReloadHostStructure), static_cast<bool>(h.SlotListForm),
                   static_cast<bool>(h.SelectSlot)})
    EXPECT_TRUE(set);
  auto f = Open();
  EXPECT_EQ(f->GetNetState(), dsNetInactive) << "no list form opened it";
  g_AutoDisconnected = true;
  EXPECT_TRUE(h.AutoDisconnected());
  g_AutoDisconnected = false;
  EXPECT_FALSE(h.AutoDisconnected());
}

// --- selection handles and recorded labels ---------------------------------------------------------------------

// The red handle on the right edge of a selected edit, dragged 30 pixels right, widens the edit by 30 as a drag of
// its own resize border would; the handle's corner twin sizes both ways.
TEST_F(Program, DraggingASelectionHandleSizesItsControl) {
  auto f = Open();
  Design(*f, [](TDesignForm& d) {
    ui::Control* e = Sub(d, "EAlt");
    ASSERT_NE(e, nullptr);
    Click(*e);
    ASSERT_EQ(Insp()->CurrentControl(), e);
    auto handle = [&](int i) -> ui::Control* {
      for (ui::Control* c : e->parent()->controlList())
        if (c->name() == e->name() + "PSelector" + std::to_string(i) && c->visible()) return c;
      return nullptr;
    };
    struct Case {
      int handle, dx, dy, dw, dh, dl, dt;
    } cases[] = {
        {4, 40, 0, 40, 0, 0, 0},    // right edge: wider
        {7, -12, 16, -12, 16, 0, 0},  // bottom right corner: both ways
        {3, -20, 0, 20, 0, -20, 0},   // left edge: wider to the left, the right edge stays
    };
    for (const Case& c : cases) {
      ui::Control* h = handle(c.handle);
      ASSERT_NE(h, nullptr) << c.handle;
      const ui::Rect before = e->boundsRect();
      const ui::Point from = h->clientToScreen(t::centre(*h));
      t::press(*h, t::centre(*h));
      // The pressed handle is rebuilt at the first step: the pointer goes on where the window system sends it
      // (the points are only named in the surface's coordinates), in four steps.
      for (int step = 1; step <= 4; ++step)
        t::moveMouse(d, d.screenToClient({from.x + c.dx * step / 4, from.y + c.dy * step / 4}));
      const ui::Point to{from.x + c.dx, from.y + c.dy};
      t::release(d, d.screenToClient(to));
      t::pump();
      // Moves without a button after the release size nothing.
      t::moveMouse(d, d.screenToClient({to.x + 25, to.y + 10}));
      t::moveMouse(d, d.screenToClient({to.x - 60, to.y - 30}));
      t::pump();
      EXPECT_EQ(e->width(), before.width() + c.dw) << c.handle;
      EXPECT_EQ(e->height(), before.height() + c.dh) << c.handle;
      EXPECT_EQ(e->left(), before.left + c.dl) << c.handle;
      EXPECT_EQ(e->top(), before.top + c.dt) << c.handle;
      ASSERT_NE(handle(c.handle), nullptr) << "the handles stand at the new size";
    }
  });
}

// The same program on a display with a window manager, driven by the X server's own pointer.
struct ProgramOnX : Program {
  void SetUp() override {
    if (!kvz::testing::OnManagedDisplay())
      GTEST_SKIP() << "needs a display with a window manager (run through tests/support/with-window-manager)";
    Program::SetUp();
  }
};

// EAlt's right handle dragged 40 px in four steps and released, then moves without a button: the control is 40 px
// wider, stays so, and the save keeps it.
TEST_F(ProgramOnX, AHandleSizesByTheWholeDragStopsAtTheReleaseAndTheSizeIsSaved) {
  using namespace kvz::testing;
  int before = 0;
  {
    auto f = Open();
    before = f->Other->width();
    Design(*f, [&](TDesignForm& d) {
      ui::Control* e = Sub(d, "EAlt");
      ASSERT_NE(e, nullptr);
      // Each step of the pointer is taken in by the program before the next one.
      const auto moveTo = [&](ui::Point p, const std::string& what) {
        RealMoveTo(d, p);
        return WaitUntil(what, [&] { return ProgramPointerAt(p); });
      };
      RealMoveTo(d, e->clientToScreen(t::centre(*e)));
      ASSERT_TRUE(WaitUntil("the surface shown where asked, under the pointer at EAlt",
                            [&] { return Placed(d) && PointerOver(d); }));
      RealClickOn(*e, t::centre(*e));
      ASSERT_TRUE(WaitUntil("EAlt selected by the click", [&] { return Insp()->CurrentControl() == e; }));
      ui::Control* h = nullptr;
      for (ui::Control* c : e->parent()->controlList())
        if (c->name() == e->name() + "PSelector4" && c->visible()) h = c;
      ASSERT_NE(h, nullptr);
      const ui::Point from = h->clientToScreen(t::centre(*h));
      ASSERT_TRUE(moveTo(from, "the pointer on the handle"));
      RealButton(true);
      ASSERT_TRUE(WaitUntil("the press on the handle taken in", [] { return ui::primaryButtonDown(); }));
      for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(moveTo({from.x + 10 * step, from.y}, "the drag's step " + std::to_string(step)));
      RealButton(false);
      ASSERT_TRUE(WaitUntil("the release taken in", [] { return !ui::primaryButtonDown(); }));
      ASSERT_TRUE(moveTo({from.x + 70, from.y + 20}, "a move after the release"));
      ASSERT_TRUE(moveTo({from.x - 50, from.y + 40}, "a second move after the release"));
      EXPECT_EQ(e->width(), before + 40);
      ASSERT_TRUE(RealClickTaken(*Insp()->BSave, t::centre(*Insp()->BSave), "the click on the inspector's save"));
    });
  }
  auto f = Open();
  EXPECT_EQ(f->Other->width(), before + 40) << "the saved size";
}

// A button whose hint runs past what a step's label keeps: the step is recorded, its label keeps the first 50
// letters, and the save names the step that was shortened.
TEST_F(Program, ARecordedLabelTooLongIsShortenedOnWholeLettersAndTheSaveNamesTheStep) {
  std::string hint;
  for (int i = 0; i < 70; ++i) hint += "ș";
  auto f = Open();
  f->Ok->setHint(hint);
  StartRecording(*f, *f->Edit);
  AnswerStep(1);
  RightPressWhileRecording(*f->Ok);
  ASSERT_EQ(f->GetAccelObj()->AccelColl.size(), 1u);
  host.shown.clear();
  Click(*f->Edit);
  t::onNextModal([](ui::Form& editor) { editor.setModalResult(ui::mrCancel); });
  Key(ui::VK_F7);
  EXPECT_FALSE(f->KV_RecordMODE);
  EXPECT_TRUE(Shown(host, "scurtata la 50 de caractere")) << (host.shown.empty() ? "" : host.shown.back());
  EXPECT_TRUE(Shown(host, "BOk"));
  const std::vector<TStepRow> rows = ReadStepsFile(f->GetAccelObj()->StepsFile());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "BOk");
  EXPECT_EQ(rows[0].Label, hint.substr(0, 100)) << "50 whole letters of two bytes each";
}

// The program names the designer part: the designer command and the inspector's dialogs come with it.
TEST(DesignSurfaceInstall, TheDesignerCommandAndTheInspectorsDialogsAreWired) {
  EXPECT_TRUE(static_cast<bool>(EditFormHooks().RunFormDesigner));
  EXPECT_TRUE(static_cast<bool>(DesignListDialog()));
  EXPECT_TRUE(static_cast<bool>(ObjInspectorFactory()));
  EXPECT_TRUE(static_cast<bool>(ObjInspectorDialogs().ChooseFromList));
  EXPECT_TRUE(static_cast<bool>(ObjInspectorDialogs().EditMemo));
  // The inspector's alignment numbers are the platform's.
  int align = 4;
  t::onNextModal([](ui::Form& f) {
    auto& d = dynamic_cast<TEInputAlign&>(f);
    EXPECT_EQ(d.Panel6->color(), 0xFFFFFF);
    d.Panel1Click(d.Panel4);
    d.BOkClick(d.BOk);
  });
  ASSERT_TRUE(ObjInspectorDialogs().InputAlign(align, nullptr));
  EXPECT_EQ(align, 2);
  // Item lines keep a "|" of their own and come back separated by CR LF.
  std::string text = "a|b\r\nc";
  t::onNextModal([](ui::Form& f) {
    auto& d = dynamic_cast<TEditMemo&>(f);
    EXPECT_EQ(d.Memo->lines().count(), 2);
    d.setModalResult(ui::mrOk);
  });
  ASSERT_TRUE(ObjInspectorDialogs().EditMemo(text, "Items", nullptr, false));
  EXPECT_EQ(text, "a|b\r\nc");
}

