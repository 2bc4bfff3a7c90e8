#include "data/KalvUserSqlCause.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "pf/db/servererrors.h"
#include "pf/rtl/strings.h"
#include "services/KalvSqlText.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// The server's own words, per error. Each entry is one word as the server writes it (a word may carry the
// punctuation it is written with, as "read-only" or "[]"); a message shows a word of its error's list wherever it
// stands as a whole word.

// Names of types, which the server prints in the messages of several kinds.
const char* const kTypeNames =
    "integer smallint bigint numeric decimal real double precision boolean text character varying char varchar bpchar "
    "name date time timestamp timestamptz timetz with without zone interval bytea bit json jsonb jsonpath uuid xml "
    "money inet cidr macaddr oid regclass regproc regprocedure regoper regoperator regtype regrole regnamespace "
    "regconfig tsvector tsquery point line lseg box path polygon circle unknown record void anyelement anyarray "
    "int2 int4 int8 float4 float8 [] ()";

// The labels of a whole report and the caret under the statement's line.
const char* const kReportLabels = "ERROR FATAL PANIC WARNING DETAIL HINT CONTEXT LINE QUERY STATEMENT ^";

struct TServerWords {
  const char* Key;  // a SQLSTATE, "ORA-nnnnn", "SQLITE", or "" for the client library
  const char* Words;
  bool WithTypeNames = false;
};

const TServerWords kServerWords[] = {
    // data exceptions
    {"22P02",
     "invalid input syntax for type value enum malformed array literal record is not a valid binary hexadecimal "
     "digit expected left right parenthesis",
     true},
    {"22007", "invalid input syntax for type value datetime format is not recognized", true},
    {"22008", "date/time date time field value out of range for timestamp interval", true},
    {"22003", "value is out of range for type integer smallint bigint numeric field overflow", true},
    {"22012", "division by zero"},
    {"2201B",
     "invalid regular expression option brackets parentheses braces not balanced escape \\ sequence repetition "
     "count(s) quantifier operand character range class backreference number collating element trailing "
     "backslash (\\) embedded too complex [] () {}"},
    {"22023",
     "time zone not recognized unit for type invalid destination source encoding name value parameter unrecognized "
     "object",
     true},
    {"2202E", "index out of valid range array subscript"},
    {"22001", "value too long for type", true},
    {"22021", "invalid byte sequence for encoding UTF8"},
    {"22011", "negative substring length not allowed"},
    {"2201E", "cannot take logarithm of zero a negative number"},
    {"22025", "LIKE pattern must not end with escape character invalid string"},
    {"2201W", "LIMIT must not be negative"},
    {"2201X", "OFFSET must not be negative"},
    // the text as a statement
    {"42601",
     "syntax error at or near end of input unterminated quoted string identifier dollar-quoted zero-length "
     "delimited trailing junk after numeric literal invalid type name"},
    {"42703", "column does not exist record has no field"},
    {"42883", "function operator aggregate procedure does not exist", true},
    {"42P01", "relation does not exist missing FROM-clause entry for table invalid reference to"},
    {"42704",
     "type role tablespace collation language extension access method large object does not exist unrecognized "
     "configuration parameter is not a valid encoding name",
     true},
    {"42702", "column reference is ambiguous"},
    {"42725", "function operator is not unique", true},
    {"42804",
     "argument of WHERE HAVING AND OR NOT CASE WHEN JOIN/ON must be type not types cannot be matched column is but "
     "expression",
     true},
    {"42846", "cannot cast type to", true},
    {"42803",
     "aggregate functions are not allowed in WHERE JOIN conditions column must appear the GROUP BY clause or be used "
     "an function calls cannot be nested"},
    {"42P20", "window functions are not allowed in WHERE JOIN conditions"},
    {"0A000", "cannot use subquery in set-returning functions are not allowed WHERE JOIN conditions is not supported"},
    {"42P18", "could not determine data type of parameter"},
    {"42P02", "there is no parameter"},
    {"21000", "more than one row returned by a subquery used as an expression"},
    {"3D000", "database does not exist"},
    {"3F000", "schema does not exist"},
    {"42501",
     "permission denied for table schema function sequence relation view database column language type large "
     "object must be owner of superuser member role"},
    // what the read-only transaction and its limits refuse
    {"25006",
     "cannot execute in a read-only transaction INSERT UPDATE DELETE MERGE SELECT FOR SHARE NO KEY CREATE ALTER DROP "
     "TRUNCATE LOCK TABLE nextval() setval()"},
    {"57014", "canceling statement due to user request statement timeout lock"},
    {"55P03", "could not obtain lock on relation row in"},
    {"40P01", "deadlock detected"},
    {"40001", "could not serialize access due to concurrent update delete read/write dependencies among transactions"},
    {"53200", "out of memory"},
    {"54000", "requested character too large not valid for encoding"},
    {"54001", "stack depth limit exceeded"},
    {"57P01", "terminating connection due to administrator command"},
    // what the database's routines raise by their own names
    {"P0002", "query returned no rows"},
    {"P0003", "query returned more than one row"},
    {"P0004", "assertion failed"},
    {"23514", "new row for relation violates check constraint"},
    {"23505", "duplicate key value violates unique constraint"},
    {"23503", "insert or update on table violates foreign key constraint"},
    {"23502", "null value in column of relation violates not-null constraint"},
    // the client library, which names no SQLSTATE
    {"",
     "server closed the connection unexpectedly This probably means terminated abnormally before or while "
     "processing request no to could not send data receive is not open lost"},
    // Oracle
    {"ORA-01722", "invalid number"},
    {"ORA-01858", "a non-numeric character was found where numeric expected"},
    {"ORA-01861", "literal does not match format string"},
    {"ORA-01843", "not a valid month"},
    {"ORA-01847", "day of month must be between 1 and last"},
    {"ORA-01839", "date not valid for month specified"},
    {"ORA-01830", "date format picture ends before converting entire input string"},
    {"ORA-00904", "invalid identifier"},
    {"ORA-00936", "missing expression"},
    {"ORA-00933", "SQL command not properly ended"},
    {"ORA-00907", "missing right parenthesis"},
    {"ORA-00942", "table or view does not exist"},
    {"ORA-01476", "divisor is equal to zero"},
    {"ORA-06502", "PL/SQL: numeric or value error character string buffer too small number conversion"},
    {"ORA-01013", "user requested cancel of current operation"},
    {"ORA-01031", "insufficient privileges"},
    {"ORA-00920", "invalid relational operator"},
    {"ORA-00911", "invalid character"},
    {"ORA-00932", "inconsistent datatypes expected got NUMBER DATE CHAR VARCHAR2 CLOB BLOB"},
    {"ORA-01427", "single-row subquery returns more than one row"},
    {"ORA-01756", "quoted string not properly terminated"},
    {"ORA-01652", "unable to extend temp segment by in tablespace"},
    // the local database
    {"SQLITE",
     "no such column table function near syntax error incomplete input unrecognized token ambiguous column name "
     "misuse of aggregate wrong number arguments to attempt write a readonly database interrupted integer overflow "
     "sub-select returns columns expected row value misused"},
};

