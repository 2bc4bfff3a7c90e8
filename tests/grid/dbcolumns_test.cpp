// The grid column (style values, titles, lookups and their cache, autocomplete, sort direction) and the column sets
// (reset, set switch and hints, width spreading, separator visibility, title control places).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "answering_message_host.h"
#include "grid_fixture.h"
#include "pf/db/memtable.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "program_message_host.h"

using namespace kvz;
namespace db = pf::db;
namespace ui = pf::ui;

namespace {

// A grid whose columns are made by hand from field names (flags set by the test).
struct ColumnGrid : gridfx::Fixture {
  // The fixture's own columns are cleared first, so indexes in the tests count from 0 over the
  // columns added by hand.
  ColumnGrid() : gridfx::Fixture(5) {
    grid->Columns().clear();
    grid->Columns().setState(ui::csCustomized);
  }
  // The column belongs to the grid's collection, so callers keep the pointer without deleting it.
  // The static_cast relies on the collection creating TKalvDBColumn items.
  TKalvDBColumn* add(const std::string& field, int width = 60) {
    auto* c = static_cast<TKalvDBColumn*>(grid->Columns().add());
    c->setFieldName(field);
    c->setWidth(width);
    return c;
  }
  // Captions come in column order with hidden columns left out. The separator of SetsGrid appears
  // as an empty string, although it was captioned "S" when it was made.
  std::vector<std::string> shown() {
    std::vector<std::string> names;
    for (int i = 0; i < grid->Columns().count(); ++i)
      if (grid->Column(i)->visible()) names.push_back(grid->Column(i)->title().caption());
    return names;
  }
};

// An outside lookup table: KEY -> NAME, CITY.
struct LookupTable {
  // The cursor is left on record 1. Record 2 has an empty DEN on purpose, to show what a lookup
  // text does with an empty part, and keys 0, 5 and 7 are absent so that they can serve as failing
  // lookups.
  db::MemTable t;
  LookupTable() {
    t.fieldDefs().add("COD", db::ftInteger);
    t.fieldDefs().add("DEN", db::ftString, 20);
    t.fieldDefs().add("LOC", db::ftString, 20);
    t.indexDefs().add("COD", "COD");
    t.createDataSet();
    t.appendRecord({1, "Unu", "Cluj"});
    t.appendRecord({2, "", "Iasi"});
    t.appendRecord({3, "Trei", "Arad"});
    t.first();
  }
};

}  // namespace

// ---- column -------------------------------------------------------------------------------------------------------

TEST(GridColumn, StyleValuesAreRefusedUntilTheDesignedStyleIsRecorded) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("NAME");
  // No layout has been read yet, so the setter must leave both the stored value (-100) and the
  // font untouched.
  c->SetColBold(1);
  EXPECT_EQ(c->ColBold(), -100);
  EXPECT_FALSE(c->font().style() & ui::fsBold);
  c->SetTitluBold(1);
  c->SetTitluLeft(1);
  EXPECT_EQ(c->TitluBold(), -100);
  EXPECT_EQ(c->TitluLeft(), -100);
  // Reading a layout (here an empty one) records the designed style: the values become "as designed".
  gridfx::NothingSaved nothingSaved;
  g.grid->ReadChildObj("Grid", &nothingSaved);
  EXPECT_EQ(c->ColBold(), -1);
  c->SetColBold(1);
  EXPECT_TRUE(c->font().style() & ui::fsBold);
  // -1 stands for "as designed": the font goes back to the recorded style, which was not bold,
  // rather than keeping the last explicit value.
  c->SetColBold(-1);
  EXPECT_FALSE(c->font().style() & ui::fsBold);
  c->SetTitluBold(1);
  EXPECT_TRUE(c->title().font().style() & ui::fsBold);
  c->SetTitluLeft(0);
  EXPECT_EQ(c->title().alignment(), ui::taCenter);
}

