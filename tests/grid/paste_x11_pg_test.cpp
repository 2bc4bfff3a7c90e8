// What a user pastes and cuts into a data-aware edit, a memo and a grid cell over a browsed record of the test
// server reaches the server: by keys (Ctrl+V, Shift+Insert, Ctrl+X) and by the window system's own paste, a real
// middle click of the X server's pointer that pastes the text selected elsewhere. Run on a private virtual display
// with a window manager (tests/support/with-window-manager).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "answering_message_host.h"
#include "entry_pg_support.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"
#include "program_message_host.h"
#include "real_input.h"
#include "services/KalvMultiLangDlg.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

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

enum Target { EditName, MemoNote, CellDen };

struct Case {
  const char* Name;
  Target Where;
  std::function<void(entry_pg::ServerRecordForm&, ui::Edit& Source)> Paste;  // into the focused target, at its end
  std::string Shown;      // what the target shows (and the server then holds)
  std::string Clipboard;  // what the clipboard holds afterwards; empty: not looked at
};

void Keys(entry_pg::ServerRecordForm& R, std::initializer_list<std::pair<int, ui::ShiftState>> Keys) {
  for (auto [Vk, Shift] : Keys) {
    t::key(R.Focused(), Vk, Shift);
    t::pump(1);
  }
}

ui::WinControl& TargetControl(entry_pg::ServerRecordForm& R, Target Where) {
  if (Where == EditName) return *R.Name;
  if (Where == MemoNote) return *R.Note;
  return *R.Grid->inplaceEditor();
}

std::string TargetText(entry_pg::ServerRecordForm& R, Target Where) {
  return Where == EditName ? R.Name->text() : Where == MemoNote ? R.Note->text() : R.Grid->inplaceEditor()->text();
}

// The target takes the focus over the browsed record with a click at the end of its text; the cell's editor is
// opened first by two clicks on the cell and the record saved again, so that it browses with the cell open.
void FocusOnBrowsedRecord(entry_pg::ServerRecordForm& R, Target Where) {
  if (Where == CellDen) {
    for (int i = 0; i < 2; ++i) {
      t::click(*R.Grid, R.CellPoint("DEN"));
      t::pump(2);
    }
    t::click(*R.SaveBar, t::centre(*R.SaveBar));
    t::pump(2);
  }
  ui::WinControl& C = TargetControl(R, Where);
  t::click(C, {C.clientWidth() - 6, Where == MemoNote ? 8 : C.clientHeight() / 2});
  t::pump(2);
  ASSERT_EQ(R.Table->state(), pf::db::dsBrowse);
  ASSERT_EQ(&R.Focused(), &C);
}

TEST(Entry, PastedAndCutTextOfABrowsedRecordIsKept) {
  if (!kvz::testing::OnManagedDisplay()) GTEST_SKIP() << "needs a display (run through tests/support/with-window-manager)";
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  auto ByKey = [](int Vk, ui::ShiftState Shift) {
    return [Vk, Shift](entry_pg::ServerRecordForm& R, ui::Edit&) {
      ui::clipboard().setAsText(" lipit");
      Keys(R, {{Vk, Shift}});
    };
  };
  auto Cut = [](entry_pg::ServerRecordForm& R, ui::Edit&) {
    Keys(R, {{ui::VK_LEFT, ui::ssShift}, {ui::VK_LEFT, ui::ssShift}, {'X', ui::ssCtrl}});
  };
  auto Middle = [](Target Where) {
    return [Where](entry_pg::ServerRecordForm& R, ui::Edit& Source) {
      ui::clipboard().setAsText("altceva");  // the middle click pastes the selection, not the clipboard
      RealSelectAll(Source);
      ui::WinControl& C = TargetControl(R, Where);
      RealMiddleClick(C, {C.clientWidth() - 6, Where == MemoNote ? 8 : C.clientHeight() / 2});
    };
  };
  const Case Cases[] = {
      {"edit_ctrl_v", EditName, ByKey('V', ui::ssCtrl), "nume 1 lipit", ""},
      {"edit_shift_insert", EditName, ByKey(ui::VK_INSERT, ui::ssShift), "nume 1 lipit", ""},
      {"edit_ctrl_x", EditName, Cut, "nume", " 1"},
      {"edit_middle_click", EditName, Middle(EditName), "nume 1 lipit", "altceva"},
      {"memo_ctrl_v", MemoNote, ByKey('V', ui::ssCtrl), "nota 1 lipit", ""},
      {"memo_ctrl_x", MemoNote, Cut, "nota", " 1"},
      {"memo_middle_click", MemoNote, Middle(MemoNote), "nota 1 lipit", "altceva"},
      {"cell_ctrl_v", CellDen, ByKey('V', ui::ssCtrl), "vechi 1 lipit", ""},
      {"cell_ctrl_x", CellDen, Cut, "vechi", " 1"},
      {"cell_middle_click", CellDen, Middle(CellDen), "vechi 1 lipit", "altceva"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    entry_pg::ServerRecordForm R(srv, "kvz_paste_x11");
    auto* Source = new ui::Edit(R.Form.get());
    Source->setParent(R.Form.get());
    Source->setBounds(400, 180, 200, 21);
    Source->setText(" lipit");
    ASSERT_TRUE(kvz::testing::WaitUntil("the record's form shown where asked",
                                        [&] { return kvz::testing::Placed(*R.Form); }));
    FocusOnBrowsedRecord(R, C.Where);
    C.Paste(R, *Source);
    EXPECT_TRUE(kvz::testing::WaitUntil("the target shows the text pasted or cut",
                                        [&] { return TargetText(R, C.Where) == C.Shown; }))
        << TargetText(R, C.Where);
    // leaving by a click on another control of the record stores it; Save writes it to the server
    t::click(C.Where == EditName ? static_cast<ui::Control&>(*R.Note) : *R.Name, {4, 8});
    t::pump(2);
    t::click(*R.Save, t::centre(*R.Save));
    t::pump(2);
    EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
    Host.shown.clear();
    EXPECT_EQ(R.Stored(C.Where == EditName ? "name" : C.Where == MemoNote ? "note" : "den"), C.Shown);
    if (!C.Clipboard.empty()) EXPECT_EQ(ui::clipboard().asText(), C.Clipboard);
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

}  // namespace
