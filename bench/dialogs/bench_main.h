#pragma once
// The start of a dialogs benchmark: the application on the offscreen platform, the framework's globals and text
// modules, and, for dialogs that paint with the framework's look, the picture library.
#include <benchmark/benchmark.h>

#include "pf/rtl/startup.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

inline int RunDialogBenchmarks(int argc, char** argv, bool WithLook) {
  pf::ui::test::initApplication(argc, argv);
  pf::rtl::Startup::runInit();
  InitGlobals();
  CreateTextModules();
  if (WithLook) {
    kvz::SetTokenDefaults();
    kvz::LookUnitStart();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (WithLook) kvz::LookUnitEnd();
  return 0;
}
