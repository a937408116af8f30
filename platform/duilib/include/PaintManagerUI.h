// CPaintManagerUI: the process-wide services of the kit (instance, resource
// folder, resource zip, shared fonts and images) and, per window, the control
// tree, its layout, painting, input, notifications and option groups.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIDefine.h"
#include "UIDPI.h"

class QFont;
class QImage;

namespace DuiLib {

class CShadowUI;

// A decoded image of the resource zip.
struct TImageInfo {
  int nX = 0;
  int nY = 0;
  std::shared_ptr<QImage> image;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // ---- Process-wide services ----
  static void SetInstance(HINSTANCE hInst);
  static HINSTANCE GetInstance();
  // The executable's folder with a trailing "/".
  static CDuiString GetInstancePath();
  static void SetResourcePath(LPCTSTR pStrPath);
  static const CDuiString& GetResourcePath();
  // Opens the zip over a copy of these bytes (no password). Empty or
  // unreadable bytes leave the kit without a zip; a window that builds its
  // skin from it reports that.
  static void SetResourceZip(const void* pVoid, unsigned int len, LPCTSTR password = nullptr);
  static bool IsResourceZipOpen();
  // Why the zip could not be opened; empty when it is open.
  static CDuiString GetResourceZipError();
  // Reads a member of the resource zip; false when there is none.
  static bool ReadResourceFile(LPCTSTR name, std::vector<unsigned char>& out);
  // Releases the shared fonts, the image cache and the zip.
  static void Term();

  // Shared fonts (shared="true") and the shared default font.
  static void AddSharedFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic, bool setDefault);

  // Decoded images by file name from the zip, cached for the process; null when
  // the member is missing or not an image.
  static const TImageInfo* GetImageEx(LPCTSTR file);

  // ---- Per window ----
  void Init(HWND hWnd, LPCTSTR name = nullptr);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  bool AttachDialog(CControlUI* pControl);
  bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
  void ReapObjects(CControlUI* pControl);
  CControlUI* GetRoot() const { return m_pRoot; }

  CControlUI* FindControl(LPCTSTR pstrName) const;
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindSubControlByPoint(CControlUI* pParent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const;

  // Asks for a layout before the next paint.
  void NeedUpdate();
  void Invalidate();
  void Invalidate(RECT& rcItem);
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays out the tree at the client size when an update is pending.
  void UpdateLayout();

  POINT GetMousePos() const { return m_ptLastMousePos; }
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  RECT& GetSizeBox() { return m_rcSizeBox; }
  void SetSizeBox(RECT& rcSizeBox) { m_rcSizeBox = rcSizeBox; }
  RECT& GetCaptionRect() { return m_rcCaption; }
  void SetCaptionRect(RECT& rcCaption) { m_rcCaption = rcCaption; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = {cx, cy}; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = {cx, cy}; }
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = {cx, cy}; }

  CDPI* GetDPIObj() { return &m_dpi; }
  CShadowUI* GetShadow() { return m_shadow.get(); }

  // Fonts of this window; -1 (or an unknown id) is the default font.
  void AddFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic, bool setDefault);
  QFont GetFont(int id) const;
  int GetFontHeight(int id) const;

  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD dwColor) { m_dwDefaultFontColor = dwColor; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD dwColor) { m_dwDefaultDisabledColor = dwColor; }

  bool AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  CDuiPtrArray* GetOptionGroup(LPCTSTR pStrGroupName);
  void RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl);
  void RemoveAllOptionGroups();

  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* pControl);
  bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
  bool KillTimer(CControlUI* pControl, UINT nTimerID);
  void KillTimer(CControlUI* pControl);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }

  bool AddNotifier(INotifyUI* pControl);
  bool RemoveNotifier(INotifyUI* pControl);
  // Delivered synchronously unless bAsync, which posts it to the window's queue.
  void SendNotify(TNotifyUI& Msg, bool bAsync = false);
  void SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0, bool bAsync = false);

  bool AddPreMessageFilter(IMessageFilterUI* pFilter);
  bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
  bool AddMessageFilter(IMessageFilterUI* pFilter);
  bool RemoveMessageFilter(IMessageFilterUI* pFilter);

  // A removed control is deleted once the message being handled is done.
  void AddDelayedCleanup(CControlUI* pControl);

  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

 private:
  void FlushDelayedCleanup();
  // Sets the flag and runs work from the main thread's queue (while this
  // manager lives), clearing the flag first.
  void PostOnce(bool CPaintManagerUI::*flag, void (CPaintManagerUI::*work)());
  void SetHot(CControlUI* pControl, POINT pt, WPARAM wParam);
  void UpdateShadow();

  // MessageHandler's message families; each returns true when it handled the message.
  static bool RunFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                         LRESULT& lRes);
  void OnCloseOrDestroy(UINT uMsg);
  bool OnPaint(UINT uMsg, LRESULT& lRes);
  void OnGeometry(UINT uMsg);
  bool OnTimer(WPARAM wParam, LRESULT& lRes);
  void OnLeaveOrCaptureChanged(UINT uMsg);
  bool OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnLeftButton(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnRightButton(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnMouseWheel(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  HWND m_hWndPaint = nullptr;
  CDuiString m_sName;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventRClick = nullptr;
  POINT m_ptLastMousePos{-1, -1};
  bool m_bUpdateNeeded = false;
  bool m_bFirstLayout = true;
  bool m_bMouseTracking = false;
  bool m_bMouseCapture = false;
  bool m_bCleanupPosted = false;
  bool m_bLayoutPosted = false;
  SIZE m_szInitWindowSize{0, 0};
  SIZE m_szMinWindow{0, 0};
  SIZE m_szMaxWindow{0, 0};
  SIZE m_szRoundCorner{0, 0};
  RECT m_rcSizeBox{0, 0, 0, 0};
  RECT m_rcCaption{0, 0, 0, 0};
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  CDPI m_dpi;
  std::unique_ptr<CShadowUI> m_shadow;
  std::shared_ptr<int> m_alive;  // posted work runs only while the manager lives

  struct FontEntry;
  std::map<int, std::shared_ptr<FontEntry>> m_fonts;
  int m_defaultFontId = -1;

  std::map<std::wstring, CDuiPtrArray> m_optionGroups;
  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_preFilters;
  std::vector<IMessageFilterUI*> m_filters;
  std::vector<CControlUI*> m_delayedCleanup;
  std::vector<TNotifyUI> m_asyncNotify;
  struct TimerInfo {
    CControlUI* sender;
    UINT localId;
    UINT winId;
  };
  std::vector<TimerInfo> m_timers;
  UINT m_nextTimerId = 0x1000;

  friend class CShadowUI;
};

}  // namespace DuiLib
