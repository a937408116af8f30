// The browsers of one top-level window: creates them as child windows, shows one
// and sizes the others to nothing, hands pop-up browsers over to their window.
#pragma once

#include <string>
#include <vector>

#include "Browser/ClientHandler.h"

namespace Browser {

// Stands between the handler, which hears from the engine, and the window, which reacts through
// the nested Delegate. The control is tied to one handler for its whole life: once all its
// browsers have closed it cannot create more, and a new control is needed.
class BrowserCtrl : public ClientHandler::Delegate {
 public:
  // The notifications as the control passes them to its window.
  class Delegate {
   public:
    // For a pop-up this is the moment to make the real window, since the browser until then sits
    // in the temporary one.
    virtual void OnBrowserCreated(CefRefPtr<CefBrowser> browser) = 0;
    // Comes for each browser, and for the last one just before OnAllBrowsersClosed, so the control
    // is still usable here.
    virtual void OnBrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
    // Every browser has closed; the control is detached and may be deleted here.
    virtual void OnAllBrowsersClosed(CefRefPtr<CefBrowser> browser) = 0;
    virtual void OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) = 0;
    virtual void OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) = 0;
    virtual void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) = 0;
    virtual void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                              bool can_go_back, bool can_go_forward) = 0;
    virtual void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                                  const std::vector<CefDraggableRegion>& regions) = 0;
    // Carries no browser, only the address; the window decides where the page opens.
    virtual void OnOpenNewTab(const std::wstring& url) = 0;
    virtual ~Delegate() = default;
  };

  // Keeps the pointer without owning it, so the delegate must outlive the control or at least its
  // last notification.
  explicit BrowserCtrl(Delegate* delegate);

  // ClientHandler::Delegate
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser) override;
  // Not passed on: the window hears of a browser only once it has closed.
  void OnBrowserClosing(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserClosed(CefRefPtr<CefBrowser> browser) override;
  void OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) override;
  void OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) override;
  void OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  void OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                    bool can_go_back, bool can_go_forward) override;
  void OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                        const std::vector<CefDraggableRegion>& regions) override;
  void OnOpenNewTab(const std::wstring& url) override;
  ~BrowserCtrl() override;

  // Returns before the browser exists; wait for OnBrowserCreated before using its identifier.
  virtual void CreateBrowser(HWND parent, const std::wstring& url, const CefRect& rect,
                             const CefBrowserSettings& settings,
                             CefRefPtr<CefRequestContext> request_context);
  // First half of opening a pop-up: fills in the engine's window_info and client, and leaves
  // settings as they are.
  virtual void PreparePopup(HWND temp_window, CefWindowInfo& window_info,
                            CefRefPtr<CefClient>& client, CefBrowserSettings& settings);
  // Second half, called once the browser and its final window both exist.
  virtual void AttachPopup(CefRefPtr<CefBrowser> browser, HWND parent, int x, int y, int width,
                           int height);
  // Position and size are in the client coordinates of the parent window.
  virtual void ShowBrowser(int browser_id, int x, int y, int width, int height);
  virtual void FocusBrowser(int browser_id, bool focus);
  virtual HWND GetBrowserWindow(int browser_id);
  // Null for an identifier that is not in the handler's list; callers must check.
  CefRefPtr<CefBrowser> GetBrowserById(int browser_id);

  // Null after the last browser has closed. The returned reference keeps the handler alive, even
  // beyond this control.
  CefRefPtr<ClientHandler> handler_ref() const { return handler; }

 private:
  // Not owned, and used without a null check by the notifications.
  Delegate* delegate;
  // Set in the constructor and cleared in OnBrowserClosed, so null means that this control is
  // finished.
  CefRefPtr<ClientHandler> handler;
};

}  // namespace Browser
