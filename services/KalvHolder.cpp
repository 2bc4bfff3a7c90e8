/*
 * Holds the text and state of the message stack apart from its view, which is only told when
 * something changed. ShowMsgHolder builds the single TMsgHolder from the g_Stack values and the
 * saved layout, the trace routines append to its memos while it is open, and CloseMsgHolder copies
 * the options back, saves the texts and the layout, and frees it. Failed saves are reported
 * through ReportFailure instead of being thrown, so one failure does not stop the rest of the
 * close.
 */
#include "services/KalvHolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "services/KalvSqlText.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPersistent.h"
#include "services/Texte.h"

// Owns the open holder as a raw pointer: ShowMsgHolder releases it into here and CloseMsgHolder
// takes it back and deletes it. Copies of this pointer are dangling after a close.
TMsgHolder* g_MsgHolder = nullptr;
bool g_MsgStackOpen = false;
std::unique_ptr<TKalvTraceListener> g_TraceListener;
TOnDblClickKMemo g_OnDblClickKMemo;
// These values outlive the holder. GetPermanentOptions writes them when a stack closes and
// ShowMsgHolder starts the next one from them.
bool g_StackDebug = false, g_StackSql = false, g_StackNoMsg = false, g_StackBeep = false, g_StackAutoSave = false;
bool g_StackWasOpen = false;
int g_StackAlpha = 150, g_StackWidth = 600, g_StackHeight = 200, g_StackTop = 500, g_StackLeft = 300;
pf::rtl::DateTime g_CronoStart, g_CronoLastStep;
pf::rtl::DateTime g_LastSqlTime;
std::string g_LastStackFile;
std::function<void()> g_OnMsgHolderShown;
std::function<int()> g_ScreenHeightHook;
std::function<int()> g_DesktopWidthHook;
std::function<void()> g_StackBeepHook;
TComponentListHooks& ComponentListHooks() {
  static TComponentListHooks hooks;
  return hooks;
}
// Trace times and the opening time of the stack are read through this function, so replacing it
// changes them together. It is called without a check and must not be left empty.
std::function<pf::rtl::DateTime()> g_TraceClock = [] { return pf::rtl::now(); };

namespace {

TMsgHolderViewFactory viewFactory;

// Both tests are needed: while opening, the pointer is set before the flag, and while closing, the
// flag drops before the pointer. In those spans the trace routines leave the memos alone.
bool stackOpen() { return g_MsgStackOpen && g_MsgHolder; }
bool stackWritable() { return stackOpen() && !g_MsgHolder->SkipHolder; }

void tellListener(const std::string& line) {
  if (g_TraceListener && g_TraceListener->OnTraceMessage) g_TraceListener->OnTraceMessage(RedactSqlSecrets(line));
}

std::string elapsed(pf::rtl::DateTime from, pf::rtl::DateTime to) {
  return pf::rtl::formatDateTime("nn:ss:zzz", pf::rtl::DateTime(to - from));
}

}  // namespace

// The cheap conditions come first, so the host is asked only when the program is interactive, is
// not closing and has its texts loaded. A missing host counts as nobody watching.
bool UserCanSeeMessages() {
  if (!g_InteractiveUI || g_AppClosing || !MLCtrl32) return false;
  IKalvMessageHost* host = KalvMessageHost();
  return host && host->UserCanSee();
}

