// CControlUI: the base of every control of the kit.
#pragma once

#include <map>

#include "UIDefine.h"

namespace DuiLib {

// Holds what the controls have in common: links to the manager and parent, geometry, visibility
// and input flags, text, colours and image strings. Input enters through Event, which forwards to
// the virtual DoEvent, where derived classes put their handling. Painting is divided into Paint,
// DoPaint and one virtual per layer, so a derived control can replace a single layer, such as its
// status image, and keep the rest. Most simple getters return the stored member directly, so a
// derived class that computes a value differently has to override the virtual ones.
class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  // Copying is disabled because a control is known by its address: a member-wise copy would claim
  // the same parent and manager without being in the parent's child list.
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual CDuiString GetName() const { return m_sName; }
  virtual void SetName(LPCTSTR pstrName);
  virtual LPCTSTR GetClass() const;
  virtual LPVOID GetInterface(LPCTSTR pstrName);
  virtual UINT GetControlFlags() const { return 0; }
  virtual bool Activate();
  // Null until a manager has been set, so code that can run on a detached control must check the
  // result.
  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
  virtual CControlUI* GetParent() const { return m_pParent; }

  virtual CDuiString GetText() const { return m_sText; }
  virtual void SetText(LPCTSTR pstrText);

  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD dwBackColor);
  LPCTSTR GetBkImage() const { return m_sBkImage; }
  void SetBkImage(LPCTSTR pStrImage);
  LPCTSTR GetForeImage() const { return m_sForeImage; }
  void SetForeImage(LPCTSTR pStrImage);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD dwBorderColor);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int nSize);
  SIZE GetBorderRound() const { return m_cxyBorderRound; }
  void SetBorderRound(SIZE cxyRound);
  // The colour as the window's colour adjustment would draw it (none here).
  DWORD GetAdjustColor(DWORD dwColor) const { return dwColor; }

  // Returns a reference to the live rectangle, not a snapshot. Copy it before a call to SetPos if
  // the old position is needed afterwards, for instance to compare the two.
  virtual const RECT& GetPos() const { return m_rcItem; }
  // The rectangle comes by value, so a caller may pass one taken from GetPos. The default argument
  // is chosen by the static type of the pointer, not by the override that runs, so overrides
  // should repeat the same default.
  virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
  // The right edge is exclusive: a rectangle from left 10 to right 110 is 100 wide.
  virtual int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  virtual int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  virtual int GetX() const { return m_rcItem.left; }
  virtual int GetY() const { return m_rcItem.top; }
  virtual RECT GetPadding() const { return m_rcPadding; }
  virtual void SetPadding(RECT rcPadding);
  virtual SIZE GetFixedXY() const { return m_cXY; }
  virtual void SetFixedXY(SIZE szXY);
  virtual int GetFixedWidth() const { return m_cxyFixed.cx; }
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const { return m_cxyFixed.cy; }
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const { return m_cxyMin.cx; }
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const { return m_cxyMax.cx; }
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const { return m_cxyMin.cy; }
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const { return m_cxyMax.cy; }
  virtual void SetMaxHeight(int cy);
  // Float alignment bits (float controls only).
  enum { kAlignLeft = 0, kAlignRight = 1, kAlignHCenter = 2, kAlignTop = 0, kAlignBottom = 4, kAlignVCenter = 8 };
  // Combine one horizontal and one vertical value: right with bottom is 1 | 4 = 5, and centred
  // both ways is 2 | 8 = 10. Left and top are 0, so they cannot be tested with a bit mask; they
  // apply when the other bits of their axis are clear.
  UINT GetFloatAlign() const { return m_uFloatAlign; }
  void SetFloatAlign(UINT uAlign);

  virtual CDuiString GetToolTip() const { return m_sToolTip; }
  virtual void SetToolTip(LPCTSTR pstrText) { m_sToolTip = pstrText; }

  virtual const CDuiString& GetUserData() const { return m_sUserData; }
  virtual void SetUserData(LPCTSTR pstrText) { m_sUserData = pstrText; }
  virtual UINT_PTR GetTag() const { return m_pTag; }
  // Stored as a plain integer, so if it carries a pointer, the caller remains responsible for the
  // object behind it.
  virtual void SetTag(UINT_PTR pTag) { m_pTag = pTag; }

  // Both flags must be true, which lets a control be hidden for an internal reason without losing
  // the setting in m_bVisible. With m_bVisible true and m_bInternVisible false the result is
  // false. The parent is not consulted, so a container has to pass its own hiding on to its
  // children.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool bVisible = true);
  virtual void SetInternVisible(bool bVisible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool bEnable = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  // Stores the flag and nothing more: no repaint is requested and no event is sent from here.
  virtual void SetMouseEnabled(bool bEnable = true) { m_bMouseEnabled = bEnable; }
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool bEnable = true) { m_bKeyboardEnabled = bEnable; }
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool bFloat = true);
  virtual bool IsContextMenuUsed() const { return m_bMenuUsed; }
  virtual void SetContextMenuUsed(bool bMenuUsed) { m_bMenuUsed = bMenuUsed; }

  // Depth-first search: children before the control itself.
  virtual CControlUI* FindControl(bool (*proc)(CControlUI*, void*), void* pData, UINT uFlags);

  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();

  virtual void Init();
  // Empty hook for derived classes; an override directly on this class loses nothing by not
  // calling the base version.
  virtual void DoInit() {}

  // Virtual as well as DoEvent, so an override can intercept an event before the class-specific
  // handling. Such an override must call DoEvent itself, or the control stops reacting.
  virtual void Event(TEventUI& event) { DoEvent(event); }
  virtual void DoEvent(TEventUI& event);

  virtual void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue);
  // name="value" pairs separated by blanks.
  CControlUI* ApplyAttributeList(LPCTSTR pstrList);
  void AddCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr);
  LPCTSTR GetCustomAttribute(LPCTSTR pstrName) const;
  bool RemoveCustomAttribute(LPCTSTR pstrName);

  virtual SIZE EstimateSize(SIZE szAvailable);

  virtual bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl = nullptr);
  virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC);
  virtual void PaintForeImage(HDC hDC);
  virtual void PaintText(HDC hDC);
  virtual void PaintBorder(HDC hDC);

  // Draws an image string ("file='x.png' source='..' dest='..' corner='..'")
  // over the control; false when the image is missing.
  bool DrawImage(HDC hDC, LPCTSTR pStrImage);

 protected:
  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  UINT_PTR m_pTag = 0;
  // Starts true so that a control which has never been laid out already reports that it needs an
  // update.
  bool m_bUpdateNeeded = true;
  bool m_bMenuUsed = false;
  RECT m_rcItem{0, 0, 0, 0};
  RECT m_rcPadding{0, 0, 0, 0};
  SIZE m_cXY{0, 0};
  SIZE m_cxyFixed{0, 0};
  SIZE m_cxyMin{0, 0};
  // Starts far above the minimum of 0, so the default limits leave a wide range; a zero here would
  // put the maximum at the minimum.
  SIZE m_cxyMax{9999, 9999};
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  UINT m_uFloatAlign = 0;
  bool m_bSetPos = false;  // inside SetPos

  DWORD m_dwBackColor = 0;
  DWORD m_dwBorderColor = 0;
  int m_nBorderSize = 0;
  SIZE m_cxyBorderRound{0, 0};
  CDuiString m_sBkImage;
  CDuiString m_sForeImage;
  RECT m_rcPaint{0, 0, 0, 0};

  // Holds one value per name. Keys compare as exact wide strings, so names that differ only in
  // case are separate entries.
  std::map<std::wstring, CDuiString> m_mCustomAttrs;
};

}  // namespace DuiLib
