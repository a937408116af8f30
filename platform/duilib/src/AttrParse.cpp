/*
 * Turns attribute strings into rectangles, sizes, colours, flags, integers and image descriptions.
 * Rectangles and sizes are read through one cursor that each NextNumber call moves along, so the
 * order of the calls decides which field gets which number. ParseImageString splits key=value
 * items and hands their values to the same parsers. Null input yields zero, false or a default
 * ImageString.
 */
#include "AttrParse.h"

#include <cwchar>
#include <cwctype>

namespace DuiLib {
namespace {

// Sizes and positions are kept within a range that layout sums cannot overflow.
long ClampCoord(long v) { return v < -kMaxCoord ? -kMaxCoord : (v > kMaxCoord ? kMaxCoord : v); }

// Reads one number at p and leaves p behind its separator, be it blanks, one comma or both. An
// empty slot yields 0 and uses up its comma: "1,,3" gives 1, 0, 3, and further calls at the end of
// the string give 0.
long NextNumber(const wchar_t*& p) {
  while (*p && *p != L'-' && *p != L'+' && !iswdigit(static_cast<wint_t>(*p))) {
    if (*p == L',') { ++p; return 0; }
    ++p;
  }
  if (!*p) return 0;
  wchar_t* end = nullptr;
  long v = ClampCoord(wcstol(p, &end, 10));
  // A lone sign converts to nothing; stepping over it keeps the next call from stopping at the
  // same character.
  if (end == p) { ++p; return 0; }
  p = end;
  while (*p == L' ') ++p;
  if (*p == L',') ++p;
  return v;
}

}  // namespace

RECT ParseRect(LPCTSTR value) {
  RECT rc{0, 0, 0, 0};
  if (!value) return rc;
  const wchar_t* p = value;
  rc.left = NextNumber(p);
  rc.top = NextNumber(p);
  rc.right = NextNumber(p);
  rc.bottom = NextNumber(p);
  return rc;
}

SIZE ParseSize(LPCTSTR value) {
  SIZE sz{0, 0};
  if (!value) return sz;
  const wchar_t* p = value;
  sz.cx = NextNumber(p);
  sz.cy = NextNumber(p);
  return sz;
}

DWORD ParseColor(LPCTSTR value) {
  if (!value) return 0;
  while (*value == L' ') ++value;
  if (*value == L'#') ++value;
  return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

bool ParseBool(LPCTSTR value) { return value && CompareNoCase(value, L"true") == 0; }

int ParseInt(LPCTSTR value) { return value ? static_cast<int>(ClampCoord(wcstol(value, nullptr, 10))) : 0; }

ImageString ParseImageString(LPCTSTR value) {
  ImageString img;
  if (!value) return img;
  std::wstring s(value);
  // Inner blanks survive here, so " my pic.png " gives "my pic.png"; text made of blanks alone
  // leaves file empty.
  if (s.find(L'=') == std::wstring::npos) {
    size_t b = s.find_first_not_of(L' '), e = s.find_last_not_of(L' ');
    if (b != std::wstring::npos) img.file = s.substr(b, e - b + 1);
    return img;
  }
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && iswspace(static_cast<wint_t>(s[i]))) ++i;
    size_t eq = s.find(L'=', i);
    if (eq == std::wstring::npos) break;
    std::wstring key = s.substr(i, eq - i);
    while (!key.empty() && iswspace(static_cast<wint_t>(key.back()))) key.pop_back();
    i = eq + 1;
    while (i < s.size() && iswspace(static_cast<wint_t>(s[i]))) ++i;
    std::wstring val;
    if (i < s.size() && (s[i] == L'\'' || s[i] == L'"')) {
      wchar_t q = s[i++];
      size_t end = s.find(q, i);
      if (end == std::wstring::npos) end = s.size();
      val = s.substr(i, end - i);
      // With no closing quote, end is s.size(), so i lands one past it and the outer test ends the
      // loop.
      i = end + 1;
    } else {
      size_t end = s.find(L' ', i);
      if (end == std::wstring::npos) end = s.size();
      val = s.substr(i, end - i);
      i = end;
    }
    if (CompareNoCase(key.c_str(), L"file") == 0 || CompareNoCase(key.c_str(), L"res") == 0) {
      img.file = val;
    } else if (CompareNoCase(key.c_str(), L"source") == 0) {
      img.source = ParseRect(val.c_str());
      img.hasSource = true;
    } else if (CompareNoCase(key.c_str(), L"dest") == 0) {
      img.dest = ParseRect(val.c_str());
      img.hasDest = true;
    } else if (CompareNoCase(key.c_str(), L"corner") == 0) {
      img.corner = ParseRect(val.c_str());
    } else if (CompareNoCase(key.c_str(), L"fade") == 0) {
      img.fade = ParseInt(val.c_str());
    }
  }
  return img;
}

}  // namespace DuiLib
