/*
 * Implements the front panel's number, text, seven-segment and hex-digit display elements.
 * TNumDisplay formats NDValue, optionally scaled to an SI prefix, into AnzeigeText only when
 * FStale is set. It paints one fixed-width cell per character, then the unit, and on refresh
 * repaints only the cells that differ from FLastText. A value may wait in FWaitingValue until
 * GetAnzeigeText or showEvent takes it. TLEDDisplay reuses that formatting but draws no text
 * itself: it hands a caption to a child TLEDLabel, which draws each character as seven filled
 * rectangles. THexDisplay draws one centred character for a value from 0 to 15.
 */
#include "panel_instruments/numeric_displays.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/body_drawing.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel_instruments/leds.h"

namespace {

// Resets the last unit so that the unit area repaints.
const QString kNoUnit = QStringLiteral("§§§§§§§");

// Text width in the font, measured off-screen.
int32_t TextWidthIn(const TFont& font, const QString& text) {
  // A 1x1 scratch image is enough as the canvas target: only the font metrics are used, so widths
  // can be measured before the element is shown or sized.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas canvas(&scratch);
  canvas.Font = font;
  return canvas.TextWidth(text);
}

}  // namespace

// ---- TLEDLabel ----

TLEDLabel::TLEDLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void TLEDLabel::SetCaption(const QString& caption) {
  // An unchanged caption returns here, so TLEDDisplay::Paint can set it on every paint without
  // causing an endless repaint.
  if (caption == FCaption) return;
  FCaption = caption;
  update();
}

uint8_t TLEDLabel::Pattern(QChar c) {
  // a b c d e f g = bits 0..6
  static constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                          0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  // Letters are looked up case-insensitively through toUpper. Any character not listed, including
  // a space, gives 0, which draws all seven segments in the inactive colour, so a blank still
  // occupies a cell.
  if (c.isDigit()) return kDigits[c.digitValue()];
  switch (c.toUpper().unicode()) {
    case '-': return 0x40;
    case '_': return 0x08;
    case '=': return 0x48;
    case 'A': return 0x77;
    case 'B': return 0x7C;
    case 'C': return 0x39;
    case 'D': return 0x5E;
    case 'E': return 0x79;
    case 'F': return 0x71;
    case 'G': return 0x3D;
    case 'H': return 0x76;
    case 'I': return 0x06;
    case 'J': return 0x1E;
    case 'L': return 0x38;
    case 'N': return 0x54;
    case 'O': return 0x5C;
    case 'P': return 0x73;
    case 'R': return 0x50;
    case 'S': return 0x6D;
    case 'T': return 0x78;
    case 'U': return 0x3E;
    case 'V': return 0x3E;
    case 'Y': return 0x6E;
    default: return 0;
  }
}

void TLEDLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Each size is raised to at least 1 so that a zero value read from a stream still gives visible
  // segments and a nonzero advance.
  const int32_t t = std::max(SegmentThickness, 1);
  const int32_t w = std::max(SegmentWidth, 1), h = std::max(SegmentHeight, 1);
  // A cell is w + 2t wide and 2h + 3t high, and cells are spaced 2t apart. With t = 2, w = 10 and
  // h = 12, that gives cellW = 14, cellH = 30 and advance = 18.
  const int32_t cellW = w + 2 * t, cellH = 2 * h + 3 * t, advance = cellW + 2 * t;
  int32_t x = 2 * t;
  // The cells are centred vertically. Horizontally they start 2t from the left and are not scaled
  // to the label's width.
  const int32_t y = (height() - cellH) / 2;
  const QColor on = ToQColor(ActiveColor), off = ToQColor(InactiveColor);
  for (const QChar c : FCaption) {
    if (c == u'.' || c == u',') {  // a point sits in the gap after the previous character
      // The previous cell ends at x - 2t, so this t-by-t square sits in the gap at its lower
      // right. It does not advance x, so "1.5" takes two cells.
      p.fillRect(x - 2 * t + t / 2, y + cellH - t, t, t, on);
      continue;
    }
    const uint8_t bits = Pattern(c);
    const QRect segments[7] = {
        {x + t, y, w, t},                  // a
        {x + w + t, y + t, t, h},          // b
        {x + w + t, y + 2 * t + h, t, h},  // c
        {x + t, y + 2 * h + 2 * t, w, t},  // d
        {x, y + 2 * t + h, t, h},          // e
        {x, y + t, t, h},                  // f
        {x + t, y + h + t, w, t},          // g
    };
    // Every segment is filled, lit or not, so unlit segments show InactiveColor. Bit s of the
    // pattern selects segment s in the order listed above.
    for (int s = 0; s < 7; ++s) p.fillRect(segments[s], (bits >> s) & 1 ? on : off);
    x += advance;
  }
}

