// The probes of the devices behind a maker's library (its fake in the program folder) and of the
// net links (a peer on 127.0.0.1), for the tables over every device class during a run.
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "drivers/ports_hid/ch341a.h"
#include "drivers/ports_hid/clocked_port.h"
#include "drivers/ports_hid/compulab_usb.h"
#include "drivers/ports_hid/easybus.h"
#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/ports_hid/usb_drav.h"
#include "drivers/usb_daq/hygrosens_usb.h"
#include "drivers/usb_daq/io_warrior.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "drivers/usb_daq/quancom.h"
#include "io/hardware_component.h"
#include "io/net/modbus_link.h"
#include "io/net/remote_panel.h"
#include "io/net/value_link.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/modbus_peer.h"

namespace {

int32_t ProbedInput(const QString& cls, const QString& pin) {
  return ProbedPinIndex(cls, pin, true);
}
int32_t ProbedOutput(const QString& cls, const QString& pin) {
  return ProbedPinIndex(cls, pin, false);
}

// The device's pin named `name`.
TPin* ProbedPin(TIOInterface& device, const QString& name) {
  for (auto& port : device.Ports)
    for (auto& pin : port->Pins)
      if (pin->Name == name) return pin.get();
  ADD_FAILURE() << "no pin " << name.toStdString();
  return nullptr;
}

// What a pin of the device shows for the raw code.
Extended ShownForRaw(const QString& cls, const QString& pin, uint32_t raw) {
  std::unique_ptr<TIOInterface> device = NewDevice(cls);
  TPin* p = ProbedPin(*device, pin);
  if (!p) return -1;
  p->SetFromRaw(uint16_t(raw));
  return p->Value;
}


// --- Modbus TCP: every device of a run shares the request in flight and its connection ---

// Device k at start address 1 + 10 k; the first one moved to 31 during the run.
constexpr int kModbusMoved = 30;  // the wire address of the moved start address

TRunTimeProbe ModbusProbe(const QString& cls) {
  auto peer = std::make_shared<TModbusPeer>();
  EXPECT_TRUE(peer->Listening());
  const uint8_t code = dynamic_cast<TModbusTCP&>(*NewDevice(cls)).FunctionCode;
  const bool read = code <= 4;
  const bool bits = code == 1 || code == 2 || code == 5 || code == 15;
  // Coils and inputs read are three, read as one number.
  const auto lines = [code, read, bits](TIOInterface& device) {
    if (!read || !bits) return;
    static_cast<TModbusTCPDataPort&>(*device.Ports[2]).SetKind(code, 3);
    device.RebuildPinList();
  };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [peer, lines](TIOInterface& device, int k) {
    auto& modbus = dynamic_cast<TModbusTCP&>(device);
    modbus.Host = QStringLiteral("127.0.0.1");
    modbus.Port = peer->Port();
    modbus.StartAddress = 1 + 10 * k;
    lines(device);
  };
  p.Clock = ProbedInput(cls, QStringLiteral("|CLK"));
  // The wire address of device k's start address now, and every one the devices are given.
  const auto at = [cls](int k) {
    const auto* modbus = dynamic_cast<const TModbusTCP*>(ProbedDevice(cls, k));
    return modbus ? int(modbus->StartAddress) - 1 : -1;
  };
  const QList<int> addresses{0, 10, kModbusMoved};
  // Whether the peer was asked at `address`.
  const auto asked = [peer](int address) {
    for (const QByteArray& request : peer->Requests())
      if (request.size() >= 10 && (uint8_t(request[8]) << 8 | uint8_t(request[9])) == address)
        return true;
    return false;
  };
  if (read && bits) {
    p.ReadingBits =
        ProbedBitPins(cls, code == 2 ? QStringLiteral("IN") : QStringLiteral("CL"), 1, lines);
    // The reading from device k's address on, a decoy (every line the other way) from those no
    // device has.
    p.Give = [peer, code, at, addresses](int k, int n) {
      ProbeGiveAt(addresses, at, k, n, [&](int address, int m) {
        for (int line = 0; line < 3; ++line)
          if (code == 1) peer->SetCoil(address + line, ProbeBits(m) >> line & 1);
          else peer->SetDiscreteInput(address + line, ProbeBits(m) >> line & 1);
      });
    };
    p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  } else if (read) {
    p.Reading = ProbedOutput(cls, QStringLiteral("REG1"));
    // The reading at device k's address, a decoy at those no device has.
    p.Give = [peer, code, at, addresses](int k, int n) {
      ProbeGiveAt(addresses, at, k, n, [&](int address, int m) {
        if (code == 3) peer->SetRegister(address, uint16_t(100 + m));
        else peer->SetInputRegister(address, uint16_t(100 + m));
      });
    };
    p.Expected = [](int n) { return Extended(100 + n); };
  } else {
    const QString pin = bits ? QStringLiteral("CL") : QStringLiteral("REG");
    p.Written = ProbedInput(cls, code == 5 || code == 6 ? pin : pin + QStringLiteral("1"));
    p.Drive = [bits](int n) { return bits ? ProbeLevel(n) : Extended(200 + n); };
    p.Received = [peer, bits, asked, at](int k) -> std::optional<Extended> {
      const int address = at(k);
      if (!asked(address)) return std::nullopt;
      return bits ? Extended(peer->Coil(address) ? 5 : 0) : Extended(peer->Register(address));
    };
  }
  p.Row = QStringLiteral("Start address");
  p.RowValue = kModbusMoved + 1;
  p.InEffect = [asked](int k) { return k == 0 && asked(kModbusMoved); };
  return p;
}

// --- the remote panel: every control of a run shares its connection and the list of controls ---

// A peer on 127.0.0.1 that takes every connection, hands what each sends to Take, sends what it
// is given to all of them and the last of each key to a new one.
template <class TKey>
class TLoopbackPeer {
 public:
  TLoopbackPeer() {
    EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        FSockets << socket;
        for (const auto& [key, bytes] : FShown) socket->write(bytes);
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket] { Take(socket->readAll()); });
      }
    });
  }
  virtual ~TLoopbackPeer() = default;
  uint16_t Port() const { return FServer.serverPort(); }

 protected:
  virtual void Take(const QByteArray& bytes) = 0;
  void Show(const TKey& key, const QByteArray& bytes) {
    FShown[key] = bytes;
    for (QTcpSocket* socket : FSockets)
      if (socket->state() == QAbstractSocket::ConnectedState) socket->write(bytes);
  }

 private:
  QTcpServer FServer;
  QList<QTcpSocket*> FSockets;
  std::map<TKey, QByteArray> FShown;
};

