// Pop-ups, new tabs, context menu, keys, storage requests and downloads on
// the real engine against loopback pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_support.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_task.h"
#include "net_server.h"
#include "windows.h"
#include "test_window.h"
#include "win_qt.h"

namespace {

HWND MakeWindow() {
  return cef_test_window::Make(L"CefEnginePageTestWindow", DefWindowProcW,
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 800, 600);
}

// What the client has been told about one address. The flags are set and never cleared, so a
// download that reported two different end states would show both.
struct Download {
  std::vector<int> percents;  // while in progress
  bool complete = false, canceled = false, interrupted = false;
  int ends = 0;  // reports of an ended state
  std::string path;
  int64 total = 0;
};

// Records what the engine asks and answers with fixed rules, so tests compare calls with an
// expected list. The same class serves the opening browser and the pop-ups, as two objects, which
// keeps their titles and browsers apart.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefDisplayHandler,
               public CefRequestHandler,
               public CefContextMenuHandler,
               public CefKeyboardHandler,
               public CefDownloadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { browsers.push_back(browser); }
  // Only counted: browsers keeps its entries, so TearDown can wait until closed equals the number
  // ever created.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { ++closed; }
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
    titles.push_back(title.ToString());
  }
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const CefString& target_url, const CefString& target_frame_name,
                     WindowOpenDisposition disposition, bool user_gesture,
                     const CefPopupFeatures& features, CefWindowInfo& info,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info, bool* no_js) override {
    calls.push_back("popup:" + std::to_string(disposition));
    // Stored before the decision, so that popup_features[i] belongs to the i-th pop-up request
    // even when the request is cancelled.
    popup_features.push_back(features);
    // True cancels the request. A real pop-up goes on as a child of the second window and with a
    // client of its own, so its events do not mix with the opener's.
    if (disposition != WOD_NEW_POPUP) return true;
    info.SetAsChild(hidden, CefRect());
    client = popup_client;
    return false;
  }
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        const CefString& target_url, WindowOpenDisposition disposition,
                        bool user_gesture) override {
    calls.push_back("fromtab:" + std::to_string(disposition));
    return true;
  }
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    std::string ids;
    // The ids are noted before anything is removed, so the log shows the menu as the engine
    // offered it.
    for (int i = 0; i < model->GetCount(); ++i) ids += std::to_string(model->GetCommandIdAt(i)) + ",";
    calls.push_back("menu:" + ids);
    for (int id : {MENU_ID_PRINT, MENU_ID_VIEW_SOURCE})
      if (model->IsVisible(id)) model->Remove(id);
  }
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event,
                     CefEventHandle os_event, bool* is_keyboard_shortcut) override {
    if (event.windows_key_code == VK_SPACE)
      calls.push_back("space:" + std::to_string(event.type) + ":" +
                      std::to_string(event.focus_on_editable_field));
    // True takes the key away from the page. Space is taken outside editable fields and left alone
    // inside them, where the user is typing.
    return !event.focus_on_editable_field && event.windows_key_code == VK_SPACE;
  }
  bool OnQuotaRequest(CefRefPtr<CefBrowser> browser, const CefString& origin_url, int64 new_size,
                      CefRefPtr<CefRequestCallback> callback) override {
    calls.push_back("quota:" + std::to_string(new_size));
    // The limit is 20 x 1024 x 1024 = 20971520 bytes, inclusive: one byte more is refused.
    // Returning true says that the callback gives the answer.
    callback->Continue(new_size <= 20 * 1024 * 1024);
    return true;
  }
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    calls.push_back("download:" + suggested_name.ToString());
    // The second argument asks for the save dialog, so the path given here is a proposal that the
    // dialog can still turn down.
    callback->Continue(download_dir + "/" + suggested_name.ToString(), true);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    // The first report for an address creates its entry. References into a std::map survive later
    // insertions, so tests may hold on to an entry while other downloads start.
    Download& d = downloads[item->GetURL().ToString()];
    if (item->IsInProgress()) d.percents.push_back(item->GetPercentComplete());
    if (item->IsComplete()) d.complete = true;
    if (item->IsCanceled()) d.canceled = true;
    if (item->IsInterrupted()) d.interrupted = true;
    // Counts reports, not downloads: a second report of an ended state raises this to 2.
    if (item->IsComplete() || item->IsCanceled() || item->IsInterrupted()) ++d.ends;
    d.path = item->GetFullPath().ToString();
    d.total = item->GetTotalBytes();
    // Called last, so the record is already up to date when a test's hook looks at it.
    if (on_update) on_update(item);
  }

  std::vector<std::string> calls;
  std::vector<std::string> titles;
  std::vector<CefPopupFeatures> popup_features;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  std::map<std::string, Download> downloads;
  std::function<void(CefRefPtr<CefDownloadItem>)> on_update;
  std::string download_dir;
  HWND hidden = nullptr;
  CefRefPtr<CefClient> popup_client;
  int closed = 0;

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

