#include "theme/KalvImageSource.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "pf/os/env.h"
#include "pf/os/folders.h"
#include "pf/rtl/strings.h"
#include "theme/KalvIni.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

// =====================================================================================================================
// Look switches

bool g_GradientLook = false;
bool g_TokensLoaded = false;
TColor g_HintColor = 0xE6E2D9;

namespace {

std::string g_ProgramNameOverride;

std::string RunningProgramName() {
  if (!g_ProgramNameOverride.empty()) return g_ProgramNameOverride;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.stem().string();
}

}  // namespace

void SetProgramNameForLook(const std::string& name) { g_ProgramNameOverride = name; }

bool IsDesignTimeHost() {
  // The programs in which the framework's forms are designed; the running system never carries these names.
  std::string name = pf::rtl::ansiLowerCase(RunningProgramName());
  return name == "kvzdesigner" || name == "kvz-designer";
}

std::string DesignTokenIniPath() {
  std::string env = pf::os::getEnv("KVZ_DESIGN_INI");
  if (!env.empty()) return env;
  if (IsDesignTimeHost()) {
    std::string base = pf::os::getEnv("APPDATA");
    if (base.empty()) base = pf::os::programDir();
    if (base.back() != '/') base += '/';
    return base + "KVZ/KVZDesign.ini";
  }
  return pf::os::programDir() + "KVZDesign.ini";
}

bool IsModernLook() {
  if (!g_TokensLoaded) {
    g_TokensLoaded = true;
    try {
      if (IsDesignTimeHost()) LoadTokens(DesignTokenIniPath());
    } catch (...) {
    }
  }
  return true;
}

void ClassicFrameworkColors() {
  SetFrameworkColor("clMenuTracking", clBtnShadow);
  SetFrameworkColor("clTitleBarEnd", clBtnShadow);
  SetFrameworkColor("cl1", clBtnFace);
  SetFrameworkColor("cl2", clBtnFace);
  SetFrameworkColor("clPaper", clWindow);
  SetFrameworkColor("cl3", clWindow);
  SetFrameworkColor("clGrid", clBackground);
}

}  // namespace kvz
