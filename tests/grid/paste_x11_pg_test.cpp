// What a user pastes and cuts into a data-aware edit, a memo, a grid cell and an editable combo (the framework's and
// the platform's) over a browsed record of the test server reaches the server: by keys (Ctrl+V, Shift+Insert,
// Ctrl+X) and by the window system's own paste, a real middle click of the X server's pointer that pastes the text
// selected elsewhere; a paste longer than the field holds is cut to it. Run on a private virtual display with a
// window manager (tests/support/with-window-manager).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "answering_message_host.h"
#include "entry_pg_support.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/dbctrls.h"
#include "program_message_host.h"
#include "real_gestures.h"
#include "real_input.h"
#include "services/KalvMultiLangDlg.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

// A real double click of the X pointer at a client point of a control, through its form's window.
void RealDoubleClickOn(const ui::Control& C, pf::rtl::Point P) {
  const ui::Form& F = *C.parentForm();
  const pf::rtl::Point S = C.clientToScreen(P);
  kvz::testing::RealDoubleClick(F, {S.x - F.left(), S.y - F.top()});
}

// The window system's own paste: a real middle click of the X server's pointer at a client point of a control.
void RealMiddleClick(const ui::Control& C, pf::rtl::Point P) {
  kvz::testing::InputWatch Input;
  kvz::testing::RealClickOn(C, P, 2);
  ASSERT_TRUE(kvz::testing::WaitUntil("the middle click taken in", [&] { return Input.releases() > 0; }));
}
// Selects the whole text of an edit by dragging the pointer over it: the window system's selection holds it.
void RealSelectAll(const ui::Edit& E) {
  using namespace kvz::testing;
  const ui::Form& F = *E.parentForm();
  const pf::rtl::Point From = E.clientToScreen({2, E.clientHeight() / 2});
  const pf::rtl::Point To = E.clientToScreen({E.clientWidth() - 2, E.clientHeight() / 2});
  RealMoveTo(F, From);
  RealButton(true);
  ASSERT_TRUE(WaitUntil("the press at the start of the source taken in",
                        [&] { return ui::primaryButtonDown() && ProgramPointerAt(From); }));
  RealMoveTo(F, To);
  RealButton(false);
  ASSERT_TRUE(WaitUntil("the source's whole text selected by the drag",
                        [&] { return !ui::primaryButtonDown() && E.selText() == E.text(); }))
      << E.selText();
}

enum Target { EditName, MemoNote, CellDen, ComboDen, PlatformComboDen };

struct Case {
  const char* Name;
  Target Where;
  std::function<void(entry_pg::ServerRecordForm&, ui::Edit& Source)> Paste;  // into the focused target, at its end
  std::string Shown;      // what the target shows (and the server then holds)
  std::string Clipboard;  // what the clipboard holds afterwards; empty: not looked at
  std::string Pasted = " lipit";  // the text pasted, by keys from the clipboard, by the middle click from the source
};

void Keys(entry_pg::ServerRecordForm& R, std::initializer_list<std::pair<int, ui::ShiftState>> Keys) {
  for (auto [Vk, Shift] : Keys) {
    t::key(R.Focused(), Vk, Shift);
    t::pump(1);
  }
}

// The combos of a case: made beside the record's controls, bound to DEN.
ui::DBComboBox* Combo(entry_pg::ServerRecordForm& R) {
  return dynamic_cast<ui::DBComboBox*>(R.Form->findComponent("CDen"));
}

ui::WinControl& TargetControl(entry_pg::ServerRecordForm& R, Target Where) {
  if (Where == EditName) return *R.Name;
  if (Where == MemoNote) return *R.Note;
  if (Where == ComboDen || Where == PlatformComboDen) return *Combo(R);
  return *R.Grid->inplaceEditor();
}

std::string TargetText(entry_pg::ServerRecordForm& R, Target Where) {
  if (Where == ComboDen || Where == PlatformComboDen) return Combo(R)->comboText();
  return Where == EditName ? R.Name->text() : Where == MemoNote ? R.Note->text() : R.Grid->inplaceEditor()->text();
}

// The point of the target where its text ends (a combo's text area, not its button).
pf::rtl::Point TextEnd(entry_pg::ServerRecordForm& R, Target Where) {
  ui::WinControl& C = TargetControl(R, Where);
  if (Where == ComboDen || Where == PlatformComboDen) return {Combo(R)->editRect().right - 4, C.clientHeight() / 2};
  return {C.clientWidth() - 6, Where == MemoNote ? 8 : C.clientHeight() / 2};
}

