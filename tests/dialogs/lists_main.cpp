// The dialogs over the framework's look: picture library, tokens, text modules.
#include <gtest/gtest.h>

#include "designer/KalvDBEditForm.h"
#include "dialogs/DialogForms.h"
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
  kvz::InstallDialogForms();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  kvz::LookUnitEnd();
  return rc;
}
