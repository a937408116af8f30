// CComboUI: a drop-down list of CListLabelElementUI items.
#pragma once

#include "ContainerUI.h"
#include "ListLabelElementUI.h"

namespace DuiLib {

// Joins a closed box and its drop-down list in one control: the items are the container's
// children, and the open list is a CComboWnd reached through m_pWindow. As a friend, that window
// can work on the protected state directly. Item colours, font and padding are stored once here
// and offered through IListOwnerUI, so the entries can share one look.
class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;

  bool Activate() override;
  void SetEnabled(bool bEnable = true) override;
  CDuiString GetText() const override;

  int GetCurSel() const override { return m_iCurSel; }
  // Selects an item and, when the selection changes, sends "itemselect"
  // (wParam new index, lParam old index) before it returns.
  bool SelectItem(int iIndex, bool bTakeFocus = false) override;
  DWORD GetItemTextColor() const override { return m_dwItemTextColor; }
  DWORD GetItemHotBkColor() const override { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedBkColor() const override { return m_dwItemSelectedBkColor; }
  RECT GetItemTextPadding() const override { return m_rcItemTextPadding; }
  int GetItemFont() const override { return m_iFont; }

  bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  bool IsDropDown() const { return m_pWindow != nullptr; }
  // Closes an open drop-down list.
  void CloseDropDown();
  SIZE GetDropBoxSize() const { return m_szDropBox; }
  UINT GetButtonState() const { return m_uButtonState; }

  void SetNormalImage(LPCTSTR pStrImage);
  void SetHotImage(LPCTSTR pStrImage);
  void SetPushedImage(LPCTSTR pStrImage);
  void SetDisabledImage(LPCTSTR pStrImage);

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  void Reindex(int from = 0);

  friend class CComboWnd;
  // IsDropDown tests nothing but this pointer, so it must be null again once the list window is
  // gone; a stale value would report an open list and leave a dangling pointer.
  CComboWnd* m_pWindow = nullptr;
  // -1 stands for no selection. Being a position and not a pointer, it has to follow changes to
  // the list: with 3 selected, removing item 1 leaves the same item at 2.
  int m_iCurSel = -1;
  UINT m_uButtonState = 0;
  int m_iFont = -1;
  DWORD m_dwTextColor = 0;
  DWORD m_dwItemTextColor = 0xFF202020;
  DWORD m_dwItemHotBkColor = 0xFFE8F0FA;
  DWORD m_dwItemSelectedBkColor = 0xFFCFE0F5;
  // Four margins in RECT order, not a rectangle: 6 on the left and 22 on the right.
  RECT m_rcTextPadding{6, 0, 22, 0};
  RECT m_rcItemTextPadding{8, 0, 8, 0};
  SIZE m_szDropBox{0, 160};
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sDisabledImage;
};

}  // namespace DuiLib
