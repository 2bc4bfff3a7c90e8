#pragma once
// Process-wide globals of the framework, the ini layer (with unscrambling of stored secrets), marker files,
// the restart hook, the shared enumerations, a form's button list and the named-token list.

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/rtl/datetime.h"
#include "pf/rtl/inifile.h"
#include "pf/rtl/types.h"

namespace pf::rtl {
class StringList;
class Component;
}  // namespace pf::rtl
namespace pf::ui {
class Control;
class Action;
class Form;
}  // namespace pf::ui
namespace pf::db {
class DataSet;
}  // namespace pf::db
class TKalvDBModule;
class TKalvSForm;
class TKalvSFormExt;
class TCstParsingTokens;

// ---------------------------------------------------------------------------------------------------------------
// Enumerations. Form descriptions name the members by identifier and other tables are indexed by ordinal.

enum TKalvButtonKind : std::uint16_t {
#define KALV_BUTTON_KIND(name) name,
#include "services/KalvButtonKinds.def"
#undef KALV_BUTTON_KIND
};
inline constexpr int KalvButtonKindCount = 589;

enum TKalvGlifeKind : std::uint8_t {
  glPermis, glInterzis, glSurub, glLinii, glCheck, glRadio, glAnulat, glGrupX, glGrup0, glCrescator,
  glDescrescator, glToolVert, glToolOriz, glImgEsc, glSCLogo, glPag, glVorbin, glBuget, glExpert, glRubic,
  glMainExit, glGridSortDown, glGridSortUp, glGridSortUpDown, glOperat, glHand, glBlocat, glSelector
};
inline constexpr int KalvGlifeKindCount = 28;

enum TKalvFacesKindType : std::uint8_t {
  faceHatch, faceButton, faceSpeed, faceLookup, faceIcon, faceMijloc, faceHartie, faceStopMark, faceListe, faceMain,
  faceTabCtrl, faceMenuTabCtrl, faceMenuTabCtrlL, faceSiglaKalvorbin, faceSiglaKalvorbin2, faceSiglaKalvorbinL,
  faceSiglaKalvorbin2L, faceLookupLight, faceMainTitleBarSliceE, faceMainTitleBarSliceEL, faceMainTitleBarSliceD,
  faceTitleBarSliceE, faceTitleBarSliceD, faceService, faceNewTask, faceNoFilter, faceCompuse, faceSerii, faceInfo,
  faceNewMess, faceAdaugare
};
inline constexpr int KalvFacesKindCount = 31;

enum TKalvAnimatedKindType : std::uint8_t { animLeftHand, animBuline };
inline constexpr int KalvAnimatedKindCount = 2;

enum TKalvModuleKind : std::uint8_t { mDate, mListe, mDocument, mService, mRetail, mRestaurant };
inline constexpr int KalvModuleKindCount = 6;

// Identifier tables in ordinal order (for form descriptions, the property registry and the picture library).
const std::vector<std::string>& KalvButtonKindNames();
const std::vector<std::string>& KalvGlifeKindNames();
const std::vector<std::string>& KalvFacesKindNames();
const std::vector<std::string>& KalvAnimatedKindNames();
const std::vector<std::string>& KalvModuleKindNames();
// Identifier of a kind; the ordinal of an identifier (compared without regard to case), -1 when unknown.
std::string_view ButtonKindName(TKalvButtonKind kind);
int ButtonKindFromName(std::string_view name);

// ---------------------------------------------------------------------------------------------------------------
// A form's buttons with the enabled state each had, so a busy form can disable them all and restore each.

#pragma pack(push, 1)
struct TKalvButtonInfo {
  pf::ui::Control* Button = nullptr;
  bool Enabled = false;
};
#pragma pack(pop)

class TKalvButtonList {
public:
  static constexpr int MaxElements = 8193;  // elements 0..8192

  TKalvButtonList() = default;
  TKalvButtonList(const TKalvButtonList&) = delete;
  TKalvButtonList& operator=(const TKalvButtonList&) = delete;

