/*
 * Tests the shift register classes, plain and loadable, in widths 4, 8 and 16, through
 * TComponentBench. The Members table gives each class its width, whether it has the load input and
 * parallel data, its captions and its body text. Most tests run once per member through
 * OnEveryMember. RetainState writes a State value before Start, so a test can begin from a chosen
 * word. Each Pulse of CK shifts the word once, and Value reads the outputs as one word. The tests
 * cover shifting, sampling of the serial bit before the edge, reset and load, retained state, and
 * the stored record.
 */
#include "components/logic/shift_registers.h"

#include <QImage>
#include <cstdint>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/logic/registers_test_util.h"
#include "tests/support/component_bench.h"

#include <gtest/gtest.h>

namespace test_shift_registers {

namespace {

// Input numbers: the clock, the active-low reset, the direction (high shifts left), the two serial
// inputs, the active-low load, then the parallel data from D0. Plain members have only the first
// five.
enum : int32_t { CK, RST, LR, DL, DR, LD, D0 };

struct TMember {
  const char* ClassName;
  int32_t Width;
  // Loadable members add /LD and Width parallel data inputs, so they have 6 + Width inputs instead
  // of 5.
  bool Loadable;
  TMemberTexts Texts;
  // One body text for all languages.
  const char* Body;
};

const TMember Members[] = {
    {"TBTSREG", 4, false,
     {"SR-", "Schieberegister\r(4 bit)", "Shift register\r(4 bit)", "Reg. à décalage\r(4)"},
     "Shift (4)"},
    {"TBTSREG8", 8, false,
     {"SR8-", "Schieberegister\r(8 bit)", "Shift register\r(8 bit)", "Reg. à décalage\r(8)"},
     "Shift (8)"},
    {"TBTSREG16", 16, false,
     {"SR16-", "Schieberegister\r(16 bit)", "Shift register\r(16 bit)", "Reg. à décalage\r(16)"},
     "Shift (16)"},
    {"TBTSREGL", 4, true,
     {"SRL-", "Schieberegister\r(4 bit, ladbar)",
      "Shift register\rwith load (4 bit)", "Reg. à décalage\ravec charg. (4)"},
     "Shift (4)"},
    {"TBTSREGL8", 8, true,
     {"SRL8-", "Schieberegister\r(8 bit, ladbar)",
      "Shift register\rwith load (8 bit)", "Reg. à décalage\ravec charg.(8)"},
     "Shift (8)"},
    {"TBTSREGL16", 16, true,
     {"SRL16-", "Schieberegister\r(16 Bit, ladbar)",
      "Shift register\rwith load (16 bit)", "Reg. à décalage\ravec charg. (16)"},
     "Shift (16)"},
};

class ShiftRegisters : public LogicTest {};

uint32_t Value(const TComponentBench& b, int32_t width) { return Word(b, 0, width); }

// Writes the retained value the next Start() restores.
void RetainState(TComponentBench& b, int32_t state) {
  Retain(b, QStringLiteral("State"), state);
}

TEST_F(ShiftRegisters, MembersHaveTheirPinsCaptionsAndSettings) {
  TLanguageGuard german(0);
  OnEveryMemberObject<TBTShiftRegister>(Members, [](const TMember& m, TBTShiftRegister& c) {
    // A 4-bit loadable member has 6 + 4 = 10 inputs; every plain member has 5.
    const int32_t inputs = m.Loadable ? 6 + m.Width : 5;
    ASSERT_EQ(c.InputCount, inputs);
    ASSERT_EQ(c.OutputCount, m.Width);
    const char* const names[] = {"|CK", "/RST", "L/R", "DL", "DR", "/LD"};
    // Only the first five names apply to plain members.
    ExpectInputNames(c, std::span(names, m.Loadable ? 6 : 5));
    ExpectWordOutputNames(c, 0, m.Width);
    ExpectMemberSettings(c, m.Texts, 26000);
  });
}

TEST_F(ShiftRegisters, ShiftLeftMovesTheBitAwayFromQ0AndOut) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // Starting from 1 lets the test follow the single set bit.
    RetainState(b, 1);
    // LR high selects left, and DL low feeds zeros in behind the bit.
    b.SetDigital(CK, false).SetDigital(LR, true).SetDigital(DL, false);
    b.Start();
    ASSERT_EQ(Value(b, m.Width), 1u);
    b.Step();
    for (int32_t n = 1; n <= m.Width; ++n) {
      Pulse(b, CK);
      // At width 4 the word is 2, 4 and 8 after one to three edges, then 0 once the bit has left
      // at the top.
      EXPECT_EQ(Value(b, m.Width), n < m.Width ? 1u << n : 0u) << "after " << n << " edges";
    }
  });
}

