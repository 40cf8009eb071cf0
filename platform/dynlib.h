#pragma once
// Loading vendor and user libraries by the names the stored projects and drivers give them.
// A Windows-style name such as "K8055D.dll" is tried as given, then as "libK8055D.so" and
// "K8055D.so"; each form first in the program folder, then through the loader's search path.
// The current folder is never searched.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

class TDynLib {
 public:
  TDynLib() = default;
  ~TDynLib();
  TDynLib(const TDynLib&) = delete;
  TDynLib& operator=(const TDynLib&) = delete;

  // Unloads a library still held, then tries every candidate, first in programDir (with a
  // trailing "/"; the executable's folder when empty), then through the loader's path unless
  // searchPath is false; true when one loaded.
  bool Load(const QString& name, const QString& programDir = QString(), bool searchPath = true);
  void Unload();
  bool Loaded() const { return FHandle != nullptr; }
  // The address of an exported name; nullptr when unloaded or not exported.
  void* Symbol(const char* name) const;
  // The file that was loaded (as passed to the loader); empty when none.
  QString LoadedPath() const { return FPath; }
  // The loader's text for the last failure.
  QString LastError() const { return FError; }

  // The file names tried for name, in order.
  static QStringList CandidateNames(const QString& name);


 private:
  void* FHandle = nullptr;
  QString FPath;
  QString FError;
};

// One entry point of a vendor library: the names it may be exported under, the first exported
// one wins (a maker's newer spelling before its older one), and the driver's typed pointer
// that receives it.
struct TVendorEntry {
  template <class F>
  TVendorEntry(const char* name, F** target) : TVendorEntry({name}, target) {}
  template <class F>
  TVendorEntry(std::initializer_list<const char*> names, F** target)
      : Names(names), Target(target), Assign([](void* t, void* symbol) {
          *static_cast<F**>(t) = reinterpret_cast<F*>(symbol);
        }) {}

  std::vector<const char*> Names;
  void* Target;
  void (*Assign)(void* target, void* symbol);
};

// A handle that a vendor library hands out: as wide as a pointer, so that a 64-bit library whose
// handles are pointers keeps them whole. Handles live only in memory; no file stores one.
using TVendorHandle = intptr_t;

// A vendor library as its driver binds it, kept as module-wide state beside the device class
// and used on the main thread: the library handle, the loaded flag and the driver's entry
// pointers, bound by name in table order. A library that does not load, or that lacks one of
// the entries (every entry is one the driver calls), is released again with every entry null,
// so nothing is called through a null pointer while Loaded() holds, and the next Load() tries
// anew. Loaders show no message.
class TVendorLibrary {
 public:
  // Where the file is looked for: by its plain name (the program folder, then the loader's
  // path, as the maker's installer leaves it), or in the program folder only.
  enum class TPlace { PlainName, ProgramFolder };

  TVendorLibrary(QString fileName, std::initializer_list<TVendorEntry> entries,
                 TPlace place = TPlace::PlainName);
  ~TVendorLibrary() { Unload(); }

  // True when loaded; otherwise loads and binds.
  bool Load();
  bool Loaded() const { return FLoaded; }
  // Releases the library and empties every entry.
  void Unload();

  // The folder that counts as the program folder (with a trailing "/"); the executable's when
  // empty. Tests point it at their fakes.
  static inline QString ProgramFolder;
  // Counts the loads that failed, so that a device's start can tell whether it got its library.
  static inline uint32_t FailedLoads = 0;

 private:
  QString FFileName;
  TPlace FPlace;
  std::vector<TVendorEntry> FEntries;
  TDynLib FLib;
  bool FLoaded = false;
};

// The unloaders of the vendor libraries that are freed when the main window is destroyed;
// every other library stays loaded until the process ends. A driver registers its unloader
// with its classes; registering one again changes nothing.
void RegisterLibraryUnloader(void (*unload)());
// Runs every registered unloader once, in registration order, and forgets them.
void RunLibraryUnloaders();
