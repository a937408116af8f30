/*
 * Runs a browser window: builds its controls from a skin, keeps a tab or label for each browser
 * and turns clicks into navigation. Browser events arrive through BrowserCtrl, control events
 * through Notify, and a browser's identifier, stored as the tag of its tab, links the two. A
 * worker thread checks the node addresses and posts each answer to the main loop, where
 * OnNodeChecked may switch the start address. node_lock guards the address list and the stop
 * signal. The delegate is told of the end once both the window is destroyed and all browsers have
 * closed, in either order.
 */
#include "Browser/BrowserDlg.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "Browser/BrowserManager.h"
#include "Browser/BrowserUI.h"
#include "Browser/BuildConfig.h"
#include "Browser/ClientHandler.h"
#include "Browser/MessageLoop.h"
#include "Browser/NodeCheck.h"
#include "Browser/NodeList.h"
#include "Browser/PagePath.h"
#include "Browser/TempWindow.h"
#include "Browser/TitleUI.h"
#include "Browser/UrlRequestClient.h"
#include "include/base/cef_bind.h"

namespace Browser {

namespace {

// A null string equals nothing, not even another null, so callers can pass names and classes
// unchecked.
bool SameNoCase(const wchar_t* a, const wchar_t* b) {
  return a && b && DuiLib::CompareNoCase(a, b) == 0;
}

using DuiLib::CControlUI;
using DuiLib::CDuiString;

// Shown for a tab until its page reports a title, and in place of titles that contain an address.
constexpr wchar_t kProductName[] = L"Tolvex";
constexpr wchar_t kWindowName[] = L"Browser";
constexpr DWORD kWindowStyle = 0x10CF0000;    // WS_VISIBLE | WS_OVERLAPPEDWINDOW
constexpr DWORD kWindowExStyle = 0x00040000;  // WS_EX_APPWINDOW
constexpr int kWindowIcon = 128;

// WithId puts the browser's identifier in for %d. Notify recognises these tabs by the first 8
// characters of the name, so the name must keep starting with tabTitle.
constexpr wchar_t kTabAttributes[] =
    L"name=\"tabTitle%d\" height=\"30\" minwidth=\"100\" maxwidth=\"256\" floatalign=\"right\" "
    L"borderround=\"2,2\" textpadding=\"5,1,20,2\" bkcolor=\"FFB0C4DE\" "
    L"selectedbkcolor=\"FF5CACEE\" textcolor=\"FFFFFFFF\" selectedtextcolor=\"FFFFFFFF\" "
    L"group=\"Titles\"";
// The picture holds three states side by side, each 11 pixels wide: 0 to 11 normal, 11 to 22 hot,
// 22 to 33 pushed. The target 8 to 19 is also 11 wide, so nothing is scaled.
constexpr wchar_t kTabCloseAttributes[] =
    L"name=\"tabClose%d\" width=\"26\" height=\"28\" floatalign=\"right\" "
    L"normalimage=\"file='btnTabClose.png' source='0,0,11,11' dest='8,8,19,19'\" "
    L"hotimage=\"file='btnTabClose.png' source='11,0,22,11' dest='8,8,19,19'\" "
    L"pushedimage=\"file='btnTabClose.png' source='22,0,33,11' dest='8,8,19,19'\"";
// All labels share one name, unlike the tabs; PopupLabelMessage tells them apart by their tag.
constexpr wchar_t kPopupLabelAttributes[] =
    L"name=\"labTitle\" height=\"30\" floatalign=\"right\" textpadding=\"5,1,20,2\" "
    L"textcolor=\"FFFFFFFF\"";

// Shared by all windows. Each worker copies both values when it starts, so a later change does not
// reach a thread that is already running.
NodeCheckTiming g_timing;
BrowserDlg::NodeCheckFunction g_check = &CheckNode;

// The first 8 characters of name equal those of prefix, without regard to case.
bool SamePrefix8(const CDuiString& name, const wchar_t* prefix) {
  if (name.GetLength() < 8) return false;
  for (int i = 0; i < 8; ++i) {
    // Stops at the end of a shorter prefix, before reading past its terminator.
    if (!prefix[i]) return false;
    if (std::towlower(name.GetAt(i)) != std::towlower(prefix[i])) return false;
  }
  return true;
}

// Replaces each %d with the number: "tabTitle%d" and 7 give "tabTitle7". The search can resume at
// the same place because digits never form a new %d.
std::wstring WithId(const wchar_t* pattern, int id) {
  std::wstring out(pattern);
  const std::wstring number = std::to_wstring(id);
  for (size_t at = out.find(L"%d"); at != std::wstring::npos; at = out.find(L"%d", at))
    out.replace(at, 2, number);
  return out;
}

std::wstring StartUrl() { return BrowserManager::Get()->GetStartUrl(); }

// Moves and, when it is larger, shrinks the window into the work area of its screen.
void KeepOnScreen(HWND hwnd) {
  RECT frame{};
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetWindowRect(hwnd, &frame) ||
      !GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info))
    return;
  const RECT& work = info.rcWork;
  // Limiting the size first keeps the upper bound of each clamp at or above its lower one, which
  // std::clamp requires. With a work area from 0 to 1920, a window 400 wide at 1800 moves to 1520.
  const int width = std::min(frame.right - frame.left, work.right - work.left);
  const int height = std::min(frame.bottom - frame.top, work.bottom - work.top);
  const int x = std::clamp(static_cast<int>(frame.left), static_cast<int>(work.left),
                           static_cast<int>(work.right) - width);
  const int y = std::clamp(static_cast<int>(frame.top), static_cast<int>(work.top),
                           static_cast<int>(work.bottom) - height);
  if (x != frame.left || y != frame.top || width != frame.right - frame.left ||
      height != frame.bottom - frame.top)
    SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

// A timeout of 0 makes this a test that never blocks.
bool Signalled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Waits on the stop event; true when it is signalled.
bool WaitStop(HANDLE stop, DWORD ms) { return WaitForSingleObject(stop, ms) == WAIT_OBJECT_0; }

}  // namespace

