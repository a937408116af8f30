// Code-page conversions. CP_ACP, CP_OEMCP and CP_THREAD_ACP are UTF-8 here.
#include <string>

#include "windows.h"

namespace {

// Converts text between UTF-8 and wide strings, one code point at a time. Both entry points take
// the same path: check the arguments, convert the whole input into a local string, then return the
// needed length if dstLength is 0, or copy the result out if it fits. Callers can therefore ask
// for the size first and call again with a buffer. Failures return 0 and set the last error,
// leaving dst unwritten.
bool KnownCodePage(UINT cp) {
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_UTF8;
}

// Decodes one UTF-8 sequence at s[i]; returns false for an invalid one
// (i then moves past one byte).
bool DecodeUtf8(const unsigned char* s, size_t n, size_t& i, char32_t& out) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    out = c;
    ++i;
    return true;
  }
  int len = 0;
  char32_t cp = 0;
  // Smallest code point that needs this length, used to refuse overlong forms: C0 80 decodes to 0,
  // which is below 0x80.
  char32_t min = 0;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else { ++i; return false; }
  // A sequence cut off by the end fails one byte at a time, so a trailing E2 82 counts as two
  // errors.
  if (i + len > n) { ++i; return false; }
  for (int k = 1; k < len; ++k) {
    const unsigned char cc = s[i + k];
    if ((cc & 0xC0) != 0x80) { ++i; return false; }
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return false; }
  out = cp;
  i += len;
  return true;
}

// Does no range check, so the caller must first filter out surrogates and values above 0x10FFFF.
void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLength,
                               LPWSTR dst, int dstLength) {
  if (!KnownCodePage(codePage) || !src || srcLength == 0 || srcLength < -1 || dstLength < 0 ||
      (dstLength > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is counted and converted too; with an explicit length the result ends
  // in a null only if the input does.
  const size_t n = srcLength == -1 ? std::char_traits<char>::length(src) + 1
                                   : static_cast<size_t>(srcLength);
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  std::wstring out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    char32_t cp = 0;
    if (!DecodeUtf8(s, n, i, cp)) {
      if (flags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      cp = 0xFFFD;
    }
    out += static_cast<wchar_t>(cp);
  }
  const int needed = static_cast<int>(out.size());
  if (dstLength == 0) return needed;
  if (needed > dstLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  out.copy(dst, out.size());
  return needed;
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLength,
                               LPSTR dst, int dstLength, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar) {
  if (!KnownCodePage(codePage) || !src || srcLength == 0 || srcLength < -1 || dstLength < 0 ||
      (dstLength > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = srcLength == -1 ? std::char_traits<wchar_t>::length(src) + 1
                                   : static_cast<size_t>(srcLength);
  // Only the first char of defaultChar is used; null or empty gives "?".
  const std::string replacement = defaultChar && *defaultChar ? std::string(1, *defaultChar) : "?";
  std::string out;
  out.reserve(n);
  bool usedDefault = false;
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = static_cast<char32_t>(src[i]);
    // A high and low surrogate in a row form one character.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const char32_t low = static_cast<char32_t>(src[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // Surrogates still present here had no partner.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      if (flags & WC_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      out += replacement;
      usedDefault = true;
      continue;
    }
    EncodeUtf8(cp, out);
  }
  // Set before the size checks, so a size query or a too small buffer reports it as well.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  const int needed = static_cast<int>(out.size());
  if (dstLength == 0) return needed;
  if (needed > dstLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Copies exactly the counted chars and adds no terminator.
  out.copy(dst, out.size());
  return needed;
}
