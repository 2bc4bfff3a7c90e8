// The find-text dialog: the match rules, and searches over a data grid, its column names, a string grid, a tree
// and a memo, driven through the dialog's buttons and the repeat entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dialogs/DialogForms.h"
#include "dialogs/FindText.h"
#include "dialogs/KalvListDlg.h"
#include "grid_fixture.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/messages.h"
#include "pf/rtl/strings.h"
#include "pf/ui/richedit.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;
namespace db = pf::db;

// Both sides folded alike: every letter matches whatever its case, the Romanian ones and "ß"/"SS" included.
TEST(FindRules, LettersMatchWhateverTheirCase) {
  struct Case {
    const char* candidate;
    const char* text;
    bool match;
  } cases[] = {
      {"xAbx", "AB", true},           {"ab", "AB", true},           {"a b", "AB", false},
      {"țelină", "ȚELINĂ", true},     {"Țelină", "țelină", true},   {"ȚELINĂ", "țel", true},
      {"șosea", "ȘOSEA", true},       {"Șosea", "șos", true},       {"înger", "ÎNGER", true},
      {"ÎNGER", "îng", true},         {"câine", "CÂINE", true},     {"CÂINE", "âi", true},
      {"călător", "CĂLĂTOR", true},   {"CĂLĂTOR", "ălă", true},     {"Straße", "STRASSE", true},
      {"STRASSE", "straße", true},    {"strasse", "Straße", true},  {"Straße", "ss", true},
      {"șosea", "SOSEA", false},      {"", "A", false},
      {"abc", "", false},             {"Cod 15", "D 1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FindTextMatches(c.candidate, c.text), c.match) << c.candidate << " / " << c.text;
  // The box shows the text in capitals, as many letters as they take.
  EXPECT_EQ(FindUpper("a\xC8\x99z"), "A\xC8\x98Z");
  EXPECT_EQ(FindUpper("țelină"), "ȚELINĂ");
  EXPECT_EQ(FindUpper("straße"), "STRASSE");
}

TEST(FindRules, ColumnNamePatterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"COD", "COD", true},      {"CODART", "COD", false},  {"CODART", "COD%", true}, {"CODART", "%ART", true},
      {"ARTA", "%ART", false},   {"ABAB", "%AB", false},    {"CODART", "%OD%", true}, {"codart", "cod%", true},
      {"A%B", "A%B", true},      {"AXB", "A%B", false},     {"DEN_ȚARĂ", "%țară", true},
      {"den_țară", "%ȚARĂ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(FindColumnMatches(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

namespace {

// A grid that searches EXTRA and a field its table lacks after its last column.
class SupGrid : public TKalvDBGrid {
public:
  using TKalvDBGrid::TKalvDBGrid;
  void AddSuplimentare(pf::rtl::StringList& s) override {
    s.clear();
    s.add("MISSING");
    s.add("EXTRA");
  }
};

struct FindFixture {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  db::MemTable table;
  db::DataSource source;
  SupGrid* grid = nullptr;
  explicit FindFixture(int rows) {
    TFrmFindText::FreeDialog();
    form->setName("FrmFind");
    form->setBorderStyle(ui::bsNone);
    form->setBounds(100, 300, 700, 420);
    table.fieldDefs().add("KEY", db::ftInteger);
    table.fieldDefs().add("NAME", db::ftString, 30);
    table.fieldDefs().add("CITY", db::ftString, 20);
    table.fieldDefs().add("EXTRA", db::ftString, 20);
    table.createDataSet();
    static const char* cities[] = {"Cluj", "Iasi", "Brasov", "Sibiu", "Arad"};
    for (int i = 1; i <= rows; ++i)
      table.appendRecord({i, "Name " + std::to_string(i), std::string(cities[i % 5]), "note" + std::to_string(i)});
    table.first();
    source.setDataSet(&table);
    grid = new SupGrid(form.get());
    grid->setName("Grid1");
    grid->setParent(form.get());
    grid->setBounds(0, 0, 600, 300);
    grid->Columns().clear();
    grid->Columns().setState(ui::csCustomized);
    for (const char* f : {"KEY", "NAME", "CITY"}) grid->Columns().add()->setFieldName(f);
    grid->setDataSource(&source);
  }
  ~FindFixture() {
    TFrmFindText::FreeDialog();
    form.reset();
    ui::test::pump();
  }
  int key() { return table.fieldByName("KEY").asInteger(); }
};

// Opens the dialog through Open, types Text and presses Enter once, then leaves it.
template <class Open>
void SearchThroughDialog(Open&& open, const std::string& text, std::function<void(TFrmFindText&)> after = {}) {
  ui::test::onNextModal([text, after](ui::Form& f) {
    auto& d = dynamic_cast<TFrmFindText&>(f);
    d.Combo->setText(text);
    ui::test::key(*d.Combo, ui::VK_RETURN);
    if (after) after(d);
    d.setModalResult(ui::mrCancel);
  });
  open();
}

}  // namespace

TEST(FindText, F4OnTheGridFindsTheRecordAndTheColumn) {
  FindFixture fx(40);
  SearchThroughDialog([&] { fx.grid->FindText(); }, "me 15");
  EXPECT_EQ(fx.key(), 15);
  EXPECT_EQ(fx.grid->FindedColumn(), 1);
  EXPECT_EQ(fx.grid->selectedIndex(), 1);
  // The dialog's repeat continues after the match; nothing further holds the text, so the search stops at the
  // end, on the last record, without wrapping.
  TFrmFindText::FindNext(fx.form.get(), fx.grid);
  EXPECT_EQ(fx.key(), 40);
  ASSERT_NE(TFrmFindText::Dialog(), nullptr);
  EXPECT_TRUE(TFrmFindText::Dialog()->EndMarkerShown());
}

TEST(FindText, SearchesForwardOnlyAndShowsTheEndMarker) {
  FindFixture fx(20);
  fx.table.locate("KEY", pf::rtl::Value(15));
  fx.grid->SetFindedColumn(0);
  bool eof = false;
  SearchThroughDialog([&] { TFrmFindText::Execute(fx.form.get(), fx.grid, ""); }, "Name 3",
                      [&](TFrmFindText& d) { eof = d.EndMarkerShown(); });
  EXPECT_TRUE(eof);
  EXPECT_EQ(fx.key(), 20);
  // The first occurrence starts from the top.
  ui::test::onNextModal([](ui::Form& f) {
    auto& d = dynamic_cast<TFrmFindText&>(f);
    d.bFind->click();
  });
  TFrmFindText::Execute(fx.form.get(), fx.grid, "");
  EXPECT_EQ(fx.key(), 3);
}

TEST(FindText, SupplementaryFieldsComeAfterTheLastColumnAndTheRepeatTakesTheNextRecord) {
  FindFixture fx(10);
  fx.grid->SetFindedColumn(0);
  SearchThroughDialog([&] { TFrmFindText::Execute(fx.form.get(), fx.grid, ""); }, "NOTE4");
  EXPECT_EQ(fx.key(), 4);
  EXPECT_EQ(fx.grid->FindedColumn(), 0);
  EXPECT_EQ(TFrmFindText::Dialog()->FCurrentCol, -1);
  // "O" is in every note and in "Brasov", "Cluj"? no: the repeat starts at column 0 of record 5.
  TFrmFindText::Dialog()->Combo->setText("NOTE");
  TFrmFindText::FindNext(fx.form.get(), fx.grid);
  EXPECT_EQ(fx.key(), 5);
}

TEST(FindText, ARepeatAfterTheLastColumnSkipsThatRecordsSupplementaryFields) {
  FindFixture fx(10);
  fx.table.locate("KEY", pf::rtl::Value(2));
  fx.grid->SetFindedColumn(1);
  // CITY of record 2 is "Brasov": a match in the last column.
  SearchThroughDialog([&] { TFrmFindText::Execute(fx.form.get(), fx.grid, ""); }, "BRA");
  EXPECT_EQ(fx.key(), 2);
  EXPECT_EQ(fx.grid->FindedColumn(), 2);
  // "2" is in record 2's note, but the repeat goes on at column 0 of record 3: the next "2" is KEY 12? none: 10 rows.
  TFrmFindText::Dialog()->Combo->setText("NOTE2");
  TFrmFindText::FindNext(fx.form.get(), fx.grid);
  EXPECT_TRUE(TFrmFindText::Dialog()->EndMarkerShown());
}

TEST(FindText, ColumnNamesFollowThePatternRules) {
  FindFixture fx(3);
  fx.grid->setSelectedIndex(0);
  SearchThroughDialog([&] { TFrmFindText::ExecuteCol(fx.form.get(), fx.grid, ""); }, "%TY");
  EXPECT_EQ(fx.grid->selectedIndex(), 2);
  EXPECT_EQ(fx.grid->FindedColumn(), 2);
  // The repeat at the last column does nothing.
  TFrmFindText::Dialog()->Combo->setText("KEY");
  TFrmFindText::FindNextCol(fx.form.get(), fx.grid);
  EXPECT_EQ(fx.grid->selectedIndex(), 2);
}

TEST(FindText, HistoryKeepsOneEntryPerTextNewestFirst) {
  FindFixture fx(5);
  for (const char* t : {"NAME", "CLUJ", "NAME"})
    SearchThroughDialog([&] { TFrmFindText::Execute(fx.form.get(), fx.grid, ""); }, t);
  EXPECT_EQ(TFrmFindText::Dialog()->History(), (std::vector<std::string>{"NAME", "CLUJ"}));
}

// A form at 200,300 of w by h holding one control of kind C at its top left, 20 pixels short of each edge.
template <class C>
C* HostedIn(std::unique_ptr<ui::Form>& form, int w, int h) {
  form.reset(ui::Form::createNew(nullptr));
  form->setBounds(200, 300, w, h);
  auto* c = new C(form.get());
  c->setParent(form.get());
  c->setBounds(0, 0, w - 20, h - 20);
  return c;
}

TEST(FindText, ARepeatBeforeAnyDialogDoesNothing) {
  FindFixture fx(5);
  fx.table.first();
  TFrmFindText::FindNext(fx.form.get(), fx.grid);
  EXPECT_EQ(TFrmFindText::Dialog(), nullptr);
  EXPECT_EQ(fx.key(), 1);
}

TEST(FindText, StringGridRowsAreSearchedOnTheTextColumn) {
  TFrmFindText::FreeDialog();
  std::unique_ptr<ui::Form> form;
  auto* g = HostedIn<ui::StringGrid>(form, 300, 300);
  g->setColCount(2);
  g->setFixedRows(0);
  g->setRowCount(4);
  const char* rows[] = {"Alfa", "Beta", "Gama", "Alfabet"};
  for (int i = 0; i < 4; ++i) g->setCells(1, i, rows[i]);
  g->setRow(0);
  SearchThroughDialog([&] { TFrmFindText::ExecuteString(form.get(), g, ""); }, "ALFA");
  EXPECT_EQ(g->row(), 3);
  TFrmFindText::FindStringNext(form.get(), g);
  EXPECT_EQ(g->row(), 3);
  EXPECT_TRUE(TFrmFindText::Dialog()->EndMarkerShown());
  TFrmFindText::FreeDialog();
}

TEST(FindText, ATreeMatchInACollapsedBranchExpandsIt) {
  TFrmFindText::FreeDialog();
  std::unique_ptr<ui::Form> form;
  auto* t = HostedIn<ui::TreeView>(form, 300, 300);
  ui::TreeNode* a = t->items().add(nullptr, "Documente");
  t->items().addChild(a, "Facturi");
  ui::TreeNode* b = t->items().add(nullptr, "Rapoarte");
  ui::TreeNode* deep = t->items().addChild(b, "Balanta");
  a->collapse(true);
  b->collapse(true);
  TFrmFindText::ExecuteTree(form.get(), t, "balan");
  EXPECT_EQ(t->selected(), deep);
  EXPECT_TRUE(b->expanded());
  TFrmFindText::FreeDialog();
}

TEST(FindText, RichTextSearchSelectsTheMatchAndHidesTheRepeatButtons) {
  TFrmFindText::FreeDialog();
  std::unique_ptr<ui::Form> form;
  auto* m = HostedIn<ui::RichEdit>(form, 400, 300);
  m->setText("Versiunea noua aduce facturi si NOUA interfata");
  bool nextShown = true;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& d = dynamic_cast<TFrmFindText&>(f);
    nextShown = d.BFindNext->visible() || d.bFindNextAll->visible();
    d.Combo->setText("NOUA");
    d.bFind->click();
  });
  TFrmFindText::ExecuteRich(form.get(), m, "");
  EXPECT_FALSE(nextShown);
  EXPECT_EQ(m->selStart(), 10);
  EXPECT_EQ(m->selLength(), 4);
  TFrmFindText::FindRichNext(form.get(), m);
  EXPECT_EQ(m->selStart(), 32);
  TFrmFindText::FreeDialog();
}

TEST(FindText, RendersTheDialogWithTheEndMarker) {
  FindFixture fx(5);
  fx.form->show();
  SearchThroughDialog([&] { fx.grid->FindText(); }, "ABSENT", [](TFrmFindText& d) {
    ui::test::pump(10);
    auto bmp = ui::test::renderToBitmap(d);
    ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "/find_text.png"));
    // what it shows: the searched text stays in the box, and the end marker is on the dialog, drawn
    EXPECT_EQ(d.Combo->text(), "ABSENT");
    EXPECT_TRUE(d.EndMarkerShown());
    ASSERT_TRUE(d.PEOF->visible());
    const pf::rtl::Point at = d.screenToClient(d.PEOF->clientToScreen({0, 0}));
    int drawn = 0;
    const pf::rtl::Color back = ui::test::pixel(*bmp, at.x + 1, at.y + 1);
    for (int y = at.y; y < at.y + d.PEOF->height(); ++y)
      for (int x = at.x; x < at.x + d.PEOF->width(); ++x) drawn += ui::test::pixel(*bmp, x, y) != back;
    EXPECT_GT(drawn, 20);
  });
}

