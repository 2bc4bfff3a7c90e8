/*
 * Compiles a filter text into a tree of nodes and evaluates that tree for one row at a time. The
 * lexer hands tokens to a recursive descent parser, which turns field names into indexes through
 * the caller's resolver, so evaluation only needs a reader that returns a value for an index. The
 * evaluator walks the tree with SQL three-valued logic, where null means unknown. compile must
 * succeed before evaluate or matches can be called, and matches turns an unknown result into a
 * rejected row.
 */
#include "pf/db/filterexpr.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pf/db/errors.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"

namespace pf::db {

using rtl::Value;

namespace detail {

enum class Op {
  Literal, Field, Or, And, Not, Eq, Ne, Lt, Gt, Le, Ge, IsNull, IsNotNull, Like, NotLike, Between, NotBetween, In, NotIn,
  Add, Sub, Mul, Div, Concat, Neg, Func
};

// The operation decides which members count: literal for Literal, field for Field, func for Func.
// The order in args is a contract between parser and evaluator: left then right for binary
// operations, value then low then high for Between, and the tested value followed by the list for
// In.
struct FilterNode {
  Op op = Op::Literal;
  Value literal;
  int field = -1;
  std::string func;
  std::vector<std::unique_ptr<FilterNode>> args;
};

}  // namespace detail

using detail::FilterNode;
using detail::Op;

namespace {

[[noreturn]] void fail(const std::string& detail) {
  throw EDatabaseError(fmtMessage(msg::FilterExpression, {detail}));
}

enum class Tok { End, Ident, Field, String, Number, LParen, RParen, Comma, Op };

// For strings and bracketed or quoted names, text holds the content without its delimiters;
// parentheses and commas leave it empty. pos counts from 1 and appears in error messages.
struct Token {
  Tok kind = Tok::End;
  std::string text;
  std::size_t pos = 0;
};

class Lexer {
public:
  explicit Lexer(std::string_view s) : s_(s) {}

  Token next() {
    while (i_ < s_.size() && static_cast<unsigned char>(s_[i_]) <= ' ') ++i_;
    Token t;
    t.pos = i_ + 1;
    // At the end of the input each further call returns End again, so the parser may look ahead
    // without a check.
    if (i_ >= s_.size()) return t;
    const char c = s_[i_];
    if (c == '\'') {
      t.kind = Tok::String;
      ++i_;
      for (;;) {
        if (i_ >= s_.size()) fail("unterminated string at position " + std::to_string(t.pos));
        if (s_[i_] == '\'') {
          // A doubled quote stands for one quote inside the string: 'it''s' yields it's. The look
          // at the following character has to come before the string is closed.
          if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
            t.text += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        t.text += s_[i_++];
      }
      return t;
    }
    if (c == '[' || c == '"') {
      const char close = c == '[' ? ']' : '"';
      t.kind = Tok::Field;
      // The name runs to the first closing character and has no escape, so it may hold blanks and
      // keywords but not its own closing delimiter.
      const std::size_t end = s_.find(close, i_ + 1);
      if (end == std::string_view::npos) fail("unterminated field name at position " + std::to_string(t.pos));
      t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return t;
    }
    // A number may start with a point if a digit follows, as in .5. The loop takes digits and
    // points alike, so 1.2.3 becomes a single token that parsePrimary has to convert or refuse. A
    // sign is not part of the number; parseUnary deals with it.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      t.kind = Tok::Number;
      while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) t.text += s_[i_++];
      return t;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      t.kind = Tok::Ident;
      // Points belong to the identifier, so T.NAME reaches the resolver as one name. Bytes from
      // 0x80 up are accepted too, which keeps multibyte UTF-8 letters together.
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '$' ||
                                s_[i_] == '#' || s_[i_] == '.' || static_cast<unsigned char>(s_[i_]) >= 0x80))
        t.text += s_[i_++];
      return t;
    }
    ++i_;
    switch (c) {
      case '(': t.kind = Tok::LParen; return t;
      case ')': t.kind = Tok::RParen; return t;
      case ',': t.kind = Tok::Comma; return t;
      default: break;
    }
    t.kind = Tok::Op;
    t.text = c;
    if (i_ < s_.size()) {
      const char d = s_[i_];
      // The second character is taken only if both form a known operator: a<=1 gives <=, while
      // a<-1 gives < and leaves the minus for the next token.
      if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') || (c == '|' && d == '|') || (c == '!' && d == '=')) {
        t.text += d;
        ++i_;
      }
    }
    // This list decides what counts as an operator; a lone ! or | gets this far and fails here.
    static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "+", "-", "*", "/", "||"};
    for (const char* o : ops)
      if (t.text == o) return t;
    fail("unexpected character '" + t.text + "' at position " + std::to_string(t.pos));
  }