// A damaged layout store whose widths are the largest number there is: the columns stay within reach.
TEST(GridColumn, AStoredWidthBeyondAnyScreenIsBounded) {
  // Answers the largest 32-bit integer for the property "Width" and an empty text for the others.
  // The using line keeps the base class's other ReadProperty overloads visible, which the override
  // would otherwise hide.
  struct HugeWidths : IKalvReader {
    using IKalvReader::ReadProperty;
    void ReadProperty(const std::string&, const std::string& Prop, std::string& Value) override {
      Value = Prop == "Width" ? "2147483647" : "";
    }
  } huge;
  ColumnGrid g;
  TKalvDBColumn* name = g.add("NAME");
  TKalvDBColumn* city = g.add("CITY");
  g.grid->ReadChildObj("Grid", &huge);
  for (TKalvDBColumn* c : {name, city}) {
    // A stored width is brought into the range 10 to 4096. InvisibleWidth is checked as well,
    // because a huge value left there could come back when a hidden column is shown.
    EXPECT_GE(c->width(), 10);
    EXPECT_LE(c->width(), 4096);
    EXPECT_LE(c->InvisibleWidth, 4096);
  }
}

TEST(GridColumn, EmptyTitluShowsTheDesignedTitleAgain) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("NAME");
  c->title().setCaption("Denumire");
  gridfx::NothingSaved nothingSaved;
  g.grid->ReadChildObj("Grid", &nothingSaved);
  c->SetTitlu("Nume client");
  EXPECT_EQ(c->title().caption(), "Nume client");
  // A later reading (configuration mode reads its layout back) keeps the design it recorded first.
  g.grid->ReadChildObj("Grid", &nothingSaved);
  // The second reading took place while the title read "Nume client". Had it recorded the design
  // anew, the empty title would now fall back to that text instead of "Denumire".
  c->SetTitlu("");
  EXPECT_EQ(c->title().caption(), "Denumire");
}

TEST(GridColumn, LookupTextsOverAnOutsideTable) {
  ColumnGrid g;
  LookupTable lt;
  TKalvDBColumn* c = g.add("KEY");
  // Both setters normalise their input: field names are put in upper case, and the blanks around
  // the display list are trimmed, so " den;loc " is kept as "DEN;LOC".
  c->SetLookupField("cod");
  c->SetLookupDisplay(" den;loc ");
  EXPECT_EQ(c->LookupField, "COD");
  EXPECT_EQ(c->LookupDisplay, "DEN;LOC");
  EXPECT_EQ(c->GetLookupText(1), "");  // neither a view nor an outside table
  c->ExternalMemTable = &lt.t;
  // Key 1 joins both fields with the separator. Key 2 has an empty DEN, so its text is "Iasi" and
  // not ";Iasi". Key 7 has no record and is named in the message, while key 0 counts as no key and
  // gives a bare "?".
  struct Row {
    // The key must stay 64 bits wide through the whole lookup: cut to 32 bits, 5000000000 would
    // become 705032704 and the message would name the wrong number.
    std::int64_t key;
    const char* text;
  } rows[] = {{1, "Unu;Cluj"}, {3, "Trei;Arad"}, {2, "Iasi"}, {7, "Cod inexistent: 7"}, {0, "?"},
              {5000000000LL, "Cod inexistent: 5000000000"}};
  for (const auto& row : rows) EXPECT_EQ(c->GetLookupText(row.key), row.text) << row.key;
  // A "#" separator is turned into a line break (carriage return) in the text, so the parts stand
  // below each other.
  c->Separator = "#";
  EXPECT_EQ(c->GetLookupText(1), "Unu\rCluj");
  c->SetLookupDisplay("DEN;MISSING");
  // One unknown display field spoils the whole text, even though DEN exists. The closed table
  // below is a different case and answers "?" without raising an error.
  EXPECT_EQ(c->GetLookupText(1), "???");
  lt.t.close();
  EXPECT_EQ(c->GetLookupText(1), "?");
}

