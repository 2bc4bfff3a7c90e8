/*
 * Turns an archive's header text into a TArchiveHeader and judges member names and sizes.
 * ParseArchiveHeader cuts the text into lines; ParseArchiveHeaderLine matches each against the
 * known keys, checks the value and stores it, so a bad value ends the whole parse with
 * EArchiveHeader. SafeMemberName and ExtractLimitProblem stand apart from that path. No state is
 * kept between calls.
 */
#include "installer/ArchiveHeader.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

double ParseDecimalComma(const std::string& Text) {
  std::size_t i = 0;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) ++i;
  const std::size_t digitsAt = i;
  while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
  // At least one digit must stand before the comma, so ",5" fails, and at most 15 may.
  bool ok = i > digitsAt && i - digitsAt <= 15;
  if (ok && i < Text.size() && Text[i] == ',') {
    const std::size_t fracAt = ++i;
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
    ok = i > fracAt && i - fracAt <= 15;
  }
  // The scan must also have reached the end of the text: "12.5" stops at the point with i = 2 of 4
  // and is refused.
  if (!ok || i != Text.size()) throw std::invalid_argument("'" + Text + "' is not a valid floating point value");
  std::string c = Text;
  if (auto p = c.find(','); p != std::string::npos) c[p] = '.';
  const double v = std::strtod(c.c_str(), nullptr);
  if (!std::isfinite(v)) throw std::invalid_argument("'" + Text + "' is not a valid floating point value");
  return v;
}

std::string DecimalCommaText(double Value) {
  char buf[64];
  // %g drops trailing zeros and the point with them: 12.50 prints as "12.5" and leaves as "12,5",
  // while 1.0 gives "1".
  std::snprintf(buf, sizeof buf, "%.15g", Value);
  std::string s = buf;
  if (auto p = s.find('.'); p != std::string::npos) s[p] = ',';
  return s;
}

namespace {

double HeaderNumber(const char* Key, const std::string& Value) {
  try {
    return ParseDecimalComma(Value);
  } catch (const std::invalid_argument&) {
    throw EArchiveHeader(std::string(Key) + " '" + Value + "'");
  }
}

// "d.m.yyyy h:mi:ss" with one or two digits for every part but the year, as the server's mask
// 'DD.MM.YYYY HH24:MI:SS' reads it, naming a real moment.
bool IsHeaderDateTime(const std::string& Text) {
  std::size_t at = 0;
  // Takes digits greedily up to MaxDigits and moves the shared position: in "123.1.2024 ..." the
  // day takes 12, then the separator meets the 3 and fails.
  auto number = [&](std::size_t MinDigits, std::size_t MaxDigits, int& Out) {
    const std::size_t from = at;
    while (at < Text.size() && at - from < MaxDigits && std::isdigit(static_cast<unsigned char>(Text[at]))) ++at;
    if (at - from < MinDigits) return false;
    Out = std::stoi(Text.substr(from, at - from));
    return true;
  };
  auto separator = [&](char C) { return at < Text.size() && Text[at++] == C; };
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!(number(1, 2, day) && separator('.') && number(1, 2, month) && separator('.') && number(4, 4, year) &&
        separator(' ') && number(1, 2, hour) && separator(':') && number(1, 2, minute) && separator(':') &&
        number(1, 2, second) && at == Text.size()))
    return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || year < 1) return false;
  // 2000 is a leap year through the 400 rule and 1900 is not, so 29.2.1900 is refused against 28
  // days.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day >= 1 && day <= days && hour <= 23 && minute <= 59 && second <= 59;
}

}  // namespace

void ParseArchiveHeaderLine(TArchiveHeader& H, const std::string& Line) {
  auto value = [&](const char* Key, std::string& Out) {
    const std::string k = Key;
    // The key carries its colon and blank and must match in case; a line shorter than the key
    // simply does not match.
    if (Line.compare(0, k.size(), k) != 0) return false;
    Out = Line.substr(k.size());
    return true;
  };
  std::string v;
  if (value("VERSIUNE: ", v)) H.VerNew = HeaderNumber("VERSIUNE", v);
  else if (value("COMPATIBIL: ", v)) H.VerComp = HeaderNumber("COMPATIBIL", v);
  else if (value("TIP: ", v)) H.Tip = v;
  else if (value("MOD: ", v)) H.Mod = v;
  else if (value("DATA: ", v)) {
    // The value reaches the server as the export time of the structure: only a date and time may.
    if (!IsHeaderDateTime(v)) throw EArchiveHeader("DATA '" + v + "'");
    H.Data = v;
  }
  else if (value("SURSA: ", v)) H.Sursa = v;
  else if (value("OBJSPLIT: ", v)) {
    // A count of members: digits only, within what an archive can hold.
    bool ok = !v.empty() && v.size() <= 5;
    for (char c : v) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (!ok) throw EArchiveHeader("OBJSPLIT '" + v + "'");
    // Five digits give 99999 at most, so neither stol nor the cast can overflow.
    H.ObjSplit = static_cast<std::int32_t>(std::stol(v));
  }
}

TArchiveHeader ParseArchiveHeader(const std::string& Text) {
  TArchiveHeader H;
  std::size_t at = 0;
  while (at <= Text.size()) {
    std::size_t nl = Text.find('\n', at);
    std::string line = Text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A key that occurs twice keeps its last value, and one that never occurs leaves the field at
    // its default.
    ParseArchiveHeaderLine(H, line);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return H;
}

bool SafeMemberName(const std::string& Name) {
  if (Name.empty() || Name[0] == '/' || Name[0] == '\\') return false;
  if (Name.size() > 1 && Name[1] == ':') return false;
  if (Name.find('\0') != std::string::npos) return false;
  std::string part;
  // Runs one past the end so that the last part is tested too: "a/.." is caught at i = 4, while
  // "a..b" passes as one ordinary part.
  for (std::size_t i = 0; i <= Name.size(); ++i) {
    if (i == Name.size() || Name[i] == '/' || Name[i] == '\\') {
      if (part == "..") return false;
      part.clear();
    } else {
      part += Name[i];
    }
  }
  return true;
}

std::string ExtractLimitProblem(const std::vector<TArchiveMember>& Members, const TExtractLimits& Limits) {
  std::uint64_t total = 0;
  for (const TArchiveMember& M : Members) {
    // Compares with what is left instead of adding first, so a huge stated size cannot wrap the
    // sum. With a limit of 4 GiB and 3 GiB counted, a 2 GiB member exceeds the remaining 1 GiB.
    // Since total never passes the limit, the subtraction cannot go below zero.
    if (M.Size > Limits.MaxTotalBytes - total)
      return "membrii arhivei depasesc " + std::to_string(Limits.MaxTotalBytes / (1024 * 1024)) + " MB";
    // The ratio below is an integer division, so with MaxRatio 1000 a member is refused from 1001
    // times its compressed size; a compressed size of 0 counts as 1.
    total += M.Size;
    // Small members compress oddly well (runs of blanks); only large ones are judged by their ratio.
    if (M.Size > (1u << 20) && M.Size / (M.CompressedSize ? M.CompressedSize : 1) > Limits.MaxRatio)
      return "membrul " + M.Name + " are un raport de compresie nepermis";
  }
  return {};
}
