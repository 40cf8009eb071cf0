// The probes of the MIDI devices (the fake MIDI system of tests/fakes), the OPC clients (the
// table's computer with OPC servers) and the COM byte-sequence sender (a simulator on a pty), for
// the tables over every device class during a run. The MIDI devices of a run share each input and
// output they open, so each class runs two devices on the same port and the first one is moved to
// the third port; the sender runs two devices on one line and the first one is moved to COM 3.
// A reading comes only from the port, computer or line the device has now, as the user set it,
// the other one giving a decoy; what the device sent counts only there.
#include <QLineEdit>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "io/com_components.h"
#include "io/midi/midi_devices.h"
#include "io/opc/opc_client.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/fake_midi.h"
#include "tests/fakes/serial_sim.h"

namespace {

// A value 1 .. 90 for each n, consecutive ones different.
int MediaStep(int n) { return 1 + (n - 1) % 90; }
Extended MediaLevel(bool high) { return high ? 5.0L : 0.0L; }

// ---- MIDI ----

// The port (input or output) the first device is moved to, and its entry in the dialog's list
// ("Kein" first).
constexpr int32_t kMediaMovedPort = 2;
constexpr int32_t kMediaMovedEntry = kMediaMovedPort + 1;

// The fake MIDI system with three inputs and three outputs, one for the whole test: every MIDI
// class of a table group runs on it, each with nothing sent yet.
TFakeMidiBackend& MediaMidi(TDeviceTableFixture& table) {
  static std::unique_ptr<TFakeMidi> fake;
  if (!fake) {
    fake = std::make_unique<TFakeMidi>();
    fake->Backend().Inputs << QStringLiteral("Fake MIDI In 3");
    fake->Backend().Outputs << QStringLiteral("Fake MIDI Out 3");
    table.AtTearDown([] { fake.reset(); });
  }
  fake->Backend().ClearSent();
  return fake->Backend();
}

// A note on channel 0 whose velocity is the value.
uint32_t MediaNote(int velocity) { return MidiShortMessage(0x90, 60, uint8_t(velocity)); }

// The last message sent on output `device`; nullopt when none.
std::optional<uint32_t> MediaLastSent(const TFakeMidiBackend& midi, int32_t device) {
  const auto sent = midi.Sent();
  for (auto at = sent.rbegin(); at != sent.rend(); ++at)
    if (at->Output == device) return at->Message;
  return std::nullopt;
}

// The MIDI port device k of class `cls` has now, as the user set it ("Kein" is entry 0 of the
// list): its input, or its output (a thru device's "Thru to").
int32_t MediaPortOf(const QString& cls, int k) {
  const auto* device = dynamic_cast<const TMIDIInterface*>(ProbedDevice(cls, k));
  if (!device) return -1;
  return (device->Role() == TMidiRole::Thru ? device->SecondDevice : device->BaseAddress) - 1;
}

// Two senders on the first output, one of polyphonic aftertouch and one of control changes so
// that the output shows which one sent: the value the circuit drives goes out as data 2.
TRunTimeProbe MidiSendProbe(TDeviceTableFixture& table) {
  TFakeMidiBackend& midi = MediaMidi(table);
  static constexpr int32_t kKinds[2] = {1, 2};
  static constexpr uint8_t kStatus[2] = {0xA0, 0xB0};
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& sender = dynamic_cast<TMIDIInterface&>(device);
    sender.SetMessageType(kKinds[k]);
    sender.BaseAddress = 1;
    sender.PropagateBaseAddress();
  };
  // "PAT" and "VAL" are the same pin of the two kinds.
  p.Written = ProbedPinIndex(
      QStringLiteral("TMIDIInterface"), QStringLiteral("PAT"), true,
      [](TIOInterface& d) { dynamic_cast<TMIDIInterface&>(d).SetMessageType(kKinds[0]); });
  p.Drive = [](int n) { return Extended(MediaStep(n)); };
  p.Received = [&midi](int k) -> std::optional<Extended> {
    const int32_t output = MediaPortOf(QStringLiteral("TMIDIInterface"), k);
    const auto sent = midi.Sent();
    for (auto at = sent.rbegin(); at != sent.rend(); ++at)
      if (at->Output == output && (at->Message & 0xF0) == kStatus[k])
        return Extended(at->Message >> 16 & 0x7F);
    return std::nullopt;
  };
  p.Row = QStringLiteral("Ausgang");
  p.RowValue = kMediaMovedEntry;
  p.InEffect = [&midi](int k) { return k == 0 && MediaLastSent(midi, kMediaMovedPort); };
  return p;
}

