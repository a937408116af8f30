#include "Application.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDBusConnection>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "MainThreadQueue.h"
#include "win_qt.h"
#include "windows.h"

namespace {

// Static initialisation runs on the main thread, before main().
const std::thread::id g_mainThread = std::this_thread::get_id();

thread_local DWORD t_lastError = 0;

// The application that EnsureApplication made (not one that a caller made).
QApplication* g_app = nullptr;

struct Arguments {
  int argc = 0;
  char** argv = nullptr;
  std::vector<std::string> storage;  // when read from /proc/self/cmdline
  std::vector<char*> pointers;
  std::wstring commandLine;
  bool set = false;
};

Arguments& Args() {
  static Arguments args;
  if (!args.set) {
    args.set = true;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0')) args.storage.push_back(arg);
    if (args.storage.empty()) args.storage.push_back("tolvex");
    for (auto& s : args.storage) args.pointers.push_back(s.data());
    args.pointers.push_back(nullptr);
    args.argc = static_cast<int>(args.storage.size());
    args.argv = args.pointers.data();
    args.commandLine = winapp::JoinCommandLine(args.argc, args.argv, 0);
  }
  return args;
}

}  // namespace

namespace winapp {

int ReserveDescriptors(int count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < static_cast<rlim_t>(count))
    count = static_cast<int>(limit.rlim_cur);
  // A descriptor at the table's last slot makes the kernel size the table for it; the table
  // keeps its size when the descriptor is closed.
  const int fd = count > 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, count - 1) : -1;
  if (fd < 0) return 0;
  close(fd);
  return count;
}

std::wstring Widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

std::wstring JoinCommandLine(int argc, char** argv, int from) {
  std::wstring line;
  for (int i = from; i < argc; ++i) {
    if (i > from) line += L' ';
    const std::wstring arg = Widen(argv[i] ? argv[i] : "");
    const bool quote = arg.empty() || arg.find_first_of(L" \t\"") != std::wstring::npos;
    if (!quote) {
      line += arg;
      continue;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
      else line.append(backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

}  // namespace winapp

namespace winqt {

int& Argc() { return Args().argc; }
char** Argv() { return Args().argv; }

void SetArguments(int argc, char** argv) {
  Arguments& args = Args();
  args.argc = argc;
  args.argv = argv;
  args.commandLine = winapp::JoinCommandLine(argc, argv, 0);
}

namespace {

// The platform Qt will take: "-platform" among the arguments, else its variable.
std::string QtPlatformName() {
  for (int i = 1; i + 1 < Argc(); ++i)
    if (Argv()[i] && std::strcmp(Argv()[i], "-platform") == 0 && Argv()[i + 1]) return Argv()[i + 1];
  const char* env = std::getenv("QT_QPA_PLATFORM");
  return env ? env : "";
}

// Qt aborts when its X11 platform finds no display: say so and end instead.
// The probe's connection is returned open: an X server answers a new
// connection slowly right after one has closed, so it is closed only once
// Qt has made its own.
xcb_connection_t* RequireDisplay() {
  const std::string platform = QtPlatformName();
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool x11_only = platform == "xcb" || (platform.empty() && !(wayland && *wayland));
  if (!x11_only) return nullptr;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) == 0) return connection;
  xcb_disconnect(connection);
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "cannot open display %s\n",
               display && *display ? display : "(DISPLAY is not set)");
  std::exit(1);
}

// The first window's show starts the desktop's accessibility bridge, which waits for the
// session bus. Without a bus, libdbus tries to launch one: it forks the process, by then large
// with the engine's, and searches PATH for the launcher, while the window waits. The bus is
// looked up as soon as the application exists, the process still small; the show then finds
// the connection made (or refused). The lookup reads the environment, so it is done here, on
// the caller's thread, before the engine's start sets its variables.
void LookUpSessionBus() {
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("xcb") && platform != QLatin1String("wayland")) return;
  QDBusConnection::sessionBus();
}

}  // namespace

QApplication* EnsureApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    MainThreadQueue::Get().Attach();
    return existing;
  }
  if (!g_app) {
    xcb_connection_t* probe = RequireDisplay();
    g_app = new QApplication(Argc(), Argv());
    if (probe) xcb_disconnect(probe);
    LookUpSessionBus();
    // Windows programs end their loop themselves, not when a window closes.
    g_app->setQuitOnLastWindowClosed(false);
    MainThreadQueue::Get().Attach();
  }
  return g_app;
}

void EndApplication() {
  delete g_app;
  g_app = nullptr;
}

bool HasApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread; }

void PostToMainThread(std::function<void()> fn) { MainThreadQueue::Get().Post(std::move(fn)); }

}  // namespace winqt

DWORD WINAPI GetLastError() { return t_lastError; }
void WINAPI SetLastError(DWORD error) { t_lastError = error; }

namespace {
char g_moduleAnchor;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(&g_moduleAnchor);
}

LPWSTR WINAPI GetCommandLineW() { return Args().commandLine.data(); }

HRESULT WINAPI CoInitialize(LPVOID) { return S_OK; }
HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void WINAPI CoUninitialize() {}
