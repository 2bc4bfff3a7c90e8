#include "pf/rtl/encoding.h"

#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

TEST(Encoding, DetectionTable) {
  struct Case {
    std::string bytes;
    std::string text;
    Encoding encoding;
  } cases[] = {
      {"\xEF\xBB\xBFşţ", "şţ", Encoding::Utf8Bom},
      {std::string("\xFF\xFE\x5F\x01\x63\x01", 6), "şţ", Encoding::Utf16LeBom},
      {std::string("\xFE\xFF\x01\x5F\x01\x63", 6), "şţ", Encoding::Utf16BeBom},
      {"plain ăî", "plain ăî", Encoding::Utf8},
      {"\xBA \xFE \xE3", "ş ţ ă", Encoding::Cp1250},
      {"", "", Encoding::Utf8},
  };
  for (const auto& c : cases) {
    Encoding e;
    EXPECT_EQ(decodeText(c.bytes, &e), c.text);
    EXPECT_EQ(e, c.encoding) << c.text;
  }
}

TEST(Encoding, WritingRoundTrips) {
  for (Encoding e : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16LeBom, Encoding::Utf16BeBom})
    EXPECT_EQ(decodeText(encodeText("Ştefan 😀", e)), "Ştefan 😀");
  EXPECT_EQ(encodeText("şţ€ș", Encoding::Cp1250), "\xBA\xFE\x80?");
}

TEST(Encoding, Base64) {
  EXPECT_EQ(base64Encode("Man"), "TWFu");
  EXPECT_EQ(base64Encode("Ma"), "TWE=");
  EXPECT_EQ(base64Encode("M"), "TQ==");
  EXPECT_EQ(base64Decode("TWFu\r\nTWE="), "ManMa");
  EXPECT_EQ(base64Decode(base64Encode("parolă")), "parolă");
  EXPECT_THROW(base64Decode("TW!u"), EConvertError);
}
