// The filter row over a grid: wiring and layout, the filtering run in its order, the local record filter, the
// WHERE text across columns, the set/clear/query operations, the condition dialog and renders.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "answering_message_host.h"
#include "decimal_point_settings.h"
#include "data/KalvDBCtrlUtils.h"
#include "forms/KalvActives.h"
#include "grid/KalvEditMiniFilter.h"
#include "grid_fixture.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "program_message_host.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

struct FilterFixture : gridfx::Fixture {
  TKalvStringGrid* row = nullptr;
  explicit FilterFixture(int rows = 200) : gridfx::Fixture(rows, pf::db::ftInteger, true) {
    row = AddFilterRow();
    row->setColor(0xE8F4FF);
    grid->SetUseFilter(true);
    grid->SetFilterGrid(row);
    grid->InitFilter();
    grid->Column(0)->DataType = fkNumber;  // KEY
    grid->Column(1)->DataType = fkText;    // NAME
    grid->Column(2)->DataType = fkNumber;  // AMOUNT
    grid->Column(3)->DataType = fkText;    // CITY
    ui::test::pump(10);
  }
  int Count() {
    int n = 0;
    for (table.first(); !table.eof(); table.next()) ++n;
    table.first();
    return n;
  }
  void Cell(int gridColumn, const std::string& text) { row->setCells(gridColumn + 1, 0, text); }
};

TEST(FilterRow, LayoutFollowsTheGridColumns) {
  FilterFixture f;
  EXPECT_EQ(f.grid->GFilterStartCol(), 0);
  EXPECT_EQ(f.row->colCount(), 1 + f.grid->Columns().count());
  for (int i = 0; i < f.grid->Columns().count(); ++i) EXPECT_EQ(f.row->colWidths(i + 1), f.grid->Column(i)->width());
  EXPECT_EQ(f.row->colWidths(0), f.grid->FilterIndicatorWidth());
  f.grid->Column(1)->setVisible(false);
  f.grid->ResizeFilterColumns();
  EXPECT_EQ(f.row->colCount(), f.grid->Columns().count());
  EXPECT_EQ(f.grid->FilterCellColumn(2), 2);  // CITY's cell is now the second
  EXPECT_EQ(f.grid->FilterCellColumn(0), -1);
  EXPECT_EQ(f.row->popupMenu(), f.grid->FilterPopupMenu());
}

// The caption of the filter: a column's part loses its opening blank, a raw condition keeps its "@" mark.
TEST(FilterRow, TheCaptionKeepsTheMarkOfARawCondition) {
  struct Case {
    const char* cell;
    const char* starts;
  } cases[] = {{"@KEY>5", "@11 $1KEY>5"}, {"<50", "$5@9 "}};
  FilterFixture f;
  for (const Case& c : cases) {
    f.grid->ClearFilterCells(0);
    f.Cell(0, c.cell);
    f.grid->ComposeFilter(false);
    EXPECT_EQ(f.grid->FilterCaption.rfind(c.starts, 0), 0u) << f.grid->FilterCaption;
  }
}

TEST(FilterRow, LocalFilterKeepsMatchingRowsAndClears) {
  FilterFixture f;
  std::vector<std::string> seen;
  f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { seen.push_back(w); };
  f.Cell(3, "cluj");
  f.Cell(0, "<50");
  f.grid->DoFiltrate();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "(KEY is not null and (COALESCE(KEY,0)<50))and(CITY is not null and (UPPER(CITY) like '%CLUJ%'))");
  EXPECT_EQ(f.Count(), 7);  // keys 7, 14 .. 49
  EXPECT_TRUE(f.grid->IsFieldInFilterList("city"));
  EXPECT_FALSE(f.grid->IsFieldInFilterList("NAME"));
  f.grid->CalcelAllFilters();
  EXPECT_EQ(seen.back(), "");
  EXPECT_EQ(f.Count(), 200);
  EXPECT_EQ(f.grid->ActiveFilterList(), nullptr);
}

