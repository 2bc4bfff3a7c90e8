#pragma once
// Test harness for forms and controls (linked only into tests): the application on the offscreen
// platform, synthetic mouse and key input through the same path as real input, scripted modal forms,
// timers fired on demand, rendering to bitmaps and PNG files, and a recorder of the messages a control saw.

#include <pf/ui/application.h>
#include <pf/ui/imaging.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui::test {

// Creates the application once per test binary (call it first in main()).
Application& initApplication(int& argc, char** argv);
// Processes pending events (for at least ms milliseconds) and runs deferred deletes.
void pump(int ms = 0);

// Mouse input at a client point of control (routed to the deepest windowed control there).
void press(Control& control, Point p, MouseButton b = mbLeft, ShiftState shift = 0);
void release(Control& control, Point p, MouseButton b = mbLeft, ShiftState shift = 0);
void click(Control& control, Point p, MouseButton b = mbLeft, ShiftState shift = 0);
void dblClick(Control& control, Point p, ShiftState shift = 0);
void moveMouse(Control& control, Point p, ShiftState shift = 0);
// Centre of the control's client area.
Point centre(const Control& control);

// Keys go to control as if it had the focus (application hooks, key preview and dialog keys included).
void key(WinControl& control, int vk, ShiftState shift = 0);
void keyUp(WinControl& control, int vk, ShiftState shift = 0);
// One key press per character (WM_KEYDOWN, WM_CHAR, WM_KEYUP).
void typeText(WinControl& control, const std::string& utf8);

// Timers without waiting.
void fireTimer(WinControl& control, int id);
void fire(Timer& timer);

// The next showModal runs script on the shown form from inside its loop.
void onNextModal(std::function<void(Form&)> script);
// Drops the scripts no modal form has taken yet (a test that queued more than it opened).
void clearModalScripts();
// The next showModal closes with result at once.
void answerNextModal(ModalResult result);

// Rendering.
std::unique_ptr<Bitmap> renderToBitmap(Control& control);
Color pixel(Bitmap& bmp, int x, int y);
// The popup window open on top (a combo box's list, a date picker's calendar) as the screen shows it: its pixels
// inside its shape, `behind` outside; null when none is open.
std::unique_ptr<Bitmap> renderOpenPopup(Color behind);
// A click of the pointer on the item of the open list (a combo box's), through the toolkit as the user's click
// goes; false when no list is open or it has no such item.
bool clickOpenListItem(int index);
// Saves the bitmap as PNG at path; false on failure.
bool savePng(const Bitmap& bmp, const std::string& path);

// The text a PDF file shows, as a reader finds it (each text object on its own line); empty when unreadable.
std::string pdfText(const std::string& path);

// The screen rectangle of the hint window on screen (as the toolkit placed it); empty when none is shown.
Rect shownHintRect();

// Undoes Application::terminate() so later tests can run loops again.
void clearTerminated();

// Window-manager requests made by frameless forms (move, resize) since the last call.
std::vector<Form::SystemRequest> takeSystemRequests();

// Every message that reached control's window procedure while the recorder lives.
class MessageLog {
public:
  explicit MessageLog(Control& control);
  ~MessageLog();
  const std::vector<Message>& messages() const { return messages_; }
  // Message numbers only, optionally only those in filter.
  std::vector<std::uint32_t> ids(const std::vector<std::uint32_t>& filter = {}) const;
  void clear() { messages_.clear(); }

private:
  Control* control_;
  int hook_;
  std::vector<Message> messages_;
};

// The top-level forms raised while the log lives, in order: the last one raised is the one a window system
// without a manager shows on top.
class RaiseLog {
public:
  RaiseLog();
  ~RaiseLog();
  const std::vector<const Form*>& raised() const { return raised_; }
  // Of the given forms, the one raised last (nullptr when none was raised).
  const Form* topmostOf(std::initializer_list<const Form*> forms) const;

private:
  std::vector<const Form*> raised_;
  void* filter_;
};

// Collects the messages of exceptions routed to the application while it lives.
class ExceptionLog {
public:
  ExceptionLog();
  ~ExceptionLog();
  const std::vector<std::string>& messages() const { return messages_; }

private:
  std::vector<std::string> messages_;
  ExceptionEvent previous_;
};

// A windowed control hosting a native single-line editor: proves native widgets go through the bridge
// and the paint pipeline like our own controls.
class NativeTextProbe : public WinControl {
public:
  explicit NativeTextProbe(rtl::Component* owner);
  std::string nativeText() const;
  void setNativeText(const std::string& s);
};

// Reference for the start-up benchmark: a plain Qt top-level window with `children` child widgets,
// shown; returns once its first frame was painted.
void showPlainWindow(int children, int width, int height);
void closePlainWindow();

}  // namespace pf::ui::test
