#pragma once
// Classes by name: streams store an object's class name and recreate the object from it. One
// registry per base class (circuit objects, front-panel elements, devices); every library
// registers its classes from one explicit function that the program calls at start-up.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "core/component.h"
#include "core/stream.h"

// A stream names a class that nobody registered. The read stops there, as for any other read
// error.
class EClassNotFound : public EReadError {
 public:
  explicit EClassNotFound(const QString& className);
  const char* what() const noexcept override { return FMessage.c_str(); }
  QString ClassName;

 private:
  std::string FMessage;
};

// The classes derived from TBase, by the name the files store. Creating runs the two phases:
// the factory constructs, then Create() of the final class runs before anyone sees the object.
template <class TBase>
class TClassRegistry {
 public:
  using TFactory = std::unique_ptr<TBase> (*)();

  // Registers (or replaces) the class stored under name.
  void Register(const QString& name, std::type_index type, TFactory factory) {
    FFactories.insert(name, factory);
    FNames.insert_or_assign(type, name);
  }
  template <class T>
  void Register(const QString& name) {
    Register(name, std::type_index(typeid(T)),
             []() -> std::unique_ptr<TBase> { return std::make_unique<T>(); });
  }

  bool Contains(const QString& name) const { return FFactories.contains(name); }
  // Every registered name, sorted.
  QStringList Names() const {
    QStringList names = FFactories.keys();
    names.sort();
    return names;
  }

  // A new object of the class registered under name; throws EClassNotFound naming the class
  // for a name nobody registered.
  std::unique_ptr<TBase> Create(const QString& name) const {
    std::unique_ptr<TBase> object = TryCreate(name);
    if (!object) throw EClassNotFound(name);
    return object;
  }
  // The same, nullptr for a name nobody registered: for callers that list unknown names.
  std::unique_ptr<TBase> TryCreate(const QString& name) const {
    const auto it = FFactories.constFind(name);
    if (it == FFactories.constEnd()) return nullptr;
    std::unique_ptr<TBase> object = (*it)();
    object->Create();
    return object;
  }

  // The registered name of the object's class, empty when its class is not registered.
  QString NameOf(const TBase& object) const {
    const auto it = FNames.find(std::type_index(typeid(object)));
    return it == FNames.end() ? QString() : it->second;
  }

 private:
  QHash<QString, TFactory> FFactories;
  std::unordered_map<std::type_index, QString> FNames;
};

// Registers class T under its own name: the C++ class name is the name the files store, so it
// is written once.
#define KAL_REGISTER_CLASS(registry, T) (registry).template Register<T>(QStringLiteral(#T))

// The circuit objects.
TClassRegistry<TBauteil>& BauteilClasses();
#define KAL_REGISTER_BAUTEIL(T) KAL_REGISTER_CLASS(BauteilClasses(), T)

template <class T>
void RegisterBauteilClass(const QString& name) {
  BauteilClasses().Register<T>(name);
}
inline bool IsBauteilClassRegistered(const QString& name) {
  return BauteilClasses().Contains(name);
}
// A new object of the class registered under name, with Create() already run; nullptr for a
// name nobody registered (readers turn that into EClassNotFound).
inline std::unique_ptr<TBauteil> CreateBauteil(const QString& name) {
  return BauteilClasses().TryCreate(name);
}
// The registered name of the object's class, empty when its class is not registered.
inline QString BauteilClassName(const TBauteil& object) { return BauteilClasses().NameOf(object); }

// A new object of class T with Create() already run.
template <class T>
std::unique_ptr<T> NewObject() {
  auto object = std::make_unique<T>();
  object->Create();
  return object;
}
