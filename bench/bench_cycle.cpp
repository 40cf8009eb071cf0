// Cycle speed of the digital components: circuits of 10, 1,000 and 100,000 components built in
// code (pins connected through their Source pointers, no sheet), stepped the way the sheet's
// cycle walks its run list: one virtual Step per component, in list order, their pins laid out
// in that order as a run's preparation lays them. Beside each, a hand-written loop doing the
// same arithmetic on plain arrays, so the cost of the component model shows as a ratio.
//
// Last for each count, the inverter ring as a user runs it: placed and wired on the sheet of
// the real main window and run through its Fast-mode loop, which processes pending events
// every 17th cycle. Its time per cycle is the difference of two runs of different lengths, so
// the start drops out.
//
//   bench_cycle [component counts...]     default: 10 1000 100000
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/libraries.h"
#include "bench/bench_circuit.h"
#include "bench/bench_main_window.h"
#include "bench/bench_sheet.h"
#include "components/logic/counters.h"
#include "components/logic/shift_registers.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "core/property_dialog.h"
#include "editor/main_window.h"
#include "panel/element.h"
#include "panel/front_panel.h"
#include "panel/main_window_link.h"
#include "platform/dialogs.h"

namespace {

// A ring of inverters: each reads the one before it, the first reads the last.
Circuit InverterRing(int32_t n) {
  Circuit c;
  for (int32_t i = 0; i < n; ++i) c.Add("TBTInverter");
  for (int32_t i = 0; i < n; ++i)
    c.RunList[i]->Inputs[0].Source = &c.RunList[(i + n - 1) % n]->Outputs[0];
  return c;
}

// A chain of 2-input exclusive ORs, each fed by the two components before it.
Circuit ExorChain(int32_t n) {
  Circuit c;
  for (int32_t i = 0; i < n; ++i) c.Add("TBTExor");
  for (int32_t i = 0; i < n; ++i) {
    c.RunList[i]->Inputs[0].Source = &c.RunList[(i + n - 1) % n]->Outputs[0];
    c.RunList[i]->Inputs[1].Source = &c.RunList[(i + n - 2) % n]->Outputs[0];
  }
  return c;
}

// A clock (an inverter fed by its own output toggles every cycle) and n - 1 4-bit counters on
// it, every other input open (count up, enabled).
Circuit CounterBank(int32_t n) {
  Circuit c;
  TIOBauteil* clock = c.Add("TBTInverter");
  clock->Inputs[0].Source = &clock->Outputs[0];
  for (int32_t i = 1; i < n; ++i)
    c.Add("TBTCNT4")->Inputs[TBTCounter::InCK].Source = &clock->Outputs[0];
  return c;
}

// A clock and a ring of n - 1 8-bit shift registers, each shifting in the first output of the
// one before it.
Circuit ShiftRing(int32_t n) {
  Circuit c;
  TIOBauteil* clock = c.Add("TBTInverter");
  clock->Inputs[0].Source = &clock->Outputs[0];
  const int32_t m = n - 1;
  for (int32_t i = 0; i < m; ++i) c.Add("TBTSREG8");
  for (int32_t i = 0; i < m; ++i) {
    TIOBauteil* r = c.RunList[1 + i];
    TBauteilPin* previous = &c.RunList[1 + (i + m - 1) % m]->Outputs[0];
    r->Inputs[TBTShiftRegister::InCK].Source = &clock->Outputs[0];
    r->Inputs[TBTShiftRegister::InDL].Source = previous;
    r->Inputs[TBTShiftRegister::InDR].Source = previous;
  }
  return c;
}

// ---- the same arithmetic on plain arrays ----

void HandInverterRing(std::vector<Extended>& v, int64_t cycles) {
  const size_t n = v.size();
  for (int64_t k = 0; k < cycles; ++k)
    for (size_t i = 0; i < n; ++i) v[i] = v[i == 0 ? n - 1 : i - 1] >= 2.5L ? 0.0L : 5.0L;
}

void HandExorChain(std::vector<Extended>& v, int64_t cycles) {
  const size_t n = v.size();
  for (int64_t k = 0; k < cycles; ++k)
    for (size_t i = 0; i < n; ++i) {
      const bool a = v[(i + n - 1) % n] >= 2.5L;
      const bool b = v[(i + n - 2) % n] >= 2.5L;
      v[i] = a != b ? 5.0L : 0.0L;
    }
}

struct HandCounter {
  int32_t Count = 0;
  bool LastClock = false;
  Extended Out[5] = {};
};

void HandCounterBank(std::vector<HandCounter>& counters, Extended& clock, int64_t cycles) {
  for (int64_t k = 0; k < cycles; ++k) {
    clock = clock >= 2.5L ? 0.0L : 5.0L;
    const bool c = clock >= 2.5L;
    for (HandCounter& h : counters) {
      if (!c && h.LastClock) h.Count = (h.Count + 1) & 15;
      h.LastClock = c;
      h.Out[0] = h.Count == 15 ? 5.0L : 0.0L;
      for (int32_t b = 0; b < 4; ++b) h.Out[4 - b] = (h.Count >> b) & 1 ? 5.0L : 0.0L;
    }
  }
}

// Enough cycles for about 30 million component steps, at least 20.
int64_t CyclesFor(int32_t n) { return std::max<int64_t>(20, 30'000'000 / n); }

void Report(const char* name, int32_t n, int64_t cycles, double seconds, double handSeconds) {
  const double steps = static_cast<double>(cycles) * n;
  std::printf("%-22s %8d %10lld %14.0f %10.2f", name, n, static_cast<long long>(cycles),
              cycles / seconds, seconds * 1e9 / steps);
  if (handSeconds > 0)
    std::printf(" %10.2f %7.2f", handSeconds * 1e9 / steps, seconds / handSeconds);
  std::printf("\n");
}

template <class Build, class Hand>
void Measure(const char* name, int32_t n, Build build, Hand hand) {
  Circuit c = build(n);
  c.Start();
  const int64_t cycles = CyclesFor(n);
  c.Run(cycles / 10 + 1);  // warm the caches
  auto t0 = Clock::now();
  c.Run(cycles);
  const double seconds = Seconds(t0);
  const double handSeconds = hand(n, cycles);
  Report(name, static_cast<int32_t>(c.RunList.size()), cycles, seconds, handSeconds);
}

// Keeps the results of the hand-written loops alive.
volatile Extended Sink = 0;

// Times a hand-written loop after a warm-up run; loop(cycles) runs it.
template <class Loop>
double TimeHand(int64_t cycles, Loop loop) {
  loop(cycles / 10 + 1);
  const auto t0 = Clock::now();
  loop(cycles);
  return Seconds(t0);
}

double HandRing(int32_t n, int64_t cycles) {
  std::vector<Extended> v(n, 0.0L);
  const double t = TimeHand(cycles, [&](int64_t k) { HandInverterRing(v, k); });
  Sink = v[0];
  return t;
}

// ---- the ring on the main window's sheet ----

constexpr int32_t RowLength = 100;

void Wire(TPlatine& sheet, const std::vector<TPoint>& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (!(path[i - 1] == path[i])) sheet.AddSegment(path[i - 1], path[i]);
}

// n inverters in rows, each wired to the next: along a row straight, from a row's end down
// and back to the next row's start through the channel below the row, and from the last
// one back to the first through a channel below every row, left of every other wire.
void PlaceRing(TPlatine& sheet, int32_t n) {
  std::vector<TIOBauteil*> ring;
  for (int32_t i = 0; i < n; ++i)
    ring.push_back(Place(sheet, "TBTInverter", 600 + (i % RowLength) * 400,
                         100 + (i / RowLength) * 300));
  for (int32_t i = 0; i < n; ++i) {
    const TPoint a = End(ring[size_t(i)]->Outputs[0]);
    const TPoint b = End(ring[size_t((i + 1) % n)]->Inputs[0]);
    if (i + 1 == n) {
      const int32_t below = 100 + (n - 1) / RowLength * 300 + 200;
      Wire(sheet, {a, {a.X + 40, a.Y}, {a.X + 40, below}, {b.X - 60, below}, {b.X - 60, b.Y}, b});
    } else if (b.X > a.X) {
      Wire(sheet, {a, b});
    } else {
      Wire(sheet, {a, {a.X + 20, a.Y}, {a.X + 20, a.Y + 150}, {b.X - 20, a.Y + 150},
                   {b.X - 20, b.Y}, b});
    }
  }
  sheet.SelectAll(false);
}

void MeasureFastLoop(TForm1& form, int32_t n) {
  TPlatine& sheet = *form.TopSheet;
  PlaceRing(sheet, n);
  const int64_t cycles = CyclesFor(n);
  FastRun(form, cycles / 10 + 1);  // warm the caches
  const double shortRun = FastRun(form, 17);
  const double longRun = FastRun(form, 17 + cycles);
  Report("inverter ring, Fast", n, cycles, longRun - shortRun, HandRing(n, cycles));
  sheet.SelectAll(true);
  sheet.DeleteSelection();
}


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterAllLibraries();
  std::vector<int32_t> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::max(1, std::atoi(argv[k])));
  if (sizes.empty()) sizes = {10, 1000, 100000};
  QTemporaryDir folder;
  TForm1& form = StartProgram(folder.path());

  std::printf("%-22s %8s %10s %14s %10s %10s %7s\n", "circuit", "parts", "cycles", "cycles/s",
              "ns/step", "hand ns", "ratio");
  for (int32_t n : sizes) {
    Measure("inverter ring", n, InverterRing, HandRing);
    Measure("exor chain", n, ExorChain, [](int32_t m, int64_t cycles) {
      std::vector<Extended> v(m, 0.0L);
      v[0] = 5.0L;
      const double t = TimeHand(cycles, [&](int64_t k) { HandExorChain(v, k); });
      Sink = v[0];
      return t;
    });
    Measure("4-bit counter bank", n, CounterBank, [](int32_t m, int64_t cycles) {
      std::vector<HandCounter> counters(m - 1);
      Extended clock = 0;
      const double t =
          TimeHand(cycles, [&](int64_t k) { HandCounterBank(counters, clock, k); });
      Sink = counters.empty() ? clock : counters[0].Out[1];
      return t;
    });
    Measure("8-bit shift ring", n, ShiftRing, [](int32_t, int64_t) { return 0.0; });
    MeasureFastLoop(form, n);
    std::fflush(stdout);
  }
  std::_Exit(0);
}
