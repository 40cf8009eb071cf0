/*
 * Tests the comment labels on a chart raster: placing one by double click, keeping it in chart
 * coordinates while the view changes, the label text for each time mode, the lock, right-button
 * dragging, the edit dialog with its checks and language, and deferred freeing of deleted labels.
 * Each test builds a fresh CommentHost and drives the raster or a label widget by sending
 * synthetic Qt mouse events, or by calling AddComment and Edit directly. Modal dialogs are
 * answered by scripts registered with WhenModal before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>

#include "core/globals.h"
#include "core/routines.h"
#include "panel_instruments/chart.h"
#include "panel_instruments/chart_comments.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/support/dialog_script.h"

namespace {

// A frameless chart whose plot area is 288 x 150 pixels, showing 10..20 on both axes so that
// no zero line crosses the picture.
struct CommentHost : TChartHost {
  CommentHost() : TChartHost(288, 150) {
    Show();
    // No time mode, so the x value of a new label is written as a plain number after "x=".
    graf->SetTimeMode(tmNone);
    // Both axes run from 10 to 20, which keeps every pixel of the plot inside one quadrant.
    graf->SetRange(10, 20, 10, 20);
  }
};

void DoubleClick(QWidget* w, QPoint pos) { Send(w, QEvent::MouseButtonDblClick, pos); }

// Lets the delete timer run for a while.
void Wait(int ms) {
  // Events are processed in slices of up to 10 ms until the time is up, so queued timers such as
  // the delete timer get the chance to fire.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

// A double click stores the clicked point in chart units and anchors the label 10 pixels to the
// right; the label widget lands about 10 pixels right of and below the click.
TEST(ChartComments, DoubleClickPlacesALabelThatFollowsTheViewWithItsLeader) {
  CommentHost c;
  TRaster& r = c.raster();
  DoubleClick(&r, {100, 50});
  ASSERT_EQ(r.Comments.size(), 1u);
  TKommentar& k = *r.Comments[0];
  EXPECT_EQ(k.PointX, r.PixelToX(100));
  EXPECT_EQ(k.PointY, r.PixelToY(50));
  EXPECT_EQ(k.LabelX, r.PixelToX(110));
  EXPECT_EQ(k.text(), QStringLiteral("x=") + ChartNumberText(r.PixelToX(100)) +
                          QStringLiteral(" ; y=") + ChartNumberText(r.PixelToY(50)));
  EXPECT_NEAR(k.x(), 110, 2);
  EXPECT_NEAR(k.y(), 60, 2);
  EXPECT_TRUE(k.isVisible());

  // The leader line runs from the point towards the label's centre.
  auto leaderEndsAtPoint = [&] {
    // The leader check reads the pixel at the point's current screen position, which must carry
    // the axis colour.
    const QImage& picture = r.Picture();
    const int px = r.XToPixel(k.PointX), py = r.YToPixel(k.PointY);
    return At(picture, px, py) == Of(r.AxisColor);
  };
  EXPECT_TRUE(leaderEndsAtPoint());

  // Zoomed out by two about the middle: the label keeps its chart position.
  c.graf->SetRange(5, 25, 5, 25);
  // The range change alone is not checked; after Invalidate each label widget is placed again from
  // its stored LabelX and LabelY.
  r.Invalidate();
  EXPECT_EQ(k.x(), r.XToPixel(k.LabelX) + r.x());
  EXPECT_EQ(k.y(), r.YToPixel(k.LabelY) + r.y());
  // Worked number: the centre is at pixel 144 of 288, and pixel 110 lies 34 left of it; halving
  // the scale about the centre moves it to 144 - 17 = 127.
  EXPECT_NEAR(k.x(), 144 + (110 - 144) / 2, 3);
  EXPECT_TRUE(leaderEndsAtPoint());
}

// CommentText writes y with a decimal comma, and writes x as a duration only in time mode over a
// wide enough range: 0..30 still gives "x=", while 0..120 and -100..10 give DurationText.
TEST(ChartComments, LabelTextFollowsTheTimeModeAndNoLabelWhileLocked) {
  CommentHost c;
  TRaster& r = c.raster();
  struct Case {
    TTimeMode mode;
    double lo, hi;
    bool plain;
  };
  for (const Case& k : {Case{tmNone, 0, 120, true}, Case{tmZeit, 0, 30, true},
                        Case{tmZeit, 0, 120, false}, Case{tmZeit, -100, 10, false}}) {
    c.graf->SetTimeMode(k.mode);
    c.graf->SetRange(k.lo, k.hi, 0, 10);
    // Arguments are the mode, x = 90, y = 2.5, the x range and a trailing 0.
    const QString text = CommentText(k.mode, 90, 2.5, k.lo, k.hi, 0);
    EXPECT_EQ(text.startsWith(QStringLiteral("x=")), k.plain) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" ; y=2,5"))) << text.toStdString();
    if (!k.plain) {
      EXPECT_TRUE(text.startsWith(DurationText(90))) << text.toStdString();
    }
  }
  c.graf->SetTimeMode(tmZeit);
  c.graf->SetRange(0, 120, 0, 10);
  DoubleClick(&r, {100, 50});
  ASSERT_EQ(r.Comments.size(), 1u);
  EXPECT_TRUE(r.Comments[0]->text().startsWith(DurationText(double(r.PixelToX(100)))));
  EXPECT_FALSE(r.Comments[0]->text().contains(QStringLiteral("x=")));

  // A locked raster ignores the double click, so the label count stays at one.
  r.Locked = true;
  DoubleClick(&r, {150, 50});
  EXPECT_EQ(r.Comments.size(), 1u);
}

// A right-button press at (3, 3) and a move to (23, 13) shift the label by (20, 10); the release
// ends the drag and stores the new anchor from the label position minus the raster origin.
TEST(ChartComments, DragMovesTheLabelAndStoresItsNewAnchor) {
  CommentHost c;
  TRaster& r = c.raster();
  TKommentar& k = *r.AddComment(60, 40);
  const QPoint start = k.pos();
  Send(&k, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
  Send(&k, QEvent::MouseMove, {23, 13});
  EXPECT_EQ(k.pos(), start + QPoint(20, 10));
  Send(&k, QEvent::MouseButtonRelease, {23, 13}, Qt::RightButton);
  EXPECT_FALSE(k.Dragging);
  EXPECT_EQ(k.LabelX, r.PixelToX(k.x() - r.x()));
  EXPECT_EQ(k.LabelY, r.PixelToY(k.y() - r.y()));

  // After a double click the next move only ends the drag.
  Send(&k, QEvent::MouseButtonPress, {3, 3});
  // With the guard set, the next move does not shift the label; it only clears Dragging and the
  // guard.
  k.DblClickGuard = true;
  Send(&k, QEvent::MouseMove, {40, 40});
  EXPECT_EQ(k.pos(), start + QPoint(20, 10));
  EXPECT_FALSE(k.Dragging);
  EXPECT_FALSE(k.DblClickGuard);
}

// Double clicking a label opens its dialog, and OK takes over the text and the point and fires
// OnPosChange once.
TEST(ChartComments, DialogEditsTextPointAndRefusesANonNumber) {
  CommentHost c;
  TRaster& r = c.raster();
  TKommentar& k = *r.AddComment(100, 50);
  const QPoint where = k.pos();
  int moved = 0;
  k.OnPosChange = [&](TKommentar*) { ++moved; };

  // Default text from the edited point, then OK.
  auto ran = WhenModal<TKommentarDlg>([](TKommentarDlg* d) {
    EXPECT_EQ(d->windowTitle(), "Beschriftung bearbeiten");
    EXPECT_EQ(d->size(), QSize(315, 191));
    // Numbers are typed with a decimal comma.
    d->xEdit->setText("12,5");
    d->yEdit->setText("13");
    // The default button rebuilds the label text from the x and y fields.
    d->defaultBtn->click();
    EXPECT_EQ(d->KommentarEdit->text(), "x=12,5 ; y=13");
    d->Button1->click();
  });
  DoubleClick(&k, {2, 2});
  EXPECT_TRUE(*ran);
  EXPECT_EQ(k.pos(), where);  // opening the dialog does not move the label
  EXPECT_EQ(k.text(), "x=12,5 ; y=13");
  EXPECT_EQ(k.PointX, 12.5);
  EXPECT_EQ(k.PointY, 13);
  EXPECT_EQ(moved, 1);
  EXPECT_FALSE(k.Dragging);

  // A bad number is reported and keeps the dialog open; Cancel then changes nothing.
  {
    // The script expects the message box for the field "x-Wert" and answers it with IDOK.
    TDialogScript script;
    script.ExpectMessage("\"x-Wert\": \"1x\" ist keine Zahl.", IDOK);
    ran = WhenModal<TKommentarDlg>([](TKommentarDlg* d) {
      d->xEdit->setText("1x");
      d->KommentarEdit->setText("neu");
      // OK with a non-number shows the message and leaves the dialog open; Cancel then closes it
      // without applying the new text or point.
      d->Button1->click();
      EXPECT_TRUE(d->isVisible());
      d->Button2->click();
    });
    k.Edit();
    EXPECT_TRUE(*ran);
  }
  EXPECT_EQ(k.text(), "x=12,5 ; y=13");
  EXPECT_EQ(k.PointX, 12.5);
  EXPECT_EQ(moved, 1);
}

// Language is global; value 2 gives the French texts, and the saved value is restored straight
// after the modal call so that later tests are not affected.
TEST(ChartComments, DialogSpeaksTheCurrentLanguage) {
  CommentHost c;
  TKommentar& k = *c.raster().AddComment(10, 10);
  const uint8_t saved = Language;
  Language = 2;
  auto ran = WhenModal<TKommentarDlg>([](TKommentarDlg* d) {
    EXPECT_EQ(d->windowTitle(), "Editer inscription");
    EXPECT_EQ(d->GroupBox1->title(), "Point");
    EXPECT_EQ(d->BitBtn1->text(), "      Effacer inscription");
    d->Button2->click();
  });
  k.Edit();
  Language = saved;
  EXPECT_TRUE(*ran);
}

// BitBtn1 in the dialog and the Deleted flag with OnDelete both only mark a label and start
// DeleteTimer; each FreeDeletedComment call frees one marked label, and the timer keeps running
// while any remain.
TEST(ChartComments, DeletedLabelsAreFreedByTheTimerOneAtATime) {
  CommentHost c;
  TRaster& r = c.raster();
  r.AddComment(20, 20);
  r.AddComment(60, 20);
  r.AddComment(100, 20);
  auto ran = WhenModal<TKommentarDlg>([](TKommentarDlg* d) { d->BitBtn1->click(); });
  r.Comments[0]->Edit();
  EXPECT_TRUE(*ran);
  TKommentar* third = r.Comments[2].get();
  third->Deleted = true;
  third->OnDelete(third);
  // Both asked from inside their own events: nothing is freed yet.
  EXPECT_EQ(r.Comments.size(), 3u);
  EXPECT_TRUE(r.DeleteTimer.isActive());
  r.FreeDeletedComment();
  EXPECT_EQ(r.Comments.size(), 2u);
  EXPECT_TRUE(r.DeleteTimer.isActive());  // the second still waits
  // Letting the timer run frees the last marked label and stops the timer, leaving only the
  // unmarked middle label.
  Wait(200);
  ASSERT_EQ(r.Comments.size(), 1u);
  EXPECT_FALSE(r.Comments[0]->Deleted);
  EXPECT_FALSE(r.DeleteTimer.isActive());
}
