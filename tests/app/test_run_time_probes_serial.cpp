// The probes of the devices on COM ports for the tables over every device class during a run.
// Each device talks to a simulator on a pty of its own (tests/fakes/serial_sim), or shares one
// with a second device of its class; COM 1 and COM 2 are the lines of the first and second
// device, COM 3 a line the first one is moved to. The simulator gives new readings (a state it
// answers with, or a frame sent unasked), its byte log shows what the device wrote, and a setting
// changed during the run is seen at the next exchange: on the line the device was moved to, in
// the address of its frames, or in the reading a frame for its new address brings. A reading
// goes only to the line or address the device has now, as the user set it; the other line or
// address the device may be on gives another (a decoy), and what the device wrote counts only
// on its line or address now, so a device that goes on with the old one fails. A module
// clocked on a line's handshake lines is a model on a simulated line (tests/fakes/
// clocked_modules.h) instead, one for each opening of COM 1 to 3.
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "drivers/serial/meters/dmm_device.h"
#include "drivers/serial/relay_cards.h"
#include "drivers/serial/usb_io24.h"
#include "drivers/serial/weather_receiver.h"
#include "io/serial_device.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/serial_line.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/clocked_modules.h"
#include "tests/fakes/serial_sim.h"
#include "tests/fakes/simulated_lines.h"

