// The probes of the cards at an I/O base address, on the simulated register map, for the tables
// over every device class during a run.
#include <QFile>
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

// A card read and written every cycle at 0340, moved to 0380 during the run: one input line
// (a bit of a register the card reads, inverted by the card or not; none for a card that reads
// nothing) and one output line (a bit of a register the card writes).
struct TRegcardsCase {
  const char* Class;
  const char* ReadPin;
  uint16_t ReadOffset;
  uint8_t ReadBit;
  bool ReadInverted;
  const char* WritePin;
  uint16_t WriteOffset;
  uint8_t WriteBit;
  const char* Row;
};

constexpr uint16_t kRegcardsBase = 0x340, kRegcardsMoved = 0x380;

const TRegcardsCase kRegcardsCases[] = {
    // Opto inputs at base + 4 (inverted), opto outputs written as a word at base.
    {"TPCIDigitalkarte", "OI0", 4, 0x01, true, "OA0", 0, 0x01, "Basisadresse [hex]"},
    // Opto inputs at base (inverted), opto outputs written as a word at base + 2.
    {"TOpto3", "OI0", 0, 0x01, true, "OA0", 2, 0x01, "Basisadresse [hex]"},
    // Port A an output at base, port B an input at base + 1.
    {"T8255Interface", "B0", 1, 0x01, false, "A0", 0, 0x01, "Basisadresse [hex]"},
    // Error on status bit 3 at base + 1, the data lines at base.
    {"TLPTInterface", "ERR", 1, 0x08, false, "D0", 0, 0x01, "Adresse [LPT]"},
    // Nothing read; the digital outputs at base + 60, beside the D/A words.
    {"TDAC416", nullptr, 0, 0, false, "D0", 60, 0x01, "Basisadresse [hex]"},
    // Input 1 on status bit 5 at base + 1, the relays latched from base by a strobe.
    {"TWatchdogRel", "E1", 1, 0x20, false, "R1", 0, 0x01, "Adresse [LPT]"},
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

// The card at 0340, read on `readPin` and written on `writePin`, moved by the user to 0380 on the
// address row `row`.
TRunTimeProbe RegcardsProbeAt(const QString& cls, const char* readPin, const char* writePin,
                              const char* row) {
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = kRegcardsBase;
    device.BaseAddressText = Hex4(kRegcardsBase);
    device.PropagateBaseAddress();
  };
  if (readPin) {
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(readPin), false);
    p.Expected = ProbeLevel;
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
  TRunTimeProbe p = RegcardsProbeAt(QString::fromLatin1(c.Class), c.ReadPin, c.WritePin, c.Row);
  if (c.ReadPin)
    p.Give = [c](int, int n) {
      const bool high = (n % 2 != 0) != c.ReadInverted;
      for (const uint16_t base : {kRegcardsBase, kRegcardsMoved}) {
        uint8_t& reg = SimulatedPorts()->Registers[uint16_t(base + c.ReadOffset)];
        reg = high ? uint8_t(reg | c.ReadBit) : uint8_t(reg & ~c.ReadBit);
      }
    };
  p.Received = [c](int) -> std::optional<Extended> {
    const auto& log = SimulatedPorts()->Log;
    for (size_t i = log.size(); i-- > 0;) {
      const TSimulatedPorts::TAccess& a = log[i];
      if ((a.Kind == TSimulatedPorts::TAccess::WriteByte ||
           a.Kind == TSimulatedPorts::TAccess::WriteWord) &&
          (a.Port == kRegcardsBase + c.WriteOffset || a.Port == kRegcardsMoved + c.WriteOffset))
        return ProbeLevel(a.Value & c.WriteBit ? 1 : 0);
    }
    return std::nullopt;
  };
  return p;
}

// A card with its own protocol, its model at both addresses: `input` sets the model's first
// input line, `output` reads its first output line.
template <class TModel>
TRunTimeProbe RegcardsModelProbe(TDeviceTableFixture& table, const QString& cls,
                                 const char* readPin, const char* writePin, const char* row,
                                 const std::function<void(TModel&, bool)>& input,
                                 const std::function<bool(const TModel&)>& output) {
  RegcardsFreshMap(table);
  auto models = std::make_shared<std::pair<TModel*, TModel*>>();
  for (TModel** model : {&models->first, &models->second}) {
    auto made = std::make_unique<TModel>(model == &models->first ? kRegcardsBase : kRegcardsMoved);
    *model = made.get();
    RegcardsModels().push_back(std::move(made));
  }
  TRunTimeProbe p = RegcardsProbeAt(cls, readPin, writePin, row);
  p.Give = [models, input](int, int n) {
    input(*models->first, n % 2 != 0);
    input(*models->second, n % 2 != 0);
  };
  p.Received = [models, output](int) -> std::optional<Extended> {
    return ProbeLevel(output(RegcardsMovedTouched() ? *models->second : *models->first));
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
  p.Received = [written](int) -> std::optional<Extended> {
    const std::optional<uint8_t> byte = written(2) ? written(2) : written(1);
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
  // Opto input 1 shifted out last, relay 1 latched from the data register.
  makers[QStringLiteral("TCSI7001")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TCsi7001Model>(
        table, QStringLiteral("TCSI7001"), "IN1", "R1", "Adresse [LPT]",
        [](TCsi7001Model& m, bool high) { m.Inputs = high ? 1 : 0; },
        [](const TCsi7001Model& m) { return (m.Relays & 1) != 0; });
  };
  // Input 1 selected last, output 1 set with the twelve outputs.
  makers[QStringLiteral("TELVAnalyser")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TElvAnalyserModel>(
        table, QStringLiteral("TELVAnalyser"), "E1", "A1", "Adresse [LPT]",
        [](TElvAnalyserModel& m, bool high) { m.Inputs = high ? 1 : 0; },
        [](const TElvAnalyserModel& m) { return (m.Outputs & 1) != 0; });
  };
  // The digital input and output beside the converters.
  makers[QStringLiteral("TPCIAnalogkarte")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TKolterAnalogModel>(
        table, QStringLiteral("TPCIAnalogkarte"), "DI", "DO", "Basisadresse [hex]",
        [](TKolterAnalogModel& m, bool high) { m.DigitalIn = high ? 2 : 0; },
        [](const TKolterAnalogModel& m) { return (m.DigitalOut & 1) != 0; });
  };
  makers[QStringLiteral("TRelaiskarte")] = RegcardsPrinterRelayProbe;
  // Input and output lines read and written at the same four ports.
  makers[QStringLiteral("TPIO32")] = [](TDeviceTableFixture& table) {
    return RegcardsModelProbe<TPio32Model>(
        table, QStringLiteral("TPIO32"), "1E20", "1A1", "Basisadresse [hex]",
        [](TPio32Model& m, bool high) { m.Inputs[0] = high ? 1 : 0; },
        [](const TPio32Model& m) { return (m.Outputs & 1) != 0; });
  };
}
