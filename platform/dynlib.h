#pragma once
// Loading vendor and user libraries by the names the stored projects and drivers give them.
// A Windows-style name such as "K8055D.dll" is tried as given, then as "libK8055D.so" and
// "K8055D.so"; each form first in the program folder, then through the loader's search path.
// The current folder is never searched.
#include <QString>
#include <QStringList>

class TDynLib {
 public:
  TDynLib() = default;
  ~TDynLib();
  TDynLib(const TDynLib&) = delete;
  TDynLib& operator=(const TDynLib&) = delete;

  // Unloads a library still held, then tries every candidate, first in programDir (with a
  // trailing "/"; the executable's folder when empty); true when one loaded.
  bool Load(const QString& name, const QString& programDir = QString());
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
