/*
 * Implements the limiter, amplifier, gain and offset stages. Each takes its pins and caption from
 * a constant library record and draws its symbol through the TBTAnalog helpers. On each step it
 * reads its inputs and writes its outputs, and SimStart sets its outputs to zero or low so a run
 * begins from rest. The amplifier clamps its inputs and result to fixed limits. Gain and offset
 * apply the number kept by TBTNumberSetting, which reaches Factor or OffsetValue through the
 * reference passed in the constructor.
 */
#include "components/analog/amplifiers.h"

#include "core/class_registry.h"
#include "core/language.h"
#include "core/routines.h"
#include "platform/canvas.h"

namespace {

// The order of the pin names must match the In and Out enums in the header: input 0 is EN, output
// 0 is ClpL and output 2 is A.
constexpr TLibraryInfo kLimiterInfo{
    .Caption = {"Begrenzer\rLimiter", "Limiter", "Limiteur"}, .Prefix = {"LIM", "LIM", "LIM"},
    .InputCount = 4, .InputNames = {"EN", "IN", "LiH", "LiL"}, .OutputCount = 3,
    .OutputNames = {"ClpL", "ClpH", "A"}, .HelpContext = 18450};
constexpr TLibraryInfo kAmplifierInfo{
    .Caption = {"Verstärker", "Amplifier", "Amplificateur"}, .Prefix = {"AMP", "AMP", "AMP"},
    .InputCount = 3, .InputNames = {"In", "A", "Off"}, .OutputCount = 1, .OutputNames = {"Out"},
    .HelpContext = 18405};
// The caption comes from the translation table.
constexpr TLibraryInfo kGainInfo{
    .Caption = {"", "", ""}, .Prefix = {"GAIN", "GAIN", "GAIN"}, .InputCount = 1, .OutputCount = 1,
    .HelpContext = 18406, .Editable = true};
constexpr TLibraryInfo kOffsetInfo{
    .Caption = {"Offset", "Offset", "Offset"}, .Prefix = {"BIAS", "BIAS", "BIAS"}, .InputCount = 1,
    .InputNames = {"x"}, .OutputCount = 1, .OutputNames = {"y"}, .HelpContext = 18407,
    .Editable = true};
constexpr TNumberSetting kGainSetting{.RowCaption = "Verstärkung"};
// The row caption is not translated.
constexpr TNumberSetting kOffsetSetting{.RowCaption = "Offset", .TranslateCaption = false};

// Amplifier inputs and result stay within ±1e20 and the gain within ±1e12. The product of input
// and gain can reach 1e32 before the final clamp: in 1e20, gain 1e12 and offset 0 give 1e20.
constexpr Extended kValueLimit = 1e20L;
constexpr Extended kGainLimit = 1e12L;

// Values beyond ±limit become the limit itself. NaN fails both comparisons and passes through
// unchanged.
Extended Clamp(Extended v, Extended limit) {
  if (v > limit) return limit;
  if (v < -limit) return -limit;
  return v;
}

// The body's number text: three significant digits.
constexpr int kBodyDigits = 3;

}  // namespace

// ---- limiter ----

TBTLimiter::TBTLimiter() : TBTAnalog(kLimiterInfo) {}

void TBTLimiter::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  // Two flat ends joined by a ramp from x = -15 to x = 15: the clipped characteristic.
  DrawCharacteristic(canvas, {{-30, 16}, {-15, 16}, {15, -44}, {30, -44}});
}

void TBTLimiter::SimStart() {
  SetAnalogOutput(OutA, 0);
  SetDigitalOutput(OutClpH, false);
  SetDigitalOutput(OutClpL, false);
}

void TBTLimiter::Step() {
  const bool en = GetDigitalInput(InEN);
  const Extended x = GetAnalogInput(InIN);
  const Extended hi = GetAnalogInput(InLiH);
  const Extended lo = GetAnalogInput(InLiL);
  // While EN is low neither flag can be set, so x passes straight through and both clip outputs
  // stay low. With lo 0, hi 10 and x 12, A is 10 and ClpH is high.
  const bool below = en && x < lo;
  const bool above = en && x > hi;
  if (below || above) {
    // With crossed limits both hold, and the lower limit wins.
    if (above) SetAnalogOutput(OutA, hi);
    if (below) SetAnalogOutput(OutA, lo);
  } else {
    SetAnalogOutput(OutA, x);
  }
  SetDigitalOutput(OutClpH, above);
  SetDigitalOutput(OutClpL, below);
}

// ---- amplifier ----

TBTVerstaerker::TBTVerstaerker() : TBTAnalog(kAmplifierInfo) {}

void TBTVerstaerker::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  // Mirrored flips the triangle so its apex points to the other side.
  const int32_t apex = Mirrored ? -30 : 30;
  DrawSymbolLines(canvas, {{-apex, -44}, {apex, -14}, {-apex, 16}, {-apex, -44}});
}

void TBTVerstaerker::SimStart() { SetAnalogOutput(OutOut, 0); }

void TBTVerstaerker::Step() {
  const Extended in = Clamp(GetAnalogInput(InIn), kValueLimit);
  const Extended gain = Clamp(GetAnalogInput(InA), kGainLimit);
  const Extended offset = Clamp(GetAnalogInput(InOff), kValueLimit);
  SetAnalogOutput(OutOut, Clamp(offset + in * gain, kValueLimit));
}

// ---- gain ----

TBTGain::TBTGain() : TBTNumberSetting(kGainInfo, kGainSetting, Factor) {}

QString TBTGain::GetTypeCaption() { return Translate(QStringLiteral("Verstärkung")); }

// Three significant digits: a factor of 2.5 shows as "2,5" and 1500 as "1,5E3".
QString TBTGain::ValueText() const { return GeneralFloatText(Factor, kBodyDigits); }

void TBTGain::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  const int32_t tip = Mirrored ? -12 : 12;
  DrawSymbolLines(canvas, {{-tip, -14}, {tip, -2}, {-tip, 10}, {-tip, -14}});
  DrawCentredText(canvas, 25, BodyRect.Top + 1, ValueText());
}

void TBTGain::SimStart() { SetAnalogOutput(OutY, 0); }

// Unlike the amplifier, neither the input nor the product is clamped.
void TBTGain::Step() { SetAnalogOutput(OutY, GetAnalogInput(InX) * Factor); }

// ---- offset ----

TBTOffset::TBTOffset() : TBTNumberSetting(kOffsetInfo, kOffsetSetting, OffsetValue) {}

QString TBTOffset::ValueText() const {
  const QString text = GeneralFloatText(OffsetValue, kBodyDigits);
  // Zero, even negative zero, counts as non-negative here and shows as "+0".
  return OffsetValue >= 0 ? QLatin1Char('+') + text : text;
}

void TBTOffset::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  SetBodyFont(canvas, 25);
  const QString text = ValueText();
  // Centred on both axes about a point 14 units above the body centre.
  canvas.TextOut(CentreX() - canvas.TextWidth(text) / 2,
                 CentreY() - 14 - canvas.TextHeight(text) / 2, text);
}

void TBTOffset::SimStart() { SetAnalogOutput(OutY, 0); }

void TBTOffset::Step() { SetAnalogOutput(OutY, GetAnalogInput(InX) + OffsetValue); }

// Adds the four classes to the class registry.
void RegisterAmplifierClasses() {
  KAL_REGISTER_BAUTEIL(TBTLimiter);
  KAL_REGISTER_BAUTEIL(TBTVerstaerker);
  KAL_REGISTER_BAUTEIL(TBTGain);
  KAL_REGISTER_BAUTEIL(TBTOffset);
}
