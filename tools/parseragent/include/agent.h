#pragma once
// The parser agent's side of the exchange with the translator: it listens on the local link "ParserAgent" in its
// exchange folder; "getInput <id>" is acknowledged at once, then <id>.SQL (or <id>.SQLPG) is read and the answer is
// written to <id>.XML by renaming a finished file, so the translator never sees half an answer.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pf/os/ipc.h"

namespace kvz::oraparser {

// Name of the agent's local link inside the exchange folder.
inline constexpr const char* kAgentLinkName = "ParserAgent";

// $XDG_RUNTIME_DIR/OraToPGServer, else OraToPGServer-<uid> in the temporary folder.
std::string defaultExchangeFolder();

// Answers the request of instance id in folder; false when no request file was there. id holds digits only.
bool answerRequest(const std::string& folder, const std::string& id);

class Agent {
public:
  // Makes the folder (mode 0700) when missing and listens in it. Raises pf::rtl::EOSError when the folder is not
  // this user's own closed folder or another agent already listens there.
  explicit Agent(std::string folder);
  ~Agent();
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  const std::string& folder() const { return folder_; }
  // Serves until stop(); requests are answered in the order they came.
  void run();
  void stop();
  // The acknowledgement of one request line ("OK", or "ERROR ..." for a line it does not understand).
  std::string handle(const std::string& line);

private:
  void work();
  std::string folder_;
  std::unique_ptr<pf::os::LocalLinkServer> server_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace kvz::oraparser
