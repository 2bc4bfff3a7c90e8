/*
 * Gathers free routines for password generation, reversible scrambling, document opening, and
 * small calendar, text, colour and picture checks. Both directions of the scrambler take their
 * keys from ScramblerSettings and mix digits with the same exclusive or, so they have to change
 * together. OpenDocumentFile chooses a route from the upper-cased name and extension, and falls
 * back from the desktop's program to a remembered one and then to one the user picks. It reaches
 * viewer, file dialog and error messages through a shared set of hooks, each of which may be
 * unset.
 */
#include "services/KalvUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pf/os/clock.h"
#include "pf/os/desktop.h"
#include "pf/os/folders.h"
#include "pf/os/process.h"
#include "pf/os/random.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/inifile.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "services/ProcTimeContor.h"

// ---------------------------------------------------------------------------------------------------------------
// Passwords

namespace {

// The length is repeated as the bound of the special draw in GenerateRandomPassword; a longer or
// shorter set needs that bound changed too.
constexpr char kSpecialChars[] = "@#$%^~*-+<=>()[]{}:;,._|?";  // 25 characters
// The values index counts. pkSpecial has to stay last, because the first draw is limited to the
// three kinds before it.
enum PasswordKind { pkDigit, pkLower, pkUpper, pkSpecial };

}  // namespace

// The length comes out as 15 whatever is drawn. budget holds the places still owed to kinds with
// fewer than two characters, and free drawing stops once length and budget add up to 15. If the
// first nine draws are all digits, budget has gone from 8 to 6, 9 reaches 15 - 6, and the last
// loop adds two lower-case, two upper-case and two special characters.
std::string GenerateRandomPassword() {
  int counts[4] = {0, 0, 0, 0};
  int budget = 8;  // two places reserved for each of the four kinds
  std::string result;
  auto add = [&](int kind) {
    switch (kind) {
      case pkDigit: result += static_cast<char>('0' + pf::os::secureUniform(10)); break;
      case pkLower: result += static_cast<char>('a' + pf::os::secureUniform(26)); break;
      case pkUpper: result += static_cast<char>('A' + pf::os::secureUniform(26)); break;
      default: result += kSpecialChars[pf::os::secureUniform(25)]; break;
    }
    ++counts[kind];
    // Only the first two characters of a kind use up a reserved place; a third takes a free one
    // and leaves budget alone.
    if (counts[kind] <= 2) --budget;
  };
  add(static_cast<int>(pf::os::secureUniform(3)));  // never a special character first
  while (static_cast<int>(result.size()) < 15 - budget) add(static_cast<int>(pf::os::secureUniform(4)));
  for (int kind = pkDigit; kind <= pkSpecial; ++kind)
    while (counts[kind] < 2) add(kind);
  return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Scrambler

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw pf::rtl::EConvertError("'" + std::string(1, c) + "' is not a valid integer value");
}

// Hexadecimal form of a text: each character's code in upper-case hexadecimal with as few digits as it needs.
std::string hexForm(std::u32string_view text) {
  std::string h;
  // Nothing is padded, so the form has two digits per character only for codes 16 to 255.
  // ScrambleSecret checks its text for that range first.
  for (char32_t cp : text) h += pf::rtl::intToHex(static_cast<std::uint32_t>(cp));
  return h;
}

// Digit-wise exclusive or of H with the repeated key K; an empty key leaves H as it is.
std::string combine(const std::string& H, const std::string& K) {
  if (K.empty()) return H;
  std::string out(H.size(), '0');
  // Exclusive or undoes itself, so the same call serves both directions: "41" with the key "4B"
  // gives "0A", and "0A" with "4B" gives "41" again. The key starts over when H is longer.
  for (std::size_t i = 0; i < H.size(); ++i) out[i] = kHexDigits[hexValue(H[i]) ^ hexValue(K[i % K.size()])];
  return out;
}

