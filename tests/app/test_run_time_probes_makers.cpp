// The probes of the BMC devices behind their makers' controls, the fischertechnik ROBO Interface
// and the WASCO cards behind their makers' libraries, for the tables over every device class
// during a run.
#include <QFileInfo>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/robo_interface.h"
#include "drivers/usb_daq/wasco.h"
#include "platform/automation_controls.h"
#include "platform/dynlib.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// --- BMC: the devices behind the LIBADX and PC20 controls ---

// A device behind a BMC control (a LibadX device string, a PC20 card): what its first input
// reads, what was last written to its first output, and how often it was read.
struct TMakersBmcUnit {
  double Analog = 0;
  std::optional<double> Written;
  int Reads = 0;
};
using TMakersBmcUnits = std::map<QString, TMakersBmcUnit>;

// The unit `name` once a device has read it; nullptr before.
const TMakersBmcUnit* MakersReadUnit(const TMakersBmcUnits& units, const QString& name) {
  const auto unit = units.find(name);
  return unit != units.end() && unit->second.Reads > 0 ? &unit->second : nullptr;
}

// What the unit a device reads last got: `moved` once the device reads there, else `first`.
std::optional<Extended> MakersWritten(const TMakersBmcUnits& units, const QString& first,
                                      const QString& moved) {
  const TMakersBmcUnit* unit = MakersReadUnit(units, moved);
  if (!unit) unit = MakersReadUnit(units, first);
  if (!unit || !unit->Written) return std::nullopt;
  return Extended(*unit->Written);
}

// The LIBADX control over the devices: a control opened on a device string reaches that
// device until it is closed; a closed control answers every call with an error.
class TMakersLibadx : public ILibadx {
 public:
  explicit TMakersLibadx(std::shared_ptr<TMakersBmcUnits> units) : FUnits(std::move(units)) {}
  bool Open(const QString& device) override {
    FDevice = device;
    return true;
  }
  void Close() override { FDevice.reset(); }
  float AnalogIn(int32_t, int32_t) override {
    TMakersBmcUnit& unit = Unit();
    ++unit.Reads;
    return float(unit.Analog);
  }
  void AnalogOut(int32_t, int32_t, float) override { Unit(); }
  int32_t DigitalIn(int32_t) override {
    Unit();
    return 0;
  }
  void DigitalOut(int32_t, int32_t) override { Unit(); }
  bool DigitalInLine(int32_t, int32_t) override {
    Unit();
    return false;
  }
  void DigitalOutLine(int32_t, int32_t line, bool v) override {
    TMakersBmcUnit& unit = Unit();
    if (line == 0) unit.Written = v ? 5 : 0;
  }
  void DigitalDirection(int32_t, int32_t) override { Unit(); }

 private:
  TMakersBmcUnit& Unit() {
    if (!FDevice) throw EAutomationError(QStringLiteral("the device is closed"));
    return (*FUnits)[*FDevice];
  }
  std::shared_ptr<TMakersBmcUnits> FUnits;
  std::optional<QString> FDevice;
};

// The PC20 control over the cards, each named "card N": its calls reach the card it was last
// set to.
class TMakersPC20 : public IPC20 {
 public:
  explicit TMakersPC20(std::shared_ptr<TMakersBmcUnits> units) : FUnits(std::move(units)) {}
  void SetCardId(int32_t card) override { FCard = card; }
  void SetDirPins(int32_t, int32_t) override {}
  void SetAnalogInRange(int32_t) override {}
  double AnalogIn(int16_t channel) override {
    TMakersBmcUnit& unit = Unit();
    ++unit.Reads;
    return channel == 1 ? unit.Analog : 0;
  }
  void AnalogOut(int16_t channel, double v) override {
    if (channel == 1) Unit().Written = v;
  }
  int32_t DigitalIn(int16_t) override { return 0; }
  void DigitalOut(int16_t, int32_t) override {}

 private:
  TMakersBmcUnit& Unit() { return (*FUnits)[QStringLiteral("card %1").arg(FCard)]; }
  std::shared_ptr<TMakersBmcUnits> FUnits;
  int32_t FCard = 0;
};

// The control class `id` made as Fake over new devices, for this test only.
template <class Fake>
std::shared_ptr<TMakersBmcUnits> MakersBmcControls(TDeviceTableFixture& table, const QUuid& id) {
  auto units = std::make_shared<TMakersBmcUnits>();
  RegisterAutomationClass(
      id, [units] { return std::unique_ptr<IAutomationObject>(std::make_unique<Fake>(units)); });
  table.AtTearDown([id] { RegisterAutomationClass(id, {}); });
  return units;
}

