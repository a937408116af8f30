/*
 * Starts the engine with fixed test settings, answers its page requests from canned responses and
 * pumps the Qt event loop while a test waits. The server works through socket signals on the
 * thread that runs that loop, so a page loads only while something such as RunUntil is processing
 * events. Add stores complete responses that the connection handler looks up by path at request
 * time, so a path has to be added before it is requested.
 */
#include "engine_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include "include/cef_app.h"

namespace enginetest {
namespace {

class EngineApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override {
    // An empty process type means the browser process.
    if (process_type.empty()) {
      command_line->AppendSwitch("disable-gpu");
      command_line->AppendSwitch("disable-gpu-compositing");
    }
  }

 private:
  IMPLEMENT_REFCOUNTING(EngineApp);
};

}  // namespace

bool StartEngine(const std::string& cache_path) {
  CefSettings settings;
  settings.no_sandbox = 1;
  // Keeps the test program's own arguments from configuring the engine; EngineApp can still append
  // switches.
  settings.command_line_args_disabled = 1;
  CefString(&settings.locale) = "zh-CN";
  settings.log_severity = LOGSEVERITY_DISABLE;
  if (!cache_path.empty()) CefString(&settings.cache_path) = cache_path;
  return CefInitialize(CefMainArgs(), settings, new EngineApp(), nullptr);
}

PageServer::PageServer() {
  // Port 0 lets the system pick a free port, which Url reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      // Shared with the readyRead handler because a request can arrive in several pieces; nothing
      // is answered until the blank line ending the headers is there.
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        // "GET /login HTTP/1.1" splits into three parts, and the second is the lookup key, query
        // string included.
        const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QByteArray path = first.size() > 1 ? first[1] : QByteArray("/");
        QByteArray response = responses_.value(
            path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->write(response);
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

PageServer::~PageServer() { server_.close(); }

// extra_headers must end each line with CRLF, because Content-Length follows directly. The length
// counts UTF-8 bytes, not characters.
void PageServer::Add(const std::string& path, const std::string& html,
                     const std::string& extra_headers) {
  QByteArray body = QByteArray::fromStdString(html);
  QByteArray r = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
  r += QByteArray::fromStdString(extra_headers);
  r += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  r += body;
  responses_[QByteArray::fromStdString(path)] = r;
}

std::string PageServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
}

// Tests done() between event passes and once more for the result, so a condition with side effects
// runs again after it first holds.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return done();
}

}  // namespace enginetest
