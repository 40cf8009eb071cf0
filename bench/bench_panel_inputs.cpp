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

#include "bench/bench_circuit.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/register_panel_link.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "panel/element.h"

namespace {

// Creates the element a panel component names, as the sheet does when the component is placed.
void AttachElements(const Circuit& c, std::vector<std::unique_ptr<TFP_Element>>& elements) {
  for (TIOBauteil* component : c.RunList) {
    if (component->FrontClassName().isEmpty()) continue;
    elements.push_back(CreateElement(component->FrontClassName()));
    component->SetFrontElement(elements.back().get());
  }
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
  std::vector<std::unique_ptr<TFP_Element>> elements;
  AttachElements(inputs, elements);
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
