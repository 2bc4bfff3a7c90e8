#pragma once
// Errors of the data layer: the password redaction that every trace or error line carrying an SQL text goes
// through, and the application's exception handler that turns an uncaught exception into one trace line and one
// error box (Oracle and PostgreSQL error texts mapped to texts a user understands).
//
// RedactSqlSecrets is defined inline here on purpose: the message stack and any other unit below the data layer
// can include this header and use it without linking kvz_data.

#include <cctype>
#include <exception>
#include <string>
#include <string_view>

namespace kvz_redact_detail {

inline bool IsIdentChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

inline bool MatchWordAt(std::string_view s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  if (i > 0 && IsIdentChar(s[i - 1])) return false;
  const std::size_t end = i + word.size();
  return end >= s.size() || !IsIdentChar(s[end]);
}

inline std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// End (one past the closing quote) of the quoted literal that opens at s[i]; doubled quotes stay inside.
inline std::size_t LiteralEnd(std::string_view s, std::size_t i) {
  const char q = s[i];
  std::size_t k = i + 1;
  while (k < s.size()) {
    if (s[k] == q) {
      if (k + 1 < s.size() && s[k + 1] == q) {
        k += 2;
        continue;
      }
      return k + 1;
    }
    ++k;
  }
  return s.size();
}

// Appends the secret at s[i] in masked form and returns the position after it: a quoted literal keeps its
// quotes, a bare word (Oracle accepts IDENTIFIED BY word) becomes the mask alone.
inline std::size_t MaskSecretAt(std::string_view s, std::size_t i, std::string& out) {
  if (i >= s.size()) return i;
  if (s[i] == '\'' || s[i] == '"') {
    out += s[i];
    out += "*****";
    out += s[i];
    return LiteralEnd(s, i);
  }
  std::size_t k = i;
  while (k < s.size() && !std::isspace(static_cast<unsigned char>(s[k])) && s[k] != ';' && s[k] != ')' &&
         s[k] != ',')
    ++k;
  if (k > i) out += "*****";
  return k;
}

}  // namespace kvz_redact_detail

// The text with every password it carries masked as *****: the literal after PASSWORD ('...' or "..."), the
// literal or word after IDENTIFIED BY, and every quoted argument of the administration password procedure
// SET_KVZ_USERS_ADMIN_PASS(...). Quoted literals elsewhere are copied unchanged (a PASSWORD inside them is no
// keyword). Letters of the keywords in any case. The statement sent to a server is never this text.
inline std::string RedactSqlSecrets(std::string_view s) {
  using namespace kvz_redact_detail;
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const std::size_t e = LiteralEnd(s, i);
      out.append(s.substr(i, e - i));
      i = e;
      continue;
    }
    if (MatchWordAt(s, i, "PASSWORD")) {
      const std::size_t k = SkipBlanks(s, i + 8);
      out.append(s.substr(i, k - i));
      i = k;
      if (i < s.size() && (s[i] == '\'' || s[i] == '"')) i = MaskSecretAt(s, i, out);
      continue;
    }
    if (MatchWordAt(s, i, "IDENTIFIED")) {
      std::size_t k = SkipBlanks(s, i + 10);
      if (MatchWordAt(s, k, "BY")) {
        k = SkipBlanks(s, k + 2);
        out.append(s.substr(i, k - i));
        i = MaskSecretAt(s, k, out);
        continue;
      }
    }
    if (MatchWordAt(s, i, "SET_KVZ_USERS_ADMIN_PASS")) {
      std::size_t k = SkipBlanks(s, i + 24);
      out.append(s.substr(i, k - i));
      i = k;
      if (i < s.size() && s[i] == '(') {
        out += '(';
        ++i;
        int depth = 1;
        while (i < s.size() && depth > 0) {
          if (s[i] == '\'' || s[i] == '"') {
            i = MaskSecretAt(s, i, out);
            continue;
          }
          if (s[i] == '(') ++depth;
          if (s[i] == ')') --depth;
          out += s[i++];
        }
      }
      continue;
    }
    if (IsIdentChar(c)) {  // copy a whole word so a keyword is only ever matched at a word start
      std::size_t k = i;
      while (k < s.size() && IsIdentChar(s[k])) ++k;
      out.append(s.substr(i, k - i));
      i = k;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// Set by the document tables while they post a document; read and cleared by the handler to word a lock
// conflict, and cleared by the posting code on every way out of its post.
extern bool g_PostInProgress;

// The application's exception handler: one instance for the run, assigned to the application's exception event
// by the user interface at start-up (the data layer does not depend on it).
class TKalvGlobalException {
public:
  // Traces the exception, maps its text and shows it in an error box captioned "Eroare".
  void OnException(void* Sender, const std::exception& E);

  // The preparation step: the trace line, the platform tags removed, Oracle errors rewritten (text not parsable
  // as an Oracle error: the message as it came).
  std::string PrepareMessage(const std::exception& E);
  // The mapping of a prepared text to the text the user sees.
  static std::string MapMessage(const std::string& M);
  // Preparation, line feeds made carriage returns, mapping: the box text for an exception.
  std::string BoxText(const std::exception& E);

private:
  const std::exception* FExcept = nullptr;
  std::string FMessage;
};

// The one instance (created at start by InitDataLayer, freed by DoneDataLayer).
extern TKalvGlobalException* g_KalvGlobalException;

// Sets g_PostInProgress for the life of a document post and clears it on every way out, so a later, unrelated
// lock conflict is not worded as a failed post.
class TPostInProgressGuard {
public:
  TPostInProgressGuard() { g_PostInProgress = true; }
  ~TPostInProgressGuard() { g_PostInProgress = false; }
  TPostInProgressGuard(const TPostInProgressGuard&) = delete;
  TPostInProgressGuard& operator=(const TPostInProgressGuard&) = delete;
};