// The remote panel's application: it keeps the lines the controls send.
class TRemotePanelPeer : public TLoopbackPeer<QString> {
 public:
  void Send(const QString& key, const QByteArray& line) { Show(key, line); }
  // The text of the last line sent for `key`; nullopt when none came.
  std::optional<QString> Last(const QString& key) const {
    const QList<QByteArray> lines = FReceived.split('\n');
    for (qsizetype i = lines.size(); i-- > 0;) {
      const QString line = QString::fromLatin1(lines[i]).trimmed();
      if (line.startsWith(key + QLatin1Char(';'))) return line.mid(key.size() + 1);
    }
    return std::nullopt;
  }

 private:
  void Take(const QByteArray& bytes) override { FReceived += bytes; }
  QByteArray FReceived;
};

// Two buttons of the remote panel, numbers 1 and 2; the first one's number moved to 5 during
// the run. Each takes the lines for its key and sends its transmit text under it.
TRunTimeProbe RemotePanelProbe() {
  auto peer = std::make_shared<TRemotePanelPeer>();
  const QString cls = QStringLiteral("TtlTCP");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [peer](TIOInterface& device, int k) {
    auto& control = dynamic_cast<TtlTCP&>(device);
    control.Host = QStringLiteral("127.0.0.1");
    control.Port = peer->Port();
    control.Number = k + 1;
  };
  // The key of device k's number now; -1: no device k.
  const auto at = [cls](int k) {
    const auto* control = dynamic_cast<const TtlTCP*>(ProbedDevice(cls, k));
    return control ? control->Number : -1;
  };
  const auto key = [](int number) { return QStringLiteral("tlButton%1").arg(number); };
  p.Reading = ProbedOutput(cls, QStringLiteral("$RX"));
  // The reading under device k's key, a decoy under the keys no device has.
  p.Give = [peer, at, key](int k, int n) {
    ProbeGiveAt(QList<int>{1, 2, 5}, at, k, n, [&](int number, int m) {
      peer->Send(key(number), QStringLiteral("%1;%2\r\n").arg(key(number)).arg(100 + m).toLatin1());
    });
  };
  p.Expected = [](int n) { return Extended(100 + n); };
  p.Written = ProbedInput(cls, QStringLiteral("$TX"));
  p.Drive = [](int n) { return Extended(200 + n); };
  p.Received = [peer, at, key](int k) -> std::optional<Extended> {
    const std::optional<QString> text = peer->Last(key(at(k)));
    if (!text) return std::nullopt;
    return Extended(text->toDouble());
  };
  p.Row = QStringLiteral("Nummer");
  p.RowValue = 5;
  p.InEffect = [peer](int) { return peer->Last(QStringLiteral("tlButton5")).has_value(); };
  return p;
}

// --- the value link: the devices of a run share a client connection per host and port ---

// Another instance's server: it keeps the last value each channel sent and which channels
// spoke.
class TValueLinkPeer : public TLoopbackPeer<uint8_t> {
 public:
  void Send(uint8_t channel, Extended value) {
    Show(channel, MakeValueFrame(vfValue, channel, value));
  }
  std::optional<double> Received(uint8_t channel) const {
    const auto it = FReceived.find(channel);
    return it == FReceived.end() ? std::nullopt : std::optional<double>(it->second);
  }
  bool Spoke(uint8_t channel) const { return FSpoke.contains(channel); }

 private:
  void Take(const QByteArray& bytes) override {
    FPending += bytes;
    while (FPending.size() >= ValueFrameSize) {
      const QByteArray frame = FPending.left(ValueFrameSize);
      FPending.remove(0, ValueFrameSize);
      const auto channel = uint8_t(frame[11]);
      FSpoke.insert(channel);
      if (frame[10] == char(vfValue)) FReceived[channel] = ValueFrameValue(frame.constData());
    }
  }
  QByteArray FPending;
  std::map<uint8_t, double> FReceived;
  std::set<uint8_t> FSpoke;
};

