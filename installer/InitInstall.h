#pragma once
// The program block of the installer: process-wide settings from DBParams.ini, the forms, the modal login and
// the main loop.

#include <string>

// Reads DBParams.ini at Path into the process-wide settings (database kind, names, server alias, host and port,
// the application user's password). Returns false when PostgreSQL is chosen and the alias has no host entry.
bool ReadDBParams(const std::string& Path);
// The whole program: returns the exit code.
int RunInstaller(int argc, char** argv);
