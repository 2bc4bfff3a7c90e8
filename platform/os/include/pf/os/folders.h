#pragma once
// Where the program's files live: the program folder, the writable folder for everything kept "beside the
// program", the per-user settings folder and the temporary folder. Every returned folder ends with '/'.

#include <string>

namespace pf::os {

// Folder of the running executable (/proc/self/exe).
std::string programDir();
// Replaces the program folder (tests); an empty text returns to the real one.
void setProgramDir(const std::string& dir);

// Writable folder for files "next to the program": the program folder when it is writable, else
// $KVZ_DATA_DIR, else $XDG_DATA_HOME/kvz/, else ~/.local/share/kvz/. Created on first use.
std::string dataDir();
// Replaces the data folder (tests; created when missing); an empty text returns to the rule above.
void setDataDir(const std::string& dir);
// Makes dataDir() the working folder, so bare file names land beside the program too, and the folder
// under which Windows drive paths ("C:\\dir") are placed. Throws EOSError.
void enterDataDir();

enum class Access { Read, Write };

// Path of a file beside the program. Read: the first existing of dataDir()/name and programDir()/name,
// matched ignoring case when the exact spelling is missing; dataDir()/name when neither exists.
// Write: dataDir()/name, its parent folders created. Windows separators in name are accepted.
std::string besideProgram(const std::string& name, Access access = Access::Read);

// Per-user settings folder: $APPDATA, else $XDG_CONFIG_HOME, else ~/.config/.
std::string userAppDataDir();
// Temporary folder: $TEMP, else $TMPDIR, else /tmp/.
std::string tempDir();

}  // namespace pf::os
