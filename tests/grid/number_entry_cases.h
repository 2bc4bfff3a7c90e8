#pragma once
// What users paste or type into a number cell or edit of each number kind (INT integer, BIG bigint, PRICE Float,
// CUR Currency, BCDV BCD(18,4), NUM and AMOUNT FMTBcd), and what is stored: the number as the number reader reads
// it, exactly; nullptr where the text does not read, or is a fraction for an integer kind, and is refused. Under the
// program's settings (decimal comma, thousand point) and under decimal-point settings.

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
    // integer kinds refuse a fraction however it is written, and take thousand groups and a power of ten
    {"INT", true, "12.5", nullptr},         {"INT", false, "12.5", nullptr},        {"INT", false, "12.7", nullptr},
    {"INT", true, "12,5", nullptr},         {"INT", false, "1.234", "1234"},       {"INT", true, "1e3", "1000"},
    {"BIG", false, "12,5", nullptr},        {"BIG", true, "12.5", nullptr},         {"BIG", true, "1.234", "1234"},
    {"BIG", false, "1.234", "1234"},        {"BIG", false, "1e3", "1000"},          {"BIG", true, "9007199254740993", "9007199254740993"},
    // the decimal kinds take a typed power of ten
    {"NUM", false, "1e3", "1000"},          {"BCDV", false, "1e3", "1000"},        {"PRICE", false, "1e3", "1000"},
    {"CUR", false, "1,5E2", "150"},
};

// The same entries under decimal-point settings (thousand separator ","): "12,5" is no number there.
inline constexpr Case kPointCases[] = {
    {"NUM", false, "12,5", nullptr},        {"NUM", true, "12,5", nullptr},         {"BCDV", false, "12,5", nullptr},
    {"PRICE", false, "12,5", nullptr},      {"NUM", false, "12.5", "12.5"},         {"CUR", true, "1,234.5", "1234.5"},
    {"INT", true, "1,234", "1234"},         {"INT", false, "12.5", nullptr},        {"BIG", false, "12.5", nullptr},
    {"NUM", false, "1e3", "1000"},          {"BIG", true, "1e3", "1000"},
};

}  // namespace numbercases
