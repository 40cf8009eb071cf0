// Instruments on the front panel: a two-channel scope watches a signal generator's sine and
// square wave, triggered on the rising sine; a logic analyser records an 8-bit counter clocked
// by the square wave, one sample per 50 ms tick. The run and its timers are real.
//
// ExampleIsMadeInTheMainWindow puts the circuit together, sets the instruments up in their
// windows and saves the project; with KAL_WRITE_EXAMPLE set that is examples/instruments.prj.
// OperatorRunsTheExample opens it and runs it. The panel's right half is left free.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "components/analog/math_functions.h"
#include "components/panel_link/instrument_components.h"
#include "core/stream.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"

namespace {

using InstrumentsExampleTest = TPanelJourneyFixture;

}  // namespace

TEST_F(InstrumentsExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d;
  TBTFest* frequency = d.AddFixed({200, 200}, 5, 1);  // 5 Hz
  TBTFest* amplitude = d.AddFixed({200, 1000}, 4, 2);  // 4 V
  TIOBauteil* sg = d.Add("TBTFktGenerator", {1200, 200});
  TIOBauteil* scope = d.Add("TBT_Scope", {2600, 200});
  TIOBauteil* counter = d.Add("TBTCNT8", {1200, 1400});
  // Half a pin step lower than the counter, so that no wire runs along another's row.
  TIOBauteil* analyser = d.Add("TBT_Analyser", {2600, 1410});
  d.Wire(frequency->Outputs[0], sg->Inputs[0], 700);
  d.Wire(amplitude->Outputs[0], sg->Inputs[1], 760);
  d.Wire(sg->Outputs[4], scope->Inputs[0]);  // SIN on A
  d.Wire(sg->Outputs[3], scope->Inputs[1]);  // REC on B, and the counter's clock
  d.Wire(sg->Outputs[3], counter->Inputs[0]);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 10; ++j) ASSERT_NE(counter->Outputs[1 + i].Y(), analyser->Inputs[j].Y());
  // D0 takes the counter's lowest bit.
  for (int i = 0; i < 8; ++i) d.Wire(CountBit(*counter, i), analyser->Inputs[i], 2300 - 20 * i);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // The operator sets the scope up in its window: 50 ms/div, trigger on A rising through 0 V,
  // 2 V/div on A and 5 V/div on B, green screen.
  auto* s = All<TBT_Scope>(sheet, "TBT_Scope").at(0);
  auto& scopeElement = ElementOf<TFP_Scope>(s);
  ASSERT_EQ(scopeElement.Oszillograph, s->Window()) << "the window is docked in its element";
  TOscillograph& w = *s->Window();
  ShowSineAndSquare(w, 5);
  scopeElement.SetBounds(12, 12, 420, 250);

  // The analyser: channel names Q0..Q7, the 50 ms time clock, recording in a loop.
  auto* a = All<TBT_Analyser>(sheet, "TBT_Analyser").at(0);
  auto& analyserElement = ElementOf<TFP_Analyser>(a);
  ASSERT_EQ(analyserElement.Analyser, a->Window());
  TMyAnalyser& an = *a->Window();
  for (int i = 0; i < 8; ++i) an.Labels[size_t(i)]->setText(QStringLiteral("Q%1").arg(i));
  an.FillTriggerList();
  an.RB_Time->setChecked(true);
  an.RB_TimeClick();
  an.CB_TimeBase->setCurrentIndex(0);
  an.SetTriggerIndex(1);
  analyserElement.SetBounds(12, 274, 420, 250);
  // The analyser's last row clear of the alignment bar that edit mode shows at the bottom.
  Frontplatte->resize(900, 600);

  SaveExample(form, QStringLiteral("instruments.prj"));
}

