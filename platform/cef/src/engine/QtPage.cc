// A page and its view on Qt WebEngine.
#include <QPointer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdlib>

#include "include/internal/cef_types.h"
#include "src/engine/QtEngine.h"

namespace cefimpl {
namespace {

class WebPage : public QWebEnginePage {
 public:
  WebPage(QWebEngineProfile* profile, QObject* parent, PageEvents** events)
      : QWebEnginePage(profile, parent), events_(events) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    if (!*events_) return;
    int severity = LOGSEVERITY_INFO;
    if (level == WarningMessageLevel) severity = LOGSEVERITY_WARNING;
    if (level == ErrorMessageLevel) severity = LOGSEVERITY_ERROR;
    (*events_)->OnConsoleMessage(severity, message.toStdString(), source.toStdString(), line);
  }

 private:
  PageEvents** events_;
};

int TerminationStatus(QWebEnginePage::RenderProcessTerminationStatus status) {
  switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return TS_PROCESS_CRASHED;
    case QWebEnginePage::KilledTerminationStatus: return TS_PROCESS_WAS_KILLED;
    default: return TS_ABNORMAL_TERMINATION;
  }
}

class QtPage : public EnginePage {
 public:
  QtPage(QWebEngineProfile* profile, PageEvents* events) : events_(events) {
    view_ = new QWebEngineView();
    // The view owns the page: it must not outlive it.
    page_ = new WebPage(profile, view_, &events_);
    view_->setPage(page_);
    QWebEnginePage* p = page_;
    QObject::connect(p, &QWebEnginePage::urlChanged, p, [this](const QUrl& url) {
      if (events_) events_->OnUrlChanged(url.toString().toStdString());
    });
    QObject::connect(p, &QWebEnginePage::titleChanged, p, [this](const QString& title) {
      if (events_) events_->OnTitleChanged(title.toStdString());
    });
    QObject::connect(p, &QWebEnginePage::loadingChanged, p,
                     [this](const QWebEngineLoadingInfo& info) { OnLoading(info); });
    QObject::connect(p, &QWebEnginePage::fullScreenRequested, p,
                     [this](QWebEngineFullScreenRequest request) {
                       request.accept();
                       if (events_) events_->OnFullscreenRequested(request.toggleOn());
                     });
    QObject::connect(p, &QWebEnginePage::windowCloseRequested, p, [this] {
      if (events_) events_->OnCloseAllowed();
    });
    QObject::connect(p, &QWebEnginePage::renderProcessTerminated, p,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                       if (events_) events_->OnRenderProcessTerminated(TerminationStatus(status));
                     });
  }

  ~QtPage() override { Detach(); }

  void Load(const std::string& url) override { if (page_) page_->load(QUrl(QString::fromStdString(url))); }
  std::string Url() override { return page_ ? page_->url().toString().toStdString() : std::string(); }
  bool IsLoading() override { return loading_; }
  bool CanGoBack() override { return page_ && page_->history()->canGoBack(); }
  bool CanGoForward() override { return page_ && page_->history()->canGoForward(); }
  void GoBack() override { if (page_) page_->triggerAction(QWebEnginePage::Back); }
  void GoForward() override { if (page_) page_->triggerAction(QWebEnginePage::Forward); }
  void Reload(bool ignore_cache) override {
    if (page_) page_->triggerAction(ignore_cache ? QWebEnginePage::ReloadAndBypassCache
                                      : QWebEnginePage::Reload);
  }
  void Stop() override { if (page_) page_->triggerAction(QWebEnginePage::Stop); }
  void RequestClose() override { if (page_) page_->triggerAction(QWebEnginePage::RequestClose); }
  void SetFocus(bool focus) override {
    if (!view_) return;
    if (focus)
      view_->setFocus(Qt::OtherFocusReason);
    else
      view_->clearFocus();
  }
  void RunJavaScript(const std::string& code) override {
    if (page_) page_->runJavaScript(QString::fromStdString(code));
  }
  void SetPdfViewerEnabled(bool enabled) override {
    if (!page_) return;
    page_->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, enabled);
    page_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, enabled);
  }
  QWidget* View() override { return view_; }

  void Detach() override {
    events_ = nullptr;
    if (page_) {
      QObject::disconnect(page_, nullptr, nullptr, nullptr);
      page_->triggerAction(QWebEnginePage::Stop);
    }
    if (view_) {
      view_->hide();
      view_->setParent(nullptr);
      DeleteSoon(view_.data());
    }
    page_ = nullptr;
    view_ = nullptr;
  }

 private:
  void OnLoading(const QWebEngineLoadingInfo& info) {
    if (!events_) return;
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        loading_ = true;
        events_->OnLoadStarted();
        break;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        loading_ = false;
        events_->OnLoadFinished(true, 200, std::string(), std::string());
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading_ = false;
        events_->OnLoadFinished(false, ERR_ABORTED, "aborted", info.url().toString().toStdString());
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus: {
        loading_ = false;
        const bool http = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        if (http) {
          // An HTTP error status is a finished load with that status.
          events_->OnLoadFinished(true, info.errorCode(), std::string(), std::string());
        } else {
          const int code = info.errorCode() ? -std::abs(info.errorCode()) : ERR_FAILED;
          events_->OnLoadFinished(false, code, info.errorString().toStdString(),
                                  info.url().toString().toStdString());
        }
        break;
      }
    }
  }

  PageEvents* events_;
  QPointer<QWebEngineView> view_;
  QPointer<WebPage> page_;
  bool loading_ = false;
};

}  // namespace

std::unique_ptr<EnginePage> MakeQtPage(QWebEngineProfile* profile, PageEvents* events) {
  if (!profile) return nullptr;
  return std::make_unique<QtPage>(profile, events);
}

}  // namespace cefimpl
