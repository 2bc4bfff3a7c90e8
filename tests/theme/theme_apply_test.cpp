// Theme application to a form: a synthetic form recoloured in the Dark and Light modes and restored.

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "pf/rtl/startup.h"
#include "pf/ui/dbgrids.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace t = pf::ui::test;
using namespace kvz;

namespace {

// A form in the framework's greys: panels, a label that takes its panel's colour, a main-style title strip with a
// label lying on it, a grid with coloured columns and titles.
struct GreyForm {
  // Declared before the controls because members are initialised in order, and each control below
  // takes this form as its owner. The struct has no destructor and deletes nothing itself: the raw
  // pointers belong to the form.
  pf::ui::Form form{nullptr};
  TKalvPanel* top = new TKalvPanel(&form);
  pf::ui::Label* parentLabel = new pf::ui::Label(&form);
  TKalvPanel* band = new TKalvPanel(&form);
  TKalvTitleBar* strip = new TKalvTitleBar(&form);
  pf::ui::Label* onStrip = new pf::ui::Label(&form);
  TKalvPanel* side = new TKalvPanel(&form);
  pf::ui::DBGrid* grid = new pf::ui::DBGrid(&form);

  // Several of these greys come back as literals in the tests, such as 0xD0D0D0 for the form,
  // 0xB6B6B6 for the top panel and 0x9C9C9D for a column title. A change here has to be carried
  // over to those expectations.
  GreyForm() {
    form.setName("FrmGrey");
    form.setBounds(0, 0, 420, 300);
    form.setColor(0xD0D0D0);
    top->setName("PTop");
    top->setParent(&form);
    top->setBounds(10, 10, 190, 60);
    top->setColor(0xB6B6B6);
    parentLabel->setName("LParent");
    parentLabel->setParent(top);
    parentLabel->setBounds(10, 10, 150, 20);
    parentLabel->setCaption("Eticheta pe panou");
    parentLabel->setParentColor(true);
    parentLabel->font().setColor(0x303030);
    band->setName("PBand");
    band->setParent(&form);
    band->setBounds(210, 10, 200, 60);
    band->setColor(0xEFEFEF);
    strip->setName("TitleStrip");
    strip->setParent(band);
    strip->setBounds(0, 0, 200, 30);
    strip->SetIconStyle(isMain);
    strip->SetStartColor(0xFFFFFF);
    strip->SetTitleColor(0xF0F0F0);
    // The label is a sibling of the strip, not its child: both have the band as parent, and the
    // label's 20..120 by 5..25 falls inside the strip's 0..200 by 0..30. What it is drawn on
    // therefore follows from position, not from the parent chain.
    onStrip->setName("LStrip");
    onStrip->setParent(band);
    onStrip->setBounds(20, 5, 100, 20);
    onStrip->setCaption("Pe bara");
    onStrip->setColor(0xCFCFCF);
    onStrip->setTransparent(true);
    onStrip->font().setColor(0x202020);
    side->setName("PSide");
    side->setParent(&form);
    side->setBounds(10, 80, 60, 200);
    side->setColor(0xA9A9A9);
    grid->setName("Grid");
    grid->setParent(&form);
    grid->setBounds(80, 80, 330, 200);
    grid->setColor(0xEFEFEF);
    grid->setFixedColor(0xCFCFCF);
    // The order matters: RestoreSkipsColumnsWhoseFieldMovedAway relies on "Nume" at index 1 and
    // "Suma" at index 2, the two columns that get colours of their own below.
    for (const char* f : {"Cod", "Nume", "Suma"}) grid->columns().add()->setFieldName(f);
    grid->columns()[1]->setColor(0xDFDFDF);
    grid->columns()[1]->title().setColor(0x9C9C9D);
    grid->columns()[2]->font().setColor(0xEEEEEE);
  }
};

using Snapshot = std::vector<std::tuple<std::string, TColor, TColor, bool>>;

// Walks the control tree depth first and appends one row per coloured thing, so two snapshots are
// equal only if the controls come in the same order too. The parentFont flag is recorded as well,
// so a restore that gives back the font's colour but not its link to the parent is noticed.
void Collect(pf::ui::Control* c, Snapshot& s) {
  s.emplace_back(c->name(), c->color(), c->font().color(), c->parentFont());
  if (auto* g = dynamic_cast<pf::ui::CustomDBGrid*>(c)) {
    // Grid parts are not controls, so the recursion would miss them. They borrow the same tuple,
    // with the title font and the fixed colour in the two colour places and false as filler.
    s.emplace_back("titleFont", g->titleFont().color(), g->fixedColor(), false);
    for (int i = 0; i < g->columns().count(); ++i) {
      pf::ui::Column& col = *g->columns()[i];
      s.emplace_back(col.fieldName(), col.color(), col.font().color(), false);
      s.emplace_back(col.fieldName() + ".Title", col.title().color(), col.title().font().color(), false);
    }
  }
  if (auto* bar = dynamic_cast<TKalvTitleBar*>(c)) s.emplace_back("bar", bar->StartColor(), bar->TitleColor(), false);
  // Only a WinControl has children here; a plain label ends the recursion.
  if (auto* w = dynamic_cast<pf::ui::WinControl*>(c))
    for (int i = 0; i < w->controlCount(); ++i) Collect(w->controls(i), s);
}

Snapshot Colours(pf::ui::Form& f) {
  Snapshot s;
  Collect(&f, s);
  return s;
}

// ThemeMode is a global that the tests set freely. TearDown also runs after a failed ASSERT, so a
// mode cannot leak into the next test.
class ThemeApply : public ::testing::Test {
protected:
  void TearDown() override { ThemeMode = tmNormal; }
};

TEST_F(ThemeApply, NormalModeChangesNothingAndLeavesNoMark) {
  ThemeMode = tmNormal;
  GreyForm f;
  const Snapshot before = Colours(f.form);
  ApplyThemeToForm(&f.form);
  EXPECT_EQ(Colours(f.form), before);
  EXPECT_EQ(FindThemeMark(&f.form), nullptr);
}

// The journal's size is compared besides the colours, because a second pass could write the same
// colours and still add entries that take themed colours for the designed ones.
TEST_F(ThemeApply, ApplyingTwiceRecoloursOnce) {
  ThemeMode = tmDark;
  GreyForm f;
  const Snapshot designed = Colours(f.form);
  ApplyThemeToForm(&f.form);
  const Snapshot once = Colours(f.form);
  EXPECT_NE(once, designed);
  const size_t entries = FindThemeMark(&f.form)->Journal().size();
  ApplyThemeToForm(&f.form);
  EXPECT_EQ(Colours(f.form), once);
  EXPECT_EQ(FindThemeMark(&f.form)->Journal().size(), entries);
}

// The first application passes true and the second leaves the argument out, yet both must give the
// same colours. The mark stays on the form after the restore, with Applied false and an empty
// journal.
TEST_F(ThemeApply, RestoreGivesBackEveryColourAndReapplyingGivesTheFirstResult) {
  for (std::uint8_t mode : {tmDark, tmLight}) {
    ThemeMode = mode;
    GreyForm f;
    const Snapshot designed = Colours(f.form);
    ApplyThemeToForm(&f.form, true);
    const Snapshot first = Colours(f.form);
    EXPECT_TRUE(FindThemeMark(&f.form)->Machete);
    RestoreThemeOfForm(&f.form);
    EXPECT_EQ(Colours(f.form), designed) << int(mode);
    EXPECT_FALSE(FindThemeMark(&f.form)->Applied);
    EXPECT_TRUE(FindThemeMark(&f.form)->Journal().empty());
    ApplyThemeToForm(&f.form);
    EXPECT_EQ(Colours(f.form), first) << int(mode);
  }
}

// A column's journal entry is tied to both its index and its field name. After the move index 1
// holds "Cod" while the entry was written for "Nume", so the two no longer agree.
TEST_F(ThemeApply, RestoreSkipsColumnsWhoseFieldMovedAway) {
  ThemeMode = tmDark;
  GreyForm f;
  const TColor designedTitle = f.grid->columns()[1]->title().color();
  const TColor designedFont = f.grid->columns()[2]->font().color();
  ApplyThemeToForm(&f.form);
  const TColor themedTitle = f.grid->columns()[1]->title().color();
  // Without a real change of the title's colour, the later check that it kept the themed one would
  // prove nothing.
  ASSERT_NE(themedTitle, designedTitle);
  f.grid->columns().move(1, 0);  // "Nume" first, "Cod" second; "Suma" stays third
  RestoreThemeOfForm(&f.form);
  EXPECT_EQ(f.grid->columns()[0]->fieldName(), "Nume");
  EXPECT_EQ(f.grid->columns()[0]->title().color(), themedTitle);  // its entries name index 1: skipped
  EXPECT_EQ(f.grid->columns()[2]->font().color(), designedFont);  // same index, same field: restored
}

// Journal entries hold plain pointers to controls, so an entry that outlived its panel would make
// the restore write to freed memory.
TEST_F(ThemeApply, AFreedPanelLeavesNoJournalEntry) {
  ThemeMode = tmDark;
  GreyForm f;
  ApplyThemeToForm(&f.form);
  TKalvThemeMark* mark = FindThemeMark(&f.form);
  // Reads the journal anew at each call, so the same lambda serves before and after the delete. It
  // only compares addresses and never follows the pointer.
  auto hasSide = [&] {
    for (const TThemeEntry& e : mark->Journal())
      if (e.Ctl == f.side) return true;
    return false;
  };
  ASSERT_TRUE(hasSide());
  delete f.side;
  EXPECT_FALSE(hasSide());
  // The remaining entries must still be played back once the panel's are gone, which the top
  // panel's return to 0xB6B6B6 shows.
  RestoreThemeOfForm(&f.form);
  EXPECT_EQ(f.top->color(), 0xB6B6B6);
}

// The label gets its new background through its panel, so the journal may hold no tkProp entry for
// it. Its ink is still adjusted, measured against the panel's themed colour.
TEST_F(ThemeApply, ParentColorLabelKeepsItsColourButReadsAgainstItsPanel) {
  ThemeMode = tmDark;
  GreyForm f;
  ApplyThemeToForm(&f.form);
  for (const TThemeEntry& e : FindThemeMark(&f.form)->Journal())
    EXPECT_FALSE(e.Ctl == f.parentLabel && e.Kind == tkProp) << e.Prop;
  EXPECT_EQ(f.parentLabel->color(), f.top->color());  // still its panel's
  EXPECT_EQ(EffectiveBackColor(f.parentLabel), f.top->color());
  EXPECT_EQ(f.parentLabel->font().color(), EnsureContrast(0x303030, f.top->color(), 0));
  EXPECT_NE(f.parentLabel->font().color(), 0x303030);
}

TEST_F(ThemeApply, ControlOnAMainStripIsJudgedAgainstTheStripsFlatColour) {
  ThemeMode = tmDark;
  GreyForm f;
  // The strip's StartColor is 0xFFFFFF, but the colour text is judged against is 0xEDEDED, so the
  // two must not be taken for the same value.
  EXPECT_EQ(EffectiveBackColor(f.onStrip), 0xEDEDED);  // white strip
  ApplyThemeToForm(&f.form);
  EXPECT_EQ(f.onStrip->color(), 0xCFCFCF);  // its own colour is not transformed
  EXPECT_EQ(EffectiveBackColor(f.onStrip), f.strip->FlatBackColor());  // the strip itself went dark
  EXPECT_EQ(f.onStrip->font().color(), EnsureContrast(0x202020, f.strip->FlatBackColor(), 0));
  EXPECT_NE(f.onStrip->font().color(), 0x202020);
  // A hidden strip no longer counts as background, even though its bounds still cover the label.
  f.strip->setVisible(false);
  EXPECT_EQ(EffectiveBackColor(f.onStrip), f.band->color());  // transparent: what lies behind it
}

// The designed colour is answered only while the form still wears the theme's colour. Once other
// code sets 0x123456, that value is the answer, unchanged, although the theme is still applied.
TEST_F(ThemeApply, UnthemedFormColourIsTheDesignedOneUntilTheColourChanges) {
  ThemeMode = tmDark;
  GreyForm f;
  ApplyThemeToForm(&f.form);
  ASSERT_NE(f.form.color(), 0xD0D0D0);
  EXPECT_EQ(GetUnthemedFormColor(&f.form), 0xD0D0D0);
  f.form.setColor(0x123456);
  EXPECT_EQ(GetUnthemedFormColor(&f.form), 0x123456);
}

TEST_F(ThemeApply, SkippedClassesKeepTheirColoursWithTheirChildren) {
  ThemeMode = tmDark;
  GreyForm f;
  // The skip list is global: it is emptied first for a known start, and again right after the
  // theme is applied so that later tests theme grids as usual. The entry names the base class
  // CustomDBGrid and has to cover the DBGrid of the form.
  g_ThemeSkipClasses.clear();
  ThemeSkipClass<pf::ui::CustomDBGrid>();
  const Snapshot designed = Colours(f.form);
  ApplyThemeToForm(&f.form);
  g_ThemeSkipClasses.clear();
  Snapshot grid, before;
  Collect(f.grid, grid);
  // Column rows are stored under their field names, so "Grid" picks the control's own row, the
  // counterpart of the first row collected from the grid.
  for (const auto& e : designed)
    if (std::get<0>(e) == "Grid") before.push_back(e);
  EXPECT_EQ(std::get<1>(grid.front()), std::get<1>(before.front()));
  EXPECT_EQ(f.grid->columns()[1]->title().color(), 0x9C9C9D);
}

// The most frequent opaque colour of a list's picture: its body, not its highlight or its soft edge.
TColor PictureBody(const pf::ui::ImageList& list, int index) {
  // The picture goes through a PngImage to get at its alpha, since only pixels with alpha 255 are
  // counted.
  pf::ui::Bitmap bmp;
  list.getBitmap(index, bmp);
  pf::ui::PngImage img;
  img.assign(bmp);
  std::map<TColor, int> count;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.alpha(x, y) == 255) ++count[img.pixel(x, y)];
  TColor body = 0;
  int most = 0;
  // The map is walked from the lowest colour value up and the comparison is strict, so on a tie
  // the lowest value wins. A picture without an opaque pixel gives 0.
  for (auto [c, n] : count)
    if (n > most) most = n, body = c;
  return body;
}

