#pragma once
// Runs the python helpers of the tests under Debian's own interpreter, which has the python3-*
// packages they import (another python3 may come first on PATH and lack them).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// The standard output of python3 run with arguments, input written to its standard input.
// Fails the test and returns nothing when python does not finish within timeoutMs or exits
// with an error; the failure names the script and shows its error output.
inline std::optional<QByteArray> RunPython(const QStringList& arguments,
                                           const QByteArray& input = {}, int timeoutMs = 30000) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!input.isEmpty()) python.write(input);
  python.closeWriteChannel();
  if (!python.waitForFinished(timeoutMs) || python.exitCode() != 0) {
    ADD_FAILURE() << "python script failed: " << arguments.value(0).toStdString() << "\n"
                  << python.readAllStandardError().toStdString();
    return std::nullopt;
  }
  return python.readAllStandardOutput();
}

// The "name value" lines of a script's output; other lines are passed over. Empty when the
// script failed.
inline QMap<QString, QString> NameValueLines(const std::optional<QByteArray>& output) {
  QMap<QString, QString> map;
  if (!output) return map;
  for (const QString& line : QString::fromLatin1(*output).split('\n')) {
    const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
    if (parts.size() == 2) map.insert(parts[0], parts[1]);
  }
  return map;
}
