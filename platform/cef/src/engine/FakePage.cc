// The fake page of the recording engine.
#include <functional>
#include <map>

#include "include/cef_test_engine.h"
#include "include/internal/cef_types.h"
#include "src/cef_context.h"
#include "src/engine/FakeEngine.h"
#include "win_qt.h"

namespace cefimpl {
namespace {

// Plays a browser page without loading anything: requests go into a record per page, and
// navigations are acted out as a sequence of events. Tests enter through the functions in
// cef_testing, which look a page up by browser id among the live ones and raise an event on its
// PageEvents. Load, history moves and RequestClose answer through a task on the main thread that
// looks the page up again by id, as it may be gone by then. Records outlive their pages, while the
// live map holds borrowed pointers that Detach removes.
struct FakeGlobals {
  std::vector<cef_testing::FakePageRecord> records;
  std::map<int, class FakePage*> live;
  bool auto_load = true;
};

// Never deleted, so a page destroyed late in process exit can still write to its record.
FakeGlobals& G() {
  static FakeGlobals* g = new FakeGlobals();
  return *g;
}

class FakePage : public EnginePage {
 public:
  // index_ is taken before the push below and so names the record added there. An index, unlike a
  // reference, still holds after the vector grows.
  FakePage(int browser_id, long profile_index, PageEvents* events)
      : browser_id_(browser_id), index_(G().records.size()), events_(events) {
    cef_testing::FakePageRecord rec;
    rec.browser_id = browser_id;
    rec.profile_index = static_cast<int>(profile_index);
    G().records.push_back(rec);
    G().live[browser_id] = this;
  }
  ~FakePage() override { Detach(); }

  void Load(const std::string& url) override {
    Rec().loads.push_back(url);
    // With auto load off the load is just recorded, and the test completes it with FakeNavigate or
    // FakeLoadFailed.
    if (!G().auto_load) return;
    const int id = browser_id_;
    // Posted, so the load events come after Load has returned. The task captures the id and not
    // this; FakeNavigate does nothing if the page has gone.
    winqt::PostToMainThread([id, url] { cef_testing::FakeNavigate(id, url); });
  }
  std::string Url() override { return index_in_history_ >= 0 ? history_[index_in_history_] : ""; }
  bool IsLoading() override { return loading_; }
  bool CanGoBack() override { return index_in_history_ > 0; }
  bool CanGoForward() override {
    // With an empty history this compares 0 < 0, so the index of -1 needs no test of its own.
    return index_in_history_ + 1 < static_cast<int>(history_.size());
  }
  void GoBack() override {
    if (CanGoBack()) Revisit(index_in_history_ - 1);
  }
  void GoForward() override {
    if (CanGoForward()) Revisit(index_in_history_ + 1);
  }
  void Reload(bool) override {
    if (index_in_history_ >= 0) Revisit(index_in_history_);
  }
  void Stop() override {}
  void RequestClose() override {
    ++Rec().close_requests;
    // The request is counted even when the page refuses it; a refusal raises no event.
    if (Rec().refuses_close) return;
    const int id = browser_id_;
    winqt::PostToMainThread([id] {
      auto it = G().live.find(id);
      if (it != G().live.end() && it->second->events_) it->second->events_->OnCloseAllowed();
    });
  }
  void SetFocus(bool focus) override { Rec().focused = focus; }
  void RunJavaScript(const std::string&) override {}
  void SetPdfViewerEnabled(bool enabled) override { Rec().pdf_viewer_enabled = enabled; }
  QWidget* View() override { return nullptr; }
  bool Adopt(void* native_request) override {
    // The request is the int that FakeNewWindow passes as native, the opener's browser id. It
    // lives on that function's stack, so Adopt must run before FakeNewWindow returns.
    Rec().opened_by = *static_cast<int*>(native_request);
    return true;
  }
  void ShowContextMenu(const std::vector<MenuEntry>& entries, int, int,
                       std::function<void(int)> chosen) override {
    std::vector<std::pair<int, std::string>> shown;
    for (const MenuEntry& e : entries) shown.emplace_back(e.command_id, e.label);
    Rec().menus.push_back(shown);
    chosen_ = std::move(chosen);
  }
  void RunMenuCommand(int command_id) override { Rec().menu_commands.push_back(command_id); }
  bool Choose(int id) {
    if (!chosen_) return false;
    // Moved out before the call, so the callback may open another menu and store a new one. A
    // second choice for the same menu then finds nothing and returns false.
    auto chosen = std::move(chosen_);
    chosen_ = nullptr;
    chosen(id);
    return true;
  }
  void Detach() override {
    // A null events_ marks a page that is already detached, so the destructor can call this again
    // without effect.
    if (!events_) return;
    events_ = nullptr;
    Rec().alive = false;
    G().live.erase(browser_id_);
  }

