#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "services/KalvCtrl32Global.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Forms that keep their window state (the column chooser) write it here, not into the working folder.
  namespace fs = std::filesystem;
  const fs::path settings = fs::temp_directory_path() / ("kvz-grid-settings-" + std::to_string(::getpid()));
  fs::create_directories(settings);
  g_SettingsFolder = settings.string() + "/";
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(settings, ec);
  return rc;
}