// Two value links of one connection, channels 1 and 2; the first one moved to channel 5 during
// the run.
TRunTimeProbe ValueLinkProbe() {
  auto peer = std::make_shared<TValueLinkPeer>();
  const QString cls = QStringLiteral("TTCP");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [peer](TIOInterface& device, int k) {
    auto& link = dynamic_cast<TTCP&>(device);
    link.Mode = 0;
    link.Host = QStringLiteral("127.0.0.1");
    link.Port = peer->Port();
    link.Channel = uint8_t(k + 1);
  };
  constexpr uint8_t kMoved = 5;
  // The channel device k has now; -1: no device k.
  const auto at = [cls](int k) {
    const auto* link = dynamic_cast<const TTCP*>(ProbedDevice(cls, k));
    return link ? int(link->Channel) : -1;
  };
  p.Reading = ProbedOutput(cls, QStringLiteral("RX"));
  // The reading on device k's channel, a decoy on the channels no device has.
  p.Give = [peer, at](int k, int n) {
    ProbeGiveAt(QList<int>{1, 2, kMoved}, at, k, n,
                [&](int channel, int m) { peer->Send(uint8_t(channel), 100 + m); });
  };
  p.Expected = [](int n) { return Extended(100 + n); };
  p.Written = ProbedInput(cls, QStringLiteral("TX"));
  p.Drive = [](int n) { return Extended(200 + n); };
  p.Received = [peer, at](int k) -> std::optional<Extended> {
    const std::optional<double> value = peer->Received(uint8_t(at(k)));
    if (!value) return std::nullopt;
    return Extended(*value);
  };
  p.Row = QStringLiteral("Kanal");
  p.RowValue = kMoved;
  p.InEffect = [peer](int) { return peer->Spoke(kMoved); };
  return p;
}

// --- the makers' libraries ---

// The arguments of the K8055 library's last call `name` while `board` was the board its last
// open found (its calls name none); nullopt when there is none.
std::optional<QStringList> K8055CallOn(TFakeControl& fake, const QString& name, int board) {
  const QString open = QStringLiteral("OpenDevice(");
  std::optional<QStringList> last;
  int current = -1;
  for (const QString& call : fake.Calls())
    if (call.startsWith(open))
      current = call.mid(open.size()).chopped(1).toInt();
    else if (current == board && call.startsWith(name + QLatin1Char('(')))
      last = call.mid(name.size() + 1).chopped(1).split(QLatin1Char(','));
  return last;
}

// The Velleman K8055 at address 0, moved to 1 during the run: its first analog input and
// output. Its library's calls reach the board its last open found, so one device is run.
TRunTimeProbe K8055Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libK8055D.so"),
                                         [] { K8055Library().Unload(); });
  TRunTimeProbe p;
  const QString cls = QStringLiteral("TK8055");
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  p.Reading = ProbedOutput(cls, QStringLiteral("AI1"));
  // The reading on the board the device has, a decoy on the one it left.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1}, at, k, n, [&](int board, int m) {
      fake.ScriptFor("ReadAllAnalog", board, ProbeRaw(m, 256));
    });
  };
  p.Expected = [cls](int n) { return ShownForRaw(cls, QStringLiteral("AI1"), ProbeRaw(n, 256)); };
  p.Written = ProbedInput(cls, QStringLiteral("AO1"));
  p.Drive = [cls](int n) { return ShownForRaw(cls, QStringLiteral("AO1"), ProbeRaw(n, 256)); };
  p.Received = [&fake, at, cls](int k) -> std::optional<Extended> {
    const auto args = K8055CallOn(fake, QStringLiteral("OutputAllAnalog"), at(k));
    if (!args) return std::nullopt;
    return ShownForRaw(cls, QStringLiteral("AO1"), uint16_t(args->value(0).toInt()));
  };
  p.Row = QStringLiteral("Adresse [0..3]");
  p.RowValue = 1;
  p.InEffect = [&fake](int) { return fake.Calls().contains(QStringLiteral("OpenDevice(1)")); };
  return p;
}

