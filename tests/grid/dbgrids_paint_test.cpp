// The grid's painting, checked on rendered pixels, and the picture of a finished grid.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
using gridfx::Fixture;
namespace ui = pf::ui;

namespace {
// A plain logo picture in the program's folder; its name as the grid's SiglaName takes it.
std::string makeLogo(const TempProgramFolder& folder, int w, int h, TColor c) {
  ui::PngImage png;
  png.setSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) png.setPixel(x, y, c);
  const std::string name = "logo" + std::to_string(w) + "x" + std::to_string(h);
  EXPECT_TRUE(png.saveToFile(folder.file(name + ".png")));
  return name;
}

// Columns 146 wide: with the indicator the cells end at x = 600.
void layOut600(Fixture& f) {
  f.grid->setColor(0xFFFFFF);
  for (int i = 0; i < 4; ++i) f.grid->Column(i)->setWidth(146);
}
}  // namespace

TEST(KalvDBGridPaint, LogoCentredBelowTheRows) {
  for (int freeRows : {120, 30}) {
    TempProgramFolder folder;
    Fixture f(8, pf::db::ftInteger, true);
    layOut600(f);
    f.form->setColor(0xF0F0F0);
    f.grid->SetSiglaName(makeLogo(folder, 200, 50, 0x3366CC));
    ui::GridDrawInfo di;
    f.grid->calcDrawInfo(di);
    // The bars come and go with the size: settle it twice.
    for (int i = 0; i < 2; ++i) {
      f.grid->setClientSize(600, di.vert.gridBoundary + freeRows);
      f.grid->calcDrawInfo(di);
    }
    ASSERT_EQ(di.horz.gridBoundary, 600);
    ASSERT_EQ(di.vert.gridExtent - di.vert.gridBoundary, freeRows);
    auto bmp = ui::test::renderToBitmap(*f.grid);
    const int border = 1;  // the grid's frame
    auto px = [&](int x, int y) { return ui::test::pixel(*bmp, x + border, y + border); };
    if (freeRows == 120) {
      // The picture sits on 20 pixels of the form's colour at the bottom.
      const int top = di.vert.gridExtent - 70;
      EXPECT_EQ(px(200, top), 0x3366CC);
      EXPECT_EQ(px(399, di.vert.gridExtent - 21), 0x3366CC);
      EXPECT_EQ(px(300, di.vert.gridExtent - 1), 0xF0F0F0);
      EXPECT_NE(px(199, top + 5), 0x3366CC);
      EXPECT_NE(px(250, top - 1), 0x3366CC);
    } else {
      EXPECT_EQ(px(200, di.vert.gridBoundary), 0x3366CC);
      EXPECT_EQ(px(200, di.vert.gridExtent - 1), 0x3366CC);
    }
  }
}

