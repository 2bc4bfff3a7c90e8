// The column chooser: numbering and lists, editors, drag between lists and OK through its handlers.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grid/SelCol.h"
#include "grid_fixture.h"
#include "pf/ui/testing.h"
#include "services/Texte.h"
#include "test_output.h"
#include "text_contrast.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {
// X secondary (not chosen) though placed first, A, B base (B not chosen), S separator, P1 principal, X secondary (not chosen), T tertiary.
struct ChooserGrid : gridfx::Fixture {
  TKalvDBColumn *A, *B, *S, *P1, *X, *T;
  std::unique_ptr<TFrmSelCol> f;
  ChooserGrid() : gridfx::Fixture(5) {
    CreateTextModules();
    ClearColumns();
    auto mk = [&](const char* field, const char* caption, bool chosen) {
      TKalvDBColumn* c = AddColumn(field, caption, 60, chosen);
      c->InvisibleWidth = 60;
      return c;
    };
    X = mk("NAME", "XSEC", false);
    X->IsSecondary = true;
    A = mk("KEY", "ACOD", true);
    B = mk("NAME", "BNUME", false);
    S = mk("AMOUNT", "S", true);
    S->IsSelector = true;
    P1 = mk("CITY", "P1 LOC", true);
    T = mk("KEY", "TTER", true);
    T->IsTertiary = true;
    grid->SaveName = "GridTest";
    grid->InitForLoaded();
    grid->ResetVisibleColls();
    f.reset(TFrmSelCol::Build());
    f->Grid = grid;
  }
  std::vector<std::string> texts(ui::CheckListBox* l) {
    std::vector<std::string> v;
    for (int i = 0; i < l->items().count(); ++i) v.push_back(l->items()[i] + (l->checked(i) ? "+" : "-"));
    return v;
  }
};
}  // namespace

TEST(ColumnChooser, ShowingNumbersTheColumnsAndFillsTheLists) {
  ChooserGrid g;
  g.f->KalvDBEditFormShow(g.f.get());
  // Base columns before the separator, chosen first; then principal, secondary, tertiary groups.
  EXPECT_EQ(g.texts(g.f->Baza), (std::vector<std::string>{"Acod+", "Bnume-"}));
  EXPECT_EQ(g.texts(g.f->Principale), (std::vector<std::string>{"P1 loc+"}));
  EXPECT_EQ(g.texts(g.f->Secundare), (std::vector<std::string>{"Xsec-"}));
  EXPECT_EQ(g.texts(g.f->Tertiare), (std::vector<std::string>{"Tter+"}));
  EXPECT_TRUE(g.f->Baza->multiSelect());
  EXPECT_EQ(g.f->LName->caption(), "GridTest");
}

TEST(ColumnChooser, EditorsChangeTheColumnsAtOnce) {
  ChooserGrid g;
  gridfx::NothingSaved nothingSaved;  // the layout reader records the designed styles
  g.grid->ReadChildObj("Grid", &nothingSaved);
  g.f->KalvDBEditFormShow(g.f.get());
  g.f->Baza->setItemIndex(0);
  g.f->BazaClick(g.f->Baza);
  EXPECT_EQ(g.f->ObsCol, g.A);
  EXPECT_EQ(g.f->LColoana->caption(), "ACOD");
  g.f->eTit->setText("Cod client");
  g.f->eTitExit(g.f->eTit);
  EXPECT_EQ(g.A->Titlu(), "Cod client");
  g.f->MObs->setText(std::string(300, 'r'));
  g.f->MObsExit(g.f->MObs);
  EXPECT_EQ(g.A->Observatii().size(), 250u);
  // A ticked header selects every item of its list; "Text bold" then applies to all of them.
  g.f->KalvActiveCheckBox1->SetChecked(true);
  g.f->KalvActiveCheckBox1Click(g.f->KalvActiveCheckBox1);
  g.f->CBold->SetState(ui::cbChecked);
  g.f->CBoldExit(g.f->CBold);
  EXPECT_EQ(g.A->ColBold(), 1);
  EXPECT_EQ(g.B->ColBold(), 1);
  EXPECT_TRUE(g.A->font().style() & ui::fsBold);
}

