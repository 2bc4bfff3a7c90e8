// The watch every test program carries: a modal window nobody answers fails the running test, naming what the window
// shows, and is closed so the program ends; even in a program that calls nothing of the harness.
#include "kvz_build_paths.h"
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct TProbeRun {
  int Status = -1;
  std::string Output;
};

// A probe program run with the watch's wait shortened, its output read to the end.
TProbeRun RunProbe(const std::string& Program, const std::string& Filter = "") {
  const std::string command = std::string("KVZ_MODAL_WATCH_SECONDS=2 QT_QPA_PLATFORM=offscreen ") + Program +
                              " --gtest_color=no" + (Filter.empty() ? "" : " --gtest_filter=" + Filter) + " 2>&1";
  TProbeRun run;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) run.Output.append(buf, n);
  run.Status = ::pclose(p);
  return run;
}

}  // namespace

TEST(ModalWatch, AnUnansweredModalFailsTheTestNamingItsTextInAProgramCallingNothingOfTheHarness) {
  const TProbeRun run = RunProbe(KVZ_MODAL_WATCH_PROBE);
  const std::string& out = run.Output;
  ASSERT_TRUE(WIFEXITED(run.Status)) << out;
  EXPECT_EQ(WEXITSTATUS(run.Status), 1) << out;
  EXPECT_NE(out.find("the modal window \"Confirmare stergere\""), std::string::npos) << out;
  EXPECT_NE(out.find("stayed open 2 s with nothing answering it; closed as by Cancel"), std::string::npos) << out;
  EXPECT_NE(out.find("[  FAILED  ] ModalWatchProbe.AModalFormNobodyAnswers"), std::string::npos) << out;
}

// The program's own windows are named by what they show: a message box by its text, a title form by the caption its
// title band shows.
TEST(ModalWatch, TheProgramsOwnWindowsAreNamedByWhatTheyShow) {
  const struct {
    const char* Test;
    const char* Named;
  } Cases[] = {
      {"ModalWatchFrameworkProbe.AMessageBoxNobodyAnswers", "Stergeti inregistrarea curenta?"},
      {"ModalWatchFrameworkProbe.ATitleFormNobodyAnswers", "Schimbare parola"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Test);
    const TProbeRun run = RunProbe(KVZ_MODAL_WATCH_FRAMEWORK_PROBE, C.Test);
    const std::string& out = run.Output;
    ASSERT_TRUE(WIFEXITED(run.Status)) << out;
    EXPECT_EQ(WEXITSTATUS(run.Status), 1) << out;
    const std::size_t at = out.find("the modal window \"");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string named = out.substr(at + 18, out.find("\" (", at + 18) - at - 18);
    EXPECT_NE(named.find(C.Named), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("[  FAILED  ] ") + C.Test), std::string::npos) << out;
  }
}
