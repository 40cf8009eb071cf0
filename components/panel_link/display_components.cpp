/*
 * Implements the components that pass circuit levels to linked display elements: LEDs, bars, a
 * lamp, a seven-segment digit, numeric and LED displays, an event counter, and hex and text
 * displays. Each class paints a symbol in its body, using the element's state while ShowState is
 * set. It resets its element in SimStart and, in Step, reads its inputs and passes them to the
 * element. Several classes push only when the value differs from the one pushed last.
 * DrawStateMarkers gives RepaintOnChange the element's visible state and the field holding the
 * last drawn state. The LED and the counter also send element state back to outputs.
 */
#include "components/panel_link/display_components.h"

#include <algorithm>
#include <cmath>

#include "components/panel_link/decoders.h"
#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

// These are the names of the three sensor outputs that EditProperties adds or removes. No
// OutputCount is set here.
const TLibraryInfo kLedInfo{.Caption = {"LED", "LED", "Led"},
                            .Prefix = {"LED", "LED", "LED"},
                            .InputCount = 1,
                            .OutputNames = {"S", "R", "L"},
                            .HelpContext = 18005,
                            .Editable = true,
                            .FrontClass = "TPLed"};
const TLibraryInfo kDuoInfo{.Caption = {"Duo-LED", "Duo-LED", "Led double"},
                            .Prefix = {"DLED", "DLED", "DLED"},
                            .InputCount = 2,
                            .InputNames = {"L1", "L2"},
                            .HelpContext = 18010,
                            .FrontClass = "TDuoLED"};
const TLibraryInfo kRgbInfo{.Caption = {"RGB-LED", "RGB-LED", "Led RGB"},
                            .Prefix = {"RGB", "RGB", "RGB"},
                            .InputCount = 3,
                            .InputNames = {"R", "G", "B"},
                            .HelpContext = 18012,
                            .FrontClass = "TRGBLED"};
const TLibraryInfo kLedBarInfo{.Caption = {"LED-Bar", "LED bar", "Bar-Graph Led"},
                               .Prefix = {"LB", "LB", "LB"},
                               .InputCount = 1,
                               .HelpContext = 18020,
                               .FrontClass = "TLEDBAR"};
const TLibraryInfo kLightBarInfo{.Caption = {"Leuchtbalken", "Luminous row", "Rampe lumineuse"},
                                 .Prefix = {"LE", "LE", "LE"},
                                 .InputCount = 1,
                                 .HelpContext = 18025,
                                 .FrontClass = "TLeuchtbalken"};
const TLibraryInfo kLampInfo{.Caption = {"Plastikleuchte", "Plastic lamp", "Lampe plastique"},
                             .Prefix = {"LA", "LA", "LA"},
                             .InputCount = 1,
                             .HelpContext = 18015,
                             .FrontClass = "TPLampe"};
const TLibraryInfo kSevenSegInfo{
    .Caption = {"7-Segment-\rAnzeige", "7-Segment \rDisplay", "Afficheur \r7 segments"},
    .Prefix = {"7Seg", "7Seg", "7Seg"},
    .InputCount = 7,
    .HelpContext = 18045,
    .FrontClass = "T7Segment"};
const TLibraryInfo kNumInfo{
    .Caption = {"Numerisches\rDisplay", "Numeric display", "Afficheur\rnumérique"},
    .Prefix = {"ND", "ND", "ND"},
    .InputCount = 1,
    .HelpContext = 18030,
    .FrontClass = "TNumDisplay"};
const TLibraryInfo kLedDisplayInfo{
    .Caption = {"LED-Display", "LED display", "Afficheur\rnumérique LED"},
    .Prefix = {"LD", "LD", "LD"},
    .InputCount = 5,
    .InputNames = {"IN", "R", "G", "B", "EN"},
    .HelpContext = 18044,
    .FrontClass = "TLEDDisplay"};
const TLibraryInfo kCounterInfo{.Caption = {"Zähler", "Counter", "Compteur"},
                                .Prefix = {"CO", "CO", "CO"},
                                .InputCount = 3,
                                .InputNames = {"|UP", "|DN", "/RST"},
                                .OutputCount = 1,
                                .OutputNames = {"Z"},
                                .HelpContext = 18050,
                                .FrontClass = "TCounter"};
