#include <gtest/gtest.h>

#include <map>
#include <set>

#include "pf/rtl/stringlist.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "program_message_host.h"

namespace {

// A message form that records what the routine set and answers with a scripted result.
struct FakeForm : IKalvMessageForm {
  struct Log {
    std::string userName, mess, titlu;
    TMsgDlgType tip = mtCustom;
    bool activeLabel = false, checkVisible = false, checkEnabled = false, shown = false, targetSet = false;
    int helpContext = -99, minBaza = 0, infoW = 0, infoH = 0;
    std::map<TMsgDlgBtn, int> widths;
    std::set<TMsgDlgBtn> defaults, cancels;
    std::vector<int> timers;
    bool timerKilled = false, closed = false;
  };
  Log& log;
  TMsgResult answer;
  bool tick;
  std::function<void()> duringModal;
  int tag = 0;
  explicit FakeForm(Log& l, TMsgResult a, bool t) : log(l), answer(a), tick(t) {}
  void SetUserName(const std::string& n) override { log.userName = n; }
  void SetCurrentMess(const std::string& t) override { log.mess = t; }
  void SetTip(TMsgDlgType k) override { log.tip = k; }
  void SetUseActiveLabel(bool on) override { log.activeLabel = on; }
  void SetTarget(const pf::rtl::Rect&) override { log.targetSet = true; }
  void SetCheckNuMaiAfisa(bool v, bool e) override {
    log.checkVisible = v;
    log.checkEnabled = e;
  }
  bool CheckNuMaiAfisaChecked() const override { return tick; }
  pf::rtl::Size MeasureText(const std::string&, int maxWidth) override { return {maxWidth / 4, 30}; }
  void SetInfoSize(int w, int h) override {
    log.infoW = w;
    log.infoH = h;
  }
  void SetMinBaza(int w) override { log.minBaza = w; }
  void SetTitlu(const std::string& c) override { log.titlu = c; }
  void SetHelpContext(int c) override { log.helpContext = c; }
  bool HasButton(TMsgDlgBtn b) const override { return b == mbOK || b == mbCancel || b == mbYes || b == mbNo; }
  void ShowButton(TMsgDlgBtn b, int w, bool d) override {
    log.widths[b] = w;
    if (d) log.defaults.insert(b);
  }
  void SetButtonCancel(TMsgDlgBtn b, bool c) override {
    if (c)
      log.cancels.insert(b);
    else
      log.cancels.erase(b);
  }
  TMsgResult ShowModal() override {
    log.shown = true;
    if (duringModal) duringModal();
    return log.closed ? 2 : answer;
  }
  int Tag() const override { return tag; }
  void SetTag(int v) override { tag = v; }
  void SetTimer(int id, int ms) override {
    log.timers.push_back(id);
    log.timers.push_back(ms);
  }
  void KillTimer(int) override { log.timerKilled = true; }
  void Close() override { log.closed = true; }
};

struct FakeHost : IKalvMessageHost {
  FakeForm::Log log;
  TMsgResult answer = 1;
  bool tick = false;
  int created = 0, killWizard = 0, cursorRestored = 0;
  std::function<void()> duringModal;
  int active = 0;
  std::unique_ptr<IKalvMessageForm> CreateMessageForm() override {
    ++created;
    log = {};
    auto f = std::make_unique<FakeForm>(log, answer, tick);
    f->duringModal = duringModal;
    return f;
  }
  int ScreenWidth() override { return 1600; }
  void* ActiveForm() override { return &active; }
  void KillWizard(void*) override { ++killWizard; }
  int BeginArrowCursor() override { return 7; }
  void RestoreCursor(int saved) override {
    if (saved == 7) ++cursorRestored;
  }
};

class MessageRoutine : public ::testing::Test {
protected:
  FakeHost host;
  TempProgramFolder dir;  // the stack's layout file lands here, not in the build tree
  void SetUp() override {
    InitGlobals();
    CreateTextModules();
    g_SettingsFolder = dir.path();
    MessagesStart();
    g_InteractiveUI = true;
    g_MsgAutoClose = false;
    g_MsgAutoCloseTime = 100;
    g_MsgUnattended = false;
    SetKalvMessageHost(&host);
  }
  void TearDown() override {
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    MessagesEnd();
    if (g_MsgHolder) CloseMsgHolder();
    SetMsgHolderViewFactory({});
    g_SettingsFolder.clear();
  }
  TMsgResult show(const std::string& text, TMsgDlgButtons b = mbOKOnly, TMsgDlgBtn d = mbOK, int help = 0,
                  TMsgDlgType k = mtInformation) {
    return ShowKalvMessage(text, "", k, b, d, help, false, nullptr);
  }
};

TEST(MessageText, CleanUpTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"unu#doi", "unu\rdoi"},
      {"unu##doi", "unu\rdoi"},
      {"  a`b`c  ", "abc"},
      {"unu\rdoi#trei", "unu\rdoi#trei"},
      {"unu\r\ndoi", "unu\rdoi"},
      {"##text", "text"},
      {"text#", "text"},
      {"a#b#", "a\rb\r"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanMessageText(c.in), c.out) << c.in;
  // a server's cause shows as written: its "#", "##" and "`" are its own, the mark-up around it is still read
  EXPECT_EQ(CleanMessageText("Eroare in conditie!#" + AsWrittenInMessage("operator does not exist: integer ## integer") +
                             "#" + AsWrittenInMessage("`nr#7`\r\nx")),
            "Eroare in conditie!\roperator does not exist: integer ## integer\r`nr#7`\r\nx");
}

