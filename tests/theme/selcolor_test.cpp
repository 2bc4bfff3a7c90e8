// The colour picker's handlers in a temporary program folder: the colour files, locating a colour, paste, reset
// and undo, the shades commands on a 20-column table.

#include <gtest/gtest.h>

#include "answering_message_host.h"
#include "framework_main.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/dbctrls.h"
#include "pf/rtl/files.h"
#include "pf/rtl/startup.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "text_contrast.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"
#include "theme/SelColor.h"
#include "program_message_host.h"

namespace t = pf::ui::test;
using namespace kvz;

namespace {

class SelColor : public ::testing::Test {
protected:
  void SetUp() override {
    g_SettingsFolder = dir.path();  // the picker's window state
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    g_SettingsFolder.clear();
  }
  static int Cell(TESelColor& f, int row, int col) {
    f.CDCulori->first();
    for (int r = 0; r < row; ++r) f.CDCulori->next();
    return f.CDCulori->fieldByName("C" + std::to_string(col + 1)).asInteger();
  }
  static void GoTo(TESelColor& f, int row, int col) {
    f.CDCulori->first();
    for (int r = 0; r < row; ++r) f.CDCulori->next();
    f.SetCurCol(col);
  }
  TempProgramFolder dir;
  kvz::testing::AnsweringMessageHost host;
};

TEST_F(SelColor, FirstRunShowsTheBuiltInGridAndClosingRotatesTheFile) {
  {
    auto f = TESelColor::Build(0x123456, "");
    EXPECT_EQ(f->CDCulori->recordCount(), 12);
    EXPECT_EQ(Cell(*f, 0, 0), 0x282C28);
    EXPECT_EQ(Cell(*f, 11, 19), 0xD8E7F6);
  }
  EXPECT_TRUE(pf::rtl::fileExists(dir.file("Colors.dat")));
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("Colors.dat$$")));
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("Palette.dat")));  // a table without columns is not stored
  const std::string first = dir.read("Colors.dat");
  {
    auto f = TESelColor::Build(0x123456, "");
    f->MakeShadesTable(3);
  }
  EXPECT_TRUE(pf::rtl::fileExists(dir.file("Palette.dat")));
  EXPECT_EQ(dir.read("Colors.dat$$"), first);
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("Colors.dat.new")));
}

TEST_F(SelColor, AZeroCellShowsOneAndADamagedFileGivesTheBuiltInGrid) {
  {
    auto f = TESelColor::Build(0x123456, "");
    GoTo(*f, 2, 3);
    f->CDCulori->edit();
    f->CDCulori->fieldByName("C4").setAsInteger(0);
    f->CDCulori->post();
  }
  {
    auto f = TESelColor::Build(0x123456, "");
    EXPECT_EQ(Cell(*f, 2, 3), 1);
  }
  dir.write("Colors.dat", "not a table");
  auto f = TESelColor::Build(0x123456, "");
  EXPECT_EQ(Cell(*f, 2, 3), 0x6FCCDC);
}

TEST_F(SelColor, BlackIsLookedForAsOneAndHandedBackAsZero) {
  auto f = TESelColor::Build(0, "");
  f->KalvDBEditFormShow();
  EXPECT_EQ(f->CDCulori->fieldByName("Cod").asInteger(), 10);
  EXPECT_EQ(f->LastX, 18);
  EXPECT_EQ(f->CurCol(), 18);
  EXPECT_EQ(f->color(), 1);
  f->BColorClick();
  EXPECT_EQ(f->Culoare, 0);
}