// ---- TNumDisplay ----

void TNumDisplay::Create() {
  TFP_Element::Create();
  // The default size is 160 x 32 with a 2-pixel lowered bevel.
  SetBounds(Left(), Top(), 160, 32);
  HintergrundFarbe = 0xC0C0C0;
  HintergrundVonFrontplatte = false;
  SetBevelOuter(bvLowered);
  SetBevelWidth(2);
  Font.Name = QStringLiteral("Arial");
  Font.Color = 0;
  Font.Height = -20;
  Font.Style = fsBold;
  SetDefaultHint({"Anzeige", "Display", "Afficheur"});
  // Measured last, after the font is set, because the cell width depends on Font.
  MeasureCells();
}

void TTDisplay::Create() {
  TNumDisplay::Create();
  ShowsText = true;
  NDUserText = Translate(QStringLiteral("Text"));
}

bool TNumDisplay::ShowsUserText() const {
  // An unformatted format also shows the user text, formatted as text instead of a number, even in
  // a numeric display.
  return ShowsText || FormatKind(Format.Flags) == ffUnformatted;
}

void TNumDisplay::resizeEvent(QResizeEvent* event) {
  MeasureCells();
  TFP_Element::resizeEvent(event);
}

void TNumDisplay::SetNDUserText(const QString& text) {
  NDUserText = text;
  // Setting FLastUnit to a marker no unit can match, and emptying FLastText, makes the next
  // RefreshShown treat both the digits and the unit as changed.
  FLastUnit = kNoUnit;
  FLastText.clear();
  update();
}

void TNumDisplay::SetNDFormat(uint8_t kind) {
  Format.Flags = kind;
  update();
  Refresh();
}

void TNumDisplay::SetNDEinheit(const QString& unit) {
  // Cut to 255 characters, the length WriteToStream stores for the unit.
  NDEinheit = unit.left(255);
  MeasureCells();
  Refresh();
}

void TNumDisplay::SetNDVorKomma(int32_t value) {
  // Only the upper bound of 12 is applied here. ReadFromStream clamps to 0..12 before calling it.
  NDVorKomma = std::min(value, 12);
  MeasureCells();
}

void TNumDisplay::SetNDNachKomma(int32_t value) {
  NDNachKomma = std::min(value, 12);
  MeasureCells();
}

void TNumDisplay::SetBisteTransparent(bool value) { BisteTransparent = value; }

void TNumDisplay::SetHintergrundFarbe(TColor value) {
  if (HintergrundFarbe == value) return;
  HintergrundFarbe = value;
  update();
}