const TLibraryInfo kHexInfo{.Caption = {"HEX-Display", "HEX display", "Afficheur HEX"},
                            .Prefix = {"HD", "HD", "HD"},
                            .InputCount = 4,
                            .InputNames = {"E0", "E1", "E2", "E3"},
                            .HelpContext = 18040,
                            .FrontClass = "THexDisplay"};
const TLibraryInfo kTextInfo{.Caption = {"Text-Display", "Text display", "Afficheur texte"},
                             .Prefix = {"TD", "TD", "TD"},
                             .InputCount = 4,
                             .InputNames = {"E0", "E1", "E2", "E3"},
                             .HelpContext = 18035,
                             .Editable = true,
                             .FrontClass = "TTDisplay"};

// Writes text with a clear brush so the body shows through, then leaves the brush solid.
void Text(TCanvas& canvas, int32_t height, TColor colour, int32_t x, int32_t y,
          const QString& text, TFontStyles style = 0) {
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = height;
  canvas.Font.Style = style;
  canvas.Font.Color = colour;
  canvas.TextOut(x, y, text);
  canvas.Brush.Style = bsSolid;
}

// The first N logic inputs as bits, input 0 in bit 0; inputs missing count as low. Unrolled,
// and no branch on a level: a display's inputs may change in every cycle.
template <int32_t N>
int32_t InputBits(const TIOBauteil& c) {
  // The inputs are read through a raw pointer to the pin array, indexed by i.
  const TBauteilPin* pin = c.Inputs.begin();
  // With fewer than N inputs, only the existing pins are read and the missing bits stay 0. For
  // example, a seven-segment component with 5 inputs always has bits 5 and 6 low.
  if (c.Inputs.Count() < N) [[unlikely]] {
    int32_t bits = 0;
    for (int32_t i = 0; i < c.Inputs.Count(); ++i) bits |= int32_t(ReadDigitalPin(pin[i])) << i;
    return bits;
  }
  int32_t bits = 0;
#pragma GCC unroll 8
  // N is fixed at compile time, so this loop can be fully unrolled.
  for (int32_t i = 0; i < N; ++i) bits |= int32_t(ReadDigitalPin(pin[i])) << i;
  return bits;
}

// The value of the four logic inputs "E0".."E3", bit 0 first.
int32_t Nibble(const TIOBauteil& c) { return InputBits<4>(c); }

}  // namespace

// ---- LED ----

TBTLed::TBTLed() : TBTFrontOf(kLedInfo) {}

bool TBTLed::PinCountsValid() const {
  // Accepts one input with either no outputs or the three sensor outputs, which are the two
  // layouts EditProperties produces.
  return InputCount == 1 && (OutputCount == 0 || OutputCount == 3);
}

// The LED circle of the LED symbols, in the element's colour while states are shown.
static void PaintLedSymbol(TBTFront& c, TCanvas& canvas, TColor lit) {
  const TRect& b = c.BodyRect;
  // The radius is a third of the shorter body side. A 90 x 60 body gives r = 20, a circle 40
  // across.
  const int32_t r = std::min(b.Width(), b.Height()) / 3;
  const int32_t cx = b.Left + b.Width() / 2, cy = b.Top + b.Height() / 2;
  canvas.Pen = {c.Selected ? clRed : clBlack, 2, psSolid};
  canvas.Brush = {lit, bsSolid};
  canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
}

void TBTLed::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // The element's colour is used only while states are shown and an element is linked; otherwise
  // the circle is gray.
  PaintLedSymbol(*this, canvas, ShowState && FElement ? FElement->GetLEDFarbe() : clGray);
}

