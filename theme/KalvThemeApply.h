#pragma once
// Theme mode (Normal, Light, Dark) with its colour rules and font policy, the protected colours, and the shared colour
// functions with the framework's table of colour names.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "theme/KalvColor.h"

namespace pf::ui {
class Control;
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
double GetContrastRatio(TColor c1, TColor c2);
int ClampByte(int v);
TColor MakeRGB(int r, int g, int b);
bool IsGreyish(TColor rgb);

// Native dark style: in the Dark mode the native parts take a dark palette and disabled edits keep their enabled
// colours (the desktop has no visual-style classes, so GetDarkThemeClass only names the mode).
void SetDarkExplorerTheme(std::intptr_t windowHandle);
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
// The colour choice of buttons, trees, tabs and grids: the given colour at once while picking is suppressed (which
// it is from start-up on), otherwise the dialog, after which picking is suppressed again.
TColor SelColorDialogGuarded(TColor c);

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

}  // namespace kvz
