/*
 * Maps class identifiers to factories: an empty factory erases the entry, and creation returns
 * nullptr for an unknown class or a factory throwing std::exception.
 */
#include "platform/automation.h"

#include <map>

namespace {

// Built on first call, whatever order static initializers run in.
std::map<QUuid, TAutomationFactory>& Classes() {
  static std::map<QUuid, TAutomationFactory> classes;
  return classes;
}

}  // namespace

void RegisterAutomationClass(const QUuid& classId, TAutomationFactory factory) {
  if (factory)
    Classes()[classId] = std::move(factory);
  else
    Classes().erase(classId);
}

std::unique_ptr<IAutomationObject> CreateAutomationObject(const QUuid& classId) {
  const auto it = Classes().find(classId);
  if (it == Classes().end()) return nullptr;
  try {
    return it->second();
  } catch (const std::exception&) {
    return nullptr;
  }
}
