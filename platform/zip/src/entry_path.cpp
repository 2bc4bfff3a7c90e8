#include "entry_path.h"

#include <algorithm>
#include <cctype>

namespace pf::zip::detail {

std::string normaliseName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

EntryPath checkEntryPath(const std::string& rawName, bool isSymlink) {
  EntryPath result;
  const std::string name = normaliseName(rawName);
  if (isSymlink) {
    result.unsafeReason = "it is a symbolic link";
    return result;
  }
  if (!name.empty() && name[0] == '/') {
    result.unsafeReason = "its path is absolute";
    return result;
  }
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    result.unsafeReason = "its path begins with a drive letter";
    return result;
  }
  std::string relative;
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      result.unsafeReason = "its path climbs out of the target folder with \"..\"";
      return result;
    }
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  if (relative.empty()) {
    // "./" names the target folder itself: nothing to write. A file needs a name.
    if (name.empty() || (name.back() != '/' && name.back() != '.')) result.unsafeReason = "its path is empty";
    return result;
  }
  if (name.back() == '/') relative += '/';
  result.relative = relative;
  return result;
}

}  // namespace pf::zip::detail
