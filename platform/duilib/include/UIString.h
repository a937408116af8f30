// CDuiString: the kit's wide string (UTF-32 wchar_t on this platform) and
// CDuiPtrArray, the plain pointer list of option groups and item lists.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace DuiLib {

// Wraps std::wstring in the kit's string interface, and a vector of untyped pointers in an
// index-based list. Strings convert implicitly from and to plain wide pointers, so either form
// fits most calls. The inline members that take a pointer read null as empty text.
class CDuiString {
 public:
  CDuiString() = default;
  CDuiString(const wchar_t* s) : str_(s ? s : L"") {}
  CDuiString(const wchar_t* s, int len);
  // A zero character gives a string of length 1, not an empty one.
  CDuiString(wchar_t ch) : str_(1, ch) {}
  CDuiString(const std::wstring& s) : str_(s) {}
  CDuiString(std::wstring&& s) : str_(std::move(s)) {}

  int GetLength() const { return static_cast<int>(str_.size()); }
  bool IsEmpty() const { return str_.empty(); }
  void Empty() { str_.clear(); }
  const wchar_t* GetData() const { return str_.c_str(); }
  // The pointer belongs to this string and goes stale once the string is changed or destroyed.
  operator const wchar_t*() const { return str_.c_str(); }
  const std::wstring& str() const { return str_; }

  // There is no range check: i may run from 0 to the length, where the terminator is read. SetAt
  // needs i below the length.
  wchar_t GetAt(int i) const { return str_[static_cast<size_t>(i)]; }
  wchar_t operator[](int i) const { return GetAt(i); }
  void SetAt(int i, wchar_t ch) { str_[static_cast<size_t>(i)] = ch; }
  void Assign(const wchar_t* s, int len = -1);
  void Append(const wchar_t* s) { if (s) str_ += s; }

  CDuiString& operator=(const wchar_t* s) { str_ = s ? s : L""; return *this; }
  CDuiString& operator=(wchar_t ch) { str_.assign(1, ch); return *this; }
  CDuiString& operator+=(const CDuiString& s) { str_ += s.str_; return *this; }
  CDuiString& operator+=(const wchar_t* s) { if (s) str_ += s; return *this; }
  CDuiString& operator+=(wchar_t ch) { str_ += ch; return *this; }
  friend CDuiString operator+(const CDuiString& a, const CDuiString& b) { return CDuiString(a.str_ + b.str_); }
  friend CDuiString operator+(const CDuiString& a, const wchar_t* b) { return CDuiString(a.str_ + (b ? b : L"")); }
  friend CDuiString operator+(const wchar_t* a, const CDuiString& b) { return CDuiString((a ? a : L"") + b.str_); }

  bool operator==(const wchar_t* s) const { return str_ == (s ? s : L""); }
  bool operator!=(const wchar_t* s) const { return !(*this == s); }
  bool operator==(const CDuiString& s) const { return str_ == s.str_; }
  bool operator!=(const CDuiString& s) const { return str_ != s.str_; }
  // Orders by character value and so by case: "Zoo" sorts before "apple", because Z is 0x5A and a
  // is 0x61.
  bool operator<(const CDuiString& s) const { return str_ < s.str_; }

  int Compare(const wchar_t* s) const;
  int CompareNoCase(const wchar_t* s) const;
  void MakeUpper();
  void MakeLower();

  CDuiString Left(int len) const;
  CDuiString Mid(int pos, int len = -1) const;
  CDuiString Right(int len) const;
  int Find(wchar_t ch, int pos = 0) const;
  int Find(const wchar_t* s, int pos = 0) const;
  int ReverseFind(wchar_t ch) const;
  int Replace(const wchar_t* from, const wchar_t* to);

  // Implicit conversion does not apply to variadic arguments, so pass GetData() rather than a
  // CDuiString.
  int Format(const wchar_t* fmt, ...);
  int SmallFormat(const wchar_t* fmt, ...);

 private:
  int FormatV(const wchar_t* fmt, va_list args);
  std::wstring str_;
};

// Case-insensitive comparison of wide texts (null reads as empty).
int CompareNoCase(const wchar_t* a, const wchar_t* b);

// Holds bare pointers without owning them: emptying the list deletes no object, and whoever
// deletes one must also take it out of here.
class CDuiPtrArray {
 public:
  // Reserves capacity only: after CDuiPtrArray(10) the size is still 0. Negative values count as
  // 0.
  explicit CDuiPtrArray(int preallocate = 0) { items_.reserve(preallocate > 0 ? preallocate : 0); }
  void Empty() { items_.clear(); }
  bool IsEmpty() const { return items_.empty(); }
  int GetSize() const { return static_cast<int>(items_.size()); }
  int Find(void* p) const;
  // Accepts null and duplicates, and its result is true in every case.
  bool Add(void* p) { items_.push_back(p); return true; }
  bool InsertAt(int index, void* p);
  bool SetAt(int index, void* p);
  bool Remove(int index);
  void* GetAt(int index) const;
  void* operator[](int index) const { return GetAt(index); }
  // Adding an item may move the storage, so fetch this pointer again after a change.
  void** GetData() { return items_.data(); }

 private:
  std::vector<void*> items_;
};

}  // namespace DuiLib