// The first node to watch is the start address, so failures are counted for it from the beginning.
BrowserDlg::BrowserDlg() : current_node_url(StartUrl()) { InitializeCriticalSection(&node_lock); }

BrowserDlg::~BrowserDlg() {
  if (node_check_thread) {
    // The worker tests the event and posts its task under this lock. Once the event is set here,
    // it can no longer take a new reference to the object being destroyed.
    EnterCriticalSection(&node_lock);
    SetEvent(node_check_stop);
    LeaveCriticalSection(&node_lock);
    // The worker uses a plain pointer to this object, so it must have ended before any member
    // goes. The wait lasts as long as a check still in progress.
    WaitForSingleObject(node_check_thread, INFINITE);
    CloseHandle(node_check_thread);
    CloseHandle(node_check_stop);
    node_check_thread = nullptr;
    node_check_stop = nullptr;
  }
  if (browser_ctrl) {
    // The view holds a plain pointer to the control and must lose it before the control is
    // deleted.
    if (browser_ui) browser_ui->SetBrowserCtrl(nullptr);
    browser_ctrl.reset();
  }
  DeleteCriticalSection(&node_lock);
}

// Call this before the window is created, as InitWindow starts the worker that reads these values.
// A null check restores CheckNode.
void BrowserDlg::SetNodeCheckForTesting(const NodeCheckTiming& timing, NodeCheckFunction check) {
  g_timing = timing;
  g_check = check ? check : &CheckNode;
}

// Set-up.

