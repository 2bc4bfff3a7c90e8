#include "pf/os/folders.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "pf/os/folder_handle.h"
#include "pf/os/held_folder.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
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

// A file of an open folder is read only when it is the regular file it claims to be, never through a link, and
// never past the size the caller expects.
TEST_F(FoldersTest, AnOpenFolderReadsOnlyItsOwnRegularFiles) {
  TempDir tmp;
  tmp.file("in/plain.xml", "<rows/>");
  tmp.file("elsewhere/secret.txt", "marker text");
  fs::create_directories(tmp.dir() + "in/sub");
  fs::create_symlink(tmp.dir() + "elsewhere/secret.txt", tmp.dir() + "in/linked.xml");
  fs::create_directory_symlink(tmp.dir() + "elsewhere", tmp.dir() + "in/Date");
  ASSERT_EQ(::mkfifo((tmp.dir() + "in/fifo.xml").c_str(), 0600), 0);
  const FolderHandle in = FolderHandle::open(tmp.dir() + "in", false);

  EXPECT_EQ(in.readFile("plain.xml", 7), "<rows/>");
  ASSERT_TRUE(in.fileStamp("plain.xml"));
  EXPECT_EQ(in.fileStamp("plain.xml")->size, 7u);
  EXPECT_EQ(in.fileStamp("none.xml"), std::nullopt);
  struct Case {
    const char* name;
    std::uint64_t max;
    const char* why;
  } refused[] = {
      {"linked.xml", 1u << 20, "is a symbolic link"},
      {"fifo.xml", 1u << 20, "is not a regular file"},
      {"sub", 1u << 20, "is not a regular file"},
      {"plain.xml", 6, "more than the 6 expected"},
      {"none.xml", 1u << 20, "Cannot open"},
  };
  for (const Case& c : refused) {
    try {
      in.readFile(c.name, c.max);
      ADD_FAILURE() << c.name;
    } catch (const pf::rtl::EOSError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
      EXPECT_NE(what.find(c.name), std::string::npos) << what;
      EXPECT_EQ(what.find("marker"), std::string::npos) << what;
    }
  }
  EXPECT_THROW(in.fileStamp("linked.xml"), pf::rtl::EOSError);
  EXPECT_THROW(in.fileStamp("fifo.xml"), pf::rtl::EOSError);
  EXPECT_THROW(in.child("Date", false), pf::rtl::EOSError);
  EXPECT_EQ(in.child("sub", false).fileStamp("x"), std::nullopt);
}