// The picker opens with the keyboard on its grid, on the start colour's cell: the arrows walk the cells, also where
// the grid scrolls a record in under the cursor, and after every key the value boxes, the form and its strip show the
// cell under the cursor; OK (clicked) answers the colour shown, Escape the start colour.
TEST_F(SelColor, ConfirmedAtOnceOrEscapedTheDialogAnswers) {
  using pf::ui::VK_DOWN;
  using pf::ui::VK_UP;
  struct Case {
    TColor start;
    const char* title;
    std::vector<int> keys;  // typed on the focused control once the picker is open
    bool confirm;           // OK clicked, else Escape typed
    int row, col;           // the cell the keys end on
    TColor answer;
    bool scrolls;           // the keys take the cursor past the rows shown at the start
  };
  const std::vector<int> up11(11, VK_UP), down11(11, VK_DOWN);
  const Case cases[] = {
      {0, "", {}, true, 10, 18, 0, false},                                    // black is looked for as 1, back as 0
      {0x6FCCDC, "Fundal", {pf::ui::VK_RIGHT}, true, 2, 4, 0xCCDFCE, false},  // the next cell of the start's row
      {0x6FCCDC, "", {pf::ui::VK_RIGHT, VK_DOWN}, true, 3, 4, 0xC1D4B5, false},
      {0x6FCCDC, "", {pf::ui::VK_LEFT}, true, 2, 2, 0x474141, false},
      {0x345678, "Titlu", {}, false, 11, 0, 0x345678, false},                 // not in the grid: last row, first column
      {0x345678, "", {pf::ui::VK_RIGHT}, false, 11, 1, 0x345678, false},      // Escape keeps the start colour
      {0x345678, "", up11, true, 0, 0, DefaultColorGrid[0][0], true},        // up from the last row to the first
      {DefaultColorGrid[0][3], "", down11, true, 11, 3, DefaultColorGrid[11][3], true},  // down past the last shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.start << " " << c.row << "," << c.col);
    std::string focus, caption;
    int row = -1, col = -1, firstShown = -1, lastFirstShown = -1;
    TColor shown = -1, strip = -1;
    std::string hex;
    t::onNextModal([&](pf::ui::Form& form) {
      auto& f = static_cast<TESelColor&>(form);
      pf::ui::WinControl* keys = pf::ui::screen().activeControl();
      focus = keys ? keys->name() : "";
      firstShown = f.GCulori->dataLink().firstRecord();
      for (std::size_t i = 0; i < c.keys.size(); ++i) {
        t::key(*pf::ui::screen().activeControl(), c.keys[i]);
        t::keyUp(*pf::ui::screen().activeControl(), c.keys[i]);
        t::pump();
        SCOPED_TRACE(::testing::Message() << "after key " << i + 1);
        const TColor cell = f.CDCulori->fieldByName("C" + std::to_string(f.CurCol() + 1)).asInteger();
        EXPECT_EQ(f.color(), cell);
        EXPECT_EQ(TextToInt("$" + f.Hex->text()), cell);
        EXPECT_EQ(f.eCuloare->text(), std::to_string(cell));
        EXPECT_EQ(f.eCuloare->color(), cell);
        EXPECT_EQ(f.eCuloare->font().color(), TESelColor::InkFor(cell));
        EXPECT_EQ(f.Hex->font().color(), TESelColor::InkFor(cell));
      }
      lastFirstShown = f.GCulori->dataLink().firstRecord();
      row = f.CDCulori->fieldByName("Cod").asInteger();
      col = f.CurCol();
      shown = f.color();
      strip = f.KalvTitleBar1->StartColor();
      hex = f.Hex->text();
      caption = f.caption();
      if (c.confirm) {
        t::click(*f.BColor, t::centre(*f.BColor));
      } else {
        t::key(*pf::ui::screen().activeControl(), pf::ui::VK_ESCAPE);
      }
    });
    EXPECT_EQ(SelColorDialog(c.start, c.title), c.answer);
    EXPECT_EQ(focus, "GCulori");
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    if (c.scrolls) { EXPECT_NE(firstShown, lastFirstShown) << "the grid did not scroll"; }
    const TColor cell = DefaultColorGrid[c.row][c.col];
    EXPECT_EQ(shown, cell);
    EXPECT_EQ(strip, cell);
    EXPECT_EQ(TextToInt("$" + hex), cell);
    if (*c.title) EXPECT_EQ(caption, std::string(c.title) + " - Alege culoare din paleta cu dublu click de mouse:");
    else EXPECT_EQ(caption, "Alege culoare din paleta cu dublu click de mouse:");
  }
}

