#include "services/KalvSqlText.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "services/KalvCtrl32Global.h"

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

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool IsNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalpha(u) || c == '_';
}

// PostgreSQL names go on with digits and "$", Oracle's also with "#".
bool IsNameChar(char c, TSqlDialect d) {
  return IsNameStart(c) || IsDigit(c) || c == '$' || (c == '#' && d == TSqlDialect::Oracle);
}

TSqlToken Token(TSqlTokenKind Kind, std::size_t Begin, std::size_t End) {
  TSqlToken T;
  T.Kind = Kind;
  T.Begin = T.BodyBegin = Begin;
  T.End = T.BodyEnd = End;
  return T;
}

// A run whose body starts at Body and ends before the first Close, which the token takes; unclosed, it runs to the
// end of the text.
TSqlToken DelimitedRun(std::string_view s, TSqlTokenKind Kind, std::size_t Begin, std::size_t Body,
                       std::string_view Close) {
  TSqlToken T = Token(Kind, Begin, s.size());
  T.BodyBegin = Body;
  const std::size_t e = s.find(Close, Body);
  if (e == std::string_view::npos) {
    T.Closed = false;
    T.Unsure = true;
  } else {
    T.BodyEnd = e;
    T.End = e + Close.size();
  }
  return T;
}

// A quoted run opening with the quote q at s[Quote] (after a prefix from Begin), its own quote written doubled
// (or, with Backslash, also as \q).
TSqlToken QuotedRun(std::string_view s, TSqlTokenKind Kind, std::size_t Begin, std::size_t Quote, char q,
                    TSqlQuoting Quoting, bool BackslashUnsure) {
  TSqlToken T = Token(Kind, Begin, s.size());
  T.BodyBegin = Quote + 1;
  T.Quoting = Quoting;
  for (std::size_t k = Quote + 1; k < s.size(); ++k) {
    if (s[k] == '\\' && Quoting == TSqlQuoting::Backslash) {
      ++k;
    } else if (s[k] == '\\' && BackslashUnsure) {
      T.Unsure = true;
    } else if (s[k] == q) {
      if (k + 1 < s.size() && s[k + 1] == q && Quoting != TSqlQuoting::None) {
        ++k;
        continue;
      }
      T.BodyEnd = k;
      T.End = k + 1;
      return T;
    }
  }
  T.BodyEnd = s.size();
  T.Closed = false;
  T.Unsure = true;
  return T;
}

TSqlToken LineComment(std::string_view s, std::size_t i) {
  const std::size_t e = s.find_first_of("\r\n", i);
  TSqlToken T = Token(TSqlTokenKind::Comment, i, e == std::string_view::npos ? s.size() : e);
  T.BodyBegin = i + 2;
  return T;
}

TSqlToken NestingComment(std::string_view s, std::size_t i) {
  TSqlToken T = Token(TSqlTokenKind::Comment, i, s.size());
  T.BodyBegin = i + 2;
  int Depth = 0;
  for (std::size_t k = i; k + 1 < s.size(); ++k) {
    if (s[k] == '/' && s[k + 1] == '*') {
      ++Depth;
      ++k;
    } else if (s[k] == '*' && s[k + 1] == '/') {
      if (--Depth == 0) {
        T.BodyEnd = k;
        T.End = k + 2;
        return T;
      }
      ++k;
    }
  }
  T.Closed = false;
  T.Unsure = true;
  return T;
}

// digits [. digits] [e [+-] digits], and Oracle's f/d suffix; a name character or a "." right after it is unsure.
TSqlToken NumberAt(std::string_view s, std::size_t i, TSqlDialect d) {
  std::size_t k = i;
  while (k < s.size() && IsDigit(s[k])) ++k;
  if (k < s.size() && s[k] == '.')
    for (++k; k < s.size() && IsDigit(s[k]);) ++k;
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && IsDigit(s[e])) {
      while (e < s.size() && IsDigit(s[e])) ++e;
      k = e;
    }
  }
  if (d == TSqlDialect::Oracle && k < s.size() && std::string_view("fFdD").find(s[k]) != std::string_view::npos) ++k;
  TSqlToken T = Token(TSqlTokenKind::Number, i, k);
  T.Unsure = k < s.size() && (IsNameChar(s[k], d) || s[k] == '.');
  return T;
}

