/*
 * Declares the factory that turns a DragInfo into a CefDragData.
 */
#pragma once

#include "include/cef_drag_data.h"
#include "src/engine/Engine.h"

namespace cefimpl {

CefRefPtr<CefDragData> MakeDragData(const DragInfo& info);

}  // namespace cefimpl
