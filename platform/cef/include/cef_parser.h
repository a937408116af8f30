// JSON text to values.
#pragma once

#include <cstddef>

#include "include/cef_base.h"
#include "include/cef_values.h"

// The value of one JSON text (UTF-8 inside a CefString), or null when the
// text is not JSON. Objects and lists may nest 200 deep.
CefRefPtr<CefValue> CefParseJSON(const CefString& json_string, cef_json_parser_options_t options);
// The same for UTF-8 bytes; text that is not valid UTF-8 is not JSON.
CefRefPtr<CefValue> CefParseJSON(const void* json, size_t json_size,
                                 cef_json_parser_options_t options);
