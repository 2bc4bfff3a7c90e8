// The column chooser: numbering and lists, editors, drag between lists and OK through its handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/SelCol.h"
#include "grid_fixture.h"
#include "pf/ui/testing.h"
#include "services/Texte.h"
#include "test_output.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {
// X secondary (not chosen) though placed first, A, B base (B not chosen), S separator, P1 principal, X secondary (not chosen), T tertiary.
struct ChooserGrid : gridfx::Fixture {
  TKalvDBColumn *A, *B, *S, *P1, *X, *T;
  std::unique_ptr<TFrmSelCol> f;
  ChooserGrid() : gridfx::Fixture(5) {
    CreateTextModules();
    grid->Columns().clear();
    grid->Columns().setState(ui::csCustomized);
    auto mk = [&](const char* field, const char* caption, bool chosen) {
      auto* c = static_cast<TKalvDBColumn*>(grid->Columns().add());
      c->setFieldName(field);
      c->title().setCaption(caption);
      c->OldVisible = chosen;
      c->InvisibleWidth = 60;
      c->setWidth(60);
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
  g.grid->ResetVisibleColls();
  EXPECT_EQ(g.grid->SeparatorMode, smsSecundare);
  EXPECT_TRUE(g.P1->visible());
  EXPECT_FALSE(g.T->visible());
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

TEST(ColumnChooser, RendersTheForm) {
  ChooserGrid g;
  ui::test::onNextModal([&](ui::Form& form) {
    ui::test::pump(20);
    auto bmp = ui::test::renderToBitmap(form);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/column_chooser.png");
    form.setModalResult(ui::mrCancel);
  });
  g.f.reset();
  ShowColumnChooser(g.grid, false);
  SUCCEED();
}
