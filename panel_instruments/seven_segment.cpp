/*
 * Paints seven-segment digits from cached pictures that are rebuilt lazily. Setters only mark the
 * cache stale; EnsurePictures then redraws either the ten digit patterns or, in direct mode, one
 * picture from the segment bits, when Render or DigitPicture next needs them. Render fills the
 * background and draws one cached picture centred in each cell of a zero-padded number. T7Segment
 * wraps a one-digit display in direct mode, fits it to its inner area, forwards segment masks and
 * stores size and both segment colours after the base element data.
 */
#include "panel_instruments/seven_segment.h"

#include <QPainter>
#include <algorithm>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "platform/canvas.h"

namespace {

// Segments a..g lit for the digits 0..9.
constexpr std::array<std::array<bool, 7>, 10> kPatterns{{
    {1, 1, 1, 1, 1, 1, 0},
    {0, 1, 1, 0, 0, 0, 0},
    {1, 1, 0, 1, 1, 0, 1},
    {1, 1, 1, 1, 0, 0, 1},
    {0, 1, 1, 0, 0, 1, 1},
    {1, 0, 1, 1, 0, 1, 1},
    {1, 0, 1, 1, 1, 1, 1},
    {1, 1, 1, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 0, 1, 1},
}};

}  // namespace

TLcdDisplay::TLcdDisplay(QWidget* parent) : QWidget(parent) {
  resize(168, 36);
  EnsurePictures();  // the ten digits first, then direct mode
  // Direct mode needs the stale mark set again; otherwise slot 0 would keep digit 0's pattern
  // instead of the segment bits.
  FBisteSeg7 = true;
  FStale = true;
}

void TLcdDisplay::SetSeg(int index, bool value) {
  // An index outside 0..6 or an unchanged segment returns early, so the XOR flips exactly the
  // requested bit.
  if (index < 0 || index > 6 || Seg(index) == value) return;
  FSegments ^= uint8_t(1u << index);
  BuildDigitBitmaps();
}

bool TLcdDisplay::SetSegments(uint8_t mask) {
  // Bit 7 is dropped, so 0xFF and 0x7F count as the same pattern.
  mask &= 0x7F;
  if (mask == FSegments) return false;
  FSegments = mask;
  BuildDigitBitmaps();
  return true;
}

void TLcdDisplay::SetDigitHeight(int32_t value) {
  FDigitHeight = value;
  BuildDigitBitmaps();
  update();
}

void TLcdDisplay::SetDigitWidth(int32_t value) {
  FDigitWidth = value;
  BuildDigitBitmaps();
  update();
}

void TLcdDisplay::SetDigitLineWidth(int32_t value) {
  FDigitLineWidth = value;
  BuildDigitBitmaps();
  update();
}

void TLcdDisplay::SetLightOnColor(TColor value) {
  FLightOnColor = value;
  BuildDigitBitmaps();
  update();
}

void TLcdDisplay::SetLightOffColor(TColor value) {
  FLightOffColor = value;
  BuildDigitBitmaps();
  update();
}

// Unlike the other picture setters this queues no repaint; T7Segment::SetHintergrundFarbe calls
// update itself.
void TLcdDisplay::SetBackgroundColor(TColor value) {
  FBackgroundColor = value;
  BuildDigitBitmaps();
}

// Digit count and value only steer Render's layout, so the pictures stay valid.
void TLcdDisplay::SetNumDigits(int32_t value) {
  FNumDigits = value;
  update();
}

void TLcdDisplay::SetValue(int32_t value) {
  FValue = value;
  update();
}

void TLcdDisplay::SetBisteSeg7(bool value) {
  FBisteSeg7 = value;
  BuildDigitBitmaps();
}

QImage TLcdDisplay::BuildPicture(const std::array<bool, 7>& lit) const {
  const int32_t W = FDigitWidth, H = FDigitHeight, L = FDigitLineWidth;
  // A non-positive size yields a null picture, which Render skips.
  if (W <= 0 || H <= 0) return {};
  QImage picture(W, H, QImage::Format_RGB32);
  TCanvas c(&picture);
  c.Pen = {FBackgroundColor, 1, psSolid};
  c.Brush = {FBackgroundColor, bsSolid};
  c.Rectangle(0, 0, W, H);
  // Outer corners A, B, K, O; inner corners C, D, N, P inset by the line width; E and M the side
  // midpoints; F, G, I, J half a line above and below the middle. With W 20, H 30, L 5: C is
  // (4,4), F (4,13), I (4,17), N (4,25).
  const TPoint A{0, 0}, B{W - 1, 0}, C{L - 1, L - 1}, D{W - L, L - 1}, E{0, H / 2},
      F{L - 1, H / 2 - L / 2}, G{W - L, H / 2 - L / 2}, M{W - 1, H / 2},
      I{L - 1, H / 2 + L / 2}, J{W - L, H / 2 + L / 2}, K{0, H - 1}, N{L - 1, H - L},
      P{W - L, H - L}, O{W - 1, H - 1};
  auto segment = [&](int index, std::initializer_list<TPoint> points) {
    c.Brush.Color = lit[size_t(index)] ? FLightOnColor : FLightOffColor;
    c.Polygon(points);
  };
  // Indices follow a..g: 0 the top, 5 and 1 the upper sides, 6 the six-cornered middle, 4 and 2
  // the lower sides, 3 the bottom.
  segment(0, {A, B, D, C});
  segment(5, {A, C, F, E});
  segment(1, {B, M, G, D});
  segment(6, {E, F, G, M, J, I});
  segment(4, {E, I, N, K});
  segment(2, {M, O, P, J});
  segment(3, {K, N, P, O});
  return picture;
}

