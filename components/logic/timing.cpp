/*
 * Implements time-based logic parts: two monoflops sharing TBTMonoFlopBase, an on/off switch
 * delay, a delay counted in simulation steps, a power-on reset pulse and a ground symbol. The
 * monoflops start a pulse on a falling edge at E and stamp it with the performance counter. The
 * pulse ends once PulseOver accepts the elapsed seconds. The fixed monoflop takes its duration
 * from its properties, and the adjustable one from the analog T input on every step. The switch
 * delay detects edges in Step and counts them out in TimerTick. RegisterTimingClasses hands the
 * six classes to the class registry.
 */
#include "components/logic/timing.h"

#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/ini_file.h"

namespace {

constexpr TLibraryInfo kMonoFlopInfo{
    .Caption = {"MonoFlop", "Mono-flop", "Monoflop"}, .Prefix = {"MF", "MF", "MF"},
    .InputCount = 2, .InputNames = {"|E", "/RST"}, .OutputCount = 2, .OutputNames = {"/Q", "Q"},
    .HelpContext = 18280, .Editable = true, .TimeDriven = true};
constexpr TLibraryInfo kMonoFlopDynInfo{
    .Caption = {"MonoFlop, einstellbar", "Mono-flop", "Monoflop ajustable"},
    .Prefix = {"MFD", "MFD", "MFD"}, .InputCount = 3, .InputNames = {"|E", "T", "/RST"},
    .OutputCount = 2, .OutputNames = {"/Q", "Q"}, .HelpContext = 18281, .Editable = true,
    .TimeDriven = true};
constexpr TLibraryInfo kOnOffDelayInfo{
    .Caption = {"Schaltverzögerung", "Switch delay", "Interrupteur\rtemporisé"},
    .Prefix = {"DLY", "DLY", "DLY"}, .InputCount = 1, .InputNames = {"In"}, .OutputCount = 1,
    .OutputNames = {"Out"}, .HelpContext = 18295, .Editable = true, .TimeDriven = true};
constexpr TLibraryInfo kDelayInfo{
    .Caption = {"Verzögerung", "Delay", "Délais"}, .Prefix = {"DLY", "DLY", "DLY"},
    .InputCount = 1, .InputNames = {"E"}, .OutputCount = 1, .OutputNames = {"A"},
    .HelpContext = 18535, .Editable = true};
constexpr TLibraryInfo kPowerOnResetInfo{
    .Caption = {"Power-On-Reset", "Power-On-Reset", "Reset à la mise\rsous tension"},
    .Prefix = {"PON", "PON", "PON"}, .InputCount = 0, .OutputCount = 1, .HelpContext = 18540};
constexpr TLibraryInfo kMasseInfo{
    .Caption = {"Masse", "Ground", "Masse"}, .Prefix = {"", "", ""}, .InputCount = 0,
    .OutputCount = 1, .HelpContext = 18525};

const QString kTriggered = QStringLiteral("Triggered");
const QString kRetrigger = QStringLiteral("Retrigger");

// A float with up to 15 significant digits and a decimal comma, exponent as "E-5".
QString FloatText(Extended x) {
  QString s = QString::number(double(x), 'g', 15);
  const qsizetype e = s.indexOf(QLatin1Char('e'));
  if (e >= 0) {
    const QString mantissa = s.left(e);
    // toInt drops the leading zero of the exponent, so 1.5e-05 becomes 1.5E-5 and, after the comma
    // swap, 1,5E-5; a value such as 0.25 has no exponent and becomes 0,25.
    const int exponent = s.mid(e + 1).toInt();
    s = mantissa + QLatin1Char('E') + QString::number(exponent);
  }
  return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

// ---- monoflops ----

void TBTMonoFlopBase::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  const int32_t cx = CentreX();
  // FFromCentre picks whether FPulseTop is measured from the centre or from the body top. The
  // pulse symbol drawn below is 16 high and spans 30 around CentreX.
  const int32_t top = FFromCentre ? CentreY() + FPulseTop : BodyRect.Top + FPulseTop;
  const int32_t bottom = top + 16;
  canvas.Pen.Color = LineColor();
  canvas.Pen.Width = 2;
  canvas.Polyline({{cx - 15, bottom}, {cx - 8, bottom}, {cx - 8, top}, {cx + 8, top},
                   {cx + 8, bottom}, {cx + 15, bottom}});
  // The edge wedge on the E input goes on whichever side the mirrored body puts that input.
  const int32_t y = Inputs[InE].Y();
  const int32_t edge = Mirrored ? BodyRect.Right : BodyRect.Left;
  canvas.Polyline({{edge, y - 12}, {Mirrored ? edge - 16 : edge + 16, y}, {edge, y + 12}});
}

void TBTMonoFlopBase::WriteOutputs(bool q) {
  SetDigitalOutput(OutNQ, !q);
  SetDigitalOutput(OutQ, q);
}

void TBTMonoFlopBase::SimStart() {
  WriteOutputs(false);
  Triggered = false;
}

void TBTMonoFlopBase::Step() {
  // Called first, so the adjustable monoflop uses the T level of this very step.
  ReadDuration();
  const bool t = GetDigitalInput(InE);
  // Reset is active low. SimStart drops Q and clears Triggered, and because LastTrigger is still
  // updated below, a falling E during reset does not fire once the reset ends.
  if (!GetDigitalInput(FResetInput)) {
    SimStart();
  } else {
    // Fires on a falling edge at E. Without Retrigger a running pulse ignores further edges; with
    // it, each edge restarts StartStamp and so lengthens the pulse.
    if (!t && LastTrigger && (Retrigger || !Triggered)) {
      Triggered = true;
      WriteOutputs(true);
      StartStamp = QueryPerformanceCounter();
    }
    // Elapsed seconds are counter ticks divided by PerfFrequency; for example, 3,000,000 ticks at
    // 10,000,000 per second give 0.3 s, which is handed to PulseOver.
    if (Triggered &&
        PulseOver(Extended(QueryPerformanceCounter() - StartStamp) / Extended(PerfFrequency)))
      SimStart();
  }
  LastTrigger = t;
}

void TBTMonoFlopBase::SaveState(TIniFile& ini, const QString& levelPath) {
  // Only Triggered is kept; the start stamp is not.
  ini.WriteBool(StateSection(levelPath), kTriggered, Triggered);
}

// A pulse that ran at the last stop runs again for its full duration.
void TBTMonoFlopBase::LoadState(TIniFile& ini, const QString& levelPath, int32_t) {
  Triggered = ini.ReadBool(StateSection(levelPath), kTriggered, false);
  WriteOutputs(Triggered);
  StartStamp = QueryPerformanceCounter();
}

TBTMonoFlop::TBTMonoFlop() : TBTMonoFlopBase(kMonoFlopInfo, InRST, 24, false) {}

int32_t TBTMonoFlop::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The duration is edited in seconds.
  props.AddValueProp(Translate(QStringLiteral("Dauer")) + QStringLiteral(" [s]"), Duration, 64);
  props.AddCheckProp(kRetrigger, Retrigger);
  return RunDialog(true);
}

