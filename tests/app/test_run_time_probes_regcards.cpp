// The probes of the cards at an I/O base address, on the simulated register map, for the tables
// over every device class during a run. A card is read and written at the address the device
// has now, as the user set it: the other address it may have gives a decoy, and what the device
// writes there does not count, so a device that goes on with the address it left fails.
#include <QFile>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "io/hardware_component.h"
#include "platform/ini_file.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/kolter_models.h"
#include "tests/fakes/port_card_models.h"

namespace {

// A card read and written every cycle at 0340, moved to 0380 during the run: three input lines
// (bits of a register the card reads, inverted by the card or not; none for a card that reads
// nothing) and one output line (a bit of a register the card writes).
struct TRegcardsCase {
  const char* Class;
  std::array<const char*, 3> ReadPins;
  uint16_t ReadOffset;
  std::array<uint8_t, 3> ReadBits;
  bool ReadInverted;
  const char* WritePin;
  uint16_t WriteOffset;
  uint8_t WriteBit;
  const char* Row;
};

constexpr uint16_t kRegcardsBase = 0x340, kRegcardsMoved = 0x380;

const TRegcardsCase kRegcardsCases[] = {
    // Opto inputs at base + 4 (inverted), opto outputs written as a word at base.
    {"TPCIDigitalkarte", {"OI0", "OI1", "OI2"}, 4, {0x01, 0x02, 0x04}, true, "OA0", 0, 0x01,
     "Basisadresse [hex]"},
    // Opto inputs at base (inverted), opto outputs written as a word at base + 2.
    {"TOpto3", {"OI0", "OI1", "OI2"}, 0, {0x01, 0x02, 0x04}, true, "OA0", 2, 0x01,
     "Basisadresse [hex]"},
    // Port A an output at base, port B an input at base + 1.
    {"T8255Interface", {"B0", "B1", "B2"}, 1, {0x01, 0x02, 0x04}, false, "A0", 0, 0x01,
     "Basisadresse [hex]"},
    // Error, select and paper end on status bits 3 .. 5 at base + 1, the data lines at base.
    {"TLPTInterface", {"ERR", "SLT", "PE"}, 1, {0x08, 0x10, 0x20}, false, "D0", 0, 0x01,
     "Adresse [LPT]"},
    // Nothing read; the digital outputs at base + 60, beside the D/A words.
    {"TDAC416", {}, 0, {}, false, "D0", 60, 0x01, "Basisadresse [hex]"},
    // Inputs 1, 2 and 4 on status bits 5, 4 and 3 at base + 1, the relays latched from base by
    // a strobe.
    {"TWatchdogRel", {"E1", "E2", "E4"}, 1, {0x20, 0x10, 0x08}, false, "R1", 0, 0x01,
     "Adresse [LPT]"},
};

// The cards' models on the map of the class now in the table; they go with the next class's map.
std::vector<std::unique_ptr<TRegisterModel>>& RegcardsModels() {
  static std::vector<std::unique_ptr<TRegisterModel>> models;
  return models;
}

// A new register map, logged, for the class now in the table.
void RegcardsFreshMap(TDeviceTableFixture& table) {
  ProbeFreshMap(table, RegcardsModels());
  SimulatedPorts()->LogAccesses = true;
}

bool RegcardsMovedTouched() {
  for (const TSimulatedPorts::TAccess& a : SimulatedPorts()->Log)
    if (a.Port >= kRegcardsMoved && a.Port < kRegcardsMoved + 8) return true;
  return false;
}

// The base address the card of class `cls` has now, as the user set it.
uint16_t RegcardsBaseOf(const QString& cls) {
  const TIOInterface* device = ProbedDevice(cls, 0);
  return device ? device->BaseAddress : kRegcardsBase;
}

// Reading n at the address the card has now, a decoy at the other: `give` puts a reading at a
// base address.
std::function<void(int, int)> RegcardsGive(const QString& cls,
                                           const std::function<void(uint16_t, int)>& give) {
  return [cls, give](int, int n) {
    const uint16_t now = RegcardsBaseOf(cls);
    for (const uint16_t base : {kRegcardsBase, kRegcardsMoved})
      give(base, base == now ? ProbeBits(n) : ProbeBits(ProbeDecoy(n)));
  };
}

// The card at 0340, read on `readPins` (none: it reads nothing) and written on `writePin`,
// moved by the user to 0380 on the address row `row`.
TRunTimeProbe RegcardsProbeAt(const QString& cls, const std::array<const char*, 3>& readPins,
                              const char* writePin, const char* row) {
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = kRegcardsBase;
    device.BaseAddressText = Hex4(kRegcardsBase);
    device.PropagateBaseAddress();
  };
  if (readPins[0]) {
    for (const char* pin : readPins)
      p.ReadingBits.push_back(ProbedPinIndex(cls, QString::fromLatin1(pin), false));
    p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  }
  p.Written = ProbedPinIndex(cls, QString::fromLatin1(writePin), true);
  p.Drive = ProbeLevel;
  p.Row = QString::fromLatin1(row);
  p.RowText = Hex4(kRegcardsMoved);
  p.InEffect = [](int) { return RegcardsMovedTouched(); };
  return p;
}

