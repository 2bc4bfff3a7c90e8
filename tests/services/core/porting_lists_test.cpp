// The porting work lists: marking an action forward and back as programmer or tester, the list's lock, and two
// programs marking one list at once (the other one this test program started again as a child).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "answering_message_host.h"
#include "child_program.h"
#include "pf/os/process.h"
#include "pf/rtl/files.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "program_message_host.h"

namespace {

constexpr TMsgResult Yes = 6, No = 7, Cancel = 2;

class PortingLists : public ::testing::Test {
protected:
  void SetUp() override {
    InitGlobals();
    CreateTextModules();
    MessagesStart();
    g_InteractiveUI = true;
    g_PortingFolder = dir.path();
    g_UserShortName = "ana";
    host.withCaptions = true;
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    MessagesEnd();
    FreeTextModules();
    InitGlobals();
  }
  std::vector<std::string> Lines(const std::string& name = "PGActions.txt") const {
    return pf::rtl::readTextLines(dir.file(name));
  }
  TempProgramFolder dir;
  kvz::testing::AnsweringMessageHost host;
};

struct MarkCase {
  const char* what;
  bool back;    // "Mark Untested"
  bool tester;
  const char* line;  // the action's line before, "" when not listed
  std::vector<TMsgResult> answers;
  const char* after;  // the action's line after, "" when it is not listed then
  size_t messages;
};

class PortingListTable : public PortingLists, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(PortingListTable, MarkingGivesTheLinesOfTheNextState) {
  const MarkCase& c = GetParam();
  std::string before = "[Other]\r\n";
  if (*c.line) before += std::string(c.line) + "\r\n";
  dir.write("PGActions.txt", before);
  host.script.assign(c.answers.begin(), c.answers.end());
  if (c.back)
    MarkPGActionUntested(0, "Act1", "Facturi [Facturi iesire]", c.tester);
  else
    MarkPGActionTested(0, "Act1", "Facturi [Facturi iesire]", c.tester);
  std::vector<std::string> expected{"[Other]"};
  if (*c.after) expected.push_back(c.after);
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(host.shown.size(), c.messages);
  EXPECT_TRUE(host.script.empty()) << "unused answers";
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt$$$")));
}

INSTANTIATE_TEST_SUITE_P(
    Porting, PortingListTable,
    ::testing::Values(
        MarkCase{"prog_new_yes", false, false, "", {Yes}, "ana.[Act1]", 1},
        MarkCase{"prog_new_no", false, false, "", {No}, "", 1},
        MarkCase{"prog_mine_ready", false, false, "ana.[Act1]", {Yes}, "[Act1]", 1},
        MarkCase{"prog_other_force", false, false, "bob.[Act1]", {Yes, Yes}, "ana.[Act1]", 2},
        MarkCase{"prog_other_cancel", false, false, "bob.[Act1]", {Cancel}, "bob.[Act1]", 1},
        MarkCase{"prog_ready_take", false, false, "[Act1]", {Yes, Yes}, "ana.[Act1]", 2},
        MarkCase{"prog_ready_no", false, false, "[Act1]", {No}, "[Act1]", 1},
        MarkCase{"prog_done_take", false, false, "[Act1]...Done", {Yes, Yes}, "ana.[Act1]", 2},
        MarkCase{"qa_new", false, true, "", {}, "", 1},
        MarkCase{"qa_programming", false, true, "bob.[Act1]", {}, "bob.[Act1]", 1},
        MarkCase{"qa_done", false, true, "[Act1]...Done", {}, "[Act1]...Done", 1},
        MarkCase{"qa_other_finish", false, true, "[Act1]...bob", {Yes, Yes}, "[Act1]...Done", 2},
        MarkCase{"qa_other_no", false, true, "[Act1]...bob", {No}, "[Act1]...bob", 1},
        MarkCase{"qa_mine_finish", false, true, "[Act1]...ana", {Yes}, "[Act1]...Done", 1},
        MarkCase{"qa_ready_take", false, true, "[Act1]", {Yes}, "[Act1]...ana", 1},
        MarkCase{"qa_ready_refuse", false, true, "[Act1]", {No}, "[Act1]", 1},
        MarkCase{"back_qa_programming", true, true, "bob.[Act1]", {}, "bob.[Act1]", 1},
        MarkCase{"back_qa_done", true, true, "[Act1]...Done", {Yes}, "[Act1]...ana", 1},
        MarkCase{"back_qa_other_free", true, true, "[Act1]...bob", {Yes, Yes}, "[Act1]", 2},
        MarkCase{"back_qa_other_cancel", true, true, "[Act1]...bob", {Cancel}, "[Act1]...bob", 1},
        MarkCase{"back_qa_ready", true, true, "[Act1]", {}, "[Act1]", 1},
        MarkCase{"back_prog_ready", true, false, "[Act1]", {Yes}, "ana.[Act1]", 1},
        MarkCase{"back_prog_test", true, false, "[Act1]...bob", {Yes}, "ana.[Act1]", 1},
        MarkCase{"back_prog_other_drop", true, false, "bob.[Act1]", {Yes, Yes}, "", 2},
        MarkCase{"back_prog_other_cancel", true, false, "bob.[Act1]", {Cancel}, "bob.[Act1]", 1},
        MarkCase{"back_prog_mine_drop", true, false, "ana.[Act1]", {Yes}, "", 1},
        MarkCase{"back_prog_mine_keep", true, false, "ana.[Act1]", {No}, "ana.[Act1]", 1},
        MarkCase{"back_not_listed", true, false, "", {}, "", 0}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.what); });

