#pragma once
// Field types, dataset states and the small enums shared by the data engine.

#include <cstdint>
#include <string>
#include <string_view>

namespace pf::db {

// The ordinals are part of the memory-table file format: append new types at the end only.
enum FieldType : std::uint8_t {
  ftUnknown = 0,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftTimeStamp,
  ftFMTBcd,
  ftWideMemo,
  ftByte,
  ftShortint,
  ftSingle,
  ftFieldTypeCount  // not a type
};

// How a value of a field type is held in a row.
enum class Storage : std::uint8_t { None, String, Int, Bool, Float, Decimal, DateTime, Bytes };

Storage storageOf(FieldType t);
// Spelling of the type constant ("ftString"); "ftUnknown" for anything out of range.
std::string_view fieldTypeName(FieldType t);
// ftBlob, ftMemo, ftWideMemo, ftGraphic (values of unbounded size that are never compared in a where-all key).
bool isBlobType(FieldType t);
// Types whose size is a length in characters (ftString, ftFixedChar, ftWideString).
bool isStringType(FieldType t);
// Accepted range of an integer field type.
std::int64_t minIntValue(FieldType t);
std::int64_t maxIntValue(FieldType t);

enum DataSetState : std::uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

enum FieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum class Alignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// Locate options (a set).
enum LocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using LocateOptions = unsigned;

// Filter options (a set).
enum FilterOption : unsigned { foCaseInsensitive = 1u, foNoPartialCompare = 2u };
using FilterOptions = unsigned;

// Index options (a set); the values are stored in memory-table files.
enum IndexOption : std::uint32_t {
  ixPrimary = 1u,
  ixUnique = 2u,
  ixDescending = 4u,
  ixCaseInsensitive = 8u,
  ixExpression = 16u,
  ixNonMaintained = 32u,
  ixNullsFirst = 64u,
  ixDescNullsLast = 128u,
};
using IndexOptions = std::uint32_t;

// Change-log status of a row.
enum class UpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };

// Kinds of data-link notifications (also passed to DataSet::dataEvent).
enum class DataEvent : std::uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl
};

}  // namespace pf::db
