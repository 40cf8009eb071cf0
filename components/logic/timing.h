#pragma once
// Components that shape logic signals in time: monoflops (performance counter), the switch
// delay (50 ms display ticks), the delay by simulation steps, the power-on reset (tick count)
// and the ground symbol.
#include <QString>
#include <array>
#include <cstdint>

#include "components/logic/gates.h"
#include "core/stored_fields.h"

class TIniFile;

// A monoflop: a falling edge of "|E" starts a pulse ("Q" high, "/Q" low); "/RST" low ends it.
// The running pulse is retained across runs.
class TBTMonoFlopBase : public TBTLogic {
 public:
  // The reset input follows the class's own inputs.
  enum : int32_t { InE };
  enum : int32_t { OutNQ, OutQ };
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;

  bool Triggered = false;
  bool Retrigger = true;
  bool LastTrigger = false;
  int64_t StartStamp = 0;

 protected:
  // resetInput: the index of "/RST"; pulseTop: the pulse symbol's upper line relative to the
  // body top, or (when fromCentre) to the body centre.
  TBTMonoFlopBase(const TLibraryInfo& info, int32_t resetInput, int32_t pulseTop, bool fromCentre)
      : TBTLogic(info), FResetInput(resetInput), FPulseTop(pulseTop), FFromCentre(fromCentre) {}
  // Read before the trigger in each step.
  virtual void ReadDuration() {}
  // True once a pulse that has lasted `seconds` is over.
  virtual bool PulseOver(Extended seconds) const = 0;

 private:
  void WriteOutputs(bool q);
  int32_t FResetInput;
  int32_t FPulseTop;
  bool FFromCentre;
};

// Monoflop with a set duration in seconds.
class TBTMonoFlop : public TBTMonoFlopBase {
 public:
  enum : int32_t { InRST = InE + 1 };
  TBTMonoFlop();
  int32_t EditProperties() override;
  QString GetHint() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  Extended Duration = 1.0L;

 protected:
  bool PulseOver(Extended seconds) const override { return !(Duration > seconds); }
};

// Monoflop whose duration in seconds comes from input "T".
class TBTMonoFlopDyn : public TBTStoredFields<TBTMonoFlopBase, TBTMonoFlopDyn> {
 public:
  enum : int32_t { InT = InE + 1, InRST };
  TBTMonoFlopDyn();
  int32_t EditProperties() override;
  auto StoredFields() { return std::tie(Retrigger); }

  int32_t DurationMs = 1;

 protected:
  void ReadDuration() override;
  bool PulseOver(Extended seconds) const override {
    return !(seconds * 1000.0L < Extended(DurationMs));
  }
};

// Switch-on and switch-off delay in 50 ms ticks.
class TBTOnOffDelay : public TBTStoredFields<TBTLogic, TBTOnOffDelay> {
 public:
  enum : int32_t { InIn };
  enum : int32_t { OutOut };
  TBTOnOffDelay();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  void TimerTick() override;
  int32_t EditProperties() override;

  int32_t OnDelay = 0;
  int32_t OffDelay = 0;
  auto StoredFields() { return std::tie(OnDelay, OffDelay); }
  bool Rising = false;
  int32_t TickCount = 0;
  bool LastInput = false;
  bool State = false;
};

// Delay by 1 .. 100 simulation steps; the level passes as a number.
class TBTVerzoegerung : public TBTStoredFields<TBTLogic, TBTVerzoegerung> {
 public:
  enum : int32_t { InE };
  enum : int32_t { OutA };
  static constexpr int32_t MaxSteps = 100;

  TBTVerzoegerung();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  int32_t EditProperties() override;
  QString GetHint() override;

  int32_t Steps = 1;
  // A delay outside 1 .. 100 is refused (the ring has 100 places).
  auto StoredFields() { return std::tuple(TRangedInteger{Steps, 1, MaxSteps}); }
  int32_t Position = 1;
  std::array<Extended, MaxSteps + 1> Ring{};  // entries 1 .. 100
};

// High at run start, low from about 10 ms to 100 ms after the first step, then high.
class TBTPowerOnReset : public TBTLogic {
 public:
  enum : int32_t { OutReset };
  TBTPowerOnReset();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  bool Active = false;
  bool Started = false;
  uint32_t StartTick = 0;
};

// A constant low.
class TBTMasse : public TBTLogic {
 public:
  enum : int32_t { OutGround };
  TBTMasse();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
};

void RegisterTimingClasses();
