#pragma once
// ASCII case folding of names (fields, parameters, routines, drivers): one definition for every unit of the library,
// so units that fold names mean the same by it, and units compiled together see one function, not several.
#include <cctype>
#include <cstddef>
#include <string>

namespace pf::db::text_case {

inline std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace pf::db::text_case
