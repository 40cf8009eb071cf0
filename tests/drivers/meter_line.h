#pragma once
// A meter's COM port on a socat pty pair: COM3 of the program is one end, the test speaks as
// the meter on the other. The manual clock is installed first, so the meters' timers fire
// only as the test advances it; received-data events still come from the port's thread and
// are handed over by the event loop (Pump).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/serial_line.h"
#include "tests/fakes/pty_pair.h"
#include "tests/support/temp_exe_dir.h"

class TMeterLine {
 public:
  TMeterLine() {
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), Pair.Path(0));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Peer.Open(Pair.Path(1)), 0);
    Peer.Apply({});
  }

  // Runs the event loop until done() or about a second has passed; done()'s last answer.
  static bool Pump(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
      if (t.elapsed() > 1500) return false;
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return true;
  }
  // Lets events of bytes already sent arrive.
  static void Settle(int ms = 60) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
  }
  void Send(const QByteArray& bytes) { Peer.Write(bytes.constData(), int32_t(bytes.size())); }
  // What the meter side sent since the last call.
  QByteArray Received(int settleMs = 80) {
    Settle(settleMs);
    QByteArray got;
    char buf[512];
    for (int32_t n; (n = Peer.Read(buf, sizeof buf)) > 0;) got.append(buf, n);
    return got;
  }
  void Advance(int64_t ms) { Clock.Advance(ms); }

  TManualClock Clock;
  TManualClockGuard Guard{Clock};
  TTempExeDir Exe;
  TPtyPair Pair;
  TTermiosLine Peer;
};
