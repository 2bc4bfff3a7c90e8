#pragma once
// The one message routine of the framework (ShowKalvMessage) with its process-wide state: text clean-up,
// logging into the message stack, the "<UNIC ... UNIC>" suppression memory, the button set of the message form,
// auto-close. The routine drives the message form through IKalvMessageForm, so the decisions run without a
// window; the window layer installs an IKalvMessageHost that creates the real form.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pf/rtl/types.h"
#include "services/KalvCtrl32Global.h"

namespace pf::rtl {
class StringList;
}

// Message kinds, one byte (the platform's values).
enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Dialog buttons: the bit number of each in a button set.
enum TMsgDlgBtn : std::uint8_t {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
inline constexpr int MsgDlgBtnCount = 12;

// A set of dialog buttons: bit i stands for button i.
using TMsgDlgButtons = std::uint16_t;
constexpr TMsgDlgButtons MsgBtn(TMsgDlgBtn b) { return static_cast<TMsgDlgButtons>(1u << b); }
constexpr bool MsgBtnIn(TMsgDlgButtons set, TMsgDlgBtn b) { return (set & MsgBtn(b)) != 0; }
inline constexpr TMsgDlgButtons mbOKOnly = MsgBtn(mbOK);
inline constexpr TMsgDlgButtons mbOKCancel = MsgBtn(mbOK) | MsgBtn(mbCancel);
inline constexpr TMsgDlgButtons mbYesNo = MsgBtn(mbYes) | MsgBtn(mbNo);
inline constexpr TMsgDlgButtons mbYesNoCancel = MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbCancel);
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = MsgBtn(mbAbort) | MsgBtn(mbRetry) | MsgBtn(mbIgnore);

// The result is the platform's modal result (pf::ui::mrOk 1, mrCancel 2, mrRetry 4, mrYes 6, mrNo 7 ...).
using TMsgResult = std::uint16_t;

// ---------------------------------------------------------------------------------------------------------------
// The message form as the routine drives it; the framework's TMessageForm implements it.

class IKalvMessageForm {
public:
  virtual ~IKalvMessageForm() = default;
  virtual void SetUserName(const std::string& Name) = 0;
  virtual void SetCurrentMess(const std::string& Text) = 0;  // the display text
  virtual void SetTip(TMsgDlgType Kind) = 0;
  virtual void SetUseActiveLabel(bool On) = 0;
  virtual void SetTarget(const pf::rtl::Rect& ScreenRect) = 0;
  // The check box " Nu mai afisa acest mesaj" (CheckNuMaiAfisa).
  virtual void SetCheckNuMaiAfisa(bool Visible, bool Enabled) = 0;
  virtual bool CheckNuMaiAfisaChecked() const = 0;
  // Size of Text word-wrapped within MaxWidth pixels on the form's canvas.
  virtual pf::rtl::Size MeasureText(const std::string& Text, int MaxWidth) = 0;
  virtual void SetInfoSize(int Width, int Height) = 0;
  virtual void SetMinBaza(int Width) = 0;
  virtual void SetTitlu(const std::string& Caption) = 0;
  virtual void SetHelpContext(int Context) = 0;
  // The form owns buttons for OK, Cancel, Yes and No only; HasButton is false for every other.
  virtual bool HasButton(TMsgDlgBtn Btn) const = 0;
  // Makes the button visible and Width wide; IsDefault gives it the default mark and the focus, and takes the
  // default mark from the others.
  virtual void ShowButton(TMsgDlgBtn Btn, int Width, bool IsDefault) = 0;
  // The Escape (Cancel) mark of one button.
  virtual void SetButtonCancel(TMsgDlgBtn Btn, bool Cancel) = 0;
  virtual TMsgResult ShowModal() = 0;
  virtual int Tag() const = 0;
  virtual void SetTag(int Value) = 0;
  // Window timers by id; the form calls AutoCloseTick() on each tick of timer 4.
  virtual void SetTimer(int Id, int Milliseconds) = 0;
  virtual void KillTimer(int Id) = 0;
  // Closes as by the close box (the modal loop then ends with Cancel).
  virtual void Close() = 0;
};

