// The designer's tests start as a framework program (the parts they need are wired by the tests that use them).
#include "framework_main.h"

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