void TNumDisplay::AutoRangeValue() {
  // The steps are in ascending order and each one that a meets overwrites the previous one, so the
  // largest matching step wins. For v = 0.0047, the n, µ and m steps match, giving 4.7 and "m".
  // Magnitudes below 1e-9 keep the pico scaling set before the loop. Not a number matches no step
  // and stays pico.
  const double v = NDValue, a = std::fabs(v);
  struct Step {
    double limit;
    double divisor;
    const char* prefix;
  };
  static constexpr Step kSteps[] = {{1e-9, 1e-9, "n"}, {1e-6, 1e-6, "µ"}, {1e-3, 1e-3, "m"},
                                    {1, 1, ""},        {1e3, 1e3, "k"},   {1e6, 1e6, "M"},
                                    {1e9, 1e9, "G"}};
  ScaledValue = v / 1e-12;
  const char* prefix = "p";
  for (const Step& s : kSteps) {
    if (a >= s.limit) {
      ScaledValue = v / s.divisor;
      prefix = s.prefix;
    }
  }
  // Magnitudes down to 1e-12, including zero, show as a plain 0 with the bare unit rather than as
  // picounits.
  if (a <= 1e-12) {
    ScaledValue = 0;
    prefix = "";
  }
  PrefixedUnit = QString::fromUtf8(prefix) + NDEinheit;
}

void TNumDisplay::MeasureCells() {
  int32_t c = 0;
  for (char d = '0'; d <= '9'; ++d)
    c = std::max(c, int32_t(std::rint(1.1 * TextWidthIn(Font, QString(QChar(d))))));
  if (FormatKind(Format.Flags) == ffHex)
    for (char d = 'A'; d <= 'F'; ++d) c = std::max(c, TextWidthIn(Font, QString(QChar(d))));
  FCellWidth = std::max(c, 1);
}

double TNumDisplay::GetNDValue() const {
  if (!FValueWaits) return NDValue;
  const double x = double(FWaitingValue);
  // A waiting value that equals NDValue, or that is not a number like NDValue, returns NDValue
  // itself. TakeWaitingValue then sees identical bits and skips Refresh, so -0.0 arriving on 0.0
  // does not repaint.
  return x == NDValue || (std::isnan(x) && std::isnan(NDValue)) ? NDValue : x;
}

void TNumDisplay::TakeWaitingValue() {
  if (!FValueWaits) return;
  const double x = GetNDValue();
  FValueWaits = false;
  // The comparison is bitwise because GetNDValue hands back NDValue itself whenever nothing
  // visibly changed.
  if (std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(NDValue)) return;
  NDValue = x;
  Refresh();
}

QString TNumDisplay::GetAnzeigeText() {
  TakeWaitingValue();
  // Formatting is lazy: FStale is cleared by FormatText, so repeated reads format once per change.
  if (FStale) FormatText();
  return AnzeigeText;
}

void TNumDisplay::FormatText() {
  FStale = false;
  if (AutoRange) AutoRangeValue();
  AnzeigeText = Format.FormatValue(AutoRange ? ScaledValue : NDValue);
}

void TNumDisplay::showEvent(QShowEvent* event) {
  // The whole element paints on showing; later values compare with what it shows then.
  TakeWaitingValue();
  if (FStale) FormatText();
  FLastText = AnzeigeText;
  FLastUnit = ShownUnit();
  TFP_Element::showEvent(event);
}

void TNumDisplay::RefreshShown() {
  FormatText();
  const int32_t f = FrameWidth(), c = FCellWidth;
  // Paint puts character k at f - c/2 + (k + 1) * c, so the same formula invalidates exactly that
  // cell. A change in length shifts every cell and the unit, so the whole inner area repaints.
  if (AnzeigeText.size() == FLastText.size()) {
    for (qsizetype k = 0; k < AnzeigeText.size(); ++k)
      if (AnzeigeText[k] != FLastText[k])
        update(f - c / 2 + int32_t(k + 1) * c, f, c, height() - 2 * f);
  } else {
    update(f, f, width() - 2 * f, height() - 2 * f);
  }
  const QString unit = ShownUnit();
  if (unit != FLastUnit) {
    // This is where Paint writes the unit: two cells after the last character. With f = 2, c = 12
    // and five characters, x = 2 - 6 + 84 = 80.
    const int32_t x = f - c / 2 + int32_t(AnzeigeText.size() + 2) * c;
    update(x, f, width() - f - x, height() - 2 * f);
  }
  FLastText = AnzeigeText;
  FLastUnit = unit;
}

