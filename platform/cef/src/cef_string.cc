/*
 * Converts between UTF-8, UTF-16 and 32-bit wide strings for CefString, which stores UTF-16. Each
 * conversion loops over the input, decoding one code point and appending it in the target
 * encoding. Malformed input does not make a conversion fail: UTF-8 errors become U+FFFD, while
 * lone surrogates survive between UTF-16 and wide strings and are replaced only on the way to
 * UTF-8.
 */
#include "include/internal/cef_string.h"

namespace cef_internal {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
    // give 0xDE00. Values above 0x10FFFF must be replaced before the call, as they would not fit a
    // pair.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC, for example, gives E2 82 AC: 4, 6 and 6 bits from the top down.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one code point at s[i], advancing i; malformed input gives U+FFFD.
char32_t DecodeUtf8(const std::string& s, size_t& i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  char32_t c;
  // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 decodes
  // to 0, which is below 0x80, and is replaced.
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so decoding resumes with it: E2 41 gives
    // U+FFFD and then "A". The lead byte is already passed, so the calling loops still end.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || IsSurrogate(c)) return kReplacement;
  return c;
}

// Decodes one code point at s[i]; a lone surrogate is returned as it is.
char32_t DecodeUtf16(const std::u16string& s, size_t& i) {
  const char32_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    const char32_t low = s[i++];
    // The reverse of AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
  }
  return c;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  // Enough for the result, since a sequence of UTF-8 bytes never yields more UTF-16 units than it
  // has bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) AppendUtf16(out, DecodeUtf8(s, i));
  return out;
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = DecodeUtf16(s, i);
    // UTF-8 cannot encode surrogates, so text with a lone one does not come back unchanged.
    AppendUtf8(out, IsSurrogate(c) ? kReplacement : c);
  }
  return out;
}

std::u16string Utf32ToUtf16(const std::wstring& s) {
  std::u16string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    const char32_t c = static_cast<char32_t>(wc);
    AppendUtf16(out, c > 0x10FFFF ? kReplacement : c);
  }
  return out;
}

std::wstring Utf16ToUtf32(const std::u16string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(static_cast<wchar_t>(DecodeUtf16(s, i)));
  return out;
}

}  // namespace cef_internal

std::string CefString::ToString() const { return cef_internal::Utf16ToUtf8(data()); }

std::wstring CefString::ToWString() const { return cef_internal::Utf16ToUtf32(data()); }

// True even for malformed input, which is replaced rather than rejected.
bool CefString::FromString(const std::string& str) {
  ref() = cef_internal::Utf8ToUtf16(str);
  return true;
}

bool CefString::FromWString(const std::wstring& str) {
  ref() = cef_internal::Utf32ToUtf16(str);
  return true;
}
