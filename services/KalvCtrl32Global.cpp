#include "services/KalvCtrl32Global.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <optional>
#include <chrono>

#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/os/process.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPerf.h"
#include "services/KalvUtils.h"
#include "services/Texte.h"

// ---------------------------------------------------------------------------------------------------------------
// Globals with their initial values.

bool g_PostgreSQL = false;
bool g_InteractiveUI = false;
bool g_EditFormCreated = true;
bool g_DesignMode = false;
bool g_SingleSelect = true;
bool g_SearchFormBusy = false;
bool g_PostExtraStep = false;
std::int32_t g_NextObjectKind = 0;
std::string g_PortingFolder;
bool g_ViewTestRunning = false;
bool g_DirectSearch = false;
bool g_QATester = false;
bool g_PGTestMode = false;
pf::ui::Action* g_DefaultAction = nullptr;
pf::rtl::DateTime g_LastActivity;
bool g_NoAutoClose = false;
std::int32_t g_ModuleKind = mDate;
bool g_LocalLexiconOn = false;
bool g_AutoClosing = false;
bool g_DataModuleAborted = false;
bool g_ReloadDocProcs = false;
bool g_SearchFormClosing = false;
double g_ScreenScale = 1.0;
pf::ui::Form* g_CurrentEditForm = nullptr;
void SetCurrentEditForm(pf::ui::Form* Form) { g_CurrentEditForm = Form; }
void ForgetCurrentEditForm(const pf::ui::Form* Form) {
  if (g_CurrentEditForm == Form) g_CurrentEditForm = nullptr;
}
TKalvSFormExt* g_CurrentSearchFormExt = nullptr;
TKalvSForm* g_CurrentSearchForm = nullptr;
std::string g_CurrencyName = "lei";
std::string g_CurrencyCode = "RON";
std::string g_DocText1;
std::string g_DocText2;
std::string g_DocText3;
pf::rtl::StringList* g_RecorderLines = nullptr;
std::int32_t g_RepeatCounter = 0;
std::string g_DoneMarker = "...Done";
std::string g_TesterMarker = "???.";
std::string g_ReconnectKey = "ReconnectSameUser";
bool g_RestartRequested = false;
bool g_AppClosing = false;
bool g_AutoCloseFlag2 = false;
pf::rtl::DateTime g_AutoCloseTime;
bool g_AutoCloseFlag3 = false;
bool g_RestartPending = false;
std::string g_CopyToolName = "KVZCopy.exe";
std::string g_UserShortName = "?";
std::string g_UserGroupText = "0";
std::string g_DBName = "KALVDB2";
std::string g_PGDatabaseDefault = "postgres";
std::string g_RefDBName = "KALVDB2";
std::string g_ConnIniName = "DBParams.ini";
std::string g_ClientCharset = "utf8";
std::int32_t g_Edition = 1;
std::string g_QuestionMark = "?";
std::int32_t g_WorkMonth = 0;
std::int32_t g_WorkYear = 0;
bool g_TranslationOn = false;
std::string g_Language = "RO";
bool g_SearchFormSwitch = false;
bool g_PickInProgress = false;
bool g_HideTechnicalDetails = false;
std::int32_t g_AmountDecimals = 2;
std::string g_NoticeFolder;
std::string g_ServerHost;
std::string g_ServerPort;
std::string g_ServerAlias;
std::string g_SettingsFolder;
std::string g_RecorderUser;
std::int32_t g_PixelSizes[51] = {};
namespace {
TCstParsingTokens processTokens;  // the list exists from the start of the run
}  // namespace
TCstParsingTokens* g_ParsingTokens = &processTokens;

bool g_Recording = false;
bool g_TestMode = false;
bool g_BigFonts = false;
std::int32_t g_BigFontSize = 9;
std::int32_t g_ExprDecimals = 2;

bool g_TestScriptMode = false;
bool g_PilvoMarker = false;
pf::rtl::StringList* g_TestLists[2] = {nullptr, nullptr};
std::int32_t g_ModuleNumber = 0;
std::int32_t g_ProductKind = 1;
void (*g_ClearDocumentContext)() = nullptr;
std::int32_t g_UserCode = 0;
std::int32_t g_UserGroup = 0;
bool g_ScriptNamesOnly = false;
std::string g_ScriptAliasPrefix;
TKalvLogHook g_LogHook = nullptr;
TKalvNavigatorHook g_NavigatorHook = nullptr;
TButtonFaceResetHook ButtonFaceResetHook = nullptr;