void TNumDisplay::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  // The background gradient runs from HintergrundFarbe to 92 % of it. It is skipped when the
  // element is transparent or takes the front panel's background.
  if (!GetBisteTransparent() && !HintergrundVonFrontplatte)
    canvas.GradientFill({f, f, width() - f, height() - f}, HintergrundFarbe,
                        ScaleColor(HintergrundFarbe, 0.92), true);
  // An LED display stops after the background, because its TLEDLabel child draws the characters.
  if (!NDEingeschaltet || LEDLabelMode) return;
  canvas.SetClipRect({f, f, width() - f, height() - f});
  canvas.Font = Font;
  canvas.Brush.Style = bsClear;
  // Text starts a tenth of the height below the frame, minus 2 pixels, whatever the font size.
  const int32_t y = f + height() / 10 - 2;
  if (ShowsUserText()) {
    const QString text =
        FormatKind(Format.Flags) == ffUnformatted ? Format.FormatText(NDUserText) : NDUserText;
    const int32_t tw = canvas.TextWidth(text), iw = canvas.TextWidth(QStringLiteral("I"));
    // A text wider than the room starts at the left whatever the alignment, so that its
    // beginning stays readable and only its end is cut.
    const bool fits = tw <= width() - 2 * (f + iw);
    const int32_t x = Alignment == taLeftJustify || !fits ? f + iw
                      : Alignment == taRightJustify       ? width() - f - tw - iw
                                                          : width() / 2 - tw / 2;
    canvas.TextOut(x, y, text);
  } else {
    const int32_t c = FCellWidth;
    int32_t x = f - c / 2;
    for (const QChar ch : GetAnzeigeText()) {
      x += c;
      // A decimal comma is drawn a quarter cell to the right, nearer the digit before it, yet
      // still takes a full cell like a digit.
      if (ch == u',')
        canvas.TextOut(x + c / 4, y, QStringLiteral(","));
      else
        canvas.TextOut(x, y, QString(ch));
    }
    canvas.TextOut(x + 2 * c, y, ShownUnit());
  }
  canvas.ResetClip();
  canvas.Brush.Style = bsSolid;
}

void TNumDisplay::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // The field order and the short-string lengths of 31 and 255 must match ReadFromStream field by
  // field.
  WriteRawShortString(writer, Font.Name, 31);
  WriteRawInt16(writer, int16_t(Font.Height));
  WriteRawUInt8(writer, Font.Style);
  WriteRawInt32(writer, int32_t(Font.Color));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
  WriteRawUInt8(writer, AutoRange);
  WriteRawShortString(writer, NDEinheit, 255);
  WriteRawUInt8(writer, Format.Flags);
  WriteRawInt16(writer, int16_t(Format.Digits));
  WriteRawInt16(writer, int16_t(Format.Decimals));
  WriteRawInt16(writer, int16_t(width()));
  WriteRawInt16(writer, int16_t(height()));
  Format.WriteData(writer);
  writer.WriteInteger(Alignment);
}

void TNumDisplay::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  TFont font = Font;
  font.Name = ReadRawShortString(reader, 31);
  font.Height = ReadRawInt16(reader);
  // Only the low four style bits are kept. A negative stored colour below leaves the present
  // colour unchanged.
  font.Style = ReadRawUInt8(reader) & 0x0F;
  const int32_t fontColour = ReadRawInt32(reader);
  const int32_t background = ReadRawInt32(reader);
  const bool autoRange = ReadRawUInt8(reader) != 0;
  const QString unit = ReadRawShortString(reader, 255);
  TFormat format = Format;
  format.Flags = ReadRawUInt8(reader);
  const int32_t digits = ReadRawInt16(reader);
  const int32_t decimals = ReadRawInt16(reader);
  const int32_t w = ReadRawInt16(reader);
  const int32_t h = ReadRawInt16(reader);
  // Digit counts from the stream are clamped to 0..12, the range the setters keep.
  format.Digits = std::clamp(digits, 0, 12);
  format.Decimals = std::clamp(decimals, 0, 12);
  int32_t alignment = Alignment;
  // Streams from version 40 on also carry the format data and the alignment. An alignment outside
  // left..centre throws here, before Font, Format or the size has changed.
  if (version >= 40) {
    format.ReadData(reader);
    alignment = reader.ReadInteger();
    if (alignment < taLeftJustify || alignment > taCenter) throw EReadError();
  }
  if (fontColour >= 0) font.Color = TColor(fontColour);
  Font = font;
  if (background >= 0) SetHintergrundFarbe(TColor(background));
  AutoRange = autoRange;
  Format = format;
  SetNDVorKomma(Format.Digits);
  SetNDNachKomma(Format.Decimals);
  Alignment = TTextAlignment(alignment);
  MeasureCells();
  // The unit is set after MeasureCells and before SetBounds, so the cells are measured with the
  // loaded font before the size is applied.
  SetNDEinheit(unit);
  SetBounds(Left(), Top(), w, h);
}