void TBTLed::DrawStateMarkers(TCanvas& canvas) {
  // FDrawn keeps the on/off state last drawn.
  if (FElement) RepaintOnChange(canvas, FElement->Eingeschaltet, FDrawn);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTLed::SimStart() {
  TBTFront::SimStart();
  // The element is switched off at start and FPushed is cleared to match, so the next Step writes
  // only if the input is high.
  if (FElement) FElement->SetEingeschaltet(false);
  FPushed = false;
}

void TBTLed::Step() {
  if (!FElement) return;
  const bool v = GetDigitalInput(InOn);
  if (v != FPushed) {
    FElement->SetEingeschaltet(v);
    FPushed = v;
  }
  // The sensor outputs are written only in the three-output layout, and they are refreshed every
  // step whether or not they changed.
  if (OutputCount == 3) {
    SetDigitalOutput(OutInside, FElement->MouseInside());
    SetDigitalOutput(OutRight, FElement->RightButtonDown());
    SetDigitalOutput(OutLeft, FElement->LeftButtonDown());
  }
}

int32_t TBTLed::EditProperties() {
  Default_Dlg->setWindowTitle(GetTypeCaption());
  Default_Dlg->HelpContext = 18005;
  // The checkbox starts from the current layout. After exec returns, the count is set to 3 or 0
  // according to the checkbox.
  bool sensors = OutputCount > 0;
  Default_Dlg->Props->AddCheckProp(Translate(QStringLiteral("Sensorausgänge")), sensors);
  const int32_t result = Default_Dlg->exec();
  SetOutputCount(sensors ? 3 : 0);
  return result;
}

// ---- two-colour and RGB LED ----

TBTDuoLED::TBTDuoLED() : TBTFrontOf(kDuoInfo) {}

void TBTDuoLED::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  PaintLedSymbol(*this, canvas, ShowState && FElement ? FElement->GetLEDFarbe() : clGray);
}

void TBTDuoLED::DrawStateMarkers(TCanvas& canvas) {
  if (FElement) RepaintOnChange(canvas, FElement->DuoLEDStatus, FDrawn);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTDuoLED::SimStart() {
  TBTFront::SimStart();
  if (FElement) FElement->SetEingeschaltet(false);
  FPushed = 0;
}

void TBTDuoLED::Step() {
  if (!FElement) return;
  // s is 0 with neither input high, 1 with only L1, 2 with only L2 and 3 with both. It is passed
  // to the element unchanged.
  const int32_t s = int32_t(GetDigitalInput(InL1)) + 2 * int32_t(GetDigitalInput(InL2));
  if (s == FPushed) return;
  FElement->SetDuoLEDStatus(s);
  FPushed = s;
}

TBTRGB_LED::TBTRGB_LED() : TBTFrontOf(kRgbInfo) {}

void TBTRGB_LED::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // This symbol uses a fixed colour and shows no state.
  PaintLedSymbol(*this, canvas, 0x000080);
}

void TBTRGB_LED::Step() {
  if (!FElement) return;
  // Each analog input is turned into one colour byte by VoltsToColourByte. The colour is pushed
  // every step without comparing.
  FElement->SetRGBFarbe(RGB(VoltsToColourByte(GetAnalogInput(InRed)),
                            VoltsToColourByte(GetAnalogInput(InGreen)),
                            VoltsToColourByte(GetAnalogInput(InBlue))));
}

// ---- bars ----

void TBTBarDisplay::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TRect& b = BodyRect;
  const int32_t cy = b.Top + b.Height() / 2;
  canvas.Pen = {Selected ? clRed : clBlack, 1, psSolid};
  canvas.Brush.Style = bsSolid;
  // One Paint serves both bars. The LED bar draws four 16-wide lamps 20 apart; the other bar draws
  // a 40-wide and a 20-wide block side by side.
  if (dynamic_cast<TBTLedBar*>(this)) {
    const TColor lamps[4] = {0x00FF00, 0x00FF00, 0x00FFFF, 0x0000FF};
    // The lamps start at centre-40, centre-20, centre and centre+20, so the last one ends at
    // centre+36.
    const int32_t x0 = b.Left + b.Width() / 2 - 40;
    for (int i = 0; i < 4; ++i) {
      canvas.Brush.Color = lamps[i];
      canvas.Ellipse(x0 + 20 * i, cy - 8, x0 + 20 * i + 16, cy + 8);
    }
  } else {
    const int32_t x0 = b.Left + b.Width() / 2 - 30;
    canvas.Brush.Color = 0x00FF00;
    canvas.Rectangle(x0, cy - 6, x0 + 40, cy + 6);
    canvas.Brush.Color = 0x0000FF;
    canvas.Rectangle(x0 + 40, cy - 6, x0 + 60, cy + 6);
  }
}

