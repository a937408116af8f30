// TOLVEX_SAVE_DIALOG=accept|cancel answers the save dialog without showing
// it (for automated runs): accept takes the proposed path, cancel cancels.
#include "src/cef_download.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "include/cef_download_handler.h"
#include "src/cef_context.h"
#include "src/cef_qt_convert.h"

namespace cefimpl {
namespace {

class DownloadItemImpl : public CefDownloadItem {
 public:
  explicit DownloadItemImpl(std::shared_ptr<EngineDownload> d) : d_(std::move(d)) {}

  bool IsValid() override { return d_ != nullptr; }
  bool IsInProgress() override {
    const auto s = S().state;
    return s == EngineDownload::kInProgress || s == EngineDownload::kRequested;
  }
  bool IsComplete() override { return S().state == EngineDownload::kCompleted; }
  bool IsCanceled() override { return S().state == EngineDownload::kCancelled; }
  bool IsInterrupted() override { return S().state == EngineDownload::kInterrupted; }
  int64 GetCurrentSpeed() override { return 0; }
  int GetPercentComplete() override {
    const auto s = S();
    if (s.state == EngineDownload::kCompleted) return 100;
    if (s.total <= 0) return -1;
    return static_cast<int>(s.received * 100 / s.total);
  }
  int64 GetTotalBytes() override { return S().total; }
  int64 GetReceivedBytes() override { return S().received; }
  CefString GetFullPath() override { return S().path; }
  uint32 GetId() override { return S().id; }
  CefString GetURL() override { return S().url; }
  CefString GetOriginalUrl() override { return S().url; }
  CefString GetSuggestedFileName() override { return S().suggested_name; }
  CefString GetContentDisposition() override { return CefString(); }
  CefString GetMimeType() override { return S().mime_type; }

 private:
  EngineDownload::Snapshot S() { return d_ ? d_->Get() : EngineDownload::Snapshot(); }
  std::shared_ptr<EngineDownload> d_;
  IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

class BeforeDownloadCallbackImpl : public CefBeforeDownloadCallback {
 public:
  void Continue(const CefString& download_path, bool show_dialog) override {
    if (answered) return;
    answered = true;
    path = download_path.ToString();
    dialog = show_dialog;
  }
  bool answered = false;
  bool dialog = false;
  std::string path;

 private:
  IMPLEMENT_REFCOUNTING(BeforeDownloadCallbackImpl);
};

class DownloadItemCallbackImpl : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallbackImpl(std::weak_ptr<EngineDownload> d) : d_(std::move(d)) {}
  void Cancel() override {
    if (auto d = d_.lock()) d->Cancel();
  }
  void Pause() override {
    if (auto d = d_.lock()) d->Pause();
  }
  void Resume() override {
    if (auto d = d_.lock()) d->Resume();
  }

 private:
  std::weak_ptr<EngineDownload> d_;
  IMPLEMENT_REFCOUNTING(DownloadItemCallbackImpl);
};

// Paths of the downloads being asked about or running: no two downloads
// write one file.
std::set<QString>& ReservedPaths() {
  static auto* paths = new std::set<QString>();
  return *paths;
}

// The path a download may take: path itself when no other download holds it,
// else the first free "name (n).ext" beside it that neither a download holds
// nor an existing file has.
QString FreePath(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  if (!ReservedPaths().count(clean)) return clean;
  const QFileInfo info(clean);
  const QString name = info.fileName();
  // The extension is the last one ("a.b.zip": ".zip"), with a ".tar" before
  // it kept with it ("a.tar.gz": ".tar.gz"); a leading dot starts none.
  qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 4 && name.left(dot).endsWith(QLatin1String(".tar"), Qt::CaseInsensitive)) dot -= 4;
  if (dot <= 0) dot = name.size();
  const QString stem = name.left(dot), extension = name.mid(dot);
  for (int n = 1;; ++n) {
    const QString candidate = info.dir().filePath(stem + QStringLiteral(" (%1)").arg(n) + extension);
    if (!ReservedPaths().count(candidate) && !QFileInfo::exists(candidate)) return candidate;
  }
}

// One download from its question to its end.
struct Running {
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefDownloadHandler> handler;
  std::shared_ptr<EngineDownload> download;
  CefRefPtr<CefDownloadItem> item;
  CefRefPtr<CefDownloadItemCallback> callback;
  QString reserved;  // the path held for it
  bool ended = false;

