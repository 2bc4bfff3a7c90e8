/*
 * Runs the message dialogs, the input dialogs, the message stack window and the in-place
 * translation of a control with no user present. A test queues a handler for the next modal form
 * and only then makes the call that opens it; the handler looks at the form and sets the modal
 * result that ends the call. The settings these dialogs read are process-wide globals, so the
 * fixture sets them before a test and afterwards closes the stack window, drops the test's host
 * and view factory and resets persistence.
 */
#include <gtest/gtest.h>

#include "pf/rtl/encoding.h"
#include "pf/rtl/files.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvHolderForm.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslate.h"
#include "services/KalvTranslateControl.h"
#include "services/Texte.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "program_message_host.h"

namespace {

using namespace pf::ui;

std::string png(const std::string& name) { return kvz::testing::testOutputDir("services_messages") + "/" + name; }

class Windows : public ::testing::Test {
protected:
  // As a fixture member this outlives TearDown, so the folder object still exists while the stack
  // window is being closed.
  TempProgramFolder dir;
  void SetUp() override {
    InitGlobals();
    CreateTextModules();
    MessagesStart();
    g_InteractiveUI = true;
    // Automatic closing starts switched off; the auto-close test asks for it through
    // ShowAutoCloseMessage, not through this flag.
    g_MsgAutoClose = false;
    g_SettingsFolder = dir.path();
    InstallPlainMessageHost();
    InstallMsgHolderWindow();
  }
  void TearDown() override {
    // Close before pumping, so that messages left in the queue by the closing are handled while
    // this test's host and view factory are still installed.
    if (g_MsgHolder) CloseMsgHolder();
    test::pump();
    SetMsgHolderViewFactory({});
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    TKalvPersistenceConfig::Reset();
  }
};

// One row per dialog kind. The answer is both the modal result the handler sets and the value
// ShowKalvMessage must return, so the confirmation row goes in as 6 and must come back as 6.
TEST_F(Windows, MessageDialogInEachKind) {
  struct Case {
    TMsgDlgType kind;
    TMsgDlgButtons buttons;
    TMsgDlgBtn def;
    const char* text;
    const char* file;
    TMsgResult answer;
  } cases[] = {
      {mtWarning, mbOKOnly, mbOK, "Fisierul nu a fost gasit.#Verificati calea.", "message_warning.png", 1},
      {mtError, mbOKOnly, mbOK, "Nu ma pot conecta la server.##Verificati parola.", "message_error.png", 1},
      {mtInformation, mbOKOnly, mbOK, "Instalarea s-a terminat cu succes.", "message_information.png", 1},
      {mtConfirmation, mbYesNoCancel, mbYes, "Creez utilizatorii si rolul?<UNICcreareUNIC>", "message_confirmation.png",
       6},
      {mtCustom, mbYesNo, mbNo, "Un mesaj fara titlu implicit.", "message_custom.png", 7},
  };
  for (const auto& c : cases) {
    std::string shown;
    int visibleButtons = 0;
    // Capturing the loop's locals by reference works because the handler runs inside the
    // ShowKalvMessage call below, before the iteration ends.
    test::onNextModal([&](Form& f) {
      auto& form = dynamic_cast<TKalvPlainMessageForm&>(f);
      shown = form.Info->caption();
      // A visible button adds one to the sum, a hidden one adds zero.
      for (Button* b : {form.BtnOk, form.BtnRenunt, form.BtnDa, form.BtnNu}) visibleButtons += b->visible();
      auto bmp = test::renderToBitmap(form);
      EXPECT_TRUE(test::savePng(*bmp, png(c.file)));
      f.setModalResult(c.answer);
    });
    // Only the custom kind passes a title of its own; the others pass an empty one.
    EXPECT_EQ(ShowKalvMessage(c.text, c.kind == mtCustom ? "Titlu propriu" : "", c.kind, c.buttons, c.def, 0, false,
                              nullptr),
              c.answer);
    EXPECT_EQ(visibleButtons, c.buttons == mbYesNoCancel ? 3 : c.buttons == mbYesNo ? 2 : 1);
    // Only the confirmation text carries the UNIC marker. It belongs to the call and must be gone
    // from the caption the user reads.
    EXPECT_EQ(shown.find("UNIC"), std::string::npos);
    EXPECT_TRUE(pf::rtl::fileExists(png(c.file)));
  }
}

// The handler sets no modal result itself, so the 2 returned by the call can only come from the
// form's own timer handling. After the first tick the result must still be mrNone.
TEST_F(Windows, AutoCloseOnTheSecondTimerTick) {
  test::onNextModal([](Form& f) {
    test::fireTimer(f, 4);
    EXPECT_EQ(f.modalResult(), mrNone);
    test::fireTimer(f, 4);
  });
  EXPECT_EQ(ShowAutoCloseMessage("Se inchide singur", "", mtInformation, mbOKOnly, mbOK), 2);
}

TEST_F(Windows, MessageStackWindowShowsLinesAndCloses) {
  // Both flags are set before the window is made, and its BTrace button must then come up checked.
  g_StackDebug = true;
  g_StackSql = true;
  ShowMsgHolder();
  ASSERT_TRUE(g_MsgStackOpen);
  TMsgHolderForm* form = nullptr;
  // The window is looked up among the application's components by its type; if there were several,
  // the last one would be used.
  for (auto* c : Application::instance().componentList())
    if (auto* f = dynamic_cast<TMsgHolderForm*>(c)) form = f;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->BTrace->checked());
  TraceCompanyHeader("ACME SRL", "decembrie 2026");
  AddTraceLine("Instalare: ", "creez spatiile de tabele");
  TraceSql("CREATE USER kvz_app WITH PASSWORD 'Parola#Secreta1'");
  AddTraceLine("Instalare: ", "acord drepturile rolului");
  AddDeniedTraceLine("Drepturi: ", "acces respins la functia 1203");
  g_MsgHolder->AddLineK("KVZ_VERSIUNE");
  // The answer has to be queued before the message is shown, since the call returns only when the
  // modal form is closed.
  test::answerNextModal(mrOk);
  ShowKalvMessage("Instalarea s-a terminat.", "", mtInformation, mbOKOnly, mbOK, 0, false, nullptr);
  EXPECT_NE(form->MsgMemo->text().find("creez spatiile"), std::string::npos);
  // The SQL statement traced above contains a quoted password, which must not be readable in the
  // memo.
  EXPECT_EQ(form->MsgMemo->text().find("Parola#Secreta1"), std::string::npos);
  // The denied line is looked for in PMemo, the other lines in MsgMemo; of the lines added here,
  // only the denied one contains 1203.
  EXPECT_NE(form->PMemo->text().find("1203"), std::string::npos);
  // Among the traced lines only "acord drepturile rolului" contains this word; "Drepturi: " does
  // not match it. F4 in the search box must leave SelIndex above 0.
  form->Search->setText("drepturile");
  form->Search->setFocus();
  test::key(*form->Search, VK_F4);
  EXPECT_GT(g_MsgHolder->SelIndex, 0);
  // At its default size the whole toolbar shows, its last button included.
  EXPECT_LE(form->Panel1->width() + form->oBtCancel->left() + form->oBtCancel->width(), form->PStart->clientWidth())
      << form->width() << " " << form->Panel1->width() << " " << form->oBtCancel->left();
  form->setHeight(300);
  auto bmp = test::renderToBitmap(*form);
  EXPECT_TRUE(test::savePng(*bmp, png("message_stack.png")));
  form->AutoSalvare->setChecked(true);
  EXPECT_TRUE(g_MsgHolder->AutoSalvare);
  form->oBtCancel->click();
  // The pump lets the close started by the click finish before the open flag and the saved file
  // are checked.
  test::pump();
  EXPECT_FALSE(g_MsgStackOpen);
  EXPECT_TRUE(pf::rtl::fileExists(g_LastStackFile));
}

