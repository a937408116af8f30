// libFuzzer target: the skin builder over arbitrary XML text, with and
// without a window's paint manager.
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include "UIlib.h"
#include "win_qt.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  winqt::SetArguments(*argc, *argv);
  winqt::EnsureApplication();
  return 0;
}

namespace {

// The window's control for "BrowserUI", handed out once per build like the
// program does; it tells when the tree has deleted it.
struct Area : DuiLib::CControlUI {
  bool* alive;
  explicit Area(bool* a) : alive(a) { *alive = true; }
  ~Area() override { *alive = false; }
};

struct Callback : DuiLib::IDialogBuilderCallback {
  Area* shared = nullptr;
  bool alive = false;
  DuiLib::CControlUI* CreateControl(LPCTSTR tag) override {
    if (DuiLib::CompareNoCase(tag, L"BrowserUI") != 0) return nullptr;
    if (!shared) shared = new Area(&alive);
    return shared;
  }
  // A control the tree did not take stays the callback's.
  void Release(DuiLib::CControlUI* root) {
    if (alive && shared != root && !shared->GetParent()) delete shared;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    DuiLib::CDialogBuilder builder;
    Callback cb;
    DuiLib::CControlUI* root = builder.CreateFromMemory(data, size, L"fuzz.xml", &cb, nullptr);
    if (root) {
      root->SetPos(RECT{0, 0, 800, 600});
    }
    cb.Release(root);
    delete root;
  }
  {
    Callback cb;  // outlives the manager, whose tree may hold its control
    DuiLib::CPaintManagerUI pm;
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* root = builder.CreateFromMemory(data, size, L"fuzz.xml", &cb, &pm);
    if (root) {
      pm.AttachDialog(root);
      root->SetPos(RECT{0, 0, 800, 600});
    }
    cb.Release(root);
  }
  return 0;
}
