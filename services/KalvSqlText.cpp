#include "services/KalvSqlText.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool IsIdentChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool MatchWordAt(std::string_view s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (Up(s[i + k]) != word[k]) return false;
  if (i > 0 && IsIdentChar(s[i - 1])) return false;
  const std::size_t end = i + word.size();
  return end >= s.size() || !IsIdentChar(s[end]);
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The end (one past) of the quoted run opening at s[open]; npos when it never closes.
std::size_t QuotedRunClose(std::string_view s, std::size_t open, char q, bool backslash) {
  std::size_t k = open + 1;
  while (k < s.size()) {
    if (backslash && s[k] == '\\') {
      k += 2;
      continue;
    }
    if (s[k] == q) {
      if (k + 1 < s.size() && s[k + 1] == q) {
        k += 2;
        continue;
      }
      return k + 1;
    }
    ++k;
  }
  return std::string_view::npos;
}

std::size_t QuotedRunEnd(std::string_view s, std::size_t open, char q, bool backslash) {
  const std::size_t e = QuotedRunClose(s, open, q, backslash);
  return e == std::string_view::npos ? s.size() : e;
}

// Length of a "$tag$" opener at i, 0 when there is none (a tag never starts with a digit; "$1" is a parameter).
std::size_t DollarTagLength(std::string_view s, std::size_t i) {
  if (i >= s.size() || s[i] != '$') return 0;
  if (i > 0 && IsIdentChar(s[i - 1])) return 0;
  std::size_t j = i + 1;
  if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) return 0;
  while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
  return j < s.size() && s[j] == '$' ? j - i + 1 : 0;
}

bool StartsLiteral(std::string_view s, std::size_t i) {
  if (s[i] == '\'' || s[i] == '"') return true;
  if ((s[i] == 'E' || s[i] == 'e' || s[i] == 'q' || s[i] == 'Q') && i + 1 < s.size() && s[i + 1] == '\'')
    return i == 0 || !IsIdentChar(s[i - 1]);
  return false;
}

// Masks the secret at s[i]: a literal keeps its quotes, a bare word becomes the mask alone; returns the end.
std::size_t MaskSecretAt(std::string_view s, std::size_t i, std::string& out, bool ToSemicolon = false) {
  if (i >= s.size()) return i;
  if (StartsLiteral(s, i)) {
    const bool prefixed = s[i] != '\'' && s[i] != '"';
    const char q = prefixed ? '\'' : s[i];
    if (prefixed) out += s[i];
    out += q;
    out += "*****";
    out += q;
    return SqlQuotedEnd(s, i);
  }
  if (const std::size_t tag = DollarTagLength(s, i)) {
    out.append(s.substr(i, tag));
    out += "*****";
    out.append(s.substr(i, tag));
    const std::size_t close = s.find(s.substr(i, tag), i + tag);
    return close == std::string_view::npos ? s.size() : close + tag;
  }
  std::size_t k = i;
  if (ToSemicolon) {
    while (k < s.size() && s[k] != ';' && s[k] != '\n' && s[k] != '\r') ++k;
    while (k > i && s[k - 1] == ' ') --k;
  } else {
    while (k < s.size() && !std::isspace(static_cast<unsigned char>(s[k])) && s[k] != ';' && s[k] != ')' &&
           s[k] != ',')
      ++k;
  }
  if (k > i) out += "*****";
  return k;
}

bool SecretName(std::string_view w) {
  std::string u;
  for (char c : w) u += Up(c);
  return u.find("PASS") != std::string::npos || u.find("PAROLA") != std::string::npos;
}

