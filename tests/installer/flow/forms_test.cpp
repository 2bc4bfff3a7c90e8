// The password dialog's rules, the login's checks, the start-up settings and the pictures of the three forms.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "kvz_build_paths.h"
#include "answering_message_host.h"
#include "dialogs/KalvProgres.h"
#include "forms/KalvMessage.h"
#include "installer/InitInstall.h"
#include "installer/LoginInstallFrm.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "services/OptiuniVizualizare.h"
#include "installer/MainInstallFrm.h"
#include "installer/PasswConfirmFrm.h"
#include "installer/ZederiLoad.h"
#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"
#include "program_message_host.h"

namespace fs = std::filesystem;

namespace {

using kvz::testing::TextContrast;


// Every message answered OK, recorded with its caption.
kvz::testing::AnsweringMessageHost MakeTextHost() {
  kvz::testing::AnsweringMessageHost h;
  h.answerYes = false;
  // The caption is recorded in front of the message, which is why the expected texts of the tests
  // begin with "Eroare ! ".
  h.withCaptions = true;
  return h;
}
// One host serves the whole process, and g_Texts is a reference to its list. The list grows with
// every recorded message, so a test clears it before the step whose messages it compares.
kvz::testing::AnsweringMessageHost g_TextHost = MakeTextHost();
std::vector<std::string>& g_Texts = g_TextHost.shown;

// Gives a test its own folder as both program and data folder, so the settings, markers and
// options it writes stay apart, and swaps in the recording message host. Program globals such as
// g_PostgreSQL and FrmMainInstall aren't reset here: a test sets those it depends on and must not
// leave a pointer to a form it has destroyed.
struct InstallerForms : ::testing::Test {
  void SetUp() override {
    CreateTextModules();
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests of one process share the name one after another, which works because TearDown removes
    // the folder.
    Dir = fs::temp_directory_path() / ("kvz-instforms-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    SetKalvMessageHost(&H);
    g_Texts.clear();
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // OK pressed with the password typed twice: whether the dialog would close.
  static bool Ok(TFrmPasswConfirm& D, const std::string& P1, const std::string& P2) {
    D.oEdPass1->setText(P1);
    D.oEdPass2->setText(P2);
    // One dialog is used for many attempts. Without this reset the mrOk of an earlier accepted
    // password would make a later refusal look accepted.
    D.setModalResult(pf::ui::mrNone);
    D.oBtOkClick(&D);
    return D.modalResult() == pf::ui::mrOk;
  }
  fs::path Dir;
  kvz::testing::AnsweringMessageHost& H = g_TextHost;
};

// Each refused row must give exactly one message, that of the first check it fails. Thirty-one
// times "a" breaks the complexity rule as well, yet only the length is named. The show handler is
// called by hand because the dialog itself isn't shown.
TEST_F(InstallerForms, PasswordChecksInOrder) {
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  D.KalvTitleFormShow(&D);
  struct Case {
    std::string p1, p2, message;
    bool accepted;
  };
  // The last row is the upper limit: "ABcd12#$" has 8 characters and 22 more make 30, while the
  // row of 31 is refused. The bytes C8 99 are one letter in UTF-8, outside the characters a
  // password may have.
  const std::vector<Case> cases = {
      {"", "", "Introdu parola", false},
      {"Ab12#$cd", "", "Confirma parola", false},
      {"Ab12#$cd", "Ab12#$ce", "Reintrodu parola", false},
      {std::string(31, 'a'), std::string(31, 'a'), "Maxim 30 caractere", false},
      {"Ab12 #$cd", "Ab12 #$cd", "Parola contine caractere invalide", false},
      {"AB12#$cd\xC8\x99", "AB12#$cd\xC8\x99", "Parola contine caractere invalide", false},
      {"#Ab12$cdE", "#Ab12$cdE", "Primul caracter trebuie sa fie o litera", false},
      {"AB12#$cd", "AB12#$cd", "", true},      // two of each is the shortest complex password
      {"1AB2#$cd", "1AB2#$cd", "", true},      // a digit may come first
      {"ABcd12#$" + std::string(22, 'x'), "ABcd12#$" + std::string(22, 'x'), "", true},  // exactly 30
  };
  for (const Case& c : cases) {
    g_Texts.clear();
    EXPECT_EQ(Ok(D, c.p1, c.p2), c.accepted) << c.p1;
    // The started program captions an error with the kind's own title.
    EXPECT_EQ(g_Texts, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Eroare ! " + c.message})
        << c.p1;
  }
  // The dialog hands out the password of the last accepted attempt, here the last row of the
  // table.
  EXPECT_EQ(D.GetPasswword(), "ABcd12#$" + std::string(22, 'x'));
}

// The weak password passes the length and character checks and fails on complexity alone, which is
// the one refusal that repeated OKs can overcome. Ok() writes the same text into both fields at
// each call, so the count survives it only because an unchanged text is no edit.
TEST_F(InstallerForms, WeakPasswordAcceptedAtTheThirdOkAndEditingRestartsTheCount) {
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  D.KalvTitleFormShow(&D);
  const std::string weak = "abcdefgh";
  const std::string complexity = "Eroare ! Parola nu respecta criteriile de complexitate";
  EXPECT_FALSE(Ok(D, weak, weak));
  // setting the same text again is no edit; a change is
  D.oEdPass1->setText("abcdefgX");
  D.oEdPass1->setText(weak);
  EXPECT_FALSE(Ok(D, weak, weak));
  // This is the third OK since the dialog was made but the second since the edit. Had the edit not
  // restarted the count, it would be accepted here.
  EXPECT_FALSE(Ok(D, weak, weak));
  g_Texts.clear();
  // Setting the count directly pins the limit: with 2 refusals counted, the next OK is accepted.
  // The complexity message still appears once on that accepted attempt.
  D.TryCnt = 2;
  EXPECT_TRUE(Ok(D, weak, weak));
  EXPECT_EQ(g_Texts, std::vector<std::string>{complexity});
}

TEST_F(InstallerForms, PassOkMarkerAcceptsAWeakPasswordAtOnce) {
  // The temporary stream closes at the end of the statement, so an empty marker file is on disk
  // before the dialog is made. Its presence is enough; a single OK then accepts what needs three
  // without it, with no message, and the marker stays for the next time.
  std::ofstream(Dir / "PassOK.dat") << "";
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  D.KalvTitleFormShow(&D);
  EXPECT_TRUE(Ok(D, "abcdefgh", "abcdefgh"));
  EXPECT_TRUE(g_Texts.empty());
  EXPECT_TRUE(fs::exists(Dir / "PassOK.dat"));
}

TEST_F(InstallerForms, KeyFiltersOfTheFields) {
  TFrmPasswConfirm D(nullptr, nullptr, false, 2);
  struct Case {
    // A pointer to member lets one table drive the three key handlers, which share a signature.
    void (TFrmPasswConfirm::*filter)(pf::rtl::Component*, char32_t&);
    char32_t key;
    bool kept;
  };
  const Case cases[] = {
      {&TFrmPasswConfirm::PassKeyPress, U'a', true},  {&TFrmPasswConfirm::PassKeyPress, U'~', true},
      {&TFrmPasswConfirm::PassKeyPress, U' ', false}, {&TFrmPasswConfirm::PassKeyPress, U'!', false},
      {&TFrmPasswConfirm::PassKeyPress, 8, true},     {&TFrmPasswConfirm::UsernameKeyPress, U'7', true},
      {&TFrmPasswConfirm::UsernameKeyPress, U'_', false}, {&TFrmPasswConfirm::NumeKeyPress, U' ', true},
      {&TFrmPasswConfirm::NumeKeyPress, U'7', false}, {&TFrmPasswConfirm::NumeKeyPress, U'\u0219', false},
  };
  for (const Case& c : cases) {
    char32_t k = c.key;
    g_Texts.clear();
    (D.*c.filter)(&D, k);
    // A handler refuses a key by setting it to 0 through the reference, so a nonzero value
    // afterwards means the key was kept. Key 8 is the backspace, which has to pass or typed text
    // couldn't be corrected.
    EXPECT_EQ(k != 0, c.kept) << static_cast<unsigned>(c.key);
    if (!c.kept) {
      // An assertion rather than an expectation, since the next line reads the first element and
      // the list would be empty if no message came.
      ASSERT_EQ(g_Texts.size(), 1u);
      EXPECT_EQ(g_Texts[0].substr(0, 2), "[ ");
    }
  }
}

TEST_F(InstallerForms, ValidityDaysAndVisiblePanels) {
  TFrmPasswConfirm D(nullptr, nullptr, true, 1);
  // With a limit of 30 a negative request becomes the limit itself, 10 stays 10 and 45 is cut to
  // 30.
  D.ZileMax = 30;
  EXPECT_EQ(D.GetZileMax(-5), 30);
  EXPECT_EQ(D.GetZileMax(10), 10);
  EXPECT_EQ(D.GetZileMax(45), 30);
  // Zero stands for no limit: 45 stays 45, and a negative request, having no limit to fall back
  // on, becomes 0.
  D.ZileMax = 0;
  EXPECT_EQ(D.GetZileMax(45), 45);
  EXPECT_EQ(D.GetZileMax(-1), 0);
  D.KalvTitleFormShow(&D);
  EXPECT_TRUE(D.pOldPass->visible());
  EXPECT_TRUE(D.pUsername->visible());
  EXPECT_FALSE(D.pNume->visible());
  EXPECT_NE(D.Memo1->text().find("intre 8 si 30"), std::string::npos);
  EXPECT_NE(D.Memo1->text().find("2 litere mari, 2 litere mici, 2 cifre"), std::string::npos);
}

// The server is found in two steps: ServerName holds the name of another key, here S, whose value
// is host and port. The value is split at its first colon, so a:1:2 gives host a and port 1:2, and
// a missing or empty port becomes 5432. Without ServerName the read fails and the host is "?". An
// empty POSTGRES, or none, takes the Oracle side, with KalvDB2 as the database name unless
// OraDBName is given.
TEST_F(InstallerForms, DBParamsCases) {
  struct Case {
    std::string ini;
    bool ok, pg;
    std::string db, host, port;
  };
  const std::vector<Case> cases = {
      {"[DB]\nPOSTGRES=1\n[POSTGRESQL]\nServerName=S\nS=srv:6543\n", true, true, "postgres", "srv", "6543"},
      {"[DB]\nPOSTGRES=1\n[POSTGRESQL]\nDBName=kv\nServerName=S\nS=srv\n", true, true, "kv", "srv", "5432"},
      {"[DB]\nPOSTGRES=1\n[POSTGRESQL]\nServerName=S\nS=srv:\n", true, true, "postgres", "srv", "5432"},
      {"[DB]\nPOSTGRES=1\n[POSTGRESQL]\nServerName=S\nS=a:1:2\n", true, true, "postgres", "a", "1:2"},
      {"[DB]\nPOSTGRES=1\n[POSTGRESQL]\n", false, true, "postgres", "?", ""},
      {"[DB]\nPOSTGRES=0\n", true, false, "KalvDB2", "", ""},
      {"[DB]\nPOSTGRES=\n[ORACLE]\nOraDBName=ORCL\n", true, false, "ORCL", "", ""},
      {"", true, false, "KalvDB2", "", ""},
  };
  for (const Case& c : cases) {
    const std::string path = (Dir / "DBParams.ini").string();
    // The temporary stream truncates the file of the row before and closes it at the end of the
    // statement, so the whole text is on disk when it is read next.
    std::ofstream(path) << c.ini;
    EXPECT_EQ(ReadDBParams(path), c.ok) << c.ini;
    EXPECT_EQ(g_PostgreSQL, c.pg) << c.ini;
    EXPECT_EQ(g_DBName, c.db) << c.ini;
    EXPECT_EQ(g_ServerHost, c.host) << c.ini;
    // After a failed read the port isn't part of what is promised, so it isn't compared.
    if (c.ok) {
      EXPECT_EQ(g_ServerPort, c.port) << c.ini;
    }
  }
  std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nPOSTGRES=1\nAppUserPassword=Alta\n";
  ReadDBParams((Dir / "DBParams.ini").string());
  EXPECT_EQ(g_AppUserPassword, "Alta");
  // The second file leaves the password out, and the value read before must not linger: a read
  // sets a missing key back to its default. The result isn't checked, because these files name no
  // server and just the password, the problem text and the timeouts matter here.
  std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nPOSTGRES=1\n";
  ReadDBParams((Dir / "DBParams.ini").string());
  EXPECT_EQ(g_AppUserPassword, "KVZAPPUSER");
  EXPECT_EQ(g_DBParamsProblem, "");
  EXPECT_EQ(g_ConnectTimeout, 15);
  EXPECT_EQ(g_LockTimeout, 60);
  EXPECT_EQ(g_StatementTimeout, 3600);
}

// An unusable value is reported through g_DBParamsProblem, which is empty when the settings can be
// used. Only the section and key are looked for in it, so the rest of its wording may change. The
// rows without POSTGRES are judged by the Oracle rules, where a password of 31 characters is
// already too long.
TEST_F(InstallerForms, UnusableSettingsAreRefusedByTheirKey) {
  const std::string path = (Dir / "DBParams.ini").string();
  struct Case {
    std::string ini;
    std::string problem;  // empty: usable
  } cases[] = {
      // Oracle writes the password between double quotes
      {"[DB]\nAppUserPassword=x\" IDENTIFIED BY y\n", "[DB] AppUserPassword"},
      {"[DB]\nAppUserPassword=" + std::string(31, 'a') + "\n", "[DB] AppUserPassword"},
      {"[DB]\nAppUserPassword=Parola1\n", ""},
      // PostgreSQL receives a verifier: any text will do
      {"[DB]\nPOSTGRES=1\nAppUserPassword=x'; DROP ROLE y; --\n[POSTGRESQL]\nServerName=S\nS=h\n", ""},
      {"[DB]\nLockTimeout=1m\n", "[DB] LockTimeout"},
      {"[DB]\nStatementTimeout=-5\n", "[DB] StatementTimeout"},
      {"[DB]\nConnectTimeout=30\n", ""},
      // anything but 1, 0 or nothing is a typing error, never quietly the Oracle road
      {"[DB]\nPOSTGRES=yes\n", "[DB] POSTGRES"},
      {"[DB]\nPOSTGRES=true\n", "[DB] POSTGRES"},
      {"[DB]\nPOSTGRES=01\n", "[DB] POSTGRES"},
      {"[DB]\nPOSTGRES=1   ; PostgreSQL\n", "[DB] POSTGRES"},
      {"[DB]\nPOSTGRES=0\n", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << c.ini;
    ReadDBParams(path);
    if (c.problem.empty()) {
      EXPECT_EQ(g_DBParamsProblem, "") << c.ini;
    } else {
      EXPECT_NE(g_DBParamsProblem.find(c.problem), std::string::npos) << c.ini << " -> " << g_DBParamsProblem;
    }
  }
  g_PostgreSQL = false;
}

// An Oracle login names the DBParams.ini key to set, or the data source or driver that cannot be found, and
// nothing else. The ODBC files are private and empty: no data source exists.
TEST_F(InstallerForms, OracleLoginSaysWhichOdbcSettingIsWrong) {
  // ODBCINI names a file, ODBCSYSINI the folder in which odbcinst.ini is looked up, so both files
  // lie in the test's folder. The variables hold for the whole process; they are removed at the
  // end, before TearDown deletes that folder.
  std::ofstream((Dir / "odbc.ini").string()) << "";
  std::ofstream((Dir / "odbcinst.ini").string()) << "";
  ::setenv("ODBCINI", (Dir / "odbc.ini").c_str(), 1);
  ::setenv("ODBCSYSINI", Dir.c_str(), 1);
  // The texts are compared whole, including the line break written as \n\r in that order.
  const std::string refused = "Conexiune refuzata !!! \n\r[FireDAC][Phys][Ora] ";
  const struct {
    std::string ini, shown;
  } cases[] = {
      {"[ORACLE]\nOraDBName=ORCL\n",
       refused + "No Oracle client is configured: set OdbcDSN (an ODBC data source) or OdbcDriver (an ODBC driver) "
                 "in section [ORACLE] of DBParams.ini"},
      {"[ORACLE]\nOraDBName=ORCL\nOdbcDSN=KALV_ORA\n",
       refused + "The ODBC data source \"KALV_ORA\" named by OdbcDSN in section [ORACLE] of DBParams.ini cannot be "
                 "used: Data source name not found and no default driver specified"},
      {"[ORACLE]\nOdbcDriver=Oracle 21 ODBC driver\n",
       refused + "The ODBC driver \"Oracle 21 ODBC driver\" named by OdbcDriver in section [ORACLE] of DBParams.ini "
                 "cannot be used: Can't open lib 'Oracle 21 ODBC driver' : file not found"},
  };
  for (const auto& c : cases) {
    std::ofstream((Dir / "DBParams.ini").string()) << "[DB]\nPOSTGRES=0\n" << c.ini;
    ASSERT_TRUE(ReadDBParams((Dir / "DBParams.ini").string()));
    std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
    // The test stands in for the start-up, which would set this global. It is cleared at the end
    // of the pass, before the unique_ptr frees the form, and the login, declared later, is
    // destroyed before the main form.
    FrmMainInstall = main.get();
    TFrmLoginInstall L(nullptr);
    L.oUsers->setText("SYSTEM");
    L.oPassw->setText("S3cret-Pass");
    g_Texts.clear();
    L.oOkClick(&L);
    // Comparing the whole list means that a second message, or the typed password showing up in
    // the text, would fail the row.
    EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! " + c.shown}) << c.ini;
    // A refused connection ends the login with mrCancel, unlike an empty field, which leaves
    // mrNone and the form open.
    EXPECT_EQ(L.modalResult(), pf::ui::mrCancel);
    FrmMainInstall = nullptr;
  }
  ::unsetenv("ODBCINI");
  ::unsetenv("ODBCSYSINI");
  g_PostgreSQL = true;
}

TEST_F(InstallerForms, MessageDialogsShowMarkupFormattedAndWrapLongTexts) {
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());  // the program's own message form instead of the recording host
  const std::string out = kvz::testing::testOutputDir("installer");
  std::string longText;
  // Twelve repeats of a 59-character sentence make 708 characters, far more than one line of the
  // message form can hold.
  for (int i = 0; i < 12; ++i) longText += "Conexiune refuzata de server pentru utilizatorul postgres. ";
  struct Case {
    std::string text;
    bool formatted;
    TMsgDlgType kind;
    const char* file;
  };
  const std::vector<Case> cases = {
      {"Total de plata: $5@9suma@0 de 125 lei pana la ~31.12", true, mtWarning, "message_markup.png"},
      {longText, false, mtError, "message_long.png"},
      {"Instalare terminata cu succes.", false, mtConfirmation, "message_confirmation.png"},
  };
  for (const Case& c : cases) {
    bool seen = false;
    // The callback runs inside ShowKalvMessage, while the form is open, so it has to be registered
    // first and must set a modal result to let that call return. The form is looked at in here
    // because afterwards it is no longer on show.
    pf::ui::test::onNextModal([&](pf::ui::Form& f) {
      auto& m = dynamic_cast<TMessageForm&>(f);
      seen = true;
      auto bmp = pf::ui::test::renderToBitmap(m);
      ASSERT_TRUE(bmp);
      EXPECT_TRUE(pf::ui::test::savePng(*bmp, out + c.file));
      if (c.formatted) {
        EXPECT_TRUE(m.ActiveMsgLabel->visible());
        EXPECT_FALSE(m.MsgLAbel->visible());
        const kvz::TKalv_MultiLine* t = m.ActiveMsgLabel->FormattedText();
        ASSERT_NE(t, nullptr);
        std::string drawn;
        // The words of all rows are joined without blanks, so the test sees what is drawn: the $
        // and @ marks must be gone from it and the number must still be there.
        for (int r = 0; r < t->Count(); ++r)
          for (int w = 0; w < t->GetRow(r)->Count(); ++w) drawn += t->GetRow(r)->GetWord(w)->Word;
        EXPECT_EQ(drawn.find('$'), std::string::npos) << drawn;
        EXPECT_EQ(drawn.find('@'), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("125"), std::string::npos) << drawn;
        EXPECT_FALSE(m.ActiveMsgLabel->BlinkingWords().empty());
      } else {
        // The text stays inside its panel: wrapped, not cut at the left.
        EXPECT_GE(m.MsgLAbel->left(), 0);
        EXPECT_LE(m.MsgLAbel->left() + m.MsgLAbel->width(), m.PMess->width());
        EXPECT_LE(m.width(), 1000);
      }
      // The OK caption reads on its dark face (the glyph sits on the left half).
      pf::ui::Control& ok = *m.BtnOk;
      EXPECT_GE(TextContrast(ok, pf::rtl::Rect(ok.width() / 2, 6, ok.width() - 6, ok.height() - 6)), 3.0) << c.file;
      f.setModalResult(pf::ui::mrOk);
    });
    ShowKalvMessage(c.text, "", c.kind, mbOKOnly, mbOK, 0, c.formatted, nullptr);
    // Without this check a message form that never opened would skip every expectation in the
    // callback and the row would pass.
    EXPECT_TRUE(seen) << c.file;
  }
  SetKalvMessageHost(&H);
}

// A comma needs digits on both sides, so "1," and ",5" are refused, as are blanks, exponents and
// numbers too large. On the way back 12.5 becomes "12,5", but a whole number gets no comma: 1.0 is
// written "1".
TEST_F(InstallerForms, HeaderNumbersUseTheDecimalComma) {
  EXPECT_DOUBLE_EQ(ParseDecimalComma("12,5"), 12.5);
  EXPECT_DOUBLE_EQ(ParseDecimalComma("3"), 3.0);
  for (const char* bad : {"12.5", "", "1,", ",5", "1 ", "x", "1e308", "12,5abc", "9999999999999999999999"})
    EXPECT_ANY_THROW(ParseDecimalComma(bad)) << bad;
  EXPECT_EQ(DecimalCommaText(12.5), "12,5");
  EXPECT_EQ(DecimalCommaText(1.0), "1");
}

// Return can reach the login through the focused button as well as through the form. One message
// per key press shows that a single attempt was made, whether the focus is on a field or on the OK
// button. The form must be shown, since a hidden control can't take the focus.
TEST_F(InstallerForms, ReturnRunsTheLoginOnceWhereverTheFocusIs) {
  g_PostgreSQL = true;
  std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
  FrmMainInstall = main.get();
  TFrmLoginInstall L(nullptr);
  L.show();
  pf::ui::test::pump();
  L.oUsers->setText("");  // the login stops at its first check: one message per attempt
  for (pf::ui::WinControl* focus : std::initializer_list<pf::ui::WinControl*>{L.oPassw, L.oUsers, L.oOk}) {
    g_Texts.clear();
    focus->setFocus();
    pf::ui::test::pump();
    // 13 is the code of the Return key.
    pf::ui::test::key(*focus, 13);
    pf::ui::test::pump();
    EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! Introdu utilizator !!!"}) << focus->name();
  }
  g_Texts.clear();
  pf::ui::test::click(*L.oOk, {5, 5});
  pf::ui::test::pump();
  EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! Introdu utilizator !!!"});
  L.hide();
  FrmMainInstall = nullptr;
}

TEST_F(InstallerForms, ARightPressOnTheLoginFormOpensItsTranslationOnlyInTranslationMode) {
  g_PostgreSQL = true;
  std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
  FrmMainInstall = main.get();
  for (bool marker : {true, false}) {
    // English, with or without the marker file beside the program.
    ScopedProgramLanguage english("EN", marker);
    // Made inside the loop, after the language object, so the form is built under the language and
    // marker of its pass and is destroyed before them.
    TFrmLoginInstall L(nullptr);
    L.show();
    pf::ui::test::pump();
    std::string opened;
    pf::ui::test::onNextModal([&](pf::ui::Form& f) {
      opened = f.className();
      f.setModalResult(pf::ui::mrCancel);
    });
    // The right press on the login button.
    const pf::rtl::Point p = pf::ui::test::centre(*L.oOk);
    pf::ui::test::press(*L.oOk, p, pf::ui::mbRight);
    pf::ui::test::release(*L.oOk, p, pf::ui::mbRight);
    pf::ui::test::pump();
    // In the pass without the marker nothing opens and the callback is still waiting. Left there,
    // it would answer the next modal form of a later test and write to a string that no longer
    // exists.
    pf::ui::test::clearModalScripts();
    if (marker)
      EXPECT_FALSE(opened.empty()) << "translation mode: the login form's translation opens";
    else
      EXPECT_TRUE(opened.empty()) << opened;
    L.hide();
  }
  FrmMainInstall = nullptr;
}

TEST_F(InstallerForms, ACancelledLoginKeepsTheOptionsUnsavedAndTheMainFormIsMaximised) {
  g_PostgreSQL = true;
  // Starting from null shows that the options found in the callback were made by
  // RunLoginAndMainLoop itself and not left by an earlier test.
  g_OptObj = nullptr;
  pf::ui::test::onNextModal([](pf::ui::Form& F) {
    // the process-wide options exist while the login is shown
    EXPECT_NE(g_OptObj, nullptr);
    F.setModalResult(pf::ui::mrCancel);
  });
  // The cancelled login makes the call return 0 without entering the main loop. By then the login
  // form is gone, but the main form, the message folder and the named connection have been set up,
  // which the checks below rely on.
  EXPECT_EQ(RunLoginAndMainLoop(pf::ui::Application::instance()), 0);
  EXPECT_EQ(FrmLoginInstall, nullptr);
  ASSERT_NE(g_OptObj, nullptr);  // not freed: nothing of the options is saved without a main loop
  EXPECT_FALSE(fs::exists(Dir / "Defaults.Ini"));
  EXPECT_TRUE(fs::is_directory(Dir / "Mesaje"));
  ASSERT_NE(FrmMainInstall, nullptr);
  EXPECT_EQ(FrmMainInstall->windowState(), pf::ui::wsMaximized);
  EXPECT_TRUE(FrmMainInstall->alphaBlend());
  EXPECT_EQ(g_InstallConnection->params().value("ApplicationName"), "KVInstaller");
  // The application must let go of the form before it is deleted, or it would keep a pointer to a
  // destroyed main form for the tests that follow.
  pf::ui::Application::instance().setMainForm(nullptr);
  delete FrmMainInstall;
  FrmMainInstall = nullptr;
  g_OptObj = nullptr;  // left to the process end, as the program does
}

// Reads the settings block out of the installer's own documentation and feeds it to ReadDBParams.
// A change to that block, to a key or to a default has to be made in both places, or this test
// fails.
TEST_F(InstallerForms, TheDocumentedSettingsBlockWorksAsWritten) {
  std::ifstream in(std::string(KVZ_SOURCE_DIR) + "/docs/INSTALLER.md");
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = doc.find("```ini\n[DB]\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its "ini" and line break is 7 characters long. Searching from start + 7
  // skips that fence and finds the closing one, and the same 7 is taken off the length below, so
  // the text written begins at [DB].
  const std::size_t end = doc.find("```", start + 7);
  ASSERT_NE(end, std::string::npos);
  const std::string path = (Dir / "DBParams.ini").string();
  std::ofstream(path) << doc.substr(start + 7, end - start - 7);
  ASSERT_TRUE(ReadDBParams(path));
  EXPECT_EQ(g_DBParamsProblem, "");
  EXPECT_TRUE(g_PostgreSQL);
  EXPECT_EQ(g_DBName, "postgres");
  EXPECT_EQ(g_ServerHost, "127.0.0.1");
  EXPECT_EQ(g_ServerPort, "5432");
  EXPECT_EQ(g_AppUserPassword, "KVZAPPUSER");
  EXPECT_EQ(g_ConnectTimeout, 15);
  EXPECT_EQ(g_LockTimeout, 60);
  EXPECT_EQ(g_StatementTimeout, 3600);
  EXPECT_EQ(g_MaxExtractMB, 4096);
  g_PostgreSQL = false;
}

TEST_F(InstallerForms, AShortPasswordIsRefusedAtEveryOk) {
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  D.show();
  pf::ui::test::pump();
  // The text is typed through key events into the focused field, so it passes the field's own key
  // filter, which setText would go round.
  for (kvz::TKalvActiveEdit* field : {D.oEdPass1, D.oEdPass2}) {
    field->setFocus();
    pf::ui::test::pump();
    pf::ui::test::typeText(*field, "abc1");
  }
  ASSERT_EQ(D.oEdPass2->text(), "abc1");
  // Four presses, one more than the three that let a merely weak password through: repeating OK
  // lifts the complexity rule but not the minimum of 8 characters. The dialog therefore has no
  // password to hand out afterwards.
  for (int i = 0; i < 4; ++i) {
    g_Texts.clear();
    D.setModalResult(pf::ui::mrNone);
    pf::ui::test::click(*D.oBtOk, pf::ui::test::centre(*D.oBtOk));
    pf::ui::test::pump();
    EXPECT_NE(D.modalResult(), pf::ui::mrOk) << i;
    EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! Minim 8 caractere"}) << i;
  }
  EXPECT_EQ(D.GetPasswword(), "");
  D.hide();
}

// Without a window manager the form raised last is the one on top: the message stack comes over the main window,
// the progress window and every box over the stack, also after a click in the stack raised it.
TEST_F(InstallerForms, TheProgressWindowAndBoxesStayAboveTheMessageStack) {
  g_PostgreSQL = true;
  // Created before the first form is shown, so that it sees every raise the comparisons depend on,
  // and declared before the main form, so that it outlives it.
  pf::ui::test::RaiseLog log;
  std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
  FrmMainInstall = main.get();
  main->show();
  pf::ui::test::pump();
  pf::ui::Form* stack = nullptr;
  // The message stack comes up with the main form and is found by its component name among the
  // open forms.
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (f->name() == "MsgHolder") stack = f;
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(log.topmostOf({stack, main.get()}), stack);
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
  pf::ui::test::pump();
  ASSERT_NE(g_ProgresForm, nullptr);
  const pf::ui::Form* progress = g_ProgresForm;
  EXPECT_EQ(log.topmostOf({stack, main.get(), progress}), progress);
  // The phase line of the data stage, in the program's words, with the number of tables.
  InitProgres(Ml6->mlIncarcareDateTabele.Text(), 0, 302, " ");
  // The count 302 given to InitProgres is put in brackets straight after the phase text.
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Incarcare date, tabele(302)");
  {
    auto bmp = pf::ui::test::renderToBitmap(*g_ProgresForm);
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("installer") + "progress_data_phase.png"));
  }
  // A click in the stack's text raises the stack; the next box still opens above it, and the progress window
  // comes back over it.
  pf::ui::test::click(*stack, {40, 60});
  pf::ui::test::pump();
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  // The box exists only while ShowKalvMessage runs, so the order is taken inside the callback. The
  // pointer kept here is compared with null alone afterwards, to show that the box did open.
  const pf::ui::Form* topDuringBox = nullptr;
  pf::ui::test::onNextModal([&](pf::ui::Form& box) {
    topDuringBox = log.topmostOf({stack, main.get(), progress, &box});
    EXPECT_EQ(topDuringBox, &box);
    box.close();
  });
  ShowKalvMessage("Test", "", mtInformation, mbOKOnly, mbOK);
  SetKalvMessageHost(&H);
  EXPECT_NE(topDuringBox, nullptr);
  pf::ui::test::pump();
  EXPECT_EQ(log.topmostOf({stack, main.get(), progress}), progress);
  StopProgres();
  // A double click in the stack's text copies it.
  AddTraceLineForced(" ", "linia de copiat");
  pf::ui::test::pump();
  auto* memo = dynamic_cast<pf::ui::Memo*>(stack->findComponent("MsgMemo"));
  ASSERT_NE(memo, nullptr);
  // Emptied first, so that the text found below can only come from the double click.
  pf::ui::clipboard().setAsText("");
  pf::ui::test::dblClick(*memo, {20, 10});
  pf::ui::test::pump();
  EXPECT_NE(pf::ui::clipboard().asText().find("linia de copiat"), std::string::npos) << pf::ui::clipboard().asText();
  // The message stack is closed by hand, as it isn't owned by a local variable of this test,
  // before the main form is destroyed at the end of the scope.
  CloseMsgHolder();
  FrmMainInstall = nullptr;
  g_PostgreSQL = false;
}

TEST_F(InstallerForms, PasswordLengthCountsCharactersNotBytes) {
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  // Counted in bytes, these 32 would be over the limit of 30 and give the length message. Counted
  // as 16 characters they pass that check and fail on the next one, the allowed characters.
  const std::string nonAscii = "ăăăăăăăăăăăăăăăă";  // 16 characters, 32 bytes
  D.oEdPass1->setText(nonAscii);
  D.oEdPass2->setText(nonAscii);
  g_Texts.clear();
  EXPECT_FALSE(D.ValidateInputs());
  EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! Parola contine caractere invalide"});
  const std::string long31(31, 'a');
  D.oEdPass1->setText(long31);
  D.oEdPass2->setText(long31);
  g_Texts.clear();
  EXPECT_FALSE(D.ValidateInputs());
  EXPECT_EQ(g_Texts, std::vector<std::string>{"Eroare ! Maxim 30 caractere"});
  EXPECT_EQ(PasswordLength(nonAscii), 16u);
  // PasswordCharsValid judges the characters alone: "Ab1#x" is valid though shorter than 8. The
  // double quote is refused, and an empty text isn't valid either.
  EXPECT_TRUE(PasswordCharsValid("Ab1#x"));
  EXPECT_FALSE(PasswordCharsValid("Ab\"1"));
  EXPECT_FALSE(PasswordCharsValid(""));
}

TEST_F(InstallerForms, LoginRefusesEmptyFieldsAndRendersTheThreeForms) {
  g_PostgreSQL = true;
  g_ServerAlias = "DEMO";
  std::unique_ptr<TFrmMainInstall> main(new TFrmMainInstall(nullptr));
  FrmMainInstall = main.get();
  TFrmLoginInstall L(nullptr);
  L.show();
  pf::ui::test::pump();
  EXPECT_EQ(L.oUsers->text(), "postgres");
  EXPECT_EQ(L.Server->caption(), "DEMO");
  EXPECT_TRUE(L.iPG->visible());
  EXPECT_FALSE(L.iOra->visible());
  // The login form comes up with postgres already filled in as the user, so it has to be emptied
  // to reach the first check. The list isn't cleared between the two attempts and must hold both
  // messages in order.
  L.oUsers->setText("");
  L.oOkClick(&L);
  L.oUsers->setText("postgres");
  L.oOkClick(&L);
  EXPECT_EQ(g_Texts, (std::vector<std::string>{"Eroare ! Introdu utilizator !!!", "Eroare ! Introdu parola !!!"}));
  EXPECT_EQ(L.modalResult(), pf::ui::mrNone);
  const std::string out = kvz::testing::testOutputDir("installer");
  auto save = [&](pf::ui::Control& c, const char* name) {
    auto bmp = pf::ui::test::renderToBitmap(c);
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(pf::ui::test::savePng(*bmp, out + name));
  };
  save(L, "login.png");
  // "DataBase Admin" whole, ending where the server name ends; both fields named.
  {
    // A bitmap of one pixel is enough here: nothing is drawn on it, its canvas just measures the
    // caption in the label's own font.
    pf::ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(L.DBA->font());
    EXPECT_GE(L.DBA->width(), probe.canvas().textWidth("DataBase Admin"));
    EXPECT_EQ(L.DBA->left() + L.DBA->width(), L.Server->left() + L.Server->width());
  }
  EXPECT_TRUE(L.LUtilizator->visible());
  EXPECT_TRUE(L.LParola1->visible());
  // The password label has to fit between the two fields: it starts at or below the bottom of the
  // user field and ends at or above the top of the password field.
  EXPECT_LE(L.LParola1->top() + L.LParola1->height(), L.oPassw->top());
  EXPECT_GE(L.LParola1->top(), L.oUsers->top() + L.oUsers->height());
  main->show();
  pf::ui::test::pump();
  EXPECT_FALSE(main->PchkConfigDB->visible());
  save(*main, "main.png");
  {
    // The caption half of the Start button (its picture sits on the left).
    pf::ui::Control& start = *main->oBtnInstall;
    EXPECT_GE(TextContrast(start, pf::rtl::Rect(start.width() / 2, 4, start.width() - 4, start.height() - 4)), 4.5);
  }
  TFrmPasswConfirm D(nullptr, nullptr, false, 0);
  D.show();
  pf::ui::test::pump();
  save(D, "password.png");
  // The title reads on its strip, and the rules fit their memo without scrolling.
  ASSERT_NE(D.TitleBar(), nullptr);
  {
    pf::ui::Control& strip = *D.TitleBar();
    EXPECT_GE(TextContrast(strip, pf::rtl::Rect(0, 0, strip.width() / 2, strip.height())), 3.0);
  }
  {
    pf::ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(D.Memo1->font());
    // DT_CALCRECT makes drawText draw nothing and instead set the rectangle to the size the
    // wrapped text needs. The width, the memo's inner width less 12, is given beforehand because
    // the wrapping depends on it; the height that results must fit the memo. DT_NOPREFIX measures
    // an ampersand as a character of its own.
    pf::rtl::Rect r(0, 0, D.Memo1->clientWidth() - 12, 0);
    probe.canvas().drawText(D.Memo1->text(), r, pf::ui::DT_CALCRECT | pf::ui::DT_WORDBREAK | pf::ui::DT_NOPREFIX);
    EXPECT_LE(r.height(), D.Memo1->clientHeight());
  }
  main->hide();
  FrmMainInstall = nullptr;
}

}  // namespace