private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// One method per precedence level, each calling the next tighter one: OR, AND, NOT, predicates,
// additive, multiplicative, unary, primary. tok_ is the single token of lookahead, and every
// method leaves it on the first token it did not consume. The resolver is held by reference and
// must outlive the parser.
class Parser {
public:
  Parser(std::string_view text, const FilterExpression::FieldResolver& resolve) : lex_(text), resolve_(resolve) {
    advance();
  }

  std::unique_ptr<FilterNode> parse() {
    auto n = parseOr();
    // Anything left after a complete expression is an error, so a = 1 b is refused instead of
    // being cut off after the 1.
    if (tok_.kind != Tok::End) unexpected();
    return n;
  }

private:
  static std::unique_ptr<FilterNode> node(Op op) {
    auto n = std::make_unique<FilterNode>();
    n->op = op;
    return n;
  }
  static std::unique_ptr<FilterNode> binary(Op op, std::unique_ptr<FilterNode> a, std::unique_ptr<FilterNode> b) {
    auto n = node(op);
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  void advance() { tok_ = lex_.next(); }
  bool isKeyword(const char* kw) const { return tok_.kind == Tok::Ident && rtl::sameText(tok_.text, kw); }
  bool isOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == op; }
  [[noreturn]] void unexpected() const {
    if (tok_.kind == Tok::End) fail("unexpected end of expression");
    fail("syntax error at position " + std::to_string(tok_.pos));
  }
  void expect(Tok k) {
    if (tok_.kind != k) unexpected();
    advance();
  }

  std::unique_ptr<FilterNode> parseOr() {
    auto n = parseAnd();
    while (isKeyword("OR")) {
      advance();
      // The tree so far becomes the left operand, which makes a chain group from the left: a OR b
      // OR c is (a OR b) OR c. parseAnd and the arithmetic levels work the same way.
      n = binary(Op::Or, std::move(n), parseAnd());
    }
    return n;
  }

  std::unique_ptr<FilterNode> parseAnd() {
    auto n = parseNot();
    while (isKeyword("AND")) {
      advance();
      n = binary(Op::And, std::move(n), parseNot());
    }
    return n;
  }

  std::unique_ptr<FilterNode> parseNot() {
    if (isKeyword("NOT")) {
      advance();
      auto n = node(Op::Not);
      // The recursion allows NOT NOT a. As the operand is a whole predicate, NOT a = 1 negates the
      // comparison and not a.
      n->args.push_back(parseNot());
      return n;
    }
    return parsePredicate();
  }

