// Formula component speed: one component with 16 connected inputs, stepped a million times
// (or the count given as the first argument); prints nanoseconds per step with steady inputs
// (nothing to evaluate), with one input and with all inputs changing every step, and for a
// formula that must be evaluated from its substituted text.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "components/analog/formula_component.h"
#include "core/class_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFormula =
    "E0+E1*E2-E3/E4+E5^2-SIN(E6)+E7*E8-E9+ABS(E10)+E11*E12/E13-E14+LN(ABS(E15)+1)";

double Run(const char* formula, int changing, long steps, Extended& sink) {
  auto c = NewObject<TBTFormel>();
  c->SetInputCount(16);
  c->Formula = QString::fromLatin1(formula);
  std::array<TBauteilPin, 16> drivers;
  for (int i = 0; i < 16; ++i) {
    drivers[i].Value = 1.25L + i;
    c->Inputs[i].Source = &drivers[i];
  }
  c->SimStart();
  c->Step();
  const auto start = Clock::now();
  for (long s = 0; s < steps; ++s) {
    for (int i = 0; i < changing; ++i) drivers[i].Value += 0.001L;
    c->Step();
  }
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  sink += c->Outputs[0].Value;
  return ns / static_cast<double>(steps);
}

}  // namespace

int main(int argc, char** argv) {
  const long steps = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  Extended sink = 0;
  std::printf("formula: %s\n", kFormula);
  std::printf("steady inputs:          %8.1f ns/step\n", Run(kFormula, 0, steps, sink));
  std::printf("one input changing:     %8.1f ns/step\n", Run(kFormula, 1, steps, sink));
  std::printf("all 16 inputs changing: %8.1f ns/step\n", Run(kFormula, 16, steps, sink));
  const char* textual = "2E0+E1*E2-E3/E4+E5^2";
  std::printf("%s (substituted text), one input changing: %8.1f ns/step\n", textual,
              Run(textual, 1, steps / 10, sink));
  std::printf("(checksum %g)\n", static_cast<double>(sink));
  return 0;
}
