#include "Browser/BrowserDlg.h"

namespace Browser {

BrowserDlg::BrowserDlg() = default;

BrowserDlg::~BrowserDlg() = default;

void BrowserDlg::Init(Delegate* delegate) { this->delegate = delegate; }

void BrowserDlg::InitAsPopup(Delegate* delegate, bool with_toolbar,
                             const CefPopupFeatures& features, CefWindowInfo& window_info,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings) {
  this->delegate = delegate;
}

void BrowserDlg::RequestNodeList() {}

void BrowserDlg::Close(unsigned code) {}

}  // namespace Browser
