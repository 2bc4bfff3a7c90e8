#pragma once
// Fields: typed access to one column of the dataset's active record.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pf/db/types.h"
#include "pf/rtl/events.h"
#include "pf/rtl/types.h"
#include "pf/rtl/value.h"
#include "pf/rtl/watch.h"

namespace pf::db {

class DataSet;
class Field;

using FieldNotifyEvent = rtl::Event<Field*>;
// OnGetText(sender, text, displayText): fills text for display (true) or editing (false).
using FieldGetTextEvent = rtl::Event<Field*, std::string&, bool>;
using FieldSetTextEvent = rtl::Event<Field*, const std::string&>;

class Field : public rtl::Watchable {
public:
  explicit Field(FieldType type = ftUnknown, int size = 0);
  virtual ~Field();
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // --- definition ---
  const std::string& fieldName() const { return fieldName_; }
  void setFieldName(std::string name);  // only while the dataset is closed
  FieldType dataType() const { return dataType_; }
  // Characters for string types; the scale for BCD types; bytes for ftBytes/ftVarBytes; 0 otherwise.
  int size() const { return size_; }
  void setSize(int size);
  int precision() const { return precision_; }
  void setPrecision(int p) { precision_ = p; }
  FieldKind fieldKind() const { return fieldKind_; }
  void setFieldKind(FieldKind k);
  // Position in dataSet()->fields().
  int index() const;
  DataSet* dataSet() const { return dataSet_; }
  // Attaches a persistent field to a closed dataset, which takes ownership (nullptr detaches and returns ownership).
  void setDataSet(DataSet* ds);
  bool isPersistent() const { return persistent_; }

  bool required() const { return required_; }
  void setRequired(bool r) { required_ = r; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r) { readOnly_ = r; }
  bool visible() const { return visible_; }
  void setVisible(bool v);
  // The caption of the field; the field name when none was set.
  const std::string& displayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void setDisplayLabel(std::string s);
  int displayWidth() const;
  void setDisplayWidth(int w);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  const std::string& displayFormat() const { return displayFormat_; }
  void setDisplayFormat(std::string f);
  const std::string& editFormat() const { return editFormat_; }
  void setEditFormat(std::string f) { editFormat_ = std::move(f); }
  const std::string& editMask() const { return editMask_; }
  void setEditMask(std::string m) { editMask_ = std::move(m); }
  // Free-form origin ("table.column") and key flag, kept for the server half.
  const std::string& origin() const { return origin_; }
  void setOrigin(std::string o) { origin_ = std::move(o); }
  bool inKey() const { return inKey_; }
  void setInKey(bool k) { inKey_ = k; }
  rtl::Tag tag() const { return tag_; }
  void setTag(rtl::Tag t) { tag_ = t; }

  // --- value of the active record ---
  bool isNull() const;
  void clear();  // sets null
  rtl::Value value() const;
  void setValue(const rtl::Value& v);

  std::string asString() const;
  int asInteger() const;
  std::int64_t asLargeInt() const;
  double asFloat() const;
  rtl::Decimal asBCD() const;
  rtl::DateTime asDateTime() const;
  bool asBoolean() const;
  rtl::Bytes asBytes() const;
  void setAsString(std::string_view s);
  void setAsInteger(int v) { setAsLargeInt(v); }
  void setAsLargeInt(std::int64_t v);
  void setAsFloat(double v);
  void setAsBCD(const rtl::Decimal& v);
  void setAsDateTime(rtl::DateTime v);
  void setAsBoolean(bool v);
  void setAsBytes(const rtl::Bytes& v);

  // Text for display (DisplayFormat, OnGetText) and for editing (EditFormat, OnGetText(false)).
  std::string text() const { return editText(); }
  // What text() gives, without a copy, when the field shows its stored text as it is (a plain text field without
  // OnGetText whose dataset keeps the text); false otherwise. Valid while the record and its data stay.
  bool textView(std::string_view& out) const;
  void setText(std::string_view s);  // OnSetText when assigned, else setAsString
  std::string displayText() const;
  std::string editText() const;
  // Whether a typed character may appear in the field's text.
  virtual bool isValidChar(char32_t ch) const;

  // Value before the edit (the stored row) and the value being edited.
  rtl::Value oldValue() const;
  rtl::Value newValue() const { return value(); }

  // Deep settings copy (name, type, size, flags, labels, formats) used by copies of datasets.
  virtual void assignProperties(const Field& src);

  FieldNotifyEvent onChange;
  FieldNotifyEvent onValidate;
  FieldGetTextEvent onGetText;
  FieldSetTextEvent onSetText;

  // --- engine side ---
  // Column number in the row layout (-1 for calculated fields), calc buffer slot for calculated ones.
  int fieldNo() const { return fieldNo_; }
  void bind(int fieldNo, int calcNo) {
    fieldNo_ = fieldNo;
    calcNo_ = calcNo;
  }
  int calcNo() const { return calcNo_; }
  Storage storage() const { return storageOf(dataType_); }

protected:
  // Converts a value to this field's stored kind (truncation of strings, integer range check …);
  // raises EConvertError / EDatabaseError with the field's texts.
  virtual rtl::Value coerce(const rtl::Value& v) const;
  // Plain text of a non-null value (asString).
  virtual std::string valueText(const rtl::Value& v) const;
  // Text with a display or edit format applied.
  virtual std::string formattedText(const rtl::Value& v, bool display) const;
  virtual int defaultDisplayWidth() const;
  virtual Alignment defaultAlignment() const;

