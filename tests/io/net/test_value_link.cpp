// The TCP value link between running devices and peers written here on 127.0.0.1: frames,
// requests, digital packing, shared client connections, lost links and hostile peers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QTcpServer>
#include <functional>
#include <QTcpSocket>
#include <QTime>
#include <QThread>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "io/net/value_link.h"
#include "tests/io/net/net_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

QByteArray Frame(uint8_t kind, uint8_t channel, Extended value) {
  return MakeValueFrame(kind, channel, value);
}

Extended FrameValue(const QByteArray& frame) {
  Extended value = 0;
  std::memcpy(&value, frame.constData(), 10);
  return value;
}

int32_t ThreadCount() {
  return int32_t(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TTCP& AddTcp(TLinkRun& run, uint8_t mode, uint16_t port, uint8_t channel, uint8_t kind = 0) {
  return run.Add<TTCP>(QStringLiteral("TTCP"), [&](TTCP& d) {
    d.Mode = mode;
    d.Port = port;
    d.Channel = channel;
    d.SetSignalKind(kind);
  });
}

using ValueLink = NetTest;

// The whole frames that arrive on the peer's socket: `expected` of them, or any too many.
QList<QByteArray> Frames(QTcpSocket& s, int expected) {
  QList<QByteArray> out;
  ReadUntilQuiet(s, expected, [&] {
    while (s.bytesAvailable() >= 16) out << s.read(16);
    return out.size();
  });
  return out;
}

}  // namespace

TEST_F(ValueLink, FramesCarryTheEightyBitValueKindAndChannel) {
  EXPECT_EQ(Frame(vfValue, 5, 1.0L).toHex(' '), "00 00 00 00 00 00 00 80 ff 3f 00 05 00 00 00 00");
  EXPECT_EQ(Frame(vfRequest, 7, 3.0L).toHex(' '), "00 00 00 00 00 00 00 00 00 00 01 07 00 00 00 00");
  EXPECT_EQ(FrameValue(Frame(vfValue, 0, -12.75L)), -12.75L);
}

TEST_F(ValueLink, ServerTakesValuesAnswersRequestsAndSendsOnlyChanges) {
  const uint16_t port = FreePort();
  TLinkRun run;
  AddTcp(run, 1, port, 3);
  AddTcp(run, 1, port, 4);
  run[0].Bench.Set(0, 1.5L).SetDigital(1, true);
  run[1].Bench.Set(0, 2.0L).SetDigital(1, false);  // "EN" low: never sends
  run.Start();
  ASSERT_TRUE(run.Until([] { return Servers().Items.size() == 1 && Servers().Items[0]->IsListening(); }));
  EXPECT_EQ(run[0].DeviceInput(1), 0.0L);  // no peer yet: "CN" low, last value still kept
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(peer.waitForConnected(3000));
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(1) == 5.0L; }));
  run.Cycle(3);
  EXPECT_TRUE(Frames(peer, 0).isEmpty()) << "unchanged values are not sent";

  peer.write(Frame(vfValue, 3, 42.5L) + Frame(vfValue, 4, -1.0L) + Frame(9, 3, 99.0L));
  peer.flush();
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(0) == 42.5L; }));
  EXPECT_EQ(run[1].DeviceInput(0), -1.0L);

  // A request is answered with the current value, also unchanged; a request for a channel
  // nobody serves is dropped and holds nothing back.
  peer.write(Frame(vfRequest, 3, 0) + Frame(vfRequest, 200, 0));
  peer.flush();
  QList<QByteArray> got;
  ASSERT_TRUE(run.Until([&] { got += Frames(peer, 0); return !got.isEmpty(); }));
  EXPECT_EQ(got.value(0), Frame(vfValue, 3, 1.5L));
  run[0].Bench.Set(0, 2.5L);
  got.clear();
  ASSERT_TRUE(run.Until([&] { got += Frames(peer, 0); return !got.isEmpty(); }));
  EXPECT_EQ(got.value(0), Frame(vfValue, 3, 2.5L));
  // The disabled device never sent, even asked.
  peer.write(Frame(vfRequest, 4, 0));
  peer.flush();
  run.Cycle(20);
  EXPECT_TRUE(Frames(peer, 0).isEmpty());
  run.Stop();
}

