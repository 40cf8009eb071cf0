#pragma once
// Mouse and key input for panel tests, fed in through the platform's window-system queue, so
// that Qt dispatches it as it would a real device: to the widget under the mouse, with the
// implicit grab of a pressed button, passed on from disabled children to their parents, and
// with double-clicks recognised from the press timing.
// QTest declares the entry points its own test input goes through (qt_handleMouseEvent,
// qt_handleKeyEvent); both deliver synchronously.
#include <QTest>
#include <QWidget>
#include <QWindow>

class TPanelInput {
 public:
  // top must be a shown top-level widget.
  explicit TPanelInput(QWidget* top) : FTop(top) {}

  void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers m = Qt::NoModifier) {
    FButtons |= b;
    Send(w, p, b, QEvent::MouseButtonPress, m);
  }
  void Move(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Send(w, p, Qt::NoButton, QEvent::MouseMove, m);
  }
  void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers m = Qt::NoModifier) {
    FButtons &= ~b;
    Send(w, p, b, QEvent::MouseButtonRelease, m);
  }
  void Click(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Press(w, p, Qt::LeftButton, m);
    Release(w, p, Qt::LeftButton, m);
  }
  // Two clicks within the double-click time.
  void DoubleClick(QWidget* w, QPoint p) {
    Click(w, p);
    FQuick = true;
    Click(w, p);
  }
  // Press at `from`, move in steps to `to`, release there; points in w's coordinates at the
  // time of the press (w may move meanwhile, as a dragged frame does).
  void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
    const QPoint origin = w->mapTo(FTop, QPoint(0, 0));
    Press(FTop, origin + from, Qt::LeftButton, m);
    for (int i = 1; i <= 4; ++i) Move(FTop, origin + from + (to - from) * i / 4, m);
    Release(FTop, origin + to, Qt::LeftButton, m);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    qt_handleKeyEvent(FTop->windowHandle(), QEvent::KeyPress, key, m, QString(), false, 1);
    qt_handleKeyEvent(FTop->windowHandle(), QEvent::KeyRelease, key, m, QString(), false, 1);
  }

 private:
  void Send(QWidget* w, QPoint p, Qt::MouseButton b, QEvent::Type type,
            Qt::KeyboardModifiers m) {
    const QPointF local = w->mapTo(FTop, p);
    // Far apart in time unless a double-click is wanted.
    FTime += type != QEvent::MouseButtonPress ? 1 : FQuick ? 10 : 2000;
    if (type == QEvent::MouseButtonRelease) FQuick = false;
    qt_handleMouseEvent(FTop->windowHandle(), local, FTop->mapToGlobal(local), FButtons, b, type,
                        m, FTime);
  }

  QWidget* FTop;
  Qt::MouseButtons FButtons;
  int FTime = 100000;
  bool FQuick = false;
};
