#include "services/KalvCalc.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"

namespace rtl = pf::rtl;

namespace {

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::vector<std::string> SplitAt(const std::string& s, char separator) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Whole digit groups: "1.234.567" but neither "0.500" (a lone 0 leads no group) nor "12.5".
bool ThousandGroups(const std::vector<std::string>& groups) {
  if (groups.size() < 2 || groups[0].empty() || groups[0].size() > 3 || groups[0] == "0") return false;
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].size() != 3) return false;
  return true;
}

// Text kept after a rewritten group or product, as the evaluator always kept it.
constexpr std::size_t kTailLimit = 255;

class Evaluator {
public:
  Evaluator(bool& error, bool& usedMulDiv)
      : error_(error),
        usedMulDiv_(usedMulDiv),
        decimal_(rtl::formatSettings().decimalSeparator),
        thousand_(rtl::formatSettings().thousandSeparator) {}

  double expression(std::string text) {
    if (error_) return 0;
    std::string cleaned;
    for (char c : text)
      if (c != ' ') cleaned += c;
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
  // Separators stay inside a number's run: the number reader decides what each of them is.
  bool isNumberChar(char c) const { return (c >= '0' && c <= '9') || c == decimal_ || c == thousand_ || c == '.'; }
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
      std::string plain;
      double number = 0;
      if (!ReadNumberText(sign + text.substr(at, end - at), plain) || !rtl::tryStrToFloat(plain, number))
        return fail();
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
  char thousand_;
};

}  // namespace

bool ReadNumberText(const std::string& Text, std::string& Number) {
  const rtl::FormatSettings& fs = rtl::formatSettings();
  const char decimal = fs.decimalSeparator;
  const char thousand = fs.thousandSeparator == decimal ? '\0' : fs.thousandSeparator;
  std::string body = rtl::trim(Text);
  std::string sign;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    if (body[0] == '-') sign = "-";
    body.erase(0, 1);
  }
  // A power of ten written after the number ("1,5E3") is kept as written.
  std::string exponent;
  if (const std::size_t e = body.find_first_of("eE"); e != std::string::npos) {
    exponent = body.substr(e);
    body.erase(e);
    const std::size_t digits = exponent.size() > 1 && (exponent[1] == '-' || exponent[1] == '+') ? 2 : 1;
    if (exponent.size() == digits || !AllDigits(exponent.substr(digits))) return false;
  }
  std::string whole = body, fraction;
  bool separated = false;
  if (const std::size_t at = body.find(decimal); at != std::string::npos) {
    whole = body.substr(0, at);
    fraction = body.substr(at + 1);
    separated = true;
  }
  // A single point that cannot separate groups is the decimal point, whatever the settings write there.
  auto pointIsDecimal = [&](const std::vector<std::string>& parts) {
    if (separated || parts.size() != 2) return false;
    whole = parts[0];
    fraction = parts[1];
    return true;
  };
  if (thousand && whole.find(thousand) != std::string::npos) {
    const std::vector<std::string> groups = SplitAt(whole, thousand);
    if (ThousandGroups(groups)) {
      whole.clear();
      for (const std::string& g : groups) whole += g;
    } else if (thousand != '.' || !pointIsDecimal(groups)) {
      return false;
    }
  } else if (decimal != '.' && whole.find('.') != std::string::npos && !pointIsDecimal(SplitAt(whole, '.'))) {
    return false;
  }
  if (!AllDigits(whole) || !AllDigits(fraction) || (whole.empty() && fraction.empty())) return false;
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";
  if (whole == "0" && fraction.empty() && exponent.empty()) sign.clear();
  Number = sign + whole + (fraction.empty() ? std::string() : std::string(1, decimal) + fraction) + exponent;
  return true;
}

double EvalExpression(const std::string& Text, bool& Error, bool& UsedMulDiv) {
  UsedMulDiv = false;
  Evaluator evaluator(Error, UsedMulDiv);
  return evaluator.expression(Text);
}

std::string CalcNumberToText(double Value) {
  if (Value == 0) Value = 0;  // no "-0"
  if (Value == std::trunc(Value)) return rtl::formatFloat("0", Value);
  return rtl::formatFloat("0.##########", Value);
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