void TBTBarDisplay::SimStart() {
  TBTFront::SimStart();
  // FPushed and the element both hold -1e8, so the first Step pushes unless the input is exactly
  // -1e8.
  FPushed = -1e8L;
  if (!FElement) return;
  const int32_t attack = FElement->GetLEDAttack(), decay = FElement->GetLEDDecay();
  auto* leds = dynamic_cast<TLEDBAR*>(FElement);
  const bool peak = leds && leds->GetLEDPeakHold();
  // Attack, decay and peak hold are saved, zeroed or switched off around the SetWert call, then
  // restored, so the reset value is set without those settings acting on it.
  FElement->SetLEDAttack(0);
  FElement->SetLEDDecay(0);
  if (leds) leds->SetLEDPeakHold(false);
  FElement->SetWert(-1e8L);
  FElement->SetLEDAttack(attack);
  FElement->SetLEDDecay(decay);
  if (leds) leds->SetLEDPeakHold(peak);
}

void TBTBarDisplay::Step() {
  if (!FElement) return;
  const Extended x = GetAnalogInput(InValue);
  // The value is pushed only when it changed, using the Extended compare and copy helpers.
  if (SameExtended(x, FPushed)) return;
  FElement->SetWert(x);
  CopyExtended(FPushed, x);
}

TBTLedBar::TBTLedBar() : TBTBarDisplay(kLedBarInfo) {}

TBTLeuchtbalken::TBTLeuchtbalken() : TBTBarDisplay(kLightBarInfo) {}

// ---- lamp ----

TBTLampe::TBTLampe() : TBTFrontOf(kLampInfo) {}

void TBTLampe::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TRect& b = BodyRect;
  canvas.Pen = {Selected ? clRed : clBlack, 2, psSolid};
  // The inner rectangle fills half the body in each direction, coloured with the element's display
  // colour while states are shown.
  canvas.Brush = {ShowState && FElement ? FElement->GetAnzeigeFarbe() : clGray, bsSolid};
  canvas.Rectangle(b.Left + b.Width() / 4, b.Top + b.Height() / 4, b.Right - b.Width() / 4,
                   b.Bottom - b.Height() / 4);
}

void TBTLampe::DrawStateMarkers(TCanvas& canvas) {
  // FSeen keeps the colour last drawn.
  if (FElement) RepaintOnChange(canvas, FElement->GetAnzeigeFarbe(), FSeen);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTLampe::Step() {
  // The input voltage is passed every step, without comparing.
  if (FElement) FElement->SetIstSpannung(GetAnalogInput(InVoltage));
}

// ---- seven-segment digit ----

TBT7Segment::TBT7Segment() : TBTFrontOf(kSevenSegInfo) {}

void TBT7Segment::NameInputPins() {
  // The inputs are named "a" to "g"; any input beyond the seventh gets an empty name.
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    Inputs[i].SetName(i < 7 ? QString(QChar(u'a' + i)) : QString());
}

void TBT7Segment::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  // The figure: segment ends on a 40 x 80 digit in the body's middle.
  const int32_t x0 = BodyRect.Left + BodyRect.Width() / 2 - 20;
  const int32_t y0 = BodyRect.Top + BodyRect.Height() / 2 - 40;
  // Segment s matches input bit s: 0 top, 1 upper right, 2 lower right, 3 bottom, 4 lower left, 5
  // upper left, 6 middle.
  const TPoint ends[7][2] = {{{0, 0}, {40, 0}},   {{40, 0}, {40, 40}}, {{40, 40}, {40, 80}},
                             {{0, 80}, {40, 80}}, {{0, 40}, {0, 80}},  {{0, 0}, {0, 40}},
                             {{0, 40}, {40, 40}}};
  const TPoint labels[7] = {{14, -34}, {46, 2}, {46, 42}, {14, 84}, {-20, 42}, {-20, 2}, {14, 6}};
  for (int s = 0; s < 7; ++s) {
    // Lit segments follow the last input pattern, not the element's own segment state.
    const bool lit = ShowState && ((FInputPattern >> s) & 1);
    canvas.Pen = {lit ? TColor(0x00FF00) : clGray, 6, psSolid};
    canvas.MoveTo(x0 + ends[s][0].X, y0 + ends[s][0].Y);
    canvas.LineTo(x0 + ends[s][1].X, y0 + ends[s][1].Y);
    Text(canvas, 30, Selected ? clRed : clBlack, x0 + labels[s].X, y0 + labels[s].Y,
         QString(QChar(u'a' + s)));
  }
}

