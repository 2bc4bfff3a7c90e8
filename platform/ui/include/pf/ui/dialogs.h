#pragma once
// Common dialogs (open and save file, colour, font) and the plain message boxes. Every dialog goes
// through one provider: the program's shows real dialogs; tests install ScriptedDialogs, which answers
// from a queue and records what was asked, without a window.

#include <pf/rtl/component.h>
#include <pf/rtl/stringlist.h>
#include <pf/ui/graphics.h>

#include <deque>
#include <string>
#include <vector>

namespace pf::ui {

// ---- message boxes -------------------------------------------------------------------------------

enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using MsgDlgButtons = unsigned;
enum : unsigned {
  mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64, mbAll = 128,
  mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024, mbClose = 2048,
  mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel, mbOKCancel = mbOK | mbCancel,
  mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore,
};

struct MessageRequest {
  std::string text;
  std::string caption;
  MsgDlgType type = mtCustom;
  MsgDlgButtons buttons = mbOK;
  int x = -1, y = -1;  // -1, -1: centred on the screen
};

// The plain message box: the text and an OK button, captioned with the application's title.
void showMessage(const std::string& text);
// Same at a screen position (-1, -1: centred).
void showMessagePos(const std::string& text, int x, int y);
// A message box with the type's caption and icon; returns the modal result of the button pressed.
int messageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext = 0);
int messageDlgPos(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int helpContext, int x, int y);
void beep();
void messageBeep();

// ---- file filters --------------------------------------------------------------------------------

// One entry of a filter "Text files|*.txt;*.log|All|*.*".
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};
std::vector<FileFilter> parseFilter(const std::string& filter);
// Wildcards * and ?, letters compared ignoring case; "*.*" matches every name.
bool matchesPattern(const std::string& fileName, const std::string& pattern);
bool matchesFilter(const std::string& fileName, const FileFilter& filter);

// ---- the provider --------------------------------------------------------------------------------

using OpenOptions = unsigned;
enum : unsigned {
  ofReadOnly = 1u << 0, ofOverwritePrompt = 1u << 1, ofHideReadOnly = 1u << 2, ofNoChangeDir = 1u << 3,
  ofShowHelp = 1u << 4, ofNoValidate = 1u << 5, ofAllowMultiSelect = 1u << 6, ofExtensionDifferent = 1u << 7,
  ofPathMustExist = 1u << 8, ofFileMustExist = 1u << 9, ofCreatePrompt = 1u << 10, ofShareAware = 1u << 11,
  ofNoReadOnlyReturn = 1u << 12, ofNoTestFileCreate = 1u << 13, ofNoNetworkButton = 1u << 14,
  ofNoLongNames = 1u << 15, ofOldStyleDialog = 1u << 16, ofNoDereferenceLinks = 1u << 17,
  ofEnableIncludeNotify = 1u << 18, ofEnableSizing = 1u << 19, ofDontAddToRecent = 1u << 20,
  ofForceShowHidden = 1u << 21,
};

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string filter;
  int filterIndex = 1;  // 1-based
  std::string initialDir;
  std::string fileName;
  std::string defaultExt;
  OpenOptions options = 0;
};

struct FileDialogResult {
  std::vector<std::string> files;  // full paths; several only with ofAllowMultiSelect
  int filterIndex = 0;             // 0: unchanged
};

using FontDialogOptions = unsigned;
enum : unsigned { fdAnsiOnly = 1, fdTrueTypeOnly = 2, fdEffects = 4, fdFixedPitchOnly = 8, fdForceFontExist = 16,
                  fdNoFaceSel = 32, fdNoOEMFonts = 64, fdNoSimulations = 128, fdNoSizeSel = 256, fdNoStyleSel = 512,
                  fdNoVectorFonts = 1024, fdShowHelp = 2048, fdWysiwyg = 4096, fdLimitSize = 8192,
                  fdScalableOnly = 16384, fdApplyButton = 32768 };
using ColorDialogOptions = unsigned;
enum : unsigned { cdFullOpen = 1, cdPreventFullOpen = 2, cdShowHelp = 4, cdSolidColor = 8, cdAnyColor = 16 };

// The print and page set-up dialogs act on the process's printer (printers.h); the request carries what they show.
struct PrintRequest {
  bool pageSetup = false;  // the page set-up dialog, else the print dialog
  int copies = 1;
  int fromPage = 0, toPage = 0;  // 0: every page
  std::string fileName;          // out: the PDF file chosen with "print to file", empty for a printer
};

class IDialogProvider {
public:
  virtual ~IDialogProvider() = default;
  // True when the user confirmed; out holds the choice.
  virtual bool executeFileDialog(const FileDialogRequest& request, FileDialogResult& out) = 0;
  // custom holds the 16 custom colours in and out.
  virtual bool executeColorDialog(Color& color, std::vector<Color>& custom, ColorDialogOptions options) = 0;
  virtual bool executeFontDialog(Font& font, FontDialogOptions options) = 0;
  // The modal result of the button pressed (mrOk, mrYes ...).
  virtual int messageBox(const MessageRequest& request) = 0;
  // The print or page set-up dialog on the process's printer; true when confirmed. Without an override: cancelled.
  virtual bool executePrintDialog(PrintRequest& request) {
    (void)request;
    return false;
  }
};

// The system dialogs are Qt's; on a platform without a screen (offscreen, minimal) message boxes are
// written to stderr and take their first answer and the other dialogs report a cancel, so that nothing
// waits for a user who cannot answer.
class Dialogs {
public:
  // The provider in use (the system dialogs unless one was set).
  static IDialogProvider& provider();
  // Sets the provider (null: the system dialogs again); returns the previous one (null: the system's).
  static IDialogProvider* setProvider(IDialogProvider* p);
};

