#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/inifile.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvUtils.h"
#include "temp_program_folder.h"

TEST(IsCipheredIniValue, FormRules) {
  EXPECT_TRUE(IsCipheredIniValue("o~:0123456789"));      // 13 characters
  EXPECT_FALSE(IsCipheredIniValue("o~:0123456789A"));    // even length
  EXPECT_FALSE(IsCipheredIniValue("o~:0123a567"));       // lower-case digit
  EXPECT_FALSE(IsCipheredIniValue("o~:0123456"));        // 10 characters
  EXPECT_FALSE(IsCipheredIniValue("x~:0123456789"));
  EXPECT_TRUE(IsCipheredIniValue("o~:ABCDEF0123"));
}

class IniLayerTest : public ::testing::Test {
protected:
  TempProgramFolder dir;
};

TEST_F(IniLayerTest, ScrambledValuesReadInClearPlainValuesAsStored) {
  const std::string stored = "o~:" + ScrambleSecret("s3cret Pass");
  dir.write("DBParams.ini", "[DB]\r\nPOSTGRES=1\r\n[POSTGRESQL]\r\nDBName=kvz\r\nPass=" + stored +
                                "\r\nFlag=o~:" + ScrambleSecret("1") + "\r\nShort=o~:ABC\r\n");
  TKalvIniFile ini(dir.file("DBParams.ini"));
  EXPECT_EQ(ini.readString("db", "postgres", "0"), "1");
  EXPECT_EQ(ini.readString("POSTGRESQL", "Pass", ""), "s3cret Pass");
  EXPECT_EQ(ini.readString("POSTGRESQL", "Short", ""), "o~:ABC");
  EXPECT_TRUE(ini.readBool("POSTGRESQL", "Flag", false));
  EXPECT_EQ(ini.readInteger("POSTGRESQL", "Flag", 5), 1);
  EXPECT_EQ(ini.readString("POSTGRESQL", "Missing", "?"), "?");
  EXPECT_EQ(ini.readString("POSTGRESQL", "Missing", stored), "s3cret Pass");  // defaults pass the test too
  pf::rtl::MemIniFile plain(dir.file("DBParams.ini"));
  EXPECT_EQ(plain.readString("POSTGRESQL", "Pass", ""), stored);
}

TEST_F(IniLayerTest, ValuesAreKeptAsWrittenAfterTheEqualsSign) {
  dir.write("DBParams.ini", "[DB]\nPOSTGRES= 1\n  [ ORACLE ]  \n OraDBName =KalvDB3\n;x=1\nOraDBName=second\n");
  EXPECT_EQ(ReadIniBesideExe("DB", "POSTGRES", "0", "DBParams.ini"), " 1");
  EXPECT_EQ(ReadIniBesideExe("ORACLE", "OraDBName", "", "DBParams.ini"), "KalvDB3");
}

TEST_F(IniLayerTest, BareNamesBesideTheProgramFullPathsAsGiven) {
  dir.write("Defaults.Ini", "[KVZ]\nLANG=EN\n");
  std::filesystem::create_directories(dir.file("other"));
  dir.write("other/x.ini", "[KVZ]\nLANG=DE\n");
  EXPECT_EQ(ReadIniBesideExe("KVZ", "LANG", "RO", "Defaults.Ini"), "EN");
  EXPECT_EQ(ReadIniBesideExe("KVZ", "LANG", "RO", dir.file("other/x.ini")), "DE");
  EXPECT_EQ(ReadIniBesideExe("KVZ", "LANG", "RO", "Missing.ini"), "RO");
  EXPECT_EQ(ReadIniBesideExe("KVZ", "NoKey", "RO", "Defaults.Ini"), "RO");
  EXPECT_EQ(ReadPlainIniBesideExe("KVZ", "LANG", "other\\x.ini"), "DE");
  EXPECT_EQ(ReadPlainIniBesideExe("KVZ", "NoKey", "Defaults.Ini"), "");
}

TEST_F(IniLayerTest, AFileThatCannotBeReadGivesEmptyNotTheDefault) {
  std::filesystem::create_directories(dir.file("Bad.ini"));
  EXPECT_EQ(ReadIniBesideExe("KVZ", "LANG", "RO", "Bad.ini"), "");
}

