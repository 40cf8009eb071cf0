/*
 * Checks the LED element in its three kinds (plain TPLED, TDuoLED and TRGBLED) and the lamp
 * TPLampe. Each test builds an element through NewInstrument, drives its setters, and reads back
 * fields, the colour the element reports, or pixels of a rendered Shot. The LED tests cover colour
 * choice by kind and state, drawn shapes and illuminated text, folding of queued repaints, mouse
 * tracking, legacy and version-40 records, and the property dialog. The lamp tests cover how the
 * shown colour scales with the actual voltage against the nominal one, picture caching, degenerate
 * nominal values, records and the dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>
#include <limits>

#include "instrument_fixtures.h"
#include "panel/led_painter.h"
#include "panel_instruments/leds.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/paint_events.h"

namespace test_leds {

namespace {

// Expected colour of a switched-off LED, the same grey that GetLEDFarbe reports as 0x808080.
constexpr Rgb kGrey{128, 128, 128};

// Builds an LED of the given class with the transparent flag cleared, so pixels outside the shape
// show the panel colour FrontplattenFarbe that the paint checks compare against.
std::unique_ptr<TPLED> OpaqueLed(const char* cls = "TPLED") {
  auto led = NewInstrument<TPLED>(cls);
  led->SetBisteTransparent(false);
  return led;
}

// A fresh LED is 16 x 16 and grey, and switching it on reports green.
TEST(Led, ColourFollowsKindAndState) {
  auto led = OpaqueLed();
  EXPECT_EQ(led->size(), QSize(16, 16));
  EXPECT_EQ(led->Hint, "LED");
  EXPECT_EQ(led->GetLEDFarbe(), 0x808080u);
  led->SetEingeschaltet(true);
  EXPECT_EQ(led->GetLEDFarbe(), 0x00FF00u);

  auto duo = OpaqueLed("TDuoLED");
  EXPECT_EQ(duo->Hint, "Duo-LED");
  const struct {
    int state;
    TColor colour;
  } cases[] = {{1, 0x00FF00}, {2, 0x0000FF}, {3, 0x00FFFF},
               {0, 0x808080}, {7, 0x808080}, {-2, 0x808080}};
  // States 1 to 3 select the three lit colours and switch the LED on; 0 and out-of-range values
  // such as 7 and -2 give grey and switch it off.
  for (const auto& c : cases) {
    duo->SetDuoLEDStatus(c.state);
    EXPECT_EQ(duo->GetLEDFarbe(), c.colour) << c.state;
    EXPECT_EQ(duo->Eingeschaltet, c.state >= 1 && c.state <= 3) << c.state;
  }
  // The loop ends with -2, yet the stored status reads 0, so an out-of-range state is not kept as
  // written.
  EXPECT_EQ(duo->DuoLEDStatus, 0);

  auto rgb = OpaqueLed("TRGBLED");
  EXPECT_EQ(rgb->Hint, "RGB-LED");
  rgb->SetRGBFarbe(0x123456);
  // An RGB LED shows its set colour even while Eingeschaltet stays false.
  EXPECT_FALSE(rgb->Eingeschaltet);
  EXPECT_EQ(rgb->GetLEDFarbe(), 0x123456u);
}

// Samples pixels of a 40 x 40 shot: the LED colour must reach the centre, and switching off must
// turn the centre grey.
TEST(Led, PaintsShapeInsideTheFrameInTheLedColour) {
  auto led = OpaqueLed();
  led->SetBounds(0, 0, 40, 40);  // border 1: LED rectangle (1, 1)-(39, 39)
  led->SetEingeschaltet(true);
  QImage img = Shot(*led);
  EXPECT_EQ(At(img, 20, 20), Of(0x00FF00));
  EXPECT_EQ(At(img, 3, 3), Of(FrontplattenFarbe)) << "outside the circle";
  EXPECT_EQ(At(img, 20, 1), Of(0xC0C0C0)) << "outline at the top of the ellipse";
  led->SetEingeschaltet(false);
  img = Shot(*led);
  EXPECT_EQ(At(img, 20, 20), kGrey);

  // Triangles: apex and base corners from the shape table.
  led->SetEingeschaltet(true);
  const struct {
    int shape;
    QPoint lit, dark;
  } shapes[] = {
      {1, {3, 3}, {0, 0}},
      {2, {20, 30}, {4, 4}},    // up: apex at the top centre, base at the bottom
      {3, {20, 8}, {4, 34}},    // down
      {4, {30, 20}, {4, 4}},    // left: apex at the left middle
      {5, {8, 20}, {34, 4}},    // right
  };
  // Shape 1 fills the corner at (3, 3) that the round shape leaves empty; for each triangle the
  // lit point lies inside near its base and the dark point sits in a corner the triangle does not
  // cover.
  for (const auto& s : shapes) {
    led->Stil = uint8_t(s.shape);
    img = Shot(*led);
    EXPECT_EQ(At(img, s.lit.x(), s.lit.y()), Of(0x00FF00)) << s.shape;
    EXPECT_NE(At(img, s.dark.x(), s.dark.y()), Of(0x00FF00)) << s.shape;
  }
  // After the loop Stil is 5, a triangle, which reports ratio 0, while the round shape 0 reports
  // 1.
  EXPECT_EQ(led->AspectRatio(), 0.0L);
  led->Stil = 0;
  EXPECT_EQ(led->AspectRatio(), 1.0L);
}

// Stil 6 draws no shape, only the text, so with the LED on more than 40 pixels of the large bold
// text must match the green LED colour exactly.
TEST(Led, IlluminatedTextTakesTheLedColour) {
  auto led = OpaqueLed();
  led->SetBounds(0, 0, 80, 40);
  led->Stil = 6;
  led->Text = QStringLiteral("WWW");
  led->Font.Name = QStringLiteral("Arial");
  led->Font.Height = -24;
  led->Font.Style = fsBold;
  led->SetEingeschaltet(true);
  const QImage img = Shot(*led);
  int lit = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) lit += At(img, x, y) == Of(0x00FF00);
  EXPECT_GT(lit, 40) << "the text is drawn in the LED colour";
  EXPECT_EQ(At(img, 2, 2), Of(FrontplattenFarbe)) << "no shape is drawn";
}

// Showing the LED and processing events lets the first paint happen before TPaintEvents starts
// counting.
TEST(Led, RepaintsOnlyOnChange) {
  auto led = OpaqueLed();
  led->show();
  QCoreApplication::processEvents();
  TPaintEvents paints(*led);
  // Both writes repeat values the LED already holds, so no repaint may be queued.
  led->SetEingeschaltet(false);
  led->SetRGBFarbe(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Count(), 0);
  // Five toggles end in the on state; each one queues an update, and the test expects the pending
  // updates to merge into a single paint on the next event pass.
  for (int i = 0; i < 5; ++i) led->SetEingeschaltet(i % 2 == 0);
  EXPECT_EQ(paints.Count(), 0) << "no synchronous repaint";
  QCoreApplication::processEvents();
  EXPECT_EQ(paints.Count(), 1) << "queued repaints fold into one";
}

TEST(Led, SensorFollowsMouse) {
  auto led = OpaqueLed();
  led->show();
  // Builds a mouse event at a widget position with the matching global position and delivers it
  // synchronously, so the state can be checked right after each call.
  auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), led->mapToGlobal(QPointF(p)), button, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(led.get(), &e);
  };
  send(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(led->MouseInside());
  send(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
  EXPECT_TRUE(led->RightButtonDown());
  EXPECT_FALSE(led->LeftButtonDown());
  // (50, 5) lies outside the 16 x 16 LED, so the pointer counts as outside while the held right
  // button stays down.
  send(QEvent::MouseMove, {50, 5}, Qt::NoButton, Qt::RightButton);
  EXPECT_FALSE(led->MouseInside());
  EXPECT_TRUE(led->RightButtonDown());
  send(QEvent::MouseButtonRelease, {50, 5}, Qt::RightButton, Qt::NoButton);
  EXPECT_FALSE(led->RightButtonDown());
  led->releaseMouse();
}

// After the base record the fields are Farbe1, Color, a shape code and a 16-bit legacy size;
// version 3 appends Farbe2 and Farbe3.
TEST(LedRecord, Version2LegacySizeAndVersion3Colours) {
  // Version 2: Farbe1 blue, Color -1 (kept), round, legacy size 24.
  auto led = OpaqueLed();
  const TColor colourBefore = led->Color;
  ReadRecord(*led,
             BaseRecordV2() + Raw<int32_t>(0xFF0000) + Raw<int32_t>(-1) + Raw<uint8_t>(0) +
                 Raw<int16_t>(24),
             2);
  EXPECT_EQ(led->Farbe1, 0xFF0000u);
  EXPECT_EQ(led->Color, colourBefore);
  EXPECT_EQ(led->size(), QSize(24, 24));
  EXPECT_EQ(led->Farbe2, 0x0000FFu) << "default kept";

  // Version 3: a triangle-up LED of legacy size 20 becomes a square shape 20 x 10.
  auto duo = OpaqueLed("TDuoLED");
  ReadRecord(*duo,
             BaseRecordV3() + Raw<int32_t>(0x00FF00) + Raw<int32_t>(0x00C0C0) +
                 Raw<uint8_t>(2) + Raw<int16_t>(20) + Raw<int32_t>(0x112233) +
                 Raw<int32_t>(0x445566),
             3);
  EXPECT_EQ(duo->Stil, 1);
  EXPECT_EQ(duo->size(), QSize(20, 10));
  // Unlike the -1 of the first record, this Color value is taken.
  EXPECT_EQ(duo->Color, 0x00C0C0u);
  EXPECT_EQ(duo->Farbe2, 0x112233u);
  EXPECT_EQ(duo->Farbe3, 0x445566u);

  // A square one of legacy size 20 is half as wide as high.
  ReadRecord(*led,
             BaseRecordV2() + Raw<int32_t>(0) + Raw<int32_t>(0) + Raw<uint8_t>(1) +
                 Raw<int16_t>(20),
             2);
  // Shape code 1 with legacy size 20 becomes 10 wide and 20 high, the transpose of the triangle
  // case above.
  EXPECT_EQ(led->size(), QSize(10, 20));
}

// Writes a Duo LED with text, font and all three colours into a version-40 record and reads it
// into a fresh LED; the stored bounds win over any legacy size.
TEST(LedRecord, Version40CarriesTextAndFontAndRoundTrips) {
  auto a = OpaqueLed("TDuoLED");
  a->SetBounds(0, 0, 30, 20);
  a->Farbe1 = 0x010203;
  a->Farbe2 = 0x040506;
  a->Farbe3 = 0x070809;
  a->Stil = 6;
  a->Text = QStringLiteral("Ölstand");
  a->Font.Name = QStringLiteral("Arial");
  a->Font.Height = -13;
  a->Font.Style = fsItalic | fsStrikeOut;
  a->Font.Color = 0x00AA00;
  auto b = OpaqueLed("TDuoLED");
  RoundTrip(*a, *b);
  EXPECT_EQ(b->size(), QSize(30, 20)) << "a version-40 record ignores the legacy size";
  EXPECT_EQ(b->Stil, 6);
  EXPECT_EQ(b->Text, a->Text);
  EXPECT_EQ(b->Font.Name, "Arial");
  EXPECT_EQ(b->Font.Height, -13);
  EXPECT_EQ(b->Font.Style, fsItalic | fsStrikeOut);
  EXPECT_EQ(b->Font.Color, 0x00AA00u);
  EXPECT_EQ(b->Farbe3, 0x070809u);

  // A truncated record throws and reads nothing into the LED fields.
  const QByteArray bytes = Record(*a);
  auto c = OpaqueLed();
  TMemoryStream in(bytes.left(bytes.size() - 3));
  TReader reader(in);
  EXPECT_THROW(c->ReadFromStream(in, reader, 40), EReadError);
  EXPECT_TRUE(c->Text.isEmpty());
}

TEST(LedDialog, DuoOffersThreeColoursAndStoresTheShape) {
  // Language 1 selects the English captions compared below; the test sets it back to 0 at the end.
  Language = 1;
  auto duo = OpaqueLed("TDuoLED");
  QStringList captions;
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    for (const auto& row : d->Props->Props) captions << row->Caption;
    // Row 4 is the Style combo, so choosing index 3 and confirming must store Stil 3.
    auto* shape = dynamic_cast<TComboProp*>(d->Props->Props.at(4).get());
    shape->Ed()->Combo->setCurrentIndex(3);
    d->OKBtnClick();
  });
  // EditProperties returns 1 after the dialog is closed with OK.
  EXPECT_EQ(duo->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(captions.mid(0, 5),
            QStringList({"Colour [LED1]", "Colour [LED2]", "Colour [LED1 + LED2]", "Background",
                         "Style"}));
  EXPECT_EQ(captions.last(), "Hint") << "no run-time row outside the design";
  EXPECT_EQ(duo->Stil, 3);
  EXPECT_EQ(Default_Dlg->HelpContext, 18010);
  Language = 0;
}

// ---- lamp ----

Rgb LampColour(TPLampe& lamp) { return Of(lamp.GetAnzeigeFarbe()); }

// With the default nominal of 5 V the colour from half the nominal up is LampenFarbe times abs(u)
// / 5, and below half it is 30 % of it. Above the nominal each channel gains 55 x (abs(u) - 5) /
// 5, with abs(u) limited to 10 V, and is then rounded and kept from going below 0. At 7.5 V this
// adds 27.5, so 200 becomes 227.5 and rounds to 228.
TEST(Lamp, ColourFollowsVoltageAgainstNominal) {
  auto lamp = NewInstrument<TPLampe>("TPLampe");
  EXPECT_EQ(lamp->size(), QSize(32, 32));
  EXPECT_EQ(lamp->Hint, "Plastiklampe");
  lamp->LampenFarbe = RGB(200, 100, 0);
  const struct {
    Extended u;
    Rgb shown;
  } cases[] = {
      {2.0L, {60, 30, 0}},      // below half the nominal: 30 %
      {4.0L, {160, 80, 0}},     // proportional
      {-4.0L, {160, 80, 0}},    // the magnitude counts
      {5.0L, {200, 100, 0}},
      {7.5L, {228, 128, 28}},   // 27.5 added, halves to even
      {12.0L, {255, 155, 55}},  // limited to twice the nominal
      {std::numeric_limits<Extended>::quiet_NaN(), {60, 30, 0}},  // NaN reads as 0 V
  };
  for (const auto& c : cases) {
    lamp->SetIstSpannung(c.u);
    EXPECT_EQ(LampColour(*lamp), c.shown) << double(c.u);
    // The lamp counts as switched on at every voltage, NaN included, and its painter shows the lit
    // state.
    EXPECT_TRUE(lamp->Eingeschaltet);
    EXPECT_TRUE(lamp->Painter->LedOn());
  }
}

TEST(Lamp, SameVoltageTwiceDoesNoWork) {
  auto lamp = NewInstrument<TPLampe>("TPLampe");
  // Hidden, the lamp works out its colour when asked for it.
  auto picture = [&lamp] {
    lamp->GetAnzeigeFarbe();
    return lamp->Painter->LitPicture().cacheKey();
  };
  lamp->SetIstSpannung(3.0L);
  const qint64 key = picture();
  lamp->SetIstSpannung(-3.0L);
  // -3 V has the same magnitude as 3 V, so the lit picture is not rebuilt and its cache key stays
  // the same; 3.5 V must produce a new picture.
  EXPECT_EQ(picture(), key);
  lamp->SetIstSpannung(3.5L);
  EXPECT_NE(picture(), key);
}

TEST(Lamp, DegenerateNominalVoltagesGiveDefinedColours) {
  // Each nominal write applies the nominal value itself as the new voltage.
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const struct {
    Extended nominal;
    Rgb shown;
  } cases[] = {
      {0.0L, {60, 30, 0}},    // 0 / 0 is not a number: the 30 % floor
      {-5.0L, {145, 45, 0}},  // limit -10 is not >= 0: 0 V, above the nominal: d = -55
      {inf, {60, 30, 0}},     // inf / inf: the 30 % floor
      {nan, {0, 0, 0}},       // every channel not a number: 0
  };
  for (const auto& c : cases) {
    auto lamp = NewInstrument<TPLampe>("TPLampe");
    lamp->LampenFarbe = RGB(200, 100, 0);
    lamp->SetIstSpannung(3.0L);
    // 3 V against the default nominal of 5 V is 60 %: 200 x 0.6 = 120 and 100 x 0.6 = 60.
    ASSERT_EQ(LampColour(*lamp), Rgb({120, 60, 0}));
    lamp->SetNennSpannung(c.nominal);
    EXPECT_EQ(LampColour(*lamp), c.shown) << double(c.nominal);
  }
}

// Round-trips a lamp with a non-default painter setup and a nominal of 12 V; the copy must keep
// the painter settings and show the full LampenFarbe.
TEST(LampRecord, RoundTripAndOldVersionWithoutNominal) {
  auto a = NewInstrument<TPLampe>("TPLampe");
  a->SetBounds(0, 0, 48, 40);
  a->LampenFarbe = 0x00FF00;
  a->Painter->SetLedClass(ialcRound);
  a->Painter->SetAngle(900);
  a->Painter->SetOuterBorderDepth(3);
  a->Painter->SetOuterBorderStyle(iablsUp);
  a->SetNennSpannung(12.0L);
  auto b = NewInstrument<TPLampe>("TPLampe");
  RoundTrip(*a, *b);
  EXPECT_EQ(b->size(), QSize(48, 40));
  EXPECT_EQ(b->Painter->LedClass(), ialcRound);
  EXPECT_EQ(b->Painter->Angle(), 900);
  EXPECT_EQ(b->Painter->OuterBorderStyle(), iablsUp);
  EXPECT_EQ(b->NennSpannung, 12.0L);
  EXPECT_EQ(LampColour(*b), Of(0x00FF00)) << "full colour at the nominal voltage";
  EXPECT_EQ(b->Painter->geometry(), QRect(0, 0, 48, 40)) << "the painter fills the element";

  // Version 2: no nominal voltage; a shape code out of range is a damaged record.
  auto c = NewInstrument<TPLampe>("TPLampe");
  QByteArray v2 = BaseRecordV2() + Bytes({0x02, 0x20, 0x02, 0x20}) + Raw<int32_t>(0xFF) +
                  Raw<uint8_t>(2) + Bytes({0x02, 0x00, 0x02, 0x02}) + Raw<uint8_t>(1);
  ReadRecord(*c, v2, 2);
  // Shape code 2 reads as ialcRomb, and without a stored nominal the lamp keeps 5 V.
  EXPECT_EQ(c->Painter->LedClass(), ialcRomb);
  EXPECT_EQ(c->NennSpannung, 5.0L);
  v2[v2.size() - 6] = 9;  // the shape byte
  EXPECT_THROW(ReadRecord(*c, v2, 2), EReadError);
}

TEST(LampDialog, EnteredVoltageBecomesNominalAndActual) {
  // Language 0 takes a decimal comma, so the entry 9,5 reads as 9.5.
  Language = 0;
  auto lamp = NewInstrument<TPLampe>("TPLampe");
  lamp->LampenFarbe = RGB(100, 0, 0);
  lamp->SetIstSpannung(2.0L);
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    dynamic_cast<TEditProp*>(d->Props->Props.at(0).get())->Ed()->Edit->setText("9,5");
    dynamic_cast<TComboProp*>(d->Props->Props.at(3).get())->Ed()->Combo->setCurrentIndex(3);
    d->OKBtnClick();
  });
  EXPECT_EQ(lamp->EditProperties(), 1);
  EXPECT_TRUE(*shown);
  EXPECT_EQ(Default_Dlg->windowTitle(), "Plastiklampe");
  EXPECT_EQ(lamp->NennSpannung, 9.5L);
  EXPECT_EQ(lamp->IstSpannung, 9.5L);
  // Actual and nominal voltage are equal, so the full LampenFarbe is shown.
  EXPECT_EQ(LampColour(*lamp), Rgb({100, 0, 0}));
  EXPECT_EQ(lamp->Painter->Angle(), -900) << "270 degrees, kept in -1799..1800";
}

}  // namespace

}  // namespace test_leds