// Two Velleman K8000 cards on one printer port, cards 0 and 1 (A/D channels 1 to 4 and 5 to 8,
// DAC channels 1 to 8 and 9 to 16), the first one moved to card 2 during the run: their first
// A/D and DAC channels.
TRunTimeProbe K8000Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libK8D.so"),
                                         [] { K8000Library().Unload(); });
  const QString cls = QStringLiteral("TK8000");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(16 * k);
    device.PropagateBaseAddress();
  };
  // The card device k has now.
  const auto at = [cls](int k) {
    return ProbedNumber(cls, k) < 0 ? -1 : ProbedNumber(cls, k) >> 4;
  };
  p.Reading = ProbedOutput(cls, QStringLiteral("AD1"));
  // The reading on the card's first channel, a decoy on the first channel of the card left.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1, 2}, at, k, n, [&](int card, int m) {
      fake.ScriptFor("ReadADchannel", 4 * card + 1, ProbeRaw(m, 256));
    });
  };
  p.Expected = [cls](int n) { return ShownForRaw(cls, QStringLiteral("AD1"), ProbeRaw(n, 256)); };
  p.Written = ProbedInput(cls, QStringLiteral("DAC1"));
  p.Drive = [cls](int n) { return ShownForRaw(cls, QStringLiteral("DAC1"), ProbeRaw(n, 64)); };
  p.Received = [&fake, at, cls](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("OutputDACchannel"), {8 * at(k) + 1});
    if (!args) return std::nullopt;
    return ShownForRaw(cls, QStringLiteral("DAC1"), uint16_t(args->value(1).toInt()));
  };
  p.Row = QStringLiteral("Karte");
  p.RowValue = 2;
  p.InEffect = [&fake](int) {
    return LastFakeCall(fake, QStringLiteral("ReadADchannel"), {9}) &&
           LastFakeCall(fake, QStringLiteral("OutputDACchannel"), {17});
  };
  return p;
}

// Two Velleman K8061 boards of one library, addresses 0 and 1, the first one moved to 2 during
// the run: their first analog input and output.
TRunTimeProbe K8061Probe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libK8061.so"),
                                         [] { K8061Library().Unload(); });
  const QString cls = QStringLiteral("TK8061");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  p.Reading = ProbedOutput(cls, QStringLiteral("AI1"));
  // The reading on the board the device has, a decoy on the board left.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1, 2}, at, k, n, [&](int board, int m) {
      fake.ScriptFor("ReadAllAnalog", board, ProbeRaw(m, 1024));
    });
  };
  p.Expected = [cls](int n) { return ShownForRaw(cls, QStringLiteral("AI1"), ProbeRaw(n, 1024)); };
  p.Written = ProbedInput(cls, QStringLiteral("AO1"));
  p.Drive = [cls](int n) { return ShownForRaw(cls, QStringLiteral("AO1"), ProbeRaw(n, 256)); };
  p.Received = [&fake, at, cls](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("OutputAllAnalog"), {at(k)});
    if (!args) return std::nullopt;
    return ShownForRaw(cls, QStringLiteral("AO1"), uint16_t(args->value(1).toInt()));
  };
  p.Row = QStringLiteral("Adresse [0..7]");
  p.RowValue = 2;
  p.InEffect = [&fake](int) {
    return LastFakeCall(fake, QStringLiteral("OutputAllAnalog"), {2}) &&
           LastFakeCall(fake, QStringLiteral("ReadAllAnalog"), {2});
  };
  return p;
}

// Two IO-Warrior modules of one library, numbers 1 and 2 of three connected (the library's
// handle of module n is 100 + n), the first one moved to 3 during the run: their first lines.
TRunTimeProbe IoWarriorProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libiowkit.so"),
                                         UnloadIowKit);
  fake.Script("IowKitGetNumDevs", 3);
  const QString cls = QStringLiteral("TWarrior");
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
  };
  // The library's handle of the module device k has now.
  const auto at = [cls](int k) {
    return ProbedNumber(cls, k) < 0 ? -1 : 100 + ProbedNumber(cls, k);
  };
  p.ReadingBits = ProbedBitPins(cls, QStringLiteral("R0."), 0);
  // The reading on the module the device has, a decoy on the one it left.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(QList<int>{101, 102, 103}, at, k, n, [&](int handle, int m) {
      fake.ScriptFor("IowKitReadImmediate", handle, ProbeBits(m));
    });
  };
  p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  p.Written = ProbedInput(cls, QStringLiteral("W0.0"));
  p.Drive = ProbeLevel;
  p.Received = [&fake, at](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("IowKitWrite"), {at(k)});
    if (!args) return std::nullopt;
    // The report's bytes: the report number, then port 0.
    return ProbeLevel(args->value(2).section(QLatin1Char(' '), 1, 1).toInt(nullptr, 16) & 1);
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 3;
  p.InEffect = [&fake](int) { return bool(LastFakeCall(fake, QStringLiteral("IowKitWrite"), {103})); };
  return p;
}

// A Quancom relay card, card 0, moved to card 1 during the run (the library's handles of cards
// 0 and 1 are 50 and 51): its first relay.
TRunTimeProbe QuancomProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libQLIB32.so"),
                                         [] { QuancomLibrary().Unload(); });
  for (const int card : {0, 1}) fake.ScriptFor("QAPIExtOpenCard", card, 50 + card);
  const QString cls = QStringLiteral("TQuancom_USBREL8");
  TRunTimeProbe p;
  p.Written = ProbedInput(cls, QStringLiteral("R1"));
  p.Drive = ProbeLevel;
  p.Received = [&fake, cls](int k) -> std::optional<Extended> {
    const auto args =
        LastFakeCall(fake, QStringLiteral("QAPIExtWriteDO8"), {50 + ProbedNumber(cls, k)});
    if (!args) return std::nullopt;
    return ProbeLevel(args->value(2).toInt() & 1);
  };
  p.Row = QStringLiteral("Karte");
  p.RowValue = 1;
  p.InEffect = [&fake](int) {
    const auto opened = LastFakeCall(fake, QStringLiteral("QAPIExtOpenCard"));
    return opened && opened->value(1) == QStringLiteral("1");
  };
  return p;
}

