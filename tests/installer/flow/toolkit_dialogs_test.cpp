// The toolkit's own dialogs (colour, file, font, print with its printer properties, output file chooser and the
// questions on its output file, page set-up, message box) opened while the installer's message stack shows: each
// opens above the stack and active, its OK takes a real click, and it speaks the run's language. Run on a private
// virtual display with openbox (tests/support/with-window-manager), real pointer input through the X server and the
// stacking read back from the manager's own list.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dialogs/DialogForms.h"
#include "framework_main.h"
#include "grid/SelCol.h"
#include "installer/MainInstallFrm.h"
#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/printers.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "real_input.h"
#include "toolkit_dialog_texts.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvTradText.h"
#include "services/Texte.h"
#include "theme/KalvThemeApply.h"
#include "theme/SelColor.h"

namespace fs = std::filesystem;
using namespace kvz::testing;

namespace {

pf::ui::Form* Stack() {
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (f->name() == "MsgHolder" && f->visible()) return f;
  return nullptr;
}

// A real click of the X pointer on the running toolkit dialog's button Text. The window manager may still move a
// dialog it has just shown: the pointer goes where the toolkit places the button and the click comes once that
// point stays the same, lies inside the dialog as the server shows it and the pointer is over the dialog's window.
void RealClickDialogButton(std::uint64_t Id, const std::string& Text) {
  std::optional<pf::ui::Point> at;
  ASSERT_TRUE(WaitUntil("the pointer at rest on the button " + Text, [&] {
    const std::optional<pf::ui::Point> now = pf::ui::test::toolkitDialogButton(Text);
    if (!now) return false;
    if (!at || at->x != now->x || at->y != now->y) {
      at = now;
      const std::string cmd = "xdotool mousemove " + std::to_string(at->x) + " " + std::to_string(at->y);
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
      return false;
    }
    const ServerWindow w = ServerWindowOf(Id);
    return w.viewable && w.rect.contains(*at) && ScreenWindowOf(PointerWindowId()) == ScreenWindowOf(Id);
  }));
  ASSERT_EQ(std::system("xdotool click 1"), 0);
}

// One dialog of a chain: its name, the button that opens the next dialog from it (none for the last), the button
// that answers it (none when the next dialog's answer ends it too) and a file it lists once filled (none when it
// lists no folder).
struct Step {
  std::string what;
  std::string deeper;
  std::string ok;
  std::string lists{};
};

// What each dialog of a chain showed, by its name.
using Shown = std::map<std::string, std::vector<std::string>>;

void AnswerOrCancel(const std::vector<Step>& Chain, std::size_t I, Shown& Out);

// Runs inside the loop of the chain's dialog I: waits until the window manager has it above the stack and active,
// notes its texts, opens and answers the dialogs after it, then clicks its OK.
void Answer(const std::vector<Step>& Chain, std::size_t I, Shown& Out) {
  const Step& s = Chain[I];
  const pf::ui::Form* stack = Stack();
  ASSERT_NE(stack, nullptr);
  std::uint64_t id = 0;
  ASSERT_TRUE(WaitUntil(s.what + " above the stack and active", [&] {
    id = pf::ui::test::runningToolkitDialog().windowId;
    if (!id) return false;
    const auto levels = ManagerStacking();
    return Level(levels, id) > Level(levels, *stack) && ActiveWindowId() == id &&
           pf::ui::test::toolkitDialogButton(s.ok.empty() ? s.deeper : s.ok).has_value();
  })) << Describe(ManagerStacking()) << "; running " << pf::ui::test::runningToolkitDialog().windowId << ", active "
         << ActiveWindowId() << ", level " << Level(ManagerStacking(), pf::ui::test::runningToolkitDialog().windowId)
         << " over " << Level(ManagerStacking(), *stack) << ", button " << s.ok << " "
         << pf::ui::test::toolkitDialogButton(s.ok).has_value();
  ASSERT_TRUE(SettledDialogTexts(s.what, Out[s.what], s.lists));
  if (!s.deeper.empty()) {
    bool answered = false;
    pf::ui::test::whenToolkitDialogShows([&] {
      AnswerOrCancel(Chain, I + 1, Out);
      answered = true;
    });
    ASSERT_TRUE(pf::ui::test::toolkitDialogButton(s.deeper).has_value()) << s.what << " has no " << s.deeper;
    RealClickDialogButton(id, s.deeper);
    if (s.ok.empty()) {
      ASSERT_TRUE(WaitUntil(Chain[I + 1].what + " answered and " + s.what + " closed by that answer",
                            [&] { return answered && !ServerWindowOf(id).viewable; }));
      return;
    }
    ASSERT_TRUE(WaitUntil(Chain[I + 1].what + " answered and " + s.what + " active again", [&] {
      return answered && pf::ui::test::runningToolkitDialog().windowId == id && ActiveWindowId() == id;
    }));
  }
  ASSERT_TRUE(pf::ui::test::toolkitDialogButton(s.ok).has_value());
  RealClickDialogButton(id, s.ok);
  ASSERT_TRUE(WaitUntil(s.what + " closed by its " + s.ok, [&] { return !ServerWindowOf(id).viewable; }));
}

// The same, or, when a check failed on the way, the dialog cancelled so that the test goes on.
void AnswerOrCancel(const std::vector<Step>& Chain, std::size_t I, Shown& Out) {
  Answer(Chain, I, Out);
  if (::testing::Test::HasFatalFailure()) pf::ui::test::cancelRunningToolkitDialog();
}

struct Chain {
  const char* name;
  const char* what;
  // Opens the first dialog the way the program does and returns once it closed; true when its OK answered it.
  // Answered turns true once the chain was answered.
  std::function<bool(const bool& Answered)> open;
  std::vector<Step> romanian, english;
};

void PrintTo(const Chain& C, std::ostream* Os) { *Os << C.name; }

bool PrintDialog(const bool&) {
  // A PDF file of its own that does not exist yet: the dialog's OK asks nothing more.
  const fs::path pdf = fs::current_path() / "Tiparire.pdf";
  fs::remove(pdf);
  pf::ui::printer().setOutputFileName(pdf.string());
  pf::ui::PrintDialog dlg(nullptr);
  return dlg.execute();
}

// The print dialog's output file checked by its OK: a file that exists already (the question whether to overwrite
// it, answered as the chain says) or a folder (the box that refuses it, after which the chain cancels the dialog).
// True when the dialog ended as the chain ends it.
bool PrintToExistingFile(const bool&) {
  const fs::path pdf = fs::current_path() / "Tiparire.pdf";
  std::FILE* f = std::fopen(pdf.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  pf::ui::printer().setOutputFileName(pdf.string());
  pf::ui::PrintDialog dlg(nullptr);
  return dlg.execute();
}

bool PrintToFolder(const bool&) {
  const fs::path folder = fs::current_path() / "Tiparire";
  fs::create_directories(folder);
  pf::ui::printer().setOutputFileName(folder.string());
  pf::ui::PrintDialog dlg(nullptr);
  return !dlg.execute();
}

struct ToolkitDialogsOverTheStack : ::testing::TestWithParam<Chain> {
  void SetUp() override {
    if (!OnManagedDisplay())
      GTEST_SKIP() << "needs a display with a window manager (run through tests/support/with-window-manager)";
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-toolkit-dialogs-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = true;
    Main.reset(new TFrmMainInstall(nullptr));
    FrmMainInstall = Main.get();
    // Not the program's main window: its start tour, due two seconds after it became active, would open inside
    // the dialogs' loops.
    Main->show();
    ASSERT_TRUE(WaitUntil("the stack shown", [] { return Stack() && Viewable(*Stack()); }));
  }
  void TearDown() override {
    CloseMsgHolder();
    pf::ui::test::pump();
    Main.reset();
    FrmMainInstall = nullptr;
    g_PostgreSQL = false;
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // Opens the chain's dialogs and answers each by a real click on its OK; what each showed.
  Shown Run(const Chain& C, const std::vector<Step>& Steps) {
    Shown shown;
    bool answered = false;
    pf::ui::test::whenToolkitDialogShows([&] {
      AnswerOrCancel(Steps, 0, shown);
      answered = true;
    });
    // A dialog whose script never came, or whose OK never took the click, is failed and cancelled by the modal
    // watch every test program has (pf::ui::test), naming its caption.
    EXPECT_TRUE(C.open(answered)) << C.what << ": OK did not answer it";
    EXPECT_TRUE(answered) << C.what;
    pf::ui::test::forgetToolkitDialogScripts();
    return shown;
  }
  fs::path Dir;
  std::unique_ptr<TFrmMainInstall> Main;
};

// A folder of a few thousand files and Ales.txt, in the working folder: a file dialog lists it in many batches.
fs::path FullFolder() {
  const fs::path folder = fs::current_path() / "Plin";
  if (!fs::exists(folder / "Ales.txt")) {
    fs::create_directories(folder);
    for (int i = 0; i < 2500; ++i)
      if (std::FILE* f = std::fopen((folder / ("fisier-" + std::to_string(i) + ".dat")).c_str(), "w")) std::fclose(f);
    if (std::FILE* f = std::fopen((folder / "Ales.txt").c_str(), "w")) std::fclose(f);
  }
  return folder;
}

// A name the same in every language: the fonts' families, paper formats, files and folders, the user's.
bool SameInEveryLanguage(const std::string& T) {
  const std::set<std::string> names = [] {
    std::set<std::string> n = {"OK", "Latin", "Devanagari", "Gurmukhi", "Gujarati", "Oriya", "Telugu", "Kannada",
                               "Malayalam", "Thaana", "Ogham", "N'Ko", "Khmer", "Tibetan", "Georgian", "Runic",
                               "Standard", "Secret", "Confidential", "Pica", "HTML", "&HTML:", "PDF",
                               "Structura a fost incarcata."};
    for (const std::string& f : pf::ui::test::fontFamilies()) n.insert(f);
    if (const char* home = std::getenv("HOME")) n.insert(fs::path(home).filename().string());
    // The files and folders the file dialogs list: the working folder's.
    for (const auto& entry : fs::directory_iterator(fs::current_path())) n.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(FullFolder())) n.insert(entry.path().filename().string());
    return n;
  }();
  static const std::regex formatOrPath(R"(^(/.*|.*\.pdf|[A-Z]?[0-9].*|[A-Z]{1,4}[0-9]*( .*)?|Letter.*|Legal.*|)"
                                       R"(Executive.*|Ledger.*|Tabloid.*|Folio.*|Quarto.*|Monarch.*|Chou.*|Kaku.*|)"
                                       R"(Super.*|.*\(PDF\).*|.*\.[a-z]{2,4})$)");
  return names.count(T) || std::regex_match(T, formatOrPath);
}

}  // namespace

namespace {

const Chain kChains[] = {
    {"Colour", "colour dialog",
     [](const bool& Answered) {
       // The picker's pencil ("Edit culoare") opens the toolkit's colour dialog.
       pf::ui::test::onNextModal([&](pf::ui::Form& F) {
         auto& picker = dynamic_cast<TESelColor&>(F);
         ASSERT_TRUE(WaitUntil("the picker shown", [&] { return Viewable(picker); }));
         RealClickOn(*picker.BEdit, {picker.BEdit->width() / 2, picker.BEdit->height() / 2});
         EXPECT_TRUE(WaitUntil("the pencil's colour dialog answered", [&] { return Answered; }));
         picker.setModalResult(pf::ui::mrCancel);
       });
       kvz::ShowColorPicker(0x3366CC, "");
       return Answered;
     },
     {{"colour dialog", "", "OK"}},
     {{"colour dialog", "", "OK"}}},
    {"File", "file dialog",
     [](const bool&) {
       pf::ui::OpenDialog dlg(nullptr);
       dlg.setInitialDir(fs::current_path().string());
       dlg.setFileName("Ales.txt");
       return dlg.execute();
     },
     {{"file dialog", "", "Deschide", "Ales.txt"}},
     {{"file dialog", "", "Open", "Ales.txt"}}},
    {"FileInAFullFolder", "file dialog over a full folder",
     [](const bool&) {
       pf::ui::OpenDialog dlg(nullptr);
       dlg.setInitialDir(FullFolder().string());
       dlg.setFileName("Ales.txt");
       return dlg.execute();
     },
     {{"file dialog", "", "Deschide", "Ales.txt"}},
     {{"file dialog", "", "Open", "Ales.txt"}}},
    {"Font", "font dialog",
     [](const bool&) {
       pf::ui::FontDialog dlg(nullptr);
       return dlg.execute();
     },
     {{"font dialog", "", "OK"}},
     {{"font dialog", "", "OK"}}},
    {"PrintAndItsProperties", "print dialog", &PrintDialog,
     {{"print dialog", "Proprietati", "Tipareste"}, {"printer properties", "", "OK"}},
     {{"print dialog", "Properties", "Print"}, {"printer properties", "", "OK"}}},
    {"PrintAndItsFileChooser", "print dialog's file chooser", &PrintDialog,
     {{"print dialog", "...", "Tipareste"}, {"output file chooser", "", "Salveaza"}},
     {{"print dialog", "...", "Print"}, {"output file chooser", "", "Save"}}},
    {"PrintOverAnExistingFile", "print dialog's overwrite question", &PrintToExistingFile,
     {{"print dialog", "Tipareste", ""}, {"overwrite question", "", "Da"}},
     {{"print dialog", "Print", ""}, {"overwrite question", "", "Yes"}}},
    {"PrintIntoAFolder", "print dialog's folder box", &PrintToFolder,
     {{"print dialog", "Tipareste", "Renunt"}, {"folder box", "", "OK"}},
     {{"print dialog", "Print", "Cancel"}, {"folder box", "", "OK"}}},
    {"PageSetUp", "page set-up dialog",
     [](const bool&) {
       pf::ui::PageSetupDialog dlg(nullptr);
       return dlg.execute();
     },
     {{"page set-up dialog", "", "OK"}},
     {{"page set-up dialog", "", "OK"}}},
    {"MessageBox", "message box",
     [](const bool&) { return pf::ui::messageDlg("Structura a fost incarcata.", pf::ui::mtInformation, pf::ui::mbOK) == pf::ui::mrOk; },
     {{"message box", "", "OK"}},
     {{"message box", "", "OK"}}},
};
}  // namespace

// Each dialog and each one its buttons open: above the stack, active, answered by a real click on OK; none of its
// texts left in English, and no text the toolkit asked in Romanian missing from the program's table.
TEST_P(ToolkitDialogsOverTheStack, OpensAboveActiveAndSpeaksTheProgramsLanguage) {
  ASSERT_EQ(g_Language, "RO");
  const Chain& c = GetParam();
  if (!fs::exists(fs::current_path() / "Ales.txt")) {
    std::FILE* f = std::fopen((fs::current_path() / "Ales.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("ales\n", f);
    std::fclose(f);
  }
  pf::ui::test::forgetUntranslatedToolkitTexts();
  const Shown romanian = Run(c, c.romanian);
  EXPECT_EQ(pf::ui::test::untranslatedToolkitTexts(), std::vector<std::string>{}) << c.what;
  pf::ui::Application::instance().setToolkitLanguage("EN");
  const Shown english = Run(c, c.english);
  pf::ui::Application::instance().setToolkitLanguage("RO");
  ASSERT_EQ(english.size(), c.english.size());
  for (const auto& [what, texts] : english) {
    ASSERT_TRUE(romanian.count(what)) << what;
    const std::vector<std::string>& ro = romanian.at(what);
    ASSERT_EQ(ro.size(), texts.size()) << what;
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!SameInEveryLanguage(texts[i])) { EXPECT_NE(ro[i], texts[i]) << what << ": left in English"; }
    // Dates as the program writes them, not with a month's English name; sizes without "bytes".
    static const std::regex namedMonth(R"(\b[0-9]{1,2} [A-Z][a-z]{2}\.? [0-9]{4}\b)");
    for (const std::string& t : ro) {
      EXPECT_FALSE(std::regex_search(t, namedMonth)) << what << ": " << t;
      EXPECT_EQ(t.find("bytes"), std::string::npos) << what << ": " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StackShown, ToolkitDialogsOverTheStack, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<Chain>& i) { return std::string(i.param.name); });

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.Dialogs = &kvz::InstallDialogForms;
  parts.TranslationEditors = &RegisterKalvTradForms;
  parts.ColourPicker = &kvz::RegisterSelColor;
  return RunFrameworkTests(argc, argv, parts);
}
