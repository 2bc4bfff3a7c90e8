// Colour rules by value: tokens, mixing, theme modes, contrast, font policy, colour functions and names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pf/os/env.h"
#include "pf/os/folders.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvIni.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace fs = std::filesystem;
using namespace kvz;

namespace {

// A program folder of its own per test, so DESIGN.INI and the token file never leak between tests.
class ThemeFolder : public ::testing::Test {
protected:
  // Theme mode, tokens, environment and folders are shared by the whole process, so each test
  // starts by putting them into a known state.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kvz-theme-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pf::os::setProgramDir(dir_.string() + "/");
    pf::os::setDataDir(dir_.string() + "/");
    // The variable wins over DESIGN.INI, so a value inherited from the shell would decide the mode
    // in these tests.
    pf::os::unsetEnv("KVZ_THEME");
    ThemeMode = tmNormal;
    SetTokenDefaults();
  }
  void TearDown() override {
    pf::os::unsetEnv("KVZ_THEME");
    ThemeMode = tmNormal;
    SetTokenDefaults();
    // The protected colours are emptied only here, not in SetUp; left in place, they would carry
    // over to later tests.
    ClearProtectedColors();
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(dir_);
  }
  // Writing the same name again replaces the earlier text. The stream closes within the statement,
  // so the file is complete when the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    std::string p = (dir_ / name).string();
    std::ofstream(p) << text;
    return p;
  }
  fs::path dir_;
};

}  // namespace

TEST(Tokens, DefaultsAndTable) {
  SetTokenDefaults();
  RegisterTokens();
  // Registering a second time must not add rows: the table still has 31 entries.
  RegisterTokens();
  ASSERT_EQ(TokenTable().size(), 31u);
  EXPECT_EQ(TokenTable()[0].Key, "RAD_FIELD");
  EXPECT_EQ(TokenTable()[24].Key, "BTN_SUNKEN");
  EXPECT_EQ(TokenTable()[24].Hi, 180);
  EXPECT_EQ(TokenTable()[30].Key, "TAB_PAGE_EDGE");
  EXPECT_EQ(RAD_BTN, 6);
  EXPECT_EQ(BTN_SUNKEN, 180);
  EXPECT_EQ(BtnPrimaryFace, 0xFFFFFF);
  EXPECT_EQ(BtnTintedDisabledMix, 75);
  EXPECT_EQ(THEME, 0);
}

TEST_F(ThemeFolder, LoadTokensClampsAndGuardsTheme) {
  EXPECT_FALSE(LoadTokens(""));
  EXPECT_FALSE(LoadTokens((dir_ / "missing.ini").string()));
  // Each key probes one rule: 30 is cut to 24, -5 raised to 0 and 250 cut to 180, while "abc" is
  // not a number and leaves 75. THEME=2 is not clamped to 1 but ends as 0.
  std::string p = write("KVZDesign.ini", "[TOKENS]\nRAD_BTN=30\nFRAME_FOCUS=-5\nBTN_SUNKEN=250\nTAB_HOT=abc\nTHEME=2\n");
  EXPECT_TRUE(LoadTokens(p));
  EXPECT_EQ(RAD_BTN, 24);
  EXPECT_EQ(FRAME_FOCUS, 0);
  EXPECT_EQ(BTN_SUNKEN, 180);
  EXPECT_EQ(TAB_HOT, 75);
  EXPECT_EQ(THEME, 0);
  // The same path now holds a new file with the section name in lower case, so p can be loaded
  // again and section lookup must ignore case.
  write("KVZDesign.ini", "[tokens]\nTHEME=1\n");
  EXPECT_TRUE(LoadTokens(p));
  EXPECT_TRUE(IsThemeTokenOn());
}

TEST(Tokens, RadiusCodes) {
  SetTokenDefaults();
  // Negative numbers are codes that look up a token; zero and positive numbers are pixels and pass
  // through unchanged.
  const std::pair<int, int> cases[] = {{-1, 4}, {-2, 8}, {-3, 6}, {-4, 4}, {-5, 8}, {-6, 8}, {-7, 0}, {5, 5}, {0, 0}};
  for (auto [code, px] : cases) EXPECT_EQ(ResolveRadiusToken(code), px) << code;
  // A token that itself holds a code is not followed further: -1 leads to RAD_FIELD, whose -3
  // gives 0 and not the 6 that -3 gives when passed directly.
  RAD_FIELD = -3;
  EXPECT_EQ(ResolveRadiusToken(-1), 0);
  SetTokenDefaults();
}

