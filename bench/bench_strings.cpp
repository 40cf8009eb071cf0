// Cycle speed of the text components with steady inputs: a chain of 1,000 of them (upper case,
// trim, replace, copy, join, length, compare...), each fed by the one before it, stepped the
// way the sheet's cycle walks its run list. Prints the time per cycle and the heap allocations
// per cycle once the chain has settled; the goal is none.
//
//   bench_strings [component count] [cycles]     default: 1000 20000
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <iterator>
#include <vector>

#include "bench/allocation_count.h"
#include "bench/bench_circuit.h"
#include "components/text/register_text.h"
#include "core/class_registry.h"
#include "core/component.h"

namespace {

// Each link turns the text of the link before it; the texts stay short and steady.
const char* const kLinks[] = {"TBTStrUpper", "TBTStrReplace", "TBTStrTrim", "TBTStrPlus",
                              "TBTStrCopy",  "TBTStrMux",     "TBTStrHold", "TBTStrParts"};

Circuit Chain(int32_t n, TBauteilPin& source, TBauteilPin& number, TBauteilPin& one) {
  Circuit c;
  TBauteilPin* previous = &source;
  for (int32_t i = 0; i < n; ++i) {
    const char* cls = kLinks[i % std::size(kLinks)];
    TIOBauteil* link = c.Add(cls);
    // Counts read 3, logic inputs high; the multiplexer passes its last channel on.
    for (TBauteilPin& in : link->Inputs) in.Source = &number;
    const bool mux = link->InputCount > 5;
    link->Inputs[mux ? link->InputCount - 1 : 0].Source = previous;
    // The copy keeps the first three characters, so the text neither grows nor dies out.
    if (std::strcmp(cls, "TBTStrCopy") == 0) link->Inputs[1].Source = &one;
    // The side outputs of the length and compare components hang off the chain.
    if (i % 50 == 0) {
      TIOBauteil* length = c.Add("TBTStrLength");
      length->Inputs[0].Source = previous;
      TIOBauteil* compare = c.Add("TBTStrCompare");
      compare->Inputs[0].Source = previous;
      compare->Inputs[1].Source = &source;
    }
    previous = &link->Outputs[link->OutputCount - 1];
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int64_t cycles = argc > 2 ? std::atoll(argv[2]) : 20000;
  RegisterTextClasses();

  TBauteilPin source;
  source.SetName(QStringLiteral("$A0"));
  source.SetText(QStringLiteral("  Hello;World \xE4 "));
  TBauteilPin number;
  number.Value = 3;
  TBauteilPin one;
  one.Value = 1;

  Circuit c = Chain(n, source, number, one);
  for (TIOBauteil* component : c.RunList) component->SimStart();
  c.Run(10);  // settle

  const int64_t before = Allocations.load();
  const auto start = Clock::now();
  c.Run(cycles);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const int64_t allocated = Allocations.load() - before;

  std::printf("%zu text components, %lld cycles: %.1f ns per cycle (%.2f ns per component), "
              "%.3f allocations per cycle\n",
              c.RunList.size(), static_cast<long long>(cycles), seconds * 1e9 / double(cycles),
              seconds * 1e9 / double(cycles) / double(c.RunList.size()),
              double(allocated) / double(cycles));

  // One change at the head must still run down the whole chain.
  const TIOBauteil* tail = c.RunList.back();
  const TBauteilPin& end = tail->Outputs[tail->OutputCount - 1];
  std::printf("the chain ends in \"%s\"", qPrintable(end.Text()));
  source.SetText(QStringLiteral("  changed;text "));
  c.Run(1);
  std::printf(", after a change at its head in \"%s\"\n", qPrintable(end.Text()));
  return 0;
}
