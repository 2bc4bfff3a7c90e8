// Every reference a control or component keeps to another component it does not own is watched: the target freed
// while its holder lives, the holder used afterwards by the user's clicks and keys neither crashes nor reaches the
// freed target, and the reference reads null.
#include <pf/db/datasource.h>
#include <pf/db/field.h>
#include <pf/db/memtable.h>
#include <pf/ui/actnmenus.h>
#include <pf/ui/comctrls.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/dbgrids.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/imaging.h>
#include <pf/ui/menus.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace pf::ui;
namespace db = pf::db;

namespace {

// Frees an object that a living control or component still refers to, then goes on using the
// holder. The first test is a table of cases: each builds its holder and target on fresh forms and
// returns three closures, which one loop runs in the order free, check, use, check again. Popup
// menus go through a replaceable tracker shared by the whole class, so the loop puts the default
// one back after each case. The second test does the same by hand for data controls, freeing the
// dataset first and the data source after it.
struct Holder {
  std::function<void()> freeTarget;  // frees what the holder refers to
  std::function<void()> use;         // the user's clicks and keys on the holder
  std::function<bool()> cleared;     // the holder's reference reads null
};

// make only sets the scene. Its locals are gone when the loop runs the closures, so these capture
// the component pointers by value. The second form is there for targets that must not belong to
// the holder's form.
struct Case {
  const char* name;
  std::function<Holder(Form& form, Form& other)> make;
};

// A panel on the form whose right click pops the menu.
Panel* panelWithMenu(Form& f, PopupMenu* pm) {
  auto* p = new Panel(&f);
  p->setParent(&f);
  p->setBounds(10, 10, 100, 60);
  p->setPopupMenu(pm);
  return p;
}

// The caller owns the list, not a form, so a case can free it while the form lives. The bitmap is
// 16 wide, room for two 8-pixel images side by side.
std::unique_ptr<ImageList> someImages() {
  auto l = std::make_unique<ImageList>(8, 8);
  Bitmap b(16, 8);
  b.canvas().brush().setColor(0x0000FF);
  b.canvas().fillRect({0, 0, 16, 8});
  l->add(b);
  return l;
}

}  // namespace