void TLcdDisplay::EnsurePictures() const {
  // The mark clears before building and the cache is mutable, so the const Render and DigitPicture
  // can fill it on demand.
  if (!FStale) return;
  FStale = false;
  if (FBisteSeg7) {
    std::array<bool, 7> lit;
    for (size_t i = 0; i < 7; ++i) lit[i] = (FSegments >> i) & 1;
    FPictures[0] = BuildPicture(lit);
    return;
  }
  for (size_t d = 0; d < 10; ++d) FPictures[d] = BuildPicture(kPatterns[d]);
}

QImage TLcdDisplay::Render() const {
  // At least one pixel each way, so a zero-sized control still gets a valid image.
  QImage out(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  TCanvas c(&out);
  c.Pen = {FBackgroundColor, 1, psSolid};
  c.Brush = {FBackgroundColor, bsSolid};
  c.FillRect({0, 0, out.width(), out.height()});
  // Below one digit only the background is drawn, which also keeps the division by FNumDigits from
  // seeing zero.
  if (FNumDigits < 1) return out;
  EnsurePictures();
  // Zero-padded to the digit count; a longer number shows its first digits. A character that
  // is not a digit (the minus of a negative value) leaves its cell blank.
  QString text = QString::number(std::abs(int64_t(FValue))).rightJustified(FNumDigits, u'0');
  if (FValue < 0) text.prepend(u'-');
  // Each digit gets an equal cell with its picture centred. A prepended minus makes the text one
  // longer than the cells: value -42 with four digits gives -0042, shown as blank, 0, 0, 4.
  const int32_t w = width() / FNumDigits;
  const int32_t y = (height() - FDigitHeight) / 2;
  for (int32_t k = 0; k < FNumDigits && k < text.size(); ++k) {
    const int digit = text[k].digitValue();
    if (digit < 0) continue;
    // In direct mode every cell shows the one segment picture; the digit only decides whether the
    // cell is drawn.
    const QImage& picture = FPictures[size_t(FBisteSeg7 ? 0 : digit)];
    if (!picture.isNull()) c.Draw((w - FDigitWidth) / 2 + k * w, y, picture);
  }
  return out;
}

void TLcdDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}

// ---- T7Segment ----

void T7Segment::Create() {
  TFP_Element::Create();
  Display = new TLcdDisplay(this);
  // Mouse events pass through the digit to the element beneath it.
  Display->setAttribute(Qt::WA_TransparentForMouseEvents);
  Display->SetNumDigits(1);
  Display->SetBackgroundColor(0);
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  HintergrundFarbe = 0;
  HintergrundVonFrontplatte = false;
  setMinimumSize(10, 16);
  SetBounds(Left(), Top(), 32, 64);
  SetDefaultHint({"7-Segment-Anzeige", "7 segment display", "Afficheur 7 segments"});
  FitDisplay();
}

void T7Segment::resizeEvent(QResizeEvent* event) {
  FitDisplay();
  TFP_Element::resizeEvent(event);
}

void T7Segment::FitDisplay() {
  // With a 32 by 64 element and a frame of 1: display 30 by 62, digit 26 by 58, segment thickness
  // 62 / 10 + 2 = 8.
  const int32_t f = FrameWidth();
  Display->setGeometry(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0));
  Display->SetDigitHeight(height() - 2 * f - 4);
  Display->SetDigitWidth(width() - 2 * f - 4);
  Display->SetDigitLineWidth((height() - 2 * f) / 10 + 2);
}

void T7Segment::ShowOnDigit() {
  if (Display->SetSegments(FSegments)) Display->update();
}

void T7Segment::showEvent(QShowEvent* event) {
  // A pattern stored while hidden reaches the digit here; showing repaints anyway, so no update is
  // queued.
  Display->SetSegments(FSegments);
  TFP_Element::showEvent(event);
}

void T7Segment::SetHintergrundFarbe(TColor value) {
  // Display is null before Create; an unchanged colour skips the rebuild.
  if (Display && value != Display->BackgroundColor()) {
    Display->SetBackgroundColor(value);
    Display->update();
  }
  TFP_Element::SetHintergrundFarbe(value);
}

void T7Segment::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // After the base data: width, height, lit colour, unlit colour; ReadFromStream reads the same
  // order.
  writer.WriteInteger(width());
  writer.WriteInteger(height());
  WriteRawInt32(writer, int32_t(Display->LightOnColor()));
  WriteRawInt32(writer, int32_t(Display->LightOffColor()));
}

void T7Segment::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int32_t w = reader.ReadInteger();
  const int32_t h = reader.ReadInteger();
  const TColor on = TColor(ReadRawInt32(reader));
  const TColor off = TColor(ReadRawInt32(reader));
  SetBounds(Left(), Top(), w, h);
  FitDisplay();
  Display->SetLightOnColor(on);
  Display->SetLightOffColor(off);
}

int32_t T7Segment::EditProperties() {
  TElementDialog dlg(*this, 18045);
  TColor on = Display->LightOnColor(), off = Display->LightOffColor();
  dlg.Props().AddColorProp(QStringLiteral("Segment [H]"), on);
  dlg.Props().AddColorProp(QStringLiteral("Segment [L]"), off);
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  // The dialog edits the local copies; they go back to the display after Run returns, and Run's
  // result is passed on.
  Display->SetLightOnColor(on);
  Display->SetLightOffColor(off);
  return result;
}

void RegisterSevenSegmentClasses() {
  RegisterElementClass<T7Segment>(QStringLiteral("T7Segment"));
}
