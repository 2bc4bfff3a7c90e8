// Buttons, check boxes and radio buttons: the behaviours forms rely on.
#include <pf/ui/extctrls.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clRed;
using pf::rtl::clYellow;

namespace {

struct DialogForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  Edit* edit = new Edit(form.get());
  Button* ok = new Button(form.get());
  Button* cancel = new Button(form.get());
  int okClicks = 0, cancelClicks = 0;
  int resultSeenInHandler = -1;

  void SetUp() override {
    form->setBounds(50, 50, 300, 150);
    for (Control* c : std::vector<Control*>{edit, ok, cancel}) c->setParent(form.get());
    edit->setBounds(10, 10, 200, 21);
    ok->setBounds(10, 50, 75, 25);
    ok->setCaption("&OK");
    ok->setDefault(true);
    ok->setModalResult(mrOk);
    cancel->setBounds(100, 50, 75, 25);
    cancel->setCaption("Cancel");
    cancel->setCancel(true);
    cancel->setModalResult(mrCancel);
    ok->onClick = [this](pf::rtl::Component*) {
      ++okClicks;
      resultSeenInHandler = form->modalResult();
    };
    cancel->onClick = [this](pf::rtl::Component*) { ++cancelClicks; };
    form->show();
    test::pump();
    edit->setFocus();
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
};

}  // namespace

TEST_F(DialogForm, EnterInAnEditClicksTheDefaultButtonWhoseResultIsSetBeforeItsHandler) {
  test::key(*edit, VK_RETURN);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(cancelClicks, 0);
  EXPECT_EQ(resultSeenInHandler, mrOk);
  EXPECT_EQ(form->modalResult(), mrOk);
}

TEST_F(DialogForm, EscapeClicksTheCancelButton) {
  test::key(*edit, VK_ESCAPE);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(okClicks, 0);
  EXPECT_EQ(form->modalResult(), mrCancel);
}

TEST_F(DialogForm, EnterClicksTheFocusedButtonRatherThanTheDefaultOne) {
  cancel->setFocus();
  test::key(*cancel, VK_RETURN);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(okClicks, 0);
}

TEST_F(DialogForm, SpaceClicksTheFocusedButtonOnRelease) {
  ok->setFocus();
  test::key(*ok, VK_SPACE);
  EXPECT_EQ(okClicks, 0);
  test::keyUp(*ok, VK_SPACE);
  EXPECT_EQ(okClicks, 1);
}

TEST_F(DialogForm, HandlerMayKeepTheFormOpenByResettingTheResult) {
  ok->onClick = [this](pf::rtl::Component*) { form->setModalResult(mrNone); };
  test::key(*edit, VK_RETURN);
  EXPECT_EQ(form->modalResult(), mrNone);
}

TEST_F(DialogForm, ModalLoopEndsWithTheButtonsResult) {
  form->hide();
  test::onNextModal([this](Form&) { test::key(*edit, VK_RETURN); });
  EXPECT_EQ(form->showModal(), mrOk);
}

TEST_F(DialogForm, AltAcceleratorClicksTheButton) {
  test::key(*edit, 'O', ssAlt);
  EXPECT_EQ(okClicks, 1);
}

namespace {
// A button whose face is a circle-free band: presses on its left 10 pixels fall outside the face.
class FaceButton : public Button {
public:
  using Button::Button;
  std::vector<ButtonDrawState> drawn;

protected:
  void wndProc(Message& m) override {
    if (m.msg == WM_NCHITTEST) {
      Point p = screenToClient({getXLParam(m.lParam), getYLParam(m.lParam)});
      m.result = p.x < 10 ? HTNOWHERE : HTCLIENT;
      return;
    }
    Button::wndProc(m);
  }
  void drawItem(Canvas& c, const Rect& r, const ButtonDrawState& s) override {
    drawn.push_back(s);
    c.brush().setColor(clRed);
    c.fillRect(r);
  }
};
}  // namespace

TEST_F(DialogForm, PressOutsideTheFaceIsIgnored) {
  auto* b = new FaceButton(form.get());
  b->setParent(form.get());
  b->setBounds(200, 50, 80, 25);
  int clicks = 0;
  b->onClick = [&](pf::rtl::Component*) { ++clicks; };
  test::click(*b, {5, 12});
  EXPECT_EQ(clicks, 0);
  test::click(*b, {40, 12});
  EXPECT_EQ(clicks, 1);
}

TEST_F(DialogForm, OwnerDrawGetsPressedFocusDefaultAndDisabledStates) {
  auto* b = new FaceButton(form.get());
  b->setParent(form.get());
  b->setBounds(200, 50, 80, 25);
  b->setOwnerDraw(true);
  b->setDefault(true);
  auto draw = [&] {
    b->drawn.clear();
    test::renderToBitmap(*b);
    EXPECT_FALSE(b->drawn.empty());
    return b->drawn.empty() ? ButtonDrawState{} : b->drawn.back();
  };
  ButtonDrawState s = draw();
  EXPECT_TRUE(s.isDefault);  // the focus is in the edit, so the default button is the active one
  EXPECT_FALSE(s.focus);
  EXPECT_FALSE(s.selected);
  test::press(*b, {40, 12});
  s = draw();
  EXPECT_TRUE(s.selected);
  EXPECT_TRUE(s.focus);
  test::release(*b, {40, 12});
  ok->setFocus();
  s = draw();
  EXPECT_FALSE(s.isDefault);  // another button has the focus
  b->setEnabled(false);
  EXPECT_TRUE(draw().disabled);
}

