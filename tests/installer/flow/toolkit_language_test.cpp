// The toolkit's own dialogs and controls that the framework opens speak the run's language. Run on a real display
// (tests/support/with-window-manager): the toolkit shows its dialogs only where a user can see them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "pf/ui/application.h"
#include "pf/ui/calendars.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "program_message_host.h"

namespace {

// The font dialog the user opens with a double click on an input dialog's message.
std::vector<std::string> FontDialogTexts() {
  std::vector<std::string> texts;
  bool opened = false;
  pf::ui::test::onNextModal([&](pf::ui::Form& F) {
    auto& dlg = dynamic_cast<TKalvMessageForm&>(F);
    ASSERT_NE(dlg.MsgPanel, nullptr);
    pf::ui::test::onNextToolkitDialog([&](const std::vector<std::string>& shown) {
      opened = true;
      texts = shown;
    });
    pf::ui::test::dblClick(*dlg.MsgPanel, {4, 4});
    pf::ui::test::pump(50);
    F.setModalResult(pf::ui::mrCancel);
  });
  std::int32_t value = 3;
  InputIntegerDlg("Numar", "Cate copii:", value, 1, 10);
  EXPECT_TRUE(opened) << "no font dialog";
  return texts;
}

// A calendar on a form, showing 15 December 2026.
std::vector<std::string> CalendarTexts() {
  std::unique_ptr<TKalvForm> form(new TKalvForm(nullptr));
  form->setBounds(40, 40, 300, 260);
  auto* calendar = new pf::ui::MonthCalendar(form.get());
  calendar->setParent(form.get());
  calendar->setDate(pf::rtl::encodeDate(2026, 12, 15));
  form->show();
  pf::ui::test::pump(50);
  return pf::ui::test::toolkitTexts(*calendar);
}

}  // namespace

// Text by text against the same dialog in English: no text the Romanian run shows is left in English ("OK" is the
// same word in both).
TEST(InstallerForms, ToolkitDialogsSpeakRomanianAfterTheStart) {
  ASSERT_EQ(g_Language, "RO");
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  struct Case {
    const char* what;
    std::vector<std::string> (*texts)();
  } cases[] = {{"font dialog", &FontDialogTexts}, {"calendar", &CalendarTexts}};
  for (const Case& c : cases) {
    const std::vector<std::string> romanian = c.texts();
    pf::ui::Application::instance().setToolkitLanguage("EN");
    const std::vector<std::string> english = c.texts();
    pf::ui::Application::instance().setToolkitLanguage("RO");
    ASSERT_FALSE(english.empty()) << c.what;
    ASSERT_EQ(romanian.size(), english.size()) << c.what;
    for (std::size_t i = 0; i < english.size(); ++i)
      if (english[i] != "OK") EXPECT_NE(romanian[i], english[i]) << c.what << ": left in English";
  }
}
