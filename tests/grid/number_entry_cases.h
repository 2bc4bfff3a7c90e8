#pragma once
// What users paste or type into a number cell or edit of each number kind (PRICE Float, CUR Currency, BCDV
// BCD(18,4), NUM and AMOUNT FMTBcd), and what is stored: the number as the number reader reads it, exactly for the
// decimal kinds; nullptr where the text does not read and is refused.

namespace numbercases {

struct Case {
  const char* field;
  bool paste;  // false: typed key by key
  const char* input;
  const char* stored;  // nullptr: refused, the value stays
};

inline constexpr Case kCases[] = {
    {"PRICE", true, "12.5", "12,5"},        {"CUR", true, "12.5", "12,5"},
    {"BCDV", true, "12.5", "12,5"},         {"NUM", true, "12.5", "12,5"},
    {"NUM", true, "3.75", "3,75"},          {"PRICE", true, "1234.56", "1234,56"},
    {"PRICE", true, "1.234,5", "1234,5"},   {"NUM", true, "1.234,5", "1234,5"},
    {"CUR", true, "1.234", "1234"},         {"BCDV", true, "1.234", "1234"},
    {"PRICE", true, "0.500", "0,5"},        {"NUM", true, "0.500", "0,5"},
    {"NUM", true, "-1234567890123.4567", "-1234567890123,4567"},
    {"BCDV", true, "-1234567890123.4567", "-1234567890123,4567"},
    {"NUM", true, "20,5,3", nullptr},       {"PRICE", true, "20,5,3", nullptr},
    {"CUR", true, "abc", nullptr},          {"BCDV", true, "20.5.3", nullptr},
    {"CUR", false, "1.2345", "1,2345"},     {"PRICE", false, "2*3.3333", "6,67"},
    {"BCDV", false, "2*3.3333", "6,67"},    {"NUM", false, "-1234567890123.4567", "-1234567890123,4567"},
};

}  // namespace numbercases
