// The web view control: an empty panel until an engine makes its view.

#include <pf/ui/webview.h>

namespace pf::ui {

namespace {
WebView::EngineFactory& factory() {
  static WebView::EngineFactory f;
  return f;
}
}  // namespace

WebView::WebView(rtl::Component* owner) : WinControl(owner) {}

WebView::~WebView() { view_.reset(); }

void WebView::setEngineFactory(EngineFactory f) { factory() = std::move(f); }
bool WebView::engineInstalled() { return static_cast<bool>(factory()); }
WebView::EngineFactory WebView::engineFactory() { return factory(); }

void WebView::navigate(const std::string& url) {
  if (!view_ && factory()) view_ = factory()(*this);
  if (view_ && !url.empty()) view_->navigate(url);
}

std::string WebView::url() const { return view_ ? view_->url() : std::string(); }
std::string WebView::plainText() const { return view_ ? view_->plainText() : std::string(); }

}  // namespace pf::ui
