/*
 * Implements the small switching and non-linear elements. Each class draws its symbol in Paint and
 * computes its outputs from its present inputs in Step, and several also set outputs at simulation
 * start. The two-position controller, backlash and sample and hold keep state between steps (IsOn,
 * the band edges and output, the held value), which they list as retained fields; the trigger
 * compares against its stored Threshold. RegisterSwitchingClasses makes all eight classes known by
 * name.
 */
#include "components/analog/switching.h"

#include "core/class_registry.h"
#include "core/globals.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

// Each info gives captions and prefixes in three languages, the pin counts, pin names in the order
// of the class's pin enums, and a help context.
constexpr TLibraryInfo kTwoPositionInfo{
    .Caption = {"2-Punkt-Regler", "Two-position\rcontroller", "Contrôleur\rdeux-positions"},
    .Prefix = {"2HYS-", "2HYS-", "2HYS-"}, .InputCount = 3, .InputNames = {"X+", "X-", "HYS"},
    .OutputCount = 1, .OutputNames = {"ON"}, .HelpContext = 18856};
constexpr TLibraryInfo kBacklashInfo{
    .Caption = {"Spiel", "Play", "Lecture"}, .Prefix = {"HYS-", "HYS-", "HYS-"}, .InputCount = 2,
    .InputNames = {"X", "HYS"}, .OutputCount = 1, .OutputNames = {"Y"}, .HelpContext = 18428};
constexpr TLibraryInfo kDeadZoneInfo{
    .Caption = {"Totzone", "Dead zone", "Zone morte"}, .Prefix = {"DZN-", "DZN-", "DZN-"},
    .InputCount = 3, .InputNames = {"X", "XL", "XH"}, .OutputCount = 1, .OutputNames = {"Y"},
    .HelpContext = 18429};
constexpr TLibraryInfo kComparatorInfo{
    .Caption = {"Analog-\rVergleicher", "Analogue\rcomparator", "Comparateur\ranalogique"},
    .Prefix = {"AVG", "ACP", "CPA"}, .InputCount = 2, .InputNames = {"A", "B"}, .OutputCount = 3,
    .OutputNames = {"A<B", "A=B", "A>B"}, .HelpContext = 18430};
constexpr TLibraryInfo kTriggerInfo{
    .Caption = {"Trigger", "Trigger", "Trigger"}, .Prefix = {"TRG", "TRG", "TRG"}, .InputCount = 1,
    .InputNames = {"E"}, .OutputCount = 1, .OutputNames = {"A"}, .HelpContext = 18415,
    .Editable = true};
constexpr TNumberSetting kTriggerSetting{.RowCaption = "Schwelle", .RawRecord = true};
constexpr TLibraryInfo kSampleInfo{
    .Caption = {"Sample & Hold", "Sample & Hold", "Echantilloneur\rbloqueur"},
    .Prefix = {"S&H", "S&H", "S&H"}, .InputCount = 2, .InputNames = {"E", "/Hld"}, .OutputCount = 1,
    .OutputNames = {"A"}, .HelpContext = 18425};
constexpr TLibraryInfo kRelayInfo{
    .Caption = {"Relais\r2 Eingänge", "Relay\r2 Inputs", "Relais\r2 entrées"},
    .Prefix = {"REL", "REL", "REL"}, .InputCount = 3, .InputNames = {"E0", "E1", "SEL"},
    .OutputCount = 1, .OutputNames = {"A"}, .HelpContext = 18420};
constexpr TLibraryInfo kRelay2Info{
    .Caption = {"Relais\r2 Ausgänge", "Relay\r2 Outputs", "Relais\r2 sorties"},
    .Prefix = {"REL", "REL", "REL"}, .InputCount = 2, .InputNames = {"E", "SEL"}, .OutputCount = 2,
    .OutputNames = {"A1", "A0"}, .HelpContext = 18422};

}  // namespace

// ---- two-position controller ----

TBT_2_Punkt_Regler::TBT_2_Punkt_Regler() : TBTRetainedFields(kTwoPositionInfo) {}

