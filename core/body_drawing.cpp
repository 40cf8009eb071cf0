/*
 * Draws the standard TGrundBT body: pin lines and names, the gradient-filled body with its
 * designation, inversion circles, and optional state lines and markers that treat a pin value of
 * 2.5 or more as high. TIOBauteil's body text is shrunk to fit and drawn rotated through
 * DrawRotatedText. GradientRect and ScaleColor are free helpers. Loading the gradient fill only
 * sets a flag that GradientRect checks.
 */
#include "core/body_drawing.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

constexpr TColor PinNameConnectedColor = 0x000080;
bool GradientFillLoaded = false;

}  // namespace

// ---- gradient fill ----

// The canvas fills gradients itself; there is no library to load or release.
bool LoadGradientFill() {
  GradientFillLoaded = true;
  return true;
}

void UnloadGradientFill() { GradientFillLoaded = false; }

bool GradientRect(TCanvas& canvas, const TRect& rect, TColor a, bool gradients, bool horizontal,
                  TColor b) {
  if (!GradientFillLoaded) LoadGradientFill();
  if (!gradients) {
    canvas.Brush.Color = a;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(rect);
    return true;
  }
  canvas.GradientFill(rect, a, b, horizontal);
  return true;
}

// System colours are resolved first, so that shades of a window colour are shades of it.
TColor ScaleColor(TColor color, double factor) {
  const TColor rgb = ColorToRGB(color);
  // For example, factor 0.5 on 255 gives 127.5, which rint rounds to 128. Factor 2 on 200 gives
  // 400, which is clamped to 255, and a negative factor gives 0.
  auto scale = [factor](uint8_t channel) -> uint8_t {
    const double v = std::rint(channel * factor);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return RGB(scale(GetRValue(rgb)), scale(GetGValue(rgb)), scale(GetBValue(rgb)));
}

// ---- body text of every component ----

void TIOBauteil::DrawBodyText(TCanvas& canvas, const QString& text, TColor color) {
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 32;
  const int32_t bodyHeight = BodyRect.Height();
  const int32_t cx = BodyRect.Left + BodyRect.Width() / 2;
  const int32_t cy = BodyRect.Top + bodyHeight / 2 - 10;
  canvas.Brush.Style = bsClear;
  int32_t w = canvas.TextWidth(text);
  const int32_t h = canvas.TextHeight(text);
  // The text is drawn at 90 degrees, so its width must fit the body height less 75. A body 300
  // high leaves 225 units. The font shrinks one step at a time until the text fits or the font
  // reaches height 5, then one step more; text that still does not fit is not drawn.
  while (w > bodyHeight - 75 && canvas.Font.Height > 5) {
    --canvas.Font.Height;
    w = canvas.TextWidth(text);
  }
  --canvas.Font.Height;
  w = canvas.TextWidth(text);
  canvas.Font.Color = Selected ? clRed : color;
  // x centres the rotated line using the height measured at font height 32. The start point y lies
  // half the text width below cy.
  if (w <= bodyHeight - 75) DrawRotatedText(canvas, cx - h / 2, text, 90, cy + w / 2);
}

void TIOBauteil::DrawRotatedText(TCanvas& canvas, int32_t x, const QString& text, int32_t angle,
                                 int32_t y) {
  // The rollback restores the caller's font on return, so the rotation does not carry over to
  // later text. Orientation counts tenths of a degree, so 90 becomes 900.
  const QScopedValueRollback<TFont> restore(canvas.Font);
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Style = 0;
  canvas.Font.Orientation = angle * 10;
  canvas.TextOut(x, y, text);
}

// ---- TGrundBT ----

void TGrundBT::Create() {
  TIOBauteil::Create();
  BodyColor = 0xFAFAFA;
  BodyColor2 = 0xE0E0E0;
}

TGrundBT::~TGrundBT() = default;

// Pins are drawn first so that the filled body covers their inner ends. Inversion circles and
// markers come after the body so that they sit on its border.
void TGrundBT::Paint(TCanvas& canvas) {
  canvas.Pen.Style = psSolid;
  canvas.Pen.Color = Selected ? clRed : clBlack;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Height = 26;
  canvas.Font.Style = fsItalic;
  canvas.Pen.Width = 3;
  for (TBauteilPin& pin : Inputs) DrawPin(canvas, pin, true);
  for (TBauteilPin& pin : Outputs) DrawPin(canvas, pin, false);
  canvas.Font.Style = 0;
  if (ShowLineState) DrawPinStates(canvas);

  canvas.Pen.Width = 3;
  canvas.Pen.Color = Selected ? clRed : clGray;
  GradientRect(canvas, BodyRect, BodyColor, UseGradients, true, BodyColor2);
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(BodyRect);

  if (!Prefix.isEmpty()) {
    // The designation is Prefix followed by the number, cut to 20 characters and centred 30 units
    // above the body's bottom.
    const QString designation = (Prefix + QString::number(Number)).left(20);
    canvas.Font.Height = 26;
    canvas.Font.Style = fsItalic;
    canvas.Font.Color = BlackAndWhite ? clBlack : clGray;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(BodyRect.Left + (BodyRect.Width() - canvas.TextWidth(designation)) / 2,
                   BodyRect.Bottom - 30, designation);
    canvas.Font.Style = 0;
  }

  for (int32_t i = 0; i < Inputs.Count(); ++i) DrawInversionCircle(canvas, i, true);
  for (int32_t i = 0; i < Outputs.Count(); ++i) DrawInversionCircle(canvas, i, false);
  if (ShowState) DrawStateMarkers(canvas);
}

void TGrundBT::DrawPin(TCanvas& canvas, TBauteilPin& pin, bool isInput) {
  canvas.Pen.Color = Selected ? clRed : clBlack;
  canvas.Pen.Width = 3;
  canvas.Font.Color = Selected ? clRed : pin.Connected() ? PinNameConnectedColor : clSilver;
  // An open pin stays silver even on a selected component.
  if (!pin.Connected()) canvas.Pen.Color = clSilver;
  if (BlackAndWhite) {
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    canvas.Font.Color = clBlack;
  }
  // Inputs sit on the left and outputs on the right unless Mirrored swaps them. A left-hand name
  // ends 6 units before the body, and y - 26 places it above the pin line.
  const bool onLeft = isInput != Mirrored;
  canvas.MoveTo(pin.X(), pin.Y());
  canvas.LineTo(onLeft ? pin.X() + pin.Length() : pin.X() - pin.Length(), pin.Y());
  canvas.Brush.Style = bsClear;
  const int32_t x = onLeft ? BodyRect.Left - canvas.TextWidth(pin.Name()) - 6 : BodyRect.Right + 6;
  DrawPinName(canvas, x, pin.Name(), pin.Y() - 26);
}

void TGrundBT::DrawPinName(TCanvas& canvas, int32_t x, const QString& name, int32_t y) {
  QString text = name;
  if (text.startsWith(QLatin1Char('/'))) {
    text.remove(0, 1);
    // A left-hand name's x was computed from a width that includes the "/", so x moves right by
    // the slash width to keep "CLR" of "/CLR" right-aligned. The pen is restored after the
    // overline.
    if (x < BodyRect.Left) x += canvas.TextWidth(QStringLiteral("/"));
    const TPen pen = canvas.Pen;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = canvas.Font.Color;
    canvas.MoveTo(x + 3, y - 1);
    canvas.LineTo(x + canvas.TextWidth(text) - 1, y - 1);
    canvas.Pen = pen;
  }
  if (text.startsWith(QLatin1Char('|'))) {
    text.remove(0, 1);
    const int32_t slash = canvas.TextWidth(QStringLiteral("/"));
    int32_t a;
    // The arrow, a vertical line with a filled triangle at its foot, sits at the text's right end
    // for left-hand names and before the text for right-hand ones; the text shifts to leave room
    // for it.
    if (x < BodyRect.Left) {
      a = x + slash + canvas.TextWidth(text) - 7;
      x += slash - 12;
    } else {
      a = x + 4;
      x += 12;
    }
    const int32_t h = canvas.TextHeight(text) - 16;
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = canvas.Font.Color;
    canvas.MoveTo(a + 3, y + 7);
    canvas.LineTo(a + 3, y + h + 7);
    canvas.Brush.Color = canvas.Font.Color;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Width = 1;
    canvas.Polygon({TPoint{a - 1, y + h + 5}, TPoint{a + 3, y + h + 9}, TPoint{a + 7, y + h + 5}});
    canvas.Brush = brush;
    canvas.Pen = pen;
  }
  canvas.TextOut(x, y, text);
}

void TGrundBT::DrawInversionCircle(TCanvas& canvas, int32_t index, bool isInput) {
  const TBauteilPin& pin = isInput ? Inputs[index] : Outputs[index];
  if (!pin.Inverted) return;
  // The white circle of radius 10 is centred on the body edge where the pin meets it.
  const int32_t centre = isInput != Mirrored ? BodyRect.Left : BodyRect.Right;
  canvas.Pen.Width = 2;
  canvas.Pen.Color = clRed;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  canvas.Ellipse(centre - 10, pin.Y() - 10, centre + 10, pin.Y() + 10);
}

bool TGrundBT::InputShowsHigh(const TBauteilPin& pin) const {
  // A macro pin passes a signal through the macro border; its own input always shows low.
  if (!SimRunning || ClassName() == QLatin1String("TBTPin")) return false;
  // An unconnected input shows high. A connected one is high from a source value of 2.5 up, so 5
  // is high and 0 is low.
  return !pin.Source || pin.Source->Value >= 2.5L;
}

void TGrundBT::DrawPinStates(TCanvas& canvas) {
  for (TBauteilPin& pin : Inputs) DrawPinStateLine(canvas, pin, true, InputShowsHigh(pin));
  for (TBauteilPin& pin : Outputs) DrawPinStateLine(canvas, pin, false, pin.Value >= 2.5L);
}

void TGrundBT::DrawPinStateLine(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high) {
  canvas.Pen.Width = 3;
  canvas.Pen.Color = high ? clRed : clBlack;
  const bool onLeft = isInput != Mirrored;
  canvas.MoveTo(pin.X(), pin.Y());
  canvas.LineTo(onLeft ? pin.X() + 40 : pin.X() - 40, pin.Y());
}

void TGrundBT::DrawStateMarkers(TCanvas& canvas) {
  for (TBauteilPin& pin : Inputs) DrawStateMarker(canvas, pin, true, InputShowsHigh(pin));
  for (TBauteilPin& pin : Outputs)
    DrawStateMarker(canvas, pin, false, SimRunning && pin.Value >= 2.5L);
}

void TGrundBT::DrawStateMarker(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high) {
  canvas.Pen.Width = 1;
  const bool lit = high && SimRunning;
  canvas.Pen.Color = lit ? clGray : clBlack;
  canvas.Brush.Color = lit ? clLime : clSilver;
  canvas.Brush.Style = bsSolid;
  const int32_t e = isInput != Mirrored ? BodyRect.Left : BodyRect.Right;
  // d flips with Mirrored, so the triangle's tip points right, or left on a mirrored component. It
  // is lime only while the simulation runs and the pin is high.
  const int32_t d = Mirrored ? -7 : 7;
  const int32_t y = pin.Y();
  canvas.Polygon({TPoint{e - d, y - d}, TPoint{e + d, y}, TPoint{e - d, y + d}});
}

// The wedge sits on the input edge and reaches 20 units into the body from a 20-unit base.
void TGrundBT::DrawClockInput(TCanvas& canvas, int32_t index) {
  canvas.Pen.Color = Selected ? clRed : clBlack;
  canvas.Pen.Width = 3;
  const int32_t y = Inputs[index].Y();
  const int32_t e = Mirrored ? BodyRect.Right : BodyRect.Left;
  const int32_t tip = Mirrored ? e - 20 : e + 20;
  canvas.MoveTo(e, y - 10);
  canvas.LineTo(tip, y);
  canvas.LineTo(e, y + 10);
}
