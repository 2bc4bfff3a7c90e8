#include "pf/rtl/events.h"

#include <gtest/gtest.h>

#include "pf/rtl/component.h"

using namespace pf::rtl;

namespace {
struct Form {
  int clicks = 0;
  void oOkClick(Component*) { ++clicks; }
};
}  // namespace

TEST(Event, AssignedCopiedAndCalledOnlyWhenSet) {
  NotifyEvent e;
  EXPECT_FALSE(e);
  e(nullptr);  // no handler: nothing happens
  Form f;
  e = NotifyEvent::bind(&f, &Form::oOkClick);
  NotifyEvent saved = e;  // a control keeps the platform's handler and chains to it
  e = [&](Component* c) {
    saved(c);
    ++f.clicks;
  };
  e(nullptr);
  EXPECT_EQ(f.clicks, 2);
  e = nullptr;
  EXPECT_FALSE(e.assigned());
  Event<int&> withOut;
  withOut = [](int& v) { v = 7; };
  int v = 0;
  withOut(v);
  EXPECT_EQ(v, 7);
}
