#include "core/pins.h"

#include <mutex>
#include <unordered_set>
#include <QHashFunctions>

const QString TBauteilPin::EmptyName;

void TBauteilPin::SetName(const QString& name) {
  // Never destroyed: pins of static lists may be renamed or read after it would have been.
  static auto* names = new std::unordered_set<QString>;
  static std::mutex lock;
  const QString cut = name.left(MaxNameLength);
  {
    std::lock_guard<std::mutex> guard(lock);
    FCold->Name = &*names->insert(cut).first;
  }
  FIsTextPin = FCold->Name->startsWith(QLatin1Char('$'));
}
