// The toolkit's own dialogs and controls that the framework opens speak the run's language. Run on a real display
// (tests/support/with-window-manager): the toolkit shows its dialogs only where a user can see them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/ChartPrintPrev.h"
#include "dialogs/PozaFrm.h"
#include "forms/KalvForms.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "pf/ui/application.h"
#include "pf/ui/calendars.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvMultiLangDlgForms.h"
#include "mainwindow/KalvWindows.h"
#include "program_message_host.h"
#include "real_input.h"
#include "toolkit_dialog_texts.h"

namespace {

// The texts of the toolkit dialog a click on button opens, read once they have settled (naming File, when given).
std::vector<std::string> DialogOfButton(pf::ui::Control& Button, const char* What, const std::string& File = {}) {
  std::vector<std::string> texts;
  bool opened = false;
  pf::ui::test::whenToolkitDialogShows([&] {
    opened = true;
    EXPECT_TRUE(kvz::testing::SettledDialogTexts(What, texts, File));
    pf::ui::test::cancelRunningToolkitDialog();
  });
  pf::ui::test::click(Button, pf::ui::test::centre(Button));
  EXPECT_TRUE(kvz::testing::WaitUntil(std::string("the ") + What + " opened by its button", [&] { return opened; }));
  pf::ui::test::forgetToolkitDialogScripts();
  return texts;
}

// The font dialog the user opens with a double click on an input dialog's message.
std::vector<std::string> FontDialogTexts() {
  std::vector<std::string> texts;
  bool opened = false;
  pf::ui::test::onNextModal([&](pf::ui::Form& F) {
    auto& dlg = dynamic_cast<TKalvMessageForm&>(F);
    ASSERT_NE(dlg.MsgPanel, nullptr);
    pf::ui::test::whenToolkitDialogShows([&] {
      opened = true;
      EXPECT_TRUE(kvz::testing::SettledDialogTexts("font dialog", texts));
      pf::ui::test::cancelRunningToolkitDialog();
    });
    pf::ui::test::dblClick(*dlg.MsgPanel, {4, 4});
    EXPECT_TRUE(kvz::testing::WaitUntil("the font dialog opened by the double click", [&] { return opened; }));
    pf::ui::test::forgetToolkitDialogScripts();
    F.setModalResult(pf::ui::mrCancel);
  });
  std::int32_t value = 3;
  InputIntegerDlg("Numar", "Cate copii:", value, 1, 10);
  return texts;
}

// The print dialog of the picture viewer's print button, then the file dialog of its open button (the picture's
// folder, its file listed with its date).
std::vector<std::string> PictureViewerTexts() {
  std::vector<std::string> texts;
  pf::ui::test::onNextModal([&](pf::ui::Form& F) {
    auto& viewer = dynamic_cast<TFrmPoza&>(F);
    texts = DialogOfButton(*viewer.BPrint, "print dialog");
    viewer.BOpen->setVisible(true);
    const std::vector<std::string> files = DialogOfButton(*viewer.BOpen, "file dialog", "Poza.png");
    EXPECT_NE(std::find(files.begin(), files.end(), "Poza.png"), files.end()) << "the picture is not listed";
    texts.insert(texts.end(), files.begin(), files.end());
    F.setModalResult(pf::ui::mrCancel);
  });
  pf::ui::Bitmap picture(640, 400);
  picture.canvas().brush().setColor(0x3366CC);
  picture.canvas().fillRect(pf::rtl::Rect(0, 0, 640, 400));
  const std::string file = (std::filesystem::current_path() / "Poza.png").string();
  EXPECT_TRUE(pf::ui::test::savePng(picture, file));
  ShowPicture(file, ".png", "Poza", nullptr, nullptr);
  return texts;
}

// The print and page set-up dialogs of the chart print preview's buttons.
std::vector<std::string> ChartPrintTexts() {
  std::unique_ptr<pf::ui::Form> form(kvz::MainWndEnvironment().MakeChartPrintPreview(nullptr));
  auto& preview = dynamic_cast<TFrmChartPrintPreview&>(*form);
  preview.show();
  EXPECT_TRUE(kvz::testing::WaitUntil("the chart preview shown", [&] { return kvz::testing::Placed(preview); }));
  std::vector<std::string> texts = DialogOfButton(*preview.BPrintSetup, "page set-up dialog");
  for (const std::string& t : DialogOfButton(*preview.BPrint, "print dialog")) texts.push_back(t);
  preview.hide();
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
  EXPECT_TRUE(kvz::testing::WaitUntil("the calendar's form shown", [&] { return kvz::testing::Placed(*form); }));
  return pf::ui::test::toolkitTexts(*calendar);
}

// A paper format's own name or a count of pages per sheet, which no language changes: its words are format names,
// codes or sizes ("A4", "Letter / ANSI A", "JIS B5", "PRC 32K", "Executive (7.5 x 10 in)", "10 x 14 in", "4 (2x2)").
bool PaperFormatName(const std::string& Text) {
  static const std::regex word(R"([A-Z]?[0-9.]+[A-Z]?|[A-Z]{1,4}|x|in\)?|\(?[0-9.]+|\([0-9]+x[0-9]+\)|/|Letter|Legal|Executive|Ledger|)"
                               R"(Tabloid|Folio|Quarto|Monarch|Chou|Kaku|Super)");
  std::istringstream words(Text);
  std::string w;
  bool any = false;
  while (words >> w) {
    if (!std::regex_match(w, word)) return false;
    any = true;
  }
  return any;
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
  } cases[] = {{"font dialog", &FontDialogTexts},
               {"calendar", &CalendarTexts},
               {"picture viewer's print and file dialogs", &PictureViewerTexts},
               {"chart preview's page set-up and print dialogs", &ChartPrintTexts}};
  // Names are the same in both languages: the fonts' families, the scripts Romanian calls by the same name, the
  // sizes of paper.
  std::set<std::string> names = {"OK", "Latin", "Devanagari", "Gurmukhi", "Gujarati", "Oriya", "Telugu", "Kannada",
                                 "Malayalam", "Thaana", "Ogham", "N'Ko", "Khmer", "Tibetan", "Georgian", "Runic"};
  for (const std::string& f : pf::ui::test::fontFamilies()) names.insert(f);
  // Without a printer the chart preview prints to a PDF file it asks for: the program's own caption and filter, the
  // folder and the user's name.
  for (const char* own : {"Salveaza fisier", "PDF (*.pdf) (*.pdf)", "Poza.png"}) names.insert(own);
  if (const char* home = std::getenv("HOME")) names.insert(std::filesystem::path(home).filename().string());
  // The files and folders the file dialogs list (the program's folder and the working one) are names too.
  for (const std::filesystem::path& folder :
       {std::filesystem::current_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path()})
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  const auto isName = [&](const std::string& T) { return names.count(T) || T.rfind('/', 0) == 0 || PaperFormatName(T); };
  for (const Case& c : cases) {
    const std::vector<std::string> romanian = c.texts();
    pf::ui::Application::instance().setToolkitLanguage("EN");
    const std::vector<std::string> english = c.texts();
    pf::ui::Application::instance().setToolkitLanguage("RO");
    ASSERT_FALSE(english.empty()) << c.what;
    ASSERT_EQ(romanian.size(), english.size())
        << c.what << "\nRO: " << ::testing::PrintToString(romanian) << "\nEN: " << ::testing::PrintToString(english);
    for (std::size_t i = 0; i < english.size(); ++i)
      if (!isName(english[i])) { EXPECT_NE(romanian[i], english[i]) << c.what << ": left in English"; }
    // Dates are written as the program writes them, not with an English month's name ("15 Dec 2026").
    static const std::regex namedMonth(R"(\b[0-9]{1,2} [A-Z][a-z]{2}\.? [0-9]{4}\b)");
    for (const std::string& t : romanian) EXPECT_FALSE(std::regex_search(t, namedMonth)) << c.what << ": " << t;
  }
}
