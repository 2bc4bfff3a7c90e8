#include <gtest/gtest.h>

#include "pf/rtl/startup.h"
#include "pf/ui/testing.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  // The program's start: the services' units (the measuring keys among them) as the program starts them.
  pf::rtl::Startup::runInit();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