// What the routine needs of the window layer, installed by it at start-up.
class IKalvMessageHost {
public:
  virtual ~IKalvMessageHost() = default;
  // A new message form owned as the main form's visibility says (main form, the application, or none).
  virtual std::unique_ptr<IKalvMessageForm> CreateMessageForm() = 0;
  virtual int ScreenWidth() = 0;
  // The screen's active form (opaque), and the KillWizard of such a form when it is a title form.
  virtual void* ActiveForm() = 0;
  virtual void KillWizard(void* Form) = 0;
  // Sets the arrow cursor and returns what to restore.
  virtual int BeginArrowCursor() = 0;
  virtual void RestoreCursor(int Saved) = 0;
  // Whether a form shown now stays on screen for the user: false once the application's main loop has ended
  // (a modal form then closes at once, unseen). A host without a main loop of its own answers true.
  virtual bool UserCanSee() { return true; }
};
// Without a host no form can be shown: such messages are logged and answered 0.
void SetKalvMessageHost(IKalvMessageHost* Host);
IKalvMessageHost* KalvMessageHost();

// ---------------------------------------------------------------------------------------------------------------
// Process-wide state.

extern std::int32_t g_MsgAutoCloseTime;  // tenths of a second per auto-close tick; 0 counts as 300
extern bool g_MsgAutoClose;
extern bool g_MsgUnattended;             // set by a host program only
extern std::int32_t g_MsgMargin;         // 20
extern std::int32_t g_MsgMinWidth;       // 250
extern std::string g_MsgUserName;
// Suppression keys (sorted); each entry's object slot holds the remembered modal result.
extern pf::rtl::StringList* g_SuppressedMessages;
extern std::array<std::string, 5> g_MsgKindCaptions;
// The timed message now counting down (state of the message routine, not a hook).
extern IKalvMessageForm* g_AutoCloseForm;  // not a hook
// The button kind of each dialog button, and the caption put into that kind's defaults.
extern const std::array<TKalvButtonKind, MsgDlgBtnCount> g_MsgButtonKinds;
std::string MsgButtonCaption(TMsgDlgBtn Btn);

// Receives each dialog button's caption for its kind (the button unit's defaults table installs it).
using TButtonCaptionHook = void (*)(TKalvButtonKind Kind, const std::string& Caption);
extern TButtonCaptionHook g_ButtonCaptionHook;
// Copies the eleven button captions and the four kind captions out of MLCtrl32 (as translated at the time).
void LoadMessageCaptions();
// Start-up of the message unit (suppression memory emptied, captions loaded) and its end.
void MessagesStart();
void MessagesEnd();
// The unit of the message routine in the ordered start (the start-up registers it; so does linking this unit).
void RegisterMessagesUnit();

// ---------------------------------------------------------------------------------------------------------------
// The routine.

// Text clean-up of one message: the display text and the suppression key. Technical details are shortened
// first when g_HideTechnicalDetails is on. Empty results when nothing is to be shown.
struct TPreparedMessage {
  std::string Display;
  std::string Key;
};
std::string ShortenTechnicalText(const std::string& Text);
// The message's mark-up read: "#" and "##" (and a line break) become one line break, "`" is dropped; a part marked
// by AsWrittenInMessage is left as written.
std::string CleanMessageText(const std::string& Text);
// Text marked to show as written in a message: a server's cause or a user's text, whose "#" and "`" are its own.
std::string AsWrittenInMessage(const std::string& Text);
TPreparedMessage SplitSuppressionKey(const std::string& Text);

// Shows the buttons of Buttons that the form owns and sets default and Escape marks; returns how many buttons
// the set holds (owned or not).
int PrepareMessageButtons(IKalvMessageForm& Form, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);

// Shows Msg and returns the button pressed. HelpCtx: negative hides the check box; |HelpCtx| is the help
// context, 1 counting as 0. Returns 0 at once while g_InteractiveUI is off, for an empty text and while the
// application closes.
TMsgResult ShowKalvMessage(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind,
                           TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, int HelpCtx = 0,
                           bool ActiveLabel = false, const pf::rtl::Rect* Target = nullptr);
// The same with a short auto-close (g_MsgAutoClose stays on afterwards).
TMsgResult ShowAutoCloseMessage(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind,
                                TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton, int HelpCtx = 0);
// One tick of the auto-close timer (id 4) of g_AutoCloseForm.
void AutoCloseTick();
