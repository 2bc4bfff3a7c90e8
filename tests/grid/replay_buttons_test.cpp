// The data-aware buttons while recorded steps replay, against a replay panel of the test's own: this program never
// runs the start-up, so the grid layer's replay seam is the test's to supply.
#include <gtest/gtest.h>

#include <memory>

#include "grid/KalvDBGrids.h"
#include "pf/ui/form.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {
struct FakeReplay : IKalvReplayPanel {
  bool replaying = true;
  TColor data = 0;
  int nexts = 0;
  bool Replaying(pf::rtl::Component*) override { return replaying; }
  void SetDataColor(pf::rtl::Component*, TColor c) override { data = c; }
  void FocusNext(pf::rtl::Component*) override { ++nexts; }
};
}  // namespace

TEST(KalvDBButtons, ReplayColours) {
  FakeReplay replay;
  auto* keep = g_ReplayPanel;
  g_ReplayPanel = &replay;
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  auto* nice = new TKalvDBNiceButton(form.get());
  auto* plain = new TKalvDBButton(form.get());
  nice->click();
  EXPECT_EQ(nice->color(), 0x80C27C);
  EXPECT_EQ(replay.data, 0x80C27C);
  EXPECT_EQ(replay.nexts, 1);
  plain->click();
  EXPECT_EQ(plain->color(), 0xC9DFE4);
  EXPECT_EQ(replay.data, 0x80C27C);
  EXPECT_EQ(replay.nexts, 1);
  g_ReplayPanel = keep;
  EXPECT_EQ(TKalvDBTouchButton(nullptr).Prefix, "KVZ_DBButt");
}