void InitGlobals() {
  // g_InteractiveUI is left alone: it says the program has a user in front of it, which the start-up settles
  // before any unit starts.
  g_PostgreSQL = false;
  g_EditFormCreated = true;
  g_DesignMode = false;
  g_SingleSelect = true;
  g_SearchFormBusy = false;
  g_PostExtraStep = false;
  g_NextObjectKind = 0;
  g_PortingFolder.clear();
  g_ViewTestRunning = false;
  g_DirectSearch = false;
  g_QATester = false;
  g_PGTestMode = false;
  g_DefaultAction = nullptr;
  g_LastActivity = {};
  g_NoAutoClose = false;
  g_ModuleKind = mDate;
  g_LocalLexiconOn = false;
  g_AutoClosing = false;
  g_DataModuleAborted = false;
  g_ReloadDocProcs = false;
  g_SearchFormClosing = false;
  g_ScreenScale = 1.0;
  g_CurrentEditForm = nullptr;
  g_CurrentSearchFormExt = nullptr;
  g_CurrentSearchForm = nullptr;
  g_CurrencyName = "lei";
  g_CurrencyCode = "RON";
  g_DocText1.clear();
  g_DocText2.clear();
  g_DocText3.clear();
  g_RecorderLines = nullptr;
  g_RepeatCounter = 0;
  g_DoneMarker = "...Done";
  g_TesterMarker = "???.";
  g_ReconnectKey = "ReconnectSameUser";
  g_RestartRequested = false;
  g_AppClosing = false;
  g_AutoCloseFlag2 = false;
  g_AutoCloseTime = {};
  g_AutoCloseFlag3 = false;
  g_RestartPending = false;
  g_CopyToolName = "KVZCopy.exe";
  g_UserShortName = "?";
  g_UserGroupText = "0";
  g_DBName = "KALVDB2";
  g_PGDatabaseDefault = "postgres";
  g_RefDBName = "KALVDB2";
  g_ConnIniName = "DBParams.ini";
  g_ClientCharset = "utf8";
  g_Edition = 1;
  g_QuestionMark = "?";
  g_WorkMonth = 0;
  g_WorkYear = 0;
  g_TranslationOn = false;
  g_Language = "RO";
  g_SearchFormSwitch = false;
  g_PickInProgress = false;
  g_HideTechnicalDetails = false;
  g_AmountDecimals = 2;
  g_NoticeFolder.clear();
  g_ServerHost.clear();
  g_ServerPort.clear();
  g_ServerAlias.clear();
  g_SettingsFolder.clear();
  g_RecorderUser.clear();
  for (int i = 1; i <= 50; ++i) g_PixelSizes[i] = i;
  g_Recording = false;
  g_TestMode = false;
  g_BigFonts = false;
  g_BigFontSize = 9;
  g_TestScriptMode = false;
  g_PilvoMarker = false;
  g_TestLists[0] = g_TestLists[1] = nullptr;
  g_ModuleNumber = 0;
  g_UserCode = 0;
  g_UserGroup = 0;
  g_ScriptNamesOnly = false;
  g_ScriptAliasPrefix.clear();
  g_LogHook = nullptr;
  g_NavigatorHook = nullptr;
  processTokens.Clear();
  g_ParsingTokens = &processTokens;
}

void CreateTestLists() {
  for (auto*& list : g_TestLists) {
    if (list) continue;
    list = new pf::rtl::StringList();
    list->setSorted(true);
    list->setDuplicates(pf::rtl::Duplicates::Ignore);
  }
}

void FreeGlobals() {
  processTokens.Clear();
  g_ParsingTokens = nullptr;
  for (auto*& list : g_TestLists) {
    delete list;
    list = nullptr;
  }
}

void RegisterServicesUnits() {
  pf::rtl::Startup::add(0, "services.globals", {}, FreeGlobals);  // the values are set before any code runs
  pf::rtl::Startup::add(10, "services.texts", CreateTextModules, FreeTextModules);
  pf::rtl::Startup::add(30, "services.perf", PerfInit, PerfFini);
}

namespace {
[[maybe_unused]] const bool servicesUnitsRegistered = (RegisterServicesUnits(), true);
}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Enumeration identifiers.

namespace {

// Token names and kind identifiers are ASCII; other text passes unchanged.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

std::string asciiUpperText(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = asciiUpper(c);
  return r;
}

}  // namespace

const std::vector<std::string>& KalvButtonKindNames() {
  static const std::vector<std::string> names{
#define KALV_BUTTON_KIND(name) #name,
#include "services/KalvButtonKinds.def"
#undef KALV_BUTTON_KIND
  };
  return names;
}

const std::vector<std::string>& KalvGlifeKindNames() {
  static const std::vector<std::string> names{
      "glPermis",       "glInterzis",     "glSurub",        "glLinii",          "glCheck",    "glRadio",
      "glAnulat",       "glGrupX",        "glGrup0",        "glCrescator",      "glDescrescator",
      "glToolVert",     "glToolOriz",     "glImgEsc",       "glSCLogo",         "glPag",      "glVorbin",
      "glBuget",        "glExpert",       "glRubic",        "glMainExit",       "glGridSortDown",
      "glGridSortUp",   "glGridSortUpDown", "glOperat",     "glHand",           "glBlocat",   "glSelector"};
  return names;
}

const std::vector<std::string>& KalvFacesKindNames() {
  static const std::vector<std::string> names{
      "faceHatch",          "faceButton",           "faceSpeed",              "faceLookup",
      "faceIcon",           "faceMijloc",           "faceHartie",             "faceStopMark",
      "faceListe",          "faceMain",             "faceTabCtrl",            "faceMenuTabCtrl",
      "faceMenuTabCtrlL",   "faceSiglaKalvorbin",   "faceSiglaKalvorbin2",    "faceSiglaKalvorbinL",
      "faceSiglaKalvorbin2L", "faceLookupLight",    "faceMainTitleBarSliceE", "faceMainTitleBarSliceEL",
      "faceMainTitleBarSliceD", "faceTitleBarSliceE", "faceTitleBarSliceD",   "faceService",
      "faceNewTask",        "faceNoFilter",         "faceCompuse",            "faceSerii",
      "faceInfo",           "faceNewMess",          "faceAdaugare"};
  return names;
}