void TBT7Segment::DrawStateMarkers(TCanvas& canvas) {
  // With no element, 0 is compared against FElementPattern, the pattern last drawn.
  RepaintOnChange(canvas, FElement ? FElement->GetSegments() : 0, FElementPattern);
  TBTFront::DrawStateMarkers(canvas);
}

void TBT7Segment::SimStart() {
  TBTFront::SimStart();
  FInputPattern = 0;
  if (FElement) FElement->ShowSegments(0);
}

void TBT7Segment::Step() {
  // Input "a" is bit 0 and "g" is bit 6. For example, "a" and "b" high give pattern 3.
  const auto pattern = uint8_t(InputBits<7>(*this));
  if (pattern == FInputPattern) return;
  if (FElement) FElement->ShowSegments(pattern);
  FInputPattern = pattern;
}

// ---- numeric and LED displays ----

TBTNumDisplay::TBTNumDisplay() : TBTFrontOf(kNumInfo) {}

void TBTNumDisplay::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TRect& b = BodyRect;
  canvas.Pen = {Selected ? clRed : clBlack, 2, psSolid};
  canvas.Brush = {clWhite, bsSolid};
  canvas.Rectangle(b.Left + 10, b.Top + b.Height() / 2 - 18, b.Right - 10,
                   b.Top + b.Height() / 2 + 18);
  // Shows the first four characters of the element's trimmed text while states are shown, and a
  // fixed sample otherwise.
  const QString shown = ShowState && FElement
                            ? FElement->GetAnzeigeText().trimmed().left(4)
                            : QStringLiteral("1,23");
  Text(canvas, 25, clBlack, b.Left + 16, b.Top + b.Height() / 2 - 14, shown);
}

void TBTNumDisplay::DrawStateMarkers(TCanvas& canvas) {
  if (FElement) RepaintOnChange(canvas, FElement->GetAnzeigeText(), FDrawn);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTNumDisplay::SimStart() {
  TBTFront::SimStart();
  if (FElement) FElement->SetNDValue(0);
}

void TBTNumDisplay::PushValue() {
  // In the unformatted case the input is read as a string and pushed only when it differs from
  // NDUserText. Every other format passes the analog value to TakeNDWert on every call.
  if (FormatKind(FElement->NDFormat()) == ffUnformatted) {
    const QString text = GetInputString(InValue);
    if (text != FElement->NDUserText) FElement->SetNDUserText(text);
    return;
  }
  Extended scratch;
  FElement->TakeNDWert(PinValueRef(Inputs[InValue], scratch, ReadAnalogPin));
}

void TBTNumDisplay::Step() {
  // PushValue dereferences FElement without checking, so the check is made here and in
  // TBTLEDDisplay::Step.
  if (FElement) PushValue();
}

TBTLEDDisplay::TBTLEDDisplay() : TBTNumDisplay(kLedDisplayInfo) {}

void TBTLEDDisplay::SetUpElement(TNumDisplay& element) {
  // FLed is null when the element is not a TLEDDisplay. Step then skips the colour levels but
  // still sets enable and the value.
  FLed = dynamic_cast<TLEDDisplay*>(&element);
}

void TBTLEDDisplay::Step() {
  if (!FElement) return;
  if (FLed) {
    Extended r, g, b;
    FLed->SetLEDPegel(PinValueRef(Inputs[InRed], r, ReadLevelPin),
                      PinValueRef(Inputs[InGreen], g, ReadLevelPin),
                      PinValueRef(Inputs[InBlue], b, ReadLevelPin));
  }
  FElement->SetNDEingeschaltet(GetDigitalInput(InEnable));
  PushValue();
}

// ---- counter ----

TBTEventCounter::TBTEventCounter() : TBTFrontOf(kCounterInfo) {}

// Any requested count becomes 1, keeping the single output "Z".
void TBTEventCounter::SetOutputCount(int32_t) { TBTFront::SetOutputCount(1); }

void TBTEventCounter::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  QString digits = QStringLiteral("0001");
  // Shows the last four characters of the count text, padded on the left with zeros. For example,
  // "7" becomes "0007" and "12345" becomes "2345".
  if (ShowState && FElement) digits = FElement->GetZiffernText().right(4).rightJustified(4, u'0');
  const int32_t x = BodyRect.Left + BodyRect.Width() / 2 - 40;
  const int32_t y = BodyRect.Top + BodyRect.Height() / 2 - 15;
  for (int i = 0; i < 4; ++i)
    Text(canvas, 30, Selected ? clRed : clBlack, x + 20 * i, y, QString(digits[i]));
}

