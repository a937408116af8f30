// Header maps of requests and responses: a name matches whatever its ASCII case.
#pragma once

#include <map>

#include "include/internal/cef_string.h"

namespace cefimpl {

using HeaderMultimap = std::multimap<CefString, CefString>;

// The first value under the name, or empty.
CefString FindHeader(const HeaderMultimap& headers, const CefString& name);
// Adds the value; with overwrite, every value under the name goes first, without it an existing
// name keeps its values and the new one is dropped.
void SetHeader(HeaderMultimap& headers, const CefString& name, const CefString& value,
               bool overwrite);

}  // namespace cefimpl
