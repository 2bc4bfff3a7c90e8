#pragma once
// The new-password dialog: the password twice, checked against the complexity policy (built-in defaults or the
// table ZADAZIVUZ.PASSCFG of a given connection), a bypass counter for weak passwords, optional old password,
// user name and person's name.

#include <cstdint>
#include <string>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"

class TKalvSQLConnection;

// The 25 special characters a password may hold.
extern const std::string g_PassSpecialChars;
// Characters, not bytes, of a UTF-8 text: the 30-character limit counts what the user typed.
std::size_t PasswordLength(const std::string& Utf8);
// Whether every character of a non-empty text is a digit, an ASCII letter or one of the special characters: the
// only characters a password may hold where it is written between double quotes (Oracle).
bool PasswordCharsValid(const std::string& Text);

class TFrmPasswConfirm : public TKalvTitleForm {
public:
  TFrmPasswConfirm(pf::rtl::Component* aOwner, TKalvSQLConnection* aConnection, bool aVerOldPass,
                   std::uint16_t aUserDet);
  std::string className() const override { return "TFrmPasswConfirm"; }

  std::string GetPasswword() const { return m_sPassw; }
  std::string GetNume() const { return m_Nume; }
  std::string GetUsername() const { return m_Username; }
  std::string GetOldPass() const { return oEdPassO->text(); }
  void SetPassword(const std::string& Passw) { m_sPassw = Passw; }
  int GetZileMax(int pOldVal) const;
  bool ValidateInputs();

  void KalvTitleFormCreate(pf::rtl::Component* Sender);
  void KalvTitleFormShow(pf::rtl::Component* Sender);
  void oBtOkClick(pf::rtl::Component* Sender);
  void bRandomClick(pf::rtl::Component* Sender);
  void AscunsClick(pf::rtl::Component* Sender);
  void oEdPass1Change(pf::rtl::Component* Sender);
  void PassKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void UsernameKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  void NumeKeyPress(pf::rtl::Component* Sender, char32_t& Key);

  pf::ui::Panel *pParola, *pOptiuni, *pNewPass, *pExplicatii, *pOldPass, *pUsername, *pNume, *pSepUser, *pTop, *pRight;
  kvz::TKalvActiveCheckBox* Ascuns;
  kvz::TKalvActiveEdit *oEdPass1, *oEdPass2, *oEdPassO, *oEdUsername, *oEdNume;
  pf::ui::Memo* Memo1;
  kvz::TKalvTouchButton *bRandom, *oBtCancel, *oBtOk;

  bool b_VerOldPass = false;
  std::uint16_t n_UserDet = 0;
  std::string m_Nume, m_Username, m_sPassw;
  std::uint16_t n_UC = 2, n_lc = 2, n_num = 2, n_cs = 2, n_min = 8;
  int TryPas = 1, TryIni = 0, TryCnt = 0, TryMax = 3, ZileMax = 0;

private:
  void ReadPolicy(TKalvSQLConnection* aConnection);
};
