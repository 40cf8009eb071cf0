#pragma once
// What the control components share: fixed texts and pins per class, the step-response
// picture or body text, and for the time-based ones the sample interval, its record field pair
// and the property dialog frame.
#include <QString>
#include <cstdint>

#include "components/analog/sample_intervals.h"
#include "components/retained_fields.h"
#include "core/globals.h"
#include "core/library_component.h"
#include "platform/clock.h"

class TPropScrollbox;

// The little step-response picture drawn on the body.
enum class TResponseCurve { None, P, PI, PD, PID, PT1, PT2, DT1 };

// A control class: its fixed settings (one output) and what its body shows.
struct TControlInfo {
  TLibraryInfo Info;  // its body text, where it has one, is drawn as below
  TResponseCurve Curve = TResponseCurve::None;
  // Old files (version below 3) numbered the interval list from its eighth entry.
  bool ShiftOldIntervalIndex = false;
  int32_t BodyTextHeight = 0;
  int32_t BodyTextDx = 0;  // from the body centre
};

class TBTControl : public TBTLibrary {
 public:
  void Paint(TCanvas& canvas) override;
  // Empty for a language index outside 0 .. 2.
  QString GetTypeCaption() override;

 protected:
  explicit TBTControl(const TControlInfo& info) : TBTLibrary(info.Info), FControlInfo(info) {}
  // Seconds from counter reading `from` to `to`.
  static Extended Seconds(int64_t from, int64_t to) {
    return Extended(to - from) / Extended(PerfFrequency);
  }
  // Counter counts of a time span, rounded halves to even.
  static int64_t Counts(Extended seconds);

  const TControlInfo& FControlInfo;

 private:
  void DrawCurve(TCanvas& canvas);
};

// Dialog texts that must live while the dialog runs.
struct TControlDialogTexts {
  QString FoText;
};

// A control component that computes on every step ("Max") or at an interval of the list.
class TBTSampled : public TBTControl {
 public:
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  // Sample-interval row, the class's rows, the design rows; after the dialog, whatever its
  // result, the class takes its texts back and the interval is stored.
  int32_t EditProperties() override;

  int16_t IntervalIndex = 0;
  double Interval = -1.0;  // seconds as the six-byte real holds them; 0 or less: "Max"
  int64_t TimeRef = 0;     // performance-counter reading

 protected:
  using TBTControl::TBTControl;
  virtual void AddRows(TPropScrollbox& props, TControlDialogTexts& texts);
  virtual void ApplyRows(const TControlDialogTexts& texts);

  // Whether a computation is due at `now`, with the time span h it stands for; moves TimeRef on.
  // On a grid (Interval above 0) one is due once an interval has passed and stands for one
  // interval however late it comes, the grid moving on by one interval: counting from the grid
  // instant would add the growing lag again on every step. At "Max" every step is one and
  // stands for the time since the last.
  bool TakeTimeStep(int64_t now, Extended& h) {
    if (Interval > 0) {
      if (Seconds(TimeRef, now) < Interval) return false;
      h = Interval;
      TimeRef += Counts(Interval);
    } else {
      h = Seconds(TimeRef, now);
      TimeRef = now;
    }
    return true;
  }
};

// The derivative of a filtered signal: the filter with its dialog rows (after the base's rows)
// and the last filtered value; shared by the differentiator, the DT1 element and the PD and PID
// controllers.
template <class TBase>
class TBTFilteredDerivative : public TBase {
 public:
  Extended LastFiltered = 0;
  TFilter Filter;

 protected:
  using TBase::TBase;
  void AddRows(TPropScrollbox& props, TControlDialogTexts& texts) override {
    TBase::AddRows(props, texts);
    Filter.AddRows(props, texts.FoText);
  }
  void ApplyRows(const TControlDialogTexts& texts) override {
    Filter.ApplyRows(texts.FoText);
    TBase::ApplyRows(texts);
  }
  // The change of the filtered value since the last computation, which is now.
  Extended TakeChange(Extended filtered, int64_t now) {
    const Extended change = filtered - LastFiltered;
    LastFiltered = filtered;
    this->TimeRef = now;
    return change;
  }
  // A run starts with no derivative memory, a restarted filter and time measured from now.
  void RestartDerivative() {
    this->TimeRef = QueryPerformanceCounter();
    LastFiltered = 0;
    Filter.Reset();
  }
};

// An element whose state is integrated over real time, starts at zero with each run and is
// retained between runs. Self lists the state in RetainedFields(), shows it in ShowRetained()
// and advances it by a time step of h seconds in Integrate(h). While its low-active reset input
// Self::InRST is low, the state and the output are zero and the time base follows the counter.
template <class Self>
class TBTIntegratedState : public TBTRetainedFields<TBTSampled, Self> {
 public:
  void SimStart() override {
    this->TimeRef = QueryPerformanceCounter();
    Clear();
  }
  void Step() override {
    const int64_t now = QueryPerformanceCounter();
    if (!this->GetDigitalInput(Self::InRST)) {
      Clear();
      this->TimeRef = now;
      return;
    }
    Extended h = 0;
    if (this->TakeTimeStep(now, h)) static_cast<Self&>(*this).Integrate(h);
  }

 protected:
  using TBTRetainedFields<TBTSampled, Self>::TBTRetainedFields;

 private:
  void Clear() {
    Self& self = static_cast<Self&>(*this);
    std::apply([](const auto&... field) { ((field.Value = 0), ...); }, self.RetainedFields());
    self.ShowRetained();
  }
};