TEST_F(PortingLists, QuestionsNameTheActionAndTheOtherUser) {
  dir.write("PGActions.txt", "bob.[Act1]\r\n");
  host.script = {Cancel};
  MarkPGActionTested(0, "Act1", "Facturi [Facturi iesire]", false);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0], "bob.[Act1] Facturi iesire figureaza blocat de bob.\r Fortzez actualizarea?");
}

TEST_F(PortingLists, ProgrammerMarksANewActionAndThenMarksItReady) {
  host.answerYes = true;
  MarkPGActionTested(0, "Act1", "Act1", false);
  EXPECT_EQ(Lines(), std::vector<std::string>{"ana.[Act1]"});
  MarkPGActionTested(0, "Act1", "Act1", false);
  EXPECT_EQ(Lines(), std::vector<std::string>{"[Act1]"});
}

TEST_F(PortingLists, ListWindowsUseTheirOwnFileAndTagsArePrefixesOfNoOther) {
  dir.write("PGActionsLST.txt", "[12]...Done\r\n\r\n[1]\r\n");
  host.script = {Yes};
  MarkPGActionUntested(1, "1", "Lista", false);
  EXPECT_EQ(Lines("PGActionsLST.txt"), (std::vector<std::string>{"[12]...Done", "", "ana.[1]"}));
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt")));
}

TEST_F(PortingLists, OwnLockIsTakenAtOnce) {
  const std::string list = PGActionsListFile(0);
  dir.write("PGActions.txt$$$", "ana\r\n");
  EXPECT_TRUE(LockPGList(list));
  EXPECT_TRUE(host.shown.empty());
  UnlockPGList(list);
  EXPECT_FALSE(pf::rtl::fileExists(list + "$$$"));
}

TEST_F(PortingLists, AnotherUsersLockAsksUntilYesOrCancel) {
  const std::string list = PGActionsListFile(0);
  dir.write("PGActions.txt$$$", "bob\r\n");
  host.script = {No, No, Cancel};
  EXPECT_FALSE(LockPGList(list));
  EXPECT_EQ(host.shown.size(), 3u);
  EXPECT_EQ(host.shown[0], "Lock " + list + " " + list + " figureaza blocat de bob.\r Fortzez actualizarea?");
  EXPECT_EQ(pf::rtl::readTextLines(list + "$$$"), std::vector<std::string>{"bob"});

  host.shown.clear();
  host.script = {No, Yes};
  EXPECT_TRUE(LockPGList(list));
  EXPECT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(pf::rtl::readTextLines(list + "$$$").front(), "ana");
}

// --- two programs on one list: the other one is this test program started again -----------------------------------

constexpr const char* kChildIn = "KVZ_PG_CHILD_IN";