  // Grows by 16 elements when full; the 8,194th element raises ERangeError.
  void Add(pf::ui::Control* AButton, bool AEnabled);
  // Clears the element's button; indexes of the others do not move.
  void Delete(int Index);
  pf::ui::Control* GetButton(int Index) const;  // nullptr at or past the count
  bool GetEnabled(int Index) const;             // false at or past the count
  void SetEnabled(int Index, bool Value);
  std::uint16_t Count() const { return FCount; }
  std::uint16_t Capacity() const { return FCapacity; }

private:
  std::unique_ptr<TKalvButtonInfo[]> FArray;
  std::uint16_t FCount = 0;
  std::uint16_t FCapacity = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Named tokens "name=value" that a host program registers and that ReplaceTokens substitutes in texts.

class TCstParsingTokens {
public:
  // Name is AItem, or "<<" AItem ">>" when Mark; raises "TCstParsingTokens.Add: Item already exists!" on a
  // name already present (names compared without regard to case).
  void Add(const std::string& AItem, const std::string& AValue, bool Mark);
  void Del(const std::string& AItem, bool Mark);
  void Clear();
  std::string GetItemValue(const std::string& AItem) const;
  void SetItemValue(const std::string& AItem, const std::string& AValue);
  std::string GetItems(int Index) const;  // name of line Index, empty outside the list
  int Count() const { return static_cast<int>(FItems.size()); }
  // Replaces, line by line in list order, every occurrence (any case) of each token of g_ParsingTokens.
  static void ReplaceTokens(std::string& ATarget);

private:
  int IndexOfName(const std::string& name) const;
  struct Line {
    std::string name;
    std::string value;
  };
  std::vector<Line> FItems;
};

// ---------------------------------------------------------------------------------------------------------------
// Process-wide globals, set to their initial values before any start-up code runs.

extern bool g_PostgreSQL;
extern bool g_InteractiveUI;
extern bool g_EditFormCreated;
extern bool g_DesignMode;
extern bool g_SingleSelect;
extern bool g_SearchFormBusy;
extern bool g_PostExtraStep;
extern std::int32_t g_NextObjectKind;
extern std::string g_PortingFolder;
extern bool g_ViewTestRunning;
extern bool g_DirectSearch;
extern bool g_QATester;
extern bool g_PGTestMode;
extern pf::ui::Action* g_DefaultAction;
extern pf::rtl::DateTime g_LastActivity;
extern bool g_NoAutoClose;
extern std::int32_t g_ModuleKind;  // a TKalvModuleKind
extern bool g_LocalLexiconOn;
extern bool g_AutoClosing;
extern bool g_DataModuleAborted;
extern bool g_ReloadDocProcs;
extern bool g_SearchFormClosing;
extern double g_ScreenScale;
// The data-editing form shown or activated last (the data-editing form base reads it back as its own class).
extern pf::ui::Form* g_CurrentEditForm;
void SetCurrentEditForm(pf::ui::Form* Form);
// Clears g_CurrentEditForm only when it is Form (a form going away leaves another form's mark alone).
void ForgetCurrentEditForm(const pf::ui::Form* Form);
extern TKalvSFormExt* g_CurrentSearchFormExt;
extern TKalvSForm* g_CurrentSearchForm;
extern std::string g_CurrencyName;
extern std::string g_CurrencyCode;
extern std::string g_DocText1;
extern std::string g_DocText2;
extern std::string g_DocText3;
extern pf::rtl::StringList* g_RecorderLines;
extern std::int32_t g_RepeatCounter;
extern std::string g_DoneMarker;
extern std::string g_TesterMarker;
extern std::string g_ReconnectKey;
extern bool g_RestartRequested;
extern bool g_AppClosing;
extern bool g_AutoCloseFlag2;
extern pf::rtl::DateTime g_AutoCloseTime;
extern bool g_AutoCloseFlag3;
extern bool g_RestartPending;
extern std::string g_CopyToolName;
extern std::string g_UserShortName;
extern std::string g_UserGroupText;
extern std::string g_DBName;
extern std::string g_PGDatabaseDefault;
extern std::string g_RefDBName;
extern std::string g_ConnIniName;
extern std::string g_ClientCharset;
extern std::int32_t g_Edition;
extern std::string g_QuestionMark;
extern std::int32_t g_WorkMonth;
extern std::int32_t g_WorkYear;
// The language in use is not "RO" (a translation is read for forms and text modules).
extern bool g_TranslationOn;
extern std::string g_Language;
// Translation mode: a foreign language and the marker file beside the program at start-up; a right press
// on a framework control then opens its translation instead of the control's own handling.
inline bool TranslationMode() { return g_LocalLexiconOn; }
extern bool g_SearchFormSwitch;
extern bool g_PickInProgress;
extern bool g_HideTechnicalDetails;
extern std::int32_t g_AmountDecimals;
extern std::string g_NoticeFolder;
extern std::string g_ServerHost;
extern std::string g_ServerPort;
extern std::string g_ServerAlias;
extern std::string g_SettingsFolder;
extern std::string g_RecorderUser;
extern std::int32_t g_PixelSizes[51];  // used from index 1 to 50; element i holds i
extern TCstParsingTokens* g_ParsingTokens;

// ---- Recorder ----
// The head of a script line: "  ExecuteForm(" + the alias path of the outermost parent below the control's form
// + ",'" (a grid column's title button: the path and name of the grid that owns it). Defined with the windowed
// utilities (kvz_services_ui).
std::string RecorderExecuteForm(const pf::ui::Control* c);
// "Aliases.KVZ" (or "Aliases.KalvService" under the administration tool's main form) and the names of the forms
// that hold the control, outermost first, each after ".".
std::string RecorderFormPath(const pf::ui::Control* c);
// For a grid column's title button: the grid whose name goes into the line head (set by the grid unit).
extern const pf::ui::Control* (*g_RecorderTitleButtonGrid)(const pf::ui::Control* c);
// Shift marks ("~" Alt, "!" Shift, "^" Ctrl, in this order) for the shift bits of the platform (1 Shift, 2 Alt,
// 4 Ctrl).
std::string RecorderShiftMarks(unsigned shift);
// The bracketed name of a special key ("[Enter]", "[F3]" ...), empty for any other key.
std::string RecorderKeyText(int key);
// While recording: appends the key's name with its shift marks to Line (the marks alone for a key without
// name); otherwise nothing.
void RecorderKeyName(int Key, unsigned Shift, std::string& Line);
// While recording: appends the typed character with its shift marks to Line; otherwise nothing.
void RecorderKeyChar(char32_t Ch, unsigned Shift, std::string& Line);

// A field between single quotes of a script line: every quote doubled.
std::string RecorderQuote(const std::string& s);
// The object path of a control: the alias path of its owner, "." and the owner's name, then "." and the name of
// each parent below the form (outermost first) and "." with the control's name.
std::string RecorderObjectPath(const pf::ui::Control* c);
// The name of the form a control writes its script lines under; empty while nothing records (no g_RecorderLines)
// or when the control has no owning form. Controls write nothing when it is empty.
std::string RecorderFormName(const pf::ui::Control* c);
// The object alias line of a component for the test-script export, added to List (g_RecorderLines without one):
// LogForm gives "Log.Message('***  <name> Obj := <path>***  ');", else "      '<NAME>' :\t Obj := <path>", the
// path being the owner form's alias path, each parent below it and the component, then ";   // <class>".
// Nothing without g_RecorderLines or for a nameless component.
void RecorderObjectLine(const pf::rtl::Component* c, pf::rtl::StringList* List, bool LogForm);

// Switches of the framework's constants.
extern bool g_Recording;
extern bool g_TestMode;
extern bool g_BigFonts;
extern std::int32_t g_BigFontSize;
// Decimals of an expression result typed into a number field that used "*" or "/" (2 unless a host changes it).
extern std::int32_t g_ExprDecimals;

// Switches that the main window sets from marker files, and values a host program sets.
extern bool g_TestScriptMode;  // "Generare.dat"
extern bool g_PilvoMarker;     // "Pilvo.dat"
// In test mode: the forms whose test script already ran ([0]) and the alias lines of the scripts ([1]); sorted,
// duplicates ignored. Null outside test mode.
extern pf::rtl::StringList* g_TestLists[2];
// Creates the two test lists once (the main window calls it in test mode); freed when the units finish.
void CreateTestLists();
extern std::int32_t g_ModuleNumber;
// The framework's product kind: 1 (general), the only kind of this system; keys the menu tree's saved state.
extern std::int32_t g_ProductKind;
// Clears the document context of the current connection (installed by the data layer; forms call it when their
// common information is set).
extern void (*g_ClearDocumentContext)();
extern std::int32_t g_UserCode;
extern std::int32_t g_UserGroup;
extern bool g_ScriptNamesOnly;
extern std::string g_ScriptAliasPrefix;
// Called by the detailed list form's Log and Navigator commands; nothing in this system assigns them.
using TKalvLogHook = void (*)(TKalvDBModule* Module, const std::string& TableName, std::int64_t Code,
                              std::int32_t Extra);
using TKalvNavigatorHook = void (*)(pf::db::DataSet* View);
extern TKalvLogHook g_LogHook;
extern TKalvNavigatorHook g_NavigatorHook;
// Set by the button unit at its start to its routine that resets the button faces of a container.
using TButtonFaceResetHook = void (*)(pf::ui::Control* Container);
extern TButtonFaceResetHook ButtonFaceResetHook;

// Sets every global above to its initial value with an empty g_ParsingTokens (the values the run starts with;
// tests call it to start from a clean state). FreeGlobals empties the token list and clears g_ParsingTokens,
// as at the end of the run.
void InitGlobals();
void FreeGlobals();

// The units of the framework services in the ordered start-up (pf::rtl::Startup), registered when the program
// loads: "services.globals" (order 0: the token list emptied at the end), "services.texts" (order 10: the text
// modules, before any other start-up code), "services.perf" (order 30: the measuring-point switch).
void RegisterServicesUnits();

// ---------------------------------------------------------------------------------------------------------------
// Ini layer. A bare file name is the file of that name beside the program; a name holding a path separator
// ("\\" or "/") is a full path. Values stored behind "o~:" come back unscrambled when read through TKalvIniFile.

// Whether a value is in the scrambled form: at least 11 characters, "o~:", odd length, then only "0-9A-F".
bool IsCipheredIniValue(std::string_view value);

// The memory ini file whose every read unscrambles values in the scrambled form (defaults included). The
// whole file is read on creation; nothing is written back unless updateFile() is called.
class TKalvIniFile : public pf::rtl::MemIniFile {
public:
  using pf::rtl::MemIniFile::MemIniFile;
  std::string readString(std::string_view Section, std::string_view Ident, std::string_view Default) const override;
};

// Saves an ini file; a file that holds a value in the scrambled form is made readable by its owner only first.
void SaveIniFile(const pf::rtl::MemIniFile& Ini);

// One value through TKalvIniFile: unscrambled when scrambled; the default when the file or key is missing;
// empty when the file cannot be read or decoded.
std::string ReadIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& Default,
                             const std::string& FileName);
