// Devices that share something with others of their kind (a sensor bus and its turns, a TCP
// connection, the program-wide Modbus request slot, a DDE conversation), two of a kind on one
// peer, during a run: the first one's settings are answered through the front panel's
// configuration button and the configuration tree (cancelled after a change, confirmed
// untouched, the tree closed untouched, confirmed with the change). After each, the second one,
// untouched, still exchanges with its peer, an exchange under way across the change included:
// a new value from the peer arrives on its pins and what the circuit gives it reaches the peer.
// After the change the first one's new setting is what the peer sees at its next exchange.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <optional>
#include <stdexcept>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "components/logic/dde_components.h"
#include "components/panel_link/switches.h"
#include "core/dde.h"
#include "core/transfer_dialogs.h"
#include "drivers/ports_hid/easybus.h"
#include "io/net/modbus_link.h"
#include "io/net/raw_link.h"
#include "io/net/remote_panel.h"
#include "io/midi/midi_devices.h"
#include "io/net/value_link.h"
#include "panel/inputs/entries.h"
#include "panel/inputs/switch.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/fakes/fake_control.h"
#include "tests/fakes/fake_midi.h"
#include "tests/fakes/modbus_peer.h"
#include "tests/support/dde_peers.h"

namespace {

// A TCP peer on 127.0.0.1 in the test's own thread (the run's waits let its events through):
// what every connection sent, in arrival order, and bytes sent to every connection.
class TSharedLinkPeer {
 public:
  TSharedLinkPeer() {
    FServer.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
      while (QTcpSocket* s = FServer.nextPendingConnection()) {
        ++Accepted;
        FSockets.push_back(s);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Received += s->readAll(); });
      }
    });
  }
  uint16_t Port() const { return FServer.serverPort(); }
  bool Connected() const {
    for (QTcpSocket* s : FSockets)
      if (s->state() == QAbstractSocket::ConnectedState) return true;
    return false;
  }
  void Send(const QByteArray& bytes) {
    for (QTcpSocket* s : FSockets)
      if (s->state() == QAbstractSocket::ConnectedState) s->write(bytes);
  }
  QByteArray Received;
  // Connections taken since the peer began: a connection the devices share is not closed and
  // made again under them.
  int32_t Accepted = 0;

 private:
  QTcpServer FServer;
  std::vector<QTcpSocket*> FSockets;  // children of the server
};

// One kind that shares: the circuit with its two members (number 1 is the one changed, number 2
// the one left alone) and what drives them, the second one's exchange with its peer (`during`
// runs while it is under way), the first one's change in its dialog, and what the peer sees of
// that change.
struct TSharedKind {
  const char* Name;
  std::function<void(TDraft&)> Draft;
  std::function<void(int round, const std::function<void()>& during)> Exchanges;
  std::function<void(TDefault_Dlg*)> Change;
  std::function<void()> ChangeSeen;
};

