#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/startup.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

TEST(TmlText, OneLineWithoutQuotes) {
  TmlText item(nullptr, "mlX", "abc");
  EXPECT_EQ(item.RowCount(), 1);
  EXPECT_EQ(item.ColCount(), 0);
  EXPECT_EQ(item.GetCelula(0, 0), "");
}

TEST(TmlText, CellsOfAQuotedLine) {
  TmlText item(nullptr, "mlX", "'a' 'b'");
  EXPECT_EQ(item.GetCelula(0, 1), "b");
  EXPECT_EQ(item.ColCount(), 2);
  item.SetCelula(0, 0, "c");
  EXPECT_EQ(item.GetLinie(0), "'c' 'b'");
  EXPECT_EQ(item.Text(), "'c' 'b'\r\n");

  TmlText other(nullptr, "mlY", "'a' 'b'");
  other.SetCelula(0, 5, "c");
  EXPECT_EQ(other.GetLinie(0), "'a' 'cb'");

  TmlText noQuote(nullptr, "mlZ", "plain");
  noQuote.SetCelula(0, 2, "x");
  EXPECT_EQ(noQuote.GetLinie(0), "xplain");
}

TEST(TmlText, TrailingLineBreakRules) {
  TmlText item(nullptr, "mlX", "");
  item.SetText("a\r\nb\r\n");
  EXPECT_EQ(item.Text(), "a\r\nb");
  item.SetLinie(1, "c");
  EXPECT_EQ(item.Text(), "a\r\nc\r\n");
  item.SetText("\r\n");
  EXPECT_EQ(item.Text(), "");
  item.SetText("x");
  EXPECT_EQ(item.Text(), "x");
}

TEST(TmlText, EmptyTextHasNoRowsNorColumnsAndLinesOutsideRaise) {
  TmlText item(nullptr, "mlX", "");
  EXPECT_EQ(item.RowCount(), 0);
  EXPECT_EQ(item.ColCount(), 0);
  EXPECT_THROW(item.GetLinie(0), pf::rtl::EStringListError);
  TmlText two(nullptr, "mlY", "  a\nb  \r\n");
  EXPECT_EQ(two.RowCount(), 2);
  EXPECT_THROW(two.GetLinie(-1), pf::rtl::EStringListError);
}

TEST(TmlText, ColumnsCountOnlyTheFirstLine) {
  TmlText item(nullptr, "mlX", "'a' 'b' 'c\n'd' 'e' 'f' 'g'");
  EXPECT_EQ(item.ColCount(), 2);  // the unpaired quote before the break counts for nothing
  EXPECT_EQ(item.GetCelula(1, 3), "g");
}

class TextModulesTest : public ::testing::Test {
protected:
  void SetUp() override { CreateTextModules(); }
  void TearDown() override { FreeTextModules(); }
};

TEST_F(TextModulesTest, CreatedOnceInTheFixedOrder) {
  TMLCtrl32* first = MLCtrl32;
  CreateTextModules();
  EXPECT_EQ(MLCtrl32, first);
  std::vector<std::string> names;
  for (TTextModule* m : TextModules()) names.push_back(m->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Ml", "Ml0", "Ml1", "Ml2", "Ml3", "Ml4", "Ml5", "Ml6", "MLCtrl32", "MLSERV"}));
  EXPECT_EQ(MLCtrl32->className(), "TMLCtrl32");
  EXPECT_EQ(MLCtrl32->componentCount(), MLCtrl32->ItemCount());
  EXPECT_EQ(MLCtrl32->mlDa.owner(), MLCtrl32);
  EXPECT_EQ(MLCtrl32->mlDa.name(), "mlDa");
}

TEST_F(TextModulesTest, ItemsKeepTheirNamesAndExactTexts) {
  EXPECT_EQ(MLCtrl32->mlDa.Text(), "&Da");
  EXPECT_EQ(MLCtrl32->mlToatenu.Text(), "Toate=NU");
  EXPECT_EQ(MLCtrl32->mlIncepeCuTextul.Text(), "..incepe cu textul        ");
  EXPECT_EQ(MLCtrl32->mlEroareLaSalvareNotifymodifPentruTabelaS.Text(),
            "Eroare la salvare NotifyModif pentru tabela \"%s\"!#");
  EXPECT_EQ(Ml6->mlIntroduParola.Text(), "Introdu parola !!!");
  EXPECT_EQ(Ml2->mlIntroduParola.Text(), "Introdu parola");
  EXPECT_EQ(Ml6->mlEroareLaCreareTablespaceuri.Text(), "Eroare la creare tablespace-uri  !!!");
  EXPECT_EQ(Ml->mlEroare.Text(), "Eroare");
  EXPECT_EQ(MLSERV->mlAtentieBazaDeDateNuAreVersiune.Text(), "Atentie!!! Baza de date nu are versiune !!!");
  EXPECT_EQ(MLCtrl32->FindItem("MLDA"), &MLCtrl32->mlDa);
  EXPECT_EQ(MLCtrl32->FindItem("mlNoSuchItem"), nullptr);
}

TEST_F(TextModulesTest, DocumentKindsHoldThreeLines) {
  EXPECT_EQ(Ml0->mlM001.RowCount(), 3);
  EXPECT_EQ(Ml0->mlM001.GetLinie(0), "F");
  EXPECT_EQ(Ml0->mlM001.GetLinie(1), "Facturi");
  EXPECT_EQ(Ml0->mlM001.GetLinie(2), "Intrari: Facturi fiscale");
}

TEST_F(TextModulesTest, FreedModulesClearTheirReferences) {
  FreeTextModules();
  EXPECT_EQ(Ml, nullptr);
  EXPECT_EQ(MLSERV, nullptr);
  EXPECT_TRUE(TextModules().empty());
}

TEST(ServicesStartup, TextModulesExistAfterTheOrderedStartAndGoAtTheEnd) {
  InitGlobals();
  pf::rtl::Startup::reset();
  RegisterServicesUnits();
  pf::rtl::Startup::runInit();
  ASSERT_NE(MLCtrl32, nullptr);
  EXPECT_EQ(TextModules().size(), 10u);
  EXPECT_NE(g_ParsingTokens, nullptr);
  pf::rtl::Startup::runFini();
  EXPECT_EQ(MLCtrl32, nullptr);
  EXPECT_EQ(g_ParsingTokens, nullptr);
  pf::rtl::Startup::reset();
  InitGlobals();
}
