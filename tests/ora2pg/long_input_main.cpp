// A program started with the translator part: its query preparation reaches the translator through the hook the
// start-up sets.
#include "framework_main.h"
#include "ora2pg/OraToPGTools.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.OraToPG = InstallOraToPGTranslation;
  return RunFrameworkTests(argc, argv, parts);
}
