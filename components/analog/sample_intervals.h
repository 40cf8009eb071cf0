#pragma once
// The sample intervals of the time-based control components and the four-stage low-pass
// filter that the differentiating ones put in front of their derivative.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <numbers>

#include "platform/basic_types.h"

class TPropScrollbox;
class TReader;
class TWriter;

struct TSampleInterval {
  const char* Caption;  // shown untranslated
  double Seconds;       // -1 for "Max": compute on every step
};

inline constexpr int32_t SampleIntervalCount = 21;
extern const std::array<TSampleInterval, SampleIntervalCount> SampleIntervals;

// The captions in list order, for the drop-down row.
QStringList SampleIntervalCaptions();
// The entry's seconds as the six-byte real stores them (0.001 is slightly above 0.001);
// index outside the list: -1 ("Max").
double SampleIntervalSeconds(int32_t index);

// Record field pair: the 6 bytes of the interval, then the 2 bytes of the index, untagged.
// The caller adjusts the index of old files.
void WriteSampleInterval(TWriter& writer, double interval, int16_t intervalIndex);
void ReadSampleInterval(TReader& reader, double& interval, int16_t& intervalIndex);

// The "Abtastrate" drop-down row, bound to indexCopy, which the caller initialises from its
// IntervalIndex and keeps alive while the dialog runs.
void AddSampleIntervalRow(TPropScrollbox& props, int32_t& indexCopy);
// After the dialog, whatever its result: stores the copy and the entry's seconds. A copy
// outside the list changes nothing.
void ApplySampleInterval(int32_t indexCopy, int16_t& intervalIndex, double& interval);

// Four cascaded forward-Euler low-pass stages with time constant 1/Omega, timed by the
// performance counter. Owned by its component; no virtual operations.
class TFilter {
 public:
  static constexpr Extended StageLimit = 1e20L;

  // One step: returns x unchanged while disabled (LastCount then stays as it is).
  Extended Process(Extended x);
  // LastCount := now; clears the first StageCount stages (at most all eight).
  void Reset();
  // Kind, Enabled, Omega, Spare, StageCount as typed values.
  void WriteData(TWriter& writer) const;
  void ReadData(TReader& reader);

  // Dialog rows "Filter" heading, "Aktivieren" and "Filter fo [Hz]". foText must outlive the
  // dialog; ApplyRows takes fo from it after the dialog, whatever the result.
  void AddRows(TPropScrollbox& props, QString& foText);
  void ApplyRows(const QString& foText);

  int32_t Kind = 1;  // stored, not otherwise used
  bool Enabled = false;
  Extended Omega = 2 * std::numbers::pi_v<Extended> * 10;  // rad/s, fo = 10 Hz
  std::array<Extended, 8> Stages{};
  int64_t LastCount = 0;
  uint8_t Spare = 0;  // stored as an Integer, read back into one byte
  int32_t StageCount = 4;
};