  std::unique_ptr<FilterNode> parsePredicate() {
    auto left = parseAdditive();
    if (tok_.kind == Tok::Op) {
      static const std::pair<const char*, Op> cmp[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                                                       {">", Op::Gt},  {"<=", Op::Le}, {">=", Op::Ge}};
      for (const auto& [text, op] : cmp) {
        if (tok_.text == text) {
          advance();
          // Returning after one comparison means comparisons do not chain: in a = b = c the second
          // = is left over and ends as a syntax error.
          return binary(op, std::move(left), parseAdditive());
        }
      }
    }
    if (isKeyword("IS")) {
      advance();
      bool negated = false;
      if (isKeyword("NOT")) {
        negated = true;
        advance();
      }
      if (!isKeyword("NULL")) unexpected();
      advance();
      auto n = node(negated ? Op::IsNotNull : Op::IsNull);
      n->args.push_back(std::move(left));
      return n;
    }
    bool negated = false;
    if (isKeyword("NOT")) {
      negated = true;
      advance();
      // A NOT behind an operand can only introduce LIKE, BETWEEN or IN; the prefix form was
      // already taken by parseNot.
      if (!isKeyword("LIKE") && !isKeyword("BETWEEN") && !isKeyword("IN")) unexpected();
    }
    if (isKeyword("LIKE")) {
      advance();
      return binary(negated ? Op::NotLike : Op::Like, std::move(left), parseAdditive());
    }
    if (isKeyword("BETWEEN")) {
      advance();
      auto lo = parseAdditive();
      // The bounds are parsed below the AND level, so the first AND is still there as separator.
      // In x BETWEEN 1 AND 5 AND y = 2 it splits the bounds, and the second AND goes back to
      // parseAnd.
      if (!isKeyword("AND")) unexpected();
      advance();
      auto hi = parseAdditive();
      auto n = node(negated ? Op::NotBetween : Op::Between);
      n->args.push_back(std::move(left));
      n->args.push_back(std::move(lo));
      n->args.push_back(std::move(hi));
      return n;
    }
    if (isKeyword("IN")) {
      advance();
      expect(Tok::LParen);
      auto n = node(negated ? Op::NotIn : Op::In);
      n->args.push_back(std::move(left));
      for (;;) {
        // The list needs at least one element, because an immediate closing parenthesis is no
        // valid operand.
        n->args.push_back(parseAdditive());
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
      expect(Tok::RParen);
      return n;
    }
    return left;
  }

  std::unique_ptr<FilterNode> parseAdditive() {
    auto n = parseMultiplicative();
    for (;;) {
      // The || operator has the same rank as + and -, so 1 + 2 || 'a' groups as (1 + 2) || 'a'.
      if (isOp("+") || isOp("-") || isOp("||")) {
        const Op op = isOp("+") ? Op::Add : (isOp("-") ? Op::Sub : Op::Concat);
        advance();
        n = binary(op, std::move(n), parseMultiplicative());
      } else {
        return n;
      }
    }
  }

  std::unique_ptr<FilterNode> parseMultiplicative() {
    auto n = parseUnary();
    while (isOp("*") || isOp("/")) {
      const Op op = isOp("*") ? Op::Mul : Op::Div;
      advance();
      n = binary(op, std::move(n), parseUnary());
    }
    return n;
  }

  std::unique_ptr<FilterNode> parseUnary() {
    if (isOp("-")) {
      advance();
      auto n = node(Op::Neg);
      n->args.push_back(parseUnary());
      return n;
    }
    // A leading plus is dropped and must be followed by a primary: -+1 parses, +-1 is a syntax
    // error.
    if (isOp("+")) advance();
    return parsePrimary();
  }

  std::unique_ptr<FilterNode> fieldNode(const std::string& name) {
    // Names are resolved once, while parsing. A negative index or an empty resolver makes the
    // compilation fail, so a tree never holds an unresolved field.
    const int idx = resolve_ ? resolve_(name) : -1;
    if (idx < 0) fail("field '" + name + "' not found");
    auto n = node(Op::Field);
    n->field = idx;
    return n;
  }

  std::unique_ptr<FilterNode> parsePrimary() {
    switch (tok_.kind) {
      case Tok::String: {
        auto n = node(Op::Literal);
        n->literal = Value(tok_.text);
        advance();
        return n;
      }
      case Tok::Number: {
        auto n = node(Op::Literal);
        std::int64_t i = 0;
        // Digits without a point become an integer if they fit into 64 bits. A number with a
        // point, or one too large for that, is kept as a Decimal: 10 is an integer, 10.5 a
        // Decimal.
        if (tok_.text.find('.') == std::string::npos && rtl::tryStrToInt64(tok_.text, i)) {
          n->literal = Value(i);
        } else {
          rtl::Decimal d;
          if (!rtl::Decimal::tryFromString(tok_.text, d)) fail("invalid number '" + tok_.text + "'");
          n->literal = Value(d);
        }
        advance();
        return n;
      }
      case Tok::Field: {
        const std::string name = tok_.text;
        advance();
        return fieldNode(name);
      }
      case Tok::LParen: {
        advance();
        auto n = parseOr();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Ident: {
        const std::string name = tok_.text;
        // NULL, TRUE and FALSE are literals only as bare words; a field of that name has to be
        // written in brackets or double quotes, which produce a Field token instead.
        if (rtl::sameText(name, "NULL")) {
          advance();
          auto n = node(Op::Literal);
          n->literal = Value::null();
          return n;
        }
        if (rtl::sameText(name, "TRUE") || rtl::sameText(name, "FALSE")) {
          advance();
          auto n = node(Op::Literal);
          n->literal = Value(rtl::sameText(name, "TRUE"));
          return n;
        }
        advance();
        // Only the token after the name tells a function call from a field, so a field called Trim
        // still works as long as no parenthesis follows.
        if (tok_.kind == Tok::LParen) return parseFunction(name);
        return fieldNode(name);
      }
      default: unexpected();
    }
  }

  std::unique_ptr<FilterNode> parseFunction(const std::string& name) {
    // Each entry gives the smallest and largest number of arguments. A new function needs an entry
    // here and a branch in Evaluator::function.
    static const struct {
      const char* name;
      int minArgs, maxArgs;
    } funcs[] = {{"NVL", 2, 2},  {"UPPER", 1, 1},  {"LOWER", 1, 1},  {"TRUNC", 1, 2},
                 {"TO_DATE", 1, 2}, {"SUBSTR", 2, 3}, {"LENGTH", 1, 1}, {"TRIM", 1, 1},
                 {"TO_CHAR", 1, 2}, {"CHR", 1, 1}};
    const auto* spec = std::find_if(std::begin(funcs), std::end(funcs), [&](const auto& f) { return rtl::sameText(f.name, name); });
    if (spec == std::end(funcs)) fail("unknown function '" + name + "'");
    advance();  // (
    auto n = node(Op::Func);
    // The spelling from the table is stored, not the one typed, because the evaluator compares
    // function names exactly.
    n->func = spec->name;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        n->args.push_back(parseOr());
        if (tok_.kind == Tok::Comma) {
          advance();
          continue;
        }
        break;
      }
    }
    expect(Tok::RParen);
    const int count = static_cast<int>(n->args.size());
    // The count is checked here so that the evaluator can index its arguments freely. Every entry
    // requires at least one, which makes a[0] valid for each function.
    if (count < spec->minArgs || count > spec->maxArgs) fail("wrong number of arguments for " + n->func);
    return n;
  }

