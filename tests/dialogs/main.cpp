// The low dialogs' tests start as a framework program.
#include "framework_main.h"

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
