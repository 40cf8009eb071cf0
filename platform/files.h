#pragma once
// File names as stored projects and settings give them: Windows separators and drive letters,
// and any letter case for the program's own files.
#include <QString>

// The part after the last "/", "\" or drive "X:".
QString ExtractFileName(const QString& path);
// "\" becomes "/"; a leading drive "X:" is dropped, so "C:\a\b" becomes "/a/b".
QString MapWindowsPath(const QString& path);
// The existing path whose components match `relative` (Windows form allowed) in any letter case,
// below `dir` (or from the root when `relative` is absolute); an exact match is preferred.
// Empty when nothing matches.
QString FindFileNoCase(const QString& dir, const QString& relative);
// The file `name` of the settings folder below programDir (with a trailing "/"), both found in
// any letter case, as on the system the settings folders come from; the exact spelling wins
// when several exist. A file not there yet keeps the given spelling, so a write creates it.
QString SettingsFile(const QString& programDir, const QString& name);
// A file (not a folder) exists under that name in some letter case.
bool FileExistsNoCase(const QString& path);
// The folder of the executable, with a trailing "/".
QString ProgramDir();
