#include "conditional.h"

#include <algorithm>
#include <cctype>

namespace kvz::oraparser {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class CcReader {
public:
  CcReader(std::string_view text, const std::function<CcValue(const std::string&)>& names) : names_(names) {
    tokenize(text);
  }
  CcValue read() {
    CcValue v = disjunction();
    return at_ == tokens_.size() ? v : CcValue{};
  }

private:
  void tokenize(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if (std::isspace(c)) {
        ++i;
      } else if (t.compare(i, 2, "--") == 0) {
        while (i < t.size() && t[i] != '\n') ++i;
      } else if (t.compare(i, 2, "/*") == 0) {
        const std::size_t end = t.find("*/", i + 2);
        i = end == std::string_view::npos ? t.size() : end + 2;
      } else if (c == '\'') {
        std::string lit = "'";
        for (++i; i < t.size(); ++i) {
          if (t[i] == '\'' && i + 1 < t.size() && t[i + 1] == '\'') lit += t[++i];
          else if (t[i] == '\'') break;
          else lit += t[i];
        }
        ++i;
        tokens_.push_back(lit);
      } else if (std::isalnum(c) || c == '_' || c == '$' || c == '#') {
        std::size_t j = i;
        while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_' || t[j] == '$' ||
                                t[j] == '#' || t[j] == '.'))
          ++j;
        tokens_.push_back(upper(std::string(t.substr(i, j - i))));
        i = j;
      } else {
        static const char* const two[] = {"<=", ">=", "<>", "!=", "~=", "^="};
        std::string op(1, static_cast<char>(c));
        for (const char* o : two)
          if (t.compare(i, 2, o) == 0) op = o;
        tokens_.push_back(op);
        i += op.size();
      }
    }
  }
  bool take(const char* word) {
    if (at_ < tokens_.size() && tokens_[at_] == word) return ++at_, true;
    return false;
  }
  static CcValue boolean(bool b) { return CcValue::boolean(b); }
  CcValue disjunction() {
    CcValue v = conjunction();
    while (take("OR")) {
      const CcValue w = conjunction();
      if ((v.kind == CcValue::Bool && v.b) || (w.kind == CcValue::Bool && w.b)) v = boolean(true);
      else if (v.kind == CcValue::Unknown || w.kind == CcValue::Unknown) v = {};
      else if (v.kind == CcValue::Null || w.kind == CcValue::Null) v = CcValue::null();
      else v = boolean(false);
    }
    return v;
  }
  CcValue conjunction() {
    CcValue v = negation();
    while (take("AND")) {
      const CcValue w = negation();
      if ((v.kind == CcValue::Bool && !v.b) || (w.kind == CcValue::Bool && !w.b)) v = boolean(false);
      else if (v.kind == CcValue::Unknown || w.kind == CcValue::Unknown) v = {};
      else if (v.kind == CcValue::Null || w.kind == CcValue::Null) v = CcValue::null();
      else v = boolean(true);
    }
    return v;
  }
  CcValue negation() {
    if (!take("NOT")) return comparison();
    const CcValue v = negation();
    return v.kind == CcValue::Bool ? boolean(!v.b) : v.kind == CcValue::Null ? v : CcValue{};
  }
  CcValue comparison() {
    const CcValue a = primary();
    if (take("IS")) {
      const bool negated = take("NOT");
      if (!take("NULL") || a.kind == CcValue::Unknown) return {};
      return boolean((a.kind == CcValue::Null) != negated);
    }
    static const char* const ops[] = {"=", "<>", "!=", "~=", "^=", "<", ">", "<=", ">="};
    for (const char* op : ops) {
      if (!take(op)) continue;
      const CcValue b = primary();
      if (a.kind == CcValue::Unknown || b.kind == CcValue::Unknown) return {};
      if (a.kind == CcValue::Null || b.kind == CcValue::Null) return CcValue::null();
      if (a.kind != b.kind) return {};
      const std::string o = op;
      const auto holds = [&](int c) {
        return o == "=" ? c == 0 : o == "<" ? c < 0 : o == ">" ? c > 0 : o == "<=" ? c <= 0 : o == ">=" ? c >= 0
                                                                                                     : c != 0;
      };
      if (a.kind == CcValue::Text) return boolean(holds(a.s.compare(b.s)));
      if (a.kind == CcValue::Bool)
        return o == "=" || (o.size() == 2 && o != "<=" && o != ">=") ? boolean(holds(a.b != b.b)) : CcValue{};
      // Numbers: the comparison holds for every value they may have, or for none.
      bool all = true, none = true;
      for (long x = a.lo; x <= a.hi; ++x)
        for (long y = b.lo; y <= b.hi; ++y) (holds(x < y ? -1 : x > y ? 1 : 0) ? none : all) = false;
      return all ? boolean(true) : none ? boolean(false) : CcValue{};
    }
    return a;
  }
  CcValue primary() {
    if (at_ >= tokens_.size()) return {};
    const std::string t = tokens_[at_++];
    if (t == "(") {
      const CcValue v = disjunction();
      return take(")") ? v : CcValue{};
    }
    if (t == "TRUE" || t == "FALSE") return boolean(t == "TRUE");
    if (t == "NULL") return CcValue::null();
    if (t[0] == '\'') return CcValue::text(t.substr(1));
    if (std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }) && t.size() < 10)
      return CcValue::number(std::stol(t), std::stol(t));
    return name(t);
  }
  CcValue name(const std::string& n) const {
    if (n == "DBMS_DB_VERSION.VERSION") return CcValue::number(12, 23);
    if (n.rfind("DBMS_DB_VERSION.VER_LE_", 0) == 0) {
      const std::string release = n.substr(23);
      const long major = std::atol(release.c_str());
      return major > 0 && major <= 11 ? boolean(false) : CcValue{};
    }
    const CcValue v = names_(n);
    return v.kind == CcValue::Unknown && n.rfind("$$", 0) == 0 ? inquiryValue(n) : v;
  }

  const std::function<CcValue(const std::string&)>& names_;
  std::vector<std::string> tokens_;
  std::size_t at_ = 0;
};

