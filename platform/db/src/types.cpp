#include "pf/db/types.h"

#include <array>
#include <limits>

namespace pf::db {

Storage storageOf(FieldType t) {
  switch (t) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: return Storage::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftByte:
    case ftShortint: return Storage::Int;
    case ftBoolean: return Storage::Bool;
    case ftFloat:
    case ftCurrency:
    case ftSingle: return Storage::Float;
    case ftBCD:
    case ftFMTBcd: return Storage::Decimal;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return Storage::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic: return Storage::Bytes;
    default: return Storage::None;
  }
}

std::string_view fieldTypeName(FieldType t) {
  static constexpr std::array<std::string_view, ftFieldTypeCount> names{
      "ftUnknown", "ftString",   "ftSmallint", "ftInteger",   "ftWord",      "ftBoolean", "ftFloat",
      "ftCurrency", "ftBCD",     "ftDate",     "ftTime",      "ftDateTime",  "ftBytes",   "ftVarBytes",
      "ftAutoInc", "ftBlob",     "ftMemo",     "ftGraphic",   "ftFixedChar", "ftWideString", "ftLargeint",
      "ftTimeStamp", "ftFMTBcd", "ftWideMemo", "ftByte",      "ftShortint",  "ftSingle"};
  return t < ftFieldTypeCount ? names[t] : names[0];
}

bool isBlobType(FieldType t) { return t == ftBlob || t == ftMemo || t == ftWideMemo || t == ftGraphic; }

bool isStringType(FieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

std::int64_t minIntValue(FieldType t) {
  switch (t) {
    case ftSmallint: return std::numeric_limits<std::int16_t>::min();
    case ftInteger:
    case ftAutoInc: return std::numeric_limits<std::int32_t>::min();
    case ftWord:
    case ftByte: return 0;
    case ftShortint: return std::numeric_limits<std::int8_t>::min();
    default: return std::numeric_limits<std::int64_t>::min();
  }
}

std::int64_t maxIntValue(FieldType t) {
  switch (t) {
    case ftSmallint: return std::numeric_limits<std::int16_t>::max();
    case ftInteger:
    case ftAutoInc: return std::numeric_limits<std::int32_t>::max();
    case ftWord: return std::numeric_limits<std::uint16_t>::max();
    case ftByte: return std::numeric_limits<std::uint8_t>::max();
    case ftShortint: return std::numeric_limits<std::int8_t>::max();
    default: return std::numeric_limits<std::int64_t>::max();
  }
}

}  // namespace pf::db
