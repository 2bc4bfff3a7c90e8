#include "pf/rtl/classinfo.h"

#include <gtest/gtest.h>

#include "pf/rtl/color.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/stringlist.h"

using namespace pf::rtl;

namespace {

enum Kind { mkNone, mkOK, mkCancel };
enum Anchor { akLeft, akTop, akRight, akBottom };

class Base : public Component {
public:
  using Component::Component;
  int width() const { return width_; }
  void setWidth(int w) { width_ = w; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool b) { readOnly_ = b; }
  int count() const { return 3; }

private:
  int width_ = 0;
  bool readOnly_ = false;
};

class Derived : public Base {
public:
  using Base::Base;
  Color aStartColor = clWhite;
  Kind kind() const { return kind_; }
  void setKind(Kind k) { kind_ = k; }
  unsigned anchors() const { return anchors_; }
  void setAnchors(unsigned a) { anchors_ = a; }
  Component* buddy() const { return buddy_; }
  void setBuddy(Component* c) { buddy_ = c; }
  StringList& lines() { return lines_; }
  NotifyEvent onClick;
  void clicked(Component* sender) { lastSender = sender; }
  void wrong(int) {}
  Component* lastSender = nullptr;

private:
  Kind kind_ = mkNone;
  unsigned anchors_ = 0;
  Component* buddy_ = nullptr;
  StringList lines_;
};

void registerTestClasses() {
  PF_CLASS(Base, Component)
      .prop("Width", PropKind::Integer, &Base::width, &Base::setWidth)
      .prop("ReadOnly", PropKind::Bool, &Base::readOnly, &Base::setReadOnly)
      .index(7)
      .prop("Count", PropKind::Integer, &Base::count);
  PF_CLASS(Derived, Base)
      .field("aStartColor", PropKind::Color, &Derived::aStartColor)
      .enumProp("Kind", {"mkNone", "mkOK", "mkCancel"}, &Derived::kind, &Derived::setKind)
      .setProp("Anchors", {"akLeft", "akTop", "akRight", "akBottom"}, &Derived::anchors, &Derived::setAnchors)
      .prop("Buddy", PropKind::Object, &Derived::buddy, &Derived::setBuddy)
      .strings("Lines", &Derived::lines)
      .event("OnClick", &Derived::onClick)
      .method("clicked", &Derived::clicked)
      .method("wrong", &Derived::wrong);
}

class Registry : public ::testing::Test {
protected:
  void SetUp() override { registerTestClasses(); }
};

}  // namespace

TEST_F(Registry, ClassesByNameWithFactories) {
  Component owner;
  Component* c = createByName("derived", &owner);
  EXPECT_EQ(c->className(), "Derived");
  EXPECT_TRUE(c->inheritsFrom("BASE"));
  EXPECT_TRUE(c->inheritsFrom("TComponent"));
  EXPECT_FALSE(c->isExactly("Base"));
  EXPECT_EQ(c->owner(), &owner);
  EXPECT_EQ(getClass("Nope"), nullptr);
  try {
    findClass("TFoo");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TFoo not found");
  }
}

TEST_F(Registry, PropertiesThroughAncestorsAndFields) {
  Derived d(nullptr);
  setPropValue(d, "width", Value(120));
  EXPECT_EQ(d.width(), 120);
  EXPECT_EQ(getPropValue(d, "ReadOnly").asBool(), false);
  setPropText(d, "READONLY", "True");
  EXPECT_TRUE(d.readOnly());
  EXPECT_EQ(getPropText(d, "ReadOnly"), "True");
  setPropValue(d, "aStartColor", Value(clRed));
  EXPECT_EQ(d.aStartColor, clRed);
  EXPECT_TRUE(findProp(d, "astartcolor")->isField);
  EXPECT_THROW(setPropValue(d, "Count", Value(1)), EPropertyError);
  try {
    getPropValue(d, "Missing");
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_STREQ(e.what(), "Property Missing does not exist");
  }
  EXPECT_EQ(propNameByIndex(d, 7), "ReadOnly");
  EXPECT_EQ(propNameByIndex(d, 8), "");
  auto props = listProps(d);
  EXPECT_EQ(props.front()->name, "Width");  // ancestors first
}

TEST_F(Registry, TextFormRoundTrips) {
  Derived d(nullptr);
  struct Case {
    const char* prop;
    const char* text;
  } cases[] = {{"Kind", "mkCancel"},       {"Anchors", "[akLeft, akBottom]"}, {"Anchors", "[]"},
               {"aStartColor", "clBtnFace"}, {"aStartColor", "1193046"},        {"Width", "-5"}};
  for (const auto& c : cases) {
    setPropText(d, c.prop, c.text);
    EXPECT_EQ(getPropText(d, c.prop), c.text) << c.prop;
  }
  setPropText(d, "Kind", "mkok");
  EXPECT_EQ(d.kind(), mkOK);
  setPropText(d, "aStartColor", "$0000FF");
  EXPECT_EQ(getPropText(d, "aStartColor"), "clRed");
  EXPECT_THROW(setPropText(d, "Kind", "mkBogus"), EPropertyError);
  EXPECT_THROW(setPropText(d, "Width", "12px"), EPropertyError);
  setPropText(d, "Lines", "a\r\nb\r\n");
  EXPECT_EQ(d.lines().count(), 2);
}

TEST_F(Registry, ObjectReferencesAndEvents) {
  Derived form(nullptr);
  form.setName("Form");
  auto* a = static_cast<Derived*>(createByName("Derived", &form));
  a->setName("A");
  auto* b = static_cast<Derived*>(createByName("Derived", &form));
  b->setName("B");
  setPropText(*a, "Buddy", "B");
  EXPECT_EQ(a->buddy(), b);
  EXPECT_EQ(getPropText(*a, "Buddy"), "B");
  bindEvent(*a, *findProp(*a, "OnClick"), form, "clicked");
  a->onClick(a);
  EXPECT_EQ(form.lastSender, a);
  EXPECT_TRUE(getPropValue(*a, "OnClick").asBool());
  EXPECT_THROW(bindEvent(*a, *findProp(*a, "OnClick"), form, "wrong"), EPropertyError);
  EXPECT_THROW(bindEvent(*a, *findProp(*a, "OnClick"), form, "absent"), EPropertyError);
}