// Two USB-DRAV modules of one library, numbers 0 and 1, the first one moved to 2 during the
// run: each writes its OUT0 (data bit 10) through its own number, and the module left is closed.
TRunTimeProbe UsbDravProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libUDRAVDLL.so"),
                                         [] { UsbDravLibrary().Unload(); });
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  const QString cls = QStringLiteral("TUSBDRAV");
  p.Written = ProbedInput(cls, QStringLiteral("OUT0"));
  p.Drive = ProbeLevel;
  p.Received = [&fake, cls](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("CH341SetOutput"), {ProbedNumber(cls, k)});
    if (!args) return std::nullopt;
    return ProbeLevel(args->value(3).toUInt() >> 10 & 1);
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 2;
  p.InEffect = [&fake](int) {
    const QStringList calls = fake.Calls();
    return calls.contains(QStringLiteral("CH341CloseDevice(0)")) &&
           calls.contains(QStringLiteral("CH341OpenDevice(2)")) &&
           LastFakeCall(fake, QStringLiteral("CH341SetOutput"), {2});
  };
  return p;
}

// Two EASYBUS sensors at addresses 1 and 2, each on a port of its own (COM 1 and COM 2), each
// transmitting on its trigger's falling edge; the first one moved to COM 3 during the run. Each
// port answers its own value; the port a sensor left answers a decoy.
TRunTimeProbe EasyBusProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libB32E.drv.so"),
                                         [] { EasyBusDriver().Unload(); });
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& bus = dynamic_cast<TEasyBus&>(device);
    bus.ComNumber = int16_t(k + 1);
    bus.BaseAddress = uint16_t(k + 1);
    bus.PropagateBaseAddress();
  };
  const QString cls = QStringLiteral("TEasyBus");
  const auto portOf = [cls](int k) {
    const auto* bus = dynamic_cast<const TEasyBus*>(ProbedDevice(cls, k));
    return bus ? int(bus->ComNumber) : -1;
  };
  p.Clock = ProbedInput(cls, QStringLiteral("|TRG"));
  p.Reading = ProbedOutput(cls, QStringLiteral("VAL"));
  p.Give = [&fake, portOf](int k, int n) {
    ProbeGiveAt(QList<int>{1, 2, 3}, portOf, k, n, [&fake](int port, int m) {
      fake.ScriptDoubleFor("EBTransmit", port, 10 + m);
    });
  };
  p.Expected = [](int n) { return Extended(10 + n); };
  p.Written = ProbedInput(cls, QStringLiteral("VAL"));
  p.Drive = [](int n) { return Extended(20 + n); };
  p.Received = [&fake](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("EBTransmit"), {k + 1});
    if (!args) return std::nullopt;
    return Extended(args->value(3).toDouble());
  };
  p.Row = QStringLiteral("COM");
  p.RowValue = 3;
  p.InEffect = [&fake](int) {
    const auto opened = LastFakeCall(fake, QStringLiteral("EBOpenCom"));
    return opened && opened->value(0) == QStringLiteral("3");
  };
  return p;
}

// Two CH341A chips of one library, devices 0 and 1, each running "ReadI2C" on its clock's
// falling edge with the address from "wb"; the first one moved to device 2 during the run.
TRunTimeProbe Ch341aProbe(TDeviceTableFixture& table) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libCH341DLL.so"),
                                         [] { CH341Library().Unload(); });
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& chip = dynamic_cast<TCH341A&>(device);
    chip.FunctionIndex = int32_t(CH341FunctionList().indexOf(QStringLiteral("ReadI2C")));
    chip.BaseAddress = uint16_t(k);
    chip.PropagateBaseAddress();
  };
  const QString cls = QStringLiteral("TCH341A");
  p.Clock = ProbedInput(cls, QStringLiteral("|CLK"));
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  p.Reading = ProbedOutput(cls, QStringLiteral("ra"));
  // The byte read on the chip the device has, a decoy on the chip left.
  p.Give = [&fake, at](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1, 2}, at, k, n,
                [&](int chip, int m) { fake.ScriptFor("CH341ReadI2C", chip, ProbeRaw(m, 256)); });
  };
  p.Expected = [](int n) { return Extended(ProbeRaw(n, 256)); };
  p.Written = ProbedInput(cls, QStringLiteral("wb"));
  p.Drive = [](int n) { return Extended(n); };
  p.Received = [&fake, at](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, QStringLiteral("CH341ReadI2C"), {at(k)});
    if (!args) return std::nullopt;
    return Extended(args->value(2).toInt());
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 2;
  p.InEffect = [&fake](int) {
    const QStringList calls = fake.Calls();
    return calls.contains(QStringLiteral("CH341CloseDevice(0)")) &&
           calls.contains(QStringLiteral("CH341OpenDevice(2)")) &&
           LastFakeCall(fake, QStringLiteral("CH341ReadI2C"), {2});
  };
  return p;
}

