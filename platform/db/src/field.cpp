/*
 * Reads, converts, validates and formats the values of a data set's columns. The values themselves
 * live in the data set, so a field without one reads as null and refuses to be written. The typed
 * setters, clear and the blob loaders meet in setValue, which converts through the class's own
 * coerce, stores the result, lets onValidate judge it and then tells the data set. On the way out,
 * displayText and editText pass non-null values to formattedText, which falls back on valueText
 * where a class has no format of its own. createDefaultField picks the class for a column type, a
 * registered factory coming before the built-in choice.
 */
#include "pf/db/field.h"

#include <typeinfo>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "pf/db/dataset.h"
#include "pf/db/errors.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"

namespace pf::db {

using rtl::Value;

namespace {

// The characters a number is typed with: digits, a sign, the point and the comma (either may separate decimals
// or thousands, as the reader of typed numbers decides), the settings' own separators and a power of ten. A key
// filter passes them all, so that what does not read is refused as a whole rather than stored as another number.
bool isNumberChar(char32_t ch) {
  const rtl::FormatSettings& fs = rtl::formatSettings();
  // The separators are plain chars. Without the cast to unsigned char, one above 0x7F could be
  // negative and widen to a huge char32_t that no typed character equals.
  return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == ',' || ch == 'E' || ch == 'e' ||
         ch == static_cast<unsigned char>(fs.decimalSeparator) || ch == static_cast<unsigned char>(fs.thousandSeparator);
}

}  // namespace

// Only the two decimal types start with a precision. The BCDField constructor sets it again from
// its own argument.
Field::Field(FieldType type, int size) : dataType_(type), size_(size) {
  if (type == ftBCD) precision_ = 18;
  if (type == ftFMTBcd) precision_ = 38;
}

Field::~Field() = default;

// Name, size and kind are frozen while the data set is active. A field that belongs to no data set
// can be changed at any time.
void Field::setFieldName(std::string name) {
  if (dataSet_ && dataSet_->active()) throw EDatabaseError(std::string(msg::DataSetOpen));
  fieldName_ = std::move(name);
}

void Field::setSize(int size) {
  if (dataSet_ && dataSet_->active()) throw EDatabaseError(std::string(msg::DataSetOpen));
  size_ = size;
}

void Field::setFieldKind(FieldKind k) {
  if (dataSet_ && dataSet_->active()) throw EDatabaseError(std::string(msg::DataSetOpen));
  fieldKind_ = k;
}

// Found by address in the data set's list, so the result follows the current order of the fields;
// -1 means the field is unattached.
int Field::index() const {
  if (!dataSet_) return -1;
  for (int i = 0; i < dataSet_->fieldCount(); ++i)
    if (dataSet_->fields(i) == this) return i;
  return -1;
}

// Moves the field between owners. removeField hands back the owning pointer, which is released so
// that this object survives the move, and the new data set then takes it over. An unattached field
// must therefore be on the heap and owned by nobody else when it is passed in, and after a call
// with null the caller has to delete it.
void Field::setDataSet(DataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) {
    DataSet* old = dataSet_;
    old->removeField(this).release();  // ownership goes back to the caller
  }
  if (ds) ds->addField(std::unique_ptr<Field>(this));
}

// Setting the same visibility again is a no-op, so it costs no layout event, unlike the label,
// width, alignment and format setters below, which send one on each call.
void Field::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  if (dataSet_) dataSet_->dataEvent(DataEvent::deLayoutChange);
}

void Field::setDisplayLabel(std::string s) {
  displayLabel_ = std::move(s);
  if (dataSet_) dataSet_->dataEvent(DataEvent::deLayoutChange);
}

// A width of zero or less means that none was set, and the default for the type applies.
int Field::displayWidth() const { return displayWidth_ > 0 ? displayWidth_ : defaultDisplayWidth(); }

void Field::setDisplayWidth(int w) {
  displayWidth_ = w;
  if (dataSet_) dataSet_->dataEvent(DataEvent::deLayoutChange);
}

// The flag records that an alignment was chosen, even when it equals the one already held.
void Field::setAlignment(Alignment a) {
  alignment_ = a;
  alignmentSet_ = true;
  if (dataSet_) dataSet_->dataEvent(DataEvent::deLayoutChange);
}

void Field::setDisplayFormat(std::string f) {
  displayFormat_ = std::move(f);
  if (dataSet_) dataSet_->dataEvent(DataEvent::deLayoutChange);
}

