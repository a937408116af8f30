// The Qt widget behind a window: turns Qt's events into window messages.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "windows.h"

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  ~HostWidget() override;

  HWND hwnd() const { return hwnd_; }
  // Called once the window is destroyed: no more messages from this widget.
  void Detach() { hwnd_ = nullptr; }

  // Deletes a destroyed window's widget now, or, while a message from one of
  // these widgets is being handled, once control is back in the event loop.
  static void Bury(QWidget* widget);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like others

 private:
  enum class Drag { None, Move, Resize };
  void MouseButton(QMouseEvent* e, bool down, bool doubleClick);
  // Starts a move or resize for a hit-test answer; false when it is neither.
  bool StartDrag(int hit, QMouseEvent* e);

  HWND hwnd_;
  Drag drag_ = Drag::None;
  Qt::Edges edges_;
  QPoint pressGlobal_;
  QRect startGeometry_;
};