// ---- dialog components ---------------------------------------------------------------------------

class CommonDialog : public rtl::Component {
public:
  explicit CommonDialog(rtl::Component* owner) : rtl::Component(owner) {}
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  virtual bool execute() = 0;
  rtl::NotifyEvent onShow, onClose;

protected:
  std::string title_;
};

class OpenDialog : public CommonDialog {
public:
  explicit OpenDialog(rtl::Component* owner);
  std::string className() const override { return "TOpenDialog"; }

  const std::string& filter() const { return filter_; }
  void setFilter(const std::string& f) { filter_ = f; }
  int filterIndex() const { return filterIndex_; }
  void setFilterIndex(int i) { filterIndex_ = i; }
  const std::string& initialDir() const { return initialDir_; }
  void setInitialDir(const std::string& d) { initialDir_ = d; }
  const std::string& fileName() const { return fileName_; }
  void setFileName(const std::string& f) { fileName_ = f; }
  const std::string& defaultExt() const { return defaultExt_; }
  void setDefaultExt(const std::string& e) { defaultExt_ = e; }
  OpenOptions options() const { return options_; }
  void setOptions(OpenOptions o) { options_ = o; }
  // Every file chosen (one unless ofAllowMultiSelect).
  const rtl::StringList& files() const { return files_; }

  // Shows the dialog; on confirmation fileName, files and filterIndex hold the choice.
  bool execute() override;

protected:
  bool save_ = false;
  std::string filter_, initialDir_, fileName_, defaultExt_;
  int filterIndex_ = 1;
  OpenOptions options_ = ofHideReadOnly | ofEnableSizing;
  rtl::StringList files_;
};

class SaveDialog : public OpenDialog {
public:
  explicit SaveDialog(rtl::Component* owner);
  std::string className() const override { return "TSaveDialog"; }
};

class ColorDialog : public CommonDialog {
public:
  explicit ColorDialog(rtl::Component* owner) : CommonDialog(owner) {}
  std::string className() const override { return "TColorDialog"; }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  // Up to 16 lines "ColorA=hex" .. "ColorP=hex" (hex of the colour value, blue-green-red).
  rtl::StringList& customColors() { return customColors_; }
  ColorDialogOptions options() const { return options_; }
  void setOptions(ColorDialogOptions o) { options_ = o; }
  bool execute() override;

private:
  Color color_ = 0;
  rtl::StringList customColors_;
  ColorDialogOptions options_ = 0;
};

class FontDialog : public CommonDialog {
public:
  explicit FontDialog(rtl::Component* owner) : CommonDialog(owner) {}
  std::string className() const override { return "TFontDialog"; }
  Font& font() { return font_; }
  FontDialogOptions options() const { return options_; }
  void setOptions(FontDialogOptions o) { options_ = o; }
  bool execute() override;

private:
  Font font_;
  FontDialogOptions options_ = fdEffects;
};

// ---- scripted dialogs for tests ------------------------------------------------------------------

// Installs itself as the provider while it lives. Answers are taken in order; a file, colour or font
// dialog shown while the next answer is for another kind fails the test with std::logic_error. Without
// a scripted answer file, colour and font dialogs are cancelled; a message box whose answer is not next
// in the queue answers OK (or Yes, Retry, Abort, Close, Cancel, the first its buttons offer).
class ScriptedDialogs : public IDialogProvider {
public:
  enum class Kind { File, Color, Font, Message, Print };

  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  void chooseFile(const std::string& path, int filterIndex = 0);
  void chooseFiles(const std::vector<std::string>& paths, int filterIndex = 0);
  // The next file dialog is cancelled.
  void cancelFile();
  void chooseColor(Color c);
  void cancelColor();
  void chooseFont(const Font& f);
  void cancelFont();
  // The next message box is closed with this modal result.
  void answerMessage(int modalResult);
  // The next print or page set-up dialog is confirmed (with that many copies) or cancelled.
  void confirmPrint(int copies = 1);
  // The next print dialog is confirmed with "print to file" into path.
  void confirmPrintToFile(const std::string& path, int copies = 1);
  void cancelPrint();

  struct Shown {
    Kind kind = Kind::File;
    FileDialogRequest file;  // file dialogs
    MessageRequest message;  // message boxes
    PrintRequest print;      // print and page set-up dialogs
    std::vector<Color> customColors;  // colour dialogs: the custom colours passed in
  };
  const std::vector<Shown>& shown() const { return shown_; }
  std::vector<MessageRequest> messages() const;
  std::size_t pending() const { return answers_.size(); }

  bool executeFileDialog(const FileDialogRequest& request, FileDialogResult& out) override;
  bool executeColorDialog(Color& color, std::vector<Color>& custom, ColorDialogOptions options) override;
  bool executeFontDialog(Font& font, FontDialogOptions options) override;
  int messageBox(const MessageRequest& request) override;
  bool executePrintDialog(PrintRequest& request) override;

private:
  struct Answer {
    Kind kind = Kind::File;
    bool accept = true;
    FileDialogResult files;
    Color color = 0;
    std::string fontName;
    int fontHeight = 0;
    FontStyles fontStyle = 0;
    Color fontColor = 0;
    int result = 0;
    std::string printFile;
  };
  bool take(Kind kind, Answer& a);
  std::deque<Answer> answers_;
  std::vector<Shown> shown_;
  IDialogProvider* previous_ = nullptr;
};

}  // namespace pf::ui
