// The raw TCP link against peers written here on 127.0.0.1: framed sends on the falling edge,
// receptions by delimiter, count or single byte, time-outs, long lines and two servers sending.
#include <gtest/gtest.h>

#include <tuple>

#include "io/net/modbus_link.h"
#include "io/net/raw_link.h"
#include "io/net/remote_panel.h"
#include "io/net/value_link.h"
#include "tests/io/net/net_fixtures.h"

namespace test_raw_link {

namespace {

using RawLink = NetTest;

// Indexes on the bench's input side: kTX carries the text that Send sets, while kSND and kREC are
// the clocks whose falling edge starts a send or a reception.
enum { kTX = 0, kSND = 1, kREC = 2 };  // device outputs (component inputs)
// Read through DeviceInput, where kCN and kBSY show 5.0 for true and 0.0 for false; Received
// reaches kRX by counting back from OutputCount - 1.
enum { kRX = 0, kCN = 1, kBSY = 2 };   // device inputs (component outputs, reversed)

// Mode 0 is used below for devices that connect to a listening peer and Mode 1 for devices that
// listen themselves; `more` runs after Mode and Port are set, so it may override them.
TPureTCP& AddRaw(TLinkRun& run, uint8_t mode, uint16_t port,
                 const std::function<void(TPureTCP&)>& more = {}) {
  // mode, port and more are captured by reference, so this relies on Add calling the lambda before
  // AddRaw returns.
  return run.Add<TPureTCP>(QStringLiteral("TPureTCP"), [&](TPureTCP& d) {
    d.Mode = mode;
    d.Port = port;
    if (more) more(d);
  });
}

// The text on "$RX" as a circuit reads it.
QString Received(TDeviceHarness& h) { return h.Bench.Text(h.Hardware().OutputCount - 1 - kRX); }

// A falling edge of the receive clock, then cycles until the reception ended.
bool Receive(TLinkRun& run, TDeviceHarness& h, int limitMs = 3000) {
  h.Bench.SetDigital(kREC, true);
  run.Cycle();
  h.Bench.SetDigital(kREC, false);
  run.Cycle();
  // The falling edge must raise busy within one cycle, or the reception counts as failed; after
  // that, busy must drop to 0 within limitMs, so a reception still waiting for data also returns
  // false.
  if (h.DeviceInput(kBSY) != 5.0L) return false;
  return run.Until([&] { return h.DeviceInput(kBSY) == 0.0L; }, limitMs);
}

// Two cycles at each level let the device see the clock high and then low; the text goes out on
// the falling edge.
void Send(TLinkRun& run, TDeviceHarness& h, const QString& text) {
  h.Bench.SetText(kTX, text).SetDigital(kSND, true);
  run.Cycle(2);
  h.Bench.SetDigital(kSND, false);
  run.Cycle(2);
}

}  // namespace

TEST_F(RawLink, ClientSendsFramedTextOnTheFallingEdgeOnly) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  AddRaw(run, 0, peer.serverPort(), [](TPureTCP& d) {
    d.PrefixText = QStringLiteral("$02");
    d.SuffixText = QStringLiteral("13 10");
  });
  EXPECT_EQ(run[0].Hardware().Inputs[0].Name(), "$TX");
  // This matches the index Received computes, OutputCount - 1 - kRX, when the device has three
  // outputs.
  EXPECT_EQ(run[0].Hardware().Outputs[2].Name(), "$RX");
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, peer));
  ASSERT_TRUE(s);
  // Sends are made only once the device reports its connection on kCN.
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(kCN) == 5.0L; }));
  Send(run, run[0], QStringLiteral("Grüße"));
  Send(run, run[0], QString());  // an empty text still goes out framed
  run[0].Bench.SetDigital(kSND, true);  // a rising edge sends nothing
  run.Cycle(3);
  // Each send is prefix byte 02, then the text at one byte per character (ü as FC, ß as DF), then
  // CR LF. The empty send gives only the frame, and the final rising edge adds nothing.
  const QByteArray expected("\x02" "Gr\xfc\xdf" "e\r\n" "\x02\r\n");
  EXPECT_EQ(ReadFor(*s, expected.size()), expected);
}