// A word at s[i]; a secret's name followed by "=", "=>" or ":=" (parameter traces, named arguments) has its value
// masked up to the next semicolon or line end. Returns the end of what was written to out.
std::size_t CopyWordMaskingNamedSecret(std::string_view s, std::size_t i, std::string& out) {
  std::size_t k = i;
  while (k < s.size() && IsIdentChar(s[k])) ++k;
  const std::string_view word = s.substr(i, k - i);
  out.append(word);
  if (!SecretName(word)) return k;
  const std::size_t a = SkipBlanks(s, k);
  std::size_t op = 0;
  if (a < s.size() && s[a] == '=') op = (a + 1 < s.size() && s[a + 1] == '>') ? 2 : 1;
  else if (a + 1 < s.size() && s[a] == ':' && s[a + 1] == '=') op = 2;
  if (!op) return k;
  const std::size_t v = SkipBlanks(s, a + op);
  out.append(s.substr(k, v - k));
  return MaskSecretAt(s, v, out, true);
}

// The text of the literal s[i, e) as the server reads it, and how to quote a text again the same way; false for
// what is no literal or never closes. Plain '...' has its quotes doubled, E'...' escapes with backslashes (only the
// quote's escapes are read: any other backslash pair stays as written, so it reads back the same), q'[...]' quotes
// nothing.
struct TLiteralForm {
  std::string Opening, Closing;
  bool Backslash = false;
  bool DoublesQuotes = true;
};

bool ReadLiteral(std::string_view s, std::size_t i, std::size_t e, TLiteralForm& Form, std::string& Inner) {
  const char c = s[i];
  if ((c == 'q' || c == 'Q') && StartsLiteral(s, i)) {
    if (e < i + 5 || s[e - 1] != '\'') return false;
    Form.Opening = std::string(s.substr(i, 3));
    Form.Closing = std::string(s.substr(e - 2, 2));
    Form.DoublesQuotes = false;
    Inner = std::string(s.substr(i + 3, e - i - 5));
    return true;
  }
  const bool Escaped = (c == 'E' || c == 'e') && StartsLiteral(s, i);
  if (c != '\'' && !Escaped) return false;
  const std::size_t Open = Escaped ? i + 1 : i;
  if (e < Open + 2 || s[e - 1] != '\'') return false;
  Form.Opening.assign(s.substr(i, Escaped ? 2 : 1));
  Form.Closing.assign(1, '\'');
  Form.Backslash = Escaped;
  for (std::size_t k = Open + 1; k + 1 < e; ++k) {
    if (Escaped && s[k] == '\\' && k + 2 < e) {
      if (s[k + 1] == '\'') Inner += '\'';
      else Inner.append(s.substr(k, 2));
      ++k;
      continue;
    }
    Inner += s[k];
    if (s[k] == '\'' && k + 2 < e && s[k + 1] == '\'') ++k;
  }
  return true;
}

void WriteLiteral(const TLiteralForm& Form, const std::string& Inner, std::string& out) {
  out += Form.Opening;
  for (char c : Inner) {
    if (c == '\'' && Form.DoublesQuotes) out += Form.Backslash ? '\\' : '\'';
    out += c;
  }
  out += Form.Closing;
}

// A text that does not read as a statement (an apostrophe of prose before the password): the quoted run after each
// PASSWORD word masked all the same.
std::string MaskQuotedAfterPasswordWords(const std::string& t) {
  std::string out;
  std::size_t i = 0;
  while (i < t.size()) {
    if (MatchWordAt(t, i, "PASSWORD")) {
      const std::size_t k = SkipBlanks(t, i + 8);
      out.append(t, i, k - i);
      i = k;
      if (i < t.size() && t[i] == '\'') i = MaskSecretAt(t, i, out);
      continue;
    }
    out += t[i++];
  }
  return out;
}

// A literal whose text itself carries a secret (a dynamic statement run by EXECUTE, a connection string with a
// password): its text redacted as a statement, then quoted again as it was. False, with nothing written, for any
// other literal.
bool CopyLiteralRedactingStatement(std::string_view s, std::size_t i, std::size_t e, std::string& out) {
  TLiteralForm Form;
  std::string inner;
  if (!ReadLiteral(s, i, e, Form, inner)) return false;
  std::string redacted = RedactSqlSecrets(inner);
  if (redacted == inner) redacted = MaskQuotedAfterPasswordWords(inner);
  if (redacted == inner) return false;
  WriteLiteral(Form, redacted, out);
  return true;
}

