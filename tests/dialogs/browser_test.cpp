/*
 * Runs two dialogs modally: the browser window without and with a web engine, and the version
 * viewer with one. A test queues its callback with onNextModal before the Show call, which blocks;
 * the callback runs while the window is up, checks it and closes it. Results come back through
 * locals captured by reference. The clock and the engine factory outlive a test, so both are put
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/KalvView.h"
#include "dialogs/ModalBrowser.h"
#include "pf/ui/testing.h"
#include "temp_program_folder.h"
#include "test_output.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

struct Browser : ::testing::Test {
  TempProgramFolder folder;
  // The first test's clock refers to locals of its body, which are gone by now, so a steady
  // millisecond clock takes its place.
  void TearDown() override {
    BrowserClock() = nullptr;
    BrowserClock() = [] {
      using namespace std::chrono;
      return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
  }
};

TEST_F(Browser, WithoutAnEngineTheWindowWaitsTenSecondsAndShowsTheRedLine) {
  // Kept to be put back after the dialog closes; the next test needs an installed engine.
  const auto engine = ui::WebView::engineFactory();
  ui::WebView::setEngineFactory(nullptr);
  std::int64_t now = 0;
  int reads = 0;
  BrowserClock() = [&] {
    ++reads;
    // Reads give 1000, 2000 and so on, so the tenth gives 10000: the wait passes in counted time.
    return now += 1000;  // each look at the clock: a second later
  };
  folder.write("Browser.html", "<html></html>");
  bool checked = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TBrowserFrm&>(form);
    // Activation may already have run before this callback; the guard keeps it from being started
    // by hand a second time.
    if (!f.isActive) f.KalvDBEditFormActivate(&f);
    EXPECT_TRUE(f.isActive);
    EXPECT_FALSE(f.WebBrowser->hasWebView());
    EXPECT_TRUE(f.PInit->visible());
    EXPECT_EQ(f.PInit->caption(), kBrowserInactive);
    EXPECT_EQ(f.PInit->font().color(), pf::rtl::clRed);
    EXPECT_GE(reads, 10);
    // Coming back to the window does not start the engine again.
    const int before = reads;
    f.KalvDBEditFormActivate(&f);
    EXPECT_EQ(reads, before);
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "browser_no_engine.png");
    checked = true;
    t::click(*f.BClose, {5, 5});
  });
  ShowModalBrowser("Pagina", "https://example.invalid/");
  ui::WebView::setEngineFactory(engine);
  // Fails if the callback never ran, when the checks inside it would have been skipped silently.
  EXPECT_TRUE(checked);
  EXPECT_FALSE(fs::exists(folder.file("Browser.html")));
}

TEST_F(Browser, ALocalPageWithScriptShowsWithTheEngine) {
  ASSERT_TRUE(ui::WebView::engineInstalled());
  // The phrase is split in two in the source, so the search for "scris de script" succeeds only if
  // the script ran, not if the raw text was shown.
  folder.write("Browser.html",
               "<html><body><p id='t'>static</p><script>document.getElementById('t').textContent = "
               "'scris de ' + 'script';</script></body></html>");
  const std::string url = "file://" + folder.file("Browser.html");
  std::string text;
  bool loaded = false;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TBrowserFrm&>(form);
    // Set before the activation below, so that an early finish is not missed.
    f.WebBrowser->onLoadFinished = [&](bool ok) { loaded = ok; };
    if (!f.isActive) f.KalvDBEditFormActivate(&f);
    EXPECT_TRUE(f.WebBrowser->hasWebView());
    EXPECT_FALSE(f.PInit->visible());
    // The 1500 rounds are a limit: a page that fails or never finishes leaves loaded false and
    // fails the next check instead of hanging the test.
    for (int i = 0; i < 1500 && !loaded; ++i) t::pump(20);  // a busy machine starts the engine slowly
    EXPECT_TRUE(loaded);
    text = f.WebBrowser->plainText();
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "browser_page.png");
    f.setModalResult(ui::mrCancel);
  });
  ShowModalBrowser("Pagina locala", url);
  EXPECT_NE(text.find("scris de script"), std::string::npos) << text;
  // The page the window showed was Browser.html beside the program: it is gone now.
  EXPECT_FALSE(fs::exists(folder.file("Browser.html")));
}

}  // namespace

namespace {

TEST(VersionViewerWithEngine, ANotificationPageShowsInThePanel) {
  TempProgramFolder folder;
  folder.write("notificare.html", "<html><body>Factura 12 a fost transmisa</body></html>");
  bool loaded = false;
  std::string text;
  t::onNextModal([&](ui::Form& form) {
    auto& f = static_cast<TKalvViewFrm&>(form);
    f.WebBrowser->onLoadFinished = [&](bool ok) { loaded = ok; };
    EXPECT_TRUE(f.WebBrowser->hasWebView());
    EXPECT_TRUE(f.PNotificari->visible());
    EXPECT_FALSE(f.PBlink->visible());
    for (int i = 0; i < 1500 && !loaded; ++i) t::pump(20);  // a busy machine starts the engine slowly
    // Read before the window closes, since the view belongs to the form.
    text = f.WebBrowser->plainText();
    auto png = t::renderToBitmap(f);
    t::savePng(*png, kvz::testing::testOutputDir("dialogs") + "version_viewer_notification.png");
    f.setModalResult(ui::mrCancel);
  });
  ShowInfoVer("Notificari e-Factura", "Stare", "file://" + folder.file("notificare.html"), 3, 0);
  EXPECT_TRUE(loaded);
  EXPECT_NE(text.find("Factura 12 a fost transmisa"), std::string::npos) << text;
}

}  // namespace
