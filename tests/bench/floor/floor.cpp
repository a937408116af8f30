// The engine's floor: a bare QApplication with N QWebEngineViews (tabs of one window) on a page.
// Usage: floor <url> [views]
#include <QApplication>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  // Same engine settings as the client: no sandbox, no GPU.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  QApplication app(argc, argv);
  const QUrl url(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about:blank"));
  const int views = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
  QTabWidget window;
  for (int i = 0; i < views; ++i) {
    auto* view = new QWebEngineView(&window);
    view->load(url);
    window.addTab(view, QString::number(i + 1));
  }
  window.showMaximized();
  return app.exec();
}
