#pragma once
// The parser agent the translator's benchmarks talk to: started on a new exchange folder under a new temporary
// folder, waited for until it listens, and stopped (its folders removed unless kept) when the object goes.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kvz_build_paths.h"
#include "data/KalvDBCtrl32Global.h"
#include "pf/os/ipc.h"

namespace kvz_bench {

class ParserAgent {
public:
  explicit ParserAgent(const std::string& Prefix) {
    std::string Pattern = (std::filesystem::temp_directory_path() / (Prefix + "-XXXXXX")).string();
    if (const char* Made = ::mkdtemp(Pattern.data())) Root_ = Made;
    g_ParserExchangeFolder = Root_ + "/exchange";
    std::vector<std::string> Args{KVZ_PARSERAGENT, "--folder", g_ParserExchangeFolder};
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    if (Root_.empty() || ::posix_spawn(&Pid_, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) Pid_ = -1;
    const pf::os::LocalLink Link(pf::os::LocalLink::pathIn(g_ParserExchangeFolder, "ParserAgent"));
    for (int I = 0; I < 500 && Pid_ > 0 && !Link.available(); ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ParserAgent(const ParserAgent&) = delete;
  ParserAgent& operator=(const ParserAgent&) = delete;
  ~ParserAgent() {
    stop();
    std::error_code Ignored;
    if (!KeepFolder_ && !Root_.empty()) std::filesystem::remove_all(Root_, Ignored);
  }

  pid_t pid() const { return Pid_; }
  // The temporary folder the exchange folder lies in; a benchmark may leave its own files there.
  const std::string& root() const { return Root_; }
  // The folder outlives the agent, for what a benchmark left there to be read.
  void keepFolder() { KeepFolder_ = true; }
  void stop() {
    if (Pid_ <= 0) return;
    ::kill(Pid_, SIGTERM);
    ::waitpid(Pid_, nullptr, 0);
    Pid_ = -1;
  }

private:
  std::string Root_;
  pid_t Pid_ = -1;
  bool KeepFolder_ = false;
};

}  // namespace kvz_bench
