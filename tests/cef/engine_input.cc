/*
 * Feeds user input to web pages through Qt. A click is a press and release sent straight to the
 * widget behind a browser's window handle, and is silently dropped when no such widget is found.
 * Leave-page prompts are handled by a timer that looks through the top-level windows every 20 ms,
 * so answers come only while the event loop runs.
 */
#include "engine_input.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineView>

#include "win_qt.h"

namespace enginetest {

void ClickInto(CefRefPtr<CefBrowser> browser) {
  QWidget* host = winqt::WidgetFromHwnd(browser->GetHost()->GetWindowHandle());
  auto* view = host ? host->findChild<QWebEngineView*>() : nullptr;
  if (!view || !view->focusProxy()) return;
  // The view hands its input to its focus proxy, so the events go there.
  QWidget* target = view->focusProxy();
  const QPointF at(20, 20);
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

struct PromptAnswerer::State {
  QTimer timer;
  int prompts = 0;
};

PromptAnswerer::PromptAnswerer(bool leave) : state(new State) {
  State* s = state;
  QObject::connect(&s->timer, &QTimer::timeout, [s, leave] {
    // A page's prompt is a box over its window, modal to nothing.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      ++s->prompts;
      box->done(leave ? QMessageBox::Ok : QMessageBox::Cancel);
    }
  });
  s->timer.start(20);
}

// Deleting the state destroys its timer, so the lambda that captured the pointer cannot run again.
PromptAnswerer::~PromptAnswerer() { delete state; }

int PromptAnswerer::prompts() const { return state->prompts; }

}  // namespace enginetest
