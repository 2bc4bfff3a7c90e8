#pragma once
// Geometry and the small value types shared by every module.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pf::rtl {

// Raw bytes (file contents, binary resources, blobs).
using Bytes = std::vector<std::uint8_t>;

// Tag values and "object reference as number" are pointer-sized.
using Tag = std::intptr_t;

struct Point {
  int x = 0;
  int y = 0;
  constexpr Point() = default;
  constexpr Point(int px, int py) : x(px), y(py) {}
  friend constexpr bool operator==(const Point&, const Point&) = default;
  constexpr Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  int cx = 0;
  int cy = 0;
  constexpr Size() = default;
  constexpr Size(int w, int h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Half-open rectangle: covers x in [left, right) and y in [top, bottom).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr Rect() = default;
  constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr Rect(Point topLeft, Point bottomRight)
      : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y) {}
  static constexpr Rect fromBounds(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr Size size() const { return {width(), height()}; }
  constexpr Point topLeft() const { return {left, top}; }
  constexpr Point bottomRight() const { return {right, bottom}; }
  constexpr Point center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  constexpr bool contains(const Rect& r) const {
    return !r.isEmpty() && r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  constexpr bool intersects(const Rect& r) const { return !intersect(r).isEmpty(); }

  // Common part; an empty rectangle (all zero) when they do not overlap.
  constexpr Rect intersect(const Rect& r) const {
    Rect x{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom)};
    return x.isEmpty() ? Rect{} : x;
  }
  // Smallest rectangle holding both; empty operands are ignored.
  constexpr Rect unite(const Rect& r) const {
    if (r.isEmpty()) return *this;
    if (isEmpty()) return r;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
  }
  constexpr Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  constexpr Rect inflate(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
  constexpr void offsetBy(int dx, int dy) { *this = offset(dx, dy); }
  constexpr void inflateBy(int dx, int dy) { *this = inflate(dx, dy); }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace pf::rtl