const std::vector<std::string>& KalvAnimatedKindNames() {
  static const std::vector<std::string> names{"animLeftHand", "animBuline"};
  return names;
}

const std::vector<std::string>& KalvModuleKindNames() {
  static const std::vector<std::string> names{"mDate", "mListe", "mDocument", "mService", "mRetail",
                                                   "mRestaurant"};
  return names;
}

std::string_view ButtonKindName(TKalvButtonKind kind) {
  const auto& names = KalvButtonKindNames();
  return kind < names.size() ? names[kind] : std::string_view{};
}

int ButtonKindFromName(std::string_view name) {
  const auto& names = KalvButtonKindNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameAsciiText(names[i], name)) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvButtonList

void TKalvButtonList::Add(pf::ui::Control* AButton, bool AEnabled) {
  if (FCount == FCapacity) {
    const int newCapacity = std::min<int>(FCapacity + 16, MaxElements);
    if (newCapacity <= FCapacity) throw pf::rtl::ERangeError();
    auto room = std::make_unique<TKalvButtonInfo[]>(newCapacity);
    std::copy(FArray.get(), FArray.get() + FCount, room.get());
    FArray = std::move(room);
    FCapacity = static_cast<std::uint16_t>(newCapacity);
  }
  FArray[FCount].Button = AButton;
  FArray[FCount].Enabled = AEnabled;
  ++FCount;
}

void TKalvButtonList::Delete(int Index) {
  if (Index >= 0 && Index < FCount) FArray[Index].Button = nullptr;
}

pf::ui::Control* TKalvButtonList::GetButton(int Index) const {
  return (Index >= 0 && Index < FCount) ? FArray[Index].Button : nullptr;
}

bool TKalvButtonList::GetEnabled(int Index) const {
  return (Index >= 0 && Index < FCount) ? FArray[Index].Enabled : false;
}

void TKalvButtonList::SetEnabled(int Index, bool Value) {
  if (Index >= 0 && Index < FCount) FArray[Index].Enabled = Value;
}

// ---------------------------------------------------------------------------------------------------------------
// TCstParsingTokens

int TCstParsingTokens::IndexOfName(const std::string& name) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (sameAsciiText(FItems[i].name, name)) return static_cast<int>(i);
  return -1;
}

void TCstParsingTokens::Add(const std::string& AItem, const std::string& AValue, bool Mark) {
  const std::string name = Mark ? "<<" + AItem + ">>" : AItem;
  if (IndexOfName(name) >= 0) throw pf::rtl::Exception("TCstParsingTokens.Add: Item already exists!");
  FItems.push_back({name, AValue});
}

