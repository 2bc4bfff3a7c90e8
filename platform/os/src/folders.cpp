#include "pf/os/folders.h"

#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "os_util.h"
#include "pf/os/env.h"
#include "pf/os/process.h"

namespace pf::os {
namespace {

std::mutex g_mutex;
std::string g_programDirOverride;
std::string g_dataDirOverride;
std::string g_dataDirCached;

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool isWritableDir(const std::string& dir) { return isDirectory(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0; }

// mkdir -p; true when the folder exists afterwards.
bool makeDirs(const std::string& dir) {
  if (dir.empty() || isDirectory(dir)) return true;
  std::string path;
  for (std::size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!path.empty() && !isDirectory(path) && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) path += dir[i];
  }
  return isDirectory(dir);
}

std::string homeDir() {
  std::string home = getEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string computeDataDir(const std::string& program) {
  if (isWritableDir(program)) return program;
  if (std::string dir = getEnv("KVZ_DATA_DIR"); !dir.empty()) return detail::withTrailingSlash(dir);
  if (std::string xdg = getEnv("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/')
    return detail::withTrailingSlash(xdg) + "kvz/";
  return detail::withTrailingSlash(homeDir()) + ".local/share/kvz/";
}

std::string programDirLocked() {
  if (!g_programDirOverride.empty()) return g_programDirOverride;
  std::string exe = executablePath();
  return exe.substr(0, exe.rfind('/') + 1);
}

std::string dataDirLocked() {
  if (!g_dataDirOverride.empty()) return g_dataDirOverride;
  if (g_dataDirCached.empty()) {
    g_dataDirCached = computeDataDir(programDirLocked());
    makeDirs(g_dataDirCached);
  }
  return g_dataDirCached;
}

// The existing spelling of dir + rel, each component matched ignoring case when the exact one is
// missing (several matches: the first in sorted order); empty when some component is not found.
std::string findIgnoringCase(const std::string& dir, const std::string& rel) {
  std::string path = dir;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    std::string exact = detail::withTrailingSlash(path) + part;
    if (exists(exact)) {
      path = exact;
      continue;
    }
    DIR* d = ::opendir(path.c_str());
    if (!d) return {};
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(d))
      if (::strcasecmp(e->d_name, part.c_str()) == 0) matches.emplace_back(e->d_name);
    ::closedir(d);
    if (matches.empty()) return {};
    std::sort(matches.begin(), matches.end());
    path = detail::withTrailingSlash(path) + matches.front();
  }
  return path;
}

}  // namespace

std::string programDir() {
  std::lock_guard lock(g_mutex);
  return programDirLocked();
}

void setProgramDir(const std::string& dir) {
  std::lock_guard lock(g_mutex);
  g_programDirOverride = dir.empty() ? std::string() : detail::withTrailingSlash(dir);
  g_dataDirCached.clear();
}

std::string dataDir() {
  std::lock_guard lock(g_mutex);
  return dataDirLocked();
}

void setDataDir(const std::string& dir) {
  std::lock_guard lock(g_mutex);
  g_dataDirOverride = dir.empty() ? std::string() : detail::withTrailingSlash(dir);
  g_dataDirCached.clear();
  if (!g_dataDirOverride.empty()) makeDirs(g_dataDirOverride);
}

void enterDataDir() {
  std::string dir = dataDir();
  if (::chdir(dir.c_str()) != 0) detail::throwOSError("Cannot enter the data folder \"" + dir + "\"", errno);
}

std::string besideProgram(const std::string& name, Access access) {
  std::string rel = name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  if (!rel.empty() && rel[0] == '/') return rel;
  std::string data, program;
  {
    std::lock_guard lock(g_mutex);
    data = dataDirLocked();
    program = programDirLocked();
  }
  if (access == Access::Write) {
    std::string path = data + rel;
    makeDirs(path.substr(0, path.rfind('/')));
    return path;
  }
  if (std::string found = findIgnoringCase(data, rel); !found.empty()) return found;
  if (program != data)
    if (std::string found = findIgnoringCase(program, rel); !found.empty()) return found;
  return data + rel;
}

std::string userAppDataDir() {
  if (std::string dir = getEnv("APPDATA"); !dir.empty()) return detail::withTrailingSlash(dir);
  if (std::string dir = getEnv("XDG_CONFIG_HOME"); !dir.empty()) return detail::withTrailingSlash(dir);
  return detail::withTrailingSlash(homeDir()) + ".config/";
}

std::string tempDir() {
  if (std::string dir = getEnv("TEMP"); !dir.empty()) return detail::withTrailingSlash(dir);
  if (std::string dir = getEnv("TMPDIR"); !dir.empty()) return detail::withTrailingSlash(dir);
  return "/tmp/";
}

}  // namespace pf::os
