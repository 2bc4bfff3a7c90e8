#pragma once
// Test harness: what tests that ask the window system itself need (linked only into tests).

#include <pf/ui/form.h>

#include <cstdint>

namespace pf::ui::test {

// The window system's own id of a shown form's window (an X11 window on the xcb platform), for tests that ask the
// window system itself: a window manager's stacking, real pointer input; 0 when the form has no window.
std::uint64_t nativeWindowId(const Form& form);

}  // namespace pf::ui::test