// Devices of one LibadX device string `first`, the first one moved to `moved` during the run:
// their first analog input reads what the test gives; `reading` is where it shows.
TRunTimeProbe MakersLibadxProbe(const std::shared_ptr<TMakersBmcUnits>& units, int32_t reading,
                                const QString& first, const QString& moved) {
  TRunTimeProbe p;
  // The device strings device k has named: the first one's own and the one it is moved to.
  const auto named = [first, moved](int k) {
    return k == 0 ? QStringList{first, moved} : QStringList{first};
  };
  p.Reading = reading;
  p.Give = [units, named](int k, int n) {
    for (const QString& device : named(k)) (*units)[device].Analog = 0.25 * (n % 32 + 1);
  };
  p.Expected = [](int n) { return Extended(0.25 * (n % 32 + 1)); };
  p.InEffect = [units, moved](int) { return MakersReadUnit(*units, moved) != nullptr; };
  return p;
}

// An iM-AD25a converter, moved to another IP address during the run: its first analog input and
// first digital output. It shares its control with others of its address as the generic LibadX
// device does, whose pair shows that; a pair of converters would take minutes, as each one's
// pauses between its pins hold the other's whole exchange.
TRunTimeProbe MakersAd25aProbe(TDeviceTableFixture& table) {
  const auto units = MakersBmcControls<TMakersLibadx>(table, kLibadxClass);
  const QString cls = QStringLiteral("TBMC_AD25A");
  const QString first = QStringLiteral("10.79.0.1"), moved = QStringLiteral("10.79.0.2");
  TRunTimeProbe p =
      MakersLibadxProbe(units, ProbedPinIndex(cls, QStringLiteral("An1"), false),
                        QStringLiteral("im:") + first, QStringLiteral("im:") + moved);
  p.Place = [first](TIOInterface& device, int) {
    dynamic_cast<TBMC_AD25A&>(device).IPAddress = first;
  };
  p.Written = ProbedPinIndex(cls, QStringLiteral("D1"), true);
  p.Drive = ProbeLevel;
  p.Received = [units, first, moved](int) {
    return MakersWritten(*units, QStringLiteral("im:") + first, QStringLiteral("im:") + moved);
  };
  p.Row = QStringLiteral("Adresse (IP)");
  p.RowText = moved;
  return p;
}

// Two generic LibadX devices sharing the control of one device string, reading their first
// analog input; the first one moved to another device string during the run.
TRunTimeProbe MakersLibadxGenericProbe(TDeviceTableFixture& table) {
  const auto units = MakersBmcControls<TMakersLibadx>(table, kLibadxClass);
  const QString first = QStringLiteral("usb:1"), moved = QStringLiteral("usb:2");
  // Its one pin, "AIN" once placed.
  TRunTimeProbe p = MakersLibadxProbe(units, 0, first, moved);
  p.Shares = true;
  p.Place = [first](TIOInterface& device, int) {
    auto& libadx = dynamic_cast<TBMC_LIBADX&>(device);
    libadx.DeviceString = first;
    libadx.Port().SetFunction(0);  // "AnalogIn"
    libadx.RebuildPinList();
  };
  p.Row = QStringLiteral("Open");
  p.RowText = moved;
  return p;
}

// A PC20 card, card 1, moved to card 2 during the run: its first analog input and output. Each
// device has a control of its own, so one device is run.
TRunTimeProbe MakersPC20Probe(TDeviceTableFixture& table) {
  const auto units = MakersBmcControls<TMakersPC20>(table, kPC20Class);
  const QString cls = QStringLiteral("TBMC_PC20");
  const QStringList cards = {QStringLiteral("card 1"), QStringLiteral("card 2")};
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("An1"), false);
  p.Give = [units, cards](int, int n) {
    for (const QString& card : cards) (*units)[card].Analog = 0.25 * (n % 32 + 1);
  };
  p.Expected = [](int n) { return Extended(0.25 * (n % 32 + 1)); };
  p.Written = ProbedPinIndex(cls, QStringLiteral("AO1"), true);
  p.Drive = [](int n) { return Extended(0.5 * (n % 16 + 1)); };
  p.Received = [units, cards](int) { return MakersWritten(*units, cards[0], cards[1]); };
  p.Row = QStringLiteral("Gerät");
  p.RowText = QStringLiteral("2");
  p.InEffect = [units, cards](int) {
    const TMakersBmcUnit* card = MakersReadUnit(*units, cards[1]);
    return card && card->Written;
  };
  return p;
}

// --- the ROBO Interface and the WASCO cards, behind their makers' libraries ---

// The test's own handle on a fake library the devices load, to act as the hardware would.
std::shared_ptr<TDynLib> MakersHardware(TDeviceTableFixture& table, const QString& file) {
  auto lib = std::make_shared<TDynLib>();
  EXPECT_TRUE(lib->Load(file, QFileInfo(table.ProgramPath(file)).absolutePath() + '/', false));
  return lib;
}

