/*
 * Serves canned answers over a real loopback socket, so that client code can be tested with its
 * own networking. One thread accepts connections and starts a worker for each; the worker reads
 * the headers, records the request, asks the responder and sends its answer. The mutex covers the
 * recorded requests and the worker list, and the stop flag ends the accept loop as well as held
 * answers.
 */
#include "LoopbackHttpServer.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_http {

LoopbackHttpServer::LoopbackHttpServer(Responder responder) : responder_(std::move(responder)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname reads it back below.
  addr.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::listen(listen_fd_, 64);
  socklen_t len = sizeof(addr);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since the thread uses the listening socket at once.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The order matters: the flag ends the accept loop, and only after that thread is joined is the
  // worker list final and can be walked without the lock.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  thread_.join();
  ::close(listen_fd_);
  for (std::thread& worker : workers_) worker.join();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<Request> LoopbackHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

Response LoopbackHttpServer::Ok(const std::string& body, const std::string& type) {
  return {"HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body};
}

Response LoopbackHttpServer::Redirect(const std::string& location) {
  return {"HTTP/1.1 302 Found\r\nLocation: " + location +
          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
}

void LoopbackHttpServer::Serve() {
  while (!stopping_) {
    pollfd p = {listen_fd_, POLLIN, 0};
    // Waking every 100 ms lets the loop see the stop flag when nobody connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] { Handle(fd); });
  }
}

void LoopbackHttpServer::Handle(int fd) {
  std::string raw;
  char buffer[4096];
  while (raw.find("\r\n\r\n") == std::string::npos) {
    pollfd p = {fd, POLLIN, 0};
    // A client that sends nothing for two seconds is handled with what has arrived so far.
    if (::poll(&p, 1, 2000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  Request request;
  request.raw = raw.substr(0, raw.find("\r\n\r\n"));
  size_t sp1 = raw.find(' ');
  size_t sp2 = sp1 == std::string::npos ? sp1 : raw.find(' ', sp1 + 1);
  if (sp2 != std::string::npos) {
    request.method = raw.substr(0, sp1);
    request.path = raw.substr(sp1 + 1, sp2 - sp1 - 1);
  }
  {
    // Recorded before the responder runs and before any hold, so a test can see the request while
    // its answer is still pending.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  // Runs on the worker's thread, so a responder may be called by several connections at once.
  Response response = responder_(request);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(response.hold_ms);
  while (!stopping_ && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  size_t sent = 0;
  while (sent < response.raw.size()) {
    // MSG_NOSIGNAL turns a connection closed by the client into an error here instead of a SIGPIPE
    // that would end the test process.
    ssize_t n = ::send(fd, response.raw.data() + sent, response.raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  // Drain until the client closes, so that it sees the whole answer.
  while (true) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    if (::recv(fd, buffer, sizeof(buffer), 0) <= 0) break;
  }
  ::close(fd);
}

}  // namespace testing_http