// Length of a "$tag$" opener at s[i] ("$$" or "$name$"), 0 when none opens there.
std::size_t DollarTagLength(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  if (j < s.size() && s[j] != '$') {
    if (!IsNameStart(s[j])) return 0;
    while (j < s.size() && s[j] != '$' && IsNameChar(s[j], TSqlDialect::PostgreSql)) ++j;
  }
  return j < s.size() && s[j] == '$' ? j - i + 1 : 0;
}

TSqlToken PostgreSqlToken(std::string_view s, std::size_t i) {
  const auto At = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
  const char c = s[i];
  const char u = Up(c);
  if (c == '\'') return QuotedRun(s, TSqlTokenKind::Literal, i, i, '\'', TSqlQuoting::Doubled, true);
  if (c == '"') return QuotedRun(s, TSqlTokenKind::QuotedName, i, i, '"', TSqlQuoting::Doubled, false);
  if (u == 'E' && At(i + 1) == '\'')
    return QuotedRun(s, TSqlTokenKind::Literal, i, i + 1, '\'', TSqlQuoting::Backslash, false);
  if ((u == 'B' || u == 'X' || u == 'N') && At(i + 1) == '\'')
    return QuotedRun(s, TSqlTokenKind::Literal, i, i + 1, '\'', TSqlQuoting::Doubled, true);
  if (u == 'U' && At(i + 1) == '&' && At(i + 2) == '\'')
    return QuotedRun(s, TSqlTokenKind::Literal, i, i + 2, '\'', TSqlQuoting::Doubled, true);
  if (u == 'U' && At(i + 1) == '&' && At(i + 2) == '"')
    return QuotedRun(s, TSqlTokenKind::QuotedName, i, i + 2, '"', TSqlQuoting::Doubled, false);
  if (c == '$') {
    if (IsDigit(At(i + 1))) {
      std::size_t k = i + 1;
      while (k < s.size() && IsDigit(s[k])) ++k;
      TSqlToken T = Token(TSqlTokenKind::Parameter, i, k);
      T.Unsure = k < s.size() && IsNameChar(s[k], TSqlDialect::PostgreSql);
      return T;
    }
    if (const std::size_t Tag = DollarTagLength(s, i)) {
      TSqlToken T = DelimitedRun(s, TSqlTokenKind::Literal, i, i + Tag, s.substr(i, Tag));
      T.Quoting = TSqlQuoting::None;
      return T;
    }
    TSqlToken T = Token(TSqlTokenKind::Symbol, i, i + 1);
    T.Unsure = true;
    return T;
  }
  if (c == '/' && At(i + 1) == '*') return NestingComment(s, i);
  return Token(TSqlTokenKind::Symbol, i, i + 1);
}

// The byte length of the UTF-8 character s[i] leads (an Oracle q-quote may take any character as its delimiter).
std::size_t CharLength(std::string_view s, std::size_t i) {
  const unsigned char u = static_cast<unsigned char>(s[i]);
  const std::size_t n = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
  return std::min(n, s.size() - i);
}

TSqlToken OracleQQuote(std::string_view s, std::size_t Begin, std::size_t Quote) {
  const std::size_t d = Quote + 1;
  if (d >= s.size()) return DelimitedRun(s, TSqlTokenKind::Literal, Begin, s.size(), "'");
  const std::size_t n = CharLength(s, d);
  std::string Close(s.substr(d, n));
  const std::size_t Pair = std::string_view("[({<").find(s[d]);
  if (Pair != std::string_view::npos) Close = std::string(1, "])}>"[Pair]);
  Close += '\'';
  TSqlToken T = DelimitedRun(s, TSqlTokenKind::Literal, Begin, d + n, Close);
  T.Quoting = TSqlQuoting::None;
  if (IsBlank(s[d])) T.Unsure = true;
  return T;
}

TSqlToken OracleToken(std::string_view s, std::size_t i) {
  const auto At = [&](std::size_t k) { return k < s.size() ? s[k] : '\0'; };
  const char c = s[i];
  const std::size_t q = Up(c) == 'N' && Up(At(i + 1)) == 'Q' ? i + 1 : i;
  if (Up(s[q]) == 'Q' && At(q + 1) == '\'') return OracleQQuote(s, i, q + 1);
  if (c == '\'') return QuotedRun(s, TSqlTokenKind::Literal, i, i, '\'', TSqlQuoting::Doubled, false);
  if (Up(c) == 'N' && At(i + 1) == '\'')
    return QuotedRun(s, TSqlTokenKind::Literal, i, i + 1, '\'', TSqlQuoting::Doubled, false);
  if (c == '"') {
    // A name holds no quote on Oracle: a doubled one is read as PostgreSQL does, to the name's end, but the server
    // may read two names there.
    TSqlToken T = QuotedRun(s, TSqlTokenKind::QuotedName, i, i, '"', TSqlQuoting::Doubled, false);
    if (s.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin).find("\"\"") != std::string_view::npos) T.Unsure = true;
    return T;
  }
  if (c == '/' && At(i + 1) == '*') return DelimitedRun(s, TSqlTokenKind::Comment, i, i + 2, "*/");
  return Token(TSqlTokenKind::Symbol, i, i + 1);
}

