// The list dialog and the lookup list dialog: order, layout, keys, choosing, multi-select and the grid's lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "designer/KalvDBRecorder.h"
#include "designer/KalvMemoEdit.h"
#include "dialogs/DialogForms.h"
#include "dialogs/FindText.h"
#include "dialogs/KalvDBListDlg.h"
#include "dialogs/KalvListDlg.h"
#include "grid_fixture.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;
namespace db = pf::db;

namespace {

// Reads the texts back by index, so a comparison with the result checks the items' order as well
// as their content.
std::vector<std::string> Displays(const TKalvListDlg& d) {
  std::vector<std::string> r;
  for (int i = 0; i < d.Count(); ++i) r.push_back(d.Items(i)->Display);
  return r;
}

// Runs script on the dialog's form once it is shown modally.
void OnShown(std::function<void(TKalvListDialogFrm&)> script) {
  // Must be called before Execute, which does not return until the form closes; the script
  // therefore has to leave a modal result, by a key or by setModalResult.
  ui::test::onNextModal([script](ui::Form& f) {
    auto* lf = dynamic_cast<TKalvListDialogFrm*>(&f);
    // A failed ASSERT in a lambda leaves just the lambda: on a form of another class the script is
    // not run.
    ASSERT_NE(lf, nullptr);
    script(*lf);
  });
}

// Rows on colours of their own, each with its glyph; "Sterge" in dark red.
const TKalvGlifeKind kRowGlyphs[] = {glPermis, glInterzis, glCheck, glAnulat, glBlocat, glHand};
// The low byte is red, as in the dark red 0x0000C0 below: 0xE0F0FF is red FF, green F0, blue E0, a
// warm tint and not a blue one.
const TColor kRowBacks[] = {0xFFFFFF, 0xE0F0FF, 0xD0FFD0, 0xFFE0E0, 0xFFFFFF, 0xF0F0F0};
const char* const kRowTexts[] = {"Adauga document", "Anuleaza", "Valideaza", "Sterge", "Blocheaza", "Preia"};

// The first n of those rows in a dialog captioned "Alege actiunea" that shows them all.
void AddColouredRows(TKalvListDlg& d, int n) {
  d.UseColors = true;
  d.UseGlife = true;
  d.SetCaption("Alege actiunea");
  for (int i = 0; i < n; ++i) {
    // The list takes the item over and frees it with itself, so nothing here deletes it.
    auto* it = new TKalvListDlgItem;
    it->Display = kRowTexts[i];
    it->GlifeKind = kRowGlyphs[i];
    it->BkColor = kRowBacks[i];
    it->FntColor = i == 3 ? 0x0000C0 : 0x202020;
    d.Add(it);
  }
  // With as many visible rows as items nothing is scrolled out, and a rendered picture holds each
  // row at its cellRect.
  d.SetVisibleItems(n);
}

void SavePng(ui::Control& c, const std::string& name) {
  auto bmp = ui::test::renderToBitmap(c);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "/" + name));
}

}  // namespace

// Ordinal order compares character codes: "B" (66) comes before "a" (97) and "b" (98). A sorted
// Add answers -1 instead of a position; an unsorted one appends and answers the new index.
TEST(ListDialog, SortedAddPutsItemsInOrdinalOrder) {
  TKalvListDlg d(nullptr);
  EXPECT_EQ(d.Add("b"), -1);
  EXPECT_EQ(d.Add("B"), -1);
  EXPECT_EQ(d.Add("a"), -1);
  EXPECT_EQ(Displays(d), (std::vector<std::string>{"B", "a", "b"}));
  TKalvListDlg u(nullptr);
  u.SetSorted(false);
  EXPECT_EQ(u.Add("b"), 0);
  EXPECT_EQ(u.Add("a"), 1);
  EXPECT_EQ(Displays(u), (std::vector<std::string>{"b", "a"}));
}