TEST(GridColumn, FoundKeysAreCachedAndAnsweredAfterTheTableMoved) {
  ColumnGrid g;
  LookupTable lt;
  TKalvDBColumn* c = g.add("KEY");
  c->SetLookupField("COD");
  c->SetLookupDisplay("DEN");
  c->ExternalMemTable = &lt.t;
  // This reference follows the grid table's cursor. It reads key 1 now and key 5 after
  // g.table.last(), so the same variable serves both the found and the missing key.
  db::Field& key = g.table.fieldByName("KEY");
  EXPECT_EQ(c->GetCellLookupText(&key), "Unu");
  ASSERT_EQ(c->LookupCache().size(), 1u);
  lt.t.last();
  lt.t.edit();
  lt.t.fieldByName("DEN").setAsString("changed");
  lt.t.post();
  // Record 1 is the one that was looked up. After this edit a fresh search would answer "renamed",
  // so "Unu" below can come from nowhere but the cache.
  lt.t.first();
  lt.t.edit();
  lt.t.fieldByName("DEN").setAsString("renamed");
  lt.t.post();
  // The cursor is parked on record 3, away from the looked-up record, so the recNo check shows
  // that an answer from the cache does not move the outside table.
  lt.t.last();
  EXPECT_EQ(c->GetCellLookupText(&key), "Unu");
  EXPECT_EQ(lt.t.recNo(), 3);
  // A key that was not found is asked again every time and never cached.
  g.table.last();
  EXPECT_EQ(c->GetCellLookupText(&key), "Cod inexistent: 5");
  EXPECT_EQ(c->LookupCache().size(), 1u);
  // A copy keeps its own cache.
  TKalvDBColumn* copy = g.add("KEY");
  // Assign takes over the one entry found so far. Clearing the source afterwards must leave that
  // entry in the copy, which it would not if the two columns shared a cache.
  copy->Assign(*c);
  c->ClearLookupCache();
  EXPECT_EQ(copy->LookupCache().size(), 1u);
}

TEST(GridColumn, IsLookupBtnNeedsALookupOnlyButtonAndASource) {
  ColumnGrid g;
  LookupTable lt;
  TKalvDBColumn* c = g.add("KEY");
  c->ExternalMemTable = &lt.t;
  // An outside table alone is not enough; the button style has to ask for the lookup too.
  EXPECT_FALSE(c->IsLookupBtn());
  c->SetButtonStyle(cbsLookupOnly);
  EXPECT_TRUE(c->IsLookupBtn());
  // In test mode the setter does not merely ignore the request: the style was cbsLookupOnly before
  // and ends as cbsNone. The flag is global, so it is put back right after the call to keep later
  // tests unaffected.
  g_TestMode = true;
  c->SetButtonStyle(cbsLookupEdit);
  g_TestMode = false;
  EXPECT_EQ(c->ButtonStyle(), cbsNone);
}

TEST(GridColumn, CanSelectIsKeptOnTheSelectedColumn) {
  ColumnGrid g;
  TKalvDBColumn* a = g.add("KEY");
  TKalvDBColumn* b = g.add("NAME");
  // Column a is the selected one, so switching its CanSelect off is refused, while b accepts the
  // same call.
  g.grid->setSelectedIndex(0);
  a->SetCanSelect(false);
  b->SetCanSelect(false);
  EXPECT_TRUE(a->CanSelect);
  EXPECT_FALSE(b->CanSelect);
}

TEST(GridColumn, SortedWayOnAMissingFieldOnlyStoresTheValue) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("NOPE");
  g.grid->SetSearchColumn(3);
  c->SetSortedWay(2);
  EXPECT_EQ(c->SortedWay(), 2);
  EXPECT_EQ(g.grid->SearchColumn(), -1);
  TKalvDBColumn* name = g.add("NAME");
  // Way 2 sorts in descending order, so the first of the five records becomes "Name 5".
  name->SetSortedWay(2);
  g.table.first();
  EXPECT_EQ(g.table.fieldByName("NAME").asString(), "Name 5");
}

TEST(GridColumn, LockedCellsAskTheEventOnlyWhenLockable) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("NAME");
  int asked = 0;
  // The handler locks the diagonal cells and counts its calls. Three cells are queried below but
  // the count must be 2, which proves that the first query was answered without asking.
  c->LockCheck = [&](pf::rtl::Component*, int col, int row, bool& lock) {
    ++asked;
    lock = col == row;
  };
  // LockableCheck on its own leaves the cell unlocked; the event comes into play once Lockable is
  // set as well.
  c->LockableCheck = true;
  EXPECT_FALSE(c->IsCellLocked(1, 1));
  c->Lockable = true;
  EXPECT_TRUE(c->IsCellLocked(1, 1));
  EXPECT_FALSE(c->IsCellLocked(1, 2));
  EXPECT_EQ(asked, 2);
}