// This program started again in Folder as the program of user User marking Actions (comma-separated) forward as
// programmer, answering every "becomes" question Yes and another user's lock LockAnswer ("no": wait for it, asking
// again; "cancel": give up). With Hold, it takes the list's lock and ends without giving it back. Its run passes.
::testing::AssertionResult RunMarker(const std::string& Folder, const std::string& User, const std::string& Actions,
                                     const std::string& LockAnswer = "no", bool Hold = false) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const TChildRun run = RunChildProgram(std::string(kChildIn) + "='" + Folder + "' KVZ_PG_USER=" + User +
                                        " KVZ_PG_ACTIONS=" + Actions + " KVZ_PG_LOCK=" + LockAnswer +
                                        " KVZ_PG_HOLD=" + (Hold ? "1" : "0") + " '" + self +
                                        "' --gtest_also_run_disabled_tests --gtest_filter=PortingChild.DISABLED_Marks");
  if (run.Started && WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0 &&
      (Hold || run.Output.find("[  PASSED  ] 1 test") != std::string::npos))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << User << " marking " << Actions << " (status " << run.Status << ")\n"
                                       << run.Output;
}

// What a marking program told, one text a line in its own file of the folder.
std::vector<std::string> ToldBy(const std::string& Folder, const std::string& User) {
  std::vector<std::string> told;
  std::ifstream in(Folder + "told-" + User);
  for (std::string l; std::getline(in, l);) told.push_back(l);
  return told;
}

TEST(PortingChild, DISABLED_Marks) {
  const char* folder = std::getenv(kChildIn);
  ASSERT_NE(folder, nullptr);
  InitGlobals();
  CreateTextModules();
  MessagesStart();
  g_InteractiveUI = true;
  g_PortingFolder = folder;
  g_UserShortName = std::getenv("KVZ_PG_USER");
  kvz::testing::AnsweringMessageHost host;
  const bool cancel = std::string(std::getenv("KVZ_PG_LOCK")) == "cancel";
  std::ofstream told(std::string(folder) + "told-" + g_UserShortName, std::ios::app);
  host.onShow = [&](const std::string& Text) {
    if (Text.find("figureaza blocat de") != std::string::npos) {
      host.script.push_back(cancel ? Cancel : No);
      if (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the user waits a moment, then No
    } else if (Text.find("Optiunea va deveni") == std::string::npos) {
      told << Text << std::endl;
    }
  };
  SetKalvMessageHost(&host);
  if (std::string(std::getenv("KVZ_PG_HOLD")) == "1") {
    ASSERT_TRUE(LockPGList(PGActionsListFile(0)));
    pf::os::exitNow(0);  // ends as a program that stopped in another way: the lock stays behind
  }
  for (const std::string& id : pf::rtl::splitString(std::getenv("KVZ_PG_ACTIONS"), ','))
    MarkPGActionTested(0, id, id, false);
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  MessagesEnd();
  FreeTextModules();
}

// One user, two programs: in A the question about Act1 is open while B marks Act2 and says Yes; then A says Yes.
// Both marks are in the list, and B left A's lock alone.
TEST_F(PortingLists, AMarkAnotherProgramMadeWhileTheQuestionWasOpenIsKept) {
  dir.write("PGActions.txt", "[Other]\r\n");
  bool bMarked = false;
  host.onShow = [&](const std::string&) {
    if (bMarked) return;
    bMarked = true;
    ASSERT_TRUE(RunMarker(dir.path(), "ana", "Act2"));
    EXPECT_EQ(pf::rtl::readTextLines(dir.file("PGActions.txt$$$")).front(), "ana") << "B took A's lock away";
  };
  host.script = {Yes};
  MarkPGActionTested(0, "Act1", "Act1", false);
  EXPECT_TRUE(bMarked);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[Other]", "ana.[Act2]", "ana.[Act1]"}));
  EXPECT_TRUE(ToldBy(dir.path(), "ana").empty());
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt$$$")));
}

// The line asked about changed in another program before Yes: nothing of the old question is written; the marking
// asks again about the line as it stands (the user's own now: ready for test).
TEST_F(PortingLists, ALineChangedSinceTheQuestionIsAskedAgain) {
  bool bMarked = false;
  host.onShow = [&](const std::string&) {
    if (bMarked) return;
    bMarked = true;
    ASSERT_TRUE(RunMarker(dir.path(), "ana", "Act1"));
  };
  host.script = {Yes, Yes};
  MarkPGActionTested(0, "Act1", "Act1", false);
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[0], "Informatie : Optiunea va deveni:\r ana.[Act1]!\rOK?");
  EXPECT_EQ(host.shown[1], "Informatie : Optiunea va deveni:\r [Act1]!\rOK?");
  EXPECT_EQ(Lines(), std::vector<std::string>{"[Act1]"});
}

