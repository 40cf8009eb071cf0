/*
 * Moving mean of the input, sampled on the 50 ms display tick. Every TicksPerSample ticks the
 * input goes into a ring of SampleCount values, and the output shows their mean. After a run
 * starts or the settings change, the mean covers only the samples taken so far until the ring is
 * full. The sample interval is picked from a table and stored together with its index.
 */
#include "components/analog/mean_value.h"

#include <algorithm>
#include <cmath>

#include "components/analog/sample_intervals.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/real48.h"
#include "core/stream.h"
#include "platform/canvas.h"

// Dialog captions and their seconds; the combo position is IntervalIndex.
const std::array<TMeanInterval, MeanIntervalCount> MeanIntervals = {{
    {"0.1 s", 0.1},
    {"0.2 s", 0.2},
    {"0.5 s", 0.5},
    {"1 s", 1},
    {"2 s", 2},
    {"5 s", 5},
    {"10 s", 10},
    {"30 s", 30},
    {"1 min", 60},
    {"2 min", 120},
    {"5 min", 300},
    {"10 min", 600},
    {"20 min", 1200},
    {"30 min", 1800},
}};

double MeanIntervalSeconds(int32_t index) {
  if (index < 0 || index >= MeanIntervalCount) return -1.0;
  // An index outside the table gives -1; otherwise the seconds pass through the 48-bit real format
  // and back, so they carry that format's precision.
  return Real48ToDouble(DoubleToReal48(MeanIntervals[size_t(index)].Seconds).data());
}

namespace {

constexpr TLibraryInfo kMeanInfo{
    .Caption = {"Mittelwert", "Mean value", "Valeur moyenne"}, .Prefix = {"MW", "MV", "VM"},
    .InputCount = 1, .InputNames = {"E"}, .OutputCount = 1, .OutputNames = {"A"},
    .HelpContext = 18435, .Editable = true, .TimeDriven = true};

constexpr double kTicksPerSecond = 20;  // the 50 ms display tick

}  // namespace

TBTMittelwert::TBTMittelwert() : TBTAnalog(kMeanInfo) {}

void TBTMittelwert::Create() {
  TBTAnalog::Create();
  IntervalIndex = 0;
  Interval = MeanIntervalSeconds(0);
  // Two ticks match the 0.1 s of interval 0 at 20 ticks per second.
  TicksPerSample = 2;
  TickCount = 0;
  SampleCount = MinSampleCount;
}

void TBTMittelwert::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawText(canvas, 40, -32, -34, Lang3("MW", "MV", "VM"), LineColor());
}

void TBTMittelwert::SetInterval(double seconds) {
  Interval = seconds;
  // A tick count that 16 bits cannot hold (only from a damaged record) is limited to them.
  const double ticks = std::rint(seconds * kTicksPerSecond);
  // 0.1 s gives 2 ticks and 30 min gives 36000; 0.02 s rounds to 0 and is raised to 1.
  TicksPerSample = std::isnan(ticks) ? uint16_t(1) : uint16_t(std::clamp(ticks, 1.0, 65535.0));
  // One short of a full count, so the first tick after this takes a sample.
  TickCount = uint16_t(TicksPerSample - 1);
}

void TBTMittelwert::SimStart() {
  // The output starts at the present input, not at 0.
  SetAnalogOutput(OutA, GetAnalogInput(InE));
  TickCount = uint16_t(TicksPerSample - 1);
  Filling = true;
  FilledCount = 0;
  Ring.fill(0);
}

void TBTMittelwert::TimerTick() {
  TickCount = uint16_t(TickCount + 1);
  if (TickCount != TicksPerSample) return;
  ++FilledCount;
  // FilledCount is one past the slot written; it wraps to 0 once it reaches SampleCount.
  Ring[size_t(FilledCount - 1)] = GetAnalogInput(InE);
  // Summed afresh in ring order: no running sum to drift.
  const int32_t count = Filling ? FilledCount : SampleCount;
  Extended sum = 0;
  for (int32_t k = 0; k < count; ++k) sum += Ring[size_t(k)];
  SetAnalogOutput(OutA, sum / count);
  // This check must come before the wrap below, which sets FilledCount back to 0 and would hide
  // the full ring.
  if (Filling && FilledCount == SampleCount) Filling = false;
  if (FilledCount == SampleCount) FilledCount = 0;
  TickCount = 0;
}

void TBTMittelwert::WriteData(TStream& stream, TWriter& writer) {
  TBTAnalog::WriteData(stream, writer);
  WriteSampleInterval(writer, Interval, IntervalIndex);
  writer.WriteInteger(SampleCount);
}

void TBTMittelwert::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTAnalog::ReadData(stream, reader, fileVersion);
  double interval = 0;
  ReadSampleInterval(reader, interval, IntervalIndex);
  // The ring holds RingSize samples; a count outside the dialog's range cannot be averaged.
  SampleCount = std::clamp(reader.ReadInteger(), MinSampleCount, RingSize);
  // The tick count is derived anew from the interval just read.
  SetInterval(interval);
}

int32_t TBTMittelwert::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  QStringList captions;
  for (const TMeanInterval& entry : MeanIntervals) captions << QString::fromLatin1(entry.Caption);
  int32_t index = IntervalIndex;
  props.AddComboProp(Translate(QStringLiteral("Abtastrate")), index, 64, captions);
  props.AddSpinProp(Translate(QStringLiteral("Anzahl der Messwerte zur Bildung des Mittelwertes")),
                    SampleCount, 64, RingSize, MinSampleCount);
  const int32_t result = RunDialog(true);
  // An index outside the table keeps the old interval.
  if (index >= 0 && index < MeanIntervalCount) {
    IntervalIndex = int16_t(index);
    SetInterval(MeanIntervalSeconds(index));
  }
  // Restarts the mean with the new settings and empties the ring.
  SimStart();
  return result;
}

void RegisterMeanValueClasses() {
  KAL_REGISTER_BAUTEIL(TBTMittelwert);
}
