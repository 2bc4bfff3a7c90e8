/*
 * Runs the open and save file prompts against scripted dialogs, so no window needs a user. Each
 * test queues the answers first, then passes in a name that serves as both the proposal and the
 * result, and finally checks that name and the record of what was shown. The fixture supplies a
 * folder on disk, because the open prompt tells existing files from missing ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/KalvFileDialogs.h"
#include "pf/os/folders.h"
#include "pf/ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

struct FileDialogs : ::testing::Test {
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes whole.
    Dir = fs::temp_directory_path() / ("kvz-filedlg-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    Existing = (Dir / "PGService.zip").string();
    // The unnamed stream closes at the end of this statement, so the file is on disk before the
    // test body runs.
    std::ofstream(Existing) << "x";
  }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
  std::string Existing;
};

TEST_F(FileDialogs, MissingFileIsRefusedUntilAnExistingOneIsChosen) {
  pf::ui::ScriptedDialogs S;
  const std::string missing = (Dir / "PGService2.zip").string();
  S.chooseFile(missing);
  S.chooseFile(Existing);
  std::string name = (Dir / "PGService.zip").string();
  ASSERT_TRUE(AskOpenFileName("SERVICE  |PGService*.zip", name));
  EXPECT_EQ(name, Existing);
  // Dialog, message, dialog again: the missing answer costs two entries and the existing one the
  // third. ASSERT stops here on a mismatch, since the indexes below would run past the end.
  ASSERT_EQ(S.shown().size(), 3u);
  const auto& first = S.shown()[0].file;
  EXPECT_EQ(first.title, "Deschide fisier");
  EXPECT_EQ(first.filter, "SERVICE  |PGService*.zip");
  EXPECT_EQ(first.initialDir, Dir.string() + "/");
  EXPECT_EQ(first.fileName, "PGService.zip");
  EXPECT_EQ(first.defaultExt, ".zip");
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_TRUE(first.options & pf::ui::ofFileMustExist);
  EXPECT_EQ(S.shown()[1].kind, pf::ui::ScriptedDialogs::Kind::Message);
  EXPECT_EQ(S.shown()[1].message.text, "File not found!\r" + missing);
  EXPECT_EQ(S.shown()[2].kind, pf::ui::ScriptedDialogs::Kind::File);
}

// A false result does not mean the name is untouched: it went in empty and comes out holding the
// refused path.
TEST_F(FileDialogs, CancelAfterAMissingFileKeepsItsPath) {
  pf::ui::ScriptedDialogs S;
  const std::string missing = (Dir / "nu.zip").string();
  S.chooseFile(missing);
  S.cancelFile();
  std::string name;
  EXPECT_FALSE(AskOpenFileName("SERVICE  |PGService*.zip", name));
  EXPECT_EQ(name, missing);
  // an empty name opens in the program's folder with nothing proposed
  EXPECT_EQ(S.shown()[0].file.initialDir, pf::os::programDir());
  EXPECT_EQ(S.shown()[0].file.fileName, "");
  EXPECT_EQ(S.shown()[0].file.defaultExt, "");
}

TEST_F(FileDialogs, WindowsPathsPresetTheDialogWithoutBreakingIt) {
  struct Case {
    std::string in, dir, name, ext;
  };
  // The split falls after the last slash of either kind, so "/opt/kv/Mixt\PGService.zip" gives
  // "/opt/kv/Mixt\" and "PGService.zip". A lone leading backslash leaves no folder, and the
  // program's is used.
  const Case cases[] = {
      {"C:\\Program Files", "C:\\", "Program Files", ""},
      {"\\\\server\\share\\Service.zip", "\\\\server\\share\\", "Service.zip", ".zip"},
      {"\\Service.zip", pf::os::programDir(), "Service.zip", ".zip"},
      {"/opt/kv/Mixt\\PGService.zip", "/opt/kv/Mixt\\", "PGService.zip", ".zip"},
  };
  for (const Case& c : cases) {
    pf::ui::ScriptedDialogs S;
    S.cancelFile();
    std::string name = c.in;
    EXPECT_FALSE(AskOpenFileName("SERVICE  |Service*.zip", name)) << c.in;
    ASSERT_EQ(S.shown().size(), 1u);
    EXPECT_EQ(S.shown()[0].file.initialDir, c.dir) << c.in;
    EXPECT_EQ(S.shown()[0].file.fileName, c.name) << c.in;
    EXPECT_EQ(S.shown()[0].file.defaultExt, c.ext) << c.in;
  }
}

TEST_F(FileDialogs, SaveNameComesBackWithSingleBackslashes) {
  pf::ui::ScriptedDialogs S;
  // Escaped here, the answer really holds two backslashes at each separator, and each pair must
  // come back as one.
  S.chooseFile("C:\\\\Date\\\\Export\\\\a.ABO");
  std::string name = "a.ABO";
  ASSERT_TRUE(AskSaveFileName("KVZ DivuviRavev |*.ABO", name));
  EXPECT_EQ(name, "C:\\Date\\Export\\a.ABO");
  EXPECT_EQ(S.shown()[0].file.title, "Salveaza fisier");
  EXPECT_TRUE(S.shown()[0].file.save);
}

}  // namespace
