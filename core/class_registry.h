#pragma once
// Circuit object classes by name: streams store an object's class name and recreate the
// object from it. Every library registers its classes from one explicit function that
// the program calls at start-up.
#include <QString>
#include <memory>
#include <typeindex>

#include "core/component.h"
#include "core/stream.h"

// A stream names a class that nobody registered (a circuit object or a front-panel element).
// The read stops there, as for any other read error.
class EClassNotFound : public EReadError {
 public:
  explicit EClassNotFound(const QString& className);
  const char* what() const noexcept override { return FMessage.c_str(); }
  QString ClassName;

 private:
  std::string FMessage;
};

using TBauteilFactory = std::unique_ptr<TBauteil> (*)();

// Registers (or replaces) the class stored under name.
void RegisterBauteilClass(const QString& name, std::type_index type, TBauteilFactory factory);

template <class T>
void RegisterBauteilClass(const QString& name) {
  RegisterBauteilClass(name, std::type_index(typeid(T)),
                       []() -> std::unique_ptr<TBauteil> { return std::make_unique<T>(); });
}

bool IsBauteilClassRegistered(const QString& name);

// A new object of the class registered under name, with Create() already run;
// nullptr for a name nobody registered.
std::unique_ptr<TBauteil> CreateBauteil(const QString& name);

// The registered name of the object's class, empty when its class is not registered.
QString BauteilClassName(const TBauteil& object);

// A new object of class T with Create() already run.
template <class T>
std::unique_ptr<T> NewObject() {
  auto object = std::make_unique<T>();
  object->Create();
  return object;
}
