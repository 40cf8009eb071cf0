// The probes of the Kolter ISA and PCI converter and counter cards and the ELV ADA cards, on the
// simulated register map, for the tables over every device class during a run.
#include <QApplication>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "drivers/ports_hid/kolter_ad12lc.h"
#include "io/hardware_component.h"
#include "platform/port_io.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/kolter_models.h"

namespace {

// A card's register model that also tells whether the card was addressed at all and the byte
// last written at each of its registers.
template <class TModel>
class TKolterCardWatched : public TModel {
 public:
  using TModel::TModel;
  uint8_t Read(uint16_t port) override {
    ++Accesses;
    return TModel::Read(port);
  }
  void Write(uint16_t port, uint8_t value) override {
    ++Accesses;
    LastWritten[uint8_t(port - this->Base)] = value;
    TModel::Write(port, value);
  }
  int32_t Accesses = 0;
  std::array<std::optional<uint8_t>, 256> LastWritten{};
};

// The models of the class now in the table; they go with the next class's map.
std::vector<std::unique_ptr<TCardModel>>& KolterCardModels() {
  static std::vector<std::unique_ptr<TCardModel>> models;
  return models;
}

// A card class on the register map: device 1 at Bases[0], moved by the user to Moved during the
// run, device 2 of a pair at Bases[1]; a model of the card at each of these addresses.
template <class TModel>
struct TKolterCardSpec {
  const char* Class;
  std::array<uint16_t, 2> Bases;
  uint16_t Moved;
  // The card's converter input the probe reads, of `Full` codes: the model gives `raw`, and
  // the input then shows Shown(raw); a card the device does not address gives a decoy.
  const char* ReadPin;
  std::function<void(TModel&, uint32_t raw)> Give;
  uint32_t Full = 0;
  std::function<Extended(uint32_t raw)> Shown;
  // The card's output the circuit drives, and what the card took of it (nullopt: nothing yet).
  const char* WritePin = nullptr;
  std::function<Extended(int n)> Drive;
  std::function<std::optional<Extended>(const TKolterCardWatched<TModel>&)> Took;
  Extended Tolerance = 0;
  bool Shares = false;
  // What the device needs beyond its address for the probe (an output direction).
  std::function<void(TIOInterface&)> Prepare;
};

// The probe of a card class: the simulator gives a new reading only on the card at the address
// the device now has (the others give another value), and looks for what the device wrote on
// that card alone, so a device that goes on with the card it left fails both.
template <class TModel>
TRunTimeProbe KolterCardProbe(TDeviceTableFixture& table, const TKolterCardSpec<TModel>& s) {
  ProbeFreshMap(table, KolterCardModels());
  using TWatched = TKolterCardWatched<TModel>;
  struct TRig {
    QString Class;
    std::vector<TWatched*> Cards;
    TWatched* At(uint16_t base) const {
      for (TWatched* card : Cards)
        if (card->Base == base) return card;
      return nullptr;
    }
    // The card at the address device k has now, as the user set it.
    TWatched* Of(int k) const {
      const TIOInterface* device = ProbedDevice(Class, k);
      return device ? At(device->BaseAddress) : nullptr;
    }
  };
  auto rig = std::make_shared<TRig>();
  rig->Class = QString::fromLatin1(s.Class);
  for (const uint16_t base : {s.Bases[0], s.Moved, s.Bases[1]}) {
    auto made = std::make_unique<TWatched>(base);
    rig->Cards.push_back(made.get());
    KolterCardModels().push_back(std::move(made));
  }
  const QString cls = QString::fromLatin1(s.Class);
  TRunTimeProbe p;
  p.Place = [s](TIOInterface& device, int k) {
    if (s.Prepare) s.Prepare(device);
    device.BaseAddress = s.Bases[size_t(k)];
    device.BaseAddressText = Hex4(device.BaseAddress);
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(cls, QString::fromLatin1(s.ReadPin), false, s.Prepare);
  p.Give = [rig, s, cls](int k, int n) {
    const auto at = [cls](int device) { return ProbedNumber(cls, device); };
    ProbeGiveAt(QList<int>{s.Bases[0], s.Moved, s.Bases[1]}, at, k, n, [&](int base, int m) {
      TWatched* card = rig->At(uint16_t(base));
      if (card) s.Give(*card, ProbeRaw(m, s.Full));
      else ADD_FAILURE() << "no card at " << base;
    });
  };
  p.Expected = [s](int n) { return s.Shown(ProbeRaw(n, s.Full)); };
  if (s.WritePin) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(s.WritePin), true, s.Prepare);
    p.Drive = s.Drive;
    p.Received = [rig, s](int k) -> std::optional<Extended> {
      const TWatched* own = rig->Of(k);
      return own ? s.Took(*own) : std::nullopt;
    };
  }
  p.Row = QStringLiteral("Basisadresse [hex]");
  p.RowText = Hex4(s.Moved);
  p.InEffect = [rig, s](int) { return rig->At(s.Moved)->Accesses > 0; };
  p.Tolerance = s.Tolerance;
  p.Shares = s.Shares;
  return p;
}

