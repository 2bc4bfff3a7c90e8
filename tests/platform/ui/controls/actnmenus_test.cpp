// The action-band menu bar: drop-downs opened by the pointer and the keys, sub-menus, the chosen action run after
// every drop-down closed, disabled items refused.
#include <gtest/gtest.h>

#include <memory>

#include "pf/ui/actnmenus.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"

using namespace pf::ui;
using pf::rtl::Point;

namespace {

struct MenuForm {
  std::unique_ptr<Form> f{Form::createNew(nullptr)};
  ActionManager* am;
  ActionMainMenuBar* bar;
  Action *nou, *pdf, *closeAct, *copy;
  std::vector<std::string> ran;
  MenuForm() {
    f->setBorderStyle(bsNone);
    f->setBounds(0, 0, 500, 300);
    am = new ActionManager(f.get());
    auto mk = [&](const char* cap) {
      auto* a = new Action(f.get());
      a->setCaption(cap);
      a->onExecute = [this, a](pf::rtl::Component*) {
        // Every drop-down has closed before the action runs.
        ran.push_back(a->caption() + (bar->popups().empty() ? "" : " (menu open)"));
      };
      return a;
    };
    nou = mk("Nou");
    pdf = mk("PDF");
    closeAct = mk("Inchide");
    closeAct->setEnabled(false);
    copy = mk("Copiaza");
    auto& b = am->addActionBar();
    auto* file = b.add("&Fisier");
    file->add("&Nou", nou);
    file->add("-");
    auto* exp = file->add("&Export");
    exp->add("PDF", pdf);
    file->add("Inchide", closeAct);
    b.add("&Editare")->add("&Copiaza", copy);
    bar = new ActionMainMenuBar(f.get());
    bar->setParent(f.get());
    bar->setActionManager(am, 0);
    f->show();
  }
  Point buttonCentre(int i) { return bar->buttons(i)->boundsRect().center(); }
  Point itemCentre(int popup, int item) {
    auto* p = bar->popups()[static_cast<std::size_t>(popup)];
    return bar->screenToClient(p->clientToScreen(p->items(item)->boundsRect().center()));
  }
};

}  // namespace

TEST(ActionMainMenuBar, PointerOpensTracksAndChooses) {
  MenuForm m;
  ASSERT_EQ(m.bar->buttonCount(), 2);
  test::press(*m.bar, m.buttonCentre(0));
  test::release(*m.bar, m.buttonCentre(0));
  ASSERT_EQ(m.bar->openButton(), 0);
  ASSERT_EQ(m.bar->popups().size(), 1u);
  EXPECT_EQ(m.bar->popups()[0]->itemCount(), 4);
  // Moving to the other button switches the drop-down.
  m.bar->mouseMove(0, m.buttonCentre(1).x, m.buttonCentre(1).y);
  EXPECT_EQ(m.bar->openButton(), 1);
  m.bar->mouseMove(0, m.buttonCentre(0).x, m.buttonCentre(0).y);
  EXPECT_EQ(m.bar->openButton(), 0);
  // Over "Export" its sub-menu opens.
  Point e = m.itemCentre(0, 2);
  m.bar->mouseMove(0, e.x, e.y);
  ASSERT_EQ(m.bar->popups().size(), 2u);
  // A disabled item runs nothing and keeps the menus.
  Point d = m.itemCentre(0, 3);
  m.bar->mouseMove(0, d.x, d.y);
  EXPECT_EQ(m.bar->popups().size(), 1u);
  m.bar->mouseUp(mbLeft, 0, d.x, d.y);
  EXPECT_TRUE(m.ran.empty());
  Point n = m.itemCentre(0, 0);
  m.bar->mouseMove(0, n.x, n.y);
  m.bar->mouseUp(mbLeft, 0, n.x, n.y);
  EXPECT_EQ(m.ran, std::vector<std::string>{"Nou"});
  EXPECT_EQ(m.bar->openButton(), -1);
  EXPECT_TRUE(m.bar->popups().empty());
}

TEST(ActionMainMenuBar, KeysOpenMoveAndRun) {
  MenuForm m;
  // The keys are the shown form's: it has no control to take the focus.
  m.f->show();
  m.f->setFocus();
  test::key(*m.f, 'F', ssAlt);
  ASSERT_EQ(m.bar->openButton(), 0);
  EXPECT_EQ(m.bar->popups()[0]->selectedIndex(), 0);
  m.bar->handleKey(VK_DOWN, 0);  // over the separator
  EXPECT_EQ(m.bar->popups()[0]->selectedIndex(), 2);
  m.bar->handleKey(VK_RIGHT, 0);
  ASSERT_EQ(m.bar->popups().size(), 2u);
  m.bar->handleKey(VK_ESCAPE, 0);
  EXPECT_EQ(m.bar->popups().size(), 1u);
  m.bar->handleKey(VK_RETURN, 0);
  m.bar->handleKey(VK_RETURN, 0);
  EXPECT_EQ(m.ran, std::vector<std::string>{"PDF"});
  // Alt alone selects the first button; Right, Down and the accelerator choose Copiaza.
  test::key(*m.f, VK_MENU);
  test::keyUp(*m.f, VK_MENU);
  EXPECT_EQ(m.bar->keyboardButton(), 0);
  m.bar->handleKey(VK_RIGHT, 0);
  m.bar->handleKey(VK_DOWN, 0);
  EXPECT_EQ(m.bar->openButton(), 1);
  m.bar->handleKey('C', 0);
  EXPECT_EQ((std::vector<std::string>{"PDF", "Copiaza"}), m.ran);
  EXPECT_FALSE(m.bar->inMenuLoop());
  EXPECT_EQ(accelOf("A&&B&c"), 'C');
}
