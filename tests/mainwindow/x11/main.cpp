// The menu bar on a bare X server: ctest runs the program through tests/support/with-window-manager, on its own Xvfb
// with a window manager and no compositing manager.
#include "framework_main.h"

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
