// Local links: one line answered by one line, stale sockets replaced, silence and absence reported.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "pf/os/ipc.h"
#include "pf/rtl/exceptions.h"
#include "temp_dir.h"

using namespace pf::os;

namespace {

// A server answering on its own thread for the life of the object.
class RunningServer {
public:
  RunningServer(const std::string& path, LocalLinkServer::Handler handler)
      : server_(path), thread_([this, h = std::move(handler)] { server_.run(h); }) {}
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  LocalLinkServer& server() { return server_; }

private:
  LocalLinkServer server_;
  std::thread thread_;
};

}  // namespace

TEST(LocalLinkTest, NotifyDeliversOneLineAndReturnsTheAcknowledgement) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "ParserAgent");
  std::vector<std::string> got;
  RunningServer running(path, [&](const std::string& line) {
    got.push_back(line);
    return "ack " + line;
  });
  LocalLink link(path);
  EXPECT_TRUE(link.available());
  std::string reply;
  ASSERT_TRUE(link.notify("getInput 42", 5000, &reply));
  EXPECT_EQ(reply, "ack getInput 42");
  // Line breaks inside the text cannot split it into two requests.
  ASSERT_TRUE(link.notify("a\nb", 5000, &reply));
  EXPECT_EQ(reply, "ack a b");
  EXPECT_EQ(got, (std::vector<std::string>{"getInput 42", "a b"}));
}

TEST(LocalLinkTest, NobodyListeningIsNotAvailable) {
  TempDir dir;
  LocalLink link(LocalLink::pathIn(dir.dir(), "ParserAgent"));
  EXPECT_FALSE(link.available());
  EXPECT_FALSE(link.notify("getInput 1", 200));
  // A path too long for a socket address is simply absent.
  EXPECT_FALSE(LocalLink(std::string(200, 'x')).available());
}

TEST(LocalLinkTest, AServerThatDoesNotAnswerTimesOut) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "slow");
  std::atomic<bool> release{false};
  RunningServer running(path, [&](const std::string&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::string("late");
  });
  EXPECT_FALSE(LocalLink(path).notify("x", 100));
  release = true;
}

TEST(LocalLinkServerTest, ReplacesAStaleSocketFileAndRefusesALiveOne) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "agent");
  { LocalLinkServer first(path); }  // removes its file
  struct stat st;
  EXPECT_NE(::lstat(path.c_str(), &st), 0);

  // A socket file nobody listens on any more (a server that crashed).
  {
    LocalLinkServer crashed(path);
    ::link(path.c_str(), (path + ".keep").c_str());
  }
  ::rename((path + ".keep").c_str(), path.c_str());
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_FALSE(LocalLink(path).available());

  RunningServer running(path, [](const std::string& l) { return l; });
  EXPECT_TRUE(LocalLink(path).available());
  EXPECT_THROW(LocalLinkServer second(path), pf::rtl::EOSError);
  EXPECT_TRUE(LocalLink(path).notify("still", 5000));
}

TEST(LocalLinkServerTest, TheSocketIsClosedToOtherUsers) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "agent");
  LocalLinkServer server(path);
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

// Clients that connect and say nothing (a crashed program, a probe that never closes) must not hold up the
// request of another: it is answered well within the first silent client's grace period.
TEST(LocalLinkServerTest, SilentConnectionsDelayNoRequest) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "ParserAgent");
  RunningServer running(path, [](const std::string& line) { return "ack " + line; });
  std::vector<int> silent;
  for (int i = 0; i < 3; ++i) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    silent.push_back(fd);
  }
  std::string reply;
  EXPECT_TRUE(LocalLink(path).notify("getInput 7", 2000, &reply));
  EXPECT_EQ(reply, "ack getInput 7");
  for (const int fd : silent) ::close(fd);
}

TEST(LocalLinkServerTest, StopEndsRunFromTheHandler) {
  TempDir dir;
  const std::string path = LocalLink::pathIn(dir.dir(), "agent");
  LocalLinkServer server(path);
  std::thread client([&] { LocalLink(path).notify("quit", 5000); });
  server.run([&](const std::string& line) {
    if (line == "quit") server.stop();
    return std::string("bye");
  });
  client.join();
  SUCCEED();
}
