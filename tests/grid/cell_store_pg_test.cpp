// A grid cell typed into over a record of the test server reaches the server however the user leaves it: Enter,
// Tab, a click on a data-aware edit of the same record, a button that takes the focus, a toolbar button that leaves
// it in the cell. A text the field refuses is named in a message and the server keeps its value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "answering_message_host.h"
#include "entry_pg_support.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"
#include "program_message_host.h"
#include "real_input.h"
#include "services/KalvMultiLangDlg.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

struct Field {
  const char* Name;
  const char* Sql;  // the server's text of the column, the same under any session setting
  std::function<std::string(int)> Typed;   // the text typed in the i-th way out
  std::function<std::string(int)> Server;  // what the server then holds
};

struct Way {
  const char* Name;
  std::function<void(entry_pg::ServerRecordForm&)> Leave;  // leaves the cell and saves the record
  bool EditTyped;  // the way types 5 into the record's NAME edit too
};

// A real click of the X server's pointer on a control, waited for until the program has taken it in.
void RealClickOn(const ui::Control& C, pf::rtl::Point P) {
  kvz::testing::InputWatch Input;
  kvz::testing::RealClickOn(C, P);
  ASSERT_TRUE(kvz::testing::WaitUntil("the real click taken in", [&] { return Input.releases() > 0; }));
}

// Opens the cell's editor as a user does, with a click on the cell and a second one on the same cell, and types a
// text over what it shows, key by key.
void TypeIntoCell(entry_pg::ServerRecordForm& R, const std::string& Field, const std::string& Text) {
  t::click(*R.Grid, R.CellPoint(Field));
  t::pump(2);
  t::click(*R.Grid, R.CellPoint(Field));
  t::pump(2);
  ui::InplaceEdit* E = R.Grid->inplaceEditor();
  ASSERT_NE(E, nullptr);
  ASSERT_TRUE(E->visible());
  ASSERT_EQ(&R.Focused(), E);
  E->selectAll();
  for (char Ch : Text) {
    t::typeText(R.Focused(), std::string(1, Ch));
    t::pump(1);
  }
}

