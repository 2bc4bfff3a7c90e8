#pragma once
// Named parameters in SQL text (":name") and the parameter list of queries and procedures.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/db/driver.h"
#include "pf/db/errors.h"
#include "pf/db/types.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/decimal.h"
#include "pf/rtl/types.h"
#include "pf/rtl/value.h"

namespace pf::db {

// One ":name" found in statement text.
struct SqlParamRef {
    std::size_t offset = 0; // of the ':'
    std::size_t length = 0; // ':' and the name
    int index = 0;          // into ParsedSql::names
};

struct ParsedSql {
    std::vector<std::string> names; // distinct names in order of first use, spelled as first written
    std::vector<SqlParamRef> refs;  // every occurrence, in text order
};

// Finds ":name" markers (name = [A-Za-z_][A-Za-z0-9_$#]*). Text inside '...' (also E'...' and
// q'[...]'), "...", -- and /* */ comments and $tag$...$tag$ bodies is left alone, as are "::"
// casts and ":=" assignments. Names compare case-insensitively: a name used twice is one parameter.
ParsedSql parseSqlParams(std::string_view sql);

// The text with every marker replaced by marker(index, name) (index 0-based).
std::string substituteSqlParams(std::string_view sql, const ParsedSql& parsed,
                                const std::function<std::string(int, const std::string&)>& marker);


enum ParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One parameter of a statement or routine. A parameter holds one value, or one per row of an
// array (array DML: Params::setArraySize, then setValue(row, v)). The typed setters set the
// data type only while it is still ftUnknown; a declared type (from the server catalogue or
// set by the caller) is kept and the value converted when it is sent.
class Param {
public:
    Param() = default;
    explicit Param(std::string name, FieldType dataType = ftUnknown, ParamType paramType = ptInput);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    FieldType dataType() const { return dataType_; }
    void setDataType(FieldType t) { dataType_ = t; }
    ParamType paramType() const { return paramType_; }
    void setParamType(ParamType t) { paramType_ = t; }
    int size() const { return size_; }
    void setSize(int s) { size_ = s; }
    int precision() const { return precision_; }
    void setPrecision(int p) { precision_ = p; }
    int numericScale() const { return scale_; }
    void setNumericScale(int s) { scale_ = s; }

    const rtl::Value& value() const { return values_[0]; }
    void setValue(const rtl::Value& v);
    const rtl::Value& value(std::size_t row) const;
    void setValue(std::size_t row, const rtl::Value& v);
    std::size_t arraySize() const { return values_.size(); }
    void setArraySize(std::size_t n);

    bool isNull() const { return value().isNull(); }
    void clear() { setValue(rtl::Value::null()); }

    std::string asString() const { return value().asString(); }
    int asInteger() const { return value().asInteger(); }
    std::int64_t asLargeInt() const { return value().asInt64(); }
    double asFloat() const { return value().asDouble(); }
    rtl::Decimal asBCD() const { return value().asDecimal(); }
    rtl::DateTime asDateTime() const { return value().asDateTime(); }
    bool asBoolean() const { return value().asBool(); }
    std::string asMemo() const { return value().asString(); }
    rtl::Bytes asBlob() const { return value().asBytes(); }

    void setAsString(const std::string& v) { typed(ftString, v); }
    void setAsWideString(const std::string& v) { typed(ftWideString, v); }
    void setAsInteger(int v) { typed(ftInteger, v); }
    void setAsLargeInt(std::int64_t v) { typed(ftLargeint, v); }
    void setAsFloat(double v) { typed(ftFloat, v); }
    void setAsBCD(const rtl::Decimal& v) { typed(ftFMTBcd, v); }
    void setAsDate(rtl::DateTime v) { typed(ftDate, v); }
    void setAsDateTime(rtl::DateTime v) { typed(ftDateTime, v); }
    void setAsBoolean(bool v) { typed(ftBoolean, v); }
    void setAsMemo(const std::string& v) { typed(ftMemo, v); }
    // A large text handed over without a copy.
    void setAsMemo(std::string&& v) { typed(ftMemo, rtl::Value(std::move(v))); }
    void setAsWideMemo(const std::string& v) { typed(ftWideMemo, v); }
    void setAsBlob(const rtl::Bytes& v) { typed(ftBlob, rtl::Value(v)); }

    // The value of row `row` in the form the driver sends.
    BindValue bindValue(std::size_t row = 0) const;

private:
    void typed(FieldType t, const rtl::Value& v);
    void typed(FieldType t, rtl::Value&& v);

    std::string name_;
    FieldType dataType_ = ftUnknown;
    ParamType paramType_ = ptInput;
    int size_ = 0;
    int precision_ = 0;
    int scale_ = 0;
    std::vector<rtl::Value> values_{rtl::Value()};
};

class Params {
public:
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Param& operator[](std::size_t i);
    const Param& operator[](std::size_t i) const;
    Param& add(const std::string& name, FieldType dataType = ftUnknown, ParamType paramType = ptInput);
    void clear() { items_.clear(); }
    // Case-insensitive; paramByName raises EDatabaseError("Parameter '<name>' not found").
    Param* findParam(const std::string& name);
    const Param* findParam(const std::string& name) const;
    Param& paramByName(const std::string& name);
    const Param& paramByName(const std::string& name) const;

    // Array DML: every parameter holds `n` values.
    void setArraySize(std::size_t n);
    std::size_t arraySize() const { return arraySize_; }

    // Makes the list match `names`: parameters already there keep their type and value.
    void assignNames(const std::vector<std::string>& names);

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Param> items_;
    std::size_t arraySize_ = 1;
};

// --- conversions between driver cells and typed values

// The field type of a result column.
FieldType fieldTypeOf(const ColumnInfo& column);
FieldType fieldTypeOf(SqlType type);
SqlType sqlTypeOf(FieldType type);
// The typed value of a cell read from a column of that type.
rtl::Value valueFromCell(const Cell& cell, SqlType type);
// The typed value of a cell's text (not NULL) read from a column of that type.
rtl::Value valueFromText(std::string_view text, SqlType type);
// The driver form of a value sent as `type` (ftUnknown: from the value's own kind).
BindValue bindValueOf(const rtl::Value& value, FieldType type);
// "YYYY-MM-DD HH:MM:SS.zzz", "YYYY-MM-DD", "HH:MM:SS.zzz".
std::string isoDateTime(rtl::DateTime dt);
std::string isoDate(rtl::DateTime dt);
std::string isoTime(rtl::DateTime dt);
// The date-time of ISO text (date, time or both; fractions to the millisecond).
rtl::DateTime parseIsoDateTime(std::string_view text);

} // namespace pf::db