TEST_F(ShiftRegisters, ShiftRightTakesDrIntoTheTopBit) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // The top bit of the width, for example 8 for 4 bits.
    const uint32_t top = 1u << (m.Width - 1);
    RetainState(b, int32_t(top | 1u));
    b.SetDigital(CK, false).SetDigital(LR, false).SetDigital(DR, true).SetDigital(DL, false);
    b.Start();
    b.Step();
    // At width 4, 9 becomes 12: the Q0 bit leaves and DR's 1 enters at the top.
    Pulse(b, CK);
    EXPECT_EQ(Value(b, m.Width), top | (top >> 1)) << "Q0 shifted out, DR in at the top";
    b.SetDigital(DR, false);
    // With DR low, the next edge gives 12 >> 1 = 6 at width 4.
    Pulse(b, CK);
    EXPECT_EQ(Value(b, m.Width), (top >> 1) | (top >> 2));
  });
}

TEST_F(ShiftRegisters, UnconnectedInputsFillWithOnesFromQ0) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // Only the clock is driven. LR, DL and RST float high, so the register shifts left, takes ones
    // in at Q0 and is never reset.
    b.SetDigital(CK, false);
    b.Start();
    b.Step();
    for (int32_t n = 1; n <= m.Width + 1; ++n) {
      Pulse(b, CK);
      // The ones stop growing at the width: width 4 gives 1, 3, 7, 15, and 15 again after the
      // fifth edge.
      const int32_t ones = n < m.Width ? n : m.Width;
      EXPECT_EQ(Value(b, m.Width), (1u << ones) - 1u) << "after " << n << " edges";
    }
  });
}

TEST_F(ShiftRegisters, SerialBitIsTheOneSampledBeforeTheEdge) {
  TComponentBench b("TBTSREG");
  b.SetDigital(CK, false).SetDigital(LR, true).SetDigital(DL, true);
  b.Start();
  b.Step();
  // CK rises while DL is still high, so 1 is sampled but not shifted in.
  b.SetDigital(CK, true).Step();
  EXPECT_EQ(Value(b, 4), 0u) << "a rising edge never shifts";
  b.SetDigital(CK, false).SetDigital(DL, false).Step();  // DL falls with the clock
  EXPECT_EQ(Value(b, 4), 1u);
  // DL is 0 during the rising step, so 0 is sampled; the 1 on DL in the falling step comes too
  // late, and 1 becomes 2.
  b.SetDigital(CK, true).SetDigital(DL, false).Step();
  b.SetDigital(CK, false).SetDigital(DL, true).Step();
  EXPECT_EQ(Value(b, 4), 2u);
  // Sampling goes on in every step that is not a falling edge, also while the clock is low.
  b.SetDigital(DL, false).Step();
  b.SetDigital(DL, true).Step();
  // The last sample before the fall is 1, so 2 shifted left with a 1 in gives 5.
  Pulse(b, CK);
  EXPECT_EQ(Value(b, 4), 5u);
}

TEST_F(ShiftRegisters, ResetClearsEveryStepAndFreezesTheSerialSample) {
  TComponentBench b("TBTSREG");
  // Retained 6 makes the clearing by the reset visible.
  RetainState(b, 6);
  b.SetDigital(CK, false).SetDigital(LR, true).SetDigital(DL, true);
  b.Start();
  b.Step();  // DL = 1 sampled
  b.SetDigital(RST, false).SetDigital(DL, false).Step();
  EXPECT_EQ(Value(b, 4), 0u) << "in the step the reset begins";
  // Clock edges during the reset shift nothing visible.
  b.SetDigital(CK, true).Step();
  b.SetDigital(CK, false).Step();
  b.SetDigital(CK, true).Step();
  EXPECT_EQ(Value(b, 4), 0u);
  // Released in the step of a falling edge: the bit sampled before the reset enters.
  b.SetDigital(RST, true).SetDigital(CK, false).Step();
  EXPECT_EQ(Value(b, 4), 1u);
}

