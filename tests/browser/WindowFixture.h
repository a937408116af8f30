// A main window on the fake engine with the real kit and skin, and what tests read of it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Browser/BrowserDlg.h"
#include "Browser/BrowserManager.h"
#include "Browser/BrowserUI.h"
#include "Browser/BuildConfig.h"
#include "Browser/MessageLoop.h"
#include "Browser/StartUrlFile.h"
#include "Browser/TitleUI.h"
#include "CoreTestEnvironment.h"
#include "KitTestSupport.h"
#include "include/cef_test_engine.h"

namespace windowtest {

namespace fs = std::filesystem;
using Browser::BrowserDlg;
using Browser::BrowserManager;
using Browser::TitleUI;
using DuiLib::CControlUI;

// The build's start page, and another site: the build's fallback node.
inline const std::string kStart = CefString(Browser::kDefaultStartUrl).ToString();
inline const std::string kOther = CefString(Browser::kFallbackNodeUrl).ToString();

// Counts the windows that report themselves finished.
class CountingManager : public BrowserManager {
 public:
  CountingManager() : BrowserManager(true) {}
  void OnBrowserDlgDestroyed(BrowserDlg* dlg) override {
    ++destroyed;
    BrowserManager::OnBrowserDlgDestroyed(dlg);
  }
  int destroyed = 0;
};

inline std::string Narrow(const std::wstring& w) { return CefString(w).ToString(); }

// A test calls OpenMain first, because the lookups below go through dlg, which is null until then.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart: process 4321 logs to
    // tolvex-boxes-4321.
    boxes = fs::temp_directory_path() / ("tolvex-boxes-" + std::to_string(::getpid()));
    fs::remove(boxes);
    setenv("WINQT_MESSAGEBOX_LOG", boxes.c_str(), 1);
    fs::remove_all(fs::path(Browser::StartUrlFilePath()).parent_path());
    // The folder is made anew because WriteStartUrlFile stores nothing when it is absent; emptying
    // it first drops an address saved by an earlier test.
    fs::create_directories(fs::path(Browser::StartUrlFilePath()).parent_path());
    cef_testing::SetGlobalCommandLine({"tolvex"});
    kittest::UseZip(kittest::MakeZip(kittest::SkinMembers()));
    manager = new CountingManager();
    loop = new Browser::MessageLoop();
  }

  void TearDown() override {
    // Releases the fixture's reference first, so that it does not keep the window object alive
    // beyond the manager and loop deleted below.
    dlg = nullptr;
    if (manager->WindowCountForTesting() > 0) manager->CloseAllBrowserDlgs(true);
    // Windows finish closing while the loop runs, so the manager and loop are deleted only after
    // this wait.
    coretest::RunLoopUntil([this] { return manager->WindowCountForTesting() == 0; });
    delete loop;
    delete manager;
    fs::remove_all(fs::path(Browser::StartUrlFilePath()).parent_path());
    fs::remove(boxes);
  }

  // The main window with its first browser created and loaded.
  void OpenMain() {
    dlg = manager->CreateBrowserDlg();
    ASSERT_TRUE(dlg);
    // The size test comes first and guards the [0], since the strip may still be empty on early
    // passes.
    ASSERT_TRUE(coretest::RunLoopUntil([this] { return TabIds().size() == 1 && Loaded(TabIds()[0]); }));
  }

  CControlUI* Find(const wchar_t* name) { return dlg->PaintManager().FindControl(name); }
  DuiLib::CHorizontalLayoutUI* Strip() {
    return static_cast<DuiLib::CHorizontalLayoutUI*>(Find(L"uiTabs"));
  }

  // Browser identifiers of the tabs, in strip order.
  std::vector<int> TabIds() {
    std::vector<int> ids;
    auto* strip = Strip();
    // A missing strip gives an empty list, and items without the "Title" interface are passed
    // over. A tab's tag holds its browser identifier.
    for (int i = 0; strip && i < strip->GetCount(); ++i)
      if (strip->GetItemAt(i)->GetInterface(L"Title")) ids.push_back(static_cast<int>(strip->GetItemAt(i)->GetTag()));
    return ids;
  }
  TitleUI* Tab(int id) {
    // The name is built from the identifier: 3 looks up "tabTitle3".
    return static_cast<TitleUI*>(Find((L"tabTitle" + std::to_wstring(id)).c_str()));
  }
  int SelectedId() {
    for (int id : TabIds())
      if (Tab(id)->IsSelected()) return id;
    // No tab is selected, or there are none.
    return -1;
  }
  bool Loaded(int id) {
    cef_testing::FakePageRecord* page = cef_testing::FakePageOf(id);
    return page && !page->loads.empty();
  }
  std::string LastLoad(int id) {
    cef_testing::FakePageRecord* page = cef_testing::FakePageOf(id);
    // An unknown identifier and a page without loads both give an empty string.
    return page && !page->loads.empty() ? page->loads.back() : std::string();
  }
  std::wstring WindowText() {
    wchar_t text[512] = {};
    GetWindowTextW(dlg->GetHWND(), text, 512);
    return text;
  }
  void Click(const std::wstring& name) {
    CControlUI* control = Find(name.c_str());
    ASSERT_NE(control, nullptr) << Narrow(name);
    // Notifies the window directly, with no mouse input or hit test.
    dlg->PaintManager().SendNotify(control, DUI_MSGTYPE_CLICK);
  }
  int AddTab() {
    // Counted before the click: with one tab open, the wait ends at two. The new identifier is
    // then read from the strip's end, so this relies on new tabs being appended.
    size_t before = TabIds().size();
    Click(L"tabNew");
    EXPECT_TRUE(coretest::RunLoopUntil([&] { return TabIds().size() == before + 1; }));
    int id = TabIds().back();
    EXPECT_TRUE(coretest::RunLoopUntil([&] { return Loaded(id); }));
    return id;
  }
  std::vector<std::string> Boxes() {
    // If no log was written the stream fails to open and the list stays empty.
    std::ifstream in(boxes);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path boxes;
  CountingManager* manager = nullptr;
  Browser::MessageLoop* loop = nullptr;
  scoped_refptr<BrowserDlg> dlg;
};

}  // namespace windowtest
