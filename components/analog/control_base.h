#pragma once
// What the control components share: fixed texts and pins per class, the step-response
// picture or body text, and for the time-based ones the sample interval, its record field pair
// and the property dialog frame.
#include <QString>
#include <array>
#include <cstdint>

#include "components/analog/sample_intervals.h"
#include "core/body_drawing.h"
#include "core/globals.h"

class TPropScrollbox;

// The little step-response picture drawn on the body.
enum class TResponseCurve { None, P, PI, PD, PID, PT1, PT2, DT1 };

struct TControlInfo {
  std::array<const char*, 3> Caption;  // German, English, French
  const char* Prefix;
  std::array<const char*, 6> InputNames;  // top down; the count is the input count
  int32_t InputCount;
  const char* OutputName;
  int32_t HelpContext;
  bool Editable;
  TResponseCurve Curve;
  const char* BodyText;  // nullptr for the classes that draw a curve
  int32_t BodyTextHeight;
  int32_t BodyTextDx;  // from the body centre
  // Old files (version below 3) numbered the interval list from its eighth entry.
  bool ShiftOldIntervalIndex;
};

class TBTControl : public TGrundBT {
 public:
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetTypeCaption() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  // Refuses (EReadError) a record whose pin counts Step cannot work with.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

 protected:
  explicit TBTControl(const TControlInfo& info) : FInfo(info) {}
  // Seconds from counter reading `from` to `to`.
  static Extended Seconds(int64_t from, int64_t to) {
    return Extended(to - from) / Extended(PerfFrequency);
  }
  // Counter counts of a time span, rounded halves to even.
  static int64_t Counts(Extended seconds);
  // The section of the retained-state file: level path + "." + prefix + number.
  QString StateSection(const QString& levelPath) const;

  const TControlInfo& FInfo;

 private:
  void DrawCurve(TCanvas& canvas);
};

// Dialog texts that must live while the dialog runs.
struct TControlDialogTexts {
  QString MinText;
  QString MaxText;
  QString InitText;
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
};
