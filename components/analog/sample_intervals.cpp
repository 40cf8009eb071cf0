/*
 * Holds the table of sample intervals with their captions and seconds, converts an entry to the
 * seconds a six-byte real stores, reads and writes the interval and index of a record, and builds
 * and applies the "Abtastrate" dialog row. It also implements the four-stage low-pass filter.
 * Reset sets its time base and clears stages, Process advances all four stages by the counter time
 * elapsed since its previous call, and AddRows and ApplyRows edit the cut-off through its
 * frequency text.
 */
#include "components/analog/sample_intervals.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/real48.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/clock.h"

// Index 0 is "Max" with -1 seconds, and the rest rise from 1 ms to 30 min; a stored index refers
// to this order.
const std::array<TSampleInterval, SampleIntervalCount> SampleIntervals = {{
    {"Max", -1.0},   {"1 ms", 0.001},  {"2 ms", 0.002},   {"5 ms", 0.005},   {"10 ms", 0.01},
    {"20 ms", 0.02}, {"50 ms", 0.05},  {"100 ms", 0.1},   {"200 ms", 0.2},   {"500 ms", 0.5},
    {"1 s", 1},      {"2 s", 2},       {"5 s", 5},        {"10 s", 10},      {"30 s", 30},
    {"1 min", 60},   {"2 min", 120},   {"5 min", 300},    {"10 min", 600},   {"20 min", 1200},
    {"30 min", 1800},
}};

QStringList SampleIntervalCaptions() {
  QStringList captions;
  for (const TSampleInterval& entry : SampleIntervals) captions << QString::fromLatin1(entry.Caption);
  return captions;
}

double SampleIntervalSeconds(int32_t index) {
  if (index < 0 || index >= SampleIntervalCount) return -1.0;
  // The round trip makes the returned seconds compare equal to an interval read back from a
  // record.
  const TReal48Bytes bytes = DoubleToReal48(SampleIntervals[size_t(index)].Seconds);
  return Real48ToDouble(bytes.data());
}

void WriteSampleInterval(TWriter& writer, double interval, int16_t intervalIndex) {
  WriteRawReal48(writer, interval);
  WriteRawInt16(writer, intervalIndex);
}

void ReadSampleInterval(TReader& reader, double& interval, int16_t& intervalIndex) {
  interval = ReadRawReal48(reader);
  intervalIndex = ReadRawInt16(reader);
}

void AddSampleIntervalRow(TPropScrollbox& props, int32_t& indexCopy) {
  props.AddComboProp(Translate("Abtastrate"), indexCopy, 64, SampleIntervalCaptions());
}

void ApplySampleInterval(int32_t indexCopy, int16_t& intervalIndex, double& interval) {
  if (indexCopy < 0 || indexCopy >= SampleIntervalCount) return;
  intervalIndex = int16_t(indexCopy);
  interval = SampleIntervalSeconds(indexCopy);
}

Extended TFilter::Process(Extended x) {
  if (!Enabled) return x;
  const int64_t now = QueryPerformanceCounter();
  // dt is the counter time since the previous call, in seconds, and k = dt·Omega is the Euler
  // weight; e.g. 1 ms at the default 10 Hz (Omega ≈ 62.8) gives k ≈ 0.063.
  const Extended dt = Extended(now - LastCount) / Extended(PerfFrequency);
  const Extended k = dt * Omega;
  LastCount = now;
  Extended in = x;
  // Each stage moves toward its input by k times the gap and feeds the next. The clamp keeps a
  // large k finite, and a NaN becomes +StageLimit.
  for (int i = 0; i < 4; ++i) {
    Extended s = Stages[size_t(i)] + k * (in - Stages[size_t(i)]);
    if (s > StageLimit || std::isnan(s)) s = StageLimit;
    if (s < -StageLimit) s = -StageLimit;
    Stages[size_t(i)] = s;
    in = s;
  }
  // Only the fourth stage is the output, whatever StageCount holds.
  return Stages[3];
}

void TFilter::Reset() {
  LastCount = QueryPerformanceCounter();
  // StageCount is read from the record, so it is clamped into 0..8 before it bounds the fill.
  const int32_t count = std::clamp<int32_t>(StageCount, 0, int32_t(Stages.size()));
  std::fill_n(Stages.begin(), count, Extended(0));
}

void TFilter::WriteData(TWriter& writer) const {
  writer.WriteInteger(Kind);
  writer.WriteBoolean(Enabled);
  writer.WriteFloat(Omega);
  writer.WriteInteger(Spare);
  writer.WriteInteger(StageCount);
}

// Reads the fields in the order WriteData writes them; a change to one must be mirrored in the
// other.
void TFilter::ReadData(TReader& reader) {
  Kind = reader.ReadInteger();
  Enabled = reader.ReadBoolean();
  Omega = reader.ReadFloat();
  Spare = uint8_t(reader.ReadInteger());
  StageCount = reader.ReadInteger();
}

namespace {

// The frequency the "fo" row shows for `omega`.
QString FoText(Extended omega) {
  // fo = Omega / 2π; the default Omega of 2π·10 shows as 10.
  return TNumberLimits().Shown(omega / (2 * std::numbers::pi_v<Extended>));
}

}  // namespace

void TFilter::AddRows(TPropScrollbox& props, QString& foText) {
  foText = FoText(Omega);
  props.AddCaptionProp(Translate("Filter"));
  props.AddCheckProp(Translate("Aktivieren"), Enabled);
  props.AddNumberProp(Translate("Filter") + QStringLiteral(" fo [Hz]"), foText, 64);
}

void TFilter::ApplyRows(const QString& foText) {
  // The frequency reads back as the cut-off only to the last digit: an untouched row keeps it.
  if (foText == FoText(Omega)) return;
  // Hz back to rad/s; e.g. "50" gives Omega = 100π ≈ 314.2.
  Omega = TextToValue(foText) * 2 * std::numbers::pi_v<Extended>;
}
