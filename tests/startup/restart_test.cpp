// A framework program whose user chooses another theme and answers Yes to the restart question ends and starts again:
// the start-up arranges it for every program, after the main loop. The program runs as a child, whose every run
// notes itself in a file the test names; the run started again notes itself and ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "child_program.h"
#include "mainwindow/KalvWindows.h"
#include "message_boxes.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "wait_until.h"

using namespace kvz;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

const char* RunsFile() { return std::getenv("KVZ_RESTART_RUNS"); }

std::vector<std::string> Runs(const fs::path& File) {
  std::vector<std::string> lines;
  std::ifstream in(File);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.push_back(l);
  return lines;
}

// The child's part: its first run shows its main window, clicks "Dark" and answers the question with its default
// Yes, then runs the main loop until the window closes; a later run only notes itself.
TEST(Restart, ChildChoosesDark) {
  if (!RunsFile()) GTEST_SKIP() << "the child program's part";
  const bool again = !Runs(RunsFile()).empty();
  std::ofstream(RunsFile(), std::ios::app) << ::getpid() << "\n";
  if (again) return;
  auto& app = ui::application();
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(0, 0, 1000, 600);
  app.setMainForm(w.get());
  bool clicked = false;
  app.queue([&] {
    TKalvRadioButton* dark = w->ThemeRadio(2);
    if (!dark || dark->Checked()) {
      ADD_FAILURE() << "no unchecked Dark radio on the main window";
      w->close();
      return;
    }
    kvz::testing::AnswerNextBox();
    clicked = true;
    ui::test::click(*dark, {8, dark->height() / 2});
  });
  app.run();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(g_RestartRequested);
  app.setMainForm(nullptr);
}

TEST(Restart, ChoosingDarkAndYesStartsTheProgramAgain) {
  if (RunsFile()) GTEST_SKIP() << "the parent's part";
  const fs::path runs = fs::temp_directory_path() / ("kvz-restart-runs-" + std::to_string(::getpid()));
  fs::remove(runs);
  const std::string cmd = "env KVZ_THEME=Normal KVZ_RESTART_RUNS=" + runs.string() + " /proc/" +
                          std::to_string(::getpid()) +
                          "/exe --gtest_filter=Restart.ChildChoosesDark --gtest_color=no";
  const TChildRun run = RunChildProgram(cmd);
  ASSERT_TRUE(run.Started) << cmd;
  const std::string& out = run.Output;
  ASSERT_TRUE(WIFEXITED(run.Status)) << out;
  EXPECT_EQ(WEXITSTATUS(run.Status), 0) << out;
  // The run started again writes to the same output, so the reading above ends with it; its note is waited for all
  // the same.
  EXPECT_TRUE(kvz::testing::WaitUntil("the program started again", [&] { return Runs(runs).size() >= 2; },
                                      std::chrono::seconds(120)))
      << out;
  const std::vector<std::string> lines = Runs(runs);
  EXPECT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << "one process, not two";
  fs::remove(runs);
}

}  // namespace