void TCstParsingTokens::Del(const std::string& AItem, bool Mark) {
  const int i = IndexOfName(Mark ? "<<" + AItem + ">>" : AItem);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

void TCstParsingTokens::Clear() { FItems.clear(); }

std::string TCstParsingTokens::GetItemValue(const std::string& AItem) const {
  const int i = IndexOfName(AItem);
  return i >= 0 ? FItems[i].value : std::string{};
}

void TCstParsingTokens::SetItemValue(const std::string& AItem, const std::string& AValue) {
  const int i = IndexOfName(AItem);
  if (i >= 0)
    FItems[i].value = AValue;
  else
    FItems.push_back({AItem, AValue});
}

std::string TCstParsingTokens::GetItems(int Index) const {
  return (Index >= 0 && Index < Count()) ? FItems[Index].name : std::string{};
}

void TCstParsingTokens::ReplaceTokens(std::string& ATarget) {
  if (!g_ParsingTokens) return;
  for (const Line& line : g_ParsingTokens->FItems) {
    if (line.name.empty()) continue;
    const std::string upperName = asciiUpperText(line.name);
    std::string result;
    std::string upperTarget = asciiUpperText(ATarget);
    std::size_t from = 0;
    for (std::size_t at = upperTarget.find(upperName); at != std::string::npos;
         at = upperTarget.find(upperName, from)) {
      result.append(ATarget, from, at - from);
      result += line.value;
      from = at + upperName.size();
    }
    result.append(ATarget, from, std::string::npos);
    ATarget = std::move(result);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Small shared routines.

int ResizeHitTestCode(int Width, int Height, pf::rtl::Point Origin, pf::rtl::Point P) {
  const int c = std::min(Width / 3, 10);
  const int r = std::min(Height / 3, 10);
  const int X = Origin.x, Y = Origin.y, W = Width, H = Height;
  struct Zone {
    pf::rtl::Rect rect;
    int code;
  };
  const Zone zones[] = {
      {pf::rtl::Rect::fromBounds(X, Y, c, r), 13},
      {pf::rtl::Rect::fromBounds(X + W - c, Y, c, r), 14},
      {pf::rtl::Rect::fromBounds(X, Y + H - r, c, r), 16},
      {pf::rtl::Rect::fromBounds(X + W - c, Y + H - r, c, r), 17},
      {pf::rtl::Rect::fromBounds(X + c, Y + H - r, W - 2 * c, r), 15},
      {pf::rtl::Rect::fromBounds(X + W - c, Y + r, c, H - 2 * r), 11},
      {pf::rtl::Rect::fromBounds(X + c, Y, W - 2 * c, r), 12},
      {pf::rtl::Rect::fromBounds(X, Y + r, c, H - 2 * r), 10},
  };
  for (const Zone& z : zones)
    if (z.rect.contains(P)) return z.code;
  return 2;
}

std::string MenuCaptionWithCode(std::intptr_t Tag, const std::string& Caption) {
  std::string code = std::to_string(Tag);
  if (code.size() < 2) code.insert(0, 2 - code.size(), ' ');
  return code + " - " + Caption;
}

void BreakpointHook() {}

// ---------------------------------------------------------------------------------------------------------------
// Ini layer


std::string TKalvIniFile::readString(std::string_view Section, std::string_view Ident,
                                     std::string_view Default) const {
  const std::string value = pf::rtl::MemIniFile::readString(Section, Ident, Default);
  return IsCipheredIniValue(value) ? UnscrambleSecret(value.substr(3)) : value;
}

void SaveIniFile(const pf::rtl::MemIniFile& Ini) {
  bool holdsSecret = false;
  for (const std::string& section : Ini.sectionNames())
    for (const std::string& key : Ini.sectionKeys(section))
      holdsSecret = holdsSecret || IsCipheredIniValue(Ini.pf::rtl::MemIniFile::readString(section, key, ""));
  if (holdsSecret) {
    // The replacement keeps the mode of the file it replaces, so the secret is never readable by others.
    const std::string path = pf::rtl::resolveCase(Ini.fileName());
    // Never written through a symbolic link: the link gives way to an owner-only file of its own (the file
    // behind it would otherwise pass its mode on to the copy that replaces the link).
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::fchmod(fd, 0600);
      ::close(fd);
    }
  }
  Ini.updateFile();
}

namespace {

// An ini file for writing in the writable folder, starting from the program folder's copy when it has none.
std::unique_ptr<pf::rtl::MemIniFile> openForWriting(const std::string& FileName) {
  const std::string target = IniPathBesideExe(FileName, true);
  auto ini = std::make_unique<pf::rtl::MemIniFile>(target);
  const std::string source = IniPathBesideExe(FileName, false);
  if (source != target && !pf::rtl::fileExists(target) && pf::rtl::fileExists(source))
    ini->setText(pf::rtl::MemIniFile(source).text());
  return ini;
}

}  // namespace

bool IsCipheredIniValue(std::string_view value) {
  if (value.size() < 11) return false;
  if (value.substr(0, 3) != "o~:") return false;
  if (value.size() % 2 == 0) return false;
  for (std::size_t i = 3; i < value.size(); ++i)
    if (!((value[i] >= '0' && value[i] <= '9') || (value[i] >= 'A' && value[i] <= 'F'))) return false;
  return true;
}

std::string IniPathBesideExe(const std::string& FileName, bool forWriting) {
  if (pf::rtl::hasSeparator(FileName)) return pf::rtl::nativePath(FileName);
  return pf::os::besideProgram(FileName, forWriting ? pf::os::Access::Write : pf::os::Access::Read);
}

std::string ReadIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& Default,
                             const std::string& FileName) {
  try {
    const std::string path = IniPathBesideExe(FileName, false);
    if (pf::rtl::directoryExists(path)) return {};
    TKalvIniFile ini(path);
    // A file that is there but cannot be read is no missing file: its values are unknown, not the defaults.
    if (ini.loadFailed()) return {};
    return ini.readString(Section, Ident, Default);
  } catch (...) {
    return {};
  }
}

namespace {

// The name of a file under the program folder: a leading separator or drive is dropped (the name is appended to the
// folder), and a name that climbs out of the folder ("..") is refused (empty).
std::string UnderProgramFolder(const std::string& FileName) {
  std::string name = FileName;
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  name.erase(0, name.find_first_not_of("\\/"));
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("\\/", start);
    if (name.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..") return {};
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return name;
}

}  // namespace

std::string ReadPlainIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& FileName) {
  try {
    const std::string name = UnderProgramFolder(FileName);
    if (name.empty()) return {};
    const std::string path = pf::os::besideProgram(name, pf::os::Access::Read);
    if (pf::rtl::directoryExists(path)) return {};
    pf::rtl::MemIniFile ini(path);
    if (ini.loadFailed()) return {};
    return ini.readString(Section, Ident, "");
  } catch (...) {
    return {};
  }
}

void WriteIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& Value,
                       const std::string& FileName) {
  // Never raises, but a setting that is not written is told, naming the file and the key.
  std::string file = FileName;
  try {
    // Read again and written under the folder's lock: what another program wrote there meanwhile stays.
    UpdateSharedFile(IniPathBesideExe(FileName, true), [&] {
      auto ini = openForWriting(FileName);
      file = ini->fileName();
      ini->writeString(Section, Ident, Value);
      SaveIniFile(*ini);
    });
  } catch (const std::exception& E) {
    ReportFailedSave(file + " [" + Section + "] " + Ident, E);
  } catch (...) {
    ReportFailedSave(file + " [" + Section + "] " + Ident, std::string("?"));
  }
}

