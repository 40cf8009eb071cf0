// The probes of the PMD and RedLab modules, behind the Universal Library's fake and the model of
// the boards it holds, for the tables over every device class during a run.
#include <optional>

#include "io/hardware_component.h"
#include "tests/app/device_table_fixture.h"
#include "tests/app/run_time_probes.h"

namespace {

// What a module reads and writes in its probe: the stem of the input lines 0 to 2 the library
// gives (of port A, or single lines), and the output pin with the call that writes it (none: "").
struct TPmdProbeKind {
  const char* Class;
  const char* ReadPin;
  bool ByteRead;  // port A (cbDIn) rather than a single line (cbDBitIn)
  const char* WritePin;
  const char* WriteCall;  // "cbDBitOut" (level), "cbAOut" (volts)
  int WriteRange;         // the range code cbAOut is given, its volts from 0 up
  double WriteSpan;
};

constexpr TPmdProbeKind kPmdProbeKinds[] = {
    {"TPMD1008", "A", true, "DO0", "cbDBitOut", 0, 0},
    {"TPMD1024", "A", true, "", "", 0, 0},
    {"TPMD1208LS", "A", true, "DA0", "cbAOut", 101, 5.0},
    {"TPMD1208FS", "A", true, "DA0", "cbAOut", 114, 4.0},
    {"TPMD1408FS", "A", true, "DA0", "cbAOut", 114, 4.0},
    {"TPMD1608", "DIO", false, "", "", 0, 0},
    {"TPMD_31xx", "DIO", false, "CH0", "cbAOut", 100, 10.0},
    {"TPMD_Temp", "IO", false, "", "", 0, 0},
    {"TPMD_RL5201", "IO", false, "", "", 0, 0},
    {"TPMD_RL5203", "IO", false, "", "", 0, 0},
};

// The board the first device of a pair is moved to in the run, and every board the devices are
// given.
constexpr int kPmdMovedBoard = 2;
const QList<int> kPmdBoards{0, 1, kPmdMovedBoard};

// The fake's last call `name(board, ...)` on `board` whose argument `at` is 0 (the first channel
// or line), its arguments.
std::optional<QStringList> PmdLastCall(TFakeControl& fake, const QString& name, int board, int at) {
  return LastFakeCall(fake, name, {board},
                      [at](const QStringList& args) { return args.value(at).toInt() == 0; });
}

// Two modules of one library on boards 0 and 1, the first moved to board 2 during the run: the
// library gives their first digital input a new level on the board each has, the other level on
// a board left, and takes what they write.
TRunTimeProbe PmdProbe(TDeviceTableFixture& table, const TPmdProbeKind& kind) {
  TFakeControl& fake = table.FakeLibrary(QStringLiteral("libcbw32.so"), ul::Unload);
  // A class before this one in the same test leaves neither calls nor boards behind.
  fake.Reset();
  fake.Poke("Fake_ResetBoards");
  const QString cls = QString::fromLatin1(kind.Class);
  const auto at = [cls](int k) { return ProbedNumber(cls, k); };
  TRunTimeProbe p;
  p.Shares = true;
  p.Place = [](TIOInterface& device, int k) {
    device.BaseAddress = uint16_t(k);
    device.PropagateBaseAddress();
  };
  p.ReadingBits = ProbedBitPins(cls, QString::fromLatin1(kind.ReadPin), 0);
  // Port A, or the single lines, of the board the device has; a decoy on a board left.
  const char* read = kind.ByteRead ? "cbDIn" : "cbDBitIn";
  p.Give = [&fake, at, read](int k, int n) {
    ProbeGiveAt(kPmdBoards, at, k, n,
                [&](int board, int m) { fake.ScriptFor(read, board, ProbeBits(m)); });
  };
  p.Expected = [](int n) { return Extended(ProbeBits(n)); };
  const QString write = QString::fromLatin1(kind.WriteCall);
  if (!write.isEmpty()) {
    p.Written = ProbedPinIndex(cls, QString::fromLatin1(kind.WritePin), true);
    if (write == QStringLiteral("cbDBitOut")) {
      p.Drive = ProbeLevel;
      p.Received = [&fake, at](int k) -> std::optional<Extended> {
        const auto args = PmdLastCall(fake, QStringLiteral("cbDBitOut"), at(k), 2);
        if (!args) return std::nullopt;
        return ProbeLevel(args->value(3).toInt());
      };
    } else {
      const int range = kind.WriteRange;
      const double span = kind.WriteSpan;
      p.Drive = [span](int n) { return Extended(span * (n % 7 + 1) / 10); };
      p.Tolerance = Extended(span / 1000);
      p.Received = [&fake, at, range, span](int k) -> std::optional<Extended> {
        const auto args = PmdLastCall(fake, QStringLiteral("cbAOut"), at(k), 1);
        if (!args || args->value(2).toInt() != range)
          return std::nullopt;
        return Extended(args->value(3).toDouble() * span / 4095);
      };
    }
  }
  p.Row = QStringLiteral("Gerät (InstaCal Bd#)");
  p.RowValue = kPmdMovedBoard;
  const QString moved =
      kind.ByteRead ? QStringLiteral("cbDIn(%1,%2)").arg(kPmdMovedBoard).arg(ul::kPortA)
                    : QStringLiteral("cbDBitIn(%1,%2,0)").arg(kPmdMovedBoard).arg(ul::kBitPort);
  p.InEffect = [&fake, moved](int) { return fake.Calls().contains(moved); };
  return p;
}

}  // namespace

void AddPmdProbes(TProbeMakers& makers) {
  for (const TPmdProbeKind& kind : kPmdProbeKinds)
    makers[QString::fromLatin1(kind.Class)] = [&kind](TDeviceTableFixture& table) {
      return PmdProbe(table, kind);
    };
}
