// A large project from end to end, through the real main window: a pulse source, a chain of N
// inverters and a 16-bit counter on its end are placed on the sheet in rows of 100 and wired
// with real wire segments (two per link, one where the pins line up); the wires are brought
// into their canonical form and the project is saved with the Save command. Then, three times
// over, a fresh program opens it with Open, prepares a run, and runs a fixed number of cycles
// through the Fast-mode loop. Each size is built in a process of its own and each opening runs
// in a process of its own, one after another, so that every peak memory figure is that of a
// program that opened the project and ran it. Each opening prints its times, its processor
// time (the steadier figure on a shared machine), its peak memory, the warnings printed while
// it opened and the machine's load when it began; then the medians of the three.
//
// Two more shapes time the opening alone, each at two sizes with the ratio of the two: macros
// of eight macro pins each (1,000 and 10,000, each one's first output wired to the next one's
// first input along its row), and front-panel elements with their components (200 and 2,000:
// switches, each wired to a LED). Opening is linear when the larger takes about ten times as
// long as the smaller. Each figure is the median of three openings.
//
//   bench_project [chain] [inverter counts...] [macros] [panel]
//       default: the chains of 100000 300000 1000000 inverters, the macros and the panel
//
// The cycle time is the difference of two runs of different lengths, so the start (backup
// save, preparation, panel) drops out; the preparation is timed on its own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "bench/bench_main_window.h"
#include "bench/bench_sheet.h"
#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/register_panel_link.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/macro.h"
#include "editor/main_window.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "panel_instruments/register_instruments.h"
#include "platform/dialogs.h"

namespace {

// The processor time this thread has used: on a shared machine it leaves out the time the
// thread waited for a core.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TOpenTime {
  double Wall;
  double Cpu;
  int Warnings;
};

// The machine's load over the last minute, as the kernel counts it.
double LoadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return file.readAll().split(' ').value(0).toDouble();
}

// The peak resident memory of this process, in MB.
double PeakMegabytes() {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

// Counts the warnings Qt and the program print while a counter is set, and prints them as
// usual.
int* WarningCounter = nullptr;
QtMessageHandler PreviousHandler = nullptr;
void CountingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (WarningCounter && type != QtDebugMsg && type != QtInfoMsg) ++*WarningCounter;
  PreviousHandler(type, context, text);
}

// Left to right on one line, else around through the free channel below the row.
void Link(TPlatine& sheet, const TBauteilPin& from, const TBauteilPin& to) {
  const TPoint a = End(from);
  const TPoint b = End(to);
  std::vector<TPoint> path{a};
  if (b.X > a.X) {
    path.push_back(TPoint{b.X, a.Y});
  } else {
    const int32_t channel = a.Y + 150;
    path.push_back(TPoint{a.X + 20, a.Y});
    path.push_back(TPoint{a.X + 20, channel});
    path.push_back(TPoint{b.X - 20, channel});
    path.push_back(TPoint{b.X - 20, b.Y});
  }
  path.push_back(b);
  for (size_t i = 1; i < path.size(); ++i)
    if (!(path[i - 1] == path[i])) sheet.AddSegment(path[i - 1], path[i]);
}

// The chain in rows of 100; a row's end is wired down and back to the next row's start.
void Build(TPlatine& sheet, int32_t inverters) {
  TIOBauteil* pulse = Place(sheet, "TBTPulse", 100, 100);
  const TBauteilPin* previous = &pulse->Outputs[0];
  for (int32_t i = 0; i < inverters; ++i) {
    const int32_t x = 600 + (i % 100) * 400;
    const int32_t y = 100 + (i / 100) * 300;
    TIOBauteil* c = Place(sheet, "TBTInverter", x, y);
    Link(sheet, *previous, c->Inputs[0]);
    previous = &c->Outputs[0];
  }
  TIOBauteil* counter = Place(sheet, "TBTCNT16", 600, 100 + (inverters / 100 + 1) * 300);
  Link(sheet, *previous, counter->Inputs[0]);
  sheet.RebuildWireLinks();
  sheet.SelectAll(false);
}

// ---- the chain, one process per step ----

// Builds the chain and saves it with the Save command; prints the object count and the times.
void WriteChain(TForm1& form, const QString& file, int32_t inverters) {
  TPlatine& top = *form.TopSheet;
  Clock::time_point t = Clock::now();
  Build(top, inverters);
  const double build = Seconds(t);
  t = Clock::now();
  form.SaveToFile(file);
  const double save = Seconds(t);
  std::printf("objects=%zu build=%.6f save=%.6f bytes=%lld\n", top.Objects.size(), build, save,
              static_cast<long long>(QFileInfo(file).size()));
}

