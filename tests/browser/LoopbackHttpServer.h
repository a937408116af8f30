// A small HTTP server on 127.0.0.1 for tests: answers each request with what the
// test's responder returns, and records the raw requests.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_http {

struct Request {
  std::string method;
  std::string path;
  std::string raw;  // request line and headers as received
};

// The raw answer to send (status line, headers, body); an empty answer closes
// the connection at once. `hold_ms` keeps the connection open first.
struct Response {
  std::string raw;
  int hold_ms = 0;
};

class LoopbackHttpServer {
 public:
  using Responder = std::function<Response(const Request&)>;

  explicit LoopbackHttpServer(Responder responder);
  ~LoopbackHttpServer();

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<Request> requests();

  static Response Ok(const std::string& body, const std::string& type = "text/plain");
  static Response Redirect(const std::string& location);

 private:
  void Serve();
  void Handle(int fd);

  Responder responder_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<std::thread> workers_;
};

}  // namespace testing_http