// The words a message of Key may show, by their first byte.
using TServerWordIndex = std::array<std::vector<std::string_view>, 256>;

TServerWordIndex IndexOfWords(const std::string& Key) {
  TServerWordIndex Index;
  const auto AddAll = [&](std::string_view Words) {
    for (std::size_t i = 0; i < Words.size();) {
      const std::size_t End = std::min(Words.find(' ', i), Words.size());
      if (End > i) Index[static_cast<unsigned char>(Words[i])].push_back(Words.substr(i, End - i));
      i = End + 1;
    }
  };
  AddAll(kReportLabels);
  for (const TServerWords& W : kServerWords) {
    if (Key != W.Key) continue;
    AddAll(W.Words);
    if (W.WithTypeNames) AddAll(kTypeNames);
  }
  return Index;
}

// The index of Key's words, made once per key.
const TServerWordIndex& WordsFor(const std::string& Key) {
  static std::mutex Lock;
  static std::map<std::string, TServerWordIndex> Made;
  std::lock_guard<std::mutex> Hold(Lock);
  auto At = Made.find(Key);
  if (At == Made.end()) At = Made.emplace(Key, IndexOfWords(Key)).first;
  return At->second;
}

// ---------------------------------------------------------------------------------------------------------------
// Characters as the masking tells them apart, read from UTF-8.

enum class TCharKind : unsigned char { Word, Blank, Quote, Punct };

