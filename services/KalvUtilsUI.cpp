/*
 * Holds the helpers that need the widget library: loading stored pictures, placing menus, finding
 * and raising windows, and composing the lines of the recorder. The recorder functions build
 * dotted object paths from two walks, one over nested forms and one over the parents between a
 * control and its form, and they depend on g_RecorderLines where they add lines. At load time the
 * last part registers a start-up step that hooks the measuring keys into the application.
 */
#include "services/KalvUtilsUI.h"

#include <unistd.h>

#include <cctype>

#include "pf/rtl/startup.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/control.h"
#include "pf/ui/form.h"
#include "services/KalvPerf.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/menus.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtils.h"

namespace {

// There is no default case, so a compiler that checks enum switches can point out a format added
// without a class name.
const char* PictureClassName(TGraphicFormat Format) {
  switch (Format) {
    case TGraphicFormat::WicTiff: return "TWICImage";
    case TGraphicFormat::Bitmap: return "TBitmap";
    case TGraphicFormat::Jpeg: return "TJPEGImage";
    case TGraphicFormat::Png: return "TPngImage";
    case TGraphicFormat::Metafile: return "TMetafile";
    case TGraphicFormat::Gif: return "TGIFImage";
    case TGraphicFormat::Icon: return "TIcon";
    case TGraphicFormat::None: break;
  }
  return "";
}

// A minimised form counts even when it does not report itself visible. Tool windows and forms with
// a popup parent are passed over as secondary windows. Null is accepted, since the application may
// have no main form.
bool IsMainWindowCandidate(pf::ui::Form* F) {
  if (!F) return false;
  const bool shownOrMinimised = F->visible() || F->windowState() == pf::ui::wsMinimized;
  const bool toolWindow = F->borderStyle() == pf::ui::bsToolWindow || F->borderStyle() == pf::ui::bsSizeToolWin;
  return shownOrMinimised && !toolWindow && F->popupParent() == nullptr;
}

}  // namespace

// Picture is cleared first and filled only after a complete load, so on false the caller holds
// null and not the previous picture.
bool LoadPictureFromBlob(const pf::rtl::Bytes& Blob, std::unique_ptr<pf::ui::Picture>& Picture) {
  Picture.reset();
  TGraphicFormat format = TGraphicFormat::None;
  if (Blob.empty() || !GraphicClassFromHeader(Blob.data(), Blob.size(), format)) return false;
  auto picture = std::make_unique<pf::ui::Picture>();
  // A known signature over damaged data must not hand the caller an empty picture as a success.
  if (!picture->loadFromBytes(Blob, PictureClassName(format))) return false;
  Picture = std::move(picture);
  return true;
}

// Tries the bare name, then "Name_1", "Name_2" and so on, and returns the first free one. The name
// is not reserved: until a component bearing it is registered, a second call gives the same
// answer.
std::string UniqueGlobalComponentName(const std::string& BaseName) {
  auto& app = pf::ui::application();
  if (!app.findGlobalComponent(BaseName)) return BaseName;
  for (int n = 1;; ++n) {
    std::string name = BaseName + "_" + std::to_string(n);
    if (!app.findGlobalComponent(name)) return name;
  }
}

TTouchMenuHook& TouchMenuHook() {
  static TTouchMenuHook hook;
  return hook;
}

void PopupMenuUnderControl(pf::ui::Control* Control, pf::ui::PopupMenu* Menu) {
  if (!Control || !Menu) return;
  // The lower left corner in the parent's coordinates: a control at left 10, top 20 with height 25
  // gives (10, 45), which the parent then converts to screen coordinates.
  const pf::rtl::Point corner(Control->left(), Control->top() + Control->height());
  const pf::rtl::Point p = Control->parent() ? Control->parent()->clientToScreen(corner)
                                             : Control->clientToScreen(corner);
  // A hook that returns true has shown the menu itself; a second popup must not follow.
  if (TouchMenuHook() && TouchMenuHook()(p.x, p.y, *Menu)) return;
  Menu->popup(p.x, p.y);
}

// Only forms of this process can be returned, so any other id gives null at once. The
// application's main form has precedence; the screen's list is searched only if that one does not
// qualify.
pf::ui::Form* FindProcessMainWindow(int Pid) {
  if (Pid != static_cast<int>(::getpid())) return nullptr;
  pf::ui::Form* main = pf::ui::application().mainForm();
  if (IsMainWindowCandidate(main)) return main;
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (IsMainWindowCandidate(f)) return f;
  return nullptr;
}

