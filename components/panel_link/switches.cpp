/*
 * Six switch components built on one base tied to a TSchalter element. The base puts the element
 * into push-button mode when asked and draws a contact symbol from the element's state. It also
 * remembers the drawn state, so DrawStateMarkers repaints only on a change. The three families
 * differ only in Step: one logic output, a choice between two analog inputs, or routing one input
 * to one of two outputs. Each concrete class merely passes its library info and the pushButton and
 * changeOver flags.
 */
#include "components/panel_link/switches.h"

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kTaster{
    .Caption = {"Taster\rlogisch ein/aus", "Push button", "Boutton-poussoir"},
    .Prefix = {"T", "PB", "BP"},
    .OutputCount = 1,
    .HelpContext = 18105,
    .FrontClass = "TSchalter"};
const TLibraryInfo kSchalter{.Caption = {"Schalter\rlogisch ein/aus", "Switch", "Interrupteur"},
                             .Prefix = {"S", "SW", "IN"},
                             .OutputCount = 1,
                             .HelpContext = 18100,
                             .FrontClass = "TSchalter"};
const TLibraryInfo kAnalogTaster{
    .Caption = {"Taster\r2 Eingänge", "Push button\r2 inputs", "Bouton-poussoir\r2 Entrées"},
    .Prefix = {"TB", "PBB", "BP"},
    .InputCount = 2,
    .InputNames = {"E0", "E1"},
    .OutputCount = 1,
    .HelpContext = 18165,
    .FrontClass = "TSchalter"};
const TLibraryInfo kAnalogSchalter{
    .Caption = {"Schalter\r2 Eingänge", "Switch\r2 inputs", "Commutateur\r2 Entrées"},
    .Prefix = {"SB", "SWB", "CM"},
    .InputCount = 2,
    .InputNames = {"E0", "E1"},
    .OutputCount = 1,
    .HelpContext = 18165,
    .FrontClass = "TSchalter"};
const TLibraryInfo kAnalogTaster2{
    .Caption = {"Taster\r2 Ausgänge", "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties"},
    .Prefix = {"TA", "PBA", "PBA"},
    .InputCount = 1,
    .OutputCount = 2,
    .OutputNames = {"A1", "A0"},
    .HelpContext = 18170,
    .FrontClass = "TSchalter"};
const TLibraryInfo kAnalogSchalter2{
    .Caption = {"Schalter\r2 Ausgänge", "Switch\r2 outputs", "Interrupteur\r2 Sorties"},
    .Prefix = {"SA", "SWA", "INA"},
    .InputCount = 1,
    .OutputCount = 2,
    .OutputNames = {"A1", "A0"},
    .HelpContext = 18170,
    .FrontClass = "TSchalter"};

// Lines start and end this far from a contact's centre, so they meet the circle's edge.
constexpr int32_t kContact = 6;  // radius of a contact circle

}  // namespace

// ---- TBTSwitchBase ----

void TBTSwitchBase::SetUpElement(TSchalter& element) {
  // Only push buttons switch the element into push-button mode; switches keep the element's
  // default.
  if (FPushButton) element.SetTaster(true);
}