namespace serial_probes {

// Line i is COM (kFirstCom + i); the first device is moved to line kMovedLine.
constexpr int kFirstCom = 1;
constexpr int kMovedLine = 2;
constexpr int kLines = 3;

// The n the table never gives (it counts from 1): the reading a probe gives to see a setting in
// effect.
constexpr int kMarker = 0;
// Reading n in the range the devices' formats hold: 1 .. 90, consecutive ones different; 95 for
// the marker.
int Cycled(int n) { return n == kMarker ? 95 : 1 + (n - 1) % 90; }

Extended Level(bool high) { return high ? 5.0L : 0.0L; }
// A digital output that changes with every n.
bool High(int n) { return n & 1; }

QString Raw(const QByteArray& bytes) {
  return QStringLiteral("raw ") + QString::fromLatin1(bytes.toHex());
}
QByteArray Hex(uint32_t value, int digits) {
  return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// What a class's simulator does; the functions get the device's number k (0 or 1).
struct TSpec {
  QString Model;       // the simulator's model, "table:model"
  QStringList Setup;   // its commands before the run
  // Settings of the device between runs, beyond its COM port.
  std::function<void(TIOInterface&, int k)> Prepare;
  // The simulator's commands that give reading n to device k (nullptr: the class reads nothing).
  std::function<QStringList(int k, int n)> Give;
  int32_t Reading = 0;
  // A digital reading over several of the device's inputs, the lowest bit first.
  std::vector<int32_t> ReadingBits;
  std::function<Extended(int n)> Expected;
  // What the device wrote last, from the bytes its simulator got.
  int32_t Written = -1;
  std::function<Extended(int n)> Drive;
  std::function<std::optional<Extended>(const QByteArray& log, int k)> Received;
  // Frames are sent unasked; the device never asks: a line it was moved to is seen in effect
  // by the reading a frame there brings.
  bool Listens = false;
  bool Shares = false;
  // The component's input whose falling edges make the device send or receive (-1: none).
  int32_t Clock = -1;
  // A row of the class's own instead of the COM port; InEffect then looks at the log of the
  // device's line, or for a listening device gives it a reading that only the new setting
  // takes (its commands, and the reading they bring).
  QString Row;
  int32_t RowValue = 0;
  std::function<bool(const QByteArray& log, int k)> RowSeen;
  std::function<QStringList(int k, int n)> GiveToNewSetting;
};

// How a device is set up on the simulator `model`, which is given `setup` first.
TSpec On(const QString& model, const QStringList& setup = {}) {
  TSpec spec;
  spec.Model = model;
  spec.Setup = setup;
  return spec;
}

// A probe's simulators for the length of the test.
struct TState {
  TSpec Spec;
  std::array<std::unique_ptr<TSerialSim>, kLines> Sims;
  QString Class;
  uint32_t LastMarkAt = 0;

  int HomeLine(int k) const { return Spec.Shares ? 0 : k; }
  TSerialSim& Line(int i) {
    std::unique_ptr<TSerialSim>& sim = Sims[size_t(i)];
    if (!sim) {
      sim = std::make_unique<TSerialSim>(Spec.Model, std::initializer_list<double>{});
      for (const QString& command : Spec.Setup) sim->Command(command);
      sim->MapCom(ExeDir, kFirstCom + i);
    }
    return *sim;
  }
  // Whether device k went over to the line it was moved to (device 0 only).
  bool Moved(int k) { return k == 0 && Spec.Row.isEmpty() && !Line(kMovedLine).Log().isEmpty(); }
  // The lines device k may be on: its own, and for the first the one it is moved to.
  std::vector<int> LinesOf(int k) const {
    std::vector<int> lines{HomeLine(k)};
    if (k == 0 && Spec.Row.isEmpty()) lines.push_back(kMovedLine);
    return lines;
  }
  // The line of the COM port device k has now, as the user set it.
  int LineOf(int k) const {
    const auto* serial = dynamic_cast<const TSerialInterface*>(ProbedDevice(Class, k));
    return serial && Spec.Row.isEmpty() ? serial->ComNumber - kFirstCom : HomeLine(k);
  }
  // Reading n on the line device k is on, a decoy on the other it may be on.
  void Give(int k, int n) {
    for (int line : LinesOf(k)) Send(line, Spec.Give(k, line == LineOf(k) ? n : ProbeDecoy(n)));
  }
  // What the device shows of its reading.
  Extended Shown(TIOInterface& device) const {
    if (Spec.ReadingBits.empty()) return device.GetInputValue(Spec.Reading);
    int bits = 0;
    for (size_t i = 0; i < Spec.ReadingBits.size(); ++i)
      if (IsHighLevel(device.GetInputValue(Spec.ReadingBits[i]))) bits |= 1 << i;
    return bits;
  }
  void Send(int line, const QStringList& commands) {
    for (const QString& command : commands) Line(line).Command(command);
  }
  // A listening device: whether the marker sent on `line` has reached its reading; sends it
  // again at most every 200 ms while it has not.
  bool MarkerArrives(int k, int line, const QStringList& commands) {
    TIOInterface* device = ProbedDevice(Class, k);
    if (!device) return false;
    if (Shown(*device) == Spec.Expected(kMarker)) return true;
    const uint32_t now = GetTickCount();
    if (now - LastMarkAt >= 200) {
      LastMarkAt = now;
      Send(line, commands);
    }
    return false;
  }
};

// The hardware component's output that shows the device's input `input`: of m, m - 1 - input.
int32_t ShownAt(TIOInterface& device, int32_t input) {
  return device.InputPinCount() - 1 - input;
}

// The probe of class `cls`.
TRunTimeProbe MakeProbe(const QString& cls, const TSpec& spec) {
  auto state = std::make_shared<TState>();
  state->Spec = spec;
  state->Class = cls;
  TRunTimeProbe probe;
  probe.Place = [state](TIOInterface& device, int k) {
    for (int i = 0; i < kLines; ++i) state->Line(i);
    if (state->Spec.Prepare) state->Spec.Prepare(device, k);
    // Not handed on to the ports: a meter would open its line now, for a device that is only
    // drafted.
    dynamic_cast<TSerialInterface&>(device).SetComNumber(int32_t(kFirstCom + state->HomeLine(k)));
  };
  if (spec.Give) {
    probe.Give = [state](int k, int n) { state->Give(k, n); };
    std::unique_ptr<TIOInterface> sample = NewDevice(cls);
    if (spec.Prepare) spec.Prepare(*sample, 0);
    probe.Reading = ShownAt(*sample, spec.Reading);
    for (const int32_t bit : spec.ReadingBits) probe.ReadingBits.push_back(ShownAt(*sample, bit));
    probe.Expected = spec.Expected;
  }
  if (spec.Received) {
    probe.Written = spec.Written;
    probe.Drive = spec.Drive;
    probe.Received = [state](int k) {
      return state->Spec.Received(state->Line(state->LineOf(k)).Log(), k);
    };
  }
  probe.Shares = spec.Shares;
  probe.Clock = spec.Clock;
  if (spec.Row.isEmpty()) {
    probe.Row = QStringLiteral("COM");
    probe.RowValue = kFirstCom + kMovedLine;
    probe.InEffect = [state](int k) {
      if (k != 0) return false;
      if (!state->Spec.Listens) return state->Moved(0);
      return state->MarkerArrives(0, kMovedLine, state->Spec.Give(0, kMarker));
    };
  } else {
    probe.Row = spec.Row;
    probe.RowValue = spec.RowValue;
    probe.InEffect = [state](int k) {
      const int line = state->HomeLine(k);
      if (state->Spec.RowSeen) return state->Spec.RowSeen(state->Line(line).Log(), k);
      return state->MarkerArrives(k, line, state->Spec.GiveToNewSetting(k, kMarker));
    };
  }
  return probe;
}

void Register(TProbeMakers& makers, const char* cls, const TSpec& spec) {
  makers[QString::fromLatin1(cls)] = [name = QString::fromLatin1(cls), spec](TDeviceTableFixture&) {
    return MakeProbe(name, spec);
  };
}

// ---- what the devices wrote, read from the simulator's byte log ----

// The first byte of group 1 of the last match of `pattern` in the log; a group of two bytes is
// an escape and the byte that `unescape` makes of the second. nullopt when nothing matched.
std::optional<uint8_t> LastMatch(const QByteArray& log, const char* pattern,
                                 const std::function<uint8_t(uint8_t)>& unescape = nullptr) {
  const QRegularExpression expression(QString::fromLatin1(pattern),
                                      QRegularExpression::DotMatchesEverythingOption);
  std::optional<uint8_t> last;
  for (auto matches = expression.globalMatch(QString::fromLatin1(log)); matches.hasNext();) {
    const QString captured = matches.next().captured(1);
    if (captured.isEmpty()) continue;
    const auto first = uint8_t(captured[0].toLatin1());
    last = captured.size() == 2 && unescape ? unescape(uint8_t(captured[1].toLatin1())) : first;
  }
  return last;
}

// The byte `at` of the last command that `picked` takes from a stream of commands whose sizes
// `size` gives by their first byte.
std::optional<uint8_t> LastCommand(const QByteArray& log, const std::function<int(uint8_t)>& size,
                                   const std::function<bool(const QByteArray&)>& picked,
                                   int at = 1) {
  std::optional<uint8_t> last;
  for (qsizetype i = 0; i < log.size();) {
    const int n = size(uint8_t(log[i]));
    if (i + n > log.size()) break;
    if (const QByteArray command = log.mid(i, n); picked(command)) last = uint8_t(command[at]);
    i += n;
  }
  return last;
}

std::optional<Extended> BitOf(std::optional<uint8_t> byte, int bit = 0) {
  if (!byte) return std::nullopt;
  return Level((*byte >> bit) & 1);
}

// The number in group 1 of the last match of `pattern` in the log.
std::optional<Extended> LastNumber(const QByteArray& log, const char* pattern) {
  const QRegularExpression expression(QString::fromLatin1(pattern));
  std::optional<Extended> last;
  for (auto matches = expression.globalMatch(QString::fromLatin1(log)); matches.hasNext();)
    last = Extended(matches.next().captured(1).toDouble());
  return last;
}

// ---- the classes ----

// Reading bits 0 .. 2 of an input port given with `set KEY`, shown on the device's first three
// inputs.
void DigitalReading(TSpec& s, const char* key) {
  const QString command = QStringLiteral("set %1 %2").arg(QLatin1String(key));
  s.Give = [command](int, int n) { return QStringList{command.arg(ProbeBits(n))}; };
  s.ReadingBits = {0, 1, 2};
  s.Expected = [](int n) { return Extended(ProbeBits(n)); };
}
// An output pin `written` driven high and low.
void DigitalOutput(TSpec& s, int32_t written,
                   std::function<std::optional<Extended>(const QByteArray&, int)> received) {
  s.Written = written;
  s.Drive = [](int n) { return Level(High(n)); };
  s.Received = std::move(received);
}

QString IoModule(const char* model) { return QStringLiteral("io_modules:") + QLatin1String(model); }

void AddIoModules(TProbeMakers& makers) {
  const auto add = [&makers](const char* cls, const TSpec& spec) { Register(makers, cls, spec); };
  {
    TSpec s = On(IoModule("usb_io24"), {QStringLiteral("set loop 0")});
    // Port B an output, so that what the circuit drives there reaches the module.
    s.Prepare = [](TIOInterface& device, int) {
      auto& io = dynamic_cast<TRavar_USB_IO24&>(device);
      io.Port(1).SetInputPort(false);
      io.RebuildPinList();
    };
    DigitalReading(s, "a");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastCommand(
          log, [](uint8_t c) { return c == '!' ? 3 : c >= 'A' && c <= 'C' ? 2 : 1; },
          [](const QByteArray& c) { return c[0] == 'B'; }));
    });
    add("TRavar_USB_IO24", s);
  }
  {
    TSpec s = On(IoModule("io88"));
    DigitalReading(s, "inputs");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastMatch(log, "\\x02o(\\x05.|[^\\x05])\\x03",
                             [](uint8_t b) { return uint8_t(b - 0x10); }));
    });
    add("TIO88", s);
  }
  {
    TSpec s = On(IoModule("m232"));
    s.Give = [](int, int n) { return QStringList{QStringLiteral("set an0 %1").arg(10 * Cycled(n))}; };
    s.Reading = 8;
    s.Expected = [](int n) { return Extended(10 * Cycled(n)) * 5 / 1024; };
    add("TM232", s);
  }
  {
    TSpec s = On(IoModule("csi7002"));
    DigitalReading(s, "inputs");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastMatch(log, "\\x01A(\\x10.|[^\\x10])",
                             [](uint8_t b) { return uint8_t(b == 0x20 ? 0x10 : b - 0x10); }));
    });
    add("TCSI7002", s);
  }
  {
    TSpec s = On(IoModule("pcio16"));
    DigitalReading(s, "inputs");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastMatch(log, "\\x01C(\\x10.|[^\\x10])",
                             [](uint8_t b) { return uint8_t(b - 0x80); }));
    });
    add("TELVInterface", s);
  }
  {
    TSpec s = On(IoModule("sios"));
    DigitalReading(s, "inputs");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastCommand(
          log, [](uint8_t c) { return c == 0x10 || c == 0x40 || c == 0x41 ? 2 : 1; },
          [](const QByteArray& c) { return c[0] == 0x10; }));
    });
    add("TSios", s);
  }
  {
    TSpec s = On(IoModule("compulab"));
    DigitalReading(s, "inputs");
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastCommand(log, [](uint8_t c) { return c == 0x48 ? 2 : 1; },
                               [](const QByteArray& c) { return c[0] == 0x48; }));
    });
    add("TCompuLab", s);
  }
  for (const auto& [cls, size] : {std::pair{"TFT_Intelligent", 2},
                                  std::pair{"TFT_IntelligentExtension", 3}}) {
    TSpec s = On(IoModule("ft"));
    DigitalReading(s, "e");
    DigitalOutput(s, 0, [size](const QByteArray& log, int) {
      return BitOf(LastCommand(log, [size](uint8_t) { return size; },
                               [](const QByteArray&) { return true; }));
    });
    add(cls, s);
  }
  {
    TSpec s = On(IoModule("dlp_io8"));
    s.Give = [](int, int n) { return QStringList{QStringLiteral("set ch1 %1").arg(10 * Cycled(n))}; };
    s.Expected = [](int n) { return Extended(10 * Cycled(n)) * 5 / 1023; };
    add("TDLP_IO8", s);
  }
  {
    TSpec s = On(IoModule("freq"));
    s.Give = [](int, int n) { return QStringList{QStringLiteral("set count %1").arg(1000 * Cycled(n))}; };
    s.Expected = [](int n) { return Extended(1000 * Cycled(n)); };
    // DO1, which follows the gate time input.
    DigitalOutput(s, 1, [](const QByteArray& log, int) {
      return BitOf(LastCommand(log, [](uint8_t) { return 5; },
                               [](const QByteArray&) { return true; }, 0),
                   3);
    });
    add("TTezmelFreq", s);
  }
  // The relay cards are only written.
  {
    TSpec s = On(IoModule("relays"));
    DigitalOutput(s, 0, [](const QByteArray& log, int) {
      return BitOf(LastCommand(log, [](uint8_t) { return 4; },
                               [](const QByteArray& c) { return c[0] == 0x03; }, 2));
    });
    add("TSerRelais", s);
  }
  {
    // Two cards on one line, at addresses 1 and 2; the first is given address 7.
    TSpec s = On(IoModule("relays"));
    s.Shares = true;
    s.Prepare = [](TIOInterface& device, int k) {
      dynamic_cast<TK8056&>(device).SetKartenAdresse(k + 1);
    };
    // What the card at the address device k has now took.
    DigitalOutput(s, 0, [](const QByteArray& log, int k) -> std::optional<Extended> {
      const auto* card = dynamic_cast<const TK8056*>(ProbedDevice(QStringLiteral("TK8056"), k));
      if (!card) return std::nullopt;
      const qsizetype last = log.lastIndexOf(Bytes({0x0D, uint8_t(card->KartenAdresse), 'B'}));
      if (last < 0 || last + 3 >= log.size()) return std::nullopt;
      return BitOf(uint8_t(log[last + 3]), 7);
    });
    s.Row = QStringLiteral("Adresse (Karte)");
    s.RowValue = 7;
    s.RowSeen = [](const QByteArray& log, int k) {
      return k == 0 && log.contains(Bytes({0x0D, 7, 'B'}));
    };
    add("TK8056", s);
  }
  {
    TSpec s = On(IoModule("relays"));
    DigitalOutput(s, 0, [](const QByteArray& log, int) -> std::optional<Extended> {
      for (qsizetype i = log.size() - 1; i >= 0; --i)
        if ((uint8_t(log[i]) & 0x7F) == 1) return Level(uint8_t(log[i]) & 0x80);
      return std::nullopt;
    });
    add("TTezmelRelais", s);
  }
}

