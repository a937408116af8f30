/*
 * Runs a small HTTP server on Qt's event loop. Serve takes each accepted connection, collects
 * bytes up to the blank line, records the parsed request in seen_ and passes it to Answer_, which
 * looks the path up in routes_ and writes what the handler returns. Route fills that table, and
 * Fixed builds on Route. A stepped answer parks its socket and unsent pieces in stepping_ and
 * remaining_, so only one can be in flight at a time; SendNextPiece moves it on. Nothing here
 * blocks, so the caller must keep the event loop turning.
 */
#include "net_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#ifndef TEST_DATA_DIR
#error TEST_DATA_DIR must name tests/cef/data
#endif

namespace nettest {
namespace {

QByteArray ReadFile(const char* name) {
  QFile f(QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

NetServer::NetServer(bool tls) : tls_(tls) {
  if (tls) {
    auto* ssl = new QSslServer();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(ReadFile("loopback-cert.pem")));
    config.setPrivateKey(QSslKey(ReadFile("loopback-key.pem"), QSsl::Rsa));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    ssl->setSslConfiguration(config);
    server_.reset(ssl);
    // newConnection can come before the encrypted socket has joined the pending queue, so the TLS
    // server waits for pendingConnectionAvailable instead.
    QObject::connect(ssl, &QSslServer::pendingConnectionAvailable, ssl, [this] {
      while (QTcpSocket* s = server_->nextPendingConnection()) Serve(s);
    });
  } else {
    server_ = std::make_unique<QTcpServer>();
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
      while (QTcpSocket* s = server_->nextPendingConnection()) Serve(s);
    });
  }
  // Port 0 lets the system pick a free port; Url reads the chosen one back.
  server_->listen(QHostAddress::LocalHost, 0);
}

NetServer::~NetServer() { server_->close(); }

void NetServer::Route(const std::string& path, std::function<Answer(const SeenRequest&)> handler) {
  routes_[path] = std::move(handler);
}

void NetServer::Fixed(const std::string& path, const std::string& status, const std::string& body,
                      const std::string& headers) {
  // Content-Length counts the bytes of this array. The head ends without a line break because
  // Answer_ appends the blank line.
  const QByteArray b = QByteArray::fromStdString(body);
  QByteArray head = "HTTP/1.1 " + QByteArray::fromStdString(status) + "\r\n" +
                    QByteArray::fromStdString(headers) +
                    "Content-Length: " + QByteArray::number(b.size()) + "\r\nConnection: close";
  Route(path, [head, b](const SeenRequest&) {
    Answer a;
    a.head = head;
    a.pieces << b;
    return a;
  });
}

std::string NetServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" +
         std::to_string(server_->serverPort()) + path;
}

void NetServer::Serve(QTcpSocket* socket) {
  // A request may arrive over several reads, so the lambda shares one buffer per connection and
  // waits for the blank line.
  auto buffer = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
    buffer->append(socket->readAll());
    const int end = buffer->indexOf("\r\n\r\n");
    if (end < 0) return;
    SeenRequest r;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon > 0)
        r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    buffer->clear();
    seen_.push_back(r);
    Answer_(socket, r);
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void NetServer::Answer_(QTcpSocket* socket, const SeenRequest& request) {
  auto it = routes_.find(request.path.toStdString());
  Answer a;
  if (it != routes_.end()) {
    a = it->second(request);
  } else {
    a.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close";
  }
  if (a.hold) return;
  if (a.close_at_once) return socket->disconnectFromHost();
  socket->write(a.head + "\r\n\r\n");
  if (a.stepped && !a.pieces.isEmpty()) {
    socket->write(a.pieces.takeFirst());
    socket->flush();
    // A QPointer turns null once the socket is deleted, so SendNextPiece then returns false.
    stepping_ = socket;
    remaining_ = a.pieces;
    return;
  }
  for (const QByteArray& p : a.pieces) socket->write(p);
  socket->disconnectFromHost();
}

bool NetServer::SendNextPiece() {
  if (!stepping_ || remaining_.isEmpty()) return false;
  stepping_->write(remaining_.takeFirst());
  stepping_->flush();
  if (remaining_.isEmpty()) stepping_->disconnectFromHost();
  return true;
}

int ClosedPort() {
  // The system assigns a free port, and closing the listener leaves connections to it refused.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace nettest
