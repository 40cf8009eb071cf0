/*
 * Tests of the X-Y recorder TFPXY. Each point's x picks a slot, one per pixel column of the plot.
 * A later point in the same slot replaces the earlier one. The trace runs through the set slots
 * from left to right, and a display tick (DrawNewPoints) repaints only the columns that changed.
 * The tests also cover ranges from the property dialog, from records of version 39 and 40 and from
 * settings files, hotkeys and the menu. Each test builds its own shown recorder, so no plot state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/real48.h"
#include "core/stream.h"
#include "panel_instruments/xy_recorder.h"
#include "platform/ini_file.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel_instruments/instrument_fixtures.h"
#include "tests/panel_instruments/xy_trace.h"
#include "tests/support/dialog_script.h"
#include "tests/support/paint_events.h"

namespace {

// An X-Y recorder whose plot panel is `plotWidth` pixels wide (frame 1, value axis 30).
std::unique_ptr<TFPXY> Xy(int plotWidth = 200) {
  // The 32 extra pixels hold the frame and value axis, so the plot panel is exactly plotWidth wide
  // and SlotCount() equals plotWidth; show and processEvents let the layout settle before slots
  // are counted.
  auto e = NewInstrument<TFPXY>("TFPXY");
  e->resize(plotWidth + 32, 192);
  e->show();
  QApplication::processEvents();
  return e;
}

// Six bytes, the length of a 48-bit real field in the record.
QByteArray Real48Bytes(double v) {
  const TReal48Bytes b = DoubleToReal48(v);
  return QByteArray(reinterpret_cast<const char*>(b.data()), 6);
}

// A length byte, then `capacity` bytes padded with zeros: ShortString("bar", 10) gives 11 bytes,
// 3, 'b', 'a', 'r' and seven zeros.
QByteArray ShortString(const char* text, int capacity) {
  QByteArray b(1 + capacity, '\0');
  b[0] = char(qstrlen(text));
  for (int i = 0; text[i]; ++i) b[1 + i] = text[i];
  return b;
}

// A version-39 record: base record, size, y range and unit, x range and unit.
QByteArray RecordV39(double yLow, double yHigh, double xLow, double xHigh) {
  // Width 260 and height 150 follow the base record; the y fields come before the x fields, each
  // range low then high, then its unit.
  return BaseRecordV3() + Raw<int16_t>(260) + Raw<int16_t>(150) + Real48Bytes(yLow) +
         Real48Bytes(yHigh) + ShortString("bar", 10) + Real48Bytes(xLow) + Real48Bytes(xHigh) +
         ShortString("s", 10);
}

// Range rows are counted in dialog order, n falling by one at each; n 0 is the X row and 1 the Y
// row, and nullptr comes back when there are fewer rows.
TRangeProp* RangeRow(TDefault_Dlg* d, int n) {
  for (const auto& p : d->Props->Props)
    if (auto* r = dynamic_cast<TRangeProp*>(p.get()); r && n-- == 0) return r;
  return nullptr;
}

// Fills both range rows and confirms.
void ConfirmRanges(const QString& xLow, const QString& xHigh, const QString& yLow,
                   const QString& yHigh) {
  // The texts are captured by value because the callback runs later, when EditProperties opens the
  // dialog, after this function has returned.
  WhenModal<TDefault_Dlg>([=](TDefault_Dlg* d) {
    RangeRow(d, 0)->Ed()->MinEdit->setText(xLow);
    RangeRow(d, 0)->Ed()->MaxEdit->setText(xHigh);
    RangeRow(d, 1)->Ed()->MinEdit->setText(yLow);
    RangeRow(d, 1)->Ed()->MaxEdit->setText(yHigh);
    d->OKBtnClick();
    // A refused range keeps the dialog open; Cancel ends it.
    if (d->isVisible()) d->done(2);
  });
}

}  // namespace

TEST(XyRecorder, SlotsFollowThePlotWidthAndRangeEnds) {
  auto e = Xy(200);
  EXPECT_EQ(e->SlotCount(), 200);
  const struct {
    double x;
    int slot;
  } cases[] = {{-10, 0}, {0, 100}, {-9.96, 0}, {-9.75, 2}, {9.9, 199}, {10, 200}, {10.5, -1},
               {-10.01, -1}};
  // The range -10..10 over 200 slots gives 0.1 per slot: -9.96 is 0.4 slots in, so slot 0; -9.75
  // is 2.5, so slot 2; 10 gives 200, equal to SlotCount; outside the range gives -1.
  for (const auto& c : cases) EXPECT_EQ(e->SlotIndex(c.x), c.slot) << c.x;

  e->SetPoint(10, 1);    // the upper end has no slot
  e->SetPoint(10.5, 1);  // outside
  EXPECT_TRUE(TracePoints(*e).empty());
  e->SetPoint(-10, 2);
  e->SetPoint(0, 3);
  const auto points = TracePoints(*e);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].X, -10);
  EXPECT_EQ(points[1].X, 0);
  // Slots keeps one entry per slot whatever is set, and x = 0 lies in slot 100.
  EXPECT_EQ(e->Slots.size(), 200u);
  EXPECT_TRUE(e->SlotSet[100]);
}

TEST(XyRecorder, ALaterPointReplacesItsColumnAndTheTraceRunsLeftToRight) {
  auto e = Xy(200);
  // Set out of order, the points sit in slots 150, 130, 80 and 170, and TracePoints returns them
  // ordered by slot.
  for (double x : {5.0, 3.0, -2.0, 7.0}) e->SetPoint(x, x * 2);
  e->SetPoint(3.04, 9);  // slot 130 again: replaces (3, 6) with the exact x
  const auto points = TracePoints(*e);
  ASSERT_EQ(points.size(), 4u);
  const double xs[] = {-2, 3.04, 5, 7};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(points[i].X, xs[i]);
  EXPECT_EQ(points[1].Y, 9);

  // NaN is neither stored nor joined.
  e->SetPoint(std::nan(""), 1);
  EXPECT_EQ(TracePoints(*e).size(), 4u);
}

// A point is drawn at the next display tick, again only in the columns between its set
// neighbours, and the picture is the one a whole repaint gives: a point between two, one that
// replaces its column's y among every column set, one past the last, one beyond the y range (the
// line breaks there), a wide pen.
TEST(XyRecorder, APointRepaintsOnlyTheColumnsToItsNeighbours) {
  using TPoints = std::vector<std::pair<double, double>>;
  // 801 points 0.025 apart, one for each column of an 800-pixel plot, so the added (0, -9) has set
  // neighbours one column away on each side.
  TPoints everyColumn;
  for (int i = 0; i <= 800; ++i) everyColumn.push_back({-10 + i / 40.0, 8 * std::sin(i / 30.0)});
  const struct {
    const char* Name;
    int32_t Pen;
    TPoints Before;
    std::pair<double, double> Added;
    double Left, Right;  // the neighbours' x
  } cases[] = {
      {"between two", 0, {{-5, 2}, {5, -3}}, {0, 8}, -5, 5},
      {"replaces", 0, everyColumn, {0, -9}, -0.025, 0.025},
      {"past the last", 0, {{-8, 1}, {-6, 2}}, {9, -9}, -6, 10},
      {"beyond the y range", 0, {{-2, 0}, {2, 0}, {3, 5}}, {0, 50}, -2, 2},
      {"wide pen", 3, {{-1, -9}, {0, 9}, {1, -9}}, {0.5, 9}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh recorder per case, 800 pixels wide, so one slot is 0.025 wide.
    auto e = Xy(800);
    e->Graf->Traces[0]->PenWidth = c.Pen;
    for (const auto& [x, y] : c.Before) e->SetPoint(x, y);
    TRaster& raster = *e->Graf->Raster;
    {
      // Waiting until the existing points have painted keeps those paints out of the events
      // recorded for the added point.
      TPaintEvents shown(raster);  // the plot as it stands
      e->DrawNewPoints();
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown.Count() > 0; }));
    }
    TPaintEvents paints(raster);
    e->SetPoint(c.Added.first, c.Added.second);
    e->DrawNewPoints();
    // Copied before any paint event is handled, so the image holds what DrawNewPoints itself drew.
    const QImage drawn = raster.Picture().copy();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count() > 0; }));
    const QRect painted = paints.Painted.boundingRect();
    // The painted area may reach 2 pixels plus the pen width (at least 1) beyond each neighbour,
    // and the right edge is clipped to the raster, which matters for "past the last" with its
    // neighbour at x = 10.
    EXPECT_GE(painted.left(), raster.XToPixel(c.Left) - 2 - std::max(1, c.Pen));
    EXPECT_LE(painted.right(), std::min(raster.XToPixel(c.Right) + 2 + std::max(1, c.Pen),
                                        raster.width() - 1));
    // Picture() after Invalidate gives the whole repaint that the incremental drawing must match.
    raster.Invalidate();
    EXPECT_TRUE(raster.Picture() == drawn) << "differs from a whole repaint";
  }
}

// Points added between two display ticks, as a Fast run adds them, paint nothing in the step;
// the tick draws the columns all of them changed at once, as a whole repaint draws them, and a
// tick without new points draws nothing.
TEST(XyRecorder, PointsAreDrawnTogetherAtTheDisplayTick) {
  auto e = Xy(400);
  TRaster& raster = *e->Graf->Raster;
  for (double x : {-8.0, 0.0, 8.0}) e->SetPoint(x, -x);
  e->DrawNewPoints();
  QApplication::processEvents();
  TPaintEvents paints(raster);
  const QImage before = raster.Picture().copy();
  // All three points lie between the set points at 0 and 8, so the tick's changed columns span x 0
  // to 8.
  for (double x : {1.0, 2.0, 1.5}) e->SetPoint(x, x);  // between 0 and 8
  QApplication::processEvents();
  EXPECT_EQ(paints.Count(), 0) << "drawn inside the step";
  EXPECT_TRUE(raster.Picture() == before);

  e->DrawNewPoints();
  ASSERT_TRUE(QTest::qWaitFor([&] { return paints.Count() > 0; }));
  EXPECT_GE(paints.Painted.boundingRect().left(), raster.XToPixel(0) - 3);
  EXPECT_LE(paints.Painted.boundingRect().right(), raster.XToPixel(8) + 3);
  const QImage drawn = raster.Picture().copy();
  raster.Invalidate();
  EXPECT_TRUE(raster.Picture() == drawn) << "differs from a whole repaint";

  // Pending paints are flushed before Clear, so the last count holds only what a tick without new
  // points draws.
  QApplication::processEvents();
  paints.Clear();
  e->DrawNewPoints();
  QApplication::processEvents();
  EXPECT_EQ(paints.Count(), 0);
}

// The plot shrinks to 100 slots; the point at x = 1 is dropped when the next point arrives,
// leaving only (-10, 4).
TEST(XyRecorder, AResizeClearsThePlotAtTheNextPoint) {
  auto e = Xy(200);
  e->SetPoint(1, 1);
  e->resize(100 + 32, 192);
  QApplication::processEvents();
  e->SetPoint(-10, 4);
  EXPECT_EQ(e->Slots.size(), 100u);
  const auto points = TracePoints(*e);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Y, 4);
}

// Action 2 calls OnAdd with the recorder; action 1, menu item 1 and ResetRunState each empty the
// trace, and a point is set again before each so every path is checked on its own.
TEST(XyRecorder, HotkeysAndMenuReachTheirActions) {
  auto e = Xy();
  int adds = 0;
  e->OnAdd = [&](TFPXY& sender, uint8_t) {
    EXPECT_EQ(&sender, e.get());
    ++adds;
  };
  ASSERT_EQ(e->HotkeyAktionen->size(), 5);
  EXPECT_EQ(e->Hotkeys.size(), 10u);
  e->SetPoint(1, 1);
  THotkey& h = *e->Hotkeys[0];
  h.Aktion = 2;
  e->HotkeyPressed(&h);
  EXPECT_EQ(adds, 1);
  h.Aktion = 1;
  e->HotkeyPressed(&h);
  EXPECT_TRUE(TracePoints(*e).empty());
  e->SetPoint(1, 1);
  e->MenuClick(1);
  EXPECT_TRUE(TracePoints(*e).empty());
  e->SetPoint(1, 1);
  e->ResetRunState();
  EXPECT_TRUE(TracePoints(*e).empty());
}

TEST(XyRecorder, PenMarkerSitsOnTheMappedPixel) {
  auto e = Xy(200);
  e->MovePenMarker(0, 0);
  const TRaster& r = *e->Graf->Raster;
  // The 8×8 marker sits 2 pixels left of and above the pixel the point maps to.
  EXPECT_EQ(e->PenMarker->geometry(), QRect(r.XToPixel(0) - 2, r.YToPixel(0) - 2, 8, 8));
  EXPECT_FALSE(e->PenMarker->isHidden());
}

TEST(XyRecorder, DialogRefusesAnEmptyReversedOrOverflowingRangeAndAppliesNothing) {
  const struct {
    const char *xl, *xh, *yl, *yh, *message;
  } refused[] = {
      {"2", "2", "-1", "1", "\"Bereich X\": Der Bereich ist leer"},
      {"-1", "1", "0", "0,0", "\"Bereich Y\": Der Bereich ist leer"},
      {"5", "-5", "-1", "1",
       "\"Bereich X\": Der Bereich ist leer, das Ende muss über dem Anfang liegen."},
      {"-1", "1", "2", "-2", "\"Bereich Y\": Der Bereich ist leer, das Ende muss über"},
      {"-1", "1", "0", "1e39", "\"Bereich Y\": \"1e39\" ist nicht erlaubt.\n"
                               "Bitte eine Zahl von -1,7014118E0038 bis 1,7014118E0038 eingeben."},
  };
  // Each case starts with default ranges of -10..10 and one point; "0,0" reads as zero with the
  // German comma, so the Y range is empty.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    auto e = Xy();
    e->SetPoint(1, 1);
    TDialogScript script;
    script.ExpectMessage(QString::fromUtf8(c.message), IDOK);
    ConfirmRanges(c.xl, c.xh, c.yl, c.yh);
    e->EditProperties();
    EXPECT_EQ(e->XRangeLow, -10);
    EXPECT_EQ(e->XRangeHigh, 10);
    EXPECT_EQ(e->YRangeLow, -10);
    EXPECT_EQ(e->YRangeHigh, 10);
    EXPECT_EQ(TracePoints(*e).size(), 1u);  // not cleared either
  }

  // A range text that is no number is refused by its row, named with its axis: the dialog stays
  // open.
  for (const char* text : {"abc", "1,5.3", "0x10"}) {
    SCOPED_TRACE(text);
    auto e = Xy();
    // The message is scripted inside the callback because the row check runs at the OK click while
    // the dialog is still open; `shown` records that the callback ran.
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      RangeRow(d, 1)->Ed()->MaxEdit->setText(QString::fromLatin1(text));
      TDialogScript script;
      script.ExpectMessage(
          QStringLiteral("\"Bereich Y\": \"%1\" ist keine Zahl").arg(QString::fromLatin1(text)),
          IDOK);
      d->OKBtnClick();
      EXPECT_TRUE(d->isVisible());
      d->done(2);
    });
    e->EditProperties();
    EXPECT_TRUE(*shown);
    EXPECT_EQ(e->YRangeHigh, 10);
  }

  auto e = Xy();
  e->SetPoint(1, 1);
  // A comma and a dot are both taken as the decimal separator. Applying new ranges empties the
  // trace and moves the raster's ends, and x = 5, the new upper end, maps to SlotCount, which has
  // no slot.
  ConfirmRanges("0", "5", "-2,5", "2.5");
  EXPECT_EQ(e->EditProperties(), 1);
  EXPECT_EQ(e->XRangeHigh, 5);
  EXPECT_EQ(e->YRangeLow, -2.5);
  EXPECT_TRUE(TracePoints(*e).empty());
  EXPECT_EQ(e->Graf->Raster->XMax, 5);
  EXPECT_EQ(e->SlotIndex(5), e->SlotCount());
}

TEST(XyRecorder, RecordsReadOldAndNewVersionsAndWidenAnEmptyRange) {
  auto e = Xy();
  // Both ranges in this record are empty: x 5..5 widens to 5..5.0005 and y 0..0 to 0..1.
  ReadRecord(*e, RecordV39(0, 0, 5, 5), 39);
  EXPECT_EQ(e->width(), 260);
  EXPECT_EQ(e->YUnit, "bar");
  EXPECT_EQ(e->XUnit, "s");
  EXPECT_EQ(e->Graf->UnitLabel->text(), "bar");
  EXPECT_EQ(e->Graf->XLabel->text(), "s");
  EXPECT_EQ(e->XRangeLow, 5);
  EXPECT_NEAR(e->XRangeHigh, 5.0005, 1e-9);
  EXPECT_EQ(e->YRangeLow, 0);
  EXPECT_EQ(e->YRangeHigh, 1);
  e->SetPoint(5.0002, 3);  // a slot like any other, no division by zero
  ASSERT_EQ(TracePoints(*e).size(), 1u);
  EXPECT_EQ(e->Graf->Raster->XMin, 5);

  // Version 40 adds colours, print settings and comment lines.
  auto a = Xy();
  a->Graf->Raster->GridColor = 0x123456;
  a->Graf->SetTextColor(0x00AA00);
  a->Graf->Headline = "Kennlinie";
  a->Graf->CommentLines = {"eins", "zwei"};
  a->Graf->PrintZoom = 77;
  a->XRangeLow = -1;
  auto b = Xy();
  RoundTrip(*a, *b);
  EXPECT_EQ(b->Graf->Raster->GridColor, TColor(0x123456));
  EXPECT_EQ(b->Graf->CaptionColor, TColor(0x00AA00));
  EXPECT_EQ(b->Graf->CommentLines, QStringList({"eins", "zwei"}));
  EXPECT_EQ(b->XRangeLow, -1);

  // A truncated record changes nothing.
  auto c = Xy();
  // Cutting 3 bytes from a valid record makes ReadFromStream throw EReadError, and the recorder
  // keeps its defaults.
  const QByteArray bytes = Record(*a);
  TMemoryStream in(bytes.left(bytes.size() - 3));
  TReader reader(in);
  EXPECT_THROW(c->ReadFromStream(in, reader, 40), EReadError);
  EXPECT_EQ(c->XRangeLow, -10);
  EXPECT_TRUE(c->Graf->CommentLines.isEmpty());
}

TEST(XyRecorder, ARangeAFileGivesHighEndFirstIsTurnedRound) {
  QTemporaryDir dir;
  const struct {
    const char* Source;
    std::function<void(TFPXY&)> Apply;
  } sources[] = {
      {"record", [](TFPXY& e) { ReadRecord(e, RecordV39(2, -2, 5, -5), 39); }},
      {"settings",
       [&](TFPXY& e) {
         // Keys go under the section "MAIN.XY1", the group passed to LoadSettings joined with
         // BauteilName.
         TIniFile ini(dir.filePath("panel.est"));
         for (const auto& [key, value] : {std::pair{"xRangeLow", "5"}, {"xRangeHigh", "-5"},
                                          {"yRangeLow", "2"}, {"yRangeHigh", "-2"}})
           ini.WriteString("MAIN.XY1", key, value);
         e.BauteilName = "XY1";
         EXPECT_TRUE(e.LoadSettings(ini, "MAIN", false));
       }},
  };
  // A record and a settings file both give each range high end first, and both come out low end
  // first.
  for (const auto& s : sources) {
    SCOPED_TRACE(s.Source);
    auto e = Xy();
    s.Apply(*e);
    EXPECT_EQ(e->XRangeLow, -5);
    EXPECT_EQ(e->XRangeHigh, 5);
    EXPECT_EQ(e->YRangeLow, -2);
    EXPECT_EQ(e->YRangeHigh, 2);
    e->SetPoint(1, 1);
    EXPECT_EQ(TracePoints(*e).size(), 1u) << "no point found its slot";
  }
}

TEST(XyRecorder, SettingsStoreSixKeysAndWidenAnEmptyRange) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("panel.est"));
  auto a = Xy();
  a->BauteilName = "XY1";
  a->XRangeLow = -2;
  a->YUnit = "kPa";
  a->SaveSettings(ini, "MAIN");
  // SaveSettings writes six entries: two ends and a unit for each axis.
  EXPECT_EQ(ini.ReadSection("MAIN.XY1").size(), 6);

  auto b = Xy();
  b->BauteilName = "XY1";
  // With true, LoadSettings succeeds while all keys are present and returns false once xRangeHigh
  // is gone.
  EXPECT_TRUE(b->LoadSettings(ini, "MAIN", true));
  EXPECT_TRUE(b->LoadSettings(ini, "MAIN", false));
  EXPECT_EQ(b->XRangeLow, -2);
  EXPECT_EQ(b->YUnit, "kPa");
  EXPECT_EQ(b->Graf->UnitLabel->text(), "kPa");
  EXPECT_EQ(b->Graf->Raster->XMin, -2);

  ini.WriteString("MAIN.XY1", "yRangeLow", "3");
  ini.WriteString("MAIN.XY1", "yRangeHigh", "3");
  // The unit is cut to 10 characters, the capacity of the unit's short string in the record.
  ini.WriteString("MAIN.XY1", "xRangeUnit", "abcdefghijklmn");
  EXPECT_TRUE(b->LoadSettings(ini, "MAIN", false));
  EXPECT_EQ(b->YRangeLow, 3);
  EXPECT_GT(b->YRangeHigh, 3);
  EXPECT_EQ(b->XUnit, "abcdefghij");

  ini.DeleteKey("MAIN.XY1", "xRangeHigh");
  EXPECT_FALSE(b->LoadSettings(ini, "MAIN", true));
}
