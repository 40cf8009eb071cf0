// The probes of the BMC devices behind their makers' controls, the fischertechnik ROBO Interface
// and the WASCO cards behind their makers' libraries, for the tables over every device class
// during a run.
#include <QFileInfo>
#include <map>
#include <memory>
#include <optional>

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/robo_interface.h"
#include "drivers/usb_daq/wasco.h"
#include "platform/automation_controls.h"
#include "platform/dynlib.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// --- BMC and Voltcraft: the devices behind their makers' controls ---

// A device behind a maker's control (a LibadX device string, a card or module number): what
// each analog input reads and each digital port, by channel and port, what was last written to
// each analog output or digital line (a level) and port, and how often it was read.
struct TMakersUnit {
  std::map<int32_t, double> Analog, Written;
  std::map<int32_t, int32_t> Digital, Masks;
  int Reads = 0;
};
using TMakersUnits = std::map<QString, TMakersUnit>;

// The unit `name` once a device has read it; nullptr before.
const TMakersUnit* MakersReadUnit(const TMakersUnits& units, const QString& name) {
  const auto unit = units.find(name);
  return unit != units.end() && unit->second.Reads > 0 ? &unit->second : nullptr;
}

// What the unit `name` last got on analog output or digital line `channel`.
std::optional<Extended> MakersWritten(const TMakersUnits& units, const QString& name,
                                      int32_t channel) {
  const auto unit = units.find(name);
  if (unit == units.end() || !unit->second.Written.contains(channel)) return std::nullopt;
  return Extended(unit->second.Written.at(channel));
}
// The level of the first line in the mask the unit `name` last got on digital port `port`.
std::optional<Extended> MakersFirstLine(const TMakersUnits& units, const QString& name,
                                        int32_t port) {
  const auto unit = units.find(name);
  if (unit == units.end() || !unit->second.Masks.contains(port)) return std::nullopt;
  return ProbeLevel(unit->second.Masks.at(port) & 1);
}

// The unit name of a card or module by its number.
QString MakersCard(int number) { return QStringLiteral("card %1").arg(number); }

// The LIBADX control over the devices: a control opened on a device string reaches that
// device until it is closed; a closed control answers every call with an error.
class TMakersLibadx : public ILibadx {
 public:
  explicit TMakersLibadx(std::shared_ptr<TMakersUnits> units) : FUnits(std::move(units)) {}
  bool Open(const QString& device) override {
    FDevice = device;
    return true;
  }
  void Close() override { FDevice.reset(); }
  float AnalogIn(int32_t index, int32_t) override {
    TMakersUnit& unit = Unit();
    ++unit.Reads;
    return float(unit.Analog[index]);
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
  void DigitalOutLine(int32_t, int32_t line, bool v) override { Unit().Written[line] = v ? 5 : 0; }
  void DigitalDirection(int32_t, int32_t) override { Unit(); }

 private:
  TMakersUnit& Unit() {
    if (!FDevice) throw EAutomationError(QStringLiteral("the device is closed"));
    return (*FUnits)[*FDevice];
  }
  std::shared_ptr<TMakersUnits> FUnits;
  std::optional<QString> FDevice;
};

// A control whose calls reach the card it was last set to.
class TMakersCardControl {
 public:
  explicit TMakersCardControl(std::shared_ptr<TMakersUnits> units) : FUnits(std::move(units)) {}