TEST_F(IniLayerTest, WriteSavesAtOnceAndKeepsTheOtherValues) {
  dir.write("Defaults.Ini", "[KVZ]\r\nLANG=EN\r\n[Perf]\r\nEnabled=0\r\n");
  WriteIniBesideExe("Perf", "Enabled", "1", "Defaults.Ini");
  WriteIniBesideExe("OPEN_WIDTH", "PDF", "/usr/bin/evince", "Defaults.Ini");
  EXPECT_EQ(ReadPlainIniBesideExe("KVZ", "LANG", "Defaults.Ini"), "EN");
  EXPECT_EQ(ReadPlainIniBesideExe("Perf", "Enabled", "Defaults.Ini"), "1");
  EXPECT_EQ(ReadPlainIniBesideExe("OPEN_WIDTH", "PDF", "Defaults.Ini"), "/usr/bin/evince");
  WriteIniBesideExe("A", "B", "C", "/nonexistent-folder-kvz/x.ini");  // swallowed
}

TEST_F(IniLayerTest, FilesHoldingScrambledSecretsAreOwnerOnly) {
  WriteIniBesideExe("X", "Plain", "abc", "Plain.ini");
  WriteIniBesideExe("X", "Pass", "o~:" + ScrambleSecret("pw"), "Secret.ini");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("Secret.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir.file("Plain.ini").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0077, 0u);
  EXPECT_EQ(ReadIniBesideExe("X", "Pass", "", "Secret.ini"), "pw");
}

TEST_F(IniLayerTest, ASecretWrittenThroughALinkedIniStaysOwnerOnly) {
  dir.write("Shared.ini", "[X]\r\nOther=1\r\n");
  ::chmod(dir.file("Shared.ini").c_str(), 0644);
  std::filesystem::create_symlink(dir.file("Shared.ini"), dir.file("Secret.ini"));
  WriteIniBesideExe("X", "Pass", "o~:" + ScrambleSecret("pw"), "Secret.ini");
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("Secret.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadIniBesideExe("X", "Pass", "", "Secret.ini"), "pw");
  EXPECT_EQ(ReadPlainIniBesideExe("X", "Pass", "Shared.ini"), "");  // the linked file never got the secret
}

TEST_F(IniLayerTest, AnUnreadableFileGivesEmptyNotTheDefault) {
  // a file that exists but fails every read, also for root
  std::filesystem::create_symlink("/proc/self/mem", dir.file("Mem.ini"));
  EXPECT_EQ(ReadIniBesideExe("KVZ", "LANG", "RO", "Mem.ini"), "");
}

TEST_F(IniLayerTest, OpenIniBesideExeAddsTheExtension) {
  auto ini = OpenIniBesideExe("KVOption");
  ini->writeString("USER", "Shadows", "1");
  ini->updateFile();
  EXPECT_EQ(ReadPlainIniBesideExe("USER", "Shadows", "KVOption.ini"), "1");
}

TEST_F(IniLayerTest, MarkerFiles) {
  dir.write("Testare.dat", "");
  std::filesystem::create_directories(dir.file("Folder.dat"));
  EXPECT_TRUE(ExeDirFileExists("Testare.dat", false));
  EXPECT_TRUE(ExeDirFileExists("Testare.dat", false));
  EXPECT_FALSE(ExeDirFileExists("PassOK.dat", false));
  EXPECT_FALSE(ExeDirFileExists("Folder.dat", false));
  EXPECT_TRUE(ExeDirFileExists("Testare.dat", true));
  EXPECT_FALSE(ExeDirFileExists("Testare.dat", false));
}

TEST_F(IniLayerTest, SubFoldersAreCreated) {
  EXPECT_EQ(ExeSubFolder(""), dir.path());
  EXPECT_EQ(ExeSubFolder("Mesaje"), dir.path() + "Mesaje/");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Mesaje")));
  EXPECT_EQ(ExeSubFolder("a\\b"), dir.path() + "a/b/");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b")));
}

class RestartTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitGlobals();
    pf::os::setSpawner([this](const pf::os::SpawnRequest& r) {
      requests.push_back(r);
      return true;
    });
  }
  void TearDown() override {
    pf::os::setSpawner({});
    FreeGlobals();
  }
  std::vector<pf::os::SpawnRequest> requests;
};

TEST_F(RestartTest, OnlyWithBothFlagsAndOnlyOnce) {
  g_RestartRequested = true;
  RestartProgram();
  EXPECT_TRUE(requests.empty());
  g_RestartRequested = false;
  g_RestartPending = true;
  RestartProgram();
  EXPECT_TRUE(requests.empty());
  g_RestartRequested = true;
  RestartProgram();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(g_RestartPending);
  EXPECT_EQ(requests[0].argv.size(), pf::os::arguments().size() + 1);
  RestartProgram();
  EXPECT_EQ(requests.size(), 1u);
}

TEST(CompleteDateText, TableWithPointSeparator) {
  pf::rtl::formatSettings().dateSeparator = '.';
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"5.3.", "5.03.2024"},
      {"5.", "5.07.2024"},
      {"12.5.24", "12.05.24"},
      {"01.02.2023 10:30", "01.02.2023 10:30"},
      {"01.02.     10:30", "01.02.2024 10:30"},
      {".5.2024", ".5.2024"},
      {" . . ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    CompleteDateText(s, 2024, 7);
    EXPECT_EQ(s, c.out) << "'" << c.in << "'";
  }
}