TEST(WatchedReferences, FreeingTheTargetLeavesTheHolderUsableAndItsReferenceNull) {
  int popups = 0;
  // Stands in for the real menu loop, so a right click returns at once without waiting for a user.
  // Null means that no item was chosen.
  PopupMenu::setTracker([&](PopupMenu&, Point) {
    ++popups;
    return nullptr;
  });
  // Declared outside the cases because their closures capture it by reference and reset it after
  // make has returned.
  std::shared_ptr<ImageList> images;  // an image list the case frees itself
  const Case cases[] = {
      {"a control's popup menu of its own form",
       [&](Form& f, Form&) {
         auto* pm = new PopupMenu(&f);
         auto* p = panelWithMenu(f, pm);
         return Holder{[pm] { delete pm; }, [p] { test::click(*p, {20, 20}, mbRight); },
                       [p] { return p->popupMenu() == nullptr; }};
       }},
      {"a control's popup menu of another form, freed first",
       [&](Form& f, Form& other) {
         auto* pm = new PopupMenu(&other);
         auto* p = panelWithMenu(f, pm);
         // The menu belongs to the other form, so destroying that form's components frees it while
         // the panel lives on.
         return Holder{[&other] { other.destroyComponents(); }, [p] { test::click(*p, {20, 20}, mbRight); },
                       [p] { return p->popupMenu() == nullptr; }};
       }},
      {"a popup menu's control it popped up for",
       [&](Form& f, Form&) {
         auto* pm = new PopupMenu(&f);
         auto* p = panelWithMenu(f, pm);
         // This first popup makes the menu remember the panel. As the panel is then freed, the
         // later popup is called on the menu itself with plain coordinates.
         test::click(*p, {20, 20}, mbRight);
         return Holder{[p] { delete p; }, [pm] { pm->popup(5, 5); },
                       [pm] { return pm->popupComponent() == nullptr; }};
       }},
      {"a menu item's action",
       [&](Form& f, Form&) {
         auto* pm = new PopupMenu(&f);
         auto* item = new MenuItem(&f);
         auto* a = new Action(&f);
         a->setCaption("Deschide");
         item->setAction(a);
         pm->items().add(item);
         auto* p = panelWithMenu(f, pm);
         // Returns the item as though the user had picked it, so that the right click goes on to
         // run an item whose action is gone. The loop replaces this tracker after the case, before
         // the item pointer could be used for another form.
         PopupMenu::setTracker([item, &popups](PopupMenu&, Point) {
           ++popups;
           return item;
         });
         return Holder{[a] { delete a; }, [p] { test::click(*p, {20, 20}, mbRight); },
                       [item] { return item->action() == nullptr; }};
       }},
      {"a label's focus control",
       [&](Form& f, Form&) {
         auto* l = new Label(&f);
         l->setParent(&f);
         l->setCaption("&Nume");
         auto* e = new Edit(&f);
         e->setParent(&f);
         e->setTop(30);
         auto* other = new Edit(&f);
         other->setParent(&f);
         other->setTop(60);
         l->setFocusControl(e);
         return Holder{[e] { delete e; },
                       [other] {
                         // The focus is on the other edit, so Alt+N, the accelerator in the
                         // label's caption, asks the label to hand the focus to a control that no
                         // longer exists.
                         other->setFocus();
                         test::key(*other, 'N', ssAlt);
                       },
                       [l] { return l->focusControl() == nullptr; }};
       }},
      {"a tree's image list",
       [&](Form& f, Form&) {
         images = someImages();
         auto* t = new TreeView(&f);
         t->setParent(&f);
         t->setBounds(10, 10, 150, 100);
         t->setImages(images.get());
         // The node uses image 0, so painting the tree has a reason to turn to the image list.
         t->items().add(nullptr, "Radacina")->setImageIndex(0);
         return Holder{[&] { images.reset(); },
                       [t] {
                         t->invalidate();
                         test::click(*t, {20, 8});
                         test::renderToBitmap(*t);
                       },
                       [t] { return t->images() == nullptr; }};
       }},
      {"a menu's, an action list's and an action manager's image list",
       [&](Form& f, Form&) {
         images = someImages();
         auto* pm = new PopupMenu(&f);
         auto* al = new ActionList(&f);
         auto* am = new ActionManager(&f);
         pm->setImages(images.get());
         al->setImages(images.get());
         am->setImages(images.get());
         auto* p = panelWithMenu(f, pm);
         // One list serves three holders, and the check passes only when all three read null.
         return Holder{[&] { images.reset(); }, [p] { test::click(*p, {20, 20}, mbRight); },
                       [pm, al, am] { return !pm->images() && !al->images() && !am->images(); }};
       }},
      {"an action bar item's action and the bar's action manager",
       [&](Form& f, Form&) {
         auto* am = new ActionManager(&f);
         auto* a = new Action(&f);
         a->setCaption("Nou");
         auto& bar = am->addActionBar();
         bar.add("", a);
         bar.add("&Fisier");
         auto* mb = new ActionMainMenuBar(&f);
         mb->setParent(&f);
         mb->setBounds(0, 0, 300, 22);
         mb->setActionManager(am, 0);
         // The action goes first, while the manager still has a bar item made from it, and then
         // the manager itself. The bar control must end up with no buttons, so both clicks land on
         // an empty bar.
         return Holder{[a, am] {
                         delete a;
                         delete am;
                       },
                       [mb] {
                         test::click(*mb, {10, 10});
                         test::click(*mb, {60, 10});
                       },
                       [mb] { return mb->actionManager() == nullptr && mb->buttonCount() == 0; }};
       }},
      {"a splitter's control under the drag",
       [&](Form& f, Form&) {
         auto* left = new Panel(&f);
         left->setParent(&f);
         left->setAlign(alLeft);
         left->setWidth(100);
         auto* split = new Splitter(&f);
         split->setParent(&f);
         split->setLeft(100);
         // The splitter starts at 100, at the panel's right edge, so x 101 is just inside it. The
         // button stays down while the panel is freed; the drag is finished only in the use step,
         // 50 pixels further right.
         test::press(f, {101, 50});
         return Holder{[left] { delete left; },
                       [&f] {
                         test::moveMouse(f, {151, 50});
                         test::release(f, {151, 50});
                       },
                       [split] { return split->findControl() == nullptr; }};
       }},
      {"a page control's active page",
       [&](Form& f, Form&) {
         auto* pc = new PageControl(&f);
         pc->setParent(&f);
         pc->setBounds(0, 0, 300, 200);
         auto* p1 = new TabSheet(&f);
         auto* p2 = new TabSheet(&f);
         p1->setCaption("Unu");
         p2->setCaption("Doi");
         p1->setPageControl(pc);
         p2->setPageControl(pc);
         pc->setActivePage(p1);
         return Holder{[p1] { delete p1; },
                       [pc] {
                         pc->setFocus();
                         test::key(*pc, VK_RIGHT);
                         // Both keys ask for a change of page starting from one that was freed.
                         // The check accepts no active page or the one that remains, since either
                         // means that the old pointer is gone.
                         test::key(*pc, VK_TAB, ssCtrl);
                       },
                       [pc, p2] { return pc->activePage() == nullptr || pc->activePage() == p2; }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Form> form(Form::createNew(nullptr));
    std::unique_ptr<Form> other(Form::createNew(nullptr));
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 400, 240);
    form->show();
    test::pump();
    // The form is already shown and pumped, so a case can send clicks while it is still being
    // built.
    Holder h = c.make(*form, *other);
    test::pump();
    h.freeTarget();
    test::pump();
    // Checked before use, so that the freeing itself must clear the reference, and again
    // afterwards, so that the clicks and keys must not bring it back.
    EXPECT_TRUE(h.cleared());
    popups = 0;
    h.use();
    test::pump();
    EXPECT_TRUE(h.cleared());
    form.reset();
    other.reset();
    test::pump();
    // Puts the counting tracker back, since a case may have installed one that holds a pointer
    // into the form just destroyed.
    PopupMenu::setTracker([&](PopupMenu&, Point) {
      ++popups;
      return nullptr;
    });
  }
  // The tracker is static and captures this test's local counter by reference, so it must be taken
  // out before the test returns.
  PopupMenu::setTracker(nullptr);
}

// The data side: a data-aware editor's data source and field, and a grid column's field, freed while the control
// lives; typing into the editor and painting the grid reach nothing freed.
TEST(WatchedReferences, DataControlsOutliveTheirSourceAndFields) {
  std::unique_ptr<Form> form(Form::createNew(nullptr));
  form->setBorderStyle(bsNone);
  form->setBounds(0, 0, 400, 240);
  // Table and source are held by pointers of their own and not by the form, so each can be freed
  // at a chosen moment while the controls live.
  auto table = std::make_unique<db::MemTable>();
  table->fieldDefs().add("NAME", db::ftString, 20);
  table->createDataSet();
  table->appendRecord({"alpha"});
  auto source = std::make_unique<db::DataSource>();
  source->setDataSet(table.get());
  auto* e = new DBEdit(form.get());
  e->setParent(form.get());
  e->setDataSource(source.get());
  e->setDataField("NAME");
  auto* g = new DBGrid(form.get());
  g->setParent(form.get());
  g->setBounds(0, 40, 300, 150);
  g->setDataSource(source.get());
  g->columns().add()->setFieldName("NAME");
  form->show();
  test::pump();
  // Both fields must be resolved first, or the null checks after the table is freed would prove
  // nothing.
  ASSERT_NE(e->field(), nullptr);
  ASSERT_NE(g->columns().items(0)->field(), nullptr);
  // The dataset goes: the editor's field and the column's field with it.
  table.reset();
  test::pump();
  EXPECT_EQ(e->field(), nullptr);
  EXPECT_EQ(g->columns().items(0)->field(), nullptr);
  // The source is still attached here but has no dataset, so the typing and painting run without a
  // field. The same is repeated below with the source gone as well.
  e->setFocus();
  test::typeText(*e, "x");
  g->invalidate();
  test::renderToBitmap(*g);
  // The source goes.
  source.reset();
  test::pump();
  EXPECT_EQ(e->dataSource(), nullptr);
  test::typeText(*e, "y");
  test::renderToBitmap(*g);
  // The form goes last, so the controls are also destroyed with neither source nor dataset left.
  form.reset();
  test::pump();
}
