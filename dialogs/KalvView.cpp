#include "dialogs/KalvView.h"

#include <memory>

#include "dialogs/FindText.h"
#include "dialogs/KalvDialogParts.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtils.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

TKalvViewFrm* g_KalvViewFrm = nullptr;

namespace {
constexpr pf::rtl::Color kClPaper = 0xB6B6B6, kClGrid = 0xDFDFDF;
const char* const kDesignText = "Pentru a vizualiza modificarile din versiunea curenta puteti accesa link-ul de mai sus.";
// The maker's portal as the installer's login links to it; a site keeps its own in Defaults.Ini [PORTAL] Address.
const char* const kDefaultPortal = "https://www.example.com/kalvorbin";

}  // namespace

std::string EditionWord(int Code) {
  switch (Code) {
    case 2: return "Sornavel";
    case 3: return "Quellimar";
    case 4: return "Tobrandi";
    case 5: return "Velunastro";
    case 6: return "Gorvintel";
    case 7: return "Habrucet";
    default: return "Vendrasol";
  }
}

std::string PortalAddress() {
  std::string a = pf::rtl::trim(ReadIniBesideExe("PORTAL", "Address", kDefaultPortal, "Defaults.Ini"));
  while (!a.empty() && a.back() == '/') a.pop_back();
  return a.empty() ? std::string(kDefaultPortal) : a;
}

TKalvViewFrm::TKalvViewFrm(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setName("KalvViewFrm");
  SetUpDialogForm(*this, 803, 399, kClGrid);
  setTag(-1);

  PTitle = DialogTitlePanel(this, this, 41, kClPaper);
  Image1 = new ui::Image(this);
  Image1->setName("Image1");
  Image1->setParent(PTitle);
  Image1->setBounds(6, 4, 32, 32);
  TitleBar = new TKalvTitleBar(this);
  TitleBar->setName("TitleBar");
  TitleBar->setParent(PTitle);
  // Beside the picture, not across the strip: the buttons on the right keep the strip's whole height, which the
  // two lines of "Ignora#atentionarea" need.
  TitleBar->setAlign(ui::alNone);
  TitleBar->setBounds(44, 0, 400, 22);
  TitleBar->SetStartColor(kClPaper);
  TitleBar->SetEndColor(kClPaper);
  LVer = new ui::Label(this);
  LVer->setName("LVer");
  LVer->setParent(PTitle);
  LVer->setBounds(48, 22, 300, 16);
  LVer->font().setStyle(ui::fsBold);
  Panel2 = DialogPanel(this, PTitle, "Panel2", ui::alRight, 50);
  BClose = DialogButton(this, Panel2, "BClose", mkExit, ui::alRight, 50);
  BClose->setHint("Iesire#<Esc>");
  BClose->setCancel(true);
  BClose->SetModalResult(ui::mrCancel);
  POk = DialogPanel(this, PTitle, "POk", ui::alRight, 130);
  BOK = DialogButton(this, POk, "BOK", mkOK, ui::alRight, 130);
  BOK->SetCaption("Ignora#atentionarea");
  BOK->setHint("Ignora atentionarea");
  BOK->SetModalResult(ui::mrOk);

  Panel1 = DialogPanel(this, this, "Panel1", ui::alTop, 30);
  BFindTextNext = DialogButton(this, Panel1, "BFindTextNext", mkFindNext, ui::alRight, 40);
  BFindTextNext->onClick = pf::rtl::NotifyEvent::bind(this, &TKalvViewFrm::BFindTextNextClick);
  BFindText = DialogButton(this, Panel1, "BFindText", mkLupa, ui::alRight, 40);
  BFindText->onClick = pf::rtl::NotifyEvent::bind(this, &TKalvViewFrm::BFindTextClick);
  LabelURL = new TKalvActiveLabel(this);
  LabelURL->setName("LabelURL");
  LabelURL->setParent(Panel1);
  LabelURL->setBounds(10, 7, 250, 16);
  LabelURL->SetIsFormated(true);
  LabelURL->SetAccelColor(pf::rtl::clRed);
  LabelURL->SetBlinkingInterval(400);
  LabelURL->SetBlinkingEnabled(true);
  LUrl = new ui::Label(this);
  LUrl->setName("LUrl");
  LUrl->setParent(Panel1);
  LUrl->setAutoSize(false);
  LUrl->setBounds(260, 7, 420, 16);
  LUrl->setAlignment(ui::taCenter);
  LUrl->font().setColor(pf::rtl::clBlue);
  LUrl->font().setStyle(ui::fsUnderline);
  LUrl->setCursor(ui::crHandPoint);
  LUrl->onClick = pf::rtl::NotifyEvent::bind(this, &TKalvViewFrm::LUrlClick);

  PNotificari = DialogPanel(this, this, "PNotificari", ui::alBottom, 156);
  PBlink = DialogPanel(this, PNotificari, "PBlink", ui::alTop, 24);
  LTipFact = new TKalvActiveLabel(this);
  LTipFact->setName("LTipFact");
  LTipFact->setParent(PBlink);
  LTipFact->setBounds(10, 4, 400, 16);
  LTipFact->SetIsFormated(true);
  LTipFact->SetAccelColor(pf::rtl::clRed);
  LTipFact->SetBlinkingInterval(400);
  LTipFact->SetBlinkingEnabled(true);
  LTipFact->setCaption("~Notificare de la serverul Kalvorbin !");
  WebBrowser = new ui::WebView(this);
  WebBrowser->setName("WebBrowser");
  WebBrowser->setParent(PNotificari);
  WebBrowser->setAlign(ui::alClient);

  Split = new ui::Splitter(this);
  Split->setName("Split");
  Split->setParent(this);
  Split->setHeight(4);
  Split->setTop(PNotificari->top() - 4);
  Split->setAlign(ui::alBottom);

  InfoText = new ui::Memo(this);
  InfoText->setName("InfoText");
  InfoText->setParent(this);
  InfoText->setAlign(ui::alClient);
  InfoText->setReadOnly(true);
  InfoText->setScrollBars(ui::ssVertical);
  InfoText->setColor(kClPaper);
  InfoText->setText(kDesignText);

  onShow = pf::rtl::NotifyEvent::bind(this, &TKalvViewFrm::KalvDBEditFormShow);
  KalvDBEditFormCreate(this);
}

