// Fixture for window tests: one window class whose procedure records every
// message and lets a test answer or act on chosen ones.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <functional>
#include <optional>
#include <vector>

#include "win_qt.h"
#include "windows.h"

struct Recorded {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool onMainThread;
};

class WinTest : public ::testing::Test {
 public:
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  static WinTest*& Current() {
    static WinTest* current = nullptr;
    return current;
  }

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WinTest* t = Current();
    if (t) {
      t->log.push_back({h, m, w, l, winqt::OnMainThread()});
      if (t->handler)
        if (auto answer = t->handler(h, m, w, l)) return *answer;
    }
    return DefWindowProcW(h, m, w, l);
  }

 protected:
  static constexpr const wchar_t* kClass = L"WinTestWindow";

  void SetUp() override {
    Current() = this;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WinTest::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);  // already there after the first test
  }

  void TearDown() override {
    for (HWND h : created)
      if (IsWindow(h)) DestroyWindow(h);
    Flush();
    handler = nullptr;
    Current() = nullptr;
  }

  HWND Create(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0,
              void* param = nullptr) {
    HWND hwnd = CreateWindowExW(ex, kClass, L"test", style, x, y, w, h, parent, nullptr,
                                GetModuleHandleW(nullptr), param);
    if (hwnd) created.push_back(hwnd);
    return hwnd;
  }

  // Runs queued work and deletes what was left for later deletion.
  static void Flush() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // Pumps the event loop until pred holds (bounded, so a fault fails the test
  // instead of hanging it).
  static bool PumpUntil(const std::function<bool()>& pred, int limitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
      if (timer.elapsed() > limitMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

  std::vector<UINT> MessagesOf(HWND h, const std::vector<UINT>& only) const {
    std::vector<UINT> out;
    for (const auto& r : log)
      if (r.hwnd == h && std::find(only.begin(), only.end(), r.msg) != only.end()) out.push_back(r.msg);
    return out;
  }

  std::vector<Recorded> Of(HWND h, UINT msg) const {
    std::vector<Recorded> out;
    for (const auto& r : log)
      if (r.hwnd == h && r.msg == msg) out.push_back(r);
    return out;
  }

  std::vector<Recorded> log;
  Handler handler;
  std::vector<HWND> created;
};
