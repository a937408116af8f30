// CEditUI: a one-line text field drawn by the kit: typing, caret keys,
// paste, read-only and disabled states, and "return".
#pragma once

#include "LabelUI.h"

namespace DuiLib {

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  void SetEnabled(bool bEnable = true) override;
  void SetText(LPCTSTR pstrText) override;
  void SetReadOnly(bool bReadOnly);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetMaxChar(UINT uMax) { m_uMaxChar = uMax; }
  UINT GetMaxChar() const { return m_uMaxChar; }
  int GetCaretPos() const { return m_iCaret; }
  void SetNormalImage(LPCTSTR pStrImage);

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  void InsertText(const std::wstring& text);
  int CaretFromX(int x) const;

  bool m_bReadOnly = false;
  UINT m_uMaxChar = 255;
  int m_iCaret = 0;
  int m_iScroll = 0;  // pixels scrolled to keep the caret visible
  UINT m_uButtonState = 0;
  CDuiString m_sNormalImage;
};

}  // namespace DuiLib