TEST(FilterRow, ServerFilteringRunsTheEventAndSkipsTheLocalFilter) {
  FilterFixture f;
  std::vector<std::string> order;
  f.grid->OnDoFiltrare = [&](pf::rtl::Component* g, bool& handled) {
    order.push_back("event");
    handled = true;
    order.push_back("where=" + static_cast<TKalvDBCustomGrid*>(g)->ComposeFilter(false));
  };
  f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { order.push_back("created=" + w); };
  f.Cell(1, "name 1");
  f.grid->DoFiltrate();
  EXPECT_EQ(order, (std::vector<std::string>{"event", "where=(NAME is not null and (UPPER(NAME) like '%NAME 1%'))",
                                             "created="}));
  EXPECT_EQ(f.Count(), 200);
  EXPECT_NE(f.grid->FilterCaption.find("'contine NAME 1"), std::string::npos);
}

TEST(FilterRow, SetAndQueryCells) {
  FilterFixture f;
  f.grid->SetColFilterValue("city", "arad");
  EXPECT_EQ(f.row->cells(4, 0), "arad");
  f.Cell(1, "keep");
  f.grid->SetFilterByFieldName("NAME", "x", true);
  EXPECT_EQ(f.row->cells(4, 0), "arad");
  EXPECT_EQ(f.row->cells(2, 0), "x");
  EXPECT_EQ(f.row->col(), 2);
  f.grid->SetFilterByFieldName("CITY", "DEVA", false);
  EXPECT_EQ(f.row->cells(2, 0), "");
  EXPECT_EQ(f.Count(), 28);
  f.grid->Column(1)->IsFiltered = false;
  f.Cell(1, "name 5");
  EXPECT_EQ(f.grid->ComposeFilter(true), "(CITY is not null and (UPPER(CITY) like '%DEVA%'))");
  EXPECT_EQ(f.row->cells(2, 0), "");  // a column that may not be filtered loses its cell
}

TEST(FilterRow, KeysOfTheFilterRow) {
  FilterFixture f;
  // The filter row as the list forms make it: its cells always edited in place.
  f.row->setOptions(ui::goFixedVertLine | ui::goVertLine | ui::goEditing | ui::goAlwaysShowEditor | ui::goTabs);
  std::vector<std::string> where;
  f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { where.push_back(w); };
  // A click into a cell, then keys where the focus is (the cell's editor).
  auto clickCell = [&](int c) { ui::test::click(*f.row, f.row->cellRect(c, 0).center()); };
  auto type = [&](const std::string& text) {
    for (char ch : text) ui::test::typeText(*f.form->activeControl(), std::string(1, ch));
  };
  auto cellText = [&] {
    ui::InplaceEdit* e = f.row->inplaceEditor();
    return e && e->visible() ? e->text() : f.row->cells(f.row->col(), 0);
  };
  // KEY, a number column: a letter is refused, "=" is taken only as the first character.
  clickCell(1);
  ASSERT_EQ(f.row->col(), 1);
  type("a=7=");
  EXPECT_EQ(cellText(), "=7");
  ui::test::key(*f.form->activeControl(), ui::VK_ESCAPE);
  EXPECT_EQ(f.row->cells(1, 0), "");
  // NAME, made not filterable: nothing is typed.
  f.grid->Column(1)->IsFiltered = false;
  clickCell(2);
  type("b");
  EXPECT_EQ(cellText(), "");
  // CITY: "cluj" and one Enter filter the rows.
  clickCell(4);
  type("cluj");
  ui::test::key(*f.form->activeControl(), ui::VK_RETURN);
  ASSERT_EQ(where.size(), 1u);
  EXPECT_EQ(where[0], "(CITY is not null and (UPPER(CITY) like '%CLUJ%'))");
  EXPECT_EQ(f.row->cells(4, 0), "cluj");
  const int shown = f.Count();
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 200);
}

// As a user filters: a click in the filter cell of a column, the text typed, Enter pressed once.
TEST(FilterRow, TextTypedInACellAndOneEnterFilter) {
  FilterFixture f;
  f.grid->InitConfig("FrmTest", "DOC", "?");  // as the form prepares its grid
  int oradea = 0;
  for (f.table.first(); !f.table.eof(); f.table.next()) oradea += f.table.fieldByName("CITY").asString() == "Oradea";
  f.table.first();
  const pf::rtl::Rect cell = f.row->cellRect(4, 0);  // CITY
  ui::test::click(*f.row, {cell.left + 5, cell.top + cell.height() / 2});
  ui::test::pump(2);
  ui::InplaceEdit* e = f.row->inplaceEditor();
  ASSERT_TRUE(e && e->visible());
  ui::test::typeText(*e, "orad");
  ui::test::key(*e, ui::VK_RETURN);
  ui::test::pump(2);
  EXPECT_EQ(f.row->cells(4, 0), "orad");
  EXPECT_EQ(f.Count(), oradea);
}

