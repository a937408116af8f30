// The per-window part of CPaintManagerUI.
#include "PaintManagerUI.h"
#include "KitCursor.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <vector>

#include "ControlUI.h"
#include "ResourceStore.h"
#include "ShadowUI.h"
#include "win_qt.h"

namespace DuiLib {

struct CPaintManagerUI::FontEntry {
  QFont font;
};

namespace {

// The right and bottom edges lie outside, so two controls that share an edge never both contain a
// point on it: 0 to 10 contains 9 but not 10.
bool Inside(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool FindByPoint(CControlUI* c, void* data) { return Inside(c->GetPos(), *static_cast<POINT*>(data)); }

struct NameQuery {
  const wchar_t* name;
};

bool FindByName(CControlUI* c, void* data) {
  return c->GetName() == static_cast<NameQuery*>(data)->name;
}

// Climbs the parent links from node. The root counts as part of its own subtree, and a null node
// gives false, so callers can pass an empty focus or hover pointer.
bool InSubtree(CControlUI* node, CControlUI* root) {
  for (CControlUI* c = node; c; c = c->GetParent())
    if (c == root) return true;
  return false;
}

WORD KeyState() {
  WORD state = 0;
  // GetKeyState sets the high bit while a key is down, which makes the result negative.
  if (::GetKeyState(VK_CONTROL) < 0) state |= MK_CONTROL;
  if (::GetKeyState(VK_SHIFT) < 0) state |= MK_SHIFT;
  return state;
}

// The notifier and filter lists: each entry at most once, in the order added.
template <typename T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <typename T>
bool RemoveOnce(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

TEventUI MouseEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam, WORD keyState) {
  TEventUI event;
  event.Type = type;
  event.pSender = sender;
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  event.wKeyState = keyState;
  event.dwTimestamp = ::GetTickCount();
  return event;
}

}  // namespace

// m_alive is a token for posted work: tasks hold a weak pointer to it and do nothing once it has
// expired.
CPaintManagerUI::CPaintManagerUI() : m_alive(std::make_shared<int>(0)) { m_shadow = std::make_unique<CShadowUI>(); }

CPaintManagerUI::~CPaintManagerUI() {
  // The token goes first, so tasks still waiting in the message queue will not touch the dead
  // manager.
  m_alive.reset();
  if (m_shadow) m_shadow->Destroy();
  FlushDelayedCleanup();
  CControlUI* root = m_pRoot;
  // The root pointer is cleared before the tree is deleted, so calls that come back from the dying
  // controls find no root. The second flush takes what that deletion may have queued.
  m_pRoot = nullptr;
  delete root;
  FlushDelayedCleanup();
}

void CPaintManagerUI::Init(HWND hWnd, LPCTSTR name) {
  m_hWndPaint = hWnd;
  m_sName = name;
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl) {
  // The focused control is told of its loss while the old tree still stands; the other input
  // pointers are dropped without events.
  SetFocus(nullptr);
  m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
  // Attaching the present root again must not queue it for deletion.
  if (m_pRoot && m_pRoot != pControl) {
    AddDelayedCleanup(m_pRoot);
  }
  m_pRoot = pControl;
  m_bUpdateNeeded = true;
  // Makes UpdateLayout send the window-init notification again for the new tree.
  m_bFirstLayout = true;
  if (!pControl) return false;
  InitControls(pControl, nullptr);
  if (m_hWndPaint) {
    ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
    UpdateShadow();
  }
  return true;
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent) {
  if (!pControl) return false;
  // Without a parent argument the control keeps the parent it has.
  pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
  return true;
}

// Clears the pointers the manager holds to this one control: input state, timers, option groups
// and queued work. The comparison is by exact pointer, so a child needs its own call.
void CPaintManagerUI::ReapObjects(CControlUI* pControl) {
  if (!pControl) return;
  if (m_pFocus == pControl) m_pFocus = nullptr;
  if (m_pEventHover == pControl) m_pEventHover = nullptr;
  if (m_pEventClick == pControl) m_pEventClick = nullptr;
  if (m_pEventRClick == pControl) m_pEventRClick = nullptr;
  if (m_pRoot == pControl) m_pRoot = nullptr;
  KillTimer(pControl);
  for (auto it = m_optionGroups.begin(); it != m_optionGroups.end();) {
    int i = it->second.Find(pControl);
    if (i >= 0) it->second.Remove(i);
    if (it->second.IsEmpty()) it = m_optionGroups.erase(it);
    else ++it;
  }
  // A control deleted by other means must leave the cleanup list, or FlushDelayedCleanup would
  // delete it a second time.
  m_delayedCleanup.erase(std::remove(m_delayedCleanup.begin(), m_delayedCleanup.end(), pControl),
                         m_delayedCleanup.end());
  // The entries stay in the queue with a null sender instead of being erased. Each posted task
  // takes one entry from the front, so the count of tasks and entries still matches, and the task
  // skips an entry without a sender.
  for (auto& n : m_asyncNotify)
    if (n.pSender == pControl) n.pSender = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const {
  if (!m_pRoot || !pstrName) return nullptr;
  NameQuery q{pstrName};
  return m_pRoot->FindControl(FindByName, &q, UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent) return nullptr;
  return pParent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const {
  if (!pParent) pParent = m_pRoot;
  if (!pParent || !pstrName) return nullptr;
  NameQuery q{pstrName};
  return pParent->FindControl(FindByName, &q, UIFIND_ALL);
}

void CPaintManagerUI::Invalidate() {
  if (m_hWndPaint && ::IsWindow(m_hWndPaint)) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(RECT& rcItem) {
  if (rcItem.left >= rcItem.right || rcItem.top >= rcItem.bottom) return;
  if (m_hWndPaint && ::IsWindow(m_hWndPaint)) ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

SIZE CPaintManagerUI::GetClientSize() const {
  RECT rc{0, 0, 0, 0};
  if (m_hWndPaint) ::GetClientRect(m_hWndPaint, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  // The size is applied to the window only while no root is attached; after that it is just
  // stored.
  if (!m_pRoot && m_hWndPaint)
    ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  // The layout runs as a posted message, which comes before the paint: what it
  // moves is then drawn in that one paint, as on Windows, where a layout in
  // WM_PAINT before BeginPaint widens the paint under way. A paint that comes
  // first lays out itself. The first layout stays in the first paint.
  if (m_bFirstLayout || m_bLayoutPosted || !m_hWndPaint || !winqt::HasApplication()) return;
  PostOnce(&CPaintManagerUI::m_bLayoutPosted, &CPaintManagerUI::UpdateLayout);
}

// Queues one run of work on the main thread. Callers test the flag before they call, so requests
// made while a run is pending join it.
void CPaintManagerUI::PostOnce(bool CPaintManagerUI::*flag, void (CPaintManagerUI::*work)()) {
  this->*flag = true;
  std::weak_ptr<int> alive = m_alive;
  winqt::PostToMainThread([this, alive, flag, work] {
    if (alive.expired()) return;
    // Cleared before the work starts, so that a request made during the work can post a new run.
    this->*flag = false;
    (this->*work)();
  });
}

namespace {

// Returning false keeps FindControl going, which turns the search into a walk that gathers all the
// controls that match its flags and ask for an update.
bool CollectUpdateNeeded(CControlUI* control, void* found) {
  if (control->IsUpdateNeeded()) static_cast<std::vector<CControlUI*>*>(found)->push_back(control);
  return false;
}

}  // namespace

void CPaintManagerUI::UpdateLayout() {
  // Laying out can raise new requests, so several passes may be needed. The limit of four stops
  // controls that keep asking from looping without end.
  for (int pass = 0; pass < 4 && m_pRoot && m_hWndPaint; ++pass) {
    if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded()) return;
    RECT rc{};
    ::GetClientRect(m_hWndPaint, &rc);
    // An empty client area, as in a minimized window, leaves m_bUpdateNeeded as it is, so the
    // layout is still due when the window has a size.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    // Reset before the layout, not after it, so a request made by a control during SetPos survives
    // for the next pass.
    m_bUpdateNeeded = false;
    const RECT root = m_pRoot->GetPos();
    // The whole tree is laid out when the root asks for it or no longer matches the client area.
    if (m_pRoot->IsUpdateNeeded() || !::EqualRect(&root, &rc)) {
      m_pRoot->SetPos(rc, true);
    } else {
      // Only the shown controls that asked are laid out again, in place, parents first: a
      // change in one container, or in a hidden part, leaves the rest as it is and undrawn.
      std::vector<CControlUI*> found;
      m_pRoot->FindControl(&CollectUpdateNeeded, &found, UIFIND_VISIBLE | UIFIND_ME_FIRST);
      // The flag is tested again because the layout of a parent may already have dealt with a
      // child further down the list.
      for (CControlUI* control : found)
        if (control->IsUpdateNeeded()) control->SetPos(control->GetPos(), true);
    }
    // Handlers of this notification see controls that already have positions. What they change is
    // picked up by the next pass of the loop.
    if (m_bFirstLayout) {
      m_bFirstLayout = false;
      SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
    }
  }
}

void CPaintManagerUI::AddFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic,
                              bool setDefault) {
  auto entry = std::make_shared<FontEntry>();
  // The size is scaled here, so GetFont can hand the font out as stored. Adding the same id again
  // replaces the entry.
  entry->font = MakeFont(name ? name : L"", m_dpi.Scale(size), bold, underline, italic);
  m_fonts[id] = entry;
  if (setDefault) m_defaultFontId = id;
}

// Looks in five places in turn: the window's fonts, the shared fonts, the window's default, the
// shared default, and last a plain font of size 12. A negative id skips the shared fonts, so -1
// normally ends at a default.
QFont CPaintManagerUI::GetFont(int id) const {
  auto it = m_fonts.find(id);
  if (it != m_fonts.end()) return it->second->font;
  const auto& store = ResourceStore::Get();
  auto sit = store.sharedFonts.find(id);
  if (id >= 0 && sit != store.sharedFonts.end()) return sit->second.font;
  auto dit = m_fonts.find(m_defaultFontId);
  if (m_defaultFontId >= 0 && dit != m_fonts.end()) return dit->second->font;
  auto sdit = store.sharedFonts.find(store.sharedDefaultFont);
  if (store.sharedDefaultFont >= 0 && sdit != store.sharedFonts.end()) return sdit->second.font;
  return MakeFont(L"", m_dpi.Scale(12), false, false, false);
}

int CPaintManagerUI::GetFontHeight(int id) const { return QFontMetrics(GetFont(id)).height(); }

bool CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  if (!pStrGroupName || !*pStrGroupName || !pControl) return false;
  // The index operator creates the group when its first member joins. A control that is already a
  // member is refused.
  CDuiPtrArray& group = m_optionGroups[pStrGroupName];
  if (group.Find(pControl) >= 0) return false;
  group.Add(pControl);
  return true;
}

CDuiPtrArray* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName) {
  auto it = m_optionGroups.find(pStrGroupName ? pStrGroupName : L"");
  // The pointer leads into the manager's own map. It dangles once the group is erased, which
  // happens when its last member leaves.
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl) {
  auto it = m_optionGroups.find(pStrGroupName ? pStrGroupName : L"");
  if (it == m_optionGroups.end()) return;
  int i = it->second.Find(pControl);
  if (i >= 0) it->second.Remove(i);
  if (it->second.IsEmpty()) m_optionGroups.erase(it);
}

void CPaintManagerUI::RemoveAllOptionGroups() { m_optionGroups.clear(); }

void CPaintManagerUI::SetFocus(CControlUI* pControl) {
  if (pControl == m_pFocus) return;
  if (m_pFocus) {
    CControlUI* old = m_pFocus;
    // Focus is empty while the old control handles its loss, so a nested SetFocus call does not
    // report the loss twice. The event's sender is the control that is to gain focus, which may be
    // null.
    m_pFocus = nullptr;
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    event.pSender = pControl;
    event.dwTimestamp = ::GetTickCount();
    old->Event(event);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // A request for a hidden, disabled or foreign control still takes the focus from the old one and
  // leaves nobody focused.
  if (pControl && pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
    m_pFocus = pControl;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = pControl;
    event.dwTimestamp = ::GetTickCount();
    pControl->Event(event);
    // The handler may have moved the focus on; the notification is then left out.
    if (m_pFocus == pControl) SendNotify(pControl, DUI_MSGTYPE_SETFOCUS);
  }
}

bool CPaintManagerUI::SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse) {
  if (!pControl || !m_hWndPaint) return false;
  // A timer the control already has keeps its window id and gets the new interval.
  for (auto& t : m_timers)
    if (t.sender == pControl && t.localId == nTimerID) return ::SetTimer(m_hWndPaint, t.winId, uElapse, nullptr) != 0;
  // Controls number their timers for themselves, so two of them may both use 1. The window needs
  // distinct ids, and OnTimer maps them back.
  UINT id = m_nextTimerId++;
  if (!::SetTimer(m_hWndPaint, id, uElapse, nullptr)) return false;
  m_timers.push_back(TimerInfo{pControl, nTimerID, id});
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* pControl, UINT nTimerID) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->sender == pControl && it->localId == nTimerID) {
      // The record is removed even when the window is already gone and there is no system timer
      // left to stop.
      if (m_hWndPaint && ::IsWindow(m_hWndPaint)) ::KillTimer(m_hWndPaint, it->winId);
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* pControl) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->sender == pControl) {
      if (m_hWndPaint && ::IsWindow(m_hWndPaint)) ::KillTimer(m_hWndPaint, it->winId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::SetCapture() {
  if (m_hWndPaint) ::SetCapture(m_hWndPaint);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  // Releases the capture only if this manager believes it holds it, so that the capture of another
  // window is left alone.
  if (m_bMouseCapture) ::ReleaseCapture();
  m_bMouseCapture = false;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* pNotifier) { return pNotifier && AddOnce(m_notifiers, pNotifier); }

bool CPaintManagerUI::RemoveNotifier(INotifyUI* pNotifier) { return RemoveOnce(m_notifiers, pNotifier); }

void CPaintManagerUI::SendNotify(TNotifyUI& Msg, bool bAsync) {
  // An asynchronous message passes here twice, so it reaches the notifiers with the mouse position
  // and time of its delivery.
  Msg.ptMouse = m_ptLastMousePos;
  Msg.dwTimestamp = ::GetTickCount();
  if (!bAsync) {
    // Handlers may add or remove notifiers. The loop runs over a copy and checks the live list
    // before each call, so a notifier removed meanwhile is not called, and one added meanwhile
    // waits for the next message.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* n : notifiers) {
      if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end()) continue;
      n->Notify(Msg);
    }
    return;
  }
  m_asyncNotify.push_back(Msg);
  std::weak_ptr<int> alive = m_alive;
  if (winqt::HasApplication()) {
    winqt::PostToMainThread([this, alive] {
      if (alive.expired() || m_asyncNotify.empty()) return;
      // The entry is taken out before delivery, because a handler may queue further messages or
      // reap controls. One entry per task keeps the order in which they were sent.
      TNotifyUI msg = m_asyncNotify.front();
      m_asyncNotify.erase(m_asyncNotify.begin());
      if (msg.pSender) SendNotify(msg, false);
    });
  }
}

void CPaintManagerUI::SendNotify(CControlUI* pControl, LPCTSTR pstrMessage, WPARAM wParam, LPARAM lParam,
                                 bool bAsync) {
  TNotifyUI msg;
  msg.pSender = pControl;
  msg.sType = pstrMessage;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, bAsync);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* pFilter) { return AddOnce(m_preFilters, pFilter); }

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* pFilter) { return RemoveOnce(m_preFilters, pFilter); }

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* pFilter) { return AddOnce(m_filters, pFilter); }

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter) { return RemoveOnce(m_filters, pFilter); }

