#include "core/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

// The list or spin box that `watched` is, or whose text field it is; nullptr for anything else.
QWidget* ValueControl(QObject* watched) {
  QObject* control = qobject_cast<QLineEdit*>(watched) ? watched->parent() : watched;
  if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control))
    return static_cast<QWidget*>(control);
  return nullptr;
}

}  // namespace

TWheelGuard::TWheelGuard(QObject* parent, std::function<void(QWheelEvent*)> passOn)
    : QObject(parent), FPassOn(std::move(passOn)) {}

void TWheelGuard::Guard(QWidget* area) {
  for (QWidget* control : area->findChildren<QWidget*>()) {
    if (!qobject_cast<QComboBox*>(control) && !qobject_cast<QAbstractSpinBox*>(control)) continue;
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
    // A spin box's (or an editable list's) focus and clicks go to its text field.
    for (QLineEdit* text : control->findChildren<QLineEdit*>()) text->installEventFilter(this);
  }
}

bool TWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  QWidget* control = ValueControl(watched);
  if (!control) return false;
  if (event->type() == QEvent::FocusIn) {
    // A click, Tab or a shortcut in the open dialog is the user's choice; the dialog's own focus
    // is not: its first control as it opens (which Qt announces as Tab focus before the window
    // is active) and a refused value. The window or a popup coming back changes nothing.
    switch (static_cast<QFocusEvent*>(event)->reason()) {
      case Qt::MouseFocusReason:
      case Qt::TabFocusReason:
      case Qt::BacktabFocusReason:
      case Qt::ShortcutFocusReason:
        FChosen = control->isActiveWindow() ? control : nullptr;
        break;
      case Qt::OtherFocusReason:
        if (FChosen == control) FChosen = nullptr;
        break;
      default:
        break;
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    // A click into the control that has the focus already (the first one) chooses it too.
    FChosen = control;
  } else if (event->type() == QEvent::Wheel && !(control == FChosen && control->hasFocus())) {
    if (FPassOn) FPassOn(static_cast<QWheelEvent*>(event));
    return true;
  }
  return false;
}
