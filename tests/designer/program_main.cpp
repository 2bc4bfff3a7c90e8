// The designer's program tests start the framework's units as the program does before any form is made.
#include <gtest/gtest.h>

#include "installer/InitInstall.h"
#include "pf/ui/testing.h"

int main(int argc, char** argv) {
  auto& app = pf::ui::test::initApplication(argc, argv);
  StartFrameworkUnits(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
