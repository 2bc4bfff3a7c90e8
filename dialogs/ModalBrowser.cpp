#include "dialogs/ModalBrowser.h"

#include <chrono>
#include <memory>
#include <thread>

#include "dialogs/KalvDialogParts.h"
#include "pf/os/folders.h"
#include "pf/rtl/files.h"
#include "pf/ui/application.h"
#include "pf/ui/webview.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

const char* const kBrowserStarting = "Asteapta!   Initializare motor web...";
const char* const kBrowserInactive =
    "Error: motorul web (Qt WebEngine) inactiv!   Instalati pachetul qt6-webengine si porniti din nou aplicatia...";

std::function<std::int64_t()>& BrowserClock() {
  static std::function<std::int64_t()> clock = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
  return clock;
}

namespace {
constexpr pf::rtl::Color kBack = 0x004D4646;
constexpr std::int64_t kStartLimitMs = 10000;
}  // namespace

TBrowserFrm::TBrowserFrm(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("BrowserFrm");
  SetUpDialogForm(*this, 1181, 849, kBack);
  setTag(-1);

  PTitle = DialogTitlePanel(this, this, 36, pf::rtl::clBlack);
  Panel2 = DialogPanel(this, PTitle, "Panel2", ui::alRight, 50);

  TitleBar = new TKalvTitleBar(this);
  TitleBar->setName("TitleBar");
  TitleBar->setParent(PTitle);
  TitleBar->setAlign(ui::alClient);
  TitleBar->SetStartColor(pf::rtl::clBlack);
  TitleBar->SetEndColor(pf::rtl::clBlack);

  BClose = DialogButton(this, Panel2, "BClose", mkExit1, ui::alClient, 50);
  BClose->setHint("Iesire#<Esc>");
  BClose->setCancel(true);
  BClose->SetModalResult(ui::mrCancel);
  BClose->setTag(8);
  BClose->onClick = pf::rtl::NotifyEvent::bind(this, &TBrowserFrm::BCloseClick);

  PInit = new ui::Panel(this);
  PInit->setName("PInit");
  PInit->setParent(this);
  PInit->setBounds(0, 100, 1181, 97);
  PInit->setAlign(ui::alTop);
  PInit->setBevelOuter(ui::bvNone);
  PInit->setParentColor(true);
  PInit->font().setColor(pf::rtl::clWhite);
  PInit->font().setHeight(-16);
  PInit->font().setStyle(ui::fsBold);
  // The error line names a cause and the ways out, longer than the window is wide: it reads whole on lines of its own.
  PInit->setWordWrap(true);
  PInit->setCaption(kBrowserStarting);

  WebBrowser = new ui::WebView(this);
  WebBrowser->setName("WebBrowser");
  WebBrowser->setParent(this);
  WebBrowser->setAlign(ui::alClient);
  WebBrowser->setColor(pf::rtl::clWhite);

  onActivate = pf::rtl::NotifyEvent::bind(this, &TBrowserFrm::KalvDBEditFormActivate);
  KalvDBEditFormCreate(this);
}

void TBrowserFrm::KalvDBEditFormCreate(Component*) {
  FMaximized = false;
  FMinimized = false;
}

void TBrowserFrm::KalvDBEditFormActivate(Component*) {
  if (isActive) return;
  isActive = true;
  InitBrowser();
}

void TBrowserFrm::BCloseClick(Component*) { close(); }

void TBrowserFrm::InitBrowser() {
  WebBrowser->navigate("");
  const std::int64_t start = BrowserClock()();
  // An engine that said why it cannot start is not waited for.
  while (!WebBrowser->hasWebView() && ui::WebView::engineFault().empty() &&
         BrowserClock()() - start < kStartLimitMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ui::Application::exists()) ui::application().processMessages();
    if (!WebBrowser->hasWebView()) WebBrowser->navigate("");
  }
  if (WebBrowser->hasWebView()) {
    PInit->setVisible(false);
    WebBrowser->navigate(URLBuff);
    return;
  }
  PInit->font().setColor(pf::rtl::clRed);
  const std::string& why = ui::WebView::engineFault();
  PInit->setCaption(why.empty() ? std::string(kBrowserInactive) : "Error: " + why);
}

void ShowModalBrowser(const std::string& Caption, const std::string& URL) {
  struct RemovePage {
    ~RemovePage() {
      const std::string page = pf::os::besideProgram("Browser.html");
      if (pf::rtl::fileExists(page)) pf::rtl::deleteFile(page);
    }
  } removePage;
  std::unique_ptr<TBrowserFrm> f(TKalvDBEditForm::CreateNew<TBrowserFrm>(nullptr));
  f->URLBuff = URL;
  f->setCaption(Caption);
  f->TitleBar->SetCaption(Caption);
  f->showModal();
}
