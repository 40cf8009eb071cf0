// Cycle cost of the front-panel input components: 1,000 of them, each linked to its element
// (switches, push buttons, sliders, knobs, HEX selectors, joysticks, thumbwheels, keyboards,
// lists), stepped as the sheet's cycle steps them, against 1,000 two-input AND gates. The
// input components poll their elements every cycle; the goal is at most twice the gates' cost.
//
//   bench_panel_inputs [cycles]     default: 20000
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "components/logic/register_logic.h"
#include "components/panel_link/register_panel_link.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "panel/element.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Circuit {
  std::vector<std::unique_ptr<TBauteil>> Owned;
  std::vector<std::unique_ptr<TFP_Element>> Elements;
  std::vector<TIOBauteil*> RunList;

  TIOBauteil* Add(const char* cls) {
    std::unique_ptr<TBauteil> object = CreateBauteil(QString::fromLatin1(cls));
    if (!object) {
      std::fprintf(stderr, "class %s is not registered\n", cls);
      std::exit(1);
    }
    auto* c = static_cast<TIOBauteil*>(object.get());
    if (!c->FrontClassName.isEmpty()) {
      Elements.push_back(CreateElement(c->FrontClassName));
      c->SetFrontElement(Elements.back().get());
    }
    Owned.push_back(std::move(object));
    RunList.push_back(c);
    return c;
  }

  void Start() {
    for (TIOBauteil* c : RunList) c->PrepareRun();
    for (TIOBauteil* c : RunList) c->SimStart();
  }
};

double NsPerStep(const Circuit& c, int64_t cycles) {
  TIOBauteil* const* list = c.RunList.data();
  const size_t n = c.RunList.size();
  const auto start = Clock::now();
  for (int64_t k = 0; k < cycles; ++k)
    for (size_t i = 0; i < n; ++i) list[i]->Step();
  const std::chrono::duration<double, std::nano> took = Clock::now() - start;
  return took.count() / double(cycles) / double(n);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int64_t cycles = argc > 1 ? std::atoll(argv[1]) : 20000;
  RegisterLogicClasses();
  RegisterPanelLinkClasses();

  static const char* const kInputs[] = {"TBTSchalter",       "TBTTaster",       "TBTSlider",
                                        "TBTDSlider",        "TBTPoti",         "TBTDPoti",
                                        "TBTHexInput",       "TBTJoyst",        "TBTRaendel",
                                        "TBTAnalogSchalter", "TBTAuswahlliste", "TBTTastatur"};
  Circuit inputs;
  for (int i = 0; i < 1000; ++i) inputs.Add(kInputs[i % std::size(kInputs)]);
  Circuit gates;
  for (int i = 0; i < 1000; ++i) gates.Add("TBTAnd");
  for (int i = 0; i < 1000; ++i) {
    gates.RunList[i]->Inputs[0].Source = &gates.RunList[(i + 999) % 1000]->Outputs[0];
    gates.RunList[i]->Inputs[1].Source = &gates.RunList[(i + 998) % 1000]->Outputs[0];
  }
  inputs.Start();
  gates.Start();
  NsPerStep(inputs, cycles / 10);  // warm up
  NsPerStep(gates, cycles / 10);
  const double in = NsPerStep(inputs, cycles);
  const double g = NsPerStep(gates, cycles);
  std::printf("1000 input components with elements: %.2f ns per component step\n", in);
  std::printf("1000 AND gates:                      %.2f ns per component step\n", g);
  std::printf("ratio: %.2f (goal: at most 2)\n", in / g);
  return 0;
}
