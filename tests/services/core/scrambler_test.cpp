/*
 * Checks that text passed through ScrambleSecret comes back from UnscrambleSecret, and that both
 * refuse input outside the format. Each fixture test gets its own TempProgramFolder, so the
 * built-in keys apply until a test writes Defaults.Ini there. Tests that change the keys then
 * compare results from before and after the write.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "services/KalvUtils.h"
#include "temp_program_folder.h"

namespace {

// An empty string passes too, so callers check the length separately.
bool upperHexOnly(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Scrambled once with the built-in key table; it must keep reading back.
constexpr const char* kAnchor = "693E2AD1E3333B47C81E9A";

}  // namespace

class ScramblerTest : public ::testing::Test {
protected:
  TempProgramFolder dir;  // no Defaults.Ini: the built-in settings
};

TEST_F(ScramblerTest, RoundTripOfTextsTheFormatCarries) {
  std::mt19937 gen(7);
  // Codes from 128 up take two bytes in UTF-8, so the expected size counts the n characters, not
  // text.size(). Each character gives two digits on top of a fixed six: 8 characters give 22, and
  // an empty text still gives 6.
  std::uniform_int_distribution<int> code(16, 255), length(0, 24);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    const int n = length(gen);
    for (int k = 0; k < n; ++k) pf::rtl::utf8::append(text, static_cast<char32_t>(code(gen)));
    const std::string scrambled = ScrambleSecret(text);
    ASSERT_EQ(scrambled.size(), static_cast<std::size_t>(2 * n + 6)) << text;
    ASSERT_TRUE(upperHexOnly(scrambled)) << scrambled;
    ASSERT_EQ(UnscrambleSecret(scrambled), text);
  }
}

TEST_F(ScramblerTest, TheSameTextScramblesDifferentlyEachTime) {
  std::set<std::string> results;
  for (int i = 0; i < 20; ++i) results.insert(ScrambleSecret("Parola#2024"));
  // At least 16 of the 20 results must differ, which leaves room for a few chance repeats.
  EXPECT_GT(results.size(), 15u);
}

TEST_F(ScramblerTest, TextsTheFormatCannotCarryAreRefused) {
  EXPECT_THROW(ScrambleSecret("Parol\xC4\x83"), pf::rtl::EConvertError);  // a-breve, code 259
  EXPECT_THROW(ScrambleSecret("tab\there"), pf::rtl::EConvertError);      // code 9
  EXPECT_THROW(ScrambleSecret("bad \xFF byte"), pf::rtl::EConvertError);  // not UTF-8
  EXPECT_NO_THROW(ScrambleSecret("\xC3\xA9t\xC3\xA9"));                    // e-acute, code 233
}

TEST_F(ScramblerTest, EmptyScrambledValueStandsForTheDefaultPassword) {
  const std::string p = UnscrambleSecret("");
  EXPECT_EQ(p, AppUserDefaultPassword());
  ASSERT_EQ(p.size(), 10u);
  EXPECT_EQ(p.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST_F(ScramblerTest, StoredValuesOfTheBuiltInTableKeepTheirMeaning) {
  EXPECT_EQ(UnscrambleSecret(kAnchor), "Parola1!");
}

TEST_F(ScramblerTest, MalformedValuesRaise) {
  // Five digits are fewer than the six that even an empty text produces. The next value has a
  // valid length, 8, but Z is not a hex digit.
  EXPECT_THROW(UnscrambleSecret("12345"), pf::rtl::ERangeError);
  EXPECT_THROW(UnscrambleSecret("000000Z1"), pf::rtl::EConvertError);
}

TEST_F(ScramblerTest, KeyTableAndDefaultPasswordAreSettings) {
  // Must run before Defaults.Ini is written, while the built-in keys still apply.
  const std::string builtIn = ScrambleSecret("Secret99");
  dir.write("Defaults.Ini",
            "[Scrambler]\r\nKey1=abc\r\nKey2=defgh\r\nKey3=ijklmno\r\nKey4=pqrstuvwxyz\r\nKey5=ABCDEFGHIJKLM\r\n"
            "Key6=NOPQRSTUVWXYZ0123\r\nKey7=456789!@#$%^&*()_+-\r\nKey8==[]{};:,.<>/?|~`ABCDE\r\n"
            "AppUserPassword=QWERTYUIOP\r\n");
  EXPECT_EQ(UnscrambleSecret(""), "QWERTYUIOP");
  // Key8 lands at index 7, and only the first = separates name from value, so the key keeps its
  // own leading =.
  EXPECT_EQ(ScramblerSettings().Keys[7], "=[]{};:,.<>/?|~`ABCDE");
  EXPECT_EQ(UnscrambleSecret(ScrambleSecret("Secret99")), "Secret99");
  // Values scrambled under the old keys no longer read back once the keys change, yet reading them
  // must not throw.
  EXPECT_NE(UnscrambleSecret(builtIn), "Secret99");
}

TEST(ScramblerSettings, BuiltInKeyLengths) {
  const TScramblerSettings s = BuiltInScramblerSettings();
  const std::size_t lengths[] = {3, 5, 7, 11, 13, 17, 19, 21};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.Keys[i].size(), lengths[i]) << i;
    for (char c : s.Keys[i]) EXPECT_TRUE(c > ' ' && c < 127) << i;
  }
}

// A key of the wrong length or with characters outside printable ASCII is not taken: the built-in key stays.
TEST_F(ScramblerTest, KeysOfTheWrongFormStayBuiltIn) {
  const TScramblerSettings builtIn = BuiltInScramblerSettings();
  // Key1 has 4 characters instead of 3. Key2 and Key3 have the right byte lengths, 5 and 7, but
  // hold a tab and a non-ASCII letter. Key4 is valid and is taken, so each key is judged
  // separately.
  dir.write("Defaults.Ini", "[Scrambler]\r\nKey1=abcd\r\nKey2=de\tgh\r\nKey3=ijkl\xC3\xA9n\r\nKey4=pqrstuvwxyz\r\n");
  const TScramblerSettings s = ScramblerSettings();
  EXPECT_EQ(s.Keys[0], builtIn.Keys[0]);
  EXPECT_EQ(s.Keys[1], builtIn.Keys[1]);
  EXPECT_EQ(s.Keys[2], builtIn.Keys[2]);
  EXPECT_EQ(s.Keys[3], "pqrstuvwxyz");
}