void TNumDisplay::AddDisplayRows(TPropScrollbox& p, TFormat& format, QString& unit,
                                 bool& autoRange) {
  p.AddCaptionProp(Translate(QStringLiteral("Anzeige")));
  p.AddFormatProp(Translate(QStringLiteral("Format")), format);
  p.AddEditProp(Translate(QStringLiteral("Einheit")), unit, 64, 10);
  p.AddCheckProp(QStringLiteral("AutoRange"), autoRange);
}

int32_t TNumDisplay::EditProperties() {
  TElementDialog dlg(*this, ShowsText ? 18042 : 18030);
  TPropScrollbox& p = dlg.Props();
  TFont font = Font;
  dlg.AddTextRows(font);
  // The drop-down lists left, centre, right; the alignment codes are left, right, centre.
  static constexpr int32_t kCodes[3] = {taLeftJustify, taCenter, taRightJustify};
  int32_t align = Alignment == taLeftJustify ? 0 : Alignment == taCenter ? 1 : 2;
  TFormat format = Format;
  QString unit = NDEinheit;
  bool autoRange = AutoRange;
  if (ShowsText)
    p.AddComboProp(Translate(QStringLiteral("Ausrichtung")), align, 80,
                   {Translate(QStringLiteral("Links")), Translate(QStringLiteral("Mitte")),
                    Translate(QStringLiteral("Rechts"))});
  else
    AddDisplayRows(p, format, unit, autoRange);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  if (result == 1) {
    Font = font;
    Format = format;
    AutoRange = autoRange;
    // The font may have changed, and the cell width follows the font.
    MeasureCells();
  }
  Alignment = TTextAlignment(kCodes[std::clamp(align, 0, 2)]);
  SetNDEinheit(unit);
  update();
  return result;
}

// ---- TLEDDisplay ----

void TLEDDisplay::Create() {
  TNumDisplay::Create();
  LEDLabel = new TLEDLabel(this);
  LEDLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  ShowsText = true;
  // LEDLabelMode makes TNumDisplay::Paint stop after the background. ShowsText and Format.Digits
  // give the starting caption.
  LEDLabelMode = true;
  Format.Digits = 4;
  AnzeigeText = QStringLiteral(" 0,000");
  // A null event only places the label, without running the base resize.
  resizeEvent(nullptr);
}

void TLEDDisplay::resizeEvent(QResizeEvent* event) {
  if (LEDLabel) {
    // The label sits 3 pixels inside the frame, and its size never goes below 0 on a small
    // element.
    const int32_t f = FrameWidth() + 3;  // the label's own inner bevel
    LEDLabel->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
  }
  if (event) TNumDisplay::resizeEvent(event);
}

void TLEDDisplay::SetLEDPegel(const Extended& r, const Extended& g, const Extended& b) {
  // Copied as bytes: a hidden display fed in every cycle does no more.
  CopyExtended(FLevels[0], r);
  CopyExtended(FLevels[1], g);
  CopyExtended(FLevels[2], b);
  // While hidden, the levels only wait. showEvent converts them through TakeLevels, so feeding a
  // hidden display every cycle costs only the copies.
  FLevelsNew = true;
  if (Shown()) TakeLevels();
}

