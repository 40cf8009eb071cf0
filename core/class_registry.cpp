#include "core/class_registry.h"

#include "core/globals.h"

TClassRegistry<TBauteil>& BauteilClasses() {
  // Function-local so that registration never depends on the order of static initialisation.
  static TClassRegistry<TBauteil> registry;
  return registry;
}

EClassNotFound::EClassNotFound(const QString& className) : ClassName(className) {
  FMessage = Lang3("Klasse %1 nicht gefunden", "Class %1 not found", "Classe %1 introuvable")
                 .arg(className)
                 .toStdString();
}