// Del takes a text or an index. -1 stands for the last item, here "beta" once "Gama" is gone; an
// index past the end, such as 7 in a list of one, changes nothing, and Items answers null for it.
TEST(ListDialog, DelContainsAndItemsIgnoreAsciiCase) {
  TKalvListDlg d(nullptr);
  for (const char* s : {"Alfa", "beta", "Gama"}) d.Add(s);
  EXPECT_EQ(d.Contains("BETA"), 1);
  EXPECT_EQ(d.Contains("delta"), -1);
  d.Del("GAMA");
  EXPECT_EQ(Displays(d), (std::vector<std::string>{"Alfa", "beta"}));
  d.Del(-1);
  EXPECT_EQ(Displays(d), (std::vector<std::string>{"Alfa"}));
  d.Del(7);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d.Items(5), nullptr);
}

TEST(ListDialog, ItemFreesAnOwnedObject) {
  // Counts its own destructions through a pointer, so the count outlives the dialog and a second
  // delete would show as 2.
  struct Probe {
    int* n;
    ~Probe() { ++*n; }
  };
  int freed = 0;
  {
    TKalvListDlg d(nullptr);
    auto* item = new TKalvListDlgItem;
    item->Display = "x";
    item->SetOwnedObj(new Probe{&freed});
    d.Add(item);
    // The pointer given to Add stays the caller's: this one is the address of a local, which must
    // not be deleted.
    d.Add("y", &freed);  // not owned
  }
  EXPECT_EQ(freed, 1);
}

TEST(ListDialog, HeightFollowsRowsAndScreen) {
  const int screenH = 1000;
  // Five rows with the whole screen below them: neither the cap nor the minimum comes into play.
  EXPECT_EQ(ListDialogHeight(19, 5, 0, screenH), 164);
  // 100 pixels above the bottom: capped at 80, then raised to the minimum of three rows.
  EXPECT_EQ(ListDialogHeight(19, 5, screenH - 100, screenH), 101);
  // An empty list gets the same three-row minimum, 101, as the capped one above.
  EXPECT_EQ(ListDialogHeight(19, 0, 0, screenH), 101);
}

