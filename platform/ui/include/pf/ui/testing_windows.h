#pragma once
// Test harness: what tests that ask the window system itself need (linked only into tests).

#include <pf/ui/form.h>
#include <pf/ui/imaging.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf::ui::test {

// The window system's own id of a shown form's window (an X11 window on the xcb platform), for tests that ask the
// window system itself: a window manager's stacking, real pointer input; 0 when the form has no window.
std::uint64_t nativeWindowId(const Form& form);
// Asks the window manager to close the form's window, as a taskbar's Close does: the manager sends the window its
// close request. False when there is no window or no X server to ask.
bool askManagerToClose(const Form& form);
// The pixels the window system holds for the form's window, as a capture of that window shows them (an X GetImage,
// what xwd reads): what the program's painting left there, not a fresh render. Null when the form has no window or
// there is no X server to ask.
std::unique_ptr<Bitmap> windowSystemPixels(const Form& form);

// The texts the toolkit itself shows in a control made of its widgets (a calendar) or in one of its dialogs: window
// titles, labels, buttons and their tips, group and tab titles, the items of drop-down lists, the items of lists, tables and
// trees and the titles of their columns, in the order of the widgets. Only texts that hold a letter are listed
// (numbers and dates are no language).
std::vector<std::string> toolkitTexts(const WinControl& control);
// The font families the toolkit offers: names, the same in every language.
std::vector<std::string> fontFamilies();
// Runs script, from inside its loop, on the texts of the next dialog of the toolkit's own that opens (file, font,
// colour dialog, message box), then closes it as its Cancel does.
void onNextToolkitDialog(std::function<void(const std::vector<std::string>& texts)> script);

// The toolkit's dialog that runs now (the innermost, when the toolkit opened one from another): the window system's
// id of its window (0 when none runs) and the texts a user can read in it now, as toolkitTexts lists them but
// without hidden pages and with only the rows a list or table shows in its viewport.
struct ToolkitDialogView {
  std::uint64_t windowId = 0;
  std::vector<std::string> texts;
};
ToolkitDialogView runningToolkitDialog();
// The screen point at the middle of the running toolkit dialog's visible, enabled button whose text is Text ("&"
// left out): where a user clicks it. None when the dialog has no such button.
std::optional<Point> toolkitDialogButton(const std::string& text);
// Runs script, from inside its loop, once a toolkit dialog other than the one running now shows; the dialog stays
// open (the script answers it, by real input).
void whenToolkitDialogShows(std::function<void()> script);
// Closes the running toolkit dialog as its Cancel does (once the script that runs in its loop returns): a test that
// failed inside it does not leave it waiting for an answer.
void cancelRunningToolkitDialog();
// Drops the scripts of whenToolkitDialogShows still waiting for their dialog (one that never came).
void forgetToolkitDialogScripts();
// The toolkit's texts asked in the program's language, in a context of the toolkit the program translates, that have
// no entry there ("context: source text"): they show in English. Forgetting them starts a new record.
std::vector<std::string> untranslatedToolkitTexts();
void forgetUntranslatedToolkitTexts();

}  // namespace pf::ui::test