void TBT_2_Punkt_Regler::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  DrawBlackScreen(canvas, cx, cy);
  canvas.Pen.Color = clRed;
  canvas.Pen.Width = 2;
  // Two red step outlines offset against each other draw the hysteresis loop on the black screen.
  DrawLines(canvas, {{-39, 6}, {10, 6}, {10, -34}});
  DrawLines(canvas, {{39, -34}, {-10, -34}, {-10, 6}});
}

void TBT_2_Punkt_Regler::Step() {
  const Extended w = GetAnalogInput(InXPlus);
  const Extended x = GetAnalogInput(InXMinus);
  const Extended h = GetAnalogInput(InHYS);
  // E.g. with w = 10 and h = 2, an off controller switches on once x drops below 9 and stays on
  // until x rises above 11. Between those points the output keeps its last value.
  if (IsOn) {
    if (x > w + h / 2) {
      IsOn = false;
      SetDigitalOutput(OutON, false);
    }
  } else if (x < w - h / 2) {
    IsOn = true;
    SetDigitalOutput(OutON, true);
  }
}

// ---- backlash ----

TBT_Spiel::TBT_Spiel() : TBTRetainedFields(kBacklashInfo) {}

void TBT_Spiel::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 2;
  DrawLines(canvas, {{-30, 16}, {-10, -24}});
  DrawLines(canvas, {{10, -4}, {30, -44}});
  // The strokes of the play between the two flanks, where both span the same heights.
  for (int32_t y = -24; y <= -4; y += 4) {
    // Each stroke joins the two flanks at height y: the left flank runs from (-30,16) to (-10,-24)
    // and the right from (10,-4) to (30,-44), both falling 2 in y per 1 in x.
    const int32_t left = -30 + (16 - y) / 2;
    const int32_t right = 10 + (-4 - y) / 2;
    DrawLines(canvas, {{left, y}, {right, y}});
  }
}

void TBT_Spiel::Step() {
  const Extended x = GetAnalogInput(InX);
  const Extended h = GetAnalogInput(InHYS);
  // Recentres the band on its old middle with the present width, so a change of h widens or
  // narrows it symmetrically before x is tested.
  const Extended mid = LowEdge + (HighEdge - LowEdge) / 2;
  LowEdge = mid - h / 2;
  HighEdge = mid + h / 2;
  // An input beyond an edge drags that edge to x, and the output follows at the band's middle;
  // e.g. band 0..2 (h = 2) and x = 3 give edges 1..3 and output 2. Inside the band no branch runs
  // and the output keeps its value.
  if (x > HighEdge) {
    HighEdge = x;
    LowEdge = HighEdge - h;
    OutValue = x - h / 2;
    SetAnalogOutput(OutY, OutValue);
  }
  // This test sees the edges as the first branch may have moved them. After that branch x equals
  // HighEdge, so for h >= 0 only one branch acts in a step.
  if (x < LowEdge) {
    LowEdge = x;
    HighEdge = LowEdge + h;
    OutValue = x + h / 2;
    SetAnalogOutput(OutY, OutValue);
  }
}

// ---- dead zone ----

TBT_Totzone::TBT_Totzone() : TBTAnalog(kDeadZoneInfo) {}

void TBT_Totzone::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawCharacteristic(canvas, {{-30, 16}, {-15, -14}, {15, -14}, {30, -44}});
}

void TBT_Totzone::Step() {
  const Extended x = GetAnalogInput(InX);
  const Extended xl = GetAnalogInput(InXL);
  const Extended xh = GetAnalogInput(InXH);
  Extended y;
  // With xl >= xh there is no zone and the output is x shifted by xl. Otherwise x at or above xh
  // is shifted by xh, x below xl by xl, and x inside the zone gives 0; e.g. xl = -1, xh = 1: x = 3
  // gives 2, x = -3 gives -2, x = 0.5 gives 0.
  if (xl >= xh) {
    y = x - xl;
  } else if (x >= xh) {
    y = x - xh;
  } else if (x < xl) {
    y = x - xl;
  } else {
    y = 0;
  }
  SetAnalogOutput(OutY, y);
}

// ---- comparator ----

TBTAnalogVgl::TBTAnalogVgl() : TBTAnalog(kComparatorInfo) {}

void TBTAnalogVgl::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawBodyText(canvas, Lang3("Vergl.", "Comp.", "Comp."), DrawColor);
}