// A HYGROSENS USB card's library, the marker its cards report their numbers with, the call
// that writes its first digital output (bit 0 of its logged argument `Argument`, a number or a
// block of bytes), the output and the inputs probed (their names' stem, lines 0 to 2) and the
// call whose script gives the inputs.
struct THygrosensCard {
  const char* Class;
  const char* File;
  TVendorLibrary& (*Library)();
  int Marker;
  const char* Write;
  int Argument;
  const char* Output;
  const char* Input;
  const char* Read;
};
const THygrosensCard kHygrosensCards[] = {
    {"THT_USB_8841", "libUSB8IOADD.so", Usb8IoAddLibrary, 0x400, "PB_ReadByte", 1, "DO1", "DI",
     "PB_ReadByte"},
    {"THT_USB_32In32Out", "libUSB32IO.so", Usb32IoLibrary, 0x200, "PB_WriteBlockInc", 2, "DO1",
     "DI", "PB_ReadBlockInc"},
    {"THT_USB_REL", "libUSB8IO.so", Usb8IoLibrary, 0x100, "PB_ReadByte", 1, "R1", "DI",
     "PB_ReadByte"},
};

// Two cards of one library, cards 0 and 1 at device indices 0 and 1, and card 2 at index 2;
// the first device moved to card 2 during the run.
TRunTimeProbe HygrosensProbe(TDeviceTableFixture& table, const THygrosensCard& card) {
  static void (*const unload[])() = {[] { Usb8IoAddLibrary().Unload(); },
                                     [] { Usb32IoLibrary().Unload(); },
                                     [] { Usb8IoLibrary().Unload(); }};
  TFakeControl& fake = table.FakeLibrary(QString::fromLatin1(card.File),
                                         unload[&card - kHygrosensCards]);
  for (int index = 0; index < 3; ++index)
    fake.ScriptFor("OpenDevice", index, card.Marker + index);
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  const QString cls = QString::fromLatin1(card.Class);
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  p.ReadingBits = ProbedBitPins(cls, QString::fromLatin1(card.Input), 0);
  // The reading on the card the device has, a decoy on the card left.
  p.Give = [&fake, at, read = card.Read](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1, 2}, at, k, n,
                [&](int index, int m) { fake.ScriptFor(read, index, ProbeBits(m)); });
  };
  p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  p.Written = ProbedInput(cls, QString::fromLatin1(card.Output));
  p.Drive = ProbeLevel;
  const QString write = QString::fromLatin1(card.Write);
  p.Received = [&fake, at, write, argument = card.Argument](int k) -> std::optional<Extended> {
    const auto args = LastFakeCall(fake, write, {at(k)});
    if (!args) return std::nullopt;
    // A number, or a block of hexadecimal bytes whose first holds the output.
    const QString value = args->value(argument);
    const bool block = value.startsWith(QLatin1Char('"'));
    return ProbeLevel(value.mid(block ? 1 : 0, block ? 2 : -1).toInt(nullptr, block ? 16 : 10) & 1);
  };
  p.Row = QStringLiteral("Karte # [0..31]");
  p.RowValue = 2;
  p.InEffect = [&fake, write](int) { return bool(LastFakeCall(fake, write, {2})); };
  return p;
}

// An Open Layers subsystem: its class and type, the pin read (the digital input's lines' stem;
// empty: none) and the library's call whose script gives it, the pin written (empty: none) and
// the call that takes it.
struct TOpenLayersSubsystem {
  const char* Class;
  int Type;
  const char* Read;
  const char* ReadCall;
  const char* Write;
  const char* WriteCall;
};
const TOpenLayersSubsystem kOpenLayersSubsystems[] = {
    {"TOpenLayer_AD", 0, "AI0", "olDaGetSingleValue", "", ""},
    {"TOpenLayer_DA", 1, "", "", "AO0", "olDaPutSingleValue"},
    {"TOpenLayer_DIN", 2, "DI", "olDaGetSingleValue", "", ""},
    {"TOpenLayer_DOUT", 3, "", "", "DO0", "olDaPutSingleValue"},
    {"TOpenLayer_CT", 5, "CNT", "olDaReadEvents", "FRQ", "olDaSetClockFrequency"},
};

// Volts of a 16-bit straight binary code over -10 .. 10 V.
Extended OpenLayersVolts(int64_t code) { return -10 + 20 * Extended(code) / 65535; }

