#pragma once
// A control that shows web pages when a web engine is installed (the web module, pf::web::install()). Without one
// (a program that does not link the web module) the control stays an empty panel and never gets a web view.

#include <pf/ui/control.h>

#include <functional>
#include <memory>
#include <string>

namespace pf::ui {

class WebView;
class Label;

// What an engine gives a web view: the page it shows and the way to another one.
class WebEngineView {
public:
  virtual ~WebEngineView() = default;
  virtual void navigate(const std::string& url) = 0;
  virtual std::string url() const = 0;
  // The page's text as the user reads it (for checks and search); empty while loading.
  virtual std::string plainText() const = 0;
};

class WebView : public WinControl {
public:
  explicit WebView(rtl::Component* owner);
  ~WebView() override;
  std::string className() const override { return "TWebView"; }

  // The engine made its view for this control.
  bool hasWebView() const { return view_ != nullptr; }
  // Shows the address (an empty one only makes the view). Without an engine nothing happens.
  void navigate(const std::string& url);
  std::string url() const;
  std::string plainText() const;
  // A page finished loading (false: it could not be loaded).
  std::function<void(bool ok)> onLoadFinished;

  // The engine installs its factory once; the factory makes the view inside the control (null: it cannot).
  using EngineFactory = std::function<std::unique_ptr<WebEngineView>(WebView& host)>;
  static void setEngineFactory(EngineFactory factory);
  static bool engineInstalled();
  static EngineFactory engineFactory();
  // Why the installed engine cannot start in this process (empty: it can), with the way out, in the program's
  // language. The engine says so before it would start; a web view then shows this line in place of its page.
  static void setEngineFault(const std::string& why);
  static const std::string& engineFault();

private:
  void showFault();
  std::unique_ptr<WebEngineView> view_;
  Label* faultLine_ = nullptr;
};

}  // namespace pf::ui
