#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "WinTestSupport.h"

namespace {

TEST(MessageBox, AutomationLogGetsOneLinePerBoxAndAnswersOk) {
  QTemporaryDir dir;
  const QString log = dir.filePath("boxes.log");
  setenv("WINQT_MESSAGEBOX_LOG", log.toUtf8().constData(), 1);
  EXPECT_EQ(MessageBoxW(nullptr, L"Load resource failed", L"Browser", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, L"File \"/tmp/\u6587.bin\" Downloaded successfully.\nnext",
                        L"File Download", MB_ICONINFORMATION),
            IDOK);
  unsetenv("WINQT_MESSAGEBOX_LOG");
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            QString("Browser\tLoad resource failed\t0x10\n"
                    "File Download\tFile \"/tmp/\u6587.bin\" Downloaded successfully.\\nnext\t0x40\n"));
}

// A window destroyed while a box of its own is open (the box's nested loop runs
// the posted close): the box ends with it, and the window's widget stays valid
// until the procedure that opened the box has returned.
class MessageBoxes : public WinTest {};

// Presses OK on every box on show; true when there was one.
bool EndShownBoxes() {
  bool any = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
      any = true;
      box->done(QMessageBox::Ok);
    }
  return any;
}

TEST_F(MessageBoxes, AWindowDestroyedUnderItsOwnBoxTakesTheBoxDown) {
  unsetenv("WINQT_MESSAGEBOX_LOG");
  for (bool fromChild : {false, true}) {
    SCOPED_TRACE(fromChild ? "owner is a child window" : "owner is the top-level window");
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    const HWND owner = fromChild ? child : top;
    QPointer<QWidget> widget = winqt::WidgetFromHwnd(top);
    int answer = -1;
    bool handleGone = false, widgetKept = false;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (h != owner || m != WM_COMMAND) return std::nullopt;
      PostMessageW(top, WM_CLOSE, 0, 0);  // the default procedure destroys the window
      answer = MessageBoxW(owner, L"File \"x\" Downloaded successfully.", L"File Download",
                           MB_ICONINFORMATION);
      handleGone = !IsWindow(top) && !IsWindow(child);
      widgetKept = !widget.isNull();
      return 0;
    };
    // A box that outlives its owner would hang the test: end it and fail.
    bool leftOpen = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { leftOpen = EndShownBoxes(); });
    watchdog.start(5000);
    SendMessageW(owner, WM_COMMAND, 1, 0);
    EXPECT_FALSE(leftOpen) << "the box outlived its owner";
    EXPECT_EQ(answer, 0) << "a box whose owner went gives no answer";
    EXPECT_TRUE(handleGone);
    EXPECT_TRUE(widgetKept) << "the window's widget was freed while its procedure ran";
    Flush();
    EXPECT_TRUE(widget.isNull());
    handler = nullptr;  // it refers to this pass's locals
  }
}

TEST_F(MessageBoxes, ABoxStaysWhileAnotherWindowIsDestroyed) {
  unsetenv("WINQT_MESSAGEBOX_LOG");
  HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 300, 200);
  bool stillOpen = false;
  QTimer::singleShot(0, [&] { DestroyWindow(other); });
  QTimer later;
  later.setSingleShot(true);
  QObject::connect(&later, &QTimer::timeout, [&] { stillOpen = EndShownBoxes(); });
  later.start(300);
  EXPECT_EQ(MessageBoxW(owner, L"text", L"caption", MB_ICONINFORMATION), IDOK);
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(IsWindow(other));
  EXPECT_TRUE(IsWindow(owner));
}

}  // namespace