// Two receivers on the first input, one of notes and one of control changes: the value of the
// message of its kind shows on its value pin ("VEL", "VAL"), which the other one does not take.
// The message goes to the input the device has now; for the first device the other input it may
// have gets a decoy.
TRunTimeProbe MidiReceiveProbe(TDeviceTableFixture& table) {
  TFakeMidiBackend& midi = MediaMidi(table);
  static constexpr int32_t kKinds[2] = {0, 2};
  const QString cls = QStringLiteral("TMIDIReceiveInterface");
  const auto kind = [](int k) {
    return [k](TIOInterface& d) { dynamic_cast<TMIDIInterface&>(d).SetMessageType(kKinds[k]); };
  };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [kind](TIOInterface& device, int k) {
    kind(k)(device);
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
  };
  // The message of device k's kind carrying value n.
  const auto message = [](int k, int n) {
    const uint8_t value = uint8_t(MediaStep(n));
    return k == 0 ? MediaNote(value) : MidiShortMessage(0xB0, 7, value);
  };
  p.Give = [&midi, message, cls](int k, int n) {
    const int32_t now = MediaPortOf(cls, k);
    if (k == 0)
      midi.Play(now == kMediaMovedPort ? 0 : kMediaMovedPort, {message(k, ProbeDecoy(n))});
    midi.Play(now, {message(k, n)});
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("VEL"), false, kind(0));
  EXPECT_EQ(ProbedPinIndex(cls, QStringLiteral("VAL"), false, kind(1)), p.Reading)
      << "the two kinds show their values on other pins";
  p.Expected = [](int n) { return Extended(MediaStep(n)); };
  p.Row = QStringLiteral("Eingang");
  p.RowValue = kMediaMovedEntry;
  p.InEffect = [&midi, from = midi.Log().size()](int k) {
    return k == 0 &&
           midi.Log().mid(from).contains(QStringLiteral("open in %1").arg(kMediaMovedPort));
  };
  return p;
}

// Two thru devices from the first input, to the first and the second output; the first one is
// led to the third output. A note played on the input goes out where each device leads.
TRunTimeProbe MidiThruProbe(TDeviceTableFixture& table) {
  TFakeMidiBackend& midi = MediaMidi(table);
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& thru = dynamic_cast<TMIDIInterface&>(device);
    thru.BaseAddress = 1;
    thru.SecondDevice = k + 1;
    thru.PropagateBaseAddress();
  };
  p.Give = [&midi](int, int n) { midi.Play(0, {MediaNote(MediaStep(n))}); };
  // On the output the device leads to now.
  p.Passed = [&midi](int k, int n) {
    return MediaLastSent(midi, MediaPortOf(QStringLiteral("TMIDIThruInterface"), k)) ==
           MediaNote(MediaStep(n));
  };
  p.Row = QStringLiteral("Thru to");
  p.RowValue = kMediaMovedEntry;
  // What the input brings now goes to the third output and no longer to the first.
  p.InEffect = [&midi](int k) {
    const std::optional<uint32_t> moved = MediaLastSent(midi, kMediaMovedPort);
    return k == 0 && moved && MediaLastSent(midi, 0) != moved;
  };
  return p;
}

// ---- OPC ----

// The item of device k, and the computer the first one is moved to.
QString MediaOpcItem(int k) { return QStringLiteral("Media.Item%1").arg(k); }
const QString kMediaOpcHost = QStringLiteral("media-pc");

TFakeOPCHost& MediaOpcHost() {
  auto* host = dynamic_cast<TFakeOPCHost*>(&OPCHost());
  if (!host) throw std::runtime_error("the table installs no OPC host");
  return *host;
}

