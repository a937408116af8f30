// Settings structures and small value types of the API.
#pragma once

#include <cstddef>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// Unsigned, so that a value with its top bit set, such as 0xFF000000, is held without turning
// negative.
typedef unsigned int cef_color_t;

class CefPoint {
 public:
  CefPoint() = default;
  CefPoint(int x, int y) : x(x), y(y) {}
  void Set(int x_val, int y_val) { x = x_val, y = y_val; }
  bool operator==(const CefPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CefPoint& o) const { return !(*this == o); }
  int x = 0;
  int y = 0;
};

class CefSize {
 public:
  CefSize() = default;
  CefSize(int width, int height) : width(width), height(height) {}
  void Set(int w, int h) { width = w, height = h; }
  // One dimension at or below zero is enough: 100 by 0 is empty, and so is -1 by 50.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const CefSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const CefSize& o) const { return !(*this == o); }
  int width = 0;
  int height = 0;
};

class CefRect {
 public:
  CefRect() = default;
  CefRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
  void Set(int x_val, int y_val, int w, int h) { x = x_val, y = y_val, width = w, height = h; }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not: with x 10
  // and width 5, columns 10 to 14 are inside and 15 is not. Adjacent rectangles therefore share no
  // point, and an empty one contains none.
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool operator==(const CefRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const CefRect& o) const { return !(*this == o); }
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Stores the two ends as given, with no check that from comes before to.
class CefRange {
 public:
  CefRange() = default;
  CefRange(int from, int to) : from(from), to(to) {}
  int from = 0;
  int to = 0;
};

class CefDraggableRegion {
 public:
  CefDraggableRegion() = default;
  // The flag is stored as exactly 0 or 1, which lets operator== compare it as a plain int. Code
  // that writes the field directly should keep to those two values.
  CefDraggableRegion(const CefRect& bounds, bool draggable)
      : bounds(bounds), draggable(draggable ? 1 : 0) {}
  void Set(const CefRect& b, bool d) { bounds = b, draggable = d ? 1 : 0; }
  bool operator==(const CefDraggableRegion& o) const {
    return bounds == o.bounds && draggable == o.draggable;
  }
  CefRect bounds;
  int draggable = 0;
};

// Process-wide settings of CefInitialize. Every member starts zero or empty.
struct CefSettings {
  // The exception to the zero start: holds the byte size of the structure as the caller compiled
  // it.
  size_t size = sizeof(CefSettings);
  int no_sandbox = 0;
  // The string members can be assigned directly or through an attached CefString, as in
  // CefString(&settings.cache_path) = path.
  CefString browser_subprocess_path;
  CefString framework_dir_path;
  CefString main_bundle_path;
  int chrome_runtime = 0;
  int multi_threaded_message_loop = 0;
  int external_message_pump = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  CefString cache_path;
  CefString root_cache_path;
  CefString user_data_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int pack_loading_disabled = 0;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int ignore_certificate_errors = 0;
  cef_color_t background_color = 0;
  CefString accept_language_list;
  CefString application_client_id_for_file_scanning;
};
// A second name for the same type, so a pointer to one is a pointer to the other; the typedefs
// after the structures below work the same way.
typedef CefSettings cef_settings_t;

// Repeats five of the CefSettings members, so that a single request context can carry its own
// values for them.
struct CefRequestContextSettings {
  // Set to the structure's own size, as in CefSettings; the other members start zero or empty.
  size_t size = sizeof(CefRequestContextSettings);
  CefString cache_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  int ignore_certificate_errors = 0;
  CefString accept_language_list;
};
typedef CefRequestContextSettings cef_request_context_settings_t;

// Settings for a single browser. A freshly made object states no preference: numbers are 0,
// strings are empty and the switches are STATE_DEFAULT.
struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  int windowless_frame_rate = 0;
  CefString standard_font_family;
  CefString fixed_font_family;
  CefString serif_font_family;
  CefString sans_serif_font_family;
  CefString cursive_font_family;
  CefString fantasy_font_family;
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  int minimum_font_size = 0;
  int minimum_logical_font_size = 0;
  CefString default_encoding;
  // The switches are cef_state_t and not int, so that one left alone can be told from one turned
  // off on purpose; a plain 0 or 1 could not show that.
  cef_state_t remote_fonts = STATE_DEFAULT;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t javascript_dom_paste = STATE_DEFAULT;
  cef_state_t plugins = STATE_DEFAULT;
  cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
  cef_state_t file_access_from_file_urls = STATE_DEFAULT;
  cef_state_t web_security = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t image_shrink_standalone_to_fit = STATE_DEFAULT;
  cef_state_t text_area_resize = STATE_DEFAULT;
  cef_state_t tab_to_links = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t application_cache = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
  cef_color_t background_color = 0;
  CefString accept_language_list;
};
typedef CefBrowserSettings cef_browser_settings_t;

// Position and size each come with a Set flag, because 0 is a legitimate value: x = 0 with xSet =
// 1 asks for the left edge, while xSet = 0 means that no x was given. Read the flag before the
// number.
struct CefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
  // The visibility flags have no Set partner and start at 1, so a bar counts as visible unless
  // something clears its flag.
  int menuBarVisible = 1;
  int statusBarVisible = 1;
  int toolBarVisible = 1;
  int scrollbarsVisible = 1;
};
typedef CefPopupFeatures cef_popup_features_t;

// An untyped pointer: the compiler does not check what is passed, so both sides must agree on the
// type behind it.
typedef void* CefEventHandle;

struct CefKeyEvent {
  // A default event is a raw key press with no key code or character, so code that builds another
  // kind of event must set the type too.
  cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
  uint32 modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  // One UTF-16 unit, so a character beyond U+FFFF does not fit in a single event.
  char16_t character = 0;
  char16_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};
typedef CefKeyEvent cef_key_event_t;