namespace {
struct Autocomplete : ::testing::Test {
  // Takes the place of the program's message host and keeps the texts it was shown. It is a member
  // and dies with the fixture, so TearDown must install another host before the global one points
  // at a dead object.
  kvz::testing::AnsweringMessageHost host;
  void SetUp() override {
    CreateTextModules();
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
};
// Walks the table to its end and leaves the cursor there. A test that cares about the current
// record has to check recNo before calling this.
std::vector<std::string> Cities(db::DataSet& t) {
  std::vector<std::string> v;
  t.first();
  while (!t.eof()) {
    v.push_back(t.fieldByName("CITY").asString());
    t.next();
  }
  return v;
}
}  // namespace

TEST_F(Autocomplete, FillsTheCurrentRowAndTheRowsBelowThenReturns) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("CITY");
  c->SetIsAutoComplete(true);
  EXPECT_TRUE(c->ButtonProps().Active());
  EXPECT_EQ(c->ButtonProps().Width, 20);
  // Record 3 stays in edit mode with an unposted value. The click must take that pending "Bacau",
  // write it to records 3 to 5 and leave records 1 and 2 as they were.
  g.table.setRecNo(3);
  g.table.edit();
  g.table.fieldByName("CITY").setAsString("Bacau");
  c->OnTitleButtonClick(nullptr);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("Completez automat inregistrarile cu:"), std::string::npos);
  EXPECT_NE(host.shown[0].find("Bacau"), std::string::npos);
  EXPECT_EQ(g.table.recNo(), 3);
  EXPECT_EQ(Cities(g.table), (std::vector<std::string>{"Iasi", "Brasov", "Bacau", "Bacau", "Bacau"}));
}

TEST_F(Autocomplete, FillsExactlyTheMarkedRows) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("CITY");
  g.grid->SetMultiSelectField(0);
  // The rows are marked out of table order, and the source record 1 is not among them. Its "Iasi"
  // goes to 2, 4 and 5, while the unmarked record 3 in between keeps "Sibiu".
  for (int rec : {5, 2, 4}) {
    g.table.setRecNo(rec);
    g.grid->AddRowSelected(nullptr);
  }
  g.table.setRecNo(1);
  c->AutoCompleteColls(nullptr);
  EXPECT_EQ(Cities(g.table), (std::vector<std::string>{"Iasi", "Iasi", "Sibiu", "Iasi", "Iasi"}));
}

// ---- title control ---------------------------------------------------------------------------------------------------

TEST(TitleControl, AlignRectTable) {
  TKalvDBColumnTitleCtrlProps p;
  p.Left = 3;
  p.Top = 2;
  p.Width = 20;
  p.Height = 10;
  // Edges are inclusive here, so 100 to 199 is 100 pixels wide. That explains the + 1 and - 1 in
  // the expected values: a top control of height 10 ends at 9, a bottom one starts at 30 - 10 + 1
  // = 21, and a right one of width 20 starts at 199 - 20 + 1 = 180.
  const Rect P{100, 0, 199, 30};
  struct Row {
    ui::Align align;
    bool remark;
    Rect r;
  } rows[] = {{ui::alTop, false, {103, 0, 199, 9}},      {ui::alBottom, false, {103, 21, 199, 30}},
              {ui::alLeft, false, {100, 0, 120, 30}},    {ui::alRight, false, {180, 0, 199, 30}},
              {ui::alClient, false, {100, 0, 180, 25}},  {ui::alClient, true, {100, 0, 172, 25}},
              {ui::alNone, false, {103, 2, 123, 12}},    {ui::alCustom, false, {103, 2, 123, 12}}};
  for (const auto& row : rows) {
    p.Align = row.align;
    // The last two arguments bound the alClient case alone: right is 100 + 80 = 180 and bottom is
    // 25. With a remark the right edge gives up 8 more pixels and ends at 172. alNone and alCustom
    // use Left and Top as offsets, hence 103 and 2.
    const Rect r = p.AlignRect(P, row.remark, 80, 25);
    EXPECT_EQ(r.left, row.r.left) << int(row.align);
    EXPECT_EQ(r.top, row.r.top) << int(row.align);
    EXPECT_EQ(r.right, row.r.right) << int(row.align);
    EXPECT_EQ(r.bottom, row.r.bottom) << int(row.align);
  }
}

TEST(TitleControl, TestModeKeepsItInactive) {
  TKalvDBColumnTitleCtrlProps p;
  g_TestMode = true;
  p.SetActive(true);
  g_TestMode = false;
  EXPECT_FALSE(p.Active());
  // The refused activation is not remembered; it has to be asked for again once test mode is over.
  p.SetActive(true);
  EXPECT_TRUE(p.Active());
}

// ---- column sets ------------------------------------------------------------------------------------------------------

