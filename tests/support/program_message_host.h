#pragma once
// The message host the program's start-up installed (the framework's own message form), kept so that a test that
// records messages through a host of its own can put it back; nothing in a program that never ran the start-up.

#include "services/KalvMultiLangDlg.h"

namespace kvz::testing {

inline IKalvMessageHost*& ProgramMessageHostSlot() {
  static IKalvMessageHost* host = nullptr;
  return host;
}

inline IKalvMessageHost* ProgramMessageHost() { return ProgramMessageHostSlot(); }

}  // namespace kvz::testing
