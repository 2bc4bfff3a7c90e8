#pragma once
// Number texts exchanged with servers: always with a point, whatever locale the process runs in
// (the C library's printf and strtod follow LC_NUMERIC, which a desktop process sets).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace pf::db::detail {

inline std::string floatToText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The leading number of the text (0 when there is none).
inline double textToFloat(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '+')) t.remove_prefix(1);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The whole text as a plain integer (digits with an optional minus); false for anything else.
inline bool exactInt(std::string_view t, std::int64_t& v) {
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A flag as servers print it ("1", "t" or "true" is set).
inline bool flagText(std::string_view t) { return t == "1" || t == "t" || t == "true"; }

// Fixed-length text without the blanks that pad it.
inline std::string_view withoutPadding(std::string_view t) {
    const std::size_t end = t.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : t.substr(0, end + 1);
}

} // namespace pf::db::detail