TEST_F(ThemeApply, TreePicturesReadOnTheTreesNewColourAndComeBackOnRestore) {
  ThemeMode = tmDark;
  pf::ui::ImageList& library = ImageSource->BulineImgList();
  // Outlives the first round's form on purpose: the second round expects the same pointer, so the
  // fitted copy must not go away with the form or with its restore.
  pf::ui::ImageList* shared = nullptr;
  for (int round = 0; round < 2; ++round) {
    pf::ui::Form form(nullptr);
    form.setBounds(0, 0, 200, 120);
    form.setColor(0xD0D0D0);
    auto* tree = new pf::ui::TreeView(&form);
    tree->setParent(&form);
    tree->setBounds(0, 0, 200, 120);
    tree->setColor(0x9A9A9A);
    tree->setImages(&library);
    ApplyThemeToForm(&form);
    // On the dark grey the theme gives the tree the library's red bullet would not read.
    ASSERT_NE(tree->color(), TColor(0x9A9A9A));
    // Checks the starting point: picture 0 must really be unreadable on the new colour, or the
    // loop below would also pass with unchanged pictures.
    EXPECT_LT(GetContrastRatio(PictureBody(library, 0), tree->color()), kMinPictureContrast);
    ASSERT_NE(tree->images(), nullptr);
    EXPECT_NE(tree->images(), &library);
    for (int i = 0; i < library.count(); ++i)
      EXPECT_GE(GetContrastRatio(PictureBody(*tree->images(), i), tree->color()), kMinPictureContrast) << i;
    // A second form with the same pictures on the same colour shares the copy.
    if (round == 0) shared = tree->images();
    else EXPECT_EQ(tree->images(), shared);
    RestoreThemeOfForm(&form);
    EXPECT_EQ(tree->images(), &library);
  }
}