TEST(ListDialog, ExecuteLaysOutUnderTheControlAndAnswersTheSortedIndex) {
  gridfx::Fixture fx(3);
  TKalvListDlg d(nullptr);
  for (const char* s : {"Zeta", "Alfa", "Mu"}) d.Add(s);
  int height = 0, width = 0, top = 0, left = 0;
  // The position and size are copied out while the form lives; after Execute DlgForm is null again
  // and there is nothing left to measure.
  OnShown([&](TKalvListDialogFrm& f) {
    height = f.height();
    width = f.width();
    top = f.top();
    left = f.left();
    // The rows are sorted to Alfa, Mu, Zeta, so row 2 is "Zeta", added first: the answer is the
    // place in the sorted list, not the order of adding.
    f.Grid->setRow(2);
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  EXPECT_EQ(d.Execute(fx.grid), 2);
  EXPECT_EQ(d.SelectedIndex(), 2);
  // Three items still get the height of five rows, the 164 that ListDialogHeight gives above.
  EXPECT_EQ(height, 164);
  EXPECT_EQ(width, 192);
  const pf::rtl::Point under = fx.form->clientToScreen(pf::rtl::Point(0, fx.grid->height()));
  EXPECT_EQ(left, under.x);
  EXPECT_EQ(top, under.y);
  EXPECT_EQ(d.DlgForm(), nullptr);
  OnShown([](TKalvListDialogFrm& f) { ui::test::key(*f.Grid, ui::VK_ESCAPE); });
  EXPECT_EQ(d.Execute(fx.grid), -1);
}

TEST(ListDialog, AWideTextWidensTheDialogByFifty) {
  TKalvListDlg d(nullptr);
  const std::string wide(60, 'W');
  d.Add(wide);
  d.Add("x");
  int width = 0, textWidth = 0;
  OnShown([&](TKalvListDialogFrm& f) {
    width = f.width();
    // Measured inside the script because the width depends on the shown form's own font.
    textWidth = ListTextWidth(f.font(), wide);
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
  // 192 is the width a list of short texts gets; a text no wider than that would not test the
  // widening.
  ASSERT_GT(textWidth, 192);
  EXPECT_EQ(width, textWidth + 50);
}

TEST(ListDialog, NearTheScreenBottomTheDialogOpensAboveTheControl) {
  TKalvListDlg d(nullptr);
  d.Add("a");
  d.Add("b");
  // A control 30 high whose bottom is 50 pixels above the screen's bottom.
  std::unique_ptr<ui::Form> host(ui::Form::createNew(nullptr));
  host->setBorderStyle(ui::bsNone);
  const int screenH = ui::screen().height();
  // Without a border the host's client area starts at its corner, so the edit spans screenH - 80
  // to screenH - 50. The 50 pixels below it cannot hold the minimum height of 101, and the dialog
  // goes above, its top at screenH - 181.
  host->setBounds(0, screenH - 200, 300, 200);
  auto* edit = new ui::Edit(host.get());
  edit->setParent(host.get());
  edit->setBounds(10, 120, 100, 30);
  int top = 0, height = 0;
  OnShown([&](TKalvListDialogFrm& f) {
    top = f.top();
    height = f.height();
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(edit);
  const int controlTop = host->clientToScreen(pf::rtl::Point(0, 120)).y;
  EXPECT_EQ(height, 101);
  EXPECT_EQ(top, controlTop - height);
}

TEST(ListDialog, IncrementalSearchMovesOnlyWhileTheFirstLetterAgrees) {
  const std::vector<std::string> rows{"Aa", "Ab", "Ba"};
  // The answer is the first row that starts with the text: "A" finds row 0, "Ab" row 1. A text
  // that no row starts with, and the empty text, give -1.
  EXPECT_EQ(ListIncrementalRow(rows, "A"), 0);
  EXPECT_EQ(ListIncrementalRow(rows, "Ab"), 1);
  EXPECT_EQ(ListIncrementalRow(rows, "Abc"), -1);
  EXPECT_EQ(ListIncrementalRow(rows, ""), -1);
  TKalvListDlg d(nullptr);
  for (const std::string& s : rows) d.Add(s);
  std::vector<int> seen;
  OnShown([&](TKalvListDialogFrm& f) {
    // Typed in lower case, the letters gather as "A", "Ab", "Abc". The last finds no row, so the
    // selection stays on row 1 while the text still grows; Backspace takes one letter off it.
    for (const char* k : {"a", "b", "c"}) {
      ui::test::typeText(*f.Grid, k);
      seen.push_back(f.Grid->row());
    }
    EXPECT_EQ(f.SText, "Abc");
    ui::test::key(*f.Grid, ui::VK_BACK);
    EXPECT_EQ(f.SText, "Ab");
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
}

TEST(ListDialog, MultiSelectWithAutoRemoveEmptiesTheListAndAnswersMinusOne) {
  TKalvListDlg d(nullptr);
  for (const char* s : {"c", "a", "b"}) d.Add(s);
  d.SetMultiSelect(true);
  d.SetAutoRemoveOnSelect(true);
  std::vector<int> chosen;
  // The index is the one in the list as it stands at that moment. As each chosen item is removed,
  // row 0 is "a", then "b", then "c", and the handler gets 0 three times.
  d.OnItemSelect = [&](TKalvListDlg* s, int i) {
    EXPECT_EQ(s, &d);
    chosen.push_back(i);
  };
  int rounds = 0;
  OnShown([&](TKalvListDialogFrm& f) {
    // The form closes itself when the last item is gone, which ends the loop; the limit of 5 keeps
    // a form that stays open from hanging the test.
    while (f.modalResult() == ui::mrNone && rounds < 5) {
      f.Grid->setRow(0);
      ui::test::key(*f.Grid, ui::VK_RETURN);
      ++rounds;
    }
  });
  EXPECT_EQ(d.Execute(nullptr), -1);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(chosen, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(d.Count(), 0);
}

TEST(ListDialog, DeleteTogglesTheMarkAndAnEmptyListChoosesNothing) {
  TKalvListDlg d(nullptr);
  d.CanDelete = true;
  for (const char* s : {"Unu", "Doi", "Trei"}) d.Add(s);
  OnShown([&](TKalvListDialogFrm& f) {
    // Sorted, the rows are Doi, Trei, Unu. Delete marks "Trei" and leaves it in the list, so the
    // indexes do not shift; "Unu" is marked and unmarked by two presses.
    f.Grid->setRow(1);
    ui::test::key(*f.Grid, ui::VK_DELETE);
    EXPECT_TRUE(d.Items(1)->Deleted);
    f.Grid->setRow(2);
    ui::test::key(*f.Grid, ui::VK_DELETE);
    ui::test::key(*f.Grid, ui::VK_DELETE);
    EXPECT_FALSE(d.Items(2)->Deleted);
    // Moves the selection off the marked row, so the picture shows the mark without the
    // selection's colours.
    f.Grid->setRow(0);
    ui::test::pump(10);
    SavePng(f, "list_dialog_deleted.png");
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
  TKalvListDlg empty(nullptr);
  OnShown([&](TKalvListDialogFrm& f) {
    // The grid keeps one row even without items, so Enter on row 0 has no item behind it: it must
    // leave the dialog open, and the script closes it.
    EXPECT_EQ(f.Grid->rowCount(), 1);
    ui::test::key(*f.Grid, ui::VK_RETURN);
    EXPECT_EQ(f.modalResult(), ui::mrNone);
    f.setModalResult(ui::mrCancel);
  });
  EXPECT_EQ(empty.Execute(nullptr), -1);
}

TEST(ListDialog, RendersColoursAndGlyphs) {
  TKalvListDlg d(nullptr);
  AddColouredRows(d, 6);
  const auto& backs = kRowBacks;
  const auto& texts = kRowTexts;
  OnShown([&](TKalvListDialogFrm& f) {
    f.Grid->setRow(2);
    ui::test::pump(10);
    SavePng(f, "list_dialog_colours.png");
    // what it shows, rows in the order of their texts: each row not selected on its own colour (shaded towards the
    // right edge), with its glyph at the left and its text after it
    auto bmp = ui::test::renderToBitmap(*f.Grid);
    // The same sort as the dialog's, so rows[i] is the text and colour expected on grid row i:
    // "Sterge", added fourth, stands at row 4.
    std::vector<std::pair<std::string, TColor>> rows;
    for (int i = 0; i < 6; ++i) rows.emplace_back(texts[i], backs[i]);
    std::sort(rows.begin(), rows.end());
    // Compares channel by channel with a tolerance of 24, which lets the shading pass: FF against
    // F0 differs by 15 and agrees, FF against E0 by 31 and does not.
    auto near = [](TColor a, TColor b) {
      for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 0x18) return false;
      return true;
    };
    // Row 2 is selected and wears the selection's colours, so its own colour cannot be read.
    for (int i : {0, 1, 3, 5}) {
      const pf::rtl::Rect cell = f.Grid->cellRect(0, i);
      // The cell gives the top and bottom; the width is the whole client area, since the glyph and
      // the text lie side by side across the row.
      const pf::rtl::Rect r(0, cell.top, f.Grid->clientWidth(), cell.bottom);
      const TColor back = rows[std::size_t(i)].second;
      EXPECT_TRUE(near(ui::test::pixel(*bmp, r.right - 3, r.top + 2), back)) << rows[std::size_t(i)].first;
      // Counts the pixels that differ from the row's colour: the first 24 columns hold the glyph,
      // the rest the text. More than 10 in each part means something was drawn there.
      int glyph = 0, text = 0;
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.left + 24; ++x) glyph += !near(ui::test::pixel(*bmp, x, y), back);
        for (int x = r.left + 24; x < r.right - 4; ++x) text += !near(ui::test::pixel(*bmp, x, y), back);
      }
      EXPECT_GT(glyph, 10) << rows[std::size_t(i)].first;
      EXPECT_GT(text, 10) << rows[std::size_t(i)].first;
    }
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
}

// The list dialog with coloured rows and glyphs in the mode the start-up read: every enabled caption reads at 4.5:1,
// each row's text at 4.5:1 and its glyph at 3:1 on the row's colour.
TEST(ListsLook, ListDialogReads) {
  // Goes into the picture's name and the messages, so runs in different modes keep separate
  // pictures and a failure tells its mode.
  const std::string mode = GetThemeModeName(ThemeMode);
  TKalvListDlg d(nullptr);
  AddColouredRows(d, 4);
  // The checks live in the script; if no form were shown they would be skipped silently, and this
  // flag makes that a failure.
  bool seen = false;
  OnShown([&](TKalvListDialogFrm& f) {
    ui::test::pump(10);
    auto bmp = ui::test::renderToBitmap(f);
    // Offset of the client area in the whole form's picture, taking the bottom border to be as
    // wide as the side ones. A 200 x 190 picture of a 192 x 160 client area gives ox = 4 and oy =
    // 190 - 160 - 4 = 26.
    const int ox = (bmp->width() - f.clientWidth()) / 2, oy = bmp->height() - f.clientHeight() - ox;
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "/list_dialog_look_" + mode + ".png");
    for (const auto& bad : kvz::testing::UnreadableCaptions(*bmp, f, {ox, oy}))
      // The closing button shows its caption as a picture only: a glyph, read at 3:1.
      if (bad.Ctl->name() != "KalvTouchButton1" || bad.Ratio < 3.0) ADD_FAILURE() << mode << ": " << bad;
    // The title is whole: the last pixels of its area, where a cut caption ends, hold no ink.
    {
      auto bar = ui::test::renderToBitmap(*f.KalvTitleBar1);
      // The bar's own colour, taken 4 pixels left of the caption, where no letter is drawn; a
      // pixel counts as ink when its contrast with it is above 1.5.
      const pf::rtl::Color back = ui::test::pixel(*bar, f.KalvTitleBar1->CaptionLeft() - 4, 2);
      const int end = f.KalvTitleBar1->CaptionLeft() + f.KalvTitleBar1->CaptionWidth();
      int ink = 0;
      for (int y = 2; y < f.KalvTitleBar1->height() - 2; ++y)
        for (int x = end - 3; x < end; ++x) ink += GetContrastRatio(ui::test::pixel(*bar, x, y), back) > 1.5;
      EXPECT_EQ(ink, 0) << mode << " title cut: " << f.KalvTitleBar1->Caption();
    }
    // Rendered by itself, the grid has its corner at 0, 0, so cellRect applies without the ox and
    // oy offset.
    auto grid = ui::test::renderToBitmap(*f.Grid);
    for (int i = 0; i < 4; ++i) {
      if (i == f.Grid->row()) continue;  // the selected row wears the selection's colours
      const pf::rtl::Rect cell = f.Grid->cellRect(0, i);
      EXPECT_GE(kvz::testing::PartContrast(*grid, pf::rtl::Rect(2, cell.top + 1, 24, cell.bottom - 1)), 3.0)
          << mode << " glyph of row " << i;
      // Text starts at 26, clear of the glyph's part, and a pixel is left out above and below so
      // that a neighbouring row's colour does not enter the contrast.
      EXPECT_GE(kvz::testing::PartContrast(*grid, pf::rtl::Rect(26, cell.top + 1, f.Grid->clientWidth() - 4,
                                                                cell.bottom - 1)),
                4.5)
          << mode << " text of row " << i;
    }
    seen = true;
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
  EXPECT_TRUE(seen);
}

TEST(ListDialog, RightClickAnswerKeepsTheDialogWhenAsked) {
  TKalvListDlg d(nullptr);
  d.Add("a");
  OnShown([&](TKalvListDialogFrm& f) {
    // The forms and the main window ask through their hook.
    EXPECT_TRUE(ListDialogClosesOnOutsideClick(&f, true));
    // Set while the form is open, and the next answer already follows it: the flag holds back the
    // right button alone, the left one still closes.
    d.SkipCloseOnRightClick = true;
    EXPECT_FALSE(ListDialogClosesOnOutsideClick(&f, true));
    EXPECT_TRUE(ListDialogClosesOnOutsideClick(&f, false));
    f.setModalResult(ui::mrCancel);
  });
  d.Execute(nullptr);
  EXPECT_FALSE(ListDialogClosesOnClick(nullptr, true));
}

// ---------------------------------------------------------------------------------------------------------------------
// Lookup list dialog

namespace {
// The source is declared after the table it points to, so it is destroyed first. The tests declare
// a Lookup before the dialog that reads it, for the same reason.
struct Lookup {
  db::MemTable table;
  db::DataSource source;
  Lookup() {
    table.fieldDefs().add("COD", db::ftInteger);
    table.fieldDefs().add("DEN", db::ftString, 30);
    table.createDataSet();
    source.setDataSet(&table);
  }
  // Replaces the records and keeps the table, so a dialog bound to the source stays bound; an
  // empty list leaves an open table without records.
  void rows(const std::vector<std::pair<int, std::string>>& r) {
    table.emptyDataSet();
    for (const auto& [k, t] : r) table.appendRecord({k, t});
  }
};
}  // namespace

TEST(LookupListDialog, FillsSortedByTextAndAnswersTheKeys) {
  Lookup lk;
  lk.rows({{1, "Mere"}, {2, "Caise"}, {3, "Pere"}, {4, "Banane"}});
  TKalvDBListDlg d(nullptr);
  d.SetLookupSource(&lk.source);
  d.SetLookupField("COD");
  d.SetLookupDisplay("DEN");
  OnShown([&](TKalvListDialogFrm& f) {
    EXPECT_EQ(Displays(d), (std::vector<std::string>{"Banane", "Caise", "Mere", "Pere"}));
    // Row 1 is "Caise", the second record: Execute answers the row and CodOf turns it into the
    // key, 2. The items stay after the form closes, so CodOf can be asked then.
    f.Grid->setRow(1);
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  const int r = d.Execute(nullptr);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(d.CodOf(r), 2);
  // A second run shows the new records only.
  lk.rows({{7, "Prune"}});
  OnShown([&](TKalvListDialogFrm& f) {
    EXPECT_EQ(Displays(d), (std::vector<std::string>{"Prune"}));
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  EXPECT_EQ(d.CodOf(d.Execute(nullptr)), 7);
  lk.rows({});
  OnShown([&](TKalvListDialogFrm& f) {
    EXPECT_EQ(d.Count(), 0);
    f.setModalResult(ui::mrCancel);
  });
  EXPECT_EQ(d.Execute(nullptr), -1);
}

TEST(LookupListDialog, AMissingFieldRaisesBeforeAnyForm) {
  Lookup lk;
  lk.rows({{1, "Mere"}});
  TKalvDBListDlg d(nullptr);
  d.SetLookupSource(&lk.source);
  d.SetLookupField("COD");
  // The display field is not set. No script is registered, as the error comes before a form
  // exists.
  EXPECT_ANY_THROW(d.Execute(nullptr));
  EXPECT_EQ(d.DlgForm(), nullptr);
}

TEST(LookupListDialog, EqualTextsKeepTheOrderOfOneInsertPerRecord) {
  Lookup lk;
  lk.rows({{1, "X"}, {2, "A"}, {3, "X"}, {4, "X"}});
  TKalvDBListDlg d(nullptr);
  d.SetLookupSource(&lk.source);
  d.SetLookupField("COD");
  d.SetLookupDisplay("DEN");
  // Fills the list without showing a form, so the order can be checked directly.
  d.FillFromLookup();
  // Each record inserted before the first item not smaller than it: later equal texts come first.
  std::vector<std::int64_t> cods;
  for (int i = 0; i < d.Count(); ++i) cods.push_back(d.CodOf(i));
  // Step by step the keys stand as 1; 2 1; 2 3 1; 2 4 3 1. A plain stable sort would give 2 1 3 4
  // instead.
  EXPECT_EQ(cods, (std::vector<std::int64_t>{2, 4, 3, 1}));
}

TEST(LookupListDialog, TheGridsDialogLookupPutsTheChosenKeyIntoTheField) {
  gridfx::Fixture fx(3);
  Lookup lk;
  lk.rows({{10, "Cluj"}, {20, "Arad"}, {30, "Iasi"}});
  auto* col = static_cast<TKalvDBColumn*>(fx.grid->Columns().Item(0));
  col->LookupStyle = lcsDialog;
  col->LookupSource = &lk.source;
  col->LookupField = "COD";
  col->LookupDisplay = "DEN";
  std::int64_t key = 10;
  OnShown([&](TKalvListDialogFrm& f) {
    // Column 1 holds the text. Sorted, the rows are Arad, Cluj, Iasi, so row 2 carries the key 30.
    EXPECT_EQ(f.Grid->cells(1, 0), "Arad");
    f.Grid->setRow(2);
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  ASSERT_TRUE(g_ColumnListDialog);
  // The key goes in and out by reference: true means a row was chosen and its key written over the
  // 10; a cancelled dialog answers false.
  EXPECT_TRUE(g_ColumnListDialog(col, fx.grid, key));
  EXPECT_EQ(key, 30);
  OnShown([&](TKalvListDialogFrm& f) { f.setModalResult(ui::mrCancel); });
  EXPECT_FALSE(g_ColumnListDialog(col, fx.grid, key));
}

TEST(ListDialog, TheRecorderAndStepsEditorListsAnswerTheirOwnLineNumbers) {
  ASSERT_TRUE(RecorderHooks().ChooseAction);
  std::string caption;
  OnShown([&](TKalvListDialogFrm& f) {
    caption = f.GetCaption();
    f.Grid->setRow(2);
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  EXPECT_EQ(RecorderHooks().ChooseAction({"...cancel...", "Zeta", "Alfa"}, nullptr), 2);
  EXPECT_EQ(caption, "Alege actiunea");
  // The template list is sorted; the answer still names the caller's line.
  int selectedRow = -1;
  OnShown([&](TKalvListDialogFrm& f) {
    selectedRow = f.Grid->row();
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  EXPECT_EQ(MemoEditHooks().ChooseTemplate({"Mere", "Ardei", "Caise"}, 0, nullptr), 0);
  EXPECT_EQ(selectedRow, 2);
}

TEST(ListDialog, AChoiceMadeByKeysIsRecorded) {
  TKalvListDlg d(nullptr);
  for (const char* s : {"Aa", "Ab", "Ba"}) d.Add(s);
  pf::rtl::StringList lines;
  // The recorder writes into this local list, so the pointer is cleared before the test ends.
  g_RecorderLines = &lines;
  g_Recording = true;
  OnShown([&](TKalvListDialogFrm& f) {
    ui::test::typeText(*f.Grid, "ab");
    ui::test::key(*f.Grid, ui::VK_RETURN);
  });
  EXPECT_EQ(d.Execute(nullptr), 1);
  // Both globals are put back before the ASSERT, which leaves the test on failure and would let
  // later tests go on recording.
  g_Recording = false;
  g_RecorderLines = nullptr;
  // One line for the whole choice: the letters typed to reach "Ab" are not recorded separately,
  // and the line names the grid and the chosen text.
  ASSERT_EQ(lines.count(), 1);
  EXPECT_NE(lines[0].find("Grid', '"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("', 'Ab');"), std::string::npos) << lines[0];
}
