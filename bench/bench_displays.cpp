// Cost of the display components in the cycle: 1,000 display components of one kind (LEDs,
// lamp, bars, numeric, LED, hexadecimal, text and seven-segment displays, counters, pointer
// meters) fed by a clock that toggles every cycle, so that every element's value changes in
// every cycle (the counter's, which counts falling edges, in every other one), against a ring
// of 1,000 two-input AND gates. The elements exist but their panel is hidden, as during a run
// with the panel closed. Every kind and a mix of six are timed in turns with the gate ring,
// five rounds, and each prints its median and the median of its per-round ratio to the gates,
// so that all see the same load. With them a tenth as many X-Y recorders on a shown panel, as in
// a Fast run, their X swept across the plot and a point added every other cycle. Last the panel
// of the mix is shown and the paint events per element over a batch of cycles are counted.
//
//   bench_displays [component count [cycles [kind]]]     default: 1000 2000, every kind
// A kind (a class name such as TBTLampe) times that kind alone, for a profile; TBTXY times that
// many swept X-Y recorders.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_circuit.h"
#include "components/analog/math_functions.h"
#include "components/analog/register_analog.h"
#include "components/logic/register_logic.h"
#include "components/panel_link/display_components.h"
#include "components/panel_link/meter_component.h"
#include "components/panel_link/plotter_components.h"
#include "core/class_registry.h"
#include "core/component.h"
#include "panel/element.h"
#include "panel_instruments/register_instruments.h"
#include "panel_instruments/xy_recorder.h"

namespace {

// The machine may be shared: the gates are timed just before each kind, five rounds.
constexpr int kRounds = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A clock (an inverter on its own output, run first) and n display components of the given
// kinds in turn, their elements on panel.
struct Displays {
  const char* Name;
  Circuit Run;
  QWidget Panel;
  std::vector<std::unique_ptr<TFP_Element>> Elements;
  std::vector<double> Ns, Ratio;

