// Small stand-ins for the engine's objects and a recording window, so that the
// browser client can be driven without pages.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Browser/BrowserCtrl.h"
#include "Browser/ClientHandler.h"
#include "include/cef_browser.h"
#include "include/cef_download_handler.h"
#include "include/cef_menu_model.h"
#include "windows.h"

namespace clienttest {

// A window message as a test window received it.
struct Msg {
  // The three values exactly as the window procedure received them.
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  // Lets tests compare whole message lists with EXPECT_EQ, so order and count are checked along
  // with the values.
  bool operator==(const Msg& o) const { return msg == o.msg && wp == o.wp && lp == o.lp; }
};

// A window that records WM_CLOSE and WM_COMMAND and never closes by itself.
// parent null: a top-level window; otherwise a visible child.
HWND MakeWindow(HWND parent = nullptr, int x = 0, int y = 0, int width = 800, int height = 600);
// Returns a copy in order of arrival, which later messages do not change. A window that has logged
// nothing, or is already destroyed, gives an empty list.
std::vector<Msg> MessagesOf(HWND hwnd);
// Position in the parent's client area and size of a window.
RECT PlaceOf(HWND hwnd);

// A frame with two meaningful parts: whether it is the main frame, and the URLs it was told to
// load. The other methods do nothing or return neutral values, so a test cannot learn from this
// frame that, say, a script was run.
class FakeFrame : public CefFrame {
 public:
  explicit FakeFrame(bool main) : main(main) {}
  bool IsValid() override { return true; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void LoadRequest(CefRefPtr<CefRequest>) override {}
  // Only notes the URL; no load events follow, so a test that needs them calls the handler itself.
  void LoadURL(const CefString& url) override { loads.push_back(url.ToString()); }
  void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
  bool IsMain() override { return main; }
  bool IsFocused() override { return false; }
  CefString GetName() override { return CefString(); }
  // The main frame's 1 matches what FakeBrowser lists in GetFrameIdentifiers(). Sub-frames share
  // the 2, so two of them cannot be told apart by identifier.
  int64 GetIdentifier() override { return main ? 1 : 2; }
  // Null for sub-frames too; IsMain() is the way to tell the kinds apart.
  CefRefPtr<CefFrame> GetParent() override { return nullptr; }
  CefString GetURL() override { return CefString(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return nullptr; }
  void SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override {}

  const bool main;
  std::vector<std::string> loads;

 private:
  // Adds the reference count and deletes the object when it reaches zero. The fakes are therefore
  // made with new and held in a CefRefPtr, not placed on the stack.
  IMPLEMENT_REFCOUNTING(FakeFrame);
};

// A browser that is its own host. Records focus and close requests; counts
// its deletion in *deleted when given.
class FakeBrowser : public CefBrowser, public CefBrowserHost {
 public:
  // The window is borrowed and is not destroyed with the browser; null stands for a browser
  // without a window. The main frame is created here and shared by both frame getters.
  FakeBrowser(int id, HWND window = nullptr, std::atomic<int>* deleted = nullptr)
      : id(id), window(window), deleted(deleted), frame(new FakeFrame(true)) {}
  ~FakeBrowser() override {
    if (deleted) ++*deleted;
  }

  // Browser and host are one object with one reference count, so holding the host also keeps the
  // browser alive and delays the deletion count.
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id; }
  // Compares addresses, not ids: two fakes made with the same id are different browsers.
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frame.get(); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return frame.get(); }
  size_t GetFrameCount() override { return 1; }
  // Replaces whatever the caller's vector held with the single identifier 1, in line with
  // GetFrameCount().
  void GetFrameIdentifiers(std::vector<int64>& ids) override { ids.assign(1, 1); }
  void GetFrameNames(std::vector<CefString>& names) override { names.assign(1, CefString()); }

  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  // Records the request and closes nothing. A test that wants the close sequence to go on calls
  // DoClose and OnBeforeClose on the handler itself.
  void CloseBrowser(bool force_close) override { close_calls.push_back(force_close); }
  bool TryCloseBrowser() override { return false; }
  void SetFocus(bool focus) override { focus_calls.push_back(focus); }
  CefWindowHandle GetWindowHandle() override { return window; }
  CefWindowHandle GetOpenerWindowHandle() override { return nullptr; }
  bool HasView() override { return true; }
  CefRefPtr<CefClient> GetClient() override { return nullptr; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return nullptr; }
  double GetZoomLevel() override { return 0; }
  void SetZoomLevel(double) override {}
  void StartDownload(const CefString&) override {}
  void Print() override {}
  void WasResized() override {}
  void WasHidden(bool) override {}
  void NotifyMoveOrResizeStarted() override {}