  Lexer lex_;
  const FilterExpression::FieldResolver& resolve_;
  Token tok_;
};

// --- evaluation ---

class Evaluator {
public:
  // The reader is kept by reference, so an evaluator must not outlive the call that supplied it.
  Evaluator(const FilterExpression::FieldReader& read, FilterOptions options) : read_(read), options_(options) {}

  Value eval(const FilterNode& n) const {
    switch (n.op) {
      case Op::Literal: return n.literal;
      case Op::Field: return read_(n.field);
      case Op::Or: {
        const Value a = eval(*n.args[0]);
        // True wins over unknown: NULL OR TRUE is true, NULL OR FALSE is null. If the left side is
        // true, the right side is not evaluated and its fields are not read.
        if (isTrue(a)) return Value(true);
        const Value b = eval(*n.args[1]);
        if (isTrue(b)) return Value(true);
        if (a.isNull() || b.isNull()) return Value::null();
        return Value(false);
      }
      case Op::And: {
        const Value a = eval(*n.args[0]);
        // The mirror image of OR: a false left side settles the result without evaluating the
        // right one, and FALSE AND NULL is false while TRUE AND NULL is null.
        if (isFalse(a)) return Value(false);
        const Value b = eval(*n.args[1]);
        if (isFalse(b)) return Value(false);
        if (a.isNull() || b.isNull()) return Value::null();
        return Value(true);
      }
      case Op::Not: {
        const Value a = eval(*n.args[0]);
        if (a.isNull()) return Value::null();
        return Value(!a.asBool());
      }
      case Op::Eq:
      case Op::Ne:
      case Op::Lt:
      case Op::Gt:
      case Op::Le:
      // Whether the right operand is a literal in the filter text is passed along, because a
      // trailing asterisk is a wildcard only there and not in a value read from a field.
      case Op::Ge: return compareOp(n.op, eval(*n.args[0]), eval(*n.args[1]), n.args[1]->op == Op::Literal);
      case Op::IsNull: return Value(eval(*n.args[0]).isNull());
      case Op::IsNotNull: return Value(!eval(*n.args[0]).isNull());
      case Op::Like:
      case Op::NotLike: {
        const Value a = eval(*n.args[0]), p = eval(*n.args[1]);
        if (a.isNull() || p.isNull()) return Value::null();
        const bool m = likeMatch(a.asString(), p.asString(), (options_ & foCaseInsensitive) != 0);
        return Value(n.op == Op::Like ? m : !m);
      }
      case Op::Between:
      case Op::NotBetween: {
        const Value a = eval(*n.args[0]), lo = eval(*n.args[1]), hi = eval(*n.args[2]);
        if (a.isNull() || lo.isNull() || hi.isNull()) return Value::null();
        // Both bounds are inclusive: 5 BETWEEN 1 AND 5 is true. With the bounds swapped nothing
        // lies between them.
        const bool in = compare(a, lo) >= 0 && compare(a, hi) <= 0;
        return Value(n.op == Op::Between ? in : !in);
      }
      case Op::In:
      case Op::NotIn: {
        const Value a = eval(*n.args[0]);
        if (a.isNull()) return Value::null();
        // A null in the list matters only if no element matches: 1 IN (1, NULL) is true, but 3 IN
        // (1, NULL) and 3 NOT IN (1, NULL) are both null, since the unknown element might have
        // been 3. A match ends the search and skips the remaining elements.
        bool sawNull = false;
        for (std::size_t i = 1; i < n.args.size(); ++i) {
          const Value b = eval(*n.args[i]);
          if (b.isNull()) {
            sawNull = true;
            continue;
          }
          if (compare(a, b) == 0) return Value(n.op == Op::In);
        }
        if (sawNull) return Value::null();
        return Value(n.op != Op::In);
      }
      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Div: return arithmetic(n.op, eval(*n.args[0]), eval(*n.args[1]));
      case Op::Concat: {
        // Null concatenates as an empty text.
        const Value a = eval(*n.args[0]), b = eval(*n.args[1]);
        if (a.isNull() && b.isNull()) return Value::null();
        return Value(a.asString() + b.asString());
      }
      case Op::Neg: {
        const Value a = eval(*n.args[0]);
        if (a.isNull()) return a;
        // Negation is a subtraction from zero and so shares the overflow handling of arithmetic.
        return arithmetic(Op::Sub, Value(0), a);
      }
      case Op::Func: return function(n);
    }
    return Value::null();
  }

private:
  static bool isTrue(const Value& v) { return !v.isNull() && v.kind() == Value::Kind::Bool && *v.getIf<bool>(); }
  static bool isFalse(const Value& v) { return !v.isNull() && !v.asBool(); }

