#pragma once
// The number settings of a run written with a decimal point (the comma between thousands) while the object lives;
// the program's own after it.
#include "pf/rtl/format.h"

namespace kvz::testing {

class DecimalPointSettings {
public:
  DecimalPointSettings() : decimal_(pf::rtl::formatSettings().decimalSeparator),
                           thousand_(pf::rtl::formatSettings().thousandSeparator) {
    pf::rtl::formatSettings().decimalSeparator = '.';
    pf::rtl::formatSettings().thousandSeparator = ',';
  }
  ~DecimalPointSettings() {
    pf::rtl::formatSettings().decimalSeparator = decimal_;
    pf::rtl::formatSettings().thousandSeparator = thousand_;
  }
  DecimalPointSettings(const DecimalPointSettings&) = delete;
  DecimalPointSettings& operator=(const DecimalPointSettings&) = delete;

private:
  char decimal_;
  char thousand_;
};

}  // namespace kvz::testing
