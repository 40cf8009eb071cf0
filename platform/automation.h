#pragma once
// Makers' automation objects (the controls their Windows software installs) as the program
// creates and calls them. Linux has no such objects: a class identifier creates an object only
// when something registered a factory for it, which the shipped program never does, so every
// device behind a control finds none and stays idle. Tests register fakes under the makers'
// class identifiers.
//
// Each control has one C++ interface (automation_controls.h); a member that fails raises
// EAutomationError, which the device catches at its boundary.
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <stdexcept>

class EAutomationError : public std::runtime_error {
 public:
  explicit EAutomationError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The root of every control interface.
class IAutomationObject {
 public:
  virtual ~IAutomationObject() = default;
};

using TAutomationFactory = std::function<std::unique_ptr<IAutomationObject>()>;

// Replaces the factory of that class; an empty factory removes it.
void RegisterAutomationClass(const QUuid& classId, TAutomationFactory factory);

// A new object of the class seen through interface I; nullptr when the class is not
// registered, its factory raises, or the object lacks I. Creation fails silently: each device
// decides what its user is told.
std::unique_ptr<IAutomationObject> CreateAutomationObject(const QUuid& classId);
template <class I>
std::unique_ptr<I> CreateAutomationObject(const QUuid& classId) {
  std::unique_ptr<IAutomationObject> object = CreateAutomationObject(classId);
  if (auto* typed = dynamic_cast<I*>(object.get())) {
    object.release();
    return std::unique_ptr<I>(typed);
  }
  return nullptr;
}

// Runs one or more member calls of a control; false when one raised. Devices call their
// controls through it, so a failing control never ends the run.
template <class F>
bool AutomationCall(F&& call) {
  try {
    call();
    return true;
  } catch (const EAutomationError&) {
    return false;
  }
}
