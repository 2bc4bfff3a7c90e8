#include "grid/KalvEditMiniFilter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvSQLConnection.h"
#include "forms/KalvActives.h"
#include "pf/db/cachedupdates.h"
#include "pf/db/connection.h"
#include "pf/db/field.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/grids.h"
#include "pf/ui/messages.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/collation.h"
#include "pf/rtl/strings.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvSqlText.h"
#include "services/Texte.h"

namespace kvz {

namespace rtl = pf::rtl;

std::string FilterRangeSymbol = "/";
std::string FilterNullSymbol = "?";

std::function<void(const std::string&, const std::string&)> g_FilterWarning = [](const std::string& Text,
                                                                                 const std::string& Caption) {
  ShowKalvMessage(Text, Caption, mtWarning, mbOKOnly, mbOK);
};

namespace {

std::string MiniFilterUpper(std::string_view s) { return rtl::ansiUpperCase(s); }
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

std::string MlText(const TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

void Warn(const std::string& text, const std::string& caption) {
  if (g_FilterWarning) g_FilterWarning(text, caption);
}

// A number of a term, read as every number a user types or pastes is read: its value, its text in the settings'
// form (what a value's text is searched for) and its text for SQL ("12.5", "12,5" and "12,50" all give 12.5,
// "12,5" and "12.5"). False when it does not read.
struct TTermNumber {
  double Value = 0;
  std::string Plain, Sql;
};
bool ReadNumber(std::string_view s, TTermNumber& n) {
  if (!ReadNumberText(std::string(s), n.Plain) || !rtl::tryStrToFloat(n.Plain, n.Value)) return false;
  n.Sql = ReplaceAll(n.Plain, std::string(1, rtl::formatSettings().decimalSeparator), ".");
  return true;
}
// The value alone; a bound that does not read is a conversion error of its term.
double TermValue(std::string_view s) {
  TTermNumber n;
  if (!ReadNumber(s, n)) throw rtl::EConvertError("'" + std::string(s) + "' is not a number");
  return n.Value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// The language

std::vector<TFilterTerm> ParseFilterCell(std::string_view Text) {
  std::vector<TFilterTerm> terms;
  std::string rest(Text);
  const std::string& range = FilterRangeSymbol;
  while (true) {
    if (!rest.empty() && (rest.back() == ';' || rest.back() == '&')) rest.pop_back();
    std::size_t sep = rest.find_first_of(";&");
    TFilterTerm t;
    std::string term = rest.substr(0, sep);
    if (sep != std::string::npos) t.Join = rest[sep];
    rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
    if (StartsWith(term, "!")) {
      t.Negated = true;
      term.erase(0, 1);
    }
    if (Contains(term, "=")) {
      t.Exact = true;
      term = ReplaceAll(term, "=", "");
    }
    std::size_t r = range.empty() ? std::string::npos : term.find(range);
    if (r != std::string::npos) {
      t.HasRange = true;
      t.High = term.substr(r + range.size());
      if (t.High.size() > 500) t.High.resize(500);
      term.resize(r);
    }
    for (const char* op : {"<>", ">", "<"})
      if (StartsWith(term, op)) {
        t.Op = op;
        term.erase(0, t.Op.size());
        break;
      }
    t.Low = term;
    if (t.Empty()) break;
    terms.push_back(std::move(t));
    if (sep == std::string::npos) break;
  }
  if (!terms.empty()) terms.back().Join = 0;
  return terms;
}

TFilterCell ReadFilterCell(std::string_view Cell) {
  TFilterCell c;
  c.OrJoin = StartsWith(Cell, ";");
  c.Text = c.OrJoin ? Cell.substr(1) : Cell;
  return c;
}

TFilterDate ParseFilterDate(std::string_view Text, bool ForSql) {
  TFilterDate d;
  const char sep = rtl::formatSettings().dateSeparator;
  std::vector<std::string> parts(1);
  for (char c : Text) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() > 3) return {};
  std::vector<int> n;
  for (const std::string& p : parts) {
    if (p.empty() || p.size() > 9 || p.find_first_not_of("0123456789") != std::string::npos) return {};
    n.push_back(std::stoi(p));
  }
  if (n.size() == 1) d.Year = n[0];
  if (n.size() == 2) d.Month = n[0], d.Year = n[1];
  if (n.size() == 3) d.Day = n[0], d.Month = n[1], d.Year = n[2];
  if (ForSql && d.Year < 1000) d.Year += 2000;
  return d;
}

namespace {

bool EncodeFilterDate(const TFilterDate& d, rtl::DateTime& out) {
  return d.Year > 0 && rtl::tryEncodeDate(d.Year, d.Month, d.Day, out);
}
int LastDay(int year, int month) { return month >= 1 && month <= 12 && year > 0 ? rtl::daysInMonth(year, month) : 0; }

// The start of a lower bound and the end of an upper one: missing parts become the first or the last.
TFilterDate AsRangeStart(TFilterDate d) {
  if (d.Day == 0) d.Day = 1;
  if (d.Month == 0) d.Month = 1;
  return d;
}
TFilterDate AsRangeEnd(TFilterDate d) {
  if (d.Month == 0) d.Month = 12;
  if (d.Day == 0) d.Day = LastDay(d.Year, d.Month);
  return d;
}

// A list of "0==" and one more line is a yes/no list: a term with "D" is 1, another 0.
bool YesNoList(const rtl::StringList& list) { return list.count() == 2 && list[0] == "0=="; }

// The line a term of a pick-list cell names, and the code a column holds to show it: the first line whose shown text
// is the term (exact) or holds it, and that some value shows. Nothing when no line fits.
struct TPickLine {
  int Index = -1;
  std::string Code;  // as a text column holds it: "003", "A", or a plain line's position
  bool Truth = false;  // over Booleans: the value the line stands for
};
std::optional<TPickLine> PickListLine(const rtl::StringList& list, const TFilterTerm& t, bool booleans) {
  const std::string term = t.RawLow();
  for (int i = 0; i < list.count(); ++i) {
    const std::string shown = MiniFilterUpper(ListLineText(rtl::trim(list[i])));
    if (!(t.Exact ? shown == term : Contains(shown, term))) continue;
    if (booleans) {
      if (std::optional<bool> truth = ListLineBoolean(list, i)) return TPickLine{i, {}, *truth};
    } else if (std::optional<std::string> code = ListLineCodeText(list, i)) {
      return TPickLine{i, *code};
    }
  }
  return std::nullopt;
}

// A yes/no value as the yes/no cells read it: 1 yes, 0 no; a Boolean true is yes (its number is -1).
double YesNoOf(const pf::db::Field& f) {
  return f.dataType() == pf::db::ftBoolean ? (f.asBoolean() ? 1 : 0) : f.asFloat();
}

// Whether a row's value shows the line: as every coded control shows it (its code's exact text first, then the
// number it is; a Boolean the line of its code or place); a kind a list does not show by code, by the number.
bool ShowsLine(const pf::db::Field& f, const rtl::StringList& list, const TPickLine& line) {
  if (f.isNull()) return false;
  if (ListCodedKind(f.dataType()) || f.dataType() == pf::db::ftBoolean) {
    std::string shown;
    return FieldValueToText(&f, shown, &list) == line.Index;
  }
  const std::optional<std::int64_t> code = ListLineValue(list, line.Index);
  return code && f.asFloat() == static_cast<double>(*code);
}

bool MatchNumber(const TFilterTerm& t, const pf::db::Field& f) {
  const double v = f.asFloat();
  if (t.Op.empty() && t.Low.empty()) return v <= TermValue(t.High);
  if (!t.Op.empty()) {
    const double x = TermValue(t.Low);
    if (t.Op == "<>") return v != x;
    if (t.Op == ">") return t.Exact ? v >= x : v > x;
    return t.Exact ? v <= x : v < x;
  }
  if (t.HasRange && !t.High.empty()) {
    const double x = TermValue(t.Low), y = TermValue(t.High);
    return x > y || (x <= v && v <= y);
  }
  if (t.HasRange) return v >= TermValue(t.Low);
  if (t.Exact) return v == TermValue(t.Low);
  TTermNumber x;
  if (!ReadNumber(t.Low, x)) throw rtl::EConvertError("'" + t.Low + "' is not a number");
  return Contains(MiniFilterUpper(f.asString()), x.Plain);
}

// The order the server the field's rows were read from gives its texts (its column's or expression's collation),
// kept with the rows; bytes for rows of no server.
const std::string& CollationOf(const pf::db::Field& f) { return FieldTextOrder(f); }

// As the server compares the upper-cased text: X/ begins with X, /Y ends with Y, and X/Y lies between "X%" and "Y%"
// in the order of the collation of the server the rows come from.
// The text is upper-cased as the server's upper() does under the same collation: a to z alone for the "C" locale,
// ICU's full mappings for an ICU collation ("Fuß" is "FUSS" there), one letter for one otherwise.
bool MatchText(const TFilterTerm& t, const pf::db::Field& f) {
  const std::string& order = CollationOf(f);
  const std::string v = rtl::upperCaseCollated(f.asString(), order);
  if (!t.HasRange) return t.Exact ? v == t.Low : Contains(v, t.Low);
  if (t.Low.empty()) return v.ends_with(t.High);
  if (t.High.empty()) return StartsWith(v, t.Low);
  return rtl::compareCollated(t.Low + "%", v, order) <= 0 && rtl::compareCollated(v, t.High + "%", order) <= 0;
}

// True when the bound does not form a calendar date (the term then passes).
bool MatchDateRange(double v, const TFilterDate& lo, const TFilterDate& hi) {
  rtl::DateTime a, b;
  if (!EncodeFilterDate(lo, a) || !EncodeFilterDate(hi, b) || b < a) return true;
  return a.value <= v && v <= b.value;
}

// The day of the value is compared, as the server compares the date part of a time stamp, and a year below 1000 is
// read as the server reads it (24 is 2024).
bool MatchDate(const TFilterTerm& t, const pf::db::Field& f) {
  double v = std::trunc(f.asDateTime().value);
  rtl::DateTime x;
  if (t.Op.empty() && t.Low.empty()) {
    if (!EncodeFilterDate(AsRangeEnd(ParseFilterDate(t.High, true)), x)) return true;
    return v <= x.value;
  }
  TFilterDate lo = ParseFilterDate(t.Low, true);
  if (!t.Op.empty() && lo.Day != 0 && lo.Month != 0) {
    if (!EncodeFilterDate(lo, x)) return true;
    if (t.Op == "<>") return v != x.value;
    if (t.Op == ">") return t.Exact ? v >= x.value : v > x.value;
    return t.Exact ? v <= x.value : v < x.value;
  }
  if (t.HasRange && !t.High.empty()) return MatchDateRange(v, AsRangeStart(lo), AsRangeEnd(ParseFilterDate(t.High, true)));
  if (t.HasRange) {
    if (!EncodeFilterDate(AsRangeStart(lo), x)) return true;
    return v >= x.value;
  }
  if (lo.Day == 0) {
    TFilterDate end = lo;
    if (lo.Month == 0) end.Month = 12;
    return MatchDateRange(v, AsRangeStart(lo), AsRangeEnd(end));
  }
  if (!EncodeFilterDate(lo, x)) return true;
  return v == x.value;
}

bool MatchTerm(const TFilterColumnInfo& c, const pf::db::Field& f, const TFilterTerm& t) {
  try {
    bool r = false;
    bool coded = (c.Kind == fkText || c.Kind == fkYesNo) && c.TranslateValue && c.PickList && c.PickList->count() > 0;
    if (coded) {
      if (YesNoList(*c.PickList)) {
        r = !f.isNull() && YesNoOf(f) == (Contains(t.RawLow(), "D") ? 1 : 0);
      } else {
        const std::optional<TPickLine> line = PickListLine(*c.PickList, t, c.Boolean);
        r = line && ShowsLine(f, *c.PickList, *line);
      }
    } else if (c.Kind == fkNumber) {
      r = MatchNumber(t, f);
    } else if (c.Kind == fkText) {
      r = MatchText(t, f);
    } else if (c.Kind == fkDate) {
      r = MatchDate(t, f);
    } else if (c.Kind == fkYesNo) {
      r = !f.isNull() && YesNoOf(f) == (Contains(t.RawLow() + t.High, "D") ? 1 : 0);
    } else {
      return false;
    }
    return t.Negated ? !r : r;
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Cell to SQL

namespace {

struct TTermSql {
  std::string Condition, Caption;
};

class TSqlComposer {
public:
  // Quiet: the terms that give no condition go unreported (the local road reads a cell already reported when its
  // condition was composed).
  // Booleans: the column holds Booleans, compared with TRUE and FALSE (a number is none of them on the server).
  // BytesOrder: the column holds texts its server orders by their bytes, so that a range of them is every text of
  // one prefix.
  TSqlComposer(const std::string& F, bool Firedac, bool Quiet = false, bool Booleans = false, bool BytesOrder = false)
      : F(F), Pg(g_PostgreSQL && !Firedac), Firedac(Firedac), Quiet(Quiet), Booleans(Booleans), BytesOrder(BytesOrder) {}

  void Report(const std::string& text) const {
    if (!Quiet) Warn(text, F);
  }

  std::string RangeCondition(const std::string& A, const std::string& L, const std::string& H) const {
    return Pg ? A + ">=" + L + " AND " + A + "<=" + H : A + " BETWEEN " + L + " AND " + H;
  }
  std::string DateOnlyExpr() const {
    return Pg ? "to_date(To_Char(" + F + ", 'DD.MM.YYYY'),'DD.MM.YYYY')" : "trunc(" + F + ")";
  }

  // A bound that does not read as a number is refused with a message: the term gives no condition.
  bool Bound(const std::string& text, TTermNumber& n) const {
    if (ReadNumber(text, n)) return true;
    Report(rtl::format(MlText(&TMLCtrl32::mlEroareInConditiaS, "Eroare in conditia %s!"), text));
    return false;
  }

  TTermSql Number(const TFilterTerm& t, int Kind) const {
    const std::string N = Firedac ? "NVL" : "COALESCE";
    TTermNumber l, h;
    TTermSql r;
    if (t.Op.empty() && t.Low.empty()) {
      if (!Bound(t.High, h)) return {};
      r = {F + "<=" + h.Sql, "<=" + t.High};
    } else if (!t.Op.empty()) {
      if (!Bound(t.Low, l)) return {};
      const std::string& L = l.Sql;
      if (t.Op == "<>")
        r = {F + "<>" + L, " <> " + t.Low};
      else if (t.Op == ">")
        r = t.Exact ? TTermSql{N + "(" + F + ",0)>=" + L, " >= " + t.Low} : TTermSql{N + "(" + F + ",0)>" + L, " > " + t.Low};
      else
        r = t.Exact ? TTermSql{N + "(" + F + ",0)<=" + L, " <= " + t.Low} : TTermSql{N + "(" + F + ",0)<" + L, " < " + t.Low};
    } else {
      if (!Bound(t.Low, l)) return {};
      const std::string& L = l.Sql;
      if (!t.High.empty()) {
        if (!Bound(t.High, h)) return {};
        if (h.Value < l.Value) {
          Report(MlText(&TMLCtrl32::mlEroareInConditie, "Eroare in conditie!"));
          return {};
        }
        r = {RangeCondition(F, L, h.Sql), t.Low + ".." + t.High};
      } else if (!t.HasRange && Kind == fkYesNo) {
        r = {N + "(" + F + ",0)=" + L, t.Exact ? "=" + t.Low : "'contine " + t.Low};
      } else if (!t.HasRange && !t.Exact) {
        r = {F + (Pg ? "::VARCHAR" : "") + " LIKE '%" + L + "%'", "'contine " + t.Low};
      } else if (!t.HasRange) {
        r = {F + "=" + L, "=" + t.Low};
      } else {
        r = {F + ">=" + L, ">=" + t.Low};
      }
    }
    if (t.Negated) r.Condition = "NOT(" + r.Condition + ")";
    return r;
  }

  // A typed text inside a quoted literal: quotes doubled, and a backslash spelled by its code, so the literal reads
  // the same whether or not the server takes backslashes as escapes.
  static std::string Quoted(const std::string& s) {
    return ReplaceAll(ReplaceAll(s, "'", "''"), "\\", "'||chr(92)||'");
  }
  // The filter language is literal: "%" and "_" (pasted, or in a stored cell) are searched as themselves, and so is
  // a backslash, which a server's LIKE would otherwise take as its escape character.
  static bool NeedsLikeEscape(const std::string& s) { return s.find_first_of("!%_\\") != std::string::npos; }
  static std::string LikeQuoted(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '!' || c == '%' || c == '_') out += '!';
      out += c;
    }
    return Quoted(out);
  }

  TTermSql Text(const TFilterTerm& t) const {
    // Only single quotes are doubled: a double quote is searched as it was typed.
    const std::string L = Quoted(t.Low), H = Quoted(t.High);
    const bool escaped = NeedsLikeEscape(t.Low) || NeedsLikeEscape(t.High);
    const std::string LL = escaped ? LikeQuoted(t.Low) : L, LH = escaped ? LikeQuoted(t.High) : H;
    const std::string Esc = escaped ? " escape '!'" : "";
    const std::string C = "UPPER(" + F + (Pg ? "::text" : "") + ")";
    TTermSql r;
    if (!t.HasRange && t.Exact)
      r = {C + " = '" + L + "'", "=" + t.Low};
    else if (!t.HasRange)
      r = {C + " like '%" + LL + "%'" + Esc, "'contine " + t.Low};
    else if (!t.Low.empty() && t.High.empty())
      r = {C + " like '" + LL + "%'" + Esc, "'incepe cu " + t.Low};
    else if (!t.Low.empty())
      r = {RangeCondition(C, "'" + L + "%'", "'" + H + "%'"), "'incepe cu " + t.Low + " pana la " + t.High};
    else
      r = {C + " like '%" + LH + "'" + Esc, "'se termina cu " + t.High};
    if (t.Negated) r.Condition = "NOT(" + r.Condition + ")";
    r.Condition = ReplaceAll(r.Condition, "&", "||to_char(chr(38))||");
    return r;
  }

  static std::string DateText(const TFilterDate& d, bool twoDigits) {
    auto part = [&](int v) { return twoDigits && v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    return part(d.Day) + "." + part(d.Month) + "." + std::to_string(d.Year);
  }
  std::string ToDate(const std::string& s) const { return "to_date('" + s + "', 'dd.mm.yyyy')"; }
  std::string DateOp(const char* piece, const std::string& s) const {
    return DateOnlyExpr() + piece + s + "', 'dd.mm.yyyy')";
  }
  // A date that does not encode warns and gives nothing.
  bool CheckDate(const TFilterDate& d) const {
    rtl::DateTime x;
    if (EncodeFilterDate(d, x)) return true;
    Report(rtl::format(MlText(&TMLCtrl32::mlEroareInConditiaS, "Eroare in conditia %s!"), DateText(d, true)));
    return false;
  }
  std::string DateRangeCondition(const TFilterDate& lo, const TFilterDate& hi) const {
    if (!CheckDate(lo) || !CheckDate(hi)) return {};
    rtl::DateTime a, b;
    EncodeFilterDate(lo, a);
    EncodeFilterDate(hi, b);
    if (b < a) {
      Report(rtl::format(MlText(&TMLCtrl32::mlEroareInConditieSs, "Eroare in conditie! %s>%s"), rtl::dateToStr(a),
                         rtl::dateToStr(b)));
      return {};
    }
    return RangeCondition(DateOnlyExpr(), ToDate(DateText(lo, true)), ToDate(DateText(hi, true)));
  }

  TTermSql Date(const TFilterTerm& t) const {
    TTermSql r;
    TFilterDate lo = ParseFilterDate(t.Low), hi = ParseFilterDate(t.High);
    if (t.Op.empty() && t.Low.empty()) {
      hi = AsRangeEnd(hi);
      if (!CheckDate(hi)) return {};
      r = {DateOp(" <= to_date('", DateText(hi, true)), "<=" + t.High};
    } else if (!t.Op.empty() && lo.Day != 0 && lo.Month != 0) {
      if (!CheckDate(lo)) return {};
      const std::string s = DateText(lo, false);
      if (t.Op == "<>")
        r = {DateOp(" <> to_date('", s), "<>" + t.Low};
      else if (t.Op == ">")
        r = {DateOp(t.Exact ? " >= to_date('" : " > to_date('", s), (t.Exact ? ">=" : ">") + t.Low};
      else
        r = {DateOp(t.Exact ? " <= to_date('" : " < to_date('", s), (t.Exact ? "<=" : "<") + t.Low};
    } else if (!t.High.empty()) {
      r = {DateRangeCondition(AsRangeStart(lo), AsRangeEnd(hi)), t.Low + ".." + t.High};
    } else if (t.HasRange) {
      lo = AsRangeStart(lo);
      if (!CheckDate(lo)) return {};
      r = {DateOp(" >= to_date('", DateText(lo, true)), ">=" + t.Low};
    } else if (lo.Day != 0) {
      if (!CheckDate(lo)) return {};
      const std::string s = DateText(lo, true);
      r.Caption = "=" + t.Low;
      r.Condition = Pg ? F + " between to_timestamp('" + s + " 00:00:00','dd.mm.yyyy hh24:mi:ss')" + " and " +
                             " to_timestamp('" + s + " 23:59:59','dd.mm.yyyy hh24:mi:ss')"
                       : DateOp(" = to_date('", s);
    } else {
      TFilterDate a = AsRangeStart(lo), b = lo;
      if (b.Month == 0) b.Month = 12;
      b = AsRangeEnd(b);
      r = {DateRangeCondition(a, b), DateText(a, true) + ".." + DateText(b, true)};
    }
    if (r.Condition.empty()) return {};
    if (t.Negated) r.Condition = "NOT(" + r.Condition + ")";
    return r;
  }

  // The rows whose value shows a line as the grid shows it: the value's text without the blanks around it is the
  // line's code as written, or, being no code as written, a whole number that shows the line ("7", "+7" or " 007"
  // for "007==..."). True or false for every value that is not null, so that a negation keeps the other rows.
  std::string ShowsLineCondition(const ListLineHolders& h) const {
    // Without the blanks and control characters around it, as the grid trims them (from character 1 to the blank).
    const std::string v = Pg ? "regexp_replace(" + F + "::text, '^['||chr(1)||'- ]+|['||chr(1)||'- ]+$', '', 'g')"
                             : "REGEXP_REPLACE(" + F + ", '^['||CHR(1)||'- ]+|['||CHR(1)||'- ]+$')";
    const auto list = [](const auto& items, const auto& item) {
      std::string out;
      for (const auto& i : items) out += (out.empty() ? "" : ", ") + item(i);
      return out;
    };
    const auto quoted = [](const std::string& c) { return "'" + Quoted(c) + "'"; };
    std::vector<std::string> parts;
    if (h.Text) parts.push_back(v + "=" + quoted(*h.Text));
    if (!h.Numbers.empty()) {
      const std::string numbers = list(h.Numbers, [](std::int64_t n) { return std::to_string(n); });
      std::string number =
          Pg ? "CASE WHEN " + v + " ~ '^[+-]?[0-9]+$' THEN " + v + "::numeric IN (" + numbers + ") ELSE false END"
             : "CASE WHEN REGEXP_LIKE(" + v + ", '^[+-]?[0-9]+$') THEN CASE WHEN TO_NUMBER(" + v + ") IN (" + numbers +
                   ") THEN 1 ELSE 0 END ELSE 0 END = 1";
      if (!h.Codes.empty()) number = v + " NOT IN (" + list(h.Codes, quoted) + ") AND " + number;
      parts.push_back(number);
    }
    if (parts.empty()) return "1=0";
    const std::string all = parts.size() == 1 ? parts[0] : "(" + parts[0] + ") OR (" + parts[1] + ")";
    if (Pg && BytesOrder) return "(" + HoldersByIndex(h) + ") AND (" + all + ")";
    // Cheap first, so that a table's rows are not all trimmed and read: a value that shows the line holds the
    // code as written or the digits of a number that shows it.
    std::vector<std::string> held;
    if (h.Text) held.push_back(*h.Text);
    for (std::int64_t n : h.Numbers) {
      std::string digits = std::to_string(n);
      if (n < 0) digits.erase(0, 1);
      held.push_back(digits);
    }
    if (std::any_of(held.begin(), held.end(), [](const std::string& x) { return x.empty(); })) return all;
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::string guard;
    for (const std::string& x : held)
      guard += (guard.empty() ? "" : " OR ") + (Pg ? "strpos(" + F + "::text, " : "INSTR(" + F + ", ") + quoted(x) + ") > 0";
    return Pg ? "CASE WHEN " + guard + " THEN " + all + " ELSE false END"
              : "CASE WHEN " + guard + " THEN CASE WHEN " + all + " THEN 1 ELSE 0 END ELSE 0 END = 1";
  }

  // A Boolean column's rows of one value; the caption as the user reads the term.
  TTermSql Truth(const TFilterTerm& t, bool value, const std::string& caption) const {
    TTermSql r{F + "=" + (value ? "TRUE" : "FALSE"), caption};
    if (t.Negated) r.Condition = "NOT(" + r.Condition + ")";
    return r;
  }
  // The yes/no test over Booleans: a term with "D" keeps the true rows, another the false ones.
  TTermSql YesNoTruth(const TFilterTerm& t) const {
    const std::string digit = Contains(t.RawLow(), "D") ? "1" : "0";
    return Truth(t, digit == "1", t.Exact ? "=" + digit : "'contine " + digit);
  }

  // The values that may show a line, as an index over a column of texts ordered by their bytes finds them: every
  // spelling the line is shown for is one of its plain spellings (the code as written, a number's digits with up to
  // as many zeros before them as the longest code has characters), perhaps followed by blanks or control characters;
  // or it begins with those, with a sign, or with more zeros. Each is an equality or a range of one prefix, so the
  // server reads the index, not the table; the exact test is left to the rows found.
  std::string HoldersByIndex(const ListLineHolders& h) const {
    const auto literal = [](const std::string& c) { return "'" + Quoted(c) + "'"; };
    std::size_t longest = 1;
    for (const std::string& c : h.Codes) longest = std::max(longest, c.size());
    std::vector<std::string> plain;
    if (h.Text) plain.push_back(*h.Text);
    bool signs = false, minus = false;
    for (std::int64_t n : h.Numbers) {
      signs = signs || n >= 0;
      minus = minus || n <= 0;
      if (n < 0) continue;
      const std::string digits = std::to_string(n);
      for (std::size_t zeros = 0; zeros <= longest; ++zeros) plain.push_back(std::string(zeros, '0') + digits);
    }
    std::sort(plain.begin(), plain.end());
    plain.erase(std::unique(plain.begin(), plain.end()), plain.end());
    const auto prefix = [&](const std::string& from, const std::string& below) {
      return "(" + F + " >= (" + from + ") AND " + F + " < (" + below + "))";
    };
    std::string in;
    std::vector<std::string> any;
    for (const std::string& p : plain) {
      in += (in.empty() ? "" : ", ") + literal(p);
      // followed by a blank or a control character (chr(1) to chr(32); "!" is the next character)
      any.push_back(prefix(literal(p) + "||chr(1)", literal(p) + "||'!'"));
    }
    any.insert(any.begin(), F + " IN (" + in + ")");
    any.push_back(prefix("chr(1)", "'!'"));  // led by a blank or a control character
    if (!h.Numbers.empty()) {
      if (signs) any.push_back(prefix("'+'", "','"));
      if (minus) any.push_back(prefix("'-'", "'.'"));
      any.push_back(prefix(literal(std::string(longest + 1, '0')), literal(std::string(longest, '0') + "1")));
    }
    std::string out;
    for (const std::string& a : any) out += (out.empty() ? "" : " OR ") + a;
    return out;
  }

  // Pick-list codes: the value the grid shows the matching line for. A term no line shows is refused as any
  // term that does not read, never dropped unsaid.
  TTermSql PickCode(const TFilterTerm& t, const rtl::StringList& list, int Kind) const {
    TFilterTerm n = t;
    n.HasRange = false;
    n.High.clear();
    n.Op.clear();
    if (Booleans && YesNoList(list)) return YesNoTruth(n);
    if (Booleans) {
      // The value whose cells show the line: its code's, or its place's when it has no code.
      const std::optional<TPickLine> line = PickListLine(list, t, true);
      if (!line) {
        Report(rtl::format(MlText(&TMLCtrl32::mlEroareInConditiaS, "Eroare in conditia %s!"), t.RawLow()));
        return {};
      }
      return Truth(n, line->Truth, "=" + ListLineText(rtl::trim(list[line->Index])));
    }
    if (YesNoList(list)) {
      // The yes/no list keeps the yes/no test's reading: an empty value counts as no.
      n.Low = Contains(t.RawLow(), "D") ? "1" : "0";
      n.Exact = false;
      return Number(n, Kind);
    }
    const std::optional<TPickLine> line = PickListLine(list, t, false);
    const std::optional<std::int64_t> number = line ? ListLineValue(list, line->Index) : std::nullopt;
    if (!line || (Kind != fkText && !number)) {
      Report(rtl::format(MlText(&TMLCtrl32::mlEroareInConditiaS, "Eroare in conditia %s!"), t.RawLow()));
      return {};
    }
    if (Kind == fkText) {
      // The platform's filter expressions read no patterns nor numbers out of texts: there the code as written.
      TTermSql r{Firedac ? F + "='" + Quoted(line->Code) + "'" : ShowsLineCondition(ListLineShownBy(list, line->Index)),
                 "=" + line->Code};
      if (t.Negated) r.Condition = "NOT(" + r.Condition + ")";
      return r;
    }
    n.Low = std::to_string(*number);
    return Number(n, Kind);
  }

  // The condition of one term of a cell over a column of Kind; empty when the term does not read.
  TTermSql Term(const TFilterTerm& t, int Kind, const rtl::StringList* PickList) const {
    const bool coded = (Kind == fkText || Kind == fkYesNo) && PickList && PickList->count() > 0;
    if (Kind == fkNumber) return Number(t, Kind);
    if (Kind == fkDate) return Date(t);
    if (coded) return PickCode(t, *PickList, Kind);
    if (Kind == fkYesNo && Booleans) return YesNoTruth(t);
    if (Kind == fkYesNo) {
      TFilterTerm n = t;
      n.Op.clear();
      n.High.clear();
      n.HasRange = false;
      n.Exact = false;
      n.Low = Contains(t.RawLow(), "D") ? "1" : "0";
      return Number(n, Kind);
    }
    if (Kind == fkText) return Text(t);
    return {};
  }

  const std::string& F;
  bool Pg, Firedac, Quiet, Booleans, BytesOrder;
};

}  // namespace

namespace {

// The column's pick list when its codes are what the cell is matched against.
const rtl::StringList* CodedPickList(const TFilterColumnInfo& Column) {
  return Column.TranslateValue && Column.PickList && Column.PickList->count() > 0 ? Column.PickList : nullptr;
}

// The null mark that may open a cell ("?" empty values, "!?" non-empty ones); it goes with the ";" after it.
std::string_view TakeNullMark(std::string_view text, bool& isNull, bool& notNull) {
  const std::string& ns = FilterNullSymbol;
  std::size_t marker = 0;
  if (!ns.empty() && StartsWith(text, ns)) {
    isNull = true;
    marker = ns.size();
  } else if (!ns.empty() && StartsWith(text, "!" + ns)) {
    notNull = true;
    marker = ns.size() + 1;
  }
  if (marker) text.remove_prefix(text.size() > marker ? marker + 1 : marker);
  return text;
}

}  // namespace

TFilterCellTree ReadFilterCellTree(const TFilterColumnInfo& Column, std::string_view Cell, const std::string* ReportAs) {
  TFilterCellTree tree;
  const TFilterCell cell = ReadFilterCell(Cell);
  tree.OrJoin = cell.OrJoin;
  const std::string_view text = TakeNullMark(cell.Text, tree.IsNull, tree.NotNull);
  static const std::string Quiet = "F";
  const TSqlComposer sql(ReportAs ? *ReportAs : Quiet, false, !ReportAs, Column.Boolean);
  const rtl::StringList* pick = CodedPickList(Column);
  std::vector<TFilterTerm> run;
  for (TFilterTerm& t : ParseFilterCell(text)) {
    const char join = t.Join;
    if (!sql.Term(t, Column.Kind, pick).Condition.empty()) run.push_back(std::move(t));
    if (join != '&') {
      if (!run.empty()) tree.AnyOf.push_back(std::move(run));
      run.clear();
    }
  }
  return tree;
}

// A cell keeps on the client the rows the server keeps for it: a leading null symbol ("?") or its negation ("!?")
// asks for empty or non-empty values, and a value that is empty passes the terms never.
bool MatchFilterText(const TFilterColumnInfo& ColumnAsSet, const pf::db::Field* Field, std::string_view CellText) {
  if (!Field) return true;
  // A Boolean field's lines are read as its cells read them, whoever describes the column.
  TFilterColumnInfo Column = ColumnAsSet;
  Column.Boolean = Column.Boolean || Field->dataType() == pf::db::ftBoolean;
  // A cell is read once for all the rows it is matched against (again when the number settings change what reads).
  struct Reading {
    std::string Text, PickText, Settings;
    int Kind = -1;
    bool Translate = false, Boolean = false;
    TFilterCellTree Tree;
  };
  thread_local Reading last;
  const std::string pickText = Column.TranslateValue && Column.PickList ? Column.PickList->text() : std::string();
  const rtl::FormatSettings& fs = rtl::formatSettings();
  const std::string settings{fs.decimalSeparator, fs.thousandSeparator, fs.dateSeparator};
  if (last.Kind != Column.Kind || last.Translate != Column.TranslateValue || last.Boolean != Column.Boolean ||
      last.Text != CellText || last.PickText != pickText || last.Settings != settings) {
    last.Settings = settings;
    last.Tree = ReadFilterCellTree(Column, CellText);
    last.Text = std::string(CellText);
    last.PickText = pickText;
    last.Kind = Column.Kind;
    last.Translate = Column.TranslateValue;
    last.Boolean = Column.Boolean;
  }
  const TFilterCellTree& tree = last.Tree;
  if (tree.AnyOf.empty()) return tree.IsNull ? Field->isNull() : tree.NotNull ? !Field->isNull() : true;
  if (Field->isNull()) return tree.IsNull;
  return std::any_of(tree.AnyOf.begin(), tree.AnyOf.end(), [&](const std::vector<TFilterTerm>& run) {
    return std::all_of(run.begin(), run.end(), [&](const TFilterTerm& t) { return MatchTerm(Column, *Field, t); });
  });
}

bool CellNeedsServerTextOrder(const TFilterColumnInfo& Column, const pf::db::Field& Field, std::string_view CellText) {
  const bool coded = Column.TranslateValue && Column.PickList && Column.PickList->count() > 0;
  if (Column.Kind != fkText || coded) return false;
  // The order is asked of the server only for a cell that orders texts.
  const TFilterCellTree tree = ReadFilterCellTree(Column, CellText);
  for (const std::vector<TFilterTerm>& run : tree.AnyOf)
    for (const TFilterTerm& t : run)
      if (t.HasRange && !t.Low.empty() && !t.High.empty()) return !rtl::collationAvailable(CollationOf(Field));
  return false;
}

TColumnFilter ComposeColumnFilter(const std::string& Caption, const std::string& FieldName, const std::string& Text,
                                  int Kind, const rtl::StringList* PickList, bool FiredacSyntax, bool Boolean,
                                  bool BytesOrder) {
  TColumnFilter out;
  const std::string& F = FieldName;
  const std::string_view text = ReadFilterCell(Text).Text;
  if (std::size_t at = text.find('@'); at != std::string::npos) {
    // A condition typed as SQL enters the statement only as one expression inside its parentheses.
    std::string raw(text.substr(at + 1, 500));
    if (rtl::trim(raw).empty() || !IsSafeSqlFragment(raw)) {
      Warn(MlText(&TMLCtrl32::mlEroareInConditie, "Eroare in conditie!"), F);
      return out;
    }
    out.Condition = F + " is not null and (" + raw + ")";
    out.CaptionPart = "@11 $1" + raw;
    return out;
  }
  const TFilterColumnInfo column{Kind, PickList != nullptr, PickList, Boolean};
  const TFilterCellTree tree = ReadFilterCellTree(column, Text, &F);
  // The condition and the caption are written from the terms that read, so neither ends in a join.
  const TSqlComposer sql(F, FiredacSyntax, false, Boolean, BytesOrder);
  std::string cond;
  out.CaptionPart = " $5@9 " + Caption + "~=~@11 $1";
  // The null mark is a choice of its own, OR-ed with the terms; "not null" before terms is what the terms ask
  // anyway, so the label names it only alone.
  const bool nullShown = tree.IsNull || (tree.NotNull && tree.AnyOf.empty());
  if (nullShown) out.CaptionPart += std::string(tree.IsNull ? " null" : " not null") + " $5";
  for (std::size_t r = 0; r < tree.AnyOf.size(); ++r) {
    const std::vector<TFilterTerm>& run = tree.AnyOf[r];
    if (r > 0 || nullShown) out.CaptionPart += "$5 sau $1";
    if (r > 0) cond += " OR ";
    std::string all;
    for (std::size_t i = 0; i < run.size(); ++i) {
      const TFilterTerm& t = run[i];
      const TTermSql s = sql.Term(t, Kind, PickList);
      if (i > 0) all += " AND ", out.CaptionPart += "$5 si $1";
      all += s.Condition;
      const char* mark = !t.Negated ? "" : Kind == fkText ? "NU" : "<>";
      out.CaptionPart += std::string(mark) + " " + s.Caption + " $5";
    }
    // AND binds first on the server too; the parentheses say so to whoever reads the statement.
    cond += run.size() > 1 && tree.AnyOf.size() > 1 ? "(" + all + ")" : all;
  }
  if (!cond.empty()) {
    cond = F + " is not null and (" + cond + ")";
    if (tree.IsNull) cond = F + " is null or (" + cond + ")";
  } else if (tree.IsNull || tree.NotNull) {
    cond = F + " is " + std::string(tree.NotNull ? "not" : "") + " null ";
  } else {
    out.CaptionPart.clear();
  }
  out.Condition = cond;
  return out;
}

// ---------------------------------------------------------------------------------------------------------------------
// Keys and numbers

void FilterCellKeyPress(int Kind, char32_t& Key) {
  const char32_t BS = 8, CR = 13, ESC = 27;
  auto in = [&](std::string_view set) { return Key < 128 && set.find(static_cast<char>(Key)) != std::string_view::npos; };
  auto isRange = [&] { return FilterRangeSymbol.size() == 1 && Key == static_cast<unsigned char>(FilterRangeSymbol[0]); };
  bool pass = false;
  switch (Kind) {
    case fkText:
    case fkYesNo:
      pass = Key == BS || Key == CR || Key == ESC || (Key >= U' ' && Key <= U'}' && Key != U'%');
      break;
    case fkNumber: {
      // Both separators pass, as the number reader reads them: a comma under decimal-point settings is the reader's
      // to take or to refuse with its message, never a key silently lost ("10,5" is not "105").
      const char32_t dec = static_cast<unsigned char>(rtl::formatSettings().decimalSeparator);
      if (Key == U'.') Key = dec;
      pass = Key == BS || Key == CR || Key == ESC || in("!&-0123456789;<=>@,.") || isRange() || Key == dec;
      break;
    }
    case fkDate:
      pass = Key == BS || Key == CR || Key == ESC || in("!&.0123456789;<=>@") || isRange();
      break;
    default:
      break;
  }
  if (!pass) Key = 0;
}

double RoundToDecimals(double X, int Decimals) { return ::RoundToDecimals(X, Decimals); }

std::string NumberToExprText(double X) { return CalcNumberToText(X); }

double EvaluateNumberText(const std::string& Text, bool& Error, bool& UsedMulDiv) {
  Error = false;
  return EvalExpression(Text, Error, UsedMulDiv);
}

std::string MiniFilterResult(int DataType, int Row, const std::string& v, const std::string& v2, int NullChoice) {
  const std::string& S = FilterRangeSymbol;
  std::string r;
  switch (DataType) {
    case fkText:
      r = Row == 0 ? v : Row == 1 ? v + S : "!" + v;
      break;
    case fkNumber:
      r = Row == 0 ? "=" + v : Row == 1 ? "!=" + v : Row == 2 ? v + S : Row == 3 ? S + v : v + S + v2;
      break;
    case fkDate:
      r = Row == 0 ? v : Row == 1 ? "!" + v : Row == 2 ? v + S : Row == 3 ? S + v : v + S + v2;
      break;
    case fkYesNo:
      return Row == 0 ? "d" : "n";
    default:
      return {};
  }
  const std::string marker = NullChoice == 0 ? "?" : "!?";
  if (DataType <= fkDate && v.empty()) return marker;
  if (NullChoice == 0 && !r.empty()) r = "?;" + r;
  return r;
}

}  // namespace kvz

// ---------------------------------------------------------------------------------------------------------------------
// The condition dialog

namespace kvz {

namespace ui = pf::ui;

namespace {
TEditMiniFilterForm* g_MiniFilterForm = nullptr;
constexpr int kRowHeight = 20;
}  // namespace

TEditMiniFilterForm::TEditMiniFilterForm(rtl::Component* AOwner, int ADataType, const std::string& ACaption)
    : TKalvTitleForm(AOwner), DataType(ADataType) {
  setBorderStyle(ui::bsDialog);
  setColor(rtl::clBtnFace);
  setKeyPreview(true);
  setCaption("Caut inregistrari care au :");
  setClientWidth(352);
  setClientHeight(203);
  // Built in code: the title strip and the frame come as they do for a form read from its description.
  loaded();
  SetCaption("Caut inregistrari care au :");
  const int top = TitleBar() ? TitleBar()->height() : 0;
  PDisplayName = new ui::Panel(this);
  PDisplayName->setParent(this);
  PDisplayName->setBounds(0, top, 352, 36);
  PDisplayName->setBevelOuter(ui::bvNone);
  PDisplayName->setAlignment(ui::taLeftJustify);
  PDisplayName->setCaption("  " + ACaption);
  PDisplayName->font().setStyle(ui::fsBold);
  KalvTouchButton2 = new TKalvTouchButton(this, mkExit);
  KalvTouchButton2->setParent(PDisplayName);
  KalvTouchButton2->setBounds(352 - 40, 2, 36, 32);
  KalvTouchButton2->SetModalResult(ui::mrCancel);
  KalvTouchButton3 = new TKalvTouchButton(this, mkOK);
  KalvTouchButton3->setParent(PDisplayName);
  KalvTouchButton3->setBounds(352 - 80, 2, 36, 32);
  KalvTouchButton3->SetModalResult(ui::mrOk);
  Pozitie = new TKalvActiveListBox(this);
  Pozitie->setParent(this);
  Pozitie->setBorderStyle(ui::bsNone);
  Pozitie->setItemHeight(kRowHeight);
  Pozitie->setBounds(8, top + 42, 180, 5 * kRowHeight);
  Pozitie->OnChange = [this](rtl::Component*) { PozitieChange(); };
  Pozitie->onKeyDown = [this](rtl::Component*, int& k, ui::ShiftState) {
    if (k != ui::VK_RETURN) return;
    k = 0;
    if (DataType == fkYesNo) {
      setModalResult(ui::mrOk);
    } else {
      int row = std::max(Pozitie->itemIndex(), 0);
      if (ELine[row][0] && ELine[row][0]->canFocus()) ELine[row][0]->setFocus();
    }
  };
  auto edit = [this](int row, int tag, int left, int width) {
    auto* e = new TKalvActiveEdit(this);
    e->setParent(this);
    e->setTag(tag);
    e->setBounds(left, 0, width, 18);
    e->onKeyPress = [this, e](rtl::Component*, char32_t& k) { EditKeyPress(e, k); };
    e->onKeyDown = [this, e](rtl::Component*, int& k, ui::ShiftState) { EditKeyDown(e, k); };
    (void)row;
    return e;
  };
  EEgal = edit(0, 1, 192, 150);
  EDiferit = edit(1, 1, 192, 150);
  EMaiMare = edit(2, 1, 192, 150);
  EMaiMic = edit(3, 1, 192, 150);
  EStart = edit(4, 0, 192, 73);
  EEnd = edit(4, 2, 269, 73);
  ELine[0][0] = EEgal;
  ELine[1][0] = EDiferit;
  ELine[2][0] = EMaiMare;
  ELine[3][0] = EMaiMic;
  ELine[4][0] = EStart;
  ELine[4][1] = EEnd;
  KalvActiveLabel6 = new TKalvActiveLabel(this);
  KalvActiveLabel6->setParent(this);
  KalvActiveLabel6->setCaption("..doar inregistrarile");
  rgFiltruNull = new TKalvRadioGroup(this);
  rgFiltruNull->setParent(this);
  rgFiltruNull->SetColumns(2);
  rgFiltruNull->Items().add("null");
  rgFiltruNull->Items().add("not null");
  rgFiltruNull->SetItemIndex(1);
}

void TEditMiniFilterForm::Prepare() {
  auto text = [](const TmlText TMLCtrl32::*item, const char* fallback) { return MlText(item, fallback); };
  rtl::StringList& items = Pozitie->items();
  items.clear();
  switch (DataType) {
    case fkText:
      items.add(text(&TMLCtrl32::mlContineTextul, "..contine textul"));
      items.add(text(&TMLCtrl32::mlIncepeCuTextul, "..incepe cu textul        "));
      items.add(text(&TMLCtrl32::mlNuContineTextul, "..nu contine textul       "));
      break;
    case fkNumber:
      items.add(text(&TMLCtrl32::mlEgalCu, "..egal cu                 "));
      items.add(text(&TMLCtrl32::mlDiferitDe, "..diferit de              "));
      items.add(text(&TMLCtrl32::mlMaiMareSauEgalCu, "..mai mare sau egal cu    "));
      items.add(text(&TMLCtrl32::mlMaiMicSauEgalCu, "..mai mic sau egal cu     "));
      items.add(text(&TMLCtrl32::mlInIntervalul, "..in intervalul           "));
      break;
    case fkDate:
      items.add(text(&TMLCtrl32::mlEgalaCu, "..egala cu                "));
      items.add(text(&TMLCtrl32::mlDiferitaDe, "..diferita de             "));
      items.add(text(&TMLCtrl32::mlIncepandCu, "..incepand cu             "));
      items.add(text(&TMLCtrl32::mlTerminandCu, "..terminand cu            "));
      items.add(text(&TMLCtrl32::mlInIntervalul, "..in intervalul           "));
      break;
    case fkYesNo:
      items.add(text(&TMLCtrl32::mlCuValoareaDa, "..cu valoarea DA   "));
      items.add(text(&TMLCtrl32::mlCuValoareaNu, "..cu valoarea NU"));
      break;
    default:
      break;
  }
  const int listHeight = 5 * kRowHeight;
  Pozitie->setHeight(listHeight);
  for (int row = 0; row < 5; ++row)
    for (TKalvActiveEdit* e : ELine[row])
      if (e) e->setTop(Pozitie->top() + row * kRowHeight + (kRowHeight - e->height()) / 2);
  const int labelTop = Pozitie->top() + listHeight + 2;
  KalvActiveLabel6->setBounds(8, labelTop + 6, 140, 16);
  rgFiltruNull->setBounds(150, labelTop, 192, 30);
  setClientHeight(labelTop + 38);
  Pozitie->setItemIndex(0);
  PozitieChange();
}

void TEditMiniFilterForm::PozitieChange() {
  for (auto& row : ELine)
    for (TKalvActiveEdit* e : row)
      if (e) e->setVisible(false);
  if (DataType == fkYesNo) return;
  int row = Pozitie->itemIndex();
  if (row < 0 || row > 4) return;
  for (TKalvActiveEdit* e : ELine[row])
    if (e) e->setVisible(true);
}

void TEditMiniFilterForm::EditKeyPress(TKalvActiveEdit* e, char32_t& Key) {
  FilterCellKeyPress(DataType, Key);
  if (Key == ui::VK_RETURN) {
    Key = 0;
    if (e->tag() == 0)
      EEnd->setFocus();
    else
      setModalResult(ui::mrOk);
  } else if (Key == ui::VK_ESCAPE) {
    Key = 0;
    setModalResult(ui::mrCancel);
  }
}

void TEditMiniFilterForm::EditKeyDown(TKalvActiveEdit* e, int& Key) {
  if (Key == ui::VK_LEFT) {
    if (e->tag() == 1 && Pozitie->canFocus()) {
      Pozitie->setFocus();
      Key = 0;
    } else if (e == EEnd) {
      EStart->setFocus();
      Key = 0;
    }
  } else if (Key == ui::VK_RIGHT && e == EStart) {
    EEnd->setFocus();
    Key = 0;
  } else if (Key == ui::VK_UP || Key == ui::VK_DOWN) {
    int row = std::clamp(Pozitie->itemIndex() + (Key == ui::VK_DOWN ? 1 : -1), 0, Pozitie->count() - 1);
    Pozitie->setItemIndex(row);
    PozitieChange();
    if (ELine[row][0] && ELine[row][0]->canFocus()) ELine[row][0]->setFocus();
    Key = 0;
  }
}

int TEditMiniFilterForm::ConditionCount() const { return Pozitie->count(); }

void TEditMiniFilterForm::ChooseRow(int Row) {
  Pozitie->setItemIndex(Row);
  PozitieChange();
}

void TEditMiniFilterForm::TypeValues(const std::string& v, const std::string& v2) {
  int row = std::max(Pozitie->itemIndex(), 0);
  if (ELine[row][0]) ELine[row][0]->setText(v);
  if (ELine[row][1]) ELine[row][1]->setText(v2);
}

void TEditMiniFilterForm::ChooseNull(int Choice) { rgFiltruNull->SetItemIndex(Choice); }

void TEditMiniFilterForm::BuildResult() {
  int row = std::max(Pozitie->itemIndex(), 0);
  std::string v = ELine[row][0] ? ELine[row][0]->text() : std::string();
  Rezultat = MiniFilterResult(DataType, row, v, EEnd->text(), rgFiltruNull->ItemIndex() == 0 ? 0 : 1);
}

TEditMiniFilterForm* ActiveMiniFilterForm() { return g_MiniFilterForm; }

void ShowMiniFilterOn(ui::StringGrid* FilterRow, const std::string& Caption, int DataType) {
  if (!FilterRow) return;
  std::unique_ptr<TEditMiniFilterForm> f(
      new TEditMiniFilterForm(ui::Application::exists() ? &ui::Application::instance() : nullptr, DataType, Caption));
  g_MiniFilterForm = f.get();
  const int c = FilterRow->col();
  const Rect r = FilterRow->cellRect(c, 0);
  const Point p = FilterRow->clientToScreen({r.left, r.top + FilterRow->rowHeights(0)});
  f->setPosition(ui::poDesigned);
  f->setLeft(p.x);
  f->setTop(p.y);
  f->Prepare();
  if (DataType == fkYesNo)
    f->setActiveControl(f->Pozitie);
  else
    f->setActiveControl(f->EEgal);
  if (f->showModal() == ui::mrOk) f->BuildResult();
  const std::string result = f->Rezultat;
  g_MiniFilterForm = nullptr;
  f.reset();
  if (!result.empty()) {
    std::string cell = FilterRow->cells(c, 0);
    FilterRow->setCells(c, 0, cell.empty() ? result : cell + ";" + result);
  }
  if (FilterRow->canFocus()) FilterRow->setFocus();
}

}  // namespace kvz
