#include "pf/rtl/stringlist.h"

#include <algorithm>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

StringList::~StringList() {
  if (objectDeleter_)
    for (auto& it : items_) freeObject(it.object);
}

void StringList::freeObject(void* obj) {
  if (obj && objectDeleter_) objectDeleter_(obj);
}

void StringList::checkIndex(int i) const {
  if (i < 0 || i >= count()) throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& StringList::strings(int i) const {
  checkIndex(i);
  return items_[i].text;
}

void StringList::setStrings(int i, const std::string& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  checkIndex(i);
  changing();
  items_[i].text = s;
  changed();
}

void* StringList::objects(int i) const {
  checkIndex(i);
  return items_[i].object;
}

void StringList::setObjects(int i, void* obj) {
  checkIndex(i);
  changing();
  items_[i].object = obj;
  changed();
}

int StringList::compareStrings(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? compareStr(a, b) : compareText(a, b);
}

bool StringList::find(std::string_view s, int& index) const {
  int lo = 0, hi = count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (compareStrings(items_[mid].text, s) < 0) lo = mid + 1;
    else hi = mid;
  }
  index = lo;
  return lo < count() && compareStrings(items_[lo].text, s) == 0;
}

void StringList::insertItem(int i, const std::string& s, void* obj) {
  changing();
  items_.insert(items_.begin() + i, Item{s, obj});
  changed();
}

int StringList::add(const std::string& s) { return addObject(s, nullptr); }

int StringList::addObject(const std::string& s, void* obj) {
  int index = count();
  if (sorted_) {
    if (find(s, index)) {
      if (duplicates_ == Duplicates::Ignore) return index;
      if (duplicates_ == Duplicates::Error) throw EStringListError("String list does not allow duplicates");
      while (index < count() && compareStrings(items_[index].text, s) == 0) ++index;  // after its equals
    }
  }
  insertItem(index, s, obj);
  return index;
}

void StringList::addStrings(const StringList& other) {
  beginUpdate();
  for (const auto& it : other.items_) addObject(it.text, it.object);
  endUpdate();
}

void StringList::addStrings(const std::vector<std::string>& lines) {
  beginUpdate();
  for (const auto& s : lines) add(s);
  endUpdate();
}

void StringList::insert(int i, const std::string& s) { insertObject(i, s, nullptr); }

void StringList::insertObject(int i, const std::string& s, void* obj) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (i < 0 || i > count()) throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
  insertItem(i, s, obj);
}

void StringList::remove(int i) {
  checkIndex(i);
  removeItem(i);
}

void StringList::removeItem(int i) {
  changing();
  void* obj = items_[i].object;
  items_.erase(items_.begin() + i);
  freeObject(obj);
  changed();
}

void StringList::clear() {
  if (items_.empty()) return;
  changing();
  std::vector<Item> old;
  old.swap(items_);
  for (auto& it : old) freeObject(it.object);
  changed();
}

void StringList::move(int from, int to) {
  if (from == to) return;
  checkIndex(from);
  checkIndex(to);
  changing();
  Item it = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(it));
  changed();
}

void StringList::exchange(int i, int j) {
  checkIndex(i);
  checkIndex(j);
  changing();
  std::swap(items_[i], items_[j]);
  changed();
}

int StringList::indexOf(std::string_view s) const {
  if (sorted_) {
    int i;
    return find(s, i) ? i : -1;
  }
  for (int i = 0; i < count(); ++i)
    if (compareStrings(items_[i].text, s) == 0) return i;
  return -1;
}

int StringList::indexOfName(std::string_view name) const {
  for (int i = 0; i < count(); ++i) {
    const std::string& t = items_[i].text;
    auto p = t.find(nameValueSeparator_);
    if (p != std::string::npos && compareStrings(std::string_view(t).substr(0, p), name) == 0) return i;
  }
  return -1;
}

int StringList::indexOfObject(const void* obj) const {
  for (int i = 0; i < count(); ++i)
    if (items_[i].object == obj) return i;
  return -1;
}

void StringList::setSorted(bool on) {
  if (on == sorted_) return;
  if (on) sort();
  sorted_ = on;
}

void StringList::setCaseSensitive(bool on) {
  if (on == caseSensitive_) return;
  caseSensitive_ = on;
  if (sorted_) sort();
}

void StringList::sort() {
  changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return compareStrings(a.text, b.text) < 0; });
  changed();
}

void StringList::customSort(const std::function<int(const StringList&, int, int)>& compare) {
  // The comparer addresses items by index, so sort a permutation and apply it.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  changing();
  std::vector<Item> sortedItems;
  sortedItems.reserve(items_.size());
  for (int i : order) sortedItems.push_back(std::move(items_[i]));
  items_ = std::move(sortedItems);
  changed();
}

std::string StringList::names(int i) const {
  const std::string& t = strings(i);
  auto p = t.find(nameValueSeparator_);
  return p == std::string::npos ? std::string() : t.substr(0, p);
}

