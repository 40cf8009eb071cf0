/*
 * Draws the logic components and steps the gates. TBTLogic adds the info's body text to the
 * library body, and DrawFromTop draws polylines measured from the body's top centre. TBTGate draws
 * the symbol and negation stroke chosen by each subclass constructor, and for editable gates it
 * lets the user pick 2 to 16 inputs. Every multi-input gate steps by counting high inputs with
 * CountHigh and comparing that count with InputCount.
 */
#include "components/logic/gates.h"

#include <QStringList>
#include <vector>

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"
#include "platform/colors.h"

// ---- TBTLogic ----

void TBTLogic::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  DrawInfoBodyText(canvas, clBlack);
}

void TBTLogic::DrawFromTop(TCanvas& canvas, std::initializer_list<TPoint> points) {
  // The points are copied because an initializer_list's elements are const. With centre x 100 and
  // body top 40, the point (0, 10) is drawn at (100, 50).
  std::vector<TPoint> moved(points);
  for (TPoint& p : moved) {
    p.X += CentreX();
    p.Y += BodyRect.Top;
  }
  canvas.Pen.Color = LineColor();
  canvas.Pen.Width = 2;
  canvas.Polyline(moved);
}

// ---- TBTGate ----

void TBTGate::Paint(TCanvas& canvas) {
  TBTLogic::Paint(canvas);
  const TColor color = LineColor();
  const int32_t cx = CentreX();
  const int32_t cy = CentreY();
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Color = color;
  // Every call sets the font height first, since the symbols mix heights 60, 48 and 40.
  auto text = [&canvas](int32_t height, int32_t x, int32_t y, const char* s) {
    canvas.Font.Height = height;
    canvas.TextOut(x, y, QString::fromLatin1(s));
  };
  switch (FSymbol) {
    case TSymbol::Ampersand:
      text(60, cx - 20, cy - 30, "&");
      break;
    // The "≥1" sign is built from a large "1" with a small ">" drawn above a small "=".
    case TSymbol::AtLeastOne:
      text(60, cx - 5, cy - 30, "1");
      text(40, cx - 28, cy - 28, ">");
      text(40, cx - 28, cy - 10, "=");
      break;
    case TSymbol::OddParity:
      text(60, cx - 5, cy - 30, "1");
      text(40, cx - 28, cy - 20, "=");
      break;
    case TSymbol::One:
      text(48, cx - 10, cy - 34, "1");
      break;
  }
  // The negation stroke is a diagonal line at the output side of the body; a mirrored body has its
  // output on the left.
  if (!FNegated) return;
  canvas.Pen.Color = color;
  canvas.Pen.Width = 3;
  if (Mirrored) {
    canvas.MoveTo(BodyRect.Left - 17, cy);
    canvas.LineTo(BodyRect.Left, cy - 16);
  } else {
    canvas.MoveTo(BodyRect.Right + 16, cy);
    canvas.LineTo(BodyRect.Right, cy - 16);
  }
}

int32_t TBTGate::EditProperties() {
  // Only infos marked Editable get the count dialog, so the inverter falls back to the base
  // dialog.
  if (!Info().Editable) return TBTLogic::EditProperties();
  QStringList counts;
  for (int32_t n = 2; n <= 16; ++n) counts << QString::number(n);
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  // Combo index 0 stands for 2 inputs: 5 inputs show index 3, and the chosen index plus 2 becomes
  // the new count.
  int32_t index = InputCount - 2;
  props.AddComboProp(Translate(QStringLiteral("Eingänge")), index, 64, counts);
  const int32_t result = RunDialog(false);
  SetInputCount(index + 2);
  return result;
}

// A gate steps any number of inputs; the inverter reads its first.
bool TBTGate::PinCountsValid() const { return OutputCount == 1 && InputCount >= 1; }

// ---- the gates ----
//
// Every input is read in every step and the output written in every step, changed or not.

