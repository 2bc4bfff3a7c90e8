// A test program that calls nothing of the test harness, only links it, as many suites do: a modal form nobody
// answers, its caption empty and its name shown only by a label. The watch must fail the test, naming that text,
// and close the form so the program ends.
#include <gtest/gtest.h>

#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"

TEST(ModalWatchProbe, AModalFormNobodyAnswers) {
  pf::ui::Form form(nullptr);
  form.setBounds(10, 10, 300, 120);
  auto* band = new pf::ui::Label(&form);
  band->setParent(&form);
  band->setCaption("Confirmare stergere");
  EXPECT_EQ(form.showModal(), pf::ui::mrCancel);
}

int main(int argc, char** argv) {
  pf::ui::Application::initialize(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
