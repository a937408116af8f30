// Posted messages, painting requests and timers.
#include <QObject>
#include <QRegion>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <map>

#include "HostWidget.h"
#include "MainThreadQueue.h"
#include "WindowOps.h"
#include "WindowTable.h"
#include "win_qt.h"

using winwin::Find;

namespace {

// Timers of no window.
class TimerHost : public QObject {
 public:
  static TimerHost& Get() {
    // Never deleted, so no QObject destructor runs for it during static destruction at exit.
    static TimerHost* host = new TimerHost;
    return *host;
  }
  // Timer id -> (Qt timer id, proc), as in WindowObject::timers.
  std::map<UINT_PTR, std::pair<int, TIMERPROC>> timers;

 protected:
  void timerEvent(QTimerEvent* e) override {
    for (const auto& [id, timer] : timers)
      if (timer.first == e->timerId()) {
        // Copied because the proc may call KillTimer, which erases the entry that id refers to.
        // For the same reason the loop returns right after the call instead of advancing.
        const UINT_PTR winId = id;
        if (timer.second) timer.second(nullptr, WM_TIMER, winId, GetTickCount());
        return;
      }
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!WindowTable::Get().Alive(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MainThreadQueue::Get().Post([=] {
    // The window may be destroyed between posting and running, so it is checked again; the message
    // is then dropped silently.
    if (WindowTable::Get().Alive(hwnd)) SendMessageW(hwnd, msg, wParam, lParam);
  });
  return TRUE;
}

// ---------------------------------------------------------------------------
// Painting and timers
// ---------------------------------------------------------------------------
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
  if (!hwnd) {
    // All returns a copy taken under the table's lock, so the lock is not held while the windows
    // are invalidated.
    for (HWND h : WindowTable::Get().All()) InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  // RECT's right and bottom are exclusive, hence the differences: {10, 20, 110, 70} becomes 100 x
  // 50 at (10, 20).
  const QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                       : w->widget->rect();
  // Before BeginPaint the paint under way takes in what lies inside it (or
  // under children that paint themselves, which no paint of this window reaches).
  if (w->paintDc && !w->paintBegun &&
      ((QRegion(r) & w->widget->visibleRegion()) - w->paintRegion).isEmpty())
    return TRUE;
  w->widget->update(r);
  return TRUE;
}

// Qt keeps no update region that could be taken back; painting what was
// asked for anyway is harmless.
BOOL WINAPI ValidateRect(HWND hwnd, const RECT*) { return hwnd == nullptr || Find(hwnd) != nullptr; }

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // At least 10 ms, and at most what an int holds, so the cast cannot turn negative: 0 becomes 10.
  const int interval = static_cast<int>(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF));
  if (!hwnd) {
    if (!winqt::HasApplication()) return 0;
    TimerHost& host = TimerHost::Get();
    auto it = host.timers.find(id);
    static UINT_PTR nextId = 1;
    // Without a window, the caller's id counts only if it names a running timer, which is then
    // replaced. Otherwise a new number is given: a first call with id 7 returns 1, and KillTimer
    // needs that 1.
    if (id && it != host.timers.end()) host.killTimer(it->second.first);
    else id = nextId++;
    host.timers[id] = {host.startTimer(interval), proc};
    return id;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return 0;
  auto it = w->timers.find(id);
  // Setting an id again replaces its timer; the old Qt timer must stop before its id is
  // overwritten.
  if (it != w->timers.end()) w->widget->killTimer(it->second.first);
  w->timers[id] = {w->widget->startTimer(interval), proc};
  // 0 would mean failure, so a timer with id 0 reports 1. It is still stored under 0, the id
  // KillTimer has to be given.
  return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  if (!hwnd) {
    if (!winqt::HasApplication()) return FALSE;
    TimerHost& host = TimerHost::Get();
    auto it = host.timers.find(id);
    if (it == host.timers.end()) return FALSE;
    host.killTimer(it->second.first);
    host.timers.erase(it);
    return TRUE;
  }
  WindowObject* w = Find(hwnd);
  if (!w) return FALSE;
  auto it = w->timers.find(id);
  if (it == w->timers.end()) return FALSE;
  w->widget->killTimer(it->second.first);
  w->timers.erase(it);
  return TRUE;
}