class EnginePages : public testing::Test {
 protected:
  void SetUp() override {
    window_ = MakeWindow();
    // Made just like the first window; it serves as the parent that OnBeforePopup gives to
    // pop-ups.
    hidden_ = MakeWindow();
    client_ = new Client();
    popup_client_ = new Client();
    client_->hidden = hidden_;
    client_->popup_client = popup_client_;
  }
  void TearDown() override {
    for (HWND w : {window_, hidden_})
      if (IsWindow(w)) DestroyWindow(w);
    // Pop-up browsers whose windows outlived both parents are closed one by one. A browser that
    // has already ended may have no handle left, hence the test for null.
    for (auto& b : popup_client_->browsers) {
      HWND h = b->GetHost()->GetWindowHandle();
      if (h && IsWindow(h)) DestroyWindow(h);
    }
    // Closing is finished by callbacks. Waiting until both clients have counted as many ends as
    // beginnings keeps late callbacks out of the next test.
    enginetest::RunUntil([this] {
      return client_->closed == static_cast<int>(client_->browsers.size()) &&
             popup_client_->closed == static_cast<int>(popup_client_->browsers.size());
    });
  }

  CefRefPtr<CefBrowser> Open(const std::string& url, const std::string& title) {
    CefWindowInfo info;
    info.SetAsChild(window_, CefRect(0, 0, 800, 600));
    CefBrowserHost::CreateBrowser(info, client_.get(), url, CefBrowserSettings(), nullptr, nullptr);
    // The page's title is the sign that it has loaded. A browser may exist before that, so both
    // conditions are checked.
    EXPECT_TRUE(enginetest::RunUntil([&] {
      return !client_->browsers.empty() && std::count(client_->titles.begin(), client_->titles.end(), title);
    }));
    // Null lets the caller stop with its own assertion. The first browser is the one returned, so
    // a test calls Open once.
    if (client_->browsers.empty()) return nullptr;
    CefRefPtr<CefBrowser> b = client_->browsers[0];
    // Input goes to the focused, active view, as a user's would.
    View(b)->window()->activateWindow();
    Proxy(b)->setFocus();
    EXPECT_TRUE(enginetest::RunUntil([&] { return Proxy(b)->hasFocus(); }));
    return b;
  }
  static QWebEngineView* View(CefRefPtr<CefBrowser> b) {
    return winqt::WidgetFromHwnd(b->GetHost()->GetWindowHandle())->findChild<QWebEngineView*>();
  }
  std::string Evaluate(CefRefPtr<CefBrowser> b, const QString& script) {
    bool answered = false;
    QString result;
    // The script's answer comes through a callback, so the event loop has to run until it is
    // there. Results are read as text: the number 2 comes back as "2", and a wait that runs out
    // gives an empty string.
    View(b)->page()->runJavaScript(script, [&](const QVariant& v) {
      result = v.toString();
      answered = true;
    });
    enginetest::RunUntil([&] { return answered; });
    return result.toStdString();
  }
  static QWidget* Proxy(CefRefPtr<CefBrowser> b) {
    QWidget* p = nullptr;
    // The view may not have its input widget yet, so this waits for one to appear.
    enginetest::RunUntil([&] { return (p = View(b)->focusProxy()) != nullptr; });
    return p;
  }
  enginetest::PageServer server_;
  HWND window_ = nullptr;
  HWND hidden_ = nullptr;
  CefRefPtr<Client> client_;
  CefRefPtr<Client> popup_client_;
};

