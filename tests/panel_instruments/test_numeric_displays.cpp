/*
 * Tests the numeric and text display elements: TNumDisplay with automatic engineering prefixes and
 * repaints limited to changed cells, TTDisplay with its text and alignment, TLEDDisplay with its
 * segment caption, and THexDisplay showing one hexadecimal digit. Most checks read the text an
 * element would show, the rectangles TPaintEvents records, or colours counted in a Shot. The last
 * test reads a hand-built version-2 record and round-trips the other kinds.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "instrument_fixtures.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/support/paint_events.h"

namespace {

// Auto range scales the value to a prefix step, so 0.0047 becomes 4.7 mV and 2.2e-8 becomes 22 nV,
// while 1e-13 lies below the smallest prefix shown and reads as 0 V. The text is the format
// applied to the scaled value.
TEST(NumDisplay, AutoRangePicksTheEngineeringPrefix) {
  auto nd = NewInstrument<TNumDisplay>("TNumDisplay");
  nd->AutoRange = true;
  const struct {
    double v;
    double scaled;
    const char* unit;
  } cases[] = {
      {0.0047, 4.7, "mV"},  {12500, 12.5, "kV"},  {1e-13, 0, "V"},    {-2.5e-6, -2.5, "µV"},
      {3e-12, 3, "pV"},     {4.2e9, 4.2, "GV"},   {7, 7, "V"},        {2.2e-8, 22, "nV"},
  };
  for (const auto& c : cases) {
    nd->SetNDValue(c.v);
    const QString text = nd->GetAnzeigeText();
    EXPECT_NEAR(nd->ScaledValue, c.scaled, 1e-9 * std::fabs(c.scaled) + 1e-12) << c.v;
    EXPECT_EQ(nd->PrefixedUnit, QString::fromUtf8(c.unit)) << c.v;
    EXPECT_EQ(text, nd->Format.FormatValue(c.scaled)) << c.v;
  }
}

TEST(NumDisplay, NewValueRepaintsOnlyTheCellsThatChanged) {
  auto nd = NewInstrument<TNumDisplay>("TNumDisplay");
  nd->Format = TFormat{ffFixed, 3, 2, {}, {}, false};
  nd->SetNDValue(1.25);
  nd->show();
  QCoreApplication::processEvents();
  TPaintEvents paints(*nd);
  // f is the frame width and c is the width of one character cell.
  const int f = nd->FrameWidth(), c = nd->CellWidth();
  const QString before = nd->GetAnzeigeText();
  nd->SetNDValue(1.26);
  ASSERT_EQ(nd->GetAnzeigeText().size(), before.size());
  QCoreApplication::processEvents();
  const int k = int(before.size());  // the last cell
  ASSERT_EQ(paints.Rects.size(), 1);
  // Only the final character differs between the two values, so exactly one rectangle is
  // repainted: one cell wide, the full inner height, and offset by half a cell.
  EXPECT_EQ(paints.Rects[0], QRect(f - c / 2 + k * c, f, c, nd->height() - 2 * f));

  // A text of another length repaints the whole inner area.
  paints.Rects.clear();
  // Six digits change the length of the text, so the repaint must cover the whole inner area.
  nd->Format.Digits = 6;
  nd->SetNDValue(-1000.5);
  ASSERT_NE(nd->GetAnzeigeText().size(), before.size());
  QCoreApplication::processEvents();
  ASSERT_FALSE(paints.Rects.isEmpty());
  EXPECT_TRUE(paints.Rects[0].contains(QRect(f, f, nd->width() - 2 * f, nd->height() - 2 * f)));

  // The same value repaints nothing.
  paints.Rects.clear();
  nd->SetNDValue(-1000.5);
  QCoreApplication::processEvents();
  EXPECT_TRUE(paints.Rects.isEmpty());
}

TEST(NumDisplay, PaintsTextInFontColourUnlessSwitchedOff) {
  auto td = NewInstrument<TTDisplay>("TTDisplay");
  EXPECT_TRUE(td->ShowsText);
  EXPECT_EQ(td->NDUserText, "Text");
  td->Font.Color = 0x0000FF;
  td->SetNDUserText(QStringLiteral("HALLO"));
  EXPECT_GT(CountColour(Shot(*td), Of(0x0000FF)), 20);
  // Switched off, the display paints only its background, so no pixel in the font colour remains.
  td->SetNDEingeschaltet(false);
  EXPECT_EQ(CountColour(Shot(*td), Of(0x0000FF)), 0) << "only the background";

  auto nd = NewInstrument<TNumDisplay>("TNumDisplay");
  nd->Font.Color = 0x00FF00;
  nd->SetNDValue(88.8);
  const QImage img = Shot(*nd);
  EXPECT_GT(CountColour(img, Of(0x00FF00)), 20);
  // The background is a horizontal gradient from the colour to 92 % of it.
  const int f = nd->FrameWidth();
  // The bottom-left inner pixel has the full background colour 0xC0C0C0.
  EXPECT_EQ(At(img, f, nd->height() - f - 1), Of(0xC0C0C0));
  const Rgb right = At(img, nd->width() - f - 1, nd->height() - f - 1);
  EXPECT_NEAR(right.R, 177, 2) << "192 x 0.92";
  // Red equals blue, so the darker end stays a neutral grey.
  EXPECT_EQ(right.R, right.B);
}

// A text too long for the element shows its beginning in every alignment; a short one keeps
// its alignment.
TEST(TextDisplay, LongTextStartsAtTheLeftInEveryAlignment) {
  auto td = NewInstrument<TTDisplay>("TTDisplay");
  td->Font.Color = 0x0000FF;
  auto shotIn = [&td](TTextAlignment alignment, const QString& text) {
    td->Alignment = alignment;
    td->SetNDUserText(text);
    return Shot(*td);
  };
  const QString longText = QStringLiteral("Messwert außerhalb des Bereichs");
  const QImage left = shotIn(taLeftJustify, longText);
  // For the long text, every alignment must give the same image as left alignment.
  for (TTextAlignment alignment : {taCenter, taRightJustify}) {
    EXPECT_EQ(shotIn(alignment, longText), left) << int(alignment);
  }
  const QString shortText = QStringLiteral("kurz");
  // The short text must still look different when centred than when left-aligned.
  EXPECT_NE(shotIn(taCenter, shortText), shotIn(taLeftJustify, shortText));
}

TEST(LEDDisplay, CaptionUsesPointsAndPadsAnUnprefixedUnit) {
  auto ld = NewInstrument<TLEDDisplay>("TLEDDisplay");
  ld->Format = TFormat{ffFixed, 1, 1, {}, {}, false};
  ld->SetNDValue(1.5);
  ASSERT_EQ(ld->GetAnzeigeText(), " 1,5") << "a blank where a minus would stand";
  // The caption uses a point in place of the comma and adds the unit after a blank.
  EXPECT_EQ(ld->LabelCaption(), " 1.5 V");
  ld->AutoRange = true;
  ld->SetNDValue(1.5);
  // With auto range and no prefix the unit gets a trailing blank, which makes it as wide as a
  // prefixed unit such as mV.
  EXPECT_EQ(ld->LabelCaption(), " 1.5 V ");
  ld->SetNDValue(0.0015);
  EXPECT_EQ(ld->LabelCaption(), " 1.5 mV");
  ld->SetNDEingeschaltet(false);
  // Switched off, the caption is seven blanks, the same length as the captions above.
  EXPECT_EQ(ld->LabelCaption(), "       ");

  // The segment colour changes only for another colour.
  ld->SetLEDFarbe(255, 0, 0);
  // Red 255 lands in the lowest byte of the stored colour.
  EXPECT_EQ(ld->SegmentColor(), 0x0000FFu);
  EXPECT_EQ(TLEDLabel::Pattern(u'7'), 0x07);
  // A character with no segment pattern returns 0.
  EXPECT_EQ(TLEDLabel::Pattern(u'%'), 0);
}

TEST(HexDisplay, DigitsAndOutOfRangeKeepTheLastCharacter) {
  auto hd = NewInstrument<THexDisplay>("THexDisplay");
  EXPECT_EQ(hd->size(), QSize(21, 26));
  const struct {
    int stand;
    char shown;
  } cases[] = {{12, 'C'}, {20, 'C'}, {0, '0'}, {9, '9'}, {-1, '9'}, {15, 'F'}};
  // 12 and 15 show C and F, while 20 and -1 are out of range and keep the previous character, C
  // and 9.
  for (const auto& c : cases) {
    hd->SetStand(c.stand);
    EXPECT_EQ(hd->GetZeichen(), QChar(c.shown)) << c.stand;
  }
  hd->SetBounds(0, 0, 60, 80);
  EXPECT_GT(CountColour(Shot(*hd), Of(0x00FF00)), 50) << "the digit in ZeichenFarbe";
}

TEST(NumDisplayRecord, Version2LayoutAndVersion40RoundTrip) {
  auto nd = NewInstrument<TNumDisplay>("TNumDisplay");
  // The font name is a 32-byte short string: a length byte, here 5, followed by the characters.
  QByteArray font(32, '\0');
  font[0] = 5;
  font.replace(1, 5, "Arial");
  QByteArray unit(256, '\0');
  unit[0] = 2;
  unit.replace(1, 2, "mA");
  // Field order: font name, height, style, font colour, background, auto-range flag, unit as a
  // 256-byte short string, format, digits, decimals, width and height.
  const QByteArray v2 = BaseRecordV2() + font + Raw<int16_t>(-16) + Raw<uint8_t>(fsItalic) +
                        Raw<int32_t>(0x0000FF) + Raw<int32_t>(0x202020) + Raw<uint8_t>(1) +
                        unit + Raw<uint8_t>(ffFixed) + Raw<int16_t>(4) + Raw<int16_t>(14) +
                        Raw<int16_t>(120) + Raw<int16_t>(30);
  ReadRecord(*nd, v2, 2);
  EXPECT_EQ(nd->Font.Name, "Arial");
  EXPECT_EQ(nd->Font.Height, -16);
  EXPECT_EQ(nd->Font.Style, fsItalic);
  EXPECT_EQ(nd->Font.Color, 0x0000FFu);
  EXPECT_EQ(nd->HintergrundFarbe, 0x202020u);
  EXPECT_TRUE(nd->AutoRange);
  EXPECT_EQ(nd->NDEinheit, "mA");
  EXPECT_EQ(nd->NDFormat(), ffFixed);
  EXPECT_EQ(nd->Format.Digits, 4);
  EXPECT_EQ(nd->Format.Decimals, 12) << "at most 12 decimals";
  EXPECT_EQ(nd->size(), QSize(120, 30));

  nd->Alignment = taRightJustify;
  nd->Format.Suffix = QStringLiteral("!");
  auto copy = NewInstrument<TNumDisplay>("TNumDisplay");
  // A version-40 round trip carries the alignment and the format suffix.
  RoundTrip(*nd, *copy);
  EXPECT_EQ(copy->Alignment, taRightJustify);
  EXPECT_EQ(copy->Format, nd->Format);

  auto led = NewInstrument<TLEDDisplay>("TLEDDisplay");
  led->LEDLabel->SegmentThickness = 4;
  led->LEDLabel->InactiveColor = 0x111111;
  auto ledCopy = NewInstrument<TLEDDisplay>("TLEDDisplay");
  RoundTrip(*led, *ledCopy);
  EXPECT_EQ(ledCopy->LEDLabel->SegmentThickness, 4);
  EXPECT_EQ(ledCopy->LEDLabel->InactiveColor, 0x111111u);

  auto hd = NewInstrument<THexDisplay>("THexDisplay");
  // This version-3 hex display record holds the character colour and the background colour after
  // the base record.
  ReadRecord(*hd, BaseRecordV3() + Raw<int32_t>(0x00FFFF) + Raw<int32_t>(0x400000), 3);
  EXPECT_EQ(hd->ZeichenFarbe, 0x00FFFFu);
  EXPECT_EQ(hd->HintergrundFarbe, 0x400000u);
}

}  // namespace