// The code point at S[i] and its length in bytes; a byte that starts no sequence counts as a character of its own.
char32_t CodePointAt(std::string_view S, std::size_t i, std::size_t& Length) {
  const unsigned char c = static_cast<unsigned char>(S[i]);
  Length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (Length == 1 || i + Length > S.size()) {
    Length = 1;
    return c;
  }
  char32_t Cp = c & (0x3F >> (Length - 1));
  for (std::size_t k = 1; k < Length; ++k) {
    const unsigned char n = static_cast<unsigned char>(S[i + k]);
    if ((n >> 6) != 0x2) {
      Length = 1;
      return c;
    }
    Cp = (Cp << 6) | (n & 0x3F);
  }
  return Cp;
}

bool IsQuoteChar(char32_t c) {
  switch (c) {
    case U'"': case U'\'': case U'`': case U'«': case U'»': case U'‘': case U'’': case U'‚': case U'‛': case U'“':
    case U'”': case U'„': case U'‟': case U'‹': case U'›': case U'「': case U'」': case U'『': case U'』': case U'＂':
    case U'＇':
      return true;
    default:
      return false;
  }
}

// Whether Close closes a run Open opened, in one of the styles the server's catalogues write.
bool Closes(char32_t Open, char32_t Close) {
  switch (Open) {
    case U'«': return Close == U'»';
    case U'»': return Close == U'«' || Close == U'»';
    case U'‹': return Close == U'›';
    case U'›': return Close == U'‹' || Close == U'›';
    case U'„': return Close == U'“' || Close == U'”';
    case U'‚': return Close == U'‘' || Close == U'’';
    case U'“': return Close == U'”' || Close == U'“';
    case U'‘': return Close == U'’' || Close == U'‘';
    case U'「': return Close == U'」';
    case U'『': return Close == U'』';
    default: return Close == Open;
  }
}

TCharKind KindOf(char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
      c == 0x205F || c == 0x3000)
    return TCharKind::Blank;
  if (IsQuoteChar(c)) return TCharKind::Quote;
  if (c < 0x80) return std::isalnum(static_cast<int>(c)) || c == U'_' || c == U'$' ? TCharKind::Word : TCharKind::Punct;
  const bool Punctuation = (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 ||
                           c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
                           (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
                           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
  return Punctuation ? TCharKind::Punct : TCharKind::Word;
}

// One character of a line: where it starts and ends, what it is.
struct TChar {
  std::uint32_t Begin, End;
  char32_t Cp;
  TCharKind Kind;
};

std::vector<TChar> CharsOf(std::string_view Line) {
  std::vector<TChar> Out;
  Out.reserve(Line.size());
  for (std::size_t i = 0; i < Line.size();) {
    std::size_t Length = 1;
    const char32_t Cp = CodePointAt(Line, i, Length);
    Out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + Length), Cp, KindOf(Cp)});
    i += Length;
  }
  return Out;
}

// ---------------------------------------------------------------------------------------------------------------
// What the statement holds.

bool IsAsciiWordByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$';
}

// Where Text holds Run as written, not as a piece of a longer word, searching [From, To) of Text; npos when nowhere.
std::size_t RunAt(std::string_view Text, std::string_view Run, std::size_t From, std::size_t To) {
  if (Run.empty()) return From;
  To = std::min(To, Text.size());
  for (std::size_t At = Text.find(Run, From); At != std::string_view::npos && At + Run.size() <= To;
       At = Text.find(Run, At + 1)) {
    const std::size_t End = At + Run.size();
    const bool FreeBefore = !IsAsciiWordByte(Run.front()) || At == 0 || !IsAsciiWordByte(Text[At - 1]);
    const bool FreeAfter = !IsAsciiWordByte(Run.back()) || End == Text.size() || !IsAsciiWordByte(Text[End]);
    if (FreeBefore && FreeAfter) return At;
  }
  return std::string_view::npos;
}

// One form of the statement, searched from where the last run was found: a report that quotes the statement cites
// its pieces in their order, so each is found right after the one before.
class TSearchedText {
public:
  explicit TSearchedText(std::string Text) : FText(std::move(Text)) {}

  bool Holds(std::string_view Run) const {
    std::size_t At = RunAt(FText, Run, FHint, FText.size());
    if (At == std::string_view::npos) At = RunAt(FText, Run, 0, FHint + Run.size());
    if (At == std::string_view::npos) return false;
    FHint = At + Run.size();
    return true;
  }
  // Whether the text holds the ASCII character c anywhere.
  bool HoldsChar(char c) const {
    if (!FChars) {
      FChars.emplace();
      for (const char t : FText)
        if (static_cast<unsigned char>(t) < 0x80) (*FChars)[static_cast<unsigned char>(t)] = true;
    }
    return (*FChars)[static_cast<unsigned char>(c) & 0x7F];
  }

private:
  std::string FText;
  mutable std::size_t FHint = 0;
  mutable std::optional<std::array<bool, 128>> FChars;
};