std::unique_ptr<pf::rtl::MemIniFile> OpenIniBesideExe(const std::string& Name) {
  return openForWriting(Name + ".ini");
}

bool ExeDirFileExists(const std::string& FileName, bool DeleteIt) {
  try {
    const std::string path = pf::os::besideProgram(FileName, pf::os::Access::Read);
    if (!pf::rtl::fileExists(path)) return false;
    if (DeleteIt) pf::rtl::deleteFile(path);
    return true;
  } catch (...) {
    return false;
  }
}

std::string ExeSubFolder(const std::string& SubFolder) {
  std::string folder = pf::os::dataDir();
  if (SubFolder.empty()) return folder;
  folder = pf::rtl::includeTrailingPathDelimiter(folder + pf::rtl::nativePath(SubFolder));
  pf::rtl::forceDirectories(folder);
  return folder;
}

void RestartProgram() {
  if (!(g_RestartRequested && g_RestartPending)) return;
  g_RestartPending = false;
  try {
    pf::os::restartSelf(pf::os::arguments());
  } catch (...) {
  }
}

void CompleteDateText(std::string& S, std::uint16_t Year, std::uint16_t Month) {
  const char sep = pf::rtl::formatSettings().dateSeparator;
  std::string T = pf::rtl::trim(S);
  std::string timePart, datePart = T;
  if (T.size() > 10) {
    timePart = T.substr(10, 6);
    datePart = T.substr(0, 10);
  }
  std::string bare = T;
  bare.erase(std::remove(bare.begin(), bare.end(), sep), bare.end());
  if (pf::rtl::trim(bare).empty()) {
    S.clear();
    return;
  }
  if (T.front() == sep) return;
  // Text before the next separator (all of it when there is none), and T without it and the separator.
  auto takePart = [&](std::string& text) {
    const std::size_t p = text.find(sep);
    if (p == std::string::npos) return std::string{};
    std::string part = text.substr(0, p);
    text.erase(0, p + 1);
    return part;
  };
  const std::string day = pf::rtl::trim(takePart(T));
  std::string month = pf::rtl::trim(takePart(T));
  if (month.empty()) month = std::to_string(Month);
  if (month.size() == 1) month = "0" + month;
  std::string year;
  if (timePart.empty()) {
    year = T;
  } else {
    std::size_t p = datePart.find(sep);
    if (p != std::string::npos) p = datePart.find(sep, p + 1);
    if (p != std::string::npos) year = datePart.substr(p + 1);
  }
  if (year.empty() || year.find(' ') != std::string::npos) year = std::to_string(Year);
  S = day + sep + month + sep + year + timePart;
}

// ---- Recorder ------------------------------------------------------------------------------------

const pf::ui::Control* (*g_RecorderTitleButtonGrid)(const pf::ui::Control* c) = nullptr;

std::string RecorderShiftMarks(unsigned shift) {
  std::string marks;
  if (shift & 2) marks += "~";
  if (shift & 1) marks += "!";
  if (shift & 4) marks += "^";
  return marks;
}

std::string RecorderQuote(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out;
}

std::string RecorderKeyText(int key) {
  switch (key) {
    case 8: return "[BS]";
    case 9: return "[Tab]";
    case 13: return "[Enter]";
    case 20: return "[Caps]";
    case 27: return "[Esc]";
    case 33: return "[PageUp]";
    case 34: return "[PageDown]";
    case 35: return "[End]";
    case 36: return "[Home]";
    case 37: return "[Left]";
    case 38: return "[Up]";
    case 39: return "[Right]";
    case 40: return "[Down]";
    case 45: return "[Ins]";
    case 46: return "[Del]";
    default:
      if (key >= 112 && key <= 121) return "[F" + std::to_string(key - 111) + "]";
      return {};
  }
}

void RecorderKeyName(int Key, unsigned Shift, std::string& Line) {
  if (!g_Recording) return;
  Line += RecorderShiftMarks(Shift) + RecorderKeyText(Key);
}

void RecorderKeyChar(char32_t Ch, unsigned Shift, std::string& Line) {
  if (!g_Recording) return;
  Line += RecorderShiftMarks(Shift);
  // UTF-8 of the character.
  if (Ch < 0x80) {
    Line += static_cast<char>(Ch);
  } else if (Ch < 0x800) {
    Line += static_cast<char>(0xC0 | (Ch >> 6));
    Line += static_cast<char>(0x80 | (Ch & 0x3F));
  } else if (Ch < 0x10000) {
    Line += static_cast<char>(0xE0 | (Ch >> 12));
    Line += static_cast<char>(0x80 | ((Ch >> 6) & 0x3F));
    Line += static_cast<char>(0x80 | (Ch & 0x3F));
  } else {
    Line += static_cast<char>(0xF0 | (Ch >> 18));
    Line += static_cast<char>(0x80 | ((Ch >> 12) & 0x3F));
    Line += static_cast<char>(0x80 | ((Ch >> 6) & 0x3F));
    Line += static_cast<char>(0x80 | (Ch & 0x3F));
  }
}