// A token of the text: a word (in capitals; "$IF", "$$NAME" and a quoted name are words too) or one character of
// punctuation. Blanks, comments and literals are passed over.
struct Token {
  std::size_t begin, end;
  std::string word;  // empty for punctuation
  char punct = 0;
};

bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

std::vector<Token> tokens(std::string_view t) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (t.compare(i, 2, "--") == 0) {
      const std::size_t eol = t.find('\n', i);
      i = eol == std::string_view::npos ? t.size() : eol + 1;
    } else if (t.compare(i, 2, "/*") == 0) {
      const std::size_t end = t.find("*/", i + 2);
      i = end == std::string_view::npos ? t.size() : end + 2;
    } else if (c == '\'' || ((c == 'q' || c == 'Q') && i + 1 < t.size() && t[i + 1] == '\'' &&
                             (i == 0 || !wordChar(static_cast<unsigned char>(t[i - 1]))))) {
      // A literal: '...' with quotes doubled inside, or q'[...]'.
      if (c != '\'' && i + 2 < t.size()) {
        const char open = t[i + 2];
        const char close = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
        const std::size_t end = t.find(std::string{close, '\''}, i + 3);
        i = end == std::string_view::npos ? t.size() : end + 2;
        continue;
      }
      std::size_t j = i + 1;
      while (j < t.size() && !(t[j] == '\'' && (j + 1 >= t.size() || t[j + 1] != '\''))) j += t[j] == '\'' ? 2 : 1;
      i = std::min(j + 1, t.size());
    } else if (c == '"') {
      const std::size_t end = t.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? t.size() : end + 1;
      out.push_back({i, stop, std::string(t.substr(i, stop - i)), 0});
      i = stop;
    } else if (wordChar(c)) {
      std::size_t j = i;
      while (j < t.size() && wordChar(static_cast<unsigned char>(t[j]))) ++j;
      out.push_back({i, j, upper(std::string(t.substr(i, j - i))), 0});
      i = j;
    } else {
      out.push_back({i, i + 1, {}, static_cast<char>(c)});
      ++i;
    }
  }
  return out;
}