QString Instrument(const char* model) {
  return QStringLiteral("instruments:") + QLatin1String(model);
}
QStringList Values(double value) { return {QStringLiteral("values %1").arg(value)}; }

void AddInstruments(TProbeMakers& makers) {
  const auto add = [&makers](const char* cls, const TSpec& spec) { Register(makers, cls, spec); };
  {
    TSpec s = On(Instrument("lps305"));
    s.Give = [](int, int n) { return QStringList{QStringLiteral("set v1 %1.5").arg(Cycled(n))}; };
    s.Expected = [](int n) { return Cycled(n) + 0.5L; };
    s.Written = 0;
    s.Drive = [](int n) { return Extended(Cycled(n)); };
    s.Received = [](const QByteArray& log, int) { return LastNumber(log, "VSET1 ([0-9.]+)\r"); };
    add("TMotech_LPS305", s);
  }
  {
    TSpec s = On(Instrument("digi35"));
    s.Written = 0;
    s.Drive = [](int n) { return Extended(Cycled(n)); };
    s.Received = [](const QByteArray& log, int) -> std::optional<Extended> {
      const std::optional<Extended> tenths = LastNumber(log, "V([0-9]{3})\r\n");
      if (!tenths) return std::nullopt;
      return *tenths / 10;
    };
    add("TVoltcraft_Digi35CPU", s);
  }
  {
    TSpec s = On(Instrument("mxg9810a"));
    s.Give = [](int, int n) { return Values(Cycled(n) + 0.25); };
    s.Expected = [](int n) { return (Cycled(n) + 0.25L) * 1000; };
    add("TVoltcraft_MXG9810A", s);
  }
  {
    TSpec s = On(Instrument("p500"));
    s.Give = [](int, int n) { return Values(20 + Cycled(n) + 0.5); };
    s.Expected = [](int n) { return 20.5L + Cycled(n); };
    add("TP500", s);
  }
  {
    TSpec s = On(Instrument("lcr4080"));
    s.Give = [](int, int n) { return Values(Cycled(n)); };
    s.Expected = [](int n) { return Extended(Cycled(n)) * 1e-9L; };
    add("TLCR4080", s);
  }
  {
    TSpec s = On(Instrument("htronic"));
    s.Give = [](int, int n) { return Values(10 * Cycled(n)); };
    s.Expected = [](int n) { return Extended(10 * Cycled(n)) * 2.047L / 1023; };
    add("THTronic_USB_Modul", s);
  }
}

