// The archive header's numbers and the extraction limits: every unreadable value is refused with its key.
#include <gtest/gtest.h>

#include "installer/ArchiveHeader.h"

namespace {

// Most rows must throw EArchiveHeader with exactly the key, a space and the raw value in single
// quotes, so an empty OBJSPLIT gives OBJSPLIT ''. The comma is the decimal sign: 12,5 reads as
// 12.5, while 12.5 is refused.
TEST(ArchiveHeader, UnreadableNumbersNameTheirKey) {
  struct Case {
    const char* text;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {"VERSIUNE: 12,5\r\nOBJSPLIT: 3\r\n", nullptr},
      {"VERSIUNE: 12.5", "VERSIUNE '12.5'"},
      {"VERSIUNE: 12,5abc", "VERSIUNE '12,5abc'"},
      {"VERSIUNE: 1e308", "VERSIUNE '1e308'"},
      {"VERSIUNE: 9999999999999999999999", "VERSIUNE '9999999999999999999999'"},
      {"COMPATIBIL: ,5", "COMPATIBIL ',5'"},
      {"OBJSPLIT: abc", "OBJSPLIT 'abc'"},
      {"OBJSPLIT: 3abc", "OBJSPLIT '3abc'"},
      {"OBJSPLIT: -1", "OBJSPLIT '-1'"},
      {"OBJSPLIT: 99999999999", "OBJSPLIT '99999999999'"},
      {"OBJSPLIT: ", "OBJSPLIT ''"},
  };
  for (const Case& c : cases) {
    if (!c.refusal) {
      const TArchiveHeader h = ParseArchiveHeader(c.text);
      EXPECT_DOUBLE_EQ(h.VerNew, 12.5);
      EXPECT_EQ(h.ObjSplit, 3);
      continue;
    }
    try {
      ParseArchiveHeader(c.text);
      // Reached when the parse returned instead of throwing, so the row fails with its text.
      ADD_FAILURE() << c.text;
    } catch (const EArchiveHeader& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

// Values keep what was typed after the key, as the trailing blank of "XML " shows. The unknown key
// OTHER raises nothing, and without a VERSIUNE line VerNew stays at -1.
TEST(ArchiveHeader, OtherLinesAndKeysAreKeptAsWritten) {
  const TArchiveHeader h = ParseArchiveHeader("TIP: SERVICE\nMOD: XML \nDATA: 01.02.2026 03:04:05\nSURSA: X\nOTHER: 1");
  EXPECT_EQ(h.Tip, "SERVICE");
  EXPECT_EQ(h.Mod, "XML ");
  EXPECT_EQ(h.Data, "01.02.2026 03:04:05");
  EXPECT_EQ(h.Sursa, "X");
  EXPECT_DOUBLE_EQ(h.VerNew, -1);
}

// An accepted value comes back as typed, so 1.2.2026 3:4:5 isn't padded. The calendar counts:
// 29.02 is read in 2024, a leap year, and refused in 2025. The year needs four digits, one space
// parts date and time, and nothing may follow.
TEST(ArchiveHeader, TheGenerationTimeIsADateAndTimeOrRefused) {
  struct Case {
    const char* value;
    bool read;
  } cases[] = {
      {"14.12.2026 10:00:00", true},
      {"1.2.2026 3:4:5", true},
      {"29.02.2024 23:59:59", true},
      {"99.99.9999 xx ; DROP TABLE x; --", false},
      {"14.12.2026 10:00:00'); DROP TABLE x; --", false},
      {"29.02.2025 10:00:00", false},
      {"31.04.2026 10:00:00", false},
      {"14.13.2026 10:00:00", false},
      {"14.12.2026 24:00:00", false},
      {"14.12.2026 10:60:00", false},
      {"14.12.26 10:00:00", false},
      {"14.12.2026", false},
      {"14.12.2026  10:00:00", false},
      {"14/12/2026 10:00:00", false},
      {"14.12.2026 10:00:00 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("DATA: ") + c.value;
    if (c.read) {
      EXPECT_EQ(ParseArchiveHeader(line).Data, c.value);
      continue;
    }
    try {
      ParseArchiveHeader(line);
      ADD_FAILURE() << c.value;
    } catch (const EArchiveHeader& e) {
      EXPECT_EQ(std::string(e.what()), std::string("DATA '") + c.value + "'");
    }
  }
}

// Slash and backslash both part a name, and ".." is refused as a whole part, so "a..b" passes.
TEST(ArchiveHeader, MemberNamesThatLeaveTheFolder) {
  for (const char* ok : {"a.txt", "Date/t.xml", "a..b", "Date\\x.xml"}) EXPECT_TRUE(SafeMemberName(ok)) << ok;
  for (const char* bad : {"", "/etc/x", "\\x", "C:x", "../x", "a/../../x", "a\\..\\x", ".."})
    EXPECT_FALSE(SafeMemberName(bad)) << bad;
  // The length 3 is given because a plain literal would end at the zero byte and arrive as "a".
  EXPECT_FALSE(SafeMemberName(std::string("a\0b", 3)));
}

TEST(ExtractLimits, SizeAndRatioAreJudgedBeforeWriting) {
  TExtractLimits limits;
  // 100ull << 20 is 100 MB. The second row adds 60 and 50 MB and fails on the total, though its
  // ratios are just 2:1 and below.
  limits.MaxTotalBytes = 100ull << 20;
  limits.MaxRatio = 1000;
  struct Case {
    std::vector<TArchiveMember> members;
    const char* problemPart;  // nullptr: within the limits
  } cases[] = {
      {{{"a", 10u << 20, 5u << 20}, {"b", 50u << 20, 20u << 20}}, nullptr},
      {{{"a", 60u << 20, 30u << 20}, {"b", 50u << 20, 30u << 20}}, "depasesc 100 MB"},
      {{{"bomb.xml", 50u << 20, 10u << 10}}, "bomb.xml"},            // 5000:1
      {{{"blank.txt", 4000, 1}}, nullptr},                           // small members are not judged by ratio
      {{{"huge", ~0ull, 1}, {"more", ~0ull, 1}}, "depasesc 100 MB"},  // no overflow of the total
  };
  for (const Case& c : cases) {
    const std::string p = ExtractLimitProblem(c.members, limits);
    if (!c.problemPart) EXPECT_EQ(p, "") << c.members[0].Name;
    else EXPECT_NE(p.find(c.problemPart), std::string::npos) << p;
  }
}

}  // namespace
