// A large project from end to end, through the real main window: a pulse source, a chain of N
// inverters and a 16-bit counter on its end are placed on the sheet in rows of 100 and wired
// with real wire segments (two per link, one where the pins line up); the wires are brought
// into their canonical form, the project is saved with the Save command, the sheet cleared,
// the project opened with Open, and a run of a fixed number of cycles goes through the
// Fast-mode loop. Each phase is printed.
//
// Two more shapes time the opening alone, each at two sizes with the ratio of the two: macros
// of eight macro pins each (1,000 and 10,000, each one's first output wired to the next one's
// first input along its row), and front-panel elements with their components (200 and 2,000:
// switches, each wired to a LED). Opening is linear when the larger takes about ten times as
// long as the smaller; the processor time of each opening is printed beside its time, as the
// steadier figure on a shared machine. Each figure is the median of three openings.
//
//   bench_project [chain] [inverter counts...] [macros] [panel]
//       default: the chains of 1000 10000 100000 inverters, the macros and the panel
//
// The cycle time is the difference of two runs of different lengths, so the start (backup
// save, preparation, panel) drops out; the preparation is timed on its own.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <vector>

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
};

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

// ---- the opening shapes ----

// Saves the top sheet, clears it, and opens the file again; the seconds the opening took.
TOpenTime SaveClearOpen(TForm1& form, const QString& file) {
  TPlatine& top = *form.TopSheet;
  top.SelectAll(false);
  const size_t objects = top.Objects.size();
  form.SaveToFile(file);
  top.SelectAll(true);
  top.DeleteSelection();
  const Clock::time_point t = Clock::now();
  const double cpu = CpuSeconds();
  form.LoadFromFile(file);
  const TOpenTime open{Seconds(t), CpuSeconds() - cpu};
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
  for (int k = 0; k < 2; ++k) {
    auto median = [&](double TOpenTime::*field) {
      std::vector<double> v;
      for (const TOpenTime& t : rounds[k]) v.push_back(t.*field);
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    open[k] = {median(&TOpenTime::Wall), median(&TOpenTime::Cpu)};
  }
  std::printf(
      "%-15s open %6d: %8.1f ms (%zu objects), %6d: %8.1f ms (%zu objects), ratio %5.2f; "
      "processor time %8.1f ms, %8.1f ms, ratio %5.2f\n",
      what, small, open[0].Wall * 1e3, objects[0], large, open[1].Wall * 1e3, objects[1],
      open[1].Wall / open[0].Wall, open[0].Cpu * 1e3, open[1].Cpu * 1e3,
      open[1].Cpu / open[0].Cpu);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int32_t> counts;
  bool chain = argc == 1, macros = argc == 1, panel = argc == 1;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "chain") chain = true;
    else if (arg == "macros") macros = true;
    else if (arg == "panel") panel = true;
    else counts.push_back(std::atoi(argv[i]));
  }
  if (!counts.empty()) chain = true;
  if (chain && counts.empty()) counts = {1000, 10000, 100000};

  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Settings"));
  TForm1::SplashWaitMs = 0;
  MainWindowHooks = TMainWindowHooks{};
  MainWindowHooks.RegisterClasses = {RegisterLogicClasses, RegisterAnalogClasses,
                                     RegisterPanelInstrumentClasses, RegisterPanelLinkClasses};
  RegisterPanelClasses();
  InstallSheetElementHooks();
  TMainWindowLink link;
  FrontPanel = &link;
  if (!Default_Dlg) Default_Dlg = new TDefault_Dlg();
  // Left to the end of the process, as the program leaves its windows.
  auto* form = new TForm1();
  form->ProgramFile = dir.filePath(QStringLiteral("kalvoran40"));
  form->CommandLine.clear();
  // The circuit cleared before an open is not kept: the save question is answered No. Any
  // other box is a failure.
  SetDialogHook([](const TDialogRequest& request) -> TDialogAnswer {
    if (request.Kind == TDialogKind::Message && request.Buttons == TMsgButtons::YesNoCancel)
      return {.Result = IDNO};
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(request.Text));
    std::_Exit(1);
  });
  form->FormCreate();
  Frontplatte = new TFrontplatte();
  // The first showing reads the settings and sets up the designs.
  form->show();
  QApplication::processEvents();
  for (const int32_t n : counts) Run(*form, dir.path(), n);
  if (macros)
    OpenPair(*form, dir.path(), "macros", 1000, 10000,
             [&](int32_t n) { BuildMacros(*form->TopSheet, n); });
  if (panel)
    OpenPair(*form, dir.path(), "panel elements", 200, 2000,
             [&](int32_t n) { BuildPanel(*form, n); });
  std::fflush(stdout);
  std::_Exit(0);
}