void BrowserDlg::Init(Delegate* delegate) {
  this->delegate = delegate;
  with_toolbar = true;
  // Must exist before Create: the skin is loaded during creation, and CreateControl then hands
  // this control to the browser view.
  browser_ctrl = std::make_unique<BrowserCtrl>(this);
  Create(nullptr, kWindowName, kWindowStyle, kWindowExStyle, 0, 0, 0, 0, nullptr);
  CenterWindow();
  if (tab_new) tab_new->SetVisible(true);
  if (ui_toolbar) ui_toolbar->SetVisible(true);
  // Sent, not posted, so the window is maximised before Init returns.
  SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

// Prepares a pop-up without making its window. The engine first creates the browser inside the
// temporary window, and OnBrowserCreated then calls CreatePopupWindow.
void BrowserDlg::InitAsPopup(Delegate* delegate, bool with_toolbar,
                             const CefPopupFeatures& features, CefWindowInfo& window_info,
                             CefRefPtr<CefClient>& client, CefBrowserSettings& settings) {
  this->delegate = delegate;
  this->with_toolbar = with_toolbar;
  is_popup = true;
  // The position is taken first because the far edges build on it: x 100 and width 800 give right
  // 900. Values the page did not set keep what popup_rect held.
  if (features.xSet) popup_rect.left = features.x;
  if (features.ySet) popup_rect.top = features.y;
  if (features.widthSet) popup_rect.right = popup_rect.left + features.width;
  if (features.heightSet) popup_rect.bottom = popup_rect.top + features.height;
  browser_ctrl = std::make_unique<BrowserCtrl>(this);
  browser_ctrl->PreparePopup(TempWindow::GetHwnd(), window_info, client, settings);
}

void BrowserDlg::CreatePopupWindow(CefRefPtr<CefBrowser> browser) {
  // A later browser of the same pop-up finds the window in place and needs no second one.
  if (GetHWND() && IsWindow(GetHWND())) return;
  Create(nullptr, kWindowName, kWindowStyle, kWindowExStyle, 0, 0, 0, 0, nullptr);
  HWND hwnd = GetHWND();
  if (!hwnd) return;

  int width = popup_rect.right - popup_rect.left;
  int height = popup_rect.bottom - popup_rect.top;
  // Without a usable size from the page the window is centred, and the requested position is
  // ignored.
  if (width <= 0 || height <= 0)
    CenterWindow();
  else
    SetWindowPos(hwnd, nullptr, popup_rect.left, popup_rect.top, width + 2,
                 height + (with_toolbar ? 67 : 31), SWP_NOZORDER);
  KeepOnScreen(hwnd);

  RECT r;
  // Read after KeepOnScreen, which may have shrunk the window. Taking off the same borders returns
  // the page area; if the client area fills the window, 802 by 667 becomes 800 by 600 again.
  GetClientRect(hwnd, &r);
  if (with_toolbar) {
    if (ui_toolbar) ui_toolbar->SetVisible(true);
    r.top += 66;
  } else {
    SetMenu(hwnd, nullptr);
    if (ui_toolbar) ui_toolbar->SetVisible(false);
    r.top += 30;
  }
  r.left += 1;
  r.right -= 1;
  r.bottom -= 1;
  if (tab_new) tab_new->SetVisible(with_toolbar);
  if (ui_toolbar) ui_toolbar->SetVisible(with_toolbar);

  if (browser_ctrl)
    browser_ctrl->AttachPopup(browser, hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top);
  // The view learns the current browser only after the window has its final parent and place.
  if (browser_ui) browser_ui->SelectBrowser(browser->GetIdentifier());
}

LPCTSTR BrowserDlg::GetWindowClassName() const { return L"BrowserDlg"; }

CDuiString BrowserDlg::GetSkinFile() { return L"BrowserDlg.xml"; }

// Called by the kit for skin elements. The browser view is made once and returned again for
// further requests; null means that the class is not one of ours.
CControlUI* BrowserDlg::CreateControl(LPCTSTR pstrClass) {
  if (SameNoCase(pstrClass, L"BrowserUI")) {
    if (!browser_ui) {
      browser_ui = new BrowserUI(this, GetHWND());
      if (browser_ctrl) browser_ui->SetBrowserCtrl(browser_ctrl.get());
    }
    return browser_ui;
  }
  if (SameNoCase(pstrClass, L"Title")) return new TitleUI();
  return nullptr;
}

// Finds the controls by their skin names. The casts are unchecked, so a name in the skin must keep
// its control type.
void BrowserDlg::InitWindow() {
  SetIcon(kWindowIcon);

  auto find = [this](const wchar_t* name) { return m_pm.FindControl(name); };
  ui_tabs = static_cast<DuiLib::CHorizontalLayoutUI*>(find(L"uiTabs"));
  tab_new = static_cast<DuiLib::CButtonUI*>(find(L"tabNew"));
  ui_toolbar = static_cast<DuiLib::CHorizontalLayoutUI*>(find(L"uiToolbar"));
  btn_backward = static_cast<DuiLib::CButtonUI*>(find(L"btnBackward"));
  btn_forward = static_cast<DuiLib::CButtonUI*>(find(L"btnForward"));
  edit_url = static_cast<DuiLib::CEditUI*>(find(L"editUrl"));
  edit_name = static_cast<DuiLib::CEditUI*>(find(L"editName"));
  combo_nodes = static_cast<DuiLib::CComboUI*>(find(L"comboNodes"));
  edit_download_status = static_cast<DuiLib::CEditUI*>(find(L"editDownloadStatus"));
  CControlUI* ui_url = find(L"uiUrl");
  CControlUI* ui_nodes = find(L"uiNodes");
  ui_download = static_cast<DuiLib::CHorizontalLayoutUI*>(find(L"uiDownload"));

  // The controls listed here are required. If one is missing, set-up stops before the worker
  // starts; the others are optional and tested at each use.
  if (!ui_tabs || !tab_new || !ui_toolbar || !edit_url || !combo_nodes || !edit_name ||
      !ui_download) {
    MessageBoxW(nullptr, L"Load resource failed", L"Browser", MB_ICONERROR);
    return;
  }

  if (btn_backward) btn_backward->SetEnabled(false);
  if (btn_forward) btn_forward->SetEnabled(false);
  ui_download->SetVisible(false);
  if (edit_download_status) edit_download_status->SetReadOnly(true);
  edit_url->SetEnabled(false);
  edit_url->SetVisible(false);
  if (ui_url) ui_url->SetVisible(false);
  edit_name->SetText(kProductName);
  edit_name->SetEnabled(false);
  if (ui_nodes) ui_nodes->SetVisible(false);
  combo_nodes->SetVisible(false);

  // A manual-reset event stays signalled, so every later wait of the worker ends at once. It must
  // exist before the thread, which reads the handle when it starts.
  node_check_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  node_check_thread = CreateThread(nullptr, 0, &BrowserDlg::NodeCheckThreadProc, this, 0, nullptr);
}

// Window messages and closing.

LRESULT BrowserDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A close request with wParam 0 is swallowed. OnAllBrowsersClosed uses Close(1), whose 1 arrives
  // as wParam, so the window goes only after its browsers.
  if (uMsg == WM_CLOSE && wParam == 0) return 0;
  if (LRESULT result = 0; is_popup && PopupLabelMessage(uMsg, lParam, result)) return result;

  if (uMsg == WM_COMMAND) {
    CefRefPtr<ClientHandler> handler = browser_ctrl ? browser_ctrl->handler_ref() : nullptr;
    switch (LOWORD(wParam)) {
      case ID_DOWNLOAD_PROGRESS:
        if (handler) {
          std::wstring text =
              L"普通下载中..." + std::to_wstring(handler->GetDownloadPercent()) + L"%";
          if (edit_download_status) edit_download_status->SetText(text.c_str());
          // The download row is hidden at set-up and appears with the first progress message.
          if (ui_download && !ui_download->IsVisible()) ui_download->SetVisible(true);
        }
        break;
      case ID_DOWNLOAD_COMPLETE:
      case ID_DOWNLOAD_FAILED: {
        bool complete = LOWORD(wParam) == ID_DOWNLOAD_COMPLETE;
        if (ui_download && ui_download->IsVisible()) ui_download->SetVisible(false);
        if (handler) {
          std::wstring path = CefString(handler->TakeReportedDownloadPath()).ToWString();
          std::wstring text = L"File \"" + path + L"\" " +
                              (complete ? L"Downloaded successfully." : L"Failed to download.");
          // Drops this reference before the box opens, so that it does not hold the handler while
          // browsers close in the nested loop.
          handler = nullptr;
          // The box's nested loop may end this window (its page closes it, or every window is
          // told to close): the box goes with it, this object stays until the box returns, and
          // nothing of the window is touched afterwards.
          scoped_refptr<BrowserDlg> keep(this);
          MessageBoxW(GetHWND(), text.c_str(), L"File Download", MB_ICONINFORMATION);
          // The window no longer exists, so the base class must not see the message either.
          if (window_destroyed) return 0;
        }
        break;
      }
      default:
        break;
    }
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void BrowserDlg::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // Set before the delegate is told. Queued node answers and OnAllBrowsersClosed test it to learn
  // that the window is gone.
  window_destroyed = true;
  if (node_check_stop) {
    // Setting the event under the lock means that no node answer is posted after this block.
    EnterCriticalSection(&node_lock);
    SetEvent(node_check_stop);
    LeaveCriticalSection(&node_lock);
  }
  if (node_list_client) {
    // The client was given a pointer to this dialog, and a running request can outlast the window.
    node_list_client->DetachDialog();
    node_list_client = nullptr;
  }
  // May release the last reference: nothing of this object is touched after it.
  if (browsers_closed) delegate->OnBrowserDlgDestroyed(this);
}

// A pop-up window with more than one browser shows one label for each; a click on a label
// shows its browser. Its labels are then not part of the drag area.
bool BrowserDlg::PopupLabelMessage(UINT uMsg, LPARAM lParam, LRESULT& result) {
  if (uMsg != WM_NCHITTEST && uMsg != WM_LBUTTONDOWN && uMsg != WM_LBUTTONUP) return false;
  // New labels go in before the last item, so with one fixed item a count of 3 means two labels. A
  // single label leaves nothing to choose.
  if (!ui_tabs || ui_tabs->GetCount() < 3) return false;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A hit test carries screen coordinates, while the button messages already carry client ones.
  if (uMsg == WM_NCHITTEST) ScreenToClient(GetHWND(), &pt);
  CControlUI* hit = m_pm.FindControl(pt);
  // The tag is the browser's identifier; -1 stands for no label under the pointer.
  const int label = hit && SameNoCase(hit->GetName(), L"labTitle") ? static_cast<int>(hit->GetTag()) : -1;
  if (uMsg == WM_NCHITTEST) {
    if (label < 0) return false;
    BOOL handled = FALSE;
    result = OnNcHitTest(uMsg, 0, lParam, handled);
    // Over the caption the system would start a window drag, and the button messages below would
    // not arrive. As client area, the label can be clicked.
    if (result == HTCAPTION) result = HTCLIENT;
    return true;
  }
  if (uMsg == WM_LBUTTONDOWN) {
    // A press beside the labels stores -1, so a release on a label counts only if the press was on
    // the same one.
    pressed_label = label;
  } else if (label >= 0 && label == pressed_label) {
    pressed_label = -1;
    SetWindowTextW(GetHWND(), hit->GetText());
    if (browser_ui) browser_ui->SelectBrowser(label);
    ShowHistoryState();
  }
  // The kit still gets the button messages, even after a label has been handled.
  return false;
}

// Browser notifications.

void BrowserDlg::OnBrowserCreated(CefRefPtr<CefBrowser> browser) {
  const int id = browser->GetIdentifier();
  if (is_popup) {
    CreatePopupWindow(browser);
    if (!ui_tabs) return;
    auto* label = new DuiLib::CLabelUI();
    // Inserted before the last item, which therefore stays at the end of the strip.
    ui_tabs->AddAt(label, ui_tabs->GetCount() - 1);
    label->ApplyAttributeList(kPopupLabelAttributes);
    label->SetTag(id);
    label->SetText(kProductName);
    // A later browser of a pop-up window (a page asked for a new tab) is shown in its place.
    if (browser_ui && browser_ui->GetCurrentBrowserId() != id) browser_ui->SelectBrowser(id);
    return;
  }
  if (!ui_tabs) return;
  auto* tab = new TitleUI();
  ui_tabs->AddAt(tab, ui_tabs->GetCount() - 1);
  // The identifier goes into the name as well as the tag, because the close button is identified
  // by its name alone.
  tab->ApplyAttributeList(WithId(kTabAttributes, id).c_str());
  auto* spacer = new CControlUI();
  auto* close = new DuiLib::CButtonUI();
  tab->Add(spacer);
  tab->Add(close);
  close->ApplyAttributeList(WithId(kTabCloseAttributes, id).c_str());
  // Set before the tab is selected: OnTabSelected reads the tag as the browser to show.
  tab->SetTag(id);
  tab->SetSelected(true);
  tab->SetText(kProductName);
  if (combo_nodes) combo_nodes->NeedParentUpdate();
}

void BrowserDlg::OnBrowserClosed(CefRefPtr<CefBrowser> browser) {
  // The tab of a browser closed by its close button goes once the page has agreed to close.
  if (browser && closing_tabs.erase(browser->GetIdentifier())) RemoveTab(browser->GetIdentifier());
}

void BrowserDlg::OnAllBrowsersClosed(CefRefPtr<CefBrowser> browser) {
  // The order matters: the view lets go of the control first, and then reset deletes the very
  // object that made this call. BrowserCtrl touches nothing of itself afterwards.
  if (browser_ui) browser_ui->SetBrowserCtrl(nullptr);
  browser_ctrl.reset();
  // Skipped when the window went first, since there is then nothing left to close.
  if (!window_destroyed) Close(1);
  browsers_closed = true;
  // May release the last reference: nothing of this object is touched after it.
  if (window_destroyed) delegate->OnBrowserDlgDestroyed(this);
}

void BrowserDlg::OnBrowserAddressChanged(CefRefPtr<CefBrowser> browser, const std::wstring& url) {
  const int id = browser->GetIdentifier();
  if (ui_tabs) {
    for (int i = 0; i < ui_tabs->GetCount(); ++i) {
      CControlUI* item = ui_tabs->GetItemAt(i);
      // Passes over plain buttons in the strip, whose tag is no browser identifier.
      if (!item || SameNoCase(item->GetClass(), L"ButtonUI")) continue;
      if (static_cast<int>(item->GetTag()) != id) continue;
      // The address is kept with the tab, and OnTabSelected copies it to the address box when the
      // tab is chosen.
      item->SetUserData(url.c_str());
      if (item->GetText().IsEmpty()) item->SetText(url.c_str());
    }
  }
  if (id == current_browser_id && edit_url) edit_url->SetText(url.c_str());
}

void BrowserDlg::OnBrowserTitleChanged(CefRefPtr<CefBrowser> browser, const std::wstring& title) {
  const int id = browser->GetIdentifier();
  std::wstring text = title.find(L"http") != std::wstring::npos ? kProductName : title;
  if (ui_tabs) {
    for (int i = 0; i < ui_tabs->GetCount(); ++i) {
      CControlUI* item = ui_tabs->GetItemAt(i);
      if (!item || SameNoCase(item->GetClass(), L"ButtonUI")) continue;
      if (static_cast<int>(item->GetTag()) == id) item->SetText(text.c_str());
    }
  }
  // A pop-up takes the title of whichever of its browsers reported last; a main window follows the
  // selected tab only.
  if ((is_popup || id == current_browser_id) && GetHWND()) SetWindowTextW(GetHWND(), text.c_str());
}

void BrowserDlg::OnBrowserFullscreenChanged(CefRefPtr<CefBrowser> browser, bool fullscreen) {}

void BrowserDlg::OnBrowserLoadingStateChanged(CefRefPtr<CefBrowser> browser, bool is_loading,
                                              bool can_go_back, bool can_go_forward) {
  // Back and forward show the state of the browser on show only.
  if (!browser_ui || browser->GetIdentifier() != browser_ui->GetCurrentBrowserId()) return;
  if (btn_backward) btn_backward->SetEnabled(can_go_back);
  if (btn_forward) btn_forward->SetEnabled(can_go_forward);
}

void BrowserDlg::OnBrowserDraggableRegionsChanged(CefRefPtr<CefBrowser> browser,
                                                  const std::vector<CefDraggableRegion>& regions) {}

void BrowserDlg::OnOpenNewTab(const std::wstring& url) {
  if (browser_ui) browser_ui->CreateBrowser(url, false);
}

// Kit notifications: the toolbar, the tabs, the address and the node list.

void BrowserDlg::Notify(DuiLib::TNotifyUI& msg) {
  const CDuiString& type = msg.sType;
  // A message without sender gets an empty name, which matches none of the names below.
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  auto is = [&name](const wchar_t* whole) { return SameNoCase(name, whole); };

  if (SameNoCase(type, L"windowinit")) {
    // A main window opens its first page here. A pop-up already has its browser from the engine.
    if (!is_popup && browser_ui) browser_ui->CreateBrowser(StartUrl(), false);
  } else if (SameNoCase(type, L"click")) {
    CefRefPtr<CefBrowser> current = browser_ui ? browser_ui->GetCurrentBrowser() : nullptr;
    if (is(L"btnGoto")) {
      if (edit_url) LoadUrl(CefString(std::wstring(edit_url->GetText())));
    } else if (is(L"btnHome")) {
      const std::wstring start = StartUrl();
      if (edit_url) edit_url->SetText(start.c_str());
      LoadUrl(CefString(start));
    } else if (is(L"btnSettings")) {
    } else if (is(L"btnBackward")) {
      if (current) current->GoBack();
    } else if (is(L"btnForward")) {
      if (current) current->GoForward();
    } else if (is(L"tabNew")) {
      if (browser_ui) browser_ui->CreateBrowser(StartUrl(), false);
    } else if (is(L"btnRefresh")) {
      if (current) current->Reload();
    } else if (SamePrefix8(name, L"tabClose")) {
      OnTabClose(msg.pSender);
    }
  } else if (SameNoCase(type, L"return") && is(L"editUrl")) {
    if (edit_url) LoadUrl(CefString(std::wstring(edit_url->GetText())));
  } else if (SameNoCase(type, L"selectchanged") && SamePrefix8(name, L"tabTitle")) {
    OnTabSelected(msg.pSender);
  } else if (SameNoCase(type, L"dropdown") && SamePrefix8(name, L"comboNodes")) {
  } else if (SameNoCase(type, L"itemselect") && SamePrefix8(name, L"comboNodes")) {
    OnNodeSelected();
  }
  WindowImplBase::Notify(msg);
}

// Brings the title bar, the address box, the page and the history buttons in line with the chosen
// tab.
void BrowserDlg::OnTabSelected(CControlUI* tab) {
  if (GetHWND()) SetWindowTextW(GetHWND(), tab->GetText());
  if (edit_url) edit_url->SetText(tab->GetUserData());
  if (browser_ui) {
    current_browser_id = static_cast<int>(tab->GetTag());
    browser_ui->SelectBrowser(current_browser_id);
  }
  // Comes after the view has switched, because it asks the view for the current browser.
  ShowHistoryState();
}

// Asks the browser directly, since a switch of tabs brings no loading event. Without a browser
// both buttons are disabled.
void BrowserDlg::ShowHistoryState() {
  CefRefPtr<CefBrowser> browser = browser_ui ? browser_ui->GetCurrentBrowser() : nullptr;
  if (btn_backward) btn_backward->SetEnabled(browser && browser->CanGoBack());
  if (btn_forward) btn_forward->SetEnabled(browser && browser->CanGoForward());
}

void BrowserDlg::OnTabClose(CControlUI* sender) {
  std::wstring digits(sender->GetName());
  // Strips the prefix and reads the rest as a number: "tabClose12" leaves "12", which gives
  // browser 12.
  for (size_t at = digits.find(L"tabClose"); at != std::wstring::npos; at = digits.find(L"tabClose"))
    digits.erase(at, 8);
  const int id = static_cast<int>(std::wcstol(digits.c_str(), nullptr, 10));
  if (!ui_tabs) return;

  // With one fixed item in the strip, more than 2 items means at least two tabs. The last tab is
  // not closed but goes back to the start address.
  if (ui_tabs->GetCount() > 2) {
    // The page may refuse to close (its unload handlers ask the user): the tab stays until its
    // browser has closed. A tab whose browser is gone already goes at once.
    CefRefPtr<CefBrowser> browser = browser_ctrl ? browser_ctrl->GetBrowserById(id) : nullptr;
    if (!browser || !browser_ui) {
      RemoveTab(id);
      return;
    }
    // Recorded before the close is requested, so OnBrowserClosed finds the identifier however soon
    // it comes.
    closing_tabs.insert(id);
    browser_ui->CloseBrowser(id);
    return;
  }
  LoadUrl(CefString(StartUrl()));
}

// Removes the tab of the browser and selects its neighbour.
void BrowserDlg::RemoveTab(int id) {
  if (!ui_tabs) return;
  const int count = ui_tabs->GetCount();
  for (int i = 0; i < count; ++i) {
    CControlUI* item = ui_tabs->GetItemAt(i);
    // Only tabs answer to the Title interface, so other items in the strip are never removed.
    if (!item || !item->GetInterface(L"Title") || static_cast<int>(item->GetTag()) != id) continue;
    // Fetched before the removal shifts the positions. Closing the second tab selects the first;
    // closing the first selects the one after it. If that item is no tab, nothing is selected.
    CControlUI* neighbour = ui_tabs->GetItemAt(i == 0 ? 1 : i - 1);
    ui_tabs->Remove(item);
    if (neighbour)
      if (auto* title = static_cast<TitleUI*>(neighbour->GetInterface(L"Title")))
        title->SetSelected(true);
    return;
  }
}

// Node list.

void BrowserDlg::RequestNodeList() {
  node_list_client = new UrlRequestClient(this, new PrintUrlReqCallback());
  node_list_client->Start(kNodeListUrl, CefRequest::HeaderMap());
}

void BrowserDlg::OnNodeListReceived(const std::string& body) {
  std::vector<NodeEntry> nodes;
  // A list that cannot be parsed leaves the earlier entries and addresses in use.
  if (!ParseNodeList(body, &nodes) || !combo_nodes) return;

  combo_nodes->RemoveAll();
  for (const NodeEntry& node : nodes) {
    auto* item = new DuiLib::CListLabelElementUI();
    item->SetAttribute(L"text", node.text.c_str());
    item->SetAttribute(L"userdata", node.url.c_str());
    combo_nodes->Add(item);
  }

  std::vector<std::wstring> urls;
  for (int i = 0; i < combo_nodes->GetCount(); ++i) {
    CControlUI* item = combo_nodes->GetItemAt(i);
    // Entries without an address stay in the box but are not checked by the worker.
    if (item && !item->GetUserData().IsEmpty()) urls.emplace_back(item->GetUserData().GetData());
  }
  // The new list is built outside the lock, which is held only for the move, so the worker hardly
  // waits.
  EnterCriticalSection(&node_lock);
  node_urls = std::move(urls);
  LeaveCriticalSection(&node_lock);

  combo_nodes->SelectItem(0, false);
  combo_nodes->NeedParentUpdate();
}

// Returns a copy, which stays valid when a new list arrives.
std::vector<std::wstring> BrowserDlg::GetNodeUrls() {
  EnterCriticalSection(&node_lock);
  std::vector<std::wstring> copy = node_urls;
  LeaveCriticalSection(&node_lock);
  return copy;
}

void BrowserDlg::OnNodeSelected() {
  if (!combo_nodes) return;
  CControlUI* item = combo_nodes->GetItemAt(combo_nodes->GetCurSel());
  if (!item) return;
  std::wstring url(item->GetUserData().GetData());
  if (url.empty()) url = kFallbackNodeUrl;
  if (edit_url) edit_url->SetText(url.c_str());
  // Choosing the address already in use changes nothing and does not reload the page.
  if (url != StartUrl()) {
    BrowserManager::Get()->SetStartUrl(url);
    LoadUrl(CefString(url));
  }
}

// Node checks and failover.

DWORD WINAPI BrowserDlg::NodeCheckThreadProc(LPVOID param) {
  auto* dlg = static_cast<BrowserDlg*>(param);
  const NodeCheckTiming timing = g_timing;
  const NodeCheckFunction check = g_check;
  HANDLE stop = dlg->node_check_stop;

  if (WaitStop(stop, timing.first_wait)) return 0;
  for (;;) {
    EnterCriticalSection(&dlg->node_lock);
    // Works on a copy, so that no lock is held during a check and a new list can arrive meanwhile.
    // It takes effect in the next pass.
    std::vector<std::wstring> urls = dlg->node_urls;
    LeaveCriticalSection(&dlg->node_lock);

    if (!urls.empty()) {
      for (const std::wstring& url : urls) {
        std::string body = check(url, stop);
        EnterCriticalSection(&dlg->node_lock);
        // Test and post form one step under the lock. Without it, the stop could come in between
        // and a task would still be posted for a closed window.
        if (Signalled(stop)) {
          LeaveCriticalSection(&dlg->node_lock);
          return 0;
        }
        // The task holds a reference, which keeps the dialog alive until OnNodeChecked has run.
        MessageLoop::Get()->PostClosureTask(base::Bind(
            &BrowserDlg::OnNodeChecked, scoped_refptr<BrowserDlg>(dlg), url, body));
        LeaveCriticalSection(&dlg->node_lock);
        if (WaitStop(stop, timing.after_check)) return 0;
      }
    }
    // Also paces the loop while the list is still empty.
    if (WaitStop(stop, timing.after_pass)) return 0;
  }
}

// Runs on the main loop, so it may touch controls and its counters need no lock. An answer counts
// as up only if it contains REQUEST_TIME.
void BrowserDlg::OnNodeChecked(const std::wstring& url, const std::string& body) {
  // The task may have been queued before the window went.
  if (window_destroyed) return;
  const bool up = !body.empty() && body.find("REQUEST_TIME") != std::string::npos;
  if (up) {
    if (url == current_node_url.GetData()) return;
    // Another node takes over only after three failures of the current one. With A current and
    // failing in three passes, the next answer from B makes B current and sets the count to 0;
    // with two failures B's answer is ignored.
    if (node_failures < 3) return;
    current_node_url = url.c_str();
    node_failures = 0;
    // Stored as start address too, so new tabs and the home button use the new node.
    BrowserManager::Get()->SetStartUrl(url);
    LoadUrl(CefString(url));
    return;
  }
  if (!body.empty()) {
    std::fputs("not get data\n", stdout);
    std::fflush(stdout);
  }
  // Failures of other nodes are not counted.
  if (url == current_node_url.GetData()) ++node_failures;
}

// Loads into the main frame of the current browser and does nothing if there is none.
void BrowserDlg::LoadUrl(const CefString& base) {
  if (!browser_ui) return;
  CefRefPtr<CefBrowser> browser = browser_ui->GetCurrentBrowser();
  if (!browser) return;
  CefRefPtr<CefFrame> frame = browser->GetMainFrame();
  if (!frame) return;
  // The target depends on the requested address and on the one now shown; an empty result means
  // that nothing is loaded.
  const std::string target = RebaseAddress(base.ToString(), frame->GetURL().ToString());
  if (target.empty()) return;
  frame->LoadURL(CefString(target));
}

}  // namespace Browser
