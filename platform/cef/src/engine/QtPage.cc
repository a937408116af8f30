// A page and its view on Qt WebEngine.
#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <functional>
#include <map>

#include "include/internal/cef_types.h"
#include "src/engine/QtEngine.h"
#include "win_qt.h"
#include "src/cef_qt_convert.h"

namespace cefimpl {
namespace {

// Where a page's view and engine page look once their page has ended: they are deleted in a
// later task and can still receive events until then.
PageEvents* const kNoEvents = nullptr;

// The page's own dialogs (alert, confirm, prompt, leave-page): shown over its
// window but modal to nothing, so that a page that loops on them never traps
// the client; the tab and the window still close, and that ends them.
class WebPage : public QWebEnginePage {
 public:
  // events is the address of the owning QtPage's member, not the PageEvents itself, so clearing
  // that member silences this page at once.
  WebPage(QWebEngineProfile* profile, QObject* parent, PageEvents* const* events)
      : QWebEnginePage(profile, parent), events_(events) {}

  // Points at a constant null instead, because the QtPage that holds the real member goes before
  // this object does.
  void Forget() { events_ = &kNoEvents; }

  bool InDialog() const { return running_ > 0; }

  // Rejects the open dialogs and answers any later one at once.
  void EndDialogs() {
    // Set before the rejects, so a script that loops on alert() gets no new box once its current
    // one ends. reject() just tells the nested loop to quit; Run removes the entry from open_
    // later, after this iteration.
    dialogs_ended_ = true;
    for (const QPointer<QDialog>& d : open_)
      if (d) d->reject();
  }

  // Runs fn once no dialog of this page is on the stack any more (the page
  // must outlive the engine's call that shows it).
  void AfterDialogs(std::function<void()> fn) {
    // With no dialog open fn runs inside this call; otherwise the outermost Run calls it when it
    // ends.
    if (running_ == 0) return fn();
    after_dialogs_.push_back(std::move(fn));
  }

 protected:
  void javaScriptAlert(const QUrl& origin, const QString& msg) override {
    RunBox(origin, QStringLiteral("Alert"), msg, QMessageBox::Ok);
  }

  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
    return RunBox(origin, QStringLiteral("Confirm"), msg, QMessageBox::Ok | QMessageBox::Cancel);
  }

  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                        QString* result) override {
    // The flag is never cleared, so a prompt asked for after EndDialogs counts as cancelled.
    if (dialogs_ended_) return false;
    auto* dialog = new QInputDialog(Owner());
    dialog->setWindowTitle(Title(origin, QStringLiteral("Prompt")));
    dialog->setLabelText(msg);
    dialog->setTextValue(defaultValue);
    // The dialog is a child of the owner window and is deleted with it, possibly while Run waits,
    // so it is reached through a guard from here on.
    QPointer<QInputDialog> guard(dialog);
    const bool accepted = Run(dialog, [guard] { return guard && guard->result() == QDialog::Accepted; });
    // Run returns true just for a dialog that survived its loop. A cancelled prompt leaves *result
    // untouched.
    if (accepted && result) *result = guard->textValue();
    // Does nothing if the window has already deleted the dialog.
    delete guard.data();
    return accepted;
  }

  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override {
    if (!*events_) return;
    // Info is the starting value, so a level other than warning or error is reported as info.
    int severity = LOGSEVERITY_INFO;
    if (level == WarningMessageLevel) severity = LOGSEVERITY_WARNING;
    if (level == ErrorMessageLevel) severity = LOGSEVERITY_ERROR;
    (*events_)->OnConsoleMessage(severity, ToUtf8(message), ToUtf8(source), line);
  }

 private:
  // The parent is the view, as QtPage sets it up, and window() gives the top-level widget around
  // it. Without a view the dialog gets no owner.
  QWidget* Owner() const {
    auto* view = qobject_cast<QWidget*>(parent());
    return view ? view->window() : nullptr;
  }

  // An alert from example.com is titled "Alert - example.com"; an address without a host, such as
  // a local file, gives plain "Alert".
  static QString Title(const QUrl& origin, const QString& kind) {
    const QString host = origin.host();
    return host.isEmpty() ? kind : kind + QStringLiteral(" - ") + host;
  }