// Takes a control out of use now and deletes it later, so that a handler can drop the very control
// whose event is running. The input pointers are cleared for its descendants too. The manager owns
// the control from here on.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl) {
  if (!pControl) return;
  // Out of the tree at once: no more input, focus or hover for it.
  if (InSubtree(m_pFocus, pControl)) m_pFocus = nullptr;
  if (InSubtree(m_pEventHover, pControl)) m_pEventHover = nullptr;
  if (InSubtree(m_pEventClick, pControl)) m_pEventClick = nullptr;
  if (InSubtree(m_pEventRClick, pControl)) m_pEventRClick = nullptr;
  pControl->SetManager(this, nullptr, false);
  m_delayedCleanup.push_back(pControl);
  // The flush that is already posted will take this control as well.
  if (m_bCleanupPosted) return;
  // Without an application no posted task could run, so the deletion happens at once.
  if (!winqt::HasApplication()) {
    FlushDelayedCleanup();
    return;
  }
  PostOnce(&CPaintManagerUI::m_bCleanupPosted, &CPaintManagerUI::FlushDelayedCleanup);
}

void CPaintManagerUI::FlushDelayedCleanup() {
  while (!m_delayedCleanup.empty()) {
    CControlUI* c = m_delayedCleanup.back();
    // Removed from the list before the delete: the destructor may lead back to ReapObjects or
    // queue more controls, and the loop goes on until none are left.
    m_delayedCleanup.pop_back();
    delete c;
  }
}

