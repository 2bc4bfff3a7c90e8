#pragma once
// The trace facility and the message stack ("Stiva de mesaje"). Trace lines go to a host's trace listener and,
// while the stack is open, into the stack's memos. TMsgHolder holds the stack's lines, switches and behaviour
// (find, clear, transparency, auto-save into Mesaje, persisted layout); a window registered through
// SetMsgHolderViewFactory shows it. Every line is masked for passwords before it reaches the stack, the
// listener or a saved file.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf/rtl/component.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/events.h"
#include "services/KalvMultiLangDlg.h"
#include "pf/rtl/stringlist.h"

class TMsgHolder;

using TOnTraceMessage = pf::rtl::Event<const std::string&>;
using TOnDblClickKMemo = pf::rtl::Event<const std::string&>;

// The window that shows a stack. It reads the stack's lists and fields and reports the user's actions back
// through the stack's methods.
class IMsgHolderView {
public:
  virtual ~IMsgHolderView() = default;
  // Stay on top, show without modality, give the focus back to the form that had it.
  virtual void ShowStack() = 0;
  // The memos' lines changed (appended, cleared, loaded).
  virtual void LinesChanged() = 0;
  // Switches, transparency, bounds or panel sizes changed.
  virtual void StateChanged() = 0;
  // Focus the main memo and select Length bytes from the 1-based byte position Start of its text.
  virtual void SelectInMain(int Start, int Length) = 0;
  virtual void BringToFront() = 0;
  // The caret position (1-based byte position in the text) of the constants memo.
  virtual int KMemoCaret() = 0;
};
using TMsgHolderViewFactory = std::function<std::unique_ptr<IMsgHolderView>(TMsgHolder& Holder)>;
// Without a factory the stack lives without a window (its lines are still kept and auto-saved).
void SetMsgHolderViewFactory(TMsgHolderViewFactory Factory);

class TMsgHolder {
public:
  TMsgHolder();
  ~TMsgHolder();
  TMsgHolder(const TMsgHolder&) = delete;
  TMsgHolder& operator=(const TMsgHolder&) = delete;

  // Memos: main lines, refused accesses, constants, and the filter lines of BClear.
  pf::rtl::StringList MsgMemo, PMemo, KMemo, Keep;
  // Switches: BTrace "Debug", Beep, NoMsg, AutoSalvare, SQL.
  bool BTrace = false, Beep = false, NoMsg = false, AutoSalvare = false, SQL = false;
  bool SqlVisible = true;    // SQL is hidden while technical details are hidden
  bool MsgMemoVisible = true;
  std::string PDate;         // date and time the stack was opened, as shown
  std::string StackName;     // the stack's own file in the messages folder, once its first save took a free name
  int AlphaBlendValue = 255;
  int Left = 300, Top = 500, Width = 600, Height = 200;
  int Panel4Width = 185, Panel3Height = 120;

  std::string SearchText;
  int SelIndex = 0;
  TOnTraceMessage FOnTraceMessage;
  TOnDblClickKMemo FOnDblClickKMemo;
  bool FirmaLunaDone = false;
  bool SkipHolder = false;
  std::string KeySaveName, SaveName;

  IMsgHolderView* View() const { return FView.get(); }

  void AddLine(const std::string& S);
  void AddLineP(const std::string& S);
  void AddLineK(const std::string& S);
  void MakeNoise();
  bool TraceMode() const { return BTrace; }
  bool TraceModeSQL() const { return SQL; }
  void ForceTraceMode();
  // Copies switches, transparency and bounds into the remembered state and clears g_MsgStackOpen.
  void GetPermanentOptions();
  void SetPermanentOptions();
  // Closes the stack (as its cancel button): saves, writes the layout and destroys it.
  void HideMsgHolder();

  // Window actions.
  void Find(const std::string& Text);  // BFind, F4, Enter in Search
  // BFindNext, F5; without an earlier search it finds SearchEditText.
  void FindNext(const std::string& SearchEditText);
  void Clear();                        // BClear
  void MoreTransparent();              // BPlus, double click on PStart, click on Panel1 or PDate
  void LessTransparent();              // BMinus
  void ToggleMainMemo();               // BHide
  void KMemoDblClick();                // the constant under the caret goes to g_OnDblClickKMemo
  // Lines listing the application's components, put at the top of the main memo (BComponents).
  void InsertComponentLines(const std::vector<std::string>& Lines);

private:
  friend void ShowMsgHolder(const TOnDblClickKMemo&);
  friend void CloseMsgHolder();
  std::unique_ptr<IMsgHolderView> FView;
  void Changed();
};

// ---------------------------------------------------------------------------------------------------------------
// Process-wide state.