  bool RunBox(const QUrl& origin, const QString& kind, const QString& msg,
              QMessageBox::StandardButtons buttons) {
    if (dialogs_ended_) return false;
    auto* box = new QMessageBox(QMessageBox::NoIcon, Title(origin, kind), msg, buttons, Owner());
    // The message is the page's own text; as plain text, markup in it is shown and not rendered.
    box->setTextFormat(Qt::PlainText);
    QPointer<QMessageBox> guard(box);
    // A box ends with the standard button that answered it.
    const bool accepted = Run(box, [guard] { return guard && guard->result() == QMessageBox::Ok; });
    delete guard.data();
    return accepted;
  }

  // Shows the dialog and waits for it in a loop of its own; a dialog that is
  // rejected or deleted (with its window) counts as not accepted.
  bool Run(QDialog* dialog, const std::function<bool()>& accepted) {
    dialog->setWindowModality(Qt::NonModal);
    QPointer<QDialog> guard(dialog);
    open_.push_back(guard);
    // A count and not a flag: while one loop waits, events go on being handled and the page can
    // open a further dialog inside it.
    ++running_;
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // Covers a dialog deleted together with its window, which would otherwise leave the loop
    // waiting.
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    // The guard is tested first because accepted() reads the dialog. An answer given once
    // EndDialogs has run counts as not accepted.
    const bool ok = guard && accepted() && !dialogs_ended_;
    if (guard) guard->hide();
    // Also clears entries whose dialogs were deleted, so open_ does not collect null pointers.
    std::erase_if(open_, [&guard](const QPointer<QDialog>& d) { return d.isNull() || d == guard; });
    // With one dialog opened inside another the count goes 2, 1, 0, and the waiting functions run
    // at 0, from the outermost loop. The list is moved out first, so a function that adds another
    // does not disturb the iteration.
    if (--running_ == 0) {
      auto after = std::move(after_dialogs_);
      after_dialogs_.clear();
      for (auto& fn : after) fn();
    }
    return ok;
  }

  PageEvents* const* events_;
  std::vector<QPointer<QDialog>> open_;
  int running_ = 0;
  bool dialogs_ended_ = false;
  std::vector<std::function<void()>> after_dialogs_;
};

// The engine's status as it came: a renderer's end may report a value
// outside the enumeration (-1), so it is read as its bytes, never as the enum.
int TerminationStatus(const QWebEnginePage::RenderProcessTerminationStatus& status) {
  std::underlying_type_t<QWebEnginePage::RenderProcessTerminationStatus> raw;
  std::memcpy(&raw, &status, sizeof raw);
  if (raw == QWebEnginePage::CrashedTerminationStatus) return TS_PROCESS_CRASHED;
  if (raw == QWebEnginePage::KilledTerminationStatus) return TS_PROCESS_WAS_KILLED;
  // Takes in a value outside the enumeration such as -1, and a normal exit as well.
  return TS_ABNORMAL_TERMINATION;
}

// Qt's Meta modifier is reported as the command key. Ctrl+Shift on the keypad gives CONTROL_DOWN,
// SHIFT_DOWN and IS_KEY_PAD together.
uint32 EventFlags(Qt::KeyboardModifiers m, bool keypad) {
  uint32 f = EVENTFLAG_NONE;
  if (m & Qt::ShiftModifier) f |= EVENTFLAG_SHIFT_DOWN;
  if (m & Qt::ControlModifier) f |= EVENTFLAG_CONTROL_DOWN;
  if (m & Qt::AltModifier) f |= EVENTFLAG_ALT_DOWN;
  if (m & Qt::MetaModifier) f |= EVENTFLAG_COMMAND_DOWN;
  if (keypad) f |= EVENTFLAG_IS_KEY_PAD;
  return f;
}

int Disposition(QWebEngineNewWindowRequest::DestinationType d) {
  switch (d) {
    case QWebEngineNewWindowRequest::InNewWindow: return WOD_NEW_WINDOW;
    case QWebEngineNewWindowRequest::InNewTab: return WOD_NEW_FOREGROUND_TAB;
    case QWebEngineNewWindowRequest::InNewDialog: return WOD_NEW_POPUP;
    case QWebEngineNewWindowRequest::InNewBackgroundTab: return WOD_NEW_BACKGROUND_TAB;
  }
  // Reached for a value the enumeration does not name. The switch has no default, so a compiler
  // can warn when an enumerator is added.
  return WOD_UNKNOWN;
}

// The view: its focus proxy (the widget that gets the page's input) is
// filtered for keys and drags before the page sees them, and the context
// menu goes to the layer.
class WebView : public QWebEngineView {
 public:
  explicit WebView(PageEvents* const* events) : events_(events) {}

