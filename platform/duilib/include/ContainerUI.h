// IContainerUI and CContainerUI: a control that holds child controls.
#pragma once

#include "ControlUI.h"

namespace DuiLib {

// Defines the child-list contract and implements it on top of CControlUI, so a container is itself
// a control and can be nested. Children sit in m_items in index order, and the container owns them
// until they are removed with bDoNotDestroy. Layout, painting, visibility and manager changes are
// overridden because they concern the children as well as the container.
class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int iIndex) const = 0;
  virtual int GetItemIndex(CControlUI* pControl) const = 0;
  virtual bool SetItemIndex(CControlUI* pControl, int iNewIndex) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* pControl) = 0;
  virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
  // A removed child is deleted, after the message being handled when the
  // container belongs to a window; bDoNotDestroy hands it back to the caller.
  virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) = 0;
  // Only a success flag comes back, so a caller passing bDoNotDestroy should fetch the pointer
  // with GetItemAt first or it may lose the child. Later items move down: removing index 0 and
  // then 1 from A, B, C takes A and C and leaves B.
  virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;

  CControlUI* GetItemAt(int iIndex) const override;
  int GetItemIndex(CControlUI* pControl) const override;
  bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
  int GetCount() const override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
  bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
  void RemoveAll() override;

  void DoEvent(TEventUI& event) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  // Each child keeps its own m_pManager, so a new manager has to be handed down to the children
  // too.
  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  CControlUI* FindControl(bool (*proc)(CControlUI*, void*), void* pData, UINT uFlags) override;

  virtual RECT GetInset() const { return m_rcInset; }
  virtual void SetInset(RECT rcInset);
  virtual int GetChildPadding() const { return m_iChildPadding; }
  virtual void SetChildPadding(int iPadding);
  virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
  virtual void SetAutoDestroy(bool bAuto) { m_bAutoDestroy = bAuto; }
  virtual bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
  virtual void SetDelayedDestroy(bool bDelayed) { m_bDelayedDestroy = bDelayed; }
  virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  virtual void SetMouseChildEnabled(bool bEnable = true) { m_bMouseChildEnabled = bEnable; }

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;

  // Places a float child by its pos inside this container.
  virtual void SetFloatPos(int iIndex);

 protected:
  // The item rectangle shrunk by the (scaled) inset.
  RECT InsetRect() const;
  // Deferred deletion matters when a child's own event handler removes that child: deleting it at
  // once would leave the running method with a dead object.
  void DisposeChild(CControlUI* pControl);

  CDuiPtrArray m_items;
  // Margins per side: {4, 4, 4, 4} shrinks an item rectangle of {0, 0, 100, 50} to {4, 4, 96, 46}
  // when no scaling applies.
  RECT m_rcInset{0, 0, 0, 0};
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
};

}  // namespace DuiLib
