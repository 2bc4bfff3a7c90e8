// Editing in the grid: expressions, pick lists of code==text lines, refused stores, detail tables, keys and
// type-ahead, multi-select, copied rows, the sort cycle and read-only on an empty dataset.
#include <gtest/gtest.h>

#include <optional>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "decimal_point_settings.h"
#include "answering_message_host.h"
#include "number_entry_cases.h"
#include "grid_fixture.h"
#include "program_message_host.h"
#include "message_boxes.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

struct EditFixture : gridfx::Fixture {
  explicit EditFixture(int rows = 20, pf::db::FieldType keyType = pf::db::ftInteger)
      : gridfx::Fixture(rows, keyType, true) {
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    grid->setFocus();
    ui::test::pump(5);
  }
  ui::InplaceEdit* Edit(int column) {
    grid->setSelectedIndex(column);
    grid->setEditorMode(true);
    ui::test::pump(2);
    return grid->inplaceEditor();
  }
  // Types a text into the cell editor, key by key with the loop run between them, and presses the key.
  void Type(int column, const std::string& text, int vk) {
    ui::InplaceEdit* e = Edit(column);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    for (char ch : text) {
      ui::test::typeText(*e, std::string(1, ch));
      ui::test::pump(1);
    }
    if (vk) ui::test::key(*e, vk);
    ui::test::pump(2);
  }
  std::string Amount() { return table.fieldByName("AMOUNT").asString(); }
};

TEST(GridEditing, ExpressionsInANumericCell) {
  EditFixture f;
  f.Type(2, "12*3", 0);
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "36");
  f.table.next();
  f.Type(2, "10/3=", 0);
  EXPECT_EQ(f.grid->inplaceEditor()->text(), "3,33");
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "3,33");
  f.table.next();
  f.Type(2, "2*3.5", ui::VK_DOWN);
  f.table.prior();
  EXPECT_EQ(f.Amount(), "7");
  // A point typed in a decimal cell is its decimal comma, typed once.
  f.table.next();
  f.Type(2, "20.5", 0);
  EXPECT_EQ(f.grid->inplaceEditor()->text(), "20,5");
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "20,5");
  // A pasted point met no key: the expression reads it as the number it is.
  f.table.next();
  f.Type(2, "", 0);
  ui::clipboard().setAsText("2*12.5");
  ui::test::key(*f.grid->inplaceEditor(), 'V', ui::ssCtrl);
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "25");
}

namespace {

// A grid over one column of each number kind, editing on, whose messages a user would read.
struct NumberGrid {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource source;
  TKalvDBGrid* grid = nullptr;
  kvz::testing::AnsweringMessageHost host;

  NumberGrid() {
    table.fieldDefs().add("KEY", pf::db::ftInteger);
    table.fieldDefs().add("PRICE", pf::db::ftFloat);
    table.fieldDefs().add("CUR", pf::db::ftCurrency);
    table.fieldDefs().add("BCDV", pf::db::ftBCD, 4).precision = 18;
    table.fieldDefs().add("NUM", pf::db::ftFMTBcd, 4).precision = 18;
    table.fieldDefs().add("INT", pf::db::ftInteger);
    table.fieldDefs().add("BIG", pf::db::ftLargeint);
    table.createDataSet();
    for (int i = 1; i <= 3; ++i)
      table.appendRecord({i, 7.0, 7.0, pf::rtl::Decimal::fromString("7"), pf::rtl::Decimal::fromString("7"), 7,
                          std::int64_t(7)});
    table.first();
    source.setDataSet(&table);
    form->setBounds(0, 0, 600, 300);
    grid = new TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 560, 260);
    grid->setDataSource(&source);
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    form->show();
    ui::test::pump(5);
    SetKalvMessageHost(&host);
  }
  ~NumberGrid() {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    form.reset();
    ui::test::pump();
  }
  int Column(const std::string& field) {
    for (int i = 0; i < grid->Columns().count(); ++i)
      if (grid->Column(i)->fieldName() == field) return i;
    return -1;
  }
  ui::InplaceEdit* Open(const std::string& field) {
    grid->setFocus();
    grid->setSelectedIndex(Column(field));
    grid->setEditorMode(true);
    ui::test::pump(2);
    ui::InplaceEdit* e = grid->inplaceEditor();
    if (e) e->setFocus();
    return e;
  }
};