// Blanks in place of text, its line ends kept.
void blank(std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < s.size(); ++i)
    if (s[i] != '\n') s[i] = ' ';
}

class Preprocessor {
public:
  explicit Preprocessor(std::string_view source) : out_(source), tokens_(tokens(source)) {}

  bool run() {
    select(0, tokens_.size());
    return changed_;
  }
  std::string take() { return std::move(out_); }

private:
  // The $IF ... $END starting at token i: the tokens of its $IF, $ELSIF, $THEN, $ELSE and $END at its own level.
  struct Construct {
    std::vector<std::size_t> arms;  // the $IF, $ELSIF and $ELSE tokens in order
    std::vector<std::size_t> thens;  // the $THEN of each arm with a condition
    std::size_t end = 0;
    bool ok = false;
  };
  Construct construct(std::size_t i, std::size_t stop) const {
    Construct c;
    c.arms.push_back(i);
    int depth = 0;
    for (std::size_t k = i + 1; k < stop; ++k) {
      const std::string& w = tokens_[k].word;
      if (w == "$IF" || w == "$ERROR") {
        ++depth;
      } else if (w == "$END") {
        if (depth == 0) {
          c.end = k;
          c.ok = c.thens.size() == c.arms.size() || c.thens.size() + 1 == c.arms.size();
          return c;
        }
        --depth;
      } else if (depth == 0 && w == "$THEN") {
        if (c.thens.size() + 1 != c.arms.size()) return c;
        c.thens.push_back(k);
      } else if (depth == 0 && (w == "$ELSIF" || w == "$ELSE")) {
        if (c.thens.size() != c.arms.size() || tokens_[c.arms.back()].word == "$ELSE") return c;
        c.arms.push_back(k);
      }
    }
    return c;
  }

  // Resolves every $IF among the tokens [from, stop) whose choice the text tells.
  void select(std::size_t from, std::size_t stop) {
    for (std::size_t i = from; i < stop; ++i) {
      if (tokens_[i].word != "$IF") continue;
      const Construct c = construct(i, stop);
      if (!c.ok) return;  // an $IF without its $THEN or $END: the grammar says where
      // The arm chosen: the first whose condition is TRUE, else $ELSE's; none when every condition is FALSE or NULL.
      std::size_t chosen = c.arms.size();
      bool known = true;
      for (std::size_t a = 0; a < c.arms.size() && known; ++a) {
        if (a == c.thens.size()) {
          chosen = a;
          break;
        }
        const std::size_t from = tokens_[c.arms[a]].end, to = tokens_[c.thens[a]].begin;
        const CcValue v = readCondition(std::string_view(out_).substr(from, to - from),
                                        [](const std::string&) { return CcValue{}; });
        if (v.kind == CcValue::Bool && v.b) chosen = a;
        else if (v.kind != CcValue::Null && v.kind != CcValue::Bool) known = false;
        if (chosen == a) break;
      }
      if (!known) {
        i = c.end;
        continue;
      }
      // The branch chosen runs from its $THEN (or $ELSE) to the next arm or the $END.
      std::size_t first = 0, last = 0;  // its tokens
      if (chosen < c.arms.size()) {
        first = (chosen < c.thens.size() ? c.thens[chosen] : c.arms[chosen]) + 1;
        last = chosen + 1 < c.arms.size() ? c.arms[chosen + 1] : c.end;
        bool error = false;
        for (std::size_t k = first; k < last; ++k) error = error || tokens_[k].word == "$ERROR";
        if (error) {
          // Oracle refuses the unit unless an inner $IF leaves the $ERROR out: those are resolved first.
          select(first, last);
          bool left = false;
          for (std::size_t k = first; k < last; ++k)
            left = left || (tokens_[k].word == "$ERROR" && out_[tokens_[k].begin] == '$');
          if (left) {
            i = c.end;
            continue;
          }
        }
      }
      const std::size_t start = tokens_[i].begin, finish = tokens_[c.end].end;
      if (chosen < c.arms.size()) {
        const std::size_t keepFrom = tokens_[first - 1].end, keepTo = tokens_[last].begin;
        blank(out_, start, keepFrom);
        blank(out_, keepTo, finish);
        select(first, last);
      } else {
        blank(out_, start, finish);
      }
      changed_ = true;
      i = c.end;
    }
  }