TEST(ColumnChooser, DraggedItemMovesBetweenListsAndOkAppliesSetsOrderAndVisibility) {
  ChooserGrid g;
  g.f->KalvDBEditFormShow(g.f.get());
  // P1 from the principal list to the secondary one, before XSEC, keeping its tick.
  g.f->Principale->setItemIndex(0);
  g.f->BazaStartDrag(g.f->Principale);
  bool accept = false;
  g.f->BazaDragOver(g.f->Secundare, g.f->Principale, 5, 2, ui::dsDragMove, accept);
  EXPECT_TRUE(accept);
  g.f->BazaDragDrop(g.f->Secundare, g.f->Principale, 5, 2);
  g.f->BazaEndDrag(g.f->Principale, g.f->Secundare, 5, 2);
  EXPECT_EQ(g.texts(g.f->Secundare), (std::vector<std::string>{"P1 LOC+", "Xsec-"}));
  EXPECT_TRUE(g.texts(g.f->Principale).empty());
  // Unticking a base column hides it on OK.
  g.f->Baza->setChecked(0, false);
  g.f->btOKClick(g.f->btOK);
  EXPECT_TRUE(g.P1->IsSecondary);
  EXPECT_FALSE(g.A->OldVisible);
  std::vector<std::string> order;
  for (int i = 0; i < g.grid->Columns().count(); ++i) order.push_back(g.grid->Column(i)->title().caption());
  EXPECT_EQ(order, (std::vector<std::string>{"ACOD", "BNUME", "", "P1 LOC", "XSEC", "TTER"}));
  EXPECT_EQ(g.grid->SeparatorColumn(), 2);
}

namespace {

// A list of clients with column sets under its filter row, on a form shown as a user sees it: Cod and Denumire
// before the separator, Oras and Suma in the principal set, Nume scurt in the secondary set.
struct ChooserUser : gridfx::Fixture {
  TKalvStringGrid* row = nullptr;
  TKalvDBColumn *Cod, *Den, *Sep, *Oras, *Suma, *Scurt;
  ChooserUser() : gridfx::Fixture(0, pf::db::ftInteger, true) {
    CreateTextModules();
    // Every column has a field of its own: the layout keeps its values under the field's name.
    grid->setDataSource(nullptr);
    table.close();
    table.fieldDefs().add("SCURT", pf::db::ftString, 20);
    table.createDataSet();
    static const char* cities[] = {"Cluj", "Iasi", "Brasov", "Sibiu", "Arad"};
    for (int i = 1; i <= 30; ++i)
      table.appendRecord({i, "Client " + std::to_string(i), pf::rtl::Decimal::fromString(std::to_string(i * 7) + ".5"),
                          std::string(cities[i % 5]), "C" + std::to_string(i)});
    table.first();
    grid->setDataSource(&source);
    row = AddFilterRow();
    grid->setHeight(300);
    ClearColumns();
    Cod = AddColumn("KEY", "Cod", 60);
    Den = AddColumn("NAME", "Denumire client", 160);
    Sep = AddColumn("SELECTIE", "", 14);
    Sep->IsSelector = true;
    Oras = AddColumn("CITY", "Oras", 150);
    Suma = AddColumn("AMOUNT", "Suma", 120);
    Scurt = AddColumn("SCURT", "Nume scurt", 150);
    Scurt->IsSecondary = true;
    grid->InitForLoaded();
    grid->SetUseFilter(true);
    grid->SetFilterGrid(row);
    grid->SetHasRefreshButton(false);
    grid->InitConfig("FrmClienti", "DOC", "?");
    ui::test::pump(10);
  }
  ~ChooserUser() { ui::PopupMenu::setTracker(nullptr); }
  // The configuration button, then the item of the configuration popup chosen with a right click on the grid.
  void ConfigurationCommand(const std::string& caption) {
    if (!grid->ConfigState) ui::test::click(*grid->BConfig, ui::test::centre(*grid->BConfig));
    ASSERT_TRUE(grid->ConfigState);
    ui::PopupMenu::setTracker([caption](ui::PopupMenu& m, pf::rtl::Point) -> ui::MenuItem* {
      for (int i = 0; i < m.items().count(); ++i)
        if (m.items().items(i)->caption() == caption) return m.items().items(i);
      return nullptr;
    });
    ui::test::click(*grid, cellPoint(0, 2), ui::mbRight);
    ui::PopupMenu::setTracker(nullptr);
  }
  std::vector<std::string> shown() {
    std::vector<std::string> v;
    for (int i = 0; i < grid->Columns().count(); ++i)
      if (grid->Column(i)->visible()) v.push_back(grid->Column(i)->title().caption());
    return v;
  }
};

}  // namespace

