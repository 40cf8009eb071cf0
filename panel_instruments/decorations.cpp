/*
 * Implements the passive front-panel decorations: a tick scale, a bevelled frame or line, a text
 * label, a filled shape and a picture. Each of the five classes draws on top of the base element's
 * Paint and writes its fields after the base element's. Its ReadFromStream reads those fields back
 * in the same order, and it edits them in a TDecorationDialog that applies the edited copies only
 * when confirmed. Most readers first read the whole record into locals and assign afterwards. An
 * enumerated byte beyond its last known value raises EReadError. RegisterDecorationClasses makes
 * the five classes known by name.
 */
#include "panel_instruments/decorations.h"

#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "panel/element_dialog.h"

namespace {

// Reads one byte as an enumerated value. A byte above last throws, so a damaged record stops
// loading instead of producing a value outside the enumeration.
template <class E>
E ReadCode(TReader& reader, uint8_t last) {
  const uint8_t code = ReadRawUInt8(reader);
  if (code > last) throw EReadError();
  return E(code);
}

QSize ReadClientSize(TReader& reader) {
  // Each dimension is read as signed 16 bits and reinterpreted as unsigned, so sizes up to 65535
  // survive: a stored -25536 reads back as 40000.
  const int32_t w = uint16_t(ReadRawInt16(reader));
  const int32_t h = uint16_t(ReadRawInt16(reader));
  return {w, h};
}

// The dialog every decoration opens: its own caption, help context 0, and the element's own
// rows; "Zur Laufzeit einstellbar" as last row while the element is edited on the design.
class TDecorationDialog : public TElementDialog {
 public:
  // The runtime flag is copied, so the check row edits the copy, and the element's flag changes
  // only on confirmation.
  TDecorationDialog(TFP_Element& element, const QString& caption)
      : TElementDialog(element, 0), FElement(element), FRuntime(element.ZurLaufzeitEinstellbar) {
    Default_Dlg->setWindowTitle(caption);
  }
  // Runs the dialog with the closing row; true when confirmed.
  bool Confirmed() {
    // The row is added here, not by the caller, so it ends up last only if Confirmed is called
    // after every other row has been added.
    if (FElement.userEdit)
      Props().AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), FRuntime);
    Run();
    if (Accepted()) FElement.ZurLaufzeitEinstellbar = FRuntime;
    return Accepted();
  }

 private:
  TFP_Element& FElement;
  bool FRuntime;
};

void Line(TCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

}  // namespace

// ---- TSkale ----

void TSkale::Create() {
  TFP_Element::Create();
  SetBounds(Left(), Top(), 200, 30);
}

void TSkale::SetSKTeile(int32_t value) {
  // Clamped to 1..100, so Paint never divides by zero and the value fits the int16_t field written
  // to the stream.
  SKTeile = int16_t(std::clamp(value, 1, 100));
  update();
}

void TSkale::SetSKGrossSchritt(int32_t value) {
  // A step of 0 would make the modulo in Paint divide by zero; the clamp keeps it at least 1.
  SKGrossSchritt = int16_t(std::clamp(value, 1, 100));
  update();
}

void TSkale::SetSKGrossStart(int32_t value) {
  // The start counts ticks from 1, as Paint numbers them.
  SKGrossStart = int16_t(std::clamp(value, 1, 100));
  update();
}

void TSkale::SetSKOrientierung(TOrientierung value) {
  SKOrientierung = value;
  update();
}

void TSkale::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  canvas.Pen = {LinienFarbe, 1, psSolid};
  const int32_t F = FrameWidth(), n = SKTeile, W = width(), H = height();
  // n divisions give n + 1 ticks, numbered from 1.
  for (int32_t i = 1; i <= n + 1; ++i) {
    // Ticks spread over the inner span less one pixel, so the last lands on the last inner pixel:
    // width 200, frame 2 and n 4 give x = 2, 50, 99, 148, 197.
    const int32_t y = F + ((H - 2 * F - 1) * (i - 1)) / n;
    const int32_t x = F + ((W - 2 * F - 1) * (i - 1)) / n;
    const bool vertical = SKOrientierung == rechts || SKOrientierung == links;
    // Long ticks begin at SKGrossStart and repeat every SKGrossSchritt ticks; start 1 and step 2
    // make ticks 1, 3 and 5 long. They cross the whole inner width or height.
    if (i >= SKGrossStart && (i - SKGrossStart) % SKGrossSchritt == 0) {
      if (vertical)
        Line(canvas, F, y, W - F, y);
      else
        Line(canvas, x, F, x, H - F);
    }
    // Every tick also gets a half-length mark from one inner edge to the centre line: rechts from
    // the left, links from the right, oben from the bottom, unten from the top.
    switch (SKOrientierung) {
      case rechts: Line(canvas, F, y, W / 2, y); break;
      case links: Line(canvas, W - F, y, W / 2, y); break;
      case oben: Line(canvas, x, H - F, x, H / 2); break;
      case unten: Line(canvas, x, F, x, H / 2); break;
    }
  }
}

