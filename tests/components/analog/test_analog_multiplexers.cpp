/*
 * Tests the analog multiplexer and demultiplexer through their common router base. A channel index
 * from 0 to 3 selects 2, 4, 8 or 16 channels and rebuilds the pin lists. The multiplexer takes EN,
 * the select lines and the data inputs. The demultiplexer takes EN, IN and the select lines, and
 * lists its outputs highest channel first. Further tests step the routing, check record round
 * trips and refused pin counts, and drive the channel combo row of the property dialog.
 */
#include <QComboBox>

#include "tests/components/analog/arithmetic_test_support.h"

namespace {

using AnalogMultiplexers = AnalogTest;
using AnalogMultiplexerDialogs = AnalogDialogTest;

TEST_F(AnalogMultiplexers, ConstructionAndChannelSettings) {
  const struct {
    const char* Class;
    const char* Caption[3];
    const char* Prefix;
    int32_t Help;
  } rows[] = {
      {"TBTAnalogMux",
       {"Multiplexer\ranalog", "Analogue\rMultiplexer", "Multipléxeur\ranalogique"},
       "AMUX",
       18455},
      {"TBTAnalogDemux",
       {"Demultiplexer\ranalog", "Analogue\rDemultiplexer", "Démultiplexeur\ranalogique"},
       "ADMX",
       18460},
  };
  for (const auto& row : rows) {
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix));
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    EXPECT_EQ(b.Component().HelpContext, row.Help);
    EXPECT_TRUE(b.Component().Editable);
    // Both classes start at index 2, eight channels.
    EXPECT_EQ(b.As<TBTAnalogRouter>().ChannelIndex(), 2);
  }

  // Index n gives 2^(n+1) channels on n+1 select lines. For example, index 1 gives S0 S1 and four
  // data pins, seven multiplexer inputs in all.
  const struct {
    const char* Class;
    int32_t Index;
    const char* Inputs;
    const char* Outputs;  // output 0 (the lowest) first
  } settings[] = {
      {"TBTAnalogMux", 0, "EN S0 I0 I1", "A"},
      {"TBTAnalogMux", 1, "EN S0 S1 I0 I1 I2 I3", "A"},
      {"TBTAnalogMux", 2, "EN S0 S1 S2 I0 I1 I2 I3 I4 I5 I6 I7", "A"},
      {"TBTAnalogMux", 3, "EN S0 S1 S2 S3 I0 I1 I2 I3 I4 I5 I6 I7 I8 I9 I10 I11 I12 I13 I14 I15",
       "A"},
      {"TBTAnalogDemux", 0, "EN IN S0", "A1 A0"},
      {"TBTAnalogDemux", 1, "EN IN S0 S1", "A3 A2 A1 A0"},
      {"TBTAnalogDemux", 2, "EN IN S0 S1 S2", "A7 A6 A5 A4 A3 A2 A1 A0"},
      {"TBTAnalogDemux", 3, "EN IN S0 S1 S2 S3",
       "A15 A14 A13 A12 A11 A10 A9 A8 A7 A6 A5 A4 A3 A2 A1 A0"},
  };
  for (const auto& s : settings) {
    TComponentBench b(QString::fromLatin1(s.Class));
    auto& router = b.As<TBTAnalogRouter>();
    router.SetChannelIndex(s.Index);
    EXPECT_EQ(NamesOf(router.Inputs).join(' '), QString::fromLatin1(s.Inputs))
        << s.Class << s.Index;
    EXPECT_EQ(NamesOf(router.Outputs).join(' '), QString::fromLatin1(s.Outputs))
        << s.Class << s.Index;
    EXPECT_EQ(router.ChannelIndex(), s.Index);
  }
}

TEST_F(AnalogMultiplexers, MultiplexerPassesTheSelectedInput) {
  TComponentBench b("TBTAnalogMux");
  // At the default index the inputs are EN at 0, S0 to S2 at 1 to 3, and I0 to I7 at 4 to 11; I_i
  // carries 1.5 × (i + 1).
  for (int32_t i = 0; i < 8; ++i) b.Set(4 + i, 1.5L * (i + 1));
  // Select bits are written from S0 upward, so 0b001 raises only S0 and selects I1, which is 3.0.
  b.SetDigital(0, true).SetBits(1, 3, 0b001);
  b.Start();
  EXPECT_EQ(b.Out(0), 0.0L);
  b.Step();
  EXPECT_EQ(b.Out(0), 3.0L) << "S0 high: I1";
  for (uint32_t s = 0; s < 8; ++s) {
    b.SetBits(1, 3, s).Step();
    EXPECT_EQ(b.Out(0), 1.5L * (s + 1)) << s;
  }
  b.SetDigital(0, false).Step();
  EXPECT_EQ(b.Out(0), 0.0L) << "EN low";
  // The loop left select 7, so I7 at pin 11 with value 12 is read negated.
  b.SetDigital(0, true).Invert(11).Step();
  EXPECT_EQ(b.Out(0), -12.0L) << "an inverted data input is negated";

  TComponentBench open("TBTAnalogMux");
  open.Start();
  open.Component().Outputs[0].Value = 9;
  open.Step();
  // The output preset to 9 after Start shows the step itself writes 0 from the open I7.
  EXPECT_EQ(open.Out(0), 0.0L) << "open EN and selects read high: I7, which is open";
  open.Set(11, -2.5).Step();
  EXPECT_EQ(open.Out(0), -2.5L);
}

