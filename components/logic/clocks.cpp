/*
 * Four square-wave clocks that drive one logic output, built from the library records and setting
 * tables here and the shared bases in clocks.h. The two fixed clocks edit and show a single number
 * through TBTFixedClock, which reaches the class's own Interval or Frequency member by reference.
 * The slow clocks only copy State to the output in Step, because State itself is toggled by the
 * display ticks. The fast clock and the VCO toggle inside Step by comparing performance-counter
 * time with StartStamp, so SimStart must set that stamp before the first Step.
 */
#include "components/logic/clocks.h"

#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "platform/canvas.h"
#include "platform/clock.h"

namespace {

constexpr TLibraryInfo kTaktgeberInfo{
    .Caption = {"Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s",
                "Impulsion\r0,1s...1000s"},
    .Prefix = {"G", "G", "G"}, .InputCount = 0, .OutputCount = 1, .HelpContext = 18270,
    .Editable = true, .TimeDriven = true};
constexpr TLibraryInfo kHiTaktInfo{
    .Caption = {"Taktgenerator\r1Hz...1kHz", "Pulse generator\r1Hz...1kHz",
                "Impulsion\r1Hz...1kHz"},
    .Prefix = {"G", "G", "G"}, .InputCount = 0, .OutputCount = 1, .HelpContext = 18275,
    .Editable = true, .TimeDriven = true};
constexpr TLibraryInfo kTaktgeberESInfo{
    .Caption = {"Takt, einstellbar\r0,1s...1000s", "Pulse, adjustable\r0,1s...1000s",
                "Impulsion ajustable\r0,1s...1000s"},
    .Prefix = {"G", "G", "G"}, .InputCount = 1, .InputNames = {"f"}, .OutputCount = 1,
    .OutputNames = {"CLK"}, .HelpContext = 18285, .TimeDriven = true};
constexpr TLibraryInfo kVCOInfo{
    .Caption = {"Takt, einstellbar\r0.01Hz...1kHz", "Pulse, adjustable\r0.01Hz...1kHz",
                "Impulsion ajustable\r0.01Hz...1kHz"},
    .Prefix = {"VCO", "VCO", "VCO"}, .InputCount = 1, .InputNames = {"f"}, .OutputCount = 1,
    .OutputNames = {"CLK"}, .HelpContext = 18290, .TimeDriven = true};

// Interval counts 50 ms display ticks per toggle, so the hint's factor of 100 gives the full
// period: an interval of 5 reads "T = 500 ms".
constexpr TClockSetting kTaktgeberSetting{.Caption = "Intervall", .Unit = " [x100ms]",
                                          .Minimum = 1, .Maximum = 9999, .HintLabel = "\rT = ",
                                          .HintScale = 100, .HintUnit = " ms"};
constexpr TClockSetting kHiTaktSetting{.Caption = "Frequenz", .Unit = " [Hz]", .Minimum = 1,
                                       .Maximum = 1000, .HintLabel = "\rf = ", .HintScale = 1,
                                       .HintUnit = " Hz"};

// Seconds of performance-counter time since `from`.
Extended SecondsSince(int64_t from) {
  return Extended(QueryPerformanceCounter() - from) / Extended(PerfFrequency);
}

// Counter units of `seconds`, halves to even.
int64_t CounterUnits(Extended seconds) {
  // Rounding keeps each moved stamp within half a counter unit of the exact instant.
  return int64_t(std::rint(seconds * Extended(PerfFrequency)));
}

}  // namespace

// ---- TBTClock ----

void TBTClock::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  // A square wave in steps of 10 between heights 20 and 40, running from x = -25 to 25.
  DrawFromTop(canvas, {{-25, 20}, {-20, 20}, {-20, 40}, {-10, 40}, {-10, 20}, {0, 20}, {0, 40},
                       {10, 40}, {10, 20}, {20, 20}, {20, 40}, {25, 40}});
}

// ---- TBTFixedClock ----

int32_t TBTFixedClock::EditProperties() {
  // The spin row edits FValue, which is bound to the subclass's own setting member, so the dialog
  // changes Interval or Frequency directly.
  OpenDialog(GetUserText())
      .AddSpinProp(Translate(QString::fromUtf8(FSetting.Caption)) + QLatin1String(FSetting.Unit),
                   FValue, 64, FSetting.Maximum, FSetting.Minimum);
  return RunDialog(true);
}

