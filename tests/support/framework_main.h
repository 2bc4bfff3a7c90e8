#pragma once
// The main of a framework test program: the program's own start-up, from a fresh program folder whose
// Defaults.Ini (and, when asked, the translation-mode marker Traducere.dat) fix the language of the run, as they
// do for a real program. Header-only: the test links kvz_startup and the parts it names.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "pf/rtl/files.h"
#include "services/KalvCtrl32Global.h"
#include "startup/FrameworkStart.h"
#include "program_message_host.h"
#include "temp_program_folder.h"

struct TFrameworkTestProgram {
  std::string Language = "RO";
  bool TranslationMarker = false;
  // Runs in the fresh program folder before the start-up (files a program finds beside it).
  std::function<void()> BeforeStart{};
  // The folder of an earlier run (with its trailing "/"), for the program started again there; empty: a fresh one.
  std::string Folder{};
};

// The program runs in its folder: what it keeps in the current folder (the settings folder left empty means the
// current one: grid layouts, list settings) lands there and goes with it, never in the build tree or the next run.
class TCurrentFolder {
public:
  explicit TCurrentFolder(const std::string& Folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(Folder);
  }
  ~TCurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
  }

private:
  std::filesystem::path before_;
};

inline int RunFrameworkTests(int argc, char** argv, const kvz::TFrameworkParts& Parts,
                             const TFrameworkTestProgram& Program = {}) {
  std::optional<TempProgramFolder> fresh;
  if (Program.Folder.empty()) fresh.emplace();
  const std::string path = fresh ? fresh->path() : Program.Folder;
  pf::os::setProgramDir(path);
  pf::os::setDataDir(path);
  TCurrentFolder current(path);
  // Whole or not at all: a program started at the same time in the same folder never reads a file half written.
  pf::rtl::writeAtomically(path + "Defaults.Ini", "[KVZ]\nLANG=" + Program.Language + "\n");
  if (Program.TranslationMarker) pf::rtl::writeAtomically(path + "Traducere.dat", std::string_view());
  if (Program.BeforeStart) Program.BeforeStart();
  kvz::StartFrameworkProgram(argc, argv, Parts);
  kvz::testing::ProgramMessageHostSlot() = KalvMessageHost();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
