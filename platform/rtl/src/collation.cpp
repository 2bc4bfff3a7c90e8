// Texts in the order of a database server's collation: a libc locale compared as the C library compares it, an ICU
// locale as ICU compares it (the library a server of this system's platform links, opened the way the server opens
// it), ties broken byte by byte as a server breaks them for its deterministic collations.
#include "pf/rtl/collation.h"
#include "pf/rtl/strings.h"
#include "icu_case.h"

#include <locale.h>
#include <string.h>

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace pf::rtl {

namespace {

constexpr std::string_view kIcu = "icu:";

bool isIcu(const std::string& name) { return name.starts_with(kIcu); }

// The collations the program's connections compare with, opened once each: several servers of different orders
// may be open at once, and each dataset compares as the server it reads from.
class Collations {
public:
  ~Collations() {
    for (auto& [name, loc] : libc_)
      if (loc) freelocale(loc);
    for (auto& [name, coll] : icu_)
      if (coll) ucol_close(coll);
  }
  locale_t libc(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = libc_.find(name);
    if (it == libc_.end())
      it = libc_.emplace(name, newlocale(LC_COLLATE_MASK, name.c_str(), static_cast<locale_t>(0))).first;
    return it->second;
  }
  // Comparing with an open collator is safe from several threads; opening is not shared.
  const UCollator* icu(const std::string& locale) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = icu_.find(locale);
    if (it == icu_.end()) {
      UErrorCode status = U_ZERO_ERROR;
      UCollator* coll = ucol_open(locale.c_str(), &status);
      if (U_FAILURE(status)) {
        if (coll) ucol_close(coll);
        coll = nullptr;
      }
      it = icu_.emplace(locale, coll).first;
    }
    return it->second;
  }

private:
  std::mutex mutex_;
  std::map<std::string, locale_t> libc_;
  std::map<std::string, UCollator*> icu_;
};

Collations& collations() {
  static Collations c;
  return c;
}

// <0, 0, >0 by the collation alone; 0 too when the name gives no order this process has.
int collate(std::string_view a, std::string_view b, const std::string& name) {
  if (name.empty() || name.starts_with('?')) return 0;
  if (isIcu(name)) {
    const UCollator* coll = collations().icu(name.substr(kIcu.size()));
    if (!coll) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(coll, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    return U_FAILURE(status) ? 0 : r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  const locale_t loc = collations().libc(name);
  if (!loc) return 0;
  const int r = strcoll_l(std::string(a).c_str(), std::string(b).c_str(), loc);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

int compareCollated(std::string_view a, std::string_view b, const std::string& locale) {
  if (const int r = collate(a, b, locale)) return r;
  return compareStr(a, b);
}

bool collationAvailable(const std::string& locale) {
  if (locale.empty()) return true;
  if (locale.starts_with('?')) return false;
  if (isIcu(locale)) return collations().icu(locale.substr(kIcu.size())) != nullptr;
  return collations().libc(locale) != static_cast<locale_t>(0);
}

CollationKeys::CollationKeys(const std::string& locale) {
  if (locale.empty() || locale.starts_with('?')) return;
  if (isIcu(locale))
    icu_ = collations().icu(locale.substr(kIcu.size()));
  else
    libc_ = collations().libc(locale);
}

void CollationKeys::append(std::string& out, std::string_view s) {
  // The collation's key, a zero byte no key holds, then the text itself: texts the collation holds equal are
  // ordered by their bytes, as compareCollated breaks ties. Keys run several times longer than their texts: the room
  // guessed grows with the longest seen, so a key is rarely made twice.
  if (icu_) {
    const auto* coll = static_cast<const UCollator*>(icu_);
    UErrorCode status = U_ZERO_ERROR;
    wide_.resize(s.size() + 1);
    int32_t length = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide_.data()), static_cast<int32_t>(wide_.size()), &length, s.data(),
                         static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &status);
    if (U_SUCCESS(status)) {
      const std::size_t at = out.size();
      for (;;) {
        const std::size_t room = s.size() * ratio_ + 16;
        out.resize(at + room);
        const int32_t n = ucol_getSortKey(coll, reinterpret_cast<const UChar*>(wide_.data()), length,
                                          reinterpret_cast<uint8_t*>(out.data() + at), static_cast<int32_t>(room));
        if (n <= 0 || static_cast<std::size_t>(n) <= room) {
          out.resize(n > 0 ? at + static_cast<std::size_t>(n) - 1 : at);  // its own terminating zero left out
          break;
        }
        ratio_ = static_cast<std::size_t>(n) / (s.size() + 1) + 2;
      }
    }
    out += '\0';
  } else if (libc_) {
    buffer_.assign(s);
    const auto loc = static_cast<locale_t>(libc_);
    const std::size_t at = out.size();
    for (;;) {
      const std::size_t room = s.size() * ratio_ + 16;
      out.resize(at + room);
      const std::size_t n = strxfrm_l(out.data() + at, buffer_.c_str(), room, loc);
      if (n < room) {
        out.resize(at + n);
        break;
      }
      ratio_ = n / (s.size() + 1) + 2;
    }
    out += '\0';
  }
  out.append(s);
}

std::string upperCaseCollated(std::string_view s, const std::string& locale) {
  if (locale == "C") return upperCase(s);
  std::string_view name(locale);
  if (name.starts_with('?')) name.remove_prefix(1);
  if (!name.starts_with(kIcu) || s.empty()) return ansiUpperCase(s);
  const std::string icuLocale(name.substr(kIcu.size()));
  // A letter's full upper case is its simple one but for the few letters that become two or more ("ß", the
  // ligatures, some Greek), and but for the languages that treat an i or Greek accents their own way: a text
  // without those needs no ICU.
  const std::string_view language = std::string_view(icuLocale).substr(0, icuLocale.find_first_of("-_"));
  if (language != "tr" && language != "az" && language != "lt" && language != "el") {
    bool plain = true;
    for (std::size_t i = 0; i < s.size() && plain;) {
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
        continue;
      }
      const char32_t c = utf8::next(s, i);
      plain = !(c == 0xDF || c == 0x149 || c == 0x1F0 || c == 0x390 || c == 0x3B0 || c == 0x587 ||
                (c >= 0x1E96 && c <= 0x1E9A) || (c >= 0x1F50 && c <= 0x1FFF) || (c >= 0xFB00 && c <= 0xFB17) ||
                c == 0xFFFD);
    }
    if (plain) return ansiUpperCase(s);
  }
  bool ok = false;
  std::string upper = detail::icuUpperCase(s, icuLocale.c_str(), ok);
  return ok ? upper : ansiUpperCase(s);
}

std::string icuCollationVersion(const std::string& locale) {
  const UCollator* coll = collations().icu(locale);
  if (!coll) return {};
  UVersionInfo version;
  ucol_getVersion(coll, version);
  char text[U_MAX_VERSION_STRING_LENGTH] = {};
  u_versionToString(version, text);
  return text;
}

}  // namespace pf::rtl
