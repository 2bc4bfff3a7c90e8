// The list forms' settings files go to a folder of the run, not into the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  namespace fs = std::filesystem;
  const fs::path settings = fs::temp_directory_path() / ("kvz-listforms-" + std::to_string(::getpid()));
  fs::create_directories(settings);
  g_SettingsFolder = settings.string() + "/";
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(settings, ec);
  return rc;
}
