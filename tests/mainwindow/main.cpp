// The main window's tests start as a framework program (no parts: the window's own library only).
#include "framework_main.h"

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
