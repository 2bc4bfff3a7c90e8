#include "services/OptiuniVizualizare.h"

#include <cctype>

#include <memory>

#include "pf/rtl/format.h"
#include "pf/rtl/inifile.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslate.h"
#include "services/Texte.h"

TOptObj* g_Options = nullptr;
bool g_UseTimeForm = false;
int g_TimeFormAlpha = 150, g_TimeFormWidth = 300, g_TimeFormHeight = 300, g_TimeFormLeft = 300, g_TimeFormTop = 300;
std::function<pf::rtl::Size()> g_PrimaryScreenSizeHook;

namespace {

pf::rtl::Size screenSize() {
  if (g_PrimaryScreenSizeHook) return g_PrimaryScreenSizeHook();
  return {1920, 1080};
}

void optionsMessage(const TmlText& item) {
  ShowKalvMessage(item.Text(), "KVOption.ini", mtWarning, mbOKOnly, mbOK, 0, false, nullptr);
}

// Options not saved are told as every failed save is: the box while a user can see it, else a line naming the file
// and the cause of the failure being handled.
void optionsNotSaved(const std::string& File) {
  const std::string why = CurrentExceptionText();
  if (MLCtrl32)
    ReportFailure(MLCtrl32->mlEroareLaSalvareOptiuni.Text(), mtWarning, "Nesalvat " + File + ": " + why,
                  "KVOption.ini");
}

bool usableRecentAction(const std::string& s) { return !s.empty() && !pf::rtl::startsStr("USRMENUSEP", s); }

// A local lexicon that could not be read when the language was fixed: told once, as soon as a message can show.
struct TUnreadableLexicon {
  std::string File, Why, Kept;
  bool Told = true;
};
TUnreadableLexicon& unreadableLexicon() {
  static TUnreadableLexicon bad;
  return bad;
}

// The local lexicon of the language. One that cannot be read never stops the program: it is moved aside and an
// empty one collects the translations of this run; when it cannot be moved it stays as it is and none is opened.
TKalvLexicon* openLocalLexicon() {
  const std::string name = "LexiconLocal_" + g_Language;
  const std::string file = MultilangFolder() + name + ".FDS";
  TUnreadableLexicon& bad = unreadableLexicon();
  if (bad.File == file && bad.Kept.empty()) return nullptr;
  try {
    return new TKalvLexicon("", name, true, false);
  } catch (const std::exception& E) {
    bad = {file, E.what(), KeepDamagedFile(file), false};
    AddTraceLine(" Local lexicon unreadable, " + (bad.Kept.empty() ? "left in place: " : "kept as " + bad.Kept + ": "),
                 file + ": " + bad.Why);
    return bad.Kept.empty() ? nullptr : new TKalvLexicon("", name, true, true);
  }
}

}  // namespace

void TellUnreadableLocalLexicon() {
  TUnreadableLexicon& bad = unreadableLexicon();
  if (bad.Told || !MLCtrl32) return;
  bad.Told = true;
  const std::string text =
      bad.Kept.empty()
          ? pf::rtl::format(MLCtrl32->mlLexiconulLocalSNuSePoateCitiSNuSeAduna.Text(), bad.File, bad.Why)
          : pf::rtl::format(MLCtrl32->mlLexiconulLocalSNuSePoateCitiSPastratCaS.Text(), bad.File, bad.Why, bad.Kept);
  ShowKalvMessage(text, "", mtWarning, mbOKOnly, mbOK, 0, false, nullptr);
}

TOptObj* g_OptObj = nullptr;

void FixProgramLanguage() {
  g_Language = pf::rtl::ansiUpperCase(ReadIniBesideExe("KVZ", "LANG", "RO", "Defaults.Ini"));
  // The code names a folder of the translation store: letters, digits, "_" and "-" only, never a path.
  bool usable = !g_Language.empty() && g_Language.size() <= 16;
  for (char c : g_Language)
    usable = usable && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
  if (!usable) g_Language = "RO";
  g_TranslationOn = g_Language != "RO";
  g_LocalLexiconOn = g_TranslationOn && ExeDirFileExists("Traducere.dat", false);
  // Fixed once at start-up and again by the options object: the lexicon already open stays the one in use.
  if (g_LocalLexiconOn && !g_LocalLexicon) g_LocalLexicon = openLocalLexicon();
}

TOptObj::TOptObj() {
  BtnSenderTags.fill(-1);
  FixProgramLanguage();
  TellUnreadableLocalLexicon();
}

TOptObj::~TOptObj() {
  if (!g_TranslationOn) g_Language = "RO";
  WriteIniBesideExe("KVZ", "LANG", g_Language, "Defaults.Ini");
  if (g_LocalLexiconOn && g_LocalLexicon) {
    TKalvLexicon* lexicon = g_LocalLexicon;
    g_LocalLexicon = nullptr;
    // A lexicon that cannot be written must not stop the program's end; it is told like every save at a close.
    try {
      lexicon->Flush(true);
    } catch (const std::exception& E) {
      ReportFailedSave("LexiconLocal_" + g_Language, E);
    } catch (...) {
      ReportFailedSave("LexiconLocal_" + g_Language, std::string("?"));
    }
    delete lexicon;
  }
}

