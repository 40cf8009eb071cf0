/*
 * Checks that a THintBox starts hidden and disabled, sizes itself from the text extents an Arial
 * 12 canvas reports, and paints a grey frame and a black shadow on its right and bottom edges
 * around an info-coloured face.
 */
#include "panel/hint_box.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"
#include "platform/colors.h"
#include "tests/support/qt_app.h"

namespace {

TEST(HintBox, SizesToItsLinesAndPaintsFrameAndShadow) {
  TestApp();
  QWidget parent;
  THintBox box(&parent);
  EXPECT_TRUE(box.isHidden());
  EXPECT_FALSE(box.isEnabled());

  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font.Name = "Arial";
  c.Font.Height = 12;
  const int lh = c.TextHeight("X");
  const int wide = c.TextWidth("Schalter S12");

  box.SetHintText("Schalter S12\rLED\r");  // the trailing return adds no line
  EXPECT_EQ(box.Lines(), QStringList({"Schalter S12", "LED"}));
  // The width is the widest line plus 7, and the height is 5 plus one line height per line, so two
  // lines give 5 + 2 * lh.
  EXPECT_EQ(box.width(), wide + 7);
  EXPECT_EQ(box.height(), 5 + 2 * lh);

  box.SetHintText("A");
  EXPECT_EQ(box.height(), 5 + lh);

  const QImage img = box.grab().toImage();
  const int w = box.width(), h = box.height();
  EXPECT_EQ(ToTColor(img.pixelColor(0, 0)), RGB(128, 128, 128));  // grey frame
  EXPECT_EQ(ToTColor(img.pixelColor(w - 1, h / 2)), clBlack);       // shadow, right
  EXPECT_EQ(ToTColor(img.pixelColor(w / 2, h - 1)), clBlack);       // shadow, bottom
  // The rectangle ends one pixel before the shadow.
  EXPECT_EQ(ToTColor(img.pixelColor(w - 2, 1)), RGB(128, 128, 128));
  EXPECT_EQ(ToTColor(img.pixelColor(w - 3, 1)), ColorToRGB(clInfoBk));
}

}  // namespace
