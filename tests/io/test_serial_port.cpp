// The serial port object over socat pty pairs (transfers, events, exclusive use) and over the
// simulated line (handshake lines, modem status, break); the serial device base sharing one
// port object per COM number.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "io/serial_device.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/pty_pair.h"
#include "tests/fakes/pty_peer.h"
#include "tests/fakes/simulated_lines.h"
#include "tests/io/io_fixtures.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// A serial device with one 8-bit output and one 8-bit input port, 19200 baud by default.
class TSerialTestDevice : public TSerialInterface {
 public:
  void Create() override {
    TSerialInterface::Create();
    for (auto make : {+[] { return std::unique_ptr<TIOPort>(new TSerialDOutPort); },
                      +[] { return std::unique_ptr<TIOPort>(new TSerialDInPort); }}) {
      Ports.push_back(make());
      Ports.back()->Create();
    }
    RebuildPinList();
  }
  void InitLineSettings(TCate& comm) override {
    TSerialInterface::InitLineSettings(comm);
    comm.SetBaudRate(__19200);
  }
};

class SerialPort : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterTestDevices();
    RegisterDeviceClass<TSerialTestDevice>(QStringLiteral("TSerialTestDevice"));
  }
  void SetUp() override {
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
    QDir(Exe.Path()).mkdir(QStringLiteral("Settings"));
    Map(5, QStringLiteral("sim:5"));
    Map(6, QStringLiteral("sim:6"));
  }
  void TearDown() override { FreeSerialPorts(); }
  void Map(int com, const QString& path) {
    TIniFile ini(Exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(com), path);
    ASSERT_TRUE(ini.UpdateFile());
  }
  TTempExeDir Exe;
  TLanguageGuard FLanguage{1};
};

}  // namespace

TEST_F(SerialPort, PortNames) {
  EXPECT_EQ(CommPortName(NoPort), "NoPort");
  EXPECT_EQ(CommPortName(9), "COM9");
  EXPECT_EQ(CommPortName(10), "\\\\.\\COM10");
}

TEST_F(SerialPort, TransfersAndReceiveEventsOverAPtyPair) {
  TPtyPair pair;
  Map(3, pair.Path(0));
  TTermiosLine peer;
  ASSERT_EQ(peer.Open(pair.Path(1)), 0);
  peer.Apply({});
  TCate port;
  int32_t announced = 0;
  int events = 0;
  port.OnRxChar = [&](TCate*, int32_t count) {
    ++events;
    announced = count;
  };
  port.SetPort(3);
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Write("\x81", 1), 1);
  EXPECT_EQ(ReadFor(peer, 1), QByteArray("\x81"));

  char buf[10];
  EXPECT_EQ(port.Read(buf, 10), 0);  // nothing there: at once
  peer.Write("abc", 3);
  QElapsedTimer t;
  t.start();
  while (events == 0 && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(announced, 3);
  EXPECT_EQ(port.InQueCount(), 3);
  EXPECT_EQ(port.Read(buf, 10), 3);
  EXPECT_EQ(QByteArray(buf, 3), "abc");
  // Data already announced and not read is not announced again.
  peer.Write("d", 1);
  t.restart();
  while (events < 2 && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(events, 2);
  t.restart();
  while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(events, 2);

  // Settings a line cannot take and buffer changes of an open port are refused.
  EXPECT_NO_THROW(port.SetReadBufferSize(4096));
  try {
    port.SetReadBufferSize(100);
    ADD_FAILURE() << "buffer changed while open";
  } catch (const ECommError& e) {
    EXPECT_EQ(e.ErrorCode, -1);
    EXPECT_STREQ(e.what(), "Port already assigned (open) (Error: -1) ");
  }
  EXPECT_THROW(port.SetDatabits(_4), ECommError);
  EXPECT_NO_THROW(port.SetDatabits(_8));

  // A second object on the same number stays closed: the line is in use.
  TCate second;
  second.SetPort(3);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.Read(buf, 1), 0);
  EXPECT_EQ(second.InQueCount(), -1);

  // Closing joins the event thread; a queued event of the closed port is dropped.
  peer.Write("late", 4);
  QThread::msleep(50);
  port.SetPort(NoPort);
  EXPECT_FALSE(port.IsOpen());
  const int before = events;
  QCoreApplication::processEvents();
  EXPECT_EQ(events, before);
  second.SetPort(3);
  EXPECT_TRUE(second.IsOpen());
}