 protected:
  TMakersUnit& Unit() { return (*FUnits)[MakersCard(FCard)]; }
  TMakersUnit& ReadUnit() {
    TMakersUnit& unit = Unit();
    ++unit.Reads;
    return unit;
  }
  std::shared_ptr<TMakersUnits> FUnits;
  int32_t FCard = 0;
};

// The PC20 control over its cards.
class TMakersPC20 : public IPC20, TMakersCardControl {
 public:
  using TMakersCardControl::TMakersCardControl;
  void SetCardId(int32_t card) override { FCard = card; }
  void SetDirPins(int32_t, int32_t) override {}
  void SetAnalogInRange(int32_t) override {}
  double AnalogIn(int16_t channel) override { return ReadUnit().Analog[channel]; }
  void AnalogOut(int16_t channel, double v) override { Unit().Written[channel] = v; }
  int32_t DigitalIn(int16_t) override { return 0; }
  void DigitalOut(int16_t, int32_t) override {}
};

// The members the meM controls share, over their modules.
template <class I>
class TMakersMemControl : public I, protected TMakersCardControl {
 public:
  using TMakersCardControl::TMakersCardControl;
  void SetCardId(int32_t card) override { FCard = card; }
  void SetDisableErrors(bool) override {}
  void Service() override {}
  void DigitalOut(int16_t port, int32_t mask) override { Unit().Masks[port] = mask; }
  int32_t DigitalIn(int16_t port) override { return ReadUnit().Digital[port]; }
};

// The meMADDA and meMADfo controls.
class TMakersMemAdda : public TMakersMemControl<IMemAdda> {
 public:
  using TMakersMemControl::TMakersMemControl;
  float AnalogIn(int32_t channel) override { return float(ReadUnit().Analog[channel]); }
  void AnalogOut(int32_t channel, float v) override { Unit().Written[channel] = v; }
};

// The meMPIO control.
class TMakersMemPio : public TMakersMemControl<IMemPio> {
 public:
  using TMakersMemControl::TMakersMemControl;
  void SetDirPort(int32_t, int32_t) override {}
};

// The AD-USB controls over their modules, each call naming its module.
class TMakersAdUsb : public IAdUsb {
 public:
  explicit TMakersAdUsb(std::shared_ptr<TMakersUnits> units) : FUnits(std::move(units)) {}
  bool Open(int16_t) override { return true; }
  double Analog(int16_t module, int16_t channel) override {
    TMakersUnit& unit = (*FUnits)[MakersCard(module)];
    ++unit.Reads;
    return unit.Analog[channel];
  }
  void SetAnalog(int16_t module, int16_t channel, double v) override {
    (*FUnits)[MakersCard(module)].Written[channel] = v;
  }
  int16_t Digital(int16_t module) override {
    return int16_t((*FUnits)[MakersCard(module)].Digital[0]);
  }
  void SetDigital(int16_t module, int16_t v) override {
    (*FUnits)[MakersCard(module)].Masks[0] = v;
  }
  void Close() override {}