QString TBTMonoFlop::GetHint() {
  // For example, a duration of 1.5 adds a line reading "1,5 s".
  return TBTMonoFlopBase::GetHint() + QLatin1Char('\r') + FloatText(Duration) +
         QStringLiteral(" s");
}

// The leading Integer held the duration in 50 ms units in old files; it is written as 0.
void TBTMonoFlop::WriteData(TStream& stream, TWriter& writer) {
  TBTMonoFlopBase::WriteData(stream, writer);
  writer.WriteInteger(0);
  writer.WriteBoolean(Retrigger);
  writer.WriteFloat(Duration);
}

void TBTMonoFlop::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTMonoFlopBase::ReadData(stream, reader, fileVersion);
  // Old files store the duration as a count of 50 ms units, so 20 becomes 1 s. From file version
  // 40 on, Retrigger is also read and the float written after the count replaces that duration.
  // Older files leave Retrigger unchanged.
  Duration = Extended(reader.ReadInteger()) * 0.05L;
  if (fileVersion >= 40) {
    Retrigger = reader.ReadBoolean();
    Duration = reader.ReadFloat();
  }
}

TBTMonoFlopDyn::TBTMonoFlopDyn() : TBTStoredFields(kMonoFlopDynInfo, InRST, -56, true) {}

// T is taken as seconds and rounded to whole milliseconds, so 0.25 gives 250.
void TBTMonoFlopDyn::ReadDuration() { DurationMs = RoundHalfEven(GetAnalogInput(InT) * 1000); }

int32_t TBTMonoFlopDyn::EditProperties() {
  // Only Retrigger is editable, since the duration comes from the T input.
  OpenDialog(GetUserText()).AddCheckProp(kRetrigger, Retrigger);
  return RunDialog(true);
}

// ---- switch delay ----

TBTOnOffDelay::TBTOnOffDelay() : TBTStoredFields(kOnOffDelayInfo) {}

void TBTOnOffDelay::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  DrawFromTop(canvas, {{-25, 40}, {-20, 40}, {-20, 20}, {20, 20}, {20, 40}, {25, 40}});
  DrawFromTop(canvas, {{-20, 40}, {-10, 40}, {-10, 20}});
  DrawFromTop(canvas, {{10, 20}, {10, 40}, {20, 40}});
}

void TBTOnOffDelay::SimStart() {
  TickCount = 0;
  // The output starts at the input level without delay and TickCount restarts, while LastInput
  // keeps its earlier value.
  SetDigitalOutput(OutOut, GetDigitalInput(InIn));
}

