// A window built from the skin in this executable's resources, set up as the
// program sets up its main window, with two tabs; it stays open for the given
// number of seconds (default 4), restored, so that its shadow shows.
#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

#include "UIlib.h"
#include "win_qt.h"

namespace {

using namespace DuiLib;

class AreaUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override { return L"BrowserUI"; }
};

class DemoDlg : public WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return L"KitDemoDlg"; }
  CDuiString GetSkinFile() override { return L"BrowserDlg.xml"; }
  // Makes the control for the skin's "BrowserUI" tag; another tag gets null, so nothing is built
  // for it here.
  CControlUI* CreateControl(LPCTSTR tag) override {
    return CompareNoCase(tag, L"BrowserUI") == 0 ? new AreaUI : nullptr;
  }
  // Brings the controls built from the skin into the state to be shown, then adds the two tabs by
  // hand.
  void InitWindow() override {
    for (const wchar_t* name : {L"uiUrl", L"uiNodes", L"uiDownload"})
      if (CControlUI* c = m_pm.FindControl(name)) c->SetVisible(false);
    if (CControlUI* name = m_pm.FindControl(L"editName")) {
      name->SetText(L"Tolvex");
      name->SetEnabled(false);
    }
    for (const wchar_t* name : {L"btnForward"})
      if (CControlUI* c = m_pm.FindControl(name)) c->SetEnabled(false);
    auto* tabs = static_cast<CHorizontalLayoutUI*>(m_pm.FindControl(L"uiTabs"));
    const wchar_t* titles[] = {L"Tolvex \x2014 \x9996\x9875", L"Downloads"};
    for (int i = 0; i < 2; ++i) {
      auto* tab = new CHorizontalLayoutUI;
      // The insert position is one before the end, so the strip's last child stays last. With one
      // child at first, the tabs land at 0 and 1 and that child moves to 2.
      tabs->AddAt(tab, tabs->GetCount() - 1);
      tab->ApplyAttributeList(L"height=\"30\" minwidth=\"100\" maxwidth=\"256\" borderround=\"2,2\"");
      // The top byte of the colour is alpha, so both tabs are opaque.
      tab->SetBkColor(i == 0 ? 0xFF5CACEE : 0xFFB0C4DE);
      auto* title = new CLabelUI;
      tab->Add(title);
      title->ApplyAttributeList(L"textpadding=\"10,1,0,2\" textcolor=\"FFFFFFFF\" endellipsis=\"true\"");
      title->SetText(titles[i]);
      auto* closeBtn = new CButtonUI;
      tab->Add(closeBtn);
      // The three states are 11 by 11 frames side by side in one picture, at x = 0, 11 and 22. The
      // target 8,8,19,19 is also 11 by 11, so a frame is drawn unscaled inside the 26 by 28
      // button.
      closeBtn->ApplyAttributeList(
          L"width=\"26\" height=\"28\" "
          L"normalimage=\"file='btnTabClose.png' source='0,0,11,11' dest='8,8,19,19'\" "
          L"hotimage=\"file='btnTabClose.png' source='11,0,22,11' dest='8,8,19,19'\" "
          L"pushedimage=\"file='btnTabClose.png' source='22,0,33,11' dest='8,8,19,19'\"");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  winqt::SetArguments(argc, argv);
  winqt::EnsureApplication();
  CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath());
  // The skin archive is resource 101 of type ZIPRES. If it isn't found, no archive is set and the
  // resource path from above stays as the place to load from.
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(101), L"ZIPRES");
  if (res) {
    HGLOBAL data = LoadResource(nullptr, res);
    CPaintManagerUI::SetResourceZip(LockResource(data), SizeofResource(nullptr, res));
  }
  auto* dlg = new DemoDlg;
  dlg->Create(nullptr, L"Tolvex", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, 0, 0, 0, 0, nullptr);
  dlg->CenterWindow();
  // An argument that isn't a number gives 0, which ends the program as soon as the event loop
  // runs; "10" gives 10000 ms.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  const int rc = QCoreApplication::exec();
  CPaintManagerUI::Term();
  return rc;
}