// Bit `bit` of the byte last written at `offset`, as a level.
template <class TModel>
std::optional<Extended> KolterCardBit(const TKolterCardWatched<TModel>& card, uint8_t offset,
                                      uint8_t bit) {
  const std::optional<uint8_t> byte = card.LastWritten[offset];
  if (!byte) return std::nullopt;
  return ProbeLevel(*byte & bit ? 1 : 0);
}

// The DAC-4 at its fixed address 0300h, which shows a box of its settings instead of a dialog:
// the value the circuit drives on its first output reaches the card.
TRunTimeProbe KolterDac4Probe(TDeviceTableFixture& table) {
  ProbeFreshMap(table, KolterCardModels());
  using TWatched = TKolterCardWatched<TKolterDacModel>;
  auto made = std::make_unique<TWatched>(uint16_t(0x300), false);
  const TWatched* card = made.get();
  KolterCardModels().push_back(std::move(made));
  const QString cls = QStringLiteral("TDAC4");
  const auto volts = [](uint32_t code) { return Extended(code) * 20 / 4095 - 10; };
  TRunTimeProbe p;
  p.Written = ProbedPinIndex(cls, QStringLiteral("K1"), true);
  p.Drive = [volts](int n) { return volts(ProbeRaw(n, 4096)); };
  p.Received = [card, volts](int) -> std::optional<Extended> {
    if (!card->LastWritten[0]) return std::nullopt;
    return volts(card->Outputs[0]);
  };
  p.Tolerance = Extended(20) / 4095;
  // Its box offers nothing to change.
  p.InEffect = [](int) { return true; };
  return p;
}

// ISA cards at 0300h moved to 0340h; a second card of a pair at 0380h.
constexpr std::array<uint16_t, 2> kKolterCardIsa{0x300, 0x380};
constexpr uint16_t kKolterCardIsaMoved = 0x340;

}  // namespace

