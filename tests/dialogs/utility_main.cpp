#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "forms/KalvButtons.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

// The look with its pictures, so the rendered dialogs show their buttons; window states in a temporary folder.
int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  InitGlobals();
  kvz::SetTokenDefaults();
  kvz::LookUnitStart();
  kvz::RegisterButtonUnit();
  ::testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  const fs::path settings = fs::temp_directory_path() / ("kvz-dialogs-settings-" + std::to_string(::getpid()));
  fs::create_directories(settings);
  g_SettingsFolder = settings.string() + "/";
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(settings, ec);
  kvz::LookUnitEnd();
  return rc;
}
