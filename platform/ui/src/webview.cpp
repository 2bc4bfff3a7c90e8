// The web view control: an empty panel until an engine makes its view.

#include <pf/ui/webview.h>

#include <pf/ui/stdctrls.h>

namespace pf::ui {

namespace {
// Keeps one engine factory and one fault text shared by all web views; navigate makes a control's
// view on first need and, while there is none, shows the fault text in its place.
WebView::EngineFactory& factory() {
  static WebView::EngineFactory f;
  return f;
}
std::string& fault() {
  static std::string why;
  return why;
}
}  // namespace

WebView::WebView(rtl::Component* owner) : WinControl(owner) {}

// The view goes while the control's other members and its base still exist.
WebView::~WebView() { view_.reset(); }

void WebView::setEngineFactory(EngineFactory f) { factory() = std::move(f); }
bool WebView::engineInstalled() { return static_cast<bool>(factory()); }
WebView::EngineFactory WebView::engineFactory() { return factory(); }

void WebView::setEngineFault(const std::string& why) { fault() = why; }
const std::string& WebView::engineFault() { return fault(); }

void WebView::navigate(const std::string& url) {
  // A factory that returns null leaves view_ empty, so the next call tries again.
  if (!view_ && factory()) view_ = factory()(*this);
  // An empty address still creates the view but loads nothing.
  if (view_ && !url.empty()) view_->navigate(url);
  // Tested last because the factory may set the fault as it runs.
  if (!view_ && !fault().empty()) showFault();
}

void WebView::showFault() {
  // Later faults reuse the label and replace only its caption.
  if (!faultLine_) {
    faultLine_ = new Label(this);
    faultLine_->setParent(this);
    faultLine_->setAlign(alClient);
    faultLine_->setWordWrap(true);
    faultLine_->font().setColor(rtl::clRed);
  }
  faultLine_->setCaption(fault());
}

std::string WebView::url() const { return view_ ? view_->url() : std::string(); }
std::string WebView::plainText() const { return view_ ? view_->plainText() : std::string(); }

}  // namespace pf::ui
