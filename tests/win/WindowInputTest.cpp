/*
 * Feeds Qt mouse, wheel, key and leave events to the widgets behind window handles and checks
 * which Windows messages come out, with what parameters. The events are sent directly and
 * synchronously, so the fixture's log can be read right after each one. Where a message needs an
 * answer, such as a hit test, the test sets a handler that plays the window procedure. One table
 * test checks the key mapping by itself, without a window.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "WinTestSupport.h"

namespace {

class WindowInput : public WinTest {
 protected:
  // Sends one event at a point given in the window's own coordinates. The screen point is worked
  // out from where the window is at that moment, so after a move the same local point stands for
  // another place on the screen. buttons is the state after the event, which is why a release
  // passes NoButton.
  static void Mouse(HWND h, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = winqt::WidgetFromHwnd(h);
    POINT g{local.x(), local.y()};
    ClientToScreen(h, &g);
    QMouseEvent e(type, QPointF(local), QPointF(g.x, g.y), button, buttons, mods);
    QApplication::sendEvent(w, &e);
  }
  static void Key(HWND h, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
    // The text is what a character message can be made from; the key code alone gives the key
    // messages.
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(winqt::WidgetFromHwnd(h), &e);
  }
};

TEST_F(WindowInput, MouseButtonsArriveWithClientCoordinatesAndKeyFlags) {
  HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 50, 60, 100, 100, top);
  Mouse(top, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(top, QEvent::MouseMove, {11, 21}, Qt::NoButton, Qt::LeftButton);
  Mouse(top, QEvent::MouseButtonRelease, {12, 22}, Qt::LeftButton, Qt::NoButton);
  // The child has its own origin, so (3, 4) is counted from its corner and not from the parent's.
  Mouse(child, QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
  Mouse(child, QEvent::MouseButtonRelease, {3, 4}, Qt::RightButton, Qt::NoButton);

  ASSERT_EQ(Of(top, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(top, WM_LBUTTONDOWN)[0].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(Of(top, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(10, 20));
  // The last move is taken, as others may have come before it.
  EXPECT_EQ(Of(top, WM_MOUSEMOVE).back().wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(Of(top, WM_LBUTTONUP)[0].lParam, MAKELPARAM(12, 22));
  // The press in the top-level window asked for a hit test in screen coordinates first.
  ASSERT_FALSE(Of(top, WM_NCHITTEST).empty());
  // The window stands at (100, 100), so the press at (10, 20) is (110, 120) on the screen.
  EXPECT_EQ(Of(top, WM_NCHITTEST)[0].lParam, MAKELPARAM(110, 120));
  ASSERT_EQ(Of(child, WM_RBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Of(child, WM_RBUTTONDOWN)[0].wParam, static_cast<WPARAM>(MK_RBUTTON | MK_CONTROL));
  EXPECT_EQ(Of(child, WM_RBUTTONDOWN)[0].lParam, MAKELPARAM(3, 4));
  // Right button up gives the context menu, with screen coordinates, to the parent too.
  ASSERT_EQ(Of(child, WM_CONTEXTMENU).size(), 1u);
  // Window 100, 100 plus child 50, 60 plus point 3, 4 gives 153, 164.
  EXPECT_EQ(Of(child, WM_CONTEXTMENU)[0].lParam, MAKELPARAM(153, 164));
  // The child's default procedure hands the message on to its parent.
  EXPECT_EQ(Of(top, WM_CONTEXTMENU).size(), 1u);
}

TEST_F(WindowInput, CaptureSendsMouseMessagesToTheCapturingWindow) {
  HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 100, 100);
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(GetCapture(), a);
  Mouse(b, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
  ASSERT_FALSE(Of(a, WM_MOUSEMOVE).empty());
  // b starts at x = 300, so its point 5 is 305 from a's corner at 0: captured messages use the
  // capturing window's coordinates.
  EXPECT_EQ(Of(a, WM_MOUSEMOVE).back().lParam, MAKELPARAM(305, 5));
  EXPECT_TRUE(Of(b, WM_MOUSEMOVE).empty());
  ReleaseCapture();
  // Letting go of the capture tells the window that had it.
  EXPECT_EQ(Of(a, WM_CAPTURECHANGED).size(), 1u);
  Mouse(b, QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(Of(b, WM_MOUSEMOVE).size(), 1u);
}

// The hit-test answer drives the window: caption moves it, a border resizes it.
TEST_F(WindowInput, HitTestCaptionMovesAndBorderResizes) {
  handler = [&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // Limits how small the border drag further down can make the window.
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{150, 100};
      return 0;
    }
    if (m != WM_NCHITTEST) return std::nullopt;
    // The hit test comes in screen coordinates and must be turned into client ones before it is
    // compared with the window's size.
    POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    ScreenToClient(h, &p);
    RECT r;
    GetClientRect(h, &r);
    // The border is tested first, so the right edge wins over the caption in the top corner.
    if (p.x >= r.right - 4) return HTRIGHT;
    return p.y < 30 ? HTCAPTION : HTCLIENT;
  };
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Mouse(hwnd, QEvent::MouseButtonPress, {50, 10}, Qt::LeftButton, Qt::LeftButton);
  // The pointer goes 40 right and 25 down from the press, so the window goes from (100, 100) to
  // (140, 125) and keeps its size.
  Mouse(hwnd, QEvent::MouseMove, {90, 35}, Qt::NoButton, Qt::LeftButton);
  Mouse(hwnd, QEvent::MouseButtonRelease, {90, 35}, Qt::LeftButton, Qt::NoButton);
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 125);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_TRUE(Of(hwnd, WM_LBUTTONDOWN).empty()) << "a caption press is not a client click";
  EXPECT_EQ(Of(hwnd, WM_MOVE).back().lParam, MAKELPARAM(140, 125));

  // 298 is within the last 4 of 300 pixels, so the handler answers HTRIGHT.
  Mouse(hwnd, QEvent::MouseButtonPress, {298, 100}, Qt::LeftButton, Qt::LeftButton);
  // 200 to the left would leave a width of 100; the minimum of 150 holds instead, and the left
  // edge stays.
  Mouse(hwnd, QEvent::MouseMove, {98, 100}, Qt::NoButton, Qt::LeftButton);  // narrower than allowed
  Mouse(hwnd, QEvent::MouseButtonRelease, {98, 100}, Qt::LeftButton, Qt::NoButton);
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(Of(hwnd, WM_SIZE).back().lParam, MAKELPARAM(150, 200));

  // Double-click on the caption maximises, again restores.
  Mouse(hwnd, QEvent::MouseButtonDblClick, {50, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(IsZoomed(hwnd));
  // Ends the first double-click's press before the next one starts.
  Mouse(hwnd, QEvent::MouseButtonRelease, {50, 10}, Qt::LeftButton, Qt::NoButton);
  Mouse(hwnd, QEvent::MouseButtonDblClick, {50, 10}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(IsZoomed(hwnd));
}

TEST_F(WindowInput, KeysBecomeVirtualKeysAndCharacters) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  Key(hwnd, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  Key(hwnd, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  Key(hwnd, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  Key(hwnd, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  // Delete brings a text character with it, yet the expected list has no WM_CHAR for it.
  Key(hwnd, QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, "\x7f");
  std::vector<std::pair<UINT, WPARAM>> got;
  // Other messages are left out, so the list shows just the order of key and character messages.
  for (const auto& r : log)
    if (r.hwnd == hwnd && (r.msg == WM_KEYDOWN || r.msg == WM_KEYUP || r.msg == WM_CHAR))
      got.emplace_back(r.msg, r.wParam);
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                       {WM_CHAR, 'a'},
                                                       {WM_KEYUP, 'A'},
                                                       {WM_KEYDOWN, VK_RETURN},
                                                       {WM_CHAR, '\r'},
                                                       {WM_KEYDOWN, VK_TAB},
                                                       {WM_CHAR, '\t'},
                                                       {WM_KEYDOWN, VK_DELETE}}));
  // Bit 31 of lParam marks a key going up.
  EXPECT_TRUE(Of(hwnd, WM_KEYUP)[0].lParam & (LPARAM(1) << 31));

  // Alt+F4 is a system key; the default procedure turns it into SC_CLOSE.
  handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Swallows the close that follows SC_CLOSE, so the window is still there for the last check.
    if (m == WM_CLOSE) return 0;
    return std::nullopt;
  };
  Key(hwnd, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, "");
  ASSERT_EQ(Of(hwnd, WM_SYSKEYDOWN).size(), 1u);
  EXPECT_EQ(Of(hwnd, WM_SYSKEYDOWN)[0].wParam, static_cast<WPARAM>(VK_F4));
  ASSERT_EQ(Of(hwnd, WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(Of(hwnd, WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST(VirtualKeys, QtKeysMapToWindowsCodes) {
  // Pairs of a Qt key and the expected virtual key; a key with no counterpart gives 0. The second
  // argument further down marks a key of the number pad, where 5 and plus have codes of their own.
  const std::pair<int, int> cases[] = {
      {Qt::Key_A, 'A'},          {Qt::Key_Z, 'Z'},          {Qt::Key_0, '0'},
      {Qt::Key_F5, VK_F5},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Backspace, VK_BACK},
      {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Down, VK_DOWN},   {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
      {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Space, VK_SPACE},
      {Qt::Key_Home, VK_HOME},   {Qt::Key_End, VK_END},     {Qt::Key_Delete, VK_DELETE},
      {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_unknown, 0},
  };
  for (const auto& [qt, vk] : cases) EXPECT_EQ(winqt::VirtualKeyFromQtKey(qt), vk) << "Qt key " << qt;
  EXPECT_EQ(winqt::VirtualKeyFromQtKey(Qt::Key_5, true), VK_NUMPAD5);
  EXPECT_EQ(winqt::VirtualKeyFromQtKey(Qt::Key_Plus, true), VK_ADD);
}

TEST_F(WindowInput, WheelCarriesDeltaAndScreenPointAndChildrenPassItUp) {
  HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
  // The local and screen points must agree: 100 for the window, 10 for the child and 5, 6 inside
  // it give 115, 116. The angle of -120 is one notch backwards.
  QWheelEvent e(QPointF(5, 6), QPointF(115, 116), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(winqt::WidgetFromHwnd(child), &e);
  ASSERT_EQ(Of(child, WM_MOUSEWHEEL).size(), 1u);
  // The high word holds the signed delta, the low word the modifier keys.
  const WPARAM wp = Of(child, WM_MOUSEWHEEL)[0].wParam;
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wp), -120);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(wp), MK_CONTROL);
  EXPECT_EQ(Of(child, WM_MOUSEWHEEL)[0].lParam, MAKELPARAM(115, 116));
  // The child left the message to the default procedure, which passes it to the parent.
  EXPECT_EQ(Of(top, WM_MOUSEWHEEL).size(), 1u);
}

TEST_F(WindowInput, LeavingAWindowSendsMouseLeave) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  // WM_MOUSELEAVE has to be asked for through tracking before the leave event arrives.
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, HOVER_DEFAULT};
  EXPECT_TRUE(TrackMouseEvent(&tme));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(winqt::WidgetFromHwnd(hwnd), &leave);
  EXPECT_EQ(Of(hwnd, WM_MOUSELEAVE).size(), 1u);
}

}  // namespace
