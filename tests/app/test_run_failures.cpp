// Failures during a run, through the real main window and front panel.
//
// A COM line that goes away during a run, as an unplugged USB-serial adapter leaves it. A device on COM 1 (one whose start and stop write, one
// whose start writes, one that only listens) beside a healthy Velleman K8056 relay card on COM 2
// placed after it; each line's far end is a pseudo-terminal the test holds. The far end of COM 1
// closes during the run; the user stops, or the device writes and the cycle's failure stops the
// run, or the hang-up alone stops it. Then every component is stopped, neither line is held, at
// most one box names the device and COM 1; a new line mapped to COM 1 serves the next run, where
// the device's start reaches the new line and the relay card exchanges.
//
// A network device whose start or stop throws (a test double of the value link) beside a value
// link serving a port to a peer: the run ends with one box naming the double, the server is let
// go (its peer disconnected, its port free), and the next run serves the peer again.
#include <QTcpServer>
#include <QTcpSocket>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "drivers/serial/relay_cards.h"
#include "drivers/serial/weather_receiver.h"
#include "io/net/value_link.h"
#include "io/serial_device.h"
#include "panel/inputs/switch.h"
#include "platform/ini_file.h"
#include "tests/app/serial_journey.h"
#include "tests/app/user_journey.h"
#include "tests/fakes/pty_peer.h"