int Field::defaultDisplayWidth() const {
  switch (storage()) {
    case Storage::String: return size_ > 0 ? size_ : 10;
    case Storage::Int: return dataType_ == ftLargeint ? 15 : 10;
    case Storage::Bool: return 5;
    case Storage::Float: return 10;
    // For decimals the width follows the precision: 18 digits give 20 columns, and a precision of
    // 0 gives 10.
    case Storage::Decimal: return precision_ > 0 ? precision_ + 2 : 10;
    case Storage::DateTime: return 18;
    default: return 10;
  }
}

Alignment Field::defaultAlignment() const { return Alignment::taLeftJustify; }

// --- values ---

bool Field::isNull() const { return value().isNull(); }

Value Field::value() const {
  if (!dataSet_) return Value::null();
  return dataSet_->getFieldData(*this);
}

void Field::clear() { setValue(Value::null()); }

// The order matters. Editing is checked before anything else, and the conversion runs before the
// first write, so a value that coerce refuses leaves the stored one as it was. Null skips coerce,
// which is why the overrides need no null case. fieldChanged comes last and is not reached when a
// step before it throws.
void Field::setValue(const Value& v) {
  if (!dataSet_) throw EDatabaseError(fmtMessage(msg::FieldNotFound, {fieldName_}));
  dataSet_->checkEditing(this);
  const Value converted = v.isNull() ? Value::null() : coerce(v);
  // The new value is stored before the handler runs, so that the handler can read it through the
  // field itself. If it throws, the old value is put back and the same exception goes on to the
  // caller.
  if (onValidate) {
    const Value old = dataSet_->getFieldData(*this);
    dataSet_->setFieldData(*this, converted);
    try {
      onValidate(this);
    } catch (...) {
      dataSet_->setFieldData(*this, old);
      throw;
    }
  } else {
    dataSet_->setFieldData(*this, converted);
  }
  dataSet_->fieldChanged(*this);
}

std::string Field::asString() const {
  const Value v = value();
  return v.isNull() ? std::string() : valueText(v);
}

// Null reads as 0 here, and as the zero, empty or false value in the neighbouring getters. Ask
// isNull where the difference matters.
int Field::asInteger() const {
  const Value v = value();
  return v.isNull() ? 0 : v.asInteger();
}

std::int64_t Field::asLargeInt() const {
  const Value v = value();
  return v.isNull() ? 0 : v.asInt64();
}

double Field::asFloat() const {
  const Value v = value();
  return v.isNull() ? 0.0 : v.asDouble();
}

rtl::Decimal Field::asBCD() const {
  const Value v = value();
  return v.isNull() ? rtl::Decimal() : v.asDecimal();
}

rtl::DateTime Field::asDateTime() const {
  const Value v = value();
  return v.isNull() ? rtl::DateTime() : v.asDateTime();
}

bool Field::asBoolean() const {
  const Value v = value();
  return v.isNull() ? false : v.asBool();
}

rtl::Bytes Field::asBytes() const { return value().asBytes(); }

// An empty text means null for numbers, dates and booleans, which could not convert it. For string
// and byte storage it stays an empty value, distinct from null.
void Field::setAsString(std::string_view s) {
  if (s.empty() && storage() != Storage::String && storage() != Storage::Bytes) {
    clear();
    return;
  }
  setValue(Value(s));
}

// The type of the argument need not match the field: setValue converts it, so setAsFloat on a
// string field stores text.
void Field::setAsLargeInt(std::int64_t v) { setValue(Value(v)); }
void Field::setAsFloat(double v) { setValue(Value(v)); }
void Field::setAsBCD(const rtl::Decimal& v) { setValue(Value(v)); }
void Field::setAsDateTime(rtl::DateTime v) { setValue(Value(v)); }
void Field::setAsBoolean(bool v) { setValue(Value(v)); }
void Field::setAsBytes(const rtl::Bytes& v) { setValue(Value(v)); }

// A handler replaces the default store altogether. Nothing is written unless the handler does it.
void Field::setText(std::string_view s) {
  if (onSetText)
    onSetText(this, std::string(s));
  else
    setAsString(s);
}

std::string Field::displayText() const {
  std::string t;
  // The handler is asked before the null check, so it can supply a text for a null value too. The
  // last argument tells it whether the text is for display (true) or for editing (false). The cast
  // is needed because handlers take a non-const field.
  if (onGetText) {
    onGetText(const_cast<Field*>(this), t, true);
    return t;
  }
  const Value v = value();
  return v.isNull() ? std::string() : formattedText(v, true);
}

