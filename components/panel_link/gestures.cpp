/*
 * Links two front-panel input elements to logic outputs. The joystick component copies the
 * element's knob position to X and Y and its moving flag to MOV on every cycle. The thumbwheel
 * component turns the element's queued wheel events into clock pulses, one event per pulse, with
 * the direction on U/D. One countdown holds each level of a pulse for several cycles, and SimStart
 * empties the queue so that steps made before the run are not played.
 */
#include "components/panel_link/gestures.h"

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kJoyst{
    .Caption = {"Joystick\r(virt.)", "Joystick\r(virt.)", "Joystick\r(virt.)"},
    .Prefix = {"JST", "JST", "JST"},
    .OutputCount = 3,
    .OutputNames = {"MOV", "Y", "X"},
    .HelpContext = 18175,
    .FrontClass = "TFPJoystick"};
const TLibraryInfo kRaendel{.Caption = {"Einstellrad", "Thumbwheel", "Molette"},
                            .Prefix = {"RDL", "RDL", "RDL"},
                            .OutputCount = 2,
                            .OutputNames = {"|CLK", "U/D"},
                            .HelpContext = 18135,
                            .FrontClass = "TFPRaendel"};

}  // namespace

// ---- TBTJoyst ----

TBTJoyst::TBTJoyst() : TBTFrontOf(kJoyst) {}

void TBTJoyst::Step() {
  if (!FElement) return;
  const QPoint p = FElement->GetPosition();
  // Local indices in the order of kJoyst's output names: "MOV" first, then "Y", then "X".
  enum : int32_t { OutMoving, OutY, OutX };
  SetAnalogOutput(OutX, p.x());
  SetAnalogOutput(OutY, p.y());
  SetDigitalOutput(OutMoving, FElement->IsMoving());
}

void TBTJoyst::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  DrawBodyWord(canvas, CentreX(), CentreY() - 10, QStringLiteral("JOY"), 32, clGray, fsBold);
}

// ---- TBTRaendel ----

TBTRaendel::TBTRaendel() : TBTFrontOf(kRaendel) {}

void TBTRaendel::SimStart() {
  FPulseActive = false;
  FCountdown = 0;
  if (FElement) FElement->ClearEvents();
}

void TBTRaendel::Step() {
  // The countdown runs even without an element. After a level is set to kPhaseWait 5, the Step
  // that set it plus five counting Steps make six cycles at that level.
  if (FCountdown > 0) {
    --FCountdown;
    return;
  }
  if (!FElement) return;
  if (FPulseActive) {
    // The event leaves the queue only when its pulse ends, so the next event's pulse starts no
    // sooner than six low cycles later.
    FElement->RemoveFirstEvent();
    SetDigitalOutput(OutClock, false);
    FPulseActive = false;
    FCountdown = kPhaseWait;
  } else if (FElement->EventCount() > 0) {
    SetDigitalOutput(OutClock, true);
    SetDigitalOutput(OutUpDown, FElement->FirstEventUp());
    FPulseActive = true;
    FCountdown = kPhaseWait;
  }
}

void TBTRaendel::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  // A knurled wheel seen from the side.
  const int32_t cx = CentreX(), cy = CentreY() - 10;
  canvas.Pen.Color = LineColor();
  canvas.Pen.Width = 2;
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(cx - 12, cy - 30, cx + 13, cy + 31);
  canvas.Pen.Width = 1;
  // Knurl lines at offsets -26, -20 and so on up to +22 from cy: nine lines, since the next
  // offset, +28, is not below cy + 28.
  for (int32_t y = cy - 26; y < cy + 28; y += 6) {
    canvas.MoveTo(cx - 12, y);
    canvas.LineTo(cx + 13, y);
  }
}

void RegisterGestureClasses() {
  KAL_REGISTER_BAUTEIL(TBTJoyst);
  KAL_REGISTER_BAUTEIL(TBTRaendel);
}
