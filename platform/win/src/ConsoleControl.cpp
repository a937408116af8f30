// SetConsoleCtrlHandler on POSIX signals. The signal handler only writes the
// signal's number to a pipe; a socket notifier on the main thread reads it and
// runs the handlers there, between other tasks of the event loop.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

#include "win_qt.h"
#include "windows.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

std::mutex g_mutex;
std::vector<PHANDLER_ROUTINE> g_handlers;
// Read end, then write end; -1 means not made yet. Once made, the pipe stays open even when the
// last handler is removed.
int g_pipe[2] = {-1, -1};
bool g_caught = false;
QSocketNotifier* g_notifier = nullptr;

DWORD EventOf(int sig) {
  switch (sig) {
    case SIGINT: return CTRL_C_EVENT;
    case SIGHUP: return CTRL_CLOSE_EVENT;
    default: return CTRL_SHUTDOWN_EVENT;
  }
}

void OnSignal(int sig) {
  // The interrupted code may be about to read errno, which write() can change.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void SetDisposition(bool catchThem) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = catchThem ? &OnSignal : SIG_DFL;
  sa.sa_flags = catchThem ? SA_RESTART : 0;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

// Ends the process as the signal itself would have.
[[noreturn]] void EndBySignal(int sig) {
  SetDisposition(false);
  raise(sig);
  // Reached only if raise() returns; SIGTERM, number 15, then gives exit status 143.
  _exit(128 + sig);
}

void Dispatch() {
  unsigned char byte = 0;
  // The pipe is non-blocking, so read() fails once it is empty and the loop ends instead of
  // stalling the event loop.
  while (read(g_pipe[0], &byte, 1) == 1) {
    std::vector<PHANDLER_ROUTINE> handlers;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // Handlers run on a copy with the mutex released, because one that calls
      // SetConsoleCtrlHandler would otherwise deadlock.
      handlers = g_handlers;
    }
    bool handled = false;
    // The newest handler goes first, and the first to return nonzero ends the search.
    for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it)
      handled = (*it)(EventOf(byte)) != FALSE;
    if (!handled) EndBySignal(byte);
  }
}

// Main thread, once the application exists.
void Watch() {
  if (g_notifier || !QCoreApplication::instance()) return;
  g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { Dispatch(); });
  QObject::connect(g_notifier, &QObject::destroyed, [] { g_notifier = nullptr; });
}

}  // namespace

BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (!handler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!add) {
    auto it = std::find(g_handlers.rbegin(), g_handlers.rend(), handler);
    if (it == g_handlers.rend()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Turns the reverse iterator into a forward one to the same element: with A, B, A registered,
    // removing A erases index 2.
    g_handlers.erase(std::next(it).base());
  } else {
    // The pipe must exist before SetDisposition installs OnSignal, which writes to it.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return FALSE;
    g_handlers.push_back(handler);
  }
  const bool wanted = !g_handlers.empty();
  // Signals are switched only when the list becomes empty or stops being so.
  if (wanted != g_caught) {
    g_caught = wanted;
    SetDisposition(wanted);
    if (wanted) winqt::PostToMainThread(&Watch);
  }
  return TRUE;
}