void TBTEventCounter::DrawStateMarkers(TCanvas& canvas) {
  if (FElement) RepaintOnChange(canvas, FElement->GetZiffernText(), FDrawn);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTEventCounter::SimStart() {
  TBTFront::SimStart();
  FUp = false;
  FDown = false;
  // FFirst makes the first Step write the count again before any edge is handled.
  FFirst = true;
  if (FElement) SetAnalogOutput(OutCount, FElement->GetCZaehlerstand());
}

void TBTEventCounter::Step() {
  if (!FElement) return;
  const bool up = GetDigitalInput(InUp);
  const bool down = GetDigitalInput(InDown);
  const bool run = GetDigitalInput(InRun);
  if (FFirst) {
    SetAnalogOutput(OutCount, FElement->GetCZaehlerstand());
    FFirst = false;
  }
  // While the run input is high, a falling edge counts: up high in one step and low in the next
  // gives one CountUp. While it is low, the count is held at the preset in every step.
  if (run) {
    if (FUp && !up) FElement->CountUp();
    if (FDown && !down) FElement->CountDown();
  } else {
    FElement->SetCZaehlerstand(FElement->GetVorgabe());
  }
  SetAnalogOutput(OutCount, FElement->GetCZaehlerstand());
  // The edge memory is updated even while held at the preset. A count input that falls during that
  // time is therefore not counted afterwards.
  FUp = up;
  FDown = down;
}

// ---- hexadecimal and text displays ----

TBTHexDisplay::TBTHexDisplay() : TBTFrontOf(kHexInfo) {}

void TBTHexDisplay::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  const TColor c = Selected ? clRed : clBlack;
  const int32_t x = BodyRect.Left + BodyRect.Width() / 2;
  Text(canvas, 32, c, x - 30, BodyRect.Top + 8, QStringLiteral("HEX"));
  // Shows the element's character while states are shown, and the sample 'F' otherwise.
  const QChar shown = ShowState && FElement ? FElement->GetZeichen() : QChar(u'F');
  Text(canvas, 64, c, x - 18, BodyRect.Top + 40, QString(shown));
}

void TBTHexDisplay::DrawStateMarkers(TCanvas& canvas) {
  if (FElement) RepaintOnChange(canvas, FElement->GetZeichen(), FDrawn);
  TBTFront::DrawStateMarkers(canvas);
}

void TBTHexDisplay::SimStart() {
  TBTFront::SimStart();
  if (FElement) FElement->SetStand(0);
}

void TBTHexDisplay::Step() {
  if (!FElement) return;
  // E0 is bit 0, so E1 and E3 high give 10. The element is updated only when its Stand differs.
  const int32_t v = Nibble(*this);
  if (v != FElement->Stand) FElement->SetStand(v);
}

TBTTextDisplay::TBTTextDisplay() : TBTFrontOf(kTextInfo) {}