void TSkale::WriteToStream(TStream& stream, TWriter& writer) {
  // ReadFromStream reads in this order: divisions, start, step, orientation byte, size, colour.
  TFP_Element::WriteToStream(stream, writer);
  WriteRawInt16(writer, SKTeile);
  WriteRawInt16(writer, SKGrossStart);
  WriteRawInt16(writer, SKGrossSchritt);
  WriteRawUInt8(writer, SKOrientierung);
  WriteRawSize(writer);
  writer.WriteInteger(int32_t(LinienFarbe));
}

void TSkale::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // The values are held locally and applied once the whole record is read; the setters clamp them
  // to 1..100.
  const int32_t divisions = ReadRawInt16(reader);
  const int32_t start = ReadRawInt16(reader);
  const int32_t step = ReadRawInt16(reader);
  const auto orientation = ReadCode<TOrientierung>(reader, unten);
  const QSize size = ReadClientSize(reader);
  // Streams before version 40 have no line colour, so the current one stays.
  const TColor colour = version >= 40 ? TColor(reader.ReadInteger()) : LinienFarbe;
  SetSKTeile(divisions);
  SetSKGrossStart(start);
  SetSKGrossSchritt(step);
  SetSKOrientierung(orientation);
  LinienFarbe = colour;
  SetBounds(Left(), Top(), size.width(), size.height());
}

int32_t TSkale::EditProperties() {
  TDecorationDialog dlg(*this, Translate(QStringLiteral("Skale")));
  TPropScrollbox& p = dlg.Props();
  int32_t orientation = SKOrientierung, divisions = SKTeile, step = SKGrossSchritt,
          start = SKGrossStart;
  TColor colour = LinienFarbe;
  // The combo index is cast straight to TOrientierung below, so the entries are listed in the
  // enumeration's order.
  p.AddComboProp(Translate(QStringLiteral("Orientierung")), orientation, 120,
                 {Translate(QStringLiteral("Rechts")), Translate(QStringLiteral("Links")),
                  Translate(QStringLiteral("Auf")), Translate(QStringLiteral("Ab"))});
  p.AddSpinProp(Translate(QStringLiteral("Teilungen")), divisions, 64, 100, 1);
  p.AddSpinProp(Translate(QStringLiteral("Abstand")), step, 64, 100, 1);
  p.AddSpinProp(Translate(QStringLiteral("Start")), start, 64, 100, 1);
  p.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
  dlg.AddBackground();
  if (!dlg.Confirmed()) return 0;
  LinienFarbe = colour;
  SetSKTeile(divisions);
  SetSKGrossSchritt(step);
  SetSKGrossStart(start);
  // Clamped to the four combo entries before the cast.
  const auto now = TOrientierung(std::clamp(orientation, 0, 3));
  const bool wasVertical = SKOrientierung == rechts || SKOrientierung == links;
  // Changing between a vertical and a horizontal orientation swaps width and height, so a 200 x 30
  // scale becomes 30 x 200.
  if ((now == rechts || now == links) != wasVertical) resize(height(), width());
  SetSKOrientierung(now);
  // Every decoration's EditProperties returns 1 after a confirmed edit and 0 after a cancel.
  return 1;
}

// ---- TRahmen ----

void TRahmen::Create() {
  TFP_Element::Create();
  HintergrundVonFrontplatte = true;
  SetBounds(Left(), Top(), 50, 50);
}

