#include "core/class_registry.h"

#include <QHash>
#include <unordered_map>

#include "core/globals.h"

namespace {

// Function-local so that registration never depends on the order of static initialisation.
QHash<QString, TBauteilFactory>& Factories() {
  static QHash<QString, TBauteilFactory> factories;
  return factories;
}

std::unordered_map<std::type_index, QString>& Names() {
  static std::unordered_map<std::type_index, QString> names;
  return names;
}

}  // namespace

void RegisterBauteilClass(const QString& name, std::type_index type, TBauteilFactory factory) {
  Factories().insert(name, factory);
  Names().insert_or_assign(type, name);
}

bool IsBauteilClassRegistered(const QString& name) { return Factories().contains(name); }

std::unique_ptr<TBauteil> CreateBauteil(const QString& name) {
  const auto it = Factories().constFind(name);
  if (it == Factories().constEnd()) return nullptr;
  std::unique_ptr<TBauteil> object = (*it)();
  object->Create();
  return object;
}

QString BauteilClassName(const TBauteil& object) {
  const auto it = Names().find(std::type_index(typeid(object)));
  return it == Names().end() ? QString() : it->second;
}

EClassNotFound::EClassNotFound(const QString& className) : ClassName(className) {
  FMessage = Lang3("Klasse %1 nicht gefunden", "Class %1 not found", "Classe %1 introuvable")
                 .arg(className)
                 .toStdString();
}
