/*
 * Sets up the browser process: adds its command-line switches, then limits cookies to the
 * collected schemes. The engine asks for custom schemes before it reports its context ready, so
 * the list is filled by the time it is used.
 */
#include "Browser/ClientApp.h"

#include "include/cef_command_line.h"
#include "include/cef_cookie.h"

namespace Browser {

namespace {

// Switches of the browser process, in the order they are appended.
constexpr const char* kBrowserSwitches[] = {
    "--enable-system-flash",      "process-per-site", "enable-caret-browsing",
    "auto-positioned-ime-window", "disable-surfaces", "disable-gpu",
    "disable-gpu-compositing",
};

}  // namespace

void ClientAppBrowser::OnBeforeCommandLineProcessing(const CefString& process_type,
                                                     CefRefPtr<CefCommandLine> command_line) {
  // The engine passes an empty type for the browser process; child processes get none of these
  // switches here.
  if (!process_type.empty()) return;
  for (const char* name : kBrowserSwitches) command_line->AppendSwitch(name);
}

void ClientAppBrowser::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  cookie_schemes.push_back("http");
  cookie_schemes.push_back("https");
}

void ClientAppBrowser::OnContextInitialized() {
  CefRefPtr<CefCookieManager> manager = CefCookieManager::GetGlobalManager(nullptr);
  // False leaves out the engine's default schemes, so only the listed ones apply.
  if (manager) manager->SetSupportedSchemes(cookie_schemes, false, nullptr);
}

}  // namespace Browser