void TRahmen::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t W = width(), H = height();
  TColor dark = clBtnShadow, light = clBtnHighlight;
  // Lowered draws the top and left edges dark; Raised swaps the colours so that those edges are
  // light.
  if (Style == Raised) std::swap(dark, light);
  // Top and left edge in the first colour, bottom and right in the second.
  auto bevelRect = [&](int32_t l, int32_t t, int32_t r, int32_t b, TColor first, TColor second) {
    canvas.Pen = {first, 1, psSolid};
    canvas.Polyline({{l, b}, {l, t}, {r, t}});
    canvas.Pen = {second, 1, psSolid};
    canvas.Polyline({{r, t}, {r, b}, {l, b}});
  };
  auto line = [&](TColor colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    canvas.Pen = {colour, 1, psSolid};
    Line(canvas, x0, y0, x1, y1);
  };
  switch (Shape) {
    case Box: bevelRect(0, 0, W - 1, H - 1, dark, light); break;
    case Frame:
      // Frame draws two one-pixel outlines offset by a pixel, the light one down and right and the
      // dark one over it, giving an etched line. Swapping the colours inverts it.
      bevelRect(1, 1, W - 1, H - 1, light, light);
      bevelRect(0, 0, W - 2, H - 2, dark, dark);
      break;
    // Each single line is a dark and a light row or column side by side; bottom and right lines
    // take the last two rows or columns.
    case TopLine: line(dark, 0, 0, W, 0), line(light, 0, 1, W, 1); break;
    case BottomLine: line(dark, 0, H - 2, W, H - 2), line(light, 0, H - 1, W, H - 1); break;
    case LeftLine: line(dark, 0, 0, 0, H), line(light, 1, 0, 1, H); break;
    case RightLine: line(dark, W - 2, 0, W - 2, H), line(light, W - 1, 0, W - 1, H); break;
  }
}

void TRahmen::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawSize(writer);
  // Here the size comes before shape and style, unlike TSkale, and ReadFromStream follows the same
  // order.
  WriteRawUInt8(writer, Shape);
  WriteRawUInt8(writer, Style);
}

void TRahmen::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const QSize size = ReadClientSize(reader);
  // The shape may be at most RightLine and the style at most Raised; anything higher fails with
  // EReadError.
  const auto shape = ReadCode<TShape>(reader, RightLine);
  const auto style = ReadCode<TStyle>(reader, Raised);
  Shape = shape;
  Style = style;
  SetBounds(Left(), Top(), size.width(), size.height());
  update();
}

int32_t TRahmen::EditProperties() {
  // The dialog lists the shapes in its own order.
  static constexpr TShape kShapes[] = {Frame, Box, LeftLine, RightLine, TopLine, BottomLine};
  TDecorationDialog dlg(*this, Translate(QStringLiteral("Rahmen")));
  TPropScrollbox& p = dlg.Props();
  // Gives the position of the current shape in the dialog's list. A shape not in the list gives 6,
  // one past the end, and the clamp below bounds the index that comes back.
  int32_t shape = int32_t(std::find(std::begin(kShapes), std::end(kShapes), Shape) - kShapes);
  // The style combo lists raised as 0 and lowered as 1.
  int32_t style = Style == Raised ? 0 : 1;
  const QString line = Translate(QStringLiteral("Linie")) + u' ';
  p.AddComboProp(Translate(QStringLiteral("Stil")), shape, 130,
                 {Translate(QStringLiteral("Rahmen")), Translate(QStringLiteral("Panel")),
                  line + Translate(QStringLiteral("Links")),
                  line + Translate(QStringLiteral("Rechts")),
                  line + Translate(QStringLiteral("Oben")),
                  line + Translate(QStringLiteral("Unten"))});
  p.AddComboProp(Translate(QStringLiteral("Linie")), style, 130,
                 {Translate(QStringLiteral("Erhöhung")), Translate(QStringLiteral("Vertiefung"))});
  if (!dlg.Confirmed()) return 0;
  Shape = kShapes[std::clamp(shape, 0, 5)];
  Style = style == 0 ? Raised : Lowered;
  update();
  return 1;
}

// ---- TBeschriftung ----

