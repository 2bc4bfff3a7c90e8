#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pf/rtl/exceptions.h"
#include "services/KalvCtrl32Global.h"

TEST(ButtonKinds, OrdinalsOtherTablesRelyOn) {
  EXPECT_EQ(mkFirst, 0);
  EXPECT_EQ(mkOK, 9);
  EXPECT_EQ(mkCancel, 10);
  EXPECT_EQ(mkHelp, 11);
  EXPECT_EQ(mkCustom, 12);
  EXPECT_EQ(mkYes, 13);
  EXPECT_EQ(mkNo, 14);
  EXPECT_EQ(mkClose, 15);
  EXPECT_EQ(mkAbort, 16);
  EXPECT_EQ(mkRetry, 17);
  EXPECT_EQ(mkIgnore, 18);
  EXPECT_EQ(mkAll, 19);
  EXPECT_EQ(mkYesToAll, 60);
  EXPECT_EQ(mkNoToAll, 61);
  EXPECT_EQ(mkExit, 97);
  EXPECT_EQ(mkSave1, 113);
  EXPECT_EQ(mkCancel1, 115);
  EXPECT_EQ(mkExit1, 117);
  EXPECT_EQ(mkNo1, 137);
  EXPECT_EQ(mkAccentWhite, 290);
  EXPECT_EQ(mkLoginUser, 295);
  EXPECT_EQ(mkLoginPassword, 296);
  EXPECT_EQ(mkHelp_DarkBlue, 300);
  EXPECT_EQ(mkDocBlank, 552);
  EXPECT_EQ(mkDocEdit_Orange, 588);
  EXPECT_EQ(sizeof(TKalvButtonKind), 2u);
}

TEST(ButtonKinds, NameTableIsCompleteUniqueAndParallel) {
  const auto& names = KalvButtonKindNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(KalvButtonKindCount));
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(ButtonKindName(mkOK), "mkOK");
  EXPECT_EQ(ButtonKindName(mkDocEdit_Orange), "mkDocEdit_Orange");
  EXPECT_EQ(ButtonKindFromName("mkyestoall"), mkYesToAll);
  EXPECT_EQ(ButtonKindFromName("mkNothing"), -1);
}

TEST(ButtonKinds, ColourFamiliesComeInTheSixColoursInOrder) {
  const auto& names = KalvButtonKindNames();
  const char* colours[] = {"_DarkBlue", "_Blue", "_Turquaz", "_Green", "_Red", "_Orange"};
  int families = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name(names[i]);
    if (!name.ends_with("_DarkBlue")) continue;
    ++families;
    const std::string base = name.substr(0, name.size() - 9);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(std::string(names[i + c]), base + colours[c]);
  }
  EXPECT_EQ(families, 48);
}

TEST(OtherKinds, OrdinalsAndNames) {
  EXPECT_EQ(glSelector, 27);
  EXPECT_EQ(KalvGlifeKindNames().size(), 28u);
  EXPECT_EQ(KalvGlifeKindNames()[glGridSortUpDown], "glGridSortUpDown");
  EXPECT_EQ(faceAdaugare, 30);
  EXPECT_EQ(KalvFacesKindNames().size(), 31u);
  EXPECT_EQ(KalvFacesKindNames()[faceMainTitleBarSliceEL], "faceMainTitleBarSliceEL");
  EXPECT_EQ(animBuline, 1);
  EXPECT_EQ(mRestaurant, 5);
  EXPECT_EQ(KalvModuleKindNames()[mService], "mService");
}

TEST(ButtonList, GrowsSixteenAtATimeAndKeepsHoles) {
  TKalvButtonList list;
  auto fake = [](int i) { return reinterpret_cast<pf::ui::Control*>(0x1000 + 16 * i); };
  for (int i = 0; i < 17; ++i) list.Add(fake(i), i % 2 == 0);
  EXPECT_EQ(list.Count(), 17);
  EXPECT_EQ(list.Capacity(), 32);
  list.Delete(3);
  EXPECT_EQ(list.GetButton(3), nullptr);
  EXPECT_EQ(list.Count(), 17);
  EXPECT_EQ(list.GetButton(4), fake(4));
  EXPECT_FALSE(list.GetEnabled(17));
  EXPECT_EQ(list.GetButton(17), nullptr);
  list.SetEnabled(1, true);
  EXPECT_TRUE(list.GetEnabled(1));
  list.SetEnabled(40, true);  // past the count: nothing
  EXPECT_FALSE(list.GetEnabled(40));
}

TEST(ButtonList, TheElementAfterTheLastOneAllowedIsARangeError) {
  TKalvButtonList list;
  for (int i = 0; i < TKalvButtonList::MaxElements; ++i) list.Add(nullptr, true);
  EXPECT_EQ(list.Count(), 8193);
  EXPECT_THROW(list.Add(nullptr, true), pf::rtl::ERangeError);
}

class TokensTest : public ::testing::Test {
protected:
  void SetUp() override { InitGlobals(); }
  void TearDown() override { FreeGlobals(); }
};

TEST_F(TokensTest, MarkedNamesAndDuplicates) {
  TCstParsingTokens& t = *g_ParsingTokens;
  t.Add("X", "1", true);
  EXPECT_EQ(t.GetItems(0), "<<X>>");
  EXPECT_EQ(t.GetItemValue("<<x>>"), "1");
  try {
    t.Add("x", "2", true);
    FAIL() << "a duplicate was accepted";
  } catch (const pf::rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "TCstParsingTokens.Add: Item already exists!");
  }
  t.SetItemValue("Y", "2");
  EXPECT_EQ(t.Count(), 2);
  t.Del("X", true);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.GetItems(5), "");
}

TEST_F(TokensTest, ReplacesEachTokenOnceInListOrderIgnoringCase) {
  g_ParsingTokens->Add("A", "[a]", true);
  g_ParsingTokens->Add("B", "x<<A>>y", true);
  std::string text = "<<a>> and <<B>>";
  TCstParsingTokens::ReplaceTokens(text);
  EXPECT_EQ(text, "[a] and x<<A>>y");
}

TEST(Tokens, NothingWithoutTheProcessList) {
  FreeGlobals();
  std::string text = "<<A>>";
  TCstParsingTokens::ReplaceTokens(text);
  EXPECT_EQ(text, "<<A>>");
}
