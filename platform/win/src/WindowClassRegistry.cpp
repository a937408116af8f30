/*
 * Keeps the registered window classes in one process-wide map from lower-cased name to a shared
 * record. Registering copies the fields it needs out of the caller's structure and numbers the
 * record; a lookup hands out shared ownership, so unregistering drops just the map entry and not a
 * record still held elsewhere. One mutex guards both the map and the atom counter.
 */
#include "WindowClassRegistry.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace {

std::wstring Folded(const std::wstring& s) {
  std::wstring out(s);
  for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

}  // namespace

struct WindowClassRegistry::Impl {
  mutable std::mutex mutex;
  std::map<std::wstring, std::shared_ptr<WindowClass>> byName;
  ATOM nextAtom = 0xC000;
};

WindowClassRegistry& WindowClassRegistry::Get() {
  static WindowClassRegistry registry;
  return registry;
}

WindowClassRegistry::Impl& WindowClassRegistry::impl() const {
  static Impl impl;
  return impl;
}

ATOM WindowClassRegistry::Register(const WNDCLASSEXW& wc) {
  // An atom in place of a name is a small integer inside the pointer, so it is ruled out before
  // the first character is read.
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName ||
      !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  const std::wstring key = Folded(wc.lpszClassName);
  if (d.byName.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = wc.lpszClassName;
  cls->atom = d.nextAtom++;
  cls->style = wc.style;
  cls->proc = wc.lpfnWndProc;
  cls->instance = wc.hInstance;
  cls->icon = wc.hIcon;
  cls->iconSmall = wc.hIconSm;
  cls->cursor = wc.hCursor;
  cls->background = wc.hbrBackground;
  cls->clsExtra = wc.cbClsExtra;
  cls->wndExtra = wc.cbWndExtra;
  d.byName[key] = cls;
  return cls->atom;
}

std::shared_ptr<WindowClass> WindowClassRegistry::Find(LPCWSTR nameOrAtom) const {
  if (!nameOrAtom) return nullptr;
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (IS_INTRESOURCE(nameOrAtom)) {
    const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
    // The map is keyed by name, so an atom is found by walking the entries.
    for (const auto& [key, cls] : d.byName)
      if (cls->atom == atom) return cls;
    return nullptr;
  }
  auto it = d.byName.find(Folded(nameOrAtom));
  return it == d.byName.end() ? nullptr : it->second;
}

bool WindowClassRegistry::Unregister(LPCWSTR nameOrAtom) {
  // Find locks the mutex itself, and that mutex is not recursive, so this call has to come before
  // the lock below.
  auto cls = Find(nameOrAtom);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  Impl& d = impl();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.byName.erase(Folded(cls->name));
  return true;
}