TEST_F(AnalogMultiplexers, DemultiplexerRoutesAndWritesOnChange) {
  TComponentBench b("TBTAnalogDemux");
  auto& demux = b.As<TBTAnalogDemux>();
  // With index 1 the output pins run A3, A2, A1, A0, so channel j sits at output 3 − j, as the
  // lambda maps it.
  demux.SetChannelIndex(1);  // 4 channels: outputs A3 A2 A1 A0
  auto a = [&](int32_t j) { return b.Out(3 - j); };
  // EN is pin 0, IN pin 1, and S0 and S1 are pins 2 and 3; bits 2 select channel 2.
  b.SetDigital(0, true).Set(1, 3.7L).SetBits(2, 2, 2);
  b.Start();
  EXPECT_EQ(demux.Selected, -1);
  b.Step();
  EXPECT_EQ(a(2), 3.7L);
  EXPECT_EQ(a(0) + a(1) + a(3), 0.0L);
  EXPECT_EQ(demux.Selected, 2);

  // Moving the selection zeroes the channel left behind.
  b.SetBits(2, 2, 1).Step();
  EXPECT_EQ(a(1), 3.7L);
  EXPECT_EQ(a(2), 0.0L);

  b.Set(1, 1.2L).Step();
  EXPECT_EQ(a(1), 1.2L) << "a new value on the same selection";
  EXPECT_EQ(demux.LastValue, 1.2L);

  // Writes only on a change: a value written into the pin from elsewhere stays.
  b.Component().Outputs[3 - 1].Value = 42;
  b.Step();
  EXPECT_EQ(a(1), 42.0L);

  // The value written at a change of selection is the next reference.
  b.SetBits(2, 2, 3).Set(1, 5).Step();
  EXPECT_EQ(a(3), 5.0L);
  // The 5 written at the selection change became LastValue, so 1.2 again counts as a change and is
  // written.
  b.Set(1, 1.2L).Step();
  EXPECT_EQ(a(3), 1.2L) << "back to an earlier value is still a change";

  // EN low zeroes every channel and clears the selection. While nothing is selected, a new IN
  // value reaches no output.
  b.SetDigital(0, false).Step();
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(a(j), 0.0L) << "EN low zeroes A" << j;
  EXPECT_EQ(demux.Selected, -1);
  b.Set(1, 8).Step();
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(a(j), 0.0L) << "no selection, no value";

  b.SetDigital(0, true).Step();
  b.Stop();
  EXPECT_EQ(demux.Selected, -1) << "the stop resets as the start";
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(a(j), 0.0L);
}

// The demultiplexer leaves a shared net to the other driver between its changes.
TEST_F(AnalogMultiplexers, DemultiplexerOnASharedNet) {
  // At index 0 the outputs are A1, A0, so Outputs[1] is A0, joined here with the adder's output.
  TComponentBench demux("TBTAnalogDemux");
  demux.As<TBTAnalogDemux>().SetChannelIndex(0);
  TComponentBench add("TBTAdd");
  TComponentBench::Join({&demux.Component().Outputs[1], &add.Component().Outputs[0]});
  demux.SetDigital(0, true).Set(1, 2).SetDigital(2, false);  // "A0" selected
  add.Set(0, 1).Set(1, 0.5);
  TComponentBench::StartAll({&demux, &add});
  TComponentBench::StepAll({&demux, &add});
  // After both step, the net reads the adder's sum 1 + 0.5.
  EXPECT_EQ(add.Out(0), 3.5L);
  // With selection and IN unchanged the demultiplexer writes nothing, so its pin keeps the adder's
  // 3.5.
  demux.Step();
  EXPECT_EQ(demux.Out(1), 3.5L);
}

