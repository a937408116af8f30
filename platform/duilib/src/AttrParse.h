// Parsing of attribute values: rectangles, sizes, colours, booleans and
// image strings.
#pragma once

#include <string>

#include "UIDefine.h"

namespace DuiLib {

// Numbers of attributes are clamped to +-kMaxCoord.
constexpr long kMaxCoord = 100000;

// "l,t,r,b": missing numbers read as 0.
RECT ParseRect(LPCTSTR value);
// "cx,cy".
SIZE ParseSize(LPCTSTR value);
// "AARRGGBB" with an optional leading "#".
DWORD ParseColor(LPCTSTR value);
bool ParseBool(LPCTSTR value);
int ParseInt(LPCTSTR value);

struct ImageString {
  std::wstring file;
  bool hasSource = false;
  RECT source{0, 0, 0, 0};
  bool hasDest = false;
  RECT dest{0, 0, 0, 0};
  RECT corner{0, 0, 0, 0};
  int fade = 255;
};

// Items key='value' separated by blanks; a string without "=" is a file name.
ImageString ParseImageString(LPCTSTR value);

}  // namespace DuiLib
