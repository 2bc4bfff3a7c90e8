#pragma once
// Translation mode: a right click on a control edits its texts (caption, hint, items) in the object translation
// dialog and puts the results back. Controls of the framework call it when the local lexicon is on.

#include <functional>

namespace pf::rtl {
class Component;
}
namespace pf::ui {
class Control;
}

// A control, or a menu item chosen with the right button.
void TranslateControl(pf::rtl::Component* Control);
// Handles the framework's own classes (main window, title bar, grid, menus) before the standard ones; true when
// it took the control.
extern std::function<bool(pf::ui::Control* Control)> g_TranslateFrameworkControlHook;
