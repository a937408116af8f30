/*
 * Converts in two passes of the system call: the first has no output buffer and only measures, the
 * second fills a string of exactly that size.
 */
#include "Browser/Conversions.h"

namespace Browser {

std::string ToCodePage(UINT code_page, const std::wstring& text) {
  if (text.empty()) return std::string();
  // Passing the length instead of -1 keeps zero characters inside the text and adds no terminator
  // to the result.
  const int length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring FromCodePage(UINT code_page, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int length = static_cast<int>(bytes.size());
  int size = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, out.data(), size);
  return out;
}

}  // namespace Browser