// ---- devices that only listen: the frames are sent unasked ----

QByteArray HygrosensLine(int channel, int value) {
  return 'V' + Hex(uint32_t(channel), 2) + Hex(uint32_t(value), 4) + '\r';
}
// An outdoor sensor's temperature: 1 .. 10 degrees, 11 for the marker.
Extended WeatherReading(int n) { return n == kMarker ? 11 : 1 + n % 10; }
QByteArray WeatherFrame(int code, int n) {
  return Bytes({0x02, uint8_t(code), 0, uint8_t(10 * WeatherReading(n)), 0, 0, 0, 0x03});
}
QByteArray LittleEndian(uint32_t value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
  return out;
}

void AddListeners(TProbeMakers& makers) {
  const auto add = [&makers](const char* cls, TSpec spec) {
    spec.Model = IoModule("relays");
    spec.Listens = true;
    Register(makers, cls, spec);
  };
  const auto frames = [](std::function<QByteArray(int n)> frame) {
    return [frame](int, int n) { return QStringList{Raw(frame(n))}; };
  };
  {
    TSpec s;
    s.Give = frames([](int n) { return HygrosensLine(1, 100 * Cycled(n)); });
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("THT_Wetter", s);
  }
  {
    TSpec s;
    s.Give = frames([](int n) { return HygrosensLine(3, 100 * Cycled(n)); });
    s.Reading = 2;
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("THT_Temp16", s);
  }
  {
    TSpec s;
    s.Give = frames([](int n) { return HygrosensLine(2, 200 * Cycled(n)); });
    s.Reading = 1;
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("THT_Feuchte", s);
  }
  {
    TSpec s;
    s.Give = frames([](int n) {
      return "xxx0802" + QByteArray::number(100 * Cycled(n)).rightJustified(8, '0') + '\r';
    });
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("TAN80", s);
  }
  {
    TSpec s;
    s.Give = frames([](int n) {
      return Bytes({0x02, 0, 0, 0}) + LittleEndian(uint32_t(100 * Cycled(n)), 4) + Bytes({0x03});
    });
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("TELV_SLA1", s);
  }
  {
    TSpec s;
    s.Give = frames([](int n) {
      // A nibble a byte: the temperature in tenths in bytes 5, 4, 7 and 6, lowest first.
      const int tenths = 10 * Cycled(n);
      QByteArray telegram(14, '\0');
      telegram[5] = char(tenths & 15);
      telegram[4] = char(tenths >> 4 & 15);
      telegram[7] = char(tenths >> 8 & 15);
      telegram[13] = char(0xE0);
      return telegram;
    });
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("TIR365RF", s);
  }
  {
    // Two outdoor sensors on one receiver line, at addresses 3 and 4 (a code of 2 or 3 would be
    // taken for the frame's start or end); the first is given address 5. Each reading goes to
    // the address the sensor has, and for the first a decoy to the other it may have: a frame
    // right behind another is lost to a sensor whose neighbour on the line read the end of the
    // first, so each goes alone.
    TSpec s;
    s.Shares = true;
    s.Prepare = [](TIOInterface& device, int k) {
      auto& sensor = dynamic_cast<TWettersensor&>(device);
      sensor.InPort().SetSensorCode(uint8_t(k + 3));
      sensor.RebuildPinList();
    };
    s.Give = [](int k, int n) {
      auto* sensor = dynamic_cast<TWettersensor*>(ProbedDevice(QStringLiteral("TWettersensor"), k));
      const int code = sensor ? sensor->InPort().SensorCode : k + 3;
      if (k != 0) return QStringList{Raw(WeatherFrame(code, n))};
      return QStringList{Raw(WeatherFrame(code == 5 ? 3 : 5, ProbeDecoy(n))), Raw(WeatherFrame(code, n))};
    };
    s.Expected = WeatherReading;
    s.Row = QStringLiteral("Adresse");
    s.RowValue = 5;
    s.GiveToNewSetting = [](int, int n) { return QStringList{Raw(WeatherFrame(5, n))}; };
    add("TWettersensor", s);
  }
}

