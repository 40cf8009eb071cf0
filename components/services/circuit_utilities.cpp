/*
 * Three sheet utilities. The test point reads its analog input each step and, while the run is
 * going and state display is on, repaints its body with the value whenever it differs from what
 * was last shown. The range check sets three digital outputs from X against the limits XL and XH.
 * The jump target names a jump on its sheet, finds that jump at each start and copies the jump's
 * text to its output every step.
 */
#include "components/services/circuit_utilities.h"

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/number_format.h"
#include "core/property_dialog.h"
#include "editor/labels.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

constexpr TLibraryInfo kTestPointInfo{.Caption = {"Test", "Test", "Test"},
                                      .Prefix = {"TP", "TP", "TP"},
                                      .InputCount = 1,
                                      .HelpContext = 18531};
constexpr TLibraryInfo kRangeCheckInfo{
    .Caption = {"Bereichsprüfung", "Range check", "Testeur de limites"},
    .Prefix = {"RGC", "RGC", "RGC"},
    .InputCount = 3,
    .InputNames = {"XH", "X", "XL"},
    .OutputCount = 3,
    .OutputNames = {"OL", "OK", "OH"},
    .HelpContext = 18416};
constexpr TLibraryInfo kJumpTargetInfo{.Prefix = {"JMPT", "JMPT", "JMPT"},
                                       .OutputCount = 1,
                                       .HelpContext = 18532,
                                       .Editable = true};

const QString kJumpTextPin = QStringLiteral("$");
const QString kUnnamedJump = QStringLiteral("?");

// The body without 20 units at top and bottom, where the two label-like symbols draw.
TRect ShortenedBy20(TRect r) {
  r.Top += 20;
  r.Bottom -= 20;
  return r;
}

// The 25-unit Arial used for the labels of both the test point and the jump target.
void LabelFont(TCanvas& canvas, TColor color) {
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 25;
  canvas.Font.Style = 0;
  canvas.Font.Color = color;
}

}  // namespace

// ---- test point ----

TBTTestpunkt::TBTTestpunkt() : TBTLibrary(kTestPointInfo) {}

bool TBTTestpunkt::ShowsValue() const { return ShowState && SimRunning; }

// One below the value, so the first marker drawing after a start sees a change and paints the
// value.
void TBTTestpunkt::SimStart() { ShownValue = Value - 1; }

void TBTTestpunkt::Step() { Value = GetAnalogInput(0); }

TRect TBTTestpunkt::GetBounds() { return ShortenedBy20(TBTLibrary::GetBounds()); }

void TBTTestpunkt::DrawStateMarkers(TCanvas& canvas) {
  if (!ShowsValue()) return;
  // Repaints only when the value has changed since it was last drawn.
  if (Value != ShownValue) {
    ShownValue = Value;
    Paint(canvas);
  }
  TBTLibrary::DrawStateMarkers(canvas);
}

void TBTTestpunkt::Paint(TCanvas& canvas) {
  for (TBauteilPin& pin : Inputs) DrawPin(canvas, pin, true);
  const bool value = ShowsValue();
  canvas.Pen = TPen{value ? clRed : LineColor(), 3, psSolid};
  canvas.Brush = TBrush{BlackAndWhite ? clWhite : BodyColor, bsSolid};
  canvas.Rectangle(ShortenedBy20(BodyRect));
  const QString text = value ? FormatNumber(ffFloat, 3, 0, double(Value)) : QStringLiteral("TEST");
  LabelFont(canvas, value ? clRed : clGray);
  canvas.Brush.Style = bsClear;
  // The text is centred; 12 is about half the 25-unit font height.
  canvas.TextOut(CentreX() - canvas.TextWidth(text) / 2, CentreY() - 12, text);
}

// ---- range check ----

TBTRangeCheck::TBTRangeCheck() : TBTLibrary(kRangeCheckInfo) {}

void TBTRangeCheck::Step() {
  const Extended high = GetAnalogInput(XH), x = GetAnalogInput(X), low = GetAnalogInput(XL);
  // For XL below XH exactly one output is high: with XL 0 and XH 10, x = 10 sets OH and x = 0 sets
  // OK. With the limits swapped, say XL 5 and XH 3, x = 4 sets both OH and OL.
  SetDigitalOutput(OH, x >= high);
  SetDigitalOutput(OK, low <= x && x < high);
  SetDigitalOutput(OL, x < low);
}

