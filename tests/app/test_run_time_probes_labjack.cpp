// The probes of the LabJack modules for the tables over every device class during a run: the U12
// behind its maker's control (as a fake control), the U3 and UE9 behind the UD library's fake.
// A module answers a reading only at the local ID or address the device has now, as the user
// set it; the one it had gives a decoy, and what the device wrote counts only there.
#include <QFileInfo>
#include <array>
#include <memory>
#include <optional>

#include "platform/dynlib.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"
#include "tests/fakes/fake_automation.h"

namespace {

// Readings and outputs exact in a float: a step of 1/8 V from 1/8 up, below `top` volts.
Extended LabJackVolts(int n, int top) { return Extended(0.125 * (n % (8 * top - 1) + 1)); }
// The value of a control's logged argument ("single 0.375", "i32 7&").
double LabJackLoggedNumber(const QString& arg) {
  QString number = arg.section(QLatin1Char(' '), 1);
  if (number.endsWith(QLatin1Char('&'))) number.chop(1);
  return number.toDouble();
}

// The U12's control as a fake: it answers every sample at a local ID with the volts given there
// last and logs the outputs and the local ID of every update and sample. The fake outlives the
// test's devices. The module is placed at local ID 0 and given 7 during the run.
TRunTimeProbe LabJackU12Probe(TDeviceTableFixture& table) {
  auto ax = std::make_shared<TFakeAutomation>();
  ax->Register<TFakeLabJackU12>(kLabJackU12Class, QStringLiteral("U12"));
  table.AtTearDown([ax]() mutable { ax.reset(); });
  const QString cls = QStringLiteral("TLabJack_U12");
  // The arguments of the control's last call `member` at local ID `id`.
  const auto last = [ax](const QString& member, int id) -> std::optional<QStringList> {
    const QStringList calls = ax->Calls(member);
    for (qsizetype i = calls.size(); i-- > 0;) {
      const QString& call = calls[i];
      const qsizetype open = call.indexOf(QLatin1Char('('));
      const QStringList args = call.mid(open + 1, call.size() - open - 2).split(QStringLiteral(", "));
      if (LabJackLoggedNumber(args.value(0)) == id) return args;
    }
    return std::nullopt;
  };
  // The local ID the module has now.
  const auto id = [cls] {
    const TIOInterface* device = ProbedDevice(cls, 0);
    return device ? int(device->BaseAddress) : 0;
  };
  TRunTimeProbe p;
  p.Place = [](TIOInterface& device, int) {
    device.BaseAddress = 0;
    device.PropagateBaseAddress();
  };
  p.Reading = ProbedPinIndex(cls, QStringLiteral("AI0"), false);
  p.Give = [ax, id](int, int n) {
    for (const int at : {0, 7})
      ax->Answer(QStringLiteral("AISample.%1").arg(at),
                 {double(LabJackVolts(at == id() ? n : ProbeDecoy(n), 10))});
  };
  p.Expected = [](int n) { return LabJackVolts(n, 10); };
  p.Written = ProbedPinIndex(cls, QStringLiteral("AO0"), true);
  p.Drive = [](int n) { return LabJackVolts(n, 5); };
  p.Received = [last, id](int) -> std::optional<Extended> {
    const auto args = last(QStringLiteral("AOUpdate"), id());
    if (!args || args->size() != 11) return std::nullopt;
    return Extended(LabJackLoggedNumber(args->value(9)));
  };
  p.Row = QStringLiteral("Local ID (LJControlPanel)");
  p.RowText = QStringLiteral("7");
  p.InEffect = [last](int) {
    return last(QStringLiteral("AOUpdate"), 7) && last(QStringLiteral("AISample"), 7);
  };
  return p;
}

// What a UD module reads and writes in its probe: the input pins whose results the library
// gives (three digital lines read as a number, or an analog input's volts) and the DAC the
// circuit drives.
struct TLabJackUDKind {
  const char* Class;
  std::array<const char*, 3> ReadPins;  // one for an analog input
  bool Digital;
  const char* WritePin;
};

constexpr TLabJackUDKind kLabJackUDKinds[] = {
    {"TLabJack_U3", {"FIO0", "FIO1", "FIO2"}, true, "DAC0"},
    {"TLabJack_UE9", {"AI0"}, false, "DA0"},
    {"TLabJack_UE9_Timer_Counter", {"AI0"}, false, "DA0"},
};

// The address the module is given during the run, and the handle the library gives it there;
// at the address it is placed with the handle is 1.
const QString kLabJackMovedAddress = QStringLiteral("5");
constexpr int kLabJackMovedHandle = 5;

// A U3 or UE9 behind the UD library's fake: the results of the read channels are what the
// library was last given to answer at the handle of the module's address now (a decoy at the
// other), and the DAC 0 requests at that handle show what the module writes.
TRunTimeProbe LabJackUDProbe(TDeviceTableFixture& table, const TLabJackUDKind& kind) {
  const QString file = QStringLiteral("libLabJackUD.so");
  TFakeControl& fake = table.FakeLibrary(file, ljud::Unload);
  // A class before this one in the same test leaves neither calls, answers nor modules behind.
  fake.Reset();
  TDynLib modules;
  if (modules.Load(file, QFileInfo(table.ProgramPath(file)).absolutePath() + '/', false))
    if (auto reset = reinterpret_cast<void (*)()>(modules.Symbol("Fake_ResetModules"))) reset();
  fake.Script(("OpenLabJack." + kLabJackMovedAddress).toLatin1().constData(),
              kLabJackMovedHandle);
  const QString cls = QString::fromLatin1(kind.Class);
  const bool digital = kind.Digital;
  // The handle of the module's address now.
  const auto handle = [cls] {
    const auto* module = dynamic_cast<const TLabJackUD*>(ProbedDevice(cls, 0));
    return module && module->Address == kLabJackMovedAddress ? kLabJackMovedHandle : 1;
  };
  TRunTimeProbe p;
  if (digital)
    for (const char* pin : kind.ReadPins)
      p.ReadingBits.push_back(ProbedPinIndex(cls, QString::fromLatin1(pin), false));
  else
    p.Reading = ProbedPinIndex(cls, QString::fromLatin1(kind.ReadPins[0]), false);
  // Channel c of the module at handle h answers `value`.
  const auto answer = [&fake](int h, int c, double value) {
    fake.ScriptDouble(QStringLiteral("GetResult.%1.%2").arg(h).arg(c).toLatin1().constData(), value);
  };
  p.Give = [answer, digital, handle](int, int n) {
    for (const int h : {1, kLabJackMovedHandle}) {
      const int m = h == handle() ? n : ProbeDecoy(n);
      if (!digital) answer(h, 0, double(LabJackVolts(m, 5)));
      for (int c = 0; digital && c < 3; ++c) answer(h, c, ProbeBits(m) >> c & 1);
    }
  };
  p.Expected = [digital](int n) {
    return digital ? Extended(ProbeBits(n)) : LabJackVolts(n, 5);
  };
  p.Written = ProbedPinIndex(cls, QString::fromLatin1(kind.WritePin), true);
  p.Drive = [](int n) { return LabJackVolts(n, 4); };
  p.Received = [&fake, handle](int) -> std::optional<Extended> {
    const auto args =
        LastFakeCall(fake, QStringLiteral("AddRequest"), {handle()}, [](const QStringList& a) {
          return a.value(1) == QString::number(ljud::kPutDac) && a.value(2) == QStringLiteral("0");
        });
    if (!args) return std::nullopt;
    return Extended(args->value(3).toDouble());
  };
  p.Row = QStringLiteral("Adresse (->LJControlPanel)");
  p.RowText = kLabJackMovedAddress;
  // The module was last opened at the new address, and an exchange ran after.
  p.InEffect = [&fake](int) {
    const QStringList calls = fake.Calls();
    bool exchanged = false;
    for (qsizetype i = calls.size(); i-- > 0;) {
      if (calls[i].startsWith(QStringLiteral("OpenLabJack(")))
        return exchanged && calls[i].section(QLatin1Char(','), 2, 2) ==
                                QLatin1Char('"') + kLabJackMovedAddress + QLatin1Char('"');
      exchanged = exchanged || calls[i].startsWith(QStringLiteral("GoOne("));
    }
    return false;
  };
  return p;
}

}  // namespace

void AddLabjackProbes(TProbeMakers& makers) {
  makers[QStringLiteral("TLabJack_U12")] = LabJackU12Probe;
  for (const TLabJackUDKind& kind : kLabJackUDKinds)
    makers[QString::fromLatin1(kind.Class)] = [&kind](TDeviceTableFixture& table) {
      return LabJackUDProbe(table, kind);
    };
}
