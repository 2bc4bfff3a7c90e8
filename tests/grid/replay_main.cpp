// A unit program of the grid layer: the platform and the framework's looks, without the start-up.
#include <gtest/gtest.h>

#include "forms/KalvButtons.h"
#include "pf/ui/testing.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  InitGlobals();
  kvz::SetTokenDefaults();
  kvz::LookUnitStart();
  kvz::RegisterButtonUnit();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  kvz::LookUnitEnd();
  return rc;
}