TEST(Mixing, ByValue) {
  // The division drops the fraction: 255 * 50 / 100 is 127.5, which becomes 127, or 0x7F.
  EXPECT_EQ(MixColor(0x000000, 0xFFFFFF, 50), 0x7F7F7F);
  // Percentages outside 0 to 100 are clamped, so 150 gives the second colour whole and -1 the
  // first.
  EXPECT_EQ(MixColor(0x102030, 0x405060, 150), 0x405060);
  EXPECT_EQ(MixColor(0x102030, 0x405060, -1), 0x102030);
  EXPECT_EQ(MixColor(0xFF0000, 0x000000, 33), 0xAB0000);  // 255 + (-255*33) div 100 = 171
  EXPECT_EQ(MixWhite(0, 100), 0xFFFFFF);
  EXPECT_EQ(MixBlack(0xFFFFFF, 0), 0xFFFFFF);
  EXPECT_EQ(MixColor(clBtnFace, 0, 0), 0xF0F0F0);  // system colours resolved first
}

TEST(Mixing, LumaAndTextColour) {
  // Luma 140 exactly: (299*140 + 587*140 + 114*140)/1000 = 140.
  EXPECT_EQ(GetColorLuma(0x8C8C8C), 140);
  // The limit itself still takes white text; the dark 0x222222 starts at luma 141.
  EXPECT_EQ(GetTextColorFor(0x8C8C8C), 0xFFFFFF);
  EXPECT_EQ(GetColorLuma(0x8D8D8D), 141);
  EXPECT_EQ(GetTextColorFor(0x8D8D8D), 0x222222);
  // The channel differences are added and the limit is inclusive: 4 + 4 + 4 = 12 is near, 5 + 4 +
  // 4 = 13 is not.
  EXPECT_TRUE(AreColorsNear(0x101010, 0x141414, 12));
  EXPECT_FALSE(AreColorsNear(0x101010, 0x151414, 12));
}

TEST_F(ThemeFolder, ThemeModeFromEnvironmentAndFile) {
  EXPECT_EQ(LoadThemeMode(), tmNormal);
  write("DESIGN.INI", "[KVZ_THEME]\nMode=Light\n");
  EXPECT_EQ(LoadThemeMode(), tmLight);
  // The environment overrides the file, which still says Light; blanks around the word and its
  // case do not matter.
  pf::os::setEnv("KVZ_THEME", " dark ");
  EXPECT_EQ(LoadThemeMode(), tmDark);
  // An unknown word in the variable gives Normal and does not fall back to the Light in the file.
  pf::os::setEnv("KVZ_THEME", "xyz");
  EXPECT_EQ(LoadThemeMode(), tmNormal);
  pf::os::unsetEnv("KVZ_THEME");
  write("DESIGN.INI", "[KVZ_THEME]\nMode= Auto \n");
  EXPECT_EQ(LoadThemeMode(), tmNormal);
  // The second argument is the answer for empty text; a recognised word wins over it.
  EXPECT_EQ(ParseThemeMode("", tmDark), tmDark);
  EXPECT_EQ(ParseThemeMode("LIGHT", tmNormal), tmLight);
  EXPECT_EQ(GetThemeModeName(7), "Normal");
}

TEST_F(ThemeFolder, SaveThemeModeStoresAndClearsOverride) {
  pf::os::setEnv("KVZ_THEME", "Light");
  ASSERT_TRUE(SaveThemeMode(tmDark));
  // If the variable stayed, its "Light" would win over the saved "Dark" at the next load.
  EXPECT_FALSE(pf::os::hasEnv("KVZ_THEME"));
  EXPECT_EQ(KalvIni((dir_ / "DESIGN.INI").string()).ReadString("KVZ_THEME", "Mode", ""), "Dark");
  // Saving does not switch the running program; the new mode counts from the next LoadThemeMode.
  EXPECT_EQ(ThemeMode, tmNormal);
  EXPECT_EQ(LoadThemeMode(), tmDark);
}

TEST_F(ThemeFolder, FailedThemeSaveIsReportedAndKeepsOverride) {
  // A folder in the place of the file: the save cannot happen and the caller must not restart.
  fs::create_directories(dir_ / "DESIGN.INI");
  pf::os::setEnv("KVZ_THEME", "Light");
  EXPECT_FALSE(SaveThemeMode(tmDark));
  // The override is dropped only after a successful save; otherwise the failure would lose the
  // user's present choice.
  EXPECT_EQ(pf::os::getEnv("KVZ_THEME"), "Light");
}

