#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <memory>

#include "core/real48.h"
#include "panel_instruments/recorder.h"
#include "platform/clock.h"
#include "tests/panel_instruments/instrument_fixtures.h"

namespace {

// A shown recorder whose plot area is plotW pixels wide.
std::unique_ptr<TFPGraf> Recorder(int plotW = 288) {
  auto r = NewInstrument<TFPGraf>("TFPGraf");
  r->resize(plotW + 30 + 2 * r->FrameWidth(), 192);
  r->show();
  QApplication::processEvents();
  EXPECT_EQ(r->Graf->Raster->width(), plotW);
  return r;
}

}  // namespace

TEST(Recorder, DefaultsAndTimebaseTable) {
  auto r = Recorder();
  EXPECT_EQ(r->Graf->Traces.size(), 4u);
  EXPECT_EQ(r->Graf->Traces[1]->Color, clBlue);
  EXPECT_EQ(r->Graf->UnitLabel->text(), "mV");
  // The sample time of the first time base, which the new element shows in its list.
  EXPECT_EQ(r->TimebaseIndex, 0);
  EXPECT_EQ(r->SampleTime, Real48ToDouble(DoubleToReal48(TimebaseSeconds(0)).data()));
  EXPECT_EQ(r->ControlFrame->TB_Combo->count(), 20);
  EXPECT_EQ(r->ControlFrame->TB_Combo->itemText(14), "1 min");
  struct Case {
    int16_t index;
    double seconds;
    int combo;
  };
  for (const Case& k : {Case{12, 10, 12}, Case{0, 0.001, 0}, Case{25, 0.001, -1}, Case{-1, 0.001, -1}}) {
    r->TimebaseIndex = k.index;
    r->ApplyTimebase();
    EXPECT_NEAR(r->SampleTime, k.seconds, 1e-12) << k.index;
    EXPECT_EQ(r->ControlFrame->TB_Combo->currentIndex(), k.combo) << k.index;
  }
}

TEST(Recorder, ChannelStopsAtItsCapacityAndNeverGrowsBeyondIt) {
  auto r = Recorder();
  int stops = 0;
  r->OnStop = [&](TFPGraf&) { ++stops; };
  for (int i = 0; i < kChannelCapacity - 1; ++i) r->AddPoint(2, i * 0.1, i);
  EXPECT_EQ(stops, 0);
  const TGrafPoint* first = &r->Channels[2][0];
  r->AddPoint(2, 1, 1);
  EXPECT_EQ(stops, 1);
  r->AddPoint(2, 1, 1);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(r->Channels[2].size(), size_t(kChannelCapacity));
  EXPECT_EQ(&r->Channels[2][0], first);  // the traces' addresses stayed valid
  r->AddPoint(4, 0, 0);                   // no such channel
  r->AddPoint(-1, 0, 0);
  EXPECT_EQ(stops, 2);
}

TEST(Recorder, FollowsTheNewestSampleOnePerPixel) {
  auto r = Recorder(300);
  r->SetSampleTime(1);
  for (int i = 0; i < 50; ++i) r->AddPoint(0, i, std::sin(i / 5.0));
  r->UpdateView(50);
  // 50 samples: the view ends one sample before 50 s and is one sample per pixel wide.
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 49);
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMin, 50 - 300);
  EXPECT_EQ(r->Graf->YScale->YMin, -10);
  // The trace shows every visible sample, from the one before the left edge.
  EXPECT_EQ(r->Graf->Traces[0]->Points.size(), 50u);
  EXPECT_EQ(r->Graf->Traces[0]->Points[0], &r->Channels[0][0]);
}

TEST(Recorder, RebuildKeepsAboutOnePointPerPixelColumn) {
  auto r = Recorder(300);
  r->SetSampleTime(1);
  for (int i = 0; i < 3500; ++i) r->AddPoint(1, i, i % 7);
  r->AddPoint(3, 0, 1);  // one point: that trace is left alone
  r->Graf->SetRange(0, 3000, -10, 10);
  const auto& pts = r->Graf->Traces[1]->Points;
  // 3000 samples over 300 columns: every 10th sample, then the first one beyond the view.
  ASSERT_EQ(pts.size(), 302u);
  EXPECT_EQ(pts[0], &r->Channels[1][0]);
  EXPECT_EQ(pts[1], &r->Channels[1][10]);
  EXPECT_EQ(pts[300], &r->Channels[1][3000]);
  EXPECT_EQ(pts[301], &r->Channels[1][3010]);
  EXPECT_TRUE(r->Graf->Traces[3]->Points.empty());
  // Scrolled past the data: nothing visible.
  r->Graf->SetRange(5000, 6000, -10, 10);
  EXPECT_TRUE(pts.empty());
}

