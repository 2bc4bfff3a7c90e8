// Every file the framework writes that programs of one folder share: each save is a read-merge-write under the lock
// of the file's folder, so what another program wrote meanwhile stays. The other program is this test program started
// again in the same folder: it takes the folder's lock, waits until the save under test waits for it, writes its own
// entry and ends; the save then reads the file again and keeps that entry beside its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "answering_message_host.h"
#include "child_program.h"
#include "program_message_host.h"
#include "forms/KalvForms.h"
#include "mainwindow/KalvTourGuide.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/inifile.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslate.h"
#include "services/OptiuniVizualizare.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

namespace {

constexpr const char* kOtherIn = "KVZ_RUN_AGAIN_IN";
constexpr const char* kSharedFile = "KVZ_SHARED_FILE";
constexpr const char* kSharedRow = "KVZ_SHARED_ROW";

std::string Folder() { return pf::os::programDir(); }

// One shared file: where it lies, how another program puts its entry in (Other, run in the child under the folder's
// lock), the save under test (run here), and what both must have left in it.
struct SharedFile {
  const char* name;
  std::function<std::string()> path;
  std::function<void(const std::string& Path)> other;
  std::function<void()> save;
  std::function<std::vector<std::string>(const std::string& Path)> missing;
};

// An ini entry another program writes: read, one value put in, written whole.
void OtherIni(const std::string& Path) {
  pf::rtl::MemIniFile ini(Path);
  ini.writeString("ALT_PROGRAM", "Cheie", "scrisa de celalalt program");
  ini.updateFile();
}

std::vector<std::string> IniMissing(const std::string& Path, const std::string& Section, const std::string& Key) {
  std::vector<std::string> missing;
  pf::rtl::MemIniFile ini(Path);
  if (ini.readString("ALT_PROGRAM", "Cheie", "") != "scrisa de celalalt program") missing.push_back("the other's");
  if (!ini.valueExists(Section, Key)) missing.push_back("this one's [" + Section + "] " + Key);
  return missing;
}

// A translation record another program saved into a store file: read, one record put in, written whole.
void OtherStore(const std::string& Path) {
  pf::db::MemTable t;
  t.loadFromFile(Path);
  t.appendRecord({std::string("LAltul"), 1, std::string("Written by the other program")});
  t.saveToFile(Path);
}

void WriteStore(const std::string& Path, const std::vector<std::tuple<std::string, int, std::string>>& Rows) {
  pf::db::MemTable t;
  t.fieldDefs().add("Obj", pf::db::ftString, 40);
  t.fieldDefs().add("Prop", pf::db::ftInteger);
  t.fieldDefs().add("Trad", pf::db::ftWideString, 60);
  t.createDataSet();
  for (const auto& [o, p, v] : Rows) t.appendRecord({o, p, v});
  pf::rtl::forceDirectories(pf::rtl::extractFileDir(Path));
  t.saveToFile(Path);
}

std::string StoreText(const std::string& Path, const std::string& Obj) {
  pf::db::MemTable t;
  t.loadFromFile(Path);
  return t.locate("Obj", {pf::rtl::Value(Obj)}) ? t.fieldByName("Trad").asString() : std::string("(none)");
}

const std::vector<SharedFile>& SharedFiles() {
  static const std::vector<SharedFile> rows = {
      {"DefaultsIni_WriteIniBesideExe", [] { return IniPathBesideExe("Defaults.Ini", true); }, OtherIni,
       [] { WriteIniBesideExe("OPEN_WIDTH", "pdf", "okular", "Defaults.Ini"); },
       [](const std::string& P) { return IniMissing(P, "OPEN_WIDTH", "pdf"); }},
      {"WizzardIni_WriteIniBesideExe", [] { return IniPathBesideExe("Wizzard.ini", true); }, OtherIni,
       [] { WriteIniBesideExe("TEMPLATE", "NAME", "Sablon", "Wizzard.ini"); },
       [](const std::string& P) { return IniMissing(P, "TEMPLATE", "NAME"); }},
      {"KVOptionIni_OptionsSave", [] { return IniPathBesideExe("KVOption.ini", true); }, OtherIni,
       [] {
         TOptObj options;
         options.Initializare("ana", "");
         options.Salvare("ana", "");
       },
       [](const std::string& P) { return IniMissing(P, "ana", "TipMenuD"); }},
      {"DesignIni_ThemeMode", [] { return pf::os::besideProgram("DESIGN.INI", pf::os::Access::Write); }, OtherIni,
       [] { SaveThemeMode(tmNormal); },
       [](const std::string& P) { return IniMissing(P, "KVZ_THEME", "Mode"); }},
      {"DesignIni_MessageKinds", [] { return IniPathBesideExe("Design.ini", true); }, OtherIni,
       [] {
         std::unique_ptr<TKalvMessageForm> f(TKalvMessageForm::CreateNew(nullptr));
         f->InitMsgColors(mtWarning);
         f->SaveKindSettings();
       },
       [](const std::string& P) { return IniMissing(P, "KVZ_DESIGN", "MSG_COLOR_" + std::to_string(int(mtWarning))); }},
      {"DesignNewIni_MainWindowDesign", [] { return Folder() + "DesignNew.ini"; }, OtherIni,
       [] {
         TDesignObj design;  // the main window's design, kept beside the program
         EXPECT_TRUE(design.WriteDesignValues(mDate, "DesignNew.ini"));
       },
       [](const std::string& P) { return IniMissing(P, "KVZ_DESIGN" + TDesignObj().Modul(), "Cfg_User"); }},
      {"TourIni_StepSeen", [] { return pf::os::userAppDataDir() + "Kalvorbin/KalvTur.ini"; }, OtherIni,
       [] { MarkTourStepSeen("PasulUnu"); },
       [](const std::string& P) { return IniMissing(P, "Tur", "PasulUnu"); }},
      {"PortingList_Mark", [] { return PGActionsListFile(0); },
       [](const std::string& P) {
         std::ofstream(P, std::ios::app) << "bob.[Altul]\r\n";
       },
       [] { MarkPGActionTested(0, "Act1", "Act1", false); },
       [](const std::string& P) {
         std::vector<std::string> missing;
         const auto lines = pf::rtl::readTextLines(P);
         for (const std::string l : {"bob.[Altul]", "ana.[Act1]"})
           if (std::find(lines.begin(), lines.end(), l) == lines.end()) missing.push_back(l);
         return missing;
       }},
      {"TranslationStore_MultilanguageUpdate", [] { return MultilangFolder() + "EN/FrmShared.FDS"; }, OtherStore,
       [] { UpdateTranslationsFromRO(); },
       [](const std::string& P) {
         std::vector<std::string> missing;
         if (StoreText(P, "LAltul") != "Written by the other program") missing.push_back("the other's LAltul");
         if (StoreText(P, "LNou") == "(none)") missing.push_back("the update's LNou");
         return missing;
       }},
  };
  return rows;
}

// The folder's lock has a waiter besides its holder: /proc/locks lists it with "->" on the folder's inode.
bool SomeoneWaitsForTheFolder(const std::string& File) {
  struct stat st {};
  if (::stat(pf::rtl::extractFileDir(File).c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string l; std::getline(locks, l);)
    if (l.find("->") != std::string::npos && l.find("FLOCK") != std::string::npos &&
        l.find(inode) != std::string::npos)
      return true;
  return false;
}

// The other program: holds the folder's lock until the save under test waits for it, then writes its entry.
TEST(SharedFiles, DISABLED_AnotherProgramWritesWhileTheSaveWaits) {
  const char* file = std::getenv(kSharedFile);
  const char* row = std::getenv(kSharedRow);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(row, nullptr);
  const SharedFile* shared = nullptr;
  for (const SharedFile& s : SharedFiles())
    if (std::string(s.name) == row) shared = &s;
  ASSERT_NE(shared, nullptr) << row;
  const pf::os::FolderLock locked = pf::os::lockFolderOf(file);
  std::ofstream(std::string(file) + ".holding") << "1";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!SomeoneWaitsForTheFolder(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(SomeoneWaitsForTheFolder(file)) << "the save never waited for the folder's lock";
  shared->other(file);
}

void PrintTo(const SharedFile& S, std::ostream* Out) { *Out << S.name; }

class SharedFileTable : public ::testing::TestWithParam<SharedFile> {};

TEST_P(SharedFileTable, EachSaveKeepsWhatAnotherProgramWroteMeanwhile) {
  const SharedFile& s = GetParam();
  g_UserShortName = "ana";
  g_PortingFolder = Folder() + "Porting/";
  ::setenv("APPDATA", (Folder() + "appdata/").c_str(), 1);
  pf::rtl::forceDirectories(Folder() + "appdata");
  EnsureMultilangFolders();
  WriteStore(MultilangFolder() + "RO/FrmShared.FDS",
             {{"LAltul", 1, "Scris de celalalt program"}, {"LNou", 1, "Eticheta noua"}});
  WriteStore(MultilangFolder() + "EN/FrmShared.FDS", {{"LVechi", 1, "Old"}});
  const std::string path = s.path();
  pf::rtl::forceDirectories(pf::rtl::extractFileDir(path));
  std::filesystem::remove(path + ".holding");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto other = std::async(std::launch::async, [&] {
    return RunChildProgram(std::string(kOtherIn) + "='" + Folder() + "' " + kSharedFile + "='" + path + "' " +
                           kSharedRow + "=" + s.name + " QT_QPA_PLATFORM=offscreen '" + self +
                           "' --gtest_also_run_disabled_tests "
                           "--gtest_filter=SharedFiles.DISABLED_AnotherProgramWritesWhileTheSaveWaits");
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(path + ".holding") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(std::filesystem::exists(path + ".holding"));
  kvz::testing::AnsweringMessageHost host;  // the user says Yes to what a save asks
  SetKalvMessageHost(&host);
  s.save();
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  const TChildRun run = other.get();
  ASSERT_TRUE(WIFEXITED(run.Status) && WEXITSTATUS(run.Status) == 0 &&
              run.Output.find("[  PASSED  ] 1 test") != std::string::npos)
      << run.Output;
  EXPECT_EQ(s.missing(path), std::vector<std::string>{});
  std::filesystem::remove(path + ".holding");
  g_PortingFolder.clear();
  ::unsetenv("APPDATA");
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedFileTable, ::testing::ValuesIn(SharedFiles()),
                         [](const ::testing::TestParamInfo<SharedFile>& i) { return std::string(i.param.name); });

}  // namespace
