// The engine's floor: a bare QApplication with N QWebEngineViews (tabs of one window) on a page.
// Usage: floor <url> [views] [dwell-ms]
// It starts the engine as the client does: the client's Chromium switches (its application
// object's and those its engine layer adds for its settings; without GPU compositing its views
// show the pages without GL, as the client's do), a disk profile under
// $TMPDIR/Browser with the client's language and cookie schemes (cookies for http and https
// origins only: the engine asks the filter on its main thread), pages that may load the PDF
// viewer, and a window of the screen's available area, as the client's maximised window. The
// tabs open one after another, each shown when it opens, as the client's new tabs are, and the
// next opens dwell-ms after a tab's page has loaded (so that each tab has drawn its page before
// it goes to the background, as the benchmark's client tabs have); the tab widget hides the
// views that are not current.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <functional>

int main(int argc, char** argv) {
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          "--enable-system-flash --process-per-site --enable-caret-browsing "
          "--auto-positioned-ime-window --disable-surfaces --disable-gpu "
          "--disable-gpu-compositing --no-sandbox --lang=zh-CN --disable-logging --log-level=3");
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  QLocale::setDefault(QLocale(QStringLiteral("zh-CN")));
  // Without GPU compositing the client's engine layer shows the pages without GL.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const QUrl url(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about:blank"));
  const int views = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
  const int dwell_ms = argc > 3 ? std::max(0, atoi(argv[3])) : 0;

  const QString tmp = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
  const QString path = QDir(tmp).filePath(QStringLiteral("Browser"));
  QDir().mkpath(path);
  QWebEngineProfile profile(QStringLiteral("floor-") +
                            QString::fromLatin1(QCryptographicHash::hash(
                                path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
  profile.setPersistentStoragePath(path);
  profile.setCachePath(path + QStringLiteral("/Cache"));
  profile.setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  profile.setHttpAcceptLanguage(QStringLiteral("zh-CN"));
  profile.cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest& request) {
    const QString scheme = request.origin.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
  });

  int result = 0;
  {
    QTabWidget window;
    std::function<void()> open_tab = [&] {
      auto* view = new QWebEngineView(&window);
      view->setPage(new QWebEnginePage(&profile, view));
      // The client's pages may load the PDF viewer.
      view->page()->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
      view->page()->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
      if (window.count() + 1 < views) {
        QObject::connect(view, &QWebEngineView::loadFinished, &window,
                         [&open_tab, &window, dwell_ms] {
                           QTimer::singleShot(dwell_ms, &window, [&open_tab] { open_tab(); });
                         },
                         Qt::SingleShotConnection);
      }
      view->load(url);
      window.setCurrentIndex(window.addTab(view, QString::number(window.count() + 1)));
    };
    open_tab();
    window.setGeometry(window.screen()->availableGeometry());
    window.show();
    result = app.exec();
  }
  return result;
}
