/*
 * Finds named parameters such as :id in SQL text and replaces them with the markers a driver
 * wants. parseSqlParams walks the text once from left to right, jumps over quoted text, comments
 * and dollar-quoted bodies, and records each distinct name plus one reference per occurrence.
 * substituteSqlParams then rebuilds the text from those references, so it must get the same text
 * that was parsed. An unterminated quote or block comment runs to the end of the text, and nothing
 * in it counts as a parameter.
 */
#include "pf/db/params.h"

#include <cctype>

namespace pf::db {
namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Ignores case, so :Id and :ID are one parameter with one index.
bool sameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// End (one past) of a quoted run that starts at `open`; doubled quotes stay inside.
std::size_t skipQuoted(std::string_view s, std::size_t open, char quote, bool backslashEscapes) {
    std::size_t i = open + 1;
    while (i < s.size()) {
        // An escaped quote must not close the run, so the backslash and the character after it are
        // passed together. That can step past the end, which the loop test catches.
        if (backslashEscapes && s[i] == '\\') {
            i += 2;
            continue;
        }
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

// Oracle alternative quoting q'X...X' with the closing partner of X.
std::size_t skipQQuote(std::string_view s, std::size_t quotePos) {
    if (quotePos + 1 >= s.size()) return s.size();
    char open = s[quotePos + 1];
    char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
    // A quote alone does not end the text: in q'[it's]' only the final ]' does.
    for (std::size_t i = quotePos + 2; i + 1 < s.size(); ++i)
        if (s[i] == close && s[i + 1] == '\'') return i + 2;
    return s.size();
}

// A dollar-quote opener "$tag$" at i (tag empty or an identifier not starting with a digit).
std::size_t dollarTagLength(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    // A digit rules out a tag, so $1 gives 0 and is left as ordinary text.
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) return 0;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
    if (j < s.size() && s[j] == '$') return j - i + 1;
    return 0;
}

bool identifierCharBefore(std::string_view s, std::size_t i) {
    return i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_' || s[i - 1] == '$');
}

} // namespace

ParsedSql parseSqlParams(std::string_view s) {
    ParsedSql out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'') {
            // The prefix letter counts only when it stands alone; a longer word that merely ends
            // in e or q changes nothing.
            bool escapes = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && !identifierCharBefore(s, i - 1);
            bool qQuote = i > 0 && (s[i - 1] == 'q' || s[i - 1] == 'Q') && !identifierCharBefore(s, i - 1);
            i = qQuote ? skipQQuote(s, i) : skipQuoted(s, i, '\'', escapes);
        } else if (c == '"') {
            i = skipQuoted(s, i, '"', false);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            std::size_t nl = s.find('\n', i);
            i = nl == std::string_view::npos ? s.size() : nl + 1;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '$' && !identifierCharBefore(s, i)) {
            std::size_t tagLen = dollarTagLength(s, i);
            if (tagLen == 0) {
                ++i;
                continue;
            }
            std::string_view tag = s.substr(i, tagLen);
            std::size_t end = s.find(tag, i + tagLen);
            i = end == std::string_view::npos ? s.size() : end + tagLen;
        } else if (c == ':') {
            // Both characters are passed at once; otherwise the second colon of ::int would start
            // a parameter named int.
            if (i + 1 < s.size() && (s[i + 1] == ':' || s[i + 1] == '=')) {
                i += 2; // "::type" cast or ":=" assignment
                continue;
            }
            if (i + 1 < s.size() && isNameStart(s[i + 1])) {
                std::size_t j = i + 2;
                while (j < s.size() && isNameChar(s[j])) ++j;
                std::string_view name = s.substr(i + 1, j - i - 1);
                int index = -1;
                for (std::size_t k = 0; k < out.names.size(); ++k)
                    if (sameName(out.names[k], name)) index = static_cast<int>(k);
                if (index < 0) {
                    index = static_cast<int>(out.names.size());
                    out.names.emplace_back(name);
                }
                // The length includes the colon. For "a=:x and b=:X" the only name is x, with
                // references {2, 2, 0} and {11, 2, 0}.
                out.refs.push_back({i, j - i, index});
                i = j;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return out;
}

std::string substituteSqlParams(std::string_view sql, const ParsedSql& parsed,
                                const std::function<std::string(int, const std::string&)>& marker) {
    std::string out;
    out.reserve(sql.size() + parsed.refs.size() * 2);
    std::size_t at = 0;
    for (const auto& ref : parsed.refs) {
        // The text between two references is copied unchanged. This needs references in ascending
        // order without overlap, as parseSqlParams produces them.
        out.append(sql.substr(at, ref.offset - at));
        out += marker(ref.index, parsed.names[static_cast<std::size_t>(ref.index)]);
        at = ref.offset + ref.length;
    }
    out.append(sql.substr(at));
    return out;
}

} // namespace pf::db
