// The remote-panel link against a fake remote panel (a server socket on 127.0.0.1): lines sent
// on a change of "$TX", lines taken by key, "Disconnect" at the end of a run, reconnects.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/property_dialog.h"
#include "io/net/remote_panel.h"
#include "tests/io/net/net_fixtures.h"

namespace test_remote_panel {

namespace {

using RemotePanel = NetTest;

enum { kTypeButton = 0, kTypeLabel = 3, kTypeTrackBar = 8 };

TtlTCP& AddPanel(TLinkRun& run, uint16_t port, uint8_t type, int32_t number) {
  return run.Add<TtlTCP>(QStringLiteral("TtlTCP"), [&](TtlTCP& d) {
    d.Port = port;
    d.ControlType = type;
    d.Number = number;
  });
}

QString Received(TDeviceHarness& h) { return h.Bench.Text(h.Hardware().OutputCount - 1); }

// Past the quiet time after the device's connect (the run's clock moves 1 ms a cycle). The
// panel may accept before the device's thread has seen the connection: a device that is not
// yet connected sends nothing however many cycles pass, so its connection is waited for.
void PastQuiet(TLinkRun& run, TtlTCP& device) {
  ASSERT_TRUE(run.Until([&] { return device.Client && device.Client->Connected(); }));
  run.Cycle(int(TtlTCP::QuietMs) + 2);
}

}  // namespace

TEST_F(RemotePanel, SendsEachChangeOnceAndDisconnectAtTheEnd) {
  QTcpServer panel;
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  TtlTCP& device = AddPanel(run, panel.serverPort(), kTypeTrackBar, 2);
  run[0].Bench.SetText(0, QStringLiteral("10"));
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, panel));
  ASSERT_TRUE(s);
  run.Cycle(5);
  EXPECT_EQ(s->bytesAvailable(), 0) << "quiet after the connect";
  ASSERT_NO_FATAL_FAILURE(PastQuiet(run, device));
  EXPECT_EQ(ReadFor(*s, 16), QByteArray("tlTrackBar2;10\r\n"));
  run[0].Bench.SetText(0, QStringLiteral("11"));
  run.Cycle(3);
  run[0].Bench.SetText(0, QStringLiteral("11"));
  run.Cycle(3);
  EXPECT_EQ(ReadFor(*s, 16), QByteArray("tlTrackBar2;11\r\n")) << "once";
  run.Stop();
  EXPECT_EQ(ReadFor(*s, 12), QByteArray("Disconnect\r\n"));
  EXPECT_TRUE(s->state() == QAbstractSocket::UnconnectedState || s->waitForDisconnected(2000));

  // The next run does not repeat the text sent last.
  run.Start();
  s.reset(AcceptDuring(run, panel));
  ASSERT_TRUE(s);
  ASSERT_NO_FATAL_FAILURE(PastQuiet(run, device));
  run.Cycle(3);
  run[0].Bench.SetText(0, QStringLiteral("12"));
  run.Cycle(3);
  EXPECT_EQ(ReadFor(*s, 16), QByteArray("tlTrackBar2;12\r\n"));
}

TEST_F(RemotePanel, LinesGoToTheDevicesOfTheirKey) {
  QTcpServer panel;
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  AddPanel(run, panel.serverPort(), kTypeLabel, 1);
  AddPanel(run, panel.serverPort(), kTypeButton, 1);
  AddPanel(run, panel.serverPort(), kTypeButton, 12);
  AddPanel(run, panel.serverPort(), kTypeLabel, 1);  // the same key as the first
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, panel));
  ASSERT_TRUE(s);
  auto say = [&](const QByteArray& line, size_t device, const QString& expected) {
    s->write(line);
    s->flush();
    return run.Until([&] { return Received(run[device]) == expected; });
  };
  // Lines end with CR LF: each LF is left before the next line.
  ASSERT_TRUE(say("tlLabel1;a;b\r\n", 0, QStringLiteral("a;b")));
  EXPECT_EQ(Received(run[3]), "a;b") << "both devices of a key take the line";
  ASSERT_TRUE(say("tlButton12;x\r\n", 2, QStringLiteral("x")));
  EXPECT_EQ(Received(run[1]), "") << "tlButton1 is not tlButton12";
  ASSERT_TRUE(say("tlButton1;y\r\n", 1, QStringLiteral("y")));
  EXPECT_EQ(Received(run[2]), "x");
  ASSERT_TRUE(say("tlLabel1 no separator\r\ntlButton1;" + QByteArray(1500, 'z') + "\r", 1,
                  QString(RemotePanelTextLimit, QLatin1Char('z'))));
  EXPECT_EQ(Received(run[0]), "a;b") << "a line without the key's ';' changes nothing";
  EXPECT_EQ(Received(run[2]), "x");
}

