#pragma once
// Number texts exchanged with servers: always with a point, whatever locale the process runs in
// (the C library's printf and strtod follow LC_NUMERIC, which a desktop process sets).
#include <charconv>
#include <cmath>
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

} // namespace pf::db::detail