QString TBTFixedClock::GetHint() {
  return TBTClock::GetHint() + QLatin1String(FSetting.HintLabel) +
         QString::number(FValue * FSetting.HintScale) + QLatin1String(FSetting.HintUnit);
}

// ---- slow fixed clock ----

TBTTaktgeber::TBTTaktgeber() : TBTSlowClock(kTaktgeberInfo, kTaktgeberSetting) {}

// Step only mirrors State, which TimerTick of the slow-clock base toggles, so the output follows a
// toggle at the next Step.
void TBTTaktgeber::Step() { SetDigitalOutput(OutCLK, State); }

// ---- fast fixed clock ----

TBTHiTakt::TBTHiTakt() : TBTFixedClock(kHiTaktInfo, kHiTaktSetting, Frequency) {}

void TBTHiTakt::SimStart() {
  StartStamp = QueryPerformanceCounter();
  State = false;
  SetDigitalOutput(OutCLK, false);
  // Deadline 1 lies one half period after the stamp, so at 1 kHz the first rise comes 0.5 ms after
  // the start.
  HalfPeriods = 1;
}

// Toggle n falls due n half periods after StartStamp; the stamp moves on by 999 half periods
// at a time, so that the numbers stay small while the instants keep to the grid.
void TBTHiTakt::Step() {
  const Extended halfPeriod = 1.0L / (2.0L * Extended(Frequency));
  // Step toggles at most once per call; if steps come late, the fixed deadlines let later steps
  // catch up one toggle at a time.
  if (Extended(HalfPeriods) * halfPeriod > SecondsSince(StartStamp)) return;
  State = !State;
  SetDigitalOutput(OutCLK, State);
  if (++HalfPeriods >= 1000) {
    // At 1 kHz a half period is 0.5 ms, so each move shifts the stamp by 999 × 0.5 ms = 499.5 ms.
    StartStamp += CounterUnits(999.0L * halfPeriod);
    HalfPeriods = 1;
  }
}

// ---- slow adjustable clock ----

TBTTaktgeber_ES::TBTTaktgeber_ES() : TBTSlowClock(kTaktgeberESInfo) {}

void TBTTaktgeber_ES::Step() {
  SetDigitalOutput(OutCLK, State);
  // Interval is the full period in tenths of a second: "f" = 2.0 gives 20 ticks per toggle. The
  // new value only affects later TimerTick calls, because this step's output was already set.
  Interval = std::clamp(RoundHalfEven(GetAnalogInput(InF) * 10), 1, 10000);
}

// ---- voltage-controlled clock ----

TBTVCO::TBTVCO() : TBTClock(kVCOInfo) {}

void TBTVCO::SimStart() {
  StartStamp = QueryPerformanceCounter();
  State = false;
  SetDigitalOutput(OutCLK, false);
}

void TBTVCO::Step() {
  const int64_t now = QueryPerformanceCounter();
  const double f = double(GetAnalogInput(InF));
  // Values below 0.01, negative ones included, run at 0.01 Hz, which is a half period of 50 s.
  Frequency = f > 1000.0 ? 1000.0 : (f >= 0.01 ? f : 0.01);  // NaN runs at the lowest rate
  const Extended halfPeriod = 1.0L / (2.0L * Extended(Frequency));
  if (halfPeriod > Extended(now - StartStamp) / Extended(PerfFrequency)) return;
  State = !State;
  SetDigitalOutput(OutCLK, State);
  // The stamp moves by the current half period at each toggle, so a change of "f" counts from the
  // last toggle on.
  StartStamp += CounterUnits(halfPeriod);
}

// Registers the four clock classes with the class registry.
void RegisterClockClasses() {
  KAL_REGISTER_BAUTEIL(TBTTaktgeber);
  KAL_REGISTER_BAUTEIL(TBTHiTakt);
  KAL_REGISTER_BAUTEIL(TBTTaktgeber_ES);
  KAL_REGISTER_BAUTEIL(TBTVCO);
}