// ---- meters ----

void AddMeters(TProbeMakers& makers) {
  // `listens`: the meter sends unasked; `model`: the one the device is set to (nullptr: its own).
  const auto add = [&makers](const char* cls, const char* simulated, bool listens,
                             const char* model) {
    TSpec s = On(QString::fromLatin1(simulated));
    s.Listens = listens;
    if (model)
      s.Prepare = [name = QString::fromLatin1(model)](TIOInterface& device, int) {
        auto& meter = dynamic_cast<TDMMInterface&>(device);
        meter.Name = name;
        meter.SetMeterType(meter.TypeCodeOf(name));
        meter.RebuildPinList();
      };
    s.Give = [](int, int n) { return QStringList{QStringLiteral("values %1 50").arg(Cycled(n) + 0.5)}; };
    s.Expected = [](int n) { return Cycled(n) + 0.5L; };
    Register(makers, cls, s);
  };
  add("TDMMInterface", "gdm", true, "GDM 704");
  add("TSartoriusInterface", "sartorius", false, nullptr);
  add("THygrotecInterface", "thermometer", true, "Thermometer 8851");
}

// ---- modules clocked on a COM port's lines ----

// The module on a simulated line "sim:probe<i>", which tells its probe when its line is freed.
template <class M>
class TProbeModuleLine : public TModuleLine<M> {
 public:
  ~TProbeModuleLine() override {
    if (Gone) Gone(this);
  }
  std::function<void(TProbeModuleLine*)> Gone;
};