TEST_F(EnginePages, WindowOpenWithFeaturesMakesAPopupThatKeepsItsOpener) {
  server_.Add("/opener", "<title>Opener</title><body>o</body>");
  server_.Add("/popup", "<title>Popup</title><body>p</body>");
  auto browser = Open(server_.Url("/opener"), "Opener");
  ASSERT_TRUE(browser);
  // The closing "1" gives the script a plain result in place of the window object that window.open
  // returns.
  Evaluate(browser, QString::fromStdString("window.open('" + server_.Url("/popup") +
                                           "', '', 'left=100,top=50,width=400,height=300'); 1"));
  ASSERT_TRUE(enginetest::RunUntil([&] {
    return std::count(popup_client_->titles.begin(), popup_client_->titles.end(), "Popup");
  }));
  // 5 is the number of WOD_NEW_POPUP here: the client lets no other disposition through, and the
  // pop-up did open.
  ASSERT_EQ(client_->calls, std::vector<std::string>{"popup:5"});
  const CefPopupFeatures f = client_->popup_features[0];
  // Each value is paired with its flag: left=100 has to arrive as x 100 with xSet 1.
  EXPECT_EQ(std::vector<int>({f.x, f.xSet, f.y, f.ySet, f.width, f.widthSet, f.height, f.heightSet}),
            std::vector<int>({100, 1, 50, 1, 400, 1, 300, 1}));
  ASSERT_EQ(popup_client_->browsers.size(), 1u);
  auto popup = popup_client_->browsers[0];
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_EQ(GetParent(popup->GetHost()->GetWindowHandle()), hidden_);
  // Reading the opener's title from inside the pop-up shows that the link is not just present but
  // usable.
  EXPECT_EQ(Evaluate(popup, "window.opener ? window.opener.document.title : 'none'"), "Opener");

  // Width and height alone: no position.
  Evaluate(browser, QString::fromStdString("window.open('" + server_.Url("/popup") +
                                           "', '', 'width=400,height=300'); 1"));
  // Waits for the second browser and not for the title, because "Popup" is already in the list
  // from the first one.
  ASSERT_TRUE(enginetest::RunUntil([&] { return popup_client_->browsers.size() == 2; }));
  const CefPopupFeatures g = client_->popup_features[1];
  // Without a position the x and y flags must be 0. The values of x and y are left out of the
  // comparison, as they carry no meaning then.
  EXPECT_EQ(std::vector<int>({g.xSet, g.ySet, g.width, g.widthSet, g.height, g.heightSet}),
            std::vector<int>({0, 0, 400, 1, 300, 1}));
}

// target=_blank and window.open without features ask for a tab, which the
// client cancels here.
TEST_F(EnginePages, BlankTargetsAndPlainWindowOpenAskForATab) {
  server_.Add("/links", "<title>Links</title><body><a id=a href='/target' target=_blank>t</a>"
                        "</body>");
  server_.Add("/target", "<title>Target</title>");
  auto browser = Open(server_.Url("/links"), "Links");
  ASSERT_TRUE(browser);
  Evaluate(browser, "document.getElementById('a').click(); 1");
  // The second request is made only after the first has been recorded, which fixes the order of
  // the calls.
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->calls.size() == 1; }));
  Evaluate(browser, QString::fromStdString("window.open('" + server_.Url("/target") + "'); 1"));
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->calls.size() == 2; }));
  EXPECT_EQ(client_->calls, std::vector<std::string>({"popup:3", "popup:3"}));
  // Cancelling must create no browser on either client, nor load the target in the page that
  // asked.
  EXPECT_TRUE(popup_client_->browsers.empty());
  EXPECT_EQ(client_->browsers.size(), 1u);
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), server_.Url("/links"));
}

