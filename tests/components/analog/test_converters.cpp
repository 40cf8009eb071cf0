/*
 * Tests the A/D converter, the D/A converter and the analog delay through TComponentBench. The ADC
 * maps its input over Min .. Max to a code on outputs ordered from the top bit down to D0; the DAC
 * maps the code on its inputs back into the range; the delay passes a value on after a set number
 * of falling clock edges, using a ring of Delay + 1 slots. Shared tests cover captions and pin
 * names, the hint, record bytes and round trips, records that must be refused, and the property
 * dialogs in German and C locales. Step sizes and the ring are set when a run starts, so changes
 * during a run take effect only from the next one.
 */
#include <QLineEdit>
#include <QSpinBox>

#include "tests/components/analog/arithmetic_test_support.h"
#include "tests/support/locales.h"

namespace {

using Converters = AnalogTest;
using ConverterDialogs = AnalogDialogTest;

// An A/D converter of `bits` bits over min .. max, started.
std::unique_ptr<TComponentBench> Adc(int32_t bits, Extended min, Extended max) {
  auto b = std::make_unique<TComponentBench>(QStringLiteral("TBTADC"));
  auto& adc = b->As<TBTADC>();
  // The output count is the resolution in bits.
  adc.SetOutputCount(bits);
  adc.Min = min;
  adc.Max = max;
  // Starting here fixes the step size, which is taken at run start.
  b->Start();
  return b;
}

// The code on the outputs: output "Db" (index n - 1 - b) is bit b.
uint32_t Code(const TComponentBench& b, int32_t bits) {
  // With 4 bits, output 3 is D0 and holds bit 0, while output 0 is D3.
  uint32_t code = 0;
  for (int32_t bit = 0; bit < bits; ++bit)
    if (b.High(bits - 1 - bit)) code |= 1u << bit;
  return code;
}

TEST_F(Converters, Construction) {
  const struct {
    const char* Class;
    const char* Caption[3];
    int32_t Help, Inputs, Outputs;
    const char* Pins;
  } rows[] = {
      {"TBTADC",
       {"A/D-Wandler", "ADC", "Convertisseur\rA/N"},
       18395,
       1,
       8,
       "E D7 D6 D5 D4 D3 D2 D1 D0"},
      {"TBTDAC",
       {"D/A-Wandler", "DAC", "Convertisseur\rN/A"},
       18400,
       8,
       1,
       "D0 D1 D2 D3 D4 D5 D6 D7 A"},
      {"TBT_AnalogDelay",
       {"Analogverzögerung", "Analogue delay", "Délai analogique"},
       18427,
       2,
       1,
       "IN |CLK OUT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Class);
    ExpectTypeCaptions(row.Class, row.Caption);
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    EXPECT_EQ(c.HelpContext, row.Help);
    EXPECT_EQ(c.InputCount, row.Inputs);
    EXPECT_EQ(c.OutputCount, row.Outputs);
    EXPECT_TRUE(c.Editable);
    QStringList pins;
    for (const TBauteilPin& p : c.Inputs) pins << p.Name();
    for (const TBauteilPin& p : c.Outputs) pins << p.Name();
    // Pin names run inputs first and then outputs; the ADC's outputs count down from D7 and the
    // DAC's inputs count up from D0.
    EXPECT_EQ(pins.join(' '), QString::fromLatin1(row.Pins));
  }
  TComponentBench adc("TBTADC");
  EXPECT_EQ(adc.As<TBTADC>().Min, 0.0L);
  EXPECT_EQ(adc.As<TBTADC>().Max, 5.0L);
  EXPECT_EQ(adc.Component().Prefix, QStringLiteral("ADC"));
  TComponentBench delay("TBT_AnalogDelay");
  EXPECT_EQ(delay.As<TBT_AnalogDelay>().Delay, 100);
  EXPECT_EQ(delay.Component().Prefix, QStringLiteral("ADL"));
}

TEST_F(Converters, AnalogToDigitalCodes) {
  const struct {
    int32_t Bits;
    Extended Min, Max, Input;
    uint32_t Code;
  } cases[] = {
      {8, 0, 5, 5, 255},  {8, 0, 5, 6, 255},     {8, 0, 5, -1, 0},
      {8, 0, 5, 1, 51},   {8, 0, 5, 0, 0},       {4, 0, 15, 2.5, 2},  // halves to even
      {4, 0, 15, 3.5, 4}, {4, 0, 15, 14.49, 14}, {16, -1, 1, 1, 65535},
      {16, -1, 1, -1, 0}, {2, 1, 4, 2.4, 1},     {2, 1, 4, 2.6, 2},
      {8, 5, 0, 1, 255},  {8, 5, 0, 7, 255},     {8, 5, 0, -3, 255},  // reversed range
      {8, 2, 2, 2, 0},    {8, 2, 2, 9, 0},                            // no width: code 0
  };
  for (const auto& c : cases) {
    auto b = Adc(c.Bits, c.Min, c.Max);
    b->Set(0, c.Input).Step();
    EXPECT_EQ(Code(*b, c.Bits), c.Code) << c.Bits << " bits, " << double(c.Min) << " .. "
                                        << double(c.Max) << ", input " << double(c.Input);
  }
}

TEST_F(Converters, DigitalToAnalogValues) {
  {
    TComponentBench b("TBTDAC");
    b.Start();
    b.Step();
    EXPECT_EQ(b.Out(0), 5.0L) << "open inputs read high: full code";
    b.SetBits(0, 8, 0x80).Step();
    // Each code step is 5 / 255 over the default 0 .. 5, so code 0x80 = 128 gives 128 * 5 / 255.
    EXPECT_EQ(b.Out(0), 128 * (5.0L / 255));
    b.SetBits(0, 8, 0).Step();
    EXPECT_EQ(b.Out(0), 0.0L);
  }

  // Over 10 .. -5 with 4 bits, each step is -15 / 15 = -1, so code 0 gives 10 and code 15 gives
  // -5.
  TComponentBench reversed("TBTDAC");
  auto& dac = reversed.As<TBTDAC>();
  dac.SetInputCount(4);
  dac.Min = 10;
  dac.Max = -5;
  reversed.SetBits(0, 4, 0);
  reversed.Start();
  reversed.Step();
  EXPECT_EQ(reversed.Out(0), 10.0L);
  reversed.SetBits(0, 4, 15).Step();
  EXPECT_EQ(reversed.Out(0), -5.0L);
  reversed.SetBits(0, 4, 3).Invert(0).Step();
  // Inverting input 0 (D0) turns code 3 into 2, so the output is 10 + 2 * -1 = 8.
  EXPECT_EQ(reversed.Out(0), 10 + 2 * (-15.0L / 15));
}

// The step size is taken at run start: a range changed during a run counts from the next one.
TEST_F(Converters, StepSizeComesFromRunStart) {
  TComponentBench b("TBTDAC");
  auto& dac = b.As<TBTDAC>();
  b.SetBits(0, 8, 255);
  b.Start();
  dac.Max = 10;
  b.Step();
  // Max is now 10, but the step size from run start still maps code 255 to 5.
  EXPECT_EQ(b.Out(0), 5.0L);
  b.Stop();
  b.Start();
  b.Step();
  EXPECT_EQ(b.Out(0), 10.0L);
}

TEST_F(Converters, HintShowsRangeAndCodes) {
  UnderGermanAndC([] {
    TComponentBench b("TBTADC", 2);
    auto& adc = b.As<TBTADC>();
    // The 2 given to the bench shows up as "ADC 2". Codes are shown as four hex digits: 8 bits end
    // at 00FF, 16 bits at FFFF, and 10 bits at 03FF.
    EXPECT_EQ(adc.GetHint(), QStringLiteral("ADC 2\rA/D-Wandler\r0 ... 5\r0000h ... 00FFh"));
    adc.Min = -2.5L;
    adc.SetOutputCount(16);
    EXPECT_EQ(adc.GetHint(), QStringLiteral("ADC 2\rA/D-Wandler\r-2,5 ... 5\r0000h ... FFFFh"));
    TComponentBench dac("TBTDAC");
    dac.Component().SetInputCount(10);
    EXPECT_EQ(dac.Component().GetHint(),
              QStringLiteral("DAC 1\rD/A-Wandler\r0 ... 5\r0000h ... 03FFh"));
  });
}

TEST_F(Converters, DelayPassesValuesAfterNFallingEdges) {
  TComponentBench b("TBT_AnalogDelay");
  auto& delay = b.As<TBT_AnalogDelay>();
  delay.Delay = 3;
  // CreateRing comes after the new Delay, since the ring's size follows Delay (1000 gives 1001
  // slots below).
  delay.CreateRing();
  b.Set(0, 7).SetDigital(1, true);
  b.Start();
  // The output is overwritten after Start so the next step shows whether anything wrote to it.
  b.Component().Outputs[0].Value = -1;
  b.Step();
  EXPECT_EQ(b.Out(0), -1.0L) << "nothing is written between falling edges";
  // Edge 1 takes 7; edges 2 and 3 show the cleared ring; edge 4 shows 7.
  const Extended inputs[] = {7, 8, 9, 10, 11};
  const Extended shown[] = {0, 0, 0, 7, 8};
  for (int k = 0; k < 5; ++k) {
    b.Set(0, inputs[k]).SetDigital(1, false).Step();
    EXPECT_EQ(b.Out(0), shown[k]) << "falling edge " << k + 1;
    b.SetDigital(1, true).Step();
    EXPECT_EQ(b.Out(0), shown[k]) << "rising edge " << k + 1;
  }
  // A stop and start clears the ring; the clock memory stays.
  b.Stop();
  b.Start();
  // The clock pin was left high, so going low is a falling edge, and it reads the cleared ring: 0.
  b.Set(0, 1).SetDigital(1, false).Step();
  EXPECT_EQ(b.Out(0), 0.0L);
}

TEST_F(Converters, RecordBytesOfAnAdc) {
  const QByteArray fixture = Bytes({0x02, 0x00,                          // data version 0
                                    0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
                                    0x02, 0x01, 0x02, 0x04,              // 1 input, 4 outputs
                                    0x08,                                // not mirrored
                                    0x08, 0x08, 0x08, 0x08, 0x09,        // output 3 ("D0") inverted
                                    0x08,                                // not adjustable
                                    0x06, 0x03, 'A',  'D',  '1'}) +      // user text
                             RawExtended(-1) +
                             RawExtended(2.5L);  // Min, Max: no type marks
  // Pins down RawExtended's own bytes, ten of them, so the fixture cannot agree with the record
  // only because both use the same helper.
  EXPECT_EQ(RawExtended(-1).toHex(' '), QByteArray("00 00 00 00 00 00 00 80 ff bf"));
  TComponentBench b("TBTADC");
  auto& adc = b.As<TBTADC>();
  adc.SetOutputCount(4);
  // With four outputs, index 3 is D0, the pin the fixture marks as inverted.
  adc.Outputs[3].Inverted = true;
  adc.Min = -1;
  adc.Max = 2.5L;
  adc.SetUserText(QStringLiteral("AD1"));
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));

