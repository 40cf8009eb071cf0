/*
 * Five source components: a random value, a constant +5 V digital output, a signal generator with
 * five wave outputs, a pulse generator and a ramp generator. Each is set up from a TLibraryInfo
 * that gives its captions in three languages, prefix, pin names and help context. The signal,
 * pulse and ramp generators measure real time with the performance counter instead of counting
 * steps, so their timing follows seconds whatever the step rate; each keeps its last counter
 * reading and its phase or elapsed time, reset in SimStart. The random component produces a new
 * value every fifth step. RegisterGeneratorClasses enters all five into the class registry.
 */
#include "components/analog/generators.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "components/analog/random_source.h"
#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/colors.h"

namespace {

constexpr TLibraryInfo kRandomInfo{
    .Caption = {"Random\rZufallswert", "Random", "Aléatoire"}, .Prefix = {"RND", "RND", "RND"},
    .InputCount = 0, .OutputCount = 1, .OutputNames = {"A"}, .HelpContext = 18545, .Editable = true};
constexpr TLibraryInfo kVccInfo{
    .Caption = {"Vcc (+5V)", "Vcc (+5V)", "Vcc (+5V)"}, .Prefix = {"", "", ""}, .InputCount = 0,
    .OutputCount = 1, .HelpContext = 18530};
constexpr TLibraryInfo kSignalInfo{
    .Caption = {"Signalgenerator", "Signal generator", "Générateur\rde signal"},
    .Prefix = {"SG", "SG", "GS"}, .InputCount = 2, .InputNames = {"f", "A"}, .OutputCount = 5,
    .OutputNames = {"DWN", "RUP", "TRI", "REC", "SIN"}, .HelpContext = 18445};
constexpr TLibraryInfo kPulseInfo{
    .Caption = {"Pulsgenerator", "Pulse generator", "Générateur\rde impulsion"},
    .Prefix = {"PG", "PG", "PG"}, .InputCount = 2, .InputNames = {"TH", "TL"}, .OutputCount = 1,
    .OutputNames = {"CLK"}, .HelpContext = 18296};
constexpr TLibraryInfo kRampInfo{
    .Caption = {"Rampengenerator", "Ramp generator", "Rampe"}, .Prefix = {"RG", "RG", "RG"},
    .InputCount = 5, .InputNames = {"Y1", "Y2", "T", "Y0", "|RUN"}, .OutputCount = 3,
    .OutputNames = {"RUN", "T", "Y"}, .HelpContext = 18446};

// A new random value on every fifth step.
constexpr int32_t kStepsPerValue = 5;
// Outputs of an Integer's bits at most.
constexpr int32_t kMaxBits = 32;
// The lowest frequency: a period of at most 1000 s.
constexpr double kMinFrequency = 0.001;

// PerfFrequency is taken as counter ticks per second.
double Seconds(int64_t from, int64_t to) { return double(to - from) / double(PerfFrequency); }

}  // namespace

// ---- random value ----

TBTRandom::TBTRandom() : TBTStoredFields(kRandomInfo) {}

// The number of binary digits of maxValue, at least 1: for 5, m runs 5, 2, 1 and k ends at 3
// (binary 101); 0, 1 or a negative value give 1.
int32_t TBTRandom::BitCount(int32_t maxValue) {
  int32_t k = 1;
  for (int32_t m = maxValue; m > 1; m /= 2) ++k;
  return k;
}

bool TBTRandom::PinCountsValid() const {
  // Only pin counts of no inputs and 1 to 32 outputs are accepted.
  return InputCount == 0 && OutputCount >= 1 && OutputCount <= kMaxBits;
}

void TBTRandom::NameOutputPins() {
  const int32_t k = Outputs.Count();
  for (int32_t i = 0; i < k; ++i) {
    // Digital pins are named from B(k-1) at the top down to B0, matching Step, which puts the top
    // bit on output 0; in analog mode only the first pin gets a name.
    if (Digital)
      Outputs[i].SetName(QLatin1Char('B') + QString::number(k - 1 - i));
    else
      Outputs[i].SetName(i == 0 ? QStringLiteral("A") : QString());
  }
}

void TBTRandom::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawText(canvas, 40, -10, -34, QStringLiteral("?"), LineColor());
}

void TBTRandom::SimStart() {
  RandomSource().Randomize();
  StepCount = 0;
}

void TBTRandom::Step() {
  // StepCount runs 0 to 4; the fifth step since SimStart or since the last value produces the next
  // value and resets the count.
  const bool due = StepCount == kStepsPerValue - 1;
  ++StepCount;
  if (!due) return;
  const int64_t low = MinValue;
  const int64_t high = MaxValue;
  if (Digital) {
    const int64_t range = high - low + 1;
    // A minimum above the maximum makes range negative, so its magnitude is used; min 3, max 10
    // gives range 8 before low is added.
    const uint64_t r = uint64_t(RandomBelow(range < 0 ? -range : range) + low);
    // Output 0 carries the most significant bit; the pin count is the bit count.
    const int32_t k = OutputCount;
    // Bit j of r goes to output k-1-j past OutTopBit: with k = 3 and r = 6 (110), bit 0 sets the
    // lowest pin low and the two upper pins high.
    for (int32_t j = 0; j < k; ++j) SetDigitalOutput(OutTopBit + k - 1 - j, (r >> j) & 1u);
  } else {
    const int64_t span = high - low;
    // The unit value is scaled by the span's magnitude and shifted by the minimum: min -5, max 5
    // gives span 10 shifted by -5.
    SetAnalogOutput(OutA, RandomUnit() * double(span < 0 ? -span : span) + double(low));
  }
  StepCount = 0;
}

