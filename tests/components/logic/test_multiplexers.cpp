/*
 * Tests the multiplexer and demultiplexer components against kMuxes, a table giving for each class
 * its select-bit count, its kind, its name prefix and its captions in three languages. The
 * construction test derives the expected pins from the table: EN first, then S0 upward, then, for
 * a multiplexer, the data inputs D0 upward and the outputs /Q and Q, or for a demultiplexer the
 * outputs from Q(n-1) down to Q0. The simulation tests set input levels through TComponentBench
 * and check the levels of the outputs after each step. Further tests check that records round-trip
 * unchanged and that painting puts ink inside the body rectangle.
 */
#include <QImage>
#include <vector>

#include "components/logic/multiplexers.h"
#include "platform/canvas.h"
#include "tests/components/logic/logic_fixtures.h"

namespace {

// Bits is the number of select lines, so each class has 1 << Bits channels. The Caption entries
// are ordered German, English, French.
struct MuxRow {
  const char* Class;
  int32_t Bits;
  bool Demux;
  const char* Prefix;
  const char* Caption[3];
};

const MuxRow kMuxes[] = {
    {"TBTMUX2", 1, false, "2MUX", {"2-Kanal\rMultiplexer", "2-Channel\rMultiplexer",
                                   "Multiplexeur\r2 canaux"}},
    {"TBTMUX4", 2, false, "4MUX", {"4-Kanal\rMultiplexer", "4-Channel\rMultiplexer",
                                   "Multiplexeur\r4 canaux"}},
    {"TBTMUX8", 3, false, "8MUX", {"8-Kanal\rMultiplexer", "8-Channel\rMultiplexer",
                                   "Multplixeur\r8 canaux"}},
    {"TBTMUX16", 4, false, "16MUX", {"16-Kanal\rMultiplexer", "16-Channel\rMultiplexer",
                                     "Multiplexeur\r16 canaux"}},
    {"TBTDMUX2", 1, true, "2DMX", {"2-Kanal\rDemultiplexer", "2-Channel\rDemultiplexer",
                                   "Démultiplexeur\r2 canaux"}},
    {"TBTDMUX4", 2, true, "4DMX", {"4-Kanal\rDemultiplexer", "4-Channel\rDemultiplexer",
                                   "Démultiplexeur\r4 canaux"}},
    {"TBTDMUX8", 3, true, "8DMX", {"8-Kanal\rDemultiplexer", "8-Channel\rDemultiplexer",
                                   "Démultiplexeur\r8 canaux"}},
    {"TBTDMUX16", 4, true, "16DMX", {"16-Kanal\rDemultiplexer", "16-Channel\rDemultiplexer",
                                     "Démultiplexeur\r16 canaux"}},
};

using Multiplexers = LogicTest;

TEST_F(Multiplexers, ConstructionFollowsTheTable) {
  for (const MuxRow& row : kMuxes) {
    SCOPED_TRACE(row.Class);
    ExpectTypeCaptions(row.Class, row.Caption);
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    // For example, 4 select bits give 16 channels.
    const int32_t n = 1 << row.Bits;
    EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix));
    EXPECT_EQ(c.HelpContext, 27000);
    EXPECT_FALSE(c.Editable);
    QStringList inputs = {QStringLiteral("EN")};
    for (int32_t k = 0; k < row.Bits; ++k) inputs << QStringLiteral("S%1").arg(k);
    QStringList outputs;
    if (row.Demux) {
      // Outputs are named from the highest down, so output 0 is Q(n-1).
      for (int32_t k = n - 1; k >= 0; --k) outputs << QStringLiteral("Q%1").arg(k);
    } else {
      for (int32_t k = 0; k < n; ++k) inputs << QStringLiteral("D%1").arg(k);
      outputs << QStringLiteral("/Q") << QStringLiteral("Q");
    }
    EXPECT_EQ(NamesOf(c.Inputs), inputs);
    EXPECT_EQ(NamesOf(c.Outputs), outputs);
  }
}

// Every select word passes its data input, the others set to the opposite level.
TEST_F(Multiplexers, MultiplexerPassesTheSelectedInput) {
  for (const MuxRow& row : kMuxes) {
    if (row.Demux) continue;
    TComponentBench b(QString::fromLatin1(row.Class));
    b.Start();
    EXPECT_FALSE(b.High(1));
    EXPECT_TRUE(b.High(0)) << "run start: /Q high";
    const int32_t n = 1 << row.Bits;
    // For TBTMUX4 this is 3, so D0 is input 3.
    const int32_t d0 = 1 + row.Bits;
    b.SetDigital(0, true);
    for (int32_t s = 0; s < n; ++s) {
      for (bool level : {false, true}) {
        b.SetBits(1, row.Bits, static_cast<uint32_t>(s));
        // Setting every other input to the opposite level means that Q can follow `level` only
        // through the selected input.
        for (int32_t k = 0; k < n; ++k) b.SetDigital(d0 + k, k == s ? level : !level);
        b.Step();
        EXPECT_EQ(b.High(1), level) << row.Class << " s=" << s;
        EXPECT_EQ(b.High(0), !level) << row.Class << " s=" << s;
      }
    }
    b.SetDigital(0, false);  // disabled: Q low, /Q high whatever the data
    for (int32_t k = 0; k < n; ++k) b.SetDigital(d0 + k, true);
    b.Step();
    EXPECT_FALSE(b.High(1));
    EXPECT_TRUE(b.High(0));
  }
}