TEST_F(ThemeFolder, ProtectedColours) {
  // A is 0xFF00000F in 32 bits, a system colour number, and B is the grey 0xF0F0F0; neither enters
  // the list. D is no number, E is read despite its blanks, and 1.1 repeats C, so three colours
  // remain in ascending order.
  write("DESIGN.INI",
        "[KVZ_FORMS_COLOR]\nA=-16777201\nB=15790320\nC=255\nD=junk\nE= 65280 \n[KVZ_FORMS_PALETTE]\n1.1=255\n1.2=16711680\n");
  LoadProtectedColors();
  EXPECT_EQ(ProtectedColors(), (std::vector<TColor>{0x0000FF, 0x00FF00, 0xFF0000}));
  EXPECT_TRUE(IsProtectedColor(0x00FF00));
  EXPECT_FALSE(IsProtectedColor(15790320));
  AddProtectedColor(clNone);
  AddProtectedColor(clHighlight);  // resolves to $D77800
  EXPECT_TRUE(IsProtectedColor(0xD77800));
}

TEST(ColourRules, NormalModeChangesNothing) {
  ThemeMode = tmNormal;
  for (TColor c : {TColor(0xF0F0F0), TColor(0), clBtnFace, TColor(0x123456)}) {
    EXPECT_EQ(TransformThemeColor(c), c);
    EXPECT_EQ(TintForDarkTheme(c, true), c);
    EXPECT_EQ(DimForDarkTheme(c), c);
    // Text equal to its back has a contrast of 1:1, yet Normal mode leaves even that alone.
    EXPECT_EQ(EnsureContrast(c, c, 0), c);
  }
}

TEST(ColourRules, LightAndDarkGreyTransform) {
  ThemeMode = tmLight;
  // Light mode moves greys halfway to white: 240 / 2 + 128 = 248, or 0xF8, and black becomes 128.
  // Colours that are not grey, such as the red below, stay as they are.
  EXPECT_EQ(TransformThemeColor(0xF0F0F0), 0xF8F8F8);
  EXPECT_EQ(TransformThemeColor(0x000000), 0x808080);
  EXPECT_EQ(TransformThemeColor(0x0000FF), 0x0000FF);
  EXPECT_EQ(TransformThemeColor(clNone), clNone);
  EXPECT_EQ(TransformDarkOnly(0xF0F0F0), 0xF0F0F0);
  ThemeMode = tmDark;
  // The dark mapping does not keep the order of greys: white ends at 0x40, darker than 0xC8C8C8,
  // which ends at 0x5C. Middle grey is halved.
  EXPECT_EQ(TransformThemeColor(0xFFFFFF), 0x404040);
  EXPECT_EQ(TransformThemeColor(0xC8C8C8), 0x5C5C5C);
  EXPECT_EQ(TransformThemeColor(0x808080), 0x404040);
  EXPECT_EQ(TransformThemeColor(clBtnFace), TransformThemeColor(0xF0F0F0));
  EXPECT_EQ(TransformThemeColor(0), 0);  // unchanged value: the colour passed in
  EXPECT_EQ(TintForDarkTheme(0xFFFFFF, false), 0xCCCCCC);
  EXPECT_EQ(TintForDarkTheme(0x000000, true), 0x474747);
  EXPECT_EQ(DimForDarkTheme(0xFFFFFF), 0x999999);
  // Plain TEST cases have no TearDown, so the shared mode is put back by hand.
  ThemeMode = tmNormal;
}

TEST(ColourRules, EnsureContrast) {
  ThemeMode = tmDark;
  EXPECT_EQ(EnsureContrast(0x000000, 0x000000, 0), 0xF2F2F2);
  EXPECT_EQ(EnsureContrast(0xFFFFFF, 0x000000, 0), 0xFFFFFF);
  // A grey on a light back goes dark: L = 200 -> min(4*55/10+13, 200) = 35.
  EXPECT_EQ(EnsureContrast(0xC8C8C8, 0xFFFFFF, 0), 0x232323);
  // A colour on an identical non-grey back moves toward white, and past ten steps falls back to the extremes.
  TColor t = EnsureContrast(0x0000C0, 0x0000C0, 0);
  // The call passed 0 as the minimum, and the result must still reach 4.5:1.
  EXPECT_GE(GetContrastRatio(t, 0x0000C0), 4.5);
  // A ratio of 21:1 exists only between black and white, so no text colour can reach it on green
  // and the fallback must be taken.
  TColor u = EnsureContrast(0x00FF00, 0x00FF00, 21.0);
  EXPECT_TRUE(u == 0xF2F2F2 || u == 0x101010);
  EXPECT_EQ(EnsureContrast(clNone, 0, 0), clNone);
  EXPECT_NEAR(GetContrastRatio(0, 0xFFFFFF), 21.0, 1e-9);
  TColor dc = 0x123456;
  SetContrastTextColor(dc, 0, 0);
  EXPECT_EQ(dc, 0xF2F2F2);
  EXPECT_EQ(GetDarkThemeClass(), "DarkMode_Explorer");
  ThemeMode = tmNormal;
  EXPECT_EQ(GetDarkThemeClass(), "");
}