// The statement as written and folded to lower case as the server folds names (made when first asked for). The
// value of a literal or quoted name differs from its text only where a quote is written twice: a run holding a quote
// is also looked for with its quotes doubled.
class TStatementTexts {
public:
  explicit TStatementTexts(const std::string& Statement) : FWritten(Statement), FStatement(Statement) {}

  bool Hold(std::string_view Run) const {
    if (HoldAsWritten(Run)) return true;
    for (const char Quote : {'\'', '"'}) {
      const std::string Twice(2, Quote);
      if (Run.find(Quote) != std::string_view::npos && FStatement.find(Twice) != std::string::npos &&
          HoldAsWritten(pf::rtl::stringReplace(Run, std::string(1, Quote), Twice, pf::rtl::rfReplaceAll)))
        return true;
    }
    return false;
  }
  bool HoldChar(char32_t c, std::string_view Written) const {
    return c < 0x80 ? FWritten.HoldsChar(static_cast<char>(c)) : Hold(Written);
  }

private:
  bool HoldAsWritten(std::string_view Run) const {
    if (FWritten.Holds(Run)) return true;
    if (!FFolded) FFolded.emplace(pf::rtl::lowerCase(FStatement));
    return FFolded->Holds(Run);
  }

  TSearchedText FWritten;
  const std::string& FStatement;
  mutable std::optional<TSearchedText> FFolded;
};

// ---------------------------------------------------------------------------------------------------------------
// The masking of one line.

// Punctuation the server writes around what it cites, left outside the "…" of a run when the statement holds it.
bool IsFramePunct(char32_t c) {
  return c < 0x80 && std::string_view("()[]{}<>.,:;=").find(static_cast<char>(c)) != std::string_view::npos;
}

// Where each word of the list stands in the line as a whole word: Mark[k] for each character of it.
std::vector<bool> ServerWordsIn(std::string_view Line, const std::vector<TChar>& Chars,
                                const TServerWordIndex& Words) {
  std::vector<bool> Mark(Chars.size(), false);
  const auto WordAt = [&](std::size_t k) { return k < Chars.size() && Chars[k].Kind == TCharKind::Word; };
  for (std::size_t k = 0; k < Chars.size();) {
    std::size_t Best = 0;  // characters of the longest word of the list standing at k
    if (k == 0 || !(WordAt(k) && WordAt(k - 1))) {
      for (std::string_view W : Words[static_cast<unsigned char>(Line[Chars[k].Begin])]) {
        if (Line.compare(Chars[k].Begin, W.size(), W) != 0) continue;
        std::size_t e = k;
        while (e < Chars.size() && Chars[e].End <= Chars[k].Begin + W.size()) ++e;
        if (e == k || Chars[e - 1].End != Chars[k].Begin + W.size()) continue;
        if (WordAt(e - 1) && WordAt(e)) continue;
        Best = std::max(Best, e - k);
      }
    }
    if (Best == 0) {
      ++k;
      continue;
    }
    for (std::size_t e = k; e < k + Best; ++e) Mark[e] = true;
    k += Best;
  }
  return Mark;
}

// One run between the server's words: characters [Begin, End) of the line; a quoted one with its quotes.
struct TRun {
  std::size_t Begin, End;
  bool Quoted;
};

bool IsSeparatorPunct(const TChar& C) {
  return C.Cp < 0x80 && std::string_view(":,;").find(static_cast<char>(C.Cp)) != std::string_view::npos;
}

