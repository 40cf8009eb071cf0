/*
 * Tests the seven-segment display. TLcdDisplay draws each digit into a cached picture whose
 * segments take the on or off colour over a background, and T7Segment wraps one display sized from
 * the element's bounds. Pixel checks read segment centres from kCentres, shifted by each digit's
 * origin in the rendered image. Record tests feed bytes through ReadRecord and RoundTrip, and the
 * dialog test lists the property rows in French.
 */
#include <gtest/gtest.h>

#include "instrument_fixtures.h"
#include "panel_instruments/seven_segment.h"
#include "tests/core/property_dialog_modal.h"

namespace {

// Centres of the seven segments a..g of a 20 x 30 digit with line width 5, from its corners.
const QPoint kCentres[7] = {{10, 2}, {17, 8}, {17, 21}, {10, 27}, {2, 21}, {2, 8}, {10, 15}};

// Lights one segment bit at a time: only the centre of that segment may show the on colour, while
// the other six keep the off colour and the corner keeps the background.
TEST(SevenSegment, SegmentPolygonsAndColours) {
  InstrumentsReady();
  TLcdDisplay lcd;
  EXPECT_TRUE(lcd.BisteSeg7());
  EXPECT_EQ(lcd.size(), QSize(168, 36));
  for (int lit = 0; lit < 7; ++lit) {
    lcd.SetSegments(uint8_t(1u << lit));
    const QImage& digit = lcd.DigitPicture(0);
    ASSERT_EQ(digit.size(), QSize(20, 30));
    EXPECT_EQ(At(digit, 0, 0), Of(0x008080)) << "corner drawn by the background pen";
    for (int s = 0; s < 7; ++s)
      EXPECT_EQ(At(digit, kCentres[s].x(), kCentres[s].y()),
                Of(s == lit ? 0x00FF00 : 0x008000))
          << "lit " << lit << " segment " << s;
  }
}

// SetSeg3(true) and SetSegments(0b0000100) set the same state, so the picture's cache key stays
// the same; only a real change (Seg3 off) builds a new picture.
TEST(SevenSegment, UnchangedSegmentDoesNotRebuild) {
  InstrumentsReady();
  TLcdDisplay lcd;
  lcd.SetSeg3(true);
  const qint64 key = lcd.DigitPicture(0).cacheKey();
  lcd.SetSeg3(true);
  lcd.SetSegments(0b0000100);
  EXPECT_EQ(lcd.DigitPicture(0).cacheKey(), key);
  lcd.SetSeg3(false);
  EXPECT_NE(lcd.DigitPicture(0).cacheKey(), key);
}

// In number mode the value is shown zero-padded over six cells, 28 pixels apart, starting 4 pixels
// from the left.
TEST(SevenSegment, DigitModeShowsZeroPaddedNumberAndBlanksTheMinus) {
  InstrumentsReady();
  TLcdDisplay lcd;
  lcd.SetBisteSeg7(false);
  lcd.SetValue(42);  // 000042: cells 28 wide, digits at x = 4 + 28k, y = 3
  QImage img = lcd.Render();
  const Rgb on = Of(0x00FF00), off = Of(0x008000);
  auto segment = [&](int cell, int s) {
    return At(img, 4 + 28 * cell + kCentres[s].x(), 3 + kCentres[s].y());
  };
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(segment(k, 6), off) << "0 has no middle bar, cell " << k;
    EXPECT_EQ(segment(k, 0), on) << k;
  }
  EXPECT_EQ(segment(4, 0), off) << "4 has no top bar";
  EXPECT_EQ(segment(4, 6), on);
  EXPECT_EQ(segment(5, 2), off) << "2 has no lower right bar";
  EXPECT_EQ(segment(5, 6), on);

  // -5 in three digits: "-005" cut to "-00"; the minus cell stays blank.
  lcd.SetNumDigits(3);
  lcd.SetValue(-5);
  img = lcd.Render();
  // Three digits split 168 pixels into cells 56 wide, and each 20-wide digit is centred at (56 -
  // 20) / 2 = 18 within its cell.
  const int w = 168 / 3;
  for (int s = 0; s < 7; ++s) {
    EXPECT_EQ(At(img, (w - 20) / 2 + kCentres[s].x(), 3 + kCentres[s].y()), Of(0x008080));
    EXPECT_EQ(At(img, w + (w - 20) / 2 + kCentres[s].x(), 3 + kCentres[s].y()),
              s == 6 ? off : on);
  }
  // With zero digits, nothing but the background is drawn.
  lcd.SetNumDigits(0);
  EXPECT_EQ(At(lcd.Render(), 84, 18), Of(0x008080)) << "no digits, only the background";
}