// Whatever cell is shown, the value boxes take its colour as their face and an ink that reads on it, and the labels,
// the title and the buttons read on the form's face.
TEST_F(SelColor, ShowingACellColoursTheFormTheStripAndTheOkButton) {
  struct Case {
    int row, col;
  };
  // dark brown, a mid teal black or white by the channel sum alone would not read on, near white, black (kept as 1),
  // a saturated blue
  const Case cases[] = {{3, 5}, {3, 16}, {0, 4}, {10, 18}, {5, 17}, {2, 10}};
  for (const Case& c : cases) {
    const TColor cell = DefaultColorGrid[c.row][c.col];
    SCOPED_TRACE(::testing::Message() << std::hex << cell);
    auto f = TESelColor::Build(cell, "");
    f->show();
    t::pump();
    EXPECT_EQ(f->color(), cell);
    EXPECT_EQ(f->BColor->Glyph_MaskColor(), cell);
    EXPECT_EQ(f->KalvTitleBar1->StartColor(), cell);
    EXPECT_EQ(TextToInt("$" + f->Hex->text()), cell);
    auto* value = dynamic_cast<pf::ui::DBEdit*>(f->eCuloare);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->dataField(), "C" + std::to_string(c.col + 1));
    EXPECT_EQ(value->text(), std::to_string(cell));
    auto bmp = t::renderToBitmap(*f);
    ASSERT_TRUE(bmp);
    for (pf::ui::WinControl* box : {f->eCuloare, static_cast<pf::ui::WinControl*>(f->Hex)}) {
      pf::rtl::Rect r = kvz::testing::RectIn(*box, *f);
      r = pf::rtl::Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);  // inside the frame
      EXPECT_EQ(box->color(), cell) << box->name();
      EXPECT_EQ(t::pixel(*bmp, r.left + 1, r.top + 1), cell) << box->name();
      EXPECT_GE(kvz::testing::PartContrast(*bmp, r), 4.5) << box->name();
      EXPECT_GE(GetContrastRatio(box->font().color(), cell), 4.5) << box->name();
    }
    for (const auto& u : kvz::testing::UnreadableCaptions(*bmp, *f, {0, 0}, 4.5, f->Panel1)) ADD_FAILURE() << u;
    EXPECT_GE(GetContrastRatio(f->KalvTitleBar1->TitleColor(), cell), 4.5);
    if (c.row == 3 && c.col == 16) {
      EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("theme") + "/colour_picker_teal.png"));
    }
    f->hide();
  }
  // Typed into the hexadecimal box, the value goes into the cell.
  auto f = TESelColor::Build(0x73553B, "");
  GoTo(*f, 3, 5);
  f->Hex->setText("00FF00");
  EXPECT_EQ(Cell(*f, 3, 5), 0x00FF00);
}

TEST_F(SelColor, PastedLinesFillTheColumnDownwardsAndWrapToTheNext) {
  struct Case {
    const char* line;
    int value;
  };
  const Case cases[] = {{"#FF0000", 0x0000FF}, {"#F", 0x0F0000}, {"16711680", 16711680}, {"$00AB12", 0x00AB12}};
  for (const Case& c : cases) EXPECT_EQ(TextToInt(PastedColorText(c.line)), c.value) << c.line;
  auto f = TESelColor::Build(0x123456, "");
  GoTo(*f, 10, 2);
  pf::ui::clipboard().setAsText("#FF0000\r\n\r\nnu e culoare\r\n#F\r\n16711680\r\n");
  f->Paste1Click();
  EXPECT_EQ(Cell(*f, 10, 2), 0x0000FF);
  EXPECT_EQ(Cell(*f, 11, 2), 0x0F0000);
  EXPECT_EQ(Cell(*f, 0, 3), 16711680);  // past the last record: the next column from the top
  EXPECT_EQ(Cell(*f, 1, 3), DefaultColorGrid[1][3]);
  // Undo puts back the colour the last paste replaced, in the current cell.
  GoTo(*f, 0, 3);
  f->Undo1Click();
  EXPECT_EQ(Cell(*f, 0, 3), DefaultColorGrid[0][3]);
}

