// Shared pieces of the real-engine tests: engine start-up, a loopback HTTP
// server and a bounded wait on the event loop.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>

#include <functional>
#include <string>

namespace enginetest {

// CefInitialize as the tests run the engine: no sandbox, no GPU, the client's
// locale. An empty cache_path keeps the first profile in memory.
bool StartEngine(const std::string& cache_path = std::string());

// Serves fixed pages on 127.0.0.1: path -> full HTTP response.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  void Add(const std::string& path, const std::string& html,
           const std::string& extra_headers = std::string());
  std::string Url(const std::string& path) const;

 private:
  QTcpServer server_;
  QMap<QByteArray, QByteArray> responses_;
};

// Runs the event loop until done() is true or the guard of 20 s passes;
// returns done(). The guard only keeps a broken engine from hanging CI.
bool RunUntil(const std::function<bool()>& done);

}  // namespace enginetest