// Three modal steps run inside one call. The dialog is confirmed with 0, which is below the
// minimum of 1, so a message appears; its handler notes the text and queues the last step, which
// enters 5 in the same edit. That lies within 1 to 10, so the call returns true with 5.
TEST_F(Windows, IntegerDialogRepeatsUntilTheNumberIsWithinBounds) {
  std::string error;
  test::onNextModal([&](Form& dlg) {
    Edit* edit = nullptr;
    // the content panel belongs to the caller, not to the dialog: look through the controls
    std::function<void(WinControl*)> walk = [&](WinControl* w) {
      for (Control* c : w->controlList()) {
        if (c->name() == "MsgEdit") edit = dynamic_cast<Edit*>(c);
        if (auto* ww = dynamic_cast<WinControl*>(c)) walk(ww);
      }
    };
    walk(&dlg);
    ASSERT_NE(edit, nullptr);
    edit->setText("0");
    // The edit pointer is captured by value, because the handler that declares it has already
    // returned when this one runs.
    test::onNextModal([&, edit](Form& msg) {
      error = dynamic_cast<TKalvPlainMessageForm&>(msg).CurrentMess;
      msg.setModalResult(mrOk);
      test::onNextModal([edit](Form& again) {
        edit->setText("5");
        again.setModalResult(mrOk);
      });
    });
    auto bmp = test::renderToBitmap(dlg);
    test::savePng(*bmp, png("input_integer.png"));
    dlg.setModalResult(mrOk);
  });
  std::int32_t value = 3;
  EXPECT_TRUE(InputIntegerDlg("Numar", "Cate copii:", value, 1, 10));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(error, "Valoare eronata  !");
}

