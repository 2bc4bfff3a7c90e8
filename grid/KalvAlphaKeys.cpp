// The on-screen pads.

#include "grid/KalvAlphaKeys.h"

namespace kvz {

namespace {
// The switch is off again when the program ends, whatever a host did with it.
struct TouchModeReset {
  ~TouchModeReset() { g_TouchMode = false; }
} g_TouchModeReset;
}  // namespace

int AlphaKeysExecute(const std::string&, bool, bool, pf::ui::Control*, pf::ui::Control*, std::string&, pf::ui::Form*,
                     const std::string&, bool) {
  return 0;
}

int AlphaKeysExecuteDB(bool, int, pf::ui::Control*, pf::ui::Control*, pf::db::DataSource*, const std::string&,
                       std::string&, pf::ui::Form*, bool, const std::string&, pf::rtl::NotifyEvent*) {
  return 0;
}

}  // namespace kvz
