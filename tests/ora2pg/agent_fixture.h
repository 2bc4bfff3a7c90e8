#pragma once
// What the translator's tests over a real parser agent share: the agent process, an exchange folder of the test's
// own and a connection to the test server.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kvz_build_paths.h"
#include "data/KalvDBCtrl32Global.h"
#include "pf/db/connection.h"
#include "pf/os/ipc.h"
#include "pg_env.h"

extern char** environ;

namespace {

// The agent program, started with its own exchange folder for the test's lifetime; with memoryKb, it may take no
// more memory than that (its address space is bounded).
class AgentProcess {
public:
  explicit AgentProcess(const std::string& folder, long memoryKb = 0) {
    const std::string program = KVZ_PARSERAGENT;
    std::vector<std::string> args{program, "--folder", folder};
    if (memoryKb > 0)
      args = {"/bin/sh", "-c", "ulimit -v " + std::to_string(memoryKb) + " && exec \"$0\" --folder \"$1\"", program,
              folder};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    const pf::os::LocalLink link(pf::os::LocalLink::pathIn(folder, "ParserAgent"));
    for (int i = 0; i < 500 && pid_ > 0 && !link.available(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~AgentProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool running() const { return pid_ > 0; }
  // The process started is still the one serving: it has not ended since.
  bool alive() const {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
  }

private:
  pid_t pid_ = -1;
};

// An exchange folder of the test's own, used by the translator while the object lives.
class ExchangeFolder {
public:
  explicit ExchangeFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    root_ = ::mkdtemp(pattern.data());
    saved_ = g_ParserExchangeFolder;
    g_ParserExchangeFolder = folder();
  }
  ~ExchangeFolder() {
    g_ParserExchangeFolder = saved_;
    std::filesystem::remove_all(root_);
  }
  std::string folder() const { return root_ + "/exchange"; }

private:
  std::string root_, saved_;
};

template <class Server>
void Connect(pf::db::Connection& c, const Server& srv) {
  c.params().set("DriverID", "PG");
  c.params().set("Database", srv.database);
  c.params().set("Server", srv.host);
  c.params().set("Port", srv.port);
  c.params().set("User_Name", srv.user);
  c.params().set("Password", srv.password);
  c.setConnected(true);
}

// The start-up's translator and a running agent, and c connected to the test server inside a transaction that the
// test's tear-down rolls back.
inline void StartTranslatingOnTheServer(const AgentProcess& agent, pf::db::Connection& c) {
  ASSERT_TRUE(g_TranslateOraSqlToPG) << "the start-up sets the translator's hook";
  ASSERT_TRUE(agent.running());
  const auto Srv = kvz::testing::pgServerFromEnv();
  ASSERT_TRUE(Srv) << "PostgreSQL test server not set up (scripts/pg-cluster)";
  Connect(c, *Srv);
  c.executeDirect("BEGIN");
}

}  // namespace