// Whether the word at s[i] names a secret whose value follows "=", "=>" or ":=".
bool NamedSecretAt(std::string_view s, std::size_t i) {
  std::size_t k = i;
  while (k < s.size() && IsIdentChar(s[k])) ++k;
  if (!SecretName(s.substr(i, k - i))) return false;
  const std::size_t a = SkipBlanks(s, k);
  return a < s.size() && (s[a] == '=' || (s[a] == ':' && a + 1 < s.size() && s[a + 1] == '='));
}

// The format string of a format(...) call at s[i] ("format" then "(" then a literal): the argument numbers (1-based,
// after the format string) that its %L specifiers take, when the string carries a secret; empty otherwise.
std::vector<int> SecretFormatArguments(std::string_view s, std::size_t i, std::size_t& FormatStart) {
  std::size_t k = SkipBlanks(s, i + 6);
  if (k >= s.size() || s[k] != '(') return {};
  k = SkipBlanks(s, k + 1);
  if (k >= s.size() || !StartsLiteral(s, k) || s[k] == '"') return {};
  const std::size_t e = SqlQuotedEnd(s, k);
  TLiteralForm Form;
  std::string text;
  if (!ReadLiteral(s, k, e, Form, text)) return {};
  std::string up;
  for (char c : text) up += Up(c);
  if (up.find("PASSWORD") == std::string::npos && up.find("IDENTIFIED") == std::string::npos) return {};
  FormatStart = k;
  std::vector<int> Taken;
  int Next = 1;
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '%') continue;
    if (p + 1 < text.size() && text[p + 1] == '%') {
      ++p;
      continue;
    }
    std::size_t q = p + 1;
    int Position = 0;
    std::size_t d = q;
    while (d < text.size() && std::isdigit(static_cast<unsigned char>(text[d]))) ++d;
    if (d > q && d < text.size() && text[d] == '$') {
      Position = std::stoi(std::string(text.substr(q, d - q)));
      q = d + 1;
    }
    while (q < text.size() && (text[q] == '-' || text[q] == '*' || std::isdigit(static_cast<unsigned char>(text[q]))))
      ++q;
    if (q >= text.size()) break;
    const int Argument = Position > 0 ? Position : Next;
    Next = Argument + 1;
    if (text[q] == 'L' || text[q] == 'l') Taken.push_back(Argument);
    p = q;
  }
  return Taken;
}

// Copies a format(...) call at s[i] whose format string carries a secret, masking the literal arguments its %L
// specifiers take; returns the end of what was copied, i itself when the call is no such one.
std::size_t CopyFormatMaskingSecrets(std::string_view s, std::size_t i, std::string& out) {
  std::size_t k = 0;
  const std::vector<int> Masked = SecretFormatArguments(s, i, k);
  if (Masked.empty()) return i;
  const std::size_t e = SqlQuotedEnd(s, k);
  out.append(s.substr(i, k - i));
  if (!CopyLiteralRedactingStatement(s, k, e, out)) out.append(s.substr(k, e - k));
  int Argument = 0, depth = 1;
  k = e;
  while (k < s.size() && depth > 0) {
    const std::size_t q = SqlQuotedEnd(s, k);
    if (q > k) {
      const bool Secret = depth == 1 && std::find(Masked.begin(), Masked.end(), Argument) != Masked.end();
      if (Secret && StartsLiteral(s, k) && s[k] != '"') MaskSecretAt(s, k, out);
      else out.append(s.substr(k, q - k));
      k = q;
      continue;
    }
    if (s[k] == '(') ++depth;
    if (s[k] == ')') --depth;
    if (s[k] == ',' && depth == 1) ++Argument;
    out += s[k++];
  }
  return k;
}

}  // namespace

