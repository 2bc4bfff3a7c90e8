// The porting work lists: marking an action forward and back as programmer or tester, the list's lock.

#include <gtest/gtest.h>

#include "answering_message_host.h"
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
  EXPECT_EQ(pf::rtl::readTextLines(list + "$$$"), std::vector<std::string>{"ana"});
}

TEST_F(PortingLists, TwoUsersAtOnceTheSecondWaitsForTheFirstsLock) {
  const std::string list = PGActionsListFile(0);
  g_UserShortName = "bob";
  ASSERT_TRUE(LockPGList(list));  // bob is marking
  g_UserShortName = "ana";
  host.script = {Cancel};
  MarkPGActionTested(0, "Act1", "Act1", false);  // the list does not exist yet: ana still needs the lock
  EXPECT_EQ(host.shown.size(), 1u);
  EXPECT_FALSE(pf::rtl::fileExists(list));
  EXPECT_EQ(pf::rtl::readTextLines(list + "$$$"), std::vector<std::string>{"bob"});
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
