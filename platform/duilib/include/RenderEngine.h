// CRenderEngine: drawing helpers over the device context of a paint.
#pragma once

#include "UIDefine.h"

namespace DuiLib {

class CRenderEngine {
 public:
  // Fills rc with an ARGB colour (alpha blended).
  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  // Draws text in rc with the window's font iFont (-1: its default font) and
  // DT_ style flags; with DT_CALCRECT it only measures and updates rc.
  static void DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                       int iFont, UINT uStyle);
  static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
  static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor);
  // Draws an image string; rcItem is the control's rectangle, rcPaint the
  // part being repainted. False when the image is missing.
  static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                              LPCTSTR pStrImage);
  // Text extent of one line in the window's font.
  static SIZE GetTextSize(HDC hDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont, UINT uStyle);
};

}  // namespace DuiLib