// The runs of the characters [From, To), which hold no word of the server. Quotes first: from an opening quote to
// the last quote in the stretch that closes it. The rest is parted where ":", "," or ";" stand before a blank;
// blanks at a run's ends are left out of it.
std::vector<TRun> RunsOf(const std::vector<TChar>& Chars, std::size_t From, std::size_t To) {
  std::vector<TRun> Runs;
  const auto AddTrimmed = [&](std::size_t b, std::size_t e) {
    while (b < e && Chars[b].Kind == TCharKind::Blank) ++b;
    while (e > b && Chars[e - 1].Kind == TCharKind::Blank) --e;
    if (e > b) Runs.push_back({b, e, false});
  };
  const auto AddUnquoted = [&](std::size_t b, std::size_t e) {
    std::size_t Start = b;
    for (std::size_t k = b; k < e;) {
      if (!IsSeparatorPunct(Chars[k])) {
        ++k;
        continue;
      }
      std::size_t n = k;
      while (n < e && IsSeparatorPunct(Chars[n])) ++n;
      if (n < e && Chars[n].Kind == TCharKind::Blank) {
        AddTrimmed(Start, k);
        Start = n;
      }
      k = n;
    }
    AddTrimmed(Start, e);
  };
  // where each quote character stands last in the stretch
  std::vector<std::pair<char32_t, std::size_t>> Last;
  for (std::size_t k = From; k < To; ++k) {
    if (Chars[k].Kind != TCharKind::Quote) continue;
    auto At = std::find_if(Last.begin(), Last.end(), [&](const auto& L) { return L.first == Chars[k].Cp; });
    if (At == Last.end()) Last.emplace_back(Chars[k].Cp, k);
    else At->second = k;
  }
  std::size_t Plain = From;
  for (std::size_t k = From; k < To; ++k) {
    if (Chars[k].Kind != TCharKind::Quote) continue;
    std::size_t Close = k;
    for (const auto& [Cp, At] : Last)
      if (At > Close && Closes(Chars[k].Cp, Cp)) Close = At;
    if (Close == k) continue;
    AddUnquoted(Plain, k);
    Runs.push_back({k, Close + 1, true});
    Plain = Close + 1;
    k = Close;
  }
  AddUnquoted(Plain, To);
  return Runs;
}

// The masking of one line of the message.
class TLineMask {
public:
  TLineMask(std::string_view Line, const TStatementTexts& Statement, const TServerWordIndex& Words)
      : FLine(Line), FStatement(Statement), FChars(CharsOf(Line)) {
    const std::vector<bool> Server = ServerWordsIn(Line, FChars, Words);
    std::size_t Gap = 0;
    for (std::size_t k = 0; k <= FChars.size(); ++k) {
      if (k < FChars.size() && !Server[k]) continue;
      MaskGap(Gap, k);
      if (k < FChars.size()) FOut += Text(k, k + 1);
      Gap = k + 1;
    }
  }

  const std::string& Shown() const { return FOut; }

private:
  std::string Text(std::size_t From, std::size_t To) const {
    if (From >= To) return {};
    return std::string(FLine.substr(FChars[From].Begin, FChars[To - 1].End - FChars[From].Begin));
  }

  // How a run is shown when masked: what stays before and after its "…".
  struct TFrame {
    std::size_t CoreBegin, CoreEnd;  // the characters "…" stands for
  };

  TFrame FrameOf(const TRun& R) const {
    if (R.Quoted) {
      // the quotes, and the blanks some languages write inside them
      TFrame F{R.Begin + 1, R.End - 1};
      while (F.CoreBegin < F.CoreEnd && FChars[F.CoreBegin].Kind == TCharKind::Blank) ++F.CoreBegin;
      while (F.CoreEnd > F.CoreBegin && FChars[F.CoreEnd - 1].Kind == TCharKind::Blank) --F.CoreEnd;
      return F;
    }
    TFrame F{R.Begin, R.End};
    const auto Kept = [&](std::size_t k) {
      return IsFramePunct(FChars[k].Cp) && FStatement.HoldChar(FChars[k].Cp, Text(k, k + 1));
    };
    while (F.CoreBegin < F.CoreEnd && Kept(F.CoreBegin)) ++F.CoreBegin;
    while (F.CoreEnd > F.CoreBegin && Kept(F.CoreEnd - 1)) --F.CoreEnd;
    return F;
  }

  // Whether the statement holds what the run cites (a run held whole holds its core too).
  bool Held(const TRun& R) const {
    const TFrame F = FrameOf(R);
    return F.CoreBegin >= F.CoreEnd || FStatement.Hold(Text(F.CoreBegin, F.CoreEnd));
  }

  std::string ShownRun(const TRun& R) const {
    if (!R.Quoted) return RedactSqlSecrets(Text(R.Begin, R.End));
    return Text(R.Begin, R.Begin + 1) + RedactSqlSecrets(Text(R.Begin + 1, R.End - 1)) + Text(R.End - 1, R.End);
  }