TEST(Recorder, VisibleSamplesRoundHalfToEvenAndSurviveSampleTimeZero) {
  auto r = Recorder();
  r->SetSampleTime(1);
  r->Graf->SetRange(2.5, 7.5, 0, 1);
  EXPECT_EQ(r->VisibleStartSample(), 2);
  EXPECT_EQ(r->VisibleEndSample(), 8);
  r->SampleTime = 0;  // as a damaged stream could leave it
  EXPECT_EQ(r->VisibleStartSample(), 0);
  r->AddPoint(0, 0, 1);
  r->AddPoint(0, 0, 2);
  r->UpdateView(1);
  r->RebuildTraces();
  EXPECT_EQ(r->Graf->XScale->XMin, 2.5);  // a zero-width view is refused
}

TEST(Recorder, ZoomAllWidensAFlatRecordingByAHundredThousand) {
  auto r = Recorder();
  r->ZoomAll();  // no data: nothing changes
  EXPECT_EQ(r->Graf->YScale->YMin, -10);
  for (int i = 0; i < 5; ++i) r->AddPoint(0, i, 3);
  r->ZoomAll();
  EXPECT_DOUBLE_EQ(r->Graf->YScale->YMin, -99997);
  EXPECT_DOUBLE_EQ(r->Graf->YScale->YMax, 100003);
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 4);
  // While recording, zoom-all waits for the stop.
  r->SetRunning(true);
  r->AddPoint(0, 9, 3);
  r->ZoomAll();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 4);
}

TEST(Recorder, TimeWindowRepaintsAtMostOncePerPixelColumnOfTime) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  auto r = Recorder(500);
  r->TimeWindow = 10;  // 20 ms per column
  r->AddPoint(0, 0, 1);
  r->UpdateView(1);
  EXPECT_NEAR(r->Graf->XScale->XMin, r->SampleTime - 10, 1e-9);  // one sample in
  const int64_t first = r->LastRepaint;
  clock.Advance(19);
  r->UpdateView(1);
  EXPECT_EQ(r->LastRepaint, first);
  clock.Advance(1);
  r->UpdateView(1);
  EXPECT_EQ(r->LastRepaint, clock.Counter);
}

TEST(Recorder, TimebaseChangeWhileRunningRestartsTheSameAction) {
  auto r = Recorder();
  QStringList calls;
  r->OnZeitbasis = [&](TFPGraf&) { calls << "zeitbasis"; };
  r->OnStop = [&](TFPGraf& e) {
    calls << "stop";
    e.SetRunning(false);
  };
  r->OnAufnahme = [&](TFPGraf&) { calls << "aufnahme"; };
  r->OnWiedergabe = [&](TFPGraf&) { calls << "wiedergabe"; };
  r->AddPoint(0, 0, 1);
  r->AddPoint(0, 0.1, 2);
  r->PlaybackMode = true;
  r->SetRunning(true);
  EXPECT_TRUE(r->Graf->PlayCursor->isVisibleTo(r.get()));
  EXPECT_FALSE(r->ControlFrame->TB_Combo->isEnabled());
  r->SetSampleTime(0.5);
  EXPECT_EQ(calls, QStringList({"zeitbasis", "stop", "wiedergabe"}));
  EXPECT_EQ(r->Channels[0].size(), 2u);  // a playback keeps the recording
  EXPECT_FALSE(r->PlaybackMode);
  EXPECT_FALSE(r->Graf->PlayCursor->isVisibleTo(r.get()));

  calls.clear();
  r->SetRunning(true);
  r->SetSampleTime(0.2);
  EXPECT_EQ(calls, QStringList({"zeitbasis", "stop", "aufnahme"}));
  EXPECT_TRUE(r->Channels[0].empty());  // a recording starts over
}

TEST(Recorder, ViewCommandsUseThePresetRange) {
  auto r = Recorder();
  r->YRangeLow = -1;
  r->YRangeHigh = 4;
  r->Graf->SetRange(10, 20, 0, 100);
  r->PageForward();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMin, 20);
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 30);
  EXPECT_DOUBLE_EQ(r->Graf->YScale->YMax, 4);
  r->PageBack();
  r->PageBack();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMin, 0);
  r->TimeWindow = 60;
  r->ZoomReset();
  EXPECT_DOUBLE_EQ(r->Graf->XScale->XMax, 60);
  // The cursor read-out carries the unit.
  r->Graf->Raster->XText = "t = 1";
  r->Graf->Raster->YText = "y = 2";
  r->CursorMoved();
  EXPECT_EQ(r->ControlFrame->yPosLabel->text(), "y = 2 mV");
  r->SetRunning(true);
  EXPECT_TRUE(r->ControlFrame->yPosLabel->text().isEmpty());
  EXPECT_TRUE(r->Graf->RunLock && r->Graf->Raster->Locked);
}
