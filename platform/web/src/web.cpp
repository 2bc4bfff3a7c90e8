// Qt WebEngine behind pf::ui::WebView: the engine's view is a native widget hosted by the control.

#include <pf/web/web.h>
#include <pf/ui/webview.h>

#include "kernel_p.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace pf::web {

namespace {

bool g_installed = false;

constexpr const char* kSandboxOff = "QTWEBENGINE_DISABLE_SANDBOX";

bool sandboxOffByVariable() {
  const char* off = std::getenv(kSandboxOff);
  return off && *off && std::string(off) != "0";
}

bool noSandboxWord(const QString& w) { return w == QLatin1String("--no-sandbox"); }

// The ways a user turns the engine's sandbox off: its own --no-sandbox switch, bare on the program's command line or
// after --webEngineArgs, or in the engine's flags variable. The engine itself reads the command line only after
// --webEngineArgs and not at all when the flags variable is set, so it would start sandboxed where the user asked
// otherwise; each of these ways is therefore handed to it as the one it always reads, its variable for the sandbox.
// Run before the engine starts, which reads that variable once.
void handSandboxSwitchToEngine() {
  if (sandboxOffByVariable()) return;
  bool off = false;
  for (const QString& a : QCoreApplication::arguments()) off = off || noSandboxWord(a);
  if (const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
    for (const QString& w : QString::fromLocal8Bit(flags).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      off = off || noSandboxWord(w);
  if (off) ::setenv(kSandboxOff, "1", 1);
}

// Why the engine would end the program as it starts (it exits at once, taking the program with it), or empty.
// Run by root, its sandbox refuses to start unless it is turned off: the program keeps the sandbox and names the
// ways out instead. The check reads the one switch the engine reads.
std::string startFault() {
  if (::geteuid() != 0) return {};
  handSandboxSwitchToEngine();
  if (sandboxOffByVariable()) return {};
  return ui::Application::toolkitText(
      "WebEngine",
      "The web engine does not start: the program runs as root, where the engine's sandbox cannot run. Start the "
      "program as a normal user, or start it with --no-sandbox, or set QTWEBENGINE_DISABLE_SANDBOX=1, to run the "
      "engine without its sandbox.");
}

class EngineView : public ui::WebEngineView {
public:
  explicit EngineView(ui::WebView& host) {
    view_ = new QWebEngineView;
    ui::detail::setNativeWidget(&host, view_);
    ui::WebView* h = &host;
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [h](bool ok) {
      ui::Bridge::guarded([&] {
        if (h->onLoadFinished) h->onLoadFinished(ok);
      });
    });
  }
  void navigate(const std::string& url) override {
    const QString u = QString::fromStdString(url);
    QUrl q = QUrl::fromUserInput(u);
    view_->setUrl(q);
  }
  std::string url() const override { return view_->url().toString().toStdString(); }
  std::string plainText() const override {
    // The page answers asynchronously: a short local loop waits for it. The answer may come after the wait, so it
    // lands in storage that outlives this call.
    struct Answer {
      QString text;
      bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    view_->page()->toPlainText([answer, waiting](const QString& t) {
      answer->text = t;
      answer->done = true;
      if (waiting) waiting->quit();
    });
    if (!answer->done) {
      QTimer::singleShot(5000, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return answer->text.toStdString();
  }

private:
  QWebEngineView* view_;  // owned by the control's window
};

}  // namespace

void install() {
  if (g_installed) return;
  g_installed = true;
  // The engine shares its graphics contexts with the application's windows; this must precede the application.
  if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  ui::WebView::setEngineFactory([](ui::WebView& host) -> std::unique_ptr<ui::WebEngineView> {
    const std::string fault = startFault();
    ui::WebView::setEngineFault(fault);
    if (!fault.empty()) return nullptr;
    return std::make_unique<EngineView>(host);
  });
}

bool installed() { return g_installed; }

}  // namespace pf::web
