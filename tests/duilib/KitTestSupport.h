// Helpers of the kit's tests: zips built in memory, the skin's files, an
// event pump, and a skinned test window like the program's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "UIlib.h"

namespace kittest {

using Members = std::map<std::string, std::string>;

// A zip archive (deflated members) of these members.
std::string MakeZip(const Members& members);
// Every file of skin/.
Members SkinMembers();
// Opens the resource zip over these bytes.
void UseZip(const std::string& bytes);

// Runs posted work and pending events for a while.
void Pump(int rounds = 5);

// The browser area stand-in: a plain control of class "BrowserUI".
class AreaUI : public DuiLib::CControlUI {
 public:
  int placed = 0;  // SetPos calls
  LPCTSTR GetClass() const override { return L"BrowserUI"; }
  void SetPos(RECT rc, bool bNeedInvalidate) override {
    ++placed;
    DuiLib::CControlUI::SetPos(rc, bNeedInvalidate);
  }
};

class TestDlg : public DuiLib::WindowImplBase {
 public:
  std::vector<std::wstring> notifications;  // "type:sender"
  std::vector<WPARAM> closeCodes;
  bool swallowCloseZero = false;  // as the program does with WM_CLOSE wParam 0
  bool finalMessage = false;
  int paints = 0;  // WM_PAINT messages handled
  AreaUI* area = nullptr;

  HWND CreateLikeProgram();
  DuiLib::CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }
  void Layout() { m_pm.UpdateLayout(); }
  POINT Center(const wchar_t* name);
  LRESULT HitTest(int x, int y);
  void Click(int x, int y);

  LPCTSTR GetWindowClassName() const override { return L"KitTestDlg"; }
  DuiLib::CDuiString GetSkinFile() override { return L"BrowserDlg.xml"; }
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
};

}  // namespace kittest
