/*
 * Recolours a form for the light and dark modes and can put it back. A walk over the control tree
 * moves greyish surface colours, then corrects font colours, title colours and tree pictures that
 * no longer stand out. Old values go into a journal on a mark component owned by the form, and
 * restoring replays that journal backwards. ThemeMode is the shared switch, so it must be set
 * before a form is themed; in the normal mode forms are left as they are. The same unit holds the
 * colour arithmetic behind this, the colour names given to the runtime, and the palette and
 * protected colours read from DESIGN.INI.
 */
#include "theme/KalvThemeApply.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "pf/os/env.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/dbgrids.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvPerf.h"
#include "pf/ui/extctrls.h"
#include "theme/KalvIni.h"

namespace kvz {

// =====================================================================================================================
// Theme mode

std::uint8_t ThemeMode = tmNormal;
// Largest gap between the strongest and weakest channel that still counts as grey: 0x808488 has a
// gap of 8 and is grey, 0x808489 is not. It also filters the protected list as colours are
// inserted, so a later change does not re-sort what is already there.
int g_GreyTolerance = 8;
// Used by ReadableOn when the caller passes a ratio of zero or less; the form walk passes 0 for
// its text.
double g_MinContrast = 4.5;

std::string DesignIniPath() { return pf::os::besideProgram("DESIGN.INI", pf::os::Access::Read); }

// Blank or unknown text gives defaultMode, so a missing INI key needs no special case in
// LoadThemeMode. "Auto" is read as "Normal" but is not written back by GetThemeModeName.
std::uint8_t ParseThemeMode(const std::string& text, std::uint8_t defaultMode) {
  std::string t = KalvTrim(text);
  if (KalvSameText(t, "Light")) return tmLight;
  if (KalvSameText(t, "Dark")) return tmDark;
  if (KalvSameText(t, "Normal") || KalvSameText(t, "Auto")) return tmNormal;
  return defaultMode;
}

// A value outside the known modes is named "Normal", so what SaveThemeMode writes can be read by
// ParseThemeMode.
std::string GetThemeModeName(std::uint8_t mode) {
  if (mode == tmLight) return "Light";
  if (mode == tmDark) return "Dark";
  return "Normal";
}

// A non-blank environment value wins over the file, even when its text is not a mode name: the
// file is then not looked at and the result is normal. Errors while reading also end in the normal
// mode, so start-up cannot fail here.
std::uint8_t LoadThemeMode() {
  std::string value;
  try {
    std::string env = KalvTrim(pf::os::getEnv("KVZ_THEME"));
    if (!env.empty()) {
      value = env;
    } else {
      std::string path = DesignIniPath();
      if (KalvFileExists(path)) value = KalvIni(path).ReadString("KVZ_THEME", "Mode", "");
    }
  } catch (...) {
    value.clear();
  }
  return ParseThemeMode(value, tmNormal);
}

// Stores the choice only: ThemeMode and the open forms stay as they are until the caller changes
// them. False means that nothing may be assumed about the file.
bool SaveThemeMode(std::uint8_t mode) {
  try {
    std::string path = pf::os::besideProgram("DESIGN.INI", pf::os::Access::Write);
    // The file other programs keep their form colours and palettes in: read again and written under the folder's lock.
    const pf::os::FolderLock locked = pf::os::lockFolderOf(path);
    KalvIni ini(path);
    ini.WriteString("KVZ_THEME", "Mode", GetThemeModeName(mode));
    if (!ini.UpdateFile()) return false;
    // LoadThemeMode prefers the environment, so a value left there would hide the mode just saved
    // from the next load in this process. It is removed only once the file is written, so a failed
    // save leaves the old setting in force.
    pf::os::unsetEnv("KVZ_THEME");
    return true;
  } catch (...) {
    return false;
  }
}

bool IsThemeModeActive() { return ThemeMode == tmLight || ThemeMode == tmDark; }

// Both loads swallow their own read errors, so a missing or unreadable INI leaves an empty
// protected list and the normal mode.
void InitTheme() {
  LoadProtectedColors();
  ThemeMode = LoadThemeMode();
}

// =====================================================================================================================
// Protected colours

namespace {
// Kept in ascending order without duplicates, because the lookups are binary searches. New entries
// must therefore come in through InsertProtectedColor.
std::vector<TColor> g_ProtectedColors;
}

const std::vector<TColor>& ProtectedColors() { return g_ProtectedColors; }
void ClearProtectedColors() { g_ProtectedColors.clear(); }

// Drops values outside 24 bits and greyish ones. From the default palette 0x80BEE8 has channels
// 232, 190 and 128, a gap of 104, and is kept; 0x808080 has a gap of 0 and is left out.
void InsertProtectedColor(TColor rgb) {
  if (rgb < 0 || rgb >= 0x1000000 || IsGreyish(rgb)) return;
  auto it = std::lower_bound(g_ProtectedColors.begin(), g_ProtectedColors.end(), rgb);
  if (it != g_ProtectedColors.end() && *it == rgb) return;
  g_ProtectedColors.insert(it, rgb);
}

// A system colour is stored as the RGB value it has now, so the list does not follow a later
// change of the system colours.
void AddProtectedColor(TColor c) {
  if (c == clNone || c == clDefault) return;
  InsertProtectedColor(ColorToRGB(c));
}

// Expects a resolved RGB value. A system colour code is not resolved here and is never found,
// since the list holds only 0 to 0xFFFFFF.
bool IsProtectedColor(TColor rgb) { return std::binary_search(g_ProtectedColors.begin(), g_ProtectedColors.end(), rgb); }

// Starts from an empty list, so it also forgets colours that LoadFormsPalette has added; when both
// run, this one has to come first. If reading fails halfway, the colours inserted up to then stay.
void LoadProtectedColors() {
  g_ProtectedColors.clear();
  try {
    std::string path = DesignIniPath();
    if (!KalvFileExists(path)) return;
    KalvIni ini(path);
    for (const char* section : {"KVZ_FORMS_COLOR", "KVZ_FORMS_PALETTE"})
      for (const auto& [key, value] : ini.ReadSectionValues(section)) {
        int v;
        // Text that is not a whole number becomes -1 and is skipped by the next test, so one bad
        // key does not cost the rest of the section.
        if (!KalvTryStrToInt(value, v)) v = -1;
        if (v >= 0) InsertProtectedColor(v);
      }
  } catch (...) {
  }
}

// =====================================================================================================================
// Colour rules

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Takes channel results that ran out of range: 300 becomes 255 and -5 becomes 0.
TColor MakeRGB(int r, int g, int b) { return RGBColor(ClampByte(r), ClampByte(g), ClampByte(b)); }

bool IsGreyish(TColor rgb) {
  int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  return std::max({r, g, b}) - std::min({r, g, b}) <= g_GreyTolerance;
}

namespace {

// Perceived brightness from 0 to 255. The weights add up to 1000, so a pure grey comes back as its
// own channel value, which the dark branch of TransformThemeColor relies on to meet its target.
int Luma(TColor rgb) { return (299 * GetRValue(rgb) + 587 * GetGValue(rgb) + 114 * GetBValue(rgb)) / 1000; }

// Undoes the sRGB curve for one channel and returns 0 to 1. Channels 0 to 10 lie on the straight
// part near black (10 / 255 is about 0.0392), from 11 on the power applies.
double Linear(int v) {
  double x = v / 255.0;
  return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// Relative luminance from 0 for black to 1 for white. Contrast has to be measured on this scale,
// not on Luma, which works on the uncorrected channels.
double Luminance(TColor rgb) {
  return 0.2126 * Linear(GetRValue(rgb)) + 0.7152 * Linear(GetGValue(rgb)) + 0.0722 * Linear(GetBValue(rgb));
}

bool IsSpecial(TColor c) { return c == clNone || c == clDefault; }

}  // namespace

// Moves only greyish colours; saturated ones keep their value in both modes. A second pass over a
// result moves it again, so callers must remember what they have already produced, as ThemeWalk
// does.
TColor TransformThemeColor(TColor c, int /*formMark*/) {
  if (ThemeMode == tmNormal || IsSpecial(c)) return c;
  TColor rgb = ColorToRGB(c);
  if (rgb < 0 || rgb >= 0x1000000 || !IsGreyish(rgb)) return c;
  int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  if (ThemeMode == tmLight) {
    // Squeezes the range into its upper half: 0 becomes 128, 128 becomes 192 and 255 stays 255.
    r = r / 2 + 128;
    g = g / 2 + 128;
    b = b / 2 + 128;
  } else {
    int l = Luma(rgb);
    if (l > 192) {
      // Light greys are turned over, so the brightest surface ends up the darkest: 193 goes to 96,
      // 240 to 72 and 255 to 64. The curve joins the plain halving below, where 192 also gives 96.
      // Since l is above 192 here, the divisions by l cannot hit zero, and scaling by t / l keeps
      // a slight tint.
      int t = 96 - ((l - 192) * 32) / 63;
      r = r * t / l;
      g = g * t / l;
      b = b * t / l;
    } else {
      r /= 2;
      g /= 2;
      b /= 2;
    }
  }
  TColor out = MakeRGB(r, g, b);
  // When nothing moved, the argument itself goes back and not its resolved form. A caller
  // comparing with its own value then sees no change, and a system colour code remains a code.
  return out != rgb ? out : c;
}

TColor TransformDarkOnly(TColor c) { return ThemeMode == tmDark ? TransformThemeColor(c, 0) : c; }

// Unlike TransformThemeColor this also moves saturated colours. The brightness of the whole colour
// picks the direction for its three channels: in a darker colour a channel of 100 rises to 131 at
// 20 percent, in a bright one a channel of 250 falls to 180 at 28 percent.
TColor TintForDarkTheme(TColor c, bool strong) {
  if (ThemeMode != tmDark || IsSpecial(c)) return c;
  TColor rgb = ColorToRGB(c);
  if (rgb < 0 || rgb >= 0x1000000) return c;
  int p = strong ? 28 : 20;
  auto ch = [&](int v) { return Luma(rgb) > 192 ? v * (100 - p) / 100 : v + (255 - v) * p / 100; };
  return MakeRGB(ch(GetRValue(rgb)), ch(GetGValue(rgb)), ch(GetBValue(rgb)));
}

// Takes saturated colours too and keeps no memory, so dimming twice counts twice: a channel of 200
// becomes 120, then 72.
TColor DimForDarkTheme(TColor c) {
  if (ThemeMode != tmDark || IsSpecial(c)) return c;
  TColor rgb = ColorToRGB(c);
  if (rgb < 0 || rgb >= 0x1000000) return c;
  return MakeRGB(GetRValue(rgb) * 3 / 5, GetGValue(rgb) * 3 / 5, GetBValue(rgb) * 3 / 5);
}

// Symmetric in its arguments, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The
// added 0.05 also keeps a black colour from dividing by zero.
double GetContrastRatio(TColor c1, TColor c2) {
  double l1 = Luminance(ColorToRGB(c1)), l2 = Luminance(ColorToRGB(c2));
  if (l1 < l2) std::swap(l1, l2);
  return (l1 + 0.05) / (l2 + 0.05);
}

// The mode switch for text: in the normal mode even unreadable text stays as chosen. Code that
// needs legible text in that mode too calls ReadableOn directly.
TColor EnsureContrast(TColor text, TColor back, double minRatio) {
  if (ThemeMode == tmNormal) return text;
  return ReadableOn(text, back, minRatio);
}

// Works in three stages: text that already passes is returned untouched, otherwise a grey is
// mirrored and a colour is mixed step by step, and last comes near-white or near-black. Sentinels
// and values that do not resolve to 24 bits come back unchanged, so the result is not always an
// RGB value.
TColor ReadableOn(TColor text, TColor back, double minRatio) {
  if (IsSpecial(text) || IsSpecial(back)) return text;
  TColor t = ColorToRGB(text), b = ColorToRGB(back);
  if (t < 0 || t >= 0x1000000 || b < 0 || b >= 0x1000000) return text;
  if (minRatio <= 0) minRatio = g_MinContrast;
  if (GetContrastRatio(t, b) >= minRatio) return text;
  // At a luminance of about 0.179 black and white text have the same contrast, since the square
  // root of 1.05 * 0.05 less 0.05 is 0.179. Below it white is the better end to move towards,
  // above it black.
  bool darkBack = Luminance(b) < 0.179;
  TColor result;
  if (IsGreyish(t)) {
    int l = Luma(t);
    // Mirrors the grey to the far side of the back while keeping some of its shade. On a dark back
    // 0 becomes 242 and 100 becomes 202; on a light one 255 becomes 13 and 155 becomes 53. The max
    // and min stop a grey from moving the wrong way: 200 on dark would mirror to 162 and so stays
    // 200.
    int g = darkBack ? std::max(242 - (4 * l) / 10, l) : std::min((4 * (255 - l)) / 10 + 13, l);
    result = MakeRGB(g, g, g);
  } else {
    result = t;
    // Each step is mixed from the original text, not from the step before, and the first that
    // passes wins, so as much of the hue as possible survives. On a dark back a channel of 100
    // goes to 115, then 131, and reaches 255 at step 10.
    for (int i = 1; i <= 10; ++i) {
      auto ch = [&](int c) { return darkBack ? c + ((255 - c) * i) / 10 : c * (10 - i) / 10; };
      result = MakeRGB(ch(GetRValue(t)), ch(GetGValue(t)), ch(GetBValue(t)));
      if (GetContrastRatio(result, b) >= minRatio) return result;
    }
  }
  // Reached by mirrored greys on middling backs and by ratios that even pure white or black cannot
  // meet. The better of the two ends is taken, so with a very high minRatio the result may still
  // fall short of it.
  if (GetContrastRatio(result, b) < minRatio)
    result = GetContrastRatio(0xF2F2F2, b) >= GetContrastRatio(0x101010, b) ? TColor(0xF2F2F2) : TColor(0x101010);
  return result;
}

namespace {

// A fingerprint of pictures' pixels, so that equal pictures share one copy and a picture freed and replaced at the
// same address is never taken for the old one.
struct PixelPrint {
  std::uint64_t Value = 1469598103934665603ull;
  // XOR before the multiplication makes the value depend on order, so the same pixels arranged
  // differently give another print. Prints serve only as in-memory keys and are not stored.
  void Mix(std::uint64_t v) { Value = (Value ^ v) * 1099511628211ull; }
  void Mix(const pf::ui::PngImage& img) {
    // The size goes in first, since a 2 by 3 and a 3 by 2 picture could otherwise feed the same
    // row of pixels.
    Mix(std::uint64_t(img.width()) << 32 | std::uint32_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        Mix(std::uint64_t(std::uint32_t(img.pixel(x, y))) << 8 | std::uint32_t(img.alpha(x, y)));
  }
};

// The picture's body: its most frequent opaque colour (not a highlight, a mark inside it or its soft edge).
bool PictureBody(const pf::ui::PngImage& img, TColor& body) {
  // Pixels below an alpha of 200 are not counted. The map is ordered and the later test is strict,
  // so of two equally frequent colours the lower value wins and the answer is the same on every
  // run. Without a pixel opaque enough the result is false and body keeps its old value.
  std::map<TColor, int> count;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.alpha(x, y) >= 200) ++count[img.pixel(x, y)];
  int most = 0;
  for (auto [c, n] : count)
    if (n > most) most = n, body = c;
  return most > 0;
}

// Moves the whole picture towards white on a dark back, towards black on a light one, by the least step that
// brings its body to minRatio: every pixel by the same step, so the marks inside it stay apart from the body.
bool BringPictureToContrast(pf::ui::PngImage& img, TColor back, double minRatio) {
  // Returns true only when pixels were changed; callers use that to decide whether a copy is worth
  // keeping. The contrast of the body alone is measured, so marks and edges may end below
  // minRatio.
  TColor body = 0;
  if (!PictureBody(img, body) || GetContrastRatio(body, back) >= minRatio) return false;
  const bool darkBack = Luminance(back) < 0.179;
  auto shift = [darkBack](TColor c, int i) {
    auto ch = [&](int v) { return darkBack ? v + ((255 - v) * i) / 10 : v * (10 - i) / 10; };
    return MakeRGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
  };
  // Stays at 10 when steps 1 to 9 all fall short. At that step the picture becomes one flat white
  // or black shape, with only its alpha left to draw it.
  int step = 10;
  for (int i = 1; i < 10; ++i)
    if (GetContrastRatio(shift(body, i), back) >= minRatio) {
      step = i;
      break;
    }
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (const int a = img.alpha(x, y)) img.setPixel(x, y, shift(img.pixel(x, y), step), a);
  return true;
}

bool UsableBack(TColor back, TColor& rgb) {
  if (IsSpecial(back)) return false;
  rgb = ColorToRGB(back);
  return rgb >= 0 && rgb < 0x1000000;
}

}  // namespace

// Returns the list it was given when no picture needs changing, so callers can compare pointers to
// see whether there is something to do. A different list belongs to the cache here and must not be
// freed by the caller. ThemeMode is not consulted, and a ratio of 0 is not replaced by the
// default: contrast is at least 1, so it changes nothing.
pf::ui::ImageList* PicturesReadableOn(pf::ui::ImageList* list, TColor back, double minRatio) {
  TColor b = 0;
  if (!list || list->count() == 0 || !UsableBack(back, b)) return list;
  // Copies live as long as the program: controls keep pointing at them after the form that asked is gone.
  static std::map<std::tuple<std::uint64_t, TColor, double>, std::unique_ptr<pf::ui::ImageList>> copies;
  std::vector<std::unique_ptr<pf::ui::PngImage>> images;
  PixelPrint print;
  print.Mix(std::uint64_t(list->width()) << 32 | std::uint32_t(list->height()));
  // The pixels are read on every call, even for a list seen before, because the key is made from
  // them. A list whose pictures were edited therefore gets a new entry.
  for (int i = 0; i < list->count(); ++i) {
    pf::ui::Bitmap bmp;
    list->getBitmap(i, bmp);
    auto img = std::make_unique<pf::ui::PngImage>();
    img->assign(bmp);
    print.Mix(*img);
    images.push_back(std::move(img));
  }
  const auto key = std::make_tuple(print.Value, b, minRatio);
  // A null entry records that this list was already readable on this back, which saves measuring
  // it again.
  if (auto it = copies.find(key); it != copies.end()) return it->second ? it->second.get() : list;
  bool changed = false;
  // The call stands left of the || on purpose: the other way round, pictures after the first
  // changed one would be skipped.
  for (auto& img : images) changed = BringPictureToContrast(*img, b, minRatio) || changed;
  if (!changed) {
    copies[key] = nullptr;
    return list;
  }
  auto copy = std::make_unique<pf::ui::ImageList>(list->width(), list->height());
  // Unchanged pictures are added as well, so the image indexes held by tree nodes still fit.
  for (auto& img : images) copy->add(*img);
  // The plain pointer has to be taken before the move, which leaves copy empty.
  pf::ui::ImageList* result = copy.get();
  copies[key] = std::move(copy);
  return result;
}

// The single-picture form of the routine above, with the same rules for ownership and for ratios.
// The source is not altered; when a change is needed the result is a PNG picture, whatever kind
// the source was.
const pf::ui::Graphic* PictureReadableOn(const pf::ui::Graphic* picture, TColor back, double minRatio) {
  TColor b = 0;
  if (!picture || picture->empty() || !UsableBack(back, b)) return picture;
  static std::map<std::tuple<std::uint64_t, TColor, double>, std::unique_ptr<pf::ui::PngImage>> copies;
  auto img = std::make_unique<pf::ui::PngImage>();
  img->assign(*picture);
  PixelPrint print;
  print.Mix(*img);
  const auto key = std::make_tuple(print.Value, b, minRatio);
  if (auto it = copies.find(key); it != copies.end()) return it->second ? it->second.get() : picture;
  if (!BringPictureToContrast(*img, b, minRatio)) {
    copies[key] = nullptr;
    return picture;
  }
  const pf::ui::Graphic* result = img.get();
  copies[key] = std::move(img);
  return result;
}

void SetDarkExplorerTheme(std::intptr_t /*windowHandle*/) {
  // One palette serves every window of the program: the dark mode turns it on, the other modes off.
  if (pf::ui::Application::exists()) pf::ui::setNativeDarkMode(ThemeMode == tmDark);
}

// Must run after the form's colour has changed, since it judges by that colour. The flag is true
// where black reads better than white: 0xF0F0F0 gives true, 0x404040 gives false. Without native
// dark mode it does nothing.
void MatchNativeFieldsToForm(pf::ui::Form* Form) {
  if (!Form || !pf::ui::Application::exists() || !pf::ui::nativeDarkMode()) return;
  const TColor back = ColorToRGB(Form->color());
  pf::ui::useDesktopPalette(Form, GetContrastRatio(back, 0) > GetContrastRatio(back, 0xFFFFFF));
}

std::string GetDarkThemeClass() { return ThemeMode == tmDark ? "DarkMode_Explorer" : ""; }

void SendEnableForDarkTheme(std::intptr_t windowHandle) {
  // In the dark mode a disabled edit keeps its enabled colours (the dimmed ones do not read on dark).
  if (ThemeMode != tmDark || !pf::ui::Application::exists()) return;
  pf::ui::keepEnabledLook(pf::ui::findControl(windowHandle), true);
}

// Writes to dcTextColor only when the text had to change, so in the other cases the caller's
// device colour stands.
void SetContrastTextColor(TColor& dcTextColor, TColor text, TColor back) {
  if (ThemeMode != tmDark) return;
  TColor c = EnsureContrast(text, back, 0);
  if (c != text) dcTextColor = c;
}

// =====================================================================================================================
// Font policy

bool IsKnownFontFace(const std::string& face) {
  // Two names must match in full, the others by how they begin: "Segoe UI Symbol" is known through
  // "segoe", while a longer name starting with "symbol" is not. In symbol and barcode fonts the
  // characters are pictures or bars, so swapping the face would destroy what they show.
  std::string f = pf::rtl::ansiLowerCase(KalvTrim(face));
  if (f == "symbol" || f == "kvz") return true;
  static const char* const kPrefixes[] = {"segoe",   "wingdings",     "webdings",     "marlett",  "zapf",
                                          "fontawesome", "font awesome", "material", "barcode",  "bar code",
                                          "code 39", "code39",        "code 128",     "code128",  "free 3 of 9",
                                          "3 of 9",  "idautomation",  "libre barcode", "ocr"};
  for (const char* p : kPrefixes)
    if (f.rfind(p, 0) == 0) return true;
  return false;
}

// Can be applied repeatedly, because the replacement face itself begins with "segoe". A blank name
// passes through, leaving the choice to whoever set it.
std::string ApplyFontPolicy(const std::string& face) {
  if (KalvTrim(face).empty() || IsKnownFontFace(face)) return face;
  return "Segoe UI";
}

// =====================================================================================================================
// Colour functions

TColor LightenColor(TColor c, double divisor) {
  // White has nowhere to go and is returned as it is. Otherwise a channel gains (v + 255) /
  // divisor, so even black gets lighter: with a divisor of 10, 0 becomes 25 and 100 becomes 135. A
  // larger divisor means a smaller step, and an unusable one leaves the colour alone.
  if (c == clWhite) return c;
  if (divisor == 0 || !std::isfinite(divisor)) return c;
  TColor rgb = ColorToRGB(c);
  auto ch = [&](int v) {
    double n = v + (v + 255) / divisor;
    if (n > 255) n = 255;
    if (n < 0) n = 0;
    return int(n);
  };
  return RGBColor(ch(GetRValue(rgb)), ch(GetGValue(rgb)), ch(GetBValue(rgb)));
}

// A channel loses its own share: with a divisor of 4, 200 becomes 150. A divisor of 1 gives black,
// and between 0 and 1 the difference turns negative and is cut to 0.
TColor DarkenColor(TColor c, double divisor) {
  if (c == clBlack) return c;
  if (divisor == 0 || !std::isfinite(divisor)) return c;
  TColor rgb = ColorToRGB(c);
  auto ch = [&](int v) {
    double n = v - v / divisor;
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    return int(n);
  };
  return RGBColor(ch(GetRValue(rgb)), ch(GetGValue(rgb)), ch(GetBValue(rgb)));
}

namespace {
double ChannelSum(TColor c) { return double(GetRValue(c)) + GetGValue(c) + GetBValue(c); }
}  // namespace

// 382.5 is half of 3 * 255. Colours above it get lighter and the others darker, so the shade moves
// away from the middle: 0x808080 sums to 384 and is lightened, 0x7F7F7F sums to 381 and is
// darkened. System colour codes are negative and come back as they are.
TColor ShadeForContrast(TColor c, double lightenDivisor, double darkenDivisor) {
  if (c < 0) return c;
  return ChannelSum(c) > 382.5 ? LightenColor(c, lightenDivisor) : DarkenColor(c, darkenDivisor);
}

// A system colour code gets black without being resolved, so resolve it first if its real
// brightness matters.
TColor BlackOrWhiteFor(TColor c) {
  if (c < 0 || ChannelSum(c) > 382.5) return clBlack;
  return clWhite;
}

TColor MapColor(TColor c) { return c; }

// Goes at most two levels up and stops at the first parent that is not a panel, so an outer
// container of another kind keeps its own colour.
void SetButtonPanelsParentColor(pf::ui::Control* button) {
  if (!button) return;
  auto* panel = pf::ui::asPanel(button->parent());
  if (!panel) return;
  panel->setParentColor(true);
  if (auto* outer = pf::ui::asPanel(panel->parent())) outer->setParentColor(true);
}

std::string MyColorsPath() { return pf::os::besideProgram("MyColors.dat", pf::os::Access::Read); }

TColor SelectColorDialog(TColor c) {
  pf::ui::ColorDialog dlg(nullptr);
  dlg.setOptions(pf::ui::cdFullOpen | pf::ui::cdAnyColor);
  dlg.setColor(ColorToRGB(c));
  const std::string path = MyColorsPath();
  if (KalvFileExists(path)) dlg.customColors().loadFromFile(path);
  const bool ok = dlg.execute();
  // Custom colours are saved even when the dialog was cancelled, since they were edited there
  // whatever became of the choice. An empty list does not overwrite the file.
  if (dlg.customColors().count() > 0)
    dlg.customColors().saveToFile(pf::os::besideProgram("MyColors.dat", pf::os::Access::Write));
  if (!ok) return c;
  // A confirmed colour below zero is turned into 1, so the caller gets no negative system code
  // from here.
  return dlg.color() < 0 ? TColor(1) : dlg.color();
}

// Replaces the standard colour dialog when set; ShowColorPicker falls back to SelectColorDialog
// while it is null.
TSelColorDialogFn g_SelColorDialog = nullptr;
void (*g_PickScreenColor)() = nullptr;

TColor ShowColorPicker(TColor StartColor, const std::string& Title) {
  return g_SelColorDialog ? g_SelColorDialog(StartColor, Title) : SelectColorDialog(StartColor);
}

// While the flag is up the question is skipped and the flag stays up. A flag raised while the
// picker was open is dropped when it closes, so it does not swallow the next request.
TColor SelColorDialogGuarded(TColor c) {
  if (g_SuppressColorPick) return c;
  const TColor r = ShowColorPicker(c, "");
  g_SuppressColorPick = false;
  return r;
}

// =====================================================================================================================
// Colour names

namespace {

// Order carries meaning. SetFrameworkColor may change only the first twelve entries, so new ones
// must not be put among them. When a value occurs twice the earlier name wins in
// FrameworkColorToIdent: clWebCyan comes before clWebAqua. Values are written blue, green, red, as
// in 0x0000FF for clWebRed.
std::vector<TKalvColorName> MakeColorNames() {
  return {
    {TColor(0x003686FEu), "clMenuTracking"},
    {TColor(0x001ECDF9u), "clTitleBarEnd"},
    {TColor(0x009C9C9Du), "cl1"},
    {TColor(0x00A9A9A9u), "cl2"},
    {TColor(0x00B6B6B6u), "clPaper"},
    {TColor(0x00CFCFCFu), "cl3"},
    {TColor(0x00DFDFDFu), "clGrid"},
    {TColor(0x00EFEFEFu), "clEdit"},
    {TColor(0x00A7792Eu), "clOther"},
    {TColor(0x008A4507u), "clActiveTitleBar"},
    {TColor(0x009A9A9Au), "clInactiveTitleBar"},
    {TColor(0xFF000000u), "clSystemColor"},
    {pf::rtl::sysColor(0), "clScrollBar"},
    {pf::rtl::sysColor(1), "clBackground"},
    {pf::rtl::sysColor(2), "clActiveCaption"},
    {pf::rtl::sysColor(3), "clInactiveCaption"},
    {pf::rtl::sysColor(4), "clMenu"},
    {pf::rtl::sysColor(5), "clWindow"},
    {pf::rtl::sysColor(6), "clWindowFrame"},
    {pf::rtl::sysColor(7), "clMenuText"},
    {pf::rtl::sysColor(8), "clWindowText"},
    {pf::rtl::sysColor(9), "clCaptionText"},
    {pf::rtl::sysColor(10), "clActiveBorder"},
    {pf::rtl::sysColor(11), "clInactiveBorder"},
    {pf::rtl::sysColor(12), "clAppWorkSpace"},
    {pf::rtl::sysColor(13), "clHighlight"},
    {pf::rtl::sysColor(14), "clHighlightText"},
    {pf::rtl::sysColor(15), "clBtnFace"},
    {pf::rtl::sysColor(16), "clBtnShadow"},
    {pf::rtl::sysColor(17), "clGrayText"},
    {pf::rtl::sysColor(18), "clBtnText"},
    {pf::rtl::sysColor(19), "clInactiveCaptionText"},
    {pf::rtl::sysColor(20), "clBtnHighlight"},
    {pf::rtl::sysColor(21), "cl3DDkShadow"},
    {pf::rtl::sysColor(22), "cl3DLight"},
    {pf::rtl::sysColor(23), "clInfoText"},
    {pf::rtl::sysColor(24), "clInfoBk"},
    {pf::rtl::sysColor(26), "clHotLight"},
    {pf::rtl::sysColor(27), "clGradientActiveCaption"},
    {pf::rtl::sysColor(28), "clGradientInactiveCaption"},
    {pf::rtl::sysColor(29), "clMenuHighlight"},
    {pf::rtl::sysColor(30), "clMenuBar"},
    {pf::rtl::clBlack, "clBlack"},
    {pf::rtl::clMaroon, "clMaroon"},
    {pf::rtl::clGreen, "clGreen"},
    {pf::rtl::clOlive, "clOlive"},
    {pf::rtl::clNavy, "clNavy"},
    {pf::rtl::clPurple, "clPurple"},
    {pf::rtl::clTeal, "clTeal"},
    {pf::rtl::clGray, "clGray"},
    {pf::rtl::clSilver, "clSilver"},
    {pf::rtl::clRed, "clRed"},
    {pf::rtl::clLime, "clLime"},
    {pf::rtl::clYellow, "clYellow"},
    {pf::rtl::clBlue, "clBlue"},
    {pf::rtl::clFuchsia, "clFuchsia"},
    {pf::rtl::clAqua, "clAqua"},
    {pf::rtl::clLtGray, "clLtGray"},
    {pf::rtl::clDkGray, "clDkGray"},
    {pf::rtl::clWhite, "clWhite"},
    {pf::rtl::clMoneyGreen, "clMoneyGreen"},
    {pf::rtl::clSkyBlue, "clSkyBlue"},
    {pf::rtl::clCream, "clCream"},
    {pf::rtl::clMedGray, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {0xFAFAFF, "clWebSnow"},
    {0xF0FAFF, "clWebFloralWhite"},
    {0xF5F0FF, "clWebLavenderBlush"},
    {0xE6F5FD, "clWebOldLace"},
    {0xF0FFFF, "clWebIvory"},
    {0xDCF8FF, "clWebCornSilk"},
    {0xDCF5F5, "clWebBeige"},
    {0xD7EBFA, "clWebAntiqueWhite"},
    {0xB3DEF5, "clWebWheat"},
    {0xFFF8F0, "clWebAliceBlue"},
    {0xFFF8F8, "clWebGhostWhite"},
    {0xFAE6E6, "clWebLavender"},
    {0xEEF5FF, "clWebSeashell"},
    {0xE0FFFF, "clWebLightYellow"},
    {0xD5EFFF, "clWebPapayaWhip"},
    {0xADDEFF, "clWebNavajoWhite"},
    {0xB5E4FF, "clWebMoccasin"},
    {0x87B8DE, "clWebBurlywood"},
    {0xFFFFF0, "clWebAzure"},
    {0xFAFFF5, "clWebMintcream"},
    {0xF0FFF0, "clWebHoneydew"},
    {0xE6F0FA, "clWebLinen"},
    {0xCDFAFF, "clWebLemonChiffon"},
    {0xCDEBFF, "clWebBlanchedAlmond"},
    {0xC4E4FF, "clWebBisque"},
    {0xB9DAFF, "clWebPeachPuff"},
    {0x8CB4D2, "clWebTan"},
    {0x00FFFF, "clWebYellow"},
    {0x008CFF, "clWebDarkOrange"},
    {0x0000FF, "clWebRed"},
    {0x00008B, "clWebDarkRed"},
    {0x000080, "clWebMaroon"},
    {0x5C5CCD, "clWebIndianRed"},
    {0x7280FA, "clWebSalmon"},
    {0x507FFF, "clWebCoral"},
    {0x00D7FF, "clWebGold"},
    {0x4763FF, "clWebTomato"},
    {0x3C14DC, "clWebCrimson"},
    {0x2A2AA5, "clWebBrown"},
    {0x1E69D2, "clWebChocolate"},
    {0x60A4F4, "clWebSandyBrown"},
    {0x7AA0FF, "clWebLightSalmon"},
    {0x8080F0, "clWebLightCoral"},
    {0x00A5FF, "clWebOrange"},
    {0x0045FF, "clWebOrangeRed"},
    {0x2222B2, "clWebFirebrick"},
    {0x13458B, "clWebSaddleBrown"},
    {0x2D52A0, "clWebSienna"},
    {0x3F85CD, "clWebPeru"},
    {0x7A96E9, "clWebDarkSalmon"},
    {0x8F8FBC, "clWebRosyBrown"},
    {0xAAE8EE, "clWebPaleGoldenrod"},
    {0xD2FAFA, "clWebLightGoldenrodYellow"},
    {0x008080, "clWebOlive"},
    {0x228B22, "clWebForestGreen"},
    {0x2FFFAD, "clWebGreenYellow"},
    {0x00FF7F, "clWebChartreuse"},
    {0x90EE90, "clWebLightGreen"},
    {0xD4FF7F, "clWebAquamarine"},
    {0x578B2E, "clWebSeaGreen"},
    {0x20A5DA, "clWebGoldenRod"},
    {0x8CE6F0, "clWebKhaki"},
    {0x238E6B, "clWebOliveDrab"},
    {0x008000, "clWebGreen"},
    {0x32CD9A, "clWebYellowGreen"},
    {0x00FC7C, "clWebLawnGreen"},
    {0x98FB98, "clWebPaleGreen"},
    {0xAACD66, "clWebMediumAquamarine"},
    {0x71B33C, "clWebMediumSeaGreen"},
    {0x0B86B8, "clWebDarkGoldenRod"},
    {0x6BB7BD, "clWebDarkKhaki"},
    {0x2F6B55, "clWebDarkOliveGreen"},
    {0x006400, "clWebDarkgreen"},
    {0x32CD32, "clWebLimeGreen"},
    {0x00FF00, "clWebLime"},
    {0x7FFF00, "clWebSpringGreen"},
    {0x9AFA00, "clWebMediumSpringGreen"},
    {0x8FBC8F, "clWebDarkSeaGreen"},
    {0xAAB220, "clWebLightSeaGreen"},
    {0xEEEEAF, "clWebPaleTurquoise"},
    {0xFFFFE0, "clWebLightCyan"},
    {0xE6D8AD, "clWebLightBlue"},
    {0xFACE87, "clWebLightSkyBlue"},
    {0xED9564, "clWebCornFlowerBlue"},
    {0x8B0000, "clWebDarkBlue"},
    {0x82004B, "clWebIndigo"},
    {0xCCD148, "clWebMediumTurquoise"},
    {0xD0E040, "clWebTurquoise"},
    {0xFFFF00, "clWebCyan"},
    {0xFFFF00, "clWebAqua"},
    {0xE6E0B0, "clWebPowderBlue"},
    {0xEBCE87, "clWebSkyBlue"},
    {0xE16941, "clWebRoyalBlue"},
    {0xCD0000, "clWebMediumBlue"},
    {0x701919, "clWebMidnightBlue"},
    {0xD1CE00, "clWebDarkTurquoise"},
    {0xA09E5F, "clWebCadetBlue"},
    {0x8B8B00, "clWebDarkCyan"},
    {0x808000, "clWebTeal"},
    {0xFFBF00, "clWebDeepskyBlue"},
    {0xFF901E, "clWebDodgerBlue"},
    {0xFF0000, "clWebBlue"},
    {0x800000, "clWebNavy"},
    {0xD30094, "clWebDarkViolet"},
    {0xCC3299, "clWebDarkOrchid"},
    {0xFF00FF, "clWebMagenta"},
    {0xFF00FF, "clWebFuchsia"},
    {0x8B008B, "clWebDarkMagenta"},
    {0x8515C7, "clWebMediumVioletRed"},
    {0x9370DB, "clWebPaleVioletRed"},
    {0xE22B8A, "clWebBlueViolet"},
    {0xD355BA, "clWebMediumOrchid"},
    {0xDB7093, "clWebMediumPurple"},
    {0x800080, "clWebPurple"},
    {0x9314FF, "clWebDeepPink"},
    {0xC1B6FF, "clWebLightPink"},
    {0xEE82EE, "clWebViolet"},
    {0xD670DA, "clWebOrchid"},
    {0xDDA0DD, "clWebPlum"},
    {0xD8BFD8, "clWebThistle"},
    {0xB469FF, "clWebHotPink"},
    {0xCBC0FF, "clWebPink"},
    {0xDEC4B0, "clWebLightSteelBlue"},
    {0xEE687B, "clWebMediumSlateBlue"},
    {0x998877, "clWebLightSlateGray"},
    {0xFFFFFF, "clWebWhite"},
    {0xD3D3D3, "clWebLightgrey"},
    {0x808080, "clWebGray"},
    {0xB48246, "clWebSteelBlue"},
    {TColor(0x00CBAE7Eu), "clIntrari"},
    {TColor(0x00B69C71u), "clIntrariT"},
    {TColor(0x00C1C1A8u), "clIesiri"},
    {TColor(0x00ADAD97u), "clIesiriT"},
    {TColor(0x00C1B09Bu), "clInterne"},
    {TColor(0x00AD9E8Bu), "clInterneT"},
    {TColor(0x00ACBDB1u), "clTrezor"},
    {TColor(0x0096AB9Cu), "clTrezorT"},
    {TColor(0x00B7B7B7u), "clImplicit"},
    {TColor(0x00A4A4A4u), "clImplicitT"},
  };
}

}  // namespace

std::vector<TKalvColorName>& FrameworkColorNames() {
  // Built on first use, so code that runs during static initialisation can ask for it too. The
  // reference is to the live table, which SetFrameworkColor edits in place.
  static std::vector<TKalvColorName> table = MakeColorNames();
  return table;
}

// Leaves value untouched when the name is not found; FrameworkColor depends on this to keep its
// white default.
bool IdentToFrameworkColor(const std::string& ident, TColor& value) {
  for (const TKalvColorName& e : FrameworkColorNames())
    if (KalvSameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  return false;
}

// Compares the raw value, so a system colour code and the RGB value it resolves to are different
// colours here.
bool FrameworkColorToIdent(TColor value, std::string& ident) {
  for (const TKalvColorName& e : FrameworkColorNames())
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

// An unknown name gives white, which looks the same as a real white entry; use
// IdentToFrameworkColor where the difference matters.
TColor FrameworkColor(const std::string& name) {
  TColor v = clWhite;
  IdentToFrameworkColor(name, v);
  return v;
}

// The limit of twelve keeps the system, standard and web colours fixed. Other names are ignored
// without notice.
void SetFrameworkColor(const std::string& name, TColor value) {
  for (std::size_t i = 0; i < 12 && i < FrameworkColorNames().size(); ++i)
    if (KalvSameText(FrameworkColorNames()[i].Name, name)) FrameworkColorNames()[i].Value = value;
}

namespace {
std::vector<std::pair<std::string, TColor>> FrameworkColorTable() {
  std::vector<std::pair<std::string, TColor>> table;
  for (const TKalvColorName& e : FrameworkColorNames()) table.emplace_back(e.Name, e.Value);
  return table;
}

// What was registered, so that the unit's end takes back exactly that even after run-time colour changes.
std::vector<std::pair<std::string, TColor>>& RegisteredColorTable() {
  static std::vector<std::pair<std::string, TColor>> table;
  return table;
}
}  // namespace

void RegisterFrameworkColorNames() {
  // Only the names this table brings in are the unit's to take back (the standard ones it repeats are not).
  auto& added = RegisteredColorTable();
  // The check has to come before registration: afterwards the runtime would know these names and
  // nothing would count as added.
  for (const auto& e : FrameworkColorTable())
    if (!pf::rtl::identToColor(e.first)) added.push_back(e);
  pf::rtl::registerColorIdents(FrameworkColorTable());
}

void UnregisterFrameworkColorNames() {
  pf::rtl::unregisterColorIdents(RegisteredColorTable());
  // Emptied so that a second call takes nothing back twice.
  RegisteredColorTable().clear();
}

// Understands a number after "$" and the names in the table. Other text, a plain decimal number
// included, gives white.
TColor TextToColor(const std::string& text) {
  if (text.empty()) return clWhite;
  if (text[0] == '$') return pf::rtl::strToInt(text);
  TColor v;
  if (IdentToFrameworkColor(text, v)) return v;
  return clWhite;
}

// The first index is the first number of the INI key less one: [0][2] belongs to "1.3". The start
// values repeat kDefaults in LoadFormsPalette and have to be changed together with them.
TColor g_FormsPalette[3][3] = {{0x80BEE8, 0xA8B39F, 0x686FF0}, {0x808080, 0x8A9597, 0x95A4A8}, {0xA98B58, 0xB1AC81, 0xBCC491}};
bool g_SuppressColorPick = false;

// The defaults are kept apart from g_FormsPalette so that a key removed from the file returns to
// its built-in colour on reload, not to the value loaded last. Greys in the palette are used but
// do not enter the protected list.
void LoadFormsPalette() {
  static const TColor kDefaults[3][3] = {
      {0x80BEE8, 0xA8B39F, 0x686FF0}, {0x808080, 0x8A9597, 0x95A4A8}, {0xA98B58, 0xB1AC81, 0xBCC491}};
  KalvIni ini(DesignIniPath());
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      TColor v = ini.ReadInteger("KVZ_FORMS_PALETTE", std::to_string(i) + "." + std::to_string(j), kDefaults[i - 1][j - 1]);
      g_FormsPalette[i - 1][j - 1] = v;
      AddProtectedColor(v);
    }
}

// =====================================================================================================================
// Theme application to a form

const TSurfaceProp SurfaceProps[8] = {{"Color", false},     {"MiddleColor", false}, {"MisterColor", true},
                                      {"FixedColor", false}, {"ZebraColor", false},  {"FaceColor", false},
                                      {"StartColor", false}, {"EndColor", false}};

// A match leaves out the control and everything inside it, because the walk returns before it
// reaches the children.
std::vector<bool (*)(const pf::ui::Control*)> g_ThemeSkipClasses;
TThemeMainStripFn g_ThemeMainStrip = nullptr;

TKalvThemeMark::TKalvThemeMark(pf::rtl::Component* AOwner) : pf::rtl::Component(AOwner) {}

// Takes back the destruction notices it asked for, so the controls do not go on reporting to a
// mark that is gone.
TKalvThemeMark::~TKalvThemeMark() { Clear(); }

// Asks to be told when the control is destroyed, so the journal never holds a dead pointer. The
// owning form is left out, since the mark goes away together with it.
void TKalvThemeMark::Log(const TThemeEntry& Entry) {
  FJournal.push_back(Entry);
  if (Entry.Ctl && Entry.Ctl != owner()) freeNotification(Entry.Ctl);
}

// The notices are cancelled first because the journal is the only record of who was asked.
// Dropping Produced as well lets the next application start without old exemptions.
void TKalvThemeMark::Clear() {
  for (const TThemeEntry& e : FJournal)
    if (e.Ctl && e.Ctl != owner()) removeFreeNotification(e.Ctl);
  FJournal.clear();
  Produced.clear();
}

// One control can have several entries, and all of them must go. Running from the end keeps the
// positions still to be checked valid after an erase.
void TKalvThemeMark::notification(pf::rtl::Component* AComponent, pf::rtl::Operation Operation) {
  pf::rtl::Component::notification(AComponent, Operation);
  if (Operation != pf::rtl::opRemove || !AComponent) return;
  // Compared by address only: the control is already half destroyed here (only controls are journalled).
  for (std::size_t i = FJournal.size(); i-- > 0;)
    if (static_cast<pf::rtl::Component*>(FJournal[i].Ctl) == AComponent)
      FJournal.erase(FJournal.begin() + static_cast<std::ptrdiff_t>(i));
}

namespace {

// A published, writable colour (or integer) property of that name.
const pf::rtl::PropInfo* WritableColorProp(const pf::ui::Control& c, const std::string& name) {
  const pf::rtl::PropInfo* p = pf::rtl::findProp(c, name);
  if (!p || p->readOnly() || p->isField) return nullptr;
  if (p->kind != pf::rtl::PropKind::Color && p->kind != pf::rtl::PropKind::Integer) return nullptr;
  return p;
}

TColor ReadColor(const pf::ui::Control& c, const pf::rtl::PropInfo& p) {
  return static_cast<TColor>(p.get(c).asInt64());
}

void WriteColor(pf::ui::Control& c, const pf::rtl::PropInfo& p, TColor v) {
  p.set(c, pf::rtl::Value(static_cast<std::int64_t>(v)));
}

// A missing property, or one of another kind, counts as false, so controls without "Transparent"
// are taken as opaque.
bool ReadBoolProp(const pf::ui::Control& c, const char* name) {
  const pf::rtl::PropInfo* p = pf::rtl::findProp(c, name);
  return p && p->kind == pf::rtl::PropKind::Bool && p->get && p->get(c).asBool();
}

bool SkippedClass(const pf::ui::Control* c) {
  for (auto test : g_ThemeSkipClasses)
    if (test(c)) return true;
  return false;
}

// A visible main-style title strip among c's siblings that holds c's centre: its flat back colour.
bool BackOfMainStrip(const pf::ui::Control* c, TColor& back) {
  const pf::ui::WinControl* parent = c ? c->parent() : nullptr;
  if (!parent || !g_ThemeMainStrip) return false;
  const pf::rtl::Rect b = c->boundsRect();
  // The centre decides, so a control that sticks out a little still counts as lying on the strip.
  // Siblings share the parent's coordinates, and right and bottom edges are outside.
  const pf::rtl::Point centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  for (int i = 0; i < parent->controlCount(); ++i) {
    const pf::ui::Control* s = parent->controls(i);
    TColor flat = 0;
    if (s == c || !s->visible() || !g_ThemeMainStrip(s, flat)) continue;
    const pf::rtl::Rect r = s->boundsRect();
    if (centre.x >= r.left && centre.x < r.right && centre.y >= r.top && centre.y < r.bottom) {
      back = flat;
      return true;
    }
  }
  return false;
}

bool ExcludedFromFontRule(const pf::ui::Control* c) {
  return dynamic_cast<const pf::ui::Image*>(c) || dynamic_cast<const pf::ui::Shape*>(c) ||
         dynamic_cast<const pf::ui::Bevel*>(c) || dynamic_cast<const pf::ui::Splitter*>(c);
}

// The platform's own push buttons paint on the button face whatever lies behind them.
bool OnButtonFace(const pf::ui::Control* c) {
  // Exact class names are compared, so derived buttons are judged by the colour behind them
  // instead. A flat speed button shows what lies under it and does not count as having a face.
  const std::string cls = c->className();
  if (cls == "TButton" || cls == "TBitBtn") return true;
  if (cls == "TSpeedButton") {
    auto* sb = dynamic_cast<const pf::ui::SpeedButton*>(c);
    return sb && !sb->flat();
  }
  return false;
}

bool TakesNativeDarkStyle(const pf::ui::Control* c) {
  return dynamic_cast<const pf::ui::CustomGrid*>(c) || dynamic_cast<const pf::ui::ScrollBox*>(c) ||
         dynamic_cast<const pf::ui::Memo*>(c) || dynamic_cast<const pf::ui::ListBox*>(c) ||
         dynamic_cast<const pf::ui::TreeView*>(c);
}

// One pass over a form or part of it. It keeps no state but the mark, where each change is logged
// before it is made.
class ThemeWalk {
public:
  explicit ThemeWalk(TKalvThemeMark& mark) : m_(mark) {}

  // The order matters: surfaces come first, because text, titles, grids and tree pictures are
  // measured against the new colours. Parents come before their children for the same reason,
  // since a child that inherits its background must find the new one.
  void Control(pf::ui::Control* c) {
    if (SkippedClass(c)) return;
    SurfaceColors(c);
    FontColor(c);
    TitleColor(c);
    // Only windows that already have a handle are styled, so asking for it does not create one
    // early.
    if (auto* w = dynamic_cast<pf::ui::WinControl*>(c); w && w->handleAllocated() && TakesNativeDarkStyle(c))
      SetDarkExplorerTheme(w->handle());
    if (auto* g = dynamic_cast<pf::ui::CustomDBGrid*>(c)) Grid(g);
    if (auto* t = dynamic_cast<pf::ui::TreeView*>(c)) Pictures(t);
    if (auto* w = dynamic_cast<pf::ui::WinControl*>(c))
      for (int i = 0; i < w->controlCount(); ++i) Control(w->controls(i));
  }

private:
  // Keeps a colour from being moved twice, for instance when one write also reaches another
  // control. In the dark mode white becomes 0x404040; a second pass would make it 0x202020. The
  // price is that a colour which happened to equal a result from the start stays as it is.
  bool IsProduced(TColor c) const { return m_.Produced.count(ColorToRGB(c)) != 0; }
  void Produce(TColor c) { m_.Produced.insert(ColorToRGB(c)); }
  TColor Transform(TColor c) const { return TransformThemeColor(c, m_.Machete ? 1 : 0); }

  void SurfaceColors(pf::ui::Control* c) {
    for (const TSurfaceProp& sp : SurfaceProps) {
      const std::string name = sp.Name;
      const bool isColor = name == "Color";
      TColor ignored = 0;
      // A control that inherits its colour must go on following its parent, and one on a title
      // strip takes the strip's colour, so neither gets a colour of its own here. Their other
      // surface properties are still handled.
      if (isColor && (c->parentColor() || BackOfMainStrip(c, ignored))) continue;
      const pf::rtl::PropInfo* p = WritableColorProp(*c, name);
      // Only "Color" has a direct accessor to fall back on when it is not published; the other
      // properties are passed over if the control lacks them.
      if (!p && !isColor) continue;
      const TColor v = p ? ReadColor(*c, *p) : c->color();
      // For properties marked SkipBlack, black is left alone; in the table above that is
      // MisterColor only.
      if (sp.SkipBlack && ColorToRGB(v) == 0) continue;
      if (IsProduced(v)) continue;
      const TColor nv = Transform(v);
      if (nv == v) continue;
      m_.Log({tkProp, c, name, -1, {}, v, false, {}});
      if (p)
        WriteColor(*c, *p, nv);
      else
        c->setColor(nv);
      Produce(nv);
    }
  }

  void FontColor(pf::ui::Control* c) {
    if (ExcludedFromFontRule(c)) return;
    // Reads the background as it is now, after the surfaces here and above have been moved.
    // Buttons that paint their own face are measured against that instead.
    const TColor back = OnButtonFace(c) ? clBtnFace : EffectiveBackColor(c);
    const TColor old = c->font().color();
    const TColor nv = EnsureContrast(old, back, 0);
    if (nv == old) return;
    // parentFont is noted before the link is cut on the next line, otherwise restoring could not
    // tell an inherited font from an own one.
    m_.Log({tkFont, c, {}, -1, {}, old, c->parentFont(), {}});
    if (c->parentFont()) c->setParentFont(false);
    c->font().setColor(nv);
  }

  void TitleColor(pf::ui::Control* c) {
    const pf::rtl::PropInfo* title = WritableColorProp(*c, "TitleColor");
    const pf::rtl::PropInfo* start = WritableColorProp(*c, "StartColor");
    if (!title || !start) return;
    const TColor old = ReadColor(*c, *title);
    // StartColor was already moved by SurfaceColors, so the title is fitted to the new strip and
    // not to the old one.
    const TColor nv = EnsureContrast(old, ReadColor(*c, *start), 0);
    if (nv == old) return;
    m_.Log({tkProp, c, "TitleColor", -1, {}, old, false, {}});
    WriteColor(*c, *title, nv);
  }

  // A tree's node pictures are its folder marks: like text they are brought to read on the tree's new colour.
  void Pictures(pf::ui::TreeView* t) {
    pf::ui::ImageList* old = t->images();
    pf::ui::ImageList* nv = PicturesReadableOn(old, t->color(), kMinPictureContrast);
    // An unchanged pointer means that the pictures already read well or that the tree has none.
    // The old list is only remembered in the journal; its ownership does not change.
    if (nv == old) return;
    TThemeEntry e{tkImages, t, {}, -1, {}, 0, false, {}};
    e.OldImages = old;
    m_.Log(e);
    t->setImages(nv);
  }

  void Grid(pf::ui::CustomDBGrid* g) {
    const TColor oldTitle = g->titleFont().color();
    const TColor newTitle = EnsureContrast(oldTitle, g->fixedColor(), 0);
    if (newTitle != oldTitle) {
      m_.Log({tkGridTitleFont, g, {}, -1, {}, oldTitle, false, {}});
      g->titleFont().setColor(newTitle);
    }
    pf::ui::DBGridColumns& cols = g->columns();
    for (int i = 0; i < cols.count(); ++i) {
      pf::ui::Column& col = *cols[i];
      const std::string field = col.fieldName();
      const TColor cc = col.color();
      // A column in the grid's present colour needs nothing more. One still in the old colour is
      // moved by the same rule as the grid, so both end up alike.
      if (cc != g->color() && !IsProduced(cc)) {
        const TColor nv = Transform(cc);
        if (nv != cc) {
          // Index and field name are both kept, because the columns may have been moved or rebuilt
          // by the time Undo looks for this one.
          m_.Log({tkColColor, g, {}, i, field, cc, false, {}});
          col.setColor(nv);
          Produce(nv);
        }
      }
      const TColor cf = col.font().color();
      // The column's colour is read again here, since it may just have been replaced; cc would
      // measure against the old background.
      const TColor nf = EnsureContrast(cf, col.color(), 0);
      if (nf != cf) {
        m_.Log({tkColFont, g, {}, i, field, cf, false, {}});
        col.font().setColor(nf);
      }
      const TColor tc = col.title().color();
      if (tc != g->fixedColor() && !IsProduced(tc)) {
        const TColor nv = Transform(tc);
        if (nv != tc) {
          m_.Log({tkColTitleColor, g, {}, i, field, tc, false, {}});
          col.title().setColor(nv);
          Produce(nv);
        }
      }
      const TColor tf = col.title().font().color();
      // As with the cells, the title background is read after its own change.
      const TColor ntf = EnsureContrast(tf, col.title().color(), 0);
      if (ntf != tf) {
        m_.Log({tkColTitleFont, g, {}, i, field, tf, false, {}});
        col.title().font().setColor(ntf);
      }
    }
  }

  TKalvThemeMark& m_;
};

void Undo(const TThemeEntry& e) {
  pf::ui::Control* c = e.Ctl;
  if (!c) return;
  switch (e.Kind) {
    case tkProp:
      // Takes the same two routes as SurfaceColors: the property if it can be written, otherwise
      // the accessor for "Color".
      if (const pf::rtl::PropInfo* p = WritableColorProp(*c, e.Prop))
        WriteColor(*c, *p, e.Old);
      else if (e.Prop == "Color")
        c->setColor(e.Old);
      return;
    case tkFont:
      c->font().setColor(e.Old);
      // Inheritance is switched on after the colour is written, the reverse of the order in
      // FontColor, so the font ends up following the parent again.
      if (e.OldFlag) c->setParentFont(true);
      return;
    case tkGridTitleFont:
      if (auto* g = dynamic_cast<pf::ui::CustomDBGrid*>(c)) g->titleFont().setColor(e.Old);
      return;
    case tkImages:
      if (auto* t = dynamic_cast<pf::ui::TreeView*>(c)) t->setImages(e.OldImages);
      return;
    default: break;
  }
  auto* g = dynamic_cast<pf::ui::CustomDBGrid*>(c);
  // The remaining kinds concern one column and share these checks. A column that no longer exists
  // is passed over.
  if (!g || e.ColIdx < 0 || e.ColIdx >= g->columns().count()) return;
  pf::ui::Column& col = *g->columns()[e.ColIdx];
  // If the columns were rearranged, the index now points at another field, and restoring would
  // give that column a colour it never had. Such an entry is skipped.
  if (pf::rtl::upperCase(col.fieldName()) != pf::rtl::upperCase(e.ColField)) return;
  switch (e.Kind) {
    case tkColColor: col.setColor(e.Old); break;
    case tkColFont: col.font().setColor(e.Old); break;
    case tkColTitleColor: col.title().setColor(e.Old); break;
    case tkColTitleFont: col.title().font().setColor(e.Old); break;
    default: break;
  }
}

}  // namespace

TKalvThemeMark* FindThemeMark(const pf::ui::Form* Form) {
  if (!Form) return nullptr;
  for (int i = 0; i < Form->componentCount(); ++i)
    if (auto* m = dynamic_cast<TKalvThemeMark*>(Form->components(i))) return m;
  return nullptr;
}

// Starts with the control itself and climbs past those that inherit, are transparent or hold a
// sentinel colour. A form ends the search with its own colour; with no form and no usable colour,
// or for a null control, the button face is the answer. Title strips are looked for only beside
// the starting control.
TColor EffectiveBackColor(const pf::ui::Control* Control) {
  TColor strip = 0;
  if (BackOfMainStrip(Control, strip)) return strip;
  for (const pf::ui::Control* c = Control; c; c = c->parent()) {
    if (dynamic_cast<const pf::ui::Form*>(c)) return c->color();
    if (c->parentColor() || ReadBoolProp(*c, "Transparent")) continue;
    const TColor v = c->color();
    if (v == clNone || v == clDefault) continue;
    return v;
  }
  return clBtnFace;
}

void ApplyThemeToForm(pf::ui::Form* Form, bool Flag) {
  if (!Form || !IsThemeModeActive() || Form->hasState(pf::rtl::csDesigning)) return;
  TKalvThemeMark* mark = FindThemeMark(Form);
  // An applied form is not themed again, so to change between light and dark it has to go through
  // RestoreThemeOfForm first.
  if (mark && mark->Applied) return;
  const std::int64_t stamp = PerfStamp();
  if (!mark) mark = new TKalvThemeMark(Form);
  mark->Machete = Flag;
  // Set before the walk, so that a nested call for the same form returns at the test above.
  mark->Applied = true;
  const TColor before = Form->color();
  ThemeWalk(*mark).Control(Form);
  // The base colour is recorded only if the form's own colour really moved; otherwise
  // GetUnthemedFormColor simply reports the present one.
  if (Form->color() != before) {
    mark->HasForm = true;
    mark->FormBase = before;
    mark->FormApplied = Form->color();
  }
  MatchNativeFieldsToForm(Form);
  PerfStop("theme.ApplyTo (tema Light / Dark pe forma)", stamp);
}

void RestoreThemeOfForm(pf::ui::Form* Form) {
  TKalvThemeMark* mark = FindThemeMark(Form);
  if (!mark || !mark->Applied) return;
  // A copy is walked because the mark edits its own journal whenever a journalled control is
  // destroyed, which would upset the loop.
  const std::vector<TThemeEntry> journal = mark->Journal();
  // Newest first, so where one value was changed twice the oldest entry is written last and wins.
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) Undo(*it);
  mark->Clear();
  // The mark itself stays on the form and is used again by the next ApplyThemeToForm.
  mark->Applied = false;
  mark->HasForm = false;
  MatchNativeFieldsToForm(Form);
}

TColor GetUnthemedFormColor(pf::ui::Form* Form) {
  if (!Form) return 0;
  const TKalvThemeMark* mark = FindThemeMark(Form);
  // The stored base counts only while the form still shows the colour the theme gave it. A white
  // form turned to 0x404040 reports white, but once other code has recoloured it, that newer
  // colour is reported.
  if (mark && mark->Applied && mark->HasForm && Form->color() == mark->FormApplied) return mark->FormBase;
  return Form->color();
}

}  // namespace kvz
