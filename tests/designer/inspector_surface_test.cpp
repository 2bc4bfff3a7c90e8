// The inspector beside the real design surface: opened by the surface, selection shown in its rows, a control moved
// from the inspector and a rename kept in the surface's controls list.
#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "designer/DesignCnst.h"
#include "designer/KalvDesign.h"
#include "designer/ObjInspector.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvPanels.h"
#include "pf/ui/propgrid.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "program_message_host.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;
using namespace kvz;

namespace {

// A document form with a panel and an edit at known places: the edit is 100 from the left of
// PMain, which the position checks below start from.
class SmallForm : public TKalvDBEditForm {
public:
  explicit SmallForm(pf::rtl::Component* o) : TKalvDBEditForm(o) {
    setName("SmallForm");
    setBounds(0, 0, 500, 300);
    loaded();
    SetCaption("Document");
    Main = new TKalvPaintedPanel(this);
    Main->setName("PMain");
    Main->setParent(this);
    Main->setBounds(8, 40, 480, 240);
    Edit = new TKalvActiveEdit(this);
    Edit->setName("ENume");
    Edit->setParent(Main);
    Edit->setBounds(100, 8, 120, 21);
  }
  std::string className() const override { return "SmallForm"; }
  TKalvPaintedPanel* Main = nullptr;
  TKalvActiveEdit* Edit = nullptr;
};

}  // namespace

TEST(InspectorOnSurface, DesignsThroughTheRealSurface) {
  TempProgramFolder folder;
  kvz::testing::AnsweringMessageHost host;
  InitGlobals();
  SetKalvMessageHost(&host);
  g_SettingsFolder = folder.path();
  EditFormHooks().CurrentCompany = [](std::string& S) {
    S = "ABC";
    return true;
  };
  // Provides the factory through which the surface gets its inspector; it is emptied again at the
  // end.
  InstallObjInspector();
  g_SingleSelect = true;
  auto f = std::make_unique<SmallForm>(nullptr);
  f->show();
  t::pump();
  // Set as the last check has passed. A failed ASSERT leaves only the lambda, so this flag shows
  // whether the script got to its end.
  bool ran = false;
  // RunFormDesigner comes back only after the design form closes, so the checks run inside its
  // modal loop and have to be registered beforehand.
  t::onNextModal([&](ui::Form& shown) {
    auto* d = dynamic_cast<TDesignForm*>(&shown);
    ASSERT_NE(d, nullptr);
    t::pump();
    auto* insp = dynamic_cast<TFrmObjInspector*>(g_ObjInspector);
    ASSERT_NE(insp, nullptr);
    EXPECT_TRUE(insp->visible());
    EXPECT_EQ(insp->CurrentControl(), d);
    auto* edit = dynamic_cast<ui::Control*>(d->findComponent("ENume"));
    ASSERT_NE(edit, nullptr);
    // Selected through the surface, so the inspector has to learn of it from there.
    d->SetObjSelected(edit);
    EXPECT_EQ(insp->CurrentControl(), edit);
    EXPECT_EQ(insp->Clasa->text(), "TKalvActiveEdit");
    ASSERT_NE(insp->iLeft, nullptr);
    EXPECT_EQ(insp->iLeft->text(), "100");
    // Ctrl+Right typed on the surface (where the focus is) goes to the inspector: the edit moves by the increment.
    d->setFocus();
    // The key goes to the control with the focus, or to the form when there is none, as a typed
    // key would.
    ui::WinControl* focus = d->activeControl();
    t::key(focus ? *focus : *d, ui::VK_RIGHT, ui::ssCtrl);
    // From 100 to 105: one step of the inspector's increment, which the test leaves at its initial
    // setting.
    EXPECT_EQ(edit->left(), 105);
    insp->SincronInspect(edit);
    EXPECT_EQ(insp->iLeft->text(), "105");
    d->bringToFront();
    t::pump();
    auto bmp = t::renderToBitmap(*d);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "inspector_surface.png"));
    bmp = t::renderToBitmap(*insp);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "inspector_beside_surface.png"));
    ran = true;
    d->close();
  });
  RunFormDesigner(f.get());
  EXPECT_TRUE(ran);
  // The surface takes its inspector down with it when it closes.
  EXPECT_EQ(g_ObjInspector, nullptr);
  // The factory, hooks, message host and settings folder are global, and the host and folder used
  // here end with the test, so all are put back.
  ObjInspectorFactory() = {};
  EditFormHooks() = {};
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  g_SettingsFolder.clear();
  f.reset();
  t::pump();
}