  // The characters [From, To) between two words of the server.
  void MaskGap(std::size_t From, std::size_t To) {
    const std::vector<TRun> Runs = RunsOf(FChars, From, To);
    std::vector<bool> Shown(Runs.size());
    for (std::size_t i = 0; i < Runs.size(); ++i) Shown[i] = Held(Runs[i]);
    std::size_t At = From;
    for (std::size_t i = 0; i < Runs.size(); ++i) {
      FOut += Text(At, Runs[i].Begin);
      if (Shown[i]) {
        FOut += ShownRun(Runs[i]);
        At = Runs[i].End;
        continue;
      }
      // this run and the masked ones right after it (only separators stand between runs) become one "…"
      std::size_t Last = i;
      while (Last + 1 < Runs.size() && !Shown[Last + 1]) ++Last;
      const TFrame First = FrameOf(Runs[i]), End = FrameOf(Runs[Last]);
      const bool Framed = i == Last || (Runs[i].Quoted && Runs[Last].Quoted);
      FOut += Text(Runs[i].Begin, Framed ? First.CoreBegin : Runs[i].Begin) + "…" +
              Text(Framed ? End.CoreEnd : Runs[Last].End, Runs[Last].End);
      At = Runs[Last].End;
      i = Last;
    }
    FOut += Text(At, To);
  }

  std::string_view FLine;
  const TStatementTexts& FStatement;
  std::vector<TChar> FChars;
  std::string FOut;
};

// A whole report without what the driver and the client library put in front of it: the driver's tags
// ("[FireDAC][Phys][PG][libpq] ") and the severity of its first line ("ERROR:  ").
std::string WithoutPrefixes(const std::string& Text) {
  std::size_t i = 0;
  if (Text.rfind("[FireDAC]", 0) == 0)
    while (i < Text.size() && Text[i] == '[') {
      const std::size_t Close = Text.find(']', i);
      if (Close == std::string::npos) break;
      i = Close + 1;
    }
  while (i < Text.size() && Text[i] == ' ') ++i;
  for (const char* Severity : {"ERROR:", "FATAL:", "PANIC:"})
    if (Text.compare(i, std::strlen(Severity), Severity) == 0) i += std::strlen(Severity);
  while (i < Text.size() && Text[i] == ' ') ++i;
  return Text.substr(i);
}

// Which list of the server's words applies to the error E.
std::string ServerWordsKey(const std::exception& E) {
  const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
  if (!S) return {};
  const std::string_view What = E.what();
  if (What.rfind(pf::db::kOraErrorTag, 0) == 0 && S->nativeCode() > 0) {
    char Number[16];
    std::snprintf(Number, sizeof Number, "ORA-%05d", static_cast<int>(S->nativeCode()));
    return Number;
  }
  if (What.rfind(pf::db::kSqliteErrorTag, 0) == 0) return "SQLITE";
  return S->sqlState();
}

bool ShowsAWord(const std::string& Text) {
  for (std::size_t i = 0; i < Text.size();) {
    std::size_t Length = 1;
    if (KindOf(CodePointAt(Text, i, Length)) == TCharKind::Word) return true;
    i += Length;
  }
  return false;
}

std::string TrimmedCause(std::string Cause) {
  while (!Cause.empty() && (Cause.back() == ' ' || Cause.back() == ':' || Cause.back() == '\n')) Cause.pop_back();
  return Cause;
}

}  // namespace

std::string MaskedServerMessage(const std::string& Message, const std::string& Key, const std::string& Statement) {
  const TServerWordIndex& Words = WordsFor(Key);
  const TStatementTexts Held(Statement);
  std::string Out;
  for (std::size_t At = 0; At <= Message.size();) {
    const std::size_t End = std::min(Message.find('\n', At), Message.size());
    Out += TLineMask(std::string_view(Message).substr(At, End - At), Held, Words).Shown();
    if (End == Message.size()) break;
    Out += '\n';
    At = End + 1;
  }
  return Out;
}

std::string UserSqlServerCause(const std::exception& E, const std::string& Text) {
  const auto* S = dynamic_cast<const pf::db::EServerError*>(&E);
  const std::string Message =
      S && !S->primaryMessage().empty() ? S->primaryMessage() : WithoutPrefixes(E.what());
  const std::string Key = ServerWordsKey(E);
  const std::string Cause = TrimmedCause(MaskedServerMessage(Message, Key, Text));
  if (ShowsAWord(Cause)) return Cause;
  // the error's own code: Oracle's number, else the SQLSTATE
  const std::string Code = Key.rfind("ORA-", 0) == 0 ? Key : S ? S->sqlState() : std::string();
  return Code.empty() ? std::string("the server refused the text") : "the server refused the text (" + Code + ")";
}
