/*
 * Records what the browser client does to its windows and delegates, so that tests can compare
 * plain lists afterwards. Windows made here share one window procedure, which logs chosen messages
 * per window in a map that MessagesOf() reads back. The two recording delegates turn each callback
 * into a text line and note whether it ran on the main thread, which takes a live MessageLoop.
 * Posted messages and tasks show up only once the loop has run, so a test drains it before
 * reading.
 */
#include "ClientFakes.h"

#include <map>

#include "Browser/MessageLoop.h"

namespace clienttest {

namespace {

// Built on first use and shared by the window procedure and MessagesOf(). It has no lock, so
// windows are to be used and read on one thread.
std::map<HWND, std::vector<Msg>>& Log() {
  static std::map<HWND, std::vector<Msg>> log;
  return log;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Returning here keeps the message from DefWindowProcW, which would destroy the window; the
    // test can then still inspect it.
    case WM_CLOSE:
      Log()[hwnd].push_back({msg, wp, lp});
      return 0;
    case WM_COMMAND:
      Log()[hwnd].push_back({msg, wp, lp});
      return 0;
    // Handle values can be reused, so the log goes with its window and a later window starts
    // empty. Read MessagesOf() before DestroyWindow, as it returns an empty list afterwards.
    case WM_NCDESTROY:
      Log().erase(hwnd);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

const wchar_t* RecordingClass() {
  static const wchar_t kName[] = L"ClientTestWindow";
  // The static initialiser registers the class once per process; registering the same name again
  // would fail.
  static bool registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return kName;
}

// Without a loop there is no main thread to compare with, so the answer is false and the recorders
// note the call as off the main thread.
bool OnMain() {
  Browser::MessageLoop* loop = Browser::MessageLoop::Get();
  return loop && loop->CurrentlyOnMainThread();
}

std::string Flag(bool b) { return b ? "1" : "0"; }

std::string Narrow(const std::wstring& s) { return CefString(s).ToString(); }

}  // namespace

HWND MakeWindow(HWND parent, int x, int y, int width, int height) {
  // The parentless window is a borderless popup without WS_VISIBLE, so it stays hidden and its
  // client area fills its whole rectangle.
  DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : WS_POPUP;
  return CreateWindowExW(0, RecordingClass(), L"", style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

std::vector<Msg> MessagesOf(HWND hwnd) {
  // Uses find() because operator[] would insert an entry for a window that has received nothing.
  auto it = Log().find(hwnd);
  return it == Log().end() ? std::vector<Msg>{} : it->second;
}

RECT PlaceOf(HWND hwnd) {
  RECT rc{}, parent{};
  GetWindowRect(hwnd, &rc);
  // Subtracts the parent's window corner: a parent at (100, 50) and a child at (110, 70) on screen
  // give (10, 20). This equals client coordinates as long as the parent has no frame, as with
  // MakeWindow().
  if (HWND p = GetParent(hwnd)) {
    GetWindowRect(p, &parent);
    OffsetRect(&rc, -parent.left, -parent.top);
  }
  return rc;
}

std::string Id(const CefRefPtr<CefBrowser>& b) {
  return b ? std::to_string(b->GetIdentifier()) : "null";
}

void RecordingDelegate::Add(const std::string& what, const CefRefPtr<CefBrowser>& b) {
  // The flag is never set back, so one call on another thread marks the whole recording.
  if (!OnMain()) all_on_main = false;
  seen.push_back(what + ":" + Id(b));
}

void RecordingDelegate::OnBrowserAddressChanged(CefRefPtr<CefBrowser> b, const std::wstring& url) {
  Add("address", b);
  texts.push_back(url);
}

void RecordingDelegate::OnBrowserTitleChanged(CefRefPtr<CefBrowser> b, const std::wstring& title) {
  Add("title", b);
  texts.push_back(title);
}

void RecordingDelegate::OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> b, bool on) {
  Add("fullscreen" + Flag(on), b);
}

void RecordingDelegate::OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> b, bool loading,
                                                     bool back, bool forward) {
  Add("loading" + Flag(loading) + Flag(back) + Flag(forward), b);
}

void RecordingDelegate::OnBrowserDraggableRegionsChanged(
    CefRefPtr<CefBrowser> b, const std::vector<CefDraggableRegion>& list) {
  Add("regions", b);
  regions.push_back(list);
}

void RecordingDelegate::OnOpenNewTab(const std::wstring& url) {
  Add("newtab", nullptr);
  // Add() is used for its thread check and leaves "newtab:null"; the line is replaced because this
  // callback has no browser to name.
  seen.back() = "newtab";
  texts.push_back(url);
}

void RecordingWindow::Add(const std::string& line) {
  if (!OnMain()) all_on_main = false;
  seen.push_back(line);
}

void RecordingWindow::OnBrowserCreated(CefRefPtr<CefBrowser> b) {
  // Keeps a reference, so a created browser lives at least as long as this entry.
  created.push_back(b);
  Add("created:" + Id(b));
}
void RecordingWindow::OnBrowserClosed(CefRefPtr<CefBrowser> b) { Add("closed:" + Id(b)); }
void RecordingWindow::OnAllBrowsersClosed(CefRefPtr<CefBrowser> b) {
  Add("allclosed:" + Id(b));
  // Comes after the line is recorded, since the callback may delete the control that is making
  // this call.
  if (on_all_closed) on_all_closed();
}
void RecordingWindow::OnBrowserAddressChanged(CefRefPtr<CefBrowser> b, const std::wstring& url) {
  Add("address:" + Id(b) + ":" + Narrow(url));
}
void RecordingWindow::OnBrowserTitleChanged(CefRefPtr<CefBrowser> b, const std::wstring& title) {
  Add("title:" + Id(b) + ":" + Narrow(title));
}
void RecordingWindow::OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> b, bool on) {
  Add("fullscreen:" + Id(b) + ":" + Flag(on));
}
void RecordingWindow::OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> b, bool loading,
                                                   bool back, bool forward) {
  Add("loading:" + Id(b) + ":" + Flag(loading) + Flag(back) + Flag(forward));
}
void RecordingWindow::OnBrowserDraggableRegionsChanged(
    CefRefPtr<CefBrowser> b, const std::vector<CefDraggableRegion>& regions) {
  Add("regions:" + Id(b) + ":" + std::to_string(regions.size()));
}
void RecordingWindow::OnOpenNewTab(const std::wstring& url) { Add("newtab:" + Narrow(url)); }

}  // namespace clienttest
