#include "installer/LoginInstallFrm.h"

#include "installer/FileUtils.h"
#include "installer/MainInstallFrm.h"
#include "pf/os/folders.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"

using pf::rtl::Component;
using pf::rtl::NotifyEvent;

std::string g_LoginUser, g_LoginPassword;
TFrmLoginInstall* FrmLoginInstall = nullptr;

namespace {

pf::ui::Image* Picture(Component* Owner, pf::ui::WinControl* Parent, const char* Name, const std::string& File) {
  auto* i = new pf::ui::Image(Owner);
  i->setName(Name);
  i->setParent(Parent);
  i->setAutoSize(true);
  const std::string path = pf::os::programDir() + "installer/" + File;
  try {
    i->picture().loadFromFile(FileExistsAt(path) ? path : std::string(KVZ_INSTALLER_RESOURCES) + "/" + File);
  } catch (...) {
  }
  return i;
}

pf::ui::Label* HotLabel(Component* Owner, pf::ui::WinControl* Parent, const char* Name) {
  auto* l = new pf::ui::Label(Owner);
  l->setName(Name);
  l->setParent(Parent);
  l->setTransparent(true);
  return l;
}

}  // namespace

TFrmLoginInstall::TFrmLoginInstall(Component* AOwner) : TKalvTitleForm(AOwner) {
  setName("FrmLoginInstall");
  setCaption("Kalvorbin SERVICE Login");
  setBorderStyle(pf::ui::bsNone);
  setPosition(pf::ui::poScreenCenter);
  setColor(pf::rtl::clGray);
  setKeyPreview(true);
  setDoubleBuffered(true);

  mKVZ1 = Picture(this, this, "mKVZ1", "login.png");
  oUsers = new kvz::TKalvActiveEdit(this);
  oUsers->setName("oUsers");
  oUsers->setParent(this);
  oPassw = new kvz::TKalvActiveEdit(this);
  oPassw->setName("oPassw");
  oPassw->setParent(this);
  oPassw->setPasswordChar(U'*');
  oOk = new kvz::TKalvTouchButton(this);
  oOk->setName("oOk");
  oOk->setParent(this);
  oOk->setCaption("O&K");
  oOk->SetCaptionVisible(false);
  oOk->SetKind(mkOK);
  oOk->setModalResult(pf::ui::mrOk);
  oOk->onClick = NotifyEvent::bind(this, &TFrmLoginInstall::oOkClick);
  oCancel = HotLabel(this, this, "oCancel");
  oCancel->onClick = NotifyEvent::bind(this, &TFrmLoginInstall::oCancelClick);
  kvz_link1 = HotLabel(this, this, "kvz_link1");
  kvz_link1->onClick = NotifyEvent::bind(this, &TFrmLoginInstall::kvz_link1Click);
  Server = HotLabel(this, this, "Server");
  Server->setAutoSize(false);
  Server->setBounds(245, 242, 70, 15);
  Server->setCaption("KalvDB2");
  Server->setAlignment(pf::ui::taRightJustify);
  Server->font().setColor(pf::rtl::clWhite);
  DBA = HotLabel(this, this, "DBA");
  DBA->setAutoSize(false);
  DBA->setCaption("DataBase Admin");
  DBA->setAlignment(pf::ui::taRightJustify);
  DBA->font().setStyle(pf::ui::fsBold);
  DBA->font().setColor(pf::rtl::clWhite);
  LParola1 = HotLabel(this, this, "LParola1");
  LParola1->setCaption("Parola");
  LParola1->setVisible(false);
  iOra = Picture(this, this, "iOra", "logo_ora.png");
  iPG = Picture(this, this, "iPG", "logo_pg.png");

  onShow = NotifyEvent::bind(this, &TFrmLoginInstall::KalvTitleFormShow);
  onKeyDown = pf::ui::KeyEvent::bind(this, &TFrmLoginInstall::KalvTitleFormKeyDown);
  loaded();
  if (TitleBar()) {
    TitleBar()->SetCaption("Kalvorbin SERVICE Login");
    TitleBar()->setHeight(0);
  }
}

