// The colour picker driven by the X server's own pointer and keyboard, on a private display with a window manager:
// opened by a click, walked with the arrows past the rows it first shows, answered by a click on OK.
#include <gtest/gtest.h>

#include <string>

#include "board_window.h"
#include "mainwindow/ActiveBrd.h"
#include "mainwindow/KalvGraphTools.h"
#include "pf/db/field.h"
#include "grid/KalvDBGrids.h"
#include "real_input.h"
#include "services/KalvUtils.h"
#include "theme/SelColor.h"

using namespace kvz;
using namespace kvz::testing;
namespace ui = pf::ui;

namespace {

int CursorRow(TESelColor& f) { return f.CDCulori->fieldByName("Cod").asInteger(); }
TColor CursorCell(TESelColor& f) {
  return f.CDCulori->fieldByName("C" + std::to_string(f.CurCol() + 1)).asInteger();
}

// What the picker shows of its colour matches the cell under the grid's cursor: the Integer box (its text, face and
// ink), the Hex box, the form's face and its title strip.
void ExpectShowsTheCursorCell(TESelColor& f) {
  const TColor cell = CursorCell(f);
  EXPECT_EQ(f.eCuloare->text(), std::to_string(cell));
  EXPECT_EQ(TextToInt("$" + f.Hex->text()), cell);
  EXPECT_EQ(f.color(), cell);
  EXPECT_EQ(f.KalvTitleBar1->StartColor(), cell);
  for (ui::WinControl* box : {f.eCuloare, static_cast<ui::WinControl*>(f.Hex)}) {
    EXPECT_EQ(box->color(), cell) << box->name();
    EXPECT_EQ(box->font().color(), TESelColor::InkFor(cell)) << box->name();
  }
}

// One arrow key typed on the picker; the wait ends when the cursor reached the next row.
void WalkOneRow(TESelColor& f, int Step) {
  const int from = CursorRow(f);
  RealKey(Step < 0 ? "Up" : "Down");
  ASSERT_TRUE(WaitUntil("the grid's cursor on row " + std::to_string(from + Step),
                        [&] { return CursorRow(f) == from + Step; }));
  SCOPED_TRACE(::testing::Message() << "row " << from + Step);
  ExpectShowsTheCursorCell(f);
}

}  // namespace

// Up from the last row to the first, the grid scrolling the rows in, then down past the last row shown: after every
// key the picker shows the cell under its cursor, and OK hands that colour to the board's node.
TEST(SelColorOnX, ArrowsPastTheShownRowsShowAndAnswerTheCellUnderTheCursor) {
  TBoardWindow w(false);
  w.b->EditLevelDEXECUTE();
  ui::inputState().cursorPos = w.f->clientToScreen({40, 40});
  w.b->ADDNODEXECUTE();
  TKalvGraph* node = w.b->LastIcon();
  ASSERT_NE(node, nullptr);
  node->EnabledColor = 0x345678;  // not in the grid: the picker starts on its last row
  w.b->RunInspector();
  TFrmActiveBrd* p = w.b->PropertyForm();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(WaitUntil("the node's properties on the screen", [&] { return Viewable(*p); }));
  bool answered = false;
  TColor last = -1;
  ui::test::onNextModal([&](ui::Form& form) {
    auto* f = dynamic_cast<TESelColor*>(&form);
    if (!f) {
      ADD_FAILURE() << "not the picker: " << form.className();
      form.setModalResult(ui::mrCancel);
      return;
    }
    EXPECT_TRUE(WaitUntil("the picker shown and active",
                          [&] { return Viewable(*f) && ManagerActivated(*f) && ui::screen().activeForm() == f; }));
    const ui::GridDataLink& shown = f->GCulori->dataLink();
    const int lastRow = CursorRow(*f);
    const int firstShown = shown.firstRecord();
    while (CursorRow(*f) > 0 && !::testing::Test::HasFatalFailure()) WalkOneRow(*f, -1);
    EXPECT_NE(shown.firstRecord(), firstShown) << "the grid did not scroll upwards";
    const int topShown = shown.firstRecord();
    while (CursorRow(*f) < lastRow && !::testing::Test::HasFatalFailure()) WalkOneRow(*f, +1);
    EXPECT_NE(shown.firstRecord(), topShown) << "the grid did not scroll downwards";
    last = CursorCell(*f);
    RealClickOn(*f->BColor, {f->BColor->width() / 2, f->BColor->height() / 2});
    answered = WaitUntil("the picker closed", [&] { return f->modalResult() != ui::mrNone; });
    if (!answered) f->setModalResult(ui::mrCancel);
  });
  RealClickOn(*p->eColor, {p->eColor->width() / 2, p->eColor->height() / 2});
  ASSERT_TRUE(WaitUntil("the picker answered", [&] { return answered; }));
  ui::test::clearModalScripts();
  EXPECT_EQ(p->eColor->color(), last);
  EXPECT_EQ(node->EnabledColor, last);
  p->close();
}