void TBeschriftung::Create() {
  TFP_Element::Create();
  // Defaults are the word "Text" in 9-point black Arial, in a 60 x 20 box.
  Text = QStringLiteral("Text");
  FarbeVonFrontplatte = true;
  HintergrundVonFrontplatte = true;
  Font.Name = QStringLiteral("Arial");
  Font.SetSize(9);
  Font.Color = 0x000000;
  SetBounds(Left(), Top(), 60, 20);
}

void TBeschriftung::SetText(const QString& value) {
  // Cut to 60 characters, the length the stream stores for the text.
  Text = value.left(60);
  update();
}

void TBeschriftung::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t F = FrameWidth(), W = width(), H = height();
  // Clipped to the inner area so long text stays off the frame; the clip and the brush style are
  // restored after drawing, leaving the canvas as it was given.
  canvas.SetClipRect({F, F, W - F, H - F});
  canvas.Brush.Style = bsClear;
  canvas.Font = Font;
  const int32_t w = canvas.TextWidth(Text);
  const int32_t y = (H - canvas.TextHeight(Text)) / 2;
  // Left starts at the frame, right ends at the inner right edge, and centre ignores the frame: W
  // 60, F 1 and a 30-pixel text give x = 1, 29 or 15.
  const int32_t x = Alignment == AlignLeft ? F : Alignment == AlignRight ? W - F - w : (W - w) / 2;
  canvas.TextOut(x, y, Text);
  canvas.Brush.Style = bsSolid;
  canvas.ResetClip();
}

void TBeschriftung::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // The font name takes at most 31 characters and the text at most 60; ReadFromStream reads with
  // the same limits and in the same order.
  WriteRawShortString(writer, Font.Name, 31);
  WriteRawInt16(writer, int16_t(Font.Height));
  WriteRawUInt8(writer, Font.Style);
  WriteRawInt32(writer, int32_t(Font.Color));
  WriteRawInt32(writer, Alignment);
  WriteRawShortString(writer, Text, 60);
  WriteRawSize(writer);
}

void TBeschriftung::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  TFont font = Font;
  font.Name = ReadRawShortString(reader, 31);
  font.Height = ReadRawInt16(reader);
  // Only the low four style bits are kept.
  font.Style = ReadRawUInt8(reader) & 0x0F;
  font.Color = TColor(ReadRawInt32(reader));
  const int32_t alignment = ReadRawInt32(reader);
  const QString text = ReadRawShortString(reader, 60);
  const QSize size = ReadClientSize(reader);
  Font = font;
  // The alignment is applied only from version 3 on and only if it is 0..2; otherwise the current
  // alignment stays.
  if (version >= 3 && alignment >= 0 && alignment <= 2) Alignment = TAlignment(alignment);
  SetText(text);
  SetBounds(Left(), Top(), size.width(), size.height());
}

int32_t TBeschriftung::EditProperties() {
  // The dialog lists left, centre, right.
  static constexpr TAlignment kAlignments[] = {AlignLeft, AlignCentre, AlignRight};
  TDecorationDialog dlg(*this, Translate(QStringLiteral("Text")));
  TPropScrollbox& p = dlg.Props();
  QString text = Text;
  TFont font = Font;
  // Maps the alignment to the combo order left, centre, right; kAlignments maps it back on
  // confirmation.
  int32_t alignment = Alignment == AlignLeft ? 0 : Alignment == AlignCentre ? 1 : 2;
  p.AddEditProp(Translate(QStringLiteral("Text")), text, 190, 60);
  p.AddFontNameProp(Translate(QStringLiteral("Schriftart")), font);
  p.AddFontStyleProp(Translate(QStringLiteral("Stil")), font);
  // The colour row edits the font copy's colour directly.
  p.AddColorProp(Translate(QStringLiteral("Farbe")), font.Color);
  dlg.AddBackground();
  p.AddComboProp(Translate(QStringLiteral("Ausrichtung")), alignment, 80,
                 {Translate(QStringLiteral("Links")), Translate(QStringLiteral("Mitte")),
                  Translate(QStringLiteral("Rechts"))});
  if (!dlg.Confirmed()) return 0;
  Font = font;
  Alignment = kAlignments[std::clamp(alignment, 0, 2)];
  SetText(text);
  return 1;
}

// ---- TFlaeche ----

void TFlaeche::Create() {
  TFP_Element::Create();
  HintergrundVonFrontplatte = true;
  SetBounds(Left(), Top(), 65, 65);
}

