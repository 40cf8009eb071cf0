/*
 * Tests the generator components TBTRandom, TBTVcc, TBTFktGenerator, TBTPulse and
 * TBTRampenGenerator: their fixed settings, outputs step by step, property dialogs, records and
 * painting. Time-driven cases move time with the static TComponentBench::Advance before each Step.
 * They compare outputs with values from reference_generators.py, which GeneratorReference runs
 * once and keeps as name-to-text pairs. Random cases install TFixedRandom through
 * TRandomSourceGuard, so known bit patterns pick known values. Some tests set the globals Language
 * and SimRunning themselves.
 */
#include "tests/support/source_path.h"
#include "components/analog/generators.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <vector>

#include "components/analog/random_source.h"
#include "core/stream.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/painted.h"
#include "tests/support/python_script.h"

namespace {

// name -> value text, from one run of reference_generators.py beside this file.
const QMap<QString, QString>& GeneratorReference() {
  // A function-local static, so the script runs once, on first use, and every later lookup reads
  // the same map.
  static const QMap<QString, QString> values = NameValueLines(
      RunPython({SourcePath(QStringLiteral("tests/components/analog/reference_generators.py"))}));
  return values;
}

QString Ref(const QString& name) {
  // A missing name fails the test but still returns an empty string, which RefValue turns into 0.
  if (!GeneratorReference().contains(name)) ADD_FAILURE() << "no reference " << name.toStdString();
  return GeneratorReference().value(name);
}

double RefValue(const QString& name) { return Ref(name).toDouble(); }

// A source that repeats the given bit patterns.
class TFixedRandom : public TRandomSource {
 public:
  explicit TFixedRandom(std::vector<uint32_t> bits) : Bits(std::move(bits)) {}
  // Only counts the calls, so a test can check that Start calls Randomize once.
  void Randomize() override { ++Randomized; }
  // Draws cycle through Bits, and Next counts every draw, which the tests read to see when a value
  // was taken.
  uint32_t NextBits() override { return Bits[Next++ % Bits.size()]; }
  std::vector<uint32_t> Bits;
  size_t Next = 0;
  int Randomized = 0;
};

using GeneratorTest = TTranslatedClassLibraryTest<RegisterGeneratorClasses>;

TEST_F(GeneratorTest, FixedSettingsPerClass) {
  ExpectFixedSettings({
      {"TBTRandom", {"RND", "RND", "RND"}, {}, {"A"}, 18545, true,
       {"Random\rZufallswert", "Random", "Aléatoire"}},
      {"TBTVcc", {"", "", ""}, {}, {""}, 18530, false, {"Vcc (+5V)", "Vcc (+5V)", "Vcc (+5V)"}},
      {"TBTFktGenerator", {"SG", "SG", "GS"}, {"f", "A"}, {"DWN", "RUP", "TRI", "REC", "SIN"},
       18445, false, {"Signalgenerator", "Signal generator", "Générateur\rde signal"}},
      {"TBTPulse", {"PG", "PG", "PG"}, {"TH", "TL"}, {"CLK"}, 18296, false,
       {"Pulsgenerator", "Pulse generator", "Générateur\rde impulsion"}},
      {"TBTRampenGenerator", {"RG", "RG", "RG"}, {"Y1", "Y2", "T", "Y0", "|RUN"},
       {"RUN", "T", "Y"}, 18446, false, {"Rampengenerator", "Ramp generator", "Rampe"}},
  });
}

// ---- random value ----

TEST_F(GeneratorTest, RandomBitCountAndNames) {
  const struct {
    int32_t max, k;
  } counts[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {15, 4},
                {16, 5}, {99999, 17}, {2147483647, 31}};
  // BitCount gives the bits needed for 0 .. max: 7 needs 3 and 8 needs 4, a max of 1 or less still
  // gets one bit, and the largest int32_t needs 31.
  for (const auto& c : counts) EXPECT_EQ(TBTRandom::BitCount(c.max), c.k) << c.max;
}

TEST_F(GeneratorTest, RandomDigitalEveryFifthStep) {
  TComponentBench bench(QStringLiteral("TBTRandom"));
  auto& rnd = bench.As<TBTRandom>();
  rnd.Digital = true;
  rnd.MaxValue = 7;
  rnd.SetOutputCount(TBTRandom::BitCount(7));
  rnd.NameOutputPins();
  ASSERT_EQ(rnd.OutputCount, 3);
  EXPECT_EQ(rnd.Outputs[0].Name(), QStringLiteral("B2"));
  EXPECT_EQ(rnd.Outputs[2].Name(), QStringLiteral("B0"));
  // 0xC0000000 of 2^32 picks 6 of 0 .. 7; 0x20000000 picks 1.
  TFixedRandom source({0xC0000000u, 0x20000000u});
  TRandomSourceGuard guard(source);
  bench.Start();
  EXPECT_EQ(source.Randomized, 1);
  // The first four steps draw nothing and leave all outputs low; the fifth takes the first
  // pattern.
  bench.Step(4);
  EXPECT_EQ(source.Next, 0u);
  // Bits(0, 3) packs output i as bit i, so the value 1, shown on output 2, reads back as 4.
  EXPECT_EQ(bench.Bits(0, 3), 0u);
  bench.Step();
  // 6 = B2 and B1; output 0 is B2.
  EXPECT_TRUE(bench.High(0));
  EXPECT_TRUE(bench.High(1));
  EXPECT_FALSE(bench.High(2));
  bench.Step(4);
  // Steps six to nine draw nothing, so Next stays at 1 until the tenth step.
  EXPECT_EQ(source.Next, 1u);
  bench.Step();
  EXPECT_EQ(source.Next, 2u);
  EXPECT_EQ(bench.Bits(0, 3), 4u);  // 1: only B0, on output 2

  // A negative value shows its two's complement: -1 of -4 .. 3 sets both bits.
  rnd.MinValue = -4;
  rnd.MaxValue = 3;
  SimRunning = false;  // pin counts change outside a run only
  rnd.SetOutputCount(TBTRandom::BitCount(3));
  TFixedRandom three({0x60000000u});
  TRandomSourceGuard guard2(three);
  bench.Start();
  // Trace: 0x60000000 is 0.375 of 2^32, and of the 8 values -4 .. 3 that picks -4 + 3 = -1, whose
  // low two bits are both set, so Bits reads 3.
  bench.Step(5);
  EXPECT_EQ(bench.Bits(0, 2), 3u);
}

TEST_F(GeneratorTest, RandomAnalogRanges) {
  TComponentBench bench(QStringLiteral("TBTRandom"));
  auto& rnd = bench.As<TBTRandom>();
  const struct {
    int32_t min, max;
    uint32_t bits;
    double a;
  } cases[] = {{0, 1, 0, 0},           {0, 1, 0x80000000u, 0.5},
               {0, 1, 0xFFFFFFFFu, 4294967295.0 / 4294967296.0},
               {5, 1, 0, 5},           {5, 1, 0xC0000000u, 8},
               {-10, 10, 0x40000000u, -5}};
  // The value is min plus the drawn fraction of 2^32 times the span. With min 5 above max 1, the
  // span is 4 upward from 5, so 0xC0000000, three quarters, gives 8; -10 .. 10 with a quarter
  // gives -5.
  for (const auto& c : cases) {
    rnd.MinValue = c.min;
    rnd.MaxValue = c.max;
    TFixedRandom source({c.bits});
    TRandomSourceGuard guard(source);
    bench.Start();
    // Each range restarts the bench and takes the value drawn on the fifth step.
    bench.Step(5);
    EXPECT_EQ(double(bench.Out(0)), c.a) << c.min << " .. " << c.max;
  }
  // The program's own generator stays in range.
  rnd.MinValue = 5;
  rnd.MaxValue = 1;
  // Without a guard the program's own source is used; with min 5 and max 1 its values must stay in
  // 5 .. 9, with 9 excluded.
  bench.Start();
  for (int n = 0; n < 200; ++n) {
    bench.Step(5);
    EXPECT_GE(bench.Out(0), 5);
    EXPECT_LT(bench.Out(0), 9);
  }
}

TEST_F(GeneratorTest, RandomDialogSwitchesKindAndPins) {
  TComponentBench bench(QStringLiteral("TBTRandom"));
  auto& rnd = bench.As<TBTRandom>();
  int result = RunPropertyDialog(rnd, [](TDefault_Dlg* dlg) {
    EXPECT_TRUE(dlg->windowTitle().startsWith(QStringLiteral("Random")));
    // Rows are found by their German captions. Item 1 of the kind combo is digital, the upper spin
    // allows up to 99999 and the lower one down to -99999.
    auto* kind = FindRow<TComboProp>(dlg, QStringLiteral("Ausgang"));
    auto* min = FindRow<TSpinProp>(dlg, QStringLiteral("Bereich [min]"));
    auto* max = FindRow<TSpinProp>(dlg, QStringLiteral("Bereich [max]"));
    ASSERT_TRUE(kind && min && max);
    EXPECT_EQ(kind->Ed()->Combo->itemText(1), QStringLiteral("Digital"));
    EXPECT_EQ(max->Ed()->Spin->maximum(), 99999);
    EXPECT_EQ(min->Ed()->Spin->minimum(), -99999);
    EXPECT_FALSE(FindRow<TCaptionProp>(dlg, QStringLiteral("Optionen")));
    kind->Ed()->Combo->setCurrentIndex(1);
    max->Ed()->Spin->setValue(12);
    dlg->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(rnd.Digital);
  EXPECT_EQ(rnd.MaxValue, 12);
  // Max 12 needs BitCount(12) = 4 bits, so OK rebuilds four outputs named B3 down to B0.
  ASSERT_EQ(rnd.OutputCount, 4);
  EXPECT_EQ(rnd.Outputs[0].Name(), QStringLiteral("B3"));
  EXPECT_EQ(rnd.Outputs[3].Name(), QStringLiteral("B0"));
  EXPECT_EQ(rnd.GetHint().section('\r', -1), QStringLiteral("digital"));
  // Back to analog with the same count of one output: the name follows the kind.
  rnd.MaxValue = 1;
  rnd.SetOutputCount(1);
  rnd.NameOutputPins();
  ASSERT_EQ(rnd.Outputs[0].Name(), QStringLiteral("B0"));
  result = RunPropertyDialog(rnd, [](TDefault_Dlg* dlg) {
    FindRow<TComboProp>(dlg, QStringLiteral("Ausgang"))->Ed()->Combo->setCurrentIndex(0);
    dlg->OKBtn->click();
  });
  EXPECT_FALSE(rnd.Digital);
  EXPECT_EQ(rnd.Outputs[0].Name(), QStringLiteral("A"));
  Language = 1;
  TComponentBench english(QStringLiteral("TBTRandom"));
  english.As<TBTRandom>().MinValue = -3;
  // In language 1 the hint ends with the range, min then max: here -3...1, with the default max of
  // 1.
  EXPECT_EQ(english.Component().GetHint(), QStringLiteral("RND 1\rRandom\r-3...1"));
}

TEST_F(GeneratorTest, RandomRecordLayoutAndRoundTrips) {
  // Language 1 makes the default user text "Random", which the expected bytes contain.
  Language = 1;
  TComponentBench bench(QStringLiteral("TBTRandom"));
  auto& rnd = bench.As<TBTRandom>();
  rnd.Digital = true;
  rnd.MaxValue = 7;
  rnd.SetOutputCount(3);
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x00\x02\x03\x08"  // position, 0 in, 3 out
      "\x08\x08\x08"                                          // inversion flags
      "\x08\x06\x06Random"                                    // not adjustable, user text
      "\x09\x02\x00\x02\x07";                                 // digital, 0 .. 7
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  // Comparing hex strings makes a failure show the bytes that differ.
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));
  auto back = TComponentBench::ReadRecord(QStringLiteral("TBTRandom"), expected);
  auto& copy = dynamic_cast<TBTRandom&>(*back);
  EXPECT_TRUE(copy.Digital);
  EXPECT_EQ(copy.MaxValue, 7);
  ASSERT_EQ(copy.OutputCount, 3);
  EXPECT_EQ(copy.Outputs[0].Name(), QStringLiteral("B2"));  // named after the record's kind

  for (const char* cls : {"TBTVcc", "TBTFktGenerator", "TBTPulse", "TBTRampenGenerator"}) {
    SCOPED_TRACE(cls);
    TComponentBench other(QString::fromLatin1(cls));
    other.Component().Outputs[0].Inverted = true;
    other.Component().SetUserText(QStringLiteral("x"));
    auto round = other.RoundTrip();
    auto& c = dynamic_cast<TIOBauteil&>(*round);
    EXPECT_TRUE(c.Outputs[0].Inverted);
    EXPECT_EQ(c.GetUserText(), QStringLiteral("x"));
  }
}

TEST_F(GeneratorTest, VccIsHighFromRunStart) {
  TComponentBench bench(QStringLiteral("TBTVcc"));
  bench.Start();
  EXPECT_EQ(bench.Out(0), 5);
  bench.Component().Outputs[0].Value = 1;
  bench.Step(3);
  EXPECT_EQ(bench.Out(0), 1);  // never written again
  // With output 0 inverted, a new Start writes the inversion of 5, which reads 0.
  bench.InvertOutput(0).Start();
  EXPECT_EQ(bench.Out(0), 0);
}

// ---- signal generator ----

TEST_F(GeneratorTest, SignalGeneratorQuarterPeriods) {
  TComponentBench bench(QStringLiteral("TBTFktGenerator"));
  // Input 0 is f = 1 Hz and input 1 is A = 5, so one period is 1000 ms; outputs 0 .. 4 are DWN,
  // RUP, TRI, REC and SIN.
  bench.Set(0, 1).Set(1, 5);
  bench.Start();
  const struct {
    int64_t ms;
    double sin, rec, tri, rup, dwn;
  } points[] = {{250, 5, 5, 0, -2.5, 2.5},  // a quarter period
                {500, -5, -5, 0, 2.5, -2.5},  // three quarters
                {500, 5, 5, 0, -2.5, 2.5}};   // past the period: a quarter again
  for (const auto& p : points) {
    // Advance adds to the time already passed, so the points fall at 250, 750 and 1250 ms.
    TComponentBench::Advance(p.ms);
    bench.Step();
    EXPECT_NEAR(double(bench.Out(4)), p.sin, 1e-12);
    EXPECT_NEAR(double(bench.Out(3)), p.rec, 1e-12);
    EXPECT_NEAR(double(bench.Out(2)), p.tri, 1e-12);
    EXPECT_NEAR(double(bench.Out(1)), p.rup, 1e-12);
    EXPECT_NEAR(double(bench.Out(0)), p.dwn, 1e-12);
  }
}

TEST_F(GeneratorTest, SignalGeneratorMatchesTheReference) {
  const struct {
    const char* name;
    Extended f, a;
    int64_t stepMs;
    int steps;
  } runs[] = {{"sg", 1.3L, 2.5L, 50, 80}, {"slow", 0, 1, 230'000, 10}};
  const char* pins[] = {"DWN", "RUP", "TRI", "REC", "SIN"};
  for (const auto& r : runs) {
    TComponentBench bench(QStringLiteral("TBTFktGenerator"));
    bench.Set(0, r.f).Set(1, r.a);
    if (r.f == 0) bench.Open(0);  // unconnected reads 0: 0.001 Hz
    bench.Start();
    // Reference names join run, pin and step, for example sg_SIN_3.
    for (int k = 1; k <= r.steps; ++k) {
      TComponentBench::Advance(r.stepMs);
      bench.Step();
      for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(double(bench.Out(i)),
                    RefValue(QStringLiteral("%1_%2_%3").arg(r.name).arg(pins[i]).arg(k)), 1e-9)
            << r.name << " " << pins[i] << " step " << k;
    }
    // Stop sets the outputs back to 0; output 0 is checked.
    bench.Stop();
    EXPECT_EQ(bench.Out(0), 0);
  }
}

// At 100 Hz each 37 ms step skips several periods, yet every output must stay within ±A = 2, give
// or take rounding.
TEST_F(GeneratorTest, SignalGeneratorSteppedSlowerThanItsWaveStaysInRange) {
  TComponentBench bench(QStringLiteral("TBTFktGenerator"));
  bench.Set(0, 100).Set(1, 2);
  bench.Start();
  for (int n = 0; n < 50; ++n) {
    TComponentBench::Advance(37);
    bench.Step();
    for (int i = 0; i < 5; ++i) {
      EXPECT_LE(bench.Out(i), 2 + 1e-12);
      EXPECT_GE(bench.Out(i), -2 - 1e-12);
    }
  }
}

// ---- pulse generator ----

TEST_F(GeneratorTest, PulseGeneratorMatchesTheReference) {
  const struct {
    const char* name;
    Extended th, tl;
    int steps;
  } runs[] = {{"pg", 0.2L, 0.8L, 400}, {"pgneg", 0.05L, -1, 40}};
  for (const auto& r : runs) {
    TComponentBench bench(QStringLiteral("TBTPulse"));
    bench.Set(0, r.th).Set(1, r.tl);
    bench.Start();
    EXPECT_FALSE(bench.High(0));
    int highs = 0;
    for (int k = 1; k <= r.steps; ++k) {
      TComponentBench::Advance(10);
      bench.Step();
      highs += bench.High(0);
      ASSERT_EQ(bench.High(0), Ref(QStringLiteral("%1_%2").arg(r.name).arg(k)) == "1")
          << r.name << " step " << k;
    }
    // With 10 ms steps over 4 s, 0.2 s high in each 1 s period gives 20 high steps a second, 80 in
    // all. A negative TL gets no such count.
    if (r.tl > 0) {
      EXPECT_EQ(highs, 80);  // 0.2 s of every second
    }
  }
}

TEST_F(GeneratorTest, PulseGeneratorWithoutTimesToggles) {
  TComponentBench bench(QStringLiteral("TBTPulse"));
  bench.Start();
  bench.Step();  // no time has passed yet
  EXPECT_FALSE(bench.High(0));
  TComponentBench::Advance(1);
  // The phase time left over keeps every later step beyond the zero times.
  for (bool e : {true, false, true, false, true}) {
    bench.Step();
    EXPECT_EQ(bench.High(0), e);
  }
  bench.Stop();
  EXPECT_FALSE(bench.High(0));
}

// ---- ramp generator ----

enum : int32_t { kY1 = 0, kY2 = 1, kT = 2, kY0 = 3, kRun = 4 };

TEST_F(GeneratorTest, RampMatchesTheReference) {
  TComponentBench bench(QStringLiteral("TBTRampenGenerator"));
  // Ramp from 0 to 10 over T = 5, with start level Y0 = -3 and |RUN starting high.
  bench.Set(kY1, 0).Set(kY2, 10).Set(kT, 5).Set(kY0, -3).SetDigital(kRun, true);
  bench.Start();
  bench.Step();  // the rising edge from the start level: no ramp
  EXPECT_FALSE(bench.High(0));
  EXPECT_EQ(bench.Out(2), 0);
  bench.Step();
  EXPECT_EQ(bench.Out(2), -3);
  // Lowering |RUN starts the ramp; the loop then steps every 500 ms, with the first step taken
  // without advancing.
  bench.SetDigital(kRun, false);
  for (int k = 1; k <= 14; ++k) {
    if (k > 1) TComponentBench::Advance(500);
    bench.Step();
    const QString y = Ref(QStringLiteral("rg_Y_%1").arg(k));
    SCOPED_TRACE(k);
    EXPECT_EQ(bench.High(0), Ref(QStringLiteral("rg_RUN_%1").arg(k)) == "1");
    EXPECT_NEAR(double(bench.Out(1)), RefValue(QStringLiteral("rg_T_%1").arg(k)), 1e-12);
    // The reference writes "none" where the expected Y is Y0, here -3.
    EXPECT_NEAR(double(bench.Out(2)), y == "none" ? -3 : y.toDouble(), 1e-12);
  }
}

TEST_F(GeneratorTest, RampEdgesAndAbort) {
  // "|RUN" unconnected: no ramp, "Y" follows "Y0".
  TComponentBench open(QStringLiteral("TBTRampenGenerator"));
  open.Set(kY0, 4).Set(kY2, 10).Set(kT, 1).Open(kRun);
  open.Start();
  for (int n = 0; n < 5; ++n) {
    TComponentBench::Advance(100);
    open.Step();
    EXPECT_FALSE(open.High(0));
    if (n > 0) {
      EXPECT_EQ(open.Out(2), 4);
    }
  }
  // Low already at run start: nothing until it has gone high and low again.
  TComponentBench low(QStringLiteral("TBTRampenGenerator"));
  low.Set(kY1, 1).Set(kY2, 2).Set(kT, 1).Set(kY0, 7).SetDigital(kRun, false);
  low.Start();
  low.Step(3);
  EXPECT_FALSE(low.High(0));
  EXPECT_EQ(low.Out(2), 7);
  low.SetDigital(kRun, true).Step();
  low.SetDigital(kRun, false).Step();
  EXPECT_TRUE(low.High(0));
  TComponentBench::Advance(250);
  low.Step();
  // A quarter of T = 1 s has passed, so Y is 1 + 0.25 * (2 - 1) = 1.25.
  EXPECT_NEAR(double(low.Out(2)), 1.25, 1e-12);
  // Raised during the ramp: "RUN" low at once, "Y" = "Y0" from the next step.
  low.SetDigital(kRun, true).Step();
  EXPECT_FALSE(low.High(0));
  EXPECT_NEAR(double(low.Out(2)), 1.25, 1e-12);
  low.Step();
  EXPECT_EQ(low.Out(2), 7);
  // A ramp time of 0 jumps to the end value within its start instant.
  low.Set(kT, 0).SetDigital(kRun, false).Step();
  low.Step();
  EXPECT_EQ(low.Out(2), 2);
  TComponentBench::Advance(1);
  low.Step();
  EXPECT_FALSE(low.High(0));
}

TEST_F(GeneratorTest, BodiesPaint) {
  // ExpectBodiesPaint covers all five classes tested above.
  ExpectBodiesPaint({"TBTRandom", "TBTVcc", "TBTFktGenerator", "TBTPulse", "TBTRampenGenerator"});
}

}  // namespace