void TBTRangeCheck::Paint(TCanvas& canvas) {
  TBTLibrary::Paint(canvas);
  const int32_t cx = CentreX(), cy = CentreY();
  // The band between the limits, the value rising through it, the limits' arrows, a frame.
  canvas.Pen = TPen{clGray, 1, psSolid};
  canvas.Brush = TBrush{clSilver, bsSolid};
  canvas.Rectangle(cx - 16, cy - 10, cx + 16, cy + 10);
  // Three strokes of 11 units each, left to right: blue low, green in the band, red high, since y
  // grows downward.
  const std::pair<TColor, int32_t> segments[] = {{clBlue, 16}, {clGreen, 0}, {clRed, -16}};
  int32_t x = cx - 16;
  for (const auto& [color, y] : segments) {
    canvas.Pen = TPen{color, 2, psSolid};
    canvas.MoveTo(x, cy + y + 4);
    canvas.LineTo(x + 11, cy + y - 4);
    x += 11;
  }
  canvas.Pen = TPen{LineColor(), 1, psSolid};
  DrawLines(canvas, {{-22, -14}, {-18, -10}, {-22, -6}});
  DrawLines(canvas, {{-22, 6}, {-18, 10}, {-22, 14}});
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(cx - 20, cy - 24, cx + 20, cy + 24);
}

// ---- jump target ----

TBTJumpTarget::TBTJumpTarget() : TBTLibrary(kJumpTargetInfo) {}

void TBTJumpTarget::Create() {
  TBTLibrary::Create();
  SetUserText(kUnnamedJump);
}

QString TBTJumpTarget::GetTypeCaption() {
  return Translate(QStringLiteral("Sprung")) + QStringLiteral(" (") + Translate(QStringLiteral("Ziel")) +
         QLatin1Char(')');
}

void TBTJumpTarget::NameOutputPins() {
  if (Outputs.Count() > 0) Outputs[0].SetName(kJumpTextPin);
}

TRect TBTJumpTarget::GetBounds() { return ShortenedBy20(TBTLibrary::GetBounds()); }

void TBTJumpTarget::SimStart() {
  // Cleared first, so without a jump of this name the output is never written.
  Source = nullptr;
  if (!Platine) return;
  Platine->CollectJumps();
  const QString name = GetUserText();
  // When several jumps share the name, the last one in the list is used.
  for (TBTJump* jump : *Platine->JumpList)
    if (jump->GetUserText() == name) Source = jump;
}

void TBTJumpTarget::Step() {
  if (Source) SetOutputString(0, Source->JumpText);
}

int32_t TBTJumpTarget::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  QStringList names;
  if (Platine) {
    Platine->CollectJumps();
    for (TBTJump* jump : *Platine->JumpList) names << jump->GetUserText();
  }
  // A name not in the list gives index -1; if the dialog returns 1 with no valid choice, the
  // target is named "?" again.
  int32_t index = int32_t(names.indexOf(GetUserText()));
  props.AddComboProp(Translate(QStringLiteral("Sprung")), index, 100, names);
  const int32_t result = RunDialog(false);
  if (result == 1) SetUserText(index >= 0 && index < names.size() ? names[index] : kUnnamedJump);
  return result;
}

void TBTJumpTarget::Paint(TCanvas& canvas) {
  if (Outputs.Count() > 0) {
    // The pin carries text, but its name is not drawn.
    Outputs[0].SetName(QString());
    DrawPin(canvas, Outputs[0], false);
    Outputs[0].SetName(kJumpTextPin);
  }
  const TRect& b = BodyRect;
  const int32_t cy = CentreY();
  // Mirroring reflects x about the body's centre: with Left 0 and Right 60, the point at 45 moves
  // to 15, so the arrow faces left.
  auto x = [&](int32_t v) { return Mirrored ? b.Left + b.Right - v : v; };
  canvas.Pen = TPen{LineColor(), 3, psSolid};
  canvas.Brush = TBrush{BlackAndWhite ? clWhite : BodyColor, bsSolid};
  // An arrow-like pentagon, 20 units inside the top and bottom, its point at mid-height on the
  // right.
  canvas.Polygon({TPoint{x(b.Left), b.Top + 20}, TPoint{x(b.Right - 15), b.Top + 20},
                  TPoint{x(b.Right), cy}, TPoint{x(b.Right - 15), b.Bottom - 20},
                  TPoint{x(b.Left), b.Bottom - 20}});
  const QString name = GetUserText();
  LabelFont(canvas, clBlack);
  canvas.Brush.Style = bsClear;
  canvas.TextOut(CentreX() - canvas.TextWidth(name) / 2, cy - 12, name);
}

void RegisterCircuitUtilityClasses() {
  KAL_REGISTER_BAUTEIL(TBTTestpunkt);
  KAL_REGISTER_BAUTEIL(TBTRangeCheck);
  KAL_REGISTER_BAUTEIL(TBTJumpTarget);
}