void CPaintManagerUI::UpdateShadow() {
  if (m_shadow && m_hWndPaint) m_shadow->Update(m_hWndPaint);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return RunFilters(m_preFilters, uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::RunFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam,
                                 LPARAM lParam, LRESULT& lRes) {
  // A copy: a filter may add or remove filters while it runs.
  for (IMessageFilterUI* f : std::vector<IMessageFilterUI*>(filters)) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    // The first filter that handles the message ends the run, and its result becomes the answer.
    // Results of filters that decline are dropped.
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::SetHot(CControlUI* pNewHover, POINT pt, WPARAM wParam) {
  TEventUI event;
  event.ptMouse = pt;
  event.wParam = wParam;
  event.wKeyState = KeyState();
  event.dwTimestamp = ::GetTickCount();
  if (pNewHover != m_pEventHover && m_pEventHover) {
    CControlUI* old = m_pEventHover;
    // The old control is forgotten before its leave event, so a nested call does not send that
    // event again. Leave comes before enter, and a null new control gets just the leave.
    m_pEventHover = nullptr;
    event.Type = UIEVENT_MOUSELEAVE;
    event.pSender = old;
    old->Event(event);
  }
  if (pNewHover && pNewHover != m_pEventHover) {
    m_pEventHover = pNewHover;
    event.Type = UIEVENT_MOUSEENTER;
    event.pSender = pNewHover;
    pNewHover->Event(event);
  }
}

// Filters see the message before the controls do. A false result leaves further handling to the
// caller, which is why closing, size changes and mouse leave return false even though they are
// acted on here.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_hWndPaint) return false;
  if (RunFilters(m_filters, uMsg, wParam, lParam, lRes)) return true;
  switch (uMsg) {
    case WM_CLOSE:
    case WM_DESTROY:
      OnCloseOrDestroy(uMsg);
      return false;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return OnPaint(uMsg, lRes);
    case WM_SIZE:
    case WM_MOVE:
    case WM_SHOWWINDOW:
    case WM_ACTIVATE:
      OnGeometry(uMsg);
      return false;
    case WM_TIMER:
      return OnTimer(wParam, lRes);
    case WM_MOUSELEAVE:
    case WM_CAPTURECHANGED:
      OnLeaveOrCaptureChanged(uMsg);
      return false;
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam, lRes);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
      return OnLeftButton(uMsg, wParam, lParam, lRes);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return OnRightButton(uMsg, wParam, lParam, lRes);
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wParam, lParam, lRes);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return OnKey(uMsg, wParam, lParam, lRes);
    default:
      return false;
  }
}

