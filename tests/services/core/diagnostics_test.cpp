#include <gtest/gtest.h>

#include <thread>

#include "services/KalvDebug.h"
#include "services/KalvStrUtils.h"
#include "services/KalvUtils.h"
#include "services/ProcTimeContor.h"

TEST(ProcTimeContor, StopOfAnUnknownNameDoesNothing) {
  TProcCounters set;
  ProcTimeStop(set, "never");
  EXPECT_EQ(set.Count(), 0);
}

TEST(ProcTimeContor, RestartingARunningNameCountsNoCall) {
  TProcCounters set;
  ProcTimeStart(set, "q");
  ProcTimeStart(set, "q");
  EXPECT_EQ(set.Find("q")->Apeluri, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ProcTimeStop(set, "q");
  EXPECT_EQ(set.Find("q")->Apeluri, 1);
  EXPECT_GT(set.Find("q")->Timp * 86400000.0, 15.0);
  ProcTimeStart(set, "q");
  ProcTimeStop(set, "q");
  EXPECT_EQ(set.Find("q")->Apeluri, 2);
}

TEST(ProcTimeContor, WrappersWorkOnlyWhenAHostCreatedTheSet) {
  ASSERT_EQ(g_ProcCounters, nullptr);
  GlobalProcTimeStart("a");
  ProfileEnter("a");
  TProcCounters set;
  g_ProcCounters = &set;
  GlobalProcTimeStart("a");
  GlobalProcTimeStop("a");
  ProfileEnter("b");
  ProfileLeave("b");
  g_ProcCounters = nullptr;
  EXPECT_EQ(set.Find("a")->Apeluri, 1);
  EXPECT_EQ(set.Find("b")->Apeluri, 1);
}

TEST(KalvDebugger, EveryOperationIsWithoutEffect) {
  int x = 0;
  TKalvDebugger::Attach(&x);
  TKalvDebugger::LogFunctionStart(&x, "Open", "SQL");
  TKalvDebugger::LogFunctionStep(&x);
  TKalvDebugger::LogFunctionEnd(&x);
  TKalvDebugger::Detach(&x);
  EXPECT_EQ(TKalvDebugger::GetDebugger(), nullptr);
  EXPECT_EQ(TKalvDebugger::GetEx(), "");
}