// The plain reader stays in the program folder: a full path is taken under it, a name that climbs out reads nothing.
TEST_F(IniLayerTest, PlainReadsStayInsideTheProgramFolder) {
  const std::filesystem::path outside = std::filesystem::path(dir.path()).parent_path() /
                                        ("kvz-outside-" + std::to_string(::getpid()) + ".ini");
  { std::ofstream(outside) << "[KVZ]\nLANG=XX\n"; }
  std::filesystem::create_directories(dir.file("sub"));
  dir.write("sub/in.ini", "[KVZ]\nLANG=IN\n");
  struct Case {
    std::string name, expected;
  } cases[] = {{outside.string(), ""},
               {"../" + outside.filename().string(), ""},
               {"sub/../../" + outside.filename().string(), ""},
               {"..\\" + outside.filename().string(), ""},
               {"/sub/in.ini", "IN"},
               {"sub\\in.ini", "IN"}};
  for (const Case& c : cases) EXPECT_EQ(ReadPlainIniBesideExe("KVZ", "LANG", c.name), c.expected) << c.name;
  std::filesystem::remove(outside);
}

// A file hand-edited in a Latin-1 editor beside UTF-8 letters: every write changes its own line and nothing else,
// however often it is repeated; a value the file's encoding cannot hold is refused and leaves the file as it was.
TEST_F(IniLayerTest, AWriteChangesOnlyItsOwnLineInAFileWithANonUtf8Byte) {
  const std::string head = "; edited by hand\r\n[S]\r\nlatin=caf\xE9\r\nu=\xC8\x99\r\n";
  const std::string tail = "\r\n[T]\nx = 1 \n  junk line\n";
  dir.write("Defaults.Ini", head + tail);
  for (const char* value : {"1", "22", "333"}) {
    WriteIniBesideExe("S", "new", value, "Defaults.Ini");
    EXPECT_EQ(dir.read("Defaults.Ini"), head + "new=" + value + "\r\n" + tail) << value;
  }
  // A changed value goes in in the file's own encoding (Windows-1250 here)...
  WriteIniBesideExe("S", "latin", "\xC3\xA9t\xC3\xA9", "Defaults.Ini");  // "été"
  const std::string changed = "; edited by hand\r\n[S]\r\nlatin=\xE9t\xE9\r\nu=\xC8\x99\r\nnew=333\r\n" + tail;
  EXPECT_EQ(dir.read("Defaults.Ini"), changed);
  EXPECT_EQ(ReadIniBesideExe("S", "latin", "", "Defaults.Ini"), "\xC3\xA9t\xC3\xA9");
  // ...or not at all: "ș" (s with comma below) has no place in Windows-1250, and so is a value that is not UTF-8
  // text. Each refusal is told (no one can see a box here: the trace and the error output), naming file and key.
  std::vector<std::string> traced;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&](const std::string& L) { traced.push_back(L); };
  WriteIniBesideExe("T", "x", "\xC8\x99", "Defaults.Ini");
  WriteIniBesideExe("T", "y", "\xff\xfe\x80 abc", "Defaults.Ini");
  // A value ending in blanks would read back without them.
  WriteIniBesideExe("T", "z", "abc \t ", "Defaults.Ini");
  g_TraceListener.reset();
  EXPECT_EQ(dir.read("Defaults.Ini"), changed);
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_EQ(traced[2].rfind("Nesalvat " + dir.file("Defaults.Ini") + " [T] z: ", 0), 0u) << traced[2];
  EXPECT_NE(traced[2].find("blanks"), std::string::npos) << traced[2];
  EXPECT_EQ(traced[0].rfind("Nesalvat " + dir.file("Defaults.Ini") + " [T] x: ", 0), 0u) << traced[0];
  EXPECT_NE(traced[0].find("Windows-1250"), std::string::npos) << traced[0];
  EXPECT_EQ(traced[1].rfind("Nesalvat " + dir.file("Defaults.Ini") + " [T] y: ", 0), 0u) << traced[1];
  EXPECT_NE(traced[1].find("UTF-8"), std::string::npos) << traced[1];
  pf::rtl::MemIniFile ini(dir.file("Defaults.Ini"));
  EXPECT_THROW(ini.writeString("T", "x", "\xC8\x99"), pf::rtl::EInvalidOperation);
  EXPECT_THROW(ini.writeString("T", "x", "2 "), pf::rtl::EInvalidOperation);
  EXPECT_EQ(ini.readString("T", "x", ""), " 1");
}
