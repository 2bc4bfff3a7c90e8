#pragma once
// The shared open and save dialogs behind one calling convention: a filter in the platform's form
// ("description|pattern|..."), and an in-out file name whose folder, name and extension preset the dialog.

#include <string>

// Asks for a file to open until an existing one is chosen ("File not found!" otherwise) or the user cancels.
// True with the chosen path in FileName; false when cancelled (FileName then holds the last refused choice).
bool AskOpenFileName(const std::string& Filter, std::string& FileName);
// Asks once for a file name to save under; true with the name in FileName (doubled backslashes made single).
bool AskSaveFileName(const std::string& Filter, std::string& FileName);