void TFlaeche::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  canvas.Pen = {PenColour, PenWidth, psSolid};
  canvas.Brush = {BrushColour, bsSolid};
  // The outline's centre runs half a pen inside the element, as a shape control draws it.
  const int32_t x = PenWidth / 2;
  // Width 65 and pen 4 give x 2 and w 62, so the outline spans 2..64; pen 0 and pen 1 both give
  // 0..65.
  int32_t w = width() - PenWidth + 1, h = height() - PenWidth + 1;
  if (PenWidth == 0) --w, --h;
  if (ShapeKind == Square || ShapeKind == RoundSquare || ShapeKind == Circle) {
    // Square kinds use the shorter side and are centred along the longer one: with pen 1, w 65 and
    // h 40 give s 40, placed 12 pixels in from the left.
    const int32_t s = std::min(w, h);
    const int32_t ox = x + (w - s) / 2, oy = x + (h - s) / 2;
    w = h = s;
    switch (ShapeKind) {
      case Square: canvas.Rectangle(ox, oy, ox + w, oy + h); break;
      // The corner radius is a quarter of the side.
      case RoundSquare: canvas.RoundRect(ox, oy, ox + w, oy + h, s / 4, s / 4); break;
      default: canvas.Ellipse(ox, oy, ox + w, oy + h); break;
    }
    return;
  }
  switch (ShapeKind) {
    case RoundRect: {
      const int32_t s = std::min(w, h);
      // The corners scale with the shorter side, as for the square kinds.
      canvas.RoundRect(x, x, x + w, x + h, s / 4, s / 4);
      break;
    }
    case Ellipse: canvas.Ellipse(x, x, x + w, x + h); break;
    // Rectangle, and any other kind, draws as a plain rectangle.
    default: canvas.Rectangle(x, x, x + w, x + h); break;
  }
}

void TFlaeche::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  WriteRawUInt8(writer, ShapeKind);
  WriteRawInt32(writer, int32_t(BrushColour));
  WriteRawInt32(writer, int32_t(PenColour));
  WriteRawInt16(writer, int16_t(PenWidth));
  WriteRawSize(writer);
}

void TFlaeche::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  // The kind may not exceed Circle; the pen width is clamped to the dialog's range 0..20.
  const auto kind = ReadCode<TShapeKind>(reader, Circle);
  const TColor brush = TColor(ReadRawInt32(reader));
  const TColor pen = TColor(ReadRawInt32(reader));
  const int32_t penWidth = std::clamp<int32_t>(ReadRawInt16(reader), 0, 20);
  const QSize size = ReadClientSize(reader);
  ShapeKind = kind;
  BrushColour = brush;
  PenColour = pen;
  PenWidth = penWidth;
  SetBounds(Left(), Top(), size.width(), size.height());
  update();
}

int32_t TFlaeche::EditProperties() {
  // The dialog lists the shapes in its own order.
  static constexpr TShapeKind kKinds[] = {Circle, Ellipse, Rectangle, RoundRect, Square,
                                          RoundSquare};
  TDecorationDialog dlg(*this, Translate(QStringLiteral("Fläche")));
  TPropScrollbox& p = dlg.Props();
  // This is the dialog index of the current kind; a kind that is not found gives 6, and the clamp
  // below keeps the lookup in range.
  int32_t kind = int32_t(std::find(std::begin(kKinds), std::end(kKinds), ShapeKind) - kKinds);
  int32_t penWidth = PenWidth;
  TColor pen = PenColour, brush = BrushColour;
  p.AddComboProp(Translate(QStringLiteral("Stil")), kind, 130,
                 {Translate(QStringLiteral("Kreis")), Translate(QStringLiteral("Ellipse")),
                  Translate(QStringLiteral("Rechteck")),
                  Translate(QStringLiteral("Rechteck, abgerundet")),
                  Translate(QStringLiteral("Quadrat")),
                  Translate(QStringLiteral("Quadrat, abgerundet"))});
  p.AddSpinProp(Translate(QStringLiteral("Stiftbreite")), penWidth, 64, 20, 0);
  p.AddColorProp(Translate(QStringLiteral("Stiftfarbe")), pen);
  p.AddColorProp(Translate(QStringLiteral("Füllfarbe")), brush);
  if (!dlg.Confirmed()) return 0;
  PenWidth = std::clamp(penWidth, 0, 20);
  PenColour = pen;
  BrushColour = brush;
  ShapeKind = kKinds[std::clamp(kind, 0, 5)];
  update();
  return 1;
}