 private:
  std::shared_ptr<TMakersUnits> FUnits;
};

// The control classes `ids` made as Fake over new devices, for this test only.
template <class Fake>
std::shared_ptr<TMakersUnits> MakersControls(TDeviceTableFixture& table,
                                             std::initializer_list<QUuid> ids) {
  auto units = std::make_shared<TMakersUnits>();
  for (const QUuid& id : ids) {
    RegisterAutomationClass(
        id, [units] { return std::unique_ptr<IAutomationObject>(std::make_unique<Fake>(units)); });
    table.AtTearDown([id] { RegisterAutomationClass(id, {}); });
  }
  return units;
}

// An analog reading or value written of a unit, never 0.
double MakersAnalog(int n) { return 0.25 * (n % 16 + 1); }

// Devices reading an analog input of a unit, each at one of `given` (`at(k)`: the unit's name
// and the channel device k has now), the first one moved to unit `moved` during the run: the
// reading on the unit and channel device k has, a decoy on those of `given` no device has.
template <class TAt>
void MakersAnalogReadings(TRunTimeProbe& p, const std::shared_ptr<TMakersUnits>& units,
                          const QList<std::pair<QString, int32_t>>& given, const TAt& at,
                          const QString& moved) {
  p.Give = [units, given, at](int k, int n) {
    ProbeGiveAt(given, at, k, n, [&](const std::pair<QString, int32_t>& input, int m) {
      (*units)[input.first].Analog[input.second] = MakersAnalog(m);
    });
  };
  p.Expected = [](int n) { return Extended(MakersAnalog(n)); };
  p.InEffect = [units, moved](int) { return MakersReadUnit(*units, moved) != nullptr; };
}

// An iM-AD25a converter, moved to another IP address during the run: its first analog input and
// first digital output. It shares its control with others of its address as the generic LibadX
// device does, whose pair shows that; a pair of converters would take minutes, as each one's
// pauses between its pins hold the other's whole exchange.
TRunTimeProbe MakersAd25aProbe(TDeviceTableFixture& table) {
  const auto units = MakersControls<TMakersLibadx>(table, {kLibadxClass});
  const QString cls = QStringLiteral("TBMC_AD25A");
  const QString first = QStringLiteral("10.79.0.1"), moved = QStringLiteral("10.79.0.2");
  // The device string of device k's address now, and its first input's index.
  const auto at = [cls](int k) {
    const auto* device = dynamic_cast<const TBMC_AD25A*>(ProbedDevice(cls, k));
    return std::pair{device ? QStringLiteral("im:") + device->IPAddress : QString(), 1};
  };
  TRunTimeProbe p;
  p.Place = [first](TIOInterface& device, int) {
    dynamic_cast<TBMC_AD25A&>(device).IPAddress = first;
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("An1"), false);
  MakersAnalogReadings(p, units,
                       {{QStringLiteral("im:") + first, 1}, {QStringLiteral("im:") + moved, 1}}, at,
                       QStringLiteral("im:") + moved);
  p.Written = ProbedPinIndex(cls, QStringLiteral("D1"), true);
  p.Drive = ProbeLevel;
  p.Received = [units, at](int k) { return MakersWritten(*units, at(k).first, 0); };
  p.Row = QStringLiteral("Adresse (IP)");
  p.RowText = moved;
  return p;
}

// Two generic LibadX devices sharing the control of one device string, reading analog inputs 0
// and 1; the first one moved to another device string during the run.
TRunTimeProbe MakersLibadxGenericProbe(TDeviceTableFixture& table) {
  const auto units = MakersControls<TMakersLibadx>(table, {kLibadxClass});
  const QString cls = QStringLiteral("TBMC_LIBADX");
  const QString first = QStringLiteral("usb:1"), moved = QStringLiteral("usb:2");
  // The device string and the index device k has now.
  const auto at = [cls](int k) {
    auto* device = dynamic_cast<TBMC_LIBADX*>(ProbedDevice(cls, k));
    return device ? std::pair{device->DeviceString, device->Port().ChannelIndex}
                  : std::pair{QString(), -1};
  };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [first](TIOInterface& device, int k) {
    auto& libadx = dynamic_cast<TBMC_LIBADX&>(device);
    libadx.DeviceString = first;
    libadx.Port().SetFunction(0);  // "AnalogIn"
    libadx.Port().ChannelIndex = k;
    libadx.RebuildPinList();
  };
  p.Reading = 0;  // its one pin, "AIN" once placed
  MakersAnalogReadings(p, units, {{first, 0}, {first, 1}, {moved, 0}}, at, moved);
  p.Row = QStringLiteral("Open");
  p.RowText = moved;
  return p;
}

// A device behind a control of its own that reaches its card or module by number (`Row` in its
// dialog, a spin box or a row the number is typed into), number 1 moved to 2 during the run: the
// pin read, an analog input at `Channel` or the stem of lines 0 to 2 of digital port `ReadPort`,
// and the pin written, the analog output at `Channel` or the first line of digital port
// `WritePort`.
struct TMakersCardDevice {
  const char* Class;
  const char* Row;
  bool Typed;
  const char* ReadPin;
  const char* WritePin;
  int32_t Channel = 1;
  int32_t ReadPort = -1, WritePort = -1;
};

TRunTimeProbe MakersCardProbe(const std::shared_ptr<TMakersUnits>& units,
                              const TMakersCardDevice& d) {
  const QString cls = QString::fromLatin1(d.Class);
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  TRunTimeProbe p;
  // Number 1 in each of the forms the dialogs show it in.
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 1;
    device.BaseAddressValue = 1;
    device.BaseAddressText = QStringLiteral("1");
    device.PropagateBaseAddress();
  };
  p.Written = ProbedPinIndex(cls, QString::fromLatin1(d.WritePin), true);
  if (d.ReadPort < 0) {
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(d.ReadPin), false);
    MakersAnalogReadings(
        p, units, {{MakersCard(1), d.Channel}, {MakersCard(2), d.Channel}},
        [at, channel = d.Channel](int k) { return std::pair{MakersCard(at(k)), channel}; },
        MakersCard(2));
    p.Drive = [](int n) { return Extended(MakersAnalog(n)); };
    p.Received = [units, at, channel = d.Channel](int k) {
      return MakersWritten(*units, MakersCard(at(k)), channel);
    };
  } else {
    p.ReadingBits = ProbedBitPins(cls, QString::fromLatin1(d.ReadPin), 0);
    // The reading on the port's first lines, a decoy on the card left.
    p.Give = [units, at, port = d.ReadPort](int k, int n) {
      ProbeGiveAt(QList<int>{1, 2}, at, k, n, [&](int card, int m) {
        (*units)[MakersCard(card)].Digital[port] = ProbeBits(m);
      });
    };
    p.Expected = [](int n) { return Extended(ProbeBits(n)); };
    p.Drive = ProbeLevel;
    p.Received = [units, at, port = d.WritePort](int k) {
      return MakersFirstLine(*units, MakersCard(at(k)), port);
    };
    p.InEffect = [units](int) { return MakersReadUnit(*units, MakersCard(2)) != nullptr; };
  }
  p.Row = QString::fromUtf8(d.Row);
  if (d.Typed) p.RowText = QStringLiteral("2");
  else p.RowValue = 2;
  return p;
}

// The meM modules (meM-ADDA and USB-AD12, meM-ADfo; meM-PIO and USB-PIO: port B read, port A
// written), each with a control of its own set to its device number; the AD-USB modules, each
// with a control of its own whose calls name the module.
const TMakersCardDevice kMakersCardDevices[] = {
    {"TBMCMEMADDA", "Gerät [hex]", true, "AI1", "AO1"},
    {"TBMC_USB_AD12", "Gerät [hex]", true, "AI1", "AO1"},
    {"TBMCMEMADFO", "Gerät [hex]", true, "AI1", "AO1"},
    {"TBMCMEMPIO", "Gerät [hex]", true, "B", "A0", 0, 2, 1},
    {"TBMCUSBPIO", "Gerät [hex]", true, "B", "A0", 0, 2, 1},
    {"TVoltcraft_AD_USB4", "Gerät #", false, "AI0", "AO0", 0},
    {"TVoltcraft_AD_USB3", "Gerät #", false, "AI0", "AO0", 0},
};