TEST_F(SelColor, PastingAtTheLastCellStopsThere) {
  auto f = TESelColor::Build(0x123456, "");
  GoTo(*f, 11, 19);
  pf::ui::clipboard().setAsText("1\r\n2\r\n3");
  f->Paste1Click();
  EXPECT_EQ(Cell(*f, 11, 19), 1);
  EXPECT_EQ(Cell(*f, 0, 19), DefaultColorGrid[0][19]);
  EXPECT_EQ(Cell(*f, 0, 0), DefaultColorGrid[0][0]);
}

TEST_F(SelColor, ResetKeepsTheGridForUndoReset) {
  auto f = TESelColor::Build(0x123456, "");
  GoTo(*f, 4, 4);
  f->CDCulori->edit();
  f->CDCulori->fieldByName("C5").setAsInteger(0x010203);
  f->CDCulori->post();
  f->BResetClick();
  ASSERT_EQ(host.shown, std::vector<std::string>{"Resetez paleta?"});
  EXPECT_EQ(Cell(*f, 4, 4), DefaultColorGrid[4][4]);
  EXPECT_TRUE(pf::rtl::fileExists(dir.file("LastColors.dat")));
  f->Undoreset1Click();
  EXPECT_EQ(Cell(*f, 4, 4), 0x010203);
  host.answerYes = false;  // No: nothing changes
  f->BResetClick();
  EXPECT_EQ(Cell(*f, 4, 4), 0x010203);
}

TEST_F(SelColor, DefaultColorsFileHoldsEachRowThenAnEmptyLine) {
  auto f = TESelColor::Build(0x123456, "");
  f->PButtDblClick();
  const std::vector<std::string> lines = pf::rtl::readTextLines(dir.file("DefaultColors.dat"));
  ASSERT_EQ(lines.size(), 24u);
  std::string row0;
  for (int i = 0; i < 20; ++i) row0 += std::to_string(DefaultColorGrid[0][i]) + ",";
  EXPECT_EQ(lines[0], row0);
  EXPECT_EQ(lines[1], "");
  const std::string first11 = std::to_string(DefaultColorGrid[11][0]) + ",";
  EXPECT_EQ(lines[22].substr(0, first11.size()), first11);
  EXPECT_EQ(lines[23], "");
}

TEST_F(SelColor, AFailedSaveKeepsTheUsersColours) {
  { auto f = TESelColor::Build(0x123456, ""); }
  const std::string before = dir.read("Colors.dat");
  pf::rtl::forceDirectories(dir.file("Colors.dat.new"));  // the temporary file cannot be written
  {
    auto f = TESelColor::Build(0x123456, "");
    GoTo(*f, 0, 0);
    f->CDCulori->edit();
    f->CDCulori->fieldByName("C1").setAsInteger(0x0A0B0C);
    f->CDCulori->post();
    EXPECT_ANY_THROW(f->KalvTitleFormDestroy());
  }
  EXPECT_EQ(dir.read("Colors.dat"), before);
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("Colors.dat$$")));
}