// ---- TLogo ----

void TLogo::Create() {
  TFP_Element::Create();
  Hint = QStringLiteral("Bitmap");
  // A new logo shows the placeholder and takes its 40 x 40 size plus the frame.
  DrawPlaceholder();
}

// Sizes the element to the picture's natural size plus the frame on both sides: a 40 x 40 picture
// with frame 2 gives 44 x 44.
void TLogo::FitToPicture() {
  const int32_t f = FrameWidth();
  SetBounds(Left(), Top(), FPicture.width() + 2 * f, FPicture.height() + 2 * f);
}

void TLogo::DrawPlaceholder() {
  // The placeholder is a white 40 x 40 image with a black border and both diagonals.
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    canvas.Pen = {0x000000, 1, psSolid};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, 40, 40);
    Line(canvas, 0, 0, 40, 40);
    Line(canvas, 39, 0, -1, 40);
  }
  FPicture = image;
  // Unlike a loaded picture, the placeholder also resizes the element to itself.
  FitToPicture();
  update();
}

void TLogo::LoadPicture() {
  QImage picture;
  if (!Dateiname.isEmpty()) {
    // The name is resolved through FindDataFile; a missing file, or one QImage cannot read, leaves
    // picture null.
    const QString path = FindDataFile(Dateiname);
    if (QFileInfo(path).isFile()) picture = QImage(path);
  }
  // Any failure shows the placeholder, which also resizes the element.
  if (picture.isNull()) {
    DrawPlaceholder();
    return;
  }
  // A loaded picture keeps the element's size; Paint stretches it to fit.
  FPicture = picture;
  update();
}

void TLogo::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  // The picture is stretched into the inner rectangle, so it follows the element's size rather
  // than its own.
  canvas.StretchDraw({f, f, width() - f, height() - f}, FPicture);
}

void TLogo::EditFrame() {
  TFP_Element::EditFrame();
  // After the frame is edited, the element is refitted to the picture's natural size with the new
  // frame width.
  FitToPicture();
  update();
}

void TLogo::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // A file name of up to 255 characters, then the size.
  WriteRawShortString(writer, Dateiname, 255);
  WriteRawSize(writer);
}

void TLogo::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  Dateiname = ReadRawShortString(reader, 255);
  const QSize size = ReadClientSize(reader);
  SetBounds(Left(), Top(), size.width(), size.height());
  // A zero width or height skips loading the file and keeps the current picture.
  if (size.width() != 0 && size.height() != 0) LoadPicture();
}

int32_t TLogo::EditProperties() {
  TDecorationDialog dlg(*this, Hint);
  TPropScrollbox& p = dlg.Props();
  QString name = Dateiname;
  // The box starts unchecked on every opening; when checked, the element is refitted to the loaded
  // picture's size.
  bool natural = false;
  p.AddFileProp(QStringLiteral("Bitmap"), name, QStringLiteral("BMP"),
                QStringLiteral("Bitmap (*.bmp)|*.bmp|Bitmap (*.gif)|*.gif|Bitmap (*.jpg)|*.jpg"),
                300, 255);
  p.AddCheckProp(Translate(QStringLiteral("Grösse")) + QStringLiteral(" 1:1"), natural);
  if (!dlg.Confirmed()) return 0;
  // Cut to 255 characters to match the stream field; the picture is reloaded even if the name is
  // unchanged.
  Dateiname = name.left(255);
  LoadPicture();
  if (natural) FitToPicture();
  update();
  return 1;
}

// Each class is registered under its own class name as a string.
void RegisterDecorationClasses() {
  RegisterElementClass<TSkale>(QStringLiteral("TSkale"));
  RegisterElementClass<TRahmen>(QStringLiteral("TRahmen"));
  RegisterElementClass<TBeschriftung>(QStringLiteral("TBeschriftung"));
  RegisterElementClass<TFlaeche>(QStringLiteral("TFlaeche"));
  RegisterElementClass<TLogo>(QStringLiteral("TLogo"));
}