// A PC20 card, card 1, moved to card 2 during the run: its first analog input and output. Each
// device has a control of its own, so one device is run.
TRunTimeProbe MakersPC20Probe(TDeviceTableFixture& table) {
  const auto units = MakersControls<TMakersPC20>(table, {kPC20Class});
  return MakersCardProbe(units, {"TBMC_PC20", "Gerät", true, "An1", "AO1"});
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
// the run: their analog input AX and first output.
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
  // The handle of the interface device k has now.
  const auto at = [cls](int k) {
    return ProbedNumber(cls, k) < 0 ? -1 : 999 + ProbedNumber(cls, k);
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("AX"), false);
  // The reading (its word at 10h) on the interface the device has, a decoy on the one it left.
  p.Give = [area, at](int k, int n) {
    ProbeGiveAt(QList<int>{1000, 1001, int(kMoved)}, at, k, n, [&](int handle, int m) {
      if (uint8_t* bytes = area(handle)) {
        bytes[0x10] = uint8_t(ProbeRaw(m, 1024));
        bytes[0x11] = uint8_t(ProbeRaw(m, 1024) >> 8);
      }
    });
  };
  p.Expected = [](int n) { return Extended(ProbeRaw(n, 1024)); };
  p.Written = ProbedPinIndex(cls, QStringLiteral("O1"), true);
  p.Drive = ProbeLevel;
  const auto moved = [&fake] {
    return fake.Calls().contains(QStringLiteral("OpenFtUsbDevice(%1)").arg(kMoved));
  };
  p.Received = [area, at](int k) -> std::optional<Extended> {
    const uint8_t* bytes = area(at(k));
    if (!bytes) return std::nullopt;
    return bytes[0x40] & 1 ? 5 : 0;
  };
  p.Row = QStringLiteral("Gerät");
  p.RowValue = 3;
  p.InEffect = [moved](int) { return moved(); };
  return p;
}

// Two WASCO cards of three, boards 1 and 2, reading their first register, the first one moved
// to board 3 during the run: their first three bits, at each fall of their clock.
TRunTimeProbe MakersWascoProbe(TDeviceTableFixture& table) {
  const QString file = QStringLiteral("libWasco.so");
  TFakeControl& fake = table.FakeLibrary(file, wasco::Unload);
  // A class before this one in the same test leaves neither boards nor registers behind.
  wasco::ForgetBoards();
  fake.Poke("Fake_ResetBoards");
  fake.Script("boards", 3);
  const auto hardware = MakersHardware(table, file);
  const QString cls = QStringLiteral("TWasco");
  constexpr uint16_t kMovedBoard = 3;
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k + 1);
    device.PropagateBaseAddress();
  };
  p.Clock = ProbedPinIndex(cls, QStringLiteral("|CLK"), true);
  p.ReadingBits = ProbedBitPins(cls, QStringLiteral("RB"), 0);
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  // The reading in the card's register (index 15, code 0) on the board device k has, a decoy on
  // the board left; an opened board's handle is 256 plus its number.
  p.Give = [hardware, at](int k, int n) {
    auto out =
        reinterpret_cast<int32_t (*)(uint32_t, uint16_t, uint32_t)>(hardware->Symbol("wasco_outportB"));
    if (!out) return;
    ProbeGiveAt(QList<int>{1, 2, kMovedBoard}, at, k, n, [out](int board, int m) {
      out(uint32_t(256 + board), 0, uint32_t(ProbeBits(m)));
    });
  };
  p.Expected = [](int n) { return Extended(ProbeBits(n)); };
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
  for (const TMakersCardDevice& device : kMakersCardDevices)
    makers[QString::fromLatin1(device.Class)] = [&device](TDeviceTableFixture& table) {
      const QString cls = QString::fromLatin1(device.Class);
      const auto units =
          cls.startsWith(QStringLiteral("TVoltcraft"))
              ? MakersControls<TMakersAdUsb>(table, {kAdUsb4Class, kAdUsb3Class})
          : cls.endsWith(QStringLiteral("PIO"))
              ? MakersControls<TMakersMemPio>(table, {kMemPioClass})
              : MakersControls<TMakersMemAdda>(table, {kMemAddaClass, kMemAdfoClass});
      return MakersCardProbe(units, device);
    };
  makers[QStringLiteral("TRoboInterface")] = MakersRoboProbe;
  makers[QStringLiteral("TWasco")] = MakersWascoProbe;
}
