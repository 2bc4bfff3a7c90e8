/*
 * Checks how text descriptions are turned into component trees, and also the embedded resources
 * and the startup registry. The Reader fixture registers small test classes with their properties,
 * and the tests then read descriptions into live objects and inspect the fields. Registration has
 * to come first, because the reader finds classes, properties and event methods by name.
 * loadedOrder and the parent hook are shared by the tests, so the fixture resets the first before
 * each test and the second after it.
 */
#include "pf/rtl/streaming.h"

#include <gtest/gtest.h>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/color.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/resources.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/stringlist.h"

using namespace pf::rtl;

namespace {

// Filled by the loaded() overrides below with component names, in the order of the calls.
std::vector<std::string> loadedOrder;

class Font : public Persistent {
public:
  int height = 0;
};

class Item : public Persistent {
public:
  int width = 0;
};

// Holds one field for each kind of property the reader must fill: number, enumeration, set,
// reference, binary, string list, nested object, collection and event.
class TTestControl : public Component {
public:
  using Component::Component;
  // The items are raw pointers owned by this control, here and in the clearing function of the
  // collection.
  ~TTestControl() override {
    for (Item* i : items) delete i;
  }
  int width = 0;
  int kind = 0;
  unsigned anchors = 0;
  Component* buddy = nullptr;
  Bytes picture;
  StringList lines;
  Font font;
  std::vector<Item*> items;
  NotifyEvent onClick;
  // Set by the parent hook of the fixture and not by a property.
  Component* parentSeen = nullptr;
  bool loadingWhileRead = false;
  void loaded() override {
    // Taken before the base call, so that it shows the state in which the reader called loaded().
    loadingWhileRead = hasState(csLoading);
    loadedOrder.push_back(name());
    Component::loaded();
  }
};

class TTestBaseForm : public Component {
public:
  using Component::Component;
  std::string caption;
  Color color = 0;
  void loaded() override {
    loadedOrder.push_back(name());
    Component::loaded();
  }
};

class TTestLoginForm : public TTestBaseForm {
public:
  using TTestBaseForm::TTestBaseForm;
  Component* clickedBy = nullptr;
  // Bound by its registered name to an OnClick property in a description.
  void oOkClick(Component* sender) { clickedBy = sender; }
};

// Registered as having a description although none exists under its name, so reading falls back to
// that of TTestBaseForm.
class TTestNoDescription : public TTestBaseForm {
public:
  using TTestBaseForm::TTestBaseForm;
};

class Reader : public ::testing::Test {
protected:
  // Runs before each test, so the same classes are registered again and again, and registration
  // has to stand that. The order of the names gives the stored number: for Kind, mkOK is 1; for
  // Anchors, each name is one bit, akLeft 1, akTop 2, akRight 4.
  void SetUp() override {
    PF_CLASS(Font, Persistent).field("Height", PropKind::Integer, &Font::height);
    PF_CLASS(Item, Persistent).field("Width", PropKind::Integer, &Item::width);
    PF_CLASS(TTestControl, Component)
        .field("Width", PropKind::Integer, &TTestControl::width)
        .field("Kind", PropKind::Enum, &TTestControl::kind, {"mkNone", "mkOK", "mkCancel"})
        .field("Anchors", PropKind::Set, &TTestControl::anchors, {"akLeft", "akTop", "akRight", "akBottom"})
        .field("Buddy", PropKind::Object, &TTestControl::buddy)
        .field("Picture", PropKind::Binary, &TTestControl::picture)
        .strings("Lines.Strings", &TTestControl::lines)
        .persistent("Font", [](TTestControl& c) { return &c.font; })
        .collection(
            "Items",
            [](TTestControl& c) {
              // Clearing the vector alone would leak the items.
              for (Item* i : c.items) delete i;
              c.items.clear();
            },
            [](TTestControl& c) { return c.items.emplace_back(new Item); })
        .event("OnClick", &TTestControl::onClick);
    PF_CLASS(TTestBaseForm, Component)
        .field("Caption", PropKind::String, &TTestBaseForm::caption)
        .field("Color", PropKind::Color, &TTestBaseForm::color)
        .description();
    PF_CLASS(TTestLoginForm, TTestBaseForm).method("oOkClick", &TTestLoginForm::oOkClick).description();
    PF_CLASS(TTestNoDescription, TTestBaseForm).description();
    setReaderParentHook([](Component* child, Component* enclosing) {
      // The cast is unchecked, so each child in a description read by these tests must be a
      // TTestControl.
      static_cast<TTestControl*>(child)->parentSeen = enclosing;
    });
    loadedOrder.clear();
  }
  // The hook is global and would otherwise stay in force for tests outside this fixture.
  void TearDown() override { setReaderParentHook(nullptr); }
};

}  // namespace

