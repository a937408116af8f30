// Test hook: replaces the engine binding with a recording fake, so that
// tests run the layer without Chromium. Install it before CefExecuteProcess
// or CefInitialize; it stays for the rest of the process.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "include/internal/cef_types_wrappers.h"

#include "include/cef_request_context.h"

namespace cef_testing {

struct ProfileRecord {
  std::string cache_path;  // empty: memory only
  bool persist_session_cookies = false;
  std::string accept_language_list;
  bool has_cookie_filter = false;
  std::vector<std::string> cookie_schemes;  // lower case
  bool pdf_viewer_enabled = true;
  bool alive = true;
};

struct EngineRecord {
  int start_calls = 0;
  bool started = false;
  bool shut_down = false;
  std::string helper_path;
  std::vector<std::string> switches;  // the engine's command line, in order
  std::string locale;
  bool no_sandbox = false;
  bool logging_disabled = false;
  bool ignore_certificate_errors = false;
  std::vector<ProfileRecord> profiles;  // in creation order
  std::vector<std::vector<std::string>> process_main_calls;  // argv of each call
};

void InstallFakeEngine();
bool FakeEngineInstalled();

// What the layer asked of the fake engine so far.
EngineRecord& Recorded();
void ResetRecorded();

// The fake's answers.
void SetProcessMainResult(int exit_code);
void SetStartFails(bool fails);

// Replaces the global command line (as if the process had these arguments).
void SetGlobalCommandLine(const std::vector<std::string>& argv);

// Whether a profile's cookie filter accepts a cookie from a page of this
// origin's scheme (true when no filter is set).
bool CookieAccepted(const ProfileRecord& profile, const std::string& scheme);

// Index into Recorded().profiles of the storage behind a context, or -1.
int ProfileIndexOf(CefRefPtr<CefRequestContext> context);

// The engine's own profile object behind a context (a QWebEngineProfile*
// with the real engine), or null.
void* NativeProfileOf(CefRefPtr<CefRequestContext> context);

// --- Fake pages ---------------------------------------------------------
// Each browser made on the fake engine gets a fake page. A load (the
// browser's start URL, LoadURL, back, forward, reload) completes in one
// posted main-thread task: load start, address, load end, in that order.
// A close request is allowed in a posted task unless the page refuses.

struct FakePageRecord {
  int browser_id = 0;
  int profile_index = -1;
  std::vector<std::string> loads;  // every URL asked for, in order
  int close_requests = 0;
  bool refuses_close = false;
  bool pdf_viewer_enabled = true;
  bool focused = false;
  bool alive = true;
  int opened_by = 0;  // browser whose new-window request this page adopted
  std::vector<std::vector<std::pair<int, std::string>>> menus;  // shown: (id, label), 0 separator
  std::vector<int> menu_commands;  // commands carried out by the page
};

// A page's new-window request, as the engine reports it.
struct FakeWindowRequest {
  std::string url;
  int disposition = 3;  // cef_window_open_disposition_t
  bool user_gesture = true;
  bool modified_input = false;  // middle click or Ctrl/Shift/Meta held
  int x = 0, y = 0, width = 0, height = 0;
};

struct FakeMenuRequest {
  bool editable = false;
  std::string selection;
  std::string link_url;
  uint32_t edit_flags = 0;  // cef_context_menu_edit_state_flags_t
};

// Every fake page made so far, in creation order.
std::vector<FakePageRecord>& FakePages();
// The record of a browser's page, or null.
FakePageRecord* FakePageOf(int browser_id);

void SetFakeAutoLoad(bool on);  // on by default
// Paces title and address updates as the real engine does (0, the default:
// each one reaches the client at once).
void SetFakeDisplayUpdateInterval(int ms);
void SetFakePageRefusesClose(int browser_id, bool refuses);

// Events a live fake page raises at once, on the calling (main) thread.
// Each returns false when the browser has no live page.
bool FakeNavigate(int browser_id, const std::string& url);
bool FakeLoadFailed(int browser_id, const std::string& url, int error_code);
bool FakeSetTitle(int browser_id, const std::string& title);
bool FakeFullscreen(int browser_id, bool on);
bool FakeConsoleMessage(int browser_id, int level, const std::string& message,
                        const std::string& source, int line);
bool FakeWindowClose(int browser_id);  // the page itself asks to close
bool FakeRendererGone(int browser_id, int status);
bool FakeNewWindow(int browser_id, const FakeWindowRequest& request);
// Asks for a context menu; a shown menu waits for FakeChooseMenu.
bool FakeContextMenu(int browser_id, const FakeMenuRequest& request);
// Picks a command of the menu shown last (-1: closes it without one).
bool FakeChooseMenu(int browser_id, int command_id);
// A key reaching the page; returns true when the client took it.
bool FakeKey(int browser_id, const CefKeyEvent& event);
// A drag entering the page; returns true when it was refused.
bool FakeDragEnter(int browser_id, unsigned mask, bool is_link);
// A storage request; the answer, -1 while none has come.
int* FakeQuota(int browser_id, const std::string& origin, int64_t size);

}  // namespace cef_testing