TEST_F(RemotePanel, ATextNotDeliveredGoesOutAfterTheReconnect) {
  const uint16_t port = FreePort();
  TLinkRun run;
  TtlTCP& d = AddPanel(run, port, kTypeLabel, 7);
  run[0].Bench.SetText(0, QStringLiteral("first"));
  run.Start();  // nobody listens yet
  run.Cycle(3);
  EXPECT_EQ(d.Client->Connected(), false);
  // A write that finds no connection (as when the link dropped just before it).
  d.Quiet = false;
  d.Transmit();
  EXPECT_EQ(d.LastSent, "first");
  run.Until([] { return false; }, 50);

  QTcpServer panel;
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, port));
  // Retries come in seconds 0, 10, .. 50 of the clock.
  QTcpSocket* accepted = nullptr;
  run.Until(
      [&] {
        panel.waitForNewConnection(5);
        accepted = panel.nextPendingConnection();
        return accepted != nullptr;
      },
      12000);
  std::unique_ptr<QTcpSocket> s(accepted);
  ASSERT_TRUE(s);
  ASSERT_NO_FATAL_FAILURE(PastQuiet(run, d));
  EXPECT_EQ(ReadFor(*s, 16), QByteArray("tlLabel7;first\r\n"));
}

// A panel that takes no connection (its queue is full) keeps the device's connect waiting: the
// cycles of the retry second that pass meanwhile start no attempt of their own, so the quiet
// time counts from when the attempt began and the first text goes out 2 s after that, not 2 s
// after the last cycle of that second.
TEST_F(RemotePanel, CyclesDuringAPendingConnectLeaveTheAttemptAndItsQuietTime) {
  QTcpServer panel;
  panel.setListenBacklogSize(0);  // one connection waits to be taken; later ones wait outside
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, 0));
  panel.pauseAccepting();
  QTcpSocket queued;
  queued.connectToHost(QHostAddress::LocalHost, panel.serverPort());
  ASSERT_TRUE(queued.waitForConnected(2000));
  TLinkRun run;
  TtlTCP& d = AddPanel(run, panel.serverPort(), kTypeLabel, 3);
  run[0].Bench.SetText(0, QStringLiteral("hello"));
  run.Start();  // second 0 of the clock
  ASSERT_TRUE(d.Client);
  const uint32_t began = d.ConnectTick;
  run.Cycle(500);
  ASSERT_TRUE(d.Client->Connecting());
  EXPECT_EQ(d.ConnectTick, began);

  panel.resumeAccepting();
  std::unique_ptr<QTcpSocket> first(AcceptDuring(run, panel));
  ASSERT_TRUE(first);
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, panel));
  ASSERT_TRUE(s);
  ASSERT_TRUE(run.Until([&] { return d.Client->Connected(); }));
  const uint32_t passed = GetTickCount() - began;
  ASSERT_LT(passed, TtlTCP::QuietMs - 100) << "the test's cycles outran the quiet time";
  run.Cycle(int(TtlTCP::QuietMs - passed) + 2);
  EXPECT_EQ(ReadFor(*s, 16), QByteArray("tlLabel3;hello\r\n"));
}

