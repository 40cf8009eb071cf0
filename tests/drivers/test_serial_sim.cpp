// The serial simulator's base under the driver tests: a model table's request/answer rules on a
// real pty, the commands that change a model's state, and the interpreter it runs under.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/serial_line.h"
#include "tests/fakes/serial_sim.h"

namespace {

// The program's end of a simulator's line.
class TSimPeer {
 public:
  explicit TSimPeer(TSerialSim& sim) : FSim(sim) {
    EXPECT_EQ(FLine.Open(sim.Path()), 0);
    FLine.Apply({});
  }

  void Send(const QByteArray& bytes) { FLine.Write(bytes.constData(), int32_t(bytes.size())); }

  // What the simulator sends back, once `want` bytes are there (at most five seconds).
  QByteArray Receive(qsizetype want) {
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < want && t.elapsed() < 5000) {
      if (!FLine.WaitReadable(100)) continue;
      char buf[64];
      const int32_t n = FLine.Read(buf, sizeof buf);
      if (n > 0) got.append(buf, n);
    }
    return got;
  }

  QByteArray Ask(const QByteArray& request, qsizetype want) {
    Send(request);
    return Receive(want);
  }

  // Until the simulator has read everything sent so far (its byte log shows it).
  bool Received(const QByteArray& log) {
    QElapsedTimer t;
    t.start();
    while (FSim.Log() != log && t.elapsed() < 5000) FLine.WaitReadable(10);
    return FSim.Log() == log;
  }

 private:
  TSerialSim& FSim;
  TTermiosLine FLine;
};

}  // namespace

TEST(SerialSim, ATableModelAnswersASplitRequestKeepsItsStateAndTakesASet) {
  TSerialSim sim(QStringLiteral("sample:register"), {});
  TSimPeer peer(sim);
  peer.Send("VA");
  ASSERT_TRUE(peer.Received("VA")) << "the first half was not read on its own";
  EXPECT_EQ(peer.Ask("L?\r", 7), "VAL=0\r\n");
  EXPECT_EQ(peer.Ask("SET42\r", 4), "OK\r\n");
  EXPECT_EQ(peer.Ask("noise VAL?\r", 8), "VAL=42\r\n");
  sim.Command(QStringLiteral("set value -7"));
  EXPECT_EQ(peer.Ask("VAL?\r", 8), "VAL=-7\r\n");
  // Silent, it still takes requests into its state, and answers nothing.
  sim.Command(QStringLiteral("silent"));
  peer.Send("SET5\r");
  ASSERT_TRUE(peer.Received("VAL?\rSET42\rnoise VAL?\rVAL?\rSET5\r"));
  sim.Command(QStringLiteral("talk"));
  EXPECT_EQ(peer.Ask("VAL?\r", 7), "VAL=5\r\n");
}

TEST(SerialSim, RunsUnderDebiansPythonWhateverComesFirstOnThePath) {
  // A python3 that fails, first on the path, as a virtual environment's may.
  QTemporaryDir bin;
  QFile fake(bin.filePath(QStringLiteral("python3")));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\nexit 1\n");
  fake.close();
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  struct TPathScope {
    QByteArray Saved = qgetenv("PATH");
    ~TPathScope() { qputenv("PATH", Saved); }
  } scope;
  qputenv("PATH", QFile::encodeName(bin.path()) + ':' + scope.Saved);

  TSerialSim scale(QStringLiteral("sartorius"), {-12.5});  // a bare name is a meter
  TSimPeer peer(scale);
  EXPECT_EQ(peer.Ask("\x1bP\r\n", 16), "-    12.50 g  \r\n");
}