// ---- Porting work lists ------------------------------------------------------------------------------

namespace {

constexpr TMsgResult kAnswerYes = 6;
constexpr TMsgResult kAnswerNo = 7;

TMsgResult AskPG(const std::string& Text, const std::string& Caption, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                 TMsgDlgBtn Default) {
  return ShowKalvMessage(Text, Caption, Kind, Buttons, Default);
}

void InformPG(const std::string& Text, const std::string& Caption) {
  AskPG(Text, Caption, mtInformation, mbOKOnly, mbOK);
}

// The question of a warning with Yes, No and Cancel, Cancel being the default: true for Yes.
bool WarnPG(const std::string& Text, const std::string& Caption) {
  return AskPG(Text, Caption, mtWarning, mbYesNoCancel, mbCancel) == kAnswerYes;
}

// One marking: the action's line as read for the questions, and the change the user agreed to, which goes into the
// list as it stands at that moment, under the lock of the list's folder: what another program saved since stays. A
// line another program changed since it was read makes the edit stale: nothing is written, and the marking is asked
// again about the line as it stands.
class PGListEdit {
public:
  PGListEdit(std::string FileName, const std::string& Id) : File_(std::move(FileName)), Bracketed_("[" + Id + "]") {
    pf::rtl::StringList lines;
    if (pf::rtl::fileExists(File_)) lines.loadFromFile(File_);
    const int at = Find(lines);
    if (at >= 0) Asked_ = lines[at];
  }
  bool Listed() const { return Asked_.has_value(); }
  const std::string& Line() const { return *Asked_; }
  const std::string& Bracketed() const { return Bracketed_; }
  bool Stale() const { return Stale_; }
  // The list left as it is: the file keeps what it holds, also what others saved since it was read.
  void Save() const {}
  // Asks whether the action's line becomes L; Yes puts it in place (appends it when not listed).
  void ChangeTo(const std::string& L) {
    if (AskPG(pf::rtl::format(MLCtrl32->mlOptiuneaVaDeveniSok.Text(), L), "", mtInformation, mbYesNo, mbYes) !=
        kAnswerYes)
      return;
    Apply([&L](pf::rtl::StringList& Lines, int At) {
      if (At >= 0)
        Lines.setStrings(At, L);
      else
        Lines.add(L);
    });
  }
  void Delete() {
    Apply([](pf::rtl::StringList& Lines, int At) { Lines.remove(At); });
  }

private:
  int Find(const pf::rtl::StringList& Lines) const {
    for (int i = 0; i < Lines.count(); ++i)
      if (!Lines[i].empty() && Lines[i].find(Bracketed_) != std::string::npos) return i;
    return -1;
  }
  // The list read again and written whole with the change, in one atomic replacement, under the folder's lock.
  template <class Fn>
  void Apply(Fn&& Change) {
    UpdateSharedFile(File_, [&] {
      pf::rtl::StringList lines;
      if (pf::rtl::fileExists(File_)) lines.loadFromFile(File_);
      const int at = Find(lines);
      const std::optional<std::string> now = at >= 0 ? std::optional<std::string>(lines[at]) : std::nullopt;
      if (now != Asked_) {
        Stale_ = true;
        return;
      }
      Change(lines, at);
      lines.saveToFile(File_);
    });
  }