// Two server devices on one port; during the run the first starts again on another channel, then
// on another port. The channel it left is nobody's: a request for it holds back none of the
// second device's changes. The port it moved to listens at once; the first port goes on serving
// the second device.
TEST_F(ValueLink, AServerDeviceStartedAgainLeavesItsChannelAndPortToTheOthers) {
  const uint16_t port = FreePort();
  TLinkRun run;
  TTCP& moved = AddTcp(run, 1, port, 1);
  AddTcp(run, 1, port, 2);
  run[0].Bench.Set(0, 7.0L).SetDigital(1, true);
  run[1].Bench.Set(0, 1.0L).SetDigital(1, true);
  run.Start();
  ASSERT_TRUE(run.Until([] { return !Servers().Items.empty() && Servers().Items[0]->IsListening(); }));
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(peer.waitForConnected(3000));
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(1) == 5.0L; }));
  const auto restartMoved = [&](const std::function<void()>& change) {
    run[0].Hardware().NoteSettings();
    change();
    ASSERT_TRUE(run[0].Hardware().RestartIfChanged());
  };
  restartMoved([&] { moved.Channel = 3; });
  peer.write(Frame(vfRequest, 1, 0));
  peer.flush();
  run.Cycle(20);
  run[1].Bench.Set(0, 2.0L);
  QList<QByteArray> got;
  ASSERT_TRUE(run.Until([&] {
    got += Frames(peer, 0);
    return got.contains(Frame(vfValue, 2, 2.0L));
  })) << "a request for the channel left holds the other device back";

  const uint16_t second = FreePort();
  restartMoved([&] { moved.Port = second; });
  QTcpSocket other;
  other.connectToHost(QHostAddress::LocalHost, second);
  ASSERT_TRUE(other.waitForConnected(3000)) << "the port moved to does not listen";
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(1) == 5.0L; }));
  other.write(Frame(vfRequest, 3, 0));
  other.flush();
  got.clear();
  ASSERT_TRUE(run.Until([&] {
    got += Frames(other, 0);
    return !got.isEmpty();
  }));
  EXPECT_EQ(got.value(0), Frame(vfValue, 3, 7.0L));
  run[1].Bench.Set(0, 3.0L);
  got.clear();
  ASSERT_TRUE(run.Until([&] {
    got += Frames(peer, 0);
    return got.contains(Frame(vfValue, 2, 3.0L));
  })) << "the first port no longer serves the other device";
  run.Stop();
}

TEST_F(ValueLink, ClientSendsFreshFramesPacksDigitalPinsAndHoldsBadValues) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  AddTcp(run, 0, peer.serverPort(), 9, 1);
  ASSERT_EQ(run[0].Hardware().InputCount, 17);
  ASSERT_EQ(run[0].Hardware().OutputCount, 17);
  run[0].Bench.SetBits(0, 16, 0).SetDigital(16, true);
  run.Start();
  QTcpSocket* s = nullptr;
  ASSERT_TRUE(run.Until([&] { return peer.waitForNewConnection(5) || peer.hasPendingConnections(); }));
  s = peer.nextPendingConnection();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(16) == 5.0L; }));
  run.Cycle(3);
  // Right after connecting: the current value (mask 0 as 0.1), then one request.
  const QList<QByteArray> fresh = Frames(*s, 2);
  ASSERT_EQ(fresh.size(), 2);
  EXPECT_EQ(fresh[0], Frame(vfValue, 9, 0.1L));
  EXPECT_EQ(fresh[1], Frame(vfRequest, 9, 0));

  struct Case {
    double Sent;
    uint32_t Bits;
  };
  const Case cases[] = {{65535.1, 0xFFFF}, {0.1, 0},           {5.5, 6},
                        {1e12, 0xFFFF},   {-7.0, 0},           {std::numeric_limits<double>::quiet_NaN(), 0},
                        {std::numeric_limits<double>::infinity(), 0xFFFF}};
  auto bits = [&] {
    uint32_t b = 0;
    for (int i = 0; i < 16; ++i)
      if (run[0].DeviceInput(i) == 5.0L) b |= 1u << i;
    return b;
  };
  // Each case follows a marker value, so that every case shows a change of its own.
  auto receive = [&](double sent, uint32_t expected) {
    s->write(Frame(vfValue, 8, 1.0L) + Frame(vfValue, 9, Extended(sent)));
    s->flush();
    return run.Until([&] { return bits() == expected; });
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(receive(21845.1, 0x5555));
    EXPECT_TRUE(receive(c.Sent, c.Bits)) << c.Sent << " gave " << bits();
    EXPECT_EQ(run[0].DeviceInput(16), 5.0L) << "CN stays high";
  }
  run[0].Bench.SetBits(0, 16, 0x8001);
  run.Cycle(2);
  const QList<QByteArray> sent = Frames(*s, 1);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(FrameValue(sent[0]), Extended(0x8001 + 0.1L));
  run.Stop();
}

