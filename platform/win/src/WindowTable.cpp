/*
 * Owns the window objects and finds them by handle, with one mutex guarding the map. Create counts
 * handles up by 4, the first being 0x10004, so a removed handle finds nothing rather than a later
 * window. Find's pointer outlives the lock but not Remove.
 */
#include "WindowTable.h"

#include <algorithm>

WindowTable& WindowTable::Get() {
  static WindowTable table;
  return table;
}

WindowObject* WindowTable::Create() {
  auto obj = std::make_unique<WindowObject>();
  std::lock_guard<std::mutex> lock(mutex_);
  next_ += 4;
  obj->hwnd = reinterpret_cast<HWND>(next_);
  WindowObject* raw = obj.get();
  windows_[raw->hwnd] = std::move(obj);
  return raw;
}

WindowObject* WindowTable::Find(HWND hwnd) const {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : it->second.get();
}

bool WindowTable::Alive(HWND hwnd) const { return Find(hwnd) != nullptr; }

void WindowTable::Remove(HWND hwnd) {
  // Declared outside the locked block, so the object is destroyed after the mutex is released.
  std::unique_ptr<WindowObject> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    gone = std::move(it->second);
    windows_.erase(it);
  }
}

std::vector<HWND> WindowTable::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<HWND> out;
  out.reserve(windows_.size());
  for (const auto& [h, w] : windows_) out.push_back(h);
  std::sort(out.begin(), out.end());  // creation order
  return out;
}
