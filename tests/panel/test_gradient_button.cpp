#include <gtest/gtest.h>

#include <QCoreApplication>

#include "../support/qt_app.h"
#include "panel/gradient_button.h"
#include "panel_input.h"
#include "platform/colors.h"

namespace {

TColor Pixel(const TGradBtn& b, int x, int y) { return ToTColor(b.WorkBitmap().pixelColor(x, y)); }

struct GradientTest : ::testing::Test {
  void SetUp() override {
    button.resize(100, 40);
    button.SetBtnFrameSize(0);
    button.SetBeginColor(RGB(0, 0, 0));
    button.SetEndColor(RGB(200, 100, 50));
    button.show();
  }
  QApplication& app = TestApp();  // before any widget
  TGradBtn button;
};

TEST_F(GradientTest, GradientStylesFillTheFace) {
  struct Probe {
    TGradientStyle style;
    int x, y;
    TColor expected;
  };
  // 256 x 256, so that a band of 256 is one pixel; colour i: begin + i x (end - begin) / n,
  // truncated.
  const Probe probes[] = {
      {gsHorizontal, 0, 9, RGB(0, 0, 0)},
      {gsHorizontal, 255, 9, RGB(200, 100, 50)},
      {gsHorizontal, 128, 9, RGB(100, 50, 25)},
      {gsVertical, 9, 0, RGB(0, 0, 0)},
      {gsVertical, 9, 128, RGB(100, 50, 25)},
      {gsVertCenter, 9, 0, RGB(0, 0, 0)},  // begin at the edges, end in the middle
      {gsVertCenter, 9, 255, RGB(0, 0, 0)},
      {gsVertCenter, 9, 128, RGB(200, 100, 50)},
      {gsVertCenter, 9, 127, RGB(200, 100, 50)},
      {gsVertCenter, 9, 64, RGB(100, 50, 25)},
      {gsHorizCenter, 64, 9, RGB(100, 50, 25)},
      {gsHorizCenter, 191, 9, RGB(100, 50, 25)},
      {gsRectangle, 0, 0, RGB(0, 0, 0)},
      {gsRectangle, 128, 128, RGB(199, 99, 49)},  // step 254: step 255 is empty
      {gsElliptic, 128, 128, RGB(196, 98, 49)},   // step 49 of 50
  };
  button.resize(256, 256);
  button.SetCaption("");
  for (const Probe& p : probes) {
    button.SetGradientStyle(p.style);
    button.PaintFace();
    EXPECT_EQ(Pixel(button, p.x, p.y), p.expected) << int(p.style) << " at " << p.x << "," << p.y;
  }
}

TEST_F(GradientTest, FrameShowsRestAndPressedLooks) {
  button.SetBtnFrameSize(2);
  button.SetBtnShadowClr(RGB(1, 1, 1));
  button.SetBtnHiliteClr(RGB(250, 250, 250));
  button.PaintFace();
  EXPECT_EQ(Pixel(button, 1, 10), RGB(1, 1, 1));       // rest: dark top and left
  EXPECT_EQ(Pixel(button, 98, 10), RGB(250, 250, 250));
  button.SetDownState(false);  // externally driven: off is the pressed look
  button.PaintFace();
  EXPECT_EQ(Pixel(button, 1, 10), RGB(250, 250, 250));
  EXPECT_EQ(Pixel(button, 98, 10), RGB(1, 1, 1));

  // The size must leave room: at most height div 2 - 5.
  TGradBtn small;
  EXPECT_EQ(small.size(), QSize(75, 25));
  small.SetBtnFrameSize(8);
  EXPECT_EQ(small.BtnFrameSize(), 1);
  small.SetBtnFrameSize(7);
  EXPECT_EQ(small.BtnFrameSize(), 7);
}

TEST_F(GradientTest, PressReleaseAndClick) {
  int clicks = 0;
  bool restSeenByClick = false;
  button.OnClick = [&](TGradBtn* b) {
    ++clicks;
    restSeenByClick = b->AtRest() && b->BeginColor() == RGB(0, 0, 0) &&
                      !b->WorkBitmap().isNull() && Pixel(*b, 50, 0) == RGB(0, 0, 0);
  };
  button.SetGradientStyle(gsVertical);
  button.resize(100, 256);  // one row per band
  QCoreApplication::processEvents();  // shown on the screen
  TPanelInput input(&button);

  // Right button: nothing changes.
  input.Press(&button, {10, 10}, Qt::RightButton);
  input.Release(&button, {10, 10}, Qt::RightButton);
  EXPECT_TRUE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(0, 0, 0));

  input.Press(&button, {10, 10});
  QCoreApplication::processEvents();  // the pressed look is on the screen
  EXPECT_FALSE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(200, 100, 50));  // swapped while pressed
  input.Release(&button, {10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(restSeenByClick);

  // Released outside: back to rest, no click.
  input.Press(&button, {10, 10});
  input.Move(&button, {150, 10});
  input.Release(&button, {150, 10});
  EXPECT_TRUE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(0, 0, 0));
  EXPECT_EQ(clicks, 1);

  button.setFocus();
  input.Key(Qt::Key_Return);
  EXPECT_EQ(clicks, 2);
  input.Click(&button, {10, 10});  // a keyboard click leaves no trace on the next one
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(button.AtRest());

  // Driven from outside: clicks and Enter do nothing.
  button.SetBisteKnopf(true);
  input.Click(&button, {10, 10});
  input.Key(Qt::Key_Return);
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(0, 0, 0));
}

TEST_F(GradientTest, DownStateExchangesColoursOnlyOnAChange) {
  button.SetSwapColors(false);  // as the switch element keeps it
  button.SetDownState(true);
  EXPECT_TRUE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(200, 100, 50));
  button.SetDownState(true);
  EXPECT_EQ(button.BeginColor(), RGB(200, 100, 50));
  button.SetDownState(false);
  EXPECT_FALSE(button.AtRest());
  EXPECT_EQ(button.BeginColor(), RGB(0, 0, 0));
}

TEST_F(GradientTest, CaptionDropsAcceleratorMarksAndIsShaded) {
  struct Case {
    const char* caption;
    const char* plain;
  };
  const Case cases[] = {{"&Start", "Start"}, {"A&&B", "A&B"}, {"x&", "x&"}, {"", ""}};
  for (const Case& c : cases) {
    button.SetCaption(c.caption);
    EXPECT_EQ(button.PlainCaption(), c.plain);
  }
  button.SetGradientStyle(gsHorizontal);
  button.SetBeginColor(RGB(0, 0, 255));
  button.SetEndColor(RGB(0, 0, 255));
  TFont font;
  font.Name = "Arial";
  font.Height = -20;
  font.Color = RGB(0, 255, 0);
  button.SetFont(font);
  button.SetCaption("WW");
  button.SetTextStyle(tsNormal);
  button.PaintFace();
  const auto count = [&](TColor c) {
    int n = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 100; ++x) n += Pixel(button, x, y) == c ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(count(RGB(0, 255, 0)), 20);
  button.SetTxtHiliteClr(RGB(255, 255, 255));
  button.SetTextStyle(tsRaised);
  button.PaintFace();
  EXPECT_GT(count(RGB(255, 255, 255)), 0);  // the light layer shows above and left
  button.setEnabled(false);
  button.SetDisabledColor(RGB(9, 9, 9));
  button.PaintFace();
  EXPECT_EQ(count(RGB(0, 255, 0)), 0);
  EXPECT_GT(count(RGB(9, 9, 9)), 20);
}

}  // namespace
