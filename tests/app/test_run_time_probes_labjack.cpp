// The probes of the LabJack modules for the tables over every device class during a run: the U12
// behind its maker's control (as a fake control), the U3 and UE9 behind the UD library's fake.
#include <QFileInfo>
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

// The U12's control as a fake: it answers every sample with the volts given last and logs the
// outputs and the local ID of every update and sample. The fake outlives the test's devices.
TRunTimeProbe LabJackU12Probe(TDeviceTableFixture& table) {
  auto ax = std::make_shared<TFakeAutomation>();
  ax->Register<TFakeLabJackU12>(kLabJackU12Class, QStringLiteral("U12"));
  table.AtTearDown([ax]() mutable { ax.reset(); });
  const QString cls = QStringLiteral("TLabJack_U12");
  // The arguments of the control's last call `member`.
  const auto last = [ax](const QString& member) -> std::optional<QStringList> {
    const QStringList calls = ax->Calls(member);
    if (calls.isEmpty()) return std::nullopt;
    const QString& call = calls.last();
    const qsizetype open = call.indexOf(QLatin1Char('('));
    return call.mid(open + 1, call.size() - open - 2).split(QStringLiteral(", "));
  };
  TRunTimeProbe p;
  p.Reading = ProbedPinIndex(cls, QStringLiteral("AI0"), false);
  p.Give = [ax](int, int n) {
    ax->Answer(QStringLiteral("AISample"), {double(LabJackVolts(n, 10))});
  };
  p.Expected = [](int n) { return LabJackVolts(n, 10); };
  p.Written = ProbedPinIndex(cls, QStringLiteral("AO0"), true);
  p.Drive = [](int n) { return LabJackVolts(n, 5); };
  p.Received = [last](int) -> std::optional<Extended> {
    const auto args = last(QStringLiteral("AOUpdate"));
    if (!args || args->size() != 11) return std::nullopt;
    return Extended(LabJackLoggedNumber(args->value(9)));
  };
  p.Row = QStringLiteral("Local ID (LJControlPanel)");
  p.RowText = QStringLiteral("7");
  p.InEffect = [last](int) {
    const auto update = last(QStringLiteral("AOUpdate"));
    const auto sample = last(QStringLiteral("AISample"));
    return update && sample && LabJackLoggedNumber(update->value(0)) == 7 &&
           LabJackLoggedNumber(sample->value(0)) == 7;
  };
  return p;
}

// What a UD module reads and writes in its probe: the input pin whose result the library gives
// (a digital line reads a level, an analog input volts) and the DAC the circuit drives.
struct TLabJackUDKind {
  const char* Class;
  const char* ReadPin;
  bool Digital;
  const char* WritePin;
};

constexpr TLabJackUDKind kLabJackUDKinds[] = {
    {"TLabJack_U3", "FIO0", true, "DAC0"},
    {"TLabJack_UE9", "AI0", false, "DA0"},
    {"TLabJack_UE9_Timer_Counter", "AI0", false, "DA0"},
};

// The address the module is given during the run.
const QString kLabJackMovedAddress = QStringLiteral("5");

// A U3 or UE9 behind the UD library's fake: every result of an exchange reads what the library
// was last given to answer, and the DAC 0 requests show what the module writes.
TRunTimeProbe LabJackUDProbe(TDeviceTableFixture& table, const TLabJackUDKind& kind) {
  const QString file = QStringLiteral("libLabJackUD.so");
  TFakeControl& fake = table.FakeLibrary(file, ljud::Unload);
  // A class before this one in the same test leaves neither calls, answers nor modules behind.
  fake.Reset();
  TDynLib modules;
  if (modules.Load(file, QFileInfo(table.ProgramPath(file)).absolutePath() + '/', false))
    if (auto reset = reinterpret_cast<void (*)()>(modules.Symbol("Fake_ResetModules"))) reset();
  const QString cls = QString::fromLatin1(kind.Class);
  const bool digital = kind.Digital;
  TRunTimeProbe p;
  p.Reading = ProbedPinIndex(cls, QString::fromLatin1(kind.ReadPin), false);
  p.Give = [&fake, digital](int, int n) {
    fake.ScriptDouble("GetResult", digital ? double(n % 2) : double(LabJackVolts(n, 5)));
  };
  p.Expected = [digital](int n) { return digital ? ProbeLevel(n) : LabJackVolts(n, 5); };
  p.Written = ProbedPinIndex(cls, QString::fromLatin1(kind.WritePin), true);
  p.Drive = [](int n) { return LabJackVolts(n, 4); };
  p.Received = [&fake](int) -> std::optional<Extended> {
    const auto args =
        LastFakeCall(fake, QStringLiteral("AddRequest"), {}, [](const QStringList& a) {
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
