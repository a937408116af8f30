// The recording engine of the test hook.
#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

#include "include/cef_test_engine.h"
#include "win_qt.h"
#include "src/cef_context.h"
#include "src/engine/Engine.h"
#include "src/engine/FakeEngine.h"

namespace cefimpl {
namespace {

// Records what is asked of the engine instead of running one: calls on the engine and its profiles
// are written into one process-wide record, which tests read through Recorded(). Settings in the
// same state decide what ProcessMain, Start and DisplayUpdateInterval answer. A profile holds just
// an index into the record and the generation it was made in, so ResetRecorded can replace the
// record while older profiles are still alive. InstallFakeEngine puts the engine in place, and its
// pages come from MakeFakePage.
struct FakeState {
  cef_testing::EngineRecord record;
  int generation = 0;  // bumped when the record is reset
  cef_testing::ProfileRecord stale;
  int process_main_result = 0;
  bool start_fails = false;
  int display_interval = 0;  // the fake passes title and address on at once
};

// Allocated once and never deleted, so a profile destroyed during process exit can still reach it.
FakeState& State() {
  static FakeState* state = new FakeState();
  return *state;
}

class FakeProfile : public EngineProfile {
 public:
  explicit FakeProfile(size_t index) : index_(index), generation_(State().generation) {}
  // The entry is marked dead, not removed, so the indices of later profiles stay valid.
  ~FakeProfile() override { Rec().alive = false; }

  void SetCookieSchemes(const std::vector<std::string>& schemes) override {
    Rec().has_cookie_filter = true;
    Rec().cookie_schemes = schemes;
  }
  void SetPdfViewerEnabled(bool enabled) override { Rec().pdf_viewer_enabled = enabled; }
  void* NativeProfile() override { return this; }

  size_t index() const { return index_; }
  bool current() const { return generation_ == State().generation; }

 private:
  // Profiles from before a reset write to a scratch record.
  cef_testing::ProfileRecord& Rec() {
    // After a reset index_ may lie past the end of the new list or name a newer profile: an old
    // profile 0 would write into the new profile 0.
    if (generation_ != State().generation) return State().stale;
    return State().record.profiles.at(index_);
  }
  size_t index_;
  int generation_;
};

class FakeEngine : public Engine {
 public:
  int ProcessMain(int argc, const char** argv) override {
    std::vector<std::string> args;
    // A null argument is recorded as an empty string, since a std::string cannot be built from
    // null.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    State().record.process_main_calls.push_back(args);
    return State().process_main_result;
  }

  bool Start(const EngineStartup& startup) override {
    auto& r = State().record;
    ++r.start_calls;
    r.helper_path = startup.helper_path;
    r.switches = startup.switches;
    r.locale = startup.locale;
    r.no_sandbox = startup.no_sandbox;
    r.logging_disabled = startup.logging_disabled;
    r.ignore_certificate_errors = startup.ignore_certificate_errors;
    // The inputs are recorded before this exit, so a test can check them after a failed start too.
    if (State().start_fails) return false;
    // Qt needs this attribute before the application object exists, so it is skipped when there is
    // one already.
    if (!QCoreApplication::instance()) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!winqt::EnsureApplication()) return false;
    r.started = true;
    r.shut_down = false;
    return true;
  }

  std::unique_ptr<EngineProfile> CreateProfile(const ProfileOptions& options) override {
    cef_testing::ProfileRecord rec;
    rec.cache_path = options.cache_path;
    rec.persist_session_cookies = options.persist_session_cookies;
    rec.accept_language_list = options.accept_language_list;
    State().record.profiles.push_back(rec);
    // The index is the size after the push minus one: the first profile since a reset gets 0.
    return std::make_unique<FakeProfile>(State().record.profiles.size() - 1);
  }

  std::unique_ptr<EnginePage> CreatePage(int browser_id, EngineProfile* profile,
                                         PageEvents* events) override {
    // A page without a profile is recorded with index -1. The cast relies on the profile having
    // come from this engine.
    return MakeFakePage(browser_id, profile ? static_cast<long>(static_cast<FakeProfile*>(profile)->index()) : -1,
                        events);
  }

  void Shutdown() override {
    State().record.shut_down = true;
    State().record.started = false;
  }

  void FlushDeletions() override {}
  int DisplayUpdateInterval() override { return State().display_interval; }
};

}  // namespace

}  // namespace cefimpl

namespace cef_testing {

void InstallFakeEngine() {
  if (!FakeEngineInstalled()) cefimpl::InstallEngine(std::make_unique<cefimpl::FakeEngine>());
}

bool FakeEngineInstalled() {
  return dynamic_cast<cefimpl::FakeEngine*>(cefimpl::InstalledEngine()) != nullptr;
}

EngineRecord& Recorded() { return cefimpl::State().record; }

void SetFakeDisplayUpdateInterval(int ms) { cefimpl::State().display_interval = ms; }

// Assigning in place keeps the reference from Recorded() valid, though not references to profiles
// inside it. The exit code, start failure and display interval keep their values.
void ResetRecorded() {
  cefimpl::State().record = EngineRecord();
  ++cefimpl::State().generation;
}

void SetProcessMainResult(int exit_code) { cefimpl::State().process_main_result = exit_code; }
void SetStartFails(bool fails) { cefimpl::State().start_fails = fails; }

void SetGlobalCommandLine(const std::vector<std::string>& argv) {
  std::vector<const char*> ptrs;
  for (const auto& a : argv) ptrs.push_back(a.c_str());
  cefimpl::ResetGlobalCommandLine(static_cast<int>(ptrs.size()), ptrs.data());
}

// Without a filter every scheme passes; a filter with an empty list accepts none. The comparison
// is exact, so "HTTP" does not match "http".
bool CookieAccepted(const ProfileRecord& profile, const std::string& scheme) {
  if (!profile.has_cookie_filter) return true;
  return std::find(profile.cookie_schemes.begin(), profile.cookie_schemes.end(), scheme) !=
         profile.cookie_schemes.end();
}

int ProfileIndexOf(CefRefPtr<CefRequestContext> context) {
  auto storage = cefimpl::StorageOf(context);
  // The engine check must precede the cast below: it is what shows that the profile is a
  // FakeProfile.
  if (!storage || !storage->profile || !FakeEngineInstalled()) return -1;
  auto* profile = static_cast<cefimpl::FakeProfile*>(storage->profile.get());
  return profile->current() ? static_cast<int>(profile->index()) : -1;
}

void* NativeProfileOf(CefRefPtr<CefRequestContext> context) {
  auto storage = cefimpl::StorageOf(context);
  return storage && storage->profile ? storage->profile->NativeProfile() : nullptr;
}

}  // namespace cef_testing