TEST_F(ValueLink, TwoClientsShareOneConnectionAndRouteByChannel) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  AddTcp(run, 0, peer.serverPort(), 7);
  AddTcp(run, 0, peer.serverPort(), 8);
  AddTcp(run, 0, peer.serverPort(), 7).Host = QStringLiteral("LOCALHOST");  // another entry
  run.Start();
  EXPECT_EQ(Clients().Items.size(), 2u);
  // The first device brings the shared connection up before the second exchanges at all (under
  // load the connect can win that race): the second still sends its value and its request.
  ASSERT_TRUE(run.UntilAlone(0, [&] { return run[0].DeviceInput(1) == 5.0L; }));
  // The shared connection carries both devices' fresh frames: 2 values and 2 requests.
  std::map<QTcpSocket*, int> frames;
  QTcpSocket* shared = nullptr;
  run.Until([&] {
    peer.waitForNewConnection(5);
    while (QTcpSocket* s = peer.nextPendingConnection()) frames[s] = 0;
    for (auto& [s, n] : frames) {
      n += int(Frames(*s, 0).size());
      if (n >= 4) shared = s;
    }
    return shared != nullptr;
  });
  ASSERT_NE(shared, nullptr);
  shared->write(Frame(vfValue, 7, 3.0L));
  shared->flush();
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(0) == 3.0L; }));
  EXPECT_EQ(run[1].DeviceInput(0), 0.0L);
  run.Stop();
}

TEST_F(ValueLink, ALostLinkIsRetriedAndSendsItsFreshFramesAgain) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  TTCP& device = AddTcp(run, 0, peer.serverPort(), 1);
  run[0].Bench.Set(0, 4.0L).SetDigital(1, true);
  run.Start();
  ASSERT_TRUE(run.Until([&] { return peer.waitForNewConnection(5) || peer.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> first(peer.nextPendingConnection());
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(1) == 5.0L; }));
  EXPECT_EQ(Frames(*first, 2).size(), 2);
  first->close();
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(1) == 0.0L; }));
  // Within the same minute nothing is tried again.
  const int16_t minute = int16_t(QTime::currentTime().minute());
  device.LastAttemptMinute = minute;
  run.Cycle(20);
  const bool retried = peer.waitForNewConnection(100);
  if (minute == QTime::currentTime().minute()) {
    EXPECT_FALSE(retried);
  }
  delete peer.nextPendingConnection();
  device.LastAttemptMinute = -1;  // as if the clock's minute changed
  ASSERT_TRUE(run.Until([&] { return peer.waitForNewConnection(5) || peer.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> second(peer.nextPendingConnection());
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(1) == 5.0L; }));
  run.Cycle(2);
  const QList<QByteArray> again = Frames(*second, 2);
  ASSERT_EQ(again.size(), 2);
  EXPECT_EQ(again[0], Frame(vfValue, 1, 4.0L));
  EXPECT_EQ(again[1], Frame(vfRequest, 1, 0));
  run.Stop();
}

TEST_F(ValueLink, NoServerListeningKeepsTheRunGoing) {
  const uint16_t port = FreePort();
  TLinkRun run;
  AddTcp(run, 0, port, 0);
  run.Start();
  QElapsedTimer t;
  t.start();
  run.Cycle(200);
  EXPECT_LT(t.elapsed(), 2000) << "a connect must not hold up the cycle";
  EXPECT_EQ(run[0].DeviceInput(1), 0.0L);
  run.Stop();
}

