/*
 * Computes controller outputs from the error e = X+ - X- and gains read on each step. PI and PID
 * add a clamped integral of ki * e over time, and PD and PID add kd times the change of the
 * filtered error divided by the time since the last computation. TimeRef marks that last
 * computation, and Interval gates how often one happens. SimStart resets the integral, filter and
 * time base so that a run starts fresh.
 */
#include "components/analog/controllers.h"

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

namespace {

constexpr TControlInfo kPInfo{
    .Info = {.Caption = {"P-Regler", "P controller", "Contrôleur-P"}, .Prefix = {"P-", "P-", "P-"},
             .InputCount = 3, .InputNames = {"X+", "X-", "KP"}, .OutputCount = 1,
             .OutputNames = {"Y"}, .HelpContext = 18844},
    .Curve = TResponseCurve::P};
constexpr TControlInfo kPIInfo{
    .Info = {.Caption = {"PI-Regler", "PI controller", "Contrôleur-PI"},
             .Prefix = {"PI-", "PI-", "PI-"}, .InputCount = 5,
             .InputNames = {"X+", "X-", "KP", "KI", "/RST"}, .OutputCount = 1, .OutputNames = {"Y"},
             .HelpContext = 18847, .Editable = true},
    .Curve = TResponseCurve::PI};
constexpr TControlInfo kPDInfo{
    .Info = {.Caption = {"PD-Regler", "PD controller", "Contrôleur-PD"},
             .Prefix = {"PD-", "PD-", "PD-"}, .InputCount = 4,
             .InputNames = {"X+", "X-", "KP", "KD"}, .OutputCount = 1, .OutputNames = {"Y"},
             .HelpContext = 18850, .Editable = true},
    .Curve = TResponseCurve::PD};
constexpr TControlInfo kPIDInfo{
    .Info = {.Caption = {"PID-Regler", "PID controller", "Contrôleur-PID"},
             .Prefix = {"PID-", "PID-", "PID-"}, .InputCount = 6,
             .InputNames = {"X+", "X-", "KP", "KI", "KD", "/RST"}, .OutputCount = 1,
             .OutputNames = {"Y"}, .HelpContext = 18853, .Editable = true},
    .Curve = TResponseCurve::PID};

// This is the key of the integral's value in each state section written by SaveState.
const QString kIntegralKey = QStringLiteral("Value");

}  // namespace

// ---- P ----

TBT_P_Regler::TBT_P_Regler() : TBTControl(kPInfo) {}

void TBT_P_Regler::Step() {
  // The P controller has no limits and no timing: KP = 2 with X+ = 5 and X- = 3 gives Y = 4.
  SetAnalogOutput(OutY,
                  GetAnalogInput(InKP) * (GetAnalogInput(InXPlus) - GetAnalogInput(InXMinus)));
}

// ---- limits ----

void TBTLimitedController::Create() {
  TBTSampled::Create();
  // The default limits of ±1e12 leave ordinary outputs unclamped.
  UpperLimit = 1e12L;
  LowerLimit = -1e12L;
}

void TBTLimitedController::AddRows(TPropScrollbox& props, TControlDialogTexts&) {
  props.AddCaptionProp(Translate(QStringLiteral("Ausgang")));
  props.AddValueRangeProp(Translate(QStringLiteral("Grenze")) + QStringLiteral(" [min/max]"),
                          LowerLimit, UpperLimit);
}

// ---- integral ----

void TBTIntegratingController::SaveState(TIniFile& ini, const QString& levelPath) {
  // The integral is stored as a double, so extended precision is not kept.
  ini.WriteFloat(StateSection(levelPath), kIntegralKey, double(Integral));
}

void TBTIntegratingController::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  // A missing entry starts the integral at 0.
  Integral = ini.ReadFloat(StateSection(levelPath), kIntegralKey, 0);
}

// The "Integration" heading and the "Init" row after the limits.
void TBTIntegratingController::AddRows(TPropScrollbox& props, TControlDialogTexts& texts) {
  TBTLimitedController::AddRows(props, texts);
  props.AddCaptionProp(QStringLiteral("Integration"));
  props.AddValueProp(QStringLiteral("Init"), InitValue, 64);
}

