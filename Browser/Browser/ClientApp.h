// The engine's application object of every process.
#pragma once

#include <vector>

#include "include/cef_app.h"

namespace Browser {

// Base that carries the cookie scheme list, kept apart from the browser process's callbacks so
// that a derived class can fill and use it.
class ClientApp : public CefApp {
 public:
  ClientApp() = default;
  ~ClientApp() override = default;

 protected:
  // Schemes whose cookies the browser supports.
  std::vector<CefString> cookie_schemes;
};

// Serves as both the application object and its own browser process handler, so the scheme list
// gathered in one role is at hand in the other.
class ClientAppBrowser : public ClientApp, public CefBrowserProcessHandler {
 public:
  ClientAppBrowser() = default;

  // CefApp
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() override { return nullptr; }
  // Returning this is what makes the engine deliver OnContextInitialized here; with null, the
  // cookie schemes would not be set.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return nullptr; }

  // CefBrowserProcessHandler
  void OnContextInitialized() override;
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {}
  void OnRenderProcessThreadCreated(CefRefPtr<CefListValue> extra_info) override {}
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return nullptr; }
  void OnScheduleMessagePumpWork(int64_t delay_ms) override {}

  // Empty until OnRegisterCustomSchemes has run.
  const std::vector<CefString>& CookieSchemes() const { return cookie_schemes; }

 private:
  IMPLEMENT_REFCOUNTING(ClientAppBrowser);
};

}  // namespace Browser
