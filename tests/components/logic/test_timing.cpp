/*
 * Tests the timing classes: the monoflop and its adjustable form, the switch delay, the step
 * delay, the power-on reset and ground. Each test builds a TComponentBench, sets inputs, starts it
 * and steps it. TComponentBench::Advance moves the time that the time-driven classes read, so
 * pulse lengths can be checked to the millisecond. The switch delay is driven by calls to its
 * TimerTick instead. Records are built by hand with TWriter to check the old and new monoflop
 * layouts, and the dialog test edits settings through the default property dialog.
 */
#include "components/logic/timing.h"

#include <QLineEdit>
#include <QCheckBox>
#include <QSpinBox>

#include "core/stream.h"
#include "tests/components/logic/registers_test_util.h"

namespace test_timing {

namespace {

class Timing : public LogicTest {};
class TimingDialog : public LogicDialogTest {};

enum : int32_t { E, RST };       // monoflop inputs ("/RST" is input 2 on the adjustable one)
enum : int32_t { NQ, QOUT };     // "/Q", "Q"

// Checks Q and /Q together, so a stuck output on either side is caught.
void ExpectPulse(const TComponentBench& b, bool q) {
  EXPECT_EQ(b.High(QOUT), q);
  EXPECT_EQ(b.High(NQ), !q);
}

// A falling edge on "|E".
void Trigger(TComponentBench& b) {
  b.SetDigital(E, true).Step();
  b.SetDigital(E, false).Step();
}

TEST_F(Timing, ClassesHaveTheirPinsAndSettings) {
  // One row per class: pin names, prefix, help context, the TimeDriven and Editable flags, and the
  // French caption.
  struct Row {
    const char* Cls;
    std::vector<const char*> In;
    std::vector<const char*> Out;
    const char* Prefix;
    int32_t Help;
    bool TimeDriven;
    bool Editable;
    const char* Fr;
  };
  const Row rows[] = {
      {"TBTMonoFlop", {"|E", "/RST"}, {"/Q", "Q"}, "MF", 18280, true, true, "Monoflop"},
      {"TBTMonoFlopDyn", {"|E", "T", "/RST"}, {"/Q", "Q"}, "MFD", 18281, true, true,
       "Monoflop ajustable"},
      {"TBTOnOffDelay", {"In"}, {"Out"}, "DLY", 18295, true, true, "Interrupteur\rtemporisé"},
      {"TBTVerzoegerung", {"E"}, {"A"}, "DLY", 18535, false, true, "Délais"},
      {"TBTPowerOnReset", {}, {""}, "PON", 18540, false, false, "Reset à la mise\rsous tension"},
      {"TBTMasse", {}, {""}, "", 18525, false, false, "Masse"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Cls);
    auto c = CreateBauteil(QString::fromLatin1(r.Cls));
    auto* io = dynamic_cast<TIOBauteil*>(c.get());
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(io->InputCount, int32_t(r.In.size()));
    ASSERT_EQ(io->OutputCount, int32_t(r.Out.size()));
    for (size_t i = 0; i < r.In.size(); ++i)
      EXPECT_EQ(io->Inputs[int32_t(i)].Name(), QString::fromUtf8(r.In[i]));
    for (size_t i = 0; i < r.Out.size(); ++i)
      EXPECT_EQ(io->Outputs[int32_t(i)].Name(), QString::fromUtf8(r.Out[i]));
    EXPECT_EQ(io->Prefix, QString::fromLatin1(r.Prefix));
    EXPECT_EQ(io->HelpContext, r.Help);
    EXPECT_EQ(io->TimeDriven, r.TimeDriven);
    EXPECT_EQ(io->Editable, r.Editable);
    // French applies only to the caption check at the end of each row.
    TLanguageGuard french(2);
    EXPECT_EQ(io->GetTypeCaption(), QString::fromUtf8(r.Fr));
  }
  // Without a prefix the hint starts with the type caption.
  auto ground = CreateBauteil(QStringLiteral("TBTMasse"));
  EXPECT_EQ(ground->GetHint(), QStringLiteral("Masse"));
}

TEST_F(Timing, MonoflopTriggersOnFallingEdgesOnly) {
  TComponentBench b("TBTMonoFlop");
  // Open leaves |E unconnected, and an unconnected |E reads high.
  b.Open(E);
  b.Start();
  ExpectPulse(b, false);
  b.Step(20);  // unconnected "|E" reads high: never triggers
  ExpectPulse(b, false);
  b.SetDigital(E, false).Step();  // high -> low: the first falling edge
  ExpectPulse(b, true);

  // A rising edge, low to high, must not start a pulse.
  TComponentBench rising("TBTMonoFlop");
  rising.SetDigital(E, false);
  rising.Start();
  rising.Step();
  rising.SetDigital(E, true).Step(5);
  ExpectPulse(rising, false);
}

TEST_F(Timing, MonoflopRetriggerExtendsThePulse) {
  for (bool retrigger : {true, false}) {
    SCOPED_TRACE(retrigger);
    TComponentBench b("TBTMonoFlop");
    // Both settings run the same timeline with a 1 s pulse and edges at 0 and 600 ms.
    b.As<TBTMonoFlop>().Retrigger = retrigger;
    b.Start();
    Trigger(b);
    ExpectPulse(b, true);
    TComponentBench::Advance(600);
    Trigger(b);
    // 999 ms after the first edge the pulse is still running either way.
    TComponentBench::Advance(399);
    b.Step();
    ExpectPulse(b, true);
    TComponentBench::Advance(1);  // 1.0 s after the first edge
    b.Step();
    // At 1000 ms only a retriggered pulse stays high, since it now ends at 600 + 1000 = 1600 ms.
    // Without retrigger the second edge was ignored.
    EXPECT_EQ(b.High(QOUT), retrigger);
    TComponentBench::Advance(599);
    b.Step();
    EXPECT_EQ(b.High(QOUT), retrigger);
    TComponentBench::Advance(1);  // 1.6 s
    b.Step();
    ExpectPulse(b, false);
  }
}

TEST_F(Timing, MonoflopResetEndsThePulseAndSwallowsTheEdge) {
  TComponentBench b("TBTMonoFlop");
  // RST true keeps the reset released for the first pulse.
  b.SetDigital(RST, true);
  b.Start();
  Trigger(b);
  ExpectPulse(b, true);
  // Pulling /RST low ends the running pulse in this step.
  b.SetDigital(RST, false).Step();
  ExpectPulse(b, false);
  // An edge in the same step as the reset is lost, also after the reset ends.
  b.SetDigital(E, true).Step();
  b.SetDigital(E, false).Step();
  // After the release there is no late pulse, and Triggered shows the edge was not stored.
  b.SetDigital(RST, true).Step();
  ExpectPulse(b, false);
  EXPECT_FALSE(b.As<TBTMonoFlop>().Triggered);
}

TEST_F(Timing, MonoflopDurationZeroOrFromTheInput) {
  TComponentBench zero("TBTMonoFlop");
  // A duration of 0 s.
  zero.As<TBTMonoFlop>().Duration = 0;
  zero.Start();
  Trigger(zero);
  ExpectPulse(zero, false);  // ended in the step that started it

  TComponentBench dyn("TBTMonoFlopDyn");
  // Input 1 is T, the duration in seconds; 0.0004 s gives 0 ms.
  dyn.Set(1, 0.0004);
  dyn.Start();
  Trigger(dyn);
  EXPECT_EQ(dyn.As<TBTMonoFlopDyn>().DurationMs, 0);
  ExpectPulse(dyn, false);

  // 2.5 s becomes 2500 ms: the output is high at 2499 ms and low at 2500.
  dyn.Set(1, 2.5);
  Trigger(dyn);
  EXPECT_EQ(dyn.As<TBTMonoFlopDyn>().DurationMs, 2500);
  TComponentBench::Advance(2499);
  dyn.Step();
  ExpectPulse(dyn, true);
  TComponentBench::Advance(1);
  dyn.Step();
  ExpectPulse(dyn, false);
  // The reset of the adjustable one is input 2.
  Trigger(dyn);
  dyn.SetDigital(2, false).Step();
  ExpectPulse(dyn, false);
}

TEST_F(Timing, RunningPulseIsRetainedAndRunsAgainInFull) {
  TComponentBench b("TBTMonoFlop");
  b.Start();
  Trigger(b);
  // Stopped 700 ms into the 1 s pulse.
  TComponentBench::Advance(700);
  b.Stop();
  // The running pulse is stored as Triggered = 1.
  EXPECT_EQ(ConfigParserValue(b.StateFile(), b.Section(), "Triggered"), "1");
  ExpectPulse(b, false);  // the stop resets as the start does
  // Time that passes while stopped does not use up the pulse.
  TComponentBench::Advance(5000);
  // Start resumes the pulse and runs the full 1000 ms from here, not the 300 ms that were left.
  b.Start();
  ExpectPulse(b, true);
  TComponentBench::Advance(999);
  b.Step();
  ExpectPulse(b, true);
  TComponentBench::Advance(1);
  b.Step();
  ExpectPulse(b, false);
}

// Writes a monoflop record: version 40 and later add the run-time flag and the user text, the
// integer 20 follows, and withTail appends the retrigger flag and the duration as a float.
QByteArray MonoFlopRecord(uint8_t version, bool withTail) {
  // The record fields in order: DataVersion, X, Y, 2 inputs, 2 outputs, not mirrored, four
  // inversion flags, then (version 40) run-time flag and user text.
  TMemoryStream s;
  TWriter w(s);
  for (int v : {0, 300, 300, 2, 2}) w.WriteInteger(v);
  w.WriteBoolean(false);
  for (int k = 0; k < 4; ++k) w.WriteBoolean(false);
  if (version >= 40) {
    w.WriteBoolean(false);
    w.WriteString(QStringLiteral("MF"));
  }
  w.WriteInteger(20);
  if (withTail) {
    w.WriteBoolean(false);
    w.WriteFloat(0.25L);
  }
  return s.Data();
}

TEST_F(Timing, MonoflopRecordOldAndNew) {
  // A version 39 record without tail takes its duration from the integer, 20 * 0.05 = 1 s, and has
  // retrigger on.
  auto old = TComponentBench::ReadRecord("TBTMonoFlop", MonoFlopRecord(39, false), 39);
  auto& o = dynamic_cast<TBTMonoFlop&>(*old);
  EXPECT_EQ(o.Duration, 20 * 0.05L);
  EXPECT_TRUE(o.Retrigger);

  // A version 42 record with tail reads its duration as the float 0.25 s, not from the integer,
  // and reads retrigger as false.
  auto now = TComponentBench::ReadRecord("TBTMonoFlop", MonoFlopRecord(42, true), 42);
  auto& n = dynamic_cast<TBTMonoFlop&>(*now);
  EXPECT_EQ(n.Duration, 0.25L);
  EXPECT_FALSE(n.Retrigger);

  TComponentBench b("TBTMonoFlop");
  b.As<TBTMonoFlop>().Duration = 1.5L;
  b.As<TBTMonoFlop>().Retrigger = false;
  // The expected end of a current record: integer 0, retrigger false, then the float duration.
  TMemoryStream tail;
  TWriter w(tail);
  w.WriteInteger(0);
  w.WriteBoolean(false);
  w.WriteFloat(1.5L);
  EXPECT_TRUE(b.Record().endsWith(tail.Data()));
  auto copy = b.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBTMonoFlop&>(*copy).Duration, 1.5L);
  // The last line of the hint shows the duration with a decimal comma.
  EXPECT_TRUE(b.Component().GetHint().endsWith(QStringLiteral("\r1,5 s")));

