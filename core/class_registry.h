#pragma once
// Classes by name: streams store an object's class name and recreate the object from it. One
// registry per base class (circuit objects, front-panel elements, devices); every library
// registers its classes from one explicit function that the program calls at start-up.
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "core/component.h"
#include "core/library_component.h"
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

// A component class whose record only TIOBauteil's own code reads and writes (TBTLibrary's
// read adds a check of the pin counts and nothing else), with none of the operations that
// code calls overridden: the record it writes holds exactly the values it read.
namespace class_registry_detail {
template <class C> C* ReaderOf(void (C::*)(TStream&, TReader&, uint8_t));
template <class C> C* WriterOf(void (C::*)(TStream&, TWriter&));
template <class C> C* CountSetterOf(void (C::*)(int32_t));
template <class C> C* TextSetterOf(void (C::*)(const QString&));
template <class C> C* TextGetterOf(QString (C::*)());
}  // namespace class_registry_detail

template <class TBase, class T>
constexpr bool KeepsRecordAsRead() {
  if constexpr (!std::is_same_v<TBase, TBauteil> || !std::is_base_of_v<TIOBauteil, T>) {
    return false;
  } else {
    using namespace class_registry_detail;
    using TReadBy = decltype(ReaderOf(&T::ReadData));
    return (std::is_same_v<TReadBy, TIOBauteil*> || std::is_same_v<TReadBy, TBTLibrary*>) &&
           std::is_same_v<decltype(WriterOf(&T::WriteData)), TIOBauteil*> &&
           std::is_same_v<decltype(CountSetterOf(&T::SetInputCount)), TIOBauteil*> &&
           std::is_same_v<decltype(CountSetterOf(&T::SetOutputCount)), TIOBauteil*> &&
           std::is_same_v<decltype(TextSetterOf(&T::SetUserText)), TIOBauteil*> &&
           std::is_same_v<decltype(TextGetterOf(&T::GetUserText)), TIOBauteil*>;
  }
}

// The classes derived from TBase, by the name the files store. Creating runs the two phases:
// the factory constructs, then Create() of the final class runs before anyone sees the object.
template <class TBase>
class TClassRegistry {
 public:
  using TFactory = std::unique_ptr<TBase> (*)();
  // What a name finds.
  struct TClassEntry {
    TFactory Factory = nullptr;
    // The name is the one the class's objects store; another name may find the class too.
    bool StoredName = false;
    // KeepsRecordAsRead holds for the class.
    bool RecordAsRead = false;
  };

  // Registers (or replaces) the class stored under name.
  void Register(const QString& name, std::type_index type, TFactory factory,
                bool recordAsRead = false) {
    if (const auto old = FNames.find(type); old != FNames.end())
      if (const auto entry = FEntries.find(old->second); entry != FEntries.end())
        entry->StoredName = false;
    FEntries.insert(name, TClassEntry{factory, true, recordAsRead});
    FNames.insert_or_assign(type, name);
  }
  template <class T>
  void Register(const QString& name) {
    Register(name, std::type_index(typeid(T)),
             []() -> std::unique_ptr<TBase> { return std::make_unique<T>(); },
             KeepsRecordAsRead<TBase, T>());
  }

  bool Contains(const QString& name) const { return FEntries.contains(name); }
  // Every registered name, sorted.
  QStringList Names() const {
    QStringList names = FEntries.keys();
    names.sort();
    return names;
  }
  // The entry of a name, nullptr for a name nobody registered.
  const TClassEntry* Find(const QString& name) const {
    const auto it = FEntries.constFind(name);
    return it == FEntries.constEnd() ? nullptr : &*it;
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
    const TClassEntry* entry = Find(name);
    return entry ? Create(*entry) : nullptr;
  }
  static std::unique_ptr<TBase> Create(const TClassEntry& entry) {
    std::unique_ptr<TBase> object = entry.Factory();
    object->Create();
    return object;
  }

  // The registered name of the object's class, empty when its class is not registered.
  QString NameOf(const TBase& object) const {
    const auto it = FNames.find(std::type_index(typeid(object)));
    return it == FNames.end() ? QString() : it->second;
  }

 private:
  QHash<QString, TClassEntry> FEntries;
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