// Synthesized input does not reach the page on this engine build, so this
// shows what the client is offered for the view's input: a raw key-down,
// its character unless the key was taken, the key-up, and whether the focus
// is in an editable field.
TEST_F(EnginePages, KeysAreOfferedToTheClientBeforeThePage) {
  server_.Add("/keys", "<title>Keys</title><body><input id=i></body>");
  auto browser = Open(server_.Url("/keys"), "Keys");
  ASSERT_TRUE(browser);
  // The events go directly to the view's input widget, press before release. Only the space key is
  // recorded by the client, so the X sent below leaves no entry.
  auto send = [&](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(Proxy(browser), &press);
    QApplication::sendEvent(Proxy(browser), &release);
  };
  send(Qt::Key_Space, " ");
  send(Qt::Key_X, "x");
  Evaluate(browser, "document.getElementById('i').focus(); 1");
  // The page moves the focus on its own side. Input methods being enabled on the widget shows that
  // the news has arrived; a key sent earlier could still count as outside the field.
  ASSERT_TRUE(enginetest::RunUntil(
      [&] { return Proxy(browser)->inputMethodQuery(Qt::ImEnabled).toBool(); }));
  send(Qt::Key_Space, " ");
  // The first space is taken at its raw key-down, type 0, so no character event, type 3, follows,
  // just the key-up, type 2. Inside the field it is not taken, and all three types appear with the
  // editable flag at 1.
  EXPECT_EQ(client_->calls,
            std::vector<std::string>({"space:0:0", "space:2:0", "space:0:1", "space:3:1", "space:2:1"}));
}

// One request at a time: the engine answers a refusal with the quota held,
// which for two requests in flight depends on which it stores first.
TEST_F(EnginePages, StorageQuotaRequestsAreAnsweredByTheClient) {
  server_.Add("/quota", "<title>Quota</title>");
  auto browser = Open(server_.Url("/quota"), "Quota");
  ASSERT_TRUE(browser);
  Evaluate(browser, "window.answers=[]; 1");
  size_t answered = 0;
  // The refused size, one byte over the limit, comes first. Nothing has been granted by then, so
  // the refusal answers 0; the other order would leave a quota to report.
  for (const char* size : {"20971521", "20971520"}) {
    Evaluate(browser, QString("navigator.webkitPersistentStorage.requestQuota(%1,"
                              " g => window.answers.push('%1:' + g),"
                              " e => window.answers.push('%1:refused')); 1")
                          .arg(size));
    const std::string count = std::to_string(++answered);
    // The page's answer comes some time after the client's, so the array length is polled until it
    // reaches the number of requests made.
    ASSERT_TRUE(enginetest::RunUntil(
        [&] { return Evaluate(browser, "window.answers.length") == count; }));
  }
  EXPECT_EQ(client_->calls, std::vector<std::string>({"quota:20971521", "quota:20971520"}));
  EXPECT_EQ(Evaluate(browser, "window.answers.join(' ')"), "20971521:0 20971520:20971520");
}

