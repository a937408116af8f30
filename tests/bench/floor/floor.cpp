// The engine's floor: a bare QApplication with N QWebEngineViews (tabs of one window) on a page.
// Usage: floor <url> [views]
// The window takes the screen's available area, as the client's maximised window does, and the
// tabs open one after another, each shown when it opens, as the client's new tabs are.
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <functional>

int main(int argc, char** argv) {
  // Same engine settings as the client: no sandbox, no GPU.
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  QApplication app(argc, argv);
  const QUrl url(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about:blank"));
  const int views = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
  QTabWidget window;
  std::function<void()> open_tab = [&] {
    auto* view = new QWebEngineView(&window);
    if (window.count() + 1 < views) {
      QObject::connect(view, &QWebEngineView::loadFinished, &window,
                       [&open_tab] { open_tab(); }, Qt::SingleShotConnection);
    }
    view->load(url);
    window.setCurrentIndex(window.addTab(view, QString::number(window.count() + 1)));
  };
  open_tab();
  window.setGeometry(window.screen()->availableGeometry());
  window.show();
  return app.exec();
}
