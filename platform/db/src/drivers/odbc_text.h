#pragma once
// Small text helpers shared by the ODBC drivers (generic and Oracle).
#include <cctype>
#include <charconv>
#include <string>

#include "../text_case.h"
#include "pf/db/driver.h"

namespace pf::db::odbc_text {

using text_case::lower;
using text_case::upper;

// A value for an ODBC connection string: braced when it carries a separator or a brace.
inline std::string attributeValue(const std::string& v) {
    if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' '))) return v;
    std::string out = "{";
    for (char c : v) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

// The message without the "[vendor][component]" prefixes that driver managers and drivers put in front.
inline std::string withoutVendorPrefixes(std::string m) {
    while (!m.empty() && m.front() == '[') {
        std::size_t close = m.find(']');
        if (close == std::string::npos) break;
        m.erase(0, close + 1);
    }
    std::size_t b = 0;
    while (b < m.size() && std::isspace(static_cast<unsigned char>(m[b]))) ++b;
    return m.substr(b);
}

// A catalogue cell as text ("" for NULL) and as a number (0 for NULL or no number).
inline std::string cellText(const Cell& c) { return c ? *c : std::string(); }

inline int cellInteger(const Cell& c) {
    if (!c) return 0;
    int v = 0;
    std::from_chars(c->data(), c->data() + c->size(), v);
    return v;
}

} // namespace pf::db::odbc_text
