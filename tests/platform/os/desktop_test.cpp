/*
 * Checks how links and documents are handed to the desktop's opener, without starting a program.
 * The fixture puts its own opener on PATH and catches each spawn request in a list, which the
 * tests compare with what the bridge was asked to open. The last test replaces the bridge itself
 * with a recorder.
 */
#include "pf/os/desktop.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pf/os/process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace pf::os;

// The real bridge, with a stand-in xdg-open on PATH and the spawner recording instead of starting.
class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    opener_ = bin_.file("xdg-open", "#!/bin/sh\n");
    fs::permissions(opener_, fs::perms::owner_all);
    setSpawner([this](const SpawnRequest& r) {
      requests_.push_back(r);
      return true;
    });
  }
  // The spawner captures this, so it must be cleared before the fixture is destroyed.
  void TearDown() override { setSpawner({}); }

  TempDir bin_;
  // Must stay below bin_: members are initialised in declaration order, and this one reads its
  // folder.
  ScopedEnv path_{"PATH", bin_.dir().c_str()};
  std::string opener_;
  std::vector<SpawnRequest> requests_;
};

TEST_F(DesktopTest, OpenUrlHandsTheLinkToTheOpenerAsOneArgument) {
  DesktopBridge bridge;
  const std::string url = "https://example.org/a b?x=1&y=$(id);rm -rf ~";
  EXPECT_EQ(bridge.defaultBrowserPath(), opener_);
  EXPECT_TRUE(bridge.openUrl(url));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].program, opener_);
  EXPECT_EQ(requests_[0].argv, (std::vector<std::string>{opener_, url}));
}

TEST_F(DesktopTest, NothingThatCouldBeReadAsAnOptionReachesTheOpener) {
  DesktopBridge bridge;
  EXPECT_FALSE(bridge.openUrl("--help"));
  EXPECT_FALSE(bridge.openUrl(""));
  EXPECT_TRUE(bridge.openDocument("-report.pdf"));
  ASSERT_EQ(requests_.size(), 1u);
  // The "./" prefix keeps the name from starting with a dash.
  EXPECT_EQ(requests_[0].argv.back(), "./-report.pdf");
}

TEST_F(DesktopTest, WithoutAnOpenerNothingIsStarted) {
  ScopedEnv emptyPath("PATH", "/nonexistent");
  DesktopBridge bridge;
  EXPECT_EQ(bridge.defaultBrowserPath(), "");
  EXPECT_FALSE(bridge.openUrl("https://example.org"));
  EXPECT_FALSE(bridge.openDocument("report.pdf"));
  EXPECT_TRUE(requests_.empty());
}

TEST(DesktopInstanceTest, AnInstalledBridgeReceivesTheRequests) {
  RecordingDesktop recorder;
  setDesktop(&recorder);
  desktop().openUrl("https://example.org");
  desktop().openDocument("/tmp/a.pdf");
  // Uninstalled before recorder goes out of scope, or desktop() would be left with a dangling
  // pointer.
  setDesktop(nullptr);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].kind, RecordingDesktop::Kind::Url);
  EXPECT_EQ(recorder.calls[1].target, "/tmp/a.pdf");
  EXPECT_NE(&desktop(), &recorder);
}
