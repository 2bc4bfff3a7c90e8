#include <gtest/gtest.h>

#include "designer/KalvDBEditForm.h"
#include "pf/rtl/startup.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  pf::rtl::Startup::runInit();
  InitGlobals();
  CreateTextModules();
  RegisterKalvDBEditForm();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