  // Dates against texts compare as dates.
  static Value alignKinds(const Value& a, const Value& other) {
    // Only a text facing a date is converted; one that does not parse as a date is returned
    // unchanged.
    if (a.isString() && other.kind() == Value::Kind::DateTime) {
      rtl::DateTime dt;
      if (rtl::tryStrToDateTime(*a.getIf<std::string>(), dt)) return Value(dt);
    }
    return a;
  }

  int compare(const Value& a0, const Value& b0) const {
    // Each side is aligned against the original of the other, so the text may stand on either
    // side. Case is ignored only between two texts, and only with foCaseInsensitive set.
    const Value a = alignKinds(a0, b0), b = alignKinds(b0, a0);
    if (a.isString() && b.isString() && (options_ & foCaseInsensitive)) {
      const int c = rtl::compareText(*a.getIf<std::string>(), *b.getIf<std::string>());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return Value::compare(a, b);
  }

  Value compareOp(Op op, const Value& a, const Value& b, bool rightIsLiteral) const {
    if (a.isNull() || b.isNull()) return Value::null();
    if ((op == Op::Eq || op == Op::Ne) && rightIsLiteral && !(options_ & foNoPartialCompare) && b.isString() &&
        a.isString()) {
      // A literal ending in an asterisk compares by prefix: NAME = 'Sm*' accepts Smith, and <>
      // gives the opposite. The other operators, BETWEEN and IN take the asterisk as an ordinary
      // character, and foNoPartialCompare makes = and <> do so too.
      const std::string& pat = *b.getIf<std::string>();
      if (!pat.empty() && pat.back() == '*') {
        const std::string prefix = pat.substr(0, pat.size() - 1);
        const std::string& s = *a.getIf<std::string>();
        const bool m = (options_ & foCaseInsensitive) ? rtl::startsText(prefix, s) : rtl::startsStr(prefix, s);
        return Value(op == Op::Eq ? m : !m);
      }
    }
    const int c = compare(a, b);
    switch (op) {
      case Op::Eq: return Value(c == 0);
      case Op::Ne: return Value(c != 0);
      case Op::Lt: return Value(c < 0);
      case Op::Gt: return Value(c > 0);
      case Op::Le: return Value(c <= 0);
      default: return Value(c >= 0);
    }
  }

  static Value arithmetic(Op op, const Value& a, const Value& b) {
    // The order of the following steps sets the result type: text joined by +, then dates, 64-bit
    // integers, Decimals and at last floating point. Each step handles what it can and lets the
    // rest fall through.
    if (a.isNull() || b.isNull()) return Value::null();
    using K = Value::Kind;
    if (op == Op::Add && (a.isString() || b.isString()) && !(a.isNumeric() && b.isNumeric()))
      return Value(a.asString() + b.asString());
    // Dates are calculated as doubles. The difference of two dates is a plain number, while a date
    // plus or minus a number is a date again.
    if (a.kind() == K::DateTime || b.kind() == K::DateTime) {
      const double x = a.asDouble(), y = b.asDouble();
      if (op == Op::Add) return Value(rtl::DateTime(x + y));
      if (op == Op::Sub) return a.kind() == K::DateTime && b.kind() == K::DateTime ? Value(x - y) : Value(rtl::DateTime(x - y));
    }
    try {
      // Division is left out, so 7 / 2 is worked out as a Decimal and not as an integer quotient.
      // If the result overflows, r is ignored and the Decimal branch repeats the calculation:
      // 9223372036854775807 + 1 takes that way.
      if (a.kind() == K::Int && b.kind() == K::Int && op != Op::Div) {
        const std::int64_t x = *a.getIf<std::int64_t>(), y = *b.getIf<std::int64_t>();
        std::int64_t r = 0;
        const bool overflow = op == Op::Add   ? __builtin_add_overflow(x, y, &r)
                              : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                              : __builtin_mul_overflow(x, y, &r);
        if (!overflow) return Value(r);
      }
      if (a.kind() != K::Float && b.kind() != K::Float) {
        const rtl::Decimal x = a.asDecimal(), y = b.asDecimal();
        switch (op) {
          case Op::Add: return Value(x + y);
          case Op::Sub: return Value(x - y);
          case Op::Mul: return Value(x * y);
          default:
            // Division by zero gives null, here and in the floating point branch, so the
            // comparison around it becomes unknown instead of stopping the whole filter.
            if (y.isZero()) return Value::null();
            return Value(x / y);
        }
      }
    } catch (const rtl::ERangeError&) {
      // falls back to floating point
    }
    const double x = a.asDouble(), y = b.asDouble();
    switch (op) {
      case Op::Add: return Value(x + y);
      case Op::Sub: return Value(x - y);
      case Op::Mul: return Value(x * y);
      default: return y == 0 ? Value::null() : Value(x / y);
    }
  }

  static Value toDate(const std::string& text, const std::string& mask) {
    if (mask.empty()) return Value(rtl::strToDateTime(text));
    // Parts the mask does not name keep these values, so a mask of HH24:MI yields a time on 30
    // December 1899.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    std::size_t ti = 0;
    const std::string m = rtl::upperCase(mask);
    // Reads at most maxDigits digits and accepts fewer, so 1.2.2024 fits DD.MM.YYYY. Finding no
    // digit at all is an error.
    auto readNum = [&](std::size_t maxDigits) {
      int v = 0;
      std::size_t n = 0;
      while (ti < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[ti]))) {
        v = v * 10 + (text[ti++] - '0');
        ++n;
      }
      if (n == 0) fail("'" + text + "' does not match the date format '" + mask + "'");
      return v;
    };
    for (std::size_t mi2 = 0; mi2 < m.size();) {
      auto starts = [&](const char* p) { return m.compare(mi2, std::strlen(p), p) == 0; };
      // Longer codes must be tested before their own beginnings: with YY first, YYYY would be read
      // as two separate two-digit years, and HH would leave the 24 of HH24 behind as separators. A
      // two-digit year is placed in the 2000s, so 24 becomes 2024.
      if (starts("YYYY")) { y = readNum(4); mi2 += 4; }
      else if (starts("HH24")) { h = readNum(2); mi2 += 4; }
      else if (starts("HH")) { h = readNum(2); mi2 += 2; }
      else if (starts("MI")) { mi = readNum(2); mi2 += 2; }
      else if (starts("MM")) { mo = readNum(2); mi2 += 2; }
      else if (starts("DD")) { d = readNum(2); mi2 += 2; }
      else if (starts("SS")) { s = readNum(2); mi2 += 2; }
      else if (starts("YY")) { y = 2000 + readNum(2); mi2 += 2; }
      else {
        // Any other mask character skips one character of the text, whichever it is, so 01/02/2024
        // also fits DD.MM.YYYY.
        if (ti < text.size()) ++ti;
        ++mi2;
      }
    }
    // readNum checks digits, not ranges; a month of 13 is caught when the parts are encoded.
    rtl::DateTime date, time;
    if (!rtl::tryEncodeDate(y, mo, d, date) || !rtl::tryEncodeTime(h, mi, s, 0, time))
      fail("'" + text + "' is not a valid date");
    return Value(rtl::DateTime(date.value + time.value));
  }

  // "dd.mm.yyyy hh24:mi:ss" → "dd.mm.yyyy hh:nn:ss" (the runtime's date format letters).
  static std::string oracleMaskToFormat(const std::string& mask) {
    // Lower case comes first because both replacements look for lower-case codes. mi has to become
    // nn, as mm already stands for the month.
    std::string m = rtl::lowerCase(mask);
    m = rtl::stringReplace(m, "hh24", "hh");
    m = rtl::stringReplace(m, "mi", "nn");
    std::string out;
    for (char c : m) {
      // Separators are put in double quotes to be printed literally, whatever the formatter would
      // otherwise make of them: DD.MM.YYYY turns into dd"."mm"."yyyy.
      if (c == '.' || c == ':' || c == '/' || c == '-') {
        out += '"';
        out += c;
        out += '"';
      } else {
        out += c;
      }
    }
    return out;
  }

  Value function(const FilterNode& n) const {
    std::vector<Value> a;
    for (const auto& arg : n.args) a.push_back(eval(*arg));
    const std::string& f = n.func;
    // NVL must be handled before the general null test, since it is the one function that returns
    // something other than null for a null first argument. Both of its arguments have been
    // evaluated by then.
    if (f == "NVL") return a[0].isNull() ? a[1] : a[0];
    if (a[0].isNull()) return Value::null();
    if (f == "UPPER") return Value(rtl::ansiUpperCase(a[0].asString()));
    if (f == "LOWER") return Value(rtl::ansiLowerCase(a[0].asString()));
    if (f == "TRIM") return Value(rtl::trim(a[0].asString()));
    if (f == "LENGTH") return Value(static_cast<std::int64_t>(rtl::utf8::length(a[0].asString())));
    if (f == "SUBSTR") {
      // Positions and lengths count code points, not bytes, so a multibyte character is never cut
      // apart.
      const std::u32string s = rtl::utf8::toUtf32(a[0].asString());
      std::int64_t start = a[1].asInt64();
      // A negative start counts from the end: for abcdef and -2 it becomes 6 - 2 + 1 = 5, which
      // gives ef. A start of 0, or one before the text, is moved to 1.
      if (start < 0) start = static_cast<std::int64_t>(s.size()) + start + 1;
      if (start < 1) start = 1;
      // Without a third argument the full length serves as upper limit, and substr cuts it off at
      // the end of the text. A null or negative length gives an empty text.
      std::int64_t len = a.size() > 2 ? (a[2].isNull() ? 0 : a[2].asInt64()) : static_cast<std::int64_t>(s.size());
      if (len < 0) len = 0;
      // Has to come before the call below, because substr throws for a position beyond the end.
      if (start > static_cast<std::int64_t>(s.size())) return Value(std::string());
      return Value(rtl::utf8::fromUtf32(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len))));
    }
    if (f == "TRUNC") {
      // For a date the whole part of the value is the day, so rounding down drops the time.
      if (a[0].kind() == Value::Kind::DateTime) return Value(rtl::DateTime(std::floor(a[0].getIf<rtl::DateTime>()->value)));
      // Without a second argument no decimals are kept: 2.789 becomes 2, while TRUNC(2.789, 2)
      // gives 2.78.
      const int digits = a.size() > 1 && !a[1].isNull() ? static_cast<int>(a[1].asInt64()) : 0;
      if (a[0].kind() == Value::Kind::Int && digits >= 0) return a[0];
      return Value(a[0].asDecimal().round(std::max(digits, 0), rtl::RoundMode::Truncate));
    }
    if (f == "CHR") return Value(rtl::utf8::fromCodePoint(static_cast<char32_t>(a[0].asInt64())));
    if (f == "TO_CHAR") {
      // The mask is applied to dates only; any other value is converted to its plain text even if
      // a mask is given.
      if (a.size() > 1 && !a[1].isNull() && a[0].kind() == Value::Kind::DateTime)
        return Value(rtl::formatDateTime(oracleMaskToFormat(a[1].asString()), *a[0].getIf<rtl::DateTime>()));
      return Value(a[0].asString());
    }
    if (f == "TO_DATE") return toDate(a[0].asString(), a.size() > 1 && !a[1].isNull() ? a[1].asString() : std::string());
    return Value::null();
  }

  const FilterExpression::FieldReader& read_;
  FilterOptions options_;
};

