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
#include "test_output.h"
#include "pf/ui/graphics.h"
#include "pf/ui/testing.h"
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
      if (!Host.shown.empty()) { EXPECT_NE(Host.shown[0].find(Text), std::string::npos) << Host.shown[0]; }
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

// Types a text character by character (letters with diacritics whole), the loop run between them.
void TypeKeys(ui::WinControl& Into, const std::string& Text) {
  for (std::size_t i = 0; i < Text.size();) {
    const std::size_t From = i;
    pf::rtl::utf8::next(Text, i);
    t::typeText(Into, Text.substr(From, i - From));
    t::pump(1);
  }
}

// A grid over a table of coded columns of every kind the server gives a code column (varchar, text, char(1),
// char(3), smallint, integer, bigint, numeric), a boolean and a date, with two coded combos beside it, one editable, one a list only.
struct CodedColumns {
  entry_pg::ServerRecordForm& R;
  kvz::TKalvDBActiveCombo* Drop = nullptr;
  kvz::TKalvDBActiveCombo* List = nullptr;
  explicit CodedColumns(entry_pg::ServerRecordForm& Form) : R(Form) {
    R.Conn->executeDirect("ALTER TABLE " + R.Schema +
                          ".t ADD COLUMN vc varchar(40), ADD COLUMN tx text, ADD COLUMN c1 char(1), ADD COLUMN c3 "
                          "char(3), ADD COLUMN i2 smallint, ADD COLUMN i4 integer, ADD COLUMN i8 bigint, ADD COLUMN "
                          "nm numeric(6), ADD COLUMN bl boolean");
    R.Table->close();
    R.Table->setSql("SELECT cod, name, vc, tx, c1, c3, i2, i4, i8, nm, bl, zi FROM " + R.Schema + ".t ORDER BY cod");
    R.Table->open();
    auto Make = [&](int Top, ui::ComboBoxStyle Style) {
      auto* C = new kvz::TKalvDBActiveCombo(R.Form.get());
      C->setParent(R.Form.get());
      C->setBounds(400, Top, 200, 21);
      C->setDataSource(R.Source);
      C->setStyle(Style);
      return C;
    };
    Drop = Make(180, ui::csDropDown);
    List = Make(215, ui::csDropDownList);
  }
  // The coded lines on the grid's column of the field (its columns are made again when the table reopens) and on
  // both combos, bound to the field.
  void Show(const std::string& Field, const std::vector<std::string>& Lines) {
    R.Table->close();
    R.Table->open();
    // Every column in sight, the coded one wide enough for its longest label.
    for (int i = 0; i < R.Grid->Columns().count(); ++i) R.Grid->Column(i)->setWidth(60);
    kvz::TKalvDBColumn* C = R.Grid->GetColumnByFieldName(Field);
    ASSERT_NE(C, nullptr);
    C->setWidth(160);
    C->pickList().clear();
    for (const std::string& L : Lines) C->pickList().add(L);
    C->SetButtonStyle(kvz::cbsComboEdit);
    C->SetTranslateValue(true);
    for (kvz::TKalvDBActiveCombo* Box : {Drop, List}) {
      Box->SetTranslateValue(false);
      Box->items().clear();
      Box->OrigItems().clear();
      for (const std::string& L : Lines) Box->items().add(L);
      Box->SetTranslateValue(true);
      Box->setDataField(Field);
    }
    t::pump(2);
  }
  // What the user sees for the field: the grid's cell in its editor, the two combos.
  std::vector<std::string> Seen(const std::string& Field) {
    std::vector<std::string> Texts;
    TypeIntoCell(R, Field, "");
    ui::InplaceEdit* E = R.Grid->inplaceEditor();
    Texts.push_back(E && E->visible() ? E->text() : std::string("(no editor)"));
    Texts.push_back(Drop->text());
    Texts.push_back(List->comboText());
    for (std::string& T : Texts) T = pf::rtl::trim(T);
    return Texts;
  }
};

enum ChoicePlace { Cell, Drop, List };
enum ChoiceWay { Keys, Click, Typed, Pasted, Unknown, Blank };

