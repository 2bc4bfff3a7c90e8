#include "pf/os/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pf/os/process.h"
#include "pf/rtl/files.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace pf::os;

class FoldersTest : public ::testing::Test {
protected:
  void TearDown() override {
    setProgramDir("");
    setDataDir("");
  }
};

TEST_F(FoldersTest, ProgramDirIsTheExecutablesFolder) {
  EXPECT_EQ(programDir(), fs::path(executablePath()).parent_path().string() + "/");
}

TEST_F(FoldersTest, DataDirIsTheProgramDirWhenItIsWritable) {
  TempDir program;
  setProgramDir(program.dir());
  EXPECT_EQ(dataDir(), program.dir());
}

TEST_F(FoldersTest, DataDirFallsBackWhenTheProgramDirCannotBeWritten) {
  TempDir tmp;
  // Nobody, not even root, can create anything below a regular file.
  const std::string unwritable = tmp.file("program") + "/bin/";
  {
    ScopedEnv data("KVZ_DATA_DIR", (tmp.dir() + "data").c_str());
    setProgramDir(unwritable);
    EXPECT_EQ(dataDir(), tmp.dir() + "data/");
    EXPECT_TRUE(fs::is_directory(tmp.dir() + "data"));
  }
  {
    ScopedEnv data("KVZ_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", (tmp.dir() + "xdg").c_str());
    setProgramDir(unwritable);
    EXPECT_EQ(dataDir(), tmp.dir() + "xdg/kvz/");
  }
  {
    ScopedEnv data("KVZ_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", (tmp.dir() + "home").c_str());
    setProgramDir(unwritable);
    EXPECT_EQ(dataDir(), tmp.dir() + "home/.local/share/kvz/");
  }
  if (::geteuid() != 0) {  // a read-only folder only stops users other than root
    TempDir readOnly;
    fs::permissions(readOnly.dir(), fs::perms::owner_read | fs::perms::owner_exec);
    ScopedEnv data("KVZ_DATA_DIR", (tmp.dir() + "data").c_str());
    setProgramDir(readOnly.dir());
    EXPECT_EQ(dataDir(), tmp.dir() + "data/");
    fs::permissions(readOnly.dir(), fs::perms::owner_all);
  }
}

TEST_F(FoldersTest, BesideProgramReadsFromTheDataDirThenTheProgramDirIgnoringCase) {
  TempDir program, data;
  setProgramDir(program.dir());
  setDataDir(data.dir());
  program.file("Defaults.Ini", "program");
  program.file("DESIGN.INI", "program");
  data.file("design.ini", "data");
  program.file("Multilang/RO/Form.FDS");

  EXPECT_EQ(besideProgram("Defaults.Ini"), program.dir() + "Defaults.Ini");
  EXPECT_EQ(besideProgram("DEFAULTS.INI"), program.dir() + "Defaults.Ini");
  EXPECT_EQ(besideProgram("Design.ini"), data.dir() + "design.ini");
  EXPECT_EQ(besideProgram("Multilang\\ro\\form.fds"), program.dir() + "Multilang/RO/Form.FDS");
  EXPECT_EQ(besideProgram("Missing.dat"), data.dir() + "Missing.dat");
}

TEST_F(FoldersTest, BesideProgramWritesIntoTheDataDirCreatingFolders) {
  TempDir program, data;
  setProgramDir(program.dir());
  setDataDir(data.dir());
  program.file("Defaults.Ini", "program");

  EXPECT_EQ(besideProgram("Defaults.Ini", Access::Write), data.dir() + "Defaults.Ini");
  EXPECT_EQ(besideProgram("Mesaje\\2026\\log.txt", Access::Write), data.dir() + "Mesaje/2026/log.txt");
  EXPECT_TRUE(fs::is_directory(data.dir() + "Mesaje/2026"));
  fs::create_directory(data.dir() + "ACCEL");
  EXPECT_EQ(besideProgram("Accel\\steps.ini", Access::Write), data.dir() + "ACCEL/steps.ini");
}

TEST_F(FoldersTest, UserAndTempFoldersFollowTheirVariables) {
  {
    ScopedEnv appData("APPDATA", "/srv/appdata");
    EXPECT_EQ(userAppDataDir(), "/srv/appdata/");
  }
  {
    ScopedEnv appData("APPDATA", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", "/home/ana");
    EXPECT_EQ(userAppDataDir(), "/home/ana/.config/");
  }
  {
    ScopedEnv temp("TEMP", nullptr);
    ScopedEnv tmpdir("TMPDIR", "/var/tmp");
    EXPECT_EQ(tempDir(), "/var/tmp/");
  }
}

TEST_F(FoldersTest, EnterDataDirChangesTheWorkingFolder) {
  TempDir data;
  const fs::path before = fs::current_path();
  setDataDir(data.dir());
  enterDataDir();
  EXPECT_EQ(fs::current_path(), fs::canonical(data.dir()));
  EXPECT_EQ(pf::rtl::nativePath("C:\\OraToPGServer\\1.SQL"), data.dir() + "drive_c/OraToPGServer/1.SQL");
  fs::current_path(before);
  pf::rtl::setDriveRoot("");
}