// The find dialog, with its end marker, in the mode the start-up read (the binary runs once per mode): every enabled
// caption reads at 4.5:1.
TEST(ListsLook, FindDialogReads) {
  const std::string mode = GetThemeModeName(ThemeMode);
  FindFixture fx(5);
  fx.form->show();
  bool seen = false;
  SearchThroughDialog([&] { fx.grid->FindText(); }, "ABSENT", [&](TFrmFindText& d) {
    ui::test::pump(10);
    auto bmp = ui::test::renderToBitmap(d);
    const int ox = (bmp->width() - d.clientWidth()) / 2, oy = bmp->height() - d.clientHeight() - ox;
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "/find_text_" + mode + ".png");
    for (const auto& bad : kvz::testing::UnreadableCaptions(*bmp, d, {ox, oy})) ADD_FAILURE() << mode << ": " << bad;
    seen = true;
  });
  EXPECT_TRUE(seen);
}

TEST(FindText, F4AndF5InTheFrameworksTreeOpenAndRepeatTheSearch) {
  TFrmFindText::FreeDialog();
  std::unique_ptr<ui::Form> form;
  auto* t = HostedIn<TKalvTreeView>(form, 300, 300);
  ui::TreeNode* a = t->items().add(nullptr, "Vanzari");
  ui::TreeNode* b = t->items().add(nullptr, "Vanzari pe luni");
  t->setSelected(t->items().add(nullptr, "Achizitii"));
  t->setSelected(t->items().item(0));
  form->show();
  SearchThroughDialog([&] { ui::test::key(*t, ui::VK_F4); }, "VANZARI");
  EXPECT_EQ(t->selected(), b);
  t->setSelected(a);
  ui::test::key(*t, ui::VK_F5);
  EXPECT_EQ(t->selected(), b);
  TFrmFindText::FreeDialog();
}

