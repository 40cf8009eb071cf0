#pragma once
// Drives modal dialogs from inside their own event loops: WhenModal waits until a modal window
// of the wanted class is on top, then acts on it as the user would.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

// Polls every few milliseconds (at most about two seconds) for the top modal widget being a T
// other than `notThis`, then calls act(dialog) once. Returns a flag that turns true once act
// ran, so that a test can tell a dialog that never appeared.
template <class T>
std::shared_ptr<bool> WhenModal(std::function<void(T*)> act, QWidget* notThis = nullptr) {
  auto done = std::make_shared<bool>(false);
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, notThis, done, tries, poll] {
    QWidget* top = QApplication::activeModalWidget();
    auto* dialog = dynamic_cast<T*>(top);
    if (dialog && top != notThis && dialog->isVisible()) {
      *done = true;
      act(dialog);
      *poll = nullptr;  // breaks the self-reference
      return;
    }
    if (++*tries > 400) {
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
  return done;
}
