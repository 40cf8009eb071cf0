/*
 * Maps stored file names to existing paths regardless of letter case, and adds a component's file
 * name to its hint.
 */
#include "components/services/data_paths.h"

#include <QDir>
#include <QFileInfo>

#include "core/globals.h"
#include "platform/files.h"

QString ResolveNoCase(const QString& path) {
  QString mapped = MapWindowsPath(path);
  if (QDir::isRelativePath(mapped)) mapped = ExeDir + mapped;
  const QString found = FindFileNoCase(QString(), mapped);
  if (!found.isEmpty()) return found;
  // No file was found: keep the name, but take its folder in the found case when that folder
  // exists.
  const QFileInfo info(mapped);
  const QString dir = FindFileNoCase(QString(), info.path());
  return (dir.isEmpty() ? info.path() : dir) + QLatin1Char('/') + info.fileName();
}

QString HintWithFile(const QString& hint, const QString& path) {
  const QString file = ExtractFileName(path);
  return file.isEmpty() ? hint : hint + QLatin1Char('\r') + file;
}
