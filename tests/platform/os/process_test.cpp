#include "pf/os/process.h"

#include <gtest/gtest.h>

#include <cstdio>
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

TEST(ProcessTest, FindProcessByExeNameMatchesFileNameOrPathIgnoringCase) {
  const std::string exe = executablePath();
  std::string upperName = fs::path(exe).filename().string();
  for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(findProcessByExeName(upperName), currentPid());
  EXPECT_EQ(findProcessByExeName(exe), currentPid());
  EXPECT_EQ(findProcessByExeName("no-such-program-anywhere"), -1);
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
