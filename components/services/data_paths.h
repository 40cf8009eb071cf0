#pragma once
// File names of the service components: stored names may use Windows separators and any letter
// case for the program's own folders.
#include <QString>

// An existing path in any letter case ("Data" and "DATA" are one folder), else the path with
// its existing folder in any case, else the path as given. A relative name is taken from the
// program folder, never from the working folder the program happened to start in.
QString ResolveNoCase(const QString& path);

// hint, then on a new line the name of the file a component names, when it names one.
QString HintWithFile(const QString& hint, const QString& path);
