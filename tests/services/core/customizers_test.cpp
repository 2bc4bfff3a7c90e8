#include "services/KalvCustomizers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ObjA {
  virtual ~ObjA() = default;
};
struct ObjB {};
struct ObjADerived : ObjA {};

std::vector<std::string> g_runs;
struct First : TKalvCustomizer {
  void Customize(pf::rtl::Component*) override { g_runs.push_back("First"); }
};
struct Second : TKalvCustomizer {
  void Customize(pf::rtl::Component*) override { g_runs.push_back("Second"); }
};

TEST(CustomizerRegistry, UnknownClassGivesEmptyList) {
  TKalvGlobalCustomizersManager m;
  EXPECT_TRUE(m.GetCustomizers(typeid(ObjA)).empty());
  m.RegisterCustomizer<ObjB, First>();
  EXPECT_TRUE(m.GetCustomizers(typeid(ObjA)).empty());
}

TEST(CustomizerRegistry, RegistrationOrderAndExactClass) {
  TKalvGlobalCustomizersManager m;
  m.RegisterCustomizer<ObjA, First>();
  m.RegisterCustomizer<ObjB, Second>(true);
  m.RegisterCustomizer<ObjA, Second>();
  TKalvCustomizerClasses a = m.GetCustomizers(typeid(ObjA));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], TKalvCustomizerClass::Of<First>());
  EXPECT_EQ(a[1], TKalvCustomizerClass::Of<Second>());
  ASSERT_EQ(m.GetCustomizers(typeid(ObjB)).size(), 1u);
  EXPECT_TRUE(m.GetCustomizers(typeid(ObjADerived)).empty());
  ObjADerived d;
  const ObjA& asBase = d;
  EXPECT_TRUE(m.GetCustomizersOf(asBase).empty());  // the dynamic class decides
  EXPECT_EQ(m.ObjectClassCount(), 2);
}

TEST(CustomizerRegistry, SameClassTwiceIsListedAndRunTwice) {
  TKalvGlobalCustomizersManager& m = GetCustomizersManager();
  EXPECT_EQ(&m, &GetCustomizersManager());
  struct Host {};
  m.RegisterCustomizer<Host, First>();
  m.RegisterCustomizer<Host, First>();
  m.RegisterCustomizer<Host, Second>();
  g_runs.clear();
  std::vector<std::unique_ptr<TKalvCustomizer>> held;
  int n = AttachCustomizers(nullptr, typeid(Host), [&](std::unique_ptr<TKalvCustomizer> c) { held.push_back(std::move(c)); });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(held.size(), 3u);
  EXPECT_EQ(g_runs, (std::vector<std::string>{"First", "First", "Second"}));
}

TEST(CustomizerRegistry, BaseCustomizerChangesNothing) {
  TKalvCustomizer c;
  EXPECT_FALSE(c.FReleaseOnRemove);
  c.Customize(nullptr);
}

}  // namespace
