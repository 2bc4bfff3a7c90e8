#pragma once
// The options object of the run: its creation fixes the language from Defaults.Ini (and opens the local lexicon
// in translation mode), its destruction writes the language back; Initializare and Salvare read and save one
// user's display options in KVOption.ini (section = user name followed by the module extension).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pf/rtl/types.h"

// Fixes the language of the run from Defaults.Ini beside the program (g_Language, g_TranslationOn), translation
// mode from the marker file Traducere.dat, and opens the local lexicon in translation mode. The start-up runs it
// before any text is translated; the options object's creation runs it again.
void FixProgramLanguage();
// Tells the user, once, that the local lexicon could not be read when the language was fixed (and where it went).
void TellUnreadableLocalLexicon();

class TOptObj {
public:
  TOptObj();
  ~TOptObj();
  TOptObj(const TOptObj&) = delete;
  TOptObj& operator=(const TOptObj&) = delete;

  void Initializare(const std::string& User, const std::string& Tip);
  // Nothing unless Initializare completed; writes the section User + ExtensieModul.
  void Salvare(const std::string& User, const std::string& Tip);

  bool InitializareOk = false;
  bool AutoDash = false;
  bool FaraFirma = false;
  bool ShowStoc = false;
  bool ShowAction = true;
  bool ToolbarDateOff = false;
  bool HiddenGraf = false;
  bool ToolbarListeOff = false;
  bool SmartOn = true;
  bool UsersOn = true;
  std::int32_t LastModule = 0;
  std::int32_t DateSauListe = 0;
  std::int32_t SpeedOn = 0;
  std::int32_t ListFactVer = 0;
  std::int32_t ListTransfVer = 0;
  std::int32_t CarnetFactIes = 0;
  std::int32_t UserListDir = 0;
  std::int32_t CopilasiArt = 4;
  std::int32_t COpilasiArt1 = 4;
  std::int32_t CopilasiPart = 4;
  std::int32_t CopilasiPart1 = 4;
  std::int32_t CopilasiGest = 4;
  std::int32_t TipFiltruLista = 1;
  std::int32_t VerListaF = -1;
  std::int32_t VerListaDL = -1;
  std::int32_t TipMenuD = 1;
  std::int32_t TipMenuL = 1;
  std::int32_t CodCasaMarcat = -1;
  std::int32_t TipCasaEURO = -1;
  std::int32_t CodCasaMarcatCashCarry = -1;
  std::array<std::int32_t, 22> BtnSenderTags{};  // 1..21 used
  std::array<std::int32_t, 16> GrafColor{};      // 1..15 used
  bool MenuAdjusted = false;
  std::string ExtensieModul;
  std::string DataLunaraComanda;
  std::array<std::string, 11> vectRecentActionD;
  std::array<std::int32_t, 11> vectRecentActionL{};
  std::array<std::string, 11> vectRecentActionLH;
  bool Shadows = true;

private:
  // The section written into the file as read again under the folder's lock.
  void SalvareUnderLock(const std::string& User);
};

extern TOptObj* g_Options;

// The timed message form's switch and placement (kept in KVOption.ini).
extern bool g_UseTimeForm;
extern int g_TimeFormAlpha, g_TimeFormWidth, g_TimeFormHeight, g_TimeFormLeft, g_TimeFormTop;

// Size of the primary screen for the default placements (the window layer installs it; 1920 x 1080 without).
extern std::function<pf::rtl::Size()> g_PrimaryScreenSizeHook;

// The process-wide options object: made by the program's start-up block, freed by it after the main loop.
extern TOptObj* g_OptObj;
