#pragma once
// The e-mail tests' peers: a loopback SMTP server from Debian's python3-aiosmtpd, and a fresh
// user configuration folder (where the mail password file goes).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "tests/support/source_path.h"

// A loopback SMTP server (tests/components/services/smtp_peer.py) writing what it receives as
// JSON.
class TSmtpPeer {
 public:
  explicit TSmtpPeer(const QStringList& options = {}) {
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{SourcePath(QStringLiteral("tests/components/services/smtp_peer.py")),
                               FDir.path()} +
                       options);
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (Port == 0 && timer.elapsed() < 20000 && FProcess.state() != QProcess::NotRunning) {
      FProcess.waitForReadyRead(200);
      output += FProcess.readAllStandardOutput();
      const qsizetype at = output.indexOf("port ");
      const qsizetype end = output.indexOf('\n', at);
      if (at >= 0 && end > at) Port = output.mid(at + 5, end - at - 5).trimmed().toInt();
    }
    EXPECT_NE(Port, 0) << "the SMTP peer did not start: " << output.toStdString()
                       << FProcess.readAllStandardError().toStdString();
  }
  ~TSmtpPeer() {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }

  // The messages received so far, in order.
  std::vector<QJsonObject> Messages() const {
    std::vector<QJsonObject> out;
    for (int n = 1;; ++n) {
      QFile f(FDir.filePath(QString::number(n) + QStringLiteral(".json")));
      if (!f.open(QIODevice::ReadOnly)) break;
      out.push_back(QJsonDocument::fromJson(f.readAll()).object());
    }
    return out;
  }

  int Port = 0;

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
};

// The user's configuration folder (where the password file goes) is a fresh one per test.
class TUserConfig {
 public:
  TUserConfig() : FSaved(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
  }
  ~TUserConfig() {
    if (FSaved.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", FSaved);
  }

 private:
  QTemporaryDir FDir;
  QByteArray FSaved;
};

