#pragma once
// The login window: a borderless picture with the administrator's user name and password; connects the
// installer's connection, prepares the session and fills the main window's server information.

#include <string>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"

// The login's user name and password (written by the login before any use).
extern std::string g_LoginUser, g_LoginPassword;

class TFrmLoginInstall : public TKalvTitleForm {
public:
  explicit TFrmLoginInstall(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmLoginInstall"; }

  void KalvTitleFormShow(pf::rtl::Component* Sender);
  void oOkClick(pf::rtl::Component* Sender);
  void oCancelClick(pf::rtl::Component* Sender);
  void kvz_link1Click(pf::rtl::Component* Sender);
  void KalvTitleFormKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);

  pf::ui::Image* mKVZ1;
  kvz::TKalvActiveEdit *oUsers, *oPassw;
  kvz::TKalvTouchButton* oOk;
  pf::ui::Label *oCancel, *kvz_link1, *Server, *DBA, *LParola1, *LUtilizator;
  pf::ui::Image *iOra, *iPG;

protected:
  void wndProc(pf::ui::Message& m) override;
};

extern TFrmLoginInstall* FrmLoginInstall;
