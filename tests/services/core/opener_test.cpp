#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pf/os/desktop.h"
#include "pf/os/process.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"
#include "temp_program_folder.h"

class OpenerTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateTextModules();
    pf::os::setDesktop(&desktop);
    pf::os::setSpawner([this](const pf::os::SpawnRequest& r) {
      spawned.push_back(r);
      return true;
    });
    DocumentOpenerHooks().ShowError = [this](const std::string& t) { errors.push_back(t); };
    DocumentOpenerHooks().ShowPicture = [this](const std::string& f, const std::string& e, const std::string&,
                                               const pf::rtl::Bytes*) { pictures.push_back(f + "|" + e); };
    DocumentOpenerHooks().AskProgram = [this](const std::string&, const std::string&) { return askAnswer; };
  }
  void TearDown() override {
    DocumentOpenerHooks() = {};
    pf::os::setSpawner({});
    pf::os::setDesktop(nullptr);
    FreeTextModules();
  }
  TempProgramFolder dir;
  pf::os::RecordingDesktop desktop;
  std::vector<pf::os::SpawnRequest> spawned;
  std::vector<std::string> errors, pictures;
  std::string askAnswer;
};

TEST_F(OpenerTest, LinksAndWebFilesGoToTheBrowserWhateverTheExtension) {
  OpenDocumentFile(nullptr, "", "see www.Example.com/x.pdf", nullptr, "", 1);
  OpenDocumentFile(nullptr, "", dir.file("page.html"), nullptr, "", 1);
  OpenDocumentFile(nullptr, "", "", nullptr, "", 1);
  ASSERT_EQ(desktop.calls.size(), 2u);
  EXPECT_EQ(desktop.calls[0].kind, pf::os::RecordingDesktop::Kind::Url);
  EXPECT_EQ(desktop.calls[0].target, "see www.Example.com/x.pdf");
  EXPECT_EQ(desktop.calls[1].target, dir.file("page.html"));
}

TEST_F(OpenerTest, PicturesGoToTheViewer) {
  OpenDocumentFile(nullptr, "Poza", "a/b.jpeg", nullptr, "", 1);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0], "A/B.JPEG|JPEG");
  EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(OpenerTest, UnknownTypeWithNothingToOpenItShowsTheMessage) {
  desktop.result = false;
  dir.write("x.pdf", "%PDF");
  OpenDocumentFile(nullptr, "", dir.file("x.pdf"), nullptr, "", 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Nu stiu sa deschid fisiere cu extensie PDF");
  EXPECT_TRUE(spawned.empty());
}

TEST_F(OpenerTest, ProgramChosenByTheUserIsStartedWithArgumentsAndRemembered) {
  desktop.result = false;
  dir.write("viewer", "#!/bin/sh\n");
  dir.write("my doc.pdf", "%PDF");
  askAnswer = dir.file("viewer");
  OpenDocumentFile(nullptr, "", dir.file("my doc.pdf"), nullptr, "-p \"two words\"", 1);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].program, dir.file("viewer"));
  ASSERT_EQ(spawned[0].argv.size(), 4u);
  EXPECT_EQ(spawned[0].argv[1], "-p");
  EXPECT_EQ(spawned[0].argv[2], "two words");
  EXPECT_EQ(spawned[0].argv[3], dir.file("my doc.pdf"));
  EXPECT_EQ(ReadPlainIniBesideExe("OPEN_WIDTH", "PDF", "Defaults.Ini"), dir.file("viewer"));
  askAnswer.clear();  // the remembered program is used without asking
  OpenDocumentFile(nullptr, "", dir.file("my doc.pdf"), nullptr, "", 1);
  EXPECT_EQ(spawned.size(), 2u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(OpenerTest, StoredDocumentsAreSavedBesideTheProgramFirst) {
  const pf::rtl::Bytes blob{'a', 'b', 'c'};
  OpenDocumentFile(nullptr, "", "C:\\docs\\contract.odt", &blob, "", 1);
  ASSERT_EQ(desktop.calls.size(), 1u);
  EXPECT_EQ(desktop.calls[0].kind, pf::os::RecordingDesktop::Kind::Document);
  EXPECT_EQ(desktop.calls[0].target, dir.path() + "Documente/contract.odt");
  EXPECT_EQ(dir.read("Documente/contract.odt"), "abc");
}

TEST_F(OpenerTest, ProgramsAreStartedFromTheProgramFolderWithAnArgumentVector) {
  OpenDocumentFile(nullptr, "", "KVZCopy.exe", nullptr, "a;rm -rf x", 1);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].program, dir.path() + "KVZCopy.exe");
  EXPECT_EQ(spawned[0].argv, (std::vector<std::string>{dir.path() + "KVZCopy.exe", "a;rm", "-rf", "x"}));
}
