// A loopback HTTP(S) server for the URL request tests: each path has a
// handler that builds the answer from the request; an answer may come in
// pieces that the test releases one at a time.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nettest {

struct SeenRequest {
  QByteArray method;
  QByteArray path;
  QMap<QByteArray, QByteArray> headers;  // lower-case names
};

struct Answer {
  QByteArray head;            // status line and headers, without the blank line
  QList<QByteArray> pieces;   // body bytes, written one after the other
  bool stepped = false;       // later pieces wait for SendNextPiece()
  bool close_at_once = false; // close the connection without answering
  bool hold = false;          // never answer
};

class NetServer {
 public:
  // tls: serve HTTPS with the test certificate (issued to 127.0.0.1, trusted by nobody).
  explicit NetServer(bool tls = false);
  ~NetServer();

  void Route(const std::string& path, std::function<Answer(const SeenRequest&)> handler);
  // A fixed answer: status line, body, extra header lines ("Name: value\r\n").
  void Fixed(const std::string& path, const std::string& status, const std::string& body,
             const std::string& headers = std::string());
  std::string Url(const std::string& path) const;
  // Writes the next piece of the stepped answer in flight; false when none is left.
  bool SendNextPiece();

  const std::vector<SeenRequest>& seen() const { return seen_; }

 private:
  void Serve(QTcpSocket* socket);
  void Answer_(QTcpSocket* socket, const SeenRequest& request);

  std::unique_ptr<QTcpServer> server_;
  bool tls_;
  std::map<std::string, std::function<Answer(const SeenRequest&)>> routes_;
  std::vector<SeenRequest> seen_;
  QPointer<QTcpSocket> stepping_;
  QList<QByteArray> remaining_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

}  // namespace nettest
