#include "pf/web/web.h"
#include "utility_env.h"

// The web engine goes in before the application exists.
int main(int argc, char** argv) {
  pf::web::install();
  return RunDialogTests(argc, argv);
}
