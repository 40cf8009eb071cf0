/*
 * Turns Windows-style stored names into paths here and finds files whose names may differ in
 * letter case. FindFileNoCase walks the path one component at a time: it takes the exact name when
 * that exists, and otherwise the first match in any case from a sorted listing. SettingsFile and
 * FileExistsNoCase build on it.
 */
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString ExtractFileName(const QString& path) {
  qsizetype cut = -1;
  for (qsizetype i = 0; i < path.size(); ++i)
    if (path[i] == u'/' || path[i] == u'\\' || (i == 1 && path[i] == u':')) cut = i;
  return path.mid(cut + 1);
}

QString MapWindowsPath(const QString& path) {
  QString p = path;
  p.replace(u'\\', u'/');
  // "C:\a" becomes "/a", but "C:a" becomes the relative "a".
  if (p.size() >= 2 && p[1] == u':' && p[0].isLetter()) p.remove(0, 2);
  return p;
}

QString FindFileNoCase(const QString& dir, const QString& relative) {
  QString rel = MapWindowsPath(relative);
  QString current = rel.startsWith(u'/') ? QStringLiteral("/") : dir;
  // An empty dir makes a relative path resolve from the process's current folder.
  if (current.isEmpty()) current = QStringLiteral(".");
  const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    if (part == u".") continue;
    QString exact = QDir(current).filePath(part);
    // ".." is taken as given, with no check; "." components were skipped just above.
    if (part == u".." || QFileInfo::exists(exact)) {
      current = exact;
      continue;
    }
    // Sorted, so that the same name is found whichever way the folder lists its entries.
    const QStringList entries =
        QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot, QDir::Name);
    auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
      return e.compare(part, Qt::CaseInsensitive) == 0;
    });
    // One component without a match ends the search with an empty result.
    if (match == entries.end()) return QString();
    current = QDir(current).filePath(*match);
  }
  // A relative path with no components, such as "" or "/", gives an empty result even when the
  // folder exists.
  return parts.isEmpty() ? QString() : current;
}

QString SettingsFile(const QString& programDir, const QString& name) {
  const QString folderName = QStringLiteral("Settings");
  if (const QString found = FindFileNoCase(programDir, folderName + u'/' + name); !found.isEmpty())
    return found;
  QString folder = FindFileNoCase(programDir, folderName);
  // Example: with programDir "/opt/p/", an existing folder "/opt/p/settings" and no file in it
  // yet, the result is "/opt/p/settings/" followed by name.
  if (folder.isEmpty()) folder = programDir + folderName;
  return folder + u'/' + name;
}

bool FileExistsNoCase(const QString& path) {
  QString found = FindFileNoCase(QString(), path);
  // The isFile check means a folder of that name does not count.
  return !found.isEmpty() && QFileInfo(found).isFile();
}

QString ProgramDir() { return QCoreApplication::applicationDirPath() + u'/'; }
