/*
 * Links a numeric entry element to analog output "A". The element's acceptance event writes its
 * value to the output. The body shows up to five characters of the element's edit text and
 * repaints whenever that text changes.
 */
#include "components/panel_link/numeric_input.h"

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kNumInput{
    .Caption = {"Numerisches\rEingabefeld", "Numeric\rinput", "Entrée\rnumérique"},
    .Prefix = {"NE", "NI", "EN"},
    .OutputCount = 1,
    .OutputNames = {"A"},
    .HelpContext = 18160,
    .FrontClass = "TNumEingabe"};

}  // namespace

TBTNumEingabe::TBTNumEingabe() : TBTFrontOf(kNumInput) {}

// The handler is bound before AcceptInput is called, so this first acceptance already reaches
// ValueAccepted and sets the output.
void TBTNumEingabe::SimStart() {
  TBTFrontOf::SimStart();
  if (!FElement) return;
  BindElementEvent(FElement->OnSetWert, [this](TFP_Element*) { ValueAccepted(); });
  FElement->AcceptInput();
}

void TBTNumEingabe::ValueAccepted() {
  if (FElement) SetAnalogOutput(OutValue, FElement->GetWert());
}

QString TBTNumEingabe::ShownText() const {
  // While editing, or with no element, the body shows the placeholder "1.234". In state view only
  // the first five characters fit, e.g. "3.14159" shows as "3.141".
  return ShowState && FElement ? FElement->GetText().left(5) : QStringLiteral("1.234");
}

void TBTNumEingabe::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  // Remembered so DrawStateMarkers can tell when the element's text has moved on.
  FDrawn = FElement ? FElement->GetText() : QString();
  const int32_t cx = CentreX(), cy = CentreY();
  DrawScreen(canvas, cx, cy, 45, 20, 1, LineColor(), clBlack);
  DrawBodyWord(canvas, cx, cy, ShownText(), 30, ShowState && FElement ? clLime : clSilver);
}

void TBTNumEingabe::DrawStateMarkers(TCanvas& canvas) {
  if (FElement && FElement->GetText() != FDrawn) Paint(canvas);
  TBTFrontOf::DrawStateMarkers(canvas);
}

void RegisterNumericInputClasses() {
  KAL_REGISTER_BAUTEIL(TBTNumEingabe);
}