void TOptObj::Initializare(const std::string& User, const std::string& Tip) {
  ExtensieModul = Tip;
  const std::string sec = User + Tip;
  try {
    auto ini = OpenIniBesideExe("KVOption");
    auto num = [&](const std::string& key, int def) { return ini->readInteger(sec, key, def); };
    auto flag = [&](const std::string& key, bool def) { return ini->readBool(sec, key, def); };
    for (int i = 1; i <= 7; ++i) BtnSenderTags[i] = num("ListaTag" + std::to_string(i), -1);
    for (int i = 1; i <= 15; ++i) GrafColor[i] = num("GrafColor" + std::to_string(i), 0);
    for (int i = 8; i <= 21; ++i) BtnSenderTags[i] = num("ListaTag" + std::to_string(i), -1);
    AutoDash = false;
    UsersOn = flag("UsersVisible", true);
    SmartOn = flag("SmartVisible", true);
    ToolbarDateOff = flag("ToolBarDateOff", false);
    ToolbarListeOff = flag("ToolBarListeOff", false);
    HiddenGraf = flag("HiddenGraf", false);
    ShowStoc = flag("ShowStoc", false);
    FaraFirma = flag("FaraFirma", false);
    ShowAction = flag("ShowAction", true);
    g_StackWasOpen = flag("UseMsgHolder", false);
    g_UseTimeForm = flag("UseTimeFrm", true);
    g_StackBeep = flag("BeepMsgHolder", true);
    g_StackAutoSave = flag("AutoSaveMsgHolder", true);
    g_StackDebug = flag("MsgHolderTrace", true);
    g_StackNoMsg = flag("MsgHolderQuiet", true);
    g_StackSql = flag("MsgHolderSQL", true);
    Shadows = flag("Shadows", true);
    if (g_ModuleKind == mDocument || g_ModuleKind == mService) Shadows = false;

    const pf::rtl::Size screen = screenSize();
    g_StackAlpha = num("MsgHolderAB", 150);
    g_StackWidth = num("MsgHolderW", 600);
    g_StackHeight = num("MsgHolderH", 200);
    g_StackLeft = num("MsgHolderL", (screen.cx - g_StackWidth) / 2);
    g_StackTop = num("MsgHolderT", screen.cy - g_StackHeight);
    g_TimeFormAlpha = num("TimeFrmAB", 150);
    g_TimeFormWidth = num("TimeFrmW", 300);
    g_TimeFormHeight = num("TimeFrmH", 300);
    g_TimeFormLeft = num("TimeFrmL", (screen.cx - g_TimeFormWidth) / 2);
    g_TimeFormTop = num("TimeFrmT", (screen.cy - g_TimeFormHeight) / 2);
    SpeedOn = num("SpeedVisible", 0);
    LastModule = num("LastModule", 0);
    CopilasiArt = num("CopilasiArt", 4);
    COpilasiArt1 = num("CopilasiArt1", 4);
    CopilasiPart = num("CopilasiPart", 4);
    CopilasiPart1 = num("CopilasiPart1", 4);
    CopilasiGest = num("CopilasiGest", 4);
    VerListaF = num("VerListaF", -1);
    VerListaDL = num("VerListaDL", -1);
    TipFiltruLista = num("TipFiltruLista", 1);
    DateSauListe = num("DateSauListe", 0);
    UserListDir = num("UserListDir", 0);
    ListFactVer = num("ListFactVer", 0);
    ListTransfVer = num("ListTransfVer", 0);
    CarnetFactIes = num("CarnetFactIes", 0);
    CodCasaMarcat = num("CodCasaMarcat", -1);
    CodCasaMarcatCashCarry = num("CodCasaMarcatCashCarry", -1);
    TipCasaEURO = num("TipCasaEURO", -1);
    DataLunaraComanda = ini->readString(sec, "DataLunaraComanda", "");
    TipMenuD = num("TipMenuD", 1);
    TipMenuL = num("TipMenuL", 1);

    std::size_t slot = 0;
    for (int i = 0; i <= 10; ++i) {
      try {
        const std::string v = ini->readString(sec, "ActionDate" + std::to_string(i), "?");
        if (usableRecentAction(v)) vectRecentActionD.at(slot++) = v;
      } catch (...) {
        // one unreadable entry leaves the others
      }
    }
    for (int i = 0; i <= 10; ++i) vectRecentActionL[i] = num("ActionListe" + std::to_string(i), 0);
    for (int i = 0; i <= 10; ++i) vectRecentActionLH[i] = ini->readString(sec, "ActionListeH" + std::to_string(i), "");
    InitializareOk = true;
  } catch (...) {
    if (MLCtrl32) optionsMessage(MLCtrl32->mlEroareLaIncarcareOptiuni);
  }
}