  TComponentBench copy(TComponentBench::ReadRecord(QStringLiteral("TBTADC"), fixture));
  auto& read = copy.As<TBTADC>();
  EXPECT_EQ(read.Min, -1.0L);
  EXPECT_EQ(read.Max, 2.5L);
  EXPECT_EQ(read.OutputCount, 4);
  EXPECT_EQ(read.Outputs[3].Name(), QStringLiteral("D0"));
}

TEST_F(Converters, RecordsRoundTripAndMalformedOnesAreRefused) {
  TComponentBench dac("TBTDAC");
  dac.As<TBTDAC>().SetInputCount(12);
  // 1/7 has no exact binary form, so an equal value back shows the full precision was stored.
  dac.As<TBTDAC>().Max = 1.0L / 7;
  TComponentBench dacCopy(dac.RoundTrip());
  EXPECT_EQ(dacCopy.As<TBTDAC>().Max, 1.0L / 7);
  EXPECT_EQ(dacCopy.Record(), dac.Record());

  TComponentBench delay("TBT_AnalogDelay");
  delay.As<TBT_AnalogDelay>().Delay = 1000;
  TComponentBench delayCopy(delay.RoundTrip());
  EXPECT_EQ(delayCopy.As<TBT_AnalogDelay>().Delay, 1000);
  EXPECT_EQ(delayCopy.As<TBT_AnalogDelay>().Ring.size(), 1001u);

  // Delays outside 1 .. 1000, the dialog's spin range, are refused when read.
  for (int32_t bad : {0, -5, 1001}) {
    delay.As<TBT_AnalogDelay>().Delay = bad;
    EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBT_AnalogDelay"), delay.Record()),
                 EReadError)
        << bad;
  }
  TComponentBench adc("TBTADC");
  // 17 outputs lie beyond the dialog's 16 bits, and such a record is refused.
  adc.Component().SetOutputCount(17);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTADC"), adc.Record()), EReadError);
  QByteArray cut = dac.Record();
  // Losing even the last byte makes the read throw instead of returning a partial component.
  cut.chop(1);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTDAC"), cut), EReadError);
}

