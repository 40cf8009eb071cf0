#include "core/body_drawing.h"

#include <QImage>
#include <cstdlib>
#include <functional>

#include "core/class_registry.h"
#include "core/globals.h"
#include "platform/canvas.h"
#include "platform/colors.h"
#include "tests/support/qt_app_environment.h"  // text needs the font database

#include <gtest/gtest.h>

namespace {

class TDrawTest : public TGrundBT {
 public:
  void Create() override {
    TGrundBT::Create();
    Prefix = QStringLiteral("RS");
    SetNumber(3);
    SetInputCount(2);   // E0 at y 340, E1 at y 380
    SetOutputCount(1);  // A0 at y 360; body 300..400 x 300..420
  }
  QString GetTypeCaption() override { return QStringLiteral("Prüfling"); }
};

// Stands for the macro pin component, whose input never shows high.
class TMacroPinLookalike : public TDrawTest {};

using TPixelTest = std::function<bool(QColor)>;

bool Near(QColor c, TColor expected, int tolerance = 40) {
  const QColor e = ToQColor(expected);
  return std::abs(c.red() - e.red()) <= tolerance && std::abs(c.green() - e.green()) <= tolerance &&
         std::abs(c.blue() - e.blue()) <= tolerance;
}

TPixelTest Is(TColor expected, int tolerance = 40) {
  return [=](QColor c) { return Near(c, expected, tolerance); };
}

// A dark, colourless pixel (grey or black text).
TPixelTest DarkGrey(int maxLevel) {
  return [=](QColor c) {
    return c.red() <= maxLevel && std::abs(c.red() - c.green()) < 24 &&
           std::abs(c.green() - c.blue()) < 24;
  };
}

TPixelTest Reddish() {
  return [](QColor c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
}

class BodyDrawing : public testing::Test {
 protected:
  void SetUp() override {
    SimRunning = false;
    UseGradients = true;
    Part = NewObject<TDrawTest>();
    Part->Inputs[0].Connected() = true;
    Part->Outputs[0].Connected() = true;
  }
  void TearDown() override {
    SimRunning = false;
    UseGradients = true;
  }

  QImage Render(TGrundBT& part) {
    QImage image(700, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    part.Paint(canvas);
    return image;
  }
  QImage Render() { return Render(*Part); }

  static QColor Px(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

  static int Count(const QImage& image, TRect area, const TPixelTest& test) {
    int n = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x) n += test(image.pixelColor(x, y));
    return n;
  }

  // Columns that hold a matching pixel: [first, last].
  static std::pair<int, int> Columns(const QImage& image, TRect area, const TPixelTest& test) {
    int first = area.Right, last = area.Left - 1;
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if (test(image.pixelColor(x, y))) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return {first, last};
  }

  std::unique_ptr<TDrawTest> Part;
};

const TRect DesignationArea{302, 388, 398, 418};
const TRect LeftNames{230, 300, 300, 338};    // name of E0 sits above its line
const TRect LeftNamesE1{230, 342, 300, 378};  // name of E1
const TRect RightNames{402, 320, 470, 358};   // name of A0

}  // namespace

TEST_F(BodyDrawing, PinLinesFrameBodyAndDesignation) {
  const QImage image = Render();
  // Pin lines at the laid-out positions: connected black, open silver.
  EXPECT_TRUE(Near(Px(image, 280, 340), clBlack));
  EXPECT_TRUE(Near(Px(image, 280, 380), clSilver, 12));
  EXPECT_TRUE(Near(Px(image, 420, 360), clBlack));
  EXPECT_TRUE(Near(Px(image, 255, 340), clWhite, 0));  // lines are 40 long
  // Grey frame on the body edges.
  EXPECT_TRUE(Near(Px(image, 300, 310), clGray, 12));
  EXPECT_TRUE(Near(Px(image, 350, 300), clGray, 12));
  // Horizontal gradient from $FAFAFA to $E0E0E0.
  const QColor left = Px(image, 305, 330), right = Px(image, 395, 330);
  EXPECT_TRUE(Near(left, 0xFAFAFA, 6));
  EXPECT_TRUE(Near(right, 0xE0E0E0, 6));
  EXPECT_GT(left.red(), right.red() + 15);
  // Names of connected pins in $000080 beside the body.
  EXPECT_GT(Count(image, LeftNames, Reddish()), 5);
  EXPECT_GT(Count(image, RightNames, Reddish()), 5);
  // Designation "RS3", grey, centred near the bottom of the body.
  EXPECT_GT(Count(image, DesignationArea, DarkGrey(0xB0)), 10);
  EXPECT_EQ(Count(image, DesignationArea, DarkGrey(0x60)), 0);
  const auto [first, last] = Columns(image, DesignationArea, DarkGrey(0xB0));
  EXPECT_LE(std::abs((first - 300) - (400 - last)), 8);
  // No inversion circle: the frame is intact where E1 meets the body.
  EXPECT_TRUE(Near(Px(image, 300, 380), clGray, 30));
}

TEST_F(BodyDrawing, SelectedComponentDrawsRedButOpenPinsStaySilver) {
  Part->SetSelected(true);
  const QImage image = Render();
  EXPECT_TRUE(Near(Px(image, 300, 310), clRed));
  EXPECT_TRUE(Near(Px(image, 280, 340), clRed));
  EXPECT_TRUE(Near(Px(image, 280, 380), clSilver, 12));
  EXPECT_GT(Count(image, LeftNamesE1, Reddish()), 5);  // the open pin's name is red
}

TEST_F(BodyDrawing, InvertedPinsGetARedCircleOnTheBodyEdge) {
  Part->Inputs[1].Inverted = true;
  Part->Outputs[0].Inverted = true;
  const QImage image = Render();
  // The white circle covers the frame at its centre; its ring is red.
  EXPECT_TRUE(Near(Px(image, 300, 380), clWhite, 10));
  EXPECT_GT(Count(image, TRect{287, 376, 294, 385}, Is(clRed)), 2);
  EXPECT_TRUE(Near(Px(image, 400, 360), clWhite, 10));
  EXPECT_GT(Count(image, TRect{407, 356, 414, 365}, Is(clRed)), 2);
  EXPECT_TRUE(Near(Px(image, 300, 340), clGray, 30));
}

TEST_F(BodyDrawing, StateMarkerColours) {
  TBauteilPin low;
  low.Value = 0;
  Part->Inputs[0].Source = &low;  // E0 driven low, E1 open
  Part->Outputs[0].Value = 5;
  Part->ShowState = true;
  struct TCase {
    bool running;
    TColor e0, e1, a0;
  };
  const std::vector<TCase> cases = {
      {false, clSilver, clSilver, clSilver},
      {true, clSilver, clLime, clLime},
  };
  for (const TCase& t : cases) {
    SimRunning = t.running;
    const QImage image = Render();
    EXPECT_TRUE(Near(Px(image, 297, 340), t.e0, 12)) << t.running;
    EXPECT_TRUE(Near(Px(image, 297, 380), t.e1, 12)) << t.running;
    EXPECT_TRUE(Near(Px(image, 396, 360), t.a0, 12)) << t.running;
  }

  // A macro pin component shows its input low even when it is open.
  RegisterBauteilClass<TMacroPinLookalike>(QStringLiteral("TBTPin"));
  std::unique_ptr<TBauteil> pin = CreateBauteil(QStringLiteral("TBTPin"));
  auto& macroPin = static_cast<TGrundBT&>(*pin);
  macroPin.ShowState = true;
  SimRunning = true;
  EXPECT_TRUE(Near(Px(Render(macroPin), 297, 380), clSilver, 12));
}

TEST_F(BodyDrawing, PinStateLinesShowLevels) {
  TBauteilPin low;
  Part->Inputs[0].Source = &low;
  Part->Outputs[0].Value = 5;
  Part->ShowLineState = true;
  SimRunning = true;
  QImage image = Render();
  EXPECT_TRUE(Near(Px(image, 280, 340), clBlack));
  EXPECT_TRUE(Near(Px(image, 280, 380), clRed));  // an open input reads high
  EXPECT_TRUE(Near(Px(image, 420, 360), clRed));
  SimRunning = false;
  image = Render();
  EXPECT_TRUE(Near(Px(image, 280, 380), clBlack));
  EXPECT_TRUE(Near(Px(image, 420, 360), clRed));  // outputs show their value at any time
}

TEST_F(BodyDrawing, BlackAndWhitePrintout) {
  UseGradients = false;
  Part->BlackAndWhite = true;
  const QImage image = Render();
  EXPECT_TRUE(Near(Px(image, 305, 330), 0xFAFAFA, 2));
  EXPECT_TRUE(Near(Px(image, 395, 330), 0xFAFAFA, 2));
  EXPECT_TRUE(Near(Px(image, 280, 380), clBlack));  // even the open pin
  EXPECT_GT(Count(image, DesignationArea, DarkGrey(0x40)), 5);
  EXPECT_GT(Count(image, LeftNamesE1, DarkGrey(0x40)), 5);
}

TEST_F(BodyDrawing, NoPrefixNoDesignation) {
  Part->Prefix.clear();
  const QImage image = Render();
  EXPECT_EQ(Count(image, DesignationArea, DarkGrey(0xD0)), 0);
}

TEST_F(BodyDrawing, MirroredComponentSwapsTheSides) {
  Part->SetMirrored(true);  // E1 top right, E0 bottom right, A0 left
  const QImage image = Render();
  EXPECT_TRUE(Near(Px(image, 420, 380), clBlack));        // E0, connected
  EXPECT_TRUE(Near(Px(image, 420, 340), clSilver, 12));   // E1, open
  EXPECT_TRUE(Near(Px(image, 280, 360), clBlack));        // A0
}

TEST_F(BodyDrawing, BodyTextRunsUpwardsOrNotAtAll) {
  const TRect body{302, 302, 398, 418};
  QImage image(700, 700, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    Part->DrawBodyText(canvas, QStringLiteral("UND"), clBlue);
  }
  EXPECT_GT(Count(image, body, Is(clBlue, 60)), 10);
  // Rotated by 90 degrees: the text is taller than wide.
  const auto [first, last] = Columns(image, body, Is(clBlue, 60));
  int top = body.Bottom, bottom = body.Top;
  for (int y = body.Top; y < body.Bottom; ++y)
    for (int x = body.Left; x < body.Right; ++x)
      if (Near(image.pixelColor(x, y), clBlue, 60)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(bottom - top, last - first);

  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    Part->DrawBodyText(canvas, QStringLiteral("Ein viel zu langer Text für diesen Körper"),
                       clBlue);
  }
  EXPECT_EQ(Count(image, TRect{0, 0, 700, 700}, Is(clBlue, 100)), 0);
}

TEST_F(BodyDrawing, ClockWedgePointsIntoTheBody) {
  QImage image(700, 700, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    Part->DrawClockInput(canvas, 0);  // E0 at y 340
  }
  EXPECT_TRUE(Near(Px(image, 310, 335), clBlack, 60));
  EXPECT_TRUE(Near(Px(image, 310, 345), clBlack, 60));
  EXPECT_TRUE(Near(Px(image, 290, 335), clWhite, 0));
}

TEST(GradientFill, SolidFillWithoutGradients) {
  EXPECT_TRUE(LoadGradientFill());
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    canvas.Pen.Color = clBlack;
    EXPECT_TRUE(GradientRect(canvas, TRect{0, 0, 40, 20}, 0x336699, false, true, 0xFFFFFF));
  }
  // No frame: corner and centre are the fill colour.
  EXPECT_EQ(ToTColor(image.pixelColor(0, 0)), 0x336699u);
  EXPECT_EQ(ToTColor(image.pixelColor(20, 10)), 0x336699u);
  UnloadGradientFill();
}

TEST(GradientFill, VerticalGradientRunsTopToBottom) {
  QImage image(20, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    GradientRect(canvas, TRect{0, 0, 20, 100}, clBlack, true, false, clWhite);
  }
  EXPECT_LT(image.pixelColor(10, 2).red(), 20);
  EXPECT_GT(image.pixelColor(10, 97).red(), 235);
  EXPECT_NEAR(image.pixelColor(2, 50).red(), image.pixelColor(17, 50).red(), 2);
}

TEST(GradientFill, ScaleColorRoundsHalvesToEvenAndLimits) {
  struct TCase {
    TColor color;
    double factor;
    TColor expected;
  };
  const std::vector<TCase> cases = {
      {0x808080, 1.5, 0xC0C0C0},
      {0xC0C0C0, 2, 0xFFFFFF},
      {0x000507, 0.5, 0x000204},  // 3.5 -> 4, 2.5 -> 2
      {0x12406080, 1, 0x406080},  // the high byte is dropped
      {0x203040, 0, 0x000000},
  };
  for (const TCase& t : cases)
    EXPECT_EQ(ScaleColor(t.color, t.factor), t.expected) << std::hex << t.color << " " << t.factor;
}