TEST(FindText, F5OnTheGridGoesOnToTheNextColumnOfTheSameRecord) {
  FindFixture fx(5);
  SearchThroughDialog([&] { fx.grid->FindText(); }, "a");
  EXPECT_EQ(fx.key(), 1);
  EXPECT_EQ(fx.grid->FindedColumn(), 1);  // "Name 1"
  fx.grid->FindNext();
  EXPECT_EQ(fx.key(), 1);
  EXPECT_EQ(fx.grid->FindedColumn(), 2);  // "Iasi" of the same record, not skipped
  fx.grid->FindNext();
  EXPECT_EQ(fx.key(), 2);
  EXPECT_EQ(fx.grid->FindedColumn(), 1);
}

namespace {

// Romanian words in both their comma and their cedilla forms (older code pages and keyboards write the cedilla),
// a Turkish word with its dotless i, and a word whose é is one character and one whose é is e and an accent.
const std::vector<std::string> kWords = {
    "---",     "țelină",  "Țelină", "ȘOSEA",   "șosea nouă", "înger",     "ÎNGER",        "câine",     "CĂLĂTOR",
    "călător", "Straße",  "STRASSE", "strasse", "Braşov",     "la Brașov", "Ţara de Sus", "țara veche", "ışık",
    "Café",    "cafe\xCC\x81 mic"};

// The find dialog's next run: the text typed key by key into its box, then Enter pressed while it finds on; Found
// tells what the target shows reached after each Enter.
void TypeAndFindAll(const std::string& Typed, std::string& Shown, std::vector<std::string>& Seen,
                    std::function<std::string()> Found) {
  ui::test::onNextModal([&Typed, &Shown, &Seen, Found](ui::Form& f) {
    auto& d = dynamic_cast<TFrmFindText&>(f);
    ui::test::typeText(*d.Combo, Typed);
    ui::test::pump();
    Shown = d.Combo->text();
    for (std::size_t guard = 0; guard <= kWords.size(); ++guard) {
      ui::test::key(*d.Combo, ui::VK_RETURN);
      ui::test::pump();
      if (!d.FTextFound) break;
      Seen.push_back(Found());
    }
    d.setModalResult(ui::mrCancel);
  });
}

}  // namespace