TEST_F(RawLink, ClientReceptionsByDelimiterCountAndSingleByte) {
  struct Case {
    const char* Name;
    uint8_t Mode;
    const char* Delimiter;
    int32_t Count;
    QByteArray Sent;
    QStringList Texts;
  };
  // Sent arrives in one write. In delimiter mode a lone '#' stays in the text when the delimiter
  // is "##". In fixed mode the CR is just one of the three counted bytes, so the second piece is
  // "\rde".
  const Case cases[] = {
      {"default CR", rmDelimiter, "13", 1, "12,5\rok\r", {"12,5", "ok"}},
      {"LF drops the CR before it", rmDelimiter, "10", 1, "a\r\nb\n", {"a", "b"}},
      {"two-byte delimiter", rmDelimiter, "\"#\" \"#\"", 1, "x#y##z##", {"x#y", "z"}},
      {"empty delimiter: one byte each", rmDelimiter, "", 1, "ab", {"a", "b"}},
      {"fixed count", rmFixed, "13", 3, "abc\rde", {"abc", "\rde"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    TLinkRun run;
    AddRaw(run, 0, peer.serverPort(), [&](TPureTCP& d) {
      d.ReceiveMode = c.Mode;
      d.DelimiterText = QString::fromUtf8(c.Delimiter);
      d.Count = c.Count;
    });
    run.Start();
    std::unique_ptr<QTcpSocket> s(AcceptDuring(run, peer));
    ASSERT_TRUE(s);
    ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(kCN) == 5.0L; }));
    // All bytes are buffered before the first clock, so each Receive takes exactly one piece from
    // what is already there.
    s->write(c.Sent);
    s->flush();
    for (const QString& text : c.Texts) {
      ASSERT_TRUE(Receive(run, run[0]));
      EXPECT_EQ(Received(run[0]), text);
    }
    // Cycles without a clock edge must leave $RX on the last piece.
    run.Cycle(3);
    EXPECT_EQ(Received(run[0]), c.Texts.last()) << "kept between receptions";
  }
}

TEST_F(RawLink, ATimedOutReceptionKeepsTheTextAndLongLinesComeInPieces) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  AddRaw(run, 0, peer.serverPort());
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, peer));
  ASSERT_TRUE(s);
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(kCN) == 5.0L; }));
  s->write("first\rpart");
  s->flush();
  ASSERT_TRUE(Receive(run, run[0]));
  EXPECT_EQ(Received(run[0]), "first");
  ASSERT_TRUE(Receive(run, run[0]));  // ends by the read time-out: "part" has no CR yet
  EXPECT_EQ(Received(run[0]), "first");
  s->write(" two\r");
  s->flush();
  ASSERT_TRUE(Receive(run, run[0]));
  EXPECT_EQ(Received(run[0]), "part two") << "bytes read before a time-out wait for the next";

  // A line of RawLineLimit 'L's has no CR in its first RawLineLimit bytes, so the first reception
  // stops at the limit, and the next one takes "tail" up to its CR.
  const QByteArray line = QByteArray(RawLineLimit, 'L') + "tail\r";
  s->write(line);
  s->flush();
  ASSERT_TRUE(Receive(run, run[0]));
  EXPECT_EQ(Received(run[0]).size(), RawLineLimit);
  ASSERT_TRUE(Receive(run, run[0]));
  EXPECT_EQ(Received(run[0]), "tail");
}

TEST_F(RawLink, ServerDevicesBothSendAndAPeerServesAReception) {
  const uint16_t port = FreePort();
  TLinkRun run;
  AddRaw(run, 1, port);
  AddRaw(run, 1, port, [](TPureTCP& d) { d.SuffixText = QStringLiteral("10"); });
  // Adding the devices creates no server; Start creates a single one for both, because they share
  // the port.
  EXPECT_EQ(PureServers().Items.size(), 0u);
  run.Start();
  EXPECT_EQ(PureServers().Items.size(), 1u);
  ASSERT_TRUE(run.Until([] { return PureServers().Items[0]->IsListening(); }));
  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(peer.waitForConnected(3000));
  // The connection is checked on the second device, the one added last.
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(kCN) == 5.0L; }));
  // Both fall in the same cycle: each device keeps its own send clock.
  for (size_t i = 0; i < 2; ++i) run[i].Bench.SetText(kTX, QStringLiteral("d%1").arg(i)).SetDigital(kSND, true);
  // With a predicate that is never true, Until only runs cycles for about 20 ms.
  run.Until([] { return false; }, 20);
  for (size_t i = 0; i < 2; ++i) run[i].Bench.SetDigital(kSND, false);
  run.Until([] { return false; }, 20);
  // Five bytes are "d0" from device 0 (no suffix) and "d1\n" from device 1 (suffix LF); the two
  // may arrive in either order, hence contains.
  const QByteArray both = ReadFor(peer, 5);
  EXPECT_EQ(both.size(), 5) << both.toStdString();
  EXPECT_TRUE(both.contains("d0") && both.contains("d1\n")) << both.toStdString();

  // With nothing sent yet, busy is still up after 200 ms. The reception stays open and ends when
  // the peer's line arrives, with no new clock edge.
  ASSERT_FALSE(Receive(run, run[0], 200)) << "no text yet: busy";
  peer.write("hello\r");
  peer.flush();
  ASSERT_TRUE(run.Until([&] { return run[0].DeviceInput(kBSY) == 0.0L; }));
  EXPECT_EQ(Received(run[0]), "hello");
}

