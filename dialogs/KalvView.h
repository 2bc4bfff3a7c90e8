#pragma once
// The version and notification viewer: a message in a read-only text box under a title strip with the product's
// edition and version, an optional link line and an optional notification panel showing a web page. Validation
// errors and warnings of documents are shown with it; a warning can be ignored with "Ignora#atentionarea" (OK).

#include <string>

#include "designer/KalvDBEditForm.h"
#include "forms/KalvActives.h"
#include "forms/KalvPanels.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/webview.h"

class TKalvViewFrm : public TKalvDBEditForm {
public:
  explicit TKalvViewFrm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvViewFrm"; }

  TKalvTitleMovePanel* PTitle = nullptr;
  pf::ui::Image* Image1 = nullptr;
  TKalvTitleBar* TitleBar = nullptr;
  pf::ui::Label* LVer = nullptr;
  pf::ui::Panel *Panel2 = nullptr, *POk = nullptr;
  kvz::TKalvGlassButton *BClose = nullptr, *BOK = nullptr;
  pf::ui::Panel* Panel1 = nullptr;
  pf::ui::Label* LUrl = nullptr;
  kvz::TKalvActiveLabel* LabelURL = nullptr;
  kvz::TKalvGlassButton *BFindText = nullptr, *BFindTextNext = nullptr;
  pf::ui::Memo* InfoText = nullptr;
  pf::ui::Splitter* Split = nullptr;
  pf::ui::Panel *PNotificari = nullptr, *PBlink = nullptr;
  kvz::TKalvActiveLabel* LTipFact = nullptr;
  pf::ui::WebView* WebBrowser = nullptr;

  std::string Mesaj, Versiune, URLLabel, URL;
  int TipNotificare = 0;

  void KalvDBEditFormCreate(pf::rtl::Component* Sender);
  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void LUrlClick(pf::rtl::Component* Sender);
  void BFindTextClick(pf::rtl::Component* Sender);
  void BFindTextNextClick(pf::rtl::Component* Sender);
  void ReadChild() override;
  void WriteChild() override;
};

// The viewer while ShowInfoVer runs.
extern TKalvViewFrm* g_KalvViewFrm;

// The edition word of an edition code (Vendrasol for any code without its own word).
std::string EditionWord(int Code);
// The address of the maker's portal: [PORTAL] Address of Defaults.Ini beside the program.
std::string PortalAddress();

// Shows the message modally; the modal result of the button pressed (OK only through "Ignora#atentionarea").
int ShowInfoVer(const std::string& Mesaj, const std::string& LinkCaption, const std::string& URL, int Kind, int aTag);