TEST_F(ConverterDialogs, ResolutionAndRange) {
  UnderGermanAndC([&] {
    TComponentBench b("TBTADC");
    auto& adc = b.As<TBTADC>();
    adc.Min = -0.5L;
    const int32_t result = RunDialog(adc, [&](TDefault_Dlg* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("A/D-Wandler"));
      EXPECT_EQ(d->HelpContext, 18395);
      EXPECT_EQ(d->Props->Props.size(), 5u);
      auto* bits = Row<TSpinProp>(d, 0);
      auto* range = Row<TRangeProp>(d, 1);
      if (!bits || !range) return Cancel(d);
      ExpectSpinRow(*bits, QStringLiteral("Auflösung [bit]"), 2, 16);
      EXPECT_EQ(bits->Ed()->Spin->value(), 8);
      EXPECT_EQ(range->Caption, QStringLiteral("Bereich [min/max]"));
      EXPECT_EQ(range->Ed()->MinEdit->text(), QStringLiteral("-0,5"));
      EXPECT_EQ(range->Ed()->MaxEdit->text(), QStringLiteral("5"));
      bits->Ed()->Spin->setValue(12);
      // The dot form is read as 1.25 as well, as the check after the dialog shows.
      range->Ed()->MinEdit->setText(QStringLiteral("1.25"));
      range->Ed()->MaxEdit->setText(QStringLiteral("10"));
      Ok(d);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(adc.OutputCount, 12);
    // With 12 bits the first output is the top bit, D11.
    EXPECT_EQ(adc.Outputs[0].Name(), QStringLiteral("D11"));
    EXPECT_EQ(adc.Min, 1.25L);
    EXPECT_EQ(adc.Max, 10.0L);
  });

  // During a run only the range row and no design rows; the bit count stays.
  TComponentBench b("TBTDAC");
  auto& dac = b.As<TBTDAC>();
  b.Start();
  RunDialog(dac, [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props.size(), 1u);
    auto* range = Row<TRangeProp>(d, 0);
    if (!range) return Cancel(d);
    range->Ed()->MaxEdit->setText(QStringLiteral("3"));
    Ok(d);
  });
  EXPECT_EQ(dac.InputCount, 8);
  EXPECT_EQ(dac.Max, 3.0L);
  b.Stop();
}