void TLEDDisplay::TakeLevels() {
  if (!FLevelsNew) return;
  FLevelsNew = false;
  SetLEDFarbe(VoltsToColourByte(FLevels[0]), VoltsToColourByte(FLevels[1]),
              VoltsToColourByte(FLevels[2]));
}

void TLEDDisplay::SetLEDFarbe(uint8_t r, uint8_t g, uint8_t b) {
  FLevelsNew = false;  // bytes set now outdate levels still waiting
  R = r;
  G = g;
  B = b;
  const TColor colour = RGB(r, g, b);
  // An unchanged colour returns before touching the label, so levels that convert to the same
  // bytes cause no repaint.
  if (colour == FSegmentColour) return;
  FSegmentColour = colour;
  // The label is an object of its own: while hidden it takes the colour when it is shown.
  if (!Shown()) return;
  LEDLabel->ActiveColor = colour;
  LEDLabel->update();
}

void TLEDDisplay::showEvent(QShowEvent* event) {
  TakeLevels();
  // Hands over the colour stored while hidden; SetLEDFarbe does not update the label then.
  LEDLabel->ActiveColor = FSegmentColour;
  TNumDisplay::showEvent(event);
}

QString TLEDDisplay::LabelCaption() {
  QString text = FormatKind(Format.Flags) == ffUnformatted ? Format.FormatText(NDUserText)
                                                            : GetAnzeigeText();
  text += u' ';
  if (AutoRange) {
    text += PrefixedUnit;
    // Without a prefix, PrefixedUnit is no longer than the bare unit, so a space is added. "V"
    // then takes as many cells as "mV", and the caption keeps its length as the range changes.
    if (PrefixedUnit.size() <= NDEinheit.size()) text += u' ';
  } else {
    text += NDEinheit;
  }
  // Commas become points so the label draws every decimal mark the same way.
  text.replace(u',', u'.');
  // When switched off, every character becomes a space, so the label keeps its cells but lights
  // none.
  if (!NDEingeschaltet) text.fill(u' ');
  return text;
}

void TLEDDisplay::Paint(TCanvas& canvas) {
  TNumDisplay::Paint(canvas);
  LEDLabel->SetCaption(LabelCaption());
}

void TLEDDisplay::WriteToStream(TStream& stream, TWriter& writer) {
  TNumDisplay::WriteToStream(stream, writer);
  // Written after the base data, in the order thickness, height, width, inactive colour, which
  // ReadFromStream reads back the same way.
  writer.WriteInteger(LEDLabel->SegmentThickness);
  writer.WriteInteger(LEDLabel->SegmentHeight);
  writer.WriteInteger(LEDLabel->SegmentWidth);
  writer.WriteInteger(int32_t(LEDLabel->InactiveColor));
}

void TLEDDisplay::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TNumDisplay::ReadFromStream(stream, reader, version);
  const int32_t thickness = reader.ReadInteger();
  const int32_t segHeight = reader.ReadInteger();
  const int32_t segWidth = reader.ReadInteger();
  const int32_t inactive = reader.ReadInteger();
  // Each segment size is clamped to 1..255 so that a damaged stream cannot give the label zero or
  // huge cells.
  LEDLabel->SegmentThickness = std::clamp(thickness, 1, 255);
  LEDLabel->SegmentHeight = std::clamp(segHeight, 1, 255);
  LEDLabel->SegmentWidth = std::clamp(segWidth, 1, 255);
  LEDLabel->InactiveColor = TColor(inactive);
  LEDLabel->update();
}