TEST_F(ValueLink, HostilePeersLeaveTablesIntactAndStartsAndStopsLeaveNoThreads) {
  const int32_t threadsBefore = ThreadCount();
  const uint16_t port = FreePort();
  {
    TLinkRun run;
    AddTcp(run, 1, port, 2);
    run.Start();
    ASSERT_TRUE(run.Until([] { return Servers().Items[0]->IsListening(); }));
    QTcpSocket good;
    good.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(good.waitForConnected(3000));
    good.write(Frame(vfValue, 2, 6.5L));
    good.flush();
    ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(0) == 6.5L; }));
    // Floods of junk, unknown kinds, half frames and peers leaving mid-frame.
    for (int k = 0; k < 20; ++k) {
      QTcpSocket bad;
      bad.connectToHost(QHostAddress::LocalHost, port);
      ASSERT_TRUE(bad.waitForConnected(3000));
      QByteArray junk(16 * 500 + 7, char(0x77));  // kind 0x77 everywhere, a half frame last
      bad.write(junk);
      bad.flush();
      bad.waitForBytesWritten(1000);
      bad.abort();
      run.Cycle(5);
    }
    // Connections beyond the limit are closed at once.
    std::vector<std::unique_ptr<QTcpSocket>> many;
    for (int k = 0; k < MaxServerConnections + 6; ++k) {
      many.push_back(std::make_unique<QTcpSocket>());
      many.back()->connectToHost(QHostAddress::LocalHost, port);
      many.back()->waitForConnected(3000);
    }
    run.Until([] { return Servers().Items[0]->ConnectionCount() >= MaxServerConnections; });
    run.Cycle(20);
    EXPECT_LE(Servers().Items[0]->ConnectionCount(), MaxServerConnections);
    EXPECT_EQ(run[0].DeviceInput(0), 6.5L);
    good.write(Frame(vfValue, 2, 7.5L));
    good.flush();
    EXPECT_TRUE(run.Until([&] { return run[0].DeviceInput(0) == 7.5L; }));
    run.Stop();
  }
  for (int k = 0; k < 100; ++k) {
    TLinkRun run;
    AddTcp(run, 1, port, 0);
    AddTcp(run, 0, port, 0);
    run.Start();
    run.Cycle(2);
    run.Stop();
  }
  EXPECT_LE(ThreadCount(), threadsBefore + 2);  // Qt may keep helper threads of its own
}

TEST_F(ValueLink, RecordAndDialogKeepModePortChannelAndKind) {
  TDeviceHarness h(QStringLiteral("TTCP"));
  auto& device = h.DeviceAs<TTCP>();
  EXPECT_EQ(h.Hardware().Inputs[1].Name(), "EN");
  const int32_t result = h.Configure([&](TDefault_Dlg* d) {
    auto* mode = dynamic_cast<TComboProp*>(d->Props->Props.at(0).get());
    auto* port = dynamic_cast<TEditProp*>(d->Props->Props.at(1).get());
    auto* host = dynamic_cast<TEditProp*>(d->Props->Props.at(2).get());
    auto* channel = dynamic_cast<TSpinProp*>(d->Props->Props.at(4).get());
    auto* kind = dynamic_cast<TComboProp*>(d->Props->Props.at(5).get());
    ASSERT_TRUE(mode && port && host && channel && kind);
    mode->Ed()->Combo->setCurrentIndex(1);
    EXPECT_FALSE(host->Editor->PropPanel->isEnabled());  // a server has no host
    kind->Ed()->Combo->setCurrentIndex(1);
    EXPECT_EQ(device.Ports[0]->PinCount(), 17);  // the pins change at once
    port->Ed()->Edit->setText(QStringLiteral("30123"));
    channel->Ed()->Spin->setValue(7);
    d->OKBtn->click();
  });
  ASSERT_EQ(result, 1);
  EXPECT_EQ(device.Mode, 1);
  EXPECT_EQ(device.Port, 30123);
  EXPECT_EQ(device.Channel, 7);
  EXPECT_EQ(h.Hardware().InputCount, 17);
  EXPECT_EQ(h.Hardware().OutputCount, 17);
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TTCP&>(*copy->Device);
  EXPECT_EQ(back.Mode, 1);
  EXPECT_EQ(back.Port, 30123);
  EXPECT_EQ(back.Channel, 7);
  EXPECT_EQ(back.SignalKind, 1);
  EXPECT_EQ(back.Ports[1]->Pins[16]->Name, "CN");

  // A port text that is no port number is refused with a message naming the field and its
  // range; the port stays.
  h.Configure([&](TDefault_Dlg* d) {
    dynamic_cast<TEditProp*>(d->Props->Props.at(1).get())->Ed()->Edit->setText(QStringLiteral("9x"));
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Port [TCP]\": \"9x\" is not allowed.\n"
                                        "Please enter a number from 1 to 65535."),
                         IDOK);
    d->OKBtn->click();
    d->Button1->click();
  });
  EXPECT_EQ(device.Port, 30123);
}