TEST_F(Windows, TextDialogCarriesMimeAndMasksPasswords) {
  std::string shownText;
  char32_t mask = 0;
  test::onNextModal([&](Form& dlg) {
    std::function<void(WinControl*)> walk = [&](WinControl* w) {
      for (Control* c : w->controlList()) {
        if (auto* e = dynamic_cast<Edit*>(c)) {
          shownText = e->text();
          mask = e->passwordChar();
          e->setText("nou");
        }
        if (auto* ww = dynamic_cast<WinControl*>(c)) walk(ww);
      }
    };
    walk(&dlg);
    dlg.setModalResult(mrOk);
  });
  // The value goes in and comes out as base64, while the edit shows the plain text: "vechi" is
  // displayed and "nou" is encoded again on OK.
  std::string value = pf::rtl::base64Encode("vechi");
  EXPECT_TRUE(InputTextDlg("Parola", "Parola:", value, true, true));
  EXPECT_EQ(shownText, "vechi");
  EXPECT_EQ(mask, U'*');
  EXPECT_EQ(value, pf::rtl::base64Encode("nou"));
  // On Cancel the call returns false and the value keeps the text accepted by the first dialog.
  test::answerNextModal(mrCancel);
  EXPECT_FALSE(InputTextDlg("Parola", "Parola:", value, false, false));
  EXPECT_EQ(value, pf::rtl::base64Encode("nou"));
}

TEST_F(Windows, RightClickTranslationOfAButtonCaptionAndHint) {
  g_Language = "EN";
  g_TranslationOn = true;
  Form form(&Application::instance());
  form.setName("FormE");
  auto* button = new Button(&form);
  button->setName("Btn1");
  button->setParent(&form);
  button->setCaption("Salvare");
  button->setHint("Salveaza datele");
  g_ObjectTranslationDialog = [](const std::string&, int, const std::string& ro, std::string& tr) {
    tr = "EN:" + ro;
    return true;
  };
  TranslateControl(button);
  g_ObjectTranslationDialog = nullptr;
  EXPECT_EQ(button->caption(), "EN:Salvare");
  EXPECT_EQ(button->hint(), "EN:Salveaza datele");
  TKalvPersistenceTrad::SetPersistencePath("FormE");
  // Any reader held so far is released first, so that the value is fetched through a newly
  // requested one. Property 2 is the hint, and "x" would come back if nothing had been stored.
  TKalvPersistenceTrad::ReleaseReader();
  EXPECT_EQ(TKalvPersistenceTrad::GetReader()->ReadValue("Btn1", 2, "x"), "EN:Salveaza datele");
  TKalvPersistenceTrad::Reset();
}

}  // namespace