// The target takes the focus over the browsed record with a click at the end of its text; the cell's editor is
// opened first by two clicks on the cell and the record saved again, so that it browses with the cell open.
void FocusOnBrowsedRecord(entry_pg::ServerRecordForm& R, Target Where) {
  if (Where == CellDen) {
    t::click(*R.Grid, R.CellPoint("DEN"));
    ASSERT_TRUE(kvz::testing::WaitUntil("the grid focused", [&] { return R.Form->activeControl() == R.Grid; }));
    t::click(*R.Grid, R.CellPoint("DEN"));
    ASSERT_TRUE(kvz::testing::WaitUntil("the cell's editor open", [&] {
      return R.Grid->inplaceEditor() && R.Grid->inplaceEditor()->visible() && R.Form->activeControl() == R.Grid->inplaceEditor();
    }));
    t::click(*R.SaveBar, t::centre(*R.SaveBar));
    ASSERT_TRUE(kvz::testing::WaitUntil("the record saved", [&] { return R.Table->state() == pf::db::dsBrowse; }));
  }
  ui::WinControl& C = TargetControl(R, Where);
  t::click(C, TextEnd(R, Where));
  ASSERT_TRUE(kvz::testing::WaitUntil("the target focused", [&] { return R.Form->activeControl() == &C; }));
  // The framework's combo starts the edit on a click, before any paste.
  if (Where != ComboDen) { ASSERT_EQ(R.Table->state(), pf::db::dsBrowse); }
  ASSERT_EQ(&R.Focused(), &C);
}

