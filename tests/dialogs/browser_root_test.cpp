// Run by root with the web engine's sandbox on, a program that opens a page goes on: the engine is not started
// (it would end the program at once) and the web views name the cause and the way out. The page opens in a child
// program started without the test run's sandbox switch, as a user's program starts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "pf/ui/testing.h"
#include "pf/ui/webview.h"
#include "temp_program_folder.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;

namespace {

bool InChild() { return std::getenv("KVZ_BROWSER_AS_ROOT_CHILD") != nullptr; }

// The cause and the way out, as the line names them.
void ExpectCauseAndWayOut(const std::string& Line) {
  EXPECT_NE(Line.find("root"), std::string::npos) << Line;
  EXPECT_NE(Line.find("utilizator obisnuit"), std::string::npos) << Line;
  EXPECT_NE(Line.find("QTWEBENGINE_DISABLE_SANDBOX=1"), std::string::npos) << Line;
}

// The child's part: the modal browser shows its red line at once, the version viewer its panel with the line.
TEST(BrowserAsRoot, ChildOpensThePages) {
  if (!InChild()) GTEST_SKIP() << "the child program's part";
  TempProgramFolder folder;
  folder.write("pagina.html", "<html><body>Pagina</body></html>");
  bool checked = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TBrowserFrm&>(form);
    if (!f.isActive) f.KalvDBEditFormActivate(&f);
    EXPECT_FALSE(f.WebBrowser->hasWebView());
    EXPECT_TRUE(f.PInit->visible());
    EXPECT_EQ(f.PInit->font().color(), pf::rtl::clRed);
    ExpectCauseAndWayOut(f.PInit->caption());
    checked = true;
    t::click(*f.BClose, {5, 5});
  });
  ShowModalBrowser("Pagina", "file://" + folder.file("pagina.html"));
  EXPECT_TRUE(checked);

  bool viewed = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TKalvViewFrm&>(form);
    EXPECT_FALSE(f.WebBrowser->hasWebView());
    EXPECT_TRUE(f.PNotificari->visible());
    const std::vector<std::string> shown = [&] {
      std::vector<std::string> texts;
      for (ui::Control* c : f.WebBrowser->controlList())
        if (auto* l = dynamic_cast<ui::Label*>(c); l && l->visible()) texts.push_back(l->caption());
      return texts;
    }();
    EXPECT_EQ(shown.size(), 1u);
    if (!shown.empty()) ExpectCauseAndWayOut(shown[0]);
    viewed = true;
    f.setModalResult(ui::mrCancel);
  });
  ShowInfoVer("Notificari e-Factura", "Stare", "file://" + folder.file("pagina.html"), 3, 0);
  EXPECT_TRUE(viewed);
}

TEST(BrowserAsRoot, WithTheSandboxOnTheProgramGoesOnAndNamesTheCause) {
  if (InChild()) GTEST_SKIP() << "the parent's part";
  if (::geteuid() != 0) GTEST_SKIP() << "needs a run as root";
  const std::string cmd =
      "env -u QTWEBENGINE_DISABLE_SANDBOX KVZ_BROWSER_AS_ROOT_CHILD=1 /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=BrowserAsRoot.ChildOpensThePages --gtest_color=no 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out.find("Running as root without --no-sandbox"), std::string::npos) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