  std::string File_;
  std::string Bracketed_;
  std::optional<std::string> Asked_;
  bool Stale_ = false;
};

// The user who took a line for programming ("W.[id]").
std::string PGProgrammerOf(const std::string& Line) {
  std::size_t p = Line.find(".[");
  if (p == std::string::npos) p = Line.find('[');
  return pf::rtl::trim(Line.substr(0, p == std::string::npos ? 0 : p));
}

// The tester who took a line for test ("[id]...W").
std::string PGTesterOf(const std::string& Line) {
  const std::size_t p = Line.find("...");
  return p == std::string::npos ? std::string() : pf::rtl::trim(Line.substr(p + 3));
}

bool PGTakenForProgramming(const std::string& Line) {
  const std::size_t p = Line.find('[');
  return p != std::string::npos && p > 0;
}

bool PGFinished(const std::string& Line) {
  const std::size_t p = Line.find(g_DoneMarker);
  return p != std::string::npos && p >= 1;
}

struct PGLockGuard {
  const std::string& File;
  ~PGLockGuard() {
    try {
      UnlockPGList(File);
    } catch (...) {
    }
  }
};

void MarkTested(PGListEdit& e, const std::string& Name, bool Tester) {
  const std::string& U = g_UserShortName;
  const std::string& b = e.Bracketed();
  if (!Tester) {
    if (!e.Listed()) {
      e.ChangeTo(U + "." + b);
      return;
    }
    const std::string line = e.Line();
    if (line.find(".[") != std::string::npos) {
      const std::string W = PGProgrammerOf(line);
      if (W == U) {
        e.ChangeTo(b);
      } else if (WarnPG(pf::rtl::format(MLCtrl32->mlSFigureazaBlocatDeSFortzezActualizarea.Text(), Name, W), line)) {
        e.ChangeTo(U + "." + b);
      } else {
        e.Save();
      }
      return;
    }
    if (WarnPG(pf::rtl::format(MLCtrl32->mlSFigureazaGataPtTestarePreieiTuPentruProgramare.Text(), Name), line))
      e.ChangeTo(U + "." + b);
    else
      e.Save();
    return;
  }
  if (!e.Listed()) {
    InformPG(pf::rtl::format(MLCtrl32->mlSNuEVerificataDeProgramatoriInca.Text(), Name), "");
    return;
  }
  const std::string line = e.Line();
  if (PGTakenForProgramming(line)) {
    InformPG(pf::rtl::format(MLCtrl32->mlSNuEVerificataDeProgramatoriInca.Text(), Name), line);
  } else if (PGFinished(line)) {
    InformPG(pf::rtl::format(MLCtrl32->mlSEFinalizataDeQa.Text(), Name), line);
  } else if (line.find("...") != std::string::npos) {
    const std::string W = PGTesterOf(line);
    if (W != U && !WarnPG(pf::rtl::format(MLCtrl32->mlSLuataDeSMarkezFinalizataQa.Text(), Name, W), line)) {
      e.Save();
      return;
    }
    e.ChangeTo(b + g_DoneMarker);
  } else {
    e.ChangeTo(b + "..." + U);
  }
}

void MarkUntested(PGListEdit& e, const std::string& Name, bool Tester) {
  if (!e.Listed()) return;
  const std::string& U = g_UserShortName;
  const std::string& b = e.Bracketed();
  const std::string line = e.Line();
  if (Tester) {
    if (PGTakenForProgramming(line)) {
      InformPG(pf::rtl::format(MLCtrl32->mlSNuEVerificataDeProgramatoriInca.Text(), Name), line);
    } else if (PGFinished(line)) {
      e.ChangeTo(b + "..." + U);
    } else if (line.find("...") != std::string::npos) {
      const std::string W = PGTesterOf(line);
      if (W != U && !WarnPG(pf::rtl::format(MLCtrl32->mlSLuataDeSMarkezLiberaQa.Text(), Name, W), line)) {
        e.Save();
        return;
      }
      e.ChangeTo(b);
    } else {
      InformPG(pf::rtl::format(MLCtrl32->mlSEFinalizataDeQa.Text(), Name), line);
    }
    return;
  }
  if (!line.empty() && line[0] == '[') {
    e.ChangeTo(U + "." + b);
    return;
  }
  const std::string W = PGProgrammerOf(line);
  if (W != U && !WarnPG(pf::rtl::format(MLCtrl32->mlSLuataDeSMarkezLiberaPtProgramatori.Text(), Name, W), line)) {
    e.Save();
    return;
  }
  if (AskPG(MLCtrl32->mlOptiuneaVaDeveniOk.Text(), "", mtInformation, mbYesNo, mbYes) == kAnswerYes) e.Delete();
}

}  // namespace

std::string PortingFolder() {
  if (!g_PortingFolder.empty()) return pf::rtl::includeTrailingPathDelimiter(g_PortingFolder);
  // Never the working folder: the porting files belong to the user, beside the user's settings.
  const std::string Base = g_SettingsFolder.empty() ? pf::os::userAppDataDir() : g_SettingsFolder;
  return pf::rtl::includeTrailingPathDelimiter(Base) + "Porting/";
}

std::string PGActionsListFile(int Kind) {
  return PortingFolder() + "PGActions" + (Kind == 1 ? "LST" : "") + ".txt";
}

std::string PGActionDisplayName(const std::string& Caption) {
  const std::size_t open = Caption.find('[');
  if (open == std::string::npos) return Caption;
  const std::size_t close = Caption.find(']', open + 1);
  if (close == std::string::npos) return Caption;
  return Caption.substr(open + 1, close - open - 1);
}

