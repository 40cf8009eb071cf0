/*
 * Provides the painting and timing shared by the control components, and the sample-interval
 * handling of the time-based ones. TBTControl draws the library body, an optional body text and a
 * step-response picture. TBTSampled writes and reads its interval after the base data, in the same
 * order. It also frames the property dialog with the AddRows and ApplyRows hooks that subclasses
 * extend.
 */
#include "components/analog/control_base.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/analog/analog_base.h"
#include "core/globals.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"
#include "platform/colors.h"

QString TBTControl::GetTypeCaption() {
  return Language > 2 ? QString() : TBTLibrary::GetTypeCaption();
}

int64_t TBTControl::Counts(Extended seconds) {
  // At a counter frequency of 10,000,000 Hz, 0.5 s gives 5,000,000 counts.
  return int64_t(std::rint(seconds * Extended(PerfFrequency)));
}

void TBTControl::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  if (Info().BodyText)
    DrawText(canvas, FControlInfo.BodyTextHeight, FControlInfo.BodyTextDx, -50,
             Info().BodyText.Text(), LineColor());
  // The picture is drawn only for classes that name a curve.
  if (FControlInfo.Curve != TResponseCurve::None) DrawCurve(canvas);
}

// A black 80 x 80 screen with the step response in red.
void TBTControl::DrawCurve(TCanvas& canvas) {
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  const TRect box = DrawBlackScreen(canvas, cx, cy);

  // Curve value 0 .. 1 at time t in 0 .. 1.
  const TResponseCurve curve = FControlInfo.Curve;
  // These are fixed picture shapes, not the component's own response.
  auto value = [curve](double t) {
    switch (curve) {
      case TResponseCurve::P: return 0.5;
      case TResponseCurve::PI: return 0.4 + 0.5 * t;
      case TResponseCurve::PD: return 0.25 + 0.75 * std::exp(-12 * t);
      case TResponseCurve::PID: return std::min(1.0, 0.3 + 0.7 * std::exp(-12 * t) + 0.6 * t);
      case TResponseCurve::PT1: return 0.9 * (1 - std::exp(-5 * t));
      case TResponseCurve::PT2:
        return 0.6 * (1 - std::exp(-4 * t) * std::cos(18 * t));
      case TResponseCurve::DT1: return 0.95 * std::exp(-5 * t);
      case TResponseCurve::None: break;
    }
    return 0.0;
  };
  // A 6-pixel margin is kept on each side of the box.
  const int32_t left = box.Left + 6;
  const int32_t width = box.Width() - 12;
  // Screen y grows downward, so a value is plotted by subtracting from the bottom line.
  const int32_t base = box.Bottom - 6;
  const int32_t height = box.Height() - 12;
  std::vector<TPoint> points;
  const bool rises =
      curve == TResponseCurve::PI || curve == TResponseCurve::PD || curve == TResponseCurve::PID;
  // For the curves that do not start at zero, an extra point at zero makes the initial jump a
  // vertical line: PI then jumps to 0.4 of the height.
  if (rises) points.push_back(TPoint{left, base});  // the jump at the step
  constexpr int kSamples = 32;
  // 33 points are plotted, for t = 0, 1/32 .. 1.
  for (int i = 0; i <= kSamples; ++i) {
    const double t = double(i) / kSamples;
    points.push_back(TPoint{left + int32_t(std::lround(t * width)),
                            base - int32_t(std::lround(value(t) * height))});
  }
  canvas.Pen.Color = clRed;
  canvas.Pen.Width = 2;
  canvas.Polyline(points);
}

// ---- TBTSampled ----

void TBTSampled::WriteData(TStream& stream, TWriter& writer) {
  TBTControl::WriteData(stream, writer);
  WriteSampleInterval(writer, Interval, IntervalIndex);
}

void TBTSampled::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTControl::ReadData(stream, reader, fileVersion);
  ReadSampleInterval(reader, Interval, IntervalIndex);
  // For classes that set the flag, an index read from a version 1 or 2 file moves on by 7: old
  // index 0 becomes 7.
  if (FControlInfo.ShiftOldIntervalIndex && fileVersion < 3)
    IntervalIndex = int16_t(IntervalIndex + 7);
}

int32_t TBTSampled::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  // A copy is edited so the stored index changes only through ApplySampleInterval.
  int32_t index = IntervalIndex;
  TControlDialogTexts texts;
  AddSampleIntervalRow(props, index);
  AddRows(props, texts);
  const int32_t result = RunDialog(true);
  // The rows are taken back and the interval is stored whatever the dialog result.
  ApplyRows(texts);
  ApplySampleInterval(index, IntervalIndex, Interval);
  return result;
}

// These are empty defaults; subclasses add their rows and chain to the base.
void TBTSampled::AddRows(TPropScrollbox&, TControlDialogTexts&) {}

void TBTSampled::ApplyRows(const TControlDialogTexts&) {}