  // Appears in the recorded lines, for example "created:7" for id 7, so browsers within one test
  // should have different ids.
  const int id;
  HWND window;
  // Not owned: it must outlive the last reference to the browser, which a queued task may hold.
  std::atomic<int>* deleted;
  CefRefPtr<FakeFrame> frame;
  // One entry per call holding its argument, so the size tells how often the browser was asked.
  std::vector<bool> close_calls;
  std::vector<bool> focus_calls;

 private:
  IMPLEMENT_REFCOUNTING(FakeBrowser);
};

// A menu of (command id, visible) entries.
class FakeMenu : public CefMenuModel {
 public:
  // Takes its own copy, so the list the test passed stays as it was and can be printed on failure.
  explicit FakeMenu(std::vector<int> ids) : ids(std::move(ids)) {}
  bool IsSubMenu() override { return false; }
  bool Clear() override { ids.clear(); return true; }
  int GetCount() override { return static_cast<int>(ids.size()); }
  bool AddSeparator() override { return false; }
  bool AddItem(int id, const CefString&) override { ids.push_back(id); return true; }
  // The index is used unchecked and must lie between 0 and the current size; the size itself
  // appends.
  bool InsertItemAt(int index, int id, const CefString&) override {
    ids.insert(ids.begin() + index, id);
    return true;
  }
  // The id is noted before the lookup, so removed also lists ids that were not in the menu. At
  // most the first match goes: removing 101 from {100, 101, 110} finds index 1 and leaves {100,
  // 110}.
  bool Remove(int id) override {
    removed.push_back(id);
    int i = GetIndexOf(id);
    if (i < 0) return false;
    ids.erase(ids.begin() + i);
    return true;
  }
  bool RemoveAt(int index) override { ids.erase(ids.begin() + index); return true; }
  // Gives the first position of the id, or -1, which Remove() and IsVisible() rely on to mean
  // absent.
  int GetIndexOf(int id) override {
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return static_cast<int>(i);
    return -1;
  }
  // The index must be below GetCount(); there is no range check.
  int GetCommandIdAt(int index) override { return ids[index]; }
  CefString GetLabel(int) override { return CefString(); }
  CefString GetLabelAt(int) override { return CefString(); }
  MenuItemType GetType(int) override { return MENUITEMTYPE_COMMAND; }
  MenuItemType GetTypeAt(int) override { return MENUITEMTYPE_COMMAND; }
  // An entry counts as visible exactly while it is in the menu. SetVisible() refuses, so hiding an
  // entry means removing it.
  bool IsVisible(int id) override { return GetIndexOf(id) >= 0; }
  bool IsVisibleAt(int) override { return true; }
  bool SetVisible(int, bool) override { return false; }
  bool IsEnabled(int) override { return true; }
  bool SetEnabled(int, bool) override { return false; }

  // What is left of the menu, in display order; tests compare it directly.
  std::vector<int> ids;
  std::vector<int> removed;

 private:
  IMPLEMENT_REFCOUNTING(FakeMenu);
};

// A download whose state is set through its public fields. The fields do not affect each other, so
// a test sets a consistent combination itself, and it can change one item between reports to play
// a download from progress to completion.
class FakeDownload : public CefDownloadItem {
 public:
  bool IsValid() override { return true; }
  bool IsInProgress() override { return in_progress; }
  bool IsComplete() override { return complete; }
  bool IsCanceled() override { return canceled; }
  bool IsInterrupted() override { return interrupted; }
  int64 GetCurrentSpeed() override { return 0; }
  int GetPercentComplete() override { return percent; }
  int64 GetTotalBytes() override { return -1; }
  int64 GetReceivedBytes() override { return 0; }
  CefString GetFullPath() override { return full_path; }
  uint32 GetId() override { return 1; }
  CefString GetURL() override { return CefString(); }
  CefString GetOriginalUrl() override { return CefString(); }
  CefString GetSuggestedFileName() override { return CefString(); }
  CefString GetContentDisposition() override { return CefString(); }
  CefString GetMimeType() override { return CefString(); }