namespace {

// The program a list's lock names: the user's short name, the machine and the process (its id and start), one a line.
// A lock of one line, the user's name alone, names no program.
struct PGLockHolder {
  std::string User, Host, Process;
  bool operator==(const PGLockHolder&) const = default;
};

PGLockHolder ThisPGProgram() {
  return {g_UserShortName, pf::os::hostName(), pf::os::processIdentity(pf::os::currentPid())};
}

std::string PGLockText(const PGLockHolder& H) { return H.User + "\r\n" + H.Host + "\r\n" + H.Process + "\r\n"; }

std::string PGLockFile(const std::string& FileName) { return FileName + "$$$"; }

std::optional<PGLockHolder> ReadPGLock(const std::string& Lock) {
  if (!pf::rtl::fileExists(Lock)) return std::nullopt;
  const std::vector<std::string> lines = pf::rtl::readTextLines(Lock);
  PGLockHolder h;
  if (lines.size() > 0) h.User = lines[0];
  if (lines.size() > 1) h.Host = lines[1];
  if (lines.size() > 2) h.Process = lines[2];
  return h;
}

// A holder running on this machine no more. One on another machine, or a lock naming no process, cannot be told.
bool PGHolderEnded(const PGLockHolder& H, const PGLockHolder& Me) {
  if (H.Process.empty() || H.Host != Me.Host) return false;
  const std::size_t at = H.Process.find('@');
  int pid = 0;
  if (!pf::rtl::tryStrToInt(H.Process.substr(0, at), pid)) return false;
  return pf::os::processIdentity(pid) != H.Process;
}

bool PGHolderRunsHere(const PGLockHolder& H, const PGLockHolder& Me) {
  return !H.Process.empty() && H.Host == Me.Host && !PGHolderEnded(H, Me);
}

enum class TPGLockStep { Taken, Busy, Asking };

// One look at the lock under the folder's lock: taken (or shared) at once, a moment's wait (a program not taking the
// folder's lock made it meanwhile), or another user's lock to ask about (Holder).
TPGLockStep TryPGLock(const std::string& Lock, const PGLockHolder& Me, PGLockHolder& Holder) {
  TPGLockStep step = TPGLockStep::Asking;
  UpdateSharedFile(Lock, [&] {
    const std::optional<PGLockHolder> h = ReadPGLock(Lock);
    if (!h) {
      step = pf::rtl::createFileExclusive(Lock, PGLockText(Me)) ? TPGLockStep::Taken : TPGLockStep::Busy;
      return;
    }
    Holder = *h;
    if (*h == Me) {
      step = TPGLockStep::Taken;
    } else if (h->User == Me.User && PGHolderRunsHere(*h, Me)) {
      step = TPGLockStep::Taken;  // shared with the user's other program, which removes it
    } else if (h->User == Me.User || PGHolderEnded(*h, Me)) {
      pf::rtl::writeAtomically(Lock, PGLockText(Me));  // left behind: taken over
      step = TPGLockStep::Taken;
    }
  });
  return step;
}

// LockPGList, telling in Holder whose lock kept the list when it answers false.
bool LockPGListOf(const std::string& FileName, PGLockHolder& Holder) {
  const std::string lock = PGLockFile(FileName);
  const PGLockHolder me = ThisPGProgram();
  for (;;) {
    switch (TryPGLock(lock, me, Holder)) {
      case TPGLockStep::Taken:
        return true;
      case TPGLockStep::Busy:
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      case TPGLockStep::Asking:
        break;
    }
    const TMsgResult r =
        AskPG(pf::rtl::format(MLCtrl32->mlSFigureazaBlocatDeSFortzezActualizarea.Text(), FileName, Holder.User),
              "Lock " + FileName, mtWarning, mbYesNoCancel, mbCancel);
    if (r == kAnswerYes) {
      // Forced: the lock goes only when it still is the one asked about.
      UpdateSharedFile(lock, [&] {
        if (ReadPGLock(lock) == std::optional<PGLockHolder>(Holder)) pf::rtl::deleteFile(lock);
      });
    } else if (r != kAnswerNo) {
      return false;  // Cancel, or no one to answer
    }
  }
}

// One marking forward or back under the list's lock, asked again while another program changed the line meanwhile;
// a marking the lock kept out is told.
template <class Mark>
void MarkPGAction(const std::string& File, const std::string& Id, const std::string& Caption, Mark&& MarkIt) {
  const std::string name = PGActionDisplayName(Caption);
  PGLockHolder holder;
  if (!LockPGListOf(File, holder)) {
    InformPG(pf::rtl::format(MLCtrl32->mlSNuSAMarcatListaSEsteBlocataDeS.Text(), name, File, holder.User), "");
    return;
  }
  PGLockGuard guard{File};
  for (;;) {
    PGListEdit e(File, Id);
    MarkIt(e, name);
    if (!e.Stale()) return;
  }
}

}  // namespace

void UpdateSharedFile(const std::string& File, const std::function<void()>& ReadMergeWrite) {
  const pf::os::FolderLock locked = pf::os::lockFolderOf(File);
  ReadMergeWrite();
}

bool LockPGList(const std::string& FileName) {
  PGLockHolder holder;
  return LockPGListOf(FileName, holder);
}

void UnlockPGList(const std::string& FileName) {
  const std::string lock = PGLockFile(FileName);
  const PGLockHolder me = ThisPGProgram();
  UpdateSharedFile(lock, [&] {
    if (ReadPGLock(lock) == std::optional<PGLockHolder>(me)) pf::rtl::deleteFile(lock);
  });
}

void MarkPGActionTested(int Kind, const std::string& Id, const std::string& Caption, bool Tester) {
  MarkPGAction(PGActionsListFile(Kind), Id, Caption,
               [Tester](PGListEdit& e, const std::string& Name) { MarkTested(e, Name, Tester); });
}

void MarkPGActionUntested(int Kind, const std::string& Id, const std::string& Caption, bool Tester) {
  const std::string file = PGActionsListFile(Kind);
  if (!pf::rtl::fileExists(file)) return;
  MarkPGAction(file, Id, Caption,
               [Tester](PGListEdit& e, const std::string& Name) { MarkUntested(e, Name, Tester); });
}