  [[noreturn]] void raiseConvert(std::string_view typeName) const;

private:
  friend class DataSet;
  std::string fieldName_;
  FieldType dataType_;
  int size_;
  int precision_ = 0;
  FieldKind fieldKind_ = fkData;
  DataSet* dataSet_ = nullptr;
  bool persistent_ = false;
  bool required_ = false;
  bool readOnly_ = false;
  bool visible_ = true;
  bool inKey_ = false;
  bool alignmentSet_ = false;
  Alignment alignment_ = Alignment::taLeftJustify;
  int displayWidth_ = 0;
  rtl::Tag tag_ = 0;
  std::string displayLabel_, displayFormat_, editFormat_, editMask_, origin_;
  int fieldNo_ = -1;
  int calcNo_ = -1;
};

// --- field classes per type ---

class StringField : public Field {
public:
  explicit StringField(int size = 20, FieldType type = ftString) : Field(type, size) {}
  bool fixedChar() const { return dataType() == ftFixedChar; }

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
};

class WideStringField : public StringField {
public:
  explicit WideStringField(int size = 20) : StringField(size, ftWideString) {}
};

class NumericField : public Field {
public:
  using Field::Field;

protected:
  Alignment defaultAlignment() const override { return Alignment::taRightJustify; }
};

class IntegerField : public NumericField {
public:
  explicit IntegerField(FieldType type = ftInteger) : NumericField(type, 0) {}
  bool isValidChar(char32_t ch) const override;

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string formattedText(const rtl::Value& v, bool display) const override;
};
class SmallintField : public IntegerField {
public:
  SmallintField() : IntegerField(ftSmallint) {}
};
class WordField : public IntegerField {
public:
  WordField() : IntegerField(ftWord) {}
};
class ByteField : public IntegerField {
public:
  ByteField() : IntegerField(ftByte) {}
};
class ShortintField : public IntegerField {
public:
  ShortintField() : IntegerField(ftShortint) {}
};
class AutoIncField : public IntegerField {
public:
  AutoIncField() : IntegerField(ftAutoInc) {}
};
class LargeintField : public IntegerField {
public:
  LargeintField() : IntegerField(ftLargeint) {}
};

class BooleanField : public Field {
public:
  BooleanField() : Field(ftBoolean, 0) {}

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string valueText(const rtl::Value& v) const override;
};

class FloatField : public NumericField {
public:
  explicit FloatField(FieldType type = ftFloat) : NumericField(type, 0) {}
  bool isValidChar(char32_t ch) const override;

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string formattedText(const rtl::Value& v, bool display) const override;
};
class CurrencyField : public FloatField {
public:
  CurrencyField() : FloatField(ftCurrency) {}
};
class SingleField : public FloatField {
public:
  SingleField() : FloatField(ftSingle) {}
};

// BCD values: precision() digits, size() = scale. An FMT BCD field of precision 38 and scale 0 is unconstrained:
// its values keep their own scale.
class BCDField : public NumericField {
public:
  explicit BCDField(int precision = 18, int scale = 4, FieldType type = ftBCD);
  bool isValidChar(char32_t ch) const override;

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string formattedText(const rtl::Value& v, bool display) const override;
};
class FMTBCDField : public BCDField {
public:
  explicit FMTBCDField(int precision = 38, int scale = 0) : BCDField(precision, scale, ftFMTBcd) {}
};

class DateTimeField : public Field {
public:
  explicit DateTimeField(FieldType type = ftDateTime) : Field(type, 0) {}

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string valueText(const rtl::Value& v) const override;
  std::string formattedText(const rtl::Value& v, bool display) const override;
};
class DateField : public DateTimeField {
public:
  DateField() : DateTimeField(ftDate) {}
};
class TimeField : public DateTimeField {
public:
  TimeField() : DateTimeField(ftTime) {}
};
class SQLTimeStampField : public DateTimeField {
public:
  SQLTimeStampField() : DateTimeField(ftTimeStamp) {}
};

class BlobField : public Field {
public:
  explicit BlobField(FieldType type = ftBlob) : Field(type, 0) {}
  void loadFromFile(const std::string& path);
  void saveToFile(const std::string& path) const;
  void loadFromStream(std::istream& in);
  void saveToStream(std::ostream& out) const;

protected:
  rtl::Value coerce(const rtl::Value& v) const override;
  std::string valueText(const rtl::Value& v) const override;
};
class MemoField : public BlobField {
public:
  explicit MemoField(FieldType type = ftMemo) : BlobField(type) {}

protected:
  std::string valueText(const rtl::Value& v) const override;
};
class WideMemoField : public MemoField {
public:
  WideMemoField() : MemoField(ftWideMemo) {}
};
class GraphicField : public BlobField {
public:
  GraphicField() : BlobField(ftGraphic) {}
};
class BytesField : public BlobField {
public:
  explicit BytesField(int size = 16, FieldType type = ftBytes) : BlobField(type) { setSize(size); }
};
class VarBytesField : public BytesField {
public:
  explicit VarBytesField(int size = 16) : BytesField(size, ftVarBytes) {}
};

// Factory of the field object for a type; replaceable per type (a framework date-time field class, for instance).
using FieldFactory = std::function<std::unique_ptr<Field>(FieldType type, int size, int precision)>;
void setDefaultFieldClass(FieldType type, FieldFactory factory);
std::unique_ptr<Field> createDefaultField(FieldType type, int size = 0, int precision = 0);

}  // namespace pf::db
