// Stock cursors, loaded once per process and shared.
#pragma once

#include "windows.h"

namespace DuiLib {

void SetKitCursor(LPCWSTR stockId);

}  // namespace DuiLib