namespace {
// A, B base columns, S the separator, P1, P2 principal, X secondary; all chosen visible.
struct SetsGrid : ColumnGrid {
  TKalvDBColumn* S = nullptr;
  // Position and flags decide the set: columns before S are base columns, those after it are
  // principal unless flagged secondary. Without principal columns X moves from index 5 to index 3.
  SetsGrid(bool withPrincipal = true) {
    auto mk = [&](const char* field, const char* caption) {
      TKalvDBColumn* c = add(field);
      c->title().setCaption(caption);
      c->OldVisible = true;
      c->InvisibleWidth = 60;
      return c;
    };
    mk("KEY", "A");
    mk("NAME", "B");
    S = mk("AMOUNT", "S");
    S->IsSelector = true;
    if (withPrincipal) {
      mk("CITY", "P1");
      mk("KEY", "P2");
    }
    mk("NAME", "X")->IsSecondary = true;
    // The flags, OldVisible and InvisibleWidth must be set before these two calls, because the
    // reset picks the columns to show from them.
    grid->InitForLoaded();
    grid->ResetVisibleColls();
  }
  std::string hint() { return S->ButtonProps().Hint; }
};
}  // namespace

TEST(ColumnSets, F3CycleAndHints) {
  SetsGrid g;
  g.form->show();
  g.grid->setFocus();
  ui::test::pump(5);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "P1", "P2"}));
  EXPECT_EQ(g.grid->SeparatorColumn(), 2);
  // The separator was added 60 wide; the reset gives it its fixed width of 14.
  EXPECT_EQ(g.S->width(), 14);
  // The hint names the set that the next switch will bring, not the one on view, so it reads
  // SECUNDARE while P1 and P2 are shown.
  EXPECT_EQ(g.hint(), "Coloane#SECUNDARE#<F3>");
  // The title button and the F3 key must run the same switch, so the test mixes them: a click to
  // the secondary set, then F3 back and forth.
  g.S->OnTitleButtonClick(nullptr);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
  EXPECT_EQ(g.hint(), "Coloane#PRINCIPALE#<F3>");
  ui::test::key(*g.grid, ui::VK_F3);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "P1", "P2"}));
  EXPECT_EQ(g.hint(), "Coloane#SECUNDARE#<F3>");
  ui::test::key(*g.grid, ui::VK_F3);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
}