// A choice made in the grid's cell of Field or in a combo, which show Shown first: the list opened by Alt+Down and
// Move pressed in it, a click on its line Line, or Entered typed, pasted or erased; then away by a click on the
// record's edit, and the record saved.
void Choose(entry_pg::ServerRecordForm& R, CodedColumns& Coded, ChoicePlace P, ChoiceWay W, const std::string& Field,
            const std::string& Shown, const std::string& Entered, int Line, int Move) {
  if (P == Cell) {
    TypeIntoCell(R, Field, "");
    auto* E = dynamic_cast<ui::InplaceEditList*>(R.Grid->inplaceEditor());
    ASSERT_NE(E, nullptr);
    ASSERT_EQ(pf::rtl::trim(E->text()), Shown);
    if (W == Keys) {
      t::key(*E, ui::VK_DOWN, ui::ssAlt);
      t::pump(2);
      ASSERT_TRUE(E->listVisible());
      t::key(*E, Move);
      t::key(*E, ui::VK_RETURN);
    } else if (W == Click) {
      t::click(*E, {E->clientWidth() - 4, E->clientHeight() / 2});
      t::pump(2);
      ui::ListBox* L = OpenCellList(R);
      ASSERT_NE(L, nullptr);
      t::click(*L, L->itemRect(Line).center());
    } else {
      E->selectAll();
      if (W == Pasted) {
        ui::clipboard().setAsText(Entered);
        t::key(R.Focused(), 'V', ui::ssCtrl);
      } else if (W == Blank) {
        t::key(R.Focused(), ui::VK_DELETE);
      } else {
        TypeKeys(R.Focused(), Entered);
      }
      t::pump(1);
      ASSERT_EQ(E->text(), Entered);  // the text whole, whatever the column's kind and size
    }
  } else {
    kvz::TKalvDBActiveCombo* Box = P == Drop ? Coded.Drop : Coded.List;
    ASSERT_EQ(pf::rtl::trim(Box->comboText()), Shown);
    t::click(*Box, {6, 8});
    t::pump(2);
    ASSERT_EQ(&R.Focused(), Box);
    if (W == Keys) {
      t::key(*Box, ui::VK_DOWN, ui::ssAlt);
      t::pump(2);
      ASSERT_TRUE(Box->droppedDown());
      t::key(*Box, Move);
      t::pump(1);
      t::key(*Box, ui::VK_RETURN);
    } else if (W == Click) {
      if (Box->droppedDown()) t::key(*Box, ui::VK_ESCAPE);
      t::click(*Box, Box->buttonRect().center());
      t::pump(2);
      ASSERT_TRUE(Box->droppedDown());
      ASSERT_TRUE(t::clickOpenListItem(Line));
    } else {
      t::key(*Box, ui::VK_END);
      t::key(*Box, ui::VK_HOME, ui::ssShift);
      if (W == Pasted) {
        ui::clipboard().setAsText(Entered);
        t::key(*Box, 'V', ui::ssCtrl);
      } else if (W == Blank) {
        t::key(*Box, ui::VK_DELETE);
      } else {
        TypeKeys(*Box, Entered);
      }
      t::pump(1);
      ASSERT_EQ(Box->text(), Entered);  // the text whole, whatever the column's kind and size
    }
  }
  t::pump(2);
  t::click(*R.Name, {4, 8});
  t::pump(2);
  t::click(*R.SaveBar, t::centre(*R.SaveBar));
  t::pump(2);
}

