#include "pf/os/ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "os_util.h"
#include "pf/os/clock.h"
#include "pf/os/folders.h"
#include "pf/rtl/exceptions.h"

namespace pf::os {

namespace {

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

bool makeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

bool peerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

// A connected socket to path, or -1.
int connectTo(const std::string& path) {
  sockaddr_un addr;
  if (!makeAddress(path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// Longest line either end accepts; a longer one ends the connection.
constexpr std::size_t kMaxLine = 64 * 1024;

}  // namespace

std::string privateRuntimePath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return detail::withTrailingSlash(runtime) + name;
  return detail::withTrailingSlash(tempDir()) + name + "-" + std::to_string(::geteuid());
}

bool isPrivateFolder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool ensurePrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(path);
}

LocalLink::LocalLink(std::string socketPath) : path_(std::move(socketPath)) {}

std::string LocalLink::pathIn(const std::string& folder, const std::string& name) {
  return detail::withTrailingSlash(folder) + name;
}

bool LocalLink::available() const {
  Fd fd(connectTo(path_));
  return fd.get() >= 0 && peerIsSameUser(fd.get());
}

bool LocalLink::notify(const std::string& line, std::int64_t timeoutMs, std::string* reply) const {
  Deadline deadline(timeoutMs);
  Fd fd(connectTo(path_));
  if (fd.get() < 0 || !peerIsSameUser(fd.get())) return false;
  if (!writeAll(fd.get(), oneLine(line) + "\n")) return false;
  std::string answer;
  char buf[512];
  for (;;) {
    pollfd p{fd.get(), POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(deadline.remainingMs()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    const ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    answer.append(buf, static_cast<std::size_t>(n));
    const auto eol = answer.find('\n');
    if (eol != std::string::npos) {
      if (reply) *reply = answer.substr(0, eol);
      return true;
    }
    if (answer.size() > kMaxLine) return false;
  }
}

LocalLinkServer::LocalLinkServer(std::string socketPath) : path_(std::move(socketPath)) {
  sockaddr_un addr;
  if (!makeAddress(path_, addr)) throw rtl::EOSError("Invalid local link path \"" + path_ + "\"", ENAMETOOLONG);
  if (Fd probe(connectTo(path_)); probe.get() >= 0)
    throw rtl::EOSError("Local link \"" + path_ + "\" is already served", EADDRINUSE);
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw rtl::EOSError::fromErrno(errno, "socket");
  // A socket file left by a server that ended without cleaning up: nobody answers it any more.
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path_.c_str());
  // Only this user may connect; the peer check stands behind it for folders with other rules.
  const mode_t old = ::umask(0077);
  const int rc = ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const int err = errno;
  ::umask(old);
  if (rc != 0 || ::listen(listenFd_, 16) != 0) {
    const int e = rc != 0 ? err : errno;
    ::close(listenFd_);
    throw rtl::EOSError::fromErrno(e, "Local link \"" + path_ + "\"");
  }
  if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(listenFd_);
    ::unlink(path_.c_str());
    throw rtl::EOSError::fromErrno(e, "pipe");
  }
}

LocalLinkServer::~LocalLinkServer() {
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
  ::unlink(path_.c_str());
}

void LocalLinkServer::stop() {
  stopping_ = true;
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &c, 1);
}

namespace {

// A connection being served: what it sent that is not a whole line yet, and when it last sent anything.
struct Client {
  int fd;
  std::string pending;
  std::int64_t lastHeardMs;
};

// Clients served at once; one more waits in the listen queue until another leaves or falls silent.
constexpr std::size_t kMaxClients = 64;
// A client that says nothing for this long (an availability probe that has not closed yet) is let go.
constexpr std::int64_t kSilentClientMs = 5000;

}  // namespace

// Every connection is watched at once: a client that connects and stays silent holds nothing up; the lines of
// the others are answered as they come, one at a time, in the order they arrive.
void LocalLinkServer::run(const Handler& handler) {
  std::vector<Client> clients;
  const auto drop = [&](std::size_t i) {
    ::close(clients[i].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
  };
  while (!stopping_) {
    const short listening = clients.size() < kMaxClients ? POLLIN : 0;
    std::vector<pollfd> p{{wakeFds_[0], POLLIN, 0}, {listenFd_, listening, 0}};
    std::int64_t wait = -1;
    const std::int64_t now = nowMs();
    for (const Client& c : clients) {
      p.push_back({c.fd, POLLIN, 0});
      const std::int64_t left = std::max<std::int64_t>(0, c.lastHeardMs + kSilentClientMs - now);
      wait = wait < 0 ? left : std::min(wait, left);
    }
    const int r = ::poll(p.data(), p.size(), static_cast<int>(wait));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw rtl::EOSError::fromErrno(errno, "poll");
    }
    if (p[0].revents) break;
    // Served first, before the connection list changes under the poll entries.
    for (std::size_t i = clients.size(); i-- > 0 && !stopping_;) {
      const short events = p[2 + i].revents;
      if (events == 0) {
        if (nowMs() - clients[i].lastHeardMs >= kSilentClientMs) drop(i);
        continue;
      }
      if (!serveInput(clients[i].fd, clients[i].pending, handler)) {
        drop(i);
        continue;
      }
      clients[i].lastHeardMs = nowMs();
    }
    if (p[1].revents & POLLIN) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0 && !peerIsSameUser(fd)) ::close(fd);
      else if (fd >= 0) clients.push_back({fd, {}, nowMs()});
    }
  }
  for (const Client& c : clients) ::close(c.fd);
  stopping_ = false;
  char drain[16];
  while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
  }
}

bool LocalLinkServer::serveInput(int fd, std::string& pending, const Handler& handler) {
  char buf[512];
  ssize_t n;
  do {
    n = ::recv(fd, buf, sizeof buf, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  pending.append(buf, static_cast<std::size_t>(n));
  for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
    std::string line = pending.substr(0, eol);
    pending.erase(0, eol + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!writeAll(fd, oneLine(handler(line)) + "\n")) return false;
    if (stopping_) return false;
  }
  return pending.size() <= kMaxLine;
}

}  // namespace pf::os