// Two subsystems of one kind on the model's two boards, the first one moved to subsystem 1 of
// its board during the run. Subsystem handles are 100 * board + 10 * type + element.
TRunTimeProbe OpenLayersProbe(TDeviceTableFixture& table, const TOpenLayersSubsystem& ss) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libOldaapi32.so"), open_layers::Unload);
  const QString cls = QString::fromLatin1(ss.Class);
  const bool analog = ss.Type <= 1;
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& subsystem = dynamic_cast<TOpenLayerDevice&>(device);
    subsystem.BaseAddress = uint16_t(k + 1);
    subsystem.BoardName = k == 0 ? QStringLiteral("DT9812(00)") : QStringLiteral("DT9805(00)");
    subsystem.PropagateBaseAddress();
  };
  // The handle of the subsystem device k has now, and of every one the devices are given.
  const auto at = [cls, type = ss.Type](int k) {
    const auto* device = dynamic_cast<const TOpenLayerDevice*>(ProbedDevice(cls, k));
    if (!device) return -1;
    const int board = device->BoardName == QStringLiteral("DT9812(00)")   ? 1
                      : device->BoardName == QStringLiteral("DT9805(00)") ? 2
                                                                          : 0;
    return 100 * board + 10 * type + device->Element;
  };
  const int moved = 100 + 10 * ss.Type + 1;
  const QList<int> handles{moved - 1, moved, 200 + 10 * ss.Type};
  if (*ss.Read) {
    // The digital input is read on three lines.
    if (ss.Type == 2) p.ReadingBits = ProbedBitPins(cls, QStringLiteral("DI"), 0);
    else p.Reading = ProbedOutput(cls, QString::fromLatin1(ss.Read));
    // The reading (a code, three lines, a count) on the subsystem the device has, a decoy on
    // the one it left.
    const auto value = [type = ss.Type](int n) -> long long {
      return type == 0 ? ProbeRaw(n, 65536) : type == 2 ? ProbeBits(n) : 100 + n;
    };
    p.Give = [&fake, at, handles, value, call = ss.ReadCall](int k, int n) {
      ProbeGiveAt(handles, at, k, n,
                  [&](int handle, int m) { fake.ScriptFor(call, handle, value(m)); });
    };
    p.Expected = [type = ss.Type](int n) {
      return type == 0   ? OpenLayersVolts(ProbeRaw(n, 65536))
             : type == 2 ? Extended(ProbeBits(n))
                         : Extended(100 + n);
    };
  }
  if (*ss.Write) {
    p.Written = ProbedInput(cls, QString::fromLatin1(ss.Write));
    p.Drive = [type = ss.Type](int n) {
      return type == 1 ? Extended(n) / 4 : type == 3 ? ProbeLevel(n) : Extended(100 + n);
    };
    p.Received = [&fake, call = QString::fromLatin1(ss.WriteCall), type = ss.Type,
                  at](int k) -> std::optional<Extended> {
      // A value put goes to channel 0, the first pin.
      const auto args = LastFakeCall(fake, call, {at(k)}, [type](const QStringList& a) {
        return type == 5 || a.value(2) == QStringLiteral("0");
      });
      if (!args) return std::nullopt;
      const QString value = args->value(1);
      return type == 1 ? OpenLayersVolts(value.toLongLong())
             : type == 3 ? ProbeLevel(value.toInt() & 1)
                         : Extended(value.toDouble());
    };
  }
  if (analog) p.Tolerance = 20.0 / 65535;
  p.Row = QStringLiteral("Subsystem #");
  p.RowValue = 1;
  p.InEffect = [&fake, moved](int) {
    for (const QString& call : fake.Calls())
      if (call.contains(QStringLiteral("(%1,").arg(moved)) ||
          call.contains(QStringLiteral("(%1)").arg(moved)))
        return true;
    return false;
  };
  return p;
}

// --- the cards at an I/O address, on the simulated register map ---

// The last byte or word written at one of `ports` since the map began its log; nullopt when none.
std::optional<uint16_t> LastPortWrite(const QList<uint16_t>& ports) {
  const auto& log = SimulatedPorts()->Log;
  for (size_t i = log.size(); i-- > 0;)
    if ((log[i].Kind == TSimulatedPorts::TAccess::WriteByte ||
         log[i].Kind == TSimulatedPorts::TAccess::WriteWord) &&
        ports.contains(log[i].Port))
      return log[i].Value;
  return std::nullopt;
}
// Whether the map was read or written at `port`.
bool PortTouched(uint16_t port) {
  for (const TSimulatedPorts::TAccess& access : SimulatedPorts()->Log)
    if (access.Port == port) return true;
  return false;
}

// A port read or written on the falling edges of its clock at 0300, moved to 0320 during the
// run: its first data line.
TRunTimeProbe ClockedPortProbe(const QString& cls) {
  constexpr uint16_t kBase = 0x300, kMoved = 0x320;
  EXPECT_TRUE(SimulatedPorts()) << "no simulated register map";
  if (SimulatedPorts()) SimulatedPorts()->LogAccesses = true;
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = kBase;
    device.BaseAddressText = Hex4(kBase);
    device.PropagateBaseAddress();
  };
  p.Clock = ProbedInput(cls, QStringLiteral("|CK"));
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  if (cls.startsWith(QStringLiteral("Tr"))) {
    p.ReadingBits = ProbedBitPins(cls, QStringLiteral("D"), 0);
    // The reading at the port's address, a decoy at the address it does not have.
    p.Give = [at](int k, int n) {
      ProbeGiveAt(QList<int>{kBase, kMoved}, at, k, n, [](int port, int m) {
        SimulatedPorts()->Registers[uint16_t(port)] = uint8_t(ProbeBits(m));
      });
    };
    p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  } else {
    p.Written = ProbedInput(cls, QStringLiteral("D0"));
    p.Drive = ProbeLevel;
    p.Received = [at](int k) -> std::optional<Extended> {
      const auto written = LastPortWrite({uint16_t(at(k))});
      if (!written) return std::nullopt;
      return ProbeLevel(*written & 1);
    };
  }
  p.Row = QStringLiteral("Adresse [hex]");
  p.RowText = Hex4(kMoved);
  p.InEffect = [](int) { return PortTouched(kMoved); };
  return p;
}

