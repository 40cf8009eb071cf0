// A user records a step response: a function generator's square wave drives a PT2 plant, and a
// Y-t recorder on the front panel records both. The circuit is pasted into the real main
// window, the recorder is set up on the panel (time base, range, export prefix), the project is
// saved and opened again, and a run on the manual clock records ten simulated seconds: a clock
// held low for its first half second, inverted, gives the recorder's record input one falling
// edge, so a user who starts the example sees the curves at once. (A power-on reset's 10 ms pulse
// is missed when the first cycles of a slow run lie more than 100 ms apart; the clock's level is
// held, and the inverter and the recorder come after it in the cycle.) Stopping the run saves the recording into the
// program's "Data" folder.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is how
// examples/recorder.prj was made.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "components/analog/math_functions.h"
#include "components/panel_link/yt_recorder.h"
#include "core/pins.h"
#include "core/stream.h"
#include "editor/project_files.h"
#include "panel/front_panel.h"
#include "panel_instruments/recorder.h"
#include "platform/clock.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

// The plant's answer to a unit step at t = 0 with gain 1, time constant 1 s, damping 1.
double StepResponse(double t) { return t <= 0 ? 0 : 1 - (1 + t) * std::exp(-t); }

// Waits for at least one more cycle of the slow run. The counter starts again from 0 once a
// second for the rate display, so any change of it counts.
void OneCycle(TForm1& form) {
  const int64_t before = form.TopSheet->CycleCounter;
  QElapsedTimer waited;
  waited.start();
  while (form.TopSheet->CycleCounter == before && SimRunning && waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_NE(form.TopSheet->CycleCounter, before);
}

}  // namespace

class RecorderExampleTest : public TPanelJourneyFixture {
 protected:
  void SetUp() override {
    TPanelJourneyFixture::SetUp();
    QDir(FDir.path()).mkpath(QStringLiteral("Data"));
  }
};