TEST_F(ThemeApply, PicturesThatAlreadyReadAreLeftAsTheyAre) {
  pf::ui::ImageList& library = ImageSource->BulineImgList();
  // When no picture falls short of the minimum, the caller gets its own list back and not an equal
  // copy; the next line shows that null passes through as null.
  EXPECT_EQ(PicturesReadableOn(&library, 0x000000, 1.0), &library);
  EXPECT_EQ(PicturesReadableOn(nullptr, 0x000000, 3.0), nullptr);
  // In every mode, the Normal one too: the red bullet on a dark grey is brought to read.
  ThemeMode = tmNormal;
  pf::ui::ImageList* fitted = PicturesReadableOn(&library, 0x545454, 3.0);
  ASSERT_NE(fitted, &library);
  EXPECT_LT(GetContrastRatio(PictureBody(library, 0), 0x545454), 3.0);
  EXPECT_GE(GetContrastRatio(PictureBody(*fitted, 0), 0x545454), 3.0);
  // The tree's nodes refer to pictures by index, so a fitted list needs as many as its source.
  EXPECT_EQ(fitted->count(), library.count());
}

// Compares no pixels: it passes when each mode renders and its picture is saved, in a file named
// after the mode so that the three do not overwrite each other.
TEST_F(ThemeApply, RendersInNormalLightAndDark) {
  for (std::uint8_t mode : {tmNormal, tmLight, tmDark}) {
    ThemeMode = mode;
    GreyForm f;
    ApplyThemeToForm(&f.form);
    f.form.show();
    t::pump();
    auto bmp = t::renderToBitmap(f.form);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("theme") + "/themed_form_" + GetThemeModeName(mode) + ".png"));
    f.form.hide();
  }
}

}  // namespace

// The application is set up before any control exists. The image source is created only if the
// start-up steps left none, because the picture tests use it without a null check.
int main(int argc, char** argv) {
  t::initApplication(argc, argv);
  pf::rtl::Startup::runInit();
  RegisterKalvForms();
  if (!kvz::ImageSource) kvz::ImageSource = new kvz::TKalvImageSource();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
