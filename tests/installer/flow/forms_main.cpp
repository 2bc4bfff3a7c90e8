// The installer's forms are tested as the program shows them: after the framework's units have started (the
// look, the button factory, the message form), not with the bare platform defaults.
#include <gtest/gtest.h>

#include "installer/InitInstall.h"
#include "pf/ui/testing.h"

int main(int argc, char** argv) {
  auto& app = pf::ui::test::initApplication(argc, argv);
  StartFrameworkUnits(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