TEST_F(AnalogMultiplexers, RecordsRoundTripAndOddCountsAreRefused) {
  for (const char* cls : {"TBTAnalogMux", "TBTAnalogDemux"}) {
    for (int32_t index = 0; index < 4; ++index) {
      TComponentBench b(QString::fromLatin1(cls));
      b.As<TBTAnalogRouter>().SetChannelIndex(index);
      // Input 0 is inverted so the inversion flags are part of the compared record.
      b.Invert(0);
      TComponentBench copy(b.RoundTrip());
      EXPECT_EQ(copy.As<TBTAnalogRouter>().ChannelIndex(), index) << cls;
      EXPECT_EQ(copy.Record(), b.Record()) << cls << index;
    }
    TComponentBench odd(QString::fromLatin1(cls));
    // Nine inputs fit no index, so the index reads -1 and reading the record throws.
    odd.Component().SetInputCount(9);
    EXPECT_EQ(odd.As<TBTAnalogRouter>().ChannelIndex(), -1);
    EXPECT_THROW(TComponentBench::ReadRecord(QString::fromLatin1(cls), odd.Record()), EReadError);
  }
  TComponentBench mismatched("TBTAnalogDemux");
  // At the default index the five inputs imply eight channels, which four outputs do not match.
  mismatched.Component().SetOutputCount(4);  // 8-channel inputs with 4 outputs
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTAnalogDemux"), mismatched.Record()),
               EReadError);
}

// A 2-channel multiplexer, hand-assembled: the inherited record only.
TEST_F(AnalogMultiplexers, RecordBytesOfATwoChannelMultiplexer) {
  const QByteArray fixture = Bytes({
      0x02, 0x00,                          // data version 0
      0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
      0x02, 0x04, 0x02, 0x01,              // 4 inputs, 1 output
      0x09,                                // mirrored
      0x08, 0x08, 0x08, 0x08,              // inputs
      0x09,                                // output inverted
      0x08,                                // not adjustable
      0x06, 0x02, 'M',  '1',               // user text
  });
  TComponentBench b(TComponentBench::ReadRecord(QStringLiteral("TBTAnalogMux"), fixture));
  auto& mux = b.As<TBTAnalogMux>();
  // Four inputs are EN, S0 and two data pins, which is index 0.
  EXPECT_EQ(mux.ChannelIndex(), 0);
  EXPECT_EQ(NamesOf(mux.Inputs).join(' '), QStringLiteral("EN S0 I0 I1"));
  EXPECT_TRUE(mux.Mirrored);
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));
  // EN and S0 high select I1 at pin 3, which carries 4; the inverted output gives -4.
  b.SetDigital(0, true).SetDigital(1, true).Set(3, 4);
  b.Start();
  b.Step();
  EXPECT_EQ(b.Out(0), -4.0L) << "I1 through the inverted output";
}

TEST_F(AnalogMultiplexerDialogs, ChannelRow) {
  for (const char* cls : {"TBTAnalogMux", "TBTAnalogDemux"}) {
    SCOPED_TRACE(cls);
    TComponentBench b(QString::fromLatin1(cls));
    auto& router = b.As<TBTAnalogRouter>();
    b.Set(0, 5);
    QStringList offered;
    // The combo row is opened and checked: title, help, caption "Kanäle" and current entry 2. The
    // offered texts are collected, entry 0 is picked, and the dialog is closed without confirming,
    // which returns 2 and leaves the index as it was.
    const int32_t result = RunComboRowDialog(
        router,
        {.Title = router.Prefix, .Help = router.HelpContext, .Caption = QStringLiteral("Kanäle"),
         .Current = 2, .Pick = 0, .Confirm = false},
        offered);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(offered, QStringList({"2", "4", "8", "16"}));
    EXPECT_EQ(router.ChannelIndex(), 2);
    // Input 0 got a source from Set before the dialog; it is still connected.
    EXPECT_NE(router.Inputs[0].Source, nullptr) << "an unchanged index keeps the pins";

    const int32_t inputsBefore = router.InputCount;
    RunDialog(router, [&](TDefault_Dlg* d) {
      Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(0);
      Ok(d);
    });
    EXPECT_EQ(router.ChannelIndex(), 0);
    // The multiplexer drops from 12 inputs to 4, a loss of 8. The demultiplexer drops from 5 to 3,
    // a loss of 2. Four remaining inputs mark the multiplexer.
    EXPECT_EQ(inputsBefore - router.InputCount, router.Inputs.Count() == 4 ? 8 : 2);
    EXPECT_EQ(router.Inputs[0].Source, nullptr) << "new pins are unconnected";
  }
}

}  // namespace