  void Forget() { events_ = &kNoEvents; }

  // The user's last input was a middle click or held Ctrl, Shift or Meta.
  bool modified_input() const { return modified_input_; }

  // Moves the event filter to the current focus proxy, which the engine may replace. A repeated
  // call with the same proxy changes nothing, and hooked_ is null by itself if the old widget was
  // deleted.
  void Hook() {
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == hooked_) return;
    if (hooked_) hooked_->removeEventFilter(this);
    hooked_ = proxy;
    proxy->installEventFilter(this);
  }

 protected:
  // A refused drag, ignored by the focus proxy, comes on to the view itself.
  void dragEnterEvent(QDragEnterEvent* e) override {
    // eventFilter sets the flag when the client refuses the drag. It holds for the moves and the
    // drop that follow, until the drag leaves or is dropped.
    if (drag_refused_) return e->ignore();
    QWebEngineView::dragEnterEvent(e);
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (drag_refused_) return e->ignore();
    QWebEngineView::dragMoveEvent(e);
  }
  void dragLeaveEvent(QDragLeaveEvent* e) override {
    drag_refused_ = false;
    QWebEngineView::dragLeaveEvent(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (drag_refused_) {
      // Cleared here because a drop ends the drag without a leave event.
      drag_refused_ = false;
      return e->ignore();
    }
    QWebEngineView::dropEvent(e);
  }

  bool event(QEvent* e) override {
    // These events can mean a new focus proxy. It may not be set yet while the event is being
    // delivered, so Hook runs from a zero timer; with the view as context, the timer is dropped if
    // the view is deleted.
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished ||
        e->type() == QEvent::Show)
      QTimer::singleShot(0, this, [this] { Hook(); });
    return QWebEngineView::event(e);
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    QWebEngineContextMenuRequest* r = lastContextMenuRequest();
    // Without a request from the page, or once the page has ended, no menu is reported.
    if (!r || !*events_) return;
    ContextMenuData d;
    d.x = r->position().x();
    d.y = r->position().y();
    d.link_url = ToUtf8(r->linkUrl());
    d.title = ToUtf8(r->linkText());
    d.source_url = ToUtf8(r->mediaUrl());
    d.selection = ToUtf8(r->selectedText());
    d.editable = r->isContentEditable();
    d.page_url = ToUtf8(page()->url());
    d.frame_url = d.page_url;
    d.has_image = r->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    // The type is a set of flags, not one value: an image inside a link gives PAGE, LINK and
    // MEDIA.
    d.type_flags = CM_TYPEFLAG_PAGE;
    if (!d.link_url.empty()) d.type_flags |= CM_TYPEFLAG_LINK;
    if (r->mediaType() != QWebEngineContextMenuRequest::MediaTypeNone)
      d.type_flags |= CM_TYPEFLAG_MEDIA;
    if (!d.selection.empty()) d.type_flags |= CM_TYPEFLAG_SELECTION;
    if (d.editable) d.type_flags |= CM_TYPEFLAG_EDITABLE;
    const auto f = r->editFlags();
    // The bits are translated one by one, so nothing relies on Qt and CEF numbering them alike.
    const std::pair<QWebEngineContextMenuRequest::EditFlag, uint32> edit[] = {
        {QWebEngineContextMenuRequest::CanUndo, CM_EDITFLAG_CAN_UNDO},
        {QWebEngineContextMenuRequest::CanRedo, CM_EDITFLAG_CAN_REDO},
        {QWebEngineContextMenuRequest::CanCut, CM_EDITFLAG_CAN_CUT},
        {QWebEngineContextMenuRequest::CanCopy, CM_EDITFLAG_CAN_COPY},
        {QWebEngineContextMenuRequest::CanPaste, CM_EDITFLAG_CAN_PASTE},
        {QWebEngineContextMenuRequest::CanDelete, CM_EDITFLAG_CAN_DELETE},
        {QWebEngineContextMenuRequest::CanSelectAll, CM_EDITFLAG_CAN_SELECT_ALL},
        {QWebEngineContextMenuRequest::CanTranslate, CM_EDITFLAG_CAN_TRANSLATE}};
    for (const auto& [qt, cef] : edit)
      if (f & qt) d.edit_flags |= cef;
    // Accepted before the client is told, so that nothing here has to be touched after its handler
    // has run.
    e->accept();
    (*events_)->OnContextMenu(d);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // Events of a proxy hooked earlier, and those that come after Forget, take the ordinary path.
    if (watched != hooked_ || !*events_) return QWebEngineView::eventFilter(watched, e);
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Kept for a new-window request that may follow, which reads it through modified_input().
        // Ctrl+click sets it and a plain click clears it again.
        modified_input_ = m->button() == Qt::MiddleButton ||
                          (m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                             Qt::MetaModifier));
        break;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        // A release does not update it, so letting go of Ctrl keeps what the press recorded until
        // the new-window request arrives.
        if (e->type() == QEvent::KeyPress)
          modified_input_ = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                              Qt::MetaModifier);
        // Returning true ends the event here, so the page does not see a key the client took.
        if (Key(k, hooked_)) return true;
        break;
      }
      case QEvent::DragEnter: {
        auto* d = static_cast<QDragEnterEvent*>(e);
        // Drag returns true when the client refuses. The event is then both ignored and kept from
        // the proxy, so the page never learns of the drag.
        drag_refused_ = Drag(d);
        if (drag_refused_) {
          d->ignore();
          return true;
        }
        break;
      }
      default: break;
    }
    return QWebEngineView::eventFilter(watched, e);
  }

 private:
  // true: the client took the key.
  bool Key(QKeyEvent* k, QWidget* proxy) {
    // The keypad is told apart by Qt's modifier, as Qt gives its digits the same key values as the
    // main row.
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    CefKeyEvent ev;
    ev.windows_key_code = winqt::VirtualKeyFromQtKey(k->key(), keypad);
    ev.native_key_code = static_cast<int>(k->nativeScanCode());
    ev.modifiers = EventFlags(k->modifiers(), keypad);
    ev.is_system_key = (k->modifiers() & Qt::AltModifier) ? 1 : 0;
    ev.focus_on_editable_field = proxy->inputMethodQuery(Qt::ImEnabled).toBool();
    const QString text = k->text();
    // Takes the first UTF-16 unit of the text. Keys without text, such as the arrows, leave both
    // characters at their defaults.
    if (!text.isEmpty()) ev.character = ev.unmodified_character = text.at(0).unicode();
    if (k->type() == QEvent::KeyRelease) {
      ev.type = KEYEVENT_KEYUP;
      return (*events_)->OnKeyEvent(ev);
    }
    // A press makes up to two calls: a raw key down, then a character event if the first was not
    // taken and the key has printable text. Pressing "a" sends the second with windows_key_code
    // 97; an arrow key stops after the first.
    ev.type = KEYEVENT_RAWKEYDOWN;
    if ((*events_)->OnKeyEvent(ev)) return true;
    // events_ is tested again because the handler of the first call may have ended the page.
    if (text.isEmpty() || !text.at(0).isPrint() || !*events_) return false;
    ev.type = KEYEVENT_CHAR;
    ev.windows_key_code = text.at(0).unicode();
    return (*events_)->OnKeyEvent(ev);
  }

  // Offers the drag to the client with the set of actions its source allows; copy and move
  // together set both bits of the mask.
  bool Drag(QDragEnterEvent* d) {
    unsigned mask = DRAG_OPERATION_NONE;
    const Qt::DropActions a = d->possibleActions();
    if (a & Qt::CopyAction) mask |= DRAG_OPERATION_COPY;
    if (a & Qt::LinkAction) mask |= DRAG_OPERATION_LINK;
    if (a & Qt::MoveAction) mask |= DRAG_OPERATION_MOVE;
    DragInfo info;
    if (const QMimeData* m = d->mimeData()) {
      for (const QUrl& url : m->urls()) {
        // Local files are all collected, while of the other addresses just the first becomes the
        // link. A drag with both kinds sets is_file and is_link.
        if (url.isLocalFile()) {
          info.is_file = true;
          info.files.push_back(ToUtf8(url.toLocalFile()));
        } else if (!info.is_link) {
          info.is_link = true;
          info.link_url = ToUtf8(url);
        }
      }
      if (m->hasText() || m->hasHtml()) {
        // Links and files often bring text along, so text counts as a fragment just when neither
        // is present. The text and HTML are passed on in either case.
        info.is_fragment = !info.is_link && !info.is_file;
        info.text = ToUtf8(m->text());
        info.html = ToUtf8(m->html());
      }
      // The text that comes with a link serves as its title; without text the title stays empty.
      if (info.is_link) info.link_title = info.text;
    }
    return (*events_)->OnDragEnter(mask, info);
  }

  PageEvents* const* events_;
  QPointer<QWidget> hooked_;
  bool modified_input_ = false;
  bool drag_refused_ = false;
};

