#include <gtest/gtest.h>

#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  InitGlobals();
  kvz::SetTokenDefaults();
  kvz::LookUnitStart();
  // The mode as the program reads it at start (KVZ_THEME, else DESIGN.INI, else Normal).
  kvz::InitTheme();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  kvz::LookUnitEnd();
  return rc;
}