// Opens the saved chain with the Open command, prepares and runs it; prints the figures.
void OpenChain(TForm1& form, const QString& file, int32_t inverters, size_t objects) {
  int warnings = 0;
  WarningCounter = &warnings;
  Clock::time_point t = Clock::now();
  const double cpu = CpuSeconds();
  form.LoadFromFile(file);
  const double open = Seconds(t);
  const double openCpu = CpuSeconds() - cpu;
  WarningCounter = nullptr;
  const double openPeak = PeakMegabytes();
  TPlatine& opened = *form.TopSheet;
  const int32_t rebuilds = opened.FullWireRebuilds;
  if (opened.Objects.size() != objects) {
    std::fprintf(stderr, "opened %zu objects, saved %zu\n", opened.Objects.size(), objects);
    std::exit(1);
  }
  // What the wire rebuild of the open costs on its own, on the circuit as read.
  t = Clock::now();
  opened.RebuildWireLinks();
  const double rebuild = Seconds(t);
  form.ScrollBox->hide();

  t = Clock::now();
  opened.PrepareSimulation();
  const double prepare = Seconds(t);
  size_t widest = 0;
  for (auto& o : opened.Objects)
    if (auto* io = dynamic_cast<TIOBauteil*>(o.get()))
      for (const TBauteilPin& q : io->Outputs) widest = std::max(widest, q.Joined().size());
  if (widest > 1) {
    std::fprintf(stderr, "outputs share nets (up to %zu on one): the chain is miswired\n", widest);
    std::exit(1);
  }
  // The cycle alone, without the loop around it.
  const int32_t plainCycles = inverters >= 100000 ? 500 : inverters >= 10000 ? 2000 : 10000;
  t = Clock::now();
  for (int32_t i = 0; i < plainCycles; ++i) opened.RunCycle();
  const double plain = Seconds(t) / plainCycles;
  opened.EndRun();
  form.ScrollBox->hide();

  const int64_t cycles = inverters >= 100000 ? 1000 : inverters >= 10000 ? 4000 : 20000;
  const double shortRun = FastRun(form, 10);
  const double longRun = FastRun(form, 10 + cycles);
  const double perCycle = (longRun - shortRun) / double(cycles);
  const double steps = inverters + 2;
  std::printf("open=%.6f cpu=%.6f rebuild=%.6f prepare=%.6f step=%.4f plain=%.4f peak=%.1f "
              "openpeak=%.1f warnings=%d rebuilds=%d written=%d\n",
              open, openCpu, rebuild, prepare, perCycle * 1e9 / steps, plain * 1e9 / steps,
              PeakMegabytes(), openPeak, warnings, rebuilds, form.OpensWrittenAgain);
}

// Runs this program again for one step and returns what it printed as name=value pairs.
std::map<QString, double> RunChild(const QStringList& arguments) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    std::fprintf(stderr, "bench_project %s failed\n", qPrintable(arguments.join(u' ')));
    std::exit(1);
  }
  std::map<QString, double> values;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
    for (const QByteArray& pair : line.split(' ')) {
      const qsizetype eq = pair.indexOf('=');
      if (eq > 0) values[QString::fromLatin1(pair.left(eq))] = pair.mid(eq + 1).toDouble();
    }
  return values;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Chain(const QString& folder, int32_t inverters) {
  constexpr int kOpenings = 3;
  const QString file = folder + QStringLiteral("/chain%1.prj").arg(inverters);
  const QString n = QString::number(inverters);
  const double writeLoad = LoadAverage();
  std::map<QString, double> written = RunChild({QStringLiteral("--write"), n, file});
  std::printf("%7d inverters %8.0f objects, %5.1f MB file: build %8.1f ms, save %7.1f ms "
              "(load %.1f)\n",
              inverters, written[QStringLiteral("objects")],
              written[QStringLiteral("bytes")] / 1e6, written[QStringLiteral("build")] * 1e3,
              written[QStringLiteral("save")] * 1e3, writeLoad);
  std::fflush(stdout);
  const char* names[] = {"open", "cpu", "rebuild", "prepare", "step", "plain", "peak", "openpeak"};
  std::map<QString, std::vector<double>> all;
  for (int k = 0; k < kOpenings; ++k) {
    const double load = LoadAverage();
    std::map<QString, double> r = RunChild(
        {QStringLiteral("--open"), n, file, QString::number(qulonglong(written[QStringLiteral("objects")]))});
    for (const char* name : names) all[QString::fromLatin1(name)].push_back(r[QString::fromLatin1(name)]);
    std::printf("%7d inverters, opening %d (load %4.1f): open %8.1f ms (processor %8.1f ms, "
                "%d warnings, %d wire rebuilds, project written again %d times), wire rebuild "
                "alone %7.1f ms, prepare %7.1f ms, step %5.2f ns "
                "per inverter (RunCycle alone %5.2f ns), peak memory %7.1f MB (%7.1f MB once "
                "opened)\n",
                inverters, k + 1, load, r[QStringLiteral("open")] * 1e3,
                r[QStringLiteral("cpu")] * 1e3, int(r[QStringLiteral("warnings")]),
                int(r[QStringLiteral("rebuilds")]), int(r[QStringLiteral("written")]),
                r[QStringLiteral("rebuild")] * 1e3, r[QStringLiteral("prepare")] * 1e3,
                r[QStringLiteral("step")], r[QStringLiteral("plain")], r[QStringLiteral("peak")],
                r[QStringLiteral("openpeak")]);
    std::fflush(stdout);
  }
  auto median = [&](const char* name) { return Median(all[QString::fromLatin1(name)]); };
  std::printf("%7d inverters, median of %d: open %8.1f ms (processor %8.1f ms), prepare %7.1f ms, "
              "step %5.2f ns per inverter (RunCycle alone %5.2f ns), peak memory %7.1f MB "
              "(%7.1f MB once opened)\n",
              inverters, kOpenings, median("open") * 1e3, median("cpu") * 1e3,
              median("prepare") * 1e3, median("step"), median("plain"), median("peak"),
              median("openpeak"));
  std::fflush(stdout);
  QFile::remove(file);
}