TEST_F(InstrumentsExampleTest, OperatorRunsTheExample) {
  OpenExample(QStringLiteral("instruments.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  auto* s = All<TBT_Scope>(top, "TBT_Scope").at(0);
  auto* a = All<TBT_Analyser>(top, "TBT_Analyser").at(0);
  ASSERT_NE(s->Window(), nullptr);
  ASSERT_NE(a->Window(), nullptr);
  TOscillograph& w = *s->Window();
  TMyAnalyser& an = *a->Window();
  // The settings came back with the project.
  EXPECT_EQ(w.TimebaseMs(), 50);
  EXPECT_EQ(w.GetTriggerIndex(), 2);
  EXPECT_DOUBLE_EQ(w.RangeA, 2.0);
  EXPECT_EQ(w.FarbStil, 1);
  EXPECT_EQ(an.Labels[3]->text(), "Q3");
  EXPECT_EQ(an.ClockMode(), 1);
  EXPECT_EQ(an.GetTriggerIndex(), 1);
  EXPECT_EQ(ElementOf<TFP_Scope>(s).Oszillograph, &w);
  EXPECT_TRUE(w.isVisible()) << "docked in its element on the shown panel";
  ExpectEveryElementInSight();

  // A fast run, as an operator watching instruments would choose; it returns when stopped.
  // A poll between cycles takes the scope's first whole sweep and the analyser's first 30
  // samples as they stand, then stops the run.
  std::array<std::array<float, TOscillograph::kSampleCount>, 2> sweep{};
  std::vector<int> counts;
  bool started = false, swept = false;
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!SimRunning) return;
    started |= w.Aufnahme;
    if (started && !swept && !w.Aufnahme) {
      swept = true;
      sweep = w.Samples;
    }
    if (counts.empty() && a->SampleIndex() >= 30) {
      for (int k = 0; k < 30; ++k) {
        int v = 0;
        for (int bit = 0; bit < 8; ++bit)
          v |= an.Channels[size_t(bit)]->Samples[size_t(k)] << bit;
        counts.push_back(v);
      }
    }
    if ((swept && !counts.empty()) || elapsed.elapsed() > 15000) form.SB_StopClick();
  });
  poll.start();
  form.cbSpeed->setCurrentIndex(0);
  form.StartSimulation();
  poll.stop();
  ASSERT_FALSE(SimRunning);

  // A whole sweep of 500 ms, started where the sine rose through 0 V.
  ASSERT_TRUE(swept) << "no sweep ended within 15 s ";
  EXPECT_TRUE(w.ChannelAVisible);
  EXPECT_TRUE(w.ChannelBVisible);
  const auto& sine = sweep[0];
  EXPECT_GT(*std::max_element(sine.begin(), sine.begin() + 100), 3.0f);
  EXPECT_LT(*std::min_element(sine.begin(), sine.begin() + 100), -3.0f);
  EXPECT_GE(sine[0], -0.5f) << "the sweep starts where the sine rises through 0 V";
  for (int i = 0; i < 100; ++i) EXPECT_EQ(std::abs(sweep[1][size_t(i)]), 4.0f) << i;

  // The analyser recorded the counter, which counts up by the square wave.
  ASSERT_EQ(counts.size(), 30u) << "the analyser took no 30 samples within 15 s";
  QStringList shown;
  for (int v : counts) shown << QString::number(v);
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << shown.join(u' ').toStdString();
  EXPECT_GT(counts.back(), counts.front()) << "the counter went on during the recording";
  EXPECT_FALSE(w.Aufnahme);
  EXPECT_FALSE(an.Aufnahme);
}

// The analyser as its user watches it: the first recording of a run shows as it grows (at the
// 50 ms time clock a whole one takes five seconds), and a restarted run shows nothing of the
// last run's traces before it has samples of its own.
TEST_F(InstrumentsExampleTest, TheAnalyserShowsOnlyWhatThisRunRecorded) {
  OpenExample(QStringLiteral("instruments.prj"));
  TForm1& form = Form();
  auto* a = All<TBT_Analyser>(*form.TopSheet, "TBT_Analyser").at(0);
  TMyAnalyser& an = *a->Window();
  TKanalDisplay& trace = *an.Channels[0];
  // Painted samples: pixels of the trace's colour.
  auto painted = [&] { return PixelsOf(trace, trace.Farbe); };
  ASSERT_EQ(painted(), 0) << "nothing recorded yet";
  StartRun(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted() > 0; }, 10000)) << "the traces stay empty";
  EXPECT_TRUE(an.Aufnahme) << "shown while the first recording still runs";
  StopRun(form);
  EXPECT_GT(painted(), 0) << "a stopped run keeps what it recorded";

  // Restarted: the traces start empty, then show the new recording as it grows.
  form.StartSimulation();
  ASSERT_TRUE(SimRunning);
  EXPECT_EQ(painted(), 0) << "the last run's traces were still shown";
  EXPECT_TRUE(QTest::qWaitFor([&] { return painted() > 0; }, 10000));
  StopRun(form);
}

// A change of settings during a run prepares the run again but is no new run: a recording the
// operator took stays on the analyser through either run-time configuration, and only the next
// run starts with empty traces.
TEST_F(InstrumentsExampleTest, TheAnalyserKeepsItsTracesThroughARunTimeConfiguration) {
  OpenExample(QStringLiteral("instruments.prj"));
  TForm1& form = Form();
  auto* a = All<TBT_Analyser>(*form.TopSheet, "TBT_Analyser").at(0);
  TMyAnalyser& an = *a->Window();
  TKanalDisplay& trace = *an.Channels[0];
  auto painted = [&] { return PixelsOf(trace, trace.Farbe); };
  // One recording on the operator's trigger, a sample every cycle: nothing records after it.
  an.SetTriggerIndex(0);
  an.RB_System->setChecked(true);
  an.RB_SystemClick();
  an.CB_Systemtakt->setCurrentIndex(0);

  for (void (TForm1::*configure)() :
       {&TForm1::ConfigureApplicationAtRuntime, &TForm1::ConfigureHardwareAtRuntime}) {
    StartRun(form);
    EXPECT_EQ(painted(), 0) << "the last run's traces were still shown";
    an.SB_Start->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !an.ManualTriggerPending() && !an.Aufnahme; }, 10000))
        << "no recording";
    const int shown = painted();
    ASSERT_GT(shown, 0);

    // The configuration tree is closed at once; this program has no hardware dialog.
    QTimer::singleShot(0, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    (form.*configure)();
    ASSERT_TRUE(SimRunning);
    Cycles(form, 20);
    EXPECT_EQ(painted(), shown) << "the recording went with the configuration";
    StopRun(form);
  }
}