  std::string out_;
  std::vector<Token> tokens_;
  bool changed_ = false;
};

}  // namespace

CcValue inquiryValue(const std::string& directive) {
  // $$PLSQL_CCFLAGS is the flags' own text: empty, as the flags are taken, and Oracle's empty text is NULL.
  static const char* const predefined[] = {
      "$$PLSQL_LINE",      "$$PLSQL_UNIT",        "$$PLSQL_UNIT_OWNER", "$$PLSQL_UNIT_TYPE",     "$$PLSCOPE_SETTINGS",
      "$$PLSQL_CODE_TYPE", "$$PLSQL_DEBUG",       "$$PLSQL_OPTIMIZE_LEVEL", "$$PLSQL_WARNINGS",
      "$$NLS_LENGTH_SEMANTICS", "$$PERMIT_92_WRAP_FORMAT"};
  for (const char* p : predefined)
    if (directive == p) return {};
  return CcValue::null();
}

CcValue readCondition(std::string_view text, const std::function<CcValue(const std::string&)>& names) {
  return CcReader(text, names).read();
}

std::string preprocessed(std::string_view source) {
  if (source.find('$') == std::string_view::npos) return {};
  Preprocessor p(source);
  return p.run() ? p.take() : std::string();
}

namespace {

// The tokens of a text with what both scans of its packages ask of them.
class PackageTokens {
public:
  explicit PackageTokens(std::string_view source) : t(tokens(source)) {}
  const std::vector<Token> t;