TEST_F(RecorderExampleTest, StepResponseIsRecordedSavedAndOpenedAgain) {
  TForm1& form = Launch();

  // Left to right: the constants, the generator, the plant, the recorder; each wire turns in a
  // column of the gap it crosses.
  TDraft d;
  TBTFest* frequency = d.AddFixed({200, 200}, 0.04);  // high for the first 12.5 seconds
  TBTFest* one = d.AddFixed({200, 1000}, 1);
  TIOBauteil* vcc = d.Add("TBTVcc", {200, 1800});
  TBTFest* lowFirst = d.AddFixed({200, 2600}, 0.5);
  TBTFest* highEver = d.AddFixed({200, 3000}, 1e6);
  TIOBauteil* pulse = d.Add("TBTPulse", {1200, 2200});
  TIOBauteil* inverter = d.Add("TBTInverter", {2400, 2200});
  TIOBauteil* sg = d.Add("TBTFktGenerator", {1200, 200});
  TIOBauteil* pt2 = d.Add("TBTPT2", {2400, 1000});
  TIOBauteil* yt = d.Add("TBTGraf", {3600, 200});
  d.Wire(frequency->Outputs[0], sg->Inputs[0], 700);
  d.Wire(one->Outputs[0], sg->Inputs[1], 760);
  const TBauteilPin& square = sg->Outputs[3];
  d.Wire(square, pt2->Inputs[0], 1900);
  for (int i = 1; i <= 3; ++i) d.Wire(one->Outputs[0], pt2->Inputs[i], 760);  // P, 1/T, D
  d.Wire(vcc->Outputs[0], pt2->Inputs[4], 2000);
  d.Wire(square, yt->Inputs[2], 1900);
  d.Wire(pt2->Outputs[0], yt->Inputs[3], 3100);
  d.Wire(highEver->Outputs[0], pulse->Inputs[0], 820);
  d.Wire(lowFirst->Outputs[0], pulse->Inputs[1], 880);
  d.Wire(pulse->Outputs[0], inverter->Inputs[0], 2060);
  d.Wire(inverter->Outputs[0], yt->Inputs[0], 3200);  // its falling edge half a second in: record

  d.PasteInto(*form.CurrentSheet);
  auto* recorder = All<TBTGraf>(*form.TopSheet, "TBTGraf").at(0);
  TFPGraf& e = ElementOf<TFPGraf>(recorder);

  // The operator sets the recorder up on the panel: 100 ms time base from its list, the range
  // 0..1.2, a ten-second window and an export prefix.
  e.SetBounds(20, 20, 520, 300);
  e.ControlFrame->TB_Combo->setCurrentIndex(6);
  e.TimebaseChanged();
  e.YRangeLow = -0.2;
  e.YRangeHigh = 1.2;
  e.TimeWindow = 10;
  e.SetYUnit(QStringLiteral("V"));
  e.FilePrefix = QStringLiteral("Sprung");
  e.Graf->Headline = QStringLiteral("PT2-Sprungantwort");
  e.ZoomReset();
  Frontplatte->resize(580, 360);  // the whole recorder in sight

  SaveExample(form, QStringLiteral("recorder.prj"));
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  // Opened again: the recorder keeps what the operator set.
  TForm1& again = StartWithProject(Path(QStringLiteral("recorder.prj")));
  TFPGraf& r = ElementOf<TFPGraf>(All<TBTGraf>(*again.TopSheet, "TBTGraf").at(0));
  EXPECT_EQ(r.TimebaseIndex, 6);
  EXPECT_EQ(r.FilePrefix, "Sprung");
  EXPECT_EQ(r.TimeWindow, 10);
  EXPECT_EQ(r.YUnit, "V");
  EXPECT_EQ(r.Graf->Headline, "PT2-Sprungantwort");
  EXPECT_EQ(r.pos(), QPoint(20, 20));

  // Ten simulated seconds on the manual clock: the inverted clock starts the recording half a
  // second in, then a sample every 100 ms, with two 50 ms cycles in between.
  TManualClock clock;
  clock.DateTime = 46000.5;
  TManualClockGuard guard(clock);
  again.cbSpeed->setCurrentIndex(1);
  // The samples come from the simulated clock below: the real sample timer, which the start of
  // the recording starts, must add none while the cycles process events.
  r.SampleTimer.blockSignals(true);
  again.StartSimulation();
  ASSERT_TRUE(SimRunning);
  OneCycle(again);
  double started = 0;  // simulated seconds from the run's start to the recording's
  for (int i = 0; i < 12 && !r.Running; ++i) {
    clock.Advance(50);
    started += 0.05;
    OneCycle(again);
  }
  ASSERT_TRUE(r.Running) << "the run starts the recording";
  EXPECT_EQ(r.ControlFrame->StatusLabel->text(), "REC");
  for (int k = 0; k <= 100; ++k) {
    r.OnSampleTimer();
    for (int i = 0; i < 2; ++i) {
      clock.Advance(50);
      OneCycle(again);
    }
  }
  ASSERT_EQ(r.Channels[0].size(), 101u);
  ASSERT_EQ(r.Channels[1].size(), 101u);
  // The plant's output within one sample time of its step response, the square wave at 1.
  EXPECT_NEAR(started, 0.5, 0.06);
  const double ts = r.SampleTime;
  for (size_t k = 0; k < r.Channels[1].size(); ++k) {
    const TGrafPoint& p = r.Channels[1][k];
    EXPECT_NEAR(p.X, double(k) * ts, 1e-9);
    EXPECT_GE(p.Y, StepResponse(started + p.X - ts) - 0.01) << p.X;
    EXPECT_LE(p.Y, StepResponse(started + p.X + ts) + 0.01) << p.X;
    EXPECT_EQ(r.Channels[0][k].Y, 1) << p.X;
  }
  EXPECT_GT(r.Channels[1].back().Y, 0.99);

  // Stopping the run ends the recording and saves it into the data folder.
  StopRun(again);
  EXPECT_EQ(r.ControlFrame->StatusLabel->text(), "STOP");
  const QStringList saved =
      QDir(Path(QStringLiteral("Data"))).entryList({QStringLiteral("Sprung*.GRF")}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  r.LoadGrf(Path(QStringLiteral("Data/")) + saved[0]);
  EXPECT_EQ(r.Channels[1].size(), 101u);
  EXPECT_NEAR(r.Channels[1][50].Y, StepResponse(started + 5), 0.03);
}
