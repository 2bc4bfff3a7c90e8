// The measuring keys after the start-up: Ctrl+F12 in any window dumps the points once however long it is held,
// Ctrl+F11 empties them; without Ctrl, or with measuring off, the keys do nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pf/rtl/strings.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvPerf.h"
#include "scoped_measuring.h"

namespace ui = pf::ui;

TEST(PerfKeys, CtrlF12DumpsOnceAndCtrlF11ResetsInAnyWindow) {
  ScopedMeasuring measuring;
  const TempProgramFolder& dir = measuring.folder();
  ASSERT_TRUE(g_PerfEnabled);
  std::unique_ptr<ui::Form> form(ui::Form::createNew(nullptr));
  form->setBounds(0, 0, 300, 200);
  auto* edit = new ui::Edit(form.get());
  edit->setParent(form.get());
  form->show();
  edit->setFocus();
  auto dumps = [&] {
    const std::string text = dir.read("kvz_perf.txt");
    int n = 0;
    for (std::size_t p = text.find("punct.test"); p != std::string::npos; p = text.find("punct.test", p + 1)) ++n;
    return n;
  };
  PerfStop("punct.test", PerfStamp());
  ui::test::key(*edit, ui::VK_F12);  // no Ctrl: nothing
  EXPECT_EQ(dumps(), 0);
  ui::test::key(*edit, ui::VK_F12, ui::ssCtrl);
  ui::test::key(*edit, ui::VK_F12, ui::ssCtrl);  // held: the repeat dumps nothing more
  EXPECT_EQ(dumps(), 1);
  ui::test::keyUp(*edit, ui::VK_F12, ui::ssCtrl);
  PerfStop("punct.test", PerfStamp());
  ASSERT_EQ(g_PerfPoints->count("punct.test"), 1u);
  ui::test::key(*edit, ui::VK_F11, ui::ssCtrl);
  EXPECT_TRUE(g_PerfPoints->empty());
  ui::test::keyUp(*edit, ui::VK_F11, ui::ssCtrl);
  form.reset();
}
