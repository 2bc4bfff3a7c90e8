#pragma once
// Test harness: what tests that ask the window system itself need (linked only into tests).

#include <pf/ui/form.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf::ui::test {

// The window system's own id of a shown form's window (an X11 window on the xcb platform), for tests that ask the
// window system itself: a window manager's stacking, real pointer input; 0 when the form has no window.
std::uint64_t nativeWindowId(const Form& form);

// The texts the toolkit itself shows in a control made of its widgets (a calendar) or in one of its dialogs: window
// titles, labels, buttons and their tips, group titles, the items of drop-down lists, the items of lists, tables and
// trees and the titles of their columns, in the order of the widgets. Only texts that hold a letter are listed
// (numbers and dates are no language).
std::vector<std::string> toolkitTexts(const WinControl& control);
// The font families the toolkit offers: names, the same in every language.
std::vector<std::string> fontFamilies();
// Runs script, from inside its loop, on the texts of the next dialog of the toolkit's own that opens (file, font,
// colour dialog, message box), then closes it as its Cancel does.
void onNextToolkitDialog(std::function<void(const std::vector<std::string>& texts)> script);

}  // namespace pf::ui::test