TEST(FontPolicy, KeepsKnownFamilies) {
  // "SYMBOL" stays while "Symbolic" is replaced, so a matching beginning is not enough. Empty and
  // blank names come back untouched instead of turning into the default family.
  const std::pair<const char*, const char*> cases[] = {
      {"Segoe UI Semibold", "Segoe UI Semibold"}, {"Wingdings 3", "Wingdings 3"}, {"SYMBOL", "SYMBOL"},
      {"kvz", "kvz"},     {"Arial", "Segoe UI"},   {"Tahoma", "Segoe UI"},   {"", ""},
      {"  ", "  "},       {"Libre Barcode 39", "Libre Barcode 39"},          {"Symbolic", "Segoe UI"}};
  for (auto [in, out] : cases) EXPECT_EQ(ApplyFontPolicy(in), out) << in;
}

TEST(ColourFunctions, LightenDarkenShade) {
  EXPECT_EQ(LightenColor(0x000000, 4), 0x3F3F3F);
  // The values fit v + v/4 + 63, capped at 255: 100 + 25 + 63 = 188, which is 0xBC.
  EXPECT_EQ(LightenColor(0x646464, 4), 0xBCBCBC);
  EXPECT_EQ(LightenColor(0xFFFFFF, 4), 0xFFFFFF);
  // A divisor of 0 returns the colour unchanged.
  EXPECT_EQ(LightenColor(0x123456, 0), 0x123456);
  EXPECT_EQ(DarkenColor(0x808080, 4), 0x606060);
  EXPECT_EQ(DarkenColor(0, 4), 0);
  // Light colours get lighter and dark ones darker. A system colour is returned as it is, two
  // lines down.
  EXPECT_EQ(ShadeForContrast(0xF0F0F0, 10, 10), LightenColor(0xF0F0F0, 10));
  EXPECT_EQ(ShadeForContrast(0x202020, 10, 10), DarkenColor(0x202020, 10));
  EXPECT_EQ(ShadeForContrast(clBtnFace, 10, 10), clBtnFace);
  EXPECT_EQ(BlackOrWhiteFor(clBtnFace), 0);
  EXPECT_EQ(BlackOrWhiteFor(0x202020), 0xFFFFFF);
}

TEST(ColourNames, TableAndLookups) {
  // The indices below pin the order of the table, so an entry inserted in the middle fails here
  // even if its own value is right.
  ASSERT_EQ(FrameworkColorNames().size(), 205u);
  EXPECT_EQ(FrameworkColorNames()[64].Name, "clNone");
  EXPECT_EQ(FrameworkColorNames()[66].Name, "clWebSnow");
  EXPECT_EQ(FrameworkColorNames()[194].Name, "clWebSteelBlue");
  EXPECT_EQ(FrameworkColorNames()[204].Name, "clImplicitT");
  EXPECT_EQ(TextToColor("CLPAPER"), 0x00B6B6B6);
  EXPECT_EQ(TextToColor("clImplicitT"), 0x00A4A4A4);
  EXPECT_EQ(TextToColor("$FF"), 255);
  // Unknown and empty names both give white, so a caller cannot tell them from a real white.
  EXPECT_EQ(TextToColor("clNoSuchColour"), 0xFFFFFF);
  EXPECT_EQ(TextToColor(""), 0xFFFFFF);
  EXPECT_EQ(TextToColor("clWebCornFlowerBlue"), 0xED9564);
  std::string name;
  ASSERT_TRUE(FrameworkColorToIdent(0x00B6B6B6, name));
  EXPECT_EQ(name, "clPaper");
  ASSERT_TRUE(FrameworkColorToIdent(0x00808080, name));
  EXPECT_EQ(name, "clGray");
  ASSERT_TRUE(FrameworkColorToIdent(TColor(0xFF000000u), name));
  EXPECT_EQ(name, "clSystemColor");
  TColor v = 0;
  EXPECT_TRUE(IdentToFrameworkColor("clwebdarkgreen", v));
  EXPECT_EQ(v, 0x006400);
}

