#include "components/logic/clocks.h"

#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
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

// Seconds of performance-counter time since `from`.
Extended SecondsSince(int64_t from) {
  return Extended(QueryPerformanceCounter() - from) / Extended(PerfFrequency);
}

// Counter units of `seconds`, halves to even.
int64_t CounterUnits(Extended seconds) {
  return int64_t(std::rint(seconds * Extended(PerfFrequency)));
}

// One tick of a slow clock. The count restarts once it reaches the interval or has passed it
// (the interval may have been lowered meanwhile), so the clock never stalls.
void CountTick(int32_t& tickCount, int32_t interval, bool& state) {
  if (++tickCount >= interval) {
    state = !state;
    tickCount = 0;
  }
}

}  // namespace

// ---- TBTClock ----

void TBTClock::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  const int32_t cx = CentreX();
  const int32_t t = BodyRect.Top;
  canvas.Pen.Color = LineColor();
  canvas.Pen.Width = 2;
  canvas.Polyline({{cx - 25, t + 20}, {cx - 20, t + 20}, {cx - 20, t + 40}, {cx - 10, t + 40},
                   {cx - 10, t + 20}, {cx, t + 20}, {cx, t + 40}, {cx + 10, t + 40},
                   {cx + 10, t + 20}, {cx + 20, t + 20}, {cx + 20, t + 40}, {cx + 25, t + 40}});
}

int32_t TBTClock::EditSpin(const QString& caption, int32_t& value, int32_t maximum,
                           int32_t minimum) {
  OpenDialog(GetUserText()).AddSpinProp(caption, value, 64, maximum, minimum);
  return RunDialog(true);
}

// ---- slow fixed clock ----

TBTTaktgeber::TBTTaktgeber() : TBTClock(kTaktgeberInfo) {}

void TBTTaktgeber::Step() { SetDigitalOutput(OutCLK, State); }

// The level is kept: a later run starts where the previous one ended.
void TBTTaktgeber::SimStart() { TickCount = 0; }

void TBTTaktgeber::TimerTick() { CountTick(TickCount, Interval, State); }

int32_t TBTTaktgeber::EditProperties() {
  return EditSpin(Translate(QStringLiteral("Intervall")) + QStringLiteral(" [x100ms]"), Interval,
                  9999, 1);
}

QString TBTTaktgeber::GetHint() {
  return TBTClock::GetHint() + QStringLiteral("\rT = ") + QString::number(Interval * 100) +
         QStringLiteral(" ms");
}

void TBTTaktgeber::WriteData(TStream& stream, TWriter& writer) {
  TBTClock::WriteData(stream, writer);
  writer.WriteInteger(Interval);
}

void TBTTaktgeber::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTClock::ReadData(stream, reader, fileVersion);
  Interval = reader.ReadInteger();
}

// ---- fast fixed clock ----

TBTHiTakt::TBTHiTakt() : TBTClock(kHiTaktInfo) {}

void TBTHiTakt::SimStart() {
  StartStamp = QueryPerformanceCounter();
  State = false;
  SetDigitalOutput(OutCLK, false);
  HalfPeriods = 1;
}

// Toggle n falls due n half periods after StartStamp; the stamp moves on by 999 half periods
// at a time, so that the numbers stay small while the instants keep to the grid.
void TBTHiTakt::Step() {
  const Extended halfPeriod = 1.0L / (2.0L * Extended(Frequency));
  if (Extended(HalfPeriods) * halfPeriod > SecondsSince(StartStamp)) return;
  State = !State;
  SetDigitalOutput(OutCLK, State);
  if (++HalfPeriods >= 1000) {
    StartStamp += CounterUnits(999.0L * halfPeriod);
    HalfPeriods = 1;
  }
}

int32_t TBTHiTakt::EditProperties() {
  return EditSpin(Translate(QStringLiteral("Frequenz")) + QStringLiteral(" [Hz]"), Frequency,
                  1000, 1);
}

QString TBTHiTakt::GetHint() {
  return TBTClock::GetHint() + QStringLiteral("\rf = ") + QString::number(Frequency) +
         QStringLiteral(" Hz");
}

void TBTHiTakt::WriteData(TStream& stream, TWriter& writer) {
  TBTClock::WriteData(stream, writer);
  writer.WriteInteger(Frequency);
}

void TBTHiTakt::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTClock::ReadData(stream, reader, fileVersion);
  Frequency = reader.ReadInteger();
}

// ---- slow adjustable clock ----

TBTTaktgeber_ES::TBTTaktgeber_ES() : TBTClock(kTaktgeberESInfo) {}

void TBTTaktgeber_ES::SimStart() { TickCount = 0; }

void TBTTaktgeber_ES::Step() {
  SetDigitalOutput(OutCLK, State);
  Interval = std::clamp(RoundHalfEven(GetAnalogInput(InF) * 10), 1, 10000);
}

void TBTTaktgeber_ES::TimerTick() { CountTick(TickCount, Interval, State); }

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
  Frequency = f > 1000.0 ? 1000.0 : (f >= 0.01 ? f : 0.01);  // NaN runs at the lowest rate
  const Extended halfPeriod = 1.0L / (2.0L * Extended(Frequency));
  if (halfPeriod > Extended(now - StartStamp) / Extended(PerfFrequency)) return;
  State = !State;
  SetDigitalOutput(OutCLK, State);
  StartStamp += CounterUnits(halfPeriod);
}

void RegisterClockClasses() {
  KAL_REGISTER_BAUTEIL(TBTTaktgeber);
  KAL_REGISTER_BAUTEIL(TBTHiTakt);
  KAL_REGISTER_BAUTEIL(TBTTaktgeber_ES);
  KAL_REGISTER_BAUTEIL(TBTVCO);
}