class RunTimeSharedLinks : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    EasyBusDriver().Unload();
    UseFakeLibrary(QStringLiteral("libB32E.drv.so"));
    FBus.emplace(Folder(), QStringLiteral("B32E.drv"));
    SetDdeTransport(&FDde);
    FMidi = std::make_unique<TFakeMidi>();
  }
  void TearDown() override {
    SetDdeTransport(nullptr);
    FBus.reset();
    TDeviceJourneyFixture::TearDown();
    FMidi.reset();
    EasyBusDriver().Unload();
  }

  // The sheet's component of that class and number.
  template <class T = TIOBauteil>
  T& Numbered(const char* cls, int32_t number) {
    for (T* c : All<T>(*Form().TopSheet, cls))
      if (c->Number == number) return *c;
    throw std::runtime_error("no " + std::string(cls) + " " + std::to_string(number));
  }
  TBTHardware& Hw(int32_t number) { return Numbered<TBTHardware>("TBTHardware", number); }
  Extended In(int32_t hw, int32_t i) { return DeviceInput(Hw(hw), i).Value; }
  QString InText(int32_t hw, int32_t i) { return DeviceInput(Hw(hw), i).Text(); }

  // The operator flips panel switch `number` on and off again: one falling edge.
  void Pulse(int32_t number) {
    TSchalter& s = ElementOf<TSchalter>(&Numbered("TBTSchalter", number));
    s.SetEingeschaltet(true);
    Cycles(Form(), 3);
    s.SetEingeschaltet(false);
    Cycles(Form(), 3);
  }
  // The operator types `text` into text field `number` and confirms it.
  void Type(int32_t number, const QString& text) {
    auto& field = ElementOf<TFP_Str_Edit>(&Numbered("TBTStrEdit", number));
    field.Edit->setFocus();
    field.Edit->clear();
    QTest::keyClicks(field.Edit, text);
    QTest::keyClick(field.Edit, Qt::Key_Return);
  }
  static bool Soon(const std::function<bool()>& cond) { return QTest::qWaitFor(cond, 10000); }

  // A row of the open dialog, by caption.
  template <class T>
  static T* Row(TDefault_Dlg* dialog, const QString& caption) {
    for (auto& prop : dialog->Props->Props)
      if (prop->Caption == caption)
        if (auto* row = dynamic_cast<T*>(prop.get())) return row;
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }
  static void SetSpin(TDefault_Dlg* dialog, const QString& caption, int value) {
    if (auto* row = Row<TSpinProp>(dialog, caption)) row->Ed()->Spin->setValue(value);
  }
  static void SetEdit(TDefault_Dlg* dialog, const QString& caption, const QString& text) {
    if (auto* row = Row<TEditProp>(dialog, caption)) row->Ed()->Edit->setText(text);
  }

  // The configuration tree from the front panel's button; `inTree` acts in it, then it closes.
  static void InTree(const std::function<void(TObjektliste&)>& inTree) {
    ASSERT_TRUE(SimRunning);
    auto tree = WhenModal<TObjektliste>([&](TObjektliste* t) {
      inTree(*t);
      t->Button1->click();
    });
    Frontplatte->InternalBtn->click();
    EXPECT_TRUE(*tree) << "no configuration tree";
  }
  // The component's dialog from the tree, answered by `answer`.
  static void Configure(TIOBauteil& component, const std::function<void(TDefault_Dlg*)>& answer) {
    InTree([&](TObjektliste& t) {
      EXPECT_TRUE(OpenFromTree(t, component, answer))
          << component.GetUserText().toStdString() << " was not opened from the tree";
    });
  }

  std::optional<TFakeControl> FBus;
  TRefusingDdeTransport FDde;
  std::unique_ptr<TFakeMidi> FMidi;
};

// A 16-byte value frame as the peer of the value link sends it.
QByteArray SharedValueFrame(uint8_t kind, uint8_t channel, Extended value) {
  return MakeValueFrame(kind, channel, value);
}
// How many frames of that kind and channel (with that value for a value frame) the bytes hold,
// read from their start in 16-byte steps.
int32_t FramesIn(const QByteArray& bytes, uint8_t kind, uint8_t channel, Extended value = 0) {
  int32_t n = 0;
  for (qsizetype at = 0; at + ValueFrameSize <= bytes.size(); at += ValueFrameSize) {
    const char* f = bytes.constData() + at;
    n += uint8_t(f[10]) == kind && uint8_t(f[11]) == channel &&
         (kind != vfValue || ValueFrameValue(f) == double(value));
  }
  return n;
}

}  // namespace

