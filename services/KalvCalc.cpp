#include "services/KalvCalc.h"

#include <cmath>
#include <string>
#include <vector>

#include "pf/rtl/format.h"

namespace {

// Text kept after a rewritten group or product, as the evaluator always kept it.
constexpr std::size_t kTailLimit = 255;

class Evaluator {
public:
  Evaluator(bool& error, bool& usedMulDiv)
      : error_(error), usedMulDiv_(usedMulDiv), decimal_(pf::rtl::formatSettings().decimalSeparator) {}

  double expression(std::string text) {
    if (error_) return 0;
    const char thousand = pf::rtl::formatSettings().thousandSeparator;
    std::string cleaned;
    for (char c : text)
      if (c != ' ' && c != thousand) cleaned += c;
    text = std::move(cleaned);
    if (text.empty()) return 0;
    for (;;) {
      const std::size_t close = text.find(')');
      if (close == std::string::npos) {
        if (text.find('(') != std::string::npos) return fail();  // a parenthesis not closed
        break;
      }
      const std::size_t open = close == 0 ? std::string::npos : text.rfind('(', close - 1);
      if (open == std::string::npos) return fail();  // too many closing parentheses
      const double inner = product(text.substr(open + 1, close - open - 1));
      if (error_) return 0;
      text = text.substr(0, open) + CalcNumberToText(inner) + text.substr(close + 1, kTailLimit);
    }
    const double value = product(text);
    return error_ ? 0 : value;
  }

private:
  bool isNumberChar(char c) const { return (c >= '0' && c <= '9') || c == decimal_; }
  static bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

  double fail() {
    error_ = true;
    return 0;
  }

  double product(const std::string& text) {
    if (error_) return 0;
    const std::size_t p = text.find_first_of("*/");
    if (p == std::string::npos) return sum(text);
    usedMulDiv_ = true;
    if (p == text.size() - 1) return fail();  // operator without right operand
    std::string left, right, precedes, follows;
    if (p > 0) {
      if (isOperator(text[p - 1])) return fail();
      std::size_t start = p;
      while (start > 0 && isNumberChar(text[start - 1])) --start;
      left = text.substr(start, p - start);
      precedes = text.substr(0, start);
      std::size_t end = p + 1;
      if (text[end] == '*' || text[end] == '/') return fail();
      if (text[end] == '+' || text[end] == '-') ++end;
      while (end < text.size() && isNumberChar(text[end])) ++end;
      right = text.substr(p + 1, end - p - 1);
      follows = text.substr(end, kTailLimit);
    }
    const double a = product(left);
    const double b = product(right);
    if (error_) return 0;
    double value;
    if (text[p] == '*') {
      value = a * b;
    } else {
      if (b == 0) return fail();
      value = a / b;
    }
    return product(precedes + CalcNumberToText(value) + follows);
  }

  // Terms are read left to right and added right to left (a + (b + (c + ...))), as the recursive form of this
  // rule did, but in a loop over positions: a sum of any length needs neither stack nor copies of its tail.
  double sum(const std::string& text) {
    if (error_) return 0;
    if (text.empty()) return 0;
    std::vector<double> terms;
    std::size_t at = 0, stop = text.size();
    for (;;) {
      // Each remaining tail drops one trailing operator and folds a doubled sign at its start.
      if (stop > at && isOperator(text[stop - 1])) --stop;
      std::string sign;
      if (stop - at >= 2) {
        const char a = text[at], b = text[at + 1];
        if ((a == '-' && b == '-') || (a == '+' && b == '+')) {
          at += 2;
        } else if ((a == '-' && b == '+') || (a == '+' && b == '-')) {
          at += 2;
          sign = "-";
        }
      }
      std::size_t end = at;
      if (sign.empty() && end < stop && (text[end] == '-' || text[end] == '+')) ++end;
      const std::size_t digitsStart = end;
      while (end < stop && isNumberChar(text[end])) ++end;
      if (end == digitsStart) return fail();
      double number = 0;
      if (!pf::rtl::tryStrToFloat(sign + text.substr(at, end - at), number)) return fail();
      terms.push_back(number);
      if (end >= stop) break;
      at = end;
    }
    double total = terms.back();
    for (std::size_t i = terms.size() - 1; i-- > 0;) total = terms[i] + total;
    return total;
  }

  bool& error_;
  bool& usedMulDiv_;
  char decimal_;
};

}  // namespace

double EvalExpression(const std::string& Text, bool& Error, bool& UsedMulDiv) {
  UsedMulDiv = false;
  Evaluator evaluator(Error, UsedMulDiv);
  return evaluator.expression(Text);
}

std::string CalcNumberToText(double Value) {
  if (Value == 0) Value = 0;  // no "-0"
  if (Value == std::trunc(Value)) return pf::rtl::formatFloat("0", Value);
  return pf::rtl::formatFloat("0.##########", Value);
}

double RoundHalfAwayFromZero(double Value) {
  const double magnitude = std::fabs(Value);
  double whole = std::trunc(magnitude);
  if (magnitude - whole >= 0.5) whole += 1;
  return Value < 0 ? -whole : whole;
}

double RoundToDecimals(double X, int Decimals) {
  if (std::fabs(X) < 1e-10) return 0;
  X += X < 0 ? -1e-10 : 1e-10;
  const double scale = std::pow(10.0, Decimals);
  const double whole = std::trunc(X);
  return whole + RoundHalfAwayFromZero((X - whole) * scale) / scale;
}