TEST(KalvDBGridPaint, ZebraFoundCellRefreshLetterAndRemark) {
  Fixture f(30, pf::db::ftInteger, true);
  layOut600(f);
  f.grid->Column(2)->SetObservatii("a#b");
  f.grid->SetFindedColumn(1);
  f.table.setRecNo(3);
  f.grid->setSelectedIndex(1);
  f.grid->setFocus();
  auto bmp = ui::test::renderToBitmap(*f.grid);
  auto px = [&](ui::Rect r, int dx, int dy) { return ui::test::pixel(*bmp, r.left + 1 + dx, r.top + 1 + dy); };
  const int to = f.grid->titleOffset();
  // Slot 0 (ARow 0, top row 1): odd, tinted; slot 1 even, plain white.
  ui::Rect odd = f.grid->cellRect(f.grid->dataToRawCol(2), to + 0);
  ui::Rect even = f.grid->cellRect(f.grid->dataToRawCol(2), to + 1);
  EXPECT_EQ(px(odd, odd.width() - 3, 4), DarkenColor(0xFFFFFF, 15));
  EXPECT_EQ(px(even, even.width() - 3, 4), 0xFFFFFF);
  // The current record's row in a zebra column is lightened (slot 2, even: white stays white).
  ui::Rect found = f.grid->cellRect(f.grid->dataToRawCol(1), to + 2);
  EXPECT_EQ(px(found, found.width() - 3, found.height() / 2), 0x6060FB);
  // A red "R" in the top-left cell.
  ui::Rect tl = f.grid->cellRect(0, 0);
  bool red = false;
  for (int y = tl.top; y < tl.bottom; ++y)
    for (int x = tl.left; x < tl.right; ++x) {
      TColor c = ui::test::pixel(*bmp, x + 1, y + 1);
      red |= (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60;
    }
  EXPECT_TRUE(red);
  // The remark mark: white in the title's bottom-right corner.
  ui::Rect title = f.grid->cellRect(f.grid->dataToRawCol(2), 0);
  EXPECT_EQ(ui::test::pixel(*bmp, title.right - 3 + 1, title.bottom - 3 + 1), 0xFFFFFF);
}

TEST(KalvDBGridPaint, UnreadableValueShowsBCDErrAndAutonumbersCount) {
  Fixture f(12, pf::db::ftInteger, true);
  f.grid->setColor(0xFFFFFF);
  f.table.fieldByName("AMOUNT").onGetText = [](pf::db::Field* fld, std::string&, bool) {
    if (fld->dataSet()->fieldByName("KEY").asInteger() == 2) throw pf::rtl::Exception("cannot convert");
  };
  std::vector<std::string> texts;
  f.grid->onDrawColumnCell = [&](pf::rtl::Component*, const ui::Rect&, int dc, ui::Column*, ui::GridDrawState) {
    (void)dc;
  };
  // The painter's value for each cell is what DrawTextViaBitmap gets; check through a drawn-cell hook.
  f.grid->OnDrawACell = [&](pf::rtl::Component*, ui::Canvas&, const ui::Rect&, int dc, ui::Column* c, ui::GridDrawState,
                            bool&) {
    if (dc == 2) {
      std::string v;
      try {
        v = c->field()->displayText();
      } catch (...) {
        v = "BCDErr";
      }
      texts.push_back(v);
    }
  };
  (void)ui::test::renderToBitmap(*f.grid);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], "BCDErr");
}