  void Reserve(const QString& path) {
    Release();
    reserved = FreePath(path);
    ReservedPaths().insert(reserved);
  }
  void Release() {
    if (!reserved.isEmpty()) ReservedPaths().erase(reserved);
    reserved.clear();
  }
};

std::vector<std::shared_ptr<Running>>& RunningDownloads() {
  static auto* list = new std::vector<std::shared_ptr<Running>>();
  return *list;
}

void Report(const std::shared_ptr<Running>& r) {
  if (r->ended || !Context::Get().accepting_tasks()) return;
  const auto state = r->download->Get().state;
  const bool last = state == EngineDownload::kCompleted ||
                    state == EngineDownload::kCancelled ||
                    state == EngineDownload::kInterrupted;
  if (last) r->ended = true;
  r->handler->OnDownloadUpdated(r->browser, r->item, r->callback);
  if (last) {
    auto& list = RunningDownloads();
    std::erase(list, r);
    r->download->SetObserver(nullptr);
    r->Release();
  }
}

// The path the user settles on; empty when the dialog was cancelled.
std::string AskForPath(const std::string& proposed, QWidget* parent) {
  const char* answer = std::getenv("TOLVEX_SAVE_DIALOG");
  if (answer && std::strcmp(answer, "accept") == 0) return proposed;
  if (answer && std::strcmp(answer, "cancel") == 0) return std::string();
  QFileDialog dialog(parent ? parent->window() : nullptr, QStringLiteral("Save File"),
                     ToQString(proposed));
  dialog.setObjectName(QStringLiteral("TolvexSaveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(ToQString(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return ToUtf8(dialog.selectedFiles().first());
}

}  // namespace

void BeginDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefClient> client,
                   std::shared_ptr<EngineDownload> download, QWidget* dialog_parent) {
  CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
  if (!handler) return download->Cancel();
  CefRefPtr<CefDownloadItem> item = new DownloadItemImpl(download);
  CefRefPtr<BeforeDownloadCallbackImpl> callback = new BeforeDownloadCallbackImpl();
  const std::string suggested = download->Get().suggested_name;
  handler->OnBeforeDownload(browser, item, suggested, callback.get());
  // The engine decides while it asks: an unanswered question cancels.
  if (!callback->answered) return download->Cancel();

  std::string path = callback->path;
  if (path.empty()) {
    path = ToUtf8(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                  QLatin1Char('/') + ToQString(suggested));
  }
  auto running = std::make_shared<Running>();
  running->browser = browser;
  running->handler = handler;
  running->download = download;
  running->item = item;
  running->callback = new DownloadItemCallbackImpl(download);
  // Held from the question on: another download may start while the dialog is open.
  running->Reserve(ToQString(path));
  if (callback->dialog) {
    path = AskForPath(ToUtf8(running->reserved), dialog_parent);
    if (path.empty() || !Context::Get().accepting_tasks()) {
      running->Release();
      download->Cancel();
      return Report(running);
    }
    // The user's choice, unless another download has taken it meanwhile.
    running->Reserve(ToQString(path));
  }
  RunningDownloads().push_back(running);
  std::weak_ptr<Running> weak = running;
  download->SetObserver([weak] {
    if (auto r = weak.lock()) Report(r);
  });
  download->Accept(ToUtf8(running->reserved));
  Report(running);
}

void EndDownloads() {
  auto list = std::move(RunningDownloads());
  RunningDownloads().clear();
  for (auto& r : list) {
    r->ended = true;
    r->download->SetObserver(nullptr);
    r->download->Cancel();
    r->Release();
  }
}

}  // namespace cefimpl
