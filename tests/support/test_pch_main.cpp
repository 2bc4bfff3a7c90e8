// Holder of the precompiled GoogleTest header every test executable reuses; never run.
int main() { return 0; }
