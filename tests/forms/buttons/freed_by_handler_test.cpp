// A window that one of its own handlers deletes (a Close button whose OnClick frees the form, an OnMouseDown or
// OnKeyUp that does the same), reached by every way a user has: the input ends there, the program goes on. Run
// address-sanitized or under valgrind, a touch of the freed control or form is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "framework_main.h"

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/SelCol.h"
#include "pf/ui/application.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

// How the user reaches the handler that frees the form.
enum class Way {
  Click,        // a click on the control; its OnClick frees
  Space,        // Tab to the control, then Space pressed and released there; its OnClick frees
  Return,       // Return with the focus on the control; the default button's OnClick frees
  Esc,          // Esc with the focus on the control; the cancel button's OnClick frees
  Accelerator,  // Alt and the underlined letter; that button's OnClick frees
  MouseDown,    // a press on the control; its OnMouseDown frees
  MouseUp,      // a click on the control; its OnMouseUp frees
  KeyDown,      // a key on the focused control; its OnKeyDown frees
  KeyUp,        // a key pressed and released on the focused control; its OnKeyUp frees
  TabAway,      // Tab out of the focused control; its OnExit frees
};

// What a case puts on the form: the control the user aims at, and the button whose OnClick frees the form on the
// ways that click one (the control itself, or a button beside it when the control is no button).
struct Parts {
  ui::Control* subject;
  ui::Control* closer;
};

struct FreeCase {
  const char* name;
  std::function<Parts(ui::Form*)> make;
  Way way;
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

template <class B>
B* Put(ui::WinControl* parent, ui::Form* form, int left = 20) {
  auto* b = new B(form);
  b->setParent(parent);
  b->setBounds(left, 20, 120, 36);
  b->setCaption("&Inchide");
  return b;
}

template <class B>
Parts Alone(ui::Form* form) {
  B* b = Put<B>(form, form);
  return {b, b};
}

Parts Speed(ui::Form* form) {
  auto* b = new TKalvNiceSpeedButton(form);
  b->setParent(form);
  b->setBounds(20, 20, 60, 36);
  b->setCaption("&Inchide");
  return {b, b};
}

Parts OnToolbar(ui::Form* form) {
  auto* bar = new TKalvToolbar(form);
  bar->setParent(form);
  bar->setBounds(0, 0, 300, 80);
  TKalvButton* b = Put<TKalvButton>(bar, form);
  return {b, b};
}

// The nice button that disables its form while its click runs.
Parts Disabling(ui::Form* form) {
  auto* b = Put<TKalvNiceButton>(form, form);
  b->SetAutoDisableParent();
  return {b, b};
}

// A data-aware edit, with a nice button beside it for the ways that click a button.
Parts DataAwareEdit(ui::Form* form) {
  auto* e = new TKalvDBActiveEdit(form);
  e->setParent(form);
  e->setBounds(20, 20, 120, 24);
  auto* b = Put<TKalvNiceButton>(form, form, 200);
  return {e, b};
}

bool Listed(const ui::Form* f) {
  const auto forms = ui::screen().forms();
  return std::find(forms.begin(), forms.end(), f) != forms.end();
}

// The ways that go through the keyboard aim at the focused control: the subject when it takes the focus,
// otherwise the form itself.
ui::WinControl& KeyTarget(ui::Form& form, ui::Control& subject) {
  auto* w = dynamic_cast<ui::WinControl*>(&subject);
  if (!w || !w->canFocus()) return form;
  w->setFocus();
  return *w;
}

class FreedByItsButton : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreedByItsButton, TheProgramGoesOn) {
  const FreeCase& c = GetParam();
  auto* form = new TKalvForm(nullptr);
  form->setBounds(100, 100, 400, 240);
  bool freed = false;
  auto freeForm = [&] {
    delete form;
    freed = true;
  };
  const Parts parts = c.make(form);
  ui::Control& subject = *parts.subject;
  switch (c.way) {
    case Way::MouseDown:
      subject.onMouseDown = [&](pf::rtl::Component*, ui::MouseButton, ui::ShiftState, int, int) { freeForm(); };
      break;
    case Way::MouseUp:
      subject.onMouseUp = [&](pf::rtl::Component*, ui::MouseButton, ui::ShiftState, int, int) { freeForm(); };
      break;
    case Way::KeyDown:
      dynamic_cast<ui::WinControl&>(subject).onKeyDown = [&](pf::rtl::Component*, int&, ui::ShiftState) { freeForm(); };
      break;
    case Way::KeyUp:
      dynamic_cast<ui::WinControl&>(subject).onKeyUp = [&](pf::rtl::Component*, int&, ui::ShiftState) { freeForm(); };
      break;
    case Way::TabAway:
      dynamic_cast<ui::WinControl&>(subject).onExit = [&](pf::rtl::Component*) { freeForm(); };
      break;
    default:
      parts.closer->onClick = [&](pf::rtl::Component*) { freeForm(); };
      break;
  }
  if (auto* b = dynamic_cast<ui::Button*>(parts.closer)) {
    if (c.way == Way::Return) b->setDefault(true);
    if (c.way == Way::Esc) b->setCancel(true);
  }
  form->show();
  ui::test::pump();

