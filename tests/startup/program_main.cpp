/*
 * Runs the tests in a framework started in English with AllParts().
 */
#include "all_parts.h"
#include "framework_main.h"

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, AllParts(), {"EN", false}); }