TRunTimeProbe RegcardsProbe(TDeviceTableFixture& table, const TRegcardsCase& c) {
  RegcardsFreshMap(table);
  const QString cls = QString::fromLatin1(c.Class);
  TRunTimeProbe p = RegcardsProbeAt(cls, c.ReadPins, c.WritePin, c.Row);
  if (c.ReadPins[0])
    p.Give = RegcardsGive(cls, [c](uint16_t base, int bits) {
      uint8_t& reg = SimulatedPorts()->Registers[uint16_t(base + c.ReadOffset)];
      for (size_t i = 0; i < c.ReadBits.size(); ++i) {
        const bool high = (bits >> i & 1) != c.ReadInverted;
        reg = high ? uint8_t(reg | c.ReadBits[i]) : uint8_t(reg & ~c.ReadBits[i]);
      }
    });
  p.Received = [c, cls](int) -> std::optional<Extended> {
    const uint16_t at = uint16_t(RegcardsBaseOf(cls) + c.WriteOffset);
    const auto& log = SimulatedPorts()->Log;
    for (size_t i = log.size(); i-- > 0;) {
      const TSimulatedPorts::TAccess& a = log[i];
      if ((a.Kind == TSimulatedPorts::TAccess::WriteByte ||
           a.Kind == TSimulatedPorts::TAccess::WriteWord) &&
          a.Port == at)
        return ProbeLevel(a.Value & c.WriteBit ? 1 : 0);
    }
    return std::nullopt;
  };
  return p;
}

// The models of a card with its own protocol at both addresses, by address.
template <class TModel>
std::function<TModel&(uint16_t)> RegcardsModelsAt(TDeviceTableFixture& table) {
  RegcardsFreshMap(table);
  auto models = std::make_shared<std::array<TModel*, 2>>();
  for (size_t i = 0; i < 2; ++i) {
    auto made = std::make_unique<TModel>(i == 0 ? kRegcardsBase : kRegcardsMoved);
    (*models)[i] = made.get();
    RegcardsModels().push_back(std::move(made));
  }
  return [models](uint16_t base) -> TModel& { return *(*models)[base == kRegcardsBase ? 0 : 1]; };
}

// A card with its own protocol: `input` sets the model's first three input lines to a reading's
// bits, `output` reads its first output line.
template <class TModel>
TRunTimeProbe RegcardsModelProbe(TDeviceTableFixture& table, const QString& cls,
                                 const std::array<const char*, 3>& readPins, const char* writePin,
                                 const char* row, const std::function<void(TModel&, int)>& input,
                                 const std::function<bool(const TModel&)>& output) {
  const auto at = RegcardsModelsAt<TModel>(table);
  TRunTimeProbe p = RegcardsProbeAt(cls, readPins, writePin, row);
  p.Give = RegcardsGive(cls, [at, input](uint16_t base, int bits) { input(at(base), bits); });
  p.Received = [at, output, cls](int) -> std::optional<Extended> {
    return ProbeLevel(output(at(RegcardsBaseOf(cls))));
  };
  return p;
}