// F4 in a data grid, a tree, the list dialog's string grid, a memo and a rich text, the text typed in either case:
// every word holding it in any case is reached, Romanian letters and "ß"/"SS" included, a Romanian letter in its comma
// or its cedilla form finds both, an é finds both its spellings, and the box shows the text in capitals.
TEST(FindText, F4FindsEveryWordWhateverTheCaseOfItsLetters) {
  struct Case {
    const char* typed;
    const char* shown;
    std::vector<int> found;
  } cases[] = {
      {"țelină", "ȚELINĂ", {1, 2}},  {"ȘOSEA", "ȘOSEA", {3, 4}},          {"îng", "ÎNG", {5, 6}},
      {"âine", "ÂINE", {7}},         {"călă", "CĂLĂ", {8, 9}},             {"straße", "STRASSE", {10, 11, 12}},
      {"STRASSE", "STRASSE", {10, 11, 12}},
      {"brașov", "BRAȘOV", {13, 14}},  {"braşov", "BRAŞOV", {13, 14}},    {"țara", "ȚARA", {15, 16}},
      {"ţara", "ŢARA", {15, 16}},      {"ışık", "IŞIK", {17}},               {"café", "CAFÉ", {18, 19}},
      {"cafe\xCC\x81", "CAFE\xCC\x81", {18, 19}},
  };
  enum Target { Grid, Tree, StringGrid, Memo, Rich };
  const char* const Names[] = {"grid", "tree", "string grid", "memo", "rich text"};
  for (Target target : {Grid, Tree, StringGrid, Memo, Rich}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Names[target]) + " / " + c.typed);
      TFrmFindText::FreeDialog();
      std::string shown;
      std::vector<std::string> seen;
      if (target == Grid) {
        FindFixture fx(0);
        for (std::size_t i = 0; i < kWords.size(); ++i)
          fx.table.appendRecord({int(i), kWords[i], std::string("Cluj"), std::string()});
        fx.table.first();
        fx.grid->SetFindedColumn(0);
        fx.form->show();
        fx.grid->setFocus();
        TypeAndFindAll(c.typed, shown, seen, [&] { return fx.table.fieldByName("NAME").asString(); });
        ui::test::key(*fx.grid, ui::VK_F4);
      } else if (target == Tree) {
        std::unique_ptr<ui::Form> form;
        auto* t = HostedIn<TKalvTreeView>(form, 300, 300);
        ui::TreeNode* parent = nullptr;
        for (std::size_t i = 0; i < kWords.size(); ++i)
          if (i % 4 == 0) parent = t->items().add(nullptr, kWords[i]);
          else t->items().addChild(parent, kWords[i]);
        t->setSelected(t->items().item(0));
        form->show();
        t->setFocus();
        TypeAndFindAll(c.typed, shown, seen, [&] { return t->selected()->text(); });
        ui::test::key(*t, ui::VK_F4);
        TFrmFindText::FreeDialog();
      } else if (target == StringGrid) {
        TKalvListDlg d(nullptr);
        for (const std::string& w : kWords) d.Add(w);
        ui::test::onNextModal([&](ui::Form& f) {
          auto& lf = dynamic_cast<TKalvListDialogFrm&>(f);
          lf.Grid->setRow(0);
          TypeAndFindAll(c.typed, shown, seen, [&] { return lf.Grid->cells(1, lf.Grid->row()); });
          ui::test::key(*lf.Grid, ui::VK_F4);
          lf.setModalResult(ui::mrCancel);
        });
        d.Execute(nullptr);
        TFrmFindText::FreeDialog();
      } else {
        // one word a line; a match is told by the line its selection starts on
        std::unique_ptr<ui::Form> form;
        ui::WinControl* edit = nullptr;
        std::function<std::pair<int, int>()> selection;
        if (target == Memo) {
          auto* m = HostedIn<ui::Memo>(form, 400, 300);
          selection = [m] { return std::make_pair(m->selStart(), m->selLength()); };
          edit = m;
        } else {
          auto* r = HostedIn<ui::RichEdit>(form, 400, 300);
          selection = [r] { return std::make_pair(r->selStart(), r->selLength()); };
          edit = r;
        }
        std::string text;
        for (const std::string& w : kWords) text += (text.empty() ? "" : "\n") + w;
        edit->setText(text);
        form->show();
        TypeAndFindAll(c.typed, shown, seen, [&] {
          const std::u32string chars = pf::rtl::utf8::toUtf32(edit->text());
          const int at = selection().first;
          EXPECT_GT(selection().second, 0);
          return kWords[std::size_t(std::count(chars.begin(), chars.begin() + at, U'\n'))];
        });
        if (target == Memo) TFrmFindText::ExecuteRich(form.get(), static_cast<ui::Memo*>(edit), "");
        else TFrmFindText::ExecuteRich(form.get(), static_cast<ui::RichEdit*>(edit), "");
        TFrmFindText::FreeDialog();
      }
      std::vector<std::string> expected;
      for (int i : c.found) expected.push_back(kWords[std::size_t(i)]);
      // The list dialog shows its rows sorted: the same words, in its order.
      if (target == StringGrid) {
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(shown, c.shown);
      EXPECT_EQ(seen, expected);
    }
  }
}