// In a number cell letters are refused, a point is the decimal comma, and "=" is taken only where a term of "&" or
// ";" starts or after the term's "!", "<" or ">".
TEST(FilterRow, ANumberCellTakesOnlyWhatANumberConditionUses) {
  // rows: what Enter keeps of KEY 1..200 (-1: not counted here).
  struct Case {
    std::string typed, kept;
    int rows;
  } cases[] = {{"a=1=", "=1", 1},          {"<=5x", "<=5", 5},        {"!=3", "!=3", 199}, {"7=", "7", 38},
               {">=10", ">=10", 191},      {"20.5", "20,5", 0},       {">=2&<=4", ">=2&<=4", 3},
               {";<=4", ";<=4", -1},       {"1;=5", "1;=5", 120},     {"2&4=", "2&4", 4},  {"<2&!=3", "<2&!=3", 1}};
  FilterFixture f;
  f.grid->InitConfig("FrmTest", "DOC", "?");
  const pf::rtl::Rect cell = f.row->cellRect(1, 0);  // KEY
  for (const Case& c : cases) {
    f.row->setCells(1, 0, "");
    ui::test::click(*f.row, {cell.left + 5, cell.top + cell.height() / 2});
    ui::test::pump(2);
    ui::InplaceEdit* e = f.row->inplaceEditor();
    ASSERT_TRUE(e && e->visible());
    e->setText("");
    for (char ch : c.typed) {
      ui::test::typeText(*e, std::string(1, ch));
      ui::test::pump(1);
    }
    EXPECT_EQ(e->text(), c.kept) << c.typed;
    ui::test::key(*e, ui::VK_RETURN);
    ui::test::pump(2);
    if (c.rows >= 0) {
      EXPECT_EQ(f.Count(), c.rows) << c.typed;
    }
  }
}

