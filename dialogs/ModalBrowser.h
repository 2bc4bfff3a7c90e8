#pragma once
// The modal browser: one web page in a modal window. The page appears once the web engine made its view; while it
// starts the window shows a waiting line, and when it has none within 10 seconds, a red error line instead.

#include <cstdint>
#include <functional>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "forms/KalvPanels.h"
#include "pf/ui/webview.h"

class TBrowserFrm : public TKalvDBEditForm {
public:
  explicit TBrowserFrm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TBrowserFrm"; }

  TKalvTitleMovePanel* PTitle = nullptr;
  TKalvTitleBar* TitleBar = nullptr;
  pf::ui::Panel* Panel2 = nullptr;
  kvz::TKalvGlassButton* BClose = nullptr;
  pf::ui::Panel* PInit = nullptr;
  pf::ui::WebView* WebBrowser = nullptr;

  bool FMaximized = false, FMinimized = false;
  bool isActive = false;
  std::string URLBuff;

  void KalvDBEditFormCreate(pf::rtl::Component* Sender);
  void KalvDBEditFormActivate(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);
  void InitBrowser();
};

// The waiting line and the error line.
extern const char* const kBrowserStarting;
extern const char* const kBrowserInactive;

// The clock of the start-up wait, in milliseconds (monotonic; tests replace it).
std::function<std::int64_t()>& BrowserClock();

// Shows the page modally; Browser.html beside the program is deleted afterwards, also after an error.
void ShowModalBrowser(const std::string& Caption, const std::string& URL);