void TBTTextDisplay::Create() {
  TBTFront::Create();
  // A new component starts with every text empty.
  for (QString& t : Texts) t.clear();
}

// Puts the numeric display element into text mode.
void TBTTextDisplay::SetUpElement(TNumDisplay& element) { element.ShowsText = true; }

void TBTTextDisplay::Paint(TCanvas& canvas) {
  TBTFront::Paint(canvas);
  Text(canvas, 32, Selected ? clRed : clBlack, BodyRect.Left + BodyRect.Width() / 2 - 28,
       BodyRect.Top + BodyRect.Height() / 2 - 16, QStringLiteral("TXT"));
}

void TBTTextDisplay::SimStart() {
  TBTFront::SimStart();
  // The element shows the translated word "Text" until the first Step pushes the selected entry.
  if (FElement) FElement->SetNDUserText(Translate(QStringLiteral("Text")));
}

void TBTTextDisplay::Step() {
  if (!FElement) return;
  // The four inputs select a text by index. For example, E0 and E2 high select Texts[5].
  const QString& text = Texts[size_t(Nibble(*this))];
  if (text != FElement->NDUserText) FElement->SetNDUserText(text);
}

int32_t TBTTextDisplay::EditProperties() {
  Default_Dlg->setWindowTitle(GetUserText());
  Default_Dlg->HelpContext = 18035;
  Default_Dlg->Props->AddCaptionProp(Translate(QStringLiteral("Text")));
  // The dialog edits a copy. After exec returns, every entry is cut to kTextLength and written
  // back.
  std::array<QString, kTexts> texts = Texts;
  for (int i = 0; i < kTexts; ++i)
    Default_Dlg->Props->AddEditProp(QStringLiteral("E = %1").arg(i), texts[size_t(i)], 180,
                                    kTextLength);
  Default_Dlg->Props->AddOptionsSection(UserText(), RuntimeAdjustable);
  const int32_t result = Default_Dlg->exec();
  for (int i = 0; i < kTexts; ++i) Texts[size_t(i)] = texts[size_t(i)].left(kTextLength);
  return result;
}

void TBTTextDisplay::WriteData(TStream& stream, TWriter& writer) {
  TBTFront::WriteData(stream, writer);
  // The texts are written in order, each as a raw short string limited to kTextLength. ReadData
  // reads the same count and length back.
  for (const QString& t : Texts) WriteRawShortString(writer, t, kTextLength);
}

void TBTTextDisplay::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTFront::ReadData(stream, reader, fileVersion);
  // The texts are read into a local array and assigned to Texts only after all of them have been
  // read.
  std::array<QString, kTexts> texts;
  for (QString& t : texts) t = ReadRawShortString(reader, kTextLength);
  Texts = texts;
}

void RegisterDisplayComponentClasses() {
  RegisterBauteilClass<TBTLed>(QStringLiteral("TBTLed"));
  RegisterBauteilClass<TBTDuoLED>(QStringLiteral("TBTDuoLED"));
  RegisterBauteilClass<TBTRGB_LED>(QStringLiteral("TBTRGB_LED"));
  RegisterBauteilClass<TBTLampe>(QStringLiteral("TBTLampe"));
  RegisterBauteilClass<TBTLedBar>(QStringLiteral("TBTLedBar"));
  RegisterBauteilClass<TBTLeuchtbalken>(QStringLiteral("TBTLeuchtbalken"));
  RegisterBauteilClass<TBT7Segment>(QStringLiteral("TBT7Segment"));
  RegisterBauteilClass<TBTNumDisplay>(QStringLiteral("TBTNumDisplay"));
  RegisterBauteilClass<TBTLEDDisplay>(QStringLiteral("TBTLEDDisplay"));
  // The counter is registered under the name "TBTCounter" rather than its class name.
  RegisterBauteilClass<TBTEventCounter>(QStringLiteral("TBTCounter"));
  RegisterBauteilClass<TBTHexDisplay>(QStringLiteral("TBTHexDisplay"));
  RegisterBauteilClass<TBTTextDisplay>(QStringLiteral("TBTTextDisplay"));
  // The decoders are registered together with the display classes.
  RegisterDecoderClasses();
}