enum class Leave { Enter, Tab, Click };

}  // namespace

// A number pasted or typed into a cell of each number kind, integers and bigints included, is stored exactly as the
// number reader reads it, under both settings, however the user leaves the cell, and whether the cell is a plain
// one or a combo (its column has a list to choose from, and takes typing too); a text that does not read, or a
// fraction in an integer cell, is refused with a message naming it, and the cell shows the stored value again.
TEST(GridEditing, NumbersArriveInEveryNumberKindAsEntered) {
  NumberGrid g;
  for (const bool combo : {false, true}) {
  for (int i = 0; i < g.grid->Columns().count(); ++i) {
    TKalvDBColumn* column = g.grid->Column(i);
    column->pickList().clear();
    if (combo) {
      column->pickList().add("3");
      column->pickList().add("9");
    }
    column->SetButtonStyle(combo ? cbsComboEdit : cbsNone);
  }
  for (const bool point : {false, true}) {
    std::optional<kvz::testing::DecimalPointSettings> settings;
    if (point) settings.emplace();
    const auto& cases = point ? std::vector<numbercases::Case>(std::begin(numbercases::kPointCases),
                                                                std::end(numbercases::kPointCases))
                              : std::vector<numbercases::Case>(std::begin(numbercases::kCases),
                                                                std::end(numbercases::kCases));
  for (Leave how : {Leave::Enter, Leave::Tab, Leave::Click}) {
    for (const numbercases::Case& c : cases) {
      SCOPED_TRACE(std::string(combo ? "combo " : "") + (point ? "decimal point: " : "") + c.field + " " + c.input +
                   (c.paste ? " pasted" : " typed") +
                   (how == Leave::Enter ? " Enter" : how == Leave::Tab ? " Tab" : " click"));
      g.table.first();
      const std::string before = g.table.fieldByName(c.field).asString();
      g.host.shown.clear();
      ui::InplaceEdit* e = g.Open(c.field);
      ASSERT_NE(e, nullptr);
      if (combo) {
        auto* list = dynamic_cast<TKalvDBGridInplaceEdit*>(e);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->pickList().count(), 2);
      }
      e->selectAll();
      if (c.paste) {
        ui::clipboard().setAsText(c.input);
        ui::test::key(*e, 'V', ui::ssCtrl);
      } else {
        for (char ch : std::string(c.input)) {
          ui::test::typeText(*e, std::string(1, ch));
          ui::test::pump(1);
        }
      }
      ui::test::pump(2);
      if (how == Leave::Enter) {
        ui::test::key(*e, ui::VK_RETURN);
      } else if (how == Leave::Tab) {
        ui::test::key(*e, ui::VK_TAB);
      } else {
        // the same column of the second row, wherever the grid has scrolled to show it
        const pf::rtl::Rect below = g.grid->cellRect(g.grid->col(), 2);
        ui::test::click(*g.grid, below.center());
      }
      ui::test::pump(2);
      g.table.first();
      if (c.stored) {
        EXPECT_TRUE(g.host.shown.empty()) << g.host.shown.front();
        EXPECT_EQ(g.table.fieldByName(c.field).asString(), c.stored);
      } else {
        ASSERT_EQ(g.host.shown.size(), 1u);
        EXPECT_NE(g.host.shown[0].find(c.input), std::string::npos) << g.host.shown[0];
        EXPECT_EQ(g.table.fieldByName(c.field).asString(), before);
        ASSERT_NE(g.grid->inplaceEditor(), nullptr);
        EXPECT_EQ(g.grid->inplaceEditor()->text(), before);
      }
      g.grid->setEditorMode(false);
      if (g.table.state() != pf::db::dsBrowse) g.table.cancel();
      // The next case starts from the value each kind held at first.
      g.table.first();
      g.table.edit();
      g.table.fieldByName(c.field).setAsString("7");
      g.table.post();
    }
  }
  }
  }
}