// A client with one item, asked every 10 ms; the server of the table's computer; then moved to
// another computer through its host field: the item read or written after that is the new
// server's, each computer's servers holding items of their own. The item is read from the
// computer the client has now, the other one giving a decoy.
TRunTimeProbe OpcProbe(bool read) {
  TFakeOPCHost& host = MediaOpcHost();
  host.HostValues.clear();
  for (const QString& machine : {QString(), kMediaOpcHost})
    for (int k = 0; k < 2; ++k) host.HostValues[machine][MediaOpcItem(k)] = QStringLiteral("0");
  const auto value = [](int n) { return Extended(MediaStep(n)) / 20; };
  const QString cls = read ? QStringLiteral("TOPC_DA2_ReadClient")
                           : QStringLiteral("TOPC_DA2_WriteClient");
  // The item values on the computer device k has now.
  const auto values = [&host, cls](int k) -> std::map<QString, QString>& {
    const auto* client = dynamic_cast<const TOPC_DA2_Client*>(ProbedDevice(cls, k));
    return host.HostValues[client ? client->Host : QString()];
  };
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int k) {
    auto& client = dynamic_cast<TOPC_DA2_Client&>(device);
    client.UpdateRate = 10;
    client.SetItemIDs({MediaOpcItem(k)});
    client.ItemPort().SetItems(1, client.IsReadClient());
    client.RebuildPinList();
  };
  // The item's pin is the client's first.
  if (read) {
    p.Give = [&host, value, values](int k, int n) {
      for (auto& [machine, items] : host.HostValues)
        items[MediaOpcItem(k)] = QString::number(double(value(ProbeDecoy(n))));
      values(k)[MediaOpcItem(k)] = QString::number(double(value(n)));
    };
    p.Reading = 0;
    p.Expected = value;
  } else {
    p.Written = 0;
    p.Drive = value;
    p.Received = [values](int k) -> std::optional<Extended> {
      // Before anything is written the item holds the 0 it was given.
      const QString text = values(k)[MediaOpcItem(k)];
      if (text == QStringLiteral("0")) return std::nullopt;
      return Extended(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    };
    // "EN": the item is written while it is high.
    p.Clock = 1;
  }
  p.Row = QStringLiteral("Host");
  p.RowText = kMediaOpcHost;
  p.ChangeInForm = [](QDialog& form) {
    auto* dialog = dynamic_cast<TOPCclientDlg*>(&form);
    if (!dialog || !dialog->HostEdit->isEnabled()) return false;
    dialog->HostEdit->selectAll();
    QTest::keyClicks(dialog->HostEdit, kMediaOpcHost);
    return true;
  };
  // The server on the other computer was connected, the item added to its group, and the item
  // read or written after that.
  p.InEffect = [&host, read](int k) {
    qsizetype created = host.Log.size();
    while (created-- > 0 && !(host.Log[created].startsWith(QStringLiteral("CreateServer ")) &&
                              host.Log[created].endsWith(QLatin1Char(' ') + kMediaOpcHost))) {
    }
    if (k != 0 || created < 0) return false;
    const QString exchange =
        (read ? QStringLiteral("Read cache ") : QStringLiteral("Write ")) + MediaOpcItem(0);
    bool added = false;
    for (qsizetype i = created + 1; i < host.Log.size(); ++i) {
      added = added || host.Log[i].startsWith(QStringLiteral("AddItems path= ") + MediaOpcItem(0));
      if (added && host.Log[i].startsWith(exchange)) return true;
    }
    return false;
  };
  return p;
}

// ---- the COM byte-sequence sender ----

// Two senders on COM 1, the first one moved to COM 3. Each device's sequences for the indexes DS0
// chooses are a letter of its own, so that the line shows which device sent and what DS0 was.
TRunTimeProbe BytefolgeProbe(TDeviceTableFixture& table) {
  struct TLines {
    TSerialSim Home{QStringLiteral("io_modules:relays"), {}};
    TSerialSim Moved{QStringLiteral("io_modules:relays"), {}};
  };
  auto lines = std::make_shared<TLines>();
  table.MapComPort(1, lines->Home.Path());
  table.MapComPort(3, lines->Moved.Path());
  static const char kLetters[2][2] = {{'a', 'b'}, {'c', 'd'}};
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    auto& sender = dynamic_cast<TComInterface&>(device);
    auto& port = static_cast<TComBytefolgeOutPort&>(*sender.Ports[0]);
    // DS1 .. DS7 are left open, which reads high: DS0 picks index $FE or $FF.
    for (int i = 0; i < 2; ++i)
      port.Sequences[0xFE + i + 1] = QStringLiteral("\"%1\"").arg(QLatin1Char(kLetters[k][i]));
    sender.SetComNumber(1);
  };
  p.Clock = 8;    // |SND
  p.Written = 0;  // DS0
  p.Drive = [](int n) { return MediaLevel(n & 1); };
  // What the line device k has now got.
  p.Received = [lines](int k) -> std::optional<Extended> {
    const auto* sender =
        dynamic_cast<const TComInterface*>(ProbedDevice(QStringLiteral("TComBytefolgeSenden"), k));
    const QByteArray log =
        sender && sender->ComNumber == 3 ? lines->Moved.Log() : lines->Home.Log();
    for (qsizetype i = log.size(); i-- > 0;)
      for (int bit = 0; bit < 2; ++bit)
        if (log[i] == kLetters[k][bit]) return MediaLevel(bit);
    return std::nullopt;
  };
  p.Row = QStringLiteral("COM");
  p.RowValue = 3;
  p.InEffect = [lines](int k) { return k == 0 && !lines->Moved.Log().isEmpty(); };
  return p;
}

}  // namespace

void AddMediaProbes(TProbeMakers& makers) {
  makers[QStringLiteral("TMIDIInterface")] = MidiSendProbe;
  makers[QStringLiteral("TMIDIReceiveInterface")] = MidiReceiveProbe;
  makers[QStringLiteral("TMIDIThruInterface")] = MidiThruProbe;
  makers[QStringLiteral("TOPC_DA2_ReadClient")] = [](TDeviceTableFixture&) {
    return OpcProbe(true);
  };
  makers[QStringLiteral("TOPC_DA2_WriteClient")] = [](TDeviceTableFixture&) {
    return OpcProbe(false);
  };
  makers[QStringLiteral("TComBytefolgeSenden")] = BytefolgeProbe;
}
