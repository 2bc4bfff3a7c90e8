/*
 * Turns one message request into an answer. The text is shortened, cleaned of mark-up, split from
 * its suppression key and logged to the stack; it is then answered without a form or shown modally
 * through the form that the installed host creates. Captions, margins, suppression memory and
 * auto-close settings are process-wide state, so the captions are loaded at start-up, after the
 * text modules. A session object holds form, timer and cursor together, so that every way out of
 * the modal part cleans up in the same order.
 */
#include "services/KalvMultiLangDlg.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "pf/rtl/startup.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "services/KalvHolder.h"
#include "services/Texte.h"

namespace {

// Equal to the platform's modal results, so an unattended answer looks to the caller like a
// pressed button.
constexpr TMsgResult resOk = 1, resCancel = 2, resRetry = 4, resYes = 6;
// The form's window procedure must send this timer's ticks to AutoCloseTick; TKalvPlainMessageForm
// tests for the same number.
constexpr int autoCloseTimerId = 4;

// Not owned here: whoever installs a host keeps it alive for as long as it is set.
IKalvMessageHost* messageHost = nullptr;

// A function-local static, so the list exists as soon as the initialiser of g_SuppressedMessages
// asks for it. The comma expression turns sorting on once, before a key can be added.
pf::rtl::StringList& suppressedList() {
  static pf::rtl::StringList list;
  static const bool sorted = (list.setSorted(true), true);
  (void)sorted;
  return list;
}

// Indexed by TMsgDlgBtn. The entry of mbClose stays empty, because LoadMessageCaptions skips it.
std::array<std::string, MsgDlgBtnCount> buttonCaptions;

const TKalvButtonKind noCaptionKind = mkClose;

}  // namespace

std::int32_t g_MsgAutoCloseTime = 100;
bool g_MsgAutoClose = false;
bool g_MsgUnattended = false;
std::int32_t g_MsgMargin = 20;
std::int32_t g_MsgMinWidth = 250;
std::string g_MsgUserName;
pf::rtl::StringList* g_SuppressedMessages = &suppressedList();
std::array<std::string, 5> g_MsgKindCaptions;
IKalvMessageForm* g_AutoCloseForm = nullptr;
TButtonCaptionHook g_ButtonCaptionHook = nullptr;

// The position is the TMsgDlgBtn value, so this order must follow the enum; the text table in
// LoadMessageCaptions depends on the same order.
const std::array<TKalvButtonKind, MsgDlgBtnCount> g_MsgButtonKinds = {
    mkYes, mkNo, mkOK, mkCancel, mkAbort, mkRetry, mkIgnore, mkAll, mkNoToAll, mkYesToAll, mkHelp, mkClose};

void SetKalvMessageHost(IKalvMessageHost* Host) { messageHost = Host; }
IKalvMessageHost* KalvMessageHost() { return messageHost; }

std::string MsgButtonCaption(TMsgDlgBtn Btn) { return buttonCaptions.at(Btn); }

// Pairs texts with buttons by position. Without MLCtrl32 it leaves the captions as they are, and
// the forms then fall back on their own texts or show none.
void LoadMessageCaptions() {
  if (!MLCtrl32) return;
  const std::array<const TmlText*, MsgDlgBtnCount> items = {
      &MLCtrl32->mlDa,     &MLCtrl32->mlNu,      &MLCtrl32->mlOk,      &MLCtrl32->mlRenunt,
      &MLCtrl32->mlAbandon, &MLCtrl32->mlRetry,  &MLCtrl32->mlIgnora,  &MLCtrl32->mlToate,
      &MLCtrl32->mlToatenu, &MLCtrl32->mlToateda, &MLCtrl32->mlSfaturi, nullptr};
  for (int i = 0; i < MsgDlgBtnCount; ++i) {
    if (!items[i] || g_MsgButtonKinds[i] == noCaptionKind) continue;  // Close keeps its kind's own caption
    buttonCaptions[i] = items[i]->Text();
    if (g_ButtonCaptionHook) g_ButtonCaptionHook(g_MsgButtonKinds[i], buttonCaptions[i]);
  }
  g_MsgKindCaptions[mtWarning] = MLCtrl32->mlAtentie1.Text();
  g_MsgKindCaptions[mtError] = MLCtrl32->mlEroare1.Text();
  g_MsgKindCaptions[mtInformation] = MLCtrl32->mlInformatie1.Text();
  g_MsgKindCaptions[mtConfirmation] = MLCtrl32->mlConfirma1.Text();
  // A custom message has no title of its own: with an empty Caption its title bar stays empty.
  g_MsgKindCaptions[mtCustom].clear();
}

