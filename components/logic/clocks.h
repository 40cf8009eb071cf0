#pragma once
// The clock generators: a square wave on one logic output. The slow clocks count the 50 ms
// display ticks, the fast ones time their half periods with the performance counter.
#include <QString>
#include <cstdint>

#include "components/logic/gates.h"
#include "core/stored_fields.h"

// Common body of the four clocks: the square-wave symbol.
class TBTClock : public TBTLogic {
 public:
  enum : int32_t { OutCLK };
  void Paint(TCanvas& canvas) override;

  bool State = false;

 protected:
  explicit TBTClock(const TLibraryInfo& info) : TBTLogic(info) {}
};

// How a clock with one whole-number setting shows it.
struct TClockSetting {
  const char* Caption;  // translated
  const char* Unit;     // after the caption
  int32_t Minimum;
  int32_t Maximum;
  const char* HintLabel;
  int32_t HintScale;  // the hint shows the value times this
  const char* HintUnit;
};

// A clock with one whole-number setting: edited in a spin row, shown in the hint and stored
// after the inherited record. The number stays a member of the class under its own name.
class TBTFixedClock : public TBTStoredFields<TBTClock, TBTFixedClock> {
 public:
  int32_t EditProperties() override;
  QString GetHint() override;
  auto StoredFields() { return std::tie(FValue); }

 protected:
  TBTFixedClock(const TLibraryInfo& info, const TClockSetting& setting, int32_t& value)
      : TBTStoredFields(info), FSetting(setting), FValue(value) {}

 private:
  const TClockSetting& FSetting;
  int32_t& FValue;
};

// A slow clock: its level toggles every Interval display ticks and is kept from one run to
// the next.
template <class Base>
class TBTSlowClock : public Base {
 public:
  void SimStart() override { TickCount = 0; }
  // The count restarts once it reaches the interval or has passed it (the interval may have
  // been lowered meanwhile), so the clock never stalls.
  void TimerTick() override {
    if (++TickCount >= Interval) {
      this->State = !this->State;
      TickCount = 0;
    }
  }

  int32_t Interval = 1;
  int32_t TickCount = 0;

 protected:
  explicit TBTSlowClock(const TLibraryInfo& info) : Base(info) {}
  // A fixed clock whose setting is the interval.
  TBTSlowClock(const TLibraryInfo& info, const TClockSetting& setting)
      : Base(info, setting, Interval) {}
};

// Slow clock with a fixed half period of Interval ticks (0.1 s .. 1000 s full period).
class TBTTaktgeber : public TBTSlowClock<TBTFixedClock> {
 public:
  TBTTaktgeber();
  void Step() override;
};

// Fast clock of 1 Hz .. 1 kHz.
class TBTHiTakt : public TBTFixedClock {
 public:
  TBTHiTakt();
  void Step() override;
  void SimStart() override;

  int32_t Frequency = 1000;
  int32_t HalfPeriods = 1;
  int64_t StartStamp = 0;
};

// Slow clock whose full period in seconds comes from input "f".
class TBTTaktgeber_ES : public TBTSlowClock<TBTClock> {
 public:
  enum : int32_t { InF };
  TBTTaktgeber_ES();
  void Step() override;
};

// Clock whose frequency in Hz comes from input "f" (0.01 .. 1000).
class TBTVCO : public TBTClock {
 public:
  enum : int32_t { InF };
  TBTVCO();
  void Step() override;
  void SimStart() override;

  double Frequency = 1000.0;
  int64_t StartStamp = 0;
};

void RegisterClockClasses();