std::string Field::editText() const {
  std::string t;
  if (onGetText) {
    onGetText(const_cast<Field*>(this), t, false);
    return t;
  }
  const Value v = value();
  return v.isNull() ? std::string() : formattedText(v, false);
}

bool Field::isValidChar(char32_t ch) const { return ch >= 0x20 || ch == '\t'; }

// Offers the stored text as a view, sparing the string that displayText would build. With a
// handler, without a data set or for another class the answer is false and out is left untouched,
// so callers must test the result before using it.
bool Field::textView(std::string_view& out) const {
  // Only the plain text kinds show their value unchanged: a class of its own may format it. Their type records are
  // compared by address, which costs no comparison of names (a copy of a record elsewhere merely takes the long way).
  const std::type_info& kind = typeid(*this);
  if (onGetText || !dataSet_ || (&kind != &typeid(StringField) && &kind != &typeid(WideStringField))) return false;
  return dataSet_->storedText(*this, out);
}

Value Field::oldValue() const {
  if (!dataSet_) return Value::null();
  return dataSet_->getOldFieldData(*this);
}

// Copies the settings straight into the members, without the open check and the layout events of
// the setters. The data type, the data set and the event handlers stay those of this field, and a
// newly added property has to be listed here to be carried over.
void Field::assignProperties(const Field& src) {
  fieldName_ = src.fieldName_;
  size_ = src.size_;
  precision_ = src.precision_;
  fieldKind_ = src.fieldKind_;
  required_ = src.required_;
  readOnly_ = src.readOnly_;
  visible_ = src.visible_;
  inKey_ = src.inKey_;
  alignmentSet_ = src.alignmentSet_;
  alignment_ = src.alignment_;
  displayWidth_ = src.displayWidth_;
  tag_ = src.tag_;
  displayLabel_ = src.displayLabel_;
  displayFormat_ = src.displayFormat_;
  editFormat_ = src.editFormat_;
  editMask_ = src.editMask_;
  origin_ = src.origin_;
}

// Brings a non-null value to the kind that the storage class holds. Only a field with no storage
// of its own keeps the value as it came.
Value Field::coerce(const Value& v) const {
  switch (storage()) {
    case Storage::String: return Value(v.asString());
    case Storage::Int: return Value(v.asInt64());
    case Storage::Bool: return Value(v.asBool());
    case Storage::Float: return Value(v.asDouble());
    case Storage::Decimal: return Value(v.asDecimal());
    case Storage::DateTime: return Value(v.asDateTime());
    case Storage::Bytes: return Value(v.asBytes());
    case Storage::None: break;
  }
  return v;
}

std::string Field::valueText(const Value& v) const { return v.asString(); }

// The base ignores the display flag, so a plain field shows the same text for display and for
// editing.
std::string Field::formattedText(const Value& v, bool) const { return valueText(v); }

void Field::raiseConvert(std::string_view typeName) const {
  throw EDatabaseError(fmtMessage(msg::FieldTypeMismatch, {fieldName_, typeName, fieldTypeName(dataType_)}));
}

// --- strings ---

Value StringField::coerce(const Value& v) const {
  std::string s = v.asString();
  // The limit is measured with the UTF-8 helpers, not in bytes, so the cut does not split a
  // multi-byte character. A text that is too long is shortened without an error, and a size of 0
  // means no limit.
  if (size() > 0 && rtl::utf8::length(s) > static_cast<std::size_t>(size())) s = rtl::utf8::truncate(s, static_cast<std::size_t>(size()));
  return Value(std::move(s));
}

// --- integers ---

bool IntegerField::isValidChar(char32_t ch) const { return isNumberChar(ch); }

Value IntegerField::coerce(const Value& v) const {
  // A text is an integer as written or none: "12,5" or "12.7" is never stored as a neighbouring integer.
  std::int64_t i = 0;
  if (v.kind() == Value::Kind::String) {
    const std::string text = rtl::trim(v.asString());
    if (!rtl::tryStrToInt64(text, i)) throw rtl::EConvertError("'" + v.asString() + "' is not a valid integer value");
  } else {
    i = v.asInt64();
  }
  // The limits come from the column type, so one coerce serves all the integer classes. The value
  // is compared while still 64 bits wide; narrowing it first could wrap an overflow back into
  // range.
  const std::int64_t lo = minIntValue(dataType()), hi = maxIntValue(dataType());
  if (i < lo || i > hi)
    throw rtl::ERangeError(fmtMessage(msg::FieldRange, {rtl::intToStr(i), fieldName(), rtl::intToStr(lo), rtl::intToStr(hi)}));
  return Value(i);
}

