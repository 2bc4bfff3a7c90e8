/*
 * Turns numbered requests from a local link into XML answer files in the exchange folder. The
 * link's handler only checks an id and queues it, while a worker thread started by the constructor
 * answers one id at a time, so a long parse does not delay the acknowledgement. Both sides share
 * the queue and the stop flag under one mutex.
 */
#include "agent.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "oraparser.h"
#include "pf/rtl/exceptions.h"

namespace kvz::oraparser {

std::string defaultExchangeFolder() { return pf::os::privateRuntimePath("OraToPGServer"); }

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  // A UTF-8 byte-order mark is not part of the text.
  if (out.rfind("\xEF\xBB\xBF", 0) == 0) out.erase(0, 3);
  return true;
}

// The id becomes part of a file path, so a text such as "../7" is refused, as is an empty one or
// one over 20 characters.
bool digitsOnly(const std::string& s) {
  return !s.empty() && s.size() <= 20 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

bool answerRequest(const std::string& folder, const std::string& id) {
  if (!digitsOnly(id)) return false;
  const std::string base = folder + "/" + id;
  std::vector<std::string> answer;
  try {
    std::string source;
    bool pg = false;
    // The .SQL file wins when both exist; .SQLPG is tried only when .SQL cannot be opened.
    if (!readFile(base + ".SQL", source)) {
      if (!readFile(base + ".SQLPG", source)) return false;
      pg = true;
    }
    answer = answerPiecesFor(source, pg);
  } catch (const std::bad_alloc&) {
    // A request file larger than the agent can read is answered, and the agent goes on serving.
    answer = {tooLargeAnswer()};
  }
  // The tree behind the answer is taken down once the answer is out (or could not be written).
  struct Release {
    ~Release() { releaseLastTree(); }
  } release;
  const std::string temp = base + ".XML.part";
  {
    // The inner block ends the stream's life, so its buffer is flushed and the file closed before
    // the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& piece : answer) out << piece;
    if (!out) return false;
  }
  return std::rename(temp.c_str(), (base + ".XML").c_str()) == 0;
}

Agent::Agent(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  if (!pf::os::ensurePrivateFolder(folder_))
    throw pf::rtl::EOSError("Exchange folder \"" + folder_ + "\" is not a folder closed to other users");
  server_ = std::make_unique<pf::os::LocalLinkServer>(pf::os::LocalLink::pathIn(folder_, kAgentLinkName));
  // Started last: if an earlier step throws, worker_ holds no running thread, whose destruction
  // would terminate the program.
  worker_ = std::thread([this] { work(); });
}

Agent::~Agent() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void Agent::run() {
  server_->run([this](const std::string& line) { return handle(line); });
}

void Agent::stop() { server_->stop(); }

std::string Agent::handle(const std::string& line) {
  const std::string prefix = "getInput ";
  if (line.rfind(prefix, 0) != 0 || !digitsOnly(line.substr(prefix.size()))) return "ERROR unknown request";
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(line.substr(prefix.size()));
  }
  wake_.notify_all();
  return "OK";
}

void Agent::work() {
  for (;;) {
    std::string id;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue here means stopping_ is set; ids still queued at destruction are answered
      // before the worker ends.
      if (queue_.empty()) return;
      id = queue_.front();
      queue_.pop_front();
    }
    answerRequest(folder_, id);
  }
}

}  // namespace kvz::oraparser
