// The runner every CTest entry goes through (tests/support/run-test): this entry itself runs inside it, so it reads
// what any test gets; and it runs the runner once more on a small command to see the folder go and the status kept.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>

#include "kvz_build_paths.h"
#include "pf/os/folders.h"

namespace fs = std::filesystem;

namespace {

// The per-user folders the runner gives the entry, each in the entry's own folder; the folder for files left to a
// reader too, since this entry is declared with one.
constexpr std::array<const char*, 8> kOwnFolders{"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                 "XDG_CACHE_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR",
                                                 "TMPDIR",         "KVZ_TEST_OUTPUT"};

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

bool Inside(const fs::path& Path, const fs::path& Folder) {
  const std::string p = fs::weakly_canonical(Path).string(), f = fs::weakly_canonical(Folder).string();
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

// A folder only this account can enter, read or write.
::testing::AssertionResult Private(const fs::path& Folder) {
  struct stat st {};
  if (::stat(Folder.c_str(), &st) != 0) return ::testing::AssertionFailure() << Folder << " does not exist";
  if (!S_ISDIR(st.st_mode)) return ::testing::AssertionFailure() << Folder << " is no folder";
  if (st.st_uid != ::getuid()) return ::testing::AssertionFailure() << Folder << " belongs to uid " << st.st_uid;
  if ((st.st_mode & 07777) != 0700)
    return ::testing::AssertionFailure() << Folder << " has mode " << std::oct << (st.st_mode & 07777);
  return ::testing::AssertionSuccess();
}

// Runs a shell command, its output returned and its exit status in Status.
std::string Output(const std::string& Command, int& Status) {
  std::string out;
  FILE* p = ::popen(Command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = ::pclose(p);
  Status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

}  // namespace

TEST(RunTest, HomeAndEveryUserFolderLieInTheEntrysOwnFreshFolder) {
  const fs::path home = Env("HOME");
  ASSERT_FALSE(home.empty()) << "no HOME";
  const fs::path own = home.parent_path();
  EXPECT_TRUE(Private(own));
  for (const char* name : kOwnFolders) {
    const fs::path folder = Env(name);
    ASSERT_FALSE(folder.empty()) << name << " is not set";
    EXPECT_TRUE(folder.is_absolute()) << name << "=" << folder;
    EXPECT_EQ(fs::weakly_canonical(folder).parent_path(), fs::weakly_canonical(own)) << name << "=" << folder;
    EXPECT_TRUE(Private(folder)) << name;
    // Fresh: nothing in it before the test wrote there (this test writes nowhere before it looks).
    EXPECT_TRUE(fs::is_empty(folder)) << name << "=" << folder << " holds files of someone else";
  }
  // The entry's folder holds its own folders and nothing else.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(own)) {
    ++entries;
    EXPECT_TRUE(e.is_directory()) << e.path();
  }
  EXPECT_EQ(entries, int(kOwnFolders.size()));
  // Every other XDG variable is gone (a session's or desktop's names included), and so are the settings folder and
  // the data folder a user may name by hand.
  for (char** e = environ; *e; ++e) {
    const std::string var(*e);
    if (var.rfind("XDG_", 0) != 0) continue;
    const std::string name = var.substr(0, var.find('='));
    EXPECT_NE(std::find(kOwnFolders.begin(), kOwnFolders.end(), name), kOwnFolders.end()) << var;
  }
  for (const char* gone : {"APPDATA", "KVZ_DATA_DIR", "TEMP", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    EXPECT_EQ(std::getenv(gone), nullptr) << gone << "=" << Env(gone);
  // The account's own home is out of the way.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && std::string(pw->pw_dir) != "/") {
    EXPECT_FALSE(Inside(own, pw->pw_dir)) << own << " lies in the account's home " << pw->pw_dir;
    EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(pw->pw_dir));
  }
  // What the program and the standard library make of them.
  EXPECT_TRUE(Inside(pf::os::userAppDataDir(), own)) << pf::os::userAppDataDir();
  EXPECT_TRUE(Inside(pf::os::tempDir(), own)) << pf::os::tempDir();
  EXPECT_TRUE(Inside(fs::temp_directory_path(), own)) << fs::temp_directory_path();
}

TEST(RunTest, EachRunGetsANewFolderThatGoesWithItAndKeepsTheStatus) {
  const std::string runner = KVZ_TEST_RUNNER;
  int status = -1;
  const std::string first = Output(runner + " sh -c 'touch \"$HOME/left\"; printf %s \"$HOME\"; exit 7'", status);
  EXPECT_EQ(status, 7);
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(fs::exists(fs::path(first).parent_path())) << first << " stayed";
  const std::string second = Output(runner + " sh -c 'ls -A \"$HOME\"; printf %s \"$HOME\"'", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(second.find("left"), std::string::npos) << second;
  EXPECT_NE(second, first);
  EXPECT_NE(fs::path(first).parent_path(), fs::path(Env("HOME")).parent_path());
  // A folder the command left without write permission goes too.
  const std::string locked =
      Output(runner + " sh -c 'mkdir -p \"$TMPDIR/a/b\"; touch \"$TMPDIR/a/b/f\"; chmod 500 \"$TMPDIR/a\" "
                      "\"$TMPDIR/a/b\"; printf %s \"$HOME\"'",
             status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(fs::path(locked).parent_path())) << locked << " stayed";
}

// Files an entry leaves for a reader lie in its own folder while it runs: two runs of one build tree writing the same
// picture each read back their own, and the shared folder then holds one of them whole.
TEST(RunTest, TwoRunsAtOnceReadBackTheirOwnOutputAndPublishItWhole) {
  const fs::path shared = fs::path(Env("TMPDIR")) / "shared-output";
  const fs::path meet = fs::path(Env("TMPDIR")) / "meet";
  fs::create_directories(meet);
  EXPECT_FALSE(Inside(Env("KVZ_TEST_OUTPUT"), Env("HOME")));
  EXPECT_EQ(fs::weakly_canonical(Env("KVZ_TEST_OUTPUT")).parent_path(),
            fs::weakly_canonical(fs::path(Env("HOME")).parent_path()));
  // Each run writes its picture, says so, waits (up to a minute) until the other has written too, then reads back.
  auto command = [&](const std::string& me, const std::string& other) {
    return "KVZ_TEST_OUTPUT='" + shared.string() + "' " + std::string(KVZ_TEST_RUNNER) +
           " sh -c 'mkdir -p \"$KVZ_TEST_OUTPUT/forms\"; printf %s " + me + me + me +
           " > \"$KVZ_TEST_OUTPUT/forms/look.png\"; touch " + (meet / me).string() + "; i=0; while [ ! -e " +
           (meet / other).string() + " ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; cat " +
           "\"$KVZ_TEST_OUTPUT/forms/look.png\"'";
  };
  FILE* a = ::popen(command("A", "B").c_str(), "r");
  FILE* b = ::popen(command("B", "A").c_str(), "r");
  ASSERT_TRUE(a && b);
  auto read = [](FILE* p) {
    std::string out;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
  };
  EXPECT_EQ(read(a), "AAA");
  EXPECT_EQ(read(b), "BBB");
  std::ifstream in(shared / "forms" / "look.png");
  std::string published((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(published == "AAA" || published == "BBB") << published;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(shared)) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "a part-written copy stayed beside the picture";
}

// An entry killed outright (as CTest kills one past its time) cannot clean up: the next run removes its folder and
// whatever it had mounted there.
TEST(RunTest, AFolderLeftByAKilledRunIsRemovedByTheNextOne) {
  const fs::path said = fs::path(Env("TMPDIR")) / "killed-home";
  const std::string inner = "mkdir \"$TMPDIR/m\" && mount -t tmpfs -o size=64k kvz-left \"$TMPDIR/m\" && "
                            "printf %s \"$HOME\" > " + said.string() + ".part && mv " + said.string() + ".part " +
                            said.string() + " && exec sleep 300";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);
    // The runner itself is this process, as an entry's runner is CTest's own child.
    ::execl(KVZ_TEST_RUNNER, KVZ_TEST_RUNNER, "sh", "-c", inner.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(said) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(said)) << "the killed run never mounted its folder (mounting needs root)";
  std::ifstream in(said);
  std::string home;
  std::getline(in, home);
  const fs::path left = fs::path(home).parent_path();
  ::kill(-child, SIGKILL);
  int st = 0;
  ::waitpid(child, &st, 0);
  ASSERT_TRUE(fs::exists(left));
  auto mounted = [&] {
    std::ifstream m("/proc/self/mounts");
    std::string line;
    while (std::getline(m, line))
      if (line.find(left.string()) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mounted());
  int status = -1;
  Output(std::string(KVZ_TEST_RUNNER) + " true", status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(left)) << left << " stayed";
  EXPECT_FALSE(mounted()) << left << " is still mounted";
}
