#include "../kernel_p.h"

#include <pf/ui/testing_windows.h>

#include <QWidget>

namespace pf::ui::test {

std::uint64_t nativeWindowId(const Form& form) {
  QWidget* w = detail::widgetOf(&form);
  if (!w || !w->isWindow()) return 0;
  return static_cast<std::uint64_t>(w->winId());
}

}  // namespace pf::ui::test