// ---- the opening shapes ----
// Saves the top sheet, clears it, and opens the file again; the seconds the opening took.
TOpenTime SaveClearOpen(TForm1& form, const QString& file) {
  TPlatine& top = *form.TopSheet;
  top.SelectAll(false);
  const size_t objects = top.Objects.size();
  form.SaveToFile(file);
  top.SelectAll(true);
  top.DeleteSelection();
  int warnings = 0;
  WarningCounter = &warnings;
  const Clock::time_point t = Clock::now();
  const double cpu = CpuSeconds();
  form.LoadFromFile(file);
  const TOpenTime open{Seconds(t), CpuSeconds() - cpu, warnings};
  WarningCounter = nullptr;
  if (form.TopSheet->Objects.size() != objects) {
    std::fprintf(stderr, "opened %zu objects, saved %zu\n", form.TopSheet->Objects.size(),
                 objects);
    std::exit(1);
  }
  return open;
}

void ClearAll(TForm1& form) {
  form.TopSheet->SelectAll(true);
  form.TopSheet->DeleteSelection();
}

constexpr int32_t kMacroPins = 8;

// n macros in rows of 100, each holding eight macro pins; along a row each macro's first
// output is wired to the next one's first input.
void BuildMacros(TPlatine& top, int32_t n) {
  const TBauteilPin* previous = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<TBauteil> owned = CreateBauteil(QStringLiteral("TMakro"));
    auto* macro = static_cast<TMakro*>(owned.get());
    macro->Label = QStringLiteral("M%1").arg(i + 1);
    macro->SetSheet(top.CreateSubSheet(macro));
    TPlatine& sub = *macro->Sheet();
    for (int32_t k = 0; k < kMacroPins; ++k) {
      auto* pin = static_cast<TBTPin*>(Place(sub, "TBTPin", 100 + k / 4 * 600, 100 + k % 4 * 200));
      pin->Label = QStringLiteral("P%1").arg(k + 1);
    }
    sub.RenumberClass(std::type_index(typeid(TBTPin)));
    macro->SetPinCount(sub.CountMacroPins());
    for (int32_t k = 1; k <= macro->PinTotal; ++k) macro->SetPinName(k, sub.GetMacroPinLabel(k));
    macro->X = 600 + (i % 100) * 500;
    macro->Y = 100 + (i / 100) * 500;
    macro->Relayout();
    top.AddObject(std::move(owned));
    top.AttachPinWires(macro);
    if (i % 100 != 0) Link(top, *previous, macro->Inputs[0]);
    previous = &macro->Outputs[0];
  }
  top.RenumberClass(std::type_index(typeid(TMakro)));
  top.SetLevelName(top.LevelName);
  top.RebuildWireLinks();
}

