/*
 * Implements the A/D converter, the D/A converter and the analog delay component. Both converters
 * share TBTConverter: a Min/Max range and a bit count, which is the pin count on the code side
 * that FCodeOnOutputs picks. SimStart derives StepSize from the range and the bit count, and each
 * Step then turns a value into a code (ADC) or a code into a value (DAC) with it. StepSize is 0
 * until the first SimStart. The delay keeps a ring of Delay values that are read and then
 * overwritten at one index on each falling clock edge. CreateRing rebuilds the ring whenever Delay
 * may have changed: at creation, after the dialog and after loading.
 */
#include "components/analog/converters.h"

#include <algorithm>
#include <cmath>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"

namespace {

constexpr TLibraryInfo kAdcInfo{
    .Caption = {"A/D-Wandler", "ADC", "Convertisseur\rA/N"}, .Prefix = {"ADC", "ADC", "ADC"},
    .InputCount = 1, .InputNames = {"E"}, .OutputCount = 8, .HelpContext = 18395, .Editable = true};
constexpr TLibraryInfo kDacInfo{
    .Caption = {"D/A-Wandler", "DAC", "Convertisseur\rN/A"}, .Prefix = {"DAC", "DAC", "DAC"},
    .InputCount = 8, .OutputCount = 1, .OutputNames = {"A"}, .HelpContext = 18400, .Editable = true};
constexpr TLibraryInfo kDelayInfo{
    .Caption = {"Analogverzögerung", "Analogue delay", "Délai analogique"},
    .Prefix = {"ADL", "ADL", "ADL"}, .InputCount = 2, .InputNames = {"IN", "|CLK"},
    .OutputCount = 1, .OutputNames = {"OUT"}, .HelpContext = 18427, .Editable = true};

// The code of the full range as the hint shows it: at least four upper-case hex digits.
QString HexCode(uint32_t code) {
  return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// ---- converters ----

void TBTConverter::Create() {
  TBTAnalog::Create();
  Max = 5;
  Min = 0;
}

void TBTConverter::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  SetBodyFont(canvas, 50);
  // Centred by the German text, so that the French one sits at the same place.
  const int32_t width = canvas.TextWidth(QString::fromLatin1(FGermanSymbol));
  // Language 2 draws the French symbol; every other value draws the German one.
  const char* symbol = Language == 2 ? FFrenchSymbol : FGermanSymbol;
  canvas.TextOut(CentreX() - width / 2, CentreY() - 30, QString::fromLatin1(symbol));
}

int32_t TBTConverter::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  int32_t bits = BitCount();
  // The resolution row appears only while no simulation runs and not in stand-alone mode, because
  // it changes the pin count; otherwise bits keeps its current value.
  if (!SimRunning && !StandAlone)
    props.AddSpinProp(Translate(QStringLiteral("Auflösung")) + " [bit]", bits, 64,
                      MaxBits, MinBits);
  props.AddValueRangeProp(Translate(QStringLiteral("Bereich")) + " [min/max]", Min, Max);
  const int32_t result = RunDialog(true);
  // Applied whatever the dialog returned; when the spin row was hidden, bits is unchanged and so
  // is the pin count.
  SetBitCount(bits);
  return result;
}

void TBTConverter::SimStart() {
  // The range is split into 2^bits - 1 intervals. For example, 8 bits on 0..5 gives 5 / 255 ≈
  // 0.0196. Min == Max gives 0, which Step reads as code 0.
  StepSize = (Max - Min) / static_cast<Extended>((1u << BitCount()) - 1u);
}

QString TBTConverter::GetHint() {
  // Value range, then code range; 8 bits gives 0000h ... 00FFh.
  return TBTAnalog::GetHint() + QLatin1Char('\r') + ValueToText(Min) + QStringLiteral(" ... ") +
         ValueToText(Max) + QLatin1Char('\r') + HexCode(0) + QStringLiteral("h ... ") +
         HexCode((1u << BitCount()) - 1u) + QLatin1Char('h');
}

void TBTConverter::SetBitCount(int32_t n) {
  if (FCodeOnOutputs)
    SetOutputCount(n);
  else
    SetInputCount(n);
}

bool TBTConverter::PinCountsValid() const {
  const int32_t analogPins = FCodeOnOutputs ? InputCount : OutputCount;
  // Exactly one analog pin and 2 to 16 code pins.
  return analogPins == 1 && BitCount() >= MinBits && BitCount() <= MaxBits;
}

TBTADC::TBTADC() : TBTConverter(kAdcInfo, true, "A/D", "A/N") {}

void TBTADC::NameInputPins() {
  if (Inputs.Count() > InE) Inputs[InE].SetName(QStringLiteral("E"));
}

