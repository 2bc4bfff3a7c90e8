// A framework test program, started as a program is, whose modal windows nobody answers: the program's own message
// box, whose text is its only name, and a title form whose caption shows only in its title band. The watch must fail
// each test naming what the window shows, and close it so the program ends.
#include <gtest/gtest.h>

#include "forms/KalvForms.h"
#include "framework_main.h"
#include "pf/ui/form.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"

TEST(ModalWatchFrameworkProbe, AMessageBoxNobodyAnswers) {
  g_InteractiveUI = true;
  ShowKalvMessage("Stergeti inregistrarea curenta?", "", mtConfirmation, mbYesNo, mbYes, 0);
}

TEST(ModalWatchFrameworkProbe, ATitleFormNobodyAnswers) {
  TKalvTitleForm form(nullptr);
  form.setBorderStyle(pf::ui::bsNone);
  form.setBounds(100, 100, 420, 260);
  form.setCaption("Schimbare parola");
  EXPECT_EQ(form.showModal(), pf::ui::mrCancel);
}

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