TSqlToken ReadToken(std::string_view s, std::size_t i, TSqlDialect d) {
  const char c = s[i];
  if (IsBlank(c)) {
    std::size_t k = i;
    while (k < s.size() && IsBlank(s[k])) ++k;
    return Token(TSqlTokenKind::Blank, i, k);
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') return LineComment(s, i);
  const TSqlToken T = d == TSqlDialect::PostgreSql ? PostgreSqlToken(s, i) : OracleToken(s, i);
  if (T.Kind != TSqlTokenKind::Symbol || T.Unsure) return T;
  if (IsNameStart(c)) {
    std::size_t k = i;
    while (k < s.size() && IsNameChar(s[k], d)) ++k;
    return Token(TSqlTokenKind::Word, i, k);
  }
  if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) return NumberAt(s, i, d);
  return T;
}

bool IsQuotedRun(const TSqlToken& T) {
  return T.Kind == TSqlTokenKind::Literal || T.Kind == TSqlTokenKind::QuotedName;
}

// How a quoted run that never closed would have closed, from its opening.
std::string ExpectedClosing(std::string_view Opening) {
  if (Opening.empty()) return {};
  if (Opening.front() == '$') return std::string(Opening);
  const std::size_t q = Opening.find_first_of("'\"");
  if (q == std::string_view::npos || q + 1 == Opening.size()) return std::string(1, Opening.back());
  const std::string_view d = Opening.substr(q + 1);  // a q-quote's delimiter
  const std::size_t Pair = d.size() == 1 ? std::string_view("[({<").find(d[0]) : std::string_view::npos;
  return (Pair == std::string_view::npos ? std::string(d) : std::string(1, "])}>"[Pair])) + "'";
}

// The token at s[i] in the reading of the server in use.
TSqlToken TokenAt(std::string_view s, std::size_t i) { return ReadToken(s, i, CurrentSqlDialect()); }