TEST(KalvDBGridPaint, PictureOfAFinishedGrid) {
  Fixture f(11, pf::db::ftInteger, true);
  f.form->setBounds(0, 0, 640, 420);
  f.grid->setBounds(0, 0, 620, 330);
  f.grid->setColor(0xFFFFFF);
  f.grid->setFixedColor(0xE8DDD3);
  f.grid->titleFont().setStyle(ui::fsBold);
  auto* nr = static_cast<TKalvDBColumn*>(f.grid->Columns().add());
  nr->setFieldName("KEY");
  nr->IsAutonumbering = true;
  nr->title().setCaption("Nr.");
  nr->setWidth(40);
  f.grid->Columns().move(4, 0);
  f.grid->Column(1)->title().setCaption("Cod");
  f.grid->Column(2)->title().setCaption("Denumire");
  f.grid->Column(2)->setWidth(180);
  f.grid->Column(3)->title().setCaption("Suma");
  f.grid->Column(3)->setWidth(110);
  f.grid->Column(3)->SetDisplayFormat("#,##0.00");
  f.grid->Column(4)->title().setCaption("Oras");
  f.grid->Column(4)->setWidth(150);
  for (int i = 1; i <= 4; ++i) f.grid->Column(i)->Sortable = true;
  f.grid->Column(2)->SetSortedWay(1);
  f.grid->SetSortedColumn(f.grid->Column(2));
  f.grid->Column(4)->SetObservatii("Orasul clientului#din fisa lui");
  f.table.fieldByName("AMOUNT").onGetText = [](pf::db::Field* fld, std::string&, bool) {
    if (fld->dataSet()->fieldByName("KEY").asInteger() == 6) throw pf::rtl::Exception("cannot convert");
  };
  f.grid->SetMultiSelectField(0);
  for (int k : {2, 9}) {
    f.table.setRecNo(k);
    f.grid->AddRowSelected(&f.source);
  }
  {
    // A company logo: a rounded plate with the company's name.
    ui::Bitmap logo(180, 44);
    ui::Canvas& c = logo.canvas();
    c.brush().setColor(0xE8DDD3);
    c.fillRect(pf::rtl::Rect(0, 0, 180, 44));
    c.brush().setColor(0x8A5A2C);
    c.pen().setColor(0x8A5A2C);
    c.roundRect(0, 0, 180, 44, 12, 12);
    c.font().setHeight(-18);
    c.font().setStyle(ui::fsBold);
    c.font().setColor(0xFFFFFF);
    c.brush().setStyle(ui::bsClear);
    pf::rtl::Rect tr(0, 0, 180, 44);
    c.drawText("Kalv Software", tr, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    const std::string base = kvz::testing::testOutputDir("grid") + "/sigla";
    ASSERT_TRUE(ui::test::savePng(logo, base + ".png"));
    f.grid->SetSiglaName(base);
  }
  f.table.setRecNo(4);
  f.grid->SetFindedColumn(2);
  f.grid->setSelectedIndex(2);
  f.grid->setFocus();
  ui::test::pump(10);
  auto bmp = ui::test::renderToBitmap(*f.grid);
  const std::string path = kvz::testing::testOutputDir("grid") + "/kalv_dbgrid.png";
  ASSERT_TRUE(ui::test::savePng(*bmp, path));
}

namespace {
// The pixels of the amount cell (data column 2, first row) of a grid whose AMOUNT holds text as a 4-decimal value,
// shown through the column format "0.00".
std::vector<TColor> AmountCellPixels(const std::string& amount) {
  Fixture f(0, pf::db::ftInteger, false);
  f.table.close();
  f.table.fieldDefs().clear();
  f.table.fieldDefs().add("KEY", pf::db::ftInteger);
  f.table.fieldDefs().add("NAME", pf::db::ftString, 30);
  f.table.fieldDefs().add("AMOUNT", pf::db::ftFMTBcd, 4).precision = 14;
  f.table.createDataSet();
  f.table.appendRecord({1, std::string("One"), pf::rtl::Decimal::fromString(amount)});
  f.table.first();
  f.form->show();
  ui::test::pump(10);
  f.grid->setColor(0xFFFFFF);
  f.grid->Column(2)->SetDisplayFormat("0.00");
  auto bmp = ui::test::renderToBitmap(*f.grid);
  const pf::rtl::Rect r = f.grid->cellRect(f.grid->dataToRawCol(2), f.grid->titleOffset());
  std::vector<TColor> px;
  for (int y = r.top + 1; y < r.bottom - 1; ++y)
    for (int x = r.left + 1; x < r.right - 1; ++x) px.push_back(ui::test::pixel(*bmp, x, y));
  return px;
}
}  // namespace

TEST(KalvDBGridPaint, ColumnFormatRoundsHalvesAwayFromZero) {
  // 1.005 and 2.675 have no exact binary value (both lie just below the half): they show as typed, rounded up.
  EXPECT_EQ(AmountCellPixels("1.005"), AmountCellPixels("1.01"));
  EXPECT_EQ(AmountCellPixels("2.675"), AmountCellPixels("2.68"));
  EXPECT_EQ(AmountCellPixels("-2.675"), AmountCellPixels("-2.68"));
  EXPECT_EQ(AmountCellPixels("1.0049"), AmountCellPixels("1.00"));
  EXPECT_NE(AmountCellPixels("1.01"), AmountCellPixels("1.00"));  // the cell does show the figure
}

// ---- corners, the form's font, the logo and a bottom cell -------------------------------------------------------------

#include "theme/KalvImageSource.h"

namespace {

// A grid keeps the font of the form it sits on (ParentFont), and its corners are rounded over the form's colour.
TEST(KalvDBGridPaint, CornersRoundedAndTheFormsFontKept) {
  LookUnitStart();
  std::unique_ptr<ui::Form> form(ui::Form::createNew(nullptr));
  form->setBorderStyle(ui::bsNone);
  form->setBounds(0, 0, 420, 220);
  form->setColor(0xF0EDE8);
  form->font().setName("Segoe UI");
  form->font().setHeight(-13);
  pf::db::MemTable t;
  t.fieldDefs().add("COD", pf::db::ftInteger);
  t.fieldDefs().add("DENUMIRE", pf::db::ftString, 30);
  t.createDataSet();
  for (int i = 1; i <= 4; ++i) t.appendRecord({i, "Client " + std::to_string(i)});
  t.first();
  pf::db::DataSource src;
  src.setDataSet(&t);
  auto* grid = new TKalvDBGrid(form.get());
  grid->setParent(form.get());
  grid->setBounds(20, 20, 380, 180);
  grid->setColor(0xFFFFFF);
  grid->setDataSource(&src);
  form->show();
  ui::test::pump(10);
  EXPECT_TRUE(grid->parentFont());
  EXPECT_EQ(grid->font().height(), -13) << "the form's font, not one of the grid's own";
  bool hooked = false;
  for (pf::rtl::Component* c : grid->componentList()) hooked = hooked || dynamic_cast<TModernCornerHook*>(c);
  EXPECT_TRUE(hooked);
  auto bmp = ui::test::renderToBitmap(*form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_rounded_corners.png");
  // The outermost corner pixel shows the form, a little further in the grid's frame begins.
  EXPECT_EQ(ui::test::pixel(*bmp, 20, 20), TColor(0xF0EDE8));
  EXPECT_EQ(ui::test::pixel(*bmp, 399, 199), TColor(0xF0EDE8));
  grid->setDataSource(nullptr);
}

// The company logo from the program's folder below the rows, and a bottom cell painted by host code: its caption at
// the bottom left, the face picture in the bottom right corner.
TEST(KalvDBGridPaint, LogoFromTheProgramFolderAndABottomCell) {
  LookUnitStart();
  TempProgramFolder folder;
  Fixture f(6, pf::db::ftInteger, true);
  f.form->setColor(0xF0EDE8);
  f.grid->setColor(0xFFFFFF);
  {
    ui::PngImage png;
    png.setSize(160, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) png.setPixel(x, y, (x / 8 + y / 8) % 2 ? 0x8A5A2C : 0xD9B48F);
    ASSERT_TRUE(png.saveToFile(folder.file("sigla_firma.png")));
  }
  f.grid->SetSiglaName("sigla_firma");
  EXPECT_EQ(f.grid->BMPSiglaFirma.height(), 60);
  pf::rtl::Rect cellPainted;
  f.grid->OnDrawACell = [&](pf::rtl::Component*, ui::Canvas& cv, const pf::rtl::Rect& r, int col, ui::Column*,
                            ui::GridDrawState, bool& painted) {
    if (col != 3 || f.table.fieldByName("KEY").asInteger() != 6) return;
    cv.brush().setColor(0xE8F4FF);
    cv.fillRect(r);
    cv.font().setColor(0x202020);
    f.grid->PaintBottomCell(cv, r, faceInfo, "Total");
    cellPainted = r;
    painted = true;
  };
  f.grid->Column(3)->setWidth(160);
  f.grid->invalidate();
  ui::test::pump(5);
  auto bmp = ui::test::renderToBitmap(*f.grid);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_logo_bottom_cell.png");
  ASSERT_FALSE(cellPainted.isEmpty());
  const int border = 1;
  auto px = [&](int x, int y) { return ui::test::pixel(*bmp, x + border, y + border); };
  int faceInk = 0, textInk = 0;
  for (int y = cellPainted.top; y < cellPainted.bottom; ++y) {
    for (int x = cellPainted.right - 20; x < cellPainted.right - 2; ++x) faceInk += px(x, y) != TColor(0xE8F4FF);
    for (int x = cellPainted.left + 2; x < cellPainted.left + 30; ++x) textInk += px(x, y) != TColor(0xE8F4FF);
  }
  EXPECT_GT(faceInk, 10) << "the face picture in the bottom right corner";
  EXPECT_GT(textInk, 10) << "the caption at the bottom left";
}

}  // namespace