void TFrmLoginInstall::KalvTitleFormShow(Component*) {
  const int pw = mKVZ1->width() > 0 ? mKVZ1->width() : 335;
  const int ph = mKVZ1->height() > 0 ? mKVZ1->height() : 345;
  setClientSize(pw, ph);
  mKVZ1->setBounds(0, 0, pw, ph);
  oCancel->setCaption("     ");
  oCancel->setTop(0);
  oCancel->setLeft(pw - oCancel->width());
  oUsers->setBounds(76, 169, 163, oUsers->height());
  oPassw->setBounds(76, 205, 163, oPassw->height());
  oOk->setBounds(244, 203, 35, 25);
  kvz_link1->setCaption("          ");
  kvz_link1->setTop(316);
  kvz_link1->setLeft(19);
  Server->setLeft(245);
  Server->setTop(242);
  DBA->setBounds(Server->left(), 325, Server->width(), 15);
  iOra->setVisible(!g_PostgreSQL);
  iPG->setVisible(g_PostgreSQL);
  pf::ui::Image* logo = g_PostgreSQL ? iPG : iOra;
  logo->setLeft(Server->left() + Server->width() - logo->width());
  logo->setTop(282);
  oUsers->setText(g_PostgreSQL ? "postgres" : "SYSTEM");
  Server->setCaption(g_PostgreSQL ? g_ServerAlias : g_ServerHost);
  oPassw->setText("");
  setActiveControl(oPassw);
}

void TFrmLoginInstall::oOkClick(Component*) {
  g_LoginUser = oUsers->text();
  g_LoginPassword = oPassw->text();
  if (g_LoginUser.empty()) {
    ShowKalvMessage(Ml6->mlIntroduUtilizator.Text(), "", mtError, mbOKOnly, mbOK);
    setModalResult(pf::ui::mrNone);
    return;
  }
  if (g_LoginPassword.empty()) {
    ShowKalvMessage(Ml6->mlIntroduParola.Text(), "", mtError, mbOKOnly, mbOK);
    setModalResult(pf::ui::mrNone);
    return;
  }
  try {
    const std::string failure = "Conexiune refuzata !!! ";
    g_InstallConnection->params().set("User_Name", oUsers->text());
    g_InstallConnection->params().set("Password", oPassw->text());
    try {
      g_InstallConnection->setConnected(true);
      g_InstallConnection->SetSessionSetings();
      if (FrmMainInstall) FrmMainInstall->AfterConnect();
      setModalResult(pf::ui::mrOk);
    } catch (const std::exception& e) {
      ShowKalvMessage(failure + "\n\r" + e.what(), "", mtError, mbOKOnly, mbOK);
      setModalResult(pf::ui::mrCancel);
    } catch (...) {
      ShowKalvMessage(failure, "", mtError, mbOKOnly, mbOK);
      setModalResult(pf::ui::mrCancel);
    }
    g_InstallConnection->SetAdmin(g_LoginUser);
  } catch (...) {
    setModalResult(pf::ui::mrNone);
  }
}

void TFrmLoginInstall::oCancelClick(Component*) { setModalResult(pf::ui::mrCancel); }

void TFrmLoginInstall::kvz_link1Click(Component*) { OpenInDefaultBrowser("https://www.example.com/kalvorbin"); }

void TFrmLoginInstall::KalvTitleFormKeyDown(Component*, int& Key, pf::ui::ShiftState) {
  // The key is used up here: passed on, Return would also press the focused OK button (a second login).
  if (Key == 13) {
    Key = 0;
    oOkClick(this);
  } else if (Key == 27) {
    Key = 0;
    setModalResult(pf::ui::mrCancel);
  }
}

void TFrmLoginInstall::wndProc(pf::ui::Message& m) {
  if (m.msg == pf::ui::WM_NCLBUTTONDBLCLK) {
    m.result = 0;
    return;
  }
  TKalvTitleForm::wndProc(m);
  if (m.msg == pf::ui::WM_NCHITTEST && m.result == pf::ui::HTCLIENT) {
    const pf::rtl::Point p = screenToClient(pf::rtl::Point{static_cast<int>(static_cast<std::int16_t>(m.lParam & 0xFFFF)),
                                                           static_cast<int>(static_cast<std::int16_t>((m.lParam >> 16) & 0xFFFF))});
    pf::ui::Control* under = controlAtPos(p, true, false);
    if (!under || !under->onClick) m.result = pf::ui::HTCAPTION;
  }
}