// One value as stored (no unscrambling) from the file beside the program (a sub-folder in FileName stays below
// the program folder); empty when missing or on any failure.
std::string ReadPlainIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& FileName);
// Writes Value unchanged and saves the whole file at once. Never raises: a value the file cannot hold or a file that
// cannot be written leaves the file as it was and is told (ReportFailedSave, naming the file and the key).
void WriteIniBesideExe(const std::string& Section, const std::string& Ident, const std::string& Value,
                       const std::string& FileName);
// A new plain memory ini file on Name + ".ini" in the writable folder beside the program (holding the values of
// the program folder's copy when the writable folder has none yet); the caller owns it and calls updateFile().
std::unique_ptr<pf::rtl::MemIniFile> OpenIniBesideExe(const std::string& Name);
// The path a file name of the ini routines stands for (forWriting: the copy in the writable data folder).
std::string IniPathBesideExe(const std::string& FileName, bool forWriting);

// The marker-file test: whether the file exists beside the program (links followed); with DeleteIt an existing
// file is deleted, the answer still being true. Never fails.
bool ExeDirFileExists(const std::string& FileName, bool DeleteIt);

// The writable folder beside the program with a trailing delimiter, or its sub-folder SubFolder (created with
// every missing parent) with a trailing delimiter.
std::string ExeSubFolder(const std::string& SubFolder);

