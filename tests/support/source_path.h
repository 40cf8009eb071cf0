#pragma once
// Files of the source tree (scripts, tables, fixtures) that tests read, found from the tree's
// root that the build passes in, whatever folder the test runs in.
#include <QString>

inline QString SourcePath(const QString& relative) {
  return QStringLiteral(KAL_SOURCE_DIR "/") + relative;
}