void MessagesStart() {
  g_SuppressedMessages->clear();
  LoadMessageCaptions();
}

void MessagesEnd() {
  g_SuppressedMessages->clear();
  g_MsgUserName.clear();
  for (auto& c : g_MsgKindCaptions) c.clear();
}

// After the text modules (order 10), before anything can show a message.
void RegisterMessagesUnit() { pf::rtl::Startup::add(15, "services.messages", MessagesStart, MessagesEnd); }

namespace {
[[maybe_unused]] const bool messagesUnitRegistered = (RegisterMessagesUnit(), true);
}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Text preparation

std::string ShortenTechnicalText(const std::string& Text) {
  using pf::rtl::pos;
  std::string s = Text;
  // On PostgreSQL a server error is replaced as a whole, including any words before the mark;
  // other texts pass unchanged.
  if (g_PostgreSQL) {
    if (pos("[PG][libpq] ERROR:", s) > 0) s = "PG Error";
    return s;
  }
  // pos() counts from 1 and gives 0 for "not found", hence p - 1. "Save: Oracle Error: ORA-00942"
  // becomes "Save: Oracle Error": the cut falls after the two words and takes the colon with it.
  if (const std::size_t p = pos("Oracle Error:", s); p > 0) s.erase(p - 1 + std::string("Oracle Error").size());
  // Here the code itself goes too. A text that starts with "ORA-" becomes empty, and
  // ShowKalvMessage then answers 0 without a form.
  if (const std::size_t p = pos("ORA-", s); p > 0) s.erase(p - 1);
  return s;
}

namespace {

// The marks around a part of a message shown as written: characters of Unicode's private use, which no text of
// the program or of a server writes.
constexpr std::string_view kAsWrittenOpen = "\xEE\x80\x80", kAsWrittenClose = "\xEE\x80\x81";

}  // namespace

// Marks already inside the text are removed first; a closing mark left there would end the
// protected part early, since CleanMessageText stops at the first one it finds.
std::string AsWrittenInMessage(const std::string& Text) {
  std::string Plain = pf::rtl::stringReplace(Text, std::string(kAsWrittenOpen), "", pf::rtl::rfReplaceAll);
  Plain = pf::rtl::stringReplace(Plain, std::string(kAsWrittenClose), "", pf::rtl::rfReplaceAll);
  return std::string(kAsWrittenOpen) + Plain + std::string(kAsWrittenClose);
}

// Works in two passes. The first moves the protected parts into a list and leaves one opening mark
// in the place of each; the second puts them back in the same order, after the replacements have
// run over the rest.
std::string CleanMessageText(const std::string& Text) {
  using namespace pf::rtl;
  // the parts shown as written stand aside while the mark-up of the rest is read
  std::vector<std::string> AsWritten;
  std::string s;
  const std::string Trimmed = trim(Text);
  for (std::size_t At = 0; At < Trimmed.size();) {
    const std::size_t Open = Trimmed.find(kAsWrittenOpen, At);
    if (Open == std::string::npos) {
      s += Trimmed.substr(At);
      break;
    }
    const std::size_t Close = Trimmed.find(kAsWrittenClose, Open);
    // An opening mark without a closing one protects the text up to its end.
    const std::size_t End = Close == std::string::npos ? Trimmed.size() : Close;
    s += Trimmed.substr(At, Open - At) + std::string(kAsWrittenOpen);
    AsWritten.push_back(Trimmed.substr(Open + kAsWrittenOpen.size(), End - Open - kAsWrittenOpen.size()));
    At = Close == std::string::npos ? Trimmed.size() : Close + kAsWrittenClose.size();
  }
  // The order matters: line breaks become "#" first, so that "A\r\n\r\nB" gives "A##B", then
  // "A#B", and at last "A\rB". A text that still holds a bare carriage return has its breaks
  // already, and its "#" are kept as characters.
  s = stringReplace(s, "\r\n", "#");
  s = stringReplace(s, "##", "#");
  s = stringReplace(s, "`", "");
  if (s.find('\r') == std::string::npos) s = stringReplace(s, "#", "\r");
  std::string Out;
  std::size_t Next = 0;
  for (std::size_t At = 0; At < s.size();) {
    const std::size_t Open = s.find(kAsWrittenOpen, At);
    if (Open == std::string::npos || Next >= AsWritten.size()) {
      Out += s.substr(At);
      break;
    }
    Out += s.substr(At, Open - At) + AsWritten[Next++];
    At = Open + kAsWrittenOpen.size();
  }
  while (!Out.empty() && Out.front() == '\r') Out.erase(0, 1);
  for (std::size_t p = Out.find('\r'); p != std::string::npos && p + 1 == Out.size(); p = Out.find('\r')) Out.pop_back();
  return Out;
}