// The key a pass digit selects: "0"/"8" the first, ... "7"/"F" the eighth; any other character none.
const std::string& keyFor(const TScramblerSettings& settings, char digit) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string none;
  const char* at = std::strchr(kHexDigits, digit);
  // strchr also finds the terminating zero, which would otherwise count as position 16 and select
  // the first key.
  if (digit == '\0' || !at) return none;
  // The position in kHexDigits is the digit's value, and modulo 8 folds sixteen digits onto eight
  // keys: 'B' stands at 11, which gives index 3, the fourth key.
  return settings.Keys[static_cast<std::size_t>(at - kHexDigits) % 8];
}

}  // namespace

// The key lengths are repeated in kKeyLengths below, so a key and its length change together.
// Values already scrambled with a key cannot be read back once that key differs.
TScramblerSettings BuiltInScramblerSettings() {
  return TScramblerSettings{{"K7q", "Vz#4m", "pL9!xRt", "Zd3$wQe8nBv", "hY6@tGm2^sJ0k", "Rc5*uPw1&oLx9fE7a",
                             "bN4%yTq8(iVz3mK6wDs", "Gh2)eWr7+lXc5vQ9jUo1p"},
                            "APPKVZPASS"};
}

// Starts from the built-in table and replaces entries one by one, so a rejected key or an
// exception halfway still leaves a complete table. Nothing is cached: each call reads the ini file
// again.
TScramblerSettings ScramblerSettings() {
  TScramblerSettings settings = BuiltInScramblerSettings();
  try {
    const std::string path = pf::os::besideProgram("Defaults.Ini", pf::os::Access::Read);
    if (pf::rtl::directoryExists(path)) return settings;
    const pf::rtl::MemIniFile ini(path);
    // A key of another length or with other characters than printable ASCII is not one of the table's: the
    // built-in one stays (values scrambled with a stray key would not read back elsewhere).
    static constexpr std::size_t kKeyLengths[] = {3, 5, 7, 11, 13, 17, 19, 21};
    for (std::size_t i = 0; i < settings.Keys.size(); ++i) {
      const std::string value = ini.readString("Scrambler", "Key" + std::to_string(i + 1), "");
      const bool printable =
          std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
      if (value.size() == kKeyLengths[i] && printable) settings.Keys[i] = value;
    }
    const std::string password = ini.readString("Scrambler", "AppUserPassword", "");
    if (!password.empty()) settings.AppUserPassword = password;
  } catch (...) {
  }
  return settings;
}

std::string AppUserDefaultPassword() { return ScramblerSettings().AppUserPassword; }

// Each pass puts its digit in front, and the next pass scrambles that digit along with the rest,
// so the value can only be peeled from the left. Random pass digits mean that the same text
// usually gives a different value on each call. One character makes 2 + 6 = 8 digits.
std::string ScrambleSecret(const std::string& Text) {
  const std::u32string chars = pf::rtl::utf8::toUtf32(Text);
  // Checked before anything is built: a code below 16 would give one digit and a code above 255 at
  // least three, and the pairwise reading in UnscrambleSecret would fall out of step.
  for (char32_t cp : chars)
    if (cp < 16 || cp > 255)
      throw pf::rtl::EConvertError(
          "The text holds a character that a scrambled value cannot carry (only codes 16 to 255)");
  const TScramblerSettings settings = ScramblerSettings();
  std::string H = hexForm(chars);
  for (int pass = 0; pass < 6; ++pass) {
    const char d = kHexDigits[pf::os::secureUniform(16)];
    H = d + combine(H, hexForm(pf::rtl::utf8::toUtf32(keyFor(settings, d))));
  }
  return H;
}

