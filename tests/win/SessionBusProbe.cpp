// Started on an X display: serves a session bus that answers nothing for a
// while, and checks that the application's creation has finished its lookup
// of the bus (which reads the environment) before it returns, so that nothing
// reads the environment while the engine's start writes it.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "win_qt.h"
#include "windows.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("bus").toStdString();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0) {
    std::perror("bus socket");
    return 2;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);

  // The bus takes the connection, keeps it unanswered for 300 ms and closes it.
  std::atomic<bool> answered{false};
  std::thread bus([&] {
    const int peer = accept(listener, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(peer);
    answered = true;
  });

  winqt::EnsureApplication();
  const bool done = answered;
  if (!done) {
    std::fprintf(stderr, "the session bus was still being looked up after the application's creation\n");
    shutdown(listener, SHUT_RDWR);
  }
  bus.join();
  close(listener);
  winqt::EndApplication();
  return done ? 0 : 1;
}