void CPaintManagerUI::OnCloseOrDestroy(UINT uMsg) {
  // A window may survive WM_CLOSE, so this drops just the input state. Timers and shadow last
  // until WM_DESTROY.
  if (uMsg == WM_CLOSE) {
    SetFocus(nullptr);
    m_pEventHover = m_pEventClick = m_pEventRClick = nullptr;
    if (m_bMouseCapture) ReleaseCapture();
    return;
  }
  if (m_shadow) m_shadow->Destroy();
  for (auto& t : m_timers) ::KillTimer(m_hWndPaint, t.winId);
  m_timers.clear();
}

bool CPaintManagerUI::OnPaint(UINT uMsg, LRESULT& lRes) {
  if (uMsg == WM_ERASEBKGND) {
    // Reports the background as erased, since the root draws the area in WM_PAINT; erasing first
    // would flicker.
    lRes = 1;
    return true;
  }
  // Pending layout comes before BeginPaint, so the controls are drawn at their new positions and
  // what the layout invalidates is part of this paint.
  UpdateLayout();
  PAINTSTRUCT ps{};
  HDC hdc = ::BeginPaint(m_hWndPaint, &ps);
  if (hdc && m_pRoot) {
    RECT rcPaint = ps.rcPaint;
    // An empty update rectangle is taken as a request to paint the whole client area.
    if (rcPaint.right <= rcPaint.left || rcPaint.bottom <= rcPaint.top) ::GetClientRect(m_hWndPaint, &rcPaint);
    m_pRoot->Paint(hdc, rcPaint, nullptr);
  }
  ::EndPaint(m_hWndPaint, &ps);
  lRes = 0;
  return true;
}

