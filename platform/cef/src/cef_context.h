// Process-wide state of the layer (main thread unless noted).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_command_line.h"
#include "include/cef_request_context.h"
#include "src/engine/Engine.h"

namespace cefimpl {

// One browsing storage, shared by the contexts that use it.
struct Storage {
  std::string cache_path;  // empty: memory only
  std::unique_ptr<EngineProfile> profile;
  bool pdf_enabled = true;
};

class Context {
 public:
  static Context& Get();

  bool initialized() const { return initialized_; }

  // Any thread.
  bool accepting_tasks() const { return accepting_tasks_.load(); }

  // The storage for options.cache_path: the existing one when another live
  // context uses the same non-empty path, else a new profile.
  std::shared_ptr<Storage> StorageFor(const ProfileOptions& options);

  void SetCookieSchemes(const std::vector<std::string>& schemes);

  CefRefPtr<CefRequestContext> global_context() const { return global_context_; }

  bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app);
  void Shutdown();

 private:
  bool initialized_ = false;
  std::atomic<bool> accepting_tasks_{false};
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRequestContext> global_context_;
  std::vector<std::weak_ptr<Storage>> storages_;
  std::optional<std::vector<std::string>> cookie_schemes_;
};

int MinLogSeverity();
void SetMinLogSeverity(int severity);

// Switches of a command line as "--name[=value]", in order.
std::vector<std::string> SwitchesOf(CefRefPtr<CefCommandLine> command_line);
// Adds to `into` the switches of `from` that it lacks; its own stay as they are.
void AddMissingSwitches(CefRefPtr<CefCommandLine> from, CefRefPtr<CefCommandLine> into);
void ResetGlobalCommandLine(int argc, const char* const* argv);

// The process's arguments (CefMainArgs' when given, else the saved ones).
void ProcessArgs(const CefMainArgs& args, int* argc, char*** argv);

CefRefPtr<CefRequestContext> MakeGlobalContext(const CefSettings& settings);
std::shared_ptr<Storage> StorageOf(CefRefPtr<CefRequestContext> context);
bool PdfEnabledFor(CefRefPtr<CefRequestContext> context);

// Ends running URL requests without callbacks (engine shutdown).
void EndUrlRequests();

}  // namespace cefimpl
