#pragma once
// The rule by which a dialog's lists and spin boxes take the mouse wheel: only the one the user
// chose (by a click, Tab or a shortcut in the open dialog), while it has the focus. The wheel
// itself does not focus them, nor does the dialog's own focus count (its first control as it
// opens, a refused value): the wheel over any other goes to `passOn` (a scroll box scrolls, a
// plain dialog does nothing) and changes no value it passes.
#include <QObject>
#include <QPointer>
#include <functional>

class QWheelEvent;
class QWidget;

class TWheelGuard : public QObject {
 public:
  explicit TWheelGuard(QObject* parent, std::function<void(QWheelEvent*)> passOn = {});

  // Puts every list and spin box inside `area` under the rule.
  void Guard(QWidget* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(QWheelEvent*)> FPassOn;
  QPointer<QWidget> FChosen;  // the control the user chose last
};