// F3 in the grid of a data-editing form, pressed while the cell editor stands in a principal column: the secondary
// set shows, the hint follows, and the editor moves to a shown column instead of floating over the one that replaced
// its own.
TEST(ColumnSets, F3InAnEditingGridSwitchesTheSetAndTakesTheEditorAlong) {
  SetsGrid g;
  g.form->show();
  g.grid->setDBOptions(g.grid->dbOptions() | ui::dgEditing | ui::dgAlwaysShowEditor);
  g.grid->setFocus();
  g.grid->setSelectedIndex(4);  // P2
  g.grid->setEditorMode(true);
  ui::test::pump(5);
  ui::InplaceEdit* e = g.grid->inplaceEditor();
  ASSERT_TRUE(e && e->visible());
  // The key goes to the editor, which holds the input at this moment, not to the grid. It has to
  // find its way from there to the set switch.
  ui::test::key(*e, ui::VK_F3);
  ui::test::pump(5);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
  EXPECT_EQ(g.hint(), "Coloane#PRINCIPALE#<F3>");
  const int sel = g.grid->selectedIndex();
  ASSERT_GE(sel, 0);
  EXPECT_TRUE(g.grid->Column(sel)->visible()) << "the editor's column went with its set";
  ASSERT_TRUE(e->visible());
  // Being visible is not enough: the editor must also lie exactly on the current cell after the
  // columns to the right of the separator have changed.
  EXPECT_EQ(e->boundsRect(), g.grid->GetCellRect(g.grid->col(), g.grid->row()));
  auto bmp = ui::test::renderToBitmap(*g.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_f3_secondary_set.png");
}

// The filter row follows a set switch: one column per visible grid column, and the conditions typed over the columns
// that were switched away are gone; those over the base columns stay.
TEST(ColumnSets, ASetSwitchResizesTheFilterRowAndClearsTheCellsRightOfTheSeparator) {
  SetsGrid g;
  auto* row = new TKalvStringGrid(g.form.get());
  row->setParent(g.form.get());
  row->setBounds(0, 0, 600, 26);
  row->setRowCount(1);
  row->setFixedRows(0);
  g.grid->SetUseFilter(true);
  g.grid->SetFilterGrid(row);
  g.grid->InitFilter();
  g.grid->ResetVisibleColls();
  // The number of filter cells before the first shown column, derived from the row itself so that
  // the test does not depend on the grid's indicator.
  const int fixed = row->colCount() - 5;  // A, B, S, P1, P2 shown
  row->setCells(fixed + 0, 0, "7");
  // Offset 3 is P1 now and X after the switch. Without clearing, the condition "Cluj" typed for
  // CITY would end up over X, which shows NAME.
  row->setCells(fixed + 3, 0, "Cluj");
  g.grid->ShowHideSecundaryColls(nullptr);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
  EXPECT_EQ(row->colCount(), fixed + 4);
  EXPECT_EQ(row->cells(fixed + 0, 0), "7");
  EXPECT_EQ(row->cells(fixed + 3, 0), "");
}

TEST(ColumnSets, WithoutPrincipalColumnsTheSecondarySetIsShownAtOnce) {
  SetsGrid g(false);
  EXPECT_EQ(g.grid->SeparatorMode, smsSecundare);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
  EXPECT_TRUE(g.grid->ShowSecundary());
  EXPECT_EQ(g.hint(), "Coloane#PRINCIPALE#<F3>");
  // There is no principal set to go back to, so the switch leaves the shown columns as they are.
  g.grid->ShowHideSecundaryColls(nullptr);
  EXPECT_EQ(g.shown(), (std::vector<std::string>{"A", "B", "", "X"}));
}

TEST(ColumnSets, ResetTable) {
  struct Row {
    // Numbers of principal, secondary and tertiary columns to the right of the separator.
    int p, s, t;
    TSeparatorModeStyle mode;
    // Which set comes next, skipping empty ones: {1, 0, 1} goes from principal straight to
    // tertiary, and {0, 1, 1} starts on secondary and goes on to tertiary. With a single
    // non-principal set, as in {0, 1, 0}, that set stays the next one. With principal columns
    // alone, or none, neither flag is set.
    bool nextSecondary, nextTertiary;
  } rows[] = {{1, 1, 0, smsPrincipale, true, false}, {1, 0, 1, smsPrincipale, false, true},
              {1, 0, 0, smsPrincipale, false, false}, {0, 1, 1, smsSecundare, false, true},
              {0, 1, 0, smsSecundare, true, false},   {0, 0, 1, smsTertiare, false, true},
              {0, 0, 0, smsPrincipale, false, false}};
  for (const auto& row : rows) {
    ColumnGrid g;
    TKalvDBColumn* s = g.add("KEY");
    s->IsSelector = true;
    s->OldVisible = true;
    auto mk = [&](int n, bool sec, bool ter) {
      for (int i = 0; i < n; ++i) {
        TKalvDBColumn* c = g.add("NAME");
        c->OldVisible = true;
        c->IsSecondary = sec;
        c->IsTertiary = ter;
      }
    };
    // The separator was added first, so the columns made here all stand to its right and belong to
    // switchable sets.
    mk(row.p, false, false);
    mk(row.s, true, false);
    mk(row.t, false, true);
    g.grid->InitForLoaded();
    g.grid->ResetVisibleColls();
    EXPECT_EQ(g.grid->SeparatorMode, row.mode) << row.p << row.s << row.t;
    EXPECT_EQ(g.grid->ShowSecundary(), row.nextSecondary) << row.p << row.s << row.t;
    EXPECT_EQ(g.grid->ShowTertiary(), row.nextTertiary) << row.p << row.s << row.t;
  }
}

namespace {
// Two dynamic columns of the given widths and a fixed last column; the grid as wide as the columns plus free.
std::vector<int> Spread(int free, int w1, int w2) {
  ColumnGrid g;
  TKalvDBColumn* a = g.add("KEY", w1);
  TKalvDBColumn* b = g.add("NAME", w2);
  TKalvDBColumn* last = g.add("CITY", 50);
  a->DynamicWidth = b->DynamicWidth = true;
  // FixDim is read in the next line, so it has to be worked out first. The grid's width then also
  // allows one line width for each of the three columns, which leaves exactly free pixels to
  // spread.
  g.grid->RecalcFixDim();
  g.grid->setWidth(g.grid->FixDim() + w1 + w2 + 50 + 3 * g.grid->ColLineWidth + free);
  g.grid->ExpandToGridWidth();
  return {a->width(), b->width(), last->width()};
}
}  // namespace

TEST(ColumnSets, WidthSpreading) {
  // The shares add up to the free space without a lost pixel: 51 + 50 = 101 here and 51 + 52 = 103
  // below. Growth goes to the two dynamic columns, and the last one keeps its 50.
  EXPECT_EQ(Spread(101, 100, 100), (std::vector<int>{151, 150, 50}));
  EXPECT_EQ(Spread(103, 100, 100), (std::vector<int>{151, 152, 50}));
  // When room is missing, the column without DynamicWidth shrinks too, from 50 to 37. The total is
  // 29 + 84 + 37 = 150, which is the 180 asked for less 30.
  EXPECT_EQ(Spread(-30, 30, 100), (std::vector<int>{29, 84, 37}));
}

TEST(ColumnSets, ExpandGivesMinimumWidthsAndHidesASeparatorThatDoesNotFit) {
  SetsGrid g;
  // Column 0 starts below the minimum and is raised to 20; the separator starts too wide and is
  // brought back to 14.
  g.grid->Column(0)->setWidth(10);
  g.S->setWidth(30);
  g.grid->ExpandToGridWidth();
  EXPECT_EQ(g.grid->Column(0)->width(), 20);
  EXPECT_EQ(g.S->width(), 14);
  EXPECT_TRUE(g.S->visible());
  // With 30 pixels left for the data columns, the base columns alone (the first is 20 wide) leave
  // no room for the separator's 14.
  g.grid->setWidth(g.grid->FixDim() + 30);
  g.grid->ShowHideSeparatorCol();
  EXPECT_FALSE(g.S->visible());
}

TEST(ColumnSets, HidingTheSelectedColumnLeavesItSelectable) {
  SetsGrid g;
  g.grid->setSelectedIndex(1);
  // The column is hidden by field name but shown again by index. B is the selected column, and its
  // CanSelect must survive the hiding so that it can be selected once it is back.
  g.grid->AscundeColoana("NAME");
  EXPECT_FALSE(g.grid->Column(1)->visible());
  EXPECT_TRUE(g.grid->Column(1)->CanSelect);
  g.grid->ArataColoanaIdx(1);
  EXPECT_TRUE(g.grid->Column(1)->visible());
}

TEST(ColumnSets, ReorderFollowsInternalIndex) {
  ColumnGrid g;
  // InternalIndex is the place a column should take, not the place it has: KEY is added first but
  // asks for 2, so it ends last.
  g.add("KEY")->InternalIndex = 2;
  g.add("NAME")->InternalIndex = 0;
  g.add("CITY")->InternalIndex = 1;
  g.grid->ReorderColumns();
  EXPECT_EQ(g.grid->Column(0)->fieldName(), "NAME");
  EXPECT_EQ(g.grid->Column(1)->fieldName(), "CITY");
  EXPECT_EQ(g.grid->Column(2)->fieldName(), "KEY");
}

// ---- title control manager ------------------------------------------------------------------------------------------

#include "grid/KalvDBColumnTitle.h"

TEST(TitleControl, ManagerPlacesTheButtonAndForwardsItsClick) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("CITY", 80);
  int clicks = 0;
  c->SetIsAutoComplete(true);
  c->OnTitleButtonClick = [&](pf::rtl::Component*) { ++clicks; };
  TKalvDBColumnTitleCtrl* m = TitleCtrl(c);
  // The title cell has inclusive edges, so a 20 pixel button at its right end starts at 179 - 20 +
  // 1 = 160 and is 21 high.
  m->Draw(Rect{100, 0, 179, 20});
  auto* b = dynamic_cast<TKalvDBColumnTitleButton*>(m->Control());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->left(), 160);
  EXPECT_EQ(b->width(), 20);
  EXPECT_EQ(b->height(), 21);
  EXPECT_EQ(b->tag(), -9990);
  EXPECT_EQ(b->name(), "B_Grid1_CITY");
  // The recorder's line head of a title button names the grid, not the button's own parents.
  const std::string head = RecorderExecuteForm(b);
  // rfind with position 0 can match at the very start alone, so this checks that the line begins
  // with the call.
  EXPECT_EQ(head.rfind("  ExecuteForm(", 0), 0u) << head;
  EXPECT_NE(head.find("." + g.grid->name() + ",'"), std::string::npos) << head;
  b->click();
  EXPECT_EQ(clicks, 1);
  // While the table's controls are disabled a click is swallowed and not queued: the count is
  // still 1 after they are enabled again.
  g.table.disableControls();
  b->click();
  g.table.enableControls();
  EXPECT_EQ(clicks, 1);
}

