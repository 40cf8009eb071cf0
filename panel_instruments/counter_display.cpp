/*
 * Implements the event counter's face. TCounter holds the count, its preset and its range, and
 * owns TZiffern, a child widget that draws the digits in equal cells. Every change of count passes
 * through SetCZaehlerstand, which wraps the value into 0..10^digits - 1. While the element is on
 * screen, SetCZaehlerstand also asks the digit box to invalidate only the cells that differ from
 * what it last showed. The element's width follows from its height: FitWidth measures a digit in a
 * font as tall as the inner box and sizes both widgets on every resize. The count is kept in the
 * settings file under one key; digits, preset, size and digit colour go into the panel stream.
 */
#include "panel_instruments/counter_display.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "panel/element_dialog.h"
#include "panel/element_hotkeys.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"

namespace {

// Upper bound for SetCStellen; 8 digits give a maximum count of 99999999, which still fits an
// int32_t.
constexpr int32_t kMaxDigits = 8;
const QString kCountKey = QStringLiteral("Count");

// Builds 10^digits - 1 by repeated multiplication; 4 digits give 10000 - 1 = 9999. It is only
// called with the clamped 1..8, so the product cannot overflow.
int32_t MaxCount(int32_t digits) {
  int32_t m = 1;
  for (int32_t i = 0; i < digits; ++i) m *= 10;
  return m - 1;
}

// Bold Arial whose pixel height is the cell height, used both to measure in FitWidth and to draw
// in paintEvent, so the measured widths match the painted digits.
TFont DigitFont(int32_t height) {
  TFont font;
  font.Name = QStringLiteral("Arial");
  font.Style = fsBold;
  font.Height = height;
  return font;
}

}  // namespace

// ---- TZiffern ----