// Two colour dialogs open at once in two programs: the one closing last puts in Colors.dat only the cells it changed,
// so the cell the other program's dialog changed and saved meanwhile stays.
TEST_F(SelColor, TheDialogClosedLastKeepsTheCellAnotherProgramSaved) {
  { auto f = TESelColor::Build(0x123456, ""); }
  auto mine = TESelColor::Build(0x123456, "");
  GoTo(*mine, 0, 0);
  mine->CDCulori->edit();
  mine->CDCulori->fieldByName("C1").setAsInteger(0x0A0B0C);
  mine->CDCulori->post();
  {
    // The other program's dialog closes first: its grid, with its own change, is the file now.
    pf::db::MemTable other;
    other.loadFromFile(dir.file("Colors.dat"));
    other.first();
    for (int r = 0; r < 3; ++r) other.next();
    other.edit();
    other.fieldByName("C6").setAsInteger(0x010203);
    other.post();
    other.saveToFile(dir.file("Colors.dat"));
  }
  mine.reset();
  auto f = TESelColor::Build(0x123456, "");
  EXPECT_EQ(Cell(*f, 0, 0), 0x0A0B0C);
  EXPECT_EQ(Cell(*f, 3, 5), 0x010203);
  EXPECT_EQ(Cell(*f, 11, 19), 0xD8E7F6);
}

TEST_F(SelColor, ShadeCommandsOnATwentyColumnTable) {
  auto f = TESelColor::Build(0x123456, "");
  EXPECT_EQ(f->CDPaleta->fieldDefs().count(), 0);  // as the system keeps it
  f->MakeShadesTable(4);
  f->Resetculori1Click();
  ASSERT_EQ(host.shown, std::vector<std::string>{"Resetez nuantele?"});
  for (int c : {0, 7, 19}) {
    f->CDPaleta->first();
    TColor expected = DefaultShadeBases[c];
    for (int r = 0; r < 4; ++r, f->CDPaleta->next()) {
      EXPECT_EQ(f->CDPaleta->fieldByName("C" + std::to_string(c + 1)).asInteger(), expected) << c << "," << r;
      expected = LightenColor(expected, 30);
    }
  }
  // A double click on a shade puts it into the colour grid's current cell.
  GoTo(*f, 0, 0);
  f->CDPaleta->first();
  f->gPaletaDataDblClick(7, 0);
  EXPECT_EQ(Cell(*f, 0, 0), DefaultShadeBases[7]);
  EXPECT_EQ(f->LastCuloare, DefaultColorGrid[0][0]);
  f->gPaletaDataDblClick(-1, 0);  // no column: nothing
  // Paste makes the first converting line the column's base; Undo rebuilds it from the remembered colour.
    f->gPaleta->setSelectedIndex(2);
  pf::ui::clipboard().setAsText("\r\nxyz\r\n#102030\r\n");
  f->IPaste1Click();
  f->CDPaleta->first();
  EXPECT_EQ(f->CDPaleta->fieldByName("C3").asInteger(), 0x302010);
  f->IUndo1Click();
  f->CDPaleta->first();
  EXPECT_EQ(f->CDPaleta->fieldByName("C3").asInteger(), DefaultShadeBases[2]);
}

TEST_F(SelColor, GuardedChoiceAnswersAtOnceWhileSuppressed) {
  // The program's start-up named the picker: it is the look's colour choice.
  EXPECT_EQ(g_SelColorDialog, &SelColorDialog);
  g_SuppressColorPick = true;
  EXPECT_EQ(SelColorDialogGuarded(0x0000FF), 0x0000FF);
}

TEST_F(SelColor, RendersFinished) {
  auto f = TESelColor::Build(0x6FCCDC, "Fundal");
  f->show();
  t::pump();
  EXPECT_EQ(f->Hex->text(), "6FCCDC");
  EXPECT_EQ(f->color(), 0x6FCCDC);
  auto bmp = t::renderToBitmap(*f);
  EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("theme") + "/colour_picker.png"));
  f->hide();
}

}  // namespace

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.ColourPicker = &kvz::RegisterSelColor;
  return RunFrameworkTests(argc, argv, parts);
}