void TOptObj::Salvare(const std::string& User, const std::string& /*Tip*/) {
  if (!InitializareOk) return;
  // The file holds every user's section: it is read again, this user's section put in and written whole under the
  // folder's lock, so a section another program saved meanwhile stays.
  try {
    UpdateSharedFile(IniPathBesideExe("KVOption.ini", true), [&] { SalvareUnderLock(User); });
  } catch (...) {
    optionsNotSaved("KVOption.ini");
  }
}

void TOptObj::SalvareUnderLock(const std::string& User) {
  const std::string sec = User + ExtensieModul;
  std::unique_ptr<pf::rtl::MemIniFile> ini;
  try {
    ini = OpenIniBesideExe("KVOption");
    auto num = [&](const std::string& key, int v) { ini->writeInteger(sec, key, v); };
    auto flag = [&](const std::string& key, bool v) { ini->writeBool(sec, key, v); };
    for (int i = 1; i <= 7; ++i) num("ListaTag" + std::to_string(i), BtnSenderTags[i]);
    for (int i = 1; i <= 15; ++i) num("GrafColor" + std::to_string(i), GrafColor[i]);
    for (int i = 8; i <= 21; ++i) num("ListaTag" + std::to_string(i), BtnSenderTags[i]);
    if (AutoDash) DateSauListe = 1;
    flag("UsersVisible", UsersOn);
    flag("SmartVisible", SmartOn);
    flag("FaraFirma", FaraFirma);
    flag("ShowAction", ShowAction);
    flag("UseTimeFrm", g_UseTimeForm);
    flag("UseMsgHolder", g_StackWasOpen);
    flag("BeepMsgHolder", g_StackBeep);
    flag("AutoSaveMsgHolder", g_StackAutoSave);
    flag("MsgHolderTrace", g_StackDebug);
    flag("MsgHolderQuiet", g_StackNoMsg);
    flag("MsgHolderSQL", g_StackSql);
    flag("Shadows", Shadows);
    flag("ToolBarDateOff", ToolbarDateOff);
    flag("ToolBarListeOff", ToolbarListeOff);
    flag("HiddenGraf", HiddenGraf);
    flag("ShowStoc", ShowStoc);
    num("MsgHolderAB", g_StackAlpha);
    num("MsgHolderW", g_StackWidth);
    num("MsgHolderH", g_StackHeight);
    num("MsgHolderL", g_StackLeft);
    num("MsgHolderT", g_StackTop);
    num("TimeFrmAB", g_TimeFormAlpha);
    num("TimeFrmW", g_TimeFormWidth);
    num("TimeFrmH", g_TimeFormHeight);
    num("TimeFrmL", g_TimeFormLeft);
    num("TimeFrmT", g_TimeFormTop);
    num("SpeedVisible", SpeedOn);
    num("LastModule", LastModule);
    num("CopilasiArt", CopilasiArt);
    num("CopilasiArt1", COpilasiArt1);
    num("CopilasiPart", CopilasiPart);
    num("CopilasiPart1", CopilasiPart1);
    num("CopilasiGest", CopilasiGest);
    num("VerListaF", VerListaF);
    num("VerListaDL", VerListaDL);
    num("TipFiltruLista", TipFiltruLista);
    num("DateSauListe", DateSauListe);
    num("UserListDir", UserListDir);
    num("ListFactVer", ListFactVer);
    num("ListTransfVer", ListTransfVer);
    num("CarnetFactIes", CarnetFactIes);
    num("CodCasaMarcat", CodCasaMarcat);
    num("CodCasaMarcatCashCarry", CodCasaMarcatCashCarry);
    num("TipCasaEURO", TipCasaEURO);
    ini->writeString(sec, "DataLunaraComanda", DataLunaraComanda);
    num("TipMenuD", TipMenuD);
    num("TipMenuL", TipMenuL);
    for (int i = 0; i <= 10; ++i)
      if (usableRecentAction(vectRecentActionD[i]))
        ini->writeString(sec, "ActionDate" + std::to_string(i), vectRecentActionD[i]);
    for (int i = 0; i <= 10; ++i) num("ActionListe" + std::to_string(i), vectRecentActionL[i]);
    for (int i = 0; i <= 10; ++i) ini->writeString(sec, "ActionListeH" + std::to_string(i), vectRecentActionLH[i]);
  } catch (...) {
    optionsNotSaved(ini ? ini->fileName() : std::string("KVOption.ini"));
  }
  if (ini) {
    try {
      ini->updateFile();
    } catch (...) {
      optionsNotSaved(ini->fileName());
    }
  }
}
