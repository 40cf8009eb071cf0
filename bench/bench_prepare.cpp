// Run preparation and cycle speed: builds chains of inverters of 10, 1,000 and 100,000
// components (or the counts given as arguments) in rows of 100, each output wired to the
// next input, one macro with a pass-through per row on the way; prepares each circuit, runs
// 1,000 cycles and prints the times.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_sheet.h"
#include "core/class_registry.h"
#include "editor/macro.h"
#include "editor/segment.h"
#include "editor/sheet.h"

namespace {

class TBenchInverter : public TIOBauteil {
 public:
  void Step() override { SetDigitalOutput(0, !GetDigitalInput(0)); }
};

TBenchInverter* PlaceInverter(TPlatine& sheet, int32_t x, int32_t y) {
  auto owned = NewObject<TBenchInverter>();
  owned->SetInputCount(1);
  owned->SetOutputCount(1);
  return Place(sheet, std::move(owned), x, y);
}

// A macro whose two macro pins are wired together inside.
TMakro* PlacePassThrough(TPlatine& sheet, int32_t x, int32_t y) {
  auto owned = NewObject<TMakro>();
  TMakro* macro = owned.get();
  macro->SetSheet(sheet.CreateSubSheet(macro));
  TPlatine& inner = *macro->Sheet();
  TBTPin* pins[2];
  for (int32_t k = 0; k < 2; ++k) {
    auto pin = NewObject<TBTPin>();
    pin->SetNumber(k + 1);
    pins[k] = Place(inner, std::move(pin), 200, 400 * (k + 1));
  }
  inner.AddSegment(End(pins[0]->Inputs[0]), End(pins[1]->Inputs[0]));
  macro->SetPinCount(2);
  return Place(sheet, std::move(owned), x, y);
}

void Run(int32_t components) {
  const Clock::time_point built = Clock::now();
  // Left to the end of the process: the sheet's teardown deletes object by object and is
  // not what this program measures.
  TPlatine& top = *new TPlatine;
  const TBauteilPin* previous = nullptr;
  int32_t count = 0;
  for (int32_t row = 0; count < components; ++row) {
    const int32_t y = row * 300;
    previous = nullptr;
    for (int32_t col = 0; col < 100 && count < components; ++col, ++count) {
      const int32_t x = 100 + col * 400;
      if (col == 50) {
        // The row's chain passes through a macro here.
        TMakro* m = PlacePassThrough(top, x, y);
        if (previous) top.AddSegment(End(*previous), End(m->Inputs[0]));
        previous = &m->Outputs[0];
        continue;
      }
      TBenchInverter* c = PlaceInverter(top, x, y);
      if (previous) {
        const TPoint a = End(*previous);
        const TPoint b = End(c->Inputs[0]);
        const TPoint corner{b.X, a.Y};
        top.AddSegment(a, corner);
        if (!(corner == b)) top.AddSegment(corner, b);
      }
      previous = &c->Outputs[0];
    }
  }
  const double buildTime = Seconds(built);

  const Clock::time_point prepared = Clock::now();
  top.PrepareSimulation();
  const double prepareTime = Seconds(prepared);
  int32_t nets = 0;
  for (auto& o : top.Objects)
    if (auto* s = dynamic_cast<TSegment*>(o.get())) nets = std::max(nets, s->Net);

  constexpr int32_t cycles = 1000;
  const Clock::time_point ran = Clock::now();
  for (int32_t i = 0; i < cycles; ++i) top.RunCycle();
  const double runTime = Seconds(ran);
  std::printf("%7d components %8zu objects %7d nets: built %8.1f ms, prepared %8.1f ms, "
              "%d cycles %8.1f ms = %6.2f ns per component step\n",
              components, top.Objects.size(), nets, buildTime * 1e3, prepareTime * 1e3, cycles,
              runTime * 1e3, runTime * 1e9 / (double(cycles) * components));
  std::fflush(stdout);
  top.EndRun();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int32_t> counts{10, 1000, 100000};
  if (argc > 1) counts.clear();
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  for (const int32_t n : counts) Run(n);
  return 0;
}
