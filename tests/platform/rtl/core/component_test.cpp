#include "pf/rtl/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

namespace {

std::vector<std::string> journal;

class Probe : public Component {
public:
  explicit Probe(Component* owner, const std::string& n = {}) : Component(owner) {
    if (!n.empty()) setName(n);
  }
  ~Probe() override { journal.push_back("delete " + name()); }
  void notification(Component* c, Operation op) override {
    if (op == opRemove && c != this) journal.push_back(name() + " sees removal of " + c->name());
    if (op == opRemove && c == partner) partner = nullptr;
    Component::notification(c, op);
  }
  Component* partner = nullptr;
};

}  // namespace

TEST(Component, OwnerDeletesOwnedLastToFirst) {
  journal.clear();
  auto* owner = new Probe(nullptr, "Owner");
  new Probe(owner, "A");
  new Probe(owner, "B");
  new Probe(owner, "C");
  EXPECT_EQ(owner->componentCount(), 3);
  EXPECT_EQ(owner->components(1)->componentIndex(), 1);
  delete owner;
  EXPECT_EQ(journal, (std::vector<std::string>{"delete Owner", "delete C", "delete B", "delete A"}));
}

TEST(Component, FreeNotificationClearsCrossOwnerReferences) {
  journal.clear();
  Probe formA(nullptr, "FormA"), formB(nullptr, "FormB");
  auto* toolbar = new Probe(&formA, "Toolbar");
  auto* slot = new Probe(&formB, "Slot");
  toolbar->partner = slot;
  toolbar->freeNotification(slot);
  Tag id = objectId(slot);
  EXPECT_EQ(Component::fromId(id), slot);
  delete slot;
  EXPECT_EQ(toolbar->partner, nullptr);
  EXPECT_EQ(Component::fromId(id), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"delete Slot", "Toolbar sees removal of Slot", "FormB sees removal of Slot"}));
  EXPECT_EQ(formB.componentCount(), 0);
}

TEST(Component, NamesAreIdentifiersUniqueIgnoringCase) {
  Component owner;
  auto* a = new Component(&owner);
  a->setName("oOk");
  auto* b = new Component(&owner);
  try {
    b->setName("OOK");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "A component named OOK already exists");
  }
  try {
    b->setName("1st");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "'1st' is not a valid component name");
  }
  a->setName("OOK");  // a new case of its own name is fine
  b->setName("");
  EXPECT_EQ(owner.findComponent("ook"), a);
  EXPECT_EQ(owner.findComponent(""), nullptr);
  Component other;
  auto* c = new Component(&other);
  c->setName("oOk");
  EXPECT_THROW(owner.insertComponent(c), EComponentError);
  EXPECT_EQ(c->owner(), &other);
}

TEST(Component, InsertMovesOwnershipAndRemoveReleasesIt) {
  Component first, second;
  auto* c = new Component(&first);
  second.insertComponent(c);
  EXPECT_EQ(c->owner(), &second);
  EXPECT_EQ(first.componentCount(), 0);
  second.removeComponent(c);
  EXPECT_EQ(c->owner(), nullptr);
  delete c;
}

// The owner finds its components by name, whatever the case, through every way a name or an owner changes.
TEST(Component, FindComponentFollowsNamesAndOwners) {
  Component first, second;
  auto* a = new Probe(&first, "Alfa");
  auto* b = new Probe(&first, "Beta");
  EXPECT_EQ(first.findComponent("ALFA"), a);
  EXPECT_EQ(first.findComponent("beta"), b);
  b->setName("Gama");
  EXPECT_EQ(first.findComponent("Beta"), nullptr);
  EXPECT_EQ(first.findComponent("gama"), b);
  EXPECT_THROW(a->setName("GAMA"), EComponentError);
  second.insertComponent(b);
  EXPECT_EQ(first.findComponent("Gama"), nullptr);
  EXPECT_EQ(second.findComponent("Gama"), b);
  second.removeComponent(b);
  EXPECT_EQ(second.findComponent("Gama"), nullptr);
  delete b;
  a->setName("");
  EXPECT_EQ(first.findComponent("Alfa"), nullptr);
  // Removals still reach every component of the owner.
  journal.clear();
  auto* watcher = new Probe(&first, "Watcher");
  delete new Probe(&first, "Gone");
  EXPECT_EQ(journal, (std::vector<std::string>{"delete Gone", "Watcher sees removal of Gone", " sees removal of Gone"}));
  (void)watcher;
}

TEST(Component, ReleaseWithoutHookWaitsForProcessing) {
  journal.clear();
  auto* p = new Probe(nullptr, "Later");
  p->release();
  EXPECT_TRUE(journal.empty());
  Component::processReleased();
  EXPECT_EQ(journal, std::vector<std::string>{"delete Later"});
  // A released component deleted by its owner first is not deleted twice.
  auto* owner = new Probe(nullptr, "O");
  (new Probe(owner, "Child"))->release();
  delete owner;
  Component::processReleased();
}

TEST(Component, AssignWithoutSupportRaises) {
  Component a, b;
  try {
    a.assign(&b);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TComponent");
  }
}