namespace lost_lines {

// A device class on COM 1: the pin a panel switch drives (the test clicks it to make the device
// write), what its start writes on a fresh line, and, for one that listens, the peer's frame for
// reading n and the value it then shows on its first input.
struct TMember {
  const char* Class;
  const char* Switched = nullptr;
  QByteArray StartSends;
  std::function<QByteArray(int n)> Frame;
  std::function<Extended(int n)> Shown;
};

// An ELV outdoor sensor I V1.1 frame of sensor code 4 with a temperature of 100 + n degrees.
QByteArray SensorFrame(int n) {
  const int tenths = 1000 + 10 * n;
  const char bytes[] = {0x02, 4, char(tenths / 128), char(tenths % 128), 0, 0, 0, 0x03};
  return QByteArray(bytes, 8);
}

const TMember kMembers[] = {
    {"TVoltcraft_Digi35CPU", "EN", "V050\r\nC250\r\nL\r", nullptr, nullptr},
    {"TSerRelais", "1K1", QByteArray("\x01\x01\x00\x00", 4), nullptr, nullptr},
    {"TWettersensor", nullptr, {}, SensorFrame, [](int n) { return Extended(1000 + 10 * n) / 10; }},
};

// How the run with the lost line ends.
enum class TEnding { UserStops, DeviceWrites, HangUpAlone, NothingLost };

class LostLineJourney : public TSerialJourneyFixture,
                        public testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    TSerialJourneyFixture::SetUp();
    FPreviousHook = SetDialogHook(FirstButtonAnswers(FBoxes));
  }
  void TearDown() override {
    SetDialogHook(std::move(FPreviousHook));
    TSerialJourneyFixture::TearDown();
  }

  void MapCom(int com, const QString& path) {
    TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
    ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(com), path);
    ASSERT_TRUE(ports.UpdateFile());
  }

  // The device of class `member` on COM 1 with a panel switch on its switched pin, and a K8056
  // relay card on COM 2 after it with a switch on R1, each set to its line in its dialog.
  void Place(TForm1& form, const TMember& member) {
    TDraft d(1500, 40);
    // The switches are numbered in the order they are placed.
    TIOBauteil* cardSwitch = d.Add("TBTSchalter", {200, 3400}, 1);
    TBTHardware* device = d.AddHardware(NewDevice(QString::fromLatin1(member.Class)), {2500, 400}, 1);
    if (member.Frame)
      dynamic_cast<TWettersensor&>(*device->Device).InPort().SetSensorCode(4);
    if (member.Switched)
      d.Wire(d.Add("TBTSchalter", {200, 400}, 2)->Outputs[0], InputNamed(*device, member.Switched));
    TBTHardware* card = d.AddHardware(NewDevice(QStringLiteral("TK8056")), {2500, 3400}, 2);
    d.Wire(cardSwitch->Outputs[0], InputNamed(*card, "R1"));
    d.PasteInto(*form.CurrentSheet);
    StackPanelElements(*form.TopSheet);
    for (TBTHardware* hw : All<TBTHardware>(*form.TopSheet, "TBTHardware")) {
      (hw->Number == 1 ? FDevice : FCard) = hw;
      const QString com = QStringLiteral("COM %1").arg(hw->Number);
      ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [&](TDefault_Dlg* dialog) { PickCom(dialog, com); }));
    }
    ASSERT_TRUE(FDevice && FCard);
    FSwitches = ElementsByNumber<TSchalter>(*form.TopSheet, "TBTSchalter", member.Switched ? 2 : 1);
  }

  static const TBauteilPin& InputNamed(TBTHardware& hw, const char* name) {
    for (int32_t i = 0; i < hw.Inputs.Count(); ++i)
      if (hw.Inputs[i].Name() == QLatin1String(name)) return hw.Inputs[i];
    ADD_FAILURE() << "no input " << name;
    return hw.Inputs[0];
  }

  void Click(TForm1& form, TSchalter* sw) {
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
    Cycles(form, 3);
  }

  // The relay card's frame reaches its line's peer for each switch of R1 (the other relays,
  // open, read high).
  void CardWorks(TForm1& form, TPtyPeer& peer) {
    peer.Take();
    Click(form, FSwitches.front());
    const uint8_t status = FSwitches.front()->GetEingeschaltet() ? 0xFF : 0x7F;
    const char frame[] = {0x0D, 1, 0x42, char(status), char(-(0x0D + 1 + 0x42 + status))};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peer.Received().contains(QByteArray(frame, 5)); }, 5000))
        << "the relay card's line got " << peer.Received().toHex().toStdString();
  }

  // The device works on COM 1's line: a listening one shows a new reading its peer sends.
  void DeviceWorks(const TMember& member, TPtyPeer& peer) {
    if (!member.Frame) return;
    const int n = ++FReadings;
    peer.Send(member.Frame(n));
    const auto shown = [&] { return FDevice->Device->Ports.at(0)->Pins.at(0)->Value; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == member.Shown(n); }, 5000))
        << "the device shows " << double(shown()) << ", not " << double(member.Shown(n));
  }

  // Nothing of the run is left: no component runs, no line is held.
  void ExpectAllLetGo(const TPtyPeer& one, const TPtyPeer& two) {
    EXPECT_FALSE(SimRunning);
    for (TBTHardware* hw : {FDevice, FCard}) {
      EXPECT_FALSE(hw->RunStarted) << hw->Device->ClassName().toStdString();
      EXPECT_FALSE(hw->Device->Running) << hw->Device->ClassName().toStdString();
      for (const auto& port : hw->Device->Ports) EXPECT_FALSE(port->Running);
    }
    EXPECT_FALSE(one.Held()) << "COM 1's line is held after the run";
    EXPECT_FALSE(two.Held()) << "COM 2's line is held after the run";
  }

  QStringList FBoxes;
  TDialogHook FPreviousHook;
  TBTHardware* FDevice = nullptr;
  TBTHardware* FCard = nullptr;
  std::vector<TSchalter*> FSwitches;  // the relay card's, then the device's
  int FReadings = 0;
};

