#pragma once
// The look unit: design presets of the main window, the picture library with its providers, and the unit's start-up
// with the look switches.

#include <string>

#include "theme/KalvColor.h"

namespace kvz {

// ---------------------------------------------------------------------------------------------------------------------
// Look switches and unit start-up

extern bool g_GradientLook;
extern bool g_TokensLoaded;
// The hint colour the look unit gives the application at start-up.
extern TColor g_HintColor;

bool IsModernLook();
bool IsDesignTimeHost();
std::string DesignTokenIniPath();
void ClassicFrameworkColors();
// Stands in for the running program's file name when the development host is recognised (tests).
void SetProgramNameForLook(const std::string& name);

}  // namespace kvz