// A format pattern applies only to its own purpose: an empty edit format gives the plain digits
// even when a display format is set.
std::string IntegerField::formattedText(const Value& v, bool display) const {
  const std::string& fmt = display ? displayFormat() : editFormat();
  if (!fmt.empty()) return rtl::formatFloat(fmt, static_cast<double>(v.asInt64()));
  return v.asString();
}

// --- booleans ---

Value BooleanField::coerce(const Value& v) const { return Value(v.asBool()); }

std::string BooleanField::valueText(const Value& v) const { return v.asBool() ? "True" : "False"; }

// --- floats ---

bool FloatField::isValidChar(char32_t ch) const { return isNumberChar(ch); }

Value FloatField::coerce(const Value& v) const {
  double d = v.asDouble();
  // The trip through float makes the value held equal to what single precision can keep: 0.1
  // becomes about 0.100000001.
  if (dataType() == ftSingle) d = static_cast<double>(static_cast<float>(d));
  return Value(d);
}

std::string FloatField::formattedText(const Value& v, bool display) const {
  const std::string& fmt = display ? displayFormat() : editFormat();
  if (!fmt.empty()) return rtl::formatFloat(fmt, v.asDouble());
  return rtl::floatToStr(v.asDouble());
}

// --- BCD ---

BCDField::BCDField(int precision, int scale, FieldType type) : NumericField(type, scale) { setPrecision(precision); }

bool BCDField::isValidChar(char32_t ch) const { return isNumberChar(ch); }

Value BCDField::coerce(const Value& v) const {
  rtl::Decimal d = v.asDecimal();
  // Here a size of 0 stands for no fixed scale. Without this case the rounding below would turn
  // 1.5 into 2.
  const bool unconstrained = dataType() == ftFMTBcd && precision() >= rtl::Decimal::MaxPrecision && size() == 0;
  if (unconstrained) return Value(d);
  // Rounding comes before the precision check, so surplus decimals are rounded away and not
  // refused: at size 2, 2.345 becomes 2.35 and -2.345 becomes -2.35. A carry into a new digit is
  // still caught by the check that follows.
  if (d.scale() > size()) d = d.round(size(), rtl::RoundMode::HalfAway);
  if (precision() > 0 && !d.fits(precision(), size()))
    throw EDatabaseError(fmtMessage(msg::InvalidFieldValue, {d.toString(rtl::formatSettings().decimalSeparator), fieldName()}));
  return Value(d);
}

std::string BCDField::formattedText(const Value& v, bool display) const {
  const std::string& fmt = display ? displayFormat() : editFormat();
  if (!fmt.empty()) return rtl::formatFloat(fmt, v.asDouble());
  return v.asDecimal().toString(rtl::formatSettings().decimalSeparator);
}

// --- dates ---

Value DateTimeField::coerce(const Value& v) const {
  rtl::DateTime dt = v.asDateTime();
  // The part that the column type does not hold is dropped on writing, so equal dates compare
  // equal: 45000.75 is kept as 45000 in a date field, while a time field keeps only the time of
  // day.
  if (dataType() == ftDate) dt = rtl::DateTime(std::floor(dt.value));
  if (dataType() == ftTime) dt = rtl::timeOf(dt);
  return Value(dt);
}

std::string DateTimeField::valueText(const Value& v) const {
  const rtl::DateTime dt = v.asDateTime();
  if (dataType() == ftDate) return rtl::dateToStr(dt);
  if (dataType() == ftTime) return rtl::timeToStr(dt);
  return rtl::dateTimeToStr(dt);
}

// Only the display format is used. The edit text keeps the standard form for the type, whatever
// formats are set.
std::string DateTimeField::formattedText(const Value& v, bool display) const {
  if (display && !displayFormat().empty()) return rtl::formatDateTime(displayFormat(), v.asDateTime());
  return valueText(v);
}

// --- blobs ---

Value BlobField::coerce(const Value& v) const {
  if (storage() == Storage::String) return Value(v.asString());
  return Value(v.asBytes());
}

// The bytes become characters one for one, with no change of encoding. MemoField below asks the
// value for its text instead.
std::string BlobField::valueText(const Value& v) const {
  const rtl::Bytes b = v.asBytes();
  return std::string(b.begin(), b.end());
}

std::string MemoField::valueText(const Value& v) const { return v.asString(); }

