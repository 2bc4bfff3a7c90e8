// Run by root, a program that opens a page goes on whichever way its user started it: with the web engine's sandbox
// turned off (the engine's --no-sandbox switch bare or after --webEngineArgs, or in the engine's flags variable) the
// page shows; with the sandbox on the engine is not started (it would end the program at once) and the web views
// name the cause and the ways out, in a line that reads whole. The pages open in a child program started as a user
// starts it, without the test run's own sandbox variable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "child_program.h"
#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "pf/ui/testing.h"
#include "pf/ui/webview.h"
#include "temp_program_folder.h"
#include "wait_until.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;
using kvz::testing::WaitUntil;

namespace {

// What the child expects: "page" when its start turned the sandbox off, "line" when it kept it on.
std::string ChildExpects() {
  const char* e = std::getenv("KVZ_BROWSER_AS_ROOT_CHILD");
  return e ? e : "";
}

// The cause and the way out, as the line names them.
void ExpectCauseAndWayOut(const std::string& Line) {
  EXPECT_NE(Line.find("root"), std::string::npos) << Line;
  EXPECT_NE(Line.find("utilizator obisnuit"), std::string::npos) << Line;
  EXPECT_NE(Line.find("--no-sandbox"), std::string::npos) << Line;
  EXPECT_NE(Line.find("QTWEBENGINE_DISABLE_SANDBOX=1"), std::string::npos) << Line;
}

bool Red(pf::rtl::Color C) {
  const int r = C & 0xFF, g = (C >> 8) & 0xFF, b = (C >> 16) & 0xFF;
  return r > 160 && g < 90 && b < 90;
}

// The red line as the panel paints it reads whole: its text keeps clear of the panel's four edges (a line wider than
// the window is cut at both ends) and stands in more than one line.
void ExpectRedLineReadsWhole(ui::Panel& P) {
  auto bmp = t::renderToBitmap(P);
  const int w = P.width(), h = P.height();
  int red = 0, lines = 0, top = h, bottom = -1, left = w, right = -1;
  bool inLine = false;
  for (int y = 0; y < h; ++y) {
    bool rowRed = false;
    for (int x = 0; x < w; ++x)
      if (Red(t::pixel(*bmp, x, y))) {
        ++red;
        rowRed = true;
        left = std::min(left, x), right = std::max(right, x);
      }
    if (rowRed) top = std::min(top, y), bottom = y;
    if (rowRed && !inLine) ++lines;
    inLine = rowRed;
  }
  ASSERT_GT(red, 0) << "no red text painted";
  EXPECT_GE(left, 1) << "cut at the left";
  EXPECT_LT(right, w - 1) << "cut at the right";
  EXPECT_GE(top, 2) << "cut at the top";
  EXPECT_LT(bottom, h - 2) << "cut at the bottom";
  EXPECT_GE(lines, 2) << "one line, " << right - left + 1 << " px of " << w;
}

// The child's part: the modal browser shows the page or its red line at once, the version viewer its panel with
// the line.
TEST(BrowserAsRoot, ChildOpensThePages) {
  const std::string expects = ChildExpects();
  if (expects.empty()) GTEST_SKIP() << "the child program's part";
  const bool page = expects == "page";
  TempProgramFolder folder;
  folder.write("pagina.html", "<html><body>Pagina de proba</body></html>");
  bool checked = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TBrowserFrm&>(form);
    bool loaded = false;
    f.WebBrowser->onLoadFinished = [&](bool ok) { loaded = ok; };
    if (!f.isActive) f.KalvDBEditFormActivate(&f);
    if (page) {
      EXPECT_TRUE(f.WebBrowser->hasWebView()) << f.PInit->caption();
      EXPECT_FALSE(f.PInit->visible());
      EXPECT_TRUE(WaitUntil("the page loaded", [&] { return loaded; }, std::chrono::seconds(120)));
      EXPECT_NE(f.WebBrowser->plainText().find("Pagina de proba"), std::string::npos);
    } else {
      EXPECT_FALSE(f.WebBrowser->hasWebView());
      EXPECT_TRUE(f.PInit->visible());
      EXPECT_EQ(f.PInit->font().color(), pf::rtl::clRed);
      ExpectCauseAndWayOut(f.PInit->caption());
      ExpectRedLineReadsWhole(*f.PInit);
    }
    checked = true;
    t::click(*f.BClose, {5, 5});
  });
  ShowModalBrowser("Pagina", "file://" + folder.file("pagina.html"));
  EXPECT_TRUE(checked);
  if (page) return;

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

// How a root user starts the program: the variables set for it and the arguments after its name.
struct RootStart {
  const char* what;
  const char* variables;
  const char* arguments;
  const char* expects;
};

TEST(BrowserAsRoot, WithTheSandboxOnTheProgramGoesOnAndNamesTheCause) {
  if (!ChildExpects().empty()) GTEST_SKIP() << "the parent's part";
  if (::geteuid() != 0) GTEST_SKIP() << "needs a run as root";
  // The test run's flags variable (without the switch) stays for all but the case that sets its own: the engine
  // then reads no command line at all.
  const RootStart starts[] = {
      {"no way out", "", "", "line"},
      {"the bare switch", "", "--no-sandbox", "page"},
      {"the switch after --webEngineArgs", "", "--webEngineArgs --no-sandbox", "page"},
      {"the switch in the flags variable", "QTWEBENGINE_CHROMIUM_FLAGS='--disable-gpu --no-sandbox'", "", "page"},
  };
  for (const RootStart& s : starts) {
    SCOPED_TRACE(s.what);
    const std::string cmd = std::string("env -u QTWEBENGINE_DISABLE_SANDBOX KVZ_BROWSER_AS_ROOT_CHILD=") + s.expects +
                            " " + s.variables + " /proc/" + std::to_string(::getpid()) +
                            "/exe --gtest_filter=BrowserAsRoot.ChildOpensThePages --gtest_color=no " + s.arguments;
    const TChildRun run = RunChildProgram(cmd);
    ASSERT_TRUE(run.Started) << cmd;
    const std::string& out = run.Output;
    ASSERT_TRUE(WIFEXITED(run.Status)) << out;
    EXPECT_EQ(WEXITSTATUS(run.Status), 0) << out;
    EXPECT_EQ(out.find("Running as root without --no-sandbox"), std::string::npos) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  }
}

}  // namespace