// A double click on the open cell editor, as the kernel delivers it to the window under the point, is the grid's
// double click on that cell: each of the grid's events runs once, with the cell's coordinates.
TEST(GridEditing, ADoubleClickOnTheOpenEditorRunsTheGridsEventsOnce) {
  EditFixture f;
  int Dbl = 0, Data = 0, InPoint = 0, DataCol = -1, DataRow = -1;
  pf::rtl::Point Point{-1, -1};
  f.grid->onDblClick = [&](pf::rtl::Component*) { ++Dbl; };
  f.grid->OnDataDblClick = [&](pf::rtl::Component*, int X, int Y) { ++Data, DataCol = X, DataRow = Y; };
  f.grid->OnDblClickInPoint = [&](pf::rtl::Component*, pf::rtl::Point P) { ++InPoint, Point = P; };
  f.table.moveBy(2);
  ui::InplaceEdit* e = f.Edit(1);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->visible());
  const pf::rtl::Point At = e->boundsRect().center();  // grid client coordinates: the cell under the editor
  ui::test::MessageLog Seen(*e);
  ui::test::dblClick(*f.grid, At);
  ui::test::pump(2);
  EXPECT_EQ(Seen.ids({ui::WM_LBUTTONDBLCLK}).size(), 1u) << "the double click met the editor";
  EXPECT_EQ(Dbl, 1);
  EXPECT_EQ(Data, 1);
  EXPECT_EQ(InPoint, 1);
  EXPECT_EQ(DataCol, 1);
  EXPECT_EQ(DataRow, f.grid->row() - f.grid->fixedRows());
  EXPECT_TRUE(f.grid->inplaceEditor()->visible());
}

TEST(GridEditing, PickListOfCodesAndTexts) {
  EditFixture f;
  TKalvDBColumn* c = f.grid->Column(0);  // KEY, an integer
  c->pickList().add("1==Da");
  c->pickList().add("0==Nu");
  c->SetButtonStyle(cbsComboEdit);
  c->SetTranslateValue(true);
  g_Recording = true;
  auto* e = dynamic_cast<TKalvDBGridInplaceEdit*>(f.Edit(0));
  ASSERT_NE(e, nullptr);
  e->setFocus();
  f.grid->KeysBuffer.clear();
  e->dropDown();
  ASSERT_TRUE(e->listVisible());
  EXPECT_EQ(e->pickList()[0], "Da");
  EXPECT_EQ(e->pickList()[1], "Nu");
  auto bmp = ui::test::renderToBitmap(*f.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_pick_list.png");
  f.grid->KeysBuffer.clear();
  int k = ui::VK_DOWN;
  e->keyDown(k, 0);
  e->closeUp(true);
  g_Recording = false;
  EXPECT_EQ(f.table.fieldByName("KEY").asInteger(), 0);  // Nu stores its code
  EXPECT_EQ(f.grid->KeysBuffer, "[Home][Down][Enter]");
}

TEST(GridEditing, RefusedStoreShowsOneMessageAndAborts) {
  EditFixture f;
  int errors = 0;
  f.grid->OnErrorUpdateData = [&](pf::rtl::Component*, std::string&) { ++errors; };
  const std::string before = f.Amount();
  bool aborted = false;
  std::vector<std::string> read;
  kvz::testing::AnswerNextBox(&read);
  try {
    f.Type(2, "99999999999999", 0);
    f.grid->updateText();  // what Enter does
  } catch (const pf::rtl::EAbort&) {
    aborted = true;
  } catch (...) {
  }
  ui::test::clearModalScripts();
  EXPECT_TRUE(aborted);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(read.size(), 1u);
  f.table.cancel();
  EXPECT_EQ(f.Amount(), before);
}

TEST(GridKeys, UpOnTheFirstRowGoesToTheFilterRow) {
  EditFixture f;
  auto* row = new TKalvStringGrid(f.form.get());
  row->setParent(f.form.get());
  row->setBounds(0, 300, 600, 26);
  f.grid->SetFilterGrid(row);
  f.grid->setFocus();
  f.table.first();
  int k = ui::VK_UP;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(k, 0);
  ui::test::pump(2);
  EXPECT_TRUE(row->focused());
}

TEST(GridKeys, InsertAndDeleteFollowTheAllowedOperations) {
  EditFixture f;
  const int n = f.table.recordCount();
  f.grid->SetAllowedOps(aoDelete);
  int k = ui::VK_INSERT;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(f.table.recordCount(), n);
  f.grid->SetAllowedOps(aoInsert);
  k = ui::VK_DELETE;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.table.recordCount(), n);
  k = ui::VK_INSERT;
  f.grid->keyDown(k, ui::ssShift);
  EXPECT_EQ(k, 0);
}