  // A completed navigation to url, as a new history entry.
  void Navigate(const std::string& url) {
    RunLoad(url, [this, url] {
      // Entries ahead of the current one are dropped first: with a, b, c and index 0, going to d
      // leaves a, d and index 1. On an empty history the resize is to 0.
      history_.resize(index_in_history_ + 1);
      history_.push_back(url);
      index_in_history_ = static_cast<int>(history_.size()) - 1;
    });
  }
  // A failed load commits nothing, so history and address stay as they were. events_ is tested
  // again before the finish because the start handler may detach the page.
  void Fail(const std::string& url, int error_code) {
    if (!events_) return;
    loading_ = true;
    events_->OnLoadStarted();
    loading_ = false;
    if (events_) events_->OnLoadFinished(false, error_code, "failed", url);
  }
  PageEvents* events() { return events_; }

 private:
  cef_testing::FakePageRecord& Rec() { return G().records[index_]; }

  void Revisit(int index) {
    Rec().loads.push_back(history_[index]);
    const int id = browser_id_;
    const std::string url = history_[index];
    // The index moves on commit, not on the call: with auto load on, Url() keeps its old answer
    // until the task runs. With it off the index moves at once and no events are raised. commit
    // holds this, so the task runs it after finding the page among the live ones.
    auto commit = [this, index] { index_in_history_ = index; };
    if (!G().auto_load) return commit();
    winqt::PostToMainThread([id, url, commit] {
      auto it = G().live.find(id);
      if (it != G().live.end()) it->second->RunLoad(url, commit);
    });
  }

  // Start, commit (history and address), finish.
  void RunLoad(const std::string& url, const std::function<void()>& commit) {
    loading_ = true;
    if (events_) events_->OnLoadStarted();
    // Committed before OnUrlChanged, so a handler that asks Url() gets the new address. events_ is
    // tested before each event, as an earlier handler may have detached the page.
    commit();
    if (events_) events_->OnUrlChanged(url);
    loading_ = false;
    if (events_) events_->OnLoadFinished(true, 200, std::string(), std::string());
  }

  std::function<void(int)> chosen_;
  int browser_id_;
  size_t index_;
  PageEvents* events_;
  std::vector<std::string> history_;
  int index_in_history_ = -1;
  bool loading_ = false;
};

// A non-null result has non-null events(), which lets the callers below use them unchecked.
FakePage* Live(int browser_id) {
  auto it = G().live.find(browser_id);
  return it != G().live.end() && it->second->events() ? it->second : nullptr;
}

}  // namespace

std::unique_ptr<EnginePage> MakeFakePage(int browser_id, long profile_index, PageEvents* events) {
  return std::make_unique<FakePage>(browser_id, profile_index, events);
}

}  // namespace cefimpl

namespace cef_testing {

using cefimpl::G;
using cefimpl::Live;

std::vector<FakePageRecord>& FakePages() { return G().records; }

// Finds records of closed pages too, and returns the first with that id. The pointer lasts until
// the next page is created, which may move the records.
FakePageRecord* FakePageOf(int browser_id) {
  for (auto& r : G().records)
    if (r.browser_id == browser_id) return &r;
  return nullptr;
}

void SetFakeAutoLoad(bool on) { G().auto_load = on; }

void SetFakePageRefusesClose(int browser_id, bool refuses) {
  if (auto* r = FakePageOf(browser_id)) r->refuses_close = refuses;
}

bool FakeNavigate(int browser_id, const std::string& url) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->Navigate(url);
  return true;
}

