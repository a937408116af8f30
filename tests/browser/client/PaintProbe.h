// Reads back what the kit painted into a device context of the layer.
#pragma once

#include "windows.h"

namespace clienttest {

// Fills the whole context with one ARGB colour.
void FillCanvas(HDC hdc, DWORD argb);
// The ARGB colour at a point.
DWORD PixelAt(HDC hdc, int x, int y);

}  // namespace clienttest