TEST(GridKeys, CopyShowsWhatTheCellShows) {
  EditFixture f;
  f.grid->setSelectedIndex(1);
  int k = 'C';
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(ui::clipboard().asText(), "Name 1");
  f.grid->Column(1)->SetHidden(true);
  f.grid->CopyCellToClipboard(1);
  EXPECT_EQ(ui::clipboard().asText(), "******");
}

TEST(GridKeys, TypeAheadWords) {
  EditFixture f;
  f.grid->setDBOptions(f.grid->dbOptions() & ~ui::dgEditing);
  f.grid->Column(1)->Sortable = true;
  f.grid->setSelectedIndex(1);
  for (char32_t ch : std::u32string(U"name 1")) f.grid->keyPress(ch);
  EXPECT_TRUE(f.grid->SearchMode());
  EXPECT_EQ(f.grid->SearchText(), "Name 1");
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 1");
  int k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);  // the last word goes
  EXPECT_EQ(f.grid->SearchText(), "Name ");
  k = ui::VK_RIGHT;
  f.grid->keyDown(k, ui::ssCtrl);  // and comes back
  EXPECT_EQ(f.grid->SearchText(), "Name 1");
  k = ui::VK_DOWN;
  f.grid->keyDown(k, 0);
  EXPECT_FALSE(f.grid->SearchMode());
  EXPECT_EQ(f.grid->SearchText(), "");
}

// Type-ahead over rows of no server, sorted up and then down by clicks on the title, lands after every letter typed
// on the first row shown whose name begins with the text, whatever the case of either: capitalised, small and
// all-capital names, Romanian first letters, rows without a name.
TEST(GridKeys, TypeAheadLandsOnTheFirstRowShownThatBeginsWithTheText) {
  EditFixture f(0);
  f.grid->setDBOptions(f.grid->dbOptions() & ~ui::dgEditing);
  const std::vector<std::optional<std::string>> names = {
      "Popescu", "Ionescu", "Ștefănescu", "Zamfir", "Ana",          std::nullopt, "Bogdan", "Ăsta", "Îngeraș",
      "Maria",   "Dobre",   "ene",        "ENE",    "ana maria",    "ȘTEFAN",     "POPA",   "ăla",  std::nullopt,
      "îngheț",  "a b"};
  int key = 0;
  for (const auto& n : names)
    f.table.appendRecord({++key, n ? pf::rtl::Value(*n) : pf::rtl::Value(), pf::rtl::Decimal::fromString("1"),
                          std::string("Cluj")});
  TKalvDBColumn* c = f.grid->Column(1);
  c->Sortable = true;
  const auto shown = [&] {
    std::vector<std::optional<std::string>> rows;
    for (f.table.first(); !f.table.eof(); f.table.next())
      rows.push_back(f.table.fieldByName("NAME").isNull() ? std::nullopt
                                                           : std::optional(f.table.fieldByName("NAME").asString()));
    return rows;
  };
  int checked = 0;
  for (const int way : {1, 2}) {
    SCOPED_TRACE(way == 1 ? "up" : "down");
    for (int clicks = 0; clicks < 3 && (f.grid->SortedColumn() != c || c->SortedWay() != way); ++clicks) {
      ui::test::click(*f.grid, f.grid->cellRect(f.grid->dataToRawCol(1), 0).center());
      ui::test::pump();
    }
    ASSERT_EQ(c->SortedWay(), way);
    const auto rows = shown();
    for (const auto& name : names) {
      if (!name) continue;
      // a click on the first row ends the last search
      ui::test::click(*f.grid, f.grid->cellRect(f.grid->dataToRawCol(1), 1).center());
      ui::test::pump();
      std::string typed;
      for (std::size_t i = 0; i < name->size();) {
        const std::size_t from = i;
        pf::rtl::utf8::next(*name, i);
        // small letters typed over names of every case
        const std::string letter = pf::rtl::ansiLowerCase(name->substr(from, i - from));
        ui::test::typeText(*f.grid, letter);
        ui::test::pump();
        typed += letter;
        std::string expected;
        for (const auto& r : rows)
          if (r && pf::rtl::upperCaseFull(*r).starts_with(pf::rtl::upperCaseFull(typed))) {
            expected = *r;
            break;
          }
        EXPECT_EQ(f.table.fieldByName("NAME").asString(), expected) << typed;
        ++checked;
      }
    }
  }
  std::size_t letters = 0;
  for (const auto& name : names)
    if (name) letters += pf::rtl::utf8::length(*name);
  EXPECT_EQ(checked, static_cast<int>(2 * letters));
}

