#include "pf/rtl/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

namespace {

class TempTree : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pf-rtl-files-XXXXXX";
    root = ::mkdtemp(tmpl);
  }
  void TearDown() override { removeTree(root); }
  std::string at(const std::string& rel) const { return root + "/" + rel; }
  std::string root;
};

}  // namespace

TEST_F(TempTree, ResolveCaseTable) {
  forceDirectories(at("Fundal/Sub"));
  writeAllBytes(at("Defaults.Ini"), std::string("x"));
  writeAllBytes(at("Fundal/Sub/Pic.PNG"), std::string("p"));
  writeAllBytes(at("two.txt"), std::string("1"));
  std::ofstream(at("TWO.txt")) << "2";  // writes resolve case, so the second spelling needs a raw create
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Defaults.Ini", "Defaults.Ini"},
      {"DEFAULTS.INI", "Defaults.Ini"},
      {"FUNDAL\\sub\\pic.png", "Fundal/Sub/Pic.PNG"},
      {"Two.TXT", "TWO.txt"},  // several candidates: first in sorted order
      {"two.txt", "two.txt"},  // exact spelling exists
      {"fundal/New/x.txt", "Fundal/New/x.txt"},  // missing parts keep their spelling
  };
  for (const auto& c : cases) EXPECT_EQ(resolveCase(at(c.in)), at(c.out)) << c.in;
  EXPECT_TRUE(fileExists(at("defaults.ini")));
  EXPECT_FALSE(fileExists(at("fundal")));
  EXPECT_TRUE(directoryExists(at("FUNDAL")));
  EXPECT_EQ(readFileString(at("DEFAULTS.ini")), "x");
  writeAtomically(at("defaults.INI"), std::string("y"));  // an existing file is rewritten, not doubled
  EXPECT_EQ(readFileString(at("Defaults.Ini")), "y");
}

TEST(Files, NativePathMapsDrivesAndSeparators) {
  setDriveRoot("/data/kvz/");
  EXPECT_EQ(nativePath("c:\\OraToPGServer\\a.sql"), "/data/kvz/drive_c/OraToPGServer/a.sql");
  EXPECT_EQ(nativePath("Z:"), "/data/kvz/drive_z");
  EXPECT_EQ(nativePath("Accel\\x.txt"), "Accel/x.txt");
  setDriveRoot("");
  EXPECT_EQ(nativePath("C:\\KVCSTEMP"), "drive_c/KVCSTEMP");
}

TEST(Files, PathHelpers) {
  EXPECT_EQ(extractFilePath("a/b\\c.txt"), "a/b\\");
  EXPECT_EQ(extractFileDir("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(extractFileName("a\\b.c.FDS"), "b.c.FDS");
  EXPECT_EQ(extractFileExt("a/b.c.FDS"), ".FDS");
  EXPECT_EQ(extractFileExt("a.d/b"), "");
  EXPECT_EQ(changeFileExt("a/b.zip", ".xml"), "a/b.xml");
  EXPECT_EQ(includeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(excludeTrailingPathDelimiter("a//"), "a");
  EXPECT_EQ(combinePath("a/", "/b"), "a/b");
  EXPECT_EQ(expandFileName("/a/./b/../c"), "/a/c");
  EXPECT_TRUE(hasSeparator("x\\y"));
  EXPECT_FALSE(hasSeparator("Design.ini"));
}

TEST_F(TempTree, CreateFileExclusiveLetsOneOfRacingCreatorsWin) {
  const std::string f = at("PGActions.txt$$$");
  std::atomic<int> winners{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i)
    racers.emplace_back([&, i] {
      if (createFileExclusive(f, "user" + std::to_string(i))) ++winners;
    });
  for (auto& t : racers) t.join();
  EXPECT_EQ(winners.load(), 1);
  EXPECT_EQ(readFileString(f).rfind("user", 0), 0u);
  EXPECT_FALSE(createFileExclusive(f, "late"));
  EXPECT_THROW(createFileExclusive(at("no-such-folder/x"), "x"), EFCreateError);
}

TEST_F(TempTree, WriteAtomicallyReplacesOrKeepsTheOldFile) {
  std::string f = at("Colors.dat");
  writeAtomically(f, std::string("old"));
  writeAtomically(f, std::string("new"));
  EXPECT_EQ(readFileString(f), "new");
  EXPECT_EQ(listFiles(root, "*", {.skipDirs = true, .skipFiles = false, .skipDotNames = false}),
            std::vector<std::string>{"Colors.dat"});  // no temporary left behind
  {
    // A file-size limit makes the write itself fail, whoever runs the test.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    EXPECT_THROW(writeAtomically(f, std::string(4096, 'x')), EFCreateError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readFileString(f), "new");
    EXPECT_EQ(listFiles(root, "*", {.skipDirs = true, .skipFiles = false, .skipDotNames = false}),
              std::vector<std::string>{"Colors.dat"});
  }
  EXPECT_FALSE(renameFile(f, f));
  try {
    readFileString(at("missing.txt"));
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + at("missing.txt") + "\". ", 0), 0u);
  }
}

TEST_F(TempTree, ListFilesMasksIgnoreCase) {
  for (const char* n : {"a.FDS", "b.fds", "c.txt", ".hidden.fds", "Form_Design_1", "Form_Design_22"})
    writeAllBytes(at(n), std::string());
  forceDirectories(at("dir.fds"));
  EXPECT_EQ(listFiles(root, "*.fds"), (std::vector<std::string>{"a.FDS", "b.fds"}));
  EXPECT_EQ(listFiles(root, "form_design_?"), std::vector<std::string>{"Form_Design_1"});
  EXPECT_EQ(listFiles(root, "*.fds", {.skipDirs = false, .skipFiles = true, .skipDotNames = true}),
            std::vector<std::string>{"dir.fds"});
}

TEST_F(TempTree, TextFilesReadByTheEncodingRule) {
  writeAllBytes(at("cp.txt"), std::string("\xBA\r\nx"));
  EXPECT_EQ(readTextLines(at("cp.txt")), (std::vector<std::string>{"ş", "x"}));
  writeTextFile(at("out.txt"), "a\nb\r\n");
  EXPECT_EQ(readFileString(at("out.txt")), "a\r\nb\r\n");
  appendText(at("log.txt"), "1");
  appendText(at("log.txt"), "2");
  EXPECT_EQ(readFileString(at("log.txt")), "12");
  EXPECT_EQ(fileSize(at("log.txt")), 2);
  EXPECT_TRUE(fileModified(at("log.txt")).has_value());
  EXPECT_TRUE(copyFile(at("log.txt"), at("copy.txt")));
  EXPECT_FALSE(copyFile(at("log.txt"), at("copy.txt"), true));
}
