#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "mainwindow/MainWindowForms.h"
#include "pf/rtl/startup.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  pf::rtl::Startup::runInit();
  InitGlobals();
  CreateTextModules();
  RegisterKalvDBEditForm();
  kvz::SetTokenDefaults();
  kvz::LookUnitStart();
  kvz::InstallMainWindowForms();
  // The forms keep their window state in the settings folder: a temporary one, not the working folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "kvz-forms-settings-XXXXXX").string();
  const std::string settings = std::string(mkdtemp(pattern.data())) + "/";
  g_SettingsFolder = settings;
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(settings, ec);
  kvz::LookUnitEnd();
  return rc;
}