int32_t TLEDDisplay::EditProperties() {
  TElementDialog dlg(*this, 18044);
  TPropScrollbox& p = dlg.Props();
  p.AddCaptionProp(Translate(QStringLiteral("Farbe")));
  TColor inactive = LEDLabel->InactiveColor;
  p.AddColorProp(Translate(QStringLiteral("Inaktive Segmente")), inactive);
  dlg.AddBackground();
  p.AddCaptionProp(QStringLiteral("LED"));
  int32_t h = LEDLabel->SegmentHeight, w = LEDLabel->SegmentWidth,
          t = LEDLabel->SegmentThickness;
  p.AddSpinProp(Translate(QStringLiteral("Höhe")), h, 64, 255, 1);
  p.AddSpinProp(Translate(QStringLiteral("Breite")), w, 64, 255, 1);
  p.AddSpinProp(Translate(QStringLiteral("Dicke")), t, 64, 255, 1);
  TFormat format = Format;
  QString unit = NDEinheit;
  bool autoRange = AutoRange;
  AddDisplayRows(p, format, unit, autoRange);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  if (result == 1) {
    Format = format;
    AutoRange = autoRange;
  }
  LEDLabel->InactiveColor = inactive;
  LEDLabel->SegmentHeight = h;
  LEDLabel->SegmentWidth = w;
  LEDLabel->SegmentThickness = t;
  SetNDEinheit(unit);
  LEDLabel->update();
  update();
  return result;
}

// ---- THexDisplay ----

void THexDisplay::Create() {
  TFP_Element::Create();
  HintergrundFarbe = 0;
  HintergrundVonFrontplatte = false;
  SetBevelOuter(bvLowered);
  SetBevelWidth(1);
  SetBounds(Left(), Top(), 21, 26);
  SetDefaultHint({"HEX-Display", "HEX display", "Afficheur HEX"});
}

void THexDisplay::SetStand(int32_t value) {
  Stand = value;
  // Only 0..15 change the character: 11 gives 'B'. Other values are stored in Stand but leave the
  // last character shown.
  if (value >= 0 && value <= 15) FZeichen = QChar(value < 10 ? '0' + value : 'A' + value - 10);
  update();
}

void THexDisplay::SetZeichenFarbe(TColor value) {
  ZeichenFarbe = value;
  update();
}

void THexDisplay::Paint(TCanvas& canvas) {
  TFP_Element::Paint(canvas);
  const int32_t f = FrameWidth();
  canvas.Brush.Style = bsClear;
  canvas.Font.Name = QStringLiteral("Arial");
  canvas.Font.Style = fsBold;
  // The font height equals the inner height, and the character is centred both ways with the
  // measured text size.
  canvas.Font.Height = height() - 2 * f;
  canvas.Font.Color = ZeichenFarbe;
  const QString text(FZeichen);
  canvas.TextOut((width() - canvas.TextWidth(text)) / 2, (height() - canvas.TextHeight(text)) / 2,
                 text);
  canvas.Brush.Style = bsSolid;
}

void THexDisplay::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // The character colour comes before the background, the order ReadFromStream expects.
  WriteRawInt32(writer, int32_t(ZeichenFarbe));
  WriteRawInt32(writer, int32_t(HintergrundFarbe));
}

void THexDisplay::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const TColor colour = TColor(ReadRawInt32(reader));
  const TColor background = TColor(ReadRawInt32(reader));
  ZeichenFarbe = colour;
  HintergrundFarbe = background;
  update();
}

int32_t THexDisplay::EditProperties() {
  TElementDialog dlg(*this, 18040);
  TColor colour = ZeichenFarbe;
  dlg.Props().AddColorProp(Translate(QStringLiteral("Farbe")), colour);
  dlg.AddBackground(true);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  SetZeichenFarbe(colour);
  return result;
}

void RegisterNumericDisplayClasses() {
  RegisterElementClass<TNumDisplay>(QStringLiteral("TNumDisplay"));
  RegisterElementClass<TTDisplay>(QStringLiteral("TTDisplay"));
  RegisterElementClass<TLEDDisplay>(QStringLiteral("TLEDDisplay"));
  RegisterElementClass<THexDisplay>(QStringLiteral("THexDisplay"));
}