// Leads from an engine page, which is what a download request names, to its QtPage. Detach removes
// the entries, so none points at a destroyed page. The map is never deleted, so pages that end
// during process exit can still use it.
std::map<QWebEnginePage*, class QtPage*>& Pages() {
  static auto* pages = new std::map<QWebEnginePage*, class QtPage*>();
  return *pages;
}

// Joins one engine page and its view to a PageEvents: the page's signals become events, and the
// methods become page actions. The view and page are deleted later than this object, so they are
// held through QPointer. Detach is the common end, called from the destructor too.
class QtPage : public EnginePage {
 public:
  QtPage(QWebEngineProfile* profile, PageEvents* events) : events_(events) {
    // The view and the page get the address of events_, so clearing that one member in Detach
    // silences both.
    view_ = new WebView(&events_);
    // The view owns the page: it must not outlive it.
    page_ = new WebPage(profile, view_, &events_);
    view_->setPage(page_);
    QWebEnginePage* p = page_;
    Pages()[p] = this;
    // The handlers below capture this but have the engine page as context, and that page can
    // outlive this object. Detach therefore has to disconnect them.
    QObject::connect(p, &QWebEnginePage::newWindowRequested, p,
                     [this](QWebEngineNewWindowRequest& request) {
                       if (!events_) return;
                       NewWindowRequest n;
                       n.url = ToUtf8(request.requestedUrl());
                       n.disposition = Disposition(request.destination());
                       n.user_gesture = request.isUserInitiated();
                       n.modified_input = view_ && view_->modified_input();
                       const QRect g = request.requestedGeometry();
                       n.x = g.x(), n.y = g.y(), n.width = g.width(), n.height = g.height();
                       // The request belongs to the signal now running, so the new page must call
                       // Adopt before OnNewWindowRequested returns.
                       n.native = &request;
                       events_->OnNewWindowRequested(n);
                     });
    // The request comes by value and the callback keeps its own copy, so the answer may be given
    // after the signal has returned. A page without events refuses at once.
    QObject::connect(p, &QWebEnginePage::quotaRequested, p, [this](QWebEngineQuotaRequest request) {
      if (!events_) return request.reject();
      events_->OnQuotaRequested(ToUtf8(request.origin()), request.requestedSize(),
                                [request](bool allow) mutable {
                                  if (allow)
                                    request.accept();
                                  else
                                    request.reject();
                                });
    });
    QObject::connect(p, &QWebEnginePage::urlChanged, p, [this](const QUrl& url) {
      if (events_) events_->OnUrlChanged(ToUtf8(url));
    });
    QObject::connect(p, &QWebEnginePage::titleChanged, p, [this](const QString& title) {
      if (events_) events_->OnTitleChanged(ToUtf8(title));
    });
    QObject::connect(p, &QWebEnginePage::loadingChanged, p,
                     [this](const QWebEngineLoadingInfo& info) { OnLoading(info); });
    QObject::connect(p, &QWebEnginePage::fullScreenRequested, p,
                     [this](QWebEngineFullScreenRequest request) {
                       // Accepted before the event, for entering and leaving alike: the handler
                       // learns of the change but cannot refuse it.
                       request.accept();
                       if (events_) events_->OnFullscreenRequested(request.toggleOn());
                     });
    // Emitted when a script closes the window, and after RequestClose once the unload handlers
    // have agreed.
    QObject::connect(p, &QWebEnginePage::windowCloseRequested, p, [this] {
      if (events_) events_->OnCloseAllowed();
    });
    QObject::connect(p, &QWebEnginePage::renderProcessTerminated, p,
                     [this](const QWebEnginePage::RenderProcessTerminationStatus& status, int) {
                       if (events_) events_->OnRenderProcessTerminated(TerminationStatus(status));
                     });
  }

