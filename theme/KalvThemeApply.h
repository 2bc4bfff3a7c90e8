#pragma once
// Theme mode (Normal, Light, Dark) with its colour rules and font policy, the protected colours, and the shared colour
// functions with the framework's table of colour names.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "pf/rtl/component.h"

#include "theme/KalvColor.h"

namespace pf::ui {
class Control;
class Form;
class Graphic;
class ImageList;
}

namespace kvz {

// ---------------------------------------------------------------------------------------------------------------------
// Theme mode

constexpr std::uint8_t tmNormal = 0;
constexpr std::uint8_t tmLight = 1;
constexpr std::uint8_t tmDark = 2;

extern std::uint8_t ThemeMode;
extern int g_GreyTolerance;
extern double g_MinContrast;

std::string DesignIniPath();
std::uint8_t ParseThemeMode(const std::string& text, std::uint8_t defaultMode);
std::string GetThemeModeName(std::uint8_t mode);
std::uint8_t LoadThemeMode();
// Stores the mode for the next run and clears the environment override. False when DESIGN.INI could not be
// written: the caller must then tell the user and not restart, since the next run would show the old mode.
bool SaveThemeMode(std::uint8_t mode);
bool IsThemeModeActive();
void InitTheme();

// ---------------------------------------------------------------------------------------------------------------------
// Protected colours

void AddProtectedColor(TColor c);
void InsertProtectedColor(TColor rgb);
bool IsProtectedColor(TColor rgb);
void LoadProtectedColors();
void ClearProtectedColors();
const std::vector<TColor>& ProtectedColors();

// ---------------------------------------------------------------------------------------------------------------------
// Colour rules

TColor TransformThemeColor(TColor c, int formMark = 0);
TColor TransformDarkOnly(TColor c);
TColor TintForDarkTheme(TColor c, bool strong);
TColor DimForDarkTheme(TColor c);
TColor EnsureContrast(TColor text, TColor back, double minRatio);
// EnsureContrast's rule in every mode, the Normal one included: for what the program paints itself over a background
// it knows (an accelerator letter, a picture), which no designed colour vouches for.
TColor ReadableOn(TColor text, TColor back, double minRatio);
// The pictures of the list as they read on back: a picture whose body (its most frequent opaque colour) reads under
// minRatio is moved as a whole towards white or black until it does, alpha kept. The list itself when all of it
// reads; otherwise a copy the look keeps for the rest of the run, shared by every list of the same pictures on the
// same colour.
pf::ui::ImageList* PicturesReadableOn(pf::ui::ImageList* list, TColor back, double minRatio);
// The same for one picture (a glyph drawn on a known background).
const pf::ui::Graphic* PictureReadableOn(const pf::ui::Graphic* picture, TColor back, double minRatio);
// The least contrast at which a control's pictures (node and item marks) are left as they are.
constexpr double kMinPictureContrast = 3.0;
// What the program asks of the colour of small text it paints itself (an accelerator letter, a formatted label's
// words): the smoothed edges of thin strokes keep even their strongest pixel about a tenth under the colour's own
// ratio, and 4.5:1 is asked of what shows.
constexpr double kMinPaintedTextContrast = 5.0;
double GetContrastRatio(TColor c1, TColor c2);
int ClampByte(int v);
TColor MakeRGB(int r, int g, int b);
bool IsGreyish(TColor rgb);

// Native dark style: in the Dark mode the native parts take a dark palette and disabled edits keep their enabled
// colours (the desktop has no visual-style classes, so GetDarkThemeClass only names the mode).
void SetDarkExplorerTheme(std::intptr_t windowHandle);
// The native fields of a form in the form's own colours: a light form (one the theme left alone in Dark mode) keeps
// the desktop's light fields, a dark one takes the dark fields.
void MatchNativeFieldsToForm(pf::ui::Form* Form);
std::string GetDarkThemeClass();
void SendEnableForDarkTheme(std::intptr_t windowHandle);
// In the Dark mode, moves a device context's text colour (passed by reference) to a readable one.
void SetContrastTextColor(TColor& dcTextColor, TColor text, TColor back);

// Font policy
bool IsKnownFontFace(const std::string& face);
std::string ApplyFontPolicy(const std::string& face);

// ---------------------------------------------------------------------------------------------------------------------
// Colour functions and colour names

TColor LightenColor(TColor c, double divisor);
TColor DarkenColor(TColor c, double divisor);
TColor ShadeForContrast(TColor c, double lightenDivisor, double darkenDivisor);
TColor BlackOrWhiteFor(TColor c);
TColor MapColor(TColor c);
// A framework button on a platform panel: that panel (and a panel holding it) takes its parent's colour.
void SetButtonPanelsParentColor(pf::ui::Control* button);

std::string MyColorsPath();
// The platform's colour dialog with the user's custom colours (MyColors.dat): the chosen colour after OK, the given
// colour after Cancel.
TColor SelectColorDialog(TColor c);
// The colour picker (SelColorDialog of theme/SelColor, whose library sets the route): the chosen colour after OK,
// the start colour otherwise. Without the picker in the program the platform's colour dialog answers.
using TSelColorDialogFn = TColor (*)(TColor StartColor, const std::string& Title);
extern TSelColorDialogFn g_SelColorDialog;
TColor ShowColorPicker(TColor StartColor, const std::string& Title);
// The colour choice of buttons, trees, tabs and grids: the given colour at once while picking is suppressed (which
// it is from start-up on), otherwise the picker, after which picking is suppressed again.
TColor SelColorDialogGuarded(TColor c);
// The screen colour picker of the picture viewer (set by the dialogs when they are part of the program).
extern void (*g_PickScreenColor)();

// "$hex" or a name of the table (any case); white for a name that is not in it and for an empty text.
TColor TextToColor(const std::string& text);
bool IdentToFrameworkColor(const std::string& ident, TColor& value);
bool FrameworkColorToIdent(TColor value, std::string& ident);

struct TKalvColorName {
  TColor Value;
  std::string Name;
};
// The 205 names in table order; the first twelve (the framework colours) may be changed at run time.
std::vector<TKalvColorName>& FrameworkColorNames();
TColor FrameworkColor(const std::string& name);
void SetFrameworkColor(const std::string& name, TColor value);
// Makes the table the colour-name mapping of the platform's colour type (first name wins per value).
void RegisterFrameworkColorNames();
// Takes the table's names back out of the mapping (the unit's end).
void UnregisterFrameworkColorNames();

extern TColor g_FormsPalette[3][3];
extern bool g_SuppressColorPick;
void LoadFormsPalette();

// ---------------------------------------------------------------------------------------------------------------------
// Theme application to a form: in the Light and Dark modes a form designed in the framework's greys is recoloured at
// run time. Every change goes into the journal of the form's TKalvThemeMark, so that restoring gives back every
// colour exactly and the form's designed colour can still be told.

enum TThemeKind : std::uint8_t {
  tkProp,
  tkFont,
  tkGridTitleFont,
  tkColColor,
  tkColFont,
  tkColTitleColor,
  tkColTitleFont,
  tkImages
};

struct TThemeEntry {
  TThemeKind Kind = tkProp;
  pf::ui::Control* Ctl = nullptr;
  std::string Prop;         // tkProp: the colour property's name
  std::int32_t ColIdx = -1; // column kinds: the column's index (-1 for tkGridTitleFont)
  std::string ColField;     // column kinds: the column's field name
  TColor Old = 0;           // the value before the change
  bool OldFlag = false;     // tkFont: whether ParentFont was set
  pf::rtl::WatchedRef<pf::ui::ImageList> OldImages;  // tkImages: the list the control showed
};

struct TSurfaceProp {
  const char* Name;
  bool SkipBlack;
};
// The colour properties examined on every control, in this order.
extern const TSurfaceProp SurfaceProps[8];

// One per themed form, owned by it.
class TKalvThemeMark : public pf::rtl::Component {
public:
  explicit TKalvThemeMark(pf::rtl::Component* AOwner);
  ~TKalvThemeMark() override;
  std::string className() const override { return "TKalvThemeMark"; }