// Coded lines over every kind of code column (varchar, text, char(n), smallint, integer, bigint, numeric) holding
// the second line's code, with plain codes, zero-padded codes ("001==Arad"), codes and labels with blanks and
// labels with diacritics, in a grid column, an editable combo and a list-only combo: a line chosen by Alt+Down, Down
// and Enter or by a click in the list, or its label typed or pasted whole, reaches the server as the line's code
// (as written in a text column, its number in a numeric one) when the user clicks away and saves; a code the column
// cannot hold ("003" in char(1)) or a text no line shows is named once and the server keeps its value; a blank text
// stores null. Afterwards the grid's cell, its editor and both combos show the same text. Boolean and date columns
// the same ways: false, true or null on the server, or one message and the old value.
TEST(CellStorePg, ACodedChoiceReachesTheServerAsItsLinesCode) {
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_cell_coded");
  CodedColumns Coded(R);
  struct Codes {
    const char* Name;
    std::vector<std::string> Lines;
    std::vector<std::string> Code;   // of each line as a text column holds it
    std::vector<std::string> Label;  // of each line as the controls show it
  } CodeSets[] = {
      {"plain", {"1==Rosu", "2==Verde", "3==Albastru"}, {"1", "2", "3"}, {"Rosu", "Verde", "Albastru"}},
      {"zero-padded", {"001==Arad", "002==Bacău", "003==Cluj"}, {"001", "002", "003"}, {"Arad", "Bacău", "Cluj"}},
      {"blanks", {" 1 == Rosu inchis ", "2 == Verde ", " 3 ==  Albastru deschis"}, {"1", "2", "3"},
       {"Rosu inchis", "Verde", "Albastru deschis"}},
      {"diacritics", {"1==Sănătate", "2==Învățământ", "3==Știință și tehnică"}, {"1", "2", "3"},
       {"Sănătate", "Învățământ", "Știință și tehnică"}},
  };
  struct Column {
    const char* Field;
    bool Text;  // holds the code as written
    int Size;   // characters it holds; 0 no limit
  } Columns[] = {{"VC", true, 40}, {"TX", true, 0},  {"C1", true, 1},  {"C3", true, 3},
                 {"I2", false, 0}, {"I4", false, 0}, {"I8", false, 0}, {"NM", false, 0}};
  const char* PlaceNames[] = {"cell", "editable combo", "list combo"};
  const char* WayNames[] = {"keys", "click", "typed", "pasted", "unknown", "blank"};
  for (const Column& Col : Columns)
    for (const Codes& Set : CodeSets)
      for (ChoicePlace P : {Cell, Drop, List})
        for (ChoiceWay W : {Keys, Click, Typed, Pasted, Unknown, Blank}) {
          if (P == List && W != Keys && W != Click) continue;  // a list-only combo takes no typed text
          SCOPED_TRACE(std::string(Col.Field) + " " + Set.Name + " " + PlaceNames[P] + " " + WayNames[W]);
          auto AsHeld = [&](int Line) {
            const std::string& Code = Set.Code[Line];
            return Col.Text && (Col.Size == 0 || static_cast<int>(Code.size()) <= Col.Size) ? Code
                                                                                          : std::to_string(Line + 1);
          };
          const std::string Field = pf::rtl::lowerCase(Col.Field);
          R.Conn->executeDirect("UPDATE " + R.Schema + ".t SET " + Field + " = '" + AsHeld(1) + "'");
          Coded.Show(Col.Field, Set.Lines);
          Host.shown.clear();
          const std::string Label = Set.Label[2];
          const std::string Entered = W == Unknown ? "Mov" : W == Blank ? "" : Label;
          Choose(R, Coded, P, W, Col.Field, Set.Label[1], Entered, 2, ui::VK_DOWN);
          if (::testing::Test::HasFatalFailure()) return;
          // A code longer than the column is refused as a text no line shows is.
          const bool Refused =
              W == Unknown || (W != Blank && Col.Text && Col.Size > 0 && static_cast<int>(Set.Code[2].size()) > Col.Size);
          const std::string Held = R.Stored("coalesce(" + Field + "::text, '(null)')");
          std::string Shown;
          if (Refused) {
            EXPECT_EQ(Held, AsHeld(1));
            ASSERT_EQ(Host.shown.size(), 1u) << ::testing::PrintToString(Host.shown);
            EXPECT_NE(Host.shown[0].find("'" + Entered + "'"), std::string::npos) << Host.shown[0];
            Shown = Set.Label[1];
          } else if (W == Blank) {
            EXPECT_EQ(Held, "(null)");
            EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
          } else {
            EXPECT_EQ(Held, Col.Text ? Set.Code[2] : "3");
            EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
            Shown = Label;
          }
          if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
          EXPECT_EQ(Coded.Seen(Col.Field), std::vector<std::string>(3, Shown));
          if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
        }
  // A boolean column shows the line whose code spells the value ("1", "t", "true"; "0", "f", "false"; any case),
  // wherever the line stands, and a plain line by its place (the first false, the second true): the other line chosen
  // by the keys or a click, or its label typed or pasted, reaches the server as that value; a blank text stores null;
  // a text no line shows is named once, in the program's language, and the server keeps its value. A date column
  // shows its dates: a line's text chosen, typed or pasted there is told once, the date kept; a date typed is stored.
  struct Choice {
    const char* Field;
    std::vector<std::string> Lines;
    std::vector<std::string> Label;  // of each line as the controls show it
    std::vector<bool> Truth;         // of each line of a boolean column
  } Choices[] = {
      {"BL", {"Inactiv", "Activ"}, {"Inactiv", "Activ"}, {false, true}},
      {"BL", {"0==Inactiv", "1==Activ"}, {"Inactiv", "Activ"}, {false, true}},
      {"BL", {" Închis ", "Deschis"}, {"Închis", "Deschis"}, {false, true}},
      {"BL", {"1==Plătit", "0==Neplătit"}, {"Plătit", "Neplătit"}, {true, false}},
      {"BL", {"true==Da", "false==Nu"}, {"Da", "Nu"}, {true, false}},
      {"BL", {" F == Închisă", "T == Deschisă"}, {"Închisă", "Deschisă"}, {false, true}},
      {"ZI", {"01.01.2024==Anul nou", "25.12.2024==Crăciun"}, {"Anul nou", "Crăciun"}, {}},
  };
  for (const Choice& Ch : Choices)
    for (const bool From : {false, true})
      for (ChoicePlace P : {Cell, Drop, List})
        for (ChoiceWay W : {Keys, Click, Typed, Pasted, Unknown, Blank}) {
          if (P == List && W != Keys && W != Click) continue;
          const bool Date = std::string(Ch.Field) == "ZI";
          if (Date && From) continue;
          SCOPED_TRACE(std::string(Ch.Field) + " " + Ch.Lines[0] + " from " + (From ? "true " : "false ") +
                       PlaceNames[P] + " " + WayNames[W]);
          const std::string Field = pf::rtl::lowerCase(Ch.Field);
          R.Conn->executeDirect("UPDATE " + R.Schema + ".t SET " + Field + " = " +
                                (Date ? "'2026-02-10'" : From ? "true" : "false"));
          const std::string Before = Date ? "2026-02-10" : From ? "true" : "false";
          Coded.Show(Ch.Field, Ch.Lines);
          Host.shown.clear();
          // The line of a value, and the line the choice goes to: the other one.
          auto LineOf = [&](bool V) { return Ch.Truth[0] == V ? 0 : 1; };
          const int Current = Date ? -1 : LineOf(From);
          const int Target = Date ? 1 : 1 - Current;
          const std::string TypedDate = "05.03.2024";
          const std::string Entered = W == Unknown ? "Mov" : W == Blank ? "" : Date && W == Typed ? TypedDate
                                                                                                 : Ch.Label[Target];
          const std::string Held = Date ? pf::rtl::trim(R.Table->fieldByName("ZI").displayText()) : Ch.Label[Current];
          // Over a date no line is current: the first Down takes the first line, one choice.
          const int Move = Target > Current ? ui::VK_DOWN : ui::VK_UP;
          Choose(R, Coded, P, W, Ch.Field, Date && P == List ? std::string() : Held, Entered, Target, Move);
          if (::testing::Test::HasFatalFailure()) return;
          const bool Refused = W == Unknown || (Date && W != Blank && W != Typed);
          const std::string Stored =
              R.Stored("coalesce(" + (Date ? "to_char(zi, 'YYYY-MM-DD')" : Field + "::text") + ", '(null)')");
          if (Refused) {
            EXPECT_EQ(Stored, Before);
            ASSERT_EQ(Host.shown.size(), 1u) << ::testing::PrintToString(Host.shown);
            // Told in the program's words, naming what was entered.
            const std::string Told = Host.shown[0];
            EXPECT_EQ(Told.find(" is not a valid "), std::string::npos) << Told;
            // (A grid's date cell says only that the date is wrong.)
            if (W == Unknown && !(Date && P == Cell)) { EXPECT_NE(Told.find("'" + Entered + "'"), std::string::npos) << Told; }
          } else {
            EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
            EXPECT_EQ(Stored, W == Blank ? "(null)" : Date ? "2024-03-05" : Ch.Truth[Target] ? "true" : "false");
          }
          if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
          std::vector<std::string> Seen = Coded.Seen(Ch.Field);
          if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
          const pf::db::Field& F = R.Table->fieldByName(Ch.Field);
          const std::string Now = F.isNull() ? "" : Date ? pf::rtl::trim(F.displayText()) : Ch.Label[LineOf(F.asBoolean())];
          // The cell as the grid paints it and copies it (Ctrl+C from the grid).
          if (R.Grid->inplaceEditor() && R.Grid->inplaceEditor()->visible()) t::key(R.Focused(), ui::VK_ESCAPE);
          ui::clipboard().setAsText("-");
          if (R.Grid->canFocus()) R.Grid->setFocus();
          t::key(*R.Grid, 'C', ui::ssCtrl);
          t::pump();
          Seen.push_back(pf::rtl::trim(ui::clipboard().asText()));
          // A list-only combo over dates shows no line for a date.
          EXPECT_EQ(Seen, (std::vector<std::string>{Now, Now, Date ? std::string() : Now, Now}));
        }
  // A picture of the grid over a boolean column of coded lines in another order, for a person to look at.
  R.Conn->executeDirect("UPDATE " + R.Schema + ".t SET bl = (cod = 1)");
  Coded.Show("BL", {"1==Plătit", "0==Neplătit"});
  if (R.Table->state() != pf::db::dsBrowse) R.Table->cancel();
  R.Grid->invalidate();
  t::pump();
  const std::unique_ptr<ui::Bitmap> Shot = t::renderToBitmap(*R.Grid);
  ASSERT_NE(Shot, nullptr);
  EXPECT_TRUE(t::savePng(*Shot, kvz::testing::testOutputDir("grid") + "/grid_coded_boolean.png"));
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A coded column over rows of zero-padded codes, written padded or not, and rows whose text no line shows (an empty
// text, a word, null): scrolled onto with the keys, the grid's cell (copied with Ctrl+C) and the editable combo show
// the line's text or the row's own text, and nobody is told anything.
TEST(CellStorePg, ACodedComboShowsTheRowsOwnTextWhereNoLineShowsIt) {
  KVZ_REQUIRE_PG(srv);
  kvz::testing::AnsweringMessageHost Host;
  SetKalvMessageHost(&Host);
  entry_pg::ServerRecordForm R(srv, "kvz_cell_coded_rows");
  CodedColumns Coded(R);
  R.Conn->executeDirect("INSERT INTO " + R.Schema + ".t (cod, name) VALUES (3, 'nume 3'), (4, 'nume 4'), (5, 'nume 5')");
  R.Conn->executeDirect("UPDATE " + R.Schema +
                        ".t SET vc = CASE cod WHEN 1 THEN '003' WHEN 2 THEN '3' WHEN 3 THEN '' WHEN 4 THEN 'Mov' END");
  Coded.Show("VC", {"001==Arad", "002==Bacău", "003==Cluj"});
  Host.shown.clear();
  // The grid takes the focus by a click on the row's indicator, the keys walk to the coded cell.
  ASSERT_TRUE(R.Grid->dbOptions() & ui::dgIndicator);
  t::click(*R.Grid, R.Grid->cellRect(0, R.Grid->row()).center());
  t::pump(2);
  t::key(*R.Grid, ui::VK_HOME);
  for (int i = 0; i < R.Grid->GetColumnByFieldName("VC")->index(); ++i) t::key(*R.Grid, ui::VK_RIGHT);
  t::pump(1);
  ASSERT_EQ(R.Grid->selectedField(), R.Table->findField("VC"));
  const char* Rows[] = {"Cluj", "Cluj", "", "Mov", " "};
  for (int Row = 0; Row < 5; ++Row) {
    SCOPED_TRACE(Row + 1);
    if (Row > 0) {
      t::key(*R.Grid, ui::VK_DOWN);
      t::pump(2);
    }
    ASSERT_EQ(R.Table->recNo(), Row + 1);
    ui::clipboard().setAsText("-");
    t::key(*R.Grid, 'C', ui::ssCtrl);
    EXPECT_EQ(ui::clipboard().asText(), Rows[Row]);
    EXPECT_EQ(Coded.Drop->text(), Rows[Row]);
  }
  EXPECT_TRUE(Host.shown.empty()) << Host.shown.front();
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

}  // namespace