TEST_F(ShiftRegisters, LoadShowsTheParallelWordAndWinsOverReset) {
  for (const TMember& m : Members) {
    if (!m.Loadable) continue;
    SCOPED_TRACE(m.ClassName);
    TComponentBench b(QString::fromLatin1(m.ClassName));
    const uint32_t top = 1u << (m.Width - 1);
    // /LD low loads: the parallel word top | 1 shows in the same step, without any clock.
    b.SetDigital(CK, false).SetDigital(LD, false).SetBits(D0, m.Width, top | 1u);
    b.Start();
    b.Step();
    EXPECT_EQ(Value(b, m.Width), top | 1u) << "in the same step";
    // While loading, a new word appears at the next step.
    b.SetBits(D0, m.Width, 6).Step();
    EXPECT_EQ(Value(b, m.Width), 6u);
    // A falling edge shows the word of the step before; the clock shifts nothing visible.
    b.SetDigital(CK, true).Step();
    b.SetBits(D0, m.Width, 9).SetDigital(CK, false).Step();
    EXPECT_EQ(Value(b, m.Width), 6u);
    // One step later the new word, 9, shows.
    b.Step();
    EXPECT_EQ(Value(b, m.Width), 9u);
    // During a reset the load shows the word taken before the reset began, not 0.
    b.SetDigital(RST, false).SetBits(D0, m.Width, 3).Step();
    EXPECT_EQ(Value(b, m.Width), 9u);
    // LD high ends the load while the reset still holds, so the outputs drop to 0.
    b.SetDigital(LD, true).Step();
    EXPECT_EQ(Value(b, m.Width), 0u) << "without the load the reset shows 0";
    // Loading again under reset brings back 9, the word from before the reset, instead of the 3 on
    // the data inputs.
    b.SetDigital(LD, false).Step();
    EXPECT_EQ(Value(b, m.Width), 9u);
    // With the reset released and the load still active, the current word 3 shows.
    b.SetDigital(RST, true).Step();
    EXPECT_EQ(Value(b, m.Width), 3u);
    // Load released: the word shifts on from there.
    b.SetDigital(LD, true).SetDigital(LR, true).SetDigital(DL, false);
    b.Step();
    // 3 shifted left with DL at 0 gives 6.
    Pulse(b, CK);
    EXPECT_EQ(Value(b, m.Width), 6u);
  }
}

TEST_F(ShiftRegisters, RetainedStateIsBackAfterStopAndStart) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    // Every input except the clock floats high, so two pulses fill in two ones, giving 3.
    b.SetDigital(CK, false);
    b.Start();
    b.Step();
    Pulse(b, CK);
    Pulse(b, CK);
    ASSERT_EQ(Value(b, m.Width), 3u);
    b.Stop();
    EXPECT_EQ(Value(b, m.Width), 0u) << "the stop resets as a start does";
    // Stop clears the state, both serial samples and the parallel latch, as Start does.
    auto& s = b.As<TBTShiftRegister>();
    EXPECT_EQ(s.State, 0);
    EXPECT_FALSE(s.SerialLeft);
    EXPECT_FALSE(s.SerialRight);
    EXPECT_EQ(s.ParallelLatch, 0);
    b.Start();
    EXPECT_EQ(Value(b, m.Width), 3u) << "shown before the first step";
    // The restored 3 shifts on with one more 1 in, giving 7.
    b.Step();
    Pulse(b, CK);
    EXPECT_EQ(Value(b, m.Width), 7u);
  });
}

// 6 is binary 0110, so Q2 and Q1 are high.
TEST_F(ShiftRegisters, RetainedSixShowsOnTheOutputsBeforeTheFirstStep) {
  // Q3, Q2, Q1, Q0 from output 0 upwards.
  ExpectRetainedStateShownAtStart("TBTSREG", 6, {false, true, true, false});
}