  const std::vector<TThemeEntry>& Journal() const { return FJournal; }
  // Appends the entry and asks to be told when its control is freed.
  void Log(const TThemeEntry& Entry);
  void Clear();

  bool Machete = false;
  bool Applied = false;
  bool HasForm = false;
  TColor FormBase = 0;
  TColor FormApplied = 0;
  // Every colour (as RGB) the theme produced on this form: not transformed a second time.
  std::unordered_set<TColor> Produced;

protected:
  // A freed control takes its journal entries with it, so that an undo never touches it.
  void notification(pf::rtl::Component* AComponent, pf::rtl::Operation Operation) override;

private:
  std::vector<TThemeEntry> FJournal;
};

// Controls of these classes (a test per class: true for the class and its descendants) are left alone with all
// their children. The system adds none; a host program may (ThemeSkipClass<T>()).
extern std::vector<bool (*)(const pf::ui::Control*)> g_ThemeSkipClasses;
template <class T>
void ThemeSkipClass() {
  g_ThemeSkipClasses.push_back([](const pf::ui::Control* c) { return dynamic_cast<const T*>(c) != nullptr; });
}

// The title strips of the form family as the look sees them (installed by the forms unit): whether c is a visible
// title strip of the main style, with the colour behind controls lying on it.
using TThemeMainStripFn = bool (*)(const pf::ui::Control* c, TColor& flatBack);
extern TThemeMainStripFn g_ThemeMainStrip;

// Recolours the form (Light or Dark mode only; once until restored). Flag is kept on the mark (Machete).
void ApplyThemeToForm(pf::ui::Form* Form, bool Flag = false);
// Undoes the recolouring from the last journal entry to the first.
void RestoreThemeOfForm(pf::ui::Form* Form);
// The form's designed colour while its theme colour has not been changed since.
TColor GetUnthemedFormColor(pf::ui::Form* Form);
// The form's mark (its first owned TKalvThemeMark), nullptr when it has none.
TKalvThemeMark* FindThemeMark(const pf::ui::Form* Form);
// The colour that shows behind a control.
TColor EffectiveBackColor(const pf::ui::Control* Control);

}  // namespace kvz