// --- the modules behind a kernel driver ---

// CompuLAB USB modules at every index: the high byte of analog input A each answers with, the
// output byte each was last given, and which links are open.
struct TCompulabModules {
  std::map<int32_t, uint8_t> Analog, Outputs;
  std::map<int32_t, int> Open;
};

// A CompuLAB USB on module 1 (index 0), moved to module 2 during the run: its analog input A and
// first digital output; the link to module 1 is closed.
TRunTimeProbe CompulabProbe(TDeviceTableFixture& table) {
  auto modules = std::make_shared<TCompulabModules>();
  struct TLink : TCompulabLink {
    TLink(std::shared_ptr<TCompulabModules> modules, int32_t index)
        : M(std::move(modules)), Index(index) {
      ++M->Open[Index];
    }
    ~TLink() override { --M->Open[Index]; }
    void Exchange(uint8_t outputs, uint8_t (&status)[8]) override {
      M->Outputs[Index] = outputs;
      std::fill(std::begin(status), std::end(status), 0);
      status[2] = M->Analog[Index];
    }
    void WriteRegister(uint8_t, uint8_t) override {}
    std::shared_ptr<TCompulabModules> M;
    int32_t Index;
  };
  CompulabUsbBackend = [modules](int32_t index) -> std::unique_ptr<TCompulabLink> {
    return std::make_unique<TLink>(modules, index);
  };
  table.AtTearDown([] { CompulabUsbBackend = nullptr; });
  const QString cls = QStringLiteral("TCompulab_USB");
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
  };
  // The module index the device has now.
  const auto at = [cls](int k) { return ProbedNumber(cls, k) - 1; };
  p.Reading = ProbedOutput(cls, QStringLiteral("A"));
  // The reading on the module the device has, a decoy on the one it left.
  p.Give = [modules, at](int k, int n) {
    ProbeGiveAt(QList<int>{0, 1}, at, k, n,
                [&](int index, int m) { modules->Analog[index] = uint8_t(ProbeRaw(m, 256)); });
  };
  p.Expected = [](int n) { return Extended(CompulabVolts(uint8_t(ProbeRaw(n, 256)), 0)); };
  p.Written = ProbedInput(cls, QStringLiteral("DO0"));
  p.Drive = ProbeLevel;
  p.Received = [modules, at](int k) -> std::optional<Extended> {
    const int32_t index = at(k);
    if (!modules->Outputs.contains(index)) return std::nullopt;
    return ProbeLevel(modules->Outputs[index] & 1);
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 2;
  p.InEffect = [modules](int) { return modules->Open[0] == 0 && modules->Open[1] == 1; };
  return p;
}

}  // namespace

void AddLibraryProbes(TProbeMakers& makers) {
  for (const char* cls :
       {"TModbus_ReadCoils", "TModbus_ReadDiscreteInputs", "TModbus_ReadRegs",
        "TModbus_ReadInputRegs", "TModbus_WriteSingleCoil", "TModbus_WriteSingleReg",
        "TModbus_WriteCoils", "TModbus_WriteRegs"})
    makers[QString::fromLatin1(cls)] = [cls](TDeviceTableFixture&) {
      return ModbusProbe(QString::fromLatin1(cls));
    };
  makers[QStringLiteral("TtlTCP")] = [](TDeviceTableFixture&) { return RemotePanelProbe(); };
  makers[QStringLiteral("TTCP")] = [](TDeviceTableFixture&) { return ValueLinkProbe(); };
  for (const char* cls : {"TrPort", "TrPort16", "TwPort", "TwPort16"})
    makers[QString::fromLatin1(cls)] = [cls](TDeviceTableFixture&) {
      return ClockedPortProbe(QString::fromLatin1(cls));
    };
  makers[QStringLiteral("TK8055")] = K8055Probe;
  makers[QStringLiteral("TK8000")] = K8000Probe;
  makers[QStringLiteral("TK8061")] = K8061Probe;
  makers[QStringLiteral("TWarrior")] = IoWarriorProbe;
  makers[QStringLiteral("TQuancom_USBREL8")] = QuancomProbe;
  makers[QStringLiteral("TCompulab_USB")] = CompulabProbe;
  makers[QStringLiteral("TUSBDRAV")] = UsbDravProbe;
  makers[QStringLiteral("TEasyBus")] = EasyBusProbe;
  makers[QStringLiteral("TCH341A")] = Ch341aProbe;
  for (const TOpenLayersSubsystem& ss : kOpenLayersSubsystems)
    makers[QString::fromLatin1(ss.Class)] = [&ss](TDeviceTableFixture& table) {
      return OpenLayersProbe(table, ss);
    };
  for (const THygrosensCard& card : kHygrosensCards)
    makers[QString::fromLatin1(card.Class)] = [&card](TDeviceTableFixture& table) {
      return HygrosensProbe(table, card);
    };
}