TEST_F(Reader, InheritedDescriptionAppliesOnTopOfTheAncestor) {
  TTestLoginForm form(nullptr);
  ASSERT_TRUE(readDescriptionFor(form));
  EXPECT_EQ(form.name(), "TestLoginForm");  // the most derived description names the root
  EXPECT_EQ(form.caption, "Login\r\nsecond 'line'");
  EXPECT_EQ(form.color, clBtnFace);
  auto* panel = static_cast<TTestControl*>(form.findComponent("oPanel"));
  auto* ok = static_cast<TTestControl*>(form.findComponent("oOk"));
  auto* cancel = static_cast<TTestControl*>(form.findComponent("oCancel"));
  // Stops the test here if a child is missing, since the lines below dereference all three.
  ASSERT_TRUE(panel && ok && cancel);
  // Owner and parent differ: the root form owns the button even though it is nested in the panel.
  EXPECT_EQ(ok->owner(), &form);
  EXPECT_EQ(ok->parentSeen, panel);
  EXPECT_EQ(cancel->parentSeen, &form);
  EXPECT_EQ(ok->width, 75);
  EXPECT_EQ(ok->kind, 1);
  // akLeft and akTop together, 1 + 2 = 3.
  EXPECT_EQ(ok->anchors, 3u);
  EXPECT_EQ(std::string(ok->picture.begin(), ok->picture.end()), "\x89PNGfake");
  EXPECT_EQ(cancel->buddy, ok);
  EXPECT_EQ(cancel->lines.toVector(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(cancel->font.height, -12);
  ASSERT_EQ(cancel->items.size(), 2u);
  EXPECT_EQ(cancel->items[1]->width, 50);
  // Calling the event by hand shows that the method name in the description was resolved to
  // oOkClick of this very form.
  ok->onClick(ok);
  EXPECT_EQ(form.clickedBy, ok);
  // loaded() once per component, creation order, root last, while still flagged as loading.
  EXPECT_EQ(loadedOrder, (std::vector<std::string>{"oPanel", "oOk", "oCancel", "TestLoginForm"}));
  // The flag was set during loaded() and must be gone once reading has ended.
  EXPECT_TRUE(ok->loadingWhileRead);
  EXPECT_FALSE(ok->hasState(csLoading));
  EXPECT_FALSE(ok->hasState(csReading));
}

// Both forms share the owner app, where the first already holds the name TestLoginForm, so the
// second gets a numbered one.
TEST_F(Reader, SecondInstanceGetsAUniqueName) {
  Component app;
  auto* first = new TTestLoginForm(&app);
  auto* second = new TTestLoginForm(&app);
  readDescriptionFor(*first);
  readDescriptionFor(*second);
  EXPECT_EQ(first->name(), "TestLoginForm");
  EXPECT_EQ(second->name(), "TestLoginForm_1");
}

TEST_F(Reader, MissingDescriptionRaisesResNotFound) {
  TTestNoDescription form(nullptr);
  registerDescription("object X: TTestNoDescriptionOther\nend\n");
  // The ancestor's description exists, so a class without its own still reads the ancestor's.
  EXPECT_TRUE(readDescriptionFor(form));
  // TTestControl is registered without a description and its base gives none either, so there is
  // nothing to fall back to.
  TTestControl bare(nullptr);
  try {
    readDescriptionFor(bare);
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_STREQ(e.what(), "Resource TTestControl not found");
  }
  // With false as the second argument, a missing description is reported by the result and not by
  // an exception.
  EXPECT_FALSE(readDescriptionFor(bare, false));
}

// No form is created. The color comes back as the name written in the description, while the
// string is already decoded, with its quotes and line break resolved. A property that is not in
// the description gives no value.
TEST_F(Reader, DesignPropOfClassReadsWithoutCreating) {
  EXPECT_EQ(designPropOfClass("TTestLoginForm", "Color"), "clBtnFace");  // from the ancestor
  EXPECT_EQ(designPropOfClass("TTestLoginForm", "Caption"), "Login\r\nsecond 'line'");
  EXPECT_EQ(designPropOfClass("TTestBaseForm", "Width"), std::nullopt);
}

TEST_F(Reader, BadDescriptionsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"object F: TTestBaseForm\n  Caption = 'x\nend\n", "Line 2: unterminated string"},
      {"object F: TTestBaseForm\n  Nope = 1\nend\n", "Line 2: error reading F.Nope: Property Nope does not exist"},
      {"object F: TTestBaseForm\n  object a: TNoSuchClass\n  end\nend\n", "Line 2: Class TNoSuchClass not found"},
      {"object F: TTestBaseForm\n  Caption = 'x'\n", "Line 3: 'end' expected"},
      {"object F: TTestBaseForm\n  object b: TTestControl\n    Buddy = ghost\n  end\nend\n",
       "Line 3: error reading b.Buddy: component ghost not found"},
      {"object F: TTestBaseForm\n  object b: TTestControl\n    Kind = mkWhat\n  end\nend\n",
       "Line 3: error reading b.Kind: Invalid property value mkWhat for Kind"},
  };
  for (const auto& c : cases) {
    TTestBaseForm form(nullptr);
    try {
      readDescription(form, c.text);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  TTestBaseForm form(nullptr);
  // A picture that names an unknown resource raises EResNotFound.
  EXPECT_THROW(readDescription(form, "object F: TTestBaseForm\n  object b: TTestControl\n    Picture = resource 'no.png'\n  end\nend\n"),
               EResNotFound);
}

TEST(Resources, EmbeddedTableIgnoresCase) {
  // Besides the case, the backslash is accepted for the slash of the stored name. The names listed
  // below keep their stored spelling.
  auto png = Resources::find("FORMS\\OK.PNG");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->size(), 8u);
  EXPECT_FALSE(Resources::exists("forms/none.png"));
  auto names = Resources::names("forms/");
  EXPECT_NE(std::find(names.begin(), names.end(), "forms/TTestLoginForm.pfm"), names.end());
}

TEST(Startup, RunsInOrderAndFinishesInReverse) {
  // The registry is global, so entries left by other code would mix into the log.
  Startup::reset();
  std::vector<std::string> log;
  // Lower numbers start first, so texts at 10 runs before theme although it is added later. Equal
  // numbers keep the order of adding: theme, then colors.
  Startup::add(20, "theme", [&] { log.push_back("init theme"); }, [&] { log.push_back("fini theme"); });
  Startup::add(10, "texts", [&] { log.push_back("init texts"); }, [&] {
    log.push_back("fini texts");
  });
  Startup::add(20, "colors", [&] { log.push_back("init colors"); }, [&] {
    log.push_back("fini colors");
    // An exception while finishing must not keep the remaining steps from running: theme and texts
    // still follow in the log.
    throw std::runtime_error("x");
  });
  Startup::runInit();
  Startup::runInit();  // once only
  EXPECT_TRUE(Startup::initialised("theme"));
  Startup::runFini();
  EXPECT_EQ(log, (std::vector<std::string>{"init texts", "init theme", "init colors", "fini colors", "fini theme",
                                           "fini texts"}));
  // The registered functions hold references to the local log, so they must be dropped before the
  // test returns.
  Startup::reset();
}