TEST_F(EnginePages, DownloadsCompleteInTheChosenFolderOrEndWithACancelledDialog) {
  QTemporaryDir dir;
  client_->download_dir = dir.path().toStdString();
  nettest::NetServer files;
  const QByteArray half(64 * 1024, 'a');
  for (const char* path : {"/sized.bin", "/unsized.bin", "/refused.bin"}) {
    // Without a Content-Length the engine learns the size only when the connection closes, which
    // is the case of the unknown percentage.
    const bool sized = std::string(path) != "/unsized.bin";
    // Captured by value, because the server calls this long after the loop's variables are gone.
    files.Route(path, [=](const nettest::SeenRequest&) {
      nettest::Answer a;
      a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
               "Content-Disposition: attachment; filename=\"" + QByteArray(path + 1) + "\"\r\n" +
               (sized ? "Content-Length: " + QByteArray::number(half.size() * 2) + "\r\n" : "") +
               "Connection: close";
      a.pieces << half << half;
      // Holds the second piece back until SendNextPiece, so that a report at the half-way point
      // can happen at all.
      a.stepped = true;
      return a;
    });
  }
  server_.Add("/start", "<title>Start</title>");
  auto browser = Open(server_.Url("/start"), "Start");
  ASSERT_TRUE(browser);
  // The second half is sent once the first has been reported.
  client_->on_update = [&](CefRefPtr<CefDownloadItem> item) {
    // The first 65536 of 131072 bytes have to be reported before the rest is released. A fast
    // loopback transfer could otherwise finish without a report at 50 percent.
    if (item->IsInProgress() && item->GetReceivedBytes() >= half.size()) files.SendNextPiece();
  };

  setenv("TOLVEX_SAVE_DIALOG", "accept", 1);
  for (const char* path : {"/sized.bin", "/unsized.bin"}) {
    SCOPED_TRACE(path);
    const std::string url = files.Url(path);
    browser->GetMainFrame()->LoadURL(url);
    ASSERT_TRUE(enginetest::RunUntil([&] { return client_->downloads[url].complete; }));
    const Download& d = client_->downloads[url];
    // The path begins with a slash, so it joins directly to the folder.
    EXPECT_EQ(d.path, client_->download_dir + path);
    QFile file(QString::fromStdString(d.path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), half + half);
    EXPECT_FALSE(d.canceled);
    if (std::string(path) == "/sized.bin") {
      // 65536 / 131072 is 50 percent exactly, and it must be among the reported values.
      EXPECT_NE(std::find(d.percents.begin(), d.percents.end(), 50), d.percents.end());
      EXPECT_EQ(d.total, half.size() * 2);
    } else {
      // No percentage while the size is unknown (the last report may know it).
      ASSERT_FALSE(d.percents.empty());
      EXPECT_EQ(d.percents.front(), -1);
      EXPECT_EQ(std::count_if(d.percents.begin(), d.percents.end(),
                              [](int p) { return p > 0 && p < 100; }),
                0);
    }
  }

  // From here the dialog is cancelled. The client is still asked for a name, so the refused file
  // appears in calls, but the download ends as cancelled and leaves no file.
  setenv("TOLVEX_SAVE_DIALOG", "cancel", 1);
  const std::string url = files.Url("/refused.bin");
  browser->GetMainFrame()->LoadURL(url);
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->downloads[url].canceled; }));
  unsetenv("TOLVEX_SAVE_DIALOG");
  EXPECT_FALSE(client_->downloads[url].complete);
  EXPECT_FALSE(QFile::exists(dir.path() + "/refused.bin"));
  EXPECT_EQ(client_->calls, std::vector<std::string>(
                                {"download:sized.bin", "download:unsized.bin", "download:refused.bin"}));
}