// What a clocked module does: its kind (its clock, its CTS sense), reading n, what the device
// wrote last.
template <class M>
struct TClockedSpec {
  std::function<void(M&)> Kind;
  std::function<void(M&, int n)> Give;
  int32_t Reading = 0;
  std::vector<int32_t> ReadingBits;  // as TSpec's
  std::function<Extended(int n)> Expected;
  int32_t Written = -1;
  std::function<Extended(int n)> Drive;
  std::function<std::optional<Extended>(M&)> Received;
  // The module sees no edge when the device only holds its lines: the line opened is enough to
  // see it moved.
  bool Holds = false;
};

// A clocked probe's lines: the module on line i while the line is open, and the reading given
// there last, which the line opened later starts with.
template <class M>
struct TClockedState {
  TClockedSpec<M> Spec;
  QString Class;
  std::array<TProbeModuleLine<M>*, kLines> Open{};
  std::array<int, kLines> Given{-1, -1, -1};
  ~TClockedState() { SerialLineFactory = nullptr; }
  // The line of the COM port the device has now, as the user set it.
  static int LineOf(const TIOInterface* device) {
    if (const auto* serial = dynamic_cast<const TSerialInterface*>(device))
      return serial->ComNumber - kFirstCom;
    return device ? device->BaseAddress - kFirstCom : 0;
  }
  // The module of that line; none while the line is closed.
  TProbeModuleLine<M>* Current() const {
    const int line = LineOf(ProbedDevice(Class, 0));
    return line >= 0 && line < kLines ? Open[size_t(line)] : nullptr;
  }
};

template <class M>
TRunTimeProbe MakeClockedProbe(const QString& cls, const TClockedSpec<M>& spec) {
  auto state = std::make_shared<TClockedState<M>>();
  state->Spec = spec;
  state->Class = cls;
  TRunTimeProbe probe;
  probe.Place = [weak = std::weak_ptr(state)](TIOInterface& device, int) {
    TIniFile ports(QDir(ExeDir).filePath(QStringLiteral("Settings/SerialPorts.ini")));
    for (int i = 0; i < kLines; ++i)
      ports.WriteString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(kFirstCom + i),
                        QStringLiteral("sim:probe%1").arg(i));
    EXPECT_TRUE(ports.UpdateFile());
    SerialLineFactory = [weak](const QString& path) -> std::unique_ptr<TSerialLine> {
      const std::shared_ptr<TClockedState<M>> state = weak.lock();
      if (!state || !path.startsWith(QStringLiteral("sim:probe"))) return nullptr;
      const int i = path.mid(9).toInt();
      auto line = std::make_unique<TProbeModuleLine<M>>();
      if (state->Spec.Kind) state->Spec.Kind(*line);
      if (state->Given[size_t(i)] >= 0) state->Spec.Give(*line, state->Given[size_t(i)]);
      state->Open[size_t(i)] = line.get();
      line->Gone = [weak, i](TProbeModuleLine<M>* gone) {
        if (const auto s = weak.lock(); s && s->Open[size_t(i)] == gone) s->Open[size_t(i)] = nullptr;
      };
      return line;
    };
    if (auto* serial = dynamic_cast<TSerialInterface*>(&device)) {
      serial->SetComNumber(kFirstCom);
    } else {
      device.BaseAddress = uint16_t(kFirstCom);
      device.PropagateBaseAddress();
    }
  };
  // Reading n on the line the device is on, a decoy on the others.
  if (spec.Give) {
    probe.Give = [state](int, int n) {
      const int on = TClockedState<M>::LineOf(ProbedDevice(state->Class, 0));
      for (int i = 0; i < kLines; ++i) {
        state->Given[size_t(i)] = i == on ? n : ProbeDecoy(n);
        if (TProbeModuleLine<M>* line = state->Open[size_t(i)])
          state->Spec.Give(*line, state->Given[size_t(i)]);
      }
    };
    const std::unique_ptr<TIOInterface> sample = NewDevice(cls);
    probe.Reading = ShownAt(*sample, spec.Reading);
    for (const int32_t bit : spec.ReadingBits) probe.ReadingBits.push_back(ShownAt(*sample, bit));
    probe.Expected = spec.Expected;
  }
  if (spec.Received) {
    probe.Written = spec.Written;
    probe.Drive = spec.Drive;
    probe.Received = [state](int) -> std::optional<Extended> {
      TProbeModuleLine<M>* line = state->Current();
      if (!line) return std::nullopt;
      return state->Spec.Received(*line);
    };
  }
  probe.Row = QStringLiteral("COM");
  probe.RowValue = kFirstCom + kMovedLine;
  probe.InEffect = [state](int k) {
    const TProbeModuleLine<M>* moved = state->Open[kMovedLine];
    return k == 0 && moved && (state->Spec.Holds || !moved->Events.empty());
  };
  return probe;
}

