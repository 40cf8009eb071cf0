#pragma once
// The mean-value component: samples its input on the 50 ms display tick at an interval of its
// own list and outputs the mean of the last N samples.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "components/analog/analog_base.h"

struct TMeanInterval {
  const char* Caption;  // shown untranslated
  double Seconds;
};

inline constexpr int32_t MeanIntervalCount = 14;
extern const std::array<TMeanInterval, MeanIntervalCount> MeanIntervals;
// The entry's seconds as the six-byte real stores them; index outside the list: -1.
double MeanIntervalSeconds(int32_t index);

class TBTMittelwert : public TBTAnalog {
 public:
  enum : int32_t { InE };
  enum : int32_t { OutA };
  static constexpr int32_t RingSize = 1000;
  static constexpr int32_t MinSampleCount = 2;

  TBTMittelwert();
  // 0.1 s and N = 2.
  void Create() override;
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void TimerTick() override;
  // The inherited record, the interval (6 raw bytes), its index (2 raw bytes), the sample
  // count (Integer).
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  int32_t EditProperties() override;

  // Interval := seconds; the ticks per sample follow; the next tick takes a sample.
  void SetInterval(double seconds);

  int16_t IntervalIndex = 0;
  double Interval = 0;  // seconds, as the six-byte real holds them
  uint16_t TicksPerSample = 0;
  uint16_t TickCount = 0;
  int32_t SampleCount = MinSampleCount;
  int32_t FilledCount = 0;  // ring position of the last sample, 1 .. SampleCount
  bool Filling = false;
  std::array<Extended, RingSize> Ring{};  // entry k holds ring position k + 1
};

void RegisterMeanValueClasses();
