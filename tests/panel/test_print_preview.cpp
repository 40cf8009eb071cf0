/*
 * Tests the print preview of TFrontplatte and its TPreviewDlg: how the zoom scroller sets the
 * print scale, how the panel picture is fitted onto a page, how dragging moves the picture and
 * clears centring, and that Cancel restores the print settings while OK keeps them.
 */
#include "panel/print_preview.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "core/globals.h"
#include "core/language.h"
#include "panel/front_panel.h"
#include "platform/canvas.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/qt_app.h"

namespace {

class PrintPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    LoadTranslations();
    Language = 0;
  }
};

// The extent of the red pixels on a page image: the drawn panel picture.
QRect RedArea(const QImage& page) {
  QRect r;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y) == QColor(Qt::red)) r |= QRect(x, y, 1, 1);
  return r;
}

TEST_F(PrintPreview, ZoomSetsTheScaleFactor) {
  TFrontplatte w;
  QPrinter printer;
  TPreviewDlg dlg(&w, &printer);
  // The scale is 10 to the power (100 - pos) / 100: 0 gives 10, 200 gives 0.1, and 150 gives
  // 10^-0.5 = 0.316228.
  const std::pair<int, double> cases[] = {{100, 1.0}, {0, 10.0}, {200, 0.1}, {150, 0.316228}};
  for (const auto& [pos, scale] : cases) {
    dlg.ZoomScroller->setValue(pos);
    w.PreviewZoomChange(&dlg);
    EXPECT_NEAR(double(w.Druck.ScaleFactor), scale, 1e-6) << pos;
  }
}

TEST_F(PrintPreview, ThePrintoutFillsThePageInItsLimitingDirection) {
  TFrontplatte w;
  w.Image = QImage(w.size(), QImage::Format_RGB32);
  w.Image.fill(Qt::red);
  const int W = w.width(), H = w.height();
  for (const auto& [zoom, scale] : {std::pair{100, 1.0L}, std::pair{150, 0.316227766L}}) {
    SCOPED_TRACE(zoom);
    w.Druck.ScaleFactor = scale;
    w.Druck.PagePos = {0, 0};
    QImage page(1000, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      TCanvas canvas(&page);
      w.DrawPrintout(canvas, 1000, 1000, nullptr);
    }
    // The smaller page-to-panel ratio fits the limiting direction, then the scale factor shrinks
    // it; with PagePos at 0, 0 the red area starts at the page corner.
    const long double q = std::min(1000.0L / W, 1000.0L / H) * scale;
    const QRect red = RedArea(page);
    EXPECT_EQ(red.topLeft(), QPoint(0, 0));
    EXPECT_EQ(red.width(), std::lround(double(W * q)));
    EXPECT_EQ(red.height(), std::lround(double(H * q)));
  }
}

TEST_F(PrintPreview, DraggingLeavesThePageCentre) {
  TFrontplatte w;
  QPrinter printer;
  TPreviewDlg dlg(&w, &printer);
  ASSERT_TRUE(dlg.CB_Mitte->isChecked());
  int repaints = 0;
  dlg.OnPaint = [&](TPreviewDlg*, TCanvas&) { ++repaints; };
  dlg.ImagePos = {10, 20};
  dlg.PaintBoxMouseDown({50, 50});
  EXPECT_FALSE(dlg.CB_Mitte->isChecked());
  dlg.PaintBoxMouseMove({60, 45});
  dlg.PaintBoxMouseMove({70, 47});
  dlg.PaintBoxMouseUp();
  dlg.PaintBoxMouseMove({200, 200});  // not dragging any more
  // The moves of +10, -5 and +10, +2 add to the start 10, 20 to give 30, 17; the move after
  // mouse-up is ignored.
  EXPECT_EQ(dlg.ImagePos, (TPoint{30, 17}));
}

TEST_F(PrintPreview, CancelKeepsEverySetting) {
  TFrontplatte w;
  w.Druck.Headline = "Alt";
  const TFrontplattenDruck before = w.Druck;
  // The scripted dialog changes zoom and position and then cancels, so each field compared below
  // must keep its old value.
  auto ran = WhenModal<TPreviewDlg>([](TPreviewDlg* d) {
    EXPECT_TRUE(d->CB_SW->isHidden());
    EXPECT_TRUE(d->cb_Hintergrund->isHidden());
    d->ZoomScroller->setValue(30);
    d->PaintBoxMouseDown({5, 5});
    d->PaintBoxMouseMove({25, 5});
    d->CancelBtn->click();
  });
  w.PrintPreview();
  ASSERT_TRUE(*ran);
  EXPECT_EQ(w.Druck.ZoomPos, before.ZoomPos);
  EXPECT_EQ(w.Druck.ScaleFactor, before.ScaleFactor);
  EXPECT_EQ(w.Druck.PageCentre, before.PageCentre);
  EXPECT_EQ(w.Druck.PreviewPos, before.PreviewPos);
  EXPECT_EQ(w.Druck.PagePos, before.PagePos);

  // This time OK is pressed, so the new zoom and the headline and comments from the text dialog
  // are kept.
  ran = WhenModal<TPreviewDlg>([](TPreviewDlg* d) {
    d->ZoomScroller->setValue(30);
    d->TextDlg->SetText("Neu", {"Zeile"});
    d->OKBtn->click();
  });
  w.PrintPreview();
  ASSERT_TRUE(*ran);
  EXPECT_EQ(w.Druck.ZoomPos, 30);
  EXPECT_EQ(w.Druck.Headline, "Neu");
  EXPECT_EQ(w.Druck.Comments, QStringList({"Zeile"}));
}

}  // namespace
