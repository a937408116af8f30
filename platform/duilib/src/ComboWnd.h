// CComboWnd: the drop-down list window of a CComboUI.
#pragma once

#include "PaintManagerUI.h"
#include "WindowWnd.h"

namespace DuiLib {

class CComboUI;
class CVerticalLayoutUI;

class CComboWnd : public CWindowWnd {
 public:
  // Opens the list below the combo, holding the combo's items while it is open.
  void Init(CComboUI* pOwner);
  // Gives the items back to the combo at once and closes the window.
  void CloseList();

  LPCTSTR GetWindowClassName() const override { return L"ComboWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void GiveItemsBack();

  CComboUI* m_pOwner = nullptr;
  CVerticalLayoutUI* m_pLayout = nullptr;
  CPaintManagerUI m_pm;
  bool m_bClosing = false;
};

}  // namespace DuiLib
