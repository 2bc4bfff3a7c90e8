#include "services/KalvCalc.h"

#include <cmath>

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

  double sum(std::string text) {
    if (error_) return 0;
    if (text.empty()) return 0;
    if (isOperator(text.back())) text.pop_back();
    if (text.size() >= 2) {
      const std::string head = text.substr(0, 2);
      if (head == "--" || head == "++")
        text.erase(0, 2);
      else if (head == "-+" || head == "+-")
        text = "-" + text.substr(2);
    }
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    const std::size_t digitsStart = end;
    while (end < text.size() && isNumberChar(text[end])) ++end;
    if (end == digitsStart) return fail();
    double number = 0;
    if (!pf::rtl::tryStrToFloat(text.substr(0, end), number)) return fail();
    const std::string rest = text.substr(end);
    if (rest.empty()) return number;
    const double more = sum(rest);
    return error_ ? 0 : number + more;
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