  ~QtPage() override { Detach(); }

  // page_ is null after Detach or once the view has been deleted. This method and those below then
  // do nothing or give empty answers.
  void Load(const std::string& url) override { if (page_) page_->load(ToQUrl(url)); }
  std::string Url() override { return page_ ? ToUtf8(page_->url()) : std::string(); }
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
  void RequestClose() override {
    if (!page_) return;
    // A page held in its own dialog cannot run its unload handlers: closing
    // it answers the dialog, and the page may close.
    if (page_->InDialog()) {
      page_->EndDialogs();
      QTimer::singleShot(0, page_.data(), [this] {
        if (events_) events_->OnCloseAllowed();
      });
      return;
    }
    // The engine runs the unload handlers first, and windowCloseRequested follows if they let the
    // page go. A page that stays raises no OnCloseAllowed.
    page_->triggerAction(QWebEnginePage::RequestClose);
  }
  void SetFocus(bool focus) override {
    if (!view_) return;
    if (focus)
      view_->setFocus(Qt::OtherFocusReason);
    else
      view_->clearFocus();
  }
  void RunJavaScript(const std::string& code) override {
    if (page_) page_->runJavaScript(ToQString(code));
  }
  void SetPdfViewerEnabled(bool enabled) override {
    if (!page_) return;
    // The two are switched together because the engine's PDF viewer needs plugins enabled as well.
    page_->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, enabled);
    page_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, enabled);
  }
  QWidget* View() override { return view_; }

  bool Adopt(void* native_request) override {
    if (!page_ || !native_request) return false;
    // Makes this page the window the opener asked for, and the engine loads the requested address
    // into it, so no Load call is needed.
    static_cast<QWebEngineNewWindowRequest*>(native_request)->openIn(page_);
    return true;
  }

  // Calls chosen once per menu: with the command id of the picked entry, or with -1 if there is no
  // view or the menu closes without a choice.
  void ShowContextMenu(const std::vector<MenuEntry>& entries, int x, int y,
                       std::function<void(int)> chosen) override {
    if (!view_) return chosen(-1);
    auto* menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("TolvexContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the handlers of the actions and of the hiding, so whichever comes first answers
    // and the other does nothing. It outlives the menu, which deletes itself on closing.
    auto done = std::make_shared<bool>(false);
    for (const MenuEntry& e : entries) {
      // A command id of 0 marks a separator.
      if (e.command_id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(ToQString(e.label));
      action->setData(e.command_id);
      action->setEnabled(e.enabled);
      const int id = e.command_id;
      QObject::connect(action, &QAction::triggered, menu, [done, chosen, id] {
        if (*done) return;
        *done = true;
        chosen(id);
      });
    }
    // A menu closed without a choice reports -1 once the choice had its turn.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [done, chosen] {
      // Qt hides a menu before it emits triggered, so answering -1 right here would come ahead of
      // the user's choice.
      winqt::PostToMainThread([done, chosen] {
        if (*done) return;
        *done = true;
        chosen(-1);
      });
    });
    menu->popup(view_->mapToGlobal(QPoint(x, y)));
  }

  // Carries out the standard commands on the page; an id not listed is ignored.
  void RunMenuCommand(int command_id) override {
    if (!page_) return;
    switch (command_id) {
      case MENU_ID_BACK: return page_->triggerAction(QWebEnginePage::Back);
      case MENU_ID_FORWARD: return page_->triggerAction(QWebEnginePage::Forward);
      case MENU_ID_RELOAD: return page_->triggerAction(QWebEnginePage::Reload);
      case MENU_ID_RELOAD_NOCACHE: return page_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
      case MENU_ID_STOPLOAD: return page_->triggerAction(QWebEnginePage::Stop);
      case MENU_ID_UNDO: return page_->triggerAction(QWebEnginePage::Undo);
      case MENU_ID_REDO: return page_->triggerAction(QWebEnginePage::Redo);
      case MENU_ID_CUT: return page_->triggerAction(QWebEnginePage::Cut);
      case MENU_ID_COPY: return page_->triggerAction(QWebEnginePage::Copy);
      case MENU_ID_PASTE: return page_->triggerAction(QWebEnginePage::Paste);
      // QWebEnginePage has no action for deleting the selection, so a script does it in the page.
      case MENU_ID_DELETE: return page_->runJavaScript(QStringLiteral("document.execCommand('delete')"));
      case MENU_ID_SELECT_ALL: return page_->triggerAction(QWebEnginePage::SelectAll);
      case MENU_ID_PRINT: return page_->runJavaScript(QStringLiteral("window.print()"));
      case MENU_ID_VIEW_SOURCE: return page_->triggerAction(QWebEnginePage::ViewSource);
      default: return;
    }
  }

  PageEvents* events() const { return events_; }

  void Detach() override {
    events_ = nullptr;
    Pages().erase(page_.data());
    // page_ may already be null if the view was deleted from outside, and the erase by key then
    // misses. This pass removes entries by their value, so that none is left pointing at this
    // object.
    for (auto it = Pages().begin(); it != Pages().end();)
      it = it->second == this ? Pages().erase(it) : std::next(it);
    if (page_) {
      // The order matters: events and signals are cut first, since ending the dialogs and stopping
      // the load can make the engine emit more. The stop would otherwise come back through
      // OnLoading as an aborted load.
      page_->Forget();
      QObject::disconnect(page_, nullptr, nullptr, nullptr);
      page_->EndDialogs();
      page_->triggerAction(QWebEnginePage::Stop);
    }
    if (view_) {
      view_->Forget();
      view_->hide();
      // Without a parent the view is not deleted along with its window, so DeleteSoon decides when
      // it goes.
      view_->setParent(nullptr);
      // A copy is captured because view_ is cleared below and this object may be gone when the
      // last dialog ends. Deleting the view deletes the page it owns, which is why it waits for
      // the dialogs.
      QPointer<WebView> view = view_;
      if (page_)
        page_->AfterDialogs([view] { DeleteSoon(view.data()); });
      else
        DeleteSoon(view.data());
    }
    page_ = nullptr;
    view_ = nullptr;
  }

 private:
  void OnLoading(const QWebEngineLoadingInfo& info) {
    if (!events_) return;
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadStartedStatus:
        // In each case loading_ changes before the event, so a handler that asks IsLoading() gets
        // the new state.
        loading_ = true;
        events_->OnLoadStarted();
        break;
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        loading_ = false;
        events_->OnLoadFinished(true, 200, std::string(), std::string());
        break;
      case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading_ = false;
        // A load stopped by the user or by a script is reported as a failure with ERR_ABORTED and
        // its address.
        events_->OnLoadFinished(false, ERR_ABORTED, "aborted", ToUtf8(info.url()));
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus: {
        loading_ = false;
        const bool http = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        if (http) {
          // An HTTP error status is a finished load with that status.
          events_->OnLoadFinished(true, info.errorCode(), std::string(), std::string());
        } else {
          // CEF's error codes are negative, so the sign is forced: 105 and -105 both give -105. A
          // failure that carries the code 0 becomes ERR_FAILED.
          const int code = info.errorCode() ? -std::abs(info.errorCode()) : ERR_FAILED;
          events_->OnLoadFinished(false, code, ToUtf8(info.errorString()),
                                  ToUtf8(info.url()));
        }
        break;
      }
    }
  }

  PageEvents* events_;
  QPointer<WebView> view_;
  QPointer<WebPage> page_;
  bool loading_ = false;
};

}  // namespace