std::size_t SqlQuotedEnd(std::string_view s, std::size_t i) {
  if (i >= s.size()) return i;
  const char c = s[i];
  if (c == '\'') return QuotedRunEnd(s, i, '\'', false);
  if (c == '"') return QuotedRunEnd(s, i, '"', false);
  if ((c == 'E' || c == 'e') && StartsLiteral(s, i)) return QuotedRunEnd(s, i + 1, '\'', true);
  if ((c == 'q' || c == 'Q') && StartsLiteral(s, i)) {
    if (i + 2 >= s.size()) return s.size();
    const char open = s[i + 2];
    const char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
    for (std::size_t k = i + 3; k + 1 < s.size(); ++k)
      if (s[k] == close && s[k + 1] == '\'') return k + 2;
    return s.size();
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    const std::size_t nl = s.find('\n', i);
    return nl == std::string_view::npos ? s.size() : nl + 1;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    const std::size_t e = s.find("*/", i + 2);
    return e == std::string_view::npos ? s.size() : e + 2;
  }
  if (const std::size_t tag = DollarTagLength(s, i)) {
    const std::size_t close = s.find(s.substr(i, tag), i + tag);
    return close == std::string_view::npos ? s.size() : close + tag;
  }
  return i;
}

bool SqlHasKeyword(std::string_view s, std::string_view UpperWord) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t e = SqlQuotedEnd(s, i);
    if (e > i) {
      i = e;
      continue;
    }
    if (IsIdentChar(s[i])) {
      if (MatchWordAt(s, i, UpperWord)) return true;
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      continue;
    }
    ++i;
  }
  return false;
}

std::string RedactSqlSecrets(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (StartsLiteral(s, i) || (c == '-' && i + 1 < s.size() && s[i + 1] == '-') ||
        (c == '/' && i + 1 < s.size() && s[i + 1] == '*')) {
      const std::size_t e = SqlQuotedEnd(s, i);
      if (!CopyLiteralRedactingStatement(s, i, e, out)) out.append(s.substr(i, e - i));
      i = e;
      continue;
    }
    if (IsIdentChar(c) && (i == 0 || !IsIdentChar(s[i - 1])) && NamedSecretAt(s, i)) {
      i = CopyWordMaskingNamedSecret(s, i, out);
      continue;
    }
    if (MatchWordAt(s, i, "FORMAT")) {
      if (const std::size_t e = CopyFormatMaskingSecrets(s, i, out); e > i) {
        i = e;
        continue;
      }
    }
    if (MatchWordAt(s, i, "PASSWORD")) {
      const std::size_t k = SkipBlanks(s, i + 8);
      out.append(s.substr(i, k - i));
      i = k;
      if (i < s.size() && (StartsLiteral(s, i) || DollarTagLength(s, i))) i = MaskSecretAt(s, i, out);
      continue;
    }
    if (MatchWordAt(s, i, "IDENTIFIED")) {
      std::size_t k = SkipBlanks(s, i + 10);
      if (MatchWordAt(s, k, "BY")) {
        k = SkipBlanks(s, k + 2);
        if (MatchWordAt(s, k, "VALUES")) k = SkipBlanks(s, k + 6);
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
          if (StartsLiteral(s, i) || DollarTagLength(s, i)) {
            i = MaskSecretAt(s, i, out);
            continue;
          }
          if (IsIdentChar(s[i]) && (i == 0 || !IsIdentChar(s[i - 1]))) {
            i = CopyWordMaskingNamedSecret(s, i, out);
            continue;
          }
          if (s[i] == '(') ++depth;
          if (s[i] == ')') --depth;
          out += s[i++];
        }
      }
      continue;
    }
    if (IsIdentChar(c)) {  // a whole word, so a keyword is only ever matched at a word start
      i = CopyWordMaskingNamedSecret(s, i, out);
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

enum class TFragmentReading { Postgres, PostgresBackslash, Oracle, SQLite };

// The end (one past) of the quoted run opening at s[i] under one reading; i when nothing opens there. An unterminated
// run returns npos.
std::size_t FragmentQuoteEnd(std::string_view s, std::size_t i, TFragmentReading r) {
  const auto Close = [&](std::size_t open, char q, bool backslash) -> std::size_t {
    return QuotedRunClose(s, open, q, backslash);
  };
  const char c = s[i];
  const bool WordStart = i == 0 || !IsIdentChar(s[i - 1]);
  if (c == '\'') return Close(i, '\'', r == TFragmentReading::PostgresBackslash);
  if (c == '"') return Close(i, '"', false);
  switch (r) {
    case TFragmentReading::Postgres:
    case TFragmentReading::PostgresBackslash:
      if ((c == 'E' || c == 'e') && WordStart && i + 1 < s.size() && s[i + 1] == '\'') return Close(i + 1, '\'', true);
      if (c == '$' && WordStart) {
        if (const std::size_t tag = DollarTagLength(s, i)) {
          const std::size_t close = s.find(s.substr(i, tag), i + tag);
          return close == std::string_view::npos ? close : close + tag;
        }
      }
      break;
    case TFragmentReading::Oracle: {
      std::size_t q = i;
      if ((c == 'N' || c == 'n') && WordStart && i + 1 < s.size() && (s[i + 1] == 'q' || s[i + 1] == 'Q')) q = i + 1;
      if ((s[q] == 'q' || s[q] == 'Q') && (q > i || WordStart) && q + 1 < s.size() && s[q + 1] == '\'') {
        if (q + 2 >= s.size()) return std::string_view::npos;
        const char open = s[q + 2];
        const char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
        for (std::size_t k = q + 3; k + 1 < s.size(); ++k)
          if (s[k] == close && s[k + 1] == '\'') return k + 2;
        return std::string_view::npos;
      }
      break;
    }
    case TFragmentReading::SQLite:
      if (c == '`') return Close(i, '`', false);
      if (c == '[') {
        const std::size_t e = s.find(']', i + 1);
        return e == std::string_view::npos ? e : e + 1;
      }
      break;
  }
  return i;
}

TSqlFragmentFault FragmentFaultUnder(std::string_view s, TFragmentReading r) {
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t e = FragmentQuoteEnd(s, i, r);
    if (e == std::string_view::npos) return TSqlFragmentFault::OpenQuote;
    if (e > i) {
      i = e;
      continue;
    }
    const char c = s[i];
    if (IsIdentChar(c)) {
      // a whole word, so a prefix letter (E', q') is only ever taken at a word start
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      continue;
    }
    if (c == ';') return TSqlFragmentFault::Semicolon;
    if ((c == '-' || c == '/') && i + 1 < s.size() && s[i + 1] == (c == '-' ? '-' : '*'))
      return TSqlFragmentFault::Comment;
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return TSqlFragmentFault::CloseParen;
    ++i;
  }
  return depth ? TSqlFragmentFault::OpenParen : TSqlFragmentFault::None;
}

}  // namespace