// The tree's default text and the rich text go by the same folding.
TEST(FindText, TheDefaultTextAndTheRichTextFoldAlike) {
  TFrmFindText::FreeDialog();
  {
    std::unique_ptr<ui::Form> form;
    auto* t = HostedIn<ui::TreeView>(form, 300, 300);
    t->items().add(nullptr, "Legume");
    ui::TreeNode* lower = t->items().add(nullptr, "țelină");
    t->items().add(nullptr, "Țelină");
    TFrmFindText::ExecuteTree(form.get(), t, "țelină");
    EXPECT_EQ(t->selected(), lower);
    EXPECT_EQ(TFrmFindText::Dialog()->Combo->text(), "ȚELINĂ");
    TFrmFindText::FreeDialog();
  }
  {
    std::unique_ptr<ui::Form> form;
    auto* m = HostedIn<ui::RichEdit>(form, 400, 300);
    m->setText("Straße, țelină și Țelină");
    std::vector<std::string> selected;
    for (const char* typed : {"strasse", "ȚELINĂ"}) {
      ui::test::onNextModal([&, typed](ui::Form& f) {
        auto& d = dynamic_cast<TFrmFindText&>(f);
        ui::test::typeText(*d.Combo, typed);
        ui::test::key(*d.Combo, ui::VK_RETURN);
        selected.push_back(m->selText());
        ui::test::key(*d.Combo, ui::VK_RETURN);
        selected.push_back(d.FTextFound ? m->selText() : "(end)");
        d.setModalResult(ui::mrCancel);
      });
      TFrmFindText::ExecuteRich(form.get(), m, "");
      TFrmFindText::FreeDialog();
    }
    EXPECT_EQ(selected, (std::vector<std::string>{"Straße", "(end)", "țelină", "Țelină"}));
    TFrmFindText::FreeDialog();
  }
}
