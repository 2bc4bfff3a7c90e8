#pragma once
// A bare X server for one test program: Xvfb on a display of its own choosing, with a window manager and no
// compositing manager, as a plain X desktop has. The program's windows then go to that server (the toolkit's X11
// platform instead of the offscreen one the test runner asks for). Header-only; POSIX.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TX11Session {
public:
  // Starts the server, then the window manager on it; throws when either cannot start.
  explicit TX11Session(const std::string& WindowManager = "openbox") {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // The server writes the display number it took to the descriptor it is given once it accepts connections.
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-noreset"});
    ::close(fds[1]);
    std::string number;
    char ch;
    while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    ::close(fds[0]);
    if (number.empty()) {
      Stop(server_);
      throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    manager_ = Spawn({WindowManager});
    // The manager has taken the screen once it owns the window-manager selection; a short wait covers it.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~TX11Session() {
    Stop(manager_);
    Stop(server_);
  }
  TX11Session(const TX11Session&) = delete;
  TX11Session& operator=(const TX11Session&) = delete;
  const std::string& Display() const { return display_; }

private:
  // The child goes with the test program even when the program is killed, so no server outlives a run.
  static pid_t Spawn(const std::vector<std::string>& Args) {
    std::vector<char*> argv;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start " + Args[0]);
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      // Quiet: the server's and the manager's chatter is no test output.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  static void Stop(pid_t Pid) {
    if (Pid <= 0) return;
    ::kill(Pid, SIGTERM);
    int status = 0;
    ::waitpid(Pid, &status, 0);
  }
  pid_t server_ = 0, manager_ = 0;
  std::string display_;
};