void CPaintManagerUI::OnGeometry(UINT uMsg) {
  if (uMsg == WM_SIZE) {
    if (m_pFocus) {
      TEventUI event;
      event.Type = UIEVENT_WINDOWSIZE;
      event.pSender = m_pFocus;
      event.dwTimestamp = ::GetTickCount();
      m_pFocus->Event(event);
    }
    // The root's own flag sends UpdateLayout down the branch that lays out the whole tree.
    if (m_pRoot) m_pRoot->NeedUpdate();
    m_bUpdateNeeded = true;
    ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
  }
  UpdateShadow();
}

bool CPaintManagerUI::OnTimer(WPARAM wParam, LRESULT& lRes) {
  // The handler may set or kill timers, which would invalidate a reference into m_timers; t stays
  // valid because it refers to the copy.
  for (const auto& t : std::vector<TimerInfo>(m_timers)) {
    if (t.winId != static_cast<UINT>(wParam)) continue;
    TEventUI event;
    event.Type = UIEVENT_TIMER;
    event.pSender = t.sender;
    // The control gets back the id it chose itself, not the window's id.
    event.wParam = t.localId;
    event.dwTimestamp = ::GetTickCount();
    t.sender->Event(event);
    lRes = 0;
    return true;
  }
  return false;
}

void CPaintManagerUI::OnLeaveOrCaptureChanged(UINT uMsg) {
  if (uMsg == WM_CAPTURECHANGED) {
    m_bMouseCapture = false;
    return;
  }
  // A leave message ends the tracking, so the next mouse move has to ask for it again.
  m_bMouseTracking = false;
  // While a button press is held the hover stays as it is; OnLeftButton brings it up to date on
  // release.
  if (!m_pEventClick) SetHot(nullptr, m_ptLastMousePos, 0);
}