// The restart hook, run once after the main loop: when g_RestartRequested and g_RestartPending are both set,
// clears g_RestartPending and starts the program again with the same parameters. A failed start is ignored.
void RestartProgram();

// Completes a typed date with the format settings' date separator: a missing month takes Month (one digit gets
// a leading "0"), a missing or blank year takes Year, a time part (characters 11 to 16) stays at the end.
void CompleteDateText(std::string& S, std::uint16_t Year, std::uint16_t Month);

// ---------------------------------------------------------------------------------------------------------------
// Small shared routines.

// The non-client hit-test code (the platform's HT... values) of screen point P for a control of Width x Height
// whose client origin is at Origin and that is being resized on the design surface: corners 13, 14, 16, 17,
// edges 15 (bottom), 11 (right), 12 (top), 10 (left), anything else 2 (caption, so the control is dragged).
int ResizeHitTestCode(int Width, int Height, pf::rtl::Point Origin, pf::rtl::Point P);

// The caption a menu leaf with function code Tag gets: the code blank-padded to width 2, " - ", the caption.
std::string MenuCaptionWithCode(std::intptr_t Tag, const std::string& Caption);

// An empty routine to set a debugger breakpoint on.
void BreakpointHook();

// ---------------------------------------------------------------------------------------------------------------
// Porting work lists: the shared files in g_PortingFolder where programmers and testers of the PostgreSQL port mark
// each action as taken for programming ("U.[id]"), ready for test ("[id]"), taken for test ("[id]...U") or
// finished ("[id]" + g_DoneMarker). The questions go through the message routine.

