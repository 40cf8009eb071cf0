// A large project from end to end, through the real main window: a pulse source, a chain of N
// inverters and a 16-bit counter on its end are placed on the sheet in rows of 100 and wired
// with real wire segments (two per link, one where the pins line up); the wires are brought
// into their canonical form, the project is saved with the Save command, the sheet cleared,
// the project opened with Open, and a run of a fixed number of cycles goes through the
// Fast-mode loop. Each phase is printed.
//
//   bench_project [inverter counts...]     default: 1000 10000 100000
//
// The cycle time is the difference of two runs of different lengths, so the start (backup
// save, preparation, panel) drops out; the preparation is timed on its own.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "editor/segment.h"
#include "editor/sheet.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "platform/dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

TPoint End(const TBauteilPin& pin) { return TPoint{pin.X(), pin.Y()}; }

TIOBauteil* Place(TPlatine& sheet, const char* cls, int32_t x, int32_t y) {
  std::unique_ptr<TBauteil> owned = CreateBauteil(QString::fromLatin1(cls));
  if (!owned) {
    std::fprintf(stderr, "class %s is not registered\n", cls);
    std::exit(1);
  }
  auto* c = static_cast<TIOBauteil*>(owned.get());
  c->X = x;
  c->Y = y;
  c->Relayout();
  sheet.AddObject(std::move(owned));
  sheet.AttachPinWires(c);
  return c;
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

double RunCycles(TForm1& form, int64_t cycles) {
  form.FastMode = true;
  form.FastCycleLimit = cycles;
  const Clock::time_point start = Clock::now();
  form.StartSimulation();
  return Seconds(start);
}

void Run(TForm1& form, const QString& folder, int32_t inverters) {
  TPlatine& top = *form.TopSheet;
  // The sheet is out of view while the circuit is built, as it is while a project is read:
  // painting is not what this program measures.
  form.ScrollBox->hide();
  Clock::time_point t = Clock::now();
  Build(top, inverters);
  const double build = Seconds(t);
  const size_t objects = top.Objects.size();

  const QString file = folder + QStringLiteral("/chain.prj");
  t = Clock::now();
  form.SaveToFile(file);
  const double save = Seconds(t);

  t = Clock::now();
  top.SelectAll(true);
  top.DeleteSelection();
  const double clear = Seconds(t);

  t = Clock::now();
  form.LoadFromFile(file);
  const double open = Seconds(t);
  TPlatine& opened = *form.TopSheet;
  if (opened.Objects.size() != objects) {
    std::fprintf(stderr, "opened %zu objects, saved %zu\n", opened.Objects.size(), objects);
    std::exit(1);
  }
  // The wire rebuild of the open on its own, on the circuit as read.
  t = Clock::now();
  opened.RebuildWireLinks();
  const double rebuild = Seconds(t);

  t = Clock::now();
  opened.PrepareSimulation();
  const double prepare = Seconds(t);
  size_t widest = 0;
  for (auto& o : opened.Objects)
    if (auto* io = dynamic_cast<TIOBauteil*>(o.get()))
      for (const TBauteilPin& q : io->Outputs) widest = std::max(widest, q.Joined.size());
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
  const double shortRun = RunCycles(form, 10);
  const double longRun = RunCycles(form, 10 + cycles);
  const double perCycle = (longRun - shortRun) / double(cycles);
  std::printf(
      "%7d inverters %8zu objects: build %8.1f ms, save %7.1f ms, delete all %7.1f ms, "
      "open %8.1f ms (wire rebuild %7.1f ms), prepare %7.1f ms, "
      "%lld cycles in the Fast-mode loop %8.1f ms = %5.2f ns per inverter step "
      "(RunCycle alone %5.2f ns)\n",
      inverters, objects, build * 1e3, save * 1e3, clear * 1e3, open * 1e3, rebuild * 1e3,
      prepare * 1e3, static_cast<long long>(cycles), perCycle * cycles * 1e3,
      perCycle * 1e9 / (inverters + 2), plain * 1e9 / (inverters + 2));
  std::fflush(stdout);
  opened.SelectAll(true);
  opened.DeleteSelection();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int32_t> counts{1000, 10000, 100000};
  if (argc > 1) counts.clear();
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));

  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Settings"));
  TForm1::SplashWaitMs = 0;
  MainWindowHooks = TMainWindowHooks{};
  MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses};
  RegisterPanelClasses();
  InstallSheetElementHooks();
  TMainWindowLink link;
  FrontPanel = &link;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  // Left to the end of the process, as the program leaves its windows.
  auto* form = new TForm1();
  form->ProgramFile = dir.filePath(QStringLiteral("kalvoran40"));
  form->CommandLine.clear();
  // A benchmark answers no question: any box is a failure.
  SetDialogHook([](const TDialogRequest& request) -> TDialogAnswer {
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(request.Text));
    std::_Exit(1);
  });
  form->FormCreate();
  Frontplatte = new TFrontplatte();
  // The first showing reads the settings and sets up the designs.
  form->show();
  QApplication::processEvents();
  for (const int32_t n : counts) Run(*form, dir.path(), n);
  std::fflush(stdout);
  std::_Exit(0);
}
