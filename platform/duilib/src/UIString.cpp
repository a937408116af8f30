/*
 * Implements a wide string over std::wstring and an array of untyped pointers, both with int
 * lengths and indexes. Out-of-range arguments are clamped or answered with -1, false, null or an
 * empty string, not with exceptions. Both Format methods go through FormatV, which does the buffer
 * handling. The array stores addresses only and never deletes what they point to.
 */
#include "UIString.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {

CDuiString::CDuiString(const wchar_t* s, int len) { Assign(s, len); }

// A negative len copies up to the terminator. Otherwise copying stops at len or the terminator,
// whichever comes first: "abc" gives "ab" for 2 and "abc" for 10.
void CDuiString::Assign(const wchar_t* s, int len) {
  if (!s) { str_.clear(); return; }
  if (len < 0) str_ = s;
  else str_.assign(s, wcsnlen(s, static_cast<size_t>(len)));
}

int CDuiString::Compare(const wchar_t* s) const { return wcscmp(str_.c_str(), s ? s : L""); }

// Null compares as an empty string. Letters are folded with towlower, so the result follows the
// current C locale.
int CompareNoCase(const wchar_t* a, const wchar_t* b) {
  if (!a) a = L"";
  if (!b) b = L"";
  for (;; ++a, ++b) {
    wint_t ca = towlower(static_cast<wint_t>(*a)), cb = towlower(static_cast<wint_t>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int CDuiString::CompareNoCase(const wchar_t* s) const { return DuiLib::CompareNoCase(str_.c_str(), s); }

void CDuiString::MakeUpper() { for (auto& c : str_) c = static_cast<wchar_t>(towupper(static_cast<wint_t>(c))); }
void CDuiString::MakeLower() { for (auto& c : str_) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c))); }

CDuiString CDuiString::Left(int len) const {
  if (len < 0) len = 0;
  return CDuiString(str_.substr(0, static_cast<size_t>(len)));
}

// A negative pos becomes 0 without shortening len, and a negative len takes the rest. Mid(1, 3) of
// "hello" is "ell".
CDuiString CDuiString::Mid(int pos, int len) const {
  if (pos < 0) pos = 0;
  if (pos >= GetLength()) return CDuiString();
  return CDuiString(str_.substr(static_cast<size_t>(pos), len < 0 ? std::wstring::npos : static_cast<size_t>(len)));
}

CDuiString CDuiString::Right(int len) const {
  if (len < 0) len = 0;
  // Also keeps the subtraction below from wrapping round when len exceeds the size.
  if (len >= GetLength()) return *this;
  return CDuiString(str_.substr(str_.size() - static_cast<size_t>(len)));
}

int CDuiString::Find(wchar_t ch, int pos) const {
  // A pos equal to the length is still valid for the search; only positions beyond it are refused.
  if (pos < 0 || pos > GetLength()) return -1;
  size_t p = str_.find(ch, static_cast<size_t>(pos));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CDuiString::Find(const wchar_t* s, int pos) const {
  if (!s || pos < 0 || pos > GetLength()) return -1;
  size_t p = str_.find(s, static_cast<size_t>(pos));
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CDuiString::ReverseFind(wchar_t ch) const {
  size_t p = str_.rfind(ch);
  return p == std::wstring::npos ? -1 : static_cast<int>(p);
}

int CDuiString::Replace(const wchar_t* from, const wchar_t* to) {
  if (!from || !*from) return 0;
  std::wstring f(from), t(to ? to : L"");
  int count = 0;
  // The search resumes after the inserted text, so replacing "a" with "aa" ends: "aba" becomes
  // "aabaa" with a count of 2.
  for (size_t p = str_.find(f); p != std::wstring::npos; p = str_.find(f, p + t.size())) {
    str_.replace(p, f.size(), t);
    ++count;
  }
  return count;
}

// vswprintf doesn't tell how much room it needs, so the buffer grows fourfold from 256 until the
// text fits. The string is assigned only after formatting, so arguments may point into its old
// contents.
int CDuiString::FormatV(const wchar_t* fmt, va_list args) {
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list copy;
    // Each attempt uses up its argument list, so it works on a fresh copy.
    va_copy(copy, args);
    int n = vswprintf(buf.data(), buf.size(), fmt, copy);
    va_end(copy);
    if (n >= 0) { str_.assign(buf.data(), static_cast<size_t>(n)); return n; }
    // Formatting errors also return a negative number, and this limit stops them from looping
    // forever. The string is then empty and the result -1.
    if (buf.size() > (1u << 20)) { str_.clear(); return -1; }
    buf.resize(buf.size() * 4);
  }
}

int CDuiString::Format(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = FormatV(fmt, args);
  va_end(args);
  return n;
}

int CDuiString::SmallFormat(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = FormatV(fmt, args);
  va_end(args);
  return n;
}

// Compares addresses, not contents, and returns the first match.
int CDuiPtrArray::Find(void* p) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == p) return static_cast<int>(i);
  return -1;
}

bool CDuiPtrArray::InsertAt(int index, void* p) {
  // An index equal to the size is allowed and appends.
  if (index < 0 || index > GetSize()) return false;
  items_.insert(items_.begin() + index, p);
  return true;
}

bool CDuiPtrArray::SetAt(int index, void* p) {
  if (index < 0 || index >= GetSize()) return false;
  items_[static_cast<size_t>(index)] = p;
  return true;
}

bool CDuiPtrArray::Remove(int index) {
  if (index < 0 || index >= GetSize()) return false;
  items_.erase(items_.begin() + index);
  return true;
}

void* CDuiPtrArray::GetAt(int index) const {
  // Null can thus mean a bad index or a stored null pointer.
  if (index < 0 || index >= GetSize()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

}  // namespace DuiLib
