// Off-screen rendering callbacks (windowless browsers are not supported).
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_browser.h"

// GetViewRect and OnPaint are pure, so a concrete subclass must define both.
class CefRenderHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_paint_element_type_t PaintElementType;
  typedef std::vector<CefRect> RectList;

  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) { return false; }
  virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
  // buffer holds four bytes per pixel, so width 100 and height 50 make 20000 bytes.
  virtual void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type,
                       const RectList& dirtyRects, const void* buffer, int width, int height) = 0;
};
