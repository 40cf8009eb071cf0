/*
 * Tests the limiter, amplifier, gain and offset classes on a component bench, under each of the
 * three languages where captions differ. The tests check fixed settings, step results with
 * clamping and clip flags, gain and offset hints and body texts, the 15-digit float formatter,
 * modal property dialogs, record bytes and round trips, and painting. Most tests preset an output
 * or input, call Start, then Step. Checks made right after Start show that the start itself zeroes
 * any output value written beforehand.
 */
#include "components/analog/amplifiers.h"
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/stream.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"
#include "tests/support/painted.h"

namespace {

using AmplifierTest = TTranslatedClassLibraryTest<RegisterAmplifierClasses>;

TEST_F(AmplifierTest, FixedSettingsPerClass) {
  ExpectFixedSettings({
      {"TBTLimiter", {"LIM", "LIM", "LIM"}, {"EN", "IN", "LiH", "LiL"}, {"ClpL", "ClpH", "A"},
       18450, false, {"Begrenzer\rLimiter", "Limiter", "Limiteur"}},
      {"TBTVerstaerker", {"AMP", "AMP", "AMP"}, {"In", "A", "Off"}, {"Out"}, 18405, false,
       {"Verstärker", "Amplifier", "Amplificateur"}},
      {"TBTGain", {"GAIN", "GAIN", "GAIN"}, {""}, {""}, 18406, true,
       {"Verstärkung", "Gain", "Gain"}},
      {"TBTOffset", {"BIAS", "BIAS", "BIAS"}, {"x"}, {"y"}, 18407, true,
       {"Offset", "Offset", "Offset"}},
  });
}

TEST_F(AmplifierTest, LimiterClampsAndReportsClipping) {
  enum : int32_t { EN = 0, IN = 1, HI = 2, LO = 3 };
  TComponentBench bench(QStringLiteral("TBTLimiter"));
  // Nonzero outputs before Start let the next checks show that the run start zeroes both A and the
  // clip bits.
  bench.Component().Outputs[2].Value = 9;
  bench.Component().Outputs[1].Value = 5;
  bench.Start();
  EXPECT_EQ(bench.Out(2), 0);
  EXPECT_EQ(bench.Bits(0, 2), 0u);
  // Unconnected EN clamps like a high EN: 12 becomes 10 with ClpH. A low EN passes x through
  // unclamped with no flag. With the low limit 10 above the high limit 0, x = 5 ends at 10 with
  // both flags set, and x = 20 ends at 0 with only ClpH.
  const struct {
    std::optional<bool> en;  // none: unconnected
    Extended lo, hi, x, a;
    bool clpL, clpH;
  } cases[] = {
      {std::nullopt, 0, 10, 12, 10, false, true}, {true, 0, 10, -3, 0, true, false},
      {true, 0, 10, 5, 5, false, false},         {true, 0, 10, 10, 10, false, false},
      {false, 0, 10, 12, 12, false, false},      {false, 0, 10, -3, -3, false, false},
      {true, 10, 0, 5, 10, true, true},          {true, 10, 0, 20, 0, false, true},
  };
  for (const auto& c : cases) {
    // Each row first sets or opens EN, so a row never inherits the previous row's enable state.
    c.en ? bench.SetDigital(EN, *c.en) : bench.Open(EN);
    bench.Set(LO, c.lo).Set(HI, c.hi).Set(IN, c.x).Step();
    SCOPED_TRACE(double(c.x));
    EXPECT_EQ(bench.Out(2), c.a);
    EXPECT_EQ(bench.High(0), c.clpL);
    EXPECT_EQ(bench.High(1), c.clpH);
  }
}

TEST_F(AmplifierTest, AmplifierClampsEachTerm) {
  TComponentBench bench(QStringLiteral("TBTVerstaerker"));
  bench.Component().Outputs[0].Value = 9;
  bench.Start();
  EXPECT_EQ(bench.Out(0), 0);
  // Gain is held to ±1e12 and input, offset and result to ±1e20. So 2 × 1e13 gives 2e12, 1e25
  // gives 1e20, 1e19 × 1e12 gives 1e20, an offset of -1e30 gives -1e20, and 1e20 + 1e20 stays
  // 1e20.
  const struct {
    Extended in, a, off, out;
  } cases[] = {
      {2, 3, 1, 7},           {2, 1e13L, 0, 2e12L},     {1, -1e13L, 0, -1e12L},
      {1e25L, 1, 0, 1e20L},   {1e19L, 1e12L, 0, 1e20L}, {0, 0, -1e30L, -1e20L},
      {1e20L, 1, 1e20L, 1e20L},
  };
  for (const auto& c : cases) {
    bench.Set(0, c.in).Set(1, c.a).Set(2, c.off).Step();
    EXPECT_EQ(bench.Out(0), c.out) << double(c.in) << " x " << double(c.a) << " + "
                                   << double(c.off);
  }
  // With every input open the output is 0, as all three terms read as zero.
  bench.Open(0).Open(1).Open(2).Step();
  EXPECT_EQ(bench.Out(0), 0);
}

TEST_F(AmplifierTest, GainAndOffsetStages) {
  TComponentBench gain(QStringLiteral("TBTGain"));
  gain.Set(0, 3.5L);
  gain.Start();
  gain.Step();
  EXPECT_EQ(gain.Out(0), 3.5L);  // factor 1 by default
  EXPECT_EQ(gain.Component().GetHint(), QStringLiteral("GAIN 1\rVerstärkung\r= 1"));
  // A factor changed between steps takes effect at the next step: 3.5 × -2 = -7; Stop then zeroes
  // the output.
  gain.As<TBTGain>().Factor = -2;
  gain.Step();
  EXPECT_EQ(gain.Out(0), -7);
  gain.Stop();
  EXPECT_EQ(gain.Out(0), 0);

  TComponentBench offset(QStringLiteral("TBTOffset"));
  // Output is input plus offset: 1 + -2.5 = -1.5. The hint shows the offset with a comma under the
  // default German language.
  offset.As<TBTOffset>().OffsetValue = -2.5L;
  offset.Set(0, 1);
  offset.Start();
  offset.Step();
  EXPECT_EQ(offset.Out(0), -1.5L);
  EXPECT_EQ(offset.Component().GetHint(), QStringLiteral("BIAS 1\rOffset\r= -2,5"));
}

TEST_F(AmplifierTest, BodyValueTexts) {
  // Each row runs under both the German and the C locale and expects the same comma text, so
  // formatting does not follow the process locale. Three significant digits: 1234 gives 1,23E3 and
  // 999.6 rounds to 1E3. 0.0001234 stays fixed while 0.00001234 switches to an exponent. The
  // offset adds + to non-negative values.
  UnderGermanAndC([] {
    const struct {
      Extended value;
      const char* gain;
      const char* offset;
    } cases[] = {
        {1, "1", "+1"},          {0, "0", "+0"},           {-2.5L, "-2,5", "-2,5"},
        {1234, "1,23E3", "+1,23E3"}, {999.6L, "1E3", "+1E3"}, {0.0001234L, "0,000123", "+0,000123"},
        {0.00001234L, "1,23E-5", "+1,23E-5"}, {2.0L / 3, "0,667", "+0,667"},
    };
    for (const auto& c : cases) {
      TBTGain gain;
      gain.Factor = c.value;
      TBTOffset offset;
      offset.OffsetValue = c.value;
      EXPECT_EQ(gain.ValueText(), QString::fromLatin1(c.gain));
      EXPECT_EQ(offset.ValueText(), QString::fromLatin1(c.offset));
    }
  });
}

// At 15 digits, 123456789012345 stays in fixed notation while 1e15 switches to an exponent;
// infinity and NaN have fixed texts.
TEST_F(AmplifierTest, GeneralFloatTextOfFifteenDigits) {
  UnderGermanAndC([] {
    const struct {
      Extended x;
      const char* text;
    } cases[] = {
        {0.1L, "0,1"},
        {1e15L, "1E15"},
        {123456789012345.0L, "123456789012345"},
        {-0.5L, "-0,5"},
        {1.0L / 3, "0,333333333333333"},
        {std::numeric_limits<Extended>::infinity(), "INF"},
        {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(GeneralFloatText(c.x, 15), QString::fromLatin1(c.text));
  });
}

TEST_F(AmplifierTest, GainAndOffsetDialogs) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBTGain"));
    auto& gain = bench.As<TBTGain>();
    int result = RunPropertyDialog(gain, [](TDefault_Dlg* dlg) {
      EXPECT_EQ(dlg->HelpContext, 18406);
      auto* row = FindRow<TEditProp>(dlg, QStringLiteral("Verstärkung"));
      ASSERT_TRUE(row);
      EXPECT_EQ(row->Ed()->Edit->text(), QStringLiteral("1"));
      EXPECT_TRUE(FindRow<TCheckProp>(dlg, QStringLiteral("Zur Laufzeit einstellbar")));
      // The German decimal comma is accepted, and OK returns 1 and stores 2.5.
      row->Ed()->Edit->setText(QStringLiteral("2,5"));
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gain.Factor, 2.5L);

    TComponentBench other(QStringLiteral("TBTOffset"));
    auto& offset = other.As<TBTOffset>();
    offset.OffsetValue = 4;
    Language = 1;  // the row caption is not translated
    result = RunPropertyDialog(offset, [](TDefault_Dlg* dlg) {
      auto* row = FindRow<TEditProp>(dlg, QStringLiteral("Offset"));
      ASSERT_TRUE(row);
      row->Ed()->Edit->setText(QStringLiteral("-0.75"));
      dlg->Button1->click();  // cancel: the shown text is read back
    });
    // The global language is set back to German before the remaining checks.
    Language = 0;
    EXPECT_EQ(result, 2);
    EXPECT_EQ(offset.OffsetValue, 4);
  });
}

TEST_F(AmplifierTest, RecordLayoutAndRoundTrips) {
  TComponentBench bench(QStringLiteral("TBTOffset"));
  bench.As<TBTOffset>().OffsetValue = -2.5L;
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x01\x02\x01\x08"  // position, 1 in, 1 out
      "\x08\x08"                                              // inversion flags
      "\x08\x06\x06Offset"                                    // not adjustable, user text
      "\x05\x00\x00\x00\x00\x00\x00\x00\xA0\x00\xC0";         // -2.5
  // sizeof counts the literal's terminating zero, so one byte is dropped. The bytes follow the
  // same field order as the hand-assembled multiplexer and divider fixtures, then the 80-bit
  // value.
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  // Comparing hex texts makes a mismatch readable in the failure output.
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));
  auto back = TComponentBench::ReadRecord(QStringLiteral("TBTOffset"), expected);
  EXPECT_EQ(dynamic_cast<TBTOffset&>(*back).OffsetValue, -2.5L);

  TComponentBench gain(QStringLiteral("TBTGain"));
  gain.As<TBTGain>().Factor = 1e-300L;
  // 1e-300L as an 80-bit value differs from the nearest double, so equality shows the record keeps
  // full extended precision.
  EXPECT_EQ(dynamic_cast<TBTGain&>(*gain.RoundTrip()).Factor, 1e-300L);
  for (const char* cls : {"TBTLimiter", "TBTVerstaerker"}) {
    SCOPED_TRACE(cls);
    TComponentBench other(QString::fromLatin1(cls));
    // Limiter and amplifier have no value of their own to check, so an inverted input stands in
    // for the record.
    other.Component().Inputs[1].Inverted = true;
    auto round = other.RoundTrip();
    EXPECT_TRUE(dynamic_cast<TIOBauteil&>(*round).Inputs[1].Inverted);
  }
}

TEST_F(AmplifierTest, BodiesPaint) {
  // Painting is checked both unmirrored and mirrored, the default states of ExpectBodiesPaint.
  ExpectBodiesPaint({"TBTLimiter", "TBTVerstaerker", "TBTGain", "TBTOffset"});
}

}  // namespace
