#include "pf/web/web.h"
#include "utility_env.h"

// The web engine is a part the start-up puts in before the application exists.
int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Web = &pf::web::install;
  return RunDialogTests(argc, argv, parts);
}
