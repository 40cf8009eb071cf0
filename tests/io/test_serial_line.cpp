// Serial lines: COM names to device paths, raw transfers and exclusive opening over socat pty
// pairs, and the simulated line for modem lines and break.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <thread>

#include "platform/clock.h"
#include "platform/serial_line.h"
#include "tests/fakes/pty_pair.h"
#include "tests/io/io_fixtures.h"

TEST(SerialLine, ComNamesMapThroughTheSettingsTable) {
  QTemporaryDir dir;
  const QString program = dir.path() + QLatin1Char('/');
  EXPECT_EQ(SerialDevicePath(QStringLiteral("COM1"), program), QStringLiteral("/dev/ttyS0"));
  EXPECT_EQ(SerialDevicePath(QStringLiteral("com12"), program), QStringLiteral("/dev/ttyS11"));
  EXPECT_EQ(SerialDevicePath(QStringLiteral("\\\\.\\COM10"), program),
            QStringLiteral("/dev/ttyS9"));
  EXPECT_EQ(SerialDevicePath(QStringLiteral("/dev/ttyUSB0"), program),
            QStringLiteral("/dev/ttyUSB0"));
  for (const char* bad : {"COM0", "NoPort", "COM", "LPT1", ""})
    EXPECT_TRUE(SerialDevicePath(QString::fromLatin1(bad), program).isEmpty()) << bad;
  QDir(dir.path()).mkdir(QStringLiteral("Settings"));
  QFile ini(dir.filePath(QStringLiteral("Settings/SerialPorts.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Ports]\r\nCOM3=/dev/ttyUSB1\r\n");
  ini.close();
  EXPECT_EQ(SerialDevicePath(QStringLiteral("COM3"), program), QStringLiteral("/dev/ttyUSB1"));
  EXPECT_EQ(SerialDevicePath(QStringLiteral("COM4"), program), QStringLiteral("/dev/ttyS3"));
}

TEST(SerialLine, RawBytesBothWaysOverAPtyPair) {
  TPtyPair pair;
  TTermiosLine a, b;
  ASSERT_EQ(a.Open(pair.Path(0)), 0);
  ASSERT_EQ(b.Open(pair.Path(1)), 0);
  TLineSettings s;
  s.BaudRate = 12345;  // not a standard rate
  s.Parity = TLineParity::Mark;
  s.StopBits = TLineStopBits::OneHalf;
  ASSERT_EQ(a.Apply(s), 0);
  ASSERT_EQ(b.Apply(TLineSettings{}), 0);
  // Bytes a cooked line would change: CR, LF, ^C, ^S, DEL and 0xFF.
  const QByteArray bytes("\x81\r\n\x03\x13\x7F\xFF\x00", 8);
  EXPECT_EQ(a.Write(bytes.constData(), int32_t(bytes.size())), bytes.size());
  EXPECT_TRUE(b.WaitReadable(2000));
  EXPECT_EQ(ReadFor(b, int(bytes.size())), bytes);
  EXPECT_EQ(b.Write("ok", 2), 2);
  for (int i = 0; i < 200 && a.InQueue() < 2; ++i) QThread::msleep(5);
  EXPECT_EQ(a.InQueue(), 2);
  EXPECT_EQ(a.OutQueue(), 0);
  char buf[10];
  EXPECT_EQ(a.Read(buf, 10), 2);
  EXPECT_EQ(a.Read(buf, 10), 0);  // nothing waiting: at once
}

TEST(SerialLine, SettingsALineCannotTakeAreRefused) {
  TPtyPair pair;
  TTermiosLine a;
  ASSERT_EQ(a.Open(pair.Path(0)), 0);
  TLineSettings s;
  s.DataBits = 4;
  EXPECT_EQ(a.Apply(s), EINVAL);
  s.DataBits = 5;
  EXPECT_EQ(a.Apply(s), 0);
  TTermiosLine closed;
  EXPECT_EQ(closed.Apply(s), EBADF);
  EXPECT_EQ(closed.InQueue(), -1);
  EXPECT_EQ(closed.Write("x", 1), 0);
}

TEST(SerialLine, ASecondOpenOfOneDeviceIsRefusedInsideTheProcess) {
  TPtyPair pair;
  TTermiosLine first, second;
  ASSERT_EQ(first.Open(pair.Path(0)), 0);
  // Refused by the layer itself, so also for root, whom the kernel's exclusive flag lets in.
  EXPECT_EQ(second.Open(pair.Path(0)), EBUSY);
  EXPECT_FALSE(second.IsOpen());
  TSimulatedLine sim;
  EXPECT_EQ(sim.Open(pair.Path(0)), EBUSY);
  first.Close();
  EXPECT_EQ(second.Open(pair.Path(0)), 0);
  EXPECT_EQ(TTermiosLine().Open(QStringLiteral("/nonexistent/tty")), ENOENT);
}

namespace {
// Two lines opened on the ends of a pty pair, with the default settings.
struct TLinkedLines {
  TLinkedLines() {
    EXPECT_EQ(A.Open(Pair.Path(0)), 0);
    EXPECT_EQ(B.Open(Pair.Path(1)), 0);
    A.Apply({});
    B.Apply({});
  }
  TPtyPair Pair;
  TTermiosLine A, B;
};
}  // namespace

TEST(SerialLine, WaitReadableEndsOnDataOrInterrupt) {
  TLinkedLines lines;
  TTermiosLine& a = lines.A;
  TTermiosLine& b = lines.B;
  EXPECT_FALSE(a.WaitReadable(20));
  std::thread waker([&] {
    QThread::msleep(50);
    a.Interrupt();
  });
  EXPECT_FALSE(a.WaitReadable(10000));
  waker.join();
  b.Write("z", 1);
  EXPECT_TRUE(a.WaitReadable(2000));
}

TEST(SerialLine, SimulatedLineRecordsModemLinesAndBreak) {
  TSimulatedLine line;
  EXPECT_EQ(line.SetDTR(true), EBADF);
  ASSERT_EQ(line.Open(QStringLiteral("sim:1")), 0);
  line.Status = msCTS | msRLSD;
  EXPECT_EQ(line.ModemStatus(), msCTS | msRLSD);
  EXPECT_EQ(line.SetDTR(true), 0);
  EXPECT_EQ(line.SetRTS(false), 0);
  EXPECT_EQ(line.SetBreak(true), 0);
  EXPECT_EQ(line.SetBreak(false), 0);
  line.Feed("abc");
  char buf[2];
  EXPECT_EQ(line.Read(buf, 2), 2);
  EXPECT_EQ(line.InQueue(), 1);
  line.PurgeInput();
  EXPECT_EQ(line.InQueue(), 0);
  line.Close();
  EXPECT_EQ(line.ModemStatus(), 0u);
  const std::vector<QString> calls = {"open",    "dtr 1",       "rts 0", "break 1",
                                      "break 0", "purge input", "close"};
  EXPECT_EQ(line.Calls, calls);
  TSimulatedLine noModem;
  noModem.HasModemControl = false;
  noModem.Open(QStringLiteral("sim:2"));
  EXPECT_EQ(noModem.SetRTS(true), ENOTTY);
}

TEST(SerialLine, APurgeOfTheInputKeepsWhatWasWrittenAndADrainWaitsForIt) {
  TLinkedLines lines;
  TTermiosLine& a = lines.A;
  TTermiosLine& b = lines.B;
  b.Write("in", 2);
  for (int i = 0; i < 200 && a.InQueue() < 2; ++i) QThread::msleep(5);
  ASSERT_EQ(a.InQueue(), 2);
  EXPECT_EQ(a.Write("out", 3), 3);
  a.PurgeInput();
  EXPECT_EQ(a.InQueue(), 0);
  EXPECT_TRUE(a.Drain(2000));
  EXPECT_EQ(ReadFor(b, 3), "out");
  EXPECT_TRUE(TTermiosLine().Drain(10)) << "a closed line has nothing to send";
}

// Paced, the simulated line sends one character per start, data, parity and stop bits at its
// rate on the clock: what a purge of the output or a close reaches first never leaves.
TEST(SerialLine, APacedSimulatedLineSendsAtItsRate) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  TSimulatedLine line;
  line.Paced = true;
  QByteArray heard;
  line.OnSent = [&](const QByteArray& bytes) { heard += bytes; };
  ASSERT_EQ(line.Open(QStringLiteral("sim:7")), 0);
  TLineSettings s;
  s.BaudRate = 1000;
  s.Parity = TLineParity::Even;
  s.StopBits = TLineStopBits::Two;
  line.Apply(s);  // 12 bits: 12 ms a character
  line.Write("abc", 3);
  EXPECT_EQ(line.OutQueue(), 3);
  clock.Advance(12);
  EXPECT_EQ(line.OutQueue(), 2);
  EXPECT_EQ(line.Sent, "a");
  clock.Advance(11);
  EXPECT_EQ(line.OutQueue(), 2);
  line.PurgeOutput();
  clock.Advance(100);
  EXPECT_EQ(line.Sent, "a");

  // A drain holds the clock for as long as the characters take, at most its time-out.
  const uint32_t before = GetTickCount();
  line.Write("xyz", 3);
  EXPECT_FALSE(line.Drain(30));
  EXPECT_EQ(GetTickCount() - before, 30u);
  EXPECT_EQ(line.Sent, "axy");
  EXPECT_TRUE(line.Drain(1000));
  EXPECT_EQ(GetTickCount() - before, 36u);
  EXPECT_EQ(heard, "axyz");

  // A dead adapter sends nothing; a close loses what it holds.
  line.Stalled = true;
  line.Write("q", 1);
  EXPECT_FALSE(line.Drain(500));
  EXPECT_EQ(GetTickCount() - before, 536u);
  line.Close();
  clock.Advance(100);
  EXPECT_EQ(line.Sent, "axyz");
  EXPECT_EQ(line.OutQueue(), -1);
}
