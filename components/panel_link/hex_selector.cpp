/*
 * Turns the digit set on a hexadecimal selector element into logic outputs and a text output. Step
 * writes the four bits, and the digit as text when the record has the fifth output, only when the
 * element's value differs from the one last written. Paint draws the digit the symbol mirrors and
 * remembers it. DrawStateMarkers repaints when the element's digit has moved on.
 */
#include "components/panel_link/hex_selector.h"

#include "core/class_registry.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

const TLibraryInfo kHexInput{
    .Caption = {"Einsteller\rhexadezimal", "HEX selector", "Sélecteur HEX"},
    .Prefix = {"HI", "HI", "HI"},
    .OutputCount = 5,
    .OutputNames = {"D3", "D2", "D1", "D0", "$"},
    .HelpContext = 18120,
    .FrontClass = "THexInput"};

// One hexadecimal digit as text, without building a string per cycle.
const QString& HexDigitText(int32_t v) {
  static const QString digits[16] = {
      QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
      QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("B"),
      QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
  // Masking with 15 keeps any value inside the table; for example, 26 gives index 10, which is
  // "A".
  return digits[v & 15];
}

}  // namespace

TBTHexInput::TBTHexInput() : TBTFrontOf(kHexInput) {}

void TBTHexInput::Step() {
  if (!FElement) return;
  const int32_t v = FElement->GetStand();
  if (v == FWritten) return;
  // Records with only four outputs have no text output, so the text is written only when that pin
  // exists.
  if (OutputCount > OutText) SetOutputString(OutText, HexDigitText(v));
  // k runs from OutD3 (0) to OutD0 (3) and shifts by 3 - k, so D3 takes bit 3 and D0 takes bit 0.
  // For example, value 10 gives D3 1, D2 0, D1 1 and D0 0.
  for (int32_t k = OutD3; k <= OutD0; ++k) SetDigitalOutput(k, (v >> (OutD0 - k)) & 1);
  FWritten = v;
}

QChar TBTHexInput::ShownDigit() const {
  // Without a shown state or a linked element, the symbol shows F.
  return ShowState && FElement ? FElement->GetZiffer() : QChar(u'F');
}

void TBTHexInput::Paint(TCanvas& canvas) {
  TBTFrontOf::Paint(canvas);
  FDrawn = ShownDigit();
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Style = fsBold;
  canvas.Font.Color = LineColor();
  canvas.Font.Height = 32;
  const QString hex = QStringLiteral("HEX");
  canvas.TextOut(CentreX() - canvas.TextWidth(hex) / 2, CentreY() - 70, hex);
  canvas.Font.Height = 64;
  const QString digit(FDrawn);
  canvas.TextOut(CentreX() - canvas.TextWidth(digit) / 2, CentreY() - 36, digit);
  canvas.Font.Style = 0;
}

void TBTHexInput::DrawStateMarkers(TCanvas& canvas) {
  if (ShownDigit() != FDrawn) Paint(canvas);
  TBTFrontOf::DrawStateMarkers(canvas);
}

void RegisterHexSelectorClasses() {
  KAL_REGISTER_BAUTEIL(TBTHexInput);
}
