#pragma once
// A main form with a design menu and an action board on it, shown. Header-only: the test links the main-window
// library itself.

#include <memory>

#include "mainwindow/KalvGraphTools.h"
#include "pf/ui/form.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"

struct TBoardWindow {
  std::unique_ptr<pf::ui::Form> f = std::make_unique<pf::ui::Form>(nullptr);
  pf::ui::PopupMenu* design;
  std::unique_ptr<kvz::TABO_Obj> b;
  // WithLoad: the board opens with its window from the file it remembers, as a program's window does.
  explicit TBoardWindow(bool WithLoad) {
    f->setName("FrmBoard");
    f->setBounds(0, 0, 700, 500);
    design = new pf::ui::PopupMenu(f.get());
    b = std::make_unique<kvz::TABO_Obj>(f.get(), design, WithLoad, true);
    f->show();
    pf::ui::test::pump(5);
  }
};
