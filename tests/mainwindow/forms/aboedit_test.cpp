// The board's collection editor: no file no editor, the row follow, the 3D cell toggled, OK writing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvABOEdit.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/memtable.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

struct Board {
  // The start-up's board hooks come back afterwards, for the tests after these.
  TABOHooks saved = ABOHooks();
  TempProgramFolder dir;
  std::unique_ptr<ui::Form> f = std::make_unique<ui::Form>(nullptr);
  ui::PopupMenu* design = new ui::PopupMenu(f.get());
  std::unique_ptr<TABO_Obj> b;
  Board() {
    f->setName("FrmBoard");
    f->setBounds(0, 0, 700, 500);
    // The board's own defaults; the editor and the file dialogs stay those of the main-window forms part.
    TABOHooks& h = ABOHooks();
    h.ShowError = {};
    h.OpenCommand = {};
    h.ReadGroupBoard = {};
    h.WriteGroupBoard = {};
    h.ConfirmSave = [](const std::string&) { return true; };
    h.PixelsPerInch = [] { return 96; };
    b = std::make_unique<TABO_Obj>(f.get(), design, false, true);
    b->EditLevelDEXECUTE();
    for (int i = 0; i < 3; ++i) {
      ui::inputState().cursorPos = f->clientToScreen({20 + 150 * i, 40});
      b->ADDNODEXECUTE();
      b->LastIcon()->SetText("Icon " + std::to_string(i));
    }
  }
  ~Board() {
    b.reset();
    ABOHooks() = saved;
  }
};

}  // namespace

TEST(ABOEdit, NoWorkingFileNoEditor) {
  Board t;
  EXPECT_EQ(TKalvABOEditFrm::Execute(t.b.get(), t.dir.file("none.ABO_")), 0);
}

TEST(ABOEdit, RowsFollowIconsAndTheFlagsToggle) {
  Board t;
  const std::string file = t.b->LocalName;
  ASSERT_TRUE(t.b->SaveIcons(aboLocal, file, true));
  ui::test::onNextModal([&](ui::Form& form) {
    auto& e = dynamic_cast<TKalvABOEditFrm&>(form);
    ASSERT_EQ(e.CD->recordCount(), 3);
    // The filter row is the grid's, and the grid's layout is the form's.
    EXPECT_EQ(e.Grid->FilterGrid(), e.GFilter);
    EXPECT_EQ(e.Grid->SaveName, "KalvABOEditFrm_Grid_0");
    EXPECT_EQ(e.Grid->columns().count(), 12);
    e.CD->first();
    e.CD->next();
    EXPECT_TRUE(t.b->Icons()[1]->Selectat());
    EXPECT_FALSE(t.b->Icons()[0]->Selectat());
    // An added row matches no icon: the one followed before is deselected.
    e.CD->append();
    e.CD->fields(0)->setValue(99);
    e.CD->post();
    EXPECT_FALSE(t.b->Icons()[1]->Selectat());
    e.CD->first();
    e.Grid->setSelectedIndex(8);  // "3D"
    e.CD->edit();
    e.CD->fieldByName("Is3D").clear();
    e.CD->post();
    e.GridEditButtonClick();
    EXPECT_EQ(e.CD->fieldByName("Is3D").asInteger(), 1);
    e.GridEditButtonClick();
    EXPECT_EQ(e.CD->fieldByName("Is3D").asInteger(), 0);
    auto bmp = ui::test::renderToBitmap(e);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/board_object_editor.png");
    e.setModalResult(ui::mrOk);
  });
  EXPECT_EQ(TKalvABOEditFrm::Execute(t.b.get(), file), ui::mrOk);
  pf::db::MemTable m;
  m.loadFromFile(file);
  EXPECT_EQ(m.recordCount(), 4);
}

TEST(ABOEdit, TheBoardReloadsOnlyOnOk) {
  Board t;
  ui::test::onNextModal([&](ui::Form& form) {
    auto& e = dynamic_cast<TKalvABOEditFrm&>(form);
    e.CD->first();
    e.BDelClick();
    form.setModalResult(ui::mrCancel);
  });
  t.b->ShowCollExecute();
  EXPECT_EQ(t.b->Icons().size(), 3u);
  ui::test::onNextModal([&](ui::Form& form) {
    auto& e = dynamic_cast<TKalvABOEditFrm&>(form);
    e.CD->first();
    e.BDelClick();
    // OK clears a filter typed in the filter row.
    e.GFilter->setCells(e.Grid->GFilterStartCol() + 1, 0, "9");
    e.BOkClick();
    EXPECT_EQ(e.GFilter->cells(e.Grid->GFilterStartCol() + 1, 0), "");
  });
  t.b->EditLevelDEXECUTE();
  t.b->EditLevelDEXECUTE();
  t.b->ShowCollExecute();
  EXPECT_EQ(t.b->Icons().size(), 2u);
}
