#include <gtest/gtest.h>

#include "pf/os/env.h"
#include "pf/rtl/files.h"
#include "services/KalvPerf.h"
#include "temp_program_folder.h"

class PerfTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedTemp_ = pf::os::getEnv("TEMP");
    pf::os::setEnv("TEMP", dir.path());
  }
  void TearDown() override {
    PerfFini();
    if (savedTemp_.empty())
      pf::os::unsetEnv("TEMP");
    else
      pf::os::setEnv("TEMP", savedTemp_);
  }
  void switchOn(const std::string& value) {
    dir.write("Defaults.Ini", "[Perf]\r\nEnabled=" + value + "\r\n");
    PerfInit();
  }
  std::vector<std::string> dumpLines() { return pf::rtl::splitLines(dir.read("kvz_perf.txt")); }
  TempProgramFolder dir;
  std::string savedTemp_;
};

TEST_F(PerfTest, SwitchValues) {
  for (const char* on : {"1", "True", " true "}) {
    switchOn(on);
    EXPECT_TRUE(g_PerfEnabled) << on;
  }
  for (const char* off : {"0", "yes", "False", ""}) {
    switchOn(off);
    EXPECT_FALSE(g_PerfEnabled) << off;
  }
  dir.write("Defaults.Ini", "[Other]\r\n");
  PerfInit();
  EXPECT_FALSE(g_PerfEnabled);
  EXPECT_EQ(PerfStamp(), 0);
}

TEST_F(PerfTest, AStampOfZeroIsNeverRecorded) {
  switchOn("1");
  PerfStop("p", 0);
  EXPECT_TRUE(g_PerfPoints->empty());
  const auto stamp = PerfStamp();
  ASSERT_NE(stamp, 0);
  PerfStop("p", stamp);
  PerfStop("p", PerfStamp());
  PerfStopClass("q.", nullptr, PerfStamp());
  EXPECT_EQ((*g_PerfPoints)["p"].Count, 2);
  EXPECT_EQ(g_PerfPoints->count("q.?"), 1u);
}

TEST_F(PerfTest, HoldingTheDumpKeyWritesOneDump) {
  switchOn("1");
  PerfStop("a", PerfStamp());
  TPerfPoller poller;
  poller.Poll(false, true);
  poller.Poll(false, true);
  poller.Poll(false, true);
  int headers = 0;
  for (const auto& line : dumpLines()) headers += line.starts_with("==== ") ? 1 : 0;
  EXPECT_EQ(headers, 1);
  poller.Poll(false, false);
  poller.Poll(false, true);
  headers = 0;
  for (const auto& line : dumpLines()) headers += line.starts_with("==== ") ? 1 : 0;
  EXPECT_EQ(headers, 2);
}

TEST_F(PerfTest, DumpListsTheEightySlowestThenAnEmptyTable) {
  switchOn("1");
  for (int i = 0; i < 100; ++i) (*g_PerfPoints)["point" + std::to_string(i)] = TPerfRec{1, 1000 + i, 1000 + i};
  PerfDump();
  auto lines = dumpLines();
  ASSERT_EQ(lines.size(), 2u + 80u + 1u);
  EXPECT_TRUE(lines[0].find("  fereastra de masurare: ") != std::string::npos);
  EXPECT_TRUE(lines[0].ends_with(") ===="));
  EXPECT_EQ(lines[1].substr(0, 13), "punct masurat");
  EXPECT_EQ(lines[2].substr(0, 7), "point99");
  EXPECT_EQ(lines[81].substr(0, 7), "point20");
  EXPECT_NE(lines[2].find("0,0"), std::string::npos);  // numbers use the process decimal separator
  EXPECT_EQ(lines[82], "");
  PerfDump();
  lines = dumpLines();
  ASSERT_EQ(lines.size(), 83u + 3u);
  EXPECT_TRUE(lines[83].starts_with("==== "));
  EXPECT_EQ(lines[85], "");
}
