#pragma once
// A meter's COM port on a socat pty pair: COM3 of the program is one end, the test speaks as
// the meter on the other. The manual clock is installed first, so the meters' timers fire
// only as the test advances it; received-data events still come from the port's thread and
// are handed over by the event loop (Pump). The program's end counts what the meter reads, so
// that a test can wait for the bytes it sent (Consumed, Delivered).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/serial_line.h"
#include "tests/fakes/pty_pair.h"
#include "tests/support/temp_exe_dir.h"

class TMeterLine {
 public:
  TMeterLine() {
    SerialLineFactory = [this](const QString& path) -> std::unique_ptr<TSerialLine> {
      if (path != Pair.Path(0)) return nullptr;
      return std::make_unique<TCountingLine>(FEnd);
    };
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), Pair.Path(0));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Peer.Open(Pair.Path(1)), 0);
    Peer.Apply({});
  }

  ~TMeterLine() { SerialLineFactory = nullptr; }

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
  // Writes all of bytes, waiting while the pty is full.
  void Send(const QByteArray& bytes) {
    FLastStart = FSent;
    qsizetype done = 0;
    Pump([&] {
      const int32_t n = Peer.Write(bytes.constData() + done, int32_t(bytes.size() - done));
      if (n > 0) done += n;
      return done == bytes.size() || n < 0;
    });
    FSent += done;
    EXPECT_EQ(done, bytes.size()) << "bytes the pty took";
  }
  // The pty hands bytes over late on a loaded machine, so these wait for the bytes rather than
  // a fixed time; false when they did not come. Consumed: the meter has read every byte sent.
  // Delivered: every byte sent has reached the program's end, read or waiting there, for
  // meters that read only at a timer or a limited amount at a time. ReadFromLast: the meter
  // has read from the last bytes sent, for more bytes than the pty holds at once.
  bool Consumed() const { return Pump([this] { return FEnd->Taken >= FSent; }); }
  bool ReadFromLast() const { return Pump([this] { return FEnd->Taken > FLastStart; }); }
  bool Delivered() const {
    return Pump([this] {
      const int32_t waiting = FEnd->Line ? FEnd->Line->InQueue() : 0;
      return FEnd->Taken + std::max(0, waiting) >= FSent;
    });
  }
  // What the meter side sent since the last call.
  QByteArray Received(int settleMs = 80) {
    Settle(settleMs);
    QByteArray got;
    char buf[512];
    for (int32_t n; (n = Peer.Read(buf, sizeof buf)) > 0;) got.append(buf, n);
    return got;
  }
  void Advance(int64_t ms) { Clock.Advance(ms); }

  // The program's end of the pair: the bytes it has read, and the line while it is open.
  // Shared: a port object may keep its line after the test's line is gone.
  struct TProgramEnd {
    std::atomic<int64_t> Taken{0};
    TSerialLine* Line = nullptr;
  };
  class TCountingLine : public TTermiosLine {
   public:
    explicit TCountingLine(std::shared_ptr<TProgramEnd> end) : FEnd(std::move(end)) {
      FEnd->Line = this;
    }
    ~TCountingLine() override { FEnd->Line = nullptr; }
    int32_t Read(char* data, int32_t count) override {
      const int32_t n = TTermiosLine::Read(data, count);
      if (n > 0) FEnd->Taken += n;
      return n;
    }

   private:
    std::shared_ptr<TProgramEnd> FEnd;
  };

  std::shared_ptr<TProgramEnd> FEnd = std::make_shared<TProgramEnd>();
  int64_t FSent = 0;       // bytes the test has sent
  int64_t FLastStart = 0;  // FSent before the last Send
  TManualClock Clock;
  TManualClockGuard Guard{Clock};
  TTempExeDir Exe;
  TPtyPair Pair;
  TTermiosLine Peer;
};
