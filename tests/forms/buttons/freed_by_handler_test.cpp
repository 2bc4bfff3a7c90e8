// A window whose own button deletes it (a Close button whose handler frees the form): the click ends there, the
// program goes on. Run address-sanitized or under valgrind, a touch of the freed button or form is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "framework_main.h"

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "grid/KalvDBGrids.h"
#include "grid/SelCol.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

enum class Way { Click, Return };

struct FreeCase {
  const char* name;
  // Puts the button on the form (and what it stands on) and returns it, the OnClick handler set.
  std::function<ui::Control*(ui::Form*, const pf::rtl::NotifyEvent&)> make;
  Way way;
};
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

template <class B>
ui::Control* Put(ui::WinControl* parent, ui::Form* form, const pf::rtl::NotifyEvent& onClick) {
  auto* b = new B(form);
  b->setParent(parent);
  b->setBounds(20, 20, 120, 36);
  b->setCaption("Inchide");
  b->onClick = onClick;
  return b;
}

ui::Control* PutSpeed(ui::Form* form, const pf::rtl::NotifyEvent& onClick) {
  auto* b = new TKalvNiceSpeedButton(form);
  b->setParent(form);
  b->setBounds(20, 20, 60, 36);
  b->onClick = onClick;
  return b;
}

ui::Control* PutOnToolbar(ui::Form* form, const pf::rtl::NotifyEvent& onClick) {
  auto* bar = new TKalvToolbar(form);
  bar->setParent(form);
  bar->setBounds(0, 0, 300, 80);
  return Put<TKalvButton>(bar, form, onClick);
}

// The nice button that disables its form while its click runs.
ui::Control* PutDisabling(ui::Form* form, const pf::rtl::NotifyEvent& onClick) {
  auto* b = static_cast<TKalvNiceButton*>(Put<TKalvNiceButton>(form, form, onClick));
  b->SetAutoDisableParent();
  return b;
}

bool Listed(const ui::Form* f) {
  const auto forms = ui::screen().forms();
  return std::find(forms.begin(), forms.end(), f) != forms.end();
}

class FreedByItsButton : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreedByItsButton, TheProgramGoesOn) {
  const FreeCase& c = GetParam();
  auto* form = new TKalvForm(nullptr);
  form->setBounds(100, 100, 400, 240);
  bool freed = false;
  ui::Control* button = c.make(form, [&](pf::rtl::Component*) {
    delete form;
    freed = true;
  });
  form->show();
  ui::test::pump();
  if (c.way == Way::Click) {
    ui::test::click(*button, ui::test::centre(*button));
  } else {
    auto* w = dynamic_cast<ui::WinControl*>(button);
    ASSERT_NE(w, nullptr);
    w->setFocus();
    ui::test::key(*w, ui::VK_RETURN);
  }
  ASSERT_TRUE(freed);
  EXPECT_FALSE(Listed(form));
  // The button's pressed look is released by a timer: the loop runs past it.
  ui::test::pump(60);

  // The program still answers: another window's button clicks as before.
  std::unique_ptr<TKalvForm> next(new TKalvForm(nullptr));
  next->setBounds(100, 100, 400, 240);
  int clicks = 0;
  ui::Control* other = Put<TKalvNiceButton>(next.get(), next.get(), [&](pf::rtl::Component*) { ++clicks; });
  next->show();
  ui::test::pump();
  ui::test::click(*other, ui::test::centre(*other));
  ui::test::pump(60);
  EXPECT_EQ(clicks, 1);
}

const FreeCase kCases[] = {
    {"NiceByClick", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvNiceButton>(f, f, e); }, Way::Click},
    {"NiceByReturn", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvNiceButton>(f, f, e); }, Way::Return},
    {"NiceDisablingItsFormByClick", PutDisabling, Way::Click},
    {"NiceDisablingItsFormByReturn", PutDisabling, Way::Return},
    {"TouchByClick", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvTouchButton>(f, f, e); }, Way::Click},
    {"GlassByReturn", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvGlassButton>(f, f, e); },
     Way::Return},
    {"PlainByClick", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvButton>(f, f, e); }, Way::Click},
    {"PlainByReturn", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvButton>(f, f, e); }, Way::Return},
    {"PlainOnAToolbarByClick", PutOnToolbar, Way::Click},
    {"PlainOnAToolbarByReturn", PutOnToolbar, Way::Return},
    {"SpeedByClick", PutSpeed, Way::Click},
    {"DataAwareNiceByClick", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvDBNiceButton>(f, f, e); },
     Way::Click},
    {"DataAwareNiceByReturn", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvDBNiceButton>(f, f, e); },
     Way::Return},
    {"DataAwarePlainByClick", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvDBButton>(f, f, e); },
     Way::Click},
    {"DataAwarePlainByReturn", [](ui::Form* f, const pf::rtl::NotifyEvent& e) { return Put<TKalvDBButton>(f, f, e); },
     Way::Return},
};

INSTANTIATE_TEST_SUITE_P(Buttons, FreedByItsButton, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FreeCase>& i) { return std::string(i.param.name); });

}  // namespace

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = InstallGridForms;
  return RunFrameworkTests(argc, argv, parts);
}