TEST(MessageText, SuppressionKeySection) {
  auto m = SplitSuppressionKey("Stergi inregistrarea?<UNICsterg-inregUNIC> Atentie");
  EXPECT_EQ(m.Display, "Stergi inregistrarea? Atentie");
  EXPECT_EQ(m.Key, "sterg-inreg");
  auto plain = SplitSuppressionKey("Simplu <UNIC fara sfarsit");
  EXPECT_EQ(plain.Display, "Simplu <UNIC fara sfarsit");
  EXPECT_EQ(plain.Key, plain.Display);
  auto longTail = SplitSuppressionKey("A<UNICkUNIC>" + std::string(400, 'x'));
  EXPECT_EQ(longTail.Display.size(), 1u + 255u);
}

TEST(MessageText, TechnicalDetailsShortened) {
  InitGlobals();
  g_PostgreSQL = true;
  EXPECT_EQ(ShortenTechnicalText("Eroare [PG][libpq] ERROR: duplicate key"), "PG Error");
  EXPECT_EQ(ShortenTechnicalText("Eroare simpla"), "Eroare simpla");
  g_PostgreSQL = false;
  EXPECT_EQ(ShortenTechnicalText("Oracle Error: ORA-00001: unique constraint violated"), "Oracle Error");
  EXPECT_EQ(ShortenTechnicalText("Nu pot salva. ORA-01400: cannot insert NULL"), "Nu pot salva. ");
  InitGlobals();
}

TEST_F(MessageRoutine, NonInteractiveShowsAndLogsNothing) {
  ShowMsgHolder();
  g_InteractiveUI = false;
  EXPECT_EQ(show("Mesaj"), 0);
  EXPECT_EQ(host.created, 0);
  EXPECT_EQ(g_MsgHolder->MsgMemo.count(), 0);
  g_InteractiveUI = true;
  EXPECT_EQ(show("   \r\n "), 0);
  EXPECT_EQ(g_MsgHolder->MsgMemo.count(), 0);
  EXPECT_EQ(host.created, 0);
}

TEST_F(MessageRoutine, FormGetsTextKindCaptionAndCheckBox) {
  host.answer = 1;
  EXPECT_EQ(ShowKalvMessage("unu#d`oi", "", mtWarning, mbOKOnly, mbOK, 7, true, nullptr), 1);
  EXPECT_TRUE(host.log.shown);
  EXPECT_EQ(host.log.mess, "unu\rdoi");
  EXPECT_EQ(host.log.titlu, "Atentie !");
  EXPECT_TRUE(host.log.checkVisible);
  EXPECT_EQ(host.log.helpContext, 7);
  EXPECT_TRUE(host.log.activeLabel);
  EXPECT_EQ(host.log.infoW, 1600 / 2 / 4 + 40);
  EXPECT_EQ(host.log.infoH, 30 + 40);
  EXPECT_EQ(host.cursorRestored, 1);

  ShowKalvMessage("x", "Titlu `cu` accent", mtError, mbOKOnly, mbOK, -1, false, nullptr);
  EXPECT_EQ(host.log.titlu, "Titlu cu accent");
  EXPECT_FALSE(host.log.checkVisible);
  EXPECT_EQ(host.log.helpContext, 0);
  ShowKalvMessage("x", "", mtInformation, mbOKOnly, mbOK, 1, false, nullptr);
  EXPECT_TRUE(host.log.checkVisible);
  EXPECT_EQ(host.log.helpContext, 0);
}

TEST_F(MessageRoutine, ButtonSetsDefaultsAndEscape) {
  struct Case {
    TMsgDlgButtons set;
    TMsgDlgBtn def;
    std::set<TMsgDlgBtn> shown;
    std::set<TMsgDlgBtn> escape;
    int minBaza;
  } cases[] = {
      {mbYesNoCancel, mbYes, {mbYes, mbNo, mbCancel}, {mbCancel}, 320},
      {mbYesNo, mbNo, {mbYes, mbNo}, {mbNo}, 0},
      {mbOKOnly, mbOK, {mbOK}, {mbOK}, 0},
      {MsgBtn(mbRetry), mbRetry, {}, {}, 0},
      {mbAbortRetryIgnore, mbRetry, {}, {}, 320},
  };
  for (const auto& c : cases) {
    show("Intrebare", c.set, c.def);
    std::set<TMsgDlgBtn> shown;
    for (auto [b, w] : host.log.widths) {
      shown.insert(b);
      EXPECT_EQ(w, 95);
    }
    EXPECT_EQ(shown, c.shown) << c.set;
    EXPECT_EQ(host.log.cancels, c.escape) << c.set;
    EXPECT_EQ(host.log.minBaza, c.minBaza) << c.set;
    if (!c.shown.empty()) {
      EXPECT_EQ(host.log.defaults, std::set<TMsgDlgBtn>{c.def});
    }
  }
}

