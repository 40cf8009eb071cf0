#pragma once
// Texts of the program's boxes that the journeys of several files expect. The test programs are
// unity builds: a text defined at namespace scope in two files would clash.
#include <QString>

inline const QString kSaveQuestion = QStringLiteral("Möchten Sie die aktuelle Schaltung speichern?");