namespace {

// In the chooser shown by the configuration command: the first item of the principal list dragged to the top of the
// secondary list, then OK.
void DragFirstPrincipalToSecondaryAndOk(ChooserUser& u, const std::string& Caption) {
  bool chooserShown = false;
  ui::test::onNextModal([&](ui::Form& form) {
    auto& f = dynamic_cast<TFrmSelCol&>(form);
    chooserShown = true;
    ui::test::pump(5);
    const int secondary = f.Secundare->items().count();
    const pf::rtl::Rect item = f.Principale->itemRect(0);
    ASSERT_EQ(f.Principale->items()[0], Caption);
    ui::test::press(*f.Principale, {item.left + 20, item.top + item.height() / 2});
    ui::test::moveMouse(*f.Principale, {item.left + 30, item.top + item.height() / 2 + 6});
    ui::test::moveMouse(*f.Secundare, {20, 4});
    ui::test::release(*f.Secundare, {20, 4});
    ui::test::pump(2);
    EXPECT_EQ(f.Secundare->items().count(), secondary + 1);
    ui::test::click(*f.btOK, ui::test::centre(*f.btOK));
  });
  u.ConfigurationCommand("Configurare coloane");
  ASSERT_TRUE(chooserShown);
  ui::test::pump(5);
}

// The columns shown fill the grid's width with neither a horizontal bar nor an empty band after the last one, and each
// filter cell starts where its column starts.
void ExpectColumnsFitAndFilterCellsFollow(ChooserUser& u) {
  EXPECT_FALSE(u.grid->scrollBarVisible(ui::SB_HORZ));
  int last = -1;
  for (int i = 0; i < u.grid->Columns().count(); ++i)
    if (u.grid->Column(i)->visible()) last = i;
  ASSERT_GE(last, 0);
  const int right = u.grid->GetCellRect(u.grid->dataToRawCol(last), 0).right;
  const int bar = u.grid->scrollBarVisible(ui::SB_VERT) ? 0 : u.grid->systemMetric(ui::SM_CXVSCROLL);
  EXPECT_GE(right + bar + 4, u.grid->clientWidth()) << "an empty band after the last column";
  const int gx = u.grid->clientToScreen({0, 0}).x, rx = u.row->clientToScreen({0, 0}).x;
  int cells = 0, shown = 0;
  for (int i = 0; i < u.grid->Columns().count(); ++i) shown += u.grid->Column(i)->visible() ? 1 : 0;
  for (int c = u.row->fixedCols(); c < u.row->colCount(); ++c) {
    const int gc = u.grid->FilterCellColumn(c);
    if (gc < 0) continue;
    ++cells;
    EXPECT_EQ(rx + u.row->cellRect(c, 0).left, gx + u.grid->GetCellRect(u.grid->dataToRawCol(gc), 0).left)
        << u.grid->Column(gc)->title().caption();
  }
  EXPECT_EQ(cells, shown);
}

}  // namespace