void TBTRandom::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTStoredFields::ReadData(stream, reader, fileVersion);
  // Pin names depend on Digital, which is only known once the stored fields are read.
  NameOutputPins();
}

int32_t TBTRandom::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  int32_t kind = Digital ? 1 : 0;
  props.AddComboProp(Translate(QStringLiteral("Ausgang")), kind, 90,
                     {Translate(QStringLiteral("Analog")), Translate(QStringLiteral("Digital"))});
  const QString range = Translate(QStringLiteral("Bereich"));
  props.AddSpinProp(range + QStringLiteral(" [min]"), MinValue, 64, 99999, -99999);
  props.AddSpinProp(range + QStringLiteral(" [max]"), MaxValue, 64, 99999, -99999);
  const int32_t result = RunDialog(false);
  Digital = kind == 1;
  // The digital pin count follows the maximum alone: max 255 gives 8 outputs.
  SetOutputCount(Digital ? BitCount(MaxValue) : 1);
  NameOutputPins();
  return result;
}

QString TBTRandom::GetHint() {
  const QString line = Digital ? QStringLiteral("digital")
                               : QString::number(MinValue) + QStringLiteral("...") +
                                     QString::number(MaxValue);
  return TBTAnalog::GetHint() + QLatin1Char('\r') + line;
}

// ---- +5 V ----

TBTVcc::TBTVcc() : TBTAnalog(kVccInfo) {}

void TBTVcc::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawText(canvas, 80, -22, -38, QStringLiteral("+"), LineColor());
}

void TBTVcc::SimStart() { SetDigitalOutput(OutVcc, true); }

// ---- signal generator ----

TBTFktGenerator::TBTFktGenerator() : TBTAnalog(kSignalInfo) {}

void TBTFktGenerator::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  canvas.Pen.Width = 2;
  canvas.Pen.Color = LineColor();
  constexpr int32_t kWidth = 28;
  constexpr int32_t kHalfHeight = 8;
  // The symbols sit near the right edge, or the left edge and stacked from the bottom when
  // mirrored, 40 units apart.
  const int32_t left = Mirrored ? BodyRect.Left + 30 - kWidth : BodyRect.Right - 30;
  // Top down: sine, square, triangle, rising and falling sawtooth.
  for (int32_t n = 0; n < 5; ++n) {
    const int32_t y = Mirrored ? BodyRect.Bottom - 40 * (n + 1) : BodyRect.Top + 40 * (n + 1);
    std::vector<TPoint> points;
    if (n == 0) {
      for (int32_t dx = 0; dx <= kWidth; dx += 2) {
        // The sine is sampled every 2 units over one full period, its value negated so that
        // positive half-waves are drawn upward.
        const double angle = 2 * std::numbers::pi * dx / kWidth;
        points.push_back({dx, -int32_t(std::lround(kHalfHeight * std::sin(angle)))});
      }
    } else {
      const int32_t w = kWidth;
      const int32_t h = kHalfHeight;
      const std::vector<TPoint> shapes[4] = {
          {{0, 0}, {0, -h}, {w / 2, -h}, {w / 2, h}, {w, h}, {w, 0}},  // square
          {{0, h}, {w / 2, -h}, {w, h}},                               // triangle
          {{0, h}, {w, -h}, {w, h}},                                   // rising sawtooth
          {{0, h}, {0, -h}, {w, h}},                                   // falling sawtooth
      };
      points = shapes[n - 1];
    }
    for (TPoint& p : points) {
      p.X += left;
      p.Y += y;
    }
    canvas.Polyline(points);
  }
}

void TBTFktGenerator::SimStart() {
  SetAnalogOutput(OutDWN, 0);
  LastCount = QueryPerformanceCounter();
  PhaseTime = 0;
}