TZiffern::TZiffern(TCounter& owner) : QWidget(&owner), FOwner(owner) {
  // Mouse events pass through to the counter element underneath, so the digit box never takes
  // clicks from it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

int32_t TZiffern::X(int32_t i) const {
  // Each edge is rounded on its own, so the cells fill the whole width without a gap: width 100
  // and 3 digits give edges 0, 33, 67, 100.
  return int32_t(std::rint(double(width()) / Digits * i));
}

const QString& TZiffern::Text() const {
  const int32_t count = FOwner.GetCZaehlerstand();
  if (count != FTextCount || Digits != FTextDigits) {
    // rightJustified pads but never cuts, so a count left above a lowered range gives more than
    // Digits characters; Update and paintEvent index from the right end and use only the last
    // Digits.
    FText = QString::number(count).rightJustified(Digits, u'0');
    FTextCount = count;
    FTextDigits = Digits;
  }
  return FText;
}

void TZiffern::showEvent(QShowEvent* event) {
  FShownText = Text();  // the whole box paints on showing
  QWidget::showEvent(event);
}

void TZiffern::Update() {
  const QString& text = Text();
  // A text that is empty (nothing shown yet) or was made for fewer digits cannot be compared cell
  // by cell, so the whole box is invalidated.
  if (FShownText.size() < Digits) {
    update();
  } else {
    // Digits are aligned to the right: compare from the right end.
    for (int32_t i = 0; i < Digits; ++i) {
      const qsizetype k = text.size() - Digits + i, last = FShownText.size() - Digits + i;
      // For example, shown "0199" and now "0200": cells 1, 2 and 3 differ, and only their
      // rectangles are invalidated.
      if (text[k] != FShownText[last]) update(X(i), 0, X(i + 1) - X(i), height());
    }
  }
  FShownText = text;
}

void TZiffern::paintEvent(QPaintEvent* event) {
  TCanvas c(this);
  // QRect's right() and bottom() are inclusive, hence the +1 to reach the edge past the last
  // pixel.
  c.SetClipRect({event->rect().left(), event->rect().top(), event->rect().right() + 1,
                 event->rect().bottom() + 1});
  c.Font = DigitFont(height());
  c.Font.Color = DigitColour;
  c.Brush.Color = FOwner.HintergrundFarbe;
  c.Brush.Style = Transparent ? bsClear : bsSolid;
  const QString& text = Text();
  for (int32_t i = 0; i < Digits; ++i) {
    // When Transparent, the panel shows through: there is no cell fill and, below, no separator
    // lines.
    if (!Transparent) c.FillRect({X(i), 0, X(i + 1), height()});
    c.TextOut(X(i) + 1, 0, QString(text[text.size() - Digits + i]));
    if (!Transparent && i > 0) {
      c.Pen = {FOwner.Color, 1, psSolid};
      // The separator sits one pixel left of each inner cell edge, in the element's colour; cell 0
      // has none.
      c.MoveTo(X(i) - 1, 0);
      c.LineTo(X(i) - 1, height());
    }
  }
}

// ---- TCounter ----

void TCounter::Create() {
  TFP_Element::Create();
  Ziffern = new TZiffern(*this);
  SetBevelOuter(bvLowered);
  SetBevelInner(bvLowered);
  HintergrundFarbe = 0;
  HintergrundVonFrontplatte = false;
  SetDefaultHint({"Zähler", "Counter", "Compteur"});
  // The action names follow the order of HotkeyAction's codes 0..4, so a name's index and its code
  // agree.
  MakeHotkeys(*this, 10,
              {QStringLiteral(" ---"), QStringLiteral("= NUL"), QStringLiteral("= RST"),
               QStringLiteral("= INC"), QStringLiteral("= DEC")},
              [this](THotkey* sender) { HotkeyAction(sender->Aktion); });
  SetBounds(Left(), Top(), width(), 32);
  FitWidth();
}

void TCounter::resizeEvent(QResizeEvent* event) {
  // If FitWidth resizes, this handler runs again; by then the computed width equals width(), and
  // the nesting stops.
  FitWidth();
  TFP_Element::resizeEvent(event);
}

void TCounter::FitWidth() {
  const int32_t f = FrameWidth();
  // The inner height is both the cell height and the font height; it is 0 when the frame is taller
  // than the element.
  const int32_t h = std::max(height() - 2 * f, 0);
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font = DigitFont(h);
  // One cell is a '5' glyph plus 2 pixels; the frame adds 2f and one pixel is taken off. With f 2,
  // a 15-pixel glyph and 4 digits: 17 * 4 + 4 - 1 = 71.
  const int32_t w = (c.TextWidth(QStringLiteral("5")) + 2) * Ziffern->Digits + 2 * f - 1;
  if (w != width()) resize(w, height());
  Ziffern->setGeometry(f, f, std::max(width() - 2 * f, 0), h);
}

void TCounter::SetCZaehlerstand(int32_t value) {
  if (value == FCount) return;
  // Wraps like a mechanical counter: with 4 digits, 10000 becomes 0 and -1 becomes 9999.
  if (value > FMaxCount) value = 0;
  if (value < 0) value = FMaxCount;
  FCount = value;
  // While hidden, only FCount changes; showEvent paints the whole box when it appears.
  if (Shown()) Ziffern->Update();
}

void TCounter::SetCStellen(int32_t value) {
  Ziffern->Digits = std::clamp(value, 1, kMaxDigits);
  FMaxCount = MaxCount(Ziffern->Digits);
  // A value equal to FCount returns at once, so the count keeps its value here even if it is above
  // the new maximum.
  SetCZaehlerstand(FCount);
  FitWidth();
}

void TCounter::HotkeyAction(int32_t action) {
  switch (action) {
    case 1: SetCZaehlerstand(0); break;
    case 2: SetCZaehlerstand(GetVorgabe()); break;
    case 3: CountUp(); break;
    case 4: CountDown(); break;
    default: break;
  }
}

void TCounter::SetBisteTransparent(bool value) {
  TFP_Element::SetBisteTransparent(value);
  // The digit box paints itself, so it needs its own flag to skip the fill and the separators.
  Ziffern->Transparent = value;
}

void TCounter::ResetToDefault() { SetCZaehlerstand(GetVorgabe()); }

void TCounter::SaveSettings(TIniFile& ini, const QString& prefix) {
  ini.WriteInteger(SettingsSection(prefix), kCountKey, GetCZaehlerstand());
}

bool TCounter::LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) {
  const QString section = SettingsSection(prefix);
  // With checkOnly, only the key's presence is reported and the count is left alone; otherwise a
  // missing key falls back to the preset.
  bool result = true;
  if (checkOnly)
    result = ini.ValueExists(section, kCountKey);
  else
    SetCZaehlerstand(ini.ReadInteger(section, kCountKey, GetVorgabe()));
  update();
  Ziffern->update();
  return result;
}