// Two users, each in a program of their own, marking a run of actions at once: ana waits out bob's lock (No asks
// again), bob gives up on ana's (Cancel). Every mark of ana's is in the list; each of bob's is in it or told.
TEST_F(PortingLists, TwoUsersMarkingAtOnceKeepEveryMarkOrTellIt) {
  std::string anaActions, bobActions;
  for (int i = 1; i <= 12; ++i) {
    anaActions += (i > 1 ? "," : "") + ("A" + std::to_string(i));
    bobActions += (i > 1 ? "," : "") + ("B" + std::to_string(i));
  }
  auto ana = std::async(std::launch::async, [&] { return RunMarker(dir.path(), "ana", anaActions, "no"); });
  auto bob = std::async(std::launch::async, [&] { return RunMarker(dir.path(), "bob", bobActions, "cancel"); });
  ASSERT_TRUE(ana.get());
  ASSERT_TRUE(bob.get());
  const std::vector<std::string> lines = Lines(), bobTold = ToldBy(dir.path(), "bob");
  auto listed = [&](const std::string& Line) { return std::find(lines.begin(), lines.end(), Line) != lines.end(); };
  std::vector<std::string> lost;
  for (int i = 1; i <= 12; ++i) {
    const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
    if (!listed("ana.[" + a + "]")) lost.push_back(a);
    const std::string toldB = b + " nu s-a marcat: lista " + PGActionsListFile(0) + " e blocata de ana.";
    const bool told = std::find(bobTold.begin(), bobTold.end(), toldB) != bobTold.end();
    if (listed("bob.[" + b + "]") == told) lost.push_back(b + (told ? " listed and told" : ""));
  }
  EXPECT_EQ(lost, std::vector<std::string>{});
  EXPECT_TRUE(ToldBy(dir.path(), "ana").empty());
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt$$$")));
}

// A program that ended holding the list's lock: another user's program on the machine takes it over without a
// question, and gives it back when done.
TEST_F(PortingLists, ALockLeftByAProgramThatEndedIsTakenOver) {
  ASSERT_TRUE(RunMarker(dir.path(), "bob", "", "no", true));
  ASSERT_EQ(pf::rtl::readTextLines(dir.file("PGActions.txt$$$")).front(), "bob");
  host.script = {Yes};
  MarkPGActionTested(0, "Act1", "Act1", false);
  EXPECT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(Lines(), std::vector<std::string>{"ana.[Act1]"});
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt$$$")));
}

// Another user's program holds the lock; Cancel gives up, which is told, and leaves that lock and the list alone.
TEST_F(PortingLists, AMarkTheLockKeptOutIsToldAndTheLockStays) {
  const std::string list = PGActionsListFile(0);
  g_UserShortName = "bob";
  ASSERT_TRUE(LockPGList(list));  // bob is marking, in a program still running (this one)
  g_UserShortName = "ana";
  host.script = {Cancel};
  MarkPGActionTested(0, "Act1", "Facturi [Facturi iesire]", false);  // the list does not exist yet: ana still needs the lock
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[1], "Informatie : Facturi iesire nu s-a marcat: lista " + list + " e blocata de bob.");
  EXPECT_FALSE(pf::rtl::fileExists(list));
  EXPECT_EQ(pf::rtl::readTextLines(list + "$$$").front(), "bob");
  UnlockPGList(list);  // ana's program removes no lock of another's
  EXPECT_TRUE(pf::rtl::fileExists(list + "$$$"));
}

TEST_F(PortingLists, AFailedSaveReleasesTheLock) {
  pf::rtl::forceDirectories(dir.file("PGActions.txt"));  // a folder where the list should be
  host.answerYes = true;
  EXPECT_ANY_THROW(MarkPGActionTested(0, "Act1", "Act1", false));
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("PGActions.txt$$$")));
}

TEST(PortingNames, DisplayNameIsTheBracketedPartOfTheCaption) {
  EXPECT_EQ(PGActionDisplayName("Facturi [Facturi iesire] x"), "Facturi iesire");
  EXPECT_EQ(PGActionDisplayName("Facturi"), "Facturi");
  EXPECT_EQ(PGActionDisplayName("[open"), "[open");
  g_PortingFolder = "/srv/pg";
  EXPECT_EQ(PGActionsListFile(1), "/srv/pg/PGActionsLST.txt");
  InitGlobals();
}

}  // namespace