TEST_F(ShiftRegisters, RetainedSectionIsReadableByAnOutsideReader) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is missing";
  TComponentBench b("TBTSREGL16", 4);
  // The level path replaces MAIN in the section name, giving MAIN_MAK1.SRL16-4 from the prefix
  // SRL16- and instance 4.
  b.LevelPath = QStringLiteral("MAIN_MAK1");
  // /LD low loads 0xA5C3 in the first step; it is retained as decimal 42435.
  b.SetDigital(LD, false).SetBits(D0, 16, 0xA5C3);
  b.Start();
  b.Step();
  b.Stop();
  EXPECT_EQ(ConfigParserValue(b.StateFile(), QStringLiteral("MAIN_MAK1.SRL16-4"),
                              QStringLiteral("State")),
            QStringLiteral("42435"));
}

TEST_F(ShiftRegisters, RecordIsTheInheritedOneByteForByte) {
  TLanguageGuard french(2);
  // Data version 0, X 300, Y 300, 10 inputs, 4 outputs, not mirrored; "/LD" and "Q3"
  // (output 0) inverted; not adjustable; user text "Ligne".
  const QByteArray fixture =
      Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, 0x0A, 0x02, 0x04, 0x08,
             0x08, 0x08, 0x08, 0x08, 0x08, 0x09, 0x08, 0x08, 0x08, 0x08,  // inputs
             0x09, 0x08, 0x08, 0x08,                                      // outputs
             0x08, 0x06, 0x05, 'L', 'i', 'g', 'n', 'e'});
  TComponentBench b("TBTSREGL");
  // Input LD and output 0 are marked inverted and the user text is set, matching the fixture
  // comment; the returned copy is checked further.
  auto c = ExpectRecordIs<TBTShiftRegister>(b, LD, 0, "Ligne", fixture);
  ASSERT_NE(c, nullptr);
  // D0 stays not inverted, and the inverted load keeps its '/LD' name.
  EXPECT_FALSE(c->Inputs[D0].Inverted);
  EXPECT_EQ(c->Inputs[LD].Name(), QStringLiteral("/LD"));
}

TEST_F(ShiftRegisters, EveryMemberRoundTripsItsRecord) {
  OnEveryMember(Members, [](const TMember& m, TComponentBench& b) {
    ExpectLayoutRoundTrips<TBTShiftRegister>(
        b, {1000, -40, true, false, "Lauflicht", DR, m.Width - 1});
  });
}

TEST_F(ShiftRegisters, RecordWithOtherPinCountsIsRefused) {
  // A loadable 4-bit record claiming the 5 inputs of the plain one.
  const QByteArray record = Bytes({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, 0x05,
                                   0x02, 0x04, 0x08, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0x08, 0x06, 0x00});
  // TBTSREGL needs 6 + 4 = 10 inputs, so a record with 5 must be refused.
  ExpectRecordRefused(QStringLiteral("TBTSREGL"), record);
}

TEST_F(ShiftRegisters, BodyTextInEveryLanguage) {
  OnEveryMemberObject<TBTShiftRegister>(Members, [](const TMember& m, TBTShiftRegister& c) {
    // The body without text, drawn with the clock wedge on CK by the shared helper.
    auto bare = BareClockedBody(c, CK);
    auto expected = [&](TCanvas& canvas) {
      bare(canvas);
      c.DrawBodyText(canvas, QString::fromLatin1(m.Body), c.DrawColor);
    };
    // Languages 0 and 3 both show the same Body string.
    for (uint8_t lang : {0, 3}) {
      TLanguageGuard l(lang);
      const QImage painted = Painted([&c](TCanvas& canvas) { c.Paint(canvas); });
      EXPECT_EQ(painted, Painted(expected)) << "language " << int(lang);
      // The text must change pixels, so an invisible text cannot pass.
      EXPECT_NE(painted, Painted(bare)) << "language " << int(lang);
    }
  });
}

}  // namespace

}  // namespace test_shift_registers