TEST_F(RunTimeSharedLinks, TheOthersOfAKindGoOnAndTheChangeTakesEffect) {
  TFakeControl& bus = *FBus;
  TModbusPeer modbus;
  ASSERT_TRUE(modbus.Listening());
  TSharedLinkPeer panel, values, raw, rawMoved;
  TOtherProgram other(QStringLiteral("Other"));
  other.Set(QStringLiteral("T"), QStringLiteral("I2"), QStringLiteral("-"));
  other.Set(QStringLiteral("T"), QStringLiteral("I3"), QStringLiteral("third"));

  // Hardware component k at the left, k from 1.
  const auto placed = [](TDraft& d, std::unique_ptr<TIOInterface> device, int32_t k) {
    TBTHardware* hw = d.AddHardware(std::move(device), {1200, 300 + 2400 * (k - 1)}, k);
    hw->RuntimeAdjustable = true;
    return hw;
  };
  const auto switchTo = [](TDraft& d, int32_t number, const TBauteilPin& in) {
    d.Wire(d.Add("TBTSchalter", {200, 300 + 800 * (number - 1)}, number)->Outputs[0], in);
  };
  const auto fieldTo = [](TDraft& d, int32_t number, const TBauteilPin& in) {
    d.Wire(d.Add("TBTStrEdit", {200, 6000 + 800 * (number - 1)}, number)->Outputs[0], in);
  };

  // EASYBUS sensors 1 and 2 on one bus at COM 1, at addresses 1 and 2; the answers of COM 1
  // alone reach the second one as readings.
  const auto easyBusDraft = [&](TDraft& d) {
    for (int32_t k = 1; k <= 2; ++k) {
      auto device = NewDevice(QStringLiteral("TEasyBus"));
      auto& sensor = static_cast<TEasyBus&>(*device);
      sensor.ComNumber = 1;
      sensor.BaseAddress = uint16_t(k);
      switchTo(d, k, placed(d, std::move(device), k)->Inputs[3]);  // "|TRG"
    }
  };
  const auto easyBusExchanges = [&](int round, const std::function<void()>& during) {
    bus.Reset();
    bus.ScriptDouble("EBTransmit.1", 10.0 + round);
    bus.Script("EBTransmit.block", 1);
    const int entered = bus.Poke("Fake_Entered");
    Pulse(2);
    EXPECT_TRUE(Soon([&] { return bus.Poke("Fake_Entered") > entered; }))
        << "the untouched sensor did not transmit";
    EXPECT_EQ(bus.Calls().filter(QStringLiteral("EBTransmit(2,0,")).size(), 1);
    during();
    bus.Poke("Fake_Release");
    EXPECT_TRUE(Soon([&] { return In(2, 0) == 10.0 + round && In(2, 3) == 0; }))
        << "the untouched sensor shows " << double(In(2, 0)) << ", busy " << double(In(2, 3));
  };
  const TSharedKind kinds[] = {
      {"EASYBUS sensors on one bus: the first one's function", easyBusDraft, easyBusExchanges,
       [](TDefault_Dlg* dialog) {
         PickIn(dialog, QStringLiteral("Function"), QStringLiteral("12 EB_GetSerialNumber"));
       },
       [&] {
         bus.Reset();
         Pulse(1);
         EXPECT_TRUE(Soon([&] {
           return !bus.Calls().filter(QStringLiteral("EBTransmit(1,12,")).isEmpty() && In(1, 3) == 0;
         })) << bus.Calls().join(QStringLiteral(" | ")).toStdString();
       }},
      {"EASYBUS sensors on one bus: the first one's port", easyBusDraft, easyBusExchanges,
       [](TDefault_Dlg* dialog) { PickCom(dialog, QStringLiteral("COM 2")); },
       [&] {
         bus.Reset();
         bus.ScriptDouble("EBTransmit.2", 77);
         Pulse(1);
         EXPECT_TRUE(Soon([&] { return In(1, 0) == 77 && In(1, 3) == 0; }))
             << "the moved sensor shows " << double(In(1, 0)) << ", busy " << double(In(1, 3));
       }},
      {"EASYBUS sensors on one bus: the first one set to no port", easyBusDraft, easyBusExchanges,
       [](TDefault_Dlg* dialog) { PickCom(dialog, EasyBusComList()[0]); },
       [&] {
         // A sensor without a port never transmits: it shows no reading and stays busy, while
         // the turns go round to the other one, which finds the bus as it left it.
         bus.Reset();
         bus.ScriptDouble("EBTransmit", 66);
         bus.ScriptDouble("EBTransmit.1", 55);
         const Extended shown = In(1, 0);
         Pulse(1);
         Pulse(2);
         EXPECT_TRUE(Soon([&] { return In(2, 0) == 55 && In(2, 3) == 0; }))
             << "the other sensor shows " << double(In(2, 0)) << ", busy " << double(In(2, 3));
         EXPECT_EQ(In(1, 0), shown);
         EXPECT_EQ(In(1, 3), 5.0L) << "the sensor without a port is not busy";
         // Nor does it take the bus from the other one.
         EXPECT_EQ(bus.Calls().join(QStringLiteral(" | ")).toStdString(), "EBTransmit(2,0,5,5,5)");
       }},
      {"remote-panel controls on one panel: a button's number",
       [&](TDraft& d) {
         for (int32_t k = 1; k <= 2; ++k) {
           auto device = NewDevice(QStringLiteral("TtlTCP"));
           auto& control = static_cast<TtlTCP&>(*device);
           control.Port = panel.Port();
           control.ControlType = k == 1 ? 0 : 3;  // tlButton1, tlLabel1
           control.Number = 1;
           fieldTo(d, k, placed(d, std::move(device), k)->Inputs[0]);  // "$TX"
         }
       },
       [&](int round, const std::function<void()>& during) {
         const QString text = QStringLiteral("news %1").arg(round);
         ASSERT_TRUE(Soon([&] { return panel.Connected(); }));
         panel.Send(QStringLiteral("tlLabel1;%1\r").arg(text).toLatin1());
         during();
         EXPECT_TRUE(Soon([&] { return InText(2, 0) == text; }))
             << "the label shows \"" << InText(2, 0).toStdString() << "\"";
         const QByteArray line = QStringLiteral("tlLabel1;out %1\r\n").arg(round).toLatin1();
         Type(2, QStringLiteral("out %1").arg(round));
         EXPECT_TRUE(Soon([&] { return panel.Received.contains(line); }))
             << "the panel took " << panel.Received.toStdString();
         EXPECT_EQ(panel.Accepted, 1) << "the shared connection was made again";
       },
       [](TDefault_Dlg* dialog) { SetSpin(dialog, QStringLiteral("Nummer"), 2); },
       [&] {
         Type(1, QStringLiteral("pressed"));
         EXPECT_TRUE(Soon([&] { return panel.Received.contains("tlButton2;pressed\r\n"); }))
             << "the panel took " << panel.Received.toStdString();
       }},
      {"Modbus devices on one server: a reader's start address",
       [&](TDraft& d) {
         for (int32_t k = 1; k <= 2; ++k) {
           auto device = NewDevice(QStringLiteral("TModbus_ReadRegs"));
           auto& reader = static_cast<TModbusTCP&>(*device);
           reader.Port = modbus.Port();
           reader.StartAddress = k == 1 ? 1 : 11;
           reader.ResponseTimeout = 20000;
           switchTo(d, k, placed(d, std::move(device), k)->Inputs[0]);  // "|CLK"
         }
       },
       [&](int round, const std::function<void()>& during) {
         modbus.SetRegister(10, uint16_t(100 + round));
         // The answer comes late, so that the change falls while the request is in flight.
         modbus.SetDelayMs(400);
         Pulse(2);
         EXPECT_EQ(In(2, 2), 5.0L) << "the request is not under way";
         during();
         EXPECT_TRUE(Soon([&] { return In(2, 2) == 0; }));
         EXPECT_EQ(In(2, 3), 100.0L + round) << "the untouched reader's register";
         EXPECT_EQ(In(2, 0), 0.0L) << "the untouched reader's error";
         modbus.SetDelayMs(0);
       },
       [](TDefault_Dlg* dialog) { SetSpin(dialog, QStringLiteral("Start address"), 5); },
       [&] {
         const size_t asked = modbus.Requests().size();
         Pulse(1);
         ASSERT_TRUE(Soon([&] { return modbus.Requests().size() > asked && In(1, 2) == 0; }));
         EXPECT_EQ(modbus.Requests().back().mid(8, 2).toHex(), QByteArray("0004"));
       }},
      {"value links on one connection: a channel",
       [&](TDraft& d) {
         for (int32_t k = 1; k <= 2; ++k) {
           auto device = NewDevice(QStringLiteral("TTCP"));
           auto& link = static_cast<TTCP&>(*device);
           link.Port = values.Port();
           link.Channel = uint8_t(k);
           TBTHardware* hw = placed(d, std::move(device), k);
           switchTo(d, k, hw->Inputs[0]);  // "TX"
           d.Wire(d.AddFixed({200, 3000 + 800 * k}, 5, k)->Outputs[TBTFest::OutValue],
                  hw->Inputs[1]);  // "EN"
         }
       },
       [&](int round, const std::function<void()>& during) {
         ASSERT_TRUE(Soon([&] { return values.Connected(); }));
         values.Send(SharedValueFrame(vfValue, 2, 200 + round));
         during();
         EXPECT_TRUE(Soon([&] { return In(2, 0) == 200.0L + round; }))
             << "the untouched link receives " << double(In(2, 0));
         TSchalter& s = ElementOf<TSchalter>(&Numbered("TBTSchalter", 2));
         const Extended sent = s.GetEingeschaltet() ? 0 : 5;
         const int32_t before = FramesIn(values.Received, vfValue, 2, sent);
         s.SetEingeschaltet(sent != 0);
         EXPECT_TRUE(Soon([&] { return FramesIn(values.Received, vfValue, 2, sent) > before; }))
             << "the peer took " << values.Received.toHex().toStdString();
         EXPECT_EQ(values.Accepted, 1) << "the shared connection was made again";
       },
       [](TDefault_Dlg* dialog) { SetSpin(dialog, QStringLiteral("Kanal"), 3); },
       [&] {
         EXPECT_TRUE(Soon([&] {
           return FramesIn(values.Received, vfRequest, 3) > 0 &&
                  (FramesIn(values.Received, vfValue, 3, 0) > 0 ||
                   FramesIn(values.Received, vfValue, 3, 5) > 0);
         })) << "the peer took " << values.Received.toHex().toStdString();
       }},
      {"raw TCP links on one connection: a port",
       [&](TDraft& d) {
         for (int32_t k = 1; k <= 2; ++k) {
           auto device = NewDevice(QStringLiteral("TPureTCP"));
           auto& link = static_cast<TPureTCP&>(*device);
           link.Port = raw.Port();
           link.PrefixText = k == 1 ? QStringLiteral("65") : QStringLiteral("66");  // "A", "B"
           link.SuffixText = QStringLiteral("13");
           TBTHardware* hw = placed(d, std::move(device), k);
           switchTo(d, k, hw->Inputs[1]);  // "|SND"
           if (k == 2) switchTo(d, 3, hw->Inputs[2]);  // "|REC"
         }
       },
       [&](int round, const std::function<void()>& during) {
         const QString line = QStringLiteral("line %1").arg(round);
         ASSERT_TRUE(Soon([&] { return raw.Connected() && In(2, 1) == 5; }));
         raw.Send(line.toLatin1() + "\r");
         during();
         Pulse(3);
         EXPECT_TRUE(Soon([&] { return InText(2, 0) == line; }))
             << "the untouched link received \"" << InText(2, 0).toStdString() << "\"";
         raw.Received.clear();
         Pulse(2);
         EXPECT_TRUE(Soon([&] { return raw.Received.contains("B\r"); }))
             << "the peer took " << raw.Received.toStdString();
         EXPECT_EQ(raw.Accepted, 1) << "the shared connection was made again";
       },
       [&](TDefault_Dlg* dialog) {
         SetEdit(dialog, QStringLiteral("Port [TCP]"), QString::number(rawMoved.Port()));
       },
       [&] {
         // A send clock falling while the link is down is lost: the moved link connects first.
         ASSERT_TRUE(Soon([&] { return rawMoved.Connected() && In(1, 1) == 5; }));
         Pulse(1);
         EXPECT_TRUE(Soon([&] { return rawMoved.Received.contains("A\r"); }))
             << "the moved link's new peer took " << rawMoved.Received.toStdString();
       }},
      {"DDE clients on one conversation: an item",
       [&](TDraft& d) {
         for (int32_t k = 1; k <= 2; ++k) {
           auto* client = static_cast<TBT_DDE_Client*>(
               d.Add(k == 1 ? "TBT_DDE_Client" : "TBT_DDE_Client_Poke", {1200, 300 + 2400 * (k - 1)}, k));
           client->Service = QStringLiteral("Other");
           client->Topic = QStringLiteral("T");
           client->ItemName = QStringLiteral("I%1").arg(k);
           client->RuntimeAdjustable = true;
           if (k == 2) {
             fieldTo(d, 1, client->Inputs[TBT_DDE_Client_Poke::InText]);
             switchTo(d, 1, client->Inputs[TBT_DDE_Client_Poke::InCLK]);
           }
         }
       },
       [&](int round, const std::function<void()>& during) {
         // The other program serves the conversation it has and takes no new one.
         FDde.Refuse = true;
         const QString text = QStringLiteral("b %1").arg(round);
         auto& poke = *All<TBT_DDE_Client_Poke>(*Form().TopSheet, "TBT_DDE_Client_Poke").at(0);
         other.Set(QStringLiteral("T"), QStringLiteral("I2"), text);
         during();
         other.Set(QStringLiteral("T"), QStringLiteral("I2"), text + QLatin1Char('.'));
         EXPECT_TRUE(Soon([&] { return poke.Outputs[0].Text() == text + QLatin1Char('.'); }))
             << "the untouched client shows \"" << poke.Outputs[0].Text().toStdString() << "\"";
         Type(1, QStringLiteral("poke %1").arg(round));
         Pulse(1);
         EXPECT_TRUE(Soon([&] { return other.Pokes.contains(QStringLiteral("T|I2=poke %1").arg(round)); }))
             << other.Pokes.join(QStringLiteral(" | ")).toStdString();
       },
       [](TDefault_Dlg* dialog) { SetEdit(dialog, QStringLiteral("Objekt"), QStringLiteral("I3")); },
       [&] {
         auto& client = Numbered<TBT_DDE_Client>("TBT_DDE_Client", 1);
         EXPECT_TRUE(Soon([&] { return client.Outputs[0].Text() == QStringLiteral("third"); }))
             << "the changed client shows \"" << client.Outputs[0].Text().toStdString() << "\"";
         other.Set(QStringLiteral("T"), QStringLiteral("I3"), QStringLiteral("third again"));
         EXPECT_TRUE(Soon([&] { return client.Outputs[0].Text() == QStringLiteral("third again"); }));
       }},
  };

  // A control change of controller 7 on channel 0, as the MIDI system delivers it.
  const auto controlChange = [](int value) { return uint32_t(0xB0 | 7 << 8 | value << 16); };
  TFakeMidiBackend& midi = FMidi->Backend();
  const TSharedKind midiKind{
      "MIDI receivers on one input: the input",
      [&](TDraft& d) {
        for (int32_t k = 1; k <= 2; ++k) {
          auto device = NewDevice(QStringLiteral("TMIDIReceiveInterface"));
          auto& receiver = static_cast<TMIDIInterface&>(*device);
          receiver.SetMessageType(2);  // control change
          receiver.Port()->SetChannelFilter(false);
          receiver.Port()->SetDataFilter(false);
          receiver.RebuildPinList();
          receiver.BaseAddress = 1;  // the first input
          placed(d, std::move(device), k);
        }
      },
      [&](int round, const std::function<void()>& during) {
        during();
        midi.Play(0, {controlChange(10 + round)});
        EXPECT_TRUE(Soon([&] { return In(2, 2) == 10.0L + round; }))
            << "the untouched receiver shows " << double(In(2, 2));
      },
      [](TDefault_Dlg* dialog) {
        PickIn(dialog, QStringLiteral("Eingang"), QStringLiteral("Fake MIDI In 2"));
      },
      [&] {
        midi.Play(1, {controlChange(99)});
        EXPECT_TRUE(Soon([&] { return In(1, 2) == 99.0L; }))
            << "the moved receiver shows " << double(In(1, 2));
        midi.Play(0, {controlChange(55)});
        EXPECT_TRUE(Soon([&] { return In(2, 2) == 55.0L; }));
        EXPECT_EQ(In(1, 2), 99.0L) << "the moved receiver still takes the first input";
      }};

  std::vector<const TSharedKind*> table;
  for (const TSharedKind& kind : kinds) table.push_back(&kind);
  table.push_back(&midiKind);
  for (const TSharedKind* each : table) {
    const TSharedKind& kind = *each;
    SCOPED_TRACE(kind.Name);
    FDde.Refuse = false;
    TForm1& form = Launch();
    Frontplatte->Options.InternalBtn = true;
    TDraft draft(700, 20);
    kind.Draft(draft);
    draft.PasteInto(*form.TopSheet);
    auto& changed = [&]() -> TIOBauteil& {
      for (auto& o : form.TopSheet->Objects) {
        auto* c = dynamic_cast<TIOBauteil*>(o.get());
        if (c && c->Number == 1 && c->RuntimeAdjustable) return *c;
      }
      throw std::runtime_error("no first member");
    }();
    StartRun(form);
    int round = 0;
    kind.Exchanges(++round, [] {});
    const std::vector<std::pair<const char*, std::function<void()>>> answers = {
        {"cancelled after the change",
         [&] {
           Configure(changed, [&](TDefault_Dlg* dialog) {
             kind.Change(dialog);
             dialog->Button1->click();
           });
         }},
        {"confirmed untouched", [&] { Configure(changed, [](TDefault_Dlg* d) { d->OKBtn->click(); }); }},
        {"the tree closed untouched", [&] { InTree([](TObjektliste&) {}); }},
        {"confirmed with the change",
         [&] {
           Configure(changed, [&](TDefault_Dlg* dialog) {
             kind.Change(dialog);
             dialog->OKBtn->click();
           });
         }},
    };
    for (const auto& [answer, act] : answers) {
      SCOPED_TRACE(answer);
      kind.Exchanges(++round, act);
    }
    kind.ChangeSeen();
    kind.Exchanges(++round, [] {});
    EXPECT_TRUE(SimRunning) << "the run did not go on";
    StopRun(form);
    QuitWithoutSaving();
  }
}

