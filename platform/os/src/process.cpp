#include "pf/os/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "os_util.h"
#include "pf/os/folders.h"

extern char** environ;

namespace pf::os {
namespace {

std::mutex g_spawnerMutex;
Spawner g_spawner;

std::vector<std::string> commandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> argv;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    argv.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return argv;
}

std::string readLink(const std::string& path) {
  std::string buffer(4096, '\0');
  ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (n < 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool realSpawn(const SpawnRequest& request) {
  if (request.program.empty()) return false;
  std::vector<std::string> argvStrings = request.argv;
  if (argvStrings.empty()) argvStrings.push_back(request.program);
  std::vector<char*> argv;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The child gets a session of its own, default signal handling, and none of our descriptors
  // beyond the standard three.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!request.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());

  pid_t pid = 0;
  const bool searchPath = request.program.find('/') == std::string::npos;
  int rc = searchPath ? ::posix_spawnp(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ)
                      : ::posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // Reap the child when it ends so that no zombie stays behind while we keep running.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

std::vector<std::string> arguments() {
  static const std::vector<std::string> args = [] {
    std::vector<std::string> argv = commandLine();
    if (!argv.empty()) argv.erase(argv.begin());
    return argv;
  }();
  return args;
}

std::string executablePath() { return readLink("/proc/self/exe"); }

int currentPid() { return static_cast<int>(::getpid()); }

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string processIdentity(int pid) {
  if (pid <= 0) return {};
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks and parentheses: the fields after it start past the last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::size_t at = close + 1;
  // After the name: the state is the first field, the start time the twentieth.
  for (int field = 0; field < 20; ++field) {
    at = stat.find_first_not_of(' ', at);
    if (at == std::string::npos) return {};
    if (field == 19) break;
    at = stat.find(' ', at);
    if (at == std::string::npos) return {};
  }
  const std::size_t end = stat.find_first_of(" \n", at);
  return std::to_string(pid) + "@" + stat.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void keepFreedMemory() {
#ifdef __GLIBC__
  // Blocks up to 32 MB come from the heap, and the heap's top is given back only past 64 MB free: the values the
  // allocator's own thresholds reach in a program that has freed a large block, set from the start.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

void exitNow(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

void setSpawner(Spawner spawner) {
  std::lock_guard lock(g_spawnerMutex);
  g_spawner = std::move(spawner);
}

static bool spawn(const SpawnRequest& request) {
  Spawner spawner;
  {
    std::lock_guard lock(g_spawnerMutex);
    spawner = g_spawner;
  }
  return spawner ? spawner(request) : realSpawn(request);
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workDir) {
  SpawnRequest request{program, {program}, workDir};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  return spawn(request);
}

bool restartSelf(const std::vector<std::string>& args) {
  std::string exe = executablePath();
  if (exe.empty()) exe = "/proc/self/exe";
  std::vector<std::string> original = commandLine();
  SpawnRequest request{exe, {original.empty() ? exe : original.front()}, programDir()};
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  return spawn(request);
}

int findProcessByExeName(const std::string& name) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return -1;
  std::vector<int> pids;
  while (const dirent* e = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (end != e->d_name && *end == '\0' && pid > 0) pids.push_back(static_cast<int>(pid));
  }
  ::closedir(proc);
  std::sort(pids.begin(), pids.end());

  const std::string wanted = upper(name);
  int found = -1;
  for (int pid : pids) {
    std::string exe = readLink("/proc/" + std::to_string(pid) + "/exe");
    if (exe.empty()) continue;
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
      exe.resize(exe.size() - deleted.size());
    const std::string full = upper(exe);
    if (full == wanted || full.substr(full.rfind('/') + 1) == wanted) found = pid;
  }
  return found;
}

}  // namespace pf::os
