// WindowImplBase: a borderless window built from a skin of the resource zip:
// caption and size-box hit tests, minimum size, the caption buttons, the
// maximise/restore swap and the close rules.
#pragma once

#include "PaintManagerUI.h"
#include "WindowWnd.h"

namespace DuiLib {

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
 public:
  WindowImplBase() = default;
  ~WindowImplBase() override = default;

  virtual void InitWindow() {}
  void OnFinalMessage(HWND hWnd) override;
  void Notify(TNotifyUI& msg) override;

  CPaintManagerUI* GetPaintManager() { return &m_pm; }

 protected:
  virtual CDuiString GetSkinType() { return CDuiString(); }
  virtual CDuiString GetSkinFolder() { return CDuiString(); }
  virtual CDuiString GetSkinFile() = 0;
  LPCTSTR GetWindowClassName() const override = 0;
  UINT GetClassStyle() const override { return CS_DBLCLKS; }

  CControlUI* CreateControl(LPCTSTR pstrClass) override { return nullptr; }
  LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) override { return nullptr; }

  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual void OnClick(TNotifyUI& msg);

  // Shows "maxbtn" or "restorebtn" as the window is restored or maximised.
  void UpdateCaptionButtons();

  CPaintManagerUI m_pm;
};

// Shows the kit's message box for a skin that cannot be built and ends the
// process with exit code 1.
[[noreturn]] void FatalSkinError(const CDuiString& message);

// Whether the pointer over this control may drag the window by its caption:
// plain controls, labels and texts, and layouts, with no other kind of
// control around them.
bool IsCaptionControl(CControlUI* pControl);

}  // namespace DuiLib
