/*
 * Finds and replaces headers by comparing each key in turn, without relying on how the multimap
 * orders names that differ in case.
 */
#include "src/cef_header_map.h"

namespace cefimpl {
namespace {

// Folds only A to Z, by adding 32 ('A' 65 becomes 'a' 97); other characters must match exactly.
bool SameName(const std::u16string& x, const std::u16string& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    char16_t p = x[i], q = y[i];
    if (p >= 'A' && p <= 'Z') p += 32;
    if (q >= 'A' && q <= 'Z') q += 32;
    if (p != q) return false;
  }
  return true;
}

}  // namespace

CefString FindHeader(const HeaderMultimap& headers, const CefString& name) {
  for (const auto& [key, value] : headers)
    if (SameName(key.data(), name.data())) return value;
  return CefString();
}

void SetHeader(HeaderMultimap& headers, const CefString& name, const CefString& value,
               bool overwrite) {
  for (auto it = headers.begin(); it != headers.end();) {
    if (!SameName(it->first.data(), name.data())) {
      ++it;
      continue;
    }
    if (!overwrite) return;
    // erase returns the next element, which is why the loop header has no increment.
    it = headers.erase(it);
  }
  headers.emplace(name, value);
}

}  // namespace cefimpl