// ---- PI ----

TBT_PI_Regler::TBT_PI_Regler() : TBTIntegratingController(kPIInfo) {}

void TBT_PI_Regler::SimStart() {
  TimeRef = QueryPerformanceCounter();
  // The integral starts at InitValue, not at zero.
  Integral = InitValue;
}

void TBT_PI_Regler::Step() {
  const int64_t now = QueryPerformanceCounter();
  // While /RST is low, TimeRef follows the counter. On a grid, no computation is then due; at
  // "Max" h is 0, so the output is still computed from the reset integral.
  if (!GetDigitalInput(InRST)) {
    Integral = InitValue;
    TimeRef = now;
  }
  const Extended e = GetAnalogInput(InXPlus) - GetAnalogInput(InXMinus);
  const Extended kp = GetAnalogInput(InKP);
  const Extended ki = GetAnalogInput(InKI);
  Extended h = 0;
  if (!TakeTimeStep(now, h)) return;
  // The integral is clamped before the proportional term is added, so it cannot grow past the
  // limits: e = 2, KI = 0.5 and h = 0.1 s add 0.1.
  Integral = Clamp(Integral + e * ki * h);
  SetAnalogOutput(OutY, Clamp(e * kp + Integral));
}

// ---- PD ----

TBT_PD_Regler::TBT_PD_Regler() : TBTDerivativeController(kPDInfo) {}

void TBT_PD_Regler::SimStart() {
  RestartDerivative();
}

void TBT_PD_Regler::Step() {
  const int64_t now = QueryPerformanceCounter();
  // TimeRef moves only when TakeChange runs, so dt spans every step skipped since the last
  // computation.
  const Extended dt = Seconds(TimeRef, now);
  const Extended e = GetAnalogInput(InXPlus) - GetAnalogInput(InXMinus);
  const Extended kp = GetAnalogInput(InKP);
  const Extended kd = GetAnalogInput(InKD);
  // The filter runs on every step, including those that return early, so it sees each sample.
  const Extended ef = Filter.Process(e);
  // At "Max" the interval is 0 or less, so this never returns for a non-negative dt.
  if (dt < Interval) return;
  // Two steps within one counter tick give no derivative: the output keeps its value.
  if (dt <= 0) return;
  // A filtered error that rose 0.2 in dt = 0.1 s with KD = 1 adds 2; TakeChange also moves TimeRef
  // to now.
  SetAnalogOutput(OutY, Clamp(kp * e + TakeChange(ef, now) * kd / dt));
}

// ---- PID ----

TBT_PID_Regler::TBT_PID_Regler() : TBTDerivativeController(kPIDInfo) {}

void TBT_PID_Regler::SimStart() {
  Integral = InitValue;
  RestartDerivative();
}

void TBT_PID_Regler::Step() {
  // The reset holds the integral only; time goes on being measured from the last computation.
  if (!GetDigitalInput(InRST)) Integral = InitValue;
  const int64_t now = QueryPerformanceCounter();
  const Extended e = GetAnalogInput(InXPlus) - GetAnalogInput(InXMinus);
  const Extended kp = GetAnalogInput(InKP);
  const Extended ki = GetAnalogInput(InKI);
  const Extended kd = GetAnalogInput(InKD);
  const Extended ef = Filter.Process(e);
  const Extended dt = Seconds(TimeRef, now);
  if (dt < Interval) return;
  if (dt <= 0) return;  // no derivative within one counter tick: the output keeps its value
  // The integral uses the measured dt, not the grid interval that the PI controller's TakeTimeStep
  // supplies.
  Integral = Clamp(Integral + ki * e * dt);
  SetAnalogOutput(OutY, Clamp(kp * e + Integral + TakeChange(ef, now) * kd / dt));
}

void RegisterControllerClasses() {
  KAL_REGISTER_BAUTEIL(TBT_P_Regler);
  KAL_REGISTER_BAUTEIL(TBT_PI_Regler);
  KAL_REGISTER_BAUTEIL(TBT_PD_Regler);
  KAL_REGISTER_BAUTEIL(TBT_PID_Regler);
}
