// Entry function of every process of the program.
#include <string>

#include "Browser/BrowserManager.h"
#include "Browser/ClientApp.h"
#include "Browser/MessageLoop.h"
#include "UIlib.h"
#include "include/cef_app.h"
#include "windows.h"

namespace {

// SIGINT, SIGHUP and SIGTERM: every window closes as its close button closes it, and the
// process ends as it does after its last window.
BOOL WINAPI CloseOnEndRequest(DWORD) {
  if (Browser::BrowserManager* manager = Browser::BrowserManager::Get())
    manager->CloseAllBrowserDlgs(true);
  // TRUE reports the request as handled; otherwise the default handler would end the process
  // before the windows have closed.
  return TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  if (FAILED(CoInitialize(nullptr))) return 0;

  DuiLib::CPaintManagerUI::SetInstance(instance);
  DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath());
  if (HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(101), L"ZIPRES")) {
    HGLOBAL loaded = LoadResource(instance, resource);
    DWORD size = SizeofResource(instance, resource);
    if (void* bytes = loaded ? LockResource(loaded) : nullptr)
      DuiLib::CPaintManagerUI::SetResourceZip(bytes, size);
  }

  CefMainArgs main_args(instance);
  CefRefPtr<Browser::ClientAppBrowser> app(new Browser::ClientAppBrowser());

  // Helper processes run this same program: for them the call returns their exit code, 0 or more,
  // once their work is over. The browser process gets -1 and goes on.
  int exit_code = CefExecuteProcess(main_args, app, nullptr);
  if (exit_code >= 0) return exit_code;

  wchar_t temp_path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp_path);

  CefSettings settings;
  settings.no_sandbox = 1;
  settings.command_line_args_disabled = 1;
  // The temporary path ends with a separator, so the folder name is appended directly.
  CefString(&settings.cache_path) = std::wstring(temp_path) + L"Browser";
  CefString(&settings.locale) = "zh-CN";
  settings.log_severity = LOGSEVERITY_DISABLE;

  if (!CefInitialize(main_args, settings, app, nullptr)) return 1;

  // Made before the end-request handler is installed, which looks the manager up.
  auto* manager = new Browser::BrowserManager(true);
  SetConsoleCtrlHandler(&CloseOnEndRequest, TRUE);
  auto* message_loop = new Browser::MessageLoop();
  manager->CreateBrowserDlg();

  int result = message_loop->Run();

  // The loop object outlives CefShutdown, so MessageLoop::Get() still finds it for code that runs
  // during the shutdown. The manager goes last.
  DuiLib::CPaintManagerUI::Term();
  CefShutdown();
  delete message_loop;
  CoUninitialize();
  delete manager;
  return result;
}