namespace {

// A peer of a server device, connected to its port on 127.0.0.1 from the test's own thread: what
// it took, and how often its connection went.
class TServerPeer {
 public:
  explicit TServerPeer(uint16_t port) {
    QObject::connect(&Socket, &QTcpSocket::readyRead, &Socket,
                     [this] { Received += Socket.readAll(); });
    QObject::connect(&Socket, &QTcpSocket::disconnected, &Socket, [this] { ++Lost; });
    Socket.connectToHost(QHostAddress::LocalHost, port);
  }
  QTcpSocket Socket;
  QByteArray Received;
  int32_t Lost = 0;
};

uint16_t UnusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The operator changes a row of the device's dialog through the row's button, in the row's own
// dialog, which `fill` fills and which is then confirmed.
template <class TOwn, class TRow>
void ThroughOwnDialog(TDefault_Dlg* dialog, TRow* row, const std::function<void(TOwn*)>& fill) {
  ASSERT_TRUE(row);
  auto shown = WhenModal<TOwn>(
      [fill](TOwn* own) {
        fill(own);
        own->OKBtn->click();
      },
      dialog);
  row->Editor->ChangeBtn->click();
  EXPECT_TRUE(*shown) << "the row opened no dialog";
}

// A server device kind: its circuit (the device in hardware component 1 on the port), the
// output that shows a peer connected, and one exchange each way with the peer.
struct TServerKind {
  const char* Name;
  std::function<void(TDraft&, uint16_t port)> Draft;
  int32_t ConnectedOutput;
  std::function<void(TServerPeer&, int round)> Exchange;
};

// A setting the operator changes in the server device's dialog; it moves the device when it is
// the port.
struct TServerChange {
  const TServerKind* Kind;
  const char* Name;
  std::function<void(TDefault_Dlg*)> Change;
  bool Moves = false;
};

}  // namespace

