#pragma once
// A component bench whose component is linked to a new element of the class it names, as the
// main window links them when the component is placed.
#include <memory>

#include "../../support/component_bench.h"
#include "../../support/qt_app.h"
#include "components/panel_link/register_panel_link.h"
#include "panel/element.h"
#include "panel_instruments/register_instruments.h"

struct TLinkedBench {
  explicit TLinkedBench(const char* className) : Bench(Registered(className)) {
    Element = CreateElement(Bench.Component().FrontClassName());
    Bench.Component().SetFrontElement(Element.get());
  }
  static QString Registered(const char* className) {
    TestApp();
    RegisterPanelInstrumentClasses();
    RegisterPanelLinkClasses();
    return QString::fromLatin1(className);
  }
  template <class E>
  E& As() {
    return *dynamic_cast<E*>(Element.get());
  }
  // A falling edge on the input: high for one cycle, then low.
  void Pulse(int input) {
    Bench.SetDigital(input, true);
    Bench.Step();
    Bench.SetDigital(input, false);
    Bench.Step();
  }
  TComponentBench Bench;
  std::unique_ptr<TFP_Element> Element;
};
