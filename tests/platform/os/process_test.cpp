#include "pf/os/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cctype>
#include <filesystem>

#include "pf/os/clock.h"
#include "pf/os/folders.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace pf::os;

namespace {

struct RecordedSpawns {
  RecordedSpawns() {
    setSpawner([this](const SpawnRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  ~RecordedSpawns() { setSpawner({}); }
  std::vector<SpawnRequest> requests;
  bool answer = true;
};

bool waitForFile(const std::string& path) {
  Deadline deadline(10000);
  while (!fs::exists(path)) {
    if (deadline.expired()) return false;
    sleepMs(10);
  }
  return true;
}

}  // namespace

TEST(ProcessTest, RestartSelfStartsThisProgramWithTheSameArgumentVector) {
  RecordedSpawns spawns;
  const std::vector<std::string> args = {"--theme", "a b c", "\"quoted\"", ""};
  EXPECT_TRUE(restartSelf(args));

  ASSERT_EQ(spawns.requests.size(), 1u);
  const SpawnRequest& r = spawns.requests[0];
  EXPECT_EQ(r.program, executablePath());
  EXPECT_EQ(r.workDir, programDir());
  ASSERT_EQ(r.argv.size(), args.size() + 1);
  EXPECT_EQ(std::vector<std::string>(r.argv.begin() + 1, r.argv.end()), args);
}

TEST(ProcessTest, RestartSelfReportsAFailedStart) {
  RecordedSpawns spawns;
  spawns.answer = false;
  EXPECT_FALSE(restartSelf(arguments()));
}

TEST(ProcessTest, ArgumentsLeaveOutTheProgramName) {
  for (const std::string& a : arguments()) EXPECT_NE(a, executablePath());
}

TEST(ProcessTest, SpawnDetachedPassesArgumentsVerbatimWithoutAShell) {
  TempDir work;
  const std::string tricky = "a b; touch injected $(id) 'q'";
  ASSERT_TRUE(spawnDetached("touch", {tricky}, work.dir()));
  ASSERT_TRUE(waitForFile(work.dir() + tricky));
  EXPECT_FALSE(fs::exists(work.dir() + "injected"));
}

TEST(ProcessTest, SpawnDetachedFailsForAMissingProgram) {
  EXPECT_FALSE(spawnDetached("/nonexistent/program", {}));
  EXPECT_FALSE(spawnDetached("no-such-program-anywhere", {}));
}

// A child started from a copy of a small program under a name of its own, so that no other process (another run of
// this suite beside this one) answers to it.
TEST(ProcessTest, FindProcessByExeNameMatchesFileNameOrPathIgnoringCase) {
  TempDir tmp;
  const std::string name =
      "Kvz-Probe-" + std::to_string(currentPid()) + "-" + fs::path(tmp.dir()).parent_path().filename().string();
  const std::string exe = tmp.dir() + name;
  ASSERT_TRUE(fs::exists("/bin/sleep"));
  fs::copy_file("/bin/sleep", exe);
  fs::permissions(exe, fs::perms::owner_all);
  EXPECT_EQ(findProcessByExeName(name), -1);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(exe.c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string upperName = name, lowerPath = exe;
  for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lowerPath) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The child runs the copy once it has called exec.
  Deadline deadline(10000);
  while (findProcessByExeName(name) != child && !deadline.expired()) sleepMs(10);
  EXPECT_EQ(findProcessByExeName(name), child);
  EXPECT_EQ(findProcessByExeName(upperName), child);
  EXPECT_EQ(findProcessByExeName(exe), child);
  EXPECT_EQ(findProcessByExeName(lowerPath), child);
  EXPECT_EQ(findProcessByExeName(name + "x"), -1);
  EXPECT_EQ(findProcessByExeName("no-such-program-anywhere"), -1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(ProcessDeathTest, ExitNowFlushesBufferedOutputAndEndsWithTheCode) {
  EXPECT_EXIT(
      {
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
        std::fputs("still buffered", stderr);
        exitNow(7);
      },
      ::testing::ExitedWithCode(7), "still buffered");
}