// "<UNICkey1UNIC>Hello" gives the key "key1" and the display text "Hello"; both marks are 5 bytes
// long. Words before the opening mark stay in the display text, and what follows the closing mark
// is cut at 255.
TPreparedMessage SplitSuppressionKey(const std::string& Text) {
  const std::size_t open = Text.find("<UNIC");
  const std::size_t close = open == std::string::npos ? open : Text.find("UNIC>", open + 5);
  // Reached when either mark is missing, as close copies the "not found" of open. The whole text
  // is then its own key.
  if (close == std::string::npos) return {Text, Text};
  TPreparedMessage m;
  m.Display = Text.substr(0, open) + pf::rtl::utf8::left(std::string_view(Text).substr(close + 5), 255);
  m.Key = Text.substr(open + 5, close - open - 5);
  return m;
}

int PrepareMessageButtons(IKalvMessageForm& Form, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton) {
  int count = 0;
  for (int i = 0; i < MsgDlgBtnCount; ++i) {
    const auto b = static_cast<TMsgDlgBtn>(i);
    if (!MsgBtnIn(Buttons, b)) continue;
    ++count;
    if (Form.HasButton(b)) Form.ShowButton(b, 95, b == DefaultButton);
  }
  if (count == 3) Form.SetMinBaza(320);
  // Escape answers with the mildest button: Cancel in Yes/No/Cancel, No in Yes/No, OK where it
  // stands without Cancel. No loses its mark before Cancel gets it, so two buttons do not share
  // Escape.
  const bool hasNo = MsgBtnIn(Buttons, mbNo), hasCancel = MsgBtnIn(Buttons, mbCancel);
  if (hasNo) {
    if (hasCancel && Form.HasButton(mbCancel)) {
      if (Form.HasButton(mbNo)) Form.SetButtonCancel(mbNo, false);
      Form.SetButtonCancel(mbCancel, true);
    } else if (Form.HasButton(mbNo)) {
      Form.SetButtonCancel(mbNo, true);
    }
  }
  if (MsgBtnIn(Buttons, mbOK) && !hasCancel && Form.HasButton(mbOK)) Form.SetButtonCancel(mbOK, true);
  return count;
}

// ---------------------------------------------------------------------------------------------------------------
// The routine

namespace {

// Undoes what the routine set while a form exists, on every way out.
class FormSession {
public:
  // The host may be null, because the session is built before the routine tests for it.
  explicit FormSession(IKalvMessageHost* host) : host_(host) {
    if (host_) cursor_ = host_->BeginArrowCursor();
  }
  // The timer is stopped while its form still exists, and g_AutoCloseForm is cleared before the
  // form is destroyed, so that AutoCloseTick cannot reach a dead form. The cursor comes back last.
  ~FormSession() {
    if (form_ && timerRunning) form_->KillTimer(autoCloseTimerId);
    if (g_AutoCloseForm == form_.get()) g_AutoCloseForm = nullptr;
    form_.reset();
    if (host_) host_->RestoreCursor(cursor_);
  }
  void setForm(std::unique_ptr<IKalvMessageForm> f) { form_ = std::move(f); }
  IKalvMessageForm* form() const { return form_.get(); }
  bool timerRunning = false;

private:
  IKalvMessageHost* host_;
  int cursor_ = 0;
  std::unique_ptr<IKalvMessageForm> form_;
};

}  // namespace