// A file read against its stamp is read only while it is the stamped file: another file under its name (a hard
// link, a rename) or the same file rewritten, even at its size, is refused naming it, and nothing of it is read.
TEST_F(FoldersTest, AStampedFileIsReadOnlyWhileItIsTheStampedFile) {
  TempDir tmp;
  const FolderHandle in = FolderHandle::open(tmp.dir(), true);
  struct Case {
    const char* change;
    std::function<void()> apply;
  };
  const std::string written = "<rows>written</rows>", other = "<rows>another</rows>";
  const std::vector<Case> cases = {
      {"nothing", [] {}},
      {"a hard link", [&] {
         tmp.file("outside.xml", other);
         fs::remove(tmp.dir() + "m.xml");
         fs::create_hard_link(tmp.dir() + "outside.xml", tmp.dir() + "m.xml");
       }},
      {"a rename", [&] {
         tmp.file("other.xml", other);
         fs::rename(tmp.dir() + "other.xml", tmp.dir() + "m.xml");
       }},
      {"a rewrite in place", [&] {
         std::fstream(tmp.dir() + "m.xml", std::ios::in | std::ios::out | std::ios::binary) << other;
       }},
  };
  for (const Case& c : cases) {
    tmp.file("m.xml", written);
    const std::optional<FileStamp> stamp = in.fileStamp("m.xml");
    ASSERT_TRUE(stamp);
    ASSERT_EQ(stamp->size, written.size());
    // Change times move with the kernel's clock tick, a few milliseconds: a change within the same tick as the
    // write would keep the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.apply();
    ASSERT_EQ(fs::file_size(tmp.dir() + "m.xml"), written.size()) << c.change;
    if (std::string(c.change) == "nothing") {
      EXPECT_EQ(in.readFile("m.xml", *stamp), written);
      continue;
    }
    try {
      in.readFile("m.xml", *stamp);
      ADD_FAILURE() << c.change;
    } catch (const EFileNotStamped& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("m.xml"), std::string::npos) << what;
      EXPECT_EQ(what.find("another"), std::string::npos) << what;
      EXPECT_EQ(e.found().size, written.size()) << c.change;
    }
  }
  // A writer that waits for the reader's open and rewrites the file's tail while it is read, at the same size.
  const std::string big = tmp.dir() + "big.xml";
  constexpr off_t bigSize = 64 << 20;
  {
    std::ofstream f(big, std::ios::binary);
    f.seekp(bigSize - 8);
    f << "</rows>\n";
  }
  const std::optional<FileStamp> stamp = in.fileStamp("big.xml");
  ASSERT_TRUE(stamp);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, big.c_str(), IN_OPEN), 0);
  std::thread writer([&] {
    char events[4096];
    if (::read(watch, events, sizeof events) <= 0) return;
    const int fd = ::open(big.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    EXPECT_EQ(::pwrite(fd, "MARKER!\n", 8, bigSize - 8), 8);
    ::close(fd);
  });
  try {
    const std::string got = in.readFile("big.xml", *stamp);
    ADD_FAILURE() << "read while it was rewritten, ending in " << got.substr(got.size() - 8);
  } catch (const EFileNotStamped& e) {
    EXPECT_NE(std::string(e.what()).find("big.xml"), std::string::npos) << e.what();
  }
  writer.join();
  ::close(watch);
}

