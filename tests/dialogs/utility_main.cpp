#include "utility_env.h"

int main(int argc, char** argv) { return RunDialogTests(argc, argv); }