TEST_F(RawLink, LinksOfDifferentKindsToOnePortConnectEachOnItsOwn) {
  // Each adds a client of its kind for the port.
  using TAdd = std::function<void(TLinkRun&, uint16_t)>;
  // Each adder takes the peer's port, so a pair puts two different kinds of client on one address.
  const TAdd value = [](TLinkRun& run, uint16_t port) {
    run.Add<TTCP>(QStringLiteral("TTCP"), [&](TTCP& d) { d.Port = port; });
  };
  const TAdd raw = [](TLinkRun& run, uint16_t port) { AddRaw(run, 0, port); };
  const TAdd modbus = [](TLinkRun& run, uint16_t port) {
    run.Add<TModbusTCP>(QStringLiteral("TModbus_ReadRegs"), [&](TModbusTCP& d) { d.Port = port; });
  };
  const TAdd panel = [](TLinkRun& run, uint16_t port) {
    run.Add<TtlTCP>(QStringLiteral("TtlTCP"), [&](TtlTCP& d) { d.Port = port; });
  };
  const struct {
    const char* Name;
    TAdd First, Second;
  } pairs[] = {{"value link and raw link", value, raw},
               {"raw link and Modbus", raw, modbus},
               {"raw link and remote panel", raw, panel},
               {"Modbus and remote panel", modbus, panel}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.Name);
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    TLinkRun run;
    pair.First(run, peer.serverPort());
    pair.Second(run, peer.serverPort());
    run.Start();
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
    // Poll for accepts while cycling; the count is checked below rather than through Until's
    // result.
    run.Until([&] {
      peer.waitForNewConnection(1);
      while (QTcpSocket* s = peer.nextPendingConnection()) accepted.emplace_back(s);
      return accepted.size() >= 2;
    });
    // Two accepted sockets show that each link opened its own connection.
    EXPECT_EQ(accepted.size(), 2u) << "one connection shared by two kinds of link";
  }
}

TEST_F(RawLink, ARecordKeepsTheSettingsAndTheIniTheHost) {
  TDeviceHarness h(QStringLiteral("TPureTCP"));
  auto& d = h.DeviceAs<TPureTCP>();
  d.Mode = 1;
  d.Host = QStringLiteral("10.0.0.7");
  d.Port = 31234;
  d.ReceiveMode = rmFixed;
  d.Count = 12;
  d.DelimiterText = QStringLiteral("10");
  d.PrefixText = QStringLiteral("\"<\"");
  d.SuffixText = QStringLiteral("\">\"");
  d.ResponseTimeout = 250;
  // RoundTrip restores every setting set above, compared in two tuples; CopyIni is then checked
  // only for Host.
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TPureTCP&>(*copy->Device);
  EXPECT_EQ(std::tuple(back.Mode, back.Host, back.Port, back.ReceiveMode, back.Count),
            std::tuple(d.Mode, d.Host, d.Port, d.ReceiveMode, d.Count));
  EXPECT_EQ(std::tuple(back.DelimiterText, back.PrefixText, back.SuffixText, back.ResponseTimeout),
            std::tuple(d.DelimiterText, d.PrefixText, d.SuffixText, d.ResponseTimeout));
  TDeviceHarness other(QStringLiteral("TPureTCP"));
  h.CopyIni(other.Device());
  EXPECT_EQ(other.DeviceAs<TPureTCP>().Host, "10.0.0.7");
}

}  // namespace test_raw_link

namespace test_raw_link {

// Two client devices on one connection: a line that the second one asked for shows on both, as
// the connection's received text. During the run the first one moves to another port: the
// connection stays with the second one, which goes on receiving and sending on it.
TEST_F(RawLink, TwoClientsOnOneConnectionShowItsTextAndOneLeavingLeavesItOpen) {
  QTcpServer peer, moved;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(moved.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  TPureTCP& first = AddRaw(run, 0, peer.serverPort());
  AddRaw(run, 0, peer.serverPort());
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, peer));
  ASSERT_TRUE(s);
  // The second device's connection is the one the test uses throughout.
  ASSERT_TRUE(run.Until([&] { return run[1].DeviceInput(kCN) == 5.0L; }));
  s->write("one\r");
  // Waiting until the bytes are written makes sure the line is on the way before the receive clock
  // falls.
  ASSERT_TRUE(s->waitForBytesWritten(2000));
  ASSERT_TRUE(Receive(run, run[1]));
  // One more cycle lets the first device, which had no clock edge, show the connection's text too.
  run.Cycle();
  EXPECT_EQ(Received(run[1]), QStringLiteral("one"));
  EXPECT_EQ(Received(run[0]), QStringLiteral("one"));

  // NoteSettings records the settings before the port changes, so RestartIfChanged sees the new
  // port and restarts the first device.
  run[0].Hardware().NoteSettings();
  first.Port = moved.serverPort();
  ASSERT_TRUE(run[0].Hardware().RestartIfChanged());
  std::unique_ptr<QTcpSocket> m(AcceptDuring(run, moved));
  ASSERT_TRUE(m) << "the moved device did not connect to its new port";
  s->write("two\r");
  ASSERT_TRUE(s->waitForBytesWritten(2000));
  ASSERT_TRUE(Receive(run, run[1]));
  EXPECT_EQ(Received(run[1]), QStringLiteral("two"));
  Send(run, run[1], QStringLiteral("back"));
  // Reading "back" on the original socket shows the second device still sends on the shared
  // connection after the first one left.
  EXPECT_EQ(ReadFor(*s, 4), QByteArray("back")) << "the shared connection was closed";
  EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);
}

}  // namespace test_raw_link
