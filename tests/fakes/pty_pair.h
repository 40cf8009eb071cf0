#pragma once
// A pair of connected pseudo-terminals made by socat: what one end writes the other reads,
// like two COM ports joined by a null-modem cable. Path(0) and Path(1) are the two ends
// (symbolic links in a temporary folder). Ptys carry no modem lines and no break.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class TPtyPair {
 public:
  TPtyPair() {
    const QString a = FDir.filePath(QStringLiteral("ttyA"));
    const QString b = FDir.filePath(QStringLiteral("ttyB"));
    FProcess.start(QStringLiteral("socat"),
                   {QStringLiteral("pty,raw,echo=0,link=") + a,
                    QStringLiteral("pty,raw,echo=0,link=") + b});
    if (!FProcess.waitForStarted(5000)) {
      ADD_FAILURE() << "socat did not start";
      return;
    }
    for (int i = 0; i < 500 && !(QFileInfo::exists(a) && QFileInfo::exists(b)); ++i)
      QThread::msleep(10);
    FPaths[0] = QFileInfo(a).canonicalFilePath();
    FPaths[1] = QFileInfo(b).canonicalFilePath();
    EXPECT_FALSE(FPaths[0].isEmpty() || FPaths[1].isEmpty()) << "socat made no ptys";
  }
  ~TPtyPair() {
    FProcess.terminate();
    if (!FProcess.waitForFinished(3000)) {
      FProcess.kill();
      FProcess.waitForFinished(3000);
    }
  }
  TPtyPair(const TPtyPair&) = delete;
  TPtyPair& operator=(const TPtyPair&) = delete;

  // The real device path of end i (the kernel's /dev/pts/n).
  QString Path(int i) const { return FPaths[i]; }

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
  QString FPaths[2];
};
