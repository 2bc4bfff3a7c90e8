/*
 * Holds statement parameters and converts their values both ways between program and server. On
 * the way out, Param::bindValue passes a row's value and the parameter's type to bindValueOf,
 * which picks the SqlType and writes the value as text. On the way back, valueFromCell turns a
 * result cell into a typed value through valueFromText, with the column's SqlType deciding how the
 * text is read. Params keeps its Param objects in a vector and one shared array size, which it
 * gives to the parameters it creates. References and pointers to a Param last only until the
 * vector reallocates or is replaced.
 */
#include "pf/db/params.h"
#include "text_case.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pf/db/errors.h"
#include "params_text.h"

namespace pf::db {
namespace {

using text_case::sameText;

std::string floatText(double v) { return detail::floatToText(v); }

// A bool becomes 1 or 0, so a flag can be bound to an integer parameter; other kinds go through
// the value's own asInt64 conversion.
std::string intText(const rtl::Value& v) {
    if (auto i = v.getIf<std::int64_t>()) return std::to_string(*i);
    if (auto b = v.getIf<bool>()) return *b ? "1" : "0";
    return std::to_string(v.asInt64());
}

std::string decimalText(const rtl::Value& v) {
    if (auto i = v.getIf<std::int64_t>()) return std::to_string(*i);
    return v.asDecimal().toString('.');
}

std::string bytesText(const rtl::Value& v) {
    rtl::Bytes b = v.asBytes();
    return std::string(b.begin(), b.end());
}

} // namespace

// ---- Param --------------------------------------------------------------------------------

Param::Param(std::string name, FieldType dataType, ParamType paramType)
    : name_(std::move(name)), dataType_(dataType), paramType_(paramType) {}

// Writes row 0 without a bounds check. That relies on values_ holding at least one entry, which
// setArraySize preserves by turning 0 into 1.
void Param::setValue(const rtl::Value& v) { values_[0] = v; }

const rtl::Value& Param::value(std::size_t row) const {
    if (row >= values_.size()) throw EDatabaseError("Parameter '" + name_ + "': array index out of bounds");
    return values_[row];
}

void Param::setValue(std::size_t row, const rtl::Value& v) {
    if (row >= values_.size()) throw EDatabaseError("Parameter '" + name_ + "': array index out of bounds");
    values_[row] = v;
}

// Shrinking drops the values of the rows cut off: going from 5 to 2 keeps rows 0 and 1. Growing
// adds default-constructed values at the end.
void Param::setArraySize(std::size_t n) { values_.resize(n == 0 ? 1 : n); }

// The first typed assignment fixes the type of an undeclared parameter; a type already set stays.
// A parameter declared ftInteger and then given a string keeps ftInteger, and bindValueOf later
// converts by that type.
void Param::typed(FieldType t, const rtl::Value& v) {
    if (dataType_ == ftUnknown) dataType_ = t;
    values_[0] = v;
}

void Param::typed(FieldType t, rtl::Value&& v) {
    if (dataType_ == ftUnknown) dataType_ = t;
    values_[0] = std::move(v);
}

BindValue Param::bindValue(std::size_t row) const { return bindValueOf(value(row), dataType_); }

// ---- Params -------------------------------------------------------------------------------

Param& Params::operator[](std::size_t i) {
    if (i >= items_.size()) throw EDatabaseError("Parameter index " + std::to_string(i) + " out of bounds");
    return items_[i];
}

const Param& Params::operator[](std::size_t i) const {
    if (i >= items_.size()) throw EDatabaseError("Parameter index " + std::to_string(i) + " out of bounds");
    return items_[i];
}

// Does not look for an existing parameter of that name, so duplicates are possible and findParam
// then returns the first. The returned reference dangles once a later add reallocates the vector.
Param& Params::add(const std::string& name, FieldType dataType, ParamType paramType) {
    items_.emplace_back(name, dataType, paramType);
    items_.back().setArraySize(arraySize_);
    return items_.back();
}

Param* Params::findParam(const std::string& name) {
    for (auto& p : items_)
        if (sameText(p.name(), name)) return &p;
    return nullptr;
}

const Param* Params::findParam(const std::string& name) const {
    for (const auto& p : items_)
        if (sameText(p.name(), name)) return &p;
    return nullptr;
}

Param& Params::paramByName(const std::string& name) {
    if (Param* p = findParam(name)) return *p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

const Param& Params::paramByName(const std::string& name) const {
    if (const Param* p = findParam(name)) return *p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

void Params::setArraySize(std::size_t n) {
    arraySize_ = n == 0 ? 1 : n;
    for (auto& p : items_) p.setArraySize(arraySize_);
}

// Rebuilds the list in the order of names. A parameter whose name survives is copied with its type
// and values, so editing the SQL does not lose what was already set; one no longer named is
// dropped. With old a, b and new names b, c, the result is the old b followed by a fresh c.
void Params::assignNames(const std::vector<std::string>& names) {
    std::vector<Param> next;
    for (const auto& n : names) {
        if (const Param* old = findParam(n)) next.push_back(*old);
        else {
            next.emplace_back(n);
            next.back().setArraySize(arraySize_);
        }
    }
    items_ = std::move(next);
}

// ---- conversions --------------------------------------------------------------------------

FieldType fieldTypeOf(SqlType type) {
    switch (type) {
    case SqlType::String: return ftWideString;
    case SqlType::FixedChar: return ftFixedChar;
    case SqlType::Memo: return ftWideMemo;
    case SqlType::SmallInt: return ftSmallint;
    case SqlType::Integer: return ftInteger;
    case SqlType::LargeInt: return ftLargeint;
    case SqlType::Float: return ftFloat;
    case SqlType::Numeric: return ftFMTBcd;
    case SqlType::Boolean: return ftBoolean;
    case SqlType::Date: return ftDate;
    case SqlType::Time: return ftTime;
    case SqlType::DateTime: return ftDateTime;
    case SqlType::Blob: return ftBlob;
    case SqlType::Unknown: break;
    }
    return ftUnknown;
}

FieldType fieldTypeOf(const ColumnInfo& column) {
    if (column.type == SqlType::String && column.size <= 0) return ftWideMemo;
    return fieldTypeOf(column.type);
}

// Several field types share one SqlType, so the mapping does not round-trip: ftWord becomes
// Integer, and fieldTypeOf turns that into ftInteger. Unlisted types give Unknown, which
// bindValueOf replaces with String.
SqlType sqlTypeOf(FieldType type) {
    switch (type) {
    case ftString:
    case ftWideString: return SqlType::String;
    case ftFixedChar: return SqlType::FixedChar;
    case ftMemo:
    case ftWideMemo: return SqlType::Memo;
    case ftSmallint:
    case ftShortint:
    case ftByte: return SqlType::SmallInt;
    case ftInteger:
    case ftWord:
    case ftAutoInc: return SqlType::Integer;
    case ftLargeint: return SqlType::LargeInt;
    case ftFloat:
    case ftSingle:
    case ftCurrency: return SqlType::Float;
    case ftBCD:
    case ftFMTBcd: return SqlType::Numeric;
    case ftBoolean: return SqlType::Boolean;
    case ftDate: return SqlType::Date;
    case ftTime: return SqlType::Time;
    case ftDateTime:
    case ftTimeStamp: return SqlType::DateTime;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic: return SqlType::Blob;
    default: return SqlType::Unknown;
    }
}

std::string isoDate(rtl::DateTime dt) {
    int y, m, d;
    rtl::decodeDate(dt, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string isoTime(rtl::DateTime dt) {
    int h, mi, s, ms;
    rtl::decodeTime(dt, h, mi, s, ms);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, mi, s, ms);
    return buf;
}

std::string isoDateTime(rtl::DateTime dt) {
    int y, m, d, h, mi, s, ms;
    rtl::decodeDateTime(dt, y, m, d, h, mi, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, mi, s, ms);
    return buf;
}

namespace {
// The number of exactly `n` digits at `at`, or -1.
int fixedDigits(std::string_view t, std::size_t at, std::size_t n) {
    if (at + n > t.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

std::int64_t textToInt(std::string_view t) {
    std::int64_t v = 0;
    if (detail::exactInt(t, v)) return v;
    // Signs, blanks and out-of-range values: the C library's reading, as before.
    return static_cast<std::int64_t>(std::strtoll(std::string(t).c_str(), nullptr, 10));
}
} // namespace

rtl::DateTime parseIsoDateTime(std::string_view text) {
    auto bad = [&]() { return EDatabaseError("'" + std::string(text) + "' is not a valid date and time"); };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double frac = 0;
    std::size_t at = 0;
    bool hasDate = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    if (hasDate) {
        y = fixedDigits(text, 0, 4), mo = fixedDigits(text, 5, 2), d = fixedDigits(text, 8, 2);
        // sscanf skips blanks before a number, so a blank-padded date such as "2024- 5- 1" fails
        // fixedDigits but is still read as 2024, 5, 1. It needs a terminated string, hence the
        // copy.
        if (y < 0 || mo < 0 || d < 0) {
            const std::string copy(text);
            if (std::sscanf(copy.c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3) throw bad();
        }
        at = 10;
        while (at < text.size() && (text[at] == ' ' || text[at] == 'T')) ++at;
    }
    // Without a date, at is still 0, so a bare "12:30:45" is read from the start of the text.
    bool hasTime = at + 8 <= text.size() && text[at + 2] == ':' && text[at + 5] == ':';
    if (hasTime) {
        h = fixedDigits(text, at, 2), mi = fixedDigits(text, at + 3, 2), s = fixedDigits(text, at + 6, 2);
        if (h < 0 || mi < 0 || s < 0) {
            const std::string copy(text.substr(at));
            if (std::sscanf(copy.c_str(), "%2d:%2d:%2d", &h, &mi, &s) != 3) throw bad();
        }
        std::size_t f = at + 8;
        if (f < text.size() && text[f] == '.') {
            std::size_t e = f + 1;
            while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
            frac = detail::textToFloat(text.substr(f, e - f));
        }
    }
    if (!hasDate && !hasTime) throw bad();
    // A fraction of .1236 gives 124 ms; .9996 rounds to 1000 and is cut to 999 below.
    int ms = static_cast<int>(std::lround(frac * 1000));
    if (ms >= 1000) ms = 999; // keep the second; sub-millisecond rounding must not carry
    if (!hasDate) return rtl::encodeTime(h, mi, s, ms);
    return rtl::encodeDateTime(y, mo, d, h, mi, s, ms);
}

rtl::Value valueFromCell(const Cell& cell, SqlType type) {
    // A missing cell is SQL null and stays apart from an empty text, which is converted like any
    // other.
    if (!cell) return rtl::Value::null();
    return valueFromText(*cell, type);
}

rtl::Value valueFromText(std::string_view t, SqlType type) {
    switch (type) {
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::LargeInt: return rtl::Value(textToInt(t));
    case SqlType::Float:
        return rtl::Value(detail::textToFloat(t)); // also "NaN", "Infinity", "-Infinity"
    // A numeric is held exactly or not at all: past 38 digits, NaN and the infinities raise.
    case SqlType::Numeric: return rtl::Value(rtl::Decimal::fromString(t));
    case SqlType::Boolean: return rtl::Value(detail::flagText(t));
    case SqlType::Date:
    case SqlType::Time:
    case SqlType::DateTime: return rtl::Value(parseIsoDateTime(t));
    case SqlType::Blob: return rtl::Value(rtl::Bytes(t.begin(), t.end()));
    case SqlType::FixedChar: return rtl::Value(std::string(detail::withoutPadding(t)));
    default: return rtl::Value(std::string(t));
    }
}

BindValue bindValueOf(const rtl::Value& v, FieldType type) {
    BindValue b;
    // An undeclared parameter takes its type from the kind of value it holds. A null matches none
    // of the listed kinds and falls to the default, so it is bound as a string.
    if (type == ftUnknown) {
        switch (v.kind()) {
        case rtl::Value::Kind::Bool: type = ftBoolean; break;
        case rtl::Value::Kind::Int: type = ftLargeint; break;
        case rtl::Value::Kind::Float: type = ftFloat; break;
        case rtl::Value::Kind::Decimal: type = ftFMTBcd; break;
        case rtl::Value::Kind::DateTime: type = ftDateTime; break;
        case rtl::Value::Kind::Bytes: type = ftBlob; break;
        default: type = ftWideString; break;
        }
    }
    b.type = sqlTypeOf(type);
    if (b.type == SqlType::Unknown) b.type = SqlType::String;
    // Returned before value is set: a null still carries its type to the driver.
    if (v.isNull()) return b;
    switch (b.type) {
    case SqlType::SmallInt:
    case SqlType::Integer:
    case SqlType::LargeInt: b.value = intText(v); break;
    case SqlType::Float:
        // An integer value goes out digit by digit instead of through double, which holds every
        // integer only up to 2^53: 9007199254740993 would otherwise be sent as 9007199254740992.
        b.value = v.getIf<std::int64_t>() ? intText(v) : floatText(v.asDouble());
        break;
    case SqlType::Numeric: b.value = decimalText(v); break;
    case SqlType::Boolean: b.value = v.asBool() ? "1" : "0"; break;
    case SqlType::Date: b.value = isoDate(v.asDateTime()); break;
    case SqlType::Time: b.value = isoTime(v.asDateTime()); break;
    case SqlType::DateTime: b.value = isoDateTime(v.asDateTime()); break;
    case SqlType::Blob: b.value = bytesText(v); break;
    default: b.value = v.asString(); break;
    }
    return b;
}

} // namespace pf::db