bool ForceForegroundWindow(pf::ui::Form* Window) {
  if (!Window) return false;
  // Restoring comes before the test for activity, so that a minimised window is not reported as
  // done while still minimised.
  if (Window->windowState() == pf::ui::wsMinimized) Window->setWindowState(pf::ui::wsNormal);
  if (Window->active()) return true;
  Window->bringToFront();
  Window->setFocus();
  // Asked again after the requests, so the result tells whether the window is active now and not
  // merely that it was asked to be.
  return Window->active();
}

void ResizeHitTest(pf::ui::Control& Control, pf::ui::Message& Msg) {
  const pf::rtl::Point p(pf::ui::getXLParam(Msg.lParam), pf::ui::getYLParam(Msg.lParam));
  Msg.result = ResizeHitTestCode(Control.width(), Control.height(), Control.clientOrigin(), p);
}

// The owner decides first and the topmost parent only afterwards. A form owned by another form
// therefore gives its owner, while an ownerless form without parent gives itself. Null means that
// neither way leads to a form.
pf::ui::Form* OwningForm(const pf::ui::Control* Control) {
  if (!Control) return nullptr;
  if (auto* owner = dynamic_cast<pf::ui::Form*>(Control->owner())) return owner;
  const pf::ui::Control* top = Control;
  while (top->parent()) top = top->parent();
  return dynamic_cast<pf::ui::Form*>(const_cast<pf::ui::Control*>(top));
}

void SetGridFontSize(pf::rtl::Component* /*Grid*/, pf::ui::Font& Font) {
  Font.setSize(8);
  if (g_BigFonts && Font.size() == 8) Font.setSize(g_BigFontSize);
}

void DrawTextStr(pf::ui::Canvas& Canvas, const std::string& Text, pf::rtl::Rect& R, unsigned Flags) {
  Canvas.drawText(Text, R, Flags);
}

// Works on the leaves of the menu tree: an entry with children is only descended into and keeps
// its caption, and a leaf with tag 0 has no code to show.
void PrefixMenuCaptionsWithCode(pf::ui::MenuItem* Item) {
  if (!Item) return;
  for (int i = 0; i < Item->count(); ++i) {
    pf::ui::MenuItem* child = Item->items(i);
    if (child->count() > 0)
      PrefixMenuCaptionsWithCode(child);
    else if (child->tag() != 0)
      child->setCaption(MenuCaptionWithCode(child->tag(), child->caption()));
  }
}

// ---- Recorder line heads ---------------------------------------------------------------------------

namespace {

// "." and the name of each form from Start up through its parents while they are forms, outermost first, behind
// the alias of the program ("Aliases.KalvService" for the administration tool's main form alone).
std::string FormAliasPath(const pf::ui::Control* Start) {
  // The walk ends at the first parent that is not a form. A form Detail inside a form Main gives
  // ".Main.Detail"; a null Start leaves the chain empty and only the alias remains.
  std::string chain;
  for (const pf::ui::Control* p = Start; p; p = p->parent()) {
    auto* f = dynamic_cast<const pf::ui::Form*>(p);
    if (!f) break;
    chain = "." + f->name() + chain;
  }
  // The whole chain is compared, so a form nested inside the service main form gets the ordinary
  // alias.
  return (pf::rtl::upperCase(chain) == ".SERVICEMAINFORM" ? "Aliases.KalvService" : "Aliases.KVZ") + chain;
}

// "." and the name of each parent of c below its form, outermost first.
std::string ParentChain(const pf::ui::Control* c) {
  std::string chain;
  for (const pf::ui::Control* p = c ? c->parent() : nullptr; p && !dynamic_cast<const pf::ui::Form*>(p);
       p = p->parent())
    chain = "." + p->name() + chain;
  return chain;
}

}  // namespace

// Starts at the parent of c, so it names forms only if c sits directly on one; RecorderExecuteForm
// climbs to such a control first.
std::string RecorderFormPath(const pf::ui::Control* c) { return FormAliasPath(c ? c->parent() : nullptr); }

std::string RecorderObjectPath(const pf::ui::Control* c) {
  if (!c) return {};
  const pf::rtl::Component* owner = c->owner();
  const auto* ownerCtl = dynamic_cast<const pf::ui::Control*>(owner);
  // RecorderFormPath covers the forms above the owner, and the owner's own name follows. A button
  // OK on Panel1, owned by a form Edit that lies in a form Main, gives
  // "Aliases.KVZ.Main.Edit.Panel1.OK".
  return RecorderFormPath(ownerCtl) + "." + (owner ? owner->name() : std::string()) + ParentChain(c) + "." +
         c->name();
}

std::string RecorderFormName(const pf::ui::Control* c) {
  if (!g_RecorderLines) return {};
  const pf::ui::Form* f = OwningForm(c);
  return f ? f->name() : std::string();
}

