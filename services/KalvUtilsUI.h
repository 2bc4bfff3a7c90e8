#pragma once
// Shared free routines that need windows or pictures: pictures from stored blobs, unique names for global
// components, a popup menu placed under its control, finding and raising a process's main window, the resize
// hit test of the design surface, the form a control belongs to, grid font sizes, text drawing and menu
// captions numbered with their function codes.

#include <functional>
#include <memory>
#include <string>

#include "pf/rtl/types.h"

namespace pf::rtl {
class Component;
}
namespace pf::ui {
class Canvas;
class Control;
class Font;
class Form;
class MenuItem;
class Picture;
class PopupMenu;
struct Message;
}  // namespace pf::ui

// A picture of the class the blob's first bytes name. False, with Picture left null, for an empty blob, an
// unknown signature or a picture that cannot be decoded (metafiles have no loader here).
bool LoadPictureFromBlob(const pf::rtl::Bytes& Blob, std::unique_ptr<pf::ui::Picture>& Picture);

// BaseName when no global component bears it, else BaseName + "_" + the smallest free number from 1.
std::string UniqueGlobalComponentName(const std::string& BaseName);

// Shows the menu with its top-left corner at the control's bottom-left corner (screen coordinates). The touch
// menu, when it has installed itself here, may take over: it answers true when it showed the menu instead.
void PopupMenuUnderControl(pf::ui::Control* Control, pf::ui::PopupMenu* Menu);
using TTouchMenuHook = std::function<bool(int X, int Y, pf::ui::PopupMenu& Menu)>;
TTouchMenuHook& TouchMenuHook();

// The main window of a process: only this program's own windows can be found; the first shown or minimised
// form that is not a tool window and belongs to no other form (the main form first). Null for any other process
// or when there is none.
pf::ui::Form* FindProcessMainWindow(int Pid);
// Restores a minimised form and brings it to the front with the focus; true when it is the active form
// afterwards. Only this program's own windows can be raised, and the window manager may still refuse.
bool ForceForegroundWindow(pf::ui::Form* Window);

// Fills Msg.result of a non-client hit-test message with the resize border code of the message's point for a
// control being resized on the design surface.
void ResizeHitTest(pf::ui::Control& Control, pf::ui::Message& Msg);

// The control's owner when that is a form, else the top of its parent chain when that is a form, else null.
pf::ui::Form* OwningForm(const pf::ui::Control* Control);

// Font size 8, or g_BigFontSize when g_BigFonts is on. The grid is not used.
void SetGridFontSize(pf::rtl::Component* Grid, pf::ui::Font& Font);

// Draws the whole text into the rectangle with the text-drawing flags (DT_...).
void DrawTextStr(pf::ui::Canvas& Canvas, const std::string& Text, pf::rtl::Rect& R, unsigned Flags);

// Puts the function code before the caption of every leaf below Item whose Tag is not 0 (see
// MenuCaptionWithCode). Each call numbers again.
void PrefixMenuCaptionsWithCode(pf::ui::MenuItem* Item);

// Ctrl+F11 and Ctrl+F12 on the measuring points, as a unit of the ordered start (the start-up registers it).
void RegisterPerfKeysUnit();