// The user drags Oras from the principal list to the secondary one and presses OK: Oras joins the secondary set and
// leaves the principal set shown, the columns still fit, and each filter cell starts where its column starts. Then
// Suma, the only principal column left, goes the same way: the secondary set shows at once, fitted to the grid,
// although Suma comes back with the width it had spread over the principal set.
TEST(ColumnChooser, DraggingAColumnToTheSecondarySetAndOkReappliesTheSets) {
  ChooserUser u;
  ASSERT_EQ(u.shown(), (std::vector<std::string>{"Cod", "Denumire client", "", "Oras", "Suma"}));
  DragFirstPrincipalToSecondaryAndOk(u, "Oras");
  EXPECT_TRUE(u.Oras->IsSecondary);
  EXPECT_EQ(u.grid->SeparatorMode, smsPrincipale);
  EXPECT_EQ(u.shown(), (std::vector<std::string>{"Cod", "Denumire client", "", "Suma"}));
  ExpectColumnsFitAndFilterCellsFollow(u);
  // The secondary set now holds both columns.
  ui::test::key(*u.grid, ui::VK_F3);
  EXPECT_EQ(u.shown(), (std::vector<std::string>{"Cod", "Denumire client", "", "Oras", "Nume scurt"}));
  ui::test::key(*u.grid, ui::VK_F3);
  ASSERT_EQ(u.shown(), (std::vector<std::string>{"Cod", "Denumire client", "", "Suma"}));
  const int spread = u.Suma->width();
  ASSERT_GT(spread, 120) << "Suma alone is spread over the principal set";
  DragFirstPrincipalToSecondaryAndOk(u, "Suma");
  EXPECT_TRUE(u.Suma->IsSecondary);
  EXPECT_EQ(u.grid->SeparatorMode, smsSecundare);
  const std::vector<std::string> shown = u.shown();
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
            (std::set<std::string>{"Cod", "Denumire client", "", "Oras", "Suma", "Nume scurt"}));
  ExpectColumnsFitAndFilterCellsFollow(u);
  auto bmp = ui::test::renderToBitmap(*u.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_after_chooser.png");
}

TEST(ColumnChooser, GridWithoutSetsShowsOnlyTheBaseListAndMakesEveryColumnDynamic) {
  gridfx::Fixture fx(3);
  fx.grid->InitForLoaded();
  for (int i = 0; i < fx.grid->Columns().count(); ++i) fx.grid->Column(i)->OldVisible = true;
  std::unique_ptr<TFrmSelCol> f(TFrmSelCol::Build());
  f->Grid = fx.grid;
  f->KalvDBEditFormShow(f.get());
  EXPECT_EQ(f->Baza->items().count(), fx.grid->Columns().count());
  EXPECT_EQ(f->Principale->items().count(), 0);
  f->btOKClick(f->btOK);
  for (int i = 0; i < fx.grid->Columns().count(); ++i) EXPECT_TRUE(fx.grid->Column(i)->DynamicWidth) << i;
}

// The chooser as it shows: each column of a list is a row whose caption reads, the rows after the last one are empty,
// and every label and button caption of the form reads on its background.
TEST(ColumnChooser, RendersTheForm) {
  ChooserGrid g;
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& form) {
    shown = true;
    ui::test::pump(20);
    auto bmp = ui::test::renderToBitmap(form);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/column_chooser.png");
    auto& chooser = static_cast<TFrmSelCol&>(form);
    for (ui::CheckListBox* list : {chooser.Baza, chooser.Principale, chooser.Secundare, chooser.Tertiare}) {
      SCOPED_TRACE(list->name());
      ASSERT_GT(list->items().count(), 0);
      const pf::rtl::Rect at = kvz::testing::RectIn(*list, form);
      const auto rowPart = [&](int i) {
        // the caption's part of the row, right of its check box, inside the list's border
        const pf::rtl::Rect r = list->itemRect(i);
        return pf::rtl::Rect(at.left + r.left + r.height() + 4, at.top + r.top + 1,
                             std::min(at.left + r.right, at.right - 2), std::min(at.top + r.bottom, at.bottom - 2) - 1);
      };
      for (int i = 0; i < list->items().count(); ++i)
        EXPECT_GE(kvz::testing::PartContrast(*bmp, rowPart(i)), 3.0) << list->items()[i];
      const int empty = list->items().count();
      if (list->itemRect(empty).bottom <= list->clientHeight()) {
        EXPECT_EQ(kvz::testing::PartContrast(*bmp, rowPart(empty)), 1.0) << "a row drawn after the last column";
      }
    }
    for (const auto& u : kvz::testing::UnreadableCaptions(*bmp, form, {0, 0}, 3.0))
      ADD_FAILURE() << u.Ctl->name() << " '" << u.Ctl->text() << "' reads at " << u.Ratio;
    form.setModalResult(ui::mrCancel);
  });
  g.f.reset();
  ShowColumnChooser(g.grid, false);
  EXPECT_TRUE(shown);
}

