#pragma once
// The main of a framework test program: the program's own start-up, from a fresh program folder whose
// Defaults.Ini (and, when asked, the translation-mode marker Traducere.dat) fix the language of the run, as they
// do for a real program. Header-only: the test links kvz_startup and the parts it names.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/KalvCtrl32Global.h"
#include "startup/FrameworkStart.h"
#include "temp_program_folder.h"

struct TFrameworkTestProgram {
  std::string Language = "RO";
  bool TranslationMarker = false;
  // A program with a user in front of it: messages and questions are shown.
  bool Interactive = false;
  // Runs in the fresh program folder before the start-up (files a program finds beside it).
  std::function<void()> BeforeStart;
};

inline int RunFrameworkTests(int argc, char** argv, const kvz::TFrameworkParts& Parts,
                             const TFrameworkTestProgram& Program = {}) {
  TempProgramFolder folder;
  folder.write("Defaults.Ini", "[KVZ]\nLANG=" + Program.Language + "\n");
  if (Program.TranslationMarker) folder.write("Traducere.dat", "");
  if (Program.BeforeStart) Program.BeforeStart();
  kvz::StartFrameworkProgram(argc, argv, Parts);
  if (Program.Interactive) g_InteractiveUI = true;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
