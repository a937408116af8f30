// CShadowUI: the soft shadow that follows a window (a translucent window
// of its own below it).
#pragma once

#include <memory>

#include "UIDefine.h"

namespace DuiLib {

class CShadowUI {
 public:
  CShadowUI();
  ~CShadowUI();

  void ShowShadow(bool bShow);
  bool IsShowShadow() const { return m_bShow; }
  // -35..35 pixels beyond the window.
  bool SetSize(int size);
  int GetSize() const { return m_nSize; }
  // 0..35; a value outside is ignored.
  bool SetSharpness(unsigned int sharpness);
  unsigned int GetSharpness() const { return m_nSharpness; }
  // 0..255.
  bool SetDarkness(unsigned int darkness);
  unsigned int GetDarkness() const { return m_nDarkness; }
  // Each -35..35.
  bool SetPosition(int x, int y);
  POINT GetPosition() const { return POINT{m_nxOffset, m_nyOffset}; }
  bool SetColor(DWORD color);
  DWORD GetColor() const { return m_dwColor; }

  // Places the shadow after the window moved, resized, showed or hid: hiding
  // at once, placing on the next pass of the loop, so that a burst of moves
  // (or a move just before maximizing) costs one placement or none.
  void Update(HWND hWnd);
  void Destroy();
  // The shadow's window geometry on screen; empty while it is hidden.
  RECT GetShadowRect() const;

 private:
  bool Wanted(HWND hWnd) const;
  void Place();

  struct Impl;
  std::unique_ptr<Impl> m_impl;
  bool m_bShow = false;
  int m_nSize = 0;
  unsigned int m_nSharpness = 5;
  unsigned int m_nDarkness = 150;
  int m_nxOffset = 0;
  int m_nyOffset = 0;
  DWORD m_dwColor = 0xFF000000;
};

}  // namespace DuiLib