namespace {

// A value outside the enumeration falls through to the last line and counts as interrupted.
EngineDownload::State StateOf(QWebEngineDownloadRequest::DownloadState s) {
  switch (s) {
    case QWebEngineDownloadRequest::DownloadRequested: return EngineDownload::kRequested;
    case QWebEngineDownloadRequest::DownloadInProgress: return EngineDownload::kInProgress;
    case QWebEngineDownloadRequest::DownloadCompleted: return EngineDownload::kCompleted;
    case QWebEngineDownloadRequest::DownloadCancelled: return EngineDownload::kCancelled;
    case QWebEngineDownloadRequest::DownloadInterrupted: return EngineDownload::kInterrupted;
  }
  return EngineDownload::kInterrupted;
}

// One download as its holder sees it. The engine's request beneath it can be replaced through
// Adopt, while this object, its observer and its target file stay the same.
class QtDownload : public EngineDownload {
 public:
  explicit QtDownload(QWebEngineDownloadRequest* d) : d_(d) {}
  // Drops the connections too, as the engine's request may outlive this object and would go on
  // calling the observer.
  ~QtDownload() override { SetObserver(nullptr); }

  Snapshot Get() override {
    Snapshot s;
    // The engine has deleted its request; that is reported as cancelled, with the other fields at
    // their defaults.
    if (!d_) {
      s.state = kCancelled;
      return s;
    }
    s.state = StateOf(d_->state());
    s.received = d_->receivedBytes();
    // An unknown size, which the engine gives as zero or less, becomes -1.
    s.total = d_->totalBytes() > 0 ? d_->totalBytes() : -1;
    s.path = ToUtf8(d_->downloadDirectory() + QLatin1Char('/') + d_->downloadFileName());
    s.url = ToUtf8(d_->url());
    s.suggested_name = ToUtf8(d_->suggestedFileName());
    s.mime_type = ToUtf8(d_->mimeType());
    s.id = d_->id();
    return s;
  }
  void Accept(const std::string& path) override {
    if (!d_) return;
    const QFileInfo info(ToQString(path));
    // "/tmp/a.zip" is split into "/tmp" and "a.zip", and both are kept for Adopt. They have to be
    // set before accept(), as Qt takes no new target once a download is accepted.
    directory_ = info.absolutePath();
    name_ = info.fileName();
    d_->setDownloadDirectory(directory_);
    d_->setDownloadFileName(name_);
    d_->accept();
  }
  void Cancel() override {
    if (d_) d_->cancel();
  }
  void Pause() override {
    if (d_) d_->pause();
  }
  void Resume() override {
    if (d_) d_->resume();
  }
  void SetObserver(std::function<void()> observer) override {
    observer_ = std::move(observer);
    Connect();
  }

