#pragma once
// The set-up of the utility dialogs' test programs: the look with its pictures, so the rendered dialogs show their
// buttons, and window states in a temporary settings folder. Header-only: each test program's main runs it.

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

inline int RunDialogTests(int argc, char** argv) {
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