TEST(CellStorePg, ACellIsStoredHoweverItIsLeft) {
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_cell_store");
  const char Dec = pf::rtl::formatSettings().decimalSeparator;
  const Field Fields[] = {
      {"DEN", "den", [](int i) { return "tastat " + std::to_string(i); }, [](int i) { return "tastat " + std::to_string(i); }},
      {"QTY", "qty", [](int i) { return std::to_string(40 + i); }, [](int i) { return std::to_string(40 + i); }},
      {"BIG", "big", [](int i) { return std::to_string(9000000000LL + i); }, [](int i) { return std::to_string(9000000000LL + i); }},
      {"PRICE", "price", [Dec](int i) { return "12" + std::string(1, Dec) + std::to_string(i + 1); },
       [](int i) { return "12." + std::to_string(i + 1) + "000"; }},
      {"VAL", "val", [Dec](int i) { return std::to_string(10 + i) + Dec + "5"; }, [](int i) { return std::to_string(10 + i) + ".5"; }},
      {"ZI", "to_char(zi, 'YYYY-MM-DD')", [](int i) { return std::to_string(10 + i) + ".12.2026"; }, [](int i) { return "2026-12-" + std::to_string(10 + i); }},
  };
  const Way Ways[] = {
      {"enter", [](entry_pg::ServerRecordForm& R) {
         t::key(R.Focused(), ui::VK_RETURN);
         t::pump(2);
         t::click(*R.SaveBar, t::centre(*R.SaveBar));
       }, false},
      {"tab", [](entry_pg::ServerRecordForm& R) {
         t::key(R.Focused(), ui::VK_TAB);
         t::pump(2);
         t::click(*R.SaveBar, t::centre(*R.SaveBar));
       }, false},
      {"click_on_edit", [](entry_pg::ServerRecordForm& R) {
         t::click(*R.Name, {R.Name->clientWidth() - 4, 8});
         t::pump(2);
         t::key(R.Focused(), ui::VK_END);
         t::typeText(R.Focused(), "5");
         t::pump(1);
         t::key(R.Focused(), ui::VK_TAB);
         t::pump(2);
         t::click(*R.Save, t::centre(*R.Save));
       }, true},
      {"toolbar_button", [](entry_pg::ServerRecordForm& R) { t::click(*R.SaveBar, t::centre(*R.SaveBar)); }, false},
      {"button", [](entry_pg::ServerRecordForm& R) { t::click(*R.Save, t::centre(*R.Save)); }, false},
  };
  for (const Field& F : Fields)
    for (int i = 0; i < static_cast<int>(std::size(Ways)); ++i) {
      const Way& W = Ways[i];
      SCOPED_TRACE(std::string(F.Name) + " " + W.Name);
      const std::string Name = R.Stored("name");
      TypeIntoCell(R, F.Name, F.Typed(i));
      ASSERT_EQ(R.Grid->inplaceEditor()->text(), F.Typed(i));
      W.Leave(R);
      t::pump(2);
      EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
      Host.shown.clear();
      EXPECT_EQ(R.Stored(F.Sql), F.Server(i));
      EXPECT_EQ(R.Stored("name"), W.EditTyped ? Name + "5" : Name);
      EXPECT_EQ(R.Table->state(), pf::db::dsBrowse);
    }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A text the field cannot hold, pasted or typed into an integer cell: leaving the cell by a click on the record's
// edit or a button (through the kernel and by the X server's own pointer), by Enter, Tab or Shift+Tab names it once, the cell shows the field's value again and the server
// keeps it; the keys that would move to another cell keep the focus in the cell instead.
TEST(CellStorePg, ARefusedCellTextIsNamedAndTheServerKeepsItsValue) {
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_cell_store");
  struct Leave {
    const char* Name;
    std::function<void(entry_pg::ServerRecordForm&)> Out;
    bool StaysInCell;
  };
  const Leave Leaves[] = {
      {"click_on_edit", [](entry_pg::ServerRecordForm& R) { t::click(*R.Name, {4, 8}); }, false},
      {"button", [](entry_pg::ServerRecordForm& R) { t::click(*R.Save, t::centre(*R.Save)); }, false},
      {"toolbar_button", [](entry_pg::ServerRecordForm& R) { t::click(*R.SaveBar, t::centre(*R.SaveBar)); }, true},
      {"enter", [](entry_pg::ServerRecordForm& R) { t::key(R.Focused(), ui::VK_RETURN); }, true},
      {"tab", [](entry_pg::ServerRecordForm& R) { t::key(R.Focused(), ui::VK_TAB); }, true},
      {"shift_tab", [](entry_pg::ServerRecordForm& R) { t::key(R.Focused(), ui::VK_TAB, ui::ssShift); }, true},
      // The X server's own pointer: the toolkit moves the focus at the press before the program hears of it.
      {"real_click_on_edit", [](entry_pg::ServerRecordForm& R) { RealClickOn(*R.Name, {4, 8}); }, false},
      {"real_button", [](entry_pg::ServerRecordForm& R) { RealClickOn(*R.Save, t::centre(*R.Save)); }, false},
  };
  ASSERT_TRUE(kvz::testing::OnManagedDisplay()) << "run through tests/support/with-window-manager";
  ASSERT_TRUE(kvz::testing::WaitUntil("the record's form shown where asked", [&] { return kvz::testing::Placed(*R.Form); }));
  for (const bool Pasted : {true, false}) {
    const std::string Text = Pasted ? "abc" : "12" + std::string(1, pf::rtl::formatSettings().decimalSeparator) + "5";
    for (const Leave& L : Leaves) {
      SCOPED_TRACE(std::string(Pasted ? "pasted " : "typed ") + Text + " " + L.Name);
      if (Pasted) {
        TypeIntoCell(R, "QTY", "");
        pf::ui::clipboard().setAsText(Text);
        t::key(R.Focused(), 'V', ui::ssCtrl);
        t::pump(1);
      } else {
        TypeIntoCell(R, "QTY", Text);
      }
      ASSERT_EQ(R.Grid->inplaceEditor()->text(), Text);
      L.Out(R);
      t::pump(2);
      EXPECT_EQ(Host.shown.size(), 1u) << ::testing::PrintToString(Host.shown);
      if (!Host.shown.empty()) EXPECT_NE(Host.shown[0].find(Text), std::string::npos) << Host.shown[0];
      Host.shown.clear();
      EXPECT_EQ(R.Grid->inplaceEditor()->text(), "7");
      if (L.StaysInCell) {
        EXPECT_EQ(&R.Focused(), R.Grid->inplaceEditor());
        EXPECT_EQ(pf::rtl::upperCase(R.Grid->selectedField() ? R.Grid->selectedField()->fieldName() : ""), "QTY");
      }
      if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
      EXPECT_EQ(R.Stored("qty"), "7");
    }
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// The open pick list of a grid cell: the list box shown under the cell's editor.
ui::ListBox* OpenCellList(entry_pg::ServerRecordForm& R) {
  for (int i = 0; i < R.Grid->controlCount(); ++i)
    if (auto* L = dynamic_cast<ui::ListBox*>(R.Grid->controls(i)); L && L->visible()) return L;
  return nullptr;
}

// Coded lines over a text column (varchar, as the server's text arrives) and an integer one, both holding 20 ("Sud"),
// in a grid column and in an editable combo: a line chosen by Alt+Down, Down and Enter or by a click in the list, or
// its text typed, reaches the server as the line's code when the user clicks away and saves; a text no line shows is
// named once and the server keeps 20.
TEST(CellStorePg, ACodedChoiceReachesTheServerAsItsLinesCode) {
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_cell_coded");
  const char* Lines[] = {"10==Nord", "20==Sud", "30==Est"};
  auto* Combo = new kvz::TKalvDBActiveCombo(R.Form.get());
  Combo->setParent(R.Form.get());
  Combo->setBounds(400, 180, 200, 21);
  Combo->setDataSource(R.Source);
  Combo->setStyle(ui::csDropDown);
  for (const char* L : Lines) Combo->items().add(L);
  Combo->SetTranslateValue(true);
  enum Way { Keys, Click, Typed, Unknown };
  const char* WayNames[] = {"keys", "click", "typed", "unknown"};
  for (const bool InCell : {true, false})
    for (const char* Field : {"DEN", "QTY"})
      for (Way W : {Keys, Click, Typed, Unknown}) {
        SCOPED_TRACE(std::string(InCell ? "cell " : "combo ") + Field + " " + WayNames[W]);
        R.Conn->executeDirect("UPDATE " + R.Schema + ".t SET den = '20', qty = 20");
        R.Table->close();
        R.Table->open();
        // The grid's columns follow the reopened table: the coded lines are given to the new ones.
        for (const char* F : {"DEN", "QTY"}) {
          kvz::TKalvDBColumn* C = R.Grid->GetColumnByFieldName(F);
          ASSERT_NE(C, nullptr);
          C->pickList().clear();
          for (const char* L : Lines) C->pickList().add(L);
          C->SetButtonStyle(kvz::cbsComboEdit);
          C->SetTranslateValue(true);
        }
        Combo->setDataField(InCell ? "" : Field);
        t::pump(2);
        Host.shown.clear();
        if (InCell) {
          TypeIntoCell(R, Field, "");
          auto* E = dynamic_cast<ui::InplaceEditList*>(R.Grid->inplaceEditor());
          ASSERT_NE(E, nullptr);
          if (W == Keys) {
            t::key(*E, ui::VK_DOWN, ui::ssAlt);
            t::pump(2);
            ASSERT_TRUE(E->listVisible());
            t::key(*E, ui::VK_DOWN);
            t::key(*E, ui::VK_RETURN);
          } else if (W == Click) {
            t::click(*E, {E->clientWidth() - 4, E->clientHeight() / 2});
            t::pump(2);
            ui::ListBox* L = OpenCellList(R);
            ASSERT_NE(L, nullptr);
            t::click(*L, L->itemRect(2).center());
          } else {
            E->selectAll();
            for (char Ch : std::string(W == Typed ? "Est" : "40")) {
              t::typeText(R.Focused(), std::string(1, Ch));
              t::pump(1);
            }
          }
        } else {
          ASSERT_EQ(Combo->comboText(), "Sud");
          t::click(*Combo, {6, 8});
          t::pump(2);
          ASSERT_EQ(&R.Focused(), Combo);
          if (W == Keys) {
            t::key(*Combo, ui::VK_DOWN, ui::ssAlt);
            t::pump(2);
            ASSERT_TRUE(Combo->droppedDown());
            t::key(*Combo, ui::VK_DOWN);
            t::pump(1);
            t::key(*Combo, ui::VK_RETURN);
          } else if (W == Click) {
            t::click(*Combo, Combo->buttonRect().center());
            t::pump(2);
            ASSERT_TRUE(Combo->droppedDown());
            ASSERT_TRUE(t::clickOpenListItem(2));
          } else {
            t::key(*Combo, ui::VK_END);
            t::key(*Combo, ui::VK_HOME, ui::ssShift);
            for (char Ch : std::string(W == Typed ? "Est" : "40")) {
              t::typeText(*Combo, std::string(1, Ch));
              t::pump(1);
            }
          }
        }
        t::pump(2);
        // Away by a click on the record's edit, then the record saved.
        t::click(*R.Name, {4, 8});
        t::pump(2);
        t::click(*R.SaveBar, t::centre(*R.SaveBar));
        t::pump(2);
        const std::string Held = R.Stored(pf::rtl::lowerCase(Field));
        if (W == Unknown) {
          EXPECT_EQ(Held, "20");
          ASSERT_EQ(Host.shown.size(), 1u) << ::testing::PrintToString(Host.shown);
          EXPECT_NE(Host.shown[0].find("'40'"), std::string::npos) << Host.shown[0];
        } else {
          EXPECT_EQ(Held, "30");
          EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
        }
        if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
      }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

}  // namespace
