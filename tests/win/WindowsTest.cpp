/*
 * Checks the window functions from class registration through creation, placement, styles, timers
 * and painting to destruction. A test acts through the Windows calls and then compares what they
 * return, which messages the fixture logged, and the state of the Qt widget behind the handle.
 * Handlers stand in for the window procedure, and log.clear() cuts off messages from the setup.
 * Messages from direct calls are there at once, while showing a new window, deleting widgets,
 * timers and paints need the event loop, so those tests call Flush or PumpUntil first.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <thread>

#include "WinTestSupport.h"

namespace {

RECT WindowRect(HWND h) {
  // Zeroed, so a failed call gives an empty rectangle and not stray values.
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Windows : public WinTest {};

TEST_F(Windows, ClassNamesAreUniqueCaseInsensitiveAndUnregisterable) {
  WNDCLASSEXW wc{sizeof(wc), 0, &WinTest::Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                 L"Windows_Once", nullptr};
  const ATOM atom = RegisterClassExW(&wc);
  ASSERT_NE(atom, 0);
  // The same name in another case must count as a duplicate.
  wc.lpszClassName = L"WINDOWS_ONCE";
  EXPECT_EQ(RegisterClassExW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSEXW info{};
  // An atom can stand wherever a class name is expected.
  EXPECT_TRUE(GetClassInfoExW(nullptr, MAKEINTATOM(atom), &info));
  EXPECT_EQ(info.lpfnWndProc, &WinTest::Proc);

  // Made without the fixture's helper, which uses its own class, so the test destroys it itself.
  // No window of the class may be left when it is unregistered.
  HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(byAtom, nullptr);
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClassW(L"windows_once", nullptr));
  // Uses the spelling of the first registration: unregistering in lower case must have removed
  // that one.
  EXPECT_EQ(CreateWindowExW(0, L"Windows_Once", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheCreationData) {
  int data = 5;
  std::vector<CREATESTRUCTW> seen;
  handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // The structure is copied, since the pointer is good only while the message is handled.
    if (m == WM_NCCREATE || m == WM_CREATE) seen.push_back(*reinterpret_cast<CREATESTRUCTW*>(l));
    return std::nullopt;
  };
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200, nullptr, WS_EX_APPWINDOW, &data);
  ASSERT_NE(hwnd, nullptr);
  // Only the listed messages are compared, so others may come in between without breaking the
  // order.
  EXPECT_EQ(MessagesOf(hwnd, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& cs : seen) {
    // The caller's pointer must arrive unchanged in both creation messages.
    EXPECT_EQ(cs.lpCreateParams, &data);
    EXPECT_EQ(cs.x, 30);
    EXPECT_EQ(cs.cy, 200);
    EXPECT_EQ(static_cast<DWORD>(cs.style), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(cs.dwExStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
  }
  EXPECT_EQ(Of(hwnd, WM_SIZE).front().lParam, MAKELPARAM(300, 200));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  QWidget* w = winqt::WidgetFromHwnd(hwnd);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isWindow());
  // The widget has no frame of Qt's or the system's, so its client area is the whole window.
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(winqt::HwndFromWidget(w), hwnd);
  EXPECT_EQ(w->windowTitle(), QString("test"));
}

TEST_F(Windows, RefusedCreationGivesNoWindow) {
  for (UINT refused : {WM_NCCREATE, WM_CREATE}) {
    // Each round needs its own log, because the first and last entries are read below.
    log.clear();
    handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // The two messages refuse in different ways: WM_NCCREATE with FALSE, WM_CREATE with -1.
      if (m == refused) return refused == WM_CREATE ? -1 : FALSE;
      return std::nullopt;
    };
    EXPECT_EQ(Create(WS_OVERLAPPEDWINDOW, 0, 0, 10, 10), nullptr);
    ASSERT_FALSE(log.empty());
    // The creation returned null, so the log is the only place to learn the handle.
    const HWND h = log.front().hwnd;
    EXPECT_FALSE(IsWindow(h));
    // Even a refused window gets WM_NCDESTROY as its last message, so a procedure can free there
    // what it set up.
    EXPECT_EQ(log.back().msg, static_cast<UINT>(WM_NCDESTROY));
  }
}

TEST_F(Windows, ChildStylesMakeChildWidgetsAndNeedAParent) {
  HWND top = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 20, 50, 60, top);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(winqt::WidgetFromHwnd(child)->parentWidget(), winqt::WidgetFromHwnd(top));
  EXPECT_FALSE(IsWindowVisible(child)) << "a visible child of a hidden window is not visible";
  // The child isn't touched; showing its parent is enough to make it visible.
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, child));
  // WS_CHILD without a parent is refused.
  EXPECT_EQ(Create(WS_CHILD, 0, 0, 1, 1, nullptr), nullptr);

  // For a popup the parent argument is an owner: GetParent names it, but the popup is no child and
  // its widget stays top-level.
  HWND owned = Create(WS_POPUP, 0, 0, 20, 20, top);
  EXPECT_EQ(GetParent(owned), top);
  EXPECT_FALSE(IsChild(top, owned));
  EXPECT_TRUE(winqt::WidgetFromHwnd(owned)->isWindow());
}

TEST_F(Windows, DestroyGoesOwnedFirstThenDestroyChildrenAndNcDestroyLast) {
  // Builds a tree: top has the children a and b, a has the child a1, and popup is owned by top.
  HWND top = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
  HWND a = Create(WS_CHILD, 0, 0, 10, 10, top);
  HWND a1 = Create(WS_CHILD, 0, 0, 5, 5, a);
  HWND b = Create(WS_CHILD, 0, 0, 10, 10, top);
  HWND popup = Create(WS_POPUP, 0, 0, 10, 10, top);
  // A QPointer turns null when its widget is deleted, which shows later when that happened.
  QPointer<QWidget> topWidget = winqt::WidgetFromHwnd(top);
  QPointer<QWidget> popupWidget = winqt::WidgetFromHwnd(popup);
  bool childAliveDuringParentDestroy = false;
  bool childGoneAtParentNcDestroy = false;
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Children must still exist at the parent's WM_DESTROY, so its procedure can use them for the
    // last time.
    if (h == top && m == WM_DESTROY) childAliveDuringParentDestroy = IsWindow(a) && IsWindow(a1);
    // By WM_NCDESTROY the children are gone while the parent's own handle still works.
    if (h == top && m == WM_NCDESTROY) childGoneAtParentNcDestroy = !IsWindow(a) && !IsWindow(b) && IsWindow(top);
    return std::nullopt;
  };
  // Drops the creation messages so that the log holds the destruction alone.
  log.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : log)
    if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) order.emplace_back(r.hwnd, r.msg);
  // The owned popup ends completely first. Then WM_DESTROY goes from parent to child, and
  // WM_NCDESTROY comes back from child to parent, with a's branch finished before b's begins.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY},
                       {a, WM_DESTROY}, {a1, WM_DESTROY}, {a1, WM_NCDESTROY}, {a, WM_NCDESTROY},
                       {b, WM_DESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
  EXPECT_TRUE(childAliveDuringParentDestroy);
  EXPECT_TRUE(childGoneAtParentNcDestroy);
  for (HWND h : {top, a, a1, b, popup}) EXPECT_FALSE(IsWindow(h));
  // A second destroy of the same handle fails and does no harm.
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(winqt::WidgetFromHwnd(top), nullptr);
  // The handles end at once, but the widgets are deleted later, from the event loop.
  Flush();
  EXPECT_TRUE(topWidget.isNull());
  EXPECT_TRUE(popupWidget.isNull());
}

TEST_F(Windows, DestroyingAWindowInsideItsOwnMouseHandlerIsSafe) {
  HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
  handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Destroys the parent, and with it the window whose message is being handled.
    if (h == child && m == WM_LBUTTONUP) DestroyWindow(top);
    return std::nullopt;
  };
  // Watches the top widget: it must outlast the event that destroys its window.
  QPointer<QWidget> topWidget = winqt::WidgetFromHwnd(top);
  QWidget* target = winqt::WidgetFromHwnd(child);
  const QPointF p(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, p, target->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, p, target->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // sendEvent returns only after the handler has run, so the Qt code below it on the stack still
  // uses the widgets after DestroyWindow.
  QApplication::sendEvent(target, &release);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(topWidget.isNull()) << "deleted while its own event handler ran";
  Flush();
  EXPECT_TRUE(topWidget.isNull());
}

TEST_F(Windows, AWidgetDeletedByQtEndsItsWindowsCleanly) {
  HWND top = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND child = Create(WS_CHILD, 0, 0, 10, 10, top);
  // Goes round DestroyWindow: the widget's own destruction has to end its window and the child's.
  delete winqt::WidgetFromHwnd(top);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  // The procedures still get both closing messages, so clean-up written there runs on this way out
  // too.
  EXPECT_EQ(MessagesOf(child, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(MessagesOf(top, {WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(PostMessageW(top, WM_USER, 0, 0));
}

TEST_F(Windows, ContentWidgetFillsItsWindowAndCanBeTakenOut) {
  HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND host = Create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, top);
  QPointer<QWidget> view = new QWidget;
  // The content becomes a child of the host's widget and takes the host's size, here and after
  // each resize below.
  winqt::SetContentWidget(host, view);
  EXPECT_EQ(view->parentWidget(), winqt::WidgetFromHwnd(host));
  EXPECT_EQ(view->geometry(), QRect(0, 0, 100, 80));
  // SWP_NOMOVE makes the two zeros for the position count for nothing.
  SetWindowPos(host, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(view->geometry(), QRect(0, 0, 250, 150));
  // Sized to nothing, the window stays visible but its content is hidden, until it has a size.
  SetWindowPos(host, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(IsWindowVisible(host));
  EXPECT_TRUE(view->isHidden());
  SetWindowPos(host, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->geometry(), QRect(0, 0, 250, 150));
  // The content is a plain Qt widget inside the window and has no handle of its own.
  EXPECT_EQ(winqt::HwndFromWidget(view), nullptr);
  // Null takes the content out and gives it back without a parent, so destroying the host no
  // longer deletes it.
  winqt::SetContentWidget(host, nullptr);
  EXPECT_EQ(view->parentWidget(), nullptr);
  DestroyWindow(top);
  Flush();
  ASSERT_FALSE(view.isNull()) << "taken-out content is the caller's";
  delete view.data();

  // Widgets belong to the main thread; other threads get none.
  HWND live = Create(WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
  ASSERT_NE(winqt::WidgetFromHwnd(live), nullptr);
  // Starts as true, so the check passes only if the thread really got null.
  bool fromThread = true;
  std::thread([&] { fromThread = winqt::WidgetFromHwnd(live) != nullptr; }).join();
  EXPECT_FALSE(fromThread);
}

TEST_F(Windows, CloseRequestsGoThroughSysCommandAndTheProcedureDecides) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  // Lets the new window reach the screen before it is asked to close.
  Flush();
  bool swallowClose = true;
  handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CLOSE && swallowClose) return 0;
    return std::nullopt;
  };
  // The window manager's close (here: Qt's close request) becomes SC_CLOSE.
  EXPECT_FALSE(winqt::WidgetFromHwnd(hwnd)->close());
  ASSERT_EQ(Of(hwnd, WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(Of(hwnd, WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_CLOSE));
  ASSERT_EQ(Of(hwnd, WM_CLOSE).size(), 1u);
  EXPECT_EQ(Of(hwnd, WM_CLOSE)[0].wParam, 0u);
  EXPECT_TRUE(IsWindow(hwnd));
  // A refused close must leave the widget shown, though Qt hides a widget whose close it accepts.
  EXPECT_TRUE(winqt::WidgetFromHwnd(hwnd)->isVisible());

  // Now the default procedure gets WM_CLOSE and destroys the window.
  swallowClose = false;
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Windows, DefaultProcedureAnswers) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  EXPECT_EQ(DefWindowProcW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);
  EXPECT_EQ(DefWindowProcW(hwnd, WM_NCCREATE, 0, 0), TRUE);
  // 0 says the background was not erased; the fixture's class has no brush.
  EXPECT_EQ(DefWindowProcW(hwnd, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_TRUE(SetWindowTextW(hwnd, L"Tolvex \u666e\u901a"));
  wchar_t buf[64];
  // Seven characters up to and with the space, then two more, make 9; the terminator isn't
  // counted.
  EXPECT_EQ(GetWindowTextW(hwnd, buf, 64), 9);
  EXPECT_EQ(std::wstring(buf), L"Tolvex \u666e\u901a");
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 9);
  // A buffer of 4 has room for three characters and the terminator.
  EXPECT_EQ(GetWindowTextW(hwnd, buf, 4), 3);
  EXPECT_EQ(std::wstring(buf), L"Tol");
  EXPECT_EQ(winqt::WidgetFromHwnd(hwnd)->windowTitle(), QString::fromStdWString(L"Tolvex \u666e\u901a"));
  // A message to no window gives 0.
  EXPECT_EQ(SendMessageW(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(Windows, PlacementAndCoordinates) {
  HWND top = Create(WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top);
  log.clear();
  ASSERT_TRUE(SetWindowPos(top, nullptr, 120, 60, 400, 250, SWP_NOZORDER));
  // Right and bottom are sums: 120 + 400 = 520 and 60 + 250 = 310.
  EXPECT_TRUE(SameRect(WindowRect(top), RECT{120, 60, 520, 310}));
  RECT client{};
  GetClientRect(top, &client);
  EXPECT_TRUE(SameRect(client, RECT{0, 0, 400, 250}));
  // The child keeps its place in the parent: 120 + 10 = 130 and 60 + 20 = 80, then its size of 30
  // by 40.
  EXPECT_TRUE(SameRect(WindowRect(child), RECT{130, 80, 160, 120}));
  POINT p{1, 2};
  // The child's corner at (130, 80) plus (1, 2) gives (131, 82); taken from the top window's
  // corner at (120, 60) that is (11, 22).
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 131);
  EXPECT_EQ(p.y, 82);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);

  // The first call changes only the size and the second only the position, so each must send just
  // its own message.
  SetWindowPos(child, nullptr, 0, 0, 70, 80, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(child, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  MoveWindow(child, 5, 6, 70, 80, TRUE);  // no change: no message
  GetClientRect(child, &client);
  EXPECT_TRUE(SameRect(client, RECT{0, 0, 70, 80}));
  // 120 + 5 = 125 and 60 + 6 = 66, then the size of 70 by 80.
  EXPECT_TRUE(SameRect(WindowRect(child), RECT{125, 66, 195, 146}));
  Flush();  // Qt's own resize and move events repeat nothing
  // One call that changes both sends the move before the size.
  EXPECT_EQ(MessagesOf(top, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
  EXPECT_EQ(MessagesOf(child, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
  // A child's WM_MOVE counts from its parent's client corner, not from the screen.
  EXPECT_EQ(Of(child, WM_MOVE).back().lParam, MAKELPARAM(5, 6));
  EXPECT_EQ(Of(top, WM_SIZE).back().lParam, MAKELPARAM(400, 250));
}

TEST_F(Windows, ANewWindowReachesTheScreenOnceTheTaskIsDoneWhereTheTaskLeftIt) {
  // Shown, moved and resized in one task: the window system gets the window once, at the end.
  HWND shown = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  // Still before the event loop runs, so the window must first appear with this geometry.
  SetWindowPos(shown, nullptr, 40, 30, 220, 160, SWP_NOZORDER);
  QWidget* widget = winqt::WidgetFromHwnd(shown);
  EXPECT_TRUE(IsWindowVisible(shown));
  // The window already counts as visible for Windows callers although Qt has not made a native
  // one.
  EXPECT_FALSE(widget->testAttribute(Qt::WA_WState_Created)) << "no native window yet";
  // Shown and hidden again in one task: it never reaches the screen.
  HWND flashed = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  ShowWindow(flashed, SW_HIDE);
  // Shown minimised: it reaches the window system minimised.
  HWND minimised = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  ShowWindow(minimised, SW_SHOWMINIMIZED);
  // Ends the task: waiting windows are now shown, or not, in the state they were left in.
  Flush();
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->geometry(), QRect(40, 30, 220, 160));
  EXPECT_FALSE(winqt::WidgetFromHwnd(flashed)->isVisible());
  EXPECT_FALSE(IsWindowVisible(flashed));
  EXPECT_TRUE(IsIconic(minimised));
  EXPECT_TRUE(winqt::WidgetFromHwnd(minimised)->windowState() & Qt::WindowMinimized);
  // Once on the screen, a window shows and hides at once.
  ShowWindow(shown, SW_HIDE);
  // No Flush in between: the widget must follow the call directly.
  EXPECT_FALSE(widget->isVisible());
  ShowWindow(shown, SW_SHOW);
  EXPECT_TRUE(widget->isVisible());
  DestroyWindow(shown);
  DestroyWindow(flashed);
  DestroyWindow(minimised);
}

TEST_F(Windows, SetParentMovesAChildIntoAnotherWindow) {
  HWND hidden = Create(WS_OVERLAPPEDWINDOW, 0, 0, 1, 1);
  HWND popup = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
  Flush();  // a new window reaches the screen once the task is done
  HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hidden);
  EXPECT_FALSE(IsWindowVisible(child));
  // Returns the former parent.
  EXPECT_EQ(SetParent(child, popup), hidden);
  // Gives the child its size only now, as it was made with none: 1 + 298 = 299 and 30 + 269 = 299.
  SetWindowPos(child, nullptr, 1, 30, 298, 269, SWP_NOZORDER);
  ShowWindow(child, SW_SHOW);
  EXPECT_EQ(GetParent(child), popup);
  EXPECT_TRUE(IsChild(popup, child));
  EXPECT_FALSE(IsChild(hidden, child));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(winqt::WidgetFromHwnd(child)->parentWidget(), winqt::WidgetFromHwnd(popup));
  EXPECT_TRUE(winqt::WidgetFromHwnd(child)->isVisible());
  EXPECT_TRUE(SameRect(WindowRect(child), RECT{1, 30, 299, 299}));
  EXPECT_EQ(SetParent(popup, child), nullptr) << "a window cannot go inside its own child";

  // The old parent must no longer take the child with it, while the new one does.
  DestroyWindow(hidden);
  EXPECT_TRUE(IsWindow(child));
  DestroyWindow(popup);
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(Windows, MaximiseFillsTheWorkAreaAndRestoreGivesTheGeometryBack) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  // The sizes counted below start from here, without the one sent at creation.
  log.clear();
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(hwnd));
  // The state shows in the style bits too, which callers may read instead of calling IsZoomed.
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZE);
  EXPECT_TRUE(SameRect(WindowRect(hwnd), work));
  // Exactly one size message per change, or a program would lay itself out twice.
  ASSERT_EQ(Of(hwnd, WM_SIZE).size(), 1u);
  EXPECT_EQ(Of(hwnd, WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  EXPECT_EQ(Of(hwnd, WM_SIZE)[0].lParam, MAKELPARAM(work.right - work.left, work.bottom - work.top));

  SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(hwnd));
  // Back to the place before: 100 + 400 = 500 and 100 + 300 = 400.
  EXPECT_TRUE(SameRect(WindowRect(hwnd), RECT{100, 100, 500, 400}));
  ASSERT_EQ(Of(hwnd, WM_SIZE).size(), 2u);
  EXPECT_EQ(Of(hwnd, WM_SIZE)[1].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(Of(hwnd, WM_SIZE)[1].lParam, MAKELPARAM(400, 300));

  SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(Of(hwnd, WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(Of(hwnd, WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  Flush();
  // Maximise, restore, minimise and restore make four; the events Qt delivers during Flush must
  // add none.
  EXPECT_EQ(Of(hwnd, WM_SIZE).size(), 4u);
}

TEST_F(Windows, MinMaxInfoAnswersLimitMaximiseAndSize) {
  handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // Other messages go on to the default procedure; this answer gives both the maximised place
    // and the smallest size.
    if (m != WM_GETMINMAXINFO) return std::nullopt;
    auto* mm = reinterpret_cast<MINMAXINFO*>(l);
    mm->ptMaxPosition = POINT{10, 20};
    mm->ptMaxSize = POINT{600, 500};
    mm->ptMinTrackSize = POINT{200, 150};
    return 0;
  };
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
  // 50 by 50 is below the smallest size, so the window becomes 200 by 150.
  SetWindowPos(hwnd, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  RECT r{};
  GetClientRect(hwnd, &r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 150);
  ShowWindow(hwnd, SW_MAXIMIZE);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The answered position is an offset on the primary screen: 10 + 600 = 610 and 20 + 500 = 520.
  EXPECT_TRUE(SameRect(WindowRect(hwnd), RECT{screen.left() + 10, screen.top() + 20, screen.left() + 610,
                                             screen.top() + 520}));
}

TEST_F(Windows, StylesUserDataAndSubclassing) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  EXPECT_FALSE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE);
  // ShowWindow returns whether the window was visible before, not whether the call worked.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // One message for showing and one for hiding.
  EXPECT_EQ(Of(hwnd, WM_SHOWWINDOW).size(), 2u);

  // Taking the caption away (what the kit does) keeps the rest.
  const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SetWindowLongW(hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPCHILDREN);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
            (static_cast<DWORD>(style) & ~WS_CAPTION) | WS_CLIPCHILDREN);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE), 0);

  int object = 0;
  // Returns the value it replaces, 0 for a new window.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));

  // Static because a lambda that captures can't become a WNDPROC. They also outlive the test body,
  // which matters since the window is destroyed in TearDown and still runs through sub.
  static WNDPROC original = nullptr;
  static int subclassed = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 9) ++subclassed;
    // Passes everything on, so the fixture's procedure keeps logging under the new one.
    return CallWindowProcW(original, h, m, w, l);
  };
  // Setting the procedure returns the one before it, which sub needs for its calls.
  original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(original, &WinTest::Proc);
  SendMessageW(hwnd, WM_USER + 9, 0, 0);
  EXPECT_EQ(subclassed, 1);
  EXPECT_EQ(Of(hwnd, WM_USER + 9).size(), 1u);

  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // EnableWindow returns whether the window was disabled before: false here, true for the call
  // that enables it again.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_FALSE(winqt::WidgetFromHwnd(hwnd)->isEnabled());
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
}

TEST_F(Windows, TimersSendWmTimerUntilKilled) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  // The timer's own number comes back, and WM_TIMER carries it in wParam.
  EXPECT_EQ(SetTimer(hwnd, 7, 10, nullptr), 7u);
  ASSERT_TRUE(PumpUntil([&] { return Of(hwnd, WM_TIMER).size() >= 2; }));
  EXPECT_EQ(Of(hwnd, WM_TIMER)[0].wParam, 7u);
  EXPECT_TRUE(KillTimer(hwnd, 7));
  // Already killed, so there is nothing left to stop.
  EXPECT_FALSE(KillTimer(hwnd, 7));
  Flush();
  // Taken after the kill and the Flush, so whatever follows must come from timer 8.
  const size_t count = Of(hwnd, WM_TIMER).size();
  SetTimer(hwnd, 8, 10, nullptr);
  // back() has an entry to read, because timer 7 left at least two.
  ASSERT_TRUE(PumpUntil([&] { return Of(hwnd, WM_TIMER).back().wParam == 8u; }));
  // Timer 8 proves that the loop ran long enough; a late message from timer 7 would show up among
  // these.
  for (size_t i = count; i < Of(hwnd, WM_TIMER).size(); ++i) EXPECT_EQ(Of(hwnd, WM_TIMER)[i].wParam, 8u);
}

TEST_F(Windows, PaintMessageDrawsThroughThePainterOfBeginPaint) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 30);
  RECT painted{};
  bool erased = false;
  handler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ERASEBKGND) {
      // wParam holds the drawing context, and it must already lead to a painter at this point.
      erased = winqt::PainterFromHdc(reinterpret_cast<HDC>(w)) != nullptr;
      return TRUE;
    }
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // The rectangle to paint is filled in by BeginPaint, so it can be read only after that call.
    painted = ps.rcPaint;
    if (QPainter* p = winqt::PainterFromHdc(dc)) p->fillRect(0, 0, 40, 30, Qt::green);
    EndPaint(h, &ps);
    return 0;
  };
  // grab draws the widget at once into an image, which sends the paint messages without waiting
  // for the screen.
  const QImage image = winqt::WidgetFromHwnd(hwnd)->grab().toImage();
  EXPECT_TRUE(erased);
  EXPECT_TRUE(SameRect(painted, RECT{0, 0, 40, 30}));
  // (20, 15) is the middle of the 40 by 30 window.
  EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::green));

  HDC dc = GetDC(hwnd);  // measuring context outside painting
  ASSERT_NE(winqt::PainterFromHdc(dc), nullptr);
  EXPECT_GT(winqt::PainterFromHdc(dc)->fontMetrics().height(), 0);
  // Each GetDC needs its ReleaseDC; 1 says the context was given back.
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
}

TEST_F(Windows, OnlyAWindowWhoseClassHasABackgroundBrushIsErasedBeforeItsPaint) {
  // A second class with the same procedure, so the brush is the difference under test.
  static constexpr const wchar_t* kBrushed = L"WinTestBrushedWindow";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &WinTest::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kBrushed;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6));  // a system colour's brush
  RegisterClassExW(&wc);
  // erased says whether a paint that draws nothing is expected to wipe the invalid part.
  struct Case {
    const wchar_t* cls;
    DWORD style;
    bool erased;
  };
  const Case cases[] = {
      {kClass, WS_POPUP, false},
      {kClass, WS_OVERLAPPEDWINDOW, false},
      {kBrushed, WS_POPUP, true},
  };
  for (const Case& c : cases) {
    // The window is painted green all over; a later paint of a part of it draws nothing.
    bool fill = true;
    int paints = 0;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (fill)
        if (QPainter* p = winqt::PainterFromHdc(dc)) p->fillRect(0, 0, 40, 30, Qt::green);
      ++paints;
      EndPaint(h, &ps);
      return 0;
    };
    // Called directly because the class changes from case to case; the handle is added to created
    // so that TearDown still ends the window if an assertion leaves early.
    HWND hwnd = CreateWindowExW(0, c.cls, L"test", c.style | WS_VISIBLE, 0, 0, 40, 30, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    created.push_back(hwnd);
    // The green must be there before the second, empty paint is asked for.
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }));
    Flush();
    fill = false;
    // Read after Flush, so paints still waiting from the showing aren't taken for the one asked
    // for below.
    const int before = paints;
    const RECT part{10, 10, 20, 20};
    InvalidateRect(hwnd, &part, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return paints > before; }));
    QWidget* widget = winqt::WidgetFromHwnd(hwnd);
    // Reads what is on the screen; the widget's own grab would paint it anew and hide the effect.
    const QImage shot = widget->screen()->grabWindow(widget->winId()).toImage();
    // (5, 5) lies outside the invalid part and must stay green in every case.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::green));
    // (15, 15) lies inside it: without a brush the old green stays, with one it is wiped.
    EXPECT_EQ(shot.pixelColor(15, 15) != QColor(Qt::green), c.erased) << c.style;
    DestroyWindow(hwnd);
  }
}

TEST_F(Windows, InvalidatingWhatThePaintCoversBeforeBeginPaintAsksForNoOtherPaint) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 30);
  // trigger starts the first paint, during is made invalid while it is handled, and afterBegin
  // says on which side of BeginPaint that happens.
  struct Case {
    RECT trigger, during;
    bool afterBegin;
    int paints;
  };
  const Case cases[] = {
      {{0, 0, 40, 30}, {5, 5, 20, 20}, false, 1},    // taken in by the paint under way
      {{0, 0, 40, 30}, {5, 5, 20, 20}, true, 2},     // after BeginPaint: a paint of its own
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false, 2},  // outside the paint under way
  };
  for (const Case& c : cases) {
    // Gets rid of paints still waiting, so the count starts clean.
    Flush();
    int paints = 0;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m != WM_PAINT) return std::nullopt;
      // Only the first paint invalidates again; otherwise each paint would ask for another without
      // end.
      const bool first = paints++ == 0;
      if (first && !c.afterBegin) InvalidateRect(h, &c.during, FALSE);
      PAINTSTRUCT ps;
      // BeginPaint is the dividing line: an area inside the current paint and made invalid before
      // it needs no further paint, but one made invalid after it does.
      BeginPaint(h, &ps);
      if (first && c.afterBegin) InvalidateRect(h, &c.during, FALSE);
      EndPaint(h, &ps);
      return 0;
    };
    InvalidateRect(hwnd, &c.trigger, FALSE);
    // Flushed twice to give a paint asked for during the first one time to arrive and be counted.
    Flush();
    Flush();
    EXPECT_EQ(paints, c.paints) << c.trigger.right << " " << c.afterBegin;
  }
}

}  // namespace
