/*
 * Passes the command line to RunInstaller and exits with its result.
 */
#include "installer/InitInstall.h"

int main(int argc, char** argv) { return RunInstaller(argc, argv); }