TEST(TitleControl, TheDescriptionsGlyphFontAndLayoutReachTheButton) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("CITY", 80);
  TKalvDBColumnTitleCtrl* m = TitleCtrl(c);
  // This is a copy, handed back through SetCtrlProps. TitleCtrl(c) is not called again before
  // drawing, because it would copy the column's own description over these values.
  TKalvDBColumnTitleCtrlProps p = m->CtrlProps();
  p.SetActive(true);
  p.Caption = "Filtru";
  auto glyph = std::make_shared<pf::ui::Bitmap>(16, 16);
  glyph->canvas().brush().setColor(0x0000FF);
  glyph->canvas().fillRect(Rect(0, 0, 16, 16));
  p.Glyph = glyph;
  p.ButtonLayout = blGlyphRight;
  pf::ui::Font font;
  font.setHeight(-14);
  font.setStyle(pf::ui::fsItalic);
  p.Font = font;
  m->SetCtrlProps(p);
  m->Draw(Rect{100, 0, 179, 20});
  auto* b = dynamic_cast<TKalvDBColumnTitleButton*>(m->Control());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Glyph().width(), 16);
  EXPECT_EQ(b->ButtonLayout(), blGlyphRight);
  EXPECT_EQ(b->font().height(), -14);
  EXPECT_EQ(b->font().style(), pf::ui::fsItalic);
}

