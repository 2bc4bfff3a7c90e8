#pragma once
// A sequence of row ids that costs nothing while it is 0, 1, ..., n-1 (rows in the order they were added):
// only a count is kept until something else is stored.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace pf::db::detail {

class RowOrder {
public:
  RowOrder() = default;
  RowOrder(const RowOrder& o) : listed_(o.listed_), count_(o.count_), rows_(o.rows_), version_(nextVersion()) {}
  RowOrder& operator=(const RowOrder& o) {
    listed_ = o.listed_;
    count_ = o.count_;
    rows_ = o.rows_;
    version_ = nextVersion();
    stale_ = false;
    return *this;
  }
  // Changes whenever the sequence may have changed (never repeats): what was derived from it is stale then.
  std::uint64_t version() const {
    if (stale_) {
      version_ = nextVersion();
      stale_ = false;
    }
    return version_;
  }
  std::size_t size() const { return listed_ ? rows_.size() : count_; }
  bool empty() const { return size() == 0; }
  std::uint32_t operator[](std::size_t i) const { return listed_ ? rows_[i] : static_cast<std::uint32_t>(i); }
  void push_back(std::uint32_t row) { insert(size(), row); }
  void insert(std::size_t pos, std::uint32_t row);
  void eraseAt(std::size_t pos);
  // Removes the id wherever it is.
  void remove(std::uint32_t row);
  int indexOf(std::uint32_t row) const;
  void clear();
  void reserve(std::size_t n) {
    if (listed_) rows_.reserve(n);
  }
  std::vector<std::uint32_t> toVector() const;
  // The ids as a list to rearrange (kept as a list from then on).
  std::vector<std::uint32_t>& list();

  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::uint32_t;
    const_iterator() = default;
    const_iterator(const RowOrder* o, std::ptrdiff_t i) : o_(o), i_(i) {}
    std::uint32_t operator*() const { return (*o_)[static_cast<std::size_t>(i_)]; }
    std::uint32_t operator[](std::ptrdiff_t n) const { return (*o_)[static_cast<std::size_t>(i_ + n)]; }
    const_iterator& operator++() { ++i_; return *this; }
    const_iterator operator++(int) { auto t = *this; ++i_; return t; }
    const_iterator& operator--() { --i_; return *this; }
    const_iterator operator--(int) { auto t = *this; --i_; return t; }
    const_iterator& operator+=(std::ptrdiff_t n) { i_ += n; return *this; }
    const_iterator& operator-=(std::ptrdiff_t n) { i_ -= n; return *this; }
    friend const_iterator operator+(const_iterator a, std::ptrdiff_t n) { return a += n; }
    friend const_iterator operator+(std::ptrdiff_t n, const_iterator a) { return a += n; }
    friend const_iterator operator-(const_iterator a, std::ptrdiff_t n) { return a -= n; }
    friend std::ptrdiff_t operator-(const const_iterator& a, const const_iterator& b) { return a.i_ - b.i_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

  private:
    const RowOrder* o_ = nullptr;
    std::ptrdiff_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, static_cast<std::ptrdiff_t>(size())}; }

private:
  static std::uint64_t nextVersion();
  // A new version is drawn when it is next asked for: a million appends draw one.
  void changed() { stale_ = true; }
  bool listed_ = false;
  std::uint32_t count_ = 0;
  std::vector<std::uint32_t> rows_;
  mutable std::uint64_t version_ = nextVersion();
  mutable bool stale_ = false;
};

}  // namespace pf::db::detail
