// Cycle speed of the digital components: circuits of 10, 1,000 and 100,000 components built in
// code (pins connected through their Source pointers, no sheet), stepped the way the sheet's
// cycle walks its run list: one virtual Step per component, in list order. Beside each, a
// hand-written loop doing the same arithmetic on plain arrays, so the cost of the component
// model shows as a ratio.
//
//   bench_cycle [component counts...]     default: 10 1000 100000
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/libraries.h"
#include "bench/bench_circuit.h"
#include "components/logic/counters.h"
#include "components/logic/shift_registers.h"
#include "core/class_registry.h"
#include "core/component.h"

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  RegisterAllLibraries();
  std::vector<int32_t> sizes;
  for (int k = 1; k < argc; ++k) sizes.push_back(std::max(3, std::atoi(argv[k])));
  if (sizes.empty()) sizes = {10, 1000, 100000};

  std::printf("%-22s %8s %10s %14s %10s %10s %7s\n", "circuit", "parts", "cycles", "cycles/s",
              "ns/step", "hand ns", "ratio");
  for (int32_t n : sizes) {
    Measure("inverter ring", n, InverterRing, [](int32_t m, int64_t cycles) {
      std::vector<Extended> v(m, 0.0L);
      const double t = TimeHand(cycles, [&](int64_t k) { HandInverterRing(v, k); });
      Sink = v[0];
      return t;
    });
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
      Sink = counters[0].Out[1];
      return t;
    });
    Measure("8-bit shift ring", n, ShiftRing, [](int32_t, int64_t) { return 0.0; });
  }
  return 0;
}