// n elements: n / 2 switches in rows of 50, each wired to a LED to its right, and each
// component's element on the front panel in the same order.
void BuildPanel(TForm1& form, int32_t n) {
  TPlatine& top = *form.TopSheet;
  TDesign* root = FrontPanel->RootDesign();
  auto withElement = [&](const char* cls, int32_t i, int32_t x, int32_t y) {
    TIOBauteil* c = Place(top, cls, x, y);
    c->SetNumber(i + 1);
    TFP_Element* e =
        FrontPanel->AddElement(root, c->FrontClassName(), c->Prefix + QString::number(i + 1));
    c->SetFrontElement(e);
    e->SetBounds(10 + (i % 25) * 48, 10 + (i / 25) * 48, 40, 40);
    return c;
  };
  for (int32_t i = 0; i < n / 2; ++i) {
    const int32_t x = 600 + (i % 50) * 800;
    const int32_t y = 100 + (i / 50) * 400;
    TIOBauteil* button = withElement("TBTSchalter", 2 * i, x, y);
    TIOBauteil* led = withElement("TBTLed", 2 * i + 1, x + 400, y);
    Link(top, button->Outputs[0], led->Inputs[0]);
  }
  top.RebuildWireLinks();
}

// Opens both sizes of a shape and prints their times and ratio. Each size is opened in turns
// with the other, three rounds, and its median taken: on a shared machine a single opening of
// the smaller one moves the ratio by a whole step.
template <class TBuild>
void OpenPair(TForm1& form, const QString& folder, const char* what, int32_t small,
              int32_t large, TBuild build) {
  constexpr int kRounds = 3;
  std::vector<TOpenTime> rounds[2];
  size_t objects[2];
  const int32_t sizes[2] = {small, large};
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      form.ScrollBox->hide();
      build(sizes[k]);
      objects[k] = form.TopSheet->Objects.size();
      rounds[k].push_back(SaveClearOpen(form, folder + QStringLiteral("/shape.prj")));
      ClearAll(form);
    }
  }
  TOpenTime open[2];
  int warnings = 0;
  for (int k = 0; k < 2; ++k) {
    std::vector<double> wall, cpu;
    for (const TOpenTime& t : rounds[k]) {
      wall.push_back(t.Wall);
      cpu.push_back(t.Cpu);
      warnings += t.Warnings;
    }
    open[k] = {Median(wall), Median(cpu), 0};
  }
  std::printf(
      "%-15s open %6d: %8.1f ms (%zu objects), %6d: %8.1f ms (%zu objects), ratio %5.2f; "
      "processor time %8.1f ms, %8.1f ms, ratio %5.2f; %d warnings in %d openings (load %.1f)\n",
      what, small, open[0].Wall * 1e3, objects[0], large, open[1].Wall * 1e3, objects[1],
      open[1].Wall / open[0].Wall, open[0].Cpu * 1e3, open[1].Cpu * 1e3,
      open[1].Cpu / open[0].Cpu, warnings, 2 * kRounds, LoadAverage());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  PreviousHandler = qInstallMessageHandler(CountingHandler);
  MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses,
                                     RegisterPanelInstrumentClasses, RegisterPanelLinkClasses};
  const QStringList args = QCoreApplication::arguments().mid(1);
  // One step of a chain, in a process of its own.
  if (args.size() >= 3 && (args[0] == QLatin1String("--write") || args[0] == QLatin1String("--open"))) {
    QTemporaryDir dir;
    TForm1& form = StartProgram(dir.path());
    if (args[0] == QLatin1String("--write")) WriteChain(form, args[2], args[1].toInt());
    else OpenChain(form, args[2], args[1].toInt(), args.value(3).toULongLong());
    std::fflush(stdout);
    std::_Exit(0);
  }

  std::vector<int32_t> counts;
  bool chain = args.isEmpty(), macros = args.isEmpty(), panel = args.isEmpty();
  for (const QString& arg : args) {
    if (arg == QLatin1String("chain")) chain = true;
    else if (arg == QLatin1String("macros")) macros = true;
    else if (arg == QLatin1String("panel")) panel = true;
    else counts.push_back(arg.toInt());
  }
  if (!counts.empty()) chain = true;
  if (chain && counts.empty()) counts = {100000, 300000, 1000000};

  QTemporaryDir dir;
  for (const int32_t n : counts) Chain(dir.path(), n);
  if (macros || panel) {
    TForm1& form = StartProgram(dir.path());
    if (macros)
      OpenPair(form, dir.path(), "macros", 1000, 10000,
               [&](int32_t n) { BuildMacros(*form.TopSheet, n); });
    if (panel)
      OpenPair(form, dir.path(), "panel elements", 200, 2000,
               [&](int32_t n) { BuildPanel(form, n); });
  }
  std::fflush(stdout);
  std::_Exit(0);
}
