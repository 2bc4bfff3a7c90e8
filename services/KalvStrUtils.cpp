/*
 * Cuts, trims, pads and strips short texts, and passes named timings on to the process-wide
 * counter set. The text routines keep no state; CutBetween alone changes its argument, so repeated
 * calls can take a text apart piece by piece.
 */
#include "services/KalvStrUtils.h"

#include <algorithm>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "services/ProcTimeContor.h"

std::string CutBetween(std::string& S, const std::string& StartMarker, const std::string& EndMarker) {
  if (StartMarker.empty()) {
    const std::size_t end = S.find(EndMarker);
    if (EndMarker.empty() || end == std::string::npos) return {};
    std::string result = S.substr(0, end);
    S.erase(0, end + EndMarker.size());
    return result;
  }
  const std::size_t start = S.find(StartMarker);
  if (start == std::string::npos) return {};
  if (EndMarker.empty()) {
    std::string result = S.substr(start + StartMarker.size());
    S.erase(start);
    return result;
  }
  const std::string before = S.substr(0, start);
  // The end marker counts only behind the start marker: with "<" and ">", "a>b<c>d" returns "c"
  // and leaves "a>bd".
  std::string rest = S.substr(start + StartMarker.size());
  const std::size_t end = rest.find(EndMarker);
  if (end == std::string::npos) {
    S = rest;
    return rest;
  }
  std::string result = rest.substr(0, end);
  S = before + rest.substr(end + EndMarker.size());
  return result;
}

std::string TrimBoth(const std::string& S) { return pf::rtl::trimLeft(pf::rtl::trimRight(S)); }

std::string PadIntLeft(std::int32_t Value, std::int32_t Width, char PadChar) {
  std::string digits = std::to_string(Value);
  // Compared as signed, so a negative Width pads nothing and a longer number is never cut; -5 at
  // width 4 with '0' gives "00-5".
  if (static_cast<std::int32_t>(digits.size()) < Width)
    digits.insert(0, static_cast<std::size_t>(Width) - digits.size(), PadChar);
  return digits;
}

std::string RemoveChar(char Ch, const std::string& S) {
  // The length is checked before removal, so a text of 256 characters is refused even if it would
  // come out shorter.
  if (pf::rtl::utf8::length(S) > 255) throw pf::rtl::ERangeError();
  std::string r = S;
  r.erase(std::remove(r.begin(), r.end(), Ch), r.end());
  return r;
}

void GlobalProcTimeStart(const std::string& Name) {
  if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, Name);
}

void GlobalProcTimeStop(const std::string& Name) {
  if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, Name);
}