// Two ROBO Interfaces of three connected, interfaces 1 and 2 (the library's handle of interface
// b is 999 + b, each with a transfer area of its own), the first one moved to interface 3 during
// the run: their first input and first output.
TRunTimeProbe MakersRoboProbe(TDeviceTableFixture& table) {
  const QString file = QStringLiteral("libFTLib.so");
  TFakeControl& fake = table.FakeLibrary(file, [] { FtLibrary().Unload(); });
  fake.Script("GetAnzFtUsbDevice", 3);
  const auto hardware = MakersHardware(table, file);
  // Each interface's transfer area, asked of the library once.
  auto areas = std::make_shared<std::map<intptr_t, uint8_t*>>();
  const auto area = [hardware, areas](intptr_t handle) {
    auto [known, added] = areas->try_emplace(handle, nullptr);
    auto address =
        reinterpret_cast<uint8_t* (*)(intptr_t)>(hardware->Symbol("GetFtTransferAreaAddress"));
    if (added && address) known->second = address(handle);
    return known->second;
  };
  const QString cls = QStringLiteral("TRoboInterface");
  constexpr intptr_t kMoved = 1002;
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
  };
  // The handles device k has opened: the first one's own and the one it is moved to.
  const auto opened = [](int k) {
    return k == 0 ? std::vector<intptr_t>{1000, kMoved} : std::vector<intptr_t>{1000 + k};
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("E1"), false);
  p.Give = [area, opened](int k, int n) {
    for (const intptr_t handle : opened(k))
      if (uint8_t* bytes = area(handle)) bytes[0] = ProbeLevel(n) > 0 ? 0x01 : 0x00;
  };
  p.Expected = ProbeLevel;
  p.Written = ProbedPinIndex(cls, QStringLiteral("O1"), true);
  p.Drive = ProbeLevel;
  const auto moved = [&fake] {
    return fake.Calls().contains(QStringLiteral("OpenFtUsbDevice(%1)").arg(kMoved));
  };
  p.Received = [area, moved](int k) -> std::optional<Extended> {
    const uint8_t* bytes = area(k == 0 && moved() ? kMoved : 1000 + k);
    if (!bytes) return std::nullopt;
    return bytes[0x40] & 1 ? 5 : 0;
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 3;
  p.InEffect = [moved](int) { return moved(); };
  return p;
}

// Two WASCO cards reading board 1's first register, the first one moved to board 2 during the
// run: their first bit, at each fall of their clock.
TRunTimeProbe MakersWascoProbe(TDeviceTableFixture& table) {
  const QString file = QStringLiteral("libWasco.so");
  TFakeControl& fake = table.FakeLibrary(file, wasco::Unload);
  // A class before this one in the same test leaves neither boards nor registers behind.
  wasco::ForgetBoards();
  fake.Poke("Fake_ResetBoards");
  const auto hardware = MakersHardware(table, file);
  const QString cls = QStringLiteral("TWasco");
  constexpr uint16_t kMovedBoard = 2;
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.PropagateBaseAddress();
  };
  p.Clock = ProbedPinIndex(cls, QStringLiteral("|CLK"), true);
  p.Reading = ProbedPinIndex(cls, QStringLiteral("RB0"), false);
  // The card's register (index 15, code 0) of the boards device k has read; an opened board's
  // handle is 256 plus its number.
  p.Give = [hardware](int k, int n) {
    auto out =
        reinterpret_cast<int32_t (*)(uint32_t, uint16_t, uint32_t)>(hardware->Symbol("wasco_outportB"));
    const std::vector<uint32_t> boards =
        k == 0 ? std::vector<uint32_t>{1, kMovedBoard} : std::vector<uint32_t>{1};
    for (const uint32_t board : boards)
      if (out) out(256 + board, 0, ProbeLevel(n) > 0 ? 1 : 0);
  };
  p.Expected = ProbeLevel;
  p.Row = QStringLiteral("Board");
  p.RowValue = kMovedBoard;
  p.InEffect = [&fake](int) {
    return fake.Calls().contains(QStringLiteral("wasco_inportB(%1,0)").arg(256 + kMovedBoard));
  };
  return p;
}

}  // namespace

void AddMakersProbes(TProbeMakers& makers) {

  makers[QStringLiteral("TBMC_AD25A")] = MakersAd25aProbe;
  makers[QStringLiteral("TBMC_LIBADX")] = MakersLibadxGenericProbe;
  makers[QStringLiteral("TBMC_PC20")] = MakersPC20Probe;
  makers[QStringLiteral("TRoboInterface")] = MakersRoboProbe;
  makers[QStringLiteral("TWasco")] = MakersWascoProbe;
}
