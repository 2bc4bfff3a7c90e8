// Combo boxes, list boxes and radio groups.
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace pf::ui;

namespace {
// Gives each test its own borderless form at the origin, so that positions inside the form aren't
// shifted by a frame.
struct ListForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  void SetUp() override {
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 300, 300);
  }
  template <class T>
  T* make(int x, int y, int w, int h) {
    // The form is both owner and parent, so the tests hold plain pointers that are good until
    // TearDown.
    auto* c = new T(form.get());
    c->setParent(form.get());
    c->setBounds(x, y, w, h);
    return c;
  }
  void TearDown() override {
    // Pumped after the form is gone, so that messages still waiting are handled before the next
    // test starts.
    form.reset();
    test::pump();
  }
};
}  // namespace

TEST_F(ListForm, ComboItemsCarryObjectsAndItemIndexFollowsText) {
  auto* cb = make<ComboBox>(10, 10, 150, 23);
  int a = 1, b = 2;
  // The address of a local serves as the item's object; the test compares the pointer only.
  cb->items().addObject("Oracle", &a);
  cb->items().addObject("PostgreSQL", &b);
  cb->setItemIndex(1);
  EXPECT_EQ(cb->text(), "PostgreSQL");
  EXPECT_EQ(cb->items().objects(cb->itemIndex()), &b);
  // Setting the text looks for a matching item: "Oracle" selects index 0, while a text that isn't
  // in the list gives -1 and still stays in the edit part.
  cb->setText("Oracle");
  EXPECT_EQ(cb->itemIndex(), 0);
  cb->setText("something typed");
  EXPECT_EQ(cb->itemIndex(), -1);
  EXPECT_EQ(cb->text(), "something typed");
}

TEST_F(ListForm, DropDownListShowsOnlyItems) {
  auto* cb = make<ComboBox>(10, 10, 150, 23);
  cb->setStyle(csDropDownList);
  cb->items().add("one");
  cb->items().add("two");
  // This style has no free text, so a string outside the list leaves no choice and an empty text.
  cb->setText("three");
  EXPECT_EQ(cb->itemIndex(), -1);
  EXPECT_EQ(cb->text(), "");
  cb->setText("two");
  EXPECT_EQ(cb->itemIndex(), 1);
  cb->items().insert(0, "zero");  // the chosen item keeps its place in the native list
  EXPECT_EQ(cb->items().count(), 3);
}

TEST_F(ListForm, TypingInAComboRaisesChange) {
  auto* cb = make<ComboBox>(10, 10, 150, 23);
  form->show();
  cb->setFocus();
  int changes = 0;
  cb->onChange = [&](pf::rtl::Component*) { ++changes; };
  // Each typed character raises its own change, so "ab" counts two.
  test::typeText(*cb, "ab");
  EXPECT_EQ(cb->text(), "ab");
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(cb->buttonRect().isEmpty());
  EXPECT_LT(cb->editRect().right, cb->buttonRect().right);
}

TEST_F(ListForm, ListBoxItemAtPosAndOwnerDraw) {
  auto* lb = make<ListBox>(10, 10, 120, 100);
  lb->setStyle(lbOwnerDrawFixed);
  lb->setItemHeight(20);
  for (const char* s : {"a", "b", "c"}) lb->items().add(s);
  // Rows are 20 high below a border of 1: y = 26 gives (26 - 1) / 20 = row 1. At y = 66 the result
  // is 3, past the last row, which becomes -1 when an existing item is asked for and the item
  // count otherwise.
  EXPECT_EQ(lb->itemAtPos({5, 1 + 25}, true), 1);
  EXPECT_EQ(lb->itemAtPos({5, 1 + 65}, true), -1);
  EXPECT_EQ(lb->itemAtPos({5, 1 + 65}, false), 3);
  lb->setItemIndex(2);
  std::vector<std::pair<int, OwnerDrawState>> drawn;
  // Records each row's index and state, then fills the row so the bitmap shows that the handler's
  // drawing arrives.
  lb->onDrawItem = [&](pf::rtl::Component*, int i, Rect r, OwnerDrawState st) {
    drawn.push_back({i, st});
    lb->canvas().brush().setColor(pf::rtl::clRed);
    lb->canvas().fillRect(r);
  };
  auto bmp = test::renderToBitmap(*lb);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_FALSE(drawn[0].second & odSelected);
  EXPECT_TRUE(drawn[2].second & odSelected);
  // The third row covers y = 41 to 60, so this pixel lies in it.
  EXPECT_EQ(test::pixel(*bmp, 10, 50), pf::rtl::clRed);
}

