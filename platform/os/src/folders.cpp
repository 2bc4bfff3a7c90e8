/*
 * Decides where the program, its data, the user's settings and temporary files are. The overrides
 * and the cached data folder are shared under g_mutex; functions ending in Locked need it held
 * already, and it cannot be taken twice by one thread. The data folder is worked out and created
 * on first use, then kept until setProgramDir or setDataDir clears it.
 */
#include "pf/os/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "os_util.h"
#include "pf/os/env.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"

namespace pf::os {
namespace {

std::mutex g_mutex;
std::string g_programDirOverride;
std::string g_dataDirOverride;
std::string g_dataDirCached;

bool isWritableDir(const std::string& dir) {
  return rtl::directoryExists(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool exists(const std::string& path) { return rtl::fileExists(path) || rtl::directoryExists(path); }

std::string homeDir() {
  std::string home = getEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// The program's own folder wins if it is writable. Otherwise, with neither variable set and
// HOME=/home/u, the result is "/home/u/.local/share/kvz/". A relative XDG_DATA_HOME is ignored.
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
  // "/opt/app/tool" has its last slash at 8, so 9 characters, "/opt/app/", are kept.
  return exe.substr(0, exe.rfind('/') + 1);
}

std::string dataDirLocked() {
  if (!g_dataDirOverride.empty()) return g_dataDirOverride;
  if (g_dataDirCached.empty()) {
    g_dataDirCached = computeDataDir(programDirLocked());
    rtl::forceDirectories(g_dataDirCached);
  }
  return g_dataDirCached;
}

}  // namespace

std::string programDir() {
  std::lock_guard lock(g_mutex);
  return programDirLocked();
}

void setProgramDir(const std::string& dir) {
  std::lock_guard lock(g_mutex);
  g_programDirOverride = dir.empty() ? std::string() : detail::withTrailingSlash(dir);
  // The default data folder depends on the program folder, so it must be worked out again.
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
  if (!g_dataDirOverride.empty()) rtl::forceDirectories(g_dataDirOverride);
}

void enterDataDir() {
  // dataDir takes and releases the lock itself, so none is held here.
  const std::string dir = dataDir();
  if (::chdir(dir.c_str()) != 0)
    throw rtl::EOSError::fromErrno(errno, "Cannot enter the data folder \"" + dir + "\"");
  rtl::setDriveRoot(dir);
}

// Writing goes to the data folder, whose missing subfolders are made. Reading prefers a copy there
// over the one beside the program; if neither exists, the data path is returned. Absolute names
// bypass both.
std::string besideProgram(const std::string& name, Access access) {
  if (rtl::isAbsolutePath(name)) return rtl::resolveCase(name);
  std::string data, program;
  {
    // One lock covers both folders, so they belong together; the disk is searched after its
    // release.
    std::lock_guard lock(g_mutex);
    data = dataDirLocked();
    program = programDirLocked();
  }
  const std::string rel = rtl::nativePath(name);
  if (access == Access::Write) {
    const std::string path = rtl::resolveCase(data + rel);
    rtl::forceDirectories(rtl::extractFileDir(path));
    return path;
  }
  for (const std::string& dir : {data, program})
    if (std::string path = rtl::resolveCase(dir + rel); exists(path)) return path;
  return rtl::resolveCase(data + rel);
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