void TKalvViewFrm::KalvDBEditFormCreate(Component*) {
  TitleBar->EditForm = nullptr;
  Versiune = "Prezentare";
  TipNotificare = 0;
}

void TKalvViewFrm::KalvDBEditFormShow(Component*) {
  std::string V = Versiune;
  if (const std::size_t blank = V.find(' '); blank != std::string::npos) V.erase(blank);
  LVer->setCaption(EditionWord(g_Edition) + " " + V);
  if (!Mesaj.empty()) {
    InfoText->setText(Mesaj);
  } else {
    V = pf::rtl::stringReplace(V, "/", "_");
    V = pf::rtl::stringReplace(V, ",", "");
    Versiune = V;
  }
  POk->setVisible(false);
  LUrl->setCaption(URL);
  bool opened = false;
  switch (TipNotificare) {
    case 1:
      WebBrowser->navigate(PortalAddress() + "/status_efactura.html");
      opened = WebBrowser->hasWebView();
      break;
    case 2:
      POk->setVisible(true);
      break;
    case 3:
      LUrl->setCaption("");
      PBlink->setVisible(false);
      WebBrowser->navigate(URL);
      opened = WebBrowser->hasWebView();
      break;
    default:
      break;
  }
  // A web view whose engine cannot start shows why in the panel.
  if (!opened && (TipNotificare == 1 || TipNotificare == 3)) opened = !ui::WebView::engineFault().empty();
  if (TipNotificare == 0 || !opened) {
    Split->setVisible(false);
    PNotificari->setVisible(false);
  }
}

void TKalvViewFrm::LUrlClick(Component*) { OpenInDefaultBrowser(URL); }

void TKalvViewFrm::BFindTextClick(Component*) { TFrmFindText::ExecuteRich(this, InfoText, ""); }

void TKalvViewFrm::BFindTextNextClick(Component*) { TFrmFindText::FindRichNext(this, InfoText); }

void TKalvViewFrm::ReadChild() {
  const int h = LoadInteger("PNotificari_Height", PNotificari->height());
  if (h != 0) PNotificari->setHeight(h);
}

void TKalvViewFrm::WriteChild() { SaveInteger("PNotificari_Height", PNotificari->height(), 0); }

int ShowInfoVer(const std::string& Mesaj, const std::string& LinkCaption, const std::string& URL, int Kind, int aTag) {
  std::unique_ptr<TKalvViewFrm> f(TKalvDBEditForm::CreateNew<TKalvViewFrm>(nullptr));
  g_KalvViewFrm = f.get();
  struct Clear {
    ~Clear() { g_KalvViewFrm = nullptr; }
  } clear;
  f->setTag(aTag);
  f->Mesaj = Mesaj;
  f->Versiune.clear();
  f->LabelURL->setCaption("~" + LinkCaption);
  f->URL = URL;
  f->TipNotificare = Kind;
  return f->showModal();
}
