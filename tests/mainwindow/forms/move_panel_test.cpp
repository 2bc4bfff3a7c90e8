// A form dragged by its move panel snaps, on release, to the menu tree's area of the main window that owns it: to
// its left edge after a drag of more than 10 px to the left, else with its right edge to the area's right edge.
#include <gtest/gtest.h>

#include "forms/KalvPanels.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/testing.h"
#include "tests/support/temp_program_folder.h"

using namespace kvz;
namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {

// A drag by Dx pixels; the form's place is read at the release, before the screen settles its frame.
void Drag(TKalvMovePanel& Panel, int Dx) {
  t::pump(5);
  t::press(Panel, {60, 10});
  t::moveMouse(Panel, {60 + Dx, 10});
  t::release(Panel, {60 + Dx, 10});
}

TEST(MovePanel, ADraggedFormSnapsToTheMainWindowsMenuTreeArea) {
  TempProgramFolder dir;
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 1000, 640);
  w.show();
  t::pump(5);
  const pf::rtl::Rect area = w.TreeMenuRect();
  ASSERT_FALSE(area.isEmpty());
  std::unique_ptr<ui::Form> f(ui::Form::createNew(&w));
  f->setBounds(area.left + 200, area.top + 60, 300, 200);
  auto* panel = new TKalvMovePanel(f.get());
  panel->setParent(f.get());
  panel->setBounds(0, 0, 300, 30);
  panel->AutoArange = true;
  panel->MinY = area.top + 5;
  f->show();
  t::pump(5);
  Drag(*panel, -30);
  EXPECT_EQ(f->left(), area.left);
  EXPECT_EQ(f->top(), area.top + 5);
  Drag(*panel, 8);
  EXPECT_EQ(f->left() + f->width(), area.right);
  // A form owned by another form stays where it was dropped.
  std::unique_ptr<ui::Form> other(ui::Form::createNew(nullptr));
  std::unique_ptr<ui::Form> g(ui::Form::createNew(other.get()));
  g->setBounds(400, 100, 300, 200);
  auto* loose = new TKalvMovePanel(g.get());
  loose->setParent(g.get());
  loose->setBounds(0, 0, 300, 30);
  loose->AutoArange = true;
  g->show();
  t::pump(5);
  Drag(*loose, -30);
  EXPECT_EQ(g->left(), 370);
}

}  // namespace