namespace {

constexpr TLibraryInfo kInverterInfo{
    .Caption = {"Inverter", "Inverter", "Inverseur"}, .Prefix = {"INV", "INV", "INV"},
    .InputCount = 1, .OutputCount = 1, .HelpContext = 18230};
constexpr TLibraryInfo kAndInfo{
    .Caption = {"AND", "AND", "AND"}, .Prefix = {"AND", "AND", "AND"}, .InputCount = 2,
    .OutputCount = 1, .HelpContext = 18235, .Editable = true};
constexpr TLibraryInfo kNandInfo{
    .Caption = {"NAND", "NAND", "NAND"}, .Prefix = {"NAND", "NAND", "NAND"}, .InputCount = 2,
    .OutputCount = 1, .HelpContext = 18240, .Editable = true};
constexpr TLibraryInfo kOrInfo{
    .Caption = {"OR", "OR", "OR"}, .Prefix = {"OR", "OR", "OR"}, .InputCount = 2, .OutputCount = 1,
    .HelpContext = 18245, .Editable = true};
constexpr TLibraryInfo kNorInfo{
    .Caption = {"NOR", "NOR", "NOR"}, .Prefix = {"NOR", "NOR", "NOR"}, .InputCount = 2,
    .OutputCount = 1, .HelpContext = 18250, .Editable = true};
constexpr TLibraryInfo kExorInfo{
    .Caption = {"EXOR", "EXOR", "EXOR"}, .Prefix = {"EXOR", "EXOR", "EXOR"}, .InputCount = 2,
    .OutputCount = 1, .HelpContext = 18255, .Editable = true};

// The number of high inputs.
inline int32_t CountHigh(const TPinList& inputs) {
  int32_t n = 0;
  // Each pin read adds 0 or 1, so the result runs from 0 to the number of inputs.
  for (const TBauteilPin& pin : inputs) n += ReadDigitalPin(pin);
  return n;
}

}  // namespace

TBTInverter::TBTInverter() : TBTGate(kInverterInfo, TSymbol::One, true) {}

// Only the first input and the first output are used.
void TBTInverter::Step() { WriteDigitalPin(*Outputs.begin(), !ReadDigitalPin(*Inputs.begin())); }

TBTAnd::TBTAnd() : TBTGate(kAndInfo, TSymbol::Ampersand, false) {}

// High only when every input is high: with 3 inputs and 2 high, 2 != 3 gives low.
void TBTAnd::Step() { WriteDigitalPin(*Outputs.begin(), CountHigh(Inputs) == InputCount); }

TBTNand::TBTNand() : TBTGate(kNandInfo, TSymbol::Ampersand, true) {}

void TBTNand::Step() { WriteDigitalPin(*Outputs.begin(), CountHigh(Inputs) != InputCount); }

TBTOr::TBTOr() : TBTGate(kOrInfo, TSymbol::AtLeastOne, false) {}

void TBTOr::Step() { WriteDigitalPin(*Outputs.begin(), CountHigh(Inputs) != 0); }

TBTNor::TBTNor() : TBTGate(kNorInfo, TSymbol::AtLeastOne, true) {}

void TBTNor::Step() { WriteDigitalPin(*Outputs.begin(), CountHigh(Inputs) == 0); }

TBTExor::TBTExor() : TBTGate(kExorInfo, TSymbol::OddParity, false) {}

// Odd parity rather than "exactly one": 3 high inputs give 3 & 1 = 1, so the output is high.
void TBTExor::Step() { WriteDigitalPin(*Outputs.begin(), CountHigh(Inputs) & 1); }

void RegisterGateClasses() {
  KAL_REGISTER_BAUTEIL(TBTInverter);
  KAL_REGISTER_BAUTEIL(TBTAnd);
  KAL_REGISTER_BAUTEIL(TBTNand);
  KAL_REGISTER_BAUTEIL(TBTOr);
  KAL_REGISTER_BAUTEIL(TBTNor);
  KAL_REGISTER_BAUTEIL(TBTExor);
}