TEST_F(MessageRoutine, TickedCheckBoxAnswersTheSameKeyWithoutForm) {
  host.answer = 6;
  host.tick = true;
  EXPECT_EQ(show("Continui?<UNICcheie1UNIC>", mbYesNo, mbYes), 6);
  EXPECT_EQ(host.log.mess, "Continui?");
  host.tick = false;
  host.answer = 7;
  EXPECT_EQ(show("Alt text<UNICcheie1UNIC>", mbYesNo, mbNo, 0, mtError), 6);
  EXPECT_FALSE(host.log.shown);
  EXPECT_EQ(host.killWizard, 0);  // a remembered error message does not end the wizard
  EXPECT_EQ(show("Alt text<UNICcheie2UNIC>", mbYesNo, mbNo), 7);
  EXPECT_TRUE(host.log.shown);
}

TEST_F(MessageRoutine, SuppressedMessagesAreStillLogged) {
  ShowMsgHolder();
  g_MsgHolder->BTrace = true;
  host.tick = true;
  show("Primul<UNICkUNIC>");
  host.tick = false;
  const int before = g_MsgHolder->MsgMemo.count();
  show("Primul<UNICkUNIC>");
  EXPECT_GT(g_MsgHolder->MsgMemo.count(), before);
  EXPECT_EQ(g_MsgHolder->MsgMemo[g_MsgHolder->MsgMemo.count() - 1], "Primul");
}

TEST_F(MessageRoutine, UnattendedAnswersFromTheSet) {
  g_MsgUnattended = true;
  EXPECT_EQ(show("a", mbOKCancel), 1);
  EXPECT_EQ(show("a", mbYesNo), 6);
  EXPECT_EQ(show("a", MsgBtn(mbRetry) | MsgBtn(mbCancel)), 4);
  EXPECT_EQ(show("a", MsgBtn(mbNo)), 2);
  EXPECT_EQ(host.created, 0);
  EXPECT_EQ(show("Integer overflow"), 1);
  g_MsgUnattended = false;
  EXPECT_EQ(show("Integer overflow"), 2);
  EXPECT_EQ(host.created, 0);
}

TEST_F(MessageRoutine, KillWizardOnlyForErrors) {
  show("e", mbOKOnly, mbOK, 0, mtError);
  EXPECT_EQ(host.killWizard, 1);
  show("w", mbOKOnly, mbOK, 0, mtWarning);
  EXPECT_EQ(host.killWizard, 1);
}

TEST_F(MessageRoutine, AutoCloseClosesOnSecondTickAndStaysOn) {
  int ticks = 0;
  host.duringModal = [&] {
    AutoCloseTick();
    ++ticks;
    EXPECT_FALSE(host.log.closed);
    AutoCloseTick();
    ++ticks;
  };
  EXPECT_EQ(ShowAutoCloseMessage("Gata", "", mtInformation, mbOKOnly, mbOK), 2);
  EXPECT_TRUE(host.log.closed);
  EXPECT_EQ(host.log.timers, (std::vector<int>{4, 500}));
  EXPECT_EQ(g_MsgAutoCloseTime, 100);
  EXPECT_TRUE(g_MsgAutoClose);
  EXPECT_EQ(g_AutoCloseForm, nullptr);

  host.duringModal = {};
  show("Altul");
  EXPECT_EQ(host.log.timers, (std::vector<int>{4, 10000}));
  show("Doua", mbYesNo, mbYes);
  EXPECT_TRUE(host.log.timers.empty());
}

TEST_F(MessageRoutine, QuietTestModeWithNoMsg) {
  ShowMsgHolder();
  g_MsgHolder->NoMsg = true;
  g_TestMode = true;
  EXPECT_EQ(show("Info"), 0);
  EXPECT_FALSE(host.log.shown);
  EXPECT_EQ(show("Intrebare", mbYesNo, mbYes), 1);
  EXPECT_TRUE(host.log.shown);
  g_TestMode = false;
}

TEST_F(MessageRoutine, FailureInsideFormRestoresState) {
  g_MsgAutoClose = true;
  host.duringModal = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(show("x"), std::runtime_error);
  EXPECT_EQ(g_AutoCloseForm, nullptr);
  EXPECT_TRUE(host.log.timerKilled);
  EXPECT_EQ(host.cursorRestored, 1);
}

TEST_F(MessageRoutine, ButtonCaptionsFromTheTextModule) {
  EXPECT_EQ(MsgButtonCaption(mbYes), "&Da");
  EXPECT_EQ(MsgButtonCaption(mbCancel), "&Renunt");
  EXPECT_EQ(MsgButtonCaption(mbNoToAll), "Toate=NU");
  EXPECT_EQ(g_MsgKindCaptions[mtError], "Eroare !");
  EXPECT_EQ(g_MsgKindCaptions[mtCustom], "");
}

}  // namespace
