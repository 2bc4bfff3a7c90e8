#include <gtest/gtest.h>

#include "forms/KalvButtons.h"
#include "pf/ui/testing.h"
#include "pf/web/web.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

// The web engine goes in before the application exists.
int main(int argc, char** argv) {
  pf::web::install();
  pf::ui::test::initApplication(argc, argv);
  InitGlobals();
  kvz::SetTokenDefaults();
  kvz::LookUnitStart();
  kvz::RegisterButtonUnit();
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  kvz::LookUnitEnd();
  return rc;
}