  bool in_progress = false;
  bool complete = false;
  bool canceled = false;
  bool interrupted = false;
  // Handed back as it is, including values outside 0 to 100; the tests use -1 for an unknown size.
  int percent = 0;
  // Kept as UTF-8 bytes and converted to a CefString when asked for.
  std::string full_path;

 private:
  IMPLEMENT_REFCOUNTING(FakeDownload);
};

// Records how a storage request is answered. Keeping a list instead of a single value lets a test
// see that an answer came exactly once.
class QuotaCallback : public CefRequestCallback {
 public:
  void Continue(bool allow) override { answers.push_back(allow); }
  void Cancel() override { ++cancels; }
  std::vector<bool> answers;
  int cancels = 0;

 private:
  IMPLEMENT_REFCOUNTING(QuotaCallback);
};

// Records how a download's save request is answered. The two lists grow together, so entry i of
// one belongs to entry i of the other.
class SaveCallback : public CefBeforeDownloadCallback {
 public:
  void Continue(const CefString& path, bool show_dialog) override {
    paths.push_back(path.ToString());
    dialogs.push_back(show_dialog);
  }
  std::vector<std::string> paths;
  std::vector<bool> dialogs;

 private:
  IMPLEMENT_REFCOUNTING(SaveCallback);
};

// Records the nine notifications as text lines, with where they ran.
class RecordingDelegate : public Browser::ClientHandler::Delegate {
 public:
  // The plain notifications go straight to Add(), which makes lines such as "created:7", or
  // "created:null" without a browser.
  void OnBrowserCreated(CefRefPtr<CefBrowser> b) override { Add("created", b); }
  void OnBrowserClosing(CefRefPtr<CefBrowser> b) override { Add("closing", b); }
  void OnBrowserClosed(CefRefPtr<CefBrowser> b) override { Add("closed", b); }
  void OnBrowserAddressChanged(CefRefPtr<CefBrowser> b, const std::wstring& url) override;
  void OnBrowserTitleChanged(CefRefPtr<CefBrowser> b, const std::wstring& title) override;
  void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> b, bool on) override;
  void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> b, bool loading, bool back,
                                    bool forward) override;
  void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> b,
                                        const std::vector<CefDraggableRegion>& regions) override;
  void OnOpenNewTab(const std::wstring& url) override;

  // One line per notification in order of arrival. The two lists below grow only for notifications
  // that carry a text or regions, so their indexes do not match the ones here.
  std::vector<std::string> seen;
  std::vector<std::wstring> texts;
  std::vector<std::vector<CefDraggableRegion>> regions;
  // Atomic because it is written precisely when a call comes from another thread. The vectors have
  // no lock and count on delivery on one thread.
  std::atomic<bool> all_on_main{true};

 private:
  void Add(const std::string& what, const CefRefPtr<CefBrowser>& b);
};

// The window side of a BrowserCtrl: records its calls as text lines.
class RecordingWindow : public Browser::BrowserCtrl::Delegate {
 public:
  void OnBrowserCreated(CefRefPtr<CefBrowser> b) override;
  void OnBrowserClosed(CefRefPtr<CefBrowser> b) override;
  void OnAllBrowsersClosed(CefRefPtr<CefBrowser> b) override;
  void OnBrowserAddressChanged(CefRefPtr<CefBrowser> b, const std::wstring& url) override;
  void OnBrowserTitleChanged(CefRefPtr<CefBrowser> b, const std::wstring& title) override;
  void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> b, bool on) override;
  void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> b, bool loading, bool back,
                                    bool forward) override;
  void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> b,
                                        const std::vector<CefDraggableRegion>& regions) override;
  void OnOpenNewTab(const std::wstring& url) override;

  // Unlike RecordingDelegate, the text goes into the line itself, as in "title:2:Page", and for
  // regions just their number, as in "regions:2:1".
  std::vector<std::string> seen;
  // Holds references, so clear it when a test needs to see a browser deleted.
  std::vector<CefRefPtr<CefBrowser>> created;
  bool all_on_main = true;
  // Run inside OnAllBrowsersClosed (a window deletes its control there).
  std::function<void()> on_all_closed;

 private:
  void Add(const std::string& line);
};

// The identifier as decimal text, or "null" when there is no browser.
std::string Id(const CefRefPtr<CefBrowser>& b);

}  // namespace clienttest