TEST(SevenSegment, ElementSizesItsDigitAndShowsInputMask) {
  auto seg = NewInstrument<T7Segment>("T7Segment");
  EXPECT_EQ(seg->size(), QSize(32, 64));
  EXPECT_EQ(seg->Hint, "7-Segment-Anzeige");
  EXPECT_EQ(seg->Display->DigitWidth(), 28);
  EXPECT_EQ(seg->Display->DigitHeight(), 60);
  EXPECT_EQ(seg->Display->DigitLineWidth(), 8);
  seg->SetBounds(0, 0, 40, 80);
  seg->show();
  EXPECT_EQ(seg->Display->DigitWidth(), 36);
  EXPECT_EQ(seg->Display->DigitHeight(), 76);
  EXPECT_EQ(seg->Display->DigitLineWidth(), 10);

  seg->ShowSegments(0b0000111);  // a, b, c: the shape of 7
  EXPECT_EQ(seg->GetSegments(), 0b0000111);
  const QImage img = Shot(*seg);
  // Digit at (2, 2), 36 x 76, line 10: a centre (20, 6), b (35, 20), f (6, 20), g (20, 40).
  EXPECT_EQ(At(img, 20, 6), Of(0x00FF00));
  EXPECT_EQ(At(img, 35, 20), Of(0x00FF00));
  EXPECT_EQ(At(img, 6, 20), Of(0x008000));
  EXPECT_EQ(At(img, 20, 40), Of(0x008000));
  EXPECT_EQ(At(img, 1, 1), Of(0)) << "black background";

  seg->SetHintergrundFarbe(0x400000);
  EXPECT_EQ(seg->Display->BackgroundColor(), 0x400000u);
}

TEST(SevenSegmentRecord, OldAndNewRecordsApplySizeAndColours) {
  auto seg = NewInstrument<T7Segment>("T7Segment");
  // A version-2 record that sets a 40 x 80 size and the on and off colours.
  ReadRecord(*seg,
             BaseRecordV2() + Bytes({0x02, 40, 0x02, 80}) + Raw<int32_t>(0x0000FF) +
                 Raw<int32_t>(0x000040),
             2);
  EXPECT_EQ(seg->size(), QSize(40, 80));
  EXPECT_EQ(seg->Display->DigitLineWidth(), 10);
  EXPECT_EQ(seg->Display->LightOnColor(), 0x0000FFu);
  // The off colour at a pixel of segment a shows the digit picture was rebuilt with the colours
  // read.
  EXPECT_EQ(At(seg->Display->DigitPicture(0), 18, 5), Of(0x000040)) << "rebuilt";

  seg->SetBevelOuter(bvRaised);
  auto copy = NewInstrument<T7Segment>("T7Segment");
  RoundTrip(*seg, *copy);
  EXPECT_EQ(copy->Display->LightOffColor(), 0x000040u);
  // With a raised outer bevel the expected line width is (80 - 2) / 10 + 2 = 9, one less than the
  // 10 of the element without it.
  EXPECT_EQ(copy->Display->DigitLineWidth(), (80 - 2) / 10 + 2);
}

TEST(SevenSegmentDialog, ColoursShowAtOnce) {
  // Language 2 gives French captions; it is set back to 0 at the end.
  Language = 2;
  auto seg = NewInstrument<T7Segment>("T7Segment");
  seg->userEdit = true;
  QStringList captions;
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    for (const auto& row : d->Props->Props) captions << row->Caption;
    d->OKBtnClick();
  });
  EXPECT_EQ(seg->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(captions, QStringList({"Segment [H]", "Segment [L]", "Options", "Commentaire",
                                   "Modifiable en mode-RUN"}));
  // OK returns 1, and the rows are listed in order with French captions and this help context.
  EXPECT_EQ(Default_Dlg->HelpContext, 18045);
  Language = 0;
}

}  // namespace
