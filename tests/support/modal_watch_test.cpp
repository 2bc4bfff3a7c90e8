// The watch every test program carries: a modal window nobody answers fails the running test, naming what the window
// shows, and is closed so the program ends; even in a program that calls nothing of the harness.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

TEST(ModalWatch, AnUnansweredModalFailsTheTestNamingItsTextInAProgramCallingNothingOfTheHarness) {
  const std::string command = std::string("KVZ_MODAL_WATCH_SECONDS=2 QT_QPA_PLATFORM=offscreen ") +
                              KVZ_MODAL_WATCH_PROBE + " --gtest_color=no 2>&1";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(st)) << out;
  EXPECT_EQ(WEXITSTATUS(st), 1) << out;
  EXPECT_NE(out.find("the modal window \"Confirmare stergere\""), std::string::npos) << out;
  EXPECT_NE(out.find("stayed open 2 s with nothing answering it; closed as by Cancel"), std::string::npos) << out;
  EXPECT_NE(out.find("[  FAILED  ] ModalWatchProbe.AModalFormNobodyAnswers"), std::string::npos) << out;
}
