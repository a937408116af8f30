// CListLabelElementUI: a text item of a list (the combo's drop-down), with
// the list-item and list-owner interfaces it uses.
#pragma once

#include "ControlUI.h"

namespace DuiLib {

// Splits a drop-down list into an item role and an owner role that meet only through abstract
// interfaces. The item carries its index, selected bit and owner, while the owner answers for the
// current selection and for the colours, padding and font.
class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int iIndex, bool bTakeFocus = false) = 0;
  // Colours and text style of the owner's items.
  virtual DWORD GetItemTextColor() const = 0;
  virtual DWORD GetItemHotBkColor() const = 0;
  virtual DWORD GetItemSelectedBkColor() const = 0;
  virtual RECT GetItemTextPadding() const = 0;
  virtual int GetItemFont() const = 0;
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int iIndex) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* pOwner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool bSelect = true) = 0;
};

// Both bases are polymorphic, so CControlUI and IListItemUI pointers to one item differ in
// address; a pointer passed as void must be cast back to the exact type it was stored from.
class CListLabelElementUI : public CControlUI, public IListItemUI {
 public:
  CListLabelElementUI() = default;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override { return UIFLAG_WANTRETURN; }

  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int iIndex) override { m_iIndex = iIndex; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  void SetOwner(CControlUI* pOwner) override;
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool bSelect = true) override;

  void DoEvent(TEventUI& event) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  void PaintBkColor(HDC hDC) override;
  void PaintText(HDC hDC) override;

 protected:
  // A stored copy that SetIndex overwrites without a range check; -1 until then.
  int m_iIndex = -1;
  bool m_bSelected = false;
  UINT m_uButtonState = 0;
  // Plain pointer, null until an owner is set, so GetOwner can return null.
  IListOwnerUI* m_pOwner = nullptr;
};

}  // namespace DuiLib
