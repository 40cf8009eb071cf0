#pragma once
// A device simulated on a pseudo-terminal by tests/fakes/serial_sim/serial_sim.py: Path() is the
// end the program opens (map a COM number to it with MapCom), the simulator answers and sends as
// the device does, Log() is every byte the program sent it. The model is "table:model" from a
// model table beside the script, or a bare meter name (meters.py).
//
//   TSerialSim scale("sartorius", {12.5});
//   scale.MapCom(programFolder, 3);
//   ... the program opens COM3 ...
//   EXPECT_TRUE(scale.Log().endsWith("\x1bP\r\n"));
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <initializer_list>

#include "platform/ini_file.h"

class TSerialSim {
 public:
  TSerialSim(const QString& model, std::initializer_list<double> values) {
    QStringList args{QStringLiteral(KAL_SOURCE_DIR "/tests/fakes/serial_sim/serial_sim.py"), model,
                     QStringLiteral("--log"), LogPath(), QStringLiteral("--values")};
    for (double v : values) args << QString::number(v);
    // Debian's own interpreter, whatever python3 comes first on PATH.
    FProcess.start(QStringLiteral("/usr/bin/python3"), args);
    if (!FProcess.waitForStarted(5000)) {
      ADD_FAILURE() << "the simulator did not start";
      return;
    }
    for (int i = 0; i < 100 && !FProcess.canReadLine(); ++i) FProcess.waitForReadyRead(100);
    const QString ready = QString::fromUtf8(FProcess.readLine()).trimmed();
    if (!ready.startsWith(QStringLiteral("READY ")))
      ADD_FAILURE() << "the simulator said " << ready.toStdString()
                    << FProcess.readAllStandardError().toStdString();
    FPath = ready.mid(6);
  }
  ~TSerialSim() {
    Command(QStringLiteral("quit"));
    if (!FProcess.waitForFinished(3000)) {
      FProcess.kill();
      FProcess.waitForFinished(3000);
    }
  }
  TSerialSim(const TSerialSim&) = delete;
  TSerialSim& operator=(const TSerialSim&) = delete;

  QString Path() const { return FPath; }
  // Makes COM n of the program in folder the simulator's line (or another device path).
  void MapCom(const QString& folder, int n, const QString& path = QString()) const {
    QDir(folder).mkpath(QStringLiteral("Settings"));
    TIniFile ini(QDir(folder).filePath(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n),
                    path.isEmpty() ? FPath : path);
    EXPECT_TRUE(ini.UpdateFile());
  }
  // "values 1 2", "set KEY VALUE", "silent", "talk", "raw 0241".
  void Command(const QString& line) {
    FProcess.write((line + QLatin1Char('\n')).toUtf8());
    FProcess.waitForBytesWritten(1000);
  }
  QByteArray Log() const {
    QFile f(LogPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private:
  QString LogPath() const { return FDir.filePath(QStringLiteral("bytes.log")); }
  QTemporaryDir FDir;
  QProcess FProcess;
  QString FPath;
};