// The ring is rebuilt when the dialog closes, whether by Cancel or by OK: Ring[0] goes from 4 back
// to 0, while Delay changes only on OK, where 5 gives 6 slots.
TEST_F(ConverterDialogs, DelayRowRebuildsTheRing) {
  TComponentBench b("TBT_AnalogDelay");
  auto& delay = b.As<TBT_AnalogDelay>();
  delay.SetUserText(QStringLiteral("Echo"));
  delay.Ring[0] = 4;
  delay.WriteIndex = 0;
  const int32_t result = RunDialog(delay, [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Echo"));
    EXPECT_EQ(d->Props->Props.size(), 4u);
    auto* row = Row<TSpinProp>(d, 0);
    if (!row) return Cancel(d);
    ExpectSpinRow(*row, QStringLiteral("Verzögerung [x CLK]"), 1, 1000);
    EXPECT_EQ(row->Ed()->Spin->value(), 100);
    row->Ed()->Spin->setValue(5);
    Cancel(d);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(delay.Delay, 100);
  EXPECT_EQ(delay.Ring[0], 0.0L) << "the ring is rebuilt whatever the result";

  RunDialog(delay, [&](TDefault_Dlg* d) {
    Row<TSpinProp>(d, 0)->Ed()->Spin->setValue(5);
    Ok(d);
  });
  EXPECT_EQ(delay.Delay, 5);
  EXPECT_EQ(delay.Ring.size(), 6u);
}

}  // namespace
