/*
 * Checks TColor values: plain colours equal RGB of their components and convert both ways with
 * QColor. Values with 0xFF in the top byte name system colours instead, and ColorToRGB and
 * ToQColor look these up in the application palette. An unknown system index resolves to black,
 * and clNone becomes a transparent QColor.
 */
#include "platform/colors.h"

#include <gtest/gtest.h>

#include <QPalette>

#include "tests/support/qt_app.h"

TEST(Colors, ConstantsAreBlueGreenRed) {
  struct Case { TColor color; int r, g, b; };
  for (Case k : {Case{clRed, 255, 0, 0}, Case{clBlue, 0, 0, 255}, Case{clLime, 0, 255, 0},
                 Case{clGreen, 0, 128, 0}, Case{clMaroon, 128, 0, 0}, Case{clNavy, 0, 0, 128},
                 Case{clOlive, 128, 128, 0}, Case{clTeal, 0, 128, 128}, Case{clYellow, 255, 255, 0},
                 Case{clAqua, 0, 255, 255}, Case{clFuchsia, 255, 0, 255},
                 Case{clSilver, 192, 192, 192},
                 Case{clGray, 128, 128, 128}, Case{clWhite, 255, 255, 255}}) {
    EXPECT_EQ(k.color, RGB(uint8_t(k.r), uint8_t(k.g), uint8_t(k.b)));
    EXPECT_EQ(ToQColor(k.color), QColor(k.r, k.g, k.b)) << std::hex << k.color;
    // The alpha of the QColor is dropped when converting back to a TColor.
    EXPECT_EQ(ToTColor(QColor(k.r, k.g, k.b, 17)), k.color);
  }
  EXPECT_EQ(clBtnFace, 0xFF00000Fu);
  EXPECT_EQ(clInfoBk, 0xFF000018u);
  EXPECT_EQ(clWindowText, 0xFF000008u);
}

TEST(Colors, SystemColoursComeFromTheApplicationPalette) {
  TestApp();
  // The palette is global to the application, so it is saved here and put back after the checks
  // for the tests that follow.
  QPalette saved = QGuiApplication::palette();
  QPalette p = saved;
  // A distinct value for each role lets every system colour be traced to the palette role it
  // reads.
  p.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
  p.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
  p.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
  p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(10, 11, 12));
  p.setColor(QPalette::Active, QPalette::Highlight, QColor(13, 14, 15));
  QGuiApplication::setPalette(p);
  struct Case { TColor system; TColor rgb; };
  for (Case k : {Case{clBtnFace, RGB(1, 2, 3)}, Case{clWindow, RGB(4, 5, 6)},
                 Case{clWindowText, RGB(7, 8, 9)}, Case{clInfoBk, RGB(10, 11, 12)},
                 Case{clHighlight, RGB(13, 14, 15)}}) {
    EXPECT_EQ(ColorToRGB(k.system), k.rgb) << std::hex << k.system;
    EXPECT_EQ(ToQColor(k.system), ToQColor(k.rgb));
  }
  QGuiApplication::setPalette(saved);

  EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);  // plain colours pass unchanged
  // The top byte marks a system colour, but this index names none, so black is returned.
  EXPECT_EQ(ColorToRGB(0xFF0000FF), clBlack);      // no such system colour
  // clNone converts to a fully transparent colour.
  EXPECT_EQ(ToQColor(clNone).alpha(), 0);
}