TEST_F(ListForm, ListBoxClickSelectsAndArrowsMove) {
  auto* lb = make<ListBox>(10, 10, 120, 100);
  for (const char* s : {"a", "b", "c"}) lb->items().add(s);
  form->show();
  int clicks = 0;
  lb->onClick = [&](pf::rtl::Component*) { ++clicks; };
  int h = lb->itemHeight();
  // Skips the border and one whole row, landing two pixels into the second item.
  test::click(*lb, {10, 1 + h + 2});
  EXPECT_EQ(lb->itemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  test::key(*lb, VK_DOWN);
  EXPECT_EQ(lb->itemIndex(), 2);
  lb->items().move(2, 0);
  EXPECT_EQ(lb->items()[0], "c");
}

// In a multi-select list only Ctrl and Shift add to the marks: a plain click or arrow leaves one item marked.
TEST_F(ListForm, MultiSelectListKeepsOtherMarksOnlyWithCtrlOrShift) {
  auto* lb = make<ListBox>(10, 10, 120, 100);
  for (const char* s : {"a", "b", "c", "d"}) lb->items().add(s);
  lb->setMultiSelect(true);
  form->show();
  const int h = lb->itemHeight();
  // Gives a point two pixels into row i, below the border of 1.
  auto at = [h](int i) { return pf::rtl::Point{10, 1 + i * h + 2}; };
  // Writes the marks as one string, with the item's letter where it is marked and a dash where it
  // isn't, so "a-c-" means the first and third.
  auto marks = [lb] {
    std::string m;
    for (int i = 0; i < lb->items().count(); ++i) m += lb->selected(i) ? lb->items()[i] : "-";
    return m;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* marks;
    int current;
  };
  // The order matters, as each step starts from the marks and current item the last one left.
  // Ctrl+click makes a current, so Down goes to b and drops the rest; the two Shift steps stretch
  // the marks from b to c and then to d; Up moves from d to c alone.
  const Step steps[] = {
      {"click a", [&] { test::click(*lb, at(0)); }, "a---", 0},
      {"click c", [&] { test::click(*lb, at(2)); }, "--c-", 2},
      {"Ctrl+click a", [&] { test::click(*lb, at(0), mbLeft, ssCtrl); }, "a-c-", 0},
      {"Down", [&] { test::key(*lb, VK_DOWN); }, "-b--", 1},
      {"Shift+Down", [&] { test::key(*lb, VK_DOWN, ssShift); }, "-bc-", 2},
      {"Shift+click d", [&] { test::click(*lb, at(3), mbLeft, ssShift); }, "-bcd", 3},
      {"Up", [&] { test::key(*lb, VK_UP); }, "--c-", 2},
  };
  for (const Step& s : steps) {
    s.act();
    test::pump();
    EXPECT_EQ(marks(), s.marks) << s.what;
    EXPECT_EQ(lb->itemIndex(), s.current) << s.what;
  }
}

TEST_F(ListForm, RadioGroupItemIndexAndRefusedChange) {
  class Locked : public RadioGroup {
  public:
    using RadioGroup::RadioGroup;
    bool locked = false;

  protected:
    // The group asks this before a click may change the choice, so the flag can refuse clicks
    // halfway through the test.
    bool canModify() override { return !locked; }
  };
  auto* rg = make<Locked>(10, 10, 200, 100);
  rg->setCaption("Server");
  rg->items().add("Oracle");
  rg->items().add("PostgreSQL");
  rg->setItemIndex(0);
  ASSERT_EQ(rg->buttonCount(), 2);
  EXPECT_TRUE(rg->buttons(0)->checked());
  int clicks = 0;
  rg->onClick = [&](pf::rtl::Component*) { ++clicks; };
  form->show();
  rg->buttons(1)->click();
  EXPECT_EQ(rg->itemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  rg->locked = true;
  // The refused click has to leave no trace: the old button is still the checked one, the index
  // stays 1 and onClick isn't raised again.
  rg->buttons(0)->click();
  EXPECT_EQ(rg->itemIndex(), 1);
  EXPECT_TRUE(rg->buttons(1)->checked());
  EXPECT_FALSE(rg->buttons(0)->checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ListForm, LongListScrollsWithItsBarAndTheWheel) {
  auto* lb = make<ListBox>(10, 10, 150, 200);
  for (int i = 0; i < 60; ++i) lb->items().add("Item " + std::to_string(i));
  // The form isn't shown in this test, so asking for the handle is what brings the native list and
  // its scroll bar into being.
  lb->handle();
  EXPECT_TRUE(lb->scrollBarVisible(SB_VERT));
  // The 2 is one pixel of border on each side.
  EXPECT_EQ(lb->clientWidth(), 150 - 2 - lb->systemMetric(SM_CXVSCROLL));
  ScrollInfo si;
  lb->getScrollInfo(SB_VERT, si);
  // The bar counts items, not pixels: 60 items run from 0 to 59, and a page is the number of
  // visible rows.
  EXPECT_EQ(si.max, 59);
  EXPECT_EQ(si.page, static_cast<unsigned>(lb->visibleCount()));
  lb->perform(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(lb->topIndex(), 1);
  lb->perform(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(lb->topIndex(), 1 + lb->visibleCount());
  // WM_VSCROLL carries the action in the low word and the thumb position in the high word, hence
  // the shift by 16.
  lb->perform(WM_VSCROLL, SB_THUMBPOSITION | (20 << 16));
  EXPECT_EQ(lb->topIndex(), 20);
  EXPECT_EQ(lb->scrollPos(SB_VERT), 20);
  // A delta of -120 is one wheel notch towards the user and moves three rows, from 20 to 23.
  lb->mouseWheel(0, -120, {20, 20});
  EXPECT_EQ(lb->topIndex(), 23);
  lb->perform(WM_VSCROLL, SB_BOTTOM);
  // The last page stays full, so the top row stops at 60 less the visible rows.
  EXPECT_EQ(lb->topIndex(), 60 - lb->visibleCount());
  // A short list shows no bar.
  auto* small = make<ListBox>(170, 10, 100, 200);
  small->items().add("one");
  small->handle();
  EXPECT_FALSE(small->scrollBarVisible(SB_VERT));
}