TEST(GridSelection, KeysMarkRows) {
  EditFixture f(10);
  f.grid->SetMultiSelectField(0);
  int k = ui::VK_DOWN;
  f.grid->keyDown(k, ui::ssShift);  // marks row 1 and moves
  k = ui::VK_UP;
  f.grid->keyDown(k, ui::ssShift);  // unmarks row 2 (not marked) and moves up
  EXPECT_EQ(f.grid->MultiSelectCount(), 1);
  EXPECT_TRUE(f.grid->FindRowSelected());
  EXPECT_TRUE(f.grid->SelectieValida());
  f.table.setRecNo(8);
  k = ui::VK_END;
  f.grid->keyDown(k, ui::ssShift);  // 8, 9, 10
  EXPECT_EQ(f.grid->MultiSelectCount(), 4);
  f.table.setRecNo(3);
  EXPECT_FALSE(f.grid->SelectieValida());
  k = ui::VK_RETURN;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.grid->MultiSelectCount(), 5);
  k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.grid->MultiSelectCount(), 0);
  EXPECT_TRUE(f.grid->SelectieValida());
}

// Over a numeric key the grid marks rows from the first mark on: nothing has to ask for its key field first.
TEST(GridSelection, MarksTakeOverANumericKeyWithoutAskingForTheKeyField) {
  struct Case {
    const char* name;
    std::function<void(EditFixture&)> mark;
  } cases[] = {
      {"ctrl_click",
       [](EditFixture& f) {
         for (int slot : {3, 0, 6}) ui::test::click(*f.grid, f.cellPoint(1, slot), ui::mbLeft, ui::ssCtrl);
       }},
      {"ctrl_enter",
       [](EditFixture& f) {
         for (int slot : {3, 0, 6}) {
           ui::test::click(*f.grid, f.cellPoint(1, slot));
           ui::test::key(*f.grid, ui::VK_RETURN, ui::ssCtrl);
         }
       }},
      {"shift_down",
       [](EditFixture& f) {
         ui::test::click(*f.grid, f.cellPoint(1, 0));
         for (int i = 0; i < 3; ++i) ui::test::key(*f.grid, ui::VK_DOWN, ui::ssShift);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f(10, pf::db::ftFMTBcd);
    f.grid->setDBOptions(f.grid->dbOptions() & ~ui::dgEditing);
    c.mark(f);
    ui::test::pump(2);
    ASSERT_NE(f.grid->MultiSelectColl(), nullptr);
    std::vector<int> keys;
    for (std::int64_t k : f.grid->MultiSelectColl()->Keys()) keys.push_back(int(k));
    std::sort(keys.begin(), keys.end());
    const bool ranged = std::string(c.name) == "shift_down";
    EXPECT_EQ(keys, ranged ? std::vector<int>({1, 2, 3}) : std::vector<int>({1, 4, 7}));
  }
}

// The marked keys of a grid, in key order.
std::vector<int> Marked(gridfx::Fixture& f) {
  std::vector<int> keys;
  for (std::int64_t k : f.grid->MultiSelectColl()->Keys()) keys.push_back(int(k));
  std::sort(keys.begin(), keys.end());
  return keys;
}
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Marking a list of a thousand rows from the keyboard: Shift+End marks from the current row to the last, Shift+Home
// toggles from the current row back to the first, Shift+Down marks and moves, Shift+Up unmarks and moves, Ctrl with
// an arrow clears the marks.
TEST(GridSelection, KeysMarkRangesOfAThousandRows) {
  struct Step {
    int vk;
    ui::ShiftState shift;
  };
  struct Case {
    int from;
    std::vector<Step> keys;
    std::vector<int> marked;
  } cases[] = {
      {1, {{ui::VK_END, ui::ssShift}}, Range(1, 1000)},
      {990, {{ui::VK_END, ui::ssShift}}, Range(990, 1000)},
      {1000, {{ui::VK_END, ui::ssShift}}, {1000}},
      {10, {{ui::VK_HOME, ui::ssShift}}, Range(1, 10)},
      // Shift+End leaves the cursor on the last row; Shift+Home from there toggles every row back to the first.
      {995, {{ui::VK_END, ui::ssShift}, {ui::VK_HOME, ui::ssShift}}, Range(1, 994)},
      {5, {{ui::VK_DOWN, ui::ssShift}, {ui::VK_DOWN, ui::ssShift}, {ui::VK_UP, ui::ssShift}}, {5, 6}},
      {5, {{ui::VK_DOWN, ui::ssShift}, {ui::VK_DOWN, ui::ssShift}, {ui::VK_UP, ui::ssShift}, {ui::VK_UP, ui::ssShift}},
       {5}},
      {300, {{ui::VK_END, ui::ssShift}, {ui::VK_LEFT, ui::ssCtrl}}, {}},
  };
  EditFixture f(1000);
  f.grid->SetMultiSelectField(0);
  for (const Case& c : cases) {
    f.grid->ClearSelection();
    f.table.setRecNo(c.from);
    for (const Step& k : c.keys) ui::test::key(*f.grid, k.vk, k.shift);
    EXPECT_EQ(Marked(f), c.marked) << "from row " << c.from;
    EXPECT_EQ(f.grid->MultiSelectCount(), int(c.marked.size())) << "from row " << c.from;
  }
}

// The indicator shows a dot on exactly the marked rows.
TEST(GridSelection, MarkedRowsShowADot) {
  EditFixture f(1000);
  f.grid->SetMultiSelectField(0);
  f.table.setRecNo(3);
  for (int i = 0; i < 3; ++i) ui::test::key(*f.grid, ui::VK_DOWN, ui::ssShift);
  f.table.setRecNo(9);
  ui::test::key(*f.grid, ui::VK_RETURN, ui::ssCtrl);
  f.table.setRecNo(7);
  ASSERT_EQ(Marked(f), (std::vector<int>{3, 4, 5, 9}));
  ui::test::pump(5);
  auto bmp = ui::test::renderToBitmap(*f.grid);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_marked_rows.png");
  const int top = f.grid->topRow() - f.grid->titleOffset();
  const int border = 1;  // the grid's frame
  for (int slot = 0; slot < 12; ++slot) {
    const int key = top + slot + 1;
    if (key == 7) continue;  // the current row shows its arrow
    const pf::rtl::Rect r = f.grid->GetCellRect(0, f.grid->titleOffset() + slot);
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if ((ui::test::pixel(*bmp, x + border, y + border) & 0xFF) < 0x60) ++dark;
    const bool marked = key == 3 || key == 4 || key == 5 || key == 9;
    EXPECT_EQ(dark > 4, marked) << "row " << key << " dark pixels " << dark;
  }
}

TEST(GridSelection, ClonaRoundTrip) {
  TempProgramFolder folder;
  const std::string old = g_SettingsFolder;
  g_SettingsFolder = folder.path();
  EditFixture f(10);
  f.grid->SetMultiSelectField(0);
  f.grid->SaveSelectedToDataset();  // nothing marked: no file
  EXPECT_FALSE(std::filesystem::exists(folder.file("Clona.dat")));
  f.table.setRecNo(2);
  f.grid->AddRowSelected(nullptr);
  f.table.setRecNo(5);
  f.grid->AddRowSelected(nullptr);
  f.grid->SaveSelectedToDataset();
  ASSERT_TRUE(std::filesystem::exists(folder.file("Clona.dat")));
  f.grid->LoadSelectedFromDataset();
  EXPECT_EQ(f.table.recordCount(), 12);
  f.table.last();
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 5");
  EXPECT_EQ(f.table.fieldByName("AMOUNT").asString(), "15,25");
  g_SettingsFolder = old;
}

// Clicks on a column's title, as the user clicks it, sort up, down, leave the order, and up again. Rows of no server
// (a memory table) sort ignoring case, by their letters' codes: Romanian letters after z, as ever.
TEST(GridSorting, TitleCycle) {
  EditFixture f(0);
  const char* names[] = {"zmeură", "înger", "Șosea", "iarbă", "Abel", "abel2", "Zorica", "ăla", "Mara"};
  int key = 0;
  for (const char* n : names)
    f.table.appendRecord({++key, std::string(n), pf::rtl::Decimal::fromString("1"), std::string("Cluj")});
  TKalvDBColumn* c = f.grid->Column(1);
  c->Sortable = true;
  int changes = 0;
  f.grid->OnSortedOrderChanged = [&](pf::rtl::Component*) { ++changes; };
  const auto title = [&](int column) { return f.grid->cellRect(f.grid->dataToRawCol(column), 0).center(); };
  const auto shown = [&] {
    std::vector<std::string> rows;
    for (f.table.first(); !f.table.eof(); f.table.next()) rows.push_back(f.table.fieldByName("NAME").asString());
    return rows;
  };
  const std::vector<std::string> up = {"Abel", "abel2", "iarbă", "Mara", "zmeură", "Zorica", "înger", "ăla", "Șosea"};
  const std::vector<std::string> down(up.rbegin(), up.rend());
  const struct {
    int way;
    const std::vector<std::string>* rows;  // nothing: the order stays as it was
  } clicks[] = {{1, &up}, {2, &down}, {0, nullptr}, {1, &up}};
  std::vector<std::string> before = shown();
  for (const auto& click : clicks) {
    ui::test::click(*f.grid, title(1));
    ui::test::pump();
    EXPECT_EQ(f.grid->SortedColumn(), c);
    EXPECT_EQ(c->SortedWay(), click.way);
    EXPECT_EQ(shown(), click.rows ? *click.rows : before);
    before = shown();
  }
  EXPECT_EQ(changes, 4);
  ui::test::click(*f.grid, title(2));  // not sortable: nothing
  ui::test::pump();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(f.grid->SortedColumn(), c);
  f.grid->SkipSortedWay = true;
  TKalvDBColumn* d = f.grid->Column(3);
  d->Sortable = true;
  ui::test::click(*f.grid, title(3));
  ui::test::pump();
  EXPECT_EQ(f.grid->SortedColumn(), d);
  EXPECT_EQ(d->SortedWay(), 0);
  EXPECT_EQ(c->SortedWay(), 0);
  EXPECT_EQ(shown(), up);
}

TEST(GridSorting, ReadOnlyOnEmpty) {
  EditFixture f(0);
  f.grid->SetGridWorkingMods(gwmROOnEmptyDS);
  f.grid->ApplyReadOnlyOnEmpty();
  EXPECT_TRUE(f.grid->readOnly());
  f.table.appendRecord({1, std::string("A"), pf::rtl::Decimal::fromString("1"), std::string("B")});
  f.grid->ApplyReadOnlyOnEmpty();
  EXPECT_FALSE(f.grid->readOnly());
}

}  // namespace

// ---- touch input ----------------------------------------------------------------------------------------------------

#include "grid/KalvAlphaKeysForm.h"
#include "grid/SelCol.h"
#include "pad_keys.h"

namespace {

// Touch mode as a host program sets it, with the grid's forms installed; both undone afterwards.
struct TouchFixture : EditFixture {
  TouchFixture() : EditFixture(5) {
    g_TouchMode = true;
    // The form owns its data source, as a form built by the designer does.
    owned = new pf::db::DataSource(form.get());
    owned->setDataSet(&table);
    grid->setDataSource(owned);
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing | ui::dgAlwaysShowEditor);
  }
  pf::db::DataSource* owned = nullptr;
  ~TouchFixture() {
    g_TouchMode = false;
    ui::test::clearModalScripts();
  }
  // Clicks a pad's key where the user would.
  static void Press(TFrmAlphaKeys& pad, const std::string& key) { PressPadKey(pad, key); }
};

TEST(GridTouch, ATouchedNumberCellOpensTheNumericPadAndStoresWhatWasTyped) {
  TouchFixture f;
  int face = -1;
  ui::test::onNextModal([&](ui::Form& form) {
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
    face = pad.tag();
    EXPECT_EQ(f.grid->color(), TColor(0x80C27C)) << "the grid shows that the pad edits it";
    ui::test::pump(5);  // the user looks before touching a key: the pad's loop has run
    TouchFixture::Press(pad, "N4");
    TouchFixture::Press(pad, "N2");
    TouchFixture::Press(pad, "NEnter");
  });
  // The first touch places the cell editor, the touch on the editor opens the pad.
  ui::test::click(*f.grid, f.cellPoint(2, 1));
  ui::test::pump(2);
  ASSERT_NE(f.grid->inplaceEditor(), nullptr);
  ui::test::click(*f.grid, f.cellPoint(2, 1));
  ui::test::pump(2);
  EXPECT_EQ(face, 1) << "the numeric pad";
  EXPECT_NE(f.grid->color(), TColor(0x80C27C));
  EXPECT_EQ(f.key(), 2);
  EXPECT_EQ(f.Amount(), "42");
}

TEST(GridTouch, TheDatePadFillsADateFieldAndTheShownFieldFollows) {
  TouchFixture f;
  f.grid->setDataSource(nullptr);
  pf::db::MemTable t;
  t.fieldDefs().add("COD", pf::db::ftInteger);
  t.fieldDefs().add("DATA", pf::db::ftDate);
  t.fieldDefs().add("DATA_DOC", pf::db::ftDate);
  t.createDataSet();
  t.appendRecord({1, pf::rtl::Value(), pf::rtl::Value()});
  auto* src = new pf::db::DataSource(f.form.get());
  src->setDataSet(&t);
  f.grid->setDataSource(src);
  ui::test::onNextModal([&](ui::Form& form) {
    auto& pad = dynamic_cast<TFrmAlphaKeys&>(form);
    EXPECT_EQ(pad.tag(), 2) << "the date pad";
    TouchFixture::Press(pad, "BOk");
  });
  f.grid->GetTouchScreen_DateTime("DATA", "DATA_DOC", false);
  EXPECT_EQ(t.fieldByName("DATA_DOC").asDateTime().value, std::floor(pf::rtl::date().value));
  EXPECT_EQ(t.fieldByName("DATA").asDateTime().value, std::floor(pf::rtl::date().value));
  f.grid->setDataSource(nullptr);
  src->setDataSet(nullptr);
}

}  // namespace