// ---- check box -----------------------------------------------------------------------------------

struct CycleCase {
  bool allowGrayed;
  CheckBoxState from, to;
};

class CheckBoxCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CheckBoxCycle, ClickMovesToTheNextState) {
  const CycleCase& c = GetParam();
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* cb = new CheckBox(f.get());
  cb->setParent(f.get());
  cb->setAllowGrayed(c.allowGrayed);
  cb->setState(c.from);
  int clicks = 0;
  cb->onClick = [&](pf::rtl::Component*) { ++clicks; };
  f->show();
  test::click(*cb, {5, 8});
  EXPECT_EQ(cb->state(), c.to);
  EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(States, CheckBoxCycle,
                         ::testing::Values(CycleCase{true, cbUnchecked, cbGrayed}, CycleCase{true, cbGrayed, cbChecked},
                                           CycleCase{true, cbChecked, cbUnchecked},
                                           CycleCase{false, cbUnchecked, cbChecked},
                                           CycleCase{false, cbChecked, cbUnchecked},
                                           CycleCase{false, cbGrayed, cbChecked}));

TEST(CheckBox, StateSetFromCodeRaisesClickOnlyWhenItChanges) {
  CheckBox cb(nullptr);
  int clicks = 0;
  cb.onClick = [&](pf::rtl::Component*) { ++clicks; };
  cb.setChecked(true);
  cb.setChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(cb.checked());
}

TEST(CheckBox, SpaceTogglesTheFocusedBox) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* cb = new CheckBox(f.get());
  cb->setParent(f.get());
  f->show();
  cb->setFocus();
  test::key(*cb, VK_SPACE);
  test::keyUp(*cb, VK_SPACE);
  EXPECT_TRUE(cb->checked());
}

TEST(RadioButton, CheckingOneUnchecksItsSiblingsOnlyAndArrowsMoveTheCheck) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 300, 200);
  auto* edit = new Edit(f.get());
  auto* a = new RadioButton(f.get());
  auto* b = new RadioButton(f.get());
  auto* c = new RadioButton(f.get());
  auto* panel = new Panel(f.get());
  auto* inPanel = new RadioButton(f.get());
  edit->setParent(f.get());
  edit->setBounds(150, 0, 100, 21);
  a->setParent(f.get());
  b->setParent(f.get());
  b->setTop(20);
  c->setParent(f.get());
  c->setTop(40);
  panel->setParent(f.get());
  panel->setBounds(0, 100, 200, 50);
  inPanel->setParent(panel);
  inPanel->setChecked(true);
  f->show();
  // None of the three checked: Tab enters at the first, choosing nothing.
  edit->setFocus();
  test::key(*edit, VK_TAB);
  EXPECT_TRUE(a->focused());
  EXPECT_FALSE(a->checked() || b->checked() || c->checked());
  a->setChecked(true);
  b->setChecked(true);
  EXPECT_FALSE(a->checked());
  EXPECT_TRUE(b->checked());
  EXPECT_TRUE(inPanel->checked());
  // Down and Right move on, Up and Left back, round the set; the focus goes with the check.
  b->setFocus();
  struct Step {
    int vk;
    RadioButton* to;
  } steps[] = {{VK_UP, a}, {VK_UP, c}, {VK_DOWN, a}, {VK_RIGHT, b}, {VK_LEFT, a}};
  for (const Step& st : steps) {
    auto* focus = dynamic_cast<RadioButton*>(screen().activeControl());
    ASSERT_NE(focus, nullptr);
    test::key(*focus, st.vk);
    EXPECT_TRUE(st.to->checked()) << st.vk;
    EXPECT_TRUE(st.to->focused()) << st.vk;
    EXPECT_EQ(int(a->checked()) + int(b->checked()) + int(c->checked()), 1) << st.vk;
  }
  EXPECT_TRUE(inPanel->checked());
  // Shift+Tab from the next set comes back at the checked one.
  inPanel->setFocus();
  test::key(*inPanel, VK_TAB, ssShift);
  EXPECT_TRUE(a->focused());
}

namespace {
class StyleButton : public Button {
public:
  using Button::Button;
  std::vector<bool> styles;

protected:
  void setButtonStyle(bool isDefault) override {
    styles.push_back(isDefault);
    Button::setButtonStyle(isDefault);
  }
};
}  // namespace

TEST(Button, DefaultRoleMovesWithTheFocusBetweenButtons) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 300, 100);
  auto* e = new Edit(f.get());
  auto* def = new StyleButton(f.get());
  auto* other = new StyleButton(f.get());
  for (WinControl* c : std::vector<WinControl*>{e, def, other}) c->setParent(f.get());
  def->setLeft(130);
  other->setLeft(210);
  def->setDefault(true);
  f->show();
  e->setFocus();
  other->setFocus();
  e->setFocus();
  EXPECT_EQ(def->styles, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(other->styles, (std::vector<bool>{true, false}));
}