  switch (c.way) {
    case Way::Click:
    case Way::MouseUp:
      ui::test::click(subject, ui::test::centre(subject));
      break;
    case Way::MouseDown:
      // The release finds no window: the press took it away.
      ui::test::press(subject, ui::test::centre(subject));
      break;
    case Way::Space: {
      // The user comes to the button from the edit after it by Tab, round the form.
      auto* edit = new ui::Edit(form);
      edit->setParent(form);
      edit->setBounds(20, 120, 120, 24);
      edit->setFocus();
      ui::test::key(*edit, ui::VK_TAB);
      ui::WinControl& target = dynamic_cast<ui::WinControl&>(subject);
      ASSERT_TRUE(target.focused()) << "Tab did not reach the button";
      ui::test::keyUp(target, ui::VK_TAB);
      ui::test::key(target, ui::VK_SPACE);
      ASSERT_FALSE(freed) << "the press alone clicked";
      ui::test::keyUp(target, ui::VK_SPACE);
      break;
    }
    case Way::Return:
      ui::test::key(KeyTarget(*form, subject), ui::VK_RETURN);
      break;
    case Way::Esc:
      ui::test::key(KeyTarget(*form, subject), ui::VK_ESCAPE);
      break;
    case Way::Accelerator:
      ui::test::key(KeyTarget(*form, subject), 'I', ui::ssAlt);
      break;
    case Way::KeyDown:
      ui::test::key(KeyTarget(*form, subject), 'X');
      break;
    case Way::KeyUp: {
      ui::WinControl& target = KeyTarget(*form, subject);
      ui::test::key(target, 'X');
      ASSERT_FALSE(freed) << "the key's press freed the form";
      ui::test::keyUp(target, 'X');
      break;
    }
    case Way::TabAway: {
      ui::WinControl& from = KeyTarget(*form, subject);
      auto* edit = new ui::Edit(form);
      edit->setParent(form);
      edit->setBounds(20, 120, 120, 24);
      ui::test::key(from, ui::VK_TAB);
      break;
    }
  }
  ASSERT_TRUE(freed);
  EXPECT_FALSE(Listed(form));
  // The button's pressed look is released by a timer: the loop runs past it.
  ui::test::pump(60);

  // The program still answers: another window's button clicks as before, by the pointer and by its key.
  std::unique_ptr<TKalvForm> next(new TKalvForm(nullptr));
  next->setBounds(100, 100, 400, 240);
  int clicks = 0;
  auto* other = Put<TKalvNiceButton>(next.get(), next.get());
  other->onClick = [&](pf::rtl::Component*) { ++clicks; };
  next->show();
  ui::test::pump();
  ui::test::click(*other, ui::test::centre(*other));
  ui::test::pump(60);
  EXPECT_EQ(clicks, 1);
  other->setFocus();
  ui::test::key(*other, ui::VK_SPACE);
  ui::test::keyUp(*other, ui::VK_SPACE);
  ui::test::pump(60);
  EXPECT_EQ(clicks, 2);
}

