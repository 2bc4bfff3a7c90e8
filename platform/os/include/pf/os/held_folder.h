#pragma once
// What is left of a folder a program held while it used it (FolderHandle::createPrivateHeld).

#include <string>

namespace pf::os {

// Removes the folder at path with everything in it when it is one createPrivateHeld made and nobody holds it now (its
// holder ended, even killed); true when it was removed. A held folder, a link, another user's folder or one others
// may write stays as it is. EOSError naming it when it cannot be emptied.
bool removeUnheldFolder(const std::string& path);

}  // namespace pf::os
