#pragma once
// Pascal TStringList: strings with attached objects, optional sorting, name=value access, text forms.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/rtl/component.h"
#include "pf/rtl/encoding.h"
#include "pf/rtl/events.h"

namespace pf::rtl {

enum class Duplicates { Ignore, Accept, Error };

class StringList : public Persistent {
public:
  StringList() = default;
  explicit StringList(std::string_view text) { setText(text); }
  ~StringList() override;

  int count() const { return static_cast<int>(items_.size()); }
  bool isEmpty() const { return items_.empty(); }
  // EStringListError("List index out of bounds (<i>)") on a bad index.
  const std::string& operator[](int i) const { return strings(i); }
  const std::string& strings(int i) const;
  void setStrings(int i, const std::string& s);
  void* objects(int i) const;
  void setObjects(int i, void* obj);

  // Sorted lists insert in order and apply duplicates (Error: EStringListError("String list does not allow
  // duplicates")); returns the index of the new (or, when ignored, the existing) item.
  int add(const std::string& s);
  int addObject(const std::string& s, void* obj);
  void addStrings(const StringList& other);
  void addStrings(const std::vector<std::string>& lines);
  // EStringListError("Operation not allowed on sorted list") on a sorted list.
  void insert(int i, const std::string& s);
  void insertObject(int i, const std::string& s, void* obj);
  void remove(int i);  // Pascal Delete
  void clear();
  void move(int from, int to);
  void exchange(int i, int j);

  int indexOf(std::string_view s) const;
  int indexOfName(std::string_view name) const;
  int indexOfObject(const void* obj) const;
  // Sorted lists: binary search; index = first match or insertion point.
  bool find(std::string_view s, int& index) const;

  bool sorted() const { return sorted_; }
  void setSorted(bool on);
  Duplicates duplicates() const { return duplicates_; }
  void setDuplicates(Duplicates d) { duplicates_ = d; }
  // Default false: comparison and lookups ignore case.
  bool caseSensitive() const { return caseSensitive_; }
  void setCaseSensitive(bool on);
  // Stable, ordinal on the (case-folded) text.
  void sort();
  void customSort(const std::function<int(const StringList&, int, int)>& compare);
  int compareStrings(std::string_view a, std::string_view b) const;

  // Objects deleted with their items; the deleter knows their type: setOwnsObjects<MyType>().
  template <class T>
  void setOwnsObjects() {
    objectDeleter_ = [](void* p) { delete static_cast<T*>(p); };
  }
  void setOwnsObjects(std::function<void(void*)> deleter) { objectDeleter_ = std::move(deleter); }
  bool ownsObjects() const { return static_cast<bool>(objectDeleter_); }

  char nameValueSeparator() const { return nameValueSeparator_; }
  void setNameValueSeparator(char c) { nameValueSeparator_ = c; }
  // Part before the first separator ("" when the item has none).
  std::string names(int i) const;
  std::string values(std::string_view name) const;
  // An empty value removes the item (Pascal behaviour); a missing name is added.
  void setValue(std::string_view name, const std::string& value);
  std::string valueFromIndex(int i) const;
  void setValueFromIndex(int i, const std::string& value);

  // Items joined with CR LF, with a break after the last one.
  std::string text() const;
  // Split on CR LF, LF or a lone CR; a trailing break gives no empty last item.
  void setText(std::string_view text);

  char delimiter() const { return delimiter_; }
  void setDelimiter(char c) { delimiter_ = c; }
  char quoteChar() const { return quoteChar_; }
  void setQuoteChar(char c) { quoteChar_ = c; }
  bool strictDelimiter() const { return strictDelimiter_; }
  void setStrictDelimiter(bool on) { strictDelimiter_ = on; }
  std::string delimitedText() const;
  void setDelimitedText(std::string_view text);
  // delimitedText with ',' and '"'.
  std::string commaText() const;
  void setCommaText(std::string_view text);

  // Reading by the text-file rule (BOM, UTF-8, Windows-1250); writing CR LF, atomically.
  void loadFromFile(std::string_view path);
  void saveToFile(std::string_view path, Encoding encoding = Encoding::Utf8) const;

  void beginUpdate();
  void endUpdate();
  int updateCount() const { return updateCount_; }
  Event<StringList*> onChange;
  Event<StringList*> onChanging;

  std::vector<std::string> toVector() const;
  void assign(const Persistent* src) override;

protected:
  void assignTo(Persistent* dest) const override;
  virtual void changed();
  virtual void changing();
  // Every addition and insertion ends here (a list shown by a control may rewrite or record the text).
  virtual void insertItem(int i, const std::string& s, void* obj);
  // Every single deletion (remove) ends here.
  virtual void removeItem(int i);

private:
  struct Item {
    std::string text;
    void* object = nullptr;
  };
  void checkIndex(int i) const;
  void freeObject(void* obj);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  Duplicates duplicates_ = Duplicates::Ignore;
  char nameValueSeparator_ = '=';
  char delimiter_ = ',';
  char quoteChar_ = '"';
  bool strictDelimiter_ = false;
  int updateCount_ = 0;
  std::function<void(void*)> objectDeleter_;
};

}  // namespace pf::rtl
