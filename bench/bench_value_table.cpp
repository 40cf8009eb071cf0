// Cost of logging into the value table: a table component with four channels on a shown table
// element, its "|Add" input toggled by a one-inverter clock, so that every second cycle appends
// a row, until the table is full (30,000 rows with the header). Events are processed every
// 1,000 cycles, as a running program would paint. Reported: nanoseconds per appended row (its
// two cycles and the display's work included), the allocations in the cycle that adds a row
// (none: the cycle keeps the values in reserved room) and those the row costs outside the
// cycle (its cell texts and the view); then the allocations of cycles that append nothing, with
// the table full, with the clock held and with the reset input held low, which must be none.
//
//   bench_value_table [runs]     default: 3
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/allocation_count.h"
#include "bench/bench_circuit.h"
#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/plotter_components.h"
#include "components/panel_link/register_panel_link.h"
#include "panel_instruments/register_instruments.h"

namespace {

// Allocations made by `cycles` cycles of the circuit.
int64_t AllocationsOf(const Circuit& c, int64_t cycles) {
  const int64_t before = Allocations.load();
  c.Run(cycles);
  return Allocations.load() - before;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterLogicClasses();
  RegisterAnalogClasses();
  RegisterPanelInstrumentClasses();
  RegisterPanelLinkClasses();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  constexpr int32_t kChannels = 4;

  for (int run = 0; run < runs; ++run) {
    Circuit c;
    TIOBauteil* clock = c.Add("TBTInverter");
    clock->Inputs[0].Source = &clock->Outputs[0];
    TIOBauteil* hold = c.Add("TBTVcc");
    TIOBauteil* value = c.Add("TBTFest");
    auto* table = static_cast<TBTTabelle*>(c.Add("TBTTabelle"));
    table->SetInputCount(kChannels + 2);
    std::unique_ptr<TFP_Element> element = CreateElement(table->FrontClassName());
    auto& e = static_cast<TTabelle&>(*element);
    e.SetKanal(kChannels);
    e.resize(480, 320);
    e.show();
    table->SetFrontElement(element.get());
    for (int32_t i = 0; i < kChannels; ++i) table->Inputs[i].Source = &value->Outputs[0];
    table->Inputs[kChannels].Source = &clock->Outputs[0];
    table->Inputs[kChannels + 1].Source = &hold->Outputs[0];
    c.Start();
    QApplication::processEvents();

    const int64_t allocationsBefore = Allocations.load();
    const auto start = Clock::now();
    int64_t cycles = 0;
    int64_t inCycles = 0;
    while (e.Grid.RowCount() < kTableMaxRows) {
      inCycles += AllocationsOf(c, 1000);
      cycles += 1000;
      QApplication::processEvents();
    }
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    const int64_t rows = e.Grid.RowCount() - 1;
    const int64_t outside = Allocations.load() - allocationsBefore - inCycles;

    // Full: further edges append nothing. Then no edges at all, then the reset held low.
    const int64_t full = AllocationsOf(c, 100000);
    table->Inputs[kChannels].Source = &hold->Outputs[0];
    c.Run(2);
    const int64_t steady = AllocationsOf(c, 100000);
    table->Inputs[kChannels + 1].Source = nullptr;  // an open input reads high: held low by
    table->Inputs[kChannels + 1].Inverted = true;   // inverting it
    c.Run(2);
    const int64_t reset = AllocationsOf(c, 100000);

    std::printf(
        "run %d: %lld rows in %lld cycles, %.0f ns per row, %.1f allocations per row-adding "
        "cycle, %.1f per row outside the cycle\n",
        run + 1, static_cast<long long>(rows), static_cast<long long>(cycles),
        took.count() / double(rows), double(inCycles) / double(rows),
        double(outside) / double(rows));
    std::printf("       allocations in 100,000 cycles: full %lld, no edge %lld, reset low %lld\n",
                static_cast<long long>(full), static_cast<long long>(steady),
                static_cast<long long>(reset));
  }
  return 0;
}
