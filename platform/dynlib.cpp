/*
 * Wraps dlopen, dlsym and dlclose for one library handle at a time. TDynLib::Load releases any
 * earlier handle, tries each candidate path, keeps the first that opens and records the loader's
 * last error text. TVendorLibrary loads once and fills every entry from its list of names. If any
 * entry is missing, it unloads and nulls them all. Unloaders are kept in a process-wide list
 * without duplicates and are run once, in one pass.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <algorithm>

#include "platform/files.h"

TDynLib::~TDynLib() { Unload(); }

// Example: "C:\drv\K8055D.DLL" gives the file "K8055D.DLL" and, with the ".dll" removed in any
// case, the stem "K8055D". The list is then "K8055D.DLL", "libK8055D.so", "K8055D.so".
QStringList TDynLib::CandidateNames(const QString& name) {
  const QString file = ExtractFileName(name);
  QString stem = file;
  if (stem.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) stem.chop(4);
  QStringList names{file};
  for (const QString& n : {QStringLiteral("lib") + stem + QStringLiteral(".so"),
                           stem + QStringLiteral(".so")})
    if (!names.contains(n)) names << n;
  return names;
}

bool TDynLib::Load(const QString& name, const QString& programDir, bool searchPath) {
  Unload();
  FError.clear();
  // A name that ends in a separator has no file part; false comes back without any try and with
  // LastError empty.
  if (ExtractFileName(name).isEmpty()) return false;
  QStringList tries;
  const QString dir = programDir.isEmpty() ? ProgramDir() : programDir;
  for (const QString& n : CandidateNames(name)) tries << dir + n;
  // A bare name (no "/") makes the loader search its own path only.
  if (searchPath) tries << CandidateNames(name);
  for (const QString& path : tries) {
    // A missing file with a folder part is skipped without calling the loader, so it leaves no
    // error text. Bare names always go to dlopen, which searches its own path.
    if (path.contains(QLatin1Char('/')) && !QFileInfo::exists(path)) continue;
    // RTLD_NOW resolves every symbol at load, so a library with unmet dependencies fails here and
    // not at its first call. RTLD_LOCAL keeps its symbols out of later lookups in other libraries.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      FHandle = handle;
      FPath = path;
      return true;
    }
    if (const char* e = dlerror()) FError = QString::fromLocal8Bit(e);
  }
  // Every try was skipped as a missing file, so the requested name serves as the error text.
  if (FError.isEmpty()) FError = name;
  return false;
}

void TDynLib::Unload() {
  if (FHandle) dlclose(FHandle);
  FHandle = nullptr;
  FPath.clear();
}

void* TDynLib::Symbol(const char* name) const {
  return FHandle ? dlsym(FHandle, name) : nullptr;
}

TVendorLibrary::TVendorLibrary(QString fileName, std::initializer_list<TVendorEntry> entries,
                               TPlace place)
    : FFileName(std::move(fileName)), FPlace(place), FEntries(entries) {}

bool TVendorLibrary::Load() {
  // A loaded library is neither loaded again nor counted again.
  if (FLoaded) return true;
  if (!FLib.Load(FFileName, ProgramFolder, FPlace == TPlace::PlainName)) {
    ++FailedLoads;
    return false;
  }
  for (const TVendorEntry& entry : FEntries) {
    void* symbol = nullptr;
    for (const char* name : entry.Names)
      if ((symbol = FLib.Symbol(name))) break;
    if (!symbol) {
      // Unload nulls every entry, including those this loop has already bound.
      Unload();
      ++FailedLoads;
      return false;
    }
    entry.Assign(entry.Target, symbol);
  }
  FLoaded = true;
  return true;
}

void TVendorLibrary::Unload() {
  for (const TVendorEntry& entry : FEntries) entry.Assign(entry.Target, nullptr);
  FLib.Unload();
  FLoaded = false;
}

namespace {
std::vector<void (*)()>& Unloaders() {
  static std::vector<void (*)()> unloaders;
  return unloaders;
}
}  // namespace

void RegisterLibraryUnloader(void (*unload)()) {
  auto& list = Unloaders();
  if (std::find(list.begin(), list.end(), unload) == list.end()) list.push_back(unload);
}

void RunLibraryUnloaders() {
  // The list is moved out and cleared before any unloader runs. An unloader that registers during
  // the pass lands in the fresh list, so it is not run now but kept for the next call.
  const std::vector<void (*)()> list = std::move(Unloaders());
  Unloaders().clear();
  for (auto unload : list) unload();
}
