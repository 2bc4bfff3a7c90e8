#pragma once
// The Qt printer behind a Printer (private to platform/ui).

#include <pf/ui/printers.h>

#include <QPainter>
#include <QPrinter>

#include <memory>

namespace pf::ui {

struct Printer::Impl {
  std::unique_ptr<QPrinter> own;
  QPrinter* printer = nullptr;  // own, or the preview's
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<Canvas> canvas;
};

}  // namespace pf::ui