TEST_F(EnginePages, DownloadsOfOneNameAtOnceGetTheirOwnFiles) {
  QTemporaryDir dir;
  client_->download_dir = dir.path().toStdString();
  nettest::NetServer files;
  const QByteArray half(64 * 1024, 'a');
  // Two addresses that name one file; the first is held half-way until the second is done.
  for (const char* path : {"/one/same.tar.gz", "/two/same.tar.gz"}) {
    const bool held = std::string(path) == "/one/same.tar.gz";
    files.Route(path, [=](const nettest::SeenRequest&) {
      nettest::Answer a;
      a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
               "Content-Disposition: attachment; filename=\"same.tar.gz\"\r\n"
               "Content-Length: " + QByteArray::number(half.size() * 2) + "\r\nConnection: close";
      // The second halves differ, '1' for the held download and '2' for the other, so data written
      // into the wrong file would show.
      a.pieces << half << QByteArray(half.size(), held ? '1' : '2');
      a.stepped = held;
      return a;
    });
  }
  server_.Add("/start", "<title>Start</title>");
  auto browser = Open(server_.Url("/start"), "Start");
  ASSERT_TRUE(browser);
  setenv("TOLVEX_SAVE_DIALOG", "accept", 1);
  const std::string one = files.Url("/one/same.tar.gz"), two = files.Url("/two/same.tar.gz");
  browser->GetMainFrame()->LoadURL(one);
  // A first progress report means that download one is under way and has its file name before the
  // second one asks for the same name.
  ASSERT_TRUE(enginetest::RunUntil([&] { return !client_->downloads[one].percents.empty(); }));
  browser->GetMainFrame()->LoadURL(two);
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->downloads[two].complete; }));
  // Released by hand, since this test sets no on_update hook. Download two is complete by now, so
  // both were open at the same time.
  files.SendNextPiece();
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->downloads[one].complete; }));
  unsetenv("TOLVEX_SAVE_DIALOG");

  EXPECT_EQ(client_->downloads[one].path, client_->download_dir + "/same.tar.gz");
  // The number goes before the whole ".tar.gz", not between its two parts.
  EXPECT_EQ(client_->downloads[two].path, client_->download_dir + "/same (1).tar.gz");
  for (const auto& [url, fill] : {std::pair{one, '1'}, std::pair{two, '2'}}) {
    QFile file(QString::fromStdString(client_->downloads[url].path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << url;
    EXPECT_EQ(file.readAll(), half + QByteArray(half.size(), fill)) << url;
  }
  EXPECT_EQ(client_->calls, std::vector<std::string>({"download:same.tar.gz", "download:same.tar.gz"}));
}

TEST_F(EnginePages, DroppedDownloadIsAskedForOnceAndEndsOnceInterrupted) {
  QTemporaryDir dir;
  client_->download_dir = dir.path().toStdString();
  nettest::NetServer files;
  const QByteArray half(64 * 1024, 'a');
  // Half the promised bytes, then the connection closes; every retry gets the same.
  files.Route("/dropped.bin", [=](const nettest::SeenRequest&) {
    // The head promises 131072 bytes but only 65536 are sent, so each connection ends short of its
    // length.
    nettest::Answer a;
    a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
             "Content-Disposition: attachment; filename=\"dropped.bin\"\r\n"
             "Content-Length: " + QByteArray::number(half.size() * 2) + "\r\nConnection: close";
    a.pieces << half;
    return a;
  });
  server_.Add("/start", "<title>Start</title>");
  auto browser = Open(server_.Url("/start"), "Start");
  ASSERT_TRUE(browser);
  setenv("TOLVEX_SAVE_DIALOG", "accept", 1);
  const std::string url = files.Url("/dropped.bin");
  browser->GetMainFrame()->LoadURL(url);
  // Waits for an end of any kind; the checks below then tell which one it was.
  ASSERT_TRUE(enginetest::RunUntil([&] { return client_->downloads[url].ends > 0; }));
  unsetenv("TOLVEX_SAVE_DIALOG");
  // The engine retried the connection by itself, and nobody was asked again.
  EXPECT_GT(files.seen().size(), 1u);
  EXPECT_EQ(client_->calls, std::vector<std::string>({"download:dropped.bin"}));
  // A reference, not a copy, so the check of ends after the pause sees reports that came in
  // meanwhile.
  const Download& d = client_->downloads[url];
  EXPECT_TRUE(d.interrupted);
  EXPECT_FALSE(d.complete);
  EXPECT_EQ(d.path, client_->download_dir + "/dropped.bin");
  // The partial data must not be left under the name the client chose.
  EXPECT_FALSE(QFile::exists(dir.path() + "/dropped.bin"));
  // No further report, no further request.
  const size_t requests = files.seen().size();
  QElapsedTimer settle;
  settle.start();
  // The condition is nothing but a clock: it keeps the event loop running for two seconds, so that
  // a late report or another retry would have the chance to arrive.
  enginetest::RunUntil([&] { return settle.elapsed() > 2000; });
  EXPECT_EQ(d.ends, 1);
  EXPECT_EQ(files.seen().size(), requests);
}

}  // namespace