// The Kolter PCI analog card: its one digital input has too few values for a reading, so
// analogue input 0 (-10 .. 10 V) is read, converted in turn with the others; the digital
// output is written.
TRunTimeProbe RegcardsAnalogProbe(TDeviceTableFixture& table) {
  const QString cls = QStringLiteral("TPCIAnalogkarte");
  const auto at = RegcardsModelsAt<TKolterAnalogModel>(table);
  TRunTimeProbe p = RegcardsProbeAt(cls, {}, "DO", "Basisadresse [hex]");
  const auto raw = [](int n) { return uint16_t(1000 + 700 * (n % 90)); };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("A0"), false);
  p.Give = [at, raw, cls](int, int n) {
    const uint16_t now = RegcardsBaseOf(cls);
    for (const uint16_t base : {kRegcardsBase, kRegcardsMoved})
      at(base).Results[0] = raw(base == now ? n : ProbeDecoy(n));
  };
  p.Expected = [raw, cls](int n) {
    std::unique_ptr<TIOInterface> device = NewDevice(cls);
    TPin& pin = *device->Ports.at(0)->Pins.at(0);
    pin.SetFromRaw(raw(n));
    return pin.Value;
  };
  p.Tolerance = Extended(20) / 65535;
  p.Received = [at, cls](int) -> std::optional<Extended> {
    return ProbeLevel(at(RegcardsBaseOf(cls)).DigitalOut & 1);
  };
  return p;
}

// The relay card on printer port 1, moved to printer port 2 during the run; each port leads to
// a file of its own, whose first byte the card overwrites with every relay byte it writes.
TRunTimeProbe RegcardsPrinterRelayProbe(TDeviceTableFixture& table) {
  QStringList files;
  TIniFile ports(table.ProgramPath(QStringLiteral("Settings/SerialPorts.ini")));
  for (const int32_t lpt : {1, 2}) {
    files << table.ProgramPath(QStringLiteral("relay-lpt%1.bin").arg(lpt));
    QFile file(files.back());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ports.WriteString(QStringLiteral("Printers"), QStringLiteral("LPT%1").arg(lpt), files.back());
  }
  EXPECT_TRUE(ports.UpdateFile());
  // The first byte of the file of printer port `lpt`; nullopt before the card wrote there.
  auto written = [files](int lpt) -> std::optional<uint8_t> {
    QFile file(files[lpt - 1]);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(1);
    if (bytes.isEmpty()) return std::nullopt;
    return uint8_t(bytes[0]);
  };
  const QString cls = QStringLiteral("TRelaiskarte");
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
  };
  p.Written = ProbedPinIndex(cls, QStringLiteral("RL1"), true);
  p.Drive = ProbeLevel;
  // What the printer port the card has now took.
  p.Received = [written, cls](int) -> std::optional<Extended> {
    const TIOInterface* device = ProbedDevice(cls, 0);
    const std::optional<uint8_t> byte = written(device && device->BaseAddress == 2 ? 2 : 1);
    if (!byte) return std::nullopt;
    return ProbeLevel(*byte & 1);
  };
  p.Row = QStringLiteral("LPT");
  p.RowValue = 2;
  p.InEffect = [written](int) { return written(2).has_value(); };
  return p;
}

}  // namespace

void AddRegcardsProbes(TProbeMakers& makers) {
  for (const TRegcardsCase& c : kRegcardsCases)
    makers[QString::fromLatin1(c.Class)] = [&c](TDeviceTableFixture& table) {
      return RegcardsProbe(table, c);
    };
  // Opto inputs 1 .. 3, shifted out last, relay 1 latched from the data register.
  makers[QStringLiteral("TCSI7001")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TCsi7001Model>(
        table, QStringLiteral("TCSI7001"), {"IN1", "IN2", "IN3"}, "R1", "Adresse [LPT]",
        [](TCsi7001Model& m, int bits) { m.Inputs = uint8_t(bits); },
        [](const TCsi7001Model& m) { return (m.Relays & 1) != 0; });
  };
  // Inputs 1 .. 3 selected in turn, output 1 set with the twelve outputs.
  makers[QStringLiteral("TELVAnalyser")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TElvAnalyserModel>(
        table, QStringLiteral("TELVAnalyser"), {"E1", "E2", "E3"}, "A1", "Adresse [LPT]",
        [](TElvAnalyserModel& m, int bits) { m.Inputs = uint16_t(bits); },
        [](const TElvAnalyserModel& m) { return (m.Outputs & 1) != 0; });
  };
  makers[QStringLiteral("TPCIAnalogkarte")] = RegcardsAnalogProbe;
  makers[QStringLiteral("TRelaiskarte")] = RegcardsPrinterRelayProbe;
  // Input and output lines read and written at the same four ports.
  makers[QStringLiteral("TPIO32")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TPio32Model>(
        table, QStringLiteral("TPIO32"), {"1E20", "1E21", "1E22"}, "1A1", "Basisadresse [hex]",
        [](TPio32Model& m, int bits) { m.Inputs[0] = uint8_t(bits); },
        [](const TPio32Model& m) { return (m.Outputs & 1) != 0; });
  };
}