TEST_P(LostLineJourney, EverythingIsLetGoTheLossIsSaidOnceAndTheNextRunWorks) {
  const TMember& member = kMembers[GetParam()];
  std::vector<TEnding> endings{TEnding::UserStops, TEnding::HangUpAlone, TEnding::NothingLost};
  if (member.Switched) endings.push_back(TEnding::DeviceWrites);
  for (const TEnding ending : endings) {
    SCOPED_TRACE(int(ending));
    FBoxes.clear();
    FReadings = 0;
    auto one = std::make_unique<TPtyPeer>();
    TPtyPeer two;
    ASSERT_NO_FATAL_FAILURE(MapCom(1, one->Path()));
    ASSERT_NO_FATAL_FAILURE(MapCom(2, two.Path()));
    TForm1& form = Launch();
    ASSERT_NO_FATAL_FAILURE(Place(form, member));

    StartRun(form);
    if (!member.StartSends.isEmpty()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return one->Received().startsWith(member.StartSends); }, 5000))
          << "the start wrote " << one->Received().toHex().toStdString();
    }
    DeviceWorks(member, *one);
    CardWorks(form, two);

    switch (ending) {
      case TEnding::UserStops:
        one->HangUp();
        if (SimRunning) QTest::mouseClick(form.SB_Stop, Qt::LeftButton);
        break;
      case TEnding::DeviceWrites:
        one->HangUp();
        if (SimRunning) QTest::mouseClick(FSwitches.back(), Qt::LeftButton, {},
                                          FSwitches.back()->rect().center());
        break;
      case TEnding::HangUpAlone:
        one->HangUp();
        break;
      case TEnding::NothingLost:
        QTest::mouseClick(form.SB_Stop, Qt::LeftButton);
        break;
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 5000)) << "the run goes on";
    ExpectAllLetGo(*one, two);
    if (ending == TEnding::NothingLost) {
      EXPECT_EQ(FBoxes, QStringList());
    } else {
      ASSERT_EQ(FBoxes.size(), 1) << FBoxes.join(u'\n').toStdString();
      EXPECT_TRUE(FBoxes[0].contains(FDevice->GetUserText() + QStringLiteral(" (") +
                                     FDevice->Prefix + QStringLiteral("1): COM 1: ")))
          << FBoxes[0].toStdString();
      EXPECT_TRUE(FBoxes[0].contains(QStringLiteral("die Verbindung ist getrennt")))
          << FBoxes[0].toStdString();
    }

    // The user plugs a new adapter in and maps it to COM 1: the next run works on it.
    FBoxes.clear();
    one = std::make_unique<TPtyPeer>();
    ASSERT_NO_FATAL_FAILURE(MapCom(1, one->Path()));
    StartRun(form);
    if (!member.StartSends.isEmpty()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return one->Received().startsWith(member.StartSends); }, 5000))
          << "the start wrote " << one->Received().toHex().toStdString() << " on the new line";
    }
    DeviceWorks(member, *one);
    CardWorks(form, two);
    StopRun(form);
    EXPECT_EQ(FBoxes, QStringList());
    ExpectAllLetGo(*one, two);
    QuitWithoutSaving();
    FreeSerialPorts();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, LostLineJourney, testing::Range(size_t(0), std::size(kMembers)),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(kMembers[info.param].Class + 1);
                         });

// A device whose start fails once it has taken what it needs (a connection, a line), or whose
// stop fails before it lets go of anything: whatever a device does, the run must let the others,
// and what the device itself took, go.
struct TDoublesFail {
  static inline bool AtStart = false;
  static inline bool AtStop = false;
};
template <class TBase>
class TFailing : public TBase {
 public:
  void SimStart() override {
    TBase::SimStart();
    if (TDoublesFail::AtStart) throw std::runtime_error("the start failed");
  }
  void SimStop() override {
    if (TDoublesFail::AtStop) throw std::runtime_error("the stop failed");
    TBase::SimStop();
  }
};
using TFailingLink = TFailing<TTCP>;
using TFailingCard = TFailing<TK8056>;

