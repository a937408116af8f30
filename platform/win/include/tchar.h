// Wide-character text macros (the layer is always wide).
#pragma once
#include "windows.h"
#ifndef _T
#define _T(x) L##x
#endif
