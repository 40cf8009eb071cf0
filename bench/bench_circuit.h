#pragma once
// The circuits the benchmarks build without a sheet: components created by class name and
// stepped in list order, as the sheet's cycle steps its run list.
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/class_registry.h"
#include "core/component.h"

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A component of a registered class; the benchmark ends when the class is not registered.
inline std::unique_ptr<TIOBauteil> NewComponent(const char* cls) {
  std::unique_ptr<TBauteil> object = CreateBauteil(QString::fromLatin1(cls));
  if (!object) {
    std::fprintf(stderr, "class %s is not registered\n", cls);
    std::exit(1);
  }
  return std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(object.release()));
}

struct Circuit {
  std::vector<std::unique_ptr<TBauteil>> Owned;
  std::vector<TIOBauteil*> RunList;

  TIOBauteil* Add(const char* cls) {
    std::unique_ptr<TIOBauteil> object = NewComponent(cls);
    TIOBauteil* c = object.get();
    Owned.push_back(std::move(object));
    RunList.push_back(c);
    return c;
  }

  // As a run's preparation: every PrepareRun, the pins laid out in step order, every SimStart.
  void Start() {
    for (TIOBauteil* c : RunList) c->PrepareRun();
    LayOutPinsInStepOrder(RunList);
    for (TIOBauteil* c : RunList) c->SimStart();
  }

  // The sheet's cycle: every component's Step, in list order.
  void Run(int64_t cycles) const {
    for (int64_t k = 0; k < cycles; ++k) StepInOrder(RunList);
  }
};

// Nanoseconds per component step over the given cycles.
inline double NsPerStep(const Circuit& c, int64_t cycles) {
  const auto start = Clock::now();
  c.Run(cycles);
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  return took.count() / double(cycles) / double(c.RunList.size());
}
