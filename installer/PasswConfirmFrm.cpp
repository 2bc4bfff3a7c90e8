#include "installer/PasswConfirmFrm.h"

#include "pf/rtl/format.h"

#include <algorithm>

#include "pf/ui/imaging.h"

#include "data/KalvDBSQLTable.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/field.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"

using pf::rtl::Component;
using pf::rtl::NotifyEvent;

const std::string g_PassSpecialChars = "#$%()*+,-.:;<=>?@[]^_{|}~";

std::size_t PasswordLength(const std::string& Utf8) {
  std::size_t n = 0;
  for (unsigned char c : Utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool PasswordCharsValid(const std::string& Text) {
  if (Text.empty()) return false;
  for (unsigned char c : Text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c != 0 && c < 128 && g_PassSpecialChars.find(static_cast<char>(c)) != std::string::npos)))
      return false;
  return true;
}

namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsSpecial(char32_t c) { return c < 128 && c != 0 && g_PassSpecialChars.find(static_cast<char>(c)) != std::string::npos; }
bool IsControlKey(char32_t c) { return c == 8 || c == 13 || c == 27; }

void Error(const std::string& Text, const std::string& Caption = "") { ShowKalvMessage(Text, Caption, mtError, mbOKOnly, mbOK); }

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) s += static_cast<char>(c);
  else if (c < 0x800) { s += static_cast<char>(0xC0 | (c >> 6)); s += static_cast<char>(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) { s += static_cast<char>(0xE0 | (c >> 12)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
  else { s += static_cast<char>(0xF0 | (c >> 18)); s += static_cast<char>(0x80 | ((c >> 12) & 0x3F)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
  return s;
}

void RefuseKey(char32_t& Key) {
  Error(MLCtrl32->mlCaracterInvalid.Text(), "[ " + Utf8Of(Key) + " ]");
  Key = 0;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
}

pf::ui::Panel* TopPanel(Component* Owner, pf::ui::WinControl* Parent, const char* Name, int Height) {
  auto* p = new pf::ui::Panel(Owner);
  p->setName(Name);
  p->setParent(Parent);
  p->setAlign(pf::ui::alTop);
  p->setHeight(Height);
  p->setBevelOuter(pf::ui::bvNone);
  p->setCaption("");
  return p;
}

kvz::TKalvActiveEdit* FieldWithLabel(Component* Owner, pf::ui::WinControl* Parent, const char* Name,
                                     const char* Caption, int Top, bool Password) {
  auto* l = new pf::ui::Label(Owner);
  l->setParent(Parent);
  l->setCaption(Caption);
  l->setBounds(8, Top + 4, 90, 15);
  auto* e = new kvz::TKalvActiveEdit(Owner);
  e->setName(Name);
  e->setParent(Parent);
  e->setBounds(100, Top, 180, 21);
  e->setText("");
  if (Password) e->setPasswordChar(U'*');
  l->setFocusControl(e);
  return e;
}

kvz::TKalvTouchButton* PictureButton(Component* Owner, pf::ui::WinControl* Parent, const char* Name,
                                     TKalvButtonKind Kind, int Top) {
  auto* b = new kvz::TKalvTouchButton(Owner);
  b->setName(Name);
  b->setParent(Parent);
  b->setBounds(6, Top, 36, 36);
  b->SetKind(Kind);
  b->SetCaptionVisible(false);
  return b;
}

}  // namespace

TFrmPasswConfirm::TFrmPasswConfirm(Component* aOwner, TKalvSQLConnection* aConnection, bool aVerOldPass,
                                   std::uint16_t aUserDet)
    : TKalvTitleForm(aOwner), b_VerOldPass(aVerOldPass), n_UserDet(aUserDet) {
  if (aConnection) ReadPolicy(aConnection);
  setName("FrmPasswConfirm");
  setCaption("Confirmare Parola");
  setBorderStyle(pf::ui::bsDialog);
  setPosition(pf::ui::poMainFormCenter);
  setKeyPreview(true);
  setClientSize(340, 300);

  pRight = new pf::ui::Panel(this);
  pRight->setName("pRight");
  pRight->setParent(this);
  pRight->setAlign(pf::ui::alRight);
  pRight->setWidth(48);
  pRight->setBevelOuter(pf::ui::bvNone);
  pRight->setCaption("");
  pParola = new pf::ui::Panel(this);
  pParola->setName("pParola");
  pParola->setParent(this);
  pParola->setAlign(pf::ui::alClient);
  pParola->setBevelOuter(pf::ui::bvNone);
  pParola->setCaption("");

  // Created bottom-up: each top-aligned panel goes above the ones made before it.
  pTop = TopPanel(this, pParola, "pTop", 20);
  pSepUser = TopPanel(this, pParola, "pSepUser", 10);
  pNume = TopPanel(this, pParola, "pNume", 25);
  pUsername = TopPanel(this, pParola, "pUsername", 25);
  pOldPass = TopPanel(this, pParola, "pOldPass", 25);
  pExplicatii = TopPanel(this, pParola, "pExplicatii", 120);
  pNewPass = TopPanel(this, pParola, "pNewPass", 50);
  pOptiuni = TopPanel(this, pParola, "pOptiuni", 23);
  for (pf::ui::Panel* p : {pOptiuni, pNewPass, pExplicatii, pOldPass, pUsername, pNume, pSepUser, pTop}) p->setTop(0);
  pOptiuni->setTop(0);
  pNewPass->setTop(23);
  pExplicatii->setTop(73);
  pOldPass->setTop(193);
  pUsername->setTop(218);
  pNume->setTop(243);
  pSepUser->setTop(268);
  pTop->setTop(278);

  Ascuns = new kvz::TKalvActiveCheckBox(this);
  Ascuns->setName("Ascuns");
  Ascuns->setParent(pOptiuni);
  Ascuns->setBounds(8, 3, 200, 17);
  Ascuns->setCaption("Parola ascunsa");
  Ascuns->SetChecked(true);
  Ascuns->onClick = NotifyEvent::bind(this, &TFrmPasswConfirm::AscunsClick);

  oEdPass1 = FieldWithLabel(this, pNewPass, "oEdPass1", "&Parola noua", 2, true);
  oEdPass2 = FieldWithLabel(this, pNewPass, "oEdPass2", "&Confirmare", 26, true);
  oEdPassO = FieldWithLabel(this, pOldPass, "oEdPassO", "Parola &veche", 2, true);
  oEdUsername = FieldWithLabel(this, pUsername, "oEdUsername", "Username", 2, false);
  oEdNume = FieldWithLabel(this, pNume, "oEdNume", "Nume", 2, false);
  oEdPass1->onChange = NotifyEvent::bind(this, &TFrmPasswConfirm::oEdPass1Change);
  oEdPass2->onChange = NotifyEvent::bind(this, &TFrmPasswConfirm::oEdPass1Change);
  oEdPass1->onKeyPress = pf::ui::KeyPressEvent::bind(this, &TFrmPasswConfirm::PassKeyPress);
  oEdUsername->onKeyPress = pf::ui::KeyPressEvent::bind(this, &TFrmPasswConfirm::UsernameKeyPress);
  oEdNume->onKeyPress = pf::ui::KeyPressEvent::bind(this, &TFrmPasswConfirm::NumeKeyPress);

  Memo1 = new pf::ui::Memo(this);
  Memo1->setName("Memo1");
  Memo1->setParent(pExplicatii);
  Memo1->setAlign(pf::ui::alClient);
  Memo1->setBorderStyle(pf::ui::bsNone);
  Memo1->setTabStop(false);
  Memo1->setReadOnly(true);
  Memo1->setText("Restrictii\n - sa aiba o lungime cuprinsa intre #min# si 30 de caractere\n"
                 " - primul caracter trebuie sa fie litera sau cifra\n - sa contina minim \n"
                 "      #UC# litere mari, #lc# litere mici, #num# cifre \n      si #cs# caractere speciale\n"
                 " - caractere speciale permise: \n      @ # $ % ^ ~ * - + < = > ( ) [ ] { } : ; , . _ | ?");

  bRandom = PictureButton(this, pRight, "bRandom", mkRetry, 8);
  bRandom->onClick = NotifyEvent::bind(this, &TFrmPasswConfirm::bRandomClick);
  oBtCancel = PictureButton(this, pRight, "oBtCancel", mkExit, 50);
  oBtCancel->setModalResult(pf::ui::mrCancel);
  oBtCancel->setCancel(true);
  oBtOk = PictureButton(this, pRight, "oBtOk", mkOK, 92);
  oBtOk->setModalResult(pf::ui::mrOk);
  oBtOk->setDefault(true);
  oBtOk->onClick = NotifyEvent::bind(this, &TFrmPasswConfirm::oBtOkClick);

  onShow = NotifyEvent::bind(this, &TFrmPasswConfirm::KalvTitleFormShow);
  loaded();
  if (TitleBar()) TitleBar()->SetCaption("Confirmare Parola");
  KalvTitleFormCreate(this);
}

void TFrmPasswConfirm::ReadPolicy(TKalvSQLConnection* aConnection) {
  try {
    TKalvDBSQLTable Q;
    Q.setConnection(aConnection);
    Q.setSql("SELECT \n Greatest(Max(Coalesce(CASE WHEN CODCFG = 1 THEN VALCFG ELSE 0 END, 0)),2) MinUpperCase, \n"
             " Greatest(Max(Coalesce(CASE WHEN CODCFG = 2 THEN VALCFG ELSE 0 END, 0)),2) MinLowerCase, \n"
             " Greatest(Max(Coalesce(CASE WHEN CODCFG = 3 THEN VALCFG ELSE 0 END, 0)),2) MinNumericC, \n"
             " Greatest(Max(Coalesce(CASE WHEN CODCFG = 4 THEN VALCFG ELSE 0 END, 0)),2) MinSpecialC, \n"
             " Greatest(Max(Coalesce(CASE WHEN CODCFG = 5 THEN VALCFG ELSE 0 END, 0)),8) MinLength, \n"
             " Max(Coalesce(CASE WHEN CODCFG = 6 THEN VALCFG ELSE 0 END, 0))             TryBypass, \n"
             " Max(Coalesce(CASE WHEN CODCFG = 7 THEN VALCFG ELSE 0 END, 0))             ZileMax \n"
             "FROM ZADAZIVUZ.PASSCFG");
    Q.open();
    if (Q.eof()) return;
    n_UC = static_cast<std::uint16_t>(Q.fieldByName("MinUpperCase").asInteger());
    n_lc = static_cast<std::uint16_t>(Q.fieldByName("MinLowerCase").asInteger());
    n_num = static_cast<std::uint16_t>(Q.fieldByName("MinNumericC").asInteger());
    n_cs = static_cast<std::uint16_t>(Q.fieldByName("MinSpecialC").asInteger());
    n_min = static_cast<std::uint16_t>(Q.fieldByName("MinLength").asInteger());
    const int bypass = Q.fieldByName("TryBypass").asInteger();
    if (bypass != 0) TryMax = bypass;
    else TryPas = 0;
    ZileMax = Q.fieldByName("ZileMax").asInteger();
  } catch (...) {
  }
}

void TFrmPasswConfirm::KalvTitleFormCreate(Component*) {
  if (ExeDirFileExists("PassOK.dat", false)) TryIni = TryMax;
}

void TFrmPasswConfirm::KalvTitleFormShow(Component*) {
  oEdPass1->setText(m_sPassw);
  oEdPass2->setText(m_sPassw);
  TryCnt = TryIni;
  pOldPass->setVisible(b_VerOldPass);
  pNume->setVisible(n_UserDet > 1);
  pUsername->setVisible(n_UserDet > 0);
  pSepUser->setVisible(n_UserDet > 0);
  std::string memo = Memo1->text();
  ReplaceAll(memo, "#UC#", std::to_string(n_UC));
  ReplaceAll(memo, "#lc#", std::to_string(n_lc));
  ReplaceAll(memo, "#num#", std::to_string(n_num));
  ReplaceAll(memo, "#cs#", std::to_string(n_cs));
  ReplaceAll(memo, "#min#", std::to_string(n_min));
  Memo1->setText(memo);
  if (n_UserDet == 0) setActiveControl(b_VerOldPass ? oEdPassO : oEdPass1);
  else if (n_UserDet == 1) setActiveControl(oEdUsername);
  else setActiveControl(oEdNume);
  {
    // The rules are read whole, without scrolling: their panel grows to the memo's wrapped text.
    pf::ui::Bitmap probe(1, 1);
    probe.canvas().font().assign(Memo1->font());
    const int w = Memo1->clientWidth() > 50 ? Memo1->clientWidth() : clientWidth() - pRight->width();
    // The editor wraps a little narrower than the probe (its margins) and spaces its lines wider.
    pf::rtl::Rect r(0, 0, std::max(50, w - 20), 0);
    probe.canvas().drawText(Memo1->text(), r, pf::ui::DT_CALCRECT | pf::ui::DT_WORDBREAK | pf::ui::DT_NOPREFIX);
    pExplicatii->setHeight(std::max(120, r.height() * 5 / 4 + 16));
  }
  int h = pParola->top() + 15;
  for (pf::ui::Panel* p : {pOptiuni, pNewPass, pExplicatii, pOldPass, pUsername, pNume, pSepUser, pTop})
    if (p->visible()) h += p->height();
  setHeight(h);
}

int TFrmPasswConfirm::GetZileMax(int pOldVal) const {
  int v = pOldVal < 0 ? 0 : pOldVal;
  if (ZileMax == 0) return v;
  if (v == 0 || v > ZileMax) return ZileMax;
  return v;
}

bool TFrmPasswConfirm::ValidateInputs() {
  const std::string p1 = oEdPass1->text(), p2 = oEdPass2->text();
  if (p1.empty()) { Error(Ml2->mlIntroduParola.Text()); return false; }
  if (p2.empty()) { Error(Ml2->mlConfirmaParola.Text()); return false; }
  if (p1 != p2) { Error(Ml2->mlReintroduParola.Text()); return false; }
  if (PasswordLength(p1) > 30) { Error(MLCtrl32->mlMaxim30Caractere.Text()); return false; }
  // The minimum length is never bypassed by repeated tries: a short password is refused every time.
  if (PasswordLength(p1) < n_min) {
    Error(pf::rtl::format(Ml6->mlMinimSCaractere.Text(), std::to_string(n_min)));
    return false;
  }
  int d = 0, l = 0, u = 0, s = 0;
  for (unsigned char c : p1) {
    if (IsDigit(c)) ++d;
    else if (IsLower(c)) ++l;
    else if (IsUpper(c)) ++u;
    else if (IsSpecial(c)) ++s;
    else { Error(MLCtrl32->mlParolaContineCaractereInvalide.Text()); return false; }
  }
  if (IsSpecial(static_cast<unsigned char>(p1[0]))) { Error(MLCtrl32->mlPrimulCaracterTrebuieSaFieOLitera.Text()); return false; }
  if (TryCnt >= TryMax) return true;
  if (d >= 2 && l >= 2 && u >= 2 && s >= 2) return true;
  Error(Ml3->mlParolaNuRespectaCriteriileDeComplexitate.Text());
  TryCnt += TryPas;
  return TryCnt >= TryMax;
}

void TFrmPasswConfirm::oBtOkClick(Component*) {
  if (ValidateInputs()) {
    m_sPassw = oEdPass1->text();
    m_Nume = oEdNume->text();
    m_Username = oEdUsername->text();
    setModalResult(pf::ui::mrOk);
  } else {
    setModalResult(pf::ui::mrNone);
  }
}

void TFrmPasswConfirm::bRandomClick(Component*) {
  const std::string p = GenerateRandomPassword();
  oEdPass1->setText(p);
  oEdPass2->setText(p);
}

void TFrmPasswConfirm::AscunsClick(Component*) {
  const char32_t c = Ascuns->Checked() ? U'*' : 0;
  for (auto* e : {oEdPass1, oEdPass2, oEdPassO}) e->setPasswordChar(c);
}

void TFrmPasswConfirm::oEdPass1Change(Component*) { TryCnt = TryIni; }

void TFrmPasswConfirm::PassKeyPress(Component*, char32_t& Key) {
  if (!(IsDigit(Key) || IsLower(Key) || IsUpper(Key) || IsSpecial(Key) || IsControlKey(Key))) RefuseKey(Key);
}

void TFrmPasswConfirm::UsernameKeyPress(Component*, char32_t& Key) {
  if (!(IsDigit(Key) || IsLower(Key) || IsUpper(Key) || IsControlKey(Key))) RefuseKey(Key);
}

void TFrmPasswConfirm::NumeKeyPress(Component*, char32_t& Key) {
  if (!(IsLower(Key) || IsUpper(Key) || Key == ' ' || IsControlKey(Key))) RefuseKey(Key);
}