TEST(Entry, PastedAndCutTextOfABrowsedRecordIsKept) {
  if (!kvz::testing::OnManagedDisplay()) GTEST_SKIP() << "needs a display (run through tests/support/with-window-manager)";
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  auto ByKey = [](int Vk, ui::ShiftState Shift, std::string Text = " lipit") {
    return [Vk, Shift, Text](entry_pg::ServerRecordForm& R, ui::Edit&) {
      ui::clipboard().setAsText(Text);
      Keys(R, {{Vk, Shift}});
    };
  };
  auto Cut = [](entry_pg::ServerRecordForm& R, ui::Edit&) {
    Keys(R, {{ui::VK_LEFT, ui::ssShift}, {ui::VK_LEFT, ui::ssShift}, {'X', ui::ssCtrl}});
  };
  auto Middle = [](Target Where, std::string Shown) {
    return [Where, Shown](entry_pg::ServerRecordForm& R, ui::Edit& Source) {
      ui::clipboard().setAsText("altceva");  // the middle click pastes the selection, not the clipboard
      RealSelectAll(Source);
      RealMiddleClick(TargetControl(R, Where), TextEnd(R, Where));
      EXPECT_TRUE(kvz::testing::WaitUntil("the middle click pastes \"" + Shown + "\"",
                                          [&] { return TargetText(R, Where) == Shown; }));
    };
  };
  // 45 characters pasted into DEN, a varchar(40) showing "vechi 1": the 33 that fit are kept.
  const std::string Long(45, 'x');
  const std::string Fits = "vechi 1" + std::string(33, 'x');
  const Case Cases[] = {
      {"edit_ctrl_v", EditName, ByKey('V', ui::ssCtrl), "nume 1 lipit", ""},
      {"edit_shift_insert", EditName, ByKey(ui::VK_INSERT, ui::ssShift), "nume 1 lipit", ""},
      {"edit_ctrl_x", EditName, Cut, "nume", " 1"},
      {"edit_middle_click", EditName, Middle(EditName, "nume 1 lipit"), "nume 1 lipit", "altceva"},
      {"memo_ctrl_v", MemoNote, ByKey('V', ui::ssCtrl), "nota 1 lipit", ""},
      {"memo_ctrl_x", MemoNote, Cut, "nota", " 1"},
      {"memo_middle_click", MemoNote, Middle(MemoNote, "nota 1 lipit"), "nota 1 lipit", "altceva"},
      {"cell_ctrl_v", CellDen, ByKey('V', ui::ssCtrl), "vechi 1 lipit", ""},
      {"cell_ctrl_x", CellDen, Cut, "vechi", " 1"},
      {"cell_middle_click", CellDen, Middle(CellDen, "vechi 1 lipit"), "vechi 1 lipit", "altceva"},
      {"combo_ctrl_v", ComboDen, ByKey('V', ui::ssCtrl), "vechi 1 lipit", ""},
      {"combo_shift_insert", ComboDen, ByKey(ui::VK_INSERT, ui::ssShift), "vechi 1 lipit", ""},
      {"combo_ctrl_x", ComboDen, Cut, "vechi", " 1"},
      {"combo_middle_click", ComboDen, Middle(ComboDen, "vechi 1 lipit"), "vechi 1 lipit", "altceva"},
      {"combo_ctrl_v_45", ComboDen, ByKey('V', ui::ssCtrl, Long), Fits, ""},
      {"combo_middle_click_45", ComboDen, Middle(ComboDen, Fits), Fits, "altceva", Long},
      {"platform_combo_ctrl_v", PlatformComboDen, ByKey('V', ui::ssCtrl), "vechi 1 lipit", ""},
      {"platform_combo_ctrl_x", PlatformComboDen, Cut, "vechi", " 1"},
      {"platform_combo_middle_click", PlatformComboDen, Middle(PlatformComboDen, "vechi 1 lipit"), "vechi 1 lipit",
       "altceva"},
      {"platform_combo_ctrl_v_45", PlatformComboDen, ByKey('V', ui::ssCtrl, Long), Fits, ""},
      {"platform_combo_middle_click_45", PlatformComboDen, Middle(PlatformComboDen, Fits), Fits, "altceva", Long},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    entry_pg::ServerRecordForm R(srv, "kvz_paste_x11");
    auto* Source = new ui::Edit(R.Form.get());
    Source->setParent(R.Form.get());
    Source->setBounds(400, 180, 380, 21);
    Source->setText(C.Pasted);
    if (C.Where == ComboDen || C.Where == PlatformComboDen) {
      ui::DBComboBox* Box = C.Where == ComboDen ? new kvz::TKalvDBActiveCombo(R.Form.get())
                                                : new ui::DBComboBox(R.Form.get());
      Box->setName("CDen");
      Box->setParent(R.Form.get());
      Box->setBounds(400, 215, 300, 23);
      Box->setDataSource(R.Source);
      Box->setDataField("DEN");
      Box->items().add("vechi 1");
      Box->items().add("altul");
    }
    ASSERT_TRUE(kvz::testing::WaitUntil("the record's form shown where asked",
                                        [&] { return kvz::testing::Placed(*R.Form); }));
    FocusOnBrowsedRecord(R, C.Where);
    C.Paste(R, *Source);
    EXPECT_TRUE(kvz::testing::WaitUntil("the target shows the text pasted or cut",
                                        [&] { return TargetText(R, C.Where) == C.Shown; }))
        << TargetText(R, C.Where);
    // leaving by a click on another control of the record stores it; Save writes it to the server
    if (C.Where == PlatformComboDen || C.Where == ComboDen) { EXPECT_EQ(R.Table->state(), pf::db::dsEdit); }
    ui::WinControl& Elsewhere = C.Where == EditName ? static_cast<ui::WinControl&>(*R.Note) : *R.Name;
    t::click(Elsewhere, {4, 8});
    EXPECT_TRUE(kvz::testing::WaitUntil("the focus moved on", [&] { return R.Form->activeControl() == &Elsewhere; }));
    t::click(*R.Save, t::centre(*R.Save));
    EXPECT_TRUE(kvz::testing::WaitUntil("the record saved", [&] { return R.Table->state() == pf::db::dsBrowse; }));
    EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
    Host.shown.clear();
    EXPECT_EQ(R.Stored(C.Where == EditName ? "name" : C.Where == MemoNote ? "note" : "den"), C.Shown);
    EXPECT_EQ(R.Table->state(), pf::db::dsBrowse);
    if (!C.Clipboard.empty()) { EXPECT_EQ(ui::clipboard().asText(), C.Clipboard); }
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A real double click of the X server's pointer on the open cell editor of an editing grid over a browsed record:
// the grid runs its double click on that cell, each event once.
TEST(Entry, ARealDoubleClickOnTheOpenCellEditorRunsTheGridsEventsOnce) {
  if (!kvz::testing::OnManagedDisplay()) GTEST_SKIP() << "needs a display (run through tests/support/with-window-manager)";
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_dblclick_x11");
  int Dbl = 0, Data = 0, InPoint = 0, DataRow = -1;
  std::string DataField;
  R.Grid->onDblClick = [&](pf::rtl::Component*) { ++Dbl; };
  R.Grid->OnDataDblClick = [&](pf::rtl::Component*, int X, int Y) {
    ++Data, DataRow = Y;
    DataField = R.Grid->Column(X)->fieldName();
  };
  R.Grid->OnDblClickInPoint = [&](pf::rtl::Component*, pf::rtl::Point) { ++InPoint; };
  ASSERT_TRUE(kvz::testing::WaitUntil("the record's form shown where asked",
                                      [&] { return kvz::testing::Placed(*R.Form); }));
  t::click(*R.Grid, R.CellPoint("DEN", 1));
  ASSERT_TRUE(kvz::testing::WaitUntil("the grid focused", [&] { return R.Form->activeControl() == R.Grid; }));
  t::click(*R.Grid, R.CellPoint("DEN", 1));
  ASSERT_TRUE(kvz::testing::WaitUntil("the cell's editor open", [&] {
    return R.Grid->inplaceEditor() && R.Grid->inplaceEditor()->visible() &&
           R.Form->activeControl() == R.Grid->inplaceEditor();
  }));
  ui::InplaceEdit* E = R.Grid->inplaceEditor();
  ASSERT_NE(E, nullptr);
  ASSERT_TRUE(E->visible());
  ASSERT_EQ(&R.Focused(), E);
  RealDoubleClickOn(*R.Grid, R.CellPoint("DEN", 1));
  ASSERT_TRUE(kvz::testing::WaitUntil("the grid's three double-click events",
                                      [&] { return Dbl > 0 && Data > 0 && InPoint > 0; }));
  EXPECT_EQ(Dbl, 1);
  EXPECT_EQ(Data, 1);
  EXPECT_EQ(InPoint, 1);
  EXPECT_TRUE(pf::rtl::sameText(DataField, "DEN")) << DataField;
  EXPECT_EQ(DataRow, 1);
  EXPECT_TRUE(Host.shown.empty());
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// "<=7" typed on the X server's keyboard into a filter cell over the grid, then the cell double clicked with the
// real pointer instead of Enter: the row, wired as a list form wires its own, applies what its cell shows and the
// grid keeps the seven rows.
TEST(Entry, ARealDoubleClickOnATypedFilterCellAppliesTheRow) {
  if (!kvz::testing::OnManagedDisplay()) GTEST_SKIP() << "needs a display (run through tests/support/with-window-manager)";
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_filter_x11");
  R.Conn->executeDirect("INSERT INTO kvz_filter_x11.t (cod, den) SELECT g, 'rand ' || g FROM generate_series(3, 20) g");
  R.Table->close();
  R.Table->open();
  // the filter row as a list form sets up its own, below the record's controls
  auto* Row = new kvz::TKalvStringGrid(R.Form.get());
  Row->setName("SGFilter");
  Row->setParent(R.Form.get());
  Row->setBounds(10, 350, 860, 26);
  Row->setRowCount(1);
  Row->setFixedRows(0);
  Row->setOptions(ui::goFixedVertLine | ui::goVertLine | ui::goEditing | ui::goAlwaysShowEditor | ui::goTabs);
  R.Grid->SetUseFilter(true);
  R.Grid->SetFilterGrid(Row);
  R.Grid->InitFilter();
  R.Grid->GetColumnByFieldName("COD")->DataType = kvz::fkNumber;
  // as a list form answers a double click on its filter row: the grid applies the row
  Row->onDblClick = [&](pf::rtl::Component*) { R.Grid->DoFiltrate(); };
  ASSERT_TRUE(kvz::testing::WaitUntil("the record's form shown where asked",
                                      [&] { return kvz::testing::Placed(*R.Form); }));
  const pf::rtl::Point Cell = Row->cellRect(1, 0).center();  // COD
  kvz::testing::RealClickOn(*Row, Cell);
  ASSERT_TRUE(kvz::testing::WaitUntil("the filter cell's editor focused", [&] {
    return Row->inplaceEditor() && Row->inplaceEditor()->visible() && &R.Focused() == Row->inplaceEditor();
  }));
  kvz::testing::RealType("<=7");
  ASSERT_TRUE(kvz::testing::WaitUntil("the typed condition", [&] { return Row->inplaceEditor()->text() == "<=7"; }));
  ASSERT_EQ(R.Table->recordCount(), 20);
  RealDoubleClickOn(*Row, Cell);
  ASSERT_TRUE(kvz::testing::WaitUntil("the row applied", [&] { return R.Table->recordCount() != 20; }));
  EXPECT_EQ(R.Table->recordCount(), 7);
  EXPECT_EQ(Row->cells(1, 0), "<=7");
  EXPECT_TRUE(Host.shown.empty());
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

}  // namespace