// A folder kept from run to run is opened only as this user's own, never through a link, and none others may write
// in; what is written through it lands in the folder that was opened, whole, even when its name is then taken by a
// link, and a link standing under a file's name is replaced, not followed.
TEST_F(FoldersTest, AnOwnFolderIsOpenedOnlyWhenNobodyElseControlsItAndWrittenThroughWhatWasOpened) {
  TempDir tmp;
  fs::create_directories(tmp.dir() + "elsewhere");
  fs::create_directories(tmp.dir() + "open");
  fs::permissions(tmp.dir() + "open", fs::perms::all);
  fs::create_directory_symlink(tmp.dir() + "elsewhere", tmp.dir() + "link");
  const struct {
    const char* name;
    const char* why;
  } refused[] = {{"link", "is a symbolic link"}, {"open", "Others may write in the folder"}};
  for (const auto& c : refused) {
    try {
      FolderHandle::openOwn(tmp.dir() + c.name, true);
      ADD_FAILURE() << c.name;
    } catch (const pf::rtl::EOSError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
      EXPECT_NE(what.find(tmp.dir() + c.name), std::string::npos) << what;
    }
  }
  if (::geteuid() == 0) {
    fs::create_directories(tmp.dir() + "theirs");
    ASSERT_EQ(::chown((tmp.dir() + "theirs").c_str(), 65534, 65534), 0);
    EXPECT_THROW(FolderHandle::openOwn(tmp.dir() + "theirs", false), pf::rtl::EOSError);
  }
  // made when missing, for this user alone whatever the umask
  const mode_t old = ::umask(0);
  const FolderHandle own = FolderHandle::openOwn(tmp.dir() + "new/Mesaje", true);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((tmp.dir() + "new/Mesaje").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // a link under a file's name is replaced; the file gets exactly its mode
  fs::create_symlink(tmp.dir() + "elsewhere/target.txt", tmp.dir() + "new/Mesaje/M1.txt");
  own.writeFile("M1.txt", "linia 1", 0600);
  EXPECT_FALSE(fs::is_symlink(tmp.dir() + "new/Mesaje/M1.txt"));
  EXPECT_FALSE(fs::exists(tmp.dir() + "elsewhere/target.txt"));
  ASSERT_EQ(::stat((tmp.dir() + "new/Mesaje/M1.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // the folder's name taken by a link after it was opened: the file still lands in the opened folder
  fs::rename(tmp.dir() + "new/Mesaje", tmp.dir() + "new/moved");
  fs::create_directory_symlink(tmp.dir() + "elsewhere", tmp.dir() + "new/Mesaje");
  own.writeFile("M2.txt", "linia 2", 0600);
  EXPECT_TRUE(fs::is_empty(tmp.dir() + "elsewhere"));
  EXPECT_EQ(own.readFile("M2.txt", 100), "linia 2");
  EXPECT_EQ(own.readFile("M1.txt", 100), "linia 1");
  EXPECT_TRUE(fs::exists(tmp.dir() + "new/moved/M2.txt"));
  EXPECT_THROW(own.writeFile("../M3.txt", "x", 0600), pf::rtl::EOSError);
}

// A folder made for a program's own use while it runs: another process holding it keeps it whole (the second maker
// is refused, naming it); once the holder has ended it is made anew for the next.
TEST(FolderHeld, AHeldFolderIsNeverRemovedAndAnEndedHoldersIsMadeAnew) {
  TempDir t;
  const std::string folder = t.dir() + "KV_HELD";
  int ready[2], stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pf::os::FolderLock held;
    const pf::os::FolderHandle h = pf::os::FolderHandle::createPrivateHeld(folder, held);
    h.writeFile("member.txt", "A's member", 0600);
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(stop[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  pf::os::FolderLock mine;
  try {
    pf::os::FolderHandle::createPrivateHeld(folder, mine);
    ADD_FAILURE() << "a held folder was made anew";
  } catch (const pf::os::EFolderHeld& e) {
    EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::exists(folder + "/member.txt"));
  (void)!::write(stop[1], &c, 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const pf::os::FolderHandle again = pf::os::FolderHandle::createPrivateHeld(folder, mine);
  EXPECT_FALSE(std::filesystem::exists(folder + "/member.txt"));
  EXPECT_FALSE(again.tryLockExclusive()) << "the new folder is held";
  for (int fd : {ready[0], ready[1], stop[0], stop[1]}) ::close(fd);
}

namespace {
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// Files named from the clock or a counter are created exclusively: a name another file has is left to it and the
// next free one taken ("<stem>-2<ext>", "-3"...); nothing standing there is replaced or truncated, a link included.
TEST(NewFiles, ANameTakenGoesToTheNextFreeOneAndNothingIsOverwritten) {
  struct Case {
    const char* wanted;
    std::vector<const char*> taken;  // files there before
    const char* expected;
  } cases[] = {
      {"Notice17122026_120000.txt", {}, "Notice17122026_120000.txt"},
      {"Notice17122026_120000.txt", {"Notice17122026_120000.txt"}, "Notice17122026_120000-2.txt"},
      {"Notice17122026_120000.txt", {"Notice17122026_120000.txt", "Notice17122026_120000-2.txt"},
       "Notice17122026_120000-3.txt"},
      {"M17122026_120000", {"M17122026_120000"}, "M17122026_120000-2"},
      {"grafic.tar.pdf", {"grafic.tar.pdf"}, "grafic.tar-2.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wanted) + " with " + std::to_string(c.taken.size()) + " taken");
    TempDir d;
    for (const char* t : c.taken) d.file(t, std::string("earlier ") + t);
    const std::string path = pf::os::createNewFile(d.dir() + c.wanted, "new text", 0640);
    EXPECT_EQ(path, d.dir() + c.expected);
    EXPECT_EQ(ReadWhole(path), "new text");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
    for (const char* t : c.taken) EXPECT_EQ(ReadWhole(d.dir() + t), std::string("earlier ") + t);
  }
  // A link under the wanted name is left as it is, and so is what it leads to.
  TempDir d;
  const std::string target = d.file("target.txt", "kept");
  fs::create_symlink(target, d.dir() + "Notice.txt");
  EXPECT_EQ(pf::os::createNewFile(d.dir() + "Notice.txt", "new", 0600), d.dir() + "Notice-2.txt");
  EXPECT_EQ(ReadWhole(target), "kept");
  // A try that must not take another name says no, and creates nothing.
  const pf::os::FolderHandle folder = pf::os::FolderHandle::open(d.dir(), false);
  EXPECT_FALSE(folder.createFileExclusive("target.txt", "x", 0600));
  EXPECT_EQ(ReadWhole(target), "kept");
}

// Two programs naming files by the same second at once: every file each one asks for is its own, none lost.
TEST(NewFiles, TwoProcessesAskingForOneNameEachGetFilesOfTheirOwn) {
  TempDir d;
  constexpr int kEach = 50;
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = ::fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      int failed = 0;
      for (int i = 0; i < kEach; ++i) {
        try {
          pf::os::createNewFile(d.dir() + "Notice17122026_120000.txt", "program " + std::to_string(p), 0644);
        } catch (...) {
          ++failed;
        }
      }
      ::_exit(failed);
    }
  }
  for (pid_t c : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(c, &status, 0), c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int files = 0, ofFirst = 0;
  for (const auto& e : fs::directory_iterator(d.dir())) {
    ++files;
    if (ReadWhole(e.path().string()) == "program 0") ++ofFirst;
  }
  EXPECT_EQ(files, 2 * kEach);
  EXPECT_EQ(ofFirst, kEach);
}

// A held folder's leftovers: a folder whose holder was killed is removed, one whose holder runs stays whole, and a
// link, a plain file or a folder others may write of such a name is never removed nor followed.
TEST(FolderHeld, OnlyAFolderWhoseHolderEndedIsRemoved) {
  TempDir t;
  const std::string live = t.dir() + "KV_HELD.1", killed = t.dir() + "KV_HELD.2";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holders[2] = {};
  for (int i = 0; i < 2; ++i) {
    holders[i] = ::fork();
    ASSERT_GE(holders[i], 0);
    if (holders[i] == 0) {
      pf::os::FolderLock held;
      const pf::os::FolderHandle h = pf::os::FolderHandle::createPrivateHeld(i == 0 ? live : killed, held);
      h.writeFile("member.txt", "a member", 0600);
      char c = 1;
      (void)!::write(ready[1], &c, 1);
      for (;;) ::pause();
    }
  }
  char c = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::kill(holders[1], SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holders[1], &status, 0), holders[1]);
  std::filesystem::create_directory(t.dir() + "target");
  std::ofstream(t.dir() + "target/kept.txt") << "kept";
  std::filesystem::create_directory_symlink(t.dir() + "target", t.dir() + "KV_HELD.3");
  std::ofstream(t.dir() + "KV_HELD.4") << "a file";
  std::filesystem::create_directory(t.dir() + "KV_HELD.5");
  ::chmod((t.dir() + "KV_HELD.5").c_str(), 0777);
  const struct {
    std::string path;
    bool removed;
  } cases[] = {{killed, true}, {live, false}, {t.dir() + "KV_HELD.3", false}, {t.dir() + "KV_HELD.4", false},
               {t.dir() + "KV_HELD.5", false}, {t.dir() + "KV_HELD.6", false}};
  for (const auto& k : cases) {
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(k.path));
    EXPECT_EQ(pf::os::removeUnheldFolder(k.path), k.removed) << k.path;
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(k.path)), existed && !k.removed) << k.path;
  }
  EXPECT_TRUE(std::filesystem::exists(live + "/member.txt"));
  EXPECT_TRUE(std::filesystem::exists(t.dir() + "target/kept.txt"));
  ::kill(holders[0], SIGKILL);
  ASSERT_EQ(::waitpid(holders[0], &status, 0), holders[0]);
  EXPECT_TRUE(pf::os::removeUnheldFolder(live));
  EXPECT_FALSE(std::filesystem::exists(live));
  for (int fd : {ready[0], ready[1]}) ::close(fd);
}