  explicit Displays(const char* name) : Name(name) {}
  Displays(const char* name, int32_t n, const std::vector<const char*>& kinds) : Name(name) {
    TIOBauteil* clock = Run.Add("TBTInverter");
    clock->Inputs[0].Source = &clock->Outputs[0];
    for (int32_t i = 0; i < n; ++i) {
      const char* kind = kinds[size_t(i) % kinds.size()];
      TIOBauteil* c = Run.Add(kind);
      // The counter counts on its up input; its down and reset inputs stay open (high).
      if (std::strcmp(kind, "TBTCounter") == 0)
        c->Inputs[0].Source = &clock->Outputs[0];
      else
        for (TBauteilPin& pin : c->Inputs) pin.Source = &clock->Outputs[0];
      Elements.push_back(CreateElement(c->FrontClassName()));
      Elements.back()->setParent(&Panel);
      Elements.back()->move((i % 40) * 30, (i / 40) * 30);
      c->SetFrontElement(Elements.back().get());
    }
    Run.Start();
  }
};

// n X-Y recorders on a shown panel, as in a Fast run with the panel open: their X and Y sweep a
// circle (the sine and cosine of a count that grows on every falling clock edge, so that X
// sweeps across the plot and back in about 1,250 cycles) and each adds a point on every falling
// edge, every other cycle, which lands in a column of its own or replaces one.
std::unique_ptr<Displays> SweptXyRecorders(int32_t n) {
  auto set = std::make_unique<Displays>("TBTXY, X sweeping");
  Circuit& run = set->Run;
  TIOBauteil* clock = run.Add("TBTInverter");
  clock->Inputs[0].Source = &clock->Outputs[0];
  auto* step = static_cast<TBTFest*>(run.Add("TBTFest"));
  step->Value = 0.01L;
  TIOBauteil* count = run.Add("TBT_Inkretment");  // up and not reset: those inputs stay open
  count->Inputs[0].Source = &step->Outputs[TBTFest::OutValue];
  count->Inputs[2].Source = &clock->Outputs[0];
  TBauteilPin* swept[2];
  for (int32_t axis = 0; axis < 2; ++axis) {
    auto* f = static_cast<TBTMath*>(run.Add("TBTMath"));
    f->SetMathFunction(axis);  // sin, cos
    f->Inputs[TBTMath::InX].Source = &count->Outputs[0];
    swept[axis] = &f->Outputs[TBTMath::OutY];
  }
  for (int32_t i = 0; i < n; ++i) {
    TIOBauteil* c = run.Add("TBTXY");
    c->Inputs[0].Source = swept[0];
    c->Inputs[1].Source = swept[1];
    c->Inputs[2].Source = &clock->Outputs[0];
    set->Elements.push_back(CreateElement(c->FrontClassName()));
    auto& xy = static_cast<TFPXY&>(*set->Elements.back());
    xy.setParent(&set->Panel);
    xy.move((i % 10) * 330, (i / 10) * 200);
    xy.XRangeLow = xy.YRangeLow = -1.1;
    xy.XRangeHigh = xy.YRangeHigh = 1.1;
    xy.ClearPlot();
    c->SetFrontElement(&xy);
  }
  run.Start();
  set->Panel.resize(3300, 200 * ((n + 9) / 10));
  set->Panel.show();
  QApplication::processEvents();  // every plot painted once: new points are drawn into it
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterLogicClasses();
  RegisterAnalogClasses();
  RegisterDisplayComponentClasses();
  RegisterPlotterComponentClasses();
  RegisterMeterComponentClasses();
  RegisterPanelInstrumentClasses();
  const int32_t n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int64_t cycles = argc > 2 ? std::atoll(argv[2]) : 2000;

  Circuit gates;
  for (int32_t i = 0; i < n; ++i) gates.Add("TBTAnd");
  for (int32_t i = 0; i < n; ++i) {
    gates.RunList[i]->Inputs[0].Source = &gates.RunList[(i + n - 1) % n]->Outputs[0];
    gates.RunList[i]->Inputs[1].Source = &gates.RunList[(i + n - 2) % n]->Outputs[0];
  }
  gates.Start();

  std::vector<std::unique_ptr<Displays>> sets;
  if (argc > 3 && std::strcmp(argv[3], "TBTXY") == 0) {
    sets.push_back(SweptXyRecorders(n));
  } else if (argc > 3) {
    sets.push_back(std::make_unique<Displays>(argv[3], n, std::vector<const char*>{argv[3]}));
  } else {
    const std::vector<const char*> mix = {"TBTLed",      "TBTNumDisplay", "TBTHexDisplay",
                                          "TBT7Segment", "TBTCounter",    "TBTZeiger"};
    sets.push_back(std::make_unique<Displays>("mix of six", n, mix));
    for (const char* kind : {"TBTLed", "TBTDuoLED", "TBTRGB_LED", "TBTLampe", "TBTLedBar",
                             "TBTLeuchtbalken", "TBT7Segment", "TBTNumDisplay",
                             "TBTLEDDisplay", "TBTTextDisplay", "TBTHexDisplay", "TBTCounter",
                             "TBTZeiger"})
      sets.push_back(std::make_unique<Displays>(kind, n, std::vector<const char*>{kind}));
    sets.push_back(SweptXyRecorders(std::max(1, n / 10)));
  }

  std::vector<double> gateNs;
  gates.Run(cycles / 10);  // warm-up
  for (auto& s : sets) s->Run.Run(cycles / 10);
  for (int r = 0; r < kRounds; ++r)
    for (auto& s : sets) {
      gateNs.push_back(NsPerStep(gates, cycles));
      s->Ns.push_back(NsPerStep(s->Run, cycles));
      s->Ratio.push_back(s->Ns.back() / gateNs.back());
      QApplication::processEvents();  // the paints a shown panel asked for, as between ticks
    }
  std::printf("%d components, %lld cycles, median of %d rounds, panel hidden\n", n,
              static_cast<long long>(cycles), kRounds);
  std::printf("  %-16s %8.2f ns per component step\n", "AND gate ring", Median(gateNs));
  for (auto& s : sets)
    std::printf("  %-16s %8.2f ns  (%.2f x an AND gate)\n", s->Name, Median(s->Ns),
                Median(s->Ratio));

  // Visible: many cycles between two passes of the event loop fold into one repaint each.
  Displays& displays = *sets.front();
  displays.Panel.resize(1200, 800);
  displays.Panel.show();
  QApplication::processEvents();
  int paints = 0;
  struct Counter : QObject {
    int* Paints;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*Paints;
      return false;
    }
  } counter;
  counter.Paints = &paints;
  for (auto& e : displays.Elements) e->installEventFilter(&counter);
  const int ticks = 5;
  for (int t = 0; t < ticks; ++t) {
    displays.Run.Run(50);
    QApplication::processEvents();
  }
  std::printf("panel shown: %d paint events for %d elements over %d display ticks "
              "(%.2f per element per tick)\n",
              paints, n, ticks, double(paints) / n / ticks);
  return 0;
}
