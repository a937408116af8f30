// CefString: UTF-16 text (char16_t), converting without loss to and from
// UTF-8 std::string and UTF-32 std::wstring.
#pragma once

#include <cstddef>
#include <string>

// Reads and writes go through p_, which points either at the object's own buffer or at that of
// another string it is attached to. The object never frees an attached buffer, so the target must
// outlive it.
class CefString {
 public:
  typedef char16_t char_type;
  typedef std::u16string StringType;

  CefString() = default;
  // Copies the text but not the attachment: p_ keeps its default, so the new string owns its
  // buffer even when str is attached elsewhere.
  CefString(const CefString& str) : own_(str.data()) {}
  // The buffer is taken over only when the source owns its text. An attached source is copied, so
  // that the string it points at keeps its content.
  CefString(CefString&& str) noexcept
      : own_(str.p_ == &str.own_ ? std::move(str.own_) : str.data()) {}
  CefString(const std::string& src) { FromString(src); }
  // A null pointer gives an empty string, here and in the other pointer constructors.
  CefString(const char* src) { FromString(src ? std::string(src) : std::string()); }
  CefString(const std::wstring& src) { FromWString(src); }
  CefString(const wchar_t* src) { FromWString(src ? std::wstring(src) : std::wstring()); }
  CefString(const std::u16string& src) : own_(src) {}
  CefString(const char16_t* src) : own_(src ? src : u"") {}
  // The length counts UTF-16 units, not characters, and is ignored when src is null. The copy flag
  // has no effect: the text is copied either way.
  CefString(const char16_t* src, size_t length, bool copy = true)
      : own_(src ? std::u16string(src, length) : std::u16string()) {}
  // Attaches to another string: reads and writes go to *target (the form
  // used to fill string members of settings structures).
  CefString(CefString* target) : p_(target ? &target->ref() : &own_) {}

  ~CefString() = default;

  // Writes through p_, so assigning to an attached string changes its target:
  // CefString(&settings.locale) = "en" sets the member itself.
  CefString& operator=(const CefString& str) {
    if (this != &str) ref() = str.data();
    return *this;
  }
  CefString& operator=(CefString&& str) noexcept {
    if (this == &str) return *this;
    // The same rule as in the move constructor: text that belongs to a third string is copied, not
    // taken.
    if (str.p_ == &str.own_)
      ref() = std::move(str.own_);
    else
      ref() = str.data();
    return *this;
  }
  // The comma drops the conversion's bool result; call FromString directly to see it.
  CefString& operator=(const std::string& str) { return FromString(str), *this; }
  CefString& operator=(const char* str) { return FromString(str ? str : ""), *this; }
  CefString& operator=(const std::wstring& str) { return FromWString(str), *this; }
  CefString& operator=(const wchar_t* str) { return FromWString(str ? str : L""), *this; }
  CefString& operator=(const std::u16string& str) { return ref() = str, *this; }
  CefString& operator=(const char16_t* str) { return ref() = (str ? str : u""), *this; }

  const char16_t* c_str() const { return data().c_str(); }
  // Counts UTF-16 units, so a character beyond U+FFFF, such as U+1F600, counts as 2.
  size_t length() const { return data().length(); }
  size_t size() const { return data().size(); }
  bool empty() const { return data().empty(); }
  void clear() { ref().clear(); }
  int compare(const CefString& str) const { return data().compare(str.data()); }

  std::string ToString() const;
  std::wstring ToWString() const;
  std::u16string ToString16() const { return data(); }

  // Invalid input becomes U+FFFD; valid text converts without loss.
  bool FromString(const std::string& str);
  bool FromWString(const std::wstring& str);
  bool FromString16(const std::u16string& str) { return ref() = str, true; }
  bool FromASCII(const char* str) { return FromString(str ? str : ""); }

  // These conversions are implicit and build a new string at each use, so keep the result in a
  // variable before taking a pointer into it.
  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }
  operator std::u16string() const { return data(); }

  // The UTF-16 code units.
  const std::u16string& data() const { return *p_; }

  friend bool operator==(const CefString& a, const CefString& b) { return a.data() == b.data(); }
  friend bool operator!=(const CefString& a, const CefString& b) { return a.data() != b.data(); }
  // Orders by UTF-16 unit, not by code point: U+1F600 starts with the unit D83D and so sorts
  // before U+FFFD.
  friend bool operator<(const CefString& a, const CefString& b) { return a.data() < b.data(); }
  friend bool operator<=(const CefString& a, const CefString& b) { return a.data() <= b.data(); }
  friend bool operator>(const CefString& a, const CefString& b) { return a.data() > b.data(); }
  friend bool operator>=(const CefString& a, const CefString& b) { return a.data() >= b.data(); }

 private:
  std::u16string& ref() { return *p_; }

  std::u16string own_;
  // Points into the object itself by default, which is why copy and move are written by hand: a
  // generated copy would point at the source's buffer.
  std::u16string* p_ = &own_;
};

// The C-style names are the same class, so the address of a settings member fits the attaching
// constructor without a cast.
typedef CefString cef_string_t;
typedef CefString CefStringUTF16;

namespace cef_internal {
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf32ToUtf16(const std::wstring& s);
std::wstring Utf16ToUtf32(const std::u16string& s);
}  // namespace cef_internal
