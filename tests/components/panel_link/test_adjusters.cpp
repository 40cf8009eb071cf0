/*
 * Tests the panel-link adjuster components: an analogue and an eight-bit slider, and an analogue
 * and a digital knob. Each is linked to a new front element through TLinkedBench. The tests set
 * the element's value, run the bench and read the outputs. They check when a value is written: on
 * a change, in the first cycle, and at each run start, including an unchanged value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "components/panel_link/adjusters.h"
#include "core/globals.h"
#include "linked_bench.h"

namespace {

TEST(SliderComponents, AnalogSliderWritesOnChangeAndAgainAfterARestart) {
  // Language is set to 1 before the caption is read, because the expected caption text depends on
  // it.
  Language = 1;
  TLinkedBench b("TBTSlider");
  TIOBauteil& c = b.Bench.Component();
  EXPECT_EQ(c.FrontClassName(), QStringLiteral("TSlider"));
  EXPECT_EQ(c.Prefix, QStringLiteral("SR"));
  EXPECT_EQ(c.HelpContext, 18155);
  EXPECT_EQ(c.GetTypeCaption(), QStringLiteral("Adjustor analogue\r(Slider)"));
  TSlider& e = b.As<TSlider>();
  EXPECT_FALSE(e.BisteDigital);
  e.SetWert(0);
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(0), 0.0L) << "written in the first cycle";
  // The output is overwritten from outside to show whether the next cycle writes again: it stays 9
  // because the slider value did not change.
  c.Outputs[0].Value = 9;  // another driver
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(0), 9.0L) << "unchanged: not written";
  e.SetWert(100);
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(0), 100.0L);
  b.Bench.Stop();
  // The output is overwritten again while stopped; the start must still write the unchanged 100,
  // so the remembered last value is cleared by the start.
  c.Outputs[0].Value = 9;
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(0), 100.0L) << "the start resets the memory";
}

TEST(SliderComponents, DigitalSliderDrivesEightBitsD7First) {
  TLinkedBench b("TBTDSlider");
  TIOBauteil& c = b.Bench.Component();
  ASSERT_EQ(c.OutputCount, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(c.Outputs[k].Name(), QStringLiteral("D%1").arg(7 - k));
  TSlider& e = b.As<TSlider>();
  EXPECT_TRUE(e.BisteDigital) << "the link puts the element into digital mode";
  EXPECT_EQ(e.MaxWert, 255);
  // Rebuilds the value from the eight outputs, output k carrying bit 7 - k, so output 0 is D7: 200
  // = 128 + 64 + 8 sets D7, D6 and D3.
  const auto shown = [&] {
    uint32_t high = 0;
    for (int k = 0; k < 8; ++k)
      if (b.Bench.High(k)) high |= 1u << (7 - k);
    return high;
  };
  e.SetWert(200);
  b.Bench.Start();
  EXPECT_EQ(shown(), 200u) << "the circuit holds it before the first cycle";
  b.Bench.Step();
  EXPECT_EQ(shown(), 200u) << "D7, D6 and D3";
  // A slider moved between runs: the next start writes its value.
  b.Bench.Stop();
  e.SetWert(3);
  // The moved value is read back through GetWert and rounded rather than assumed to be 3; the test
  // only needs it to differ from 200.
  const auto moved = uint32_t(std::lrint(double(e.GetWert())));
  ASSERT_NE(moved, 200u);
  b.Bench.Start();
  EXPECT_EQ(shown(), moved);
  // The round-tripped copy must keep all eight outputs, the last still named D0.
  auto copy = b.Bench.RoundTrip();
  ASSERT_TRUE(copy);
  EXPECT_EQ(dynamic_cast<TIOBauteil&>(*copy).Outputs[7].Name(), QStringLiteral("D0"));
}

}  // namespace

namespace {

TEST(KnobComponents, AnalogKnobAndDigitalKnob) {
  TLinkedBench a("TBTPoti");
  EXPECT_EQ(a.Bench.Component().FrontClassName(), QStringLiteral("TPoti"));
  EXPECT_EQ(a.Bench.Component().HelpContext, 18150);
  TPoti& knob = a.As<TPoti>();
  knob.SetWert(50);
  a.Bench.Start();
  EXPECT_EQ(a.Bench.Out(0), 50.0L) << "the circuit holds it before the first cycle";
  a.Bench.Step();
  EXPECT_EQ(a.Bench.Out(0), 50.0L);

  TLinkedBench d("TBTDPoti");
  TPoti& dk = d.As<TPoti>();
  EXPECT_TRUE(dk.Digital) << "the link puts the knob into digital mode";
  // Setting the index to Aufloesung is expected to drive all eight outputs high.
  dk.SetIndex(dk.Aufloesung);
  d.Bench.Start();
  d.Bench.Step();
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(d.Bench.High(k)) << k;
  dk.SetWert(200);
  d.Bench.Step();
  uint32_t high = 0;
  for (int k = 0; k < 8; ++k)
    if (d.Bench.High(k)) high |= 1u << (7 - k);
  EXPECT_EQ(high, 200u) << "D7, D6 and D3";
  // A start writes the knob's value, also an unchanged one: the circuit holds it before the
  // first cycle.
  d.Bench.Stop();
  d.Bench.Component().Outputs[0].Value = 0;
  d.Bench.Start();
  // Output 0 was cleared to 0 before the start; it reads 5 again because the start rewrites the
  // unchanged 200, whose D7 bit is set.
  EXPECT_EQ(d.Bench.Out(0), 5.0L);
}

}  // namespace