std::string StringList::values(std::string_view name) const {
  int i = indexOfName(name);
  return i < 0 ? std::string() : valueFromIndex(i);
}

std::string StringList::valueFromIndex(int i) const {
  const std::string& t = strings(i);
  auto p = t.find(nameValueSeparator_);
  return p == std::string::npos ? std::string() : t.substr(p + 1);
}

void StringList::setValue(std::string_view name, const std::string& value) {
  int i = indexOfName(name);
  if (value.empty()) {
    if (i >= 0) remove(i);
    return;
  }
  std::string item = std::string(name) + nameValueSeparator_ + value;
  if (i < 0) {
    add(item);
  } else {
    changing();
    items_[i].text = item;
    changed();
  }
}

void StringList::setValueFromIndex(int i, const std::string& value) {
  if (value.empty()) {
    remove(i);
    return;
  }
  std::string item = names(i) + nameValueSeparator_ + value;
  changing();
  items_[i].text = item;
  changed();
}

std::string StringList::text() const {
  std::string r;
  for (const auto& it : items_) {
    r += it.text;
    r += "\r\n";
  }
  return r;
}

void StringList::setText(std::string_view text) {
  beginUpdate();
  clear();
  std::size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      add(std::string(text.substr(start, i - start)));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) add(std::string(text.substr(start)));
  endUpdate();
}

std::string StringList::delimitedText() const {
  if (count() == 1 && items_[0].text.empty()) return std::string(2, quoteChar_);
  std::string r;
  for (int i = 0; i < count(); ++i) {
    const std::string& s = items_[i].text;
    bool quote = false;
    for (char c : s) {
      unsigned char u = static_cast<unsigned char>(c);
      if (c == quoteChar_ || c == delimiter_ || u == 0 || (!strictDelimiter_ && u <= ' ')) quote = true;
    }
    if (i > 0) r.push_back(delimiter_);
    r += quote ? quotedStr(s, quoteChar_) : s;
  }
  return r;
}

void StringList::setDelimitedText(std::string_view text) {
  beginUpdate();
  clear();
  auto blank = [&](char c) { return !strictDelimiter_ && static_cast<unsigned char>(c) <= ' ' && c != 0; };
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  while (i < text.size()) {
    std::string item;
    if (text[i] == quoteChar_) {
      ++i;
      while (i < text.size()) {
        if (text[i] == quoteChar_) {
          if (i + 1 < text.size() && text[i + 1] == quoteChar_) {
            item.push_back(quoteChar_);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item.push_back(text[i++]);
      }
      // Anything glued to the closing quote belongs to the same item.
      while (i < text.size() && text[i] != delimiter_ && !blank(text[i])) item.push_back(text[i++]);
    } else {
      while (i < text.size() && text[i] != delimiter_ && !blank(text[i])) item.push_back(text[i++]);
    }
    add(item);
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && text[i] == delimiter_) {
      ++i;
      if (i == text.size()) add(std::string());
      while (i < text.size() && blank(text[i])) ++i;
    }
  }
  endUpdate();
}

std::string StringList::commaText() const {
  StringList copy;
  copy.items_ = items_;
  copy.delimiter_ = ',';
  copy.quoteChar_ = '"';
  copy.strictDelimiter_ = strictDelimiter_;
  std::string r = copy.delimitedText();
  for (auto& it : copy.items_) it.object = nullptr;
  return r;
}

void StringList::setCommaText(std::string_view text) {
  char d = delimiter_, q = quoteChar_;
  delimiter_ = ',';
  quoteChar_ = '"';
  setDelimitedText(text);
  delimiter_ = d;
  quoteChar_ = q;
}

void StringList::loadFromFile(std::string_view path) { setText(readTextFile(path)); }

void StringList::saveToFile(std::string_view path, Encoding encoding) const {
  writeTextFile(path, text(), encoding, "\r\n");
}

void StringList::beginUpdate() {
  if (updateCount_++ == 0) changing();
}

void StringList::endUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) changed();
}

void StringList::changed() {
  if (updateCount_ == 0) onChange(this);
}

void StringList::changing() {
  if (updateCount_ == 0) onChanging(this);
}

std::vector<std::string> StringList::toVector() const {
  std::vector<std::string> r;
  r.reserve(items_.size());
  for (const auto& it : items_) r.push_back(it.text);
  return r;
}

void StringList::assign(const Persistent* src) {
  if (auto* other = dynamic_cast<const StringList*>(src)) {
    if (other == this) return;
    beginUpdate();
    clear();
    nameValueSeparator_ = other->nameValueSeparator_;
    delimiter_ = other->delimiter_;
    quoteChar_ = other->quoteChar_;
    strictDelimiter_ = other->strictDelimiter_;
    for (const auto& it : other->items_) addObject(it.text, it.object);
    endUpdate();
    return;
  }
  Persistent::assign(src);
}

void StringList::assignTo(Persistent* dest) const { Persistent::assignTo(dest); }

}  // namespace pf::rtl