void TBTSwitchBase::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  const bool on = ElementOn();
  FDrawnOn = on;
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  const int32_t side = Mirrored ? -1 : 1;  // towards the output
  canvas.Pen.Color = LineColor();
  canvas.Pen.Width = 2;
  canvas.Brush.Style = bsClear;
  auto circle = [&canvas](int32_t x, int32_t y) {
    canvas.Ellipse(x - kContact, y - kContact, x + kContact, y + kContact);
  };
  // Unmirrored, the common contact is 20 units left of the centre and the far contacts 20 units
  // right; mirrored, the two sides swap.
  const int32_t common = cx - side * 20;
  const int32_t far = cx + side * 20;
  const int32_t outEdge = Mirrored ? BodyRect.Left : BodyRect.Right;
  circle(common, cy);
  int32_t leverY = cy;
  if (FChangeOver) {
    // The common contact on the left, the two selectable ones 14 units up and down.
    circle(far, cy - 14);
    circle(far, cy + 14);
    // On, the lever reaches the upper contact at cy - 14; off, it reaches the lower one at cy +
    // 14.
    leverY = on ? cy - 14 : cy + 14;
    canvas.MoveTo(common + side * kContact, cy);
    canvas.LineTo(far - side * kContact, leverY);
  } else {
    circle(far, cy);
    canvas.MoveTo(far + side * kContact, cy);
    canvas.LineTo(outEdge, cy);
    // On, the lever lies flat onto the far contact; off, its end is lifted 18 units, showing an
    // open contact.
    leverY = on ? cy : cy - 18;
    canvas.MoveTo(common + side * kContact, cy);
    canvas.LineTo(far, leverY);
  }
  if (FPushButton) {
    // The actuator rises from the lever's mid height to cy - 30 and ends in a crossbar 17 units
    // wide.
    canvas.MoveTo(cx, (cy + leverY) / 2);
    canvas.LineTo(cx, cy - 30);
    canvas.MoveTo(cx - 8, cy - 30);
    canvas.LineTo(cx + 9, cy - 30);
  }
}

void TBTSwitchBase::DrawStateMarkers(TCanvas& canvas) {
  if (ElementOn() != FDrawnOn) Paint(canvas);
  TBTFrontOf::DrawStateMarkers(canvas);
}

// ---- logic switch and push button ----

void TBTLogicSwitch::SimStart() {
  // The output is written once at run start, whatever its state, so it is defined before the
  // element ever changes. Step then writes only on changes.
  FWritten = ElementOn();
  SetDigitalOutput(OutValue, FWritten);
}

void TBTLogicSwitch::Step() {
  const bool on = ElementOn();
  if (on == FWritten) return;
  FWritten = on;
  SetDigitalOutput(OutValue, on);
}

// The logic pair passes changeOver false and draws two contacts; the analog classes pass true and
// draw three.
TBTSchalter::TBTSchalter() : TBTLogicSwitch(kSchalter, false, false) {}
TBTTaster::TBTTaster() : TBTLogicSwitch(kTaster, true, false) {}

// ---- two-way switches ----

void TBTTwoInputSwitch::Step() {
  enum : int32_t { InE0, InE1 };
  // For example, with E0 = 1 and E1 = 4 the output is 4 while the element is on, and 1 while it is
  // off or missing.
  SetAnalogOutput(OutValue, GetAnalogInput(ElementOn() ? InE1 : InE0));
}

TBTAnalogSchalter::TBTAnalogSchalter() : TBTTwoInputSwitch(kAnalogSchalter, false, true) {}
TBTAnalogTaster::TBTAnalogTaster() : TBTTwoInputSwitch(kAnalogTaster, true, true) {}

void TBTTwoOutputSwitch::Step() {
  // The indices follow OutputNames, so A1 is pin 0 and A0 is pin 1.
  enum : int32_t { OutA1, OutA0 };
  const Extended x = GetAnalogInput(InValue);
  const bool on = ElementOn();
  // For example, input 3 with the element on gives A1 = 3 and A0 = 0.
  SetAnalogOutput(OutA1, on ? x : 0.0L);
  SetAnalogOutput(OutA0, on ? 0.0L : x);
}

TBTAnalogSchalter2::TBTAnalogSchalter2() : TBTTwoOutputSwitch(kAnalogSchalter2, false, true) {}
TBTAnalogTaster2::TBTAnalogTaster2() : TBTTwoOutputSwitch(kAnalogTaster2, true, true) {}

void RegisterSwitchClasses() {
  KAL_REGISTER_BAUTEIL(TBTTaster);
  KAL_REGISTER_BAUTEIL(TBTSchalter);
  KAL_REGISTER_BAUTEIL(TBTAnalogTaster);
  KAL_REGISTER_BAUTEIL(TBTAnalogSchalter);
  KAL_REGISTER_BAUTEIL(TBTAnalogTaster2);
  KAL_REGISTER_BAUTEIL(TBTAnalogSchalter2);
}
