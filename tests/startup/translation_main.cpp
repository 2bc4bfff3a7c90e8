#include <cstdlib>

#include "all_parts.h"
#include "framework_main.h"
#include "services/KalvTranslate.h"

// The main text module's stored English translation lies beside the program before it starts. A test that starts
// the program again names the folder of the run before (KVZ_RUN_AGAIN_IN), and the program starts there.
int main(int argc, char** argv) {
  TFrameworkTestProgram program{"EN", true};
  if (const char* folder = std::getenv("KVZ_RUN_AGAIN_IN")) program.Folder = folder;
  program.BeforeStart = [] {
    const std::string language = g_Language;
    g_Language = "EN";
    TKalvPersistenceTrad::SetPersistencePath("Ml");
    if (IKalvWriter* w = TKalvPersistenceTrad::GetWriter()) {
      w->WriteProperty("mlEroare", 3, "Error");
      w->Flush();
    }
    TKalvPersistenceTrad::ReleaseWriter();
    g_Language = language;
  };
  return RunFrameworkTests(argc, argv, AllParts(), program);
}
