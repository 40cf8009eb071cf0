#pragma once
// The numeric input component: the number the operator confirms in its TNumEingabe element
// goes to output "A". The element fires the component's handler on every acceptance; a run
// start lets it accept its text once, so the output holds the shown number from the start.
#include <QString>

#include "components/panel_link/front_link.h"
#include "panel/inputs/entries.h"

class TBTNumEingabe : public TBTFrontOf<TNumEingabe> {
 public:
  TBTNumEingabe();
  void Paint(TCanvas& canvas) override;
  // Repaints the body when the element's edit text differs from the text last drawn.
  void DrawStateMarkers(TCanvas& canvas) override;
  void SimStart() override;

  // The element's OnSetWert handler.
  void ValueAccepted();

 private:
  QString ShownText() const;

  QString FDrawn;  // the element's edit text when the body was last painted
};

void RegisterNumericInputClasses();
