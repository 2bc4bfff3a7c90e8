#pragma once
// Top-level forms: show/hide/close, the modal loop with modal results, close queries, key preview,
// frameless windows moved and sized through WM_NCHITTEST answers, opacity, stay-on-top and shapes.

#include <pf/ui/control.h>
#include <pf/ui/imaging.h>

namespace pf::ui {

enum BorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using BorderIcons = unsigned;
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum WindowState { wsNormal, wsMinimized, wsMaximized };
enum Position { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                poMainFormCenter, poOwnerFormCenter };
enum FormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum PopupMode { pmNone, pmAuto, pmExplicit };
enum CloseAction { caNone, caHide, caFree, caMinimize };
using FormState = unsigned;
enum : unsigned { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsCreatedMDIChild = 16, fsActivated = 32 };

enum : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8,
  mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};
using ModalResult = int;

using CloseEvent = rtl::Event<rtl::Component*, CloseAction&>;
using CloseQueryEvent = rtl::Event<rtl::Component*, bool&>;

class Form : public CustomControl {
public:
  explicit Form(rtl::Component* owner);
  // A form built in code (no form description to read).
  static Form* createNew(rtl::Component* owner) { return new Form(owner); }
  // Creates a form of class T and reads its class's form description, then runs onCreate;
  // EResNotFound ("Resource <class> not found") when no class of its chain has one.
  template <class T>
  static T* create(rtl::Component* owner) {
    T* f = new T(owner);
    try {
      f->loadDescription(true);
    } catch (...) {
      delete f;
      throw;
    }
    return f;
  }
  // Reads the form descriptions of the class chain (alignment deferred while reading), then onCreate.
  bool loadDescription(bool required);
  ~Form() override;
  std::string className() const override { return "TForm"; }

  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  BorderIcons borderIcons() const { return borderIcons_; }
  void setBorderIcons(BorderIcons b) { borderIcons_ = b; }
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  // True when the window has no system frame (its caption and frame are the form's own).
  bool frameless() const;

  WindowState windowState() const { return windowState_; }
  void setWindowState(WindowState s);
  Position position() const { return position_; }
  void setPosition(Position p) { position_ = p; }
  FormStyle formStyle() const { return formStyle_; }
  void setFormStyle(FormStyle s);
  PopupMode popupMode() const { return popupMode_; }
  void setPopupMode(PopupMode m) { popupMode_ = m; }
  Form* popupParent() const { return popupParent_; }
  void setPopupParent(Form* f) { popupParent_ = f; }
  FormState formState() const { return formState_; }
  bool scaled() const { return scaled_; }
  void setScaled(bool v) { scaled_ = v; }
  int pixelsPerInch() const { return 96; }
  Icon& icon() { return icon_; }

  bool alphaBlend() const { return alphaBlend_; }
  void setAlphaBlend(bool v);
  int alphaBlendValue() const { return alphaBlendValue_; }
  void setAlphaBlendValue(int v);
  bool transparentColor() const { return transparentColor_; }
  void setTransparentColor(bool v);
  Color transparentColorValue() const { return transparentColorValue_; }
  void setTransparentColorValue(Color c);
  // Per-pixel alpha window from a premultiplied 32-bit bitmap; without a compositor the shape is alpha > 0.
  void setLayeredImage(const Bitmap& bmp);

  void setVisible(bool v) override;
  void show();
  void hide();
  // Shows without taking the activation.
  void showNoActivate();
  void close();
  bool closeQuery();
  ModalResult showModal();
  ModalResult modalResult() const { return modalResult_; }
  void setModalResult(ModalResult r) { modalResult_ = r; }
  void bringToFront();
  void setFocus();
  bool active() const;

  bool keyPreview() const { return keyPreview_; }
  void setKeyPreview(bool v) { keyPreview_ = v; }
  WinControl* activeControl() const;
  void setActiveControl(WinControl* c);
  // The control a dialog key (Enter/Esc) goes to first.
  WinControl* defaultControl() const { return defaultControl_; }

  NotifyEvent onCreate, onDestroy, onShow, onHide, onActivate, onDeactivate, onPaint;
  CloseEvent onClose;
  CloseQueryEvent onCloseQuery;

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

  // Test and harness support: the requests a frameless window made of the window manager.
  struct SystemRequest {
    enum Kind { Move, Resize } kind;
    int edges;  // hit code of the resize edge
  };

protected:
  void createParams(CreateParams& params) override;
  void wndProc(Message& m) override;
  void defaultHandler(Message& m) override;
  void paint() override;
  virtual void doCreate();
  virtual void doShow();
  virtual void doHide();
  virtual void doClose(CloseAction& action);
  virtual void activate();
  virtual void deactivate();
  void closeModal();
  // Puts the form's top left corner at (x, y), moved as little as keeps the whole form inside the work area.
  void placeInWorkArea(int x, int y);

private:
  // Gives the window the state the form now holds, coming from Old.
  void applyWindowState(WindowState old);

protected:
  friend struct Bridge;
  friend class Application;
  BorderStyle borderStyle_ = bsSizeable;
  BorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  int borderWidth_ = 0;
  WindowState windowState_ = wsNormal;
  Position position_ = poDesigned;
  FormStyle formStyle_ = fsNormal;
  PopupMode popupMode_ = pmNone;
  ControlRef<Form> popupParent_;
  FormState formState_ = 0;
  bool scaled_ = false;
  Icon icon_;
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 255;
  bool transparentColor_ = false;
  Color transparentColorValue_ = 0;
  ModalResult modalResult_ = mrNone;
  bool keyPreview_ = false;
  ControlRef<WinControl> activeControl_;
  ControlRef<WinControl> defaultControl_;
  Rect restoreBounds_;
  bool framelessWnd_ = false;
};

}  // namespace pf::ui