TEST_F(Multiplexers, OpenInputsAndAMux8Case) {
  TComponentBench mux4("TBTMUX4");
  // Everything unconnected: EN and both selects read high, so "D3" passes, which reads high.
  mux4.Start();
  mux4.Step();
  EXPECT_TRUE(mux4.High(1));
  EXPECT_FALSE(mux4.High(0));

  TComponentBench mux8("TBTMUX8");  // EN, S0..S2, D0..D7
  // Select word 2 with 3 data lines after EN and S0..S2 puts D0 at input 4, so D2 is input 6, the
  // one cleared on the next line.
  mux8.SetDigital(0, true).SetBits(1, 3, 0b010);
  mux8.SetBits(4, 8, 0xFF & ~(1u << 2));  // every data input high except D2
  mux8.Start();
  mux8.Step();
  EXPECT_FALSE(mux8.High(1)) << "D2 passes";
}

TEST_F(Multiplexers, DemultiplexerRaisesTheSelectedOutput) {
  for (const MuxRow& row : kMuxes) {
    if (!row.Demux) continue;
    const int32_t n = 1 << row.Bits;
    TComponentBench b(QString::fromLatin1(row.Class));
    b.Start();
    // Before the first step all outputs are low and Selected is -1.
    EXPECT_EQ(b.Bits(0, n), 0u);
    EXPECT_EQ(b.As<TBTDemux>().Selected, -1);
    b.SetDigital(0, true);
    for (int32_t s = 0; s < n; ++s) {
      b.SetBits(1, row.Bits, static_cast<uint32_t>(s));
      b.Step();
      // "Qs" is output n - 1 - s.
      EXPECT_EQ(b.Bits(0, n), 1u << (n - 1 - s)) << row.Class << " s=" << s;
      EXPECT_EQ(b.As<TBTDemux>().Selected, s);
    }
    b.SetDigital(0, false);
    b.Step();
    EXPECT_EQ(b.Bits(0, n), 0u) << "EN low: all low";
  }
  TComponentBench open("TBTDMUX4");
  open.Start();
  open.Step();
  // Open EN and selects read high, which selects channel 3, and Q3 is output 0, so the word is 1.
  EXPECT_EQ(open.Bits(0, 4), 1u) << "all open: Q3, the lowest output, only";
}

// Unchanged selection writes nothing, so another driver on a shared net keeps control.
TEST_F(Multiplexers, DemultiplexerWritesOnlyOnAChange) {
  TComponentBench dmux("TBTDMUX2");
  TComponentBench other("TBTAnd");
  // TBTDMUX2 names its outputs Q1, Q0, so Outputs[1] is Q0, which is joined with the AND gate's
  // output.
  TBauteilPin& q0 = dmux.Component().Outputs[1];
  TComponentBench::Join({&q0, &other.Component().Outputs[0]});
  // An open second input of the AND gate lets input 0 alone set its output in this test.
  dmux.SetDigital(0, true).SetDigital(1, true);  // selects Q1
  other.SetDigital(0, false);
  TComponentBench::StartAll({&dmux, &other});
  TComponentBench::StepAll({&dmux, &other});
  EXPECT_EQ(q0.Value, 0.0L);
  other.SetDigital(0, true);
  other.Step();
  EXPECT_EQ(q0.Value, 5.0L);
  dmux.Step();
  EXPECT_EQ(q0.Value, 5.0L) << "the unchanged demultiplexer rewrote its low drive";
  dmux.SetDigital(1, false);  // now Q0
  dmux.Step();
  other.SetDigital(0, false);
  other.Step();
  EXPECT_EQ(q0.Value, 5.0L);
}

TEST_F(Multiplexers, RecordsRoundTripWithoutDataOfTheirOwn) {
  for (const MuxRow& row : kMuxes) {
    TComponentBench b(QString::fromLatin1(row.Class));
    // Inverting one input and one output makes the record carry flags, which the copy must
    // reproduce byte for byte.
    b.Invert(0).InvertOutput(0);
    TComponentBench copy(b.RoundTrip());
    EXPECT_EQ(copy.Record(), b.Record()) << row.Class;
    EXPECT_TRUE(copy.Component().Outputs[0].Inverted);
  }
}

// The body text is drawn rotated into the body.
TEST_F(Multiplexers, BodyTextIsDrawn) {
  TestApp();
  auto inkInBody = [](const char* cls) {
    TComponentBench b(QString::fromLatin1(cls));
    TIOBauteil& c = b.Component();
    // The image is large enough for the component to be painted whole at its own coordinates.
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The canvas is closed by the end of this block, before the pixels are read.
      TCanvas canvas(&image);
      c.Paint(canvas);
    }
    int dark = 0;
    const TRect r = c.BodyRect;
    // Counts dark pixels, those with lightness below 100, inside the body rectangle: inset by 10
    // on three sides and by 35 at the bottom.
    for (int x = r.Left + 10; x < r.Right - 10; ++x)
      for (int y = r.Top + 10; y < r.Bottom - 35; ++y)
        if (image.pixelColor(x, y).lightness() < 100) ++dark;
    return dark;
  };
  // More than 20 dark pixels shows that some text or mark was painted inside the body.
  EXPECT_GT(inkInBody("TBTMUX4"), 20);
  EXPECT_GT(inkInBody("TBTDMUX16"), 20);
}

}  // namespace