#define KVZ_FREE_CASE(kind, make, way) {#kind "By" #way, make, Way::way}
// Every way that reaches a button's OnClick or its own input handlers.
#define KVZ_BUTTON_CASES(kind, make)                                                                            \
  KVZ_FREE_CASE(kind, make, Click), KVZ_FREE_CASE(kind, make, Space), KVZ_FREE_CASE(kind, make, Return),         \
      KVZ_FREE_CASE(kind, make, Esc), KVZ_FREE_CASE(kind, make, Accelerator), KVZ_FREE_CASE(kind, make, MouseDown), \
      KVZ_FREE_CASE(kind, make, MouseUp), KVZ_FREE_CASE(kind, make, KeyDown), KVZ_FREE_CASE(kind, make, KeyUp)

const FreeCase kCases[] = {
    KVZ_BUTTON_CASES(Nice, Alone<TKalvNiceButton>),
    KVZ_BUTTON_CASES(Plain, Alone<TKalvButton>),
    KVZ_BUTTON_CASES(DataAwareNice, Alone<TKalvDBNiceButton>),
    KVZ_BUTTON_CASES(DataAwarePlain, Alone<TKalvDBButton>),
    KVZ_BUTTON_CASES(NiceDisablingItsForm, Disabling),
    KVZ_BUTTON_CASES(PlainOnAToolbar, OnToolbar),
    // Leaving a button for the edit after it.
    KVZ_FREE_CASE(Nice, Alone<TKalvNiceButton>, TabAway),
    KVZ_FREE_CASE(Plain, Alone<TKalvButton>, TabAway),
    KVZ_FREE_CASE(DataAwareNice, Alone<TKalvDBNiceButton>, TabAway),
    KVZ_FREE_CASE(Touch, Alone<TKalvTouchButton>, Click),
    KVZ_FREE_CASE(Touch, Alone<TKalvTouchButton>, Space),
    KVZ_FREE_CASE(Touch, Alone<TKalvTouchButton>, MouseDown),
    KVZ_FREE_CASE(Glass, Alone<TKalvGlassButton>, Return),
    KVZ_FREE_CASE(Glass, Alone<TKalvGlassButton>, Space),
    KVZ_FREE_CASE(Glass, Alone<TKalvGlassButton>, MouseUp),
    // A speed button takes no focus: the pointer and its accelerator reach it.
    KVZ_FREE_CASE(Speed, Speed, Click),
    KVZ_FREE_CASE(Speed, Speed, Accelerator),
    KVZ_FREE_CASE(Speed, Speed, MouseDown),
    KVZ_FREE_CASE(Speed, Speed, MouseUp),
    // The keys typed into a data-aware edit reach its own handlers, and the form's default, cancel and
    // accelerated buttons.
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, Return),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, Esc),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, Accelerator),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, MouseDown),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, MouseUp),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, KeyDown),
    KVZ_FREE_CASE(DataAwareEdit, DataAwareEdit, KeyUp),
};

INSTANTIATE_TEST_SUITE_P(Buttons, FreedByItsButton, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FreeCase>& i) { return std::string(i.param.name); });

// What one of a form's handlers frees while the form stays open: the edit that has the focus (its OnKeyDown), the
// default button that has it (its OnClick, by Return), the speed button under the pointer with a hint to show (its
// OnMouseMove), the button that holds the mouse (its OnMouseMove while pressed). The user then goes to another window
// and clicks back into the form: the form comes back with the control clicked, and nothing of the kernel reaches the
// freed control (the focus, the capture, the hover, the hint, the form's active control).
enum class Gone { FocusedEdit, DefaultButton, Hovered, Captured };
struct StayCase {
  const char* name;
  Gone gone;
};
void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }

class FreedWhileItsFormStays : public ::testing::TestWithParam<StayCase> {};

