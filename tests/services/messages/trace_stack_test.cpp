#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvPersistent.h"
#include "services/Texte.h"
#include "temp_program_folder.h"

namespace {

pf::rtl::DateTime fixedNow = pf::rtl::encodeDateTime(2026, 12, 13, 8, 40, 49, 0);

class TraceStack : public ::testing::Test {
protected:
  TempProgramFolder dir;
  std::vector<std::string> heard;
  void SetUp() override {
    InitGlobals();
    CreateTextModules();
    g_SettingsFolder = dir.path();
    g_StackDebug = g_StackSql = g_StackNoMsg = g_StackBeep = g_StackAutoSave = false;
    g_StackAlpha = 150;
    g_LastStackFile.clear();
    g_CronoStart = g_CronoLastStep = g_LastSqlTime = {};
    g_TraceClock = [] { return fixedNow; };
  }
  void TearDown() override {
    if (g_MsgHolder) CloseMsgHolder();
    g_TraceListener.reset();
    g_TraceClock = [] { return pf::rtl::now(); };
    TKalvPersistenceConfig::Reset();
  }
  void listen() {
    g_TraceListener = std::make_unique<TKalvTraceListener>();
    g_TraceListener->OnTraceMessage = [this](const std::string& s) { heard.push_back(s); };
  }
  std::vector<std::string> lines() { return g_MsgHolder->MsgMemo.toVector(); }
};

TEST_F(TraceStack, ClosedStackStillReachesListener) {
  listen();
  AddTraceLine("P:", "text");
  TraceSql("select 1");
  AddTraceLineForced("F:", "x");
  EXPECT_EQ(heard, (std::vector<std::string>{"P:text", "select 1"}));
  EXPECT_EQ(g_MsgHolder, nullptr);
}

TEST_F(TraceStack, DebugAndSqlSwitchesGateTheLines) {
  ShowMsgHolder();
  AddTraceLine("", "debug off");
  TraceSql("sql off");
  AddDeniedTraceLine("", "denied off");
  AddTraceLineForced("", "forced");
  EXPECT_EQ(lines(), std::vector<std::string>{"forced"});
  g_MsgHolder->BTrace = true;
  g_MsgHolder->SQL = true;
  AddTraceLine("> ", "debug on");
  TraceSql("select $1 from t");
  AddDeniedTraceLine("", "denied on");
  EXPECT_EQ(lines(), (std::vector<std::string>{"forced", "> debug on", "select $1 from t"}));
  EXPECT_EQ(g_MsgHolder->PMemo.toVector(), (std::vector<std::string>{"denied on", MacronRule(13)}));
  g_MsgHolder->SkipHolder = true;
  AddTraceLine("", "skipped");
  EXPECT_EQ(lines().size(), 3u);
}

TEST_F(TraceStack, PasswordsAreMaskedEverywhere) {
  listen();
  ShowMsgHolder();
  g_MsgHolder->BTrace = g_MsgHolder->SQL = g_MsgHolder->AutoSalvare = true;
  TraceSql("CREATE USER kvz WITH PASSWORD 'Secret#1'");
  AddTraceLine("", "ALTER USER app IDENTIFIED BY Secret2");
  for (const auto& l : heard) EXPECT_EQ(l.find("Secret"), std::string::npos) << l;
  for (const auto& l : lines()) EXPECT_EQ(l.find("Secret"), std::string::npos) << l;
  CloseMsgHolder();
  const std::string saved = pf::rtl::readFileString(g_LastStackFile);
  EXPECT_EQ(saved.find("Secret"), std::string::npos);
  EXPECT_NE(saved.find("CREATE USER kvz"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(g_LastStackFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TraceMarkup, StrippingTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%b&c~d", "abcd"}, {"x $3word", "x word"}, {"@1a@12b", "ab"}, {"^7z", "z"},
      {"end%", "end%"},     {"$9stay", "$9stay"},   {"@x", "@x"},      {"$", "$"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTraceMarkup(c.in), c.out) << c.in;
}

// Every caller of the trace routines and what it passes as Text. Paths, values, statements, messages and names are
// records: every character stays. Only a formatted caption of the program's own goes through AddTraceCaption and is
// traced as the user reads it, without its markup (the stripping table above).
TEST_F(TraceStack, EveryCallerKeepsItsTextWholeAndOnlyAFormattedCaptionLosesItsMarkup) {
  enum Route { Plain, Forced, Caption };
  struct Case {
    const char* caller;
    Route route;
    const char* prefix;
    const char* text;
    const char* line;  // what the stack holds
  };
  const Case cases[] = {
      {"KalvTranslate: store unreadable at save", Plain, " Store unreadable at save, left in place: ",
       "/srv/pg&ro/%1.xml", " Store unreadable at save, left in place: /srv/pg&ro/%1.xml"},
      {"KalvTranslate: writer cannot read", Plain, " Writer: cannot read /a&b: ", "bad ~ $1", " Writer: cannot read /a&b: bad ~ $1"},
      {"KalvTranslate: reader destroyed", Plain, "DESTROY reader ", "/srv/pg&ro", "DESTROY reader /srv/pg&ro"},
      {"KalvTranslate: reader file name", Plain, " Reader: SetFilename ", "/srv/50%/x", " Reader: SetFilename /srv/50%/x"},
      {"KalvTranslate: reader cannot read", Plain, " Reader: cannot read /a: ", "line @12", " Reader: cannot read /a: line @12"},
      {"KalvTranslate: GetReader / GetWriter", Plain, " TKalvPersistenceTrad.GetReader ", "",
       " TKalvPersistenceTrad.GetReader "},
      {"OptiuniVizualizare: local lexicon unreadable", Plain, " Local lexicon unreadable, left in place: ",
       "/h/&x", " Local lexicon unreadable, left in place: /h/&x"},
      {"KalvHolder: ReportFailure without a user", Plain, "", "Nu se poate salva /srv/pg&ro/a~1.txt",
       "Nu se poate salva /srv/pg&ro/a~1.txt"},
      {"KalvPersistent: damaged settings file", Plain, " Damaged settings file kept as /s&t.damaged: ", "^7",
       " Damaged settings file kept as /s&t.damaged: ^7"},
      {"KalvPersistent: reader file name", Plain, " Reader: SetFilename ", "/x$2y", " Reader: SetFilename /x$2y"},
      {"installer: Trace (statements, paths, server messages)", Plain, " ",
       "SELECT '50%' || '&' || $1 FROM t@12", " SELECT '50%' || '&' || $1 FROM t@12"},
      {"installer FileUtils: interrupted", Plain, "", "Intrerupt de utilizator", "Intrerupt de utilizator"},
      {"installer: tablespace path", Plain, "DB tablespace path = ", "/u01/&db%/", "DB tablespace path = /u01/&db%/"},
      {"KalvWindows: MakeMenuTree count", Plain, "MakeMenuTree Out:", "12", "MakeMenuTree Out:12"},
      {"WriteBack: value changed on the server", Forced, "ErrValue: T.F", ": [a&b] <> [50%]",
       "ErrValue: T.F: [a&b] <> [50%]"},
      {"data layer DataTraceLine (server errors, statements)", Plain, "Eroare SERVER  ", "x ~ $3 @1",
       "Eroare SERVER  x ~ $3 @1"},
      {"MasterDetail: debug dump line", Forced, "NUME=R&D %", "", "NUME=R&D %"},
      {"DialogForms: SetCodCustom failure", Plain, "PKG_CUSTOMFORM.SetCodCustom: ", "ERROR: $1 & %",
       "PKG_CUSTOMFORM.SetCodCustom: ERROR: $1 & %"},
      {"SearchBaseForm: start code, setting name", Plain, "Unreadable setting ignored: ", "F&x.~w",
       "Unreadable setting ignored: F&x.~w"},
      {"SearchFormExt: view and settings names", Plain, "View name: ", "M.V&1", "View name: M.V&1"},
      {"SearchFormExt: edit typed", Plain, "==edit:", "DEN:R&D 100%", "==edit:DEN:R&D 100%"},
      {"SearchFormExt: SenseTask shown", Plain, "SenseTask: ", "q=a&b%20c", "SenseTask: q=a&b%20c"},
      {"SearchFormExt: count label (formatted caption)", Caption, "##", "@1Toate &inregistrarile: @1212",
       "##Toate inregistrarile: 12"},
      {"KalvDBActives: edit and combo text", Plain, "--combo-DEN:", "R&D ~ 5%", "--combo-DEN:R&D ~ 5%"},
      {"AlphaKeysForm: heights", Plain, "PBuffer.Height ", "40", "PBuffer.Height 40"},
      {"GridsFilter: filter condition", Plain, "08 40:49:000 Start filtrare ", "DEN LIKE '%&%'",
       "08 40:49:000 Start filtrare DEN LIKE '%&%'"},
      {"ToolTip: HideClock", Plain, "HideClock -", " Elapsed time=00:01:500", "HideClock - Elapsed time=00:01:500"},
  };
  ShowMsgHolder();
  g_MsgHolder->BTrace = true;
  for (const Case& c : cases) {
    if (c.route == Plain) AddTraceLine(c.prefix, c.text);
    if (c.route == Forced) AddTraceLineForced(c.prefix, c.text);
    if (c.route == Caption) AddTraceCaption(c.prefix, c.text);
    EXPECT_EQ(lines().back(), c.line) << c.caller;
  }
}

TEST_F(TraceStack, StopwatchAndSqlTimeLines) {
  g_StackDebug = true;
  g_StackSql = true;
  ShowMsgHolder();
  g_MsgHolder->SQL = true;
  TraceCronoStep("Pas", "unu");
  EXPECT_EQ(lines().back(), "Start CRONO: 08 40:49:000->Pas unu");
  g_TraceClock = [] { return pf::rtl::incMilliSecond(fixedNow, 1500); };
  TraceCronoStep("Pas", "doi");
  EXPECT_EQ(lines().back(), "__ Total=00:01:500(Last step=00:01:500)->Pas doi");
  TraceCronoStart("Nou");
  const auto l = lines();
  EXPECT_EQ(l[l.size() - 2], " Total=00:01:500->Stop prev CRONO");
  EXPECT_EQ(l.back(), "Start CRONO: 08 40:50:500->Nou");
  TraceSql("select 1");
  g_TraceClock = [] { return pf::rtl::incMilliSecond(fixedNow, 1750); };
  TraceSqlTime("gata");
  EXPECT_EQ(lines()[lines().size() - 2], "TIME=00:00:250 gata");
  EXPECT_EQ(lines().back(), MacronRule(30));
}

TEST_F(TraceStack, CompanyHeaderOnceBetweenTraceLines) {
  ShowMsgHolder();
  g_MsgHolder->BTrace = true;
  TraceCompanyHeader("ACME", "decembrie 2026");
  TraceCompanyHeader("ACME", "decembrie 2026");
  EXPECT_EQ(lines(), (std::vector<std::string>{"Firma: ACME, decembrie 2026", MacronRule(44)}));
  AddTraceLine("", "linie");
  TraceCompanyHeader("", "");
  EXPECT_EQ(lines().size(), 5u);
  EXPECT_EQ(lines()[3], "Administrare Vendrasol");
}

TEST_F(TraceStack, MessageLogLines) {
  ShowMsgHolder();
  LogMessageToStack("Titlu", "unu\r\r\rdoi");
  EXPECT_EQ(lines(), (std::vector<std::string>{MacronRule(23), "13.12.2026 08:40:49", "Titlu", "unu", "", "doi"}));
}

TEST_F(TraceStack, AutoSaveNamesAndReload) {
  ShowMsgHolder();
  EXPECT_EQ(g_MsgHolder->PDate, "13.12.2026 08:40:49");
  g_MsgHolder->AutoSalvare = true;
  g_MsgHolder->AddLine("linia 1");
  g_MsgHolder->AddLineP("refuz");
  CloseMsgHolder();
  EXPECT_EQ(g_LastStackFile, pf::os::dataDir() + "Mesaje/M13122026_08_40_49.txt");
  EXPECT_TRUE(pf::rtl::fileExists(g_LastStackFile));
  EXPECT_FALSE(pf::rtl::fileExists(g_LastStackFile + "K"));
  EXPECT_TRUE(pf::rtl::fileExists(g_LastStackFile + "P"));
  EXPECT_TRUE(g_StackAutoSave);
  EXPECT_FALSE(g_MsgStackOpen);
  ReloadMsgHolder();
  ASSERT_TRUE(g_MsgStackOpen);
  EXPECT_EQ(lines(), std::vector<std::string>{"linia 1"});
  EXPECT_EQ(g_MsgHolder->PMemo.count(), 2);
}

TEST_F(TraceStack, LayoutPersistedAndDamagedValuesIgnored) {
  ShowMsgHolder();
  g_MsgHolder->Width = 777;
  g_MsgHolder->Height = 50;  // below the least height
  g_MsgHolder->Panel4Width = 222;
  CloseMsgHolder();
  ShowMsgHolder();
  EXPECT_EQ(g_MsgHolder->Width, 777);
  EXPECT_EQ(g_MsgHolder->Height, 100);
  EXPECT_EQ(g_MsgHolder->Panel4Width, 222);
  CloseMsgHolder();

  TKalvPersistenceConfig::SetPersistencePath(g_SettingsFolder + "stiva");
  TKalvPersistenceConfig::GetWriter()->WriteProperty("Form@stiva", "MsgHolder_Width", "wide");
  TKalvPersistenceConfig::GetWriter()->Flush();
  TKalvPersistenceConfig::ReleaseWriter();
  ShowMsgHolder();
  EXPECT_TRUE(g_MsgStackOpen);
  EXPECT_EQ(g_MsgHolder->Width, 777);  // the remembered width stays
}

// Without a settings folder the layout goes to the working folder; when it cannot be saved there the line that
// says so names it whole.
TEST_F(TraceStack, AnUnsavedLayoutIsNamedByItsWholePath) {
  g_SettingsFolder.clear();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directory(dir.file("stiva"));  // a folder where the layout file would go
  ShowMsgHolder();
  ::testing::internal::CaptureStderr();
  CloseMsgHolder();
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::filesystem::current_path(before);
  EXPECT_NE(said.find("Nesalvat " + dir.file("stiva") + ": "), std::string::npos) << said;
}

TEST_F(TraceStack, FindAndFindAgain) {
  ShowMsgHolder();
  g_MsgHolder->AddLine("alfa BETA");
  g_MsgHolder->AddLine("gama beta");
  g_MsgHolder->Find("beta");
  EXPECT_EQ(g_MsgHolder->SelIndex, 6 + 4);
  g_MsgHolder->FindNext("");
  EXPECT_EQ(g_MsgHolder->SelIndex, 17);  // "alfa BETA\r\ngama beta": second at 17
  g_MsgHolder->MsgMemo.clear();
  g_MsgHolder->AddLine("x" + std::string(300, '.') + "x");
  g_MsgHolder->Find("x");
  const int after = g_MsgHolder->SelIndex;
  g_MsgHolder->FindNext("");
  EXPECT_EQ(g_MsgHolder->SelIndex, after);  // the second lies beyond 255 characters
}

TEST_F(TraceStack, ClearKeepsFilteredLines) {
  ShowMsgHolder();
  for (const char* l : {"Eroare la salvare", "ok", "alta EROARE"}) g_MsgHolder->AddLine(l);
  g_MsgHolder->AddLineP("p");
  g_MsgHolder->AddLineK("k");
  g_MsgHolder->Keep.setText("eroare");
  g_MsgHolder->Clear();
  EXPECT_EQ(lines(), (std::vector<std::string>{"Eroare la salvare", "alta EROARE"}));
  EXPECT_EQ(g_MsgHolder->PMemo.count(), 0);
  EXPECT_EQ(g_MsgHolder->KMemo.count(), 0);
  g_MsgHolder->Keep.clear();
  g_MsgHolder->Clear();
  EXPECT_TRUE(lines().empty());
}

TEST_F(TraceStack, TransparencyBoundsAndConstants) {
  ShowMsgHolder();
  EXPECT_EQ(g_MsgHolder->AlphaBlendValue, 150);
  for (int i = 0; i < 4; ++i) g_MsgHolder->MoreTransparent();
  EXPECT_EQ(g_MsgHolder->AlphaBlendValue, 50);
  for (int i = 0; i < 5; ++i) g_MsgHolder->LessTransparent();
  EXPECT_EQ(g_MsgHolder->AlphaBlendValue, 255);
  g_MsgHolder->AddLineK("CONST1");
  g_MsgHolder->AddLineK("CONST1");
  g_MsgHolder->AddLineK("FLAG:X");
  EXPECT_EQ(g_MsgHolder->KMemo.count(), 4);
  std::string got;
  g_OnDblClickKMemo = [&](const std::string& s) { got = s; };
  g_MsgHolder->KMemoDblClick();
  EXPECT_EQ(got, "CONST1");
  g_OnDblClickKMemo = nullptr;
}

}  // namespace