// Masks the secret at s[i]: a literal keeps its quotes, a bare word becomes the mask alone; returns the end.
std::size_t MaskSecretAt(std::string_view s, std::size_t i, std::string& out, bool ToSemicolon = false) {
  if (i >= s.size()) return i;
  if (const TSqlToken T = TokenAt(s, i); IsQuotedRun(T)) {
    const std::string_view Opening = s.substr(T.Begin, T.BodyBegin - T.Begin);
    out.append(Opening);
    out += "*****";
    if (T.Closed) out.append(s.substr(T.BodyEnd, T.End - T.BodyEnd));
    else out += ExpectedClosing(Opening);
    return T.End;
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

// The text of a closed literal as the server reads it, and how to quote a text again the same way; false for what
// is no literal or never closes. Plain '...' has its quotes doubled, E'...' escapes with backslashes (only the
// quote's escapes are read: any other backslash pair stays as written, so it reads back the same), q'[...]' and
// $$...$$ quote nothing.
struct TLiteralForm {
  std::string Opening, Closing;
  TSqlQuoting Quoting = TSqlQuoting::Doubled;
};

bool ReadLiteral(std::string_view s, const TSqlToken& T, TLiteralForm& Form, std::string& Inner) {
  if (T.Kind != TSqlTokenKind::Literal || !T.Closed) return false;
  Form.Opening.assign(s.substr(T.Begin, T.BodyBegin - T.Begin));
  Form.Closing.assign(s.substr(T.BodyEnd, T.End - T.BodyEnd));
  Form.Quoting = T.Quoting;
  const std::string_view Body = s.substr(T.BodyBegin, T.BodyEnd - T.BodyBegin);
  if (T.Quoting == TSqlQuoting::None) {
    Inner.assign(Body);
    return true;
  }
  for (std::size_t k = 0; k < Body.size(); ++k) {
    if (T.Quoting == TSqlQuoting::Backslash && Body[k] == '\\' && k + 1 < Body.size()) {
      if (Body[k + 1] == '\'') Inner += '\'';
      else Inner.append(Body.substr(k, 2));
      ++k;
      continue;
    }
    Inner += Body[k];
    if (Body[k] == '\'' && k + 1 < Body.size() && Body[k + 1] == '\'') ++k;
  }
  return true;
}

void WriteLiteral(const TLiteralForm& Form, const std::string& Inner, std::string& out) {
  out += Form.Opening;
  for (char c : Inner) {
    if (c == '\'' && Form.Quoting != TSqlQuoting::None) out += Form.Quoting == TSqlQuoting::Backslash ? '\\' : '\'';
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
bool CopyLiteralRedactingStatement(std::string_view s, const TSqlToken& T, std::string& out) {
  TLiteralForm Form;
  std::string inner;
  if (!ReadLiteral(s, T, Form, inner)) return false;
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
  if (k >= s.size()) return {};
  TLiteralForm Form;
  std::string text;
  if (!ReadLiteral(s, TokenAt(s, k), Form, text)) return {};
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
  const TSqlToken Format = TokenAt(s, k);
  out.append(s.substr(i, k - i));
  if (!CopyLiteralRedactingStatement(s, Format, out)) out.append(s.substr(k, Format.End - k));
  int Argument = 0, depth = 1;
  k = Format.End;
  while (k < s.size() && depth > 0) {
    const TSqlToken T = TokenAt(s, k);
    if (T.Kind != TSqlTokenKind::Symbol) {
      const bool Secret = depth == 1 && std::find(Masked.begin(), Masked.end(), Argument) != Masked.end();
      if (Secret && T.Kind == TSqlTokenKind::Literal) MaskSecretAt(s, k, out);
      else out.append(s.substr(k, T.End - k));
      k = T.End;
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

TSqlDialect CurrentSqlDialect() { return g_PostgreSQL ? TSqlDialect::PostgreSql : TSqlDialect::Oracle; }

TSqlToken SqlTokenAt(std::string_view Text, std::size_t At, TSqlDialect Dialect) {
  if (At >= Text.size()) return Token(TSqlTokenKind::Blank, Text.size(), Text.size());
  return ReadToken(Text, At, Dialect);
}

bool SqlHasKeyword(std::string_view s, std::string_view UpperWord) {
  for (std::size_t i = 0; i < s.size();) {
    const TSqlToken T = TokenAt(s, i);
    if (T.Kind == TSqlTokenKind::Word && MatchWordAt(s, i, UpperWord)) return true;
    i = T.End;
  }
  return false;
}

std::string RedactSqlSecrets(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const TSqlToken T = TokenAt(s, i);
    if (T.Kind != TSqlTokenKind::Symbol && T.Kind != TSqlTokenKind::Word) {
      if (!CopyLiteralRedactingStatement(s, T, out)) out.append(s.substr(i, T.End - i));
      i = T.End;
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
      if (i < s.size() && IsQuotedRun(TokenAt(s, i))) i = MaskSecretAt(s, i, out);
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
          if (IsQuotedRun(TokenAt(s, i))) {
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

// The end (one past) of the quoted run a token is; npos when it never closes; its start when it is no quoted run.
std::size_t QuotedRunEnd(const TSqlToken& T) {
  if (!IsQuotedRun(T)) return T.Begin;
  return T.Closed ? T.End : std::string_view::npos;
}

TSqlFragmentFault FragmentFaultUnder(std::string_view s, TSqlDialect Dialect) {
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const TSqlToken T = ReadToken(s, i, Dialect);
    const std::size_t e = QuotedRunEnd(T);
    if (e == std::string_view::npos) return TSqlFragmentFault::OpenQuote;
    if (e > i) {
      i = e;
      continue;
    }
    if (T.Kind == TSqlTokenKind::Word || T.Kind == TSqlTokenKind::Number || T.Kind == TSqlTokenKind::Parameter) {
      // a whole name, number or parameter as the server ends it, so a prefix letter (E', q') is only ever taken at
      // a word's start, and a "$" after a parameter's digits opens a dollar quote where the server opens one
      i = std::max(T.End, i + 1);
      continue;
    }
    const char c = s[i];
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

TSqlFragmentFault SqlFragmentFault(std::string_view Fragment, TSqlDialect Dialect) {
  if (Fragment.find('\0') != std::string_view::npos) return TSqlFragmentFault::NulChar;
  return FragmentFaultUnder(Fragment, Dialect);
}

bool IsSafeSqlFragment(std::string_view Fragment, TSqlDialect Dialect) {
  return SqlFragmentFault(Fragment, Dialect) == TSqlFragmentFault::None;
}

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