TEST(ColourNames, ClassicColoursBecomeSystemColours) {
  TColor before = FrameworkColor("clPaper");
  ClassicFrameworkColors();
  EXPECT_EQ(FrameworkColor("clPaper"), clWindow);
  EXPECT_EQ(FrameworkColor("clGrid"), clBackground);
  EXPECT_EQ(FrameworkColor("clEdit"), 0x00EFEFEF);
  // The table is shared by the process and other tests read the original values, so everything
  // changed is put back by hand. A further colour changed by ClassicFrameworkColors needs its own
  // line here.
  SetFrameworkColor("clPaper", before);
  SetFrameworkColor("clMenuTracking", 0x003686FE);
  SetFrameworkColor("clTitleBarEnd", 0x001ECDF9);
  SetFrameworkColor("cl1", 0x009C9C9D);
  SetFrameworkColor("cl2", 0x00A9A9A9);
  SetFrameworkColor("cl3", 0x00CFCFCF);
  SetFrameworkColor("clGrid", 0x00DFDFDF);
}

TEST_F(ThemeFolder, FormsPaletteFromDesignIni) {
  // Keys count from 1 and the array from 0, so 2.2 lands in [1][1]. Entries missing from the file
  // keep their built-in colour, and loading also protects the palette's colours.
  write("DESIGN.INI", "[KVZ_FORMS_PALETTE]\n2.2=255\n");
  LoadFormsPalette();
  EXPECT_EQ(g_FormsPalette[1][1], 255);
  EXPECT_EQ(g_FormsPalette[0][0], 0x80BEE8);
  EXPECT_TRUE(IsProtectedColor(255));
  EXPECT_TRUE(IsProtectedColor(0x80BEE8));
  EXPECT_FALSE(IsProtectedColor(0x808080));
}

TEST_F(ThemeFolder, ModernLookReadsNoTokenFileOutsideTheDesignHost) {
  std::string p = write("tokens.ini", "[TOKENS]\nRAD_BTN=11\n");
  pf::os::setEnv("KVZ_DESIGN_INI", p);
  // Clearing the flag makes the next IsModernLook decide afresh about reading tokens; it is
  // cleared again before the second program name for the same reason.
  g_TokensLoaded = false;
  SetProgramNameForLook("kvzinstaller");
  EXPECT_TRUE(IsModernLook());
  EXPECT_EQ(RAD_BTN, 6);
  g_TokensLoaded = false;
  SetProgramNameForLook("KvzDesigner");
  EXPECT_TRUE(IsModernLook());
  EXPECT_EQ(RAD_BTN, 11);
  pf::os::unsetEnv("KVZ_DESIGN_INI");
  pf::os::setEnv("APPDATA", dir_.string());
  // With the direct path variable gone, the path is built from APPDATA.
  EXPECT_EQ(DesignTokenIniPath(), dir_.string() + "/KVZ/KVZDesign.ini");
  pf::os::unsetEnv("APPDATA");
  SetProgramNameForLook("");
  g_TokensLoaded = false;
}

TEST(ColourNames, UnitEndTakesTheFrameworkNamesBackAndKeepsTheBuiltIns) {
  RegisterFrameworkColorNames();
  ASSERT_TRUE(pf::rtl::identToColor("clPaper").has_value());
  // Only the framework's names may go: clWhite belongs to the runtime library and must still be
  // found in both directions.
  UnregisterFrameworkColorNames();
  EXPECT_FALSE(pf::rtl::identToColor("clPaper").has_value());
  EXPECT_FALSE(pf::rtl::identToColor("clMenuTracking").has_value());
  EXPECT_EQ(pf::rtl::identToColor("clWhite"), std::optional<pf::rtl::Color>(pf::rtl::clWhite));
  EXPECT_EQ(pf::rtl::colorToIdent(pf::rtl::clWhite), std::optional<std::string>("clWhite"));
  RegisterFrameworkColorNames();  // as the other tests expect it
  EXPECT_EQ(pf::rtl::identToColor("clPaper"), std::optional<pf::rtl::Color>(FrameworkColor("clPaper")));
}
