#pragma once
// Local links between processes of one user: a stream socket in the file system (AF_UNIX). A message is one line
// of text answered by one line; both ends check that the process at the other end runs as the same user
// (SO_PEERCRED), so no other account can drive a server or answer a client.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace pf::os {

// The client end: addresses the server listening on socketPath.
// Path of a per-user folder named name for sockets and exchange files: $XDG_RUNTIME_DIR/name when that variable
// is set, else name + "-" + the user id in the temporary folder.
std::string privateRuntimePath(const std::string& name);
// True when path is a folder (not a symbolic link) owned by this user that no other user may enter.
bool isPrivateFolder(const std::string& path);
// Creates path with mode 0700 when it is missing (its parent must exist); true when it is then a private folder.
bool ensurePrivateFolder(const std::string& path);

class LocalLink {
public:
  explicit LocalLink(std::string socketPath);

  // Socket path of the link named name in folder.
  static std::string pathIn(const std::string& folder, const std::string& name);

  const std::string& path() const { return path_; }

  // True when a server of this user listens on the path.
  bool available() const;
  // Sends line (without line breaks) and waits up to timeoutMs for the server's one-line answer. True when the
  // answer arrived; it is stored in *reply when given. False when no server of this user listens or it did not
  // answer in time.
  bool notify(const std::string& line, std::int64_t timeoutMs, std::string* reply = nullptr) const;

private:
  std::string path_;
};

// The server end. Binds and listens when constructed; a stale socket file (nobody listening) is replaced, a live
// one raises EOSError. The socket file is removed again by the destructor.
class LocalLinkServer {
public:
  // Answers one received line; the returned text (without line breaks) is sent back as the acknowledgement.
  using Handler = std::function<std::string(const std::string& line)>;

  explicit LocalLinkServer(std::string socketPath);
  ~LocalLinkServer();
  LocalLinkServer(const LocalLinkServer&) = delete;
  LocalLinkServer& operator=(const LocalLinkServer&) = delete;

  const std::string& path() const { return path_; }

  // Serves connections until stop(): each connection of this user may send lines, each is handed to handler and
  // answered; a connection that stays silent delays no other. Connections of other users are closed unread.
  void run(const Handler& handler);
  // Makes run() return; callable from any thread and from the handler.
  void stop();

private:
  // Reads what the client fd sent and answers its whole lines; false when the connection is to end.
  bool serveInput(int fd, std::string& pending, const Handler& handler);
  std::string path_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
};

}  // namespace pf::os