void TCounter::WriteToStream(TStream& stream, TWriter& writer) {
  TFP_Element::WriteToStream(stream, writer);
  // ReadFromStream reads the fields in exactly this order; a change to one must be made in both.
  WriteRawInt16(writer, int16_t(Ziffern->Digits));
  WriteRawInt32(writer, FVorgabe);
  WriteRawInt16(writer, int16_t(height()));
  WriteRawInt16(writer, int16_t(width()));
  writer.WriteInteger(int32_t(Ziffern->DigitColour));
}

void TCounter::ReadFromStream(TStream& stream, TReader& reader, uint8_t version) {
  TFP_Element::ReadFromStream(stream, reader, version);
  const int32_t digits = ReadRawInt16(reader);
  const int32_t preset = ReadRawInt32(reader);
  const int32_t h = ReadRawInt16(reader);
  const int32_t w = ReadRawInt16(reader);
  // Streams before version 40 carry no digit colour, so their digits are white.
  const TColor colour = version >= 40 ? TColor(reader.ReadInteger()) : TColor(0xFFFFFF);
  // The digit count is set first, so the preset is wrapped against the right maximum; a negative
  // preset becomes that maximum.
  SetCStellen(digits);
  FVorgabe = preset;
  SetCZaehlerstand(preset);
  Ziffern->DigitColour = colour;
  // The stored width is only a start; FitWidth derives the width from the stored height.
  SetBounds(Left(), Top(), w, h);
  FitWidth();
  Ziffern->update();
}

int32_t TCounter::EditProperties() {
  TElementDialog dlg(*this, 18050);
  TPropScrollbox& p = dlg.Props();
  int32_t digits = Ziffern->Digits;
  p.AddSpinProp(Translate(QStringLiteral("Stellen")), digits, 64, 8, 1);
  int32_t value = FVorgabe;
  p.AddIntegerProp(Translate(QStringLiteral("Vorgabe")), value, 64, -9999999, 99999999);
  TColor colour = Ziffern->DigitColour;
  p.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
  dlg.AddBackground(true);
  p.AddCaptionProp(QStringLiteral("Hotkeys"));
  // Hotkey edits go into copies, like the other rows, so a cancelled dialog leaves the live
  // hotkeys untouched.
  std::vector<THotkey> keys(Hotkeys.size());
  for (size_t i = 0; i < Hotkeys.size(); ++i) {
    keys[i].Taste = Hotkeys[i]->Taste;
    keys[i].Umschalt = Hotkeys[i]->Umschalt;
    keys[i].Aktion = Hotkeys[i]->Aktion;
    p.AddHotkeyProp(QStringLiteral("Hotkey %1").arg(i + 1), keys[i], HotkeyAktionen.get());
  }
  dlg.AddOptions();
  const int32_t result = dlg.Run();
  if (!dlg.Accepted()) return result;
  for (size_t i = 0; i < Hotkeys.size(); ++i) {
    Hotkeys[i]->Taste = keys[i].Taste;
    Hotkeys[i]->Umschalt = keys[i].Umschalt;
    Hotkeys[i]->Aktion = keys[i].Aktion;
  }
  Ziffern->DigitColour = colour;
  FVorgabe = value;
  SetCStellen(digits);
  // Only when userEdit is set does the count jump to the new preset.
  if (userEdit) SetCZaehlerstand(value);
  // Up and down again: repaints the digits and brings a count beyond a smaller range to the
  // maximum.
  SetCZaehlerstand(GetCZaehlerstand() + 1);
  SetCZaehlerstand(GetCZaehlerstand() - 1);
  Ziffern->update();
  return result;
}

void RegisterCounterDisplayClasses() {
  RegisterElementClass<TCounter>(QStringLiteral("TCounter"));
}