namespace {

// One line of the error output: a cause that spans lines (a server's or a library's text) is joined with blanks.
std::string OneLine(const std::string& Text) {
  // A run of line breaks becomes one blank, and none is left at either end: "\nA\r\n\r\nB\n" gives
  // "A B".
  std::string line;
  for (const char c : Text) {
    if (c != '\r' && c != '\n') {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

// Message goes to a dialog when somebody can see it; otherwise Line goes to the trace and to the
// error output. The flush gets the line out even if the process ends soon after. Exceptions are
// swallowed because this runs inside catch handlers and during the close, where a second failure
// must not replace or interrupt the first.
void ReportFailure(const std::string& Message, TMsgDlgType Kind, const std::string& Line, const std::string& Caption) {
  try {
    if (UserCanSeeMessages()) {
      ShowKalvMessage(Message, Caption, Kind, mbOKOnly, mbOK);
      return;
    }
    const std::string line = OneLine(Line);
    AddTraceLine("", line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  } catch (...) {
  }
}

// The try block also covers building the strings, which happens before ReportFailure's own
// protection begins. Without MLCtrl32 the dialog text is empty, which does no harm:
// UserCanSeeMessages is then false and only the "Nesalvat" line is used.
void ReportFailedSave(const std::string& File, const std::string& Why) {
  try {
    const std::string cause = File + ": " + Why;
    ReportFailure(MLCtrl32 ? pf::rtl::format(MLCtrl32->mlNuPotSalvaS.Text(), cause) : std::string(), mtWarning,
                  "Nesalvat " + cause);
  } catch (...) {
  }
}

// Rethrows the exception being handled to learn its type, so it may only be called from within a
// catch handler; with no exception in flight, the bare throw ends the program. Anything not
// derived from std::exception gives "?".
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& E) {
    return E.what();
  } catch (...) {
  }
  return "?";
}

void ReportFailedSave(const std::string& File, const std::exception& E) {
  try {
    ReportFailedSave(File, std::string(E.what()));
  } catch (...) {
  }
}

namespace {

// Runs one save of the close; a failure is reported and the close goes on.
template <typename Fn>
void SaveAtClose(const std::string& File, Fn&& Save) {
  try {
    Save();
  } catch (const std::exception& E) {
    ReportFailedSave(File, E);
  } catch (...) {
    ReportFailedSave(File, pf::rtl::Exception("?"));
  }
}

std::string layoutKey(const TMsgHolder& h) { return "Form@" + h.SaveName; }

// The switches kept with the stack's layout, so that the next run opens the stack as it was left.
struct TStackSwitch {
  const char* name;
  bool* value;
};
// Loading and saving the layout both walk this one table, so a switch added here is handled in
// both directions. The names are keys in the saved layout: renaming one loses the value stored
// under the old name. The pointers lead into h and are valid only as long as it lives.
std::array<TStackSwitch, 5> StackSwitches(TMsgHolder& h) {
  return {{{"BTrace", &h.BTrace}, {"Beep", &h.Beep}, {"NoMsg", &h.NoMsg}, {"AutoSalvare", &h.AutoSalvare},
           {"SQL", &h.SQL}}};
}
// Whole, so that a layout that cannot be saved is named where the user can find it, whatever the working folder.
std::string layoutPath(const TMsgHolder& h) { return pf::rtl::expandFileName(g_SettingsFolder + h.SaveName); }

}  // namespace

void SetMsgHolderViewFactory(TMsgHolderViewFactory Factory) { viewFactory = std::move(Factory); }

// Count is in characters, not bytes: in UTF-8 a macron takes two bytes, so MacronRule(13) is 26
// bytes long. Zero or a negative Count gives an empty string.
std::string MacronRule(int Count) {
  std::string s;
  for (int i = 0; i < Count; ++i) s += "\u00AF";
  return s;
}

// ---------------------------------------------------------------------------------------------------------------
// TMsgHolder

TMsgHolder::TMsgHolder() = default;
TMsgHolder::~TMsgHolder() = default;

void TMsgHolder::Changed() {
  if (FView) FView->StateChanged();
}

void TMsgHolder::AddLine(const std::string& S) {
  for (const auto& line : pf::rtl::splitLines(S)) MsgMemo.add(line);
  if (S.empty()) MsgMemo.add(S);
  if (FView) FView->LinesChanged();
}

void TMsgHolder::AddLineP(const std::string& S) {
  PMemo.add(S);
  PMemo.add(MacronRule(13));
  if (FView) FView->LinesChanged();
}

// A text already found anywhere in the memo is not added again, even as part of a longer entry:
// after "<ABC>", adding "AB" does nothing. The angle brackets are what KMemoDblClick later uses to
// find the entry under the caret.
void TMsgHolder::AddLineK(const std::string& S) {
  if (pf::rtl::pos(S, KMemo.text()) > 0) return;
  const bool flag = pf::rtl::pos("FLAG:", S) > 0;
  if (flag) KMemo.add(std::string(24, '_'));
  KMemo.add("<" + S + ">");
  if (flag) KMemo.add(MacronRule(24));
  if (FView) FView->LinesChanged();
}

void TMsgHolder::MakeNoise() {
  if (Beep && g_StackBeepHook) g_StackBeepHook();
}

// Sets the holder's switch and the global one, because AddTraceLine looks at BTrace while the
// CRONO routines look at g_StackDebug.
void TMsgHolder::ForceTraceMode() {
  BTrace = true;
  g_StackDebug = true;
  Changed();
}

// Besides copying the options out, this marks the stack as closed, so trace lines no longer reach
// the memos once it has run.
void TMsgHolder::GetPermanentOptions() {
  g_StackDebug = BTrace;
  g_StackSql = g_HideTechnicalDetails ? false : SQL;
  g_StackNoMsg = NoMsg;
  g_StackBeep = Beep;
  g_StackAutoSave = AutoSalvare;
  g_StackAlpha = AlphaBlendValue;
  g_StackWidth = Width;
  g_StackHeight = Height;
  g_StackTop = Top;
  g_StackLeft = Left;
  g_MsgStackOpen = false;
}

void TMsgHolder::SetPermanentOptions() {
  BTrace = g_StackDebug;
  SQL = g_StackSql;
  NoMsg = g_StackNoMsg;
  Beep = g_StackBeep;
  AutoSalvare = g_StackAutoSave;
  Changed();
}

// Closing deletes the holder, so after this call returns the object may be gone and must not be
// touched.
void TMsgHolder::HideMsgHolder() {
  if (g_MsgHolder == this) CloseMsgHolder();
}

// Positions count from 1, and 0 means not found; in that case SelIndex stays where it was, so a
// following FindNext goes on from the old place.
void TMsgHolder::Find(const std::string& Text) {
  SearchText = Text;
  if (SearchText.empty()) return;
  const std::size_t p = pf::rtl::posText(SearchText, MsgMemo.text());
  if (p == 0) return;
  if (FView) FView->SelectInMain(static_cast<int>(p), static_cast<int>(SearchText.size()));
  SelIndex = static_cast<int>(p + SearchText.size());
}

void TMsgHolder::FindNext(const std::string& SearchEditText) {
  if (SearchText.empty()) {
    Find(SearchEditText);
    return;
  }
  // The search covers the 255 characters after SelIndex. A hit at q in that window is at SelIndex
  // + q in the whole text: with SelIndex 10 and q 3, the match starts at character 13.
  const std::string window = pf::rtl::copy(MsgMemo.text(), SelIndex + 1, 255);
  const std::size_t q = pf::rtl::posText(SearchText, window);
  if (q == 0) return;
  const int start = SelIndex + static_cast<int>(q);
  if (FView) FView->SelectInMain(start, static_cast<int>(SearchText.size()));
  SelIndex = start;
}

void TMsgHolder::Clear() {
  KMemo.clear();
  PMemo.clear();
  if (pf::rtl::trim(Keep.text()).empty()) {
    MsgMemo.clear();
  } else {
    // KMemo and PMemo are emptied in any case, but main lines that contain one of the Keep texts
    // survive. They are collected before the memo is cleared, and the break keeps a line that
    // matches two filters from being added twice.
    std::vector<std::string> filters;
    for (int i = 0; i < Keep.count(); ++i)
      if (!Keep[i].empty()) filters.push_back(Keep[i]);
    pf::rtl::StringList kept;
    for (int i = 0; i < MsgMemo.count(); ++i)
      for (const auto& f : filters)
        if (pf::rtl::containsText(MsgMemo[i], f)) {
          kept.add(MsgMemo[i]);
          break;
        }
    MsgMemo.clear();
    MsgMemo.addStrings(kept);
  }
  if (FView) FView->LinesChanged();
}

void TMsgHolder::MoreTransparent() {
  // Each step changes the value by 50 and stops at the limit: 150 goes to 100, then 50, and stays
  // there. Upwards, LessTransparent goes from 150 to 200, 250 and then 255.
  AlphaBlendValue = std::max(50, AlphaBlendValue - 50);
  Changed();
}

void TMsgHolder::LessTransparent() {
  AlphaBlendValue = std::min(255, AlphaBlendValue + 50);
  Changed();
}

void TMsgHolder::ToggleMainMemo() {
  MsgMemoVisible = !MsgMemoVisible;
  Changed();
}

void TMsgHolder::KMemoDblClick() {
  FOnDblClickKMemo = g_OnDblClickKMemo;
  if (!FOnDblClickKMemo) return;
  const std::string text = KMemo.text();
  // Turns the caret into a position counted from 1 and steps over a line break just before it, so
  // a caret at the start of a line picks that line's entry. With "<ab>\n<cd>" and caret 5, p
  // becomes 6, the '<' is found there and the handler receives "cd". In an empty memo p ends as 0
  // and nothing is called.
  std::size_t p = FView ? static_cast<std::size_t>(std::max(0, FView->KMemoCaret())) : 0;
  if (p == 0) p = 1;
  if (p <= text.size() && text[p - 1] == '\n') ++p;
  p = std::min(p, text.size());
  std::size_t open = std::string::npos;
  for (std::size_t i = p; i > 0; --i)
    if (text[i - 1] == '<') {
      open = i - 1;
      break;
    }
  if (open == std::string::npos) return;
  const std::string after = text.substr(open + 1, 255);
  const std::size_t close = after.find('>');
  if (close == std::string::npos) return;
  FOnDblClickKMemo(after.substr(0, close));
}

void TMsgHolder::InsertComponentLines(const std::vector<std::string>& Lines) {
  // Line i goes in at index i, so the block stands at the top in its own order, ahead of the older
  // lines.
  for (std::size_t i = 0; i < Lines.size(); ++i) MsgMemo.insert(static_cast<int>(i), Lines[i]);
  if (FView) FView->LinesChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Trace routines

std::string StripTraceMarkup(const std::string& Text) {
  std::string s = Text;
  auto digit = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
  std::size_t i = 0;
  // After an erase the index stays put, so the character that moved in is tested next: "$1$2x"
  // becomes "x" and "@12Total" becomes "Total". The last character is never tested, because each
  // step looks at a pair: "50%" stays as it is.
  while (s.size() >= 2 && i + 1 < s.size()) {
    const char c = s[i], n = s[i + 1];
    if (c == '$' && digit(n, '1', '5')) {
      s.erase(i, 2);
    } else if (c == '%' || c == '&' || c == '~') {
      s.erase(i, 1);
    } else if ((c == '@' || c == '^') && digit(n, '0', '9')) {
      const bool two = i + 2 < s.size() && digit(s[i + 2], '0', '9');
      s.erase(i, two ? 3 : 2);
    } else {
      ++i;
    }
  }
  return s;
}

// The trace is a record: what callers pass as Text (a path, a value, a statement) is kept whole. Only a text of the
// program's own with display markup comes through AddTraceCaption, which strips it.
void AddTraceLine(const std::string& Prefix, const std::string& Text) {
  // The listener gets the text whether or not a stack is open or tracing is on; only the memo
  // depends on those switches.
  tellListener(Prefix + Text);
  if (!stackWritable() || !g_MsgHolder->BTrace) return;
  const std::string line = RedactSqlSecrets(Prefix + Text);
  g_MsgHolder->AddLine(line);
  g_MsgHolder->FirmaLunaDone = false;
  g_MsgHolder->FOnTraceMessage(line);
}

void AddTraceCaption(const std::string& Prefix, const std::string& Caption) {
  AddTraceLine(Prefix, StripTraceMarkup(Caption));
}

// Writes even when BTrace is off or SkipHolder is set; an open stack is all it needs. Unlike
// AddTraceLine, it does not call the trace listener.
void AddTraceLineForced(const std::string& Prefix, const std::string& Text) {
  if (!stackOpen()) return;
  const std::string line = RedactSqlSecrets(Prefix + Text);
  g_MsgHolder->AddLine(line);
  g_MsgHolder->FirmaLunaDone = false;
  g_MsgHolder->FOnTraceMessage(line);
}

void AddDeniedTraceLine(const std::string& Prefix, const std::string& Text) {
  if (!stackWritable() || !g_MsgHolder->BTrace) return;
  g_MsgHolder->AddLineP(RedactSqlSecrets(Prefix + Text));
}

void TraceSql(const std::string& Text) {
  tellListener(Text);
  if (!stackWritable() || !g_MsgHolder->SQL) return;
  // TraceSqlTime measures from this moment, so it has to be called after the statement it times.
  // The time is noted only when the statement is written to the stack.
  g_LastSqlTime = g_TraceClock();
  g_MsgHolder->AddLine(RedactSqlSecrets(Text));
  g_MsgHolder->FirmaLunaDone = false;
}

void TraceSqlTime(const std::string& Text) {
  if (!stackWritable() || !g_StackSql || g_LastSqlTime.value <= 0) return;
  g_MsgHolder->AddLine(RedactSqlSecrets("TIME=" + elapsed(g_LastSqlTime, g_TraceClock()) + " " + Text));
  g_MsgHolder->AddLine(MacronRule(30));
}

void TraceCronoStart(const std::string& Name) {
  if (!stackWritable() || !g_StackDebug) return;
  const pf::rtl::DateTime t = g_TraceClock();
  // A measurement still running is closed with its total before the new one replaces it.
  if (g_CronoStart.value > 0) g_MsgHolder->AddLine(" Total=" + elapsed(g_CronoStart, t) + "->Stop prev CRONO");
  g_CronoStart = g_CronoLastStep = t;
  const std::string line = RedactSqlSecrets("Start CRONO: " + pf::rtl::formatDateTime("hh nn:ss:zzz", t) + "->" + Name);
  g_MsgHolder->AddLine(line);
  g_MsgHolder->FOnTraceMessage(line);
}

void TraceCronoStep(const std::string& Name, const std::string& Text) {
  if (!stackWritable() || !g_StackDebug) return;
  const pf::rtl::DateTime t = g_TraceClock();
  // Without a running measurement the first step starts one. Otherwise the total counts from the
  // start and the last step from the step before: steps at 2 and 5 seconds show a total of 5 and a
  // last step of 3 for the second.
  if (g_CronoStart.value != 0) {
    g_MsgHolder->AddLine(RedactSqlSecrets("__ Total=" + elapsed(g_CronoStart, t) + "(Last step=" +
                                          elapsed(g_CronoLastStep, t) + ")->" + Name + " " + Text));
    g_CronoLastStep = t;
  } else {
    g_CronoStart = g_CronoLastStep = t;
    g_MsgHolder->AddLine(
        RedactSqlSecrets("Start CRONO: " + pf::rtl::formatDateTime("hh nn:ss:zzz", t) + "->" + Name + " " + Text));
  }
  g_MsgHolder->FirmaLunaDone = false;
}

void TraceCompanyHeader(const std::string& Company, const std::string& Month) {
  // FirmaLunaDone keeps the header from being repeated while nothing new has been traced; routines
  // such as AddTraceLine and TraceSql reset it, so the next call writes the header again.
  if (!stackWritable() || g_MsgHolder->FirmaLunaDone) return;
  g_MsgHolder->AddLine(Company.empty() ? std::string("Administrare Vendrasol") : "Firma: " + Company + ", " + Month);
  g_MsgHolder->AddLine(MacronRule(44));
  g_MsgHolder->FirmaLunaDone = true;
}

void LogMessageToStack(const std::string& Caption, const std::string& Text) {
  if (!stackWritable() || (Caption.empty() && Text.empty())) return;
  TMsgHolder& h = *g_MsgHolder;
  h.AddLine(MacronRule(23));
  h.AddLine(pf::rtl::dateTimeToStr(g_TraceClock()));
  if (!Caption.empty()) h.AddLine(RedactSqlSecrets(Caption));
  if (!Text.empty()) h.AddLine(RedactSqlSecrets(pf::rtl::stringReplace(Text, "\r\r", "\r")));
  h.MakeNoise();
  h.FirmaLunaDone = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

std::string StackFileName(const std::string& Folder, const std::string& PDateText) {
  std::string stamp;
  // Slashes and dots are dropped, while colons and blanks become underscores: "7.5 12:30:05" gives
  // "M75_12_30_05.txt".
  for (const char c : PDateText) {
    if (c == '/' || c == '.') continue;
    stamp += (c == ':' || c == ' ') ? '_' : c;
  }
  return Folder + "M" + stamp + ".txt";
}

void ShowMsgHolder(const TOnDblClickKMemo& OnDblClickKMemo) {
  if (g_MsgStackOpen) return;
  auto holder = std::make_unique<TMsgHolder>();
  TMsgHolder& h = *holder;
  h.SaveName = "stiva";
  h.FOnDblClickKMemo = OnDblClickKMemo;
  h.SkipHolder = g_Recording;
  h.BTrace = g_StackDebug;
  h.SQL = g_StackSql;
  h.NoMsg = g_StackNoMsg;
  h.Beep = g_StackBeep;
  h.AutoSalvare = g_StackAutoSave;
  h.PDate = pf::rtl::dateTimeToStr(g_TraceClock());
  h.AlphaBlendValue = g_StackAlpha;
  if (g_HideTechnicalDetails) {
    h.SqlVisible = false;
    h.SQL = false;
  }
  if (g_TestMode) {
    g_StackWidth = 600;
    g_StackHeight = 180;
    g_StackTop = 825;
    g_StackLeft = 55;
  }
  h.Width = g_StackWidth;
  h.Height = g_StackHeight;
  h.Top = g_StackTop;
  h.Left = g_StackLeft;
  if (!g_TestMode) {
    if (!OnDblClickKMemo) {
      const int screenH = g_ScreenHeightHook ? g_ScreenHeightHook() : 0;
      const int desktopW = g_DesktopWidthHook ? g_DesktopWidthHook() : 0;
      // Keeps at least 50 units of the stack within reach: on a screen 480 high, a Top of 500
      // becomes 430. A hook that is not set yields 0, which leaves the position unchanged.
      if (screenH > 0 && h.Top > screenH - 50) h.Top = screenH - 50;
      if (desktopW > 0 && (h.Left > desktopW - 50 || h.Left < 0)) h.Left = desktopW - 50;
    }
    // A value that is not a whole number is ignored like a missing one, so a damaged layout never keeps the
    // stack from showing.
    TKalvPersistenceConfig::SetPersistencePath(layoutPath(h));
    {
      IKalvReader* reader = TKalvPersistenceConfig::GetReader();
      const std::string key = layoutKey(h);
      ReadLayoutInt(*reader, key, "MsgHolder_Height", h.Height);
      ReadLayoutInt(*reader, key, "MsgHolder_Width", h.Width);
      ReadLayoutInt(*reader, key, "Panel4_Width", h.Panel4Width);
      ReadLayoutInt(*reader, key, "Panel3_Height", h.Panel3Height);
      // The switches as the stack was last closed, in this run or an earlier one.
      for (const TStackSwitch& s : StackSwitches(h)) {
        // Starts from the present value, so a switch missing from the layout keeps the setting
        // taken from the g_Stack values.
        int ticked = *s.value ? 1 : 0;
        ReadLayoutInt(*reader, key, s.name, ticked);
        *s.value = ticked != 0;
      }
      TKalvPersistenceConfig::ReleaseReader();
    }
    // Repeated after the layout is read, since a stored SQL switch could have turned it on again.
    if (g_HideTechnicalDetails) h.SQL = false;
    h.Width = std::max(h.Width, 300);
    h.Height = std::max(h.Height, 100);
  }
  // Set before the view is built so that code run by the factory can reach the holder. The
  // unique_ptr still owns it: if the factory or ShowStack throws, the globals are reset and the
  // holder is freed.
  g_MsgHolder = holder.get();
  g_StackWasOpen = true;
  try {
    if (viewFactory) h.FView = viewFactory(h);
    if (h.FView) h.FView->ShowStack();
  } catch (...) {
    g_MsgHolder = nullptr;
    g_StackWasOpen = false;
    throw;
  }
  holder.release();
  // Points into the holder's own memo, which is why CloseMsgHolder has to reset it before the
  // holder goes.
  g_RecorderLines = &h.MsgMemo;
  g_MsgStackOpen = true;
  if (g_OnMsgHolderShown) g_OnMsgHolderShown();
}

void CloseMsgHolder() {
  if (!g_MsgHolder) return;
  std::unique_ptr<TMsgHolder> holder(g_MsgHolder);
  TMsgHolder& h = *holder;
  // Declared after holder and therefore destroyed before it: g_MsgHolder is already null when the
  // object is deleted, also when an exception leaves the function.
  struct Forget {
    ~Forget() { g_MsgHolder = nullptr; }
  } forget;
  h.FOnDblClickKMemo = nullptr;
  g_StackWasOpen = false;
  g_RecorderLines = nullptr;
  // Has to come before the saves: it clears g_MsgStackOpen, so a failure traced by one of them is
  // not appended to the memo being written.
  h.GetPermanentOptions();

  if (h.AutoSalvare && h.MsgMemo.count() > 0) {
    const std::string folder = pf::os::dataDir() + "Mesaje";
    // Written through the folder as opened, never through a link, and only into this user's own folder.
    pf::os::FolderHandle dir;
    std::string why;
    try {
      dir = pf::os::FolderHandle::openOwn(folder, true);
    } catch (const std::exception& E) {
      why = E.what();
    } catch (...) {
    }
    const bool haveFolder = dir.isOpen();
    if (!haveFolder) {
      // The message names the folder; the line written where nobody can see a message names each file lost.
      const std::string file = StackFileName(pf::rtl::includeTrailingPathDelimiter(folder), h.PDate);
      std::string unsaved = file;
      if (h.KMemo.count() > 0) unsaved += ", " + file + "K";
      if (h.PMemo.count() > 0) unsaved += ", " + file + "P";
      const std::string message =
          MLCtrl32 ? pf::rtl::format(MLCtrl32->mlNuPotCreaDirectorulS.Text(),
                                     pf::rtl::stringReplace(folder, "\\", "\\\\"))
                   : std::string();
      ReportFailure(message, mtInformation, "Nesalvat " + unsaved + ": " + folder + (why.empty() ? "" : ": " + why));
    } else {
      // Named by the second the stack opened: another program's stack opened in the same second keeps its file, this
      // one takes the next free name, and later saves of this stack replace only the file it took.
      const std::string wanted = StackFileName(pf::rtl::includeTrailingPathDelimiter(folder), h.PDate);
      // Text files of the stack hold whatever was traced: only their owner may read them. Written whole or not at
      // all: on a full or read-only disk the file saved before stays as it was.
      // Each file on its own: one that cannot be written keeps neither the others nor the layout from being saved.
      // A name claimed by this save whose text could not be written is given up again: the claim's empty file
      // would stand beside the earlier files as if it were a saved stack.
      bool claimedNow = false, written = false;
      SaveAtClose(wanted, [&] {
        // Only the first save claims a name; createNewFile returns the one actually taken, which
        // can differ from wanted. The K and P files and ReloadMsgHolder build on that result.
        if (h.StackName.empty()) {
          h.StackName = dir.createNewFile(pf::rtl::extractFileName(wanted), {}, 0600);
          claimedNow = true;
        }
        g_LastStackFile = pf::rtl::includeTrailingPathDelimiter(folder) + h.StackName;
        dir.writeFile(h.StackName, h.MsgMemo.text(), 0600);
        written = true;
      });
      // The side files go with the name the stack took: without one they would land on another program's.
      const std::string name = h.StackName;
      if (!name.empty() && h.KMemo.count() > 0)
        SaveAtClose(g_LastStackFile + "K", [&] { dir.writeFile(name + "K", h.KMemo.text(), 0600); });
      if (!name.empty() && h.PMemo.count() > 0)
        SaveAtClose(g_LastStackFile + "P", [&] { dir.writeFile(name + "P", h.PMemo.text(), 0600); });
      if (claimedNow && !written) {
        try {
          dir.removeFile(name);
        } catch (const std::exception&) {
          // a read-only folder keeps nothing new anyway: the claim could not have been made there
        }
        h.StackName.clear();
      }
    }
  }

  // Runs whether or not the texts were to be saved or could be. Release frees the writer even if a
  // write throws, and Flush is inside the save so that its failure is reported too.
  SaveAtClose(layoutPath(h), [&] {
    struct Release {
      ~Release() { TKalvPersistenceConfig::ReleaseWriter(); }
    };
    TKalvPersistenceConfig::SetPersistencePath(layoutPath(h));
    IKalvWriter* writer = TKalvPersistenceConfig::GetWriter();
    const Release release;
    const std::string key = layoutKey(h);
    writer->WriteProperty(key, "MsgHolder_Height", pf::rtl::intToStr(h.Height));
    writer->WriteProperty(key, "MsgHolder_Width", pf::rtl::intToStr(h.Width));
    writer->WriteProperty(key, "Panel4_Width", pf::rtl::intToStr(h.Panel4Width));
    writer->WriteProperty(key, "Panel3_Height", pf::rtl::intToStr(h.Panel3Height));
    for (const TStackSwitch& s : StackSwitches(h)) writer->WriteProperty(key, s.name, *s.value ? "1" : "0");
    writer->Flush();
  });
}

void ReloadMsgHolder() {
  TOnDblClickKMemo event;
  if (g_MsgStackOpen && g_MsgHolder) {
    // Copied out first, because CloseMsgHolder frees the holder that stores it.
    event = g_MsgHolder->FOnDblClickKMemo;
    const int left = g_MsgHolder->Left;
    CloseMsgHolder();
    g_StackLeft = left;
  }
  ShowMsgHolder(event);
  if (g_LastStackFile.empty() || !g_MsgHolder) return;
  TMsgHolder& h = *g_MsgHolder;
  h.Width = g_StackWidth;
  h.Height = g_StackHeight;
  h.Top = g_StackTop;
  h.Left = g_StackLeft;
  if (pf::rtl::fileExists(g_LastStackFile)) h.MsgMemo.loadFromFile(g_LastStackFile);
  if (pf::rtl::fileExists(g_LastStackFile + "K")) h.KMemo.loadFromFile(g_LastStackFile + "K");
  if (pf::rtl::fileExists(g_LastStackFile + "P")) h.PMemo.loadFromFile(g_LastStackFile + "P");
  // The files were loaded straight into the memos, bypassing AddLine and its notifications, so the
  // view has to be told here.
  if (h.View()) {
    h.View()->StateChanged();
    h.View()->LinesChanged();
    h.View()->BringToFront();
  }
}