  bool is(std::size_t k, const char* w) const { return k < t.size() && t[k].word == w; }
  // The token after the IS / AS that ends the head starting at k, or 0 when a ";" (a declaration only) comes first.
  std::size_t headEnd(std::size_t k) const {
    int parens = 0;
    for (; k < t.size(); ++k) {
      if (t[k].punct == '(') ++parens;
      else if (t[k].punct == ')') --parens;
      else if (parens == 0 && t[k].punct == ';') return 0;
      else if (parens == 0 && (t[k].word == "IS" || t[k].word == "AS")) return k + 1;
    }
    return 0;
  }
  // The token after the END that closes the part opened before j (a routine's head 'R', whose declarations follow,
  // or a BEGIN 'B'). What opens a part END closes is kept on a stack -- a routine's head, a DECLARE, a BEGIN (the
  // one after a head or a DECLARE takes its place), a CASE; END IF and END LOOP close what none of them opened. The
  // part ends with the END that empties the stack.
  std::size_t closingEnd(std::size_t j, char opened) const {
    std::vector<char> open{opened};
    for (; j < t.size() && !open.empty(); ++j) {
      const std::string& w = t[j].word;
      const bool declaring = open.back() == 'R' || open.back() == 'D';
      if (declaring && (w == "FUNCTION" || w == "PROCEDURE")) {
        if (const std::size_t b = headEnd(j + 1)) {
          open.push_back('R');
          j = b - 1;
        }
      } else if (w == "DECLARE") {
        open.push_back('D');
      } else if (w == "BEGIN") {
        if (declaring) open.back() = 'B';
        else open.push_back('B');
      } else if (w == "CASE") {
        open.push_back('C');
      } else if (w == "END") {
        if (is(j + 1, "IF") || is(j + 1, "LOOP")) {
          ++j;
        } else {
          if (is(j + 1, "CASE")) ++j;
          open.pop_back();
        }
      }
    }
    return j;
  }
  // The token after the ";" that ends the routine defined from body on (the token after its IS / AS); 0 when the
  // text ends first.
  std::size_t routineEnd(std::size_t body) const {
    std::size_t j = closingEnd(body, 'R');
    while (j < t.size() && t[j].punct != ';') ++j;
    return j < t.size() ? j + 1 : 0;
  }
  // The token after the $END that closes the $IF at k, or t.size().
  std::size_t conditionalEnd(std::size_t k) const {
    int depth = 0;
    for (; k < t.size(); ++k) {
      if (t[k].word == "$IF") ++depth;
      else if (t[k].word == "$END" && --depth == 0) return k + 1;
    }
    return t.size();
  }
  // The token after the name of the package whose PACKAGE word is at k (a dotted name: schema.package).
  std::size_t afterPackageName(std::size_t k) const {
    if (is(k + 1, "BODY")) ++k;
    std::size_t i = k + 2;
    while (i + 1 < t.size() && t[i].punct == '.' && !t[i + 1].word.empty()) i += 2;
    return i;
  }
};

// The words SQL*Plus reads as its own commands, each taking the rest of its line.
bool sqlPlusCommand(const Token& w) {
  static const char* const commands[] = {"PROMPT", "REM",   "REMARK",   "SHOW",     "SPOOL", "SET",
                                         "WHENEVER", "DEFINE", "UNDEFINE", "PAUSE", "EXEC", "EXECUTE"};
  if (w.punct == '@') return true;
  for (const char* c : commands)
    if (w.word == c) return true;
  return false;
}

// What the declarations among the tokens [from, to) declare: the first name of each, after its TYPE, SUBTYPE,
// CURSOR, FUNCTION or PROCEDURE, or the exception an EXCEPTION_INIT binds. The words of an $IF around them are
// passed over, and its conditions.
std::vector<std::string> declaredNames(const PackageTokens& p, std::size_t from, std::size_t to) {
  std::vector<std::string> names;
  const auto& t = p.t;
  const auto bare = [](std::string w) {
    if (w.size() > 1 && w.front() == '"') w = w.substr(1, w.size() - 2);
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  bool starting = true;
  for (std::size_t k = from; k < to; ++k) {
    const std::string& w = t[k].word;
    if (w == "$IF" || w == "$ELSIF") {
      while (k < to && t[k].word != "$THEN") ++k;
      starting = true;
      continue;
    }
    if (w == "$ELSE" || w == "$END" || w == "$THEN") {
      starting = true;
      continue;
    }
    if (t[k].punct == ';' || t[k].punct == '/') {
      starting = true;
      continue;
    }
    if (!starting) continue;
    starting = false;
    if (w.empty() || sqlPlusCommand(t[k]) || w == "BEGIN" || w == "END") continue;
    if (w == "FUNCTION" || w == "PROCEDURE") {
      if (k + 1 < to && !t[k + 1].word.empty()) names.push_back(bare(t[k + 1].word));
      // A definition: its declarations and statements declare nothing of the package.
      if (const std::size_t body = p.headEnd(k + 1); body != 0 && body < to)
        if (const std::size_t end = p.routineEnd(body); end != 0) {
          k = end - 1;
          starting = true;
        }
    } else if (w == "TYPE" || w == "SUBTYPE" || w == "CURSOR") {
      if (k + 1 < to && !t[k + 1].word.empty()) names.push_back(bare(t[k + 1].word));
    } else if (w == "PRAGMA") {
      if (p.is(k + 1, "EXCEPTION_INIT") && k + 3 < to && t[k + 2].punct == '(' && !t[k + 3].word.empty())
        names.push_back(bare(t[k + 3].word));
    } else {
      names.push_back(bare(w));
    }
  }
  return names;
}

}  // namespace

std::vector<RoutineSpan> packageRoutines(std::string_view source) {
  const PackageTokens p(source);
  const auto& t = p.t;
  std::vector<RoutineSpan> spans;
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (!(p.is(k, "PACKAGE") && p.is(k + 1, "BODY"))) continue;
    std::size_t i = p.headEnd(k + 2);
    if (i == 0) continue;
    // The items of the body, up to its initialisation or its END.
    while (i < t.size() && !p.is(i, "BEGIN") && !p.is(i, "END")) {
      if (!p.is(i, "FUNCTION") && !p.is(i, "PROCEDURE")) {
        ++i;
        continue;
      }
      const std::size_t head = i, body = p.headEnd(i + 1);
      if (body == 0) {  // a declaration ahead of its definition
        while (i < t.size() && t[i].punct != ';') ++i;
        continue;
      }
      const std::size_t j = p.routineEnd(body);
      if (j == 0) break;
      spans.push_back({t[head].begin, t[body - 1].end, t[j - 1].begin});
      i = j;
    }
    // The initialisation: its statements and handlers, up to the END of the package.
    if (p.is(i, "BEGIN")) {
      const std::size_t end = p.closingEnd(i + 1, 'B');
      if (end <= t.size() && end > i + 1 && p.is(end - 1, "END"))
        spans.push_back({t[i].begin, t[i].end, t[end - 1].begin, true});
      i = end;
    }
    k = i;
  }
  return spans;
}

