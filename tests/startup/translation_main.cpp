#include "all_parts.h"
#include "framework_main.h"
#include "services/KalvTranslate.h"

// The main text module's stored English translation lies beside the program before it starts.
int main(int argc, char** argv) {
  TFrameworkTestProgram program{"EN", true};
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