TMsgResult ShowKalvMessage(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind,
                           TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, int HelpCtx, bool ActiveLabel,
                           const pf::rtl::Rect* Target) {
  if (!g_InteractiveUI) return 0;
  std::string text = g_HideTechnicalDetails ? ShortenTechnicalText(Msg) : Msg;
  if (pf::rtl::trim(text).empty() || g_AppClosing) return 0;

  IKalvMessageHost* host = messageHost;
  // Read before the message form exists; once that form is shown it would itself be the active
  // one, and KillWizard would get the wrong form.
  void* activeForm = host ? host->ActiveForm() : nullptr;
  text = CleanMessageText(text);
  const TPreparedMessage prepared = SplitSuppressionKey(text);

  // Logged ahead of the shortcuts below, so unattended and suppressed messages also reach the
  // stack.
  if (g_MsgStackOpen && g_MsgHolder) LogMessageToStack(Caption, prepared.Display);

  // Picks the first button present in the order OK, Yes, Retry, and answers Cancel if the set has
  // none of them.
  if (!g_Recording && g_MsgUnattended) {
    if (MsgBtnIn(Buttons, mbOK)) return resOk;
    if (MsgBtnIn(Buttons, mbYes)) return resYes;
    if (MsgBtnIn(Buttons, mbRetry)) return resRetry;
    return resCancel;
  }
  if (text == "Integer overflow") return resCancel;

  TMsgResult result = 0;
  {
    FormSession session(host);
    if (!host) return 0;
    session.setForm(host->CreateMessageForm());
    IKalvMessageForm& form = *session.form();
    form.SetUserName(g_MsgUserName);
    form.SetCurrentMess(prepared.Display);
    form.SetUseActiveLabel(ActiveLabel);
    form.SetTip(Kind);
    if (Target) form.SetTarget(*Target);
    form.SetCheckNuMaiAfisa(HelpCtx >= 0, !g_Recording);

    int index = -1;
    // The answer remembered for this key is returned as if it had been pressed. The session's
    // destructor still removes the unused form, and the KillWizard call at the end is passed over.
    if (g_SuppressedMessages->find(prepared.Key, index))
      return static_cast<TMsgResult>(reinterpret_cast<std::intptr_t>(g_SuppressedMessages->objects(index)));

    const pf::rtl::Size measured = form.MeasureText(prepared.Display, host->ScreenWidth() / 2);
    // One margin on each side of the text; TKalvPlainMessageForm::Arrange takes the same margins
    // off again when it places the label.
    form.SetInfoSize(measured.cx + 2 * g_MsgMargin, measured.cy + 2 * g_MsgMargin);

    const int count = PrepareMessageButtons(form, Buttons, DefaultButton);
    form.SetTitlu(Caption.empty() ? g_MsgKindCaptions.at(Kind < 5 ? Kind : mtCustom)
                                  : pf::rtl::stringReplace(Caption, "`", ""));
    const int help = std::abs(HelpCtx);
    form.SetHelpContext(help == 1 ? 0 : help);

    // In test mode a message with at most one button can be left to the stack alone; result then
    // stays 0.
    const bool quiet = count <= 1 && g_MsgStackOpen && g_MsgHolder && g_MsgHolder->NoMsg && g_TestMode;
    if (!quiet) {
      if (!g_TestMode && g_MsgAutoClose && (count == 1 || g_MsgUnattended)) {
        // The default of 100 gives a tick of 10000 ms. With Tag at 1 the first tick counts down
        // and the second closes, so the message stands for about 20 seconds.
        const int tick = (g_MsgAutoCloseTime == 0 ? 300 : g_MsgAutoCloseTime) * 100;
        form.SetTag(1);
        g_AutoCloseForm = &form;
        form.SetTimer(autoCloseTimerId, tick);
        session.timerRunning = true;
      }
      result = form.ShowModal();
      if (form.Tag() == 0) session.timerRunning = false;
    }
    // Whatever answer closed the form is stored, Cancel included, and later messages with this key
    // get it.
    if (form.CheckNuMaiAfisaChecked())
      g_SuppressedMessages->addObject(prepared.Key, reinterpret_cast<void*>(static_cast<std::intptr_t>(result)));
  }
  // Runs after the session has ended, when the message form is gone and the cursor is restored.
  if (Kind == mtError && activeForm && host) host->KillWizard(activeForm);
  return result;
}

// Restore copies the old tick time before it is set to 5, and puts it back on an exception too. A
// tick then lasts 500 ms, so a message that qualifies for auto-close goes after about one second.
TMsgResult ShowAutoCloseMessage(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind,
                                TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, int HelpCtx) {
  struct Restore {
    std::int32_t time = g_MsgAutoCloseTime;
    ~Restore() { g_MsgAutoCloseTime = time; }
  } restore;
  g_MsgAutoCloseTime = 5;
  g_MsgAutoClose = true;
  return ShowKalvMessage(Msg, Caption, Kind, Buttons, DefaultButton, HelpCtx, false, nullptr);
}

// Tag 1 drops to 0 on the first tick; the next tick finds 0, stops the timer and closes the form,
// which ends ShowModal with Cancel. A negative Tag leaves the form open.
void AutoCloseTick() {
  IKalvMessageForm* form = g_AutoCloseForm;
  if (!form) return;
  if (form->Tag() > 0) {
    form->SetTag(form->Tag() - 1);
  } else if (form->Tag() == 0) {
    form->KillTimer(autoCloseTimerId);
    form->Close();
  }
}