// Undoes the passes of ScrambleSecret from the last to the first: the leading digit names the key
// for everything behind it. Both calls must see the same key table. A value of exactly six digits
// leaves nothing after the passes and gives an empty text.
std::string UnscrambleSecret(const std::string& Scrambled) {
  const TScramblerSettings settings = ScramblerSettings();
  if (Scrambled.empty()) return settings.AppUserPassword;
  std::string H = Scrambled;
  for (int pass = 0; pass < 6; ++pass) {
    if (H.empty()) throw pf::rtl::ERangeError();
    const char d = H[0];
    H = combine(H.substr(1), hexForm(pf::rtl::utf8::toUtf32(keyFor(settings, d))));
  }
  std::string result;
  for (std::size_t i = 0; i < H.size(); i += 2) {
    int code = hexValue(H[i]);
    // The high digit comes first: '4' and '1' make 4 * 16 + 1 = 65, the letter A. A single digit
    // left at the end counts as a code of its own.
    if (i + 1 < H.size()) code = code * 16 + hexValue(H[i + 1]);
    // The code is a code point, not a byte: from 128 up it becomes two bytes of UTF-8.
    pf::rtl::utf8::append(result, static_cast<char32_t>(code));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Browser and files

void OpenInDefaultBrowser(const std::string& Link) {
  try {
    if (DefaultBrowserPath().empty()) return;
    pf::os::desktop().openUrl(Link);
  } catch (...) {
  }
}

std::string DefaultBrowserPath() {
  try {
    return pf::os::desktop().defaultBrowserPath();
  } catch (...) {
    return {};
  }
}

// One set for the whole program, created on the first call, so start-up code can install hooks
// whatever the order of static initialisation. Callers get a reference and change the shared set
// itself.
TDocumentOpenerHooks& DocumentOpenerHooks() {
  static TDocumentOpenerHooks hooks;
  return hooks;
}

namespace {

// Blank-separated arguments; double quotes group blanks into one argument and are removed.
std::vector<std::string> splitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, any = false;
  for (char c : text) {
    // any records that an argument has begun even if it holds no character, so a pair of quotes
    // alone yields an empty argument: -o "a b" "" gives three. An unclosed quote takes in the rest
    // of the text.
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

void showOpenerError(const std::string& text) {
  if (DocumentOpenerHooks().ShowError) DocumentOpenerHooks().ShowError(text);
}

// The message is named by a pointer to member, so the table MLCtrl32 is read only at the moment of
// the error; without a table the text is empty.
std::string openerText(TmlText TMLCtrl32::*item) { return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string{}; }

}  // namespace

void OpenDocumentFile(pf::rtl::Component* /*Owner*/, const std::string& Caption, const std::string& FileName,
                      const pf::rtl::Bytes* Blob, const std::string& Params, int /*ShowCmd*/) {
  if (FileName.empty()) return;
  std::string ext = pf::rtl::extractFileExt(FileName);
  if (!ext.empty()) ext.erase(0, 1);
  const std::string E = pf::rtl::upperCase(ext);
  const std::string U = pf::rtl::upperCase(FileName);
  TDocumentOpenerHooks& hooks = DocumentOpenerHooks();

  if (E == "XML" || E == "HTML" || U.find("HTTP") != std::string::npos || U.find("WWW.") != std::string::npos) {
    OpenInDefaultBrowser(FileName);
    return;
  }
  if (E == "BMP" || E == "JPG" || E == "PNG" || E == "JPEG") {
    if (hooks.ShowPicture) hooks.ShowPicture(U, E, Caption, Blob);
    return;
  }
  if (E == "EXE" || E == "BAT") {
    const std::string program =
        pf::rtl::hasSeparator(FileName) ? pf::rtl::nativePath(FileName) : pf::os::programDir() + FileName;
    // The search goes by file name alone, without the folder. Params matter only when a new
    // process is started.
    const int pid = pf::os::findProcessByExeName(pf::rtl::extractFileName(program));
    if (pid >= 0) {
      if (hooks.BringToFront) hooks.BringToFront(pid);
      return;
    }
    pf::os::spawnDetached(program, splitArguments(Params));
    return;
  }

  // The document: the stored one saved beside the program, or the file itself.
  std::string document = FileName;
  if (Blob && !Blob->empty()) {
    document = ExeSubFolder("Documente") + pf::rtl::extractFileName(FileName);
    try {
      pf::rtl::writeAllBytes(document, *Blob);
    } catch (...) {
    }
  }
  // The desktop's own program for the type comes first, as the registered program did.
  if (pf::os::desktop().openDocument(document)) return;

  std::string program = ReadPlainIniBesideExe("OPEN_WIDTH", E, "Defaults.Ini");
  bool asked = false;
  // A remembered program that is no longer on disk counts as none, so the user is asked again.
  if (program.empty() || !pf::rtl::fileExists(program)) {
    program = hooks.AskProgram ? hooks.AskProgram("(*)|*", "/usr/bin") : std::string{};
    asked = true;
  }
  if (program.empty()) {
    showOpenerError(pf::rtl::format(openerText(&TMLCtrl32::mlNuStiuSaDeschidFisiereCuExtensieS), E));
    return;
  }
  if (!pf::rtl::fileExists(program)) {
    showOpenerError(pf::rtl::format(openerText(&TMLCtrl32::mlNuGasescS), program));
    return;
  }
  // Gives the document up to a second to become readable before a program is started on it.
  if (WaitFileReadable(document, 1)) {
    std::vector<std::string> args = splitArguments(Params);
    args.push_back(document);
    pf::os::spawnDetached(program, args);
  } else {
    showOpenerError(pf::rtl::format(openerText(&TMLCtrl32::mlNuGasescS), document));
  }
  // Only a program picked in this call is written back, under the upper-case extension that the
  // lookup above uses.
  if (asked) WriteIniBesideExe("OPEN_WIDTH", E, program, "Defaults.Ini");
}

// The file is tried before the clock is looked at, so there is at least one attempt even with
// Seconds at 0; negative values are raised to 0.
bool WaitFileReadable(const std::string& FileName, int Seconds) {
  const pf::os::Deadline deadline(static_cast<std::int64_t>(std::max(Seconds, 0)) * 1000);
  for (;;) {
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (deadline.expired()) return false;
    // The pause shrinks near the end so that the wait does not run on past the deadline by a full
    // 50 ms.
    pf::os::sleepMs(std::min<std::int64_t>(50, deadline.remainingMs()));
  }
}

int FindProcessByExeName(const std::string& ExeName) { return pf::os::findProcessByExeName(ExeName); }

// ---------------------------------------------------------------------------------------------------------------
// Counters, numbers, texts, colours

void ProfileEnter(const std::string& Name) {
  if (g_ProcCounters) ProcTimeStart(*g_ProcCounters, Name);
}

void ProfileLeave(const std::string& Name) {
  if (g_ProcCounters) ProcTimeStop(*g_ProcCounters, Name);
}

int DaysInMonthOf(int Month, int Year) {
  switch (Month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    // Century years are leap years only when divisible by 400: 2000 gives 29, 1900 gives 28.
    case 2: return ((Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0) ? 29 : 28;
    default: return 0;
  }
}

std::string StripChar(char Ch, const std::string& Text) {
  std::string r = Text;
  r.erase(std::remove(r.begin(), r.end(), Ch), r.end());
  return r;
}

std::string PadNumberLeft(std::int64_t Value, int Width, char Ch) {
  std::string digits = std::to_string(Value);
  // 42 at width 5 with '0' becomes "00042". The size is cast to int so that a negative Width
  // compares as smaller; an unsigned comparison would turn it into a huge width.
  if (static_cast<int>(digits.size()) < Width) digits.insert(0, static_cast<std::size_t>(Width) - digits.size(), Ch);
  return digits;
}

int MinOfInts(int a, int b) { return a < b ? a : b; }
int MaxOfInts(int a, int b) { return a > b ? a : b; }
// With a NaN on either side the comparison is false, so this function and MaxOfFloats return b.
double MinOfFloats(double a, double b) { return a < b ? a : b; }
double MaxOfFloats(double a, double b) { return a > b ? a : b; }

int TextToInt(const std::string& Text) { return pf::rtl::strToInt(Text); }

void ColorToHSL(pf::rtl::Color Color, double& Hue, double& Saturation, double& Lightness) {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(Color)) & 0xFFFFFF;
  const double r = static_cast<double>(magnitude & 0xFF) / 255.0;
  const double g = static_cast<double>(magnitude >> 8 & 0xFF) / 255.0;
  const double b = static_cast<double>(magnitude >> 16 & 0xFF) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  Lightness = (mx + mn) / 2;
  // Greys leave here because delta would be 0 and divide the hue; for white the saturation's
  // divisor would be 0 as well.
  if (mx == mn) {
    Hue = 0;
    Saturation = 0;
    return;
  }
  const double delta = mx - mn;
  Saturation = Lightness < 0.5 ? delta / (mx + mn) : delta / (2 - mx - mn);
  // Comparing doubles for equality is sound here, since mx is a copy of one of the three. The
  // offsets 0, 2 and 4 place the result in the sector of the strongest channel, in sixths of the
  // circle.
  if (r == mx)
    Hue = (g - b) / delta;
  else if (g == mx)
    Hue = (b - r) / delta + 2;
  else
    Hue = (r - g) / delta + 4;
  Hue /= 6;
  // Hues between magenta and red come out negative and are turned once round: for 0xFF00FF, (0 -
  // 1) / 1 / 6 is about -0.167 and becomes 0.833.
  if (Hue < 0) Hue += 1;
}

pf::rtl::Color ContrastTextColor(pf::rtl::Color Color) {
  double h = 0, s = 0, l = 0;
  ColorToHSL(Color, h, s, l);
  // Pure red has a lightness of (1 + 0) / 2 = 0.5 and so still gets white text.
  return l <= 0.5 ? 0xFFFFFF : 0;
}

bool GraphicClassFromHeader(const void* Buffer, std::size_t Size, TGraphicFormat& Format) {
  Format = TGraphicFormat::None;
  // The furthest read below is the four bytes at offset 40, which end at byte 44; a smaller limit
  // would read past the buffer.
  if (!Buffer || Size < 44) return false;
  const auto* b = static_cast<const std::uint8_t*>(Buffer);
  // Values are put together low byte first whatever the machine's byte order, so the constants
  // below appear reversed: the bytes "BM" read as 0x4D42.
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  auto dword = [&](std::size_t at) {
    // The top byte is widened before the shift, because a byte of 0x80 or more shifted by 24 does
    // not fit an int.
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
  };
  static const std::uint8_t png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The first match wins. The icon test looks at a single word and would accept much unrelated
  // data, so it stays behind the more specific signatures.
  if (word(0) == 0x4949 && word(2) == 42)
    Format = TGraphicFormat::WicTiff;
  else if (word(0) == 0x4D42)
    Format = TGraphicFormat::Bitmap;
  else if (word(0) == 0x4D4D && word(2) == 0x2A00)
    Format = TGraphicFormat::WicTiff;
  else if (word(0) == 0xD8FF)
    Format = TGraphicFormat::Jpeg;
  else if (std::memcmp(b, png, 8) == 0)
    Format = TGraphicFormat::Png;
  else if (dword(0) == 0x9AC6CDD7)
    Format = TGraphicFormat::Metafile;
  else if (dword(0) == 1 && dword(40) == 0x464D4520)
    Format = TGraphicFormat::Metafile;
  else if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    Format = TGraphicFormat::Gif;
  else if (word(2) == 1)
    Format = TGraphicFormat::Icon;
  return Format != TGraphicFormat::None;
}
