/*
 * Turns the scroll area's bar actions, wheel notches and key presses into the program's scroll
 * codes and owner callbacks. Every request goes through ScrollMessage, which either moves the bar
 * and reports OnScroll or, while WillsteZoom is set, only records a direction in FPendingZoom and
 * fires OnZoomUp or OnZoomDown at the following scEndScroll. The event filter sets FBarScrolling
 * on a press on either bar, so BarAction reports the bar's own scrolling only while the mouse
 * works that bar. The release then clears it and reports scEndScroll.
 */
#include "core/scroll_box.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QScrollArea(parent) {
  // Both bars are filtered and connected alike; each lambda carries which bar sent the action.
  for (bool horizontal : {true, false}) {
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, horizontal](int action) { BarAction(action, horizontal); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this, horizontal] {
      if (OnScroll) OnScroll(this, scEndScroll, horizontal);
    });
  }
  // Tracking is on from the start, so the content follows a dragged thumb.
  SetSmoothScrolling(true);
}

void TScrollBoxEx::SetSmoothScrolling(bool on) {
  FSmoothScrolling = on;
  horizontalScrollBar()->setTracking(on);
  verticalScrollBar()->setTracking(on);
}

void TScrollBoxEx::WMHScroll(int32_t code) { ScrollMessage(code, true); }
void TScrollBoxEx::WMVScroll(int32_t code) { ScrollMessage(code, false); }

void TScrollBoxEx::ScrollMessage(int32_t code, bool horizontal) {
  // With the left button held nothing is recorded or fired, and the check below returns anyway, so
  // zoom mode neither zooms nor scrolls then.
  if (WillsteZoom && !(QApplication::mouseButtons() & Qt::LeftButton)) {
    if (code == scLineUp || code == scPageUp) {
      FPendingZoom = TZoomDirection::Up;
    } else if (code == scLineDown || code == scPageDown) {
      FPendingZoom = TZoomDirection::Down;
    } else if (code == scEndScroll && FPendingZoom != TZoomDirection::None) {
      const TZoomDirection direction = FPendingZoom;
      FPendingZoom = TZoomDirection::None;
      if (direction == TZoomDirection::Down && OnZoomDown) OnZoomDown(this);
      if (direction == TZoomDirection::Up && OnZoomUp) OnZoomUp(this);
    }
    return;
  }
  if (WillsteZoom) return;  // zoom mode never scrolls
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  // scThumbTrack and scEndScroll move nothing here; they are only passed on to OnScroll.
  switch (code) {
    case scLineUp: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case scLineDown: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case scPageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case scPageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    default: break;
  }
  if (OnScroll) OnScroll(this, code, horizontal);
}

// Reports the scrolling that the bars do themselves (clicks and thumb drags).
void TScrollBoxEx::BarAction(int action, bool horizontal) {
  // Without a press on a bar, the actions come from ScrollMessage's own triggerAction, which
  // reports OnScroll itself; skipping them keeps each step reported once.
  if (!FBarScrolling || !OnScroll) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnScroll(this, scLineUp, horizontal); break;
    case QAbstractSlider::SliderSingleStepAdd: OnScroll(this, scLineDown, horizontal); break;
    case QAbstractSlider::SliderPageStepSub: OnScroll(this, scPageUp, horizontal); break;
    case QAbstractSlider::SliderPageStepAdd: OnScroll(this, scPageDown, horizontal); break;
    // Each position of a dragged thumb is reported as scThumbTrack.
    case QAbstractSlider::SliderMove: OnScroll(this, scThumbTrack, horizontal); break;
    default: break;
  }
}

bool TScrollBoxEx::eventFilter(QObject* watched, QEvent* event) {
  const bool horizontal = watched == horizontalScrollBar();
  // Watched objects other than the two bars go straight to the base class.
  if (!horizontal && watched != verticalScrollBar()) {
    return QScrollArea::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // Swallowing the press keeps the bar's arrows from scrolling and leaves FBarScrolling unset.
      if (WillsteZoom) return true;  // the arrows neither scroll nor zoom while held
      FBarScrolling = true;
      break;
    case QEvent::MouseButtonRelease:
      if (WillsteZoom) return true;
      if (FBarScrolling) {
        FBarScrolling = false;
        if (OnScroll) OnScroll(this, scEndScroll, horizontal);
      }
      break;
    case QEvent::Wheel:
      // A wheel turned over a bar is handled as over the box, so it also zooms in zoom mode, and
      // the bar never scrolls on its own.
      wheelEvent(static_cast<QWheelEvent*>(event));
      return true;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

// One wheel notch is a line request followed by the end of the scroll, as the platform's
// scroll boxes delivered it.
void TScrollBoxEx::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // A notch counts as horizontal only when it has no vertical part. Example: (120, 0) is
  // horizontal with amount 120, giving scLineUp; (30, -120) uses y and gives scLineDown.
  const bool horizontal = delta.y() == 0 && delta.x() != 0;
  const int amount = horizontal ? delta.x() : delta.y();
  if (amount == 0) return;
  // Any nonzero delta is one line, whatever its size.
  ScrollMessage(amount > 0 ? scLineUp : scLineDown, horizontal);
  ScrollMessage(scEndScroll, horizontal);
  event->accept();
}

bool TScrollBoxEx::CMWantSpecialKey(int key) {
  bool want = false;
  // want starts false, so with no handler, or one that leaves it, the key is not claimed.
  if (OnWantSpecialKey) OnWantSpecialKey(this, key, want);
  return want;
}

static bool IsSpecialKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
         key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

void TScrollBoxEx::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) OnKeyDown(this, event);
  // Both key handlers run before the claim test, so they also see keys the owner then claims.
  if (OnKeyPress && !event->text().isEmpty()) OnKeyPress(this, event->text().at(0));
  // A claimed arrow or tab key is kept from QScrollArea, which would otherwise scroll or move the
  // focus.
  if (IsSpecialKey(event->key()) && CMWantSpecialKey(event->key())) {
    event->accept();
    return;
  }
  QScrollArea::keyPressEvent(event);
}

void TScrollBoxEx::keyReleaseEvent(QKeyEvent* event) {
  if (OnKeyUp) OnKeyUp(this, event);
  QScrollArea::keyReleaseEvent(event);
}

// A claimed tab key stays here instead of moving the focus.
bool TScrollBoxEx::focusNextPrevChild(bool next) {
  // Returning false keeps the focus here. This happens only when the box itself has the focus, so
  // tabbing out of a child widget still moves on.
  if (hasFocus() && CMWantSpecialKey(next ? Qt::Key_Tab : Qt::Key_Backtab)) return false;
  return QScrollArea::focusNextPrevChild(next);
}