bool FakeLoadFailed(int browser_id, const std::string& url, int error_code) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->Fail(url, error_code);
  return true;
}

bool FakeSetTitle(int browser_id, const std::string& title) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->events()->OnTitleChanged(title);
  return true;
}

bool FakeFullscreen(int browser_id, bool on) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->events()->OnFullscreenRequested(on);
  return true;
}

bool FakeConsoleMessage(int browser_id, int level, const std::string& message,
                        const std::string& source, int line) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->events()->OnConsoleMessage(level, message, source, line);
  return true;
}

bool FakeWindowClose(int browser_id) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->events()->OnCloseAllowed();
  return true;
}

bool FakeRendererGone(int browser_id, int status) {
  auto* p = Live(browser_id);
  if (!p) return false;
  p->events()->OnRenderProcessTerminated(status);
  return true;
}

bool FakeNewWindow(int browser_id, const FakeWindowRequest& request) {
  auto* p = Live(browser_id);
  if (!p) return false;
  cefimpl::NewWindowRequest n;
  n.url = request.url;
  n.disposition = request.disposition;
  n.user_gesture = request.user_gesture;
  n.modified_input = request.modified_input;
  n.x = request.x, n.y = request.y, n.width = request.width, n.height = request.height;
  int opener = browser_id;
  // Points at a local, so it is valid just during the event.
  n.native = &opener;
  p->events()->OnNewWindowRequested(n);
  return true;
}

bool FakeContextMenu(int browser_id, const FakeMenuRequest& request) {
  auto* p = Live(browser_id);
  if (!p) return false;
  cefimpl::ContextMenuData d;
  d.editable = request.editable;
  d.selection = request.selection;
  d.link_url = request.link_url;
  d.edit_flags = request.edit_flags;
  // The flags follow from the other fields: a selection inside an editable field gives PAGE,
  // EDITABLE and SELECTION.
  d.type_flags = CM_TYPEFLAG_PAGE | (d.editable ? CM_TYPEFLAG_EDITABLE : 0) |
                 (d.selection.empty() ? 0 : CM_TYPEFLAG_SELECTION) |
                 (d.link_url.empty() ? 0 : CM_TYPEFLAG_LINK);
  p->events()->OnContextMenu(d);
  return true;
}

bool FakeChooseMenu(int browser_id, int command_id) {
  auto* p = Live(browser_id);
  return p && p->Choose(command_id);
}

bool FakeKey(int browser_id, const CefKeyEvent& event) {
  auto* p = Live(browser_id);
  // False means either that there is no such page or that the handler did not take the key.
  return p && p->events()->OnKeyEvent(event);
}

bool FakeDragEnter(int browser_id, unsigned mask, bool is_link) {
  auto* p = Live(browser_id);
  if (!p) return false;
  cefimpl::DragInfo info;
  info.is_link = is_link;
  if (is_link) info.link_url = "http://127.0.0.1/linked";
  return p->events()->OnDragEnter(mask, info);
}

// Returns the slot the answer will be written to: -1 while open, then 1 for allowed or 0 for
// refused. Static slots let the answer arrive after this returns. There are 64, used in turn, so
// the 65th call takes the first one again.
int* FakeQuota(int browser_id, const std::string& origin, int64_t size) {
  static int answers[64];
  static int next = 0;
  int* answer = &answers[next++ % 64];
  *answer = -1;
  auto* p = Live(browser_id);
  if (!p) return answer;
  p->events()->OnQuotaRequested(origin, size, [answer](bool allow) { *answer = allow ? 1 : 0; });
  return answer;
}

}  // namespace cef_testing