class FailingDeviceJourney : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    RegisterDeviceClass<TFailingLink>(QStringLiteral("TFailingLink"));
    RegisterDeviceClass<TFailingCard>(QStringLiteral("TFailingCard"));
    FPreviousHook = SetDialogHook(FirstButtonAnswers(FBoxes));
  }
  void TearDown() override {
    SetDialogHook(std::move(FPreviousHook));
    TDeviceJourneyFixture::TearDown();
    TDoublesFail::AtStart = TDoublesFail::AtStop = false;
  }

  // A slow run starts with the doubles failing at their start, or at their stop; true when it
  // runs (a failed start ends it).
  static bool StartWithDoublesFailing(TForm1& form, bool atStart) {
    TDoublesFail::AtStart = atStart;
    TDoublesFail::AtStop = !atStart;
    form.cbSpeed->setCurrentIndex(1);
    form.StartSimulation();
    EXPECT_EQ(SimRunning, !atStart) << (atStart ? "the run started" : "the run did not start");
    return SimRunning;
  }
  // The doubles work again.
  static void DoublesWork() { TDoublesFail::AtStart = TDoublesFail::AtStop = false; }

  // Whether something listens on the loopback port.
  static bool Listening(uint16_t port) {
    QTcpServer probe;
    return !probe.listen(QHostAddress::LocalHost, port);
  }

  // The one box of the run names the double and what failed.
  void ExpectSaidOnce(TBTHardware& failing, bool start) {
    ASSERT_EQ(FBoxes.size(), 1) << FBoxes.join(u'\n').toStdString();
    EXPECT_TRUE(FBoxes[0].contains(failing.GetUserText() + QStringLiteral(" (") + failing.Prefix +
                                   QString::number(failing.Number) + QStringLiteral("): the ") +
                                   (start ? "start" : "stop") + " failed"))
        << FBoxes[0].toStdString();
    FBoxes.clear();
  }

  QStringList FBoxes;
  TDialogHook FPreviousHook;
};

TEST_F(FailingDeviceJourney, TheOtherLinksAreLetGoAndTheNextRunServesAgain) {
  struct TRow {
    const char* What;
    bool FailStart;  // else its stop fails
    bool DoubleFirst;
  };
  const TRow rows[] = {{"a start that fails after the server started", true, false},
                       {"a stop that fails before the server stops", false, true}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    FBoxes.clear();
    QTcpServer peerOfTheDouble;  // the double's link leads here
    ASSERT_TRUE(peerOfTheDouble.listen(QHostAddress::LocalHost, 0));
    uint16_t served = 0;
    {
      QTcpServer probe;
      ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
      served = probe.serverPort();
    }
    TForm1& form = Launch();
    TDraft d(1500, 40);
    const auto place = [&](const char* cls, int32_t number) {
      auto device = NewDevice(QString::fromLatin1(cls));
      auto& link = static_cast<TTCP&>(*device);
      const bool server = QByteArray(cls) == "TTCP";
      link.Mode = server ? 1 : 0;
      link.Host = QStringLiteral("127.0.0.1");
      link.Port = server ? served : peerOfTheDouble.serverPort();
      link.Channel = 7;
      d.AddHardware(std::move(device), {2500, 400 + 3000 * number}, number);
    };
    place(row.DoubleFirst ? "TFailingLink" : "TTCP", 1);
    place(row.DoubleFirst ? "TTCP" : "TFailingLink", 2);
    d.PasteInto(*form.CurrentSheet);
    TBTHardware* server = Device(*form.TopSheet, "TTCP");
    TBTHardware* failing = Device(*form.TopSheet, "TFailingLink");
    ASSERT_TRUE(server && failing);
    const auto received = [&] { return server->Device->Ports.at(1)->Pins.at(0)->Value; };

    // The server's peer connects and sends a value, which the server's device shows.
    QTcpSocket peer;
    const auto serves = [&](Extended value) {
      if (peer.state() != QAbstractSocket::ConnectedState) {
        peer.abort();
        peer.connectToHost(QHostAddress::LocalHost, served);
        if (!peer.waitForConnected(5000)) {
          ADD_FAILURE() << "the server does not listen";
          return;
        }
      }
      peer.write(MakeValueFrame(vfValue, 7, value));
      EXPECT_TRUE(QTest::qWaitFor([&] { return received() == value; }, 5000))
          << "the server shows " << double(received()) << ", not " << double(value);
    };

    if (StartWithDoublesFailing(form, row.FailStart)) {
      serves(12.5);
      StopRun(form);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return peer.state() == QAbstractSocket::UnconnectedState; }, 5000))
          << "the server keeps its peer after the run";
    }
    EXPECT_FALSE(Listening(served)) << "the server's port is held after the run";
    // The double lets nothing go itself when its stop fails; the run still ends it.
    EXPECT_FALSE(failing->RunStarted);
    EXPECT_FALSE(server->RunStarted);
    EXPECT_FALSE(server->Device->Running);
    EXPECT_TRUE(Servers().Items.empty() && Clients().Items.empty()) << "the pools keep entries";
    ExpectSaidOnce(*failing, row.FailStart);

    // The double behaves now: the next run serves the peer again.
    DoublesWork();
    StartRun(form);
    serves(25);
    StopRun(form);
    EXPECT_EQ(FBoxes, QStringList());
    EXPECT_FALSE(Listening(served));
    QuitWithoutSaving();
  }
}

