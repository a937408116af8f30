// The engine on Qt WebEngine.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "win_qt.h"
#include "src/engine/Engine.h"
#include "src/engine/QtEngine.h"
#include "src/cef_qt_convert.h"

namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}

namespace cefimpl {
namespace {

std::vector<QPointer<QObject>>& PendingDeletions() {
  static std::vector<QPointer<QObject>> pending;
  return pending;
}

// A deleted disk profile's folder and its cache folder inside it.
struct ClosingStore {
  std::string folder;
  std::string cache;
};

// The disk profiles deleted so far. The engine writes their stores (cookies, local storage) on
// threads of its own after the profile object is gone, and closes their files when done.
std::vector<ClosingStore>& ClosingStores() {
  static std::vector<ClosingStore> stores;
  return stores;
}

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Whether this process still has a file open in a deleted profile's stores (the cache aside,
// which the engine keeps until its own end).
bool StoreFilesOpen() {
  if (ClosingStores().empty()) return false;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return false;
  bool open = false;
  while (!open) {
    dirent* entry = readdir(fds);
    if (!entry) break;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n <= 0) continue;
    const std::string path(target, static_cast<size_t>(n));
    open = std::any_of(ClosingStores().begin(), ClosingStores().end(), [&](const ClosingStore& s) {
      return Inside(path, s.folder) && !Inside(path, s.cache);
    });
  }
  closedir(fds);
  return open;
}

class QtProfile : public EngineProfile {
 public:
  QtProfile(const ProfileOptions& options, const std::string& locale) {
    if (options.cache_path.empty()) {
      profile_ = new QWebEngineProfile();
    } else {
      const QString path = ToQString(options.cache_path);
      const QByteArray hash =
          QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
      profile_ = new QWebEngineProfile(QStringLiteral("tolvex-") + QString::fromLatin1(hash));
      QDir().mkpath(path);
      profile_->setPersistentStoragePath(path);
      profile_->setCachePath(path + QStringLiteral("/Cache"));
      profile_->setPersistentCookiesPolicy(options.persist_session_cookies
                                               ? QWebEngineProfile::ForcePersistentCookies
                                               : QWebEngineProfile::AllowPersistentCookies);
    }
    if (!options.accept_language_list.empty())
      profile_->setHttpAcceptLanguage(ToQString(options.accept_language_list));
    else if (!locale.empty())
      profile_->setHttpAcceptLanguage(ToQString(locale));
    if (!options.user_agent.empty())
      profile_->setHttpUserAgent(ToQString(options.user_agent));
    QObject::connect(profile_, &QWebEngineProfile::downloadRequested, profile_,
                     [profile = profile_](QWebEngineDownloadRequest* r) { RouteDownload(profile, r); });
  }

  ~QtProfile() override { DeleteSoon(profile_); }

  void SetCookieSchemes(const std::vector<std::string>& schemes) override {
    QStringList list;
    for (const auto& s : schemes) list << ToQString(s);
    profile_->cookieStore()->setCookieFilter(
        [list](const QWebEngineCookieStore::FilterRequest& request) {
          return list.contains(request.origin.scheme().toLower());
        });
  }

  void SetPdfViewerEnabled(bool enabled) override {
    profile_->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, enabled);
    profile_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, enabled);
  }

  void* NativeProfile() override { return profile_; }

 private:
  QWebEngineProfile* profile_ = nullptr;
};

class QtEngine : public Engine {
 public:
  int ProcessMain(int argc, const char** argv) override {
    // The engine's process code asks the application for its paths.
    int app_argc = argc;
    QCoreApplication app(app_argc, const_cast<char**>(argv));
    return QtWebEngineCore::processMain(argc, argv);
  }

  bool Start(const EngineStartup& startup) override {
    if (startup.helper_path.empty() || access(startup.helper_path.c_str(), X_OK) != 0)
      return false;
    qputenv("QTWEBENGINEPROCESS_PATH", QByteArray::fromStdString(startup.helper_path));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const auto& s : startup.switches) {
      if (!flags.isEmpty()) flags += ' ';
      flags += QByteArray::fromStdString(s);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    if (startup.no_sandbox) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without GPU compositing the engine draws its frames in software; the views then show
    // them without GL as well, as a window painted in software would.
    if (std::find(startup.switches.begin(), startup.switches.end(), "--disable-gpu-compositing") !=
        startup.switches.end())
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (startup.logging_disabled) QLoggingCategory::setFilterRules("qt.webenginecontext.info=false");
    locale_ = startup.locale;
    if (!locale_.empty()) QLocale::setDefault(QLocale(ToQString(locale_)));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return winqt::EnsureApplication() != nullptr;
  }

  std::unique_ptr<EngineProfile> CreateProfile(const ProfileOptions& options) override {
    return std::make_unique<QtProfile>(options, locale_);
  }

  std::unique_ptr<EnginePage> CreatePage(int browser_id, EngineProfile* profile,
                                         PageEvents* events) override {
    return MakeQtPage(static_cast<QWebEngineProfile*>(profile->NativeProfile()), events);
  }

  void Shutdown() override {
    FlushDeletions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The engine ends a deleted profile's stores through tasks of its own (the cookie store's
    // last commit among them) and closes their files when they are written. Left to the
    // engine's own end at the application's exit, that commit is sometimes lost; so the engine
    // runs on until the files are closed (some 20 ms), within a bound.
    QElapsedTimer waited;
    waited.start();
    do {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
      if (!StoreFilesOpen()) break;
      usleep(2000);
    } while (waited.elapsed() < kStoreCloseLimitMs);
  }

  void FlushDeletions() override {
    // Pages were queued before their profiles, so they go first.
    auto pending = std::move(PendingDeletions());
    PendingDeletions().clear();
    for (auto& p : pending) {
      auto* profile = qobject_cast<QWebEngineProfile*>(p.data());
      if (profile && !profile->isOffTheRecord()) {
        ClosingStore store{QDir(profile->persistentStoragePath()).canonicalPath().toStdString(),
                           QDir(profile->cachePath()).canonicalPath().toStdString()};
        auto& stores = ClosingStores();
        if (std::none_of(stores.begin(), stores.end(),
                         [&](const ClosingStore& s) { return s.folder == store.folder; }))
          stores.push_back(std::move(store));
      }
      delete p.data();
    }
  }

 private:
  static constexpr qint64 kStoreCloseLimitMs = 2000;
  std::string locale_;
};

}  // namespace

void DeleteSoon(QObject* object) {
  if (!object) return;
  PendingDeletions().emplace_back(object);
  object->deleteLater();
}

std::unique_ptr<Engine> MakeQtEngine() { return std::make_unique<QtEngine>(); }

}  // namespace cefimpl