TEST(TitleControl, CheckBoxKeepsItsStateInTheColumnAndTypeChangeRebuilds) {
  ColumnGrid g;
  TKalvDBColumn* c = g.add("NAME", 80);
  c->ButtonProps().SetActive(true);
  TKalvDBColumnTitleCtrl* m = TitleCtrl(c);
  ASSERT_NE(dynamic_cast<TKalvDBColumnTitleButton*>(m->Control()), nullptr);
  // The new type takes effect at the next TitleCtrl call, which replaces the button with a check
  // box. A control pointer taken before that call must not be used afterwards.
  c->ButtonProps().CtrlType = ctctCheckbox;
  m = TitleCtrl(c);
  m->Draw(Rect{0, 0, 79, 20});
  auto* box = dynamic_cast<TKalvDBColumnTitleCheckbox*>(m->Control());
  ASSERT_NE(box, nullptr);
  box->Toggle();
  // The click is written to the column's description as well as to the box; otherwise the next
  // copy of the description would reset the box.
  EXPECT_TRUE(c->ButtonProps().Checked);
  // A later copy of the column's description keeps the state the user clicked.
  m = TitleCtrl(c);
  EXPECT_TRUE(m->CtrlProps().Checked);
  EXPECT_TRUE(box->Checked());
}

// Painting the titles places the separator's button over its title cell, as a real control of the grid.
TEST(ColumnSets, TheSeparatorsTitleButtonIsPaintedOverItsTitle) {
  // The glyph check at the end needs a picture source. It is global, so one is made here unless it
  // already exists.
  if (!kvz::ImageSource) kvz::ImageSource = new kvz::TKalvImageSource();
  SetsGrid g;
  ui::test::pump();
  auto bmp = ui::test::renderToBitmap(*g.form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/column_sets_title_button.png"));
  // The test does not ask for the title control itself; it must have been created and placed by
  // the painting above.
  TKalvDBColumnTitleCtrl* m = g.S->FTitleCtrl;
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Control(), nullptr);
  const Rect cell = g.grid->GetCellRect(g.grid->dataToRawCol(g.grid->SeparatorColumn()), 0);
  EXPECT_TRUE(m->Control()->visible());
  EXPECT_GE(m->Control()->left(), cell.left);
  // left + width is one past the button's last pixel, hence the + 1 on the cell's right edge.
  EXPECT_LE(m->Control()->left() + m->Control()->width(), cell.right + 1);
  EXPECT_LT(m->Control()->top(), cell.bottom);
  auto* b = dynamic_cast<TKalvGlassButton*>(m->Control());
  ASSERT_NE(b, nullptr);
  EXPECT_GT(b->Glyph().width(), 0);  // the selector picture
}