// The same with relay cards on COM lines: the double on COM 1, a healthy card on COM 2. Neither
// line is held after the run (the double's own included, whose stop never reached its line), and
// the next run's starts reach both lines again.
TEST_F(FailingDeviceJourney, BothLinesAreLetGoAndTheNextRunReachesThem) {
  struct TRow {
    const char* What;
    bool FailStart;  // else its stop fails
  };
  for (const TRow& row : {TRow{"a start that fails after the other card started", true},
                          TRow{"a stop that fails before the other card stops", false}}) {
    SCOPED_TRACE(row.What);
    FBoxes.clear();
    TPtyPeer one, two;
    for (const auto& [com, peer] : {std::pair{1, &one}, std::pair{2, &two}}) {
      TIniFile ports(Path(QStringLiteral("Settings/SerialPorts.ini")));
      ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(com), peer->Path());
      ASSERT_TRUE(ports.UpdateFile());
    }
    TForm1& form = Launch();
    TDraft d(1500, 40);
    // In the order of the run: the one that fails to start comes last, the one that fails to stop
    // first.
    const char* order[] = {row.FailStart ? "TK8056" : "TFailingCard",
                           row.FailStart ? "TFailingCard" : "TK8056"};
    for (int32_t k = 0; k < 2; ++k) {
      auto device = NewDevice(QString::fromLatin1(order[k]));
      dynamic_cast<TSerialInterface&>(*device).SetComNumber(QByteArray(order[k]) == "TK8056" ? 2 : 1);
      d.AddHardware(std::move(device), {2500, 400 + 3000 * k}, k + 1);
    }
    d.PasteInto(*form.CurrentSheet);
    TBTHardware* failing = Device(*form.TopSheet, "TFailingCard");
    TBTHardware* card = Device(*form.TopSheet, "TK8056");
    ASSERT_TRUE(failing && card);
    // A card's first exchange sends its relays' frame (every relay open reads high).
    const QByteArray frame("\x0D\x01\x42\xFF\xB1", 5);
    const auto started = [&](TPtyPeer& peer) {
      return QTest::qWaitFor([&] { return peer.Received().contains(frame); }, 5000);
    };

    if (StartWithDoublesFailing(form, row.FailStart)) {
      EXPECT_TRUE(started(one) && started(two));
      StopRun(form);
    }
    EXPECT_FALSE(failing->RunStarted || card->RunStarted || card->Device->Running);
    EXPECT_FALSE(one.Held()) << "the double's line is held after the run";
    EXPECT_FALSE(two.Held()) << "the card's line is held after the run";
    ExpectSaidOnce(*failing, row.FailStart);

    DoublesWork();
    one.Take();
    two.Take();
    StartRun(form);
    EXPECT_TRUE(started(one)) << "the double's start does not reach its line";
    EXPECT_TRUE(started(two)) << "the card's start does not reach its line";
    StopRun(form);
    EXPECT_EQ(FBoxes, QStringList());
    EXPECT_FALSE(one.Held() || two.Held());
    QuitWithoutSaving();
    FreeSerialPorts();
  }
}

}  // namespace lost_lines
