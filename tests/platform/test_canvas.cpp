#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include "tests/support/qt_app.h"

namespace {

QImage WhiteImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TColor At(const QImage& image, int x, int y) { return ToTColor(image.pixelColor(x, y)); }

bool Ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Bounding box of the dark pixels, Right and Bottom exclusive; empty when there are none.
TRect InkBox(const QImage& image) {
  TRect box{image.width(), image.height(), 0, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Ink(image, x, y)) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

// The mapping of the circuit sheet: 254 logical units to round(zoom x 16) pixels.
// Text written without a background in a font of the family name and pixel height, turned by
// orientation (tenths of a degree), at (x, y) of a white image: the box its ink covers, the
// cell height and width the canvas gives the text, and where it left the pen.
struct TWrittenText {
  TRect Ink;
  int Cell, Width;
  TPoint PenPos;
};

TWrittenText WriteText(int w, int h, const char* font, int height, int orientation, int x, int y,
                       const char* text) {
  QImage image = WhiteImage(w, h);
  TWrittenText written;
  {
    TCanvas c(&image);
    c.Font.Name = font;
    c.Font.Height = -height;
    c.Font.Orientation = orientation;
    c.Brush.Style = bsClear;
    c.TextOut(x, y, text);
    written.Cell = c.TextHeight(text);
    written.Width = c.TextWidth(text);
    written.PenPos = c.PenPos();
  }
  written.Ink = InkBox(image);
  return written;
}

void SheetMapping(TCanvas& c, int zoomPixels) {
  c.SetWindowExt(254, 254);
  c.SetViewportExt(zoomPixels, zoomPixels);
}

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(Canvas, ShapesLeaveOutRightAndBottomEdge) {
  QImage image = WhiteImage(30, 30);
  {
    TCanvas c(&image);
    c.Brush.Color = clRed;
    c.Rectangle(2, 3, 10, 8);
    c.Brush.Color = clBlue;
    c.FillRect(TRect{12, 12, 15, 15});
    c.Brush.Color = clLime;
    c.Ellipse(16, 0, 26, 10);
    c.MoveTo(1, 20);
    c.LineTo(6, 20);
    c.Polyline({TPoint{9, 28}, TPoint{9, 22}, TPoint{4, 22}});  // end points of both directions
  }
  struct Case { int x, y; TColor expected; };
  for (Case k : {Case{2, 3, clBlack}, Case{9, 7, clBlack}, Case{9, 3, clBlack}, Case{5, 5, clRed},
                 Case{10, 5, clWhite}, Case{5, 8, clWhite}, Case{1, 5, clWhite},
                 Case{12, 12, clBlue}, Case{14, 14, clBlue}, Case{15, 14, clWhite},
                 Case{14, 15, clWhite}, Case{21, 5, clLime}, Case{26, 5, clWhite},
                 Case{21, 10, clWhite}, Case{1, 20, clBlack}, Case{5, 20, clBlack},
                 Case{6, 20, clWhite}, Case{9, 28, clBlack}, Case{9, 22, clBlack},
                 Case{5, 22, clBlack}, Case{4, 22, clWhite}})
    EXPECT_EQ(At(image, k.x, k.y), k.expected) << k.x << "," << k.y;
  // The ellipse touches its box on every side but the excluded ones.
  EXPECT_TRUE(Ink(image, 21, 0));
  EXPECT_TRUE(Ink(image, 16, 5));
  EXPECT_TRUE(Ink(image, 25, 5));
  EXPECT_TRUE(Ink(image, 21, 9));
}

TEST_F(Canvas, MapsLogicalToDeviceUnits) {
  QImage image = WhiteImage(10, 10);
  TCanvas c(&image);
  SheetMapping(c, 80);  // zoom 5
  struct Case { TPoint logical, device; };
  for (Case k : {Case{{0, 0}, {0, 0}}, Case{{254, 508}, {80, 160}}, Case{{20000, 20}, {6299, 6}},
                 Case{{-254, -127}, {-80, -40}}})
    EXPECT_EQ(c.LPtoDP(k.logical), k.device) << k.logical.X << "," << k.logical.Y;
  EXPECT_EQ(c.DPtoLP(TPoint{80, 160}), (TPoint{254, 508}));

  c.SetWindowOrg(100, 200);
  c.SetViewportOrg(-10, 5);
  EXPECT_EQ(c.LPtoDP(TPoint{354, 200}), (TPoint{70, 5}));
  EXPECT_EQ(c.DPtoLP(TPoint{70, 5}), (TPoint{354, 200}));
  EXPECT_EQ(c.LPtoDP(TRect{100, 200, 354, 454}), (TRect{-10, 5, 70, 85}));
  EXPECT_EQ(c.DPtoLP(TRect{-10, 5, 70, 85}), (TRect{100, 200, 354, 454}));

  c.ResetMapping();
  EXPECT_EQ(c.LPtoDP(TPoint{7, -3}), (TPoint{7, -3}));
  c.SetWindowExt(0, 5);  // refused: it would make the mapping singular
  EXPECT_EQ(c.LPtoDP(TPoint{7, -3}), (TPoint{7, -3}));
}

TEST_F(Canvas, DrawsThroughTheZoomMapping) {
  QImage image = WhiteImage(120, 120);
  {
    TCanvas c(&image);
    SheetMapping(c, 320);  // zoom 20: 254 units are 320 pixels
    c.Brush.Color = clRed;
    c.FillRect(TRect{0, 0, 40, 40});  // 50.4 pixels, rounded to 50
    c.Pen.Width = 3;                  // 3.78 pixels, rounded to 4
    c.MoveTo(0, 60);
    c.LineTo(80, 60);
  }
  EXPECT_EQ(At(image, 49, 49), clRed);
  EXPECT_EQ(At(image, 50, 10), clWhite);
  EXPECT_EQ(At(image, 10, 50), clWhite);
  int thickness = 0;
  for (int y = 60; y < 90; ++y) thickness += Ink(image, 40, y);
  EXPECT_EQ(thickness, 4);
}

TEST_F(Canvas, PenAndBrushStyles) {
  QImage image = WhiteImage(60, 40);
  {
    TCanvas c(&image);
    c.Brush.Style = bsClear;
    c.Brush.Color = clRed;
    c.Rectangle(0, 0, 10, 10);  // frame only
    c.Pen.Style = psClear;
    c.Brush.Style = bsSolid;
    c.Rectangle(12, 0, 22, 10);  // fill only
    c.Pen.Style = psDot;
    c.MoveTo(0, 20);
    c.LineTo(50, 20);
    c.Pen.Width = 3;  // broken styles are for thin pens only
    c.MoveTo(0, 30);
    c.LineTo(50, 30);
  }
  EXPECT_EQ(At(image, 5, 5), clWhite);
  EXPECT_EQ(At(image, 0, 0), clBlack);
  EXPECT_EQ(At(image, 12, 0), clRed);
  EXPECT_EQ(At(image, 17, 5), clRed);
  int dotted = 0, wide = 0;
  for (int x = 0; x < 48; ++x) {
    dotted += Ink(image, x, 20);
    wide += Ink(image, x, 30);
  }
  EXPECT_GT(dotted, 10);
  EXPECT_LT(dotted, 38);
  EXPECT_EQ(wide, 48);
}

TEST_F(Canvas, PolygonGradientAndImages) {
  QImage image = WhiteImage(120, 40);
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  {
    TCanvas c(&image);
    c.Brush.Color = clLime;
    c.Polygon({TPoint{0, 0}, TPoint{20, 0}, TPoint{0, 20}});
    c.GradientFill(TRect{30, 0, 130, 10}, RGB(0, 0, 0), RGB(200, 100, 0), true);
    c.GradientFill(TRect{30, 20, 40, 40}, clWhite, clBlack, false);
    c.SetViewportExt(2, 2);  // pictures follow the mapping too
    c.Draw(20, 10, picture);
  }
  EXPECT_EQ(At(image, 5, 5), clLime);
  EXPECT_EQ(At(image, 0, 0), clBlack);
  EXPECT_EQ(At(image, 10, 0), clBlack);
  EXPECT_EQ(At(image, 0, 10), clBlack);
  EXPECT_EQ(At(image, 18, 18), clWhite);
  EXPECT_LE(GetRValue(At(image, 30, 5)), 3);
  EXPECT_GE(GetRValue(At(image, 119, 5)), 170);
  EXPECT_NEAR(GetRValue(At(image, 80, 5)), 100, 6);
  EXPECT_NEAR(GetRValue(At(image, 80, 5)), 2 * GetGValue(At(image, 80, 5)), 2);
  EXPECT_GT(GetRValue(At(image, 35, 21)), GetRValue(At(image, 35, 38)));
  EXPECT_EQ(At(image, 40, 20), clBlue);
  EXPECT_EQ(At(image, 47, 23), clBlue);
  EXPECT_EQ(At(image, 48, 23), clWhite);
  EXPECT_EQ(At(image, 47, 24), clWhite);
}

TEST_F(Canvas, FontHeightFollowsTheWindowsRule) {
  QImage image = WhiteImage(10, 10);
  TCanvas c(&image);
  c.Font.Name = "ARIAL";
  c.Font.Height = 40;  // cell height
  int cell = c.TextHeight("Hg");
  EXPECT_NEAR(cell, 40, 1);
  int width40 = c.TextWidth("HHHH");
  c.Font.Height = -40;  // character height: the cell adds the internal leading
  EXPECT_GT(c.TextHeight("Hg"), 43);
  EXPECT_GT(c.TextWidth("HHHH"), width40);

  // Logical heights scale with the sheet mapping; measurements come back in logical units.
  SheetMapping(c, 80);
  c.Font.Height = 26;
  EXPECT_NEAR(c.TextHeight("A"), 26, 254 / 80 + 1);
  c.ResetMapping();
  int unmapped = c.TextWidth("Kalvoran");
  SheetMapping(c, 320);
  EXPECT_NEAR(c.TextWidth("Kalvoran"), unmapped, unmapped / 10 + 1);

  c.Font.SetSize(8);
  EXPECT_EQ(c.Font.Height, -11);
  EXPECT_EQ(c.Font.Size(), 8);
}

TEST_F(Canvas, TextIsPlacedByTheTopLeftOfItsCell) {
  const auto [ink, cell, width, pen] = WriteText(200, 100, "Arial", 40, 0, 30, 20, "HH");
  EXPECT_EQ(pen, (TPoint{30 + width, 20}));
  // "H" fills the cell from the cap height down to the baseline, near the left edge.
  EXPECT_GE(ink.Left, 30);
  EXPECT_LE(ink.Left, 30 + 6);
  EXPECT_LE(ink.Right, 30 + width);
  EXPECT_GE(ink.Top, 20 + 4);
  EXPECT_LE(ink.Top, 20 + cell / 4);
  EXPECT_NEAR(ink.Bottom, 20 + 0.905 * 40, 2);  // the baseline lies at the ascent
}

TEST_F(Canvas, OpaqueTextFillsItsCellWithTheBrush) {
  QImage image = WhiteImage(100, 60);
  {
    TCanvas c(&image);
    c.Font.Height = -20;
    c.Brush.Color = clYellow;
    c.TextOut(10, 10, "H");
  }
  EXPECT_EQ(At(image, 10, 10), clYellow);
  EXPECT_EQ(At(image, 9, 10), clWhite);
  EXPECT_EQ(At(image, 10, 9), clWhite);
}

TEST_F(Canvas, RotatedTextRunsUpwardsFromItsOrigin) {
  const auto [ink, cell, width, pen] = WriteText(120, 220, "ARIAL", 30, 900, 40, 180, "HHHHH");
  ASSERT_GT(ink.Width(), 0);
  // Turned a quarter to the left about (40, 180): the text occupies x 40..40+cell above y 180.
  EXPECT_GE(ink.Left, 40 + 2);
  EXPECT_LE(ink.Right, 40 + cell);
  EXPECT_LE(ink.Bottom, 180);
  EXPECT_GE(ink.Bottom, 180 - 6);
  EXPECT_GE(ink.Top, 180 - width);
  EXPECT_GT(ink.Height(), 3 * ink.Width());
}

TEST_F(Canvas, FontNamesMapToInstalledMetricTwins) {
  struct Case { const char* name; const char* family; };
  for (Case k : {Case{"ARIAL", "Liberation Sans"}, Case{"Times New Roman", "Liberation Serif"},
                 Case{"courier new", "Liberation Mono"},
                 Case{"MS Sans Serif", "Liberation Sans"}}) {
    EXPECT_EQ(MapFontName(k.name), k.family);
    TFont font;
    font.Name = k.name;
    font.Style = fsBold | fsItalic;
    QFont q = ToQFont(font);
    EXPECT_EQ(QFontInfo(q).family(), k.family) << k.name;
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
  }
  EXPECT_EQ(MapFontName("Wingdings"), "Wingdings");
}

class PaintedWidget : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    TCanvas c(this);
    c.SetClipRect(c.DPtoLP(TRect{event->rect().left(), event->rect().top(),
                                 event->rect().right() + 1, event->rect().bottom() + 1}));
    Clip = c.ClipRect();
    c.Brush.Color = clNavy;
    c.FillRect(TRect{0, 0, 5, 5});
  }

 public:
  TRect Clip;
};

TEST_F(Canvas, PaintsIntoAWidget) {
  PaintedWidget widget;
  widget.resize(20, 10);
  QImage image = widget.grab().toImage();
  EXPECT_EQ(At(image, 4, 4), clNavy);
  EXPECT_NE(At(image, 5, 4), clNavy);
  EXPECT_EQ(widget.Clip, (TRect{0, 0, 20, 10}));
}

}  // namespace
