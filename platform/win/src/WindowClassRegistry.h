// Registered window classes, by name (case-insensitive) or atom.
#pragma once

#include <memory>
#include <string>

#include "windows.h"

struct WindowClass {
  std::wstring name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
};

class WindowClassRegistry {
 public:
  static WindowClassRegistry& Get();
  // 0 with ERROR_CLASS_ALREADY_EXISTS when the name is taken.
  ATOM Register(const WNDCLASSEXW& wc);
  bool Unregister(LPCWSTR nameOrAtom);
  // Null when unknown; the class stays alive while windows hold it.
  std::shared_ptr<WindowClass> Find(LPCWSTR nameOrAtom) const;

 private:
  struct Impl;
  Impl& impl() const;
};
