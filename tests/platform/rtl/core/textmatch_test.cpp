// A text looked for in others as an order compares letters ignoring case, for every kind of order: bytes ("C",
// C.UTF-8, POSIX, none), a libc locale, an ICU locale, one this process does not have.
#include <gtest/gtest.h>

#include <string>

#include "pf/rtl/textmatch.h"

namespace {

using pf::rtl::TextMatcher;

struct Case {
  const char* Order;
  const char* Needle;
  const char* Text;
  bool Begins;
  bool Contains;
};

TEST(TextMatch, BeginsAndContainsAsTheOrderComparesLettersIgnoringCase) {
  const std::string Decomposed = "Cafe\xCC\x81 bun";  // e + U+0301
  const Case Cases[] = {
      // bytes: case ignored for every letter, other letters apart
      {"C", "po", "Popescu", true, true},
      {"C", "PO", "popescu", true, true},
      {"C.UTF-8", "ște", "Ștefănescu", true, true},
      {"C.UTF-8", "ȘTE", "ștefănescu", true, true},
      {"POSIX", "ab", "Ana", false, false},
      {"", "ăs", "Ăsta", true, true},
      {"C", "ș", "Şa", false, false},  // comma and cedilla are two letters to bytes
      {"?C.UTF-8", "ESCU", "Popescu", false, true},
      {"C", "ışık", "IŞIK", true, true},
      {"C", "IŞIK", "ışık", true, true},
      {"C", "STRASSE", "Straße", true, true},
      // a Romanian order: comma and cedilla are one letter, accents count
      {"ro_RO.UTF-8", "brașov", "Braşov", true, true},
      {"ro_RO.UTF-8", "BRAŞOV", "brașov", true, true},
      {"icu:ro-RO", "țara", "Ţara", true, true},
      {"icu:ro-RO", "IAȘI", "Iaşi", true, true},
      {"icu:ro-RO", "ia", "Îngeraș", false, false},
      {"icu:ro-RO", "a", "ăla", false, true},  // ă is a letter of its own; the last one is an a
      {"icu:ro-RO", "ışık", "ışık", true, true},
      {"icu:ro-RO", "IŞIK", "ışık", true, true},
      {"icu:ro-RO", "café", Decomposed.c_str(), true, true},
      {"icu:ro-RO", "CAFE\xCC\x81", "café", true, true},
      {"icu:ro-RO", "cafe", Decomposed.c_str(), false, false},
      {"icu:ro-RO", "é b", Decomposed.c_str(), false, true},
      {"icu:ro-RO", "po", "Popescu", true, true},
      {"icu:ro-RO", "escu", "POPESCU", false, true},
      {"?icu:ro-RO", "ș", "Şa", true, true},
      // both sides upper-cased first as the find box shows them: i and ı both become I
      {"icu:tr-TR", "i", "Ilgaz", true, true},
      {"icu:tr-TR", "ı", "Ilgaz", true, true},
      // plain letters beside accented ones: the accented ones never stand for a plain one
      {"icu:ro-RO", "bra", "Brașov", true, true},
      {"icu:ro-RO", "sov", "Brașov", false, false},
      {"icu:ro-RO", "ov", "la Brașov", false, true},
      {"icu:ro-RO", "cafe", "Café", false, false},
      {"icu:ro-RO", "caf", "Café", true, true},
      {"icu:ro-RO", "i", "ışık", true, true},
      {"icu:ro-RO", "isik", "ışık", false, false},
      {"C", "sov", "Brașov", false, false},
      {"C", "strasse", "Straße", true, true},
      {"ro_RO.UTF-8", "", "Ana", false, false},
      {"ro_RO.UTF-8", "a", "", false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Order) + " / " + C.Needle + " / " + C.Text);
    const TextMatcher M(C.Needle, C.Order);
    EXPECT_EQ(M.beginsWith(C.Text), C.Begins);
    EXPECT_EQ(M.contains(C.Text), C.Contains);
  }
}

TEST(TextMatch, FindCountsCharactersOfTheTextAndGoesOn) {
  struct Found {
    const char* Order;
    const char* Needle;
    const char* Text;
    std::size_t From, Start, End;  // Start == End: none
  } Cases[] = {
      {"icu:ro", "şa", "ăla șa, Şa", 0, 4, 6},
      {"icu:ro", "şa", "ăla șa, Şa", 5, 8, 10},
      {"icu:ro", "şa", "ăla șa, Şa", 9, 0, 0},
      {"C", "SS", "Straße ss", 0, 4, 5},  // ß is upper-cased to SS: the match is that one letter
      {"C", "ss", "Straße ss", 5, 7, 9},
      {"icu:ro", "e\xCC\x81", "cafe\xCC\x81!", 0, 3, 5},
  };
  for (const Found& C : Cases) {
    SCOPED_TRACE(std::string(C.Order) + " / " + C.Needle + " / " + C.Text + " / " + std::to_string(C.From));
    const TextMatcher M(C.Needle, C.Order);
    std::size_t Start = 99, End = 99;
    const bool Any = M.find(C.Text, C.From, Start, End);
    EXPECT_EQ(Any, C.Start != C.End);
    if (Any) {
      EXPECT_EQ(Start, C.Start);
      EXPECT_EQ(End, C.End);
    }
  }
}

TEST(TextMatch, OrdersOfBytes) {
  for (const char* Order : {"", "C", "c", "POSIX", "C.UTF-8", "C.utf8", "?C.UTF-8"})
    EXPECT_TRUE(pf::rtl::orderedByBytes(Order)) << Order;
  for (const char* Order : {"ro_RO.UTF-8", "icu:ro-RO", "?ro_RO.UTF-8", "en_US.UTF-8"})
    EXPECT_FALSE(pf::rtl::orderedByBytes(Order)) << Order;
}

}  // namespace