#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"

// Configuration mode: "Bold title" from the popup, "Text bold" and a title of the user's own in the chooser; leaving
// the mode writes the layout. A new form reads it back with bold titles, bold text only on the column clicked last
// and the user's title; clearing that title in the chooser brings back the designed caption.
TEST(ColumnChooser, TitleAndTextChoicesStickAndAnEmptyTitleShowsTheDesignedOne) {
  TempProgramFolder folder;
  const std::string oldSettings = g_SettingsFolder;
  g_SettingsFolder = folder.path();
  g_TestMode = false;
  auto bold = [](const ui::Font& f) { return (f.style() & ui::fsBold) != 0; };
  {
    ChooserUser u;
    ASSERT_FALSE(bold(u.Den->title().font()));
    u.ConfigurationCommand("Bold title");
    EXPECT_TRUE(bold(u.Den->title().font())) << "the choice shows at once";
    ui::test::onNextModal([&](ui::Form& form) {
      auto& f = dynamic_cast<TFrmSelCol&>(form);
      ui::test::pump(5);
      // Denumire client: a title of the user's own; Cod: bold text.
      ui::test::click(*f.Baza, {40, f.Baza->itemRect(1).top + 4});
      ui::test::click(*f.eTit, ui::test::centre(*f.eTit));
      f.eTit->setFocus();  // the offscreen window takes no focus from a click
      f.eTit->selectAll();
      ui::test::typeText(*f.eTit, "Client");
      ui::test::click(*f.Baza, {40, f.Baza->itemRect(0).top + 4});
      ui::test::click(*f.CBold, ui::test::centre(*f.CBold));
      ui::test::click(*f.btOK, ui::test::centre(*f.btOK));
    });
    u.ConfigurationCommand("Configurare coloane");
    EXPECT_EQ(u.Den->title().caption(), "Client");
    ui::test::click(*u.grid->BConfig, ui::test::centre(*u.grid->BConfig));  // leaving writes the layout
    ASSERT_FALSE(u.grid->ConfigState);
  }
  ChooserUser again;
  EXPECT_TRUE(bold(again.Den->title().font()));
  EXPECT_TRUE(bold(again.Oras->title().font()));
  EXPECT_TRUE(bold(again.Cod->font()));
  EXPECT_FALSE(bold(again.Den->font())) << "the column clicked before took the bold text too";
  EXPECT_EQ(again.Den->title().caption(), "Client");
  ui::test::onNextModal([&](ui::Form& form) {
    auto& f = dynamic_cast<TFrmSelCol&>(form);
    ui::test::pump(5);
    ui::test::click(*f.Baza, {40, f.Baza->itemRect(1).top + 4});
    ui::test::click(*f.eTit, ui::test::centre(*f.eTit));
    f.eTit->setFocus();
    f.eTit->selectAll();
    ui::test::key(*f.eTit, ui::VK_DELETE);
    ui::test::click(*f.Baza, {40, f.Baza->itemRect(0).top + 4});  // leaving the title edit applies it
    ui::test::click(*f.btOK, ui::test::centre(*f.btOK));
  });
  again.ConfigurationCommand("Configurare coloane");
  EXPECT_EQ(again.Den->title().caption(), "Denumire client");
  auto bmp = ui::test::renderToBitmap(*again.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/grid_bold_titles.png");
  ui::test::click(*again.grid->BConfig, ui::test::centre(*again.grid->BConfig));
  TKalvPersistenceConfig::Reset();
  g_SettingsFolder = oldSettings;
}