// A value-link or raw TCP server device, the only one on its port, is given another setting
// during the run: the front panel's configuration button, the configuration tree, its dialog
// confirmed with the change. The peer connected before keeps its connection: a value it sends
// afterwards shows on the component's outputs, and a value the circuit sets afterwards reaches
// it, in the changed setting's terms. A device given another port serves there, and the port it
// left closes and drops its peer. The run's end closes the server.
TEST_F(RunTimeSharedLinks, AServerDeviceChangedDuringTheRunKeepsItsPeers) {
  // What the device uses now: the rows change it.
  uint8_t channel = 0;
  QByteArray prefix, delimiter;
  int32_t fixedCount = 0;
  uint16_t movedTo = 0;

  const auto valueLink = [&](const char* name, bool digital) {
    const int32_t bits = digital ? 16 : 1;
    return TServerKind{
        name,
        [=](TDraft& d, uint16_t port) {
          auto device = NewDevice(QStringLiteral("TTCP"));
          auto& link = static_cast<TTCP&>(*device);
          link.Mode = 1;
          link.Port = port;
          link.Channel = 1;
          link.SetSignalKind(digital);
          TBTHardware* hw = d.AddHardware(std::move(device), {1200, 300}, 1);
          hw->RuntimeAdjustable = true;
          d.Wire(d.Add("TBTSchalter", {200, 300}, 1)->Outputs[0], hw->Inputs[0]);  // "TX", "TX0"
          TBTFest* low = d.AddFixed({200, 1900}, 0, 2);
          for (int32_t i = 1; i < bits; ++i) d.Wire(low->Outputs[TBTFest::OutValue], hw->Inputs[i]);
          d.Wire(d.AddFixed({200, 1100}, 5, 1)->Outputs[TBTFest::OutValue],
                 hw->Inputs[bits]);  // "EN"
        },
        bits,
        [&, bits, digital](TServerPeer& peer, int round) {
          // Digital: the received value shows as the pins' bits.
          const Extended sent = digital ? 0x8001 + 2 * round : 100.5L + round;
          peer.Socket.write(MakeValueFrame(vfValue, channel, sent));
          const auto shown = [&] {
            if (!digital) return In(1, 0);
            int32_t value = 0;
            for (int32_t i = 0; i < bits; ++i) value |= int32_t(In(1, i) > 2.5L) << i;
            return Extended(value);
          };
          EXPECT_TRUE(Soon([&] { return shown() == sent; }))
              << "the peer's value shows as " << double(shown());
          TSchalter& s = ElementOf<TSchalter>(&Numbered("TBTSchalter", 1));
          const bool high = !s.GetEingeschaltet();
          const Extended value = digital ? Extended(high) + 0.1L : high ? 5 : 0;
          const int32_t before = FramesIn(peer.Received, vfValue, channel, value);
          s.SetEingeschaltet(high);
          EXPECT_TRUE(Soon([&] {
            return FramesIn(peer.Received, vfValue, channel, value) > before;
          })) << "the peer took " << peer.Received.toHex().toStdString();
        }};
  };
  const TServerKind analog = valueLink("value link, analog", false);
  const TServerKind digital = valueLink("value link, digital", true);
  const TServerKind raw{
      "raw TCP link",
      [](TDraft& d, uint16_t port) {
        auto device = NewDevice(QStringLiteral("TPureTCP"));
        auto& link = static_cast<TPureTCP&>(*device);
        link.Mode = 1;
        link.Port = port;
        link.PrefixText = QStringLiteral("65");  // "A"
        link.SuffixText = QStringLiteral("13");
        TBTHardware* hw = d.AddHardware(std::move(device), {1200, 300}, 1);
        hw->RuntimeAdjustable = true;
        d.Wire(d.Add("TBTStrEdit", {200, 300}, 1)->Outputs[0], hw->Inputs[0]);    // "$TX"
        d.Wire(d.Add("TBTSchalter", {200, 1100}, 1)->Outputs[0], hw->Inputs[1]);  // "|SND"
        d.Wire(d.Add("TBTSchalter", {200, 1900}, 2)->Outputs[0], hw->Inputs[2]);  // "|REC"
      },
      1,
      [&](TServerPeer& peer, int round) {
        const QByteArray line = "line " + QByteArray::number(round);
        peer.Socket.write(fixedCount > 0 ? line : line + delimiter);
        Pulse(2);
        EXPECT_TRUE(Soon([&] { return InText(1, 0) == line && In(1, 2) == 0; }))
            << "the link received \"" << InText(1, 0).toStdString() << "\"";
        const QByteArray text = "out " + QByteArray::number(round);
        Type(1, QString::fromLatin1(text));
        Pulse(1);
        EXPECT_TRUE(Soon([&] { return peer.Received.contains(prefix + text + "\r"); }))
            << "the peer took " << peer.Received.toStdString();
      }};

  const auto toChannel = [&](TDefault_Dlg* dialog) {
    SetSpin(dialog, QStringLiteral("Kanal"), 7);
    channel = 7;
  };
  const auto toPort = [&](TDefault_Dlg* dialog) {
    movedTo = UnusedPort();
    SetEdit(dialog, QStringLiteral("Port [TCP]"), QString::number(movedTo));
  };
  const std::vector<TServerChange> changes = {
      {&analog, "the channel", toChannel},
      {&analog, "the port", toPort, true},
      {&digital, "the channel", toChannel},
      {&digital, "the port", toPort, true},
      {&raw, "the delimiter",
       [&](TDefault_Dlg* dialog) {
         ThroughOwnDialog<TSync_Dlg>(dialog, Row<TSyncProp>(dialog, QStringLiteral("Trennzeichen")),
                                     [](TSync_Dlg* s) { s->SynchronEdit->setText("59"); });
         delimiter = ";";
       }},
      {&raw, "a fixed count",
       [&](TDefault_Dlg* dialog) {
         const QString fixed = QStringLiteral("Fest (n Bytes)");
         PickIn(dialog, QStringLiteral("Synchronisation"), fixed);
         auto* count = Row<TSpinProp>(dialog, fixed);
         ASSERT_TRUE(count && count->Editor->isEnabled());
         // "line 1" and the like
         count->Ed()->Spin->setValue(6);
         fixedCount = 6;
       }},
      {&raw, "the frame",
       [&](TDefault_Dlg* dialog) {
         ThroughOwnDialog<TFrame_Dlg>(dialog, Row<TFrameProp>(dialog, QStringLiteral("Rahmen")),
                                      [](TFrame_Dlg* f) { f->PrefixEdit->setText("66"); });
         prefix = "B";
       }},
      {&raw, "the port", toPort, true},
  };

  for (const TServerChange& change : changes) {
    SCOPED_TRACE(std::string(change.Kind->Name) + ": " + change.Name);
    channel = 1;
    prefix = "A";
    delimiter = "\r";
    fixedCount = 0;
    const uint16_t port = UnusedPort();
    TForm1& form = Launch();
    Frontplatte->Options.InternalBtn = true;
    TDraft draft(700, 20);
    change.Kind->Draft(draft, port);
    draft.PasteInto(*form.TopSheet);
    StartRun(form);
    const auto connected = [&](TServerPeer& peer) {
      return Soon([&] {
        return peer.Socket.state() == QAbstractSocket::ConnectedState &&
               In(1, change.Kind->ConnectedOutput) == 5;
      });
    };
    auto peer = std::make_unique<TServerPeer>(port);
    ASSERT_TRUE(connected(*peer)) << "no peer connected";
    change.Kind->Exchange(*peer, 1);

    Configure(Hw(1), [&](TDefault_Dlg* dialog) {
      change.Change(dialog);
      dialog->OKBtn->click();
    });
    if (change.Moves) {
      EXPECT_TRUE(Soon([&] { return peer->Lost == 1; })) << "the port left keeps its peer";
      QTcpSocket late;
      late.connectToHost(QHostAddress::LocalHost, port);
      EXPECT_TRUE(Soon([&] { return late.error() == QAbstractSocket::ConnectionRefusedError; }))
          << "the port left still listens";
      peer = std::make_unique<TServerPeer>(movedTo);
      ASSERT_TRUE(connected(*peer)) << "the port moved to takes no peer";
    }
    change.Kind->Exchange(*peer, 2);
    EXPECT_EQ(peer->Lost, 0) << "the connection went";
    EXPECT_TRUE(SimRunning) << "the run did not go on";
    StopRun(form);
    EXPECT_TRUE(Soon([&] { return peer->Lost == 1; })) << "the run's end left the peer connected";
    QuitWithoutSaving();
  }
}