// The porting folder with a trailing delimiter: g_PortingFolder, or when that is empty (the default) the folder
// "Porting/" in the user settings folder.
std::string PortingFolder();
// The porting folder + "PGActions" + "LST" for list windows (Kind 1) + ".txt".
// Runs ReadMergeWrite with the folder of File locked against every program updating a file there, this one or
// another: the file is read again, this program's change put in and the result written in one step, so no program
// writes back a copy read before another's save went in. Errors of the lock or of ReadMergeWrite reach the caller.
void UpdateSharedFile(const std::string& File, const std::function<void()>& ReadMergeWrite);

std::string PGActionsListFile(int Kind);
// The part of an action's caption between its first "[" and the next "]" (the whole caption without brackets).
std::string PGActionDisplayName(const std::string& Caption);
// Takes the lock of a list file (the file name + "$$$"), which names the program holding it: the user's short name,
// the machine and the process, one a line. Taken at once when there is none (of programs racing for it one gets it,
// the others wait and try again), when it is this program's, or when its holder has ended (a process of this machine
// that runs no more, or a lock naming no process). Another live program of the same user shares it: the user marks
// there too, and each change goes in under the folder's lock anyway. Another user's lock is offered for deletion
// (Yes deletes it and tries again, No asks again, Cancel gives up: false).
bool LockPGList(const std::string& FileName);
// Deletes the lock file when it names this program; another program's lock stays.
void UnlockPGList(const std::string& FileName);
// One step forward ("Mark TESTED") or back ("Mark Untested") for the action with identifier Id (its Name, or its
// Tag as decimal text for list windows) and Caption. The change goes, under the lock of the list's folder, into the
// list read again at that moment, to the action's line as it stands then; a line another program changed since the
// question was asked is asked about again. A mark the list's lock kept from being made is told. The list's lock is
// released on every path, errors included.
void MarkPGActionTested(int Kind, const std::string& Id, const std::string& Caption, bool Tester);
void MarkPGActionUntested(int Kind, const std::string& Id, const std::string& Caption, bool Tester);
// The same for an action of a main window of kind Kind (defined with the windowed utilities); nothing without one.
void MarkPGActionTested(int Kind, const pf::ui::Action* Action, bool Tester);
void MarkPGActionUntested(int Kind, const pf::ui::Action* Action, bool Tester);
