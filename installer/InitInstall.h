#pragma once
// The program block of the installer: process-wide settings from DBParams.ini, the forms, the modal login and
// the main loop.

#include <string>

namespace pf::ui {
class Application;
}

// Reads DBParams.ini at Path into the process-wide settings (database kind, names, server alias, host and port,
// the application user's password). Returns false when PostgreSQL is chosen and the alias has no host entry.
bool ReadDBParams(const std::string& Path);
// Where the Oracle connection goes: DBParams.ini [ORACLE] OdbcDSN (a data source of odbc.ini) or OdbcDriver (a
// driver of odbcinst.ini, then OraDBName is the Oracle net service name). Empty: no Oracle client is configured.
extern std::string g_OraOdbcDSN;
extern std::string g_OraOdbcDriver;
// After ReadDBParams: the message naming the key of a value that cannot be used (empty when all are usable).
extern std::string g_DBParamsProblem;
// The installer's application title, which its PostgreSQL connection also sends as its application name.
inline constexpr const char* kInstallerTitle = "KVInstaller";
// Start-up from the options object on: main form, login form, "Mesaje" folder (a link, another user's folder or one
// others may write in is refused by name), the modal login and, after OK, the main loop; frees the login form and
// (after a main loop only) the options object. Returns the exit code.
int RunLoginAndMainLoop(pf::ui::Application& app);
// The whole program: returns the exit code.
int RunInstaller(int argc, char** argv);
