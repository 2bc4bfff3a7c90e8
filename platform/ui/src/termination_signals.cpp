// The termination signals reach the program through its event loop: the handler itself may only do what is safe
// in a signal handler, so it writes the signal's number to a pipe the loop watches, and the loop ends the run.

#include <pf/rtl/exceptions.h>
#include <pf/ui/application.h>
#include <pf/ui/termination_signals.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>

namespace pf::ui {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_wakeRead = -1;
int g_wakeWrite = -1;

void onTerminationSignal(int signo) {
  const int savedErrno = errno;
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int s : kTerminationSignals) ::sigaction(s, &defaults, nullptr);
  const unsigned char byte = static_cast<unsigned char>(signo);
  // A full pipe already holds a wake-up: nothing is lost by dropping this one.
  [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
  errno = savedErrno;
}

// The toolkit's own dialogs and menus run loops of their own that never look at the application's flag.
void closeToolkitLoops() {
  for (int guard = 0; guard < 64; ++guard) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      continue;
    }
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    dialog->reject();
  }
}

void endRunOnSignal() {
  unsigned char drained[64];
  while (::read(g_wakeRead, drained, sizeof drained) > 0) {
  }
  Application::instance().terminate();
  closeToolkitLoops();
}

}  // namespace

void endRunOnTerminationSignals() {
  if (g_wakeRead >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw rtl::EOSError::fromErrno(errno, "Cannot watch for signals");
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];
  auto* watch = new QSocketNotifier(static_cast<qintptr>(g_wakeRead), QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(watch, &QSocketNotifier::activated, watch, [] { endRunOnSignal(); });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kTerminationSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace pf::ui