std::vector<std::string> declaredNames(std::string_view declarations) {
  const PackageTokens p(declarations);
  return declaredNames(p, 0, p.t.size());
}

std::vector<PackageItem> packageItems(std::string_view source) {
  const PackageTokens p(source);
  const auto& t = p.t;
  std::vector<PackageItem> items;
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (!p.is(k, "PACKAGE")) continue;
    const std::size_t named = p.afterPackageName(k);
    std::size_t i = p.headEnd(named);
    if (i == 0) continue;
    // The clauses between the name and IS / AS.
    if (i - 1 > named) items.push_back({t[named - 1].end, t[i - 1].begin, PackageItem::Header, {}});
    std::size_t from = t[i - 1].end;  // where the next item starts: the end of the one before
    const auto add = [&](std::size_t first, std::size_t last, PackageItem::Kind kind) {
      // The tokens [first, last).
      const std::size_t to = last < t.size() ? t[last - 1].end : source.size();
      items.push_back({from, to, kind, kind == PackageItem::Declaration ? declaredNames(p, first, last)
                                                                        : std::vector<std::string>{}});
      from = to;
    };
    while (i < t.size()) {
      if (p.is(i, "END")) {
        std::size_t j = i;
        while (j < t.size() && t[j].punct != ';') ++j;
        add(i, std::min(j + 1, t.size()), PackageItem::End);
        i = j + 1;
        break;
      }
      if (p.is(i, "BEGIN")) {  // the initialisation is set apart as a routine is; the END after it is an item
        const std::size_t end = p.closingEnd(i + 1, 'B');
        if (end > t.size() || end <= i + 1 || !p.is(end - 1, "END")) break;
        from = t[end - 1].begin;
        i = end - 1;
        continue;
      }
      if (p.is(i, "FUNCTION") || p.is(i, "PROCEDURE")) {
        if (const std::size_t body = p.headEnd(i + 1)) {  // a definition: a routine's span, not an item
          i = p.routineEnd(body);
          if (i == 0) break;
          from = t[i - 1].end;
          continue;
        }
      }
      std::size_t j = i;
      if (t[i].word == "$IF") {
        j = p.conditionalEnd(i);
      } else if (t[i].punct == '/') {
        j = i + 1;
      } else if (sqlPlusCommand(t[i])) {
        const std::size_t eol = source.find('\n', t[i].begin);
        while (j < t.size() && (eol == std::string_view::npos || t[j].begin < eol)) ++j;
      } else {
        // To its ";" outside parentheses; where a parenthesis stays open, to its first ";".
        int parens = 0;
        std::size_t firstSemicolon = t.size();
        for (; j < t.size(); ++j) {
          if (t[j].punct == '(') ++parens;
          else if (t[j].punct == ')') --parens;
          else if (t[j].punct == ';' && firstSemicolon == t.size()) firstSemicolon = j;
          if (parens <= 0 && t[j].punct == ';') break;
        }
        if (j == t.size()) j = firstSemicolon;
        j = std::min(j + 1, t.size());
      }
      add(i, j, PackageItem::Declaration);
      i = j;
    }
    k = std::max(k, i);
  }
  return items;
}

}  // namespace kvz::oraparser
