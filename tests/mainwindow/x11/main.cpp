// The menu bar on a bare X server: the program starts on its own Xvfb with a window manager and no compositing
// manager, then runs its tests there.
#include "framework_main.h"
#include "x11_session.h"

int main(int argc, char** argv) {
  TX11Session x11;
  return RunFrameworkTests(argc, argv, {});
}