// A number typed with either separator under either setting reaches the cell as typed and is read as a pasted one
// is: under decimal-point settings "<10,5" is refused with its message and keeps no rows back, never read as 105.
TEST(FilterRow, ATypedNumberIsReadWhateverItsSeparator) {
  struct Case {
    bool point;  // decimal-point settings
    const char* typed;
    const char* kept;
    int rows;             // of KEY 1..200
    const char* message;  // nullptr: none
  } cases[] = {
      {false, "<10,5", "<10,5", 10, nullptr},  {false, "<10.5", "<10,5", 10, nullptr},
      {true, "<10.5", "<10.5", 10, nullptr},   {true, "<10,5", "<10,5", 200, "Eroare in conditia 10,5!"},
      {true, "<1,000", "<1,000", 200, nullptr}, {true, "2,5/4", "2,5/4", 200, "Eroare in conditia 2,5!"},
  };
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.point ? " (decimal point)" : ""));
    std::optional<kvz::testing::DecimalPointSettings> settings;
    if (c.point) settings.emplace();
    FilterFixture f;
    f.grid->InitConfig("FrmTest", "DOC", "?");
    host.shown.clear();
    ui::test::click(*f.row, f.row->cellRect(1, 0).center());  // KEY
    ui::test::pump(2);
    for (char ch : std::string(c.typed)) {
      ui::test::typeText(*f.form->activeControl(), std::string(1, ch));
      ui::test::pump(1);
    }
    EXPECT_EQ(f.row->inplaceEditor()->text(), c.kept);
    ui::test::key(*f.form->activeControl(), ui::VK_RETURN);
    ui::test::pump(2);
    EXPECT_EQ(f.Count(), c.rows);
    if (c.message)
      EXPECT_EQ(host.shown, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(host.shown.empty()) << host.shown.front();
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// A column that shows its codes through a pick list: the text typed into its filter cell keeps, locally, the rows
// the grid shows with that line, and the server's condition asks for the same code, however the rows spell it.
TEST(FilterRow, APickListCellKeepsTheRowsShownWithItsLine) {
  struct Case {
    const char* lines;
    const char* typed;
    int key;  // the one KEY of 1..200 kept
    const char* shown;
  } cases[] = {{"Cluj\nIasi\nBrasov", "ias", 2, "Iasi"},
               {"Cluj\nIasi\nBrasov", "=cluj", 1, "Cluj"},
               {"3==Brasov\n1==Cluj\n2==Iasi", "bra", 3, "Brasov"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FilterFixture f;
    f.grid->InitConfig("FrmTest", "DOC", "?");
    TKalvDBColumn* col = f.grid->Column(0);  // KEY
    col->DataType = fkText;
    col->pickList().setText(c.lines);
    col->SetTranslateValue(true);
    std::string where;
    f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { where = w; };
    ui::test::click(*f.row, f.row->cellRect(1, 0).center());
    for (char ch : std::string(c.typed)) ui::test::typeText(*f.form->activeControl(), std::string(1, ch));
    ui::test::key(*f.form->activeControl(), ui::VK_RETURN);
    ui::test::pump(2);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_EQ(f.key(), c.key);
    std::string shown;
    FieldValueToText(&f.table.fieldByName("KEY"), shown, &col->pickList());
    EXPECT_EQ(shown, c.shown);
    // the line's code as written, or the number that shows it
    const std::string code = std::to_string(c.key);
    EXPECT_EQ(where.rfind("(KEY is not null and (", 0), 0u) << where;
    EXPECT_TRUE(where.find("='" + code + "'") != std::string::npos || where.find(" IN (" + code + ")") != std::string::npos)
        << where;
  }
}

// A cell led by ";" joins its column with OR to the columns before it, as its SQL condition does (AND binds before
// OR): alone it keeps the rows its condition keeps, after another column's cell it adds its rows to those.
TEST(FilterRow, ALeadingSemicolonJoinsItsColumnWithOr) {
  struct Case {
    const char* key;   // typed first into KEY
    const char* city;  // then typed into CITY, "" for none
    std::string where;
  } cases[] = {
      {";<=4", "", "(KEY is not null and (COALESCE(KEY,0)<=4))"},
      {"<=4", ";cluj",
       "(KEY is not null and (COALESCE(KEY,0)<=4))or(CITY is not null and (UPPER(CITY) like '%CLUJ%'))"},
      {"<=4", "cluj",
       "(KEY is not null and (COALESCE(KEY,0)<=4))and(CITY is not null and (UPPER(CITY) like '%CLUJ%'))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.city);
    FilterFixture f;
    f.grid->InitConfig("FrmTest", "DOC", "?");
    std::set<int> kept;
    for (f.table.first(); !f.table.eof(); f.table.next()) {
      const int key = f.table.fieldByName("KEY").asInteger();
      const bool cluj = pf::rtl::ansiUpperCase(f.table.fieldByName("CITY").asString()).find("CLUJ") != std::string::npos;
      const bool low = key <= 4;
      if (*c.city == 0 ? low : *c.city == ';' ? (low || cluj) : (low && cluj)) kept.insert(key);
    }
    std::string where;
    f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { where = w; };
    auto type = [&](int cell, const std::string& text) {
      ui::test::click(*f.row, f.row->cellRect(cell, 0).center());
      for (char ch : text) ui::test::typeText(*f.form->activeControl(), std::string(1, ch));
      ui::test::key(*f.form->activeControl(), ui::VK_RETURN);
    };
    type(1, c.key);
    if (*c.city) type(4, c.city);
    EXPECT_EQ(where, c.where);
    std::set<int> got;
    for (f.table.first(); !f.table.eof(); f.table.next()) got.insert(f.table.fieldByName("KEY").asInteger());
    EXPECT_EQ(got, kept);
  }
}

// A number pasted into a number cell (no key turned its "." into the decimal comma) filters by the value the
// number reader reads, locally and in the server's condition alike; a term that does not read is refused with a
// message and keeps no rows back.
TEST(FilterRow, APastedNumberFiltersByTheValueRead) {
  struct Case {
    const char* pasted;
    int rows;             // of AMOUNT 3,25 6,25 ... 600,25
    const char* where;    // the server's condition
    const char* message;  // nullptr: none
  } cases[] = {
      {"<12.5", 4, "(AMOUNT is not null and (COALESCE(AMOUNT,0)<12.5))", nullptr},
      {"3.25/9.25", 3, "(AMOUNT is not null and (AMOUNT BETWEEN 3.25 AND 9.25))", nullptr},
      {"=12.2500", 1, "(AMOUNT is not null and (AMOUNT=12.25))", nullptr},
      {"12.25", 2, "(AMOUNT is not null and (AMOUNT LIKE '%12.25%'))", nullptr},
      {">=1.234,5", 0, "(AMOUNT is not null and (COALESCE(AMOUNT,0)>=1234.5))", nullptr},
      {"20,5,3", 200, "", "Eroare in conditia 20,5,3!"},
      {"<20.5.3", 200, "", "Eroare in conditia 20.5.3!"},
  };
  FilterFixture f;
  f.grid->InitConfig("FrmTest", "DOC", "?");
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  std::vector<std::string> where;
  f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) { where.push_back(w); };
  const pf::rtl::Rect cell = f.row->cellRect(3, 0);  // AMOUNT
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    host.shown.clear();
    where.clear();
    f.row->setCells(3, 0, "");
    ui::test::click(*f.row, cell.center());
    ui::test::pump(2);
    ui::InplaceEdit* e = f.row->inplaceEditor();
    ASSERT_TRUE(e && e->visible());
    e->selectAll();
    ui::clipboard().setAsText(c.pasted);
    ui::test::key(*e, 'V', ui::ssCtrl);
    ui::test::pump(1);
    ui::test::key(*e, ui::VK_RETURN);
    ui::test::pump(2);
    EXPECT_EQ(f.row->cells(3, 0), c.pasted);
    EXPECT_EQ(f.Count(), c.rows);
    ASSERT_EQ(where.size(), 1u);
    EXPECT_EQ(where[0], c.where);
    if (c.message) {
      EXPECT_EQ(host.shown, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(host.shown.empty()) << host.shown.front();
    }
  }
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
}

// Keys typed into a number cell whose editor is closed (the user closed the next cell's editor with Esc and came
// back by Shift+Tab): the first key opens the editor and is its first character, whatever the editor held before;
// Enter filters by the new text alone.
TEST(FilterRow, TheFirstKeyTypedIntoAClosedCellIsItsFirstCharacter) {
  struct Case {
    std::string typed, kept;
    int rows;
  } cases[] = {{"=14", "=14", 1}, {"<=12", "<=12", 12}, {"7", "7", 38}, {"a>190", ">190", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FilterFixture f;
    f.grid->InitConfig("FrmTest", "DOC", "?");
    auto focused = [&]() -> ui::WinControl& { return *f.form->activeControl(); };
    ui::test::click(*f.row, f.row->cellRect(1, 0).center());  // KEY
    ui::test::typeText(focused(), "5");
    ui::test::key(focused(), ui::VK_RETURN);
    ASSERT_EQ(f.row->cells(1, 0), "5");
    ASSERT_EQ(f.Count(), 38);
    ui::test::click(*f.row, f.row->cellRect(2, 0).center());  // NAME, opened empty; Esc closes it
    ui::test::key(focused(), ui::VK_ESCAPE);
    ASSERT_EQ(&focused(), f.row);
    ui::test::key(focused(), ui::VK_TAB, ui::ssShift);
    ASSERT_EQ(f.row->col(), 1);
    ASSERT_FALSE(f.row->inplaceEditor()->visible());
    ASSERT_EQ(&focused(), f.row);
    for (char ch : c.typed) ui::test::typeText(focused(), std::string(1, ch));  // the first opens the editor
    EXPECT_EQ(f.row->inplaceEditor()->text(), c.kept);
    ui::test::key(focused(), ui::VK_RETURN);
    EXPECT_EQ(f.row->cells(1, 0), c.kept);
    EXPECT_EQ(f.Count(), c.rows);
  }
}

TEST(FilterRow, EmptyRowFiltersNothingAndStillReports) {
  FilterFixture f;
  int created = 0;
  f.grid->OnCreateFiltered = [&](pf::rtl::Component*, const std::string& w) {
    EXPECT_EQ(w, "");
    ++created;
  };
  f.grid->DoFiltrate();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(f.Count(), 200);
}

TEST(FilterRow, RenderWithConditions) {
  FilterFixture f;
  f.Cell(1, "name 1");
  f.Cell(2, "10/100");
  f.Cell(3, "!cluj");
  f.grid->DoFiltrate();
  ui::test::pump(10);
  auto bmp = ui::test::renderToBitmap(*f.form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/filter_row.png"));
}

// The condition dialog as a user works it: Alt+F1 in a filter cell, or a right click on it, opens it; the arrow keys
// choose its row, the values are typed where the focus is, Enter moves on and confirms, Esc leaves it. A script that
// did not get as far leaves the dialog as Esc does.
struct DialogScript {
  ui::Form& M;
  ~DialogScript() {
    if (M.modalResult() == ui::mrNone && ::testing::Test::HasFailure()) M.setModalResult(ui::mrCancel);
  }
  void Keys(std::initializer_list<int> Vks) {
    for (int vk : Vks) ui::test::key(*M.activeControl(), vk);
  }
  void Type(const std::string& Text) { ui::test::typeText(*M.activeControl(), Text); }
};

void OpenCellEditor(FilterFixture& f, int Cell) {
  ui::test::click(*f.row, f.row->cellRect(Cell, 0).center());
  ASSERT_EQ(f.form->activeControl(), f.row->inplaceEditor());
}

TEST(FilterDialog, BuildsTheCellFromTheChosenRow) {
  FilterFixture f;
  f.Cell(2, "5");
  OpenCellEditor(f, 3);  // AMOUNT
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& form) {
    DialogScript d{form};
    auto* dlg = dynamic_cast<TEditMiniFilterForm*>(&form);
    ASSERT_NE(dlg, nullptr);
    shown = true;
    EXPECT_EQ(dlg->ConditionCount(), 5);
    ASSERT_EQ(form.activeControl(), dlg->EEgal);
    d.Keys({ui::VK_DOWN, ui::VK_DOWN, ui::VK_DOWN, ui::VK_DOWN});  // "..in intervalul"
    ASSERT_EQ(form.activeControl(), dlg->EStart);
    d.Type("10");
    d.Keys({ui::VK_RETURN});
    ASSERT_EQ(form.activeControl(), dlg->EEnd);
    d.Type("20");
    auto bmp = ui::test::renderToBitmap(form);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/filter_condition_dialog.png");
    d.Keys({ui::VK_RETURN});
  });
  ui::test::key(*f.form->activeControl(), ui::VK_F1, ui::ssAlt);
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.row->cells(3, 0), "5;10/20");
  EXPECT_EQ(f.row->inplaceEditor()->text(), "5;10/20");
}

// "not null" chosen with no value gives "!?"; the same dialog opened again by a right click and left with Esc adds
// nothing; a yes/no column's dialog takes its row with Enter in its list.
TEST(FilterDialog, NotNullWithoutValueAndEscAddNothingMore) {
  FilterFixture f;
  OpenCellEditor(f, 1);  // KEY
  ui::test::onNextModal([](ui::Form& form) {
    DialogScript d{form};
    auto* dlg = dynamic_cast<TEditMiniFilterForm*>(&form);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->rgFiltruNull->ItemIndex(), 1);  // "not null"
    d.Keys({ui::VK_RETURN});
  });
  ui::test::key(*f.form->activeControl(), ui::VK_F1, ui::ssAlt);
  EXPECT_EQ(f.row->cells(1, 0), "!?");
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& form) {
    DialogScript d{form};
    shown = dynamic_cast<TEditMiniFilterForm*>(&form) != nullptr;
    d.Type("7");
    d.Keys({ui::VK_ESCAPE});
  });
  ui::test::click(*f.row, f.row->cellRect(1, 0).center(), ui::mbRight);
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.row->cells(1, 0), "!?");
  EXPECT_EQ(f.row->inplaceEditor()->text(), "!?");
  f.grid->Column(3)->DataType = fkYesNo;  // CITY
  OpenCellEditor(f, 4);
  ui::test::onNextModal([](ui::Form& form) {
    DialogScript d{form};
    auto* dlg = dynamic_cast<TEditMiniFilterForm*>(&form);
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(form.activeControl(), dlg->Pozitie);
    d.Keys({ui::VK_DOWN, ui::VK_RETURN});  // "..cu valoarea NU"
  });
  ui::test::key(*f.form->activeControl(), ui::VK_F1, ui::ssAlt);
  EXPECT_EQ(f.row->cells(4, 0), "n");
}

}  // namespace