template <class M>
void RegisterClocked(TProbeMakers& makers, const char* cls, const TClockedSpec<M>& spec) {
  makers[QString::fromLatin1(cls)] = [name = QString::fromLatin1(cls), spec](TDeviceTableFixture&) {
    return MakeClockedProbe(name, spec);
  };
}

// Bit 0 of the last frame the module took.
std::optional<Extended> LastFrameBit(TKolterModule& m) {
  const std::vector<TKolterModule::TFrame> frames = m.Transfers();
  if (frames.empty()) return std::nullopt;
  return Level(frames.back().Value & 1);
}

void AddClockedModules(TProbeMakers& makers) {
  // Digital inputs and outputs of the Kolter and V-Modul modules: the first `inputs` inputs
  // (at most three) read as a number, output 1 written.
  const auto digital = [&makers](const char* cls, int inputs, bool writes, bool byteClock) {
    TClockedSpec<TKolterModule> s;
    s.Kind = [byteClock](TKolterModule& m) { m.ByteClock = byteClock; };
    if (inputs > 0) {
      const int values = 1 << inputs;
      s.Give = [values](TKolterModule& m, int n) { m.Inputs = uint32_t(n % values); };
      for (int32_t bit = 0; bit < inputs; ++bit) s.ReadingBits.push_back(bit);
      s.Expected = [values](int n) { return Extended(n % values); };
    }
    if (writes) {
      s.Written = 0;
      s.Drive = [](int n) { return Level(High(n)); };
      s.Received = LastFrameBit;
    }
    RegisterClocked(makers, cls, s);
  };
  digital("TOpto4In", 3, false, false);
  digital("TOpto4Out", 0, true, false);
  digital("TMini_IO", 2, true, false);
  digital("TMini_Proto", 3, true, false);
  digital("TVModul", 3, true, false);
  digital("TVModulUSB", 3, true, true);
  digital("TxcomUSB", 3, true, true);
  {
    // The D/A code is the complement of the steps above -10 V: whole volts from 0 to 10.
    TClockedSpec<TKolterModule> s;
    s.Written = 0;
    s.Drive = [](int n) { return Extended(Cycled(n) % 11); };
    s.Received = [](TKolterModule& m) -> std::optional<Extended> {
      const std::vector<TKolterModule::TFrame> frames = m.Transfers();
      if (frames.empty()) return std::nullopt;
      const double volts = (65535.0 - frames.back().Value) * 20 / 65535 - 10;
      return Extended(std::round(volts * 100) / 100);
    };
    RegisterClocked(makers, "TMini_DAC", s);
  }
  {
    TClockedSpec<TKolterCounter> s;
    s.Give = [](TKolterCounter& m, int n) { m.Count = uint32_t(70000 * Cycled(n)); };
    s.Expected = [](int n) { return Extended(70000 * Cycled(n)); };
    RegisterClocked(makers, "TMini_Counter", s);
  }
  // The V-Modul A/D converters, the first channel at +/- 10 V.
  for (const auto& [cls, usb] : {std::pair{"TVModulAD", false}, std::pair{"TVModulADUSB", true},
                                 std::pair{"TMini_AD", true}}) {
    TClockedSpec<TVModulADModule> s;
    s.Kind = [usb](TVModulADModule& m) { m.ByteClock = m.InvertedCts = usb; };
    s.Give = [](TVModulADModule& m, int n) { m.Channels[0] = uint16_t(700 * Cycled(n)); };
    s.Expected = [](int n) { return -10 + Extended(700 * Cycled(n)) * 20 / 65535; };
    RegisterClocked(makers, cls, s);
  }
  {
    // The COM port's own lines: CTS and DSR read as two bits, DTR written.
    TClockedSpec<TStuckModule> s;
    s.Give = [](TStuckModule& m, int n) {
      m.Cts = n & 1;
      m.Dsr = n & 2;
    };
    s.ReadingBits = {0, 1};
    s.Expected = [](int n) { return Extended(n % 4); };
    s.Written = 0;
    s.Drive = [](int n) { return Level(High(n)); };
    s.Received = [](TStuckModule& m) -> std::optional<Extended> { return Level(m.Dtr); };
    RegisterClocked(makers, "TCOM_D", s);
  }
  {
    // The COM port component that only drives RTS and DTR: DTR written.
    TClockedSpec<TStuckModule> s;
    s.Written = 1;
    s.Drive = [](int n) { return Level(High(n)); };
    s.Received = [](TStuckModule& m) -> std::optional<Extended> { return Level(m.Dtr); };
    s.Holds = true;
    RegisterClocked(makers, "TComControl", s);
  }
  // The A/D converters in their line form: every channel converts the reading, the first
  // channel's pin shows it.
  {
    TClockedSpec<TAds12Module> s;
    s.Give = [](TAds12Module& m, int n) { m.Channels.fill(uint16_t(40 * Cycled(n))); };
    s.Expected = [](int n) { return Extended(40 * Cycled(n)) / 1000; };
    RegisterClocked(makers, "TADS12_API", s);
  }
  {
    TClockedSpec<TConrad8Module> s;
    s.Give = [](TConrad8Module& m, int n) {
      m.Channels.fill(uint16_t(40 * Cycled(n)));
      m.Previous = uint16_t(40 * Cycled(n));
    };
    s.Expected = [](int n) { return Extended(40 * Cycled(n)) * 5 / 4096; };
    RegisterClocked(makers, "T8KanalInterface_API", s);
  }
  {
    TClockedSpec<TSerai812Module> s;
    s.Give = [](TSerai812Module& m, int n) { m.Channels.fill(uint16_t(40 * Cycled(n))); };
    s.Expected = [](int n) { return Extended(40 * Cycled(n)) * 4.095L / 4095; };
    RegisterClocked(makers, "TSerai812_API", s);
  }
  {
    // Ready; the first channel spans -5 .. 5 V.
    TClockedSpec<TSerai610Module> s;
    s.Kind = [](TSerai610Module& m) { m.Dsr = true; };
    s.Give = [](TSerai610Module& m, int n) {
      m.Channels.fill(uint16_t(10 * Cycled(n)));
      m.Previous = uint16_t(10 * Cycled(n));
    };
    s.Expected = [](int n) { return Extended(10 * Cycled(n)) * 10 / 1023 - 5; };
    RegisterClocked(makers, "TSerai610_API", s);
  }
  {
    TClockedSpec<TSerai18Module> s;
    s.Give = [](TSerai18Module& m, int n) { m.Value = uint8_t(2 * Cycled(n)); };
    s.Expected = [](int n) { return Extended(2 * Cycled(n)) * 5 / 255; };
    RegisterClocked(makers, "TSerai18_API", s);
  }
  {
    // A finished conversion offered once: sign bit set, range 0, the 28 bits a fraction of the
    // pin's maximum.
    const Extended max = NewDevice(QStringLiteral("TLTC2400"))->Ports[0]->Pins[0]->Max;
    TClockedSpec<TLtc2400Module> s;
    s.Give = [](TLtc2400Module& m, int n) { m.Offer(0x20000000u | uint32_t(Cycled(n)) << 20); };
    s.Expected = [max](int n) { return Extended(uint32_t(Cycled(n)) << 20) / 268435455 * max; };
    RegisterClocked(makers, "TLTC2400", s);
  }
}