TEST_P(FreedWhileItsFormStays, TheFormTakesTheUserBack) {
  const Gone gone = GetParam().gone;
  std::unique_ptr<TKalvForm> form(new TKalvForm(nullptr));
  form->setBounds(100, 100, 400, 240);
  auto edit = [](ui::Form* f, int left, int top) {
    auto* e = new ui::Edit(f);
    e->setParent(f);
    e->setBounds(left, top, 120, 24);
    return e;
  };
  ui::Edit* first = edit(form.get(), 20, 150);
  ui::Edit* second = edit(form.get(), 200, 150);
  ui::Control* doomed = nullptr;
  bool freed = false;
  auto freeIt = [&] {
    if (freed) return;
    delete doomed;
    freed = true;
  };
  auto onMove = [&](pf::rtl::Component*, ui::ShiftState, int, int) { freeIt(); };
  switch (gone) {
    case Gone::FocusedEdit: {
      ui::Edit* e = edit(form.get(), 20, 20);
      e->onKeyDown = [&](pf::rtl::Component*, int&, ui::ShiftState) { freeIt(); };
      doomed = e;
      break;
    }
    case Gone::DefaultButton: {
      TKalvButton* b = Put<TKalvButton>(form.get(), form.get());
      b->setDefault(true);
      b->onClick = [&](pf::rtl::Component*) { freeIt(); };
      doomed = b;
      break;
    }
    case Gone::Hovered: {
      Parts p = Speed(form.get());
      p.subject->setHint("Inchide fereastra");
      p.subject->setShowHint(true);
      p.subject->onMouseMove = onMove;
      doomed = p.subject;
      break;
    }
    case Gone::Captured: {
      TKalvNiceButton* b = Put<TKalvNiceButton>(form.get(), form.get());
      b->onMouseMove = onMove;
      doomed = b;
      break;
    }
  }
  form->show();
  ui::test::pump();
  const void* freedAddress = doomed;

  ui::Control& subject = *doomed;
  const pf::rtl::Point mid = ui::test::centre(subject);
  switch (gone) {
    case Gone::FocusedEdit:
      ui::test::click(subject, mid);
      ASSERT_EQ(form->activeControl(), doomed);
      ui::test::key(dynamic_cast<ui::WinControl&>(subject), 'X');
      break;
    case Gone::DefaultButton:
      // The user comes to the button from the edit before it by Tab.
      ui::test::click(*second, ui::test::centre(*second));
      ui::test::key(*second, ui::VK_TAB);
      ASSERT_EQ(form->activeControl(), doomed) << "Tab did not reach the button";
      ui::test::key(dynamic_cast<ui::WinControl&>(subject), ui::VK_RETURN);
      break;
    case Gone::Hovered:
      ui::test::moveMouse(subject, mid);
      // The hint's pause runs out after the control went.
      ui::test::pump(ui::Application::instance().hintPause() + 100);
      break;
    case Gone::Captured:
      ui::test::press(subject, mid);
      ui::test::moveMouse(subject, {mid.x + 2, mid.y}, ui::ssLeft);
      ASSERT_TRUE(freed) << "the move while pressed did not reach the button";
      ui::test::release(*form, {mid.x + 22, mid.y + 20});
      break;
  }
  ASSERT_TRUE(freed);
  ui::test::pump(60);
  EXPECT_NE(static_cast<const void*>(form->activeControl()), freedAddress);
  EXPECT_NE(static_cast<const void*>(ui::Control::mouseCapture()), freedAddress);

  // Away to another window, then back by a click on the form's other edit.
  std::unique_ptr<TKalvForm> other(new TKalvForm(nullptr));
  other->setBounds(560, 100, 300, 200);
  ui::Edit* there = edit(other.get(), 20, 20);
  other->show();
  ui::test::pump();
  ui::test::click(*there, ui::test::centre(*there));
  ui::test::pump(5);
  ASSERT_TRUE(other->active());
  ui::test::click(*first, ui::test::centre(*first));
  ui::test::pump(5);
  EXPECT_TRUE(form->active());
  EXPECT_EQ(form->activeControl(), first);
  ui::test::typeText(*first, "ok");
  EXPECT_EQ(first->text(), "ok");
  // The form's keys go on: Tab leads to the other edit.
  ui::test::key(*first, ui::VK_TAB);
  EXPECT_EQ(form->activeControl(), second);
}

const StayCase kStayCases[] = {
    {"FocusedEdit", Gone::FocusedEdit},
    {"DefaultButton", Gone::DefaultButton},
    {"Hovered", Gone::Hovered},
    {"Captured", Gone::Captured},
};
INSTANTIATE_TEST_SUITE_P(Controls, FreedWhileItsFormStays, ::testing::ValuesIn(kStayCases),
                         [](const ::testing::TestParamInfo<StayCase>& i) { return std::string(i.param.name); });

}  // namespace

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = InstallGridForms;
  return RunFrameworkTests(argc, argv, parts);
}