void RecorderObjectLine(const pf::rtl::Component* c, pf::rtl::StringList* List, bool LogForm) {
  // g_RecorderLines is the switch for recording as well as the default target, so nothing is added
  // without it even when List is given.
  if (!g_RecorderLines || !c || c->name().empty()) return;
  // The owner's path: the forms that hold the owning form, outermost first, ending with it.
  const pf::ui::Control* ownerForm = nullptr;
  // Climbs the owners and not the parents, because a component that is no control has no parent.
  // The nearest form ends the search.
  for (const pf::rtl::Component* o = c->owner(); o && !ownerForm; o = o->owner())
    ownerForm = dynamic_cast<const pf::ui::Form*>(o);
  const std::string path = FormAliasPath(ownerForm);
  const auto* ctl = dynamic_cast<const pf::ui::Control*>(c);
  const std::string chain = ParentChain(ctl) + "." + c->name() + ";   // " + c->className();
  const std::string name = RecorderQuote(c->name());
  // In the log form the chain stands inside a quoted script string and goes through RecorderQuote;
  // in the other form it is script code and stays as it is.
  const std::string line = LogForm ? "Log.Message('***  " + name + " Obj := " + path + RecorderQuote(chain) + "***  ');"
                                   : "      '" + pf::rtl::upperCase(name) + "' :\t Obj := " + path + chain;
  (List ? List : g_RecorderLines)->add(line);
}

// The text ends inside an open quote; the caller appends the rest of the argument and closes it.
// When g_RecorderTitleButtonGrid finds a grid for c, the line names that grid in place of the
// control.
std::string RecorderExecuteForm(const pf::ui::Control* c) {
  if (g_RecorderTitleButtonGrid && c) {
    if (const pf::ui::Control* grid = g_RecorderTitleButtonGrid(c))
      return "  ExecuteForm(" + RecorderFormPath(grid) + "." + grid->name() + ",'";
  }
  // Stops at the control directly below the form, the place from which RecorderFormPath can see
  // the form. Without a form above, it ends at the topmost control and the path is the bare alias.
  const pf::ui::Control* y = c;
  while (y && y->parent() && !dynamic_cast<const pf::ui::Form*>(y->parent())) y = y->parent();
  return "  ExecuteForm(" + RecorderFormPath(y) + ",'";
}

// ---- Porting work lists ----------------------------------------------------------------------------

namespace {
// Data windows know an action by its name, list windows (kind 1) by its tag.
std::string PGActionId(int Kind, const pf::ui::Action& Action) {
  return Kind == 1 ? std::to_string(Action.tag()) : Action.name();
}
}  // namespace

// Null actions are ignored; others go to the overload that takes the identifier and caption as
// text.
void MarkPGActionTested(int Kind, const pf::ui::Action* Action, bool Tester) {
  if (Action) MarkPGActionTested(Kind, PGActionId(Kind, *Action), Action->caption(), Tester);
}

void MarkPGActionUntested(int Kind, const pf::ui::Action* Action, bool Tester) {
  if (Action) MarkPGActionUntested(Kind, PGActionId(Kind, *Action), Action->caption(), Tester);
}

// ---- measuring keys ---------------------------------------------------------------------------------------------

namespace {

// Ctrl+F11 resets and Ctrl+F12 dumps the measuring points in whatever window has the focus: the application's key
// filter sees each key before any window does and tells the poller when one goes down or up (a held key acts once).
// The keys go on to the window as before.
void PerfKeysStart() {
  if (!pf::ui::Application::exists()) return;
  // Static because the hook outlives this function and uses these variables without capturing
  // them.
  static TPerfPoller poller;
  static bool f11 = false, f12 = false;
  pf::ui::application().addKeyHook([](int& key, pf::ui::ShiftState shift, bool down) {
    if (key != pf::ui::VK_F11 && key != pf::ui::VK_F12) return false;
    // A release arrives with down false and clears the state whether or not Ctrl is still held, so
    // the next press counts as new.
    const bool pressed = down && (shift & pf::ui::ssCtrl) != 0;
    (key == pf::ui::VK_F11 ? f11 : f12) = pressed;
    // The key states above are kept up even while measuring is off, so a key released in that time
    // is not taken as still held later.
    if (g_PerfEnabled) poller.Poll(f11, f12);
    return false;
  });
}

}  // namespace

// Only registers the step; PerfKeysStart itself runs later with the start-up sequence, when the
// application object can exist.
void RegisterPerfKeysUnit() { pf::rtl::Startup::add(40, "services.perfkeys", PerfKeysStart); }

namespace {
// The initialiser is evaluated for its side effect of registering the step at load time; the value
// itself is not used.
[[maybe_unused]] const bool kPerfKeysUnit = (RegisterPerfKeysUnit(), true);
}  // namespace