void AddKolterProbes(TProbeMakers& makers) {
  makers[QStringLiteral("TDAC4")] = KolterDac4Probe;
  // Channel 0 converted in turn with the others (0..5 V); port A of the 8255 set as outputs.
  makers[QStringLiteral("TAD12LC")] = [](TDeviceTableFixture& table) {
    TKolterCardSpec<TAd12lcModel> s{"TAD12LC", kKolterCardIsa, kKolterCardIsaMoved, "A0"};
    s.Give = [](TAd12lcModel& m, uint32_t raw) { m.Results[0] = uint16_t(raw); };
    s.Full = 4096;
    s.Shown = [](uint32_t raw) { return Extended(raw) * 5 / 4095; };
    s.WritePin = "P1";
    s.Drive = ProbeLevel;
    s.Took = [](const TKolterCardWatched<TAd12lcModel>& m) { return KolterCardBit(m, 0, 0x01); };
    s.Tolerance = Extended(5) / 4095;
    s.Prepare = [](TIOInterface& device) {
      auto& card = dynamic_cast<kolter_ad12lc::TAD12LC&>(device);
      card.ControlWord = 0x88;
      static_cast<kolter_ad12lc::TAD12DigitalPort&>(*card.Ports[1]).SetOutput();
      card.RebuildPinList();
    };
    return KolterCardProbe(table, s);
  };
  // Channel 1 (±10 V) handed out bit by bit; the card writes nothing the circuit drives.
  makers[QStringLiteral("TADGVT")] = [](TDeviceTableFixture& table) {
    TKolterCardSpec<TAdgvtModel> s{"TADGVT", kKolterCardIsa, kKolterCardIsaMoved, "K1"};
    s.Give = [](TAdgvtModel& m, uint32_t raw) { m.Results[0] = uint16_t(raw); };
    s.Full = 65536;
    s.Shown = [](uint32_t raw) { return Extended(raw) * 20 / 65535 - 10; };
    s.Tolerance = Extended(20) / 65535;
    return KolterCardProbe(table, s);
  };
  // Counter 1's signed count; the first digital output at FCh.
  makers[QStringLiteral("TCounter1")] = [](TDeviceTableFixture& table) {
    TKolterCardSpec<TKolterCounterModel> s{"TCounter1", {0xC000, 0xC200}, 0xC100, "Z1"};
    s.Give = [](TKolterCounterModel& m, uint32_t raw) { m.Counts[0] = int32_t(raw) - 50000; };
    s.Full = 100000;
    s.Shown = [](uint32_t raw) { return Extended(int32_t(raw) - 50000); };
    s.WritePin = "DIO1";
    s.Drive = ProbeLevel;
    s.Took = [](const TKolterCardWatched<TKolterCounterModel>& m) {
      return KolterCardBit(m, 0xFC, 0x01);
    };
    return KolterCardProbe(table, s);
  };
  // Input 0 (0..2 V at 16 bits, the sign in the status) and output 0 (-2..2 V, 12 bits).
  makers[QStringLiteral("TADA162")] = [](TDeviceTableFixture& table) {
    TKolterCardSpec<TAda162Model> s{"TADA162", kKolterCardIsa, kKolterCardIsaMoved, "AD0"};
    s.Give = [](TAda162Model& m, uint32_t raw) { m.Result = uint16_t(raw); };
    s.Full = 65536;
    s.Shown = [](uint32_t raw) { return Extended(raw) * 2 / 65535; };
    s.WritePin = "DA0";
    s.Drive = [](int n) { return Extended(ProbeRaw(n, 4096)) * 4 / 4095 - 2; };
    s.Took = [](const TKolterCardWatched<TAda162Model>& m) -> std::optional<Extended> {
      if (!m.LastWritten[1]) return std::nullopt;
      return Extended(m.Outputs[0]) * 4 / 4095 - 2;
    };
    s.Tolerance = Extended(4) / 4095;
    return KolterCardProbe(table, s);
  };
  // Input 0 and output 0 (0..2.55 V, 8 bits). Every ADA8 writes the control byte the others
  // left: two cards, the first moved.
  makers[QStringLiteral("TADA8")] = [](TDeviceTableFixture& table) {
    TKolterCardSpec<TAda8Model> s{"TADA8", kKolterCardIsa, kKolterCardIsaMoved, "AD0"};
    s.Give = [](TAda8Model& m, uint32_t raw) { m.Inputs[0] = uint8_t(raw); };
    s.Full = 256;
    s.Shown = [](uint32_t raw) { return Extended(raw) / 100; };
    s.WritePin = "DA0";
    s.Drive = [](int n) { return Extended(ProbeRaw(n + 1, 256)) / 100; };
    s.Took = [](const TKolterCardWatched<TAda8Model>& m) -> std::optional<Extended> {
      if (!m.LastWritten[2]) return std::nullopt;
      return Extended(m.Outputs[0]) / 100;
    };
    s.Tolerance = Extended(1) / 100;
    s.Shares = true;
    return KolterCardProbe(table, s);
  };
}