TSqlFragmentFault SqlFragmentFault(std::string_view Fragment) {
  if (Fragment.find('\0') != std::string_view::npos) return TSqlFragmentFault::NulChar;
  for (TFragmentReading r : {TFragmentReading::Postgres, TFragmentReading::PostgresBackslash, TFragmentReading::Oracle,
                             TFragmentReading::SQLite})
    if (const TSqlFragmentFault f = FragmentFaultUnder(Fragment, r); f != TSqlFragmentFault::None) return f;
  return TSqlFragmentFault::None;
}

bool IsSafeSqlFragment(std::string_view Fragment) { return SqlFragmentFault(Fragment) == TSqlFragmentFault::None; }

const char* SqlFragmentFaultText(TSqlFragmentFault Fault) {
  switch (Fault) {
    case TSqlFragmentFault::None: return "";
    case TSqlFragmentFault::Semicolon: return "a statement separator (;) outside quotes";
    case TSqlFragmentFault::Comment: return "a comment outside quotes";
    case TSqlFragmentFault::OpenQuote: return "a quote that is never closed";
    case TSqlFragmentFault::CloseParen: return "a closing parenthesis without its opening one";
    case TSqlFragmentFault::OpenParen: return "an opening parenthesis that is never closed";
    case TSqlFragmentFault::NulChar: return "a NUL character";
  }
  return "";
}