// ---- the COM port components: a byte or a number sent or received at each clock ----

void AddComComponents(TProbeMakers& makers) {
  const auto add = [&makers](const char* cls, const TSpec& spec) { Register(makers, cls, spec); };
  {
    // Data bit 0 sent at each falling edge of |SND.
    TSpec s = On(IoModule("relays"));
    s.Clock = 8;
    DigitalOutput(s, 0, [](const QByteArray& log, int) -> std::optional<Extended> {
      if (log.isEmpty()) return std::nullopt;
      return Level(log.back() & 1);
    });
    add("TComByteSenden", s);
  }
  // A number, and the text the circuit's number makes on the string pin, sent at each falling
  // edge of |SND.
  for (const char* cls : {"TComZahlSenden", "TComStringSenden"}) {
    TSpec s = On(IoModule("relays"));
    s.Clock = 1;
    s.Written = 0;
    s.Drive = [](int n) { return Extended(Cycled(n)); };
    // The number as the line got it last, in either decimal sign.
    s.Received = [](const QByteArray& log, int) -> std::optional<Extended> {
      static const QRegularExpression number(QStringLiteral("-?[0-9]+(?:[.,][0-9]+)?"));
      QString last;
      for (auto m = number.globalMatch(QString::fromLatin1(log.right(64))); m.hasNext();)
        last = m.next().captured();
      if (last.isEmpty()) return std::nullopt;
      return Extended(last.replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    };
    add(cls, s);
  }
  {
    // A byte taken at each falling edge of the clock: its bits 0 .. 6 show on DI0 .. DI6.
    TSpec s = On(IoModule("relays"));
    s.Listens = true;
    s.Clock = 0;
    s.Give = [](int, int n) { return QStringList{Raw(QByteArray(1, char(Cycled(n))))}; };
    s.ReadingBits = {0, 1, 2, 3, 4, 5, 6};
    s.Expected = [](int n) { return Extended(Cycled(n)); };
    add("TComByteEmpfangen", s);
  }
  {
    // A number up to CR, received after a falling edge of the clock.
    TSpec s = On(IoModule("relays"));
    s.Listens = true;
    s.Clock = 0;
    s.Give = [](int, int n) {
      return QStringList{Raw(QByteArray::number(Cycled(n) + 0.5) + '\r')};
    };
    s.Expected = [](int n) { return Cycled(n) + 0.5L; };
    add("TComZahlEmpfangen", s);
  }
}

}  // namespace serial_probes

void AddSerialProbes(TProbeMakers& makers) {
  serial_probes::AddIoModules(makers);
  serial_probes::AddInstruments(makers);
  serial_probes::AddListeners(makers);
  serial_probes::AddMeters(makers);
  serial_probes::AddClockedModules(makers);
  serial_probes::AddComComponents(makers);
}
