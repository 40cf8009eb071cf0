/*
 * Exercises TIAgaloLED, a lamp control that renders a lit and an unlit picture of its body and
 * frame, masks itself to its outline and, while lit and glowing, adds a separate halo widget. Each
 * test builds a lamp after the fixture has made the shared application, changes properties through
 * setters, and reads back sizes, masks or pixels of LitPicture and UnlitPicture. The default lamp
 * is a red 22 x 12 body in a sunken 2-pixel bevel, 26 x 16 in all, and most expected numbers below
 * derive from those values.
 */
#include "panel/led_painter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <functional>

#include "platform/colors.h"
#include "tests/support/qt_app.h"
#include "tests/support/rgb.h"

namespace {

class LedPainter : public ::testing::Test {
 protected:
  // Widgets need the application object, so it must exist before any lamp is built.
  void SetUp() override { TestApp(); }
};

TEST_F(LedPainter, ControlIsAsLargeAsBodyGapAndBorders) {
  TIAgaloLED led;
  EXPECT_EQ(led.LedWidth(), 22);
  EXPECT_EQ(led.LedHeight(), 12);
  EXPECT_EQ(led.FrameThickness(), 2);  // the outer bevel, sunken, 2 wide
  // The frame is added on each side: 22 + 2 * 2 = 26 by 12 + 2 * 2 = 16, and both pictures share
  // the control's size.
  EXPECT_EQ(led.size(), QSize(26, 16));
  EXPECT_EQ(led.LitPicture().size(), QSize(26, 16));
  EXPECT_EQ(led.UnlitPicture().size(), QSize(26, 16));

  // The lamp of the switch dialog: gap 1, raised outer bevel, 89 x 55 body in 95 x 61.
  led.SetGap(1);
  led.SetGapColor(clBlack);
  led.SetOuterBorderStyle(iablsUp);
  led.SetLedOn(true);
  led.SetLedWidth(89);
  led.SetLedHeight(55);
  // Gap 1 plus the 2-wide outer bevel adds 3 per side: 89 + 6 = 95 and 55 + 6 = 61.
  EXPECT_EQ(led.size(), QSize(95, 61));
  EXPECT_EQ(led.LitPicture().size(), QSize(95, 61));

  // An inner bevel counts only with a style; no outer style drops the outer depth.
  led.SetInnerBorderDepth(3);
  // The thickness includes the gap: outer 2 plus gap 1 gives 3, and inner depth 3 is not counted
  // while the inner style is none.
  EXPECT_EQ(led.FrameThickness(), 3);
  led.SetInnerBorderStyle(iablsDown);
  led.SetOuterBorderStyle(iablsNone);
  // Now gap 1 plus inner 3 gives 4, so the control grows to 89 + 8 by 55 + 8.
  EXPECT_EQ(led.FrameThickness(), 4);
  EXPECT_EQ(led.size(), QSize(97, 63));
}

TEST_F(LedPainter, OutOfRangeWritesAreIgnored) {
  using Set = std::function<void(TIAgaloLED&)>;
  using Get = std::function<int(const TIAgaloLED&)>;
  struct Case {
    const char* what;
    Set set;
    Get get;
    int expected;
  };
  const Get depth = [](const TIAgaloLED& l) { return l.LedPlasticDepth(); };
  const Get size = [](const TIAgaloLED& l) { return l.GaloSize(); };
  const Get intensity = [](const TIAgaloLED& l) { return l.GaloIntensity(); };
  // Angles are tenths of a degree and are wrapped rather than rejected into the range above -1800
  // up to 1800: 1900 - 3600 = -1700, -1800 + 3600 = 1800, and 7650 - 2 * 3600 = 450.
  const Get angle = [](const TIAgaloLED& l) { return l.Angle(); };
  const Case cases[] = {
      {"depth 0", [](TIAgaloLED& l) { l.SetLedPlasticDepth(0); }, depth, 5},
      {"depth 11", [](TIAgaloLED& l) { l.SetLedPlasticDepth(11); }, depth, 5},
      {"depth 10", [](TIAgaloLED& l) { l.SetLedPlasticDepth(10); }, depth, 10},
      {"glow 50", [](TIAgaloLED& l) { l.SetGaloSize(50); }, size, 10},
      {"glow -1", [](TIAgaloLED& l) { l.SetGaloSize(-1); }, size, 10},
      {"glow 49", [](TIAgaloLED& l) { l.SetGaloSize(49); }, size, 49},
      {"intensity 0", [](TIAgaloLED& l) { l.SetGaloIntensity(0); }, intensity, 5},
      {"intensity 11", [](TIAgaloLED& l) { l.SetGaloIntensity(11); }, intensity, 5},
      {"width -1", [](TIAgaloLED& l) { l.SetLedWidth(-1); },
       [](const TIAgaloLED& l) { return l.LedWidth(); }, 22},
      {"gap -1", [](TIAgaloLED& l) { l.SetGap(-1); },
       [](const TIAgaloLED& l) { return l.Gap(); }, 0},
      {"outer depth -3", [](TIAgaloLED& l) { l.SetOuterBorderDepth(-3); },
       [](const TIAgaloLED& l) { return l.OuterBorderDepth(); }, 2},
      {"angle 1900", [](TIAgaloLED& l) { l.SetAngle(1900); }, angle, -1700},
      {"angle -1800", [](TIAgaloLED& l) { l.SetAngle(-1800); }, angle, 1800},
      {"angle 1800", [](TIAgaloLED& l) { l.SetAngle(1800); }, angle, 1800},
      {"angle -1799", [](TIAgaloLED& l) { l.SetAngle(-1799); }, angle, -1799},
      {"angle 7650", [](TIAgaloLED& l) { l.SetAngle(7650); }, angle, 450},
  };
  for (const Case& c : cases) {
    // A fresh lamp per case, so a rejected write leaves the default visible: depth 5, glow size
    // 10, intensity 5, width 22, gap 0, outer depth 2.
    TIAgaloLED led;
    c.set(led);
    EXPECT_EQ(c.get(led), c.expected) << c.what;
  }
}

TEST_F(LedPainter, RotationTurnsTheOutlineCounterClockwise) {
  TIAgaloLED led;
  led.SetAngle(450);
  EXPECT_EQ(led.size(), QSize(30, 30));  // round(0.7071 * 26 + 0.7071 * 16)
  const QRegion mask = led.mask();
  // The centre of the 30 x 30 box is inside; turned 45 degrees counter-clockwise the long body
  // runs from lower left to upper right, so (22, 8) is in while (22, 22) and both far corners are
  // out.
  EXPECT_TRUE(mask.contains(QPoint(15, 15)));
  EXPECT_TRUE(mask.contains(QPoint(22, 8)));    // the long side rises to the right
  EXPECT_FALSE(mask.contains(QPoint(22, 22)));
  EXPECT_FALSE(mask.contains(QPoint(1, 1)));
  EXPECT_FALSE(mask.contains(QPoint(28, 28)));
  // At 90 degrees the sides swap to 16 x 26 and the rectangle fills the box, so even the corner
  // pixel is in the mask.
  led.SetAngle(900);
  EXPECT_EQ(led.size(), QSize(16, 26));
  EXPECT_TRUE(led.mask().contains(QPoint(0, 0)));
}

TEST_F(LedPainter, ShapesMaskTheControl) {
  struct Case {
    TIALedClass shape;
    QPoint point;
    bool inside;
  };
  const Case cases[] = {
      {ialcRect, {0, 0}, true},          {ialcRect, {25, 15}, true},
      {ialcRound, {13, 8}, true},        {ialcRound, {1, 8}, true},
      {ialcRound, {2, 1}, false},        {ialcRomb, {6, 8}, true},
      {ialcRomb, {3, 3}, false},         {ialcHalfCircle, {1, 1}, true},
      {ialcHalfCircle, {24, 8}, true},   {ialcHalfCircle, {24, 1}, false},
      {ialcTriangle, {13, 2}, true},     {ialcTriangle, {2, 15}, true},
      {ialcTriangle, {1, 1}, false},     {ialcTrapezium, {13, 1}, true},
      {ialcTrapezium, {1, 1}, false},    {ialcTrapezium, {24, 1}, false},
  };
  for (const Case& c : cases) {
    TIAgaloLED led;
    led.SetLedClass(c.shape);
    // The shape never changes the 26 x 16 size, only the mask: the round and rhombus shapes cut
    // the corners, the half circle keeps its left corners but rounds the right side, the triangle
    // points up, and the trapezium is narrower at the top.
    EXPECT_EQ(led.size(), QSize(26, 16)) << int(c.shape);
    EXPECT_EQ(led.mask().contains(c.point), c.inside)
        << int(c.shape) << " at " << c.point.x() << ',' << c.point.y();
  }
}

TEST_F(LedPainter, SizeFromOutsideIsTakenOnlyAtRightAngles) {
  QWidget parent;
  TIAgaloLED& led = *new TIAgaloLED(&parent);
  parent.show();
  led.SetAngle(300);
  const QSize turned = led.size();
  // At 30 degrees neither SetWidth nor a resize takes effect; the body stays 22 wide and the
  // turned size is restored.
  led.SetWidth(60);
  EXPECT_EQ(led.LedWidth(), 22);
  EXPECT_EQ(led.size(), turned);
  led.resize(80, 80);  // a layout's size is forced back
  EXPECT_EQ(led.size(), turned);

  led.SetAngle(0);
  led.SetWidth(60);
  // At 0 degrees a given width becomes the body width less the frame on both sides: 60 - 2 * 2 =
  // 56, and a resize to 50 x 30 gives a 46 x 26 body.
  EXPECT_EQ(led.LedWidth(), 56);
  EXPECT_EQ(led.size(), QSize(60, 16));
  led.resize(50, 30);
  EXPECT_EQ(led.LedWidth(), 46);
  EXPECT_EQ(led.LedHeight(), 26);
  EXPECT_EQ(led.LitPicture().size(), QSize(50, 30));

  led.SetAngle(900);  // the sides change places
  EXPECT_EQ(led.size(), QSize(30, 50));
  led.SetHeight(40);
  // At 90 degrees the control's height carries the body width, so 40 - 4 = 36, while the body
  // height of 26 still comes from the 30-pixel control width.
  EXPECT_EQ(led.LedWidth(), 36);
  EXPECT_EQ(led.LedHeight(), 26);
  EXPECT_EQ(led.size(), QSize(30, 40));

  led.SetAngle(0);
  led.SetWidth(3);  // narrower than the frame: no body
  // Width 3 less 4 pixels of frame leaves a body of 0, and the control keeps a width of 4, just
  // the frame.
  EXPECT_EQ(led.LedWidth(), 0);
  EXPECT_EQ(led.size(), QSize(4, 30));
}

TEST_F(LedPainter, EdgesFrom135To315DegreesAreShaded) {
  struct Case {
    int phi;
    bool shaded;
  };
  for (Case c : {Case{0, false}, Case{450, false}, Case{900, false}, Case{1340, false},
                 Case{1360, true}, Case{1800, true}, Case{-900, true}, Case{2700, true},
                 Case{3140, true}, Case{3160, false}, Case{3600, false}}) {
    // Of the tested angles, those from 1360 to 3140 are shaded and 1340 and 3160 are not; -900
    // behaves like 2700.
    EXPECT_EQ(TIAgaloLED::EdgeIsShaded(c.phi), c.shaded) << c.phi;
  }
}

TEST_F(LedPainter, BevelColoursChangeBy32AndFollowTheTurnedOutline) {
  // Each channel moves by 32 and clamps: 250 + 32 stops at 255, and 10 - 32 stops at 0.
  EXPECT_EQ(LighterColor(RGB(250, 10, 128)), RGB(255, 42, 160));
  EXPECT_EQ(DarkerColor(RGB(250, 10, 128)), RGB(218, 0, 96));
  EXPECT_EQ(LighterColor(clBtnFace), LighterColor(ColorToRGB(clBtnFace)));

  // The border colour 0x808080 plus or minus 32 gives these two shades.
  const Rgb light{0xA0, 0xA0, 0xA0}, dark{0x60, 0x60, 0x60};
  struct Case {
    TIABorderLedStyle style;
    int angle;
  };
  for (Case c : {Case{iablsUp, 0}, Case{iablsUp, 900}, Case{iablsUp, 1800},
                 Case{iablsUp, -900}, Case{iablsDown, 0}, Case{iablsDown, 1800}}) {
    SCOPED_TRACE(testing::Message() << int(c.style) << " at " << c.angle);
    TIAgaloLED led;
    led.SetBorderColor(0x808080);
    led.SetOuterBorderStyle(c.style);
    led.SetAngle(c.angle);
    const int w = led.width(), h = led.height();
    const bool up = c.style == iablsUp;
    for (const QImage& picture : {led.LitPicture(), led.UnlitPicture()}) {
      // At every tested angle a raised bevel is light at the top and left of the picture and dark
      // at the bottom and right, and a sunken one the reverse, so the shading follows the turned
      // outline.
      EXPECT_EQ(At(picture, w / 2, 0), up ? light : dark) << "top";
      EXPECT_EQ(At(picture, 0, h / 2), up ? light : dark) << "left";
      EXPECT_EQ(At(picture, w / 2, h - 1), up ? dark : light) << "bottom";
      EXPECT_EQ(At(picture, w - 1, h / 2), up ? dark : light) << "right";
    }
  }
}

TEST_F(LedPainter, PlasticIsShadedFromTheCentreWithGrain) {
  TIAgaloLED led;  // red, depth 5, 26 x 16 with a 2-pixel frame
  EXPECT_EQ(At(led.LitPicture(), 13, 8), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(led.UnlitPicture(), 13, 8), (Rgb{127, 0, 0}));
  // 255 - distance * 90 / 14, then 15 minus a grain of 0..14 added.
  for (int i = 0; i < 5; ++i) {
    led.SetLedPlasticColor(i % 2 ? clRed : RGB(255, 0, 1));  // renders anew each time
    // The side pixel is 7 from the centre: 255 - 7 * 90 / 14 = 210, and adding 15 less a grain of
    // 0..14 gives 211..225; the top pixel is 5 away, 255 - 32 = 223, so 224..238.
    const Rgb side = At(led.LitPicture(), 6, 8);
    const Rgb top = At(led.LitPicture(), 13, 3);
    EXPECT_GE(side.R, 211);
    EXPECT_LE(side.R, 225);
    EXPECT_GE(top.R, 224);
    EXPECT_LE(top.R, 238);
    EXPECT_EQ(side.G, 0);
  }

  // Depth 1: less offset in the denominator and a grain of 0..2.
  led.SetLedPlasticColor(clRed);
  led.SetLedPlasticDepth(1);
  const int side = At(led.LitPicture(), 6, 8).R;
  EXPECT_GE(side, 230);
  EXPECT_LE(side, 232);

  // Each channel on its own; unlit takes half of each byte first.
  led.SetLedPlasticColor(RGB(200, 101, 51));
  // The centre keeps each channel, and unlit halves every byte by integer division: 101 / 2 = 50
  // and 51 / 2 = 25.
  EXPECT_EQ(At(led.LitPicture(), 13, 8), (Rgb{200, 101, 51}));
  EXPECT_EQ(At(led.UnlitPicture(), 13, 8), (Rgb{100, 50, 25}));
  // A system colour is resolved before its channels are used.
  led.SetLedPlasticColor(clBtnFace);
  EXPECT_EQ(At(led.LitPicture(), 13, 8), Of(clBtnFace));
}

TEST_F(LedPainter, UnlitRedNeverExceedsHalf) {
  TIAgaloLED led;
  led.SetOuterBorderStyle(iablsNone);  // all body
  led.SetLedWidth(40);
  led.SetLedHeight(30);
  const QImage& unlit = led.UnlitPicture();
  int brightest = 0;
  for (int y = 0; y < unlit.height(); ++y)
    for (int x = 0; x < unlit.width(); ++x) {
      const Rgb p = At(unlit, x, y);
      brightest = std::max(brightest, p.R);
      EXPECT_EQ(p.G + p.B, 0);
    }
  // With red plastic the brightest unlit pixel of the whole body is 255 / 2 = 127, so shading and
  // grain do not lift the unlit picture above half.
  EXPECT_EQ(brightest, 127);
}

TEST_F(LedPainter, PlasticSubstanceTilesOrStretches) {
  QImage one(1, 1, QImage::Format_RGB32);
  one.setPixel(0, 0, qRgb(100, 150, 200));
  TIAgaloLED led;
  led.SetLedPlasticSubstance(one);
  EXPECT_EQ(At(led.LitPicture(), 13, 8), (Rgb{100, 150, 200}));
  // Over a picture the shading runs steeper: 255 - 7 * 127 / 14 = 191.5, to even 192.
  const int red = At(led.LitPicture(), 6, 8).R;
  EXPECT_GE(red, 193 * 100 / 255);
  EXPECT_LE(red, 207 * 100 / 255);

  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixel(0, 0, qRgb(255, 0, 0));
  two.setPixel(1, 0, qRgb(0, 0, 255));
  led.SetLedPlasticSubstance(two);
  Rgb p = At(led.LitPicture(), 11, 8);  // odd column: the second pixel
  EXPECT_EQ(p.R, 0);
  EXPECT_GT(p.B, 200);
  led.SetLedPlasticSubsMode(iasmStretch);
  p = At(led.LitPicture(), 11, 8);  // left half: the first pixel
  EXPECT_GT(p.R, 200);
  EXPECT_EQ(p.B, 0);
  EXPECT_EQ(At(led.LitPicture(), 20, 8).R, 0);

  // An empty picture brings back the plain plastic colour.
  led.SetLedPlasticSubstance(QImage());
  EXPECT_EQ(At(led.LitPicture(), 13, 8), (Rgb{255, 0, 0}));
}

TEST_F(LedPainter, GapRingAndBothBevels) {
  TIAgaloLED led;
  led.SetGap(2);
  led.SetGapColor(RGB(10, 20, 30));
  led.SetOuterBorderStyle(iablsUp);
  led.SetInnerBorderStyle(iablsDown);
  led.SetInnerBorderDepth(1);
  // Each side takes outer 2 + gap 2 + inner 1 = 5 pixels, 22 + 10 by 12 + 10: rows 0 and 1 are the
  // outer bevel, row 2 the inner bevel, rows 3 and 4 the gap, and the red body starts at row 5.
  ASSERT_EQ(led.size(), QSize(32, 22));
  const QImage& p = led.LitPicture();
  EXPECT_EQ(At(p, 16, 0), (Rgb{0xA0, 0xA0, 0xA0}));  // outer, raised: top light
  EXPECT_EQ(At(p, 16, 2), (Rgb{0x60, 0x60, 0x60}));  // inner, sunken: top dark
  EXPECT_EQ(At(p, 16, 19), (Rgb{0xA0, 0xA0, 0xA0}));
  EXPECT_EQ(At(p, 16, 21), (Rgb{0x60, 0x60, 0x60}));
  EXPECT_EQ(At(p, 16, 3), (Rgb{10, 20, 30}));
  EXPECT_EQ(At(p, 16, 4), (Rgb{10, 20, 30}));
  EXPECT_EQ(At(p, 3, 11), (Rgb{10, 20, 30}));
  EXPECT_EQ(At(p, 16, 11), (Rgb{255, 0, 0}));

  // A border picture covers the gap as it is and the bevels lightened or darkened by 64.
  QImage s(2, 2, QImage::Format_RGB32);
  s.setPixel(0, 0, qRgb(250, 10, 100));
  s.setPixel(1, 0, qRgb(1, 2, 3));
  s.setPixel(0, 1, qRgb(4, 5, 6));
  s.setPixel(1, 1, qRgb(40, 50, 60));
  led.SetBorderSubstance(s);
  const QImage& q = led.LitPicture();
  // Column 16 with rows 0, 2 and 4 maps to the picture's (0, 0) pixel and (17, 3) to its (1, 1):
  // raised outer top 250 + 64 clamps to 255, 74, 164; sunken inner top gives 186, 0, 36; the gap
  // keeps 250, 10, 100.
  EXPECT_EQ(At(q, 16, 0), (Rgb{255, 74, 164}));
  EXPECT_EQ(At(q, 16, 2), (Rgb{186, 0, 36}));
  EXPECT_EQ(At(q, 16, 4), (Rgb{250, 10, 100}));
  EXPECT_EQ(At(q, 17, 3), (Rgb{40, 50, 60}));
  led.SetBorderSubstance(QImage());
  EXPECT_EQ(At(led.LitPicture(), 16, 4), (Rgb{10, 20, 30}));
}

TEST_F(LedPainter, ShowsThePictureOfItsStateAndTheFocusMark) {
  QWidget parent;  // takes no focus yet
  parent.resize(100, 100);
  auto* led = new TIAgaloLED(&parent);
  led->SetLedPlasticColor(clLime);
  led->move(10, 10);
  parent.show();
  QApplication::processEvents();
  // The shown lamp paints exactly the picture of its current state, unlit first and lit after
  // SetLedOn.
  EXPECT_EQ(led->grab().toImage().convertToFormat(QImage::Format_RGB32),
            led->UnlitPicture());
  led->SetLedOn(true);
  EXPECT_EQ(led->grab().toImage().convertToFormat(QImage::Format_RGB32), led->LitPicture());

  parent.setFocusPolicy(Qt::StrongFocus);
  parent.activateWindow();
  QApplication::setActiveWindow(&parent);
  parent.setFocus();
  ASSERT_TRUE(parent.hasFocus());
  // With the parent focused, the grab shows a red mark at (3, 3) on the frame while the lime body
  // at the centre is unchanged.
  EXPECT_EQ(At(led->grab().toImage(), 3, 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(led->grab().toImage(), 13, 8), (Rgb{0, 255, 0}));
}

TEST_F(LedPainter, GlowAddsARadialHaloWhileLit) {
  QWidget parent;
  parent.resize(200, 200);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(128, 128, 128));
  parent.setPalette(pal);
  auto* led = new TIAgaloLED(&parent);  // red, 26 x 16
  led->move(80, 90);
  led->SetGaloON(true);
  parent.show();
  QApplication::processEvents();
  auto pixel = [&parent](int x, int y) { return At(parent.grab().toImage(), x, y); };
  EXPECT_EQ(led->Halo(), nullptr);  // dark: no halo
  EXPECT_EQ(pixel(77, 98), (Rgb{128, 128, 128}));

  led->SetLedOn(true);
  ASSERT_NE(led->Halo(), nullptr);
  // The halo reaches the glow size 10 past the lamp on every side: (80 - 10, 90 - 10), 26 + 20 by
  // 16 + 20.
  EXPECT_EQ(led->Halo()->geometry(), QRect(70, 80, 46, 36));
  // Column 7 of 46 on the middle row: round((255 - 255 * 0.6957) * 5 / 10) = 39 of red.
  EXPECT_EQ(pixel(77, 98), (Rgb{167, 128, 128}));
  EXPECT_EQ(pixel(71, 81), (Rgb{128, 128, 128}));  // outside the ellipse
  led->SetGaloIntensity(10);
  // Intensity 10 doubles the share: round((255 - 255 * 0.6957) * 10 / 10) = 78, and 128 + 78 =
  // 206.
  EXPECT_EQ(pixel(77, 98), (Rgb{206, 128, 128}));

  led->move(20, 20);  // the old halo goes, a new one comes with the lamp
  EXPECT_EQ(pixel(77, 98), (Rgb{128, 128, 128}));
  EXPECT_EQ(led->Halo()->geometry(), QRect(10, 10, 46, 36));
  led->SetLedOn(false);
  // Turning the lamp dark, like switching the glow off below, removes the halo widget altogether.
  EXPECT_EQ(led->Halo(), nullptr);
  EXPECT_EQ(pixel(17, 28), (Rgb{128, 128, 128}));
  led->SetLedOn(true);
  led->SetGaloON(false);
  EXPECT_EQ(led->Halo(), nullptr);
}

}  // namespace
