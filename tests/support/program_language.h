#pragma once
// The language of the run as a program gets it: Defaults.Ini and, for translation mode, the marker file
// Traducere.dat in a fresh program folder, read by the start-up's language step. The Romanian run comes back
// when the object goes. Header-only: the test links kvz_services.

#include <cstdio>
#include <string>

#include "services/KalvTranslate.h"
#include "services/OptiuniVizualizare.h"
#include "temp_program_folder.h"

class ScopedProgramLanguage {
public:
  ScopedProgramLanguage(const std::string& Language, bool TranslationMarker) {
    folder_.write("Defaults.Ini", "[KVZ]\nLANG=" + Language + "\n");
    if (TranslationMarker) folder_.write("Traducere.dat", "");
    FixProgramLanguage();
  }
  ~ScopedProgramLanguage() {
    folder_.write("Defaults.Ini", "[KVZ]\nLANG=RO\n");
    std::remove(folder_.file("Traducere.dat").c_str());
    FixProgramLanguage();
    delete g_LocalLexicon;
    g_LocalLexicon = nullptr;
  }
  ScopedProgramLanguage(const ScopedProgramLanguage&) = delete;
  ScopedProgramLanguage& operator=(const ScopedProgramLanguage&) = delete;
  const TempProgramFolder& folder() const { return folder_; }

private:
  TempProgramFolder folder_;
};