namespace {
// A line whose input the test hands in, and whose input count, when the port's event thread
// takes it, can be held after it was taken until the test lets it go (or 200 ms have passed):
// the moment in which a read on the main thread may empty the queue that the count describes.
// Input can also be made to arrive while a read takes what waits.
class THeldCountLine : public TSimulatedLine {
 public:
  bool WaitReadable(int32_t) override {
    {
      std::lock_guard guard(FLock);
      ++FWaits;
      if (!Incoming.isEmpty()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  }
  int32_t InQueue() const override {
    std::unique_lock guard(FLock);
    const int32_t n = TSimulatedLine::InQueue();
    if (std::this_thread::get_id() != FMain && std::exchange(FHoldNext, false)) {
      FHolding = true;
      FLetGo.wait_for(guard, std::chrono::milliseconds(200), [this] { return !FHolding; });
      FHolding = false;
    }
    return n;
  }
  int32_t Read(char* data, int32_t count) override {
    std::lock_guard guard(FLock);
    const int32_t n = TSimulatedLine::Read(data, count);
    Feed(std::exchange(FDuringRead, QByteArray()));
    return n;
  }
  void GiveDuringNextRead(const QByteArray& bytes) {
    std::lock_guard guard(FLock);
    FDuringRead = bytes;
  }
  void Give(const QByteArray& bytes) {
    std::lock_guard guard(FLock);
    Feed(bytes);
  }
  void HoldNextCount() {
    std::lock_guard guard(FLock);
    FHoldNext = true;
  }
  bool Holding() const {
    std::lock_guard guard(FLock);
    return FHolding;
  }
  void LetGo() {
    std::lock_guard guard(FLock);
    FHolding = false;
    FLetGo.notify_all();
  }
  int Waits() const {
    std::lock_guard guard(FLock);
    return FWaits;
  }

 private:
  const std::thread::id FMain = std::this_thread::get_id();
  mutable std::mutex FLock;
  mutable std::condition_variable FLetGo;
  mutable bool FHoldNext = false, FHolding = false;
  int FWaits = 0;
  QByteArray FDuringRead;
};

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// A port on a held-count line, counting its input events.
struct THeldCountPort {
  TSimulatedLines<THeldCountLine> Lines;
  TCate Port;
  int Events = 0;
  THeldCountPort() { Port.OnRxChar = [this](TCate*, int32_t) { ++Events; }; }
  ~THeldCountPort() { Port.SetPort(NoPort); }
  THeldCountLine& Line() { return *Lines.Last; }
  // Opens the port and hands in "abc", which the port announces once.
  void OpenWithAnnouncedInput() {
    Port.SetPort(5);
    ASSERT_TRUE(Port.IsOpen());
    Line().Give("abc");
    ASSERT_TRUE(WaitUntil([&] { return Events == 1; }));
  }
};
}  // namespace

// The event thread counts the input, and a read on the main thread empties the queue before
// the thread has noted the count as announced: the count it took is out of date, and the next
// byte that arrives is announced all the same.
TEST_F(SerialPort, InputAfterAReadIsAnnouncedWhateverTheEventThreadCountedBeforeIt) {
  THeldCountPort p;
  ASSERT_NO_FATAL_FAILURE(p.OpenWithAnnouncedInput());
  THeldCountLine& line = p.Line();

  line.HoldNextCount();
  ASSERT_TRUE(WaitUntil([&] { return line.Holding(); }));
  // A port that keeps the count and the read apart makes this read wait until the hold's time
  // is over; one that does not reads while the thread holds its count.
  char buf[10];
  EXPECT_EQ(p.Port.Read(buf, 10), 3);
  line.LetGo();
  // The thread has gone round once more, and what it queued has been handed over.
  const int waits = line.Waits();
  ASSERT_TRUE(WaitUntil([&] { return line.Waits() > waits; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(p.Events, 1);

  line.Give("d");
  EXPECT_TRUE(WaitUntil([&] { return p.Events == 2; }))
      << "the byte after the read was not announced";
}

// A byte that arrives while a read takes what was announced is new input, announced like any
// other, not counted with what the read left.
TEST_F(SerialPort, InputArrivingDuringAReadIsAnnounced) {
  THeldCountPort p;
  ASSERT_NO_FATAL_FAILURE(p.OpenWithAnnouncedInput());

  p.Line().GiveDuringNextRead("d");
  char buf[10];
  EXPECT_EQ(p.Port.Read(buf, 10), 3);
  EXPECT_TRUE(WaitUntil([&] { return p.Events == 2; }))
      << "the byte that came during the read was not announced";
  EXPECT_EQ(p.Port.Read(buf, 10), 1);
}

TEST_F(SerialPort, HandshakeLinesAreSetRightAfterOpening) {
  TSimulatedLines lines;
  struct Case {
    bool Multimeter, Biste;
    std::vector<QString> Calls;
  };
  const std::vector<Case> cases = {
      {true, false, {"open", "apply", "dtr 1", "rts 0"}},
      {false, true, {"open", "apply", "rts 1", "dtr 0"}},
      {true, true, {"open", "apply", "rts 1", "dtr 0"}},
      {false, false, {"open", "apply"}},
  };
  for (const Case& c : cases) {
    TCate port;
    port.Multimeter = c.Multimeter;
    port.BisteGDM = c.Biste;
    port.SetPort(5);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(lines.Last->Calls, c.Calls);
    EXPECT_EQ(lines.Last->Settings.BaudRate, 9600u);
  }
}

TEST_F(SerialPort, ModemLinesAndBreakOnTheSimulatedLine) {
  TSimulatedLines lines;
  TCate port;
  EXPECT_FALSE(CommModemLine(port, 1));
  CommSetDTR(port, true);  // closed: nothing
  port.SetPort(5);
  TSimulatedLine& line = *lines.Last;
  line.Status = msCTS | msRING;
  EXPECT_TRUE(CommModemLine(port, 1));
  EXPECT_FALSE(CommModemLine(port, 2));
  EXPECT_TRUE(CommModemLine(port, 3));
  EXPECT_FALSE(CommModemLine(port, 4));
  EXPECT_FALSE(CommModemLine(port, 5));
  line.Calls.clear();
  line.Feed("xyz");
  CommSetRTS(port, true);
  CommSetBreak(port, true);
  CommSetBreak(port, false);
  EXPECT_EQ(line.Calls, (std::vector<QString>{"rts 1", "break 1", "purge input", "purge output",
                                              "break 0", "purge input", "purge output"}));
  EXPECT_EQ(port.InQueCount(), 0);
  port.SetStopbits(_1_5);
  EXPECT_EQ(line.Settings.StopBits, TLineStopBits::OneHalf);

  lines.ModemControl = false;
  TCate plain;
  plain.SetPort(6);
  try {
    CommSetDTR(plain, true);
    ADD_FAILURE() << "no error from a line without modem control";
  } catch (const ECommError& e) {
    EXPECT_TRUE(QString::fromLatin1(e.what()).startsWith("EscapeCommFunction failure"));
  }
}

// A closing lets what was written leave first, for at most CloseDrainMs (a dead adapter cannot
// hold the stop), then drops only what was received; a purge of the input keeps what is being
// sent, an abort of the transfers drops it.
TEST_F(SerialPort, ClosingLetsWrittenBytesLeaveAndDropsOnlyWhatCameIn) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  TSimulatedLines lines;
  lines.Paced = true;
  QByteArray arrived;
  TCate port;
  const auto open = [&] {
    port.SetPort(5);
    EXPECT_TRUE(port.IsOpen());
    lines.Last->OnSent = [&arrived](const QByteArray& bytes) { arrived += bytes; };
    return lines.Last;
  };
  TSimulatedLine* line = open();
  EXPECT_EQ(port.Write("hello", 5), 5);
  line->Feed("unread");
  EXPECT_EQ(arrived, "");
  const uint32_t before = GetTickCount();
  port.SetPort(NoPort);
  EXPECT_EQ(arrived, "hello");
  EXPECT_EQ(GetTickCount() - before, 5u) << "five characters at 9600 baud take 5.2 ms";

  line = open();
  line->Stalled = true;
  port.Write("lost", 4);
  const uint32_t stalled = GetTickCount();
  port.SetPort(NoPort);
  EXPECT_EQ(GetTickCount() - stalled, uint32_t(TCate::CloseDrainMs));
  EXPECT_EQ(arrived, "hello");

  line = open();
  port.Write("ab", 2);
  line->Feed("zz");
  port.PurgeBuffers();
  EXPECT_EQ(port.InQueCount(), 0);
  EXPECT_EQ(port.OutQueCount(), 2);
  port.AbortTransfers();
  EXPECT_EQ(port.OutQueCount(), 0);
  clock.Advance(10);
  EXPECT_EQ(arrived, "hello");
}

namespace {
// A module that loops DTR back to CTS, as a clocked module answers on its status line.
class TDtrToCtsLine : public TSimulatedLine {
 public:
  uint32_t ModemStatus() const override {
    return TSimulatedLine::ModemStatus() | (IsOpen() && Dtr ? uint32_t(msCTS) : 0u);
  }
};
}  // namespace

TEST_F(SerialPort, AnInstalledLineModelAnswersTheModemStatusFromTheLinesSet) {
  TSimulatedLines<TDtrToCtsLine> lines;
  TCate port;
  port.SetPort(5);
  ASSERT_TRUE(port.IsOpen());
  for (bool dtr : {true, false, true}) {
    CommSetDTR(port, dtr);
    EXPECT_EQ(CommModemLine(port, 1), dtr);
    EXPECT_FALSE(CommModemLine(port, 2));
  }
  port.SetPort(NoPort);
  EXPECT_FALSE(CommModemLine(port, 1));
}

TEST_F(SerialPort, DevicesOnOneNumberShareOnePortObjectSafely) {
  auto a = NewDevice(QStringLiteral("TSerialTestDevice"));
  auto b = NewDevice(QStringLiteral("TSerialTestDevice"));
  auto& sa = static_cast<TSerialInterface&>(*a);
  auto& sb = static_cast<TSerialInterface&>(*b);
  sa.SetComNumber(3);
  sb.SetComNumber(3);
  EXPECT_EQ(sa.Comm(), sb.Comm());
  EXPECT_EQ(sa.BaseAddress, 3);
  sa.PropagateBaseAddress();
  sb.PropagateBaseAddress();
  auto* bPort = static_cast<TSerialPort*>(sb.Ports[0].get());
  std::weak_ptr<TCate> old = SerialPorts[3];
  EXPECT_EQ(SerialPorts[3]->BaudRate(), __19200);
  SerialPorts[3]->SetBaudRate(__38400);

  sa.SetComNumber(4);  // outside a run
  EXPECT_EQ(SerialPorts[3], nullptr);
  EXPECT_EQ(SerialPorts[4]->BaudRate(), __38400);  // the settings moved along
  // The other device's port still holds a live object until its next start refreshes it.
  ASSERT_FALSE(old.expired());
  EXPECT_EQ(bPort->Comm.get(), old.lock().get());
  EXPECT_EQ(bPort->Comm->InQueCount(), -1);
  sa.PropagateBaseAddress();
  sb.PropagateBaseAddress();
  EXPECT_NE(bPort->Comm.get(), nullptr);
  EXPECT_TRUE(old.expired());  // freed once no port holds it
  EXPECT_EQ(SerialPorts[3]->BaudRate(), __19200);  // a new object with its own settings

  for (int32_t ignored : {32, -1, 4}) {
    sa.SetComNumber(ignored);
    EXPECT_EQ(sa.ComNumber, 4);
  }
  sb.BuildInfoLines();
  EXPECT_EQ(sb.InfoLines, QStringList{"Serial interface: Com 3"});
  auto c = NewDevice(QStringLiteral("TSerialTestDevice"));
  c->BuildInfoLines();
  EXPECT_EQ(c->InfoLines, QStringList{"Serial interface: keine"});

  TIniSection ini(QStringLiteral("1.HW1"));
  ini.Save(sb);
  EXPECT_EQ(ini.Text("COM"), "3");
  ini.Load(*c);
  EXPECT_EQ(static_cast<TSerialInterface&>(*c).ComNumber, 3);
}

namespace {
// A peer that sends one more byte for every byte read.
class TChattyLine : public TSimulatedLine {
 public:
  int32_t Read(char* data, int32_t count) override {
    const int32_t n = TSimulatedLine::Read(data, count);
    ++Reads;
    Feed("!");
    return n;
  }
  int Reads = 0;
};
}  // namespace

TEST_F(SerialPort, ResetOutputsDrainsOnlyWhatWaitedAtItsStart) {
  TChattyLine* chatty = nullptr;
  SerialLineFactory = [&](const QString&) -> std::unique_ptr<TSerialLine> {
    auto line = std::make_unique<TChattyLine>();
    chatty = line.get();
    return line;
  };
  auto device = NewDevice(QStringLiteral("TSerialTestDevice"));
  auto& serial = static_cast<TSerialInterface&>(*device);
  serial.SetComNumber(5);
  serial.SimStart();
  ASSERT_TRUE(serial.Comm()->IsOpen());
  // Reopening inside ResetOutputs makes a new line: feed it through the factory's pointer.
  SerialLineFactory = [&](const QString&) -> std::unique_ptr<TSerialLine> {
    auto line = std::make_unique<TChattyLine>();
    line->Feed("12345");
    chatty = line.get();
    return line;
  };
  serial.ResetOutputs();
  EXPECT_EQ(chatty->Reads, 5);
  EXPECT_EQ(chatty->InQueue(), 5);  // what the peer sent meanwhile waits for the run
  serial.SimStop();
  EXPECT_FALSE(serial.Comm()->IsOpen());
  SerialLineFactory = nullptr;
}

TEST_F(SerialPort, DialogOffersComNumbersAndTakesTheChoice) {
  TDeviceHarness h(QStringLiteral("TSerialTestDevice"));
  const int32_t result = h.Configure([](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "Hardware");
    auto* com = dynamic_cast<TComboProp*>(d->Props->Props.at(0).get());
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->Ed()->Combo->count(), 31);
    EXPECT_EQ(com->Ed()->Combo->itemText(0), "None");
    EXPECT_EQ(com->Ed()->Combo->itemText(30), "COM 30");
    com->Ed()->Combo->setCurrentIndex(6);
    d->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(h.DeviceAs<TSerialInterface>().ComNumber, 6);
  EXPECT_EQ(SerialPorts[6]->BaudRate(), __19200);
}

TEST_F(SerialPort, AStartMarksADeviceWhoseLineDidNotOpen) {
  TSimulatedLines lines;
  Map(7, Exe.Path(QStringLiteral("no-such-tty")));
  struct Case {
    int16_t com;
    bool unopened;
  } cases[] = {{5, false}, {7, true}, {0, true}};  // a line; a missing device; no port chosen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.com);
    TDeviceHarness h(QStringLiteral("TSerialTestDevice"));
    h.DeviceAs<TSerialInterface>().SetComNumber(c.com);
    h.Start();
    EXPECT_EQ(h.Device().OpenFailed, c.unopened);
    h.Exchange();
    h.Stop();
  }
}

namespace {
// A line whose writes the adapter refuses while it still looks connected: only the write meets
// the loss.
class TRefusingLine : public TSimulatedLine {
 public:
  int32_t Write(const char* data, int32_t count) override {
    return Refusing ? -EIO : TSimulatedLine::Write(data, count);
  }
  bool Refusing = false;
};
}  // namespace

// However a line in use is lost (a write the adapter refuses; the far end gone while the device
// only listens, on a simulated line and on a real pseudo-terminal whose master closes), the
// device's hardware component says so once, after the exchange, naming the device, its COM port
// and the cause; nothing raises inside the device; the line is closed at once and its stop says
// nothing more; the next start opens the line afresh, and what the device writes reaches it.
TEST_F(SerialPort, ALostLineIsSaidOnceAndTheNextStartOpensItAfresh) {
  struct TCase {
    const char* What;
    const char* Said;
  };
  const TCase cases[] = {
      {"a write refused", "COM 5: Write error: the line is gone"},
      {"the far end gone, simulated", "COM 5: Read error: the line is gone"},
      {"the far end gone, a pty", "COM 5: Read error: the line is gone"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const bool pty = QByteArray(c.What).endsWith("pty");
    TSimulatedLines<TRefusingLine> lines;
    std::unique_ptr<TPtyPeer> peer;
    if (pty) {
      peer = std::make_unique<TPtyPeer>();
      Map(5, peer->Path());
    } else {
      Map(5, QStringLiteral("sim:5"));
    }
    TDeviceHarness h(QStringLiteral("TSerialTestDevice"));
    h.DeviceAs<TSerialInterface>().SetComNumber(5);
    h.Start();
    const std::shared_ptr<TCate> comm = h.DeviceAs<TSerialInterface>().Comm();
    ASSERT_TRUE(comm->IsOpen());
    TRefusingLine* line = lines.Last;
    if (c.What[0] == 'a') {
      line->Refusing = true;
      EXPECT_EQ(comm->Write("x", 1), 0);
    } else if (pty) {
      peer->HangUp();
    } else {
      line->Gone = true;
    }
    // The far end's going is noticed by the line's event thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return comm->LossFlag() != 0; }, 5000));
    try {
      h.Exchange();
      ADD_FAILURE() << "the loss was not said";
    } catch (const ERunFailure& e) {
      EXPECT_TRUE(e.Text().startsWith(h.Hardware().GetUserText() + QStringLiteral(" (HW")))
          << e.what();
      EXPECT_TRUE(e.Text().contains(QString::fromLatin1(c.Said))) << e.what();
      EXPECT_TRUE(e.Text().contains(QStringLiteral("system error 5: Input/output error")))
          << e.what();
    }
    EXPECT_FALSE(comm->IsOpen());
    if (pty) {
      EXPECT_FALSE(peer->Held()) << "the lost line is still held";
    } else {
      TSimulatedLine again;
      EXPECT_EQ(again.Open(QStringLiteral("sim:5")), 0) << "the lost line is still held";
      again.Close();
    }
    EXPECT_NO_THROW(h.Exchange());
    EXPECT_NO_THROW(h.Stop()) << "said twice";
    EXPECT_EQ(comm->Users, 0);

    // A new adapter behind the number: the next start opens it, and a write reaches it.
    std::unique_ptr<TPtyPeer> fresh;
    if (pty) {
      fresh = std::make_unique<TPtyPeer>();
      Map(5, fresh->Path());
    }
    h.Start();
    ASSERT_TRUE(comm->IsOpen());
    EXPECT_EQ(comm->Write("y", 1), 1);
    if (pty) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return fresh->Received() == "y"; }, 5000));
    } else {
      EXPECT_EQ(lines.Last->Sent, "y");
    }
    h.Stop();
    EXPECT_FALSE(comm->IsOpen());
  }
}