void TBTADC::NameOutputPins() {
  const int32_t n = Outputs.Count();
  // Output k is named D(n-1-k): with 8 outputs the first is D7 and the last D0, matching the bit
  // that Step puts on each.
  for (int32_t k = 0; k < n; ++k) Outputs[OutTopBit + k].SetName(QStringLiteral("D%1").arg(n - 1 - k));
}

void TBTADC::Step() {
  Extended x = GetAnalogInput(InE);
  if (Min > x) x = Min;
  // The test is negated so that a NaN input, which fails every comparison, is clamped to Max.
  if (!(x <= Max)) x = Max;
  // A range of zero width has no steps: it reads code 0.
  const Extended q = StepSize != 0 ? std::rint((x - Min) / StepSize) : 0.0L;
  // rint rounds halves by the current rounding mode, to even by default. For example, 8 bits on
  // 0..5 with x = 2.5 gives 127.5 and code 128 (80h). A quotient of 2^32 or more gives 0, and the
  // code is cut to 16 bits.
  const uint32_t code =
      std::fabs(q) < 4294967296.0L ? static_cast<uint32_t>(static_cast<int64_t>(q)) & 0xFFFFu : 0;
  const int32_t n = OutputCount;
  // Bit b goes to output n-1-b, so the least significant bit is on the last output.
  for (int32_t b = 0; b < n; ++b) SetDigitalOutput(OutTopBit + n - 1 - b, (code >> b) & 1u);
}

TBTDAC::TBTDAC() : TBTConverter(kDacInfo, false, "D/A", "N/A") {}

void TBTDAC::NameInputPins() {
  // Input i is named Di and carries bit i of the code.
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[InD0 + i].SetName(QStringLiteral("D%1").arg(i));
}

void TBTDAC::NameOutputPins() {
  if (Outputs.Count() > OutA) Outputs[OutA].SetName(QStringLiteral("A"));
}

void TBTDAC::Step() {
  uint32_t code = 0;
  for (int32_t i = 0; i < InputCount; ++i)
    if (GetDigitalInput(InD0 + i)) code |= 1u << i;
  // For example, code 255 with 8 bits on 0..5 gives 255 * 5/255 + 0 = 5.
  SetAnalogOutput(OutA, static_cast<Extended>(code & 0xFFFFu) * StepSize + Min);
}

// ---- analog delay ----

TBT_AnalogDelay::TBT_AnalogDelay() : TBTStoredFields(kDelayInfo) {}

void TBT_AnalogDelay::Create() {
  TBTAnalog::Create();
  Delay = 100;
  // The ring must follow every change of Delay; here it takes the default of 100 clock periods.
  CreateRing();
}

void TBT_AnalogDelay::CreateRing() {
  Ring.assign(static_cast<size_t>(Delay) + 1, 0.0L);
  WriteIndex = 0;
}

void TBT_AnalogDelay::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawBodyText(canvas, QStringLiteral("ADL"), DrawColor);
}

int32_t TBT_AnalogDelay::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetUserText());
  props.AddSpinProp(Translate(QStringLiteral("Verzögerung")) + " [x CLK]", Delay, 64,
                    MaxDelay, MinDelay);
  const int32_t result = RunDialog(true);
  // Rebuilt even after Cancel, so the values held in the ring are cleared either way.
  CreateRing();
  return result;
}

void TBT_AnalogDelay::SimStart() {
  // Only the Delay slots that Step uses are cleared.
  std::fill(Ring.begin(), Ring.begin() + Delay, 0.0L);
  WriteIndex = 0;
}

void TBT_AnalogDelay::Step() {
  const bool clock = GetDigitalInput(InCLK);
  // Acts only on a falling edge: high on the previous step, low now.
  if (!clock && PreviousClock) {
    Extended& slot = Ring[static_cast<size_t>(WriteIndex)];
    // The slot is read before it is overwritten, so it gives the input taken Delay edges earlier,
    // or 0 during the first Delay edges after SimStart. With Delay 3, edge 4 outputs what edge 1
    // stored.
    SetAnalogOutput(OutOUT, slot);
    slot = GetAnalogInput(InIN);
    if (++WriteIndex >= Delay) WriteIndex = 0;
  }
  PreviousClock = clock;
}

// A delay outside the dialog's range cannot come from a saved circuit: the record is refused.
void TBT_AnalogDelay::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTStoredFields::ReadData(stream, reader, fileVersion);
  CreateRing();
}

void RegisterConverterClasses() {
  KAL_REGISTER_BAUTEIL(TBTADC);
  KAL_REGISTER_BAUTEIL(TBTDAC);
  KAL_REGISTER_BAUTEIL(TBT_AnalogDelay);
}