  TComponentBench dyn("TBTMonoFlopDyn");
  dyn.As<TBTMonoFlopDyn>().Retrigger = false;
  // The adjustable one ends its record with the retrigger flag and writes no duration float.
  EXPECT_TRUE(dyn.Record().endsWith(Bytes({8})));  // Boolean false
  EXPECT_FALSE(dynamic_cast<TBTMonoFlopDyn&>(*dyn.RoundTrip()).Retrigger);
}

TEST_F(Timing, SwitchDelayFollowsEdgesAfterTheirDelays) {
  TComponentBench b("TBTOnOffDelay");
  auto& c = b.As<TBTOnOffDelay>();
  // An on delay of 10 ticks; the off delay stays 0.
  c.OnDelay = 10;
  b.SetDigital(0, false);
  b.Start();
  b.Step();
  EXPECT_FALSE(b.High(0));
  // One timer tick followed by one step, so the output is read after every tick.
  auto tick = [&](int n) {
    for (int k = 0; k < n; ++k) {
      c.TimerTick();
      b.Step();
    }
  };
  // A 0.3 s pulse (6 ticks) is swallowed.
  b.SetDigital(0, true).Step();
  tick(6);
  b.SetDigital(0, false).Step();
  tick(20);
  EXPECT_FALSE(b.High(0));
  // A 1 s pulse: high from the tenth tick after the rising edge to the falling edge.
  b.SetDigital(0, true).Step();
  tick(9);
  EXPECT_FALSE(b.High(0));
  // The tenth tick after the rise switches the output on.
  tick(1);
  EXPECT_TRUE(b.High(0));
  tick(10);
  EXPECT_TRUE(b.High(0));
  b.SetDigital(0, false).Step();  // off delay 0: low at once
  EXPECT_FALSE(b.High(0));

  // Started with the input high: high at once.
  TComponentBench on("TBTOnOffDelay");
  // The input is high at Start, with a 50-tick delay that has not run.
  on.SetDigital(0, true);
  on.As<TBTOnOffDelay>().OnDelay = 50;
  on.Start();
  EXPECT_TRUE(on.High(0));
}

// A delay lowered during a run below the ticks already counted acts at the next tick.
TEST_F(Timing, SwitchDelayLoweredDuringTheRunDoesNotStall) {
  TComponentBench b("TBTOnOffDelay");
  auto& c = b.As<TBTOnOffDelay>();
  c.OnDelay = 100;
  b.SetDigital(0, false);
  b.Start();
  b.Step();
  b.SetDigital(0, true).Step();
  // Fifty ticks are counted toward the delay of 100.
  for (int k = 0; k < 50; ++k) c.TimerTick();
  EXPECT_FALSE(b.High(0));
  c.OnDelay = 10;
  // The count, now 51, is already above the new delay of 10, so this tick switches the output on.
  c.TimerTick();
  EXPECT_TRUE(b.High(0));
}

TEST_F(Timing, DelayShowsTheLevelOfStepsAgo) {
  for (int32_t steps : {1, 3, 100}) {
    SCOPED_TRACE(steps);
    TComponentBench b("TBTVerzoegerung");
    // The output equals the input from Steps steps ago, and 0 before that.
    b.As<TBTVerzoegerung>().Steps = steps;
    b.Set(0, 0.0);
    b.Start();
    std::vector<Extended> in;
    // Inputs 0, 0.25, 0.5 and so on over 2 * steps + 10 steps, so every value differs.
    for (int k = 0; k < 2 * steps + 10; ++k) in.push_back(k == 0 ? 0.0L : Extended(k) / 4);
    for (size_t k = 0; k < in.size(); ++k) {
      b.Set(0, in[k]).Step();
      const Extended want = k >= size_t(steps) ? in[k - size_t(steps)] : 0.0L;
      ASSERT_EQ(b.Out(0), want) << "step " << k;
    }
  }
  TComponentBench inv("TBTVerzoegerung");
  // An inverted input of 5.0; after two steps the delayed output shows its level, 0.0.
  inv.Invert(0).Set(0, 5.0).Start();
  inv.Step(2);
  EXPECT_EQ(inv.Out(0), 0.0L);  // an inverted 5.0 is level 0.0
  EXPECT_TRUE(inv.Component().GetHint().endsWith(QStringLiteral("\r= 1")));
}

TEST_F(Timing, DelayRecordKeepsStepsAndRefusesImpossibleOnes) {
  TComponentBench b("TBTVerzoegerung");
  b.As<TBTVerzoegerung>().Steps = 42;
  // The record ends with the steps field.
  EXPECT_TRUE(b.Record().endsWith(Bytes({2, 42})));
  EXPECT_EQ(dynamic_cast<TBTVerzoegerung&>(*b.RoundTrip()).Steps, 42);
  // The last byte is replaced with 0, 101 and -5 in turn, and each record must fail to read.
  for (int bad : {0, 101, -5}) {
    QByteArray r = b.Record();
    r.chop(1);
    r.append(char(bad));
    ExpectRecordRefused("TBTVerzoegerung", r);
  }
}

TEST_F(Timing, PowerOnResetPulsesLowOnce) {
  TComponentBench b("TBTPowerOnReset");
  b.Start();
  // The output is high at Start and after the first step.
  EXPECT_TRUE(b.High(0));
  b.Step();
  EXPECT_TRUE(b.High(0));
  // The output after a step that follows so many more milliseconds.
  const struct {
    int64_t Ms;
    bool High;
  } timeline[] = {{10, true}, {1, false}, {89, false}, {1, true}};
  int64_t since = 0;
  for (const auto& t : timeline) {
    TComponentBench::Advance(t.Ms);
    since += t.Ms;
    b.Step();
    EXPECT_EQ(b.High(0), t.High) << since << " ms after the first step";
  }
  // It stays high long after that.
  TComponentBench::Advance(1000);
  b.Step(3);
  EXPECT_TRUE(b.High(0));
  b.Stop();
  b.Start();  // a new run starts the sequence again
  b.Step();
  // 50 ms into the new run the output is low again.
  TComponentBench::Advance(50);
  b.Step();
  EXPECT_FALSE(b.High(0));
}

TEST_F(Timing, GroundIsLowAndAddsNothingToAWiredOr) {
  TComponentBench ground("TBTMasse");
  TComponentBench high("TBTPowerOnReset");
  // Both outputs are joined into one net.
  TComponentBench::Join({&ground.Component().Outputs[0], &high.Component().Outputs[0]});
  ground.Start();
  EXPECT_FALSE(ground.High(0));
  high.Start();
  ground.Step();
  EXPECT_TRUE(ground.High(0));  // the net carries the other driver's high
  // Ground still drives 0.0 itself; the high on the net comes from the other driver.
  EXPECT_EQ(ground.Component().Outputs[0].DriveValue(), 0.0L);
}

TEST_F(TimingDialog, DialogsEditTheirSettings) {
  TComponentBench mono("TBTMonoFlop");
  RunDialog(mono.Component(), [&](TDefault_Dlg* d) {
    // The monoflop dialog has five property rows: row 0 is the duration and row 1 the retrigger
    // box.
    ASSERT_EQ(d->Props->Props.size(), 5u);
    auto* edit = Row<TEditProp>(d, 0);
    EXPECT_EQ(edit->Caption, QStringLiteral("Dauer [s]"));
    EXPECT_EQ(edit->Ed()->Edit->text(), QStringLiteral("1"));
    // A decimal comma, as the dialog text uses.
    edit->Ed()->Edit->setText(QStringLiteral("0,75"));
    auto* check = Row<TCheckProp>(d, 1);
    EXPECT_EQ(check->Caption, QStringLiteral("Retrigger"));
    check->Ed()->Check->setChecked(false);
    Ok(d);
  });
  // Ok stores the text as converted by TextToValue.
  EXPECT_EQ(mono.As<TBTMonoFlop>().Duration, TextToValue(QStringLiteral("0,75")));
  EXPECT_FALSE(mono.As<TBTMonoFlop>().Retrigger);

  TComponentBench delay("TBTOnOffDelay");
  RunDialog(delay.Component(), [&](TDefault_Dlg* d) {
    ASSERT_EQ(d->Props->Props.size(), 5u);
    auto* on = Row<TSpinProp>(d, 0);
    // Row 0 is the on delay in 50 ms ticks, from 0 to 9999, and row 1 is the off delay.
    ExpectSpinRow(*on, QStringLiteral("Einschaltverzögerung [x 50ms]"), 0, 9999);
    on->Ed()->Spin->setValue(7);
    Row<TSpinProp>(d, 1)->Ed()->Spin->setValue(9);
    Ok(d);
  });
  EXPECT_EQ(delay.As<TBTOnOffDelay>().OnDelay, 7);
  EXPECT_EQ(delay.As<TBTOnOffDelay>().OffDelay, 9);

  TComponentBench steps("TBTVerzoegerung");
  RunDialog(steps.Component(), [&](TDefault_Dlg* d) {
    auto* spin = Row<TSpinProp>(d, 0);
    EXPECT_EQ(spin->Caption, QStringLiteral("Systemtakte"));
    // The steps spin stops at 100; a record with 101 is refused as well.
    EXPECT_EQ(spin->Ed()->Spin->maximum(), 100);
    spin->Ed()->Spin->setValue(12);
    Ok(d);
  });
  EXPECT_EQ(steps.As<TBTVerzoegerung>().Steps, 12);
}

}  // namespace

}  // namespace test_timing