  // The engine resumes an interrupted download (it retries a dropped
  // connection by itself) through a new request of the same id: it goes on
  // into the same file, with no second question, and reports as before.
  void Adopt(QWebEngineDownloadRequest* d) {
    d_ = d;
    // Moves the observer's connections from the old request to the new one.
    Connect();
    // An empty name means that Accept never ran, so there is no file to go on with.
    if (name_.isEmpty()) return d->cancel();
    d->setDownloadDirectory(directory_);
    d->setDownloadFileName(name_);
    d->accept();
    // Called directly, so the observer looks at the new request even if no signal follows.
    if (observer_) observer_();
  }

 private:
  void Connect() {
    // Old connections go first; otherwise a change would call the observer twice, or call one that
    // has been replaced.
    for (auto& c : connections_) QObject::disconnect(c);
    connections_.clear();
    if (!observer_ || !d_) return;
    QWebEngineDownloadRequest* d = d_;
    auto observer = observer_;
    connections_ << QObject::connect(d, &QWebEngineDownloadRequest::receivedBytesChanged, d, observer)
                 << QObject::connect(d, &QWebEngineDownloadRequest::totalBytesChanged, d, observer)
                 << QObject::connect(d, &QWebEngineDownloadRequest::stateChanged, d, observer);
  }

