// The engine on Qt WebEngine.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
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
    // The engine ends a profile's storage through tasks of its own (the cookie store's last
    // commit among them): let them run while the engine still runs its threads.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 200);
  }

  void FlushDeletions() override {
    // Pages were queued before their profiles, so they go first.
    auto pending = std::move(PendingDeletions());
    PendingDeletions().clear();
    for (auto& p : pending) delete p.data();
  }

 private:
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