void BlobField::loadFromStream(std::istream& in) {
  // Reads from the current position to the end of the stream. The extra parentheses around the
  // first iterator keep the line from being parsed as a function declaration.
  rtl::Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  setValue(storage() == Storage::String ? Value(std::string(b.begin(), b.end())) : Value(std::move(b)));
}

void BlobField::saveToStream(std::ostream& out) const {
  const rtl::Bytes b = asBytes();
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void BlobField::loadFromFile(const std::string& path) {
  // Binary mode keeps line ends and other bytes as they are. A file that cannot be opened throws
  // before the field is touched.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rtl::EFOpenError(path, rtl::osErrorText(errno), errno);
  loadFromStream(in);
}

void BlobField::saveToFile(const std::string& path) const {
  // Whole or not at all: the old file stays when the write fails.
  std::ostringstream out(std::ios::binary);
  saveToStream(out);
  rtl::writeAtomically(path, out.str());
}

// --- default field classes ---

namespace {

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}

// A function-local static is built on first use, so factories can be registered during static
// initialisation of other units. Hold factoryMutex for as long as the map or an iterator into it
// is in use.
std::map<FieldType, FieldFactory>& factories() {
  static std::map<FieldType, FieldFactory> f;
  return f;
}

// The size reaches only the string, decimal and byte classes and the plain fallback, and the
// precision only the decimals, where 0 or less selects 18 or 38. An unlisted type gets a plain
// Field, so the result is never null.
std::unique_ptr<Field> builtinField(FieldType type, int size, int precision) {
  std::unique_ptr<Field> f;
  switch (type) {
    case ftString: f = std::make_unique<StringField>(size, ftString); break;
    case ftFixedChar: f = std::make_unique<StringField>(size, ftFixedChar); break;
    case ftWideString: f = std::make_unique<WideStringField>(size); break;
    case ftSmallint: f = std::make_unique<SmallintField>(); break;
    case ftInteger: f = std::make_unique<IntegerField>(); break;
    case ftWord: f = std::make_unique<WordField>(); break;
    case ftByte: f = std::make_unique<ByteField>(); break;
    case ftShortint: f = std::make_unique<ShortintField>(); break;
    case ftAutoInc: f = std::make_unique<AutoIncField>(); break;
    case ftLargeint: f = std::make_unique<LargeintField>(); break;
    case ftBoolean: f = std::make_unique<BooleanField>(); break;
    case ftFloat: f = std::make_unique<FloatField>(); break;
    case ftCurrency: f = std::make_unique<CurrencyField>(); break;
    case ftSingle: f = std::make_unique<SingleField>(); break;
    case ftBCD: f = std::make_unique<BCDField>(precision > 0 ? precision : 18, size); break;
    case ftFMTBcd: f = std::make_unique<FMTBCDField>(precision > 0 ? precision : 38, size); break;
    case ftDate: f = std::make_unique<DateField>(); break;
    case ftTime: f = std::make_unique<TimeField>(); break;
    case ftDateTime: f = std::make_unique<DateTimeField>(); break;
    case ftTimeStamp: f = std::make_unique<SQLTimeStampField>(); break;
    case ftBlob: f = std::make_unique<BlobField>(); break;
    case ftMemo: f = std::make_unique<MemoField>(); break;
    case ftWideMemo: f = std::make_unique<WideMemoField>(); break;
    case ftGraphic: f = std::make_unique<GraphicField>(); break;
    case ftBytes: f = std::make_unique<BytesField>(size); break;
    case ftVarBytes: f = std::make_unique<VarBytesField>(size); break;
    default: f = std::make_unique<Field>(type, size); break;
  }
  return f;
}

}  // namespace

// An empty factory removes the registration and brings the built-in class back.
void setDefaultFieldClass(FieldType type, FieldFactory factory) {
  std::lock_guard lock(factoryMutex());
  if (factory)
    factories()[type] = std::move(factory);
  else
    factories().erase(type);
}

std::unique_ptr<Field> createDefaultField(FieldType type, int size, int precision) {
  // The factory is copied under the lock and called after it is released. A factory may then call
  // createDefaultField or setDefaultFieldClass itself without locking the non-recursive mutex
  // twice, and the copy stays valid if another thread replaces the entry.
  FieldFactory factory;
  {
    std::lock_guard lock(factoryMutex());
    auto it = factories().find(type);
    if (it != factories().end()) factory = it->second;
  }
  if (factory) {
    // A factory may decline by returning null, for example for some sizes only; the built-in class
    // is then used.
    if (auto f = factory(type, size, precision)) return f;
  }
  return builtinField(type, size, precision);
}

}  // namespace pf::db
