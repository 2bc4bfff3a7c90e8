#pragma once
// The set-up of the utility dialogs' test programs: the framework's start-up (the look with its pictures, so the
// rendered dialogs show their buttons) from a fresh program folder, where the dialogs keep their window states.
// Header-only: each test program's main runs it.

#include "framework_main.h"

inline int RunDialogTests(int argc, char** argv, const kvz::TFrameworkParts& Parts = {}) {
  return RunFrameworkTests(argc, argv, Parts);
}