char32_t fold(char32_t c, bool ci) {
  if (!ci) return c;
  // Folds through upper case and keeps only the first code point of the result, so one pattern
  // character is always compared with one text character.
  const std::string up = rtl::ansiUpperCase(rtl::utf8::fromCodePoint(c));
  std::size_t i = 0;
  return rtl::utf8::next(up, i);
}

}  // namespace

bool likeMatch(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  // Matching on code points lets _ stand for one whole character, however many bytes it takes. The
  // pattern has no escape for % and _.
  const std::u32string t = rtl::utf8::toUtf32(text);
  const std::u32string p = rtl::utf8::toUtf32(pattern);
  // Iterative matcher with back-tracking to the last '%'.
  std::size_t ti = 0, pi = 0, starP = std::u32string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == U'%') {
      // At first % stands for nothing; its place in the pattern and the current place in the text
      // are kept for a retry.
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == U'_' || fold(p[pi], caseInsensitive) == fold(t[ti], caseInsensitive))) {
      ++pi;
      ++ti;
    } else if (starP != std::u32string::npos) {
      // On a mismatch the last % takes one more character and matching resumes behind it. For
      // abcbd LIKE a%bd, the first b matches but c fails against d; % then grows to b and to bc,
      // after which bd fits. Earlier % signs need no retry, and starT only moves forward, so the
      // loop ends.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'%') ++pi;
  // With the text used up, only % signs may remain: ab matches ab% but not ab_.
  return pi == p.size();
}

std::unique_ptr<FilterExpression> FilterExpression::compile(std::string_view text, FilterOptions options,
                                                            const FieldResolver& resolve) {
  std::unique_ptr<FilterExpression> e(new FilterExpression());
  Parser parser(text, resolve);
  // A syntax error or unknown field throws here, so the caller gets a complete expression or none.
  // The resolver is not kept afterwards.
  e->root_ = parser.parse();
  e->options_ = options;
  return e;
}

FilterExpression::~FilterExpression() = default;

Value FilterExpression::evaluate(const FieldReader& read) const {
  Evaluator ev(read, options_);
  return ev.eval(*root_);
}

bool FilterExpression::matches(const FieldReader& read) const {
  // Evaluation stands outside the try block: an error raised there, such as a text that does not
  // fit its TO_DATE mask, reaches the caller. Only a result that cannot be converted to a boolean
  // counts as no match.
  const Value v = evaluate(read);
  if (v.isNull()) return false;
  try {
    return v.asBool();
  } catch (const rtl::EConvertError&) {
    return false;
  }
}

}  // namespace pf::db
