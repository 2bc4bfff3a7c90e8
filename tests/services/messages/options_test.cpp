#include <gtest/gtest.h>

#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/inifile.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslate.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "answering_message_host.h"
#include "program_message_host.h"
#include "temp_program_folder.h"

namespace {

class Options : public ::testing::Test {
protected:
  TempProgramFolder dir;
  void SetUp() override {
    InitGlobals();
    CreateTextModules();
    g_PrimaryScreenSizeHook = [] { return pf::rtl::Size(1920, 1080); };
  }
  void TearDown() override { g_PrimaryScreenSizeHook = nullptr; }
  std::string option(const std::string& section, const std::string& key) {
    pf::rtl::MemIniFile ini(dir.file("KVOption.ini"));
    return ini.readString(section, key, "<none>");
  }
};

TEST_F(Options, LanguageFromDefaultsAndWrittenBack) {
  dir.write("Defaults.Ini", "[KVZ]\nLANG=en\n");
  {
    TOptObj o;
    EXPECT_EQ(g_Language, "EN");
    EXPECT_TRUE(g_TranslationOn);
    EXPECT_FALSE(g_LocalLexiconOn);
    EXPECT_EQ(g_LocalLexicon, nullptr);
  }
  pf::rtl::MemIniFile ini(dir.file("Defaults.Ini"));
  EXPECT_EQ(ini.readString("KVZ", "LANG", ""), "EN");
}

TEST_F(Options, ALanguageThatIsAPathIsRomanian) {
  for (const char* bad : {"../..", "EN/../../etc", "..", "E N", "EN\\x"}) {
    dir.write("Defaults.Ini", std::string("[KVZ]\nLANG=") + bad + "\n");
    { TOptObj o; EXPECT_EQ(g_Language, "RO") << bad; }
  }
}

TEST_F(Options, MissingLanguageIsRomanianAndIsWritten) {
  { TOptObj o; EXPECT_FALSE(g_TranslationOn); }
  pf::rtl::MemIniFile ini(dir.file("Defaults.Ini"));
  EXPECT_EQ(ini.readString("KVZ", "LANG", ""), "RO");
}

// The local lexicon of translation mode is opened with the options object and saved when it goes: a long text is
// whole in the next run. One that cannot be read stops nothing: it is kept beside, an empty one takes its place,
// and the user is told once where it went.
TEST_F(Options, TranslationMarkerOpensAndSavesTheLocalLexicon) {
  dir.write("Defaults.Ini", "[KVZ]\nLANG=EN\n");
  dir.write("Traducere.dat", "");
  const std::string longText = std::string(4990, 'x') + "sfarsit";
  {
    TOptObj o;
    ASSERT_NE(g_LocalLexicon, nullptr);
    g_LocalLexicon->Write("Salvare", "Save");
    g_LocalLexicon->Write("Nota lunga", longText);
  }
  EXPECT_EQ(g_LocalLexicon, nullptr);
  const std::string file = MultilangFolder() + "LexiconLocal_EN.FDS";
  EXPECT_TRUE(pf::rtl::fileExists(file));
  {
    TOptObj o;
    ASSERT_NE(g_LocalLexicon, nullptr);
    EXPECT_EQ(g_LocalLexicon->Find("Nota lunga", "?"), longText);
    EXPECT_EQ(g_LocalLexicon->Find("Salvare", "?"), "Save");
  }

  dir.write("Multilang/LexiconLocal_EN.FDS", "deteriorat");
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  g_InteractiveUI = true;
  {
    TOptObj o;
    ASSERT_NE(g_LocalLexicon, nullptr);
    EXPECT_EQ(g_LocalLexicon->Count(), 0);
    FixProgramLanguage();
    TellUnreadableLocalLexicon();
    g_LocalLexicon->Write("Iesire", "Exit");
  }
  g_InteractiveUI = false;
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].rfind("Lexiconul local " + file + " nu se poate citi: ", 0), 0u) << host.shown[0];
  EXPECT_NE(host.shown[0].find("L-am pastrat ca " + file + ".damaged;"), std::string::npos) << host.shown[0];
  EXPECT_EQ(dir.read("Multilang/LexiconLocal_EN.FDS.damaged"), "deteriorat");
  TKalvLexicon kept("", "LexiconLocal_EN", false, false);
  EXPECT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept.Find("Iesire", "?"), "Exit");
}

TEST_F(Options, DefaultsAndPlacementsWithoutAFile) {
  TOptObj o;
  o.Initializare("ANA", ".dat");
  EXPECT_TRUE(o.InitializareOk);
  EXPECT_EQ(g_StackWidth, 600);
  EXPECT_EQ(g_StackLeft, (1920 - 600) / 2);
  EXPECT_EQ(g_StackTop, 1080 - 200);
  EXPECT_EQ(g_TimeFormLeft, (1920 - 300) / 2);
  EXPECT_TRUE(g_StackBeep);
  EXPECT_EQ(o.VerListaF, -1);
  EXPECT_EQ(o.BtnSenderTags[21], -1);
  for (const auto& s : o.vectRecentActionD) EXPECT_EQ(s, "?");
}

TEST_F(Options, HolderLeftFollowsTheWidthJustRead) {
  dir.write("KVOption.ini", "[ANA.dat]\nMsgHolderW=800\n");
  TOptObj o;
  o.Initializare("ANA", ".dat");
  EXPECT_EQ(g_StackLeft, 560);
}

TEST_F(Options, RecentActionsCompactAndSaveBack) {
  dir.write("KVOption.ini", "[ANA.dat]\nActionDate0=USRMENUSEP1\nActionDate1=Facturi\nShadows=1\nListaTag3=9\n");
  g_ModuleKind = mService;
  TOptObj o;
  o.Initializare("ANA", ".dat");
  EXPECT_EQ(o.vectRecentActionD[0], "Facturi");
  EXPECT_EQ(o.vectRecentActionD[1], "?");
  EXPECT_FALSE(o.Shadows);
  EXPECT_EQ(o.BtnSenderTags[3], 9);
  o.vectRecentActionD[1] = "";
  o.AutoDash = true;
  o.Salvare("ANA", "ignored");
  EXPECT_EQ(option("ANA.dat", "ActionDate0"), "Facturi");
  EXPECT_EQ(option("ANA.dat", "ActionDate1"), "Facturi");  // an empty slot keeps what the file holds
  EXPECT_EQ(option("ANA.dat", "DateSauListe"), "1");
  EXPECT_EQ(option("ANA.dat", "Shadows"), "0");
  EXPECT_EQ(option("ANA.dat", "ListaTag3"), "9");
}

TEST_F(Options, SaveBeforeInitialisationWritesNothing) {
  TOptObj o;
  o.Salvare("ANA", ".dat");
  EXPECT_FALSE(pf::rtl::fileExists(dir.file("KVOption.ini")));
}

}  // namespace