  QPointer<QWebEngineDownloadRequest> d_;
  QString directory_, name_;  // where it was accepted
  std::function<void()> observer_;
  QList<QMetaObject::Connection> connections_;
};

// Downloads handed out and still held by the layer, by profile and id.
std::map<std::pair<QWebEngineProfile*, quint32>, std::weak_ptr<QtDownload>>& Downloads() {
  // The pointers are weak, so the map does not keep a download alive once its holders have let go
  // of it.
  static auto* map = new std::map<std::pair<QWebEngineProfile*, quint32>, std::weak_ptr<QtDownload>>();
  return *map;
}

}  // namespace

void RouteDownload(QWebEngineProfile* profile, QWebEngineDownloadRequest* request) {
  auto& known = Downloads();
  // Ended downloads are swept here, on each new request, which keeps the map from growing.
  std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
  // The profile is part of the key, so equal ids from two profiles stay apart.
  const auto key = std::make_pair(profile, request->id());
  if (auto it = known.find(key); it != known.end()) {
    // lock() also keeps the download alive while Adopt calls its observer.
    if (auto running = it->second.lock()) return running->Adopt(request);
  }
  // A request without a page, or from a page already detached, finds no entry and is cancelled
  // below.
  auto it = Pages().find(request->page());
  PageEvents* events = it != Pages().end() ? it->second->events() : nullptr;
  if (!events) return request->cancel();
  auto download = std::make_shared<QtDownload>(request);
  // Entered before the event, so a resumed request can find it. If the handler keeps no reference,
  // the object ends when this function returns and the entry expires.
  known[key] = download;
  events->OnDownloadRequested(download);
}

std::unique_ptr<EnginePage> MakeQtPage(QWebEngineProfile* profile, PageEvents* events) {
  // Without a profile there is no page, so the caller has to be ready for null.
  if (!profile) return nullptr;
  return std::make_unique<QtPage>(profile, events);
}

}  // namespace cefimpl