bool CPaintManagerUI::OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_bMouseTracking) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWndPaint;
    ::TrackMouseEvent(&tme);
    m_bMouseTracking = true;
  }
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  m_ptLastMousePos = pt;
  CControlUI* pNewHover = FindControl(pt);
  // During a left press the hover is frozen and moves go to the pressed control, even when the
  // pointer is outside it. This is what lets a control follow a drag.
  if (!m_pEventClick) SetHot(pNewHover, pt, wParam);
  // The sender is filled in below. SetHot may have run handlers that changed the hover, so the
  // move goes to the control just found only if it is still the hovered one.
  TEventUI event = MouseEvent(UIEVENT_MOUSEMOVE, nullptr, pt, wParam, lParam, static_cast<WORD>(wParam));
  if (m_pEventClick) {
    event.pSender = m_pEventClick;
    m_pEventClick->Event(event);
  } else if (pNewHover && m_pEventHover == pNewHover) {
    event.pSender = pNewHover;
    pNewHover->Event(event);
    // The cursor follows the control under the pointer.
    if (m_pEventHover && (m_pEventHover->GetControlFlags() & UIFLAG_SETCURSOR)) {
      event.Type = UIEVENT_SETCURSOR;
      m_pEventHover->Event(event);
    } else {
      SetKitCursor(IDC_ARROW);
    }
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnLeftButton(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (uMsg != WM_LBUTTONUP) ::SetFocus(m_hWndPaint);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  m_ptLastMousePos = pt;
  CControlUI* pControl = nullptr;
  if (uMsg == WM_LBUTTONUP) {
    // A release whose press did not land on a control here is left to the caller.
    if (!m_pEventClick) return false;
    ReleaseCapture();
    pControl = m_pEventClick;
    // Cleared before the release event is sent, so a handler already sees the press as over.
    m_pEventClick = nullptr;
  } else {
    pControl = FindControl(pt);
    if (!pControl || pControl->GetManager() != this) return false;
    SetHot(pControl, pt, wParam);
    // Recorded before SetFocus, because focus handlers may remove the control. ReapObjects or
    // AddDelayedCleanup then clears this pointer, and the comparison after SetCapture stops the
    // event from being sent.
    m_pEventClick = pControl;
    pControl->SetFocus();
    SetCapture();
    if (m_pEventClick != pControl) return false;
  }
  const int type = uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN
                   : uMsg == WM_LBUTTONDBLCLK ? UIEVENT_DBLCLICK
                                              : UIEVENT_BUTTONUP;
  TEventUI event = MouseEvent(type, pControl, pt, wParam, lParam, static_cast<WORD>(wParam));
  pControl->Event(event);
  // The hover was frozen during the press, so it now catches up with whatever lies under the
  // pointer.
  if (uMsg == WM_LBUTTONUP) SetHot(FindControl(pt), pt, wParam);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnRightButton(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (uMsg == WM_RBUTTONDOWN) ::SetFocus(m_hWndPaint);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  m_ptLastMousePos = pt;
  if (uMsg == WM_RBUTTONDOWN) {
    CControlUI* pControl = FindControl(pt);
    if (!pControl || pControl->GetManager() != this) return false;
    pControl->SetFocus();
    // The release is sent to the control that took the press, wherever the pointer is by then.
    m_pEventRClick = pControl;
    TEventUI event = MouseEvent(UIEVENT_RBUTTONDOWN, pControl, pt, wParam, lParam, 0);
    pControl->Event(event);
    lRes = 0;
    return true;
  }
  CControlUI* pControl = m_pEventRClick;
  m_pEventRClick = nullptr;
  if (!pControl) return false;
  TEventUI event = MouseEvent(UIEVENT_RBUTTONUP, pControl, pt, wParam, lParam, 0);
  pControl->Event(event);
  // The context menu request goes to the control under the pointer.
  CControlUI* target = FindControl(pt);
  if (target && target == pControl) {
    // The menu is requested only when press and release hit the same control. The event is reused,
    // with the client coordinates of the pointer in place of the message parameters.
    event.Type = UIEVENT_CONTEXTMENU;
    event.pSender = target;
    event.wParam = static_cast<WPARAM>(pt.x);
    event.lParam = static_cast<LPARAM>(pt.y);
    target->Event(event);
  }
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnMouseWheel(WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // Wheel messages carry screen coordinates, so the hit test uses the last client position that a
  // mouse message left.
  CControlUI* pControl = FindControl(m_ptLastMousePos);
  if (!pControl || pControl->GetManager() != this) return false;
  TEventUI event = MouseEvent(UIEVENT_SCROLLWHEEL, pControl, m_ptLastMousePos, wParam, lParam, KeyState());
  pControl->Event(event);
  lRes = 0;
  return true;
}

bool CPaintManagerUI::OnKey(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_pFocus) return false;
  const int type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
  TEventUI event = MouseEvent(type, m_pFocus, m_ptLastMousePos, wParam, lParam, KeyState());
  // Holds the character for WM_CHAR, but the virtual key code for key down and key up.
  event.chKey = static_cast<wchar_t>(wParam);
  m_pFocus->Event(event);
  lRes = 0;
  return true;
}

}  // namespace DuiLib