void TBTFktGenerator::Step() {
  const int64_t now = QueryPerformanceCounter();
  PhaseTime += Seconds(LastCount, now);
  double f = double(GetAnalogInput(InF));
  const Extended a = GetAnalogInput(InA);
  // Zero, negative or very low frequencies are raised to 0.001 Hz, which keeps the period at most
  // 1000 s and 1/f finite.
  if (f < kMinFrequency) f = kMinFrequency;
  const double period = 1 / f;
  if (PhaseTime > period) {
    PhaseTime -= period;
    // Stepped more slowly than the wave runs: keep the phase within the period.
    if (PhaseTime > period) PhaseTime = std::fmod(PhaseTime, period);
  }
  // With f = 2 Hz and 0.125 s of phase, ph is 0.25; for A = 1 this gives SIN 1, REC 1, TRI 0, RUP
  // -0.5 and DWN 0.5.
  const double ph = PhaseTime / period;
  const Extended r = a * ph;
  const Extended s = std::sin(2 * std::numbers::pi_v<Extended> * ph) * a;
  SetAnalogOutput(OutSIN, s);
  // The square wave follows the sine's sign; the triangle rises from -A to A over the first half
  // (4r - A) and falls back over the second (4(A - r) - A).
  if (s >= 0) {
    SetAnalogOutput(OutREC, a);
    SetAnalogOutput(OutTRI, 4 * r - a);
  } else {
    SetAnalogOutput(OutREC, -a);
    SetAnalogOutput(OutTRI, 4 * (a - r) - a);
  }
  SetAnalogOutput(OutRUP, 2 * r - a);
  SetAnalogOutput(OutDWN, a - 2 * r);
  LastCount = now;
}

// ---- pulse generator ----

TBTPulse::TBTPulse() : TBTAnalog(kPulseInfo) {}

void TBTPulse::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  const int32_t dy = BodyRect.Top - CentreY();
  DrawSymbolLines(canvas, {{-25, dy + 40},
                           {-20, dy + 40},
                           {-20, dy + 20},
                           {-10, dy + 20},
                           {-10, dy + 40},
                           {20, dy + 40},
                           {20, dy + 20},
                           {25, dy + 20}});
}

void TBTPulse::SimStart() {
  SetDigitalOutput(OutCLK, false);
  LastCount = QueryPerformanceCounter();
  PhaseTime = 0;
  IsHigh = false;
}

void TBTPulse::Step() {
  const int64_t now = QueryPerformanceCounter();
  PhaseTime += Seconds(LastCount, now);
  double th = double(GetAnalogInput(InTH));
  double tl = double(GetAnalogInput(InTL));
  // Negative durations count as 0, so that state switches on the next step in which any time has
  // passed.
  if (th < 0) th = 0;
  if (tl < 0) tl = 0;
  if (IsHigh) {
    // Subtracting the duration keeps the overshoot: low time 0.1 s and 0.13 s of phase switch high
    // and carry 0.03 s, keeping the average period at TH + TL; only one switch happens per step.
    if (PhaseTime > th) {
      PhaseTime -= th;
      IsHigh = false;
      SetDigitalOutput(OutCLK, false);
    }
  } else if (PhaseTime > tl) {
    PhaseTime -= tl;
    IsHigh = true;
    SetDigitalOutput(OutCLK, true);
  }
  LastCount = now;
}

// ---- ramp generator ----

TBTRampenGenerator::TBTRampenGenerator() : TBTAnalog(kRampInfo) {}

void TBTRampenGenerator::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawSymbolLines(canvas, {{40, 6}, {30, 6}, {30, -34}, {-30, 6}, {-40, 6}});
}

void TBTRampenGenerator::SimStart() {
  SetDigitalOutput(OutRUN, false);
  StartCount = QueryPerformanceCounter();
  ElapsedTime = 0;
  Running = false;
  LastRunLevel = false;
}

void TBTRampenGenerator::Step() {
  const bool level = GetDigitalInput(InRUN);
  // The run input is active low: a falling edge starts a ramp, capturing Y1, Y2 and T at that
  // moment, and a rising edge stops it; the edge step sets no analog output.
  if (level != LastRunLevel) {
    LastRunLevel = level;
    if (!level) {
      StartCount = QueryPerformanceCounter();
      Running = true;
      SetDigitalOutput(OutRUN, true);
      StartValue = GetAnalogInput(InY1);
      EndValue = GetAnalogInput(InY2);
      Duration = GetAnalogInput(InT);
    } else {
      Running = false;
      SetDigitalOutput(OutRUN, false);
    }
    return;
  }
  if (!Running) {
    // While idle, Y follows Y0.
    SetAnalogOutput(OutY, GetAnalogInput(InY0));
    return;
  }
  ElapsedTime = Seconds(StartCount, QueryPerformanceCounter());
  // Once the elapsed time passes T, RUN goes low, output T shows the duration and Y keeps its last
  // value.
  if (Duration < ElapsedTime) {
    SetDigitalOutput(OutRUN, false);
    Running = false;
    SetAnalogOutput(OutT, Duration);
    return;
  }
  // Linear from Y1 to Y2: Y1 2, Y2 6 and T 4 s give 3 after 1 s; a duration of 0 yields Y2 without
  // dividing.
  SetAnalogOutput(OutY, Duration == 0 ? EndValue
                                    : ElapsedTime / Duration * (EndValue - StartValue) +
                                          StartValue);
  SetAnalogOutput(OutT, ElapsedTime);
}

void RegisterGeneratorClasses() {
  // Registers each of the five generator classes by its class name.
  KAL_REGISTER_BAUTEIL(TBTRandom);
  KAL_REGISTER_BAUTEIL(TBTVcc);
  KAL_REGISTER_BAUTEIL(TBTFktGenerator);
  KAL_REGISTER_BAUTEIL(TBTPulse);
  KAL_REGISTER_BAUTEIL(TBTRampenGenerator);
}