void TBTAnalogVgl::SimStart() {
  // Relies on OutLess, OutEqual and OutGreater being numbered consecutively. The outputs hold zero
  // until the first step writes them as digital values.
  for (int32_t i = OutLess; i <= OutGreater; ++i) SetAnalogOutput(i, 0);
}

void TBTAnalogVgl::Step() {
  const Extended a = GetAnalogInput(InA);
  const Extended b = GetAnalogInput(InB);
  SetDigitalOutput(OutLess, a < b);
  // Exact comparison: A=B is high only for identical values, with no tolerance.
  SetDigitalOutput(OutEqual, a == b);
  SetDigitalOutput(OutGreater, a > b);
}

// ---- threshold trigger ----

TBTTrigger::TBTTrigger() : TBTNumberSetting(kTriggerInfo, kTriggerSetting, Threshold) {}

void TBTTrigger::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  const TColor color = LineColor();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  canvas.Pen.Color = color;
  canvas.Pen.Width = 2;
  canvas.FillRect(TRect{cx - 8, cy - 29, cx + 8, cy + 2});
  DrawLines(canvas, {{-8, 1}, {-18, 1}});
  DrawLines(canvas, {{8, -29}, {18, -29}});
}

void TBTTrigger::SimStart() { SetDigitalOutput(OutA, false); }

// Strictly greater: an input equal to the threshold leaves the output low.
void TBTTrigger::Step() { SetDigitalOutput(OutA, GetAnalogInput(InE) > Threshold); }

// ---- sample and hold ----

TBTSample::TBTSample() : TBTRetainedFields(kSampleInfo) {}

void TBTSample::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawText(canvas, 40, -35, -32, QStringLiteral("S&H"), LineColor());
}

void TBTSample::SimStart() {
  SetAnalogOutput(OutA, 0);
  HeldValue = 0;
}

void TBTSample::Step() {
  // While /Hld reads high, each step copies the input. Once it reads low, the last copied value is
  // held.
  if (GetDigitalInput(InHld)) HeldValue = GetAnalogInput(InE);
  SetAnalogOutput(OutA, HeldValue);
}

// ---- relays ----

void TBTRelay::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  canvas.Pen.Color = LineColor();
  canvas.Brush.Style = bsClear;
  canvas.Pen.Width = 3;
  canvas.Rectangle(cx - 20, cy - 54, cx + 20, cy + 26);
  canvas.Pen.Width = 2;
  canvas.MoveTo(cx - 20, cy + 6);
  canvas.LineTo(cx + 18, cy - 32);
  canvas.MoveTo(cx - 20, cy - 14);
  canvas.LineTo(cx - 30, cy - 14);
  canvas.MoveTo(cx + 20, cy - 14);
  canvas.LineTo(cx + 30, cy - 14);
}

TBTRelais::TBTRelais() : TBTRelay(kRelayInfo) {}

void TBTRelais::Step() {
  SetAnalogOutput(OutA, GetAnalogInput(GetDigitalInput(InSEL) ? InE1 : InE0));
}

TBTRelais_2::TBTRelais_2() : TBTRelay(kRelay2Info) {}

void TBTRelais_2::Step() {
  const Extended e = GetAnalogInput(InE);
  if (GetDigitalInput(InSEL)) {
    SetAnalogOutput(OutA0, 0);
    SetAnalogOutput(OutA1, e);
  } else {
    SetAnalogOutput(OutA0, e);
    SetAnalogOutput(OutA1, 0);
  }
}

// Each macro registers one class under its name, and all eight classes of this file are listed.
void RegisterSwitchingClasses() {
  KAL_REGISTER_BAUTEIL(TBT_2_Punkt_Regler);
  KAL_REGISTER_BAUTEIL(TBT_Spiel);
  KAL_REGISTER_BAUTEIL(TBT_Totzone);
  KAL_REGISTER_BAUTEIL(TBTAnalogVgl);
  KAL_REGISTER_BAUTEIL(TBTTrigger);
  KAL_REGISTER_BAUTEIL(TBTSample);
  KAL_REGISTER_BAUTEIL(TBTRelais);
  KAL_REGISTER_BAUTEIL(TBTRelais_2);
}
