#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "pf/os/desktop.h"
#include "services/KalvUtils.h"
#include "temp_program_folder.h"

namespace {

int countIf(const std::string& s, bool (*pred)(char)) {
  int n = 0;
  for (char c : s) n += pred(c) ? 1 : 0;
  return n;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isSpecial(char c) { return std::string("@#$%^~*-+<=>()[]{}:;,._|?").find(c) != std::string::npos; }

}  // namespace

TEST(GenerateRandomPassword, InvariantsOverManyDraws) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    const std::string p = GenerateRandomPassword();
    ASSERT_EQ(p.size(), 15u) << p;
    ASSERT_FALSE(isSpecial(p[0])) << p;
    ASSERT_GE(countIf(p, isDigit), 2) << p;
    ASSERT_GE(countIf(p, isLower), 2) << p;
    ASSERT_GE(countIf(p, isUpper), 2) << p;
    ASSERT_GE(countIf(p, isSpecial), 2) << p;
    ASSERT_EQ(countIf(p, isDigit) + countIf(p, isLower) + countIf(p, isUpper) + countIf(p, isSpecial), 15) << p;
    seen.insert(p);
  }
  EXPECT_GT(seen.size(), 9990u);
}

TEST(DaysInMonthOf, GregorianRules) {
  EXPECT_EQ(DaysInMonthOf(2, 1900), 28);
  EXPECT_EQ(DaysInMonthOf(2, 2000), 29);
  EXPECT_EQ(DaysInMonthOf(2, 2024), 29);
  EXPECT_EQ(DaysInMonthOf(2, 2023), 28);
  EXPECT_EQ(DaysInMonthOf(4, 2023), 30);
  EXPECT_EQ(DaysInMonthOf(12, 2023), 31);
  EXPECT_EQ(DaysInMonthOf(13, 2023), 0);
  EXPECT_EQ(DaysInMonthOf(0, 2023), 0);
}

TEST(Colours, ContrastAndLightness) {
  EXPECT_EQ(ContrastTextColor(0), 0xFFFFFF);
  EXPECT_EQ(ContrastTextColor(0xFFFFFF), 0);
  // 0x80 / 255 is just above one half, 0x7F / 255 just below: pure grey cannot hit 0.5 exactly, but red
  // at full with green and blue at zero has lightness exactly 0.5.
  EXPECT_EQ(ContrastTextColor(0x0000FF), 0xFFFFFF);
  double h = 0, s = 0, l = 0;
  ColorToHSL(0x00FF00, h, s, l);  // green (red in the low byte)
  EXPECT_DOUBLE_EQ(h, 1.0 / 3);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(l, 0.5);
  ColorToHSL(0xFF0000, h, s, l);  // blue
  EXPECT_DOUBLE_EQ(h, 2.0 / 3);
}

TEST(TextToInt, DecimalAndDollarHex) {
  EXPECT_EQ(TextToInt("42"), 42);
  EXPECT_EQ(TextToInt("$1F"), 31);
  EXPECT_ANY_THROW(TextToInt("4x"));
}

TEST(GraphicClassFromHeader, Signatures) {
  auto detect = [](std::initializer_list<std::uint8_t> head, std::size_t size = 64) {
    std::vector<std::uint8_t> b(size, 0);
    std::copy(head.begin(), head.end(), b.begin());
    TGraphicFormat f;
    GraphicClassFromHeader(b.data(), b.size(), f);
    return f;
  };
  EXPECT_EQ(detect({'I', 'I', 42, 0}), TGraphicFormat::WicTiff);
  EXPECT_EQ(detect({'M', 'M', 0, 42}), TGraphicFormat::WicTiff);
  EXPECT_EQ(detect({'B', 'M'}), TGraphicFormat::Bitmap);
  EXPECT_EQ(detect({0xFF, 0xD8, 0xFF}), TGraphicFormat::Jpeg);
  EXPECT_EQ(detect({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), TGraphicFormat::Png);
  EXPECT_EQ(detect({0xD7, 0xCD, 0xC6, 0x9A}), TGraphicFormat::Metafile);
  EXPECT_EQ(detect({'G', 'I', 'F', '8', '9', 'a'}), TGraphicFormat::Gif);
  EXPECT_EQ(detect({0, 0, 1, 0}), TGraphicFormat::Icon);
  std::vector<std::uint8_t> emf(64, 0);
  emf[0] = 1;
  emf[40] = ' ';
  emf[41] = 'E';
  emf[42] = 'M';
  emf[43] = 'F';
  TGraphicFormat f;
  EXPECT_TRUE(GraphicClassFromHeader(emf.data(), emf.size(), f));
  EXPECT_EQ(f, TGraphicFormat::Metafile);
  EXPECT_EQ(detect({'B', 'M'}, 43), TGraphicFormat::None);
  EXPECT_EQ(detect({'x', 'y', 'z', 'w'}), TGraphicFormat::None);
}

TEST(WaitFileReadable, ExistingFileAtOnceMissingFileAfterTheTime) {
  TempProgramFolder dir;
  dir.write("a.txt", "x");
  EXPECT_TRUE(WaitFileReadable(dir.file("a.txt"), 1));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitFileReadable(dir.file("missing.txt"), 1));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(950));
  EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST(WaitFileReadable, FileThatAppearsDuringTheWait) {
  TempProgramFolder dir;
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    dir.write("late.txt", "x");
  });
  EXPECT_TRUE(WaitFileReadable(dir.file("late.txt"), 5));
  writer.join();
}

TEST(Browser, LinkGoesToTheDesktopAsOneArgument) {
  pf::os::RecordingDesktop recorder;
  pf::os::setDesktop(&recorder);
  OpenInDefaultBrowser("http://example.org/a b?x=1&y=2");
  recorder.browserPath.clear();
  OpenInDefaultBrowser("http://ignored");  // no browser: nothing
  pf::os::setDesktop(nullptr);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].kind, pf::os::RecordingDesktop::Kind::Url);
  EXPECT_EQ(recorder.calls[0].target, "http://example.org/a b?x=1&y=2");
}