void TBTOnOffDelay::Step() {
  const bool i = GetDigitalInput(InIn);
  // An edge in either direction sets the direction for TimerTick and restarts the count; a zero
  // delay switches the output at once instead of waiting for a tick.
  if (i && !LastInput) {
    Rising = true;
    TickCount = 0;
    if (OnDelay == 0) SetDigitalOutput(OutOut, true);
  } else if (!i && LastInput) {
    Rising = false;
    TickCount = 0;
    if (OffDelay == 0) SetDigitalOutput(OutOut, false);
  }
  LastInput = i;
}

// The count restarts once it reaches the delay or has passed it (a delay lowered during the
// run), so the output cannot stall.
void TBTOnOffDelay::TimerTick() {
  ++TickCount;
  const int32_t delay = Rising ? OnDelay : OffDelay;
  // Example with OnDelay 4: the fourth tick after a rising edge raises the output. The level
  // written is that of the last edge, and it is written again every delay period afterwards.
  if (TickCount >= delay) {
    TickCount = 0;
    State = Rising;
    SetDigitalOutput(OutOut, State);
  }
}

int32_t TBTOnOffDelay::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // The dialog labels both delays as multiples of 50 ms; they are compared with TimerTick counts.
  const QString unit = QStringLiteral(" [x 50ms]");
  props.AddSpinProp(Translate(QStringLiteral("Einschaltverzögerung")) + unit, OnDelay, 64, 9999, 0);
  props.AddSpinProp(Translate(QStringLiteral("Ausschaltverzögerung")) + unit, OffDelay, 64, 9999,
                    0);
  return RunDialog(true);
}

// ---- delay by steps ----

TBTVerzoegerung::TBTVerzoegerung() : TBTStoredFields(kDelayInfo) {}

void TBTVerzoegerung::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  DrawText(canvas, 60, -22, -54, QStringLiteral("..."), LineColor());
}

void TBTVerzoegerung::SimStart() {
  Position = 1;
  // The ring starts zeroed, so the first Steps outputs are level 0.
  Ring.fill(0.0L);
}

void TBTVerzoegerung::Step() {
  // Position runs over 1 .. Steps, so Position - Steps is at most 0 and k wraps to Position
  // itself: the slot read is the one written Steps steps ago.
  int32_t k = Position - Steps;
  if (k < 1) k += Steps;
  // This read must come before the write below; swapping the two would pass the input through
  // undelayed. Example with Steps 3: the level written at step 1 comes out at step 4.
  SetOutputLevel(OutA, Ring[size_t(k)]);
  Ring[size_t(Position)] = GetInputLevel(InE);
  if (++Position > Steps) Position = 1;
}

int32_t TBTVerzoegerung::EditProperties() {
  OpenDialog(GetUserText()).AddSpinProp(Translate(QStringLiteral("Systemtakte")), Steps, 64,
                                        MaxSteps, 1);
  return RunDialog(true);
}

QString TBTVerzoegerung::GetHint() {
  return TBTLogic::GetHint() + QStringLiteral("\r= ") + QString::number(Steps);
}

// ---- power-on reset ----

TBTPowerOnReset::TBTPowerOnReset() : TBTLogic(kPowerOnResetInfo) {}

void TBTPowerOnReset::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  DrawText(canvas, 40, -14, -32, QStringLiteral("R"), LineColor());
}

void TBTPowerOnReset::SimStart() {
  // The output is high while idle; the reset is a low pulse that Step drives.
  Active = true;
  Started = false;
  SetDigitalOutput(OutReset, true);
}

void TBTPowerOnReset::Step() {
  if (!Active) return;
  if (!Started) {
    // The start tick is taken on the first step, not in SimStart, so the pulse is timed from when
    // stepping begins.
    StartTick = GetTickCount();
    Started = true;
  }
  const uint32_t elapsed = GetTickCount() - StartTick;
  // Counted from the start tick, the output goes low after more than 10 and returns high after
  // more than 100. It then stays high, because Active false makes every later step return early.
  // For example, it is low at elapsed 50 and high at 101.
  if (elapsed > 10) SetDigitalOutput(OutReset, false);
  if (elapsed > 100) {
    SetDigitalOutput(OutReset, true);
    Active = false;
  }
}

// ---- ground ----

TBTMasse::TBTMasse() : TBTLogic(kMasseInfo) {}

void TBTMasse::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = LineColor();
  // A stem above the centre and a wide bar below it, both filled in the line colour.
  canvas.FillRect(TRect{cx - 3, cy - 24, cx + 3, cy + 6});
  canvas.FillRect(TRect{cx - 25, cy + 6, cx + 25, cy + 22});
}

// The output is driven low at every start.
void TBTMasse::SimStart() { SetDigitalOutput(OutGround, false); }

void RegisterTimingClasses() {
  KAL_REGISTER_BAUTEIL(TBTMonoFlop);
  KAL_REGISTER_BAUTEIL(TBTMonoFlopDyn);
  KAL_REGISTER_BAUTEIL(TBTOnOffDelay);
  KAL_REGISTER_BAUTEIL(TBTVerzoegerung);
  KAL_REGISTER_BAUTEIL(TBTPowerOnReset);
  KAL_REGISTER_BAUTEIL(TBTMasse);
}