TEST_F(RemotePanel, RecordAndDialog) {
  TDeviceHarness h(QStringLiteral("TtlTCP"));
  auto& d = h.DeviceAs<TtlTCP>();
  EXPECT_EQ(std::tuple(d.Name, d.Host, d.Port, d.HelpContext),
            std::tuple(QStringLiteral("tlTCP"), QStringLiteral("127.0.0.1"), uint16_t(31000), 35990));
  EXPECT_EQ(h.Hardware().Inputs[0].Name(), "$TX");
  const int32_t result = h.Configure([&](TDefault_Dlg* dlg) {
    TComboProp* type = nullptr;
    TSpinProp* number = nullptr;
    TEditProp* port = nullptr;
    for (const auto& row : dlg->Props->Props) {
      if (row->Caption == "Type") type = dynamic_cast<TComboProp*>(row.get());
      if (row->Caption == "Number") number = dynamic_cast<TSpinProp*>(row.get());
      if (row->Caption == "Port [TCP]") port = dynamic_cast<TEditProp*>(row.get());
    }
    ASSERT_TRUE(type && number && port);
    EXPECT_EQ(type->Ed()->Combo->count(), 9);
    type->Ed()->Combo->setCurrentIndex(kTypeTrackBar);
    number->Ed()->Spin->setValue(1000);
    port->Ed()->Edit->setText(QStringLiteral("31500"));
    dlg->OKBtn->click();
  });
  ASSERT_EQ(result, 1);
  EXPECT_EQ(d.Key(), "tlTrackBar1000");
  d.Host = QStringLiteral("10.1.2.3");
  auto copy = h.RoundTrip();
  auto& back = dynamic_cast<TtlTCP&>(*copy->Device);
  EXPECT_EQ(std::tuple(back.Host, back.Port, back.Number, back.ControlType),
            std::tuple(QStringLiteral("10.1.2.3"), uint16_t(31500), 1000, uint8_t(kTypeTrackBar)));
}

TEST_F(RemotePanel, StartsAndStopsLeaveNoThreads) {
  const auto threads = [] {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
  };
  QTcpServer panel, modbus;
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, 0) && modbus.listen(QHostAddress::LocalHost, 0));
  const auto before = threads();
  for (int k = 0; k < 100; ++k) {
    TLinkRun run;
    AddPanel(run, panel.serverPort(), kTypeButton, 1);
    AddPanel(run, FreePort(), kTypeButton, 2);  // nobody listens
    run.Add<TIOInterface>(QStringLiteral("TModbus_ReadRegs"), [&](TIOInterface& d) {
      static_cast<TPureTCP&>(d).Port = modbus.serverPort();
    });
    run.Start();
    run.Cycle(k % 3);
    run.Stop();
    for (QTcpServer* server : {&panel, &modbus})
      while (QTcpSocket* s = server->nextPendingConnection()) delete s;
  }
  EXPECT_LE(threads(), before + 2);  // Qt may keep helper threads of its own
}

}  // namespace test_remote_panel

namespace test_remote_panel {

// During a run a button on the panel starts again with another number: the label beside it,
// untouched, keeps the connection they share and takes the panel's next line; the button's next
// text goes out under its new key. No "Disconnect" was said meanwhile.
TEST_F(RemotePanel, AControlStartedAgainLeavesTheOthersListAndConnectionAlone) {
  QTcpServer panel;
  ASSERT_TRUE(panel.listen(QHostAddress::LocalHost, 0));
  TLinkRun run;
  TtlTCP& button = AddPanel(run, panel.serverPort(), kTypeButton, 1);
  TtlTCP& label = AddPanel(run, panel.serverPort(), kTypeLabel, 1);
  run.Start();
  std::unique_ptr<QTcpSocket> s(AcceptDuring(run, panel));
  ASSERT_TRUE(s);
  ASSERT_NO_FATAL_FAILURE(PastQuiet(run, label));

  run[0].Hardware().NoteSettings();
  button.Number = 2;
  ASSERT_TRUE(run[0].Hardware().RestartIfChanged());
  s->write("tlLabel1;after\r");
  ASSERT_TRUE(s->waitForBytesWritten(2000));
  EXPECT_TRUE(run.Until([&] { return Received(run[1]) == QStringLiteral("after"); }))
      << "the label took \"" << Received(run[1]).toStdString() << "\"";
  ASSERT_NO_FATAL_FAILURE(PastQuiet(run, button));
  run[0].Bench.SetText(0, QStringLiteral("on"));
  run.Cycle(3);
  EXPECT_EQ(ReadFor(*s, 14), QByteArray("tlButton2;on\r\n"));
}

}  // namespace test_remote_panel