extern TMsgHolder* g_MsgHolder;
extern bool g_MsgStackOpen;
// A host's trace listener: any object with this event (nothing in the system creates one).
struct TKalvTraceListener {
  TOnTraceMessage OnTraceMessage;
};
extern std::unique_ptr<TKalvTraceListener> g_TraceListener;
extern TOnDblClickKMemo g_OnDblClickKMemo;
extern bool g_StackDebug, g_StackSql, g_StackNoMsg, g_StackBeep, g_StackAutoSave;
extern bool g_StackWasOpen;
extern int g_StackAlpha, g_StackWidth, g_StackHeight, g_StackTop, g_StackLeft;
extern pf::rtl::DateTime g_CronoStart, g_CronoLastStep;
extern pf::rtl::DateTime g_LastSqlTime;
extern std::string g_LastStackFile;
// Called when the stack has been shown (the main window writes its company header there).
extern std::function<void()> g_OnMsgHolderShown;
// The screen and desktop sizes the opening keeps the stack within (the window layer sets them).
extern std::function<int()> g_ScreenHeightHook;
extern std::function<int()> g_DesktopWidthHook;
// The default beep of MakeNoise (the window layer sets it).
extern std::function<void()> g_StackBeepHook;
// How the stack's list of the application's components ("Active component[...]") learns the components of the
// data layer: Describe answers the line of one of its components, an empty line for one left out, or nothing for a
// component of another kind; Unowned gives the components that no owner holds (the shared data modules), listed
// after the application's own. The data layer sets both at start-up.
struct TComponentListHooks {
  std::function<std::optional<std::string>(pf::rtl::Component* C)> Describe;
  std::function<std::vector<pf::rtl::Component*>()> Unowned;
};
TComponentListHooks& ComponentListHooks();

// ---------------------------------------------------------------------------------------------------------------
// Trace routines: each does nothing while the stack is closed, apart from the listener calls.

// Text is traced as given: paths, values, SQL and server messages keep every character ("&", "%", "$1"...).
void AddTraceLine(const std::string& Prefix, const std::string& Text);
void AddTraceLineForced(const std::string& Prefix, const std::string& Text);
// A text of the program's own that carries display markup (a formatted caption): traced as the user reads it,
// its markup stripped (StripTraceMarkup), otherwise as AddTraceLine.
void AddTraceCaption(const std::string& Prefix, const std::string& Caption);
void AddDeniedTraceLine(const std::string& Prefix, const std::string& Text);
void TraceSql(const std::string& Text);
void TraceSqlTime(const std::string& Text);
void TraceCronoStart(const std::string& Name);
void TraceCronoStep(const std::string& Name, const std::string& Text);
void TraceCompanyHeader(const std::string& Company, const std::string& Month);
void LogMessageToStack(const std::string& Caption, const std::string& Text);
// Display markup removed ($1..$5, %, &, ~, @n, @nn, ^n, ^nn); the last character is never examined.
std::string StripTraceMarkup(const std::string& Text);

// A rule line of Count macrons.
std::string MacronRule(int Count);

// Opens the stack when it is closed.
void ShowMsgHolder(const TOnDblClickKMemo& OnDblClickKMemo = {});
// Closes the open stack (auto-save, layout) and destroys it.
void CloseMsgHolder();
// Whether a message shown now reaches a person: a user in front of the program (g_InteractiveUI, not an idle
// close) and a main loop still running (the message host says so). Past the main loop a box would close unseen.
bool UserCanSeeMessages();
// The one road of a failure the program meets by itself (a save at a close, a setting it writes): Message, of the
// given kind and caption with OK alone, while a person can see it (UserCanSeeMessages); otherwise Line on the error output and
// in the trace. Never raises.
void ReportFailure(const std::string& Message, TMsgDlgType Kind, const std::string& Line,
                   const std::string& Caption = "");
// A save that failed, told through ReportFailure: "Nu pot salva" with the file and the cause, or the line
// "Nesalvat <file>: <cause>". Never raises.
void ReportFailedSave(const std::string& File, const std::string& Why);
void ReportFailedSave(const std::string& File, const std::exception& E);
// The text of the exception being handled ("?" when it is no standard exception); only inside a catch block.
std::string CurrentExceptionText();
// Closes and opens the stack again, restoring the last auto-saved files.
void ReloadMsgHolder();
// The file name the auto-save gives the main memo for a stack opened at PDate, in Folder (with delimiter).
std::string StackFileName(const std::string& Folder, const std::string& PDateText);
// Clock of the trace routines (tests replace it).
extern std::function<pf::rtl::DateTime()> g_TraceClock;
